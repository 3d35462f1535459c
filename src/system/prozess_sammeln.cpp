// Runs a child to its end and keeps both of its outputs whole.
#include <poll.h>
#include <unistd.h>

#include <simdjson.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "system/prozess.h"

namespace zuvo::system {
namespace {

// Appends with room to spare behind the end: the JSON reader needs its
// padding there to read a whole output where it stands, and would copy it
// otherwise (for a channel listing some 15 MB). Grows by doubling, as append does.
void anhaengen(std::string& ziel, const char* daten, std::size_t n) {
    const std::size_t noetig = ziel.size() + n + simdjson::SIMDJSON_PADDING;
    if (noetig > ziel.capacity()) ziel.reserve(std::max(noetig, 2 * ziel.capacity()));
    ziel.append(daten, n);
}

// Reads both pipes as data comes, so that a child that fills one of them
// while we would wait on the other cannot stall. Gives 0 or the errno.
int beide_leeren(Prozess& p, Lauf& lauf) {
    char stueck[64 * 1024];
    pollfd fds[2] = {{p.ausgabe, POLLIN, 0}, {p.fehler, POLLIN, 0}};
    std::string* ziele[2] = {&lauf.ausgabe, &lauf.fehler};
    int* rohre[2] = {&p.ausgabe, &p.fehler};
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = read(fds[i].fd, stueck, sizeof stueck);
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN) continue;
                return errno;
            }
            if (n == 0) {
                rohr_schliessen(*rohre[i]);
                fds[i].fd = -1;
                continue;
            }
            anhaengen(*ziele[i], stueck, static_cast<std::size_t>(n));
        }
    }
    return 0;
}

}  // namespace

Ergebnis<Lauf> ausfuehren_und_sammeln(const Startangaben& angaben) {
    auto gestartet = prozess_starten(angaben);
    if (!gestartet) return Ergebnis<Lauf>::falsch(gestartet.fehler);
    Prozess& p = *gestartet;
    Lauf lauf;
    if (int n = beide_leeren(p, lauf)) {
        // A child we no longer read could block for ever; end it and reap it.
        prozess_toeten(p);
        prozess_ernten(p);
        return Ergebnis<Lauf>::falsch(std::system_category().message(n));
    }
    if (auto w = prozess_warten(p); !w) {
        prozess_ernten(p);
        return Ergebnis<Lauf>::falsch(w.fehler);
    }
    auto code = prozess_ernten(p);
    if (!code) return Ergebnis<Lauf>::falsch(code.fehler);
    lauf.code = *code;
    return Ergebnis<Lauf>::ok(std::move(lauf));
}

}  // namespace zuvo::system
