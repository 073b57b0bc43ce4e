#include "platform/hive.h"

#include "platform/paths.h"
#include "platform/sqlite_statement.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

std::mutex g_noticeMutex;
std::vector<std::string> g_notices;

void Notice(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    const std::lock_guard lock(g_noticeMutex);
    g_notices.push_back(text);
}

// Serialises the opening, checking and setting aside of hives in one folder between processes.
class FolderLock final
{
public:
    explicit FolderLock(const std::string& dir)
        : m_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd >= 0)
            flock(m_fd, LOCK_EX);
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd;
};

// A key path as the hive keeps it: names joined by single backslashes, "" for the root. A path with an empty
// name (a leading, trailing or doubled backslash) names no key: it is refused rather than read as the path
// without that name, so that two different paths can never reach one key.
std::optional<std::string> KeyPath(std::string_view key)
{
    if (key.empty())
        return std::string();
    size_t start = 0;
    while (true) {
        size_t end = key.find('\\', start);
        if (end == std::string_view::npos)
            end = key.size();
        if (end == start)
            return std::nullopt;
        if (end == key.size())
            return std::string(key);
        start = end + 1;
    }
}

// The folded path of a key, for lookups; nothing for a path that names no key.
std::optional<std::string> FoldedKeyPath(std::string_view key)
{
    auto path = KeyPath(key);
    if (path)
        *path = FoldName(*path);
    return path;
}

std::string UtcStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
    return text;
}

// Keys below a folded key path sort between "path\" and "path]" (']' follows '\').
std::string LowerBound(const std::string& folded)
{
    return folded.empty() ? std::string() : folded + '\\';
}

std::string UpperBound(const std::string& folded)
{
    return folded.empty() ? std::string("\x7f") : folded + ']';
}

// The objects a hive holds, as SQLite keeps their definitions: a file with other tables, or with views or
// triggers that would run on our reads and writes, is no hive of ours.
constexpr const char* kSchemaObjects[][2] = {
    {"keys", "CREATE TABLE keys(fold TEXT PRIMARY KEY, path TEXT NOT NULL) WITHOUT ROWID"},
    {"vals",
     "CREATE TABLE vals(key TEXT NOT NULL, fold TEXT NOT NULL, name TEXT NOT NULL, type INTEGER NOT NULL, "
     "data BLOB NOT NULL, PRIMARY KEY(key, fold)) WITHOUT ROWID"},
};

// Moves a file to a name that nothing holds yet: an earlier file set aside in the same second stays.
bool RenameAside(const std::string& from, const std::string& to, std::string* taken)
{
    for (int attempt = 1; attempt < 100; ++attempt) {
        const std::string name = attempt == 1 ? to : to + "-" + std::to_string(attempt);
        if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
            *taken = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS keys(fold TEXT PRIMARY KEY, path TEXT NOT NULL) "
                                "WITHOUT ROWID;"
                                "CREATE TABLE IF NOT EXISTS vals(key TEXT NOT NULL, fold TEXT NOT NULL, "
                                "name TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL, "
                                "PRIMARY KEY(key, fold)) WITHOUT ROWID;";

// Hives are a few pages, read now and then, and stay open for as long as the program runs: a connection's
// page cache grows page by page as it is used, with no block of pages set aside when it opens. Settable only
// before SQLite's first use in the process; a program that used it before keeps its own setting.
void ConfigureSqlite()
{
    static const bool configured = [] {
        return sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0) == SQLITE_OK;
    }();
    (void)configured;
}

} // namespace

std::vector<std::string> TakeHiveNotices()
{
    const std::lock_guard lock(g_noticeMutex);
    return std::exchange(g_notices, {});
}

bool HiveNoticesWaiting()
{
    const std::lock_guard lock(g_noticeMutex);
    return !g_notices.empty();
}

Hive::Hive(std::string path) : m_path(std::move(path))
{
    // A file-size limit must surface as a failed write, not end the process.
    std::signal(SIGXFSZ, SIG_IGN);
}

Hive::~Hive()
{
    sqlite3_close_v2(m_db);
}

void Hive::setBusyTimeout(int milliseconds)
{
    m_busyTimeout = milliseconds;
    if (m_db)
        sqlite3_busy_timeout(m_db, milliseconds);
}

bool Hive::exec(const char* sql)
{
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string Hive::failureReason(int rc) const
{
    std::string reason = sqlite3_errstr(rc);
    const int error = m_db ? sqlite3_system_errno(m_db) : 0;
    if (error != 0)
        reason += std::string(" (") + std::strerror(error) + ")";
    return reason;
}

void Hive::reportTrouble(const std::string& what)
{
    // Told once when the trouble starts, not on every attempt while it lasts.
    if (std::exchange(m_troubleTold, true))
        return;
    Notice("k9172: " + what);
}

Hive::Schema Hive::checkSchema(int version)
{
    SqliteStatement stmt(m_db, "SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY name");
    size_t ours = 0;
    size_t others = 0;
    int rc = SQLITE_ERROR;
    while ((rc = stmt.step()) == SQLITE_ROW) {
        const std::string name = stmt.text(1);
        const std::string table = stmt.text(2);
        bool matched = false;
        for (const auto& [objectName, sql] : kSchemaObjects) {
            if (name == objectName && table == objectName && stmt.text(0) == "table" && stmt.text(3) == sql)
                matched = true;
            else if (FoldName(name) == objectName || FoldName(table) == objectName)
                return Schema::Foreign;
        }
        ++(matched ? ours : others);
    }
    if (rc != SQLITE_DONE)
        return Schema::Unreadable;
    if (version == 0)
        return ours == 0 && others == 0 ? Schema::Ours : Schema::Foreign;
    // A newer format may hold more than ours, but never in our two tables' place.
    return ours == std::size(kSchemaObjects) && (others == 0 || version > kFormatVersion) ? Schema::Ours
                                                                                          : Schema::Foreign;
}

bool Hive::configure()
{
    sqlite3_busy_timeout(m_db, m_busyTimeout);
    sqlite3_extended_result_codes(m_db, 1);
    // Nothing in the file may change how SQLite itself reads it.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // No memory set aside for small allocations, and a page cache of a few pages: the file stays in the
    // system's cache.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_LOOKASIDE, nullptr, 0, 0);
    // Deleted WEP keys must not linger in free pages.
    return exec("PRAGMA cache_size=8") && exec("PRAGMA secure_delete=ON") &&
           exec("PRAGMA synchronous=NORMAL");
}

bool Hive::open(bool forWrite)
{
    if (m_db)
        return true;
    struct stat st
    {
    };
    if (::stat(m_path.c_str(), &st) != 0 && !forWrite)
        return false;
    const std::string dir = DirName(m_path);
    if (forWrite && !EnsurePrivateDir(dir)) {
        reportTrouble("cannot write the registry hive " + m_path + ": its folder " + dir +
                      " cannot be created, or belongs to another user");
        return false;
    }
    const FolderLock lock(dir);
    if (::stat(m_path.c_str(), &st) != 0)
        return forWrite && createFresh();
    return openExisting();
}

bool Hive::openExisting()
{
    ConfigureSqlite();
    if (const int rc = sqlite3_open_v2(m_path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        rc != SQLITE_OK) {
        reportTrouble("cannot open the registry hive " + m_path + ": " + failureReason(rc));
        sqlite3_close_v2(std::exchange(m_db, nullptr));
        return false;
    }
    configure();
    int rc = SQLITE_OK;
    std::string verdict;
    {
        SqliteStatement check(m_db, "PRAGMA quick_check");
        rc = check.ok() ? check.step() : sqlite3_errcode(m_db);
        if (rc == SQLITE_ROW)
            verdict = check.text(0);
    }
    const int primary = rc & 0xff;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
        return setAside("not a registry hive") && createFresh();
    if (rc == SQLITE_ROW && verdict != "ok")
        return setAside("failed its integrity check") && createFresh();
    if (rc != SQLITE_ROW) {
        // Busy or unreadable now: fail this use, try again on the next.
        if (primary != SQLITE_BUSY && primary != SQLITE_LOCKED)
            reportTrouble("cannot read the registry hive " + m_path + ": " + failureReason(rc));
        sqlite3_close_v2(std::exchange(m_db, nullptr));
        return false;
    }
    int version = 0;
    {
        SqliteStatement stmt(m_db, "PRAGMA user_version");
        if (stmt.step() == SQLITE_ROW)
            version = static_cast<int>(stmt.integer(0));
    }
    switch (checkSchema(version)) {
    case Schema::Ours:
        break;
    case Schema::Foreign:
        return setAside("it holds tables that are not a registry hive's") && createFresh();
    case Schema::Unreadable:
        reportTrouble("cannot read the registry hive " + m_path + ": " +
                      failureReason(sqlite3_errcode(m_db)));
        sqlite3_close_v2(std::exchange(m_db, nullptr));
        return false;
    }
    m_readOnly = version > kFormatVersion || sqlite3_db_readonly(m_db, "main") == 1;
    if (version == 0 && !m_readOnly) {
        // An empty file, as a crash during creation leaves it.
        if (!exec("PRAGMA journal_mode=WAL") || !exec("BEGIN IMMEDIATE") || !exec(kSchema) ||
            !exec("PRAGMA user_version=1") || !exec("COMMIT")) {
            reportTrouble("cannot write the registry hive " + m_path + ": " +
                          failureReason(sqlite3_errcode(m_db)));
            sqlite3_close_v2(std::exchange(m_db, nullptr));
            return false;
        }
    }
    m_troubleTold = false;
    return true;
}

bool Hive::createFresh()
{
    // Created 0600 here so that SQLite gives its -wal and -shm files the same mode.
    const int fd = ::open(m_path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST)
        return false;
    if (fd >= 0)
        ::close(fd);
    return openExisting();
}

bool Hive::setAside(const char* why)
{
    sqlite3_close_v2(std::exchange(m_db, nullptr));
    std::string aside;
    if (!RenameAside(m_path, m_path + ".corrupt-" + UtcStamp(), &aside)) {
        std::fprintf(stderr, "k9172: the registry hive %s is damaged (%s) and could not be set aside\n",
                     m_path.c_str(), why);
        return false;
    }
    // A stale write-ahead log would be replayed into the new hive: it goes with its database.
    for (const char* suffix : {"-wal", "-shm"})
        std::rename((m_path + suffix).c_str(), (aside + suffix).c_str());
    Notice("k9172: the registry hive " + m_path + " was damaged (" + why + "); it was kept as " + aside +
           " and a new, empty hive took its place.");
    return true;
}

void Hive::writeFailed()
{
    const int rc = sqlite3_extended_errcode(m_db);
    // Another process's write holding on past the busy time-out is no trouble to tell.
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        return;
    reportTrouble("cannot write the registry hive " + m_path + ": " + failureReason(rc) +
                  "; the change was not saved");
}

void Hive::wroteSince(int64_t changes)
{
    // Only a commit that wrote something shows that writes work again; one that found nothing to change
    // proves nothing.
    if (sqlite3_total_changes64(m_db) != changes)
        m_troubleTold = false;
}

template <typename Fn> RegResult Hive::write(Fn&& body)
{
    if (!open(true))
        return RegResult::Failed;
    if (m_readOnly)
        return RegResult::AccessDenied;
    if (m_depth > 0) {
        const RegResult result = body();
        if (result == RegResult::Failed) {
            m_failed = true;
            writeFailed();
        }
        return result;
    }
    if (!exec("BEGIN IMMEDIATE")) {
        writeFailed();
        return RegResult::Failed;
    }
    const int64_t changesBefore = sqlite3_total_changes64(m_db);
    RegResult result = body();
    if (result == RegResult::Ok && !exec("COMMIT"))
        result = RegResult::Failed;
    if (result == RegResult::Failed)
        writeFailed();
    else if (result == RegResult::Ok)
        wroteSince(changesBefore);
    if (result != RegResult::Ok) {
        exec("ROLLBACK");
        m_scrub = false;
    } else if (std::exchange(m_scrub, false)) {
        // Old value bytes would otherwise stay in the write-ahead log until it is reused.
        exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    return result;
}

bool Hive::begin()
{
    if (m_depth > 0) {
        ++m_depth;
        return true;
    }
    if (!open(true) || m_readOnly)
        return false;
    if (!exec("BEGIN IMMEDIATE")) {
        writeFailed();
        return false;
    }
    m_depth = 1;
    m_failed = false;
    m_changesAtBegin = sqlite3_total_changes64(m_db);
    return true;
}

bool Hive::commit()
{
    if (m_depth == 0 || --m_depth > 0)
        return m_depth > 0;
    const bool committed = !m_failed && exec("COMMIT");
    if (!committed) {
        // A write that failed within the transaction has told its reason already.
        if (!m_failed)
            writeFailed();
        exec("ROLLBACK");
        m_scrub = false;
        return false;
    }
    wroteSince(m_changesAtBegin);
    if (std::exchange(m_scrub, false))
        exec("PRAGMA wal_checkpoint(TRUNCATE)");
    return true;
}

void Hive::rollback()
{
    if (m_depth == 0)
        return;
    m_depth = 0;
    exec("ROLLBACK");
    m_scrub = false;
}

std::optional<std::string> Hive::storedPathLocked(const std::string& folded)
{
    if (folded.empty())
        return std::string();
    SqliteStatement stmt(m_db, "SELECT path FROM keys WHERE fold=?1");
    stmt.bind(1, folded);
    if (stmt.step() != SQLITE_ROW)
        return std::nullopt;
    return stmt.text(0);
}

RegResult Hive::createKey(std::string_view key)
{
    const auto keyPath = KeyPath(key);
    if (!keyPath)
        return RegResult::Failed;
    const std::string& path = *keyPath;
    return write([&] {
        std::string stored;
        size_t start = 0;
        while (start < path.size()) {
            size_t end = path.find('\\', start);
            if (end == std::string::npos)
                end = path.size();
            const std::string prefix = path.substr(0, end);
            const std::string name = path.substr(start, end - start);
            if (auto existing = storedPathLocked(FoldName(prefix))) {
                stored = *existing;
            } else {
                stored = stored.empty() ? name : stored + '\\' + name;
                SqliteStatement insert(m_db, "INSERT INTO keys(fold, path) VALUES(?1, ?2)");
                insert.bind(1, FoldName(prefix));
                insert.bind(2, stored);
                if (insert.step() != SQLITE_DONE)
                    return RegResult::Failed;
            }
            start = end + 1;
        }
        return RegResult::Ok;
    });
}

bool Hive::keyExists(std::string_view key)
{
    return storedKeyPath(key).has_value();
}

std::optional<std::string> Hive::storedKeyPath(std::string_view key)
{
    const auto folded = FoldedKeyPath(key);
    if (!folded)
        return std::nullopt;
    if (!open(false))
        return folded->empty() ? std::optional<std::string>("") : std::nullopt;
    return storedPathLocked(*folded);
}

RegResult Hive::queryValue(std::string_view key, std::string_view name, RegType* type, uint8_t* data,
                           uint32_t* size)
{
    auto value = readValue(key, name);
    if (!value)
        return RegResult::NotFound;
    if (type)
        *type = value->type;
    const auto needed = static_cast<uint32_t>(value->data.size());
    if (!size)
        return data ? RegResult::Failed : RegResult::Ok;
    if (data && *size < needed) {
        *size = needed;
        return RegResult::MoreData;
    }
    if (data && needed > 0)
        std::copy(value->data.begin(), value->data.end(), data);
    *size = needed;
    return RegResult::Ok;
}

std::optional<RegValue> Hive::readValue(std::string_view key, std::string_view name)
{
    const auto folded = FoldedKeyPath(key);
    if (!folded || !open(false))
        return std::nullopt;
    SqliteStatement stmt(m_db, "SELECT name, type, data FROM vals WHERE key=?1 AND fold=?2");
    stmt.bind(1, *folded);
    stmt.bind(2, FoldName(name));
    if (stmt.step() != SQLITE_ROW)
        return std::nullopt;
    return RegValue{stmt.text(0), static_cast<RegType>(stmt.integer(1)), stmt.blob(2)};
}

RegResult Hive::setValue(std::string_view key, std::string_view name, RegType type, const void* data,
                         uint32_t size)
{
    const auto foldedPath = FoldedKeyPath(key);
    if (!foldedPath)
        return RegResult::NotFound;
    const std::string& folded = *foldedPath;
    return write([&] {
        if (!folded.empty() && !storedPathLocked(folded))
            return RegResult::NotFound;
        SqliteStatement existing(m_db, "SELECT 1 FROM vals WHERE key=?1 AND fold=?2");
        existing.bind(1, folded);
        existing.bind(2, FoldName(name));
        if (existing.step() == SQLITE_ROW)
            m_scrub = true;
        SqliteStatement upsert(m_db,
                               "INSERT INTO vals(key, fold, name, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
                               "ON CONFLICT(key, fold) DO UPDATE SET type=excluded.type, data=excluded.data");
        upsert.bind(1, folded);
        upsert.bind(2, FoldName(name));
        upsert.bind(3, name);
        upsert.bind(4, static_cast<int64_t>(type));
        upsert.bindBlob(5, data, size);
        return upsert.step() == SQLITE_DONE ? RegResult::Ok : RegResult::Failed;
    });
}

RegResult Hive::deleteValue(std::string_view key, std::string_view name)
{
    const auto foldedPath = FoldedKeyPath(key);
    if (!foldedPath || !readValue(key, name))
        return RegResult::NotFound;
    const std::string& folded = *foldedPath;
    return write([&] {
        SqliteStatement stmt(m_db, "DELETE FROM vals WHERE key=?1 AND fold=?2");
        stmt.bind(1, folded);
        stmt.bind(2, FoldName(name));
        if (stmt.step() != SQLITE_DONE)
            return RegResult::Failed;
        m_scrub = true;
        return sqlite3_changes(m_db) > 0 ? RegResult::Ok : RegResult::NotFound;
    });
}

RegResult Hive::deleteTree(std::string_view key)
{
    const auto foldedPath = FoldedKeyPath(key);
    if (!foldedPath || !keyExists(key))
        return RegResult::NotFound;
    const std::string& folded = *foldedPath;
    return write([&] {
        SqliteStatement keys(m_db, "DELETE FROM keys WHERE fold=?1 OR (fold>?2 AND fold<?3)");
        SqliteStatement vals(m_db, "DELETE FROM vals WHERE key=?1 OR (key>?2 AND key<?3)");
        for (SqliteStatement* stmt : {&keys, &vals}) {
            stmt->bind(1, folded);
            stmt->bind(2, LowerBound(folded));
            stmt->bind(3, UpperBound(folded));
            if (stmt->step() != SQLITE_DONE)
                return RegResult::Failed;
        }
        m_scrub = true;
        return RegResult::Ok;
    });
}

std::vector<std::string> Hive::subkeys(std::string_view key)
{
    std::vector<std::string> names;
    const auto foldedPath = FoldedKeyPath(key);
    if (!foldedPath || !open(false))
        return names;
    const std::string& folded = *foldedPath;
    const std::string lower = LowerBound(folded);
    SqliteStatement stmt(m_db, "SELECT path FROM keys WHERE fold>=?1 AND fold<?2 "
                               "AND instr(substr(fold, ?3), '\\')=0 ORDER BY fold");
    stmt.bind(1, lower);
    stmt.bind(2, UpperBound(folded));
    stmt.bind(3, static_cast<int64_t>(lower.size() + 1));
    while (stmt.step() == SQLITE_ROW) {
        const std::string path = stmt.text(0);
        if (path.size() > lower.size())
            names.push_back(path.substr(lower.size()));
    }
    return names;
}

std::vector<RegValue> Hive::values(std::string_view key)
{
    std::vector<RegValue> out;
    const auto folded = FoldedKeyPath(key);
    if (!folded || !open(false))
        return out;
    SqliteStatement stmt(m_db, "SELECT name, type, data FROM vals WHERE key=?1 ORDER BY fold");
    stmt.bind(1, *folded);
    while (stmt.step() == SQLITE_ROW)
        out.push_back(RegValue{stmt.text(0), static_cast<RegType>(stmt.integer(1)), stmt.blob(2)});
    return out;
}

} // namespace platform
