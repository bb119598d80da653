#include "../core/FrameTestSupport.h"
#include "SettingsControlTestUtil.h"
#include "TestRegistry.h"

#include "core/DialogManager.h"
#include "workspace/SettingsDialog.h"
#include "workspace/SettingsFormatter.h"
#include "workspace/SettingsGrid.h"
#include "workspace/SettingsHighlighters.h"
#include "workspace/SettingsOracle.h"

#include <QDirIterator>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>

namespace
{

// What the test pages do; reset for each test.
struct TTestPageState {
    bool FailSave = false;
    int FontSizeOnSave = 0; // the Editors page stores it when set
    int Live = 0;           // state the Editors page acts on at once, like a live preview
    int LiveOnSave = 0;     // what the Editors page sets it to on save, when set
    int SnapshotLive = 0;
};
TTestPageState TestPages;

// A page of a class this branch does not build, standing in for it.
class TTestSettingsPage : public TfreBasicSettingsPage
{
public:
    TTestSettingsPage(QWidget *owner, const QString &description)
        : TfreBasicSettingsPage(owner), FDescription(description)
    {
        setObjectName(QStringLiteral("freTest") + QString(description).remove(u' '));
    }
    QString GetDescription() const override { return FDescription; }
    void LoadSettings() override {}
    void SaveSettings() override
    {
        if (FDescription == QLatin1String("Editors") && TestPages.FontSizeOnSave > 0) {
            ConfigManager->StandardEditor()->EditFontSize = TestPages.FontSizeOnSave;
        }
        if (FDescription == QLatin1String("Editors") && TestPages.LiveOnSave > 0) {
            TestPages.Live = TestPages.LiveOnSave;
        }
        if (FDescription == QLatin1String("Schema browser") && TestPages.FailSave) {
            throw ESettingsPageError(QStringLiteral("Illegal value for \"Maximum width\"."));
        }
    }
    void TakeSnapshot() override
    {
        if (FDescription == QLatin1String("Editors")) {
            TestPages.SnapshotLive = TestPages.Live;
        }
    }
    void RestoreSnapshot() override
    {
        if (FDescription == QLatin1String("Editors")) {
            TestPages.Live = TestPages.SnapshotLive;
        }
    }

private:
    QString FDescription;
};

void RegisterTestPage(const char *className, const char *description)
{
    const QString text = QString::fromLatin1(description);
    RegisterSettingsPage(QString::fromLatin1(className),
                         [text](QWidget *owner) { return new TTestSettingsPage(owner, text); });
}

// Every line of every file below the settings folder: the store on disk. Window positions are
// left out: every form writes its own when it closes.
QStringList StoreFiles(const QString &folder)
{
    QStringList lines;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly)) {
            for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
                if (!line.contains(QLatin1String("FormPos/"))) {
                    lines << file.fileName() + u':' + line;
                }
            }
        }
    }
    return lines;
}

// The node texts in tree order, children indented.
QStringList TreeLines(QTreeWidget *tree)
{
    QStringList lines;
    std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *node, int depth) {
        lines << QString(depth * 2, u' ') + node->text(0);
        for (int i = 0; i < node->childCount(); ++i) {
            walk(node->child(i), depth + 1);
        }
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        walk(tree->topLevelItem(i), 0);
    }
    return lines;
}

} // namespace

class tst_SettingsDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        RegisterSettingsDialog();
        RegisterTestPage("TfreSettingsStandardEditor", "Editors");
        RegisterTestPage("TfreSettingsSQLEditor", "SQL editor");
        RegisterTestPage("TfreSettingsInterface", "Interface");
        RegisterTestPage("TfreSettingsColors", "Colors");
        RegisterTestPage("TfreSettingsSchemaBrowser", "Schema browser");
    }
    void init()
    {
        TestPages = {};
        FSettings = std::make_unique<TTempSettings>();
        CreateConfigStore();
        FErrors.clear();
        TDialogManager::SetModalHook([this](QDialog *dialog) {
            if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                FErrors << box->text();
            }
            QTimer::singleShot(0, dialog, &QDialog::reject);
        });
    }
    void cleanup()
    {
        TDialogManager::SetModalHook({});
        FreeConfigStore();
        FSettings.reset();
    }

    void the_tree_holds_the_registered_pages_in_their_order()
    {
        TfrmSettings dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(TreeLines(dialog.vstIndex),
                 (QStringList{"Editors", "  Files", "  Formatter", "  Highlighters",
                              "  PL/SQL editor", "  Source", "  SQL editor", "General",
                              "  Updates", "Interface", "  Colors", "  Navigator", "  Messages",
                              "Oracle", "  Connection", "  Tools", "Projects", "Schema browser",
                              "  Data grid", "  Source", "Schema compare"}));
        QCOMPARE(dialog.Pages().size(), 21);
        // Only the shown page is visible.
        int shown = 0;
        for (TfreBasicSettingsPage *page : dialog.Pages()) {
            shown += page->isHidden() ? 0 : 1;
        }
        QCOMPARE(shown, 1);
        QCOMPARE(dialog.lblPageTitle->palette().color(QPalette::Window),
                 ConfigColor(InterfaceConfig()->MainCaptionColor));
    }

    void the_dialog_opens_on_the_start_page_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expanded");
        QTest::newRow("class name in lower case") << "tfresettingssqleditor"
                                                  << "EDITORS - SQL EDITOR"
                                                  << "Editors";
        QTest::newRow("a page under Oracle") << "TFRESETTINGSORACLETOOLS"
                                             << "ORACLE - TOOLS"
                                             << "Oracle";
        QTest::newRow("a top-level page") << "TfreSettingsProjects"
                                          << "PROJECTS"
                                          << "";
        QTest::newRow("none: General") << ""
                                       << "GENERAL"
                                       << "";
        QTest::newRow("a class no longer there: General") << "TfreSettingsNoSuchPage"
                                                          << "GENERAL"
                                                          << "";
    }
    void the_dialog_opens_on_the_start_page()
    {
        QFETCH(QString, start);
        QFETCH(QString, title);
        QFETCH(QString, expanded);
        InterfaceConfig()->SettingsStartPage = start;
        TfrmSettings dialog;
        QCOMPARE(dialog.lblPageTitle->text(), title);
        QTreeWidgetItem *current = dialog.vstIndex->currentItem();
        QVERIFY(current && current->isSelected());
        QVERIFY(!dialog.CurrentPage()->isHidden());
        QCOMPARE(current->text(0).toUpper(), title.section(QStringLiteral(" - "), -1));
        for (int i = 0; i < dialog.vstIndex->topLevelItemCount(); ++i) {
            QTreeWidgetItem *top = dialog.vstIndex->topLevelItem(i);
            QCOMPARE(top->isExpanded(), top->text(0) == expanded);
        }
    }

    void collapsing_a_parent_shows_its_page()
    {
        InterfaceConfig()->SettingsStartPage = QStringLiteral("TfreSettingsSQLEditor");
        TfrmSettings dialog;
        QTreeWidgetItem *editors =
            dialog.FindPageNode(QStringLiteral("TfreSettingsStandardEditor"));
        dialog.vstIndex->collapseItem(editors);
        QVERIFY(!editors->isExpanded());
        QCOMPARE(dialog.lblPageTitle->text(), QStringLiteral("EDITORS"));
        QCOMPARE(dialog.vstIndex->selectedItems(), QList<QTreeWidgetItem *>{editors});
        QCOMPARE(dialog.CurrentPage(),
                 dialog.FindPage(QStringLiteral("TfreSettingsStandardEditor")));
        QCOMPARE(InterfaceConfig()->SettingsStartPage,
                 QStringLiteral("TfreSettingsStandardEditor"));
    }

    void cancel_writes_nothing_but_the_next_written_configuration_opens_on_the_last_page()
    {
        ConfigManager->WriteConfiguration();
        const auto before = StoreFiles(FSettings->Path());
        const bool dbaViews = OracleConfig()->UseDBAViews;
        {
            TfrmSettings dialog;
            dialog.vstIndex->setCurrentItem(
                dialog.FindPageNode(QStringLiteral("TfreSettingsColors")));
            QCOMPARE(dialog.lblPageTitle->text(), QStringLiteral("INTERFACE - COLORS"));
            auto *oracle = static_cast<TfreSettingsOracle *>(
                dialog.FindPage(QStringLiteral("TfreSettingsOracle")));
            oracle->chkUseDBAViews->setChecked(!dbaViews);
            auto *highlighters = static_cast<TfreSettingsHighlighters *>(
                dialog.FindPage(QStringLiteral("TfreSettingsHighlighters")));
            highlighters->chkSourceBold->click();
            highlighters->chkEditorItalic->click();
            dialog.reject();
        }
        QCOMPARE(StoreFiles(FSettings->Path()), before);
        QVERIFY(!ConfigManager->Store().KeyExists(QStringLiteral("Styler")));
        QVERIFY(!ConfigManager->Store().KeyExists(QStringLiteral("Highlighter")));
        QCOMPARE(OracleConfig()->UseDBAViews, dbaViews);
        QCOMPARE(InterfaceConfig()->SettingsStartPage, QStringLiteral("TfreSettingsColors"));

        // Another part of the program writes the configuration: the page goes with it.
        ConfigManager->WriteConfiguration();
        FreeConfigStore();
        CreateConfigStore();
        TfrmSettings again;
        QCOMPARE(again.lblPageTitle->text(), QStringLiteral("INTERFACE - COLORS"));
    }

    // A page that refuses its value stops OK: the configuration is put back, the page with the
    // value is shown, and after Cancel neither memory nor store has changed.
    void a_failing_page_keeps_the_dialog_open_and_changes_nothing()
    {
        ConfigManager->WriteConfiguration();
        const auto before = StoreFiles(FSettings->Path());
        const bool dbaViews = OracleConfig()->UseDBAViews;
        const int fontSize = ConfigManager->StandardEditor()->EditFontSize;
        TestPages.FailSave = true;
        TestPages.FontSizeOnSave = fontSize + 5;
        TestPages.Live = 1;
        TestPages.LiveOnSave = 99;
        {
            TfrmSettings dialog;
            dialog.show();
            TestPages.Live = 2; // changed while the dialog is open
            auto *oracle = static_cast<TfreSettingsOracle *>(
                dialog.FindPage(QStringLiteral("TfreSettingsOracle")));
            oracle->chkUseDBAViews->setChecked(!dbaViews);
            auto *highlighters = static_cast<TfreSettingsHighlighters *>(
                dialog.FindPage(QStringLiteral("TfreSettingsHighlighters")));
            highlighters->chkSourceBold->click();
            dialog.vstIndex->setCurrentItem(
                dialog.FindPageNode(QStringLiteral("TfreSettingsGeneral")));

            dialog.accept();
            QCOMPARE(FErrors, QStringList{"Illegal value for \"Maximum width\"."});
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            QCOMPARE(dialog.lblPageTitle->text(), QStringLiteral("SCHEMA BROWSER"));
            // Pages before the failing one had saved: all of it is undone.
            QCOMPARE(OracleConfig()->UseDBAViews, dbaViews);
            QCOMPARE(ConfigManager->StandardEditor()->EditFontSize, fontSize);
            // The page's live state is as it was when OK was pressed.
            QCOMPARE(TestPages.Live, 2);
            QCOMPARE(StoreFiles(FSettings->Path()), before);
            dialog.reject();
        }
        QCOMPARE(OracleConfig()->UseDBAViews, dbaViews);
        QCOMPARE(ConfigManager->StandardEditor()->EditFontSize, fontSize);
        QCOMPARE(InterfaceConfig()->SettingsStartPage, QStringLiteral("TfreSettingsSchemaBrowser"));
        QCOMPARE(StoreFiles(FSettings->Path()), before);
        QVERIFY(!ConfigManager->Store().KeyExists(QStringLiteral("Styler")));
    }

    // The real pages: the formatter page changes the live formatter settings as its options
    // change, the data grid page refuses a width that is no whole number.
    void a_refused_width_undoes_the_formatter_and_the_pages_saved_before()
    {
        ConfigManager->WriteConfiguration();
        const auto before = StoreFiles(FSettings->Path());
        TFormatterConfig *formatter = ConfigManager->StandardEditor()->Formatter.get();
        const TCharCase keywordCase = formatter->FormatSQLCharcaseKeyWord;
        const TCharCase otherCase = keywordCase == ccLower ? ccUpper : ccLower;
        const bool dbaViews = OracleConfig()->UseDBAViews;
        {
            TfrmSettings dialog;
            dialog.show();
            auto *page = static_cast<TfreSettingsFormatter *>(
                dialog.FindPage(QStringLiteral("TfreSettingsFormatter")));
            page->cbbCharcaseKeyWord->setCurrentIndex(otherCase);
            QCOMPARE(formatter->FormatSQLCharcaseKeyWord, otherCase);
            auto *oracle = static_cast<TfreSettingsOracle *>(
                dialog.FindPage(QStringLiteral("TfreSettingsOracle")));
            oracle->chkUseDBAViews->setChecked(!dbaViews);
            auto *grid = static_cast<TfreSettingsGrid *>(
                dialog.FindPage(QStringLiteral("TfreSettingsGrid")));
            grid->edtColumnMaxWidth->setText(QStringLiteral("250 "));

            dialog.accept();
            QCOMPARE(FErrors, QStringList{"'250 ' is not a valid integer value"});
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.lblPageTitle->text(), QStringLiteral("SCHEMA BROWSER - DATA GRID"));
            QCOMPARE(OracleConfig()->UseDBAViews, dbaViews);
            // The preview keeps showing what the user chose while the dialog stays open.
            QCOMPARE(formatter->FormatSQLCharcaseKeyWord, otherCase);
            QCOMPARE(StoreFiles(FSettings->Path()), before);
            dialog.reject();
        }
        QCOMPARE(formatter->FormatSQLCharcaseKeyWord, keywordCase);
        QCOMPARE(OracleConfig()->UseDBAViews, dbaViews);
    }

    void ok_saves_every_page_then_writes_the_highlighters()
    {
        const bool dbaViews = OracleConfig()->UseDBAViews;
        TestPages.FontSizeOnSave = 15;
        TestPages.LiveOnSave = 99;
        TfrmSettings dialog;
        auto *oracle = static_cast<TfreSettingsOracle *>(
            dialog.FindPage(QStringLiteral("TfreSettingsOracle")));
        oracle->chkUseDBAViews->setChecked(!dbaViews);
        dialog.accept();
        QVERIFY(FErrors.isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(OracleConfig()->UseDBAViews, !dbaViews);
        QCOMPARE(ConfigManager->StandardEditor()->EditFontSize, 15);
        QCOMPARE(TestPages.Live, 99);
        QVERIFY(ConfigManager->Store().KeyExists(
            QStringLiteral("Styler\\TAdvOracleSQLMemoStyler\\Comment")));
        QVERIFY(ConfigManager->Store().KeyExists(QStringLiteral("Highlighter\\QsciLexerJava")));
    }

    // The dialog's own controls: each button and what it leaves behind.
    void the_dialog_buttons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("taken");
        QTest::newRow("OK takes the pages' values") << "btnOk" << int(QDialog::Accepted) << true;
        QTest::newRow("Cancel takes nothing") << "btnCancel" << int(QDialog::Rejected) << false;
    }
    void the_dialog_buttons()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        QFETCH(bool, taken);
        const QString planTable = OracleConfig()->PlanTableName;
        TfrmSettings dialog;
        dialog.show();
        auto *oracle = static_cast<TfreSettingsOracle *>(
            dialog.FindPage(QStringLiteral("TfreSettingsOracle")));
        oracle->edtExplainPlanTable->setText(QStringLiteral("my_plan"));
        SettingsChild<QPushButton>(&dialog, button)->click();
        QCOMPARE(dialog.result(), result);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(OracleConfig()->PlanTableName, taken ? QStringLiteral("my_plan") : planTable);
        QVERIFY(FErrors.isEmpty());
    }

private:
    std::unique_ptr<TTempSettings> FSettings;
    QStringList FErrors;
};

BRENVO_TEST(tst_SettingsDialog)
#include "tst_SettingsDialog.moc"
