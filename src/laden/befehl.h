#pragma once
// The yt-dlp command line of one download.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "system/prozess.h"

namespace zuvo {

// Byte for byte: "ton" (M4A audio only), "schnitt" (H.264 and M4A into MP4),
// anything else the best video and audio into Matroska.
std::vector<std::string> qualitaets_argumente(std::string_view qualitaet);

// The watch page of one video; the id is percent-encoded, so that "&", "?"
// or "#" in it cannot add query parts (a playlist) to the address.
std::string watch_adresse(std::string_view id);

// The base command line of every yt-dlp run, then the download arguments:
// line-wise progress and file lines, the output template in `ziel`, the
// quality, the sign-in arguments and the watch page last. Touches no file.
system::Startangaben lade_befehl(const std::filesystem::path& daten, const std::filesystem::path& ziel,
                                 std::string_view qualitaet, const std::vector<std::string>& anmeldung,
                                 std::string_view id);

}  // namespace zuvo
