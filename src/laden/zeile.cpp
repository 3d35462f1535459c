#include "laden/zeile.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "system/utf8.h"

namespace zuvo {

namespace {

constexpr std::string_view fortschritt_vorsatz = "ZUVO|";
constexpr std::string_view datei_vorsatz = "ZUVODATEI|";

// The n-th field between vertical bars; "" when there are fewer.
std::string_view feld(std::string_view text, int n) {
    for (int i = 0; i < n; ++i) {
        auto bar = text.find('|');
        if (bar == std::string_view::npos) return {};
        text.remove_prefix(bar + 1);
    }
    return text.substr(0, text.find('|'));
}

// Decimal notation with an optional sign and exponent, or inf, infinity or
// nan in any letter case. The whole text must be the number.
std::optional<double> zahl_lesen(std::string_view text) {
    std::string zahl(text);
    std::replace(zahl.begin(), zahl.end(), ',', '.');
    std::string_view rest = zahl;
    // from_chars takes no plus sign; a sign after it would be a second one.
    if (!rest.empty() && rest.front() == '+') {
        rest.remove_prefix(1);
        if (!rest.empty() && rest.front() == '-') return std::nullopt;
    }
    // from_chars would also take "nan(…)", which is no number here.
    if (rest.find('(') != std::string_view::npos) return std::nullopt;
    double wert = 0.0;
    auto [ende, fehler] = std::from_chars(rest.data(), rest.data() + rest.size(), wert);
    if (rest.empty() || fehler != std::errc() || ende != rest.data() + rest.size())
        return std::nullopt;
    return wert;
}

// yt-dlp prints "NA" or "Unknown …" ("Unknown B/s") for what it cannot tell.
bool fehlt(std::string_view wert) {
    return wert.empty() || wert == "NA" || wert.starts_with("Unknown");
}

std::optional<Fortschritt> fortschritt_lesen(std::string_view zeile) {
    if (!zeile.starts_with(fortschritt_vorsatz)) return std::nullopt;
    std::string_view felder = zeile.substr(fortschritt_vorsatz.size());
    std::string_view prozent = system::weiss_trimmen(feld(felder, 0));
    while (!prozent.empty() && prozent.back() == '%') prozent.remove_suffix(1);
    auto wert = zahl_lesen(prozent);
    if (!wert) return std::nullopt;
    std::string_view tempo = system::weiss_trimmen(feld(felder, 1));
    std::string_view rest = system::weiss_trimmen(feld(felder, 2));
    Fortschritt f{*wert, {}};
    if (!fehlt(tempo)) {
        f.info = tempo;
        if (!fehlt(rest)) (f.info += " · noch ") += rest;
    }
    return f;
}

}  // namespace

Zeileninhalt zeile_auswerten(std::string_view zeile) {
    if (auto f = fortschritt_lesen(zeile)) return *f;
    if (zeile.starts_with(datei_vorsatz)) return Dateimeldung{std::string(zeile.substr(datei_vorsatz.size()))};
    if (zeile.find("[Merger]") != std::string_view::npos ||
        zeile.find("[ExtractAudio]") != std::string_view::npos)
        return Fortschritt{100.0, std::string(zusammensetzen_info)};
    return {};
}

}  // namespace zuvo
