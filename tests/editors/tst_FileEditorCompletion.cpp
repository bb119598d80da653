#include "TestRegistry.h"

#include "../results/ResultsTestUtil.h"

#include "core/Seams.h"
#include "editors/EditorSettings.h"
#include "editors/PlsqlEditFrame.h"
#include "editors/PlsqlEditorWindow.h"
#include "editors/SqlEditFrame.h"
#include "editors/SqlEditorWindow.h"
#include "language/CodeCompletionMgr.h"
#include "language/CompletionProposal.h"
#include "language/FormatSQLMgr.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QLabel>
#include <QListView>
#include <QTest>

namespace
{

// A database with a few tables and a package, and one editor tab of the kind asked for.
class TCompletionFixture
{
public:
    explicit TCompletionFixture(bool Plsql)
    {
        RegisterCodeCompletionManager();
        FreeCompletionCache();
        ParameterManager = &Db.Registry;
        // The schema comes with EMP and DEPT.
        Db.Exec("create table \"Mixed Case\" (id number)");
        Db.Exec("create or replace package cp_pkg is\n"
                "  procedure put(p_id number, p_text varchar2);\n"
                "end cp_pkg;");
        Db.Exec("create or replace package body cp_pkg is\n"
                "  procedure put(p_id number, p_text varchar2) is\n"
                "  begin\n"
                "    null;\n"
                "  end put;\n"
                "end cp_pkg;");
        if (Plsql) {
            Frame = std::make_unique<TfrePLSQLEdit>();
        } else {
            Frame = std::make_unique<TfreSQLEdit>();
        }
        Frame->resize(900, 700);
        Frame->show();
        Frame->SetConnection(Db.ConnID);
    }
    ~TCompletionFixture()
    {
        Frame.reset();
        FreeCompletionCache();
        TSeam<TCompletionCacheSeam>::SetFactory({});
    }
    QsciScintilla *Editor() const { return Frame->Editor(); }
    // Text with the caret at the "|" mark.
    void SetText(const QString &Marked)
    {
        const int mark = int(Marked.indexOf(u'|'));
        QString text = Marked;
        text.remove(mark, 1);
        Editor()->setText(text);
        const QString before = text.left(mark);
        const int line = int(before.count(u'\n'));
        const int column = int(before.size() - (before.lastIndexOf(u'\n') + 1));
        Editor()->setCursorPosition(line, 0);
        // The index counts bytes of the line; the texts here are ASCII.
        Editor()->setCursorPosition(line, column);
    }
    void Propose(bool Arguments = false)
    {
        Frame->SetProposalFromShortCut(true);
        Frame->ExecuteCompletionProposal(Arguments);
    }
    TCompletionProposal *Proposal() const { return Frame->CodeProposal(); }
    QStringList Entries(int Count) const
    {
        QStringList texts;
        TProposalModel *model = Proposal()->Model();
        for (int row = 0; row < model->rowCount() && row < Count; ++row) {
            texts << model->index(row).data(TProposalModel::InsertTextRole).toString();
        }
        return texts;
    }
    QStringList AllEntries() const { return Entries(100000); }
    QString Title() const { return Proposal()->TitleLabel()->text(); }

    TResultsFixture Db;
    std::unique_ptr<TfreStandardFileEdit> Frame;
};

// In the PL/SQL editor a statement is completed inside the unit that holds it.
QString InUnit(bool Plsql, const QString &Text)
{
    return Plsql ? QStringLiteral("create or replace procedure cp_p is\nbegin\n  ") + Text +
                       QStringLiteral(";\nend;\n")
                 : Text;
}

} // namespace

// Completion in the SQL and the PL/SQL editor, against the embedded engine: the list kind and
// its entries for each context at the caret, the shortcut letter removed, the cached title, the
// whole-list entry, names that need quotes, and the parameter hint.
class tst_FileEditorCompletion : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void proposal_for_the_context_at_the_caret_data();
    void proposal_for_the_context_at_the_caret();
    void cached_list_shows_a_leading_quote_data();
    void cached_list_shows_a_leading_quote();
    void whole_list_entry_inserts_the_prefixed_columns_data();
    void whole_list_entry_inserts_the_prefixed_columns();
    void names_that_need_quotes_are_inserted_quoted_data();
    void names_that_need_quotes_are_inserted_quoted();
    void parameter_hint_highlights_the_argument_at_the_caret_data();
    void parameter_hint_highlights_the_argument_at_the_caret();
    void plsql_body_lists_parameters_and_variables();
    void typed_word_narrows_the_list_and_the_choice_replaces_it_data();
    void typed_word_narrows_the_list_and_the_choice_replaces_it();
    void nothing_opens_without_the_action_or_the_setting();
    void window_actions_open_the_lists_data();
    void window_actions_open_the_lists();
};

void tst_FileEditorCompletion::initTestCase()
{
    FormatSQLManager()->Case_Other = ccLower;
}

void tst_FileEditorCompletion::proposal_for_the_context_at_the_caret_data()
{
    QTest::addColumn<bool>("plsql");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("entries");

    for (const bool plsql : {false, true}) {
        const char *editor = plsql ? "PL/SQL: " : "SQL: ";
        QTest::newRow(qPrintable(QString::fromLatin1(editor) + "T after FROM"))
            << plsql << "select * from t|" << "select * from " << int(ptTable)
            << QStringList{"dept", "emp"};
        QTest::newRow(qPrintable(QString::fromLatin1(editor) + "into"))
            << plsql << "insert into|" << "insert into" << int(ptTable) << QStringList{"dept", "emp"};
        QTest::newRow(qPrintable(QString::fromLatin1(editor) + "update"))
            << plsql << "update|" << "update" << int(ptTable) << QStringList{"dept", "emp"};
        QTest::newRow(qPrintable(QString::fromLatin1(editor) + "alias of FROM emp e"))
            << plsql << "select e.| from emp e" << "select e. from emp e" << int(ptColumn)
            << QStringList{"empno", "ename", "job"};
        QTest::newRow(qPrintable(QString::fromLatin1(editor) + "schema"))
            << plsql << "select * from demo.|" << "select * from demo." << int(ptTableView)
            << QStringList{"\"Mixed Case\"", "cp_pkg", "dept", "emp"};
    }
    QTest::newRow("PL/SQL: record attributes")
        << true << "declare\n  r emp%|" << "declare\n  r emp%" << int(ptVarRecordType)
        << QStringList{};
}

void tst_FileEditorCompletion::proposal_for_the_context_at_the_caret()
{
    QFETCH(bool, plsql);
    QFETCH(QString, text);
    QFETCH(QString, textAfter);
    QFETCH(int, kind);
    QFETCH(QStringList, entries);
    TCompletionFixture f(plsql);
    if (kind != ptVarRecordType) {
        text = InUnit(plsql, text);
        textAfter = InUnit(plsql, textAfter);
    }
    f.SetText(text);
    f.Propose();
    QCOMPARE(f.Editor()->text(), textAfter);
    QVERIFY2(f.Proposal()->isVisible(), qPrintable(f.Title()));
    QCOMPARE(int(f.Frame->ProposalType()), kind);
    const QStringList all = f.AllEntries();
    if (entries.isEmpty()) {
        QVERIFY(!all.isEmpty());
    } else if (kind == ptColumn) {
        // Columns come in table order.
        QCOMPARE(f.Entries(entries.size()), entries);
    } else {
        for (const QString &entry : entries) {
            QVERIFY2(all.contains(entry), qPrintable(entry + " not in " + all.join(u',')));
        }
    }
    QVERIFY(!f.Frame->QueryRunning());
}

void tst_FileEditorCompletion::cached_list_shows_a_leading_quote_data()
{
    QTest::addColumn<bool>("plsql");
    QTest::newRow("SQL") << false;
    QTest::newRow("PL/SQL") << true;
}

void tst_FileEditorCompletion::cached_list_shows_a_leading_quote()
{
    QFETCH(bool, plsql);
    TCompletionFixture f(plsql);
    f.SetText(InUnit(plsql, "select e.| from emp e"));
    f.Propose();
    QCOMPARE(f.Title(), QStringLiteral("COLUMNS of EMP"));
    f.Proposal()->Cancel();
    f.Propose();
    QCOMPARE(f.Title(), QStringLiteral("'COLUMNS of EMP"));
    QCOMPARE(f.Entries(1), QStringList{"empno"});
}

void tst_FileEditorCompletion::whole_list_entry_inserts_the_prefixed_columns_data()
{
    QTest::addColumn<bool>("plsql");
    QTest::addColumn<int>("charCase");
    QTest::addColumn<QString>("expected");
    QTest::newRow("SQL, lower case") << false << int(ccLower)
                                     << "select e.empno\n,e.ename\n,e.job\n,e.mgr\n,e.hiredate\n,e.sal\n,e.comm\n,e.deptno "
                                        "from emp e";
    QTest::newRow("PL/SQL, upper case") << true << int(ccUpper)
                                        << "select e.EMPNO\n,E.ENAME\n,E.JOB\n,E.MGR\n,E.HIREDATE\n,E.SAL\n,E.COMM\n"
                                           ",E.DEPTNO from emp e";
}

void tst_FileEditorCompletion::whole_list_entry_inserts_the_prefixed_columns()
{
    QFETCH(bool, plsql);
    QFETCH(int, charCase);
    QFETCH(QString, expected);
    TCompletionFixture f(plsql);
    FormatSQLManager()->Case_Other = TCharCase(charCase);
    struct TRestore {
        ~TRestore() { FormatSQLManager()->Case_Other = ccLower; }
    } restore;
    f.SetText(InUnit(plsql, "select e.| from emp e"));
    f.Propose();
    TProposalModel *model = f.Proposal()->Model();
    int star = -1;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (StripProposalMarkup(model->InsertText(row)).trimmed().endsWith(u'*')) {
            star = row;
        }
    }
    QVERIFY(star >= 0);
    f.Proposal()->ListView()->setCurrentIndex(model->index(star));
    f.Proposal()->Complete();
    QCOMPARE(f.Editor()->text(), InUnit(plsql, expected));
}

void tst_FileEditorCompletion::names_that_need_quotes_are_inserted_quoted_data()
{
    cached_list_shows_a_leading_quote_data();
}

void tst_FileEditorCompletion::names_that_need_quotes_are_inserted_quoted()
{
    QFETCH(bool, plsql);
    TCompletionFixture f(plsql);
    f.SetText(InUnit(plsql, "select * from demo.|"));
    f.Propose();
    TProposalModel *model = f.Proposal()->Model();
    int row = -1;
    for (int i = 0; i < model->rowCount(); ++i) {
        if (model->InsertText(i).contains(QLatin1String("Mixed"))) {
            row = i;
        }
    }
    QVERIFY(row >= 0);
    f.Proposal()->ListView()->setCurrentIndex(model->index(row));
    f.Proposal()->Complete();
    QCOMPARE(f.Editor()->text(), InUnit(plsql, "select * from demo.\"Mixed Case\""));
    // The inserted name is one the engine takes.
    QCOMPARE(f.Db.Value(QStringLiteral("select count(*) from demo.\"Mixed Case\"")),
             QStringLiteral("0"));
}

void tst_FileEditorCompletion::parameter_hint_highlights_the_argument_at_the_caret_data()
{
    QTest::addColumn<bool>("plsql");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("argument");
    for (const bool plsql : {false, true}) {
        const QString editor = plsql ? "PL/SQL: " : "SQL: ";
        QTest::newRow(qPrintable(editor + "first")) << plsql << "begin cp_pkg.put(|" << 0;
        QTest::newRow(qPrintable(editor + "second")) << plsql << "begin cp_pkg.put(1, |" << 1;
    }
}

void tst_FileEditorCompletion::parameter_hint_highlights_the_argument_at_the_caret()
{
    QFETCH(bool, plsql);
    QFETCH(QString, text);
    QFETCH(int, argument);
    TCompletionFixture f(plsql);
    f.SetText(text);
    f.Propose(true);
    TCompletionProposal *hint = f.Frame->ParamsProposal();
    QVERIFY(hint->isVisible());
    QVERIFY(hint->IsParameterHint());
    QVERIFY(hint->Model()->rowCount() >= 1);
    QString lines;
    for (int row = 0; row < hint->Model()->rowCount(); ++row) {
        lines += StripProposalMarkup(
                     hint->Model()->index(row).data(TProposalModel::MarkupRole).toString()) +
                 u'\n';
    }
    QVERIFY2(lines.contains(QLatin1String("P_ID"), Qt::CaseInsensitive) &&
                 lines.contains(QLatin1String("P_TEXT"), Qt::CaseInsensitive),
             qPrintable(lines));
    QCOMPARE(hint->CurrentArgument(), argument);
    QCOMPARE(f.Editor()->text(), QString(text).remove(u'|'));
}

void tst_FileEditorCompletion::plsql_body_lists_parameters_and_variables()
{
    TCompletionFixture f(true);
    const QString body = "create or replace procedure cp_proc(p_count number, p_name varchar2) is\n"
                         "  v_total number;\n"
                         "  v_label varchar2(20);\n"
                         "begin\n"
                         "  v_total := |\n"
                         "end;\n";
    f.SetText(body);
    f.Propose();
    QVERIFY(f.Proposal()->isVisible());
    QCOMPARE(int(f.Frame->ProposalType()), int(ptVariable));
    const QStringList all = f.AllEntries().join(u',').toLower().split(u',');
    for (const char *name : {"p_count", "p_name", "v_total", "v_label"}) {
        QVERIFY2(all.contains(QLatin1String(name)), qPrintable(all.join(u',')));
    }
    // The shortcut letter A lists the parameters alone, and goes from the text.
    f.Proposal()->Cancel();
    f.SetText(QString(body).replace("v_total := |", "v_total := a|"));
    f.Propose();
    QCOMPARE(int(f.Frame->ProposalType()), int(ptParameter));
    QVERIFY(f.Editor()->text().contains(QLatin1String("v_total := \n")));
    const QStringList parameters = f.AllEntries().join(u',').toLower().split(u',');
    QVERIFY2(parameters.contains("p_count") && !parameters.contains("v_label"),
             qPrintable(parameters.join(u',')));
}

void tst_FileEditorCompletion::typed_word_narrows_the_list_and_the_choice_replaces_it_data()
{
    QTest::addColumn<bool>("plsql");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("shown");    // every entry the list shows; empty: no list
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("textAfter"); // after Enter

    for (const bool plsql : {false, true}) {
        const QString editor = plsql ? "PL/SQL: " : "SQL: ";
        QTest::newRow(qPrintable(editor + "begun name"))
            << plsql << "select * from em|" << int(ptTableView)
            << QStringList{"emp", "emp_dept_v", "emp_history"}
            << "emp" << "select * from emp";
        QTest::newRow(qPrintable(editor + "mixed case"))
            << plsql << "select * from Emp_H|" << int(ptTableView) << QStringList{"emp_history"}
            << "emp_history" << "select * from emp_history";
        QTest::newRow(qPrintable(editor + "complete name"))
            << plsql << "select * from emp|" << int(ptTableView)
            << QStringList{"emp", "emp_dept_v", "emp_history"}
            << "emp" << "select * from emp";
        QTest::newRow(qPrintable(editor + "letter that is no shortcut"))
            << plsql << "select * from b|" << int(ptTableView) << QStringList{"bonus_plan"}
            << "bonus_plan" << "select * from bonus_plan";
        QTest::newRow(qPrintable(editor + "column after an alias"))
            << plsql << "select e.en| from emp e" << int(ptColumn) << QStringList{"ename"} << "ename"
            << "select e.ename from emp e";
        // Columns come in table order: the one named exactly as typed is chosen.
        QTest::newRow(qPrintable(editor + "column named as typed"))
            << plsql << "select s.name| from staff s" << int(ptColumn)
            << QStringList{"name_full", "name"} << "name" << "select s.name from staff s";
        QTest::newRow(qPrintable(editor + "nothing begins so"))
            << plsql << "select * from xyz|" << int(ptTableView) << QStringList() << QString()
            << "select * from xyz";
    }
    QTest::newRow("PL/SQL: variable in scope")
        << true << "create or replace procedure cp_v(p_count number) is\n  v_total number;\nbegin\n  v_total := p_c|"
        << int(ptVariable) << QStringList{"p_count"} << "p_count"
        << "create or replace procedure cp_v(p_count number) is\n  v_total number;\nbegin\n  v_total := p_count";
}

void tst_FileEditorCompletion::typed_word_narrows_the_list_and_the_choice_replaces_it()
{
    QFETCH(bool, plsql);
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QStringList, shown);
    QFETCH(QString, current);
    QFETCH(QString, textAfter);
    TCompletionFixture f(plsql);
    f.Db.Exec("create table emp_history (empno number, changed date)");
    f.Db.Exec("create table bonus_plan (id number)");
    f.Db.Exec("create table staff (id number, name_full varchar2(60), name varchar2(30))");
    const bool inUnit = !text.startsWith(QLatin1String("create"));
    if (inUnit) {
        text = InUnit(plsql, text);
        textAfter = InUnit(plsql, textAfter);
    }
    f.SetText(text);
    f.Propose();
    const QStringList all = f.AllEntries();
    if (shown.isEmpty()) {
        QVERIFY2(!f.Proposal()->isVisible(), qPrintable(all.join(u',')));
        QCOMPARE(f.Editor()->text(), textAfter);
        return;
    }
    QVERIFY(f.Proposal()->isVisible());
    QCOMPARE(int(f.Frame->ProposalType()), kind);
    QVERIFY2(all == shown, qPrintable(all.join(u',')));
    const QModelIndex index = f.Proposal()->ListView()->currentIndex();
    QVERIFY(index.isValid());
    QCOMPARE(index.data(TProposalModel::InsertTextRole).toString(), current);
    QTest::keyClick(f.Editor(), Qt::Key_Return);
    QVERIFY(!f.Proposal()->isVisible());
    QCOMPARE(f.Editor()->text(), textAfter);
}

void tst_FileEditorCompletion::nothing_opens_without_the_action_or_the_setting()
{
    TCompletionFixture f(false);
    StandardEditorConfig()->CompletionProposal = false;
    struct TRestore {
        ~TRestore() { StandardEditorConfig()->CompletionProposal = true; }
    } restore;
    f.SetText("select * from t|");
    f.Frame->ExecuteCompletionProposal(false);
    QVERIFY(!f.Proposal()->isVisible());
    QCOMPARE(f.Editor()->text(), QStringLiteral("select * from t"));
    // Through the action it opens, once.
    f.Propose();
    QVERIFY(f.Proposal()->isVisible());
    f.Proposal()->Cancel();
    f.SetText("select * from t|");
    f.Frame->ExecuteCompletionProposal(false);
    QVERIFY(!f.Proposal()->isVisible());
}

void tst_FileEditorCompletion::window_actions_open_the_lists_data()
{
    cached_list_shows_a_leading_quote_data();
}

void tst_FileEditorCompletion::window_actions_open_the_lists()
{
    QFETCH(bool, plsql);
    TCompletionFixture f(plsql);
    std::unique_ptr<TfrePanelStandardFileEditor> panel;
    if (plsql) {
        panel = std::make_unique<TfrePanelPLSQLEditor>(nullptr, nullptr);
    } else {
        panel = std::make_unique<TfrePanelSQLEditor>(nullptr, nullptr);
    }
    panel->SetConnection(f.Db.ConnID);
    panel->resize(900, 700);
    panel->show();
    auto *frame = qobject_cast<TfreStandardFileEdit *>(panel->GetCurrentFile());
    QVERIFY(frame);
    QsciScintilla *editor = frame->Editor();
    editor->setText(InUnit(plsql, "select e. from emp e"));
    editor->setCursorPosition(plsql ? 2 : 0, plsql ? 11 : 9);
    QAction *complete = panel->findChild<QAction *>(QStringLiteral("acCompletionProposal"));
    QAction *params = panel->findChild<QAction *>(QStringLiteral("acParamsProposal"));
    QVERIFY(complete && complete->isEnabled());
    QVERIFY(params && params->isEnabled());
    QCOMPARE(complete->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Space));
    QCOMPARE(params->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Space));
    // Ctrl+Space in the focused editor reaches the action.
    f.Frame->hide();
    panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(panel.get()));
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier);
    QVERIFY(frame->CodeProposal()->isVisible());
    QCOMPARE(frame->CodeProposal()->Model()->InsertText(0), QStringLiteral("empno"));
    frame->CodeProposal()->Cancel();
    editor->setText(QStringLiteral("begin cp_pkg.put("));
    editor->setCursorPosition(0, 17);
    QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(frame->ParamsProposal()->isVisible());
    QCOMPARE(editor->text(), QStringLiteral("begin cp_pkg.put("));
}

BRENVO_TEST(tst_FileEditorCompletion)
#include "tst_FileEditorCompletion.moc"
