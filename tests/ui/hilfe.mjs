// Test harness for the page: serves ui/ under the page's content-security policy,
// drives Debian's chromium and puts the shell's own bridge script in the page, over
// a recording fake of the WebKit message handler it talks to. Every CSP violation,
// console error, page error and request to a foreign origin counts as a fault and
// fails the page's test when it closes.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { createHash, randomBytes } from "node:crypto";
import { execFileSync } from "node:child_process";
import { join, normalize, extname, sep } from "node:path";
import assert from "node:assert/strict";
import { chromium } from "playwright-core";
import { schriftBereitstellen } from "./schrift.mjs";

export const UI = join(import.meta.dirname, "..", "..", "ui");
export const BILDER_HOST = "https://i.ytimg.com";

// As in the shell: a fresh mark per run, put into the script in place of its placeholder.
const MARKE = randomBytes(32).toString("hex");
export const BRUECKE_SKRIPT = (await readFile(join(import.meta.dirname, "..", "..", "src", "huelle", "bruecke.js"), "utf8"))
  .replace("@MARKE@", MARKE);

// The fake message handler under the bridge. It takes the bridge's messages
// [mark, command, JSON text, bytes] apart and hands each call to the test through
// the binding __zuvoTestRuf, recorded as { befehl, argumente? }, the helpers under
// "dialog.open" and "opener.openPath" with their one argument, a listen as
// { befehl: "listen", argumente: name, mitschrift: true }. The shell cannot tell
// invoke(b) from invoke(b, {}), so the record holds no arguments for either.
// As WebKit's handler it resolves with the reply's JSON text and rejects with an
// Error; as the shell it answers listen and unlisten itself. __zuvoTest.offen()
// counts the calls not yet answered.
export const TRANSPORT_SKRIPT = `(() => {
  "use strict";
  const MARKE = "${MARKE}";
  const ruf = (aufruf) => window.__zuvoTestRuf(aufruf);
  const fehler = (text) => window.__zuvoTestFehler(text);
  const HELFER = { "plugin:dialog|open": ["dialog.open", "options"], "plugin:opener|open_path": ["opener.openPath", "path"] };
  let offen = 0;
  function abweisen(nachricht) {
    fehler("Brücke: unlesbare Nachricht " + String(nachricht));
    return Promise.reject(new Error("Nachricht abgewiesen"));
  }
  function aufrufAus(befehl, argumente) {
    if (befehl in HELFER) return { befehl: HELFER[befehl][0], argumente: argumente[HELFER[befehl][1]] };
    const leer = argumente !== null && typeof argumente === "object" && !Array.isArray(argumente) &&
      Object.keys(argumente).length === 0;
    return leer ? { befehl } : { befehl, argumente };
  }
  function postMessage(nachricht) {
    let teile;
    try { teile = JSON.parse(nachricht); } catch { return abweisen(nachricht); }
    if (!Array.isArray(teile) || teile.length !== 4 || teile[0] !== MARKE || typeof teile[1] !== "string" ||
      (teile[3] === null ? typeof teile[2] !== "string" : !Array.isArray(teile[3]))) return abweisen(nachricht);
    const [, befehl, text, roh] = teile;
    if (befehl === "plugin:event|unlisten") return Promise.resolve("null");
    let argumente = null;
    if (roh === null) {
      try { argumente = JSON.parse(text); } catch { return abweisen(nachricht); }
    }
    if (befehl === "plugin:event|listen") {
      return ruf({ befehl: "listen", argumente: argumente.event, mitschrift: true }).then(() => "null");
    }
    offen += 1;
    return ruf(roh === null ? aufrufAus(befehl, argumente) : { befehl, roh }).then((a) => {
      offen -= 1;
      if ("fehler" in a) throw new Error(a.fehler);
      return a.text;
    });
  }
  document.addEventListener("securitypolicyviolation", (e) =>
    fehler("CSP " + e.violatedDirective + ": " + e.blockedURI));
  window.webkit = { messageHandlers: { zuvo: { postMessage } } };
  window.__zuvoTest = Object.freeze({ offen: () => offen });
})();`;

const hash = (text) => `'sha256-${createHash("sha256").update(text).digest("base64")}'`;
export const CSP = "default-src 'self' ipc: http://ipc.localhost; img-src 'self' https://i.ytimg.com data:; " +
  `style-src 'self'; font-src 'self'; script-src 'self' ${hash(TRANSPORT_SKRIPT)} ${hash(BRUECKE_SKRIPT)}`;

const ARTEN = {
  ".html": "text/html; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".woff2": "font/woff2",
  ".txt": "text/plain; charset=utf-8",
};

// 1 × 1 PNG standing in for thumbnails; nothing leaves the machine.
const VORSCHAUBILD = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==", "base64");

async function dateiSenden(anfrage, antwort) {
  const pfad = normalize(join(UI, decodeURIComponent(new URL(anfrage.url, "http://x").pathname)));
  if (!pfad.startsWith(UI + sep) || !ARTEN[extname(pfad)]) return antwort.writeHead(404).end();
  const inhalt = await readFile(pfad).catch(() => null);
  if (inhalt === null) return antwort.writeHead(404).end();
  const kopf = { "Content-Type": ARTEN[extname(pfad)], "Cache-Control": "no-store" };
  if (extname(pfad) === ".html") kopf["Content-Security-Policy"] = CSP;
  antwort.writeHead(200, kopf).end(inhalt);
}

function serverStarten() {
  const server = createServer((anfrage, antwort) => {
    dateiSenden(anfrage, antwort).catch(() => antwort.writeHead(500).end());
  });
  return new Promise((fertig) => server.listen(0, "127.0.0.1", () => fertig(server)));
}

function browserStarten() {
  const alsRoot = process.getuid?.() === 0;
  return chromium.launch({
    executablePath: execFileSync("which", ["chromium"], { encoding: "utf8" }).trim(),
    headless: true,
    chromiumSandbox: !alsRoot,
    args: ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
}

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// A reply in the script: { wert } resolves, { fehler } rejects with that text,
// either with { verzoegerung: ms }; a list answers call after call; a function
// (argumente, aufruf) returns such a reply or a promise of one.
function antwortGeber(antworten, fehler) {
  const folgen = new Map();
  for (const [befehl, a] of Object.entries(antworten)) if (Array.isArray(a)) folgen.set(befehl, [...a]);
  return async (aufruf) => {
    const eintrag = folgen.has(aufruf.befehl) ? folgen.get(aufruf.befehl).shift() : antworten[aufruf.befehl];
    const antwort = typeof eintrag === "function" ? await eintrag(aufruf.argumente, aufruf) : eintrag;
    if (antwort === undefined) {
      fehler.push(`Aufruf ohne Antwort im Skript: ${aufruf.befehl}`);
      return { fehler: `kein Skript für ${aufruf.befehl}` };
    }
    if (antwort.verzoegerung) await pause(antwort.verzoegerung);
    if ("fehler" in antwort) return { fehler: String(antwort.fehler) };
    return { text: JSON.stringify(antwort.wert ?? null) };
  };
}

function fehlerBeobachten(kontext, seite, herkunft, fehler) {
  seite.on("console", (m) => { if (m.type() === "error") fehler.push(`Konsole: ${m.text()}`); });
  seite.on("pageerror", (e) => fehler.push(`Seitenfehler: ${e.message}`));
  kontext.on("request", (r) => {
    const ziel = new URL(r.url());
    if (ziel.protocol !== "data:" && ziel.origin !== herkunft && ziel.origin !== BILDER_HOST) {
      fehler.push(`fremde Anfrage: ${r.url()}`);
    }
  });
  return kontext.route("**/*", (route) => {
    const ziel = new URL(route.request().url());
    if (ziel.origin === herkunft) return route.continue();
    if (ziel.origin === BILDER_HOST) return route.fulfill({ contentType: "image/png", body: VORSCHAUBILD });
    return route.abort();
  });
}

export async function starten() {
  await schriftBereitstellen();
  const server = await serverStarten();
  const browser = await browserStarten();
  const herkunft = `http://127.0.0.1:${server.address().port}`;

  // optionen: locale (web view language, default "de-DE"), sprachkennung (overrides
  // navigator.language, e.g. ""), farbschema, breite, hoehe, bewegung ("reduce"),
  // antworten (the reply script, by command name), abwarten (false: return
  // without waiting for the start-up calls to be answered).
  async function neueSeite(optionen = {}) {
    const fehler = [];
    const aufrufe = [];
    const kontext = await browser.newContext({
      locale: optionen.locale ?? "de-DE",
      colorScheme: optionen.farbschema ?? "light",
      reducedMotion: optionen.bewegung ?? "no-preference",
      viewport: { width: optionen.breite ?? 1280, height: optionen.hoehe ?? 840 },
    });
    const geber = antwortGeber(optionen.antworten ?? {}, fehler);
    // Events wait, as in the shell, until the page first listens; then each goes in
    // the shell's form, one evaluation for all that waited.
    const wartend = [];
    let bereit = false;
    const ausliefern = (ereignisse) => page.evaluate(ereignisse
      .map(([name, json]) => `window.__ZUVO_AUSLIEFERN__(${JSON.stringify(name)},${JSON.stringify(json)});\n`).join(""));
    await kontext.exposeBinding("__zuvoTestRuf", async (_, aufruf) => {
      aufrufe.push(aufruf);
      if (!aufruf.mitschrift) return geber(aufruf);
      if (!bereit) {
        bereit = true;
        if (wartend.length > 0) await ausliefern(wartend.splice(0));
      }
      return null;
    });
    await kontext.exposeBinding("__zuvoTestFehler", (_, text) => { fehler.push(text); });
    const page = await kontext.newPage();
    await fehlerBeobachten(kontext, page, herkunft, fehler);
    await page.addInitScript(TRANSPORT_SKRIPT);
    await page.addInitScript(BRUECKE_SKRIPT);
    if (optionen.sprachkennung !== undefined) {
      await page.addInitScript((kennung) => {
        Object.defineProperty(Navigator.prototype, "language", { get: () => kennung });
      }, optionen.sprachkennung);
    }
    await page.goto(`${herkunft}/index.html`);

    const seite = {
      page,
      aufrufe,
      fehler,
      // Waits until every call is answered and the page has run what followed.
      async ruhe() {
        await page.waitForFunction(() => window.__zuvoTest.offen() === 0);
        await page.evaluate(() => new Promise((r) => setTimeout(r, 0)));
      },
      // Resolves once the event is delivered, or queued while the page has not listened yet.
      async senden(name, nutzlast) {
        const ereignis = [name, JSON.stringify(nutzlast ?? null)];
        if (bereit) await ausliefern([ereignis]); else wartend.push(ereignis);
      },
      async schliessen() {
        await kontext.close();
        assert.deepEqual(fehler, [], "Fehler auf der Seite");
      },
    };
    if (optionen.abwarten !== false) await seite.ruhe();
    return seite;
  }

  return {
    herkunft,
    neueSeite,
    // For node:test: the page closes, and is checked for faults, after test t.
    async oeffnen(t, optionen) {
      const seite = await neueSeite(optionen);
      t.after(() => seite.schliessen());
      return seite;
    },
    async beenden() {
      await browser.close();
      await new Promise((r) => server.close(r));
    },
  };
}

// A reply held back until the test opens it: antworten: { kanal: tor.antwort({ wert }) }.
export function tor() {
  let oeffnen;
  const offen = new Promise((r) => { oeffnen = r; });
  return { oeffnen: () => oeffnen(), antwort: (a) => () => offen.then(() => a) };
}
