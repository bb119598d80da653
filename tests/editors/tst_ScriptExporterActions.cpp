#include "TestRegistry.h"

#include "WindowActionsFixture.h"

#include "scripting/ScriptExporterCompare.h"
#include "scripting/ScriptExporterWindow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>

// The script exporter's actions as a user reaches them: each enabled one has its effect; Settings
// stays off until the schema compare settings page is installed.
namespace
{

QTemporaryDir &OutputDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Opens the exporter through its tool on the fixture's connection, in front of the SQL editors.
QPointer<TfrePanelScriptExporter> OpenExporter(TActionsFixture &f)
{
    RegisterScriptExporterPanel();
    TBrenvoModule *module = ModuleManager()->FindModuleByName(QStringLiteral("TModuleScriptExporter"));
    if (!module) {
        return nullptr;
    }
    module->OpenModule(f.ConnID);
    QPointer<TfrePanelScriptExporter> panel =
        qobject_cast<TfrePanelScriptExporter *>(ModulePanelManager->ActivePanel());
    QTest::qWait(20);
    return panel;
}

// A folder to write to and one section ticked.
void ReadyToExport(TActionsFixture &)
{
    auto *panel = qobject_cast<TfrePanelScriptExporter *>(ModulePanelManager->ActivePanel());
    if (panel) {
        panel->edtOutputDir->setText(OutputDir().path());
        panel->chkSections[sesSequences]->setChecked(true);
    }
}

// A comparison of the tables of DEMO with those of a schema that has one other table, run on the
// Compare page through a second session, and its first difference selected.
void CompareWithDifferences(TActionsFixture &f)
{
    auto *panel = qobject_cast<TfrePanelScriptExporter *>(ModulePanelManager->ActivePanel());
    QVERIFY(panel);
    const TConnID sys = f.Manager->CreateConnection(QStringLiteral("system"),
                                                    QStringLiteral("manager"), f.Db.Path());
    f.Manager->ExecQuery(sys, nullptr, QStringLiteral("create user wacmp identified by wacmp"));
    f.Manager->ExecQuery(sys, nullptr,
                         QStringLiteral("create table wacmp.wdept (deptno number(2))"));
    // A new session may bring its own windows to the front.
    ModulePanelManager->ActivatePanel(panel);
    TfreScriptExporterCompare *page = panel->tsCompare;
    panel->pcMain->setCurrentWidget(page);
    page->FillConnectionList(page->cbxTargetConnection);
    page->cbxTargetConnection->setCurrentIndex(page->cbxTargetConnection->findData(sys));
    page->FillSchemaList(page->cbxTargetConnection, page->cbxTargetSchema);
    page->cbxTargetSchema->setCurrentIndex(
        page->cbxTargetSchema->findText(QStringLiteral("WACMP")));
    for (QCheckBox *box : page->pnlTypes->findChildren<QCheckBox *>()) {
        box->setChecked(box->objectName() == QLatin1String("chkTables"));
    }
    page->btnCompare->click();
    QAbstractItemModel *model = page->vstDifferences->model();
    QVERIFY(model->rowCount() > 0);
    page->vstDifferences->setCurrentIndex(model->index(0, 0, model->index(0, 0)));
}

// The search page's tree as probes: its groups, and how many of its nodes are expanded.
void ProbeSearchTree(TActionsFixture &f)
{
    f.ExtraProbes = [](QMap<QString, QVariant> &v) {
        auto *panel = qobject_cast<TfrePanelScriptExporter *>(ModulePanelManager->ActivePanel());
        if (!panel) {
            return;
        }
        QAbstractItemModel *model = panel->vstSearchResults->model();
        QStringList groups;
        int expanded = 0;
        std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &Parent) {
            for (int row = 0; row < model->rowCount(Parent); ++row) {
                const QModelIndex index = model->index(row, 0, Parent);
                expanded += panel->vstSearchResults->isExpanded(index) ? 1 : 0;
                walk(index);
            }
        };
        walk({});
        for (int row = 0; row < model->rowCount(); ++row) {
            groups << model->index(row, 0).data().toString();
        }
        v[QStringLiteral("search groups")] = groups.join(u'|');
        v[QStringLiteral("search expanded")] = expanded;
    };
}

// A stored procedure with a hit, and the search text typed on the search page.
void ReadyToSearch(TActionsFixture &f)
{
    auto *panel = qobject_cast<TfrePanelScriptExporter *>(ModulePanelManager->ActivePanel());
    if (!panel) {
        return;
    }
    f.Manager->ExecQuery(f.ConnID, nullptr,
                         QStringLiteral("create or replace procedure find_needle is\nbegin\n"
                                        "  null; -- needle here\nend;"));
    panel->pcMain->setCurrentWidget(panel->tsSearch);
    panel->edtSearchText->setText(QStringLiteral("needle"));
    ProbeSearchTree(f);
}

// The search run and its group selected.
void SearchedAndSelected(TActionsFixture &f)
{
    ReadyToSearch(f);
    auto *panel = qobject_cast<TfrePanelScriptExporter *>(ModulePanelManager->ActivePanel());
    if (panel) {
        panel->acSearch->trigger();
        panel->vstSearchResults->setCurrentIndex(panel->vstSearchResults->model()->index(0, 0));
    }
}

void SearchedAndExpanded(TActionsFixture &f)
{
    SearchedAndSelected(f);
    auto *panel = qobject_cast<TfrePanelScriptExporter *>(ModulePanelManager->ActivePanel());
    if (panel) {
        panel->mimSearchExpandAll->trigger();
    }
}

const QList<TActionCase> &ScriptExporterCases()
{
    static const QList<TActionCase> cases{
        {"Script exporter/acExport", {Shows("Script export completed successfully!")}, &ReadyToExport},
        {"Script exporter/acOpenFolder", {Becomes("shell opens", 1)}, &ReadyToExport},
        // The folder dialog opens (and is cancelled).
        {"Script exporter/acBrowseOutputDir", {Shows("dlgOutputDir")}},
        // The schema compare settings page alone (and cancelled).
        {"Script exporter/acSettings", {Shows("frmSinglePageSettings")}},
        // Compare page: the selected difference side by side (and closed).
        {"tsCompare/acnShowDiff", {Shows("frmDiffViewer")}, &CompareWithDifferences},
        {"Script exporter/acSearch", {Becomes("search groups", "PROCEDURE")}, &ReadyToSearch},
        // The group and its object, whose lines are read as it opens.
        {"pumSearchResults/mimSearchExpandAll", {Becomes("search expanded", 2)},
         &SearchedAndSelected},
        {"pumSearchResults/mimSearchCollapseAll", {Becomes("search expanded", 0)},
         &SearchedAndExpanded},
    };
    return cases;
}

} // namespace

class tst_ScriptExporterActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_script_exporter_action_has_its_effect_data();
    void every_enabled_script_exporter_action_has_its_effect();
    void sql_editor_target_opens_a_tab();
};

void tst_ScriptExporterActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
    // As at start-up: the main window makes the program's script generator.
    RegisterScriptGenerator();
}

void tst_ScriptExporterActions::every_enabled_script_exporter_action_has_its_effect_data()
{
    QTest::addColumn<QString>("action");
    TActionsFixture f;
    QPointer<TfrePanelScriptExporter> panel = OpenExporter(f);
    QVERIFY(panel);
    QStringList keys = EnabledActionKeys(WindowActions(panel));
    // Actions a row's setup enables (a difference selected on the Compare page).
    for (const TActionCase &c : ScriptExporterCases()) {
        if (c.Setup && !keys.contains(QLatin1String(c.Action))) {
            keys.append(QLatin1String(c.Action));
        }
    }
    for (const QString &key : keys) {
        QTest::newRow(qPrintable(key)) << key;
    }
}

void tst_ScriptExporterActions::every_enabled_script_exporter_action_has_its_effect()
{
    QFETCH(QString, action);
    TActionsFixture f;
    QVERIFY(OpenExporter(f));
    const TActionCase *expected = FindActionCase(ScriptExporterCases(), action);
    if (expected == nullptr) {
        QFAIL(qPrintable(
            QStringLiteral("%1 is enabled but the table does not say what it does").arg(action)));
    }
    CHECK_ACTION_ROW(CheckActionCase(f, action, *expected));
}

void tst_ScriptExporterActions::sql_editor_target_opens_a_tab()
{
    // A section, and the single script, sent to the SQL editor open as new tabs of the
    // connection's SQL editor, proposed under the script's name; no file is written for them.
    TActionsFixture f;
    QPointer<TfrePanelScriptExporter> panel = OpenExporter(f);
    QVERIFY(panel);
    QTemporaryDir out;
    panel->edtOutputDir->setText(out.path());
    panel->chkSections[sesSequences]->setChecked(true);
    panel->cbxTargets[sesSequences]->setCurrentIndex(setSQLEditor);
    panel->chkCreateDBSetup->setChecked(false);
    panel->chkCreateDBCreate->setChecked(false);
    f.Answerer.Seen.clear();
    panel->acExport->trigger();
    QCOMPARE(f.Answerer.SeenTexts(),
             QStringList{QStringLiteral("dlgMessage \"Script export completed successfully!\"")});
    auto *editor = qobject_cast<TfrePanelSQLEditor *>(ModulePanelManager->ActivePanel());
    QVERIFY(editor);
    TfreStandardEdit *tab = editor->GetCurrentFile();
    QVERIFY(tab->Editor()->text().contains(QLatin1String("PROMPT Creating sequence: ")));
    QVERIFY(tab->Editor()->text().contains(QLatin1String("REM eof DEMOSequence.sql")));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList());

    ModulePanelManager->ActivatePanel(panel);
    panel->chkExportTarget->setChecked(true);
    panel->cbxAllInOneTarget->setCurrentIndex(setSQLEditor);
    const int tabs = editor->FileCount();
    panel->acExport->trigger();
    QCOMPARE(editor->FileCount(), tabs + 1);
    QVERIFY(editor->GetCurrentFile()->Editor()->text().contains(QLatin1String("SPOOL demo.lst")));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList());
}

BRENVO_TEST(tst_ScriptExporterActions)
#include "tst_ScriptExporterActions.moc"
