// The CANG and CRAD fields and the page's address, which holds their text
// (?cang=TEXT&crad=TEXT), so that a link reproduces what one sees. The
// fields' text is read as swirlgen reads its arguments; parameters set by
// the keys are written back as text that reads as the same number.
import { DEFAULT_CANG, DEFAULT_CRAD } from './swirl_module.js';
import { el } from './elements.js';

// A parameter as text that reads back as the same number.
export function formatParam(v) {
  if (Number.isNaN(v)) return 'nan';
  if (v === Infinity) return 'inf';
  if (v === -Infinity) return '-inf';
  if (Object.is(v, -0)) return '-0';
  return String(v);
}

export class Fields {
  // The fields as the address gives them, and the parameters they hold.
  constructor(swirl) {
    this.swirl = swirl;
    const q = new URLSearchParams(location.search);
    if (q.has('cang')) el.cang.value = q.get('cang');
    if (q.has('crad')) el.crad.value = q.get('crad');
    this.read();
    this.updateAddress();
  }

  // The fields' text read as swirlgen reads its arguments: text that is no
  // number leaves the default.
  read() {
    const read = (text, dflt) => this.swirl.readParam(text) ?? dflt;
    this.params = { cang: read(el.cang.value, DEFAULT_CANG), crad: read(el.crad.value, DEFAULT_CRAD) };
  }

  // New parameters from a key, shown in the fields and the address.
  set(p) {
    this.params = p;
    el.cang.value = formatParam(p.cang);
    el.crad.value = formatParam(p.crad);
    this.updateAddress();
  }

  updateAddress() {
    const q = new URLSearchParams({ cang: el.cang.value, crad: el.crad.value });
    history.replaceState(null, '', `${location.pathname}?${q}${location.hash}`);
  }

  // changed() after each edit, once the parameters and the address follow
  // it. Enter or Escape in a field hands the keys back to the effect.
  bind(changed) {
    for (const f of [el.cang, el.crad]) {
      f.addEventListener('input', () => {
        this.read();
        this.updateAddress();
        changed();
      });
      f.addEventListener('keydown', (e) => {
        if (e.key !== 'Enter' && e.key !== 'Escape') return;
        e.preventDefault();
        el.canvas.focus();
      });
    }
  }
}
