#pragma once
// Files that hold secrets or come from the user: a picked file is read only
// when it is a regular file, and a private file is replaced as a whole with
// mode 0600. Errors carry the system's own text, without the path.
#include <filesystem>
#include <string>
#include <string_view>

#include "system/ergebnis.h"

namespace zuvo::system {

// The whole file. A FIFO, device or folder is refused without waiting for a
// writer (it is opened non-blocking and checked before anything is read);
// that refusal says "keine reguläre Datei". A path holding a NUL is refused.
Ergebnis<std::string> regulaere_datei_lesen(const std::filesystem::path& pfad);

// Writes `inhalt` to "<ziel>.tmp" (mode 0600, a link there is not followed)
// and renames it onto `ziel`, so `ziel` holds either its old or the whole new
// text and is never readable by others. A failed write removes the temporary file.
Status privat_ersetzen(const std::filesystem::path& ziel, std::string_view inhalt);

// Removes a file (not a folder); every failure is ignored.
void datei_entfernen(const std::filesystem::path& pfad);

}  // namespace zuvo::system
