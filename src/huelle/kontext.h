#pragma once
// The application context the build generates from zuvo.json and ui/: the
// configuration and the embedded page files. Nothing of it is read at run time.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "system/ergebnis.h"

namespace zuvo::huelle {

struct Fensterbeschreibung {
    std::string label;  // "main"
    std::string seite;  // "index.html"
    std::string titel;
    int breite = 0, hoehe = 0;          // inner size at creation, logical pixels
    int min_breite = 0, min_hoehe = 0;  // minimum inner size
    bool zentriert = true;
    std::uint8_t hintergrund[4] = {0, 0, 0, 255};  // RGBA
    bool fokus = true, sichtbar = true, groesse_aenderbar = true;
    bool maximiert = false, vollbild = false;
};

// One grant of the permission set: a shell or plug-in command that a window may call.
struct Erlaubnis {
    std::string fenster;  // window label
    std::string befehl;   // "plugin:<group>|<command>"
    std::vector<std::string> bereich;  // the opener's scope: URL patterns, or "$ZIEL" for open-path
};

struct Seitendatei {
    std::string_view pfad;  // exact path with its leading "/"
    std::string_view typ;   // content type
    std::span<const std::uint8_t> brotli;
};

struct Kontext {
    std::string produkt, version, kennung, beschreibung;
    Fensterbeschreibung fenster;
    std::vector<std::pair<std::string, std::string>> csp;  // directive, sources, in order
    bool globale_schnittstelle = true;
    std::vector<Erlaubnis> erlaubnisse;
    std::span<const Seitendatei> dateien;
    std::span<const std::uint8_t> standard_symbol;  // 16 x 16 RGBA, 1024 bytes
    std::span<const std::uint8_t> symbole_ico;      // icons/icon.ico
};

// Defined in the generated source.
Ergebnis<Kontext> kontext_erzeugen();

// The table lookup by exact path; nullptr for a path that is not in it.
const Seitendatei* seitendatei(const Kontext& k, std::string_view pfad);

// The policy text, "directive sources; ..." with `zusatz_skript` (a "'sha256-…'"
// source) added to script-src.
std::string csp_text(const Kontext& k, std::string_view zusatz_skript);

}  // namespace zuvo::huelle
