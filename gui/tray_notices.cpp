// The main sheet's notices of connection changes: which change is told, in what words, and the tray menu's
// switch that turns them off, kept in the profile store beside the profiles.

#include "gui/display_text.h"
#include "gui/main_sheet.h"
#include "profiles/adapter_settings.h"
#include "profiles/profile_store.h"
#include "res/icons.h"
#include "res/string_table.h"

using driver::NoticeKind;

namespace {

constexpr const char* kSettingsSection = "Settings";
constexpr const char* kNoticesEntry = "NotifyOnConnectionChanges";

QString Text(int id)
{
    return QString::fromUtf8(res::StringTable(id));
}

// wpa: the adapter joins with a WPA passphrase, so that a refused key is the passphrase.
gui::DesktopNotice NoticeFor(const driver::ConnectionNotice& notice, bool wpa)
{
    const QString name = DisplayText(notice.networkName);
    switch (notice.kind) {
    case NoticeKind::Connected:
        return {Text(res::IDS_NOTICE_CONNECTED).arg(name), Text(res::IDS_NOTICE_CONNECTED_BODY),
                QStringLiteral("network.connected")};
    case NoticeKind::Disconnected:
        return {Text(res::IDS_NOTICE_DISCONNECTED).arg(name), Text(res::IDS_NOTICE_DISCONNECTED_BODY),
                QStringLiteral("network.disconnected")};
    case NoticeKind::WepKeyError:
        if (wpa)
            return {Text(res::IDS_NOTICE_WPA_KEY_ERROR).arg(name), Text(res::IDS_NOTICE_WPA_KEY_ERROR_BODY),
                    QStringLiteral("network.error")};
        return {Text(res::IDS_NOTICE_WEP_KEY_ERROR).arg(name), Text(res::IDS_NOTICE_WEP_KEY_ERROR_BODY),
                QStringLiteral("network.error")};
    case NoticeKind::RadioOff:
        return {Text(res::IDS_NOTICE_DISCONNECTED).arg(name), Text(res::IDS_NOTICE_RADIO_OFF_BODY),
                QStringLiteral("network.disconnected")};
    case NoticeKind::AdapterRemoved:
        break;
    }
    // Removed while connected: the connection is gone with the adapter.
    const QString summary = notice.networkName.empty() ? Text(res::IDS_TIP_DEVICE_REMOVED)
                                                       : Text(res::IDS_NOTICE_DISCONNECTED).arg(name);
    return {summary, Text(res::IDS_NOTICE_REMOVED_BODY), QStringLiteral("device.removed")};
}

} // namespace

void CK9172uiDlg::showBalloon(const QString& title, const QString& text)
{
    // The icon goes with the adapter, and a balloon needs an icon: while no adapter is present the icon
    // comes back, showing the removed state, so that the balloon is seen. It stays until the adapter returns.
    if (m_state.trayState == driver::TrayState::NoAdapter && framework::NotifyIcon::available() &&
        !m_tray.isShown())
        m_tray.add(res::IDI_TROUBLE, Text(res::IDS_TIP_DEVICE_REMOVED));
    m_tray.showBalloon(title, text);
}

bool CK9172uiDlg::NoticesOn()
{
    if (!m_noticesOn)
        m_noticesOn = profiles::GetProfileInt(kSettingsSection, kNoticesEntry, 1) != 0;
    return *m_noticesOn;
}

void CK9172uiDlg::toggleNotices()
{
    m_noticesOn = !NoticesOn();
    profiles::WriteProfileInt(kSettingsSection, kNoticesEntry, *m_noticesOn ? 1 : 0);
}

void CK9172uiDlg::noticeTrayChange(driver::TrayState state)
{
    // Followed even while switched off, so that switching on does not tell an old change.
    const auto notice = m_notices.Applied(state, m_state.networkName, decisions().firstFound(),
                                          profiles::JoinsWithKey(m_state.record));
    if (notice && NoticesOn())
        m_notifier.show(NoticeFor(*notice, m_state.record.WpaMode != 0));
}

void CK9172uiDlg::noticeDecoding(bool linked)
{
    const auto notice = m_notices.Decoded(linked, m_state.radioOn != 0);
    if (notice && NoticesOn())
        m_notifier.show(NoticeFor(*notice, m_state.record.WpaMode != 0));
}
