#pragma once
// A property sheet: tabs of pages with OK, Cancel, Apply and Help, run modally until it is ended.

#include "framework/control_ids.h"
#include "framework/window.h"

#include <QList>

#include <memory>

class QEventLoop;
class QTabWidget;

namespace framework {

class PropertyPage;

class PropertySheet : public Window
{
public:
    explicit PropertySheet(QString caption, PropertySheet* parent = nullptr);
    ~PropertySheet() override;

    void AddPage(PropertyPage* page);
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    PropertyPage* page(int index) const { return m_pages.value(index); }

    // Creates the window, runs OnInitDialog and waits until EndDialog; returns IDOK or IDCANCEL.
    int DoModal();
    // Creates the window and runs OnInitDialog without waiting (for tests and for DoModal).
    void Create();
    void EndDialog(int result);
    bool isRunning() const { return m_running; }

    void SetActivePage(int index);
    int GetActiveIndex() const { return m_active; }
    PropertyPage* GetActivePage() const { return page(m_active); }

    virtual bool OnInitDialog();
    // The sheet's buttons: IDOK, IDCANCEL, ID_APPLY_NOW, IDHELP.
    void OnCommand(int id, int notification) override;
    // Title-bar commands: SC_CLOSE, SC_MINIMIZE, and the items added to the window menu.
    virtual void OnSysCommand(unsigned id);
    virtual void OnHelp();
    // Just before the window's widgets go, once the modal run has ended.
    virtual void OnDestroy();

    bool OnOK();
    bool Apply();

    void ShowWindow(bool show);
    void MinimizeWindow();
    bool IsMinimized() const;
    bool IsWindowVisible() const;
    void SetForegroundWindow();
    bool IsTopmost() const;
    void SetTopmost(bool topmost);
    void SetIcon(int iconId);
    // Shows no Apply button (before the window is created).
    void HideApplyButton() { m_applyButton = false; }

    // The window menu, reached from the tab bar's context menu.
    void AppendSystemMenuSeparator();
    void AppendSystemMenu(const QString& text, unsigned id);
    void InsertSystemMenu(int position, const QString& text, unsigned id);
    void CheckSystemMenu(unsigned id, bool checked);
    bool IsSystemMenuChecked(unsigned id) const;
    QStringList systemMenuTexts() const;

    void setModified(PropertyPage* page, bool changed);

private:
    struct MenuItem
    {
        QString text;
        unsigned id = 0;
        bool checked = false;
    };
    class Dialog;
    void onTabChanged(int index);
    void createPage(int index);
    void keepButtonsLast();
    void fitToLargestPage();
    void showSystemMenu(const QPoint& at);

    QString m_caption;
    PropertySheet* m_parent;
    QList<PropertyPage*> m_pages;
    QList<QWidget*> m_containers;
    std::unique_ptr<Dialog> m_dialog;
    QTabWidget* m_tabs = nullptr;
    QList<MenuItem> m_systemMenu;
    int m_active = 0;
    int m_result = IDCANCEL;
    bool m_running = false;
    bool m_applyButton = true;
    bool m_minimizing = false;
    QEventLoop* m_loop = nullptr;
};

} // namespace framework
