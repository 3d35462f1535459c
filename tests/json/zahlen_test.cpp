/*
 * Checks the pass that rewrites numbers too large for the parser's number types before a text is
 * parsed. Integers outside the signed and unsigned 64-bit ranges become doubles, and values beyond
 * the double range become its largest finite value with the sign kept. Strings and malformed
 * numbers pass through, and a text without replacements gives nullopt.
 */
#include "json/zahlen.h"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <optional>
#include <string>

namespace zuvo::json {
namespace {

TEST(JsonZahlen, NurZahlenJenseitsDerBereicheWerdenErsetzt) {
    const std::string max = "1.7976931348623157e+308";
    const std::string vierhundert_ziffern = "1" + std::string(399, '0');
    struct Fall {
        std::string text;
        std::optional<std::string> aus;
    };
    // Integer limits are paired with their neighbours: 18446744073709551615 stays, one more is
    // replaced. The exponent alone does not decide: 0.1e310 is 1e309 and too large, 0.001e310 is
    // 1e307 and fits. In 1e400.5 the whole token is malformed, so its valid beginning is not
    // replaced.
    const Fall faelle[] = {
        {R"({"a":1,"b":-2.5e3,"c":"x"})", std::nullopt},
        {"18446744073709551615", std::nullopt},
        {"-9223372036854775808", std::nullopt},
        {"18446744073709551616", "1.8446744073709552e+19"},
        {"-9223372036854775809", "-9.223372036854776e+18"},
        {"123456789012345678901234567890", "1.2345678901234568e+29"},
        {"-123456789012345678901234567890", "-1.2345678901234568e+29"},
        {vierhundert_ziffern, max},
        {"1e400", max},
        {"-1E+400", "-" + max},
        {"0.1e310", max},
        {"1e99999999999999999999", max},
        {"0.001e310", std::nullopt},  // 1e307 is in range
        {"1e-400", std::nullopt},     // the parser takes an underflow as it is
        {"-0.0001e-99999999999999999999", std::nullopt},
        {R"({"t":"1e400 \" 123456789012345678901234567890","k\\":1e400})", R"({"t":"1e400 \" 123456789012345678901234567890","k\\":)" + max + "}"},
        {R"([1, 123456789012345678901234567890 ,"x",1e400])", R"([1, 1.2345678901234568e+29 ,"x",)" + max + "]"},
        // Malformed numbers stay, so the document still fails on them.
        {"[01,1.,-,1e,123456789012345678901234567890]", "[01,1.,-,1e,1.2345678901234568e+29]"},
        {"[1e400.5,--1,1e400e1]", std::nullopt},
    };
    for (const Fall& f : faelle) EXPECT_EQ(zahlen_in_reichweite(f.text), f.aus) << f.text;
}

TEST(JsonZahlen, ErsatzLiestSichAlsDouble) {
    simdjson::dom::parser p;
    for (const char* text : {"18446744073709551616", "-9223372036854775809", "1e400", "-1e400"}) {
        const auto ersetzt = zahlen_in_reichweite(text);
        ASSERT_TRUE(ersetzt) << text;
        simdjson::dom::element e;
        ASSERT_EQ(p.parse(*ersetzt).get(e), simdjson::SUCCESS) << *ersetzt;
        // The exponent in the replacement makes the parser read a double, not an integer.
        EXPECT_TRUE(e.is_double()) << *ersetzt;
    }
}

}  // namespace
}  // namespace zuvo::json
