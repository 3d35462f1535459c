#pragma once
// The video platform's hosts and every address form that we build.
#include <string>
#include <string_view>

namespace zuvo::kanal {

inline constexpr std::string_view plattform_domain = "youtube.com";  // also the bare host
inline constexpr std::string_view web_host = "www.youtube.com";      // the canonical web host
inline constexpr std::string_view mobil_host = "m.youtube.com";

// "https://", the canonical web host and "/".
inline constexpr std::string_view kanonischer_anfang = "https://www.youtube.com/";

inline std::string adresse_kanal_id(std::string_view id) {
    return std::string(kanonischer_anfang) + "channel/" + std::string(id);
}
inline std::string adresse_handle(std::string_view handle) {
    return std::string(kanonischer_anfang) + "@" + std::string(handle);
}
inline std::string adresse_playlist(std::string_view id) {
    return std::string(kanonischer_anfang) + "playlist?list=" + std::string(id);
}
// A channel id "UC…" becomes its uploads playlist "UU…" with the same remainder.
inline std::string adresse_uploads(std::string_view kanal_id) {
    return adresse_playlist("UU" + std::string(kanal_id.substr(2)));
}
inline std::string adresse_verlauf() { return std::string(kanonischer_anfang) + "feed/history"; }

}  // namespace zuvo::kanal
