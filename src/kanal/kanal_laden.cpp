/*
 * Answers a channel request: the input is resolved to an address, remembered in the settings, then
 * answered from the cache file or by a new listing on the blocking pool, whose result goes into
 * that file. A failing address, tool check or listing returns its error text at once.
 */
#include "kanal/kanal_laden.h"

#include "huelle/laufzeit.h"
#include "kanal/abruf.h"
#include "kanal/adresse.h"
#include "kanal/anmeldung.h"
#include "kanal/cache.h"
#include "kanal/kanal_json.h"
#include "system/utf8.h"
#include "main/einstellungen.h"
#include "main/zustand.h"
#include "werkzeuge/pakete.h"

namespace zuvo::kanal {

namespace {

void kanal_merken(Zustand& z, const std::string& eingabe) {
    {
        std::lock_guard sperre(z.einst_sperre);
        z.einst.kanal = std::string(system::weiss_trimmen(system::utf8_saeubern(eingabe)));
    }
    einstellungen_speichern(z);
}

}  // namespace

Ergebnis<std::string> kanal_laden(Zustand& z, const std::string& eingabe, bool neu) {
    using Antwort = Ergebnis<std::string>;
    const std::optional<std::string> adresse = kanal_adresse(eingabe);
    if (!adresse) return Antwort::falsch(std::string(adresse_abgelehnt));
    const std::filesystem::path pfad = cache_pfad(z.daten, *adresse);
    // Stored only once the address was accepted, so refused input leaves the old setting; a
    // listing that fails later does not undo it.
    kanal_merken(z, eingabe);

    if (!neu) {
        // Two addresses can share a file name: only this address's listing answers.
        if (std::optional<std::string> gespeichert = cache_antwort(pfad, *adresse))
            return Antwort::ok(std::move(*gespeichert));
    }
    // Comes after the cache, so a stored listing is answered even without the tools.
    if (!werkzeuge_vorhanden(z.daten)) return Antwort::falsch("WERKZEUGE");

    std::vector<std::string> argumente = anmelde_argumente(z);
    // The lambda holds its own copies and so touches nothing of `z` on the other thread.
    auto gelaufen = huelle::blockierend<Ergebnis<Kanal>>(
        "kanal_abrufen", [daten = z.daten, argumente = std::move(argumente), a = *adresse] {
            return kanal_abrufen(daten, argumente, a);
        });
    if (!gelaufen) return Antwort::falsch(std::move(gelaufen.fehler));
    Ergebnis<Kanal> kanal = std::move(*gelaufen.wert);
    if (!kanal) return Antwort::falsch(std::move(kanal.fehler));
    cache_schreiben(pfad, *kanal);
    return Antwort::ok(kanal_serialisieren(*kanal));
}

}  // namespace zuvo::kanal
