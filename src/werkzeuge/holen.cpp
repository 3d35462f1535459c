/*
 * Downloads, checks and installs, one after another, the packages whose `pruefdatei` is not yet in
 * the tools folder. For each package an Empfang holds the state of the transfer, and two callbacks
 * fill it while http_holen runs: the first creates the temporary file, the second hashes, writes
 * and counts. Only when the file is closed and its digest matches is it renamed or unpacked, so a
 * damaged download gets no final name.
 */
#include "werkzeuge/holen.h"

#include "system/datei.h"
#include "werkzeuge/entpacken.h"
#include "werkzeuge/http.h"
#include "werkzeuge/pruefsumme.h"

namespace zuvo {

namespace {

namespace fs = std::filesystem;

// State of one package's transfer. The reference members must refer to objects that live until
// http_holen returns, and `datei` stays empty until the first callback succeeds.
struct Empfang {
    const Paket& paket;
    const fs::path& ziel;
    const Fortschritt& melden;
    std::optional<system::Datei> datei;
    Pruefsumme summe = pruefsumme_beginnen();
    std::uint64_t angekuendigt = 0;
    std::uint64_t erhalten = 0;
    std::uint64_t gemeldet = 0;
};

Koerperziel koerperziel(Empfang& e) {
    return Koerperziel{
        [&e](std::uint64_t angekuendigt) {
            e.angekuendigt = angekuendigt;
            auto d = system::datei_anlegen(e.ziel);
            if (!d) return Status::falsch(d.fehler);
            e.datei = std::move(*d);
            return gelungen();
        },
        [&e](const unsigned char* daten, std::size_t laenge) {
            pruefsumme_hinzufuegen(e.summe, daten, laenge);
            // Needs the first callback to have succeeded, since `datei` is dereferenced unchecked.
            Status s = system::datei_schreiben(*e.datei, daten, laenge);
            if (!s) return s;
            e.erhalten += laenge;
            // The difference must exceed LESEPUFFER. With full parts of 1048576 bytes it only
            // equals it after the first part, so the first report comes at 2097152 bytes.
            if (e.erhalten - e.gemeldet > LESEPUFFER) {
                e.melden(e.paket.bezeichnung, e.erhalten, e.angekuendigt);
                e.gemeldet = e.erhalten;
            }
            return gelungen();
        }};
}

void loeschen(const fs::path& p) {
    std::error_code egal;
    fs::remove(p, egal);
}

Status paket_holen(const Paket& paket, const fs::path& ordner,
                   const std::optional<fs::path>& ca_datei, const Fortschritt& melden) {
    const fs::path temporaer = ordner / download_name(paket.pruefdatei);
    Empfang e{paket, temporaer, melden, std::nullopt};
    const Abrufergebnis abruf = http_holen(paket.quelle, ca_datei, LESEPUFFER, koerperziel(e));
    switch (abruf.ausgang) {
        case Abrufergebnis::Ausgang::Fertig: break;
        case Abrufergebnis::Ausgang::Anfrage_fehlgeschlagen:
            return Status::falsch(paket.bezeichnung + ": Download fehlgeschlagen (" + abruf.text + ")");
        case Abrufergebnis::Ausgang::Lesen_fehlgeschlagen:
            return Status::falsch(paket.bezeichnung + ": abgebrochen (" + abruf.text + ")");
        case Abrufergebnis::Ausgang::Ziel_fehlgeschlagen: return Status::falsch(abruf.text);
    }
    // `datei` is set here even for an empty body, because http_holen begins the target before it
    // returns Fertig.
    if (Status s = system::datei_schliessen(*e.datei); !s) return s;

    // The digest was built from the bytes as they arrived, so the file is not read again.
    if (pruefsumme_hex(e.summe) != paket.sha256) {
        loeschen(temporaer);
        return Status::falsch(paket.bezeichnung +
                              ": Prüfsumme stimmt nicht – Download beschädigt oder verändert.");
    }

    if (paket.art == Archivart::Keins) {
        std::error_code fehler;
        fs::permissions(temporaer, fs::perms(0755), fs::perm_options::replace, fehler);
        if (!fehler) fs::rename(temporaer, ordner / paket.pruefdatei, fehler);
        if (fehler) return Status::falsch(fehler.message());
        return gelungen();
    }

    // Reported with zero counts before unpacking, which sends no progress of its own.
    melden(paket.bezeichnung, 0, 0);
    Status s = entpacken(temporaer, paket.art, paket.dateien, paket.pruefdatei, ordner);
    loeschen(temporaer);
    return s;
}

}  // namespace

Status werkzeuge_holen(const fs::path& daten, std::span<const Paket> pakete,
                       const std::optional<fs::path>& ca_datei, const Fortschritt& melden) {
    const fs::path ordner = werkzeugordner(daten);
    std::error_code fehler;
    fs::create_directories(ordner, fehler);
    if (fehler) return Status::falsch(fehler.message());

    for (const Paket& paket : pakete) {
        std::error_code egal;
        // An error while looking gives false, so the package then counts as missing and is
        // fetched.
        if (fs::is_regular_file(ordner / paket.pruefdatei, egal)) continue;
        if (Status s = paket_holen(paket, ordner, ca_datei, melden); !s) return s;
    }
    return gelungen();
}

}  // namespace zuvo
