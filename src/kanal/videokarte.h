#pragma once
// The merge's map from video id to Video: the videos lie in one array in the
// order they were stored, found through an open-addressing table of their
// positions. No node and no key copy per video, unlike a node-based map.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kanal/kanal.h"

namespace zuvo::kanal {

struct Videokarte {
    std::vector<Video> werte;  // every Video stored, in the order of storing
    // 0 free, `entnommen` taken out, else the position in `werte` plus 1;
    // empty or a power of two in size, at most half occupied.
    std::vector<std::uint32_t> plaetze;
    static constexpr std::uint32_t entnommen = 0xffffffffu;
};

// Room for `anzahl` videos in all without growing.
void videokarte_reservieren(Videokarte& karte, std::size_t anzahl);

// The Video stored under `id`; when there is none, a new one with only its
// id set is stored and `second` is true. Valid until the next call.
std::pair<Video*, bool> video_platz(Videokarte& karte, std::string_view id);

// Takes the Video under `id` out of the map and gives it for the caller to
// move away; nullptr when there is none (also once it has been taken out).
Video* video_entnehmen(Videokarte& karte, std::string_view id);

}  // namespace zuvo::kanal
