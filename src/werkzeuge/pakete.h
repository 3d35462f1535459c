#pragma once
// The tool table and the tools folder with the names of everything that the
// provisioning puts into it.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace zuvo {

// How a package file holds its tools.
enum class Archivart { Keins, Zip, TarXz };

// One row of the tool table.
struct Paket {
    std::string bezeichnung;            // tool name, space, pinned version
    std::string quelle;                 // https address of the package file
    std::string sha256;                 // expected digest, 64 lower-case hex digits
    std::vector<std::string> dateien;   // base names of the members to take out
    std::string pruefdatei;             // present as a file: the package is installed
    Archivart art = Archivart::Keins;   // Keins: the package is the tool file itself
};

// The three packages, always handled in this order.
extern const std::array<Paket, 3> PAKETE;

inline constexpr const char* WERKZEUGORDNER = "werkzeuge";

std::filesystem::path werkzeugordner(const std::filesystem::path& daten);

// A tool's file name on this platform ("yt-dlp" → "yt-dlp" here, "yt-dlp.exe" on Windows).
std::string programmname(const std::string& basis);

// The whole package while it arrives, and one member while it is taken out.
std::string download_name(const std::string& pruefdatei);
std::string neu_name(const std::string& basis);

// True when the `pruefdatei` of every row is an existing file (links followed).
bool werkzeuge_vorhanden(const std::filesystem::path& daten);

}  // namespace zuvo
