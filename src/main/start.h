#pragma once
// The shell hooks of start-up and of the window's end.
#include <filesystem>

#include "huelle/app.h"
#include "system/ergebnis.h"

namespace zuvo {

// The data folder: the user's data folder joined with `kennung`, else the
// temporary folder joined with "Zuvo"; created with mode 0700. A fall-back
// folder in the temporary folder that belongs to another user is refused.
Ergebnis<std::filesystem::path> datenordner_einrichten(const std::string& kennung);

// The set-up hook: data folder, settings (defaults when unreadable), default
// target folder, registration of Zustand, and one save.
Status beim_start(huelle::App& app);

// The window hook: when the window is destroyed, the running download is
// killed and the worker takes no further job.
void bei_fensterereignis(huelle::Fenster& fenster, const huelle::Fensterereignis& ereignis);
void fenster_zerstoert(huelle::App& app);

}  // namespace zuvo
