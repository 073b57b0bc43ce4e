/*
 * Runs the simulator as one poll loop over the device listener, the control listener and the one
 * device client. A device frame reaches answer(), which replies from the chaos driver if one is
 * set, else from a planned failure, else from the simulated adapter, and logs the exchange.
 * Control requests work on the same adapter, log and failure table, so a change made there shows
 * in the next device exchange. start() must succeed before run() is called.
 */
#include "sim/daemon.h"

#include "driver/driver_commands.h"
#include "driverside/control_channel.h"
#include "driverside/startup_parameters.h"
#include "platform/device_channel.h"
#include "platform/paths.h"
#include "platform/unix_socket.h"
#include "sim/device_registration.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {
namespace {

using nlohmann::json;

constexpr int kControlTimeoutMs = 2000;
constexpr const char* kHiddenData = "<hidden>";

// The range test counts on the four WEP key codes being consecutive, since any code between the
// first and the last is taken as secret.
bool IsSecretCommand(uint32_t code)
{
    using namespace driver;
    return (code >= CMD_WEP_KEY1 && code <= CMD_WEP_KEY4) || code == CMD_WPA_PASSPHRASE;
}

volatile std::sig_atomic_t g_signalled = 0;

void OnSignal(int)
{
    g_signalled = 1;
}

std::string Hex32(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

json Ok(const std::string& output = {})
{
    return driverside::ControlOk(output);
}

json Error(const std::string& message)
{
    return driverside::ControlError(message);
}

} // namespace

std::string ControlSocketPath()
{
    return platform::RuntimeDir() + "/" + kControlSocketName;
}

SimDaemon::SimDaemon(World world, bool plugged) : m_adapter(std::move(world)), m_plugged(plugged) {}

void SimDaemon::setChaos(uint64_t seed)
{
    m_chaos = std::make_unique<ChaosDriver>(seed);
}

bool SimDaemon::start(std::string* error)
{
    // The device socket first: while another driver serves it, this one does not start.
    if (!m_server.listen(platform::DeviceSocketPath(), error))
        return false;
    if (!m_controlListener.listen(ControlSocketPath(), "simulator", error))
        return false;
    if (!RegisterDevice(m_adapter.world(), m_plugged))
        std::fprintf(stderr, "k9172sim: could not register the device in the machine hive\n");
    if (m_plugged)
        m_adapter.powerUp(driverside::ReadStartupParameters(), Clock::now());
    struct sigaction action
    {
    };
    action.sa_handler = OnSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // A client may vanish while a reply is being written; with SIGPIPE ignored that write fails
    // with an error instead of ending the daemon.
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

void SimDaemon::run()
{
    while (!m_stop && !g_signalled) {
        const int device = m_server.client();
        pollfd fds[3] = {
            {m_server.listener(), POLLIN, 0}, {m_controlListener.fd(), POLLIN, 0}, {device, POLLIN, 0}};
        const nfds_t count = device >= 0 ? 3 : 2;
        // 200 ms is the longest sleep, so a signal that lands between the loop test and poll() is
        // still noticed soon after.
        int timeout = 200;
        if (auto next = m_adapter.advance(Clock::now())) {
            // The cast drops the fraction of a millisecond, so 1 is added to wake after the step
            // is due and not just before it: 49.7 ms left gives 49 + 1 = 50. A step 300 ms away is
            // cut to 200, and an overdue one gives 0.
            const auto wait =
                std::chrono::duration_cast<std::chrono::milliseconds>(*next - Clock::now()).count();
            timeout = static_cast<int>(std::clamp<int64_t>(wait + 1, 0, timeout));
        }
        // An interrupted poll() leaves every revents at 0, so the round does nothing and the loop
        // test then sees the signal flag.
        if (poll(fds, count, timeout) < 0 && errno != EINTR)
            break;
        // The held handle first: a client that closes and reopens at once must find it closed.
        if (count == 3 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)))
            m_server.clientReady();
        if (fds[0].revents & POLLIN)
            m_server.acceptReady();
        if (fds[1].revents & POLLIN)
            serveControl();
    }
    if (m_plugged)
        RegisterDevice(m_adapter.world(), false);
}

bool SimDaemon::greeting(uint8_t* byte)
{
    *byte = platform::kDeviceGreeting;
    return !m_chaos || m_chaos->greeting(byte);
}

driverside::Reply SimDaemon::answer(uint8_t* frame)
{
    // The reply is built over the request in the same buffer, so the control code and the block
    // are copied out first for the log.
    const uint32_t control = platform::GetU32(frame);
    const std::vector<uint8_t> request(frame + 4, frame + driverside::kFrameSize);
    // The chaos driver replaces the adapter entirely, planned failures included. The reply's first
    // word is the result, and the log counts the exchange as good when it is 1.
    if (m_chaos) {
        const ChaosDriver::Answer chaos = m_chaos->answer(frame, driverside::kFrameSize);
        logExchange(control, request.data(), platform::GetU32(frame) == 1);
        return {chaos.bytes, chaos.close};
    }
    bool ok = false;
    const driverside::Reply reply = driverside::AnswerInPlace(frame, [&](uint32_t, uint8_t* block) {
        const uint32_t code = platform::GetU32(block);
        // A count of 2 goes to 1 on the first match and to 0 on the second, when the entry is
        // erased; the third exchange reaches the adapter again.
        if (auto failing = m_failures.find(code); failing != m_failures.end()) {
            // A transient fault asked for by a test: the driver answers failure and changes nothing.
            if (--failing->second == 0)
                m_failures.erase(failing);
            return false;
        }
        ok = m_adapter.exchange(control, block, Clock::now());
        return ok;
    });
    logExchange(control, request.data(), ok);
    return reply;
}

void SimDaemon::serveControl()
{
    driverside::ServeControl(m_controlListener.fd(), kControlTimeoutMs,
                             [this](const json& request) { return control(request); });
}

json SimDaemon::control(const json& request)
{
    const std::string command = request.value("cmd", "");
    const auto now = Clock::now();
    if (command == "plug") {
        plug();
        return Ok();
    }
    if (command == "unplug") {
        unplug();
        return Ok();
    }
    if (command == "status") {
        // Steps that fell due since the last round are played first, as status() itself moves
        // nothing.
        m_adapter.advance(now);
        json status = m_adapter.status();
        status["plugged"] = m_plugged;
        return Ok(status.dump());
    }
    if (command == "log") {
        const bool showSecrets = request.value("show_secrets", false);
        std::string out;
        for (const auto& line : m_log) {
            if (showSecrets && !line.secretData.empty()) {
                json entry = json::parse(line.text);
                entry["data"] = line.secretData;
                out += entry.dump() + "\n";
            } else {
                out += line.text + "\n";
            }
        }
        return Ok(out);
    }
    if (command == "stop") {
        m_stop = true;
        return Ok();
    }
    if (command == "set") {
        std::string error;
        const std::string name = request.value("name", "");
        if (!m_adapter.set(name, request.value("value", ""), now, &error))
            return Error(error);
        // The flags stand in the hive as well as in the world, so the entries are written again;
        // the world keeps the new value even if that fails.
        if (name == "zc-flags" && !RegisterDevice(m_adapter.world(), m_plugged))
            return Error("could not write the Zero Configuration flags to the machine hive");
        return Ok();
    }
    if (command == "fail") {
        const std::string name = request.value("name", "");
        const driver::CommandInfo* info = nullptr;
        for (const auto& entry : driver::CommandCatalogue()) {
            if (name == entry.name)
                info = &entry;
        }
        // Not a catalogue name, so the text is tried as a number with base 0: 0x10 means 16. The
        // whole text must be a number, and FindCommand must know the code.
        if (!info) {
            char* end = nullptr;
            const unsigned long code = std::strtoul(name.c_str(), &end, 0);
            if (!name.empty() && *end == '\0')
                info = driver::FindCommand(static_cast<uint32_t>(code));
        }
        const int count = request.value("count", 1);
        if (!info)
            return Error("no command is named " + name);
        // answer() erases an entry when its count reaches 0; starting from 0 it would go to -1 and
        // keep failing.
        if (count < 1)
            return Error("the count must be 1 or more");
        m_failures[info->code] = count;
        return Ok();
    }
    if (command == "network-add") {
        std::string error;
        // The network arrives as JSON text inside a JSON string. With exceptions off, malformed
        // text gives a discarded value, which ParseNetwork is left to judge.
        const json network = json::parse(request.value("network", ""), nullptr, false);
        auto parsed = ParseNetwork(network, &error);
        if (!parsed)
            return Error("network: " + error);
        m_adapter.addNetwork(*parsed);
        return Ok();
    }
    if (command == "network-remove") {
        MacAddress bssid{};
        if (!ParseMac(request.value("bssid", ""), &bssid))
            return Error("not a BSSID: " + request.value("bssid", ""));
        if (!m_adapter.removeNetwork(bssid))
            return Error("no network has the BSSID " + request.value("bssid", ""));
        return Ok();
    }
    return Error("unknown command " + command);
}

// A second plug is ignored, because powering up again would drop the link and restart the join.
void SimDaemon::plug()
{
    if (m_plugged)
        return;
    m_plugged = true;
    if (!RegisterDevice(m_adapter.world(), true))
        std::fprintf(stderr, "k9172sim: could not register the device in the machine hive\n");
    m_adapter.powerUp(driverside::ReadStartupParameters(), Clock::now());
}

void SimDaemon::unplug()
{
    if (!m_plugged)
        return;
    // Cleared first, so that present() already answers no while the client is being closed.
    m_plugged = false;
    m_server.closeClient("close");
    m_adapter.powerDown();
    RegisterDevice(m_adapter.world(), false);
}

// Events and exchanges share one sequence number, so their order can be told across both kinds,
// and the numbering goes on when old lines are dropped.
void SimDaemon::logEvent(const char* event)
{
    m_log.push_back({json{{"seq", ++m_seq}, {"event", event}}.dump(), {}});
    if (m_log.size() > kLogLimit)
        m_log.pop_front();
}

void SimDaemon::logExchange(uint32_t control, const uint8_t* request, bool ok)
{
    const uint32_t code = platform::GetU32(request);
    const uint32_t length = platform::GetU32(request + 4);
    const driver::CommandInfo* info = driver::FindCommand(code);
    const char* kind = control == driver::IOCTL_QUERY ? "QUERY"
                       : control == driver::IOCTL_SET ? "SET"
                                                      : "OTHER";
    // The length is logged as the request gave it, but at most 64 bytes of data are shown.
    json entry = {
        {"seq", ++m_seq},
        {"ioctl", kind},
        {"control", Hex32(control)},
        {"code", Hex32(code)},
        {"name", info ? info->name : "unknown"},
        {"length", length},
        {"data", platform::ToHex(request + 8, std::min<uint32_t>(length, 64))},
        {"ok", ok},
    };
    // WEP keys and the WPA passphrase are logged hidden, and so is a CMD_APPLY sent in the block one of them
    // left; `log --show-secrets` shows their bytes.
    std::string secretData;
    // m_lastSecret is read before it is updated, so it speaks of the exchange just before this
    // one: after a key, the first CMD_APPLY is hidden and a second one is not.
    const bool secret = IsSecretCommand(code) || (code == driver::CMD_APPLY && m_lastSecret);
    m_lastSecret = IsSecretCommand(code);
    if (secret) {
        secretData = entry["data"].get<std::string>();
        entry["data"] = kHiddenData;
    }
    // The one set whose length the utility leaves as it was still shows the value it carries.
    if (control == driver::IOCTL_SET && code == driver::CMD_EXTERNAL_CONFIG)
        entry["value"] = platform::GetU16(request + 8);
    m_log.push_back({entry.dump(), std::move(secretData)});
    if (m_log.size() > kLogLimit)
        m_log.pop_front();
}

} // namespace sim
