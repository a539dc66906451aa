#include "render/image_compare.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace kb::test {

namespace {

// llvmpipe draws the same pixels on every run, with any number of threads; builds by
// different compilers may round a vertex the other way and move an edge by a pixel. The
// tolerance allows for that, not for a different picture: a pixel counts as off when a
// channel moves by more than kChannelThreshold and its colour is found nowhere next to the
// same place in the other picture. The frame fails when more than kMaxDiffering of its
// pixels are off, or when more than kMaxTileDiffering of them fall in one tile (a cone about
// 12 pixels tall that is missing or has moved 30 cm turns 20 or more pixels of one tile).
constexpr int kChannelThreshold = 24;
constexpr double kMaxDiffering = 0.001;
constexpr int kMaxTileDiffering = 6;
constexpr double kMaxMean = 1.0;

std::filesystem::path reference_dir() {
    return std::filesystem::path(KERBSIDE_TEST_DIR) / "reference";
}

std::filesystem::path output_dir() {
    return std::filesystem::path(KERBSIDE_TEST_OUTPUT_DIR);
}

// Whether `p` matches, within `threshold` in every channel, a pixel of `image` at (x, y) or
// next to it.
bool found_near(const Rgba8& p, const PixelImage& image, int x, int y, int threshold) {
    for (int ny = std::max(0, y - 1); ny <= std::min(image.height() - 1, y + 1); ++ny) {
        for (int nx = std::max(0, x - 1); nx <= std::min(image.width() - 1, x + 1); ++nx) {
            const Rgba8 q = image.at(nx, ny);
            if (std::abs(p.r - q.r) <= threshold && std::abs(p.g - q.g) <= threshold &&
                std::abs(p.b - q.b) <= threshold) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

ImageDifference compare_images(const PixelImage& actual, const PixelImage& expected,
                               int threshold) {
    ImageDifference d;
    d.same_size = actual.width() == expected.width() && actual.height() == expected.height();
    if (!d.same_size || actual.empty()) {
        return d;
    }
    d.picture = PixelImage(actual.width(), actual.height());
    const int tiles_x = (actual.width() + kCompareTile - 1) / kCompareTile;
    const int tiles_y = (actual.height() + kCompareTile - 1) / kCompareTile;
    std::vector<int> tiles(static_cast<std::size_t>(tiles_x) * static_cast<std::size_t>(tiles_y),
                           0);
    double sum = 0.0;
    long off = 0;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const Rgba8 a = actual.at(x, y);
            const Rgba8 e = expected.at(x, y);
            const int dr = std::abs(a.r - e.r);
            const int dg = std::abs(a.g - e.g);
            const int db = std::abs(a.b - e.b);
            sum += dr + dg + db;
            const int worst = std::max({dr, dg, db});
            // An edge that lands one pixel over (another compiler's rounding of a vertex)
            // is not a change: a pixel counts as off only when its colour is found nowhere
            // round the same place in the other picture, either way round.
            if (worst > threshold && (!found_near(a, expected, x, y, threshold) ||
                                      !found_near(e, actual, x, y, threshold))) {
                ++off;
                ++tiles[static_cast<std::size_t>(y / kCompareTile) *
                            static_cast<std::size_t>(tiles_x) +
                        static_cast<std::size_t>(x / kCompareTile)];
                d.picture.at(x, y) = {255, static_cast<std::uint8_t>(255 - std::min(worst, 255)), 0,
                                      255};
            } else {
                const auto grey = static_cast<std::uint8_t>((e.r + e.g + e.b) / 12 + 40);
                d.picture.at(x, y) = {grey, grey, grey, 255};
            }
        }
    }
    const double pixels = static_cast<double>(actual.width()) * actual.height();
    d.mean = sum / (pixels * 3.0);
    d.differing = static_cast<double>(off) / pixels;
    for (int ty = 0; ty < tiles_y; ++ty) {
        for (int tx = 0; tx < tiles_x; ++tx) {
            const int count =
                tiles[static_cast<std::size_t>(ty) * static_cast<std::size_t>(tiles_x) +
                      static_cast<std::size_t>(tx)];
            if (count > d.worst_tile) {
                d.worst_tile = count;
                d.worst_tile_x = tx * kCompareTile;
                d.worst_tile_y = ty * kCompareTile;
            }
        }
    }
    return d;
}

ImageDifference compare_with_reference_rule(const PixelImage& actual, const PixelImage& expected) {
    return compare_images(actual, expected, kChannelThreshold);
}

bool within_reference_tolerance(const ImageDifference& d) {
    return d.same_size && d.differing <= kMaxDiffering && d.worst_tile <= kMaxTileDiffering &&
           d.mean <= kMaxMean;
}

::testing::AssertionResult matches_reference(const PixelImage& actual, const std::string& name) {
    return matches_reference(actual, name, reference_dir(), output_dir());
}

::testing::AssertionResult matches_reference(const PixelImage& actual, const std::string& name,
                                             const std::filesystem::path& reference_dir,
                                             const std::filesystem::path& output_dir) {
    const auto reference = reference_dir / (name + ".png");
    const char* update = std::getenv("KERBSIDE_UPDATE_REFERENCES");
    if (update != nullptr && std::string(update) == "1") {
        std::string error;
        if (!actual.write_png(reference, &error)) {
            return ::testing::AssertionFailure() << error;
        }
        return ::testing::AssertionSuccess() << "reference written: " << reference;
    }
    std::filesystem::create_directories(output_dir);
    const auto actual_file = output_dir / (name + ".actual.png");
    const auto diff_file = output_dir / (name + ".diff.png");
    std::string error;
    const auto expected = PixelImage::load_png(reference, &error);
    if (!expected) {
        actual.write_png(actual_file);
        return ::testing::AssertionFailure()
               << error << "; this run drew " << actual_file
               << " (run with KERBSIDE_UPDATE_REFERENCES=1 to make it the reference)";
    }
    const ImageDifference d = compare_with_reference_rule(actual, *expected);
    if (within_reference_tolerance(d)) {
        std::filesystem::remove(actual_file);
        std::filesystem::remove(diff_file);
        return ::testing::AssertionSuccess();
    }
    actual.write_png(actual_file);
    if (!d.same_size) {
        return ::testing::AssertionFailure()
               << name << ": drew " << actual.width() << "x" << actual.height()
               << ", the reference is " << expected->width() << "x" << expected->height()
               << "; see " << actual_file;
    }
    d.picture.write_png(diff_file);
    return ::testing::AssertionFailure()
           << name << " differs from " << reference << ": " << d.differing * 100.0
           << "% of pixels off, " << d.worst_tile << " of them in the tile at (" << d.worst_tile_x
           << ", " << d.worst_tile_y << ") from the top left, mean difference " << d.mean
           << "; see " << actual_file << " and " << diff_file;
}

}  // namespace kb::test
