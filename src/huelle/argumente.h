#pragma once
// The shell's argument mechanism: the argument object of a call read once,
// values looked up by key, and the shell's own error texts.
#include <simdjson.h>

#include <string>
#include <string_view>

#include "huelle/aufruf.h"
#include "system/ergebnis.h"

namespace zuvo::huelle {

struct Argumente {
    simdjson::dom::parser parser;
    simdjson::dom::object objekt;
};

// Fails with the shell's texts for raw bytes or a payload that is no JSON object.
Ergebnis<Erfolg> argumente_lesen(const Aufruf& aufruf, Argumente& ziel);

// The value of `schluessel`, or the shell's missing-key text.
Ergebnis<simdjson::dom::element> argument(const Aufruf& aufruf, const Argumente& args,
                                          std::string_view schluessel);

// Texts of the shell, used by whoever reads arguments.
std::string text_unbekannter_befehl(std::string_view befehl);
std::string text_fehlender_schluessel(std::string_view befehl, std::string_view schluessel);
std::string text_ungueltiger_wert(std::string_view befehl, std::string_view schluessel,
                                  std::string_view leserfehler);
std::string text_kein_zustand(std::string_view befehl, std::string_view schluessel);
std::string text_rohe_bytes(std::string_view befehl);

}  // namespace zuvo::huelle
