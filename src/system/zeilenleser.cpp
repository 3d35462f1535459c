// Reading a child's pipe line by line or whole.
#include <unistd.h>

#include <cerrno>

#include "system/prozess.h"

namespace zuvo::system {
namespace {

constexpr std::size_t block = 8 * 1024;

// Appends what one read gives; false at the end of the output or on an error.
bool nachlesen(int fd, std::string& puffer) {
    char stueck[block];
    ssize_t n;
    while ((n = read(fd, stueck, sizeof stueck)) < 0 && errno == EINTR) {
    }
    if (n <= 0) return false;
    puffer.append(stueck, static_cast<std::size_t>(n));
    return true;
}

}  // namespace

std::optional<std::string> zeile_lesen(Zeilenleser& leser) {
    for (;;) {
        const auto ende_der_zeile = leser.puffer.find('\n', leser.gesucht);
        if (ende_der_zeile != std::string::npos) {
            std::string zeile = leser.puffer.substr(leser.anfang, ende_der_zeile - leser.anfang);
            leser.anfang = leser.gesucht = ende_der_zeile + 1;
            return zeile;
        }
        if (leser.ende) {
            if (leser.anfang == leser.puffer.size()) return std::nullopt;
            std::string rest = leser.puffer.substr(leser.anfang);
            leser.puffer.clear();
            leser.anfang = leser.gesucht = 0;
            return rest;
        }
        // Drop the lines already given before the buffer grows.
        leser.puffer.erase(0, leser.anfang);
        leser.anfang = 0;
        leser.gesucht = leser.puffer.size();
        if (!nachlesen(leser.fd, leser.puffer)) leser.ende = true;
    }
}

std::string alles_lesen(int fd) {
    std::string text;
    while (nachlesen(fd, text)) {
    }
    return text;
}

}  // namespace zuvo::system
