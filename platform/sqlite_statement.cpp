/*
 * Wraps the SQLite calls that prepare, bind, step and read one statement. A failed prepare leaves
 * a null statement, which step() reports as SQLITE_ERROR.
 */
#include "platform/sqlite_statement.h"

namespace platform {

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql)
{
    if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
        m_stmt = nullptr;
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

void SqliteStatement::bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns, so the caller's buffer
    // may go away before step().
    sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void SqliteStatement::bind(int index, int64_t number)
{
    sqlite3_bind_int64(m_stmt, index, number);
}

void SqliteStatement::bindBlob(int index, const void* data, size_t size)
{
    // An empty value is still a value: bind a zero-length blob, never NULL.
    sqlite3_bind_blob(m_stmt, index, size ? data : "", static_cast<int>(size), SQLITE_TRANSIENT);
}

int SqliteStatement::step()
{
    return m_stmt ? sqlite3_step(m_stmt) : SQLITE_ERROR;
}

std::string SqliteStatement::text(int column) const
{
    const auto* text = sqlite3_column_text(m_stmt, column);
    // The length is asked for after the text, because fetching the text may convert the column and
    // change its size. Using it also keeps embedded zero bytes.
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<size_t>(sqlite3_column_bytes(m_stmt, column)))
                : std::string();
}

int64_t SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

std::vector<uint8_t> SqliteStatement::blob(int column) const
{
    const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    // SQL NULL and a zero-length blob both come back as an empty vector.
    return data ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
}

} // namespace platform
