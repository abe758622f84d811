# The README of the zip package, for someone who downloaded the programs:
# docs/package-readme.md with the version and the exit codes filled in. The
# exit codes are the section of the repository's README.md, copied, so that
# the table is kept in one place.

function(qz_exit_codes_section readme out_var)
  file(READ ${readme} text)
  string(FIND "${text}" "\n## Exit codes\n" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "${readme} has no \"## Exit codes\" section for the package README")
  endif()
  math(EXPR start "${start} + 1")
  string(SUBSTRING "${text}" ${start} -1 section)
  # It ends with the line break before the next heading, looked for past
  # its own.
  string(SUBSTRING "${section}" 1 -1 rest)
  string(FIND "${rest}" "\n## " next)
  if(next GREATER -1)
    math(EXPR length "${next} + 1")
    string(SUBSTRING "${section}" 0 ${length} section)
  endif()
  set(${out_var} "${section}" PARENT_SCOPE)
endfunction()

function(qz_package_readme out_file)
  set(readme ${CMAKE_SOURCE_DIR}/README.md)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${readme})
  qz_exit_codes_section(${readme} QZ_EXIT_CODES)
  configure_file(${CMAKE_SOURCE_DIR}/docs/package-readme.md ${out_file} @ONLY)
endfunction()
