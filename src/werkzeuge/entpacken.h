#pragma once
// Takes the wanted members out of a package archive into the tools folder.
#include <filesystem>
#include <string>
#include <vector>

#include "system/ergebnis.h"
#include "werkzeuge/pakete.h"

namespace zuvo {

// Regular-file members whose base name (after the last "/" or "\") is one of
// `dateien` are written to "{name}.neu" first; only when every wanted name was
// found are they renamed into place with mode 0755, `pruefdatei` last, so a
// half-unpacked package never counts as installed. The package file is left
// for the caller to delete.
Status entpacken(const std::filesystem::path& paketdatei, Archivart art,
                 const std::vector<std::string>& dateien, const std::string& pruefdatei,
                 const std::filesystem::path& ordner);

// The part of a member's name after its last "/" or "\"; empty for a folder name.
std::string basisname(std::string name);

}  // namespace zuvo
