#pragma once
// yt-dlp's loosely typed flat-listing entries turned into our records.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <simdjson.h>

#include "kanal/kanal.h"

namespace zuvo::kanal {

// `art` is the requested kind: "video", "live", "short" or "uploads".
std::optional<Video> video_aus_eintrag(simdjson::dom::element eintrag, std::string_view art);
std::vector<Video> videos_aus_json(simdjson::dom::element dokument, std::string_view art);
std::optional<Liste> liste_aus_eintrag(simdjson::dom::element eintrag);

// The UTC calendar date "JJJJ-MM-TT" of any signed 64-bit count of seconds.
std::string datum_aus_zeitstempel(std::int64_t sekunden);

}  // namespace zuvo::kanal
