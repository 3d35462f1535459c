/*
 * Walks the target folder and its sub-folders with an explicit stack and collects the video ids
 * that the file names carry. Each entry that is no folder goes through the name check; folders go
 * back on the stack. The ids are sorted and made unique at the end.
 */
#include "laden/vorhanden.h"

#include <algorithm>
#include <array>
#include <set>

#include "kanal/zeichen.h"
#include "system/ordnerlauf.h"

namespace zuvo {

namespace {

constexpr std::size_t id_laenge = 11;
constexpr std::array<std::string_view, 5> endungen = {"webm", "mp4", "mkv", "m4a", "mov"};

char klein(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only ASCII letters count as upper and lower case of each other.
bool bekannte_endung(std::string_view endung) {
    // The size check comes first, since `std::equal` reads as many characters from `endung` as `e`
    // has. Only `b` is lowered, so new entries in `endungen` must be lower case.
    return std::any_of(endungen.begin(), endungen.end(), [&](std::string_view e) {
        return e.size() == endung.size() &&
               std::equal(e.begin(), e.end(), endung.begin(), [](char a, char b) { return a == klein(b); });
    });
}

}  // namespace

std::optional<std::string> video_id_aus_name(std::string_view name) {
    const auto punkt = name.rfind('.');
    if (punkt == std::string_view::npos || !bekannte_endung(name.substr(punkt + 1))) return std::nullopt;
    const std::string_view stamm = name.substr(0, punkt);
    const auto klammer = stamm.rfind('[');
    // For "Titel [abcdefghijk].mkv" the stem has 19 bytes and the bracket sits at 6; 19 - 6 = 13,
    // the id plus its two brackets.
    if (klammer == std::string_view::npos || !stamm.ends_with(']') ||
        stamm.size() - klammer != id_laenge + 2)
        return std::nullopt;
    const std::string_view id = stamm.substr(klammer + 1, id_laenge);
    if (!std::all_of(id.begin(), id.end(), kanal::ist_id_zeichen)) return std::nullopt;
    return std::string(id);
}

std::vector<std::string> vorhandene_suchen(const std::filesystem::path& ziel) {
    std::vector<std::filesystem::path> stapel{ziel};
    std::set<system::Ordnerkennung> besucht;
    std::vector<std::string> ids;  // short enough to need no allocation each
    while (!stapel.empty()) {
        // Moved out of the stack before the read, because the callback pushes to `stapel` while it
        // still uses `ordner`.
        const std::filesystem::path ordner = std::move(stapel.back());
        stapel.pop_back();
        system::ordner_lesen(
            ordner,
            // A link back to an enclosing folder would otherwise never end.
            [&](const system::Ordnerkennung& kennung) { return besucht.insert(kennung).second; },
            [&](std::string_view name, bool ist_ordner) {
                if (ist_ordner)
                    stapel.push_back(ordner / name);
                else if (auto id = video_id_aus_name(name))
                    ids.push_back(std::move(*id));
            });
    }
    // `std::unique` drops only equal neighbours, so the sort must come first.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

}  // namespace zuvo
