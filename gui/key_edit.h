#pragma once
// CKeyEdit: the WEP key field. It keeps the last text it accepted and, on every change the user makes
// (typing, deleting, pasting, dropping, undoing), accepts the new text or puts the accepted one back, so that
// it never holds more characters than the chosen key allows, nor anything but hexadecimal digits in
// hexadecimal mode.

#include <QLineEdit>

class CKeyEdit final : public QLineEdit
{
public:
    explicit CKeyEdit(QWidget* parent = nullptr);

    // The key kind (a WEP key or the WEP2 key), the format and, for a WEP key, its length; re-checks the
    // accepted text, which is emptied when it no longer fits.
    void SetKeyFormat(bool wepKey, bool hexadecimal, bool longKey);
    QString GetKeyText() const { return m_acceptedText; }
    // Shows the text and makes it the accepted text without checking it.
    void SetKeyText(const QString& text);
    // A change of the text.
    void OnKeyUpdate();

    // Wide enough for the longest WEP key.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    bool fits(const QString& text) const;
    void showText(const QString& text);
    void reject();

    int m_hexadecimal = 0;
    QString m_acceptedText;
    // No text can be entered before a format is chosen.
    int m_maxLength = 0;
    // Set while the field changes its own text.
    bool m_updating = false;
};
