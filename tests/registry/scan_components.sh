#!/bin/sh
# Writes a C++ header that lists, straight from the sources, every component class a source
# file registers with KB_REGISTER_COMPONENT (in src/ and tests/), and every class-wide field
# that a source file in src/ defines (a line `Type Class::field ...;` at the start of a line).
# The class registry's tests compare the program's registry against these lists, so a class
# or a class-wide field cannot drop out of a program unnoticed.
#
# Usage: scan_components.sh SOURCE_ROOT OUTPUT_HEADER. The header is rewritten only when the
# lists change, so that an edit elsewhere recompiles nothing.
set -eu
root=$1
out=$2
tmp=$out.new

ident='[A-Za-z_][A-Za-z_0-9]*'
# A definition at file scope: a type (without '=', '(', '{' or ';'), then Class::field, then
# an optional initialiser, then the end of the statement.
definition="^[A-Za-z_][^=;{(]*[ &*]$ident::$ident( = [^;]*| *\\{[^;]*\\})?;\$"

cd "$root"
{
    echo '#pragma once'
    echo '// Written at build time by tests/registry/scan_components.sh; not edited by hand.'
    echo '#include <array>'
    echo
    echo 'namespace kb::test {'
    echo
    echo 'struct ScannedClass {'
    echo '    const char* name;'
    echo '    const char* file;'
    echo '};'
    echo 'struct ScannedClassField {'
    echo '    const char* class_name;'
    echo '    const char* field;'
    echo '    const char* file;'
    echo '};'
    echo
    classes=$(grep -rHE --include='*.cpp' "^KB_REGISTER_COMPONENT\\($ident\\)" src tests |
        sed -E "s/^([^:]*):KB_REGISTER_COMPONENT\\(($ident)\\).*/    ScannedClass{\"\\2\", \"\\1\"},/" |
        LC_ALL=C sort)
    echo "inline constexpr std::array<ScannedClass, $(printf '%s' "$classes" | grep -c .)>"
    echo '    kScannedClasses{'
    [ -z "$classes" ] || printf '%s\n' "$classes"
    echo '};'
    echo
    # Declarations that look like definitions (aliases, constants) are left out.
    fields=$(grep -rHE --include='*.cpp' "$definition" src |
        grep -vE '^[^:]*:(using|namespace|return|typedef|friend|const|constexpr|static|extern|template) ' |
        sed -E "s/^([^:]*):[^=;{(]*[ &*]($ident)::($ident)( = [^;]*| *\\{[^;]*\\})?;\$/    ScannedClassField{\"\\2\", \"\\3\", \"\\1\"},/" |
        LC_ALL=C sort)
    echo "inline constexpr std::array<ScannedClassField, $(printf '%s' "$fields" | grep -c .)>"
    echo '    kScannedClassFields{'
    [ -z "$fields" ] || printf '%s\n' "$fields"
    echo '};'
    echo
    echo '}  // namespace kb::test'
} >"$tmp"

if [ -f "$out" ] && cmp -s "$tmp" "$out"; then
    rm -f "$tmp"
else
    mv "$tmp" "$out"
fi
