# The libraries of the browser build, under the names the desktop build finds them by.
# SDL2, Bullet, SQLite and zlib come from KERBSIDE_WEB_DEPS (built once per machine from Debian's
# source packages by tools/web/build_deps.sh, into its cache folder); OpenAL, WebGL 2 and
# IndexedDB are emscripten's own; the header-only libraries are Debian's, seen through a
# folder of links because the emscripten sysroot leaves /usr/include out.
set(KERBSIDE_WEB_DEPS "" CACHE PATH
  "Prefix of SDL2, Bullet, SQLite and zlib built for the browser (empty: the cache's entry for the versions apt has)")
set(KERBSIDE_WEB_DEPS_PREFIX "${KERBSIDE_WEB_DEPS}")
if(NOT KERBSIDE_WEB_DEPS_PREFIX)
  # Asked at every configure, so that a new source version or emscripten finds its own entry.
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/tools/web/build_deps.sh --prefix
    OUTPUT_VARIABLE KERBSIDE_WEB_DEPS_PREFIX OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "The browser's libraries are not built: run tools/dev web")
  endif()
endif()
foreach(lib SDL2 z)
  if(NOT EXISTS "${KERBSIDE_WEB_DEPS_PREFIX}/lib/lib${lib}.a")
    message(FATAL_ERROR "No browser build of lib${lib} in '${KERBSIDE_WEB_DEPS_PREFIX}': run tools/dev web")
  endif()
endforeach()
message(STATUS "The browser's libraries: ${KERBSIDE_WEB_DEPS_PREFIX}")

set(KERBSIDE_HOST_INCLUDE ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${KERBSIDE_HOST_INCLUDE})
foreach(dir nlohmann glm CLI)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: install the desktop build's packages")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${KERBSIDE_HOST_INCLUDE}/${dir} SYMBOLIC)
endforeach()
file(MAKE_DIRECTORY ${KERBSIDE_HOST_INCLUDE}/stb)
foreach(header stb_image.h stb_image_write.h stb_truetype.h)
  file(CREATE_LINK /usr/include/stb/${header} ${KERBSIDE_HOST_INCLUDE}/stb/${header} SYMBOLIC)
endforeach()

function(kerbside_web_target name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(ARGN)
    set_target_properties(${name} PROPERTIES ${ARGN})
  endif()
endfunction()

kerbside_web_target(SQLite::SQLite3
  INTERFACE_INCLUDE_DIRECTORIES "${KERBSIDE_WEB_DEPS_PREFIX}/include"
  INTERFACE_LINK_LIBRARIES "${KERBSIDE_WEB_DEPS_PREFIX}/lib/libsqlite3.a")
kerbside_web_target(ZLIB::ZLIB
  INTERFACE_INCLUDE_DIRECTORIES "${KERBSIDE_WEB_DEPS_PREFIX}/include"
  INTERFACE_LINK_LIBRARIES "${KERBSIDE_WEB_DEPS_PREFIX}/lib/libz.a")
kerbside_web_target(SDL2::SDL2
  INTERFACE_INCLUDE_DIRECTORIES "${KERBSIDE_WEB_DEPS_PREFIX}/include/SDL2"
  INTERFACE_LINK_LIBRARIES "${KERBSIDE_WEB_DEPS_PREFIX}/lib/libSDL2.a")
set(KERBSIDE_BULLET_LIBS)
foreach(lib BulletDynamics BulletCollision LinearMath)
  list(APPEND KERBSIDE_BULLET_LIBS "${KERBSIDE_WEB_DEPS_PREFIX}/lib/lib${lib}.a")
endforeach()
kerbside_web_target(PkgConfig::BULLET
  INTERFACE_INCLUDE_DIRECTORIES "${KERBSIDE_WEB_DEPS_PREFIX}/include/bullet")
set_property(TARGET PkgConfig::BULLET PROPERTY INTERFACE_LINK_LIBRARIES ${KERBSIDE_BULLET_LIBS})
# Header-only. Include folders of imported targets are system folders, so the warnings of
# these headers stay theirs. Each carries the folder of links itself, as a layer sees only
# the include folders of the libraries it links.
foreach(name CLI11::CLI11 nlohmann_json::nlohmann_json glm::glm)
  kerbside_web_target(${name})
  set_property(TARGET ${name} PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${KERBSIDE_HOST_INCLUDE})
endforeach()
kerbside_web_target(Threads::Threads)
kerbside_web_target(PkgConfig::EPOXY)
kerbside_web_target(PkgConfig::STB)
set_property(TARGET PkgConfig::STB PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${KERBSIDE_HOST_INCLUDE}/stb)
set(OPENAL_INCLUDE_DIR "${EMSCRIPTEN_SYSROOT}/include/AL")
set(OPENAL_LIBRARY "-lopenal")

set(KERBSIDE_ASSET_DIR "/assets")
set(KERBSIDE_BENCH OFF)
# Clang 14 takes a routine that starts itself again after its last wait (a blinking light)
# for endless recursion, and warns that its experimental coroutine names will go; the
# desktop compilers see neither.
set(KERBSIDE_PLATFORM_WARNINGS -Wno-infinite-recursion -Wno-deprecated-experimental-coroutine)
# The game throws and catches: emscripten leaves exceptions out unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
