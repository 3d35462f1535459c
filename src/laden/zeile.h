#pragma once
// One line of yt-dlp's standard output during a download, as the progress
// and print templates of the download command make it print them.
#include <string>
#include <string_view>
#include <variant>

namespace zuvo {

struct Fortschritt {
    double prozent = 0.0;  // may be inf or nan when yt-dlp printed such a word
    std::string info;      // speed and remaining time for the user, or ""
};

struct Dateimeldung {
    std::string pfad;  // the finished file, as yt-dlp printed it
};

using Zeileninhalt = std::variant<std::monostate, Fortschritt, Dateimeldung>;

inline constexpr std::string_view zusammensetzen_info = "setzt Bild und Ton zusammen …";

// A line without its line break.
Zeileninhalt zeile_auswerten(std::string_view zeile);

}  // namespace zuvo
