/*
 * Checks that running a query again with the same text never returns a stale answer, and that a
 * prepared statement copes with being in use or outliving its session. The first test is driven by
 * a table: each row gives statements to set up, a query, a change and the answers expected before
 * and after it. A helper turns both rows and errors into text, so a change that makes the query
 * fail is compared in the same way as one that alters its rows. Each test works on its own
 * in-memory database.
 */
#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

using namespace engine;
using namespace enginetest;

namespace {

// The rows of a query as text, or "ORA-n" when it fails.
QString QcResult(TSession &session, const QString &sql)
{
    try {
        return QueryText(session, sql);
    } catch (const EEngineError &e) {
        // The number is not padded, so a missing table reads ORA-942 here.
        return QStringLiteral("ORA-%1").arg(e.Code());
    }
}

} // namespace

// A query prepared again with the same text must see every change made since: its own
// session's and other sessions' DDL, replaced code, another current schema.
class tst_QueryCache : public QObject {
    Q_OBJECT
private slots:
    // Five changes run once from the querying session and once from another one; the last two rows
    // concern the querying session alone, which makes twelve cases.
    void repeated_query_sees_later_changes_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("otherSession");
        QTest::addColumn<QStringList>("change");
        QTest::addColumn<QString>("after");
        // The commit ends the inserting transaction before another session changes the table.
        const QStringList table = {QStringLiteral("create table qc (a number)"), QStringLiteral("insert into qc values (1)"),
                                   QStringLiteral("commit")};
        for (const bool other : {false, true}) {
            const char *who = other ? "other session" : "same session";
            // The star must be expanded again: the existing row gets the default 2 in the new
            // column, so "1" becomes "1|2".
            QTest::addRow("add column, %s", who) << table << QStringLiteral("select * from qc") << QStringLiteral("1") << other
                                                 << QStringList{QStringLiteral("alter table qc add (b number default 2)")}
                                                 << QStringLiteral("1|2");
            QTest::addRow("drop table, %s", who) << table << QStringLiteral("select a from qc") << QStringLiteral("1") << other
                                                 << QStringList{QStringLiteral("drop table qc")} << QStringLiteral("ORA-942");
            QTest::addRow("replace view, %s", who)
                << QStringList{QStringLiteral("create view qv as select 1 x from dual")} << QStringLiteral("select * from qv")
                << QStringLiteral("1") << other
                << QStringList{QStringLiteral("create or replace view qv as select 2 x, 3 y from dual")} << QStringLiteral("2|3");
            QTest::addRow("replace function, %s", who)
                << QStringList{QStringLiteral("create function qf return number is begin return 1; end;")}
                << QStringLiteral("select qf() from dual") << QStringLiteral("1") << other
                << QStringList{QStringLiteral("create or replace function qf return number is begin return 2; end;")}
                << QStringLiteral("2");
            // Before the change the comment is null, which reads as an empty string.
            QTest::addRow("dictionary after comment, %s", who)
                << table << QStringLiteral("select comments from user_tab_comments where table_name = 'QC'") << QString() << other
                << QStringList{QStringLiteral("comment on table qc is 'counted'")} << QStringLiteral("counted");
        }
        // No object changes here. The bare name qc is looked up in SYSTEM's schema after the
        // switch and is not found there.
        QTest::addRow("current schema") << table << QStringLiteral("select a from qc") << QStringLiteral("1") << false
                                        << QStringList{QStringLiteral("alter session set current_schema = SYSTEM")}
                                        << QStringLiteral("ORA-942");
        // The change fails because the table exists, and the count must still be 1 afterwards.
        QTest::addRow("failed statement undone") << table << QStringLiteral("select count(*) from user_tables where table_name = 'QC'")
                                                 << QStringLiteral("1") << false
                                                 << QStringList{QStringLiteral("create table qc (a number)")} << QStringLiteral("1");
    }
    void repeated_query_sees_later_changes()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, query);
        QFETCH(QString, before);
        QFETCH(bool, otherSession);
        QFETCH(QStringList, change);
        QFETCH(QString, after);
        auto db = TDatabase::OpenMemory();
        auto session = DemoSession(db);
        // Both sessions log on as the same user and are open before the change, so the querying
        // session has to learn of DDL it did not run.
        auto other = DemoSession(db);
        QCOMPARE(RunAll(*session, setup), 0);
        // Twice: the second run is served from what the first one prepared.
        QCOMPARE(QcResult(*session, query), before);
        QCOMPARE(QcResult(*session, query), before);
        // The result is left unchecked on purpose, as one case needs its change to fail.
        RunAll(otherSession ? *other : *session, change);
        QCOMPARE(QcResult(*session, query), after);
        QCOMPARE(QcResult(*session, query), after);
    }

    void statement_in_use_and_its_copy_both_fetch()
    {
        auto db = TDatabase::OpenMemory();
        auto session = DemoSession(db);
        const QString sql = QStringLiteral("select deptno from dept order by deptno");
        const QString all = QueryText(*session, sql);
        auto first = session->Prepare(sql);
        first->Execute();
        QVERIFY(first->Next());
        // The same text while the first statement is open: it gets statements of its own.
        QCOMPARE(QueryText(*session, sql), all);
        // Next was already called once, so the first row is taken before the loop; starting with
        // Next would lose it. It is read after the second run of the same text, which must not
        // have moved this cursor.
        QStringList rest{first->Value(0).toString()};
        while (first->Next()) {
            rest << first->Value(0).toString();
        }
        QCOMPARE(rest.join(QLatin1Char('\n')), all);
        // Releasing the first statement must leave the text usable for another run.
        first.reset();
        QCOMPARE(QueryText(*session, sql), all);
    }

    void statement_outliving_its_session()
    {
        auto db = TDatabase::OpenMemory();
        auto session = DemoSession(db);
        auto stmt = session->Prepare(QStringLiteral("select 1 one from dual"));
        stmt->Execute();
        QVERIFY(stmt->Next());
        QCOMPARE(stmt->Value(0).toInt(), 1);
        // The session goes first while the statement is still positioned on a row, the reverse of
        // the usual order.
        session.reset();
        // What it knows of itself stays readable without the session.
        QCOMPARE(stmt->Sql(), QStringLiteral("select 1 one from dual"));
        QVERIFY(stmt->IsQuery());
        QCOMPARE(stmt->CommandCode(), 3);
        QCOMPARE(int(stmt->Columns().size()), 1);
        // The alias was written without quotes, so its name is in upper case.
        QCOMPARE(stmt->Columns()[0].Name, QStringLiteral("ONE"));
        stmt.reset(); // finalizes its statements itself: the session's cache is gone
    }
};

BRENVO_TEST(tst_QueryCache)
#include "tst_QueryCache.moc"
