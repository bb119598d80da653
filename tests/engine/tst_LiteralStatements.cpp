#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include "engine/exec/LiteralStatements.h"
#include "engine/exec/QueryCache.h"

#include <QTest>

using namespace engine;
using namespace enginetest;

namespace {

// A shape as text: each marked literal as <kind:literal as written>.
QString LsShapeText(const QString &sql, const TSourceShape &shape)
{
    QString text;
    qsizetype copied = 0;
    for (const TSourceLiteral &l : shape.Literals) {
        text += QStringView(shape.Shape).mid(copied, l.Mark - copied);
        text += QStringLiteral("<%1:%2>").arg(QString(QLatin1Char(l.Kind)), sql.mid(l.Start, l.Length));
        copied = l.Mark + 2;
    }
    return text + shape.Shape.mid(copied);
}

// The result of a statement: a query's rows, "ok" for anything else, or "ORA-n" when it fails.
// Binds are written after the text as " -- :1=value".
QString LsRun(TSession &session, const QString &line)
{
    const qsizetype at = line.indexOf(QLatin1String(" -- :1="));
    const QString sql = at < 0 ? line : line.left(at);
    QVariantList binds;
    if (at >= 0) {
        binds << line.mid(at + 7);
    }
    try {
        if (sql.startsWith(QLatin1String("select"), Qt::CaseInsensitive) ||
            sql.startsWith(QLatin1String("with"), Qt::CaseInsensitive)) {
            return QueryText(session, sql, binds).replace(QLatin1Char('\n'), QLatin1Char(';'));
        }
        session.Execute(sql);
        return QStringLiteral("ok");
    } catch (const EEngineError &e) {
        return QStringLiteral("ORA-%1").arg(e.Code());
    }
}

} // namespace

// Queries that differ only in literals compared with columns share one translation, each run
// with its own values; every other literal keeps its statements apart.
class tst_LiteralStatements : public QObject {
    Q_OBJECT
private slots:
    // Which literals a query's shape marks: only the whole right side of a comparison with a
    // plain column; an empty shape when none is marked or the statement is left alone.
    void query_shapes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("shape");
        QTest::newRow("text and number") << "select * from t where name = 'A' and t.id >= 5"
                                         << "select * from t where name = <S:'A'> and t.id >= <I:5>";
        QTest::newRow("quoted names, decimals, whole decimals")
            << "select 1 from \"T\" x where x.\"a b\" <> 'it''s' and (amt < 1.50) or y.z != 2.00"
            << "select 1 from \"T\" x where x.\"a b\" <> <S:'it''s'> and (amt < <D:1.50>) or y.z != <W:2.00>";
        QTest::newRow("binds stay, order and group positions stay")
            << "select c, count(*) from t where k = :b and c = 'X' group by c having count(*) > 1 order by 1"
            << "select c, count(*) from t where k = :b and c = <S:'X'> group by c having count(*) > 1 order by 1";
        QTest::newRow("case, join condition, subquery")
            << "select case when c = 'A' then 'x' end from t join u on u.id = 3 where t.id in (select id from v where v.s = 'Q')"
            << "select case when c = <S:'A'> then 'x' end from t join u on u.id = <I:3> where t.id in (select id from v where v.s = <S:'Q'>)";
        QTest::newRow("dictionary read") << "select owner from all_tables where owner = 'DEMO' and table_name = 'EMP'\norder by 1"
                                         << "select owner from all_tables where owner = <S:'DEMO'> and table_name = <S:'EMP'>\norder by 1";
        QTest::newRow("ROWNUM limit") << "select * from t where rownum <= 5" << "";
        QTest::newRow("LEVEL and pseudo-columns")
            << "select * from t where level < 3 and sysdate > '01-JAN-20' and user = 'DEMO'" << "";
        QTest::newRow("LIKE pattern") << "select * from t where name like 'A%'" << "";
        QTest::newRow("DATE literal") << "select * from t where d = date '2020-01-01'" << "";
        QTest::newRow("function result") << "select * from t where to_char(d, 'YYYY') = '2020'" << "";
        QTest::newRow("part of an expression") << "select * from t where name = 'A' || 'B' or n = 5 + 1" << "";
        QTest::newRow("signed number, exponent") << "select * from t where n = -5 or n = 1e5" << "";
        QTest::newRow("blank at an end, empty text") << "select * from t where c = 'ab ' or c = ' ab' or c = ''" << "";
        QTest::newRow("literal on the left, two literals") << "select * from t where 'A' = name or 1 = 1" << "";
        QTest::newRow("hint and comments stay as written")
            << "select /*+ index(t 'A') */ * from t where id = 1 -- id = 2\n and /* c = 'B' */ c = 'C'"
            << "select /*+ index(t 'A') */ * from t where id = <I:1> -- id = 2\n and /* c = 'B' */ c = <S:'C'>";
        QTest::newRow("database link") << "select * from t@far where id = 1" << "";
        QTest::newRow("q-quote") << "select * from t where a = q'[x]' and id = 1" << "";
        QTest::newRow("fetch limit") << "select * from t order by id fetch first 5 rows only" << "";
        QTest::newRow("not a query") << "update t set a = 1 where id = 2" << "";
        QTest::newRow("PL/SQL in the query")
            << "with function f return number is begin return 1; end; select f from t where id = 1" << "";
    }

    void query_shapes()
    {
        QFETCH(QString, sql);
        QFETCH(QString, shape);
        TSourceShape got;
        const bool marked = SourceQueryShape(sql, got);
        QCOMPARE(marked ? LsShapeText(sql, got) : QString(), shape);
        if (marked) {
            // the probe of a shape has the same shape
            TSourceShape probe;
            QVERIFY(SourceQueryShape(ProbeStatement(got), probe));
            QCOMPARE(probe.Shape, got.Shape);
        }
    }

    // Queries run one after another on one session: each gives its own rows, and the last one
    // is translated again or not, as expected.
    void literal_queries_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("results");
        QTest::addColumn<bool>("lastReused");
        const QStringList table = {
            "create table lq (id number(10) primary key, name varchar2(20), code char(5), amt number(8,2), d date)",
            "insert into lq values (1, 'A', 'ab', 1.5, date '2020-01-02')",
            "insert into lq values (2, 'O''Brien', 'abcde', 2.25, date '2021-03-04')",
            "insert into lq values (3, 'C', 'c', 10, null)",
            "insert into lq values (4, 'brv~probe~0~', 'x', 0, null)"};
        const QString ok = QStringLiteral("ok|ok|ok|ok|ok|");
        QTest::newRow("whole numbers")
            << table + QStringList{"select name from lq where id = 1", "select name from lq where id = 2",
                                   "select name from lq where id = 3", "select name from lq where id = 9"}
            << ok + "A|O'Brien|C|" << true;
        QTest::newRow("texts, with a quote and the probe's own value")
            << table + QStringList{"select id from lq where name = 'A'", "select id from lq where name = 'C'",
                                   "select id from lq where name = 'O''Brien'", "select id from lq where name = 'brv~probe~0~'"}
            << ok + "1|3|2|4" << true;
        QTest::newRow("decimals and order tests")
            << table + QStringList{"select id from lq where amt >= 2.25 order by id", "select id from lq where amt < 1.75 order by id",
                                   "select id from lq where amt > 9.99 order by id", "select id from lq where amt <= 1.50 order by id"}
            << ok + "2;3|1;4|3|1;4" << false; // a decimal the translation writes in a form of its own
        QTest::newRow("CHAR column, blank-padded")
            << table + QStringList{"select id from lq where code = 'ab'", "select id from lq where code = 'abcde'",
                                   "select id from lq where code = 'c'", "select id from lq where code = 'x'"}
            << ok + "1|2|3|4" << true;
        QTest::newRow("number column against text, date column against text")
            << table + QStringList{"alter session set nls_date_format = 'YYYY-MM-DD'", "select name from lq where id = '1'",
                                   "select name from lq where id = '3'", "select name from lq where id = 'x1'",
                                   "select id from lq where d = '2020-01-02'", "select id from lq where d = '2021-03-04'",
                                   "select id from lq where d = '2021-02-30'"}
            << ok + "ok|A|C|ORA-1722|1|2|ORA-1839" << true;
        QTest::newRow("with a bind")
            << table + QStringList{"select id from lq where id > :1 and name = 'A' -- :1=0",
                                   "select id from lq where id > :1 and name = 'C' -- :1=0",
                                   "select id from lq where id > :1 and name = 'C' -- :1=3",
                                   "select id from lq where id > :1 and name = 'O''Brien' -- :1=1"}
            << ok + "1|3||2" << true;
        QTest::newRow("dictionary reads")
            << QStringList{"create table lq1 (id number primary key)", "create table lq2 (id number primary key, r number references lq1)",
                           "create table lq3 (id number primary key, r number references lq2)",
                           "select table_name from user_constraints where table_name = 'LQ1' and constraint_type = 'R'",
                           "select table_name from user_constraints where table_name = 'LQ2' and constraint_type = 'R'",
                           "select table_name from user_constraints where table_name = 'LQ3' and constraint_type = 'R'",
                           "select table_name from user_constraints where table_name = 'LQ3' and constraint_type = 'P'"}
            << "ok|ok|ok||LQ2|LQ3|LQ3" << true;
        QTest::newRow("after a catalogue change")
            << table + QStringList{"select name from lq where id = 1", "select name from lq where id = 2",
                                   "select name from lq where id = 3", "alter table lq rename column name to nm",
                                   "select name from lq where id = 1"}
            << ok + "A|O'Brien|C|ok|ORA-904" << false;
        // Literals the shape leaves as written: every statement translated on its own.
        QTest::newRow("ROWNUM limits")
            << table + QStringList{"select count(*) from (select id from lq where rownum <= 1)",
                                   "select count(*) from (select id from lq where rownum <= 3)",
                                   "select count(*) from (select id from lq where rownum <= 0)",
                                   "select count(*) from (select id from lq where rownum <= 2)"}
            << ok + "1|3|0|2" << false;
        QTest::newRow("LIKE patterns")
            << table + QStringList{"select id from lq where name like 'A%'", "select id from lq where name like 'O%'",
                                   "select id from lq where name like 'C'", "select id from lq where name like '_'  order by 1"}
            << ok + "1|2|3|1;3" << false;
        QTest::newRow("ORDER BY positions")
            << table + QStringList{"select id, name from lq where id < 3 order by 1 desc", "select name, id from lq where id < 3 order by 1",
                                   "select id, name from lq where id < 3 order by 2 desc"}
            << ok + "2|O'Brien;1|A|A|1;O'Brien|2|2|O'Brien;1|A" << false;
        QTest::newRow("format masks")
            << table + QStringList{"select id from lq where to_char(d, 'YYYY') = '2020'", "select id from lq where to_char(d, 'MM') = '03'",
                                   "select id from lq where to_char(d, 'DD') = '02'"}
            << ok + "1|2|1" << false;
        QTest::newRow("a text and a number are two shapes")
            << table + QStringList{"select name from lq where id = 1", "select name from lq where id = 2",
                                   "select name from lq where id = '3'"}
            << ok + "A|O'Brien|C" << false;
    }

    void literal_queries()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, results);
        QFETCH(bool, lastReused);
        auto db = TDatabase::OpenMemory();
        auto session = DemoSession(db);
        QStringList got;
        quint64 before = 0;
        for (const QString &sql : statements) {
            before = StatementTranslations();
            got << LsRun(*session, sql);
        }
        QCOMPARE(got.join(QLatin1Char('|')), results);
        QCOMPARE(StatementTranslations() == before, lastReused);
    }

    // Two open cursors of one shape, fetched in turn, each with its own values; and the form
    // serves another session of the same schema only through that session's own cache.
    void open_cursors_of_one_shape()
    {
        auto db = TDatabase::OpenMemory();
        auto session = DemoSession(db);
        RunAll(*session, {"create table oc (id number(10), grp varchar2(5))",
                          "insert into oc select level, case when mod(level, 2) = 0 then 'EVEN' else 'ODD' end from dual "
                          "connect by level <= 6",
                          "commit"});
        const auto ids = [](TStatement &stmt) {
            QStringList values;
            while (stmt.Next()) {
                values << stmt.Row().at(0).toString();
            }
            return values.join(QLatin1Char(','));
        };
        const quint64 before = StatementTranslations();
        auto even = session->Prepare(QStringLiteral("select id from oc where grp = 'EVEN' order by id"));
        auto odd = session->Prepare(QStringLiteral("select id from oc where grp = 'ODD' order by id"));
        auto none = session->Prepare(QStringLiteral("select id from oc where grp = 'NONE' order by id"));
        even->Execute();
        odd->Execute();
        none->Execute();
        QVERIFY(even->Next());
        QVERIFY(odd->Next());
        QCOMPARE(even->Row().at(0).toString(), QStringLiteral("2"));
        QCOMPARE(odd->Row().at(0).toString(), QStringLiteral("1"));
        QCOMPARE(ids(*odd), QStringLiteral("3,5"));
        QCOMPARE(ids(*even), QStringLiteral("4,6"));
        QCOMPARE(ids(*none), QString());
        // the first text translated, the second with its probe, the third not at all
        QCOMPARE(StatementTranslations() - before, quint64(3));
        // executed again with the statement's own values
        even->Execute();
        QCOMPARE(ids(*even), QStringLiteral("2,4,6"));

        auto other = DemoSession(db);
        QCOMPARE(QueryText(*other, QStringLiteral("select count(*) from oc where grp = 'ODD'")), QStringLiteral("3"));
    }
};

BRENVO_TEST(tst_LiteralStatements)
#include "tst_LiteralStatements.moc"
