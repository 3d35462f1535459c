/*
 * Turns JSON text into elements, and elements into C++ values or an error text. text_lesen parses
 * a document; the wert_lesen overloads then convert one element each, chosen by the type of the
 * target. They write the target only on success, and otherwise return a text that names what was
 * found and what was expected. The functions in intern word the errors about fields and lengths in
 * the same style.
 */
#include "json/leser.h"

#include <string>

#include "json/schreiber.h"

namespace zuvo::json {

// Describes the found value for an error text: scalars with their value, arrays and objects by
// kind only, so a large document does not end up in a message. Each case reads just the type that
// the switch has established, which value_unsafe requires.
std::string beschreibung(Element e) {
    switch (e.type()) {
        case simdjson::dom::element_type::STRING: {
            std::string text = "string ";
            zeichenkette_anhaengen(text, e.get_string().value_unsafe());
            return text;
        }
        case simdjson::dom::element_type::INT64:
            return "integer `" + std::to_string(e.get_int64().value_unsafe()) + "`";
        case simdjson::dom::element_type::UINT64:
            return "integer `" + std::to_string(e.get_uint64().value_unsafe()) + "`";
        // Goes through the writer's number function, so that the message shows a number as this
        // program would write it.
        case simdjson::dom::element_type::DOUBLE: {
            Schreiber s;
            zahl(s, e.get_double().value_unsafe());
            return "floating point `" + s.aus + "`";
        }
        case simdjson::dom::element_type::BOOL:
            return e.get_bool().value_unsafe() ? "boolean `true`" : "boolean `false`";
        case simdjson::dom::element_type::NULL_VALUE:
            return "null";
        case simdjson::dom::element_type::ARRAY:
            return "sequence";
        case simdjson::dom::element_type::OBJECT:
            return "map";
    }
    return "value";
}

// For true where text is wanted: "invalid type: boolean `true`, expected a string".
std::string falscher_typ(Element e, std::string_view erwartet) {
    return "invalid type: " + beschreibung(e) + ", expected " + std::string(erwartet);
}

Status wert_lesen(Element e, std::string& ziel) {
    std::string_view text;
    if (e.get_string().get(text) != simdjson::SUCCESS) return Status::falsch(falscher_typ(e, "a string"));
    ziel.assign(text);
    return gelungen();
}

Status wert_lesen(Element e, bool& ziel) {
    if (e.get_bool().get(ziel) != simdjson::SUCCESS) return Status::falsch(falscher_typ(e, "a boolean"));
    return gelungen();
}

// An integer above the signed range is refused as well: 9223372036854775808 is held as unsigned
// and gives "invalid type: integer `9223372036854775808`, expected i64".
Status wert_lesen(Element e, std::int64_t& ziel) {
    // Only exact integers: a double such as 12.0 is no integer here.
    if (!e.is_int64()) return Status::falsch(falscher_typ(e, "i64"));
    ziel = e.get_int64().value_unsafe();
    return gelungen();
}

Status wert_lesen(Element e, std::uint64_t& ziel) {
    if (e.is_uint64()) {
        ziel = e.get_uint64().value_unsafe();
        return gelungen();
    }
    // A negative integer has the right type but the wrong range, so it gets its own wording: -1
    // gives "invalid value: integer `-1`, expected u64", whereas null gives "invalid type: null,
    // expected u64".
    if (e.is_int64()) {
        std::int64_t wert = e.get_int64().value_unsafe();
        if (wert >= 0) {
            ziel = static_cast<std::uint64_t>(wert);
            return gelungen();
        }
        return Status::falsch("invalid value: " + beschreibung(e) + ", expected u64");
    }
    return Status::falsch(falscher_typ(e, "u64"));
}

// Integers are welcome here, so 12 reads as 12.0. Above 2^53 the conversion may round:
// 9007199254740993 becomes 9007199254740992.
Status wert_lesen(Element e, double& ziel) {
    switch (e.type()) {
        case simdjson::dom::element_type::DOUBLE:
            ziel = e.get_double().value_unsafe();
            return gelungen();
        case simdjson::dom::element_type::INT64:
            ziel = static_cast<double>(e.get_int64().value_unsafe());
            return gelungen();
        case simdjson::dom::element_type::UINT64:
            ziel = static_cast<double>(e.get_uint64().value_unsafe());
            return gelungen();
        default:
            return Status::falsch(falscher_typ(e, "f64"));
    }
}

namespace intern {

std::string fehlendes_feld(std::string_view name) { return "missing field `" + std::string(name) + "`"; }

std::string doppeltes_feld(std::string_view name) { return "duplicate field `" + std::string(name) + "`"; }

// With laenge 1, erwartet "a pair" and felder 2: "invalid length 1, expected a pair with 2
// elements".
std::string falsche_laenge(std::size_t laenge, std::string_view erwartet, std::size_t felder) {
    return "invalid length " + std::to_string(laenge) + ", expected " + std::string(erwartet) + " with " +
           std::to_string(felder) + (felder == 1 ? " element" : " elements");
}

}  // namespace intern

// The element returned points into the parser's memory. The parser must therefore outlive it, and
// parsing another text with the same parser makes it invalid; the text itself is no longer needed.
Ergebnis<Element> text_lesen(simdjson::dom::parser& parser, std::string_view text) {
    Element wert;
    // The parser copies the text into its own padded buffer; it validates the
    // whole document (UTF-8 included) and refuses anything after the value.
    auto fehler = parser.parse(text.data(), text.size(), true).get(wert);
    if (fehler != simdjson::SUCCESS) return Ergebnis<Element>::falsch(simdjson::error_message(fehler));
    return Ergebnis<Element>::ok(wert);
}

}  // namespace zuvo::json
