#!/usr/bin/env bash
# Builds the libraries the browser build links that emscripten does not carry itself: SDL2,
# Bullet, SQLite and zlib, from Debian's own source packages, once per machine, into a cache folder
# that every clone shares.
#   tools/web/build_deps.sh            builds them unless a finished entry exists, then prints
#                                      the entry's prefix (lib/ and include/) on the last line
#   tools/web/build_deps.sh --prefix   prints that prefix without building; fails if the
#                                      entry is not finished
# The cache is $KERBSIDE_WEB_DEPS_CACHE, by default ${XDG_CACHE_HOME:-~/.cache}/kerbside/web-deps.
# Each entry is named by a hash of everything that goes into the libraries: the source
# packages apt would fetch (their .dsc files and checksums), the versions of emscripten and
# of the clang it compiles with, and this script; the entry's "inputs" file lists them. An
# entry is built in KEY.partial/ (each library marked done by a stamp file, so that an
# interrupted build goes on where it stopped) and renamed to KEY/ once all four are in and
# stamped "complete", so a half-built entry is never used. Nothing is downloaded except
# through apt.
set -euo pipefail

SCRIPT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")"
CACHE_ROOT="${KERBSIDE_WEB_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kerbside/web-deps}"
# zlib is the source of the version the desktop build links (zlib1g-dev), so that layout
# codes are made by the same library in both builds; without it, apt's candidate.
ZLIB_SOURCE=zlib
if zlib_version="$(dpkg-query -W -f='${Version}' zlib1g-dev 2>/dev/null)" && [ -n "$zlib_version" ]; then
    ZLIB_SOURCE="zlib=$zlib_version"
fi
SOURCE_PACKAGES=(libsdl2 bullet sqlite3 "$ZLIB_SOURCE")
JOBS="$(nproc)"
export NODE_PATH=/usr/share/nodejs

mode=build
case "${1:-}" in
    "") ;;
    --prefix) mode=prefix ;;
    *)
        echo "usage: tools/web/build_deps.sh [--prefix]" >&2
        exit 2
        ;;
esac

# source_uris: what apt-get source would fetch for the four packages, one file a line.
source_uris() {
    apt-get source --print-uris -qq "${SOURCE_PACKAGES[@]}" 2>/dev/null
}

# apt-get source needs deb-src entries for the same mirrors and suites as the binary ones;
# sets URIS to what it would fetch.
ensure_source_entries() {
    if URIS="$(source_uris)"; then
        return
    fi
    if [ "$(id -u)" -ne 0 ] || [ "$mode" = prefix ]; then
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
    URIS="$(source_uris)" || {
        echo "kerbside: apt-get source cannot find ${SOURCE_PACKAGES[*]}" >&2
        exit 1
    }
}

# describe_inputs: one line per thing the libraries are made from.
describe_inputs() {
    # Each .dsc names a source version and carries the checksums of its tarballs.
    awk '$2 ~ /\.dsc$/ { print "source", $2, $4 }' <<<"$URIS"
    dpkg-query -W -f='package ${Package} ${Version}\n' emscripten clang-14
    echo "recipe $(sha256sum <"$SCRIPT" | cut -d' ' -f1)"
}

# is_complete ENTRY: the entry is finished and made from exactly $INPUTS.
is_complete() {
    [ -f "$1/complete" ] && [ "$(cat "$1/inputs" 2>/dev/null)" = "$INPUTS" ]
}

# fail NAME: the library NAME did not build; shows the end of its log.
fail() {
    echo "kerbside: building $1 for the browser failed; the end of $WORK/$1.log:" >&2
    tail -n 40 "$WORK/$1.log" >&2 || true
    exit 1
}

# fetch PACKAGE [PACKAGE=VERSION]: unpacks Debian's source of PACKAGE (of that version, when
# given) under $SRC/PACKAGE/ (once; a fetch cut short is done again) and prints the folder of
# the unpacked tree.
fetch() {
    local pkg="$1" wanted="${2:-$1}" dir="$SRC/$1"
    if [ ! -f "$SRC/$pkg.fetched" ]; then
        rm -rf "$dir"
        mkdir -p "$dir"
        (cd "$dir" && apt-get source -qq "$wanted" >/dev/null 2>&1) || {
            echo "kerbside: apt-get source $wanted failed" >&2
            exit 1
        }
        touch "$SRC/$pkg.fetched"
    fi
    find "$dir" -maxdepth 1 -mindepth 1 -type d | head -n1
}

# cmake_library NAME SOURCE [OPTIONS...]: configures, builds and installs a CMake project
# for the browser into $PREFIX, its output in $WORK/NAME.log.
cmake_library() {
    local name="$1" src="$2"
    shift 2
    {
        emcmake cmake -S "$src" -B "$WORK/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_INSTALL_PREFIX="$PREFIX" "$@" &&
            cmake --build "$WORK/build-$name" --parallel "$JOBS" &&
            cmake --install "$WORK/build-$name"
    } >"$WORK/$name.log" 2>&1 || fail "$name"
    touch "$WORK/$name.done"
}

build_sdl() {
    [ -f "$WORK/sdl2.done" ] && return
    local src
    src="$(fetch libsdl2)"
    echo "kerbside: building SDL2 for the browser (a few minutes, once per machine)" >&2
    cmake_library sdl2 "$src" -DSDL_STATIC=ON -DSDL_SHARED=OFF -DSDL_TEST=OFF
}

build_bullet() {
    [ -f "$WORK/bullet.done" ] && return
    local src
    src="$(fetch bullet)"
    echo "kerbside: building Bullet for the browser (once per machine)" >&2
    # The game links Bullet 2's dynamics, collision and maths alone: Bullet 3's libraries
    # (a fifth of the files) are left out, which leaves those three byte for byte the same.
    cmake_library bullet "$src" -DBUILD_SHARED_LIBS=OFF -DBUILD_EXTRAS=OFF -DBUILD_BULLET3=OFF \
        -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
        -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DUSE_DOUBLE_PRECISION=OFF -DINSTALL_LIBS=ON
}

build_sqlite() {
    [ -f "$WORK/sqlite.done" ] && return
    local src
    src="$(fetch sqlite3)"
    echo "kerbside: building SQLite for the browser (once per machine)" >&2
    {
        # Debian's source is the full tree: make the single-file amalgamation from it first.
        if [ ! -f "$src/sqlite3.c" ]; then
            (cd "$src" && ./configure && make sqlite3.c)
        fi &&
            emcc -O2 -c "$src/sqlite3.c" -o "$WORK/sqlite3.o" -DSQLITE_THREADSAFE=0 \
                -DSQLITE_OMIT_LOAD_EXTENSION &&
            rm -f "$PREFIX/lib/libsqlite3.a" &&
            emar rcs "$PREFIX/lib/libsqlite3.a" "$WORK/sqlite3.o" &&
            cp "$src/sqlite3.h" "$PREFIX/include/"
    } >"$WORK/sqlite.log" 2>&1 || fail sqlite
    touch "$WORK/sqlite.done"
}

build_zlib() {
    [ -f "$WORK/zlib.done" ] && return
    local src
    src="$(fetch zlib "$ZLIB_SOURCE")"
    echo "kerbside: building zlib for the browser (once per machine)" >&2
    # The library's own sources alone (no contributed extras, no example programs), compiled
    # one by one: its configure script and CMake file both build a shared library as well,
    # which the browser has no use for. zconf.h comes with the source as it is.
    local files=(adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast
        inflate inftrees trees uncompr zutil)
    local objects=("${files[@]/#/$WORK/zlib-obj/}")
    objects=("${objects[@]/%/.o}")
    compile_zlib() {
        mkdir -p "$WORK/zlib-obj" || return 1
        local f
        for f in "${files[@]}"; do
            emcc -O2 -c "$src/$f.c" -o "$WORK/zlib-obj/$f.o" -DHAVE_UNISTD_H -DHAVE_STDARG_H ||
                return 1
        done
    }
    {
        compile_zlib &&
            rm -f "$PREFIX/lib/libz.a" &&
            emar rcs "$PREFIX/lib/libz.a" "${objects[@]}" &&
            cp "$src/zlib.h" "$src/zconf.h" "$PREFIX/include/"
    } >"$WORK/zlib.log" 2>&1 || fail zlib
    touch "$WORK/zlib.done"
}

ensure_source_entries
INPUTS="$(describe_inputs)"
if [ "$(grep -c '^source ' <<<"$INPUTS")" -ne ${#SOURCE_PACKAGES[@]} ]; then
    echo "kerbside: apt-get source does not name all of ${SOURCE_PACKAGES[*]}" >&2
    exit 1
fi
KEY="$(printf '%s\n' "$INPUTS" | sha256sum | cut -c1-16)"
ENTRY="$CACHE_ROOT/$KEY"

if [ "$mode" = prefix ]; then
    if ! is_complete "$ENTRY"; then
        echo "kerbside: the browser's libraries are not built for these versions yet" \
            "($ENTRY): run tools/dev web" >&2
        exit 1
    fi
    echo "$ENTRY/prefix"
    exit 0
fi

mkdir -p "$CACHE_ROOT"
# One build of an entry at a time: a second clone waits here, then finds the entry finished.
exec 9>"$CACHE_ROOT/$KEY.lock"
flock 9
if ! is_complete "$ENTRY"; then
    # Whatever stands under the entry's name without its stamp is not to be trusted.
    rm -rf "$ENTRY"
    WORK="$CACHE_ROOT/$KEY.partial"
    PREFIX="$WORK/prefix"
    SRC="$WORK/src"
    mkdir -p "$PREFIX/include" "$PREFIX/lib" "$SRC"
    # A partial build of other inputs cannot be one of this key; only this key's is resumed.
    printf '%s\n' "$INPUTS" >"$WORK/inputs"
    # SQLite is one long single-threaded compile (its configure step, the making of its
    # one-file source, then emcc): it runs beside the other two, whose compiles use every core
    # only between their own single-threaded configure steps.
    # zlib, a few seconds of single-threaded compiles, runs beside them too.
    build_sqlite &
    sqlite_job=$!
    build_zlib &
    zlib_job=$!
    build_bullet
    build_sdl
    wait "$sqlite_job" || exit 1
    wait "$zlib_job" || exit 1
    # Only the libraries, their headers and the logs are kept.
    rm -rf "$SRC" "$WORK"/build-* "$WORK/sqlite3.o" "$WORK/zlib-obj"
    touch "$WORK/complete"
    mv -T "$WORK" "$ENTRY"
fi
echo "$ENTRY/prefix"
