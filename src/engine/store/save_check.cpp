#include "engine/store/save_check.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>
#include <utility>

#include "engine/store/sqlite_query.h"

namespace kb::store_detail {

namespace fs = std::filesystem;

namespace {

std::uintmax_t size_or_zero(const fs::path& p) {
    std::error_code ec;
    const auto size = fs::file_size(p, ec);
    return ec ? 0 : size;
}

// The first 100 bytes of the file (fewer if it is shorter).
std::string read_header(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes(100, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

bool has_database_magic(const std::string& header) {
    return header.size() >= 16 && header.compare(0, 16, std::string("SQLite format 3\0", 16)) == 0;
}

// The application id stored in the header (big-endian at byte 68), or 0 if it is too short.
std::uint32_t header_application_id(const std::string& header) {
    if (header.size() < 72) {
        return 0;
    }
    std::uint32_t id = 0;
    for (int i = 68; i < 72; ++i) {
        id = (id << 8) | static_cast<unsigned char>(header[static_cast<std::size_t>(i)]);
    }
    return id;
}

int pragma_int(sqlite3* conn, const fs::path& file, const char* sql, bool ours) {
    Query query(conn, sql);
    if (!query.ok() || query.step() != SQLITE_ROW) {
        const std::string why = sqlite3_errmsg(conn);
        if (ours) {
            fail_damaged(file, why);
        }
        fail_open(file, "it is not a saved progress file (" + why + ")");
    }
    return sqlite3_column_int(query.get(), 0);
}

// Only the prefs table and its key index may be there: a trigger or view could change values
// behind the game's back, and other tables mean the file belongs to something else.
void check_shape(sqlite3* conn, const fs::path& file) {
    Query objects(conn, "SELECT type, name FROM sqlite_master");
    if (!objects.ok()) {
        fail_damaged(file, sqlite3_errmsg(conn));
    }
    bool has_prefs = false;
    for (;;) {
        const int rc = objects.step();
        if (rc == SQLITE_DONE) {
            break;
        }
        if (rc != SQLITE_ROW) {
            fail_damaged(file, sqlite3_errmsg(conn));
        }
        const std::string type = column_text(objects.get(), 0);
        const std::string name = column_text(objects.get(), 1);
        if (type == "table" && name == "prefs") {
            has_prefs = true;
        } else if (!(type == "index" && name == "sqlite_autoindex_prefs_1")) {
            fail_open(file, "it holds more than saved progress (" + type + " '" + name + "')");
        }
    }
    if (!has_prefs) {
        fail_open(file, "it is not a saved progress file");
    }
    Query columns(conn, "SELECT name, type, pk FROM pragma_table_info('prefs') ORDER BY cid");
    std::vector<std::string> shape;
    while (columns.ok() && columns.step() == SQLITE_ROW) {
        shape.push_back(column_text(columns.get(), 0) + " " + column_text(columns.get(), 1) + " " +
                        std::to_string(sqlite3_column_int(columns.get(), 2)));
    }
    if (shape != std::vector<std::string>{"key TEXT 1", "value INTEGER 0"}) {
        fail_open(file, "its table of values has an unknown shape");
    }
}

// The full check: besides the pages, every value must be found through the key index too,
// or a write could update a row the game never reads.
void check_pages(sqlite3* conn, const fs::path& file) {
    Query check(conn, "PRAGMA integrity_check");
    if (!check.ok()) {
        fail_damaged(file, sqlite3_errmsg(conn));
    }
    const int rc = check.step();
    if (rc != SQLITE_ROW) {
        fail_damaged(file, sqlite3_errmsg(conn));
    }
    const std::string result = column_text(check.get(), 0);
    if (result != "ok") {
        // The first problem is enough to say what happened, on one line.
        std::istringstream lines(result);
        std::string first;
        while (std::getline(lines, first) && first.starts_with("***")) {
        }
        fail_damaged(file, first);
    }
}

// A file name as an SQLite URI, every byte that could be read as URI syntax escaped.
std::string file_uri(const fs::path& file, const char* query) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : file.string()) {
        if (std::isalnum(c) != 0 || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri.push_back(static_cast<char>(c));
        } else {
            uri += {'%', hex[c >> 4], hex[c & 15]};
        }
    }
    return uri + "?" + query;
}

// Opens `file` for reading only, leaving no trace beside it: with no log there is nothing
// pending, and the file is read as unchangeable, with no locks and no side files. A log
// with changes must be read through its shared-memory index; one made for this look is
// removed afterwards.
class ReadOnlyLook {
  public:
    // `without_log` reads the file alone, as if no log were beside it.
    ReadOnlyLook(const fs::path& shown, const fs::path& file, const std::string& vfs,
                 bool without_log = false)
        : shm_(file.string() + "-shm") {
        const bool has_log = !without_log && size_or_zero(fs::path(file.string() + "-wal")) > 0;
        std::error_code ec;
        made_shm_ = has_log && !fs::exists(shm_, ec);
        const std::string name = has_log ? file.string() : file_uri(file, "immutable=1");
        const int flags = SQLITE_OPEN_READONLY | (has_log ? 0 : SQLITE_OPEN_URI);
        if (sqlite3_open_v2(name.c_str(), &db_.conn, flags, vfs.empty() ? nullptr : vfs.c_str()) !=
            SQLITE_OK) {
            fail_open(shown, db_.conn != nullptr ? sqlite3_errmsg(db_.conn) : "out of memory");
        }
    }
    ~ReadOnlyLook() {
        sqlite3_close(db_.conn);
        db_.conn = nullptr;
        if (made_shm_) {
            std::error_code ec;
            fs::remove(shm_, ec);
        }
    }
    ReadOnlyLook(const ReadOnlyLook&) = delete;
    ReadOnlyLook& operator=(const ReadOnlyLook&) = delete;

    sqlite3* conn() const { return db_.conn; }

  private:
    fs::path shm_;
    bool made_shm_ = false;
    Connection db_;
};

}  // namespace

bool is_new_save(const fs::path& file) {
    std::error_code ec;
    if (!fs::exists(file, ec) && !ec) {
        return size_or_zero(fs::path(file.string() + "-wal")) == 0;
    }
    return fs::is_regular_file(file, ec) && size_or_zero(file) == 0 &&
           size_or_zero(fs::path(file.string() + "-wal")) == 0;
}

bool is_unfinished_new_save(const fs::path& file, const std::string& vfs) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        return false;
    }
    const std::string header = read_header(file);
    if (!has_database_magic(header) || header_application_id(header) != 0) {
        return false;
    }
    try {
        ReadOnlyLook look(file, file, vfs);
        sqlite3* conn = look.conn();
        Query objects(conn, "SELECT count(*) FROM sqlite_master");
        if (!objects.ok() || objects.step() != SQLITE_ROW ||
            sqlite3_column_int(objects.get(), 0) != 0) {
            return false;
        }
        return pragma_int(conn, file, "PRAGMA application_id", false) == 0 &&
               pragma_int(conn, file, "PRAGMA user_version", false) == 0;
    } catch (const StoreOpenError&) {
        return false;
    }
}

void check_file_type(const fs::path& shown, const fs::path& file) {
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (ec || status.type() == fs::file_type::not_found ||
        status.type() == fs::file_type::regular) {
        return;  // a missing file becomes a new save; other errors are met when it is opened
    }
    if (status.type() == fs::file_type::directory) {
        fail_open(shown, "it is a folder");
    }
    fail_open(shown, "it is not a regular file (a pipe, device or socket)");
}

std::unordered_map<std::string, int> load_values(sqlite3* conn, const fs::path& file) {
    std::unordered_map<std::string, int> values;
    Query rows(conn, "SELECT key, value FROM prefs");
    if (!rows.ok()) {
        fail_open(file, sqlite3_errmsg(conn));
    }
    for (;;) {
        const int rc = rows.step();
        if (rc == SQLITE_DONE) {
            break;
        }
        if (rc != SQLITE_ROW) {
            fail_damaged(file, sqlite3_errmsg(conn));
        }
        if (sqlite3_column_type(rows.get(), 0) != SQLITE_TEXT) {
            fail_open(file, "it holds a name that is not text");
        }
        std::string key = column_text(rows.get(), 0);
        const sqlite3_int64 value = sqlite3_column_int64(rows.get(), 1);
        if (sqlite3_column_type(rows.get(), 1) != SQLITE_INTEGER ||
            value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
            fail_open(file, "the value of '" + key + "' is not a whole number the game can hold");
        }
        values.insert_or_assign(std::move(key), static_cast<int>(value));
    }
    return values;
}

namespace {

std::unordered_map<std::string, int> check_save_as(const fs::path& shown, const fs::path& file,
                                                   const std::string& vfs, bool without_log) {
    const std::string header = read_header(file);
    // Anything that is not a database at all is refused before SQLite reads it.
    if (!has_database_magic(header)) {
        fail_open(shown, "it is not a saved progress file");
    }
    const bool ours_by_header = header_application_id(header) == kApplicationId;
    ReadOnlyLook look(shown, file, vfs, without_log);
    sqlite3* conn = look.conn();
    const int application_id = pragma_int(conn, shown, "PRAGMA application_id", ours_by_header);
    if (application_id != kApplicationId) {
        fail_open(shown, "it is not a saved progress file");
    }
    const int version = pragma_int(conn, shown, "PRAGMA user_version", true);
    check_shape(conn, shown);
    if (version != kFormatVersion) {
        fail_open(shown,
                  "it was saved in an unknown format (version " + std::to_string(version) + ")");
    }
    check_pages(conn, shown);
    return load_values(conn, shown);
}

}  // namespace

std::unordered_map<std::string, int> check_save(const fs::path& shown, const fs::path& file,
                                                const std::string& vfs) {
    const fs::path log = file.string() + "-wal";
    try {
        return check_save_as(shown, file, vfs, false);
    } catch (const StoreOpenError& with_log) {
        if (size_or_zero(log) == 0) {
            throw;
        }
        // A save that is good on its own but not with the log beside it: the log was left by
        // another database (a copied or renamed file), and it must not be blamed on the save
        // nor replayed onto it.
        try {
            check_save_as(shown, file, vfs, true);
        } catch (const StoreOpenError&) {
            throw with_log;
        }
        fail_open(shown, "the log beside it, '" + log.filename().string() +
                             "', belongs to another database; move that file out of the folder "
                             "and start again");
    }
}

}  // namespace kb::store_detail
