#pragma once
// The program's own environment and the platform's name for programs.
#include <string>
#include <string_view>
#include <vector>

namespace zuvo::system {

// Appended to a program's base name to give its file name (Windows: ".exe").
inline constexpr std::string_view programm_endung = "";

// Our environment as "NAME=value" entries, in the order the system keeps them.
std::vector<std::string> eigene_umgebung();

}  // namespace zuvo::system
