// swirlweb: the effect as swirlplay runs it, in a page. It starts animated:
// the parameters swing about those of the fields, and every frame is a new
// table applied to the source. Repeated, every frame the table is applied to
// the screen and the result becomes the next screen. The keys, the buttons
// and the two fields change what runs, and the table worker computes each
// new table while the old one goes on running.
import { Swirl, WIDTH, HEIGHT, ENTRIES, DEFAULT_CANG, DEFAULT_CRAD } from './swirl_module.js';

const FPS = 70;             // swirlplay's frame rate
const MAX_CATCH_UP = 4;     // frames applied at most per animation frame, after a stall
// The animation, as swirlplay's: in frame k, cang swings by half its value
// over 700 frames (10 s at 70 a second), crad by 8 pixels over 450 (6.4 s).
const CANG_SWING = 0.5, CANG_PERIOD = 700;
const CRAD_SWING = 8.0, CRAD_PERIOD = 450;

const $ = (id) => document.getElementById(id);
const el = {
  canvas: $('screen'), stage: $('stage'), cang: $('cang'), crad: $('crad'), picture: $('picture'),
  testCard: $('test-card'), download: $('download'), sha: $('table-sha256'), fault: $('fault'),
  tableTime: $('table-time'), rate: $('frame-rate'), frame: $('frame'), mode: $('mode'), note: $('note'),
  shown: $('shown'), pause: $('pause'), animate: $('animate'), restore: $('restore'),
};

// A parameter as text that reads back as the same number.
function formatParam(v) {
  if (Number.isNaN(v)) return 'nan';
  if (v === Infinity) return 'inf';
  if (v === -Infinity) return '-inf';
  if (Object.is(v, -0)) return '-0';
  return String(v);
}
const sameParams = (a, b) => Object.is(a.cang, b.cang) && Object.is(a.crad, b.crad);

// The picture's colours to the nearest of a 6 x 6 x 6 cube (black is 0).
function cubePalette() {
  const palette = [];
  for (let r = 0; r < 6; ++r) {
    for (let g = 0; g < 6; ++g) for (let b = 0; b < 6; ++b) palette.push([51 * r, 51 * g, 51 * b]);
  }
  return palette;
}
function toCube(rgba) {
  const pixels = new Uint8Array(ENTRIES);
  const level = (v) => Math.round(v / 51);
  for (let i = 0; i < ENTRIES; ++i) {
    pixels[i] = 36 * level(rgba[4 * i]) + 6 * level(rgba[4 * i + 1]) + level(rgba[4 * i + 2]);
  }
  return pixels;
}

class Page {
  constructor(swirl) {
    this.swirl = swirl;
    this.ctx = el.canvas.getContext('2d', { alpha: false });
    this.image = this.ctx.createImageData(WIDTH, HEIGHT);
    this.screen = new Uint8Array(ENTRIES);
    this.next = new Uint8Array(ENTRIES);
    this.frameCount = 0;
    this.paused = false;
    this.hasTable = false;
    this.fault = '';
    this.current = null;     // the shown table: {bytes, sha256}, once known
    this.inFlight = null;    // the request the worker is computing
    this.pending = null;     // the latest request made since
    this.asked = 0;          // the id of the newest request
    this.modeStart = 0;      // of the first request since the animation started or stopped
    // The animation: {k: the frame asked for, ready: its result once in,
    // owed: shown as soon as it is, shown: the parameters on the screen}.
    this.animation = null;
    this.rateFrames = 0;
    this.rateStart = performance.now();
    this.runStart = this.rateStart;  // the frames are due from here
    this.runFrames = 0;

    this.worker = new Worker(new URL('./table_worker.js', import.meta.url), { type: 'module' });
    this.worker.onmessage = (e) => this.tableDone(e.data);
    this.worker.onerror = (e) => this.say(`table worker: ${e.message || 'failed to start'}`);

    this.useTestCard();
    const q = new URLSearchParams(location.search);
    if (q.has('cang')) el.cang.value = q.get('cang');
    if (q.has('crad')) el.crad.value = q.get('crad');
    this.readFields();
    this.updateAddress();
    // Animated from the start: fed on itself, the screen wears away to the
    // background within two seconds.
    this.setAnimated(true);
  }

  say(text) { el.note.textContent = text; }

  // ---- the source picture

  setSource(pixels, palette, background) {
    this.source = pixels;
    this.background = background;
    const lut = new Uint32Array(256);  // index to RGBA in the canvas's byte order
    const bytes = new Uint8Array(lut.buffer);
    palette.forEach(([r, g, b], i) => bytes.set([r, g, b, 255], 4 * i));
    this.lut = lut;
    this.restore();
  }

  // The test card, with black for sources off the picture added to its
  // palette as swirlview adds it.
  useTestCard() {
    const card = this.swirl.testCard();
    this.setSource(card.pixels, [...card.palette, [0, 0, 0]], card.palette.length);
  }

  async usePicture(file) {
    try {
      const bitmap = await createImageBitmap(file);
      const c = document.createElement('canvas');
      c.width = WIDTH;
      c.height = HEIGHT;
      const g = c.getContext('2d', { willReadFrequently: true });
      g.fillStyle = '#000';  // transparent parts on black
      g.fillRect(0, 0, WIDTH, HEIGHT);
      g.imageSmoothingQuality = 'high';
      g.drawImage(bitmap, 0, 0, WIDTH, HEIGHT);
      bitmap.close();
      this.setSource(toCube(g.getImageData(0, 0, WIDTH, HEIGHT).data), cubePalette(), 0);
      this.say('');
    } catch (e) {
      this.say(`${file.name}: cannot be read as a picture`);
    }
  }

  // ---- the screen

  // The source on the screen at frame 0 (animated: the animation from its
  // start).
  restore() {
    this.screen.set(this.source);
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
    this.swirl.apply(this.screen, this.next, this.background);
    [this.screen, this.next] = [this.next, this.screen];
    ++this.frameCount;
    ++this.rateFrames;
  }

  draw() {
    const out = new Uint32Array(this.image.data.buffer);
    for (let i = 0; i < ENTRIES; ++i) out[i] = this.lut[this.screen[i]];
    this.ctx.putImageData(this.image, 0, 0);
    el.frame.textContent = `frame ${this.frameCount}`;
    el.mode.textContent = [this.paused && 'paused', this.animation && 'animating'].filter(Boolean).join(', ');
    const shown = this.animation?.shown;
    el.shown.textContent = shown ? `cang ${formatParam(shown.cang)}, crad ${formatParam(shown.crad)}` : '';
    el.pause.setAttribute('aria-pressed', String(this.paused));
    el.animate.setAttribute('aria-pressed', String(Boolean(this.animation)));
  }

  // The screen as large as fits, by a whole number of device pixels.
  fit() {
    const dpr = window.devicePixelRatio || 1;
    const w = el.stage.clientWidth, h = window.innerHeight - 160;  // leaving room for the controls
    const s = Math.max(1, Math.floor(Math.min((w * dpr) / WIDTH, (h * dpr) / HEIGHT)));
    el.canvas.style.width = `${(WIDTH * s) / dpr}px`;
    el.canvas.style.height = `${(HEIGHT * s) / dpr}px`;
  }

  // The frames due by now; animated, at most one, as each waits for its
  // own table. The rate is shown once a second of running has measured it.
  tick(now) {
    if (!this.paused && (this.hasTable || this.animation)) {
      const due = Math.floor(((now - this.runStart) * FPS) / 1000);
      let n = Math.min(due - this.runFrames, this.animation ? 1 : MAX_CATCH_UP);
      if (due - this.runFrames > n) this.runFrames = due - n;
      for (; n > 0; --n, ++this.runFrames) this.step();
      this.draw();
    } else {
      this.runStart = now;
      this.runFrames = 0;
    }
    if (this.paused) {
      this.restartRate(now);
    } else if (now - this.rateStart >= 1000) {
      el.rate.textContent = `${((this.rateFrames * 1000) / (now - this.rateStart)).toFixed(1)} fps`;
      this.rateStart = now;
      this.rateFrames = 0;
    }
    requestAnimationFrame((t) => this.tick(t));
  }

  restartRate(now) {
    el.rate.textContent = '';
    this.rateStart = now;
    this.rateFrames = 0;
  }

  setPaused(on) {
    this.paused = on;
    this.restartRate(performance.now());
    this.draw();
  }

  // ---- the parameters

  // The fields' text read as swirlgen reads its arguments.
  readFields() {
    const read = (text, dflt) => this.swirl.readParam(text) ?? dflt;
    this.params = { cang: read(el.cang.value, DEFAULT_CANG), crad: read(el.crad.value, DEFAULT_CRAD) };
  }

  fieldsChanged() {
    this.readFields();
    this.paramsChanged();
  }

  // New parameters from a key: the fields and the address show them. The
  // fields always hold the parameters the keys and the typing set; the
  // animation swings about them and shows its own apart.
  setParams(p) {
    this.params = p;
    el.cang.value = formatParam(p.cang);
    el.crad.value = formatParam(p.crad);
    this.paramsChanged();
  }

  // Repeated, the new parameters' table is asked for at once; animated, the
  // next frame takes them up.
  paramsChanged() {
    this.updateAddress();
    if (this.animation) return;
    this.current = null;
    this.fault = '';
    this.showTable();
    this.request(this.params);
  }

  updateAddress() {
    const q = new URLSearchParams({ cang: el.cang.value, crad: el.crad.value });
    history.replaceState(null, '', `${location.pathname}?${q}${location.hash}`);
  }

  request(p) {
    const r = { id: ++this.asked, cang: p.cang, crad: p.crad };
    if (this.inFlight) {
      this.pending = r;  // only the latest waits
      return;
    }
    this.inFlight = r;
    document.body.dataset.state = 'computing';
    this.worker.postMessage(r);
  }

  // A table is done. One from before the animation started or stopped
  // belongs to the other mode. Repeated, one for parameters since changed
  // again is still nearer than the one running, so it runs; its fault
  // counts only if current. Animated, the newest is the next frame's.
  tableDone(r) {
    this.inFlight = null;
    if (r.error) {
      this.say(`table worker: ${r.error}`);
    } else if (r.id >= this.modeStart && this.animation) {
      if (r.id === this.asked) {
        this.animation.ready = r;
        if (this.animation.owed) this.showNext();
      }
    } else if (r.id >= this.modeStart) {
      if (!r.fault) {
        this.swirl.useTable(r.table);
        this.hasTable = true;
      }
      if (r.id === this.asked) this.showFault(r);
    }
    const next = this.pending;
    this.pending = null;
    if (next) this.request(next);
    if (!this.inFlight) document.body.dataset.state = 'ready';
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

  // The parameters of animation frame k: cang scaled and crad shifted on
  // slow sine waves about the fields' values.
  wave(k) {
    const t = 2 * Math.PI * k;
    return { cang: this.params.cang * (1 + CANG_SWING * Math.sin(t / CANG_PERIOD)),
             crad: this.params.crad + CRAD_SWING * Math.sin(t / CRAD_PERIOD) };
  }

  // Animated from frame 0, its first frame shown as soon as its table is
  // ready, even paused; or repeated, on the fields' table, from the screen
  // the animation left.
  setAnimated(on) {
    this.animation = on ? { k: 0, ready: null, owed: true, shown: null } : null;
    if (on) this.frameCount = 0;
    this.current = null;
    this.fault = '';
    this.request(on ? this.wave(0) : this.params);
    this.modeStart = this.asked;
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
      this.swirl.apply(this.source, this.screen, this.background);
    }
    this.frameCount = a.k;
    ++this.rateFrames;
    this.request(this.wave(++a.k));  // computed while this frame is on the screen
    this.showTable();
    this.draw();
  }

  // swirlplay's keys.
  key(e) {
    if (e.target instanceof HTMLInputElement || e.ctrlKey || e.altKey || e.metaKey) return;
    const p = this.params;
    switch (e.key) {
      case 'ArrowRight': this.setParams({ cang: p.cang / 1.25, crad: p.crad }); break;
      case 'ArrowLeft': this.setParams({ cang: p.cang * 1.25, crad: p.crad }); break;
      case 'n': this.setParams({ cang: -p.cang, crad: p.crad }); break;
      case 'ArrowUp': this.setParams({ cang: p.cang, crad: p.crad + 0.25 }); break;
      case 'ArrowDown': this.setParams({ cang: p.cang, crad: p.crad - 0.25 }); break;
      case 'a': this.setAnimated(!this.animation); break;
      case 'r': this.restore(); break;
      case ' ': this.setPaused(!this.paused); break;
      case '.': if (this.paused) { this.step(); this.draw(); } break;
      case 's': this.downloadTable(); break;
      default: return;
    }
    e.preventDefault();
  }

  bind() {
    addEventListener('keydown', (e) => this.key(e));
    el.cang.addEventListener('input', () => this.fieldsChanged());
    el.crad.addEventListener('input', () => this.fieldsChanged());
    // Enter or Escape in a field hands the keys back to the effect.
    for (const f of [el.cang, el.crad]) {
      f.addEventListener('keydown', (e) => {
        if (e.key !== 'Enter' && e.key !== 'Escape') return;
        e.preventDefault();
        el.canvas.focus();
      });
    }
    el.picture.addEventListener('change', () => { if (el.picture.files[0]) this.usePicture(el.picture.files[0]); });
    el.testCard.addEventListener('click', () => { this.useTestCard(); el.canvas.focus(); });
    el.download.addEventListener('click', () => { this.downloadTable(); el.canvas.focus(); });
    // The keys without a keyboard.
    el.pause.addEventListener('click', () => { this.setPaused(!this.paused); el.canvas.focus(); });
    el.animate.addEventListener('click', () => { this.setAnimated(!this.animation); el.canvas.focus(); });
    el.restore.addEventListener('click', () => { this.restore(); el.canvas.focus(); });
    el.stage.addEventListener('dragover', (e) => { e.preventDefault(); el.stage.classList.add('drop'); });
    el.stage.addEventListener('dragleave', () => el.stage.classList.remove('drop'));
    el.stage.addEventListener('drop', (e) => {
      e.preventDefault();
      el.stage.classList.remove('drop');
      if (e.dataTransfer.files[0]) this.usePicture(e.dataTransfer.files[0]);
    });
    addEventListener('resize', () => this.fit());
    this.fit();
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
