#pragma once
// The program's window as the X server sees it, and the close request a window
// manager would send: the tests drive the real program from outside.
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

namespace zuvo::test {

struct X_fenster {
    unsigned long id = 0;
    std::string titel;
    int x = 0, y = 0;              // top-left corner on the screen
    int breite = 0, hoehe = 0;     // inner size
    int min_breite = 0, min_hoehe = 0;  // from the size hints; 0 when none are set
    int bildschirm_breite = 0, bildschirm_hoehe = 0;
};

// One connection to the display named by $DISPLAY, held for a whole run: the
// X server resets itself whenever its last client leaves, and a program that
// connects during such a reset cannot start.
struct X_verbindung;
struct X_verbindung_schliessen {
    void operator()(X_verbindung* v) const;
};
using X_anzeige = std::unique_ptr<X_verbindung, X_verbindung_schliessen>;

// Null when the display cannot be opened.
X_anzeige anzeige_oeffnen();

// The mapped top-level window of process `pid`; nullopt while there is none.
std::optional<X_fenster> fenster_des_prozesses(X_verbindung& anzeige, pid_t pid);

// Sends WM_DELETE_WINDOW, as a window manager does when the user closes the
// window.
void schliessen_bitten(X_verbindung& anzeige, unsigned long fenster);

}  // namespace zuvo::test
