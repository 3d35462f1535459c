// The process entry: assembles the shell, builds the application context on a
// start-up thread with a large stack, and runs the event loop.
#include <unistd.h>

#include <cstdio>
#include <optional>

#include "huelle/app.h"
#include "huelle/kontext.h"
#include "main/befehle.h"
#include "main/einstellungen.h"
#include "main/fenster_symbol.h"
#include "main/start.h"
#include "main/zustand.h"
#include "system/argumente.h"
#include "system/faden.h"

namespace {

constexpr std::size_t startstapel = 8 * 1024 * 1024;

[[noreturn]] void beenden(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    // Threads (download worker, run time) may still run: no static destructors.
    _exit(code);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zuvo;
    // Before the toolkit sees argv and takes its own options out.
    system::argumente_merken(argc, argv);

    huelle::Baumeister b = huelle::baumeister_neu();
    huelle::plugin_hinzufuegen(b, fenster_symbol_plugin());
    huelle::plugin_hinzufuegen(b, huelle::dialog_plugin());
    huelle::plugin_hinzufuegen(b, huelle::opener_plugin([](huelle::App& app) -> std::optional<std::string> {
        auto z = huelle::zustand<Zustand>(app);
        if (!z) return std::nullopt;
        return einstellungen_lesen(*z).ziel;
    }));
    b.aufruf_handler = befehl_verteilen;
    // The job record outlives the shell's App, so the end of the loop can
    // still reach a running download.
    std::shared_ptr<Arbeit> arbeit;
    b.beim_start = [&arbeit](huelle::App& app) {
        Status s = beim_start(app);
        if (auto z = huelle::zustand<Zustand>(app)) arbeit = z->arbeit;
        return s;
    };
    b.fenster_hoerer.push_back(bei_fensterereignis);
    // WebDriver starts the program with "--automation" (its arguments are ours
    // to choose); only the test build's shell acts on the wish.
    for (const std::string& a : system::argumente())
        if (a == "--automation") b.automatisierung = true;

    std::optional<Ergebnis<huelle::Kontext>> kontext;
    Status faden = system::im_faden_ausfuehren(startstapel, [&] { kontext.emplace(huelle::kontext_erzeugen()); });
    if (!faden) {
        std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", faden.fehler.c_str());
        beenden(101);
    }
    if (!*kontext) {
        std::fprintf(stderr, "Der eingebaute Anwendungskontext ist beim Erzeugen gescheitert: %s\n",
                     kontext->fehler.c_str());
        beenden(101);
    }

    Ergebnis<int> code = huelle::ausfuehren(std::move(b), std::move(**kontext));
    if (!code) {
        std::fprintf(stderr, "Zuvo startet nicht: %s\n", code.fehler.c_str());
        beenden(101);
    }
    if (arbeit) {
        std::lock_guard l(arbeit->sperre);
        arbeit->fenster_zu = true;
        laufenden_toeten(*arbeit);
    }
    beenden(*code);
}
