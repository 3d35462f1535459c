/*
 * Keeps one process-wide copy of the command line behind a mutex; readers receive their own copy,
 * so no reference outlives the lock.
 */
#include "system/argumente.h"

#include <mutex>

namespace zuvo::system {

namespace {

std::mutex sperre;
std::vector<std::string> gemerkt;

}  // namespace

void argumente_merken(int argc, char** argv) {
    std::vector<std::string> kopie;
    for (int i = 0; i < argc && argv[i]; ++i) kopie.emplace_back(argv[i]);
    std::lock_guard l(sperre);
    gemerkt = std::move(kopie);
}

std::vector<std::string> argumente() {
    std::lock_guard l(sperre);
    return gemerkt;
}

}  // namespace zuvo::system
