#pragma once
// The user's five settings, their JSON form and the settings file.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "json/leser.h"
#include "json/schreiber.h"
#include "system/ergebnis.h"

namespace zuvo {

struct Zustand;

struct Einstellungen {
    std::string kanal;
    std::string ziel;
    std::string anmeldung = "keine";
    std::string qualitaet = "beste";
    bool unterordner = true;
};

inline constexpr std::string_view einstellungen_erwartet = "struct Einstellungen";

// The five fields in key order, as the record reader sees them.
extern const json::Satz<Einstellungen> EINSTELLUNGEN;

enum class EinstellungenFeld { kanal, ziel, anmeldung, qualitaet, unterordner };

// The field for a key (exact, case-sensitive, escapes already resolved);
// nullopt for a key that is skipped.
std::optional<EinstellungenFeld> einstellungen_feld(std::string_view schluessel);

// A settings value (object or array form); fields not given take their defaults.
Ergebnis<Einstellungen> einstellungen_aus_json(json::Element e);
// A whole settings text, as the settings file holds it.
Ergebnis<Einstellungen> einstellungen_aus_text(std::string_view text);

// The JSON object with the five keys, in the writer's form (compact or pretty).
void einstellungen_serialisieren(const Einstellungen& e, json::Schreiber& s);
// The settings file's text: pretty, no line feed after the closing brace.
std::string einstellungen_dateitext(const Einstellungen& e);

std::filesystem::path einstellungen_datei(const std::filesystem::path& daten);

// A copy taken under the settings lock.
Einstellungen einstellungen_lesen(const Zustand& z);

// Writes the current settings to einstellungen.json through
// einstellungen.json.tmp and a rename. Saves are serialised, so the file
// always ends with the latest settings; failures are ignored. Call without
// holding the settings lock.
void einstellungen_speichern(const Zustand& z);

}  // namespace zuvo
