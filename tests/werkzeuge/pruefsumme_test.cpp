/*
 * Checks the checksum against the well-known SHA-256 digests of two texts and checks that cutting
 * the input into pieces does not change it.
 */
#include "werkzeuge/pruefsumme.h"

#include <gtest/gtest.h>

#include <string>

namespace zuvo {
namespace {

std::string summe(const std::string& text, std::size_t stueck) {
    Pruefsumme p = pruefsumme_beginnen();
    // `stueck` must not be 0, or `i` would not advance.
    for (std::size_t i = 0; i < text.size(); i += stueck)
        pruefsumme_hinzufuegen(p, reinterpret_cast<const unsigned char*>(text.data()) + i,
                               std::min(stueck, text.size() - i));
    return pruefsumme_hex(p);
}

TEST(WerkzeugePruefsumme, BekannteWerte) {
    EXPECT_EQ(summe("", 1), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(summe("abc", 3), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(WerkzeugePruefsumme, StueckweiseGleichGanz) {
    // Pieces of 7 leave a last one of 5 bytes and straddle SHA-256's 64-byte blocks.
    const std::string text(100000, 'z');
    EXPECT_EQ(summe(text, 7), summe(text, text.size()));
}

}  // namespace
}  // namespace zuvo
