// The commands `cookies_uebernehmen` and `anmeldung_loeschen`.
#include "main/befehlskoerper.h"
#include "main/cookies.h"

namespace zuvo {

// Success has no data to return, so the reply is the JSON literal null; a failure passes its text
// on.
Ergebnis<std::string> befehl_cookies_uebernehmen(Zustand& z, const std::string& pfad) {
    Status s = cookies_uebernehmen(z, pfad);
    if (!s) return Ergebnis<std::string>::falsch(std::move(s.fehler));
    return Ergebnis<std::string>::ok("null");
}

// `anmeldung_loeschen` gives no status here, so this command always succeeds.
Ergebnis<std::string> befehl_anmeldung_loeschen(Zustand& z) {
    anmeldung_loeschen(z);
    return Ergebnis<std::string>::ok("null");
}

}  // namespace zuvo
