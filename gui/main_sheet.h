#pragma once
// CK9172uiDlg: the utility's one top-level window, with the five pages, the state they share and the
// services it gives them, the one-second status poll (gui/status_poll.h) and what it shows, the notification
// icon and the single-instance channel.

#include "driver/connection_notices.h"
#include "driver/poll_decisions.h"
#include "framework/fd_watch.h"
#include "framework/notify_icon.h"
#include "framework/property_sheet.h"
#include "gui/desktop_notifier.h"
#include "gui/link_test_page.h"
#include "gui/page_services.h"
#include "gui/profile_page.h"
#include "gui/sheet_state.h"
#include "gui/site_survey_page.h"
#include "gui/status_page.h"
#include "gui/status_poll.h"
#include "gui/tray_menu.h"
#include "gui/version_page.h"
#include "platform/single_instance.h"

#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class CK9172uiDlg final : public framework::PropertySheet, public gui::PageServices, private gui::StatusView
{
public:
    static constexpr int kPollTimer = 103;
    static constexpr int kPollPeriodMs = 1000;
    // The Site Survey tab's index.
    static constexpr int kSurveyTab = 2;

    // signal: the last character of the command line ('s' starts shown).
    CK9172uiDlg(const QString& caption, char signal, std::string applicationName);
    ~CK9172uiDlg() override;

    bool OnInitDialog() override;
    void OnSysCommand(unsigned id) override;
    void OnCommand(int id, int notification) override;
    void OnHelp() override;
    void OnDestroy() override;
    void OnTimer(int id) override;

    // "Apply" is always these: the active profile into the adapter parameter key and the record, then the
    // record to the driver.
    void ApplyActiveProfile();
    void DownloadSettings();
    // Both, for an apply the user did not ask for: skipped, but for the record, while the adapter is joined
    // to the network of the active profile's settings and the adapter parameter key holds them.
    void ApplyKeepingLink();
    void LoadDriverParameters() override;
    static int HelpContextForTab(int tab);
    // What a later start's close request (`k9172ui r`) does; without one the sheet ends as on "exit". The
    // program ends through it as it does on a termination signal, whatever dialog or box is open.
    void SetCloseRequestHandler(std::function<void()> handler) { m_closeRequest = std::move(handler); }

    // The pages' services.
    gui::SheetState& State() override { return m_state; }
    void StartSurvey() override;
    void ApplyProfile(ApplyKind kind) override;
    void ShowProfileName(const QString& name) override;
    void PickSurveyNetwork(const driver::SurveyNetwork& network) override;

    // The status poll, one tick a second.
    gui::StatusPoll& poll() { return m_statusPoll; }

    // The notification icon (tray.cpp).
    void ApplyTrayState(driver::TrayState state);
    void OnTrayNotify(int mouseMessage);
    // The adapter as the tray menu shows it.
    gui::TrayMenuState trayMenuState() const;
    const framework::NotifyIcon& trayIcon() const { return m_tray; }
    // The tray menu's "Notify on connection changes", kept in the profile store (tray_notices.cpp).
    bool NoticesOn();

    gui::SheetState& state() { return m_state; }
    const driver::PollDecisions& decisions() const { return m_statusPoll.decisions(); }
    bool alwaysOnTop() const { return m_alwaysOnTop; }

    // Pages, in tab order.
    k9172status m_statusPage;
    k9172profile m_profilePage;
    k9172sitesurvey m_surveyPage;
    k9172linktest m_linkTestPage;
    k9172about m_versionPage;

private:
    // What the status poll shows.
    void ShowStatusTexts(const driver::StatusTexts& texts, bool adapterGone) override;
    void StatusDecoded(bool linked) override;
    void ShowRadioButton(bool shown) override;
    void ShowVersions(const std::optional<gui::VersionTexts>& texts) override;
    void ShowTrayState(driver::TrayState state) override { ApplyTrayState(state); }
    void GatePages(driver::GateMode mode, bool zeroConfigHolds) override;
    int GatePagesForZeroConfig(bool enable) override;
    bool SurveyPageShown() const override { return m_surveyPage.isCreated(); }
    void EnableSurvey(bool enable) override;
    void SurveyStarted(bool enableControls) override;
    void ShowSurvey(const std::optional<gui::SurveyResults>& results) override;
    void DropSurvey() override;
    void AdapterReturned(bool radioSwitchedOn) override;
    void RunLater(int milliseconds, std::function<void()> function) override
    {
        PropertySheet::RunLater(milliseconds, std::move(function));
    }

    template <class Page> void addServicedPage(Page& page)
    {
        page.SetServices(this);
        AddPage(&page);
    }
    void enableProfilePage();
    // Hides the window to the notification area; minimizes it where the desktop has none.
    void hideToTray();
    // The window shown on the Site Survey tab: the tray menu's "More…".
    void showSurveyTab();
    // Asks for a survey where the tray menu's networks are not fresh.
    void refreshTrayNetworks();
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
    gui::StatusPoll m_statusPoll{m_state, *this};
    char m_signal;
    std::string m_applicationName;
    platform::InstanceServer m_instance;
    std::unique_ptr<framework::FdWatch> m_instanceWatch;
    std::function<void()> m_closeRequest;
    bool m_alwaysOnTop = false;
    framework::NotifyIcon m_tray;
    driver::ConnectionNotices m_notices;
    // When the poll last collected a survey's results; invalid before the first.
    QElapsedTimer m_surveyCollected;
    gui::DesktopNotifier m_notifier;
    // Read from the store when first needed.
    std::optional<bool> m_noticesOn;
};
