#include "SettingsPageRoundTrip.h"
#include "TestRegistry.h"

#include "core/ConfigManager.h"
#include "workspace/SettingsSchemaBrowserPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QTest>

namespace
{

TConfigItem *SchemaBrowserPagesItem(const QString &path)
{
    TSchemaBrowserConfig *config = SettingsSchemaBrowserConfig();
    if (path == QLatin1String("SchemaBrowser")) {
        return config;
    }
    if (path == QLatin1String("SchemaBrowser.Grid")) {
        return config->Grid.get();
    }
    if (path == QLatin1String("SchemaBrowser.Source")) {
        return config->Source.get();
    }
    return nullptr;
}

TSettingsPageRow Row(const char *control, const char *item, const char *property,
                     const QVariant &loaded, const QVariant &saved)
{
    return {QString::fromLatin1(control), QString::fromLatin1(item), QString::fromLatin1(property),
            loaded, saved};
}

// The first and the last installed font by name: loading and saving have to move the choice.
QString SchemaBrowserPagesInstalledFont(bool last = true)
{
    QStringList fonts = QFontDatabase::families();
    fonts.sort(Qt::CaseInsensitive);
    return last ? fonts.value(fonts.size() - 1) : fonts.value(0);
}

// Every control of the three pages, with a value loaded and another saved.
const std::vector<TSettingsPageRow> &SchemaBrowserPagesRows()
{
    static const std::vector<TSettingsPageRow> rows{
        Row("cbbNavigatorType", "SchemaBrowser", "NavigatorType", int(bntCombobox), int(bntTabs)),
        Row("cbbDefaultObjectType", "SchemaBrowser", "DefaultObjectType", QStringLiteral("Views"),
            QStringLiteral("Constraints")),
        Row("chkShowQuickNavigator", "SchemaBrowser", "ShowQuickNavigator", false, true),
        Row("chkRightTabSetMultiLine", "SchemaBrowser", "RightTabSetMultiLine", true, false),
        Row("chkShowObjectChanges", "SchemaBrowser", "ShowObjectChanges", false, true),
        Row("chkOnlyOwners", "SchemaBrowser", "OnlyOwners", true, false),
        Row("chkOpenSourceOnDoubleClick", "SchemaBrowser", "OpenSourceOnDoubleClick", true, false),
        Row("chkUnderlinePKColumns", "SchemaBrowser", "UnderlinePKColumns", false, true),
        Row("chkOpenPackageAndBodySeperated", "SchemaBrowser", "OpenPackageAndBodySeperated", true,
            false),
        Row("chkShowJobNumbers", "SchemaBrowser", "ShowJobNumbers", false, true),
        Row("chkIncludeObjectTables", "SchemaBrowser", "IncludeObjectTables", false, true),

        Row("chkShowNullValues", "SchemaBrowser.Grid", "ShowNullValues", false, true),
        Row("chkPromptForDelete", "SchemaBrowser.Grid", "PromptForDelete", true, false),
        Row("chkAlwaysShowEditor", "SchemaBrowser.Grid", "AlwaysShowEditor", true, false),
        Row("fraColorRowIdColumn", "SchemaBrowser.Grid", "ColorRowIdColumn", 0x00A0B0, clWindow),
        Row("fraColorSequenceColumn", "SchemaBrowser.Grid", "ColorSequenceColumn", 0x123456,
            clNone),
        Row("chkColumnAutoSize", "SchemaBrowser.Grid", "ColumnAutoSize", false, true),
        Row("edtColumnMaxWidth", "SchemaBrowser.Grid", "ColumnMaxWidth", 1200, 250),
        Row("chkColumnMinSize", "SchemaBrowser.Grid", "ColumnMinSize", true, false),
        Row("edtColumnMinWidth", "SchemaBrowser.Grid", "ColumnMinWidth", 0, 45),
        Row("chkColumnPreserveTitleWidth", "SchemaBrowser.Grid", "ColumnPreserveTitleWidth", false,
            true),
        Row("chkPopupOnAdd", "SchemaBrowser.Grid", "PopupOnAdd", true, false),
        Row("chkShowEditorOnDblClick", "SchemaBrowser.Grid", "ShowEditorOnDblClick", false, true),
        Row("chkAutoSequence", "SchemaBrowser.Grid", "AutoSequence", true, false),
        Row("chkPopupHighlightRequired", "SchemaBrowser.Grid", "PopupHighlightRequired", false,
            true),
        Row("chkLoadDefaultValues", "SchemaBrowser.Grid", "LoadDefaultValues", true, false),
        Row("cbbDuplicateRowIncludePK", "SchemaBrowser.Grid", "DuplicateRowIncludePK",
            int(ipPrompt), int(ipYes)),
        Row("cbxFontList", "SchemaBrowser.Grid", "DefaultFontName",
            SchemaBrowserPagesInstalledFont(), SchemaBrowserPagesInstalledFont(false)),

        Row("chkStorageOnIndexes", "SchemaBrowser.Source", "StorageOnIndexes", true, false),
        Row("chkStorageOnTables", "SchemaBrowser.Source", "StorageOnTables", false, true),
        Row("chkColumnsInView", "SchemaBrowser.Source", "ColumnsInView", true, false),
        Row("chkForceCreateViews", "SchemaBrowser.Source", "ForceCreateViews", false, true),
        Row("chkPreserveJobNos", "SchemaBrowser.Source", "PreserveJobNos", false, true),
        Row("chkUseDbmsMetaData", "SchemaBrowser.Source", "UseDbmsMetaData", true, false),
    };
    return rows;
}

TfreBasicSettingsPage *SchemaBrowserPagesPageOf(const QString &control)
{
    std::unique_ptr<TfreBasicSettingsPage> pages[] = {std::make_unique<TfreSettingsSchemaBrowser>(),
                                                      std::make_unique<TfreSettingsGrid>(),
                                                      std::make_unique<TfreSettingsSource>()};
    for (auto &page : pages) {
        if (page->findChild<QWidget *>(control)) {
            return page.release();
        }
    }
    qFatal("no page holds %s", qPrintable(control));
}

QStringList ComboLines(const QComboBox *list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) {
        lines << list->itemText(i);
    }
    return lines;
}

} // namespace

class tst_SettingsSchemaBrowserPages : public QObject
{
    Q_OBJECT
private slots:
    void every_control_loads_and_saves_its_setting_data()
    {
        QTest::addColumn<int>("index");
        const auto &rows = SchemaBrowserPagesRows();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            QTest::newRow(qPrintable(rows[i].Control)) << int(i);
        }
    }
    void every_control_loads_and_saves_its_setting()
    {
        QFETCH(int, index);
        const QString control = SchemaBrowserPagesRows()[std::size_t(index)].Control;
        SettingsPageRoundTrip([control] { return SchemaBrowserPagesPageOf(control); },
                              SchemaBrowserPagesItem, SchemaBrowserPagesRows(), std::size_t(index));
    }

    void default_object_type_is_chosen_by_its_text_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("saved");
        QTest::newRow("listed") << "Synonyms"
                                << "Synonyms"
                                << "Synonyms";
        QTest::newRow("not listed: no selection, saved empty") << "Packages"
                                                               << ""
                                                               << "";
        QTest::newRow("another letter case is another text") << "tables"
                                                             << ""
                                                             << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void default_object_type_is_chosen_by_its_text()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, saved);
        TSchemaBrowserConfig *config = SettingsSchemaBrowserConfig();
        config->DefaultObjectType = stored;
        TfreSettingsSchemaBrowser page;
        auto *list = page.findChild<QComboBox *>(QStringLiteral("cbbDefaultObjectType"));
        QVERIFY(list);
        // Filled sorted, whatever was chosen before.
        list->setCurrentIndex(0);
        page.LoadSettings();
        QStringList sorted = ComboLines(list);
        sorted.sort();
        QCOMPARE(ComboLines(list), sorted);
        QCOMPARE(list->count(), 14);
        QCOMPARE(list->currentIndex() < 0, shown.isEmpty());
        QCOMPARE(list->currentText(), shown);
        config->DefaultObjectType = QStringLiteral("Views");
        page.SaveSettings();
        QCOMPARE(config->DefaultObjectType, saved);
    }

    void grid_font_is_an_installed_one_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("installed");
        QTest::newRow("another platform's default") << "Segoe UI" << false;
        QTest::newRow("not installed") << "No Such Font 4711" << false;
        QTest::newRow("installed") << SchemaBrowserPagesInstalledFont() << true;
    }
    void grid_font_is_an_installed_one()
    {
        QFETCH(QString, stored);
        QFETCH(bool, installed);
        TGridConfig *config = SettingsSchemaBrowserConfig()->Grid.get();
        config->DefaultFontName = stored;
        TfreSettingsGrid page;
        page.LoadSettings();
        auto *fonts = page.findChild<QComboBox *>(QStringLiteral("cbxFontList"));
        QVERIFY(fonts);
        // The installed faces only, each once, sorted.
        QStringList expected = QFontDatabase::families();
        expected.removeDuplicates();
        expected.sort(Qt::CaseInsensitive);
        QCOMPARE(ComboLines(fonts), expected);
        // A name that is not installed shows as the desktop's general face.
        const QString shown =
            installed ? stored
                      : QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
        QCOMPARE(fonts->currentText(), shown);

        config->DefaultFontName = QStringLiteral("changed meanwhile");
        page.SaveSettings();
        QCOMPARE(config->DefaultFontName, shown);
    }

    void a_width_that_is_no_whole_number_is_refused_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::newRow("a trailing blank") << "edtColumnMaxWidth"
                                          << "250 ";
        QTest::newRow("a leading blank") << "edtColumnMaxWidth"
                                         << " 250";
        QTest::newRow("empty") << "edtColumnMaxWidth"
                               << "";
        QTest::newRow("letters") << "edtColumnMinWidth"
                                 << "wide";
        QTest::newRow("a sign alone") << "edtColumnMinWidth"
                                      << "-";
        QTest::newRow("a decimal") << "edtColumnMinWidth"
                                   << "12.5";
        QTest::newRow("too large") << "edtColumnMaxWidth"
                                   << "2147483648";
    }
    void a_width_that_is_no_whole_number_is_refused()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        TGridConfig *config = SettingsSchemaBrowserConfig()->Grid.get();
        config->ColumnMaxWidth = 300;
        config->ColumnMinWidth = 30;
        config->ShowNullValues = true;
        TfreSettingsGrid page;
        page.LoadSettings();
        page.findChild<QCheckBox *>(QStringLiteral("chkShowNullValues"))->setChecked(false);
        page.findChild<QLineEdit *>(control)->setText(text);
        try {
            page.SaveSettings();
            QFAIL("the width was taken");
        } catch (const ESettingsPageError &error) {
            QCOMPARE(QString::fromStdString(error.what()),
                     QStringLiteral("'%1' is not a valid integer value").arg(text));
        }
        // Nothing of the page was stored.
        QCOMPARE(config->ColumnMaxWidth, 300);
        QCOMPARE(config->ColumnMinWidth, 30);
        QCOMPARE(config->ShowNullValues, true);
    }

    void whole_number_widths_are_taken_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("stored");
        QTest::newRow("plain") << "250" << 250;
        QTest::newRow("zero-led") << "0080" << 80;
        QTest::newRow("signed") << "+15" << 15;
        QTest::newRow("negative") << "-1" << -1;
    }
    void whole_number_widths_are_taken()
    {
        QFETCH(QString, text);
        QFETCH(int, stored);
        TfreSettingsGrid page;
        page.LoadSettings();
        page.edtColumnMaxWidth->setText(text);
        page.SaveSettings();
        QCOMPARE(SettingsSchemaBrowserConfig()->Grid->ColumnMaxWidth, stored);
    }
};

BRENVO_TEST(tst_SettingsSchemaBrowserPages)
#include "tst_SettingsSchemaBrowserPages.moc"
