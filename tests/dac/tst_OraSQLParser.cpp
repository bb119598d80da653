#include "TestRegistry.h"

#include "dac/OraSQLParser.h"

#include <QTest>

class tst_OraSQLParser : public QObject {
    Q_OBJECT
private slots:
    void single_table_selects_are_recognised_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("single");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("alias");
        QTest::newRow("plain") << "select * from emp" << true << "emp" << "";
        QTest::newRow("schema and alias") << "SELECT e.ename FROM scott.emp e WHERE e.deptno = 10"
                                          << true << "scott.emp" << "e";
        QTest::newRow("quoted") << "select * from \"SCOTT\".\"Mixed Name\" o order by 1" << true
                                << "\"SCOTT\".\"Mixed Name\"" << "o";
        QTest::newRow("subquery in where")
            << "select * from emp where deptno in (select deptno from dept)" << true << "emp" << "";
        QTest::newRow("for update") << "select * from emp for update nowait" << true << "emp" << "";
        QTest::newRow("comment with from")
            << "select a -- from x, y\n from t /* join */ where b = 'a, b join c'" << true << "t" << "";
        QTest::newRow("trailing semicolon") << "select * from emp;" << true << "emp" << "";
        QTest::newRow("two tables") << "select * from emp, dept" << false << "" << "";
        QTest::newRow("join") << "select * from emp e join dept d on d.deptno = e.deptno" << false << "" << "";
        QTest::newRow("distinct") << "select distinct job from emp" << false << "" << "";
        QTest::newRow("group by") << "select job, count(*) from emp group by job" << false << "" << "";
        QTest::newRow("union") << "select a from t union select a from u" << false << "" << "";
        QTest::newRow("inline view") << "select * from (select * from emp)" << false << "" << "";
        QTest::newRow("db link") << "select * from emp@remote" << false << "" << "";
        QTest::newRow("not a select") << "update emp set sal = 1" << false << "" << "";
        QTest::newRow("with") << "with x as (select 1 a from dual) select * from x" << false << "" << "";
    }
    void single_table_selects_are_recognised()
    {
        QFETCH(QString, sql);
        QFETCH(bool, single);
        QFETCH(QString, table);
        QFETCH(QString, alias);
        const TOraSelectInfo info = TOraSQLParser::AnalyseSelect(sql);
        QCOMPARE(info.SingleTable, single);
        QCOMPARE(info.TableName, table);
        QCOMPARE(info.Alias, alias);
    }

    void hidden_rowid_is_added_to_the_select_list_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("star") << "select * from emp where sal > 10"
                              << "select emp.*, emp.ROWID BRENVO__ROWID from emp where sal > 10";
        QTest::newRow("alias") << "select e.ename,\n  e.sal\nfrom scott.emp e"
                               << "select e.ename,\n  e.sal, e.ROWID BRENVO__ROWID from scott.emp e";
        QTest::newRow("star with alias") << "SELECT * FROM emp x"
                                         << "SELECT x.*, x.ROWID BRENVO__ROWID FROM emp x";
        QTest::newRow("has rowid already") << "select rowid, e.* from emp e" << "";
        QTest::newRow("dictionary view") << "select * from all_objects" << "";
        QTest::newRow("dual") << "select sysdate from dual" << "";
        QTest::newRow("join") << "select * from a, b" << "";
    }
    void hidden_rowid_is_added_to_the_select_list()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(TOraSQLParser::AddHiddenRowId(sql, TOraSQLParser::AnalyseSelect(sql)), expected);
    }
};

BRENVO_TEST(tst_OraSQLParser)
#include "tst_OraSQLParser.moc"
