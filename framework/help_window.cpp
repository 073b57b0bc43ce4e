#include "framework/help_window.h"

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
    if (!window) {
        window = new QTextBrowser;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setOpenLinks(true);
        window->resize(560, 480);
    }
    window->setWindowTitle(caption);
    window->setSource(QUrl(page));
    window->show();
    window->raise();
    g_lastContext = context;
}

int LastHelpContext()
{
    return g_lastContext;
}

} // namespace framework
