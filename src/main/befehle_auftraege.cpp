// The settings and job commands.
#include "main/befehle_auftraege.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "huelle/app.h"
#include "huelle/argumente.h"
#include "json/schreiber.h"
#include "system/utf8.h"
#include "laden/arbeiter.h"
#include "main/befehlskoerper.h"
#include "main/zustand.h"

namespace zuvo {

namespace {

constexpr std::size_t id_laenge = 11;
// Compared byte for byte, so "Edge" is unknown and leaves the stored sign-in as it is.
constexpr std::array<std::string_view, 7> anmeldungen = {"keine", "datei", "edge", "chrome",
                                                         "firefox", "brave", "opera"};
constexpr std::array<std::string_view, 3> qualitaeten = {"beste", "schnitt", "ton"};

// The order matters: the array form of an item is read by position, so swapping two entries would
// swap their values.
constexpr json::Feld<Neu> NEU_FELDER[] = {
    json::feld<&Neu::id>("id", json::Pflicht::ja),
    json::feld<&Neu::titel>("titel", json::Pflicht::ja),
    json::feld<&Neu::ordner>("ordner", json::Pflicht::ja),
};

template <std::size_t N>
bool eines_von(const std::array<std::string_view, N>& werte, const std::string& wert) {
    return std::find(werte.begin(), werte.end(), wert) != werte.end();
}

// The one test for an active job. Appending, stopping and cleaning up share it, so a new state
// counts as finished unless it is added here.
bool wartet_oder_laedt(const Auftrag& a) { return a.stand == stand_wartet || a.stand == stand_laedt; }

// The reply of the job commands: the list as it is, taken under the job lock.
std::string liste_json(const std::vector<Auftrag>& liste) {
    json::Schreiber s;
    auftraege_serialisieren(s, liste);
    return std::move(s.aus);
}

}  // namespace

const json::Satz<Neu> NEU{neu_erwartet, NEU_FELDER};

// The first bad item drops the items read before it, so a call is taken as a whole or not at all.
Ergebnis<std::vector<Neu>> neue_lesen(simdjson::dom::array videos) {
    std::vector<Neu> neue;
    neue.reserve(videos.size());
    for (json::Element e : videos) {
        Ergebnis<Neu> n = json::satz_lesen(e, NEU);
        if (!n) return Ergebnis<std::vector<Neu>>::falsch(std::move(n.fehler));
        neue.push_back(std::move(*n));
    }
    return Ergebnis<std::vector<Neu>>::ok(std::move(neue));
}

void einstellungen_uebernehmen(Einstellungen& gespeichert, const Einstellungen& gesendet) {
    gespeichert.ziel = system::weiss_trimmen(gesendet.ziel);
    if (eines_von(anmeldungen, gesendet.anmeldung)) gespeichert.anmeldung = gesendet.anmeldung;
    gespeichert.qualitaet = eines_von(qualitaeten, gesendet.qualitaet) ? gesendet.qualitaet : "beste";
    gespeichert.unterordner = gesendet.unterordner;
}

// The search runs over the growing list, so an id sent twice in one call is appended once.
// Finished or cancelled jobs do not block their id; such a video can be requested again.
void auftraege_anhaengen(std::vector<Auftrag>& liste, const std::vector<Neu>& neue, bool unterordner) {
    for (const Neu& n : neue) {
        const bool vorhanden = std::any_of(liste.begin(), liste.end(),
                                           [&](const Auftrag& a) { return a.id == n.id && wartet_oder_laedt(a); });
        if (vorhanden || n.id.size() != id_laenge) continue;
        Auftrag a;
        a.id = n.id;
        a.titel = n.titel;
        if (unterordner) a.ordner = n.ordner;
        liste.push_back(std::move(a));
    }
}

// Changes the list only; a running process has to be ended separately, as `befehl_stoppen` does.
void auftraege_abbrechen(std::vector<Auftrag>& liste) {
    for (Auftrag& a : liste)
        if (wartet_oder_laedt(a)) a.stand = stand_abgebrochen;
}

void auftraege_aufraeumen(std::vector<Auftrag>& liste) {
    std::erase_if(liste, [](const Auftrag& a) { return !wartet_oder_laedt(a); });
}

Ergebnis<std::string> befehl_einstellungen_setzen(Zustand& z, const Einstellungen& einst) {
    {
        std::lock_guard l(z.einst_sperre);
        einstellungen_uebernehmen(z.einst, einst);
    }
    einstellungen_speichern(z);  // a failed write is ignored; memory holds the change
    json::Schreiber s;
    // Built from the stored settings, not the sent ones, so the page sees what was really kept,
    // such as "beste" for an unknown quality.
    einstellungen_serialisieren(einstellungen_lesen(z), s);
    return Ergebnis<std::string>::ok(std::move(s.aus));
}

Ergebnis<std::string> befehl_herunterladen(huelle::App& app, Zustand& z, simdjson::dom::array videos) {
    auto neue = neue_lesen(videos);
    if (!neue)
        return Ergebnis<std::string>::falsch(huelle::text_ungueltiger_wert("herunterladen", "videos", neue.fehler));
    // Read once before the loop, so one call treats all its items alike even if the settings
    // change meanwhile.
    const bool unterordner = einstellungen_lesen(z).unterordner;

    Arbeit& arbeit = *z.arbeit;
    bool lief;
    {
        std::lock_guard l(arbeit.sperre);
        auftraege_anhaengen(arbeit.auftraege, *neue, unterordner);
        // Set under the same lock as the append. Only the call that finds `false` here starts a
        // worker, so two calls at once cannot both start one.
        lief = std::exchange(arbeit.laeuft, true);
    }
    // Also with nothing appended: the worker then finds no job, reports the
    // list once and ends. A failed start leaves the jobs waiting for the next call.
    if (!lief) {
        // The worker needs shared ownership, but this body has only a reference. The pointer is
        // fetched from the application and used only if it is the same state.
        if (auto geteilt = huelle::zustand<Zustand>(app); geteilt.get() == &z) {
            (void)arbeiter_starten(app, std::move(geteilt));
        } else {
            std::lock_guard l(arbeit.sperre);
            // No worker was started on this path; if the flag stayed set, no later call would
            // start one.
            arbeit.laeuft = false;
        }
    }

    // Locked anew, so the reply shows the list as it is now, which a started worker may already
    // have changed.
    std::lock_guard l(arbeit.sperre);
    return Ergebnis<std::string>::ok(liste_json(arbeit.auftraege));
}

// Marking and killing share one lock, so nobody who takes it sees the process killed while its job
// still counts as loading.
Ergebnis<std::string> befehl_stoppen(Zustand& z) {
    std::lock_guard l(z.arbeit->sperre);
    auftraege_abbrechen(z.arbeit->auftraege);
    laufenden_toeten(*z.arbeit);
    return Ergebnis<std::string>::ok(liste_json(z.arbeit->auftraege));
}

Ergebnis<std::string> befehl_aufraeumen(Zustand& z) {
    std::lock_guard l(z.arbeit->sperre);
    auftraege_aufraeumen(z.arbeit->auftraege);
    return Ergebnis<std::string>::ok(liste_json(z.arbeit->auftraege));
}

}  // namespace zuvo
