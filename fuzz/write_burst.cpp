// Crash safety of saved progress, for a kill -9 harness:
//   kerbside_write_burst write FILE   saves "n" = 1, 2, 3 ... as fast as it can, printing each
//                                     number once its write has returned
//   kerbside_write_burst writer FILE  the same through the store's writer thread: each number
//                                     is printed once the writer has saved it
//   kerbside_write_burst check FILE   opens the save (checked read-only first) and prints "n"
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "engine/core/log.h"
#include "engine/store/store.h"

int main(int argc, char** argv) {
    const bool writer = argc == 3 && std::strcmp(argv[1], "writer") == 0;
    if (argc != 3 ||
        (std::strcmp(argv[1], "write") != 0 && std::strcmp(argv[1], "check") != 0 && !writer)) {
        std::fprintf(stderr, "usage: kerbside_write_burst write|writer|check FILE\n");
        return 2;
    }
    kb::Log::get().set_console_level(kb::LogLevel::Error);
    try {
        auto store = kb::Store::open(argv[2]);
        if (std::strcmp(argv[1], "check") == 0) {
            std::printf("%d\n", store->read("n"));
            return 0;
        }
        if (writer) {
            store->set_keep_failed_writes(true);
            store->start_writer();
        }
        for (int n = store->read("n") + 1;; ++n) {
            // Every other write goes with a second key, as a purchase does.
            if (n % 2 == 0) {
                store->write_all({{"n", n}, {"pair", n}});
            } else {
                store->write("n", n);
            }
            if (writer && !store->flush(60000)) {
                std::fprintf(stderr, "not saved: %s\n", store->problem().c_str());
                return 1;
            }
            std::printf("%d\n", n);
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
