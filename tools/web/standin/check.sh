#!/bin/sh
# Builds the stand-in into a temporary folder and runs the browser test driver on it:
# a passing script, a failing one, a timeout, refused and missing scripts, an abort,
# the first tap asking for full screen, the tilt override, and a save that survives a killed browser and a restart.
#   tools/web/standin/check.sh        (from the repository root; needs emcc and chromium)
set -u
export NODE_PATH=/usr/share/nodejs
here=$(cd "$(dirname "$0")" && pwd)
web=$(dirname "$here")
work=$(mktemp -d /tmp/kerbside-standin-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM

mkdir -p "$work/build" "$work/scripts"
emcc -O2 "$here/standin.c" -o "$work/build/kerbside.html" --shell-file "$web/shell.html" \
  -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMINIFY_HTML=0 -lidbfs.js || exit 1
mkdir -p "$work/build/sub" && cp "$work/build"/kerbside.* "$work/build/sub/"
for word in pass fail hang save abort; do echo "$word" > "$work/scripts/$word.script"; done

failures=0
# expect NAME WANTED_EXIT WANTED_TEXT driver-arguments...
expect() {
  name=$1 want=$2 text=$3
  shift 3
  node --experimental-websocket "$web/browser_test.mjs" --dir "$work/build" \
    --scripts-dir "$work/scripts" "$@" > "$work/out.txt" 2>&1
  got=$?
  if [ "$got" -eq "$want" ] && grep -qF -- "$text" "$work/out.txt"; then
    echo "ok    $name (exit $got)"
  else
    echo "FAIL  $name: exit $got (wanted $want), looking for: $text"
    sed 's/^/      /' "$work/out.txt"
    failures=$((failures + 1))
  fi
}

expect "passing script"   0 "finished with exit code 0" --script tests/scripts/pass.script --args "--level 1"
expect "arguments reach the game" 0 "argument 3: --level" --script tests/scripts/pass.script --args "--level 1"
expect "failing script"   3 "finished with exit code 3" --script tests/scripts/fail.script
expect "timeout"          1 "timed out after 4 s" --script tests/scripts/hang.script --timeout 4
expect "path with .."     1 "not allowed" --script ../x
expect "escaped .. from a sub-folder page" 1 "not allowed" --page sub/kerbside.html --script "%2e%2e/kerbside.html"
expect "escaped slash"    1 "not allowed" --script "tests%2f..%2fx"
expect "absolute path"    1 "not allowed" --script /etc/passwd
expect "other origin"     1 "not allowed" --script http://example.invalid/x.script
expect "missing script"   1 "could not be loaded" --script tests/scripts/none.script
expect "abort"            1 "page reported an error" --script tests/scripts/abort.script
expect "no script"        0 "started with 0 argument(s)"
expect "tilt"             0 "Device motion: 1.50 -2.00 9.50" --script tests/scripts/pass.script --sensor 1.5,-2,9.5
expect "first tap: full screen" 1 "full screen on" --script tests/scripts/hang.script --timeout 4 --touch \
  --size 720x1280 --tap-at 1.5:360,640
expect "display driver"   0 "SDL_VIDEODRIVER=emscripten" --script tests/scripts/pass.script
expect "save, killed"     0 "Saved run count 1" --script tests/scripts/save.script --profile "$work/profile" \
  --close-after-line "Saved run count"
expect "save, restarted"  0 "Saved run count 2" --script tests/scripts/save.script --profile "$work/profile"

[ "$failures" -eq 0 ] && echo "all stand-in checks passed" || echo "$failures stand-in check(s) failed"
[ "$failures" -eq 0 ]
