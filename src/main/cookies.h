#pragma once
// The imported cookie file that yt-dlp signs in with, and its removal.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "system/ergebnis.h"

namespace zuvo {

struct Zustand;

inline constexpr std::string_view text_nicht_lesbar = "Die Datei ließ sich nicht lesen.";
inline constexpr std::string_view text_keine_cookies = "Das ist keine cookies.txt von YouTube.";

// <daten>/cookies.txt
std::filesystem::path cookie_datei(const std::filesystem::path& daten);

// The text to store for the bytes of a picked file: after leading byte order
// marks and white space, either a JSON cookie export ("[" …) converted to
// Netscape lines under a header, or a Netscape file with CR LF made LF. It
// must name the platform's domain and hold a TAB. Fails with one of the two
// texts above.
Ergebnis<std::string> cookies_text(std::string_view inhalt);

// The expiry field of a converted cookie: cut towards zero and limited to
// the range of int64.
std::int64_t ablauf_sekunden(double wert);

// Reads the file at `pfad` (a regular file only), stores its text as the
// cookie file (mode 0600, replaced as a whole) and switches the sign-in to
// "datei". A refused or unwritable file changes nothing.
Status cookies_uebernehmen(Zustand& z, const std::string& pfad);

// Removes the cookie file (failures ignored) and switches the sign-in off.
void anmeldung_loeschen(Zustand& z);

}  // namespace zuvo
