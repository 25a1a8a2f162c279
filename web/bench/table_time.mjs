// swirlweb's benchmark (not a test): the time one table takes with the
// page's own module (swirl_module.js and swirl.wasm) in node and in the
// system's chromium, beside the native library's swirl_table, for the
// default and the classes of parameters that cost the exact table most.
// Each is the median of ROUNDS computations after WARMUP more (which let
// the engine compile the module's hot code fully), in ms, with the
// fastest. The native library runs in a process of its own that computes
// on request, so it takes turns with each engine round by round, as the
// modules take turns with each other: the load of the machine falls on
// both sides of a ratio alike. The ratios module / native printed are the
// medians of those paired ratios; native's column is its median over both
// engines' rounds. Given BEFORE, another build's web folder, its swirl.wasm
// is timed too, in the same turns, and the median of the paired ratios
// now / before is printed for each engine.
//
//   cd web/test && npm ci && node ../bench/table_time.mjs [ROUNDS] [WARMUP] [BEFORE]
//
// It loads the module of SWIRL_WEB_DIR (default build-wasm/web) and links
// its native timer against the libraries of SWIRL_NATIVE_DIR (default build).
import { execFileSync, spawn } from 'node:child_process';
import { lstatSync, readdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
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
// from its bytes, each pair read by the library's own reader. run(i, n)
// computes pair i n times with each module in turn, the table into the
// module's memory (no copy out), and gives each module's last time.
async function modules(Swirl, wasms, pairs) {
  const loaded = [];
  for (const wasm of wasms) loaded.push(await Swirl.load(wasm));
  const runs = pairs.map(([c, r]) => loaded.map((s) => {
    const cang = s.readParam(c), crad = s.readParam(r);
    return () => s.x.swirl_table(cang, crad, s.table_ptr, s.index_ptr);
  }));
  return {
    run(i, n) {
      const last = runs[i].map(() => 0);
      for (let k = 0; k < n; ++k) {
        runs[i].forEach((run, m) => {
          const t0 = performance.now();
          run();
          last[m] = performance.now() - t0;
        });
      }
      return last;
    },
    fault: (i) => runs[i][0]() !== 0,
  };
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

// The native timer, built against the native tree's libraries and started
// with every pair; run(i, n) asks it for n computations of pair i and
// resolves to the last one's time.
function nativeTimer(dir) {
  const libs = ['libswirl.a', 'libswirl_wide.a'].map((n) => find(nativeDir, n)).filter(Boolean);
  if (!libs.length) throw new Error(`${nativeDir}: no libswirl.a; build the native tree first`);
  const timer = join(dir, 'native_table_time');
  const repo = fileURLToPath(new URL('../..', import.meta.url));
  execFileSync('c++', ['-O2', '-std=c++17', '-I', join(repo, 'include'),
    fileURLToPath(new URL('native_table_time.cc', import.meta.url)), ...libs, '-o', timer]);
  const child = spawn(timer, pairs.flat(), { stdio: ['pipe', 'pipe', 'inherit'] });
  const answers = createInterface({ input: child.stdout })[Symbol.asyncIterator]();
  return {
    async run(i, n) {
      child.stdin.write(`${i} ${n}\n`);
      const { value, done } = await answers.next();
      if (done) throw new Error(`${timer}: ended before answering`);
      return Number(value);
    },
    close: () => child.stdin.end(),
  };
}

const median = (v) => [...v].sort((a, b) => a - b)[v.length >> 1];
const summary = (v) => ({ min: Math.min(...v), median: median(v) });

// One engine (run and fault as modules() gives them, maybe through the
// page) and the native timer taking turns, pair by pair: both warmed up,
// then a round of the engine's modules and a computation of native's, in
// turn. Gives per pair each module's times, native's, the median of the
// paired ratios first module / native and, with two modules, first / second.
async function timeEngine(engine, native) {
  const out = [];
  for (let i = 0; i < pairs.length; ++i) {
    await engine.run(i, warmup);
    await native.run(i, warmup);
    const ms = [];
    const nativeMs = [];
    for (let k = 0; k < rounds; ++k) {
      ms.push(await engine.run(i, 1));
      nativeMs.push(await native.run(i, 1));
    }
    out.push({
      times: ms[0].map((_, m) => summary(ms.map((t) => t[m]))),
      native: nativeMs,
      overNative: median(ms.map((t, k) => t[0] / nativeMs[k])),
      ratio: ms[0].length > 1 ? median(ms.map((t) => t[0] / t[1])) : undefined,
      fault: await engine.fault(i),
    });
  }
  return out;
}

async function timeChromium(wasmsBefore, native) {
  const { browser, skip } = await launch();
  if (skip) return { skip };
  const server = await serve();
  try {
    const page = await browser.newPage();
    // The module's own file as the document: the page's origin, served
    // cross-origin isolated (a fine timer), and no animation beside it.
    await page.goto(`${server.url}swirl_module.js`);
    const isolated = await page.evaluate(async (source, before, pairs) => {
      const make = new Function(`return ${source}`)();
      const { Swirl } = await import('./swirl_module.js');
      const wasms = [await (await fetch('./swirl.wasm')).arrayBuffer(),
        ...before.map((b64) => Uint8Array.from(atob(b64), (ch) => ch.charCodeAt(0)))];
      self.bench = await make(Swirl, wasms, pairs);
      return self.crossOriginIsolated;
    }, modules.toString(), wasmsBefore.map((b) => b.toString('base64')), pairs);
    const engine = {
      run: (i, n) => page.evaluate((i, n) => self.bench.run(i, n), i, n),
      fault: (i) => page.evaluate((i) => self.bench.fault(i), i),
    };
    return { out: await timeEngine(engine, native), isolated, version: await browser.version() };
  } finally {
    await browser.close();
    await server.close();
  }
}

const tmp = scratch();
let native;
try {
  native = nativeTimer(tmp.dir);
  const before = beforeDir ? [readFileSync(join(beforeDir, 'swirl.wasm'))] : [];
  const { Swirl } = await import(pathToFileURL(join(webDir, 'swirl_module.js')));
  const inNode = await modules(Swirl, [readFileSync(join(webDir, 'swirl.wasm')), ...before], pairs);
  const node = await timeEngine({ run: async (i, n) => inNode.run(i, n), fault: async (i) => inNode.fault(i) }, native);
  const chromium = await timeChromium(before, native);

  console.log(`table computation, ms: median (fastest) of ${rounds} after ${warmup}, native in turns with each ` +
              `engine; node ${process.version}, ` +
              (chromium.skip ? `chromium skipped: ${chromium.skip}`
                : `${chromium.version}${chromium.isolated ? '' : ' (timer coarsened: not cross-origin isolated)'}`));
  if (beforeDir) console.log(`now: ${join(webDir, 'swirl.wasm')}; before: ${join(beforeDir, 'swirl.wasm')}`);
  const f = (x) => (x ? `${x.median.toFixed(3)} (${x.min.toFixed(3)})` : '-');
  const over = (x) => (x ? x.overNative.toFixed(1) : '-');
  const paired = (x) => (x ? x.ratio.toFixed(2) : '-');
  console.log('pair'.padEnd(18) + 'native'.padEnd(18) + 'node'.padEnd(18) + 'chromium'.padEnd(18) +
              'node/native'.padEnd(13) + 'chromium/native' +
              (beforeDir ? '  node before'.padEnd(19) + 'chromium before'.padEnd(19) + 'node now/before  chromium now/before'
                : ''));
  pairs.forEach(([c, r], i) => {
    const w = node[i], b = chromium.out?.[i];
    const n = summary([...w.native, ...(b?.native ?? [])]);
    console.log(`${c} ${r}${w.fault ? ' (fault)' : ''}`.padEnd(18) + f(n).padEnd(18) + f(w.times[0]).padEnd(18) +
                f(b?.times[0]).padEnd(18) + over(w).padEnd(13) + over(b).padEnd(17) +
                (beforeDir ? `  ${f(w.times[1]).padEnd(17)}${f(b?.times[1]).padEnd(19)}${paired(w).padEnd(17)}${paired(b)}`
                  : ''));
  });
} finally {
  native?.close();
  tmp.remove();
}
