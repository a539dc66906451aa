#pragma once
// An SQLite file layer over the real one that can be told to refuse every write as a full
// disk would, so tests see the exact errors the store meets on a machine out of space.
#include <string>

namespace kb::test {

class FailingVfs {
  public:
    // Registers the layer (once per process) under kName.
    FailingVfs();
    ~FailingVfs();
    FailingVfs(const FailingVfs&) = delete;
    FailingVfs& operator=(const FailingVfs&) = delete;

    static constexpr const char* kName = "kerbside-failing";

    // While full, every write, truncate and sync of a file reports SQLITE_FULL.
    void set_full(bool full);
    // Writes refused since the layer was made.
    int refused() const;
    // While held, every sync waits until the hold is released: a disk as slow as one likes.
    void hold_syncs(bool hold);
    // Syncs that have waited on a hold since the layer was made.
    int held_syncs() const;
};

}  // namespace kb::test
