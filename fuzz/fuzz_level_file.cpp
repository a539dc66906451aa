// Fuzzes the level loader: any bytes are either a layout or a LevelFileError, never a crash,
// a hang or another exception.
#include <cstddef>
#include <cstdint>
#include <string>

#include "levels/level_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        kb::parse_level_text(text, "fuzz.json", 0);
    } catch (const kb::LevelFileError&) {
    }
    return 0;
}
