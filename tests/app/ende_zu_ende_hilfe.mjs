// The real program under WebDriver: an Xvfb display of its own, a session bus,
// Debian's WebKitWebDriver on a free port of 127.0.0.1, and a user of its own
// (HOME and XDG folders in a temporary folder) whose tools folder holds the
// stand-in yt-dlp. Every wait has a deadline; `beenden` kills what was started.
import { spawn } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { chmod, mkdir, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const HIER = dirname(fileURLToPath(import.meta.url));
const WURZEL = resolve(HIER, "../..");
export const AUSGABE = join(HIER, "ausgabe");
const ATTRAPPE = join(HIER, "ende_zu_ende_yt_dlp.py");
const KENNUNG = "de.plomvik.zuvo";

// The test build's program; ZUVO_PROGRAMM names another one.
export const PROGRAMM = process.env.ZUVO_PROGRAMM ?? join(WURZEL, "build-test/src/main/zuvo");

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

async function bisWahr(pruefen, frist, was) {
  const ende = Date.now() + frist;
  for (;;) {
    if (await pruefen()) return;
    if (Date.now() > ende) throw new Error(`nach ${frist} ms nicht eingetreten: ${was}`);
    await pause(50);
  }
}

function freierPort() {
  return new Promise((ok, fehler) => {
    const s = createServer();
    s.once("error", fehler);
    s.listen(0, "127.0.0.1", () => {
      const { port } = s.address();
      s.close(() => ok(port));
    });
  });
}

// Xvfb picks a free display itself and names it on the descriptor we give it.
function anzeigeStarten() {
  return new Promise((ok, fehler) => {
    const x = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
      { stdio: ["ignore", "ignore", "pipe", "pipe"] });
    let text = "";
    let meldungen = "";
    const uhr = setTimeout(() => { x.kill("SIGKILL"); fehler(new Error("Xvfb nannte keine Anzeige:\n" + meldungen)); }, 15000);
    x.stderr.on("data", (d) => { meldungen += d; });
    x.once("error", (e) => { clearTimeout(uhr); fehler(e); });
    x.once("exit", (code) => { clearTimeout(uhr); fehler(new Error(`Xvfb endete (${code}):\n${meldungen}`)); });
    x.stdio[3].on("data", (d) => {
      text += d;
      if (!text.includes("\n")) return;
      clearTimeout(uhr);
      x.removeAllListeners("exit");
      ok({ prozess: x, anzeige: ":" + text.trim() });
    });
  });
}

function gruppeToeten(kind) {
  if (!kind || kind.exitCode !== null || kind.signalCode !== null) return;
  try { process.kill(-kind.pid, "SIGKILL"); } catch { /* already gone */ }
}

// The user's folders: the data folder with its settings and tools folder, the
// stand-in's folder and the target folder.
export async function nutzerAnlegen({ werkzeuge = true, einst = {} } = {}) {
  const wurzel = await mkdtemp(join(tmpdir(), "zuvo-e2e-"));
  const n = {
    wurzel,
    home: join(wurzel, "home"),
    daten: join(wurzel, "home/.local/share", KENNUNG),
    attrappe: join(wurzel, "attrappe"),
    ziel: join(wurzel, "Videos"),
  };
  await mkdir(n.home, { recursive: true });
  await mkdir(n.attrappe, { recursive: true });
  const werkzeugordner = join(n.daten, "werkzeuge");
  await mkdir(werkzeugordner, { recursive: true, mode: 0o700 });
  if (werkzeuge) {
    const ytDlp = join(werkzeugordner, "yt-dlp");
    await writeFile(ytDlp, `#!/bin/sh\nexec /usr/bin/python3 '${ATTRAPPE}' '${n.attrappe}' "$@"\n`);
    await chmod(ytDlp, 0o755);
    for (const name of ["ffmpeg", "ffprobe", "deno"]) {
      await writeFile(join(werkzeugordner, name), "#!/bin/sh\nexit 0\n");
      await chmod(join(werkzeugordner, name), 0o755);
    }
  }
  await writeFile(join(n.daten, "einstellungen.json"), JSON.stringify({
    kanal: "", ziel: n.ziel, anmeldung: "keine", qualitaet: "beste", unterordner: true, ...einst,
  }, null, 2));
  await attrappeBelegen(n, {}, {});
  return n;
}

export async function attrappeBelegen(n, antworten, laden) {
  await writeFile(join(n.attrappe, "antworten.json"), JSON.stringify(antworten));
  await writeFile(join(n.attrappe, "laden.json"), JSON.stringify(laden));
}

// The stand-in's calls so far, each its argument list.
export async function aufrufe(n) {
  const pfad = join(n.attrappe, "aufrufe.jsonl");
  if (!existsSync(pfad)) return [];
  return (await readFile(pfad, "utf8")).split("\n").filter(Boolean).map((z) => JSON.parse(z));
}

export async function ladePid(n, id) {
  const pfad = join(n.attrappe, "pid-" + id);
  return existsSync(pfad) ? Number(await readFile(pfad, "utf8")) : null;
}

// A zombie that nobody has reaped yet counts as gone.
export function prozessLebt(pid) {
  try {
    return !/\) Z /.test(readFileSync(`/proc/${pid}/stat`, "utf8"));
  } catch {
    return false;
  }
}

class Sitzung {
  constructor(basis, id, umgebung) {
    this.basis = basis;
    this.id = id;
    this.umgebung = umgebung;
  }

  async anfrage(methode, pfad, koerper, frist = 20000) {
    return webdriver(this.basis, methode, `/session/${this.id}${pfad}`, koerper, frist);
  }

  // Runs `koerper` (a function body) in the page; its return value comes back.
  skript(koerper, ...args) {
    return this.anfrage("POST", "/execute/sync", { script: koerper, args });
  }

  async element(css) {
    const e = await this.anfrage("POST", "/element", { using: "css selector", value: css });
    return Object.values(e)[0];
  }

  async elementPerXpath(xpath) {
    const e = await this.anfrage("POST", "/element", { using: "xpath", value: xpath });
    return Object.values(e)[0];
  }

  // A click through the driver's own input: the view gets real mouse events.
  async klicken(css) {
    const e = await this.element(css);
    await this.anfrage("POST", `/element/${e}/click`, {});
  }

  async klickenElement(e) {
    await this.anfrage("POST", `/element/${e}/click`, {});
  }

  // Clicks the middle of the element of `xpath` with the pointer, once it has
  // been laid out. The driver's element click refuses rows inside blocks with
  // "content-visibility: auto" as not interactable, although a user's click
  // reaches them; the pointer action is what a user does.
  async klickenAngelegt(xpath, frist = 10000) {
    const e = await this.elementPerXpath(xpath);
    const [x, y] = await this.warten(`const r = arguments[0].getBoundingClientRect();
      return r.width > 0 && r.height > 0 && [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]`,
    `${xpath} ist angelegt`, frist, { "element-6066-11e4-a52e-4f735466cecf": e });
    await this.anfrage("POST", "/actions", { actions: [{ type: "pointer", id: "maus", parameters: { pointerType: "mouse" },
      actions: [{ type: "pointerMove", origin: "viewport", x, y, duration: 0 }, { type: "pointerDown", button: 0 },
        { type: "pointerUp", button: 0 }] }] });
  }

  async tippen(css, text) {
    const e = await this.element(css);
    await this.anfrage("POST", `/element/${e}/value`, { text });
  }

  // Polls `koerper` in the page until it returns a truthy value, which is
  // given back; fails with `was` and the last value after `frist`.
  async warten(koerper, was, frist = 15000, ...args) {
    const ende = Date.now() + frist;
    let zuletzt;
    for (;;) {
      zuletzt = await this.skript(koerper, ...args);
      if (zuletzt) return zuletzt;
      if (Date.now() > ende) throw new Error(`nach ${frist} ms nicht eingetreten: ${was} (zuletzt ${JSON.stringify(zuletzt)})`);
      await pause(50);
    }
  }

  // Ends the session (the driver closes the window, the program ends), then
  // the driver and the display.
  async schliessen() {
    try {
      await this.anfrage("DELETE", "");
    } finally {
      await this.beenden();
    }
  }

  // The web view's picture, PNG.
  async bild() {
    return Buffer.from(await this.anfrage("GET", "/screenshot"), "base64");
  }
}

async function webdriver(basis, methode, pfad, koerper, frist = 20000) {
  const antwort = await fetch(basis + pfad, {
    method: methode,
    headers: { "content-type": "application/json; charset=utf-8" },
    body: koerper === undefined ? undefined : JSON.stringify(koerper),
    signal: AbortSignal.timeout(frist),
  });
  const text = await antwort.text();
  let json;
  try { json = JSON.parse(text); } catch { throw new Error(`${methode} ${pfad}: keine JSON-Antwort (${antwort.status}): ${text}`); }
  if (!antwort.ok) throw new Error(`${methode} ${pfad}: ${json.value?.error}: ${json.value?.message}`);
  return json.value;
}

// Starts display, bus, driver and, through a new session, the program with
// `argumente`. Gives the session and `beenden`.
export async function programmStarten(n, argumente = []) {
  // WebKit turns its sandbox off for every program on the machine while this file exists.
  if (existsSync("/.flatpak-info")) throw new Error("/.flatpak-info ist da: die WebKit-Sandbox wäre aus");
  if (!existsSync(PROGRAMM)) throw new Error(`kein Programm unter ${PROGRAMM} (erst bauen)`);
  const x = await anzeigeStarten();
  let treiber = null;
  let treiberText = "";
  // Also when this process ends early (a failed run, Ctrl-C): nothing we started stays behind.
  const aufraeumen = () => {
    gruppeToeten(treiber);
    x.prozess.kill("SIGKILL");
  };
  const abbrechen = () => process.exit(130);
  process.once("exit", aufraeumen);
  process.once("SIGINT", abbrechen);
  process.once("SIGTERM", abbrechen);
  const beenden = async () => {
    aufraeumen();
    process.off("exit", aufraeumen);
    process.off("SIGINT", abbrechen);
    process.off("SIGTERM", abbrechen);
    await pause(0);
  };
  try {
    const port = await freierPort();
    const umgebung = {
      PATH: process.env.PATH,
      LANG: "C.UTF-8",
      DISPLAY: x.anzeige,
      HOME: n.home,
      XDG_DATA_HOME: join(n.home, ".local/share"),
      XDG_CONFIG_HOME: join(n.home, ".config"),
      XDG_CACHE_HOME: join(n.home, ".cache"),
      // Faster on a display without a GPU; never a default for users.
      WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER: "1",
      // No accessibility bus: its daemons would outlive nothing but cost start-up time.
      NO_AT_BRIDGE: "1",
    };
    if (process.env.XDG_RUNTIME_DIR) umgebung.XDG_RUNTIME_DIR = process.env.XDG_RUNTIME_DIR;
    // Its own session bus, which ends with the driver: no daemon is left behind.
    treiber = spawn("dbus-run-session", ["--", "WebKitWebDriver", `--port=${port}`, "--host=127.0.0.1"],
      { env: umgebung, detached: true, stdio: ["ignore", "pipe", "pipe"] });
    treiber.stdout.on("data", (d) => { treiberText += d; });
    treiber.stderr.on("data", (d) => { treiberText += d; });
    const basis = `http://127.0.0.1:${port}`;
    await bisWahr(async () => {
      if (treiber.exitCode !== null) throw new Error("WebKitWebDriver endete:\n" + treiberText);
      try { return (await webdriver(basis, "GET", "/status", undefined, 2000)).ready === true; } catch { return false; }
    }, 15000, "WebKitWebDriver antwortet");
    const neu = await webdriver(basis, "POST", "/session", {
      capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary: PROGRAMM, args: ["--automation", ...argumente] } } },
    }, 30000);
    const sitzung = new Sitzung(basis, neu.sessionId, umgebung);
    sitzung.anzeige = x.anzeige;
    sitzung.beenden = beenden;
    sitzung.treiberText = () => treiberText;
    return sitzung;
  } catch (e) {
    await beenden();
    e.message += treiberText ? "\nTreiber:\n" + treiberText : "";
    throw e;
  }
}

// The page has started: the state reply is drawn.
export function seiteBereit(sitzung, frist = 20000) {
  return sitzung.warten("return document.readyState === 'complete' && typeof STAND !== 'undefined' && STAND !== null",
    "die Seite hat den Stand gezeichnet", frist);
}

export async function nutzerLoeschen(n) {
  await rm(n.wurzel, { recursive: true, force: true });
}

// One run of the program for user `n`: started, its page drawn, `arbeit` done,
// closed through the driver. On a failure the program is killed; the user's
// folders go in any case.
export async function mitSitzung(n, argumente, arbeit) {
  let s = null;
  try {
    s = await programmStarten(n, argumente);
    await seiteBereit(s);
    await arbeit(s);
    await s.schliessen();
    s = null;
  } finally {
    if (s) await s.beenden();
    await nutzerLoeschen(n);
  }
}

// A row of the middle column by its video's title, wherever the page puts it.
export const zeilePfad = (titel) =>
  `//section[@id='liste']//div[contains(concat(' ', @class, ' '), ' zeile ')][.//span[@title="${titel}"]]`;

// ---- listings in the form yt-dlp gives them ----

export const KANAL_ADRESSE = "https://www.youtube.com/@probe";

// The documents of one channel: its three tabs, its playlists and each
// playlist's members. `videos` are {id, titel, dauer, datum (YYYY-MM-DD), art, sicht}.
export function kanalAntworten({ name, kanalId, videos, listen }) {
  const eintrag = (v) => ({
    _type: "url", ie_key: "Youtube", id: v.id, url: "https://www.youtube.com/watch?v=" + v.id, title: v.titel,
    duration: v.dauer, upload_date: v.datum ? v.datum.replaceAll("-", "") : null, availability: v.sicht || null,
  });
  const reiter = (art) => ({
    id: kanalId, channel: name, channel_id: kanalId, uploader: name, _type: "playlist",
    entries: videos.filter((v) => v.art === art).map(eintrag),
  });
  const antworten = {
    [KANAL_ADRESSE + "/videos"]: reiter("video"),
    [KANAL_ADRESSE + "/streams"]: reiter("live"),
    [KANAL_ADRESSE + "/shorts"]: reiter("short"),
    [KANAL_ADRESSE + "/playlists"]: {
      id: kanalId, channel: name, channel_id: kanalId, _type: "playlist",
      entries: listen.map((l) => ({ _type: "url", id: l.id, title: l.titel, playlist_count: l.ids.length })),
    },
  };
  for (const l of listen) {
    antworten["https://www.youtube.com/playlist?list=" + l.id] = {
      id: l.id, title: l.titel, _type: "playlist",
      entries: l.ids.map((id) => eintrag(videos.find((v) => v.id === id))),
    };
  }
  return antworten;
}

// An 11-character id of the platform's alphabet.
export function videoId(n) {
  return ("e2e" + n.toString(36).padStart(8, "0")).slice(0, 11);
}

// ~30 videos: a series of six (Zelda), one of three (Kochen), loose titles,
// three livestreams, three shorts, two playlists.
export function probeKanal() {
  const videos = [];
  const neu = (titel, datum, aenderung = {}) => {
    videos.push({ id: videoId(videos.length), titel, dauer: 300 + videos.length * 61, datum, art: "video", sicht: "public", ...aenderung });
    return videos.at(-1).id;
  };
  const zelda = [];
  for (let i = 1; i <= 6; i += 1) zelda.push(neu(`Let's Play Zelda Folge ${i}`, `2023-0${i}-10`));
  for (let i = 1; i <= 3; i += 1) neu(`Kochen mit Oma ${i}`, `2023-1${i - 1}-02`);
  const lose = ["Mein Studio", "Fragen und Antworten", "Wanderung im Harz", "Jahresrückblick 2023", "Neue Kamera",
    "Café Größe besucht", "Zehn Tipps für Anfänger", "Der lange Weg", "Unboxing", "Sommerfest", "Nachtzug nach Wien",
    "Werkstatt aufräumen", "Ein Tag am Meer", "Bücherregal bauen", "Gartenpflege im Herbst"];
  const reise = [];
  lose.forEach((titel, i) => {
    const id = neu(titel, `2024-${String(i % 12 + 1).padStart(2, "0")}-${String(i + 1).padStart(2, "0")}`,
      { sicht: ["public", "unlisted", "private"][i % 3] });
    if (i % 4 === 2) reise.push(id);
  });
  for (let i = 1; i <= 3; i += 1) neu(`Livestream ${i}: Fragerunde`, `2024-0${i}-20`, { art: "live" });
  for (let i = 1; i <= 3; i += 1) neu(`Kurz gezeigt ${i}`, `2024-0${i + 3}-05`, { art: "short", dauer: 40 });
  const listen = [
    { id: "PL" + "z".repeat(32), titel: "Zelda komplett", ids: zelda.slice(0, 5) },
    { id: "PL" + "r".repeat(32), titel: "Unterwegs", ids: reise },
  ];
  return { name: "Probekanal", kanalId: "UC" + "p".repeat(22), videos, listen };
}
