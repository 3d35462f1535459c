/*
 * Checks the fixed package table, the naming of temporary files and the test for installed tools.
 * The three belong together: `werkzeuge_vorhanden` looks for final names, while unfinished files
 * carry a suffix and so do not count.
 */
#include "werkzeuge/pakete.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testserver.h"

namespace zuvo {
namespace {

namespace fs = std::filesystem;

TEST(WerkzeugePakete, TabelleInReihenfolge) {
    // Must be an ASSERT, since the lines below index the table up to 2.
    ASSERT_EQ(PAKETE.size(), 3u);
    EXPECT_EQ(PAKETE[0].bezeichnung, "yt-dlp 2026.10.26");
    EXPECT_EQ(PAKETE[1].bezeichnung, "ffmpeg 9.0.2");
    EXPECT_EQ(PAKETE[2].bezeichnung, "deno 2.9.8");
    for (const Paket& p : PAKETE) EXPECT_TRUE(p.quelle.starts_with("https://")) << p.quelle;
    EXPECT_TRUE(PAKETE[0].quelle.ends_with("/yt-dlp/yt-dlp/releases/download/2026.10.26/yt-dlp_linux"));
    EXPECT_TRUE(PAKETE[2].quelle.ends_with(
        "/denoland/deno/releases/download/v2.9.8/deno-x86_64-unknown-linux-gnu.zip"));
    EXPECT_TRUE(PAKETE[1].quelle.ends_with(".tar.xz"));

    EXPECT_EQ(PAKETE[0].art, Archivart::Keins);
    // With nothing to unpack the list is empty, and the `pruefdatei` is the name the download
    // itself ends up under.
    EXPECT_TRUE(PAKETE[0].dateien.empty());
    EXPECT_EQ(PAKETE[0].pruefdatei, "yt-dlp");
    EXPECT_EQ(PAKETE[1].art, Archivart::TarXz);
    EXPECT_EQ(PAKETE[1].dateien, (std::vector<std::string>{"ffmpeg", "ffprobe"}));
    EXPECT_EQ(PAKETE[1].pruefdatei, "ffmpeg");
    EXPECT_EQ(PAKETE[2].art, Archivart::Zip);
    EXPECT_EQ(PAKETE[2].dateien, (std::vector<std::string>{"deno"}));
    EXPECT_EQ(PAKETE[2].pruefdatei, "deno");
}

TEST(WerkzeugePakete, TemporaereNamen) {
    EXPECT_EQ(download_name("yt-dlp"), "yt-dlp.download");
    EXPECT_EQ(neu_name("ffprobe"), "ffprobe.neu");
    EXPECT_EQ(werkzeugordner("/d"), fs::path("/d/werkzeuge"));
}

class WerkzeugeVorhanden : public ::testing::Test {
protected:
    void SetUp() override { daten = test::neuer_ordner("vorhanden"); }
    void TearDown() override { fs::remove_all(daten); }
    // Creates the tool folder if needed and puts a small file there under each name.
    void anlegen(std::initializer_list<const char*> namen) {
        fs::create_directories(werkzeugordner(daten));
        for (const char* n : namen) std::ofstream(werkzeugordner(daten) / n) << "x";
    }
    fs::path daten;
};

TEST_F(WerkzeugeVorhanden, OhneOrdnerFalschUndNichtsAngelegt) {
    EXPECT_FALSE(werkzeuge_vorhanden(daten));
    // Asking must have no side effect: the folder is not created by the check.
    EXPECT_FALSE(fs::exists(werkzeugordner(daten)));
}

// ffprobe may be missing because unpacking moves ffmpeg into place last; its presence stands for
// the whole package.
TEST_F(WerkzeugeVorhanden, AlleDreiGenuegenOhneFfprobe) {
    anlegen({"yt-dlp", "ffmpeg", "deno"});
    EXPECT_TRUE(werkzeuge_vorhanden(daten));
}

TEST_F(WerkzeugeVorhanden, NurYtDlpGenuegtNicht) {
    anlegen({"yt-dlp"});
    EXPECT_FALSE(werkzeuge_vorhanden(daten));
}

TEST_F(WerkzeugeVorhanden, OrdnerStattDateiZaehltNicht) {
    anlegen({"yt-dlp", "deno"});
    fs::create_directory(werkzeugordner(daten) / "ffmpeg");
    EXPECT_FALSE(werkzeuge_vorhanden(daten));
}

TEST_F(WerkzeugeVorhanden, VerweiseWerdenVerfolgt) {
    anlegen({"yt-dlp", "deno", "echt"});
    // The relative target is resolved from the folder of the link, not from the working directory.
    fs::create_symlink("echt", werkzeugordner(daten) / "ffmpeg");
    EXPECT_TRUE(werkzeuge_vorhanden(daten));
    // Removes the target and leaves the link, so a check that looked at the link itself would
    // still say yes.
    fs::remove(werkzeugordner(daten) / "echt");
    EXPECT_FALSE(werkzeuge_vorhanden(daten));  // dangling
}

}  // namespace
}  // namespace zuvo
