// swirlweb's screen in a real browser (the system's chromium), against
// the native programs: single steps are swirlview's iterations, the keys
// swirlplay's with the download swirlgen's file, and a picked picture
// becomes the source and swirls as swirlview swirls it.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { canvasRgb, encodePng, settled, swirlgen, swirlviewRgb } from './harness.js';
import { firstDifference, pageSession } from './page_session.js';

const session = pageSession();
const { openRepeated } = session;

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
    const got = await canvasRgb(page), expected = swirlviewRgb(want, session.tmp.dir);
    assert.ok(got.equals(expected), `K = ${want}: first difference at ${firstDifference(got, expected)}`);
  }
  // The README's picture: SWIRLWEB_SCREENSHOT=../../docs/swirlweb.png node --test screen.test.js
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
  const downloads = join(session.tmp.dir, 'downloads');
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.focus('#screen');
  for (const key of ['ArrowRight', 'ArrowRight', 'ArrowUp']) await page.keyboard.press(key);
  const got = await settled(page);
  assert.deepEqual([got.cang, got.crad], ['256', '1.75']);
  assert.equal(got.search, '?cang=256&crad=1.75');
  const want = swirlgen(['256', '1.75'], session.tmp.dir);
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
  const picture = join(session.tmp.dir, 'picked.png');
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
  const stepped = await canvasRgb(page), expected = swirlviewRgb(1, session.tmp.dir, picture);
  assert.ok(stepped.equals(expected), `one step: first difference at ${firstDifference(stepped, expected)}`);
});
