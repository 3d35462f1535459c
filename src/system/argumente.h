#pragma once
// The process's command-line arguments, remembered before anything (the GUI
// toolkit) can change argv.
#include <string>
#include <vector>

namespace zuvo::system {

void argumente_merken(int argc, char** argv);

// The remembered arguments, the program's path first; bytes as given (an
// argument that is not valid UTF-8 is kept as it stands).
std::vector<std::string> argumente();

}  // namespace zuvo::system
