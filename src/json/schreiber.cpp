#include "json/schreiber.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace zuvo::json {

namespace {

// Comma and line break before a member or element; nothing after a key.
void vor_wert(Schreiber& s) {
    if (s.nach_schluessel) {
        s.nach_schluessel = false;
        return;
    }
    if (s.ebenen_belegt.empty()) return;
    if (s.ebenen_belegt.back()) s.aus += ',';
    s.ebenen_belegt.back() = true;
    if (s.huebsch) {
        s.aus += '\n';
        s.aus.append(2 * s.ebenen_belegt.size(), ' ');
    }
}

void auf(Schreiber& s, char zeichen) {
    vor_wert(s);
    s.aus += zeichen;
    s.ebenen_belegt.push_back(false);
}

void zu(Schreiber& s, char zeichen) {
    bool belegt = s.ebenen_belegt.back();
    s.ebenen_belegt.pop_back();
    if (s.huebsch && belegt) {
        s.aus += '\n';
        s.aus.append(2 * s.ebenen_belegt.size(), ' ');
    }
    s.aus += zeichen;
}

}  // namespace

void objekt_auf(Schreiber& s) { auf(s, '{'); }
void objekt_zu(Schreiber& s) { zu(s, '}'); }
void liste_auf(Schreiber& s) { auf(s, '['); }
void liste_zu(Schreiber& s) { zu(s, ']'); }

void schluessel(Schreiber& s, std::string_view name) {
    vor_wert(s);
    zeichenkette_anhaengen(s.aus, name);
    s.aus += s.huebsch ? ": " : ":";
    s.nach_schluessel = true;
}

void zeichenkette(Schreiber& s, std::string_view wert) {
    vor_wert(s);
    zeichenkette_anhaengen(s.aus, wert);
}

void wahrheitswert(Schreiber& s, bool wert) {
    vor_wert(s);
    s.aus += wert ? "true" : "false";
}

void ganzzahl(Schreiber& s, std::int64_t wert) {
    vor_wert(s);
    char puffer[24];
    auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, wert);
    s.aus.append(puffer, ende);
}

void ganzzahl_ohne_vorzeichen(Schreiber& s, std::uint64_t wert) {
    vor_wert(s);
    char puffer[24];
    auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, wert);
    s.aus.append(puffer, ende);
}

void zahl(Schreiber& s, double wert) {
    vor_wert(s);
    if (!std::isfinite(wert)) {
        s.aus += "null";
        return;
    }
    char puffer[32];
    auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, wert);
    std::string_view text(puffer, static_cast<std::size_t>(ende - puffer));
    s.aus += text;
    // A whole double still reads back as a double.
    if (text.find_first_of(".e") == std::string_view::npos) s.aus += ".0";
}

void null_wert(Schreiber& s) {
    vor_wert(s);
    s.aus += "null";
}

void roh_wert(Schreiber& s, std::string_view json) {
    vor_wert(s);
    s.aus += json;
}

std::size_t maskierung_suchen(std::string_view wert, std::size_t ab) {
    // Eight bytes at a time: a word is passed over when none of its bytes is
    // below 0x20, a quotation mark or a backslash (titles rarely hold any).
    // A byte's mark can only be wrong above a byte that truly matched (the
    // borrow runs upwards), so in memory order the lowest mark is exact.
    constexpr std::uint64_t eins = 0x0101010101010101u;
    constexpr std::uint64_t hoch = 0x8080808080808080u;
    std::size_t i = ab;
    for (; i + 8 <= wert.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, wert.data() + i, 8);
        const std::uint64_t anf = w ^ (eins * '"');
        const std::uint64_t rueck = w ^ (eins * '\\');
        const std::uint64_t treffer =
            ((w - eins * 0x20) & ~w) | ((anf - eins) & ~anf) | ((rueck - eins) & ~rueck);
        if (!(treffer & hoch)) continue;
        if constexpr (std::endian::native == std::endian::little)
            return i + static_cast<std::size_t>(std::countr_zero(treffer & hoch) / 8);
        else
            break;
    }
    for (; i < wert.size(); ++i) {
        const auto c = static_cast<unsigned char>(wert[i]);
        if (c < 0x20 || c == '"' || c == '\\') return i;
    }
    return wert.size();
}

void zeichenkette_anhaengen(std::string& ziel, std::string_view wert) {
    static constexpr char hex[] = "0123456789abcdef";
    ziel += '"';
    std::size_t frei = 0;  // start of the part not yet copied
    for (;;) {
        const std::size_t i = maskierung_suchen(wert, frei);
        ziel.append(wert.data() + frei, i - frei);
        if (i == wert.size()) break;
        frei = i + 1;
        const auto c = static_cast<unsigned char>(wert[i]);
        switch (c) {
            case '"': ziel += "\\\""; break;
            case '\\': ziel += "\\\\"; break;
            case '\b': ziel += "\\b"; break;
            case '\t': ziel += "\\t"; break;
            case '\n': ziel += "\\n"; break;
            case '\f': ziel += "\\f"; break;
            case '\r': ziel += "\\r"; break;
            default:
                ziel += "\\u00";
                ziel += hex[c >> 4];
                ziel += hex[c & 0xf];
        }
    }
    ziel += '"';
}

std::size_t eigene_zeichenkette(std::string_view text, std::size_t pos) {
    constexpr std::size_t nein = std::string_view::npos;
    if (pos >= text.size() || text[pos] != '"') return nein;
    std::size_t i = pos + 1;
    for (;;) {
        i = maskierung_suchen(text, i);
        if (i == text.size()) return nein;
        const char c = text[i];
        if (c == '"') return i + 1;
        if (c != '\\' || i + 1 == text.size()) return nein;  // a raw control character
        switch (text[i + 1]) {
            case '"': case '\\': case 'b': case 't': case 'n': case 'f': case 'r':
                i += 2;
                continue;
            case 'u': break;
            default: return nein;  // "\/" and the like are never written
        }
        // Only \u00xx in lower-case hex, and only for the controls without a short form.
        if (i + 6 > text.size() || text[i + 2] != '0' || text[i + 3] != '0') return nein;
        const char h = text[i + 4], l = text[i + 5];
        const int unten = l >= '0' && l <= '9' ? l - '0' : l >= 'a' && l <= 'f' ? l - 'a' + 10 : -1;
        if ((h != '0' && h != '1') || unten < 0) return nein;
        const int wert = (h - '0') * 16 + unten;
        if (wert == '\b' || wert == '\t' || wert == '\n' || wert == '\f' || wert == '\r') return nein;
        i += 6;
    }
}

}  // namespace zuvo::json
