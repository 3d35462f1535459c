// The video table: filters, sorts, selection and the download request.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { starten } from "./hilfe.mjs";
import { GRUND, standAntwort, kanal, video, videoId, auftrag } from "./daten.mjs";

const umgebung = await starten();
after(() => umgebung.beenden());

async function mitKanal(t, k, mehr = {}, optionen = {}) {
  const seite = await umgebung.oeffnen(t, { ...optionen, antworten: { ...GRUND, kanal: { wert: k }, ...mehr } });
  await seite.page.fill("#kanal", "@probe");
  await seite.page.click("#bkanal");
  await seite.ruhe();
  return seite;
}

const tabelle = (seite) => seite.page.evaluate(() => ({
  kopf: document.querySelector(".kopfzeile").children[2].textContent,
  zeilen: document.querySelectorAll(".zeile").length,
  leer: [...document.querySelectorAll("#liste .leer")].map((el) => el.textContent),
  auswahl: $("auswahl").textContent,
}));

// 2,001 videos of a series "Abenteuer" (100 of them downloaded), 30 live, 20 shorts.
function vieleVideos() {
  const videos = [];
  for (let i = 0; i < 2001; i += 1) videos.push(video(videoId(i), `Abenteuer ${i + 1}`, { dauer: 60 }));
  for (let i = 0; i < 30; i += 1) videos.push(video(videoId(i, "l"), `Stream ${i}`, { art: "live", dauer: 3600 }));
  for (let i = 0; i < 20; i += 1) videos.push(video(videoId(i, "s"), `Kurz ${i}`, { art: "short", dauer: 30 }));
  return videos;
}
const HERUNTERGELADEN = Array.from({ length: 100 }, (_, i) => videoId(i * 3));

test("filter combinations: counts, the 2,000-row cap, the mehr row and select all shown", async (t) => {
  const seite = await mitKanal(t, kanal(vieleVideos()), { vorhanden: { wert: HERUNTERGELADEN } });
  await seite.page.evaluate(() => vorhanden());
  await seite.ruhe();
  const MEHR = ["Nur die ersten 2.000 angezeigt – Suche eingrenzen."];
  // [what, steps, header, rows drawn, hint rows]
  const FAELLE = [
    ["all", [], "2.051 Videos · 63 h 31 min", 2000, MEHR],
    ["videos", [["#art", "video"]], "2.001 Videos · 33 h 21 min", 2000, MEHR],
    ["live streams", [["#art", "live"]], "30 Videos · 30 h 0 min", 30, []],
    ["shorts", [["#art", "short"]], "20 Videos · 10 min", 20, []],
    ["videos, only new", [["#art", "video"], ["nurneu"]], "1.901 Videos · 31 h 41 min", 1901, []],
    ["only new, search 'abenteuer 2'", [["nurneu"], ["suche", "abenteuer 2"]], "500 Videos · 8 h 20 min", 500, []],
    ["live with a search for a video title", [["#art", "live"], ["suche", "abenteuer"]], "0 Videos · 0 min", 0, ["Nichts gefunden."]],
    ["the series group, all kinds", [["gruppe", "Abenteuer"]], "2.001 Videos · 33 h 21 min", 2000, MEHR],
    ["the series group, shorts", [["gruppe", "Abenteuer"], ["#art", "short"]], "0 Videos · 0 min", 0, ["Nichts gefunden."]],
  ];
  for (const [was, schritte, kopf, zeilen, leer] of FAELLE) {
    await seite.page.evaluate(() => {
      $("suche").value = ""; filter.q = ""; $("nurneu").checked = false; filter.nurneu = false; waehleGruppe("");
      document.querySelector("#art [data-v=alle]").click();
    });
    for (const [wo, wert] of schritte) {
      if (wo === "nurneu") await seite.page.check("#nurneu");
      else if (wo === "suche") { await seite.page.fill("#suche", wert); await seite.page.waitForFunction((w) => filter.q === w, wert); }
      else if (wo === "gruppe") await seite.page.click(`#gruppen .gruppe:has-text('${wert}')`);
      else await seite.page.click(`${wo} [data-v=${wert}]`);
    }
    await seite.ruhe();
    assert.deepEqual(await tabelle(seite), { kopf, zeilen, leer, auswahl: "0 ausgewählt" }, was);
  }
  // select all shown covers every match, also those beyond the drawn rows
  await seite.page.evaluate(() => { $("suche").value = ""; filter.q = ""; $("nurneu").checked = false; filter.nurneu = false; waehleGruppe(""); });
  await seite.page.click("#art [data-v=video]");
  await seite.page.click("#balle");
  const nachher = await seite.page.evaluate(() => ({
    ausw: AUSW.size, gewaehlt: document.querySelectorAll(".zeile.gewaehlt").length,
    haken: document.querySelectorAll(".zeile input:checked").length, text: $("auswahl").textContent, knopf: $("blad").disabled,
  }));
  assert.deepEqual(nachher, { ausw: 2001, gewaehlt: 2000, haken: 2000, text: "2001 ausgewählt · 33 h 21 min", knopf: false });
  await seite.page.click("#art [data-v=live]");
  await seite.page.click("#balle");
  assert.equal(await seite.page.evaluate(() => AUSW.size), 2031);
  await seite.page.click("#bkeine");
  assert.deepEqual(await seite.page.evaluate(() => [AUSW.size, document.querySelectorAll(".zeile.gewaehlt").length,
    $("auswahl").textContent, $("blad").disabled]), [0, 0, "0 ausgewählt", true]);
});

// What the column shows, top to bottom: rows may sit in blocks that add nothing to be seen.
const spalte = (seite) => seite.page.evaluate(() => {
  const liste = $("liste");
  const teile = [...liste.querySelectorAll(":scope > :not(.block), :scope > .block > *")];
  return {
    klassen: teile.map((el) => el.className.replace(" gewaehlt", "")),
    erstes: liste.firstElementChild.className, letztes: [liste.lastElementChild.className, liste.lastElementChild.textContent],
    zeilen: [...liste.querySelectorAll(".zeile")].map((z) => ZEILEN.get(z).id),
    erwartet: angezeigt.slice(0, 2000).map((v) => v.id),
  };
});

test("a long table: header first, the rows in order, the mehr row last; scrolled, the header stays and far rows get thumbnails", async (t) => {
  const seite = await mitKanal(t, kanal(vieleVideos()));
  for (const sort of ["neu", "titel"]) {
    await seite.page.click(`#sort [data-v=${sort}]`);
    const bild = await spalte(seite);
    assert.deepEqual(bild.klassen, ["kopfzeile", ...Array(2000).fill("zeile"), "leer"], sort);
    assert.equal(bild.erstes, "kopfzeile", sort);
    assert.deepEqual(bild.letztes, ["leer", "Nur die ersten 2.000 angezeigt – Suche eingrenzen."], sort);
    assert.deepEqual(bild.zeilen, bild.erwartet, sort);
  }
  await seite.page.click("#art [data-v=live]");
  const kurz = await spalte(seite);
  assert.deepEqual(kurz.klassen, ["kopfzeile", ...Array(30).fill("zeile")]);
  assert.deepEqual(kurz.zeilen, kurz.erwartet);
  await seite.page.click("#art [data-v=alle]");
  // far down the column: the header sits at its top, the row there is drawn and gets its thumbnail
  const ziel = await seite.page.evaluate(() => {
    const z = document.querySelectorAll(".zeile")[1500];
    z.scrollIntoView({ block: "center" });
    return ZEILEN.get(z).id;
  });
  await seite.page.waitForFunction((id) => {
    const z = [...document.querySelectorAll(".zeile")].find((el) => ZEILEN.get(el).id === id);
    return z.children[1].complete && z.children[1].naturalWidth > 0 && z.children[1].getAttribute("src") !== null;
  }, ziel);
  const lage = await seite.page.evaluate((id) => {
    const liste = $("liste").getBoundingClientRect();
    const kopf = document.querySelector(".kopfzeile").getBoundingClientRect();
    const z = [...document.querySelectorAll(".zeile")].find((el) => ZEILEN.get(el).id === id);
    const zeile = z.getBoundingClientRect();
    return {
      gerollt: $("liste").scrollTop > 1000 * 60,
      kopfOben: Math.abs(kopf.top - liste.top) < 1,
      zeileSichtbar: zeile.top >= kopf.bottom && zeile.bottom <= liste.bottom,
      hoehe: Math.round(zeile.height),
      zeileSieht: document.elementFromPoint(zeile.left + zeile.width / 2, zeile.top + zeile.height / 2)?.closest(".zeile") === z,
      fern: document.querySelectorAll(".zeile")[5].children[1].hasAttribute("src") &&
        !document.querySelectorAll(".zeile")[1990].children[1].hasAttribute("src"),
    };
  }, ziel);
  assert.deepEqual(lage, { gerollt: true, kopfOben: true, zeileSichtbar: true, hoehe: 67, zeileSieht: true, fern: true });
  // the drawn row there toggles its own video
  await seite.page.evaluate((id) => [...document.querySelectorAll(".zeile")].find((el) => ZEILEN.get(el).id === id).click(), ziel);
  assert.deepEqual(await seite.page.evaluate(() => [...AUSW.keys()]), [ziel]);
});

test("rows far down the column get their cells when they come near the visible part, in place; a redraw draws the rows in sight at once", async (t) => {
  const seite = await mitKanal(t, kanal(vieleVideos()));
  // a row: whether its title cell is drawn, its height and its place in the column
  const zeile = (nr) => seite.page.evaluate((nr) => {
    const liste = $("liste");
    const z = document.querySelectorAll(".zeile")[nr];
    const r = z.getBoundingClientRect();
    return { zellen: z.children[2].getClientRects().length > 0, hoehe: Math.round(r.height),
      lage: Math.round(r.top - liste.getBoundingClientRect().top + liste.scrollTop) };
  }, nr);
  const oben = await zeile(5);
  const fern = await zeile(1500);
  assert.deepEqual([oben.zellen, oben.hoehe, fern.zellen, fern.hoehe], [true, 67, false, 67]);
  assert.equal(await seite.page.evaluate(() => document.querySelectorAll(".zeile").length), 2000);
  // scrolled there: the row gets its cells where it was, can be seen and clicked
  await seite.page.evaluate((lage) => { $("liste").scrollTop = lage - 200; }, fern.lage);
  await seite.page.waitForFunction(() => document.querySelectorAll(".zeile")[1500].children[2].getClientRects().length > 0);
  assert.deepEqual(await zeile(1500), { ...fern, zellen: true });
  const getroffen = await seite.page.evaluate(() => {
    const z = document.querySelectorAll(".zeile")[1500];
    const r = z.children[2].getBoundingClientRect();
    return document.elementFromPoint(r.left + 5, r.top + r.height / 2)?.closest(".zeile") === z;
  });
  assert.equal(getroffen, true);
  // a new sort, and a filter that leaves a shorter table: the rows in sight
  // have their cells before the next frame
  for (const [feld, wert] of [["sort", "titel"], ["art", "live"], ["art", "alle"]]) {
    const gezeichnet = await seite.page.evaluate(([feld, wert]) => {
      document.querySelector(`#${feld} [data-v=${wert}]`).click();
      const r = $("liste").getBoundingClientRect();
      const punkte = [r.top + 80, r.top + r.height / 2, r.bottom - 100];
      return punkte.map((y) => {
        const block = [...document.querySelectorAll("#liste .block")].find((b) => {
          const rb = b.getBoundingClientRect();
          return rb.top <= y && rb.bottom > y;
        });
        return block ? [...block.children].every((z) => z.children[2].getClientRects().length > 0) : null;
      });
    }, [feld, wert]);
    assert.ok(gezeichnet.some((x) => x === true) && !gezeichnet.includes(false), `${feld} ${wert}: ${gezeichnet}`);
  }
});

test("the three sorts: stable, natural title order, undated last for neu and first for alt", async (t) => {
  const videos = [
    video("a0000000001", "Folge 10", { datum: "2024-05-01" }),
    video("a0000000002", "Folge 2", { datum: "2024-05-01" }),
    video("a0000000003", "ohne Datum B", { datum: "" }),
    video("a0000000004", "folge 2", { datum: "2023-01-01" }),
    video("a0000000005", "Älter", { datum: "2020-12-31" }),
    video("a0000000006", "ohne Datum A", { datum: "" }),
    video("a0000000007", "Zebra", { datum: "2025-01-01" }),
  ];
  const seite = await mitKanal(t, kanal(videos));
  const reihenfolge = () => seite.page.evaluate(() => [...document.querySelectorAll(".zeile")].map((z) => ZEILEN.get(z).id.slice(-1)));
  // [sort, ids]
  for (const [sort, ids] of [
    ["neu", ["7", "1", "2", "4", "5", "3", "6"]],
    ["alt", ["6", "3", "5", "4", "2", "1", "7"]],
    ["titel", ["5", "2", "4", "1", "6", "3", "7"]],
  ]) {
    await seite.page.click(`#sort [data-v=${sort}]`);
    assert.deepEqual(await reihenfolge(), ids, sort);
    assert.deepEqual(await seite.page.evaluate(() => [...$("sort").children].map((b) => b.classList.contains("an"))),
      ["neu", "alt", "titel"].map((s) => s === sort));
  }
  await seite.page.click("#sort [data-v=alt]");
  assert.deepEqual(await seite.page.evaluate(() => [...document.querySelectorAll(".zeile .d")].map((d) => d.textContent)),
    ["–", "–", "31.12.2020", "01.01.2023", "01.05.2024", "01.05.2024", "01.01.2025"]);
});

test("rows: cells, badges, lengths and dates in English, thumbnails only for platform ids", async (t) => {
  const videos = [
    video("Ab-_9zZ0123", "Normal", { dauer: 3725, datum: "2024-03-09", sicht: "unlisted" }),
    video("kurz", "Kurze Id", { art: "live", dauer: 0, sicht: "private" }),
    video("../x?y=1&zz", "Fremde Zeichen", { art: "short", dauer: 59, sicht: "" }),
    video("abcdefghijkl", "Zu lang", { dauer: 600, sicht: "geheim" }),
  ];
  const seite = await mitKanal(t, kanal(videos), {}, { locale: "en-US" });
  await seite.page.waitForFunction(() => document.querySelector(".zeile img")?.complete && document.querySelector(".zeile img").naturalWidth > 0);
  const zeilen = await seite.page.evaluate(() => [...document.querySelectorAll(".zeile")].map((z) => {
    const bild = z.children[1];
    return [bild.tagName, bild.tagName === "IMG" ? [bild.getAttribute("src"), bild.loading, bild.alt, bild.width, bild.height] : null,
      z.querySelector(".t > span").textContent, z.querySelector(".d").textContent, z.querySelector(".l").textContent,
      z.children[5].className, z.children[5].textContent, z.firstElementChild.tabIndex];
  }));
  assert.deepEqual(zeilen, [
    ["IMG", ["https://i.ytimg.com/vi/Ab-_9zZ0123/mqdefault.jpg", "lazy", "", 96, 54], "Normal", "2024-03-09", "1:02:05", "plakette unlisted", "unlisted", -1],
    ["SPAN", null, "Zu lang", "2024-01-01", "10:00", "", "", -1],
    ["SPAN", null, "LIVEKurze Id", "2024-01-01", "–", "plakette private", "private", -1],
    ["SPAN", null, "SHORTFremde Zeichen", "2024-01-01", "0:59", "", "", -1],
  ]);
});

// the drawn row of a video, found by its id
async function zeileVon(seite, id) {
  const nr = await seite.page.evaluate((i) => [...document.querySelectorAll(".zeile")].findIndex((z) => ZEILEN.get(z).id === i), id);
  assert.ok(nr >= 0, `no row for ${id}`);
  return seite.page.locator(".zeile").nth(nr);
}

const reihe = (n, datum) => video(videoId(n), `Zelda ${n}`, { datum, dauer: 600 });

test("selection by row and by checkbox, and the exact herunterladen request", async (t) => {
  const videos = [reihe(1, "2024-02-01"), reihe(2, ""), reihe(3, "2023-01-01"),
    video(videoId(4), "Teil 10", { datum: "2022-01-01" }), video(videoId(5), "teil 2", { datum: "2022-01-01" }),
    video(videoId(6), "Teil 2", { datum: "2022-01-01" })];
  const jobs = [auftrag(videoId(2), "Zelda 2", "wartet")];
  const seite = await mitKanal(t, kanal(videos), { herunterladen: [{ fehler: "kaputt" }, { wert: jobs }] });
  const klick = (n, teil) => zeileVon(seite, videoId(n)).then((z) => (teil ? z.locator(teil) : z).click());
  await klick(1);
  await klick(2, "input");
  await klick(3, ".d");
  await klick(4);
  await klick(5, "img");
  await klick(6, "input");
  await klick(3, "input");
  await klick(3);
  const bild = () => seite.page.evaluate(() => ({
    gewaehlt: [...document.querySelectorAll(".zeile")].map((z) => [z.classList.contains("gewaehlt"), z.firstElementChild.checked]),
    text: $("auswahl").textContent, knopf: [$("blad").disabled, $("blad").textContent],
  }));
  assert.deepEqual(await bild(), {
    gewaehlt: Array(6).fill([true, true]), text: "6 ausgewählt · 1 h 0 min", knopf: [false, "Herunterladen"],
  });
  await seite.page.click("#blad");
  await seite.ruhe();
  assert.deepEqual(await seite.page.evaluate(() => [$("meldung").textContent, AUSW.size, $("blad").disabled]),
    ["Hat nicht geklappt: kaputt", 6, false]);
  await seite.page.click("#blad");
  await seite.ruhe();
  const anfragen = seite.aufrufe.filter((a) => a.befehl === "herunterladen").map((a) => a.argumente);
  const erwartet = {
    videos: [
      { id: videoId(2), titel: "Zelda 2", ordner: "Zelda" },
      { id: videoId(5), titel: "teil 2", ordner: "" },
      { id: videoId(6), titel: "Teil 2", ordner: "" },
      { id: videoId(4), titel: "Teil 10", ordner: "" },
      { id: videoId(3), titel: "Zelda 3", ordner: "Zelda" },
      { id: videoId(1), titel: "Zelda 1", ordner: "Zelda" },
    ],
  };
  assert.deepEqual(anfragen, [erwartet, erwartet]);
  assert.deepEqual(await seite.page.evaluate(() => ({
    ausw: AUSW.size, gewaehlt: document.querySelectorAll(".zeile.gewaehlt").length, knopf: $("blad").disabled,
    jobs: [...$("auftraege").children].map((a) => a.className + "|" + a.textContent),
  })), { ausw: 0, gewaehlt: 0, knopf: true, jobs: ["auftrag wartet|Zelda 2wartet"] });
});

test("a selection outlives a new listing; with a playlist chosen every item gets its title", async (t) => {
  const erster = kanal([reihe(1, "2024-01-01"), reihe(2, "2024-01-02"), reihe(3, "2024-01-03")]);
  const zweiter = kanal([video(videoId(7), "Anderes", { datum: "2024-01-04" })], [{ id: "PLz", titel: "Sammlung", anzahl: 1 }],
    { name: "Zwei" });
  const seite = await mitKanal(t, erster, {
    kanal: [{ wert: erster }, { wert: zweiter }], liste: { wert: [videoId(7)] }, herunterladen: { wert: [] },
  });
  await seite.page.click(".zeile:has-text('Zelda 1')");
  await seite.page.click("#bkanal");
  await seite.ruhe();
  assert.deepEqual(await seite.page.evaluate(() => [$("auswahl").textContent, document.querySelectorAll(".zeile").length]),
    ["1 ausgewählt · 10 min", 1]);
  await seite.page.click(".zeile:has-text('Anderes')");
  await seite.page.click("#blad");
  await seite.ruhe();
  await seite.page.click(".zeile:has-text('Anderes')");
  await seite.page.evaluate(() => AUSW.set(VIDEOS[0].id, VIDEOS[0]));
  await seite.page.click("#gruppen .gruppe:has-text('Sammlung')");
  await seite.ruhe();
  await seite.page.evaluate(() => { AUSW.set("fremd012345", { id: "fremd012345", titel: "Fremd", datum: "", dauer: 1, reihe: "R" }); });
  await seite.page.click("#blad");
  await seite.ruhe();
  assert.deepEqual(seite.aufrufe.filter((a) => a.befehl === "herunterladen").map((a) => a.argumente.videos), [
    [{ id: videoId(1), titel: "Zelda 1", ordner: "Zelda" }, { id: videoId(7), titel: "Anderes", ordner: "" }],
    [{ id: "fremd012345", titel: "Fremd", ordner: "Sammlung" }, { id: videoId(7), titel: "Anderes", ordner: "Sammlung" }],
  ]);
});

test("with the tools missing the download button reads Erst einrichten and stays disabled", async (t) => {
  const seite = await mitKanal(t, kanal([reihe(1, "")]), { stand: { wert: standAntwort({ bereit: false, version: null }) } });
  await seite.page.click(".zeile");
  assert.deepEqual(await seite.page.evaluate(() => [$("auswahl").textContent, $("blad").textContent, $("blad").disabled]),
    ["1 ausgewählt · 10 min", "Erst einrichten", true]);
});

test("markup in outside texts stays inert text", async (t) => {
  const boese = "<img src=x onerror=window.boese=1><b>fett</b>";
  const k = kanal([1, 2, 3].map((n) => video(videoId(n), `${boese} ${n}`, { art: "live" })),
    [{ id: "PL<b>", titel: boese, anzahl: 1 }], { name: boese });
  const seite = await mitKanal(t, k, {
    stand: { wert: standAntwort({ version: boese, einst: { ziel: boese, anmeldung: "<b>x" } }) },
    liste: { fehler: boese }, einrichten: { wert: boese },
  });
  await seite.page.evaluate(() => kanalLaden(false));
  await seite.ruhe();
  await seite.senden("auftraege", [auftrag(videoId(1), boese, "laedt", { info: boese, prozent: 5 }),
    auftrag(videoId(2), boese, "fehler", { info: boese })]);
  const texte = await seite.page.evaluate(() => ({
    meldung: $("meldung").textContent, titel: document.title,
    zeile: document.querySelector(".zeile .t > span").textContent, reihe: document.querySelector(".zeile small").textContent,
    gruppen: [...document.querySelectorAll(".gruppe > :first-child")].map((s) => s.textContent),
    jobs: [...document.querySelectorAll(".auftrag small")].map((s) => s.textContent),
    werk: $("werkinfo").textContent, marke: $("manm").textContent, ziel: $("ziel").value,
  }));
  assert.deepEqual(texte, {
    meldung: `${boese} · Stand 01.01.2025, 12:00`, titel: `${boese} – Zuvo`,
    zeile: `LIVE${boese} 3`, reihe: boese, gruppen: ["Alle Videos", boese, boese],
    jobs: [`✕ ${boese}`, `5 % · ${boese}`], werk: `yt-dlp ${boese}, ffmpeg 9.0.2, deno 2.9.8. Ändert YouTube etwas, hilft meist „yt-dlp aktualisieren“.`,
    marke: "Anmeldung: <b>x", ziel: boese,
  });
  await seite.page.click(`#gruppen .gruppe >> nth=1`);
  await seite.ruhe();
  assert.equal(await seite.page.evaluate(() => $("meldung").textContent), `Hat nicht geklappt: ${boese}`);
  await seite.page.click("#bwerk");
  await seite.ruhe();
  assert.equal(await seite.page.evaluate(() => $("meldung").textContent), boese);
  assert.deepEqual(await seite.page.evaluate(() => [document.querySelectorAll("b").length,
    document.querySelectorAll("img:not([src^='https://i.ytimg.com/'])").length, window.boese ?? null]), [0, 0, null]);
});
