/*
 * Adds a SQLite VFS layer that forwards to the default VFS but can answer writes, truncates and
 * syncs with SQLITE_FULL, or block syncs until they are released. Each file opened through it is a
 * small header followed by the real file's storage, and the f_ functions step from one to the
 * other. The switches and counters are process-wide, so all FailingVfs objects share them, and
 * constructing one resets them. A connection gets the layer only by asking for it by name.
 */
#include "store/failing_vfs.h"

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace kb::test {

namespace {

std::atomic<bool> g_full{false};
std::atomic<int> g_refused{0};
std::mutex g_hold_mutex;
std::condition_variable g_hold_changed;
bool g_hold = false;
// Counts the syncs that have begun to wait since the last construction; releasing them does not
// lower it.
int g_held = 0;
sqlite3_vfs g_vfs{};
sqlite3_io_methods g_methods{};

// The layer's file: our methods first, the real file right after.
struct File {
    // Must stay the first member: SQLite hands back a sqlite3_file pointer, which is cast straight
    // to File.
    sqlite3_file base;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

// Valid only after register_once has stored the default VFS in pAppData.
sqlite3_vfs* real_vfs() {
    return static_cast<sqlite3_vfs*>(g_vfs.pAppData);
}

sqlite3_file* real(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->real();
}

// Each refusal is counted, and callers then return without touching the real file.
bool refuse() {
    if (g_full) {
        ++g_refused;
        return true;
    }
    return false;
}

int f_close(sqlite3_file* f) {
    return real(f)->pMethods->xClose(real(f));
}
int f_read(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
    return real(f)->pMethods->xRead(real(f), buf, n, at);
}
int f_write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
    return refuse() ? SQLITE_FULL : real(f)->pMethods->xWrite(real(f), buf, n, at);
}
int f_truncate(sqlite3_file* f, sqlite3_int64 size) {
    return refuse() ? SQLITE_FULL : real(f)->pMethods->xTruncate(real(f), size);
}
int f_sync(sqlite3_file* f, int flags) {
    {
        // The hold comes before the full check, and the lock is dropped in between. So a sync held
        // while set_full(true) is called returns SQLITE_FULL once released, and refused() goes up
        // by one. Waiting gives up the mutex, which lets hold_syncs and held_syncs run meanwhile.
        std::unique_lock lock(g_hold_mutex);
        if (g_hold) {
            ++g_held;
            g_hold_changed.wait(lock, [] { return !g_hold; });
        }
    }
    return refuse() ? SQLITE_FULL : real(f)->pMethods->xSync(real(f), flags);
}
int f_size(sqlite3_file* f, sqlite3_int64* size) {
    return real(f)->pMethods->xFileSize(real(f), size);
}
int f_lock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xLock(real(f), level);
}
int f_unlock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xUnlock(real(f), level);
}
int f_check(sqlite3_file* f, int* out) {
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int f_control(sqlite3_file* f, int op, void* arg) {
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int f_sector(sqlite3_file* f) {
    return real(f)->pMethods->xSectorSize(real(f));
}
int f_device(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
// The shared-memory calls do not ask refuse(), so they go through even while the layer is full.
int f_shm_map(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
}
int f_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void f_shm_barrier(sqlite3_file* f) {
    real(f)->pMethods->xShmBarrier(real(f));
}
int f_shm_unmap(sqlite3_file* f, int del) {
    return real(f)->pMethods->xShmUnmap(real(f), del);
}

int v_open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out_flags) {
    auto* file = reinterpret_cast<File*>(f);
    std::memset(&file->base, 0, sizeof(file->base));
    const int rc = real_vfs()->xOpen(real_vfs(), name, file->real(), flags, out_flags);
    // Only a file that opened may have methods: SQLite closes those it sees methods on.
    file->base.pMethods = file->real()->pMethods != nullptr ? &g_methods : nullptr;
    return rc;
}
int v_delete(sqlite3_vfs*, const char* name, int sync) {
    return real_vfs()->xDelete(real_vfs(), name, sync);
}
int v_access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return real_vfs()->xAccess(real_vfs(), name, flags, out);
}
int v_full_name(sqlite3_vfs*, const char* name, int n, char* out) {
    return real_vfs()->xFullPathname(real_vfs(), name, n, out);
}
int v_random(sqlite3_vfs*, int n, char* out) {
    return real_vfs()->xRandomness(real_vfs(), n, out);
}
int v_sleep(sqlite3_vfs*, int us) {
    return real_vfs()->xSleep(real_vfs(), us);
}
int v_time(sqlite3_vfs*, double* out) {
    return real_vfs()->xCurrentTime(real_vfs(), out);
}
int v_error(sqlite3_vfs*, int n, char* out) {
    return real_vfs()->xGetLastError(real_vfs(), n, out);
}
int v_time64(sqlite3_vfs*, sqlite3_int64* out) {
    return real_vfs()->xCurrentTimeInt64(real_vfs(), out);
}

void register_once() {
    if (sqlite3_vfs_find(FailingVfs::kName) != nullptr) {
        return;
    }
    // A null name asks for the default VFS.
    sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    g_methods.iVersion = 2;  // with shared memory, for the write-ahead log
    g_methods.xClose = f_close;
    g_methods.xRead = f_read;
    g_methods.xWrite = f_write;
    g_methods.xTruncate = f_truncate;
    g_methods.xSync = f_sync;
    g_methods.xFileSize = f_size;
    g_methods.xLock = f_lock;
    g_methods.xUnlock = f_unlock;
    g_methods.xCheckReservedLock = f_check;
    g_methods.xFileControl = f_control;
    g_methods.xSectorSize = f_sector;
    g_methods.xDeviceCharacteristics = f_device;
    g_methods.xShmMap = f_shm_map;
    g_methods.xShmLock = f_shm_lock;
    g_methods.xShmBarrier = f_shm_barrier;
    g_methods.xShmUnmap = f_shm_unmap;

    g_vfs.iVersion = 2;
    // SQLite allocates this many bytes per file. With an 8-byte File and a real size of 120 it is
    // 128, and the real file starts at byte 8.
    g_vfs.szOsFile = static_cast<int>(sizeof(File)) + base->szOsFile;
    g_vfs.mxPathname = base->mxPathname;
    g_vfs.zName = FailingVfs::kName;
    g_vfs.pAppData = base;
    g_vfs.xOpen = v_open;
    g_vfs.xDelete = v_delete;
    g_vfs.xAccess = v_access;
    g_vfs.xFullPathname = v_full_name;
    g_vfs.xRandomness = v_random;
    g_vfs.xSleep = v_sleep;
    g_vfs.xCurrentTime = v_time;
    g_vfs.xGetLastError = v_error;
    g_vfs.xCurrentTimeInt64 = v_time64;
    // Zero keeps the existing default VFS. SQLite keeps the pointer, so g_vfs has to be static.
    sqlite3_vfs_register(&g_vfs, 0);
}

}  // namespace

FailingVfs::FailingVfs() {
    register_once();
    g_full = false;
    g_refused = 0;
    std::lock_guard lock(g_hold_mutex);
    g_hold = false;
    g_held = 0;
}

// Frees waiting syncs, which would otherwise block forever. The layer stays registered and simply
// forwards.
FailingVfs::~FailingVfs() {
    hold_syncs(false);
    g_full = false;
}

void FailingVfs::set_full(bool full) {
    g_full = full;
}

int FailingVfs::refused() const {
    return g_refused;
}

void FailingVfs::hold_syncs(bool hold) {
    {
        // Changing the flag under the mutex means a sync about to wait cannot miss the wake-up.
        std::lock_guard lock(g_hold_mutex);
        g_hold = hold;
    }
    g_hold_changed.notify_all();
}

int FailingVfs::held_syncs() const {
    std::lock_guard lock(g_hold_mutex);
    return g_held;
}

}  // namespace kb::test
