#pragma once
// Comparing rendered frames with the reference images in tests/reference/.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/pixel_image.h"

namespace kb::test {

struct ImageDifference {
    bool same_size = false;
    double mean = 0.0;  // mean absolute channel difference, 0..255
    // Fraction of pixels with a channel off by more than the threshold whose colour is not
    // found next to the same place in the other picture.
    double differing = 0.0;
    // The most such pixels in any one tile of kCompareTile x kCompareTile pixels, and where
    // that tile's corner is: a small object missing or moved shows up here long before it
    // is a noticeable fraction of the frame.
    int worst_tile = 0;
    int worst_tile_x = 0;
    int worst_tile_y = 0;
    PixelImage picture;  // differences, brightened, over a faded copy of the reference
};

inline constexpr int kCompareTile = 16;

ImageDifference compare_images(const PixelImage& actual, const PixelImage& expected, int threshold);

// Compares with the reference rule: the same size, a channel off by more than a little in
// only a few scattered pixels (never a clump of them), and a small mean difference.
ImageDifference compare_with_reference_rule(const PixelImage& actual, const PixelImage& expected);
bool within_reference_tolerance(const ImageDifference& d);

// Passes when `actual` matches tests/reference/NAME.png within the tolerance. Otherwise
// writes NAME.actual.png and NAME.diff.png into the test output folder and says where.
// With KERBSIDE_UPDATE_REFERENCES=1 in the environment it writes the reference instead.
::testing::AssertionResult matches_reference(const PixelImage& actual, const std::string& name);
// The same with the folders given.
::testing::AssertionResult matches_reference(const PixelImage& actual, const std::string& name,
                                             const std::filesystem::path& reference_dir,
                                             const std::filesystem::path& output_dir);

}  // namespace kb::test
