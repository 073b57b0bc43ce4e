#pragma once
// The simulator daemon: serves the device socket and the control socket in one loop.

#include "driverside/control_channel.h"
#include "driverside/device_server.h"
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

class SimDaemon final : private driverside::DeviceBackend
{
public:
    SimDaemon(World world, bool plugged);
    SimDaemon(const SimDaemon&) = delete;
    SimDaemon& operator=(const SimDaemon&) = delete;

    // From now on a hostile driver answers the device socket in place of the simulated adapter.
    void setChaos(uint64_t seed);
    bool start(std::string* error);
    // Serves until SIGTERM, SIGINT or a stop request; removes its sockets on the way out.
    void run();

    // One control request as JSON, answered as JSON ({"ok": ..., "output" or "error": ...}); a request whose
    // fields have the wrong types throws (ServeControl answers it with the error).
    nlohmann::json control(const nlohmann::json& request);

private:
    bool present() const override { return m_plugged; }
    bool greeting(uint8_t* byte) override;
    driverside::Reply answer(uint8_t* frame) override;
    void event(const char* name) override { logEvent(name); }
    void serveControl();
    void plug();
    void unplug();
    void logEvent(const char* event);
    void logExchange(uint32_t control, const uint8_t* request, bool ok);

    SimAdapter m_adapter;
    std::unique_ptr<ChaosDriver> m_chaos;
    bool m_plugged;
    bool m_stop = false;
    driverside::DeviceServer m_server{*this};
    driverside::ControlListener m_controlListener;
    // Each entry as JSON text; a key's or passphrase's bytes apart, shown only when asked for.
    struct LogLine
    {
        std::string text;
        std::string secretData;
    };
    std::deque<LogLine> m_log;
    bool m_lastSecret = false;
    // Commands told to fail: code, and how many of their next exchanges still fail.
    std::map<uint32_t, int> m_failures;
    uint64_t m_seq = 0;
};

} // namespace sim
