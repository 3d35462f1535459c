#pragma once
// Character classes shared by the address rules and the cache file names.
#include <unicode/uchar.h>

namespace zuvo::kanal {

// A letter or number in the Unicode sense: Alphabetic, or category Nd, Nl, No.
inline bool ist_buchstabe_oder_ziffer(UChar32 c) {
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
    const auto art = u_charType(c);
    return art == U_DECIMAL_DIGIT_NUMBER || art == U_LETTER_NUMBER || art == U_OTHER_NUMBER;
}

// ASCII letter, digit, "-" or "_": the characters of channel and playlist ids.
inline bool ist_id_zeichen(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

}  // namespace zuvo::kanal
