/*
 * Checks how a call's argument text becomes values, which error texts the shell gives back and how
 * a call's answer channel behaves. Most tests build a call with aufruf_mit, whose channel writes
 * into an Aufzeichnung, then read arguments or answer it and compare the result. The record has to
 * be declared before the call, because dropping an unanswered call still writes a rejection into
 * it. The last two tests work on a bare Kontext without a window and cover page file lookup and
 * the policy text.
 */
#include "huelle/argumente.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "huelle/kontext.h"

using namespace zuvo;
using namespace zuvo::huelle;

namespace {

// Keeps each answer as success flag and text, in order of arrival. The lock is there because the
// race test answers from several threads at once.
struct Aufzeichnung {
    std::vector<std::pair<bool, std::string>> antworten;
    std::mutex sperre;
};

// The channel holds a reference to z, so z must outlive the call and its copies. befehl is copied
// into the call, not moved, because antwortweg takes the name again below.
Aufruf aufruf_mit(std::string befehl, std::string argumente, Aufzeichnung& z, bool roh = false) {
    Aufruf a;
    a.befehl = befehl;
    a.argumente = std::move(argumente);
    a.roh = roh;
    a.weg = antwortweg(befehl, [&z](bool ok, std::string text) {
        std::lock_guard l(z.sperre);
        z.antworten.emplace_back(ok, std::move(text));
    });
    return a;
}

}  // namespace

TEST(HuelleArgumente, LesenUndNachschlagen) {
    struct Fall {
        std::string argumente;
        bool roh;
        std::string schluessel;
        std::string fehler;  // empty: the key is found
    };
    // Keys match by exact case and extra keys do no harm, while an array, a bare string, cut-off
    // JSON and empty text share one error. The last row carries a valid object, so only its raw
    // flag can cause the rejection.
    const Fall faelle[] = {
        {R"({"eingabe":"@x","neu":true})", false, "neu", ""},
        {R"({"eingabe":"@x","extra":[1,2]})", false, "eingabe", ""},
        {R"({"eingabe":"@x"})", false, "neu", "Befehl kanal: Schlüssel neu fehlt"},
        {R"({"Neu":true})", false, "neu", "Befehl kanal: Schlüssel neu fehlt"},
        {R"([true])", false, "neu", "Befehl kanal: erwartet ein JSON-Objekt"},
        {R"("neu")", false, "neu", "Befehl kanal: erwartet ein JSON-Objekt"},
        {R"({"neu":)", false, "neu", "Befehl kanal: erwartet ein JSON-Objekt"},
        {"", false, "neu", "Befehl kanal: erwartet ein JSON-Objekt"},
        {R"({"neu":true})", true, "neu", "Befehl kanal: erwartet ein JSON-Objekt, keine rohen Bytes"},
    };
    for (const auto& f : faelle) {
        Aufzeichnung z;
        Aufruf a = aufruf_mit("kanal", f.argumente, z, f.roh);
        Argumente args;
        auto gelesen = argumente_lesen(a, args);
        std::string fehler = gelesen ? "" : gelesen.fehler;
        // A lookup needs a parsed object, so it is tried only after a good read; otherwise the
        // read error itself is compared.
        if (gelesen) {
            auto wert = argument(a, args, f.schluessel);
            if (!wert) fehler = wert.fehler;
        }
        EXPECT_EQ(fehler, f.fehler) << f.argumente;
    }
}

TEST(HuelleArgumente, WertIstDasElementDesSchluessels) {
    Aufzeichnung z;
    Aufruf a = aufruf_mit("kanal", R"({"neu":"true","eingabe":"ä"})", z);
    Argumente args;
    ASSERT_TRUE(argumente_lesen(a, args));
    auto neu = argument(a, args, "neu");
    ASSERT_TRUE(neu);
    bool b = false;
    // simdjson's get returns an error code, so true means the conversion failed and false, as
    // below, that it worked.
    EXPECT_TRUE(neu->get_bool().get(b));  // a string "true" is no boolean
    std::string_view s;
    ASSERT_FALSE(argument(a, args, "eingabe")->get_string().get(s));
    EXPECT_EQ(s, "ä");
}

TEST(HuelleArgumente, TexteDerHuelle) {
    EXPECT_EQ(text_unbekannter_befehl("Stand"), "Befehl Stand nicht gefunden");
    EXPECT_EQ(text_fehlender_schluessel("kanal", "neu"), "Befehl kanal: Schlüssel neu fehlt");
    EXPECT_EQ(text_ungueltiger_wert("kanal", "neu", "erwartet bool"),
              "Befehl kanal: ungültiger Wert für neu: erwartet bool");
    EXPECT_EQ(text_kein_zustand("stand", "z"), "Befehl stand: Zustand z nicht registriert");
    EXPECT_EQ(text_rohe_bytes("liste"), "Befehl liste: erwartet ein JSON-Objekt, keine rohen Bytes");
}

TEST(HuelleAntwortweg, AntwortetGenauEinmalAuchUnterWettlauf) {
    Aufzeichnung z;
    Aufruf a = aufruf_mit("kanal", "{}", z);
    std::atomic<int> erste{0};
    std::vector<std::thread> faeden;
    for (int i = 0; i < 16; ++i)
        faeden.emplace_back([&, i] {
            // Odd i answers and even i rejects, eight threads each. Either kind may win; the
            // return value tells a thread whether its own answer was the one that counted.
            bool ok = i % 2 ? antworten(a, "1") : ablehnen(a, "nein");
            if (ok) erste++;
        });
    for (auto& t : faeden) t.join();
    a.weg.reset();  // the answered channel adds nothing when let go
    EXPECT_EQ(erste.load(), 1);
    EXPECT_EQ(z.antworten.size(), 1u);
}

TEST(HuelleAntwortweg, UnbeantwortetFreigegebenLehntMitBefehlsnamenAb) {
    Aufzeichnung z;
    {
        Aufruf a = aufruf_mit("einrichten", "{}", z);
        // Both copies share one channel. Resetting a.weg leaves kopie as its holder, so the record
        // stays empty until kopie is destroyed at the end of the block.
        Aufruf kopie = a;  // the last holder decides
        a.weg.reset();
        EXPECT_TRUE(z.antworten.empty());
    }
    ASSERT_EQ(z.antworten.size(), 1u);
    EXPECT_FALSE(z.antworten[0].first);
    EXPECT_NE(z.antworten[0].second.find("einrichten"), std::string::npos);
}

TEST(HuelleAntwortweg, AntwortTraegtDenJsonText) {
    Aufzeichnung z;
    Aufruf a = aufruf_mit("stand", "{}", z);
    EXPECT_TRUE(antworten(a, R"({"a":1})"));
    // A late rejection reports false and leaves the recorded answer as it was.
    EXPECT_FALSE(ablehnen(a, "zu spät"));
    ASSERT_EQ(z.antworten.size(), 1u);
    EXPECT_TRUE(z.antworten[0].first);
    EXPECT_EQ(z.antworten[0].second, R"({"a":1})");
}

TEST(HuelleKontext, SeitendateiNurBeiGenauemPfad) {
    static const Seitendatei dateien[] = {{"/index.html", "text/html; charset=utf-8", {}},
                                          {"/app.js", "text/javascript; charset=utf-8", {}}};
    Kontext k;
    k.dateien = dateien;
    ASSERT_NE(seitendatei(k, "/app.js"), nullptr);
    EXPECT_EQ(seitendatei(k, "/app.js")->typ, "text/javascript; charset=utf-8");
    // The path is compared as it stands: no case folding, no trimming, no merging of slashes, and
    // "/" does not lead to /index.html.
    for (const char* pfad : {"app.js", "/app.js/", "/APP.JS", "/app.js ", "//app.js", "", "/"})
        EXPECT_EQ(seitendatei(k, pfad), nullptr) << pfad;
}

TEST(HuelleKontext, CspMitSkriptHash) {
    Kontext k;
    k.csp = {{"default-src", "'self' ipc: http://ipc.localhost"},
             {"img-src", "'self' https://i.ytimg.com data:"},
             {"style-src", "'self'"},
             {"font-src", "'self'"},
             {"script-src", "'self'"}};
    // The hash joins the sources of script-src only, and the directives keep the order of the
    // list.
    EXPECT_EQ(csp_text(k, "'sha256-abc='"),
              "default-src 'self' ipc: http://ipc.localhost; img-src 'self' https://i.ytimg.com "
              "data:; style-src 'self'; font-src 'self'; script-src 'self' 'sha256-abc='");
    // An empty hash must not leave a trailing space after 'self'.
    EXPECT_EQ(csp_text(k, ""),
              "default-src 'self' ipc: http://ipc.localhost; img-src 'self' https://i.ytimg.com "
              "data:; style-src 'self'; font-src 'self'; script-src 'self'");
}
