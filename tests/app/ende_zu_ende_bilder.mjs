// Pictures of the real window's main states in both themes, written to
// tests/app/ausgabe/: node tests/app/ende_zu_ende_bilder.mjs
import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import {
  AUSGABE, attrappeBelegen, kanalAntworten, mitSitzung, nutzerAnlegen, probeKanal, zeilePfad,
} from "./ende_zu_ende_hilfe.mjs";

const k = probeKanal();
const zelda = k.listen[0];

async function mitProgramm(thema, werkzeuge, schritte) {
  const n = await nutzerAnlegen({ werkzeuge });
  await attrappeBelegen(n, kanalAntworten(k), { [zelda.ids[0]]: { schritte: 3, pause: 0.2, fertig: true, name: "2023-01-10 Folge 1" } });
  await mitSitzung(n, ["--lang", "de", "--theme", thema], (s) =>
    schritte(s, async (name) => {
      // Two frames after the last change, so the picture shows it drawn.
      await s.skript("return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true))))");
      const pfad = join(AUSGABE, `${name}-${thema}.png`);
      await writeFile(pfad, await s.bild());
      console.log(pfad);
    }));
}

await mkdir(AUSGABE, { recursive: true });
for (const thema of ["light", "dark"]) {
  await mitProgramm(thema, false, async (s, bild) => {
    await s.warten("return !!document.querySelector('#liste .willkommen button')", "Einrichten-Aufforderung");
    await bild("1-werkzeuge-fehlen");
  });
  await mitProgramm(thema, true, async (s, bild) => {
    await s.tippen("#kanal", "@probe");
    await s.klicken("#bkanal");
    await s.warten("return document.querySelectorAll('#liste .zeile').length === 30", "30 Zeilen");
    await bild("2-kanal");
    await s.klickenAngelegt(`//aside[@id='gruppen']/button[span[text()='${zelda.titel}']]`);
    await s.warten("return document.querySelectorAll('#liste .zeile').length === 5", "Playlist gewählt");
    // Episode 1 is the oldest, so it loads first and finishes; 2 then loads, 3 waits.
    for (const id of zelda.ids.slice(0, 3)) {
      await s.klickenAngelegt(zeilePfad(k.videos.find((v) => v.id === id).titel));
    }
    await s.warten("return document.querySelectorAll('#liste .zeile.gewaehlt').length === 3", "3 gewählt");
    await bild("3-auswahl");
    await s.klicken("#blad");
    await s.warten(`const a = [...document.querySelectorAll('#auftraege .auftrag')];
      return a.some((e) => e.classList.contains('fertig')) && a.some((e) => e.classList.contains('laedt') &&
        parseFloat(e.querySelector('.balken span').style.width) >= 3)`, "ein Auftrag fertig, einer lädt", 20000);
    await bild("4-auftraege");
  });
}
