#include "werkzeuge/einrichten.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include "../fakes/fester_yt_dlp.h"

namespace zuvo {
namespace {

using test::FesterYtDlp;

// A fetch step that must not run.
Status nie_holen() {
    // This marks the test as failed without stopping it; the failure returned below then ends the
    // setup.
    ADD_FAILURE() << "die Werkzeuge waren da, es durfte nichts geholt werden";
    return Status::falsch("geholt");
}

// `ok` is the expected success, and `text` is the expected value on success or the expected error
// message on failure.
struct Lauf {
    const char* was;
    std::string ausgabe, fehler;
    int code;
    bool ok;
    std::string text;
};

TEST(WerkzeugeEinrichten, MitWerkzeugenNurSelbstaktualisierung) {
    // Standard output comes first and the error output is joined on directly: "Zeile 1\nTeil A"
    // and "Teil B\n" end in the line "Teil ATeil B". Decoding happens before joining, so the bytes
    // E2 82 in one and AC in the other give two replacement characters and not a euro sign.
    const Lauf faelle[] = {
        {"schon aktuell",
         "Latest version: stable@2026.10.26 from yt-dlp/yt-dlp\n"
         "yt-dlp is up to date (stable@2026.10.26 from yt-dlp/yt-dlp)\n",
         "", 0, true, "yt-dlp is up to date (stable@2026.10.26 from yt-dlp/yt-dlp)"},
        {"Fehlerzeile zuletzt, Code 1", "Current version: stable@2026.10.26\n",
         "ERROR: Unable to write to /opt/yt-dlp: Permission denied\n", 1, false,
         "ERROR: Unable to write to /opt/yt-dlp: Permission denied"},
        {"Ausgabe ohne Zeilenende geht in die Fehlerausgabe über", "Zeile 1\nTeil A", "Teil B\n", 0, true,
         "Teil ATeil B"},
        {"Leerzeilen und Leerraumzeilen am Ende", "  Fertig  \n\n   \n\t\r\n", "\u3000\xc2\xa0\n\n", 0, true,
         "  Fertig  "},
        {"CR LF gehört zum Zeilenende", "eins\r\nzwei\r\n", "", 0, true, "zwei"},
        {"letzte Zeile ohne Zeilenende", "", "eins\n zwei", 0, true, " zwei"},
        {"keine Ausgabe", "", "", 0, true, ""},
        {"keine Ausgabe, Code 2", "", "", 2, false, ""},
        {"ungültiges UTF-8 wird ersetzt", "Fehler \xff\xe2\x82\n", "", 1, false, "Fehler \uFFFD\uFFFD"},
        {"Ausgabe und Fehlerausgabe einzeln dekodiert", "a\xe2\x82", "\xac\n", 0, true, "a\uFFFD\uFFFD"},
    };
    for (const auto& f : faelle) {
        FesterYtDlp fest;
        fest.alle_anlegen();
        fest.antworten(f.ausgabe, f.fehler, f.code);
        auto e = einrichten_aufgabe(fest.daten, nie_holen);
        EXPECT_EQ(static_cast<bool>(e), f.ok) << f.was;
        EXPECT_EQ(e ? *e : e.fehler, f.text) << f.was;
        EXPECT_EQ(fest.aufrufe(), std::vector<std::string>{"-U"}) << f.was;
    }
}

TEST(WerkzeugeEinrichten, FrischeMaschineHoltDannAktualisiert) {
    struct Fall {
        int code;
        std::string text;  // a failed self-update after fetching counts as success ""
    };
    // Exit code 1 counts as success here, unlike in the test above, where the tools were already
    // present and the same code fails the setup.
    for (const Fall& f : {Fall{0, "Updated yt-dlp to stable@2026.11.02"}, Fall{1, ""}}) {
        FesterYtDlp fest;
        int geholt = 0;
        auto e = einrichten_aufgabe(fest.daten, [&] {
            ++geholt;
            // The tools appear only inside the fetch step; if they were there earlier, the setup
            // would skip it.
            fest.alle_anlegen();
            fest.antworten("Updated yt-dlp to stable@2026.11.02\n", "", f.code);
            return gelungen();
        });
        EXPECT_EQ(geholt, 1);
        ASSERT_TRUE(e) << e.fehler;
        EXPECT_EQ(*e, f.text);
        EXPECT_EQ(fest.aufrufe(), std::vector<std::string>{"-U"});
    }
}

TEST(WerkzeugeEinrichten, FehlschlagBeimHolenAktualisiertNicht) {
    FesterYtDlp fest;
    auto e = einrichten_aufgabe(fest.daten, [&] {
        fest.yt_dlp_anlegen();  // yt-dlp came, ffmpeg failed
        return Status::falsch("ffmpeg 9.0.2: Download fehlgeschlagen (Verbindung abgelehnt)");
    });
    ASSERT_FALSE(e);
    EXPECT_EQ(e.fehler, "ffmpeg 9.0.2: Download fehlgeschlagen (Verbindung abgelehnt)");
    // yt-dlp was already in place, so an attempted update would have left a "-U" here.
    EXPECT_TRUE(fest.aufrufe().empty());
}

TEST(WerkzeugeEinrichten, ZweiteEinrichtungWartetUndAktualisiertNur) {
    FesterYtDlp fest;
    std::atomic<int> geholt = 0;
    auto holen = [&] {
        ++geholt;
        // The pause keeps the first fetch running while the other thread starts its setup. If that
        // thread starts late, it finds the tools present and the expected results stay the same.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        fest.alle_anlegen();
        fest.antworten("aktuell\n", "", 0);
        return gelungen();
    };
    // Each thread fills its own result, and both are read only after the joins, so they need no
    // lock.
    std::optional<Ergebnis<std::string>> a, b;
    std::thread erster([&] { a = einrichten_aufgabe(fest.daten, holen); });
    std::thread zweiter([&] { b = einrichten_aufgabe(fest.daten, holen); });
    erster.join();
    zweiter.join();
    EXPECT_EQ(geholt.load(), 1);
    ASSERT_TRUE(*a && *b);
    EXPECT_EQ(**a, "aktuell");
    EXPECT_EQ(**b, "aktuell");
    // The setup that waited skips the fetch but still runs its own update, hence two calls.
    EXPECT_EQ(fest.aufrufe(), (std::vector<std::string>{"-U", "-U"}));
}

TEST(WerkzeugeEinrichten, AktualisierungOhneProgrammNenntDenSystemfehler) {
    FesterYtDlp fest;
    // No tools were created for this test, so the program cannot be started, and the error is the
    // bare system text without a path.
    auto e = yt_dlp_aktualisieren(fest.daten);
    ASSERT_FALSE(e);
    EXPECT_EQ(e.fehler, std::strerror(ENOENT));
}

TEST(WerkzeugeEinrichten, Version) {
    struct Fall {
        std::string ausgabe, fehler;
        int code;
        std::optional<std::string> version;
    };
    // White space is trimmed at both ends, including U+3000, while a line break inside the text
    // stays. Output that is blank after trimming gives nullopt, not an empty string.
    const Fall faelle[] = {
        {"2026.10.26\n", "", 0, "2026.10.26"},
        {"\xef\xbb\xbf 2026.10.26 \r\n", "", 0, "\uFEFF 2026.10.26"},  // U+FEFF is no white space
        {"  \n\t \u3000", "", 0, std::nullopt},
        {"", "2026.10.26\n", 0, std::nullopt},  // the error output is not read
        {"2026.10.26\nzweite Zeile\n", "", 0, "2026.10.26\nzweite Zeile"},
        {"2026.10.26\n", "ERROR: kaputt\n", 3, "2026.10.26"},  // the exit code is not looked at
        {"v\xc3\n", "", 0, "v\uFFFD"},
    };
    for (const auto& f : faelle) {
        FesterYtDlp fest;
        fest.alle_anlegen();
        fest.antworten(f.ausgabe, f.fehler, f.code);
        EXPECT_EQ(yt_dlp_version(fest.daten), f.version) << f.ausgabe;
        EXPECT_EQ(fest.aufrufe(), std::vector<std::string>{"--version"});
    }
    // Without an installed program the version is simply absent; no error text comes back.
    FesterYtDlp leer;
    EXPECT_EQ(yt_dlp_version(leer.daten), std::nullopt);
}

TEST(WerkzeugeEinrichten, LetzteZeile) {
    struct Fall {
        std::string text, zeile;
    };
    // Blank lines at the end are skipped, but the line found is not trimmed: "a\r\nb\r\n \r\n"
    // gives "b", while " a \n" keeps both spaces.
    const Fall faelle[] = {
        {"", ""},
        {"\n\n", ""},
        {"a\nb\n", "b"},
        {"a\r\nb\r\n \r\n", "b"},
        {"a\rb", "a\rb"},                 // a CR without LF stays in the line
        {"x\n\u2003\u3000\u00a0\u0085\n", "x"},  // Unicode white space only
        {"x\n\u200b\n", "\u200b"},        // zero-width space is not White_Space
        {" a \n", " a "},
    };
    for (const auto& f : faelle) EXPECT_EQ(letzte_zeile(f.text), f.zeile) << f.text;
}

}  // namespace
}  // namespace zuvo
