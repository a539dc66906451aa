// Loading the OpenGL driver ahead of the window: only a file that is there is loaded, and a
// driver folder the player chose is left to the system's loader.
#include "engine/window/driver_preload.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace kb {
namespace {

TEST(DriverPreload, LoadsOnlyAFileThatIsThere) {
    EXPECT_FALSE(DriverPreload("").started());
    EXPECT_FALSE(DriverPreload("/no/such/folder/swrast_dri.so").started());
    EXPECT_FALSE(DriverPreload(std::filesystem::temp_directory_path()).started());  // a folder
    // A real library (the C library's maths, always there) is loaded on the thread, which is
    // joined as the preload goes.
    const std::filesystem::path maths = "/lib/x86_64-linux-gnu/libm.so.6";
    if (std::filesystem::exists(maths)) {
        EXPECT_TRUE(DriverPreload(maths).started());
    }
}

TEST(DriverPreload, APlayersOwnDriverFolderIsNotGuessedAt) {
    const char* before = std::getenv("LIBGL_DRIVERS_PATH");
    const std::string kept = before != nullptr ? before : "";
    unsetenv("LIBGL_DRIVERS_PATH");
    const std::filesystem::path guessed = DriverPreload::system_driver();
    EXPECT_EQ(guessed.filename(), "swrast_dri.so");
    setenv("LIBGL_DRIVERS_PATH", "/opt/my-drivers", 1);
    EXPECT_TRUE(DriverPreload::system_driver().empty());
    if (before != nullptr) {
        setenv("LIBGL_DRIVERS_PATH", kept.c_str(), 1);
    } else {
        unsetenv("LIBGL_DRIVERS_PATH");
    }
}

}  // namespace
}  // namespace kb
