#pragma once
// Brings the tools folder up to a tool table: download, digest check and
// installation of every package whose `pruefdatei` is missing.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "system/ergebnis.h"
#include "werkzeuge/pakete.h"

namespace zuvo {

namespace huelle {
struct App;
}

// Progress: the package's label, body bytes so far, the announced size (0: none).
using Fortschritt = std::function<void(const std::string& paket, std::uint64_t bytes,
                                       std::uint64_t gesamt)>;

inline constexpr std::size_t LESEPUFFER = 1024 * 1024;

// The first failure ends the call; packages installed before it stay.
// `ca_datei` replaces the system's root authorities when given.
Status werkzeuge_holen(const std::filesystem::path& daten, std::span<const Paket> pakete,
                       const std::optional<std::filesystem::path>& ca_datei,
                       const Fortschritt& melden);

// The program's set-up: `PAKETE`, the system's roots, events to every page.
Status werkzeuge_holen(huelle::App& app, const std::filesystem::path& daten);

// Sends the event "einrichten" with {"paket":…,"bytes":…,"gesamt":…}.
void einrichten_melden(huelle::App& app, const std::string& paket, std::uint64_t bytes,
                       std::uint64_t gesamt);

}  // namespace zuvo
