#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

using namespace engine;
using namespace enginetest;

namespace {

// An order table that keeps an audit note and a checksum out of the application's sight.
const QStringList kOrders = {
    "create table orders (id number primary key, item varchar2(20), note varchar2(30) invisible, "
    "qty number default 1, checksum number invisible default 7)",
    "insert into orders values (1, 'bolt', 10)",
    "insert into orders (id, item, note, qty) values (2, 'nut', 'rush', 5)",
    "commit"};

// Documents of which two are archived.
const QStringList kDocs = {
    "create table docs (id number primary key, title varchar2(20)) row archival",
    "insert into docs values (1, 'one')",
    "insert into docs values (2, 'two')",
    "insert into docs values (3, 'three')",
    "insert into docs values (4, 'four')",
    "update docs set ora_archive_state = '1' where id in (2, 4)",
    "commit"};

} // namespace

class tst_HiddenColumns : public QObject {
    Q_OBJECT
private slots:
    // An INVISIBLE column is left out wherever the table's columns are taken as a whole, and is
    // there whenever it is named.
    void invisible_columns_only_when_named_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("rows");
        QTest::newRow("star") << QStringList{} << "select * from orders order by id" << "1|bolt|10\n2|nut|5";
        QTest::newRow("alias star") << QStringList{} << "select o.* from orders o where id = 2" << "2|nut|5";
        QTest::newRow("named, defaults filled")
            << QStringList{} << "select id, note, checksum from orders order by id" << "1||7\n2|rush|7";
        QTest::newRow("values without columns take the visible ones")
            << QStringList{"insert into orders values (3, 'washer', 2)"} << "select id, item, qty, checksum from orders where id = 3"
            << "3|washer|2|7";
        QTest::newRow("insert select star")
            << QStringList{"create table orders_copy (id number, item varchar2(20), qty number)",
                           "insert into orders_copy select * from orders"}
            << "select count(*), sum(qty) from orders_copy" << "2|15";
        QTest::newRow("create table as select star")
            << QStringList{"create table orders_ctas as select * from orders"}
            << "select column_name from user_tab_cols where table_name = 'ORDERS_CTAS' order by internal_column_id"
            << "ID\nITEM\nQTY";
        QTest::newRow("view of star")
            << QStringList{"create view orders_v as select * from orders"}
            << "select column_name from user_tab_columns where table_name = 'ORDERS_V' order by column_id" << "ID\nITEM\nQTY";
        QTest::newRow("insert all without columns")
            << QStringList{"insert all into orders values (id, item, qty) select 4 id, 'pin' item, 9 qty from dual"}
            << "select id, item, qty, checksum from orders where id = 4" << "4|pin|9|7";
        QTest::newRow("merge insert without columns")
            << QStringList{"merge into orders o using (select 5 id from dual) s on (o.id = s.id) "
                           "when not matched then insert values (s.id, 'rivet', 3)"}
            << "select id, item, qty, note from orders where id = 5" << "5|rivet|3|";
        QTest::newRow("update by name") << QStringList{"update orders set checksum = 99 where id = 1"}
                                        << "select checksum from orders where id = 1" << "99";
        QTest::newRow("rowtype record")
            << QStringList{"create table rec_out (fields varchar2(200))",
                           "declare r orders%rowtype; begin select * into r from orders where id = 2; "
                           "insert into rec_out values (r.id || ',' || r.item || ',' || r.qty); "
                           "r.id := 6; insert into orders values r; end;"}
            << "select (select fields from rec_out) || '/' || note || '/' || checksum from orders where id = 6" << "2,nut,5//7";
        QTest::newRow("made visible") << QStringList{"alter table orders modify (note visible)"}
                                      << "select * from orders where id = 2" << "2|nut|5|rush";
        QTest::newRow("made invisible") << QStringList{"alter table orders modify item invisible"}
                                        << "select * from orders where id = 2" << "2|5";
    }
    void invisible_columns_only_when_named()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, query);
        QFETCH(QString, rows);
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, kOrders), QString());
        QCOMPARE(FirstError(*s, statements), QString());
        QCOMPARE(QueryText(*s, query), rows);
    }

    // A reference to the record's invisible field fails to compile, as the record has none.
    void rowtype_has_no_invisible_field()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, kOrders), QString());
        QCOMPARE(FirstError(*s, {"declare r orders%rowtype; begin r.note := 'x'; end;"}), QStringLiteral("ORA-06550"));
        QCOMPARE(FirstError(*s, {"insert into orders values (7, 'x', 'note', 1)"}), QStringLiteral("ORA-00913"));
    }

    // A column made visible again comes after every other one; the dictionary numbers the visible
    // columns in that order and keeps the stored order in INTERNAL_COLUMN_ID.
    void visibility_changes_reorder_the_columns()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, {"create table tbl (m number, i number, l number, e number)",
                                 "insert into tbl values (1, 2, 3, 4)",
                                 "alter table tbl modify (l invisible, e invisible)",
                                 "alter table tbl add dd number default 5"}),
                 QString());
        const QString cols = "select column_name, column_id, hidden_column, user_generated, internal_column_id "
                             "from user_tab_cols where table_name = 'TBL' order by internal_column_id";
        QCOMPARE(QueryText(*s, cols), QStringLiteral("M|1|NO|YES|1\nI|2|NO|YES|2\nL||YES|YES|3\nE||YES|YES|4\nDD|3|NO|YES|5"));
        QCOMPARE(QueryText(*s, "select column_name, column_id from user_tab_columns where table_name = 'TBL' "
                               "order by column_name"),
                 QStringLiteral("DD|3\nE|\nI|2\nL|\nM|1"));
        QCOMPARE(FirstError(*s, {"alter table tbl modify (l visible, e visible)", "alter table tbl add z number default 6"}), QString());
        QCOMPARE(QueryText(*s, "select * from tbl"), QStringLiteral("1|2|5|3|4|6"));
        QCOMPARE(QueryText(*s, "select listagg(column_name, ',') within group (order by column_id) from user_tab_columns "
                               "where table_name = 'TBL'"),
                 QStringLiteral("M,I,DD,L,E,Z"));
        QCOMPARE(QueryText(*s, "select count(*) from user_tab_cols where table_name = 'TBL' and hidden_column = 'YES'"),
                 QStringLiteral("0"));
        // the order survives a rebuild of the table (a constraint added)
        QCOMPARE(FirstError(*s, {"alter table tbl modify (m not null)"}), QString());
        QCOMPARE(QueryText(*s, "select * from tbl"), QStringLiteral("1|2|5|3|4|6"));
        // and a dropped column closes the gap
        QCOMPARE(FirstError(*s, {"alter table tbl drop column i"}), QString());
        QCOMPARE(QueryText(*s, "select listagg(column_name || column_id, ',') within group (order by column_id) "
                               "from user_tab_columns where table_name = 'TBL'"),
                 QStringLiteral("M1,DD2,L3,E4,Z5"));
    }

    // Tables of each kind side by side in one query: the columns of a table with an invisible
    // column, or one made visible again, are numbered afresh; the others keep their stored
    // numbers, gaps of hidden columns included, whatever the other tables of the query hold.
    void column_ids_per_table_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("rows");
        const QString tables = "table_name in ('T_PLAIN', 'T_INV', 'T_BACK', 'T_STATS', 'T_UNUSED')";
        QTest::newRow("tab_columns by table")
            << "select table_name, listagg(column_name || column_id, ',') within group (order by column_id, column_name) "
               "from user_tab_columns where " + tables + " group by table_name order by 1"
            << "T_BACK|B1,C2,A3\nT_INV|A1,C2,B\nT_PLAIN|A1,B2,C3\nT_STATS|A1,B2,C3,D5\nT_UNUSED|A1,C2,D3";
        QTest::newRow("tab_cols with internal ids")
            << "select table_name, listagg(internal_column_id || '=' || column_id, ',') within group (order by internal_column_id) "
               "from user_tab_cols where " + tables + " group by table_name order by 1"
            << "T_BACK|1=3,2=1,3=2\nT_INV|1=1,2=,3=2\nT_PLAIN|1=1,2=2,3=3\nT_STATS|1=1,2=2,3=3,4=,5=5\nT_UNUSED|1=1,2=2,3=3";
        QTest::newRow("one column of every table")
            << "select table_name, column_id from all_tab_columns where owner = user and column_name = 'C' and " + tables +
                   " order by 1"
            << "T_BACK|2\nT_INV|2\nT_PLAIN|3\nT_STATS|3\nT_UNUSED|2";
        QTest::newRow("one table by name")
            << "select column_name, column_id from all_tab_columns where owner = 'DEMO' and table_name = 'T_STATS' "
               "order by column_id"
            << "A|1\nB|2\nC|3\nD|5";
        QTest::newRow("joined with the comments")
            << "select c.table_name, c.column_name, c.column_id, m.comments from user_tab_columns c, user_col_comments m "
               "where m.table_name = c.table_name and m.column_name = c.column_name and c.column_name in ('A', 'D') and c." +
                   tables + " order by 1, 2"
            << "T_BACK|A|3|last\nT_INV|A|1|\nT_PLAIN|A|1|\nT_STATS|A|1|\nT_STATS|D|5|\nT_UNUSED|A|1|\nT_UNUSED|D|3|";
    }
    void column_ids_per_table()
    {
        QFETCH(QString, query);
        QFETCH(QString, rows);
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, {"create table t_plain (a number, b number, c number)",
                                 "create table t_unused (a number, b number, c number, d number)",
                                 "alter table t_unused set unused column b",
                                 "create table t_inv (a number, b number invisible, c number)",
                                 "create table t_back (a number, b number, c number)",
                                 "alter table t_back modify (a invisible)", "alter table t_back modify (a visible)",
                                 "comment on column t_back.a is 'last'",
                                 "create table t_stats (a number, b number, c number)",
                                 "declare n varchar2(128); begin n := dbms_stats.create_extended_stats(user, 'T_STATS', '(a, b)'); end;",
                                 "alter table t_stats add d number"}),
                 QString());
        QCOMPARE(QueryText(*s, query), rows);
    }

    void every_column_invisible_is_refused_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("error");
        QTest::newRow("create") << QStringList{"create table t1 (a number invisible, b number invisible)"} << "ORA-54039";
        QTest::newRow("modify the last visible")
            << QStringList{"create table t1 (a number, b number invisible)", "alter table t1 modify a invisible"} << "ORA-54039";
        QTest::newRow("modify both") << QStringList{"create table t1 (a number, b number)", "alter table t1 modify (a invisible, b invisible)"}
                                     << "ORA-54039";
        QTest::newRow("one stays visible") << QStringList{"create table t1 (a number, b number)", "alter table t1 modify (a invisible)"}
                                           << "";
    }
    void every_column_invisible_is_refused()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, error);
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, statements), error);
    }

    // With ROW ARCHIVAL, queries and DML see only the active rows ('0') unless the session asks
    // for all of them.
    void row_archival_visibility_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("rows");
        const QString all = "alter session set row archival visibility = all";
        QTest::newRow("active rows only") << QStringList{} << "select id from docs order by id" << "1\n3";
        QTest::newRow("all rows") << QStringList{all} << "select id from docs order by id" << "1\n2\n3\n4";
        QTest::newRow("active again") << QStringList{all, "alter session set row archival visibility = active"}
                                      << "select id from docs order by id" << "1\n3";
        QTest::newRow("star leaves the state out") << QStringList{} << "select * from docs where id = 1" << "1|one";
        QTest::newRow("state by name") << QStringList{all} << "select id, ora_archive_state from docs order by id"
                                       << "1|0\n2|1\n3|0\n4|1";
        QTest::newRow("by key") << QStringList{} << "select count(*) from docs where id = 2" << "0";
        QTest::newRow("update changes active rows")
            << QStringList{"update docs set title = 'upd'", all} << "select id, title from docs order by id"
            << "1|upd\n2|two\n3|upd\n4|four";
        QTest::newRow("delete removes active rows") << QStringList{"delete from docs", all} << "select id from docs order by id"
                                                    << "2\n4";
        QTest::newRow("restored row") << QStringList{all, "update docs set ora_archive_state = 0 where id = 2",
                                                     "alter session set row archival visibility = active"}
                                      << "select id, ora_archive_state from docs order by id" << "1|0\n2|0\n3|0";
        QTest::newRow("insert is active") << QStringList{"insert into docs (id, title) values (5, 'five')"}
                                          << "select id, ora_archive_state from docs where id > 3" << "5|0";
        QTest::newRow("outer join keeps the outer rows")
            << QStringList{"create table refs (id number)", "insert into refs values (1)", "insert into refs values (2)"}
            << "select r.id, d.title from refs r left join docs d on d.id = r.id order by r.id" << "1|one\n2|";
        QTest::newRow("subquery") << QStringList{} << "select count(*) from dual where exists (select 1 from docs where id = 4)"
                                  << "0";
        QTest::newRow("view") << QStringList{"create view docs_v as select id from docs"} << "select count(*) from docs_v" << "2";
        QTest::newRow("view under all") << QStringList{"create view docs_v as select id from docs", all}
                                        << "select count(*) from docs_v" << "4";
        QTest::newRow("merge matches active rows")
            << QStringList{"merge into docs d using (select 3 id from dual union all select 4 from dual) s on (d.id = s.id) "
                           "when matched then update set title = 'm' "
                           "when not matched then insert (id, title) values (s.id + 10, 'new')",
                           all}
            << "select id, title from docs order by id" << "1|one\n2|two\n3|m\n4|four\n14|new";
        QTest::newRow("pl/sql cursor loop")
            << QStringList{"create table seen (n number)",
                           "declare n number := 0; begin for r in (select * from docs) loop n := n + r.id; end loop; "
                           "insert into seen values (n); end;"}
            << "select n from seen" << "4";
        QTest::newRow("dictionary") << QStringList{}
                                    << "select column_name, hidden_column, user_generated, data_type, data_length, column_id "
                                       "from user_tab_cols where table_name = 'DOCS' order by internal_column_id"
                                    << "ID|NO|YES|NUMBER|22|1\nTITLE|NO|YES|VARCHAR2|20|2\nORA_ARCHIVE_STATE|YES|NO|VARCHAR2|4000|";
        QTest::newRow("tab_columns leaves it out")
            << QStringList{} << "select count(*) from user_tab_columns where table_name = 'DOCS'" << "2";
        QTest::newRow("no row archival") << QStringList{"alter table docs no row archival"}
                                         << "select count(*), (select count(*) from user_tab_cols where table_name = 'DOCS') "
                                            "from docs"
                                         << "4|2";
    }
    void row_archival_visibility()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, query);
        QFETCH(QString, rows);
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, kDocs), QString());
        QCOMPARE(FirstError(*s, statements), QString());
        QCOMPARE(QueryText(*s, query), rows);
    }

    // The setting is the session's and is read when a statement runs: a statement prepared before
    // the change follows it, and another session keeps its own.
    void row_archival_visibility_per_session()
    {
        auto db = TDatabase::OpenMemory();
        auto s = DemoSession(db);
        auto other = DemoSession(db);
        QCOMPARE(FirstError(*s, kDocs), QString());
        auto count = s->Prepare(QStringLiteral("select count(*) from docs"));
        const auto run = [&count]() {
            count->Execute();
            return count->Next() ? count->Row().value(0).toString() : QString();
        };
        QCOMPARE(run(), QStringLiteral("2"));
        QCOMPARE(FirstError(*s, {"alter session set row archival visibility = all"}), QString());
        QCOMPARE(run(), QStringLiteral("4"));
        QCOMPARE(QueryText(*other, "select count(*) from docs"), QStringLiteral("2"));
        QCOMPARE(FirstError(*other, {"delete from docs"}), QString());
        QCOMPARE(QueryText(*other, "select count(*) from docs"), QStringLiteral("0"));
        QCOMPARE(FirstError(*other, {"commit"}), QString());
        QCOMPARE(run(), QStringLiteral("2"));
    }

    // ROW ARCHIVAL on a table with rows makes every row active; errors for the wrong state.
    void row_archival_of_an_existing_table()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, {"create table t (a number)", "insert into t values (1)", "insert into t values (2)",
                                 "alter table t row archival"}),
                 QString());
        QCOMPARE(QueryText(*s, "select a, ora_archive_state from t order by a"), QStringLiteral("1|0\n2|0"));
        QCOMPARE(FirstError(*s, {"alter table t row archival"}), QStringLiteral("ORA-01430"));
        QCOMPARE(FirstError(*s, {"alter session set row archival visibility = none"}), QStringLiteral("ORA-02248"));
        QCOMPARE(FirstError(*s, {"alter table t no row archival"}), QString());
        QCOMPARE(FirstError(*s, {"select ora_archive_state from t"}), QStringLiteral("ORA-00904"));
        QCOMPARE(FirstError(*s, {"alter table t no row archival"}), QStringLiteral("ORA-00904"));
        // CREATE TABLE .. ROW ARCHIVAL AS SELECT: the rows copied are active
        QCOMPARE(FirstError(*s, {"create table t2 row archival as select level n from dual connect by level <= 3"}), QString());
        QCOMPARE(QueryText(*s, "select count(*), min(ora_archive_state), max(ora_archive_state) from t2"), QStringLiteral("3|0|0"));
        QCOMPARE(QueryText(*s, "select * from t2 where n = 2"), QStringLiteral("2"));
    }

    // The table's DDL keeps the column invisible.
    void metadata_ddl_keeps_invisible()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, kOrders), QString());
        const QString ddl = QueryText(*s, "select dbms_metadata.get_ddl('TABLE', 'ORDERS') from dual");
        QVERIFY2(ddl.contains(QStringLiteral("\"NOTE\" VARCHAR2(30) INVISIBLE")), qPrintable(ddl));
        QVERIFY2(ddl.contains(QStringLiteral("\"CHECKSUM\" NUMBER INVISIBLE DEFAULT 7")), qPrintable(ddl));
        QVERIFY2(!ddl.contains(QStringLiteral("\"ITEM\" VARCHAR2(20) INVISIBLE")), qPrintable(ddl));
        QCOMPARE(FirstError(*s, {"drop table orders purge", ddl}), QString());
        QCOMPARE(QueryText(*s, "select column_name from user_tab_cols where table_name = 'ORDERS' and hidden_column = 'YES' "
                               "order by 1"),
                 QStringLiteral("CHECKSUM\nNOTE"));
    }
};

BRENVO_TEST(tst_HiddenColumns)
#include "tst_HiddenColumns.moc"
