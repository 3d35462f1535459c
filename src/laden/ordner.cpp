#include "laden/ordner.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "system/utf8.h"

namespace zuvo {

namespace {

constexpr std::size_t hoechstzeichen = 80;
constexpr std::size_t hoechstbytes = 255;

bool ersetzen(UChar32 z) {
    return std::u32string_view(U"\\/:*?\"<>|").find(static_cast<char32_t>(z)) != std::u32string_view::npos ||
           z <= 0x1F || (z >= 0x7F && z <= 0x9F);
}

// Steps 1 and 2: forbidden and control characters become blanks, runs of
// white space one blank, none at the ends. `text` is valid UTF-8.
std::string ersetzen_und_zusammenziehen(std::string_view text) {
    std::string aus;
    aus.reserve(text.size());
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto n = static_cast<int32_t>(text.size());
    bool luecke = false;
    for (int32_t i = 0; i < n;) {
        const int32_t anfang = i;
        UChar32 z;
        U8_NEXT(s, i, n, z);
        if (ersetzen(z) || u_isUWhiteSpace(z)) {
            luecke = true;
            continue;
        }
        if (luecke && !aus.empty()) aus.push_back(' ');
        luecke = false;
        aus.append(text.data() + anfang, static_cast<std::size_t>(i - anfang));
    }
    return aus;
}

// The longest front that fits into `bytes` without splitting a character.
std::string_view auf_bytes_kuerzen(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    std::size_t ende = bytes;
    while (ende > 0 && (static_cast<unsigned char>(text[ende]) & 0xC0) == 0x80) --ende;
    return text.substr(0, ende);
}

}  // namespace

std::string ordner_saeubern(std::string_view name) {
    const std::string text = ersetzen_und_zusammenziehen(system::utf8_saeubern(name));
    std::string_view rest = text;
    while (!rest.empty() && rest.back() == '.') rest.remove_suffix(1);
    rest = system::weiss_trimmen(rest);
    rest = system::weiss_trimmen(system::zeichen_anfang(rest, hoechstzeichen));
    rest = system::weiss_trimmen(auf_bytes_kuerzen(rest, hoechstbytes));
    // "." and ".." would name this folder or its parent.
    if (rest.find_first_not_of('.') == std::string_view::npos) return "";
    return std::string(rest);
}

std::filesystem::path zielordner(const std::filesystem::path& ziel, const std::string& ordner) {
    if (ordner.empty()) return ziel;
    return ziel / ordner_saeubern(ordner);
}

}  // namespace zuvo
