# The browser build of the game: kerbside.html, .js, .wasm and .data (the levels and the
# typeface, preloaded into the in-memory file system) from the page in tools/web.
set(KERBSIDE_WEB_DIR ${CMAKE_SOURCE_DIR}/tools/web)
set(KERBSIDE_WEB_SHELL ${KERBSIDE_WEB_DIR}/shell.html CACHE FILEPATH "The page the game runs in")
set(KERBSIDE_FONT_DIR /usr/share/fonts/truetype/dejavu)
# The typefaces cut to Latin-1 and the characters the game's texts use (fonttools), at the
# place the game looks for the system's own; the cut stops the build when a text of the game
# uses a character the typeface cannot show (tools/web/subset_fonts.py).
find_program(KERBSIDE_FONT_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
find_program(KERBSIDE_PYFTSUBSET pyftsubset REQUIRED)
set(KERBSIDE_WEB_FONTS ${CMAKE_BINARY_DIR}/web-fonts)
set(KERBSIDE_WEB_FONT_FILES ${KERBSIDE_WEB_FONTS}/DejaVuSans.ttf
  ${KERBSIDE_WEB_FONTS}/DejaVuSans-Bold.ttf)
file(GLOB_RECURSE KERBSIDE_TEXT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp
  ${CMAKE_SOURCE_DIR}/src/*.h ${CMAKE_SOURCE_DIR}/assets/*.json)
add_custom_command(OUTPUT ${KERBSIDE_WEB_FONT_FILES}
  COMMAND ${KERBSIDE_FONT_PYTHON} ${KERBSIDE_WEB_DIR}/subset_fonts.py --out ${KERBSIDE_WEB_FONTS}
    --texts ${CMAKE_SOURCE_DIR}/src --texts ${CMAKE_SOURCE_DIR}/assets
    ${KERBSIDE_FONT_DIR}/DejaVuSans.ttf ${KERBSIDE_FONT_DIR}/DejaVuSans-Bold.ttf
  DEPENDS ${KERBSIDE_WEB_DIR}/subset_fonts.py ${KERBSIDE_TEXT_SOURCES}
    ${KERBSIDE_FONT_DIR}/DejaVuSans.ttf ${KERBSIDE_FONT_DIR}/DejaVuSans-Bold.ttf
  COMMENT "The typefaces cut to the characters the game shows")
add_custom_target(kerbside_web_fonts DEPENDS ${KERBSIDE_WEB_FONT_FILES})
# stb's functions themselves: Debian's libstb is a desktop library.
target_sources(kerbside PRIVATE ${CMAKE_SOURCE_DIR}/src/engine/render/stb_implementations_web.c)
set_target_properties(kerbside PROPERTIES SUFFIX ".html")
# Options with a value of their own are written SHELL: so that CMake keeps each one.
# EXIT_RUNTIME: main returns as soon as the page runs the frame loop, and the running loop
# keeps the program alive; when the game ends the program exits for good (the files are
# flushed, the page's onExit says the game has closed).
set(KERBSIDE_WEB_LINK
  -sUSE_WEBGL2=1 -sFULL_ES3=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=4MB
  -sEXIT_RUNTIME=1 -sMINIFY_HTML=0 -fexceptions
  -sEXPORTED_RUNTIME_METHODS=FS,ENV,addRunDependency,removeRunDependency,allocateUTF8
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_htons,_ntohs
  -lidbfs.js -lopenal
  "SHELL:--shell-file ${KERBSIDE_WEB_SHELL}"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/src/engine/store/save_folders_web.js"
  "SHELL:--pre-js ${KERBSIDE_WEB_DIR}/code_box.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${KERBSIDE_WEB_FONTS}/DejaVuSans.ttf@${KERBSIDE_FONT_DIR}/DejaVuSans.ttf"
  "SHELL:--preload-file ${KERBSIDE_WEB_FONTS}/DejaVuSans-Bold.ttf@${KERBSIDE_FONT_DIR}/DejaVuSans-Bold.ttf")
target_link_options(kerbside PRIVATE ${KERBSIDE_WEB_LINK})
add_dependencies(kerbside kerbside_web_fonts)
set_property(TARGET kerbside APPEND PROPERTY LINK_DEPENDS ${KERBSIDE_WEB_FONT_FILES})
set_property(TARGET kerbside APPEND PROPERTY LINK_DEPENDS
  ${KERBSIDE_WEB_SHELL} ${CMAKE_SOURCE_DIR}/src/engine/store/save_folders_web.js
  ${KERBSIDE_WEB_DIR}/code_box.js)

# Installable and offline: the game's icon drawn by the same program the desktop package uses
# (run by Node, as the build's own tool), then the web app manifest, the icons at the sizes
# phones ask for and the service worker with the version of these files
# (tools/web/app/make_app_files.mjs).
add_executable(kerbside_web_icon ${CMAKE_SOURCE_DIR}/packaging/icon/draw_icon.cpp
  ${CMAKE_SOURCE_DIR}/src/engine/window/game_icon.cpp
  ${CMAKE_SOURCE_DIR}/tools/web/app/icon_png_writer_web.c)
target_compile_options(kerbside_web_icon PRIVATE ${KERBSIDE_WARNINGS})
target_include_directories(kerbside_web_icon PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_include_directories(kerbside_web_icon PRIVATE ${KERBSIDE_HOST_INCLUDE})
target_link_libraries(kerbside_web_icon PRIVATE PkgConfig::STB)
# Compiled as the program starts (the runtime's own loader would fetch the file by URL,
# which Node refuses for a path).
target_link_options(kerbside_web_icon PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
  -sWASM_ASYNC_COMPILATION=0)
find_program(KERBSIDE_NODE node REQUIRED)
set(KERBSIDE_WEB_ICON_DIR ${CMAKE_BINARY_DIR}/web-icons)
add_custom_command(TARGET kerbside POST_BUILD
  COMMAND ${KERBSIDE_NODE} $<TARGET_FILE:kerbside_web_icon> ${KERBSIDE_WEB_ICON_DIR} 180 192 512
  COMMAND ${KERBSIDE_NODE} ${KERBSIDE_WEB_DIR}/app/make_app_files.mjs ${CMAKE_BINARY_DIR}
    ${KERBSIDE_WEB_ICON_DIR}
  COMMENT "The web app manifest, its icons and the offline copy's service worker")
add_dependencies(kerbside kerbside_web_icon)
set_property(TARGET kerbside APPEND PROPERTY LINK_DEPENDS
  ${KERBSIDE_WEB_DIR}/app/service-worker.js ${KERBSIDE_WEB_DIR}/app/make_app_files.mjs)
