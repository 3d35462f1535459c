"use strict";

// The platform's registered domain, as the channel field's examples name it.
const DOMAIN = "youtube.com";

const T = {
  de: {
    "kanal.platzhalter": "Kanal, z. B. @kanalname oder " + DOMAIN + "/@kanalname",
    "kanal.laden": "Laden",
    "kanal.neu": "Neu laden",
    "suche.platzhalter": "Suchen – alle Wörter müssen im Titel vorkommen, z. B. „dark souls 12“",
    "art.alle": "Alle",
    "art.video": "Videos",
    "art.live": "Livestreams",
    "art.short": "Shorts",
    "sort.neu": "Neueste",
    "sort.alt": "Älteste",
    "sort.titel": "Titel",
    "nurneu": "nur noch nicht geladene",
    "downloads": "Downloads",
    "stopp": "Alles stoppen",
    "aufraeumen": "Fertige ausblenden",
    "ordner": "Ordner öffnen",
    "einstellungen": "Speichern",
    "ziel": "Hierhin speichern",
    "waehlen": "Wählen …",
    "qualitaet": "Qualität",
    "q.beste": "Beste – wie bei YouTube (bis 8K, MKV)",
    "q.schnitt": "Schnittfreundlich – H.264, MP4",
    "q.ton": "Nur Ton – M4A",
    "unterordner": "je Playlist bzw. Reihe ein Unterordner",
    "anmeldung": "YouTube-Anmeldung",
    "anm.text": "Nur nötig für private und nicht gelistete Videos. Zuvo nutzt die Anmeldung deines Browsers – ohne Passwort.",
    "anm.weg": "Anmeldung aus",
    "anm.keine": "Keine (nur öffentliche Videos)",
    "anm.datei": "cookies.txt (für Chrome)",
    "anm.keks": "cookies.txt wählen …",
    "anm.test": "Anmeldung prüfen",
    "anm.loeschen": "Anmeldung vergessen",
    "anm.chrome": "Chrome: Erweiterung „Get cookies.txt LOCALLY“ im Inkognito-Fenster nutzen, bei YouTube anmelden, „Export“, Fenster sofort schließen, dann hier wählen. Die Datei ist wie ein Schlüssel zu deinem Konto – Zuvo legt sie in seinen eigenen Ordner; die Datei im Download-Ordner kannst du danach löschen.",
    "werkzeuge": "Werkzeuge",
    "werk.fehlt": "Zuvo braucht yt-dlp, ffmpeg und deno (zusammen etwa 180 MB). Alle drei kommen in fester Version direkt von den Herstellern und werden per Prüfsumme kontrolliert.",
    "werk.da": "yt-dlp {v}, ffmpeg 9.0.2, deno 2.9.8. Ändert YouTube etwas, hilft meist „yt-dlp aktualisieren“.",
    "werk.einrichten": "Einrichten",
    "werk.aktualisieren": "yt-dlp aktualisieren",
    "werk.laeuft": "{p} … {n}",
    "marke.werk.ok": "Werkzeuge bereit",
    "marke.werk.fehlt": "Werkzeuge fehlen",
    "marke.anm.keine": "ohne Anmeldung",
    "marke.anm": "Anmeldung: {b}",
    "alle.an": "Alle angezeigten anhaken",
    "auswahl.leeren": "Auswahl leeren",
    "herunterladen": "Herunterladen",
    "erst.einrichten": "Erst einrichten",
    "auswahl": "{n} ausgewählt",
    "auswahl.dauer": "{n} ausgewählt · {d}",
    "gruppen.alle": "Alle Videos",
    "gruppen.reihen": "Reihen",
    "gruppen.listen": "Playlists",
    "kopf.videos": "{n} Videos · {d}",
    "kopf.datum": "Datum",
    "kopf.laenge": "Länge",
    "kopf.sicht": "Sichtbar",
    "sicht.public": "öffentlich",
    "sicht.unlisted": "nicht gelistet",
    "sicht.private": "privat",
    "live": "LIVE",
    "short": "SHORT",
    "schon.da": "✓ schon da",
    "nichts": "Nichts gefunden.",
    "mehr": "Nur die ersten 2.000 angezeigt – Suche eingrenzen.",
    "leer.downloads": "Noch nichts. Haken setzen und unten „Herunterladen“.",
    "a.wartet": "wartet",
    "a.fertig": "✓ fertig",
    "a.abgebrochen": "abgebrochen – geht beim nächsten Mal dort weiter",
    "a.anmeldung": "Anmeldung fehlt oder ist abgelaufen – rechts „Anmeldung prüfen“",
    "willkommen.titel": "Dein Kanal, deine Videos.",
    "willkommen.text": "Gib oben deinen Kanal ein. Zuvo listet alle Videos, Livestreams und Shorts, du suchst, hakst an und lädst – in der besten Qualität, die YouTube hat.",
    "willkommen.werk": "Zuerst einmal einrichten: Zuvo lädt seine Werkzeuge (etwa 180 MB).",
    "laedt.kanal": "Lade die Liste von YouTube … das dauert bei großen Kanälen eine Minute.",
    "kanal.stand": "{name} · Stand {d}",
    "fehler": "Hat nicht geklappt: {e}",
    "kanal.falsch": "Das ist keine YouTube-Kanaladresse. Beispiel: @kanalname",
    "anm.ok": "Anmeldung klappt.",
    "anm.nein": "Anmeldung klappt nicht: {e}",
    "anm.keine.gewaehlt": "Erst oben eine Anmeldung auswählen.",
    "keks.ok": "cookies.txt übernommen. Die Datei im Download-Ordner kannst du jetzt löschen.",
    "liste.laedt": "Lade Playlist …",
    "h": "{h} h {m} min",
    "min": "{m} min",
    "unbekannt": "–",
  },
  en: {
    "kanal.platzhalter": "Channel, e.g. @channelname or " + DOMAIN + "/@channelname",
    "kanal.laden": "Load",
    "kanal.neu": "Reload",
    "suche.platzhalter": "Search – every word must appear in the title, e.g. “dark souls 12”",
    "art.alle": "All",
    "art.video": "Videos",
    "art.live": "Live streams",
    "art.short": "Shorts",
    "sort.neu": "Newest",
    "sort.alt": "Oldest",
    "sort.titel": "Title",
    "nurneu": "only not yet downloaded",
    "downloads": "Downloads",
    "stopp": "Stop all",
    "aufraeumen": "Hide finished",
    "ordner": "Open folder",
    "einstellungen": "Saving",
    "ziel": "Save to",
    "waehlen": "Choose …",
    "qualitaet": "Quality",
    "q.beste": "Best – as on YouTube (up to 8K, MKV)",
    "q.schnitt": "Edit-friendly – H.264, MP4",
    "q.ton": "Audio only – M4A",
    "unterordner": "one subfolder per playlist or series",
    "anmeldung": "YouTube sign-in",
    "anm.text": "Only needed for private and unlisted videos. Zuvo uses your browser’s sign-in – no password.",
    "anm.weg": "Sign-in from",
    "anm.keine": "None (public videos only)",
    "anm.datei": "cookies.txt (for Chrome)",
    "anm.keks": "Choose cookies.txt …",
    "anm.test": "Check sign-in",
    "anm.loeschen": "Forget sign-in",
    "anm.chrome": "Chrome: use the “Get cookies.txt LOCALLY” extension in an incognito window, sign in to YouTube, “Export”, close the window right away, then choose the file here. The file works like a key to your account – Zuvo keeps it in its own folder; you can delete the one in Downloads afterwards.",
    "werkzeuge": "Tools",
    "werk.fehlt": "Zuvo needs yt-dlp, ffmpeg and deno (about 180 MB together). All three come in a fixed version straight from their makers and are verified by checksum.",
    "werk.da": "yt-dlp {v}, ffmpeg 9.0.2, deno 2.9.8. If YouTube changes something, “Update yt-dlp” usually helps.",
    "werk.einrichten": "Set up",
    "werk.aktualisieren": "Update yt-dlp",
    "werk.laeuft": "{p} … {n}",
    "marke.werk.ok": "Tools ready",
    "marke.werk.fehlt": "Tools missing",
    "marke.anm.keine": "not signed in",
    "marke.anm": "Sign-in: {b}",
    "alle.an": "Select all shown",
    "auswahl.leeren": "Clear selection",
    "herunterladen": "Download",
    "erst.einrichten": "Set up first",
    "auswahl": "{n} selected",
    "auswahl.dauer": "{n} selected · {d}",
    "gruppen.alle": "All videos",
    "gruppen.reihen": "Series",
    "gruppen.listen": "Playlists",
    "kopf.videos": "{n} videos · {d}",
    "kopf.datum": "Date",
    "kopf.laenge": "Length",
    "kopf.sicht": "Visibility",
    "sicht.public": "public",
    "sicht.unlisted": "unlisted",
    "sicht.private": "private",
    "live": "LIVE",
    "short": "SHORT",
    "schon.da": "✓ downloaded",
    "nichts": "Nothing found.",
    "mehr": "Showing the first 2,000 only – narrow the search.",
    "leer.downloads": "Nothing yet. Tick videos and press “Download” below.",
    "a.wartet": "waiting",
    "a.fertig": "✓ done",
    "a.abgebrochen": "stopped – resumes where it left off next time",
    "a.anmeldung": "Sign-in missing or expired – “Check sign-in” on the right",
    "willkommen.titel": "Your channel, your videos.",
    "willkommen.text": "Enter your channel above. Zuvo lists every video, live stream and short; you search, tick and download – in the best quality YouTube has.",
    "willkommen.werk": "First, set up once: Zuvo downloads its tools (about 180 MB).",
    "laedt.kanal": "Loading the list from YouTube … large channels take a minute.",
    "kanal.stand": "{name} · as of {d}",
    "fehler": "That didn’t work: {e}",
    "kanal.falsch": "That’s not a YouTube channel address. Example: @channelname",
    "anm.ok": "Sign-in works.",
    "anm.nein": "Sign-in doesn’t work: {e}",
    "anm.keine.gewaehlt": "Choose a sign-in above first.",
    "keks.ok": "cookies.txt taken over. You can delete the file in your Downloads folder now.",
    "liste.laedt": "Loading playlist …",
    "h": "{h} h {m} min",
    "min": "{m} min",
    "unbekannt": "–",
  },
};

// The primary subtag decides, so "de-CH" is German but a tag like "dsb" or "del" is not.
function spracheAus(kennung) {
  const haupt = String(kennung || "de").split(/[-_]/)[0].toLowerCase();
  return haupt === "de" ? "de" : "en";
}

let SPRACHE = spracheAus(navigator.language);

// Only own entries count: a key or placeholder named like an Object member
// ("constructor", "__proto__") must not reach inherited values.
function eigen(objekt, name) {
  return objekt != null && Object.prototype.hasOwnProperty.call(objekt, name);
}

function textVon(key) {
  const tabelle = eigen(T, SPRACHE) ? T[SPRACHE] : T.de;
  if (eigen(tabelle, key)) return String(tabelle[key]);
  if (eigen(T.de, key)) return String(T.de[key]);
  return String(key);
}

// One pass with a replacer function: inserted values are never rescanned and
// "$&"-style patterns in them stay literal.
function t(key, werte) {
  return textVon(key).replace(/\{([\p{L}\p{Nd}_]+)\}/gu, (_, name) =>
    eigen(werte, name) && werte[name] != null ? String(werte[name]) : "");
}

function $(id) {
  return document.getElementById(id);
}

function texte() {
  document.documentElement.lang = SPRACHE;
  for (const el of document.querySelectorAll("[data-t]")) el.textContent = t(el.dataset.t);
  for (const el of document.querySelectorAll("[data-ph]")) el.placeholder = t(el.dataset.ph);
}

function meldung(text, rot) {
  const bereich = $("meldung");
  bereich.replaceChildren();
  if (!text) return;
  const hinweis = document.createElement("div");
  hinweis.className = rot ? "hinweis rot" : "hinweis";
  hinweis.textContent = text;
  bereich.append(hinweis);
}


// ---- building blocks ----

const BILDER = "https://i.ytimg.com";
// The platform's ids; anything else gets no thumbnail address built from it.
const VIDEO_ID = /^[A-Za-z0-9_-]{11}$/;
const HOECHSTENS = 2000;
const SUCHPAUSE = 120;

function element(tag, klasse, text) {
  const el = document.createElement(tag);
  if (klasse) el.className = klasse;
  if (text) el.textContent = text;
  return el;
}

function alarm(text) {
  meldung(text, true);
}

function fehlerMeldung(e) {
  alarm(t("fehler", { e }));
}

// ---- back end ----

// The one way to the back end; a command without arguments gets none passed.
function rufe(befehl, argumente) {
  const zuvo = window.__ZUVO__;
  return argumente === undefined ? zuvo.invoke(befehl) : zuvo.invoke(befehl, argumente);
}

// Only the two known values are applied; anything else leaves the defaults.
function vorgabenAnwenden(vorgaben) {
  if (vorgaben == null) return;
  if (vorgaben.theme === "light" || vorgaben.theme === "dark") {
    document.documentElement.dataset.theme = vorgaben.theme;
  }
  if (vorgaben.lang === "de" || vorgaben.lang === "en") SPRACHE = vorgaben.lang;
}

// Not awaited: the state reply that follows holds the job list anyway.
function abonnieren(name, handler) {
  window.__ZUVO__.listen(name, (ereignis) => handler(ereignis.payload)).catch(() => {});
}

// ---- state of the panels ----

let STAND = null;
let DA = new Set();
let EINRICHTEN = false;
let fertigZahl = 0;

// A state reply is computed while events and other replies keep arriving; what
// reached the page after the state call began is newer and must not be undone.
const neuer = { auftraege: 0, einst: 0, liste: null };

async function stand() {
  const beginn = { auftraege: neuer.auftraege, einst: neuer.einst };
  const antwort = await rufe("stand");
  if (neuer.auftraege !== beginn.auftraege) antwort.auftraege = neuer.liste;
  if (neuer.einst !== beginn.einst && STAND) antwort.einst = STAND.einst;
  STAND = antwort;
  standUi();
}

function angemeldet(anmeldung) {
  return typeof anmeldung === "string" && anmeldung !== "" && anmeldung !== "keine";
}

function anmeldeName(anmeldung) {
  return anmeldung === "datei" ? "cookies.txt" : anmeldung[0].toUpperCase() + anmeldung.slice(1);
}

function marke(id, zustand, text) {
  const el = $(id);
  el.className = zustand ? "marke " + zustand : "marke";
  el.lastElementChild.textContent = text;
}

function standUi() {
  if (!STAND) return;
  const { bereit, version, einst, cookies } = STAND;
  marke("mwerk", bereit ? "ok" : "warn", t(bereit ? "marke.werk.ok" : "marke.werk.fehlt"));
  $("werkinfo").textContent = bereit ? t("werk.da", { v: version }) : t("werk.fehlt");
  if (!EINRICHTEN) $("bwerk").textContent = t(bereit ? "werk.aktualisieren" : "werk.einrichten");
  const an = angemeldet(einst.anmeldung);
  marke("manm", an ? "ok" : "", an ? t("marke.anm", { b: anmeldeName(einst.anmeldung) }) : t("marke.anm.keine"));
  // text being typed into the field is not overwritten
  if (document.activeElement !== $("ziel")) $("ziel").value = einst.ziel;
  $("qual").value = einst.qualitaet;
  $("unterordner").checked = einst.unterordner === true;
  $("anm").value = einst.anmeldung;
  $("banmweg").disabled = !an && !cookies;
  auftraegeZeichnen(STAND.auftraege);
  auswahlUi();
}

// ---- job list ----

const ZUSTAENDE = ["wartet", "laedt", "fertig", "fehler", "abgebrochen"];

function prozentVon(auftrag) {
  return Number.isFinite(auftrag.prozent) ? auftrag.prozent : 0;
}

function statusText(auftrag) {
  switch (auftrag.stand) {
    case "laedt":
      return Math.round(prozentVon(auftrag)) + " %" + (auftrag.info ? " · " + auftrag.info : "");
    case "fehler":
      return "✕ " + (auftrag.info === "ANMELDUNG" ? t("a.anmeldung") : auftrag.info ?? "");
    case "wartet":
    case "fertig":
    case "abgebrochen":
      return t("a." + auftrag.stand);
    default:
      return "";
  }
}

function auftragElement(auftrag) {
  const bekannt = ZUSTAENDE.includes(auftrag.stand);
  const el = element("div", bekannt ? "auftrag " + auftrag.stand : "auftrag");
  const titel = element("span", null, auftrag.titel);
  titel.title = auftrag.titel;
  const balken = element("div", "balken");
  const fuellung = element("span");
  fuellung.style.width = prozentVon(auftrag) + "%";
  balken.append(fuellung);
  el.append(titel, balken, element("small", null, statusText(auftrag)));
  return el;
}

function auftraegeZeichnen(liste) {
  const karte = $("auftraege");
  if (liste.length === 0) {
    karte.replaceChildren(element("p", "erklaer klein", t("leer.downloads")));
  } else {
    karte.replaceChildren(...liste.map(auftragElement).reverse());
  }
  const fertig = liste.filter((a) => a.stand === "fertig").length;
  if (fertig !== fertigZahl) {
    fertigZahl = fertig;
    vorhanden();
  }
}

// Every job list from an event or a command reply; it is the newest the page knows.
function auftraegeUi(liste) {
  neuer.auftraege += 1;
  neuer.liste = liste;
  if (STAND) STAND.auftraege = liste;
  auftraegeZeichnen(liste);
}

function vorhanden() {
  rufe("vorhanden").then((ids) => {
    DA = new Set(ids);
    zeige();
  }, () => {});
}

// ---- tools ----

async function einrichten() {
  if (EINRICHTEN) return;
  EINRICHTEN = true;
  $("bwerk").disabled = true;
  try {
    meldung(await rufe("einrichten"));
  } catch (e) {
    fehlerMeldung(e);
  }
  EINRICHTEN = false;
  $("bwerk").disabled = false;
  await stand().catch(() => {});
  zeige();
}

// Ignored outside a set-up: a late event must not leave a progress label behind.
function einrichtenFortschritt(m) {
  if (!EINRICHTEN) return;
  const n = m.gesamt > 0 ? Math.round((m.bytes / m.gesamt) * 100) + " %" : "";
  $("bwerk").textContent = t("werk.laeuft", { p: m.paket, n });
}

// ---- settings and sign-in ----

async function einstellungen() {
  if (!STAND) return;
  const einst = {
    ...STAND.einst,
    ziel: $("ziel").value.trim(),
    qualitaet: $("qual").value,
    unterordner: $("unterordner").checked,
    anmeldung: $("anm").value,
  };
  let gespeichert;
  try {
    gespeichert = await rufe("einstellungen_setzen", { einst });
  } catch {
    return;
  }
  neuer.einst += 1;
  STAND.einst = gespeichert;
  standUi();
  vorhanden();
}

async function zielWaehlen() {
  if (!STAND) return;
  const pfad = await window.__ZUVO__.dialog.open({ directory: true, defaultPath: STAND.einst.ziel })
    .catch(() => null);
  if (typeof pfad !== "string") return;
  $("ziel").value = pfad;
  einstellungen();
}

function ordnerOeffnen() {
  if (!STAND) return;
  window.__ZUVO__.opener.openPath(STAND.einst.ziel).catch(fehlerMeldung);
}

async function keksWaehlen() {
  const pfad = await window.__ZUVO__.dialog.open({
    directory: false, filters: [{ name: "cookies.txt", extensions: ["txt", "json"] }],
  }).catch(() => null);
  if (typeof pfad !== "string") return;
  try {
    await rufe("cookies_uebernehmen", { pfad });
    meldung(t("keks.ok"));
    await stand();
  } catch (e) {
    fehlerMeldung(e);
  }
}

async function anmeldungTesten() {
  const knopf = $("banmtest");
  knopf.disabled = true;
  try {
    const test = await rufe("anmeldung_testen");
    if (test.ok) meldung(t("anm.ok"));
    else if (test.text === "KEINE") alarm(t("anm.keine.gewaehlt"));
    else alarm(t("anm.nein", { e: test.text }));
  } catch {
    // the back end only fails this when its work broke off; nothing to tell
  }
  knopf.disabled = false;
}

function anmeldungVergessen() {
  rufe("anmeldung_loeschen").then(() => stand()).catch(() => {});
}

// ---- channel browser: state ----

let KANAL = null;
let VIDEOS = [];
const LISTEN = new Map();
const AUSW = new Map();
const filter = { q: "", art: "alle", sort: "neu", gruppe: "", nurneu: false };
let angezeigt = [];
// the video each drawn row stands for
const ZEILEN = new WeakMap();

// ---- formatting ----

function dauer(s) {
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  return h > 0 ? t("h", { h, m }) : t("min", { m });
}

const zweistellig = (n) => String(n).padStart(2, "0");

function laenge(s) {
  if (!s) return t("unbekannt");
  const ganz = Math.floor(s);
  const h = Math.floor(ganz / 3600);
  const m = Math.floor((ganz % 3600) / 60);
  const sek = zweistellig(ganz % 60);
  return h > 0 ? `${h}:${zweistellig(m)}:${sek}` : `${m}:${sek}`;
}

function datum(d) {
  if (!d) return t("unbekannt");
  const [jahr, monat, tag] = d.split("-");
  return SPRACHE === "de" ? `${tag}.${monat}.${jahr}` : `${jahr}-${monat}-${tag}`;
}

function zeitpunkt(sekunden) {
  const zeit = new Date(sekunden * 1000);
  if (Number.isNaN(zeit.getTime())) return t("unbekannt");
  return new Intl.DateTimeFormat(SPRACHE, { dateStyle: "medium", timeStyle: "short" }).format(zeit);
}

// ---- words and series ----

// Runs of the kept characters are the words; everything else separates them.
function woerter(s) {
  return einfacheSchrift(s).match(/[a-z0-9ß']+/g) ?? [];
}

function einfacheSchrift(s) {
  const klein = String(s).toLowerCase();
  const einfach = /^[\x00-\x7f]*$/.test(klein) ? klein
    : klein.normalize("NFD").replace(/[\u0300-\u036f]/g, "").replace(/[\u2019\u00b4]/g, "'");
  return einfach.replace(/`/g, "'");
}

// The words joined by single spaces, without building the list: each run of
// separators becomes one space, and those at either end go.
function wortZeile(s) {
  return einfacheSchrift(s).replace(/[^a-z0-9ß']+/g, " ").trim();
}

const REIHEN_SCHRITTE = [
  /^\s*\[[^\]]*\]\s*/,
  /\s*[([][^)\]]*[)\]]\s*$/,
  /^(let'?s\s+play|lp|live)\s*[:\-|]?\s*/i,
  /\s*(#\s*\d+|(part|teil|folge|episode|ep\.?|tag|day)\s*\d+|\d+)\s*$/i,
  /\s*[-|:–]\s*$/,
  /\s+mit\s+\S+\s*$/i,
];
const REIHEN_ENDE = /\s*[-|:–]\s*(part|teil|folge|episode).*$/is;

function reihenname(titel) {
  let s = String(titel);
  for (const muster of REIHEN_SCHRITTE) s = s.replace(muster, "");
  s = s.trim().replace(REIHEN_ENDE, "").trim();
  return s.length >= 3 ? s : "";
}

function reihenBilden() {
  const reihen = new Map();
  const schluessel = VIDEOS.map((v) => {
    v.reihe = "";
    const name = reihenname(v.titel);
    if (!name) return "";
    const k = name.toLowerCase();
    const r = reihen.get(k);
    if (r) r.zahl += 1; else reihen.set(k, { name, zahl: 1 });
    return k;
  });
  VIDEOS.forEach((v, i) => {
    const r = reihen.get(schluessel[i]);
    if (r && r.zahl >= 3) v.reihe = r.name;
  });
}

// ---- taking a listing over ----

// Gives each video its place in the natural title order once per listing, so
// that the sorts compare numbers instead of collating titles again.
function titelRaengeSetzen() {
  const vergleich = new Intl.Collator(SPRACHE, { numeric: true, sensitivity: "base" }).compare;
  const folge = VIDEOS.map((v, nr) => ({ v, nr, grob: v.w.replace(/\d+/g, (z) => z.padStart(12, "0")) }));
  // The words with padded numbers nearly always give the collated order already;
  // checking it costs one comparison per video, a full collated sort twenty.
  folge.sort((a, b) => (a.grob < b.grob ? -1 : a.grob > b.grob ? 1 : a.nr - b.nr));
  if (!raengeVergeben(folge, vergleich)) {
    folge.sort((a, b) => vergleich(a.v.titel, b.v.titel) || a.nr - b.nr);
    raengeVergeben(folge, vergleich);
  }
}

// Each distinct date gets its place among the listing's dates (no date: 0),
// so that the sorts can pack date, title place and position into one number.
function datumRaengeSetzen() {
  const tage = [...new Set(VIDEOS.map((v) => v.datum))].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  const platz = new Map(tage.map((tag, i) => [tag, tag ? i + 1 : 0]));
  for (const v of VIDEOS) v.tagRang = platz.get(v.datum);
}

// False when the order is not the collated one with ties in listing order.
function raengeVergeben(folge, vergleich) {
  let rang = 0;
  for (let i = 0; i < folge.length; i += 1) {
    const unterschied = i === 0 ? 0 : vergleich(folge[i - 1].v.titel, folge[i].v.titel);
    if (unterschied > 0 || (unterschied === 0 && i > 0 && folge[i - 1].nr > folge[i].nr)) return false;
    if (unterschied < 0) rang += 1;
    folge[i].v.rang = rang;
  }
  return true;
}

function kanalUebernehmen(k) {
  KANAL = k;
  VIDEOS = k.videos.map((v) => ({ ...v, w: wortZeile(v.titel) }));
  reihenBilden();
  titelRaengeSetzen();
  datumRaengeSetzen();
  LISTEN.clear();
  filter.gruppe = "";
  $("bkanal").textContent = t("kanal.neu");
  document.title = k.name ? k.name + " – Zuvo" : "Zuvo";
  gruppenUi();
  zeige();
}

function kanalFehler(e) {
  if (e === "WERKZEUGE") return t("willkommen.werk");
  if (e.startsWith("Das ist keine")) return t("kanal.falsch");
  return t("fehler", { e });
}

async function kanalLaden(neu) {
  const eingabe = $("kanal").value.trim();
  if (!eingabe) return;
  const knopf = $("bkanal");
  knopf.disabled = true;
  if (neu) meldung(t("laedt.kanal"));
  const antwort = await rufe("kanal", { eingabe, neu }).then((k) => ({ k }), (e) => ({ e: String(e) }));
  knopf.disabled = false;
  if (antwort.e !== undefined) {
    alarm(kanalFehler(antwort.e));
    return;
  }
  kanalUebernehmen(antwort.k);
  meldung(neu ? "" : t("kanal.stand", { name: antwort.k.name, d: zeitpunkt(antwort.k.abgerufen) }));
}

// ---- groups ----

// the group value each button stands for; one click handler serves them all
const GRUPPEN_WERTE = new WeakMap();

// Buttons are cloned from a blank one whose two spans hold an empty text node each.
let GRUPPEN_VORLAGE = null;

function gruppenVorlage() {
  const knopf = element("button", "gruppe");
  knopf.type = "button";
  const span = () => { const el = element("span"); el.append(""); return el; };
  knopf.append(span(), span());
  return knopf;
}

function gruppenKnopf(name, zahl, wert) {
  GRUPPEN_VORLAGE ??= gruppenVorlage();
  const knopf = GRUPPEN_VORLAGE.cloneNode(true);
  if (wert === filter.gruppe) knopf.classList.add("an");
  const [titel, anzahl] = knopf.children;
  titel.firstChild.data = name ? String(name) : "";
  titel.title = name;
  anzahl.firstChild.data = zahl == null ? "" : String(zahl);
  GRUPPEN_WERTE.set(knopf, wert);
  return knopf;
}

function gruppeGeklickt(ereignis) {
  const knopf = ereignis.target.closest(".gruppe");
  if (knopf && GRUPPEN_WERTE.has(knopf)) waehleGruppe(GRUPPEN_WERTE.get(knopf));
}

function reihenZaehlen() {
  const zahlen = new Map();
  for (const v of VIDEOS) if (v.reihe) zahlen.set(v.reihe, (zahlen.get(v.reihe) ?? 0) + 1);
  // the web view's default collation, as localeCompare without a language, set up once
  const vergleich = new Intl.Collator().compare;
  return [...zahlen].sort(([na, a], [nb, b]) => b - a || vergleich(na, nb));
}

// Hundreds of buttons for a big channel: built apart from the document and
// put in in one step.
function gruppenUi() {
  const gruppen = $("gruppen");
  if (!KANAL) {
    gruppen.replaceChildren();
    return;
  }
  const teil = document.createDocumentFragment();
  teil.append(gruppenKnopf(t("gruppen.alle"), VIDEOS.length, ""));
  if (KANAL.listen.length > 0) {
    teil.append(element("h2", null, t("gruppen.listen")));
    for (const l of KANAL.listen) teil.append(gruppenKnopf(l.titel, l.anzahl, "pl:" + l.id));
  }
  const reihen = reihenZaehlen();
  if (reihen.length > 0) {
    teil.append(element("h2", null, t("gruppen.reihen")));
    for (const [name, zahl] of reihen) teil.append(gruppenKnopf(name, zahl, "r:" + name));
  }
  gruppen.replaceChildren(teil);
}

async function waehleGruppe(wert) {
  filter.gruppe = wert;
  const id = wert.startsWith("pl:") ? wert.slice(3) : null;
  if (id !== null && !LISTEN.has(id)) {
    meldung(t("liste.laedt"));
    try {
      LISTEN.set(id, new Set(await rufe("liste", { id })));
      meldung("");
    } catch (e) {
      fehlerMeldung(e);
    }
  }
  gruppenUi();
  zeige();
}

function gruppenName(v) {
  if (filter.gruppe.startsWith("pl:")) {
    const id = filter.gruppe.slice(3);
    return KANAL?.listen.find((l) => l.id === id)?.titel ?? "";
  }
  return v.reihe || "";
}

// ---- which videos, in which order ----

// The query's words are taken piece by piece (pieces end at white space), so
// that a pasted id finds its video even when '-' or '_' split it into words.
function anfrageStuecke(q) {
  return q.toLowerCase().split(/\s+/).filter((s) => s !== "").map((roh) => ({ roh, worte: woerter(roh) }));
}

function passtAnfrage(stuecke, v) {
  const id = v.id.toLowerCase();
  return stuecke.every((s) => s.roh === id || s.worte.every((w) => v.w.includes(w) || w === id));
}

function passtFilter() {
  const stuecke = anfrageStuecke(filter.q);
  const reihe = filter.gruppe.startsWith("r:") ? filter.gruppe.slice(2) : null;
  const mitglieder = filter.gruppe.startsWith("pl:") ? LISTEN.get(filter.gruppe.slice(3)) : undefined;
  return (v) =>
    (filter.art === "alle" || v.art === filter.art) &&
    (reihe === null || v.reihe === reihe) &&
    (mitglieder === undefined || mitglieder.has(v.id)) &&
    (!filter.nurneu || !DA.has(v.id)) &&
    passtAnfrage(stuecke, v);
}

const nachDatum = (a, b) => (a.datum < b.datum ? -1 : a.datum > b.datum ? 1 : 0);

const ORDNUNG = {
  titel: (a, b) => a.rang - b.rang,
  alt: (a, b) => nachDatum(a, b) || a.rang - b.rang,
  neu: (a, b) => nachDatum(b, a) || b.rang - a.rang,
};

// The sort with one number per video: its date place, its title place and its
// position in the filtered list, packed so that plain numeric order is the
// wanted one (the position keeps it stable). Beyond about 200,000 videos the
// three no longer fit into a double exactly, and the comparisons take over.
function ordnen(liste, sort) {
  const n = VIDEOS.length + 1;
  if (n * n * n > Number.MAX_SAFE_INTEGER) return liste.sort(ORDNUNG[sort]);
  const schluessel = new Float64Array(liste.length);
  for (let i = 0; i < liste.length; i += 1) {
    const v = liste[i];
    const vorne = sort === "titel" ? 0 : sort === "alt" ? v.tagRang : n - 1 - v.tagRang;
    const rang = sort === "neu" ? n - 1 - v.rang : v.rang;
    schluessel[i] = (vorne * n + rang) * n + i;
  }
  schluessel.sort();
  const ergebnis = new Array(liste.length);
  for (let i = 0; i < schluessel.length; i += 1) ergebnis[i] = liste[schluessel[i] % n];
  return ergebnis;
}

function gefiltert() {
  const passt = passtFilter();
  const ergebnis = [];
  for (const v of VIDEOS) if (passt(v)) ergebnis.push(v);
  return ergebnis;
}

// ---- drawing the middle column ----

// A thumbnail gets its address only when its row comes near the visible part
// of the column: 2,000 image loads set up at once would cost more than the rows.
const BILD_BEOBACHTER = new IntersectionObserver(bilderAdressieren, { root: $("liste"), rootMargin: "600px 0px" });

// Only the rows of blocks with cells are watched (see zeilenBloecke): watching
// all 2,000 rows costs the web view time in every frame.
function bilderBeobachten(block) {
  for (const z of block.children) {
    const bild = z.children[1];
    if (bild.tagName === "IMG" && !bild.hasAttribute("src")) BILD_BEOBACHTER.observe(z);
  }
}

function bilderAdressieren(eintraege) {
  for (const e of eintraege) {
    if (!e.isIntersecting) continue;
    BILD_BEOBACHTER.unobserve(e.target);
    e.target.children[1].src = `${BILDER}/vi/${ZEILEN.get(e.target).id}/mqdefault.jpg`;
  }
}

// Rows are cloned from two blank rows, with and without a thumbnail: cheaper
// than building 2,000 rows element by element.
let ZEILEN_VORLAGEN = null;

function zeilenVorlage(mitBild) {
  const z = element("div", "zeile");
  const box = element("input");
  box.type = "checkbox";
  box.tabIndex = -1;
  const bild = element(mitBild ? "img" : "span");
  if (mitBild) {
    bild.loading = "lazy";
    bild.alt = "";
    bild.width = 96;
    bild.height = 54;
  }
  // each text cell holds an empty text node that a row only has to fill
  const mitText = (el) => { el.append(""); return el; };
  const titel = element("div", "t");
  titel.append(mitText(element("span")), mitText(element("small")));
  z.append(box, bild, titel, mitText(element("span", "d")), mitText(element("span", "l")), mitText(element("span")));
  return z;
}

// The fixed texts of rows, looked up once per language instead of once per row.
const ZEILEN_TEXTE = new Map();

function festText(key) {
  const name = SPRACHE + " " + key;
  let text = ZEILEN_TEXTE.get(name);
  if (text === undefined) {
    text = t(key);
    ZEILEN_TEXTE.set(name, text);
  }
  return text;
}

function titelFuellen(zelle, v) {
  const [titel, klein] = zelle.children;
  titel.title = v.titel;
  titel.firstChild.data = String(v.titel);
  if (v.art === "live" || v.art === "short") titel.prepend(element("span", "plakette live", festText(v.art)));
  if (filter.gruppe === "") klein.firstChild.data = v.reihe;
  if (DA.has(v.id)) klein.append(element("span", "da", festText("schon.da")));
}

const SICHTEN = ["public", "unlisted", "private"];

function zeile(v) {
  ZEILEN_VORLAGEN ??= { bild: zeilenVorlage(true), ohne: zeilenVorlage(false) };
  // A thumbnail address is built only from an id of the platform's alphabet.
  const mitBild = VIDEO_ID.test(v.id);
  const z = (mitBild ? ZEILEN_VORLAGEN.bild : ZEILEN_VORLAGEN.ohne).cloneNode(true);
  const [box, bild, titel, tag, dauerZelle, sicht] = z.children;
  if (AUSW.has(v.id)) {
    z.classList.add("gewaehlt");
    box.checked = true;
  }
  titelFuellen(titel, v);
  tag.firstChild.data = datum(v.datum);
  dauerZelle.firstChild.data = laenge(v.dauer);
  if (SICHTEN.includes(v.sicht)) {
    sicht.className = "plakette " + v.sicht;
    sicht.firstChild.data = festText("sicht." + v.sicht);
  }
  ZEILEN.set(z, v);
  return z;
}

// The rows of the last two renders, by video id, for the next render to take
// up again: a change of sort or filter, a search and a reload of the same
// channel mostly show videos that had a row a moment ago. What a row shows
// besides its video's fields depends on the downloaded set, on whether all
// videos are shown and on the language; a change of one of these drops them.
const VORRAT = { umfeld: null, jetzt: new Map(), vorher: new Map() };

function vorratErneuern() {
  const umfeld = VORRAT.umfeld;
  if (umfeld && umfeld.da === DA && umfeld.alle === (filter.gruppe === "") && umfeld.sprache === SPRACHE) {
    VORRAT.vorher = VORRAT.jetzt;
  } else {
    VORRAT.umfeld = { da: DA, alle: filter.gruppe === "", sprache: SPRACHE };
    VORRAT.vorher = new Map();
  }
  VORRAT.jetzt = new Map();
}

function gleicheZeile(a, b) {
  return a === b || (a.titel === b.titel && a.datum === b.datum && a.dauer === b.dauer && a.art === b.art &&
    a.sicht === b.sicht && a.reihe === b.reihe);
}

// The row of a video for this render: the kept one when it shows the same,
// with its tick brought up to date, otherwise a new one. A row is used at most
// once per render, also when a listing holds an id twice.
function zeileFuer(v) {
  if (VORRAT.jetzt.has(v.id)) return zeile(v);
  let z = VORRAT.vorher.get(v.id);
  if (z && gleicheZeile(ZEILEN.get(z), v)) {
    VORRAT.vorher.delete(v.id);
    ZEILEN.set(z, v);
    const gewaehlt = AUSW.has(v.id);
    if (z.classList.contains("gewaehlt") !== gewaehlt) z.classList.toggle("gewaehlt", gewaehlt);
    z.firstElementChild.checked = gewaehlt;
  } else {
    z = zeile(v);
  }
  VORRAT.jetzt.set(v.id, z);
  return z;
}

function kopfzeile(videos) {
  const summe = videos.reduce((s, v) => s + (Number(v.dauer) || 0), 0);
  const kopf = element("div", "kopfzeile");
  const anzahl = new Intl.NumberFormat(SPRACHE).format(videos.length);
  kopf.append(element("span"), element("span"), element("span", null, t("kopf.videos", { n: anzahl, d: dauer(summe) })),
    element("span", null, t("kopf.datum")), element("span", null, t("kopf.laenge")), element("span", null, t("kopf.sicht")));
  return kopf;
}

function willkommen() {
  const block = element("div", "willkommen");
  block.append(element("h1", null, t("willkommen.titel")), element("div", "linie"), element("p", null, t("willkommen.text")));
  if (STAND && !STAND.bereit) {
    const knopf = element("button", "haupt", t("werk.einrichten"));
    knopf.type = "button";
    knopf.addEventListener("click", einrichten);
    block.append(element("p", null, t("willkommen.werk")), knopf);
  }
  return block;
}

// Rows are drawn in blocks of this many: the layout skips a block out of sight
// as a whole, which is far cheaper than skipping each of its rows, and the
// blocks near the visible part, which are drawn in full, hold few rows.
const BLOCKZEILEN = 25;

// The height of a row and of the header row, for working out which blocks a
// new table shows before it is laid out.
const ZEILENHOEHE = 67;
const KOPFHOEHE = 30;

// Rows of a block far from the visible part of the column are drawn as empty
// boxes of their height (class "weg"): the web view resolves the styles of
// every element even in a part it does not lay out, and the cells of 2,000
// rows cost it far more than the rows themselves. A block gets its cells when
// it comes near the visible part; every row stays in the document and keeps
// its place, so that scrolling and the row positions are as with all cells.
const BLOCK_BEOBACHTER = new IntersectionObserver(bloeckeZeigen, { root: $("liste"), rootMargin: "800px 0px" });

function bloeckeZeigen(eintraege) {
  for (const e of eintraege) {
    if (!e.isIntersecting) continue;
    BLOCK_BEOBACHTER.unobserve(e.target);
    e.target.classList.remove("weg");
    bilderBeobachten(e.target);
  }
}

// The scroll position of the column, kept as it changes: reading it while
// drawing would force a layout of what was changed before.
let LISTE_OBEN = 0;

// Which blocks of a table of this many rows lie at or near the visible part of
// the column, from the kept scroll position: a shorter table is scrolled no
// further than its end. The window's height stands for the column's.
function naheBloecke(bis) {
  const sicht = window.innerHeight;
  const rand = 800;
  const oben = Math.max(0, Math.min(LISTE_OBEN, KOPFHOEHE + bis * ZEILENHOEHE + 200 - sicht));
  const block = (y) => Math.floor((y - KOPFHOEHE) / (BLOCKZEILEN * ZEILENHOEHE));
  return [block(oben - rand), block(oben + sicht + rand)];
}

// The rows of this render, in order, in blocks that add nothing to be seen.
// A short last block says how many rows it holds, so that its size before
// it is first laid out is that of its rows.
function zeilenBloecke(teil, bis) {
  const [erster, letzter] = naheBloecke(bis);
  for (let anfang = 0, nr = 0; anfang < bis; anfang += BLOCKZEILEN, nr += 1) {
    const block = element("div", "block");
    const ende = Math.min(bis, anfang + BLOCKZEILEN);
    if (ende - anfang < BLOCKZEILEN) block.style.setProperty("--zeilen", String(ende - anfang));
    for (let i = anfang; i < ende; i += 1) block.append(zeileFuer(angezeigt[i]));
    if (nr < erster || nr > letzter) {
      block.className = "block weg";
      BLOCK_BEOBACHTER.observe(block);
    } else {
      bilderBeobachten(block);
    }
    teil.append(block);
  }
}

function zeige() {
  const liste = $("liste");
  if (!KANAL) {
    angezeigt = [];
    liste.replaceChildren(willkommen());
    auswahlUi();
    return;
  }
  BILD_BEOBACHTER.disconnect();
  BLOCK_BEOBACHTER.disconnect();
  angezeigt = ordnen(gefiltert(), filter.sort);
  const teil = document.createDocumentFragment();
  teil.append(kopfzeile(angezeigt));
  if (angezeigt.length === 0) teil.append(element("div", "leer", t("nichts")));
  vorratErneuern();
  zeilenBloecke(teil, Math.min(angezeigt.length, HOECHSTENS));
  if (angezeigt.length > HOECHSTENS) teil.append(element("div", "leer", t("mehr")));
  liste.replaceChildren(teil);
  auswahlUi();
}

// ---- selection and download ----

function auswahlUi() {
  let summe = 0;
  for (const v of AUSW.values()) summe += Number(v.dauer) || 0;
  $("auswahl").textContent = AUSW.size === 0
    ? t("auswahl", { n: 0 })
    : t("auswahl.dauer", { n: AUSW.size, d: dauer(summe) });
  const bereit = STAND !== null && STAND.bereit === true;
  const blad = $("blad");
  blad.textContent = t(bereit ? "herunterladen" : "erst.einrichten");
  blad.disabled = !bereit || AUSW.size === 0;
}

function zeileUmschalten(ereignis) {
  const z = ereignis.target.closest(".zeile");
  const v = z && ZEILEN.get(z);
  if (!v) return;
  if (AUSW.has(v.id)) AUSW.delete(v.id); else AUSW.set(v.id, v);
  const gewaehlt = AUSW.has(v.id);
  z.classList.toggle("gewaehlt", gewaehlt);
  z.firstElementChild.checked = gewaehlt;
  auswahlUi();
}

// Every drawn row belongs to a shown video, so ticking the rows in place gives
// what a redraw would, without building 2,000 rows again.
function alleAnhaken() {
  for (const v of angezeigt) AUSW.set(v.id, v);
  for (const z of $("liste").querySelectorAll(".zeile")) {
    z.classList.add("gewaehlt");
    z.firstElementChild.checked = true;
  }
  auswahlUi();
}

function auswahlLeeren() {
  AUSW.clear();
  zeige();
}

async function herunterladen() {
  const vergleich = new Intl.Collator(SPRACHE, { numeric: true }).compare;
  const videos = [...AUSW.values()]
    .sort((a, b) => nachDatum(a, b) || vergleich(a.titel, b.titel))
    .map((v) => ({ id: v.id, titel: v.titel, ordner: gruppenName(v) }));
  $("blad").disabled = true;
  let liste;
  try {
    liste = await rufe("herunterladen", { videos });
  } catch (e) {
    fehlerMeldung(e);
    auswahlUi();
    return;
  }
  auftraegeUi(liste);
  AUSW.clear();
  zeige();
}

// ---- handlers ----

function segmentBedienen(id, feld) {
  const seg = $(id);
  seg.addEventListener("click", (ereignis) => {
    const knopf = ereignis.target.closest("button");
    if (!knopf) return;
    filter[feld] = knopf.dataset.v;
    for (const b of seg.children) b.classList.toggle("an", b === knopf);
    zeige();
  });
}

function sucheBedienen() {
  let uhr = 0;
  $("suche").addEventListener("input", () => {
    clearTimeout(uhr);
    uhr = setTimeout(() => {
      filter.q = $("suche").value;
      zeige();
    }, SUCHPAUSE);
  });
}

function bedienung() {
  $("fkanal").addEventListener("submit", (ereignis) => {
    ereignis.preventDefault();
    kanalLaden(true);
  });
  sucheBedienen();
  segmentBedienen("art", "art");
  segmentBedienen("sort", "sort");
  $("nurneu").addEventListener("change", () => {
    filter.nurneu = $("nurneu").checked;
    zeige();
  });
  $("gruppen").addEventListener("click", gruppeGeklickt);
  $("liste").addEventListener("click", zeileUmschalten);
  $("liste").addEventListener("scroll", () => { LISTE_OBEN = $("liste").scrollTop; }, { passive: true });
  $("balle").addEventListener("click", alleAnhaken);
  $("bkeine").addEventListener("click", auswahlLeeren);
  $("blad").addEventListener("click", herunterladen);

  for (const id of ["ziel", "qual", "unterordner", "anm"]) $(id).addEventListener("change", einstellungen);
  $("bziel").addEventListener("click", zielWaehlen);
  $("bordner").addEventListener("click", ordnerOeffnen);
  $("bstopp").addEventListener("click", () => rufe("stoppen").then(auftraegeUi, () => {}));
  $("baufr").addEventListener("click", () => rufe("aufraeumen").then(auftraegeUi, () => {}));
  $("bwerk").addEventListener("click", einrichten);
  $("bkeks").addEventListener("click", keksWaehlen);
  $("banmtest").addEventListener("click", anmeldungTesten);
  $("banmweg").addEventListener("click", anmeldungVergessen);
}

// ---- start-up ----

async function start() {
  // A refused preset request leaves the web view's language and the system theme.
  vorgabenAnwenden(await rufe("vorgaben").catch(() => null));
  texte();
  bedienung();
  abonnieren("auftraege", auftraegeUi);
  abonnieren("einrichten", einrichtenFortschritt);
  try {
    await stand();
  } catch {
    return;
  }
  if (STAND.einst.kanal) {
    $("kanal").value = STAND.einst.kanal;
    await kanalLaden(false);
  }
  zeige();
  vorhanden();
}

start();
