#include "gui/version_page.h"

#include "framework/control_ids.h"
#include "framework/data_exchange.h"
#include "framework/layout.h"
#include "res/version.h"
#include "ui_version_page.h"

#include <QWidget>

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
    if (!dx.saving())
        showChip();
}

bool k9172about::OtherChip() const
{
    // The hardware text is written only for the chip's ids; any other id leaves "not exist".
    const bool answered = m_driverVersion != kNotExist || m_firmwareVersion != kNotExist;
    return answered && m_hardwareVersion == kNotExist;
}

void k9172about::showChip()
{
    // The picture and the first notice have no control ids: they are the form's own, by name.
    const bool chip = !OtherChip();
    for (const char* name : {"picture", "notice1"}) {
        if (auto* widget = host()->findChild<QWidget*>(QLatin1String(name)))
            widget->setVisible(chip);
    }
}

intptr_t k9172about::OnMessage(unsigned message, uintptr_t, intptr_t)
{
    if (message == WM_PAGE_REFRESH)
        UpdateData(false);
    return 0;
}
