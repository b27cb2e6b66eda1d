# zinbrel-render loads no display or sound library: none of them is among
# the shared libraries its program file names (readelf -d). Fails naming the
# first one found.
#
# Usage: cmake -DPROGRAM=<zinbrel-render> -P render_libraries_check.cmake
if(NOT PROGRAM)
  message(FATAL_ERROR "usage: cmake -DPROGRAM=<zinbrel-render> -P render_libraries_check.cmake")
endif()
execute_process(COMMAND readelf -d "${PROGRAM}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf cannot read ${PROGRAM}")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" needed "${dynamic}")
if(NOT needed)
  message(FATAL_ERROR "${PROGRAM} names no shared library at all")
endif()
foreach(entry IN LISTS needed)
  foreach(library libSDL2 libX11 libwayland libopenmpt libcdio libfltk)
    if(entry MATCHES "\\[${library}")
      message(FATAL_ERROR "${PROGRAM} loads ${entry}")
    endif()
  endforeach()
endforeach()
message(STATUS "${PROGRAM}: ${needed}")
