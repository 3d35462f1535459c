#include "werkzeuge/einrichten.h"

#include <algorithm>
#include <mutex>

#include "system/prozess.h"
#include "werkzeuge/holen.h"
#include "werkzeuge/pakete.h"

namespace zuvo {

namespace {

// Two set-ups at once would download into the same temporary files and let
// yt-dlp replace itself twice.
std::mutex einrichten_sperre;

// This folder links no Unicode library, and the two rules needed here are
// small and fixed: the lossy UTF-8 decoding of the Unicode standard (one
// U+FFFD per maximal invalid part) and the code points of White_Space.
std::string utf8_ersetzen(std::string_view bytes) {
    constexpr std::string_view ersatz = "\xEF\xBF\xBD";
    std::string aus;
    aus.reserve(bytes.size());
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char c = b(i);
        std::size_t folge = 0;
        unsigned char min = 0x80, max = 0xBF;  // range of the second byte
        if (c < 0x80) {
            aus += static_cast<char>(c);
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            folge = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            folge = 2;
            if (c == 0xE0) min = 0xA0;
            if (c == 0xED) max = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            folge = 3;
            if (c == 0xF0) min = 0x90;
            if (c == 0xF4) max = 0x8F;
        } else {
            aus += ersatz;
            ++i;
            continue;
        }
        std::size_t n = 1;
        while (n <= folge && i + n < bytes.size()) {
            const unsigned char f = b(i + n);
            const bool passt = n == 1 ? (f >= min && f <= max) : (f >= 0x80 && f <= 0xBF);
            if (!passt) break;
            ++n;
        }
        if (n == folge + 1)
            aus.append(bytes.substr(i, n));
        else
            aus += ersatz;
        i += n;
    }
    return aus;
}

bool ist_leerraum(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// The code point that starts at `i` of valid UTF-8, and its length.
char32_t zeichen_bei(std::string_view t, std::size_t i, std::size_t& laenge) {
    const auto c = static_cast<unsigned char>(t[i]);
    laenge = std::min<std::size_t>(c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4, t.size() - i);
    char32_t wert = laenge == 1 ? c : c & (0x3F >> (laenge - 1));
    for (std::size_t k = 1; k < laenge; ++k) wert = (wert << 6) | (static_cast<unsigned char>(t[i + k]) & 0x3F);
    return wert;
}

std::string_view leerraum_trimmen(std::string_view t) {
    std::size_t anfang = 0;
    while (anfang < t.size()) {
        std::size_t laenge;
        if (!ist_leerraum(zeichen_bei(t, anfang, laenge))) break;
        anfang += laenge;
    }
    std::size_t ende = t.size();
    while (ende > anfang) {
        std::size_t start = ende - 1;
        while (start > anfang && (static_cast<unsigned char>(t[start]) & 0xC0) == 0x80) --start;
        std::size_t laenge;
        if (!ist_leerraum(zeichen_bei(t, start, laenge))) break;
        ende = start;
    }
    return t.substr(anfang, ende - anfang);
}

std::filesystem::path yt_dlp_programm(const std::filesystem::path& daten) {
    return werkzeugordner(daten) / programmname("yt-dlp");
}

// Our own environment and working folder, standard input from the null device.
Ergebnis<system::Lauf> yt_dlp_mit(const std::filesystem::path& daten, const char* argument) {
    return system::ausfuehren_und_sammeln(
        system::Startangaben{{yt_dlp_programm(daten).string(), argument}, std::nullopt, true});
}

}  // namespace

std::string letzte_zeile(std::string_view text) {
    std::string_view gefunden;
    std::size_t anfang = 0;
    while (anfang < text.size()) {
        std::size_t ende = text.find('\n', anfang);
        std::string_view zeile = text.substr(anfang, ende == std::string_view::npos ? ende : ende - anfang);
        if (ende != std::string_view::npos && zeile.ends_with('\r')) zeile.remove_suffix(1);
        if (!leerraum_trimmen(zeile).empty()) gefunden = zeile;
        if (ende == std::string_view::npos) break;
        anfang = ende + 1;
    }
    return std::string(gefunden);
}

std::optional<std::string> yt_dlp_version(const std::filesystem::path& daten) {
    auto lauf = yt_dlp_mit(daten, "--version");
    if (!lauf) return std::nullopt;
    const std::string ausgabe = utf8_ersetzen(lauf->ausgabe);
    const std::string_view version = leerraum_trimmen(ausgabe);
    if (version.empty()) return std::nullopt;
    return std::string(version);
}

Ergebnis<std::string> yt_dlp_aktualisieren(const std::filesystem::path& daten) {
    auto lauf = yt_dlp_mit(daten, "-U");
    if (!lauf) return Ergebnis<std::string>::falsch(std::move(lauf.fehler));
    std::string zeile = letzte_zeile(utf8_ersetzen(lauf->ausgabe) + utf8_ersetzen(lauf->fehler));
    if (lauf->code != 0) return Ergebnis<std::string>::falsch(std::move(zeile));
    return Ergebnis<std::string>::ok(std::move(zeile));
}

Ergebnis<std::string> einrichten_aufgabe(const std::filesystem::path& daten, const std::function<Status()>& holen) {
    std::lock_guard l(einrichten_sperre);
    if (werkzeuge_vorhanden(daten)) return yt_dlp_aktualisieren(daten);
    if (Status s = holen(); !s) return Ergebnis<std::string>::falsch(std::move(s.fehler));
    auto aktualisiert = yt_dlp_aktualisieren(daten);
    if (!aktualisiert) return Ergebnis<std::string>::ok("");
    return aktualisiert;
}

Ergebnis<std::string> einrichten_aufgabe(huelle::App& app, const std::filesystem::path& daten) {
    return einrichten_aufgabe(daten, [&] { return werkzeuge_holen(app, daten); });
}

}  // namespace zuvo
