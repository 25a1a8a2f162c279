// What swirlweb's tests and benchmark share: the built page served over
// 127.0.0.1, the system's chromium driven by puppeteer-core, the native
// programs (swirlgen, swirlview) run for the values and pictures to
// compare with, and PNG read and written with node's zlib.
//
// SWIRL_WEB_DIR is the built page (default build-wasm/web), SWIRL_NATIVE_DIR
// the native build (default build), CHROMIUM the browser (/usr/bin/chromium).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

const repo = resolve(fileURLToPath(new URL('../..', import.meta.url)));
export const webDir = resolve(process.env.SWIRL_WEB_DIR ?? join(repo, 'build-wasm', 'web'));
export const nativeDir = resolve(process.env.SWIRL_NATIVE_DIR ?? join(repo, 'build'));
export const chromiumPath = process.env.CHROMIUM ?? '/usr/bin/chromium';

// ---- the page, served

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };

// A static server of webDir on 127.0.0.1 (a secure context, so that the
// page has crypto.subtle). Resolves to {url, close}.
export function serve() {
  if (!existsSync(join(webDir, 'index.html')) || !existsSync(join(webDir, 'swirl.wasm'))) {
    throw new Error(`${webDir}: no built page; build it with cmake --build build-wasm --target web`);
  }
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = resolve(webDir, `.${path === '/' ? '/index.html' : path}`);
    if (!file.startsWith(webDir + sep) || !existsSync(file)) {
      res.writeHead(404).end();
      return;
    }
    // Cross-origin isolated, which the page allows (it loads nothing from
    // elsewhere), so that the benchmark's timer is not coarsened.
    res.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream',
                         'cross-origin-opener-policy': 'same-origin', 'cross-origin-embedder-policy': 'require-corp' });
    res.end(readFileSync(file));
  });
  return new Promise((ok, fail) => {
    server.on('error', fail);
    server.listen(0, '127.0.0.1', () => ok({
      url: `http://127.0.0.1:${server.address().port}/`,
      close: () => new Promise((done) => server.close(done)),
    }));
  });
}

// ---- the browser

// The system's chromium, headless, or {skip: why it cannot start here}.
export async function launch() {
  if (!existsSync(chromiumPath)) return { skip: `no chromium at ${chromiumPath} (Debian's chromium package)` };
  let puppeteer;
  try {
    puppeteer = (await import('puppeteer-core')).default;
  } catch (e) {
    return { skip: `puppeteer-core is not installed (npm ci in web/test): ${e.message}` };
  }
  try {
    const browser = await puppeteer.launch({
      executablePath: chromiumPath,
      headless: true,
      // As root (CI) chromium runs only without its sandbox.
      args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--disable-gpu', '--disable-dev-shm-usage',
             '--mute-audio'],
    });
    return { browser };
  } catch (e) {
    return { skip: `chromium cannot start: ${e.message.split('\n')[0]}` };
  }
}

// Waits until the page's table for its parameters is known: its digest or
// its fault. Returns {sha, fault, cang, crad, search}.
export async function settled(page) {
  await page.waitForFunction(() => document.body.dataset.state === 'ready' &&
    (document.getElementById('table-sha256').textContent !== '' || document.getElementById('fault').textContent !== ''),
  { timeout: 60000 });
  return page.evaluate(() => ({
    sha: document.getElementById('table-sha256').textContent,
    fault: document.getElementById('fault').textContent,
    cang: document.getElementById('cang').value,
    crad: document.getElementById('crad').value,
    search: location.search,
  }));
}

// The canvas's pixels as RGB bytes, 320 x 200.
export async function canvasRgb(page) {
  const rgba = await page.evaluate(() => {
    const c = document.getElementById('screen');
    return Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data);
  });
  const rgb = Buffer.alloc((rgba.length / 4) * 3);
  for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) rgb.set(rgba.slice(i, i + 3), j);
  return rgb;
}

// ---- the native programs

export function nativeProgram(name) {
  const p = join(nativeDir, name);
  if (!existsSync(p)) throw new Error(`${p}: not built; build the native tree first (README: cmake -S . -B build)`);
  return p;
}

export function scratch() {
  const dir = mkdtempSync(join(tmpdir(), 'swirlweb-'));
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

// swirlgen run on args in dir: {file: the bytes of its vorl.dat or null,
// sha, fault: the name in its message, '' when none}.
export function swirlgen(args, dir) {
  rmSync(join(dir, 'vorl.dat'), { force: true });
  let stderr = '';
  try {
    execFileSync(nativeProgram('swirlgen'), args, { cwd: dir, stdio: ['ignore', 'ignore', 'pipe'] });
  } catch (e) {
    stderr = String(e.stderr);
  }
  const fault = /Floating point error: (.*)\./.exec(stderr)?.[1] ?? '';
  if (!fault && stderr) throw new Error(`swirlgen ${args.join(' ')}: ${stderr}`);
  const path = join(dir, 'vorl.dat');
  const file = fault ? null : readFileSync(path);
  return { file, sha: file ? createHash('sha256').update(file).digest('hex') : '', fault };
}

// swirlview's picture, as RGB, after k iterations of swirlgen's default
// table on the test card or on the PNG file input; run in dir.
export function swirlviewRgb(k, dir, input) {
  const table = join(dir, 'default.dat');
  if (!existsSync(table)) writeFileSync(table, swirlgen([], dir).file);
  const out = join(dir, `view-${k}.png`);
  execFileSync(nativeProgram('swirlview'), ['--iterations', String(k), '--output', out,
    ...(input ? ['--input', input] : []), table]);
  const png = decodePng(readFileSync(out));
  assert.deepEqual([png.width, png.height], [320, 200]);
  return png.rgb;
}

// swirlview's picture of one application of swirlgen's table for cang crad
// to the test card, as RGB; run in dir.
export function oneApplicationRgb(cang, crad, dir) {
  const table = join(dir, 'frame.dat');
  writeFileSync(table, swirlgen([cang, crad], dir).file);
  const out = join(dir, 'frame.png');
  execFileSync(nativeProgram('swirlview'), ['--output', out, table]);
  return decodePng(readFileSync(out)).rgb;
}

// ---- PNG

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

// An 8-bit RGB PNG of width x height pixels, rgb row by row.
export function encodePng(width, height, rgb) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 2, 0, 0, 0], 8);
  const raw = Buffer.alloc(height * (1 + 3 * width));
  for (let y = 0; y < height; ++y) rgb.copy(raw, y * (1 + 3 * width) + 1, 3 * width * y, 3 * width * (y + 1));
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

// The RGB bytes of an 8-bit, non-interlaced PNG (grey, RGB, palette, with or
// without alpha, which is dropped): {width, height, rgb}.
export function decodePng(png) {
  let pos = 8, width, height, depth, type, interlace, palette = null;
  const idat = [];
  while (pos < png.length) {
    const len = png.readUInt32BE(pos), name = png.toString('latin1', pos + 4, pos + 8);
    const data = png.subarray(pos + 8, pos + 8 + len);
    if (name === 'IHDR') {
      [width, height, depth, type, interlace] = [data.readUInt32BE(0), data.readUInt32BE(4), data[8], data[9], data[12]];
    }
    if (name === 'PLTE') palette = data;
    if (name === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  if (depth !== 8 || interlace !== 0) throw new Error(`PNG of depth ${depth}, interlace ${interlace}: not read here`);
  const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[type];
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const rows = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? rows[y * stride + i - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + i] : 0;
      const c = i >= channels && y > 0 ? rows[(y - 1) * stride + i - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      rows[y * stride + i] = (line[i] + predictor) & 0xff;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; ++i) {
    const px = rows.subarray(i * channels, (i + 1) * channels);
    if (type === 3) palette.copy(rgb, 3 * i, 3 * px[0], 3 * px[0] + 3);
    else if (type === 0 || type === 4) rgb.fill(px[0], 3 * i, 3 * i + 3);
    else rgb.set(px.subarray(0, 3), 3 * i);
  }
  return { width, height, rgb };
}
