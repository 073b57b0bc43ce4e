#include "framework/property_sheet.h"

#include "framework/property_page.h"
#include "framework/resources.h"

#include <QBackingStore>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace framework {

// The sheet's window: title-bar closing, minimizing, Escape and F1 become the sheet's commands.
class PropertySheet::Dialog final : public QDialog
{
public:
    Dialog(PropertySheet& sheet, QWidget* parent) : QDialog(parent), m_sheet(sheet) {}

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        m_sheet.OnSysCommand(SC_CLOSE);
    }
    void changeEvent(QEvent* event) override
    {
        // The window stays minimized while the sheet decides (ShowWindow brings it back): restoring it here
        // would answer every late state report of the window system with a state change of our own, and a
        // report that arrives after the window was shown again would start that exchange for ever.
        // Decided once the window system's report has been handled, and only if the window is still
        // minimized.
        if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) &&
            !m_sheet.m_minimizing) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (isMinimized() && isVisible())
                        m_sheet.OnSysCommand(SC_MINIMIZE);
                },
                Qt::QueuedConnection);
        }
        QDialog::changeEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // F1 is the help command, also where the sheet shows no Help button.
        if (event->key() == Qt::Key_F1) {
            m_sheet.OnCommand(IDHELP, BN_CLICKED);
            return;
        }
        // Ctrl+Tab and Ctrl+Page Down go to the next page, with Shift or Page Up to the one before, wherever
        // the focus is in the sheet (the tab widget sees only the keys of the controls on its pages).
        if ((event->modifiers() & Qt::ControlModifier) && m_sheet.m_tabs && m_sheet.m_tabs->count() > 1) {
            const int step = event->key() == Qt::Key_Tab || event->key() == Qt::Key_PageDown     ? 1
                             : event->key() == Qt::Key_Backtab || event->key() == Qt::Key_PageUp ? -1
                                                                                                 : 0;
            if (step != 0) {
                const int count = m_sheet.m_tabs->count();
                m_sheet.m_tabs->setCurrentIndex((m_sheet.m_tabs->currentIndex() + step + count) % count);
                return;
            }
        }
        if (event->key() == Qt::Key_Escape) {
            if (m_sheet.isItemVisible(IDCANCEL))
                m_sheet.OnCommand(IDCANCEL, BN_CLICKED);
            else
                m_sheet.OnSysCommand(SC_CLOSE);
            return;
        }
        QDialog::keyPressEvent(event);
    }
    void reject() override { m_sheet.OnCommand(IDCANCEL, BN_CLICKED); }
    void accept() override { m_sheet.OnCommand(IDOK, BN_CLICKED); }

private:
    PropertySheet& m_sheet;
};

PropertySheet::PropertySheet(QString caption, PropertySheet* parent)
    : m_caption(std::move(caption)), m_parent(parent)
{
}

// Pages are often members of a derived sheet and are gone by now: they are not touched here.
PropertySheet::~PropertySheet() = default;

void PropertySheet::AddPage(PropertyPage* page)
{
    page->setSheet(this);
    m_pages.append(page);
}

void PropertySheet::Create()
{
    if (m_dialog)
        return;
    m_dialog = std::make_unique<Dialog>(*this, m_parent ? m_parent->host() : nullptr);
    m_dialog->setWindowTitle(m_caption);
    auto* layout = new QVBoxLayout(m_dialog.get());
    m_tabs = new QTabWidget(m_dialog.get());
    m_tabs->setAccessibleName(m_caption);
    m_tabs->setUsesScrollButtons(false);
    layout->addWidget(m_tabs);
    for (PropertyPage* page : m_pages) {
        auto* container = new QWidget(m_tabs);
        auto* pageLayout = new QVBoxLayout(container);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        m_containers.append(container);
        m_tabs->addTab(container, page->title());
    }
    m_tabs->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(m_tabs->tabBar(), &QWidget::customContextMenuRequested, m_tabs,
                     [this](const QPoint& at) { showSystemMenu(m_tabs->tabBar()->mapToGlobal(at)); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const struct
    {
        int id;
        const char* text;
    } kButtons[] = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}, {ID_APPLY_NOW, "&Apply"}, {IDHELP, "Help"}};
    for (const auto& kind : kButtons) {
        auto* button = new QPushButton(QString::fromLatin1(kind.text), m_dialog.get());
        button->setProperty(kControlIdProperty, kind.id);
        button->setAutoDefault(kind.id == IDOK);
        button->setDefault(kind.id == IDOK);
        buttons->addWidget(button);
        if (kind.id == ID_APPLY_NOW) {
            button->setEnabled(false);
            button->setVisible(m_applyButton);
        }
    }
    layout->addLayout(buttons);
    fitToLargestPage();
    attach(m_dialog.get());
    QObject::connect(m_tabs, &QTabWidget::currentChanged, m_tabs, [this](int index) { onTabChanged(index); });
    m_active = qBound(0, m_active, qMax(0, pageCount() - 1));
    m_tabs->setCurrentIndex(m_active);
    OnInitDialog();
}

bool PropertySheet::OnInitDialog()
{
    if (PropertyPage* first = page(m_active)) {
        createPage(m_active);
        first->OnSetActive();
    }
    return true;
}

void PropertySheet::createPage(int index)
{
    PropertyPage* created = page(index);
    if (created->isCreated())
        return;
    created->create(m_containers.value(index));
    keepButtonsLast();
}

// Tab goes through the page's controls first and reaches the sheet's buttons last, although a page's
// controls are made after the buttons (when the page is first shown).
void PropertySheet::keepButtonsLast()
{
    QList<QWidget*> buttons;
    for (int id : {IDOK, IDCANCEL, ID_APPLY_NOW, IDHELP}) {
        if (QWidget* button = itemWidget(id))
            buttons.append(button);
    }
    QWidget* last = m_dialog->previousInFocusChain();
    while (last != m_dialog.get() && (last->focusPolicy() == Qt::NoFocus || buttons.contains(last)))
        last = last->previousInFocusChain();
    if (last == m_dialog.get())
        return;
    for (QWidget* button : buttons) {
        QWidget::setTabOrder(last, button);
        last = button;
    }
}

// A sheet keeps one size whichever page shows, that of its largest page: every page's form is measured
// before any is created, and its tab keeps that room.
void PropertySheet::fitToLargestPage()
{
    for (int i = 0; i < pageCount(); ++i) {
        if (const LayoutBuilder build = m_pages[i]->layout()) {
            QWidget trial;
            build(&trial);
            m_containers[i]->setMinimumSize(trial.sizeHint());
        }
    }
    m_dialog->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

int PropertySheet::DoModal()
{
    Create();
    if (m_parent)
        m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->show();
    m_running = true;
    QEventLoop loop;
    m_loop = &loop;
    loop.exec();
    m_loop = nullptr;
    OnDestroy();
    for (PropertyPage* page : m_pages)
        page->destroy();
    detach();
    m_tabs = nullptr;
    m_containers.clear();
    m_dialog.reset();
    return m_result;
}

void PropertySheet::EndDialog(int result)
{
    m_result = result;
    m_running = false;
    if (m_loop)
        m_loop->quit();
    if (m_dialog)
        m_dialog->hide();
}

void PropertySheet::OnDestroy() {}

void PropertySheet::SetActivePage(int index)
{
    if (index < 0 || index >= pageCount())
        return;
    if (!m_tabs) {
        m_active = index;
        return;
    }
    m_tabs->setCurrentIndex(index);
}

void PropertySheet::onTabChanged(int index)
{
    if (index == m_active || index < 0)
        return;
    PropertyPage* old = page(m_active);
    if (old && old->isCreated() && !old->OnKillActive()) {
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(m_active);
        return;
    }
    m_active = index;
    createPage(index);
    page(index)->OnSetActive();
}

void PropertySheet::OnCommand(int id, int)
{
    switch (id) {
    case IDOK:
        OnOK();
        break;
    case IDCANCEL:
        for (PropertyPage* page : m_pages) {
            if (page->isCreated())
                page->OnCancel();
        }
        EndDialog(IDCANCEL);
        break;
    case ID_APPLY_NOW:
        Apply();
        break;
    case IDHELP:
        OnHelp();
        break;
    default:
        break;
    }
}

bool PropertySheet::Apply()
{
    PropertyPage* active = GetActivePage();
    if (active && active->isCreated() && !active->OnKillActive())
        return false;
    // Every page or none: a page that refuses after another has written would leave part of an edit behind,
    // which Cancel could no longer take back.
    for (PropertyPage* page : m_pages) {
        if (page->isCreated() && !page->OnCheckApply())
            return false;
    }
    for (PropertyPage* page : m_pages) {
        if (page->isCreated() && !page->OnApply())
            return false;
    }
    enableItem(ID_APPLY_NOW, false);
    return true;
}

bool PropertySheet::OnOK()
{
    if (!Apply())
        return false;
    EndDialog(IDOK);
    return true;
}

void PropertySheet::OnSysCommand(unsigned id)
{
    if (id == SC_CLOSE)
        OnCommand(IDCANCEL, BN_CLICKED);
    else if (id == SC_MINIMIZE && m_dialog)
        m_dialog->showMinimized();
}

void PropertySheet::OnHelp() {}

void PropertySheet::setModified(PropertyPage*, bool changed)
{
    if (changed)
        enableItem(ID_APPLY_NOW, true);
}

void PropertySheet::ShowWindow(bool show)
{
    if (!m_dialog)
        return;
    // Shown means shown: a minimized window comes back.
    if (show && m_dialog->isMinimized())
        m_dialog->setWindowState(m_dialog->windowState() & ~Qt::WindowMinimized);
    m_dialog->setVisible(show);
    // The picture of the window's contents that the window system shows (the window's size, kept for as long
    // as the utility runs hidden) is given back; it is made again, whole, as the window is next shown. The
    // window itself stays, where the user left it.
    if (QBackingStore* store = show ? nullptr : m_dialog->backingStore())
        store->resize(QSize(1, 1));
}

void PropertySheet::MinimizeWindow()
{
    if (!m_dialog)
        return;
    m_minimizing = true;
    m_dialog->showMinimized();
    m_minimizing = false;
}

bool PropertySheet::IsMinimized() const
{
    return m_dialog && m_dialog->isMinimized();
}

bool PropertySheet::IsWindowVisible() const
{
    return m_dialog && m_dialog->isVisible();
}

void PropertySheet::SetForegroundWindow()
{
    if (!m_dialog)
        return;
    m_dialog->raise();
    m_dialog->activateWindow();
}

bool PropertySheet::IsTopmost() const
{
    return m_dialog && (m_dialog->windowFlags() & Qt::WindowStaysOnTopHint);
}

void PropertySheet::SetTopmost(bool topmost)
{
    if (!m_dialog || IsTopmost() == topmost)
        return;
    const bool visible = m_dialog->isVisible();
    m_dialog->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    // Changing a window's flags hides it; it keeps its visibility.
    if (visible)
        m_dialog->show();
}

void PropertySheet::SetIcon(int iconId)
{
    if (m_dialog)
        m_dialog->setWindowIcon(LoadIcon(iconId));
}

void PropertySheet::AppendSystemMenuSeparator()
{
    m_systemMenu.append(MenuItem{});
}

void PropertySheet::AppendSystemMenu(const QString& text, unsigned id)
{
    m_systemMenu.append(MenuItem{text, id, false});
}

void PropertySheet::InsertSystemMenu(int position, const QString& text, unsigned id)
{
    m_systemMenu.insert(qBound(0, position, static_cast<int>(m_systemMenu.size())),
                        MenuItem{text, id, false});
}

void PropertySheet::CheckSystemMenu(unsigned id, bool checked)
{
    for (MenuItem& item : m_systemMenu) {
        if (item.id == id && id != 0)
            item.checked = checked;
    }
}

bool PropertySheet::IsSystemMenuChecked(unsigned id) const
{
    for (const MenuItem& item : m_systemMenu) {
        if (item.id == id && id != 0)
            return item.checked;
    }
    return false;
}

QStringList PropertySheet::systemMenuTexts() const
{
    QStringList texts;
    for (const MenuItem& item : m_systemMenu)
        texts << item.text;
    return texts;
}

void PropertySheet::showSystemMenu(const QPoint& at)
{
    if (m_systemMenu.isEmpty())
        return;
    QMenu menu(m_dialog.get());
    for (const MenuItem& item : m_systemMenu) {
        if (item.id == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(item.text);
        action->setData(item.id);
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
    }
    if (QAction* chosen = menu.exec(at))
        OnSysCommand(chosen->data().toUInt());
}

} // namespace framework
