// The right-hand column and the header: job list, settings, sign-in and tools cards.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { starten, tor } from "./hilfe.mjs";
import { GRUND, standAntwort, einst, kanal, video, videoId, auftrag } from "./daten.mjs";

const umgebung = await starten();
after(() => umgebung.beenden());

const jobs = (seite) => seite.page.evaluate(() => [...$("auftraege").children].map((el) => [el.className,
  el.firstElementChild?.title ?? null, el.querySelector(".balken span")?.style.width ?? null,
  (el.querySelector("small") ?? el).textContent]));

test("job list from events: newest first, progress, ANMELDUNG, null prozent, empty list", async (t) => {
  const seite = await umgebung.oeffnen(t, { antworten: GRUND });
  assert.deepEqual(await jobs(seite), [["erklaer klein", null, null, "Noch nichts. Haken setzen und unten „Herunterladen“."]]);
  await seite.senden("auftraege", [
    auftrag("a0000000001", "Erster", "fertig", { prozent: 100 }),
    auftrag("a0000000002", "Zweiter", "fehler", { info: "ANMELDUNG" }),
    auftrag("a0000000003", "Dritter", "fehler", { info: "" }),
    auftrag("a0000000004", "Vierter", "fehler", { info: "HTTP Error 403" }),
    auftrag("a0000000005", "Fünfter", "abgebrochen", { prozent: 12.25 }),
    auftrag("a0000000006", "Sechster", "laedt", { prozent: 42.5, info: "3.1MiB/s · 00:12" }),
    auftrag("a0000000007", "Siebter", "laedt", { prozent: 0 }),
    auftrag("a0000000008", "Achter", "laedt", { prozent: null, info: "Zusammenfügen" }),
    auftrag("a0000000009", "Neunter", "wartet"),
  ]);
  assert.deepEqual(await jobs(seite), [
    ["auftrag wartet", "Neunter", "0%", "wartet"],
    ["auftrag laedt", "Achter", "0%", "0 % · Zusammenfügen"],
    ["auftrag laedt", "Siebter", "0%", "0 %"],
    ["auftrag laedt", "Sechster", "42.5%", "43 % · 3.1MiB/s · 00:12"],
    ["auftrag abgebrochen", "Fünfter", "12.25%", "abgebrochen – geht beim nächsten Mal dort weiter"],
    ["auftrag fehler", "Vierter", "0%", "✕ HTTP Error 403"],
    ["auftrag fehler", "Dritter", "0%", "✕ "],
    ["auftrag fehler", "Zweiter", "0%", "✕ Anmeldung fehlt oder ist abgelaufen – rechts „Anmeldung prüfen“"],
    ["auftrag fertig", "Erster", "100%", "✓ fertig"],
  ]);
  await seite.senden("auftraege", []);
  assert.equal((await jobs(seite)).length, 1);
});

test("a finished job asks vorhanden once and marks its row; clearing asks once more", async (t) => {
  const id = videoId(1);
  const seite = await umgebung.oeffnen(t, {
    antworten: { ...GRUND, stand: { wert: standAntwort({ einst: { kanal: "@k" } }) }, kanal: { wert: kanal([video(id, "Eins")]) },
      vorhanden: [{ wert: [] }, { wert: [id] }, { wert: [id] }], aufraeumen: { wert: [] } },
  });
  const fragen = () => seite.aufrufe.filter((a) => a.befehl === "vorhanden").length;
  assert.equal(fragen(), 1);
  await seite.senden("auftraege", [auftrag(id, "Eins", "laedt", { prozent: 50 })]);
  await seite.senden("auftraege", [auftrag(id, "Eins", "fertig", { prozent: 100 })]);
  await seite.ruhe();
  await seite.senden("auftraege", [auftrag(id, "Eins", "fertig", { prozent: 100 }), auftrag(videoId(2), "Zwei", "laedt", { prozent: 3 })]);
  await seite.ruhe();
  assert.equal(fragen(), 2);
  assert.equal(await seite.page.evaluate(() => document.querySelector(".zeile .da")?.textContent), "✓ schon da");
  await seite.page.click("#baufr");
  await seite.ruhe();
  assert.equal(fragen(), 3);
});

test("stand/auftraege race: a list that arrived after the stand call began is kept", async (t) => {
  const offen = tor();
  const alt = [auftrag("a0000000001", "Eins", "wartet")];
  const neu = [auftrag("a0000000001", "Eins", "laedt", { prozent: 30 })];
  const seite = await umgebung.oeffnen(t, {
    antworten: { ...GRUND, stand: [{ wert: standAntwort() }, offen.antwort({ wert: standAntwort({ auftraege: alt, einst: { qualitaet: "beste" } }) })],
      einstellungen_setzen: (a) => ({ wert: a.einst }), anmeldung_loeschen: { wert: null } },
  });
  await seite.page.evaluate(() => anmeldungVergessen());
  await seite.page.waitForFunction(() => window.__zuvoTest.offen() === 1);
  await seite.senden("auftraege", neu);
  await seite.page.selectOption("#qual", "ton");
  await seite.page.waitForFunction(() => STAND.einst.qualitaet === "ton");
  offen.oeffnen();
  await seite.ruhe();
  assert.deepEqual(await jobs(seite), [["auftrag laedt", "Eins", "30%", "30 %"]]);
  assert.deepEqual(await seite.page.evaluate(() => [STAND.auftraege[0].stand, STAND.einst.qualitaet, $("qual").value]), ["laedt", "ton", "ton"]);
});

test("settings card: einst sent whole with four fields replaced; the reply is drawn; vorhanden follows", async (t) => {
  const seite = await umgebung.oeffnen(t, {
    antworten: { ...GRUND, stand: { wert: standAntwort({ cookies: false, einst: { kanal: "@k", anmeldung: "chrome" } }) },
      kanal: { wert: kanal([]) }, einstellungen_setzen: (a) => ({ wert: { ...a.einst, qualitaet: a.einst.qualitaet || "beste" } }),
      "opener.openPath": [{ wert: null }, { fehler: "kein Dateimanager" }], "dialog.open": [{ wert: null }, { wert: "/neu/ordner" }] },
  });
  assert.deepEqual(await seite.page.evaluate(() => [$("anm").selectedIndex, $("anm").value, $("manm").textContent, $("manm").className, $("banmweg").disabled]),
    [-1, "", "Anmeldung: Chrome", "marke ok", false]);
  await seite.page.selectOption("#qual", "schnitt");
  await seite.ruhe();
  // the open-folder button opens the stored folder while the field holds unsaved text
  await seite.page.fill("#ziel", "  /tmp/da  ");
  await seite.page.evaluate(() => $("bordner").click());
  await seite.page.press("#ziel", "Enter");
  await seite.ruhe();
  await seite.page.click("#unterordner");
  await seite.ruhe();
  await seite.page.fill("#ziel", "");
  await seite.page.press("#ziel", "Enter");
  await seite.ruhe();
  await seite.page.evaluate(() => $("bordner").click());
  await seite.ruhe();
  await seite.page.click("#bziel");
  await seite.ruhe();
  await seite.page.click("#bziel");
  await seite.ruhe();
  const gesendet = seite.aufrufe.filter((a) => ["einstellungen_setzen", "opener.openPath", "dialog.open"].includes(a.befehl))
    .map((a) => [a.befehl, a.argumente]);
  const basis = { kanal: "@k", ziel: "/home/ich/Videos/Zuvo", anmeldung: "", qualitaet: "schnitt", unterordner: true };
  assert.deepEqual(gesendet, [
    ["einstellungen_setzen", { einst: basis }],
    ["opener.openPath", "/home/ich/Videos/Zuvo"],
    ["einstellungen_setzen", { einst: { ...basis, ziel: "/tmp/da" } }],
    ["einstellungen_setzen", { einst: { ...basis, ziel: "/tmp/da", unterordner: false } }],
    ["einstellungen_setzen", { einst: { ...basis, ziel: "", unterordner: false } }],
    ["opener.openPath", ""],
    ["dialog.open", { directory: true, defaultPath: "" }],
    ["dialog.open", { directory: true, defaultPath: "" }],
    ["einstellungen_setzen", { einst: { ...basis, ziel: "/neu/ordner", unterordner: false } }],
  ]);
  assert.deepEqual(await seite.page.evaluate(() => [$("meldung").textContent, $("ziel").value, STAND.einst.ziel]),
    ["Hat nicht geklappt: kein Dateimanager", "/neu/ordner", "/neu/ordner"]);
  assert.equal(seite.aufrufe.filter((a) => a.befehl === "vorhanden").length, 6);
});

test("a state drawing does not overwrite the target field while it has the focus", async (t) => {
  const seite = await umgebung.oeffnen(t, { antworten: { ...GRUND, stand: [{ wert: standAntwort() }, { wert: standAntwort({ einst: { ziel: "/anders" } }) }] } });
  await seite.page.fill("#ziel", "/halb getipp");
  await seite.page.evaluate(() => stand());
  await seite.ruhe();
  assert.deepEqual(await seite.page.evaluate(() => [$("ziel").value, STAND.einst.ziel]), ["/halb getipp", "/anders"]);
});

// [what, reply of anmeldung_testen, notice, its class]
const TESTS = [
  ["works", { wert: { ok: true, text: "" } }, "Anmeldung klappt.", "hinweis"],
  ["no sign-in chosen", { wert: { ok: false, text: "KEINE" } }, "Erst oben eine Anmeldung auswählen.", "hinweis rot"],
  ["fails", { wert: { ok: false, text: "Sign in to confirm" } }, "Anmeldung klappt nicht: Sign in to confirm", "hinweis rot"],
  ["rejected", { fehler: "abgebrochen" }, "", null],
];
for (const [was, antwort, text, klasse] of TESTS) {
  test(`sign-in test: ${was}`, async (t) => {
    const offen = tor();
    const seite = await umgebung.oeffnen(t, { antworten: { ...GRUND, anmeldung_testen: offen.antwort(antwort) } });
    await seite.page.click("#banmtest");
    assert.equal(await seite.page.evaluate(() => $("banmtest").disabled), true);
    offen.oeffnen();
    await seite.ruhe();
    assert.deepEqual(await seite.page.evaluate(() => [$("meldung").textContent, $("meldung").firstElementChild?.className ?? null, $("banmtest").disabled]),
      [text, klasse, false]);
  });
}

test("cookie import and forgetting the sign-in", async (t) => {
  const mitDatei = standAntwort({ cookies: true, einst: { anmeldung: "datei" } });
  const seite = await umgebung.oeffnen(t, {
    antworten: { ...GRUND, stand: [{ wert: standAntwort() }, { wert: mitDatei }, { wert: standAntwort() }],
      "dialog.open": [{ wert: null }, { wert: "/home/ich/Downloads/c.txt" }, { wert: "/x.json" }],
      cookies_uebernehmen: [{ wert: null }, { fehler: "Keine Cookies von YouTube in der Datei." }], anmeldung_loeschen: { wert: null } },
  });
  const bild = () => seite.page.evaluate(() => [$("manm").textContent, $("anm").value, $("banmweg").disabled, $("meldung").textContent]);
  assert.deepEqual(await bild(), ["ohne Anmeldung", "keine", true, ""]);
  await seite.page.click("#bkeks");
  await seite.ruhe();
  assert.deepEqual(await bild(), ["ohne Anmeldung", "keine", true, ""]);
  await seite.page.click("#bkeks");
  await seite.ruhe();
  assert.deepEqual(await bild(), ["Anmeldung: cookies.txt", "datei", false,
    "cookies.txt übernommen. Die Datei im Download-Ordner kannst du jetzt löschen."]);
  await seite.page.click("#bkeks");
  await seite.ruhe();
  assert.deepEqual(await bild(), ["Anmeldung: cookies.txt", "datei", false, "Hat nicht geklappt: Keine Cookies von YouTube in der Datei."]);
  await seite.page.click("#banmweg");
  await seite.ruhe();
  assert.deepEqual(await bild(), ["ohne Anmeldung", "keine", true, "Hat nicht geklappt: Keine Cookies von YouTube in der Datei."]);
  assert.deepEqual(seite.aufrufe.filter((a) => a.befehl !== "listen").map((a) => [a.befehl, a.argumente ?? null]).slice(2), [
    ["vorhanden", null],
    ["dialog.open", { directory: false, filters: [{ name: "cookies.txt", extensions: ["txt", "json"] }] }],
    ["dialog.open", { directory: false, filters: [{ name: "cookies.txt", extensions: ["txt", "json"] }] }],
    ["cookies_uebernehmen", { pfad: "/home/ich/Downloads/c.txt" }],
    ["stand", null],
    ["dialog.open", { directory: false, filters: [{ name: "cookies.txt", extensions: ["txt", "json"] }] }],
    ["cookies_uebernehmen", { pfad: "/x.json" }],
    ["anmeldung_loeschen", null],
    ["stand", null],
  ]);
});

test("set-up: progress labels, a second click does nothing, the state afterwards", async (t) => {
  const offen = tor();
  const fehlt = standAntwort({ bereit: false, version: null });
  const seite = await umgebung.oeffnen(t, {
    antworten: { ...GRUND, stand: [{ wert: fehlt }, { wert: standAntwort({ version: null }) }, { wert: standAntwort() }],
      einrichten: [offen.antwort({ wert: "yt-dlp is up to date" }), { fehler: "Prüfsumme falsch" }] },
  });
  const bild = () => seite.page.evaluate(() => [$("bwerk").textContent, $("bwerk").disabled, $("mwerk").className,
    $("mwerk").textContent, $("werkinfo").textContent, document.querySelectorAll(".willkommen button").length]);
  assert.deepEqual(await bild(), ["Einrichten", false, "marke warn", "Werkzeuge fehlen",
    "Zuvo braucht yt-dlp, ffmpeg und deno (zusammen etwa 180 MB). Alle drei kommen in fester Version direkt von den Herstellern und werden per Prüfsumme kontrolliert.", 1]);
  await seite.page.click(".willkommen button");
  await seite.page.click(".willkommen button");
  const labels = [];
  for (const m of [{ paket: "yt-dlp", bytes: 0, gesamt: 0 }, { paket: "ffmpeg", bytes: 1, gesamt: 200 }, { paket: "ffmpeg", bytes: 3, gesamt: 200 },
    { paket: "deno", bytes: 100, gesamt: 100 }, { paket: "deno", bytes: 5, gesamt: 0 }]) {
    await seite.senden("einrichten", m);
    labels.push(await seite.page.evaluate(() => [$("bwerk").textContent, $("bwerk").disabled, document.querySelector(".willkommen button").textContent]));
  }
  assert.deepEqual(labels, [["yt-dlp … ", true, "Einrichten"], ["ffmpeg … 1 %", true, "Einrichten"], ["ffmpeg … 2 %", true, "Einrichten"],
    ["deno … 100 %", true, "Einrichten"], ["deno … ", true, "Einrichten"]]);
  offen.oeffnen();
  await seite.ruhe();
  assert.deepEqual(await bild(), ["yt-dlp aktualisieren", false, "marke ok", "Werkzeuge bereit",
    "yt-dlp , ffmpeg 9.0.2, deno 2.9.8. Ändert YouTube etwas, hilft meist „yt-dlp aktualisieren“.", 0]);
  assert.equal(await seite.page.evaluate(() => $("meldung").textContent), "yt-dlp is up to date");
  // a progress event after the set-up has ended changes nothing
  await seite.senden("einrichten", { paket: "spät", bytes: 1, gesamt: 2 });
  assert.equal(await seite.page.evaluate(() => $("bwerk").textContent), "yt-dlp aktualisieren");
  await seite.page.click("#bwerk");
  await seite.ruhe();
  assert.deepEqual(await seite.page.evaluate(() => [$("meldung").textContent, $("meldung").firstElementChild.className, $("bwerk").textContent]),
    ["Hat nicht geklappt: Prüfsumme falsch", "hinweis rot", "yt-dlp aktualisieren"]);
  assert.equal(seite.aufrufe.filter((a) => a.befehl === "einrichten").length, 2);
  assert.equal(seite.aufrufe.filter((a) => a.befehl === "stand").length, 3);
});

test("stop and clear draw the returned list; a later settings change does not bring cleared jobs back", async (t) => {
  const laeuft = [auftrag("a0000000001", "Eins", "fertig"), auftrag("a0000000002", "Zwei", "laedt", { prozent: 10 })];
  const seite = await umgebung.oeffnen(t, {
    antworten: { ...GRUND, stand: { wert: standAntwort({ auftraege: laeuft }) }, vorhanden: { wert: [] },
      stoppen: { wert: [laeuft[0], { ...laeuft[1], stand: "abgebrochen" }] }, aufraeumen: { wert: [] },
      einstellungen_setzen: (a) => ({ wert: a.einst }) },
  });
  await seite.page.click("#bstopp");
  await seite.ruhe();
  assert.deepEqual((await jobs(seite)).map((j) => j[0]), ["auftrag abgebrochen", "auftrag fertig"]);
  await seite.page.click("#baufr");
  await seite.ruhe();
  await seite.page.selectOption("#qual", "ton");
  await seite.ruhe();
  assert.deepEqual((await jobs(seite)).map((j) => j[0]), ["erklaer klein"]);
});
