/*
 * Pins the progress message as exact JSON text, so key order and the absence of blanks count too,
 * and checks that reporting it sends one event through the app's outlet.
 */
#include "werkzeuge/meldung.h"

#include <gtest/gtest.h>

#include "huelle/app.h"
#include "werkzeuge/holen.h"

namespace zuvo {
namespace {

TEST(WerkzeugeMeldung, KompaktInDieserReihenfolge) {
    EXPECT_EQ(einrichten_meldung("ffmpeg 9.0.2", 2097152, 3145728),
              R"({"paket":"ffmpeg 9.0.2","bytes":2097152,"gesamt":3145728})");
    EXPECT_EQ(einrichten_meldung("deno 2.9.8", 0, 0), R"({"paket":"deno 2.9.8","bytes":0,"gesamt":0})");
    // Quotes and backslashes get escaped, and the largest 64-bit number keeps all its digits
    // instead of being rounded like a floating-point value.
    EXPECT_EQ(einrichten_meldung("a\"b\\c", 18446744073709551615ull, 1),
              R"({"paket":"a\"b\\c","bytes":18446744073709551615,"gesamt":1})");
}

TEST(WerkzeugeMeldung, GehtAlsEreignisEinrichtenAnAlleSeiten) {
    huelle::App app;
    std::vector<std::pair<std::string, std::string>> gesendet;
    // Takes the place of the real outlet and records what would be sent.
    app.ereignis_weg = [&](std::string name, std::string json) {
        gesendet.emplace_back(std::move(name), std::move(json));
    };
    einrichten_melden(app, "yt-dlp 2026.10.26", 1048577, 0);
    ASSERT_EQ(gesendet.size(), 1u);
    EXPECT_EQ(gesendet[0].first, "einrichten");
    EXPECT_EQ(gesendet[0].second, R"({"paket":"yt-dlp 2026.10.26","bytes":1048577,"gesamt":0})");
}

}  // namespace
}  // namespace zuvo
