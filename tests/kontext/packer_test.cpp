// The packer as the build runs it: placeholder page files in a temporary
// folder, and the inputs whose absence or fault must fail the build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

#include "hilfe.h"

namespace zuvo::werkzeug {
namespace {

namespace fs = std::filesystem;
const fs::path quellen = ZUVO_QUELLEN;

// SetUp creates these files and the first test looks for them in the output, so the list must name
// every file the packer needs from ui.
const char* const seitendateien[] = {
    "index.html",
    "app.css",
    "app.js",
    "schrift/inter-latin-opsz-normal.woff2",
    "schrift/inter-latin-ext-opsz-normal.woff2",
    "schrift/jost-latin-600-normal.woff2",
    "schrift/OFL-inter.txt",
    "schrift/OFL-jost.txt",
};

struct Lauf {
    // The value -1 stands for a run that did not exit normally, for instance one ended by a
    // signal.
    int code = -1;
    std::string meldung;
};

class KontextPacker : public ::testing::Test {
protected:
    fs::path ordner, ui, json, ico, ziel;

    void SetUp() override {
        // The folder carries the test's name, so different tests running side by side do not share
        // files.
        ordner = fs::path(::testing::TempDir()) /
                 ("packer_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Leftovers of an interrupted run must go first, since copy_file fails when its target
        // exists.
        fs::remove_all(ordner);
        ui = ordner / "ui";
        fs::create_directories(ui / "schrift");
        // Each stream is a temporary and closes at the end of its statement, so the text is
        // written before the packer starts.
        for (const char* d : seitendateien) std::ofstream(ui / d, std::ios::binary) << "Platzhalter " << d << '\n';
        json = ordner / "zuvo.json";
        fs::copy_file(quellen / "zuvo.json", json);
        ico = ordner / "icon.ico";
        fs::copy_file(quellen / "icons/icon.ico", ico);
        ziel = ordner / "kontext_erzeugt.cpp";
    }

    void TearDown() override { fs::remove_all(ordner); }

    Lauf packen() {
        fs::path fehler = ordner / "fehler.txt";
        // The arguments are the configuration, the ui folder, the icon file and the target, in
        // this order. Quotes keep paths with spaces in one piece, and error output goes to a file
        // because std::system returns only a status.
        std::string befehl = std::string("'") + ZUVO_PACKER + "' '" + json.string() + "' '" + ui.string() + "' '" +
                             ico.string() + "' '" + ziel.string() + "' 2>'" + fehler.string() + "'";
        int status = std::system(befehl.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, test::datei_text(fehler)};
    }
};

TEST_F(KontextPacker, SchreibtDenKontextAusDenPlatzhaltern) {
    auto lauf = packen();
    ASSERT_EQ(lauf.code, 0) << lauf.meldung;
    std::string quelle = test::datei_text(ziel);
    EXPECT_NE(quelle.find("Ergebnis<Kontext> kontext_erzeugen()"), std::string::npos);
    // An entry begins with the path under ui and a slash before it, as in {"/app.css", for
    // app.css.
    for (const char* d : seitendateien) EXPECT_NE(quelle.find(std::string("{\"/") + d + "\", "), std::string::npos) << d;
    EXPECT_FALSE(fs::exists(ziel.string() + ".neu"));
}

TEST_F(KontextPacker, FehlendeDateiBrichtAbOhneAusgabe) {
    for (const char* d : {"index.html", "app.js", "schrift/OFL-jost.txt", "schrift/jost-latin-600-normal.woff2"}) {
        SCOPED_TRACE(d);
        // Moved aside here and back at the end of the round, so a round lacks just one file and
        // the message has to name that one.
        fs::path weg = ui / d, versteck = ordner / "versteck";
        fs::rename(weg, versteck);
        auto lauf = packen();
        EXPECT_EQ(lauf.code, 1);
        EXPECT_NE(lauf.meldung.find(weg.string()), std::string::npos) << lauf.meldung;
        EXPECT_FALSE(fs::exists(ziel));
        fs::rename(versteck, weg);
    }
}

TEST_F(KontextPacker, FehlendeOderFalscheIconDatei) {
    fs::remove(ico);
    auto lauf = packen();
    EXPECT_EQ(lauf.code, 1);
    EXPECT_NE(lauf.meldung.find("icon.ico"), std::string::npos) << lauf.meldung;

    std::ofstream(ico, std::ios::binary) << "kein Icon";
    lauf = packen();
    EXPECT_EQ(lauf.code, 1);
    EXPECT_NE(lauf.meldung.find("no icon file"), std::string::npos) << lauf.meldung;
    EXPECT_FALSE(fs::exists(ziel));
}

TEST_F(KontextPacker, FalscheKonfigurationBrichtAb) {
    std::string text = test::datei_text(json);
    const std::string ein_befehl = "\"plugin:menu|popup\",";
    ASSERT_NE(text.find(ein_befehl), std::string::npos);
    // The text was read before this line empties the file. Taking out popup leaves 21 of the 22
    // menu commands while the JSON stays valid.
    std::ofstream(json, std::ios::binary | std::ios::trunc) << text.replace(text.find(ein_befehl), ein_befehl.size(), "");
    auto lauf = packen();
    EXPECT_EQ(lauf.code, 1);
    EXPECT_NE(lauf.meldung.find("\"menu\" has 21 commands, expected 22"), std::string::npos) << lauf.meldung;

    std::ofstream(json, std::ios::binary | std::ios::trunc) << "{\"paket\": ";
    lauf = packen();
    EXPECT_EQ(lauf.code, 1);
    EXPECT_NE(lauf.meldung.find("no valid JSON"), std::string::npos) << lauf.meldung;

    fs::remove(json);
    lauf = packen();
    EXPECT_EQ(lauf.code, 1);
    EXPECT_NE(lauf.meldung.find("zuvo.json"), std::string::npos) << lauf.meldung;
    // One check covers the three failed runs, as a target written by an earlier one would still be
    // here.
    EXPECT_FALSE(fs::exists(ziel));
}

}  // namespace
}  // namespace zuvo::werkzeug
