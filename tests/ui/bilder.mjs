// Writes screenshots of the page's main states in both themes into ausgabe/:
// node tests/ui/bilder.mjs
// The states are reached through the page's own functions and scripted replies.
import { mkdir } from "node:fs/promises";
import { join } from "node:path";
import { starten } from "./hilfe.mjs";
import { GRUND, standAntwort, grosserKanal, auftrag, videoId } from "./daten.mjs";

const AUSGABE = join(import.meta.dirname, "ausgabe");
const KANAL = grosserKanal(3000, 12);
const JOBS = [
  auftrag(videoId(3), "Let's Play Zelda Folge 4 (German)", "fertig", { prozent: 100 }),
  auftrag(videoId(8), "Let's Play Portal Folge 9 (German)", "fehler", { info: "ANMELDUNG" }),
  auftrag(videoId(13), "Vlog vom 14. Tag – Café Größe #13", "laedt", { prozent: 42.5, info: "3.4MiB/s · 00:41" }),
  auftrag(videoId(21), "Let's Play Elden Ring Folge 22 (German)", "wartet"),
];

const ZUSTAENDE = {
  // a channel listed from its cache, with groups, a few ticked rows and jobs under way
  kanal: {
    antworten: { ...GRUND, stand: { wert: standAntwort({ einst: { kanal: "@grosserkanal", anmeldung: "firefox" }, auftraege: JOBS }) },
      kanal: { wert: KANAL }, vorhanden: { wert: [videoId(3), videoId(5)] } },
    async danach(seite) {
      for (const n of [0, 2, 3]) await seite.page.locator(".zeile").nth(n).click();
    },
  },
  // first start without tools
  willkommen: {
    antworten: { ...GRUND, stand: { wert: standAntwort({ bereit: false, version: null }) } },
    async danach() {},
  },
};

const umgebung = await starten();
try {
  await mkdir(AUSGABE, { recursive: true });
  for (const [name, zustand] of Object.entries(ZUSTAENDE)) {
    for (const thema of ["light", "dark"]) {
      const seite = await umgebung.neueSeite({
        breite: 1400, hoehe: 860, antworten: { ...zustand.antworten, vorgaben: { wert: { theme: thema, lang: null } } },
      });
      await zustand.danach(seite);
      await seite.page.evaluate(() => document.fonts.ready);
      await seite.page.waitForTimeout(400);
      const datei = join(AUSGABE, `${name}-${thema}.png`);
      await seite.page.screenshot({ path: datei });
      await seite.schliessen();
      console.log(datei);
    }
  }
} finally {
  await umgebung.beenden();
}
