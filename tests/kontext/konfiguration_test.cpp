// Reading zuvo.json: the shipped file, and faults that must stop the build.
#include <gtest/gtest.h>

#include "hilfe.h"
#include "konfiguration.h"
#include "quelltext.h"

namespace zuvo::werkzeug {
namespace {

// Read once for the whole program. If the file cannot be read, this is empty and the test of the
// shipped file fails.
const std::string zuvo_json = test::datei_text(std::filesystem::path(ZUVO_QUELLEN) / "zuvo.json");

// zuvo.json with its first `alt` replaced by `neu`.
std::string geaendert(const std::string& alt, const std::string& neu) {
    // The search is on raw text, so spaces and line breaks in alt must match zuvo.json exactly;
    // reformatting that file can break these cases. Without a match the text comes back unchanged
    // and the failure names the pattern.
    std::string t = zuvo_json;
    auto i = t.find(alt);
    EXPECT_NE(i, std::string::npos) << alt;
    if (i != std::string::npos) t.replace(i, alt.size(), neu);
    return t;
}

TEST(KontextKonfiguration, DieMitgelieferteDateiIstGueltig) {
    auto k = konfiguration_lesen(zuvo_json);
    ASSERT_TRUE(k) << k.fehler;
    // Both numbers follow the shipped file: granting another command or adding a directive there
    // means changing them here.
    EXPECT_EQ(k->erlaubnisse.size(), 98u);
    EXPECT_EQ(k->csp.size(), 5u);
}

TEST(KontextKonfiguration, AchtetDieZahlenUndDenVorsatz) {
    // The raw string carries the line break and indentation of zuvo.json. It reaches past the
    // closing bracket so that the replacement can add a 7 as the last entry of the list.
    std::string opener_vier = R"("https://*"
          ])";
    // Each case: the faulty file and a piece of the message that must name the fault.
    const struct {
        // The message shows that the fault meant was the one found. Putting emit in place of
        // emit_to, for instance, leaves four event commands, so the repetition is reported and not
        // a wrong count. Taking away one of the 28 window commands leaves 27, and a minimum width
        // of 2000 exceeds the width of 1280.
        std::string json, meldung;
    } faelle[] = {
        {"{", "no valid JSON"},
        {"\xEF\xBB\xBF" + zuvo_json, "no valid JSON"},
        {"[]", "expected an object"},
        {geaendert("{\n  \"paket\"", "{\n  \"extra\": 1,\n  \"paket\""), "unknown key \"extra\""},
        {geaendert("\"titel\": \"Zuvo\",", "\"titel\": \"Zuvo\", \"titel\": \"Zuvo\","), "repeated key \"titel\""},
        {geaendert("\"titel\": \"Zuvo\",", ""), "fenster: missing \"titel\""},
        {geaendert("\"breite\": 1280", "\"breite\": \"1280\""), "fenster.breite"},
        {geaendert("\"breite\": 1280", "\"breite\": 1280.5"), "fenster.breite"},
        {geaendert("\"min_breite\": 900", "\"min_breite\": 2000"), "minimum size"},
        {geaendert("\"zentriert\": true", "\"zentriert\": 1"), "fenster.zentriert"},
        {geaendert("#f7f0e1ff", "#f7f0e"), "fenster.hintergrund"},
        {geaendert("#f7f0e1ff", "#f7f0g1"), "fenster.hintergrund"},
        {geaendert("\"style-src\"", "\"img-src\""), "csp.img-src: repeated directive"},
        {geaendert("\"data:\"", "\"data: blob:\""), "one word"},
        // a count that does not come out
        {geaendert("\"plugin:window|title\",", ""), "\"window\" has 27 commands, expected 28"},
        {geaendert("\"plugin:event|listen\",", "\"plugin:event|listen\", \"plugin:event|listen2\","),
         "\"event\" has 5 commands, expected 4"},
        {geaendert("\"plugin:event|emit_to\"", "\"plugin:event|emit\""), "\"plugin:event|emit\" granted twice"},
        {geaendert("\"plugin:event|emit_to\"", "\"plugin:window|emit_to\""), "does not begin with \"plugin:event|\""},
        {geaendert("\"plugin:event|emit_to\"", "\"plugin:event|\""), "does not begin with"},
        {geaendert("\"fenster\": \"main\"", "\"fenster\": \"neben\""), "unknown window \"neben\""},
        {geaendert("\"gruppe\": \"event\"", "\"gruppe\": \"ereignis\""), "expected the group \"event\""},
        {geaendert(opener_vier, "\"https://*\", 7]"), "expected a text"},
        {geaendert("\"$ZIEL\"", ""), "no scope"},
        {geaendert("\"globale_schnittstelle\": true", "\"globale_schnittstelle\": null"), "globale_schnittstelle"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.meldung);
        auto k = konfiguration_lesen(f.json);
        ASSERT_FALSE(k);
        EXPECT_NE(k.fehler.find(f.meldung), std::string::npos) << k.fehler;
    }
}

TEST(KontextKonfiguration, LiteraleUeberstehenJedesByte) {
    const struct {
        // The quote, the backslash, control characters and non-ASCII bytes tried here become
        // three-digit octal: a quote is 34, so \042. An octal escape ends after three digits, so
        // the 1 behind \223 stays a character of its own. A hexadecimal escape would swallow it,
        // which is why the input literal is split.
        std::string text, literal;
    } faelle[] = {
        {"", "\"\""},
        {"Zuvo", "\"Zuvo\""},
        {"'self' ipc:", "\"'self' ipc:\""},
        {"a\"b\\c", "\"a\\042b\\134c\""},
        {"\xE2\x80\x93" "1", "\"\\342\\200\\2231\""},  // the digit after an escape stays a digit
        {std::string("x\0y\n", 4), "\"x\\000y\\012\""},
    };
    for (const auto& f : faelle) EXPECT_EQ(literal(f.text), f.literal) << f.text;
}

}  // namespace
}  // namespace zuvo::werkzeug
