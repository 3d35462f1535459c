// Fills ui/schrift/ from the npm font packages as the build does, for test runs
// that come without a build; files already there are left alone.
import { copyFile, mkdir, access } from "node:fs/promises";
import { join } from "node:path";

const WURZEL = join(import.meta.dirname, "..", "..");
const PAKETE = join(WURZEL, "node_modules");
export const SCHRIFT = join(WURZEL, "ui", "schrift");

const DATEIEN = [
  ["@fontsource-variable/inter/files/inter-latin-opsz-normal.woff2", "inter-latin-opsz-normal.woff2"],
  ["@fontsource-variable/inter/files/inter-latin-ext-opsz-normal.woff2", "inter-latin-ext-opsz-normal.woff2"],
  ["@fontsource/jost/files/jost-latin-600-normal.woff2", "jost-latin-600-normal.woff2"],
  ["@fontsource-variable/inter/LICENSE", "OFL-inter.txt"],
  ["@fontsource/jost/LICENSE", "OFL-jost.txt"],
];

async function vorhanden(pfad) {
  return access(pfad).then(() => true, () => false);
}

export async function schriftBereitstellen() {
  await mkdir(SCHRIFT, { recursive: true });
  for (const [quelle, ziel] of DATEIEN) {
    const zielPfad = join(SCHRIFT, ziel);
    if (!(await vorhanden(zielPfad))) await copyFile(join(PAKETE, quelle), zielPfad);
  }
}
