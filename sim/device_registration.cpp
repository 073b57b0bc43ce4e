#include "sim/device_registration.h"

#include "platform/registry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sim {
namespace {

using platform::GetHive;
using platform::Hive;
using platform::RegResult;
using platform::RegType;
using platform::RootKey;

constexpr size_t kMaxValueBytes = 512;

bool SetText(Hive& hive, const std::string& key, const char* name, const std::string& text)
{
    return hive.setValue(key, name, RegType::Sz, text.c_str(), static_cast<uint32_t>(text.size() + 1)) ==
           RegResult::Ok;
}

std::optional<std::vector<uint8_t>> ReadBytes(Hive& hive, const std::string& key, const char* name)
{
    auto value = hive.readValue(key, name);
    if (!value || value->data.size() > kMaxValueBytes)
        return std::nullopt;
    return value->data;
}

// Numbers are decimal texts: leading blanks and a sign, digits up to the first other character.
std::optional<uint16_t> ReadNumber(Hive& hive, const std::string& key, const char* name)
{
    auto bytes = ReadBytes(hive, key, name);
    if (!bytes)
        return std::nullopt;
    const std::string text(bytes->begin(), std::find(bytes->begin(), bytes->end(), 0));
    return static_cast<uint16_t>(std::strtol(text.c_str(), nullptr, 10));
}

} // namespace

std::string DriverKeyName()
{
    return std::string(kNetClassGuid) + "\\0001";
}

std::string InstanceKey(const World& world)
{
    char text[32];
    std::snprintf(text, sizeof text, "5&%02X%02X%02X%02X&0&1", world.mac[2], world.mac[3], world.mac[4],
                  world.mac[5]);
    return std::string(kDeviceKey) + "\\" + text;
}

std::string NetCfgInstanceId(const World& world)
{
    char text[40];
    std::snprintf(text, sizeof text, "{9172A000-0000-4000-8000-%02X%02X%02X%02X%02X%02X}", world.mac[0],
                  world.mac[1], world.mac[2], world.mac[3], world.mac[4], world.mac[5]);
    return text;
}

bool RegisterDevice(const World& world, bool present)
{
    Hive& hive = GetHive(RootKey::LocalMachine);
    if (!hive.begin())
        return false;
    const std::string instance = InstanceKey(world);
    const std::string classKey = kClassRoot + DriverKeyName();
    bool ok = hive.createKey(instance) == RegResult::Ok &&
              SetText(hive, instance, "DeviceDesc", kDeviceDescription) &&
              SetText(hive, instance, "Driver", DriverKeyName()) &&
              hive.createKey(classKey) == RegResult::Ok &&
              SetText(hive, classKey, "DriverDesc", kDeviceDescription) &&
              SetText(hive, classKey, "NetCfgInstanceId", NetCfgInstanceId(world));
    if (ok && world.zcFlags) {
        const std::string zeroConfig = kZeroConfigRoot + NetCfgInstanceId(world);
        const uint32_t flags = *world.zcFlags;
        uint8_t bytes[4] = {static_cast<uint8_t>(flags), static_cast<uint8_t>(flags >> 8),
                            static_cast<uint8_t>(flags >> 16), static_cast<uint8_t>(flags >> 24)};
        ok = hive.createKey(zeroConfig) == RegResult::Ok &&
             hive.setValue(zeroConfig, "ControlFlags", RegType::Dword, bytes, 4) == RegResult::Ok;
    }
    const std::string control = instance + "\\Control";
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

DriverParameters ReadStartupParameters()
{
    DriverParameters p;
    Hive& hive = GetHive(RootKey::LocalMachine);
    const std::string key = kClassRoot + DriverKeyName();
    if (auto ssid = ReadBytes(hive, key, "SSID"))
        p.ssid.assign(ssid->begin(), std::find(ssid->begin(), ssid->end(), 0));
    const std::pair<const char*, uint16_t DriverParameters::*> numbers[] = {
        {"NetworkType", &DriverParameters::networkType},
        {"Channel", &DriverParameters::channel},
        {"TxRate", &DriverParameters::txRate},
        {"AntennaDvsity", &DriverParameters::antenna},
        {"AtimWindow", &DriverParameters::atimWindow},
        {"BeaconInterval", &DriverParameters::beaconInterval},
        {"DataRetry", &DriverParameters::dataRetry},
        {"FragThreshold", &DriverParameters::fragThreshold},
        {"RTSThreshold", &DriverParameters::rtsThreshold},
        {"RtsRetry", &DriverParameters::rtsRetry},
        {"PSMode", &DriverParameters::psMode},
        {"PSLevel", &DriverParameters::psLevel},
        {"WepControl", &DriverParameters::wepControl},
        {"AuthAlgorithm", &DriverParameters::authAlgorithm},
        {"WepKeyID", &DriverParameters::wepKeyId},
        {"KeyInfo", &DriverParameters::keyInfo},
    };
    for (const auto& [name, field] : numbers) {
        if (auto value = ReadNumber(hive, key, name))
            p.*field = *value;
    }
    const char* keyNames[] = {"Key1", "Key2", "Key3", "Key4"};
    for (size_t i = 0; i < 4; ++i) {
        if (auto bytes = ReadBytes(hive, key, keyNames[i]))
            p.keys[i] = *bytes;
    }
    if (auto bytes = ReadBytes(hive, key, "Wep2key"))
        p.wep2Key = *bytes;
    return p;
}

} // namespace sim
