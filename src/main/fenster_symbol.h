#pragma once
// The plug-in "fenster-symbol": gives the window the program's own icon at the
// sizes that fit its scale factor, when it is ready and whenever the scale
// factor changes.
#include "huelle/app.h"

namespace zuvo {

huelle::Plugin fenster_symbol_plugin();

void fenster_symbol_bei_bereit(huelle::Fenster& f);
// Acts only on a changed scale factor of a window that exists.
void fenster_symbol_bei_ereignis(huelle::App& app, const huelle::Laufereignis& e);

// Sets the big and the small icon from the embedded icon file; on any failure
// the window keeps the icons it has.
void fenster_symbol_setzen(huelle::Fenster& f);

}  // namespace zuvo
