#pragma once
// A page of a property sheet. Its widgets are created when the page is first shown; OnInitDialog runs then.

#include "framework/layout.h"
#include "framework/window.h"

namespace framework {

class PropertySheet;

class PropertyPage : public Window
{
public:
    PropertyPage(int dialogId, LayoutBuilder layout, QString title);

    int dialogId() const { return m_dialogId; }
    const QString& title() const { return m_title; }
    // Builds the page's form, for the sheet to measure it before the page is created.
    LayoutBuilder layout() const { return m_layout; }
    PropertySheet* sheet() const { return m_sheet; }

    virtual bool OnInitDialog();
    virtual bool OnSetActive();
    // Leaving the page: the data exchange validates; false keeps the page.
    virtual bool OnKillActive();
    // OK or Apply, on every page that was created, before any page applies: false refuses, and then no page
    // applies, so that OK writes every page or none.
    virtual bool OnCheckApply();
    // OK or Apply, on every page that was created, once every page has passed its check.
    virtual bool OnApply();
    virtual void OnCancel();
    void SetModified(bool changed = true);

    // The sheet's side.
    void setSheet(PropertySheet* sheet) { m_sheet = sheet; }
    void create(QWidget* container);
    void destroy();

private:
    int m_dialogId;
    LayoutBuilder m_layout;
    QString m_title;
    PropertySheet* m_sheet = nullptr;
};

} // namespace framework
