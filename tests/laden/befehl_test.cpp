/*
 * Checks the yt-dlp command line as plain data, without starting anything. Quality arguments and
 * watch address are tested by tables of their own, then lade_befehl is compared as a whole, since
 * it joins both with the fixed options, the target folder and the login arguments. The exact
 * strings matter because other code depends on them: the worker recognises progress and file lines
 * by the "ZUVO|" and "ZUVODATEI|" templates.
 */
#include "laden/befehl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zuvo {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

struct QualitaetsFall {
    std::string qualitaet;
    std::vector<std::string> argumente;
};

class LadenQualitaet : public ::testing::TestWithParam<QualitaetsFall> {};

TEST_P(LadenQualitaet, Argumente) {
    EXPECT_EQ(qualitaets_argumente(GetParam().qualitaet), GetParam().argumente);
}

// The fallback for whatever is not exactly "ton" or "schnitt". The table below tries other case, a
// trailing blank and the empty text, and all of them end here.
const std::vector<std::string> beste = {"-f", "bv*+ba/b", "--merge-output-format", "mkv"};

INSTANTIATE_TEST_SUITE_P(
    Faelle, LadenQualitaet,
    ::testing::Values(
        QualitaetsFall{"ton", {"-f", "ba[ext=m4a]/ba/b", "-x", "--audio-format", "m4a"}},
        QualitaetsFall{"schnitt",
                       {"-f", "bv*+ba/b", "-S", "vcodec:h264,res,acodec:m4a", "--merge-output-format", "mp4"}},
        QualitaetsFall{"beste", beste}, QualitaetsFall{"Ton", beste}, QualitaetsFall{"ton ", beste},
        QualitaetsFall{"SCHNITT", beste}, QualitaetsFall{"", beste}));

struct IdFall {
    std::string id;
    std::string adresse;
};

class LadenWatchAdresse : public ::testing::TestWithParam<IdFall> {};

TEST_P(LadenWatchAdresse, IdProzentKodiert) { EXPECT_EQ(watch_adresse(GetParam().id), GetParam().adresse); }

// Letters, digits and - _ . ~ stay, while other bytes become % and two capital hex digits: a blank
// gives %20, and ä, two bytes in UTF-8, gives %C3%A4. Encoding the & matters most, since
// "x&list=PLyz" would otherwise add a second parameter and ask for a playlist.
INSTANTIATE_TEST_SUITE_P(
    Faelle, LadenWatchAdresse,
    ::testing::Values(IdFall{"dQw4w9WgXcQ", "https://www.youtube.com/watch?v=dQw4w9WgXcQ"},
                      IdFall{"a-b_c.d~e09", "https://www.youtube.com/watch?v=a-b_c.d~e09"},
                      IdFall{"a&b?c#d", "https://www.youtube.com/watch?v=a%26b%3Fc%23d"},
                      IdFall{"x&list=PLyz", "https://www.youtube.com/watch?v=x%26list%3DPLyz"},
                      IdFall{"a b/%+\xC3\xA4", "https://www.youtube.com/watch?v=a%20b%2F%25%2B%C3%A4"}));

TEST(LadenLadeBefehl, GanzeArgumentliste) {
    const auto befehl = lade_befehl("/daten", "/ziel/Mein Ordner", "schnitt",
                                    {"--cookies", "/daten/cookies.txt"}, "abcdefghijk");
    // The comparison covers the order too: fixed options, target and name pattern, then quality,
    // then login, with the address last.
    EXPECT_THAT(befehl.argumente,
                ElementsAreArray(std::vector<std::string>{
                    "/daten/werkzeuge/yt-dlp", "--encoding", "utf-8", "--no-colors", "--ignore-config",
                    "--ffmpeg-location", "/daten/werkzeuge", "--newline", "--progress", "--progress-template",
                    "download:ZUVO|%(progress._percent_str)s|%(progress._speed_str)s|%(progress._eta_str)s",
                    "--print", "after_move:ZUVODATEI|%(filepath)s", "--embed-metadata", "--embed-thumbnail",
                    "--no-overwrites", "--continue", "--windows-filenames", "-P", "/ziel/Mein Ordner", "-o",
                    "%(upload_date>%Y-%m-%d)s %(title).150B [%(id)s].%(ext)s", "-f", "bv*+ba/b", "-S",
                    "vcodec:h264,res,acodec:m4a", "--merge-output-format", "mp4", "--cookies",
                    "/daten/cookies.txt", "https://www.youtube.com/watch?v=abcdefghijk"}));
    // The child gets the base command's environment and no terminal input.
    ASSERT_TRUE(befehl.umgebung.has_value());
    EXPECT_THAT(*befehl.umgebung, ::testing::Contains("PYTHONIOENCODING=utf-8"));
    EXPECT_TRUE(befehl.eingabe_leer);
}

TEST(LadenLadeBefehl, OhneAnmeldungEndetMitAdresse) {
    const auto befehl = lade_befehl("/d", "/z", "ton", {}, "a&b?c#d1234");
    // Stepping back seven places from the end is undefined for a shorter list, so the size is
    // asserted first. The seven are the name pattern, five arguments for "ton" and the address,
    // which shows that an empty login leaves no gap.
    ASSERT_GE(befehl.argumente.size(), 7u);
    const std::vector<std::string> ende(befehl.argumente.end() - 7, befehl.argumente.end());
    EXPECT_THAT(ende, ElementsAre("%(upload_date>%Y-%m-%d)s %(title).150B [%(id)s].%(ext)s", "-f",
                                  "ba[ext=m4a]/ba/b", "-x", "--audio-format", "m4a",
                                  "https://www.youtube.com/watch?v=a%26b%3Fc%23d1234"));
}

}  // namespace
}  // namespace zuvo
