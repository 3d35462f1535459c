/*
 * Wraps POSIX descriptors in the move-only Datei, where an fd of -1 means nothing is held. Both
 * ways of opening go through oeffnen, which retries on EINTR. Writing leaves the descriptor open;
 * datei_schliessen then ends it with a status, which the destructor could not report.
 */
#include "system/datei.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zuvo::system {

namespace {
std::string systemtext() { return std::strerror(errno); }

Ergebnis<Datei> oeffnen(const std::filesystem::path& pfad, int art) {
    int fd;
    do {
        fd = ::open(pfad.c_str(), art | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return Ergebnis<Datei>::falsch(systemtext());
    return Ergebnis<Datei>::ok(Datei(fd));
}
}  // namespace

Datei& Datei::operator=(Datei&& o) noexcept {
    if (this != &o) {
        if (fd >= 0) ::close(fd);
        fd = o.fd;
        // With -1 in the source, its destructor cannot close the descriptor that now belongs here.
        o.fd = -1;
    }
    return *this;
}

Datei::~Datei() {
    if (fd >= 0) ::close(fd);
}

Ergebnis<Datei> datei_anlegen(const std::filesystem::path& pfad) {
    return oeffnen(pfad, O_WRONLY | O_CREAT | O_TRUNC);
}

Ergebnis<Datei> datei_zum_lesen(const std::filesystem::path& pfad) {
    return oeffnen(pfad, O_RDONLY);
}

Status datei_schreiben(Datei& d, const void* daten, std::size_t laenge) {
    const char* rest = static_cast<const char*>(daten);
    while (laenge > 0) {
        const ssize_t n = ::write(d.fd, rest, laenge);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Status::falsch(systemtext());
        }
        // After a short write only the rest is sent: of 10 bytes with 4 accepted, 6 remain,
        // starting at offset 4.
        rest += n;
        laenge -= static_cast<std::size_t>(n);
    }
    return gelungen();
}

Status datei_schliessen(Datei& d) {
    const int fd = d.fd;
    d.fd = -1;
    // After a failed close the descriptor is gone on Linux: never close twice.
    if (::close(fd) < 0 && errno != EINTR) return Status::falsch(systemtext());
    return gelungen();
}

}  // namespace zuvo::system
