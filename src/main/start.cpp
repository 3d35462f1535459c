/*
 * Builds the program's state at start and ends a running download when the window goes. beim_start
 * sets up the data folder, reads the settings, fills in a target folder and hands the finished
 * Zustand to the app, where fenster_zerstoert later finds it.
 */
#include "main/start.h"

#include <memory>

#include "system/utf8.h"
#include "main/einstellungen.h"
#include "main/zustand.h"
#include "system/dateien.h"
#include "system/ordner.h"

namespace zuvo {

namespace fs = std::filesystem;

Ergebnis<fs::path> datenordner_einrichten(const std::string& kennung) {
    auto nutzer = system::datenordner_des_nutzers();
    // Only a known user folder gets `kennung` as its subfolder; the temporary folder gets the
    // fixed name "Zuvo".
    fs::path daten = nutzer ? *nutzer / kennung : system::temp_ordner() / "Zuvo";
    Status s = system::ordner_anlegen(daten, 0700);
    if (!s) return Ergebnis<fs::path>::falsch(std::move(s.fehler));
    // In the shared temporary folder anyone may have made "Zuvo" first; our
    // settings and cookies must not land in a folder someone else controls.
    if (!nutzer) {
        Status eigen = system::gehoert_dem_nutzer(daten);
        if (!eigen) return Ergebnis<fs::path>::falsch(std::move(eigen.fehler));
    }
    return Ergebnis<fs::path>::ok(std::move(daten));
}

Status beim_start(huelle::App& app) {
    std::string kennung = app.kontext ? app.kontext->kennung : std::string("de.plomvik.zuvo");
    auto daten = datenordner_einrichten(kennung);
    if (!daten) return Status::falsch(std::move(daten.fehler));

    // A missing, unreadable or invalid settings file is no error: the defaults stay.
    Einstellungen einst;
    if (auto text = system::datei_lesen(einstellungen_datei(*daten))) {
        if (auto gelesen = einstellungen_aus_text(*text)) einst = std::move(*gelesen);
    }
    if (einst.ziel.empty()) {
        auto videos = system::videoordner_des_nutzers();
        // Stored as text: bytes of the system's path that are no UTF-8 become U+FFFD.
        einst.ziel = system::utf8_saeubern((videos ? *videos / "Zuvo" : *daten / "Zuvo").string());
    }

    auto z = std::make_shared<Zustand>();
    // Moved only now, because the settings path and the fallback target above still need it.
    z->daten = std::move(*daten);
    z->einst = std::move(einst);
    huelle::zustand_verwalten(app, z);
    // Puts a target folder chosen above into the file as well.
    einstellungen_speichern(*z);
    return gelungen();
}

void fenster_zerstoert(huelle::App& app) {
    auto z = huelle::zustand<Zustand>(app);
    if (!z) return;
    // The flag and the kill share one hold of the lock, so nobody who takes it sees one without
    // the other.
    std::lock_guard l(z->arbeit->sperre);
    z->arbeit->fenster_zu = true;
    laufenden_toeten(*z->arbeit);
}

void bei_fensterereignis(huelle::Fenster& fenster, const huelle::Fensterereignis& ereignis) {
    if (ereignis.art != huelle::Fensterereignis::Art::Zerstoert) return;
    fenster_zerstoert(huelle::fenster_app(fenster));
}

}  // namespace zuvo
