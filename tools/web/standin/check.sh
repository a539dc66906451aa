#!/bin/sh
# Builds the stand-in into a temporary folder and runs the browser test driver on it:
# a passing script, a failing one, a timeout, refused and missing scripts, an abort,
# the first tap asking for full screen, the tilt override, a save that survives a killed
# browser and a restart, what the page says once the program has ended, and the driver
# reaching the browser through the ws module instead of Node's own WebSocket.
#   tools/web/standin/check.sh        (from the repository root; needs emcc and chromium)
set -u
# Debian's emscripten and the ws module (node-ws) are Debian JavaScript modules.
export NODE_PATH=/usr/share/nodejs
here=$(cd "$(dirname "$0")" && pwd)
web=$(dirname "$here")
work=$(mktemp -d /tmp/kerbside-standin-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM

mkdir -p "$work/build" "$work/scripts"
emcc -O2 "$here/standin.c" -o "$work/build/kerbside.html" --shell-file "$web/shell.html" \
  -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMINIFY_HTML=0 -sEXIT_RUNTIME=1 -lidbfs.js || exit 1
mkdir -p "$work/build/sub" && cp "$work/build"/kerbside.* "$work/build/sub/"
for word in pass fail hang save abort; do echo "$word" > "$work/scripts/$word.script"; done

# Node's own WebSocket needs this flag on Node 20; Node 18 has no such flag (nor WebSocket).
node_flags=
if node --experimental-websocket -e 0 2>/dev/null; then node_flags=--experimental-websocket; fi

failures=0
# expect NAME WANTED_EXIT WANTED_TEXT driver-arguments...   (node runs with $node_flags)
expect() {
  name=$1 want=$2 text=$3
  shift 3
  # shellcheck disable=SC2086 # no flag, or one
  node $node_flags "$web/browser_test.mjs" --dir "$work/build" \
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
expect "a closed program says so on the page" 0 'the page shows "kerbside has closed' \
  --script tests/scripts/pass.script --want-page-text "kerbside has closed"
expect "a failed one shows its code" 3 'the page shows "kerbside stopped (exit code 3)' \
  --script tests/scripts/fail.script --want-page-text "kerbside stopped (exit code 3)"
expect "a page that does not say so fails" 1 'the page does not show "no such words"' \
  --script tests/scripts/pass.script --want-page-text "no such words"
expect "ended before any frame" 2 'the page shows "kerbside stopped (exit code 2)' \
  --args "--script /no/such/file" --want-page-text "kerbside stopped (exit code 2)"

# The ws module in place of Node's own WebSocket, as on a Node with none (Debian's Node 18):
# forced (the whole conversation: the sensor override, the console, the finish line), and
# taken by itself where Node shows no WebSocket of its own (Node 20 without the flag).
expect "ws module, forced" 0 "Device motion: 1.50 -2.00 9.50" --websocket ws \
  --script tests/scripts/pass.script --sensor 1.5,-2,9.5
if node -e 'process.exit(typeof WebSocket === "undefined" ? 0 : 1)'; then
  with_flags=$node_flags node_flags=
  expect "ws module when Node has no WebSocket" 0 "DevTools over the ws module" --script tests/scripts/pass.script
  expect "built-in asked for, none there" 2 "no built-in WebSocket" --websocket builtin
  node_flags=$with_flags
fi

[ "$failures" -eq 0 ] && echo "all stand-in checks passed" || echo "$failures stand-in check(s) failed"
[ "$failures" -eq 0 ]
