#include "nm/nm_driver.h"

#include "driverside/control_channel.h"
#include "driverside/device_registration.h"
#include "driverside/startup_parameters.h"
#include "nm/logging.h"
#include "nm/mapping/connection_settings.h"
#include "nm/mapping/value_mapping.h"
#include "platform/device_channel.h"
#include "platform/paths.h"
#include "platform/unix_socket.h"

#include <QTimer>

#include <nlohmann/json.hpp>
#include <unistd.h>

namespace nm {
namespace {

using nlohmann::json;

// The control socket's peer is this user's own `k9172nm status`: it gets this long, so that the device
// socket's exchanges never wait behind it for more than a moment.
constexpr int kControlTimeoutMs = 50;

const char* PlanName(ApplyKind kind)
{
    switch (kind) {
    case ApplyKind::Nothing:
        return "nothing";
    case ApplyKind::Refuse:
        return "refused";
    case ApplyKind::ActivateSaved:
        return "activate-saved";
    case ApplyKind::Create:
        return "create";
    case ApplyKind::Update:
        return "update";
    }
    return "";
}

} // namespace

std::string ControlSocketPath()
{
    return platform::RuntimeDir() + "/" + kControlSocketName;
}

NmDriver::NmDriver(NmClient& client, uint16_t region, std::string user, QObject* parent)
    : QObject(parent), m_client(client), m_user(std::move(user))
{
    m_side.region = region;
    connect(&m_client, &NmClient::devicePresenceChanged, this, &NmDriver::onPresenceChanged);
    connect(&m_client, &NmClient::deviceStateChanged, this, &NmDriver::onDeviceState);
}

NmDriver::~NmDriver()
{
    m_clientNotifier.reset();
    m_server.closeClient(nullptr);
    if (m_registered)
        registerDevice(false);
}

bool NmDriver::start(std::string* error)
{
    if (!m_server.listen(platform::DeviceSocketPath(), error))
        return false;
    if (!m_controlListener.listen(ControlSocketPath(), "k9172nm", error))
        return false;
    // What the driver was last given through the adapter parameter key: kept, shown, applied by the next
    // CMD_APPLY; NetworkManager keeps its own connection at start.
    m_side.collected = m_side.applied = driverside::ReadStartupParameters();
    m_listenerNotifier = std::make_unique<QSocketNotifier>(m_server.listener(), QSocketNotifier::Read);
    connect(m_listenerNotifier.get(), &QSocketNotifier::activated, this, [this] {
        m_server.acceptReady();
        watchClient();
    });
    m_controlNotifier = std::make_unique<QSocketNotifier>(m_controlListener.fd(), QSocketNotifier::Read);
    connect(m_controlNotifier.get(), &QSocketNotifier::activated, this, [this] {
        driverside::ServeControl(m_controlListener.fd(), kControlTimeoutMs, [this](const json& request) {
            const std::string command = request.value("cmd", "");
            if (command == "status")
                return driverside::ControlOk(status().dump(2, ' ', false, json::error_handler_t::replace));
            return driverside::ControlError("unknown command " + command);
        });
    });
    return true;
}

void NmDriver::watchClient()
{
    const int fd = m_server.client();
    if (m_clientNotifier && static_cast<int>(m_clientNotifier->socket()) == fd)
        return;
    m_clientNotifier.reset();
    if (fd < 0)
        return;
    m_clientNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_clientNotifier.get(), &QSocketNotifier::activated, this, [this] {
        m_server.clientReady();
        watchClient();
    });
}

driverside::Reply NmDriver::answer(uint8_t* frame)
{
    const bool hadActions = !m_actions.empty();
    const driverside::Reply reply =
        driverside::AnswerInPlace(frame, [this](uint32_t control, uint8_t* block) {
            return Answer(m_client.snapshot(), m_side, control, block, &m_actions);
        });
    // The actions start once the reply is on its way.
    if (!hadActions && !m_actions.empty())
        QTimer::singleShot(0, this, &NmDriver::runActions);
    return reply;
}

void NmDriver::runActions()
{
    std::vector<Action> actions;
    actions.swap(m_actions);
    for (Action action : actions) {
        switch (action) {
        case Action::Scan:
            m_client.requestScan();
            break;
        case Action::RadioOn:
        case Action::RadioOff:
            m_client.setWirelessEnabled(action == Action::RadioOn);
            break;
        case Action::Apply: {
            // The WEP2 key never comes over the device socket: the driver reads it from the adapter
            // parameter key.
            if ((m_side.applied.wepControl & 2) != 0)
                m_side.applied.wep2Key = driverside::ReadStartupParameters().wep2Key;
            const ApplyPlan plan = PlanApply(m_side.applied, m_client.snapshot(), m_user, m_side.region);
            m_lastApply = PlanName(plan.kind);
            m_lastRefusal = plan.reason;
            qCInfo(
                lcK9172nm, "apply: %s %s", m_lastApply.c_str(),
                DescribeSettings(plan.settings).dump(-1, ' ', false, json::error_handler_t::replace).c_str());
            if (plan.kind == ApplyKind::Refuse) {
                // As the adapter does for a join it cannot make: no join, and the state says so.
                qCWarning(lcK9172nm, "apply refused: %s", plan.reason.c_str());
                m_side.refusedState = plan.refusedState;
                break;
            }
            // Set before the call: NetworkManager may report the device's first states before its reply.
            m_side.activatedWithWep = plan.kind != ApplyKind::ActivateSaved && CarriesKey(m_side.applied);
            m_client.apply(plan, [this, kind = plan.kind](bool started) {
                if (started)
                    return;
                m_side.activatedWithWep = false;
                // NetworkManager refused the connection or its activation: the previous network's state
                // is not this apply's outcome.
                if (kind != ApplyKind::Nothing)
                    m_side.refusedState = kJoinRefusedState;
            });
            break;
        }
        }
    }
}

void NmDriver::onPresenceChanged(bool present)
{
    if (!present) {
        m_clientNotifier.reset();
        m_server.closeClient(nullptr);
    }
    registerDevice(present);
    qCInfo(lcK9172nm, "%s", present ? "the Wi-Fi device is there" : "no Wi-Fi device: the adapter is away");
}

void NmDriver::onDeviceState(uint state, uint reason)
{
    NoteDeviceState(m_side, state, reason);
}

void NmDriver::registerDevice(bool present)
{
    if (present) {
        const auto& device = *m_client.snapshot().device;
        // The permanent address names the device; a randomised one changes from network to network.
        auto mac = ParseHwAddress(device.permHwAddress);
        m_registeredMac = mac ? *mac : DeviceMac(device);
    }
    if (!present && !m_registered)
        return;
    if (!driverside::RegisterDevice({m_registeredMac, std::nullopt}, present))
        qCWarning(lcK9172nm, "could not register the device in the machine hive");
    m_registered = present;
}

json NmDriver::status() const
{
    return {
        {"networkmanager", DescribeSnapshot(m_client.snapshot())},
        {"device_present", m_client.devicePresent()},
        {"driver", DescribeDriverSide(m_side)},
        {"last_apply", m_lastApply},
        {"last_refusal", m_lastRefusal},
        {"last_error", m_client.lastError().toStdString()},
    };
}

} // namespace nm
