#include "json/zahlen.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace zuvo::json {

namespace {

bool ziffer(char c) { return c >= '0' && c <= '9'; }

// The parts of a number token that follows the JSON grammar
// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
struct Zahl {
    bool negativ = false;
    std::string_view ganz, bruch, exponent;  // digits; exponent with its sign
};

std::optional<Zahl> zerlegen(std::string_view t) {
    Zahl z;
    std::size_t i = 0;
    auto ziffern = [&] {
        const std::size_t anfang = i;
        while (i < t.size() && ziffer(t[i])) ++i;
        return t.substr(anfang, i - anfang);
    };
    if (i < t.size() && t[i] == '-') z.negativ = true, ++i;
    z.ganz = ziffern();
    if (z.ganz.empty() || (z.ganz.size() > 1 && z.ganz[0] == '0')) return std::nullopt;
    if (i < t.size() && t[i] == '.') {
        ++i;
        z.bruch = ziffern();
        if (z.bruch.empty()) return std::nullopt;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        const std::size_t anfang = ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (ziffern().empty()) return std::nullopt;
        z.exponent = t.substr(anfang, i - anfang);
    }
    if (i != t.size()) return std::nullopt;
    return z;
}

template <class T>
bool passt(std::string_view t) {
    T wert;
    const auto [ende, fehler] = std::from_chars(t.data(), t.data() + t.size(), wert);
    return fehler == std::errc{} && ende == t.data() + t.size();
}

// Whether the value is at least 1 in magnitude: the place of its first
// non-zero digit plus the exponent. Only asked when the value is out of a
// double's range, so it tells an overflow from an underflow.
bool mindestens_eins(const Zahl& z) {
    std::int64_t stelle;
    if (z.ganz != "0") {
        stelle = static_cast<std::int64_t>(z.ganz.size()) - 1;
    } else {
        const std::size_t null = z.bruch.find_first_not_of('0');
        if (null == std::string_view::npos) return false;
        stelle = -static_cast<std::int64_t>(null) - 1;
    }
    std::string_view e = z.exponent;
    const bool e_negativ = e.starts_with('-');
    if (e.starts_with('-') || e.starts_with('+')) e.remove_prefix(1);
    e.remove_prefix(std::min(e.find_first_not_of('0'), e.size()));
    // Far more digits than any double exponent: the sign alone decides.
    if (e.size() > 9) return !e_negativ;
    std::int64_t wert = 0;
    std::from_chars(e.data(), e.data() + e.size(), wert);
    return stelle + (e_negativ ? -wert : wert) >= 0;
}

// The replacement text for a number the parser refuses, or nullopt to keep it.
std::optional<std::string> ersatz(std::string_view t) {
    const std::optional<Zahl> z = zerlegen(t);
    if (!z) return std::nullopt;
    const bool ganzzahl = z->bruch.empty() && z->exponent.empty();
    if (ganzzahl && (z->negativ ? passt<std::int64_t>(t) : passt<std::uint64_t>(t))) return std::nullopt;
    double wert;
    const auto [ende, fehler] = std::from_chars(t.data(), t.data() + t.size(), wert);
    (void)ende;
    if (fehler == std::errc::result_out_of_range) {
        // An underflow the parser takes as it is; an overflow becomes the largest finite value.
        if (!mindestens_eins(*z)) return std::nullopt;
        wert = std::numeric_limits<double>::max();
        if (z->negativ) wert = -wert;
    } else if (fehler != std::errc{}) {
        return std::nullopt;
    } else if (!ganzzahl) {
        return std::nullopt;  // a double in range: nothing to do
    }
    // Exponent form always, so the value reads back as a double, never as an integer.
    char puffer[32];
    const auto geschrieben = std::to_chars(puffer, puffer + sizeof puffer, wert, std::chars_format::scientific);
    return std::string(puffer, geschrieben.ptr);
}

bool zahlzeichen(char c) { return ziffer(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

}  // namespace

std::optional<std::string> zahlen_in_reichweite(std::string_view text) {
    std::string aus;
    std::size_t frei = 0;  // start of the part not yet copied
    bool ersetzt = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
            ++i;
            continue;
        }
        if (c != '-' && !ziffer(c)) {
            ++i;
            continue;
        }
        std::size_t ende = i;
        while (ende < text.size() && zahlzeichen(text[ende])) ++ende;
        if (auto neu = ersatz(text.substr(i, ende - i))) {
            if (!ersetzt) aus.reserve(text.size());
            aus.append(text, frei, i - frei);
            aus += *neu;
            frei = ende;
            ersetzt = true;
        }
        i = ende;
    }
    if (!ersetzt) return std::nullopt;
    aus.append(text, frei, text.size() - frei);
    return aus;
}

}  // namespace zuvo::json
