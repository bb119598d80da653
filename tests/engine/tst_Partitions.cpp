#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace engine;
using namespace enginetest;

namespace {

int ErrorOf(TSession &session, const QString &sql)
{
    return RunAll(session, {sql});
}

// A sales table as sample schemas write it: range by date with TO_DATE bounds and MAXVALUE.
const QStringList kSales = {
    "CREATE TABLE sales (prod_id NUMBER(6) NOT NULL, cust_id NUMBER NOT NULL, time_id DATE NOT NULL, "
    "amount_sold NUMBER(10,2) NOT NULL) "
    "PCTFREE 5 NOLOGGING "
    "PARTITION BY RANGE (time_id) "
    "(PARTITION sales_1998 VALUES LESS THAN (TO_DATE('01-JAN-1999','DD-MON-YYYY')) TABLESPACE users, "
    " PARTITION sales_1999 VALUES LESS THAN (TO_DATE('01-JAN-2000','DD-MON-YYYY')), "
    " PARTITION sales_2000 VALUES LESS THAN (TO_DATE('01-JAN-2001','DD-MON-YYYY')), "
    " PARTITION sales_max VALUES LESS THAN (MAXVALUE))",
    "insert into sales values (1, 1, date '1998-03-01', 10)",
    "insert into sales values (2, 1, date '1998-12-31', 20)",
    "insert into sales values (3, 2, date '1999-06-01', 30)",
    "insert into sales values (4, 2, date '2000-06-01', 40)",
    "insert into sales values (5, 3, date '2010-01-01', 50)",
    "commit"};

QString Partitions(TSession &s, const QString &table)
{
    return QueryText(s, QStringLiteral("select partition_name || ':' || partition_position from user_tab_partitions "
                                       "where table_name = '%1' order by partition_position").arg(table));
}

} // namespace

class tst_Partitions : public QObject {
    Q_OBJECT
private slots:
    // The dictionary rows of range, list, hash, interval and composite tables and of local and
    // global partitioned indexes.
    void dictionary_rows()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(RunAll(*s, kSales), 0);
        QCOMPARE(QueryText(*s, "select partitioned from user_tables where table_name = 'SALES'"), QStringLiteral("YES"));
        QCOMPARE(QueryText(*s, "select partitioned from user_tables where table_name = 'EMP'"), QStringLiteral("NO"));
        QCOMPARE(QueryText(*s, "select partition_name, high_value, partition_position, composite, interval "
                               "from user_tab_partitions where table_name = 'SALES' and partition_position in (1, 4) "
                               "order by partition_position"),
                 QStringLiteral("SALES_1998|TO_DATE(' 1999-01-01 00:00:00', 'SYYYY-MM-DD HH24:MI:SS', "
                                "'NLS_CALENDAR=GREGORIAN')|1|NO|NO\nSALES_MAX|MAXVALUE|4|NO|NO"));
        QCOMPARE(QueryText(*s, "select partitioning_type, subpartitioning_type, partition_count, partitioning_key_count "
                               "from user_part_tables where table_name = 'SALES'"),
                 QStringLiteral("RANGE|NONE|4|1"));
        QCOMPARE(QueryText(*s, "select object_type, column_name, column_position from user_part_key_columns "
                               "where name = 'SALES'"),
                 QStringLiteral("TABLE|TIME_ID|1"));

        QCOMPARE(RunAll(*s, {"create table orders_l (id number, region varchar2(10)) partition by list (region) "
                             "(partition p_east values ('NY', 'NJ'), partition p_null values (null), "
                             "partition p_other values (default))",
                             "create table h (id number) partition by hash (id) partitions 4",
                             "create table c (id number, region varchar2(10), d date) "
                             "partition by range (d) subpartition by list (region) "
                             "subpartition template (subpartition east values ('E'), subpartition west values ('W')) "
                             "(partition p2019 values less than (date '2020-01-01'), "
                             " partition p2020 values less than (date '2021-01-01') "
                             "   (subpartition p2020_a values ('E', 'W')))",
                             "create table iv (id number, d date) partition by range (d) "
                             "interval (numtoyminterval(1, 'MONTH')) (partition p0 values less than (date '2020-01-01'))",
                             "create index sales_cust_ix on sales (cust_id) local",
                             "create index c_g on c (id) global partition by range (id) "
                             "(partition g1 values less than (10), partition g2 values less than (maxvalue))"}),
                 0);
        QCOMPARE(QueryText(*s, "select partition_name, high_value from user_tab_partitions where table_name = 'ORDERS_L' "
                               "order by partition_position"),
                 QStringLiteral("P_EAST|'NY', 'NJ'\nP_NULL|NULL\nP_OTHER|DEFAULT"));
        QCOMPARE(QueryText(*s, "select count(*), min(partition_name), max(partition_position), max(high_value) "
                               "from user_tab_partitions where table_name = 'H' and partition_name like 'SYS_P%'"),
                 QStringLiteral("4|%1|4|").arg(QueryText(*s, "select min(partition_name) from user_tab_partitions where table_name = 'H'")));
        QCOMPARE(QueryText(*s, "select partition_name, subpartition_name, high_value, subpartition_position "
                               "from user_tab_subpartitions where table_name = 'C' order by 1, 4"),
                 QStringLiteral("P2019|P2019_EAST|'E'|1\nP2019|P2019_WEST|'W'|2\nP2020|P2020_A|'E', 'W'|1"));
        QCOMPARE(QueryText(*s, "select partitioning_type, subpartitioning_type, def_subpartition_count "
                               "from user_part_tables where table_name = 'C'"),
                 QStringLiteral("RANGE|LIST|2"));
        QCOMPARE(QueryText(*s, "select column_name from user_subpart_key_columns where name = 'C'"), QStringLiteral("REGION"));
        QCOMPARE(QueryText(*s, "select interval, partition_count from user_part_tables where table_name = 'IV'"),
                 QStringLiteral("numtoyminterval(1, 'MONTH')|1048575"));
        QCOMPARE(QueryText(*s, "select index_name, locality, alignment, partition_count from user_part_indexes order by 1"),
                 QStringLiteral("C_G|GLOBAL|PREFIXED|2\nSALES_CUST_IX|LOCAL|NON_PREFIXED|4"));
        QCOMPARE(QueryText(*s, "select partition_name, partition_position from user_ind_partitions "
                               "where index_name = 'SALES_CUST_IX' order by 2"),
                 QStringLiteral("SALES_1998|1\nSALES_1999|2\nSALES_2000|3\nSALES_MAX|4"));
        QCOMPARE(QueryText(*s, "select partitioned from user_indexes where index_name = 'C_G'"), QStringLiteral("YES"));
        // The local index follows the table's partitions.
        QCOMPARE(RunAll(*s, {"alter table sales drop partition sales_1998"}), 0);
        QCOMPARE(QueryText(*s, "select count(*) from user_ind_partitions where index_name = 'SALES_CUST_IX'"), QStringLiteral("3"));
    }

    // Where every row has a partition (a range ending in MAXVALUE, a list with DEFAULT, hash) no
    // insert is refused, NULL keys included; once the catch-all partition is dropped, rows
    // outside the bounds are refused again, and a split keeps the catch-all.
    void rows_every_partition_takes_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        QTest::newRow("range above every bound") << QStringList{"insert into rm values (500, 'x')"} << 0
                                                 << "select count(*) from rm partition (rmax)" << "2";
        QTest::newRow("range null key") << QStringList{"insert into rm values (null, 'x')"} << 0
                                        << "select count(*) from rm partition (rmax) where a is null" << "1";
        QTest::newRow("list other value") << QStringList{"insert into ld values (1, 'Z')"} << 0
                                          << "select count(*) from ld partition (pother)" << "1";
        QTest::newRow("hash null key") << QStringList{"insert into hh values (null)"} << 0 << "select count(*) from hh" << "1";
        QTest::newRow("MAXVALUE partition dropped") << QStringList{"alter table rm drop partition rmax", "insert into rm values (500, 'x')"}
                                                    << 14400 << "select count(*) from rm" << "0";
        QTest::newRow("DEFAULT partition dropped") << QStringList{"alter table ld drop partition pother", "insert into ld values (1, 'Z')"}
                                                   << 14400 << "select count(*) from ld" << "0";
        QTest::newRow("MAXVALUE partition split")
            << QStringList{"alter table rm split partition rmax at (1000) into (partition r3, partition rmax)",
                           "insert into rm values (5000, 'x')"}
            << 0 << "select count(*) from rm partition (rmax)" << "1";
        QTest::newRow("subpartitions without DEFAULT") << QStringList{"insert into cm values (1, 'N', date '2030-01-01')"} << 14400
                                                       << "select count(*) from cm" << "0";
        const QString defaultOnly = "create table cd (id number, d date, r varchar2(2)) partition by range (d) subpartition by list (r) "
                                    "(partition c1 values less than (date '2024-01-01') (subpartition c1_n values ('N'), "
                                    "subpartition c1_s values ('S')), "
                                    "partition c2 values less than (maxvalue) (subpartition c2_all values (default)))";
        QTest::newRow("a partition of one DEFAULT subpartition takes any value")
            << QStringList{defaultOnly, "insert into cd values (1, date '2030-01-01', 'Q')"} << 0
            << "select count(*) from cd subpartition (c2_all)" << "1";
        QTest::newRow("its neighbour still refuses a value it has not")
            << QStringList{defaultOnly, "insert into cd values (1, date '2020-01-01', 'Q')"} << 14400 << "select count(*) from cd" << "0";
    }
    void rows_every_partition_takes()
    {
        QFETCH(QStringList, statements);
        QFETCH(int, error);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(RunAll(*s, {"create table rm (a number, b varchar2(5)) partition by range (a) "
                             "(partition r1 values less than (10), partition r2 values less than (100), "
                             "partition rmax values less than (maxvalue))",
                             "insert into rm values (200, 'a')",
                             "create table ld (a number, b varchar2(5)) partition by list (b) "
                             "(partition pa values ('A'), partition pother values (default))",
                             "create table hh (a number) partition by hash (a) partitions 4",
                             "create table cm (id number, region varchar2(10), d date) "
                             "partition by range (d) subpartition by list (region) "
                             "subpartition template (subpartition east values ('E'), subpartition west values ('W')) "
                             "(partition p2019 values less than (date '2020-01-01'), partition pmax values less than (maxvalue))",
                             "commit"}),
                 0);
        for (int i = 0; i + 1 < statements.size(); ++i) {
            QCOMPARE(RunAll(*s, {statements[i]}), 0);
        }
        QCOMPARE(ErrorOf(*s, statements.last()), error);
        QCOMPARE(QueryText(*s, check), expected);
    }

    // Rows go where their key puts them; a key no partition takes is refused.
    void routing_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("error");
        QTest::newRow("range below bound") << "insert into r values (5, 'x')" << 0;
        QTest::newRow("range above last bound") << "insert into r values (30, 'x')" << 14400;
        QTest::newRow("range null key") << "insert into r values (null, 'x')" << 14400;
        QTest::newRow("list value") << "insert into l values (1, 'A')" << 0;
        QTest::newRow("list other value") << "insert into l values (1, 'Z')" << 14400;
        QTest::newRow("list null") << "insert into l values (1, null)" << 14400;
        QTest::newRow("composite unknown subpartition value") << "insert into c values (1, 'N', date '2019-05-05')" << 14400;
        QTest::newRow("composite ok") << "insert into c values (1, 'E', date '2019-05-05')" << 0;
        QTest::newRow("key update across partitions") << "update r set a = 15 where a = 1" << 14402;
        QTest::newRow("key update within partition") << "update r set a = 2 where a = 1" << 0;
        QTest::newRow("insert select with one bad row") << "insert into r select level * 7, 'y' from dual connect by level <= 5" << 14400;
    }
    void routing()
    {
        QFETCH(QString, sql);
        QFETCH(int, error);
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(RunAll(*s, {"create table r (a number(5), b varchar2(5)) partition by range (a) "
                             "(partition r1 values less than (10), partition r2 values less than (20), "
                             "partition r3 values less than (30))",
                             "insert into r values (1, 'a')",
                             "create table l (a number, b varchar2(5)) partition by list (b) "
                             "(partition pa values ('A', 'B'), partition pc values ('C'))",
                             "create table c (id number, region varchar2(10), d date) "
                             "partition by range (d) subpartition by list (region) "
                             "subpartition template (subpartition east values ('E'), subpartition west values ('W')) "
                             "(partition p2019 values less than (date '2020-01-01'))",
                             "commit"}),
                 0);
        QCOMPARE(ErrorOf(*s, sql), error);
        if (error != 0) {
            // Nothing of the failed statement stays.
            QCOMPARE(QueryText(*s, "select count(*) from r"), QStringLiteral("1"));
        }
    }

    // With ROW MOVEMENT the key update moves the row; interval tables make their partitions.
    void row_movement_and_interval()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(RunAll(*s, {"create table r (a number(5)) partition by range (a) "
                             "(partition r1 values less than (10), partition r2 values less than (20)) enable row movement",
                             "insert into r values (1)", "update r set a = 15",
                             "create table iv (id number, d date) partition by range (d) "
                             "interval (numtoyminterval(1, 'MONTH')) (partition p0 values less than (date '2020-01-01'))",
                             "insert into iv values (1, date '2020-03-15')", "insert into iv values (2, date '2020-03-20')",
                             "insert into iv values (3, date '2020-02-01')", "insert into iv values (4, date '2019-12-31')"}),
                 0);
        QCOMPARE(QueryText(*s, "select a from r partition (r2)"), QStringLiteral("15"));
        QCOMPARE(QueryText(*s, "select row_movement from user_tables where table_name = 'R'"), QStringLiteral("ENABLED"));
        QCOMPARE(QueryText(*s, "select high_value, interval, partition_position from user_tab_partitions "
                               "where table_name = 'IV' order by partition_position"),
                 QStringLiteral("TO_DATE(' 2020-01-01 00:00:00', 'SYYYY-MM-DD HH24:MI:SS', 'NLS_CALENDAR=GREGORIAN')|NO|1\n"
                                "TO_DATE(' 2020-03-01 00:00:00', 'SYYYY-MM-DD HH24:MI:SS', 'NLS_CALENDAR=GREGORIAN')|YES|2\n"
                                "TO_DATE(' 2020-04-01 00:00:00', 'SYYYY-MM-DD HH24:MI:SS', 'NLS_CALENDAR=GREGORIAN')|YES|3"));
        QVERIFY(QueryText(*s, "select partition_name from user_tab_partitions where table_name = 'IV' and partition_position = 3")
                    .startsWith(QLatin1String("SYS_P")));
        QCOMPARE(QueryText(*s, "select id from iv partition for (date '2020-03-01') order by id"), QStringLiteral("1\n2"));
        QCOMPARE(QueryText(*s, "select id from iv partition for (date '2020-02-11')"), QStringLiteral("3"));
    }

    // PARTITION (p), PARTITION FOR (..), SUBPARTITION (sp) in queries and DML.
    void extended_names()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(RunAll(*s, kSales), 0);
        QCOMPARE(QueryText(*s, "select prod_id from sales partition (sales_1998) order by 1"), QStringLiteral("1\n2"));
        QCOMPARE(QueryText(*s, "select s.prod_id, s.rowid = x.rowid from sales partition (sales_max) s join sales x "
                               "on x.prod_id = s.prod_id"),
                 QStringLiteral("5|1"));
        QCOMPARE(QueryText(*s, "select count(*) from sales partition for (to_date('15-06-2000', 'DD-MM-YYYY'))"), QStringLiteral("1"));
        QCOMPARE(QueryText(*s, "select sum(amount_sold) from sales partition (sales_1999) where cust_id = 2"), QStringLiteral("30"));
        QCOMPARE(RunAll(*s, {"delete from sales partition (sales_1998) where amount_sold > 15",
                             "update sales partition (sales_max) set amount_sold = 55"}), 0);
        QCOMPARE(QueryText(*s, "select prod_id, amount_sold from sales order by 1"),
                 QStringLiteral("1|10\n3|30\n4|40\n5|55"));
        QCOMPARE(RunAll(*s, {"lock table sales partition (sales_1999) in exclusive mode", "commit"}), 0);
        QCOMPARE(ErrorOf(*s, "select * from sales partition (nope)"), 2149);
        QCOMPARE(ErrorOf(*s, "lock table sales partition (nope) in exclusive mode"), 2149);
        QCOMPARE(ErrorOf(*s, "select * from emp partition (p1)"), 14501);
        QCOMPARE(RunAll(*s, {"create table c (id number, region varchar2(10), d date) "
                             "partition by range (d) subpartition by list (region) "
                             "subpartition template (subpartition east values ('E'), subpartition west values ('W')) "
                             "(partition p2019 values less than (date '2020-01-01'), "
                             " partition p2020 values less than (date '2021-01-01'))",
                             "insert into c values (1, 'E', date '2019-05-05')", "insert into c values (2, 'W', date '2019-05-05')",
                             "insert into c values (3, 'W', date '2020-05-05')"}),
                 0);
        QCOMPARE(QueryText(*s, "select id from c subpartition (p2019_west)"), QStringLiteral("2"));
        QCOMPARE(QueryText(*s, "select id from c partition (p2019) order by id"), QStringLiteral("1\n2"));
        QCOMPARE(ErrorOf(*s, "select id from c subpartition (p2019_north)"), 14251);
    }

    // Rows written through PARTITION (p) or SUBPARTITION (sp) must belong there, as inserted or
    // as a BEFORE trigger left them, and an update must not move them out.
    void extended_name_writes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("rows");  // of r and c afterwards
        const QString before = QStringLiteral("1:R1\n15:R2|1:P2019_EAST");
        QTest::newRow("insert inside") << "insert into r partition (r1) values (5, 'x')" << 0
                                       << "1:R1\n5:R1\n15:R2|1:P2019_EAST";
        QTest::newRow("insert outside") << "insert into r partition (r1) (a, b) values (12, 'x')" << 14401 << before;
        QTest::newRow("insert null key outside") << "insert into r partition (r2) (b) values ('x')" << 14401 << before;
        QTest::newRow("insert for values") << "insert into r partition for (17) values (19, 'x')" << 0
                                           << "1:R1\n15:R2\n19:R2|1:P2019_EAST";
        QTest::newRow("insert select, one row outside")
            << "insert into r partition (r2) select level * 5 + 5, 'y' from dual connect by level <= 3" << 14401 << before;
        QTest::newRow("insert select inside")
            << "insert into r partition (r2) (a) select level + 10 from dual connect by level <= 2" << 0
            << "1:R1\n11:R2\n12:R2\n15:R2|1:P2019_EAST";
        QTest::newRow("insert subpartition inside") << "insert into c subpartition (p2019_west) values (2, 'W', date '2019-02-02')"
                                                    << 0 << "1:R1\n15:R2|1:P2019_EAST\n2:P2019_WEST";
        QTest::newRow("insert subpartition, other subpartition")
            << "insert into c subpartition (p2019_west) values (2, 'E', date '2019-02-02')" << 14401 << before;
        QTest::newRow("insert subpartition, other partition")
            << "insert into c subpartition (p2019_west) values (2, 'W', date '2020-02-02')" << 14401 << before;
        QTest::newRow("insert composite partition") << "insert into c partition (p2020) values (2, 'W', date '2020-02-02')"
                                                    << 0 << "1:R1\n15:R2|1:P2019_EAST\n2:P2020_WEST";
        QTest::newRow("update inside") << "update r partition (r2) set a = 18, b = 'z'" << 0 << "1:R1\n18:R2|1:P2019_EAST";
        QTest::newRow("update out of partition") << "update r partition (r2) set b = 'z', a = 5" << 14401 << before;
        QTest::newRow("update to null key") << "update r partition (r1) set a = null" << 14401 << before;
        QTest::newRow("update other column") << "update r partition (r1) set b = upper(b)" << 0 << before;
        QTest::newRow("update subpartition key out") << "update c subpartition (p2019_east) set region = 'W'" << 14401 << before;
        QTest::newRow("update row that is not there") << "update r partition (r1) set a = 25 where a = 15" << 0 << before;
        // the row form of SET, MERGE and multi-table INSERT are checked the same way
        QTest::newRow("update row form inside") << "update r partition (r2) set (a, b) = (select 18, 'z' from dual)" << 0
                                                << "1:R1\n18:R2|1:P2019_EAST";
        QTest::newRow("update row form out") << "update r partition (r2) set (b, a) = (select 'z', 5 from dual)" << 14401 << before;
        QTest::newRow("update row form of other columns") << "update r partition (r2) set (b) = (select 'q' from dual), a = 3"
                                                          << 14401 << before;
        QTest::newRow("update row form, correlated") << "update r partition (r2) t set (a) = (select t.a + 1 from dual)" << 0
                                                     << "1:R1\n16:R2|1:P2019_EAST";
        QTest::newRow("update row form, subpartition key out")
            << "update c subpartition (p2019_east) set (region, id) = (select 'W', 7 from dual)" << 14401 << before;
        QTest::newRow("merge update inside")
            << "merge into r partition (r2) t using (select 'b' k from dual) s on (t.b = s.k) when matched then update set t.a = 16"
            << 0 << "1:R1\n16:R2|1:P2019_EAST";
        QTest::newRow("merge update out")
            << "merge into r partition (r2) t using (select 'b' k from dual) s on (t.b = s.k) when matched then update set t.a = 5"
            << 14401 << before;
        QTest::newRow("merge insert inside")
            << "merge into r partition (r1) t using (select 7 k from dual) s on (t.a = s.k) when not matched then insert (a, b) "
               "values (s.k, 'n')"
            << 0 << "1:R1\n7:R1\n15:R2|1:P2019_EAST";
        QTest::newRow("merge insert out")
            << "merge into r partition (r1) t using (select 12 k from dual) s on (t.a = s.k) when not matched then insert (a, b) "
               "values (s.k, 'n')"
            << 14401 << before;
        QTest::newRow("merge sees only the partition's rows")
            << "merge into r partition (r1) t using (select 15 k from dual) s on (t.a = s.k) when matched then update set t.b = 'm' "
               "when not matched then insert (a, b) values (s.k - 10, 'n')"
            << 0 << "1:R1\n5:R1\n15:R2|1:P2019_EAST";
        QTest::newRow("merge from a table with the key's name")
            << "merge into r partition (r2) t using (select a, b from r) s on (t.b = s.b) when matched then update set t.a = s.a + 1"
            << 0 << "1:R1\n16:R2|1:P2019_EAST";
        QTest::newRow("multi-table insert out") << "insert all into r partition (r1) (a, b) values (k, 'm') select 12 k from dual"
                                                << 14401 << before;
        QTest::newRow("multi-table insert inside")
            << "insert all into r partition (r1) values (k, 'm') into c partition (p2019) values (9, 'E', date '2019-01-02') "
               "select 3 k from dual"
            << 0 << "1:R1\n3:R1\n15:R2|1:P2019_EAST\n9:P2019_EAST";
        QTest::newRow("multi-table insert first, one clause out")
            << "insert first when k > 100 then into r (a) values (k) else into r partition (r2) (a) values (k) "
               "select level * 9 k from dual connect by level <= 3"
            << 14401 << before;
    }
    void extended_name_writes()
    {
        QFETCH(QString, sql);
        QFETCH(int, error);
        QFETCH(QString, rows);
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(RunAll(*s, {"create table r (a number(5), b varchar2(5)) partition by range (a) "
                             "(partition r1 values less than (10), partition r2 values less than (20), "
                             "partition r3 values less than (maxvalue)) enable row movement",
                             "insert into r values (1, 'a')", "insert into r values (15, 'b')",
                             "create table c (id number, region varchar2(10), d date) "
                             "partition by range (d) subpartition by list (region) "
                             "subpartition template (subpartition east values ('E'), subpartition west values ('W')) "
                             "(partition p2019 values less than (date '2020-01-01'), "
                             " partition p2020 values less than (date '2021-01-01'))",
                             "insert into c values (1, 'E', date '2019-05-05')", "commit"}),
                 0);
        QCOMPARE(ErrorOf(*s, sql), error);
        const QString now = QueryText(*s, "select a || ':' || case when a < 10 then 'R1' when a < 20 then 'R2' else 'R3' end "
                                          "from r order by a")
                            + QLatin1Char('|')
                            + QueryText(*s, "select id || ':' || (select subpartition_name from user_tab_subpartitions "
                                            "where table_name = 'C' and subpartition_name = case when d < date '2020-01-01' "
                                            "then 'P2019_' else 'P2020_' end || case region when 'E' then 'EAST' else 'WEST' end) "
                                            "from c order by id");
        QCOMPARE(now, rows);
    }

    // A partition of rows loaded in key order is read by its row id span; rows added out of
    // order later, in that partition and around it, are still counted exactly.
    void query_of_a_large_partition()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(RunAll(*s, {"create table big (id number, d date, amount number(8,2)) partition by range (d) "
                             "(partition p1 values less than (date '2020-01-01'), partition p2 values less than (date '2021-01-01'), "
                             "partition p3 values less than (maxvalue))",
                             "insert into big select level, date '2019-01-01' + trunc((level - 1) / 4), mod(level, 7) "
                             "from dual connect by level <= 4380",
                             "commit"}),
                 0);
        const QString own = QStringLiteral("select count(*), sum(amount), min(id), max(id) from big "
                                           "where d >= date '2020-01-01' and d < date '2021-01-01'");
        const QString part = QStringLiteral("select count(*), sum(amount), min(id), max(id) from big partition (p2)");
        QCOMPARE(QueryText(*s, part), QueryText(*s, own));
        QCOMPARE(QueryText(*s, part), QStringLiteral("1464|4394|1461|2924"));
        QCOMPARE(RunAll(*s, {"insert into big values (0, date '2020-06-01', 100)", "insert into big values (9000, date '2019-06-01', 1)",
                             "insert into big values (9001, date '2020-12-31', 1)", "delete from big where id = 2000"}),
                 0);
        QCOMPARE(QueryText(*s, part), QueryText(*s, own));
        QCOMPARE(QueryText(*s, part), QStringLiteral("1465|4490|0|9001"));
        QCOMPARE(QueryText(*s, "select count(*) from big partition (p3) b join big partition (p1) a on a.id = b.id - 2920"),
                 QStringLiteral("1456"));
    }

    // Without ROW MOVEMENT a key update may not move a row to another subpartition of its
    // partition either, list or hash.
    void row_movement_between_subpartitions()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(RunAll(*s, {"create table cl (id number, region varchar2(10), d date) "
                             "partition by range (d) subpartition by list (region) "
                             "subpartition template (subpartition east values ('E'), subpartition west values ('W')) "
                             "(partition p2019 values less than (date '2020-01-01'))",
                             "insert into cl values (1, 'E', date '2019-05-05')",
                             "create table ch (id number, d date) partition by range (d) subpartition by hash (id) subpartitions 4 "
                             "(partition p2019 values less than (date '2020-01-01'))",
                             "insert into ch select level, date '2019-05-05' from dual connect by level <= 8", "commit"}),
                 0);
        QCOMPARE(ErrorOf(*s, "update cl set region = 'W'"), 14402);
        // two ids in different hash subpartitions, and two in the same one
        QString apart, together;
        const QStringList subs = QueryText(*s, "select subpartition_name from user_tab_subpartitions where table_name = 'CH' "
                                               "order by subpartition_position").split(QLatin1Char('\n'));
        QCOMPARE(subs.size(), 4);
        QStringList firstOf;
        for (const QString &sub : subs) {
            const QStringList ids = QueryText(*s, QStringLiteral("select id from ch subpartition (%1) order by id").arg(sub))
                                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            if (ids.size() >= 2 && together.isEmpty()) {
                together = ids[0] + QLatin1Char(' ') + ids[1];
            }
            if (!ids.isEmpty()) {
                firstOf << ids[0];
            }
        }
        QVERIFY(firstOf.size() >= 2);
        QCOMPARE(ErrorOf(*s, QStringLiteral("update ch set id = %1 where id = %2").arg(firstOf[1], firstOf[0])), 14402);
        if (!together.isEmpty()) {
            const QStringList pair = together.split(QLatin1Char(' '));
            QCOMPARE(ErrorOf(*s, QStringLiteral("update ch set id = %1 where id = %2").arg(pair[1], pair[0])), 0);
        }
        QCOMPARE(RunAll(*s, {"rollback", "alter table cl enable row movement", "update cl set region = 'W'"}), 0);
        QCOMPARE(QueryText(*s, "select id from cl subpartition (p2019_west)"), QStringLiteral("1"));
    }

    // DROP, TRUNCATE and EXCHANGE PARTITION fire no row triggers, and the triggers are in place
    // again afterwards.
    void operations_fire_no_row_triggers()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(RunAll(*s, {"create table log_t (what varchar2(30))",
                             "create table r (a number(5), b number) partition by range (a) "
                             "(partition r1 values less than (10), partition r2 values less than (20), "
                             "partition r3 values less than (30))",
                             "create table rx (a number(5), b number)",
                             "insert into r select level, level from dual connect by level < 30",
                             "insert into rx values (15, -1)",
                             "create trigger r_del after delete on r for each row begin insert into log_t values ('r delete'); end;",
                             "create trigger r_ins before insert on r for each row begin insert into log_t values ('r insert'); end;",
                             "create trigger rx_all after insert or delete on rx for each row begin "
                             "insert into log_t values ('rx'); end;",
                             "alter table r truncate partition r1", "alter table r drop partition r3",
                             "alter table r exchange partition r2 with table rx"}),
                 0);
        QCOMPARE(QueryText(*s, "select count(*) from log_t"), QStringLiteral("0"));
        QCOMPARE(QueryText(*s, "select count(*), min(a), max(a) from r"), QStringLiteral("1|15|15"));
        QCOMPARE(QueryText(*s, "select count(*) from rx"), QStringLiteral("10"));
        QCOMPARE(RunAll(*s, {"delete from r", "insert into r values (3, 3)", "delete from rx where a = 10"}), 0);
        QCOMPARE(QueryText(*s, "select what, count(*) from log_t group by what order by 1"),
                 QStringLiteral("r delete|1\nr insert|1\nrx|1"));
    }

    // The key index carries the other columns; it follows the table through a rebuild that
    // drops one and an added column is read from the rows.
    void key_index_after_column_changes()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(RunAll(*s, {"create table kc (id number, d date, note varchar2(10), doc clob, extra number) "
                             "partition by range (d) (partition p1 values less than (date '2020-01-01'), "
                             "partition p2 values less than (maxvalue))",
                             "insert into kc select level, date '2019-12-25' + level, 'n' || level, 'doc', level * 2 "
                             "from dual connect by level <= 10",
                             "alter table kc drop column extra", "alter table kc add (later number)",
                             "update kc set later = id * 3 where id > 5",
                             "alter table kc add constraint kc_ck check (id > 0)"}),
                 0);
        QCOMPARE(QueryText(*s, "select count(*), sum(id), max(note), sum(later), count(doc) from kc partition (p2)"),
                 QStringLiteral("4|34|n9|102|4"));
        QCOMPARE(QueryText(*s, "select count(*), sum(id), max(note), sum(later) from kc partition (p1)"),
                 QStringLiteral("6|21|n6|18"));
        QCOMPARE(ErrorOf(*s, "select extra from kc"), 904);
    }

    // A BEFORE INSERT trigger that moves the key: the row it leaves is the one checked.
    void extended_name_insert_after_trigger()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(RunAll(*s, {"create table r (a number(5), b varchar2(5)) partition by range (a) "
                             "(partition r1 values less than (10), partition r2 values less than (20))",
                             "create or replace trigger r_bi before insert on r for each row\n"
                             "begin\n  if :new.b = 'move' then\n    :new.a := :new.a + 10;\n  end if;\nend;",
                             "insert into r partition (r1) values (1, 'stay')"}),
                 0);
        QCOMPARE(ErrorOf(*s, "insert into r partition (r1) values (2, 'move')"), 14401);
        QCOMPARE(RunAll(*s, {"insert into r partition (r2) values (3, 'move')"}), 0);
        QCOMPARE(QueryText(*s, "select a from r order by a"), QStringLiteral("1\n13"));
    }

    // Each partition operation does with the rows what Oracle does.
    void operations()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(RunAll(*s, kSales), 0);
        // SPLIT AT: the rows stay, each in the partition its key belongs to.
        QCOMPARE(RunAll(*s, {"alter table sales split partition sales_max at (to_date('01-JAN-2005','DD-MON-YYYY')) "
                             "into (partition sales_2001_04, partition sales_max)"}), 0);
        QCOMPARE(Partitions(*s, "SALES"), QStringLiteral("SALES_1998:1\nSALES_1999:2\nSALES_2000:3\nSALES_2001_04:4\nSALES_MAX:5"));
        QCOMPARE(QueryText(*s, "select count(*) from sales partition (sales_2001_04)"), QStringLiteral("0"));
        QCOMPARE(QueryText(*s, "select prod_id from sales partition (sales_max)"), QStringLiteral("5"));
        QCOMPARE(ErrorOf(*s, "alter table sales split partition sales_1999 at (date '2005-01-01') into (partition a, partition b)"), 14080);
        // ADD above MAXVALUE is refused; DROP takes the rows with it.
        QCOMPARE(ErrorOf(*s, "alter table sales add partition sales_2020 values less than (date '2021-01-01')"), 14074);
        QCOMPARE(RunAll(*s, {"alter table sales drop partition sales_1998"}), 0);
        QCOMPARE(QueryText(*s, "select count(*) from sales"), QStringLiteral("3"));
        // MERGE of adjacent partitions keeps the rows; TRUNCATE empties one; RENAME.
        QCOMPARE(ErrorOf(*s, "alter table sales merge partitions sales_1999, sales_max into partition x"), 14274);
        QCOMPARE(RunAll(*s, {"alter table sales merge partitions sales_1999, sales_2000 into partition sales_99_00"}), 0);
        QCOMPARE(Partitions(*s, "SALES"), QStringLiteral("SALES_99_00:1\nSALES_2001_04:2\nSALES_MAX:3"));
        QCOMPARE(QueryText(*s, "select count(*) from sales partition (sales_99_00)"), QStringLiteral("2"));
        QCOMPARE(RunAll(*s, {"alter table sales truncate partition sales_max drop storage",
                             "alter table sales rename partition sales_99_00 to sales_old",
                             "alter table sales move partition sales_old tablespace users nologging",
                             "alter table sales modify partition sales_old nocompress"}),
                 0);
        QCOMPARE(QueryText(*s, "select prod_id from sales partition (sales_old) order by 1"), QStringLiteral("3\n4"));
        QCOMPARE(QueryText(*s, "select count(*) from sales"), QStringLiteral("2"));
        QCOMPARE(ErrorOf(*s, "alter table sales rename partition sales_old to sales_max"), 14012);
        QCOMPARE(ErrorOf(*s, "alter table sales drop partition nope"), 2149);

        // List: ADD, SPLIT VALUES, and the only partition.
        QCOMPARE(RunAll(*s, {"create table l (a number, b varchar2(5)) partition by list (b) "
                             "(partition pab values ('A', 'B'))",
                             "insert into l values (1, 'A')", "insert into l values (2, 'B')",
                             "alter table l add partition pc values ('C')",
                             "insert into l values (3, 'C')",
                             "alter table l split partition pab values ('A') into (partition pa, partition pb)"}),
                 0);
        QCOMPARE(QueryText(*s, "select partition_name, high_value from user_tab_partitions where table_name = 'L' "
                               "order by partition_position"),
                 QStringLiteral("PA|'A'\nPB|'B'\nPC|'C'"));
        QCOMPARE(QueryText(*s, "select a from l partition (pb)"), QStringLiteral("2"));
        QCOMPARE(ErrorOf(*s, "alter table l add partition pd values ('C')"), 14312);
        QCOMPARE(RunAll(*s, {"alter table l drop partition pa, pb"}), 0);
        QCOMPARE(ErrorOf(*s, "alter table l drop partition pc"), 14083);
        QCOMPARE(QueryText(*s, "select a from l"), QStringLiteral("3"));
    }

    // EXCHANGE PARTITION swaps the rows of a partition and a table.
    void exchange()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(RunAll(*s, {"create table r (a number(5), b number) partition by range (a) "
                             "(partition r1 values less than (10), partition r2 values less than (20))",
                             "insert into r select level, level from dual connect by level < 20",
                             "create table rx (a number(5), b number)", "insert into rx values (15, -1)",
                             "create table bad (a number(5), b varchar2(5))"}),
                 0);
        QCOMPARE(ErrorOf(*s, "alter table r exchange partition r1 with table rx including indexes with validation"), 14099);
        QCOMPARE(ErrorOf(*s, "alter table r exchange partition r1 with table bad"), 14097);
        QCOMPARE(RunAll(*s, {"alter table r exchange partition r2 with table rx excluding indexes"}), 0);
        QCOMPARE(QueryText(*s, "select a, b from r partition (r2)"), QStringLiteral("15|-1"));
        QCOMPARE(QueryText(*s, "select count(*), min(a), max(a) from rx"), QStringLiteral("10|10|19"));
        QCOMPARE(QueryText(*s, "select count(*) from r"), QStringLiteral("10"));
    }

    // A partition's TABLESPACE is kept, at CREATE and at ADD PARTITION, a quoted name as written.
    void partition_tablespaces()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(RunAll(*s, {"create table t (a number) partition by range (a) "
                             "(partition p1 values less than (10) tablespace system, partition p2 values less than (20))",
                             "alter table t add partition p3 values less than (30) tablespace \"SYSTEM\""}),
                 0);
        QCOMPARE(QueryText(*s, "select partition_name, tablespace_name from user_tab_partitions where table_name = 'T' "
                               "order by partition_position"),
                 QStringLiteral("P1|SYSTEM\nP2|USERS\nP3|SYSTEM"));
    }

    // Partition clauses on a table that has no partitions, and wrong partition DDL.
    void errors_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("error");
        QTest::newRow("add on plain table") << "alter table emp add partition p1 values less than (10)" << 14501;
        QTest::newRow("truncate on plain table") << "alter table emp truncate partition p1" << 14501;
        QTest::newRow("split on plain table") << "alter table emp split partition p1 at (5) into (partition a, partition b)" << 14501;
        QTest::newRow("bounds not ascending")
            << "create table x (a number) partition by range (a) (partition p1 values less than (10), partition p2 values less than (5))"
            << 14037;
        QTest::newRow("column in bound")
            << "create table x (a number) partition by range (a) (partition p1 values less than (a))" << 14019;
        QTest::newRow("subquery in bound")
            << "create table x (a number) partition by range (a) (partition p1 values less than ((select 1 from dual)))" << 14019;
        QTest::newRow("unknown key column")
            << "create table x (a number) partition by range (b) (partition p1 values less than (10))" << 904;
        QTest::newRow("duplicate partition name")
            << "create table x (a number) partition by range (a) (partition p1 values less than (10), partition p1 values less than (20))"
            << 14012;
        QTest::newRow("duplicate list value")
            << "create table x (a varchar2(2)) partition by list (a) (partition p1 values ('A'), partition p2 values ('A'))" << 14312;
        QTest::newRow("local index on plain table") << "create index emp_l on emp (ename) local" << 14016;
        QTest::newRow("partition in an unknown tablespace")
            << "create table x (a number) partition by range (a) (partition p1 values less than (10) tablespace no_such_ts)"
            << 959;
        QTest::newRow("subpartition in a temporary tablespace")
            << "create table x (a number, b number) partition by range (a) subpartition by hash (b) "
               "(partition p1 values less than (10) (subpartition s1 tablespace temp))"
            << 2195;
        QTest::newRow("LIST on two columns")
            << "create table x (id number, region varchar2(10), kind varchar2(5)) partition by list (region, kind) "
               "(partition p1 values (('EAST', 'A')), partition p2 values (('WEST', 'B')))"
            << 3001;
        QTest::newRow("LIST AUTOMATIC on two columns")
            << "create table x (id number, region varchar2(10), kind varchar2(5)) partition by list (region, kind) automatic "
               "(partition p1 values (('EAST', 'A')))"
            << 3001;
    }
    void errors()
    {
        QFETCH(QString, sql);
        QFETCH(int, error);
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(ErrorOf(*s, sql), error);
        // A refused CREATE leaves nothing behind.
        QCOMPARE(QueryText(*s, "select count(*) from user_objects where object_name in ('X', 'EMP_L')"), QStringLiteral("0"));
    }

    // SET PARTITIONING AUTOMATIC makes a list table give each new value a partition; MANUAL
    // stops it, and a new value is refused again.
    void set_partitioning_switches_autolist_data()
    {
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("partitions");  // AUTOLIST and the partitions' values afterwards
        const QString create = QStringLiteral("create table orders (id number, region varchar2(10)) partition by list (region) "
                                              "(partition p_east values ('EAST'), partition p_west values ('WEST'))");
        QTest::newRow("automatic makes a partition per new value")
            << QStringList{create, "alter table orders set partitioning automatic", "insert into orders values (1, 'NORTH')"} << 0
            << "YES|'EAST'\n'WEST'\n'NORTH'";
        QTest::newRow("manual again refuses a new value")
            << QStringList{create, "alter table orders set partitioning automatic", "insert into orders values (1, 'NORTH')",
                           "alter table orders set partitioning manual", "insert into orders values (2, 'SOUTH')"}
            << 14400 << "NO|'EAST'\n'WEST'\n'NORTH'";
        QTest::newRow("manual list table refuses a new value")
            << QStringList{create, "insert into orders values (1, 'NORTH')"} << 14400 << "NO|'EAST'\n'WEST'";
        QTest::newRow("automatic with a DEFAULT partition")
            << QStringList{create, "alter table orders add partition p_rest values (default)",
                           "alter table orders set partitioning automatic"}
            << 14852 << "NO|'EAST'\n'WEST'\nDEFAULT";
        QTest::newRow("automatic twice")
            << QStringList{create, "alter table orders set partitioning automatic", "alter table orders set partitioning automatic"}
            << 14856 << "YES|'EAST'\n'WEST'";
        QTest::newRow("manual on a manual table") << QStringList{create, "alter table orders set partitioning manual"} << 14855
                                                  << "NO|'EAST'\n'WEST'";
        QTest::newRow("automatic on a range table")
            << QStringList{"create table orders (id number, region varchar2(10)) partition by range (id) "
                           "(partition p1 values less than (10))",
                           "alter table orders set partitioning automatic"}
            << 14852 << "NO|10";
        QTest::newRow("on a table with no partitions")
            << QStringList{"create table orders (id number, region varchar2(10))", "alter table orders set partitioning automatic"}
            << 14501 << "";
    }
    void set_partitioning_switches_autolist()
    {
        QFETCH(QStringList, sql);
        QFETCH(int, error);
        QFETCH(QString, partitions);
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(RunAll(*s, sql), error);
        const QString autolist = QueryText(*s, "select autolist from user_part_tables where table_name = 'ORDERS'");
        const QString values = QueryText(*s, "select high_value from user_tab_partitions where table_name = 'ORDERS' "
                                             "order by partition_position");
        QCOMPARE(autolist.isEmpty() ? QString() : autolist + QLatin1Char('|') + values, partitions);
    }

    // A file made before the partition catalogue existed gets it with its first partitioned table.
    void older_file_gets_partition_catalogue()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.db"));
        {
            auto s = DemoSession(TDatabase::OpenFile(path));
            QCOMPARE(RunAll(*s, {"create table keep (a number)"}), 0);
        }
        {
            // As older versions left it: no partition tables, empty partition views.
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, "DROP TABLE brv_partitions; DROP TABLE brv_part_objects", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        auto s = DemoSession(TDatabase::OpenFile(path));
        QCOMPARE(RunAll(*s, {"create table p (a number) partition by range (a) (partition p1 values less than (maxvalue))"}), 0);
        QCOMPARE(QueryText(*s, "select table_name, partition_name from user_tab_partitions"), QStringLiteral("P|P1"));
        QCOMPARE(QueryText(*s, "select table_name, partitioned from user_tables where table_name in ('KEEP', 'P') order by 1"), QStringLiteral("KEEP|NO\nP|YES"));
    }
};

BRENVO_TEST(tst_Partitions)
#include "tst_Partitions.moc"
