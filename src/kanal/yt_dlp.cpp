/*
 * Builds the base yt-dlp command, runs the flat listing with it and reads the answer as JSON. Both
 * forms of yt_dlp_json share listing_ausgabe and differ in who owns the parser: the Dokument, or
 * the caller who wants to reuse one. Error output of a failed run passes through fehlertext, which
 * picks one line and shortens it.
 */
#include "kanal/yt_dlp.h"

#include <vector>

#include "json/zahlen.h"
#include "system/utf8.h"
#include "system/umgebung.h"

namespace zuvo::kanal {

system::Startangaben yt_dlp_befehl(const std::filesystem::path& daten) {
    const std::filesystem::path werkzeuge = daten / "werkzeuge";
    system::Startangaben befehl;
    befehl.argumente = {(werkzeuge / ("yt-dlp" + std::string(system::programm_endung))).string(),
                        "--encoding", "utf-8", "--no-colors", "--ignore-config",
                        "--ffmpeg-location", werkzeuge.string()};

    std::vector<std::string> umgebung;
    std::string pfad = werkzeuge.string();
    // PATH and PYTHONIOENCODING are held back here and added once after the loop, so neither
    // appears twice. With the tools in /d/werkzeuge, "PATH=/usr/bin" becomes
    // "PATH=/d/werkzeuge:/usr/bin"; 5 is the length of "PATH=".
    for (std::string& eintrag : system::eigene_umgebung()) {
        if (eintrag.starts_with("PATH=")) {
            // No separator without an inherited part: a trailing ":" would
            // put the current folder on the search path.
            if (eintrag.size() > 5) pfad.append(":").append(eintrag, 5);
        }
        else if (!eintrag.starts_with("PYTHONIOENCODING="))
            umgebung.push_back(std::move(eintrag));
    }
    umgebung.push_back("PATH=" + pfad);
    umgebung.push_back("PYTHONIOENCODING=utf-8");
    befehl.umgebung = std::move(umgebung);
    befehl.eingabe_leer = true;
    return befehl;
}

Ergebnis<simdjson::dom::element> antwort_lesen(simdjson::dom::parser& leser, const std::string& text) {
    simdjson::dom::element wurzel;
    auto fehler = leser.parse(text).get(wurzel);
    // "duration" takes any number: one beyond the parser's ranges must not
    // cost the whole listing. The parser keeps its own copy of the text.
    if (fehler == simdjson::NUMBER_ERROR)
        if (const auto ersetzt = json::zahlen_in_reichweite(text))
            fehler = leser.parse(ersetzt->data(), ersetzt->size()).get(wurzel);
    if (fehler)
        return Ergebnis<simdjson::dom::element>::falsch(std::string("Antwort von yt-dlp nicht lesbar: ") +
                                                        simdjson::error_message(fehler));
    return Ergebnis<simdjson::dom::element>::ok(wurzel);
}

Ergebnis<Dokument> antwort_lesen(const std::string& text) {
    // The parser sits on the heap so that moving the Dokument moves only the pointer, and `wurzel`
    // keeps referring to a parser that stayed in place.
    Dokument d{std::make_unique<simdjson::dom::parser>(), {}};
    auto wurzel = antwort_lesen(*d.leser, text);
    if (!wurzel) return Ergebnis<Dokument>::falsch(std::move(wurzel.fehler));
    d.wurzel = *wurzel;
    return Ergebnis<Dokument>::ok(std::move(d));
}

namespace {

Ergebnis<std::string> listing_ausgabe(const std::filesystem::path& daten, const std::vector<std::string>& extra,
                                      const std::string& adresse) {
    system::Startangaben befehl = yt_dlp_befehl(daten);
    // "-J" gives the whole listing as one JSON document, which is what antwort_lesen expects;
    // "--flat-playlist" lists the entries without resolving each video.
    for (const char* a : {"--flat-playlist", "-J", "--ignore-no-formats-error", "--extractor-args",
                          "youtubetab:approximate_date"})
        befehl.argumente.emplace_back(a);
    befehl.argumente.insert(befehl.argumente.end(), extra.begin(), extra.end());
    befehl.argumente.push_back(adresse);
    befehl.eingabe_leer = true;
    auto lauf = system::ausfuehren_und_sammeln(befehl);
    if (!lauf) return Ergebnis<std::string>::falsch(lauf.fehler);
    // A non-zero exit discards the output, even if some was written.
    if (lauf->code != 0) return Ergebnis<std::string>::falsch(fehlertext(lauf->fehler));
    return Ergebnis<std::string>::ok(std::move(lauf->ausgabe));
}

}  // namespace

Ergebnis<Dokument> yt_dlp_json(const std::filesystem::path& daten,
                               const std::vector<std::string>& extra, const std::string& adresse) {
    auto ausgabe = listing_ausgabe(daten, extra, adresse);
    if (!ausgabe) return Ergebnis<Dokument>::falsch(std::move(ausgabe.fehler));
    return antwort_lesen(*ausgabe);
}

Ergebnis<simdjson::dom::element> yt_dlp_json(simdjson::dom::parser& leser, const std::filesystem::path& daten,
                                             const std::vector<std::string>& extra, const std::string& adresse) {
    auto ausgabe = listing_ausgabe(daten, extra, adresse);
    if (!ausgabe) return Ergebnis<simdjson::dom::element>::falsch(std::move(ausgabe.fehler));
    // `ausgabe` ends with this function; the element stays usable because it refers to the
    // parser's memory, not to this text.
    return antwort_lesen(leser, *ausgabe);
}

namespace {

// The last line holding "ERROR", else the last line; nullopt when there are none.
std::optional<std::string_view> gewaehlte_zeile(std::string_view text) {
    std::optional<std::string_view> letzte, letzte_fehler;
    std::size_t anfang = 0;
    while (anfang < text.size()) {
        std::size_t ende = text.find('\n', anfang);
        // Taken before `ende` is clamped: a last line without a line feed sets this to the text's
        // size and ends the loop. A final line feed does too, so it adds no empty last line.
        const std::size_t naechste = ende == std::string_view::npos ? text.size() : ende + 1;
        if (ende == std::string_view::npos) ende = text.size();
        std::string_view zeile = text.substr(anfang, ende - anfang);
        if (ende < text.size() && zeile.ends_with('\r')) zeile.remove_suffix(1);
        letzte = zeile;
        if (zeile.find("ERROR") != std::string_view::npos) letzte_fehler = zeile;
        anfang = naechste;
    }
    // "WARNING: a\nERROR: b\nc\n" gives "ERROR: b"; without the middle line it gives "c".
    return letzte_fehler ? letzte_fehler : letzte;
}

}  // namespace

std::string fehlertext(std::string_view text) {
    std::optional<std::string_view> zeile = gewaehlte_zeile(text);
    if (!zeile) return "unbekannter Fehler";
    // The download worker hands over raw bytes; keep the result valid UTF-8.
    const std::string sauber = system::utf8_saeubern(*zeile);
    // `rest` only views `sauber`, so each return below copies it into a new string.
    std::string_view rest = sauber;
    while (rest.starts_with("ERROR:")) rest.remove_prefix(6);
    rest = system::weiss_trimmen(rest);
    // Drops everything up to the first "] ": "ERROR: [youtube] abc: Video unavailable" has become
    // "[youtube] abc: Video unavailable" by now and ends as "abc: Video unavailable".
    if (const std::size_t klammer = rest.find("] "); klammer != std::string_view::npos)
        rest.remove_prefix(klammer + 2);
    constexpr std::size_t grenze = 220;
    // Counted in characters, not bytes: 220 stay whole, 221 are cut to 220 plus a space and the
    // ellipsis.
    if (system::zeichen_zahl(rest) <= grenze) return std::string(rest);
    return std::string(system::zeichen_anfang(rest, grenze)) + " \u2026";
}

}  // namespace zuvo::kanal
