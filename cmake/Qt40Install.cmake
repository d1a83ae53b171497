# What `cmake --install` puts under the prefix and how CPack packs it.
#
#   lib/qt40/   the program folder, as build/bin holds it: the three programs,
#               the drivers, the language-selection library, the simulator,
#               the resource modules and the help books (everything is found
#               beside the program through rpath $ORIGIN and /proc/self/exe)
#   bin/        links to QT40_new, qt40 and mu50sim
#   share/      desktop file, icons, MIME type, metainfo, man pages, bash
#               completion, copyright, changelog and the lintian overrides
#
# Test, benchmark and fuzz binaries are never installed.

include(GNUInstallDirs)

set(QT40_INSTALL_PROGRAM_DIR lib/qt40)
set(QT40_PACKAGE_NAME qt40-downloader)
set(QT40_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
# Installed directories are 0755 whatever the builder's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

foreach(program QT40_new qt40 mu50sim)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${QT40_INSTALL_PROGRAM_DIR})
    # A relative link, so that the tree works under any prefix or root.
    file(RELATIVE_PATH link_target ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
         ${CMAKE_INSTALL_PREFIX}/${QT40_INSTALL_PROGRAM_DIR}/${program})
    install(CODE "file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
file(CREATE_LINK \"${link_target}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\" SYMBOLIC)")
  endif()
endforeach()
foreach(library QT40L2g qt40link isolnk fldcom uiselect qt40sim)
  if(TARGET ${library})
    install(TARGETS ${library} LIBRARY DESTINATION ${QT40_INSTALL_PROGRAM_DIR}
            PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
endforeach()
# What runs from the package is hardened, with the libraries of the tree it
# links; the resource module carries data only and is left as it is.
set(hardened)
foreach(target QT40_new qt40 mu50sim qt40link isolnk fldcom uiselect qt40sim)
  if(TARGET ${target})
    list(APPEND hardened ${target})
  endif()
endforeach()
qt40_harden(${hardened})
if(TARGET qt40_help)
  install(FILES ${QT40_BIN_DIR}/QT40E.htb ${QT40_BIN_DIR}/QT40G.htb DESTINATION ${QT40_INSTALL_PROGRAM_DIR})
endif()

# Desktop integration.
set(QT40_APP_ID com.orvanto.qt40downloader)
install(FILES ${QT40_PACKAGING_DIR}/${QT40_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QT40_PACKAGING_DIR}/${QT40_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${QT40_PACKAGING_DIR}/qt40-downloader-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME qt40-downloader.xml)
foreach(size 16 32 48 64 128 256)
  install(FILES ${QT40_PACKAGING_DIR}/icons/${size}/qt40-downloader.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  install(FILES ${QT40_PACKAGING_DIR}/icons/${size}/application-x-qt40-project.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/mimetypes)
endforeach()
install(FILES ${QT40_PACKAGING_DIR}/qt40.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME qt40)
# Scheduled backups: qt40-backup@NAME.timer backs up the lines of
# /etc/qt40/NAME.lines; Debian keeps system units in /lib.
install(FILES ${QT40_PACKAGING_DIR}/qt40-backup@.service ${QT40_PACKAGING_DIR}/qt40-backup@.timer
        DESTINATION /lib/systemd/system)
install(FILES ${QT40_PACKAGING_DIR}/qt40-downloader.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${QT40_PACKAGE_NAME})

# Man pages and the changelog are installed compressed, as Debian wants them
# (gzip -9n: no name, no time stamp, so the package is reproducible).
find_program(QT40_GZIP gzip REQUIRED)
set(QT40_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${QT40_PACKAGE_NAME})
set(compressed)
foreach(page qt40 mu50sim QT40_new)
  set(out ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${QT40_GZIP} -9nc ${CMAKE_SOURCE_DIR}/doc/man/${page}.1 > ${out}
    DEPENDS ${CMAKE_SOURCE_DIR}/doc/man/${page}.1 VERBATIM)
  list(APPEND compressed ${out})
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ${QT40_GZIP} -9nc ${QT40_PACKAGING_DIR}/changelog > ${changelog}
  DEPENDS ${QT40_PACKAGING_DIR}/changelog VERBATIM)
list(APPEND compressed ${changelog})
add_custom_target(qt40_compressed_docs ALL DEPENDS ${compressed})
install(FILES ${changelog} ${QT40_PACKAGING_DIR}/copyright DESTINATION ${QT40_DOC_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/doc/json.md ${CMAKE_SOURCE_DIR}/doc/qt40-json.schema.json DESTINATION ${QT40_DOC_DIR})

# The Debian package: build/qt40-downloader_<version>_amd64.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${QT40_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Orvanto GmbH")
set(CPACK_PACKAGE_CONTACT "Orvanto GmbH <service@orvanto.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "engineering transfer for MU50 field devices")
set(CPACK_PACKAGE_DESCRIPTION
"Moves the engineering of MU50 field devices (function blocks in numbered
slots, their parameters, system settings and an optional engineering
password) between project files (.bdg) and the device over a serial line, by
ISO 1745 or Modbus RTU: read the device's identity, upload, download, keep
project files.
.
The package holds the desktop program QT40_new, the command-line tool qt40
for scripted work and the simulated device mu50sim, with help in English and
German.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.orvanto.example/qt40")
# Send hands a project to the mail program through xdg-email; the libraries
# the files link are added when they are staged (Qt40DebDepends.cmake, which
# also tells why not CPACK_DEBIAN_PACKAGE_SHLIBDEPS). Our own libraries live
# in the program folder; they need no package.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_QT40_PROGRAM_DIR ${QT40_INSTALL_PROGRAM_DIR})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/Qt40DebDepends.cmake)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "man-db")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
include(CPack)
