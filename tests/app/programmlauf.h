#pragma once
// One run of the real program binary with an environment of the test's
// choosing, bounded in time: a run that does not end is killed and fails.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "system/ergebnis.h"
#include "x_fenster.h"

namespace zuvo::test {

struct Ausgang {
    int code = 0;                    // exit code, or minus the signal number
    std::string fehlerausgabe;       // all the program (and its children) wrote to stderr
    std::optional<X_fenster> fenster;  // the window as it was when the close request went out
};

// Our environment with the named variables removed and `setzen` ("NAME=value")
// added.
std::vector<std::string> umgebung_mit(const std::vector<std::string>& entfernen,
                                      const std::vector<std::string>& setzen);

// Runs `programm`. With `schliessen`, waits for its window and asks it to
// close. Fails with a text when it cannot start, when `schliessen` is asked and
// the program ends without a window, or when it (or a child holding its
// output) is still there after `frist`; then the whole process group is killed.
Ergebnis<Ausgang> laufen(const std::string& programm, const std::vector<std::string>& umgebung,
                         bool schliessen,
                         std::chrono::milliseconds frist = std::chrono::seconds(30));

}  // namespace zuvo::test
