/*
 * Drives the command dispatcher from outside and checks which names it accepts, how argument
 * errors read, on which thread answers come and what single command bodies return. KernBefehle
 * gives each test a fresh App and a temporary data folder; rufen sends one call, waits in
 * Rueckkanal and checks that exactly one answer came. The state is registered by a separate call,
 * because some tests need it absent. A plain test at the end checks how command-line options
 * become the start defaults.
 */
#include "main/befehle.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "huelle/app.h"
#include "huelle/argumente.h"
#include "main/zustand.h"
#include "system/argumente.h"

namespace zuvo {
namespace {

namespace fs = std::filesystem;

// What came back through the reply channel of one call.
struct Antwort {
    bool ok = false;
    std::string text;
    // Thread the callback ran on; it tells an answer given during the dispatch from one given by a
    // task.
    std::thread::id faden;
};

// Collects answers in a list instead of a single slot, so a second answer to one call shows up as
// a wrong count. The callback made by weg holds a bare pointer to this object, so the object must
// outlive the channel.
struct Rueckkanal {
    std::mutex sperre;
    std::condition_variable signal;
    std::vector<Antwort> antworten;

    std::shared_ptr<huelle::Antwortweg> weg(const std::string& befehl) {
        return huelle::antwortweg(befehl, [this](bool ok, std::string text) {
            std::lock_guard l(sperre);
            antworten.push_back({ok, std::move(text), std::this_thread::get_id()});
            signal.notify_all();
        });
    }
    // Waits at most 10 seconds for the first answer. The predicate is checked before sleeping, so
    // an answer given before this call is found at once. nullopt means that the time ran out.
    std::optional<Antwort> warten() {
        std::unique_lock l(sperre);
        if (!signal.wait_for(l, std::chrono::seconds(10), [&] { return !antworten.empty(); })) return std::nullopt;
        return antworten.front();
    }
};

struct KernBefehle : ::testing::Test {
    huelle::App app;
    fs::path daten;

    void SetUp() override {
        // mkdtemp overwrites the six X in place, so the template has to be a writable array.
        char muster[] = "/tmp/zuvo-befehle-XXXXXX";
        ASSERT_NE(::mkdtemp(muster), nullptr);
        daten = muster;
    }
    void TearDown() override { fs::remove_all(daten); }
    void zustand_anmelden() {
        auto z = std::make_shared<Zustand>();
        z->daten = daten;
        huelle::zustand_verwalten(app, z);
    }

    // antwort is empty in two cases: the name was not handled, or no answer came in time.
    // behandelt tells them apart.
    struct Ergebnis {
        bool behandelt;
        std::optional<Antwort> antwort;
    };
    Ergebnis rufen(const std::string& befehl, const std::string& argumente, bool roh = false) {
        Rueckkanal kanal;
        // Declared after kanal and so destroyed before it, while the object its callback points to
        // still exists.
        auto weg = kanal.weg(befehl);  // kept here, so a dropped call is not settled by its destructor
        bool behandelt = befehl_verteilen(huelle::Aufruf{befehl, argumente, roh, weg, &app});
        if (!behandelt) {
            // A refused name must leave the channel untouched, so the list has to be empty here.
            std::lock_guard l(kanal.sperre);
            EXPECT_TRUE(kanal.antworten.empty()) << befehl;
            return {false, std::nullopt};
        }
        auto a = kanal.warten();
        // warten has given up the lock on return, so it is taken again for the count. The size is
        // 0 after a timeout and 2 after a double answer; both fail.
        std::lock_guard l(kanal.sperre);
        EXPECT_EQ(kanal.antworten.size(), 1u) << befehl;
        return {true, a};
    }
};

TEST_F(KernBefehle, NamenGeltenNurByteGenau) {
    zustand_anmelden();
    // Case, a leading or trailing blank and a trailing line feed each make the name a different
    // one; nothing is trimmed or folded before the comparison.
    for (const char* name : {"Stand", "stoppen ", "", " stand", "STOPPEN", "plugin:x|y", "vorgaben\n"}) {
        auto e = rufen(name, "{}");
        EXPECT_FALSE(e.behandelt) << '"' << name << '"';
    }
    // The explicit length 6 keeps the NUL as part of the name; a comparison that stops at a NUL
    // would see "stand" and accept it.
    EXPECT_FALSE(rufen(std::string("stand\0", 6), "{}").behandelt);
}

TEST_F(KernBefehle, SynchroneAntwortenSofortAufDemRufendenFaden) {
    zustand_anmelden();
    Rueckkanal kanal;
    auto weg = kanal.weg("stoppen");
    ASSERT_TRUE(befehl_verteilen(huelle::Aufruf{"stoppen", "{}", false, weg, &app}));
    std::lock_guard l(kanal.sperre);
    ASSERT_EQ(kanal.antworten.size(), 1u);  // answered before the dispatcher returned
    EXPECT_EQ(kanal.antworten[0].faden, std::this_thread::get_id());
}

TEST_F(KernBefehle, AsynchroneAntwortenAusEinerAufgabe) {
    zustand_anmelden();
    Rueckkanal kanal;
    auto weg = kanal.weg("stand");
    ASSERT_TRUE(befehl_verteilen(huelle::Aufruf{"stand", "{}", false, weg, &app}));
    auto a = kanal.warten();
    ASSERT_TRUE(a);
    EXPECT_NE(a->faden, std::this_thread::get_id());
    EXPECT_TRUE(a->ok);
    // With start position 0, rfind matches only at the front, so this is a prefix check and the
    // rest of the text stays open.
    EXPECT_EQ(a->text.rfind(R"({"bereit":false,"version":null,)", 0), 0u) << a->text;
}

TEST_F(KernBefehle, Argumentfehler) {
    zustand_anmelden();
    struct Fall {
        std::string befehl, argumente, fehler;
        bool roh = false;
    };
    // Expected texts come from the shell's own text functions, so a row fixes the command, the key
    // and the reason, not the sentence around them. A bad field inside "einst" is reported under
    // the outer key "einst", with only the reason describing the inner value. The last row sets
    // roh and expects the raw-bytes error instead of a complaint about a key.
    const Fall faelle[] = {
        {"kanal", R"({"eingabe":"@x"})", huelle::text_fehlender_schluessel("kanal", "neu")},
        {"kanal", R"({"neu":true})", huelle::text_fehlender_schluessel("kanal", "eingabe")},
        {"kanal", R"({"eingabe":"@x","neu":"true"})",
         huelle::text_ungueltiger_wert("kanal", "neu", R"(invalid type: string "true", expected a boolean)")},
        {"kanal", R"({"eingabe":5,"neu":true})",
         huelle::text_ungueltiger_wert("kanal", "eingabe", "invalid type: integer `5`, expected a string")},
        {"liste", R"({"id":null})",
         huelle::text_ungueltiger_wert("liste", "id", "invalid type: null, expected a string")},
        {"cookies_uebernehmen", "{}", huelle::text_fehlender_schluessel("cookies_uebernehmen", "pfad")},
        {"einstellungen_setzen", R"({"einst":"x"})",
         huelle::text_ungueltiger_wert("einstellungen_setzen", "einst",
                                       R"(invalid type: string "x", expected struct Einstellungen)")},
        {"einstellungen_setzen", R"({"einst":{"unterordner":null}})",
         huelle::text_ungueltiger_wert("einstellungen_setzen", "einst", "invalid type: null, expected a boolean")},
        {"herunterladen", R"({"videos":{}})",
         huelle::text_ungueltiger_wert("herunterladen", "videos", "invalid type: map, expected a sequence")},
        {"kanal", "", huelle::text_rohe_bytes("kanal"), true},
    };
    for (const auto& f : faelle) {
        auto e = rufen(f.befehl, f.argumente, f.roh);
        ASSERT_TRUE(e.behandelt) << f.befehl;
        ASSERT_TRUE(e.antwort) << f.befehl;
        EXPECT_FALSE(e.antwort->ok) << f.befehl << f.argumente;
        EXPECT_EQ(e.antwort->text, f.fehler) << f.befehl << f.argumente;
    }
}

TEST_F(KernBefehle, GueltigeArgumenteErreichenDenKoerper) {
    zustand_anmelden();
    struct Fall {
        std::string befehl, argumente;
        bool ok;
        std::string antwort;  // empty: only "not one of the shell's argument errors"
    };
    // Further keys are ignored. No tools are installed, so nothing reaches the network.
    const Fall faelle[] = {
        {"kanal", R"({"eingabe":"@x","neu":true,"extra":[1]})", false, "WERKZEUGE"},
        {"liste", R"({"id":"PL1","z":"vom Blatt"})", false, ""},
        {"einstellungen_setzen", R"({"einst":["k","z"]})", true,
         R"({"kanal":"@x","ziel":"z","anmeldung":"keine","qualitaet":"beste","unterordner":true})"},  // "kanal" above stored "@x"
        {"stoppen", "{}", true, "[]"},
        {"aufraeumen", "{}", true, "[]"},
        {"cookies_uebernehmen", R"({"pfad":"/nicht/da/c.txt"})", false, "Die Datei ließ sich nicht lesen."},
        {"anmeldung_loeschen", "{}", true, "null"},
        {"anmeldung_testen", "{}", true, R"({"ok":false,"text":"KEINE"})"},
        {"vorhanden", "{}", true, "[]"},
    };
    // The rows share one App and state, so their order counts: "kanal" stores "@x" before it fails
    // for lack of tools, and the settings answer two rows later still shows "@x" although that
    // call passed "k".
    for (const auto& f : faelle) {
        auto e = rufen(f.befehl, f.argumente);
        ASSERT_TRUE(e.behandelt && e.antwort) << f.befehl;
        EXPECT_EQ(e.antwort->ok, f.ok) << f.befehl << ": " << e.antwort->text;
        // An empty expectation leaves the text open and only rules out a start such as "Befehl
        // liste".
        if (!f.antwort.empty())
            EXPECT_EQ(e.antwort->text, f.antwort) << f.befehl;
        else
            EXPECT_NE(e.antwort->text.rfind("Befehl " + f.befehl, 0), 0u) << e.antwort->text;
    }
}

TEST_F(KernBefehle, OhneZustandNenntDerFehlerZ) {
    // Not registered: the state error comes before any page argument is read.
    for (const char* befehl : {"stand", "stoppen", "kanal", "einstellungen_setzen", "einrichten"}) {
        // "{}" also lacks keys that "kanal" requires, so getting the state text shows which check
        // runs first.
        auto e = rufen(befehl, "{}");
        ASSERT_TRUE(e.behandelt && e.antwort) << befehl;
        EXPECT_EQ(e.antwort->text, huelle::text_kein_zustand(befehl, "z"));
    }
}

TEST_F(KernBefehle, VorgabenBrauchenKeinenZustand) {
    // argv is an array of char*, so the words are writable arrays and not literals. The count 5
    // leaves out the closing null pointer, as in main.
    char a0[] = "zuvo", a1[] = "--theme", a2[] = "DARK", a3[] = "--lang", a4[] = "EN";
    char* argv[] = {a0, a1, a2, a3, a4, nullptr};
    system::argumente_merken(5, argv);
    auto e = rufen("vorgaben", "", true);  // reads no page argument, so even a raw payload is fine
    ASSERT_TRUE(e.behandelt && e.antwort);
    EXPECT_TRUE(e.antwort->ok);
    EXPECT_EQ(e.antwort->text, R"({"theme":"dark","lang":"en"})");
}

TEST(KernVorgaben, OptionWert) {
    using A = std::vector<std::string>;
    struct Fall {
        A argumente;
        const char* json;
    };
    // The first exact occurrence of an option decides: "blue" followed by a second "--theme dark"
    // gives null, not "dark". Each option is searched for on its own, so in "--theme --lang en"
    // the word "--lang" is a useless theme value and still introduces the language. Only ASCII
    // letters are folded, so a word with an encoded umlaut does not match. A missing value, the
    // "=" form and an empty argument list give null rather than an error.
    const Fall faelle[] = {
        {{"zuvo", "--theme", "DARK", "--lang", "EN"}, R"({"theme":"dark","lang":"en"})"},
        {{"zuvo"}, R"({"theme":null,"lang":null})"},
        {{}, R"({"theme":null,"lang":null})"},
        {{"zuvo", "--theme=dark"}, R"({"theme":null,"lang":null})"},
        {{"zuvo", "--Theme", "dark"}, R"({"theme":null,"lang":null})"},
        {{"zuvo", "--theme", "blue", "--theme", "dark"}, R"({"theme":null,"lang":null})"},
        {{"zuvo", "--lang"}, R"({"theme":null,"lang":null})"},
        {{"zuvo", "--lang", "de-DE"}, R"({"theme":null,"lang":null})"},
        {{"zuvo", "--lang", "De", "--theme", "Light"}, R"({"theme":"light","lang":"de"})"},
        {{"zuvo", "--theme", "--lang", "en"}, R"({"theme":null,"lang":"en"})"},  // "--lang" is the value
        {{"zuvo", "--theme", "d\xc3\x84rk"}, R"({"theme":null,"lang":null})"},
        {{"zuvo", "--theme", "\xff", "--lang", "\xc4N"}, R"({"theme":null,"lang":null})"},  // bytes, no UTF-8
        {{"zuvo", "--theme", " dark"}, R"({"theme":null,"lang":null})"},
        {{"zuvo", "--theme", "light", "--lang", "en", "--lang", "de"}, R"({"theme":"light","lang":"en"})"},
    };
    for (const auto& f : faelle) {
        std::string beschreibung;
        // Brackets show where each word starts and ends, which matters for a row such as " dark".
        for (const auto& a : f.argumente) beschreibung += "[" + a + "]";
        EXPECT_EQ(vorgaben_json(f.argumente), f.json) << beschreibung;
    }
    // The match ignores ASCII case and the result is in lower case: "B" gives "b". A value outside
    // the list gives nullopt.
    EXPECT_EQ(option_wert({"p", "--x", "B"}, "--x", {"a", "b"}), std::optional<std::string>("b"));
    EXPECT_EQ(option_wert({"p", "--x", "c"}, "--x", {"a", "b"}), std::nullopt);
}

}  // namespace
}  // namespace zuvo
