/*
 * Checks the JSON writer from whole documents down to single bytes. Callers append to a
 * `Schreiber` with calls for containers, keys and values, and the writer adds commas, colons and
 * indentation itself; the text collects in `aus`. `beispiel` issues one call sequence that two
 * tests render compactly and indented. Below that level, string escaping is compared with a simple
 * byte-wise version, and the recogniser for the writer's own string form is run on the writer's
 * output.
 */
#include "json/schreiber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace zuvo::json {
namespace {

TEST(JsonSchreiber, ZeichenkettenEscapes) {
    struct Fall {
        std::string ein, aus;
    };
    const Fall faelle[] = {
        {"", R"("")"},
        {"abc", R"("abc")"},
        {"\"", R"("\"")"},
        {"\\", R"("\\")"},
        {"C:\\Users\\x", R"("C:\\Users\\x")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {std::string("\0", 1), R"("\u0000")"},
        {"\x01\x1f", R"("\u0001\u001f")"},
        {"\x0b", R"("\u000b")"},
        {"\x1b[0m", R"("\u001b[0m")"},
        {"\x7f", "\"\x7f\""},                    // DEL is no control below 0x20
        {"/", R"("/")"},                          // the solidus stays
        {"Gr\xc3\xbc\xc3\x9f \xe2\x80\x93 \xf0\x9f\x8e\xac", "\"Gr\xc3\xbc\xc3\x9f \xe2\x80\x93 \xf0\x9f\x8e\xac\""},
        {"\xe2\x80\xa8", "\"\xe2\x80\xa8\""},     // U+2028 as itself
    };
    for (const auto& f : faelle) {
        Schreiber s;
        zeichenkette(s, f.ein);
        EXPECT_EQ(s.aus, f.aus) << f.ein;
    }
}

TEST(JsonSchreiber, Zahlen) {
    struct Fall {
        double wert;
        const char* aus;
    };
    // Whole doubles keep ".0", so a reader still sees a floating-point number. One third gets the
    // 16 digits that suffice to read the same double back. JSON has no spelling for NaN or
    // infinity, hence null.
    const Fall faelle[] = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {1.0, "1.0"},
        {100.0, "100.0"},
        {12.5, "12.5"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {-2.75, "-2.75"},
        {1e21, "1e+21"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
    };
    for (const auto& f : faelle) {
        Schreiber s;
        zahl(s, f.wert);
        EXPECT_EQ(s.aus, f.aus) << f.wert;
    }
}

TEST(JsonSchreiber, Ganzzahlen) {
    Schreiber s;
    liste_auf(s);
    ganzzahl(s, 0);
    ganzzahl(s, -1);
    ganzzahl(s, INT64_MIN);
    ganzzahl(s, INT64_MAX);
    ganzzahl_ohne_vorzeichen(s, UINT64_MAX);
    liste_zu(s);
    EXPECT_EQ(s.aus, "[0,-1,-9223372036854775808,9223372036854775807,18446744073709551615]");
}

void beispiel(Schreiber& s) {
    objekt_auf(s);
    schluessel(s, "a");
    zeichenkette(s, "x");
    schluessel(s, "leer");
    objekt_auf(s);
    objekt_zu(s);
    schluessel(s, "liste");
    liste_auf(s);
    ganzzahl(s, 1);
    objekt_auf(s);
    schluessel(s, "b");
    null_wert(s);
    objekt_zu(s);
    // A value after a closed object needs a comma, so closing the inner object has to restore the
    // state of the list around it.
    liste_auf(s);
    liste_zu(s);
    liste_zu(s);
    schluessel(s, "roh");
    // Raw text goes in unchanged, so even the indented output has no space after its colon.
    roh_wert(s, R"({"c":true})");
    schluessel(s, "w");
    wahrheitswert(s, false);
    objekt_zu(s);
}

TEST(JsonSchreiber, KompaktOhneLeerzeichen) {
    Schreiber s;
    beispiel(s);
    EXPECT_EQ(s.aus, R"({"a":"x","leer":{},"liste":[1,{"b":null},[]],"roh":{"c":true},"w":false})");
}

TEST(JsonSchreiber, HuebschMitEinrueckung) {
    Schreiber s{.huebsch = true};
    beispiel(s);
    EXPECT_EQ(s.aus,
              "{\n"
              "  \"a\": \"x\",\n"
              "  \"leer\": {},\n"
              "  \"liste\": [\n"
              "    1,\n"
              "    {\n"
              "      \"b\": null\n"
              "    },\n"
              "    []\n"
              "  ],\n"
              "  \"roh\": {\"c\":true},\n"
              "  \"w\": false\n"
              "}");
}

TEST(JsonSchreiber, SchluesselWerdenEscaped) {
    Schreiber s;
    objekt_auf(s);
    schluessel(s, "a\"b\n");
    ganzzahl(s, 1);
    objekt_zu(s);
    EXPECT_EQ(s.aus, R"({"a\"b\n":1})");
}

}  // namespace
}  // namespace zuvo::json

namespace zuvo::json {
namespace {

// The escaping rule byte by byte, to check the word-wise search against.
std::string einzeln_maskiert(std::string_view wert) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string aus = "\"";
    for (char z : wert) {
        // Where char is signed, a byte such as 0xc3 is negative and would pass the test for values
        // below 0x20.
        const auto c = static_cast<unsigned char>(z);
        if (c == '"') aus += "\\\"";
        else if (c == '\\') aus += "\\\\";
        else if (c == '\b') aus += "\\b";
        else if (c == '\t') aus += "\\t";
        else if (c == '\n') aus += "\\n";
        else if (c == '\f') aus += "\\f";
        else if (c == '\r') aus += "\\r";
        else if (c < 0x20) aus += std::string("\\u00") + hex[c >> 4] + hex[c & 0xf];
        else aus += z;
    }
    return aus + "\"";
}

TEST(JsonSchreiber, MaskiertJedesBesondereByteAnJederStelle) {
    // Each byte that needs escaping, and its neighbours that do not, at every
    // position of a string longer than two words, alone and after another.
    const unsigned char besondere[] = {0x00, 0x01, 0x08, 0x0a, 0x1f, '"', '\\'};
    // 0xa2 and 0xdc are the quote 0x22 and the backslash 0x5c with the top bit set; a search that
    // loses that bit would stop at them.
    const unsigned char harmlose[] = {0x20, 0x21, 0x5b, 0x5d, 0x7f, 0x80, 0xa2, 0xdc, 0xff};
    for (unsigned char b : besondere)
        for (std::size_t stelle = 0; stelle < 20; ++stelle) {
            std::string wert(20, 'x');
            wert[stelle] = static_cast<char>(b);
            // The start index is inclusive, and a search without a hit returns the size, not npos.
            // For position 19 the third call starts at 20, the end itself, which must be accepted.
            EXPECT_EQ(maskierung_suchen(wert, 0), stelle);
            EXPECT_EQ(maskierung_suchen(wert, stelle), stelle);
            EXPECT_EQ(maskierung_suchen(wert, stelle + 1), wert.size());
            std::string text;
            zeichenkette_anhaengen(text, wert);
            EXPECT_EQ(text, einzeln_maskiert(wert)) << int(b) << " at " << stelle;
            // The second special byte sits nine places on, wrapping round: for position 0 it lands
            // at 9, for position 11 at 0, so both orders occur.
            wert[(stelle + 9) % 20] = '\\';
            text.clear();
            zeichenkette_anhaengen(text, wert);
            EXPECT_EQ(text, einzeln_maskiert(wert)) << int(b) << " at " << stelle;
        }
    for (unsigned char h : harmlose) {
        const std::string wert(19, static_cast<char>(h));
        EXPECT_EQ(maskierung_suchen(wert, 0), wert.size()) << int(h);
        std::string text = "vorher";
        zeichenkette_anhaengen(text, wert);
        EXPECT_EQ(text, "vorher\"" + wert + "\"");
    }
}

TEST(JsonSchreiber, EigeneZeichenketteErkenntNurDieEigeneForm) {
    struct Fall {
        std::string text;
        bool eigen;
    };
    const Fall faelle[] = {
        {R"("")", true},
        {R"("abc")", true},
        {R"("a\"b\\c")", true},
        {R"("\b\t\n\f\r")", true},
        {R"("\u0000\u0001\u000b\u001f")", true},
        {"\"\xc3\xa4\"", true},
        {R"("\/")", false},        // we leave the solidus as it is
        {R"("\u00e4")", false},    // non-ASCII is written as itself
        {R"("\u0041")", false},
        {R"("\u000a")", false},    // has the short form \n
        {R"("\u0009")", false},
        {R"("\u001F")", false},    // upper-case hex
        {R"("\u000B")", false},
        {R"("\u0020")", false},
        {R"("\u00")", false},
        {R"("\x")", false},
        {"\"a\tb\"", false},       // a raw control character
        {"\"a\x01\"", false},
        {R"("offen)", false},
        {R"("offen\")", false},
        {"abc", false},
    };
    for (const Fall& f : faelle) {
        // The comma shows that the scan stops after the closing quote, not at the end of the text:
        // for "abc" in quotes the result is 5, the index of the comma.
        const std::string text = f.text + ",";
        const std::size_t ende = eigene_zeichenkette(text, 0);
        if (f.eigen)
            EXPECT_EQ(ende, f.text.size()) << f.text;
        else
            EXPECT_EQ(ende, std::string_view::npos) << f.text;
    }
    // The result is an absolute index: the string starts at 1 and is four bytes long, so it ends
    // at 5. A start at the end of the text finds nothing.
    EXPECT_EQ(eigene_zeichenkette(R"(x"ab")", 1), 5u);
    EXPECT_EQ(eigene_zeichenkette(R"("ab")", 4), std::string_view::npos);
    // Everything the writer writes is recognised, to its last byte.
    for (unsigned c = 0; c < 256; ++c) {
        // Bytes from 0x80 up stand alone here and are not valid UTF-8, yet they must be
        // recognised: a hit says nothing about the encoding.
        const std::string wert = "ab" + std::string(1, static_cast<char>(c)) + "cdefghij";
        std::string text;
        zeichenkette_anhaengen(text, wert);
        EXPECT_EQ(eigene_zeichenkette(text, 0), text.size()) << c;
    }
}

}  // namespace
}  // namespace zuvo::json
