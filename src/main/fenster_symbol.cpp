#include "main/fenster_symbol.h"

#include <mutex>
#include <vector>

#include "main/ico_datei.h"

namespace zuvo {

namespace {

// The pair set last, big then small, kept only to release it when it is
// replaced. Its lock is never held together with another one. A std::mutex is
// not poisoned by a thread that ended while holding it, so the list stays
// usable with whatever it holds. The icons it holds at process end are left
// to the system.
struct Symbolliste {
    std::mutex sperre;
    std::vector<huelle::Symbol*> symbole;
};

Symbolliste& symbolliste() {
    static Symbolliste liste;
    return liste;
}

huelle::Symbol* symbol_laden(std::span<const Icoeintrag> eintraege, int groesse) {
    const Icoeintrag* e = ico_eintrag_waehlen(eintraege, groesse);
    if (!e) return nullptr;
    auto bild = dib_zu_rgba(e->daten);
    if (!bild || bild->breite != bild->hoehe) return nullptr;
    return huelle::symbol_aus_rgba(bild->pixel, bild->breite, groesse);
}

}  // namespace

void fenster_symbol_setzen(huelle::Fenster& f) {
    const huelle::Kontext* k = huelle::fenster_app(f).kontext;
    if (!k) return;
    auto eintraege = ico_verzeichnis(k->symbole_ico);
    if (!eintraege) return;
    auto groessen = symbolgroessen(huelle::fenster_skalierung(f));
    huelle::Symbol* gross = symbol_laden(*eintraege, groessen.gross);
    huelle::Symbol* klein = symbol_laden(*eintraege, groessen.klein);
    if (!gross || !klein) {
        if (gross) huelle::symbol_freigeben(gross);
        if (klein) huelle::symbol_freigeben(klein);
        return;
    }
    // The new pair is on the window before the old one is released.
    huelle::fenster_symbole_setzen(f, gross, klein);
    auto& liste = symbolliste();
    std::lock_guard l(liste.sperre);
    for (huelle::Symbol* s : liste.symbole) huelle::symbol_freigeben(s);
    liste.symbole = {gross, klein};
}

void fenster_symbol_bei_bereit(huelle::Fenster& f) { fenster_symbol_setzen(f); }

void fenster_symbol_bei_ereignis(huelle::App& app, const huelle::Laufereignis& e) {
    if (e.art != huelle::Laufereignis::Art::Fenster_skalierung) return;
    huelle::Fenster* f = huelle::fenster_suchen(app, e.fenster);
    if (f) fenster_symbol_setzen(*f);
}

huelle::Plugin fenster_symbol_plugin() {
    huelle::Plugin p;
    p.name = "fenster-symbol";
    p.bei_bereit = fenster_symbol_bei_bereit;
    p.bei_ereignis = fenster_symbol_bei_ereignis;
    return p;
}

}  // namespace zuvo
