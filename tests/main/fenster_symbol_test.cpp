// The pure parts of the window-icon plug-in: the icon file's directory, the
// choice of an image by size, the sizes per scale factor, and BMP decoding.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "main/ico_datei.h"

namespace zuvo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes the low 16 bits of w, least significant byte first; the casts drop whatever lies above
// them. For example 0x0120 becomes the bytes 0x20, 0x01.
void le16(Bytes& b, std::uint32_t w) {
    b.push_back(std::uint8_t(w));
    b.push_back(std::uint8_t(w >> 8));
}
// Little-endian as well: the low half goes first, so 0x00010002 becomes 02 00 01 00.
void le32(Bytes& b, std::uint32_t w) {
    le16(b, w & 0xffff);
    le16(b, w >> 16);
}

struct Bild {
    int breite, hoehe;  // directory values; 256 is written as 0
    Bytes daten;
};

// Builds a whole icon file in memory: 6 bytes of header, a 16-byte directory entry per image, then
// the image data back to back. An empty list gives just the header with count 0, which one of the
// broken cases relies on.
Bytes ico(const std::vector<Bild>& bilder) {
    Bytes b;
    le16(b, 0);
    le16(b, 1);
    le16(b, std::uint32_t(bilder.size()));
    // Image data starts right behind the directory and each offset grows by the sizes before it.
    // With three images of 3, 2 and 4 bytes the directory ends at 6 + 48 = 54, so the offsets are
    // 54, 57 and 59.
    std::uint32_t versatz = 6 + 16 * std::uint32_t(bilder.size());
    for (const auto& x : bilder) {
        // A side is stored in one byte, which cannot hold 256, so 0 stands for it.
        b.push_back(std::uint8_t(x.breite == 256 ? 0 : x.breite));
        b.push_back(std::uint8_t(x.hoehe == 256 ? 0 : x.hoehe));
        b.push_back(0);
        b.push_back(0);
        le16(b, 1);
        // This is the bit depth that the directory test expects to find again in bits.
        le16(b, 32);
        le32(b, std::uint32_t(x.daten.size()));
        le32(b, versatz);
        versatz += std::uint32_t(x.daten.size());
    }
    // The data has to follow in the same order as the entries, or the offsets computed above would
    // point at other images.
    for (const auto& x : bilder) b.insert(b.end(), x.daten.begin(), x.daten.end());
    return b;
}

// A BMP header as icons carry it: the height counts the AND mask too.
Bytes dib_kopf(std::int32_t breite, std::int32_t hoehe_feld, int bits = 32, int kompression = 0) {
    Bytes b;
    le32(b, 40);
    le32(b, std::uint32_t(breite));
    // The cast keeps the bit pattern of a negative height: -2 is stored as 0xfffffffe, which the
    // top-down case needs.
    le32(b, std::uint32_t(hoehe_feld));
    le16(b, 1);
    le16(b, std::uint32_t(bits));
    le32(b, std::uint32_t(kompression));
    // The fields so far take 20 bytes; five zero words bring the header to the 40 bytes announced
    // in its first field.
    for (int i = 0; i < 5; ++i) le32(b, 0);
    return b;
}

TEST(KernFenstersymbol, VerzeichnisLesen) {
    // Lengths 3, 2 and 4 differ on purpose of the check: a wrong offset or size would return other
    // bytes. The images need not be decodable, since reading the directory hands the data on as it
    // is.
    Bytes a{1, 2, 3}, b{4, 5}, c{0x89, 'P', 'N', 'G'};
    Bytes datei = ico({{16, 16, a}, {32, 32, b}, {256, 256, c}});
    auto e = ico_verzeichnis(datei);
    ASSERT_TRUE(e) << e.fehler;
    ASSERT_EQ(e->size(), 3u);
    EXPECT_EQ((*e)[0].breite, 16);
    EXPECT_EQ((*e)[1].hoehe, 32);
    EXPECT_EQ((*e)[2].breite, 256);
    EXPECT_EQ((*e)[2].hoehe, 256);
    EXPECT_EQ((*e)[0].bits, 32);
    EXPECT_EQ(Bytes((*e)[0].daten.begin(), (*e)[0].daten.end()), a);
    EXPECT_EQ(Bytes((*e)[1].daten.begin(), (*e)[1].daten.end()), b);
    EXPECT_EQ(Bytes((*e)[2].daten.begin(), (*e)[2].daten.end()), c);
}

TEST(KernFenstersymbol, KaputteVerzeichnisse) {
    // The good file is 30 bytes long: 6 of header, 16 of directory entry, 8 of data. In the entry,
    // the data length starts at byte 14 and the offset, here 22, at byte 18.
    Bytes gut = ico({{16, 16, Bytes(8, 7)}});
    // Returns a copy of the good file with a single byte changed, so that each such case has one
    // cause for its refusal. The values are small enough for the low byte of a field to be all
    // that changes.
    auto mit = [&](std::size_t stelle, std::uint8_t wert) {
        Bytes b = gut;
        b[stelle] = wert;
        return b;
    };
    const struct {
        const char* name;
        Bytes datei;
    } faelle[] = {
        {"empty", {}},
        {"header only in part", {0, 0, 1}},
        {"reserved not 0", mit(0, 1)},
        {"cursor file", mit(2, 2)},
        {"no images", ico({})},
        {"directory cut short", Bytes(gut.begin(), gut.begin() + 20)},
        {"image longer than the file", mit(14, 9)},
        {"image beyond the end", mit(18, 200)},
        {"image of length 0", mit(14, 0)},
        {"image bytes cut short", Bytes(gut.begin(), gut.end() - 1)},
    };
    // Length 9 at offset 22 would end at 31, one past the 30 bytes there are; offset 200 starts
    // beyond them. The cut at 20 bytes falls inside the directory entry, which ends at 22.
    for (const auto& f : faelle) EXPECT_FALSE(ico_verzeichnis(f.datei)) << f.name;
}

TEST(KernFenstersymbol, GroesseWaehlen) {
    std::vector<Icoeintrag> eintraege;
    // The order is deliberately unsorted, so the choice cannot depend on it, and 40 x 20 is the
    // one image that is not square.
    for (auto [b, h] : std::vector<std::pair<int, int>>{{24, 24}, {16, 16}, {40, 20}, {48, 48}, {256, 256}, {32, 32}})
        eintraege.push_back({b, h, 32, {}});
    // The expected image is the smallest square one at least as large as asked, else the largest.
    // So 33 gives 48, 64 gives 256 and 300 gives 256. Asking for 40 gives 48, because the 40 x 20
    // image does not count.
    const struct {
        int gefragt, erwartet;
    } faelle[] = {{16, 16}, {20, 24}, {24, 24}, {32, 32}, {33, 48}, {40, 48}, {64, 256}, {256, 256}, {300, 256}, {1, 16}};
    for (const auto& f : faelle) {
        const Icoeintrag* e = ico_eintrag_waehlen(eintraege, f.gefragt);
        ASSERT_NE(e, nullptr) << f.gefragt;
        EXPECT_EQ(e->breite, f.erwartet) << f.gefragt;
        EXPECT_EQ(e->hoehe, f.erwartet) << f.gefragt;
    }
    EXPECT_EQ(ico_eintrag_waehlen({}, 16), nullptr);
    // A list without a square image behaves like an empty one: there is no fallback to the 40 x 20
    // image even though its width matches.
    std::vector<Icoeintrag> schief{{40, 20, 32, {}}};
    EXPECT_EQ(ico_eintrag_waehlen(schief, 40), nullptr);
}

TEST(KernFenstersymbol, GroessenJeSkalierung) {
    const struct {
        // The large size is 32 times the scale but stops at 128, while the small one is 16 times
        // the scale: 5 gives 128 and 80. Scales below 1 are treated as 1.
        int skalierung, gross, klein;
    } faelle[] = {{1, 32, 16}, {2, 64, 32}, {3, 96, 48}, {4, 128, 64}, {5, 128, 80}, {0, 32, 16}, {-2, 32, 16}};
    for (const auto& f : faelle) {
        auto g = symbolgroessen(f.skalierung);
        EXPECT_EQ(g.gross, f.gross) << f.skalierung;
        EXPECT_EQ(g.klein, f.klein) << f.skalierung;
    }
}

TEST(KernFenstersymbol, DibZuRgba) {
    // 2 x 2, bottom row first, each pixel blue, green, red, alpha; then the
    // AND mask (one 4-byte row per pixel row), which must not matter.
    Bytes dib = dib_kopf(2, 4);
    // The bottom row comes first in the file but last in the result.
    Bytes unten{1, 2, 3, 4, 5, 6, 7, 8}, oben{10, 20, 30, 40, 50, 60, 70, 80};
    dib.insert(dib.end(), unten.begin(), unten.end());
    dib.insert(dib.end(), oben.begin(), oben.end());
    // Two mask rows of 4 bytes with every bit set; if the mask were applied, the expected alpha
    // values would not survive.
    dib.insert(dib.end(), 8, 0xff);
    auto bild = dib_zu_rgba(dib);
    ASSERT_TRUE(bild) << bild.fehler;
    EXPECT_EQ(bild->breite, 2);
    EXPECT_EQ(bild->hoehe, 2);
    // The top row now leads and blue and red have changed places: the stored 10, 20, 30, 40
    // becomes 30, 20, 10, 40. Alpha is passed through unchanged.
    EXPECT_EQ(bild->pixel, (Bytes{30, 20, 10, 40, 70, 60, 50, 80, 3, 2, 1, 4, 7, 6, 5, 8}));

    // Without the mask rows the pixels are still all there.
    dib.resize(dib.size() - 8);
    EXPECT_TRUE(dib_zu_rgba(dib));
}

TEST(KernFenstersymbol, DibFehler) {
    // Takes the header by value and appends n zero bytes as pixel data, so the caller's header
    // stays as it was.
    auto mit_pixeln = [](Bytes kopf, std::size_t n) {
        kopf.insert(kopf.end(), n, 0);
        return kopf;
    };
    Bytes kurzer_kopf = dib_kopf(1, 2);
    // One byte short of the 40 that the header claims for itself.
    kurzer_kopf.resize(39);
    Bytes grosse_kopflaenge = mit_pixeln(dib_kopf(1, 2), 4);
    // Byte 0 is the low byte of the header length: it now claims 200 bytes while 44 are there.
    grosse_kopflaenge[0] = 200;
    // The base is a valid 1 x 1 image, dib_kopf(1, 2) with 4 bytes of pixels, and the cases depart
    // from it. Where the format or size is at fault, enough pixel bytes follow, so a lack of data
    // cannot be what causes the refusal. In the cut-short case 2 x 2 pixels need 16 bytes and get
    // 15.
    const struct {
        const char* name;
        Bytes dib;
    } faelle[] = {
        {"header cut short", kurzer_kopf},
        {"header length beyond the data", grosse_kopflaenge},
        {"24 bits", mit_pixeln(dib_kopf(1, 2, 24), 4)},
        {"8 bits", mit_pixeln(dib_kopf(1, 2, 8), 4)},
        {"bit fields", mit_pixeln(dib_kopf(1, 2, 32, 3), 16)},
        {"top-down", mit_pixeln(dib_kopf(1, -2), 4)},
        {"odd height", mit_pixeln(dib_kopf(1, 3), 8)},
        {"width 0", mit_pixeln(dib_kopf(0, 2), 4)},
        {"wider than 256", mit_pixeln(dib_kopf(257, 2), 257 * 4)},
        {"pixels cut short", mit_pixeln(dib_kopf(2, 4), 15)},
        {"a PNG", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}},
    };
    for (const auto& f : faelle) EXPECT_FALSE(dib_zu_rgba(f.dib)) << f.name;
}

TEST(KernFenstersymbol, DieIconDateiDesProgramms) {
    // If the file cannot be opened, the stream yields no bytes, and the assertion on the directory
    // fails because an empty file is refused.
    std::ifstream ein(std::filesystem::path(ZUVO_QUELLEN) / "icons/icon.ico", std::ios::binary);
    Bytes datei{std::istreambuf_iterator<char>(ein), {}};
    auto eintraege = ico_verzeichnis(datei);
    ASSERT_TRUE(eintraege) << eintraege.fehler;
    std::vector<int> groessen;
    for (const auto& e : *eintraege) {
        groessen.push_back(e.breite);
        auto bild = dib_zu_rgba(e.daten);
        // Below 256 the images are 32-bit BMPs; the 256 one is a PNG.
        EXPECT_EQ(bool(bild), e.breite < 256) << e.breite;
        if (bild) {
            EXPECT_EQ(bild->breite, e.breite);
            EXPECT_EQ(bild->hoehe, e.breite);
        }
    }
    // Compares the order as well as the values, so adding, removing or moving an image in the icon
    // file means changing this list.
    EXPECT_EQ(groessen, (std::vector<int>{16, 20, 24, 28, 32, 40, 48, 56, 64, 72, 80, 96, 128, 256}));
    // For scales 1 to 3 the wanted sizes 32, 64, 96 and 16, 32, 48 are all in the file, so each is
    // met exactly and no larger image has to be scaled down.
    for (int s : {1, 2, 3}) {
        auto g = symbolgroessen(s);
        EXPECT_EQ(ico_eintrag_waehlen(*eintraege, g.gross)->breite, 32 * s);
        EXPECT_EQ(ico_eintrag_waehlen(*eintraege, g.klein)->breite, 16 * s);
    }
}

}  // namespace
}  // namespace zuvo
