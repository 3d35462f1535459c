/*
 * Runs `entpacken` and `basisname` against small archives built in memory. Each fixture test gets
 * a fresh folder, which holds the archive as `paket` and also receives the unpacked files, so one
 * directory listing shows both input and result. The cases pin down a staged procedure: members
 * are matched by base name, written under a `.neu` name and moved into place at the end, the
 * `pruefdatei` last. A failed run therefore leaves no `pruefdatei` behind, which is what lets a
 * later set-up notice the gap.
 */
#include "werkzeuge/entpacken.h"

#include <gtest/gtest.h>

#include <fstream>

#include "archivbau.h"
#include "testserver.h"

namespace zuvo {
namespace {

namespace fs = std::filesystem;
using test::Eintrag;
using Art = Eintrag::Art;

const std::vector<std::string> FFMPEG = {"ffmpeg", "ffprobe"};

class WerkzeugeEntpacken : public ::testing::Test {
protected:
    void SetUp() override { ordner = test::neuer_ordner("entpacken"); }
    void TearDown() override { fs::remove_all(ordner); }

    // Writes the archive bytes to `paket` and unpacks them into the same folder. A second call in
    // one test overwrites `paket` but keeps everything else an earlier call left there.
    Status auspacken(const std::string& archiv, Archivart art,
                     const std::vector<std::string>& dateien = FFMPEG) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before `entpacken` opens the file.
        std::ofstream(ordner / "paket", std::ios::binary) << archiv;
        // The first name doubles as the `pruefdatei`, so `dateien` must not be empty.
        return entpacken(ordner / "paket", art, dateien, dateien.front(), ordner);
    }
    std::string inhalt(const std::string& name) { return test::datei_lesen(ordner / name); }
    fs::path ordner;
};

// The cut is made after the last separator of either kind: "a/b\\ffmpeg" gives "ffmpeg". A name
// ending in a separator, such as "bin/", gives an empty base name and so cannot match a wanted
// file.
TEST(WerkzeugeBasisname, Faelle) {
    const std::vector<std::pair<std::string, std::string>> faelle = {
        {"ffmpeg", "ffmpeg"},         {"a/bin/ffmpeg", "ffmpeg"}, {"a\\bin\\ffmpeg", "ffmpeg"},
        {"a/b\\ffmpeg", "ffmpeg"},    {"bin/", ""},               {"../../ffmpeg", "ffmpeg"},
        {"", ""},
    };
    for (const auto& [name, basis] : faelle) EXPECT_EQ(basisname(name), basis) << name;
}

TEST_F(WerkzeugeEntpacken, TarXzMitBinOrdner) {
    const auto archiv = test::tar_xz_bauen({{"ffmpeg-9.0/", "", Art::Ordner},
                                            {"ffmpeg-9.0/bin/ffmpeg", "FF"},
                                            {"ffmpeg-9.0/bin/ffprobe", "PROBE"},
                                            {"ffmpeg-9.0/LICENSE", "L"}});
    ASSERT_TRUE(auspacken(archiv, Archivart::TarXz)) ;
    EXPECT_EQ(inhalt("ffmpeg"), "FF");
    EXPECT_EQ(inhalt("ffprobe"), "PROBE");
    // Compared for equality, so a mode narrowed by the umask or carrying extra bits fails here.
    EXPECT_EQ(fs::status(ordner / "ffmpeg").permissions(), fs::perms(0755));
    EXPECT_EQ(fs::status(ordner / "ffprobe").permissions(), fs::perms(0755));
    EXPECT_FALSE(fs::exists(ordner / "LICENSE"));
    EXPECT_FALSE(fs::exists(ordner / "ffmpeg.neu"));
    EXPECT_TRUE(fs::exists(ordner / "paket"));  // deleting it is the caller's part
}

TEST_F(WerkzeugeEntpacken, NamenExaktNachBasisname) {
    // The backslash counts as a separator; letter case does not match.
    const auto archiv = test::zip_bauen({{"x\\ffmpeg", "A"}, {"FFPROBE", "falsch"}, {"y/ffprobe", "B"}});
    ASSERT_TRUE(auspacken(archiv, Archivart::Zip));
    EXPECT_EQ(inhalt("ffmpeg"), "A");
    EXPECT_EQ(inhalt("ffprobe"), "B");
    EXPECT_FALSE(fs::exists(ordner / "FFPROBE"));
}

TEST_F(WerkzeugeEntpacken, NamenAusDemArchivVerlassenDenOrdnerNicht) {
    // Joining "/abs/ffprobe" to a path with `/` would replace the whole path, and "../../ffmpeg"
    // would climb out of it. Using just the base name keeps both targets inside `ordner`.
    const auto archiv = test::zip_bauen({{"../../ffmpeg", "A"}, {"/abs/ffprobe", "B"}});
    ASSERT_TRUE(auspacken(archiv, Archivart::Zip));
    EXPECT_EQ(inhalt("ffmpeg"), "A");
    EXPECT_EQ(inhalt("ffprobe"), "B");
    EXPECT_FALSE(fs::exists(ordner.parent_path() / "ffmpeg"));
}

TEST_F(WerkzeugeEntpacken, SpaeteresGleichnamigesMitgliedGewinnt) {
    const auto archiv = test::zip_bauen({{"a/ffmpeg", "alt"}, {"ffprobe", "P"}, {"b/ffmpeg", "neu"}});
    ASSERT_TRUE(auspacken(archiv, Archivart::Zip));
    EXPECT_EQ(inhalt("ffmpeg"), "neu");
}

TEST_F(WerkzeugeEntpacken, FehlendeMitglieder) {
    // The second case is a bare zip end record put together by hand: 4 signature bytes, 16 zero
    // bytes, the comment length 3 as two little-endian bytes, then "abc". The zero bytes are built
    // with a count because appending a "\0" literal would add nothing.
    const std::vector<std::pair<std::string, std::string>> faelle = {
        {"leer", test::zip_bauen({})},
        {"leer mit Kommentar", std::string("PK\x05\x06", 4) + std::string(16, '\0') + "\x03" +
                                   std::string(1, '\0') + "abc"},
        {"ohne ffprobe", test::zip_bauen({{"bin/ffmpeg", "A"}})},
        // Two members of one name do not make up for a missing one.
        {"doppelt", test::zip_bauen({{"a/ffmpeg", "A"}, {"b/ffmpeg", "B"}})},
        // Links and folders are never taken out.
        {"verweis", test::zip_bauen({{"ffmpeg", "A"}, {"ffprobe", "/bin/sh", Art::Verweis}})},
        {"ordner", test::tar_xz_bauen({{"ffmpeg", "A"}, {"ffprobe/", "", Art::Ordner}})},
    };
    for (const auto& [fall, archiv] : faelle) {
        const Archivart art = fall == "ordner" ? Archivart::TarXz : Archivart::Zip;
        const Status s = auspacken(archiv, art);
        ASSERT_FALSE(s) << fall;
        // The message names the whole wanted list, not just the missing member: "ohne ffprobe"
        // does contain ffmpeg, yet both names appear.
        EXPECT_EQ(s.fehler, "Im Paket fehlte: ffmpeg, ffprobe") << fall;
        // Nothing is in place, so the package does not count as installed.
        EXPECT_FALSE(fs::exists(ordner / "ffmpeg")) << fall;
        EXPECT_FALSE(fs::exists(ordner / "ffprobe")) << fall;
    }
}

TEST_F(WerkzeugeEntpacken, KaputteArchive) {
    const std::string muell(5000, 'q');
    Status s = auspacken(muell, Archivart::Zip);
    ASSERT_FALSE(s);
    EXPECT_TRUE(s.fehler.starts_with("Zip kaputt: ")) << s.fehler;
    // There must be a reason after the prefix, not the bare prefix.
    EXPECT_GT(s.fehler.size(), std::string("Zip kaputt: ").size());

    s = auspacken(muell, Archivart::TarXz);
    ASSERT_FALSE(s);
    EXPECT_TRUE(s.fehler.starts_with("Archiv kaputt: ")) << s.fehler;

    // A tar.xz cut off in the middle of its stream fails while reading.
    auto archiv = test::tar_xz_bauen({{"ffmpeg", std::string(200000, 'a') + "x"}, {"ffprobe", "B"}});
    // Half the compressed bytes still begin like a valid archive, so the error comes up while
    // reading and not on opening.
    archiv.resize(archiv.size() / 2);
    s = auspacken(archiv, Archivart::TarXz);
    ASSERT_FALSE(s);
    EXPECT_FALSE(s.fehler.empty());
    EXPECT_FALSE(fs::exists(ordner / "ffmpeg"));
}

TEST_F(WerkzeugeEntpacken, BeschaedigtesMitgliedCrc) {
    // The content has to stand uncompressed in the archive for the marker to be found; the
    // `ASSERT_NE` below checks that.
    auto archiv = test::zip_bauen({{"ffmpeg", "MARKE-ffmpeg-inhalt"}, {"ffprobe", "P"}}, true);
    const auto stelle = archiv.find("MARKE");
    ASSERT_NE(stelle, std::string::npos);
    // One changed byte keeps all sizes and headers intact, so just the checksum over the content
    // no longer fits.
    archiv[stelle] = 'N';
    const Status s = auspacken(archiv, Archivart::Zip);
    ASSERT_FALSE(s);
    EXPECT_NE(s.fehler.find("CRC"), std::string::npos) << s.fehler;
    EXPECT_FALSE(fs::exists(ordner / "ffmpeg"));
    EXPECT_FALSE(fs::exists(ordner / "ffprobe"));
    // The damaged member was already being written under its temporary name, and a failed run does
    // not clear that away.
    EXPECT_TRUE(fs::exists(ordner / "ffmpeg.neu"));
}

TEST_F(WerkzeugeEntpacken, OrdnerWoEineDateiHinsoll) {
    const auto archiv = test::zip_bauen({{"ffmpeg", "A"}, {"ffprobe", "B"}});
    // A file cannot be renamed over a directory; the system answers with EISDIR. ffprobe is moved
    // before ffmpeg, so the failure here stops the run before ffmpeg gets its final name.
    fs::create_directory(ordner / "ffprobe");
    Status s = auspacken(archiv, Archivart::Zip);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.fehler, std::error_code(EISDIR, std::generic_category()).message());
    // The `pruefdatei` goes last, so it is not there and the next set-up tries again.
    EXPECT_FALSE(fs::exists(ordner / "ffmpeg"));

    fs::remove(ordner / "ffprobe");
    fs::create_directory(ordner / "ffmpeg");
    s = auspacken(archiv, Archivart::Zip);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.fehler, std::error_code(EISDIR, std::generic_category()).message());
    // Now ffmpeg is the blocked one. ffprobe is in place all the same, which proves the order of
    // the moves.
    EXPECT_EQ(inhalt("ffprobe"), "B");
}

TEST_F(WerkzeugeEntpacken, PaketFehlt) {
    // Calls `entpacken` directly because `auspacken` would create the package first.
    const Status s = entpacken(ordner / "gibt-es-nicht", Archivart::Zip, FFMPEG, "ffmpeg", ordner);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.fehler, std::error_code(ENOENT, std::generic_category()).message());
}

}  // namespace
}  // namespace zuvo
