/*
 * Runs one registry command per call: a fresh RegTool checks the arguments, finds the hive for the
 * key's root and prints to the two streams it was given, returning 0 for success and 1 for
 * anything else. Key text is first split into a root and a path inside the hive, and that pair is
 * what the commands work on. Adding and importing write between begin and commit, with rollback on
 * failure, while deleting makes a single call on the hive. Query and dump replace the data of
 * secret values by name unless asked to show them; an export always writes the real data.
 */
#include "tools/reg_tool.h"

#include "platform/byte_order.h"
#include "platform/registry.h"
#include "tools/reg_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tools {
namespace {

using platform::FoldName;
using platform::GetHive;
using platform::Hive;
using platform::RegResult;
using platform::RegType;
using platform::RegValue;
using platform::RootKey;

constexpr const char* kUsage =
    "usage: k9172reg query KEY [/v NAME] [/s] [--show-secrets]\n"
    "       k9172reg add KEY [/v NAME] [/t REG_SZ|REG_DWORD|REG_BINARY] [/d DATA] [/f]\n"
    "       k9172reg delete KEY [/v NAME] [/f]\n"
    "       k9172reg export KEY FILE\n"
    "       k9172reg import FILE\n"
    "       k9172reg dump KEY [--show-secrets]\n"
    "KEY begins with HKCU, HKEY_CURRENT_USER, HKLM or HKEY_LOCAL_MACHINE.\n"
    "WEP keys (values Key1 to Key4 and Wep2Key) and WPA passphrases (WpaPassphrase) are shown only with\n"
    "--show-secrets; an export holds them and is written readable by its owner only.\n";
// Matched exactly, case included, unlike the command word and the switches, which are folded
// first.
constexpr const char* kShowSecrets = "--show-secrets";
constexpr const char* kHidden = "(hidden: a WEP key; --show-secrets shows it)";
constexpr const char* kHiddenPassphrase = "(hidden: a WPA passphrase; --show-secrets shows it)";

// The values that hold WEP keys and WPA passphrases, in the profiles and in the adapter parameter key.
bool IsSecret(const std::string& name)
{
    // The test goes by the folded name alone, so KEY1 and Key1 both count, and so does a value of
    // that name in an unrelated key. A new kind of secret must be added here, or query and dump
    // will print it.
    const std::string folded = FoldName(name);
    return folded == "key1" || folded == "key2" || folded == "key3" || folded == "key4" ||
           folded == "wep2key" || folded == "wpapassphrase";
}

// A key as the commands use it: the hive to open and the path inside it. An empty path means the
// hive's own top, which remove and import refuse to delete.
struct KeyName
{
    RootKey root;
    std::string path;
};

// The long form is used however the key was typed, so HKCU in the arguments comes out as
// HKEY_CURRENT_USER in listings, dumps and exports.
const char* HiveName(RootKey root)
{
    return root == RootKey::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

// A hive name, then the key's path after a backslash. A backslash with nothing after it names no key, as an
// empty name anywhere in the path does for the hive.
std::optional<KeyName> ParseKey(const std::string& text, std::string* error)
{
    // Without a backslash find gives npos, and substr(0, npos) is then the whole text, so plain
    // HKLM parses as the hive with an empty path. HKCU\Software\X splits at the first backslash
    // only, into hkcu and Software\X.
    const size_t slash = text.find('\\');
    const std::string hive = FoldName(text.substr(0, slash));
    const std::string path = slash == std::string::npos ? "" : text.substr(slash + 1);
    RootKey root = RootKey::CurrentUser;
    if (hive == "hklm" || hive == "hkey_local_machine") {
        root = RootKey::LocalMachine;
    } else if (hive != "hkcu" && hive != "hkey_current_user") {
        *error = "unknown hive in " + text + " (use HKCU, HKEY_CURRENT_USER, HKLM or HKEY_LOCAL_MACHINE)";
        return std::nullopt;
    }
    // Tells "HKCU\" from "HKCU": both have an empty path, but only the second means the hive.
    // Command line keys have already lost one final backslash in KeyArgument, while keys from an
    // imported file come here as written, so [HKCU\] is an error there.
    if (slash != std::string::npos && path.empty()) {
        *error = text + " names no key";
        return std::nullopt;
    }
    return KeyName{root, path};
}

// A key typed with one backslash at its end is that key, as the Windows tool takes it: HKCU\Software\ is
// HKCU\Software. A second one stays, and names no key.
std::string KeyArgument(const std::string& text)
{
    return !text.empty() && text.back() == '\\' ? text.substr(0, text.size() - 1) : text;
}

// The path is joined with a backslash only when there is one, so the hive's top prints as
// HKEY_CURRENT_USER and not with a trailing backslash.
std::string FullName(RootKey root, const std::string& stored)
{
    return stored.empty() ? HiveName(root) : std::string(HiveName(root)) + "\\" + stored;
}

// Switches such as /v NAME, /t TYPE, /d DATA, /s, /f.
struct Switches
{
    // Keyed by the lower-case letter without its slash or dash. A flag is stored with an empty
    // string, so presence must be tested with has and not by looking at the value. A switch given
    // twice keeps the last value.
    std::map<std::string, std::string> values;
    bool has(const std::string& name) const { return values.count(name) != 0; }
};

// Each character of withValue is a switch that takes the next argument, and each one of flags
// stands alone. For add these are "vtd" and "f", so /v Name /f gives v = Name and f = empty.
// Parsing starts at from, past the command and the key.
bool ParseSwitches(const std::vector<std::string>& args, size_t from, const std::string& withValue,
                   const std::string& flags, Switches* out, std::string* error)
{
    for (size_t i = from; i < args.size(); ++i) {
        const std::string arg = FoldName(args[i]);
        if (arg.size() != 2 || (arg[0] != '/' && arg[0] != '-')) {
            *error = "unexpected argument " + args[i];
            return false;
        }
        const char letter = arg[1];
        if (withValue.find(letter) != std::string::npos) {
            if (i + 1 >= args.size()) {
                *error = "/" + std::string(1, letter) + " needs a value";
                return false;
            }
            // The next argument is taken as it is, even if it looks like a switch: /d /f stores
            // the text /f and does not set the flag. Stepping i here keeps the loop from reading
            // the value again as a switch.
            out->values[std::string(1, letter)] = args[++i];
        } else if (flags.find(letter) != std::string::npos) {
            out->values[std::string(1, letter)] = "";
        } else {
            *error = "unknown switch " + args[i];
            return false;
        }
    }
    return true;
}

// write may take only part of the bytes, so the loop goes on from where it stopped. An interrupted
// call is repeated, and a result of zero counts as failure, since repeating it might never end.
bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

// Without a terminal on standard input the answer is no and nothing is asked, so a script must
// pass /f. End of input or an empty line is also a no; otherwise only the first letter counts.
bool Confirm(const std::string& question, std::ostream& out)
{
    if (!isatty(STDIN_FILENO))
        return false;
    out << question << " (Yes/No)? " << std::flush;
    std::string answer;
    std::getline(std::cin, answer);
    return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

std::string ShowData(const RegValue& value)
{
    switch (value.type) {
    case RegType::Sz:
        // Stops at the first zero byte, so the stored terminator is not printed. Data without a
        // zero is shown to its end.
        return std::string(value.data.begin(), std::find(value.data.begin(), value.data.end(), 0));
    case RegType::Dword:
        // Only four bytes make a number, shown without padding: 1 prints as 0x1. A REG_DWORD of
        // another length falls through and is shown as plain hex bytes, so odd data can still be
        // seen.
        if (value.data.size() == 4) {
            char text[16];
            std::snprintf(text, sizeof text, "0x%x", platform::GetU32(value.data.data()));
            return text;
        }
        [[fallthrough]];
    default: {
        std::string text;
        // Two hex digits and the terminator that snprintf writes.
        char byte[3];
        for (uint8_t b : value.data) {
            std::snprintf(byte, sizeof byte, "%02X", b);
            text += byte;
        }
        return text;
    }
    }
}

// The name and type are shown even for a secret; only the data gives way to a notice, and the
// notice depends on which kind of secret it is. An empty name is the key's default value.
void ShowValue(const RegValue& value, bool showSecrets, std::ostream& out)
{
    out << "    " << (value.name.empty() ? "(Default)" : value.name) << "    "
        << platform::RegTypeName(value.type) << "    "
        << (showSecrets || !IsSecret(value.name)      ? ShowData(value)
            : FoldName(value.name) == "wpapassphrase" ? kHiddenPassphrase
                                                      : kHidden)
        << "\n";
}

// Prints a key, its values and a blank line, then does the same for each subkey, so parents come
// before children. The key at path must exist, because the stored path is dereferenced unchecked;
// query makes sure of that for the first one.
void QueryTree(Hive& hive, RootKey root, const std::string& path, bool showSecrets, std::ostream& out)
{
    out << FullName(root, *hive.storedKeyPath(path)) << "\n";
    for (const auto& value : hive.values(path))
        ShowValue(value, showSecrets, out);
    out << "\n";
    // At the hive's top the subkey name is the whole path. Joining it with a backslash would put
    // an empty name in front.
    for (const auto& sub : hive.subkeys(path))
        QueryTree(hive, root, path.empty() ? sub : path + "\\" + sub, showSecrets, out);
}

// Calls visit once for each key, parent first, with the stored path and all the values, which may
// be none. As in QueryTree, the key must exist. The same visit object is passed down the
// recursion, so what it captures or collects is shared by the whole walk.
template <typename Fn> void WalkValues(Hive& hive, const std::string& path, Fn&& visit)
{
    const std::string stored = *hive.storedKeyPath(path);
    visit(stored, hive.values(path));
    for (const auto& sub : hive.subkeys(path))
        WalkValues(hive, path.empty() ? sub : path + "\\" + sub, visit);
}

// Turns the /d text into the bytes to store. given separates a missing /d from an empty one: for
// REG_DWORD the first means 0 and the second is an error.
bool ParseTypedData(RegType type, const std::string& text, bool given, std::vector<uint8_t>* data,
                    std::string* error)
{
    switch (type) {
    case RegType::Sz:
        data->assign(text.begin(), text.end());
        // The terminator is part of the stored data, so "hi" becomes 68 69 00 and an empty string
        // is one zero byte.
        data->push_back(0);
        return true;
    case RegType::Dword: {
        const std::string digits = given ? text : "0";
        char* end = nullptr;
        errno = 0;
        const unsigned long long number = std::strtoull(digits.c_str(), &end, 0);
        // The minus sign needs its own test because strtoull accepts it and wraps:
        // -18446744073709551615 comes back as 1 and would pass the range check. *end catches
        // trailing text such as 12x, and errno catches numbers too large even for 64 bits.
        if (digits.empty() || digits[0] == '-' || *end != '\0' || errno != 0 || number > 0xffffffffULL) {
            *error = "REG_DWORD data must be a number from 0 to 4294967295 (decimal or 0x hex)";
            return false;
        }
        // Stored lowest byte first, whatever the machine's own order: 258 becomes 02 01 00 00.
        const auto value = static_cast<uint32_t>(number);
        *data = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                 static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
        return true;
    }
    case RegType::Binary:
        if (!platform::FromHex(text, data)) {
            // The data is not repeated: it may be a key.
            *error = "REG_BINARY data must be pairs of hexadecimal digits";
            return false;
        }
        return true;
    case RegType::None:
        break;
    }
    *error = "unsupported type";
    return false;
}

// Holds one command line's state. The streams are references and must outlive the object, and
// m_showSecrets is settled in run before a command reads it.
class RegTool final
{
public:
    RegTool(std::ostream& out, std::ostream& err) : m_out(out), m_err(err) {}

    int run(const std::vector<std::string>& args)
    {
        if (args.empty())
            return usage();
        const std::string command = FoldName(args[0]);
        if (command == "/?" || command == "--help" || command == "-h") {
            m_out << kUsage;
            return 0;
        }
        if (command == "import")
            return args.size() == 2 ? import(args[1]) : usage();
        // The option may stand anywhere after query or dump and is taken out here, so the argument
        // counts and switch parsing further on never meet it. For other commands it stays an
        // ordinary argument: add with /d --show-secrets stores that text. The command stays at
        // index 0 and the key at 1.
        std::vector<std::string> rest;
        for (const std::string& arg : args) {
            if (arg == kShowSecrets && (command == "query" || command == "dump"))
                m_showSecrets = true;
            else
                rest.push_back(arg);
        }
        return runKeyCommand(command, rest);
    }

private:
    // The key is parsed before the command word is checked, so an unknown command with a bad key
    // reports the key. Export and dump take a fixed number of arguments and no switches.
    int runKeyCommand(const std::string& command, const std::vector<std::string>& args)
    {
        if (args.size() < 2)
            return usage();
        std::string error;
        const auto key = ParseKey(KeyArgument(args[1]), &error);
        if (!key)
            return fail(error);
        if (command == "export")
            return args.size() == 3 ? exportKey(*key, args[2]) : usage();
        if (command == "dump")
            return args.size() == 2 ? dump(*key) : usage();
        Switches switches;
        const std::string withValue = command == "add" ? "vtd" : "v";
        const std::string flags = command == "query" ? "s" : "f";
        // Must come before ParseSwitches, so that an unknown command gets the usage text and not a
        // complaint about its switches.
        if (command != "query" && command != "add" && command != "delete")
            return usage();
        if (!ParseSwitches(args, 2, withValue, flags, &switches, &error))
            return fail(error);
        if (command == "query")
            return query(*key, switches);
        if (command == "add")
            return add(*key, switches);
        return remove(*key, switches);
    }

    // For wrong calls: the text goes to the error stream with exit code 1, while asking for help
    // prints it to the normal output with 0.
    int usage()
    {
        m_err << kUsage;
        return 1;
    }

    int fail(const std::string& message)
    {
        m_err << "ERROR: " << message << "\n";
        return 1;
    }

    int missing() { return fail("The system was unable to find the specified registry key or value."); }

    int query(const KeyName& key, const Switches& switches)
    {
        Hive& hive = GetHive(key.root);
        const auto stored = hive.storedKeyPath(key.path);
        if (!stored)
            return missing();
        // /v is looked at first, so with both /v and /s only the one value is shown and the
        // subkeys are not searched.
        if (switches.has("v")) {
            auto value = hive.readValue(key.path, switches.values.at("v"));
            if (!value)
                return missing();
            m_out << "\n" << FullName(key.root, *stored) << "\n";
            ShowValue(*value, m_showSecrets, m_out);
            m_out << "\n";
            return 0;
        }
        m_out << "\n";
        if (switches.has("s")) {
            QueryTree(hive, key.root, key.path, m_showSecrets, m_out);
            return 0;
        }
        m_out << FullName(key.root, *stored) << "\n";
        for (const auto& value : hive.values(key.path))
            ShowValue(value, m_showSecrets, m_out);
        m_out << "\n";
        // Without /s the subkeys are listed by full name only, after the key's own values; their
        // contents are not read.
        for (const auto& sub : hive.subkeys(key.path))
            m_out << FullName(key.root, stored->empty() ? sub : *stored + "\\" + sub) << "\n";
        return 0;
    }

    // Type and data are checked before the hive is touched, so a bad /d changes nothing. Without
    // /v only the key is created, yet /t and /d are still checked.
    int add(const KeyName& key, const Switches& switches)
    {
        RegType type = RegType::Sz;
        if (switches.has("t") && !platform::RegTypeFromName(switches.values.at("t"), &type))
            return fail("unsupported type " + switches.values.at("t") + " (REG_SZ, REG_DWORD or REG_BINARY)");
        std::vector<uint8_t> data;
        std::string error;
        const bool given = switches.has("d");
        if (!ParseTypedData(type, given ? switches.values.at("d") : "", given, &data, &error))
            return fail(error);
        Hive& hive = GetHive(key.root);
        // The value is looked up first, so /f matters only when there is something to overwrite.
        // The question is asked before begin, so no transaction stays open while the user thinks.
        if (switches.has("v") && hive.readValue(key.path, switches.values.at("v")) && !switches.has("f") &&
            !Confirm("Value " + switches.values.at("v") + " exists, overwrite", m_out))
            return fail("the value exists; add /f to overwrite it");
        if (!hive.begin())
            return fail("cannot write " + hive.path());
        // Key and value are written in one transaction: if setting the value or the commit fails,
        // the rollback also covers the key just created.
        bool ok = hive.createKey(key.path) == RegResult::Ok;
        if (ok && switches.has("v"))
            ok = hive.setValue(key.path, switches.values.at("v"), type, data.data(),
                               static_cast<uint32_t>(data.size())) == RegResult::Ok;
        if (!ok || !hive.commit()) {
            hive.rollback();
            return fail("cannot write " + hive.path());
        }
        m_out << "The operation completed successfully.\n";
        return 0;
    }

    // Existence is checked before the question, so nobody is asked to confirm deleting something
    // that is not there. With /v one value goes; without it the key goes with everything below it.
    int remove(const KeyName& key, const Switches& switches)
    {
        Hive& hive = GetHive(key.root);
        if (!hive.keyExists(key.path))
            return missing();
        if (switches.has("v")) {
            const std::string& name = switches.values.at("v");
            if (!hive.readValue(key.path, name))
                return missing();
            if (!switches.has("f") && !Confirm("Delete the registry value " + name, m_out))
                return fail("add /f to delete without asking");
            if (hive.deleteValue(key.path, name) != RegResult::Ok)
                return fail("cannot write " + hive.path());
        } else {
            // Refused even with /f, because an empty path means the top of the hive.
            if (key.path.empty())
                return fail("a whole hive cannot be deleted");
            if (!switches.has("f") && !Confirm("Permanently delete the registry key " + key.path, m_out))
                return fail("add /f to delete without asking");
            if (hive.deleteTree(key.path) != RegResult::Ok)
                return fail("cannot write " + hive.path());
        }
        m_out << "The operation completed successfully.\n";
        return 0;
    }

    int exportKey(const KeyName& key, const std::string& file)
    {
        Hive& hive = GetHive(key.root);
        if (!hive.keyExists(key.path))
            return missing();
        // The text is built in memory before the file is opened, so an existing file is not
        // emptied until the whole export is ready.
        std::ostringstream text;
        text << kRegFileHeader << "\r\n\r\n";
        WalkValues(hive, key.path, [&](const std::string& stored, const std::vector<RegValue>& values) {
            text << "[" << FullName(key.root, stored) << "]\r\n";
            for (const auto& value : values)
                text << FormatRegValue(value) << "\r\n";
            text << "\r\n";
        });
        // The export holds the WEP keys: only its owner may read it.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const std::string bytes = text.str();
        // The mode given to open applies only to a file it creates, so fchmod also narrows one
        // that already existed, and does so before any data is written. The steps stop at the
        // first failure, and fsync brings out write errors that the system had put off.
        bool written = fd >= 0 && fchmod(fd, 0600) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
        if (fd >= 0 && ::close(fd) != 0)
            written = false;
        if (!written)
            return fail("cannot write " + file + ": " + std::strerror(errno));
        m_out << "The operation completed successfully.\n";
        return 0;
    }

    int import(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        if (!in)
            return fail("cannot read " + file);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        std::string error;
        const auto keys = ParseRegFile(bytes.str(), &error);
        if (!keys)
            return fail(file + ": " + error);
        // Every key name is resolved before any hive is opened for writing, so a bad name late in
        // the file leaves the registry as it was. The pointers refer into keys, which must stay
        // alive and unchanged until the loop below is done.
        std::vector<std::pair<KeyName, const RegFileKey*>> targets;
        for (const auto& key : *keys) {
            const auto name = ParseKey(key.path, &error);
            if (!name)
                return fail(file + ": " + error + "; nothing was imported");
            if (key.remove && name->path.empty())
                return fail(file + ": [-" + key.path + "] would delete a whole hive; nothing was imported");
            targets.emplace_back(*name, &key);
        }
        // Each hive takes the whole file's changes as one transaction: all of them or none.
        std::vector<Hive*> open;
        bool ok = true;
        for (const auto& [name, key] : targets) {
            // A hive's transaction starts when the first key that belongs to it turns up, and open
            // records it so that begin is called once for each. A hive whose begin failed is not
            // recorded and so is not rolled back.
            Hive& hive = GetHive(name.root);
            if (std::find(open.begin(), open.end(), &hive) == open.end()) {
                if (!hive.begin()) {
                    ok = false;
                    break;
                }
                open.push_back(&hive);
            }
            if (key->remove) {
                // Deleting a key that is already absent is not an error, and the same holds for
                // values below. Changes are applied in file order, so [-K] followed by [K] empties
                // the key and then fills it again.
                if (hive.keyExists(name.path) && hive.deleteTree(name.path) != RegResult::Ok)
                    ok = false;
                continue;
            }
            ok = ok && hive.createKey(name.path) == RegResult::Ok;
            for (const auto& entry : key->entries) {
                if (entry.remove) {
                    if (hive.readValue(name.path, entry.name) &&
                        hive.deleteValue(name.path, entry.name) != RegResult::Ok)
                        ok = false;
                } else {
                    ok = ok && hive.setValue(name.path, entry.name, entry.value.type, entry.value.data.data(),
                                             static_cast<uint32_t>(entry.value.data.size())) == RegResult::Ok;
                }
            }
        }
        std::string committed;
        Hive* failed = nullptr;
        // Commits go hive by hive until one fails; those after it are rolled back. If ok was
        // already false, every hive is rolled back, committed stays empty and failed stays null,
        // which gives the general message. If the first of two commits and the second fails, the
        // message names both.
        for (Hive* hive : open) {
            if (ok && !(ok = hive->commit()))
                failed = hive;
            else if (ok)
                committed += (committed.empty() ? "" : ", ") + hive->path();
            else
                hive->rollback();
        }
        if (!ok) {
            const std::string where =
                failed ? "the registry hive " + failed->path() : std::string("the registry");
            // Each hive is a file of its own: one committed before another failed keeps its changes.
            return fail("cannot write " + where + "; " +
                        (committed.empty() ? std::string("nothing was imported")
                                           : "only the changes to " + committed + " were imported"));
        }
        m_out << "The operation completed successfully.\n";
        return 0;
    }

    // Writes one JSON object per line for each value, so a key without values leaves no line.
    int dump(const KeyName& key)
    {
        Hive& hive = GetHive(key.root);
        if (!hive.keyExists(key.path))
            return missing();
        WalkValues(hive, key.path, [&](const std::string& stored, const std::vector<RegValue>& values) {
            for (const auto& value : values) {
                const bool hidden = !m_showSecrets && IsSecret(value.name);
                const std::string hex = hidden ? "" : platform::ToHex(value.data.data(), value.data.size());
                nlohmann::json line = {{"key", FullName(key.root, stored)},
                                       {"name", value.name},
                                       {"type", platform::RegTypeName(value.type)},
                                       {"data", hex}};
                // Marks data that was withheld, as its empty string would otherwise look like a
                // value with no bytes.
                if (hidden)
                    line["hidden"] = true;
                // An indent of -1 keeps the object on one line. The replace handler puts a
                // substitute character for bytes that are not valid UTF-8, where the default would
                // throw and end the dump halfway.
                m_out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
            }
        });
        return 0;
    }

    std::ostream& m_out;
    std::ostream& m_err;
    bool m_showSecrets = false;
};

} // namespace

// A new RegTool for each call means that a --show-secrets from one command line does not carry
// over to the next.
int RunRegTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    return RegTool(out, err).run(args);
}

} // namespace tools
