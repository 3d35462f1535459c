#include <gtest/gtest.h>

#include <string>

#include "kanal/kanal_json.h"

namespace zuvo::kanal {
namespace {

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
    EXPECT_EQ(ohne_anzahl->listen.at(0), (Liste{"PLa", "t", std::nullopt}));
}

TEST(KanalJson, Erwartungstexte) {
    EXPECT_EQ(kanal_erwartet(), "struct Kanal");
    EXPECT_EQ(video_erwartet(), "struct Video");
    EXPECT_EQ(liste_erwartet(), "struct Liste");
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
