/*
 * Turns one progress report into a small JSON object: keys and values go to a writer in call
 * order, and its finished text is moved out to the caller.
 */
#include "werkzeuge/meldung.h"

#include "json/schreiber.h"

namespace zuvo {

std::string einrichten_meldung(const std::string& paket, std::uint64_t bytes,
                               std::uint64_t gesamt) {
    json::Schreiber s;
    json::objekt_auf(s);
    json::schluessel(s, "paket");
    json::zeichenkette(s, paket);
    json::schluessel(s, "bytes");
    json::ganzzahl_ohne_vorzeichen(s, bytes);
    json::schluessel(s, "gesamt");
    json::ganzzahl_ohne_vorzeichen(s, gesamt);
    json::objekt_zu(s);
    return std::move(s.aus);
}

}  // namespace zuvo
