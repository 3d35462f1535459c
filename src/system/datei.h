#pragma once
// Files opened by descriptor, for streaming writes and for readers that take
// a descriptor. Errors carry the system's own text.
#include <cstddef>
#include <filesystem>

#include "system/ergebnis.h"

namespace zuvo::system {

// An open descriptor; closed by its destructor unless closed before.
struct Datei {
    int fd = -1;

    Datei() = default;
    explicit Datei(int f) : fd(f) {}
    Datei(Datei&& o) noexcept : fd(o.fd) { o.fd = -1; }
    Datei& operator=(Datei&& o) noexcept;
    Datei(const Datei&) = delete;
    Datei& operator=(const Datei&) = delete;
    ~Datei();
};

// Creates the file, or empties an existing one, for writing.
Ergebnis<Datei> datei_anlegen(const std::filesystem::path& pfad);
Ergebnis<Datei> datei_zum_lesen(const std::filesystem::path& pfad);

// Writes everything; an interrupted or partial write is continued.
Status datei_schreiben(Datei& d, const void* daten, std::size_t laenge);

// Closes and reports the error a delayed write may show only here.
Status datei_schliessen(Datei& d);

}  // namespace zuvo::system
