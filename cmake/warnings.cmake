# One warnings setting for the product, the tools and the tests.
# -Werror=switch keeps a switch over an enum that misses a case an error on
# its own: switches over enums have no default, so the compiler names every
# place a new column format or output format must be handled.
function(qz_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Werror=switch)
endfunction()
