// The real program binary under a virtual display, each run with its own home,
// data and configuration folders: first start, existing settings files, and
// the two ways start-up fails.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "programmlauf.h"

namespace zuvo::test {
namespace {

namespace fs = std::filesystem;

const std::string programm = std::string(ZUVO_BAU) + "/src/main/zuvo";

std::string lesen(const fs::path& pfad) {
    std::ifstream datei(pfad, std::ios::binary);
    std::stringstream text;
    text << datei.rdbuf();
    return text.str();
}

void schreiben(const fs::path& pfad, const std::string& text) {
    fs::create_directories(pfad.parent_path());
    std::ofstream(pfad, std::ios::binary) << text;
}

struct Werte {
    std::string kanal, ziel, anmeldung = "keine", qualitaet = "beste";
    bool unterordner = true;
};

// The settings file exactly as the program writes it (no line feed at the end).
std::string dateitext(const Werte& w) {
    return "{\n  \"kanal\": \"" + w.kanal + "\",\n  \"ziel\": \"" + w.ziel +
           "\",\n  \"anmeldung\": \"" + w.anmeldung + "\",\n  \"qualitaet\": \"" + w.qualitaet +
           "\",\n  \"unterordner\": " + (w.unterordner ? "true" : "false") + "\n}";
}

struct AppTest : ::testing::Test {
    fs::path wurzel;

    void SetUp() override {
        char muster[] = "/tmp/zuvo-app-XXXXXX";
        ASSERT_NE(::mkdtemp(muster), nullptr);
        wurzel = muster;
    }
    void TearDown() override { fs::remove_all(wurzel); }

    fs::path heim() const { return wurzel / "heim"; }
    fs::path daten_basis() const { return wurzel / "lokal"; }
    fs::path konfiguration() const { return wurzel / "konf"; }
    fs::path daten() const { return daten_basis() / "de.plomvik.zuvo"; }
    fs::path einstellungen() const { return daten() / "einstellungen.json"; }
    fs::path filme() const { return heim() / "Filme"; }

    void videoordner_eintragen() const {
        schreiben(konfiguration() / "user-dirs.dirs",
                  "# written by the test\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                  "XDG_VIDEOS_DIR=\"$HOME/Filme\"\n");
    }

    std::vector<std::string> umgebung(std::vector<std::string> entfernen = {}) const {
        fs::create_directories(heim());
        entfernen.push_back("XDG_CACHE_HOME");
        entfernen.push_back("XDG_DATA_DIRS");
        return umgebung_mit(entfernen, {"HOME=" + heim().string(),
                                        "XDG_DATA_HOME=" + daten_basis().string(),
                                        "XDG_CONFIG_HOME=" + konfiguration().string()});
    }

    // Starts the program, closes its window as a user would, and expects the
    // normal end.
    Ausgang bis_zum_schliessen() {
        auto aus = laufen(programm, umgebung(), true);
        EXPECT_TRUE(aus) << aus.fehler;
        if (!aus) return {};
        EXPECT_EQ(aus->code, 0) << aus->fehlerausgabe;
        return *aus;
    }
};

// ---- first start ----

struct Erststart {
    const char* name;
    bool mit_videoordner;
};

void PrintTo(const Erststart& f, std::ostream* aus) { *aus << f.name; }

struct AppErststart : AppTest, ::testing::WithParamInterface<Erststart> {};

TEST_P(AppErststart, LegtDatenordnerAnUndSchreibtVorgaben) {
    if (GetParam().mit_videoordner) videoordner_eintragen();
    bis_zum_schliessen();

    struct stat info{};
    ASSERT_EQ(::stat(daten().c_str(), &info), 0) << std::strerror(errno);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    Werte vorgaben;
    fs::path ziel = GetParam().mit_videoordner ? filme() / "Zuvo" : daten() / "Zuvo";
    vorgaben.ziel = ziel.string();
    EXPECT_EQ(lesen(einstellungen()), dateitext(vorgaben));
    EXPECT_FALSE(fs::exists(daten() / "einstellungen.json.tmp"));
    // The target folder is only named at start-up, not created.
    EXPECT_FALSE(fs::exists(ziel));
}

INSTANTIATE_TEST_SUITE_P(, AppErststart,
                         ::testing::Values(Erststart{"mit_videoordner", true},
                                           Erststart{"ohne_videoordner", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the window ----

TEST_F(AppTest, FensterHatTitelGroesseMindestgroesseUndSitztMittig) {
    Ausgang aus = bis_zum_schliessen();
    ASSERT_TRUE(aus.fenster);
    const X_fenster& f = *aus.fenster;
    EXPECT_EQ(f.titel, "Zuvo");
    EXPECT_EQ(f.breite, 1280);
    EXPECT_EQ(f.hoehe, 840);
    EXPECT_EQ(f.min_breite, 900);
    EXPECT_EQ(f.min_hoehe, 600);
    EXPECT_EQ(f.x, (f.bildschirm_breite - f.breite) / 2);
    EXPECT_EQ(f.y, (f.bildschirm_hoehe - f.hoehe) / 2);
}

// ---- an existing settings file ----

struct Vorhanden {
    const char* name;
    const char* text;
    Werte erwartet;  // an empty ziel stands for the default target folder
};

void PrintTo(const Vorhanden& f, std::ostream* aus) { *aus << f.name; }

struct AppEinstellungen : AppTest, ::testing::WithParamInterface<Vorhanden> {};

TEST_P(AppEinstellungen, WirdGelesenUndNeuGeschrieben) {
    videoordner_eintragen();
    schreiben(einstellungen(), GetParam().text);
    // The folder exists already: what else it holds stays.
    schreiben(daten() / "cookies.txt", "bleibt\n");
    bis_zum_schliessen();

    Werte erwartet = GetParam().erwartet;
    if (erwartet.ziel.empty()) erwartet.ziel = (filme() / "Zuvo").string();
    EXPECT_EQ(lesen(einstellungen()), dateitext(erwartet));
    EXPECT_EQ(lesen(daten() / "cookies.txt"), "bleibt\n");
    EXPECT_FALSE(fs::exists(daten() / "einstellungen.json.tmp"));
}

INSTANTIATE_TEST_SUITE_P(
    , AppEinstellungen,
    ::testing::Values(
        // One value of the wrong type throws away the good ones too.
        Vorhanden{"falscher_typ",
                  R"({"kanal": "", "ziel": "/woanders", "anmeldung": "datei", "qualitaet": 5, "unterordner": false})",
                  Werte{}},
        // Blanks count as a chosen target; unknown keys are dropped.
        Vorhanden{"ziel_aus_leerzeichen",
                  R"({"ziel": "   ", "anmeldung": "firefox", "unterordner": false, "fremd": {"a": [1]}})",
                  Werte{"", "   ", "firefox", "beste", false}},
        // The array form; an empty ziel gets the default target folder.
        Vorhanden{"leeres_ziel_als_feld", R"(["", "", "datei", "ton"])",
                  Werte{"", "", "datei", "ton", true}},
        Vorhanden{"kein_json", "{\"ziel\": \"/x\"", Werte{}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- failures at start-up ----

struct Versperrt {
    const char* name;
    bool basis_ist_datei;  // else the data folder itself is a file
};

void PrintTo(const Versperrt& f, std::ostream* aus) { *aus << f.name; }

struct AppVersperrt : AppTest, ::testing::WithParamInterface<Versperrt> {};

TEST_P(AppVersperrt, EndetMit101UndMeldung) {
    fs::path im_weg = GetParam().basis_ist_datei ? daten_basis() : daten();
    schreiben(im_weg, "keine Ordner\n");

    auto aus = laufen(programm, umgebung(), false);
    ASSERT_TRUE(aus) << aus.fehler;
    EXPECT_EQ(aus->code, 101);
    EXPECT_NE(aus->fehlerausgabe.find(im_weg.string() + ": " + std::strerror(ENOTDIR)),
              std::string::npos)
        << aus->fehlerausgabe;
    EXPECT_EQ(lesen(im_weg), "keine Ordner\n");
}

INSTANTIATE_TEST_SUITE_P(, AppVersperrt,
                         ::testing::Values(Versperrt{"datei_statt_datenordner", false},
                                           Versperrt{"datei_statt_datenbasis", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppTest, OhneAnzeigeEndetMit101) {
    auto aus = laufen(programm, umgebung({"DISPLAY", "WAYLAND_DISPLAY"}), false);
    ASSERT_TRUE(aus) << aus.fehler;
    EXPECT_EQ(aus->code, 101);
    constexpr std::string_view anfang = "Zuvo startet nicht: ";
    std::size_t stelle = aus->fehlerausgabe.find(anfang);
    ASSERT_NE(stelle, std::string::npos) << aus->fehlerausgabe;
    EXPECT_TRUE(stelle == 0 || aus->fehlerausgabe[stelle - 1] == '\n');
    std::string grund = aus->fehlerausgabe.substr(stelle + anfang.size());
    EXPECT_FALSE(grund.empty() || grund[0] == '\n') << aus->fehlerausgabe;
    // No window, so start-up never reached the data folder.
    EXPECT_FALSE(fs::exists(daten()));
}

}  // namespace
}  // namespace zuvo::test
