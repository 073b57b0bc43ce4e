#pragma once
// The simulated adapter and its driver: answers the command catalogue, joins networks, surveys.

#include "driverside/startup_parameters.h"
#include "sim/world.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace sim {

using Clock = std::chrono::steady_clock;

using driverside::DriverParameters;

class SimAdapter final
{
public:
    explicit SimAdapter(World world, uint32_t seed = 9172);

    // One exchange on the block in place; the result is the driver's answer (success or failure).
    bool exchange(uint32_t control, uint8_t* block, Clock::time_point now);
    // Moves joins and surveys along; returns when something is next due, if anything is.
    std::optional<Clock::time_point> advance(Clock::time_point now);

    // The adapter as it comes up: radio on, parameters from its parameter key, and a join if they name a
    // network in range.
    void powerUp(const DriverParameters& parameters, Clock::time_point now);
    void powerDown();

    nlohmann::json status() const;
    // Control settings by name; false with a message for an unknown name or value.
    bool set(const std::string& name, const std::string& value, Clock::time_point now, std::string* error);
    void addNetwork(const SimNetwork& network);
    bool removeNetwork(const MacAddress& bssid);

    const World& world() const { return m_world; }

private:
    bool query(uint32_t code, uint8_t* block, Clock::time_point now);
    bool setCommand(uint32_t code, uint8_t* block, Clock::time_point now);
    void apply(Clock::time_point now);
    void dropLink();
    const SimNetwork* joined() const;
    SimNetwork* joined();
    // The joined network of either constness: the own cell or one of the world's.
    template <typename Self> static auto* JoinedOf(Self& self);
    const SimNetwork* chooseNetwork(bool* keyError) const;
    // Whether the applied parameters join the network without a key error.
    bool keyFits(const SimNetwork& network) const;
    // Whether the network refuses the applied parameters' key management before any key is tried.
    bool refuses(const SimNetwork& network) const;
    std::vector<uint8_t> activeKey() const;
    void fillScanResults(uint8_t* data) const;
    int jitter(int value, int spread);

    World m_world;
    DriverParameters m_pending;
    DriverParameters m_applied;
    bool m_radio = true;
    uint16_t m_externalConfig = 0;
    uint16_t m_state = 0;
    bool m_wepKeyError = false;
    std::optional<MacAddress> m_joined;
    std::optional<MacAddress> m_target;
    bool m_targetKeyError = false;
    // The cell this adapter started in Ad-Hoc mode when no IBSS of that name was in range.
    std::optional<SimNetwork> m_ownCell;
    struct Step
    {
        Clock::time_point at;
        uint16_t state;
    };
    std::vector<Step> m_steps;
    std::optional<Clock::time_point> m_scanDue;
    std::vector<SimNetwork> m_scanResults;
    std::minstd_rand m_random;
};

} // namespace sim
