#!/usr/bin/env node
// Writes the files that make the browser game installable and playable offline, beside the
// built page:  node tools/web/app/make_app_files.mjs BUILD_DIR ICON_DIR
//   kerbside.webmanifest   name, icons, landscape, full screen, colours
//   icons/icon-N.png       the game's icon at the sizes phones ask for (from ICON_DIR, drawn
//                          by the build's icon program as ICON_DIR/NxN/apps/kerbside.png)
//   service-worker.js      the offline copy, versioned by the contents of the game's files
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const [build, iconDir] = process.argv.slice(2);
if (!build || !iconDir) {
  process.stderr.write('usage: make_app_files.mjs BUILD_DIR ICON_DIR\n');
  process.exit(2);
}

export const ICON_SIZES = [180, 192, 512];
const PAGE = 'kerbside.html';
const GAME_FILES = [PAGE, 'kerbside.js', 'kerbside.wasm', 'kerbside.data'];

fs.mkdirSync(path.join(build, 'icons'), { recursive: true });
const icons = [];
for (const size of ICON_SIZES) {
  const from = path.join(iconDir, `${size}x${size}`, 'apps', 'kerbside.png');
  const name = `icons/icon-${size}.png`;
  fs.copyFileSync(from, path.join(build, name));
  icons.push({ src: name, sizes: `${size}x${size}`, type: 'image/png', purpose: 'any' });
}

const manifest = {
  id: `./${PAGE}`,
  name: 'kerbside',
  short_name: 'kerbside',
  description: 'Drive to the bay and park without touching the barriers.',
  start_url: `./${PAGE}`,
  scope: './',
  display: 'fullscreen',
  display_override: ['fullscreen', 'standalone'],
  orientation: 'landscape',
  background_color: '#101418',
  theme_color: '#101418',
  icons,
};
fs.writeFileSync(path.join(build, 'kerbside.webmanifest'), JSON.stringify(manifest, null, 2) + '\n');

// The version: a digest of everything the worker keeps, so any change to the game makes a
// new one and an unchanged build keeps the old one.
const files = [...GAME_FILES, 'kerbside.webmanifest', ...icons.map((i) => i.src)];
const digest = crypto.createHash('sha256');
for (const f of files) {
  digest.update(f);
  digest.update(fs.readFileSync(path.join(build, f)));
}
const version = digest.digest('hex').slice(0, 16);
const worker = fs.readFileSync(path.join(here, 'service-worker.js'), 'utf8')
  .replace('@VERSION@', version).replace('@PAGE@', PAGE).replace('@FILES@', JSON.stringify(files));
fs.writeFileSync(path.join(build, 'service-worker.js'), worker);
process.stdout.write(`kerbside: offline copy version ${version} (${files.length} files)\n`);
