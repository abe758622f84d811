# Checks that the optimised objects of the program's hot loops still hold
# their prefetch instructions: a compiler that takes a prefetch for a call
# without effects deletes it silently, the output stays the same and only
# the time shows it. Run by ctest (the test prefetch_kept):
#
#   cmake -DOBJDUMP=objdump "-DOBJECTS=a.obj;b.obj" -P check_prefetch.cmake
#
# Each entry below is a source file and how many prefetch call sites it
# holds: its object must have at least that many prefetch instructions
# (inlining may copy a site, never remove one).
set(expected
  "writers/v1_lines.cpp=3"
  "wire/sort_v1_read.cpp=1"
  "wire/sort_v1_split.cpp=2")

set(failed FALSE)
foreach(entry IN LISTS expected)
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 source)
  list(GET pair 1 minimum)
  set(object "")
  foreach(candidate IN LISTS OBJECTS)
    string(REGEX MATCH "/src/${source}\\.(obj|o)$" hit "${candidate}")
    if(hit)
      set(object "${candidate}")
    endif()
  endforeach()
  if(object STREQUAL "")
    message(SEND_ERROR "no object of src/${source} among the objects given")
    set(failed TRUE)
    continue()
  endif()
  execute_process(COMMAND "${OBJDUMP}" -d "${object}" OUTPUT_VARIABLE listing
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(SEND_ERROR "${OBJDUMP} could not read ${object}")
    set(failed TRUE)
    continue()
  endif()
  string(REGEX MATCHALL "\tprefetch[a-z0-9]* " found "${listing}")
  list(LENGTH found count)
  message(STATUS "src/${source}: ${count} prefetch instructions (at least ${minimum})")
  if(count LESS minimum)
    message(SEND_ERROR "src/${source} keeps ${count} of its ${minimum} prefetches")
    set(failed TRUE)
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "prefetches missing from the optimised objects")
endif()
