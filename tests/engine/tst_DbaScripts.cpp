#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

using namespace engine;
using namespace enginetest;

// Statements of the DBA scripts of the trade that Oracle 19c accepts: the grammar's corners
// (compiling libraries and operators, edition clauses of virtual columns, comments inside a
// compound operator), run on the engine with what they do checked.
class tst_DbaScripts : public QObject
{
    Q_OBJECT

    std::shared_ptr<TDatabase> FDb;
    std::unique_ptr<TSession> FSystem;

    // The rows of a query, or "ORA-nnnnn" when it fails.
    QString Rows(const QString &sql)
    {
        try {
            return QueryText(*FSystem, sql);
        } catch (const EEngineError &e) {
            return QStringLiteral("ORA-%1").arg(e.Code(), 5, 10, QLatin1Char('0'));
        }
    }

private slots:
    void init()
    {
        FDb = TDatabase::OpenMemory();
        FSystem = TSession::Logon(FDb, QStringLiteral("system"), QStringLiteral("manager"));
    }
    void cleanup()
    {
        FSystem.reset();
        FDb.reset();
    }

    // A comment may stand between the characters of a compound comparison, as blanks may; the
    // operator it makes compares as the one written whole.
    void comment_inside_a_compound_operator_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("rows");
        QTest::newRow("^ =") << "select count(*) from dual where 1 ^ /*x*/ = 2" << "1";
        QTest::newRow("^= false") << "select count(*) from dual where 2 ^/* two */= 2" << "0";
        QTest::newRow("! =") << "select count(*) from dual where 1 ! /*a*/ /*b*/ = 1" << "0";
        QTest::newRow("< >") << "select count(*) from dual where 1 </*x*/> 2" << "1";
        QTest::newRow("< =") << "select count(*) from dual where 3 < /*x*/ = 2" << "0";
        QTest::newRow("> =") << "select count(*) from dual where 3 > /*x*/ = 2" << "1";
        QTest::newRow("| |") << "select 'a' | /*x*/ | 'b' from dual" << "ab";
        QTest::newRow("a division stays one") << "select 6 / /*x*/ 2 from dual" << "3";
        QTest::newRow("less than a comment") << "select count(*) from dual where 1 < /*x*/ 2" << "1";
    }
    void comment_inside_a_compound_operator()
    {
        QFETCH(QString, sql);
        QFETCH(QString, rows);
        QCOMPARE(Rows(sql), rows);
    }

    // ALTER LIBRARY and ALTER OPERATOR .. COMPILE check the object again: an operator whose
    // function is gone turns INVALID and is VALID again once the function is back; a missing
    // object and another user's without the privilege fail as on Oracle.
    void library_and_operator_compile()
    {
        QCOMPARE(RunAll(*FSystem, {"create library extlib as '/opt/app/lib/libext.so'",
                                   "create function eq_fn(a number, b number) return number is begin "
                                   "return case when a = b then 1 else 0 end; end;",
                                   "create operator eq_op binding (number, number) return number using eq_fn",
                                   "alter library extlib compile", "alter library extlib compile debug reuse settings",
                                   "alter operator eq_op compile"}),
                 0);
        const QString status = QStringLiteral("select object_name || ':' || status from user_objects "
                                              "where object_name in ('EXTLIB', 'EQ_OP') order by 1");
        QCOMPARE(Rows(status), QStringLiteral("EQ_OP:VALID\nEXTLIB:VALID"));
        QCOMPARE(RunAll(*FSystem, {"drop function eq_fn", "alter operator eq_op compile"}), 0);
        QCOMPARE(Rows(status), QStringLiteral("EQ_OP:INVALID\nEXTLIB:VALID"));
        QCOMPARE(RunAll(*FSystem, {"create function eq_fn(a number, b number) return number is begin return 1; end;",
                                   "alter operator eq_op compile"}),
                 0);
        QCOMPARE(Rows(status), QStringLiteral("EQ_OP:VALID\nEXTLIB:VALID"));
        QCOMPARE(RunAll(*FSystem, {"alter library no_such_lib compile"}), 4043);
        QVERIFY(RunAll(*FSystem, {"alter operator eq_op rebuild"}) != 0);
        auto demo = DemoSession(FDb);
        QCOMPARE(RunAll(*demo, {"alter library system.extlib compile"}), 1031);
    }

    // A virtual column may name the edition its expression is evaluated in and the editions it
    // is unusable in; the engine keeps one edition and computes the column as written.
    void virtual_column_edition_clauses_data()
    {
        QTest::addColumn<QString>("clauses");
        QTest::newRow("evaluate using current edition") << "evaluate using current edition";
        QTest::newRow("evaluate using null edition") << "evaluate using null edition";
        QTest::newRow("evaluate using a named edition") << "evaluate using edition ora$base";
        QTest::newRow("unusable before and beginning with")
            << "evaluate using current edition unusable before current edition unusable beginning with null edition";
    }
    void virtual_column_edition_clauses()
    {
        QFETCH(QString, clauses);
        QCOMPARE(RunAll(*FSystem, {QStringLiteral("create table vc (a number, b number generated always as (a * 2) virtual %1)").arg(clauses),
                                   "insert into vc (a) values (21)"}),
                 0);
        QCOMPARE(Rows(QStringLiteral("select b from vc")), QStringLiteral("42"));
        QCOMPARE(Rows(QStringLiteral("select virtual_column from user_tab_cols where table_name = 'VC' and column_name = 'B'")),
                 QStringLiteral("YES"));
    }
};

BRENVO_TEST(tst_DbaScripts)
#include "tst_DbaScripts.moc"
