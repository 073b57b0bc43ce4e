#pragma once
// k9172nm's driver: serves the device socket from the Qt event loop (QSocketNotifier), answers every exchange
// at once from the NetworkManager client's snapshot, starts the actions after the reply has gone, registers
// the device while NetworkManager and its Wi-Fi device are there, and answers `k9172nm status` on its control
// socket.

#include "driverside/control_channel.h"
#include "driverside/device_server.h"
#include "nm/mapping/responder.h"
#include "nm/nm_client.h"

#include <QObject>
#include <QSocketNotifier>

#include <array>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace nm {

constexpr const char* kControlSocketName = "K9172Nm";
std::string ControlSocketPath();

class NmDriver final : public QObject, private driverside::DeviceBackend
{
    Q_OBJECT

public:
    NmDriver(NmClient& client, uint16_t region, std::string user, QObject* parent = nullptr);
    ~NmDriver() override;

    // Claims the device socket and the control socket; false with the reason.
    bool start(std::string* error);
    nlohmann::json status() const;

private:
    bool present() const override { return m_client.devicePresent(); }
    driverside::Reply answer(uint8_t* frame) override;

    void watchClient();
    void runActions();
    void onPresenceChanged(bool present);
    void onDeviceState(uint state, uint reason);
    void registerDevice(bool present);

    NmClient& m_client;
    DriverSide m_side;
    std::string m_user;
    driverside::DeviceServer m_server{*this};
    std::unique_ptr<QSocketNotifier> m_listenerNotifier;
    std::unique_ptr<QSocketNotifier> m_clientNotifier;
    std::unique_ptr<QSocketNotifier> m_controlNotifier;
    driverside::ControlListener m_controlListener;
    std::vector<Action> m_actions;
    std::array<uint8_t, 6> m_registeredMac{};
    bool m_registered = false;
    std::string m_lastApply;
    std::string m_lastRefusal; // why the last apply was refused before it reached NetworkManager
};

} // namespace nm
