#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace engine;
using namespace enginetest;

namespace
{

// A table whose columns hold numbers, text and dates with NULLs among them, and an index.
void BuildStatsFixture(TSession &s)
{
    QCOMPARE(RunAll(s, {"create table st (id number(6) primary key, name varchar2(20), born date, "
                        "score number(5,2))",
                        "insert into st values (1, 'ann', date '2001-02-03', 12.5)",
                        "insert into st values (2, 'bob', null, 3)",
                        "insert into st values (3, 'ann', date '1999-12-31', null)",
                        "insert into st values (4, null, null, null)",
                        "create index st_name_ix on st(name)", "commit"}),
             0);
}

// Customers whose state and country go together, with names in mixed case.
const QStringList kCustomers = {
    "create table cust (id number primary key, state varchar2(10), country number, name varchar2(20), "
    "twice as (id * 2) virtual, note clob)",
    "insert into cust (id, state, country, name) values (1, 'CA', 1, 'ann')",
    "insert into cust (id, state, country, name) values (2, 'CA', 1, 'Ann')",
    "insert into cust (id, state, country, name) values (3, 'TX', 2, 'Cy')",
    "insert into cust (id, state, country, name) values (4, 'TX', null, null)", "commit"};

// The extension's column, as the session finds it through CREATE_EXTENDED_STATS called from a
// query (as scripts call it).
QString CreateExtension(TSession &s, const QString &extension)
{
    return QueryText(s, QStringLiteral("select dbms_stats.create_extended_stats(user, 'CUST', :1) from dual"), {extension});
}

QString TableStats(TSession &s, const char *table)
{
    return QueryText(
        s, QStringLiteral(
               "select num_rows, nvl2(last_analyzed, 'Y', 'N'), sign(blocks), sign(avg_row_len) "
               "from user_tables where table_name = '%1'")
               .arg(QLatin1String(table)));
}

// The lines of a column usage report (REPORT_COL_USAGE) or an extensions report
// (CREATE_EXTENDED_STATS) without their numbers and padding: "STATE:EQ;(STATE, COUNTRY):FILTER".
QString ReportLines(const QString &report)
{
    QStringList lines;
    static const QRegularExpression line(QStringLiteral("^\\d+\\. (.+?)\\s*: (.+)$"), QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(report); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        lines << m.captured(1) + QLatin1Char(':') + m.captured(2);
    }
    return lines.join(QLatin1Char(';'));
}

QString CustomerUsage(TSession &s)
{
    return ReportLines(QueryText(s, QStringLiteral("select dbms_stats.report_col_usage(user, 'CUST') from dual")));
}

const QString kOrders = QStringLiteral("create table ord (oid number primary key, cust_id number, amount number)");

} // namespace

// DBMS_STATS reads the data into the dictionary's statistics, deletes them and keeps locked ones.
class tst_DbmsStats : public QObject
{
    Q_OBJECT
private slots:
    void gather_fills_column_statistics_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>(
            "expected"); // NUM_DISTINCT|NUM_NULLS|LOW_VALUE|HIGH_VALUE|DENSITY
        // Oracle's internal forms: NUMBER bytes, the seven DATE bytes, the string's bytes.
        QTest::newRow("number key") << "ID"
                                    << "4|0|C102|C105|0.25";
        QTest::newRow("text with a null") << "NAME"
                                          << "2|1|616E6E|626F62|0.5";
        QTest::newRow("dates") << "BORN"
                               << "2|2|77C70C1F010101|78650203010101|0.5";
        QTest::newRow("decimal") << "SCORE"
                                 << "2|2|C104|C10D33|0.5";
    }

    void gather_fills_column_statistics()
    {
        QFETCH(QString, column);
        QFETCH(QString, expected);
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        BuildStatsFixture(*demo);
        QCOMPARE(
            RunAll(*demo, {"begin dbms_stats.gather_table_stats(ownname => user, tabname => 'st', "
                           "estimate_percent => dbms_stats.auto_sample_size, method_opt => 'FOR "
                           "ALL COLUMNS SIZE AUTO', "
                           "cascade => true); end;"}),
            0);
        QCOMPARE(
            QueryText(*demo,
                      QStringLiteral(
                          "select num_distinct, num_nulls, rawtohex(low_value), "
                          "rawtohex(high_value), density "
                          "from user_tab_columns where table_name = 'ST' and column_name = '%1'")
                          .arg(column)),
            expected);
        QCOMPARE(
            QueryText(
                *demo,
                QStringLiteral(
                    "select sample_size, nvl2(last_analyzed, 'Y', 'N'), sign(avg_col_len) from "
                    "user_tab_cols where table_name = 'ST' and column_name = '%1'")
                    .arg(column)),
            QStringLiteral("4|Y|1"));
    }

    void gather_fills_table_and_index_statistics()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        BuildStatsFixture(*demo);
        QCOMPARE(TableStats(*demo, "ST"), QStringLiteral("|N||"));
        QCOMPARE(RunAll(*demo, {"call dbms_stats.gather_table_stats('DEMO', 'ST')"}), 0);
        QCOMPARE(TableStats(*demo, "ST"), QStringLiteral("4|Y|1|1"));
        QCOMPARE(QueryText(*demo, "select global_stats, empty_blocks, chain_cnt from user_tables "
                                  "where table_name = 'ST'"),
                 QStringLiteral("YES|0|0"));
        // the index holds the rows whose key is not NULL
        QCOMPARE(
            QueryText(
                *demo,
                "select num_rows, distinct_keys, sign(leaf_blocks), nvl2(last_analyzed, 'Y', 'N') "
                "from user_indexes where index_name = 'ST_NAME_IX'"),
            QStringLiteral("3|2|1|Y"));
        // one index on its own, after the data changed
        QCOMPARE(RunAll(*demo, {"insert into st values (5, 'cy', null, null)", "commit",
                                "begin dbms_stats.gather_index_stats(user, 'ST_NAME_IX'); end;"}),
                 0);
        QCOMPARE(
            QueryText(
                *demo,
                "select num_rows, distinct_keys from user_indexes where index_name = 'ST_NAME_IX'"),
            QStringLiteral("4|3"));
        QCOMPARE(TableStats(*demo, "ST"), QStringLiteral("4|Y|1|1"));
    }

    void gather_schema_stats_covers_every_table()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        BuildStatsFixture(*demo);
        QCOMPARE(RunAll(*demo, {"begin dbms_stats.gather_schema_stats('DEMO'); end;"}), 0);
        QCOMPARE(QueryText(*demo, "select count(*) from user_tables where last_analyzed is null"),
                 QStringLiteral("0"));
        QCOMPARE(QueryText(*demo, "select count(*) from user_tables t where num_rows <> "
                                  "case table_name when 'EMP' then (select count(*) from emp) "
                                  "when 'DEPT' then (select count(*) from dept) "
                                  "when 'PROJECT' then (select count(*) from project) else 4 end"),
                 QStringLiteral("0"));
        QCOMPARE(RunAll(*demo, {"begin dbms_stats.delete_schema_stats('DEMO'); end;"}), 0);
        QCOMPARE(QueryText(*demo, "select count(*) from user_tables where num_rows is not null or "
                                  "last_analyzed is not null"),
                 QStringLiteral("0"));
        QCOMPARE(QueryText(*demo,
                           "select count(*) from user_tab_columns where num_distinct is not null"),
                 QStringLiteral("0"));
    }

    void delete_routines_remove_what_they_name()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        BuildStatsFixture(*demo);
        QCOMPARE(RunAll(*demo, {"begin dbms_stats.gather_table_stats(user, 'ST'); end;",
                                "begin dbms_stats.delete_column_stats(user, 'ST', 'NAME'); end;"}),
                 0);
        QCOMPARE(QueryText(*demo, "select column_name, num_distinct from user_tab_columns where "
                                  "table_name = 'ST' order by column_id"),
                 QStringLiteral("ID|4\nNAME|\nBORN|2\nSCORE|2"));
        QCOMPARE(RunAll(*demo, {"begin dbms_stats.delete_index_stats(user, 'ST_NAME_IX'); end;"}),
                 0);
        QCOMPARE(
            QueryText(*demo, "select num_rows from user_indexes where index_name = 'ST_NAME_IX'"),
            QString());
        QCOMPARE(TableStats(*demo, "ST"), QStringLiteral("4|Y|1|1"));
        // the table's own figures, keeping those of its columns
        QCOMPARE(RunAll(*demo, {"begin dbms_stats.delete_table_stats(user, 'ST', cascade_columns "
                                "=> false); end;"}),
                 0);
        QCOMPARE(TableStats(*demo, "ST"), QStringLiteral("|N||"));
        QCOMPARE(QueryText(*demo, "select num_distinct from user_tab_columns where table_name = "
                                  "'ST' and column_name = 'ID'"),
                 QStringLiteral("4"));
        QCOMPARE(RunAll(*demo, {"begin dbms_stats.delete_table_stats(user, 'ST'); end;"}), 0);
        QCOMPARE(
            QueryText(*demo,
                      "select count(num_distinct) from user_tab_columns where table_name = 'ST'"),
            QStringLiteral("0"));
    }

    void locked_statistics_stay()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        BuildStatsFixture(*demo);
        QCOMPARE(RunAll(*demo, {"begin dbms_stats.gather_table_stats(user, 'ST'); end;",
                                "begin dbms_stats.lock_table_stats(user, 'ST'); end;",
                                "insert into st values (5, 'cy', null, null)", "commit"}),
                 0);
        QString message;
        QCOMPARE(RunAll(*demo, {"begin dbms_stats.gather_table_stats(user, 'ST'); end;"}, nullptr,
                        &message),
                 20005);
        QVERIFY2(message.startsWith(
                     QLatin1String("ORA-20005: object statistics are locked (stattype = ALL)")),
                 qPrintable(message));
        QCOMPARE(RunAll(*demo, {"begin dbms_stats.delete_table_stats(user, 'ST'); end;"}), 20005);
        QCOMPARE(RunAll(*demo, {"begin dbms_stats.gather_index_stats(user, 'ST_NAME_IX'); end;"}),
                 20005);
        QCOMPARE(RunAll(*demo, {"begin dbms_stats.delete_column_stats(user, 'ST', 'ID'); end;"}),
                 20005);
        // a schema's gathering passes over the locked table
        QCOMPARE(RunAll(*demo, {"begin dbms_stats.gather_schema_stats(user); end;"}), 0);
        QCOMPARE(TableStats(*demo, "ST"), QStringLiteral("4|Y|1|1"));
        QCOMPARE(QueryText(*demo, "select num_distinct from user_tab_columns where table_name = "
                                  "'ST' and column_name = 'ID'"),
                 QStringLiteral("4"));
        // FORCE overrides the lock; unlocking allows the usual routines again
        QCOMPARE(
            RunAll(*demo, {"begin dbms_stats.gather_table_stats(user, 'ST', force => true); end;"}),
            0);
        QCOMPARE(TableStats(*demo, "ST"), QStringLiteral("5|Y|1|1"));
        QCOMPARE(RunAll(*demo, {"begin dbms_stats.unlock_table_stats(user, 'ST'); end;",
                                "begin dbms_stats.delete_table_stats(user, 'ST'); end;"}),
                 0);
        QCOMPARE(TableStats(*demo, "ST"), QStringLiteral("|N||"));
        // a schema lock covers each table
        QCOMPARE(RunAll(*demo, {"begin dbms_stats.lock_schema_stats(user); end;"}), 0);
        QCOMPARE(RunAll(*demo, {"begin dbms_stats.gather_table_stats(user, 'EMP'); end;"}), 20005);
        QCOMPARE(RunAll(*demo, {"begin dbms_stats.unlock_schema_stats(user); end;",
                                "begin dbms_stats.gather_table_stats(user, 'EMP'); end;"}),
                 0);
    }

    void gathering_commits_the_open_transaction()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        BuildStatsFixture(*demo);
        QCOMPARE(
            RunAll(*demo, {"insert into st values (5, 'cy', null, null)",
                           "begin dbms_stats.gather_table_stats(user, 'ST'); end;", "rollback"}),
            0);
        QCOMPARE(QueryText(*demo, "select count(*) from st"), QStringLiteral("5"));
        QCOMPARE(TableStats(*demo, "ST"), QStringLiteral("5|Y|1|1"));
    }

    // An extension is a hidden virtual column: the dictionary lists it, SELECT * and INSERT
    // without columns do not see it, and gathering fills its statistics from the rows.
    void extended_stats_make_a_hidden_column_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("shown");       // USER_STAT_EXTENSIONS.EXTENSION
        QTest::addColumn<QString>("column");      // DATA_TYPE|HIDDEN|VIRTUAL|USER_GENERATED|COLUMN_ID|DATA_DEFAULT
        QTest::addColumn<QString>("statistics");  // NUM_DISTINCT|NUM_NULLS after gathering
        QTest::newRow("column group") << "(state, country)" << "(\"STATE\",\"COUNTRY\")"
                                      << "NUMBER|YES|YES|NO||SYS_OP_COMBINED_HASH(\"STATE\",\"COUNTRY\")" << "3|0";
        QTest::newRow("quoted names, blanks") << "( \"STATE\" ,  Country )" << "(\"STATE\",\"COUNTRY\")"
                                              << "NUMBER|YES|YES|NO||SYS_OP_COMBINED_HASH(\"STATE\",\"COUNTRY\")" << "3|0";
        QTest::newRow("expression") << "(upper(name))" << "(UPPER(\"NAME\"))" << "VARCHAR2|YES|YES|NO||UPPER(\"NAME\")" << "2|1";
        QTest::newRow("expression with a literal") << "(state || '-' || name)" << "(\"STATE\" || '-' || \"NAME\")"
                                                   << "VARCHAR2|YES|YES|NO||\"STATE\" || '-' || \"NAME\"" << "4|0";
    }
    void extended_stats_make_a_hidden_column()
    {
        QFETCH(QString, extension);
        QFETCH(QString, shown);
        QFETCH(QString, column);
        QFETCH(QString, statistics);
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, kCustomers), QString());
        const QString name = CreateExtension(*s, extension);
        QCOMPARE(name.size(), 30);
        QVERIFY2(name.startsWith(QLatin1String("SYS_STU")), qPrintable(name));
        QCOMPARE(QueryText(*s, "select extension_name || '|' || extension || '|' || creator || '|' || droppable "
                               "from user_stat_extensions where table_name = 'CUST'"),
                 name + QLatin1Char('|') + shown + QStringLiteral("|USER|YES"));
        QCOMPARE(QueryText(*s, "select owner || '.' || table_name from all_stat_extensions where extension_name = :1", {name}),
                 QStringLiteral("DEMO.CUST"));
        QCOMPARE(QueryText(*s, "select data_type, hidden_column, virtual_column, user_generated, column_id, data_default "
                               "from user_tab_cols where table_name = 'CUST' and column_name = :1", {name}),
                 column);
        QCOMPARE(QueryText(*s, "select count(*) from user_tab_columns where table_name = 'CUST' and column_name = :1", {name}),
                 QStringLiteral("0"));
        // the rows read and written as before
        QCOMPARE(QueryText(*s, "select * from cust where id = 1"), QStringLiteral("1|CA|1|ann|2|"));
        QCOMPARE(FirstError(*s, {"insert into cust values (5, 'NY', 3, 'dee', default, null)",
                                 "declare r cust%rowtype; begin select * into r from cust where id = 5; r.id := 6; "
                                 "insert into cust (id, state, country, name) values (r.id, r.state, r.country, r.name); end;",
                                 "delete from cust where id in (5, 6)"}),
                 QString());
        QCOMPARE(FirstError(*s, {"begin dbms_stats.gather_table_stats(user, 'CUST'); end;"}), QString());
        QCOMPARE(QueryText(*s, "select num_distinct, num_nulls from user_tab_cols where table_name = 'CUST' and column_name = :1", {name}),
                 statistics);
        // USER_TAB_COL_STATISTICS has a row for every column gathered, the extension's among them
        QCOMPARE(QueryText(*s, "select num_distinct || '|' || num_nulls || '|' || global_stats || '|' || histogram || '|' || scope "
                               "from user_tab_col_statistics where table_name = 'CUST' and column_name = :1", {name}),
                 statistics + QStringLiteral("|YES|NONE|SHARED"));
        QCOMPARE(QueryText(*s, "select count(*) from user_tab_cols c where table_name = 'CUST' and not exists (select 1 from "
                               "user_tab_col_statistics s where s.table_name = c.table_name and s.column_name = c.column_name "
                               "and decode(s.num_distinct, c.num_distinct, 1, 0) = 1 and decode(s.low_value, c.low_value, 1, 0) = 1 "
                               "and decode(s.last_analyzed, c.last_analyzed, 1, 0) = 1)"),
                 QStringLiteral("0"));
        // the same extension of the same table has the same name; SHOW_EXTENDED_STATS_NAME finds it
        QCOMPARE(QueryText(*s, "select dbms_stats.show_extended_stats_name('DEMO', 'cust', :1) from dual", {extension}), name);
    }

    // What DBMS_STATS refuses, with the table left as it was.
    void extended_stats_refused_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("code");
        QTest::newRow("twice") << "(country, state)" << 20007;
        QTest::newRow("twice, other spelling") << "(\"COUNTRY\",STATE)" << 20007;
        QTest::newRow("one column") << "(state)" << 20001;
        QTest::newRow("no parentheses") << "state, country" << 20001;
        QTest::newRow("unknown column") << "(state, nope)" << 20001;
        QTest::newRow("a column twice") << "(state, state)" << 20001;
        QTest::newRow("a virtual column") << "(state, twice)" << 20001;
        QTest::newRow("virtual column in an expression") << "(twice + 1)" << 20001;
        QTest::newRow("a LOB column") << "(state, note)" << 20001;
        QTest::newRow("an expression in a group") << "(state, upper(name))" << 20001;
        QTest::newRow("no column in the expression") << "(1 + 2)" << 20001;
        QTest::newRow("not deterministic") << "(id + dbms_random.value)" << 20001;
        QTest::newRow("unknown column in an expression") << "(lower(nope))" << 20001;
        QTest::newRow("text that ends the expression") << "(id) virtual, evil number, x as (1)" << 20001;
        QTest::newRow("comment that ends the statement") << "(id --)" << 20001;
        QTest::newRow("q-quoted literal") << "(state || q'{it's}')" << 20001;
    }
    void extended_stats_refused()
    {
        QFETCH(QString, extension);
        QFETCH(int, code);
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, kCustomers), QString());
        QVERIFY(!CreateExtension(*s, "(country, state)").isEmpty());
        const QString before = QueryText(*s, "select column_name from user_tab_cols where table_name = 'CUST' order by internal_column_id");
        QCOMPARE(RunAll(*s, {QStringLiteral("begin :x := dbms_stats.create_extended_stats(user, 'CUST', q'[%1]'); end;").arg(extension)}),
                 code);
        QCOMPARE(QueryText(*s, "select column_name from user_tab_cols where table_name = 'CUST' order by internal_column_id"), before);
        QCOMPARE(QueryText(*s, "select count(*) from user_stat_extensions"), QStringLiteral("1"));
    }

    // No table has more than 20 extensions, or a tenth of its columns when that is more.
    void extended_stats_are_limited_per_table()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, {"create table wide (a number, b number, c number)"}), QString());
        for (int i = 1; i <= 20; ++i) {
            QCOMPARE(RunAll(*s, {QStringLiteral("begin :x := dbms_stats.create_extended_stats(user, 'WIDE', '(a + %1)'); end;").arg(i)}), 0);
        }
        QCOMPARE(RunAll(*s, {"begin :x := dbms_stats.create_extended_stats(user, 'WIDE', '(a + 21)'); end;"}), 20008);
        QCOMPARE(QueryText(*s, "select count(*) from user_stat_extensions where table_name = 'WIDE'"), QStringLiteral("20"));
        // one dropped makes room for another
        QCOMPARE(RunAll(*s, {"begin dbms_stats.drop_extended_stats(user, 'WIDE', '(a + 1)'); end;",
                             "begin :x := dbms_stats.create_extended_stats(user, 'WIDE', '(a + 21)'); end;"}),
                 0);
    }

    // A column group or expression named in METHOD_OPT is made when the table lacks it and gathered
    // with the rest; gathering again makes nothing new.
    void method_opt_makes_the_extensions_it_names()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, kCustomers), QString());
        const QString gather = QStringLiteral("begin dbms_stats.gather_table_stats(user, 'CUST', method_opt => "
                                              "'for all columns size auto for columns size 254 (state, country) (upper(name))'); end;");
        QCOMPARE(FirstError(*s, {gather, gather}), QString());
        QCOMPARE(QueryText(*s, "select e.extension || '=' || c.num_distinct from user_stat_extensions e join user_tab_col_statistics c "
                               "on c.table_name = e.table_name and c.column_name = e.extension_name order by 1"),
                 QStringLiteral("(\"STATE\",\"COUNTRY\")=3\n(UPPER(\"NAME\"))=2"));
        QCOMPARE(RunAll(*s, {"begin :x := dbms_stats.create_extended_stats(user, 'CUST', '(upper(name))'); end;"}), 20007);
        QCOMPARE(RunAll(*s, {"begin dbms_stats.gather_table_stats(user, 'CUST', method_opt => 'for columns (state, nope)'); end;"}),
                 20001);
        QCOMPARE(QueryText(*s, "select count(*) from user_stat_extensions"), QStringLiteral("2"));
    }

    // DROP_EXTENDED_STATS takes the column away; an extension the table lacks is ORA-20000.
    void drop_extended_stats_removes_the_column()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, kCustomers), QString());
        const QString group = CreateExtension(*s, "(state, country)");
        const QString upper = CreateExtension(*s, "(upper(name))");
        QVERIFY(group != upper);
        QCOMPARE(FirstError(*s, {"begin dbms_stats.gather_table_stats(user, 'CUST'); end;",
                                 "begin dbms_stats.drop_extended_stats(user, 'CUST', '(STATE,COUNTRY)'); end;"}),
                 QString());
        QCOMPARE(QueryText(*s, "select extension_name from user_stat_extensions"), upper);
        QCOMPARE(QueryText(*s, "select count(*) from user_tab_cols where column_name = :1", {group}), QStringLiteral("0"));
        QCOMPARE(QueryText(*s, "select count(*) from cust"), QStringLiteral("4"));
        QCOMPARE(QueryText(*s, "select count(*) from user_tab_col_statistics where column_name like 'SYS\\_STU%' escape '\\'"),
                 QStringLiteral("1"));
        QCOMPARE(FirstError(*s, {"begin dbms_stats.drop_extended_stats(user, 'CUST', '(state, country)'); end;"}),
                 QStringLiteral("ORA-20000"));
        QCOMPARE(FirstError(*s, {"select dbms_stats.show_extended_stats_name(user, 'CUST', '(state, country)') from dual"}),
                 QStringLiteral("ORA-20000"));
        QCOMPARE(FirstError(*s, {"begin dbms_stats.drop_extended_stats(user, 'NOPE', '(a, b)'); end;"}), QStringLiteral("ORA-20000"));
        // the same extension can be made again
        QCOMPARE(CreateExtension(*s, "(state, country)"), group);
    }

    // Each hard-parsed statement records how its predicates use the columns of its tables, as
    // REPORT_COL_USAGE then shows them in the table's column order.
    void column_usage_records_what_predicates_use_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("usage");
        QTest::newRow("equality") << QStringList{"select * from cust where state = 'CA'"} << "STATE:EQ";
        QTest::newRow("equality with a bind") << QStringList{"select name from cust where :1 = id"} << "ID:EQ";
        QTest::newRow("range and between")
            << QStringList{"select * from cust where country > 1 and id between 1 and 3"} << "ID:RANGE;COUNTRY:RANGE";
        QTest::newRow("like and is null") << QStringList{"select * from cust where name like 'A%' or country is null"}
                                          << "COUNTRY:NULL;NAME:LIKE";
        QTest::newRow("in list") << QStringList{"select * from cust c where c.state in ('CA', 'TX')"} << "STATE:EQ";
        QTest::newRow("equality join") << QStringList{"select * from cust c join ord o on o.cust_id = c.id"} << "ID:EQ_JOIN";
        QTest::newRow("other join") << QStringList{"select * from cust c, ord o where o.cust_id > c.id"} << "ID:NONEQ_JOIN";
        QTest::newRow("correlated subquery")
            << QStringList{"select * from ord o where exists (select 1 from cust c where c.id = o.cust_id and c.state = 'TX')"}
            << "ID:EQ_JOIN;STATE:EQ";
        QTest::newRow("update and delete")
            << QStringList{"update cust set name = 'x' where country = 2", "delete from cust where name like 'z%'"}
            << "COUNTRY:EQ;NAME:LIKE";
        QTest::newRow("kinds add up over statements")
            << QStringList{"select * from cust where id = 1", "select * from cust where id < 3"} << "ID:EQ RANGE";
        QTest::newRow("a function of a column, a select list, GROUP BY outside the window")
            << QStringList{"select state, count(*) from cust where upper(name) = 'ANN' group by state, country"} << "";
        QTest::newRow("two columns of one row") << QStringList{"select * from cust where id = country"} << "";
        QTest::newRow("through a view: its columns stand for the table's, its own predicates count")
            << QStringList{"create view vc as select id, state st, country from cust where country = 1",
                           "select * from vc where st = 'CA' and id > 2"}
            << "ID:RANGE;STATE:EQ;COUNTRY:EQ";
        QTest::newRow("through a view of a view with a star")
            << QStringList{"create view v1 as select * from cust", "create view v2 as select c.id k, name from v1 c",
                           "select * from v2 where k = 3 and name like 'A%'"}
            << "ID:EQ;NAME:LIKE";
        QTest::newRow("a join through a view")
            << QStringList{"create view v1 as select * from cust", "select * from v1 a join ord o on o.cust_id = a.id"}
            << "ID:EQ_JOIN";
        QTest::newRow("a view's computed column stands for none")
            << QStringList{"create view v3 as select id * 2 dbl, state from cust", "select * from v3 where dbl = 4 and state = 'TX'"}
            << "STATE:EQ";
        QTest::newRow("update through a view") << QStringList{"create view v1 as select * from cust",
                                                             "update v1 set name = 'x' where country = 2"}
                                               << "COUNTRY:EQ";
    }
    void column_usage_records_what_predicates_use()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, usage);
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, kCustomers + QStringList{kOrders}), QString());
        QCOMPARE(CustomerUsage(*s), QString());
        for (const QString &statement : statements) {
            if (statement.contains(QLatin1String(":1"))) {
                QCOMPARE(QueryText(*s, statement, {1}), QStringLiteral("ann"));
            } else {
                QCOMPARE(FirstError(*s, {statement}), QString());
            }
        }
        QCOMPARE(CustomerUsage(*s), usage);
        const QString report = QueryText(*s, QStringLiteral("select dbms_stats.report_col_usage('demo', 'cust') from dual"));
        QVERIFY2(report.contains(QLatin1String("COLUMN USAGE REPORT FOR DEMO.CUST\n.................................\n")), qPrintable(report));
        QVERIFY(report.startsWith(QLatin1String("LEGEND:")));
    }

    // While SEED_COL_USAGE's window is open the columns used together are recorded as groups,
    // which the two-argument CREATE_EXTENDED_STATS makes extensions of, once.
    void column_groups_become_extensions()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        auto s = DemoSession(db);
        QCOMPARE(FirstError(*s, kCustomers + QStringList{kOrders}), QString());
        // before the window: the columns, no group
        QCOMPARE(FirstError(*s, {"select * from cust where state = 'CA' and country = 1"}), QString());
        QCOMPARE(CustomerUsage(*s), QStringLiteral("STATE:EQ;COUNTRY:EQ"));
        QCOMPARE(RunAll(*system, {"begin dbms_stats.seed_col_usage(null, null, 300); end;"}), 0);
        QCOMPARE(FirstError(*s, {"select * from cust where country = 2 and state = 'TX'",
                                 "select state, country, count(*) from cust group by state, country",
                                 "select * from cust c join ord o on o.cust_id = c.id and o.amount = c.country",
                                 "select * from cust where id = 1 or name = 'x'"}),
                 QString());
        QCOMPARE(CustomerUsage(*s), QStringLiteral("ID:EQ EQ_JOIN;STATE:EQ;COUNTRY:EQ EQ_JOIN;NAME:EQ;"
                                                   "(ID, COUNTRY):JOIN;(STATE, COUNTRY):FILTER GROUP_BY"));
        const QString made = QueryText(*s, QStringLiteral("select dbms_stats.create_extended_stats(user, 'CUST') from dual"));
        QVERIFY2(made.contains(QLatin1String("EXTENSIONS FOR DEMO.CUST")), qPrintable(made));
        QCOMPARE(ReportLines(made).replace(QRegularExpression(QStringLiteral("SYS_STU\\S+")), QStringLiteral("X")),
                 QStringLiteral("(ID, COUNTRY):X created;(STATE, COUNTRY):X created"));
        QCOMPARE(QueryText(*s, "select listagg(extension, ' ') within group (order by extension) from user_stat_extensions "
                               "where table_name = 'CUST'"),
                 QStringLiteral("(\"ID\",\"COUNTRY\") (\"STATE\",\"COUNTRY\")"));
        const QString again = QueryText(*s, QStringLiteral("select dbms_stats.create_extended_stats(user, 'CUST') from dual"));
        QCOMPARE(ReportLines(again).replace(QRegularExpression(QStringLiteral("SYS_STU\\S+")), QStringLiteral("X")),
                 QStringLiteral("(ID, COUNTRY):X exists;(STATE, COUNTRY):X exists"));
        QCOMPARE(QueryText(*s, "select count(*) from user_stat_extensions where table_name = 'CUST'"), QStringLiteral("2"));
        // the other table of the join has its group too
        QCOMPARE(ReportLines(QueryText(*s, QStringLiteral("select dbms_stats.report_col_usage(user, 'ORD') from dual"))),
                 QStringLiteral("CUST_ID:EQ_JOIN;AMOUNT:EQ_JOIN;(CUST_ID, AMOUNT):JOIN"));
    }

    // What was recorded stays with the database once the monitoring information is flushed.
    void column_usage_is_kept_with_the_database()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("usage.db"));
        {
            auto db = TDatabase::OpenFile(path);
            auto system = SystemSession(db);
            QCOMPARE(RunAll(*system, {"begin dbms_stats.seed_col_usage(null, null, 300); end;"}), 0);
            auto s = DemoSession(db);
            QCOMPARE(FirstError(*s, kCustomers), QString());
            QCOMPARE(FirstError(*s, {"select * from cust where state = 'CA' and name like 'a%'",
                                     "begin dbms_stats.flush_database_monitoring_info; end;",
                                     "select * from cust where state = 'TX' and id > 2"}),
                     QString());
            // a gathering flushes as well
            QCOMPARE(FirstError(*s, {"begin dbms_stats.gather_table_stats(user, 'CUST'); end;"}), QString());
        }
        auto db = TDatabase::OpenFile(path);
        auto s = DemoSession(db);
        QCOMPARE(CustomerUsage(*s), QStringLiteral("ID:RANGE;STATE:EQ;NAME:LIKE;(ID, STATE):FILTER;(STATE, NAME):FILTER"));
    }

    // What the statements used since the last flush is written when the database closes: a
    // reopened file reports it, on top of what a flush wrote before.
    void column_usage_is_written_at_close_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("usage");
        QTest::newRow("never flushed") << QStringList{"select * from cust where state = 'CA' and name like 'a%'"}
                                       << "STATE:EQ;NAME:LIKE";
        QTest::newRow("used again after a flush")
            << QStringList{"select * from cust where state = 'CA'",
                           "begin dbms_stats.flush_database_monitoring_info; end;",
                           "select * from cust where id > 2 and name is null"}
            << "ID:RANGE;STATE:EQ;NAME:NULL";
    }
    void column_usage_is_written_at_close()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, usage);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("usage.db"));
        {
            auto db = TDatabase::OpenFile(path);
            auto s = DemoSession(db);
            QCOMPARE(FirstError(*s, kCustomers), QString());
            QCOMPARE(FirstError(*s, statements), QString());
        }
        auto db = TDatabase::OpenFile(path);
        auto s = DemoSession(db);
        QCOMPARE(CustomerUsage(*s), usage);
    }

    void column_usage_refusals_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<int>("code");
        QTest::newRow("seeding without ANALYZE ANY") << "begin dbms_stats.seed_col_usage(null, null, 60); end;" << 20000;
        QTest::newRow("the report of another schema's table") << "declare r varchar2(4000); begin r := "
                                                                 "dbms_stats.report_col_usage('DEMO', 'EMP'); end;"
                                                              << 20000;
        QTest::newRow("the report of no table") << "declare r varchar2(4000); begin r := dbms_stats.report_col_usage(user, 'NOPE'); end;"
                                                << 20000;
        QTest::newRow("groups of another schema's table") << "declare r varchar2(4000); begin r := "
                                                             "dbms_stats.create_extended_stats('DEMO', 'EMP'); end;"
                                                          << 20000;
    }
    void column_usage_refusals()
    {
        QFETCH(QString, block);
        QFETCH(int, code);
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        QCOMPARE(RunAll(*system, {"create user scott identified by tiger", "grant create session, create table to scott"}), 0);
        auto scott = TSession::Logon(db, QStringLiteral("scott"), QStringLiteral("tiger"));
        QCOMPARE(RunAll(*scott, {block}), code);
        // a tuning set the engine does not keep, a window of no length
        QCOMPARE(RunAll(*system, {"begin dbms_stats.seed_col_usage('STS1', null, 60); end;"}), 13754);
        QCOMPARE(RunAll(*system, {"begin dbms_stats.seed_col_usage(null, null, null); end;"}), 20001);
    }

    void unknown_objects_and_missing_rights_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<int>("code");
        QTest::newRow("no such table")
            << "begin dbms_stats.gather_table_stats(user, 'NOPE'); end;" << 20000;
        QTest::newRow("no such index")
            << "begin dbms_stats.gather_index_stats(user, 'NOPE'); end;" << 20000;
        QTest::newRow("no such schema")
            << "begin dbms_stats.gather_schema_stats('NOBODY'); end;" << 20000;
        QTest::newRow("a view is no table")
            << "begin dbms_stats.gather_table_stats('DEMO', 'EMP_DEPT_V'); end;" << 20000;
        QTest::newRow("another schema without ANALYZE ANY")
            << "begin dbms_stats.gather_table_stats('DEMO', 'EMP'); end;" << 20000;
        QTest::newRow("lock another schema's table")
            << "begin dbms_stats.lock_table_stats('DEMO', 'EMP'); end;" << 20000;
    }

    void unknown_objects_and_missing_rights()
    {
        QFETCH(QString, block);
        QFETCH(int, code);
        auto db = TDatabase::OpenMemory();
        auto system = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(RunAll(*system, {"create user scott identified by tiger",
                                  "grant create session, create table to scott"}),
                 0);
        auto scott = TSession::Logon(db, QStringLiteral("scott"), QStringLiteral("tiger"));
        QCOMPARE(RunAll(*scott, {block}), code);
        // a DBA may gather another schema's tables
        QCOMPARE(RunAll(*system, {"begin dbms_stats.gather_table_stats('DEMO', 'EMP'); end;"}), 0);
        QCOMPARE(QueryText(*system, "select sign(num_rows) from dba_tables where owner = 'DEMO' "
                                    "and table_name = 'EMP'"),
                 QStringLiteral("1"));
    }
};

BRENVO_TEST(tst_DbmsStats)
#include "tst_DbmsStats.moc"
