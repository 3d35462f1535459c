// The permission check of the shell commands and the routing of every call.
#include "huelle/argumente.h"
#include "huelle/inneres.h"

namespace zuvo::huelle {

namespace {

bool erlaubt(const Kontext& k, const std::string& fenster, const std::string& befehl) {
    for (const auto& e : k.erlaubnisse)
        if (e.fenster == fenster && e.befehl == befehl) return true;
    return false;
}

}  // namespace

void aufruf_verteilen(Aufruf aufruf) {
    App& app = *aufruf.app;
    auto& in = *app.inneres;
    if (aufruf.befehl.starts_with("plugin:")) {
        if (!erlaubt(in.kontext, in.fenster.label, aufruf.befehl)) {
            ablehnen(aufruf, "Befehl " + aufruf.befehl + " ist nicht erlaubt");
            return;
        }
        if (ereignis_befehl(aufruf)) return;
        for (auto& p : in.baumeister.plugins) {
            auto it = p.befehle.find(aufruf.befehl);
            if (it != p.befehle.end()) {
                it->second(std::move(aufruf));
                return;
            }
        }
        ablehnen(aufruf, "Befehl " + aufruf.befehl + " bietet diese Hülle nicht an");
        return;
    }
    // The handler owns the call; keep the way back for a call it does not know.
    Aufruf rest{aufruf.befehl, {}, false, aufruf.weg, &app};
    bool erledigt = in.baumeister.aufruf_handler && in.baumeister.aufruf_handler(std::move(aufruf));
    if (!erledigt) ablehnen(rest, text_unbekannter_befehl(rest.befehl));
}

}  // namespace zuvo::huelle
