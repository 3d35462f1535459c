#pragma once
// The platform part of the shell, shared by its GTK/WebKit files only.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "huelle/app.h"

namespace zuvo::huelle {

struct Fenster {
    App* app = nullptr;
    std::string label;
    GtkWidget* fenster = nullptr;  // null once destroyed
    WebKitWebView* sicht = nullptr;
    bool bereit_gemeldet = false;
};

struct Dialogauftrag;  // an open file dialog with its call

struct App::Inneres {
    Baumeister baumeister;
    Kontext kontext;
    Fenster fenster;
    WebKitWebContext* webkontext = nullptr;
    std::string skript;       // the injected bridge script
    std::string skript_hash;  // "'sha256-…'"
    std::string marke;        // per-run secret: only the bridge script knows it
    std::unordered_map<std::string_view, GBytes*> entpackt;  // served files, decompressed once
    std::vector<Dialogauftrag*> dialoge;

    // The shell's web-view lock: guards the event queue. Taken by senders on any
    // thread (with their own locks held), so nothing inside it may block.
    std::mutex sicht_sperre;
    std::deque<std::pair<std::string, std::string>> ereignisse;
    bool geweckt = false;      // an idle wake-up is pending
    bool seite_bereit = false;  // the page listens
    bool beendet = false;       // the window is gone: events are dropped
};

// The address of the page's own origin; every page URI starts with it.
inline constexpr const char* seiten_ursprung = "zuvo://localhost/";

void schema_anmelden(App& app);
void bruecke_einrichten(App& app, WebKitUserContentManager* inhalte);
void bruecke_seite_neu(App& app);  // a new document: hold events until it listens
void bruecke_beenden(App& app);
void aufruf_verteilen(Aufruf aufruf);  // routes one call of the page
void dialoge_verwerfen(App& app);

// Built-in shell commands of the event group.
bool ereignis_befehl(const Aufruf& aufruf);

}  // namespace zuvo::huelle
