# The browser build of the game: kerbside.html, .js, .wasm and .data (the levels and the
# typeface, preloaded into the in-memory file system) from the page in tools/web.
set(KERBSIDE_WEB_DIR ${CMAKE_SOURCE_DIR}/tools/web)
set(KERBSIDE_WEB_SHELL ${KERBSIDE_WEB_DIR}/shell.html CACHE FILEPATH "The page the game runs in")
set(KERBSIDE_FONT_DIR /usr/share/fonts/truetype/dejavu)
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
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${KERBSIDE_FONT_DIR}/DejaVuSans.ttf@${KERBSIDE_FONT_DIR}/DejaVuSans.ttf"
  "SHELL:--preload-file ${KERBSIDE_FONT_DIR}/DejaVuSans-Bold.ttf@${KERBSIDE_FONT_DIR}/DejaVuSans-Bold.ttf")
target_link_options(kerbside PRIVATE ${KERBSIDE_WEB_LINK})
set_property(TARGET kerbside APPEND PROPERTY LINK_DEPENDS
  ${KERBSIDE_WEB_SHELL} ${CMAKE_SOURCE_DIR}/src/engine/store/save_folders_web.js)
