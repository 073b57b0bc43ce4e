/*
 * Carries a page through its life in a sheet: create builds and attaches the form once, then loads
 * its fields; leaving the page reads them back and can refuse; destroy detaches it. The other
 * handlers accept by default.
 */
#include "framework/property_page.h"

#include "framework/property_sheet.h"

#include <QVBoxLayout>
#include <QWidget>

namespace framework {

PropertyPage::PropertyPage(int dialogId, LayoutBuilder layout, QString title)
    : m_dialogId(dialogId), m_layout(layout), m_title(std::move(title))
{
}

void PropertyPage::create(QWidget* container)
{
    if (isCreated())
        return;
    auto* host = new QWidget(container);
    host->setObjectName(QStringLiteral("page%1").arg(m_dialogId));
    if (m_layout)
        m_layout(host);
    container->layout()->addWidget(host);
    // Attached before OnInitDialog, whose UpdateData(false) works on the form's controls.
    attach(host);
    OnInitDialog();
}

void PropertyPage::destroy()
{
    detach();
}

bool PropertyPage::OnInitDialog()
{
    UpdateData(false);
    return true;
}

bool PropertyPage::OnSetActive()
{
    return true;
}

bool PropertyPage::OnKillActive()
{
    return UpdateData(true);
}

bool PropertyPage::OnCheckApply()
{
    return true;
}

bool PropertyPage::OnApply()
{
    return true;
}

void PropertyPage::OnCancel() {}

void PropertyPage::SetModified(bool changed)
{
    // A page not yet added to a sheet has none to tell.
    if (m_sheet)
        m_sheet->setModified(this, changed);
}

} // namespace framework
