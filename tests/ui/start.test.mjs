import { test, after } from "node:test";
import assert from "node:assert/strict";
import { starten } from "./hilfe.mjs";

const umgebung = await starten();
after(() => umgebung.beenden());

const vorgaben = (theme, lang) => ({ vorgaben: { wert: { theme, lang } } });
const abgelehnt = { vorgaben: { fehler: "kaputt" } };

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
    assert.deepEqual(seite.aufrufe, [{ befehl: "vorgaben" }], "vorgaben once, without arguments");
  });
}

test("start-up: texts are written only once vorgaben has answered", async (t) => {
  let freigeben;
  const freigabe = new Promise((r) => { freigeben = r; });
  const seite = await umgebung.oeffnen(t, {
    locale: "de-DE", abwarten: false,
    antworten: { vorgaben: () => freigabe.then(() => ({ wert: { theme: "dark", lang: "en" } })) },
  });
  await seite.page.waitForFunction(() => window.__zuvoTest.offen() === 1);
  assert.deepEqual(await zustand(seite), { sprache: "de", lang: "de", thema: null, knopf: "" });
  freigeben();
  await seite.ruhe();
  assert.deepEqual(await zustand(seite), { sprache: "en", lang: "en", thema: "dark", knopf: "Load" });
});
