import { test, after } from "node:test";
import assert from "node:assert/strict";
import { starten } from "./hilfe.mjs";
import { GRUND, standAntwort, kanal, video, videoId } from "./daten.mjs";

const umgebung = await starten();
after(() => umgebung.beenden());

const vorgaben = (theme, lang) => ({ ...GRUND, vorgaben: { wert: { theme, lang } } });
const abgelehnt = { ...GRUND, vorgaben: { fehler: "kaputt" } };

async function zustand(seite) {
  return seite.page.evaluate(() => ({
    sprache: SPRACHE,
    lang: document.documentElement.lang,
    thema: document.documentElement.getAttribute("data-theme"),
    knopf: $("bkanal").textContent,
  }));
}

// [what, context options, expected language, expected data-theme]
const FAELLE = [
  ["de-CH gives German", { locale: "de-CH", antworten: vorgaben(null, null) }, "de", null],
  ["fr-FR gives English", { locale: "fr-FR", antworten: vorgaben(null, null) }, "en", null],
  ["an empty tag gives German", { sprachkennung: "", antworten: vorgaben(null, null) }, "de", null],
  ["an upper-case DE gives German", { sprachkennung: "DE", antworten: vorgaben(null, null) }, "de", null],
  ["den (a language tag that only begins with de) gives English", { sprachkennung: "den", antworten: vorgaben(null, null) }, "en", null],
  ["--lang en wins over a German web view", { locale: "de-DE", antworten: vorgaben(null, "en") }, "en", null],
  ["--lang de wins over a French web view", { locale: "fr-FR", antworten: vorgaben(null, "de") }, "de", null],
  ["an unknown lang keeps the web view's", { locale: "fr-FR", antworten: vorgaben(null, "fr") }, "en", null],
  ["theme dark is applied", { antworten: vorgaben("dark", null) }, "de", "dark"],
  ["theme light is applied", { antworten: vorgaben("light", "en") }, "en", "light"],
  ["an unknown theme sets nothing", { antworten: vorgaben("blau", null) }, "de", null],
  ["a rejected vorgaben keeps German", { locale: "de-AT", antworten: abgelehnt }, "de", null],
  ["a rejected vorgaben keeps English", { locale: "fr-FR", antworten: abgelehnt }, "en", null],
];

for (const [was, optionen, sprache, thema] of FAELLE) {
  test(`start-up: ${was}`, async (t) => {
    const seite = await umgebung.oeffnen(t, optionen);
    assert.deepEqual(await zustand(seite), {
      sprache, lang: sprache, thema, knopf: sprache === "de" ? "Laden" : "Load",
    });
    assert.deepEqual(seite.aufrufe.filter((a) => a.befehl === "vorgaben"), [{ befehl: "vorgaben" }],
      "vorgaben once, without arguments");
  });
}

test("start-up: texts are written only once vorgaben has answered", async (t) => {
  let freigeben;
  const freigabe = new Promise((r) => { freigeben = r; });
  const seite = await umgebung.oeffnen(t, {
    locale: "de-DE", abwarten: false,
    antworten: { ...GRUND, vorgaben: () => freigabe.then(() => ({ wert: { theme: "dark", lang: "en" } })) },
  });
  await seite.page.waitForFunction(() => window.__zuvoTest.offen() === 1);
  assert.deepEqual(await zustand(seite), { sprache: "de", lang: "de", thema: null, knopf: "" });
  freigeben();
  await seite.ruhe();
  assert.deepEqual(await zustand(seite), { sprache: "en", lang: "en", thema: "dark", knopf: "Load" });
});

const LISTE = kanal([video(videoId(1), "Erstes Video")], [], { name: "Mein Kanal", abgerufen: 1735732800 });
const ANMELDEN = [
  { befehl: "listen", argumente: "auftraege", mitschrift: true },
  { befehl: "listen", argumente: "einrichten", mitschrift: true },
];

function bild(seite) {
  return seite.page.evaluate(() => ({
    feld: $("kanal").value,
    meldung: $("meldung").textContent,
    // what the column shows, top to bottom: rows may sit in blocks that add nothing to be seen
    mitte: [...$("liste").querySelectorAll(":scope > :not(.block), :scope > .block > *")].map((el) => el.className),
    vorschlag: document.querySelectorAll(".willkommen button.haupt").length,
    werk: $("mwerk").textContent,
  }));
}

// [what, replies, expected calls after vorgaben, expected picture]
const ABLAEUFE = [
  ["without a stored channel: welcome block, no set-up prompt while the tools are ready", GRUND,
    [...ANMELDEN, { befehl: "stand" }, { befehl: "vorhanden" }],
    { feld: "", meldung: "", mitte: ["willkommen"], vorschlag: 0, werk: "Werkzeuge bereit" }],
  ["tools missing: the welcome block offers the set-up", { ...GRUND, stand: { wert: standAntwort({ bereit: false, version: null }) } },
    [...ANMELDEN, { befehl: "stand" }, { befehl: "vorhanden" }],
    { feld: "", meldung: "", mitte: ["willkommen"], vorschlag: 1, werk: "Werkzeuge fehlen" }],
  ["a stored channel is put into the field as stored and listed with neu false",
    { ...GRUND, stand: { wert: standAntwort({ einst: { kanal: "  @mein kanal " } }) }, kanal: { wert: LISTE } },
    [...ANMELDEN, { befehl: "stand" }, { befehl: "kanal", argumente: { eingabe: "@mein kanal", neu: false } }, { befehl: "vorhanden" }],
    { feld: "  @mein kanal ", meldung: "Mein Kanal · Stand 01.01.2025, 12:00", mitte: ["kopfzeile", "zeile"], vorschlag: 0, werk: "Werkzeuge bereit" }],
  ["stand rejected: the start-up ends, the middle column stays empty", { ...GRUND, stand: { fehler: "kaputt" } },
    [...ANMELDEN, { befehl: "stand" }],
    { feld: "", meldung: "", mitte: [], vorschlag: 0, werk: "" }],
  ["vorgaben rejected: the start-up goes on", { ...GRUND, vorgaben: { fehler: "kaputt" } },
    [...ANMELDEN, { befehl: "stand" }, { befehl: "vorhanden" }],
    { feld: "", meldung: "", mitte: ["willkommen"], vorschlag: 0, werk: "Werkzeuge bereit" }],
];

for (const [was, antworten, aufrufe, erwartet] of ABLAEUFE) {
  test(`start-up order: ${was}`, async (t) => {
    const seite = await umgebung.oeffnen(t, { antworten, locale: "de-DE" });
    assert.deepEqual(seite.aufrufe, [{ befehl: "vorgaben" }, ...aufrufe]);
    assert.deepEqual(await bild(seite), erwartet);
  });
}

test("start-up: the stored channel's listing shows no loading notice and keeps the button disabled", async (t) => {
  let freigeben;
  const freigabe = new Promise((r) => { freigeben = r; });
  const seite = await umgebung.oeffnen(t, {
    abwarten: false,
    antworten: { ...GRUND, stand: { wert: standAntwort({ einst: { kanal: "@k" } }) }, kanal: () => freigabe.then(() => ({ wert: LISTE })) },
  });
  await seite.page.waitForFunction(() => window.__zuvoTest.offen() === 1 && $("bkanal").disabled);
  assert.equal(await seite.page.evaluate(() => $("meldung").textContent), "");
  assert.ok(!seite.aufrufe.some((a) => a.befehl === "vorhanden"), "vorhanden only after the listing");
  freigeben();
  await seite.ruhe();
  assert.deepEqual(await seite.page.evaluate(() => [$("bkanal").disabled, $("bkanal").textContent, document.title]),
    [false, "Neu laden", "Mein Kanal – Zuvo"]);
});
