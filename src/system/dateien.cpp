/*
 * Reads and writes whole files through raw descriptors and reports failures as the path plus the
 * system's text. Each function closes the descriptor it opened on its error paths too.
 * datei_ersetzen builds on datei_schreiben and renames only after that has written and closed the
 * temporary file successfully.
 */
#include "system/dateien.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zuvo::system {

namespace fs = std::filesystem;

namespace {

std::string systemfehler(const fs::path& pfad, int nummer) {
    return pfad.string() + ": " + std::strerror(nummer);
}

}  // namespace

Ergebnis<std::string> datei_lesen(const fs::path& pfad) {
    int fd = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Ergebnis<std::string>::falsch(systemfehler(pfad, errno));
    std::string inhalt;
    char puffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, puffer, sizeof puffer);
        if (n > 0) {
            inhalt.append(puffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            // A read of 0 means end of file, so an empty file gives an empty string and counts as
            // success.
            break;
        } else if (errno != EINTR) {
            // close may change errno, so the number of the failed read is saved first.
            int nummer = errno;
            ::close(fd);
            return Ergebnis<std::string>::falsch(systemfehler(pfad, nummer));
        }
    }
    ::close(fd);
    return Ergebnis<std::string>::ok(std::move(inhalt));
}

Status datei_schreiben(const fs::path& pfad, std::string_view inhalt, mode_t modus) {
    int fd = ::open(pfad.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, modus);
    if (fd < 0) return Status::falsch(systemfehler(pfad, errno));
    // An existing file keeps its mode on open; the caller's mode must hold.
    if (::fchmod(fd, modus) != 0) {
        int nummer = errno;
        ::close(fd);
        return Status::falsch(systemfehler(pfad, nummer));
    }
    std::size_t geschrieben = 0;
    while (geschrieben < inhalt.size()) {
        ssize_t n = ::write(fd, inhalt.data() + geschrieben, inhalt.size() - geschrieben);
        if (n < 0) {
            if (errno == EINTR) continue;
            int nummer = errno;
            ::close(fd);
            return Status::falsch(systemfehler(pfad, nummer));
        }
        // Of 100 bytes with 60 accepted, the next round starts at offset 60 and asks for 40.
        geschrieben += static_cast<std::size_t>(n);
    }
    // close reports late write errors (e.g. a full disk on some file systems).
    if (::close(fd) != 0) return Status::falsch(systemfehler(pfad, errno));
    return gelungen();
}

Status datei_ersetzen(const fs::path& ziel, const fs::path& temp, std::string_view inhalt, mode_t modus) {
    Status s = datei_schreiben(temp, inhalt, modus);
    if (!s) return s;
    // rename swaps the name in one step, but only within one file system; `temp` on another one
    // fails here with EXDEV and `ziel` stays untouched.
    if (std::rename(temp.c_str(), ziel.c_str()) != 0) return Status::falsch(systemfehler(ziel, errno));
    return gelungen();
}

}  // namespace zuvo::system
