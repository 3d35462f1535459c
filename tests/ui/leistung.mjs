// Benchmark of the page with a channel of 20,000 videos and 200 playlists:
// node tests/ui/leistung.mjs [runs]
// Prints the median of each measure against its budget. Times run from the
// action to the end of the next frame, so style, layout and paint are in them.
import { starten } from "./hilfe.mjs";
import { GRUND, grosserKanal } from "./daten.mjs";

const LAEUFE = Number(process.argv[2] ?? 7);
const BUDGET = { uebernahme: 300, suche: 100, sortierung: 150, artfilter: 150, alleAnhaken: 100 };

// Runs in the page: each measure is started by a synchronous action and ends
// when the frame after it has been produced.
async function messen(k) {
  const bisGemalt = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  const dauer = async (aktion) => {
    await bisGemalt();
    const beginn = performance.now();
    aktion();
    $("liste").getBoundingClientRect();
    await bisGemalt();
    return performance.now() - beginn;
  };
  const ergebnis = {};
  AUSW.clear();
  ergebnis.uebernahme = await dauer(() => kanalUebernehmen(k));
  // the search pause itself is not counted: the timer's redraw is what is measured
  $("suche").value = "zelda folge 12";
  ergebnis.suche = await dauer(() => { filter.q = $("suche").value; zeige(); });
  $("suche").value = "";
  filter.q = "";
  zeige();
  ergebnis.sortierung = await dauer(() => document.querySelector("#sort [data-v=titel]").click());
  ergebnis.artfilter = await dauer(() => document.querySelector("#art [data-v=video]").click());
  document.querySelector("#art [data-v=alle]").click();
  document.querySelector("#sort [data-v=neu]").click();
  ergebnis.alleAnhaken = await dauer(() => $("balle").click());
  ergebnis.gewaehlt = AUSW.size;
  return ergebnis;
}

const median = (werte) => { const s = [...werte].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

const k = grosserKanal(20000, 200);
const umgebung = await starten();
try {
  const seite = await umgebung.neueSeite({ antworten: GRUND });
  const laeufe = [];
  for (let i = 0; i < LAEUFE; i += 1) laeufe.push(await seite.page.evaluate(messen, k));
  if (laeufe.some((l) => l.gewaehlt !== 20000)) throw new Error("select all shown did not select 20,000");
  for (const [mass, budget] of Object.entries(BUDGET)) {
    const werte = laeufe.map((l) => l[mass]);
    const m = median(werte);
    console.log(`${mass.padEnd(12)} median ${m.toFixed(1).padStart(6)} ms  (budget ${budget} ms${m > budget ? ", OVER" : ""})  runs: ${werte.map((w) => w.toFixed(0)).join(" ")}`);
  }
  await seite.schliessen();
} finally {
  await umgebung.beenden();
}
