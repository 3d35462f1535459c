/*
 * Looks a call up by name in a constant table and runs the matching function, either at once or in
 * a task. Such a function gets the state where the command needs it, reads its keys and hands them
 * to the command body; the first failure ends it and becomes the rejection text. The result then
 * goes through one place that turns it into either an answer or a rejection. The helpers at the
 * end build the start-up reply from the process arguments.
 */
#include "main/befehle.h"

#include <simdjson.h>

#include "huelle/app.h"
#include "huelle/argumente.h"
#include "huelle/laufzeit.h"
#include "json/leser.h"
#include "json/schreiber.h"
#include "main/befehlskoerper.h"
#include "main/einstellungen.h"
#include "main/zustand.h"
#include "system/argumente.h"

namespace zuvo {

namespace {

using huelle::Aufruf;
using Antwort = Ergebnis<std::string>;

// Arguments are read in one order for every command: the application handle,
// the state `z`, then the page's keys in the order of the command table.

Ergebnis<std::shared_ptr<Zustand>> zustand_holen(const Aufruf& a) {
    // A call without an application handle counts as one without state. Functions that got a state
    // may therefore dereference `a.app`. The shared pointer keeps the state alive while the
    // command runs.
    std::shared_ptr<Zustand> z = a.app ? huelle::zustand<Zustand>(*a.app) : nullptr;
    if (!z) return Ergebnis<std::shared_ptr<Zustand>>::falsch(huelle::text_kein_zustand(a.befehl, "z"));
    return Ergebnis<std::shared_ptr<Zustand>>::ok(std::move(z));
}

// `T` is named by the caller, `leser` turns the element into an `Ergebnis<T>`. The error of the
// key lookup passes on unchanged; an error of `leser` is wrapped with the command and the key, so
// that the page can tell which value was wrong.
template <class T, class Leser>
Ergebnis<T> argument_lesen(const Aufruf& a, const huelle::Argumente& args, std::string_view schluessel,
                           Leser leser) {
    auto e = huelle::argument(a, args, schluessel);
    if (!e) return Ergebnis<T>::falsch(std::move(e.fehler));
    Ergebnis<T> wert = leser(*e);
    if (!wert) return Ergebnis<T>::falsch(huelle::text_ungueltiger_wert(a.befehl, schluessel, wert.fehler));
    return wert;
}

template <class T>
Ergebnis<T> einfach_lesen(json::Element e) {
    T wert{};
    Status s = json::wert_lesen(e, wert);
    if (!s) return Ergebnis<T>::falsch(std::move(s.fehler));
    return Ergebnis<T>::ok(std::move(wert));
}

// The array is a view into the parsed document, not a copy, and must not outlive it.
Ergebnis<simdjson::dom::array> folge_lesen(json::Element e) {
    simdjson::dom::array folge;
    if (e.get_array().get(folge) != simdjson::SUCCESS)
        return Ergebnis<simdjson::dom::array>::falsch(json::falscher_typ(e, "a sequence"));
    return Ergebnis<simdjson::dom::array>::ok(folge);
}

Ergebnis<std::string> text_arg(const Aufruf& a, const huelle::Argumente& args, std::string_view schluessel) {
    return argument_lesen<std::string>(a, args, schluessel, einfach_lesen<std::string>);
}

Antwort vorgaben(const Aufruf&) { return Antwort::ok(vorgaben_json(system::argumente())); }

// The state is checked before the arguments, so a call that lacks both is rejected for the missing
// state.
Antwort einstellungen_setzen(const Aufruf& a) {
    auto z = zustand_holen(a);
    if (!z) return Antwort::falsch(z.fehler);
    huelle::Argumente args;
    if (auto s = huelle::argumente_lesen(a, args); !s) return Antwort::falsch(s.fehler);
    auto einst = argument_lesen<Einstellungen>(a, args, "einst", einstellungen_aus_json);
    if (!einst) return Antwort::falsch(einst.fehler);
    return befehl_einstellungen_setzen(**z, *einst);
}

Antwort herunterladen(const Aufruf& a) {
    auto z = zustand_holen(a);
    if (!z) return Antwort::falsch(z.fehler);
    huelle::Argumente args;
    if (auto s = huelle::argumente_lesen(a, args); !s) return Antwort::falsch(s.fehler);
    auto videos = argument_lesen<simdjson::dom::array>(a, args, "videos", folge_lesen);
    if (!videos) return Antwort::falsch(videos.fehler);
    return befehl_herunterladen(*a.app, **z, *videos);
}

// The body is a template parameter, so each instance is a plain function with the signature the
// table needs. The call's arguments are not read at all.
template <Antwort (*Koerper)(Zustand&)>
Antwort nur_zustand(const Aufruf& a) {
    auto z = zustand_holen(a);
    if (!z) return Antwort::falsch(z.fehler);
    return Koerper(**z);
}

Antwort cookies_uebernehmen(const Aufruf& a) {
    auto z = zustand_holen(a);
    if (!z) return Antwort::falsch(z.fehler);
    huelle::Argumente args;
    if (auto s = huelle::argumente_lesen(a, args); !s) return Antwort::falsch(s.fehler);
    auto pfad = text_arg(a, args, "pfad");
    if (!pfad) return Antwort::falsch(pfad.fehler);
    return befehl_cookies_uebernehmen(**z, *pfad);
}

// With both keys wrong, the error names `eingabe`, because it is read first.
Antwort kanal(const Aufruf& a) {
    auto z = zustand_holen(a);
    if (!z) return Antwort::falsch(z.fehler);
    huelle::Argumente args;
    if (auto s = huelle::argumente_lesen(a, args); !s) return Antwort::falsch(s.fehler);
    auto eingabe = text_arg(a, args, "eingabe");
    if (!eingabe) return Antwort::falsch(eingabe.fehler);
    auto neu = argument_lesen<bool>(a, args, "neu", einfach_lesen<bool>);
    if (!neu) return Antwort::falsch(neu.fehler);
    return befehl_kanal(**z, *eingabe, *neu);
}

Antwort liste(const Aufruf& a) {
    auto z = zustand_holen(a);
    if (!z) return Antwort::falsch(z.fehler);
    huelle::Argumente args;
    if (auto s = huelle::argumente_lesen(a, args); !s) return Antwort::falsch(s.fehler);
    auto id = text_arg(a, args, "id");
    if (!id) return Antwort::falsch(id.fehler);
    return befehl_liste(**z, *id);
}

Antwort einrichten(const Aufruf& a) {
    auto z = zustand_holen(a);
    if (!z) return Antwort::falsch(z.fehler);
    return befehl_einrichten(*a.app, **z);
}

struct Befehl {
    std::string_view name;
    // True: runs in a task and answers from there. False: runs and answers before
    // `befehl_verteilen` returns, so a slow body would hold up the caller.
    bool asynchron;
    Antwort (*ausfuehren)(const Aufruf&);
};

constexpr Befehl BEFEHLE[] = {
    {"vorgaben", false, vorgaben},
    {"einstellungen_setzen", false, einstellungen_setzen},
    {"herunterladen", false, herunterladen},
    {"stoppen", false, nur_zustand<befehl_stoppen>},
    {"aufraeumen", false, nur_zustand<befehl_aufraeumen>},
    {"cookies_uebernehmen", false, cookies_uebernehmen},
    {"anmeldung_loeschen", false, nur_zustand<befehl_anmeldung_loeschen>},
    {"kanal", true, kanal},
    {"liste", true, liste},
    {"anmeldung_testen", true, nur_zustand<befehl_anmeldung_testen>},
    {"stand", true, nur_zustand<befehl_stand>},
    {"vorhanden", true, nur_zustand<befehl_vorhanden>},
    {"einrichten", true, einrichten},
};

// Takes the result by value to move the text out; exactly one of the two branches replies.
void beantworten(const Aufruf& a, Antwort antwort) {
    if (antwort)
        huelle::antworten(a, std::move(*antwort));
    else
        huelle::ablehnen(a, std::move(antwort.fehler));
}

// The task owns the call and reads its arguments when it runs.
void asynchron_starten(Aufruf aufruf, Antwort (*ausfuehren)(const Aufruf&)) {
    // Must be built before `aufruf` is moved into the task: if the start fails, the moved call can
    // no longer be used, and this copy of the way back carries the rejection. The second field
    // stays empty, as a rejection needs no arguments.
    Aufruf rueckweg{aufruf.befehl, {}, false, aufruf.weg, aufruf.app};
    bool gestartet = huelle::aufgabe_starten(
        aufruf.befehl, [aufruf = std::move(aufruf), ausfuehren] { beantworten(aufruf, ausfuehren(aufruf)); });
    if (!gestartet) huelle::ablehnen(rueckweg, "Befehl " + rueckweg.befehl + ": keine Aufgabe startbar");
}

}  // namespace

// The table is searched front to back for an exact name. In the asynchronous branch `aufruf` is
// moved away and must not be touched afterwards.
bool befehl_verteilen(Aufruf aufruf) {
    for (const Befehl& b : BEFEHLE) {
        if (aufruf.befehl != b.name) continue;
        if (b.asynchron)
            asynchron_starten(std::move(aufruf), b.ausfuehren);
        else
            beantworten(aufruf, b.ausfuehren(aufruf));
        return true;
    }
    // No reply is sent on this path; the caller has to give it.
    return false;
}

// Skips the table, so the name in the call is not compared; it only shows up in error texts.
void liste_starten(Aufruf aufruf) { asynchron_starten(std::move(aufruf), liste); }

// {"--theme", "DARK"} with light and dark allowed gives "dark". The whole argument is compared, so
// "--theme=dark" is no match. The first occurrence decides: if its value is not allowed, later
// ones are not tried.
std::optional<std::string> option_wert(const std::vector<std::string>& argumente, std::string_view option,
                                       const std::array<std::string_view, 2>& erlaubt) {
    for (std::size_t i = 0; i < argumente.size(); ++i) {
        if (argumente[i] != option) continue;
        // The option is the last argument and has no value; reading on would run past the end.
        if (i + 1 == argumente.size()) return std::nullopt;
        std::string wert = argumente[i + 1];
        for (char& c : wert)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (wert == erlaubt[0] || wert == erlaubt[1]) return wert;
        return std::nullopt;
    }
    return std::nullopt;
}

// Both keys are written in every case, with null for a missing or unknown value: {"--theme",
// "dark"} gives {"theme":"dark","lang":null}.
std::string vorgaben_json(const std::vector<std::string>& argumente) {
    json::Schreiber s;
    json::objekt_auf(s);
    json::schluessel(s, "theme");
    if (auto theme = option_wert(argumente, "--theme", {"light", "dark"}))
        json::zeichenkette(s, *theme);
    else
        json::null_wert(s);
    json::schluessel(s, "lang");
    if (auto lang = option_wert(argumente, "--lang", {"de", "en"}))
        json::zeichenkette(s, *lang);
    else
        json::null_wert(s);
    json::objekt_zu(s);
    // A member of a local object is not moved implicitly on return; without `std::move` the text
    // would be copied.
    return std::move(s.aus);
}

}  // namespace zuvo
