#pragma once
// What the user typed as a channel, turned into the address of its page.
#include <optional>
#include <string>
#include <string_view>

namespace zuvo::kanal {

inline constexpr std::string_view adresse_abgelehnt =
    "Das ist keine YouTube-Kanaladresse. Beispiel: @kanalname";

// The channel page address for a handle, a channel id or a web address of a
// channel page; nullopt when the input is none of them.
std::optional<std::string> kanal_adresse(std::string_view eingabe);

}  // namespace zuvo::kanal
