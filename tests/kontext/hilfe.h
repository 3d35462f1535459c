/*
 * Reads a whole file into memory as bytes or as text, in binary mode so that nothing is converted;
 * a file that cannot be opened gives an empty result and no error.
 */
#pragma once
// Reading files for the context tests.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zuvo::test {

inline std::vector<std::uint8_t> datei_bytes(const std::filesystem::path& pfad) {
    std::ifstream ein(pfad, std::ios::binary);
    return {std::istreambuf_iterator<char>(ein), {}};
}

inline std::string datei_text(const std::filesystem::path& pfad) {
    std::ifstream ein(pfad, std::ios::binary);
    return {std::istreambuf_iterator<char>(ein), {}};
}

}  // namespace zuvo::test
