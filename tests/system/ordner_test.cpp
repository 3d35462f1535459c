/*
 * Checks how the user's data, temporary and video folders are derived from environment variables
 * and user-dirs.dirs, and how folders are created and tested for ownership. The fixture pairs a
 * fresh folder under /tmp with an environment guard: tests change variables through the guard, and
 * its destructor puts the old values back. The table test of the user-dirs text needs neither,
 * because it passes the text and the home folder in directly.
 */
#include "system/ordner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace zuvo::system {
namespace {

namespace fs = std::filesystem;

// Sets and clears environment variables for one test and restores them after.
struct Testumgebung {
    // An empty optional records that the variable was not set at all, which differs from set to
    // "", so restoring can unset it again.
    std::map<std::string, std::optional<std::string>> alt;

    void setzen(const std::string& name, const std::optional<std::string>& wert) {
        // Just the first change of a name saves the old value. Otherwise a second call in the same
        // test would save the test's own value, such as "/daten/x", and restore that.
        if (!alt.contains(name)) {
            const char* vorher = std::getenv(name.c_str());
            // The value is copied into a string because a later setenv or unsetenv may invalidate
            // the pointer from getenv.
            alt[name] = vorher ? std::optional<std::string>(vorher) : std::nullopt;
        }
        if (wert)
            ::setenv(name.c_str(), wert->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    // Runs when the fixture object is destroyed, so the variables are restored even if an ASSERT
    // ends the test early.
    ~Testumgebung() {
        for (auto& [name, wert] : alt) {
            if (wert)
                ::setenv(name.c_str(), wert->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
};

struct SystemOrdner : ::testing::Test {
    fs::path wurzel;
    Testumgebung umgebung;
    void SetUp() override {
        char muster[] = "/tmp/zuvo-ordner-XXXXXX";
        ASSERT_NE(::mkdtemp(muster), nullptr);
        wurzel = muster;
    }
    void TearDown() override { fs::remove_all(wurzel); }
    void schreiben(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        // The unnamed stream is closed at the end of this statement, so the text is in the file
        // before the next call reads it.
        std::ofstream(p) << text;
    }
};

TEST_F(SystemOrdner, Datenordner) {
    umgebung.setzen("HOME", "/home/probe");
    umgebung.setzen("XDG_DATA_HOME", "/daten/x");
    EXPECT_EQ(datenordner_des_nutzers(), fs::path("/daten/x"));
    umgebung.setzen("XDG_DATA_HOME", "relativ/x");  // not absolute: ignored
    EXPECT_EQ(datenordner_des_nutzers(), fs::path("/home/probe/.local/share"));
    umgebung.setzen("XDG_DATA_HOME", "");
    EXPECT_EQ(datenordner_des_nutzers(), fs::path("/home/probe/.local/share"));
    umgebung.setzen("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(datenordner_des_nutzers(), fs::path("/home/probe/.local/share"));
}

TEST_F(SystemOrdner, TempOrdner) {
    // This folder is not created by the test; the value is expected back as it stands.
    umgebung.setzen("TMPDIR", "/var/tmp/probe");
    EXPECT_EQ(temp_ordner(), fs::path("/var/tmp/probe"));
    umgebung.setzen("TMPDIR", std::nullopt);
    EXPECT_EQ(temp_ordner(), fs::path("/tmp"));
    umgebung.setzen("TMPDIR", "");
    EXPECT_EQ(temp_ordner(), fs::path("/tmp"));
}

TEST(SystemUserDirs, Auswertung) {
    struct Fall {
        const char* text;
        std::optional<fs::path> ergebnis;
    };
    // With /home/p as home, "$HOME/Videos" gives /home/p/Videos, and nullopt means that no usable
    // entry was found. The rows also show that an indented line and a missing final newline are
    // accepted, that an escaped quote loses its backslash, and that a longer key with the same
    // beginning does not match.
    const Fall faelle[] = {
        {"XDG_VIDEOS_DIR=\"$HOME/Videos\"\n", fs::path("/home/p/Videos")},
        {"# Kommentar\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n  XDG_VIDEOS_DIR=\"$HOME/Filme\"", fs::path("/home/p/Filme")},
        {"XDG_VIDEOS_DIR=\"/srv/videos\"\n", fs::path("/srv/videos")},
        {"XDG_VIDEOS_DIR=\"$HOME/A\"\nXDG_VIDEOS_DIR=\"$HOME/B\"\n", fs::path("/home/p/B")},  // last counts
        {"XDG_VIDEOS_DIR=\"$HOME/Meine\\\"Filme\"\n", fs::path("/home/p/Meine\"Filme")},
        {"XDG_VIDEOS_DIR=\"$HOME\"\n", std::nullopt},   // home itself: disabled
        {"XDG_VIDEOS_DIR=\"$HOME/\"\n", std::nullopt},
        {"XDG_VIDEOS_DIR=\"/home/p\"\n", std::nullopt},
        {"XDG_VIDEOS_DIR=\"Videos\"\n", std::nullopt},  // relative
        {"XDG_VIDEOS_DIR=$HOME/Videos\n", std::nullopt},  // not quoted
        {"XDG_VIDEOS_DIRX=\"$HOME/Videos\"\n", std::nullopt},
        {"#XDG_VIDEOS_DIR=\"$HOME/Videos\"\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(videoordner_aus_user_dirs(f.text, "/home/p"), f.ergebnis) << f.text;
}

TEST_F(SystemOrdner, VideoordnerAusDerKonfiguration) {
    // Both variables point into the test's own folder, so the real configuration of whoever runs
    // the test has no influence.
    umgebung.setzen("HOME", (wurzel / "heim").string());
    umgebung.setzen("XDG_CONFIG_HOME", (wurzel / "konf").string());
    EXPECT_EQ(videoordner_des_nutzers(), std::nullopt);  // no file
    schreiben(wurzel / "konf" / "user-dirs.dirs", "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n");
    // $HOME inside the file is replaced by the value set above. The folder heim/Videos does not
    // exist, so the result must not depend on that.
    EXPECT_EQ(videoordner_des_nutzers(), wurzel / "heim" / "Videos");
    umgebung.setzen("XDG_CONFIG_HOME", std::nullopt);  // falls back to ~/.config
    // The file under "konf" is still there, so an empty result shows that the old location is no
    // longer read.
    EXPECT_EQ(videoordner_des_nutzers(), std::nullopt);
    schreiben(wurzel / "heim" / ".config" / "user-dirs.dirs", "XDG_VIDEOS_DIR=\"/srv/v\"\n");
    EXPECT_EQ(videoordner_des_nutzers(), fs::path("/srv/v"));
}

TEST_F(SystemOrdner, AnlegenMitElternUndModus) {
    fs::path ziel = wurzel / "a" / "b" / "c";
    ASSERT_TRUE(ordner_anlegen(ziel, 0700));
    struct stat info{};
    ASSERT_EQ(::stat(ziel.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    // Existing: no error, the mode stays.
    ::chmod(ziel.c_str(), 0750);
    // 0750 differs from the requested 0700, so a call that set the mode again would show in the
    // next check.
    EXPECT_TRUE(ordner_anlegen(ziel, 0700));
    ASSERT_EQ(::stat(ziel.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0750u);
}

TEST_F(SystemOrdner, DateiImWeg) {
    schreiben(wurzel / "datei", "x");
    auto s = ordner_anlegen(wurzel / "datei", 0700);
    ASSERT_FALSE(s);
    // mkdir itself reports EEXIST when a file holds the name, so this text needs a separate look
    // at what is there.
    EXPECT_EQ(s.fehler, (wurzel / "datei").string() + ": Not a directory");
    // Here just the system text is compared, which leaves open which part of the path the message
    // names.
    auto tiefer = ordner_anlegen(wurzel / "datei" / "unter", 0700);
    ASSERT_FALSE(tiefer);
    EXPECT_NE(tiefer.fehler.find("Not a directory"), std::string::npos) << tiefer.fehler;
}

TEST_F(SystemOrdner, GehoertDemNutzer) {
    EXPECT_TRUE(gehoert_dem_nutzer(wurzel));
    // A link to our own folder is still refused: someone else could have made it.
    fs::create_directory_symlink(wurzel, wurzel / "verweis");
    // A check that followed the link would find our own folder and accept it.
    EXPECT_FALSE(gehoert_dem_nutzer(wurzel / "verweis"));
    schreiben(wurzel / "datei", "x");
    EXPECT_FALSE(gehoert_dem_nutzer(wurzel / "datei"));
    EXPECT_FALSE(gehoert_dem_nutzer(wurzel / "fehlt"));
    // A folder of another user (works as root as well: chown to nobody).
    fs::create_directory(wurzel / "fremd");
    // Giving a folder to another user needs root rights, so the chown is tried in this branch
    // alone.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown((wurzel / "fremd").c_str(), 65534, 65534), 0);
        auto s = gehoert_dem_nutzer(wurzel / "fremd");
        ASSERT_FALSE(s);
        // Looking for this part of the text shows that the refusal came from the owner and not
        // from another check.
        EXPECT_NE(s.fehler.find("anderen Benutzer"), std::string::npos);
    } else {
        // As a normal user a folder owned by root stands in for it.
        EXPECT_FALSE(gehoert_dem_nutzer("/"));
    }
}

}  // namespace
}  // namespace zuvo::system
