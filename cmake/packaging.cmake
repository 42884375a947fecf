# Packages made by CPack. On Linux, a Debian package coincidenze_VERSION_ARCH.deb (amd64, or
# arm64 from the `aarch64` preset's cross build): the program in /usr/bin, its manual page, and
# the guide, copyright file and changelog in /usr/share/doc/coincidenze. In a Windows build (the
# `windows` preset), an archive coincidenze-VERSION-win64.zip holding coincidenze.exe, the guide
# and the licence as Windows text. In a build for WebAssembly (the `web` preset), an archive
# coincidenze-web-VERSION.zip holding the page, the guide as a web page and the licence.
# Included last, after the program's own install rule.
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME coincidenze)
set(CPACK_PACKAGE_VENDOR "the coincidenze developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Monte Carlo estimate of coincidences in draws with replacement")
set(CPACK_STRIP_FILES ON)
set(coincidenze_guide ${PROJECT_SOURCE_DIR}/docs/guida.md)

if(WIN32)
  # The guide and the licence as Windows text files: CR LF line ends, and a UTF-8 byte order
  # mark so that older Notepads read the guide's accented letters right. Written again whenever
  # either changes.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${coincidenze_guide}
                                                                 ${PROJECT_SOURCE_DIR}/LICENSE)
  string(ASCII 239 187 191 byte_order_mark)
  file(READ ${coincidenze_guide} guide_text)
  string(REPLACE "\n" "\r\n" guide_text "${guide_text}")
  file(WRITE ${CMAKE_BINARY_DIR}/guida.txt "${byte_order_mark}${guide_text}")
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence_text)
  string(REPLACE "\n" "\r\n" licence_text "${licence_text}")
  file(WRITE ${CMAKE_BINARY_DIR}/LICENSE.txt "${licence_text}")

  # The archive's own component, left out of a plain install, puts the program and the guide
  # side by side at the top of the archive's folder.
  install(TARGETS coincidenze RUNTIME DESTINATION . COMPONENT windows_archive EXCLUDE_FROM_ALL)
  install(FILES ${CMAKE_BINARY_DIR}/guida.txt ${CMAKE_BINARY_DIR}/LICENSE.txt DESTINATION .
          COMPONENT windows_archive EXCLUDE_FROM_ALL)
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};coincidenze;windows_archive;/")
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME coincidenze-${PROJECT_VERSION}-win64)
elseif(EMSCRIPTEN)
  # The page's own component (web/CMakeLists.txt): its seven files, guida.html and LICENSE at the
  # top of the folder.
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};coincidenze;web_page;/")
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME coincidenze-web-${PROJECT_VERSION})
else()
  # The changelog's latest entry must be this version's: Debian reads it as the package's.
  set(changelog ${PROJECT_SOURCE_DIR}/cmake/debian/changelog)
  file(STRINGS ${changelog} changelog_head LIMIT_COUNT 1)
  if(NOT changelog_head MATCHES "^coincidenze \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "cmake/debian/changelog: its first entry is not for version "
                        "${PROJECT_VERSION} (${changelog_head})")
  endif()

  # Debian wants the manual page and long documents compressed with gzip -9n: the name and
  # the time stamp left out, so the package's bytes do not change from one build to the next.
  find_program(GZIP_PROGRAM gzip REQUIRED)
  set(compressed_documents)
  foreach(document ${PROJECT_SOURCE_DIR}/docs/coincidenze.1 ${coincidenze_guide} ${changelog})
    get_filename_component(name ${document} NAME)
    set(copy ${CMAKE_BINARY_DIR}/docs/${name})
    add_custom_command(OUTPUT ${copy}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${document} ${copy}
      COMMAND ${GZIP_PROGRAM} -9nf ${copy}
      DEPENDS ${document}
      VERBATIM)
    list(APPEND compressed_documents ${copy}.gz)
  endforeach()
  add_custom_target(compressed_documents ALL DEPENDS ${compressed_documents})

  install(FILES ${CMAKE_BINARY_DIR}/docs/coincidenze.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_BINARY_DIR}/docs/guida.md.gz ${CMAKE_BINARY_DIR}/docs/changelog.gz
                ${PROJECT_SOURCE_DIR}/cmake/debian/copyright
          DESTINATION ${CMAKE_INSTALL_DOCDIR})

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # The project has no address of its own yet: example.org stands in for it, here and in the
  # changelog, until it has one. Whoever builds the package may name themselves instead.
  set(COINCIDENZE_MAINTAINER "coincidenze developers <coincidenze@example.org>"
      CACHE STRING "The Debian package's Maintainer field: a name and an e-mail address")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${COINCIDENZE_MAINTAINER}")
  # CPack names the build machine's architecture (dpkg --print-architecture) unless told; a cross
  # build names the processor it builds for, in Debian's words.
  if(CMAKE_CROSSCOMPILING)
    if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
      set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
    else()
      message(FATAL_ERROR "no Debian architecture is known for a cross build to "
                          "${CMAKE_SYSTEM_PROCESSOR}")
    endif()
    # CPack would build everything before packing, the cross build's tests too; the package
    # workflow's build step (the `package-aarch64` build preset) builds what the package holds.
    set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
  endif()
  set(CPACK_DEBIAN_PACKAGE_SECTION math)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Depends is worked out by dpkg-shlibdeps (package dpkg-dev) from the libraries the program
  # links, with `file` telling it which files are programs. It finds the C library in the
  # system's library directories and takes the dependency from the package that put it there, so
  # an arm64 program needs Debian's libc6:arm64 (after dpkg --add-architecture arm64), which puts
  # it in /lib/aarch64-linux-gnu; the cross compiler's copy in /usr/aarch64-linux-gnu lies outside
  # those directories.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The extended description, below the summary line.
  set(CPACK_PACKAGE_DESCRIPTION
      "An interactive console program, in Italian, that estimates how often K draws
with replacement from N equally likely values give at least Z equal values
(with N = 365 and Z = 2, the birthday problem). It asks for the number of
trials, N, K and Z, and prints the trials that succeeded, the trials run and
their ratio. A manual page and a guide, both in Italian, explain the result,
its precision and the limits of the random number generator.")
endif()

include(CPack)
