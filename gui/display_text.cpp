/*
 * Converts bytes to text for display; replaced characters cannot be turned back, so the way back
 * converts the original again and compares the two texts.
 */
#include "gui/display_text.h"

QString DisplayText(const std::string& bytes)
{
    QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QChar::ReplacementCharacter;
    }
    return text;
}

std::string BytesOfShownText(const std::string& original, const QString& shown)
{
    if (shown == DisplayText(original))
        return original;
    return shown.toStdString();
}
