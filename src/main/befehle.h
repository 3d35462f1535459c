#pragma once
// The page's thirteen commands: matching by name, reading the arguments, and
// answering exactly once.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "huelle/aufruf.h"

namespace zuvo {

// True when `aufruf.befehl` is one of the commands (exact bytes); the call is
// then answered, or handed to a task that answers it. False: the call is
// dropped and the shell answers with its unknown-command text.
bool befehl_verteilen(huelle::Aufruf aufruf);

// Moves the `liste` call into a task on the run time.
void liste_starten(huelle::Aufruf aufruf);

// The value after the first argument equal to `option`, lower-cased in ASCII,
// when it is one of `erlaubt`; else nullopt.
std::optional<std::string> option_wert(const std::vector<std::string>& argumente, std::string_view option,
                                       const std::array<std::string_view, 2>& erlaubt);

// The reply of `vorgaben` for these process arguments: {"theme":…,"lang":…}.
std::string vorgaben_json(const std::vector<std::string>& argumente);

}  // namespace zuvo
