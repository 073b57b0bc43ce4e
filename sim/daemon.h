#pragma once
// The simulator daemon: serves the device socket and the control socket in one loop.

#include "sim/chaos.h"
#include "sim/sim_adapter.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace sim {

constexpr const char* kControlSocketName = "K9172Sim";
// The exchange log keeps this many entries; older ones are dropped first.
constexpr size_t kLogLimit = 200000;

std::string ControlSocketPath();

class SimDaemon final
{
public:
    SimDaemon(World world, bool plugged);
    ~SimDaemon();
    SimDaemon(const SimDaemon&) = delete;
    SimDaemon& operator=(const SimDaemon&) = delete;

    // From now on a hostile driver answers the device socket in place of the simulated adapter.
    void setChaos(uint64_t seed);
    bool start(std::string* error);
    // Serves until SIGTERM, SIGINT or a stop request; removes its sockets on the way out.
    void run();

    // One control request as JSON, answered as JSON ({"ok": ..., "output" or "error": ...}).
    nlohmann::json control(const nlohmann::json& request);

private:
    void acceptDevice();
    void readDevice();
    void closeDevice(const char* event);
    void serveControl();
    void plug();
    void unplug();
    void logEvent(const char* event);
    void logExchange(uint32_t control, const uint8_t* request, bool ok);

    SimAdapter m_adapter;
    std::unique_ptr<ChaosDriver> m_chaos;
    bool m_plugged;
    bool m_stop = false;
    int m_deviceListener = -1;
    int m_controlListener = -1;
    int m_device = -1;
    std::vector<uint8_t> m_pending;
    std::deque<std::string> m_log;
    // Commands told to fail: code, and how many of their next exchanges still fail.
    std::map<uint32_t, int> m_failures;
    uint64_t m_seq = 0;
    std::string m_devicePath;
    std::string m_controlPath;
};

} // namespace sim
