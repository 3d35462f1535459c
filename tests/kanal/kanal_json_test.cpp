/*
 * Checks that a Kanal survives being written to JSON and read back, and that the check for our own
 * form accepts the writer's bytes but refuses altered ones. The reader is more generous than that
 * check: it takes objects or positional arrays, skips unknown keys and allows white space around
 * the value. Sample listings come from beispiel() and maskiert(); tests write them with
 * kanal_serialisieren and either read the text back or change one place in it first.
 */
#include <gtest/gtest.h>

#include <string>

#include "kanal/kanal_json.h"

namespace zuvo::kanal {
namespace {

// The values sit on the edges of the format: a quote, a line break and a non-ASCII letter in the
// name, a backslash at the end of a title, the largest 64-bit number, and empty texts. One list
// has no anzahl and the other has 0, so mixing up null and zero would fail the round trip.
Kanal beispiel() {
    Kanal k;
    k.adresse = "https://www.youtube.com/@k";
    k.name = "N \"1\"\n\u00e4";
    k.kanal_id = "UCx";
    k.abgerufen = UINT64_MAX;
    k.videos = {{"abcdefghijk", "T\\", 12, "2024-01-31", "short", ""},
                {"bbbbbbbbbbb", "", 0, "", "video", "private"}};
    k.listen = {{"PLa", "L", std::nullopt}, {"PLb", "", 0}};
    k.hinweise = {"videos: x"};
    return k;
}

const std::string V = R"({"id":"abcdefghijk","titel":"t","dauer":1,"datum":"","art":"video","sicht":""})";

// Both arguments go in as raw JSON, without escaping, so a case can pass a wrong type or a broken
// number and leave the rest of the listing valid.
std::string kanal_mit(const std::string& videos, const std::string& listen = "[]") {
    return R"({"adresse":"a","name":"n","kanal_id":"k","abgerufen":5,"videos":)" + videos +
           R"(,"listen":)" + listen + R"(,"hinweise":[]})";
}

TEST(KanalJson, SchreibtKompaktInSchluesselreihenfolge) {
    Kanal k;
    k.adresse = "a";
    k.abgerufen = 7;
    k.videos = {{"abcdefghijk", "\u00e4\x01", 3, "", "video", ""}};
    k.listen = {{"PLa", "L", std::nullopt}};
    EXPECT_EQ(kanal_serialisieren(k),
              R"({"adresse":"a","name":"","kanal_id":"","abgerufen":7,"videos":[{"id":"abcdefghijk",)"
              "\"titel\":\"\u00e4\\u0001\",\"dauer\":3,\"datum\":\"\",\"art\":\"video\",\"sicht\":\"\"}],"
              R"("listen":[{"id":"PLa","titel":"L","anzahl":null}],"hinweise":[]})");
}

TEST(KanalJson, HinUndZurueck) {
    const Kanal k = beispiel();
    auto gelesen = kanal_deserialisieren(kanal_serialisieren(k));
    ASSERT_TRUE(gelesen) << gelesen.fehler;
    EXPECT_EQ(*gelesen, k);
    auto leer = kanal_deserialisieren(kanal_serialisieren(Kanal{}));
    ASSERT_TRUE(leer) << leer.fehler;
    EXPECT_EQ(*leer, Kanal{});
}

TEST(KanalJson, Lesen) {
    // In array form positions replace the keys, so the count must fit: 7 elements read, 6 or 8 do
    // not. In object form unknown keys are skipped, a repeated known key is refused, and of the
    // left-out keys tried here only anzahl may be missing. Numbers must be plain unsigned
    // integers: 18446744073709551615 reads, while 12.0 and 1e3 fail although their values are
    // whole.
    const struct {
        std::string text;
        bool gut;
    } faelle[] = {
        {kanal_mit("[" + V + "]"), true},
        {" \r\n\t" + kanal_mit("[]") + " \n", true},
        {R"(["a","n","k",5,[["abcdefghijk","t",1,"","video",""]],[["PLa","t",null]],["h"]])", true},
        {R"(["a","n","k",5,[],[],[],1])", false},
        {R"(["a","n","k",5,[],[]])", false},
        {kanal_mit("[" + V.substr(0, V.size() - 1) + R"(,"extra":{"x":[1]}})" + "]"), true},
        {kanal_mit(R"([{"id":"abcdefghijk","titel":"t","dauer":1,"datum":"","art":"video"}])"), false},
        {kanal_mit(R"([{"id":"abcdefghijk","titel":"t","dauer":12.0,"datum":"","art":"video","sicht":""}])"), false},
        {kanal_mit(R"([{"id":"abcdefghijk","titel":"t","dauer":-1,"datum":"","art":"video","sicht":""}])"), false},
        {kanal_mit(R"([{"id":"abcdefghijk","titel":"t","dauer":1e3,"datum":"","art":"video","sicht":""}])"), false},
        {kanal_mit(R"([{"id":"abcdefghijk","titel":null,"dauer":0,"datum":"","art":"video","sicht":""}])"), false},
        {kanal_mit(R"([{"id":"abcdefghijk","titel":"t","dauer":18446744073709551615,"datum":"","art":"video","sicht":""}])"), true},
        {kanal_mit("[]", R"([{"id":"PLa","titel":"t"}])"), true},
        {kanal_mit("[]", R"([["PLa","t"]])"), false},
        {kanal_mit("[]", R"([["PLa","t",null,1]])"), false},
        {kanal_mit("[]", R"([{"id":"PLa","titel":"t","anzahl":1,"anzahl":2}])"), false},
        {R"({"adresse":"a","adresse":"b","name":"n","kanal_id":"k","abgerufen":5,"videos":[],"listen":[],"hinweise":[]})", false},
        {R"({"adresse":"a","name":"n","kanal_id":"k","abgerufen":"5","videos":[],"listen":[],"hinweise":[]})", false},
        {R"({"adresse":"a","name":"n","kanal_id":"k","videos":[],"listen":[],"hinweise":[]})", false},
        {kanal_mit("[]") + kanal_mit("[]"), false},
        {"\xef\xbb\xbf" + kanal_mit("[]"), false},
        {kanal_mit("{}"), false},
        {"[]", false},
        {"", false},
    };
    for (const auto& f : faelle) EXPECT_EQ(static_cast<bool>(kanal_deserialisieren(f.text)), f.gut) << f.text;

    auto ohne_anzahl = kanal_deserialisieren(kanal_mit("[]", R"([{"id":"PLa","titel":"t"}])"));
    ASSERT_TRUE(ohne_anzahl);
    // A left-out anzahl becomes nullopt, the same value that a written null gives.
    EXPECT_EQ(ohne_anzahl->listen.at(0), (Liste{"PLa", "t", std::nullopt}));
}

TEST(KanalJson, Erwartungstexte) {
    EXPECT_EQ(kanal_erwartet(), "struct Kanal");
    EXPECT_EQ(video_erwartet(), "struct Video");
    EXPECT_EQ(liste_erwartet(), "struct Liste");
    // Two of seven elements: the message has to name both the struct and the count it needed, and
    // the next two cases ask the same of nested arrays.
    auto kurz = kanal_deserialisieren(R"(["a","n"])");
    EXPECT_NE(kurz.fehler.find("struct Kanal with 7 elements"), std::string::npos) << kurz.fehler;
    auto video = kanal_deserialisieren(kanal_mit("[[\"abcdefghijk\"]]"));
    EXPECT_NE(video.fehler.find("struct Video with 6 elements"), std::string::npos) << video.fehler;
    auto liste = kanal_deserialisieren(kanal_mit("[]", "[[\"PLa\"]]"));
    EXPECT_NE(liste.fehler.find("struct Liste with 3 elements"), std::string::npos) << liste.fehler;
    auto typ = kanal_deserialisieren("5");
    EXPECT_NE(typ.fehler.find("struct Kanal"), std::string::npos) << typ.fehler;
}

}  // namespace
}  // namespace zuvo::kanal

namespace zuvo::kanal {
namespace {

// A listing whose text holds every kind of escape the writer makes.
Kanal maskiert() {
    Kanal k = beispiel();
    k.videos[0].titel = "\u00e4 \"x\" \x1f\t/";
    // Only the first list now has a null anzahl, so replacing "anzahl":null has a single target.
    k.listen[1].anzahl = UINT64_MAX;
    return k;
}

std::string ersetzt(std::string text, std::string_view alt, std::string_view neu) {
    // Only the first match is replaced. A pattern that is not there counts as a failure, since the
    // case would otherwise test the unchanged text.
    const std::size_t stelle = text.find(alt);
    EXPECT_NE(stelle, std::string::npos) << alt;
    if (stelle != std::string::npos) text.replace(stelle, alt.size(), neu);
    return text;
}

TEST(KanalJson, EigeneFormNurFuerGenauDieGeschriebenenBytes) {
    const Kanal k = maskiert();
    const std::string eigen = kanal_serialisieren(k);
    const std::string adresse = k.adresse;
    ASSERT_NE(eigen.find(R"(\u001f\t/)"), std::string::npos);
    EXPECT_TRUE(in_eigener_form(eigen, adresse));
    EXPECT_TRUE(in_eigener_form(kanal_serialisieren(Kanal{}), ""));
    EXPECT_TRUE(in_eigener_form(kanal_serialisieren(beispiel()), adresse));

    struct Fall {
        const char* name;
        std::string text;
    };
    std::string video_als_array = eigen;
    // The text "videos":[ has 10 characters, so v_anfang points at the first video's opening
    // brace. No value in that video contains a closing brace, so the next one found ends the
    // object, and the + 1 includes it.
    const std::size_t v_anfang = eigen.find(R"("videos":[)") + 10;
    video_als_array.replace(v_anfang, eigen.find('}', v_anfang) + 1 - v_anfang,
                            R"(["abcdefghijk","T",12,"2024-01-31","short",""])");
    const Fall faelle[] = {
        {"white space after", eigen + " "},
        {"line break after", eigen + "\n"},
        {"white space before", " " + eigen},
        {"white space inside", ersetzt(eigen, R"("name":)", R"("name": )")},
        {"second value", eigen + "{}"},
        {"cut short", eigen.substr(0, eigen.size() - 1)},
        {"byte-order mark", "\xef\xbb\xbf" + eigen},
        {"other address", ersetzt(eigen, "@k", "@j")},
        {"kanal as array", R"(["https://www.youtube.com/@k","","",1,[],[],[]])"},
        {"video as array", video_als_array},
        {"keys reordered", ersetzt(eigen, R"("art":"short","sicht":"")", R"("sicht":"","art":"short")")},
        {"extra key", ersetzt(eigen, R"("sicht":"private"})", R"("sicht":"private","mehr":1})")},
        {"anzahl left out", ersetzt(eigen, R"(,"anzahl":null)", "")},
        {"\\u00e4 for ä", ersetzt(eigen, "\u00e4 \\\"x", "\\u00e4 \\\"x")},
        {"\\u00C4 for Ä", ersetzt(eigen, "\u00e4 \\\"x", "\\u00C4 \\\"x")},
        {"upper-case \\u001F", ersetzt(eigen, R"(\u001f)", R"(\u001F)")},
        {"\\u0009 for \\t", ersetzt(eigen, R"(\t/)", R"(\u0009/)")},
        {"\\/ for /", ersetzt(eigen, R"(\t/)", R"(\t\/)")},
        {"escaped key", ersetzt(eigen, R"("kanal_id")", R"("kanal\u005fid")")},
        {"raw control character", ersetzt(eigen, R"(\t/)", "\t/")},
        {"invalid UTF-8", ersetzt(eigen, "\u00e4 ", "\xc3 ")},
        {"dauer 12.0", ersetzt(eigen, R"("dauer":12)", R"("dauer":12.0)")},
        {"dauer 012", ersetzt(eigen, R"("dauer":12)", R"("dauer":012)")},
        {"dauer -0", ersetzt(eigen, R"("dauer":0)", R"("dauer":-0)")},
        {"abgerufen beyond 64 bits", ersetzt(eigen, "18446744073709551615,", "18446744073709551616,")},
        {"anzahl as string", ersetzt(eigen, R"("anzahl":null)", R"("anzahl":"1")")},
    };
    for (const Fall& f : faelle) {
        EXPECT_FALSE(in_eigener_form(f.text, adresse)) << f.name;
        // Whatever reads is written anew, and that text is again our own form.
        auto gelesen = kanal_deserialisieren(f.text);
        // Some altered texts still read, such as the one with an extra key or a space at the end;
        // others, such as the one cut short, do not and leave nothing to write anew.
        if (gelesen) {
            EXPECT_TRUE(in_eigener_form(kanal_serialisieren(*gelesen), gelesen->adresse)) << f.name;
        }
    }
    // Only the prefix check refuses these: they are listings of other addresses.
    EXPECT_FALSE(in_eigener_form(eigen, adresse + "/"));
    EXPECT_FALSE(in_eigener_form(eigen, ""));
}

TEST(KanalJson, EigeneFormLiestSichZuDenselbenBytes) {
    // Every accepted text reads, and writing what it read gives it back.
    for (const Kanal& k : {Kanal{}, beispiel(), maskiert()}) {
        const std::string text = kanal_serialisieren(k);
        ASSERT_TRUE(in_eigener_form(text, k.adresse));
        auto gelesen = kanal_deserialisieren(text);
        ASSERT_TRUE(gelesen) << gelesen.fehler;
        EXPECT_EQ(*gelesen, k);
        // Equal values alone would not prove this: a video given as an array can read to the same
        // Kanal from different bytes.
        EXPECT_EQ(kanal_serialisieren(*gelesen), text);
    }
}

TEST(KanalJson, SerialisierenMitGrossemVorrat) {
    // The size estimate: long titles full of escapes grow past it and stay right.
    Kanal k;
    // Each 0x01 takes six characters when escaped, so a title of 40 grows to 240, and the 50
    // titles together from 2000 to 12000.
    for (int i = 0; i < 50; ++i) k.videos.push_back({"abcdefghijk", std::string(40, '\x01'), 1, "", "video", ""});
    const std::string text = kanal_serialisieren(k);
    auto gelesen = kanal_deserialisieren(text);
    ASSERT_TRUE(gelesen) << gelesen.fehler;
    EXPECT_EQ(*gelesen, k);
}

}  // namespace
}  // namespace zuvo::kanal
