// swirlweb's animation in a real browser (the system's chromium), as
// swirlplay runs it: each frame is its own table applied to the source, as
// swirlview shows it; the keys move what the waves swing about; the
// buttons do what the keys do.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { canvasRgb, oneApplicationRgb, settled, swirlgen, swirlviewRgb } from './harness.js';
import { firstDifference, pageSession, pastFrame, shown } from './page_session.js';

const session = pageSession();
const { open } = session;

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
    const got = await canvasRgb(page), want = oneApplicationRgb(s.params.cang, s.params.crad, session.tmp.dir);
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
    assert.equal(got.sha, swirlgen(['256', '1.75'], session.tmp.dir).sha, 'the table running is the keys\'');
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
    const got = await canvasRgb(page), want = swirlviewRgb(2, session.tmp.dir);
    assert.equal((await shown(page)).frame, 2);
    assert.ok(got.equals(want), `restored, then two steps: first difference at ${firstDifference(got, want)}`);

    await page.click('#animate');
    await page.click('#pause');
    s = await shown(page);
    assert.deepEqual([s.mode, s.pressed.pause, s.pressed.animate], ['animating', 'false', 'true']);
    await pastFrame(page, 10);
  });
});
