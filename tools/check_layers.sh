#!/usr/bin/env bash
# Checks that every include in src/ runs down the layers: a file may include headers of its
# own layer and of the layers below it, never of a layer above or beside it.
#   tools/check_layers.sh [--quiet] LAYER_TABLE SRC_DIR
# LAYER_TABLE is the build's layers.txt (cmake/layers.cmake writes it): one line per source
# folder, "FOLDER LAYER ALLOWED_LAYER...". Without --quiet it lists every pair of folders
# that include each other's headers, with the number of includes and whether the direction
# is allowed. It exits 1 when an include runs the wrong way, naming the file and line.
set -euo pipefail

quiet=0
if [ "${1:-}" = "--quiet" ]; then
    quiet=1
    shift
fi
if [ $# -ne 2 ] || [ ! -f "$1" ] || [ ! -d "$2" ]; then
    echo "usage: tools/check_layers.sh [--quiet] LAYER_TABLE SRC_DIR" >&2
    exit 2
fi
table="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
src="$(cd "$2" && pwd)"

cd "$src"
# Every quoted include of every source file, as "FILE:LINE:HEADER".
find . -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) -printf '%P\n' | sort |
    xargs grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' /dev/null |
    sed -E 's/^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1:\2:\3/' |
    awk -v table="$table" -v quiet="$quiet" -F: '
        BEGIN {
            while ((getline line < table) > 0) {
                if (line ~ /^#/ || line == "") continue
                n = split(line, f, " ")
                layer_of[f[1]] = f[2]
                allowed[f[2], f[2]] = 1
                for (i = 3; i <= n; i++) allowed[f[2], f[i]] = 1
            }
            bad = 0
        }
        function folder(path,    d) {
            d = path
            if (sub(/\/[^\/]*$/, "", d) == 0) return ""
            return d
        }
        {
            file = $1; line = $2; header = $3
            from = folder(file)
            # Programs at the root of src/ (main.cpp) stand above every layer.
            if (from == "") next
            # A header named without a folder is one beside the including file.
            to = folder(header)
            if (to == "") next
            if (!(from in layer_of)) {
                printf "%s: its folder %s belongs to no layer (add it in cmake/layers.cmake)\n", file, from > "/dev/stderr"
                bad = 1; next
            }
            if (!(to in layer_of)) {
                printf "%s:%s: includes \"%s\", from a folder that belongs to no layer\n", file, line, header > "/dev/stderr"
                bad = 1; next
            }
            a = layer_of[from]; b = layer_of[to]
            if (a == b && from == to) next
            ok = ((a, b) in allowed)
            count[from " -> " to] += 1
            if (!ok) {
                printf "%s:%s: layer %s includes \"%s\" of layer %s, which is not below it\n", file, line, a, header, b > "/dev/stderr"
                wrong[from " -> " to] = 1
                bad = 1
            }
        }
        END {
            if (!quiet) {
                printf "%-28s %-28s %9s  %s\n", "folder", "includes from", "includes", "direction"
                fflush()
                for (k in count) {
                    split(k, p, " -> ")
                    printf "%-28s %-28s %9d  %s\n", p[1], p[2], count[k], (k in wrong) ? "UPWARD OR SIDEWAYS" : "down" | "sort"
                }
                close("sort")
            }
            if (bad) {
                print "kerbside: includes must run down the layers (see docs/architecture.md)" > "/dev/stderr"
                exit 1
            }
        }'
