# Fails when a source file of the program includes a header from a folder its room may not use.
# The arrows:
#   console -> engine -> kernels, tallies -> core -> arithmetic -> reference
# The exact probability (probability) sits beside them and reaches nothing: the page, the tests
# and the documents' figures use it, the program does not.
# The console reaches the simulation through the engine's headers alone (they bring the run's
# shape and the sample buffer's layout from the reference behaviour with them).
# Run as: cmake -DSOURCE_DIR=<project root> -P layout_arrows.cmake
cmake_minimum_required(VERSION 3.25)
set(allowed_console console engine)
set(allowed_reference reference)
set(allowed_arithmetic arithmetic reference)
set(allowed_core core arithmetic reference)
set(allowed_kernels kernels core arithmetic reference)
set(allowed_tallies tallies core arithmetic reference)
set(allowed_engine engine kernels tallies core arithmetic reference)
set(allowed_probability probability)

# The room a project header belongs to: console, or the simulation's folder; empty for others.
function(room_of header result)
  if(header MATCHES "^simulation/([a-z0-9_]+)/")
    set(${result} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  elseif(header MATCHES "^console/")
    set(${result} console PARENT_SCOPE)
  else()
    set(${result} "" PARENT_SCOPE)
  endif()
endfunction()

set(faults "")
foreach(room console reference arithmetic core kernels tallies engine probability)
  if(room STREQUAL "console")
    set(folder "${SOURCE_DIR}/console")
  else()
    set(folder "${SOURCE_DIR}/simulation/${room}")
  endif()
  file(GLOB_RECURSE sources "${folder}/*.h" "${folder}/*.cpp")
  foreach(source ${sources})
    file(STRINGS "${source}" includes REGEX "^#include \"")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" header "${line}")
      room_of("${header}" target)
      if(target STREQUAL "")
        string(APPEND faults "\n  ${source}: ${header} (outside the program's rooms)")
      elseif(NOT target IN_LIST allowed_${room})
        string(APPEND faults "\n  ${source}: ${header}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "includes against the layout's arrows:${faults}")
endif()
message(STATUS "every include follows the layout's arrows")
