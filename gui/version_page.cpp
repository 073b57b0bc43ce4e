#include "gui/version_page.h"

#include "framework/control_ids.h"
#include "framework/data_exchange.h"
#include "framework/layout.h"
#include "res/version.h"
#include "ui_version_page.h"

using namespace framework;

const QString k9172about::kNotExist = QStringLiteral("not exist");

k9172about::k9172about()
    : PropertyPage(148, framework::BuildForm<Ui::k9172about>, QStringLiteral("  Version  "))
{
    m_utilityVersion = QString::fromStdString(res::UtilityVersionText());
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
