#include "laden/auftrag.h"

#include "huelle/app.h"
#include "json/schreiber.h"

namespace zuvo {

namespace {

void feld(json::Schreiber& s, std::string_view name, std::string_view wert) {
    json::schluessel(s, name);
    json::zeichenkette(s, wert);
}

}  // namespace

void auftraege_serialisieren(json::Schreiber& s, const std::vector<Auftrag>& liste) {
    json::liste_auf(s);
    for (const Auftrag& a : liste) {
        json::objekt_auf(s);
        feld(s, "id", a.id);
        feld(s, "titel", a.titel);
        feld(s, "ordner", a.ordner);
        feld(s, "stand", a.stand);
        json::schluessel(s, "prozent");
        json::zahl(s, a.prozent);  // null when not finite
        feld(s, "info", a.info);
        feld(s, "datei", a.datei);
        json::objekt_zu(s);
    }
    json::liste_zu(s);
}

void auftraege_feld_schreiben(json::Schreiber& s, const std::vector<Auftrag>& liste) {
    json::schluessel(s, "auftraege");
    auftraege_serialisieren(s, liste);
}

void auftraege_melden(huelle::App& app, const std::vector<Auftrag>& liste) {
    // Written straight from the list: the caller holds the job lock for the
    // whole hand-over, so no copy is needed to keep it stable.
    json::Schreiber s;
    auftraege_serialisieren(s, liste);
    huelle::ereignis_senden(app, "auftraege", std::move(s.aus));
}

}  // namespace zuvo
