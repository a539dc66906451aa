#pragma once
// An RGBA image with 8 bits per channel, rows from the top: textures, screenshots and the
// images compared by the reference-image tests.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kb {

struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba8&) const = default;
};

class PixelImage {
  public:
    PixelImage() = default;
    PixelImage(int width, int height, Rgba8 fill = {});

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    Rgba8& at(int x, int y) { return pixels_[index(x, y)]; }
    const Rgba8& at(int x, int y) const { return pixels_[index(x, y)]; }
    const std::vector<Rgba8>& pixels() const { return pixels_; }
    std::vector<Rgba8>& pixels() { return pixels_; }

    // Writes a PNG. Returns false and sets `error` (what went wrong, with the path) if the
    // file cannot be written.
    bool write_png(const std::filesystem::path& path, std::string* error = nullptr) const;
    // Reads a PNG (any channel count is widened to RGBA); nothing if it cannot be read.
    static std::optional<PixelImage> load_png(const std::filesystem::path& path,
                                              std::string* error = nullptr);

  private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }
    int width_ = 0;
    int height_ = 0;
    std::vector<Rgba8> pixels_;
};

}  // namespace kb
