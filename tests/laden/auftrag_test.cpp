/*
 * Pins down the JSON in which the job list reaches the interface, and the event that carries it.
 * Most checks go through als_json, which writes a list with a fresh writer and returns the text,
 * so key order, escapes and number form are compared character by character. The event tests hook
 * into the app's outgoing callback and expect the same text there. No worker or process is
 * involved.
 */
#include "laden/auftrag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "huelle/app.h"
#include "json/schreiber.h"

namespace zuvo {
namespace {

std::string als_json(const std::vector<Auftrag>& liste) {
    json::Schreiber s;
    auftraege_serialisieren(s, liste);
    return s.aus;
}

Auftrag auftrag(double prozent) {
    Auftrag a;
    a.id = "abcdefghijk";
    a.prozent = prozent;
    return a;
}

TEST(LadenAuftrag, NeuerAuftragWartet) {
    const Auftrag a;
    EXPECT_EQ(a.stand, "wartet");
    EXPECT_EQ(a.prozent, 0.0);
    EXPECT_EQ(a.info, "");
    EXPECT_EQ(a.datei, "");
}

TEST(LadenAuftragJson, LeereListe) { EXPECT_EQ(als_json({}), "[]"); }

TEST(LadenAuftragJson, SchluesselReihenfolgeUndEscapes) {
    // The title puts a quote, a backslash and a line feed side by side, which must be escaped, and
    // umlauts, which stay plain UTF-8. The second job shows that 100 is written as 100.0.
    Auftrag a{"abcdefghijk", "Er sagt \"Hallo\"\\\nTschüß", "Reise", "laedt", 37.5, "1MiB/s · noch 00:01",
              "/v/x.mkv"};
    Auftrag b{"bbbbbbbbbbb", "B", "", "fertig", 100, "", ""};
    EXPECT_EQ(als_json({a, b}),
              "[{\"id\":\"abcdefghijk\",\"titel\":\"Er sagt \\\"Hallo\\\"\\\\\\nTschüß\",\"ordner\":\"Reise\","
              "\"stand\":\"laedt\",\"prozent\":37.5,\"info\":\"1MiB/s · noch 00:01\",\"datei\":\"/v/x.mkv\"},"
              "{\"id\":\"bbbbbbbbbbb\",\"titel\":\"B\",\"ordner\":\"\",\"stand\":\"fertig\",\"prozent\":100.0,"
              "\"info\":\"\",\"datei\":\"\"}]");
}

struct ProzentFall {
    double wert;
    std::string text;
};

class LadenAuftragProzent : public ::testing::TestWithParam<ProzentFall> {};

TEST_P(LadenAuftragProzent, Zahlform) {
    const std::string json = als_json({auftrag(GetParam().wert)});
    // The search text includes the following key, so the number has to match to its end: "0.1"
    // would not pass for "0.15".
    EXPECT_NE(json.find("\"prozent\":" + GetParam().text + ",\"info\""), std::string::npos) << json;
}

// Whole numbers keep a decimal place, and NaN and both infinities become null, because JSON has no
// form for them.
INSTANTIATE_TEST_SUITE_P(Faelle, LadenAuftragProzent,
                         ::testing::Values(ProzentFall{0.0, "0.0"}, ProzentFall{37.5, "37.5"},
                                           ProzentFall{100.0, "100.0"}, ProzentFall{0.1, "0.1"},
                                           ProzentFall{std::numeric_limits<double>::quiet_NaN(), "null"},
                                           ProzentFall{std::numeric_limits<double>::infinity(), "null"},
                                           ProzentFall{-std::numeric_limits<double>::infinity(), "null"}));

TEST(LadenAuftragJson, FeldImObjekt) {
    json::Schreiber s;
    json::objekt_auf(s);
    json::schluessel(s, "bereit");
    json::wahrheitswert(s, true);
    // Writes the key together with the list into an object that is already open, including the
    // comma after the field before it.
    auftraege_feld_schreiben(s, {});
    json::objekt_zu(s);
    EXPECT_EQ(s.aus, "{\"bereit\":true,\"auftraege\":[]}");
}

TEST(LadenAuftragMelden, SendetGanzeListeAlsEreignis) {
    huelle::App app;
    std::vector<std::pair<std::string, std::string>> gesendet;
    app.ereignis_weg = [&](std::string name, std::string json) { gesendet.emplace_back(name, json); };
    // NaN is unequal even to itself, so the list with it is compared as text and not job by job.
    const std::vector<Auftrag> liste = {auftrag(12.5), auftrag(NAN)};
    auftraege_melden(app, liste);
    auftraege_melden(app, {});
    ASSERT_EQ(gesendet.size(), 2u);
    EXPECT_EQ(gesendet[0].first, "auftraege");
    EXPECT_EQ(gesendet[0].second, als_json(liste));
    EXPECT_EQ(gesendet[1], (std::pair<std::string, std::string>{"auftraege", "[]"}));
}

}  // namespace
}  // namespace zuvo
