# Installing and packaging: the game in games/ (as Debian places games), its assets in
# share/kerbside/ (where the game looks first, beside its own prefix), a desktop entry,
# AppStream metadata, a manual page, the copyright file and changelog, and an icon in the PNG
# sizes of the icon theme, drawn by a small program at build time.
include(GNUInstallDirs)

set(KERBSIDE_INSTALL_BINDIR games CACHE STRING "Where the game's program is installed")
set(KERBSIDE_MAINTAINER "kerbside maintainers <maintainers@kerbside.org>" CACHE STRING
  "The package's maintainer, as \"Name <address>\"")

set(KERBSIDE_ICON_SIZES 16 24 32 48 64 128 256 512)

# The picture is the one the window carries (engine/window/game_icon.cpp).
add_executable(kerbside_icon ${CMAKE_CURRENT_LIST_DIR}/icon/draw_icon.cpp
  ${CMAKE_SOURCE_DIR}/src/engine/window/game_icon.cpp)
target_compile_options(kerbside_icon PRIVATE ${KERBSIDE_WARNINGS})
target_include_directories(kerbside_icon PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(kerbside_icon PRIVATE PkgConfig::STB)
set(KERBSIDE_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
set(KERBSIDE_ICON_FILES)
foreach(size ${KERBSIDE_ICON_SIZES})
  list(APPEND KERBSIDE_ICON_FILES ${KERBSIDE_ICON_DIR}/${size}x${size}/apps/kerbside.png)
endforeach()
add_custom_command(OUTPUT ${KERBSIDE_ICON_FILES}
  COMMAND kerbside_icon ${KERBSIDE_ICON_DIR} ${KERBSIDE_ICON_SIZES}
  DEPENDS kerbside_icon
  COMMENT "Drawing the icon")
add_custom_target(kerbside_icons ALL DEPENDS ${KERBSIDE_ICON_FILES})

configure_file(${CMAKE_CURRENT_LIST_DIR}/${KERBSIDE_APP_ID}.metainfo.xml
  ${CMAKE_BINARY_DIR}/${KERBSIDE_APP_ID}.metainfo.xml @ONLY)

# The manual page and the changelog, compressed as Debian wants them (with no time stamp, so
# the same sources make the same package).
configure_file(${CMAKE_CURRENT_LIST_DIR}/kerbside.6 ${CMAKE_BINARY_DIR}/packaging/kerbside.6 @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY)
set(KERBSIDE_COMPRESSED_DOCS)
foreach(doc kerbside.6 changelog)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/${doc}.gz
    COMMAND gzip -9n -c ${CMAKE_BINARY_DIR}/packaging/${doc} > ${CMAKE_BINARY_DIR}/packaging/${doc}.gz
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/${doc}
    COMMENT "Compressing ${doc}")
  list(APPEND KERBSIDE_COMPRESSED_DOCS ${CMAKE_BINARY_DIR}/packaging/${doc}.gz)
endforeach()
add_custom_target(kerbside_docs ALL DEPENDS ${KERBSIDE_COMPRESSED_DOCS})

install(TARGETS kerbside RUNTIME DESTINATION ${KERBSIDE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/packaging/kerbside.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kerbside)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${KERBSIDE_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/${KERBSIDE_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${KERBSIDE_ICON_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# A Debian package of the same install (tools/dev package; lintian checks it in tools/dev test).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kerbside)
set(CPACK_PACKAGE_VENDOR kerbside)
set(CPACK_PACKAGE_CONTACT "${KERBSIDE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KERBSIDE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D driving and parking game")
# The long description, after the summary line; CPack indents it as the control file wants.
set(CPACK_PACKAGE_DESCRIPTION "Pick a car in the showroom, pick one of fifty levels, and drive it through the
lot to the finish bay without touching a cone, a wall or a parked car.
Finishing a level pays cash and opens the next one; the other three cars are
bought with that cash.

Steer with on-screen buttons, an on-screen steering wheel, by tilting, from
the keyboard or with a game pad. The levels rise from open bays through cone
lanes, slaloms and reversing into garages to parallel parking along a kerb.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The run-time libraries, found from what the binary links against, and the ones it opens
# while it runs: OpenGL and EGL through libepoxy, and the Mesa drivers behind them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1, libegl1, libgl1-mesa-dri")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Folders 0755 and files 0644 whatever the builder's umask.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
