#pragma once
// A local HTTPS server (with a CONNECT proxy) for the download tests, with a
// certificate authority of its own made by the openssl command at start.
#include <filesystem>
#include <string>
#include <vector>

namespace zuvo::test {

struct Testserver {
    std::filesystem::path ordner;   // everything of this server lives here
    std::filesystem::path wurzel;   // files served under /datei/NAME etc.
    std::filesystem::path ca;       // the authority that signed the server's certificate
    std::filesystem::path protokoll;
    int port = 0;
    int proxyport = 0;
    int pid = 0;
};

// "" when started, else what failed.
std::string server_starten(Testserver& s);
void server_beenden(Testserver& s);

std::string adresse(const Testserver& s, const std::string& pfad);
void datei_ablegen(const Testserver& s, const std::string& name, const std::string& inhalt);
// Lines of the request log ("GET /path", "CONNECT host:port"), and clearing it.
std::vector<std::string> protokoll(const Testserver& s);
void protokoll_leeren(const Testserver& s);

std::string datei_lesen(const std::filesystem::path& p);
std::filesystem::path neuer_ordner(const std::string& name);

}  // namespace zuvo::test
