#include "json/schreiber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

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
    liste_auf(s);
    liste_zu(s);
    liste_zu(s);
    schluessel(s, "roh");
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
