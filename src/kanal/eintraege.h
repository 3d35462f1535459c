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

// A video entry read in one pass and found worth keeping (an id of 11 bytes,
// no placeholder title), before it becomes a Video: a merge converts only
// what it takes over. Points into the parsed document.
struct Videoeintrag {
    std::string_view id;
    std::string_view titel;
    std::optional<simdjson::dom::element> duration;
    std::optional<simdjson::dom::element> upload_date;
    std::optional<simdjson::dom::element> timestamp;
    std::optional<simdjson::dom::element> availability;
    std::optional<simdjson::dom::element> live_status;
};
std::optional<Videoeintrag> videoeintrag_lesen(simdjson::dom::element eintrag);

// `art` is the requested kind: "video", "live", "short" or "uploads".
// Sets every field of `v` but its id, which the caller has set to e.id.
void video_fuellen(const Videoeintrag& e, std::string_view art, Video& v);
// A later sighting completes the first: art "video" gives way to another
// kind, an empty sicht or datum and a dauer of 0 are filled; id and titel stay.
void video_ergaenzen(Video& erstes, const Videoeintrag& spaeteres, std::string_view art);

std::optional<Video> video_aus_eintrag(simdjson::dom::element eintrag, std::string_view art);
std::vector<Video> videos_aus_json(simdjson::dom::element dokument, std::string_view art);
std::optional<Liste> liste_aus_eintrag(simdjson::dom::element eintrag);

// The UTC calendar date "JJJJ-MM-TT" of any signed 64-bit count of seconds.
std::string datum_aus_zeitstempel(std::int64_t sekunden);

}  // namespace zuvo::kanal
