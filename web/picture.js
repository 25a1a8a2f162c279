// The source pictures: the library's test card, or a picture the user
// picks or drops, scaled to 320 x 200 with its colours taken to the nearest
// of a 6 x 6 x 6 cube. Each is {pixels, palette, background}: an index per
// pixel, [r, g, b] per index, and the index of sources off the picture.
import { WIDTH, HEIGHT, ENTRIES } from './swirl_module.js';
import { el } from './elements.js';

// The test card, with black for sources off the picture added to its
// palette as swirlview adds it.
export function testCard(swirl) {
  const card = swirl.testCard();
  return { pixels: card.pixels, palette: [...card.palette, [0, 0, 0]], background: card.palette.length };
}

// The cube's colours (black is 0).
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

// A picture file as a source, decoded by the browser; rejects where the
// file is no picture it reads.
export async function readPicture(file) {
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
  return { pixels: toCube(g.getImageData(0, 0, WIDTH, HEIGHT).data), palette: cubePalette(), background: 0 };
}

// picked(file) for a file picked in the file field or dropped on the screen.
export function bindPictureInput(picked) {
  el.picture.addEventListener('change', () => { if (el.picture.files[0]) picked(el.picture.files[0]); });
  el.stage.addEventListener('dragover', (e) => { e.preventDefault(); el.stage.classList.add('drop'); });
  el.stage.addEventListener('dragleave', () => el.stage.classList.remove('drop'));
  el.stage.addEventListener('drop', (e) => {
    e.preventDefault();
    el.stage.classList.remove('drop');
    if (e.dataTransfer.files[0]) picked(e.dataTransfer.files[0]);
  });
}
