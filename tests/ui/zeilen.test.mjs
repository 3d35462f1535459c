// Rows taken up again by the next render, and the packed sort keys, must show
// exactly what freshly built rows and the plain comparisons would.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { starten } from "./hilfe.mjs";
import { GRUND, kanal, video, videoId } from "./daten.mjs";

const umgebung = await starten();
after(() => umgebung.beenden());

async function mitKanal(t, antworten) {
  const seite = await umgebung.oeffnen(t, { antworten: { ...GRUND, ...antworten } });
  await seite.page.fill("#kanal", "@probe");
  await seite.page.click("#bkanal");
  await seite.ruhe();
  return seite;
}

const zeilen = (seite) => seite.page.evaluate(() => [...document.querySelectorAll(".zeile")].map((z) =>
  [ZEILEN.get(z).id, z.querySelector(".t > span").textContent, z.querySelector("small").textContent,
    z.classList.contains("gewaehlt"), z.firstElementChild.checked, z.children[5].textContent]));

test("the three sorts of a big listing with many equal dates and titles match the plain comparisons", async (t) => {
  const videos = [];
  for (let i = 0; i < 3000; i += 1) {
    const datum = i % 7 === 0 ? "" : `2024-0${i % 3 + 1}-0${i % 5 + 1}`;
    videos.push(video(videoId(i), `${["Folge", "folge", "Älter", "Zebra"][i % 4]} ${i % 11}`, { datum }));
  }
  const seite = await mitKanal(t, { kanal: { wert: kanal(videos) } });
  for (const sort of ["neu", "alt", "titel"]) {
    await seite.page.click(`#sort [data-v=${sort}]`);
    const [gezeigt, erwartet, gezeichnet] = await seite.page.evaluate((s) => [angezeigt.map((v) => v.id),
      [...VIDEOS].sort(ORDNUNG[s]).map((v) => v.id), [...document.querySelectorAll(".zeile")].map((z) => ZEILEN.get(z).id)], sort);
    assert.deepEqual(gezeigt, erwartet, sort);
    assert.deepEqual(gezeichnet, erwartet.slice(0, 2000), sort);
  }
});

test("rows shown again keep up with the selection, the downloaded set, the group and a reloaded listing", async (t) => {
  const erster = kanal([1, 2, 3].map((n) => video(videoId(n), `Zelda ${n}`, { datum: `2024-01-0${n}`, sicht: "public" })));
  const zweiter = kanal([1, 2, 3].map((n) => video(videoId(n), n === 2 ? "Zelda 2 neu" : `Zelda ${n}`,
    { datum: `2024-01-0${n}`, sicht: n === 3 ? "private" : "public" })));
  const seite = await mitKanal(t, { kanal: [{ wert: erster }, { wert: zweiter }], vorhanden: [{ wert: [] }, { wert: [videoId(1)] }] });
  await seite.page.click(".zeile:has-text('Zelda 2')");
  await seite.page.click("#sort [data-v=alt]");
  assert.deepEqual(await zeilen(seite), [
    [videoId(1), "Zelda 1", "Zelda", false, false, "öffentlich"],
    [videoId(2), "Zelda 2", "Zelda", true, true, "öffentlich"],
    [videoId(3), "Zelda 3", "Zelda", false, false, "öffentlich"],
  ]);
  await seite.page.click("#balle");
  await seite.page.evaluate(() => { AUSW.delete(VIDEOS[0].id); });
  await seite.page.click("#sort [data-v=neu]");
  assert.deepEqual((await zeilen(seite)).map((z) => [z[3], z[4]]), [[true, true], [true, true], [false, false]]);
  await seite.page.evaluate(() => vorhanden());
  await seite.ruhe();
  assert.equal(await seite.page.evaluate(() => document.querySelector(".zeile:last-child small").textContent), "Zelda✓ schon da");
  await seite.page.click("#gruppen .gruppe:has-text('Zelda')");
  await seite.ruhe();
  assert.deepEqual((await zeilen(seite)).map((z) => z[2]), ["", "", "✓ schon da"]);
  await seite.page.click("#gruppen .gruppe >> nth=0");
  await seite.ruhe();
  await seite.page.click("#bkanal");
  await seite.ruhe();
  const neu = await zeilen(seite);
  assert.deepEqual(neu.map((z) => z.slice(1)), [
    ["Zelda 3", "", true, true, "privat"],
    ["Zelda 2 neu", "", true, true, "öffentlich"],
    ["Zelda 1", "✓ schon da", false, false, "öffentlich"],
  ]);
  // a click on a row taken over from the earlier listing selects the record of the new one
  await seite.page.click(".zeile:has-text('Zelda 1')");
  assert.equal(await seite.page.evaluate(() => AUSW.get(VIDEOS[0].id) === VIDEOS[0]), true);
});
