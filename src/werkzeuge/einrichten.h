#pragma once
// The set-up of the tools, the version query and yt-dlp's self-update. All
// three block; the commands run them on the run time's blocking pool.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "system/ergebnis.h"

namespace zuvo {

namespace huelle {
struct App;
}

// With every tool present: the self-update's result, success or error.
// Otherwise the missing tools are fetched (events through `app`); a failed
// fetch is the result, and after a fetch a failed self-update gives the
// success text "". Set-ups run one after another, so a second one finds the
// tools of the first and only updates yt-dlp.
Ergebnis<std::string> einrichten_aufgabe(huelle::App& app, const std::filesystem::path& daten);

// The same with the fetch step given (the program's is werkzeuge_holen).
Ergebnis<std::string> einrichten_aufgabe(const std::filesystem::path& daten,
                                         const std::function<Status()>& holen);

// "yt-dlp --version": standard output with invalid UTF-8 replaced and white
// space trimmed at both ends; nullopt when it cannot be started or prints
// only white space. The exit code is not looked at.
std::optional<std::string> yt_dlp_version(const std::filesystem::path& daten);

// "yt-dlp -U": the last line of standard output followed by the error output
// that holds more than white space, unchanged ("" when none); an error when
// the exit code is not 0, or the system's text when it cannot be started.
Ergebnis<std::string> yt_dlp_aktualisieren(const std::filesystem::path& daten);

// The last line of `text`, valid UTF-8 (split at LF, a CR before it dropped, a last line
// without LF counted) that holds more than Unicode white space; "" when none.
std::string letzte_zeile(std::string_view text);

}  // namespace zuvo
