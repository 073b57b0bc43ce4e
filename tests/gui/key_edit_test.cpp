// The WEP key field: every change the user makes (typing, erasing, pasting, dropping) is accepted or undone
// as a whole, and a new format empties a text that no longer fits.

#include "gui/key_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QtTest>

// Puts a CKeyEdit through the Qt events that a user's actions cause, then compares the shown text,
// the key text and the caret with what a table row expects. A slot ending in _data fills the table
// for the slot it is named after, which Qt Test runs once per row with a new widget. Rows stream
// their values in the order the columns were added, and the test slots fetch them by column name
// and type, so the two must change together.
class KeyEditTest : public QObject
{
    Q_OBJECT

private slots:
    void userChanges_data()
    {
        QTest::addColumn<bool>("wepKey");
        QTest::addColumn<bool>("hexadecimal");
        QTest::addColumn<bool>("longKey");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("caret");
        // The field is full at ten digits. The eleventh is a valid digit too, so only the length
        // can refuse it.
        QTest::newRow("ten digits, then an eleventh") << true << true << false << "1a2b3c4d5e"
                                                      << "type"
                                                      << "f"
                                                      << "1a2b3c4d5e" << 10;
        // Two of ten digits are in use, so here the character is refused, not the length.
        QTest::newRow("a letter beyond F in hexadecimal") << true << true << false << "1a"
                                                          << "type"
                                                          << "g"
                                                          << "1a" << 2;
        QTest::newRow("the same letter as a character") << true << false << false << "1a"
                                                        << "type"
                                                        << "g"
                                                        << "1ag" << 3;
        // The paste is not cut to its first 13 characters: nothing of it is kept.
        QTest::newRow("a paste of 20 into 13") << true << false << true << ""
                                               << "paste"
                                               << "abcdefghijklmnopqrst"
                                               << "" << 0;
        QTest::newRow("a paste that fits") << true << false << true << "ab"
                                           << "paste"
                                           << "cdefg"
                                           << "abcdefg" << 7;
        // Two and three characters would fit by length; x, y and z are no hexadecimal digits.
        QTest::newRow("a drop of non-hexadecimal text") << true << true << true << "00"
                                                        << "drop"
                                                        << "xyz"
                                                        << "00" << 2;
        // With wepKey false, 16 digits fit although longKey is false; the short WEP format above
        // stops at ten.
        QTest::newRow("a drop that fits") << false << true << false << ""
                                          << "drop"
                                          << "0123456789abcdef"
                                          << "0123456789abcdef" << 16;
        QTest::newRow("erasing everything") << true << true << false << "1a2b3c4d5e"
                                            << "erase"
                                            << ""
                                            << "" << 0;
        QTest::newRow("WEP2 characters stop at 16") << false << false << true << "0123456789abcdef"
                                                    << "type"
                                                    << "g"
                                                    << "0123456789abcdef" << 16;
        // The two bytes are one character in UTF-8, so length is no obstacle: "ab" takes a third
        // character, as "1a" took g above.
        QTest::newRow("only ASCII characters") << true << false << false << "ab"
                                               << "compose" << QString::fromUtf8("\xc3\xa9") << "ab" << 2;
    }

    // An action other than the four named ones runs the erasing branch, which ignores the input.
    void userChanges()
    {
        QFETCH(bool, wepKey);
        QFETCH(bool, hexadecimal);
        QFETCH(bool, longKey);
        QFETCH(QString, start);
        QFETCH(QString, action);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QFETCH(int, caret);
        CKeyEdit edit;
        edit.SetKeyFormat(wepKey, hexadecimal, longKey);
        edit.SetKeyText(start);
        // With the caret at the end, input is appended: "ab" and "cdefg" give "abcdefg", caret 7.
        edit.setCursorPosition(static_cast<int>(start.size()));
        if (action == "type") {
            QTest::keyClicks(&edit, input);
        } else if (action == "compose") {
            // Text committed by an input method arrives without key presses, so it reaches the
            // widget by another way than keyClicks.
            QInputMethodEvent composed;
            composed.setCommitString(input);
            QApplication::sendEvent(&edit, &composed);
        } else if (action == "paste") {
            QApplication::clipboard()->setText(input);
            edit.paste();
        } else if (action == "drop") {
            // Both events keep only a pointer to this data, so it must outlive them.
            QMimeData mime;
            mime.setText(input);
            // A drop reaches the widget the drag entered.
            QDragEnterEvent enter(QPoint(edit.width() - 2, 2), Qt::CopyAction, &mime, Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(&edit, &enter);
            // The point lies near the right edge, past these short texts, so the drop inserts at
            // the end.
            QDropEvent drop(QPointF(edit.width() - 2, 2), Qt::CopyAction, &mime, Qt::LeftButton,
                            Qt::NoModifier);
            QApplication::sendEvent(&edit, &drop);
        } else {
            // With everything selected, one Backspace erases the text as a single change.
            edit.selectAll();
            QTest::keyClick(&edit, Qt::Key_Backspace);
        }
        QCOMPARE(edit.text(), expected);
        QCOMPARE(edit.GetKeyText(), expected);
        // An undone change must put the caret back as well as the text.
        QCOMPARE(edit.cursorPosition(), caret);
    }

    void formatChanges_data()
    {
        QTest::addColumn<bool>("hexadecimal");
        QTest::addColumn<bool>("longKey");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("toHexadecimal");
        QTest::addColumn<bool>("toLong");
        QTest::addColumn<QString>("expected");
        QTest::newRow("13 characters to short characters")
            << false << true << "abcdefghijklm" << false << false << "";
        // Thirteen characters are fewer than a long hexadecimal key takes, but g to m are no
        // digits.
        QTest::newRow("13 characters to long hexadecimal")
            << false << true << "abcdefghijklm" << true << true << "";
        // The ten digits are kept as the beginning of a longer key, their capitals unchanged.
        QTest::newRow("ten digits from short to long")
            << true << false << "1A2B3C4D5E" << true << true << "1A2B3C4D5E";
        QTest::newRow("ten digits to characters") << true << false << "1A2B3C4D5E" << false << false << "";
    }

    void formatChanges()
    {
        QFETCH(bool, hexadecimal);
        QFETCH(bool, longKey);
        QFETCH(QString, text);
        QFETCH(bool, toHexadecimal);
        QFETCH(bool, toLong);
        QFETCH(QString, expected);
        CKeyEdit edit;
        edit.SetKeyFormat(true, hexadecimal, longKey);
        edit.SetKeyText(text);
        // Starting at 0 shows that the format change itself moves the caret: to 10 for the ten
        // digits kept, and to 0 for an emptied text.
        edit.setCursorPosition(0);
        edit.SetKeyFormat(true, toHexadecimal, toLong);
        QCOMPARE(edit.text(), expected);
        QCOMPARE(edit.GetKeyText(), expected);
        QCOMPARE(edit.cursorPosition(), static_cast<int>(expected.size()));
    }

    // Before a format is chosen nothing can be entered; a stored text is shown as it is.
    void noFormatYetAndStoredTexts()
    {
        // The digit 1 would suit the formats tested above, so its refusal comes from the missing
        // format alone.
        CKeyEdit edit;
        QTest::keyClicks(&edit, QStringLiteral("1"));
        QCOMPARE(edit.text(), QString());
        edit.SetKeyText(QStringLiteral("not hexadecimal"));
        QCOMPARE(edit.text(), QStringLiteral("not hexadecimal"));
        // Choosing a format checks the stored text too, and this one does not fit.
        edit.SetKeyFormat(true, true, false);
        QCOMPARE(edit.GetKeyText(), QString());
    }
};

// Supplies a main with the QApplication that widgets and the clipboard need.
QTEST_MAIN(KeyEditTest)
#include "key_edit_test.moc"
