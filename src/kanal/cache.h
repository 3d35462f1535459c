#pragma once
// The last listing of each channel, one file per channel under daten/listen.
// Every failure is silent: a missing or broken file is simply no listing.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "kanal/kanal.h"

namespace zuvo::kanal {

// The file for a normalised channel address. Touches no file.
std::filesystem::path cache_pfad(const std::filesystem::path& daten, std::string_view adresse);

// The stored Kanal as it stands, or nothing.
std::optional<Kanal> cache_lesen(const std::filesystem::path& pfad);

// The reply for `adresse` from its file: the file itself when it is in the
// writer's own form (the usual case: we wrote it), else the stored Kanal
// written anew; nothing when the file is missing, broken or of another address.
std::optional<std::string> cache_antwort(const std::filesystem::path& pfad, std::string_view adresse);

// Written beside the target and renamed over it, so a reader never meets a
// half-written file; errors are ignored.
void cache_schreiben(const std::filesystem::path& pfad, const Kanal& kanal);

}  // namespace zuvo::kanal
