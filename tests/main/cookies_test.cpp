/*
 * Checks how an exported cookie file is turned into the stored cookies.txt and how the sign-in
 * setting follows it. Plain tests call the converters cookies_text and ablauf_sekunden directly;
 * the KernCookiesBefehl tests go through the dispatcher with real files, then compare the stored
 * file, the setting in memory and the setting on disk. These three have to move together on
 * success and stay as they were when a source file is rejected. The fixture keeps its own pointer
 * to the registered Zustand, so a test can set the starting value and read the result.
 */
#include "main/cookies.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>

#include "../fakes/fester_yt_dlp.h"
#include "befehl_rufen.h"
#include "main/einstellungen.h"
#include "main/zustand.h"

namespace zuvo {
namespace {

namespace fs = std::filesystem;
using test::datei_schreiben;
using test::datei_text;

// Line placed before a converted JSON list. A cookie file in text form keeps its own lines and
// gets no header added.
const std::string kopf = "# Netscape HTTP Cookie File\n";
const std::string keine(text_keine_cookies);
const std::string unlesbar(text_nicht_lesbar);

// cookies_text takes two forms. Text stays as it is apart from small repairs: CR LF becomes LF,
// and leading BOMs and then white space go. It must contain a TAB and "youtube.com" in lower case.
// A JSON list is rebuilt as one line per cookie with seven TAB-separated columns, and one bad
// element rejects the whole list.
TEST(KernCookies, Umwandlung) {
    struct Fall {
        const char* was;
        std::string inhalt;
        bool ok;
        std::string text;  // the stored text, or the error
    };
    const Fall faelle[] = {
        {"CR LF wird LF, Kopf und Kommentar bleiben",
         "# Netscape HTTP Cookie File\r\n# von Hand\r\n.youtube.com\tTRUE\t/\tTRUE\t0\tSID\tabc\r\n", true,
         "# Netscape HTTP Cookie File\n# von Hand\n.youtube.com\tTRUE\t/\tTRUE\t0\tSID\tabc\n"},
        {"einzelnes CR bleibt", "youtube.com\tx\ry\r\n\r", true, "youtube.com\tx\ry\n\r"},
        {"BOM und Leerzeile fallen weg", "\xEF\xBB\xBF\n.youtube.com\tTRUE\t/\tFALSE\t0\ta\tb\n  ", true,
         ".youtube.com\tTRUE\t/\tFALSE\t0\ta\tb\n  "},
        {"mehrere BOMs, dann Unicode-Leerraum", "\xEF\xBB\xBF\xEF\xBB\xBF \u3000\t\r\nyoutube.com\tb", true,
         "youtube.com\tb"},
        {"BOM nach Leerraum bleibt", " \xEF\xBB\xBFyoutube.com\tb", true, "\xEF\xBB\xBFyoutube.com\tb"},
        {"leere Datei", "", false, keine},
        {"nur Leerraum", "\xEF\xBB\xBF \n\t", false, keine},
        {"leere JSON-Liste", "[]", false, keine},
        {"JSON: Punktdomain, ohne path, secure, Ablauf 99.9",
         R"([{"domain":".youtube.com","secure":true,"expirationDate":99.9,"name":"SID","value":"v1"}])", true,
         kopf + ".youtube.com\tTRUE\t/\tTRUE\t99\tSID\tv1\n"},
        {"JSON: ohne Punkt, leerer path, secure false, ohne Ablauf",
         R"([{"domain":"www.youtube.com","path":"","secure":false,"name":"a","value":"b","hostOnly":true}])",
         true, kopf + "www.youtube.com\tFALSE\t\tFALSE\t0\ta\tb\n"},
        {"JSON: leere Domain, Ablauf negativ, secure als Text, Reihenfolge",
         "\n  [{\"domain\":\"\",\"name\":\"a\",\"value\":\"b\",\"path\":7},\n"
         " {\"value\":\"d\",\"secure\":\"true\",\"expirationDate\":-1.5,\"name\":\"c\",\"domain\":\"youtube.com\"}]"
         "\r\n\t ",
         true, kopf + "\tFALSE\t/\tFALSE\t0\ta\tb\nyoutube.com\tFALSE\t/\tFALSE\t-1\tc\td\n"},
        {"JSON: Ablauf als Text zählt nicht",
         R"([{"domain":"youtube.com","name":"a","value":"b","expirationDate":"123"}])", true,
         kopf + "youtube.com\tFALSE\t/\tFALSE\t0\ta\tb\n"},
        {"JSON: Ganzzahlen als Ablauf",
         R"([{"domain":"youtube.com","name":"a","value":"b","expirationDate":1700000000},)"
         R"({"domain":"youtube.com","name":"c","value":"d","expirationDate":1e3}])",
         true, kopf + "youtube.com\tFALSE\t/\tFALSE\t1700000000\ta\tb\nyoutube.com\tFALSE\t/\tFALSE\t1000\tc\td\n"},
        {"JSON: Ganzzahlen jenseits von 64 Bit zählen als Zahl",
         R"([{"domain":"youtube.com","name":"a","value":"b","expirationDate":123456789012345678901234567890},)"
         R"({"domain":"youtube.com","name":"c","value":"d","expirationDate":-123456789012345678901234567890},)"
         R"({"domain":"youtube.com","name":"e","value":"f","expirationDate":18446744073709551615}])",
         true,
         kopf + "youtube.com\tFALSE\t/\tFALSE\t9223372036854775807\ta\tb\n" +
             "youtube.com\tFALSE\t/\tFALSE\t-9223372036854775808\tc\td\n" +
             "youtube.com\tFALSE\t/\tFALSE\t9223372036854775807\te\tf\n"},
        {"JSON: lange Ziffernfolgen in Texten und Brüchen bleiben",
         R"([{"domain":"youtube.com","name":"12345678901234567890123","value":"x\"12345678901234567890123",)"
         R"("expirationDate":0.12345678901234567890123456}])",
         true, kopf + "youtube.com\tFALSE\t/\tFALSE\t0\t12345678901234567890123\tx\"12345678901234567890123\n"},
        {"JSON: Zahl außerhalb des Bereichs von double",
         R"([{"domain":"youtube.com","name":"a","value":"b","expirationDate":1e400}])", false, keine},
        {"JSON: name als Zahl", R"([{"domain":".youtube.com","name":5,"value":"b"}])", false, keine},
        {"JSON: value fehlt", R"([{"domain":".youtube.com","name":"a"}])", false, keine},
        {"JSON: domain null", R"([{"domain":null,"name":"a","value":"b"}])", false, keine},
        {"JSON: Element keine Map", R"([{"domain":".youtube.com","name":"a","value":"b"},1])", false, keine},
        {"JSON: Text nach der Liste", R"([{"domain":".youtube.com","name":"a","value":"b"}] x)", false, keine},
        {"JSON: zweite Liste", R"([{"domain":".youtube.com","name":"a","value":"b"}][])", false, keine},
        {"JSON: Syntaxfehler", R"([{"domain":".youtube.com","name":"a","value":"b",}])", false, keine},
        {"JSON: führende Null bleibt ungültig",
         R"([{"domain":".youtube.com","name":"a","value":"b","expirationDate":0123456789012345678901}])", false,
         keine},
        {"JSON: Liste ohne Plattform", R"([{"domain":".example.com","name":"a","value":"b"}])", false, keine},
        {"JSON: TAB im Wert", R"([{"domain":".youtube.com","name":"a","value":"b\tc"}])", false, keine},
        {"JSON: LF im Namen", R"([{"domain":".youtube.com","name":"a\nb","value":"c"}])", false, keine},
        {"JSON: CR in der Domain", R"([{"domain":".youtube.com\r","name":"a","value":"c"}])", false, keine},
        {"JSON: LF im Pfad", R"([{"domain":".youtube.com","path":"/\n","name":"a","value":"c"}])", false, keine},
        {"nur ein Kommentar nennt die Domain", "# youtube.com\nexample.org\tFALSE\t/\tFALSE\t0\ta\tb\n", true,
         "# youtube.com\nexample.org\tFALSE\t/\tFALSE\t0\ta\tb\n"},
        {"Domain in Großbuchstaben", ".YOUTUBE.COM\tTRUE\t/\tTRUE\t0\ta\tb\n", false, keine},
        {"kein TAB", ".youtube.com TRUE / TRUE 0 a b\n", false, keine},
        {"Latin-1 mit Umlaut", "# K\xfc" "che\n.youtube.com\tTRUE\t/\tTRUE\t0\ta\tb\n", false, unlesbar},
        {"ungültiges UTF-8 in einer JSON-Liste", "[{\"domain\":\"youtube.com\",\"name\":\"\xc3\",\"value\":\"b\"}]",
         false, unlesbar},
    };
    for (const auto& f : faelle) {
        auto e = cookies_text(f.inhalt);
        EXPECT_EQ(static_cast<bool>(e), f.ok) << f.was;
        // The text column holds the result or the error message, depending on ok, so one
        // comparison covers both.
        EXPECT_EQ(e ? *e : e.fehler, f.text) << f.was;
    }
}

// Fractions are cut toward zero, so -0.9 gives 0 and not -1. Values beyond the range end at the
// nearest limit, because in C++ converting a double that does not fit into the integer type is
// undefined.
TEST(KernCookies, Ablaufsekunden) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    // 9223372036854774784 is 2^63 - 1024, the largest double below 2^63, and must come through
    // exactly; the next double up is 2^63 itself and already gives max.
    const std::pair<double, std::int64_t> faelle[] = {
        {12.75, 12}, {-1.5, -1}, {-0.9, 0}, {0.0, 0}, {99.9, 99},
        {9007199254740993.0, 9007199254740992},  // beyond 2^53 the lowest digits are gone
        {9223372036854775807.0, max},            // that is 2^63, one above the largest int64
        {9223372036854774784.0, 9223372036854774784}, {-9223372036854775808.0, min}, {1e300, max}, {-1e300, min},
    };
    for (auto [wert, sekunden] : faelle) EXPECT_EQ(ablauf_sekunden(wert), sekunden) << wert;
}

struct KernCookiesBefehl : ::testing::Test {
    huelle::App app;
    std::shared_ptr<Zustand> z = std::make_shared<Zustand>();
    test::FesterYtDlp ordner;  // only its temporary folder: data folder and picked files
    // Picked files lie apart from the data folder, so a check on daten sees only what a command or
    // the test itself put there.
    fs::path daten, quelle;

    void SetUp() override {
        daten = ordner.daten / "daten";
        quelle = ordner.daten / "quelle";
        fs::create_directories(daten);
        fs::create_directories(quelle);
        z->daten = daten;
        huelle::zustand_verwalten(app, z);
    }
    std::optional<test::Antwort> uebernehmen(const fs::path& pfad) {
        return test::befehl_rufen(app, "cookies_uebernehmen", "{\"pfad\":" + json_text(pfad.string()) + "}");
    }
    static std::string json_text(const std::string& s) {
        std::string aus = "\"";
        for (char c : s) {
            if (c == '\0') aus += "\\u0000";
            else aus += c;
        }
        return aus + "\"";
    }
    // Changes the value in memory only; the settings file stays as it is, so a later check on the
    // file shows what the command saved.
    void anmeldung_setzen(const char* wert) {
        std::lock_guard l(z->einst_sperre);
        z->einst.anmeldung = wert;
    }
    std::string anmeldung() {
        std::lock_guard l(z->einst_sperre);
        return z->einst.anmeldung;
    }
    // Reads the value back from the settings file, apart from the one in memory. If the file does
    // not parse, the text starts with "unlesbar: ", so the comparison fails and shows the reason.
    std::string gespeicherte_anmeldung() {
        auto e = einstellungen_aus_text(datei_text(einstellungen_datei(daten)));
        return e ? e->anmeldung : "unlesbar: " + e.fehler;
    }
    fs::path gespeichert() const { return daten / "cookies.txt"; }
};

TEST_F(KernCookiesBefehl, UebernahmeSchreibtPrivatUndSchaltetAufDatei) {
    // The old file is made readable for others (0644), so 0600 at the end shows that its mode was
    // not carried over.
    datei_schreiben(gespeichert(), "alt");
    ::chmod(gespeichert().c_str(), 0644);
    anmeldung_setzen("firefox");
    datei_schreiben(quelle / "export.json",
                    R"([{"domain":".youtube.com","secure":true,"expirationDate":99.9,"name":"SID","value":"v"}])");
    auto a = uebernehmen(quelle / "export.json");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->ok) << a->text;
    EXPECT_EQ(a->text, "null");
    EXPECT_EQ(datei_text(gespeichert()), kopf + ".youtube.com\tTRUE\t/\tTRUE\t99\tSID\tv\n");
    struct stat info {};
    ASSERT_EQ(::stat(gespeichert().c_str(), &info), 0);
    // The mask 07777 drops the file type bits and keeps the permission and set-id bits, so 0600
    // must match exactly.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    // A leftover here would be a second copy of the cookies.
    EXPECT_FALSE(fs::exists(daten / "cookies.txt.tmp"));
    EXPECT_EQ(anmeldung(), "datei");
    // The line before sees only memory; this one shows that the switch was also saved.
    EXPECT_EQ(gespeicherte_anmeldung(), "datei");
}

TEST_F(KernCookiesBefehl, AbgelehnteDateiAendertNichts) {
    datei_schreiben(gespeichert(), "alt");
    anmeldung_setzen("firefox");
    datei_schreiben(quelle / "leer.json", "[]");
    // The literal is split because "c" is a hex digit and would otherwise be read as part of the
    // \xfc escape. The text has both the domain and a TAB, so only its encoding can be the reason
    // for the refusal.
    datei_schreiben(quelle / "latin1.txt", "K\xfc" "che youtube.com\t\n");
    ::mkfifo((quelle / "fifo").c_str(), 0600);
    fs::create_directories(quelle / "ordner.txt");
    datei_schreiben(quelle / "gut.txt", ".youtube.com\tTRUE\t/\tTRUE\t0\ta\tb\n");

    // A reader stuck on the FIFO is let go after a while by a writer that
    // opens and closes it, so the test fails instead of hanging.
    std::atomic<bool> fertig = false, eingegriffen = false;
    // The watcher looks every 100 ms for up to 3 seconds (30 rounds), well within the 20 seconds
    // befehl_rufen waits, so a stuck command still gets to answer. O_RDWR lets Linux open the FIFO
    // without waiting for another end.
    std::thread waechter([&] {
        for (int i = 0; i < 30 && !fertig; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (fertig) return;
        eingegriffen = true;
        ::close(::open((quelle / "fifo").c_str(), O_RDWR));
    });
    // FIFO, folder, missing file and empty path give the same message as broken UTF-8, while a
    // readable file without cookies gives the other one. std::string(1, '\0') is needed because
    // appending the literal "\0" would add nothing.
    const std::pair<fs::path, std::string> faelle[] = {
        {quelle / "leer.json", keine},
        {quelle / "latin1.txt", unlesbar},
        {quelle / "fifo", unlesbar},
        {quelle / "ordner.txt", unlesbar},
        {quelle / "fehlt.txt", unlesbar},
        {"", unlesbar},
        {(quelle / "gut.txt").string() + std::string(1, '\0') + "x", unlesbar},  // not the file before the NUL
    };
    for (const auto& [pfad, fehler] : faelle) {
        auto a = uebernehmen(pfad);
        ASSERT_TRUE(a);
        EXPECT_FALSE(a->ok) << pfad;
        EXPECT_EQ(a->text, fehler) << pfad;
    }
    // Must come before the join: otherwise the watcher runs out its 3 seconds, sets eingegriffen
    // and the check below fails.
    fertig = true;
    waechter.join();
    EXPECT_FALSE(eingegriffen) << "auf das FIFO gewartet";
    EXPECT_EQ(datei_text(gespeichert()), "alt");
    EXPECT_EQ(anmeldung(), "firefox");
    // The fixture writes no settings file, so its absence shows that a rejected source does not
    // even cause a save.
    EXPECT_FALSE(fs::exists(einstellungen_datei(daten)));
}

TEST_F(KernCookiesBefehl, SchreibfehlerMitSystemtext) {
    fs::create_directories(gespeichert() / "belegt");  // a folder of that name: the rename fails
    datei_schreiben(quelle / "gut.txt", ".youtube.com\tTRUE\t/\tTRUE\t0\ta\tb\n");
    auto a = uebernehmen(quelle / "gut.txt");
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->ok);
    // Renaming a file onto a folder reports EISDIR; the answer carries the system's text for it,
    // not one of the fixed messages.
    EXPECT_EQ(a->text, std::strerror(EISDIR));
    // The switch to "datei" depends on the stored file, so after a failed rename the default
    // stays.
    EXPECT_EQ(anmeldung(), "keine");
    EXPECT_FALSE(fs::exists(daten / "cookies.txt.tmp"));
}

TEST_F(KernCookiesBefehl, AnmeldungLoeschen) {
    struct Fall {
        const char* vorher;
        bool datei;
    };
    // The rows run one after another on the same folder. The second starts without a file because
    // the first deleted it, and a missing file is no error. The last shows that the file goes even
    // when the sign-in was already "keine".
    for (const Fall& f : {Fall{"datei", true}, Fall{"datei", false}, Fall{"firefox", false}, Fall{"keine", true}}) {
        if (f.datei) datei_schreiben(gespeichert(), ".youtube.com\tTRUE\t/\tTRUE\t0\ta\tb\n");
        anmeldung_setzen(f.vorher);
        auto a = test::befehl_rufen(app, "anmeldung_loeschen", "{}");
        ASSERT_TRUE(a);
        EXPECT_TRUE(a->ok);
        EXPECT_EQ(a->text, "null");
        EXPECT_FALSE(fs::exists(gespeichert())) << f.vorher;
        EXPECT_EQ(anmeldung(), "keine") << f.vorher;
        EXPECT_EQ(gespeicherte_anmeldung(), "keine") << f.vorher;
    }
    // A folder of that name stays; the sign-in is switched off all the same.
    fs::create_directories(gespeichert());
    anmeldung_setzen("datei");
    auto a = test::befehl_rufen(app, "anmeldung_loeschen", "{}");
    ASSERT_TRUE(a && a->ok);
    EXPECT_TRUE(fs::is_directory(gespeichert()));
    EXPECT_EQ(anmeldung(), "keine");
}

}  // namespace
}  // namespace zuvo
