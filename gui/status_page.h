#pragma once
// The "Status" page of the main sheet (dialog 140): the connection at a glance and the radio switch. The
// status poll's decodings reach it through the sheet (ShowTexts); the page shows its members on
// WM_PAGE_REFRESH.

#include "driver/signal_history.h"
#include "driver/status_texts.h"
#include "framework/property_page.h"
#include "gui/connection_addresses.h"
#include "gui/page_services.h"
#include "gui/signal_history_model.h"

class k9172status final : public framework::PropertyPage, public gui::ServicedPage
{
public:
    enum Control : int {
        IDC_OPERATION_MODE = 1000,
        IDC_CONNECTION_RATE = 1009,
        IDC_CURRENT_CHANNEL = 1010,
        IDC_SSID = 1011,
        IDC_MAC_ADDRESS = 1012,
        IDC_LINK_QUALITY_BAR = 1017,
        IDC_CONNECTION_STATUS = 1018,
        // The two percentages, as texts, are hidden labels: the bars show them.
        IDC_SIGNAL_TEXT = 1038,
        IDC_PROFILE = 1039,
        IDC_LINK_QUALITY_TEXT = 1040,
        IDC_POWER_LEVEL = 1041,
        IDC_RADIO_STATE = 1042,
        IDC_SIGNAL_BAR = 1138,
        IDC_RADIO_BUTTON = 1139,
        IDC_RADIO_NOTE = 1140,
        IDC_SIGNAL_HISTORY = 1141,
        IDC_INTERFACE = 1142,
        IDC_IPV4_ADDRESS = 1143,
        IDC_IPV6_ADDRESS = 1144,
        IDC_DEFAULT_GATEWAY = 1145,
        IDC_DNS_SERVERS = 1146,
    };
    static constexpr int kControls[] = {
        IDC_OPERATION_MODE, IDC_CONNECTION_RATE,   IDC_CURRENT_CHANNEL,   IDC_SSID,
        IDC_MAC_ADDRESS,    IDC_LINK_QUALITY_BAR,  IDC_CONNECTION_STATUS, IDC_SIGNAL_TEXT,
        IDC_PROFILE,        IDC_LINK_QUALITY_TEXT, IDC_POWER_LEVEL,       IDC_RADIO_STATE,
        IDC_SIGNAL_BAR,     IDC_RADIO_BUTTON,      IDC_RADIO_NOTE,        IDC_SIGNAL_HISTORY,
        IDC_INTERFACE,      IDC_IPV4_ADDRESS,      IDC_IPV6_ADDRESS,      IDC_DEFAULT_GATEWAY,
        IDC_DNS_SERVERS,
    };

    k9172status();

    bool OnInitDialog() override;
    void DoDataExchange(framework::DataExchange& exchange) override;
    intptr_t OnMessage(unsigned message, uintptr_t wParam, intptr_t lParam) override;
    void OnCommand(int id, int notification) override;
    void EnableStatusControls(bool enable);
    void OnRadioButton();
    // Switches the adapter's radio on (and applies the active profile) or off, as the button does; the tray
    // menu's switch does the same.
    void SwitchRadio(bool on);
    // The radio is on again: the note goes and the button offers to switch it off.
    void ShowRadioOn();
    // The texts of a decoding, shown at once where the page's window exists.
    void ShowTexts(const driver::StatusTexts& texts);
    void ShowPowerLevel(const QString& text);
    // One sample of the history per decoding: the bars' values while linked, else a gap.
    void RecordSample(bool linked);
    const driver::SignalHistory& history() const { return m_history; }
    // The host interface of the link and its addresses: read again, on a worker, when the link comes or
    // goes or another adapter, network or access point carries it; empty while not linked.
    void FollowConnection(bool linked);

    QString m_rate;
    QString m_operationMode;
    QString m_channel;
    QString m_ssid;
    QString m_macAddress = QStringLiteral("00:00:00:00:00:00");
    QString m_connectionStatus = QStringLiteral("Not Connect");
    QString m_profile = QStringLiteral("Default");
    QString m_linkQualityText;
    QString m_powerLevel;
    QString m_radioState = QStringLiteral("Radio On");
    QString m_signalText;
    int m_linkQuality = 0;
    int m_signalStrength = 0;
    // The Connection group.
    QString m_interface;
    QString m_ipv4Address;
    QString m_ipv6Address;
    QString m_defaultGateway;
    QString m_dnsServers;

private:
    void showAddresses(const gui::ConnectionAddresses& read);

    driver::SignalHistory m_history;
    SignalHistoryModel m_historyModel{m_history};
    // What the addresses shown were read for: the link's MAC address, network and status; empty while not
    // linked.
    QString m_addressesOf;
    gui::ConnectionAddressReader m_addressReader{
        [this](const gui::ConnectionAddresses& read) { showAddresses(read); }};
};
