#pragma once
// SHA-256 over a stream of chunks, written as lower-case hexadecimal.
#include <cstddef>
#include <memory>
#include <string>

namespace zuvo {

struct Pruefsumme {
    struct Zustand;
    std::unique_ptr<Zustand, void (*)(Zustand*)> zustand{nullptr, nullptr};
};

Pruefsumme pruefsumme_beginnen();
void pruefsumme_hinzufuegen(Pruefsumme& p, const unsigned char* daten, std::size_t laenge);
// 64 lower-case hexadecimal characters, high digit first.
std::string pruefsumme_hex(Pruefsumme& p);

}  // namespace zuvo
