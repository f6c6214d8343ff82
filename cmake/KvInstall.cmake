# Installs the two programs and what a desktop needs to show the window program, and describes the
# Debian package `cpack -G DEB` makes of it. Included from the root once both programs exist.
include(GNUInstallDirs)
set(KV_MAINTAINER "Kestrolvandium <kestrolvandium@example.org>"
    CACHE STRING "Maintainer of the Debian package, \"Name <address>\"")
include(${CMAKE_CURRENT_LIST_DIR}/KvRelease.cmake)

install(TARGETS kestrolvandium kestrolvandium-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The desktop file and the metainfo carry the application id (KV_APP_ID, from the root) in their
# names, the metainfo the version too; the icon keeps the program's name, which the desktop file's
# Icon= gives.
configure_file(${PROJECT_SOURCE_DIR}/resources/metainfo.xml.in
               ${CMAKE_BINARY_DIR}/generated/${KV_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_SOURCE_DIR}/resources/kestrolvandium.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications RENAME ${KV_APP_ID}.desktop)
install(FILES ${PROJECT_SOURCE_DIR}/resources/kestrolvandium.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_BINARY_DIR}/generated/${KV_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)


# The manual pages, from their sources with the version and the release's day, compressed as
# Debian wants them.
foreach(page kestrolvandium kestrolvandium-cli)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.1.in ${CMAKE_BINARY_DIR}/generated/man/${page}.1
                 @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/generated/man/${page}.1.gz
                     COMMAND gzip -9 -n -k -f ${CMAKE_BINARY_DIR}/generated/man/${page}.1
                     DEPENDS ${CMAKE_BINARY_DIR}/generated/man/${page}.1 VERBATIM)
  list(APPEND kv_man_pages ${CMAKE_BINARY_DIR}/generated/man/${page}.1.gz)
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/generated/doc/changelog "${KV_DEBIAN_CHANGELOG}")
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/generated/doc/changelog.gz
                   COMMAND gzip -9 -n -k -f ${CMAKE_BINARY_DIR}/generated/doc/changelog
                   DEPENDS ${CMAKE_BINARY_DIR}/generated/doc/changelog VERBATIM)
add_custom_target(kv_release_files ALL
                  DEPENDS ${kv_man_pages} ${CMAKE_BINARY_DIR}/generated/doc/changelog.gz)
install(FILES ${kv_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Debian's place for the package's licence and changelog.
install(FILES ${PROJECT_SOURCE_DIR}/resources/copyright
              ${CMAKE_BINARY_DIR}/generated/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestrolvandium)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrolvandium)
set(CPACK_PACKAGE_VENDOR Kestrolvandium)
set(CPACK_PACKAGE_CONTACT "${KV_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reorders X-Plane's scenery_packs.ini after a model file")
# One string: Debian wants the lines short, and set() would join several arguments with ';'.
set(CPACK_PACKAGE_DESCRIPTION "\
Puts the entries of X-Plane's Custom Scenery/scenery_packs.ini in the order of\n\
a model file, keeping each entry's on/off state, and shows what differs before\n\
anything is written. kestrolvandium-cli does the same without a window, for\n\
scripts, and can write the result over the file before X-Plane starts.\n\
Both programs speak French.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Depends comes from dpkg-shlibdeps on the installed programs. Qt loads its window system plugins
# and its French translations at run time, out of sight of shlibdeps, and the SVG plugins that draw
# the windows' icon; the fetch of an https model needs the certificates.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-qpa-plugins, qt6-translations-l10n, libqt6svg6, ca-certificates")
# A Release build keeps its symbols; the package has no use for them.
set(CPACK_STRIP_FILES ON)
# name_version_arch.deb, as Debian tools name it.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
