/*
 * Translates the sign-in setting into yt-dlp cookie arguments and tries such arguments out. The
 * setting is matched against "datei" and a fixed set of browser names; no match means an empty
 * list, so yt-dlp runs without cookies. The test takes the arguments as given and does not read
 * the setting itself.
 */
#include "kanal/anmeldung.h"

#include <array>
#include <string_view>
#include <system_error>

#include "kanal/plattform.h"
#include "kanal/yt_dlp.h"
#include "main/einstellungen.h"
#include "main/zustand.h"

namespace zuvo::kanal {

std::vector<std::string> anmelde_argumente_fuer(const std::string& anmeldung,
                                                const std::filesystem::path& daten) {
    if (anmeldung == "datei") {
        const std::filesystem::path datei = daten / "cookies.txt";
        std::error_code fehler;
        // Follows links; an unreachable target or an access error counts as no file.
        if (std::filesystem::is_regular_file(datei, fehler)) return {"--cookies", datei.string()};
        return {};
    }
    // Only a name from this list reaches the command line: "firefox" gives --cookies-from-browser
    // firefox, while "Firefox" or an empty setting gives nothing.
    constexpr std::array<std::string_view, 5> browser = {"edge", "brave", "opera", "chrome",
                                                         "firefox"};
    for (std::string_view b : browser)
        if (anmeldung == b) return {"--cookies-from-browser", anmeldung};
    return {};
}

std::vector<std::string> anmelde_argumente(const Zustand& z) {
    return anmelde_argumente_fuer(einstellungen_lesen(z).anmeldung, z.daten);
}

AnmeldeTest anmeldung_pruefen(const std::filesystem::path& daten,
                              const std::vector<std::string>& argumente) {
    std::vector<std::string> extra = argumente;
    // One entry is enough to show that the history can be read, so the rest of the feed is not
    // asked for.
    extra.emplace_back("--playlist-items");
    extra.emplace_back("1");
    auto antwort = yt_dlp_json(daten, extra, adresse_verlauf());
    if (!antwort) return AnmeldeTest{false, antwort.fehler};
    return AnmeldeTest{true, ""};
}

}  // namespace zuvo::kanal
