/*
 * Shows four version strings. The utility's own is formatted once in the constructor;
 * DoDataExchange ties each string to its control, and a page refresh message runs
 * UpdateData(false).
 */
#include "diag/version_page.h"

#include "diag/version_page_layout.h"
#include "framework/control_ids.h"
#include "framework/data_exchange.h"

#include <cstdio>

using namespace framework;

const QString k9172about::kNotExist = QStringLiteral("not exist");

k9172about::k9172about() : PropertyPage(148, BuildVersionPageLayout, QStringLiteral("  Version  "))
{
    char text[32];
    // The widths pad with spaces, giving " 0.50. 224.2004": 15 characters, well within the buffer.
    std::snprintf(text, sizeof text, "%2d.%2d.%4d.%4d", 0, 50, 224, 2004);
    m_utilityVersion = QString::fromLatin1(text);
}

void k9172about::DoDataExchange(DataExchange& dx)
{
    dx.Text(IDC_DRIVER_VERSION, m_driverVersion);
    dx.Text(IDC_FIRMWARE_VERSION, m_firmwareVersion);
    dx.Text(IDC_HARDWARE_VERSION, m_hardwareVersion);
    dx.Text(IDC_UTILITY_VERSION, m_utilityVersion);
}

intptr_t k9172about::OnMessage(unsigned message, uintptr_t, intptr_t)
{
    if (message == WM_PAGE_REFRESH)
        UpdateData(false);
    return 0;
}
