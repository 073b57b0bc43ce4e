// The registry store: names, byte counts, buffers, deletion, files on disk, damaged and newer hives.

#include "platform/hive.h"
#include "platform/registry.h"
#include "tests/support/temp_runtime.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

namespace {

using namespace platform;
using testing_support::ReadFile;
using testing_support::TempRuntime;
using testing_support::WriteFile;

// Drives the registry store through the current user's hive and checks both what it answers and
// what it leaves on disk. GoogleTest builds a new fixture for each test, so a test starts with its
// own TempRuntime. Most tests write with set(), which creates the key before the value, then read
// back through user(). The tests on damaged, foreign and newer files put a file where
// runtime.userHive() points and let the next access open it, and those that may already have a
// hive open call ResetHives() first. The last test works through RegKey handles on the local
// machine's hive instead.
class RegistryTest : public ::testing::Test
{
protected:
    TempRuntime runtime;
    // Asks GetHive again at each call, so code after ResetHives() uses the hive of that moment and
    // not a reference taken before it.
    Hive& user() { return GetHive(RootKey::CurrentUser); }

    // Tests call this repeatedly for one key, so createKey has to answer Ok for a key that already
    // exists. A failed ASSERT leaves only this helper, and the calling test goes on.
    void set(std::string_view key, std::string_view name, RegType type, const std::string& bytes)
    {
        ASSERT_EQ(user().createKey(key), RegResult::Ok);
        // The count comes from the string's size and not from a terminator, so zeros inside the
        // data and a missing final zero both reach the store unchanged.
        ASSERT_EQ(user().setValue(key, name, type, bytes.data(), static_cast<uint32_t>(bytes.size())),
                  RegResult::Ok);
    }
};

// A file that cannot be examined gives 0, which matches none of the expected modes, so a
// permission check also fails when the file is missing.
mode_t Mode(const std::string& path)
{
    // The word struct is needed here, because the function stat hides the type of the same name.
    struct stat st
    {
    };
    // The mask removes the file type bits: a regular file's 0100600 becomes 0600.
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(RegistryTest, NamesAreCaseInsensitiveAndKeepTheirFirstSpelling)
{
    set("Software\\Orvex Wireless\\Profile\\Home", "SSID", RegType::Sz, std::string("Cafe\0", 5));
    EXPECT_TRUE(user().keyExists("software\\ORVEX wireless\\profile\\HOME"));
    EXPECT_EQ(*user().storedKeyPath("SOFTWARE\\orvex wireless\\PROFILE\\home"),
              "Software\\Orvex Wireless\\Profile\\Home");
    // The parents are spelled in lower case here, yet the stored path must take their first
    // spelling and add only the new name, Extra, as written.
    ASSERT_EQ(user().createKey("software\\orvex wireless\\profile\\home\\Extra"), RegResult::Ok);
    EXPECT_EQ(*user().storedKeyPath("software\\orvex wireless\\profile\\home\\extra"),
              "Software\\Orvex Wireless\\Profile\\Home\\Extra");

    auto value = user().readValue("software\\orvex wireless\\profile\\home", "ssid");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->name, "SSID");
    // Writing through another spelling replaces the value, it does not add a second one.
    set("SOFTWARE\\Orvex Wireless\\Profile\\Home", "Ssid", RegType::Sz, std::string("Park\0", 5));
    ASSERT_EQ(user().values("Software\\Orvex Wireless\\Profile\\Home").size(), 1u);
    EXPECT_EQ(user().readValue("Software\\Orvex Wireless\\Profile\\Home", "SSID")->data.size(), 5u);
}

TEST_F(RegistryTest, ValuesKeepTheirTypeAndExactByteCount)
{
    // The rows cover what C string handling would lose. The binary row is four bytes with zeros in
    // the middle, and its explicit count of 4 is needed because the string would otherwise end
    // after the first byte.
    const struct
    {
        const char* name;
        RegType type;
        std::string bytes;
    } rows[] = {
        {"text with zero", RegType::Sz, std::string("ANY\0", 4)},
        {"text without zero", RegType::Sz, "1"},
        {"empty text", RegType::Sz, ""},
        {"binary with zeros", RegType::Binary, std::string("\x1a\0\0\x2b", 4)},
        {"empty binary", RegType::Binary, ""},
        {"dword", RegType::Dword, std::string("\x00\x80\x00\x00", 4)},
    };
    // All rows are written before the first is read, so a value that disturbed its neighbours in
    // the same key would show.
    for (const auto& row : rows)
        set("Adapter", row.name, row.type, row.bytes);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto value = user().readValue("Adapter", row.name);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->type, row.type);
        EXPECT_EQ(std::string(value->data.begin(), value->data.end()), row.bytes);
    }
}

TEST_F(RegistryTest, QueryAnswersMoreDataWithTheSizeNeeded)
{
    set("Adapter", "SSID", RegType::Sz, "Orchard");
    uint8_t buffer[16] = {};
    // On entry size is the room in the buffer, on return the size of the value. Three bytes are
    // too few for the seven of "Orchard", so the call answers MoreData and raises size to 7.
    uint32_t size = 3;
    RegType type = RegType::None;
    EXPECT_EQ(user().queryValue("Adapter", "SSID", &type, buffer, &size), RegResult::MoreData);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(buffer[0], 0) << "nothing is copied into a buffer that is too small";

    // A null buffer asks for the size alone. That is a success and not MoreData, even though the
    // room given is 0.
    size = 0;
    EXPECT_EQ(user().queryValue("Adapter", "SSID", &type, nullptr, &size), RegResult::Ok);
    EXPECT_EQ(size, 7u);

    // The earlier calls overwrote size, so it is set back to the buffer's real room of 16. The
    // text was stored without a final zero, which is why the comparison below takes exactly 7
    // bytes.
    size = sizeof buffer;
    EXPECT_EQ(user().queryValue("Adapter", "SSID", &type, buffer, &size), RegResult::Ok);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(type, RegType::Sz);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 7), "Orchard");

    // A missing value and a missing key give the same answer, so a caller cannot tell them apart
    // by the result.
    EXPECT_EQ(user().queryValue("Adapter", "Missing", &type, buffer, &size), RegResult::NotFound);
    EXPECT_EQ(user().queryValue("Nowhere", "SSID", &type, buffer, &size), RegResult::NotFound);
}

TEST_F(RegistryTest, DeletingATreeLeavesKeysThatOnlyShareItsPrefix)
{
    set("Profile\\Home", "SSID", RegType::Sz, "a");
    set("Profile\\Home\\Deep", "X", RegType::Dword, "1234");
    set("Profile\\Home2", "SSID", RegType::Sz, "b");
    set("Profile\\Home-", "SSID", RegType::Sz, "c");

    EXPECT_EQ(user().deleteValue("Profile\\Home", "ssid"), RegResult::Ok);
    EXPECT_FALSE(user().readValue("Profile\\Home", "SSID"));
    EXPECT_EQ(user().deleteValue("Profile\\Home", "SSID"), RegResult::NotFound);

    // The tree is the key itself and whatever follows it after a backslash. Matching the bare text
    // "profile\home" would also take Home2 and Home-.
    EXPECT_EQ(user().deleteTree("profile\\home"), RegResult::Ok);
    EXPECT_FALSE(user().keyExists("Profile\\Home"));
    EXPECT_FALSE(user().keyExists("Profile\\Home\\Deep"));
    // The value is looked up apart from its key, so a deletion that removed keys but left their
    // values readable would fail here.
    EXPECT_FALSE(user().readValue("Profile\\Home\\Deep", "X"));
    // The names come back sorted: '-' (0x2d) stands before '2' (0x32), although Home2 was created
    // first.
    EXPECT_EQ(user().subkeys("Profile"), (std::vector<std::string>{"Home-", "Home2"}));
    EXPECT_TRUE(user().readValue("Profile\\Home2", "SSID"));
}

// A path with an empty name is no spelling of the path without it: "Home\\" or "\\Home" never reaches the key
// "Home", and no such key is made.
TEST_F(RegistryTest, PathsWithAnEmptyNameReachNoKey)
{
    set("Profile\\Home", "valid", RegType::Dword, std::string("\x01\0\0\0", 4));
    // The empty name stands at the end, in the middle, at the front, twice at the end, and alone
    // with its separator.
    for (const char* path :
         {"Profile\\Home\\", "Profile\\\\Home", "\\Profile\\Home", "Profile\\Home\\\\", "\\"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(user().keyExists(path));
        EXPECT_FALSE(user().storedKeyPath(path));
        EXPECT_FALSE(user().readValue(path, "valid"));
        EXPECT_TRUE(user().values(path).empty());
        EXPECT_TRUE(user().subkeys(path).empty());
        // Creating answers Failed because such a path can never become a key, while the calls
        // below merely find nothing and answer NotFound.
        EXPECT_EQ(user().createKey(path), RegResult::Failed);
        // The bytes differ from the stored 1, so a write that slipped through to Profile\Home
        // would show in the check after the loop.
        EXPECT_EQ(user().setValue(path, "valid", RegType::Dword, "\0\0\0\0", 4), RegResult::NotFound);
        EXPECT_EQ(user().deleteValue(path, "valid"), RegResult::NotFound);
        EXPECT_EQ(user().deleteTree(path), RegResult::NotFound);
    }
    EXPECT_EQ(user().readValue("Profile\\Home", "valid")->data, (std::vector<uint8_t>{1, 0, 0, 0}));
    // The wholly empty path is different: it names the root of the hive. Listing it shows that no
    // key with an empty name was made beside Profile.
    EXPECT_EQ(user().subkeys(""), std::vector<std::string>{"Profile"});
    EXPECT_EQ(user().subkeys("Profile"), std::vector<std::string>{"Home"});
}

TEST_F(RegistryTest, SettingAValueNeedsItsKey)
{
    // setValue does not create the key it writes to, so a caller has to run createKey first, as
    // set() does.
    EXPECT_EQ(user().setValue("Missing\\Key", "v", RegType::Sz, "x", 1), RegResult::NotFound);
}

TEST_F(RegistryTest, ReadingAMissingHiveCreatesNothing)
{
    EXPECT_FALSE(user().readValue("Software", "x"));
    EXPECT_TRUE(user().subkeys("").empty());
    // Reads must answer from an absent hive without making the file, so the check comes after them
    // and before any write.
    EXPECT_FALSE(std::filesystem::exists(runtime.userHive()));
}

TEST_F(RegistryTest, HiveFilesArePrivate)
{
    set("Key", "v", RegType::Dword, "1234");
    EXPECT_EQ(Mode(runtime.userHive()), 0600u);
    // SQLite keeps these two side files while the database is open, so they are checked with the
    // hive still in use. A missing one would read as mode 0 and fail.
    EXPECT_EQ(Mode(runtime.userHive() + "-wal"), 0600u);
    EXPECT_EQ(Mode(runtime.userHive() + "-shm"), 0600u);
    EXPECT_EQ(Mode(runtime.root() + "/user"), 0700u);
}

TEST_F(RegistryTest, DeletedAndReplacedSecretsLeaveNoTraceOnDisk)
{
    set("Profile\\Home", "Key1", RegType::Binary, "SECRET-KEY-ONE");
    set("Profile\\Home", "Key2", RegType::Binary, "SECRET-KEY-TWO");
    set("Profile\\Home", "Key2", RegType::Binary, "replacement");
    // Key1 goes by deletion and Key2 was overwritten above, so both ways in which old bytes could
    // stay behind are covered.
    ASSERT_EQ(user().deleteValue("Profile\\Home", "Key1"), RegResult::Ok);
    std::string disk;
    // The side files are searched too, because the write-ahead log holds copies of pages that the
    // main file may no longer have.
    for (const char* suffix : {"", "-wal", "-shm"})
        disk += ReadFile(runtime.userHive() + suffix);
    EXPECT_EQ(disk.find("SECRET-KEY"), std::string::npos);
}

TEST_F(RegistryTest, TransactionCommitsAllOrNothing)
{
    ASSERT_TRUE(user().begin());
    set("Adapter", "SSID", RegType::Sz, "one");
    set("Adapter", "Channel", RegType::Sz, "6");
    // set() created the key inside the transaction, so the rollback has to take away the key as
    // well as its two values.
    user().rollback();
    EXPECT_FALSE(user().keyExists("Adapter"));

    ASSERT_TRUE(user().begin());
    set("Adapter", "SSID", RegType::Sz, "one");
    EXPECT_EQ(user().setValue("Gone", "x", RegType::Sz, "x", 1), RegResult::NotFound);
    EXPECT_TRUE(user().commit()) << "a value that is merely missing does not spoil the transaction";
    EXPECT_TRUE(user().readValue("Adapter", "SSID"));
}

TEST_F(RegistryTest, DamagedHiveIsSetAsideNeverLost)
{
    const std::string garbage = "this is not a hive at all, but it is the user's file";
    // The file is in place before the first call of user() in this test, so the store meets it on
    // opening.
    WriteFile(runtime.userHive(), garbage);
    (void)TakeHiveNotices();

    set("Profile", "Entries", RegType::Dword, std::string(4, '\0'));

    std::string aside;
    for (const auto& entry : std::filesystem::directory_iterator(runtime.root() + "/user")) {
        const std::string name = entry.path().filename().string();
        // rfind with position 0 tests only the start of the name. The final Z leaves out files
        // whose names go on beyond it.
        if (name.rfind("user.hive.corrupt-", 0) == 0 && name.back() == 'Z')
            aside = entry.path().string();
    }
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(ReadFile(aside), garbage);
    EXPECT_TRUE(HiveNoticesWaiting());
    const auto notices = TakeHiveNotices();
    // Taking the notices empties the queue, so each one is handed out once.
    EXPECT_FALSE(HiveNoticesWaiting());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(runtime.userHive()), std::string::npos);
    EXPECT_NE(notices[0].find(aside), std::string::npos);
    EXPECT_TRUE(user().readValue("Profile", "Entries"));
}

// Files that SQLite reads but that are no hive of ours: a view that never ends where a table should be, a
// trigger that would run on our writes, someone else's database. Each is kept aside whole and never used.
TEST_F(RegistryTest, DatabaseThatIsNoHiveIsSetAsideUnused)
{
    // The rows build on these two definitions, so the first three come close to a real hive and
    // differ only in what their label says.
    const char* vals =
        "CREATE TABLE vals(key TEXT NOT NULL, fold TEXT NOT NULL, name TEXT NOT NULL, type INTEGER "
        "NOT NULL, data BLOB NOT NULL, PRIMARY KEY(key, fold)) WITHOUT ROWID;";
    const char* keys = "CREATE TABLE keys(fold TEXT PRIMARY KEY, path TEXT NOT NULL) WITHOUT ROWID;";
    // The first three rows carry user_version 1, so the version number alone cannot give them
    // away. The view counts up from 1 and keeps rows below 0, so it yields nothing and a query on
    // it would never return.
    const struct
    {
        const char* what;
        std::string sql;
    } rows[] = {
        {"endless view", std::string(vals) +
                             "CREATE VIEW keys(fold, path) AS WITH RECURSIVE n(i) AS (SELECT 1 "
                             "UNION ALL SELECT i+1 FROM n) SELECT 'x', 'x' FROM n WHERE i < 0;"
                             "PRAGMA user_version=1;"},
        {"trigger", std::string(keys) + vals +
                        "CREATE TABLE t(x); CREATE TRIGGER w AFTER INSERT ON vals "
                        "BEGIN INSERT INTO t VALUES(1); END; PRAGMA user_version=1;"},
        {"extra table", std::string(keys) + vals + "CREATE TABLE t(x); PRAGMA user_version=1;"},
        {"foreign database", "CREATE TABLE places(url TEXT); INSERT INTO places VALUES('kept');"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Open hives are dropped before the directory is removed, so the next access opens this
        // row's file and not the one of the row before.
        ResetHives();
        std::filesystem::remove_all(runtime.root() + "/user");
        std::filesystem::create_directories(runtime.root() + "/user");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(runtime.userHive().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, row.sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        // Read after the connection is closed, so these are the finished bytes that the file set
        // aside must match.
        const std::string original = ReadFile(runtime.userHive());
        (void)TakeHiveNotices();

        set("Profile", "Entries", RegType::Dword, std::string(4, '\0'));
        EXPECT_TRUE(user().readValue("Profile", "Entries"));
        int aside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(runtime.root() + "/user")) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("user.hive.corrupt-", 0) == 0 && name.back() == 'Z') {
                EXPECT_EQ(ReadFile(entry.path()), original);
                ++aside;
            }
        }
        // The directory was emptied for this row, so exactly one file may have been set aside, and
        // the notices drained before the write allow exactly one new notice.
        EXPECT_EQ(aside, 1);
        EXPECT_EQ(TakeHiveNotices().size(), 1u);
    }
}

TEST_F(RegistryTest, HivesSetAsideInOneSecondAreAllKept)
{
    // Three rounds normally fit within one second, so a name made from the time alone would repeat
    // and a later file could replace an earlier one.
    for (const std::string garbage : {"first damaged hive", "second damaged hive", "third damaged hive"}) {
        ResetHives();
        WriteFile(runtime.userHive(), garbage);
        set("Profile", "Entries", RegType::Dword, std::string(4, '\0'));
    }
    // Contents are collected and not names, so a file that was overwritten shows as a missing
    // text.
    std::set<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(runtime.root() + "/user")) {
        // Only the start of the name is tested here, which leaves open how names from the same
        // second are told apart.
        if (entry.path().filename().string().rfind("user.hive.corrupt-", 0) == 0)
            kept.insert(ReadFile(entry.path()));
    }
    EXPECT_EQ(kept,
              (std::set<std::string>{"first damaged hive", "second damaged hive", "third damaged hive"}));
}

TEST_F(RegistryTest, HiveOfANewerFormatIsOnlyRead)
{
    set("Profile", "Entries", RegType::Dword, std::string("\x02\0\0\0", 4));
    // The store lets go of its hive before a plain SQLite connection raises the version to 2. The
    // next call of user() then opens the file as a newer format.
    ResetHives();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(runtime.userHive().c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "PRAGMA user_version=2", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    EXPECT_TRUE(user().readValue("Profile", "Entries"));
    EXPECT_TRUE(user().readOnly());
    EXPECT_EQ(user().setValue("Profile", "Entries", RegType::Dword, "\0\0\0\0", 4), RegResult::AccessDenied);
    // The stored 2 must still be there, which shows that the refused write of zeros changed
    // nothing.
    EXPECT_EQ(user().readValue("Profile", "Entries")->data[0], 2);
}

TEST_F(RegistryTest, RegKeyHonoursItsAccess)
{
    // The handle is dropped at once and only the key is needed. The handles below open it again,
    // each with a single right.
    ASSERT_TRUE(RegKey::Create(RootKey::LocalMachine, "Class\\0001", KeyAccess::All));
    auto setOnly = RegKey::Open(RootKey::LocalMachine, "class\\0001", KeyAccess::Set);
    ASSERT_TRUE(setOnly);
    EXPECT_EQ(setOnly->set("SSID", RegType::Sz, "ANY", 3), RegResult::Ok);
    uint32_t size = 0;
    // Asking for the size alone counts as a query too, so a handle with only the set right is
    // refused.
    EXPECT_EQ(setOnly->query("SSID", nullptr, nullptr, &size), RegResult::AccessDenied);
    auto queryOnly = RegKey::Open(RootKey::LocalMachine, "Class\\0001", KeyAccess::Query);
    ASSERT_TRUE(queryOnly);
    EXPECT_EQ(queryOnly->query("SSID", nullptr, nullptr, &size), RegResult::Ok);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(queryOnly->set("SSID", RegType::Sz, "x", 1), RegResult::AccessDenied);
    // Open does not create: a key that is not there gives no handle.
    EXPECT_FALSE(RegKey::Open(RootKey::LocalMachine, "Class\\0002", KeyAccess::Query));
}

} // namespace
