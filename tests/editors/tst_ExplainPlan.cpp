#include "TestRegistry.h"

#include "../oracle/QueryFactoryTestUtil.h"
#include "../results/ResultsTestUtil.h"

#include "core/ConfigManager.h"
#include "core/SystemUtils.h"
#include "editors/ExplainPlan.h"

#include <QAction>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

Q_DECLARE_METATYPE(TOptimizerMode)

class tst_ExplainPlan : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void statement_id_is_a_literal_that_fits_data();
    void statement_id_is_a_literal_that_fits();
    void plan_table_setting_is_quoted_as_a_name_data();
    void plan_table_setting_is_quoted_as_a_name();
    void cell_texts_data();
    void cell_texts();
    void optimizer_goal_follows_the_plan_words_data();
    void optimizer_goal_follows_the_plan_words();
    void plan_rows_hang_under_their_real_parent();

    void explain_a_join_shows_the_plan_tree();
    void join_plan_shows_nested_rows_with_estimates();
    void explain_leaves_the_transaction_as_it_was();
    void empty_text_shows_no_plan_and_runs_nothing();
    void missing_plan_table_gives_the_oracle_error();
    void optimizer_goal_is_set_on_the_session_only_by_the_actions();
    void print_writes_a_page_and_opens_it();

private:
    QTreeWidget *Tree(TfreExplainPlan &Frame)
    {
        return Frame.findChild<QTreeWidget *>(QStringLiteral("vstExplainplan"));
    }
    QAction *Action(TfreExplainPlan &Frame, const char *Name)
    {
        return Frame.findChild<QAction *>(QLatin1String(Name));
    }
    int PlanRowCount()
    {
        return F->Value(QStringLiteral("select count(*) from brenvo_plan_table")).toInt();
    }

    std::unique_ptr<TResultsFixture> F;
};

void tst_ExplainPlan::init()
{
    F = std::make_unique<TResultsFixture>();
}

void tst_ExplainPlan::cleanup()
{
    F.reset();
}

void tst_ExplainPlan::statement_id_is_a_literal_that_fits_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("expected");
    QTest::newRow("schema, connection and time") << "DEMO"
                                                 << "'DEMO-3130509045'";
    QTest::newRow("a quote stays inside the literal") << "O'HARA"
                                                      << "'O''HARA-3130509045'";
    QTest::newRow("a long schema is cut to the column width")
        << QString(40, QLatin1Char('S')) << "'" + QString(19, QLatin1Char('S')) + "-3130509045'";
    QTest::newRow("cut by bytes") << QString(20, QChar(0x00c4))
                                  << "'" + QString(9, QChar(0x00c4)) + "-3130509045'";
}

void tst_ExplainPlan::statement_id_is_a_literal_that_fits()
{
    QFETCH(QString, schema);
    QFETCH(QString, expected);
    QCOMPARE(TExplainplanManager::MakeStatementID(schema, 3, QTime(13, 5, 9, 45)), expected);
}

void tst_ExplainPlan::plan_table_setting_is_quoted_as_a_name_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("sql"); // empty: refused

    QTest::newRow("default") << "BRENVO_PLAN_TABLE"
                             << "\"BRENVO_PLAN_TABLE\"";
    QTest::newRow("blank is the default") << "  "
                                          << "\"BRENVO_PLAN_TABLE\"";
    QTest::newRow("typed in lower case") << "plan_table"
                                         << "\"PLAN_TABLE\"";
    QTest::newRow("with its schema") << "system.plan_table"
                                     << "\"SYSTEM\".\"PLAN_TABLE\"";
    QTest::newRow("quoted keeps its case") << "\"Plans\".\"My.Table\""
                                           << "\"Plans\".\"My.Table\"";
    QTest::newRow("SQL in the setting is no name") << "t where 1=1; drop table emp"
                                                   << "";
    QTest::newRow("a double quote inside") << "pla\"n"
                                           << "";
    QTest::newRow("three parts") << "a.b.c"
                                 << "";
    QTest::newRow("an empty part") << "demo."
                                   << "";
}

void tst_ExplainPlan::plan_table_setting_is_quoted_as_a_name()
{
    QFETCH(QString, setting);
    QFETCH(QString, sql);
    TScopedConfig config;
    config.Mgr().Oracle()->PlanTableName = setting;
    if (sql.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(EOracleNameError, TExplainplanManager::PlanTableName());
        return;
    }
    QCOMPARE(TExplainplanManager::PlanTableName(), sql);
    TSQLLines lines;
    OracleQueryFactory().BuildQuery(1, "DEMO", "'id'", TSQLQueryExplainplan::Class(), lines);
    QCOMPARE(lines.Lines(),
             (QStringList{"explain plan set statement_id = 'id'", "into " + sql, "for "}));
}

void tst_ExplainPlan::cell_texts_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("optimizer");
    QTest::addColumn<int>("cardinality");
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<QString>("operationText");
    QTest::addColumn<QString>("rowsText");
    QTest::addColumn<QString>("bytesText");

    QTest::newRow("bytes in kilobytes") << "FULL"
                                        << "" << 12 << "2048"
                                        << "TABLE ACCESS FULL"
                                        << "12"
                                        << "2K";
    QTest::newRow("bytes below a kilobyte") << ""
                                            << "ALL_ROWS" << 0 << "1000"
                                            << "TABLE ACCESS optimizer=ALL_ROWS"
                                            << ""
                                            << "1000";
    QTest::newRow("no bytes") << " "
                              << "" << 1 << ""
                              << "TABLE ACCESS"
                              << "1"
                              << "";
    QTest::newRow("bytes not a number") << ""
                                        << "" << 0 << "n/a"
                                        << "TABLE ACCESS"
                                        << ""
                                        << "";
}

void tst_ExplainPlan::cell_texts()
{
    QFETCH(QString, options);
    QFETCH(QString, optimizer);
    QFETCH(int, cardinality);
    QFETCH(QString, bytes);
    TPlanRow row;
    row.OPERATION = "TABLE ACCESS";
    row.OPTIONS = options;
    row.OPTIMIZER = optimizer;
    row.CARDINALITY = cardinality;
    row.BYTES = bytes;
    row.OBJECT_NAME = "EMP";
    row.COST = "3";
    QTEST(TExplainplanManager::GetText(row, 0), "operationText");
    QCOMPARE(TExplainplanManager::GetText(row, 1), QString("EMP"));
    QTEST(TExplainplanManager::GetText(row, 2), "rowsText");
    QTEST(TExplainplanManager::GetText(row, 3), "bytesText");
    QCOMPARE(TExplainplanManager::GetText(row, 4), QString("3"));
    QCOMPARE(TExplainplanManager::IsFullTableAccess(row), options == "FULL");
}

void tst_ExplainPlan::optimizer_goal_follows_the_plan_words_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<TOptimizerMode>("mode");
    QTest::newRow("all rows") << "ALL_ROWS" << omAllRows;
    QTest::newRow("first rows") << "FIRST_ROWS" << omFirstRows;
    QTest::newRow("first 10 rows") << "FIRST_ROWS_10" << omFirstRows10;
    QTest::newRow("choose") << "CHOOSE" << omChoose;
    QTest::newRow("rule") << "RULE" << omRule;
    QTest::newRow("words without underscore are not goals") << "ALLROWS" << omDefault;
    QTest::newRow("other text") << "ANALYZED" << omDefault;
}

void tst_ExplainPlan::optimizer_goal_follows_the_plan_words()
{
    QFETCH(QString, word);
    QFETCH(TOptimizerMode, mode);
    QCOMPARE(TExplainplanManager::StrToOptimizerGoal(word), mode);
    if (mode != omDefault) {
        QCOMPARE(TExplainplanManager::OptimizerGoalWord(mode), word);
    }
}

void tst_ExplainPlan::plan_rows_hang_under_their_real_parent()
{
    // A bushy plan: the second input of the outer join is itself a join.
    auto ds = F->Open(QStringLiteral("select 1 \"LEVEL\", 'SELECT STATEMENT' operation, null "
                                     "options, 'ALL_ROWS' optimizer from dual union all "
                                     "select 2, 'HASH JOIN', null, null from dual union all "
                                     "select 3, 'TABLE ACCESS', 'FULL', null from dual union all "
                                     "select 3, 'HASH JOIN', null, null from dual union all "
                                     "select 4, 'TABLE ACCESS', 'FULL', null from dual union all "
                                     "select 4, 'INDEX', 'RANGE SCAN', null from dual union all "
                                     "select 2, 'SORT', 'ORDER BY', null from dual"));
    TExplainplanManager mgr;
    const QList<TPlanTreeRow> rows = mgr.ReadPlan(*ds);
    QCOMPARE(rows.size(), 7);
    QList<int> parents;
    for (const TPlanTreeRow &r : rows) {
        parents << r.Parent;
    }
    QCOMPARE(parents, (QList<int>{-1, 0, 1, 1, 3, 3, 0}));
    QCOMPARE(mgr.Optimization(), omAllRows);
}

void tst_ExplainPlan::explain_a_join_shows_the_plan_tree()
{
    F->Exec("create table plan_a (id number primary key, name varchar2(20))");
    F->Exec("create table plan_b (id number, a_id number)");
    TfreExplainPlan frame;
    frame.ExplainPlan(
        F->ConnID,
        QStringLiteral("select a.name, b.id\nfrom plan_a a, plan_b b\nwhere a.id = b.a_id"));

    QTreeWidget *tree = Tree(frame);
    QCOMPARE(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree->topLevelItem(0);
    QCOMPARE(root->text(0), QString("SELECT STATEMENT optimizer=ALL_ROWS"));
    QCOMPARE(root->childCount(), 1); // the join, over both tables
    QStringList objects;
    QTreeWidgetItem *full = nullptr;
    QList<QTreeWidgetItem *> pending{root};
    while (!pending.isEmpty()) {
        QTreeWidgetItem *item = pending.takeFirst();
        QVERIFY(item->isExpanded() || item->childCount() == 0);
        if (!item->text(1).isEmpty()) {
            objects << item->text(1);
        }
        if (item->text(0) == "TABLE ACCESS FULL") {
            full = item;
        }
        for (int i = 0; i < item->childCount(); ++i) {
            pending << item->child(i);
        }
    }
    // PLAN_A is reached through its primary key's index.
    const QString key = F->Value("select constraint_name from user_constraints "
                                 "where table_name = 'PLAN_A' and constraint_type = 'P'");
    QVERIFY2(objects.contains("PLAN_B") && objects.contains(key), qPrintable(objects.join(' ')));
    QVERIFY(full);
    QCOMPARE(full->foreground(0).color(), QColor(Qt::red));
    QCOMPARE(root->foreground(0).color() == QColor(Qt::red), false);

    // The plan rows are gone again, also after a second explain within the same second.
    QCOMPARE(PlanRowCount(), 0);
    frame.ExplainPlan(F->ConnID, QStringLiteral("select * from plan_b"));
    QCOMPARE(tree->topLevelItem(0)->child(0)->text(1), QString("PLAN_B"));
    QCOMPARE(PlanRowCount(), 0);
    QVERIFY(frame.PrintTree().join('\n').contains("<caption>Explain plan</caption>"));
}

void tst_ExplainPlan::join_plan_shows_nested_rows_with_estimates()
{
    F->Exec("create table plan_dept (id number(4) primary key, name varchar2(30))");
    F->Exec("create table plan_emp (id number(6) primary key, name varchar2(30), "
            "dept_id number(4) references plan_dept)");
    F->Exec("begin for i in 1 .. 12 loop insert into plan_dept values (i, 'Dept ' || i); end loop; "
            "for i in 1 .. 300 loop insert into plan_emp values (i, 'Emp ' || i, mod(i, 12) + 1); "
            "end loop; commit; dbms_stats.gather_schema_stats(user); end;");
    TfreExplainPlan frame;
    frame.ExplainPlan(F->ConnID, QStringLiteral("select e.name, d.name from plan_emp e "
                                                "join plan_dept d on d.id = e.dept_id"));
    QTreeWidget *tree = Tree(frame);
    QCOMPARE(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree->topLevelItem(0);
    // The join is one row under the statement, with both tables beneath it.
    QCOMPARE(root->childCount(), 1);
    QTreeWidgetItem *join = root->child(0);
    QVERIFY2(join->text(0).startsWith("NESTED LOOPS") || join->text(0).startsWith("HASH JOIN"),
             qPrintable(join->text(0)));
    QCOMPARE(join->childCount(), 2);
    QStringList tables;
    QList<QTreeWidgetItem *> pending{root};
    while (!pending.isEmpty()) {
        QTreeWidgetItem *item = pending.takeFirst();
        // Rows, Bytes and Cost on every line
        for (int column : {2, 3, 4}) {
            QVERIFY2(!item->text(column).trimmed().isEmpty(),
                     qPrintable(item->text(0) + " has no " + TExplainplanManager::ColumnHeader(column)));
        }
        if (item->text(0).startsWith("TABLE ACCESS")) {
            tables << item->text(1);
        }
        for (int i = 0; i < item->childCount(); ++i) {
            pending << item->child(i);
        }
    }
    tables.sort();
    QCOMPARE(tables, (QStringList{"PLAN_DEPT", "PLAN_EMP"}));
    // the statement's rows are the join's
    QCOMPARE(root->text(2), join->text(2));
}

void tst_ExplainPlan::explain_leaves_the_transaction_as_it_was()
{
    F->Exec("create table plan_t (id number)");
    TfreExplainPlan frame;
    frame.ExplainPlan(F->ConnID, QStringLiteral("select * from plan_t"));
    QVERIFY(!F->Manager->HasRunningTransactions(F->ConnID));

    // The user's own pending change stays pending, and stays.
    F->Exec("insert into plan_t values (1)");
    QVERIFY(F->Manager->HasRunningTransactions(F->ConnID));
    frame.ExplainPlan(F->ConnID, QStringLiteral("select * from plan_t where id = 1"));
    QVERIFY(F->Manager->HasRunningTransactions(F->ConnID));
    QCOMPARE(F->Value("select count(*) from plan_t"), QString("1"));
    QCOMPARE(PlanRowCount(), 0);

    // A failed explain also leaves nothing open.
    F->Exec("rollback");
    try {
        frame.ExplainPlan(F->ConnID, QStringLiteral("select * from no_such_table_here"));
        QFAIL("a statement over a missing table was explained");
    } catch (const EBrenvoOracleError &e) {
        QVERIFY2(e.Message().startsWith("ORA-00942"), qPrintable(e.Message()));
    }
    QVERIFY(!F->Manager->HasRunningTransactions(F->ConnID));
}

void tst_ExplainPlan::empty_text_shows_no_plan_and_runs_nothing()
{
    int statements = 0;
    TSQLMonitor *monitor = F->Manager->RegisterSQLMonitor(
        F->ConnID, [&](TConnID, const QStringList &) { ++statements; });
    TfreExplainPlan frame;
    frame.ExplainPlan(F->ConnID, QStringLiteral("  \n\t\n"));
    F->Manager->UnRegisterSQLMonitor(monitor);
    QCOMPARE(statements, 0);
    QCOMPARE(Tree(frame)->topLevelItemCount(), 1);
    QCOMPARE(Tree(frame)->topLevelItem(0)->text(0), QString("[Explain plan not available]"));

    // No connection: nothing at all.
    frame.ExplainPlan(NoConnection, QStringLiteral("select 1 from dual"));
    QCOMPARE(frame.ConnID(), F->ConnID);
}

void tst_ExplainPlan::missing_plan_table_gives_the_oracle_error()
{
    TScopedConfig config;
    config.Mgr().Oracle()->PlanTableName = QStringLiteral("no_such_plan_table");
    TfreExplainPlan frame;
    try {
        frame.ExplainPlan(F->ConnID, QStringLiteral("select * from dual"));
        QFAIL("the explain ran without its plan table");
    } catch (const EBrenvoOracleError &e) {
        QVERIFY2(e.Message().startsWith("ORA-00942"), qPrintable(e.Message()));
    }
    QCOMPARE(Tree(frame)->topLevelItem(0)->text(0), QString("[Explain plan not available]"));
}

void tst_ExplainPlan::optimizer_goal_is_set_on_the_session_only_by_the_actions()
{
    TfreExplainPlan frame;
    frame.ExplainPlan(F->ConnID, QStringLiteral("select * from dual"));
    // The goal shown comes from the plan; the session itself was not touched.
    QCOMPARE(frame.ExplainPlanManager().Optimization(), omAllRows);
    QVERIFY(!Action(frame, "acOptimizeCostAll")->isEnabled());
    QVERIFY(Action(frame, "acOptimizeRule")->isEnabled());
    TExplainplanManager other;
    other.SetConnID(F->ConnID);
    QCOMPARE(other.Optimization(), omDefault);

    QStringList texts;
    TSQLMonitor *monitor = F->Manager->RegisterSQLMonitor(
        F->ConnID, [&](TConnID, const QStringList &SQL) { texts << SQL.join(' '); });
    Action(frame, "acOptimizeRule")->trigger();
    F->Manager->UnRegisterSQLMonitor(monitor);
    // The goal is set, then the statement explained again.
    QCOMPARE(texts.value(0), QString("alter session set optimizer_mode = RULE"));
    QVERIFY(texts.mid(1).join('\n').contains("explain plan set statement_id"));
    QVERIFY(!Action(frame, "acOptimizeRule")->isEnabled());
    QVERIFY(Action(frame, "acOptimizeCostAll")->isEnabled());
    QCOMPARE(other.Optimization(), omRule); // it holds for the whole connection
    QCOMPARE(Tree(frame)->topLevelItem(0)->text(0), QString("SELECT STATEMENT optimizer=ALL_ROWS"));

    Action(frame, "acOptimizeChoose")->trigger();
    QCOMPARE(other.Optimization(), omDefault);
    QVERIFY(Action(frame, "acOptimizeRule")->isEnabled());

    // A reconnect starts a new server session with Oracle's default goal.
    other.SetOptimization(omFirstRows);
    QCOMPARE(other.Optimization(), omFirstRows);
    F->Exec("commit");
    F->Manager->ReConnect(F->ConnID);
    QTRY_COMPARE(other.Optimization(), omDefault);

    // Without a session the actions do nothing.
    TfreExplainPlan alone;
    alone.ExplainPlan(F->ConnID + 100, QStringList());
    Action(alone, "acOptimizeRule")->trigger();
    QCOMPARE(alone.ExplainPlanManager().Optimization(), omDefault);
    QVERIFY(Action(alone, "acOptimizeRule")->isEnabled());
}

void tst_ExplainPlan::print_writes_a_page_and_opens_it()
{
    QStringList opened;
    SetShellOpenHandler([&](const QString &file, const QString &) {
        opened << file;
        return 42;
    });
    QString first;
    {
        TfreExplainPlan frame;
        frame.ExplainPlan(F->ConnID, QStringLiteral("select * from dual"));
        Action(frame, "acnOptimizePrint")->trigger();
        QCOMPARE(opened.size(), 1);
        first = frame.PrintFilename();
        QCOMPARE(opened.first(), first);
        QFile page(first);
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QByteArray html = page.readAll();
        QVERIFY(html.contains("SELECT STATEMENT optimizer=ALL_ROWS"));
        QVERIFY(html.contains(">&nbsp;</td>"));
        QVERIFY(!QString::fromUtf8(html).contains(QRegularExpression(QStringLiteral("<td[^>]*></td>"))));
        QVERIFY(html.contains("charset=utf-8"));
        page.close();

        Action(frame, "acnOptimizePrint")->trigger();
        QVERIFY(!QFile::exists(first)); // the earlier page goes
        first = frame.PrintFilename();
        QVERIFY(QFile::exists(first));
    }
    SetShellOpenHandler({});
    QVERIFY(!QFile::exists(first)); // and the last one with the frame
}

BRENVO_TEST(tst_ExplainPlan)
#include "tst_ExplainPlan.moc"
