#pragma once
// Small helpers over SQLite shared by the store's files: a statement that finalizes itself,
// text columns, and the open error with the file's name.
#include <sqlite3.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "engine/store/store.h"

namespace kb::store_detail {

// Marks a database file as ours ("KBSV"), so another program's database is never mistaken for
// saved progress and written over.
constexpr int kApplicationId = 0x4B425356;
constexpr int kFormatVersion = 1;

[[noreturn]] inline void fail_open(const std::filesystem::path& file, const std::string& why) {
    throw StoreOpenError("Cannot open saved progress file '" + file.string() + "': " + why);
}

[[noreturn]] inline void fail_damaged(const std::filesystem::path& file, const std::string& why) {
    throw StoreDamagedError("Cannot open saved progress file '" + file.string() +
                            "': it is damaged (" + why + ")");
}

// One statement, finalized however the scope is left.
class Query {
  public:
    Query(sqlite3* conn, const char* sql) {
        rc_ = sqlite3_prepare_v2(conn, sql, -1, &stmt_, nullptr);
    }
    ~Query() { sqlite3_finalize(stmt_); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    bool ok() const { return rc_ == SQLITE_OK && stmt_ != nullptr; }
    int step() { return sqlite3_step(stmt_); }
    sqlite3_stmt* get() const { return stmt_; }

  private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

inline std::string column_text(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    const int size = sqlite3_column_bytes(stmt, column);
    return text != nullptr ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

// A connection closed however the scope is left.
struct Connection {
    sqlite3* conn = nullptr;
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { sqlite3_close(conn); }
};

}  // namespace kb::store_detail
