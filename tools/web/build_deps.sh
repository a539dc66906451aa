#!/usr/bin/env bash
# Builds the libraries the browser build links that emscripten does not carry itself: SDL2,
# Bullet and SQLite, from Debian's own source packages, once, into a cache folder.
#   tools/web/build_deps.sh CACHE_DIR
# Each library is installed under CACHE_DIR/prefix and marked done with a stamp file, so a
# second run costs nothing. Nothing is downloaded except through apt.
set -euo pipefail

CACHE="$1"
PREFIX="$CACHE/prefix"
SRC="$CACHE/src"
JOBS="$(nproc)"
mkdir -p "$PREFIX/include" "$PREFIX/lib" "$SRC"
export NODE_PATH=/usr/share/nodejs

# apt-get source needs deb-src entries for the same mirrors and suites as the binary ones.
ensure_source_entries() {
    if apt-get source --print-uris libsdl2 >/dev/null 2>&1; then
        return
    fi
    if [ "$(id -u)" -ne 0 ]; then
        echo "kerbside: apt has no source entries; run tools/dev web as root once" >&2
        exit 1
    fi
    local list=/etc/apt/sources.list.d/kerbside-sources.sources
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$list"
    else
        grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' \
            >/etc/apt/sources.list.d/kerbside-sources.list
    fi
    apt-get update -qq
}

# fetch PACKAGE NAME: unpacks Debian's source of PACKAGE under $SRC (in a folder NAME-VERSION)
# and prints that folder.
fetch() {
    local pkg="$1" dir
    dir="$(find "$SRC" -maxdepth 1 -mindepth 1 -type d -name "$2-*" | head -n1)"
    if [ -z "$dir" ]; then
        (cd "$SRC" && apt-get source -qq "$pkg" >/dev/null 2>&1) || {
            echo "kerbside: apt-get source $pkg failed" >&2
            exit 1
        }
        dir="$(find "$SRC" -maxdepth 1 -mindepth 1 -type d -name "$2-*" | head -n1)"
    fi
    echo "$dir"
}

# cmake_library NAME SOURCE [OPTIONS...]: configures, builds and installs a CMake project
# for the browser into $PREFIX, its output in $CACHE/NAME.log.
cmake_library() {
    local name="$1" src="$2"
    shift 2
    emcmake cmake -S "$src" -B "$CACHE/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$PREFIX" "$@" >"$CACHE/$name.log" 2>&1
    cmake --build "$CACHE/build-$name" --parallel "$JOBS" >>"$CACHE/$name.log" 2>&1
    cmake --install "$CACHE/build-$name" >>"$CACHE/$name.log" 2>&1
    touch "$CACHE/$name.done"
}

build_sdl() {
    [ -f "$CACHE/sdl2.done" ] && return
    local src
    src="$(fetch libsdl2 libsdl2)"
    echo "kerbside: building SDL2 for the browser (a few minutes, once)"
    cmake_library sdl2 "$src" -DSDL_STATIC=ON -DSDL_SHARED=OFF -DSDL_TEST=OFF
}

build_bullet() {
    [ -f "$CACHE/bullet.done" ] && return
    local src
    src="$(fetch bullet bullet)"
    echo "kerbside: building Bullet for the browser (once)"
    cmake_library bullet "$src" -DBUILD_SHARED_LIBS=OFF -DBUILD_EXTRAS=OFF \
        -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
        -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DUSE_DOUBLE_PRECISION=OFF -DINSTALL_LIBS=ON
}

build_sqlite() {
    [ -f "$CACHE/sqlite.done" ] && return
    local src
    src="$(fetch sqlite3 sqlite3)"
    echo "kerbside: building SQLite for the browser (once)"
    # Debian's source is the full tree: make the single-file amalgamation from it first.
    if [ ! -f "$src/sqlite3.c" ]; then
        (cd "$src" && ./configure >"$CACHE/sqlite.log" 2>&1 &&
            make sqlite3.c >>"$CACHE/sqlite.log" 2>&1)
    fi
    emcc -O2 -c "$src/sqlite3.c" -o "$CACHE/sqlite3.o" -DSQLITE_THREADSAFE=0 \
        -DSQLITE_OMIT_LOAD_EXTENSION >>"$CACHE/sqlite.log" 2>&1
    emar rcs "$PREFIX/lib/libsqlite3.a" "$CACHE/sqlite3.o"
    cp "$src/sqlite3.h" "$PREFIX/include/"
    touch "$CACHE/sqlite.done"
}

ensure_source_entries
build_sqlite
build_bullet
build_sdl
