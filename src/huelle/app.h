#pragma once
// The shell's public face: builder, plug-ins, hooks, state registry, windows
// and event delivery. Nothing here names GTK or WebKit.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "huelle/aufruf.h"
#include "huelle/kontext.h"
#include "system/ergebnis.h"

namespace zuvo::huelle {

struct Fenster;  // a window with its web view; owned by the shell

struct Fensterereignis {
    enum class Art { Schliessen_angefragt, Zerstoert, Skalierung_geaendert, Sonstiges };
    Art art = Art::Sonstiges;
};

// Events of the event loop as the plug-ins see them.
struct Laufereignis {
    enum class Art { Bereit, Fenster_skalierung, Ende_angefragt, Sonstiges };
    Art art = Art::Sonstiges;
    std::string fenster;  // label of the window, for window events
    int skalierung = 1;
};

struct App {
    // State registry: one value per type, registered once.
    std::mutex register_sperre;
    std::unordered_map<std::type_index, std::shared_ptr<void>> register_;

    // Event delivery to every web view; queued, never blocks the sender.
    // The window shell fills it in; tests put in their own.
    std::function<void(std::string name, std::string json)> ereignis_weg;

    const Kontext* kontext = nullptr;
    struct Inneres;  // the platform part
    Inneres* inneres = nullptr;
};

template <class T>
bool zustand_verwalten(App& app, std::shared_ptr<T> wert) {
    std::lock_guard l(app.register_sperre);
    return app.register_.emplace(std::type_index(typeid(T)), std::move(wert)).second;
}

template <class T>
std::shared_ptr<T> zustand(App& app) {
    std::lock_guard l(app.register_sperre);
    auto it = app.register_.find(std::type_index(typeid(T)));
    if (it == app.register_.end()) return nullptr;
    return std::static_pointer_cast<T>(it->second);
}

void ereignis_senden(App& app, const std::string& name, std::string json);

// The window's application, its label, and its native handle.
App& fenster_app(Fenster& f);
const std::string& fenster_label(Fenster& f);
Fenster* fenster_suchen(App& app, const std::string& label);
int fenster_skalierung(Fenster& f);

// Closes the window as the user would; open dialogs are dismissed first.
void fenster_schliessen(Fenster& f);

// Window icons: square RGBA images (rows top to bottom) of `quellgroesse`,
// scaled to `zielgroesse` when the two differ; nullptr for a wrong byte count.
// Set as the window's icon list (big first, then small).
struct Symbol;
void symbol_freigeben(Symbol* s);
Symbol* symbol_aus_rgba(std::span<const std::uint8_t> rgba, int quellgroesse, int zielgroesse);
void fenster_symbole_setzen(Fenster& f, Symbol* gross, Symbol* klein);

struct Plugin {
    std::string name;
    std::function<void(Fenster&)> bei_bereit;
    std::function<void(App&, const Laufereignis&)> bei_ereignis;
    // Shell commands of this plug-in: "plugin:<name>|<command>" → handler.
    std::unordered_map<std::string, std::function<void(Aufruf)>> befehle;
    std::string seitenskript;  // injected before the page's own script
};

struct Baumeister {
    std::vector<Plugin> plugins;
    std::function<bool(Aufruf)> aufruf_handler;                // true when handled
    std::function<Status(App&)> beim_start;                      // error is fatal
    std::vector<std::function<void(Fenster&, const Fensterereignis&)>> fenster_hoerer;
    bool automatisierung = false;  // WebDriver control, test builds only
};

Baumeister baumeister_neu();
void plugin_hinzufuegen(Baumeister& b, Plugin p);

// The shell's own plug-ins. The opener opens only what `erlaubter_pfad`
// currently names (asked at every call).
Plugin dialog_plugin();
Plugin opener_plugin(std::function<std::optional<std::string>(App&)> erlaubter_pfad);

// Builds the shell and runs the event loop. An error means the shell could
// not be built; the loop's exit code otherwise. A failed set-up hook ends the
// process with 101 and the shell's message.
Ergebnis<int> ausfuehren(Baumeister b, Kontext k);

}  // namespace zuvo::huelle
