#pragma once
// Reading zuvo.json into the application context's configuration part: package
// information, window, content-security policy, global-interface switch and
// permission set. Strict: an unknown, repeated or missing key, a wrong type or
// a permission group whose size differs from the one we ship is an error.
#include <string_view>

#include "huelle/kontext.h"
#include "system/ergebnis.h"

namespace zuvo::werkzeug {

Ergebnis<huelle::Kontext> konfiguration_lesen(std::string_view json);

}  // namespace zuvo::werkzeug
