#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <sqlite3.h>

#include <QTemporaryDir>
#include <QTest>

using namespace engine;
using namespace enginetest;

namespace
{


std::shared_ptr<TDatabase> MemoryAt(const char *version)
{
    TEngineSettings settings;
    settings.ServerVersion = QString::fromLatin1(version);
    return TDatabase::OpenMemory({}, settings);
}

// Two files of 1 MiB, the second autoextensible, and two tables filled in turns, so that their
// pages interleave; they need more than the first file. An index built afterwards in one go.
const QStringList kFragmentedFixture = {
    "create tablespace app_data datafile '/data/app01.dbf' size 1M, '/data/app02.dbf' size 1M "
    "autoextend on next 1M maxsize unlimited",
    "create table demo.t1 (id number, pad varchar2(400)) tablespace app_data",
    "create table demo.t2 (id number, pad varchar2(400)) tablespace app_data",
    "begin\n  for i in 1 .. 1500 loop\n    insert into demo.t1 values (i, rpad('x', 400, 'x'));\n"
    "    insert into demo.t2 values (i, rpad('y', 400, 'y'));\n  end loop;\n  commit;\nend;",
    "create index demo.t1_ix on demo.t1 (id) tablespace users",
};

// Blocks handed out twice: pairs of extents (and free extents) of one file that overlap.
const char *const kOverlaps =
    "with e as (select file_id, block_id, blocks from dba_extents union all "
    "select file_id, block_id, blocks from dba_free_space) "
    "select count(*) from e a, e b where a.file_id = b.file_id and a.block_id < b.block_id "
    "and a.block_id + a.blocks > b.block_id";

// Per data file: the blocks of its extents and free extents against the blocks it can hold.
const char *const kFileBalance =
    "select f.file_id || ':' || (coalesce((select sum(blocks) from dba_extents e where e.file_id = f.file_id), 0) + "
    "coalesce((select sum(blocks) from dba_free_space s where s.file_id = f.file_id), 0) - f.user_blocks) "
    "from dba_data_files f order by f.file_id";

} // namespace

class tst_EngineStorage : public QObject
{
    Q_OBJECT
private slots:
    // Each statement (run as SYSTEM after the setup) and the rows a query then shows, or the
    // error the statement fails with.
    void statements_and_their_rows_data()
    {
        QTest::addColumn<QStringList>("Statements");
        QTest::addColumn<QString>("Query");
        QTest::addColumn<QString>("Expected"); // rows, or ORA-nnnnn of the first failure
        const QString ts = "select tablespace_name, contents, status, logging, extent_management, allocation_type, "
                           "segment_space_management, bigfile from dba_tablespaces where tablespace_name like 'T_%' and tablespace_name <> 'TEMP' order by 1";
        const QString files = "select file_name, tablespace_name, bytes, autoextensible, maxbytes, increment_by * 4096 "
                              "from dba_data_files where file_name like '/d/%' order by file_id";
        QTest::newRow("create permanent") << QStringList{"create tablespace ts1 datafile '/d/ts1.dbf' size 1M"} << ts
                                          << "TS1|PERMANENT|ONLINE|LOGGING|LOCAL|SYSTEM|AUTO|NO";
        QTest::newRow("create with attributes")
            << QStringList{"create bigfile tablespace ts1 datafile '/d/ts1.dbf' size 2M reuse nologging "
                           "extent management local uniform size 128K segment space management manual"}
            << ts << "TS1|PERMANENT|ONLINE|NOLOGGING|LOCAL|UNIFORM|MANUAL|YES";
        QTest::newRow("create temporary")
            << QStringList{"create temporary tablespace tmp2 tempfile '/d/tmp2.dbf' size 2M autoextend on"}
            << "select tablespace_name, bytes, autoextensible, (select count(*) from dba_data_files d where d.tablespace_name = 'TMP2') "
               "from dba_temp_files where tablespace_name = 'TMP2'"
            << "TMP2|2097152|YES|0";
        QTest::newRow("create undo") << QStringList{"create undo tablespace tu datafile '/d/tu.dbf' size 1M"} << ts
                                     << "TU|UNDO|ONLINE|LOGGING|LOCAL|SYSTEM|MANUAL|NO";
        QTest::newRow("file sizes and autoextend")
            << QStringList{"create tablespace ts1 datafile '/d/a.dbf' size 1024K, '/d/b.dbf' size 1M autoextend on next 64K maxsize 10M, "
                           "'/d/c.dbf' size 1M autoextend on maxsize unlimited"}
            << files
            << "/d/a.dbf|TS1|1048576|NO|0|0\n/d/b.dbf|TS1|1048576|YES|10485760|65536\n/d/c.dbf|TS1|1048576|YES|34359721984|4096";
        QTest::newRow("default storage")
            << QStringList{"create tablespace ts1 datafile '/d/a.dbf' size 1M minimum extent 128K "
                           "default storage (initial 256K next 128K minextents 2 maxextents 100 pctincrease 0)"}
            << "select min_extlen, initial_extent, next_extent, min_extents, max_extents, pct_increase from dba_tablespaces "
               "where tablespace_name = 'TS1'"
            << "131072|262144|131072|2|100|0";
        QTest::newRow("add datafile")
            << QStringList{"create tablespace ts1 datafile '/d/a.dbf' size 1M", "alter tablespace ts1 add datafile '/d/b.dbf' size 2M"}
            << files << "/d/a.dbf|TS1|1048576|NO|0|0\n/d/b.dbf|TS1|2097152|NO|0|0";
        QTest::newRow("add tempfile to a permanent one")
            << QStringList{"create tablespace ts1 datafile '/d/a.dbf' size 1M", "alter tablespace ts1 add tempfile '/d/b.dbf' size 2M"}
            << files << "ORA-03217";
        QTest::newRow("file already in use")
            << QStringList{"create tablespace ts1 datafile '/d/a.dbf' size 1M", "create tablespace ts2 datafile '/d/a.dbf' size 1M"}
            << ts << "ORA-01537";
        QTest::newRow("exists") << QStringList{"create tablespace users datafile '/d/a.dbf' size 1M"} << ts << "ORA-01543";
        QTest::newRow("no file") << QStringList{"create tablespace ts1"} << ts << "ORA-02199";
        QTest::newRow("datafile for a temporary one")
            << QStringList{"create temporary tablespace ts1 datafile '/d/a.dbf' size 1M"} << ts << "ORA-00922";
        QTest::newRow("rename")
            << QStringList{"create tablespace ts1 datafile '/d/a.dbf' size 1M", "create table demo.r1 (a number) tablespace ts1",
                           "alter user demo default tablespace ts1", "alter tablespace ts1 rename to ts9"}
            << "select (select tablespace_name from dba_tables where table_name = 'R1') || ' ' || "
               "(select default_tablespace from dba_users where username = 'DEMO') || ' ' || "
               "(select tablespace_name from dba_data_files where file_name = '/d/a.dbf') from dual"
            << "TS9 TS9 TS9";
        QTest::newRow("rename system") << QStringList{"alter tablespace system rename to sys2"} << ts << "ORA-00712";
        QTest::newRow("rename to a used name")
            << QStringList{"create tablespace ts1 datafile '/d/a.dbf' size 1M", "alter tablespace ts1 rename to users"} << ts
            << "ORA-02154";
        QTest::newRow("coalesce") << QStringList{"create tablespace ts1 datafile '/d/a.dbf' size 1M", "alter tablespace ts1 coalesce"}
                                  << ts << "TS1|PERMANENT|ONLINE|LOGGING|LOCAL|SYSTEM|AUTO|NO";
        QTest::newRow("offline, read only, nologging")
            << QStringList{"create tablespace ts1 datafile '/d/a.dbf' size 1M", "create tablespace ts2 datafile '/d/b.dbf' size 1M",
                           "alter tablespace ts1 offline normal", "alter tablespace ts2 read only", "alter tablespace ts2 nologging"}
            << ts << "TS1|PERMANENT|OFFLINE|LOGGING|LOCAL|SYSTEM|AUTO|NO\nTS2|PERMANENT|READ ONLY|NOLOGGING|LOCAL|SYSTEM|AUTO|NO";
        QTest::newRow("online and read write again")
            << QStringList{"create tablespace ts1 datafile '/d/a.dbf' size 1M", "alter tablespace ts1 offline",
                           "alter tablespace ts1 online", "alter tablespace ts1 read only", "alter tablespace ts1 read write"}
            << ts << "TS1|PERMANENT|ONLINE|LOGGING|LOCAL|SYSTEM|AUTO|NO";
        QTest::newRow("system offline") << QStringList{"alter tablespace system offline"} << ts << "ORA-01541";
        QTest::newRow("temp offline") << QStringList{"alter tablespace temp offline"} << ts << "ORA-03217";
        QTest::newRow("backup twice")
            << QStringList{"alter tablespace users begin backup", "alter tablespace users begin backup"} << ts << "ORA-01146";
        QTest::newRow("end backup not begun") << QStringList{"alter tablespace users end backup"} << ts << "ORA-01142";
        QTest::newRow("unknown tablespace") << QStringList{"alter tablespace nosuch coalesce"} << ts << "ORA-00959";
        QTest::newRow("resize and autoextend")
            << QStringList{"create tablespace ts1 datafile '/d/a.dbf' size 1M", "alter database datafile '/d/a.dbf' resize 3M",
                           "alter database datafile '/d/a.dbf' autoextend on next 512K maxsize 20M"}
            << files << "/d/a.dbf|TS1|3145728|YES|20971520|524288";
        QTest::newRow("autoextend off")
            << QStringList{"create tablespace ts1 datafile '/d/a.dbf' size 1M autoextend on",
                           "alter database datafile '/d/a.dbf' autoextend off"}
            << files << "/d/a.dbf|TS1|1048576|NO|0|0";
        QTest::newRow("tempfile resize")
            << QStringList{"alter database tempfile 'temp01.dbf' resize 64M"}
            << "select bytes from dba_temp_files where tablespace_name = 'TEMP'" << "67108864";
        QTest::newRow("datafile offline")
            << QStringList{"create tablespace ts1 datafile '/d/a.dbf' size 1M", "alter database datafile '/d/a.dbf' offline"}
            << "select online_status from dba_data_files where file_name = '/d/a.dbf'" << "OFFLINE";
        QTest::newRow("unknown file") << QStringList{"alter database datafile '/d/none.dbf' resize 1M"} << ts << "ORA-01516";
        QTest::newRow("a tempfile named as datafile")
            << QStringList{"alter database datafile 'temp01.dbf' resize 64M"} << ts << "ORA-01516";
        QTest::newRow("drop empty")
            << QStringList{"create tablespace ts1 datafile '/d/a.dbf' size 1M", "drop tablespace ts1"}
            << "select count(*) from dba_tablespaces where tablespace_name = 'TS1' union all select count(*) from dba_data_files "
               "where file_name = '/d/a.dbf'"
            << "0\n0";
        QTest::newRow("drop not empty")
            << QStringList{"create tablespace ts1 datafile '/d/a.dbf' size 1M", "create table demo.d1 (a number) tablespace ts1",
                           "drop tablespace ts1"}
            << ts << "ORA-01549";
        QTest::newRow("drop with an index only")
            << QStringList{"create tablespace ts1 datafile '/d/a.dbf' size 1M", "create table demo.d1 (a number)",
                           "create index demo.d1_ix on demo.d1 (a) tablespace ts1", "drop tablespace ts1"}
            << ts << "ORA-01549";
        QTest::newRow("drop including contents")
            << QStringList{"create tablespace ts1 datafile '/d/a.dbf' size 1M", "create table demo.d1 (a number) tablespace ts1",
                           "create table demo.d2 (a number)", "create index demo.d2_ix on demo.d2 (a) tablespace ts1",
                           "drop tablespace ts1 including contents and datafiles cascade constraints"}
            << "select count(*) from dba_tables where owner = 'DEMO' and table_name in ('D1', 'D2') union all "
               "select count(*) from dba_recyclebin where original_name in ('D1', 'D2')"
            << "0\n0";
        QTest::newRow("drop system") << QStringList{"drop tablespace system including contents"} << ts << "ORA-01550";
        QTest::newRow("drop sysaux") << QStringList{"drop tablespace sysaux"} << ts << "ORA-13501";
        QTest::newRow("drop default permanent") << QStringList{"drop tablespace users including contents"} << ts << "ORA-12919";
        QTest::newRow("drop default temporary") << QStringList{"drop tablespace temp"} << ts << "ORA-12906";
        QTest::newRow("drop undo in use") << QStringList{"drop tablespace undotbs1"} << ts << "ORA-30013";
        QTest::newRow("drop unknown") << QStringList{"drop tablespace nosuch"} << ts << "ORA-00959";
        QTest::newRow("owner's default tablespace")
            << QStringList{"create tablespace ts1 datafile '/d/a.dbf' size 1M", "alter user demo default tablespace ts1",
                           "create table demo.o1 (a number)", "create index demo.o1_ix on demo.o1 (a)",
                           "alter user demo default tablespace users", "create table demo.o2 (a number)"}
            << "select t.table_name, t.tablespace_name, g.tablespace_name from dba_tables t join dba_segments g on g.owner = t.owner "
               "and g.segment_name = t.table_name where t.owner = 'DEMO' and t.table_name like 'O_' union all "
               "select index_name, tablespace_name, null from dba_indexes where index_name = 'O1_IX' order by 1"
            << "O1|TS1|TS1\nO1_IX|TS1|\nO2|USERS|USERS";
        QTest::newRow("segments in an undo tablespace")
            << QStringList{"create table demo.u1 (a number) tablespace undotbs1"} << ts << "ORA-30022";
    }
    void statements_and_their_rows()
    {
        QFETCH(QStringList, Statements);
        QFETCH(QString, Query);
        QFETCH(QString, Expected);
        auto s = SystemSession(TDatabase::OpenMemory());
        const QString error = FirstError(*s, Statements);
        if (Expected.startsWith(QLatin1String("ORA-"))) {
            QCOMPARE(error, Expected);
            return;
        }
        QCOMPARE(error, QString());
        QCOMPARE(QueryText(*s, Query), Expected);
    }

    // A user needs the system privilege of each statement: ORA-01031 without it.
    void statements_need_their_privileges_data()
    {
        QTest::addColumn<QString>("Privilege");
        QTest::addColumn<QString>("Statement");
        QTest::addColumn<bool>("ManageSuffices"); // MANAGE TABLESPACE is enough too
        QTest::newRow("create") << "create tablespace" << "create tablespace p1 datafile '/d/p1.dbf' size 1M" << false;
        QTest::newRow("add file") << "alter tablespace" << "alter tablespace fixture add datafile '/d/p2.dbf' size 1M" << false;
        QTest::newRow("rename") << "alter tablespace" << "alter tablespace fixture rename to p9" << false;
        QTest::newRow("coalesce") << "alter tablespace" << "alter tablespace fixture coalesce" << false;
        QTest::newRow("offline by alter") << "alter tablespace" << "alter tablespace fixture offline" << true;
        QTest::newRow("read only by alter") << "alter tablespace" << "alter tablespace fixture read only" << true;
        QTest::newRow("backup by alter") << "alter tablespace" << "alter tablespace fixture begin backup" << true;
        QTest::newRow("drop") << "drop tablespace" << "drop tablespace fixture" << false;
        QTest::newRow("resize") << "alter database" << "alter database datafile '/d/fixture.dbf' resize 2M" << false;
        QTest::newRow("autoextend") << "alter database" << "alter database datafile '/d/fixture.dbf' autoextend on" << false;
    }
    void statements_need_their_privileges()
    {
        QFETCH(QString, Privilege);
        QFETCH(QString, Statement);
        QFETCH(bool, ManageSuffices);
        auto db = TDatabase::OpenMemory();
        auto sys = SystemSession(db);
        QCOMPARE(FirstError(*sys, {"create tablespace fixture datafile '/d/fixture.dbf' size 1M",
                                   "create user st identified by st", "grant create session to st"}),
                 QString());
        auto user = TSession::Logon(db, QStringLiteral("st"), QStringLiteral("st"));
        QCOMPARE(FirstError(*user, {Statement}), QStringLiteral("ORA-01031"));
        // MANAGE TABLESPACE takes a tablespace offline, read only or into backup, nothing more
        QCOMPARE(FirstError(*sys, {"grant manage tablespace to st"}), QString());
        QCOMPARE(FirstError(*user, {Statement}), ManageSuffices ? QString() : QStringLiteral("ORA-01031"));
        if (!ManageSuffices) {
            QCOMPARE(FirstError(*sys, {"grant " + Privilege + " to st"}), QString());
            QCOMPARE(FirstError(*user, {Statement}), QString());
        }
    }

    // Two files and two tables filled in turns: every block of a file is in one extent or free,
    // never in two; the tables' pages interleave, so each has many extents; the segments' blocks
    // are their extents' blocks.
    void figures_add_up_over_two_files()
    {
        auto s = SystemSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, kFragmentedFixture), QString());
        QCOMPARE(QueryText(*s, kOverlaps), QString("0"));
        const QString balance = QueryText(*s, kFileBalance);
        for (const QString &line : balance.split(QLatin1Char('\n'))) {
            QVERIFY2(line.endsWith(QLatin1String(":0")), qPrintable(balance));
        }
        QCOMPARE(QueryText(*s, "select segment_name || ' ' || case when extents > 10 then 'many' else to_char(extents) end "
                               "from dba_segments where owner = 'DEMO' and segment_name in ('T1', 'T2', 'T1_IX') order by 1"),
                 QString("T1 many\nT1_IX 1\nT2 many"));
        QCOMPARE(QueryText(*s, "select count(*) from dba_segments g where g.owner = 'DEMO' and g.blocks <> "
                               "(select sum(e.blocks) from dba_extents e where e.owner = g.owner and e.segment_name = g.segment_name)"),
                 QString("0"));
        // the rows fill more than the first file: the second holds the rest
        QCOMPARE(QueryText(*s, "select f.file_name, case when (select count(*) from dba_extents e where e.file_id = f.file_id) > 0 "
                               "then 'used' end from dba_data_files f where f.tablespace_name = 'APP_DATA' order by 1"),
                 QString("/data/app01.dbf|used\n/data/app02.dbf|used"));
        // a segment starts at its first extent
        QCOMPARE(QueryText(*s, "select count(*) from dba_segments g join dba_extents e on e.owner = g.owner and "
                               "e.segment_name = g.segment_name and e.extent_id = 0 where g.owner = 'DEMO' and "
                               "(e.file_id <> g.header_file or e.block_id <> g.header_block)"),
                 QString("0"));
        // the free-space figure of the files page is the file less its extents
        QCOMPARE(QueryText(*s, "select count(*) from dba_data_files f where f.tablespace_name = 'APP_DATA' and f.user_bytes <> "
                               "(select coalesce(sum(bytes), 0) from dba_free_space s where s.file_id = f.file_id) + "
                               "(select coalesce(sum(bytes), 0) from dba_extents e where e.file_id = f.file_id)"),
                 QString("0"));
    }

    // An autoextensible file grows to what is used; a file that cannot grow is full first.
    void autoextensible_file_grows_to_what_is_used()
    {
        auto s = SystemSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, {"create tablespace small datafile '/d/s1.dbf' size 64K, '/d/s2.dbf' size 64K autoextend on "
                                 "maxsize unlimited",
                                 "create table demo.big (pad varchar2(1000)) tablespace small",
                                 "begin\n  for i in 1 .. 500 loop\n    insert into demo.big values (rpad('z', 1000, 'z'));\n"
                                 "  end loop;\n  commit;\nend;"}),
                 QString());
        QCOMPARE(QueryText(*s, "select file_name, bytes from dba_data_files where file_name = '/d/s1.dbf'"),
                 QString("/d/s1.dbf|65536"));
        QCOMPARE(QueryText(*s, "select case when f.blocks = 8 + (select sum(blocks) from dba_extents e where e.file_id = f.file_id) "
                               "and f.bytes > 65536 then 'grown' end from dba_data_files f where file_name = '/d/s2.dbf'"),
                 QString("grown"));
        QCOMPARE(QueryText(*s, "select count(*) from dba_free_space where tablespace_name = 'SMALL'"), QString("0"));
    }

    // RESIZE below the last used block fails; above it the file takes the new size.
    void resize_keeps_used_blocks()
    {
        auto s = SystemSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, kFragmentedFixture), QString());
        QCOMPARE(FirstError(*s, {"alter database datafile '/data/app01.dbf' resize 40K"}), QString("ORA-03297"));
        QCOMPARE(FirstError(*s, {"alter database datafile '/data/app02.dbf' resize 40K"}), QString("ORA-03297"));
        QCOMPARE(FirstError(*s, {"alter database datafile '/data/app01.dbf' resize 5M"}), QString());
        QCOMPARE(QueryText(*s, "select bytes from dba_data_files where file_name = '/data/app01.dbf'"), QString("5242880"));
        QCOMPARE(QueryText(*s, kOverlaps), QString("0"));
    }

    // Deleted rows free their pages; after VACUUM each table's pages lie together again.
    void figures_after_delete_and_vacuum()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("storage.db"));
        {
            auto s = SystemSession(TDatabase::OpenFile(path));
            QCOMPARE(FirstError(*s, kFragmentedFixture), QString());
            const long long before = QueryText(*s, "select blocks from dba_segments where segment_name = 'T2'").toLongLong();
            QVERIFY(before > 50);
            QCOMPARE(FirstError(*s, {"delete from demo.t2 where id > 100", "commit"}), QString());
            const long long after = QueryText(*s, "select blocks from dba_segments where segment_name = 'T2'").toLongLong();
            QVERIFY2(after < before / 2, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
            QCOMPARE(QueryText(*s, kOverlaps), QString("0"));
        }
        sqlite3 *raw = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
        QCOMPARE(sqlite3_exec(raw, "VACUUM", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
        auto s = SystemSession(TDatabase::OpenFile(path));
        // (a table's root page was made with the table, before its rows)
        QCOMPARE(QueryText(*s, "select segment_name, case when extents <= 2 then 'together' end from dba_segments "
                               "where segment_name in ('T1', 'T2') order by 1"),
                 QString("T1|together\nT2|together"));
        const QString balance = QueryText(*s, kFileBalance);
        for (const QString &line : balance.split(QLatin1Char('\n'))) {
            QVERIFY2(line.endsWith(QLatin1String(":0")), qPrintable(balance));
        }
    }

    // The figures read after a change that is committed are the new ones, also in a second
    // session.
    void figures_follow_commits()
    {
        auto db = TDatabase::OpenMemory();
        auto s = SystemSession(db);
        auto other = SystemSession(db);
        QCOMPARE(FirstError(*s, {"create table demo.grow (pad varchar2(1000))"}), QString());
        const QString query = "select blocks from dba_segments where segment_name = 'GROW'";
        QCOMPARE(QueryText(*other, query), QString("1"));
        QCOMPARE(QueryText(*other, query), QString("1"));
        QCOMPARE(FirstError(*s, {"begin\n  for i in 1 .. 50 loop\n    insert into demo.grow values (rpad('z', 1000, 'z'));\n"
                                 "  end loop;\n  commit;\nend;"}),
                 QString());
        const long long grown = QueryText(*other, query).toLongLong();
        QVERIFY(grown > 10);
        QCOMPARE(QueryText(*s, query).toLongLong(), grown);
        // what a rolled-back change took is given back
        QCOMPARE(FirstError(*s, {"begin\n  for i in 1 .. 50 loop\n    insert into demo.grow values (rpad('z', 1000, 'z'));\n"
                                 "  end loop;\nend;"}),
                 QString());
        QVERIFY(QueryText(*s, query).toLongLong() > grown);
        QCOMPARE(FirstError(*s, {"rollback"}), QString());
        QCOMPARE(QueryText(*s, query).toLongLong(), grown);
    }

    // Rollback segments are managed by hand before 9.0; from 9.0 on they are the undo
    // tablespace's and the statements fail with ORA-30019.
    void rollback_segments_by_version_data()
    {
        QTest::addColumn<QString>("Version");
        QTest::addColumn<QStringList>("Statements");
        QTest::addColumn<QString>("Expected"); // rows of DBA_ROLLBACK_SEGS, or ORA-nnnnn
        const QStringList rbs{"create rollback segment rbs1 tablespace users storage (initial 64K next 64K maxextents 100)",
                              "create public rollback segment rbs2"};
        QTest::newRow("8.1.7 create") << "8.1.7.0.0" << rbs
                                      << "RBS1|SYS|USERS|OFFLINE|65536|65536|100\nRBS2|PUBLIC|SYSTEM|OFFLINE|131072|131072|32765\n"
                                         "SYSTEM|SYS|SYSTEM|ONLINE|114688|57344|32765";
        QTest::newRow("8.1.7 online and offline")
            << "8.1.7.0.0" << rbs + QStringList{"alter rollback segment rbs1 online", "alter rollback segment rbs2 online",
                                                "alter rollback segment rbs2 offline"}
            << "RBS1|SYS|USERS|ONLINE|65536|65536|100\nRBS2|PUBLIC|SYSTEM|OFFLINE|131072|131072|32765\n"
               "SYSTEM|SYS|SYSTEM|ONLINE|114688|57344|32765";
        QTest::newRow("8.1.7 drop offline") << "8.1.7.0.0" << rbs + QStringList{"drop rollback segment rbs2"}
                                            << "RBS1|SYS|USERS|OFFLINE|65536|65536|100\nSYSTEM|SYS|SYSTEM|ONLINE|114688|57344|32765";
        QTest::newRow("8.1.7 drop online") << "8.1.7.0.0"
                                           << rbs + QStringList{"alter rollback segment rbs1 online", "drop rollback segment rbs1"}
                                           << "ORA-01545";
        QTest::newRow("8.1.7 exists") << "8.1.7.0.0" << rbs + QStringList{"create rollback segment rbs1"} << "ORA-01535";
        QTest::newRow("8.1.7 unknown") << "8.1.7.0.0" << QStringList{"alter rollback segment nosuch online"} << "ORA-01534";
        QTest::newRow("8.1.7 drop system") << "8.1.7.0.0" << QStringList{"drop rollback segment system"} << "ORA-01544";
        QTest::newRow("8.1.7 system offline") << "8.1.7.0.0" << QStringList{"alter rollback segment system offline"}
                                              << "ORA-01597";
        QTest::newRow("8.1.7 INITIAL altered") << "8.1.7.0.0" << rbs + QStringList{"alter rollback segment rbs1 storage (initial 1m)"}
                                               << "ORA-02203";
        QTest::newRow("8.1.7 alter public") << "8.1.7.0.0" << rbs + QStringList{"alter public rollback segment rbs2 online"}
                                            << "ORA-00940";
        QTest::newRow("8.1.7 drop public") << "8.1.7.0.0" << rbs + QStringList{"drop public rollback segment rbs2"} << "ORA-00950";
        QTest::newRow("8.1.7 temporary tablespace") << "8.1.7.0.0" << QStringList{"create rollback segment r9 tablespace temp"}
                                                    << "ORA-02195";
        QTest::newRow("19 lists undo segments")
            << "19.3.0.0.0" << QStringList{}
            << "SYSTEM|SYS|SYSTEM|ONLINE|114688|57344|32765\n_SYSSMU1_1261223759$|PUBLIC|UNDOTBS1|ONLINE|131072|65536|32765\n"
               "_SYSSMU2_27624015$|PUBLIC|UNDOTBS1|ONLINE|131072|65536|32765";
        QTest::newRow("19 create") << "19.3.0.0.0" << QStringList{"create rollback segment rbs1"} << "ORA-30019";
        QTest::newRow("19 alter") << "19.3.0.0.0" << QStringList{"alter rollback segment system offline"} << "ORA-30019";
        QTest::newRow("19 drop") << "19.3.0.0.0" << QStringList{"drop rollback segment \"_SYSSMU1_1261223759$\""} << "ORA-30019";
        QTest::newRow("19 drop unknown") << "19.3.0.0.0" << QStringList{"drop rollback segment nosuch"} << "ORA-01534";
    }
    // A second BEGIN BACKUP names the tablespace's data file by its number, as Oracle fills it.
    void backup_twice_names_the_file()
    {
        auto s = SystemSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, {"create tablespace ts1 datafile '/d/a.dbf' size 1M", "alter tablespace ts1 begin backup"}),
                 QString());
        const QString file = QueryText(*s, "select file_id from dba_data_files where tablespace_name = 'TS1'");
        QVERIFY(file.toInt() > 1);
        QString message;
        QCOMPARE(RunAll(*s, {"alter tablespace ts1 begin backup"}, nullptr, &message), 1146);
        QCOMPARE(message, QStringLiteral("ORA-01146: cannot start online backup - file %1 is already in backup").arg(file));
    }

    void rollback_segments_by_version()
    {
        QFETCH(QString, Version);
        QFETCH(QStringList, Statements);
        QFETCH(QString, Expected);
        auto s = SystemSession(MemoryAt(qPrintable(Version)));
        const QString error = FirstError(*s, Statements);
        if (Expected.startsWith(QLatin1String("ORA-"))) {
            QCOMPARE(error, Expected);
            return;
        }
        QCOMPARE(error, QString());
        QCOMPARE(QueryText(*s, "select segment_name, owner, tablespace_name, status, initial_extent, next_extent, max_extents "
                               "from dba_rollback_segs order by 1"),
                 Expected);
    }

    // Rollback segment statements need their own privileges.
    void rollback_segment_privileges()
    {
        auto db = MemoryAt("8.1.7.0.0");
        auto sys = SystemSession(db);
        QCOMPARE(FirstError(*sys, {"create user rb identified by rb", "grant create session to rb",
                                   "create rollback segment fixed_rbs"}),
                 QString());
        auto user = TSession::Logon(db, QStringLiteral("rb"), QStringLiteral("rb"));
        const QStringList statements{"create rollback segment own_rbs", "alter rollback segment fixed_rbs online",
                                     "drop rollback segment own_rbs"};
        const QStringList privileges{"create rollback segment", "alter rollback segment", "drop rollback segment"};
        for (int i = 0; i < statements.size(); ++i) {
            QCOMPARE(FirstError(*user, {statements[i]}), QStringLiteral("ORA-01031"));
            QCOMPARE(FirstError(*sys, {"grant " + privileges[i] + " to rb"}), QString());
            QCOMPARE(FirstError(*user, {statements[i]}), QString());
        }
    }

    // STORAGE attributes are recorded per segment and shown in the views; ALTER may not change
    // INITIAL.
    void storage_attributes_per_segment()
    {
        auto s = SystemSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, {"create table demo.st1 (a number) storage (initial 128K next 256K minextents 1 maxextents 50 "
                                 "pctincrease 0 freelists 2 freelist groups 1 buffer_pool keep)",
                                 "create index demo.st1_ix on demo.st1 (a) storage (next 64K maxextents unlimited)",
                                 "alter table demo.st1 storage (next 512K)", "alter index demo.st1_ix storage (buffer_pool recycle)"}),
                 QString());
        QCOMPARE(QueryText(*s, "select initial_extent, next_extent, max_extents, pct_increase, freelists, freelist_groups, buffer_pool "
                               "from dba_tables where table_name = 'ST1'"),
                 QString("131072|524288|50|0|2|1|KEEP"));
        QCOMPARE(QueryText(*s, "select segment_name, initial_extent, next_extent, max_extents, buffer_pool from dba_segments "
                               "where owner = 'DEMO' and segment_name like 'ST1%' order by 1"),
                 QString("ST1|131072|524288|50|KEEP\nST1_IX|65536|65536|2147483645|RECYCLE"));
        QCOMPARE(QueryText(*s, "select next_extent, buffer_pool from dba_indexes where index_name = 'ST1_IX'"),
                 QString("65536|RECYCLE"));
        QCOMPARE(FirstError(*s, {"alter table demo.st1 storage (initial 1M)"}), QString("ORA-02203"));
        // moving a table or rebuilding an index puts its segment in the other tablespace
        QCOMPARE(FirstError(*s, {"create tablespace ts2 datafile '/d/ts2.dbf' size 1M", "alter table demo.st1 move tablespace ts2",
                                 "alter index demo.st1_ix rebuild tablespace ts2"}),
                 QString());
        QCOMPARE(QueryText(*s, "select segment_name, tablespace_name, (select count(*) from dba_extents e where e.segment_name = g.segment_name "
                               "and e.tablespace_name = 'TS2') from dba_segments g where owner = 'DEMO' and segment_name like 'ST1%' order by 1"),
                 QString("ST1|TS2|1\nST1_IX|TS2|1"));
    }

    // GET_DDL of a tablespace, a rollback segment, a table and an index runs again here and
    // gives the same text under the new name.
    void get_ddl_round_trips_data()
    {
        QTest::addColumn<QString>("Version");
        QTest::addColumn<QStringList>("Setup");
        QTest::addColumn<QString>("Type");
        QTest::addColumn<QString>("Name");
        QTest::addColumn<QString>("Schema");
        QTest::addColumn<QStringList>("Renames"); // pairs: from, to
        QTest::newRow("tablespace")
            << "19.3.0.0.0"
            << QStringList{"create tablespace rt_ts datafile '/d/rt1.dbf' size 1M, '/d/rt2.dbf' size 2M autoextend on next 1M "
                           "maxsize unlimited nologging extent management local uniform size 128K segment space management manual"}
            << "TABLESPACE" << "RT_TS" << "" << QStringList{"RT_TS", "RT_TS2", "/d/rt", "/d/copy"};
        QTest::newRow("temporary tablespace")
            << "19.3.0.0.0" << QStringList{"create temporary tablespace rt_tmp tempfile '/d/rtt.dbf' size 4M autoextend on maxsize 64M"}
            << "TABLESPACE" << "RT_TMP" << "" << QStringList{"RT_TMP", "RT_TMP2", "/d/rtt", "/d/copyt"};
        QTest::newRow("undo tablespace")
            << "19.3.0.0.0" << QStringList{"create undo tablespace rt_undo datafile '/d/rtu.dbf' size 4M retention guarantee"}
            << "TABLESPACE" << "RT_UNDO" << "" << QStringList{"RT_UNDO", "RT_UNDO2", "/d/rtu", "/d/copyu"};
        QTest::newRow("rollback segment")
            << "8.1.7.0.0" << QStringList{"create public rollback segment rt_rbs tablespace users storage (initial 64K next 128K optimal 1M)"}
            << "ROLLBACK_SEGMENT" << "RT_RBS" << "" << QStringList{"RT_RBS", "RT_RBS2"};
        QTest::newRow("table")
            << "19.3.0.0.0"
            << QStringList{"create tablespace rt_ts datafile '/d/rt1.dbf' size 1M",
                           "create table demo.rt_t (id number primary key, v varchar2(10)) tablespace rt_ts "
                           "storage (initial 128K next 256K maxextents 40 buffer_pool keep)"}
            << "TABLE" << "RT_T" << "DEMO" << QStringList{"\"RT_T\"", "\"RT_T2\""};
        QTest::newRow("index")
            << "19.3.0.0.0"
            << QStringList{"create table demo.rt_t (id number, v varchar2(10))",
                           "create index demo.rt_ix on demo.rt_t (v) tablespace sysaux storage (next 64K)"}
            << "INDEX" << "RT_IX" << "DEMO" << QStringList{"\"RT_IX\"", "\"RT_IX2\""};
    }
    void get_ddl_round_trips()
    {
        QFETCH(QString, Version);
        QFETCH(QStringList, Setup);
        QFETCH(QString, Type);
        QFETCH(QString, Name);
        QFETCH(QString, Schema);
        QFETCH(QStringList, Renames);
        auto s = SystemSession(MemoryAt(qPrintable(Version)));
        QCOMPARE(FirstError(*s, Setup), QString());
        const QString call = Schema.isEmpty() ? QStringLiteral("select dbms_metadata.get_ddl('%1', '%2') from dual")
                                              : QStringLiteral("select dbms_metadata.get_ddl('%1', '%2', '%3') from dual");
        const QString ddl = QueryText(*s, call.arg(Type, Name, Schema));
        QVERIFY2(ddl.contains(QLatin1String("CREATE")), qPrintable(ddl));
        QString copy = ddl;
        for (int i = 0; i + 1 < Renames.size(); i += 2) {
            copy.replace(Renames[i], Renames[i + 1]);
        }
        QCOMPARE(FirstError(*s, {copy}), QString());
        const QString copyName = Renames[1].remove(QLatin1Char('"'));
        QCOMPARE(QueryText(*s, call.arg(Type, copyName, Schema)), copy);
    }

    // SEGMENT_ATTRIBUTES false leaves out the segment clauses; STORAGE false the storage clause.
    void get_ddl_transforms()
    {
        auto s = SystemSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, {"create table demo.tr (a number) storage (next 256K)"}), QString());
        const QString get = "select dbms_metadata.get_ddl('TABLE', 'TR', 'DEMO') from dual";
        QVERIFY(QueryText(*s, get).contains(QLatin1String("STORAGE(INITIAL 65536 NEXT 262144 ")));
        QCOMPARE(FirstError(*s, {"begin dbms_metadata.set_transform_param(dbms_metadata.session_transform, 'STORAGE', false); end;"}),
                 QString());
        QCOMPARE(QueryText(*s, get), QString("\n  CREATE TABLE \"DEMO\".\"TR\" \n   (\t\"A\" NUMBER\n   ) SEGMENT CREATION IMMEDIATE \n"
                                             "  PCTFREE 10 PCTUSED 40 INITRANS 1 MAXTRANS 255 \n NOCOMPRESS LOGGING\n"
                                             "  TABLESPACE \"USERS\" "));
        QCOMPARE(FirstError(*s, {"begin dbms_metadata.set_transform_param(dbms_metadata.session_transform, 'STORAGE', true); "
                                 "dbms_metadata.set_transform_param(dbms_metadata.session_transform, 'SEGMENT_ATTRIBUTES', false); end;"}),
                 QString());
        QCOMPARE(QueryText(*s, get), QString("\n  CREATE TABLE \"DEMO\".\"TR\" \n   (\t\"A\" NUMBER\n   ) "));
    }

    // Tablespaces and rollback segments belong to no schema: their DDL needs the dictionary
    // privileges; an unknown one is not found.
    void get_ddl_not_found()
    {
        auto db = TDatabase::OpenMemory();
        auto s = SystemSession(db);
        QCOMPARE(FirstError(*s, {"select dbms_metadata.get_ddl('TABLESPACE', 'NOSUCH') from dual"}), QString("ORA-31603"));
        QCOMPARE(FirstError(*s, {"select dbms_metadata.get_ddl('ROLLBACK_SEGMENT', 'NOSUCH') from dual"}), QString("ORA-31603"));
        auto demo = DemoSession(db);
        QCOMPARE(FirstError(*demo, {"select dbms_metadata.get_ddl('TABLESPACE', 'USERS') from dual"}), QString("ORA-31603"));
    }

    // A dropped table takes its indexes into the recycle bin; FLASHBACK brings them back (under
    // their bin names, as in Oracle); PURGE INDEX and PURGE TABLESPACE purge what they name.
    void recycle_bin_with_indexes_and_tablespaces()
    {
        auto db = TDatabase::OpenMemory();
        auto s = SystemSession(db);
        QCOMPARE(FirstError(*s, {"create tablespace bin_ts datafile '/d/bin.dbf' size 1M",
                                 "create user other identified by other quota unlimited on bin_ts", "grant create session to other"}),
                 QString());
        auto demo = DemoSession(db);
        QCOMPARE(FirstError(*demo, {"create table rb1 (a number) tablespace bin_ts", "create index rb1_ix on rb1 (a) tablespace users",
                                    "create table rb2 (a number) tablespace bin_ts", "create table rb3 (a number)",
                                    "drop table rb1", "drop table rb2", "drop table rb3"}),
                 QString());
        QCOMPARE(FirstError(*s, {"create table other.rb4 (a number) tablespace bin_ts", "drop table other.rb4"}), QString());
        const QString bin = "select owner, original_name, type, ts_name from dba_recyclebin order by 1, 2";
        QCOMPARE(QueryText(*s, bin), QString("DEMO|RB1|TABLE|BIN_TS\nDEMO|RB1_IX|INDEX|USERS\nDEMO|RB2|TABLE|BIN_TS\n"
                                             "DEMO|RB3|TABLE|USERS\nOTHER|RB4|TABLE|BIN_TS"));
        // flashback: the index comes out of the bin with its table, keeping its bin name
        QCOMPARE(FirstError(*demo, {"flashback table rb1 to before drop"}), QString());
        QCOMPARE(QueryText(*demo, "select table_name, case when index_name like 'BIN$%' then 'bin name' end from user_indexes where table_name = 'RB1'"),
                 QString("RB1|bin name"));
        QCOMPARE(QueryText(*demo, "select original_name from user_recyclebin order by 1"), QString("RB2\nRB3"));
        // the user's own objects in the tablespace only
        QCOMPARE(FirstError(*demo, {"purge tablespace bin_ts"}), QString());
        QCOMPARE(QueryText(*s, bin), QString("DEMO|RB3|TABLE|USERS\nOTHER|RB4|TABLE|BIN_TS"));
        QCOMPARE(FirstError(*demo, {"purge tablespace bin_ts user other"}), QString("ORA-01031"));
        QCOMPARE(FirstError(*demo, {"purge tablespace nosuch"}), QString("ORA-00959"));
        QCOMPARE(FirstError(*s, {"purge tablespace bin_ts user nosuch"}), QString("ORA-01918"));
        QCOMPARE(FirstError(*s, {"purge tablespace bin_ts user other"}), QString());
        QCOMPARE(QueryText(*s, bin), QString("DEMO|RB3|TABLE|USERS"));
        QCOMPARE(QueryText(*s, "select count(*) from dba_tables where owner = 'OTHER'"), QString("0"));
        // PURGE INDEX takes the index alone; its table stays in the bin
        QCOMPARE(FirstError(*demo, {"create table rb5 (a number)", "create index rb5_ix on rb5 (a)", "drop table rb5",
                                    "purge index rb5_ix"}),
                 QString());
        QCOMPARE(QueryText(*demo, "select original_name, type from user_recyclebin order by 1"), QString("RB3|TABLE\nRB5|TABLE"));
        QCOMPARE(FirstError(*demo, {"purge index rb5_ix"}), QString("ORA-38307"));
        QCOMPARE(FirstError(*demo, {"purge recyclebin"}), QString());
        QCOMPARE(QueryText(*s, "select count(*) from dba_recyclebin"), QString("0"));
    }

    // Renaming a tablespace needs 10.1.
    void rename_needs_10_1()
    {
        auto s = SystemSession(MemoryAt("9.2.0.1.0"));
        QCOMPARE(FirstError(*s, {"create tablespace ts1 datafile '/d/a.dbf' size 1M", "alter tablespace ts1 rename to ts2"}),
                 QString("ORA-02142"));
    }
};

BRENVO_TEST(tst_EngineStorage)
#include "tst_EngineStorage.moc"
