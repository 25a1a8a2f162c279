// swirlweb: the effect as swirlplay runs it, in a page. It starts animated:
// the parameters swing about those of the fields, and every frame is a new
// table applied to the source. Repeated, every frame the table is applied to
// the screen and the result becomes the next screen. The keys, the buttons
// and the two fields change what runs, and the table worker computes each
// new table while the old one goes on running. This module holds the two
// modes and the tables they run; the modules it imports, the rest.
import { Swirl } from './swirl_module.js';
import { el } from './elements.js';
import { Fields, formatParam } from './fields.js';
import { Canvas } from './canvas.js';
import { FrameClock, wave } from './animation.js';
import { TableRequests } from './table_requests.js';
import { testCard, readPicture, bindPictureInput } from './picture.js';
import { bindKeys } from './keys.js';

class Page {
  constructor(swirl) {
    this.swirl = swirl;
    this.canvas = new Canvas(swirl);
    this.clock = new FrameClock(performance.now());
    this.frameCount = 0;
    this.paused = false;
    this.hasTable = false;
    this.fault = '';
    this.current = null;     // the shown table: {bytes, sha256}, once known
    this.modeStart = 0;      // the id of the first request since the animation started or stopped
    // The animation: {k: the frame asked for, ready: its result once in,
    // owed: shown as soon as it is, shown: the parameters on the screen}.
    this.animation = null;
    this.tables = new TableRequests((r) => this.tableDone(r), (text) => this.say(text));
    this.useTestCard();
    this.fields = new Fields(swirl);
    // Animated from the start: fed on itself, the screen wears away to the
    // background within two seconds.
    this.setAnimated(true);
  }

  say(text) { el.note.textContent = text; }

  // ---- the source picture

  setSource(source) {
    this.canvas.setSource(source);
    this.restore();
  }

  useTestCard() { this.setSource(testCard(this.swirl)); }

  async usePicture(file) {
    try {
      this.setSource(await readPicture(file));
      this.say('');
    } catch (e) {
      this.say(`${file.name}: cannot be read as a picture`);
    }
  }

  // ---- the screen

  // The source on the screen at frame 0 (animated: the animation from its
  // start).
  restore() {
    this.canvas.restore();
    this.frameCount = 0;
    if (this.animation) this.setAnimated(true);
    this.draw();
  }

  // One frame. Animated: the next table of the animation applied to the
  // source, at once if it is ready, else as soon as it is.
  step() {
    if (this.animation) {
      if (this.animation.ready) this.showNext();
      else this.animation.owed = true;
      return;
    }
    if (!this.hasTable) return;
    this.canvas.applyToScreen();
    ++this.frameCount;
    this.clock.shown();
  }

  draw() {
    this.canvas.draw();
    el.frame.textContent = `frame ${this.frameCount}`;
    el.mode.textContent = [this.paused && 'paused', this.animation && 'animating'].filter(Boolean).join(', ');
    const shown = this.animation?.shown;
    el.shown.textContent = shown ? `cang ${formatParam(shown.cang)}, crad ${formatParam(shown.crad)}` : '';
    el.pause.setAttribute('aria-pressed', String(this.paused));
    el.animate.setAttribute('aria-pressed', String(Boolean(this.animation)));
  }

  // The frames due by now; animated, at most one, as each waits for its
  // own table.
  tick(now) {
    if (!this.paused && (this.hasTable || this.animation)) {
      for (let n = this.clock.due(now, Boolean(this.animation)); n > 0; --n) this.step();
      this.draw();
    } else {
      this.clock.idle(now);
    }
    this.clock.measure(now, this.paused);
    requestAnimationFrame((t) => this.tick(t));
  }

  setPaused(on) {
    this.paused = on;
    this.clock.restartRate(performance.now());
    this.draw();
  }

  // ---- the parameters and their tables

  // New parameters from a key. The fields always hold the parameters the
  // keys and the typing set; the animation swings about them and shows its
  // own apart.
  setParams(p) {
    this.fields.set(p);
    this.paramsChanged();
  }

  // Repeated, the new parameters' table is asked for at once; animated, the
  // next frame takes them up.
  paramsChanged() {
    if (this.animation) return;
    this.current = null;
    this.fault = '';
    this.showTable();
    this.tables.ask(this.fields.params);
  }

  // A table is done. One from before the animation started or stopped
  // belongs to the other mode. Repeated, one for parameters since changed
  // again is still nearer than the one running, so it runs; its fault
  // counts only if current. Animated, the newest is the next frame's.
  tableDone(r) {
    if (r.error) {
      this.say(`table worker: ${r.error}`);
    } else if (r.id >= this.modeStart && this.animation) {
      if (r.id === this.tables.asked) {
        this.animation.ready = r;
        if (this.animation.owed) this.showNext();
      }
    } else if (r.id >= this.modeStart) {
      if (!r.fault) {
        this.swirl.useTable(r.table);
        this.hasTable = true;
      }
      if (r.id === this.tables.asked) this.showFault(r);
    }
    this.showTable();
  }

  // The table on the screen: its digest and bytes, or its fault.
  showFault(r) {
    this.fault = r.fault;
    this.current = r.fault ? null : { bytes: r.bytes, sha256: r.sha256 };
    el.tableTime.textContent = `${r.ms.toFixed(2)} ms in WebAssembly`;
    if (!r.fault && r.sha256 === null) this.say('SHA-256 needs a secure context: localhost, 127.0.0.1 or https');
  }

  showTable() {
    el.sha.textContent = this.current?.sha256 ?? '';
    el.fault.textContent = this.fault;
    el.download.disabled = !this.current;
  }

  downloadTable() {
    if (!this.current) return;
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([this.current.bytes], { type: 'application/octet-stream' }));
    a.download = 'vorl.dat';
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }

  // ---- the two modes

  // Animated from frame 0, its first frame shown as soon as its table is
  // ready, even paused; or repeated, on the fields' table, from the screen
  // the animation left.
  setAnimated(on) {
    this.animation = on ? { k: 0, ready: null, owed: true, shown: null } : null;
    if (on) this.frameCount = 0;
    this.current = null;
    this.fault = '';
    this.tables.ask(on ? wave(this.fields.params, 0) : this.fields.params);
    this.modeStart = this.tables.asked;
    this.showTable();
    this.draw();
  }

  // The animation's ready table on the source: no frame feeds on the last.
  showNext() {
    const a = this.animation, r = a.ready;
    a.ready = null;
    a.owed = false;
    a.shown = { cang: r.cang, crad: r.crad };
    this.showFault(r);
    if (!r.fault) {
      this.swirl.useTable(r.table);
      this.hasTable = true;
      this.canvas.applyToSource();
    }
    this.frameCount = a.k;
    this.clock.shown();
    this.tables.ask(wave(this.fields.params, ++a.k));  // computed while this frame is on the screen
    this.showTable();
    this.draw();
  }

  bind() {
    bindKeys(this);
    this.fields.bind(() => this.paramsChanged());
    bindPictureInput((file) => this.usePicture(file));
    addEventListener('resize', () => this.canvas.fit());
    this.canvas.fit();
    el.canvas.focus();
    requestAnimationFrame((t) => this.tick(t));
  }
}

async function main() {
  const r = await fetch(new URL('./swirl.wasm', import.meta.url));
  if (!r.ok) throw new Error(`swirl.wasm: ${r.status} ${r.statusText}`);
  const page = new Page(await Swirl.load(await r.arrayBuffer()));
  page.bind();
  window.swirlweb = page;  // for the console
}

main().catch((e) => {
  document.body.dataset.state = 'failed';
  el.note.textContent = `swirlweb cannot start: ${e.message}`;
});
