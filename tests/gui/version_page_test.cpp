// The Version page against simulated adapters of two hardware ids: the K9172A chip's, and another chip's (as
// k9172nm reports for the machine's own adapter). The page names no chip it does not drive.

#include "gui/main_sheet.h"
#include "tests/support/sheet_fixture.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>
#include <nlohmann/json.hpp>

#include <fstream>

namespace {

constexpr int kVersionTab = 4;
const QString kChipNotice =
    QStringLiteral("Configures 802.11b wireless LAN adapters built on the K9172A chip.");

// The demo world with another hardware id, written into the folder.
std::string WorldWithHardwareId(const QTemporaryDir& folder, uint32_t hardwareId)
{
    std::ifstream in(testing_support::DemoWorldPath());
    nlohmann::json world = nlohmann::json::parse(in);
    world["hardware_id"] = hardwareId;
    std::string path = folder.filePath(QStringLiteral("world.json")).toStdString();
    std::ofstream(path) << world.dump();
    return path;
}

// The page's labels a person (or a screen reader) meets: the visible ones, with their texts.
QStringList ShownTexts(const k9172about& page)
{
    QStringList texts;
    for (const QLabel* label : page.host()->findChildren<QLabel*>()) {
        if (label->isVisibleTo(page.host()))
            texts << (label->pixmap().isNull() ? label->text() : QStringLiteral("<picture>"));
    }
    return texts;
}

} // namespace

class VersionPageTest : public QObject
{
    Q_OBJECT

private slots:
    void namesOnlyTheChipItDrives_data()
    {
        QTest::addColumn<uint>("hardwareId");
        QTest::addColumn<bool>("chip");
        QTest::newRow("the K9172A chip") << 1u << true;
        QTest::newRow("another chip (k9172nm's id)") << 0x100u << false;
    }

    void namesOnlyTheChipItDrives()
    {
        QFETCH(uint, hardwareId);
        QFETCH(bool, chip);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        testing_support::SheetFixture fixture(
            true, {"--world", WorldWithHardwareId(folder, hardwareId), "--scan-ms", "0"});
        CK9172uiDlg& sheet = fixture.MakeSheet();
        sheet.SetActivePage(kVersionTab);
        const k9172about& page = sheet.m_versionPage;
        QVERIFY(ShownTexts(page).contains(QStringLiteral("<picture>")));
        QVERIFY2(ShownTexts(page).contains(kChipNotice),
                 "before any adapter answers: the utility's own page");

        for (int i = 0; i < 10 && page.m_driverVersion == k9172about::kNotExist; ++i)
            fixture.Tick();
        QCOMPARE(page.m_driverVersion, QStringLiteral("1.0.2.3"));
        QCOMPARE(page.m_hardwareVersion, chip ? QStringLiteral("Zem K9172A") : k9172about::kNotExist);
        QCOMPARE(page.OtherChip(), !chip);
        const QStringList shown = ShownTexts(page);
        QCOMPARE(shown.contains(QStringLiteral("<picture>")), chip);
        QCOMPARE(shown.contains(kChipNotice), chip);
        QVERIFY(shown.contains(QStringLiteral("1.0.2.3")));
        QVERIFY2(shown.contains(QStringLiteral("Copyright (C) Orvex Wireless. All rights reserved.")),
                 "the maker's notice stays");

        // The adapter removed: no adapter answers, and the page is the utility's own again.
        QCOMPARE(testing_support::Sim({"unplug"}).exitCode, 0);
        for (int i = 0; i < 10 && page.m_driverVersion != k9172about::kNotExist; ++i)
            fixture.Tick();
        QCOMPARE(page.m_driverVersion, k9172about::kNotExist);
        QVERIFY(ShownTexts(page).contains(kChipNotice));
    }
};

QTEST_MAIN(VersionPageTest)
#include "version_page_test.moc"
