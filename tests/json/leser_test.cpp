/*
 * Turns JSON text into plain structs through constexpr field tables and checks values, defaults
 * and exact error texts. `text_lesen` yields an element, then `satz_lesen` or `satz_lesen_in`
 * walks a `Satz` table to fill the struct. `lies` joins both steps for one flat record; the other
 * tests keep their own parser, which has to live as long as its elements are used. A failure at
 * either step comes back as text in `fehler`.
 */
#include "json/leser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zuvo::json {
namespace {

// A small record with every kind of field the readers know.
struct Probe {
    std::string name = "vorgabe";
    std::int64_t zahl = 0;
    std::uint64_t gross = 0;
    double anteil = 0;
    bool an = false;
    // The default 7 lets the tests tell a missing key, which keeps 7, from an explicit null, which
    // clears the optional.
    std::optional<std::int64_t> anzahl = 7;
    std::vector<std::string> worte;
};

// The order is part of the format: the array form assigns values by position in this table, and
// its seven rows give the count in "with 7 elements". Only `name` is required.
constexpr Feld<Probe> PROBE_FELDER[] = {
    feld<&Probe::name>("name", Pflicht::ja),
    feld<&Probe::zahl>("zahl"),
    feld<&Probe::gross>("gross"),
    feld<&Probe::anteil>("anteil"),
    feld<&Probe::an>("an"),
    feld<&Probe::anzahl>("anzahl"),
    feld<&Probe::worte>("worte"),
};
constexpr Satz<Probe> PROBE{"struct Probe", PROBE_FELDER};

struct Huelle {
    Probe innen;
    std::vector<Probe> viele;
};
Status probe_lesen(Element e, Probe& p) { return satz_lesen_in(e, PROBE, p); }
constexpr Feld<Huelle> HUELLE_FELDER[] = {
    feld<&Huelle::innen, &satz_feld<Probe, PROBE>>("innen"),
    feld<&Huelle::viele, &liste_lesen<Probe, &probe_lesen>>("viele"),
};
constexpr Satz<Huelle> HUELLE{"struct Huelle", HUELLE_FELDER};

// Parser and element die on return; the result outlives them because `Probe` holds its own
// strings. A parse error gets the prefix "json: ", a reading error comes through as it is.
Ergebnis<Probe> lies(std::string_view text) {
    simdjson::dom::parser parser;
    auto e = text_lesen(parser, text);
    if (!e) return Ergebnis<Probe>::falsch("json: " + e.fehler);
    return satz_lesen(*e, PROBE);
}

TEST(JsonLeser, ObjektFelderInBeliebigerReihenfolgeUndUnbekannteUebersprungen) {
    // `gross` holds the largest u64, beyond any signed read, and the integer 3 is accepted for a
    // double. The escape in `name` must arrive as the two UTF-8 bytes c3 a4.
    auto p = lies(R"({"an":true,"x":{"tief":[1,2]},"name":"a\u00e4","zahl":-5,"gross":18446744073709551615,)"
                  R"("anteil":3,"anzahl":null,"worte":["x","y"]})");
    ASSERT_TRUE(p) << p.fehler;
    EXPECT_EQ(p->name, "a\xc3\xa4");
    EXPECT_EQ(p->zahl, -5);
    EXPECT_EQ(p->gross, UINT64_MAX);
    EXPECT_EQ(p->anteil, 3.0);
    EXPECT_TRUE(p->an);
    EXPECT_FALSE(p->anzahl.has_value());
    EXPECT_EQ(p->worte, (std::vector<std::string>{"x", "y"}));
}

TEST(JsonLeser, FehlendeFelderBehaltenVorgaben) {
    auto p = lies(R"({"name":"n"})");
    ASSERT_TRUE(p) << p.fehler;
    EXPECT_EQ(p->anzahl, std::optional<std::int64_t>(7));
    EXPECT_EQ(p->zahl, 0);
}

TEST(JsonLeser, ArrayFormInDeklarationsreihenfolge) {
    auto p = lies(R"(["n", 4, 5, 0.5, true, 9])");
    ASSERT_TRUE(p) << p.fehler;
    EXPECT_EQ(p->name, "n");
    EXPECT_EQ(p->zahl, 4);
    EXPECT_EQ(p->gross, 5u);
    EXPECT_EQ(p->anteil, 0.5);
    EXPECT_TRUE(p->an);
    EXPECT_EQ(p->anzahl, std::optional<std::int64_t>(9));
    EXPECT_TRUE(p->worte.empty());
}

struct Fehlerfall {
    const char* text;
    const char* fehler;
};

TEST(JsonLeser, FehlerTexte) {
    // 9223372036854775808 is one above the i64 maximum and counts as a wrong type, while -1 for a
    // u64 is a wrong value. 12.0 is refused for an integer although it is whole. An empty array
    // fails because the required `name` gets no value.
    const Fehlerfall faelle[] = {
        {R"("x")", R"(invalid type: string "x", expected struct Probe)"},
        {"12", "invalid type: integer `12`, expected struct Probe"},
        {"null", "invalid type: null, expected struct Probe"},
        {R"({"name":"a","name":"b"})", "duplicate field `name`"},
        {R"({"zahl":1})", "missing field `name`"},
        {R"({"name":null})", "invalid type: null, expected a string"},
        {R"({"name":"a","zahl":12.0})", "invalid type: floating point `12.0`, expected i64"},
        {R"({"name":"a","zahl":9223372036854775808})",
         "invalid type: integer `9223372036854775808`, expected i64"},
        {R"({"name":"a","gross":-1})", "invalid value: integer `-1`, expected u64"},
        {R"({"name":"a","an":"true"})", R"(invalid type: string "true", expected a boolean)"},
        {R"({"name":"a","anteil":"1"})", R"(invalid type: string "1", expected f64)"},
        {R"({"name":"a","worte":"x"})", R"(invalid type: string "x", expected a sequence)"},
        {R"({"name":"a","worte":["x",1]})", "invalid type: integer `1`, expected a string"},
        {"[]", "invalid length 0, expected struct Probe with 7 elements"},
        {R"(["a",1,2,3,true,null,[],"zu viel"])", "invalid length 8, expected struct Probe with 7 elements"},
    };
    for (const auto& f : faelle) {
        auto p = lies(f.text);
        EXPECT_FALSE(p) << f.text;
        EXPECT_EQ(p.fehler, f.fehler) << f.text;
    }
}

TEST(JsonLeser, EinFehlerAendertDasZielNicht) {
    simdjson::dom::parser parser;
    auto e = text_lesen(parser, R"({"name":"neu","zahl":"kaputt"})");
    ASSERT_TRUE(e);
    Probe p;
    p.name = "alt";
    // `name` is readable and comes before the broken `zahl`, so a reader that wrote fields
    // straight into the target would leave "neu" here.
    EXPECT_FALSE(satz_lesen_in(*e, PROBE, p));
    EXPECT_EQ(p.name, "alt");
}

TEST(JsonLeser, VerschachtelteSaetze) {
    simdjson::dom::parser parser;
    auto e = text_lesen(parser, R"({"innen":["i"],"viele":[{"name":"a"},["b",2]]})");
    ASSERT_TRUE(e);
    auto h = satz_lesen(*e, HUELLE);
    ASSERT_TRUE(h) << h.fehler;
    EXPECT_EQ(h->innen.name, "i");
    ASSERT_EQ(h->viele.size(), 2u);
    EXPECT_EQ(h->viele[1].name, "b");
    EXPECT_EQ(h->viele[1].zahl, 2);

    // Parsing again with the same parser invalidates the earlier element; `h` was filled before
    // and is unaffected.
    auto kaputt = text_lesen(parser, R"({"viele":[{"zahl":1}]})");
    ASSERT_TRUE(kaputt);
    auto k = satz_lesen(*kaputt, HUELLE);
    EXPECT_EQ(k.fehler, "missing field `name`");
}

TEST(JsonLeser, SchluesselMitEscapesWerdenAufgeloestVerglichen) {
    auto p = lies(R"({"n\u0061me":"a","\u007aahl":3})");
    ASSERT_TRUE(p) << p.fehler;
    EXPECT_EQ(p->zahl, 3);
    // ...and so a resolved duplicate is a duplicate too.
    EXPECT_EQ(lies(R"({"name":"a","n\u0061me":"b"})").fehler, "duplicate field `name`");
}

TEST(JsonLeser, GanzerText) {
    simdjson::dom::parser parser;
    struct Fall {
        // A std::string keeps its length, so the case with an embedded NUL arrives as three bytes
        // instead of ending after two.
        std::string text;
        bool gut;
    };
    const Fall faelle[] = {
        {" \t\r\n{} \n", true},
        {"", false},
        {"   ", false},
        {"\xEF\xBB\xBF{}", false},       // byte-order mark
        {"{} x", false},                 // text after the value
        {"{} {}", false},                // a second value
        {"\"\xff\"", false},             // invalid UTF-8
        {"\"\xc3\xa4\"", true},
        {"{\"a\":1,}", false},
        {std::string("{}\0", 3), false},  // a NUL after the value
        {"\f{}", false},                 // form feed is no JSON white space
    };
    for (const auto& f : faelle) EXPECT_EQ(bool(text_lesen(parser, f.text)), f.gut) << f.text;
}

}  // namespace
}  // namespace zuvo::json
