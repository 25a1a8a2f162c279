// swirlplay's keys on the page, and the buttons that do what keys do for a
// screen without a keyboard. Each acts on the page (swirlweb.js's Page).
import { el } from './elements.js';

// What a key does; false for a key that does nothing here.
function press(page, key) {
  const p = page.fields.params;
  switch (key) {
    case 'ArrowRight': page.setParams({ cang: p.cang / 1.25, crad: p.crad }); break;
    case 'ArrowLeft': page.setParams({ cang: p.cang * 1.25, crad: p.crad }); break;
    case 'n': page.setParams({ cang: -p.cang, crad: p.crad }); break;
    case 'ArrowUp': page.setParams({ cang: p.cang, crad: p.crad + 0.25 }); break;
    case 'ArrowDown': page.setParams({ cang: p.cang, crad: p.crad - 0.25 }); break;
    case 'a': page.setAnimated(!page.animation); break;
    case 'r': page.restore(); break;
    case ' ': page.setPaused(!page.paused); break;
    case '.': if (page.paused) { page.step(); page.draw(); } break;
    case 's': page.downloadTable(); break;
    default: return false;
  }
  return true;
}

// The keys, anywhere but in a field or with a modifier; each button hands
// the keys back to the effect once clicked.
export function bindKeys(page) {
  addEventListener('keydown', (e) => {
    if (e.target instanceof HTMLInputElement || e.ctrlKey || e.altKey || e.metaKey) return;
    if (press(page, e.key)) e.preventDefault();
  });
  const button = (b, action) => b.addEventListener('click', () => { action(); el.canvas.focus(); });
  button(el.testCard, () => page.useTestCard());
  button(el.download, () => page.downloadTable());
  button(el.pause, () => page.setPaused(!page.paused));
  button(el.animate, () => page.setAnimated(!page.animation));
  button(el.restore, () => page.restore());
}
