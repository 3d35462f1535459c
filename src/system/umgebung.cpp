/*
 * Copies the null-terminated environ array into strings; a null environ gives an empty list.
 */
#include "system/umgebung.h"

#include <unistd.h>

namespace zuvo::system {

std::vector<std::string> eigene_umgebung() {
    std::vector<std::string> eintraege;
    for (char** e = environ; e && *e; ++e) eintraege.emplace_back(*e);
    return eintraege;
}

}  // namespace zuvo::system
