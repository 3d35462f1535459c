/*
 * Builds the table of pinned packages and the file names used around them in the tools folder.
 * Host, ffmpeg path and digests are macros joined into the rows when the program starts. The check
 * for installed tools walks the same table, so a changed row also changes what counts as
 * installed.
 */
#include "werkzeuge/pakete.h"

#include "system/umgebung.h"

// The host, the ffmpeg build's repository and release path and the digests
// come from the build (see CMakeLists.txt beside this file).
#ifndef ZUVO_CODEHOST
#error "ZUVO_CODEHOST must be defined by the build"
#endif

namespace zuvo {

namespace {
std::string adresse(const std::string& pfad) {
    return std::string("https://") + ZUVO_CODEHOST + pfad;
}
}  // namespace

std::string programmname(const std::string& basis) {
    return basis + std::string(system::programm_endung);
}

// Filled during dynamic initialisation, so static initialisers in other source files cannot rely
// on it. For yt-dlp and deno the version stands in both label and address; raise both together
// with the digest.
const std::array<Paket, 3> PAKETE = {
    Paket{"yt-dlp 2026.10.26",
          adresse("/yt-dlp/yt-dlp/releases/download/2026.10.26/yt-dlp_linux"),
          ZUVO_SHA256_YT_DLP,
          {},
          programmname("yt-dlp"),
          Archivart::Keins},
    Paket{"ffmpeg 9.0.2",
          adresse(std::string("/") + ZUVO_FFMPEG_REPOSITORY + "/" + ZUVO_FFMPEG_PFAD),
          ZUVO_SHA256_FFMPEG,
          {programmname("ffmpeg"), programmname("ffprobe")},
          programmname("ffmpeg"),
          Archivart::TarXz},
    Paket{"deno 2.9.8",
          adresse("/denoland/deno/releases/download/v2.9.8/deno-x86_64-unknown-linux-gnu.zip"),
          ZUVO_SHA256_DENO,
          {programmname("deno")},
          programmname("deno"),
          Archivart::Zip},
};

std::filesystem::path werkzeugordner(const std::filesystem::path& daten) {
    return daten / WERKZEUGORDNER;
}

std::string download_name(const std::string& pruefdatei) { return pruefdatei + ".download"; }

std::string neu_name(const std::string& basis) { return basis + ".neu"; }

bool werkzeuge_vorhanden(const std::filesystem::path& daten) {
    const auto ordner = werkzeugordner(daten);
    for (const Paket& p : PAKETE) {
        // With an error code, a missing folder counts as not installed instead of throwing.
        std::error_code fehler;
        if (!std::filesystem::is_regular_file(ordner / p.pruefdatei, fehler)) return false;
    }
    return true;
}

}  // namespace zuvo
