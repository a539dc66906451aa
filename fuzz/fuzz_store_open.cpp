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

fs::path work_file() {
    const fs::path dir = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    return dir / ("kerbside-fuzz-store-" + std::to_string(::getpid()) + ".sqlite");
}

void remove_all_of(const fs::path& file) {
    std::error_code ec;
    for (const char* side : {"", "-wal", "-shm", "-journal"}) {
        fs::remove(file.string() + side, ec);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kb::Log::get().set_console_level(kb::LogLevel::Error);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path file = work_file();
    remove_all_of(file);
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
    remove_all_of(file);
    kb::Log::get().clear();
    return 0;
}
