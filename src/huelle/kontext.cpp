/*
 * Answers two questions about the generated context: which embedded file belongs to a path, and
 * how the policy directives read as one header text.
 */
#include "huelle/kontext.h"

namespace zuvo::huelle {

const Seitendatei* seitendatei(const Kontext& k, std::string_view pfad) {
    // The returned pointer refers into the table behind k.dateien, so it is valid as long as that
    // table.
    for (const auto& d : k.dateien)
        if (d.pfad == pfad) return &d;
    return nullptr;
}

std::string csp_text(const Kontext& k, std::string_view zusatz_skript) {
    std::string text;
    auto anhaengen = [&](std::string_view direktive, std::string_view quellen) {
        if (!text.empty()) text += "; ";
        text += direktive;
        if (!quellen.empty()) {
            text += ' ';
            text += quellen;
        }
    };
    for (const auto& [direktive, quellen] : k.csp) {
        std::string q = quellen;
        // With "'self'" configured, the entry becomes "script-src 'self' 'sha256-…'".
        if (direktive == "script-src" && !zusatz_skript.empty()) {
            if (!q.empty()) q += ' ';
            q += zusatz_skript;
        }
        anhaengen(direktive, q);
    }
    return text;
}

}  // namespace zuvo::huelle
