// swirlweb in a real browser (the system's chromium), against the native
// programs: the page's table digests and faults are swirlgen's, its frames
// swirlview's, its keys swirlplay's; a picked picture becomes the source.
// Where chromium cannot start, every case skips and says why.
import assert from 'node:assert/strict';
import { readFileSync, existsSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { execFileSync } from 'node:child_process';
import {
  canvasRgb, decodePng, encodePng, launch, nativeProgram, scratch, serve, settled, swirlgen,
} from './harness.js';

let server, browser, skip, tmp;

before(async () => {
  tmp = scratch();
  server = await serve();
  ({ browser, skip } = await launch());
  if (skip) console.log(`swirlweb tests skipped: ${skip}`);
});

after(async () => {
  await browser?.close();
  await server?.close();
  tmp?.remove();
});

async function open(t, query = '') {
  if (skip) {
    t.skip(skip);
    return null;
  }
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(`${server.url}${query}`);
  await page.waitForFunction(() => document.body.dataset.state !== 'loading', { timeout: 30000 });
  t.after(async () => {
    await page.close();
    assert.deepEqual(errors, [], 'errors in the page');
  });
  return page;
}

// The page switched from its animated start to the table applied again and
// again, with a as a user presses it.
async function openRepeated(t, query = '') {
  const page = await open(t, query);
  if (!page) return null;
  await page.focus('#screen');
  await page.keyboard.press('a');
  await page.waitForFunction(() => !document.getElementById('mode').textContent.includes('animating'));
  return page;
}

// What the screen shows: the frame number, the mode, the parameters of the
// animation frame on it ({cang, crad} as the page's text, or null), the
// fields, the address and the canvas's lit (not black) pixels, all at once.
function shown(page) {
  return page.evaluate(() => {
    const text = (id) => document.getElementById(id).textContent;
    const m = /^cang (\S+), crad (\S+)$/.exec(text('shown'));
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let lit = 0;
    for (let i = 0; i < d.length; i += 4) lit += d[i] !== 0 || d[i + 1] !== 0 || d[i + 2] !== 0;
    return { frame: Number(text('frame').replace('frame ', '')), mode: text('mode'), rate: text('frame-rate'),
             params: m && { cang: m[1], crad: m[2] }, cang: document.getElementById('cang').value,
             crad: document.getElementById('crad').value, search: location.search, lit,
             pressed: { pause: document.getElementById('pause').getAttribute('aria-pressed'),
                        animate: document.getElementById('animate').getAttribute('aria-pressed') } };
  });
}

// Waits until the animation has gone past frame k.
async function pastFrame(page, k) {
  await page.waitForFunction((k) => Number(document.getElementById('frame').textContent.replace('frame ', '')) > k,
    { timeout: 30000 }, k);
}

// Sets a field's text as a user types it.
async function type(page, id, text) {
  await page.click(`#${id}`, { count: 3 });
  await page.keyboard.press('Backspace');
  await page.type(`#${id}`, text);
}

describe('digests: the page\'s table is swirlgen\'s', () => {
  // [cang, crad] as text, each read by the page and given to swirlgen.
  const pairs = [
    ['400', '1.5'],                      // the default
    ['-400', '1.5'],                     // a negative twist
    ['4.7908143109470272e+17', '0'],     // a tie
    ['inf', '3e15'],                     // a huge offset
    ['1e-300', '1.5'],                   // huge angles
    ['800x', '2'],                       // a number followed by text
    ['abc', '2'],                        // no number: the default cang
    ['inf', '0'],
    ['0.01', '140000'],
    ['400', '1e12'],
    ['1e-16', '3'],                      // angles near 1e17
    ['400', '2000000'],                  // an offset beyond 2^20
    [' 0x1p8', '1.75'],                  // white space, hexadecimal
    ['-3.25', '-0'],
  ];
  for (const [cang, crad] of pairs) {
    test(`${cang} ${crad}, from the address`, async (t) => {
      const page = await openRepeated(t, `?${new URLSearchParams({ cang, crad })}`);
      if (!page) return;
      const got = await settled(page);
      const want = swirlgen([cang, crad], tmp.dir);
      assert.equal(got.fault, want.fault);
      assert.match(got.sha, /^[0-9a-f]{64}$/);
      assert.equal(got.sha, want.sha);
      assert.deepEqual([got.cang, got.crad], [cang, crad], 'the fields hold the address\'s text');
    });
  }
  test('800x 2 and abc 2, typed into the fields', async (t) => {
    const page = await openRepeated(t);
    if (!page) return;
    for (const [cang, crad] of [['800x', '2'], ['abc', '2']]) {
      await type(page, 'cang', cang);
      await type(page, 'crad', crad);
      const got = await settled(page);
      assert.equal(got.sha, swirlgen([cang, crad], tmp.dir).sha, `${cang} ${crad}`);
      assert.equal(got.search, `?${new URLSearchParams({ cang, crad })}`, 'the address follows the fields');
    }
  });
});

describe('faults: the page names swirlgen\'s', () => {
  const cases = [
    ['0', '1.5', 'Divide by 0'],
    ['1e-310', '1.5', 'Overflow'],
    ['inf', 'inf', 'Domain'],
  ];
  for (const [cang, crad, name] of cases) {
    test(`${cang} ${crad}: ${name}`, async (t) => {
      const page = await openRepeated(t, `?${new URLSearchParams({ cang, crad })}`);
      if (!page) return;
      const got = await settled(page);
      assert.equal(swirlgen([cang, crad], tmp.dir).fault, name, 'swirlgen itself');
      assert.equal(got.fault, name);
      assert.equal(got.sha, '');
      assert.equal(await page.$eval('#download', (b) => b.disabled), true, 'no table to download');
    });
  }
});

// swirlview's picture after k iterations of the default table, as RGB.
function swirlviewRgb(k, input) {
  const table = join(tmp.dir, 'default.dat');
  if (!existsSync(table)) writeFileSync(table, swirlgen([], tmp.dir).file);
  const out = join(tmp.dir, `view-${k}.png`);
  execFileSync(nativeProgram('swirlview'), ['--iterations', String(k), '--output', out,
    ...(input ? ['--input', input] : []), table]);
  const png = decodePng(readFileSync(out));
  assert.deepEqual([png.width, png.height], [320, 200]);
  return png.rgb;
}

// Where two screens first differ, for a readable failure.
function firstDifference(a, b) {
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return `pixel (${(i / 3 | 0) % 320}, ${(i / 3 / 320) | 0})`;
  return 'none';
}

test('frames: K single steps while paused are swirlview --iterations K', async (t) => {
  const page = await openRepeated(t);
  if (!page) return;
  await settled(page);
  await page.focus('#screen');
  await page.keyboard.press('Space');
  await page.keyboard.press('r');
  let k = 0;
  for (const want of [1, 3]) {
    for (; k < want; ++k) await page.keyboard.press('.');
    assert.equal(await page.$eval('#frame', (e) => e.textContent), `frame ${want}`);
    const got = await canvasRgb(page), expected = swirlviewRgb(want);
    assert.ok(got.equals(expected), `K = ${want}: first difference at ${firstDifference(got, expected)}`);
  }
  // The README's picture: SWIRLWEB_SCREENSHOT=../../docs/swirlweb.png node --test swirlweb.test.js
  if (process.env.SWIRLWEB_SCREENSHOT) {
    await page.setViewport({ width: 1000, height: 960 });
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    await page.screenshot({ path: process.env.SWIRLWEB_SCREENSHOT, fullPage: true });
  }
});

test('keys: Right twice and Up give 256 1.75, and the download is swirlgen 256 1.75\'s table', async (t) => {
  const page = await openRepeated(t);
  if (!page) return;
  await settled(page);
  const downloads = join(tmp.dir, 'downloads');
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.focus('#screen');
  for (const key of ['ArrowRight', 'ArrowRight', 'ArrowUp']) await page.keyboard.press(key);
  const got = await settled(page);
  assert.deepEqual([got.cang, got.crad], ['256', '1.75']);
  assert.equal(got.search, '?cang=256&crad=1.75');
  const want = swirlgen(['256', '1.75'], tmp.dir);
  assert.equal(got.sha, want.sha);

  await page.click('#download');
  const file = join(downloads, 'vorl.dat');
  for (let i = 0; i < 100 && !(existsSync(file) && statSync(file).size === 128000); ++i) {
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.ok(existsSync(file), 'vorl.dat downloaded');
  assert.ok(readFileSync(file).equals(want.file), 'the downloaded bytes are swirlgen\'s');
});

test('a picture the user picks becomes the source, and swirls as swirlview swirls it', async (t) => {
  const page = await openRepeated(t);
  if (!page) return;
  await settled(page);
  // Colours on the page's six levels, so that they are kept exactly; a
  // pattern unlike its flips and transposes.
  const rgb = Buffer.alloc(320 * 200 * 3);
  for (let y = 0; y < 200; ++y) {
    for (let x = 0; x < 320; ++x) {
      rgb.set([51 * ((x >> 4) % 6), 51 * ((y >> 3) % 6), 51 * (((x + 2 * y) >> 5) % 6)], 3 * (x + 320 * y));
    }
  }
  const picture = join(tmp.dir, 'picked.png');
  writeFileSync(picture, encodePng(320, 200, rgb));

  await page.focus('#screen');
  await page.keyboard.press('Space');
  const input = await page.$('#picture');
  await input.uploadFile(picture);
  await page.waitForFunction(() => document.getElementById('frame').textContent === 'frame 0');
  await page.waitForFunction(() => {
    const d = document.getElementById('screen').getContext('2d').getImageData(0, 0, 1, 1).data;
    return d[0] === 0 && d[1] === 0 && d[2] === 0;  // the pattern's corner, not the card's navy
  });
  const shown = await canvasRgb(page);
  assert.ok(shown.equals(rgb), `the picture as it is: first difference at ${firstDifference(shown, rgb)}`);
  await page.focus('#screen');
  await page.keyboard.press('.');
  const stepped = await canvasRgb(page), expected = swirlviewRgb(1, picture);
  assert.ok(stepped.equals(expected), `one step: first difference at ${firstDifference(stepped, expected)}`);
});

// swirlview's picture of one application of swirlgen's table for cang crad.
function oneApplicationRgb(cang, crad) {
  const table = join(tmp.dir, 'frame.dat');
  writeFileSync(table, swirlgen([cang, crad], tmp.dir).file);
  const out = join(tmp.dir, 'frame.png');
  execFileSync(nativeProgram('swirlview'), ['--output', out, table]);
  return decodePng(readFileSync(out)).rgb;
}

describe('the animation, as swirlplay runs it', () => {
  test('the page starts animated, the picture stays on the screen, and the rate shows once measured', async (t) => {
    const page = await open(t);
    if (!page) return;
    const first = await shown(page);
    assert.equal(first.rate, '', 'no rate before a second has measured it');
    assert.equal(first.mode, 'animating');
    assert.equal(first.pressed.animate, 'true');
    await pastFrame(page, 200);  // fed on itself, the screen is black by frame 92
    const later = await shown(page);
    assert.ok(3 * later.lit >= 320 * 200, `${later.lit} of 64000 pixels lit at frame ${later.frame}`);
    assert.match(later.rate, /^\d+\.\d fps$/);
    assert.notEqual(later.rate, '0.0 fps');
  });

  test('each frame is its own table applied to the source, not to the screen before', async (t) => {
    const page = await open(t);
    if (!page) return;
    await pastFrame(page, 80);
    await page.focus('#screen');
    await page.keyboard.press('Space');
    // A frame due before the pause is shown once its table is in, and the
    // worker then rests.
    await page.waitForFunction(() => document.body.dataset.state === 'ready');
    const s = await shown(page);
    assert.equal(s.mode, 'paused, animating');
    assert.ok(s.params, 'the frame\'s parameters are shown');
    assert.notDeepEqual([s.params.cang, s.params.crad], ['400', '1.5'], `frame ${s.frame} swings`);
    const got = await canvasRgb(page), want = oneApplicationRgb(s.params.cang, s.params.crad);
    assert.ok(got.equals(want), `frame ${s.frame} (${s.params.cang} ${s.params.crad}): first difference at ` +
      firstDifference(got, want));
  });

  test('keys while animating move what it swings about, and stopping returns to the values they set', async (t) => {
    const page = await open(t);
    if (!page) return;
    await pastFrame(page, 10);
    await page.focus('#screen');
    for (const key of ['ArrowRight', 'ArrowRight', 'ArrowUp']) await page.keyboard.press(key);
    const at = (await shown(page)).frame;
    await pastFrame(page, at + 20);
    const s = await shown(page);
    assert.deepEqual([s.cang, s.crad, s.search], ['256', '1.75', '?cang=256&crad=1.75'], 'the keys\' values stay');
    // The frame's parameters on their waves about 256 and 1.75.
    const k = s.frame, cang = Number(s.params.cang), crad = Number(s.params.crad);
    assert.ok(Math.abs(cang - 256 * (1 + 0.5 * Math.sin((2 * Math.PI * k) / 700))) < 1e-9, `frame ${k}: cang ${cang}`);
    assert.ok(Math.abs(crad - (1.75 + 8 * Math.sin((2 * Math.PI * k) / 450))) < 1e-9, `frame ${k}: crad ${crad}`);
    await page.keyboard.press('a');
    const got = await settled(page);
    assert.deepEqual([got.cang, got.crad, got.search], ['256', '1.75', '?cang=256&crad=1.75']);
    assert.equal(got.sha, swirlgen(['256', '1.75'], tmp.dir).sha, 'the table running is the keys\'');
    assert.equal((await shown(page)).params, null, 'no animation frame shown');
  });

  test('the buttons pause, switch to the repeated table and back, and restore, as the keys do', async (t) => {
    const page = await open(t);
    if (!page) return;
    await pastFrame(page, 10);
    await page.click('#pause');
    let s = await shown(page);
    assert.deepEqual([s.mode, s.pressed.pause], ['paused, animating', 'true']);
    await new Promise((r) => setTimeout(r, 300));
    assert.equal((await shown(page)).frame, s.frame, 'paused, the frame stays');

    await page.click('#animate');
    await settled(page);
    s = await shown(page);
    assert.deepEqual([s.mode, s.pressed.animate], ['paused', 'false']);
    await page.click('#restore');
    await page.keyboard.press('.');  // the canvas has the keys after a button
    await page.keyboard.press('.');
    const got = await canvasRgb(page), want = swirlviewRgb(2);
    assert.equal((await shown(page)).frame, 2);
    assert.ok(got.equals(want), `restored, then two steps: first difference at ${firstDifference(got, want)}`);

    await page.click('#animate');
    await page.click('#pause');
    s = await shown(page);
    assert.deepEqual([s.mode, s.pressed.pause, s.pressed.animate], ['animating', 'false', 'true']);
    await pastFrame(page, 10);
  });
});
