/*
 * Reads a call's argument text into a parser and object that the caller owns, then looks up single
 * keys in that object. argumente_lesen must succeed before argument is called. Elements and
 * strings taken from the result point into the parser, so they hold only while the Argumente lives
 * and is not parsed into again. Failures carry texts that name the command.
 */
#include "huelle/argumente.h"

namespace zuvo::huelle {

Ergebnis<Erfolg> argumente_lesen(const Aufruf& aufruf, Argumente& ziel) {
    if (aufruf.roh) return Status::falsch(text_rohe_bytes(aufruf.befehl));
    auto dokument = ziel.parser.parse(aufruf.argumente);
    // The || stops before value_unsafe when parsing failed. An array such as [1] parses but fails
    // in get_object.
    if (dokument.error() || dokument.value_unsafe().get_object().get(ziel.objekt))
        return Status::falsch("Befehl " + aufruf.befehl + ": erwartet ein JSON-Objekt");
    return gelungen();
}

Ergebnis<simdjson::dom::element> argument(const Aufruf& aufruf, const Argumente& args,
                                          std::string_view schluessel) {
    simdjson::dom::element wert;
    // Only an absent key fails; a key whose value is null is found and returned as a null element.
    if (args.objekt.at_key(schluessel).get(wert))
        return Ergebnis<simdjson::dom::element>::falsch(
            text_fehlender_schluessel(aufruf.befehl, schluessel));
    return Ergebnis<simdjson::dom::element>::ok(wert);
}

static std::string verbinden(std::initializer_list<std::string_view> teile) {
    std::string s;
    for (auto t : teile) s += t;
    return s;
}

std::string text_unbekannter_befehl(std::string_view befehl) {
    return verbinden({"Befehl ", befehl, " nicht gefunden"});
}

std::string text_fehlender_schluessel(std::string_view befehl, std::string_view schluessel) {
    return verbinden({"Befehl ", befehl, ": Schlüssel ", schluessel, " fehlt"});
}

std::string text_ungueltiger_wert(std::string_view befehl, std::string_view schluessel,
                                  std::string_view leserfehler) {
    return verbinden({"Befehl ", befehl, ": ungültiger Wert für ", schluessel, ": ", leserfehler});
}

std::string text_kein_zustand(std::string_view befehl, std::string_view schluessel) {
    return verbinden({"Befehl ", befehl, ": Zustand ", schluessel, " nicht registriert"});
}

std::string text_rohe_bytes(std::string_view befehl) {
    return verbinden({"Befehl ", befehl, ": erwartet ein JSON-Objekt, keine rohen Bytes"});
}

}  // namespace zuvo::huelle
