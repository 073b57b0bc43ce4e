// k9172reg: adding, querying, dumping, export and import, and bad input.

#include "platform/registry.h"
#include "tests/support/temp_runtime.h"
#include "tools/reg_tool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

// Runs the registry command-line tool inside the test process and checks its exit code, its output
// and its messages. The tests pass argument lists to reg, which keeps the two output texts in the
// fixture, and use dump to see the stored values as parsed JSON. Both helpers work on the same
// temporary runtime, so a command sees what earlier ones in the same test wrote. The cases run
// from adding and deleting through export and import to refused input and the hiding of secrets.
class RegToolTest : public ::testing::Test
{
protected:
    testing_support::TempRuntime runtime;
    std::string out;
    std::string err;

    // Replaces out and err on every call, so a test must look at them before it calls reg or dump
    // again.
    int reg(const std::vector<std::string>& args)
    {
        std::ostringstream o, e;
        const int code = tools::RunRegTool(args, o, e);
        out = o.str();
        err = e.str();
        return code;
    }

    // Runs the dump command through reg, so it overwrites out and err as well. Each output line is
    // parsed as one JSON object, in the order printed, which lets tests pick a value by index. A
    // nonzero exit is recorded as a failure but does not stop the test.
    std::vector<nlohmann::json> dump(const std::string& key, bool showSecrets = false)
    {
        std::vector<std::string> args = {"dump", key};
        if (showSecrets)
            args.emplace_back("--show-secrets");
        EXPECT_EQ(reg(args), 0) << err;
        std::vector<nlohmann::json> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
};

TEST_F(RegToolTest, AddStoresEachTypeAsTheWindowsToolDoes)
{
    // The key is stored with a lower-case "software" and dumped below as "Software". The lookup
    // ignores case, and the output keeps the spelling under which the key was created.
    const std::string key = "HKCU\\software\\Orvex Wireless\\k9172ui\\Profile";
    ASSERT_EQ(reg({"add", key, "/v", "ActiveProfile", "/t", "REG_SZ", "/d", "Home"}), 0) << err;
    ASSERT_EQ(reg({"add", key, "/v", "Entries", "/t", "REG_DWORD", "/d", "0x10", "/f"}), 0) << err;
    ASSERT_EQ(reg({"add", key + "\\Home", "/v", "Key1", "/t", "reg_binary", "/d", "1A2b00", "/f"}), 0) << err;
    ASSERT_EQ(reg({"add", key + "\\Home", "/v", "valid", "/t", "REG_DWORD", "/d", "1"}), 0) << err;

    const auto lines = dump("HKEY_CURRENT_USER\\Software");
    ASSERT_EQ(lines.size(), 4u);
    // The data is the stored bytes in hex: "Home" is 48 6f 6d 65, and add appends the terminating
    // zero, giving 486f6d6500.
    EXPECT_EQ(lines[0],
              (nlohmann::json{{"key", "HKEY_CURRENT_USER\\software\\Orvex Wireless\\k9172ui\\Profile"},
                              {"name", "ActiveProfile"},
                              {"type", "REG_SZ"},
                              {"data", "486f6d6500"}}));
    // 0x10 is stored as four bytes with the lowest first, hence 10000000 and not 00000010.
    EXPECT_EQ(lines[1]["data"], "10000000");
    EXPECT_EQ(lines[2]["key"], "HKEY_CURRENT_USER\\software\\Orvex Wireless\\k9172ui\\Profile\\Home");
    // Key1 is a secret, so its data can be compared only in a dump that asks for secrets.
    EXPECT_EQ(dump("HKEY_CURRENT_USER\\Software", true)[2]["data"], "1a2b00");
    EXPECT_EQ(lines[3]["data"], "01000000");

    ASSERT_EQ(reg({"query", key, "/v", "entries"}), 0);
    EXPECT_NE(out.find("Entries    REG_DWORD    0x10"), std::string::npos) << out;
    ASSERT_EQ(reg({"query", "hkcu\\software", "/s", "--show-secrets"}), 0);
    // The query output prints binary data in upper case, while dump prints the same bytes in lower
    // case.
    EXPECT_NE(out.find("Key1    REG_BINARY    1A2B00"), std::string::npos) << out;

    EXPECT_EQ(reg({"add", key, "/v", "Entries", "/t", "REG_DWORD", "/d", "5"}), 1)
        << "an existing value is not overwritten without /f";
    EXPECT_EQ(dump("HKCU\\software")[1]["data"], "10000000");
}

TEST_F(RegToolTest, DeleteRemovesValuesAndKeys)
{
    ASSERT_EQ(reg({"add", "HKLM\\A\\B", "/v", "x", "/d", "1"}), 0);
    ASSERT_EQ(reg({"add", "HKLM\\A", "/v", "y", "/d", "2"}), 0);
    EXPECT_EQ(reg({"delete", "HKLM\\A", "/v", "y", "/f"}), 0);
    // The value is already gone, and deleting something that does not exist is an error even with
    // /f.
    EXPECT_EQ(reg({"delete", "HKLM\\A", "/v", "y", "/f"}), 1);
    EXPECT_EQ(reg({"delete", "HKLM\\A\\B", "/f"}), 0);
    EXPECT_EQ(reg({"query", "HKLM\\A\\B"}), 1);
    // Dump prints a line per value, so a key left with neither values nor subkeys gives no lines.
    EXPECT_TRUE(dump("HKLM\\A").empty());
}

// One backslash at the end of a typed key is dropped, as the Windows tool does; any other empty name (a
// second backslash at the end, a doubled one inside) still names no key, so no spelling reaches another key.
TEST_F(RegToolTest, OneTrailingBackslashOnTheCommandLineNamesTheKeyItself)
{
    ASSERT_EQ(reg({"add", "HKCU\\Software\\", "/v", "a", "/d", "1"}), 0) << err;
    ASSERT_EQ(reg({"add", "HKLM\\Home", "/v", "b", "/d", "2"}), 0) << err;
    const auto lines = dump("HKCU\\Software\\");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["key"], "HKEY_CURRENT_USER\\Software");

    // In these literals "\\" is one backslash and "\\\\" is two. So "HKCU\\" names the root itself
    // and can be queried, while "HKCU\\\\" holds an empty name after the root and is refused.
    // Deleting "HKCU\\" fails for another reason: the spelling is accepted, but a whole root may
    // not be deleted. The rows share one runtime and run in order, and the checks after the loop
    // depend on what they left behind.
    const struct
    {
        std::vector<std::string> args;
        int exitCode;
    } rows[] = {
        {{"query", "HKCU\\Software\\", "/v", "a"}, 0},
        {{"query", "hkey_current_user\\software\\"}, 0},
        {{"query", "HKCU\\"}, 0},
        {{"query", "HKLM\\Home\\", "/s"}, 0},
        {{"query", "HKCU\\Software\\\\"}, 1},
        {{"query", "HKCU\\\\Software"}, 1},
        {{"query", "HKCU\\\\"}, 1},
        {{"query", "HKLM\\\\Home"}, 1},
        {{"query", "HKLM\\Home\\\\"}, 1},
        {{"add", "HKLM\\Home\\\\", "/v", "c", "/d", "3"}, 1},
        {{"add", "HKLM\\\\Home", "/v", "c", "/d", "3"}, 1},
        {{"delete", "HKLM\\Home\\\\", "/f"}, 1},
        {{"delete", "HKCU\\", "/f"}, 1},
        {{"export", "HKLM\\Home\\", runtime.root() + "/home.reg"}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args[0] + " " + row.args[1]);
        EXPECT_EQ(reg(row.args), row.exitCode) << err;
        // A message appears exactly when the command fails, so a success must leave err empty.
        EXPECT_EQ(err.empty(), row.exitCode == 0) << err;
    }
    EXPECT_NE(ReadFile(runtime.root() + "/home.reg").find("[HKEY_LOCAL_MACHINE\\Home]"), std::string::npos);
    // The one line is the value b. A refused add that had still written c would make it two, and a
    // refused delete that had still worked would make it none.
    ASSERT_EQ(dump("HKLM").size(), 1u) << "a refused spelling wrote nothing";

    ASSERT_EQ(reg({"delete", "HKCU\\Software\\", "/f"}), 0) << err;
    EXPECT_TRUE(dump("HKCU").empty());
    EXPECT_EQ(reg({"query", "HKLM\\Home"}), 0) << "deleting one key left the other";
}

TEST_F(RegToolTest, ExportThenImportReproducesEveryValueByteForByte)
{
    // The values are set directly through the hive because add puts a zero at the end of a REG_SZ,
    // and the SSID row needs a text without one.
    auto& hive = platform::GetHive(platform::RootKey::LocalMachine);
    const std::string key = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972}\\0001";
    ASSERT_EQ(hive.createKey(key), platform::RegResult::Ok);
    ASSERT_EQ(hive.createKey(key + "\\Empty"), platform::RegResult::Ok);
    // The lengths are passed explicitly because a string built from a bare literal stops at the
    // first zero byte. For example, "two\nlines\0" is ten bytes, counting the line break and the
    // final zero. The rows include shapes a text format could easily lose: empty data, a DWORD of
    // a single byte, and a value with an empty name.
    const struct
    {
        const char* name;
        platform::RegType type;
        std::string bytes;
    } values[] = {
        {"SSID", platform::RegType::Sz, "Orchard"}, // no terminating zero, as the parameter key holds it
        {"Named", platform::RegType::Sz, std::string("A \"quoted\" \\ text\0", 18)},
        {"Lines", platform::RegType::Sz, std::string("two\nlines\0", 10)},
        {"Empty", platform::RegType::Sz, ""},
        {"Key1", platform::RegType::Binary, std::string("\x1a\0\xff", 3)},
        {"NoKey", platform::RegType::Binary, ""},
        {"Flags", platform::RegType::Dword, std::string("\x00\x80\x00\x00", 4)},
        {"Short", platform::RegType::Dword, std::string("\x01", 1)},
        {"", platform::RegType::Sz, std::string("default\0", 8)},
    };
    for (const auto& v : values)
        hive.setValue(key, v.name, v.type, v.bytes.data(), static_cast<uint32_t>(v.bytes.size()));
    // Secrets are included so that Key1 is compared by its bytes. With them hidden, a damaged key
    // would look the same before and after.
    const auto before = dump("HKLM\\SYSTEM", true);
    const std::string file = runtime.root() + "/adapter.reg";
    ASSERT_EQ(reg({"export", "HKLM\\SYSTEM", file}), 0) << err;
    EXPECT_EQ(ReadFile(file).rfind("Windows Registry Editor Version 5.00\r\n", 0), 0u);

    // The tree is removed first, so whatever the second dump shows must have come from the file.
    ASSERT_EQ(reg({"delete", "HKLM\\SYSTEM", "/f"}), 0);
    ASSERT_EQ(reg({"import", file}), 0) << err;
    EXPECT_EQ(dump("HKLM\\SYSTEM", true), before);
    // A key without values does not appear in a dump, so it needs a check of its own.
    EXPECT_TRUE(hive.keyExists(key + "\\Empty"));
}

TEST_F(RegToolTest, ImportReadsTheRegistryEditorsOwnFiles)
{
    // As the registry editor saves: UTF-16 with a byte-order mark, wrapped hex lines and deletions.
    const std::string text = "Windows Registry Editor Version 5.00\r\n\r\n"
                             "[HKEY_CURRENT_USER\\Gone]\r\n\"x\"=\"1\"\r\n\r\n"
                             "[-HKEY_CURRENT_USER\\Gone]\r\n\r\n"
                             "[HKEY_CURRENT_USER\\Kept]\r\n\"Key\"=hex:01,02,\\\r\n  03\r\n\"Drop\"=-\r\n";
    // The bytes FF FE mark little-endian UTF-16. The text is plain ASCII, so each character
    // becomes its own byte followed by a zero.
    std::string utf16 = "\xff\xfe";
    for (char c : text) {
        utf16 += c;
        utf16 += '\0';
    }
    // Drop must exist before the import, or the line that deletes it would have nothing to remove.
    ASSERT_EQ(reg({"add", "HKCU\\Kept", "/v", "Drop", "/d", "x"}), 0);
    WriteFile(runtime.root() + "/saved.reg", utf16);
    ASSERT_EQ(reg({"import", runtime.root() + "/saved.reg"}), 0) << err;
    const auto lines = dump("HKCU");
    // The sections take effect in file order: Gone is created and then deleted, and Drop is
    // removed from Kept. That leaves only Key, whose two wrapped lines join into 010203.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["name"], "Key");
    EXPECT_EQ(lines[0]["data"], "010203");
}

TEST_F(RegToolTest, BadInputSaysWhyAndWritesNothing)
{
    WriteFile(runtime.root() + "/notreg.txt", "hello\n");
    // A good value comes before the bad one, so an import that wrote as it read would leave "a"
    // behind.
    WriteFile(
        runtime.root() + "/halfbad.reg",
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Good]\n\"a\"=\"1\"\n\"b\"=hex:zz\n");
    WriteFile(runtime.root() + "/badhive.reg", "Windows Registry Editor Version 5.00\n\n[HKEY_USERS\\X]\n");
    // The single trailing backslash that is dropped from a key typed on the command line is
    // refused inside a file.
    WriteFile(runtime.root() + "/trailing.reg",
              "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\]\n\"a\"=\"1\"\n");
    // The valid key before the deletion of a whole root must not be written either.
    WriteFile(runtime.root() + "/wholehive.reg",
              "Windows Registry Editor Version 5.00\n\n[HKCU\\New]\n\"a\"=\"1\"\n[-HKEY_CURRENT_USER]\n");
    // Several rows sit just past a limit: 4294967296 is one more than a 32-bit value can hold, and
    // 123 has an odd number of hex digits, so it does not make whole bytes.
    const std::vector<std::vector<std::string>> rows = {
        {"add", "HKXX\\Software", "/v", "a", "/d", "1"},
        {"add", "HKCU\\Software", "/v", "a", "/t", "REG_BINARY", "/d", "12G4"},
        {"add", "HKCU\\Software", "/v", "a", "/t", "REG_BINARY", "/d", "123"},
        {"add", "HKCU\\Software", "/v", "a", "/t", "REG_DWORD", "/d", "4294967296"},
        {"add", "HKCU\\Software", "/v", "a", "/t", "REG_DWORD", "/d", "-1"},
        {"add", "HKCU\\Software", "/v", "a", "/t", "REG_MULTI_SZ", "/d", "x"},
        {"add", "HKCU\\Software", "/v", "a", "/d"},
        {"add", "HKCU\\Software", "/q"},
        {"import", runtime.root() + "/notreg.txt"},
        {"import", runtime.root() + "/halfbad.reg"},
        {"import", runtime.root() + "/badhive.reg"},
        {"import", runtime.root() + "/wholehive.reg"},
        {"import", runtime.root() + "/trailing.reg"},
        {"import", runtime.root() + "/missing.reg"},
        {"query", "HKCU\\Nothing"},
        {"frobnicate", "HKCU"},
        {},
    };
    for (const auto& args : rows) {
        // The empty row needs its own label, because back() on an empty vector is undefined.
        SCOPED_TRACE(args.empty() ? "(nothing)" : args[0] + " " + args.back());
        EXPECT_EQ(reg(args), 1);
        EXPECT_FALSE(err.empty());
        EXPECT_TRUE(out.empty()) << out;
    }
    // The test looks for the file itself, so not even an empty user hive may be created by the
    // refused commands or the failed query.
    EXPECT_FALSE(std::filesystem::exists(runtime.userHive())) << "nothing was written";
}

// A WEP key is shown only when asked for, is never repeated in a message about bad input, and its export is
// the owner's alone.
TEST_F(RegToolTest, WepKeysStayOutOfOutputAndMessages)
{
    const std::string secret = "5ec7e75ec7";
    const std::string key = "HKCU\\software\\Orvex Wireless\\k9172ui\\Profile\\Home";
    ASSERT_EQ(reg({"add", key, "/v", "Key1", "/t", "REG_BINARY", "/d", secret}), 0) << err;
    ASSERT_EQ(reg({"add", key, "/v", "wep2key", "/d", secret}), 0) << err;
    const std::vector<std::vector<std::string>> shown = {
        {"query", key},
        {"query", key, "/v", "KEY1"},
        {"query", "HKCU", "/s"},
        {"dump", "HKCU"},
    };
    for (const auto& args : shown) {
        SCOPED_TRACE(args[0] + " " + args.back());
        EXPECT_EQ(reg(args), 0) << err;
        EXPECT_EQ(out.find(secret), std::string::npos) << out;
        // Both cases are searched because query prints binary data in upper case and dump in lower
        // case.
        EXPECT_EQ(out.find("5EC7E75EC7"), std::string::npos) << out;
        // The marker proves that the value was listed and masked, not merely absent from the
        // output.
        EXPECT_NE(out.find("hidden"), std::string::npos) << out;
    }

    // The key digits are written without commas, so a message that quoted the faulty text would
    // contain the secret in one piece and be caught below.
    WriteFile(runtime.root() + "/typo.reg",
              "Windows Registry Editor Version 5.00\n\n[" + key + "]\n\"Key2\"=hex:" + secret + ",zz\n");
    const std::vector<std::vector<std::string>> refused = {
        {"add", key, "/v", "Key3", "/t", "REG_BINARY", "/d", secret + "z"},
        {"add", key, "/v", "Key3", "/t", "REG_DWORD", "/d", secret},
        {"import", runtime.root() + "/typo.reg"},
    };
    for (const auto& args : refused) {
        SCOPED_TRACE(args[0] + " " + args.back());
        EXPECT_EQ(reg(args), 1);
        EXPECT_FALSE(err.empty());
        EXPECT_EQ(err.find(secret), std::string::npos) << err;
    }

    const std::string file = runtime.root() + "/home.reg";
    ASSERT_EQ(reg({"export", key, file}), 0) << err;
    // Unlike query and dump, export writes the key in full without being asked, since the file
    // must be able to restore it. That is why its mode has to be read and write for the owner
    // alone.
    EXPECT_NE(ReadFile(file).find("5e,c7,e7,5e,c7"), std::string::npos);
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A WPA passphrase is a secret as the WEP keys are, in a profile and in the adapter parameter key.
TEST_F(RegToolTest, WpaPassphrasesStayOutOfOutput)
{
    const std::string passphrase = "keepers of the light";
    const std::string profile = "HKCU\\software\\Orvex Wireless\\k9172ui\\Profile\\Light";
    const std::string adapter = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972}\\0000";
    ASSERT_EQ(reg({"add", profile, "/v", "WpaPassphrase", "/d", passphrase}), 0) << err;
    ASSERT_EQ(reg({"add", profile, "/v", "WpaMode", "/t", "REG_DWORD", "/d", "1"}), 0) << err;
    // The name is in lower case and the data is binary here, so the hiding must depend neither on
    // the spelling of the name nor on the value type.
    ASSERT_EQ(reg({"add", adapter, "/v", "wpapassphrase", "/t", "REG_BINARY", "/d", "6b656570657273"}), 0)
        << err;
    for (const auto& args : std::vector<std::vector<std::string>>{{"query", profile},
                                                                  {"query", profile, "/v", "WPAPASSPHRASE"},
                                                                  {"query", adapter},
                                                                  {"dump", "HKCU"},
                                                                  {"dump", "HKLM"}}) {
        SCOPED_TRACE(args[0] + " " + args.back());
        EXPECT_EQ(reg(args), 0) << err;
        EXPECT_EQ(out.find("keepers"), std::string::npos) << out;
        EXPECT_EQ(out.find("6b656570657273"), std::string::npos) << out;
        EXPECT_EQ(out.find("6B656570657273"), std::string::npos) << out;
        EXPECT_NE(out.find("hidden"), std::string::npos) << out;
    }
    // The query is repeated because out now holds the last dump from the loop.
    ASSERT_EQ(reg({"query", profile}), 0);
    EXPECT_NE(out.find("(hidden: a WPA passphrase; --show-secrets shows it)"), std::string::npos) << out;
    EXPECT_NE(out.find("WpaMode    REG_DWORD    0x1"), std::string::npos) << "the mode is no secret: " << out;
    ASSERT_EQ(reg({"query", profile, "--show-secrets"}), 0);
    EXPECT_NE(out.find(passphrase), std::string::npos) << out;
}

} // namespace
