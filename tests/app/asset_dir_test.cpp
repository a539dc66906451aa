// Where the game finds its assets: beside its install prefix first, then the folder named by
// KERBSIDE_ASSETS, then the source tree; with none of them, a message naming every place.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/paths.h"

namespace kb {
namespace {

class AssetDir : public ::testing::Test {
  protected:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() /
               ("kerbside-assets-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
    }
    void TearDown() override {
        unsetenv("KERBSIDE_ASSETS");
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
};

TEST_F(AssetDir, TheNamedFolderComesBeforeTheSourceTreeOnlyWhenItHoldsLevels) {
    const std::filesystem::path named = root / "named";
    std::filesystem::create_directories(named);
    setenv("KERBSIDE_ASSETS", named.c_str(), 1);
    EXPECT_EQ(find_asset_dir(), std::filesystem::path(KERBSIDE_ASSET_DIR))
        << "a folder with no levels/ is passed over";
    const std::string message = missing_assets_message();
    EXPECT_NE(message.find(named.string()), std::string::npos) << message;
    EXPECT_NE(message.find(KERBSIDE_ASSET_DIR), std::string::npos) << message;

    std::filesystem::create_directories(named / "levels");
    EXPECT_EQ(find_asset_dir(), named);
    EXPECT_EQ(asset_dir(), named);
}

// A copy of the game in PREFIX/bin reads PREFIX/share/kerbside before anything else: a level
// spoiled there (and only there) is the one the level check reports.
TEST_F(AssetDir, AnInstalledGameReadsTheAssetsBesideItsPrefix) {
    const std::filesystem::path prefix = root / "prefix";
    std::filesystem::create_directories(prefix / "bin");
    std::filesystem::copy_file(KERBSIDE_BINARY, prefix / "bin" / "kerbside");
    const std::filesystem::path shared = prefix / "share" / "kerbside";
    std::filesystem::create_directories(shared);
    std::filesystem::copy(KERBSIDE_ASSET_DIR, shared, std::filesystem::copy_options::recursive);
    std::ofstream(shared / "levels" / "level07.json") << "{ not json";
    const std::filesystem::path out = root / "out.txt";
    const std::string command = "env -u KERBSIDE_ASSETS '" +
                                (prefix / "bin" / "kerbside").string() + "' --check-levels > '" +
                                out.string() + "' 2>&1";
    EXPECT_NE(std::system(command.c_str()), 0);
    std::ifstream in(out);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("level 6: ok"), std::string::npos) << text;
    EXPECT_NE(text.find((shared / "levels" / "level07.json").string()), std::string::npos) << text;
}

}  // namespace
}  // namespace kb
