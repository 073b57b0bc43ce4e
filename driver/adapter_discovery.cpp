/*
 * Finds the adapter among the present devices by its description and decides whether Windows' zero
 * configuration manages it. FindAdapter yields the driver key, ZeroConfigManages follows that key
 * through the registry to the interface's control flags, and LeftToZeroConfig asks only on Windows
 * XP. Property reads share one loop that enlarges the buffer until the value fits.
 */
#include "driver/adapter_discovery.h"

#include "platform/device_channel.h"
#include "platform/device_enum.h"
#include "platform/os_version_code.h"
#include "platform/registry.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace driver {
namespace {

using platform::PropertyError;

constexpr size_t kDescriptionMatch = 40;
constexpr uint32_t kZeroConfigManaged = 0x8000;

enum class Read {
    Ok,
    NoValue,
    Error,
};

// Reads a property, growing the buffer as the enumeration asks: to `grow(required)` bytes each time.
template <typename Grow>
Read ReadProperty(const std::string& device, uint32_t property, std::vector<uint8_t>& buffer, Grow grow)
{
    for (;;) {
        uint32_t required = 0;
        PropertyError error = PropertyError::None;
        // An empty buffer is passed as null with size 0, so that the first call can report the
        // size required.
        if (platform::GetDeviceRegistryProperty(device, property, buffer.empty() ? nullptr : buffer.data(),
                                                static_cast<uint32_t>(buffer.size()), &required, &error))
            return Read::Ok;
        if (error == PropertyError::InvalidData)
            return Read::NoValue;
        if (error != PropertyError::InsufficientBuffer)
            return Read::Error;
        // Refilled with zeros, so any bytes beyond the value read as string ends.
        buffer.assign(grow(required), 0);
    }
}

std::optional<std::vector<uint8_t>> ReadValue(const std::string& key, const char* name)
{
    auto opened = platform::RegKey::Open(platform::RootKey::LocalMachine, key, platform::KeyAccess::Query);
    return opened ? opened->queryBuffer(name) : std::nullopt;
}

} // namespace

// Returns 1 with the key in driverKey, which must hold kDriverKeySize bytes, or 0 with driverKey
// untouched. A failed property read ends the whole search; a device with no description is merely
// skipped.
int FindAdapter(char* driverKey)
{
    const platform::DeviceInfoSet devices = platform::GetPresentDevices();
    bool found = false;
    std::string device;
    for (uint32_t index = 0; !found && platform::EnumDeviceInfo(devices, index, &device); ++index) {
        std::vector<uint8_t> description;
        if (platform::OsVersionCode() <= platform::kOsWindowsMe)
            description.assign(128, 0);
        const Read read = ReadProperty(device, platform::kPropertyDeviceDesc, description,
                                       [](uint32_t required) { return size_t{required} * 2; });
        if (read == Read::Error)
            return 0;
        if (read == Read::NoValue)
            continue;
        // The description is a list of zero-terminated strings, ending at an empty one or the buffer's end.
        for (size_t at = 0; at < description.size();) {
            const auto* text = reinterpret_cast<const char*>(description.data() + at);
            // Bounded by the bytes left, since the last string may lack its terminator.
            const size_t length = strnlen(text, description.size() - at);
            if (length == 0)
                break;
            const std::string entry(text, length);
            std::printf("Compare device ID: [%s]\n", entry.c_str());
            // Only the first 40 characters count: a longer entry with the same start matches, a
            // shorter one does not.
            if (entry.compare(0, kDescriptionMatch, kAdapterDescription, kDescriptionMatch) == 0) {
                std::printf("Found! [%s]\n", entry.c_str());
                std::vector<uint8_t> key;
                const Read keyRead = ReadProperty(device, platform::kPropertyDriver, key,
                                                  [](uint32_t required) { return size_t{required} + 10; });
                if (keyRead == Read::Error)
                    return 0;
                const size_t keyLength =
                    keyRead == Read::Ok ? strnlen(reinterpret_cast<const char*>(key.data()), key.size()) : 0;
                // A driver key that does not fit the caller's buffer is no adapter key.
                if (keyRead == Read::Ok && keyLength + 1 <= kDriverKeySize) {
                    std::memcpy(driverKey, key.data(), keyLength);
                    driverKey[keyLength] = '\0';
                    found = true;
                }
                // Leaves this device's strings; if its key was missing or too long, found is still
                // false and the next device is tried.
                break;
            }
            // Steps over the terminator: for "ab", "cd" and an empty string, at goes 0, 3, 6 and
            // the loop stops there.
            at += length + 1;
        }
    }
    std::fflush(stdout);
    return found ? 1 : 0;
}

// Answers 1 whenever it cannot tell, with no adapter found or no flags stored, so 0 means that
// flags were read and the managed bit was clear.
int ZeroConfigManages()
{
    char driverKey[kDriverKeySize] = {};
    if (FindAdapter(driverKey) != 1)
        return 1;
    std::string identifier;
    if (const auto buffer = ReadValue(std::string("SYSTEM\\CurrentControlSet\\Control\\Class\\") + driverKey,
                                      "NetCfgInstanceId"))
        identifier.assign(reinterpret_cast<const char*>(buffer->data()),
                          strnlen(reinterpret_cast<const char*>(buffer->data()), buffer->size()));
    const std::string flagsKey = "SOFTWARE\\Microsoft\\WZCSVC\\Parameters\\Interfaces\\" + identifier;
    const auto buffer = ReadValue(flagsKey, "ControlFlags");
    if (!buffer)
        return 1;
    const uint32_t flags = platform::GetU32(buffer->data());
    // Other bits are ignored: 0x8001 gives 1, 0x0001 gives 0.
    return (flags & kZeroConfigManaged) != 0 ? 1 : 0;
}

bool LeftToZeroConfig()
{
    // The version test comes first, so other systems skip the device search and the registry
    // reads.
    return platform::OsVersionCode() == platform::kOsWindowsXp && ZeroConfigManages() == 1;
}

} // namespace driver
