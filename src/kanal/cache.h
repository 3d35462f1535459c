#pragma once
// The last listing of each channel, one file per channel under daten/listen.
// Every failure is silent: a missing or broken file is simply no listing.
#include <filesystem>
#include <optional>
#include <string_view>

#include "kanal/kanal.h"

namespace zuvo::kanal {

// The file for a normalised channel address. Touches no file.
std::filesystem::path cache_pfad(const std::filesystem::path& daten, std::string_view adresse);

// The stored Kanal as it stands, or nothing.
std::optional<Kanal> cache_lesen(const std::filesystem::path& pfad);

// Written beside the target and renamed over it, so a reader never meets a
// half-written file; errors are ignored.
void cache_schreiben(const std::filesystem::path& pfad, const Kanal& kanal);

}  // namespace zuvo::kanal
