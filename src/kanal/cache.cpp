/*
 * Keeps the last listing of a channel as a JSON file and gives it back either as records or as
 * finished reply text. The address determines the file name, and the same address is stored inside
 * the file. Reading for a reply first tries to pass the bytes through unchanged and parses only
 * when that fails. Writing goes through a temporary file that is renamed at the end.
 */
#include "kanal/cache.h"

#include <unicode/utf8.h>

#include <random>
#include <string>
#include <system_error>

#include "kanal/kanal_json.h"
#include "kanal/plattform.h"
#include "kanal/zeichen.h"
#include "system/datei.h"
#include "system/prozess.h"

namespace zuvo::kanal {

std::filesystem::path cache_pfad(const std::filesystem::path& daten, std::string_view adresse) {
    while (adresse.starts_with(kanonischer_anfang)) adresse.remove_prefix(kanonischer_anfang.size());
    std::string name;
    name.reserve(adresse.size() + 5);
    const auto* s = reinterpret_cast<const uint8_t*>(adresse.data());
    const auto n = static_cast<int32_t>(adresse.size());
    // Letters, digits and '-' keep their bytes; any other code point or ill-formed sequence
    // becomes one '_'. Different addresses can therefore share a file name, which is why
    // cache_antwort compares the stored address. The name never grows beyond the address plus
    // ".json".
    for (int32_t i = 0; i < n;) {
        const int32_t anfang = i;
        UChar32 c;
        U8_NEXT(s, i, n, c);
        if (c == '-' || (c >= 0 && ist_buchstabe_oder_ziffer(c)))
            name.append(adresse.data() + anfang, static_cast<std::size_t>(i - anfang));
        else
            name.push_back('_');
    }
    name += ".json";
    return daten / "listen" / name;
}

// Does not compare addresses; a caller that needs a certain channel must look at `adresse` in the
// result.
std::optional<Kanal> cache_lesen(const std::filesystem::path& pfad) {
    auto datei = system::datei_zum_lesen(pfad);
    if (!datei) return std::nullopt;
    auto kanal = kanal_deserialisieren(system::alles_lesen(datei->fd));
    if (!kanal) return std::nullopt;
    return std::move(*kanal.wert);
}

std::optional<std::string> cache_antwort(const std::filesystem::path& pfad, std::string_view adresse) {
    auto datei = system::datei_zum_lesen(pfad);
    if (!datei) return std::nullopt;
    std::string text = system::alles_lesen(datei->fd);
    if (in_eigener_form(text, adresse)) return text;
    auto kanal = kanal_deserialisieren(text);
    if (!kanal || kanal->adresse != adresse) return std::nullopt;
    return kanal_serialisieren(*kanal);
}

namespace {

// Two listings of one channel may write at once: each gets its own temporary name.
std::filesystem::path temporaerer_pfad(const std::filesystem::path& pfad) {
    // One generator per thread, seeded once, so concurrent writers share no state and need no
    // lock.
    thread_local std::mt19937_64 zufall{std::random_device{}()};
    std::filesystem::path p = pfad;
    p += ".tmp" + std::to_string(zufall());
    return p;
}

bool schreiben(const std::filesystem::path& pfad, const std::string& text) {
    auto datei = system::datei_anlegen(pfad);
    if (!datei) return false;
    const bool geschrieben = static_cast<bool>(system::datei_schreiben(*datei, text.data(), text.size()));
    // Closing comes first in the expression, so the file is closed even after a failed write;
    // success needs both.
    return static_cast<bool>(system::datei_schliessen(*datei)) && geschrieben;
}

}  // namespace

void cache_schreiben(const std::filesystem::path& pfad, const Kanal& kanal) {
    std::error_code fehler;
    // A failure here is not examined, since creating the temporary file in that folder then fails
    // too.
    std::filesystem::create_directories(pfad.parent_path(), fehler);
    const std::filesystem::path temp = temporaerer_pfad(pfad);
    if (schreiben(temp, kanal_serialisieren(kanal))) {
        std::filesystem::rename(temp, pfad, fehler);
        if (!fehler) return;
    }
    // Reached when writing or renaming failed: the old listing stays in place and only the
    // temporary file goes.
    std::filesystem::remove(temp, fehler);
}

}  // namespace zuvo::kanal
