#pragma once
// The bodies of the commands, each called with its arguments already read.
// Each gives the compact JSON reply or the error text for the page.
// Bodies that are not built yet live in ausstehend.cpp; a body that gets built
// moves into its own file.
#include <simdjson.h>

#include <string>

#include "huelle/app.h"
#include "main/einstellungen.h"
#include "main/zustand.h"
#include "system/ergebnis.h"

namespace zuvo {

// synchronous
Ergebnis<std::string> befehl_einstellungen_setzen(Zustand& z, const Einstellungen& einst);
Ergebnis<std::string> befehl_herunterladen(huelle::App& app, Zustand& z, simdjson::dom::array videos);
Ergebnis<std::string> befehl_stoppen(Zustand& z);
Ergebnis<std::string> befehl_aufraeumen(Zustand& z);
Ergebnis<std::string> befehl_cookies_uebernehmen(Zustand& z, const std::string& pfad);
Ergebnis<std::string> befehl_anmeldung_loeschen(Zustand& z);

// asynchronous (run on a task of the run time)
Ergebnis<std::string> befehl_kanal(Zustand& z, const std::string& eingabe, bool neu);
Ergebnis<std::string> befehl_liste(Zustand& z, const std::string& id);
Ergebnis<std::string> befehl_anmeldung_testen(Zustand& z);
Ergebnis<std::string> befehl_stand(Zustand& z);
Ergebnis<std::string> befehl_vorhanden(Zustand& z);
Ergebnis<std::string> befehl_einrichten(huelle::App& app, Zustand& z);

}  // namespace zuvo
