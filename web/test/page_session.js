// What each of swirlweb's test files does with the page: its browser,
// server and scratch folder for the file's cases, the page opened in a new
// tab (failing the case on any error in the page), and what the screen
// shows. Where chromium cannot start, every case skips and says why.
import assert from 'node:assert/strict';
import { after, before } from 'node:test';
import { launch, scratch, serve } from './harness.js';

// The file's session: {tmp, open, openRepeated}, tmp once the file's cases
// start.
export function pageSession() {
  const session = {};
  let server, browser, skip;

  before(async () => {
    session.tmp = scratch();
    server = await serve();
    ({ browser, skip } = await launch());
    if (skip) console.log(`swirlweb tests skipped: ${skip}`);
  });

  after(async () => {
    await browser?.close();
    await server?.close();
    session.tmp?.remove();
  });

  // The page at the address with query, loaded; null where the case skips.
  session.open = async (t, query = '') => {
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
  };

  // The page switched from its animated start to the table applied again
  // and again, with a as a user presses it.
  session.openRepeated = async (t, query = '') => {
    const page = await session.open(t, query);
    if (!page) return null;
    await page.focus('#screen');
    await page.keyboard.press('a');
    await page.waitForFunction(() => !document.getElementById('mode').textContent.includes('animating'));
    return page;
  };

  return session;
}

// What the screen shows: the frame number, the mode, the parameters of the
// animation frame on it ({cang, crad} as the page's text, or null), the
// fields, the address and the canvas's lit (not black) pixels, all at once.
export function shown(page) {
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
export async function pastFrame(page, k) {
  await page.waitForFunction((k) => Number(document.getElementById('frame').textContent.replace('frame ', '')) > k,
    { timeout: 30000 }, k);
}

// Where two screens first differ, for a readable failure.
export function firstDifference(a, b) {
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return `pixel (${(i / 3 | 0) % 320}, ${(i / 3 / 320) | 0})`;
  return 'none';
}
