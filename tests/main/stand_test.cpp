// The commands `stand`, `vorhanden` and `einrichten` through the dispatcher,
// with a stand-in yt-dlp in the data folder's tools folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <mutex>
#include <thread>

#include "../fakes/fester_yt_dlp.h"
#include "befehl_rufen.h"
#include "main/zustand.h"

namespace zuvo {
namespace {

namespace fs = std::filesystem;
using test::datei_schreiben;

// The settings as they appear in a reply when nothing was changed. Replies are compared as text,
// so the order of the keys matters too.
const std::string grund_einst =
    R"({"kanal":"","ziel":"","anmeldung":"keine","qualitaet":"beste","unterordner":true})";

struct KernStand : ::testing::Test {
    huelle::App app;
    std::shared_ptr<Zustand> z = std::make_shared<Zustand>();
    test::FesterYtDlp fest;

    void SetUp() override {
        z->daten = fest.daten;
        huelle::zustand_verwalten(app, z);
    }
    // Sends a command without arguments and returns its text. A failed command is recorded here
    // but its text is still returned; a missing reply gives a text that the caller's own
    // comparison then rejects.
    std::string rufen_ok(const std::string& befehl) {
        auto a = test::befehl_rufen(app, befehl, "{}");
        if (!a) return "keine Antwort";
        EXPECT_TRUE(a->ok) << befehl << ": " << a->text;
        return a->text;
    }
};

TEST_F(KernStand, OhneWerkzeugeStartetNichts) {
    fest.yt_dlp_anlegen();  // ffmpeg, ffprobe and deno are missing
    EXPECT_EQ(rufen_ok("stand"),
              R"({"bereit":false,"version":null,"einst":)" + grund_einst + R"(,"cookies":false,"auftraege":[]})");
    // With tools missing not even the version is asked for, although yt-dlp itself is there.
    EXPECT_TRUE(fest.aufrufe().empty());
}

TEST_F(KernStand, MitWerkzeugenDieGetrimmteVersion) {
    fest.alle_anlegen();
    // The version has blanks before it and a mixed line end after it, and a warning goes to
    // standard error; the reply must carry the bare version.
    fest.antworten(" 2026.10.26\r\n\n", "WARNING: egal\n", 0);
    datei_schreiben(fest.daten / "cookies.txt", "x");
    {
        // The lock is confined to this block, so it is released again before the command is called
        // from the same thread.
        std::lock_guard l(z->einst_sperre);
        z->einst.kanal = "@kanal";
        z->einst.unterordner = false;
    }
    EXPECT_EQ(rufen_ok("stand"),
              R"({"bereit":true,"version":"2026.10.26","einst":{"kanal":"@kanal","ziel":"","anmeldung":"keine",)"
              R"("qualitaet":"beste","unterordner":false},"cookies":true,"auftraege":[]})");
    // Asking for the state costs one run of yt-dlp and no more.
    EXPECT_EQ(fest.aufrufe(), std::vector<std::string>{"--version"});
}

TEST_F(KernStand, VersionNurLeerraumGibtNull) {
    fest.alle_anlegen();
    fest.antworten(" \n\t", "", 0);
    // An unreadable version does not make the program unready: bereit stays true beside a version
    // of null.
    EXPECT_EQ(rufen_ok("stand"),
              R"({"bereit":true,"version":null,"einst":)" + grund_einst + R"(,"cookies":false,"auftraege":[]})");
}

TEST_F(KernStand, CookieDatei) {
    const fs::path c = fest.daten / "cookies.txt";
    struct Fall {
        const char* was;
        void (*anlegen)(const fs::path&);
        bool da;
    };
    // Links are followed, so what counts is whether a regular file is at the end. An empty file is
    // enough; a folder, a link to one or a link into nothing is not.
    const Fall faelle[] = {
        {"Datei", [](const fs::path& p) { datei_schreiben(p, ""); }, true},
        {"Ordner dieses Namens", [](const fs::path& p) { fs::create_directories(p); }, false},
        {"Verweis auf eine Datei",
         [](const fs::path& p) {
             datei_schreiben(p.parent_path() / "echt.txt", "x");
             // A relative target is resolved from the folder of the link, which is why the name
             // alone will do.
             fs::create_symlink("echt.txt", p);
         },
         true},
        {"Verweis auf einen Ordner",
         [](const fs::path& p) {
             fs::create_directories(p.parent_path() / "ordner");
             fs::create_symlink("ordner", p);
         },
         false},
        {"Verweis ins Leere", [](const fs::path& p) { fs::create_symlink("fehlt", p); }, false},
        {"nichts", [](const fs::path&) {}, false},
    };
    for (const auto& f : faelle) {
        // Clears the whole folder, since a link or folder left by the case before would get in the
        // way of the next. The tools go with it, which is why only the cookies field is compared.
        fs::remove_all(fest.daten);
        fs::create_directories(fest.daten);
        f.anlegen(c);
        const std::string erwartet = std::string(R"("cookies":)") + (f.da ? "true" : "false");
        EXPECT_NE(rufen_ok("stand").find(erwartet), std::string::npos) << f.was;
    }
}

TEST_F(KernStand, LaufenderAuftragMitLetztemFortschritt) {
    {
        // The job list is shared with the download's thread and guarded by the mutex in arbeit,
        // not by einst_sperre.
        std::lock_guard l(z->arbeit->sperre);
        Auftrag fertig{"aaaaaaaaaaa", "Erster", "", std::string(stand_fertig), 100.0, "", "/z/a.mkv"};
        Auftrag laeuft{"abcdefghijk", "Zweiter \"x\"", "Reihe", std::string(stand_laedt), 42.5, "3.1MiB/s · 00:12", ""};
        // Two jobs, one finished and one under way, are placed in the state by hand, so no
        // download has to run.
        z->arbeit->auftraege = {fertig, laeuft};
        z->arbeit->laeuft = true;
    }
    // Jobs keep their order in the reply, quotes in a title are escaped, and a whole percentage is
    // written as 100.0. Missing tools do not hide the list.
    EXPECT_EQ(rufen_ok("stand"),
              R"({"bereit":false,"version":null,"einst":)" + grund_einst +
                  R"(,"cookies":false,"auftraege":[)"
                  R"({"id":"aaaaaaaaaaa","titel":"Erster","ordner":"","stand":"fertig","prozent":100.0,"info":"","datei":"/z/a.mkv"},)"
                  R"({"id":"abcdefghijk","titel":"Zweiter \"x\"","ordner":"Reihe","stand":"laedt","prozent":42.5,)"
                  R"("info":"3.1MiB/s · 00:12","datei":""}]})");
}

TEST_F(KernStand, WaehrendEinesDownloadsDerLetzteFortschritt) {
    fest.alle_anlegen();
    fest.antworten("[download] Destination: x\nZUVO|  12.0%|1.0MiB/s|00:40\nZUVO|  42.5%|3.1MiB/s|00:12\n", "", 0);
    datei_schreiben(fest.daten / "antwort" / "halten", "");
    // Progress is also sent out as events; there is no window here, so they go to a function that
    // ignores them.
    app.ereignis_weg = [](std::string, std::string) {};
    {
        std::lock_guard l(z->einst_sperre);
        z->einst.ziel = (fest.daten / "Videos").string();
    }
    // The reply comes when the job has been accepted, not when it is done, so the progress has to
    // be polled for afterwards.
    auto start = test::befehl_rufen(app, "herunterladen", R"({"videos":[{"id":"abcdefghijk","titel":"T","ordner":""}]})");
    ASSERT_TRUE(start && start->ok) << (start ? start->text : "");

    // The stand-in prints its lines 300 ms apart, so neither is held back.
    std::string antwort;
    // Polls for up to 200 times 50 ms, about 10 seconds plus the calls themselves, and stops early
    // once the second progress line has arrived.
    for (int i = 0; i < 200; ++i) {
        antwort = rufen_ok("stand");
        if (antwort.find(R"("prozent":42.5)") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The expected text stops at the opening quote of info, so the exact wording of speed and
    // remaining time is left open; the next check looks just for the speed.
    EXPECT_NE(antwort.find(R"({"id":"abcdefghijk","titel":"T","ordner":"","stand":"laedt","prozent":42.5,"info":")"),
              std::string::npos)
        << antwort;
    EXPECT_NE(antwort.find("3.1MiB/s"), std::string::npos) << antwort;

    fs::remove(fest.daten / "antwort" / "halten");
    for (int i = 0; i < 200 && rufen_ok("stand").find(R"("stand":"laedt")") != std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

TEST_F(KernStand, Vorhanden) {
    EXPECT_EQ(rufen_ok("vorhanden"), "[]");  // ziel ""
    const fs::path ziel = fest.daten / "Videos";
    // The id is taken from the square brackets in the file name, and subfolders are searched too.
    // The second file has an id as well but is no video, so it must be missing from the reply.
    datei_schreiben(ziel / "Reihe" / "2024-01-31 Titel [abcdefghijk].mp4", "");
    datei_schreiben(ziel / "2024-02-01 Anderes [bbbbbbbbbbb].txt", "");
    {
        std::lock_guard l(z->einst_sperre);
        z->einst.ziel = ziel.string();
    }
    EXPECT_EQ(rufen_ok("vorhanden"), R"(["abcdefghijk"])");
    {
        std::lock_guard l(z->einst_sperre);
        // A target folder that does not exist counts as empty and is not an error.
        z->einst.ziel = (fest.daten / "fehlt").string();
    }
    EXPECT_EQ(rufen_ok("vorhanden"), "[]");
}

TEST_F(KernStand, EinrichtenMitWerkzeugenAktualisiertNur) {
    fest.alle_anlegen();
    fest.antworten("Latest version: stable@2026.10.26\n", "yt-dlp is up to date (\"stable\")\n\n", 0);
    // The reply is the line from standard error, without its trailing newlines and as a JSON
    // string. The raw string needs the delimiter x because the text itself contains a closing
    // bracket followed by a quote.
    EXPECT_EQ(rufen_ok("einrichten"), R"x("yt-dlp is up to date (\"stable\")")x");

    // On exit code 1 the command fails; its text is then the plain line, not a JSON string, and
    // keeps the ERROR prefix.
    fest.antworten("Current version: stable@2026.10.26\n", "ERROR: Unable to write to yt-dlp\n", 1);
    auto a = test::befehl_rufen(app, "einrichten", "{}");
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->ok);
    EXPECT_EQ(a->text, "ERROR: Unable to write to yt-dlp");
    // With the tools in place each call makes a single update run.
    EXPECT_EQ(fest.aufrufe(), (std::vector<std::string>{"-U", "-U"}));
}

}  // namespace
}  // namespace zuvo
