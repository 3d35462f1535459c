#pragma once
// UTF-8 helpers over ICU's code point properties.
#include <cstddef>
#include <string>
#include <string_view>

namespace zuvo::system {

// Every invalid byte sequence replaced by U+FFFD.
std::string utf8_saeubern(std::string_view text);

// Removes Unicode White_Space at both ends (text is valid UTF-8).
std::string_view weiss_trimmen(std::string_view text);

// Number of code points in valid UTF-8.
std::size_t zeichen_zahl(std::string_view text);

// The first `anzahl` code points of valid UTF-8.
std::string_view zeichen_anfang(std::string_view text, std::size_t anzahl);

// Appends one code point as UTF-8.
void zeichen_anhaengen(std::string& ziel, char32_t zeichen);

}  // namespace zuvo::system
