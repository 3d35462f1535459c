// A listing that holds numbers beyond the 64-bit ranges still reads; where a
// field takes any number, such a number counts as its double value.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "kanal/eintraege.h"
#include "kanal/yt_dlp.h"

namespace zuvo::kanal {
namespace {

// Reads a sample file from the source tree, whose root comes from the macro ZUVO_QUELLEN. A file
// that cannot be opened gives an empty string, which is why the caller checks for that before
// parsing.
std::string vorlage(const std::string& name) {
    std::ifstream ein(std::string(ZUVO_QUELLEN) + "/tests/kanal/daten/" + name, std::ios::binary);
    std::ostringstream text;
    text << ein.rdbuf();
    return text.str();
}

TEST(KanalGrosseZahlen, ListingMitZahlenJenseitsDer64Bit) {
    const std::string text = vorlage("grosse_zahlen.json");
    ASSERT_FALSE(text.empty());
    auto dokument = antwort_lesen(text);
    ASSERT_TRUE(dokument) << dokument.fehler;
    // Durations too large for 64 bits stop at this value instead of failing or wrapping around.
    constexpr auto max = std::numeric_limits<std::uint64_t>::max();
    // The fourth title contains number-like text, 1e400 and thirty digits, which must come through
    // untouched: only real JSON numbers may be treated specially, not digits inside strings.
    const std::vector<Video> erwartet = {
        {"aaaaaaaaaaa", "Unendlich lang", max, "2024-01-31", "video", ""},
        {"bbbbbbbbbbb", "Dreissig Ziffern", max, "", "video", ""},
        // A timestamp beyond the signed range is no 64-bit integer: no date.
        {"ccccccccccc", "Negativ", 0, "", "video", ""},
        {"ddddddddddd", "Text \"1e400\" 123456789012345678901234567890", 13, "1969-12-31", "video", ""},
        {"eeeeeeeeeee", "Knapp", max, "", "video", ""},
    };
    EXPECT_EQ(videos_aus_json(dokument->wurzel, "video"), erwartet);
    std::string_view kanal_id;
    // A field outside the entries is still readable, so the large numbers do not cost the rest of
    // the document.
    ASSERT_FALSE(dokument->wurzel["channel_id"].get_string().get(kanal_id));
    EXPECT_EQ(kanal_id, "UCabcdefghijklmnopqrstuv");
}

TEST(KanalGrosseZahlen, PlaylistAnzahlJenseitsDer64BitIstKeine) {
    // A count accepts integers only, so one beyond 64 bits becomes unknown, whereas a duration of
    // that size would be capped. The neighbouring 7 shows that the other entry is unaffected.
    auto dokument = antwort_lesen(R"({"entries":[{"id":"PLa","title":"A","playlist_count":123456789012345678901234567890},
                                                 {"id":"PLb","title":"B","playlist_count":7}]})");
    ASSERT_TRUE(dokument) << dokument.fehler;
    simdjson::dom::array eintraege = dokument->wurzel["entries"].get_array().value();
    std::vector<std::optional<std::uint64_t>> anzahlen;
    // Both ids start with PL, so each conversion yields a Liste and the access through the
    // optional is valid.
    for (auto e : eintraege) anzahlen.push_back(liste_aus_eintrag(e)->anzahl);
    EXPECT_EQ(anzahlen, (std::vector<std::optional<std::uint64_t>>{std::nullopt, 7}));
}

TEST(KanalGrosseZahlen, FehlerhafteZahlBleibtEinFehler) {
    // Accepting huge numbers must not make the reader lenient. The first text has a huge number
    // next to a leading zero, and the last has stray text right after a huge number; both must
    // still fail, as must an empty fraction and a lone minus.
    for (const char* text : {R"({"duration":01,"x":123456789012345678901234567890})", R"({"duration":1.})",
                             R"({"duration":-})", R"({"duration":1e400}x)"}) {
        auto dokument = antwort_lesen(text);
        EXPECT_FALSE(dokument) << text;
        EXPECT_TRUE(dokument.fehler.starts_with("Antwort von yt-dlp nicht lesbar: ")) << dokument.fehler;
    }
}

}  // namespace
}  // namespace zuvo::kanal
