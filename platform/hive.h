#pragma once
// One registry hive kept in a SQLite file: keys, typed values, transactions.

#include "platform/registry_types.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace platform {

class Hive final
{
public:
    static constexpr int kFormatVersion = 1;

    explicit Hive(std::string path);
    ~Hive();
    Hive(const Hive&) = delete;
    Hive& operator=(const Hive&) = delete;

    const std::string& path() const { return m_path; }
    // How long an operation waits for another process's write to finish.
    void setBusyTimeout(int milliseconds);
    // A hive written by a newer format is only read.
    bool readOnly() const { return m_readOnly; }

    // Key paths are backslash-separated and relative to the hive root; "" is the root. A path with an empty
    // name (a leading, trailing or doubled backslash) names no key: it is never created, found or written.
    RegResult createKey(std::string_view key);
    bool keyExists(std::string_view key);
    // The key's path with each name spelled as stored.
    std::optional<std::string> storedKeyPath(std::string_view key);

    // As the registry answers a query: with no buffer, the size; into a buffer too small, MoreData and
    // the size needed.
    RegResult queryValue(std::string_view key, std::string_view name, RegType* type, uint8_t* data,
                         uint32_t* size);
    std::optional<RegValue> readValue(std::string_view key, std::string_view name);
    RegResult setValue(std::string_view key, std::string_view name, RegType type, const void* data,
                       uint32_t size);
    RegResult deleteValue(std::string_view key, std::string_view name);
    RegResult deleteTree(std::string_view key);

    std::vector<std::string> subkeys(std::string_view key);
    std::vector<RegValue> values(std::string_view key);

    // Groups writes into one atomic change; nests.
    bool begin();
    bool commit();
    void rollback();

private:
    bool open(bool forWrite);
    bool openExisting();
    bool createFresh();
    bool setAside(const char* why);
    bool configure();
    bool exec(const char* sql);
    enum class Schema {
        Ours,
        Foreign,
        Unreadable,
    };
    Schema checkSchema(int version);
    std::string failureReason(int rc) const;
    // A notice naming the file, once until the hive works again.
    void reportTrouble(const std::string& what);
    void writeFailed();
    void wroteSince(int64_t changes);
    // Runs one write in its own transaction unless a transaction is open.
    template <typename Fn> RegResult write(Fn&& body);
    std::optional<std::string> storedPathLocked(const std::string& folded);

    std::string m_path;
    sqlite3* m_db = nullptr;
    int m_busyTimeout = 3000;
    bool m_readOnly = false;
    int m_depth = 0;
    bool m_failed = false;
    bool m_scrub = false;
    bool m_troubleTold = false;
    int64_t m_changesAtBegin = 0;
};

// Messages about hives that had to be set aside, or that cannot be opened, read or written (told once when
// the trouble starts); each is printed to stderr when it happens and kept here until the program shows it.
std::vector<std::string> TakeHiveNotices();
// Whether any such message waits to be shown.
bool HiveNoticesWaiting();

} // namespace platform
