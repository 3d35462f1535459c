(() => {
  'use strict';
  const MARKE = '@MARKE@';
  const kanal = window.webkit.messageHandlers.zuvo;
  const senden = kanal.postMessage.bind(kanal);
  const hoerer = new Map();
  let naechste = 0;
  const alsText = (e) => (e instanceof Error ? e.message : String(e));
  function invoke(befehl, argumente) {
    let text = null, roh = null;
    try {
      if (argumente instanceof ArrayBuffer || ArrayBuffer.isView(argumente)) {
        const b = argumente instanceof ArrayBuffer ? new Uint8Array(argumente)
          : new Uint8Array(argumente.buffer, argumente.byteOffset, argumente.byteLength);
        roh = Array.from(b);
      } else {
        text = JSON.stringify(argumente === undefined ? {} : argumente);
        if (text === undefined) text = 'null';
      }
      return senden(JSON.stringify([MARKE, String(befehl), text, roh]))
        .then((a) => JSON.parse(a), (e) => { throw alsText(e); });
    } catch (e) {
      return Promise.reject(alsText(e));
    }
  }
  function listen(name, handler) {
    if (typeof handler !== 'function') return Promise.reject('listen: handler ist keine Funktion');
    name = String(name);
    const id = ++naechste;
    if (!hoerer.has(name)) hoerer.set(name, new Map());
    const m = hoerer.get(name);
    m.set(id, handler);
    return invoke('plugin:event|listen', { event: name, handler: id }).then(() => () => {
      if (m.delete(id)) invoke('plugin:event|unlisten', { event: name, eventId: id }).catch(() => {});
    }, (e) => { m.delete(id); throw e; });
  }
  function ausliefern(name, text) {
    const m = hoerer.get(name);
    if (!m) return;
    const payload = JSON.parse(text);
    for (const [id, h] of [...m]) {
      try { h({ event: name, id, payload }); } catch (e) { console.error(e); }
    }
  }
  const fest = (o) => Object.freeze(o);
  const zuvo = fest({
    invoke, listen,
    dialog: fest({ open: (optionen) => invoke('plugin:dialog|open', { options: optionen ?? {} }) }),
    opener: fest({ openPath: (pfad) => invoke('plugin:opener|open_path', { path: pfad }) }),
  });
  Object.defineProperty(window, '__ZUVO__', { value: zuvo, enumerable: true });
  Object.defineProperty(window, '__ZUVO_AUSLIEFERN__', { value: ausliefern });
})();
