#!/usr/bin/env bash
# The browser version played in headless Chromium, as tools/dev test and CI run it:
#   tools/web/web_tests.sh BUILD_DIR
# 0. the checks of the tools themselves: the page server's (node --test), the typefaces' cut
#    (tools/web/subset_fonts_test.py), and the page and the test driver on a tiny stand-in
#    program (tools/web/standin/check.sh);
# 1. level 1 played by touch to the finish (pictures of the drive and of the car parked),
#    and the browser killed right after the game has said the progress is kept; the same
#    browser profile opened again: the reward is still there, and once the game ends the page
#    says it has closed (one drive serves both, as it is the longest run here);
#    The second visit has the network cut: it starts from the service worker's offline copy,
#    passes the browser's installability check, and the real page's motion sensor steers;
# 2. the menu reached through the boot and the splash, and a real click on Play through the
#    browser, SDL and the game's own input opens the showroom (a picture of it; one of the
#    menu itself comes out late, after the click, while SwiftShader builds the menu's shaders);
#    meanwhile a second tab of the game says it is open in another tab; before the click, a
#    layout's code in the page's address is imported into "My levels", exported to the page's
#    clipboard and read back, a damaged one pasted into the page's box is refused, and the
#    code on the clipboard is imported again;
#    a phone held upright: the game's clock waits until the page is turned (in a browser
#    that refuses its storage: the strip says why in words, and stays);
# 3. a hidden tab: the drive pauses, the progress is copied to the browser's storage;
# 4. a flag the game refuses: it ends before its first frame, with exit code 2 on the page;
# 5. a phone-class drive: 844 x 390 CSS pixels at a pixel ratio of 3, touch, the menu by
#    the page's touch, level 1 by touch to the finish (the brake and an arrow at once), its frame rate
#    measured with no ad up, with the page's main thread slowed 4 times as a mid-range
#    phone's is (a floor of 20 fps, enforced while the rest of the machine keeps fewer than
#    4 cores busy, reported otherwise; with KERBSIDE_WEB_PHONE=1 the drive runs first as the
#    machine runs, too);
#    pictures of the menu, the showroom and the drive;
# 6. the download size against its goal, and one row of the browser's figures.
# Pictures go to BUILD_DIR/screens/. Each run prints the time to the first frame and its
# frame rate lines. Exits non-zero at the first failure.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="$(cd "$1" && pwd)"
SHOTS="$BUILD/screens"
mkdir -p "$SHOTS"
cd "$ROOT"

# The driver talks to Chromium over Node's own WebSocket (Node 22, or Node 20 with a flag),
# else over the ws module (Debian's node-ws, for its Node 18). Debian's JavaScript modules
# (ws, and emscripten's own for the stand-in) are found through NODE_PATH.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
NODE_FLAGS=()
if node --experimental-websocket -e 0 2>/dev/null; then
    NODE_FLAGS=(--experimental-websocket)
fi
if ! node "${NODE_FLAGS[@]}" -e 'if (typeof WebSocket !== "function") require("ws")' 2>/dev/null; then
    echo "kerbside: the browser test needs a WebSocket for Node.js: Node 20 or later, or the ws" \
        "module (apt-get install node-ws)" >&2
    exit 1
fi

run() {
    node "${NODE_FLAGS[@]}" "$ROOT/tools/web/browser_test.mjs" --dir "$BUILD" \
        --scripts-dir "$ROOT/tests/scripts" "$@"
}

echo "-- the page server's checks"
node --test "$ROOT/tools/web/serve.test.mjs"

echo "-- the cut of the typefaces to the characters the game shows"
/usr/bin/python3 "$ROOT/tools/web/subset_fonts_test.py"

echo "-- the page and the test driver on a stand-in program"
"$ROOT/tools/web/standin/check.sh"

echo "-- level 1 by touch, 1280 x 720, and the tab killed right after the finish"
profile="$(mktemp -d)"
trap 'rm -rf "$profile"' EXIT
# The offline copy is made on this first visit; the next visit's script is fetched once while
# online (the page is then in the worker's hands), as a player has opened that address before.
run --profile "$profile" --script tests/scripts/web_level1.script --timeout 240 \
    --check-after-line "Scene 'Gameplay' loaded@4:$(cat <<'JS'
(async () => {
  const r = await navigator.serviceWorker.ready;
  for (let i = 0; i < 100 && !navigator.serviceWorker.controller; i++) await new Promise((k) => setTimeout(k, 100));
  if (!navigator.serviceWorker.controller) return 'the service worker never took the page (' + (r.active ? r.active.state : 'none active') + ')';
  const a = await fetch('tests/scripts/web/save_kept.script', { cache: 'no-cache' });
  return a.ok ? '' : 'the next visit\'s script could not be fetched: ' + a.status;
})()
JS
)" \
    --screenshot-after-line "Scene 'Gameplay' loaded@3:$SHOTS/drive.png" \
    --screenshot-after-line "Scene 'Gameplay' loaded@8:$SHOTS/parked.png" \
    --close-after-line "Level 1 finished" --close-after-line "Progress kept in the browser's storage"

# With the network cut: the game starts from the offline copy, whatever the page's query; the
# browser's installability check passes; the motion sensor, tilted through the browser's own
# override (the picture's right side 0.3 g down, held landscape), steers right.
echo "-- the saves survived the kill; offline, installable, and tilt steers"
run --profile "$profile" --script tests/scripts/web/save_kept.script --timeout 240 \
    --offline --want-installable --touch --sensor 0,2.94,9.32 \
    --want-page-text "kerbside has closed"

# A second tab of the game (a frame of the same page) says the game is open in another tab.
second_tab=$(cat <<'JS'
(async () => {
  const f = document.createElement('iframe');
  f.style.cssText = 'position:fixed;left:0;top:0;width:2px;height:2px;border:0;opacity:0';
  f.src = location.href.replace(/\?.*$/, '');
  document.body.appendChild(f);
  for (let i = 0; i < 300; i++) {
    await new Promise((k) => setTimeout(k, 100));
    const t = f.contentDocument && f.contentDocument.getElementById('error-text');
    if (t && /already open in another tab/.test(t.textContent)) { f.remove(); return ''; }
  }
  const t = f.contentDocument && f.contentDocument.getElementById('error-text');
  return 'the second tab did not say the game is open in another tab (it says: ' + (t ? t.textContent : '-') + ')';
})()
JS
)
# A layout's code in the page's address (level 1's layout): exported again, it is read back
# from the page's clipboard, which is then emptied; a damaged one (a character changed) is
# pasted into the page's box; then the code is put back on the clipboard for "Import code".
code=AXfjDi4pSsxMzyhRyMxjYGD4oLeFcYIfkDFfHkg84G1gncD8gIOBgZUhoIcxgPEH6wlGG-Y_TGuYPrCx2yxgs2GbwLwAiIUZGBlQABMTELFuhoq-YILQmxkLnzB2Mt9gYeDazxQABveZIbSfNcNGxnIGAA1-58M
damaged="${code/Lnz/Lnx}"
code_exported=$(cat <<JS
(async () => {
  if (/[?&]level=/.test(location.search)) return 'the address still carries the code: ' + location.search;
  const note = document.getElementById('kerbside-code-note');
  if (!note || !/Copied to the clipboard/.test(note.textContent)) return 'the code box says: ' + (note ? note.textContent : '(no box)');
  const text = await navigator.clipboard.readText();
  if (text !== '$code') return 'the clipboard holds ' + JSON.stringify(text);
  await navigator.clipboard.writeText('');
  return '';
})()
JS
)
paste_damaged=$(cat <<JS
(() => {
  const field = document.getElementById('kerbside-code-field');
  if (!field || field.readOnly || field.offsetParent === null) return 'no box open to paste a code into';
  const data = new DataTransfer();
  data.setData('text/plain', '$damaged');
  field.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  return '';
})()
JS
)
code_back="navigator.clipboard.writeText('$code').then(() => '')"
echo "-- the menu, a click on Play, and a second tab of the game; a layout's code in the address"
run --script tests/scripts/web/menu_tapped.script --timeout 240 --level "$code" --clipboard \
    --check-after-line "Scene 'Menu' loaded@0.5:$second_tab" \
    --check-after-line "Script says: code exported@0.3:$code_exported" \
    --check-after-line "Script says: paste a damaged code@0.3:$paste_damaged" \
    --check-after-line "Script says: the code back on the clipboard@0.2:$code_back" \
    --tap-after-line "Script says: tap Play@0.5:475,449" \
    --screenshot-after-line "Script says: tap Play@3.5:$SHOTS/showroom.png"

# In a browser that refuses its storage (IndexedDB's open fails, as in some private windows):
# the save strip says why in words and stays.
refuse_storage='IDBFactory.prototype.open = function () { var r = {}; setTimeout(function () { if (r.onerror) r.onerror({ target: r, preventDefault: function () {} }); }, 0); return r; };'
echo "-- a phone held upright is asked to turn, and the game waits until it is; storage refused"
run --script tests/scripts/web/upright.script --timeout 240 --size 720x1280 --touch \
    --init-script "$refuse_storage" --screenshot-after-line "Script says: turn the phone@3:$SHOTS/storage_refused.png" \
    --screenshot-at "5:$SHOTS/portrait.png" \
    --turn-after-line "Script says: turn the phone@0.5:1280x720"

echo "-- a hidden tab pauses the drive"
hide='Object.defineProperty(document, "hidden", {value: true, configurable: true}); document.dispatchEvent(new Event("visibilitychange"))'
show='Object.defineProperty(document, "hidden", {value: false, configurable: true}); document.dispatchEvent(new Event("visibilitychange"))'
run --script tests/scripts/web/hidden_tab.script --timeout 240 \
    --eval-after-line "Scene 'Gameplay' loaded@3:$hide" --eval-after-line "Scene 'Gameplay' loaded@5:$show" \
    --screenshot-after-line "Scene 'Gameplay' loaded@7:$SHOTS/paused.png"

echo "-- a game that cannot start says so on the page"
status=0
run --args "--no-such-flag" --timeout 60 --want-page-text "kerbside stopped (exit code 2)" || status=$?
if [ "$status" -ne 2 ]; then
    echo "kerbside: a refused flag ended the browser run with exit code $status, not 2" >&2
    exit 1
fi

# The phone-class drive (tests/scripts/web/phone_level1.script says when to tap Play; 323,223
# is its centre in CSS pixels of the 844 x 390 screen).
# Headless Chromium drops its screen emulation when the page goes full screen (the first tap
# asks for it), so the page is kept from asking here.
no_fullscreen='Element.prototype.requestFullscreen = undefined; Element.prototype.webkitRequestFullscreen = undefined;'
phone_drive() {
    local rate="$1" log="$2"
    shift 2
    run --script tests/scripts/web/phone_level1.script --timeout 300 --size 844x390 --dpr 3 \
        --touch --cpu-throttle "$rate" --init-script "$no_fullscreen" \
        --fingers-after-line "Script says: tap Play@0.3:323,223" \
        --fingers-after-line "Script says: tap Play@0.45:none" \
        --measure-after-line "Script says: drive@4.5" "$@" | tee "$log"
    return "${PIPESTATUS[0]}"
}
phone_1x="$(mktemp)"
phone_4x="$(mktemp)"
trap 'rm -rf "$profile" "$phone_1x" "$phone_4x" "$phone_1x.size"' EXIT
# Always the drive with the page's main thread slowed 4 times (a mid-range phone), with its
# pictures; with KERBSIDE_WEB_PHONE=1 also the drive as the machine runs first, for the
# figures' row (each drive costs about 150 CPU-seconds of the page and its drawing).
phone_shots=(--screenshot-after-line "Scene 'Menu' loaded@2:$SHOTS/phone_menu.png"
    --screenshot-after-line "Script says: tap Play@2:$SHOTS/phone_showroom.png"
    --screenshot-after-line "Script says: drive@1.5:$SHOTS/phone_drive.png")
if [ "${KERBSIDE_WEB_PHONE:-0}" = 1 ]; then
    echo "-- a phone-class drive: 844 x 390 at a pixel ratio of 3, by touch"
    phone_drive 1 "$phone_1x" "${phone_shots[@]}"
    phone_shots=()
fi
echo "-- a phone-class drive (844 x 390 at a pixel ratio of 3, by touch) with the page's main" \
    "thread slowed 4 times (a mid-range phone)"
# The floor holds the page's own thread to a phone's budget while the processes outside the
# run keep fewer than four cores busy (the browser's own count as the run). With fewer than
# four cores the
# browser's drawing process (SwiftShader, which the throttle does not slow) shares them with
# the page, so there the figure is reported and the floor is not enforced.
floor_load=4
if [ "$(nproc)" -lt 4 ]; then
    floor_load=0
fi
phone_drive 4 "$phone_4x" --want-fps 20 --fps-load-below "$floor_load" "${phone_shots[@]}"

echo "-- download size"
"$ROOT/tools/web/size_report.sh" "$BUILD" 1.5 | tee "$phone_1x.size"
[ "${KERBSIDE_WEB_PHONE:-0}" = 1 ] || exit 0

# One row of the browser's figures, from the two phone-class drives of this run.
figure() {  # figure FILE SED-EXPRESSION: the first match, or "-"
    local v
    v="$(sed -n "$2" "$1" | head -n1)"
    echo "${v:--}"
}
row() {  # row LABEL LOG
    printf '%-26s %9s %11s %12s %10s %9s   %s\n' "$1" \
        "$(figure "$2" 's/^browser_test: measured: \([0-9.]*\) fps.*/\1/p')" \
        "$(figure "$2" 's/^browser_test: measured: the game.s lines in that time:.*(\([0-9]*\) ms of work a frame).*/\1/p')" \
        "$(figure "$phone_1x.size" 's/^total *\([0-9.]* MB\) gzip.*/\1/p')" \
        "$(figure "$2" 's/^browser_test: "First frame drawn" \([0-9.]*\) s.*/\1/p')" \
        "$(figure "$2" "s/^browser_test: \"Scene 'Menu' loaded\" \([0-9.]*\) s.*/\\1/p")" \
        "$(figure "$2" 's/^browser_test: measured: .*\(load [0-9.]* -> [0-9.]*\).*/\1/p')"
}
echo "-- the browser's figures (level 1 driven by touch at 844 x 390, pixel ratio 3)"
printf '%-26s %9s %11s %12s %10s %9s   %s\n' "drive" "fps" "ms a frame" "download" \
    "1st frame" "menu" "machine"
row "CPU as it is (1x)" "$phone_1x"
row "CPU slowed 4x" "$phone_4x"
