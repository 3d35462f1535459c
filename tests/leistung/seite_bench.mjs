// Benchmark of the page in the real WebKit window of the test build, with a
// channel of 20,000 videos and 200 playlists listed by the stand-in yt-dlp:
// node tests/leistung/seite_bench.mjs [runs]
// Prints the median of each measure against its budget. Each measure runs
// from the action to the end of the next frame (style, layout and paint in it).
import { grosserKanal } from "../ui/daten.mjs";
import {
  KANAL_ADRESSE, attrappeBelegen, kanalAntworten, mitSitzung, nutzerAnlegen,
} from "../app/ende_zu_ende_hilfe.mjs";

const LAEUFE = Number(process.argv[2] ?? 7);
const BUDGET = { uebernahme: 300, suche: 100, sortierung: 150, artfilter: 150, alleAnhaken: 100 };

// Runs in the page. The listing comes from the back end's cache (neu false),
// as at a start-up; its round trip is reported apart from the take-over.
const MESSEN = `
const bisGemalt = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
// Also kept apart: the script alone, and up to the forced layout.
const teile = {};
const dauer = async (aktion, name) => {
  await bisGemalt();
  const beginn = performance.now();
  aktion();
  const skript = performance.now();
  $("liste").getBoundingClientRect();
  teile[name] = [skript - beginn, performance.now() - beginn];
  await bisGemalt();
  return performance.now() - beginn;
};
const e = { teile };
AUSW.clear();
for (const [feld, wert] of [["art", "alle"], ["sort", "neu"]]) document.querySelector("#" + feld + " [data-v=" + wert + "]").click();
await bisGemalt();
let beginn = performance.now();
const k = await rufe("kanal", { eingabe: "@probe", neu: false });
e.rundreise = performance.now() - beginn;
e.uebernahme = await dauer(() => kanalUebernehmen(k), "uebernahme");

// A keystroke through the page's own handler: the time after the typing
// pause until the redrawn table has been painted.
await bisGemalt();
const feld = $("suche");
const neu = new Promise((r) => new MutationObserver((_, b) => { b.disconnect(); r(performance.now()); })
  .observe($("liste"), { childList: true }));
beginn = performance.now();
feld.value = "zelda folge 12";
feld.dispatchEvent(new Event("input", { bubbles: true }));
const gezeichnet = await neu;
$("liste").getBoundingClientRect();
await bisGemalt();
e.suche = performance.now() - beginn - SUCHPAUSE;
e.suchePause = gezeichnet - beginn;
e.treffer = angezeigt.length;
feld.value = "";
filter.q = "";
zeige();

e.sortierung = await dauer(() => document.querySelector("#sort [data-v=titel]").click(), "sortierung");
e.artfilter = await dauer(() => document.querySelector("#art [data-v=video]").click(), "artfilter");
document.querySelector("#art [data-v=alle]").click();
document.querySelector("#sort [data-v=neu]").click();
e.alleAnhaken = await dauer(() => $("balle").click(), "alleAnhaken");
e.gewaehlt = AUSW.size;
AUSW.clear();
zeige();
return e;`;

const median = (werte) => { const s = [...werte].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

// The page tests' big channel, in the form the stand-in lists it.
const gross = grosserKanal(20000, 200);
const antworten = kanalAntworten({
  name: gross.name, kanalId: gross.kanal_id, videos: gross.videos,
  listen: gross.listen.map((l) => ({ id: l.id, titel: l.titel, ids: [] })),
});
if (gross.adresse !== KANAL_ADRESSE) throw new Error("the big channel's address is not the stand-in's");

const n = await nutzerAnlegen();
await attrappeBelegen(n, antworten, {});
await mitSitzung(n, ["--lang", "de"], async (s) => {
  // The first listing goes through yt-dlp and fills the cache.
  await s.tippen("#kanal", "@probe");
  await s.klicken("#bkanal");
  await s.warten("return document.querySelectorAll('#liste .zeile').length === 2000", "2.000 Zeilen gezeichnet", 60000);
  await s.anfrage("POST", "/timeouts", { script: 60000 });
  const laeufe = [];
  for (let i = 0; i < LAEUFE; i += 1) laeufe.push(await s.skript(`return (async () => { ${MESSEN} })()`));
  if (laeufe.some((l) => l.gewaehlt !== 20000)) throw new Error("select all shown did not select 20,000: " + laeufe.map((l) => l.gewaehlt));
  if (laeufe.some((l) => l.treffer === 0)) throw new Error("the search found nothing");
  for (const [mass, budget] of Object.entries({ rundreise: null, ...BUDGET })) {
    const werte = laeufe.map((l) => l[mass]);
    const m = median(werte);
    const grenze = budget === null ? "no budget: invoke of kanal from the cache to its reply" : `budget ${budget} ms${m > budget ? ", OVER" : ""}`;
    console.log(`${mass.padEnd(12)} median ${m.toFixed(1).padStart(6)} ms  (${grenze})  runs: ${werte.map((w) => w.toFixed(0)).join(" ")}`);
    if (laeufe[0].teile[mass]) {
      const [skript, layout] = [0, 1].map((i) => median(laeufe.map((l) => l.teile[mass][i])).toFixed(0));
      console.log(`${"".padEnd(12)} of which script ${skript} ms, up to the forced layout ${layout} ms`);
    }
  }
  console.log(`search pause measured: median ${median(laeufe.map((l) => l.suchePause)).toFixed(1)} ms from input to redraw; ${laeufe[0].treffer} matches`);
});
