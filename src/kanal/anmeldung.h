#pragma once
// Sign-in for yt-dlp through cookies (a browser's or our imported file), and
// the test that asks for the first entry of the watch-history feed.
#include <filesystem>
#include <string>
#include <vector>

#include "kanal/kanal.h"

namespace zuvo {
struct Zustand;
}

namespace zuvo::kanal {

// From the setting `anmeldung`, looked at afresh each call: none or two arguments.
std::vector<std::string> anmelde_argumente(const Zustand& z);

// The same rule on a settings value and data folder, without the shared state.
std::vector<std::string> anmelde_argumente_fuer(const std::string& anmeldung,
                                                const std::filesystem::path& daten);

// Blocks until yt-dlp has ended; every failure becomes `ok` false with its text.
AnmeldeTest anmeldung_pruefen(const std::filesystem::path& daten,
                              const std::vector<std::string>& argumente);

}  // namespace zuvo::kanal
