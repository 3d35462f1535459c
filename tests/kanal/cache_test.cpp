/*
 * Writes listings to the cache and reads them back, once as a Kanal value through cache_lesen and
 * once as finished reply text through cache_antwort. The tests go through real files in a
 * temporary folder that the fixture clears before and after each test. Planted files cover what
 * the writer itself would not produce: other spellings of the same listing, broken text, and a
 * folder or file in the wrong place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kanal/cache.h"
#include "kanal/kanal_json.h"

namespace zuvo::kanal {
namespace {

struct KanalCache : ::testing::Test {
    std::filesystem::path daten;
    void SetUp() override {
        // The test's name in the path keeps the tests of this fixture apart.
        daten = std::filesystem::temp_directory_path() /
                ("zuvo-kanal-cache-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run left if it ended before its TearDown.
        std::filesystem::remove_all(daten);
    }
    void TearDown() override { std::filesystem::remove_all(daten); }
    // Plants exact bytes without going through cache_schreiben. The folder is made first because
    // an ofstream does not create it, and the temporary stream closes at the end of the statement,
    // so the text is on disk before the next read.
    void roh(const std::filesystem::path& p, const std::string& text) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
};

TEST_F(KanalCache, SchreibenLegtOrdnerAnUndLiestZurueck) {
    Kanal k;
    k.adresse = "https://www.youtube.com/@k";
    k.videos = {{"abcdefghijk", "t", 1, "", "video", ""}};
    const auto pfad = cache_pfad(daten, k.adresse);
    cache_schreiben(pfad, k);
    EXPECT_EQ(cache_lesen(pfad), k);
    std::ifstream ein(pfad, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(ein)), {});
    EXPECT_EQ(text, kanal_serialisieren(k));  // no line break at the end
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pfad.parent_path()), {}), 1);
}

TEST_F(KanalCache, KaputteDateiIstKeinCache) {
    const auto pfad = daten / "listen" / "x.json";
    EXPECT_FALSE(cache_lesen(pfad));
    // A complete listing followed by a second JSON value: the parse must cover the whole file, not
    // just its first document.
    roh(pfad, kanal_serialisieren(Kanal{}) + "{}");
    EXPECT_FALSE(cache_lesen(pfad));
    roh(pfad, kanal_serialisieren(Kanal{}).substr(0, 20));
    EXPECT_FALSE(cache_lesen(pfad));
    std::filesystem::remove(pfad);
    // A folder now stands where the file should be; reading it must give an empty result, not an
    // exception.
    std::filesystem::create_directories(pfad);
    EXPECT_FALSE(cache_lesen(pfad));
}

TEST_F(KanalCache, AntwortAusDemCache) {
    Kanal k;
    k.adresse = "https://www.youtube.com/@k";
    // A two-byte character and a control character, so that reading and writing again must keep
    // both unchanged.
    k.name = "\u00e4\x01";
    k.videos = {{"abcdefghijk", "t \"x\"", 1, "", "video", ""}};
    const auto pfad = cache_pfad(daten, k.adresse);
    EXPECT_FALSE(cache_antwort(pfad, k.adresse));  // no file
    cache_schreiben(pfad, k);
    EXPECT_EQ(cache_antwort(pfad, k.adresse), kanal_serialisieren(k));
    // The stored address is compared with the requested one, because two addresses can map to the
    // same file name.
    EXPECT_FALSE(cache_antwort(pfad, "https://www.youtube.com/@j"));

    // Another form of the same listing is answered in ours.
    const std::string eigen = kanal_serialisieren(k);
    // Offset 11 has to fall between two JSON tokens, otherwise the space would alter a key or
    // value. A change to the start of the serialised text may require moving it.
    for (const std::string& anders : {" " + eigen + "\n", eigen.substr(0, 11) + " " + eigen.substr(11)}) {
        roh(pfad, anders);
        EXPECT_EQ(cache_antwort(pfad, k.adresse), eigen);
        EXPECT_FALSE(cache_antwort(pfad, "https://www.youtube.com/@j"));
    }
    // In the array form the position decides the field: 3 lands in abgerufen, the last array in
    // hinweise.
    roh(pfad, R"(["https://www.youtube.com/@k","n","",3,[],[],["h"]])");
    Kanal als_array;
    als_array.adresse = k.adresse;
    als_array.name = "n";
    als_array.abgerufen = 3;
    als_array.hinweise = {"h"};
    EXPECT_EQ(cache_antwort(pfad, k.adresse), kanal_serialisieren(als_array));

    // Broken files are no listing, in any form.
    for (const std::string& kaputt : {eigen + "{}", eigen.substr(0, eigen.size() - 1), "\xef\xbb\xbf" + eigen}) {
        // Extra text after the end, a missing last byte and a byte order mark in front each make
        // the file unusable.
        roh(pfad, kaputt);
        EXPECT_FALSE(cache_antwort(pfad, k.adresse));
    }
}

TEST_F(KanalCache, SchreibfehlerWirdGeschluckt) {
    // `listen` is a file: nothing can be written and nothing is thrown.
    roh(daten / "listen", "");
    cache_schreiben(daten / "listen" / "x.json", Kanal{});
    EXPECT_TRUE(std::filesystem::is_regular_file(daten / "listen"));
}

}  // namespace
}  // namespace zuvo::kanal
