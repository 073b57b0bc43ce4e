#pragma once
// CK9172uiDlg: the utility's one top-level window, with the five pages, the state they share, the
// one-second timer and the single-instance channel.

#include "adapter/status_logic.h"
#include "diag/link_test_page.h"
#include "diag/version_page.h"
#include "framework/fd_watch.h"
#include "framework/notify_icon.h"
#include "framework/property_sheet.h"
#include "pages/site_survey_page.h"
#include "pages/status_page.h"
#include "platform/single_instance.h"
#include "profiles/adapter_settings.h"
#include "profiles/profile_page.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

constexpr int kPollTimer = 103;
constexpr int kPollPeriodMs = 1000;
constexpr unsigned ID_ALWAYS_ON_TOP = 32772;
constexpr unsigned ID_OPEN_WINDOW = 32771;
constexpr int IDI_MAINFRAME = 128;
constexpr int IDI_CONNECTED = 136;
constexpr int IDI_NOT_CONNECTED = 138;
constexpr int IDI_TROUBLE = 193;

class CK9172uiDlg final : public framework::PropertySheet
{
public:
    CK9172uiDlg(const QString& caption, std::string commandLine, std::string applicationName);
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
    void LoadDriverParameters();
    static int HelpContextForTab(int tab);
    intptr_t OnMessage(unsigned message, uintptr_t wParam, intptr_t lParam) override;

    // The status poll, one tick a second (status_poll.cpp).
    void DecodeStatus(int mode);
    void RefreshVersionTexts(int mode);
    void GatePages(int mode);
    void StartSurvey();

    // The notification icon (tray.cpp).
    void ApplyTrayState(int state);
    void OnTrayNotify(int mouseMessage);
    const framework::NotifyIcon& trayIcon() const { return m_tray; }
    char commandLineSignal() const;

    // Pages, in tab order.
    k9172status m_statusPage;
    k9172profile m_profilePage;
    k9172sitesurvey m_surveyPage;
    k9172linktest m_linkTestPage;
    k9172about m_versionPage;

    // State the pages share.
    profiles::AdapterSettings m_record;
    uint16_t m_connectionState = 0;
    int m_trayState = 0;
    int m_lastTrayState = 0;
    int m_zeroConfigManaged = 0;
    int m_pageGatingMask = 0;
    int m_radioOn = 1;
    int m_hardwareSwitch = 0;
    bool m_scanPending = false;
    bool m_scanDelay = false;
    adapter::LinkQualityRing m_linkQualityRing;
    bool m_sampleValid = false;
    int m_averageQuality = 0;
    int m_signal = 0;
    bool m_alwaysOnTop = false;
    int m_editedNetworkType = 1;
    // The current network name; it feeds the tray tip.
    std::string m_networkName;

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
    // Hides the window to the notification area; minimizes it where the desktop has none.
    void hideToTray();
    void onTopFromTray();
    void serveInstance();
    void showStoreNotices();

    std::string m_commandLine;
    std::string m_applicationName;
    platform::InstanceServer m_instance;
    std::unique_ptr<framework::FdWatch> m_instanceWatch;
    bool m_firstTick = true;
    int m_decodeCountdown = 2;
    int m_surveyCountdown = 30;
    // A tick waiting out a pause; ticks that arrive meanwhile are skipped, as they would queue up behind it.
    bool m_pollBusy = false;
    // Set when the decoder found a new network name: the next tick runs the return handling, and the tray
    // shows the connection only after it.
    bool m_networkNameChanged = false;
    framework::NotifyIcon m_tray;
};

// The process-wide pointer to the main sheet, published by its initialisation.
CK9172uiDlg* TheMainSheet();
