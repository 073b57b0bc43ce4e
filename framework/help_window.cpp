#include "framework/help_window.h"

#include "framework/help_document.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTextBrowser>

namespace framework {
namespace {

constexpr int kGeneralContext = 1000;
int g_lastContext = 0;

} // namespace

void ShowHelp(int context, const QString& caption)
{
    static QPointer<QTextBrowser> window;
    QString page = QStringLiteral("qrc:/help/%1.html").arg(context);
    if (!QFile::exists(page.mid(3)))
        page = QStringLiteral("qrc:/help/%1.html").arg(kGeneralContext);
    // Asked for from a modal window, help is that window's own (a window kept above it), not blocked by it:
    // it takes the pointer and the keyboard, and its closing closes only itself, while the modal window runs.
    QWidget* owner = QApplication::activeModalWidget();
    const Qt::WindowFlags kind = owner ? Qt::Dialog : Qt::Window;
    if (window && window->parentWidget() != owner)
        window->setParent(owner, kind);
    if (!window) {
        window = new QTextBrowser(owner);
        window->setWindowFlags(kind);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setOpenLinks(true);
        // A reader moves through the text with the arrow keys, as in any document.
        window->setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
        MarkHelpDocument(window);
        window->resize(560, 480);
    }
    window->setWindowTitle(caption);
    window->setSource(QUrl(page));
    window->show();
    window->raise();
    window->activateWindow();
    g_lastContext = context;
}

int LastHelpContext()
{
    return g_lastContext;
}

} // namespace framework
