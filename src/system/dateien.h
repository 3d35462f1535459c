#pragma once
// Whole-file reading and writing.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "system/ergebnis.h"

namespace zuvo::system {

// The whole file. Errors: "<path>: <system text>".
Ergebnis<std::string> datei_lesen(const std::filesystem::path& pfad);

// Creates or truncates `pfad` and writes `inhalt`; the file gets `modus` also
// when it existed before.
Status datei_schreiben(const std::filesystem::path& pfad, std::string_view inhalt, mode_t modus = 0644);

// Writes `inhalt` to `temp`, then renames it onto `ziel`, so `ziel` holds
// either the old or the whole new text. A failed write leaves `ziel` as it
// was (the temporary file may stay; the next write replaces it).
Status datei_ersetzen(const std::filesystem::path& ziel, const std::filesystem::path& temp,
                      std::string_view inhalt, mode_t modus = 0644);

}  // namespace zuvo::system
