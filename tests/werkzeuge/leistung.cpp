// Downloads a 200 MB package from the local HTTPS server with digest and file
// writing, and `curl -o` of the same address in the same run; prints the ratio.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <random>

#include "testserver.h"
#include "werkzeuge/holen.h"
#include "werkzeuge/pruefsumme.h"

namespace fs = std::filesystem;
using Uhr = std::chrono::steady_clock;

// The digest and the test content are prepared before the clock starts, so each round times just
// the download, the check and the file writing.
int main() {
    zuvo::test::Testserver server;
    if (auto f = zuvo::test::server_starten(server); !f.empty()) {
        std::fprintf(stderr, "%s\n", f.c_str());
        return 1;
    }
    constexpr std::size_t GROESSE = 200'000'000;
    std::string inhalt(GROESSE, '\0');
    std::mt19937_64 gen(7);
    // Fills eight bytes per step. 200,000,000 is divisible by 8, so no zero bytes remain at the
    // end.
    for (std::size_t i = 0; i + 8 <= GROESSE; i += 8) {
        const auto w = gen();
        std::memcpy(&inhalt[i], &w, 8);
    }
    zuvo::test::datei_ablegen(server, "gross", inhalt);
    zuvo::Pruefsumme p = zuvo::pruefsumme_beginnen();
    zuvo::pruefsumme_hinzufuegen(p, reinterpret_cast<const unsigned char*>(inhalt.data()), GROESSE);
    const std::string adresse = zuvo::test::adresse(server, "/datei/gross");
    const zuvo::Paket paket{"gross 1", adresse, zuvo::pruefsumme_hex(p), {}, "gross",
                            zuvo::Archivart::Keins};
    inhalt = {};

    // Starting values far above any real run, so the first round replaces them.
    double beste_eigen = 1e9, beste_curl = 1e9;
    for (int runde = 0; runde < 5; ++runde) {
        // A new folder for each round: a file already in place would make `werkzeuge_holen` return
        // without downloading.
        const fs::path daten = zuvo::test::neuer_ordner("leistung");
        auto start = Uhr::now();
        const zuvo::Status s = zuvo::werkzeuge_holen(daten, {&paket, 1}, server.ca,
                                                     [](const std::string&, auto, auto) {});
        const double eigen = std::chrono::duration<double>(Uhr::now() - start).count();
        if (!s) {
            std::fprintf(stderr, "%s\n", s.fehler.c_str());
            return 1;
        }
        start = Uhr::now();
        // Uses the same address and authority file as above. The single quotes keep each path in
        // one piece for the shell, and curl's time includes starting the shell and the process.
        const std::string befehl = "curl -s -o '" + (daten / "curl").string() + "' --cacert '" +
                                   server.ca.string() + "' '" + adresse + "'";
        if (std::system(befehl.c_str()) != 0) return 1;
        const double curl = std::chrono::duration<double>(Uhr::now() - start).count();
        std::printf("Runde %d: eigen %.3f s, curl %.3f s\n", runde + 1, eigen, curl);
        beste_eigen = std::min(beste_eigen, eigen);
        beste_curl = std::min(beste_curl, curl);
        // Removes both copies, about 400 MB per round.
        fs::remove_all(daten);
    }
    // Speed is the inverse of time, so curl's time stands on top: 0.50 s for curl against 0.40 s
    // gives 1.25, and values above 1 mean this program was faster.
    std::printf("Verhaeltnis (Geschwindigkeit eigen / curl, beste Runden): %.2f\n",
                beste_curl / beste_eigen);
    zuvo::test::server_beenden(server);
    return 0;
}
