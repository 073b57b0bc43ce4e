// Renders an SVG picture into PNGs at build time: the icons and pictures the utility shows, and the icon
// sizes that menus and panels ask for.
//
// usage: render_icon SVG OUTPUT SIZE...   SIZE is N (N x N) or WxH; OUTPUT is a path in which "{size}" stands
//                                          for WxH, e.g. icons/{size}/apps/k9172ui.png

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>

namespace {

// "N" or "WxH", each side 1 to 1024; an empty size for anything else.
QSize ParseSize(const QString& text)
{
    const QStringList sides = text.split(QLatin1Char('x'));
    if (sides.size() > 2)
        return {};
    bool wideOk = false;
    const int wide = sides.front().toInt(&wideOk);
    // One number is a square.
    bool highOk = wideOk;
    int high = wide;
    if (sides.size() == 2)
        high = sides.back().toInt(&highOk);
    if (!wideOk || !highOk || wide <= 0 || high <= 0 || wide > 1024 || high > 1024)
        return {};
    return {wide, high};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: render_icon SVG OUTPUT SIZE...\n");
        return 2;
    }
    // A picture's text needs the fonts, and those an application; no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "render_icon: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString output = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i) {
        const QSize size = ParseSize(QString::fromLocal8Bit(argv[i]));
        if (size.isEmpty()) {
            std::fprintf(stderr, "render_icon: not a size: %s\n", argv[i]);
            return 2;
        }
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        const QString file = QString(output).replace(
            QStringLiteral("{size}"), QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
        if (!QDir().mkpath(QFileInfo(file).path()) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "render_icon: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
