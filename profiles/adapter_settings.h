#pragma once
// The adapter settings record: the active profile in driver form, as the main sheet holds it.

#include <cstdint>
#include <string>
#include <vector>

namespace profiles {

using KeyBytes = std::vector<uint8_t>;

struct AdapterSettings
{
    std::string SSID;
    uint16_t NetworkType = 0;
    uint16_t Channel = 0;
    uint16_t TxRate = 0;
    uint16_t AntennaDvsity = 0;
    uint16_t AtimWindow = 0;
    uint16_t BeaconInterval = 0;
    uint16_t DataRetry = 0;
    uint16_t FragThreshold = 0;
    uint16_t RTSThreshold = 0;
    uint16_t RtsRetry = 0;
    uint16_t PSMode = 0;
    uint16_t PSLevel = 0;
    uint16_t Power = 0;
    uint16_t WepControl = 0;
    uint16_t AuthAlgorithm = 0;
    uint16_t WepKeyID = 0;
    uint16_t KeyInfo = 0;
    KeyBytes Key1;
    KeyBytes Key2;
    KeyBytes Key3;
    KeyBytes Key4;
    KeyBytes Wep2key;
    // WPA-Personal (a driver::WpaMode number, 0 for none) and its passphrase bytes: sent only when the mode
    // is not 0.
    uint16_t WpaMode = 0;
    KeyBytes WpaPassphrase;

    bool operator==(const AdapterSettings&) const = default;
};

// Whether the record joins with a key (WEP on, or a WPA mode): the connection can then report a key error.
inline bool JoinsWithKey(const AdapterSettings& record)
{
    return record.WepControl != 0 || record.WpaMode != 0;
}

} // namespace profiles
