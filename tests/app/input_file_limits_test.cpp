// Files the game is handed that cannot mislead it: a level file too large to be a level, and
// a pipe or device where the save should be, are refused at once (never read whole, never
// waited on) with a message.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "engine/store/progress_file.h"
#include "engine/store/store.h"
#include "levels/level_file.h"

namespace kb {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Hands the loaders files that are not what they claim to be and expects a prompt refusal with a
// clear message. Each test works in its own temporary folder, which is removed afterwards. The
// save is tried twice, through open_progress in this process and then through the real game
// binary.
class InputFileLimits : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        dir_ = fs::temp_directory_path() /
               ("kerbside-limits-" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // The error code overload keeps a failed removal from throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

TEST_F(InputFileLimits, ALevelFileOver1MiBIsRefused) {
    const fs::path file = dir_ / "level01.json";
    // The two braces around the padding make the file two bytes longer than the limit.
    std::ofstream(file) << "{" << std::string(kMaxLevelFileBytes, ' ') << "}";
    try {
        load_level_file(file, 1);
        ADD_FAILURE() << "the level was read";
    } catch (const LevelFileError& e) {
        EXPECT_THAT(e.what(), HasSubstr("larger than 1 MiB"));
    }
}

TEST_F(InputFileLimits, APipeOrDeviceAsTheSaveIsRefusedAndTheGameSaysWhy) {
    const fs::path save = dir_ / kProgressFileName;
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "pipe" : "device");
        // The second pass needs the name free, since a symlink cannot be created over the pipe
        // left by the first.
        fs::remove(save);
        if (pipe) {
            ASSERT_EQ(::mkfifo(save.c_str(), 0644), 0);
        } else {
            // This device never reaches an end, so reading it whole would never finish.
            fs::create_symlink("/dev/zero", save);
        }
        try {
            open_progress(dir_);
            ADD_FAILURE() << "the save was opened";
        } catch (const StoreOpenError& e) {
            EXPECT_THAT(e.what(), HasSubstr("not a regular file"));
        }
        // If the game hung on the save, timeout would stop it after 20 seconds and exit with 124,
        // which the check for 1 tells apart from a refusal.
        const std::string command = "exec env XDG_STATE_HOME='" + (dir_ / "state").string() +
                                    "' timeout 20 " + KERBSIDE_BINARY +
                                    " --headless --frames 1 --log-level error --data-dir '" +
                                    dir_.string() + "' 2>'" + (dir_ / "err").string() + "'";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        std::ifstream err(dir_ / "err");
        const std::string said((std::istreambuf_iterator<char>(err)), {});
        EXPECT_THAT(said, HasSubstr("not a regular file"));
    }
}

}  // namespace
}  // namespace kb
