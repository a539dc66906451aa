// Writes the game's icon (engine/window/game_icon.cpp, the picture the window carries) into
// an icon theme. Writes one PNG per size: draw_icon OUT_DIR SIZE...
// (OUT_DIR/SIZExSIZE/apps/kerbside.png, the layout of an icon theme).
#include <stb/stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/window/game_icon.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: draw_icon OUT_DIR SIZE...\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 8 || size > 1024) {
            std::fprintf(stderr, "draw_icon: %s is not a size from 8 to 1024\n", argv[i]);
            return 2;
        }
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path folder = root / name / "apps";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        const std::filesystem::path file = folder / "kerbside.png";
        const std::vector<unsigned char> pixels = kb::draw_game_icon(size);
        if (stbi_write_png(file.c_str(), size, size, 4, pixels.data(), size * 4) == 0) {
            std::fprintf(stderr, "draw_icon: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
