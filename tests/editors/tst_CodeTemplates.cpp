#include "TestRegistry.h"

#include "TemplateTestUtil.h"

#include "core/SelectTemplateDialog.h"

#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace
{

QStringList Tabs(TfrmSelectTemplate &dialog)
{
    QStringList tabs;
    for (int i = 0; i < dialog.atsGroups->count(); ++i) {
        tabs << dialog.atsGroups->tabText(i);
    }
    return tabs;
}

QStringList Items(TfrmSelectTemplate &dialog)
{
    QStringList items;
    QAbstractItemModel *model = dialog.lvTypes->model();
    for (int i = 0; i < model->rowCount(); ++i) {
        items << model->index(i, 0).data().toString();
    }
    return items;
}

void SelectItem(TfrmSelectTemplate &dialog, const QString &caption)
{
    QAbstractItemModel *model = dialog.lvTypes->model();
    for (int i = 0; i < model->rowCount(); ++i) {
        if (model->index(i, 0).data().toString() == caption) {
            dialog.lvTypes->setCurrentIndex(model->index(i, 0));
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no item ") + caption));
}

QStringList MenuCaptions(QMenu *menu)
{
    QStringList captions;
    for (QAction *a : menu->actions()) {
        captions << a->text();
    }
    return captions;
}

// What the template asked of the project manager.
class TTestProjectManager : public TProjectManagerSeam
{
public:
    bool MayClose = true;
    QStringList Calls;
    bool CanCloseProject() override
    {
        Calls << QStringLiteral("close?");
        return MayClose;
    }
    void NewProject(bool PromptProperties) override
    {
        Calls << (PromptProperties ? QStringLiteral("new+prompt") : QStringLiteral("new"));
    }
};

class TTestConnectionActions : public TConnectionActionsSeam
{
public:
    int NewConnections = 0;
    void NewConnection() override { ++NewConnections; }
};

} // namespace

class tst_CodeTemplates : public QObject
{
    Q_OBJECT
private slots:
    void groups_and_tabs_without_and_with_a_connection();
    void remarks_show_the_full_description();
    void view_template_follows_the_keyword_case();
    void template_reuses_the_empty_tab_else_opens_a_new_one();
    void cancelled_wizard_leaves_the_dialog_open();
    void ok_runs_the_template_and_closes_the_dialog();
    void new_dropdown_lists_only_the_windows_templates();
    void connection_template_starts_a_new_connection();
    void project_template_replaces_the_project_only_when_it_may_close_data();
    void project_template_replaces_the_project_only_when_it_may_close();
    void project_is_offered_without_a_connection_once_registered();
    void every_template_with_an_icon_has_a_drawing();
};

void tst_CodeTemplates::groups_and_tabs_without_and_with_a_connection()
{
    TTemplateFixture f;
    {
        // No window is open and the manager has a session: the current connection is the
        // first one, so take the manager away for the "no connection" case.
        ModulePanelManager = nullptr;
        TfrmSelectTemplate dialog;
        QCOMPARE(Tabs(dialog), QStringList({QStringLiteral("New")}));
        QCOMPARE(Items(dialog), QStringList({QStringLiteral("Connection")}));
        ModulePanelManager = &f.Panels;
    }
    QVERIFY(f.OpenWindow("TModuleSQLEditor"));
    TfrmSelectTemplate dialog;
    QCOMPARE(Tabs(dialog), QStringList({QStringLiteral("New"), QStringLiteral("Database"),
                                        QStringLiteral("Files")}));
    QCOMPARE(dialog.atsGroups->currentIndex(), 0);
    QCOMPARE(Items(dialog), QStringList({QStringLiteral("Connection"), QStringLiteral("SQL query")}));
    dialog.atsGroups->setCurrentIndex(1);
    QCOMPARE(Items(dialog), QStringList({QStringLiteral("DML statement"), QStringLiteral("Package"),
                                         QStringLiteral("Trigger"), QStringLiteral("View")}));
    dialog.atsGroups->setCurrentIndex(2);
    QCOMPARE(Items(dialog),
             QStringList({QStringLiteral("PL/SQL file"), QStringLiteral("SQL file")}));

    // The manager's own answers: groups in registration order, classes of a group exactly.
    QStringList groups;
    TemplateManager()->GetTemplateGroups(groups, false);
    QCOMPARE(groups, QStringList({QStringLiteral("New")}));
    groups.clear();
    TemplateManager()->GetTemplateGroups(groups, true);
    QCOMPARE(groups, QStringList({QStringLiteral("New"), QStringLiteral("Database"),
                                  QStringLiteral("Files")}));
    QList<int> inGroup;
    TemplateManager()->GetTemplatesInGroup(QStringLiteral("database"), inGroup, true);
    QVERIFY(inGroup.isEmpty());
}

void tst_CodeTemplates::remarks_show_the_full_description()
{
    TTemplateFixture f;
    QVERIFY(f.OpenWindow("TModuleSQLEditor"));
    TfrmSelectTemplate dialog;
    dialog.atsGroups->setCurrentIndex(1);
    SelectItem(dialog, QStringLiteral("Trigger"));
    QCOMPARE(dialog.mmoRemarks->toPlainText(),
             QStringLiteral("Create a new database trigger. A guided step-by-step process will "
                            "help to create the trigger skeleton code."));
    // Without a remark of its own the description stands for it.
    SelectItem(dialog, QStringLiteral("View"));
    QCOMPARE(dialog.mmoRemarks->toPlainText(), QStringLiteral("View"));
    dialog.atsGroups->setCurrentIndex(0);
    QVERIFY(dialog.mmoRemarks->toPlainText().isEmpty());
}

void tst_CodeTemplates::view_template_follows_the_keyword_case()
{
    TTemplateFixture f;
    TTemplateFixture::KeywordCase(ccLower);
    QVERIFY(f.Run("TTemplateView"));
    QCOMPARE(f.ActiveText(),
             QStringLiteral("create or replace view ViewName as\nselect\n\nfrom\n\nwhere\n\n"
                            "with check option\n\n"));
    QVERIFY(qobject_cast<TfrePanelSQLEditor *>(f.ActivePanel()));
}

void tst_CodeTemplates::template_reuses_the_empty_tab_else_opens_a_new_one()
{
    TTemplateFixture f;
    TfrePanelStandardFileEditor *window = f.OpenWindow("TModuleSQLEditor");
    QVERIFY(window);
    QCOMPARE(window->FileCount(), 1);
    TfreStandardEdit *first = window->GetCurrentFile();
    QVERIFY(!first->Editor()->isModified());
    QVERIFY(f.Run("TTemplateView"));
    // The empty unnamed tab took the text, and it counts as changed.
    QCOMPARE(window->FileCount(), 1);
    QCOMPARE(window->GetCurrentFile(), first);
    QVERIFY(first->Editor()->text().startsWith(QStringLiteral("CREATE OR REPLACE VIEW ViewName AS")));
    QVERIFY(first->Editor()->isModified());
    // That tab has lines now: the next template gets a tab of its own.
    QVERIFY(f.Run("TTemplateView"));
    QCOMPARE(window->FileCount(), 2);
    QVERIFY(window->GetCurrentFile() != first);
    QVERIFY(window->GetCurrentFile()->Editor()->isModified());
    // A template of the other editor opens that editor's window.
    QVERIFY(f.Run("TTemplateEmptyPLSQL"));
    QVERIFY(qobject_cast<TfrePanelPLSQLEditor *>(f.ActivePanel()));
    QCOMPARE(f.ActiveText(), QString());
    QVERIFY(f.ActivePanel()->GetCurrentFile()->Editor()->isModified());
}

void tst_CodeTemplates::cancelled_wizard_leaves_the_dialog_open()
{
    TTemplateFixture f;
    QVERIFY(f.OpenWindow("TModuleSQLEditor"));
    const int panels = f.Panels.PanelCount();
    int wizards = 0;
    f.OnDialog<TfrmNewDMLStatementWizard>([&wizards](TfrmNewDMLStatementWizard *wizard) {
        ++wizards;
        wizard->btnCancel->click();
    });
    TfrmSelectTemplate dialog;
    dialog.show();
    dialog.atsGroups->setCurrentIndex(1);
    SelectItem(dialog, QStringLiteral("DML statement"));
    dialog.btnOk->click();
    QCOMPARE(wizards, 1);
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.result() != QDialog::Accepted);
    QCOMPARE(f.Panels.PanelCount(), panels);
    QCOMPARE(f.ActivePanel()->FileCount(), 1);
    QVERIFY(f.ActiveText().isEmpty());
}

void tst_CodeTemplates::ok_runs_the_template_and_closes_the_dialog()
{
    TTemplateFixture f;
    QVERIFY(f.OpenWindow("TModuleSQLEditor"));
    f.OnDialog<TfrmNewPackageWizard>([](TfrmNewPackageWizard *wizard) {
        wizard->btnNext->click();
        wizard->edtPackageName->setText(QStringLiteral("pk_ok"));
        wizard->btnFinish->click();
    });
    TfrmSelectTemplate dialog;
    dialog.show();
    dialog.atsGroups->setCurrentIndex(1);
    SelectItem(dialog, QStringLiteral("Package"));
    dialog.btnOk->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(qobject_cast<TfrePanelPLSQLEditor *>(f.ActivePanel()));
    QVERIFY(f.ActiveText().startsWith(QStringLiteral("CREATE OR REPLACE PACKAGE pk_ok IS\n")));
}

void tst_CodeTemplates::new_dropdown_lists_only_the_windows_templates()
{
    TTemplateFixture f;
    TfrePanelStandardFileEditor *sql = f.OpenWindow("TModuleSQLEditor");
    TfrePanelStandardFileEditor *plsql = f.OpenWindow("TModulePLSQLEditor");
    QVERIFY(sql && plsql);
    QCOMPARE(MenuCaptions(sql->pmuTemplates),
             QStringList({QStringLiteral("DML statement"), QStringLiteral("SQL file"),
                          QStringLiteral("SQL query"), QStringLiteral("View")}));
    QCOMPARE(MenuCaptions(plsql->pmuTemplates),
             QStringList({QStringLiteral("PL/SQL file"), QStringLiteral("Package"),
                          QStringLiteral("Trigger")}));
    // Choosing one runs it with the window's connection.
    sql->pmuTemplates->actions().at(3)->trigger();
    QCOMPARE(f.ActivePanel(), sql);
    QVERIFY(f.ActiveText().startsWith(QStringLiteral("CREATE OR REPLACE VIEW")));
}

void tst_CodeTemplates::connection_template_starts_a_new_connection()
{
    TTemplateFixture f;
    TTestConnectionActions actions;
    TConnectionActionsSeam *saved = dtmConnections;
    dtmConnections = &actions;
    const bool made = f.Run("TTemplateConnection");
    dtmConnections = saved;
    QVERIFY(made);
    QCOMPARE(actions.NewConnections, 1);
    QCOMPARE(f.Panels.PanelCount(), 0);
}

void tst_CodeTemplates::project_template_replaces_the_project_only_when_it_may_close_data()
{
    // The manager's close question (autosave, else save Yes/No/Cancel) is tested with the
    // manager; here: the template asks it and acts on its answer only.
    QTest::addColumn<bool>("mayClose");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("may close") << true << QStringList({"close?", "new+prompt"});
    QTest::newRow("refused") << false << QStringList({"close?"});
}

void tst_CodeTemplates::project_template_replaces_the_project_only_when_it_may_close()
{
    QFETCH(bool, mayClose);
    QFETCH(QStringList, calls);
    TTestProjectManager projects;
    projects.MayClose = mayClose;
    TProjectManagerSeam *saved = dtmProjectManager;
    dtmProjectManager = &projects;
    TTemplateProject project;
    const bool answered = project.Execute(NoConnection);
    dtmProjectManager = saved;
    QCOMPARE(answered, mayClose);
    QCOMPARE(projects.Calls, calls);
}

void tst_CodeTemplates::project_is_offered_without_a_connection_once_registered()
{
    TTemplateFixture f;
    RegisterProjectTemplate();
    ModulePanelManager = nullptr;
    TfrmSelectTemplate dialog;
    ModulePanelManager = &f.Panels;
    QCOMPARE(Tabs(dialog), QStringList({QStringLiteral("New")}));
    QCOMPARE(Items(dialog), QStringList({QStringLiteral("Connection"), QStringLiteral("Project")}));
    // The project has no icon of its own: the dialog shows the application's.
    const int project = TemplateManager()->IndexOfClass(QStringLiteral("TTemplateProject"));
    QVERIFY(TemplateManager()->GetTemplate(project).GetIcon().isNull());
    QVERIFY(!dialog.lvTypes->model()->index(1, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
}

void tst_CodeTemplates::every_template_with_an_icon_has_a_drawing()
{
    TTemplateFixture f;
    QCOMPARE(TemplateManager()->TemplateCount(), 8);
    for (int i = 0; i < TemplateManager()->TemplateCount(); ++i) {
        const TBrenvoCodeTemplateClass &c = TemplateManager()->GetTemplate(i);
        QVERIFY2(!c.GetIcon().isNull(), qPrintable(c.ClassName));
    }
    QVERIFY(DrawTemplateIcon(QStringLiteral("TTEMPLATEPROJECT")).isNull());
}

BRENVO_TEST(tst_CodeTemplates)
#include "tst_CodeTemplates.moc"
