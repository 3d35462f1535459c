#pragma once
// One Brotli stream (RFC 7932) at the highest quality: page files are packed
// once at build time, so the slow setting costs nothing at run time.
#include <cstdint>
#include <span>
#include <vector>

#include "system/ergebnis.h"

namespace zuvo::werkzeug {

Ergebnis<std::vector<std::uint8_t>> brotli_packen(std::span<const std::uint8_t> roh);

}  // namespace zuvo::werkzeug
