// Checks for the static server: nothing outside the served folders, the right types,
// gzip only when asked, no listings.  Run: node --test tools/web/serve.test.mjs
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import { spawnSync } from 'node:child_process';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { startServer } from './serve.mjs';

// A raw request, so the path reaches the server exactly as written (fetch would tidy "..").
function get(port, rawPath, headers = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: rawPath, method: 'GET', headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end();
  });
}

function fixture() {
  const top = fs.mkdtempSync(path.join(os.tmpdir(), 'kerbside-serve-'));
  const build = path.join(top, 'build');
  const scripts = path.join(top, 'scripts');
  fs.mkdirSync(path.join(build, 'sub'), { recursive: true });
  fs.mkdirSync(scripts);
  fs.writeFileSync(path.join(build, 'kerbside.html'), '<!doctype html><p>page</p>'.repeat(40));
  fs.writeFileSync(path.join(build, 'kerbside.js'), 'console.log(1);\n'.repeat(100));
  fs.writeFileSync(path.join(build, 'kerbside.wasm'), Buffer.concat([Buffer.from([0, 0x61, 0x73, 0x6d]), Buffer.alloc(4000)]));
  fs.writeFileSync(path.join(build, 'kerbside.data'), Buffer.alloc(5000, 7));
  fs.writeFileSync(path.join(build, 'kerbside.webmanifest'), JSON.stringify({ name: 'kerbside', description: 'park '.repeat(80) }));
  fs.writeFileSync(path.join(top, 'secret.txt'), 'outside the build');
  fs.symlinkSync(path.join(top, 'secret.txt'), path.join(build, 'link-out.txt'));
  fs.writeFileSync(path.join(scripts, 'web_level1.script'), 'drive\n');
  return { top, build, scripts };
}

test('serves the build and its scripts, and nothing else', async (t) => {
  const f = fixture();
  const s = await startServer({ dir: f.build, port: 0, scriptsDir: f.scripts });
  t.after(async () => { await s.close(); fs.rmSync(f.top, { recursive: true, force: true }); });

  const refused = [
    '/../secret.txt',
    '/%2e%2e/secret.txt',
    '/sub/..%2f..%2fsecret.txt',
    '/sub/%2e%2e%5c%2e%2e%5csecret.txt',
    '/tests/scripts/../../secret.txt',
    '/tests/scripts/%2e%2e/build/kerbside.html',
    '/kerbside.html%00.txt',
    '/%zz',
  ];
  for (const p of refused) {
    const r = await get(s.port, p);
    assert.ok(r.status === 403 || r.status === 400, `${p} gave ${r.status}`);
    assert.ok(!r.body.toString().includes('outside the build'), p);
  }

  const absent = ['/link-out.txt', '/sub', '/sub/', '/nothing.js'];
  for (const p of absent) {
    const r = await get(s.port, p);
    assert.equal(r.status, 404, `${p} gave ${r.status}`);
    assert.ok(!r.body.toString().includes('outside the build'), p);
  }

  const script = await get(s.port, '/tests/scripts/web_level1.script');
  assert.equal(script.status, 200);
  assert.equal(script.body.toString(), 'drive\n');

  const index = await get(s.port, '/');
  assert.equal(index.status, 200);
  assert.match(index.headers['content-type'], /^text\/html/);
});

test('types, caching and gzip', async (t) => {
  const f = fixture();
  const s = await startServer({ dir: f.build, port: 0 });
  t.after(async () => { await s.close(); fs.rmSync(f.top, { recursive: true, force: true }); });

  const cases = [
    ['/kerbside.html', /^text\/html/],
    ['/kerbside.js', /^application\/javascript/],
    ['/kerbside.wasm', /^application\/wasm$/],
    ['/kerbside.data', /^application\/octet-stream$/],
    ['/kerbside.webmanifest', /^application\/manifest\+json/],
  ];
  for (const [p, type] of cases) {
    const file = fs.readFileSync(path.join(f.build, p.slice(1)));
    const plain = await get(s.port, p);
    assert.equal(plain.status, 200, p);
    assert.match(plain.headers['content-type'], type, p);
    assert.equal(plain.headers['cache-control'], 'no-cache', p);
    assert.equal(plain.headers['content-encoding'], undefined, p);
    assert.deepEqual(plain.body, file, p);

    for (let i = 0; i < 2; i++) {  // the second answer comes from the kept copy
      const gz = await get(s.port, p, { 'Accept-Encoding': 'br, gzip;q=0.8' });
      assert.equal(gz.headers['content-encoding'], 'gzip', p);
      assert.equal(Number(gz.headers['content-length']), gz.body.length, p);
      assert.deepEqual(zlib.gunzipSync(gz.body), file, p);
    }
  }

  // A rebuilt file is compressed again, not answered from the old copy.
  const js = path.join(f.build, 'kerbside.js');
  fs.writeFileSync(js, 'console.log(2);\n'.repeat(300));
  const later = new Date(Date.now() + 5000);
  fs.utimesSync(js, later, later);
  const fresh = await get(s.port, '/kerbside.js', { 'Accept-Encoding': 'gzip' });
  assert.deepEqual(zlib.gunzipSync(fresh.body), fs.readFileSync(js));
});

test('a busy port moves on to the next one only when asked to', async (t) => {
  const f = fixture();
  const first = await startServer({ dir: f.build, port: 0 });
  t.after(async () => { await first.close(); fs.rmSync(f.top, { recursive: true, force: true }); });
  const next = await startServer({ dir: f.build, port: first.port, tryNext: true });
  assert.notEqual(next.port, first.port);
  await next.close();
  await assert.rejects(startServer({ dir: f.build, port: first.port, tryNext: false }), /EADDRINUSE/);
});

test('a cut server answers nothing until it is joined up again', async (t) => {
  const f = fixture();
  const s = await startServer({ dir: f.build, port: 0 });
  t.after(async () => { await s.close(); fs.rmSync(f.top, { recursive: true, force: true }); });
  s.setCut(true);
  await assert.rejects(get(s.port, '/kerbside.html'));
  assert.equal(s.cutCount, 1);
  s.setCut(false);
  assert.equal((await get(s.port, '/kerbside.html')).status, 200);
  assert.equal(s.cutCount, 1);
});

test('with a certificate and its key it serves https, and the addresses say so', async (t) => {
  const f = fixture();
  t.after(() => fs.rmSync(f.top, { recursive: true, force: true }));
  const key = path.join(f.top, 'key.pem');
  const cert = path.join(f.top, 'cert.pem');
  const made = spawnSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1',
    '-subj', '/CN=127.0.0.1', '-addext', 'subjectAltName=IP:127.0.0.1', '-keyout', key, '-out', cert],
    { stdio: 'ignore' });
  if (made.status !== 0) { t.skip('openssl is not there'); return; }
  const s = await startServer({ dir: f.build, port: 0,
                                tls: { cert: fs.readFileSync(cert), key: fs.readFileSync(key) } });
  t.after(() => s.close());
  assert.deepEqual(s.urls, [`https://127.0.0.1:${s.port}/`]);
  const body = await new Promise((resolve, reject) => {
    https.get({ host: '127.0.0.1', port: s.port, path: '/kerbside.html', ca: fs.readFileSync(cert) }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, text: Buffer.concat(chunks).toString() }));
    }).on('error', reject);
  });
  assert.equal(body.status, 200);
  assert.match(body.text, /<p>page<\/p>/);
  // Plain http on the same port never gets the page.
  const plain = await get(s.port, '/kerbside.html').then((r) => r.status, () => 'refused');
  assert.notEqual(plain, 200);
});
