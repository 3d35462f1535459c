// The harness itself: later page tests rely on it noticing faults and on its replies.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { starten } from "./hilfe.mjs";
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
