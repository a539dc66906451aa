#!/usr/bin/env node
// Runs the browser build of kerbside in headless Chromium and reports how it ended.
//
//   node --experimental-websocket tools/web/browser_test.mjs --dir build-web \
//        --script tests/scripts/web_level1.script [options]
//
// Serves DIR on a free loopback port, opens the page with ?script=..., relays every
// console message as "[page] ...", waits for "kerbside: finished with exit code N"
// and exits with N. Exits 1 on a timeout, an abort, an uncaught exception, a page
// error or a browser crash. Chromium and the server are always stopped on exit.
//
// It speaks to Chromium over a WebSocket: Node's own where there is one (Node 22, or
// Node 20 with --experimental-websocket), else the ws module (Debian's node-ws, found
// through NODE_PATH=/usr/share/nodejs or in /usr/share/nodejs itself).

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { startServer } from './serve.mjs';

const HELP = `usage: node [--experimental-websocket] tools/web/browser_test.mjs --dir DIR [options]
  --dir DIR                 build folder with kerbside.html/.js/.wasm/.data (required)
  --script PATH             script path relative to the page (e.g. tests/scripts/web_level1.script)
  --scripts-dir DIR         folder served under /tests/scripts/ (default: tests/scripts if it exists)
  --args "A B"              extra game arguments, passed as &args=
  --level CODE              a layout's code in the page's address, passed as &level=
  --clipboard               the page may read and write the clipboard without asking (granted
                            through the browser, as a player who allowed it)
  --timeout SECONDS         give up after this long (default 120)
  --size WxH                window and viewport size (default 1280x720)
  --touch                   emulate a touch screen phone (touch events, mobile viewport)
  --dpr N                   device pixel ratio of the emulated screen (default 1)
  --cpu-throttle N          slow the page's main thread N times (Emulation.setCPUThrottlingRate),
                            as a phone's slower processor is; the GPU process is not slowed
  --screenshot FILE         PNG of the page when the run ends
  --screenshot-at S:FILE    PNG S seconds after navigation (repeatable)
  --cpu-profile S:D:FILE    sample the page's CPU from S seconds after navigation for D
                            seconds; the busiest functions go to stdout, the whole profile
                            (Chrome's .cpuprofile) to FILE
  --profile DIR             browser profile to use and keep (default: a temporary one)
  --close-after-line TEXT   SIGKILL the browser right after a console line containing TEXT;
                            given more than once, after lines containing each TEXT in turn
  --sensor X,Y,Z            accelerometer reading (m/s^2) to feed the page
  --tap-at S:X,Y            a touch tap at page pixel X,Y, S seconds after navigation (repeatable)
  --eval-after-line TEXT@S:JS  run JS in the page S seconds after the first console line
                            containing TEXT (repeatable; e.g. to hide the tab)
  --tap-after-line TEXT@S:X,Y  a tap at X,Y, S seconds after the first console line containing
                            TEXT (repeatable)
  --fingers-after-line TEXT@S:X,Y[+X,Y...]|none  S seconds after TEXT, the fingers on the
                            screen become these (page pixels; none lifts them all): those down
                            before are lifted, then all of these put down at once, so a pedal
                            and an arrow are held together (repeatable; implies --touch)
  --measure-after-line TEXT@S  count the game's frames for S seconds from the first console
                            line containing TEXT: frames per second, with the machine's load
                            (/proc/loadavg) at both ends, printed as "measured: ..."
  --want-fps N              the measured frame rate must be N or more (when --fps-load-below
                            is given, only while the machine's load stays under it)
  --fps-load-below L        enforce --want-fps only when the processes outside this run kept
                            fewer than L cores busy while the frames were counted (the
                            1-minute load where that cannot be read)
  --screenshot-after-line TEXT@S:FILE  a PNG S seconds after the first console line containing
                            TEXT (repeatable)
  --want-page-text TEXT     once the game has finished, the page must show TEXT (repeatable;
                            e.g. "kerbside has closed"), or the run fails
  --check-after-line TEXT@S:JS  S seconds after the first console line containing TEXT, run JS
                            in the page (it may return a promise): an answer other than an
                            empty text fails the run with that answer (repeatable)
  --turn-after-line TEXT@S:WxH  S seconds after the first console line containing TEXT, turn
                            the page to W x H (landscape when W >= H), as a phone is turned
  --sensor-after-line TEXT@S:X,Y,Z  a new accelerometer reading, S seconds after TEXT
  --offline                 the network is cut before the page opens (the browser's network
                            emulation, and the server drops every connection): the offline
                            copy only
  --init-script JS          JS run in the page before its own scripts (e.g. to make the
                            browser refuse its storage)
  --want-installable        once the game has finished, the browser's installability check
                            must find no fault with the page (its manifest and worker)
  --websocket KIND          how to reach the browser: auto (default: Node's built-in WebSocket,
                            else the ws module), builtin, or ws
  --throttle KBPS           limit download speed (to watch the loading bar)
  --chromium PATH           browser to run (default /usr/bin/chromium)
  --page NAME               page file in DIR (default kerbside.html)
  --port P                  serve on this loopback port (default: any free one; with --profile,
                            the port that profile used before, so its saved games are seen)`;

const FINISHED = /kerbside: finished with exit code (-?\d+)\s*$/;
const PAGE_ERROR = /^kerbside: page error: /;
const ABORTED = /^(Aborted\(|RuntimeError: |exception thrown: )/;
const FIRST_FRAME = /First frame drawn/;
const MENU_LOADED = /Scene 'Menu' loaded/;
const FPS = /\bfps\b/i;

function say(text) { process.stdout.write(`browser_test: ${text}\n`); }

function parseArgs(argv) {
  const o = { timeout: 120, size: '1280x720', screenshotsAt: [], tapsAt: [], afterLine: [], touch: false,
              chromium: '/usr/bin/chromium', page: 'kerbside.html', args: '', wantPageText: [],
              websocket: 'auto' };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const v = () => {
      if (i + 1 >= argv.length) throw new Error(`${a} needs a value`);
      return argv[++i];
    };
    switch (a) {
      case '--dir': o.dir = v(); break;
      case '--script': o.script = v(); break;
      case '--scripts-dir': o.scriptsDir = v(); break;
      case '--args': o.args = v(); break;
      case '--level': o.level = v(); break;
      case '--clipboard': o.clipboard = true; break;
      case '--timeout': o.timeout = Number(v()); break;
      case '--size': o.size = v(); break;
      case '--touch': o.touch = true; break;
      case '--dpr': o.dpr = Number(v()); break;
      case '--cpu-throttle': o.cpuThrottle = Number(v()); break;
      case '--screenshot': o.screenshot = v(); break;
      case '--screenshot-at': {
        const s = v();
        const m = /^(\d+(?:\.\d+)?):(.+)$/.exec(s);
        if (!m) throw new Error(`--screenshot-at wants SECONDS:FILE, got ${s}`);
        o.screenshotsAt.push({ seconds: Number(m[1]), file: m[2] });
        break;
      }
      case '--tap-at': {
        const s = v();
        const m = /^(\d+(?:\.\d+)?):(\d+(?:\.\d+)?),(\d+(?:\.\d+)?)$/.exec(s);
        if (!m) throw new Error(`--tap-at wants SECONDS:X,Y, got ${s}`);
        o.tapsAt.push({ seconds: Number(m[1]), x: Number(m[2]), y: Number(m[3]) });
        break;
      }
      case '--tap-after-line': {
        const s = v();
        const m = /^(.+)@(\d+(?:\.\d+)?):(\d+(?:\.\d+)?),(\d+(?:\.\d+)?)$/.exec(s);
        if (!m) throw new Error(`--tap-after-line wants TEXT@SECONDS:X,Y, got ${s}`);
        const [x, y] = [Number(m[3]), Number(m[4])];
        o.afterLine.push({ text: m[1], seconds: Number(m[2]), what: `tapped at ${x},${y}`,
                           act: (cdp) => tap(cdp, x, y, o.touch) });
        break;
      }
      case '--fingers-after-line': {
        const s = v();
        const m = /^(.+?)@(\d+(?:\.\d+)?):(none|\d+(?:\.\d+)?,\d+(?:\.\d+)?(?:\+\d+(?:\.\d+)?,\d+(?:\.\d+)?)*)$/.exec(s);
        if (!m) throw new Error(`--fingers-after-line wants TEXT@SECONDS:X,Y[+X,Y...] or TEXT@SECONDS:none, got ${s}`);
        const points = m[3] === 'none' ? [] : m[3].split('+').map((p) => p.split(',').map(Number));
        o.touch = true;
        o.afterLine.push({ text: m[1], seconds: Number(m[2]), what: `fingers now ${m[3]}`,
                           act: (cdp) => fingers(cdp, points) });
        break;
      }
      case '--measure-after-line': {
        const s = v();
        const m = /^(.+?)@(\d+(?:\.\d+)?)$/.exec(s);
        if (!m) throw new Error(`--measure-after-line wants TEXT@SECONDS, got ${s}`);
        o.measureFrom = m[1];
        o.measureSeconds = Number(m[2]);
        break;
      }
      case '--want-fps': o.wantFps = Number(v()); break;
      case '--fps-load-below': o.fpsLoadBelow = Number(v()); break;
      case '--eval-after-line': {
        const s = v();
        const m = /^(.+?)@(\d+(?:\.\d+)?):([\s\S]+)$/.exec(s);
        if (!m) throw new Error(`--eval-after-line wants TEXT@SECONDS:JS, got ${s}`);
        const js = m[3];
        o.afterLine.push({ text: m[1], seconds: Number(m[2]), what: `ran in the page: ${js}`,
                           act: (cdp) => cdp.send('Runtime.evaluate', { expression: js }) });
        break;
      }
      case '--screenshot-after-line': {
        const s = v();
        const m = /^(.+?)@(\d+(?:\.\d+)?):(.+)$/.exec(s);
        if (!m) throw new Error(`--screenshot-after-line wants TEXT@SECONDS:FILE, got ${s}`);
        const [seconds, file] = [Number(m[2]), m[3]];
        o.afterLine.push({ text: m[1], seconds, what: `took ${file}`,
                           act: (cdp) => screenshot(cdp, file, `${seconds} s after "${m[1]}"`) });
        break;
      }
      case '--cpu-profile': {
        const s = v();
        const m = /^(\d+(?:\.\d+)?):(\d+(?:\.\d+)?):(.+)$/.exec(s);
        if (!m) throw new Error(`--cpu-profile wants START:SECONDS:FILE, got ${s}`);
        o.cpuProfile = { start: Number(m[1]), seconds: Number(m[2]), file: m[3] };
        break;
      }
      case '--profile': o.profile = v(); break;
      case '--close-after-line': (o.closeAfterLines ??= []).push(v()); o.closeAfterLine = true; break;
      case '--sensor': {
        const parts = v().split(',').map(Number);
        if (parts.length !== 3 || parts.some((n) => !Number.isFinite(n))) throw new Error('--sensor wants X,Y,Z');
        o.sensor = { x: parts[0], y: parts[1], z: parts[2] };
        break;
      }
      case '--want-page-text': o.wantPageText.push(v()); break;
      case '--check-after-line': {
        const s = v();
        const m = /^(.+?)@(\d+(?:\.\d+)?):([\s\S]+)$/.exec(s);
        if (!m) throw new Error(`--check-after-line wants TEXT@SECONDS:JS, got ${s}`);
        const js = m[3];
        o.afterLine.push({ text: m[1], seconds: Number(m[2]), what: 'checked the page', check: true,
                           act: (cdp) => checkInPage(cdp, js) });
        break;
      }
      case '--turn-after-line': {
        const s = v();
        const m = /^(.+?)@(\d+(?:\.\d+)?):(\d+)x(\d+)$/.exec(s);
        if (!m) throw new Error(`--turn-after-line wants TEXT@SECONDS:WxH, got ${s}`);
        const [w, h] = [Number(m[3]), Number(m[4])];
        o.afterLine.push({ text: m[1], seconds: Number(m[2]), what: `turned the page to ${w}x${h}`,
                           act: (cdp) => setViewport(cdp, w, h, o.touch, o.dpr) });
        break;
      }
      case '--sensor-after-line': {
        const s = v();
        const m = /^(.+?)@(\d+(?:\.\d+)?):(.+)$/.exec(s);
        const parts = m ? m[3].split(',').map(Number) : [];
        if (!m || parts.length !== 3 || parts.some((n) => !Number.isFinite(n))) {
          throw new Error(`--sensor-after-line wants TEXT@SECONDS:X,Y,Z, got ${s}`);
        }
        const reading = { x: parts[0], y: parts[1], z: parts[2] };
        o.afterLine.push({ text: m[1], seconds: Number(m[2]), what: `accelerometer now ${m[3]}`,
                           act: (cdp) => overrideSensor(cdp, reading) });
        break;
      }
      case '--offline': o.offline = true; break;
      case '--init-script': (o.initScripts ??= []).push(v()); break;
      case '--want-installable': o.wantInstallable = true; break;
      case '--websocket': {
        o.websocket = v();
        if (!['auto', 'builtin', 'ws'].includes(o.websocket)) throw new Error(`--websocket wants auto, builtin or ws, got ${o.websocket}`);
        break;
      }
      case '--throttle': o.throttle = Number(v()); break;
      case '--chromium': o.chromium = v(); break;
      case '--page': o.page = v(); break;
      case '--port': {
        o.port = Number(v());
        if (!Number.isInteger(o.port) || o.port < 0 || o.port > 65535) throw new Error('--port wants a port number');
        break;
      }
      case '-h': case '--help': process.stdout.write(HELP + '\n'); process.exit(0); break;
      default: throw new Error(`unknown option ${a}`);
    }
  }
  if (!o.dir) throw new Error('--dir is required');
  if (!Number.isFinite(o.timeout) || o.timeout <= 0) throw new Error('--timeout wants a positive number of seconds');
  if (o.dpr === undefined) o.dpr = 1;
  if (!Number.isFinite(o.dpr) || o.dpr < 1 || o.dpr > 4) throw new Error('--dpr wants a ratio from 1 to 4');
  if (o.cpuThrottle !== undefined && !(Number.isFinite(o.cpuThrottle) && o.cpuThrottle >= 1)) {
    throw new Error('--cpu-throttle wants a rate of 1 or more');
  }
  const m = /^(\d+)x(\d+)$/.exec(o.size);
  if (!m) throw new Error(`--size wants WxH, got ${o.size}`);
  o.width = Number(m[1]);
  o.height = Number(m[2]);
  if (o.scriptsDir === undefined && fs.existsSync('tests/scripts')) o.scriptsDir = 'tests/scripts';
  return o;
}

// The WebSocket class to use: Node's built-in one, or the ws module's (same events and
// methods for what the client below uses). Throws with what to install when there is none.
function chooseWebSocket(wanted) {
  if (wanted !== 'ws' && typeof WebSocket === 'function') {
    return { WebSocket, name: "Node's built-in WebSocket" };
  }
  if (wanted === 'builtin') {
    throw new Error('this Node has no built-in WebSocket: run it with node --experimental-websocket ' +
                    '(Node 20), use Node 22, or pass --websocket ws');
  }
  const require = createRequire(import.meta.url);
  for (const id of ['ws', '/usr/share/nodejs/ws']) {
    try {
      return { WebSocket: require(id), name: `the ws module (${path.dirname(require.resolve(id))})` };
    } catch { /* not there: the next place */ }
  }
  throw new Error('this Node has no built-in WebSocket and the ws module is not found: install node-ws ' +
                  '(apt-get install node-ws) and set NODE_PATH=/usr/share/nodejs, or run ' +
                  'node --experimental-websocket (Node 20 or later)');
}

// A small DevTools protocol client over a WebSocket (see chooseWebSocket).
class Cdp {
  constructor(url, WebSocketClass) {
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = new Map();
    this.ws = new WebSocketClass(url);
    this.opened = new Promise((resolve, reject) => {
      this.ws.addEventListener('open', () => resolve());
      this.ws.addEventListener('error', (e) => reject(new Error(`DevTools connection failed: ${e.message || 'error'}`)));
    });
    this.ws.addEventListener('message', (ev) => this.onMessage(ev.data));
    this.ws.addEventListener('close', () => {
      for (const { reject } of this.pending.values()) reject(new Error('DevTools connection closed'));
      this.pending.clear();
      this.emit('closed', {});
    });
  }
  onMessage(data) {
    let msg;
    try { msg = JSON.parse(typeof data === 'string' ? data : Buffer.from(data).toString('utf8')); } catch { return; }
    if (msg.id !== undefined) {
      const p = this.pending.get(msg.id);
      if (!p) return;
      this.pending.delete(msg.id);
      if (msg.error) p.reject(new Error(`${p.method}: ${msg.error.message}`));
      else p.resolve(msg.result);
    } else if (msg.method) {
      this.emit(msg.method, msg.params || {});
    }
  }
  on(method, fn) {
    if (!this.listeners.has(method)) this.listeners.set(method, []);
    this.listeners.get(method).push(fn);
  }
  emit(method, params) {
    for (const fn of this.listeners.get(method) || []) fn(params);
  }
  send(method, params = {}) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      try {
        this.ws.send(JSON.stringify({ id, method, params }));
      } catch (err) {
        this.pending.delete(id);
        reject(err);
      }
    });
  }
  close() { try { this.ws.close(); } catch { /* already closed */ } }
}

function sleep(ms) { return new Promise((r) => setTimeout(r, ms)); }

// Waits for Chromium to write its DevTools port, from the profile file or stderr.
async function devToolsPort(profileDir, stderrText, child, deadlineMs) {
  const file = path.join(profileDir, 'DevToolsActivePort');
  while (Date.now() < deadlineMs) {
    if (child.exitCode !== null || child.signalCode !== null) {
      throw new Error(`Chromium exited early (${child.exitCode ?? child.signalCode}):\n${stderrText()}`);
    }
    try {
      const first = fs.readFileSync(file, 'utf8').split('\n')[0].trim();
      if (/^\d+$/.test(first)) return Number(first);
    } catch { /* not written yet */ }
    const m = /DevTools listening on ws:\/\/[^:]+:(\d+)\//.exec(stderrText());
    if (m) return Number(m[1]);
    await sleep(50);
  }
  throw new Error(`Chromium did not open its DevTools port in time:\n${stderrText()}`);
}

async function pageTarget(port) {
  for (let i = 0; i < 100; i++) {
    try {
      const list = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
      const page = list.find((t) => t.type === 'page' && t.webSocketDebuggerUrl);
      if (page) return page.webSocketDebuggerUrl;
      const created = await (await fetch(`http://127.0.0.1:${port}/json/new?about:blank`, { method: 'PUT' })).json();
      if (created.webSocketDebuggerUrl) return created.webSocketDebuggerUrl;
    } catch { /* browser still starting */ }
    await sleep(100);
  }
  throw new Error('no page target in Chromium');
}

function formatRemote(arg) {
  if (arg.type === 'string') return arg.value;
  if (arg.value !== undefined) return String(arg.value);
  if (arg.unserializableValue !== undefined) return arg.unserializableValue;
  return arg.description ?? `[${arg.type}]`;
}

async function run(o) {
  let server = null, chrome = null, cdp = null, tempProfile = null;
  let stderrBuf = '';
  let exitCode = 1;
  let cleaning = null;
  let stoppedBySignal = false;

  // Runs once; every caller waits for the same finished clean-up.
  const cleanup = () => (cleaning ??= cleanupOnce());
  const cleanupOnce = async () => {
    if (cdp) cdp.close();
    if (chrome && chrome.exitCode === null && chrome.signalCode === null) {
      killBrowser(chrome, 'SIGTERM');
      const ended = await Promise.race([new Promise((r) => chrome.once('exit', () => r(true))), sleep(3000).then(() => false)]);
      if (!ended) killBrowser(chrome, 'SIGKILL');
    }
    // Its helper processes (renderer, GPU) share its process group; wait for them too.
    if (chrome && chrome.pid) {
      const deadline = Date.now() + 3000;
      while (groupAlive(chrome.pid) && Date.now() < deadline) await sleep(100);
      if (groupAlive(chrome.pid)) killBrowser(chrome, 'SIGKILL');
    }
    if (server) await server.close();
    if (tempProfile) {
      // Chromium's children may still be writing for a moment after it exits.
      for (let i = 0; i < 10; i++) {
        try { fs.rmSync(tempProfile, { recursive: true, force: true }); break; } catch { await sleep(200); }
      }
    }
  };
  const onSignal = (sig) => {
    say(`stopped by ${sig}`);
    stoppedBySignal = true;
    cleanup().finally(() => process.exit(130));
  };
  process.once('SIGINT', onSignal);
  process.once('SIGTERM', onSignal);
  // Last resort if the driver itself dies: the browser runs in its own process group.
  process.once('exit', () => {
    if (chrome && chrome.exitCode === null && chrome.signalCode === null) killBrowser(chrome, 'SIGKILL');
  });

  try {
    let profileDir;
    if (o.profile) {
      profileDir = path.resolve(o.profile);
      fs.mkdirSync(profileDir, { recursive: true });
      fs.rmSync(path.join(profileDir, 'DevToolsActivePort'), { force: true });
    } else {
      tempProfile = fs.mkdtempSync(path.join(os.tmpdir(), 'kerbside-chromium-'));
      profileDir = tempProfile;
    }

    // Saved games live in the page origin's IndexedDB, and the origin includes the port:
    // a reused profile must see the same port again, so it is kept in the profile folder.
    const portFile = path.join(profileDir, 'kerbside-test-port');
    let port = o.port ?? 0;
    if (o.port === undefined && o.profile) {
      try { port = Number(fs.readFileSync(portFile, 'utf8').trim()) || 0; } catch { port = 0; }
    }
    try {
      server = await startServer({ dir: o.dir, host: '127.0.0.1', port, scriptsDir: o.scriptsDir, tryNext: false });
    } catch (err) {
      if (err.code === 'EADDRINUSE') {
        throw new Error(`port ${port} is busy; this profile's saves belong to http://127.0.0.1:${port}, ` +
                        'so free that port or pass --port');
      }
      throw err;
    }
    if (o.profile) fs.writeFileSync(portFile, `${server.port}\n`);
    say(`serving ${path.resolve(o.dir)} on http://127.0.0.1:${server.port}/` +
        (o.scriptsDir ? ` (scripts from ${path.resolve(o.scriptsDir)})` : ''));

    const flags = [
      '--headless=new', '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
      '--autoplay-policy=no-user-gesture-required', '--remote-debugging-port=0',
      `--user-data-dir=${profileDir}`, `--window-size=${o.width},${o.height}`,
      '--no-first-run', '--no-default-browser-check', '--disable-background-timer-throttling',
      '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows',
      'about:blank',
    ];
    // Chromium refuses to start its sandbox as root (containers, CI).
    if (typeof process.getuid === 'function' && process.getuid() === 0) flags.unshift('--no-sandbox');
    chrome = spawn(o.chromium, flags, { stdio: ['ignore', 'ignore', 'pipe'], detached: true });
    chrome.stderr.on('data', (d) => { stderrBuf += d.toString(); if (stderrBuf.length > 65536) stderrBuf = stderrBuf.slice(-32768); });
    const spawnError = new Promise((_, reject) => chrome.once('error', (e) => reject(new Error(`cannot start ${o.chromium}: ${e.message}`))));

    const devPort = await Promise.race([devToolsPort(profileDir, () => stderrBuf, chrome, Date.now() + 30000), spawnError]);
    const wsUrl = await pageTarget(devPort);
    cdp = new Cdp(wsUrl, o.WebSocket);
    await cdp.opened;

    exitCode = await drive(o, cdp, server, chrome);
  } catch (err) {
    say(`error: ${err.message}`);
    exitCode = 1;
  } finally {
    await cleanup();
  }
  return stoppedBySignal ? 130 : exitCode;
}

function groupAlive(pid) {
  try { process.kill(-pid, 0); return true; } catch (err) { return err.code === 'EPERM'; }
}

function killBrowser(child, signal) {
  try { process.kill(-child.pid, signal); } catch { try { child.kill(signal); } catch { /* gone */ } }
}

async function drive(o, cdp, server, chrome) {
  let navStart = 0;
  let firstLineAt = null, firstFrameAt = null, menuAt = null;
  const fpsLines = [];
  let settle;
  const outcome = new Promise((resolve) => { settle = resolve; });
  let settled = false;
  const end = (code, message, finished = false) => {
    if (settled) return;
    settled = true;
    settle({ code, message, finished });
  };
  const seconds = (t) => ((t - navStart) / 1000).toFixed(2);

  const pending = [];  // screenshots and other page actions still under way
  const measure = { started: false, ended: false, lines: [] };
  let closeSeen = 0;  // how many of the --close-after-line texts have been seen, in order
  const onLine = (text, kind = '') => {
    const now = Date.now();
    for (const line of String(text).split('\n')) {
      process.stdout.write(`[page] ${kind}${line}\n`);
      if (!navStart) continue;
      if (firstLineAt === null) firstLineAt = now;
      if (firstFrameAt === null && FIRST_FRAME.test(line)) firstFrameAt = now;
      if (menuAt === null && MENU_LOADED.test(line)) menuAt = now;
      if (FPS.test(line) && /\d/.test(line)) fpsLines.push(line.trim());
      if (o.closeAfterLines && closeSeen < o.closeAfterLines.length &&
          line.includes(o.closeAfterLines[closeSeen])) {
        closeSeen += 1;
        if (closeSeen === o.closeAfterLines.length) {
          killBrowser(chrome, 'SIGKILL');
          end(0, `killed the browser (SIGKILL) right after the line "${line.trim()}"`);
        }
      }
      for (const t of o.afterLine) {
        if (t.done || !line.includes(t.text)) continue;
        t.done = true;
        setTimeout(() => {
          if (settled) return;
          pending.push(t.act(cdp).then(
            (answer) => {
              if (t.check && answer) {
                end(1, `the check ${t.seconds} s after "${t.text}" failed: ${answer}`);
              } else {
                say(`${t.what} (${t.seconds} s after "${t.text}")`);
              }
            },
            (err) => {
              say(`${t.what} failed: ${err.message}`);
              if (t.check) end(1, `the check ${t.seconds} s after "${t.text}" could not run: ${err.message}`);
            }));
        }, t.seconds * 1000);
      }
      if (o.measureFrom && !measure.started && line.includes(o.measureFrom)) {
        measure.started = true;
        measure.load0 = loadAverage();
        measure.cpu0 = cpuShares(chrome.pid);
        // The stretch starts once the page has taken its first count (a busy page answers late).
        pending.push(cdp.send('Runtime.evaluate', { expression: FRAME_COUNTER_START }).then(() => {
          setTimeout(() => {
            if (settled) return;
            measure.ended = true;
            pending.push(cdp.send('Runtime.evaluate', { expression: FRAME_COUNTER_READ, returnByValue: true })
              .then((r) => { measure.result = r.result ? r.result.value : null; measure.load1 = loadAverage(); measure.cpu1 = cpuShares(chrome.pid); })
              .catch((err) => { measure.error = err.message; }));
          }, o.measureSeconds * 1000);
        }, (err) => { measure.error = err.message; }));
      }
      const f = FINISHED.exec(line);
      if (f) end(Number(f[1]), `the game finished with exit code ${f[1]}`, true);
      else if (PAGE_ERROR.test(line)) end(1, `the page reported an error: ${line.replace(PAGE_ERROR, '')}`);
      else if (ABORTED.test(line)) end(1, `the game aborted: ${line}`);
    }
  };

  cdp.on('Runtime.consoleAPICalled', (p) => {
    const text = (p.args || []).map(formatRemote).join(' ');
    onLine(text, p.type === 'log' || p.type === 'info' ? '' : `${p.type}: `);
  });
  cdp.on('Runtime.exceptionThrown', (p) => {
    const d = p.exceptionDetails || {};
    const text = (d.exception && d.exception.description) || d.text || 'exception';
    process.stdout.write(`[page] uncaught: ${text}\n`);
    end(1, `uncaught exception in the page: ${text.split('\n')[0]}`);
  });
  cdp.on('Log.entryAdded', (p) => {
    const e = p.entry || {};
    process.stdout.write(`[page] [${e.source || 'log'} ${e.level || ''}] ${e.text || ''}${e.url ? ' ' + e.url : ''}\n`);
    // A drawing call the browser refused draws nothing (a panel's fill, a button), where a
    // desktop driver may have drawn it: such a run fails.
    if (e.source === 'rendering' && /GL_INVALID/.test(e.text || '')) {
      end(1, `the browser refused a drawing call: ${e.text}`);
    }
  });
  cdp.on('Inspector.targetCrashed', () => end(1, 'the page crashed'));
  cdp.on('closed', () => end(1, 'the browser went away'));

  await cdp.send('Runtime.enable');
  await cdp.send('Log.enable');
  await cdp.send('Page.enable');
  await cdp.send('Inspector.enable').catch(() => {});
  await setViewport(cdp, o.width, o.height, o.touch, o.dpr);
  if (o.cpuThrottle !== undefined) {
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: o.cpuThrottle });
    say(`the page's main thread slowed ${o.cpuThrottle} times`);
  }
  if (o.touch) {
    await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    await cdp.send('Emulation.setEmitTouchEventsForMouse', { enabled: true, configuration: 'mobile' }).catch(() => {});
  }
  if (o.sensor) await overrideSensor(cdp, o.sensor);
  if (o.throttle) {
    await cdp.send('Network.enable');
    const bytesPerSecond = (o.throttle * 1000) / 8;
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: 20, downloadThroughput: bytesPerSecond, uploadThroughput: bytesPerSecond,
    });
    say(`download speed limited to ${o.throttle} kbit/s`);
  }

  for (const source of o.initScripts || []) {
    await cdp.send('Page.addScriptToEvaluateOnNewDocument', { source });
  }
  if (o.offline) {
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', {
      offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1,
    });
    // The browser's own cut may not reach the service worker's fetches: the server drops
    // every connection too.
    server.setCut(true);
    say('the network is cut: the page must start from its offline copy');
  }

  const query = [];
  if (o.script !== undefined) query.push(`script=${encodeURIComponent(o.script)}`);
  if (o.args) query.push(`args=${encodeURIComponent(o.args)}`);
  if (o.level !== undefined) query.push(`level=${encodeURIComponent(o.level)}`);
  const url = `http://127.0.0.1:${server.port}/${o.page}${query.length ? '?' + query.join('&') : ''}`;
  if (o.clipboard) {
    await cdp.send('Browser.grantPermissions', {
      origin: `http://127.0.0.1:${server.port}`,
      permissions: ['clipboardReadWrite', 'clipboardSanitizedWrite'],
    });
    // As a page the player has just tapped: the clipboard answers only a focused page.
    await cdp.send('Emulation.setFocusEmulationEnabled', { enabled: true });
    say('the page may use the clipboard');
  }
  say(`opening ${url}`);
  navStart = Date.now();
  const nav = await cdp.send('Page.navigate', { url });
  if (nav.errorText) end(1, `navigation failed: ${nav.errorText}`);

  const timers = [];
  for (const s of o.screenshotsAt) {
    timers.push(setTimeout(() => {
      if (settled) return;
      pending.push(screenshot(cdp, s.file, `at ${s.seconds} s`));
    }, s.seconds * 1000));
  }
  if (o.cpuProfile) {
    const p = o.cpuProfile;
    timers.push(setTimeout(async () => {
      try {
        await cdp.send('Profiler.enable');
        await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
        await cdp.send('Profiler.start');
        await sleep(p.seconds * 1000);
        const { profile } = await cdp.send('Profiler.stop');
        fs.writeFileSync(p.file, JSON.stringify(profile));
        const self = new Map();
        const total = profile.samples.length || 1;
        const byId = new Map(profile.nodes.map((n) => [n.id, n]));
        for (const id of profile.samples) {
          const name = byId.get(id).callFrame.functionName || '(anonymous)';
          self.set(name, (self.get(name) || 0) + 1);
        }
        const top = [...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, 25);
        say(`CPU profile over ${p.seconds} s (self time):`);
        for (const [name, n] of top) say(`  ${(100 * n / total).toFixed(1).padStart(5)} %  ${name}`);
      } catch (err) {
        say(`CPU profile failed: ${err.message}`);
      }
    }, p.start * 1000));
  }
  for (const t of o.tapsAt) {
    timers.push(setTimeout(() => {
      if (settled) return;
      tap(cdp, t.x, t.y, o.touch).then(() => say(`tapped at ${t.x},${t.y} (${t.seconds} s)`),
                                       (err) => say(`tap at ${t.x},${t.y} failed: ${err.message}`));
    }, t.seconds * 1000));
  }
  timers.push(setTimeout(() => end(1, `timed out after ${o.timeout} s without "kerbside: finished with exit code N"`),
                         o.timeout * 1000));

  const result = await outcome;
  for (const t of timers) clearTimeout(t);
  await Promise.allSettled(pending);
  if (o.screenshot && !o.closeAfterLine) await screenshot(cdp, o.screenshot, 'at the end');

  say(result.message);
  if (firstLineAt !== null) say(`first console line ${seconds(firstLineAt)} s after navigation`);
  else say('no console line from the page');
  if (firstFrameAt !== null) say(`"First frame drawn" ${seconds(firstFrameAt)} s after navigation`);
  if (menuAt !== null) say(`"Scene 'Menu' loaded" ${seconds(menuAt)} s after navigation`);
  if (fpsLines.length) say(`frame rate lines: ${fpsLines.join(' | ')}`);

  let code = result.code;
  if (o.measureFrom) code = reportMeasure(o, measure, code);
  if (o.offline) say(`${server.cutCount} request(s) reached the cut-off server unanswered`);
  if (o.wantInstallable && result.finished) {
    try {
      const r = await cdp.send('Page.getInstallabilityErrors');
      const errors = (r.installabilityErrors || []).map((e) => e.errorId +
        ((e.errorArguments || []).length ? ` (${e.errorArguments.map((a) => `${a.name}=${a.value}`).join(', ')})` : ''));
      if (errors.length) {
        say(`the browser would not install the page: ${errors.join('; ')}`);
        if (code === 0) code = 1;
      } else {
        say('the browser finds the page installable');
      }
    } catch (err) {
      say(`the installability check could not run: ${err.message}`);
      if (code === 0) code = 1;
    }
  }
  if (o.wantPageText.length && result.finished) {
    const missing = await pageTextMissing(cdp, o.wantPageText, 5000);
    if (missing === null) {
      say(`the page shows ${o.wantPageText.map((t) => `"${t}"`).join(', ')}`);
    } else {
      say(`the page does not show "${missing.text}" after the game finished; it shows: ` +
          `"${missing.shown.replace(/\s+/g, ' ').trim().slice(0, 300)}"`);
      if (code === 0) code = 1;
    }
  }
  // A process exit status keeps only 8 bits: never let a failure wrap round to 0.
  if (code !== (code & 255)) code = code === 0 ? 0 : ((code & 255) || 1);
  return code;
}

// The game's own frame count (the browser runtime's main loop counts the frames it has run)
// and the page's clock, at the start and at the end of a measured stretch.
const FRAME_COUNTER_START = `(() => {
  window.__kerbsideMeasure = { n: Browser.mainLoop.currentFrameNumber, t0: performance.now() };
})()`;
const FRAME_COUNTER_READ = `(() => {
  const c = window.__kerbsideMeasure;
  if (!c) return null;
  return { frames: Browser.mainLoop.currentFrameNumber - c.n, seconds: (performance.now() - c.t0) / 1000 };
})()`;

// The machine's 1-minute load (null where /proc/loadavg is not there).
function loadAverage() {
  try { return Number(fs.readFileSync('/proc/loadavg', 'utf8').split(' ')[0]); } catch { return null; }
}

// The machine's busy CPU time and that of this driver and the browser's processes (the
// browser and all it started), in clock ticks, with the time they were read (null where
// /proc is not there).
function cpuShares(browserPid) {
  try {
    const fields = fs.readFileSync('/proc/stat', 'utf8').split('\n')[0].trim().split(/\s+/).slice(1).map(Number);
    // user nice system idle iowait irq softirq steal: all but idle and iowait is busy.
    const busy = fields.slice(0, 8).reduce((a, b) => a + b, 0) - fields[3] - fields[4];
    const procs = new Map();  // pid -> [parent, ticks]
    for (const name of fs.readdirSync('/proc')) {
      if (!/^\d+$/.test(name)) continue;
      try {
        const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
        const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');  // from field 3 on
        procs.set(Number(name), [Number(f[1]), Number(f[11]) + Number(f[12])]);
      } catch { /* gone meanwhile */ }
    }
    const ours = new Set([process.pid, browserPid]);
    for (let grew = true; grew;) {
      grew = false;
      for (const [pid, [parent]] of procs) {
        if (!ours.has(pid) && ours.has(parent)) { ours.add(pid); grew = true; }
      }
    }
    let own = 0;
    for (const pid of ours) own += procs.has(pid) ? procs.get(pid)[1] : 0;
    return { busy, own, at: Date.now() };
  } catch { return null; }
}

// How many cores the rest of the machine kept busy between two readings of cpuShares (the
// processes outside this run; clock ticks are 1/100 s). Null where it cannot be told.
function othersBusy(a, b) {
  if (!a || !b || b.at <= a.at) return null;
  const ticks = (b.busy - a.busy) - (b.own - a.own);
  return Math.max(0, ticks / 100 / ((b.at - a.at) / 1000));
}

// Prints the measured frame rate with the machine's load; fails a run under its floor
// (where the load allows the floor to be enforced). The load that decides is what the rest
// of the machine kept busy while the frames were counted, in cores: the browser's own
// processes, which drive the 1-minute load up by themselves, are the run being measured.
// Where that cannot be read, the 1-minute load decides. Returns the run's exit code.
function reportMeasure(o, m, code) {
  if (!m.result) {
    say(`measured: nothing (${m.started ? (m.error || 'the run ended first') : 'the start line never came'})`);
    return code === 0 ? 1 : code;
  }
  const fps = m.result.frames / Math.max(m.result.seconds, 1e-3);
  const others = othersBusy(m.cpu0, m.cpu1);
  const load = others ?? Math.max(m.load0 ?? 0, m.load1 ?? 0);
  say(`measured: ${fps.toFixed(1)} fps over ${m.result.seconds.toFixed(1)} s (${m.result.frames} frames), CPU slowed ${o.cpuThrottle ?? 1}x, ` +
      `load ${m.load0} -> ${m.load1} (${os.cpus().length} cores)` +
      (others === null ? '' : `, other processes ${others.toFixed(2)} cores busy`));
  if (m.lines.length) say(`measured: the game's lines in that time: ${m.lines.join(' | ')}`);
  if (o.wantFps !== undefined && fps < o.wantFps) {
    if (o.fpsLoadBelow !== undefined && load >= o.fpsLoadBelow) {
      say(`measured: under the floor of ${o.wantFps} fps, not enforced at a load of ${load.toFixed(2)} ` +
          `(${others === null ? 'the 1-minute load' : 'cores kept busy by other processes'}; the floor holds under ${o.fpsLoadBelow})`);
    } else {
      say(`measured: under the floor of ${o.wantFps} fps`);
      return code === 0 ? 1 : code;
    }
  } else if (o.wantFps !== undefined) {
    say(`measured: at or over the floor of ${o.wantFps} fps`);
  }
  return code;
}

// The first of `texts` the page's visible text does not hold within `ms`, with what it does
// show; null when it shows them all.
async function pageTextMissing(cdp, texts, ms) {
  const deadline = Date.now() + ms;
  for (;;) {
    let shown = '';
    try {
      const r = await cdp.send('Runtime.evaluate', { expression: 'document.body ? document.body.innerText : ""', returnByValue: true });
      shown = String((r.result && r.result.value) || '');
    } catch (err) {
      shown = `(the page could not be read: ${err.message})`;
    }
    const text = texts.find((t) => !shown.includes(t));
    if (text === undefined) return null;
    if (Date.now() >= deadline) return { text, shown };
    await sleep(100);
  }
}

// A tap as a touch screen sends it, or a mouse click when touch is not emulated.
async function tap(cdp, x, y, touch) {
  if (touch) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
    await sleep(60);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  } else {
    // The pointer gets there first, as a real one does (a click alone carries no position
    // to the game: it takes the place from the moves before it).
    await cdp.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
    await sleep(30);
    await cdp.send('Input.dispatchMouseEvent', { type: 'mousePressed', x, y, button: 'left', clickCount: 1 });
    await sleep(60);
    await cdp.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x, y, button: 'left', clickCount: 1 });
  }
}

// The fingers on the touch screen (page pixels). A change lifts the fingers that were down
// (a touch end) and puts the new set down together (a touch start), as touch events of the
// page's canvas: the game reads them as it reads a phone's. They are made in the page rather
// than by the browser's touch emulation, which at an emulated pixel ratio above 1 places some
// touches in CSS pixels and others in device pixels, and lifts the wrong one of several. The
// changes go out one at a time in the order asked, so a busy page never reorders them.
const SET_FINGERS = `((points) => {
  const canvas = document.getElementById('canvas');
  const touch = ([x, y], i) => new Touch({ identifier: i + 1, target: canvas, clientX: x, clientY: y,
    pageX: x, pageY: y, screenX: x, screenY: y, radiusX: 12, radiusY: 12, force: 1 });
  const send = (type, changed, down) => canvas.dispatchEvent(new TouchEvent(type, {
    bubbles: true, cancelable: true, touches: down, targetTouches: down, changedTouches: changed }));
  const before = window.__kerbsideFingers || [];
  if (before.length) send('touchend', before, []);
  const now = points.map(touch);
  if (now.length) send('touchstart', now, now);
  window.__kerbsideFingers = now;
})`;
let fingerQueue = Promise.resolve();
function fingers(cdp, points) {
  const next = fingerQueue.then(async () => {
    const r = await cdp.send('Runtime.evaluate', { expression: `${SET_FINGERS}(${JSON.stringify(points)})` });
    if (r.exceptionDetails) throw new Error(r.exceptionDetails.exception?.description || r.exceptionDetails.text);
  });
  fingerQueue = next.catch(() => {});
  return next;
}

async function screenshot(cdp, file, when) {
  try {
    const r = await cdp.send('Page.captureScreenshot', { format: 'png' });
    fs.mkdirSync(path.dirname(path.resolve(file)), { recursive: true });
    fs.writeFileSync(file, Buffer.from(r.data, 'base64'));
    say(`screenshot ${when}: ${file}`);
  } catch (err) {
    say(`screenshot ${when} failed: ${err.message}`);
  }
}

// The page's size and how the screen is turned: landscape (a phone turned anticlockwise,
// an angle of 90) when it is at least as wide as it is tall, else upright.
async function setViewport(cdp, width, height, touch, dpr = 1) {
  await cdp.send('Emulation.setDeviceMetricsOverride', {
    width, height, deviceScaleFactor: dpr, mobile: touch,
    screenOrientation: width >= height
      ? { type: 'landscapePrimary', angle: 90 } : { type: 'portraitPrimary', angle: 0 },
  });
}

// Runs JS in the page and gives back its answer as text ('' when it says nothing is wrong).
async function checkInPage(cdp, js) {
  const r = await cdp.send('Runtime.evaluate', { expression: js, awaitPromise: true, returnByValue: true });
  if (r.exceptionDetails) {
    const d = r.exceptionDetails;
    return `it threw ${(d.exception && d.exception.description) || d.text}`;
  }
  const v = r.result ? r.result.value : undefined;
  return v === undefined || v === null ? '' : String(v);
}

async function overrideSensor(cdp, { x, y, z }) {
  try {
    await cdp.send('Emulation.setSensorOverrideEnabled', { enabled: true, type: 'accelerometer' });
    await cdp.send('Emulation.setSensorOverrideReadings', { type: 'accelerometer', reading: { xyz: { x, y, z } } });
    say(`accelerometer override ${x},${y},${z} m/s^2`);
    return;
  } catch (err) {
    say(`accelerometer override not available (${err.message}); using the device orientation override`);
  }
  // Older browsers: turn the gravity vector into tilt angles (degrees).
  const beta = Math.atan2(y, z) * 180 / Math.PI;
  const gamma = Math.atan2(-x, Math.hypot(y, z)) * 180 / Math.PI;
  await cdp.send('DeviceOrientation.setDeviceOrientationOverride', { alpha: 0, beta, gamma });
  say(`device orientation override beta=${beta.toFixed(1)} gamma=${gamma.toFixed(1)}`);
}

let options;
try {
  options = parseArgs(process.argv.slice(2));
} catch (err) {
  process.stderr.write(`browser_test: ${err.message}\n${HELP}\n`);
  process.exit(2);
}
try {
  const chosen = chooseWebSocket(options.websocket);
  options.WebSocket = chosen.WebSocket;
  say(`DevTools over ${chosen.name}`);
} catch (err) {
  process.stderr.write(`browser_test: ${err.message}\n`);
  process.exit(2);
}
run(options).then((code) => process.exit(code), (err) => { say(`error: ${err.message}`); process.exit(1); });
