// k9172ui: the configuration utility. Until the property sheet lands this shows its empty main window.

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("K9172A adapter configuration"));
    window.setWindowTitle(QStringLiteral("Orvex K9172A Windows Configuration Utility"));
    window.setMinimumSize(420, 300);
    window.setAlignment(Qt::AlignCenter);
    window.show();
    return app.exec();
}
