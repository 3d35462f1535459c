#pragma once
// Every run of yt-dlp that reaches the platform starts from one base command
// line; the listings and the sign-in test go through one JSON query.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <simdjson.h>

#include "system/ergebnis.h"
#include "system/prozess.h"

namespace zuvo::kanal {

// Program daten/werkzeuge/yt-dlp, our environment with PATH led by the tools
// folder and PYTHONIOENCODING=utf-8, the fixed arguments, stdin from the null
// device. Touches no file.
system::Startangaben yt_dlp_befehl(const std::filesystem::path& daten);

// A parsed JSON document; the parser owns the memory that `wurzel` points into.
struct Dokument {
    std::unique_ptr<simdjson::dom::parser> leser;
    simdjson::dom::element wurzel;
};

// One whole JSON document (white space around it allowed), or
// "Antwort von yt-dlp nicht lesbar: …" with the reader's description.
Ergebnis<Dokument> antwort_lesen(const std::string& text);
// The same with the caller's parser, which a listing of several documents
// reuses; the element lives until that parser's next parse. A text with room
// for the parser's padding behind its end is parsed where it stands, else
// the parser copies it first.
Ergebnis<simdjson::dom::element> antwort_lesen(simdjson::dom::parser& leser, const std::string& text);

// Runs the flat JSON listing of `adresse` with `extra` after the fixed listing
// arguments and waits for its end. Failures: the start error, the reduced
// error output of a non-zero exit, or the unreadable answer.
Ergebnis<Dokument> yt_dlp_json(const std::filesystem::path& daten,
                               const std::vector<std::string>& extra, const std::string& adresse);
Ergebnis<simdjson::dom::element> yt_dlp_json(simdjson::dom::parser& leser, const std::filesystem::path& daten,
                                             const std::vector<std::string>& extra, const std::string& adresse);

// yt-dlp's error output reduced to one line for the user.
std::string fehlertext(std::string_view text);

}  // namespace zuvo::kanal
