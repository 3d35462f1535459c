#include "json/schreiber.h"

#include <charconv>
#include <cmath>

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

void zeichenkette_anhaengen(std::string& ziel, std::string_view wert) {
    static constexpr char hex[] = "0123456789abcdef";
    ziel.reserve(ziel.size() + wert.size() + 2);
    ziel += '"';
    std::size_t frei = 0;  // start of the part not yet copied
    for (std::size_t i = 0; i < wert.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(wert[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        ziel.append(wert, frei, i - frei);
        frei = i + 1;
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
    ziel.append(wert, frei, wert.size() - frei);
    ziel += '"';
}

}  // namespace zuvo::json
