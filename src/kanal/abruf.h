#pragma once
// A whole channel listed with yt-dlp (three tabs, the uploads playlist when
// signed in, the playlists tab) and merged by video id; one playlist's members.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kanal/kanal.h"
#include "kanal/videokarte.h"
#include "kanal/yt_dlp.h"
#include "system/ergebnis.h"

namespace zuvo::kanal {

// One listing query for an address, parsed with the listing's one parser
// (the element lives until its next parse); yt_dlp_json in the program.
using Abfrage = std::function<Ergebnis<simdjson::dom::element>(simdjson::dom::parser& leser,
                                                               const std::string& adresse)>;

// Blocks for up to five yt-dlp runs, one after another.
Ergebnis<Kanal> kanal_abrufen(const std::filesystem::path& daten,
                              const std::vector<std::string>& argumente,
                              const std::string& adresse);

// kanal_abrufen over any query; `angemeldet` says whether sign-in arguments exist.
Ergebnis<Kanal> kanal_zusammenstellen(const Abfrage& abfrage, bool angemeldet,
                                      const std::string& adresse);

// The ids of the playlist's members, in listing order.
Ergebnis<std::vector<std::string>> playlist_abrufen(const std::filesystem::path& daten,
                                                    const std::vector<std::string>& argumente,
                                                    const std::string& id);

// Each id of `reihenfolge` in turn, moved out of `karte`; ids not in it are passed over.
std::vector<Video> videos_in_reihenfolge(const std::vector<std::string>& reihenfolge, Videokarte& karte);

}  // namespace zuvo::kanal
