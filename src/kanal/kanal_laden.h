#pragma once
// The work behind the page's channel command: address, setting, cache, listing.
#include <string>

#include "kanal/kanal.h"
#include "system/ergebnis.h"

namespace zuvo {
struct Zustand;
}

namespace zuvo::kanal {

// Runs on a task of the run time; the listing itself runs on its blocking
// pool. `neu` false lets a readable cache file of this very address answer.
// The result is the reply text, the JSON of the Kanal.
Ergebnis<std::string> kanal_laden(Zustand& z, const std::string& eingabe, bool neu);

}  // namespace zuvo::kanal
