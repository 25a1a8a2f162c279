// swirlweb's benchmark (not a test): the time one table takes in the
// browser's table worker (the library as WebAssembly, in the system's
// chromium) beside the native library's, for the default and the slowest
// classes of parameters. Prints the fastest and the median of ROUNDS
// computations each, in ms, and the ratio of the medians.
//
//   cd web/test && npm ci && node ../bench/table_time.mjs [ROUNDS]
//
// It serves SWIRL_WEB_DIR (default build-wasm/web) and links its native
// timer against the libraries of SWIRL_NATIVE_DIR (default build).
import { execFileSync } from 'node:child_process';
import { lstatSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, nativeDir, scratch, serve } from '../test/harness.js';

const rounds = Number(process.argv[2] ?? 20);
const pairs = [
  ['400', '1.5'], ['400', '2000000'], ['inf', '0'], ['4.7908143109470272e+17', '0'], ['1e-16', '3'],
  ['1e-300', '1.5'], ['0.01', '140000'], ['400', '1e12'], ['inf', '3e15'],
];

function find(dir, name) {
  for (const e of readdirSync(dir)) {
    const p = join(dir, e);
    if (e === name) return p;
    // lstat: the packaging tree under build/ holds links that lead nowhere.
    if (lstatSync(p).isDirectory() && e !== 'CMakeFiles' && e !== '_CPack_Packages') {
      const q = find(p, name);
      if (q) return q;
    }
  }
  return null;
}

const tmp = scratch();
try {
  const libs = ['libswirl.a', 'libswirl_wide.a'].map((n) => find(nativeDir, n)).filter(Boolean);
  if (!libs.length) throw new Error(`${nativeDir}: no libswirl.a; build the native tree first`);
  const timer = join(tmp.dir, 'native_table_time');
  const repo = fileURLToPath(new URL('../..', import.meta.url));
  execFileSync('c++', ['-O2', '-std=c++17', '-I', join(repo, 'include'),
    fileURLToPath(new URL('native_table_time.cc', import.meta.url)), ...libs, '-o', timer]);
  const native = new Map(execFileSync(timer, [String(rounds), ...pairs.flat()], { encoding: 'utf8' })
    .trim().split('\n').map((line) => {
      const [cang, crad, min, median] = line.split(' ');
      return [`${cang} ${crad}`, { min: Number(min), median: Number(median) }];
    }));

  const server = await serve();
  const { browser, skip } = await launch();
  if (skip) throw new Error(skip);
  const page = await browser.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => window.swirlweb !== undefined, { timeout: 30000 });
  // The page's own animation would compute a table every frame beside the
  // ones measured; the repeated table computes none.
  await page.evaluate(() => window.swirlweb.setAnimated(false));
  const version = await browser.version();
  const web = await page.evaluate(async (pairs, rounds) => {
    const worker = new Worker('table_worker.js', { type: 'module' });
    const ask = (cang, crad) => new Promise((ok) => {
      worker.onmessage = (e) => ok(e.data);
      worker.postMessage({ id: 0, cang, crad, repeat: rounds });
    });
    const out = [];
    for (const [c, r] of pairs) {
      const cang = window.swirlweb.swirl.readParam(c) ?? 400, crad = window.swirlweb.swirl.readParam(r) ?? 1.5;
      await ask(cang, crad);  // the first computation compiles the code it takes
      const { ms, median, fault } = await ask(cang, crad);
      out.push({ min: ms, median, fault });
    }
    worker.terminate();
    return { out, isolated: self.crossOriginIsolated };
  }, pairs, rounds);
  await browser.close();
  await server.close();

  console.log(`table computation, ms: fastest / median of ${rounds}; ${version}` +
              `${web.isolated ? '' : ' (timer coarsened: not cross-origin isolated)'}`);
  console.log('pair'.padEnd(30) + 'browser (wasm)'.padEnd(20) + 'native'.padEnd(20) + 'median ratio');
  pairs.forEach(([c, r], i) => {
    const w = web.out[i], n = native.get(`${c} ${r}`);
    const f = (x) => `${x.min.toFixed(3)} / ${x.median.toFixed(3)}`;
    console.log(`${c} ${r}${w.fault ? ` (${w.fault})` : ''}`.padEnd(30) + f(w).padEnd(20) + f(n).padEnd(20) +
                (w.median / n.median).toFixed(1));
  });
} finally {
  tmp.remove();
}
