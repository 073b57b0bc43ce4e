#pragma once
// CK9172uiDlg: the utility's one top-level window, with the five pages, the state they share, the
// one-second status poll, the notification icon and the single-instance channel.

#include "driver/connection_notices.h"
#include "driver/poll_decisions.h"
#include "driver/status_logic.h"
#include "framework/fd_watch.h"
#include "framework/notify_icon.h"
#include "framework/property_sheet.h"
#include "gui/desktop_notifier.h"
#include "gui/link_test_page.h"
#include "gui/profile_page.h"
#include "gui/sheet_state.h"
#include "gui/site_survey_page.h"
#include "gui/status_page.h"
#include "gui/version_page.h"
#include "platform/single_instance.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class CK9172uiDlg final : public framework::PropertySheet
{
public:
    static constexpr int kPollTimer = 103;
    static constexpr int kPollPeriodMs = 1000;

    // signal: the last character of the command line ('s' starts shown).
    CK9172uiDlg(const QString& caption, char signal, std::string applicationName);
    ~CK9172uiDlg() override;

    bool OnInitDialog() override;
    void OnSysCommand(unsigned id) override;
    void OnCommand(int id, int notification) override;
    void OnHelp() override;
    void OnDestroy() override;
    void OnTimer(int id) override;
    intptr_t OnMessage(unsigned message, uintptr_t wParam, intptr_t lParam) override;

    // "Apply" is always these: the active profile into the adapter parameter key and the record, then the
    // record to the driver.
    void ApplyActiveProfile();
    void DownloadSettings();
    // Both, for an apply the user did not ask for: skipped, but for the record, while the adapter is joined
    // to the network of the active profile's settings and the adapter parameter key holds them.
    void ApplyKeepingLink();
    void LoadDriverParameters();
    static int HelpContextForTab(int tab);
    // What a later start's close request (`k9172ui r`) does; without one the sheet ends as on "exit". The
    // program ends through it as it does on a termination signal, whatever dialog or box is open.
    void SetCloseRequestHandler(std::function<void()> handler) { m_closeRequest = std::move(handler); }

    // The status poll, one tick a second (status_poll.cpp).
    void DecodeStatus(int mode);
    void RefreshVersionTexts(int mode);
    void GatePages(driver::GateMode mode);
    void StartSurvey();

    // The notification icon (tray.cpp).
    void ApplyTrayState(driver::TrayState state);
    void OnTrayNotify(int mouseMessage);
    const framework::NotifyIcon& trayIcon() const { return m_tray; }
    // The tray menu's "Notify on connection changes", kept in the profile store (tray_notices.cpp).
    bool NoticesOn();

    gui::SheetState& state() { return m_state; }
    const driver::PollDecisions& decisions() const { return m_poll; }
    bool alwaysOnTop() const { return m_alwaysOnTop; }

    // Pages, in tab order.
    k9172status m_statusPage;
    k9172profile m_profilePage;
    k9172sitesurvey m_surveyPage;
    k9172linktest m_linkTestPage;
    k9172about m_versionPage;

private:
    void pollTick();
    void returnHandling(int attempt);
    void continueTick();
    void sampleLinkQuality();
    void followZeroConfig();
    void collectSurvey();
    void readRadioSwitch();
    void updateTrayState();
    void finishSurvey();
    void dropSurvey();
    void enableProfilePage();
    // Hides the window to the notification area; minimizes it where the desktop has none.
    void hideToTray();
    // The always-on-top switch; from the tray, switching on shows the window first.
    void toggleAlwaysOnTop(bool showFirst);
    // A word to the user on a change of the tray state worth one (tray_notices.cpp).
    void noticeTrayChange(driver::TrayState state);
    void noticeDecoding(bool linked);
    // The notice as the icon's balloon, where no notification service takes it.
    void showBalloon(const QString& title, const QString& text);
    void toggleNotices();
    void serveInstance();
    void showStoreNotices();

    gui::SheetState m_state;
    driver::PollDecisions m_poll;
    char m_signal;
    std::string m_applicationName;
    platform::InstanceServer m_instance;
    std::unique_ptr<framework::FdWatch> m_instanceWatch;
    std::function<void()> m_closeRequest;
    // Which pages were gated for the current Zero Configuration state: 1 Profile Setting, 2 Link Test,
    // 4 Site Survey.
    int m_pageGatingMask = 0;
    bool m_scanPending = false;
    // The adapter went away: its return surveys again, whatever the connection.
    bool m_surveyOnReturn = false;
    driver::LinkQualityRing m_linkQualityRing;
    bool m_sampleValid = false;
    int m_averageQuality = 0;
    int m_signalValue = 0;
    // What the decoder last read of the mode and the network name.
    bool m_adHoc = false;
    std::string m_ssid;
    unsigned m_surveysCollected = 0;
    bool m_alwaysOnTop = false;
    // A tick waiting out a pause; ticks that arrive meanwhile are skipped, as they would queue up behind it.
    bool m_pollBusy = false;
    framework::NotifyIcon m_tray;
    driver::ConnectionNotices m_notices;
    gui::DesktopNotifier m_notifier;
    // Read from the store when first needed.
    std::optional<bool> m_noticesOn;
};
