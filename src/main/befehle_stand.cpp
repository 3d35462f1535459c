// The commands `stand`, `vorhanden` and `einrichten`. Their slow work (the
// version query, the folder walk, the set-up) runs on the blocking pool; no
// lock is held while it runs.
#include <filesystem>
#include <mutex>
#include <optional>

#include "huelle/laufzeit.h"
#include "json/schreiber.h"
#include "laden/auftrag.h"
#include "laden/vorhanden.h"
#include "main/befehlskoerper.h"
#include "main/cookies.h"
#include "werkzeuge/einrichten.h"
#include "werkzeuge/pakete.h"

namespace zuvo {

namespace {

// Links followed: a link to a file counts, a folder of that name does not.
bool cookie_datei_da(const std::filesystem::path& daten) {
    std::error_code fehler;
    const auto art = std::filesystem::status(cookie_datei(daten), fehler).type();
    return !fehler && art != std::filesystem::file_type::not_found &&
           art != std::filesystem::file_type::directory;
}

}  // namespace

Ergebnis<std::string> befehl_stand(Zustand& z) {
    const std::filesystem::path daten = z.daten;
    const bool bereit = werkzeuge_vorhanden(daten);
    std::optional<std::string> version;
    if (bereit) {
        auto abfrage = huelle::blockierend<std::optional<std::string>>(
            "stand", [daten] { return yt_dlp_version(daten); });
        // A failed query is no error here: the reply just has no version.
        if (abfrage) version = std::move(*abfrage);
    }
    // Read after the query, so the reply shows them as they are at its end.
    const Einstellungen einst = einstellungen_lesen(z);
    const bool cookies = cookie_datei_da(daten);
    std::vector<Auftrag> auftraege;
    {
        std::lock_guard l(z.arbeit->sperre);
        auftraege = auftraege_kopieren(z.arbeit->auftraege);
    }

    json::Schreiber s;
    json::objekt_auf(s);
    json::schluessel(s, "bereit");
    json::wahrheitswert(s, bereit);
    json::schluessel(s, "version");
    if (version)
        json::zeichenkette(s, *version);
    else
        json::null_wert(s);
    json::schluessel(s, "einst");
    einstellungen_serialisieren(einst, s);
    json::schluessel(s, "cookies");
    json::wahrheitswert(s, cookies);
    auftraege_feld_schreiben(s, auftraege);
    json::objekt_zu(s);
    return Ergebnis<std::string>::ok(std::move(s.aus));
}

Ergebnis<std::string> befehl_vorhanden(Zustand& z) {
    const std::filesystem::path ziel = einstellungen_lesen(z).ziel;
    auto ids = huelle::blockierend<std::vector<std::string>>("vorhanden",
                                                             [ziel] { return vorhandene_suchen(ziel); });
    if (!ids) return Ergebnis<std::string>::falsch(std::move(ids.fehler));
    json::Schreiber s;
    json::liste_auf(s);
    for (const std::string& id : *ids) json::zeichenkette(s, id);
    json::liste_zu(s);
    return Ergebnis<std::string>::ok(std::move(s.aus));
}

Ergebnis<std::string> befehl_einrichten(huelle::App& app, Zustand& z) {
    const std::filesystem::path daten = z.daten;
    auto ergebnis = huelle::blockierend<Ergebnis<std::string>>(
        "einrichten", [&app, daten] { return einrichten_aufgabe(app, daten); });
    if (!ergebnis) return Ergebnis<std::string>::falsch(std::move(ergebnis.fehler));
    if (!*ergebnis) return Ergebnis<std::string>::falsch(std::move(ergebnis->fehler));
    json::Schreiber s;
    json::zeichenkette(s, **ergebnis);
    return Ergebnis<std::string>::ok(std::move(s.aus));
}

}  // namespace zuvo
