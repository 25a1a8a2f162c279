// swirlweb's benchmark (not a test): the time one table takes with the
// page's own module (swirl_module.js and swirl.wasm) in node and in the
// system's chromium, beside the native library's swirl_table, for the
// default and the classes of parameters that cost the exact table most.
// Each is the median of ROUNDS computations after WARMUP more (which let
// the engine compile the module's hot code fully), in ms, with the
// fastest; then the ratios of the medians node / native and chromium /
// native (native timed before the engines and after, the lower median
// kept). Given BEFORE, another build's web folder, its swirl.wasm is
// timed too, in turns with this one's, and the median of the paired ratios
// now / before is printed for each engine.
//
//   cd web/test && npm ci && node ../bench/table_time.mjs [ROUNDS] [WARMUP] [BEFORE]
//
// It loads the module of SWIRL_WEB_DIR (default build-wasm/web) and links
// its native timer against the libraries of SWIRL_NATIVE_DIR (default build).
import { execFileSync } from 'node:child_process';
import { lstatSync, readdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { launch, nativeDir, scratch, serve, webDir } from '../test/harness.js';

const rounds = Math.max(1, Number(process.argv[2] ?? 31));
const warmup = Math.max(0, Number(process.argv[3] ?? 20));
const beforeDir = process.argv[4] && resolve(process.argv[4]);
// As swirlgen's arguments; bench/ratio_bench.cc times the same classes.
const pairs = [
  ['400', '1.5'], ['400', '2000000'], ['inf', '0'], ['1e-16', '3'], ['0.01', '140000'], ['-0.5', '1e12'],
  ['-400', '1e17'], ['1e10', '5e18'], ['-1e5', '5e18'], ['-1e16', '-9.2e18'], ['1e30', '-9.2e18'],
];

// Runs in node and, as its source, in the page alike: each module loaded
// from its bytes, each pair read by the library's own reader, its table
// computed into the module's memory (no copy out), warmed up, then timed,
// the modules taking turns round by round so that the machine's load falls
// on both alike. Returns per pair each module's fastest and median, and the
// median of the paired ratios first module / second.
async function timeModule(Swirl, wasms, pairs, rounds, warmup) {
  const modules = [];
  for (const wasm of wasms) modules.push(await Swirl.load(wasm));
  const median = (v) => [...v].sort((a, b) => a - b)[v.length >> 1];
  return pairs.map(([c, r]) => {
    const runs = modules.map((s) => {
      const cang = s.readParam(c), crad = s.readParam(r);
      return () => s.x.swirl_table(cang, crad, s.table_ptr, s.index_ptr);
    });
    for (let i = 0; i < warmup; ++i) runs.forEach((run) => run());
    const ms = runs.map(() => []);
    for (let i = 0; i < rounds; ++i) {
      runs.forEach((run, k) => {
        const t0 = performance.now();
        run();
        ms[k].push(performance.now() - t0);
      });
    }
    return { times: ms.map((m) => ({ min: Math.min(...m), median: median(m) })), fault: runs[0]() !== 0,
             ratio: ms.length > 1 ? median(ms[0].map((t, i) => t / ms[1][i])) : undefined };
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

// The native timer, built against the native tree's libraries.
function nativeTimer(dir) {
  const libs = ['libswirl.a', 'libswirl_wide.a'].map((n) => find(nativeDir, n)).filter(Boolean);
  if (!libs.length) throw new Error(`${nativeDir}: no libswirl.a; build the native tree first`);
  const timer = join(dir, 'native_table_time');
  const repo = fileURLToPath(new URL('../..', import.meta.url));
  execFileSync('c++', ['-O2', '-std=c++17', '-I', join(repo, 'include'),
    fileURLToPath(new URL('native_table_time.cc', import.meta.url)), ...libs, '-o', timer]);
  return timer;
}

function timeNative(timer) {
  return execFileSync(timer, [String(rounds), ...pairs.flat()], { encoding: 'utf8' }).trim().split('\n')
    .map((line) => {
      const [, , min, median] = line.split(' ');
      return { min: Number(min), median: Number(median) };
    });
}

async function timeChromium(wasmsBefore) {
  const { browser, skip } = await launch();
  if (skip) return { skip };
  const server = await serve();
  try {
    const page = await browser.newPage();
    // The module's own file as the document: the page's origin, served
    // cross-origin isolated (a fine timer), and no animation beside it.
    await page.goto(`${server.url}swirl_module.js`);
    const result = await page.evaluate(async (source, before, pairs, rounds, warmup) => {
      const time = new Function(`return ${source}`)();
      const { Swirl } = await import('./swirl_module.js');
      const wasms = [await (await fetch('./swirl.wasm')).arrayBuffer(),
        ...before.map((b64) => Uint8Array.from(atob(b64), (ch) => ch.charCodeAt(0)))];
      return { out: await time(Swirl, wasms, pairs, rounds, warmup), isolated: self.crossOriginIsolated };
    }, timeModule.toString(), wasmsBefore.map((b) => b.toString('base64')), pairs, rounds, warmup);
    return { ...result, version: await browser.version() };
  } finally {
    await browser.close();
    await server.close();
  }
}

const tmp = scratch();
try {
  // Native runs in a process of its own, so it cannot take turns with the
  // engines: it is timed before them and after, and the lower median of
  // the two, the one less disturbed by the machine's load, is kept.
  const timer = nativeTimer(tmp.dir);
  const nativeFirst = timeNative(timer);
  const before = beforeDir ? [readFileSync(join(beforeDir, 'swirl.wasm'))] : [];
  const { Swirl } = await import(pathToFileURL(join(webDir, 'swirl_module.js')));
  const node = await timeModule(Swirl, [readFileSync(join(webDir, 'swirl.wasm')), ...before], pairs, rounds, warmup);
  const chromium = await timeChromium(before);
  const native = timeNative(timer).map((n, i) => (n.median < nativeFirst[i].median ? n : nativeFirst[i]));

  console.log(`table computation, ms: median (fastest) of ${rounds} after ${warmup}; node ${process.version}, ` +
              (chromium.skip ? `chromium skipped: ${chromium.skip}`
                : `${chromium.version}${chromium.isolated ? '' : ' (timer coarsened: not cross-origin isolated)'}`));
  if (beforeDir) console.log(`now: ${join(webDir, 'swirl.wasm')}; before: ${join(beforeDir, 'swirl.wasm')}`);
  const f = (x) => (x ? `${x.median.toFixed(3)} (${x.min.toFixed(3)})` : '-');
  const ratio = (x, n) => (x ? (x.median / n.median).toFixed(1) : '-');
  const paired = (x) => (x ? x.ratio.toFixed(2) : '-');
  console.log('pair'.padEnd(18) + 'native'.padEnd(18) + 'node'.padEnd(18) + 'chromium'.padEnd(18) +
              'node/native'.padEnd(13) + 'chromium/native' +
              (beforeDir ? '  node before'.padEnd(19) + 'chromium before'.padEnd(19) + 'node now/before  chromium now/before'
                : ''));
  pairs.forEach(([c, r], i) => {
    const n = native[i], w = node[i], b = chromium.out?.[i];
    console.log(`${c} ${r}${w.fault ? ' (fault)' : ''}`.padEnd(18) + f(n).padEnd(18) + f(w.times[0]).padEnd(18) +
                f(b?.times[0]).padEnd(18) + ratio(w.times[0], n).padEnd(13) + ratio(b?.times[0], n).padEnd(17) +
                (beforeDir ? `  ${f(w.times[1]).padEnd(17)}${f(b?.times[1]).padEnd(19)}${paired(w).padEnd(17)}${paired(b)}`
                  : ''));
  });
} finally {
  tmp.remove();
}
