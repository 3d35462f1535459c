/*
 * Checks two mappings by table: what a user types to the address of a channel, with nullopt for
 * refused input, and such an address to the path of its cache file. Each test walks its rows in
 * one loop and streams the input into the assertion, so a failing row names itself.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "kanal/adresse.h"
#include "kanal/cache.h"

namespace zuvo::kanal {
namespace {

struct Fall {
    std::string eingabe;
    // nullopt means the input was refused, which is not the same as an empty address.
    std::optional<std::string> adresse;
};

const std::string H = "https://www.youtube.com/@";
const std::string C = "https://www.youtube.com/channel/";
const std::string ID = "UCabcdefghijklmnopqrstuv";  // 24 bytes

TEST(KanalAdresse, Tabelle) {
    // The 24-byte ID goes under channel/, but the same length with a dot in it, or one byte less,
    // is treated as a handle. The order of tab names counts: kanal/live/videos loses both endings,
    // while kanal/videos/live loses only /live. "@@@" gives the bare prefix, whereas "///" and
    // blank input give nullopt.
    const Fall faelle[] = {
        {"  @kanalname \t", H + "kanalname"},
        {"kanalname", H + "kanalname"},
        {"@@@kanalname", H + "kanalname"},
        {ID + "/", C + ID},
        {ID + "//", C + ID},
        {"UCabcdefghijklmnopqrst.v", H + "UCabcdefghijklmnopqrst.v"},
        {"UCabcdefghijklmnopqrstu", H + "UCabcdefghijklmnopqrstu"},  // 23 bytes: a handle
        {"http://m.youtube.com/@kanal/featured/", H + "kanal"},
        {"https://youtube.com/@kanal", H + "kanal"},
        {H + "kanal/live/videos", H + "kanal"},
        {H + "kanal/videos/live", H + "kanal/videos"},
        {H + "kanal/playlists/", H + "kanal"},
        {H + "kanal?x=1", H + "kanal?x=1"},
        {"https://www.youtube.com/c/alt", "https://www.youtube.com/c/alt"},
        {"youtube.com/@kanal", std::nullopt},
        {"https://example.com/@kanal", std::nullopt},
        {"https://www.youtube.com", std::nullopt},
        {"HTTPS://www.youtube.com/@kanal", std::nullopt},
        {"   ", std::nullopt},
        {"///", std::nullopt},
        {"\u3000\u00a0", std::nullopt},
        {"@@@", H},
        {"ka nal", std::nullopt},
        {"ka/nal", std::nullopt},
        {"ka@nal", std::nullopt},
        {"kan\u00e4l.x_y-z", H + "kan\u00e4l.x_y-z"},
        {"\u043a\u0430\u043d\u0430\u043b\u0661\u0662", H + "\u043a\u0430\u043d\u0430\u043b\u0661\u0662"},
        {"\u2167\u00bd", H + "\u2167\u00bd"},  // Nl and No
        {"ka+nal", std::nullopt},
        {"\xff", std::nullopt},
    };
    for (const Fall& f : faelle) EXPECT_EQ(kanal_adresse(f.eingabe), f.adresse) << f.eingabe;
}

TEST(KanalCachePfad, Dateinamen) {
    const std::filesystem::path d = "/daten";
    // The name is what remains after the youtube.com prefix, removed wherever it occurs, with "@",
    // "/" and "." turned into "_". This is not reversible: a.b and a_b share _a_b.json, so a file
    // name alone does not tell which channel the file belongs to.
    const struct {
        std::string adresse;
        std::string name;
    } faelle[] = {
        {H + "kanalname", "_kanalname.json"},
        {C + ID, "channel_" + ID + ".json"},
        {H + "a.b", "_a_b.json"},
        {H + "a_b", "_a_b.json"},
        {"https://www.youtube.com/", ".json"},
        {"https://www.youtube.com/https://www.youtube.com/", ".json"},
        {H + "\u043a\u0430-\u0661", "_\u043a\u0430-\u0661.json"},
        {H + "\u20ac\u20ac", "___.json"},  // one "_" per character, not per byte
        {"https://m.youtube.com/x", "https___m_youtube_com_x.json"},
    };
    for (const auto& f : faelle) EXPECT_EQ(cache_pfad(d, f.adresse), d / "listen" / f.name) << f.adresse;
}

}  // namespace
}  // namespace zuvo::kanal
