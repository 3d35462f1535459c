// The channel browser's words, series, groups and the channel form.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { starten, tor } from "./hilfe.mjs";
import { GRUND, kanal, video, videoId } from "./daten.mjs";

const umgebung = await starten();
after(() => umgebung.beenden());

// [text, words]
const WOERTER = [
  ["Café Größe", ["cafe", "große"]],
  ["CAFÉ", ["cafe"]],
  ["Let’s Play `x´", ["let's", "play", "'x'"]],
  ["Dark Souls 12 – Boss!", ["dark", "souls", "12", "boss"]],
  ["?!…  --", []],
  ["東京 Привет", []],
  ["Øl Łódź", ["l", "odz"]],
  ["ẞ-Test", ["ß", "test"]],
];

// [title, series name]
const REIHEN = [
  ["[Tag] Minecraft Hardcore Folge 12", "Minecraft Hardcore"],
  ["Let's Play Zelda #3 (German)", "Zelda"],
  ["LP: Zelda - Teil 4", "Zelda"],
  ["Projekt X - Part 3 - Finale", "Projekt X"],
  ["Kochen mit Oma 5", "Kochen"],
  ["Vlog #12 mit Anna", "Vlog #12"],
  ["Titel (a) (b)", "Titel (a)"],
  ["Top 10", "Top"],
  ["Teil 1", ""],
  ["F1 2", ""],
  ["Liverpool Rückblick 2", "rpool Rückblick"],
  ["Montag 3", "Mon"],
  ["letsplay Zelda 2", "letsplay Zelda"],
  ["LETS   PLAY | Zelda Episode 7", "Zelda"],
  ["Reise – Folge 2\nmit Zeilenumbruch", "Reise"],
];

test("woerter and reihenname follow the normalisation and the eight steps", async (t) => {
  const seite = await umgebung.oeffnen(t, { antworten: GRUND });
  const [woerter, reihen] = await seite.page.evaluate(([w, r]) =>
    [w.map(([s]) => woerter(s)), r.map(([s]) => reihenname(s))], [WOERTER, REIHEN]);
  assert.deepEqual(woerter, WOERTER.map((f) => f[1]));
  assert.deepEqual(reihen, REIHEN.map((f) => f[1]));
});

async function mitKanal(t, k, mehr = {}) {
  const seite = await umgebung.oeffnen(t, { antworten: { ...GRUND, kanal: { wert: k }, ...mehr } });
  await seite.page.fill("#kanal", "@probe");
  await seite.page.click("#bkanal");
  await seite.ruhe();
  return seite;
}

const gruppenBild = (seite) => seite.page.evaluate(() => [...$("gruppen").children].map((el) =>
  el.tagName === "H2" ? "# " + el.textContent
    : [el.className, el.firstElementChild.textContent, el.lastElementChild.textContent, el.firstElementChild.title].join("|")));

test("series need three titles agreeing in lower case; group list order and counts", async (t) => {
  const titel = ["zelda 1", "Zelda 2", "ZELDA 3", "Mario 1", "Mario 2",
    ...["b 1", "b 2", "b 3", "b 4"].map((s) => "Reihe " + s), ...["a 1", "a 2", "a 3", "a 4"].map((s) => "Reihe " + s),
    ...[1, 2, 3, 4, 5].map((n) => "Portal Folge " + n)];
  const videos = titel.map((s, i) => video(videoId(i), s));
  const listen = [{ id: "PL1", titel: "Beste <b>Momente</b>", anzahl: 12 }, { id: "PL2", titel: "Ohne Zahl", anzahl: null }];
  const seite = await mitKanal(t, kanal(videos, listen));
  assert.deepEqual(await gruppenBild(seite), [
    "gruppe an|Alle Videos|18|Alle Videos",
    "# Playlists",
    "gruppe|Beste <b>Momente</b>|12|Beste <b>Momente</b>",
    "gruppe|Ohne Zahl||Ohne Zahl",
    "# Reihen",
    "gruppe|Portal|5|Portal",
    "gruppe|Reihe a|4|Reihe a",
    "gruppe|Reihe b|4|Reihe b",
    "gruppe|zelda|3|zelda",
  ]);
  assert.equal(await seite.page.evaluate(() => document.querySelectorAll("#gruppen b").length), 0);
  const reihen = await seite.page.evaluate(() => VIDEOS.slice(0, 5).map((v) => v.reihe));
  assert.deepEqual(reihen, ["zelda", "zelda", "zelda", "", ""]);

  // choosing a series narrows the table and drops the series line under the titles
  await seite.page.click("#gruppen .gruppe:has-text('Reihe a')");
  await seite.ruhe();
  const tabelle = await seite.page.evaluate(() => ({
    titel: [...document.querySelectorAll(".zeile .t > span")].map((el) => el.textContent),
    klein: [...document.querySelectorAll(".zeile small")].map((el) => el.textContent),
    an: document.querySelector(".gruppe.an").textContent,
  }));
  assert.deepEqual(tabelle.titel.sort(), ["Reihe a 1", "Reihe a 2", "Reihe a 3", "Reihe a 4"]);
  assert.deepEqual(tabelle.klein, ["", "", "", ""]);
  assert.equal(tabelle.an, "Reihe a4");
});

const sichtbar = (seite) => seite.page.evaluate(() => [...document.querySelectorAll(".zeile")].map((z) => z.querySelector(".t > span").title));

test("search: all query words inside the title words or the id in lower case, after a 120 ms pause", async (t) => {
  const videos = [video("Abc_def-123", "Café Größe"), video(videoId(2), "Dark Souls 12"), video(videoId(3), "Let's Play"),
    video(videoId(4), "東京")];
  const seite = await mitKanal(t, kanal(videos));
  // [query, titles shown, in the default order (all on one date: title descending)]
  const FAELLE = [
    ["cafe", ["Café Größe"]], ["CAFÉ", ["Café Größe"]], ["größe", ["Café Größe"]], ["groß", ["Café Größe"]],
    ["grosse", []], ["ark", ["Dark Souls 12"]], ["let’s", ["Let's Play"]], ["souls 12 dark", ["Dark Souls 12"]],
    ["souls 13", []], ["abc_def-123", ["Café Größe"]], ["ABC_DEF-123 groß", ["Café Größe"]], ["abc_def-123 dark", []],
    ["abc", []], [videoId(3), ["Let's Play"]], ["?!", ["東京", "Let's Play", "Dark Souls 12", "Café Größe"]],
    ["東京", ["東京", "Let's Play", "Dark Souls 12", "Café Größe"]],
  ];
  for (const [frage, erwartet] of FAELLE) {
    await seite.page.fill("#suche", frage);
    await seite.page.waitForTimeout(40);
    assert.notEqual(await seite.page.evaluate(() => filter.q), frage, "no redraw before the pause");
    await seite.page.waitForFunction((f) => filter.q === f, frage);
    assert.deepEqual(await sichtbar(seite), erwartet, frage);
  }
});

test("typing redraws once per pause", async (t) => {
  const seite = await mitKanal(t, kanal([video(videoId(1), "Eins")]));
  await seite.page.evaluate(() => { window.zeichnungen = 0; const alt = zeige; zeige = () => { window.zeichnungen += 1; alt(); }; });
  await seite.page.type("#suche", "einsatz", { delay: 30 });
  await seite.page.waitForTimeout(250);
  assert.equal(await seite.page.evaluate(() => window.zeichnungen), 1);
});

// The channel form: [what, reply of kanal, notice afterwards, its style]
const FORMULAR = [
  ["success", { wert: kanal([video(videoId(9), "Neu")], [], { name: "Zweiter" }) }, "", null],
  ["tools missing", { fehler: "WERKZEUGE" }, "First, set up once: Zuvo downloads its tools (about 180 MB).", "hinweis rot"],
  ["not an address", { fehler: "Das ist keine YouTube-Kanaladresse. Beispiel: @kanalname" }, "That’s not a YouTube channel address. Example: @channelname", "hinweis rot"],
  ["another error", { fehler: "Kanal nicht gefunden" }, "That didn’t work: Kanal nicht gefunden", "hinweis rot"],
];

for (const [was, antwort, text, stil] of FORMULAR) {
  test(`channel form: ${was}`, async (t) => {
    const offen = tor();
    const erster = kanal([video(videoId(1), "Alt")], [], { name: "Erster" });
    const seite = await umgebung.oeffnen(t, {
      locale: "en-GB",
      antworten: { ...GRUND, kanal: [{ wert: erster }, offen.antwort(antwort)] },
    });
    await seite.page.fill("#kanal", "@erster");
    await seite.page.press("#kanal", "Enter");
    await seite.ruhe();
    await seite.page.evaluate(() => { AUSW.set("x", { id: "x", titel: "gewählt", dauer: 60, datum: "" }); });
    await seite.page.fill("#kanal", "  @zweiter  ");
    await seite.page.click("#bkanal");
    await seite.page.waitForFunction(() => $("bkanal").disabled);
    assert.equal(await seite.page.evaluate(() => $("meldung").textContent), "Loading the list from YouTube … large channels take a minute.");
    // Enter while the listing runs does not submit again
    await seite.page.press("#kanal", "Enter");
    offen.oeffnen();
    await seite.ruhe();
    assert.deepEqual(seite.aufrufe.filter((a) => a.befehl === "kanal").map((a) => a.argumente),
      [{ eingabe: "@erster", neu: true }, { eingabe: "@zweiter", neu: true }]);
    const bild = await seite.page.evaluate(() => ({
      meldung: $("meldung").textContent, stil: $("meldung").firstElementChild?.className ?? null,
      titel: [...document.querySelectorAll(".zeile .t > span")].map((el) => el.textContent),
      name: document.title, knopf: [$("bkanal").disabled, $("bkanal").textContent], feld: $("kanal").value, ausw: AUSW.size,
    }));
    const erfolg = "wert" in antwort;
    assert.deepEqual(bild, {
      meldung: text, stil, titel: erfolg ? ["Neu"] : ["Alt"], name: erfolg ? "Zweiter – Zuvo" : "Erster – Zuvo",
      knopf: [false, "Reload"], feld: "  @zweiter  ", ausw: 1,
    });
  });
}

test("channel form: an empty field calls nothing", async (t) => {
  const seite = await umgebung.oeffnen(t, { antworten: GRUND });
  await seite.page.fill("#kanal", "   ");
  await seite.page.click("#bkanal");
  await seite.ruhe();
  assert.ok(!seite.aufrufe.some((a) => a.befehl === "kanal"));
  assert.equal(await seite.page.evaluate(() => $("meldung").textContent), "");
});

test("playlist groups: fetched once, a rejection narrows nothing and asks again next time", async (t) => {
  const videos = [1, 2, 3, 4].map((n) => video(videoId(n), "Reihe " + n));
  const listen = [{ id: "PLa", titel: "Liste A", anzahl: 2 }, { id: "PLb", titel: "Liste B", anzahl: 1 }];
  const seite = await mitKanal(t, kanal(videos, listen), {
    liste: (a) => (a.id === "PLa" ? { wert: [videoId(1), videoId(3)] } : { fehler: "ungültige Playlist" }),
  });
  const waehle = async (name) => { await seite.page.click(`#gruppen .gruppe:has-text('${name}')`); await seite.ruhe(); };
  const bild = () => seite.page.evaluate(() => ({
    an: document.querySelector(".gruppe.an span").textContent,
    titel: [...document.querySelectorAll(".zeile .t > span")].map((el) => el.textContent),
    klein: [...document.querySelectorAll(".zeile small")].map((el) => el.textContent).join(""),
    meldung: [$("meldung").textContent, $("meldung").firstElementChild?.className ?? null],
  }));
  await waehle("Liste A");
  assert.deepEqual(await bild(), { an: "Liste A", titel: ["Reihe 3", "Reihe 1"], klein: "", meldung: ["", null] });
  await waehle("Liste B");
  assert.deepEqual(await bild(), { an: "Liste B", titel: ["Reihe 4", "Reihe 3", "Reihe 2", "Reihe 1"], klein: "",
    meldung: ["Hat nicht geklappt: ungültige Playlist", "hinweis rot"] });
  await waehle("Liste A");
  await waehle("Liste B");
  await waehle("Alle Videos");
  assert.deepEqual((await bild()).klein, "ReiheReiheReiheReihe");
  assert.deepEqual(seite.aufrufe.filter((a) => a.befehl === "liste").map((a) => a.argumente.id), ["PLa", "PLb", "PLb"]);
});
