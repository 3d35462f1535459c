/*
 * Repairs, trims, counts, cuts and appends UTF-8 text. Repairing and trimming decode with ICU's
 * macros, which move an index over one sequence and give a negative code point for a malformed
 * one. Counting and cutting only look for bytes that are not continuation bytes (10xxxxxx), so
 * they rely on valid text.
 */
#include "system/utf8.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace zuvo::system {

void zeichen_anhaengen(std::string& ziel, char32_t zeichen) {
    char puffer[4];
    int32_t laenge = 0;
    UBool fehler = false;
    // Sets `fehler` for a surrogate or a value above 0x10FFFF; `ziel` then stays as it was.
    U8_APPEND(puffer, laenge, 4, static_cast<UChar32>(zeichen), fehler);
    if (!fehler) ziel.append(puffer, static_cast<std::size_t>(laenge));
}

std::string utf8_saeubern(std::string_view text) {
    std::string aus;
    aus.reserve(text.size());
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto n = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < n) {
        const int32_t anfang = i;
        UChar32 c;
        U8_NEXT(s, i, n, c);
        if (c < 0)
            zeichen_anhaengen(aus, 0xFFFD);
        else
            aus.append(text.data() + anfang, static_cast<std::size_t>(i - anfang));
    }
    return aus;
}

std::string_view weiss_trimmen(std::string_view text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    auto n = static_cast<int32_t>(text.size());
    int32_t anfang = 0;
    while (anfang < n) {
        int32_t i = anfang;
        UChar32 c;
        U8_NEXT(s, i, n, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        anfang = i;
    }
    // Text of white space alone arrives with anfang == n, so this loop is skipped and the view is
    // empty.
    while (n > anfang) {
        int32_t i = n;
        UChar32 c;
        U8_PREV(s, anfang, i, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        n = i;
    }
    return text.substr(static_cast<std::size_t>(anfang), static_cast<std::size_t>(n - anfang));
}

std::size_t zeichen_zahl(std::string_view text) {
    std::size_t zahl = 0;
    for (char b : text)
        if ((static_cast<unsigned char>(b) & 0xC0) != 0x80) ++zahl;
    return zahl;
}

std::string_view zeichen_anfang(std::string_view text, std::size_t anzahl) {
    std::size_t zahl = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // For "aäb" and `anzahl` 2, code points start at bytes 0, 1 and 3; at byte 3 `zahl` is 2,
        // so the first 3 bytes are returned.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (zahl == anzahl) return text.substr(0, i);
            ++zahl;
        }
    }
    return text;
}

}  // namespace zuvo::system
