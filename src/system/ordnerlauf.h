#pragma once
// Listing one folder for walks over a folder tree. Nothing here fails
// loudly: what cannot be read is left out.
#include <compare>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace zuvo::system {

// Device and inode: the same folder reached twice (through a link) has the same.
struct Ordnerkennung {
    std::uint64_t geraet = 0;
    std::uint64_t knoten = 0;
    auto operator<=>(const Ordnerkennung&) const = default;
};

// Opens `ordner` and, when `betreten` accepts its identity, calls `eintrag`
// for every entry but "." and ".." in the system's order, with whether it
// is a folder (links followed; an unreachable target is no folder). A path
// that cannot be opened as a folder (missing, no access, not a folder,
// empty) gives nothing; a read error part-way ends the listing quietly.
void ordner_lesen(const std::filesystem::path& ordner,
                  const std::function<bool(const Ordnerkennung&)>& betreten,
                  const std::function<void(std::string_view name, bool ist_ordner)>& eintrag);

}  // namespace zuvo::system
