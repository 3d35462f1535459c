#pragma once
// The record reading rules over simdjson's DOM.
//
// A record is read either from an object (keys in any order, keys the record
// does not define skipped, a known key given twice an error) or from an array
// of its values in declaration order (a shorter array leaves the remaining
// fields at their defaults or fails, as each field says; a longer one fails).
// Types are exact: a string is only a string (null is none), a bool only true
// or false, integers keep int64 and uint64 apart, and a double field takes any
// number. Every failure rejects the whole record: the target is only written
// when everything read.
//
// Declaring a record, for example:
//
//   inline constexpr json::Feld<Neu> NEU_FELDER[] = {
//       json::feld<&Neu::id>("id", json::Pflicht::ja),
//       json::feld<&Neu::titel>("titel", json::Pflicht::ja),
//       json::feld<&Neu::ordner>("ordner", json::Pflicht::ja),
//   };
//   inline constexpr json::Satz<Neu> NEU{"struct Neu", NEU_FELDER};
//
//   Ergebnis<Neu> n = json::satz_lesen(element, NEU);       // starts from Neu{}
//   Status s = json::satz_lesen_in(element, NEU, vorhandener_wert);
//
// Field types read by default: std::string, bool, std::int64_t, std::uint64_t,
// double (any number), std::optional<T> (null or T) and std::vector<T> (an
// array of T) of those. Any other field type, or a field with its own rule,
// names its reader as the second template argument:
//
//   Status video_lesen(simdjson::dom::element e, Video& v);   // e.g. via VIDEO
//   json::feld<&Kanal::videos, &json::liste_lesen<Video, &video_lesen>>("videos")
//   json::feld<&Video::titel, &json::satz_feld<Video, VIDEO>>(...)  // a nested record
//
// Error texts name what came and what was expected, e.g.
//   invalid type: string "x", expected struct Einstellungen
//   invalid length 6, expected struct Einstellungen with 5 elements
//   duplicate field `kanal`        missing field `id`
#include <simdjson.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "system/ergebnis.h"

namespace zuvo::json {

using Element = simdjson::dom::element;

// What a value is, in the words of the error texts: `string "x"`,
// `integer 5`, `floating point 1.5`, `boolean true`, `null`, `sequence`, `map`.
std::string beschreibung(Element e);
// "invalid type: <beschreibung>, expected <erwartet>"
std::string falscher_typ(Element e, std::string_view erwartet);

// Readers of the basic types. On failure the target is unchanged.
Status wert_lesen(Element e, std::string& ziel);
Status wert_lesen(Element e, bool& ziel);
Status wert_lesen(Element e, std::int64_t& ziel);
Status wert_lesen(Element e, std::uint64_t& ziel);
Status wert_lesen(Element e, double& ziel);  // any number

template <class T>
Status wert_lesen(Element e, std::optional<T>& ziel);
template <class T>
Status wert_lesen(Element e, std::vector<T>& ziel);

template <class T>
Status wert_lesen(Element e, std::optional<T>& ziel) {
    if (e.is_null()) {
        ziel.reset();
        return gelungen();
    }
    T wert{};
    Status s = wert_lesen(e, wert);
    if (s) ziel = std::move(wert);
    return s;
}

// An array of T, each element read by `Leser`.
template <class T, auto Leser>
Status liste_lesen(Element e, std::vector<T>& ziel) {
    simdjson::dom::array feld;
    if (e.get_array().get(feld) != simdjson::SUCCESS) return Status::falsch(falscher_typ(e, "a sequence"));
    std::vector<T> werte;
    werte.reserve(feld.size());
    for (Element teil : feld) {
        // Read in place: a failure drops the whole list anyway.
        Status s = Leser(teil, werte.emplace_back());
        if (!s) return s;
    }
    ziel = std::move(werte);
    return gelungen();
}

template <class T>
Status wert_lesen(Element e, std::vector<T>& ziel) {
    return liste_lesen<T, static_cast<Status (*)(Element, T&)>(&wert_lesen)>(e, ziel);
}

enum class Pflicht { nein, ja };

// One field of record R: its JSON key, its reader, and whether it must be given.
template <class R>
struct Feld {
    std::string_view name;
    Status (*lesen)(Element, R&) = nullptr;
    Pflicht pflicht = Pflicht::nein;
};

// A record: the expectation text ("struct Einstellungen") and its fields in
// declaration order; at most `max_felder` of them.
inline constexpr std::size_t max_felder = 64;
template <class R>
struct Satz {
    std::string_view erwartet;
    std::span<const Feld<R>> felder;

    // From the array of fields itself, so that the limit is checked when compiling.
    template <std::size_t N>
        requires(N <= max_felder)
    constexpr Satz(std::string_view e, const Feld<R> (&f)[N]) : erwartet(e), felder(f) {}
};

namespace intern {
template <class M>
struct Mitglied;
template <class R, class T>
struct Mitglied<T R::*> {
    using Satz = R;
    using Typ = T;
};

template <auto M, auto Leser>
Status mitglied_lesen(Element e, typename Mitglied<decltype(M)>::Satz& satz) {
    if constexpr (std::is_same_v<decltype(Leser), std::nullptr_t>) {
        return wert_lesen(e, satz.*M);
    } else {
        return Leser(e, satz.*M);
    }
}

std::string fehlendes_feld(std::string_view name);
std::string doppeltes_feld(std::string_view name);
std::string falsche_laenge(std::size_t laenge, std::string_view erwartet, std::size_t felder);
}  // namespace intern

// The field of member M under `name`; `Leser` (a function Status(Element, T&))
// replaces the default reader of the member's type.
template <auto M, auto Leser = nullptr>
constexpr Feld<typename intern::Mitglied<decltype(M)>::Satz> feld(std::string_view name,
                                                                 Pflicht pflicht = Pflicht::nein) {
    return {name, &intern::mitglied_lesen<M, Leser>, pflicht};
}

// The position of `schluessel` among the fields (exact, case-sensitive), or
// nullopt for a key the record skips.
template <class R>
std::optional<std::size_t> feld_suchen(const Satz<R>& satz, std::string_view schluessel) {
    for (std::size_t i = 0; i < satz.felder.size(); ++i)
        if (satz.felder[i].name == schluessel) return i;
    return std::nullopt;
}

namespace intern {
// Reads the record straight into `ziel`, which a failure leaves half written.
// Keys usually come in declaration order, so the field after the last one
// found is tried first.
template <class R>
Status satz_lesen_roh(Element e, const Satz<R>& satz, R& ziel) {
    const std::size_t anzahl = satz.felder.size();
    std::uint64_t gesehen = 0;  // one bit per field
    if (simdjson::dom::object objekt; e.get_object().get(objekt) == simdjson::SUCCESS) {
        std::size_t naechstes = 0;
        for (auto [schluessel, inhalt] : objekt) {
            std::optional<std::size_t> i;
            if (naechstes < anzahl && satz.felder[naechstes].name == schluessel)
                i = naechstes;
            else
                i = feld_suchen(satz, schluessel);
            if (!i) continue;
            const std::uint64_t bit = std::uint64_t{1} << *i;
            if (gesehen & bit) return Status::falsch(intern::doppeltes_feld(satz.felder[*i].name));
            gesehen |= bit;
            naechstes = *i + 1;
            Status s = satz.felder[*i].lesen(inhalt, ziel);
            if (!s) return s;
        }
    } else if (simdjson::dom::array feld; e.get_array().get(feld) == simdjson::SUCCESS) {
        std::size_t i = 0;
        for (Element inhalt : feld) {
            if (i == anzahl) return Status::falsch(intern::falsche_laenge(feld.size(), satz.erwartet, anzahl));
            Status s = satz.felder[i].lesen(inhalt, ziel);
            if (!s) return s;
            gesehen |= std::uint64_t{1} << i++;
        }
        for (std::size_t j = i; j < anzahl; ++j)
            if (satz.felder[j].pflicht == Pflicht::ja)
                return Status::falsch(intern::falsche_laenge(i, satz.erwartet, anzahl));
    } else {
        return Status::falsch(falscher_typ(e, satz.erwartet));
    }
    for (std::size_t i = 0; i < anzahl; ++i)
        if (!(gesehen & (std::uint64_t{1} << i)) && satz.felder[i].pflicht == Pflicht::ja)
            return Status::falsch(intern::fehlendes_feld(satz.felder[i].name));
    return gelungen();
}
}  // namespace intern

// Reads the record into `ziel`; fields not given keep the value `ziel` had.
// `ziel` is only changed when the whole record read.
template <class R>
Status satz_lesen_in(Element e, const Satz<R>& satz, R& ziel) {
    R wert = ziel;
    Status s = intern::satz_lesen_roh(e, satz, wert);
    if (s) ziel = std::move(wert);
    return s;
}

// Reads the record, starting from R{} (its defaults).
template <class R>
Ergebnis<R> satz_lesen(Element e, const Satz<R>& satz) {
    R wert{};
    Status s = intern::satz_lesen_roh(e, satz, wert);
    if (!s) return Ergebnis<R>::falsch(std::move(s.fehler));
    return Ergebnis<R>::ok(std::move(wert));
}

// The elements of an array of records, each from R{}: a failed element is
// dropped with the whole list, so it is read in place without a copy.
template <class R, const Satz<R>& S>
Status satz_element(Element e, R& ziel) {
    return intern::satz_lesen_roh(e, S, ziel);
}

// A nested record as a field reader: feld<&A::b, &satz_feld<B, B_SATZ>>("b").
template <class R, const Satz<R>& S>
Status satz_feld(Element e, R& ziel) {
    return satz_lesen_in(e, S, ziel);
}

// Parses a whole JSON text: one value, only JSON white space around it (a
// byte-order mark is an error), valid UTF-8. The element lives as long as the
// parser and until its next parse.
Ergebnis<Element> text_lesen(simdjson::dom::parser& parser, std::string_view text);

}  // namespace zuvo::json
