// Writes screenshots of the page in both themes at two widths into ausgabe/:
// node tests/ui/bilder.mjs
// Besides the static page it adds a notice and a few sample elements of the
// classes the later views create, so their styles can be judged by eye.
import { mkdir } from "node:fs/promises";
import { join } from "node:path";
import { starten } from "./hilfe.mjs";

const AUSGABE = join(import.meta.dirname, "ausgabe");

function beispielZeigen() {
  const neu = (tag, klasse, text) => {
    const el = document.createElement(tag);
    if (klasse) el.className = klasse;
    if (text !== undefined) el.textContent = text;
    return el;
  };
  meldung(t("kanal.stand", { name: "Beispielkanal", d: "12.03.2025" }));
  const gruppen = $("gruppen");
  const alle = neu("button", "gruppe an");
  alle.append(neu("span", "", t("gruppen.alle")), neu("span", "", "1234"));
  const reihe = neu("button", "gruppe");
  reihe.append(neu("span", "", "Eine sehr lange Reihe mit langem Namen"), neu("span", "", "12"));
  gruppen.append(alle, neu("h2", "", t("gruppen.reihen")), reihe);

  const liste = $("liste");
  const kopf = neu("div", "kopfzeile");
  kopf.append(neu("span"), neu("span"), neu("span", "", t("kopf.videos", { n: "1.234", d: "81 h 3 min" })),
    neu("span", "", t("kopf.datum")), neu("span", "", t("kopf.laenge")), neu("span", "", t("kopf.sicht")));
  liste.append(kopf);
  for (const [titel, sicht, gewaehlt] of [["Teil 1 – Der Anfang", "public", true], ["Livestream vom Sonntag", "unlisted", false], ["Geheim", "private", false]]) {
    const z = neu("div", gewaehlt ? "zeile gewaehlt" : "zeile");
    const box = neu("input"); box.type = "checkbox"; box.checked = gewaehlt;
    const bild = neu("img"); bild.src = "https://i.ytimg.com/vi/x/mqdefault.jpg";
    const zelle = neu("div", "t");
    const zeileTitel = neu("div");
    if (sicht === "unlisted") zeileTitel.append(neu("span", "plakette live", t("live")));
    zeileTitel.append(titel);
    const klein = neu("small", "", "Teil");
    klein.append(neu("span", "da", t("schon.da")));
    zelle.append(zeileTitel, klein);
    z.append(box, bild, zelle, neu("span", "d", "12.03.2025"), neu("span", "l", "12:34"),
      neu("span", "plakette " + sicht, t("sicht." + sicht)));
    liste.append(z);
  }
  const auftraege = $("auftraege");
  for (const [titel, zustand, breite] of [["Teil 1 – Der Anfang", "laeuft", "40%"], ["Teil 2", "fertig", "100%"], ["Teil 3", "fehler", "0"]]) {
    const a = neu("div", "auftrag " + zustand);
    const balken = neu("div", "balken");
    const fuellung = neu("span");
    balken.append(fuellung);
    fuellung.style.width = breite;
    a.append(neu("span", "", titel), balken, neu("small", "", { fehler: "✕ " + t("a.anmeldung"), fertig: t("a.fertig"), laeuft: "40 %" }[zustand]));
    auftraege.append(a);
  }
  $("mwerk").firstElementChild.className = "ok";
  $("mwerk").lastElementChild.textContent = t("marke.werk.ok");
  $("manm").firstElementChild.className = "warn";
  $("manm").lastElementChild.textContent = t("marke.anm.keine");
  $("werkinfo").textContent = t("werk.da", { v: "2025.09.26" });
  $("bwerk").textContent = t("werk.aktualisieren");
  $("auswahl").textContent = t("auswahl.dauer", { n: 1, d: "12 min" });
  $("blad").disabled = false;
}

const umgebung = await starten();
try {
  await mkdir(AUSGABE, { recursive: true });
  for (const thema of ["light", "dark"]) {
    for (const breite of [1280, 1000]) {
      const seite = await umgebung.neueSeite({
        breite, hoehe: 840,
        antworten: { vorgaben: { wert: { theme: thema, lang: null } } },
      });
      // element.style stays allowed under style-src: only markup styles are blocked
      await seite.page.evaluate(beispielZeigen);
      await seite.page.evaluate(() => document.fonts.ready);
      const datei = join(AUSGABE, `seite-${thema}-${breite}.png`);
      await seite.page.screenshot({ path: datei });
      await seite.schliessen();
      console.log(datei);
    }
  }
} finally {
  await umgebung.beenden();
}
