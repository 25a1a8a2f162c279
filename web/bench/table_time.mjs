// swirlweb's benchmark (not a test): the time one table takes with the
// page's own module (swirl_module.js and swirl.wasm) in node and in the
// system's chromium, beside the native library's swirl_table, for the
// default and the classes of parameters that cost the exact table most.
// Each is the median of ROUNDS computations after WARMUP more (which let
// the engine compile the module's hot code fully), in ms, with the
// fastest; then the ratios of the medians node / native and chromium /
// native.
//
//   cd web/test && npm ci && node ../bench/table_time.mjs [ROUNDS] [WARMUP]
//
// It loads the module of SWIRL_WEB_DIR (default build-wasm/web) and links
// its native timer against the libraries of SWIRL_NATIVE_DIR (default build).
import { execFileSync } from 'node:child_process';
import { lstatSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { launch, nativeDir, scratch, serve, webDir } from '../test/harness.js';

const rounds = Math.max(1, Number(process.argv[2] ?? 31));
const warmup = Math.max(0, Number(process.argv[3] ?? 20));
// As swirlgen's arguments; bench/ratio_bench.cc times the same classes.
const pairs = [
  ['400', '1.5'], ['400', '2000000'], ['inf', '0'], ['1e-16', '3'], ['0.01', '140000'], ['-0.5', '1e12'],
  ['-400', '1e17'], ['1e10', '5e18'], ['-1e5', '5e18'], ['-1e16', '-9.2e18'], ['1e30', '-9.2e18'],
];

// Runs in node and, as its source, in the page alike: the module loaded
// from its bytes, each pair read by the library's own reader, its table
// computed into the module's memory (no copy out), warmed up, then timed.
async function timeModule(Swirl, wasm, pairs, rounds, warmup) {
  const s = await Swirl.load(wasm);
  return pairs.map(([c, r]) => {
    const cang = s.readParam(c), crad = s.readParam(r);
    const run = () => s.x.swirl_table(cang, crad, s.table_ptr, s.index_ptr);
    for (let i = 0; i < warmup; ++i) run();
    const ms = [];
    for (let i = 0; i < rounds; ++i) {
      const t0 = performance.now();
      run();
      ms.push(performance.now() - t0);
    }
    ms.sort((a, b) => a - b);
    return { min: ms[0], median: ms[ms.length >> 1], fault: run() !== 0 };
  });
}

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

function timeNative(dir) {
  const libs = ['libswirl.a', 'libswirl_wide.a'].map((n) => find(nativeDir, n)).filter(Boolean);
  if (!libs.length) throw new Error(`${nativeDir}: no libswirl.a; build the native tree first`);
  const timer = join(dir, 'native_table_time');
  const repo = fileURLToPath(new URL('../..', import.meta.url));
  execFileSync('c++', ['-O2', '-std=c++17', '-I', join(repo, 'include'),
    fileURLToPath(new URL('native_table_time.cc', import.meta.url)), ...libs, '-o', timer]);
  return execFileSync(timer, [String(rounds), ...pairs.flat()], { encoding: 'utf8' }).trim().split('\n')
    .map((line) => {
      const [, , min, median] = line.split(' ');
      return { min: Number(min), median: Number(median) };
    });
}

async function timeChromium() {
  const { browser, skip } = await launch();
  if (skip) return { skip };
  const server = await serve();
  try {
    const page = await browser.newPage();
    // The module's own file as the document: the page's origin, served
    // cross-origin isolated (a fine timer), and no animation beside it.
    await page.goto(`${server.url}swirl_module.js`);
    const result = await page.evaluate(async (source, pairs, rounds, warmup) => {
      const time = new Function(`return ${source}`)();
      const { Swirl } = await import('./swirl_module.js');
      const wasm = await (await fetch('./swirl.wasm')).arrayBuffer();
      return { out: await time(Swirl, wasm, pairs, rounds, warmup), isolated: self.crossOriginIsolated };
    }, timeModule.toString(), pairs, rounds, warmup);
    return { ...result, version: await browser.version() };
  } finally {
    await browser.close();
    await server.close();
  }
}

const tmp = scratch();
try {
  const native = timeNative(tmp.dir);
  const { Swirl } = await import(pathToFileURL(join(webDir, 'swirl_module.js')));
  const node = await timeModule(Swirl, readFileSync(join(webDir, 'swirl.wasm')), pairs, rounds, warmup);
  const chromium = await timeChromium();

  console.log(`table computation, ms: median (fastest) of ${rounds} after ${warmup}; node ${process.version}, ` +
              (chromium.skip ? `chromium skipped: ${chromium.skip}`
                : `${chromium.version}${chromium.isolated ? '' : ' (timer coarsened: not cross-origin isolated)'}`));
  const f = (x) => (x ? `${x.median.toFixed(3)} (${x.min.toFixed(3)})` : '-');
  const ratio = (x, n) => (x ? (x.median / n.median).toFixed(1) : '-');
  console.log('pair'.padEnd(18) + 'native'.padEnd(18) + 'node'.padEnd(18) + 'chromium'.padEnd(18) +
              'node/native'.padEnd(13) + 'chromium/native');
  pairs.forEach(([c, r], i) => {
    const n = native[i], w = node[i], b = chromium.out?.[i];
    console.log(`${c} ${r}${w.fault ? ' (fault)' : ''}`.padEnd(18) + f(n).padEnd(18) + f(w).padEnd(18) +
                f(b).padEnd(18) + ratio(w, n).padEnd(13) + ratio(b, n));
  });
} finally {
  tmp.remove();
}
