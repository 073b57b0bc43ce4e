#pragma once
// CKeyEdit: the WEP key field. It keeps the last text it accepted and, on every change the user makes
// (typing, deleting, pasting, dropping, undoing), accepts the new text or puts the accepted one back, so that
// it never holds more characters than the chosen key allows, nor anything but hexadecimal digits in
// hexadecimal mode.

#include <QLineEdit>

#include <string>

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
    // Shows key bytes from the store as text and makes them the accepted key without checking them. While the
    // field shows them unchanged they stay these bytes: GetKeyBytes gives them back as they were, and a new
    // format judges the bytes (their number and, in hexadecimal, their digits), not the text that shows them.
    void SetKeyBytes(const std::string& bytes);
    // The accepted key as bytes: the stored bytes while their text is unchanged, else the accepted text.
    std::string GetKeyBytes() const;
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
    // The bytes SetKeyBytes was given and the text that shows them.
    std::string m_storedBytes;
    QString m_storedText;
    // No text can be entered before a format is chosen.
    int m_maxLength = 0;
    // Set while the field changes its own text.
    bool m_updating = false;
};
