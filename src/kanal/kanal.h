#pragma once
// The records of a channel listing: plain values, copied or moved, never shared.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zuvo::kanal {

struct Video {
    std::string id;     // the platform's video id, 11 bytes
    std::string titel;
    std::uint64_t dauer = 0;  // seconds; 0 when not given
    std::string datum;  // "JJJJ-MM-TT" or ""
    std::string art;    // "video", "live" or "short"
    std::string sicht;  // "public", "unlisted", "private" or ""
    bool operator==(const Video&) const = default;
};

struct Liste {
    std::string id;
    std::string titel;
    std::optional<std::uint64_t> anzahl;  // null when not given
    bool operator==(const Liste&) const = default;
};

struct Kanal {
    std::string adresse;  // the normalised channel address that was listed
    std::string name;
    std::string kanal_id;
    std::uint64_t abgerufen = 0;  // seconds since 1970-01-01 UTC
    std::vector<Video> videos;
    std::vector<Liste> listen;
    std::vector<std::string> hinweise;  // one note per failed listing step
    bool operator==(const Kanal&) const = default;
};

struct AnmeldeTest {
    bool ok = false;
    std::string text;  // "" when ok
    bool operator==(const AnmeldeTest&) const = default;
};

}  // namespace zuvo::kanal
