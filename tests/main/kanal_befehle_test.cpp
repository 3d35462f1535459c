// The channel commands through the dispatcher, against the stand-in yt-dlp.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "../kanal/falsches_yt_dlp.h"
#include "huelle/app.h"
#include "huelle/argumente.h"
#include "kanal/cache.h"
#include "kanal/kanal_json.h"
#include "main/befehle.h"
#include "main/zustand.h"

namespace zuvo {
namespace {

namespace fs = std::filesystem;
using kanal::test::Antwort;
using kanal::test::FalschesYtDlp;
using Strings = std::vector<std::string>;

// The address that the inputs "@kanal" and "kanal" lead to; the tabs are listed by appending to
// it, as in "/videos".
const std::string A = "https://www.youtube.com/@kanal";
const std::string KID = "UCabcdefghijklmnopqrstuv";
const std::string VERLAUF = "https://www.youtube.com/feed/history";

// One video entry as yt-dlp prints it. The timestamp is midnight UTC on 2024-01-31, and 61.0 has
// to arrive as the whole number 61. Id and title are pasted in without JSON escaping, so they must
// not contain quotes or backslashes.
std::string eintrag(const std::string& id, const std::string& titel) {
    return R"({"_type":"url","id":")" + id + R"(","title":")" + titel + R"(","duration":61.0,"timestamp":1706659200})";
}

// Wraps entries that are already joined by commas; an empty string gives a valid listing without
// entries.
std::string dokument(const std::string& eintraege) {
    return R"({"id":")" + KID + R"(","channel":"Kanal","channel_id":")" + KID + R"(","entries":[)" + eintraege + "]}\n";
}

// A successful run: the text on standard output, nothing on standard error, exit code 0.
Antwort ok(const std::string& ausgabe) { return {ausgabe, "", 0}; }

// The reply of one call, waited for apart from the dispatch so that several
// calls can be in flight at once.
struct Ausstehend {
    // Guards antworten, which the reply callback may fill from another thread than the one that
    // waits.
    std::mutex sperre;
    std::condition_variable signal;
    // A list rather than a single value, so that a second reply to the same call shows up instead
    // of overwriting the first.
    std::vector<std::pair<bool, std::string>> antworten;
    std::shared_ptr<huelle::Antwortweg> weg;

    // Waits up to 30 seconds and returns a copy of the reply, or nullopt if none came. The
    // predicate is checked before sleeping too, so a reply that arrived before the wait is not
    // missed.
    std::optional<std::pair<bool, std::string>> warten() {
        std::unique_lock l(sperre);
        if (!signal.wait_for(l, std::chrono::seconds(30), [&] { return !antworten.empty(); })) return std::nullopt;
        EXPECT_EQ(antworten.size(), 1u);
        return antworten.front();
    }
};

struct KernKanalBefehle : ::testing::Test {
    FalschesYtDlp f{"befehle"};
    huelle::App app;
    std::shared_ptr<Zustand> z = std::make_shared<Zustand>();

    void SetUp() override {
        z->daten = f.daten;
        huelle::zustand_verwalten(app, z);
    }

    // Dispatches one command and returns without waiting for its reply. The caller has to keep the
    // returned object until the reply is in, because the callback writes into it.
    std::unique_ptr<Ausstehend> senden(const std::string& befehl, const std::string& argumente) {
        auto a = std::make_unique<Ausstehend>();
        // The callback holds the plain address. It stays valid when the unique_ptr is handed to
        // the caller, since only the pointer moves and not the object with its mutex.
        Ausstehend* roh = a.get();
        a->weg = huelle::antwortweg(befehl, [roh](bool gut, std::string text) {
            std::lock_guard l(roh->sperre);
            roh->antworten.emplace_back(gut, std::move(text));
            roh->signal.notify_all();
        });
        // True means that the command name was recognised; whether the command succeeded arrives
        // later through the callback.
        EXPECT_TRUE(befehl_verteilen(huelle::Aufruf{befehl, argumente, false, a->weg, &app})) << befehl;
        return a;
    }

    // Sends and waits in one step, for tests that need no overlap. A missing reply is recorded as
    // a failure and replaced by a failed pair, so that the caller can go on comparing.
    std::pair<bool, std::string> rufen(const std::string& befehl, const std::string& argumente) {
        auto a = senden(befehl, argumente);
        auto antwort = a->warten();
        if (!antwort) ADD_FAILURE() << befehl << " blieb ohne Antwort";
        return antwort.value_or(std::pair<bool, std::string>{false, "keine Antwort"});
    }

    void anmeldung(const std::string& wert) { z->einst.anmeldung = wert; }
};

TEST_F(KernKanalBefehle, KanalListetUndAntwortetDanachAusDemCache) {
    f.antworten({{A + "/videos", ok(dokument(eintrag("aaaaaaaaaaa", "Eins \u00e4") + "," + eintrag("bbbbbbbbbbb", "Zwei")))},
                 {A + "/playlists", ok(R"({"entries":[{"id":"PLx","title":"Liste"}]})")}});
    // The blanks around the name are part of the test: the address and the stored setting below
    // must come out without them.
    const auto [gut, text] = rufen("kanal", R"({"eingabe":" @kanal ","neu":true})");
    ASSERT_TRUE(gut) << text;
    // Four runs for one channel: videos, streams, shorts and playlists.
    EXPECT_EQ(f.aufrufe().size(), 4u);
    const auto gespeichert = kanal::cache_lesen(f.daten / "listen" / "_kanal.json");
    ASSERT_TRUE(gespeichert);
    // The reply is the same text that serialising the cache file's content gives, so a later
    // answer from the cache can match it byte for byte.
    EXPECT_EQ(text, kanal::kanal_serialisieren(*gespeichert));
    EXPECT_EQ(gespeichert->adresse, A);
    ASSERT_EQ(gespeichert->videos.size(), 2u);
    EXPECT_EQ(gespeichert->videos[0], (kanal::Video{"aaaaaaaaaaa", "Eins \u00e4", 61, "2024-01-31", "video", ""}));
    EXPECT_EQ(gespeichert->listen, (std::vector<kanal::Liste>{{"PLx", "Liste", std::nullopt}}));
    EXPECT_EQ(z->einst.kanal, "@kanal");

    // Served from the cache: the same reply, no yt-dlp run, even without the tools.
    f.vergessen();
    // Without ffmpeg a new listing would be refused with WERKZEUGE, so a good reply shows that the
    // cache is consulted before the tools are checked.
    fs::remove(f.daten / "werkzeuge" / "ffmpeg");
    // The name without its @ has to find the entry that was stored for "@kanal".
    const auto [wieder_gut, wieder] = rufen("kanal", R"({"eingabe":"kanal","neu":false})");
    ASSERT_TRUE(wieder_gut) << wieder;
    EXPECT_EQ(wieder, text);
    EXPECT_TRUE(f.aufrufe().empty());
}

TEST_F(KernKanalBefehle, KanalFehlertexteUnveraendert) {
    struct Fall {
        std::string argumente, fehler;
        bool ohne_werkzeuge;
    };
    // The first case fails on the address alone. The second reaches yt-dlp, for which no answer
    // was set, and passes its error on. The third asks for the cache, finds none because the
    // failed runs before it stored nothing, and then stops at the missing tool.
    const Fall faelle[] = {
        {R"({"eingabe":"https://example.com/@x","neu":true})",
         "Das ist keine YouTube-Kanaladresse. Beispiel: @kanalname", false},
        {R"({"eingabe":"@kanal","neu":true})", "Unsupported URL: " + A + "/videos", false},
        {R"({"eingabe":"@kanal","neu":false})", "WERKZEUGE", true},
    };
    for (const Fall& fall : faelle) {
        // The tool stays deleted for the rest of the loop, so a case that needs the tools has to
        // come before this one.
        if (fall.ohne_werkzeuge) fs::remove(f.daten / "werkzeuge" / "deno");
        const auto [gut, text] = rufen("kanal", fall.argumente);
        EXPECT_FALSE(gut) << fall.argumente;
        EXPECT_EQ(text, fall.fehler) << fall.argumente;
    }
    // Failed listings must not leave even the cache folder behind.
    EXPECT_FALSE(fs::exists(f.daten / "listen"));
}

TEST_F(KernKanalBefehle, ArgumentfehlerStartenNichts) {
    struct Fall {
        std::string befehl, argumente, fehler;
    };
    const Fall faelle[] = {
        {"kanal", R"({"neu":true})", huelle::text_fehlender_schluessel("kanal", "eingabe")},
        {"kanal", R"({"eingabe":"@kanal","neu":"true"})",
         huelle::text_ungueltiger_wert("kanal", "neu", R"(invalid type: string "true", expected a boolean)")},
        {"liste", R"({"id":["PL1"]})", huelle::text_ungueltiger_wert("liste", "id", "invalid type: sequence, expected a string")},
        {"liste", "{}", huelle::text_fehlender_schluessel("liste", "id")},
        // Outside the allowed characters: the listing's own refusal, before any process.
        {"liste", R"({"id":"PL a"})", "ungültige Playlist"},
        {"liste", R"({"id":"PL&x=1"})", "ungültige Playlist"},
        {"liste", R"({"id":"PL\u00e4"})", "ungültige Playlist"},
    };
    // With a browser login set, the refusals must still come before any run that would use it.
    anmeldung("firefox");
    for (const Fall& fall : faelle) {
        const auto [gut, text] = rufen(fall.befehl, fall.argumente);
        EXPECT_FALSE(gut) << fall.argumente;
        EXPECT_EQ(text, fall.fehler) << fall.argumente;
    }
    EXPECT_TRUE(f.aufrufe().empty());
    // A refused call leaves the settings alone, both in memory and on disk.
    EXPECT_EQ(z->einst.kanal, "");
    EXPECT_FALSE(fs::exists(f.daten / "einstellungen.json"));
}

TEST_F(KernKanalBefehle, ListeGibtDieIdsInListenfolge) {
    // The id uses upper and lower case letters, a digit, a hyphen and an underscore, all of which
    // have to pass the check on allowed characters.
    const std::string adresse = "https://www.youtube.com/playlist?list=PL-_a9";
    f.antworten({{adresse, ok(dokument(eintrag("ccccccccccc", "C") + "," + eintrag("ddddddddddd", "[Deleted video]") +
                                       "," + eintrag("aaaaaaaaaaa", "A")))}});
    anmeldung("firefox");
    const auto [gut, text] = rufen("liste", R"({"id":"PL-_a9"})");
    ASSERT_TRUE(gut) << text;
    // The deleted video is left out, and the rest keeps the order of the list: c before a, not
    // sorted.
    EXPECT_EQ(text, R"(["ccccccccccc","aaaaaaaaaaa"])");
    const auto aufrufe = f.aufrufe();
    ASSERT_EQ(aufrufe.size(), 1u);
    const Strings& arg = aufrufe[0].argumente;
    ASSERT_GE(arg.size(), 3u);
    // The login arguments go before the address, which has to stay last.
    EXPECT_EQ(Strings(arg.end() - 3, arg.end()), (Strings{"--cookies-from-browser", "firefox", adresse}));

    // A list without videos is a success with an empty array, whereas an address without an answer
    // is an error carrying yt-dlp's text.
    f.antworten({{adresse, ok(dokument(""))}});
    EXPECT_EQ(rufen("liste", R"({"id":"PL-_a9"})"), (std::pair<bool, std::string>{true, "[]"}));
    EXPECT_EQ(rufen("liste", R"({"id":"PLfehlt"})"),
              (std::pair<bool, std::string>{false, "Unsupported URL: https://www.youtube.com/playlist?list=PLfehlt"}));
}

TEST_F(KernKanalBefehle, AnmeldungTestenOhneArgumenteStartetNichts) {
    // "datei" without a stored cookie file gives no arguments either.
    for (const char* wert : {"keine", "datei", "", "safari"}) {
        anmeldung(wert);
        // The first value says that the command itself worked; the missing login is told by ok and
        // text inside the reply. An unknown browser name such as "safari" counts as no login as
        // well.
        EXPECT_EQ(rufen("anmeldung_testen", "{}"), (std::pair<bool, std::string>{true, R"({"ok":false,"text":"KEINE"})"}))
            << wert;
    }
    EXPECT_TRUE(f.aufrufe().empty());
}

TEST_F(KernKanalBefehle, AnmeldungTestenMitBrowser) {
    anmeldung("firefox");
    // The history has no entries, so it is the successful run that counts and not what was found.
    f.antworten({{VERLAUF, ok(R"({"id":"history","entries":[]})")}});
    EXPECT_EQ(rufen("anmeldung_testen", "{}"), (std::pair<bool, std::string>{true, R"({"ok":true,"text":""})"}));
    const auto aufrufe = f.aufrufe();
    ASSERT_EQ(aufrufe.size(), 1u);
    const Strings& arg = aufrufe[0].argumente;
    ASSERT_GE(arg.size(), 5u);
    // Asking for one item keeps the test short, however long the history is.
    EXPECT_EQ(Strings(arg.end() - 5, arg.end()),
              (Strings{"--cookies-from-browser", "firefox", "--playlist-items", "1", VERLAUF}));

    // A failed test is a normal reply carrying the listing's text.
    f.antworten({{VERLAUF, {"null\n", "ERROR: [youtube:tab] Sign in \"x\"\n", 1}}});
    // The prefix "ERROR: [youtube:tab] " and the line end are gone, and the quotes are escaped
    // again for the JSON reply.
    EXPECT_EQ(rufen("anmeldung_testen", "{}"),
              (std::pair<bool, std::string>{true, R"({"ok":false,"text":"Sign in \"x\""})"}));
}

// A yt-dlp that answers only once a second run has started, so calls that
// waited for each other would fail instead of answering.
void zaehlendes_yt_dlp(const FalschesYtDlp& f) {
    const auto skript = f.daten / "werkzeuge" / "yt-dlp";
    kanal::test::datei(skript, R"PY(#!/usr/bin/python3
import json, os, sys, time
daten = os.path.dirname(os.path.dirname(os.path.abspath(sys.argv[0])))
laeufe = os.path.join(daten, "laeufe")
os.makedirs(laeufe, exist_ok=True)
open(os.path.join(laeufe, str(os.getpid())), "w").close()
ende = time.monotonic() + 10
while len(os.listdir(laeufe)) < 2:
    if time.monotonic() > ende:
        sys.stderr.write("ERROR: allein gelaufen\n")
        sys.exit(1)
    time.sleep(0.01)
adresse = sys.argv[-1]
eintrag = {"id": adresse[-11:], "title": adresse}
print(json.dumps({"channel": "K", "channel_id": "UCabcdefghijklmnopqrstuv", "entries": [eintrag]}))
)PY");
    ::chmod(skript.c_str(), 0755);
}

TEST_F(KernKanalBefehle, ZweiListenGleichzeitig) {
    zaehlendes_yt_dlp(f);
    // Both calls are sent before either is awaited, since the first cannot finish until the second
    // has started its run. The id is PL plus eleven letters, so the last 11 characters of the
    // address are exactly those letters.
    auto eins = senden("liste", R"({"id":"PLaaaaaaaaaaa"})");
    auto zwei = senden("liste", R"({"id":"PLbbbbbbbbbbb"})");
    EXPECT_EQ(eins->warten(), (std::pair<bool, std::string>{true, R"(["aaaaaaaaaaa"])"}));
    EXPECT_EQ(zwei->warten(), (std::pair<bool, std::string>{true, R"(["bbbbbbbbbbb"])"}));
}

TEST_F(KernKanalBefehle, ZweiKanaeleGleichzeitig) {
    zaehlendes_yt_dlp(f);
    // neu is true, so both calls have to start yt-dlp.
    auto eins = senden("kanal", R"({"eingabe":"@eins","neu":true})");
    auto zwei = senden("kanal", R"({"eingabe":"@zwei","neu":true})");
    const auto a = eins->warten();
    const auto b = zwei->warten();
    // Both replies are collected before this check; leaving the test earlier would destroy an
    // object that a callback may still write to.
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->first) << a->second;
    ASSERT_TRUE(b->first) << b->second;
    const auto k1 = kanal::kanal_deserialisieren(a->second);
    const auto k2 = kanal::kanal_deserialisieren(b->second);
    ASSERT_TRUE(k1 && k2);
    EXPECT_EQ(k1->adresse, "https://www.youtube.com/@eins");
    EXPECT_EQ(k2->adresse, "https://www.youtube.com/@zwei");
    // Collects the video ids in their stored order, so the comparison also fixes the order of the
    // tabs: videos, streams, shorts.
    auto ids = [](const kanal::Kanal& k) {
        Strings aus;
        for (const auto& v : k.videos) aus.push_back(v.id);
        return aus;
    };
    // Each listing got the answers to its own addresses (an id is the address's last 11 bytes).
    EXPECT_EQ(ids(*k1), (Strings{"eins/videos", "ins/streams", "eins/shorts"}));
    EXPECT_EQ(ids(*k2), (Strings{"zwei/videos", "wei/streams", "zwei/shorts"}));
}

}  // namespace
}  // namespace zuvo
