# Installing: the program, its menu entry, its icon at every size the desktops look for, and its
# AppStream metadata. `cmake --install <build> --prefix <folder>` puts them under the prefix;
# `cpack` (make package) builds a Debian package of the same tree.
include(GNUInstallDirs)

# The desktop entry and the metadata are named after the application's id (TESSALY_APP_ID).
if(TESSALY_MAKER_URL MATCHES "^[a-z]+://")
    set(TESSALY_HOMEPAGE "${TESSALY_MAKER_URL}")
else()
    set(TESSALY_HOMEPAGE "https://${TESSALY_MAKER_URL}/")
endif()

install(TARGETS tessaly RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tessaly_kinds LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/tessaly)
install(TARGETS tessaly_gui LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/tessaly)

# The menu entry starts the installed program by its absolute path, so it is written when the
# prefix is known: at install time, which may name another prefix than the configuration did.
# It sets no working folder: launchers then start the program in the home folder.
install(CODE "
    include(\"${CMAKE_CURRENT_LIST_DIR}/DesktopEntryExec.cmake\")
    tessaly_desktop_exec(TESSALY_DESKTOP_EXEC \"\${CMAKE_INSTALL_PREFIX}\" \"${CMAKE_INSTALL_BINDIR}\")
    string(MD5 staging \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    set(entry \"${CMAKE_BINARY_DIR}/install-data/\${staging}/${TESSALY_APP_ID}.desktop\")
    configure_file(\"${CMAKE_SOURCE_DIR}/data/tessaly.desktop.in\" \"\${entry}\" @ONLY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
         TYPE FILE FILES \"\${entry}\")
    file(REMOVE_RECURSE \"${CMAKE_BINARY_DIR}/install-data/\${staging}\")
")

foreach(size 16 32 48 64 128 256)
    install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/tessaly-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME tessaly.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/tessaly.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

configure_file(${CMAKE_SOURCE_DIR}/data/tessaly.metainfo.xml.in
    ${CMAKE_BINARY_DIR}/install-data/${TESSALY_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/install-data/${TESSALY_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The Debian package: tessaly_<version>_<architecture>.deb, its dependencies found by
# dpkg-shlibdeps from the libraries the program links, and Qt's Wayland platform plugin, which
# Qt loads at run time on a Wayland session (no linked library names it).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaly)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${TESSALY_MAKER}")
set(CPACK_PACKAGE_CONTACT "${TESSALY_MAKER} <tessaly@tessaly.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Rotates the desktop wallpaper through pictures you pick")
set(CPACK_PACKAGE_DESCRIPTION
    "Tessaly changes the desktop wallpaper at every login, or at most once a day, to the next
picture of a list that you build in its window, random or in order.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TESSALY_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-wayland")
# swaybg shows the wallpaper on the compositors without a setting of their own (labwc, river,
# Wayfire, niri, Hyprland without hyprpaper); the other desktops do not need it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS swaybg)
set(CPACK_STRIP_FILES ON)
include(CPack)
