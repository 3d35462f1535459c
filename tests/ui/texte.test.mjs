import { test, after } from "node:test";
import assert from "node:assert/strict";
import { starten } from "./hilfe.mjs";
import { GRUND } from "./daten.mjs";

const umgebung = await starten();
after(() => umgebung.beenden());

const OHNE_VORGABEN = GRUND;

const SCHLUESSEL = `kanal.platzhalter kanal.laden kanal.neu suche.platzhalter art.alle art.video art.live
  art.short sort.neu sort.alt sort.titel nurneu downloads stopp aufraeumen ordner einstellungen ziel waehlen
  qualitaet q.beste q.schnitt q.ton unterordner anmeldung anm.text anm.weg anm.keine anm.datei anm.keks
  anm.test anm.loeschen anm.chrome werkzeuge werk.fehlt werk.da werk.einrichten werk.aktualisieren
  werk.laeuft marke.werk.ok marke.werk.fehlt marke.anm.keine marke.anm alle.an auswahl.leeren herunterladen
  erst.einrichten auswahl auswahl.dauer gruppen.alle gruppen.reihen gruppen.listen kopf.videos kopf.datum
  kopf.laenge kopf.sicht sicht.public sicht.unlisted sicht.private live short schon.da nichts mehr
  leer.downloads a.wartet a.fertig a.abgebrochen a.anmeldung willkommen.titel willkommen.text
  willkommen.werk laedt.kanal kanal.stand fehler kanal.falsch anm.ok anm.nein anm.keine.gewaehlt keks.ok
  liste.laedt h min unbekannt`.split(/\s+/);

test("both tables hold the same 84 keys in the same order", async (t) => {
  const seite = await umgebung.oeffnen(t, { antworten: OHNE_VORGABEN });
  const tabellen = await seite.page.evaluate(() => ({
    sprachen: Object.keys(T), de: Object.keys(T.de), en: Object.keys(T.en),
    leer: [...Object.entries(T.de), ...Object.entries(T.en)].filter(([, w]) => typeof w !== "string" || w === ""),
  }));
  assert.equal(SCHLUESSEL.length, 84);
  assert.deepEqual(tabellen.sprachen, ["de", "en"]);
  assert.deepEqual(tabellen.de, SCHLUESSEL);
  assert.deepEqual(tabellen.en, SCHLUESSEL);
  assert.deepEqual(tabellen.leer, []);
});

// the fixed texts of the page, in document order
const SEITENTEXTE = `kanal.laden art.alle art.video art.live art.short sort.neu sort.alt sort.titel nurneu
  downloads stopp aufraeumen ordner einstellungen ziel waehlen qualitaet q.beste q.schnitt q.ton unterordner
  anmeldung anm.text anm.weg anm.keine anm.datei anm.keks anm.test anm.loeschen anm.chrome werkzeuge
  alle.an auswahl.leeren herunterladen`.split(/\s+/);

for (const [locale, sprache, platzhalter] of [
  ["de-DE", "de", "Kanal, z. B. @kanalname oder youtube.com/@kanalname"],
  ["en-GB", "en", "Channel, e.g. @channelname or youtube.com/@channelname"],
]) {
  test(`static texts in ${sprache}: every element filled, every key known`, async (t) => {
    const seite = await umgebung.oeffnen(t, { locale, antworten: OHNE_VORGABEN });
    const stand = await seite.page.evaluate(() => ({
      lang: document.documentElement.lang,
      unbekannt: [...document.querySelectorAll("[data-t],[data-ph]")]
        .map((el) => el.dataset.t ?? el.dataset.ph).filter((k) => !Object.hasOwn(T.de, k)),
      leer: [...document.querySelectorAll("[data-t]")].filter((el) => el.textContent === "").map((el) => el.dataset.t),
      falsch: [...document.querySelectorAll("[data-t]")].filter((el) => el.textContent !== T[SPRACHE][el.dataset.t])
        .map((el) => el.dataset.t),
      schluessel: [...document.querySelectorAll("[data-t]")].map((el) => el.dataset.t),
      ph: [...document.querySelectorAll("[data-ph]")].map((el) => el.id + ":" + el.dataset.ph),
      platzhalter: $("kanal").placeholder,
      suche: $("suche").placeholder === T[SPRACHE]["suche.platzhalter"],
      markup: document.querySelectorAll("[data-t] *").length,
    }));
    assert.equal(stand.lang, sprache);
    assert.deepEqual(stand.unbekannt, []);
    assert.deepEqual(stand.leer, []);
    assert.deepEqual(stand.falsch, []);
    assert.deepEqual(stand.schluessel, SEITENTEXTE);
    assert.deepEqual(stand.ph, ["kanal:kanal.platzhalter", "suche:suche.platzhalter"]);
    assert.equal(stand.platzhalter, platzhalter);
    assert.equal(stand.suche, true);
    assert.equal(stand.markup, 0);
  });
}

// [language, key, values, expected text]
const FAELLE = [
  ["de", "gibt.es.nicht", undefined, "gibt.es.nicht"],
  ["de", "constructor", undefined, "constructor"],
  ["de", "__proto__", undefined, "__proto__"],
  ["de", "fehler", undefined, "Hat nicht geklappt: "],
  ["de", "fehler", { e: "Zeitüberschreitung" }, "Hat nicht geklappt: Zeitüberschreitung"],
  ["en", "fehler", { e: "x" }, "That didn’t work: x"],
  ["de", "kanal.stand", { name: "{d}", d: "1.2.2025" }, "{d} · Stand 1.2.2025"],
  ["de", "fehler", { e: "$& $1 $$ $`" }, "Hat nicht geklappt: $& $1 $$ $`"],
  ["de", "fehler", { e: "<b>fett</b>" }, "Hat nicht geklappt: <b>fett</b>"],
  ["de", "auswahl", { n: 1500 }, "1500 ausgewählt"],
  ["en", "auswahl", { n: 1500 }, "1500 selected"],
  ["de", "auswahl", { n: 0 }, "0 ausgewählt"],
  ["de", "auswahl", { n: "" }, " ausgewählt"],
  ["de", "auswahl", { n: null }, " ausgewählt"],
  ["de", "auswahl", { x: 3 }, " ausgewählt"],
  ["de", "h", { h: 2 }, "2 h  min"],
  ["en", "kopf.videos", { n: "1,500", d: "3 h 2 min" }, "1,500 videos · 3 h 2 min"],
];

test("t: lookup and placeholder rules", async (t) => {
  const seite = await umgebung.oeffnen(t, { antworten: OHNE_VORGABEN });
  const ergebnisse = await seite.page.evaluate((faelle) => faelle.map(([sprache, key, werte]) => {
    SPRACHE = sprache;
    return t(key, werte);
  }), FAELLE);
  assert.deepEqual(ergebnisse, FAELLE.map((f) => f[3]));
});

test("t: English falls back to German, inherited names are no values", async (t) => {
  const seite = await umgebung.oeffnen(t, { antworten: OHNE_VORGABEN });
  const ergebnisse = await seite.page.evaluate(() => {
    SPRACHE = "en";
    delete T.en.nichts;
    T.en.probe = "{toString}|{valueOf}|{} {a-b} {n_2}|{zahl}";
    const werte = Object.create({ zahl: 7 });
    werte.n_2 = "ok";
    return [t("nichts"), t("probe", werte), t("toString")];
  });
  assert.deepEqual(ergebnisse, ["Nichts gefunden.", "||{} {a-b} ok|", "toString"]);
});

test("meldung: one notice at a time, plain text, empty clears", async (t) => {
  const seite = await umgebung.oeffnen(t, { antworten: OHNE_VORGABEN });
  const schritte = await seite.page.evaluate(() => {
    const bild = () => [...$("meldung").children]
      .map((el) => [el.tagName, el.className, el.textContent, el.childElementCount]);
    const ablauf = [];
    meldung("erste");
    meldung("<b>zweite</b> & mehr", true);
    ablauf.push(bild());
    meldung("dritte", false);
    ablauf.push(bild());
    meldung("");
    ablauf.push(bild());
    meldung("vierte");
    meldung();
    ablauf.push(bild());
    return ablauf;
  });
  assert.deepEqual(schritte, [
    [["DIV", "hinweis rot", "<b>zweite</b> & mehr", 0]],
    [["DIV", "hinweis", "dritte", 0]],
    [],
    [],
  ]);
});
