/*
 * Assembles the yt-dlp command line for one download: the base command, then output and naming
 * options, quality, sign-in arguments and the video's address. Progress and the finished file's
 * path are printed with the prefixes "ZUVO|" and "ZUVODATEI|", which tell these lines apart from
 * other output.
 */
#include "laden/befehl.h"

#include "kanal/plattform.h"
#include "kanal/yt_dlp.h"

namespace zuvo {

namespace {

bool unreserviert(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

// Works byte by byte: "a&b" becomes "a%26b", as "&" is 0x26 and its two halves index `hex`.
std::string prozent_kodieren(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string aus;
    for (char zeichen : text) {
        // Unsigned, because a negative char would shift to a negative index into `hex`.
        auto c = static_cast<unsigned char>(zeichen);
        if (unreserviert(c)) {
            aus.push_back(zeichen);
        } else {
            aus.push_back('%');
            aus.push_back(hex[c >> 4]);
            aus.push_back(hex[c & 0x0F]);
        }
    }
    return aus;
}

}  // namespace

std::vector<std::string> qualitaets_argumente(std::string_view qualitaet) {
    if (qualitaet == "ton") return {"-f", "ba[ext=m4a]/ba/b", "-x", "--audio-format", "m4a"};
    if (qualitaet == "schnitt")
        return {"-f", "bv*+ba/b", "-S", "vcodec:h264,res,acodec:m4a", "--merge-output-format", "mp4"};
    // Any other value, the empty one included, ends here. In the format strings "/" separates
    // fallbacks, tried from left to right.
    return {"-f", "bv*+ba/b", "--merge-output-format", "mkv"};
}

std::string watch_adresse(std::string_view id) {
    return std::string(kanal::kanonischer_anfang) + "watch?v=" + prozent_kodieren(id);
}

system::Startangaben lade_befehl(const std::filesystem::path& daten, const std::filesystem::path& ziel,
                                 std::string_view qualitaet, const std::vector<std::string>& anmeldung,
                                 std::string_view id) {
    system::Startangaben befehl = kanal::yt_dlp_befehl(daten);
    // A reference, so the inserts below extend `befehl` itself. In the file name the title is cut
    // to 150 bytes, and the id keeps videos with equal date and title apart.
    auto& a = befehl.argumente;
    // "--print" makes yt-dlp quiet, which also silences the progress
    // template; "--progress" brings the "ZUVO|" lines back.
    a.insert(a.end(), {"--newline", "--progress", "--progress-template",
                       "download:ZUVO|%(progress._percent_str)s|%(progress._speed_str)s|%(progress._eta_str)s",
                       "--print", "after_move:ZUVODATEI|%(filepath)s", "--embed-metadata", "--embed-thumbnail",
                       "--no-overwrites", "--continue", "--windows-filenames", "-P", ziel.string(), "-o",
                       "%(upload_date>%Y-%m-%d)s %(title).150B [%(id)s].%(ext)s"});
    const auto qualitaet_argumente = qualitaets_argumente(qualitaet);
    a.insert(a.end(), qualitaet_argumente.begin(), qualitaet_argumente.end());
    a.insert(a.end(), anmeldung.begin(), anmeldung.end());
    a.push_back(watch_adresse(id));
    return befehl;
}

}  // namespace zuvo
