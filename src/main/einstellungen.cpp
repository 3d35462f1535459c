/*
 * Converts the settings between their struct, JSON and the settings file, and guards the copy
 * shared through Zustand. Reading goes through the table FELDER, while writing names each key by
 * hand in einstellungen_serialisieren. A save holds speicher_sperre and takes einst_sperre briefly
 * inside it, so code holding einst_sperre must not start one.
 */
#include "main/einstellungen.h"

#include "main/zustand.h"
#include "system/dateien.h"

namespace zuvo {

namespace {

// The order must match the enum EinstellungenFeld, because einstellungen_feld casts the found
// index straight to it. A new field also needs its lines in einstellungen_serialisieren.
constexpr json::Feld<Einstellungen> FELDER[] = {
    json::feld<&Einstellungen::kanal>("kanal"),
    json::feld<&Einstellungen::ziel>("ziel"),
    json::feld<&Einstellungen::anmeldung>("anmeldung"),
    json::feld<&Einstellungen::qualitaet>("qualitaet"),
    json::feld<&Einstellungen::unterordner>("unterordner"),
};

}  // namespace

const json::Satz<Einstellungen> EINSTELLUNGEN{einstellungen_erwartet, FELDER};

std::optional<EinstellungenFeld> einstellungen_feld(std::string_view schluessel) {
    auto i = json::feld_suchen(EINSTELLUNGEN, schluessel);
    if (!i) return std::nullopt;
    return static_cast<EinstellungenFeld>(*i);
}

Ergebnis<Einstellungen> einstellungen_aus_json(json::Element e) { return json::satz_lesen(e, EINSTELLUNGEN); }

Ergebnis<Einstellungen> einstellungen_aus_text(std::string_view text) {
    // The parser owns the document behind the parsed value, so the settings are read out before it
    // goes out of scope.
    simdjson::dom::parser parser;
    auto wert = json::text_lesen(parser, text);
    if (!wert) return Ergebnis<Einstellungen>::falsch(std::move(wert.fehler));
    return einstellungen_aus_json(*wert);
}

void einstellungen_serialisieren(const Einstellungen& e, json::Schreiber& s) {
    json::objekt_auf(s);
    json::schluessel(s, "kanal");
    json::zeichenkette(s, e.kanal);
    json::schluessel(s, "ziel");
    json::zeichenkette(s, e.ziel);
    json::schluessel(s, "anmeldung");
    json::zeichenkette(s, e.anmeldung);
    json::schluessel(s, "qualitaet");
    json::zeichenkette(s, e.qualitaet);
    json::schluessel(s, "unterordner");
    json::wahrheitswert(s, e.unterordner);
    json::objekt_zu(s);
}

std::string einstellungen_dateitext(const Einstellungen& e) {
    json::Schreiber s{.huebsch = true};
    einstellungen_serialisieren(e, s);
    return std::move(s.aus);
}

std::filesystem::path einstellungen_datei(const std::filesystem::path& daten) {
    return daten / "einstellungen.json";
}

Einstellungen einstellungen_lesen(const Zustand& z) {
    // The return value is copied before the guard is released, so a caller never gets half-changed
    // settings.
    std::lock_guard l(z.einst_sperre);
    return z.einst;
}

void einstellungen_speichern(const Zustand& z) {
    // One save at a time from copy to rename: a save that copied older
    // settings can never be renamed into place after a newer one.
    std::lock_guard l(z.speicher_sperre);
    // The settings lock is free again once the copy is made, so a slow disk does not hold up
    // readers.
    std::string text = einstellungen_dateitext(einstellungen_lesen(z));
    std::filesystem::path ziel = einstellungen_datei(z.daten);
    // Each save uses this same temporary name, a further reason for letting only one run at a
    // time.
    std::filesystem::path temp = z.daten / "einstellungen.json.tmp";
    (void)system::datei_ersetzen(ziel, temp, text);
}

}  // namespace zuvo
