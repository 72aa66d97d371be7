# SPDX-License-Identifier: GPL-2.0-or-later
# What `cmake --install` puts under the prefix, and the Debian package that CPack builds from it
# (scripts/package.sh): the two programs in bin/, their manual pages in share/man/man1/, and in
# share/doc/vantrim/ the copyright file, the changelog, the README, the pages departures.md and
# reliability.md that the manual page points to, and in examples/ the sample
# node (examples/node/) and a cron line (examples/crontab), for a sysop to copy and try.
include(GNUInstallDirs)

# The version the program shows ("v0.02") is the one the package carries; it is read from the
# header that defines kVersionString, wherever that stands below src/.
file(GLOB_RECURSE vantrim_headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.h)
set(VANTRIM_PACKAGE_VERSION "")
foreach(header IN LISTS vantrim_headers)
  file(STRINGS ${header} version_line REGEX "kVersionString[^=]*= *\"v[0-9.]+\"")
  if(version_line)
    string(REGEX REPLACE ".*\"v([0-9.]+)\".*" "\\1" VANTRIM_PACKAGE_VERSION "${version_line}")
    break()
  endif()
endforeach()
if(NOT VANTRIM_PACKAGE_VERSION MATCHES "^[0-9.]+$")
  message(FATAL_ERROR "No kVersionString found in the headers below src/")
endif()

install(TARGETS vantrim vantrim-msgdump RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages and the changelog go in gzip-compressed (-9, without name or time stamp, so that
# two builds give the same bytes), as Debian wants them and man reads them; without gzip they go
# in as they are.
find_program(VANTRIM_GZIP gzip)
set(vantrim_compressed_docs)
function(vantrim_install_compressed source destination)
  if(NOT VANTRIM_GZIP)
    install(FILES ${source} DESTINATION ${destination})
    return()
  endif()
  get_filename_component(name ${source} NAME)
  set(compressed ${CMAKE_BINARY_DIR}/compressed/${name}.gz)
  add_custom_command(OUTPUT ${compressed}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/compressed
                     COMMAND ${VANTRIM_GZIP} -9nc ${source} > ${compressed}
                     DEPENDS ${source}
                     COMMENT "Compressing ${name}")
  install(FILES ${compressed} DESTINATION ${destination})
  set(vantrim_compressed_docs ${vantrim_compressed_docs} ${compressed} PARENT_SCOPE)
endfunction()

vantrim_install_compressed(${CMAKE_SOURCE_DIR}/man/vantrim.1 ${CMAKE_INSTALL_MANDIR}/man1)
vantrim_install_compressed(${CMAKE_SOURCE_DIR}/man/vantrim-msgdump.1 ${CMAKE_INSTALL_MANDIR}/man1)
vantrim_install_compressed(${CMAKE_SOURCE_DIR}/packaging/changelog ${CMAKE_INSTALL_DOCDIR})
vantrim_install_compressed(${CMAKE_SOURCE_DIR}/README.md ${CMAKE_INSTALL_DOCDIR})
vantrim_install_compressed(${CMAKE_SOURCE_DIR}/docs/departures.md ${CMAKE_INSTALL_DOCDIR})
vantrim_install_compressed(${CMAKE_SOURCE_DIR}/docs/reliability.md ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/sample/node DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                              WORLD_READ WORLD_EXECUTE)
install(FILES ${CMAKE_SOURCE_DIR}/sample/crontab DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
add_custom_target(vantrim_docs ALL DEPENDS ${vantrim_compressed_docs})

set(VANTRIM_PACKAGE_MAINTAINER "Vantrim developers <vantrim@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME vantrim)
set(CPACK_PACKAGE_VERSION ${VANTRIM_PACKAGE_VERSION})
set(CPACK_PACKAGE_CONTACT ${VANTRIM_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "prunes dead passthrough echomail areas of a FidoNet node")
# The extended description; CPack indents it, and an empty line parts paragraphs.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Vantrim is a maintenance tool for a FidoNet mail node, run from cron\n"
    "or a tosser event. It drops from the areas file every passthrough\n"
    "echomail area that only its feeding node still links (unless the area\n"
    "waits in the forward queue), keeps the old areas file as a backup,\n"
    "deletes each dropped area's directory, and writes FTS-0001 stored\n"
    "netmail: a report to the sysop and one AreaFix unsubscribe request per\n"
    "feeding node.\n"
    "\n"
    "vantrim-msgdump shows stored netmail messages (*.MSG) in readable form.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(UNIX AND NOT APPLE)
  set(CPACK_GENERATOR DEB)
endif()
include(CPack)
