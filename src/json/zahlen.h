#pragma once
// Numbers beyond the parser's ranges. simdjson refuses a whole document that
// holds an integer outside the 64-bit ranges or a number that overflows a
// double (1e400); where a reader takes "any number", such a value should
// count as its double value instead.
#include <optional>
#include <string>
#include <string_view>

namespace zuvo::json {

// The text with every such number written as its double value in exponent
// form (an integer of 30 digits as 1.2345678901234568e+29; an overflow as the
// largest finite double of its sign, as JSON has no infinity), or nullopt when
// the text holds none. Strings and everything else stay byte for byte; a
// malformed number stays too, so the document still fails on it.
std::optional<std::string> zahlen_in_reichweite(std::string_view text);

}  // namespace zuvo::json
