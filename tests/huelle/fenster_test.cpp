// The real window under a virtual display: page files, policy, bridge, events,
// permissions and navigation, each observed from a test page that reports
// back through invoke.
#include <brotli/encode.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <simdjson.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "huelle/app.h"
#include "huelle/argumente.h"

using namespace zuvo;
using namespace zuvo::huelle;
namespace fs = std::filesystem;

namespace {

// The page's helpers; every test script begins with them.
constexpr const char* skript_kopf = R"JS(
const Z = window.__ZUVO__;
const melden = (was, wert) => Z.invoke('bericht', { was, wert: wert === undefined ? null : wert });
const ende = () => Z.invoke('ende', {});
const fehlerText = async (p) => { try { await p; return 'kein Fehler'; } catch (e) { return typeof e === 'string' ? e : 'kein Text: ' + String(e); } };
)JS";

// Style and script are loaded as files of their own because the test policy admits 'self' but no
// unhashed inline script.
constexpr const char* standard_html =
    "<!doctype html><html><head><meta charset=\"utf-8\"><link rel=\"stylesheet\" "
    "href=\"/app.css\"><script src=\"/app.js\"></script></head><body><p>Test</p></body></html>";

// Owns the bytes behind the views in the file tables. It has to be a deque: push_back never moves
// existing elements, whereas a growing vector would move its strings, and short strings keep their
// characters inside the string object, so views into them would dangle.
std::deque<std::string>& speicher() {
    // Outlives every run: the shell keeps the context for the life of the process.
    static auto* s = new std::deque<std::string>;
    return *s;
}

// Compresses a file body and returns a view into speicher(), so the result stays valid without an
// owner at the caller.
std::span<const std::uint8_t> brotli(const std::string& klar) {
    std::string aus(BrotliEncoderMaxCompressedSize(klar.size()) + 16, '\0');
    // Goes in as the capacity of the buffer and comes back as the compressed size.
    std::size_t laenge = aus.size();
    EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW,
                                      BROTLI_MODE_GENERIC, klar.size(),
                                      reinterpret_cast<const std::uint8_t*>(klar.data()), &laenge,
                                      reinterpret_cast<std::uint8_t*>(aus.data())));
    aus.resize(laenge);
    speicher().push_back(std::move(aus));
    // The view is taken from the stored string, not from aus, since moving a short string copies
    // its characters to a new address.
    return {reinterpret_cast<const std::uint8_t*>(speicher().back().data()), laenge};
}

// Repeatable bytes over the whole range 0 to 255, so a body treated as text would not survive.
// With saat 1, i = 0 gives 7 and i = 8 gives (1048 + 7 + 1) & 0xff = 32. The seed makes the three
// fonts differ.
std::string binaer(int laenge, int saat) {
    std::string s;
    for (int i = 0; i < laenge; ++i) s += static_cast<char>((i * 131 + saat * 7 + (i >> 3)) & 0xff);
    return s;
}

struct Datei {
    std::string pfad, typ, inhalt;
};

// The order matters: SeitendateienMitInhaltstyp fetches these eight paths in the same order and
// compares them by index. The script helpers are put before js, so each test script can use Z,
// melden and ende at once.
std::vector<Datei> dateien_fuer(const std::string& html, const std::string& js) {
    return {
        {"/index.html", "text/html; charset=utf-8", html},
        {"/app.css", "text/css; charset=utf-8", "body { color: #123; }\n/* ü */\n"},
        {"/app.js", "text/javascript; charset=utf-8", std::string(skript_kopf) + js},
        {"/schrift/inter-latin-opsz-normal.woff2", "font/woff2", binaer(3000, 1)},
        {"/schrift/inter-latin-ext-opsz-normal.woff2", "font/woff2", binaer(2500, 2)},
        {"/schrift/jost-latin-600-normal.woff2", "font/woff2", binaer(1800, 3)},
        {"/schrift/OFL-inter.txt", "text/plain; charset=utf-8", "SIL Open Font License Inter\n"},
        {"/schrift/OFL-jost.txt", "text/plain; charset=utf-8", "SIL Open Font License Jost\n"},
    };
}

// Builds the context for one run, with a table of its own and bodies stored in brotli form.
Kontext test_kontext(const std::vector<Datei>& dateien) {
    // Lives as long as the shell's copy, that is for the rest of the process.
    static auto* tabellen = new std::deque<std::vector<Seitendatei>>;
    auto* tabelle = &tabellen->emplace_back();
    for (const auto& d : dateien) {
        // Path and type are stored first and viewed afterwards, because d belongs to the caller's
        // vector, which is gone once the run has started.
        speicher().push_back(d.pfad);
        std::string_view pfad = speicher().back();
        speicher().push_back(d.typ);
        std::string_view typ = speicher().back();
        tabelle->push_back({pfad, typ, brotli(d.inhalt)});
    }
    Kontext k;
    k.produkt = "Zuvo";
    k.kennung = "de.plomvik.zuvo.test";
    k.fenster.label = "main";
    k.fenster.seite = "index.html";
    k.fenster.titel = "Zuvo Test";
    k.fenster.breite = 800;
    k.fenster.hoehe = 600;
    k.fenster.min_breite = 400;
    k.fenster.min_hoehe = 300;
    k.fenster.hintergrund[0] = 247;
    k.fenster.hintergrund[1] = 240;
    k.fenster.hintergrund[2] = 225;
    k.csp = {{"default-src", "'self' ipc: http://ipc.localhost"},
             {"img-src", "'self' https://i.ytimg.com data:"},
             {"style-src", "'self'"},
             {"font-src", "'self'"},
             {"script-src", "'self'"}};
    // The page needs listen and unlisten for Z.listen. plugin:app|version is permitted although no
    // plugin of the test offers it, and set_title is permitted only for a window with another
    // label; ShellBefehleNurMitErlaubnis relies on both.
    for (const char* b : {"plugin:event|listen", "plugin:event|unlisten", "plugin:dialog|open",
                          "plugin:opener|open_path", "plugin:app|version"})
        k.erlaubnisse.push_back({"main", b, {}});
    k.erlaubnisse.push_back({"anderes", "plugin:window|set_title", {}});
    // Set only when the table is complete, since push_back may move the entries of a vector while
    // it grows.
    k.dateien = *tabelle;
    return k;
}

// Input and outcome of one run: a test fills in the hooks, laufen calls them and fills in the
// counters, reports and exit code. It must outlive the run, as the handlers hold references to it.
struct Lauf {
    std::map<std::string, std::string> berichte;  // "was" → JSON of "wert"
    int zerstoert = 0, bereit = 0;
    bool zeit_um = false;
    std::vector<std::thread> faeden;
    std::function<bool(Aufruf&)> weitere;  // the test's own commands
    std::function<void(App&)> beim_start;
    std::function<std::optional<std::string>(App&)> erlaubter_pfad;
    // Starts as a failure, so a run that never gets a result cannot pass as exit code 0.
    Ergebnis<int> code = Ergebnis<int>::falsch("nicht gelaufen");
    std::vector<std::string> datenreste;

    std::string bericht(const std::string& was) const {
        auto it = berichte.find(was);
        // Reports are JSON, which cannot begin with "<", so this mark is never mistaken for
        // something the page sent.
        return it == berichte.end() ? "<fehlt>" : it->second;
    }
};

// Callback for the GLib main loop. It looks the window up again when it fires and does nothing if
// the window is already gone. G_SOURCE_REMOVE makes it run once.
gboolean schliessen_bald(gpointer daten) {
    if (Fenster* f = fenster_suchen(*static_cast<App*>(daten), "main")) fenster_schliessen(*f);
    return G_SOURCE_REMOVE;
}

// Runs the shell once with js as the page script and returns after the window has closed.
// Expectations on the reports belong after this call.
void laufen(Lauf& lauf, const std::string& js, const std::string& html = standard_html) {
    // Website data would land here if the shell kept any.
    fs::path heim = fs::temp_directory_path() / ("zuvo-huelle-test-" + std::to_string(getpid()));
    // The process id keeps test programs running side by side apart; clearing the folder first
    // keeps leftovers of the previous run in this process out of the search below.
    fs::remove_all(heim);
    fs::create_directories(heim / "daten");
    fs::create_directories(heim / "cache");
    setenv("XDG_DATA_HOME", (heim / "daten").c_str(), 1);
    setenv("XDG_CACHE_HOME", (heim / "cache").c_str(), 1);

    // GLib never hands out source id 0, so 0 means that no timer was set, as when the start fails
    // early.
    guint uhr = 0;
    Baumeister b = baumeister_neu();
    Plugin beobachter;
    beobachter.name = "beobachter";
    // Counts how often the window reports ready; pruefe_lebenslauf expects exactly one.
    beobachter.bei_bereit = [&](Fenster& f) {
        lauf.bereit++;
        EXPECT_EQ(fenster_label(f), "main");
    };
    plugin_hinzufuegen(b, std::move(beobachter));
    plugin_hinzufuegen(b, dialog_plugin());
    plugin_hinzufuegen(b, opener_plugin(lauf.erlaubter_pfad));
    std::pair<Lauf*, App*> wecker{&lauf, nullptr};  // outlives the time-out, removed below
    // Runs before the page reports anything. The timer is set ahead of the test's own hook, so the
    // limit also covers work started there.
    b.beim_start = [&](App& app) {
        wecker.second = &app;
        uhr = g_timeout_add_seconds(
            20,
            [](gpointer d) -> gboolean {
                auto& [l, a] = *static_cast<std::pair<Lauf*, App*>*>(d);
                l->zeit_um = true;
                schliessen_bald(a);
                return G_SOURCE_REMOVE;
            },
            &wecker);
        if (lauf.beim_start) lauf.beim_start(app);
        return gelungen();
    };
    b.fenster_hoerer.push_back([&](Fenster&, const Fensterereignis& e) {
        if (e.art == Fensterereignis::Art::Zerstoert) lauf.zerstoert++;
    });
    // Returning true means the command was taken, even if its answer comes later or not at all;
    // false lets the shell reject it as unknown.
    b.aufruf_handler = [&](Aufruf a) {
        if (a.befehl == "bericht") {
            simdjson::dom::parser p;
            simdjson::dom::element doc = p.parse(a.argumente).value();
            std::string was(doc["was"].get_string().value());
            // The value is kept as JSON text, so a reported string keeps its quotes: ü is stored
            // with them, and the expectations below spell them out. A second report under the same
            // name replaces the first.
            lauf.berichte[was] = simdjson::minify(doc["wert"]);
            antworten(a, "null");
            return true;
        }
        if (a.befehl == "ende") {
            antworten(a, "null");
            // Closing is only queued here, so the answer goes out and this handler returns before
            // the window is destroyed.
            g_idle_add(schliessen_bald, a.app);
            return true;
        }
        // An unset hook must be checked first, as calling an empty std::function throws.
        return lauf.weitere ? lauf.weitere(a) : false;
    };
    lauf.code = ausfuehren(std::move(b), test_kontext(dateien_fuer(html, js)));
    if (uhr) g_source_remove(uhr);
    // The threads use the run's data and must be joined before the Lauf is destroyed; a
    // std::thread that is still joinable would end the program.
    for (auto& t : lauf.faeden) t.join();
    for (const auto& wo : {heim / "daten", heim / "cache"})
        for (const auto& e : fs::recursive_directory_iterator(wo))
            // WebKit keeps website data in "webkitgtk" folders or in one named
            // after the program; GTK's own settings and Mesa's caches do not count.
            if (std::string p = e.path().string();
                p.find("webkit") != std::string::npos || p.find("WebKit") != std::string::npos ||
                p.find("huelle_fenster_test") != std::string::npos)
                lauf.datenreste.push_back(e.path().string());
    fs::remove_all(heim);
}

// Checks shared by every test that opens a window: no time-out, a clean exit code, one ready and
// one destroyed event, and no website data left on disk.
void pruefe_lebenslauf(const Lauf& lauf) {
    EXPECT_FALSE(lauf.zeit_um) << "the page did not finish in time";
    // Guards the dereference below. ASSERT leaves only this helper, so the calling test still goes
    // on to its own expectations.
    ASSERT_TRUE(lauf.code) << lauf.code.fehler;
    EXPECT_EQ(*lauf.code, 0);
    EXPECT_EQ(lauf.zerstoert, 1);
    EXPECT_EQ(lauf.bereit, 1);
    // front() is evaluated only when the expectation fails, and then the list has at least one
    // entry.
    EXPECT_TRUE(lauf.datenreste.empty()) << lauf.datenreste.front();
}

}  // namespace

TEST(HuelleFenster, SeitendateienMitInhaltstyp) {
    // The page fetches eight known paths and three unknown ones and reports status, type, length
    // and a checksum for each, so no binary data has to pass through JSON.
    Lauf lauf;
    laufen(lauf, R"JS(
(async () => {
  const pfade = ['/index.html', '/app.css', '/app.js', '/schrift/inter-latin-opsz-normal.woff2',
    '/schrift/inter-latin-ext-opsz-normal.woff2', '/schrift/jost-latin-600-normal.woff2',
    '/schrift/OFL-inter.txt', '/schrift/OFL-jost.txt', '/gibtsnicht', '/app.js/', '/APP.JS'];
  const aus = [];
  for (const p of pfade) {
    try {
      const r = await fetch(p);
      const b = new Uint8Array(await r.arrayBuffer());
      let summe = 0;
      for (const x of b) summe = (summe * 31 + x) >>> 0;
      aus.push({ p, status: r.status, typ: r.headers.get('content-type'), laenge: b.length, summe });
    } catch (e) { aus.push({ p, abgelehnt: true }); }
  }
  await melden('dateien', aus);
  await melden('csp', (await fetch('/index.html')).headers.get('content-security-policy'));
  await ende();
})();
)JS");
    pruefe_lebenslauf(lauf);
    // Built with an empty script: only the body of /app.js differs from what the page was given,
    // and that body is skipped below.
    auto erwartet = dateien_fuer(standard_html, "");
    simdjson::dom::parser p;
    simdjson::dom::array liste;
    ASSERT_FALSE(p.parse(lauf.bericht("dateien")).get_array().get(liste)) << lauf.bericht("dateien");
    ASSERT_EQ(liste.size(), 11u) << lauf.bericht("dateien");
    for (std::size_t i = 0; i < 8; ++i) {
        auto e = liste.at(i);
        const auto& d = erwartet[i];
        EXPECT_EQ(e["status"].get_int64().value(), 200) << d.pfad;
        EXPECT_EQ(std::string(e["typ"].get_string().value()), d.typ) << d.pfad;
        if (d.pfad == "/app.js") continue;  // its text is the test script itself
        // Same sum as in the page: uint32_t wraps at 2^32 just as >>> 0 does there. The bytes 1, 2
        // give 1 * 31 + 2 = 33. The page's products stay below 2^53, so its arithmetic remains
        // exact.
        std::uint32_t summe = 0;
        for (unsigned char c : d.inhalt) summe = summe * 31 + c;
        // The table holds brotli data, yet the page has to see the length of the plain text.
        EXPECT_EQ(e["laenge"].get_int64().value(), static_cast<std::int64_t>(d.inhalt.size())) << d.pfad;
        EXPECT_EQ(e["summe"].get_int64().value(), summe) << d.pfad;
    }
    // Paths outside the table, also near misses, get a 404 answer.
    for (std::size_t i = 8; i < 11; ++i) {
        std::int64_t status = 0;
        // The status must be present: a rejected fetch reports abgelehnt without a status and
        // would fail here.
        EXPECT_FALSE(liste.at(i)["status"].get_int64().get(status));
        EXPECT_EQ(status, 404) << simdjson::minify(liste.at(i));
    }
    std::string csp = lauf.bericht("csp");
    // Begins with the JSON quote of the report and ends inside the hash, whose value depends on
    // the bridge script and is checked by length only.
    const std::string anfang =
        "\"default-src 'self' ipc: http://ipc.localhost; img-src 'self' https://i.ytimg.com data:; "
        "style-src 'self'; font-src 'self'; script-src 'self' 'sha256-";
    ASSERT_EQ(csp.substr(0, anfang.size()), anfang) << csp;
    // 'sha256-' + 44 base64 characters + "'": 53 characters with the quotes.
    EXPECT_EQ(csp.size(), anfang.size() - 8 + 53 + 1) << csp;
}

TEST(HuelleFenster, InhaltssicherheitWirdDurchgesetzt) {
    Lauf lauf;
    // The second script carries neither hash nor file, so the policy has to stop it and inlineLief
    // stays unset.
    const std::string html =
        "<!doctype html><html><head><meta charset=\"utf-8\"><script src=\"/app.js\"></script>"
        "<script>window.inlineLief = true;</script></head><body></body></html>";
    // Violations arrive as separate events, so the page waits 100 ms before it reports them and
    // sorts them, as their order is not fixed.
    laufen(lauf, R"JS(
const verstoesse = [];
document.addEventListener('securitypolicyviolation', (e) => verstoesse.push(e.effectiveDirective + ' ' + e.blockedURI));
const bild = (src) => new Promise((fertig) => {
  const i = new Image();
  i.onload = () => fertig('geladen ' + i.naturalWidth);
  i.onerror = () => fertig('fehler');
  i.src = src;
  document.documentElement.appendChild(i);
});
window.addEventListener('DOMContentLoaded', async () => {
  await melden('daten', await bild('data:image/svg+xml,' + encodeURIComponent('<svg xmlns="http://www.w3.org/2000/svg" width="3" height="2"/>')));
  await melden('fremd', await bild('http://127.0.0.1:9/bild.png'));
  await melden('http_vorschau', await bild('http://i.ytimg.com/vi/abc/mqdefault.jpg'));
  await melden('inline', window.inlineLief === true);
  await new Promise((r) => setTimeout(r, 100));
  await melden('verstoesse', verstoesse.sort());
  await ende();
});
)JS",
          html);
    pruefe_lebenslauf(lauf);
    // The 3 is naturalWidth of the inline SVG, which shows that data: images are really decoded
    // and not merely let through.
    EXPECT_EQ(lauf.bericht("daten"), "\"geladen 3\"");
    EXPECT_EQ(lauf.bericht("fremd"), "\"fehler\"");
    // The policy lists this host with https only, so the same host over http must fail.
    EXPECT_EQ(lauf.bericht("http_vorschau"), "\"fehler\"");
    EXPECT_EQ(lauf.bericht("inline"), "false");
    std::string v = lauf.bericht("verstoesse");
    // An image error alone could also come from the network; the violation entry shows that the
    // policy blocked the request.
    EXPECT_NE(v.find("img-src http://127.0.0.1:9/bild.png"), std::string::npos) << v;
    EXPECT_NE(v.find("img-src http://i.ytimg.com/vi/abc/mqdefault.jpg"), std::string::npos) << v;
    EXPECT_NE(v.find("script-src-elem inline"), std::string::npos) << v;
}

TEST(HuelleFenster, AufrufHinUndZurueck) {
    Lauf lauf;
    // Each command stands for one way a handler can treat a call: at once, with an error, later,
    // never, with raw bytes, or twice.
    lauf.weitere = [&](Aufruf& a) {
        // The comma runs the answer first and then yields true, which marks the command as taken.
        if (a.befehl == "echo") return antworten(a, a.argumente), true;
        if (a.befehl == "fehler") return ablehnen(a, "kaputt: \"ü\""), true;
        if (a.befehl == "spaeter") {
            // The call is copied into the thread because a ends with this handler. The copy keeps
            // the channel open, and the answer comes from outside the main thread.
            lauf.faeden.emplace_back([a] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                antworten(a, "[1,2,3]");
            });
            return true;
        }
        if (a.befehl == "liegenlassen") return true;  // the call is let go unanswered
        if (a.befehl == "roh") {
            Argumente args;
            auto s = argumente_lesen(a, args);
            // The size after the error text shows that the bytes arrived: 3 for the array [1, 2,
            // 250] and 1 for the number 5, whose JSON text is "5".
            return ablehnen(a, s ? "gelesen" : s.fehler + " (" + std::to_string(a.argumente.size()) + ")"), true;
        }
        if (a.befehl == "zwei_mal") {
            antworten(a, "\"erste\"");
            antworten(a, "\"zweite\"");
            return true;
        }
        return false;
    };
    laufen(lauf, R"JS(
(async () => {
  const gesendet = { zeta: 1, alpha: [true, null, 'ü\n"'], mitte: { b: 2, a: 1.5 } };
  const zurueck = await Z.invoke('echo', gesendet);
  await melden('echo', JSON.stringify(zurueck) === JSON.stringify(gesendet));
  await melden('echo_ohne', await Z.invoke('echo'));
  await melden('fehler', await fehlerText(Z.invoke('fehler', {})));
  await melden('unbekannt', await fehlerText(Z.invoke('gibtsnicht', {})));
  await melden('spaeter', await Z.invoke('spaeter', {}));
  await melden('liegen', await fehlerText(Z.invoke('liegenlassen', {})));
  await melden('roh', await fehlerText(Z.invoke('roh', new Uint8Array([1, 2, 250]))));
  await melden('kein_objekt', await fehlerText(Z.invoke('roh', 5)));
  await melden('zwei', await Z.invoke('zwei_mal', {}));
  await melden('eingefroren', Object.isFrozen(Z) && Object.isFrozen(Z.dialog) && (() => { try { window.__ZUVO__ = 1; } catch (e) {} return window.__ZUVO__ === Z; })());
  await ende();
})();
)JS");
    pruefe_lebenslauf(lauf);
    // The page compares the JSON text of both sides, so key order, null, line break, quote and
    // umlaut all have to survive the round trip.
    EXPECT_EQ(lauf.bericht("echo"), "true");
    // invoke without arguments must arrive as an empty object, so that argumente_lesen accepts it.
    EXPECT_EQ(lauf.bericht("echo_ohne"), "{}");
    EXPECT_EQ(lauf.bericht("fehler"), R"("kaputt: \"ü\"")");
    EXPECT_EQ(lauf.bericht("unbekannt"), "\"Befehl gibtsnicht nicht gefunden\"");
    EXPECT_EQ(lauf.bericht("spaeter"), "[1,2,3]");
    // Nobody keeps the call after the handler returns, so releasing its channel produces this
    // rejection and the page's promise does not hang.
    EXPECT_EQ(lauf.bericht("liegen"), "\"Befehl liegenlassen blieb ohne Antwort\"");
    EXPECT_EQ(lauf.bericht("roh"), "\"Befehl roh: erwartet ein JSON-Objekt, keine rohen Bytes (3)\"");
    EXPECT_EQ(lauf.bericht("kein_objekt"), "\"Befehl roh: erwartet ein JSON-Objekt (1)\"");
    // The first answer stands; the second is dropped without disturbing the page.
    EXPECT_EQ(lauf.bericht("zwei"), "\"erste\"");
    // Covers the bridge object, its dialog part and the window property, which must still be the
    // same object after an attempt to overwrite it.
    EXPECT_EQ(lauf.bericht("eingefroren"), "true");
}

TEST(HuelleFenster, EreignisseInReihenfolgeAusFremdemFaden) {
    Lauf lauf;
    // Numbers 0 to 9 are sent here and 10 to 209 from a thread, which makes the 210 events the
    // page waits for.
    lauf.beim_start = [](App& app) {
        // Before the page exists: held back until it listens.
        for (int i = 0; i < 10; ++i) ereignis_senden(app, "zaehler", "{\"n\":" + std::to_string(i) + "}");
    };
    lauf.weitere = [&](Aufruf& a) {
        if (a.befehl != "los") return false;
        // Only the pointer goes into the thread, since the reference a is not valid after the
        // handler returns.
        App* app = a.app;
        lauf.faeden.emplace_back([app] {
            for (int i = 10; i < 210; ++i)
                ereignis_senden(*app, "zaehler", "{\"n\":" + std::to_string(i) + "}");
            // Has no listener; one registered for zaehler must not be given it.
            ereignis_senden(*app, "anderes", "\"x\"");
        });
        antworten(a, "null");
        return true;
    };
    // The page listens before it calls los, so the thread's events cannot overtake the
    // registration. It stops listening only after the 210th.
    laufen(lauf, R"JS(
(async () => {
  const gesehen = [];
  let fertig;
  const alle = new Promise((r) => { fertig = r; });
  const weg = await Z.listen('zaehler', (e) => {
    if (e.event !== 'zaehler') gesehen.push('falscher Name');
    gesehen.push(e.payload.n);
    if (gesehen.length === 210) fertig();
  });
  await melden('weg_ist_funktion', typeof weg === 'function');
  await Z.invoke('los', {});
  await alle;
  weg();
  await melden('folge', gesehen);
  await ende();
})();
)JS");
    pruefe_lebenslauf(lauf);
    EXPECT_EQ(lauf.bericht("weg_ist_funktion"), "true");
    // Builds [0,1,...,209]. Comparing the whole list catches a lost, doubled or swapped event.
    std::string erwartet = "[";
    for (int i = 0; i < 210; ++i) erwartet += (i ? "," : "") + std::to_string(i);
    EXPECT_EQ(lauf.bericht("folge"), erwartet + "]");
}

TEST(HuelleFenster, ShellBefehleNurMitErlaubnis) {
    Lauf lauf;
    fs::path ordner = fs::temp_directory_path() / ("zuvo-ziel-" + std::to_string(getpid()));
    fs::create_directories(ordner);
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // run starts.
    std::ofstream(ordner / "datei.txt") << "x";
    std::string erlaubt = (ordner / "datei.txt").string();
    // The permitted path is a file on purpose: it passes the permission check and then has to fail
    // the folder check.
    lauf.erlaubter_pfad = [&](App&) -> std::optional<std::string> { return erlaubt; };
    std::string js = "const ORDNER = " + std::string("'") + ordner.string() + "';\n" + R"JS(
(async () => {
  await melden('titel', await fehlerText(Z.invoke('plugin:window|set_title', { title: 'x' })));
  await melden('version', await fehlerText(Z.invoke('plugin:app|version', {})));
  await melden('fremder_pfad', await fehlerText(Z.opener.openPath('/etc')));
  await melden('datei_statt_ordner', await fehlerText(Z.opener.openPath(ORDNER + '/./datei.txt')));
  await melden('ohne_pfad', await fehlerText(Z.invoke('plugin:opener|open_path', {})));
  await ende();
})();
)JS";
    laufen(lauf, js);
    // Removed before the checks, so a failing expectation does not leave the folder behind.
    fs::remove_all(ordner);
    pruefe_lebenslauf(lauf);
    // The permission exists, but for the label "anderes"; the page runs in "main".
    EXPECT_EQ(lauf.bericht("titel"), "\"Befehl plugin:window|set_title ist nicht erlaubt\"");
    // Permitted yet not offered gives a different text from not permitted, so the two cases stay
    // distinguishable.
    EXPECT_EQ(lauf.bericht("version"), "\"Befehl plugin:app|version bietet diese Hülle nicht an\"");
    // /etc is an existing folder, so the refusal can only come from the permission check.
    EXPECT_EQ(lauf.bericht("fremder_pfad"), "\"Pfad ist nicht freigegeben: /etc\"");
    // "/./" still counts as the permitted path, while the message repeats the path as the page
    // wrote it.
    EXPECT_EQ(lauf.bericht("datei_statt_ordner"),
              "\"Kein vorhandener Ordner: " + ordner.string() + "/./datei.txt\"");
    EXPECT_EQ(lauf.bericht("ohne_pfad"), "\"Befehl plugin:opener|open_path: Schlüssel path fehlt\"");
}

TEST(HuelleFenster, NavigationUndNeueFensterAbgewiesen) {
    Lauf lauf;
    // The session storage entry tells a second load from the first: had the page been loaded
    // again, the script would take the other branch and report neu_geladen.
    laufen(lauf, R"JS(
if (sessionStorage.getItem('schon') === null) {
  sessionStorage.setItem('schon', '1');
  (async () => {
    await melden('neues_fenster', window.open('zuvo://localhost/index.html') === null);
    location.href = 'http://127.0.0.1:9/woanders';
    await new Promise((r) => setTimeout(r, 400));
    await melden('noch_hier', location.href);
    await ende();
  })();
} else {
  melden('neu_geladen', true);
}
)JS");
    pruefe_lebenslauf(lauf);
    EXPECT_EQ(lauf.bericht("neues_fenster"), "true");
    // Read 400 ms after the attempt, so a navigation has had time to begin.
    EXPECT_EQ(lauf.bericht("noch_hier"), "\"zuvo://localhost/index.html\"");
    EXPECT_EQ(lauf.bericht("neu_geladen"), "<fehlt>");
}

TEST(HuelleFenster, OffenerDialogHaeltDasSchliessenNichtAuf) {
    Lauf lauf;
    lauf.weitere = [&](Aufruf& a) {
        if (a.befehl != "dialog_offen") return false;
        antworten(a, "null");
        // The window is closed 300 ms later, while the page still waits for the dialog's answer.
        // The page never calls ende, so this timer is what finishes the run in time.
        g_timeout_add(300, schliessen_bald, a.app);
        return true;
    };
    laufen(lauf, R"JS(
(async () => {
  const antwort = Z.dialog.open({ directory: true, title: 'Ordner', defaultPath: '/tmp' });
  await Z.invoke('dialog_offen', {});
  await antwort;
})();
)JS");
    pruefe_lebenslauf(lauf);
}

TEST(HuelleFensterStart, EinrichtungsfehlerEndetMit101) {
    // In this style the child process starts the test program afresh instead of forking one in
    // which earlier tests have already started GTK and threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Baumeister b = baumeister_neu();
            b.beim_start = [](App&) { return Status::falsch("Ordner fehlt"); };
            (void)ausfuehren(std::move(b), test_kontext(dateien_fuer(standard_html, "")));
            std::exit(0);
        },
        testing::ExitedWithCode(101), "Einrichtung fehlgeschlagen: Ordner fehlt");
}

TEST(HuelleFensterStart, OhneAnzeigeEinFehler) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            auto r = ausfuehren(baumeister_neu(), test_kontext(dateien_fuer(standard_html, "")));
            std::fprintf(stderr, "%s\n", r ? "gelaufen" : r.fehler.c_str());
            std::exit(r ? 1 : 7);
        },
        testing::ExitedWithCode(7), "GTK lässt sich nicht starten");
}
