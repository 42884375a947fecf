# Fails when a source file of the program reaches a header from a folder its room may not use,
# by including it or through the project headers it includes.
# The arrows:
#   console -> engine -> kernels, tallies -> core -> arithmetic -> reference
# The exact probability (probability) sits beside them and reaches nothing: the page, the tests
# and the documents' figures use it, the program does not.
# The console reaches the simulation through the engine's face alone, hit_engine.h, which brings
# the run's shape and the sample buffer's layout from the reference behaviour with it: nothing
# the console includes may bring a kernel, a tally or the core.
# Run as: cmake -DSOURCE_DIR=<project root> -P layout_arrows.cmake
cmake_minimum_required(VERSION 3.25)
# The rooms each room's sources may include directly.
set(allowed_console console engine)
set(allowed_reference reference)
set(allowed_arithmetic arithmetic reference)
set(allowed_core core arithmetic reference)
set(allowed_kernels kernels core arithmetic reference)
set(allowed_tallies tallies core arithmetic reference)
set(allowed_engine engine kernels tallies core arithmetic reference)
set(allowed_probability probability)
# The rooms each room's sources may reach through what they include: the same rooms, but for the
# console, which reaches the engine's face and what it brings.
foreach(room reference arithmetic core kernels tallies engine probability)
  set(reach_${room} ${allowed_${room}})
endforeach()
set(reach_console console engine reference)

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

# The headers a file names in #include "...", in order; read once per file.
function(includes_of file result)
  string(MAKE_C_IDENTIFIER "includes_${file}" key)
  get_property(known GLOBAL PROPERTY ${key} SET)
  if(NOT known)
    set(headers "")
    if(EXISTS "${file}")
      file(STRINGS "${file}" lines REGEX "^#include \"")
      foreach(line ${lines})
        string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" header "${line}")
        list(APPEND headers "${header}")
      endforeach()
    endif()
    set_property(GLOBAL PROPERTY ${key} "${headers}")
  endif()
  get_property(headers GLOBAL PROPERTY ${key})
  set(${result} "${headers}" PARENT_SCOPE)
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
    includes_of("${source}" direct)
    foreach(header ${direct})
      room_of("${header}" target)
      if(target STREQUAL "")
        string(APPEND faults "\n  ${source}: ${header} (outside the program's rooms)")
      elseif(NOT target IN_LIST allowed_${room})
        string(APPEND faults "\n  ${source}: ${header}")
      endif()
    endforeach()
    # The headers reached through the project's own headers, each with the one that named it.
    set(seen ${direct})
    set(pending ${direct})
    while(pending)
      list(POP_FRONT pending through)
      room_of("${through}" through_room)
      if(through_room STREQUAL "")
        continue()
      endif()
      includes_of("${SOURCE_DIR}/${through}" further)
      foreach(header ${further})
        if(header IN_LIST seen)
          continue()
        endif()
        list(APPEND seen "${header}")
        list(APPEND pending "${header}")
        room_of("${header}" target)
        if(NOT target STREQUAL "" AND NOT target IN_LIST reach_${room})
          string(APPEND faults "\n  ${source}: ${header} (through ${through})")
        endif()
      endforeach()
    endwhile()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "includes against the layout's arrows:${faults}")
endif()
message(STATUS "every include follows the layout's arrows")
