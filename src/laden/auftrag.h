#pragma once
// One download job of this run, the job list's JSON form and its event.
#include <string>
#include <string_view>
#include <vector>

namespace zuvo {

namespace json {
struct Schreiber;
}
namespace huelle {
struct App;
}

// The job states. "fertig", "fehler" and "abgebrochen" are final.
inline constexpr std::string_view stand_wartet = "wartet";
inline constexpr std::string_view stand_laedt = "laedt";
inline constexpr std::string_view stand_fertig = "fertig";
inline constexpr std::string_view stand_fehler = "fehler";
inline constexpr std::string_view stand_abgebrochen = "abgebrochen";

struct Auftrag {
    std::string id;      // 11 bytes
    std::string titel;   // for the page only
    std::string ordner;  // as the page sent it, cleaned when the target folder is built
    std::string stand = std::string(stand_wartet);
    double prozent = 0.0;
    std::string info;
    std::string datei;  // the finished file as yt-dlp reported it, or ""
};

// The list as a JSON array value: per job an object with the seven fields
// in declaration order; a non-finite `prozent` is written as null.
void auftraege_serialisieren(json::Schreiber& s, const std::vector<Auftrag>& liste);

// The member "auftraege" of an object being written.
void auftraege_feld_schreiben(json::Schreiber& s, const std::vector<Auftrag>& liste);

// A copy that the caller may use after the job lock is released.
inline std::vector<Auftrag> auftraege_kopieren(const std::vector<Auftrag>& liste) { return liste; }

// Sends the event "auftraege" with the whole list to every page. Call with
// the job lock held, so that events leave in the order of the changes; a
// failed delivery is dropped.
void auftraege_melden(huelle::App& app, const std::vector<Auftrag>& liste);

}  // namespace zuvo
