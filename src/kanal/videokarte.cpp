#include "kanal/videokarte.h"

#include <cstring>

namespace zuvo::kanal {

namespace {

// Video ids are 11 bytes: one word and a rest, each mixed in by a multiply.
std::uint64_t streuwert(std::string_view id) {
    constexpr std::uint64_t faktor = 0x9e3779b97f4a7c15u;
    std::uint64_t h = id.size() * faktor;
    std::size_t i = 0;
    for (; i + 8 <= id.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, id.data() + i, 8);
        h = (h ^ w) * faktor;
        h ^= h >> 29;
    }
    std::uint64_t rest = 0;
    std::memcpy(&rest, id.data() + i, id.size() - i);
    h = (h ^ rest) * faktor;
    return h ^ (h >> 32);
}

// The first slot of `id`'s probe sequence that is free or holds it.
std::size_t platz_suchen(const Videokarte& karte, std::string_view id) {
    const std::size_t maske = karte.plaetze.size() - 1;
    for (std::size_t i = streuwert(id) & maske;; i = (i + 1) & maske) {
        const std::uint32_t p = karte.plaetze[i];
        if (p == 0) return i;
        if (p != Videokarte::entnommen && karte.werte[p - 1].id == id) return i;
    }
}

// A table of `groesse` slots (a power of two) for the videos not taken out.
void neu_verteilen(Videokarte& karte, std::size_t groesse) {
    std::vector<std::uint32_t> alt(groesse, 0);
    alt.swap(karte.plaetze);
    for (std::uint32_t p : alt)
        if (p != 0 && p != Videokarte::entnommen)
            karte.plaetze[platz_suchen(karte, karte.werte[p - 1].id)] = p;
}

}  // namespace

void videokarte_reservieren(Videokarte& karte, std::size_t anzahl) {
    karte.werte.reserve(anzahl);
    std::size_t groesse = 16;
    while (groesse < 2 * anzahl) groesse *= 2;
    if (groesse > karte.plaetze.size()) neu_verteilen(karte, groesse);
}

std::pair<Video*, bool> video_platz(Videokarte& karte, std::string_view id) {
    // Taken-out slots count as occupied until the next growth.
    if (2 * (karte.werte.size() + 1) > karte.plaetze.size())
        neu_verteilen(karte, karte.plaetze.empty() ? 16 : 2 * karte.plaetze.size());
    const std::size_t i = platz_suchen(karte, id);
    if (karte.plaetze[i] != 0) return {&karte.werte[karte.plaetze[i] - 1], false};
    Video& v = karte.werte.emplace_back();
    v.id = id;
    karte.plaetze[i] = static_cast<std::uint32_t>(karte.werte.size());
    return {&v, true};
}

Video* video_entnehmen(Videokarte& karte, std::string_view id) {
    if (karte.plaetze.empty()) return nullptr;
    const std::size_t i = platz_suchen(karte, id);
    if (karte.plaetze[i] == 0) return nullptr;
    Video* v = &karte.werte[karte.plaetze[i] - 1];
    karte.plaetze[i] = Videokarte::entnommen;
    return v;
}

}  // namespace zuvo::kanal
