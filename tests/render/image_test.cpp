// PNG files of images: written and read back unchanged; failures say why.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/pixel_image.h"

namespace kb {
namespace {

// The one pixel set apart from the fill differs in every channel, alpha included, and sits at the
// far corner of an uneven 3x2 image, so swapped channels, swapped axes or a dropped alpha would
// show when the pixels are compared.
TEST(ImageFiles, RoundTripAndReportFailures) {
    const auto dir = std::filesystem::temp_directory_path() / "kerbside-image-test";
    std::filesystem::create_directories(dir);
    PixelImage image(3, 2, {10, 20, 30, 255});
    image.at(2, 1) = {250, 0, 128, 100};
    std::string error;
    ASSERT_TRUE(image.write_png(dir / "a.png", &error)) << error;
    const auto back = PixelImage::load_png(dir / "a.png", &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->pixels(), image.pixels());

    // Neither folder exists: writing has to fail rather than create them, and the message has to
    // name the file.
    EXPECT_FALSE(image.write_png(dir / "no" / "such" / "folder.png", &error));
    EXPECT_NE(error.find("folder.png"), std::string::npos) << error;
    // An image with no pixels is refused and must leave no file behind.
    EXPECT_FALSE(PixelImage().write_png(dir / "empty.png", &error));
    EXPECT_FALSE(std::filesystem::exists(dir / "empty.png"));
    EXPECT_FALSE(PixelImage::load_png(dir / "missing.png", &error));
    EXPECT_NE(error.find("missing.png"), std::string::npos);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kb
