// Fuzzes opening saved progress: any file is opened as a save or refused with a
// StoreOpenError, never a crash; a refused file is left byte for byte as it was, and an
// opened one takes a write and opens again with it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/log.h"
#include "engine/store/store.h"

namespace {

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fuzzer's own folder: $KERBSIDE_FUZZ_DIR where set (the test command makes one in memory
// and removes it after), else a new one in /dev/shm or the temporary folder. The store keeps
// copies of the saves it cannot use beside them (under dated names), so each input's files
// are all in the one folder, which is emptied before every input and after it.
const fs::path& work_folder() {
    static const fs::path folder = [] {
        if (const char* given = std::getenv("KERBSIDE_FUZZ_DIR"); given != nullptr && *given) {
            return fs::path(given);
        }
        const fs::path base =
            fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "kerbside-fuzz-store-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();  // no folder to work in
        }
        return fs::path(pattern);
    }();
    return folder;
}

void empty_folder() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(work_folder(), ec)) {
        fs::remove_all(entry.path(), ec);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kb::Log::get().set_console_level(kb::LogLevel::Error);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path file = work_folder() / "progress.sqlite";
    empty_folder();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(file, std::ios::binary);
        out << bytes;
    }
    try {
        auto store = kb::Store::open(file);
        store->write("fuzz", 7);
        store.reset();
        if (kb::Store::open(file)->read("fuzz") != 7) {
            std::abort();  // an opened save lost a write
        }
    } catch (const kb::StoreOpenError&) {
        if (read_bytes(file) != bytes) {
            std::abort();  // a refused file was changed
        }
    } catch (const kb::StoreWriteError&) {
        // A save that opens but refuses writes (one only a newer format may write, say) is
        // reported as a refused write, which the game keeps waiting and shows the player.
    }
    empty_folder();
    kb::Log::get().clear();
    return 0;
}
