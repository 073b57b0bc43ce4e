// The up-down control: its arrows, keys and range step the buddy edit field by control id, while the data
// exchange accepts what is typed beyond that range.

#include "framework/data_exchange.h"
#include "framework/message_box.h"
#include "framework/property_page.h"
#include "framework/property_sheet.h"
#include "framework/up_down.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QtTest>

using namespace framework;

namespace {

// Drives a property page with two number fields, each with its own up-down, through simulated
// clicks and keys. For each test row init makes a new sheet and page; the test then sets a field
// by control id, acts on the arrows or the edit, and reads back the text, the recorded
// notifications or the result of UpdateData. The arrows get their range in OnInitDialog, while
// DoDataExchange checks a wider one. A message box hook collects prompts as text, so a refused
// value needs nobody to close a box.
constexpr int kSize = 1103;
constexpr int kSizeArrows = 1054;
constexpr int kCount = 1104;
constexpr int kCountArrows = 1064;

void Tag(QWidget* widget, int id)
{
    widget->setProperty(kControlIdProperty, id);
}

// The size's buddy comes before its up-down in the form, the count's after it.
void BuildForm(QWidget* host)
{
    auto* layout = new QFormLayout(host);
    auto* sizeRow = new QHBoxLayout;
    // Qt's default tab order follows creation, and reachedByTabWithItsName expects Tab to lead
    // from this edit straight to the arrows, so the edit is created first.
    auto* size = new QLineEdit(host);
    Tag(size, kSize);
    auto* sizeArrows = new UpDown(host);
    Tag(sizeArrows, kSizeArrows);
    sizeArrows->setBuddyId(kSize);
    sizeArrows->setAccessibleName(QStringLiteral("Change Packet Size"));
    sizeRow->addWidget(size);
    sizeRow->addWidget(sizeArrows);
    layout->addRow(QStringLiteral("Packet Size"), sizeRow);

    auto* countRow = new QHBoxLayout;
    auto* countArrows = new UpDown(host);
    Tag(countArrows, kCountArrows);
    // No widget carries kCount yet when this runs, so the buddy can be named only by id and must
    // be looked up later. The size row covers the other order, where the edit already exists.
    countArrows->setBuddyId(kCount);
    auto* count = new QLineEdit(host);
    Tag(count, kCount);
    countRow->addWidget(count);
    countRow->addWidget(countArrows);
    layout->addRow(QStringLiteral("Number of Packets"), countRow);
}

class ArrowsPage final : public PropertyPage
{
public:
    ArrowsPage() : PropertyPage(144, BuildForm, QStringLiteral("Arrows")) {}

    bool OnInitDialog() override
    {
        PropertyPage::OnInitDialog();
        // The lower limits agree with DoDataExchange, the upper ones are smaller: 1500 against
        // 65500 and 32 against 100. A size of 2000 can therefore be typed and saved but not
        // reached by stepping.
        setRange(kSizeArrows, 32, 1500);
        setRange(kCountArrows, 1, 32);
        return true;
    }
    void DoDataExchange(DataExchange& dx) override
    {
        // Each check comes after the transfer of the same field, because on saving it tests the
        // member that the transfer has just filled: a typed 101 lands in count and then fails
        // against 100.
        dx.Text(kCount, count);
        dx.MinMaxInt(kCount, count, 1, 100);
        dx.Text(kSize, size);
        dx.MinMaxInt(kSize, size, 32, 65500);
    }
    void OnCommand(int id, int notification) override { commands.append({id, notification}); }

    int count = 1;
    int size = 32;
    QList<QPair<int, int>> commands;
};

// A quarter and three quarters of the height are the middles of the two halves: with a height of
// 20 the click lands at y 5 for up and y 15 for down.
void ClickArrow(QWidget* arrows, bool up)
{
    // The up-down is only its two arrows, one above the other.
    const QPoint at(arrows->width() / 2, up ? arrows->height() / 4 : arrows->height() * 3 / 4);
    QTest::mouseClick(arrows, Qt::LeftButton, {}, at);
}

} // namespace

class UpDownTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Qt Test uses one object for all test functions and rows, so prompts left by the row
        // before would otherwise count against this one.
        prompts.clear();
        SetMessageBoxHook([this](const QString& text, const QString&, unsigned) {
            prompts.append(text);
            return IDOK;
        });
        sheet = std::make_unique<PropertySheet>(QStringLiteral("Sheet"));
        page = std::make_unique<ArrowsPage>();
        sheet->AddPage(page.get());
        sheet->Create();
        sheet->ShowWindow(true);
        // Key events and focus checks need an active window; without this wait setFocus might not
        // yet have taken effect.
        QVERIFY(QTest::qWaitForWindowActive(page->host()->window()));
    }

    void cleanup()
    {
        // The sheet was given a raw pointer to the page, so it goes first. Left to the destructor,
        // the members would go in reverse order of declaration, the page before the sheet.
        sheet.reset();
        page.reset();
        SetMessageBoxHook({});
    }

    void stepsTheBuddyWithinItsOwnRange_data()
    {
        QTest::addColumn<int>("buddy");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("expected");
        QTest::newRow("up arrow") << kSize << "32"
                                  << "up arrow"
                                  << "33";
        QTest::newRow("down arrow at the bottom") << kSize << "32"
                                                  << "down arrow"
                                                  << "32";
        QTest::newRow("up arrow at the top") << kSize << "1500"
                                             << "up arrow"
                                             << "1500";
        QTest::newRow("no thousands separator") << kSize << "999"
                                                << "up arrow"
                                                << "1000";
        QTest::newRow("typed beyond the range, up") << kSize << "65500"
                                                    << "up arrow"
                                                    << "65500";
        // The typed number is first brought into the arrows' range and then stepped: 65500 becomes
        // 1500, and one less is 1499. There is no step up from 1500, so the row above leaves the
        // text at 65500 instead of pulling it down.
        QTest::newRow("typed beyond the range, down") << kSize << "65500"
                                                      << "down arrow"
                                                      << "1499";
        QTest::newRow("Up key in the buddy") << kSize << "100"
                                             << "Up key in the buddy"
                                             << "101";
        QTest::newRow("Down key in the buddy, buddy after") << kCount << "5"
                                                            << "Down key in the buddy"
                                                            << "4";
        QTest::newRow("up arrow, buddy after") << kCount << "32"
                                               << "up arrow"
                                               << "32";
        // The same rule from below: 0 is raised to 1, and the step then makes it 2.
        QTest::newRow("typed below the range, up") << kCount << "0"
                                                   << "up arrow"
                                                   << "2";
        QTest::newRow("Page Up on the focused up-down") << kSize << "40"
                                                        << "Page Up on the up-down"
                                                        << "50";
    }

    void stepsTheBuddyWithinItsOwnRange()
    {
        QFETCH(int, buddy);
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(QString, expected);
        const int arrows = buddy == kSize ? kSizeArrows : kCountArrows;
        page->setItemText(buddy, typed);
        // Text in how that matches none of the first three wordings is sent as a key to the edit,
        // so a new row has to use an existing wording exactly.
        if (how == QLatin1String("up arrow") || how == QLatin1String("down arrow")) {
            ClickArrow(page->itemWidget(arrows), how == QLatin1String("up arrow"));
        } else if (how == QLatin1String("Page Up on the up-down")) {
            page->itemWidget(arrows)->setFocus();
            QTest::keyClick(page->itemWidget(arrows), Qt::Key_PageUp);
        } else {
            page->itemWidget(buddy)->setFocus();
            QTest::keyClick(page->itemWidget(buddy),
                            how.startsWith(QLatin1String("Up")) ? Qt::Key_Up : Qt::Key_Down);
        }
        QCOMPARE(page->itemText(buddy), expected);
        const bool changed = expected != typed;
        // An unchanged text must also bring no EN_CHANGE. The rows at a limit thereby check that
        // setItemText, called above with the typed value, reports none itself.
        QCOMPARE(page->commands.contains(qMakePair(buddy, EN_CHANGE)), changed);
        QVERIFY(page->UpdateData(true));
        QVERIFY(prompts.isEmpty());
    }

    void typingKeepsToTheDataExchangeRangeNotTheArrows_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("largest typed values") << "65500"
                                              << "100"
                                              << "";
        QTest::newRow("size too large") << "65501"
                                        << "1"
                                        << "Please enter an integer between 32 and 65500.";
        QTest::newRow("count too large") << "32"
                                         << "101"
                                         << "Please enter an integer between 1 and 100.";
    }

    void typingKeepsToTheDataExchangeRangeNotTheArrows()
    {
        QFETCH(QString, size);
        QFETCH(QString, count);
        QFETCH(QString, prompt);
        // Emptied first because keyClicks inserts into the text already there.
        page->setItemText(kSize, QString());
        QTest::keyClicks(page->itemWidget(kSize), size);
        page->setItemText(kCount, QString());
        QTest::keyClicks(page->itemWidget(kCount), count);
        QCOMPARE(page->itemText(kSize), size);
        QCOMPARE(page->UpdateData(true), prompt.isEmpty());
        QCOMPARE(prompts, prompt.isEmpty() ? QStringList() : QStringList{prompt});
        if (prompt.isEmpty()) {
            QCOMPARE(page->size, size.toInt());
            QCOMPARE(page->count, count.toInt());
        }
    }

    void positionAndRangeByControlId()
    {
        page->setItemText(kSize, QStringLiteral("64"));
        QCOMPARE(page->position(kSizeArrows), 64);
        page->setPosition(kSizeArrows, 1400);
        QCOMPARE(page->itemText(kSize), QStringLiteral("1400"));
        // A new range leaves the buddy's number alone, also one beyond it.
        page->setRange(kSizeArrows, 32, 100);
        QCOMPARE(page->itemText(kSize), QStringLiteral("1400"));
        // The position is the buddy's number held to the range, so 1400 reads as 100 while the
        // text stays.
        QCOMPARE(page->position(kSizeArrows), 100);
    }

    void aDisabledBuddyTakesNoSteps()
    {
        page->setItemText(kSize, QStringLiteral("40"));
        page->enableItem(kSize, false);
        ClickArrow(page->itemWidget(kSizeArrows), true);
        QCOMPARE(page->itemText(kSize), QStringLiteral("40"));
        // Enabled again so that the second half depends on the disabled arrows alone: the key goes
        // to a working edit and still must not step.
        page->enableItem(kSize, true);
        page->enableItem(kSizeArrows, false);
        page->itemWidget(kSize)->setFocus();
        QTest::keyClick(page->itemWidget(kSize), Qt::Key_Up);
        QCOMPARE(page->itemText(kSize), QStringLiteral("40"));
    }

    void reachedByTabWithItsName()
    {
        QWidget* arrows = page->itemWidget(kSizeArrows);
        QVERIFY(arrows->focusPolicy() & Qt::TabFocus);
        QCOMPARE(arrows->accessibleName(), QStringLiteral("Change Packet Size"));
        page->itemWidget(kSize)->setFocus();
        QTest::keyClick(page->itemWidget(kSize), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), arrows);
    }

private:
    std::unique_ptr<PropertySheet> sheet;
    std::unique_ptr<ArrowsPage> page;
    QStringList prompts;
};

QTEST_MAIN(UpDownTest)
#include "up_down_test.moc"
