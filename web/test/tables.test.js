// swirlweb's tables in a real browser (the system's chromium), against
// swirlgen: for parameters from the address or typed into the fields, the
// page's table digest is swirlgen's, and where swirlgen faults the page
// names the same fault.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { settled, swirlgen } from './harness.js';
import { pageSession } from './page_session.js';

const session = pageSession();
const { openRepeated } = session;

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
      const want = swirlgen([cang, crad], session.tmp.dir);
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
      assert.equal(got.sha, swirlgen([cang, crad], session.tmp.dir).sha, `${cang} ${crad}`);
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
      assert.equal(swirlgen([cang, crad], session.tmp.dir).fault, name, 'swirlgen itself');
      assert.equal(got.fault, name);
      assert.equal(got.sha, '');
      assert.equal(await page.$eval('#download', (b) => b.disabled), true, 'no table to download');
    });
  }
});
