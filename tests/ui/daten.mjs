// Sample replies and listings for the page tests, the benchmark and the screenshots.

export function einst(aenderung = {}) {
  return { kanal: "", ziel: "/home/ich/Videos/Zuvo", anmeldung: "keine", qualitaet: "beste", unterordner: true, ...aenderung };
}

export function standAntwort({ einst: einstellungen, ...rest } = {}) {
  return { bereit: true, version: "2025.09.26", einst: einst(einstellungen), cookies: false, auftraege: [], ...rest };
}

// The replies of a plain start-up without a stored channel.
export const GRUND = {
  vorgaben: { wert: { theme: null, lang: null } },
  stand: { wert: standAntwort() },
  vorhanden: { wert: [] },
};

// An 11-character id of the platform's alphabet, derived from a number.
export function videoId(n, vorsilbe = "v") {
  return (vorsilbe + n.toString(36).padStart(10, "0")).slice(-11).padStart(11, "x");
}

export function video(id, titel, aenderung = {}) {
  return { id, titel, dauer: 600, datum: "2024-01-01", art: "video", sicht: "public", ...aenderung };
}

export function kanal(videos, listen = [], aenderung = {}) {
  return { adresse: "https://www.youtube.com/@probe", name: "Probekanal", kanal_id: "UC" + "x".repeat(22),
    abgerufen: 1735732800, videos, listen, hinweise: [], ...aenderung };
}

export function auftrag(id, titel, stand, aenderung = {}) {
  return { id, titel, ordner: "", stand, prozent: 0, info: "", datei: "", ...aenderung };
}

const SPIELE = ["Zelda", "Minecraft Hardcore", "Dark Souls", "Kochen", "Elden Ring", "Portal", "Stardew Valley",
  "Hollow Knight", "Celeste", "Factorio"];

// A big channel: series in the titles, dates over years, some without a date,
// all three kinds and visibilities, and playlists.
export function grosserKanal(anzahl = 20000, listenZahl = 200) {
  const arten = ["video", "video", "video", "live", "short"];
  const sichten = ["public", "public", "unlisted", "private", ""];
  const videos = [];
  for (let i = 0; i < anzahl; i += 1) {
    const spiel = SPIELE[i % SPIELE.length] + (i % 7 === 0 ? "" : " " + Math.floor(i / 500));
    const titel = i % 13 === 0 ? `Vlog vom ${i % 28 + 1}. Tag – Café Größe #${i}` : `Let's Play ${spiel} Folge ${i % 97 + 1} (German)`;
    const jahr = 2012 + (i % 13);
    const datum = i % 50 === 0 ? "" : `${jahr}-${String(i % 12 + 1).padStart(2, "0")}-${String(i % 28 + 1).padStart(2, "0")}`;
    videos.push(video(videoId(i), titel, { dauer: 60 + (i * 37) % 7200, datum, art: arten[i % 5], sicht: sichten[i % 5] }));
  }
  const listen = [];
  for (let j = 0; j < listenZahl; j += 1) listen.push({ id: "PL" + String(j).padStart(32, "0"), titel: `Playlist ${j + 1}`, anzahl: j % 9 === 0 ? null : 100 });
  return kanal(videos, listen, { name: "Großer Kanal" });
}
