#include "laden/arbeiter.h"

#include <simdjson.h>

#include <array>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>

#include "huelle/app.h"
#include "kanal/anmeldung.h"
#include "kanal/yt_dlp.h"
#include "laden/auftrag.h"
#include "laden/befehl.h"
#include "laden/ordner.h"
#include "laden/zeile.h"
#include "main/einstellungen.h"
#include "main/zustand.h"
#include "system/ordner.h"
#include "system/prozess.h"

namespace zuvo {

namespace {

using Uhr = std::chrono::steady_clock;

constexpr auto drosselung = std::chrono::milliseconds(250);
constexpr std::string_view start_info = "startet …";
constexpr std::string_view anmelde_marke = "ANMELDUNG";
constexpr std::array<std::string_view, 5> anmelde_woerter = {"Sign in", "private", "cookies", "members",
                                                            "confirm your age"};

struct Ausgang {
    bool fertig = false;
    std::string info;  // "" when finished
};

Ausgang gescheitert(std::string info) { return {false, std::move(info)}; }

// The running job of this run; the id alone could name an ended job too.
Auftrag* laufender_auftrag(Arbeit& arbeit, const std::string& id) {
    for (Auftrag& a : arbeit.auftraege)
        if (a.id == id && a.stand == stand_laedt) return &a;
    return nullptr;
}

// The next line without its line feed and one "\r" before it; a last line
// without a line feed keeps what it has. nullopt at the end, on a read error
// and at the first line that is no UTF-8.
std::optional<std::string> naechste_zeile(system::Zeilenleser& leser) {
    std::optional<std::string> zeile = system::zeile_lesen(leser);
    if (!zeile) return std::nullopt;
    // The reader hands out the rest without a line feed only at the end,
    // leaving its buffer empty.
    const bool mit_umbruch = !(leser.ende && leser.puffer.empty());
    if (mit_umbruch && zeile->ends_with('\r')) zeile->pop_back();
    if (!simdjson::validate_utf8(zeile->data(), zeile->size())) return std::nullopt;
    return zeile;
}

std::string ausgangstext(const std::string& fehlerausgabe) {
    std::string text = kanal::fehlertext(fehlerausgabe);
    for (std::string_view wort : anmelde_woerter)
        if (text.find(wort) != std::string::npos) return std::string(anmelde_marke);
    return text;
}

// Takes the first waiting job ("laedt", "startet …") and gives its copy; with
// none waiting, or once the window is gone, the worker ends here: `laeuft`
// is cleared in the same locked section, so a later herunterladen starts a
// new worker.
std::optional<Auftrag> auftrag_nehmen(huelle::App& app, Arbeit& arbeit) {
    std::lock_guard l(arbeit.sperre);
    Auftrag* naechster = nullptr;
    if (!arbeit.fenster_zu)
        for (Auftrag& a : arbeit.auftraege)
            if (a.stand == stand_wartet) {
                naechster = &a;
                break;
            }
    if (!naechster) {
        arbeit.laeuft = false;
        arbeit.prozess.reset();
        auftraege_melden(app, arbeit.auftraege);
        return std::nullopt;
    }
    naechster->stand = stand_laedt;
    naechster->info = start_info;
    Auftrag kopie = *naechster;
    auftraege_melden(app, arbeit.auftraege);
    return kopie;
}

void auftrag_beenden(huelle::App& app, Arbeit& arbeit, const std::string& id, const Ausgang& ausgang,
                     const std::string& datei) {
    std::lock_guard l(arbeit.sperre);
    arbeit.prozess.reset();
    // A job that was stopped meanwhile stays "abgebrochen".
    if (Auftrag* a = laufender_auftrag(arbeit, id)) {
        a->stand = ausgang.fertig ? stand_fertig : stand_fehler;
        if (ausgang.fertig) a->prozent = 100.0;
        a->info = ausgang.info;
        a->datei = datei;
    }
    auftraege_melden(app, arbeit.auftraege);
}

// Runs one started yt-dlp to its end: stores it for stoppen and the window
// hook, reads both outputs, waits for the exit and reaps it.
Ausgang prozess_begleiten(Ladelauf& lauf, system::Prozess gestartet, std::string& datei) {
    int ausgabe = std::exchange(gestartet.ausgabe, -1);
    int fehler = std::exchange(gestartet.fehler, -1);
    auto laufender = std::make_shared<Laufender>();
    laufender->prozess = gestartet;
    {
        std::lock_guard l(lauf.arbeit.sperre);
        lauf.arbeit.prozess = laufender;
        // A stop (or the window's end) that came while the job was being
        // prepared found no process to kill; it is killed now.
        if (!laufender_auftrag(lauf.arbeit, lauf.id) || lauf.arbeit.fenster_zu) laufenden_toeten(lauf.arbeit);
    }

    std::string fehlerausgabe;
    std::optional<std::thread> sammler;
    std::string sammler_fehler;
    try {
        sammler.emplace([&fehlerausgabe, fehler] { fehlerausgabe = fehlerausgabe_sammeln(fehler); });
    } catch (const std::system_error& e) {
        // Unread, the error pipe could fill and stall yt-dlp for good.
        sammler_fehler = e.what();
        system::rohr_schliessen(fehler);
        std::lock_guard l(laufender->sperre);
        system::prozess_toeten(laufender->prozess);
    }

    system::Zeilenleser leser{ausgabe};
    while (std::optional<std::string> zeile = naechste_zeile(leser)) {
        Zeileninhalt inhalt = zeile_auswerten(*zeile);
        if (auto* f = std::get_if<Fortschritt>(&inhalt))
            fortschritt_melden(lauf, f->prozent, f->info);
        else if (auto* d = std::get_if<Dateimeldung>(&inhalt))
            datei = std::move(d->pfad);
    }
    // Further writes of yt-dlp to its output now fail instead of waiting.
    system::rohr_schliessen(ausgabe);

    // Waited for without the process lock, so a stop never waits on a
    // download; reaped under it, so a kill never meets a reused pid.
    Status gewartet = system::prozess_warten(laufender->prozess);
    Ergebnis<int> code = Ergebnis<int>::falsch("");
    {
        std::lock_guard l(laufender->sperre);
        code = system::prozess_ernten(laufender->prozess);
    }
    if (sammler) sammler->join();

    if (!sammler_fehler.empty()) return gescheitert(sammler_fehler);
    if (!gewartet) return gescheitert(gewartet.fehler);
    if (!code) return gescheitert(code.fehler);
    if (*code != 0) return gescheitert(ausgangstext(fehlerausgabe));
    return {true, ""};
}

Ausgang auftrag_laden(huelle::App& app, Zustand& z, const Auftrag& kopie, std::string& datei) {
    const std::string ziel = einstellungen_lesen(z).ziel;
    const std::string qualitaet = einstellungen_lesen(z).qualitaet;
    const std::vector<std::string> anmeldung = kanal::anmelde_argumente(z);

    Ladelauf lauf{app, *z.arbeit, kopie.id, Uhr::now()};
    const std::filesystem::path ordner = zielordner(ziel, kopie.ordner);
    if (Status s = system::ordner_anlegen(ordner, 0755); !s) return gescheitert("Zielordner: " + s.fehler);

    auto gestartet = system::prozess_starten(lade_befehl(z.daten, ordner, qualitaet, anmeldung, kopie.id));
    if (!gestartet) return gescheitert("yt-dlp startet nicht: " + gestartet.fehler);
    return prozess_begleiten(lauf, *gestartet, datei);
}

}  // namespace

void fortschritt_melden(Ladelauf& lauf, double prozent, const std::string& info) {
    const Uhr::time_point jetzt = Uhr::now();
    // NaN is not below 100 and so passes, like 100 itself.
    if (prozent < 100.0 && jetzt - lauf.uhr < drosselung) return;
    lauf.uhr = jetzt;
    std::lock_guard l(lauf.arbeit.sperre);
    if (Auftrag* a = laufender_auftrag(lauf.arbeit, lauf.id)) {
        a->prozent = prozent;
        a->info = info;
    }
    auftraege_melden(lauf.app, lauf.arbeit.auftraege);
}

std::string fehlerausgabe_sammeln(int rohr) {
    std::string text;
    if (rohr < 0) return text;
    system::Zeilenleser leser{rohr};
    while (std::optional<std::string> zeile = naechste_zeile(leser)) {
        text += *zeile;
        text += '\n';
    }
    system::rohr_schliessen(rohr);
    return text;
}

void lade_arbeiter(huelle::App& app, std::shared_ptr<Zustand> z) {
    while (std::optional<Auftrag> kopie = auftrag_nehmen(app, *z->arbeit)) {
        std::string datei;
        const Ausgang ausgang = auftrag_laden(app, *z, *kopie, datei);
        auftrag_beenden(app, *z->arbeit, kopie->id, ausgang, datei);
    }
}

Status arbeiter_starten(huelle::App& app, std::shared_ptr<Zustand> z) {
    try {
        // Detached: the thread owns its share of the state, and the program's
        // end kills a running download before it exits.
        std::thread([&app, z] { lade_arbeiter(app, z); }).detach();
        return gelungen();
    } catch (const std::system_error& e) {
        std::lock_guard l(z->arbeit->sperre);
        z->arbeit->laeuft = false;
        return Status::falsch(e.what());
    }
}

}  // namespace zuvo
