#pragma once
// Whole files as bytes, for tests that check a save is left exactly as it was.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kb::test {

inline std::string read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

}  // namespace kb::test
