#include "laden/ordner.h"

#include <gtest/gtest.h>

namespace zuvo {
namespace {

struct Fall {
    std::string name;
    std::string erwartet;
};

class LadenOrdnerSaeubern : public ::testing::TestWithParam<Fall> {};

TEST_P(LadenOrdnerSaeubern, Saeubert) { EXPECT_EQ(ordner_saeubern(GetParam().name), GetParam().erwartet); }

const std::string a79 = std::string(79, 'a');
// "ä" is two bytes: 80 of them are 160 bytes, 80 "€" (three bytes) 240,
// 80 four-byte characters 320, which the 255-byte limit cuts to 63.
const std::string euro = "\xE2\x82\xAC";
const std::string note = "\xF0\x9D\x84\x9E";  // U+1D11E

std::string mal(const std::string& s, int n) {
    std::string aus;
    for (int i = 0; i < n; ++i) aus += s;
    return aus;
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, LadenOrdnerSaeubern,
    ::testing::Values(Fall{"Live: Teil 1/2", "Live Teil 1 2"},
                      Fall{"  Reise   nach\tRom  ", "Reise nach Rom"},
                      Fall{"Vlog...", "Vlog"},
                      Fall{"x. .", "x."},
                      Fall{"...", ""},
                      Fall{".. .", ""},  // would otherwise name the parent folder
                      Fall{". .", ""},
                      Fall{"a?b*c", "a b c"},
                      Fall{"\\/:*?\"<>|", ""},
                      Fall{"a\x01" "b\x7F" "c\xC2\x85" "d\xC2\x9F" "e", "a b c d e"},
                      Fall{"a\xE3\x80\x80" "b\xC2\xA0" "c", "a b c"},  // U+3000, U+00A0
                      Fall{std::string(100, 'a'), std::string(80, 'a')},
                      Fall{a79 + " bc", a79},
                      Fall{std::string(79, 'a') + ".b", std::string(79, 'a') + "."},  // the cut's dot stays
                      Fall{mal(".", 80) + "x", ""},  // the cut leaves only dots
                      Fall{mal(euro, 90), mal(euro, 80)},
                      Fall{mal(note, 80), mal(note, 63)},
                      Fall{"a" + mal(note, 79), "a" + mal(note, 63)},  // 253 bytes; one more would be 257
                      Fall{mal(euro, 84) + " " + mal(note, 10), mal(euro, 80)},
                      Fall{"Ordner \xFF kaputt", "Ordner \xEF\xBF\xBD kaputt"},
                      Fall{"", ""}));

TEST(LadenOrdnerSaeubernGrenze, HoechstensZweihundertfuenfundfuenfzigBytesAnZeichengrenze) {
    // 63 four-byte characters are 252 bytes; then a two-byte character fits (254), a third
    // byte of a three-byte one does not.
    const std::string name = mal(note, 63) + "\xC3\xA4" + euro + "zz";
    const std::string aus = ordner_saeubern(name);
    EXPECT_EQ(aus, mal(note, 63) + "\xC3\xA4");
    EXPECT_LE(aus.size(), 255u);
}

TEST(LadenZielordner, LeererOrdnerIstZiel) {
    EXPECT_EQ(zielordner("/z/Videos", ""), std::filesystem::path("/z/Videos"));
    EXPECT_EQ(zielordner("/z/Videos", "Live: 1/2"), std::filesystem::path("/z/Videos/Live 1 2"));
    // A name that cleans to "" adds only a separator: still the same folder.
    EXPECT_EQ(std::filesystem::path(zielordner("/z/Videos", "...")).lexically_normal(),
              std::filesystem::path("/z/Videos/"));
}

}  // namespace
}  // namespace zuvo
