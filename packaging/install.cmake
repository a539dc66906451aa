# Installing and packaging: the game in bin/, its assets in share/kerbside/ (where the game
# looks first, beside its own prefix), a desktop entry, AppStream metadata and an icon in the
# PNG sizes of the icon theme, drawn by a small program at build time.
include(GNUInstallDirs)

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

install(TARGETS kerbside RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kerbside)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${KERBSIDE_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/${KERBSIDE_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${KERBSIDE_ICON_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# A Debian package of the same install (tools/dev package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kerbside)
set(CPACK_PACKAGE_VENDOR kerbside)
set(CPACK_PACKAGE_CONTACT "kerbside maintainers <kerbside@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D driving and parking game")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The run-time libraries, found from what the binary links against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1-mesa-dri")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
