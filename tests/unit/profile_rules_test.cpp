// The rules without windows: key text lengths, which texts a key field holds, the Security page's key
// faults and messages, the channels of each region, and which profile names are refused.

#include "profiles/channel_regions.h"
#include "profiles/key_rules.h"
#include "profiles/profile_names.h"
#include "profiles/wpa_rules.h"

#include <gtest/gtest.h>

namespace {

using profiles::KeyFault;

// Runs tables of inputs and expected results through the rules for WEP keys, channel regions,
// profile names and WPA passphrases. The functions take plain values and the tests share no state,
// so they can run in any order. For keys, KeyTextLength gives the length, KeyTextFits treats a
// length as an upper limit, and CheckKeyText demands it exactly. KeyFaultMessage takes the same
// length and format as CheckKeyText, because its text names both.
TEST(KeyRules, LengthByKindFormatAndLength)
{
    const struct
    {
        // longKey matters only for a WEP key, where it turns 10 digits into 26 or 5 characters
        // into 13; otherwise the length is 32 or 16 whatever it says. A hexadecimal length is
        // twice the character length, two digits to a byte.
        bool wepKey, hexadecimal, longKey;
        int length;
    } rows[] = {
        {true, true, false, 10},   {true, true, true, 26},   {true, false, false, 5},
        {true, false, true, 13},   {false, true, false, 32}, {false, true, true, 32},
        {false, false, false, 16}, {false, false, true, 16},
    };
    for (const auto& row : rows)
        EXPECT_EQ(profiles::KeyTextLength(row.wepKey, row.hexadecimal, row.longKey), row.length)
            << row.wepKey << row.hexadecimal << row.longKey;
}

TEST(KeyRules, WhatAFieldHolds)
{
    const struct
    {
        const char* text;
        // An upper limit, so a partly typed key fits: the four characters of "1a2G" pass under a
        // limit of 5 as characters, and fail under 10 as hexadecimal only because of the G.
        int maxLength;
        bool hexadecimal;
        bool fits;
    } rows[] = {
        {"", 0, true, true},                        // nothing before a format, but the empty text
        {"a", 0, false, false},                     // no format chosen yet
        {"1a2B3c4D5e", 10, true, true},             // ten digits, either case
        {"1a2B3c4D5e6", 10, true, false},           // an eleventh
        {"1a2G", 10, true, false},                  // G is no hexadecimal digit
        {"1a2G", 5, false, true},                   // but a character
        {"abcdefghijklmnopqrst", 13, false, false}, // a paste of 20 into 13
        {"caf\xc3\xa9", 13, false, false},          // the key bytes are the characters: ASCII only
        {"tab\there", 13, false, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(profiles::KeyTextFits(row.text, row.maxLength, row.hexadecimal), row.fits) << row.text;
}

// An empty text is no fault even when 10 digits are required. Length is judged before content:
// nine digits give Length, while the text ending in G has the full 26 characters and so reaches
// the digit check. Format 1 means hexadecimal and 0 characters, which is why "ghijk" passes with
// 0.
TEST(KeyRules, CheckAndMessages)
{
    const struct
    {
        const char* text;
        int required, keyFormat;
        KeyFault fault;
        const char* message;
    } rows[] = {
        {"", 10, 1, KeyFault::None, ""},
        {"123456789", 10, 1, KeyFault::Length, "Please input 10 Hexadecimal Digits"},
        {"abcdefghijkl", 13, 0, KeyFault::Length, "Please input 13 ASCII Chars"},
        {"0123456789abcdef012345678G", 26, 1, KeyFault::NotHexadecimal,
         "Please input 26 Hexadecimal Digits between 0-f"},
        {"ghijk", 5, 0, KeyFault::None, ""},
        {"0123456789", 10, 1, KeyFault::None, ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(profiles::CheckKeyText(row.text, row.required, row.keyFormat), row.fault) << row.text;
        EXPECT_EQ(profiles::KeyFaultMessage(row.fault, row.required, row.keyFormat), row.message) << row.text;
    }
}

TEST(ChannelRegions, RangesAndAdHocChoice)
{
    const struct
    {
        int region;
        bool offered;
        // Ranges that start at channel 1 expect index 6; those that start at 10 or 14 expect 0,
        // including region 5 with its single channel.
        int first, last, adHocIndex;
    } rows[] = {
        {0, false, 0, 0, 0},  {1, true, 1, 11, 6},  {2, true, 1, 13, 6},
        {3, true, 10, 11, 0}, {4, true, 10, 13, 0}, {5, true, 14, 14, 0},
        {6, true, 1, 14, 6},  {7, false, 0, 0, 0},  {-1, false, 0, 0, 0},
    };
    for (const auto& row : rows) {
        const auto channels = profiles::ChannelsOfRegion(row.region);
        // A region outside 1 to 6 has no channels at all, and the zeros in its row are never
        // compared.
        ASSERT_EQ(channels.has_value(), row.offered) << row.region;
        if (!channels)
            continue;
        EXPECT_EQ(channels->first, row.first) << row.region;
        EXPECT_EQ(channels->last, row.last) << row.region;
        EXPECT_EQ(channels->adHocIndex, row.adHocIndex) << row.region;
    }
}

// Sections are stored as key paths, where a backslash separates levels, so "Home\Work" would name
// a section below "Home". Control characters are judged on the decoded character, not on single
// bytes: C2 85 is U+0085 and refused, while C2 A0 is U+00A0, just past that range, and allowed.
// Outer spaces are accepted too.
TEST(ProfileNames, RefusedNames)
{
    using profiles::ProfileNameFault;
    const struct
    {
        const char* name;
        ProfileNameFault fault;
    } rows[] = {
        {"Office", ProfileNameFault::None},
        {"Caf\xc3\xa9 au lait", ProfileNameFault::None},
        {" spaced ", ProfileNameFault::None},
        {"", ProfileNameFault::Empty},
        {"Home\\Work", ProfileNameFault::Backslash},
        {"line\nbreak", ProfileNameFault::ControlCharacter},
        {"bell\x07", ProfileNameFault::ControlCharacter},
        {"del\x7f", ProfileNameFault::ControlCharacter},
        {"c1\xc2\x85", ProfileNameFault::ControlCharacter},
        {"nbsp\xc2\xa0", ProfileNameFault::None},
    };
    for (const auto& row : rows)
        EXPECT_EQ(profiles::CheckProfileName(row.name), row.fault) << row.name;
}

TEST(WpaRules, PassphraseLimits)
{
    const std::string hex64 = "00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF";
    const struct
    {
        // A std::string, not a char pointer, so that the row with an embedded zero keeps its eight
        // bytes. As a C string it would end after "nul" and be refused for its length instead.
        std::string text;
        bool valid;
        bool psk;
    } rows[] = {
        {"", false, false},
        {"1234567", false, false},  // seven: too short
        {"12345678", true, false},  // eight
        {"pass word", true, false}, // a space is printable
        {"~!@#$%^&*()_+{}|:\"<>?`-=[]\\;',./", true, false},
        {std::string(63, 'a'), true, false},  // sixty-three characters
        {std::string(64, 'a'), true, true},   // sixty-four hexadecimal digits: the key itself
        {std::string(64, 'g'), false, false}, // sixty-four that are not hexadecimal
        {hex64, true, true},
        {hex64.substr(0, 63) + "x", false, false},
        {std::string(65, 'a'), false, false},
        {"tab\there1", false, false},          // a control character
        {"caf\xc3\xa9 au lait", false, false}, // not ASCII
        {std::string("nul\0byte", 8), false, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(profiles::PassphraseValid(row.text), row.valid) << row.text;
        // Length decides between passphrase and key: 63 times "a" is a passphrase although those
        // are hexadecimal digits, and one more makes it the key. At 64, a single character that is
        // no digit makes the text invalid altogether.
        EXPECT_EQ(profiles::PassphraseIsPsk(row.text), row.psk) << row.text;
    }
    EXPECT_EQ(profiles::PassphraseFaultMessage(),
              "Please input 8 to 63 ASCII characters or 64 hexadecimal digits.");
}

TEST(WpaRules, ModesNamesAndSurveyTexts)
{
    using profiles::WpaMode;
    const std::pair<int, WpaMode> numbers[] = {{0, WpaMode::None},         {1, WpaMode::Wpa2Personal},
                                               {2, WpaMode::Wpa3Personal}, {3, WpaMode::Wpa2Wpa3Personal},
                                               {4, WpaMode::None},         {-1, WpaMode::None}};
    // Numbers outside 1 to 3 fall back to None.
    for (const auto& [number, mode] : numbers)
        EXPECT_EQ(profiles::WpaModeFromNumber(number), mode) << number;
    // STREQ compares the characters; EXPECT_EQ on two char pointers would compare addresses.
    EXPECT_STREQ(profiles::WpaModeName(WpaMode::Wpa2Personal), "WPA2-Personal");
    EXPECT_STREQ(profiles::WpaModeName(WpaMode::Wpa3Personal), "WPA3-Personal");
    EXPECT_STREQ(profiles::WpaModeName(WpaMode::Wpa2Wpa3Personal), "WPA2/WPA3-Personal");
    EXPECT_STREQ(profiles::WpaModeName(WpaMode::None), "WEP");
    // No value differs from WpaMode::None: a survey text outside the three supported ones, even
    // "WEP", gives no mode at all. The match is exact, so lower case fails.
    const std::pair<const char*, std::optional<WpaMode>> texts[] = {
        {"None", std::nullopt},
        {"WEP", std::nullopt},
        {"WPA-PSK(TKIP)", std::nullopt},
        {"WPA2-PSK", WpaMode::Wpa2Personal},
        {"WPA3-SAE", WpaMode::Wpa3Personal},
        {"WPA2/WPA3", WpaMode::Wpa2Wpa3Personal},
        {"wpa2-psk", std::nullopt},
    };
    for (const auto& [text, mode] : texts)
        EXPECT_EQ(profiles::WpaModeForSurveySecurity(text), mode) << text;
}

} // namespace
