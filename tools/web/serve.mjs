#!/usr/bin/env node
// Serves a kerbside browser build (kerbside.html/.js/.wasm/.data) as static files.
//
//   node tools/web/serve.mjs DIR [--host H] [--port P] [--scripts DIR] [--cert FILE --key FILE]
//
// Static files only: no directory listing, nothing outside DIR. Responses are
// gzip-compressed when the client accepts it (compressed once, kept in memory)
// and marked Cache-Control: no-cache so a rebuilt game is always picked up.
// With --scripts DIR, that folder is also served under /tests/scripts/; with --cert and --key,
// https (a phone on the network needs a secure page for tilt and the offline copy).

import http from 'node:http';
import https from 'node:https';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const MIME = {
  '.html': 'text/html; charset=utf-8',
  '.htm': 'text/html; charset=utf-8',
  '.js': 'application/javascript; charset=utf-8',
  '.mjs': 'application/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json; charset=utf-8',
  '.webmanifest': 'application/manifest+json; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.jpeg': 'image/jpeg',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.txt': 'text/plain; charset=utf-8',
  '.script': 'text/plain; charset=utf-8',
  '.map': 'application/json; charset=utf-8',
};

// Already-compressed formats gain nothing from gzip.
const NO_GZIP = new Set(['.png', '.jpg', '.jpeg', '.ico']);

// Files the game shows on "/" when the address names no file.
const INDEX_FILES = ['kerbside.html', 'index.html'];

// Turns a URL path into a file path inside one of the served roots, or null.
// Any ".." segment, NUL byte or bad escape is refused outright; the resolved
// path (after following links) must still lie inside its root.
export function resolveRequestPath(urlPath, roots) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath);
  } catch {
    return null;
  }
  if (decoded.includes('\0') || decoded.includes('\\')) return null;
  const segments = decoded.split('/');
  if (segments.some((s) => s === '..')) return null;

  for (const { prefix, dir } of roots) {
    if (!(decoded === prefix.slice(0, -1) || decoded.startsWith(prefix))) continue;
    const rest = decoded.slice(prefix.length);
    const candidate = path.resolve(dir, '.' + path.sep + rest);
    if (candidate !== dir && !candidate.startsWith(dir + path.sep)) return null;
    return { file: candidate, root: dir };
  }
  return null;
}

function realInside(file, root) {
  let real;
  try {
    real = fs.realpathSync(file);
  } catch {
    return null;
  }
  return real === root || real.startsWith(root + path.sep) ? real : null;
}

// Starts the server. Resolves to { server, port, host, urls, close(), setCut(bool), cutCount }.
// port 0 means any free port; with tryNext, a busy port moves on to the next one. While cut
// (setCut(true)), every request's connection is dropped unanswered, as with no network at all.
// With `tls` ({ cert, key }: PEM texts) it serves https, which phones need for motion sensors
// and the offline copy on any address but localhost.
export async function startServer({ dir, host = '127.0.0.1', port = 8080, scriptsDir = null,
                                    tryNext = true, log = null, tls = null } = {}) {
  let cut = false;
  let cutCount = 0;
  const root = fs.realpathSync(path.resolve(dir));
  if (!fs.statSync(root).isDirectory()) throw new Error(`not a folder: ${dir}`);
  const roots = [];
  if (scriptsDir) {
    const sroot = fs.realpathSync(path.resolve(scriptsDir));
    if (!fs.statSync(sroot).isDirectory()) throw new Error(`not a folder: ${scriptsDir}`);
    roots.push({ prefix: '/tests/scripts/', dir: sroot });
  }
  roots.push({ prefix: '/', dir: root });

  // Compressed bodies, keyed by file path; a changed size or time recompresses.
  const gzipCache = new Map();
  function gzipped(file, stat, body) {
    const key = `${stat.size}:${stat.mtimeMs}`;
    const hit = gzipCache.get(file);
    if (hit && hit.key === key) return hit.body;
    const gz = zlib.gzipSync(body, { level: 9 });
    gzipCache.set(file, { key, body: gz });
    return gz;
  }

  function send(res, status, text) {
    res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', 'Cache-Control': 'no-cache',
                            'Content-Length': Buffer.byteLength(text) });
    res.end(text);
  }

  function handle(req, res) {
    if (cut) {
      cutCount += 1;
      req.socket.destroy();
      return;
    }
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.setHeader('Allow', 'GET, HEAD');
      return send(res, 405, 'Method not allowed\n');
    }
    // The path as sent, not tidied by a URL parser, so a ".." is seen and refused.
    let urlPath = String(req.url || '').split(/[?#]/)[0];
    if (!urlPath.startsWith('/')) return send(res, 400, 'Bad request\n');
    if (urlPath === '/') {
      const index = INDEX_FILES.find((f) => fs.existsSync(path.join(root, f)));
      if (index) urlPath = '/' + index;
    }
    const found = resolveRequestPath(urlPath, roots);
    if (!found) return send(res, 403, 'Forbidden\n');
    const real = realInside(found.file, found.root);
    if (!real) return send(res, 404, 'Not found\n');
    let stat;
    try {
      stat = fs.statSync(real);
    } catch {
      return send(res, 404, 'Not found\n');
    }
    if (!stat.isFile()) return send(res, 404, 'Not found\n');  // no listings

    let body;
    try {
      body = fs.readFileSync(real);
    } catch {
      return send(res, 500, 'Could not read the file\n');
    }
    const ext = path.extname(real).toLowerCase();
    const headers = {
      'Content-Type': MIME[ext] || 'application/octet-stream',
      'Cache-Control': 'no-cache',
      'X-Content-Type-Options': 'nosniff',
      'Vary': 'Accept-Encoding',
    };
    const accepts = /\bgzip\b/i.test(req.headers['accept-encoding'] || '');
    if (accepts && !NO_GZIP.has(ext) && body.length > 256) {
      body = gzipped(real, stat, body);
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    res.writeHead(200, headers);
    res.end(req.method === 'HEAD' ? undefined : body);
    if (log) log(`${req.method} ${urlPath} 200 ${body.length}`);
  }

  const onRequest = (req, res) => {
    try {
      handle(req, res);
    } catch (err) {
      if (!res.headersSent) send(res, 500, 'Internal error\n');
      else res.destroy();
    }
  };
  const server = tls ? https.createServer({ cert: tls.cert, key: tls.key }, onRequest)
                     : http.createServer(onRequest);

  const listenOn = (p) => new Promise((resolve, reject) => {
    const onError = (err) => { server.off('listening', onListening); reject(err); };
    const onListening = () => { server.off('error', onError); resolve(); };
    server.once('error', onError);
    server.once('listening', onListening);
    server.listen(p, host);
  });

  let chosen = port;
  for (let attempt = 0; ; attempt++) {
    try {
      await listenOn(chosen);
      break;
    } catch (err) {
      if (err.code === 'EADDRINUSE' && tryNext && chosen !== 0 && attempt < 50) {
        chosen += 1;
        continue;
      }
      throw err;
    }
  }
  const actual = server.address().port;
  return {
    server,
    host,
    port: actual,
    urls: addressesFor(host, actual, tls ? 'https' : 'http'),
    close: () => new Promise((resolve) => { server.closeAllConnections?.(); server.close(() => resolve()); }),
    setCut: (value) => { cut = Boolean(value); },
    get cutCount() { return cutCount; },
  };
}

function addressesFor(host, port, scheme = 'http') {
  const urls = [];
  if (host === '0.0.0.0' || host === '::') {
    urls.push(`${scheme}://localhost:${port}/`);
    for (const list of Object.values(os.networkInterfaces())) {
      for (const a of list || []) {
        if (a.internal) continue;
        if (a.family === 'IPv4' || a.family === 4) urls.push(`${scheme}://${a.address}:${port}/`);
      }
    }
  } else {
    const shown = host.includes(':') ? `[${host}]` : host;
    urls.push(`${scheme}://${shown}:${port}/`);
  }
  return urls;
}

function usage(code) {
  const text = 'usage: node tools/web/serve.mjs DIR [--host H] [--port P] [--scripts DIR]\n' +
    '                                   [--cert FILE --key FILE]\n' +
    '  DIR          the build folder (kerbside.html, .js, .wasm, .data)\n' +
    '  --host H     address to listen on (default 127.0.0.1; 0.0.0.0 for phones on the LAN)\n' +
    '  --port P     port (default 8080, or the next free one)\n' +
    '  --scripts D  also serve folder D under /tests/scripts/\n' +
    '  --cert FILE  serve https with this PEM certificate (and --key, its PEM private key):\n' +
    '               phones allow motion sensors and the offline copy only on a secure page\n';
  (code ? process.stderr : process.stdout).write(text);
  process.exit(code);
}

async function main(argv) {
  let dir = null, host = '127.0.0.1', port = 8080, scriptsDir = null, portGiven = false;
  let certFile = null, keyFile = null;
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) usage(2);
      return argv[++i];
    };
    if (a === '--host') host = value();
    else if (a === '--port') {
      port = Number(value());
      portGiven = true;
      if (!Number.isInteger(port) || port < 0 || port > 65535) usage(2);
    } else if (a === '--scripts') scriptsDir = value();
    else if (a === '--cert') certFile = value();
    else if (a === '--key') keyFile = value();
    else if (a === '-h' || a === '--help') usage(0);
    else if (a.startsWith('-')) usage(2);
    else if (dir === null) dir = a;
    else usage(2);
  }
  if (!dir || Boolean(certFile) !== Boolean(keyFile)) usage(2);
  let s;
  try {
    const tls = certFile ? { cert: fs.readFileSync(certFile), key: fs.readFileSync(keyFile) } : null;
    s = await startServer({ dir, host, port, scriptsDir, tryNext: !portGiven, tls });
  } catch (err) {
    process.stderr.write(`serve: ${err.message}\n`);
    process.exit(1);
  }
  const page = fs.existsSync(path.join(dir, 'kerbside.html')) ? 'kerbside.html' : '';
  process.stdout.write(`Serving ${path.resolve(dir)}` +
    (scriptsDir ? ` (and ${path.resolve(scriptsDir)} under /tests/scripts/)` : '') + '\n');
  process.stdout.write('Open:\n');
  for (const u of s.urls) process.stdout.write(`  ${u}${page}\n`);
  if ((host === '0.0.0.0' || host === '::') && !certFile) {
    process.stdout.write('Note: phones allow motion sensors (tilt) only on https or localhost;\n' +
      'over plain http on a LAN address the game runs but tilt may stay off. Serve https with\n' +
      '--cert and --key (docs/web.md tells how to make them) to try tilt on a phone.\n');
  }
  const stop = () => { s.close().then(() => process.exit(0)); setTimeout(() => process.exit(0), 500).unref(); };
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  main(process.argv.slice(2));
}
