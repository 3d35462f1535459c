#pragma once
// The C++ source that defines kontext_erzeugen(): the configuration as code
// and the packed page files, the default icon and the icon file as byte arrays.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "huelle/kontext.h"

namespace zuvo::werkzeug {

struct Gepackte_datei {
    std::string pfad, typ;
    std::vector<std::uint8_t> brotli;
};

// `k`'s files and icons are ignored; they come from the other arguments.
std::string kontext_quelltext(const huelle::Kontext& k, std::span<const Gepackte_datei> dateien,
                              std::span<const std::uint8_t> standard_symbol, std::span<const std::uint8_t> ico);

// A C++ string literal of `text`; every byte outside printable ASCII, the
// quote and the backslash as a three-digit octal escape, which cannot run on
// into the next character.
std::string literal(std::string_view text);

}  // namespace zuvo::werkzeug
