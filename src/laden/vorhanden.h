#pragma once
// Which videos the target folder already holds, told by the file names that
// the download's output template gives: "… [id].ext".
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zuvo {

// The id of a downloaded video's file name: the stem ends with "[" (its last),
// 11 id characters and "]"; the extension, in any letter case, is one of
// webm, mp4, mkv, m4a, mov.
std::optional<std::string> video_id_aus_name(std::string_view name);

// Every id found below `ziel`, each once, in no particular order. Folders and
// entries that cannot be read are skipped; a folder reached again through a
// link is not walked twice. Blocks for the whole walk.
std::vector<std::string> vorhandene_suchen(const std::filesystem::path& ziel);

}  // namespace zuvo
