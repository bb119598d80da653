#include "TestRegistry.h"

#include "core/ConfigManager.h"
#include "core/DialogManager.h"
#include "scripting/SettingsSchemaCompare.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace
{

// A store of its own, so that the page edits the items a running program would.
struct TSchemaCompareStore {
    TSchemaCompareStore()
    {
        Manager = std::make_unique<TConfigManager>();
        ConfigManager = Manager.get();
    }
    ~TSchemaCompareStore() { ConfigManager = nullptr; }
    std::unique_ptr<TConfigManager> Manager;
};

using TSchemaCompareSwitch = bool TSchemaCompareConfig::*;

void SetAllSwitches(TSchemaCompareConfig *config, bool value)
{
    for (TSchemaCompareSwitch s :
         {&TSchemaCompareConfig::IndexIgnoreLobIndexes,
          &TSchemaCompareConfig::IndexIgnoreTablespace,
          &TSchemaCompareConfig::TableIgnoreColumnComments,
          &TSchemaCompareConfig::TableIgnoreColumnOrder, &TSchemaCompareConfig::TableIgnoreComment,
          &TSchemaCompareConfig::TableIgnoreConstraintOrder}) {
        config->*s = value;
    }
}

QList<bool> CheckedLines(const QListWidget *list)
{
    QList<bool> checked;
    for (int i = 0; i < list->count(); ++i) {
        checked << (list->item(i)->checkState() == Qt::Checked);
    }
    return checked;
}

} // namespace

Q_DECLARE_METATYPE(TSchemaCompareSwitch)

class tst_SettingsSchemaCompare : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { TDialogManager::SetModalHook({}); }

    void each_line_edits_its_own_switch_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("text");
        QTest::addColumn<TSchemaCompareSwitch>("setting");
        QTest::newRow("LOB indexes")
            << 0 << "Indexes: Ignore LOB indexes" << &TSchemaCompareConfig::IndexIgnoreLobIndexes;
        QTest::newRow("index tablespace") << 1 << "Indexes: Ignore tablespace names"
                                          << &TSchemaCompareConfig::IndexIgnoreTablespace;
        QTest::newRow("column comments") << 2 << "Tables: Ignore column comments"
                                         << &TSchemaCompareConfig::TableIgnoreColumnComments;
        QTest::newRow("column order")
            << 3 << "Tables: Ignore column order" << &TSchemaCompareConfig::TableIgnoreColumnOrder;
        QTest::newRow("table comment")
            << 4 << "Tables: Ignore comment" << &TSchemaCompareConfig::TableIgnoreComment;
        QTest::newRow("constraint order") << 5 << "Tables: Ignore constraint order"
                                          << &TSchemaCompareConfig::TableIgnoreConstraintOrder;
    }
    void each_line_edits_its_own_switch()
    {
        QFETCH(int, line);
        QFETCH(QString, text);
        QFETCH(TSchemaCompareSwitch, setting);
        TSchemaCompareStore store;
        TSchemaCompareConfig *config = ConfigManager->SchemaCompare();
        TfreSettingsSchemaCompare page;
        QCOMPARE(page.GetDescription(), QStringLiteral("Schema compare"));
        auto *options = page.findChild<QListWidget *>(QStringLiteral("clxOptions"));
        QVERIFY(options);
        QCOMPARE(options->count(), 6);
        QCOMPARE(options->item(line)->text(), text);

        // Only this switch on: only its line is checked.
        SetAllSwitches(config, false);
        config->*setting = true;
        page.LoadSettings();
        QList<bool> expected(6, false);
        expected[line] = true;
        QCOMPARE(CheckedLines(options), expected);

        // Turning its line off and every other on writes exactly that back.
        for (int i = 0; i < options->count(); ++i) {
            options->item(i)->setCheckState(i == line ? Qt::Unchecked : Qt::Checked);
        }
        page.SaveSettings();
        QCOMPARE(config->*setting, false);
        SetAllSwitches(config, true);
        config->*setting = false;
        TfreSettingsSchemaCompare again;
        again.LoadSettings();
        expected.fill(true);
        expected[line] = false;
        QCOMPARE(CheckedLines(again.clxOptions), expected);
    }

    void shown_alone_ok_takes_the_switches_and_cancel_does_not_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("taken");
        QTest::newRow("OK") << "btnOk" << true;
        QTest::newRow("Cancel") << "btnCancel" << false;
    }
    void shown_alone_ok_takes_the_switches_and_cancel_does_not()
    {
        QFETCH(QString, button);
        QFETCH(bool, taken);
        TSchemaCompareStore store;
        TSchemaCompareConfig *config = ConfigManager->SchemaCompare();
        SetAllSwitches(config, false);
        config->TableIgnoreColumnOrder = true;
        QString title;
        QList<bool> shown;
        TDialogManager::SetModalHook([&](QDialog *dialog) {
            title = dialog->windowTitle();
            QTimer::singleShot(0, dialog, [&, dialog] {
                auto *options = dialog->findChild<QListWidget *>(QStringLiteral("clxOptions"));
                shown = CheckedLines(options);
                options->item(0)->setCheckState(Qt::Checked);
                options->item(3)->setCheckState(Qt::Unchecked);
                dialog->findChild<QPushButton *>(button)->click();
            });
        });
        const int result = ShowSchemaCompareSettings(nullptr);
        QCOMPARE(title, QStringLiteral("Schema compare"));
        QCOMPARE(shown, QList<bool>({false, false, false, true, false, false}));
        QCOMPARE(result, int(taken ? QDialog::Accepted : QDialog::Rejected));
        QCOMPARE(config->IndexIgnoreLobIndexes, taken);
        QCOMPARE(config->TableIgnoreColumnOrder, !taken);
        QCOMPARE(config->TableIgnoreComment, false);
    }
};

BRENVO_TEST(tst_SettingsSchemaCompare)
#include "tst_SettingsSchemaCompare.moc"
