# The game is built as one library target per layer, each an OBJECT library of one or more
# source folders that links only the layers below it. OBJECT libraries (not static archives)
# because components register their class tables through static initialisers, which an
# archive would leave out of a program that never names them.
#
# All layers share one include root (src/), so the compiler alone cannot stop a lower layer
# from including a higher one; tools/check_layers.sh does, as a step of every build, from the
# table of folders and allowed layers this file writes (layers.txt in the build folder).
#
# A program names the layers it uses with kerbside_link_layers(); the objects of every layer
# below those come with them.

# The flags every layer compiles with: the include root and the maths library's options.
add_library(kerbside_build_flags INTERFACE)
target_include_directories(kerbside_build_flags INTERFACE ${CMAKE_SOURCE_DIR}/src)
target_compile_definitions(kerbside_build_flags INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)
target_link_libraries(kerbside_build_flags INTERFACE glm::glm)

# Precompiled headers. Reading the standard library and the maths library is about 1 s of a
# typical file's 2 to 5 s under clang (the sanitizer and browser builds), so one precompiled
# set of them is made per build and every layer, test and benchmark reuses it. The set holds
# only library headers, never the game's own, so that an edit in src/ never rebuilds it.
# Off by default with GCC: GCC 12 loses the system-header mark of code read from a
# precompiled header, and then reports its known false alarms inside std::string
# (-Warray-bounds, -Wrestrict), which fail a -Werror build; it also gains less (0.3 to 1 s).
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(KERBSIDE_PCH_DEFAULT ON)
else()
  set(KERBSIDE_PCH_DEFAULT OFF)
endif()
option(KERBSIDE_PCH "Precompile the common library headers" ${KERBSIDE_PCH_DEFAULT})
set(KERBSIDE_PCH_HEADERS <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint>
  <cstdio> <cstdlib> <cstring> <filesystem> <fstream> <functional> <limits> <map> <memory>
  <mutex> <optional> <set> <sstream> <stdexcept> <string> <string_view> <thread>
  <unordered_map> <utility> <vector> <glm/glm.hpp> <glm/gtc/matrix_transform.hpp>
  <glm/gtc/quaternion.hpp>)
# kerbside_pch_flags(TARGET): the options of a target that makes a precompiled set. Clang
# writes the time stamps of the headers into the set unless told not to; a fresh build folder
# (a new clone) writes the generated headers anew, and with their new stamps every object
# compiled through the set would miss the compiler cache.
function(kerbside_pch_flags target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE -Xclang -fno-pch-timestamp)
  endif()
endfunction()
if(KERBSIDE_PCH)
  file(WRITE ${CMAKE_BINARY_DIR}/kerbside_pch.cpp.new "// The precompiled headers' own unit.\n")
  file(COPY_FILE ${CMAKE_BINARY_DIR}/kerbside_pch.cpp.new ${CMAKE_BINARY_DIR}/kerbside_pch.cpp
    ONLY_IF_DIFFERENT)
  add_library(kerbside_pch OBJECT ${CMAKE_BINARY_DIR}/kerbside_pch.cpp)
  target_link_libraries(kerbside_pch PRIVATE kerbside_build_flags)
  # The same warning options as the users: -Wpedantic changes what the compiler predefines,
  # and a set made without it would be refused.
  target_compile_options(kerbside_pch PRIVATE ${KERBSIDE_WARNINGS})
  kerbside_pch_flags(kerbside_pch)
  target_precompile_headers(kerbside_pch PRIVATE ${KERBSIDE_PCH_HEADERS})
endif()

# kerbside_use_pch(TARGET [PCH]): TARGET compiles with the precompiled set of PCH (the
# layers' own, kerbside_pch, when none is named).
function(kerbside_use_pch target)
  set(from kerbside_pch)
  if(ARGC GREATER 1)
    set(from ${ARGV1})
  endif()
  if(KERBSIDE_PCH)
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
endfunction()

set_property(GLOBAL PROPERTY KERBSIDE_LAYERS "")
set(KERBSIDE_LAYER_TABLE ${CMAKE_BINARY_DIR}/layers.txt)
file(WRITE ${KERBSIDE_LAYER_TABLE}.new "# folder layer allowed-layers...\n")

# kerbside_layer(NAME DIRS folder... [DEPENDS layer...] [PUBLIC lib...] [PRIVATE lib...])
# Folders are relative to src/; only the .cpp files directly inside each are compiled, and
# files ending in _web.cpp only in the browser build.
function(kerbside_layer name)
  cmake_parse_arguments(L "" "" "DIRS;DEPENDS;PUBLIC;PRIVATE" ${ARGN})
  set(sources)
  foreach(dir ${L_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT EMSCRIPTEN)
    list(FILTER sources EXCLUDE REGEX "_web\\.cpp$")
  endif()
  list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/src/main.cpp)
  set(closure ${L_DEPENDS})
  foreach(dep ${L_DEPENDS})
    get_property(below GLOBAL PROPERTY KERBSIDE_LAYER_CLOSURE_${dep})
    list(APPEND closure ${below})
  endforeach()
  list(REMOVE_DUPLICATES closure)
  set_property(GLOBAL PROPERTY KERBSIDE_LAYER_CLOSURE_${name} ${closure})
  set_property(GLOBAL APPEND PROPERTY KERBSIDE_LAYERS ${name})

  add_library(kb_${name} OBJECT ${sources})
  target_compile_options(kb_${name} PRIVATE ${KERBSIDE_WARNINGS})
  kerbside_use_pch(kb_${name})
  set(dep_targets)
  foreach(dep ${L_DEPENDS})
    list(APPEND dep_targets kb_${dep})
  endforeach()
  target_link_libraries(kb_${name} PUBLIC kerbside_build_flags ${dep_targets} ${L_PUBLIC})
  if(L_PRIVATE)
    target_link_libraries(kb_${name} PRIVATE ${L_PRIVATE})
  endif()

  string(REPLACE ";" " " allowed "${closure}")
  foreach(dir ${L_DIRS})
    file(APPEND ${KERBSIDE_LAYER_TABLE}.new "${dir} ${name} ${allowed}\n")
  endforeach()
endfunction()

# kerbside_link_layers(TARGET layer...): the objects and usage of the named layers and of
# every layer below them. An OBJECT library's objects reach only the targets that name it
# directly, so the whole set below is named here.
function(kerbside_link_layers target)
  set(all ${ARGN})
  foreach(layer ${ARGN})
    get_property(below GLOBAL PROPERTY KERBSIDE_LAYER_CLOSURE_${layer})
    list(APPEND all ${below})
  endforeach()
  list(REMOVE_DUPLICATES all)
  set(targets)
  foreach(layer ${all})
    list(APPEND targets kb_${layer})
  endforeach()
  target_link_libraries(${target} PRIVATE ${targets})
endfunction()

# The include check: run at every build where a source file changed, and it fails the build
# on an include that runs upward or sideways between layers.
function(kerbside_layer_check)
  file(COPY_FILE ${KERBSIDE_LAYER_TABLE}.new ${KERBSIDE_LAYER_TABLE} ONLY_IF_DIFFERENT)
  file(GLOB_RECURSE checked CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/*.h ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.c)
  set(stamp ${CMAKE_BINARY_DIR}/layers.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_SOURCE_DIR}/tools/check_layers.sh --quiet ${KERBSIDE_LAYER_TABLE}
      ${CMAKE_SOURCE_DIR}/src
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${checked} ${KERBSIDE_LAYER_TABLE} ${CMAKE_SOURCE_DIR}/tools/check_layers.sh
    COMMENT "Checking that includes run down the layers")
  add_custom_target(kerbside_layer_check ALL DEPENDS ${stamp})
  get_property(layers GLOBAL PROPERTY KERBSIDE_LAYERS)
  foreach(layer ${layers})
    add_dependencies(kb_${layer} kerbside_layer_check)
  endforeach()
endfunction()
