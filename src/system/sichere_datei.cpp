/*
 * Reads a whole regular file into a string, and replaces a file by way of a temporary sibling. One
 * helper turns errno into the text of a failed result, and open and read are repeated when a
 * signal interrupts them. The replacement depends on its order: set the mode, write, fsync, close,
 * rename.
 */
#include "system/sichere_datei.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "system/datei.h"

namespace zuvo::system {

namespace {

std::string systemtext(int nummer) { return std::strerror(nummer); }

}  // namespace

Ergebnis<std::string> regulaere_datei_lesen(const std::filesystem::path& pfad) {
    // The system would read only up to a NUL, which names another file.
    if (pfad.native().find('\0') != std::string::npos) return Ergebnis<std::string>::falsch(systemtext(EINVAL));
    int fd;
    do {
        fd = ::open(pfad.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return Ergebnis<std::string>::falsch(systemtext(errno));
    Datei datei(fd);
    struct stat info {};
    // Asks the opened descriptor, not the path, so the file examined is the one read even if the
    // path is replaced in between.
    if (::fstat(fd, &info) != 0) return Ergebnis<std::string>::falsch(systemtext(errno));
    if (!S_ISREG(info.st_mode)) return Ergebnis<std::string>::falsch("keine reguläre Datei");

    std::string inhalt;
    char puffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, puffer, sizeof puffer);
        // A read may give fewer bytes than the buffer holds, so only 0 ends the loop.
        if (n > 0) {
            inhalt.append(puffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            return Ergebnis<std::string>::falsch(systemtext(errno));
        }
    }
    return Ergebnis<std::string>::ok(std::move(inhalt));
}

Status privat_ersetzen(const std::filesystem::path& ziel, std::string_view inhalt) {
    std::filesystem::path temp = ziel;
    temp += ".tmp";
    int fd;
    do {
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return Status::falsch(systemtext(errno));
    Datei datei(fd);
    // The error number comes in as an argument and is thus taken before unlink, which may
    // overwrite errno.
    auto aufgeben = [&](int nummer) {
        ::unlink(temp.c_str());
        return Status::falsch(systemtext(nummer));
    };
    // A temporary file left by an earlier run may have another mode.
    if (::fchmod(fd, 0600) != 0) return aufgeben(errno);
    if (Status s = datei_schreiben(datei, inhalt.data(), inhalt.size()); !s) {
        ::unlink(temp.c_str());
        return s;
    }
    // The content has to be on disk before the rename, or a crash could leave `ziel` naming an
    // incomplete file.
    if (::fsync(fd) != 0) return aufgeben(errno);
    if (Status s = datei_schliessen(datei); !s) {
        ::unlink(temp.c_str());
        return s;
    }
    if (std::rename(temp.c_str(), ziel.c_str()) != 0) return aufgeben(errno);
    return gelungen();
}

void datei_entfernen(const std::filesystem::path& pfad) { ::unlink(pfad.c_str()); }

}  // namespace zuvo::system
