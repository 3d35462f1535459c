// The window: GTK start, the one configured window with its web view, its
// events and the event loop.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#ifdef ZUVO_TESTBUILD
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#endif

#include "huelle/inneres.h"

namespace zuvo::huelle {

namespace {

void fenster_melden(Fenster& f, Fensterereignis::Art art) {
    for (auto& hoerer : f.app->inneres->baumeister.fenster_hoerer) hoerer(f, Fensterereignis{art});
}

void lauf_melden(App& app, Laufereignis e) {
    for (auto& p : app.inneres->baumeister.plugins)
        if (p.bei_ereignis) p.bei_ereignis(app, e);
}

gboolean schliessen_angefragt(GtkWidget*, GdkEvent*, gpointer daten) {
    auto& f = *static_cast<Fenster*>(daten);
    dialoge_verwerfen(*f.app);
    fenster_melden(f, Fensterereignis::Art::Schliessen_angefragt);
    return FALSE;
}

void zerstoert(GtkWidget*, gpointer daten) {
    auto& f = *static_cast<Fenster*>(daten);
    App& app = *f.app;
    // The shell's own handling first: no more events or calls to this view.
    bruecke_beenden(app);
    dialoge_verwerfen(app);
    f.fenster = nullptr;
    f.sicht = nullptr;
    fenster_melden(f, Fensterereignis::Art::Zerstoert);
    lauf_melden(app, Laufereignis{Laufereignis::Art::Ende_angefragt, f.label, 1});
    gtk_main_quit();
}

void abgebildet(GtkWidget*, gpointer daten) {
    auto& f = *static_cast<Fenster*>(daten);
    if (f.bereit_gemeldet) return;
    f.bereit_gemeldet = true;
    for (auto& p : f.app->inneres->baumeister.plugins)
        if (p.bei_bereit) p.bei_bereit(f);
}

void skalierung_geaendert(GObject*, GParamSpec*, gpointer daten) {
    auto& f = *static_cast<Fenster*>(daten);
    if (!f.fenster) return;
    fenster_melden(f, Fensterereignis::Art::Skalierung_geaendert);
    lauf_melden(*f.app, Laufereignis{Laufereignis::Art::Fenster_skalierung, f.label,
                                     gtk_widget_get_scale_factor(f.fenster)});
}

// Our page may only go to its own origin; everything else, and new windows, are refused.
gboolean entscheiden(WebKitWebView*, WebKitPolicyDecision* entscheidung,
                     WebKitPolicyDecisionType art, gpointer) {
    if (art == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(entscheidung);
        return TRUE;
    }
    if (art == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        WebKitNavigationAction* aktion = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(entscheidung));
        const char* ziel = webkit_uri_request_get_uri(webkit_navigation_action_get_request(aktion));
        if (!ziel || !g_str_has_prefix(ziel, seiten_ursprung)) {
            webkit_policy_decision_ignore(entscheidung);
            return TRUE;
        }
    }
    return FALSE;
}

GtkWidget* kein_neues_fenster(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

gboolean speicher_zurueckgeben(gpointer) {
    malloc_trim(0);
    return G_SOURCE_REMOVE;
}

void laden_geaendert(WebKitWebView*, WebKitLoadEvent ereignis, gpointer daten) {
    if (ereignis == WEBKIT_LOAD_STARTED) bruecke_seite_neu(*static_cast<App*>(daten));
    // Start-up leaves freed memory in the heap and in the arenas of threads that
    // have ended; once the page's first commands are through, it goes back to
    // the system.
    static bool zurueckgegeben = false;
    if (ereignis == WEBKIT_LOAD_FINISHED && !zurueckgegeben) {
        zurueckgegeben = true;
        g_timeout_add_seconds_full(G_PRIORITY_LOW, 1, speicher_zurueckgeben, nullptr, nullptr);
    }
}

#ifdef ZUVO_TESTBUILD
WebKitWebView* sicht_fuer_automatisierung(WebKitAutomationSession*, gpointer daten) {
    return static_cast<Fenster*>(daten)->sicht;
}

void automatisierung_begonnen(WebKitWebContext*, WebKitAutomationSession* sitzung,
                              gpointer daten) {
    g_signal_connect(sitzung, "create-web-view", G_CALLBACK(sicht_fuer_automatisierung), daten);
}

// The driver ends its session by closing the view: the program then ends as
// when the user closes the window.
void sicht_schliessen(WebKitWebView*, gpointer daten) { fenster_schliessen(*static_cast<Fenster*>(daten)); }

// Start-up measurement: with ZUVO_ZEITMESSUNG set, the first frame drawn after
// the page has loaded is reported as "erste-darstellung <ms since process start>".
long ms_seit_prozessstart() {
    char text[1024] = {};
    FILE* stat = std::fopen("/proc/self/stat", "r");
    if (!stat) return -1;
    std::size_t laenge = std::fread(text, 1, sizeof text - 1, stat);
    std::fclose(stat);
    text[laenge] = '\0';
    // The name in parentheses may hold blanks; the start time is field 22, in
    // clock ticks on the boot-time clock.
    const char* rest = std::strrchr(text, ')');
    if (!rest) return -1;
    unsigned long long start = 0;
    if (std::sscanf(rest + 1, " %*c %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu",
                    &start) != 1)
        return -1;
    timespec jetzt{};
    clock_gettime(CLOCK_BOOTTIME, &jetzt);
    double takte = static_cast<double>(sysconf(_SC_CLK_TCK));
    return std::lround((jetzt.tv_sec + jetzt.tv_nsec / 1e9 - start / takte) * 1000.0);
}

void gezeichnet(GdkFrameClock* uhr, gpointer sicht) {
    g_signal_handlers_disconnect_by_func(uhr, reinterpret_cast<gpointer>(gezeichnet), sicht);
    std::fprintf(stderr, "erste-darstellung %ld\n", ms_seit_prozessstart());
    std::fflush(stderr);
}

void zeitmessung_geladen(WebKitWebView* sicht, WebKitLoadEvent ereignis, gpointer) {
    if (ereignis != WEBKIT_LOAD_FINISHED) return;
    g_signal_handlers_disconnect_by_func(sicht, reinterpret_cast<gpointer>(zeitmessung_geladen), nullptr);
    GdkFrameClock* uhr = gtk_widget_get_frame_clock(GTK_WIDGET(sicht));
    if (!uhr) return;
    g_signal_connect(uhr, "after-paint", G_CALLBACK(gezeichnet), sicht);
    // Nothing may be pending: ask for the frame that shows the loaded page.
    gtk_widget_queue_draw(GTK_WIDGET(sicht));
}
#endif

void aussehen_setzen(GtkWidget* fenster, WebKitWebView* sicht, const std::uint8_t rgba[4]) {
    GdkRGBA farbe{rgba[0] / 255.0, rgba[1] / 255.0, rgba[2] / 255.0, rgba[3] / 255.0};
    webkit_web_view_set_background_color(sicht, &farbe);
    // The window's own colour shows before the web view has painted anything.
    gchar* css = g_strdup_printf("window#zuvo-fenster { background-color: rgba(%d,%d,%d,%.3f); }",
                                 rgba[0], rgba[1], rgba[2], rgba[3] / 255.0);
    GtkCssProvider* stil = gtk_css_provider_new();
    gtk_css_provider_load_from_data(stil, css, -1, nullptr);
    gtk_widget_set_name(fenster, "zuvo-fenster");
    gtk_style_context_add_provider(gtk_widget_get_style_context(fenster),
                                   GTK_STYLE_PROVIDER(stil),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(stil);
    g_free(css);
}

void fenster_bauen(App& app) {
    auto& in = *app.inneres;
    const Fensterbeschreibung& b = in.kontext.fenster;
    Fenster& f = in.fenster;
    f.app = &app;
    f.label = b.label;

    // The page's tiles are painted on the CPU; compositing stays accelerated. Painting
    // through GL keeps textures cached for every painting thread, which costs a page as
    // small and still as ours about 100 MB more at idle. A value the user set wins. Set
    // before the web process starts, which inherits it.
    g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);

    // The page stores nothing: no website data under the user's folders.
    in.webkontext = webkit_web_context_new_ephemeral();
    bool automatisch = false;
#ifdef ZUVO_TESTBUILD
    automatisch = in.baumeister.automatisierung;
    if (automatisch) {
        webkit_web_context_set_automation_allowed(in.webkontext, TRUE);
        g_signal_connect(in.webkontext, "automation-started", G_CALLBACK(automatisierung_begonnen),
                         &f);
    }
#endif
    schema_anmelden(app);

    WebKitUserContentManager* inhalte = webkit_user_content_manager_new();
    bruecke_einrichten(app, inhalte);
    for (const auto& p : in.baumeister.plugins)
        if (!p.seitenskript.empty()) {
            WebKitUserScript* s = webkit_user_script_new(
                p.seitenskript.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
            webkit_user_content_manager_add_script(inhalte, s);
            webkit_user_script_unref(s);
        }

    f.sicht = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", in.webkontext,
                                           "user-content-manager", inhalte,
                                           "is-controlled-by-automation", automatisch, nullptr));
    g_object_unref(inhalte);
    WebKitSettings* einstellungen = webkit_web_view_get_settings(f.sicht);
    webkit_settings_set_javascript_can_open_windows_automatically(einstellungen, FALSE);
    g_signal_connect(f.sicht, "decide-policy", G_CALLBACK(entscheiden), &app);
    g_signal_connect(f.sicht, "create", G_CALLBACK(kein_neues_fenster), &app);
    g_signal_connect(f.sicht, "load-changed", G_CALLBACK(laden_geaendert), &app);
#ifdef ZUVO_TESTBUILD
    if (automatisch) g_signal_connect(f.sicht, "close", G_CALLBACK(sicht_schliessen), &f);
    if (std::getenv("ZUVO_ZEITMESSUNG"))
        g_signal_connect(f.sicht, "load-changed", G_CALLBACK(zeitmessung_geladen), nullptr);
#endif

    f.fenster = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* w = GTK_WINDOW(f.fenster);
    gtk_window_set_title(w, b.titel.c_str());
    gtk_window_set_default_size(w, b.breite, b.hoehe);
    if (b.min_breite > 0 || b.min_hoehe > 0) {
        GdkGeometry grenzen{};
        grenzen.min_width = b.min_breite;
        grenzen.min_height = b.min_hoehe;
        gtk_window_set_geometry_hints(w, nullptr, &grenzen, GDK_HINT_MIN_SIZE);
    }
    if (b.zentriert) gtk_window_set_position(w, GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(w, b.groesse_aenderbar);
    gtk_window_set_accept_focus(w, b.fokus);
    if (b.maximiert) gtk_window_maximize(w);
    if (b.vollbild) gtk_window_fullscreen(w);
    aussehen_setzen(f.fenster, f.sicht, b.hintergrund);
    if (Symbol* s = symbol_aus_rgba(in.kontext.standard_symbol, 16, 16)) {
        fenster_symbole_setzen(f, nullptr, s);
        symbol_freigeben(s);
    }
    gtk_container_add(GTK_CONTAINER(f.fenster), GTK_WIDGET(f.sicht));

    g_signal_connect(f.fenster, "delete-event", G_CALLBACK(schliessen_angefragt), &f);
    g_signal_connect(f.fenster, "destroy", G_CALLBACK(zerstoert), &f);
    g_signal_connect(f.fenster, "map", G_CALLBACK(abgebildet), &f);
    g_signal_connect(f.fenster, "notify::scale-factor", G_CALLBACK(skalierung_geaendert), &f);

    if (b.sichtbar) {
        gtk_widget_show_all(f.fenster);
        if (b.fokus) {
            gtk_widget_grab_focus(GTK_WIDGET(f.sicht));
            gtk_window_present(w);
        }
    }
}

}  // namespace

Ergebnis<int> ausfuehren(Baumeister b, Kontext k) {
    // The window class then names the identifier, which the desktop entry matches.
    g_set_prgname(k.kennung.c_str());
    if (!gtk_init_check(nullptr, nullptr))
        return Ergebnis<int>::falsch("GTK lässt sich nicht starten (keine Anzeige?)");

    // Never freed: worker threads may still hold the App after the loop ends,
    // and the process ends without running destructors.
    static auto* alle = new std::vector<App*>;
    auto* app = new App;
    alle->push_back(app);
    app->inneres = new App::Inneres;
    app->inneres->baumeister = std::move(b);
    app->inneres->kontext = std::move(k);
    app->kontext = &app->inneres->kontext;
    fenster_bauen(*app);

    // After the window exists and before the page can send its first command.
    if (app->inneres->baumeister.beim_start) {
        Status s = app->inneres->baumeister.beim_start(*app);
        if (!s) {
            std::fprintf(stderr, "Einrichtung fehlgeschlagen: %s\n", s.fehler.c_str());
            std::fflush(stderr);
            std::fflush(stdout);
            _exit(101);
        }
    }
    lauf_melden(*app, Laufereignis{Laufereignis::Art::Bereit, app->inneres->fenster.label, 1});
    std::string adresse = std::string(seiten_ursprung) + app->inneres->kontext.fenster.seite;
    webkit_web_view_load_uri(app->inneres->fenster.sicht, adresse.c_str());
    gtk_main();
    return Ergebnis<int>::ok(0);
}

}  // namespace zuvo::huelle
