#pragma once
// Reading the program's icon file: its directory, the choice of an image by
// size, and the decoding of a 32-bit BMP image to RGBA. Pure functions; the
// build tool uses them as well as the window-icon plug-in.
#include <cstdint>
#include <span>
#include <vector>

#include "system/ergebnis.h"

namespace zuvo {

struct Icoeintrag {
    int breite = 0, hoehe = 0;  // pixels; 0 in the file means 256
    int bits = 0;               // colour depth named by the directory
    std::span<const std::uint8_t> daten;  // the image: a BMP without file header, or a PNG
};

// Every entry of the directory; an error when the header, the directory or an
// image's byte range does not fit the file.
Ergebnis<std::vector<Icoeintrag>> ico_verzeichnis(std::span<const std::uint8_t> ico);

// The square entry of exactly `groesse` pixels, else the nearest larger one,
// else the largest; nullptr when there is no square entry.
const Icoeintrag* ico_eintrag_waehlen(std::span<const Icoeintrag> eintraege, int groesse);

struct Rgbabild {
    int breite = 0, hoehe = 0;
    std::vector<std::uint8_t> pixel;  // red, green, blue, alpha; rows from top to bottom
};

// A 32-bit uncompressed BMP image of an icon (rows bottom-up, the height field
// counting the AND mask too, which is ignored); anything else is an error.
Ergebnis<Rgbabild> dib_zu_rgba(std::span<const std::uint8_t> dib);

struct Symbolgroessen {
    int gross = 32, klein = 16;
};

// Big 32 and small 16 pixels times the scale factor, at most 128: GDK drops
// larger icons from a window's icon list.
Symbolgroessen symbolgroessen(int skalierung);

}  // namespace zuvo
