// Times the folder scan against find(1) on a tree of 100,000 files in 1,000
// folders and prints both medians and their ratio (scan / find).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "laden/vorhanden.h"

namespace fs = std::filesystem;
using Uhr = std::chrono::steady_clock;

namespace {

// 10 * 100 * 100 gives the 100,000 files. The odd number of runs gives the sorted times a true
// middle element.
constexpr int gruppen = 10, ordner_je_gruppe = 100, dateien_je_ordner = 100, laeufe = 7;

// Writes n in base 64 from the right and pads with 'A', the digit zero, so different numbers give
// different ids: 66 leaves 2 ('C'), then 1 ('B'), giving "AAAAAAAAABC".
std::string id_fuer(int n) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string id(11, 'A');
    for (int i = 10; i >= 0 && n > 0; --i, n /= 64) id[i] = alphabet[n % 64];
    return id;
}

// Every other file looks like a download, the rest are side files.
void baum_anlegen(const fs::path& wurzel) {
    // Runs on across the folders, so no id occurs twice and the expected count needs no allowance
    // for duplicates.
    int n = 0;
    for (int g = 0; g < gruppen; ++g)
        for (int o = 0; o < ordner_je_gruppe; ++o) {
            const fs::path ordner = wurzel / ("gruppe " + std::to_string(g)) / ("Ordner " + std::to_string(o));
            fs::create_directories(ordner);
            for (int d = 0; d < dateien_je_ordner; ++d, ++n) {
                const std::string name = d % 2 == 0
                    ? "2024-05-01 Ein Titel von einiger Laenge " + std::to_string(n) + " [" + id_fuer(n) + "].mkv"
                    : "Notiz " + std::to_string(n) + ".txt";
                std::ofstream(ordner / name);
            }
        }
}

template <class F>
double median_ms(F f) {
    std::vector<double> zeiten;
    for (int i = 0; i < laeufe; ++i) {
        const auto start = Uhr::now();
        f();
        zeiten.push_back(std::chrono::duration<double, std::milli>(Uhr::now() - start).count());
    }
    std::sort(zeiten.begin(), zeiten.end());
    // With seven runs this is index 3, the fourth smallest time, so a single slow run does not
    // shift the result.
    return zeiten[zeiten.size() / 2];
}

}  // namespace

int main() {
    const fs::path wurzel = fs::temp_directory_path() / ("zuvo-bench-" + std::to_string(std::random_device{}()));
    baum_anlegen(wurzel);
    std::size_t gefunden = 0;
    // Discarding the output keeps the cost of printing 100,000 paths out of the measured time.
    const std::string find_befehl = "find '" + wurzel.string() + "' >/dev/null";
    // One untimed run of each, so both start with a warm cache.
    gefunden = zuvo::vorhandene_suchen(wurzel).size();
    if (std::system(find_befehl.c_str()) != 0) return 1;
    const double scan = median_ms([&] { gefunden = zuvo::vorhandene_suchen(wurzel).size(); });
    // This time includes starting a shell and the find process, not just the walk.
    const double find = median_ms([&] { (void)std::system(find_befehl.c_str()); });
    fs::remove_all(wurzel);
    std::printf("ids found: %zu (expected %d)\n", gefunden, gruppen * ordner_je_gruppe * dateien_je_ordner / 2);
    std::printf("vorhandene_suchen: %.1f ms, find: %.1f ms (median of %d runs)\n", scan, find, laeufe);
    std::printf("ratio: %.2f (target <= 1.5)\n", scan / find);
    // The exit code depends on the count alone, 50,000 ids; a ratio above the target is printed
    // but does not fail the run.
    return gefunden == static_cast<std::size_t>(gruppen * ordner_je_gruppe * dateien_je_ordner / 2) ? 0 : 1;
}
