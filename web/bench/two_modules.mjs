// Two builds' modules timed against each other in one node process (not a
// test): for each pair CANG CRAD, ROUNDS computations with each module in
// turn, the table into the module's memory; prints each one's median time
// in ms after the first quarter of the rounds (at most 50), the median of
// the paired ratios second / first, and whether the two tables agree (both
// modules loaded by the first build's swirl_module.js). For
// a change's effect in the engine alone, without the native timer and the
// browser of table_time.mjs beside it; pinned to one processor
// (taskset -c N) the ratios are steadier.
//
//   node web/bench/two_modules.mjs BEFORE_WEB_DIR NOW_WEB_DIR ROUNDS CANG CRAD [CANG CRAD ...]
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const [first, second] = [process.argv[2], process.argv[3]].map((d) => d && resolve(d));
const rounds = Math.max(4, Number(process.argv[4] ?? 400));
const pairs = [];
for (let i = 5; i + 1 < process.argv.length; i += 2) pairs.push([process.argv[i], process.argv[i + 1]]);
if (!first || !second || !pairs.length) {
  console.error('usage: two_modules.mjs BEFORE_WEB_DIR NOW_WEB_DIR ROUNDS CANG CRAD [CANG CRAD ...]');
  process.exit(2);
}

const { Swirl } = await import(pathToFileURL(join(first, 'swirl_module.js')));
const modules = [];
for (const dir of [first, second]) modules.push(await Swirl.load(readFileSync(join(dir, 'swirl.wasm'))));
const median = (v) => [...v].sort((x, y) => x - y)[v.length >> 1];
const skip = Math.min(50, rounds >> 2);

for (const [c, r] of pairs) {
  const runs = modules.map((s) => {
    const cang = s.readParam(c), crad = s.readParam(r);
    return () => {
      const t0 = performance.now();
      s.x.swirl_table(cang, crad, s.table_ptr, s.index_ptr);
      return performance.now() - t0;
    };
  });
  const times = [[], []];
  const ratios = [];
  for (let k = 0; k < rounds; ++k) {
    const a = runs[0](), b = runs[1]();
    if (k < skip) continue;
    times[0].push(a);
    times[1].push(b);
    ratios.push(b / a);
  }
  const [ta, tb] = modules.map((s) => new Uint16Array(s.memory.buffer, s.table_ptr, 64000));
  const same = ta.every((v, i) => v === tb[i]);
  console.log(`${c} ${r}`.padEnd(18) + `before ${median(times[0]).toFixed(4)}  now ${median(times[1]).toFixed(4)}  ` +
              `now/before ${median(ratios).toFixed(3)}  ${same ? 'tables the same' : 'TABLES DIFFER'}`);
}
