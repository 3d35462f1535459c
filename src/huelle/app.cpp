// The builder and the window queries of the public face.
#include "huelle/inneres.h"

namespace zuvo::huelle {

Baumeister baumeister_neu() { return Baumeister{}; }

void plugin_hinzufuegen(Baumeister& b, Plugin p) { b.plugins.push_back(std::move(p)); }

void ereignis_senden(App& app, const std::string& name, std::string json) {
    if (app.ereignis_weg) app.ereignis_weg(name, std::move(json));
}

App& fenster_app(Fenster& f) { return *f.app; }

const std::string& fenster_label(Fenster& f) { return f.label; }

Fenster* fenster_suchen(App& app, const std::string& label) {
    if (!app.inneres || !app.inneres->fenster.fenster || app.inneres->fenster.label != label)
        return nullptr;
    return &app.inneres->fenster;
}

int fenster_skalierung(Fenster& f) {
    return f.fenster ? gtk_widget_get_scale_factor(f.fenster) : 1;
}

void fenster_schliessen(Fenster& f) {
    if (!f.fenster) return;
    // GTK ignores a close request while a modal dialog is open.
    dialoge_verwerfen(*f.app);
    gtk_window_close(GTK_WINDOW(f.fenster));
}

}  // namespace zuvo::huelle
