// The animation's time, as swirlplay's: 70 frames a second, the
// parameters of frame k on slow sine waves, and the frame rate measured.
import { el } from './elements.js';

const FPS = 70;             // swirlplay's frame rate
const MAX_CATCH_UP = 4;     // frames applied at most per animation frame, after a stall
// In frame k, cang swings by half its value over 700 frames (10 s at 70 a
// second), crad by 8 pixels over 450 (6.4 s).
const CANG_SWING = 0.5, CANG_PERIOD = 700;
const CRAD_SWING = 8.0, CRAD_PERIOD = 450;

// The parameters of animation frame k: cang scaled and crad shifted on
// slow sine waves about those of p.
export function wave(p, k) {
  const t = 2 * Math.PI * k;
  return { cang: p.cang * (1 + CANG_SWING * Math.sin(t / CANG_PERIOD)),
           crad: p.crad + CRAD_SWING * Math.sin(t / CRAD_PERIOD) };
}

// When frames are due, and how many a second have been shown: the rate is
// shown once a second of running has measured it.
export class FrameClock {
  constructor(now) {
    this.rateFrames = 0;
    this.rateStart = now;
    this.runStart = now;  // the frames are due from here
    this.runFrames = 0;
  }

  // The number of frames to run now: those due since the last, at most one
  // where each waits for its own table, else at most MAX_CATCH_UP; the
  // rest are dropped.
  due(now, oneAtATime) {
    const due = Math.floor(((now - this.runStart) * FPS) / 1000);
    const n = Math.min(due - this.runFrames, oneAtATime ? 1 : MAX_CATCH_UP);
    if (due - this.runFrames > n) this.runFrames = due - n;
    if (n <= 0) return 0;
    this.runFrames += n;
    return n;
  }

  // Nothing runs: the frames are due from now on.
  idle(now) {
    this.runStart = now;
    this.runFrames = 0;
  }

  shown() { ++this.rateFrames; }

  // The rate after each second of running; paused, none.
  measure(now, paused) {
    if (paused) {
      this.restartRate(now);
    } else if (now - this.rateStart >= 1000) {
      el.rate.textContent = `${((this.rateFrames * 1000) / (now - this.rateStart)).toFixed(1)} fps`;
      this.rateStart = now;
      this.rateFrames = 0;
    }
  }

  restartRate(now) {
    el.rate.textContent = '';
    this.rateStart = now;
    this.rateFrames = 0;
  }
}
