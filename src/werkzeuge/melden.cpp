// The program's side of the download: the built-in table, the system's
// roots, and the events to every page.
#include "huelle/app.h"
#include "werkzeuge/holen.h"
#include "werkzeuge/meldung.h"

namespace zuvo {

void einrichten_melden(huelle::App& app, const std::string& paket, std::uint64_t bytes,
                       std::uint64_t gesamt) {
    huelle::ereignis_senden(app, "einrichten", einrichten_meldung(paket, bytes, gesamt));
}

Status werkzeuge_holen(huelle::App& app, const std::filesystem::path& daten) {
    return werkzeuge_holen(daten, PAKETE, std::nullopt,
                           [&app](const std::string& paket, std::uint64_t bytes,
                                  std::uint64_t gesamt) {
                               einrichten_melden(app, paket, bytes, gesamt);
                           });
}

}  // namespace zuvo
