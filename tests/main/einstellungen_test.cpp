/*
 * Checks reading, writing and saving of the settings record. The first tests work on text alone:
 * einstellungen_aus_text accepts or rejects input, einstellungen_dateitext gives the indented file
 * form and einstellungen_serialisieren the compact one. The KernEinstellungenDatei tests then save
 * a Zustand into a temporary folder and look at the file left there, also after a failed write and
 * with two threads saving at once. While several threads run, einst is changed only under
 * einst_sperre.
 */
#include "main/einstellungen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <atomic>
#include <thread>

#include "main/zustand.h"
#include "system/dateien.h"

namespace zuvo {
namespace {

namespace fs = std::filesystem;

// A new field has to be added here too; otherwise a wrong value in it passes unnoticed.
bool gleich(const Einstellungen& a, const Einstellungen& b) {
    return a.kanal == b.kanal && a.ziel == b.ziel && a.anmeldung == b.anmeldung && a.qualitaet == b.qualitaet &&
           a.unterordner == b.unterordner;
}

// The defaults are those of a new Einstellungen, so mit("k") is what the one-element list ["k"]
// must give. The braces fill the fields by position, so the argument order has to follow the
// struct.
Einstellungen mit(std::string kanal, std::string ziel = "", std::string anmeldung = "keine",
                  std::string qualitaet = "beste", bool unterordner = true) {
    return {std::move(kanal), std::move(ziel), std::move(anmeldung), std::move(qualitaet), unterordner};
}

TEST(KernEinstellungen, LesenNachDenRegeln) {
    struct Fall {
        std::string text;
        std::optional<Einstellungen> ergebnis;  // nullopt: rejected
    };
    const Einstellungen vorgaben;
    const Fall faelle[] = {
        {"{}", vorgaben},
        {"[]", vorgaben},
        {R"(["k"])", mit("k")},
        {R"(["k","z","edge","ton",false])", mit("k", "z", "edge", "ton", false)},
        {R"(["k","z","edge","ton",false,1])", std::nullopt},
        {R"({"qualitaet":"ton","kanal":"@a","unterordner":false,"ziel":"/v","anmeldung":"datei"})",
         mit("@a", "/v", "datei", "ton", false)},
        {R"({"kanal":"a","kanal":"b"})", std::nullopt},
        {R"({"unterordner":null})", std::nullopt},
        {R"({"qualitaet":5,"kanal":"gut"})", std::nullopt},
        {R"({"kanal":null})", std::nullopt},
        {R"({"unterordner":"true"})", std::nullopt},
        {R"({"Kanal":"x","KANAL":1,"fremd":{"a":[1,null]}})", vorgaben},
        {R"({"k\u0061nal":"esc"})", mit("esc")},
        {R"({"kanal":"a","k\u0061nal":"b"})", std::nullopt},
        {R"({"anmeldung":"irgendwas","qualitaet":"Ton"})", mit("", "", "irgendwas", "Ton")},
        {" \r\n\t{} \n", vorgaben},
        {"\xEF\xBB\xBF{}", std::nullopt},
        {"{} x", std::nullopt},
        {"{}{}", std::nullopt},
        {"", std::nullopt},
        {R"("text")", std::nullopt},
        {"12", std::nullopt},
        {"null", std::nullopt},
        {R"({"kanal":"\xff"})", std::nullopt},
        {R"({"kanal":"a",})", std::nullopt},
    };
    for (const auto& f : faelle) {
        auto e = einstellungen_aus_text(f.text);
        // Stops on a mismatch, so that *f.ergebnis below is read only if it holds a value.
        ASSERT_EQ(bool(e), f.ergebnis.has_value()) << f.text << " → " << e.fehler;
        if (e) {
            EXPECT_TRUE(gleich(*e, *f.ergebnis)) << f.text;
        }
    }
}

TEST(KernEinstellungen, FehlertexteNennenDieErwartung) {
    EXPECT_EQ(einstellungen_aus_text(R"("x")").fehler, R"(invalid type: string "x", expected struct Einstellungen)");
    // The length named is that of the input: six elements against five fields.
    EXPECT_EQ(einstellungen_aus_text(R"(["a","b","c","d",true,6])").fehler,
              "invalid length 6, expected struct Einstellungen with 5 elements");
    EXPECT_EQ(einstellungen_aus_text(R"({"ziel":"a","ziel":"b"})").fehler, "duplicate field `ziel`");
}

TEST(KernEinstellungen, FeldZuSchluessel) {
    EXPECT_EQ(einstellungen_feld("kanal"), EinstellungenFeld::kanal);
    EXPECT_EQ(einstellungen_feld("ziel"), EinstellungenFeld::ziel);
    EXPECT_EQ(einstellungen_feld("anmeldung"), EinstellungenFeld::anmeldung);
    EXPECT_EQ(einstellungen_feld("qualitaet"), EinstellungenFeld::qualitaet);
    EXPECT_EQ(einstellungen_feld("unterordner"), EinstellungenFeld::unterordner);
    EXPECT_EQ(einstellungen_feld("Kanal"), std::nullopt);
    EXPECT_EQ(einstellungen_feld("kanal "), std::nullopt);
    EXPECT_EQ(einstellungen_feld(""), std::nullopt);
}

TEST(KernEinstellungen, DateiformByteFuerByte) {
    Einstellungen e = mit("@k\"a\"nal", "C:\\Videos\\Gr\xc3\xbc\xc3\x9f", "x\ty", std::string("\x01\x1f\n\0", 4), false);
    EXPECT_EQ(einstellungen_dateitext(e),
              "{\n"
              "  \"kanal\": \"@k\\\"a\\\"nal\",\n"
              "  \"ziel\": \"C:\\\\Videos\\\\Gr\xc3\xbc\xc3\x9f\",\n"
              "  \"anmeldung\": \"x\\ty\",\n"
              "  \"qualitaet\": \"\\u0001\\u001f\\n\\u0000\",\n"
              "  \"unterordner\": false\n"
              "}");
    // Reads back unchanged.
    auto zurueck = einstellungen_aus_text(einstellungen_dateitext(e));
    ASSERT_TRUE(zurueck);
    EXPECT_TRUE(gleich(*zurueck, e));
}

TEST(KernEinstellungen, KompakteForm) {
    json::Schreiber s;
    einstellungen_serialisieren(Einstellungen{}, s);
    EXPECT_EQ(s.aus, R"({"kanal":"","ziel":"","anmeldung":"keine","qualitaet":"beste","unterordner":true})");
}

struct KernEinstellungenDatei : ::testing::Test {
    Zustand z;
    void SetUp() override {
        char muster[] = "/tmp/zuvo-einst-XXXXXX";
        ASSERT_NE(::mkdtemp(muster), nullptr);
        z.daten = muster;
    }
    void TearDown() override { fs::remove_all(z.daten); }
};

TEST_F(KernEinstellungenDatei, SpeichernOhneUebrigeTempdatei) {
    z.einst = mit("@x", "/ziel");
    einstellungen_speichern(z);
    auto text = system::datei_lesen(z.daten / "einstellungen.json");
    ASSERT_TRUE(text) << text.fehler;
    EXPECT_EQ(*text, einstellungen_dateitext(z.einst));
    EXPECT_FALSE(fs::exists(z.daten / "einstellungen.json.tmp"));
    // Exactly one entry: this also catches leftovers under a name other than the one checked
    // above.
    EXPECT_EQ(std::distance(fs::directory_iterator(z.daten), fs::directory_iterator()), 1);
}

TEST_F(KernEinstellungenDatei, FehlerBeimSchreibenLaesstDieAlteDatei) {
    z.einst = mit("alt");
    einstellungen_speichern(z);
    fs::create_directory(z.daten / "einstellungen.json.tmp");  // the temporary file cannot be made
    { std::lock_guard l(z.einst_sperre); z.einst.kanal = "neu"; }
    einstellungen_speichern(z);  // failure is silent
    // The expected text is built from "alt" and not from z, whose value in memory is already
    // "neu".
    EXPECT_EQ(*system::datei_lesen(z.daten / "einstellungen.json"), einstellungen_dateitext(mit("alt")));
}

TEST_F(KernEinstellungenDatei, GleichzeitigeSpeicherungenEndenMitDerLetztenAenderung) {
    // Two writers change and save in turn; whatever the interleaving, the file
    // must always hold one whole record and end with the last change.
    constexpr int runden = 300;
    auto schreiber = [&](const std::string& name) {
        for (int i = 0; i < runden; ++i) {
            {
                // The inner braces end this lock before the save, so the other writer can change
                // or save in between; that is the interleaving under test.
                std::lock_guard l(z.einst_sperre);
                z.einst.kanal = name + std::to_string(i);
                // The length runs from 0 to 600 and drops back to 0 at every seventh round, so
                // short records follow long ones. A leftover tail of a longer text would make the
                // file fail to parse.
                z.einst.ziel = std::string(static_cast<std::size_t>(i % 7) * 100, 'x');
            }
            einstellungen_speichern(z);
        }
    };
    std::atomic<bool> fertig = false;
    std::thread pruefer([&] {
        // Reads while both writers run. A file that cannot be read, as before the first save, is
        // skipped; one that can be read must parse as a whole record.
        while (!fertig) {
            auto text = system::datei_lesen(z.daten / "einstellungen.json");
            if (text) {
                EXPECT_TRUE(einstellungen_aus_text(*text)) << *text;
            }
        }
    });
    std::thread a(schreiber, "a"), b(schreiber, "b");
    a.join();
    b.join();
    // Set only after both writers are done, so the reader covers their whole run; without it the
    // join below would not return.
    fertig = true;
    pruefer.join();
    // The last change in memory is the one in the file.
    auto ende = system::datei_lesen(z.daten / "einstellungen.json");
    ASSERT_TRUE(ende);
    EXPECT_EQ(*ende, einstellungen_dateitext(einstellungen_lesen(z)));
    EXPECT_FALSE(fs::exists(z.daten / "einstellungen.json.tmp"));
}

}  // namespace
}  // namespace zuvo
