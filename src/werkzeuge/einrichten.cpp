/*
 * Sets up the tools and runs yt-dlp for its version and its self-update. The set-up takes a lock,
 * then either only updates or fetches first and updates afterwards; the fetch step comes in as a
 * function. Both yt-dlp calls go through one helper that collects the output, which is made valid
 * UTF-8 before it is trimmed or split into lines.
 */
#include "werkzeuge/einrichten.h"

#include <mutex>

#include "system/prozess.h"
#include "system/utf8.h"
#include "werkzeuge/holen.h"
#include "werkzeuge/pakete.h"

namespace zuvo {

namespace {

// Two set-ups at once would download into the same temporary files and let
// yt-dlp replace itself twice.
std::mutex einrichten_sperre;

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
        // Without a further LF, npos as the length takes the rest of the text.
        std::string_view zeile = text.substr(anfang, ende == std::string_view::npos ? ende : ende - anfang);
        if (ende != std::string_view::npos && zeile.ends_with('\r')) zeile.remove_suffix(1);
        // Each line with content replaces the one before: "a\r\nb\n \n" gives "b".
        if (!system::weiss_trimmen(zeile).empty()) gefunden = zeile;
        if (ende == std::string_view::npos) break;
        anfang = ende + 1;
    }
    return std::string(gefunden);
}

std::optional<std::string> yt_dlp_version(const std::filesystem::path& daten) {
    auto lauf = yt_dlp_mit(daten, "--version");
    if (!lauf) return std::nullopt;
    const std::string ausgabe = system::utf8_saeubern(lauf->ausgabe);
    // This view points into `ausgabe`, so the result has to be copied before that string goes
    // away.
    const std::string_view version = system::weiss_trimmen(ausgabe);
    if (version.empty()) return std::nullopt;
    return std::string(version);
}

Ergebnis<std::string> yt_dlp_aktualisieren(const std::filesystem::path& daten) {
    auto lauf = yt_dlp_mit(daten, "-U");
    if (!lauf) return Ergebnis<std::string>::falsch(std::move(lauf.fehler));
    // The error output stands second, so its last line with content wins over standard output and,
    // with a failing exit code, becomes the error text.
    std::string zeile = letzte_zeile(system::utf8_saeubern(lauf->ausgabe) + system::utf8_saeubern(lauf->fehler));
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
    // Capturing by reference holds because the inner call runs the function before it returns.
    return einrichten_aufgabe(daten, [&] { return werkzeuge_holen(app, daten); });
}

}  // namespace zuvo
