import { test, after } from "node:test";
import assert from "node:assert/strict";
import { starten } from "./hilfe.mjs";
import { GRUND } from "./daten.mjs";

const umgebung = await starten();
after(() => umgebung.beenden());

const vorgaben = (theme) => ({ ...GRUND, vorgaben: { wert: { theme, lang: null } } });
const HELL = { grund: "rgb(243, 237, 226)", flaeche: "#fbf8f2", schema: "light" };
const DUNKEL = { grund: "rgb(13, 17, 24)", flaeche: "#141a24", schema: "dark" };

function palette(seite) {
  return seite.page.evaluate(() => {
    const stil = getComputedStyle(document.documentElement);
    return {
      grund: getComputedStyle(document.body).backgroundColor,
      flaeche: stil.getPropertyValue("--flaeche").trim(),
      schema: stil.colorScheme,
    };
  });
}

// [system scheme, theme from vorgaben, expected palette]
for (const [system, thema, erwartet] of [
  ["light", "dark", DUNKEL],
  ["dark", "light", HELL],
  ["light", null, HELL],
  ["dark", null, DUNKEL],
]) {
  test(`theme ${thema} on a ${system} system gives the ${erwartet.schema} palette`, async (t) => {
    const seite = await umgebung.oeffnen(t, { farbschema: system, antworten: vorgaben(thema) });
    assert.deepEqual(await palette(seite), erwartet);
  });
}

test("without data-theme the palette follows the system while the page runs", async (t) => {
  const seite = await umgebung.oeffnen(t, { farbschema: "light", antworten: vorgaben(null) });
  assert.deepEqual(await palette(seite), HELL);
  await seite.page.emulateMedia({ colorScheme: "dark" });
  assert.deepEqual(await palette(seite), DUNKEL);
  await seite.page.emulateMedia({ colorScheme: "light" });
  assert.deepEqual(await palette(seite), HELL);
});

test("a forced theme ignores a switch of the system", async (t) => {
  const seite = await umgebung.oeffnen(t, { farbschema: "dark", antworten: vorgaben("light") });
  await seite.page.emulateMedia({ colorScheme: "light" });
  await seite.page.emulateMedia({ colorScheme: "dark" });
  assert.deepEqual(await palette(seite), HELL);
});

function aufteilung(seite) {
  return seite.page.evaluate(() => {
    const unten = $("unten").getBoundingClientRect();
    return {
      spalten: getComputedStyle(document.querySelector("main")).gridTemplateColumns,
      rechts: getComputedStyle($("rechts")).display,
      unten: [unten.left, innerWidth - unten.right, innerHeight - unten.bottom],
      seiteRollt: document.scrollingElement.scrollHeight > innerHeight,
    };
  });
}

// [viewport width, grid columns, right column display, bottom bar [left, right gap, bottom gap]]
for (const [breite, spalten, rechts, unten] of [
  [900, "200px 700px", "none", [200, 0, 0]],
  [1100, "200px 900px", "none", [200, 0, 0]],
  [1101, "236px 525px 340px", "block", [236, 340, 0]],
  [1280, "236px 704px 340px", "block", [236, 340, 0]],
]) {
  test(`layout at ${breite} px: ${spalten.split(" ").length} columns`, async (t) => {
    const seite = await umgebung.oeffnen(t, { breite, antworten: vorgaben(null) });
    assert.deepEqual(await aufteilung(seite), { spalten, rechts, unten, seiteRollt: false });
  });
}

test("both bars paint the ink texture from a data: SVG over the night gradient", async (t) => {
  const seite = await umgebung.oeffnen(t, { antworten: vorgaben(null) });
  const bars = await seite.page.evaluate(() => [".kopf", ".unten"].map((s) => {
    const stil = getComputedStyle(document.querySelector(s));
    return { bild: stil.backgroundImage, groesse: stil.backgroundSize };
  }));
  for (const { bild, groesse } of bars) {
    assert.match(bild, /^url\("data:image\/svg\+xml,.+"\), linear-gradient\(rgb\(31, 39, 56\), rgb\(22, 28, 40\)\)$/);
    assert.equal(groesse, "1200px 480px, auto");
  }
  assert.equal(bars[0].bild, bars[1].bild);
  // the texture must really load: a data: image the policy refused would be a fault at close
  const geladen = await seite.page.evaluate((adresse) => new Promise((fertig) => {
    const bild = new Image();
    bild.onload = () => fertig([bild.naturalWidth, bild.naturalHeight]);
    bild.onerror = () => fertig("nicht geladen");
    bild.src = adresse;
  }), bars[0].bild.match(/^url\("(.+?)"\)/)[1]);
  assert.deepEqual(geladen, [1200, 480]);
});

test("the texture SVG holds the four noise filters, painted w, h, g, f", async (t) => {
  const seite = await umgebung.oeffnen(t, { antworten: vorgaben(null) });
  const svg = await seite.page.evaluate(() => {
    const korn = getComputedStyle(document.documentElement).getPropertyValue("--korn").trim();
    const text = decodeURIComponent(korn.match(/^url\("data:image\/svg\+xml,(.+)"\)$/)[1]);
    const dok = new DOMParser().parseFromString(text, "image/svg+xml");
    const wurzel = dok.documentElement;
    const attribute = (el, namen) => namen.map((n) => el.getAttribute(n));
    return {
      fehler: dok.querySelector("parsererror") !== null,
      groesse: attribute(wurzel, ["width", "height"]),
      filter: [...wurzel.querySelectorAll("filter")].map((f) => [
        ...attribute(f, ["id", "x", "y", "width", "height"]),
        ...attribute(f.querySelector("feTurbulence"), ["type", "baseFrequency", "numOctaves", "seed", "stitchTiles"]),
        f.querySelector("feColorMatrix").getAttribute("values"),
      ]),
      flaechen: [...wurzel.querySelectorAll("rect")].map((r) => attribute(r, ["width", "height", "filter"])),
    };
  });
  const filter = (id, frequenz, oktaven, saat, werte) =>
    [id, "0", "0", "100%", "100%", "fractalNoise", frequenz, oktaven, saat, "stitch", werte];
  assert.deepEqual(svg, {
    fehler: false,
    groesse: ["1200", "480"],
    filter: [
      filter("w", ".0028 .009", "4", "7", "0 0 0 0 .01 0 0 0 0 .02 0 0 0 0 .06 0.425 0 0 0 -0.187"),
      filter("h", ".0028 .009", "4", "7", "0 0 0 0 .55 0 0 0 0 .62 0 0 0 0 .80 -0.255 0 0 0 0.106"),
      filter("g", ".005 .014", "3", "31", "0 0 0 0 .60 0 0 0 0 .25 0 0 0 0 .32 0.180 0 0 0 -0.105"),
      filter("f", ".75", "2", "3", "0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 0.104 0 0 0 -0.042"),
    ],
    flaechen: ["w", "h", "g", "f"].map((id) => ["100%", "100%", `url(#${id})`]),
  });
});

test("fonts: Inter latin and Jost load from schrift/, latin-ext only when needed", async (t) => {
  const seite = await umgebung.oeffnen(t, { antworten: vorgaben(null) });
  const zustand = () => seite.page.evaluate(async () => {
    await document.fonts.ready;
    return [...document.fonts].map((f) => [f.family, f.weight, f.unicodeRange.split(",")[0], f.status]);
  });
  assert.deepEqual(await zustand(), [
    ["Inter", "100 900", "U+0-FF", "loaded"],
    ["Inter", "100 900", "U+100-24F", "unloaded"],
    ["Jost", "600", "U+0-10FFFF", "loaded"],
  ]);
  await seite.page.evaluate(() => meldung("Łódź"));
  assert.deepEqual((await zustand())[1], ["Inter", "100 900", "U+100-24F", "loaded"]);
});
