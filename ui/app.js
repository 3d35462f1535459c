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

async function start() {
  // A refused preset request leaves the web view's language and the system theme.
  vorgabenAnwenden(await rufe("vorgaben").catch(() => null));
  texte();
}

start();
