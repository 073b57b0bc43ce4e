/*
 * Owns one prepared statement from construction to destruction. Values are bound before the first
 * step(), and columns are read while it returns SQLITE_ROW.
 */
#pragma once
// A prepared SQLite statement that finalizes itself.

#include <cstdint>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class SqliteStatement final
{
public:
    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement();
    // A copy would finalize the same statement twice.
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool ok() const { return m_stmt != nullptr; }
    // Parameters count from 1, the columns below from 0.
    void bind(int index, std::string_view text);
    void bind(int index, int64_t number);
    void bindBlob(int index, const void* data, size_t size);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    std::string text(int column) const;
    int64_t integer(int column) const;
    std::vector<uint8_t> blob(int column) const;

private:
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace platform
