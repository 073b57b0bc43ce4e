/*
 * Writes an adapter's registry entries as one transaction on the machine hive. The key names are
 * derived from the MAC address or from constants, so registering the same adapter again reaches
 * the same keys. RegisterDevice opens the transaction, writes the entries, sets or removes the
 * mark of presence, and then commits or rolls back.
 */
#include "driverside/device_registration.h"

#include "platform/registry.h"

#include <cstdio>

namespace driverside {
namespace {

using platform::Hive;
using platform::RegResult;
using platform::RegType;

bool SetText(Hive& hive, const std::string& key, const char* name, const std::string& text)
{
    // The size of a registry string counts its terminating zero, hence the + 1.
    return hive.setValue(key, name, RegType::Sz, text.c_str(), static_cast<uint32_t>(text.size() + 1)) ==
           RegResult::Ok;
}

} // namespace

std::string DriverKeyName()
{
    return std::string(kNetClassGuid) + "\\0001";
}

std::string ParameterKey()
{
    return kClassRoot + DriverKeyName();
}

std::string InstanceKey(const MacAddress& mac)
{
    char text[32];
    // Only the last four bytes go in: 00:0A:1B:2C:3D:4E gives "5&1B2C3D4E&0&1".
    std::snprintf(text, sizeof text, "5&%02X%02X%02X%02X&0&1", mac[2], mac[3], mac[4], mac[5]);
    return std::string(kDeviceKey) + "\\" + text;
}

std::string NetCfgInstanceId(const MacAddress& mac)
{
    char text[40];
    // The text is 38 characters long, so it fits the 40-byte buffer with its terminator.
    std::snprintf(text, sizeof text, "{9172A000-0000-4000-8000-%02X%02X%02X%02X%02X%02X}", mac[0], mac[1],
                  mac[2], mac[3], mac[4], mac[5]);
    return text;
}

bool RegisterDevice(const DeviceIdentity& identity, bool present)
{
    Hive& hive = platform::GetHive(platform::RootKey::LocalMachine);
    if (!hive.begin())
        return false;
    const std::string instance = InstanceKey(identity.mac);
    const std::string classKey = ParameterKey();
    // The chain stops at the first failure, and each key is created before its values are set.
    bool ok = hive.createKey(instance) == RegResult::Ok &&
              SetText(hive, instance, "DeviceDesc", kDeviceDescription) &&
              SetText(hive, instance, "Driver", DriverKeyName()) &&
              hive.createKey(classKey) == RegResult::Ok &&
              SetText(hive, classKey, "DriverDesc", kDeviceDescription) &&
              SetText(hive, classKey, "NetCfgInstanceId", NetCfgInstanceId(identity.mac));
    if (ok && identity.zcFlags) {
        const std::string zeroConfig = kZeroConfigRoot + NetCfgInstanceId(identity.mac);
        const uint32_t flags = *identity.zcFlags;
        // A DWORD is stored low byte first whatever the host's byte order: 0x12345678 becomes 78
        // 56 34 12.
        uint8_t bytes[4] = {static_cast<uint8_t>(flags), static_cast<uint8_t>(flags >> 8),
                            static_cast<uint8_t>(flags >> 16), static_cast<uint8_t>(flags >> 24)};
        ok = hive.createKey(zeroConfig) == RegResult::Ok &&
             hive.setValue(zeroConfig, "ControlFlags", RegType::Dword, bytes, 4) == RegResult::Ok;
    }
    const std::string control = instance + "\\Control";
    // The Control subkey is the mark of presence. For an absent device it is deleted with all
    // below it, and having none already is no failure.
    if (ok && present) {
        ok = hive.createKey(control) == RegResult::Ok && SetText(hive, control, "ActiveService", "K9172");
    } else if (ok && hive.keyExists(control)) {
        ok = hive.deleteTree(control) == RegResult::Ok;
    }
    if (!ok) {
        hive.rollback();
        return false;
    }
    return hive.commit();
}

} // namespace driverside
