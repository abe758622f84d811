# One warnings setting for the product, the tools and the tests.
function(qz_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()
