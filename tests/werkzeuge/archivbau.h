#pragma once
// Package archives built in memory for the tests.
#include <string>
#include <vector>

namespace zuvo::test {

struct Eintrag {
    enum class Art { Datei, Ordner, Verweis };
    std::string name;
    std::string inhalt;  // the link target for Verweis
    Art art = Art::Datei;
};

// Members stored uncompressed when `gespeichert`, so a test can damage their bytes.
std::string zip_bauen(const std::vector<Eintrag>& eintraege, bool gespeichert = false);
std::string tar_xz_bauen(const std::vector<Eintrag>& eintraege);

}  // namespace zuvo::test
