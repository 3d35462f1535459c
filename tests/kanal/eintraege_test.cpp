/*
 * Feeds small JSON texts to the conversion of yt-dlp entries and compares the resulting Video and
 * Liste values. The helpers parse a text and convert it in one step, so most tests are tables of
 * one field's raw value against its converted value. The later tests take the two-step path, in
 * which videoeintrag_lesen reads an entry and video_fuellen or video_ergaenzen moves it into a
 * Video. Entries that cannot be used yield an empty optional or are skipped; a bad single field
 * merely falls back to its empty value.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "kanal/eintraege.h"

namespace zuvo::kanal {
namespace {

// One entry given as JSON text, converted with the requested kind.
std::optional<Video> video(const std::string& json, std::string_view art = "video") {
    // The parser owns the parsed tree and dies on return, so the converted value must not refer
    // back into it.
    simdjson::dom::parser p;
    return video_aus_eintrag(p.parse(json).value(), art);
}

std::optional<Liste> liste(const std::string& json) {
    simdjson::dom::parser p;
    return liste_aus_eintrag(p.parse(json).value());
}

// Wraps extra fields in an entry whose id and title are valid, so that just the added fields
// decide the result. For "duration":5 it gives {"id":"abcdefghijk","title":"T","duration":5}; the
// comma is left out for empty input to keep the JSON valid.
std::string mit(const std::string& felder) {
    return R"({"id":"abcdefghijk","title":"T")" + (felder.empty() ? "" : "," + felder) + "}";
}

TEST(KanalEintraege, IdUndTitel) {
    // An id has to be a string of exactly 11 bytes: 10 and 12 are refused, and so is a number with
    // 11 digits.
    EXPECT_FALSE(video(R"({"id":"abcdefghij"})"));
    EXPECT_FALSE(video(R"({"id":"abcdefghijkl"})"));
    EXPECT_FALSE(video(R"({"id":12345678901})"));
    EXPECT_FALSE(video(R"({"title":"x"})"));
    EXPECT_FALSE(video(R"(["abcdefghijk"])"));
    auto umlaut = video(R"({"id":"\u00e4bcdefghij"})");  // 11 bytes, 10 characters
    ASSERT_TRUE(umlaut);
    EXPECT_EQ(umlaut->id, "\u00e4bcdefghij");
    EXPECT_EQ(umlaut->titel, "");
    EXPECT_FALSE(video(R"({"id":"abcdefghijk","title":"[Deleted video]"})"));
    EXPECT_FALSE(video(R"({"id":"abcdefghijk","title":"[Private video]"})"));
    // The two placeholder titles match only in their exact spelling. A title that is not a string
    // becomes empty but does not cost the entry.
    EXPECT_EQ(video(R"({"id":"abcdefghijk","title":"[deleted video]"})")->titel, "[deleted video]");
    EXPECT_EQ(video(R"({"id":"abcdefghijk","title":5})")->titel, "");
}

TEST(KanalEintraege, Dauer) {
    // Halves round up (2.5 gives 3, not the even 2), negative values become 0 and values too large
    // stop at UINT64_MAX. Integers pass through double as well: 9223372036854775807 has no exact
    // double and comes out as 9223372036854775808. Text, null and booleans count as 0.
    const struct {
        std::string wert;
        std::uint64_t dauer;
    } faelle[] = {
        {"12.5", 13}, {"12.4", 12}, {"-3", 0}, {"-0.4", 0}, {"1e30", UINT64_MAX},
        {"18446744073709551615", UINT64_MAX}, {"9223372036854775807", 9223372036854775808ULL},
        {"\"12\"", 0}, {"null", 0}, {"true", 0}, {"0", 0}, {"2.5", 3}, {"3600", 3600},
    };
    for (const auto& f : faelle) EXPECT_EQ(video(mit("\"duration\":" + f.wert))->dauer, f.dauer) << f.wert;
    EXPECT_EQ(video(mit(""))->dauer, 0u);
}

TEST(KanalEintraege, DatumAusUploadDateUndZeitstempel) {
    // A string in upload_date settles the matter even when it is malformed: "2024-01-31" gives no
    // date although a timestamp is present. A null or numeric upload_date is passed over and the
    // timestamp is used. Eight digits are only split, not checked against the calendar, hence
    // 2024-13-99. A timestamp must be a JSON integer, so 1706659200.0 gives no date.
    const struct {
        std::string felder;
        std::string datum;
    } faelle[] = {
        {R"("upload_date":"20240131")", "2024-01-31"},
        {R"("upload_date":"2024-01-31","timestamp":1706659200)", ""},
        {R"("upload_date":"20241399")", "2024-13-99"},
        {R"("upload_date":"2024013a")", ""},
        {R"("timestamp":1706659200)", "2024-01-31"},
        {R"("timestamp":-1)", "1969-12-31"},
        {R"("timestamp":-86401)", "1969-12-30"},
        {R"("timestamp":-62167219201)", "-001-12-31"},
        {R"("timestamp":-62167219200)", "0000-01-01"},
        {R"("timestamp":253402300800)", "10000-01-01"},
        {R"("timestamp":1706659200.5)", ""},
        {R"("timestamp":1706659200.0)", ""},
        {R"("timestamp":9223372036854775808)", ""},
        {R"("timestamp":"1706659200")", ""},
        {R"("upload_date":null,"timestamp":0)", "1970-01-01"},
        {R"("upload_date":20240131,"timestamp":951782400)", "2000-02-29"},
        {"", ""},
    };
    // Negative timestamps need division rounded down: -86401 seconds is day -2, 1969-12-30, where
    // truncation would give day -1. Years are padded to four places including the sign, so year -1
    // prints as -001.
    for (const auto& f : faelle) EXPECT_EQ(video(mit(f.felder))->datum, f.datum) << f.felder;
}

TEST(KanalEintraege, ZeitstempelUeberDenGanzenBereich) {
    // Both ends of the 64-bit range must work without overflow, which rules out a 32-bit year or
    // day count.
    EXPECT_EQ(datum_aus_zeitstempel(std::numeric_limits<std::int64_t>::max()), "292277026596-12-04");
    EXPECT_EQ(datum_aus_zeitstempel(std::numeric_limits<std::int64_t>::min()), "-292277022657-01-27");
    EXPECT_EQ(datum_aus_zeitstempel(4107542400), "2100-03-01");  // 2100 is no leap year
    EXPECT_EQ(datum_aus_zeitstempel(-2208988800), "1900-01-01");
    EXPECT_EQ(video(mit(R"("timestamp":-9223372036854775808)"))->datum, "-292277022657-01-27");
}

TEST(KanalEintraege, ArtUndSicht) {
    // With "uploads" the tab does not tell the kind, so live_status decides: running, past and
    // just ended streams become live, while an upcoming one stays video. The other kinds come from
    // their own tab and win over live_status, as the last three checks show.
    EXPECT_EQ(video(mit(R"("live_status":"was_live")"), "uploads")->art, "live");
    EXPECT_EQ(video(mit(R"("live_status":"is_live")"), "uploads")->art, "live");
    EXPECT_EQ(video(mit(R"("live_status":"post_live")"), "uploads")->art, "live");
    EXPECT_EQ(video(mit(R"("live_status":"is_upcoming")"), "uploads")->art, "video");
    EXPECT_EQ(video(mit(""), "uploads")->art, "video");
    EXPECT_EQ(video(mit(R"("live_status":"not_live")"), "live")->art, "live");
    EXPECT_EQ(video(mit(R"("live_status":"was_live")"), "short")->art, "short");
    EXPECT_EQ(video(mit(R"("live_status":"was_live")"), "video")->art, "video");

    // Three values pass through unchanged and three kinds of restricted access are folded into
    // private. The comparison is case-sensitive, and anything else leaves the field empty.
    const struct {
        std::string wert;
        std::string sicht;
    } faelle[] = {
        {"\"public\"", "public"}, {"\"unlisted\"", "unlisted"}, {"\"private\"", "private"},
        {"\"needs_auth\"", "private"}, {"\"premium_only\"", "private"},
        {"\"subscriber_only\"", "private"}, {"\"Public\"", ""}, {"null", ""}, {"1", ""},
    };
    for (const auto& f : faelle) EXPECT_EQ(video(mit("\"availability\":" + f.wert))->sicht, f.sicht);
}

std::vector<Video> videos(const std::string& json, std::string_view art = "video") {
    simdjson::dom::parser p;
    return videos_aus_json(p.parse(json).value(), art);
}

TEST(KanalEintraege, DokumentOhneEintraege) {
    EXPECT_TRUE(videos(R"({"id":"x"})").empty());
    EXPECT_TRUE(videos(R"({"entries":{"id":"abcdefghijk"}})").empty());
    EXPECT_TRUE(videos("[1]").empty());
    // The number 7 and the entry with a short id are dropped without ending the loop, and the
    // remaining entries keep their order.
    const auto v = videos(R"({"entries":[{"id":"aaaaaaaaaaa"},7,{"id":"kurz"},{"id":"bbbbbbbbbbb"}]})", "short");
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].id, "aaaaaaaaaaa");
    EXPECT_EQ(v[1].id, "bbbbbbbbbbb");
    EXPECT_EQ(v[1].art, "short");
}

TEST(KanalEintraege, Playlists) {
    // The first two letters decide, in upper case: PL, OL or FL. The bare prefix "PL" is enough.
    for (const char* id : {"PLx", "OLx", "FLx", "PL"}) EXPECT_TRUE(liste(std::string(R"({"id":")") + id + "\"}")) << id;
    for (const char* e : {R"({"id":"UUx"})", R"({"id":"plx"})", R"({"id":"P"})", R"({"id":5})", "[]"})
        EXPECT_FALSE(liste(e)) << e;
    // A count of 0 is a known count and differs from nullopt. Unlike a duration, a count must be a
    // non-negative JSON integer, so 12.0 is treated as unknown.
    EXPECT_EQ(liste(R"({"id":"PLa","title":"T","playlist_count":0})"), (Liste{"PLa", "T", 0}));
    EXPECT_EQ(liste(R"({"id":"PLa","playlist_count":12.0})"), (Liste{"PLa", "", std::nullopt}));
    EXPECT_EQ(liste(R"({"id":"PLa","playlist_count":-1})")->anzahl, std::nullopt);
    EXPECT_EQ(liste(R"({"id":"PLa","playlist_count":"3"})")->anzahl, std::nullopt);
    EXPECT_EQ(liste(R"({"id":"PLa","playlist_count":18446744073709551615})")->anzahl, UINT64_MAX);
}

// A later sighting completed into the first, as the channel merge does it.
Video ergaenzt(Video erstes, const std::string& json, std::string_view art) {
    // erstes is a copy, so callers can reuse their constants for further cases. The entry is
    // merged while the parser that holds its text is still alive.
    simdjson::dom::parser p;
    const auto e = videoeintrag_lesen(p.parse(json).value());
    // An ASSERT cannot stand here because it returns without a value, so the failure is recorded
    // and the if guards the access.
    EXPECT_TRUE(e);
    if (e) video_ergaenzen(erstes, *e, art);
    return erstes;
}

TEST(KanalEintraege, ErgaenzenFuelltNurWasFehlt) {
    // The gaps are a duration of 0, an empty date, an empty sicht and the kind "video", which a
    // more specific kind may replace.
    Video leer{"abcdefghijk", "Erster", 0, "", "video", ""};
    const std::string spaeter = R"({"id":"abcdefghijk","title":"Zweiter","duration":61.5,"upload_date":"20240131",)"
                                R"("availability":"needs_auth","live_status":"was_live"})";
    // The first title stays although the later one differs; 61.5 seconds round to 62, and was_live
    // turns "uploads" into live.
    EXPECT_EQ(ergaenzt(leer, spaeter, "uploads"), (Video{"abcdefghijk", "Erster", 62, "2024-01-31", "live", "private"}));
    EXPECT_EQ(ergaenzt(leer, spaeter, "short"), (Video{"abcdefghijk", "Erster", 62, "2024-01-31", "short", "private"}));
    EXPECT_EQ(ergaenzt(leer, spaeter, "video"), (Video{"abcdefghijk", "Erster", 62, "2024-01-31", "video", "private"}));
    // Nothing here is a gap, so the later entry must not change a single field, not even live to
    // short.
    const Video voll{"abcdefghijk", "Erster", 5, "2000-01-01", "live", "public"};
    EXPECT_EQ(ergaenzt(voll, spaeter, "short"), voll);
    // A later sighting without the fields leaves the gaps as they are.
    EXPECT_EQ(ergaenzt(leer, R"({"id":"abcdefghijk"})", "uploads"), leer);
}

TEST(KanalEintraege, EintragLesenWieVideoAusEintrag) {
    // One parser serves all parses below, and each parse overwrites the tree of the one before.
    // Therefore e has to come from the last one.
    simdjson::dom::parser p;
    EXPECT_FALSE(videoeintrag_lesen(p.parse(std::string(R"({"id":"abcdefghij"})")).value()));
    EXPECT_FALSE(videoeintrag_lesen(p.parse(std::string(R"({"id":"abcdefghijk","title":"[Private video]"})")).value()));
    EXPECT_FALSE(videoeintrag_lesen(p.parse(std::string(R"([1])")).value()));
    // With a repeated key the first id counts.
    const auto e = videoeintrag_lesen(p.parse(std::string(R"({"id":"abcdefghijk","title":"T","id":"zzzzzzzzzzzz"})")).value());
    ASSERT_TRUE(e);
    EXPECT_EQ(e->id, "abcdefghijk");
    EXPECT_EQ(e->titel, "T");
    Video v;
    // The caller sets the id itself before video_fuellen supplies the remaining fields.
    v.id = e->id;
    video_fuellen(*e, "live", v);
    EXPECT_EQ(v, (Video{"abcdefghijk", "T", 0, "", "live", ""}));
}

}  // namespace
}  // namespace zuvo::kanal
