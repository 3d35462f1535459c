/*
 * Parses zuvo.json with simdjson's DOM and copies it section by section into a huelle::Kontext,
 * checking types and limits on the way. One Leser passes through the section readers and holds the
 * first error; later reads then yield empty values, so the readers need few checks of their own,
 * and konfiguration_lesen turns the stored error into its result at the end. The window must be
 * read before the permissions, because grants are compared with its label.
 */
#include "konfiguration.h"

#include <simdjson.h>

#include <array>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace zuvo::werkzeug {

namespace {

namespace dom = simdjson::dom;

// The permission groups in their order, with the number of commands each one
// grants: the shell's core set (92) and the two plug-ins (6).
struct Gruppe {
    std::string_view name;
    std::size_t anzahl;
};
// erlaubnisse_lesen compares by position, so the order here is the order required in the file. A
// new group also needs the array size and the "expected 11" text changed.
constexpr std::array<Gruppe, 11> gruppen{{{"app", 8},
                                          {"event", 4},
                                          {"image", 5},
                                          {"menu", 22},
                                          {"path", 8},
                                          {"resources", 1},
                                          {"tray", 12},
                                          {"webview", 4},
                                          {"window", 28},
                                          {"dialog", 3},
                                          {"opener", 3}}};

// Collects the first error; after it every read gives an empty value without
// touching its argument (which may then be an empty simdjson handle).
struct Leser {
    std::string fehler;

    // Returns false so that a bool check can record its error and end in one statement. Later
    // messages are dropped, as they may be mere results of the first.
    bool scheitern(std::string text) {
        if (fehler.empty()) fehler = std::move(text);
        return false;
    }

    // Every key of `o` must be one of `namen`, and none may repeat.
    bool nur(dom::object o, std::initializer_list<std::string_view> namen, const std::string& ort) {
        if (!fehler.empty()) return false;
        // simdjson keeps repeated keys and at_key() finds the first, so a second value would go
        // unnoticed without this set. Missing keys are left to feld().
        std::set<std::string_view> gesehen;
        for (auto [schluessel, wert] : o) {
            bool bekannt = false;
            for (auto n : namen) bekannt = bekannt || n == schluessel;
            if (!bekannt) return scheitern(ort + ": unknown key \"" + std::string(schluessel) + "\"");
            if (!gesehen.insert(schluessel).second)
                return scheitern(ort + ": repeated key \"" + std::string(schluessel) + "\"");
        }
        return true;
    }

    dom::element feld(dom::object o, std::string_view name, const std::string& ort) {
        dom::element e;
        if (!fehler.empty()) return e;
        if (o.at_key(name).get(e)) scheitern(ort + ": missing \"" + std::string(name) + "\"");
        return e;
    }

    dom::object objekt(dom::element e, const std::string& ort) {
        dom::object o;
        // On failure the returned handle is empty; callers must look at `fehler` before looping
        // over it.
        if (fehler.empty() && e.get(o)) scheitern(ort + ": expected an object");
        return o;
    }

    // Copies the elements into a vector, so that after an error the caller's loop simply runs zero
    // times.
    std::vector<dom::element> liste(dom::element e, const std::string& ort) {
        std::vector<dom::element> elemente;
        dom::array a;
        if (!fehler.empty()) return elemente;
        if (e.get(a)) {
            scheitern(ort + ": expected an array");
            return elemente;
        }
        for (dom::element x : a) elemente.push_back(x);
        return elemente;
    }

    std::string text(dom::element e, const std::string& ort) {
        std::string_view t;
        if (!fehler.empty()) return "";
        if (e.get(t)) scheitern(ort + ": expected a text");
        return std::string(t);
    }

    std::string text(dom::object o, std::string_view name, const std::string& ort) {
        // If feld() fails here, the inner text() sees the error and leaves the empty element
        // alone.
        return fehler.empty() ? text(feld(o, name, ort), ort + "." + std::string(name)) : "";
    }

    bool wahr(dom::object o, std::string_view name, const std::string& ort) {
        bool w = false;
        dom::element e = feld(o, name, ort);
        if (fehler.empty() && e.get(w))
            scheitern(ort + "." + std::string(name) + ": expected true or false");
        return w;
    }

    // Window sizes: a whole number of logical pixels.
    int pixel(dom::object o, std::string_view name, const std::string& ort) {
        std::int64_t z = 0;
        dom::element e = feld(o, name, ort);
        // A value such as 800.5 or "800" already fails in get(). The upper limit also makes the
        // narrowing to int exact.
        if (fehler.empty() && (e.get(z) || z <= 0 || z > 100000))
            scheitern(ort + "." + std::string(name) + ": expected a whole number from 1 to 100000");
        return int(z);
    }
};

int hexziffer(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#rrggbb" (opaque) or "#rrggbbaa".
bool farbe_lesen(std::string_view t, std::uint8_t (&rgba)[4]) {
    // The size test comes first, so an empty text does not reach t[0]; the odd lengths also
    // guarantee that t[i + 1] exists in the loop.
    if ((t.size() != 7 && t.size() != 9) || t[0] != '#') return false;
    // Stays 255 for the short form; with eight digits the fourth round (k = 3) overwrites it.
    rgba[3] = 255;
    for (std::size_t i = 1, k = 0; i < t.size(); i += 2, ++k) {
        int hoch = hexziffer(t[i]), tief = hexziffer(t[i + 1]);
        if (hoch < 0 || tief < 0) return false;
        // "#1e90ff" gives 1 * 16 + 14 = 30, then 9 * 16 + 0 = 144, then 15 * 16 + 15 = 255.
        rgba[k] = std::uint8_t(hoch * 16 + tief);
    }
    return true;
}

void paket_lesen(Leser& l, dom::object o, huelle::Kontext& k) {
    const std::string ort = "paket";
    if (!l.nur(o, {"produkt", "version", "kennung", "beschreibung", "interner_name", "autoren", "firma"}, ort))
        return;
    k.produkt = l.text(o, "produkt", ort);
    k.version = l.text(o, "version", ort);
    k.kennung = l.text(o, "kennung", ort);
    k.beschreibung = l.text(o, "beschreibung", ort);
    // Checked, not embedded: they belong to a version resource, which a Linux
    // program file does not have.
    l.text(o, "interner_name", ort);
    l.text(o, "autoren", ort);
    l.text(o, "firma", ort);
    // After an earlier error these texts may be empty too, but scheitern() keeps the first
    // message.
    if (k.produkt.empty() || k.version.empty() || k.kennung.empty())
        l.scheitern(ort + ": product, version and identifier must not be empty");
}

void fenster_lesen(Leser& l, dom::object o, huelle::Fensterbeschreibung& f) {
    const std::string ort = "fenster";
    if (!l.nur(o, {"label", "seite", "titel", "breite", "hoehe", "min_breite", "min_hoehe", "zentriert",
                   "hintergrund", "fokus", "sichtbar", "groesse_aenderbar", "maximiert", "vollbild"},
               ort))
        return;
    f.label = l.text(o, "label", ort);
    f.seite = l.text(o, "seite", ort);
    f.titel = l.text(o, "titel", ort);
    f.breite = l.pixel(o, "breite", ort);
    f.hoehe = l.pixel(o, "hoehe", ort);
    f.min_breite = l.pixel(o, "min_breite", ort);
    f.min_hoehe = l.pixel(o, "min_hoehe", ort);
    f.zentriert = l.wahr(o, "zentriert", ort);
    if (!farbe_lesen(l.text(o, "hintergrund", ort), f.hintergrund))
        l.scheitern(ort + ".hintergrund: expected \"#rrggbb\" or \"#rrggbbaa\"");
    f.fokus = l.wahr(o, "fokus", ort);
    f.sichtbar = l.wahr(o, "sichtbar", ort);
    f.groesse_aenderbar = l.wahr(o, "groesse_aenderbar", ort);
    f.maximiert = l.wahr(o, "maximiert", ort);
    f.vollbild = l.wahr(o, "vollbild", ort);
    if (f.label.empty() || f.seite.empty()) l.scheitern(ort + ": label and page must not be empty");
    if (f.min_breite > f.breite || f.min_hoehe > f.hoehe)
        l.scheitern(ort + ": the minimum size exceeds the size");
}

void csp_lesen(Leser& l, dom::object o, huelle::Kontext& k) {
    // The loop below walks `o` itself, which is an empty handle if the section was missing or no
    // object.
    if (!l.fehler.empty()) return;
    std::set<std::string_view> gesehen;
    for (auto [direktive, wert] : o) {
        std::string ort = "csp." + std::string(direktive);
        if (!gesehen.insert(direktive).second) {
            l.scheitern(ort + ": repeated directive");
            return;
        }
        std::string quellen;
        for (dom::element q : l.liste(wert, ort)) {
            std::string t = l.text(q, ort);
            // Sources are joined with spaces, and in a policy `;` ends a directive and `,`
            // separates policies, so any of these inside a source would change the meaning.
            if (t.empty() || t.find_first_of(" \t\r\n;,") != std::string::npos)
                l.scheitern(ort + ": a source must be one word");
            if (!quellen.empty()) quellen += ' ';
            quellen += t;
        }
        // ["'self'", "data:"] becomes "'self' data:". An empty list is accepted and gives a
        // directive without sources.
        k.csp.emplace_back(std::string(direktive), quellen);
    }
    if (k.csp.empty()) l.scheitern("csp: no directive");
}

// One grant: "plugin:<group>|<command>", or an object with the command and
// its scope.
void befehl_lesen(Leser& l, dom::element e, const std::string& fenster, std::string_view gruppe,
                  const std::string& ort, huelle::Kontext& k) {
    huelle::Erlaubnis erl{fenster, {}, {}};
    dom::object o;
    // Tried directly and not through l.objekt(), which would record an error for the plain text
    // form.
    if (e.get(o) == simdjson::SUCCESS) {
        if (!l.nur(o, {"befehl", "bereich"}, ort)) return;
        erl.befehl = l.text(o, "befehl", ort);
        for (dom::element b : l.liste(l.feld(o, "bereich", ort), ort + ".bereich")) {
            erl.bereich.push_back(l.text(b, ort + ".bereich"));
            if (erl.bereich.back().empty()) l.scheitern(ort + ".bereich: an empty scope");
        }
        // The object form must name at least one scope; a command without any is written as plain
        // text.
        if (erl.bereich.empty()) l.scheitern(ort + ".bereich: no scope");
    } else {
        erl.befehl = l.text(e, ort);
    }
    std::string vorsatz = "plugin:" + std::string(gruppe) + "|";
    // `<=` demands at least one character after the prefix: "plugin:app|" alone has 11 characters,
    // as many as the prefix, and is refused.
    if (erl.befehl.size() <= vorsatz.size() || erl.befehl.compare(0, vorsatz.size(), vorsatz) != 0)
        l.scheitern(ort + ": \"" + erl.befehl + "\" does not begin with \"" + vorsatz + "\"");
    // Runs before the push below, so a grant does not meet itself. The scope is not compared: the
    // same command with another scope counts as granted twice.
    for (const auto& frueher : k.erlaubnisse)
        if (frueher.fenster == erl.fenster && frueher.befehl == erl.befehl)
            l.scheitern(ort + ": \"" + erl.befehl + "\" granted twice");
    k.erlaubnisse.push_back(std::move(erl));
}

void erlaubnisse_lesen(Leser& l, const std::vector<dom::element>& a, huelle::Kontext& k) {
    std::size_t n = 0;
    for (dom::element e : a) {
        std::string ort = "erlaubnisse[" + std::to_string(n) + "]";
        dom::object o = l.objekt(e, ort);
        if (!l.fehler.empty() || !l.nur(o, {"fenster", "gruppe", "befehle"}, ort)) return;
        std::string fenster = l.text(o, "fenster", ort);
        std::string gruppe = l.text(o, "gruppe", ort);
        if (!l.fehler.empty()) return;
        // Only the one window that exists may be granted anything.
        if (fenster != k.fenster.label)
            l.scheitern(ort + ": grants for the unknown window \"" + fenster + "\"");
        // Entry n must hold group n, so the third one has to be "image". A twelfth entry is caught
        // by the first test, before gruppen[n] would be read out of bounds.
        if (n >= gruppen.size() || gruppen[n].name != gruppe) {
            l.scheitern(ort + ": expected the group \"" +
                        std::string(n < gruppen.size() ? gruppen[n].name : "") + "\", found \"" + gruppe +
                        "\"");
            return;
        }
        // `k.erlaubnisse` grows across the groups, so a group's own count is the growth: after
        // "app" it holds 8, and "event" must bring it to 12.
        std::size_t vorher = k.erlaubnisse.size(), i = 0;
        for (dom::element b : l.liste(l.feld(o, "befehle", ort), ort + ".befehle"))
            befehl_lesen(l, b, fenster, gruppe, ort + ".befehle[" + std::to_string(i++) + "]", k);
        if (l.fehler.empty() && k.erlaubnisse.size() - vorher != gruppen[n].anzahl)
            l.scheitern(ort + ": the group \"" + gruppe + "\" has " +
                        std::to_string(k.erlaubnisse.size() - vorher) + " commands, expected " +
                        std::to_string(gruppen[n].anzahl));
        if (!l.fehler.empty()) return;
        ++n;
    }
    // Catches too few groups, as a surplus one has already returned above. A list that ends after
    // "window" gives 9.
    if (n != gruppen.size()) l.scheitern("erlaubnisse: " + std::to_string(n) + " groups, expected 11");
}

}  // namespace

Ergebnis<huelle::Kontext> konfiguration_lesen(std::string_view json) {
    using E = Ergebnis<huelle::Kontext>;
    // Owns the parsed tree and its strings, so it must outlive the dom handles and string_views
    // used below.
    dom::parser parser;
    dom::element wurzel;
    // simdjson needs padding behind the input, hence the copy. It may die with this statement,
    // because the tree's strings lie in the parser's own buffers.
    if (auto fehler = parser.parse(simdjson::padded_string(json)).get(wurzel))
        return E::falsch(std::string("zuvo.json is no valid JSON: ") + simdjson::error_message(fehler));

    Leser l;
    huelle::Kontext k;
    dom::object o = l.objekt(wurzel, "zuvo.json");
    if (l.fehler.empty() && l.nur(o, {"paket", "fenster", "csp", "globale_schnittstelle", "erlaubnisse"}, "zuvo.json")) {
        paket_lesen(l, l.objekt(l.feld(o, "paket", "zuvo.json"), "paket"), k);
        if (l.fehler.empty()) fenster_lesen(l, l.objekt(l.feld(o, "fenster", "zuvo.json"), "fenster"), k.fenster);
        if (l.fehler.empty()) csp_lesen(l, l.objekt(l.feld(o, "csp", "zuvo.json"), "csp"), k);
        // Needs no guard: after an error feld() and wahr() leave their handles alone.
        k.globale_schnittstelle = l.wahr(o, "globale_schnittstelle", "zuvo.json");
        if (l.fehler.empty())
            erlaubnisse_lesen(l, l.liste(l.feld(o, "erlaubnisse", "zuvo.json"), "erlaubnisse"), k);
    }
    // The half-filled `k` is dropped here, which is why the readers may go on storing values after
    // an error.
    if (!l.fehler.empty()) return E::falsch("zuvo.json: " + l.fehler);
    return E::ok(std::move(k));
}

}  // namespace zuvo::werkzeug
