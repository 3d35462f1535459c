/*
 * Runs the program's start and the closing of its window against a throwaway home folder. Each
 * test points HOME and the XDG variables into a temporary folder, may put files there first, and
 * then calls beim_start, which sets up the data folder, reads and rewrites the settings and
 * registers the state with the app. The tests look at the result both on disk and in that state.
 * fenster_zerstoert works on the same state, and has to cope with being called when none is
 * registered.
 */
#include "main/start.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "huelle/kontext.h"
#include "main/einstellungen.h"
#include "main/zustand.h"
#include "system/dateien.h"
#include "system/prozess.h"

namespace zuvo {
namespace {

namespace fs = std::filesystem;

struct KernStart : ::testing::Test {
    fs::path wurzel;
    huelle::Kontext kontext;
    huelle::App app;
    // The environment as it was before the test; nullopt marks a variable that was not set and
    // must be removed again.
    std::map<std::string, std::optional<std::string>> alt;

    // Sets a variable, or removes it for nullopt, and remembers the old value for TearDown.
    void umgebung(const std::string& name, const std::optional<std::string>& wert) {
        // Only the first call per name saves the value. A second one would otherwise store the
        // test's own value as the original.
        if (!alt.contains(name)) {
            const char* vorher = std::getenv(name.c_str());
            alt[name] = vorher ? std::optional<std::string>(vorher) : std::nullopt;
        }
        if (wert)
            ::setenv(name.c_str(), wert->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp writes the generated name over
        // the X characters.
        char muster[] = "/tmp/zuvo-start-XXXXXX";
        ASSERT_NE(::mkdtemp(muster), nullptr);
        wurzel = muster;
        // This identifier becomes the name of the data folder below XDG_DATA_HOME, as daten()
        // spells out.
        kontext.kennung = "de.plomvik.zuvo";
        app.kontext = &kontext;
        umgebung("HOME", (wurzel / "heim").string());
        umgebung("XDG_DATA_HOME", (wurzel / "lokal").string());
        umgebung("XDG_CONFIG_HOME", (wurzel / "konf").string());
    }
    void TearDown() override {
        for (auto& [name, wert] : alt) {
            if (wert)
                ::setenv(name.c_str(), wert->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        fs::remove_all(wurzel);
    }
    // Where the data folder is expected. The fixture does not create it, since doing so is part of
    // what is tested.
    fs::path daten() const { return wurzel / "lokal" / "de.plomvik.zuvo"; }
    // Creates missing parent folders and writes the bytes unchanged. The temporary stream closes
    // at the end of the statement, so the content is on disk before the next step.
    void schreiben(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    // Dereferences the result without a check, so the settings file has to exist when this is
    // called.
    std::string dateitext() { return *system::datei_lesen(daten() / "einstellungen.json"); }
};

TEST_F(KernStart, ErsterStart) {
    // The video folder is read from this file, and $HOME in it has to be expanded; the target is
    // then the folder Zuvo below it.
    schreiben(wurzel / "konf" / "user-dirs.dirs", "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n");
    Status s = beim_start(app);
    ASSERT_TRUE(s) << s.fehler;
    struct stat info{};
    ASSERT_EQ(::stat(daten().c_str(), &info), 0);
    // The mask drops the file type and keeps the permission bits: a newly created folder is for
    // its owner alone.
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    auto z = huelle::zustand<Zustand>(app);
    ASSERT_TRUE(z);
    EXPECT_EQ(z->daten, daten());
    Einstellungen e = einstellungen_lesen(*z);
    std::string ziel = (wurzel / "heim" / "Videos" / "Zuvo").string();
    EXPECT_EQ(e.ziel, ziel);
    EXPECT_FALSE(fs::exists(ziel));  // only named, not created
    EXPECT_TRUE(z->arbeit && z->arbeit->auftraege.empty() && !z->arbeit->prozess && !z->arbeit->laeuft);
    EXPECT_EQ(dateitext(), "{\n  \"kanal\": \"\",\n  \"ziel\": \"" + ziel +
                               "\",\n  \"anmeldung\": \"keine\",\n  \"qualitaet\": \"beste\",\n"
                               "  \"unterordner\": true\n}");
}

TEST_F(KernStart, OhneVideoordnerZielImDatenordner) {
    ASSERT_TRUE(beim_start(app));
    // Without a user-dirs file there is no video folder to use, so the target falls back to the
    // data folder.
    EXPECT_EQ(einstellungen_lesen(*huelle::zustand<Zustand>(app)).ziel, (daten() / "Zuvo").string());
}

TEST_F(KernStart, VorhandeneEinstellungen) {
    struct Fall {
        std::string datei;
        std::string kanal, ziel, qualitaet;
    };
    const std::string standardziel = (daten() / "Zuvo").string();
    // One value of the wrong type discards the whole file: with qualitaet 5 the channel "@k" is
    // lost too. A byte order mark has the same effect. An empty or absent ziel, by contrast, is
    // filled in while the other values stay.
    const Fall faelle[] = {
        {R"({"kanal":"@k","ziel":"  ","qualitaet":"Ton","fremd":1})", "@k", "  ", "Ton"},  // blanks count as set
        {R"({"kanal":"@k","ziel":""})", "@k", standardziel, "beste"},
        {R"({"kanal":"@k","qualitaet":5})", "", standardziel, "beste"},  // rejected: all defaults
        {"\xEF\xBB\xBF{\"kanal\":\"@k\"}", "", standardziel, "beste"},
        {"kaputt", "", standardziel, "beste"},
    };
    for (const auto& f : faelle) {
        // Each case needs an app of its own, so that the state read below comes from this start
        // and not from the one before.
        huelle::App neu;
        neu.kontext = &kontext;
        schreiben(daten() / "einstellungen.json", f.datei);
        ASSERT_TRUE(beim_start(neu));
        Einstellungen e = einstellungen_lesen(*huelle::zustand<Zustand>(neu));
        EXPECT_EQ(e.kanal, f.kanal) << f.datei;
        EXPECT_EQ(e.ziel, f.ziel) << f.datei;
        EXPECT_EQ(e.qualitaet, f.qualitaet) << f.datei;
        // Rewritten at once in our own form, unknown keys gone.
        EXPECT_EQ(dateitext(), einstellungen_dateitext(e)) << f.datei;
    }
}

TEST_F(KernStart, VorhandenerOrdnerBehaeltModusUndInhalt) {
    fs::create_directories(daten());
    ::chmod(daten().c_str(), 0755);
    schreiben(daten() / "cookies.txt", "x");
    ASSERT_TRUE(beim_start(app));
    struct stat info{};
    ASSERT_EQ(::stat(daten().c_str(), &info), 0);
    // The mode 0700 is for folders that the start creates; one that is already there keeps the
    // mode its owner gave it.
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    EXPECT_TRUE(fs::exists(daten() / "cookies.txt"));
}

TEST_F(KernStart, DateiImWegIstEinFehler) {
    // A regular file takes the place of the data folder itself.
    schreiben(daten(), "ich bin eine Datei");
    Status s = beim_start(app);
    ASSERT_FALSE(s);
    EXPECT_NE(s.fehler.find("Not a directory"), std::string::npos) << s.fehler;
    // A failed start leaves no state registered.
    EXPECT_FALSE(huelle::zustand<Zustand>(app));
}

TEST_F(KernStart, FensterZerstoertToetetDenDownload) {
    ASSERT_TRUE(beim_start(app));
    auto z = huelle::zustand<Zustand>(app);
    // Runs far longer than the test needs, so an early end can only come from being killed.
    auto kind = system::prozess_starten({{"/bin/sleep", "30"}, std::nullopt, true});
    ASSERT_TRUE(kind) << kind.fehler;
    auto laufender = std::make_shared<Laufender>();
    // The local pointer keeps the process handle alive after the state has let go of its own,
    // which the wait and the exit code below depend on.
    laufender->prozess = *kind;
    z->arbeit->auftraege.push_back({"abcdefghijk", "t", "", "laedt", 5.0, "", ""});
    z->arbeit->prozess = laufender;

    fenster_zerstoert(app);

    EXPECT_FALSE(z->arbeit->prozess);
    EXPECT_TRUE(z->arbeit->fenster_zu);
    EXPECT_EQ(z->arbeit->auftraege[0].stand, "laedt");  // no job is marked
    ASSERT_TRUE(system::prozess_warten(laufender->prozess));
    auto code = system::prozess_ernten(laufender->prozess);
    ASSERT_TRUE(code);
    // A negative code stands for the signal that ended the process: -9 is SIGKILL.
    EXPECT_EQ(*code, -9);
}

TEST_F(KernStart, FensterZerstoertOhneDownloadOderZustand) {
    fenster_zerstoert(app);  // nothing registered: nothing happens
    ASSERT_TRUE(beim_start(app));
    auto z = huelle::zustand<Zustand>(app);
    fenster_zerstoert(app);
    // The closed window is noted even when no download is running.
    EXPECT_TRUE(z->arbeit->fenster_zu);
    EXPECT_FALSE(z->arbeit->prozess);
}

}  // namespace
}  // namespace zuvo
