/*
 * Checks how one line of downloader output is sorted into a progress report, a file path or
 * nothing. Each table case gives zeile_auswerten a line and names the expected alternative of the
 * returned variant, with its values. Values that are not finite have a separate test, because
 * comparing for equality does not work for NaN.
 */
#include "laden/zeile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zuvo {
namespace {

// For Art::Nichts the fields prozent and text are not compared; for Art::Datei, prozent is not.
struct Fall {
    std::string zeile;
    // Expected: a progress report (prozent, info), a file path, or nothing.
    enum class Art { Nichts, Fortschritt, Datei } art;
    double prozent = 0.0;
    std::string text;  // info or path
};

using A = Fall::Art;

class LadenZeileAuswerten : public ::testing::TestWithParam<Fall> {};

TEST_P(LadenZeileAuswerten, Wertet) {
    const Fall& f = GetParam();
    const Zeileninhalt inhalt = zeile_auswerten(f.zeile);
    switch (f.art) {
        case A::Nichts:
            EXPECT_TRUE(std::holds_alternative<std::monostate>(inhalt));
            break;
        case A::Fortschritt: {
            const auto* p = std::get_if<Fortschritt>(&inhalt);
            // Must stop the test here, since get_if gives null for another alternative and the
            // next lines dereference it.
            ASSERT_NE(p, nullptr);
            EXPECT_DOUBLE_EQ(p->prozent, f.prozent);
            EXPECT_EQ(p->info, f.text);
            break;
        }
        case A::Datei: {
            const auto* d = std::get_if<Dateimeldung>(&inhalt);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->pfad, f.text);
            break;
        }
    }
}

// Expected info for the merge and audio extraction lines, which are reported as 100 percent.
const std::string merge = "setzt Bild und Ton zusammen …";

// Fields are split at "|" and trimmed: "  42.3%" gives 42.3, and speed and remaining time join to
// "1.20MiB/s · noch 00:31". A decimal comma counts as a point. Without a known speed the info
// stays empty even if a time is given, while an unknown time just drops the second half. A number
// must reach up to the percent sign, so "42 %" gives nothing. Paths keep their outer blanks.
INSTANTIATE_TEST_SUITE_P(
    Faelle, LadenZeileAuswerten,
    ::testing::Values(
        Fall{"ZUVO|  42.3%|  1.20MiB/s|00:31", A::Fortschritt, 42.3, "1.20MiB/s · noch 00:31"},
        Fall{"ZUVO|42,5%|Unknown|00:10", A::Fortschritt, 42.5, ""},
        Fall{"ZUVO|100%|3.1MiB/s|NA", A::Fortschritt, 100, "3.1MiB/s"},
        Fall{"ZUVO|7%", A::Fortschritt, 7, ""},
        // As the real yt-dlp prints them.
        Fall{"ZUVO|  0.1%| Unknown B/s|Unknown", A::Fortschritt, 0.1, ""},
        Fall{"ZUVO|100.0%|3.1MiB/s|NA", A::Fortschritt, 100, "3.1MiB/s"},
        Fall{"ZUVO| 12.0%|2.00MiB/s|Unknown", A::Fortschritt, 12, "2.00MiB/s"},
        Fall{"ZUVO|50%|NA|00:05", A::Fortschritt, 50, ""},
        Fall{"ZUVO|50%||00:05", A::Fortschritt, 50, ""},
        Fall{"ZUVO|50%|1KiB/s|00:05|mehr", A::Fortschritt, 50, "1KiB/s · noch 00:05"},
        Fall{"ZUVO|+5e1%%", A::Fortschritt, 50, ""},
        Fall{"ZUVO|42 %", A::Nichts, 0, ""},
        Fall{"ZUVO|NA|x|y", A::Nichts, 0, ""},
        Fall{"ZUVO|", A::Nichts, 0, ""},
        Fall{"ZUVO|0x10%", A::Nichts, 0, ""},
        Fall{"ZUVO|+-5%", A::Nichts, 0, ""},
        Fall{"ZUVO|nan(1)%", A::Nichts, 0, ""},
        Fall{"ZUVO|1e%", A::Nichts, 0, ""},
        Fall{"zuvo|42.3%|1MiB/s|00:01", A::Nichts, 0, ""},
        Fall{"ZUVO|NA [Merger] x", A::Fortschritt, 100, merge},  // no number: still a merge line
        Fall{"ZUVODATEI|/home/u/Videos/2024-05-01 T [abcdefghijk].mkv", A::Datei, 0,
             "/home/u/Videos/2024-05-01 T [abcdefghijk].mkv"},
        Fall{"ZUVODATEI| /pfad mit Rand ", A::Datei, 0, " /pfad mit Rand "},
        Fall{"ZUVODATEI|", A::Datei, 0, ""},
        Fall{"ZUVODATEI", A::Nichts, 0, ""},
        Fall{"[Merger] Merging formats into \"/v/x [abcdefghijk].mkv\"", A::Fortschritt, 100, merge},
        Fall{"[ExtractAudio] Destination: /v/x.m4a", A::Fortschritt, 100, merge},
        Fall{"[download] Destination: /v/x.f137.mp4", A::Nichts, 0, ""},
        Fall{"", A::Nichts, 0, ""}));

// The bare words are accepted as numbers, unlike "nan(1)" in the table above, so whoever uses
// prozent has to expect infinity and NaN.
TEST(LadenZeileNichtEndlich, WoerterGebenNichtEndlicheWerte) {
    for (const char* zeile : {"ZUVO|inf%", "ZUVO|-Infinity%", "ZUVO|NaN%"}) {
        const Zeileninhalt inhalt = zeile_auswerten(zeile);
        const auto* p = std::get_if<Fortschritt>(&inhalt);
        ASSERT_NE(p, nullptr) << zeile;
        EXPECT_FALSE(std::isfinite(p->prozent)) << zeile;
    }
}

}  // namespace
}  // namespace zuvo
