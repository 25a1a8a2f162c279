// The page's side of the table worker's protocol (table_worker.js holds
// the worker's): one request {id, cang, crad} computed at a time and, of
// those made meanwhile, only the latest kept, sent once the reply is in.
// Ids count up from 1, so that a reply shows whether a newer request has
// been made since. The body's data-state is 'computing' while a request is
// out and 'ready' once none is.
export class TableRequests {
  // replied(reply) for each reply, failed(text) where the worker cannot run.
  constructor(replied, failed) {
    this.asked = 0;         // the id of the newest request
    this.inFlight = null;   // the request the worker is computing
    this.pending = null;    // the latest request made since
    this.replied = replied;
    this.worker = new Worker(new URL('./table_worker.js', import.meta.url), { type: 'module' });
    this.worker.onmessage = (e) => this.done(e.data);
    this.worker.onerror = (e) => failed(`table worker: ${e.message || 'failed to start'}`);
  }

  // Asks for the table of p, {cang, crad}, under a new id.
  ask(p) {
    const r = { id: ++this.asked, cang: p.cang, crad: p.crad };
    if (this.inFlight) {
      this.pending = r;  // only the latest waits
      return;
    }
    this.inFlight = r;
    document.body.dataset.state = 'computing';
    this.worker.postMessage(r);
  }

  done(reply) {
    this.inFlight = null;
    this.replied(reply);
    const next = this.pending;
    this.pending = null;
    if (next) this.ask(next);
    if (!this.inFlight) document.body.dataset.state = 'ready';
  }
}
