// Command bodies that later steps build. Each answers, after its arguments
// were read, that it is not available yet; a body that gets built moves into
// its own file and leaves this table.
#include "main/befehlskoerper.h"

namespace zuvo {

namespace {

Ergebnis<std::string> noch_nicht(std::string_view befehl) {
    return Ergebnis<std::string>::falsch("Befehl " + std::string(befehl) + " ist noch nicht verfügbar");
}

}  // namespace

Ergebnis<std::string> befehl_einstellungen_setzen(Zustand&, const Einstellungen&) {
    return noch_nicht("einstellungen_setzen");
}
Ergebnis<std::string> befehl_herunterladen(huelle::App&, Zustand&, simdjson::dom::array) {
    return noch_nicht("herunterladen");
}
Ergebnis<std::string> befehl_stoppen(Zustand&) { return noch_nicht("stoppen"); }
Ergebnis<std::string> befehl_aufraeumen(Zustand&) { return noch_nicht("aufraeumen"); }
Ergebnis<std::string> befehl_cookies_uebernehmen(Zustand&, const std::string&) {
    return noch_nicht("cookies_uebernehmen");
}
Ergebnis<std::string> befehl_anmeldung_loeschen(Zustand&) { return noch_nicht("anmeldung_loeschen"); }
Ergebnis<std::string> befehl_kanal(Zustand&, const std::string&, bool) { return noch_nicht("kanal"); }
Ergebnis<std::string> befehl_liste(Zustand&, const std::string&) { return noch_nicht("liste"); }
Ergebnis<std::string> befehl_anmeldung_testen(Zustand&) { return noch_nicht("anmeldung_testen"); }
Ergebnis<std::string> befehl_stand(Zustand&) { return noch_nicht("stand"); }
Ergebnis<std::string> befehl_vorhanden(Zustand&) { return noch_nicht("vorhanden"); }
Ergebnis<std::string> befehl_einrichten(huelle::App&, Zustand&) { return noch_nicht("einrichten"); }

}  // namespace zuvo
