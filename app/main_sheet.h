#pragma once
// CK9172uiDlg: the utility's one top-level window, with the five pages, the state they share, the
// one-second timer and the single-instance channel.

#include "diag/link_test_page.h"
#include "diag/version_page.h"
#include "framework/fd_watch.h"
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
    std::array<uint8_t, 16> m_linkRing {};
    int m_ringIndex = 0;
    bool m_sampleValid = false;
    int m_averageQuality = 0;
    int m_signal = 0;
    bool m_alwaysOnTop = false;
    int m_editedNetworkType = 1;
    // The current network name; it feeds the tray tip.
    std::string m_networkName;

private:
    void serveInstance();
    void showStoreNotices();

    std::string m_commandLine;
    std::string m_applicationName;
    platform::InstanceServer m_instance;
    std::unique_ptr<framework::FdWatch> m_instanceWatch;
    bool m_firstTick = true;
};

// The process-wide pointer to the main sheet, published by its initialisation.
CK9172uiDlg* TheMainSheet();
