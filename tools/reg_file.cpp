/*
 * Turns registry values into the text lines of a registry export and reads such a text back into
 * keys and values. Reading goes in layers: the bytes become UTF-8, physical lines become logical
 * ones, the header is checked, and then value lines are added to the key line last seen. The first
 * line that cannot be read ends the parse with its number. The writing and reading helpers are
 * pairs, so a change to quoting, hex lists or the closing zero of a text has to be made on both
 * sides.
 */
#include "tools/reg_file.h"

#include "platform/byte_order.h"

#include <cctype>
#include <cstdio>
#include <sstream>

namespace tools {
namespace {

using platform::RegType;
using platform::RegValue;

// Two digits a byte, as ParseHexList() accepts no other width: the bytes 1 and 171 give "01,ab".
// No bytes give an empty text.
std::string HexList(const std::vector<uint8_t>& data)
{
    std::string text;
    // Room for a comma, two digits and the closing zero.
    char byte[4];
    for (size_t i = 0; i < data.size(); ++i) {
        std::snprintf(byte, sizeof byte, i ? ",%02x" : "%02x", data[i]);
        text += byte;
    }
    return text;
}

// Backslashes are escaped as well as quotes, because ParseQuoted() takes the character after a
// backslash literally; a text ending in a bare backslash would swallow its closing quote.
std::string Quote(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// A REG_SZ can be written as a quoted text only when that text reads back as the same bytes.
bool PlainText(const std::vector<uint8_t>& data)
{
    // ParseData() adds one zero to a quoted text, so data without a closing zero would come back a
    // byte longer.
    if (data.empty() || data.back() != 0)
        return false;
    for (size_t i = 0; i + 1 < data.size(); ++i) {
        // A line feed would break the value over two lines of the file.
        if (data[i] == 0 || data[i] == '\n' || data[i] == '\r')
            return false;
    }
    return true;
}

// Decodes UTF-16LE (as the registry editor saves) into UTF-8.
std::string FromUtf16(const std::string& bytes)
{
    std::string out;
    // Starts behind the two-byte mark; an odd last byte is dropped.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        // The casts keep bytes from 0x80 up from being sign-extended where char is signed.
        uint32_t unit = static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (unit >= 0xd800 && unit < 0xdc00 && i + 3 < bytes.size()) {
            const uint32_t low = static_cast<uint8_t>(bytes[i + 2]) | static_cast<uint8_t>(bytes[i + 3]) << 8;
            if (low >= 0xdc00 && low < 0xe000) {
                // The two halves carry ten bits each: D83D and DE00 give 0x10000 + 0xF400 + 0x200
                // = 0x1F600. The extra step keeps the low half from being read again.
                unit = 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00);
                i += 2;
            }
        }
        // UTF-8 takes one to four bytes by size: 0xE9 becomes C3 A9.
        if (unit < 0x80) {
            out += static_cast<char>(unit);
        } else if (unit < 0x800) {
            out += static_cast<char>(0xc0 | unit >> 6);
            out += static_cast<char>(0x80 | (unit & 0x3f));
        } else if (unit < 0x10000) {
            out += static_cast<char>(0xe0 | unit >> 12);
            out += static_cast<char>(0x80 | ((unit >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (unit & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | unit >> 18);
            out += static_cast<char>(0x80 | ((unit >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((unit >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (unit & 0x3f));
        }
    }
    return out;
}

// Splits into logical lines: a line ending in a backslash after a hex list continues on the next.
std::vector<std::pair<int, std::string>> Lines(const std::string& text)
{
    std::vector<std::pair<int, std::string>> lines;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    std::string pending;
    int pendingNumber = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The indentation of a continued line goes before joining. The line keeps the number of
        // its first part, so an error points to where the value begins.
        if (!pending.empty()) {
            const size_t start = line.find_first_not_of(" \t");
            line = pending + (start == std::string::npos ? "" : line.substr(start));
            pending.clear();
        } else {
            pendingNumber = number;
        }
        // Asking for "=hex" keeps other lines that end in a backslash whole. The joined line still
        // contains it, so a list can run over many lines.
        const bool continues = !line.empty() && line.back() == '\\' && line.find("=hex") != std::string::npos;
        if (continues) {
            pending = line.substr(0, line.size() - 1);
            continue;
        }
        lines.emplace_back(pendingNumber, line);
    }
    // The text ended after a backslash. What was gathered is passed on, and a list left with a
    // trailing comma then fails in ParseHexList().
    if (!pending.empty())
        lines.emplace_back(pendingNumber, pending);
    return lines;
}

// On entry *at is the opening quote, on success the place after the closing one. On failure *at is
// unchanged, but *text may hold a part.
bool ParseQuoted(const std::string& line, size_t* at, std::string* text)
{
    if (*at >= line.size() || line[*at] != '"')
        return false;
    text->clear();
    for (size_t i = *at + 1; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            *text += line[++i];
        } else if (line[i] == '"') {
            *at = i + 1;
            return true;
        } else {
            *text += line[i];
        }
    }
    return false;
}

bool ParseHexList(const std::string& text, std::vector<uint8_t>* data)
{
    data->clear();
    std::string digits;
    for (size_t i = 0; i <= text.size(); ++i) {
        // A comma is supposed behind the end, so the last byte is stored by the same path as the
        // others.
        const char c = i < text.size() ? text[i] : ',';
        if (c == ' ' || c == '\t')
            continue;
        if (c != ',') {
            digits += c;
            continue;
        }
        // An empty list is valid and gives no bytes; "01," is not, as its last byte has no digits.
        if (digits.empty() && i == text.size() && data->empty())
            return true;
        if (digits.size() != 2 || !std::isxdigit(static_cast<unsigned char>(digits[0])) ||
            !std::isxdigit(static_cast<unsigned char>(digits[1])))
            return false;
        data->push_back(static_cast<uint8_t>(std::stoul(digits, nullptr, 16)));
        digits.clear();
    }
    return true;
}

bool ParseData(const std::string& text, RegValue* value)
{
    if (!text.empty() && text.front() == '"') {
        size_t at = 0;
        std::string content;
        // Anything after the closing quote makes the data unreadable.
        if (!ParseQuoted(text, &at, &content) || at != text.size())
            return false;
        value->type = RegType::Sz;
        value->data.assign(content.begin(), content.end());
        value->data.push_back(0);
        return true;
    }
    if (text.rfind("dword:", 0) == 0) {
        const std::string digits = text.substr(6);
        // Eight digits fit 32 bits, and the check for hex digits keeps signs and other text away
        // from stoul(), which would accept some and throw on others.
        if (digits.empty() || digits.size() > 8 ||
            digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return false;
        const auto number = static_cast<uint32_t>(std::stoul(digits, nullptr, 16));
        value->type = RegType::Dword;
        // Low byte first: dword:00000102 is stored as 02 01 00 00.
        value->data = {static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8),
                       static_cast<uint8_t>(number >> 16), static_cast<uint8_t>(number >> 24)};
        return true;
    }
    if (text.rfind("hex:", 0) == 0) {
        value->type = RegType::Binary;
        return ParseHexList(text.substr(4), &value->data);
    }
    if (text.rfind("hex(", 0) == 0) {
        const size_t close = text.find("):");
        if (close == std::string::npos)
            return false;
        const std::string type = text.substr(4, close - 4);
        if (type.empty() || type.size() > 8 ||
            type.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return false;
        const auto number = std::stoul(type, nullptr, 16);
        // Other type numbers are refused before the cast, so hex(7) is an error.
        if (number != 1 && number != 3 && number != 4)
            return false;
        value->type = static_cast<RegType>(number);
        return ParseHexList(text.substr(close + 2), &value->data);
    }
    return false;
}

} // namespace

std::string FormatRegValue(const RegValue& value)
{
    const std::string name = value.name.empty() ? "@" : Quote(value.name);
    switch (value.type) {
    case RegType::Sz:
        // PlainText() guarantees the closing zero that end() - 1 leaves out.
        if (PlainText(value.data))
            return name + "=" + Quote(std::string(value.data.begin(), value.data.end() - 1));
        return name + "=hex(1):" + HexList(value.data);
    case RegType::Dword:
        // The dword form holds exactly four bytes; a value of another length is written as hex(4)
        // so that its bytes are kept.
        if (value.data.size() == 4) {
            char text[16];
            const uint32_t number = platform::GetU32(value.data.data());
            std::snprintf(text, sizeof text, "dword:%08x", number);
            return name + "=" + text;
        }
        return name + "=hex(4):" + HexList(value.data);
    case RegType::Binary:
        return name + "=hex:" + HexList(value.data);
    case RegType::None:
        break;
    }
    char type[16];
    std::snprintf(type, sizeof type, "hex(%x):", static_cast<unsigned>(value.type));
    return name + "=" + type + HexList(value.data);
}

// Returns the keys in file order, repeated ones as separate items. On failure the result is empty
// and *error says why; error must not be null.
std::optional<std::vector<RegFileKey>> ParseRegFile(const std::string& raw, std::string* error)
{
    std::string text = raw;
    // The encoding has to be settled before the header is compared, as a mark in front of it would
    // make the first line differ.
    if (text.size() >= 2 && static_cast<uint8_t>(text[0]) == 0xff && static_cast<uint8_t>(text[1]) == 0xfe)
        text = FromUtf16(text);
    else if (text.rfind("\xef\xbb\xbf", 0) == 0)
        text = text.substr(3);
    const auto lines = Lines(text);
    auto fail = [&](int line, const std::string& why) {
        *error = "line " + std::to_string(line) + ": " + why;
        return std::nullopt;
    };
    if (lines.empty() || lines.front().second != kRegFileHeader) {
        *error = std::string("not a registry export (the first line must read \"") + kRegFileHeader + "\")";
        return std::nullopt;
    }
    std::vector<RegFileKey> keys;
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto& [number, line] = lines[i];
        if (line.empty() || line[0] == ';')
            continue;
        if (line.front() == '[') {
            // Fewer than three characters leave no room for a path.
            if (line.back() != ']' || line.size() < 3)
                return fail(number, "a key line must read [KEY]");
            RegFileKey key;
            key.remove = line[1] == '-';
            // The brackets, and the minus of a removal, are cut off: [-A\B] has six characters and
            // gives the three of A\B.
            key.path = line.substr(key.remove ? 2 : 1, line.size() - (key.remove ? 3 : 2));
            keys.push_back(key);
            continue;
        }
        // A key marked for removal takes no values, so a value line under it is refused too.
        if (keys.empty() || keys.back().remove)
            return fail(number, "a value must follow the key it belongs to");
        RegFileKey::Entry entry;
        size_t at = 0;
        if (line[0] == '@') {
            at = 1;
        } else if (!ParseQuoted(line, &at, &entry.name)) {
            return fail(number, "a value line must begin with a quoted name or @");
        }
        if (at >= line.size() || line[at] != '=')
            return fail(number, "expected = after the value name");
        const std::string data = line.substr(at + 1);
        entry.value.name = entry.name;
        // A lone minus marks the value for removal and leaves its data unset.
        if (data == "-")
            entry.remove = true;
        else if (!ParseData(data, &entry.value))
            // The data is not repeated: it may be a key.
            return fail(number, "cannot read the data of the value " +
                                    (entry.name.empty() ? std::string("@") : "\"" + entry.name + "\""));
        keys.back().entries.push_back(entry);
    }
    return keys;
}

} // namespace tools
