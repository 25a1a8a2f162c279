// The page's elements that the modules read and write, by their ids in
// index.html.
const $ = (id) => document.getElementById(id);

export const el = {
  canvas: $('screen'), stage: $('stage'), cang: $('cang'), crad: $('crad'), picture: $('picture'),
  testCard: $('test-card'), download: $('download'), sha: $('table-sha256'), fault: $('fault'),
  tableTime: $('table-time'), rate: $('frame-rate'), frame: $('frame'), mode: $('mode'), note: $('note'),
  shown: $('shown'), pause: $('pause'), animate: $('animate'), restore: $('restore'),
};
