// The channel commands: a whole channel, one playlist's members, and the
// sign-in test. Each runs on a task of the run time; the waiting for yt-dlp
// happens on its blocking pool.
#include <filesystem>
#include <vector>

#include "huelle/laufzeit.h"
#include "json/schreiber.h"
#include "kanal/abruf.h"
#include "kanal/anmeldung.h"
#include "kanal/kanal_laden.h"
#include "main/befehlskoerper.h"

namespace zuvo {

namespace {

using Antwort = Ergebnis<std::string>;
using Ids = std::vector<std::string>;

std::string ids_json(const Ids& ids) {
    json::Schreiber s;
    json::liste_auf(s);
    for (const std::string& id : ids) json::zeichenkette(s, id);
    json::liste_zu(s);
    return std::move(s.aus);
}

std::string anmeldetest_json(const kanal::AnmeldeTest& t) {
    json::Schreiber s;
    json::objekt_auf(s);
    json::schluessel(s, "ok");
    json::wahrheitswert(s, t.ok);
    json::schluessel(s, "text");
    json::zeichenkette(s, t.text);
    json::objekt_zu(s);
    return std::move(s.aus);
}

}  // namespace

Antwort befehl_kanal(Zustand& z, const std::string& eingabe, bool neu) {
    return kanal::kanal_laden(z, eingabe, neu);
}

Antwort befehl_liste(Zustand& z, const std::string& id) {
    const std::filesystem::path daten = z.daten;
    // Read on the task's own thread, before any blocking work starts.
    const std::vector<std::string> argumente = kanal::anmelde_argumente(z);
    auto gelaufen = huelle::blockierend<Ergebnis<Ids>>(
        "playlist_abrufen", [&] { return kanal::playlist_abrufen(daten, argumente, id); });
    if (!gelaufen) return Antwort::falsch(std::move(gelaufen.fehler));
    if (!*gelaufen) return Antwort::falsch(std::move(gelaufen->fehler));
    return Antwort::ok(ids_json(**gelaufen));
}

Antwort befehl_anmeldung_testen(Zustand& z) {
    const std::filesystem::path daten = z.daten;
    const std::vector<std::string> argumente = kanal::anmelde_argumente(z);
    // Without sign-in there is nothing to test: no process, no pool.
    if (argumente.empty()) return Antwort::ok(anmeldetest_json({false, "KEINE"}));
    auto gelaufen = huelle::blockierend<kanal::AnmeldeTest>(
        "anmeldung_pruefen", [&] { return kanal::anmeldung_pruefen(daten, argumente); });
    if (!gelaufen) return Antwort::falsch(std::move(gelaufen.fehler));
    return Antwort::ok(anmeldetest_json(*gelaufen));
}

}  // namespace zuvo
