#pragma once
// A streaming JSON writer: no document tree, the text grows as values are
// written. Compact form (no blank, no line break) or pretty form (one member
// or element per line, two blanks per level, "key": value).
//
//   json::Schreiber s;                 // or Schreiber{.huebsch = true}
//   json::objekt_auf(s);
//   json::schluessel(s, "id"); json::zeichenkette(s, "abc");
//   json::schluessel(s, "prozent"); json::zahl(s, 12.5);
//   json::objekt_zu(s);
//   std::string fertig = std::move(s.aus);
//
// Strings: \" \\ \b \t \n \f \r, other controls below 0x20 as \u00xx with
// lower-case hex digits, everything else (non-ASCII included) as itself.
// Doubles: shortest round-trip form, ".0" added to whole numbers, null for
// NaN and infinities.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zuvo::json {

struct Schreiber {
    std::string aus = {};
    bool huebsch = false;
    // Writer state: per open container whether it has a member yet; and
    // whether a key was just written (its value follows without a comma).
    std::vector<bool> ebenen_belegt = {};
    bool nach_schluessel = false;
};

void objekt_auf(Schreiber& s);
void objekt_zu(Schreiber& s);
void liste_auf(Schreiber& s);
void liste_zu(Schreiber& s);
void schluessel(Schreiber& s, std::string_view name);
void zeichenkette(Schreiber& s, std::string_view wert);
void wahrheitswert(Schreiber& s, bool wert);
void ganzzahl(Schreiber& s, std::int64_t wert);
void ganzzahl_ohne_vorzeichen(Schreiber& s, std::uint64_t wert);
void zahl(Schreiber& s, double wert);
void null_wert(Schreiber& s);
// A value that is already JSON text (for example a compact reply built
// elsewhere); written as it stands.
void roh_wert(Schreiber& s, std::string_view json);

// The escaped form of a string with its quotation marks, appended to `ziel`.
void zeichenkette_anhaengen(std::string& ziel, std::string_view wert);

// The position of the first byte at or after `ab` that a string cannot hold
// as itself (a control character, quotation mark or backslash), else the size.
std::size_t maskierung_suchen(std::string_view wert, std::size_t ab);

// When a JSON string starts at `pos` and is written exactly as
// zeichenkette_anhaengen writes its value, the position after its closing
// quotation mark; else npos. The bytes are not checked for valid UTF-8.
std::size_t eigene_zeichenkette(std::string_view text, std::size_t pos);

}  // namespace zuvo::json
