#pragma once
// The payload of the event "einrichten".
#include <cstdint>
#include <string>

namespace zuvo {

// {"paket":…,"bytes":…,"gesamt":…}, compact, keys in this order.
std::string einrichten_meldung(const std::string& paket, std::uint64_t bytes,
                               std::uint64_t gesamt);

}  // namespace zuvo
