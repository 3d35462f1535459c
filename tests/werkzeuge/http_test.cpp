/*
 * Checks two pure helpers of the download with tables of cases: reading an announced length and
 * choosing a proxy from environment variables. Neither needs a network or the real environment.
 */
#include "werkzeuge/http.h"

#include <gtest/gtest.h>

#include <map>

namespace zuvo {
namespace {

TEST(WerkzeugeHttp, AngekuendigteGroesse) {
    // Blanks at the ends and a single plus sign are accepted. Whatever cannot be read gives 0, the
    // same as an announced 0, so callers cannot tell the two apart.
    const std::vector<std::pair<std::string, std::uint64_t>> faelle = {
        {" 1234\r\n", 1234},
        {"+42", 42},
        {"0", 0},
        {"18446744073709551615", 18446744073709551615ull},
        {"18446744073709551616", 0},  // beyond 64 bits
        {"", 0},
        {"12a", 0},
        {"-5", 0},
        {"++5", 0},
        {"1 2", 0},                   // a blank inside is not visible
        {"\xc3\xa9" "5", 0},          // non-ASCII
    };
    for (const auto& [wert, erwartet] : faelle)
        EXPECT_EQ(angekuendigte_groesse(wert), erwartet) << "'" << wert << "'";
}

TEST(WerkzeugeHttp, ProxyWahl) {
    struct Fall {
        std::map<std::string, std::string> umgebung;
        std::string proxy, ausnahmen;
    };
    // The all-purpose variable beats the HTTPS one, which beats the HTTP one. For exceptions
    // `NO_PROXY` wins once it is set, even when empty; an empty proxy variable is passed over
    // instead.
    const std::vector<Fall> faelle = {
        {{}, "", ""},
        {{{"http_proxy", "http://h:1"}, {"HTTPS_PROXY", "http://s:2"}}, "http://s:2", ""},
        {{{"ALL_PROXY", "socks5://a:3"}, {"HTTPS_PROXY", "http://s:2"}}, "socks5://a:3", ""},
        {{{"all_proxy", "a:3"}, {"HTTP_PROXY", "http://h:1"}}, "a:3", ""},
        // Set but unusable: the next one counts.
        {{{"ALL_PROXY", ""}, {"https_proxy", "http://s:2"}}, "http://s:2", ""},
        {{{"ALL_PROXY", "ftp://a:3"}, {"http_proxy", "http://h:1"}}, "http://h:1", ""},
        {{{"NO_PROXY", "a,b"}, {"no_proxy", "c"}}, "", "a,b"},
        {{{"no_proxy", "c"}}, "", "c"},
        {{{"NO_PROXY", ""}, {"no_proxy", "c"}}, "", ""},
    };
    for (const Fall& f : faelle) {
        // The lookup is passed in, so the process environment stays untouched. Null means unset
        // and differs from an empty value.
        const Proxywahl w = proxy_waehlen([&](const char* name) -> const char* {
            auto it = f.umgebung.find(name);
            return it == f.umgebung.end() ? nullptr : it->second.c_str();
        });
        EXPECT_EQ(w.proxy, f.proxy);
        EXPECT_EQ(w.ausnahmen, f.ausnahmen);
    }
}

}  // namespace
}  // namespace zuvo
