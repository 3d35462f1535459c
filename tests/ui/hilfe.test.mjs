// The harness itself: later page tests rely on it noticing faults and on its replies.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { starten, tor } from "./hilfe.mjs";
import { GRUND } from "./daten.mjs";

const umgebung = await starten();
after(() => umgebung.beenden());



test("faults on the page are collected", async (t) => {
  const seite = await umgebung.oeffnen(t, { antworten: GRUND });
  await seite.page.evaluate(() => {
    const stil = document.createElement("style");
    stil.textContent = "body { color: red }";
    document.head.append(stil);
    const bild = document.createElement("img");
    bild.src = "https://example.org/bild.png";
    document.body.append(bild);
    console.error("absichtlich");
    setTimeout(() => { throw new Error("geworfen"); });
  });
  await seite.page.waitForTimeout(300);
  const gefunden = [...seite.fehler];
  seite.fehler.length = 0;
  for (const muster of [/^CSP style-src/, /^CSP img-src: https:\/\/example\.org/, /^fremde Anfrage: https:\/\/example\.org/,
    /^Konsole: absichtlich$/, /^Seitenfehler: geworfen$/]) {
    assert.ok(gefunden.some((f) => muster.test(f)), `${muster} not in ${JSON.stringify(gefunden)}`);
  }
});

test("scripted replies: values, sequences, delays, rejections as strings, unscripted calls", async (t) => {
  const seite = await umgebung.oeffnen(t, {
    antworten: {
      ...GRUND,
      zaehler: [{ wert: 1 }, { fehler: "zweimal" }],
      langsam: { wert: "spaet", verzoegerung: 200 },
      echo: (argumente) => ({ wert: argumente }),
    },
  });
  const ergebnisse = await seite.page.evaluate(async () => {
    const z = window.__ZUVO__;
    const ausgang = (p) => p.then((w) => ["ok", w], (f) => ["abgelehnt", f]);
    const beginn = performance.now();
    const langsam = await ausgang(z.invoke("langsam"));
    return [
      await ausgang(z.invoke("zaehler")), await ausgang(z.invoke("zaehler")), await ausgang(z.invoke("zaehler")),
      langsam, performance.now() - beginn >= 190,
      await ausgang(z.invoke("echo", { a: [1, "x"] })),
    ];
  });
  assert.deepEqual(ergebnisse, [
    ["ok", 1], ["abgelehnt", "zweimal"], ["abgelehnt", "kein Skript für zaehler"],
    ["ok", "spaet"], true, ["ok", { a: [1, "x"] }],
  ]);
  assert.deepEqual(seite.fehler.splice(0), ["Aufruf ohne Antwort im Skript: zaehler"]);
  assert.deepEqual(seite.aufrufe.map((a) => a.befehl).slice(-5), ["langsam", "zaehler", "zaehler", "zaehler", "echo"]);
});

test("events reach listeners (after the page's own two) until they unlisten; dialog and opener are recorded", async (t) => {
  const seite = await umgebung.oeffnen(t, {
    antworten: { ...GRUND, "dialog.open": { wert: "/home/ich" }, "opener.openPath": { wert: null } },
  });
  await seite.page.evaluate(async () => {
    window.empfangen = [];
    window.abmelden = await window.__ZUVO__.listen("auftraege", (e) => window.empfangen.push(e));
    window.gewaehlt = await window.__ZUVO__.dialog.open({ directory: true });
    await window.__ZUVO__.opener.openPath("/home/ich");
  });
  await seite.senden("auftraege", [{ id: 1 }]);
  await seite.senden("anderes", 1);
  await seite.page.evaluate(() => window.abmelden());
  await seite.senden("auftraege", []);
  assert.deepEqual(await seite.page.evaluate(() => [window.empfangen, window.gewaehlt]),
    [[{ event: "auftraege", id: 3, payload: [{ id: 1 }] }], "/home/ich"]);
  assert.deepEqual(seite.aufrufe.slice(-3), [
    { befehl: "listen", argumente: "auftraege", mitschrift: true },
    { befehl: "dialog.open", argumente: { directory: true } },
    { befehl: "opener.openPath", argumente: "/home/ich" },
  ]);
});

test("the bridge: rejections arrive as plain strings, nothing unserialisable is sent", async (t) => {
  const seite = await umgebung.oeffnen(t, { antworten: { ...GRUND, nein: { fehler: "geht nicht" } } });
  const vorher = seite.aufrufe.length;
  const ergebnisse = await seite.page.evaluate(async () => {
    const art = (f) => [typeof f, f instanceof Error, String(f)];
    return [
      await window.__ZUVO__.invoke("nein").then(() => null, art),
      await window.__ZUVO__.invoke("unlesbar", { n: 1n }).then(() => null, art),
      await window.__ZUVO__.listen("auftraege", "kein Handler").then(() => null, art),
    ];
  });
  assert.equal(ergebnisse[0].join("|"), "string|false|geht nicht");
  assert.deepEqual(ergebnisse[1].slice(0, 2), ["string", false]);
  assert.match(ergebnisse[1][2], /BigInt/);
  assert.equal(ergebnisse[2].join("|"), "string|false|listen: handler ist keine Funktion");
  assert.deepEqual(seite.aufrufe.slice(vorher), [{ befehl: "nein" }]);
});

test("the bridge: the key order of arguments and replies survives both ways", async (t) => {
  const seite = await umgebung.oeffnen(t, { antworten: { ...GRUND, echo: (argumente) => ({ wert: { z: argumente, a: 1 } }) } });
  const reihenfolge = (o) => (o !== null && typeof o === "object" ? Object.entries(o).map(([k, w]) => [k, reihenfolge(w)]) : o);
  const antwort = await seite.page.evaluate(() => window.__ZUVO__.invoke("echo", { zeta: 1, alpha: { y: 2, b: [3, { q: 4, c: 5 }] } }));
  const erwartet = [["zeta", 1], ["alpha", [["y", 2], ["b", [["0", 3], ["1", [["q", 4], ["c", 5]]]]]]]];
  assert.deepEqual(reihenfolge(seite.aufrufe.at(-1).argumente), erwartet);
  assert.deepEqual(reihenfolge(antwort), [["z", erwartet], ["a", 1]]);
});

test("the bridge: events wait for the first listen, then arrive in order, each only where listened", async (t) => {
  const offen = tor();
  const seite = await umgebung.oeffnen(t, { abwarten: false, antworten: { ...GRUND, vorgaben: offen.antwort({ wert: {} }) } });
  await seite.page.waitForFunction(() => window.__zuvoTest.offen() === 1);
  for (const [name, nutzlast] of [["eigen", 1], ["fremd", "x"], ["eigen", { n: 2 }], ["eigen", [3]]]) await seite.senden(name, nutzlast);
  await seite.page.waitForTimeout(100);
  assert.ok(!seite.aufrufe.some((a) => a.befehl === "listen"), "the page listens only after vorgaben");
  await seite.page.evaluate(async () => {
    window.empfangen = [];
    await window.__ZUVO__.listen("eigen", (e) => window.empfangen.push(e));
  });
  await seite.senden("eigen", "danach");
  assert.deepEqual(await seite.page.evaluate(() => window.empfangen), [1, { n: 2 }, [3], "danach"]
    .map((payload) => ({ event: "eigen", id: 1, payload })));
  offen.oeffnen();
  await seite.ruhe();
});
