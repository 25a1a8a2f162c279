// The screen: a picture of one palette index per pixel, drawn on the
// canvas through its palette, and the source picture it starts from and
// goes back to. A table applied to the screen gives the next screen.
import { WIDTH, HEIGHT, ENTRIES } from './swirl_module.js';
import { el } from './elements.js';

export class Canvas {
  constructor(swirl) {
    this.swirl = swirl;
    this.ctx = el.canvas.getContext('2d', { alpha: false });
    this.image = this.ctx.createImageData(WIDTH, HEIGHT);
    this.screen = new Uint8Array(ENTRIES);
    this.next = new Uint8Array(ENTRIES);
  }

  // A new source: its pixels, its palette ([r, g, b] per index) and the
  // index that sources off the picture take.
  setSource({ pixels, palette, background }) {
    this.source = pixels;
    this.background = background;
    const lut = new Uint32Array(256);  // index to RGBA in the canvas's byte order
    const bytes = new Uint8Array(lut.buffer);
    palette.forEach(([r, g, b], i) => bytes.set([r, g, b, 255], 4 * i));
    this.lut = lut;
  }

  restore() { this.screen.set(this.source); }

  // The library's table, applied to the screen: the result is the screen.
  applyToScreen() {
    this.swirl.apply(this.screen, this.next, this.background);
    [this.screen, this.next] = [this.next, this.screen];
  }

  // The library's table, applied to the source: no frame feeds on the last.
  applyToSource() { this.swirl.apply(this.source, this.screen, this.background); }

  draw() {
    const out = new Uint32Array(this.image.data.buffer);
    for (let i = 0; i < ENTRIES; ++i) out[i] = this.lut[this.screen[i]];
    this.ctx.putImageData(this.image, 0, 0);
  }

  // The screen as large as fits, by a whole number of device pixels.
  fit() {
    const dpr = window.devicePixelRatio || 1;
    const w = el.stage.clientWidth, h = window.innerHeight - 160;  // leaving room for the controls
    const s = Math.max(1, Math.floor(Math.min((w * dpr) / WIDTH, (h * dpr) / HEIGHT)));
    el.canvas.style.width = `${(WIDTH * s) / dpr}px`;
    el.canvas.style.height = `${(HEIGHT * s) / dpr}px`;
  }
}
