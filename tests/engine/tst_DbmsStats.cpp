#include "TestRegistry.h"

#include "EngineTestUtil.h"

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

QString TableStats(TSession &s, const char *table)
{
    return QueryText(
        s, QStringLiteral(
               "select num_rows, nvl2(last_analyzed, 'Y', 'N'), sign(blocks), sign(avg_row_len) "
               "from user_tables where table_name = '%1'")
               .arg(QLatin1String(table)));
}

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
