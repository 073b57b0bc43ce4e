/*
 * Shows the link's texts, bars, history graph and addresses, and switches the adapter's radio. New
 * values are stored in the members first and then brought to the controls by ShowData.
 * RecordSample and FollowConnection take no values of their own but read what ShowTexts stored, so
 * the texts of a decoding must be handed over before either is called for it. Addresses arrive
 * separately: FollowConnection asks the reader, whose answer comes back through showAddresses.
 */
#include "gui/status_page.h"

#include "driver/driver_channel.h"
#include "driver/driver_commands.h"
#include "framework/control_ids.h"
#include "framework/data_exchange.h"
#include "framework/graph.h"
#include "framework/layout.h"
#include "gui/display_text.h"
#include "res/string_table.h"
#include "ui_status_page.h"

using namespace framework;

namespace {

// The captions also carry state: OnRadioButton compares the button's text with kRadioOff, so
// whatever sets the caption must use these same constants.
constexpr const char* kRadioOff = "Radio Off";
constexpr const char* kRadioOn = "Radio On";
// A line of the history joins samples up to two and a half decodings apart; a longer silence is a gap.
constexpr int64_t kHistoryMaxStepMs = 5000;
constexpr const char* kNoInterface = "No network interface for this adapter";
const QString kListSeparator = QStringLiteral(", ");

} // namespace

k9172status::k9172status()
    : PropertyPage(140, framework::BuildForm<Ui::k9172status>, QStringLiteral("  Status  "))
{
}

bool k9172status::OnInitDialog()
{
    setRange(IDC_LINK_QUALITY_BAR, 0, 100);
    setRange(IDC_SIGNAL_BAR, 0, 100);
    GraphSetup history;
    history.lines = {QString::fromUtf8(res::StringTable(res::IDS_HISTORY_LINK_QUALITY)),
                     QString::fromUtf8(res::StringTable(res::IDS_HISTORY_SIGNAL))};
    history.unit = QStringLiteral("%");
    history.spanMs = driver::SignalHistory::kWindowMs;
    // 5000 ms at two and a half decodings means one every 2 s: samples 4 s apart, with one
    // decoding missed, are still joined, while 6 s apart they are not.
    history.maxStepMs = kHistoryMaxStepMs;
    history.model = &m_historyModel;
    if (auto* graph = control<Graph>(IDC_SIGNAL_HISTORY))
        graph->setup(history);
    return PropertyPage::OnInitDialog();
}

void k9172status::DoDataExchange(DataExchange& dx)
{
    dx.Text(IDC_CONNECTION_RATE, m_rate);
    dx.Text(IDC_OPERATION_MODE, m_operationMode);
    dx.Text(IDC_CURRENT_CHANNEL, m_channel);
    dx.Text(IDC_SSID, m_ssid);
    dx.Text(IDC_MAC_ADDRESS, m_macAddress);
    dx.Text(IDC_CONNECTION_STATUS, m_connectionStatus);
    dx.Text(IDC_PROFILE, m_profile);
    dx.Text(IDC_LINK_QUALITY_TEXT, m_linkQualityText);
    dx.Text(IDC_POWER_LEVEL, m_powerLevel);
    dx.Text(IDC_RADIO_STATE, m_radioState);
    dx.Text(IDC_SIGNAL_TEXT, m_signalText);
    dx.Text(IDC_INTERFACE, m_interface);
    dx.Text(IDC_IPV4_ADDRESS, m_ipv4Address);
    dx.Text(IDC_IPV6_ADDRESS, m_ipv6Address);
    dx.Text(IDC_DEFAULT_GATEWAY, m_defaultGateway);
    dx.Text(IDC_DNS_SERVERS, m_dnsServers);
    // The bars are only written: on saving, the two numbers keep the values of the last decoding.
    if (!dx.saving()) {
        setPosition(IDC_LINK_QUALITY_BAR, m_linkQuality);
        setPosition(IDC_SIGNAL_BAR, m_signalStrength);
    }
}

intptr_t k9172status::OnMessage(unsigned message, uintptr_t, intptr_t)
{
    if (message == WM_PAGE_REFRESH)
        ShowData();
    return 0;
}

void k9172status::OnCommand(int id, int notification)
{
    if (id == IDC_RADIO_BUTTON && notification == BN_CLICKED)
        OnRadioButton();
}

void k9172status::EnableStatusControls(bool enable)
{
    // The radio button and its note are left out, so disabling the rest of the page does not take
    // the radio switch away.
    for (int id : {IDC_OPERATION_MODE, IDC_CONNECTION_RATE, IDC_CURRENT_CHANNEL, IDC_SSID, IDC_MAC_ADDRESS,
                   IDC_CONNECTION_STATUS, IDC_PROFILE, IDC_LINK_QUALITY_TEXT, IDC_POWER_LEVEL,
                   IDC_RADIO_STATE, IDC_LINK_QUALITY_BAR, IDC_SIGNAL_BAR, IDC_SIGNAL_HISTORY, IDC_INTERFACE,
                   IDC_IPV4_ADDRESS, IDC_IPV6_ADDRESS, IDC_DEFAULT_GATEWAY, IDC_DNS_SERVERS})
        enableItem(id, enable);
}

// Any caption other than "Radio Off" asks for the radio to be switched on.
void k9172status::OnRadioButton()
{
    UpdateData(true);
    // The caption is the action the button offers.
    SwitchRadio(itemText(IDC_RADIO_BUTTON) != QLatin1String(kRadioOff));
}

void k9172status::SwitchRadio(bool on)
{
    gui::SheetState* state = sheetState();
    driver::DriverCommandBlock block;
    if (on) {
        // The profile is applied only after the driver has accepted the command, and the button
        // changes only then too.
        if (driver::SetU16(block, driver::CMD_RADIO, 1)) {
            if (gui::PageServices* given = services())
                given->ApplyProfile(gui::PageServices::ApplyKind::Asked);
            ShowRadioOn();
        }
        if (state)
            state->radioOn = 1;
    } else {
        // The command stands before the window test, so the radio is also switched off when the
        // page has no window; only the note and the caption are skipped.
        if (driver::SetU16(block, driver::CMD_RADIO, 0) && isCreated()) {
            setItemText(IDC_RADIO_NOTE, QStringLiteral("<< Now is radio off >>"));
            setItemText(IDC_RADIO_BUTTON, QLatin1String(kRadioOn));
        }
        if (state)
            state->radioOn = 0;
    }
}

// Changes the controls only and sends nothing to the driver, so it also suits a caller that has
// already switched the radio on.
void k9172status::ShowRadioOn()
{
    if (!isCreated())
        return;
    setItemText(IDC_RADIO_NOTE, QString());
    setItemText(IDC_RADIO_BUTTON, QLatin1String(kRadioOff));
}

void k9172status::ShowTexts(const driver::StatusTexts& texts)
{
    m_operationMode = QString::fromStdString(texts.operationMode);
    m_rate = QString::fromStdString(texts.rate);
    m_channel = QString::fromStdString(texts.channel);
    // An SSID is raw bytes, not necessarily valid UTF-8, so it goes through DisplayText while the
    // other texts are converted directly.
    m_ssid = DisplayText(texts.ssid);
    m_macAddress = QString::fromStdString(texts.macAddress);
    m_connectionStatus = QString::fromStdString(texts.connectionStatus);
    m_linkQualityText = QString::fromStdString(texts.linkQualityText);
    m_signalText = QString::fromStdString(texts.signalText);
    m_linkQuality = texts.linkQuality;
    m_signalStrength = texts.signalStrength;
    ShowData();
}

void k9172status::ShowPowerLevel(const QString& text)
{
    if (text == m_powerLevel)
        return;
    m_powerLevel = text;
    ShowData();
}

void k9172status::RecordSample(bool linked)
{
    const int64_t now = SignalHistoryModel::Clock();
    // Both numbers are those of the last ShowTexts; the sample is stored even without a window, so
    // the history grows before the page is first opened.
    if (linked)
        m_history.add(now, m_linkQuality, m_signalStrength);
    else
        m_history.addGap(now);
    // Drawn in this wake-up of the poll, with the page's other new values: the graph has no timer of its own.
    if (!isCreated())
        return;
    if (auto* graph = control<Graph>(IDC_SIGNAL_HISTORY))
        graph->samplesAdded();
}

void k9172status::FollowConnection(bool linked)
{
    // The key is empty exactly when not linked: the two line breaks keep a linked key nonempty
    // even if all three texts are empty. Repeated calls for an unchanged link therefore stop at
    // the comparison below, and so does an unlinked call at the start.
    const QString of =
        linked ? QStringList{m_macAddress, m_ssid, m_connectionStatus}.join(QLatin1Char('\n')) : QString();
    if (of == m_addressesOf)
        return;
    // Stored before the request, because showAddresses uses it to tell a linked page from an
    // unlinked one.
    m_addressesOf = of;
    if (linked) {
        // The fields are not cleared here: on a change from one link straight to another, the
        // former addresses stay until the answer arrives.
        m_addressReader.Request(m_macAddress);
        return;
    }
    // Cancelled before the fields are emptied, as a late answer for the lost link would fill them
    // again.
    m_addressReader.Cancel();
    showAddresses({});
}

void k9172status::showAddresses(const gui::ConnectionAddresses& read)
{
    // Only a linked page asks, so an empty name here means no interface has the adapter's MAC address.
    m_interface = read.interfaceName.isEmpty() && !m_addressesOf.isEmpty() ? QLatin1String(kNoInterface)
                                                                           : read.interfaceName;
    // An empty list joins to an empty text, so the default-made argument of FollowConnection
    // clears every field; two addresses show as "a, b".
    m_ipv4Address = read.ipv4.join(kListSeparator);
    m_ipv6Address = read.ipv6.join(kListSeparator);
    m_defaultGateway = read.gateways.join(kListSeparator);
    m_dnsServers = read.nameServers.join(kListSeparator);
    ShowData();
}
