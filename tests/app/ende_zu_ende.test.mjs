// The walk through the real program: its window under Xvfb, driven through
// the web view by WebKitWebDriver, with a stand-in yt-dlp in its tools folder.
// node --test tests/app/   (ZUVO_PROGRAMM names another build's program)
import assert from "node:assert/strict";
import { test } from "node:test";
import {
  aufrufe, attrappeBelegen, kanalAntworten, ladePid, mitSitzung, nutzerAnlegen, probeKanal, prozessLebt, zeilePfad,
} from "./ende_zu_ende_hilfe.mjs";

const k = probeKanal();
const zelda = k.listen[0];
const [folge1, folge2, folge3] = zelda.ids.map((id) => k.videos.find((v) => v.id === id));

// A job of the job list by its title: [classes, status line, bar width in per cent].
const AUFTRAG = `const a = [...document.querySelectorAll('#auftraege .auftrag')].find((e) => e.firstElementChild.title === arguments[0]);
  return a ? [a.className, a.querySelector('small').textContent, parseFloat(a.querySelector('.balken span').style.width)] : null;`;

test("listing, group, selection, download with progress, stop and clear in the real window", { timeout: 90000 }, async () => {
  const n = await nutzerAnlegen();
  await attrappeBelegen(n, kanalAntworten(k), {
    [folge1.id]: { schritte: 4, pause: 0.25, fertig: true, name: `${folge1.datum} ${folge1.titel}` },
  });
  await mitSitzung(n, ["--lang", "de", "--theme", "light"], async (s) => {

    // Start-up without a stored channel: the welcome block, the tools ready.
    assert.deepEqual(await s.skript(`return [!!document.querySelector('#liste .willkommen'), $('mwerk').className,
      $('mwerk').textContent, $('bkanal').textContent, $('blad').disabled, document.documentElement.dataset.theme]`),
    [true, "marke ok", "Werkzeuge bereit", "Laden", true, "light"]);

    // Listing the channel through the form.
    await s.tippen("#kanal", "@probe");
    await s.klicken("#bkanal");
    await s.warten("return document.querySelectorAll('#liste .zeile').length === 30", "30 Zeilen");
    assert.deepEqual(await s.skript(`return [document.title, $('bkanal').textContent, $('bkanal').disabled,
      document.querySelector('#liste .kopfzeile').children[2].textContent.split(' · ')[0]]`),
    ["Probekanal – Zuvo", "Neu laden", false, "30 Videos"]);
    const gruppen = await s.skript(`return [...$('gruppen').children].map((e) =>
      e.tagName === 'H2' ? '# ' + e.textContent : e.children[0].textContent + ' ' + e.children[1].textContent)`);
    assert.deepEqual(gruppen, ["Alle Videos 30", "# Playlists", "Zelda komplett 5", "Unterwegs 4", "# Reihen", "Zelda 6",
      "Kochen 3", "Kurz gezeigt 3"]);
    const listungen = (await aufrufe(n)).filter((a) => a.includes("--flat-playlist")).map((a) => a.at(-1));
    assert.deepEqual(listungen.sort(), ["videos", "streams", "shorts", "playlists"].map((r) => `https://www.youtube.com/@probe/${r}`).sort());

    // Searching narrows the table after the typing pause; deleting the words brings all back.
    await s.tippen("#suche", "zelda");
    await s.warten("return document.querySelectorAll('#liste .zeile').length === 6", "6 Zelda-Zeilen");
    await s.tippen("#suche", "\uE003".repeat(5));
    await s.warten("return document.querySelectorAll('#liste .zeile').length === 30", "wieder 30 Zeilen");

    // The playlist group: its members are asked for once and narrow the table.
    await s.klickenAngelegt(`//aside[@id='gruppen']/button[span[text()='${zelda.titel}']]`);
    await s.warten(`return document.querySelectorAll('#liste .zeile').length === 5 &&
      document.querySelector('#gruppen .gruppe.an span').textContent === arguments[0]`, "die Playlist ist gewählt", 15000, zelda.titel);
    const titel = await s.skript("return [...document.querySelectorAll('#liste .zeile .t span')].map((e) => e.title)");
    assert.deepEqual(titel.sort(), zelda.ids.map((id) => k.videos.find((v) => v.id === id).titel).sort());
    assert.equal((await aufrufe(n)).filter((a) => a.at(-1) === `https://www.youtube.com/playlist?list=${zelda.id}`).length, 1);

    // Three rows ticked by clicks.
    for (const v of [folge3, folge1, folge2]) await s.klickenAngelegt(zeilePfad(v.titel));
    assert.deepEqual(await s.skript(`return [$('auswahl').textContent.split(' · ')[0], $('blad').disabled,
      document.querySelectorAll('#liste .zeile.gewaehlt').length, document.querySelectorAll('#liste .zeile.gewaehlt input:checked').length]`),
    ["3 ausgewählt", false, 3, 3]);

    // Download: oldest first, the newest job on top, the selection emptied.
    await s.klicken("#blad");
    await s.warten("return document.querySelectorAll('#auftraege .auftrag').length === 3", "drei Aufträge");
    assert.deepEqual(await s.skript(`return [[...document.querySelectorAll('#auftraege .auftrag')].map((e) => e.firstElementChild.title),
      $('auswahl').textContent, $('blad').disabled]`), [[folge3.titel, folge2.titel, folge1.titel], "0 ausgewählt", true]);

    // The first one finishes; its row is then marked as present.
    const fertig = await s.warten(`const a = (() => { ${AUFTRAG} })(); return a && a[0] === 'auftrag fertig' && a`, "Folge 1 fertig", 15000, folge1.titel);
    assert.deepEqual(fertig, ["auftrag fertig", "✓ fertig", 100]);
    await s.warten(`return [...document.querySelectorAll('#liste .zeile')].some((z) =>
      z.querySelector('.t span').title === arguments[0] && z.querySelector('.da')?.textContent === '✓ schon da')`, "Folge 1 als vorhanden markiert", 15000, folge1.titel);
    const lade1 = (await aufrufe(n)).find((a) => a.includes("--progress-template") && a.at(-1).endsWith(folge1.id));
    assert.equal(lade1[lade1.indexOf("-P") + 1], `${n.ziel}/${zelda.titel}`);

    // The second one loads: its bar and percentage grow with the progress lines.
    const erst = await s.warten(`const a = (() => { ${AUFTRAG} })(); return a && a[0] === 'auftrag laedt' && a[2] > 0 && a`, "Folge 2 lädt", 15000, folge2.titel);
    assert.match(erst[1], /^\d+ % · 2\.50MiB\/s · noch 00:\d\d$/);
    await s.warten(`const a = (() => { ${AUFTRAG} })(); return a && a[0] === 'auftrag laedt' && a[2] >= arguments[1] + 1`, "der Balken wächst", 15000, folge2.titel, erst[2]);
    assert.deepEqual(await s.skript(`return (() => { ${AUFTRAG} })()`, folge3.titel), ["auftrag wartet", "wartet", 0]);
    const pid2 = await ladePid(n, folge2.id);
    assert.ok(pid2 && prozessLebt(pid2), "the second download's yt-dlp runs");

    // Stop: the running and the waiting job end as stopped, the finished one stays.
    await s.klicken("#bstopp");
    await s.warten(`const a = (() => { ${AUFTRAG} })(); return a && a[0] === 'auftrag abgebrochen'`, "Folge 2 abgebrochen", 15000, folge2.titel);
    for (const [v, stand] of [[folge1, "auftrag fertig"], [folge3, "auftrag abgebrochen"]])
      assert.equal((await s.skript(`return (() => { ${AUFTRAG} })()`, v.titel))[0], stand);
    const ende = Date.now() + 10000;
    while (prozessLebt(pid2) && Date.now() < ende) await new Promise((r) => setTimeout(r, 50));
    assert.ok(!prozessLebt(pid2), "the stopped download's yt-dlp is gone");
    assert.equal(await ladePid(n, folge3.id), null, "the waiting job never started");

    // Clear: the ended jobs go, the list says so.
    await s.klicken("#baufr");
    await s.warten(`return document.querySelectorAll('#auftraege .auftrag').length === 0 &&
      document.querySelector('#auftraege .erklaer')?.textContent.startsWith('Noch nichts')`, "die Liste ist leer");
  });
});
