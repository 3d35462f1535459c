/*
 * Makes a throwaway certificate authority and server certificate with openssl, then runs a Python
 * HTTPS server in the background and learns its two ports and process id from a port file. A
 * `Testserver` carries that state: server_starten fills it, the helpers for addresses, served
 * files and the log read it, and server_beenden kills the process and deletes the folder.
 */
#include "testserver.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace zuvo::test {

namespace fs = std::filesystem;

namespace {

bool ausfuehren(const std::string& befehl) { return std::system(befehl.c_str()) == 0; }

std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

}  // namespace

fs::path neuer_ordner(const std::string& name) {
    std::random_device zufall;
    // Two random numbers in the name keep the folders of parallel or repeated runs apart.
    const fs::path p = fs::temp_directory_path() /
                       ("zuvo-" + name + "-" + std::to_string(zufall()) + std::to_string(zufall()));
    fs::create_directories(p);
    return p;
}

std::string server_starten(Testserver& s) {
    s.ordner = neuer_ordner("server");
    s.wurzel = s.ordner / "wurzel";
    fs::create_directories(s.wurzel);
    s.ca = s.ordner / "ca.pem";
    s.protokoll = s.ordner / "protokoll.txt";
    std::ofstream(s.protokoll).flush();

    const fs::path o = s.ordner;
    std::ofstream(o / "san.cnf") << "subjectAltName=IP:127.0.0.1,DNS:localhost\n";
    const std::string still = " >/dev/null 2>&1";
    if (!ausfuehren("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Zuvo Test-CA' -keyout " +
                           q(o / "ca.key") + " -out " + q(s.ca) + still)) return "openssl failed";
    if (!ausfuehren("openssl req -newkey rsa:2048 -nodes -subj '/CN=127.0.0.1' -keyout " +
                           q(o / "server.key") + " -out " + q(o / "server.csr") + still)) return "openssl failed";
    if (!ausfuehren("openssl x509 -req -days 2 -in " + q(o / "server.csr") + " -CA " + q(s.ca) +
                           " -CAkey " + q(o / "ca.key") + " -CAcreateserial -extfile " + q(o / "san.cnf") +
                           " -out " + q(o / "server.pem") + still)) return "openssl failed";

    // Resolved in this process, since inside the shell command /proc/self would name another one.
    const std::string eltern = fs::read_symlink("/proc/self").string();
    // The trailing & lets the shell return without waiting, so a Python failure shows later, when
    // the port file is missing or cannot be read.
    if (!ausfuehren("python3 " + q(fs::path(ZUVO_QUELLEN) / "tests/werkzeuge/testserver.py") +
                           " --wurzel " + q(s.wurzel) + " --zertifikat " + q(o / "server.pem") +
                           " --schluessel " + q(o / "server.key") + " --portdatei " + q(o / "port") +
                           " --protokoll " + q(s.protokoll) + " --eltern " + eltern + " </dev/null " +
                           still + " &")) return "python3 failed";
    // Waits about 5 s at most (200 x 25 ms).
    for (int i = 0; i < 200 && !fs::exists(o / "port"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::ifstream ports(o / "port");
    if (!(ports >> s.port >> s.proxyport >> s.pid)) return "the test server did not start";
    return {};
}

void server_beenden(Testserver& s) {
    // `pid` is still 0 if no port file appeared, and `kill 0` would signal the caller's whole
    // process group.
    if (s.pid > 0) ausfuehren("kill " + std::to_string(s.pid));
    std::error_code egal;
    if (!s.ordner.empty()) fs::remove_all(s.ordner, egal);
}

std::string adresse(const Testserver& s, const std::string& pfad) {
    return "https://127.0.0.1:" + std::to_string(s.port) + pfad;
}

void datei_ablegen(const Testserver& s, const std::string& name, const std::string& inhalt) {
    std::ofstream(s.wurzel / name, std::ios::binary) << inhalt;
}

std::vector<std::string> protokoll(const Testserver& s) {
    std::ifstream ein(s.protokoll);
    std::vector<std::string> zeilen;
    for (std::string z; std::getline(ein, z);) zeilen.push_back(z);
    return zeilen;
}

void protokoll_leeren(const Testserver& s) { std::ofstream(s.protokoll).flush(); }

// A missing file gives the same empty text as an empty one.
std::string datei_lesen(const fs::path& p) {
    std::ifstream ein(p, std::ios::binary);
    std::ostringstream s;
    s << ein.rdbuf();
    return s.str();
}

}  // namespace zuvo::test
