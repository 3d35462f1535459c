#pragma once
// The settings and job commands: einstellungen_setzen, herunterladen, stoppen
// and aufraeumen. The bodies are declared in befehlskoerper.h; here are the
// download request and the list rules, which need no shared state.
#include <simdjson.h>

#include <string>
#include <string_view>
#include <vector>

#include "json/leser.h"
#include "laden/auftrag.h"
#include "main/einstellungen.h"
#include "system/ergebnis.h"

namespace zuvo {

// One item of `videos`: object form (three keys, all required) or an array
// of exactly three strings in this order.
struct Neu {
    std::string id;
    std::string titel;
    std::string ordner;
};

inline constexpr std::string_view neu_erwartet = "struct Neu";
extern const json::Satz<Neu> NEU;

// Every item in order, or the reader's text for the first that does not read.
Ergebnis<std::vector<Neu>> neue_lesen(simdjson::dom::array videos);

// What einstellungen_setzen keeps of the sent settings: `kanal` stays, `ziel`
// loses its white space at both ends, an unknown `anmeldung` keeps the stored
// one, an unknown `qualitaet` becomes "beste". Byte equality throughout.
void einstellungen_uebernehmen(Einstellungen& gespeichert, const Einstellungen& gesendet);

// Appends a waiting job per item whose id is 11 bytes and not waiting or
// loading already (this call's own jobs count too); `ordner` only with
// `unterordner`.
void auftraege_anhaengen(std::vector<Auftrag>& liste, const std::vector<Neu>& neue, bool unterordner);

// "wartet" and "laedt" become "abgebrochen"; nothing else changes.
void auftraege_abbrechen(std::vector<Auftrag>& liste);

// Keeps only the jobs that wait or load, in their order.
void auftraege_aufraeumen(std::vector<Auftrag>& liste);

}  // namespace zuvo
