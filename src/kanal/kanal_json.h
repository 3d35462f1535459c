#pragma once
// The JSON form of the listing records: the reply of the page's channel
// command and the content of the cache file.
#include <string>
#include <string_view>
#include <vector>

#include <simdjson.h>

#include "kanal/kanal.h"
#include "system/ergebnis.h"

namespace zuvo::kanal {

// Compact JSON, keys in the records' order, an absent `anzahl` as null.
std::string kanal_serialisieren(const Kanal& kanal);
void kanal_schreiben(std::string& ziel, const Kanal& kanal);

// Whether `text` is byte for byte what kanal_serialisieren writes for a Kanal
// with this `adresse`: then it is its own reply, without being read into
// records. False for any other form of the same listing (white space, the
// array form, other key orders or escapes), which must be read and written anew.
bool in_eigener_form(std::string_view text, std::string_view adresse);

// One whole document holding a Kanal in object or array form.
Ergebnis<Kanal> kanal_deserialisieren(std::string_view text);
Ergebnis<Kanal> kanal_aus_element(simdjson::dom::element e);
// An array whose elements are each a Video (or each a Liste).
Ergebnis<std::vector<Video>> video_deserialisieren(simdjson::dom::element e);
Ergebnis<std::vector<Liste>> liste_deserialisieren(simdjson::dom::element e);

std::string_view kanal_erwartet();
std::string_view video_erwartet();
std::string_view liste_erwartet();

}  // namespace zuvo::kanal
