/*
 * Reads and writes the listing records as JSON. Reading runs through field tables handed to the
 * shared JSON reader, with Video and Liste readers nested inside the one for Kanal; writing
 * appends the text by hand. A third path, in_eigener_form, walks a text with the cursor Leser and
 * recognises the writer's exact output without building any record. The tables, the writing
 * functions and that check describe the same format and have to change together.
 */
#include "kanal/kanal_json.h"

#include <charconv>
#include <cstdint>
#include <system_error>

#include "json/leser.h"
#include "json/schreiber.h"

namespace zuvo::kanal {

namespace {

using json::Pflicht;

// The keys here appear again in video_schreiben and in in_eigener_form. A field added only here
// would be demanded on reading but never written, so cached listings would stop loading.
constexpr json::Feld<Video> video_felder[] = {
    json::feld<&Video::id>("id", Pflicht::ja),
    json::feld<&Video::titel>("titel", Pflicht::ja),
    json::feld<&Video::dauer>("dauer", Pflicht::ja),
    json::feld<&Video::datum>("datum", Pflicht::ja),
    json::feld<&Video::art>("art", Pflicht::ja),
    json::feld<&Video::sicht>("sicht", Pflicht::ja),
};
constexpr json::Satz<Video> video_satz{"struct Video", video_felder};

// `anzahl` may be left out of the object form only; the array form needs all three.
constexpr json::Feld<Liste> liste_felder[] = {
    json::feld<&Liste::id>("id", Pflicht::ja),
    json::feld<&Liste::titel>("titel", Pflicht::ja),
    json::feld<&Liste::anzahl>("anzahl", Pflicht::nein),
};
constexpr json::Satz<Liste> liste_satz{"struct Liste", liste_felder};

// Binds the table to a plain function, which can then be named as a template argument for reading
// a whole array of videos.
Status video_lesen(simdjson::dom::element e, Video& v) {
    return json::satz_lesen_in(e, video_satz, v);
}

Status liste_lesen(simdjson::dom::element e, Liste& l) {
    simdjson::dom::array feld;
    // get_array yields no error for an array, so this length test applies to the array form alone;
    // an object goes straight on to the table. Without it the optional `anzahl` could let a
    // two-element array through.
    if (!e.get_array().get(feld) && feld.size() != std::size(liste_felder))
        return Status::falsch("invalid length " + std::to_string(feld.size()) +
                              ", expected struct Liste with 3 elements");
    return json::satz_lesen_in(e, liste_satz, l);
}

constexpr json::Feld<Kanal> kanal_felder[] = {
    json::feld<&Kanal::adresse>("adresse", Pflicht::ja),
    json::feld<&Kanal::name>("name", Pflicht::ja),
    json::feld<&Kanal::kanal_id>("kanal_id", Pflicht::ja),
    json::feld<&Kanal::abgerufen>("abgerufen", Pflicht::ja),
    json::feld<&Kanal::videos, &json::liste_lesen<Video, &video_lesen>>("videos", Pflicht::ja),
    json::feld<&Kanal::listen, &json::liste_lesen<Liste, &liste_lesen>>("listen", Pflicht::ja),
    json::feld<&Kanal::hinweise>("hinweise", Pflicht::ja),
};
// Videos and listen name their element readers in the table above, so reading one Kanal reads the
// nested records as well.
constexpr json::Satz<Kanal> kanal_satz{"struct Kanal", kanal_felder};

// Turns the reader's status and output vector into one result. On failure the elements read so far
// are discarded and just the error text is passed on.
template <class T, auto Leser>
Ergebnis<std::vector<T>> liste_aus(simdjson::dom::element e) {
    std::vector<T> werte;
    Status s = json::liste_lesen<T, Leser>(e, werte);
    if (!s) return Ergebnis<std::vector<T>>::falsch(std::move(s.fehler));
    return Ergebnis<std::vector<T>>::ok(std::move(werte));
}

// The records have a fixed shape, so they are written straight into the text
// (the writer's string escaping, no per-container state): a listing of
// 20,000 videos is served from the cache at every start.
void zahl_anhaengen(std::string& aus, std::uint64_t wert) {
    // The largest value, 18446744073709551615, has exactly 20 digits, so the buffer always
    // suffices and the error code need not be looked at.
    char ziffern[20];
    const auto ende = std::to_chars(ziffern, ziffern + sizeof ziffern, wert).ptr;
    aus.append(ziffern, static_cast<std::size_t>(ende - ziffern));
}

// Key order and the absence of white space are part of the format: in_eigener_form compares these
// bytes literally, and any difference sends cached files down the slower parsing path.
void video_schreiben(std::string& aus, const Video& v) {
    aus += "{\"id\":";
    json::zeichenkette_anhaengen(aus, v.id);
    aus += ",\"titel\":";
    json::zeichenkette_anhaengen(aus, v.titel);
    aus += ",\"dauer\":";
    zahl_anhaengen(aus, v.dauer);
    aus += ",\"datum\":";
    json::zeichenkette_anhaengen(aus, v.datum);
    aus += ",\"art\":";
    json::zeichenkette_anhaengen(aus, v.art);
    aus += ",\"sicht\":";
    json::zeichenkette_anhaengen(aus, v.sicht);
    aus += '}';
}

void liste_schreiben(std::string& aus, const Liste& l) {
    aus += "{\"id\":";
    json::zeichenkette_anhaengen(aus, l.id);
    aus += ",\"titel\":";
    json::zeichenkette_anhaengen(aus, l.titel);
    aus += ",\"anzahl\":";
    // The key is written even without a count, which keeps one fixed shape for the check; 0 is a
    // real count and differs from null.
    if (l.anzahl)
        zahl_anhaengen(aus, *l.anzahl);
    else
        aus += "null";
    aus += '}';
}

template <class T, class F>
void feld_schreiben(std::string& aus, const std::vector<T>& werte, F schreiben) {
    aus += '[';
    for (std::size_t i = 0; i < werte.size(); ++i) {
        // The comma goes before every element but the first, so an empty vector gives "[]" and no
        // comma is left at the end.
        if (i) aus += ',';
        schreiben(aus, werte[i]);
    }
    aus += ']';
}

// Reading back our own writing: a cursor over the text that only moves on
// when the next bytes are exactly what kanal_schreiben puts there.
struct Leser {
    std::string_view text;
    std::size_t pos = 0;
    // Once false it stays false: the reading methods then do nothing and kommt answers no, which
    // also ends the loop in feld. Callers can therefore chain steps and look at the result once at
    // the end.
    bool ok = true;

    // Moves past `w` only on a full match; otherwise `pos` stays where it was and the whole check
    // has failed.
    void wort(std::string_view w) {
        if (ok && text.substr(pos).starts_with(w))
            pos += w.size();
        else
            ok = false;
    }
    // Looks at the next byte without consuming it; at the end of the text the answer is no.
    bool kommt(char c) const { return ok && pos < text.size() && text[pos] == c; }
    void zeichenkette() {
        if (!ok) return;
        const std::size_t ende = json::eigene_zeichenkette(text, pos);
        if (ende == std::string_view::npos) ok = false;
        else pos = ende;
    }
    // Decimal digits as zahl_anhaengen writes them: no leading zero, within 64 bits.
    void zahl() {
        if (!ok) return;
        std::uint64_t wert;
        const char* anfang = text.data() + pos;
        const auto [ende, fehler] = std::from_chars(anfang, text.data() + text.size(), wert);
        // "0" passes and "007" fails, since the writer would never produce it. from_chars takes no
        // sign for an unsigned type and reports both overflow and a missing digit. The error is
        // tested first, so `*anfang` is read only when a digit was found.
        if (fehler != std::errc{} || (*anfang == '0' && ende - anfang > 1)) ok = false;
        else pos += static_cast<std::size_t>(ende - anfang);
    }
    template <class F>
    void feld(F element) {
        // "[]" is accepted at once. After a comma another element must follow, so with numbers
        // "[1,]" fails at the bracket.
        wort("[");
        if (kommt(']')) {
            ++pos;
            return;
        }
        for (;;) {
            element();
            if (!kommt(',')) break;
            ++pos;
        }
        wort("]");
    }
};

}  // namespace

std::string_view kanal_erwartet() { return kanal_satz.erwartet; }
std::string_view video_erwartet() { return video_satz.erwartet; }
std::string_view liste_erwartet() { return liste_satz.erwartet; }

// Appends to `aus` without clearing it, so the object can be placed inside a larger text.
void kanal_schreiben(std::string& aus, const Kanal& k) {
    aus += "{\"adresse\":";
    json::zeichenkette_anhaengen(aus, k.adresse);
    aus += ",\"name\":";
    json::zeichenkette_anhaengen(aus, k.name);
    aus += ",\"kanal_id\":";
    json::zeichenkette_anhaengen(aus, k.kanal_id);
    aus += ",\"abgerufen\":";
    zahl_anhaengen(aus, k.abgerufen);
    aus += ",\"videos\":";
    feld_schreiben(aus, k.videos, video_schreiben);
    aus += ",\"listen\":";
    feld_schreiben(aus, k.listen, liste_schreiben);
    aus += ",\"hinweise\":";
    feld_schreiben(aus, k.hinweise, [](std::string& z, const std::string& h) { json::zeichenkette_anhaengen(z, h); });
    aus += '}';
}

std::string kanal_serialisieren(const Kanal& kanal) {
    // The keys, punctuation and numbers of a video take at most 100 bytes
    // besides its strings: with those counted, only escapes can make the text
    // grow beyond this (a growth step would copy the whole text once more).
    std::size_t laenge = 256 + kanal.adresse.size() + kanal.name.size() + kanal.kanal_id.size();
    for (const Video& v : kanal.videos)
        laenge += 100 + v.id.size() + v.titel.size() + v.datum.size() + v.art.size() + v.sicht.size();
    // A Liste needs at most 51 bytes besides its strings: 26 for keys, punctuation and braces, 4
    // quotes, 20 digits and a separating comma. A note needs two quotes and a comma. The 256 above
    // cover the outer object, whose fixed parts stay well below that.
    for (const Liste& l : kanal.listen) laenge += 64 + l.id.size() + l.titel.size();
    for (const std::string& h : kanal.hinweise) laenge += 3 + h.size();
    std::string text;
    text.reserve(laenge);
    kanal_schreiben(text, kanal);
    return text;
}

bool in_eigener_form(std::string_view text, std::string_view adresse) {
    // Valid UTF-8 and the writer's exact grammar: such a text reads without
    // error, and writing what it reads gives these very bytes again.
    if (!simdjson::validate_utf8(text.data(), text.size())) return false;
    // The address is escaped just as the writer does it, so the comparison works on written bytes.
    // A file of another channel already fails at this first step.
    std::string anfang = "{\"adresse\":";
    json::zeichenkette_anhaengen(anfang, adresse);
    Leser l{text};
    l.wort(anfang);
    l.wort(",\"name\":");
    l.zeichenkette();
    l.wort(",\"kanal_id\":");
    l.zeichenkette();
    l.wort(",\"abgerufen\":");
    l.zahl();
    l.wort(",\"videos\":");
    // Mirrors video_schreiben step by step. Contents of strings and numbers are not judged beyond
    // their written form.
    l.feld([&] {
        l.wort("{\"id\":");
        l.zeichenkette();
        l.wort(",\"titel\":");
        l.zeichenkette();
        l.wort(",\"dauer\":");
        l.zahl();
        l.wort(",\"datum\":");
        l.zeichenkette();
        l.wort(",\"art\":");
        l.zeichenkette();
        l.wort(",\"sicht\":");
        l.zeichenkette();
        l.wort("}");
    });
    l.wort(",\"listen\":");
    l.feld([&] {
        l.wort("{\"id\":");
        l.zeichenkette();
        l.wort(",\"titel\":");
        l.zeichenkette();
        l.wort(",\"anzahl\":");
        // One byte decides the branch: 'n' can only begin null, and anything else has to be a
        // number.
        if (l.kommt('n'))
            l.wort("null");
        else
            l.zahl();
        l.wort("}");
    });
    l.wort(",\"hinweise\":");
    l.feld([&] { l.zeichenkette(); });
    l.wort("}");
    // The position must be at the very end, so even a trailing line break makes the text count as
    // foreign.
    return l.ok && l.pos == text.size();
}

Ergebnis<Kanal> kanal_aus_element(simdjson::dom::element e) { return json::satz_lesen(e, kanal_satz); }

Ergebnis<Kanal> kanal_deserialisieren(std::string_view text) {
    // The parsed elements live inside this local parser. Returning is possible because the Kanal
    // holds its own copies of all strings.
    simdjson::dom::parser parser;
    auto wurzel = json::text_lesen(parser, text);
    if (!wurzel) return Ergebnis<Kanal>::falsch(std::move(wurzel.fehler));
    return kanal_aus_element(*wurzel);
}

// Takes an element of a document the caller has already parsed, so that parser must stay alive
// during the call; the returned vector no longer needs it.
Ergebnis<std::vector<Video>> video_deserialisieren(simdjson::dom::element e) {
    return liste_aus<Video, &video_lesen>(e);
}

Ergebnis<std::vector<Liste>> liste_deserialisieren(simdjson::dom::element e) {
    return liste_aus<Liste, &liste_lesen>(e);
}

}  // namespace zuvo::kanal
