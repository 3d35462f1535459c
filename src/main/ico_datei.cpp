/*
 * Takes the bytes of an ICO file to RGBA pixels without any shared state. ico_verzeichnis checks
 * the directory and gives entries, ico_eintrag_waehlen picks one for a size from symbolgroessen,
 * and dib_zu_rgba decodes its data. Entries are views into the file's bytes, so those must outlive
 * them; only the decoded image owns its pixels.
 */
#include "main/ico_datei.h"

#include <algorithm>
#include <string>

namespace zuvo {

namespace {

// No bounds check here or in le32: callers compare the length first.
std::uint32_t le16(std::span<const std::uint8_t> d, std::size_t i) {
    return std::uint32_t(d[i]) | std::uint32_t(d[i + 1]) << 8;
}

std::uint32_t le32(std::span<const std::uint8_t> d, std::size_t i) {
    return le16(d, i) | le16(d, i + 2) << 16;
}

constexpr std::size_t kopf = 6, eintragslaenge = 16, bmp_kopf = 40;
constexpr int groesste_seite = 256;  // an ICO cannot name more
constexpr int groesstes_symbol = 128;

}  // namespace

Ergebnis<std::vector<Icoeintrag>> ico_verzeichnis(std::span<const std::uint8_t> ico) {
    using E = Ergebnis<std::vector<Icoeintrag>>;
    if (ico.size() < kopf || le16(ico, 0) != 0 || le16(ico, 2) != 1)
        return E::falsch("no icon file");
    std::size_t anzahl = le16(ico, 4);
    if (anzahl == 0) return E::falsch("icon file without images");
    // Two images, for example, need at least 6 + 2 * 16 = 38 bytes.
    if (ico.size() < kopf + anzahl * eintragslaenge)
        return E::falsch("icon directory cut short");
    std::vector<Icoeintrag> eintraege;
    for (std::size_t n = 0; n < anzahl; ++n) {
        std::size_t i = kopf + n * eintragslaenge;
        Icoeintrag e;
        // The size is a single byte, which cannot hold 256, so 0 stands for it.
        e.breite = ico[i] == 0 ? groesste_seite : ico[i];
        e.hoehe = ico[i + 1] == 0 ? groesste_seite : ico[i + 1];
        e.bits = int(le16(ico, i + 6));
        // 64 bits keep the sum below from wrapping: in 32 bits, offset 0xFFFFFFF0 plus length 0x20
        // would give 0x10 and pass the check.
        std::uint64_t laenge = le32(ico, i + 8), versatz = le32(ico, i + 12);
        if (laenge == 0 || versatz + laenge > ico.size())
            return E::falsch("icon image " + std::to_string(n) + " lies outside the file");
        e.daten = ico.subspan(std::size_t(versatz), std::size_t(laenge));
        eintraege.push_back(e);
    }
    return E::ok(std::move(eintraege));
}

// With sides 16, 32 and 48, a wish for 24 gives 32 and a wish for 64 gives 48. Among equal sizes
// the first wins. The result points into `eintraege`.
const Icoeintrag* ico_eintrag_waehlen(std::span<const Icoeintrag> eintraege, int groesse) {
    const Icoeintrag* groesser = nullptr;  // the smallest one above `groesse`
    const Icoeintrag* groesster = nullptr;
    for (const auto& e : eintraege) {
        if (e.breite != e.hoehe) continue;
        if (e.breite == groesse) return &e;
        if (e.breite > groesse && (!groesser || e.breite < groesser->breite)) groesser = &e;
        if (!groesster || e.breite > groesster->breite) groesster = &e;
    }
    return groesser ? groesser : groesster;
}

Ergebnis<Rgbabild> dib_zu_rgba(std::span<const std::uint8_t> dib) {
    using E = Ergebnis<Rgbabild>;
    if (dib.size() < bmp_kopf) return E::falsch("image header cut short");
    std::uint32_t kopflaenge = le32(dib, 0);
    auto breite = std::int32_t(le32(dib, 4));
    auto hoehe_mit_maske = std::int32_t(le32(dib, 8));
    // The upper limit also keeps the subtraction dib.size() - kopflaenge below from wrapping.
    if (kopflaenge < bmp_kopf || kopflaenge > dib.size()) return E::falsch("no BMP image");
    if (le16(dib, 12) != 1 || le16(dib, 14) != 32 || le32(dib, 16) != 0)
        return E::falsch("not an uncompressed 32-bit image");
    // The height counts the colour rows and the mask rows; a top-down image
    // (negative height) does not occur in icons.
    if (breite <= 0 || breite > groesste_seite || hoehe_mit_maske <= 0 ||
        hoehe_mit_maske % 2 != 0 || hoehe_mit_maske / 2 > groesste_seite)
        return E::falsch("image size out of range");
    int hoehe = hoehe_mit_maske / 2;
    // Four bytes a pixel make each row a multiple of four, so BMP rows carry no padding here.
    std::size_t zeile = std::size_t(breite) * 4;
    if (dib.size() - kopflaenge < zeile * std::size_t(hoehe))
        return E::falsch("image pixels cut short");

    Rgbabild bild{breite, hoehe, std::vector<std::uint8_t>(zeile * std::size_t(hoehe))};
    for (int y = 0; y < hoehe; ++y) {
        // Rows are stored bottom-up: at height 32, output row 0 comes from stored row 31.
        const std::uint8_t* quelle = dib.data() + kopflaenge + std::size_t(hoehe - 1 - y) * zeile;
        std::uint8_t* ziel = bild.pixel.data() + std::size_t(y) * zeile;
        for (std::size_t x = 0; x < zeile; x += 4) {
            // Stored as blue, green, red, alpha; swapping the first and third byte gives RGBA.
            ziel[x] = quelle[x + 2];
            ziel[x + 1] = quelle[x + 1];
            ziel[x + 2] = quelle[x];
            ziel[x + 3] = quelle[x + 3];
        }
    }
    return E::ok(std::move(bild));
}

Symbolgroessen symbolgroessen(int skalierung) {
    // A scale below 1 counts as 1. Scale 2 gives 64 and 32; from 4 on the big icon stays at 128.
    int s = std::max(skalierung, 1);
    return {std::min(32 * s, groesstes_symbol), std::min(16 * s, groesstes_symbol)};
}

}  // namespace zuvo
