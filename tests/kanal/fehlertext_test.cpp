/*
 * Checks how the error output of yt-dlp is reduced to one short message. One table covers which
 * line is chosen and what is trimmed from it, and a second test covers the length limit at its
 * exact edge.
 */
#include <gtest/gtest.h>

#include <string>

#include "kanal/yt_dlp.h"

namespace zuvo::kanal {
namespace {

struct Fall {
    std::string ausgabe;
    std::string erwartet;
};

std::string wiederholt(const std::string& s, int n) {
    std::string aus;
    for (int i = 0; i < n; ++i) aus += s;
    return aus;
}

TEST(KanalFehlertext, Tabelle) {
    // After the 17 bytes of "ERROR: [generic] " 269 characters remain, so this line must be cut at
    // 220.
    const std::string lang404 = "ERROR: [generic] x: HTTP Error 404: " + wiederholt("a", 250);
    // A line starting with ERROR: beats later lines; without one the last line is used, even if it
    // is empty. An indented ERROR: does not count as such a line, so its prefix stays. Text is
    // dropped up to the first "] " only: "a] b] c" gives "b] c".
    const Fall faelle[] = {
        {"", "unbekannter Fehler"},
        {"WARNING: slow\nERROR: [youtube:tab] abc: This channel does not exist\ndone\n",
         "abc: This channel does not exist"},
        {"first\nsecond\n", "second"},
        {"first\n\n", ""},
        {"  ERROR: x\n", "ERROR: x"},
        {"ERROR: a] b] c\n", "b] c"},
        {"error: x\n", "error: x"},
        {"ERROR:ERROR: doppelt\n", "doppelt"},
        {"ERROR: ERROR: x\n", "ERROR: x"},
        {"ERROR:\r", ""},
        {"ERROR:\rfoo\r\n", "foo"},
        {"ERROR: eins\r\nzwei\r\n", "eins"},
        {"Traceback (most recent call last):\n  File \"x.py\", line 1, in <module>\n"
         "KeyError: 'entries'\n",
         "KeyError: 'entries'"},
        {"Usage: yt-dlp [OPTIONS] URL [URL...]\n\nyt-dlp: error: no such option: --foo\n",
         "yt-dlp: error: no such option: --foo"},
        {lang404 + "\n", lang404.substr(17, 220) + " \u2026"},
        {"\u00a0\u2003ERROR: ok\u3000\n", "ERROR: ok"},
        {"\xff ERROR: [x] kaputt\xfe\n", "kaputt\ufffd"},
    };
    for (const Fall& f : faelle) EXPECT_EQ(fehlertext(f.ausgabe), f.erwartet) << f.ausgabe;
}

TEST(KanalFehlertext, GrenzeZaehltZeichenNichtBytes) {
    const std::string genau = wiederholt("x", 220);
    EXPECT_EQ(fehlertext(genau), genau);
    // The 221st character triggers the cut; exactly 220 pass without the ellipsis.
    EXPECT_EQ(fehlertext(genau + "y\n"), genau + " \u2026");
    const std::string breit = wiederholt("\u20ac", 220);  // 660 bytes
    // The line break is removed before counting, otherwise this text would be one character too
    // long.
    EXPECT_EQ(fehlertext(breit + "\n"), breit);
    EXPECT_EQ(fehlertext(breit + "\u20ac"), breit + " \u2026");
}

}  // namespace
}  // namespace zuvo::kanal
