#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include "engine/storage/Catalog.h"
#include "engine/session/DatabaseImpl.h"
#include "engine/session/JobRunner.h"
#include "engine/session/SessionImpl.h"
#include "engine/dyn/DynamicRows.h"
#include "engine/dyn/DynamicViews.h"
#include "engine/sql/SqlText.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <chrono>
#include <future>
#include <thread>

using namespace engine;
using namespace enginetest;
using namespace std::chrono_literals;

namespace
{


// Polls query on session until it returns expected (or the time is up); returns the last result.
QString WaitForQuery(TSession &session, const QString &sql, const QString &expected,
                     const QVariantList &binds = {})
{
    QString result;
    for (int i = 0; i < 200; ++i) {
        result = QueryText(session, sql, binds);
        if (result == expected) {
            break;
        }
        std::this_thread::sleep_for(25ms);
    }
    return result;
}

long long Number(TSession &session, const QString &sql, const QVariantList &binds = {})
{
    return QueryText(session, sql, binds).toLongLong();
}

// The rows a query of SYSTEM gives on a new database.
int DictionaryQueryRows(const QString &sql)
{
    auto db = TDatabase::OpenMemory();
    auto system = SystemSession(db);
    system->Execute(QStringLiteral("select 1 from dual"));
    auto stmt = system->Prepare(sql);
    stmt->Execute();
    int rows = 0;
    while (stmt->Next()) {
        ++rows;
    }
    return rows;
}

} // namespace

class tst_DynamicViews : public QObject
{
    Q_OBJECT
private slots:
    void mask_passwords_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("masked");
        QTest::newRow("create user") << "create user scott identified by tiger"
                                     << "create user scott identified by ********";
        QTest::newRow("quoted password")
            << "CREATE USER a IDENTIFIED BY \"Tiger Two\" DEFAULT TABLESPACE users"
            << "CREATE USER a IDENTIFIED BY ******** DEFAULT TABLESPACE users";
        QTest::newRow("alter with replace")
            << "alter user a identified by new_pw replace old_pw account unlock"
            << "alter user a identified by ******** replace ******** account unlock";
        QTest::newRow("by values") << "alter user a identified by values 'S:ABCDEF'"
                                   << "alter user a identified by values ********";
        QTest::newRow("line breaks") << "create user a\nidentified\n  by\tsecret;"
                                     << "create user a\nidentified\n  by\t********;";
        QTest::newRow("database link")
            << "create database link l connect to u identified by pw using 'db'"
            << "create database link l connect to u identified by ******** using 'db'";
        QTest::newRow("grant")
            << "grant connect to b identified by pw, c identified by pw2"
            << "grant connect to b identified by ********, c identified by ********";
        QTest::newRow("connect string") << "connect scott/tiger@orcl"
                                        << "connect scott/********@orcl";
        QTest::newRow("conn as sysdba") << "CONN sys/secret as sysdba"
                                        << "CONN sys/******** as sysdba";
        QTest::newRow("connect by untouched") << "select level from dual connect by level/2 < 3"
                                              << "select level from dual connect by level/2 < 3";
        QTest::newRow("nothing to mask") << "select 1 from dual"
                                         << "select 1 from dual";
        QTest::newRow("comment between identified and by")
            << "alter user u1 identified /* c */ by Secret2"
            << "alter user u1 identified /* c */ by ********";
        QTest::newRow("line comments around by")
            << "alter user u1 identified -- c\nby -- d\n Secret2 account unlock"
            << "alter user u1 identified -- c\nby -- d\n ******** account unlock";
        QTest::newRow("replace with quoted passwords")
            << "alter user u1 identified by \"N3w pw\" /*x*/ replace \"Old pw\""
            << "alter user u1 identified by ******** /*x*/ replace ********";
        QTest::newRow("values hash quoted") << "create user u1 identified by values 'S:0A1B;T:99'"
                                            << "create user u1 identified by values ********";
        QTest::newRow("link with comment")
            << "create database link l connect to u identified /*x*/ by \"pw\" using 'db'"
            << "create database link l connect to u identified /*x*/ by ******** using 'db'";
        QTest::newRow("execute immediate literal")
            << "begin execute immediate 'alter user u1 identified by Secret3'; end;"
            << "begin execute immediate 'alter user u1 identified by ********'; end;";
        QTest::newRow("execute immediate concatenation")
            << "execute immediate 'alter user u1 identified by ' || 'Secret3'"
            << "execute immediate 'alter user u1 identified by ' || '********'";
        QTest::newRow("quoted password over three literals")
            << "execute immediate 'create user u identified by \"' || 'Sec ret' || '\" quota 1m on users'"
            << "execute immediate 'create user u identified by ********' || '' || ' quota 1m on users'";
        QTest::newRow("password split inside a word")
            << "v := 'alter user u identified by Sec' || 'ret3' || ' account lock';"
            << "v := 'alter user u identified by ********' || '' || ' account lock';";
        QTest::newRow("variable operand kept")
            << "execute immediate 'alter user u identified by ' || p_pw || ' account unlock'"
            << "execute immediate 'alter user u identified by ' || p_pw || ' account unlock'";
        QTest::newRow("nested dynamic block")
            << "begin execute immediate 'begin execute immediate ''alter user u identified by Secret4''; end;'; end;"
            << "begin execute immediate 'begin execute immediate ''alter user u identified by ********''; end;'; end;";
        QTest::newRow("q-quoted literal")
            << "execute immediate q'[alter user u identified by Secret5]'"
            << "execute immediate q'[alter user u identified by ********]'";
        QTest::newRow("password command with a password")
            << "password u1 Secret6 Secret7\nselect 1 from dual"
            << "password u1 ********\nselect 1 from dual";
        QTest::newRow("password command alone") << "PASSWORD u1" << "PASSWORD u1";
        QTest::newRow("password as a variable") << "begin\n password := 'x';\nend;"
                                                << "begin\n password := 'x';\nend;";
        QTest::newRow("password profile clause")
            << "alter user u password expire" << "alter user u password expire";
        QTest::newRow("connect as sysdba without password") << "connect / as sysdba"
                                                            << "connect / as sysdba";
        QTest::newRow("quoted password keeps the line count")
            << "create user u identified by \"a\nb\"\ndefault tablespace users"
            << "create user u identified by ********\n\ndefault tablespace users";
        QTest::newRow("grant list form")
            << "grant connect to ww2, ww3 identified by Apple15A, Pear16B"
            << "grant connect to ww2, ww3 identified by ********, ********";
        QTest::newRow("grant list form, quoted and with comments")
            << "grant connect to a, b, c identified by \"P 1\" /*x*/, p2 , -- y\n p3;"
            << "grant connect to a, b, c identified by ******** /*x*/, ******** , -- y\n ********;";
        QTest::newRow("password as a call's literal")
            << "execute immediate 'alter user xx1 identified by ' || upper('Grape28N')"
            << "execute immediate 'alter user xx1 identified by ' || upper('********')";
        QTest::newRow("quoted password from a call")
            << "execute immediate 'alter user xx1 identified by \"' || trim(' Melon29P ') || '\"'"
            << "execute immediate 'alter user xx1 identified by ********' || trim('') || ''";
        QTest::newRow("call arguments elsewhere kept")
            << "execute immediate 'alter user u identified by ' || p_pw || ' account ' || lower('UNLOCK')"
            << "execute immediate 'alter user u identified by ' || p_pw || ' account ' || lower('UNLOCK')";
        QTest::newRow("keyword split over literals")
            << "execute immediate 'alter user xx1 ident' || 'ified by Berry30Q'"
            << "execute immediate 'alter user xx1 ident' || 'ified by ********'";
        QTest::newRow("concatenation without a password")
            << "select 'a' || 'b' from dual" << "select 'a' || 'b' from dual";
        QTest::newRow("unterminated literal")
            << "execute immediate 'alter user u identified by Secret8"
            << "execute immediate 'alter user u identified by ********";
    }
    void mask_passwords()
    {
        QFETCH(QString, sql);
        QFETCH(QString, masked);
        QCOMPARE(MaskPasswords(sql), masked);
    }

    void sql_id_and_hash_value_are_oracles()
    {
        const TSqlIdentity id = SqlIdentityOf(QStringLiteral("select * from dual"));
        QCOMPARE(id.SqlId, QStringLiteral("a5ks9fhw2v9s1"));
        QCOMPARE(id.HashValue, 942515969u);
    }

    // Texts one after the other, of the lengths around MD5's blocks: each hash value is the
    // last 4 bytes of its own text's MD5 (with the terminating zero), never of the one before.
    void sql_identities_one_after_another()
    {
        const QStringList texts = {QString(), QStringLiteral("x"), QString(54, QLatin1Char('a')), QString(55, QLatin1Char('b')),
                                   QString(63, QLatin1Char('c')), QString(64, QLatin1Char('d')),
                                   QStringLiteral("select 'äöü' from dual"), QString(130, QLatin1Char('e'))};
        for (int round = 0; round < 2; ++round) {
            for (const QString &text : texts) {
                QByteArray data = text.toUtf8();
                data.append('\0');
                const QByteArray md5 = QCryptographicHash::hash(data, QCryptographicHash::Md5);
                const auto *p = reinterpret_cast<const unsigned char *>(md5.constData()) + 12;
                const quint32 low = quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
                QCOMPARE(SqlIdentityOf(text).HashValue, low);
                QCOMPARE(SqlIdentityOfUtf8(text.toUtf8()).SqlId, SqlIdentityOf(text).SqlId);
            }
        }
    }

    void view_columns_are_oracles_data()
    {
        // The view, Oracle's column count (-1: a part of the set only), and the columns the
        // program's queries read, with their types.
        QTest::addColumn<QString>("view");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("columns");
        QTest::newRow("v$session")
            << "V$SESSION" << 103
            << "SADDR RAW(8), SID NUMBER, SERIAL# NUMBER, AUDSID NUMBER, PADDR RAW(8), "
               "USERNAME VARCHAR2(128), STATUS VARCHAR2(8), SCHEMANAME VARCHAR2(128), "
               "OSUSER VARCHAR2(128), MACHINE VARCHAR2(64), TERMINAL VARCHAR2(30), "
               "PROGRAM VARCHAR2(48), TYPE VARCHAR2(10), SERVER VARCHAR2(9), LOCKWAIT "
               "VARCHAR2(16), "
               "SQL_ADDRESS RAW(8), SQL_HASH_VALUE NUMBER, SQL_ID VARCHAR2(13), "
               "PREV_SQL_ID VARCHAR2(13), MODULE VARCHAR2(64), ACTION VARCHAR2(64), "
               "CLIENT_INFO VARCHAR2(64), LOGON_TIME DATE, LAST_CALL_ET NUMBER, "
               "BLOCKING_SESSION NUMBER, EVENT VARCHAR2(64), CON_ID NUMBER";
        QTest::newRow("gv$session")
            << "GV$SESSION" << 104 << "INST_ID NUMBER, SADDR RAW(8), SID NUMBER";
        QTest::newRow("v$process")
            << "V$PROCESS" << 23
            << "ADDR RAW(8), PID NUMBER, SPID VARCHAR2(24), PROGRAM VARCHAR2(48), "
               "PGA_USED_MEM NUMBER";
        QTest::newRow("sys.v_$sess_io")
            << "SYS.V_$SESS_IO" << 8
            << "SID NUMBER, BLOCK_GETS NUMBER, CONSISTENT_GETS NUMBER, PHYSICAL_READS NUMBER, "
               "BLOCK_CHANGES NUMBER, CONSISTENT_CHANGES NUMBER";
        QTest::newRow("v$lock")
            << "V$LOCK" << 11
            << "ADDR RAW(8), KADDR RAW(8), SID NUMBER, TYPE VARCHAR2(2), ID1 NUMBER, ID2 NUMBER, "
               "LMODE NUMBER, REQUEST NUMBER, CTIME NUMBER, BLOCK NUMBER";
        QTest::newRow("v$access")
            << "V$ACCESS" << 5
            << "SID NUMBER, OWNER VARCHAR2(128), OBJECT VARCHAR2(1000), TYPE VARCHAR2(24)";
        QTest::newRow("v$session_event")
            << "V$SESSION_EVENT" << 13
            << "SID NUMBER, EVENT VARCHAR2(64), TOTAL_WAITS NUMBER, TOTAL_TIMEOUTS NUMBER, "
               "TIME_WAITED NUMBER, AVERAGE_WAIT NUMBER, MAX_WAIT NUMBER";
        QTest::newRow("v$system_event")
            << "V$SYSTEM_EVENT" << 16
            << "EVENT VARCHAR2(64), TOTAL_WAITS NUMBER, TOTAL_TIMEOUTS NUMBER, "
               "TIME_WAITED NUMBER, AVERAGE_WAIT NUMBER, WAIT_CLASS VARCHAR2(64)";
        QTest::newRow("v$open_cursor")
            << "V$OPEN_CURSOR" << 12
            << "SID NUMBER, ADDRESS RAW(8), HASH_VALUE NUMBER, SQL_ID VARCHAR2(13), "
               "SQL_TEXT VARCHAR2(60)";
        QTest::newRow("v$sqltext")
            << "V$SQLTEXT" << 7
            << "ADDRESS RAW(8), HASH_VALUE NUMBER, PIECE NUMBER, SQL_TEXT VARCHAR2(64)";
        QTest::newRow("v$sqltext_with_newlines")
            << "V$SQLTEXT_WITH_NEWLINES" << 7 << "HASH_VALUE NUMBER, SQL_TEXT VARCHAR2(64)";
        QTest::newRow("v$sqlarea")
            << "V$SQLAREA" << 96
            << "SQL_TEXT VARCHAR2(1000), SQL_FULLTEXT CLOB, SQL_ID VARCHAR2(13), "
               "SHARABLE_MEM NUMBER, EXECUTIONS NUMBER, FIRST_LOAD_TIME VARCHAR2(76), "
               "PARSE_CALLS NUMBER, ROWS_PROCESSED NUMBER, OPTIMIZER_MODE VARCHAR2(10), "
               "PARSING_SCHEMA_NAME VARCHAR2(128), MODULE VARCHAR2(64), CPU_TIME NUMBER, "
               "ELAPSED_TIME NUMBER, LAST_LOAD_TIME DATE, PROGRAM_LINE# NUMBER, "
               "LAST_ACTIVE_TIME DATE, BIND_DATA RAW(2000), ADDRESS RAW(8), HASH_VALUE NUMBER";
        QTest::newRow("v$session_longops")
            << "V$SESSION_LONGOPS" << 27
            << "OPNAME VARCHAR2(64), SOFAR NUMBER, START_TIME DATE, MESSAGE VARCHAR2(512), "
               "SQL_HASH_VALUE NUMBER, QCSID NUMBER";
        QTest::newRow("v$sesstat")
            << "V$SESSTAT" << 4 << "SID NUMBER, STATISTIC# NUMBER, VALUE NUMBER";
        QTest::newRow("v$mystat") << "V$MYSTAT" << 4
                                  << "SID NUMBER, STATISTIC# NUMBER, VALUE NUMBER";
        QTest::newRow("v$statname")
            << "V$STATNAME" << 6 << "STATISTIC# NUMBER, NAME VARCHAR2(64), CLASS NUMBER";
        QTest::newRow("v$session_connect_info") << "V$SESSION_CONNECT_INFO" << 13
                                                << "SID NUMBER, AUTHENTICATION_TYPE VARCHAR2(26), "
                                                   "NETWORK_SERVICE_BANNER VARCHAR2(4000)";
        QTest::newRow("v$database")
            << "V$DATABASE" << -1
            << "DBID NUMBER, NAME VARCHAR2(9), CREATED DATE, LOG_MODE VARCHAR2(12)";
        QTest::newRow("v$instance")
            << "V$INSTANCE" << 23
            << "INSTANCE_NAME VARCHAR2(16), HOST_NAME VARCHAR2(64), VERSION VARCHAR2(17), "
               "STARTUP_TIME DATE, STATUS VARCHAR2(12)";
        QTest::newRow("v$version")
            << "V$VERSION" << 4 << "BANNER VARCHAR2(80), BANNER_FULL VARCHAR2(160)";
        QTest::newRow("v$option") << "V$OPTION" << 3
                                  << "PARAMETER VARCHAR2(64), VALUE VARCHAR2(64)";
        QTest::newRow("v$license")
            << "V$LICENSE" << 12
            << "SESSIONS_MAX NUMBER, SESSIONS_WARNING NUMBER, SESSIONS_CURRENT NUMBER, "
               "SESSIONS_HIGHWATER NUMBER, USERS_MAX NUMBER";
        QTest::newRow("v$compatibility")
            << "V$COMPATIBILITY" << 4
            << "TYPE_ID VARCHAR2(8), RELEASE VARCHAR2(60), DESCRIPTION VARCHAR2(64)";
        QTest::newRow("v$parameter")
            << "V$PARAMETER" << 19
            << "NUM NUMBER, NAME VARCHAR2(80), TYPE NUMBER, VALUE VARCHAR2(4000), "
               "ISDEFAULT VARCHAR2(9), ISSES_MODIFIABLE VARCHAR2(5), ISSYS_MODIFIABLE VARCHAR2(9), "
               "ISMODIFIED VARCHAR2(10), ISADJUSTED VARCHAR2(5), DESCRIPTION VARCHAR2(255)";
        QTest::newRow("v$spparameter")
            << "V$SPPARAMETER" << 10
            << "SID VARCHAR2(80), NAME VARCHAR2(80), VALUE VARCHAR2(255), ISSPECIFIED VARCHAR2(6), "
               "ORDINAL NUMBER, UPDATE_COMMENT VARCHAR2(255)";
        QTest::newRow("v$nls_parameters")
            << "V$NLS_PARAMETERS" << 3 << "PARAMETER VARCHAR2(64), VALUE VARCHAR2(64)";
        QTest::newRow("v$resource_limit")
            << "V$RESOURCE_LIMIT" << 6
            << "RESOURCE_NAME VARCHAR2(128), CURRENT_UTILIZATION NUMBER, MAX_UTILIZATION NUMBER, "
               "INITIAL_ALLOCATION VARCHAR2(10), LIMIT_VALUE VARCHAR2(10)";
        QTest::newRow("v$sga") << "V$SGA" << 3 << "NAME VARCHAR2(20), VALUE NUMBER, CON_ID NUMBER";
        QTest::newRow("gv$sga") << "GV$SGA" << 4
                                << "INST_ID NUMBER, NAME VARCHAR2(20), VALUE NUMBER";
        QTest::newRow("v$tablespace")
            << "V$TABLESPACE" << 7
            << "TS# NUMBER, NAME VARCHAR2(30), INCLUDED_IN_DATABASE_BACKUP VARCHAR2(3), "
               "BIGFILE VARCHAR2(3), FLASHBACK_ON VARCHAR2(3), ENCRYPT_IN_BACKUP VARCHAR2(3), "
               "CON_ID NUMBER";
        QTest::newRow("gv$tablespace") << "GV$TABLESPACE" << 8 << "INST_ID NUMBER, TS# NUMBER";
        QTest::newRow("v$datafile")
            << "V$DATAFILE" << 34
            << "FILE# NUMBER, CREATION_TIME DATE, TS# NUMBER, RFILE# NUMBER, STATUS VARCHAR2(7), "
               "ENABLED VARCHAR2(10), CHECKPOINT_CHANGE# NUMBER, BYTES NUMBER, BLOCKS NUMBER, "
               "CREATE_BYTES NUMBER, BLOCK_SIZE NUMBER, NAME VARCHAR2(513)";
        QTest::newRow("v$tempfile")
            << "V$TEMPFILE" << 13
            << "FILE# NUMBER, TS# NUMBER, STATUS VARCHAR2(7), ENABLED VARCHAR2(10), BYTES NUMBER, "
               "BLOCKS NUMBER, BLOCK_SIZE NUMBER, NAME VARCHAR2(513)";
        QTest::newRow("v$sgainfo")
            << "V$SGAINFO" << 4 << "NAME VARCHAR2(32), BYTES NUMBER, RESIZEABLE VARCHAR2(3)";
        QTest::newRow("v$sgastat")
            << "V$SGASTAT" << 4 << "POOL VARCHAR2(26), NAME VARCHAR2(26), BYTES NUMBER";
        QTest::newRow("v$pgastat")
            << "V$PGASTAT" << 4 << "NAME VARCHAR2(64), VALUE NUMBER, UNIT VARCHAR2(12)";
        QTest::newRow("v$db_cache_advice")
            << "V$DB_CACHE_ADVICE" << 14
            << "NAME VARCHAR2(20), ADVICE_STATUS VARCHAR2(3), SIZE_FOR_ESTIMATE NUMBER, "
               "ESTD_PHYSICAL_READS NUMBER";
        QTest::newRow("v$shared_pool_advice")
            << "V$SHARED_POOL_ADVICE" << 10
            << "SHARED_POOL_SIZE_FOR_ESTIMATE NUMBER, ESTD_LC_MEMORY_OBJECT_HITS NUMBER";
        QTest::newRow("v$sga_target_advice")
            << "V$SGA_TARGET_ADVICE" << 8 << "SGA_SIZE NUMBER, ESTD_PHYSICAL_READS NUMBER";
        QTest::newRow("v$pga_target_advice")
            << "V$PGA_TARGET_ADVICE" << 9
            << "PGA_TARGET_FOR_ESTIMATE NUMBER, ADVICE_STATUS VARCHAR2(3), "
               "ESTD_OVERALLOC_COUNT NUMBER";
        QTest::newRow("v$memory_target_advice")
            << "V$MEMORY_TARGET_ADVICE" << 6 << "MEMORY_SIZE NUMBER, VERSION NUMBER";
        QTest::newRow("v$log")
            << "V$LOG" << 13
            << "GROUP# NUMBER, BYTES NUMBER, MEMBERS NUMBER, STATUS VARCHAR2(16), FIRST_TIME DATE";
        QTest::newRow("v$logfile") << "V$LOGFILE" << 6 << "GROUP# NUMBER, MEMBER VARCHAR2(513)";
        QTest::newRow("v$archive_dest")
            << "V$ARCHIVE_DEST" << 41 << "DEST_ID NUMBER, DESTINATION VARCHAR2(256)";
        QTest::newRow("v$archived_log")
            << "V$ARCHIVED_LOG" << 35
            << "NAME VARCHAR2(513), SEQUENCE# NUMBER, FIRST_CHANGE# NUMBER, NEXT_CHANGE# NUMBER, FIRST_TIME DATE, "
               "NEXT_TIME DATE, DELETED VARCHAR2(3), STATUS VARCHAR2(1)";
        QTest::newRow("v$logmnr_logs")
            << "V$LOGMNR_LOGS" << 21
            << "LOG_ID NUMBER, FILENAME VARCHAR2(512), LOW_TIME DATE, HIGH_TIME DATE, "
               "DB_NAME VARCHAR2(8), LOW_SCN NUMBER, NEXT_SCN NUMBER, INFO VARCHAR2(32)";
        QTest::newRow("v$logmnr_contents")
            << "V$LOGMNR_CONTENTS" << -1
            << "TIMESTAMP DATE, USERNAME VARCHAR2(128), SESSION_INFO VARCHAR2(4000), "
               "SQL_REDO VARCHAR2(4000)";
    }
    void view_columns_are_oracles()
    {
        QFETCH(QString, view);
        QFETCH(int, count);
        QFETCH(QString, columns);
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        if (view.contains(QLatin1String("LOGMNR_CONTENTS"))) {
            // as on Oracle, the view is read in a LogMiner session only
            auto member = system->Prepare(QStringLiteral("select member from v$logfile where group# = "
                                                         "(select group# from v$log where status = 'CURRENT')"));
            member->Execute();
            QVERIFY(member->Next());
            system->Execute(QStringLiteral("begin dbms_logmnr.add_logfile('%1', dbms_logmnr.new); dbms_logmnr.start_logmnr; end;")
                                .arg(member->Value(0).toString()));
        }
        auto stmt = system->Prepare(QStringLiteral("select * from %1").arg(view));
        stmt->Execute();
        while (stmt->Next()) {
        }
        if (count >= 0) {
            QCOMPARE(int(stmt->Columns().size()), count);
        }
        for (const QString &item : columns.split(QStringLiteral(", "))) {
            const QString name = item.section(QLatin1Char(' '), 0, 0);
            const QString type = item.section(QLatin1Char(' '), 1);
            const auto it = std::find_if(stmt->Columns().begin(), stmt->Columns().end(),
                                         [&](const TColumnInfo &c) { return c.Name == name; });
            QVERIFY2(it != stmt->Columns().end(), qPrintable(name));
            QCOMPARE(it->Type.DeclarationText(), type);
        }
    }

    // The storage and memory views a DBA script reads show what the dictionary shows, after a
    // tablespace is made and files are resized, added and taken offline.
    void storage_views_agree_with_the_dictionary_data()
    {
        QTest::addColumn<QString>("dynamic");
        QTest::addColumn<QString>("dictionary");
        QTest::newRow("tablespaces")
            << "select name, bigfile from v$tablespace order by ts#"
            << "select tablespace_name, bigfile from dba_tablespaces order by "
               "decode(tablespace_name, 'SYSTEM', 0, 'SYSAUX', 1, 'UNDOTBS1', 2, 'TEMP', 3, "
               "'USERS', 4, 'APP_DATA', 5, 'APP_TEMP', 6, 'APP_BIG', 7)";
        QTest::newRow("seeded tablespace numbers")
            << "select listagg(ts# || ':' || name, ',') within group (order by ts#) from "
               "v$tablespace where ts# < 5"
            << "select '0:SYSTEM,1:SYSAUX,2:UNDOTBS1,3:TEMP,4:USERS' from dual";
        QTest::newRow("temporary tablespaces are left out of backups")
            << "select name from v$tablespace where included_in_database_backup = 'NO' "
               "order by name"
            << "select tablespace_name from dba_tablespaces where contents = 'TEMPORARY' "
               "order by tablespace_name";
        QTest::newRow("data files")
            << "select d.file#, d.name, t.name, d.bytes, d.blocks, d.block_size, d.status from "
               "v$datafile d join v$tablespace t on t.ts# = d.ts# order by d.file#"
            << "select file_id, file_name, tablespace_name, bytes, blocks, bytes / blocks, "
               "online_status from dba_data_files order by file_id";
        QTest::newRow("relative file numbers")
            << "select file#, rfile# from v$datafile order by file#"
            << "select file_id, relative_fno from dba_data_files order by file_id";
        QTest::newRow("temp files")
            << "select f.file#, f.name, t.name, f.bytes, f.blocks, f.status from v$tempfile f "
               "join v$tablespace t on t.ts# = f.ts# order by f.file#"
            << "select file_id, file_name, tablespace_name, bytes, blocks, status "
               "from dba_temp_files order by file_id";
        QTest::newRow("enabled follows the file's state")
            << "select d.file#, d.enabled from v$datafile d order by d.file#"
            << "select file_id, decode(online_status, 'OFFLINE', 'DISABLED', "
               "decode(tablespace_name, 'APP_DATA', 'READ ONLY', 'READ WRITE')) "
               "from dba_data_files order by file_id";
        QTest::newRow("no creation figures are made up")
            << "select count(*) from v$datafile where creation_change# is not null or "
               "creation_time is not null or create_bytes is not null or checkpoint_change# is "
               "not null"
            << "select 0 from dual";
        QTest::newRow("sga total")
            << "select sum(value) from v$sga"
            << "select sum(bytes) from v$sgainfo where name in ('Fixed SGA Size', 'Redo Buffers') "
               "or resizeable = 'Yes'";
        QTest::newRow("database buffers are the page cache in force")
            << "select value from v$sga where name = 'Database Buffers'"
            << "select bytes from v$sgainfo where name = 'Buffer Cache Size'";
        QTest::newRow("variable size is the resizeable pools")
            << "select value from v$sga where name = 'Variable Size'"
            << "select sum(bytes) from v$sgainfo where resizeable = 'Yes' and "
               "name <> 'Buffer Cache Size'";
        QTest::newRow("fixed size and redo buffers")
            << "select listagg(name || '=' || value, ',') within group (order by name) from v$sga "
               "where name in ('Fixed Size', 'Redo Buffers')"
            << "select listagg(decode(name, 'Fixed SGA Size', 'Fixed Size', name) || '=' || bytes, "
               "',') within group (order by decode(name, 'Fixed SGA Size', 'Fixed Size', name)) "
               "from v$sgainfo where name in ('Fixed SGA Size', 'Redo Buffers')";
    }
    void storage_views_agree_with_the_dictionary()
    {
        QFETCH(QString, dynamic);
        QFETCH(QString, dictionary);
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        for (const char *sql :
             {"create tablespace app_data datafile 'app_data01.dbf' size 20m autoextend on next 1m",
              "alter tablespace app_data add datafile 'app_data02.dbf' size 10m",
              "create temporary tablespace app_temp tempfile 'app_temp01.dbf' size 8m",
              "create bigfile tablespace app_big datafile 'app_big01.dbf' size 12m",
              "alter database datafile 'app_data01.dbf' resize 30m",
              "alter database tempfile 'app_temp01.dbf' resize 16m",
              "alter database datafile 'app_data02.dbf' offline",
              "alter tablespace app_data read only",
              "alter system set db_cache_size = 64m"}) {
            system->Execute(QString::fromLatin1(sql));
        }
        const QString expected = QueryText(*system, dictionary);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(QueryText(*system, dynamic), expected);
    }

    void second_session_shows_with_module_and_action()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        const QString sessionCount = QStringLiteral("select count(*) from v$session");
        QCOMPARE(QueryText(*system, sessionCount), QStringLiteral("1"));
        {
            auto demo = DemoSession(db);
            DynSetModule(*demo->Impl(), QStringLiteral("payroll"), QStringLiteral("monthly run"));
            DynSetClientInfo(*demo->Impl(), QStringLiteral("desk 4"));
            QCOMPARE(
                QueryText(*system,
                          QStringLiteral(
                              "select username, schemaname, module, action, client_info, status, "
                              "program, type, server from v$session where sid = :1"),
                          {demo->SessionId()}),
                QStringLiteral(
                    "DEMO|DEMO|payroll|monthly run|desk 4|INACTIVE|brenvo|USER|DEDICATED"));
            // The session list of the session manager: own session marked, process and I/O joined.
            const QString list = QStringLiteral(
                "select decode(s.audsid, sys_context('userenv', 'sessionid'), 'Y', 'N') "
                "this_session, s.status, "
                "s.username dbuser, p.spid, si.consistent_gets, s.module, sysdate - "
                "(s.last_call_et / 86400) lastactivity "
                "from v$session s, v$process p, sys.v_$sess_io si where s.paddr = p.addr(+) and "
                "si.sid(+) = s.sid "
                "and s.username is not null and s.type <> 'BACKGROUND' order by s.sid");
            auto stmt = system->Prepare(list);
            stmt->Execute();
            QStringList rows;
            while (stmt->Next()) {
                QVERIFY(!stmt->Value(3).toString().isEmpty());
                QVERIFY(stmt->Value(4).isValid());
                QVERIFY(stmt->Value(6).toDateTime().isValid());
                rows << QStringList{stmt->Value(0).toString(), stmt->Value(1).toString(),
                                    stmt->Value(2).toString(), stmt->Value(5).toString()}
                            .join(QLatin1Char('|'));
            }
            QCOMPARE(rows, QStringList({QStringLiteral("Y|ACTIVE|SYSTEM|"),
                                        QStringLiteral("N|INACTIVE|DEMO|payroll")}));
            // Statements the other session ran show as its previous statement.
            demo->Execute(QStringLiteral("alter session set current_schema = system"));
            demo->Execute(QStringLiteral("select count(*) from demo.emp"));
            QCOMPARE(QueryText(*system,
                               QStringLiteral(
                                   "select s.schemaname, a.sql_text from v$session s, v$sqlarea a "
                                   "where s.sid = :1 and a.sql_id = s.prev_sql_id"),
                               {demo->SessionId()}),
                     QStringLiteral("SYSTEM|select count(*) from demo.emp"));
            QCOMPARE(QueryText(*system, sessionCount), QStringLiteral("2"));
            QCOMPARE(QueryText(*system,
                               QStringLiteral(
                                   "select inst_id, count(*) from gv$session group by inst_id")),
                     QStringLiteral("1|2"));
        }
        QCOMPARE(QueryText(*system, sessionCount), QStringLiteral("1"));
        QCOMPARE(
            QueryText(*system,
                      QStringLiteral("select sessions_current, sessions_highwater from v$license")),
            QStringLiteral("1|2"));
    }

    void waiting_writer_shows_in_v_lock()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        auto holder = DemoSession(db);
        auto waiter = DemoSession(db);
        const long long dept = TCatalog(system->Impl()->Conn)
                                   .FindObject(QStringLiteral("DEMO"), QStringLiteral("DEPT"))
                                   ->ObjectId;
        holder->Execute(QStringLiteral("update dept set loc = 'KIEL' where deptno = 10"));
        QCOMPARE(QueryText(*system,
                           QStringLiteral(
                               "select type, id1, lmode, request, block from v$lock where sid = :1 "
                               "and type in ('TM', 'TX') order by type"),
                           {holder->SessionId()})
                     .section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("TM|%1|3|0|0").arg(dept));

        auto blocked = std::async(std::launch::async, [&] {
            try {
                waiter->Execute(QStringLiteral("update dept set loc = 'GENT' where deptno = 20"));
                return 0;
            } catch (const EEngineError &e) {
                return e.Code();
            }
        });
        const QString request = QStringLiteral(
            "select count(*) from v$lock where sid = :1 and type = 'TX' and request = 6");
        QCOMPARE(WaitForQuery(*system, request, QStringLiteral("1"), {waiter->SessionId()}),
                 QStringLiteral("1"));
        // The request waits on the holder's transaction, which now blocks.
        QCOMPARE(QueryText(*system,
                           QStringLiteral(
                               "select count(*) from v$lock w, v$lock h where w.sid = :1 and "
                               "w.request = 6 and h.sid = :2 and h.type = 'TX' and h.lmode = 6 and "
                               "h.block = 1 and h.id1 = w.id1 and h.id2 = w.id2"),
                           {waiter->SessionId(), holder->SessionId()}),
                 QStringLiteral("1"));
        QCOMPARE(
            QueryText(
                *system,
                QStringLiteral("select event, blocking_session, state, nvl2(lockwait, 'Y', 'N') "
                               "from v$session where sid = :1"),
                {waiter->SessionId()}),
            QStringLiteral("enq: TX - row lock contention|%1|WAITING|Y").arg(holder->SessionId()));
        // The session manager's list of blocking locks.
        QCOMPARE(
            QueryText(*system,
                      QStringLiteral(
                          "select s.username, lk.sid, lk.type, lk.lmode, lk.request, lk.block "
                          "from v$lock lk, v$session s where lk.lmode > 1 and s.username is not "
                          "null and lk.sid = s.sid and lk.block = 1 order by 1")),
            QStringLiteral("DEMO|%1|TX|6|0|1").arg(holder->SessionId()));

        holder->Commit();
        QCOMPARE(blocked.wait_for(10s), std::future_status::ready);
        QCOMPARE(blocked.get(), 0);
        waiter->Rollback();
        QCOMPARE(QueryText(*system, QStringLiteral(
                                        "select count(*) from v$lock where type in ('TM', 'TX')")),
                 QStringLiteral("0"));
        QCOMPARE(QueryText(*system,
                           QStringLiteral("select total_waits from v$session_event where sid = :1 "
                                          "and event = 'enq: TX - row lock contention'"),
                           {waiter->SessionId()}),
                 QStringLiteral("1"));
        QVERIFY(Number(*system, QStringLiteral("select total_waits from v$system_event "
                                               "where event = 'enq: TX - row lock contention'")) >=
                1);
    }

    void executed_statement_counts_in_sqlarea()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        auto demo = DemoSession(db);
        const QString sql = QStringLiteral("select ename from emp where deptno = 20");
        auto stmt = demo->Prepare(sql);
        for (int i = 0; i < 3; ++i) {
            stmt->Execute();
            while (stmt->Next()) {
            }
        }
        demo->Execute(sql);
        const QString area = QStringLiteral(
            "select executions, parse_calls, rows_processed, end_of_fetch_count, "
            "parsing_schema_name, users_executing from v$sqlarea where sql_text = :1");
        QCOMPARE(QueryText(*system, area, {sql}), QStringLiteral("4|2|16|4|DEMO|0"));
        // Open cursors, the text pieces and the age filter of TSQLQuerySqlArea.
        QCOMPARE(
            QueryText(*system,
                      QStringLiteral(
                          "select count(*) from v$open_cursor where sid = :1 and sql_text = :2"),
                      {demo->SessionId(), sql}),
            QStringLiteral("1"));
        stmt.reset();
        QCOMPARE(
            QueryText(*system,
                      QStringLiteral(
                          "select count(*) from v$open_cursor where sid = :1 and sql_text = :2"),
                      {demo->SessionId(), sql}),
            QStringLiteral("0"));
        const QString hash = QueryText(
            *system, QStringLiteral("select hash_value from v$sqlarea where sql_text = :1"), {sql});
        QCOMPARE(
            QueryText(*system,
                      QStringLiteral(
                          "select /* FIRST_ROWS */ s1.sql_text sql_text, s2.sql_text sql_newlines "
                          "from v$sqltext s1, v$sqltext_with_newlines s2 where s2.hash_value = "
                          "s1.hash_value and s1.hash_value = %1 and s1.piece = s2.piece order by "
                          "s1.piece")
                          .arg(hash)),
            sql + QLatin1Char('|') + sql);
        QCOMPARE(
            QueryText(*system,
                      QStringLiteral(
                          "select count(*) from v$sqlarea where sql_text = :1 and last_active_time "
                          "between sysdate - 1 and sysdate - 0 and elapsed_time >= cpu_time"),
                      {sql}),
            QStringLiteral("1"));
        // A long text is cut into pieces of 64 characters.
        const QString longSql = QStringLiteral(
            "select empno, ename, job, mgr, hiredate, sal, comm, deptno\nfrom emp\n"
            "where deptno in (10, 20, 30) and sal between 1000 and 9000 order by ename");
        demo->Execute(longSql);
        QCOMPARE(
            QueryText(*system,
                      QStringLiteral(
                          "select count(*), max(length(t.sql_text)) from v$sqltext t, v$sqlarea a "
                          "where t.sql_id = a.sql_id and a.sql_fulltext = :1"),
                      {longSql}),
            QStringLiteral("3|64"));
        // Both line breaks (in pieces 0 and 1) stay in V$SQLTEXT_WITH_NEWLINES and become blanks in
        // V$SQLTEXT.
        QCOMPARE(
            QueryText(*system,
                      QStringLiteral("select count(*) from v$sqltext_with_newlines t, v$sqlarea a "
                                     "where t.sql_id = a.sql_id and a.sql_fulltext = :1 and "
                                     "instr(t.sql_text, chr(10)) > 0"),
                      {longSql}),
            QStringLiteral("2"));
        QCOMPARE(QueryText(*system,
                           QStringLiteral("select count(*) from v$sqltext t, v$sqlarea a "
                                          "where t.sql_id = a.sql_id and a.sql_fulltext = :1 and "
                                          "instr(t.sql_text, chr(10)) > 0"),
                           {longSql}),
                 QStringLiteral("0"));
    }

    // A script of texts that differ in their literals fills the shared pool: the oldest idle
    // texts leave it, a text used again and again and one with an open cursor stay.
    void shared_pool_drops_the_least_recently_active()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        auto demo = DemoSession(db);
        const QString heldSql = QStringLiteral("select ename from emp where deptno = 10");
        auto held = demo->Prepare(heldSql);
        held->Execute();
        const QString keptSql = QStringLiteral("select count(*) from dept");
        for (int i = 0; i < 2600; ++i) {
            if (i == 0) {
                // its one run ends milliseconds after its parse, as on a loaded machine: that is
                // no use since it joined the pool
                auto first = demo->Prepare(QStringLiteral("select 0 from dual"));
                QThread::msleep(5);
                first->Execute();
            } else {
                demo->Execute(QStringLiteral("select %1 from dual").arg(i));
            }
            if (i % 100 == 0) {
                demo->Execute(keptSql);
            }
        }
        const QString present = QStringLiteral("select count(*) from v$sqlarea where sql_text = :1");
        // kept all along: every execution counted
        QCOMPARE(QueryText(*system, QStringLiteral("select executions from v$sqlarea where sql_text = :1"), {keptSql}),
                 QStringLiteral("26"));
        QCOMPARE(QueryText(*system, present, {heldSql}), QStringLiteral("1"));
        QCOMPARE(QueryText(*system, present, {QStringLiteral("select 0 from dual")}), QStringLiteral("0"));
        QCOMPARE(QueryText(*system, present, {QStringLiteral("select 2599 from dual")}), QStringLiteral("1"));
        QVERIFY(Number(*system, QStringLiteral("select count(*) from v$sqlarea")) <= 2000);
        // the newest texts are all there: only older ones went
        QCOMPARE(QueryText(*system, QStringLiteral("select count(*) from v$sqlarea where sql_text like 'select 2___ from dual' "
                                                   "and to_number(substr(sql_text, 8, 4)) >= 2400")),
                 QStringLiteral("200"));
        held.reset();
    }

    void statement_text_never_holds_a_password()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        system->Execute(QStringLiteral("create user dyn_u identified by topsecret1"));
        // The pattern is built at run time so that this query's own text holds no password.
        const QString leaks = QStringLiteral("select (select count(*) from v$sqlarea where "
                                             "instr(sql_fulltext, 'top' || 'secret1') > 0) + "
                                             "(select count(*) from v$sqltext_with_newlines where "
                                             "instr(sql_text, 'top' || 'secret1') > 0) + "
                                             "(select count(*) from v$open_cursor where "
                                             "instr(sql_text, 'top' || 'secret1') > 0) from dual");
        QCOMPARE(QueryText(*system, leaks), QStringLiteral("0"));
        QCOMPARE(
            QueryText(
                *system,
                QStringLiteral(
                    "select sql_text from v$sqlarea where sql_text like 'create user dyn_u%'")),
            QStringLiteral("create user dyn_u identified by ********"));
    }

    void counters_grow()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        const QString events = QStringLiteral(
            "select total_waits from v$system_event where event = 'SQL*Net message from client'");
        const QString executes =
            QStringLiteral("select m.value from v$mystat m, v$statname n where m.statistic# = "
                           "n.statistic# and n.name = 'execute count'");
        const long long waits = Number(*system, events);
        const long long count = Number(*system, executes);
        system->Execute(QStringLiteral("select count(*) from dual"));
        QVERIFY(Number(*system, events) > waits);
        QVERIFY(Number(*system, executes) > count);
        QCOMPARE(
            QueryText(*system,
                      QStringLiteral(
                          "select count(*) from v$sesstat s, v$statname n where s.statistic# = "
                          "n.statistic# and s.sid = :1 and n.name = 'user commits'"),
                      {system->SessionId()}),
            QStringLiteral("1"));
        const long long commits = Number(
            *system, QStringLiteral("select m.value from v$mystat m, v$statname n where "
                                    "m.statistic# = n.statistic# and n.name = 'user commits'"));
        system->Execute(QStringLiteral("insert into demo.dept values (50, 'LAB', 'BERN')"));
        system->Commit();
        QCOMPARE(
            Number(*system, QStringLiteral(
                                "select m.value from v$mystat m, v$statname n where m.statistic# = "
                                "n.statistic# and n.name = 'user commits'")),
            commits + 1);
        QVERIFY(
            QueryText(*system,
                      QStringLiteral("select owner || '.' || object from v$access where sid = :1 "
                                     "order by owner, object, type"),
                      {system->SessionId()})
                .contains(QStringLiteral("SYS.V_$ACCESS")));
    }

    void prepared_dml_keeps_its_figures()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        auto demo = DemoSession(db);
        const long long dept = TCatalog(system->Impl()->Conn)
                                   .FindObject(QStringLiteral("DEMO"), QStringLiteral("DEPT"))
                                   ->ObjectId;
        const QString stat = QStringLiteral(
            "select s.value from v$sesstat s, v$statname n where s.statistic# = n.statistic# and "
            "s.sid = :1 and n.name = :2");
        const long long rowsBefore =
            Number(*system, stat, {demo->SessionId(), QStringLiteral("rows processed")});
        const long long executesBefore =
            Number(*system, stat, {demo->SessionId(), QStringLiteral("execute count")});
        const QString tm = QStringLiteral(
            "select count(*) from v$lock where sid = :1 and type = 'TM' and id1 = :2");
        const QString sql = QStringLiteral("insert into dept (deptno, dname) values (:1, :2)");
        auto insert = demo->Prepare(sql);
        for (int deptno = 50; deptno < 90; ++deptno) {
            insert->Bind(1, QVariant(deptno));
            insert->Bind(2, QVariant(QStringLiteral("LAB %1").arg(deptno)));
            insert->Execute();
        }
        QCOMPARE(QueryText(*system, tm, {demo->SessionId(), dept}), QStringLiteral("1"));
        const long long changesBefore =
            Number(*system, stat, {demo->SessionId(), QStringLiteral("db block changes")});
        demo->Commit();
        QCOMPARE(QueryText(*system, tm, {demo->SessionId(), dept}), QStringLiteral("0"));
        // The session's write figures are exact once the transaction ends.
        QVERIFY(Number(*system, stat, {demo->SessionId(), QStringLiteral("db block changes")}) > changesBefore);
        // The same statement in the next transaction locks its table again.
        for (int deptno = 90; deptno < 100; ++deptno) {
            insert->Bind(1, QVariant(deptno));
            insert->Bind(2, QVariant(QStringLiteral("LAB %1").arg(deptno)));
            insert->Execute();
        }
        QCOMPARE(QueryText(*system, tm, {demo->SessionId(), dept}), QStringLiteral("1"));
        demo->Rollback();
        QCOMPARE(QueryText(*system,
                           QStringLiteral("select executions, rows_processed, users_executing, "
                                          "users_opening from v$sqlarea where sql_text = :1"),
                           {sql}),
                 QStringLiteral("50|50|0|1"));
        QCOMPARE(Number(*system, stat, {demo->SessionId(), QStringLiteral("rows processed")}) -
                     rowsBefore,
                 50LL);
        QCOMPARE(Number(*system, stat, {demo->SessionId(), QStringLiteral("execute count")}) -
                     executesBefore,
                 50LL);
        QCOMPARE(QueryText(*system,
                           QStringLiteral("select s.status, nvl(s.sql_id, '-'), a.sql_text from "
                                          "v$session s, v$sqlarea a where s.sid = :1 and "
                                          "a.sql_id = s.prev_sql_id"),
                           {demo->SessionId()}),
                 QStringLiteral("INACTIVE|-|") + sql);

        // While it waits for another session's lock, the statement shows as executing.
        auto holder = DemoSession(db);
        holder->Execute(QStringLiteral("update dept set loc = 'KIEL' where deptno = 10"));
        const QString update = QStringLiteral("update dept set loc = :1 where deptno = 20");
        auto waiting = demo->Prepare(update);
        waiting->Bind(1, QVariant(QStringLiteral("GENT")));
        auto blocked = std::async(std::launch::async, [&] {
            try {
                waiting->Execute();
                return 0;
            } catch (const EEngineError &e) {
                return e.Code();
            }
        });
        const QString running = QStringLiteral(
            "select s.status, a.users_executing, a.executions from v$session s, v$sqlarea a "
            "where s.sid = :1 and a.sql_id = s.sql_id and a.sql_text = :2");
        QCOMPARE(WaitForQuery(*system, running, QStringLiteral("ACTIVE|1|1"),
                              {demo->SessionId(), update}),
                 QStringLiteral("ACTIVE|1|1"));
        holder->Commit();
        QCOMPARE(blocked.wait_for(10s), std::future_status::ready);
        QCOMPARE(blocked.get(), 0);
        demo->Rollback();
        QCOMPARE(QueryText(*system,
                           QStringLiteral("select users_executing, executions, rows_processed "
                                          "from v$sqlarea where sql_text = :1"),
                           {update}),
                 QStringLiteral("0|1|1"));
    }

    void dictionary_queries_run_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("minimumRows");
        QTest::newRow("version") << "select banner from v$version order by banner" << 1;
        QTest::newRow("options") << "select parameter, value from v$option order by parameter"
                                 << 20;
        QTest::newRow("licence") << "select sessions_max, sessions_warning, sessions_current, "
                                    "sessions_highwater, users_max "
                                    "from v$license"
                                 << 1;
        QTest::newRow("compatibility")
            << "select description, release from v$compatibility order by description" << 1;
        QTest::newRow("one parameter")
            << "select num, name, type, value, isdefault, isses_modifiable, issys_modifiable, "
               "ismodified, isadjusted, description from v$parameter "
               "where upper(name) = 'DB_CACHE_SIZE' order by name"
            << 1;
        QTest::newRow("spparameters")
            << "select sid, name, value, isspecified, ordinal, update_comment from v$spparameter "
               "order by sid, name"
            << 10;
        QTest::newRow("nls") << "select parameter, value from v$nls_parameters order by parameter"
                             << 10;
        QTest::newRow("resource limits")
            << "select resource_name, current_utilization, max_utilization, initial_allocation, "
               "limit_value from v$resource_limit order by resource_name"
            << 5;
        QTest::newRow("sga") << "select name, bytes, resizeable from v$sgainfo order by name" << 5;
        QTest::newRow("sga stats") << "select coalesce(pool, 'other pools') pool, name, bytes from "
                                      "v$sgastat order by 1, 3 desc"
                                   << 5;
        QTest::newRow("pga stats") << "select name, value, unit from v$pgastat order by name" << 5;
        QTest::newRow("cache advice")
            << "select size_for_estimate, estd_physical_reads from v$db_cache_advice where name = "
               "'DEFAULT' and advice_status = 'ON' order by size_for_estimate"
            << 10;
        QTest::newRow("shared pool advice")
            << "select shared_pool_size_for_estimate, shared_pool_size_factor, estd_lc_size, "
               "estd_lc_memory_objects, estd_lc_time_saved, estd_lc_time_saved_factor, "
               "estd_lc_memory_object_hits from v$shared_pool_advice "
               "order by shared_pool_size_for_estimate"
            << 5;
        QTest::newRow("sga advice")
            << "select sga_size, sga_size_factor, estd_db_time, estd_db_time_factor, "
               "estd_physical_reads from v$sga_target_advice order by sga_size_factor"
            << 5;
        QTest::newRow("pga advice")
            << "select round(pga_target_for_estimate  / 1024 / 1024) pga_target_for_estimate, "
               "pga_target_factor, advice_status, bytes_processed, estd_extra_bytes_rw, "
               "estd_pga_cache_hit_percentage, estd_overalloc_count from v$pga_target_advice "
               "order by pga_target_factor"
            << 5;
        QTest::newRow("memory advice")
            << "select memory_size, memory_size_factor, estd_db_time, estd_db_time_factor, version "
               "from v$memory_target_advice order by memory_size_factor"
            << 5;
        QTest::newRow("database info")
            << "select d.name db_name, d.log_mode, n.value db_charset, max(group#) groups, "
               "max(members) members, max(bytes) logsize, max(group#) * max(members) * 4 "
               "maxlogfiles, max(members) * 2 maxlogmembers from v$database d, "
               "v$nls_parameters n, v$log l where upper(parameter) = 'NLS_CHARACTERSET' "
               "group by d.name, d.log_mode, n.value"
            << 1;
        QTest::newRow("log group")
            << "select a.group#  group_num, a.bytes   log_size, a.members log_members, "
               "b.member  file_name from v$log a, v$logfile b where a.group# = b.group# "
               "and a.group# = 1 order by a.group#"
            << 1;
        QTest::newRow("statistics")
            << "select n.name, s.value from v$sesstat s, v$statname n where s.statistic# = "
               "n.statistic# and s.sid = sys_context('userenv', 'sid') order by n.name"
            << 20;
        QTest::newRow("events")
            << "select event, total_waits, total_timeouts, time_waited, average_wait, max_wait "
               "from "
               "v$session_event where sid = sys_context('userenv', 'sid') order by event"
            << 1;
        QTest::newRow("system events")
            << "select event, total_waits, total_timeouts, time_waited, average_wait from "
               "v$system_event order by event"
            << 1;
        QTest::newRow("connect info")
            << "select authentication_type, network_service_banner from v$session_connect_info "
               "where sid = sys_context('userenv', 'sid') order by network_service_banner"
            << 1;
        QTest::newRow("open cursors")
            << "select sql_text, address, hash_value from v$open_cursor" << 1;
        QTest::newRow("instance") << "select instance_name, version, status from v$instance" << 1;
    }
    void dictionary_queries_run()
    {
        QFETCH(QString, sql);
        QFETCH(int, minimumRows);
        const int rows = DictionaryQueryRows(sql);
        QVERIFY2(rows >= minimumRows, qPrintable(QString::number(rows)));
    }

    // Views of what a new database of the engine has none of (no operation has run for six
    // seconds, nothing is archived, no log miner session): the program's queries on them run and
    // find no row rather than rows made up. (V$LOGMNR_CONTENTS itself fails outside a log miner
    // session, as Oracle's does: tst_RedoJournal.)
    void dictionary_queries_on_empty_views_find_nothing_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("long ops")
            << "select opname, target, target_desc, sofar, totalwork, units, start_time, "
               "last_update_time, time_remaining, elapsed_seconds, context, message, username, "
               "sql_address, sql_hash_value, qcsid from v$session_longops where sid = 1 and "
               "serial# = 1";
        QTest::newRow("archive destinations")
            << "select destination from v$archive_dest where destination is not null "
               "order by destination";
        QTest::newRow("log miner files")
            << "select log_id, filename, low_time, high_time, db_name, low_scn, next_scn, info "
               "from v$logmnr_logs order by filename";
    }
    void dictionary_queries_on_empty_views_find_nothing()
    {
        QFETCH(QString, sql);
        QCOMPARE(DictionaryQueryRows(sql), 0);
    }

    // The rows of a view are built column by column from the producers' names, with the place of
    // each name and the converted form of constant texts remembered from row to row: rows that
    // name their columns in another order, or set another constant in the same place, keep
    // their own values.
    void dynamic_rows_keep_each_rows_values()
    {
        const TDynViewDef def("TEST_ROWS", "A N, B V10, C V10, D D, E R8", nullptr, false);
        TDynRows rows(def);
        QChar buffer[2] = {QLatin1Char('p'), QLatin1Char('q')};
        const QDateTime logon(QDate(2026, 3, 29), QTime(1, 2, 3));
        rows.Add()("A", 1)("B", QStringLiteral("one"))("C", QStringLiteral("x"));
        rows.Add()("B", QStringLiteral("two"))("A", 2)("C", QStringLiteral("x"))("D", logon);
        rows.Add()("A", 3)("C", QStringLiteral("y"))("B", QString())("E", DynRaw(0x0102));
        rows.Add()("A", 4)("B", QString::fromRawData(buffer, 2))("C", QString());
        buffer[0] = QLatin1Char('r');
        rows.Add()("A", 5)("B", QString::fromRawData(buffer, 2))("D", DynTime(0));
        const std::vector<TDynRow> taken = rows.Take();
        QStringList shown;
        for (const TDynRow &row : taken) {
            QStringList cells;
            for (const TDynValue &cell : row) {
                const QVariant v = cell.ToVariant();
                cells << (cell.IsNull() ? QStringLiteral("NULL")
                          : v.typeId() == QMetaType::QByteArray
                              ? QString::fromLatin1(v.toByteArray().toHex())
                              : v.toString());
            }
            shown << cells.join(QLatin1Char('|'));
        }
        QCOMPARE(shown, QStringList({
                            QStringLiteral("1|one|x|NULL|NULL"),
                            QStringLiteral("2|two|x|2026-03-29 01:02:03|NULL"),
                            QStringLiteral("3|NULL|y|NULL|0000000000000102"),
                            QStringLiteral("4|pq|NULL|NULL|NULL"),
                            QStringLiteral("5|rq|NULL|NULL|NULL"),
                        }));
        TDynRows bad(def);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, bad.Add()("A", 1)("NO_SUCH", 2));
    }

    // Dates are written by hand for the views; they must read as QDateTime writes them.
    void dynamic_dates_read_as_qt_writes_them_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::newRow("morning") << QDateTime(QDate(2026, 12, 16), QTime(9, 5, 7));
        QTest::newRow("midnight") << QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0));
        QTest::newRow("last second of a year")
            << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999));
        QTest::newRow("leap day") << QDateTime(QDate(2024, 2, 29), QTime(12, 30, 45));
        QTest::newRow("utc") << QDateTime(QDate(2026, 6, 1), QTime(14, 0, 1), Qt::UTC);
        QTest::newRow("year 999") << QDateTime(QDate(999, 5, 4), QTime(3, 2, 1));
    }
    void dynamic_dates_read_as_qt_writes_them()
    {
        QFETCH(QDateTime, time);
        QCOMPARE(QString::fromUtf8(DynTimeText(time)),
                 time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        QCOMPARE(QString::fromUtf8(DynTimeText(time, '/')),
                 time.toString(QStringLiteral("yyyy-MM-dd/HH:mm:ss")));
        const long long ms = time.toMSecsSinceEpoch();
        const TDynViewDef def("TEST_DATES", "D D", nullptr, false);
        TDynRows rows(def);
        rows.Add()("D", DynTime(ms));
        rows.Add()("D", DynTime(ms));
        for (const TDynRow &row : rows.Take()) {
            QCOMPARE(row[0].ToVariant().toString(),
                     QDateTime::fromMSecsSinceEpoch(ms).toString(
                         QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        }
    }

    // Sessions in different states take different paths through the V$SESSION row; each row must
    // still show its own state.
    void sessions_in_different_states_show_their_own()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        auto holder = DemoSession(db);
        auto waiter = DemoSession(db);
        auto idle = DemoSession(db);
        holder->Execute(QStringLiteral("update dept set loc = 'KIEL' where deptno = 10"));
        auto blocked = std::async(std::launch::async, [&] {
            try {
                waiter->Execute(QStringLiteral("update dept set loc = 'GENT' where deptno = 20"));
                return 0;
            } catch (const EEngineError &e) {
                return e.Code();
            }
        });
        const QString sql = QStringLiteral(
            "select sid, status, event, state, p1text, p3text, blocking_session_status, "
            "blocking_session, wait_class, nvl2(taddr, 'T', '-'), nvl2(lockwait, 'L', '-') "
            "from v$session order by sid");
        const QString expected =
            QStringList{
                QStringLiteral("%1|ACTIVE|SQL*Net message to client|WAITED SHORT TIME|driver "
                               "id||NOT IN WAIT||Network|-|-")
                    .arg(system->SessionId()),
                QStringLiteral("%1|INACTIVE|SQL*Net message from client|WAITING|driver id||NO "
                               "HOLDER||Idle|T|-")
                    .arg(holder->SessionId()),
                QStringLiteral("%1|ACTIVE|enq: TX - row lock contention|WAITING|name|mode|"
                               "sequence|VALID|%2|Application|-|L")
                    .arg(waiter->SessionId())
                    .arg(holder->SessionId()),
                QStringLiteral("%1|INACTIVE|SQL*Net message from client|WAITING|driver id||NO "
                               "HOLDER||Idle|-|-")
                    .arg(idle->SessionId()),
            }
                .join(QLatin1Char('\n'));
        const QString shown = WaitForQuery(*system, sql, expected);
        holder->Commit();
        QCOMPARE(blocked.wait_for(10s), std::future_status::ready);
        QCOMPARE(blocked.get(), 0);
        waiter->Rollback();
        QCOMPARE(shown, expected);
    }

    // The shared pool keeps each statement's masked text in UTF-8 for the views: the text read
    // back is the masked text, whole and cut, and the counters beside it stay live.
    void sqlarea_text_and_counters_after_reads()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        auto demo = DemoSession(db);
        // Non-ASCII text, a password and a text longer than SQL_TEXT's 1,000 characters.
        system->Execute(QStringLiteral("create user dyn_ü identified by \"geheim€1\""));
        QString longSql = QStringLiteral("select 'ÄÖÜ' from dual where 1 = 1");
        while (longSql.size() < 1100) {
            longSql += QStringLiteral(" and 'ü' = 'ü'");
        }
        demo->Execute(longSql);
        const QString sql = QStringLiteral("select ename from emp where ename = 'MÜLLER'");
        demo->Execute(sql);
        const QString texts = QStringLiteral(
            "select sql_text, sql_fulltext from v$sqlarea where sql_text like 'create user dyn_%'");
        for (int read = 0; read < 2; ++read) {
            QCOMPARE(QueryText(*system, texts),
                     QStringLiteral("create user dyn_ü identified by ********|"
                                    "create user dyn_ü identified by ********"));
            QCOMPARE(QueryText(*system,
                               QStringLiteral("select sql_text from v$sql where sql_fulltext "
                                              "like 'create user dyn_%'")),
                     QStringLiteral("create user dyn_ü identified by ********"));
            QCOMPARE(QueryText(*system,
                               QStringLiteral("select length(sql_text), length(sql_fulltext), "
                                              "sql_text from v$sqlarea where sql_fulltext = :1"),
                               {longSql}),
                     QStringLiteral("1000|%1|%2").arg(longSql.size()).arg(longSql.left(1000)));
        }
        // The load time, as a DATE and as V$SQLAREA's text, is the second the pool took it.
        QCOMPARE(QueryText(*system,
                           QStringLiteral("select count(*) from v$sqlarea where sql_text = :1 and "
                                          "first_load_time = to_char(last_load_time, "
                                          "'YYYY-MM-DD/HH24:MI:SS') and last_load_time between "
                                          "sysdate - 1 / 1440 and sysdate"),
                           {sql}),
                 QStringLiteral("1"));
        const QString executions =
            QStringLiteral("select executions, parse_calls from v$sqlarea where sql_text = :1");
        QCOMPARE(QueryText(*system, executions, {sql}), QStringLiteral("1|1"));
        demo->Execute(sql);
        demo->Execute(sql);
        QCOMPARE(QueryText(*system, executions, {sql}), QStringLiteral("3|3"));
        QCOMPARE(QueryText(*system,
                           QStringLiteral("select count(*) from v$sqlarea where "
                                          "instr(sql_fulltext, 'ge' || 'heim') > 0")),
                 QStringLiteral("0"));
    }

    // The views DBA scripts read beside the session views: every column of Oracle 19c's, by name,
    // type and place; the GV$ form leads with INST_ID (V$ENQUEUE_STAT names it already).
    void dba_script_views_have_oracles_columns_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("columns");
        QTest::newRow("v$fixed_table") << "V$FIXED_TABLE"
            << "NAME VARCHAR2(128), OBJECT_ID NUMBER, TYPE VARCHAR2(5), TABLE_NUM NUMBER, CON_ID NUMBER";
        QTest::newRow("v$timer") << "V$TIMER" << "HSECS NUMBER, CON_ID NUMBER";
        QTest::newRow("gv$timer") << "GV$TIMER" << "INST_ID NUMBER, HSECS NUMBER, CON_ID NUMBER";
        QTest::newRow("v$sys_time_model") << "V$SYS_TIME_MODEL"
            << "STAT_ID NUMBER, STAT_NAME VARCHAR2(64), VALUE NUMBER, CON_ID NUMBER";
        QTest::newRow("v$sess_time_model") << "V$SESS_TIME_MODEL"
            << "SID NUMBER, STAT_ID NUMBER, STAT_NAME VARCHAR2(64), VALUE NUMBER, CON_ID NUMBER";
        QTest::newRow("v$event_histogram") << "V$EVENT_HISTOGRAM"
            << "EVENT# NUMBER, EVENT VARCHAR2(64), WAIT_TIME_MILLI NUMBER, WAIT_COUNT NUMBER, "
               "LAST_UPDATE_TIME VARCHAR2(64), CON_ID NUMBER";
        QTest::newRow("v$metricname") << "V$METRICNAME"
            << "GROUP_ID NUMBER, GROUP_NAME VARCHAR2(64), METRIC_ID NUMBER, METRIC_NAME VARCHAR2(64), "
               "METRIC_UNIT VARCHAR2(64), CON_ID NUMBER";
        QTest::newRow("v$metricgroup") << "V$METRICGROUP"
            << "GROUP_ID NUMBER, NAME VARCHAR2(64), INTERVAL_SIZE NUMBER, MAX_INTERVAL NUMBER, CON_ID NUMBER";
        const QString sysMetric = "BEGIN_TIME DATE, END_TIME DATE, INTSIZE_CSEC NUMBER, GROUP_ID NUMBER, "
                                  "METRIC_ID NUMBER, METRIC_NAME VARCHAR2(64), VALUE NUMBER, "
                                  "METRIC_UNIT VARCHAR2(64), CON_ID NUMBER";
        QTest::newRow("v$sysmetric") << "V$SYSMETRIC" << sysMetric;
        QTest::newRow("v$sysmetric_history") << "V$SYSMETRIC_HISTORY" << sysMetric;
        QTest::newRow("v$client_stats") << "V$CLIENT_STATS"
            << "CLIENT_IDENTIFIER VARCHAR2(64), STAT_ID NUMBER, STAT_NAME VARCHAR2(64), VALUE NUMBER, CON_ID NUMBER";
        QTest::newRow("v$serv_mod_act_stats") << "V$SERV_MOD_ACT_STATS"
            << "AGGREGATION_TYPE VARCHAR2(21), SERVICE_NAME VARCHAR2(64), MODULE VARCHAR2(65), ACTION VARCHAR2(65), "
               "STAT_ID NUMBER, STAT_NAME VARCHAR2(64), VALUE NUMBER, CON_ID NUMBER";
        QTest::newRow("dba_enabled_aggregations") << "DBA_ENABLED_AGGREGATIONS"
            << "AGGREGATION_TYPE VARCHAR2(21), PRIMARY_ID VARCHAR2(64), QUALIFIER_ID1 VARCHAR2(48), "
               "QUALIFIER_ID2 VARCHAR2(32)";
        QTest::newRow("dba_enabled_traces") << "DBA_ENABLED_TRACES"
            << "TRACE_TYPE VARCHAR2(21), PRIMARY_ID VARCHAR2(64), QUALIFIER_ID1 VARCHAR2(64), QUALIFIER_ID2 VARCHAR2(64), "
               "WAITS VARCHAR2(5), BINDS VARCHAR2(5), PLAN_STATS VARCHAR2(10), INSTANCE_NAME VARCHAR2(16)";
        QTest::newRow("v$process_memory") << "V$PROCESS_MEMORY"
            << "PID NUMBER, SERIAL# NUMBER, CATEGORY VARCHAR2(15), ALLOCATED NUMBER, USED NUMBER, "
               "MAX_ALLOCATED NUMBER, CON_ID NUMBER";
        QTest::newRow("v$db_object_cache") << "V$DB_OBJECT_CACHE"
            << "OWNER VARCHAR2(64), NAME VARCHAR2(1000), DB_LINK VARCHAR2(64), NAMESPACE VARCHAR2(64), "
               "TYPE VARCHAR2(64), SHARABLE_MEM NUMBER, LOADS NUMBER, EXECUTIONS NUMBER, LOCKS NUMBER, "
               "PINS NUMBER, KEPT VARCHAR2(3), CHILD_LATCH NUMBER, INVALIDATIONS NUMBER, HASH_VALUE NUMBER, "
               "LOCK_MODE VARCHAR2(9), PIN_MODE VARCHAR2(9), STATUS VARCHAR2(19), TIMESTAMP VARCHAR2(19), "
               "PREVIOUS_TIMESTAMP VARCHAR2(19), LOCKED_TOTAL NUMBER, PINNED_TOTAL NUMBER, "
               "PROPERTY VARCHAR2(80), FULL_HASH_VALUE VARCHAR2(32), CON_ID NUMBER";
        QTest::newRow("v$scheduler_running_jobs") << "V$SCHEDULER_RUNNING_JOBS"
            << "SESSION_ID NUMBER, SESSION_SERIAL_NUM NUMBER, JOB_ID NUMBER, PADDR RAW(8), "
               "OS_PROCESS_ID VARCHAR2(12), SESSION_STAT_CPU NUMBER, CON_ID NUMBER";
        const QString runningJobs =
            "JOB_NAME VARCHAR2(128), JOB_SUBNAME VARCHAR2(128), JOB_STYLE VARCHAR2(17), DETACHED VARCHAR2(5), "
            "SESSION_ID NUMBER, SLAVE_PROCESS_ID NUMBER, SLAVE_OS_PROCESS_ID VARCHAR2(12), RUNNING_INSTANCE NUMBER, "
            "RESOURCE_CONSUMER_GROUP VARCHAR2(32), ELAPSED_TIME INTERVAL DAY(3) TO SECOND(2), "
            "CPU_USED INTERVAL DAY(3) TO SECOND(2), DESTINATION_OWNER VARCHAR2(261), DESTINATION VARCHAR2(261), "
            "CREDENTIAL_OWNER VARCHAR2(128), CREDENTIAL_NAME VARCHAR2(128), LOG_ID NUMBER";
        QTest::newRow("dba_scheduler_running_jobs") << "DBA_SCHEDULER_RUNNING_JOBS"
                                                    << "OWNER VARCHAR2(128), " + runningJobs;
        QTest::newRow("all_scheduler_running_jobs") << "ALL_SCHEDULER_RUNNING_JOBS"
                                                    << "OWNER VARCHAR2(128), " + runningJobs;
        QTest::newRow("user_scheduler_running_jobs") << "USER_SCHEDULER_RUNNING_JOBS" << runningJobs;
        QTest::newRow("v$rowcache_parent") << "V$ROWCACHE_PARENT"
            << "INDX NUMBER, HASH NUMBER, ADDRESS RAW(8), CACHE# NUMBER, CACHE_NAME VARCHAR2(64), "
               "EXISTENT VARCHAR2(1), LOCK_MODE NUMBER, LOCK_REQUEST NUMBER, TXN RAW(8), SADDR RAW(8), "
               "INST_LOCK_REQUEST NUMBER, INST_LOCK_RELEASE NUMBER, INST_LOCK_TYPE VARCHAR2(2), "
               "INST_LOCK_ID1 RAW(4), INST_LOCK_ID2 RAW(4), KEY RAW(100), CON_ID NUMBER";
        QTest::newRow("v$sql_shared_memory") << "V$SQL_SHARED_MEMORY"
            << "SQL_TEXT VARCHAR2(1000), SQL_FULLTEXT CLOB, HASH_VALUE NUMBER, SQL_ID VARCHAR2(13), "
               "HEAP_DESC RAW(8), STRUCTURE VARCHAR2(64), FUNCTION VARCHAR2(64), CHUNK_COM VARCHAR2(16), "
               "CHUNK_PTR RAW(8), CHUNK_SIZE NUMBER, ALLOC_CLASS VARCHAR2(8), CHUNK_TYPE NUMBER, "
               "SUBHEAP_DESC RAW(8), CON_ID NUMBER";
        QTest::newRow("v$sql_workarea_active") << "V$SQL_WORKAREA_ACTIVE"
            << "SQL_HASH_VALUE NUMBER, SQL_ID VARCHAR2(13), SQL_EXEC_START DATE, SQL_EXEC_ID NUMBER, "
               "WORKAREA_ADDRESS RAW(8), OPERATION_TYPE VARCHAR2(160), OPERATION_ID NUMBER, "
               "POLICY VARCHAR2(24), SID NUMBER, QCINST_ID NUMBER, QCSID NUMBER, ACTIVE_TIME NUMBER, "
               "WORK_AREA_SIZE NUMBER, EXPECTED_SIZE NUMBER, ACTUAL_MEM_USED NUMBER, MAX_MEM_USED NUMBER, "
               "NUMBER_PASSES NUMBER, TEMPSEG_SIZE NUMBER, TABLESPACE VARCHAR2(30), SEGRFNO# NUMBER, "
               "SEGBLK# NUMBER, CON_ID NUMBER";
        QTest::newRow("v$tempseg_usage") << "V$TEMPSEG_USAGE"
            << "USERNAME VARCHAR2(128), USER VARCHAR2(128), SESSION_ADDR RAW(8), SESSION_NUM NUMBER, "
               "SQLADDR RAW(8), SQLHASH NUMBER, SQL_ID VARCHAR2(13), TABLESPACE VARCHAR2(30), "
               "CONTENTS VARCHAR2(9), SEGTYPE VARCHAR2(9), SEGFILE# NUMBER, SEGBLK# NUMBER, EXTENTS NUMBER, "
               "BLOCKS NUMBER, SEGRFNO# NUMBER, TS# NUMBER, CON_ID NUMBER, SQL_ID_TEMPSEG VARCHAR2(13)";
        QTest::newRow("v$session_wait_history") << "V$SESSION_WAIT_HISTORY"
            << "SID NUMBER, SEQ# NUMBER, EVENT# NUMBER, EVENT VARCHAR2(64), P1TEXT VARCHAR2(64), P1 NUMBER, "
               "P2TEXT VARCHAR2(64), P2 NUMBER, P3TEXT VARCHAR2(64), P3 NUMBER, WAIT_TIME NUMBER, "
               "WAIT_TIME_MICRO NUMBER, TIME_SINCE_LAST_WAIT_MICRO NUMBER, CON_ID NUMBER";
        const QString enqueue = "INST_ID NUMBER, EQ_TYPE VARCHAR2(2), TOTAL_REQ# NUMBER, TOTAL_WAIT# NUMBER, "
                                "SUCC_REQ# NUMBER, FAILED_REQ# NUMBER, CUM_WAIT_TIME NUMBER, CON_ID NUMBER";
        QTest::newRow("v$enqueue_stat") << "V$ENQUEUE_STAT" << enqueue;
        QTest::newRow("gv$enqueue_stat") << "GV$ENQUEUE_STAT" << enqueue;
        QTest::newRow("v$lock_type") << "V$LOCK_TYPE"
            << "TYPE VARCHAR2(64), NAME VARCHAR2(64), ID1_TAG VARCHAR2(64), ID2_TAG VARCHAR2(64), "
               "IS_USER VARCHAR2(3), IS_RECYCLE VARCHAR2(3), DESCRIPTION VARCHAR2(4000), CON_ID NUMBER";
        QTest::newRow("v$mutex_sleep_history") << "V$MUTEX_SLEEP_HISTORY"
            << "MUTEX_IDENTIFIER NUMBER, SLEEP_TIMESTAMP TIMESTAMP(6), MUTEX_TYPE VARCHAR2(32), GETS NUMBER, "
               "SLEEPS NUMBER, REQUESTING_SESSION NUMBER, BLOCKING_SESSION NUMBER, LOCATION VARCHAR2(40), "
               "MUTEX_VALUE RAW(8), P1 NUMBER, P1RAW RAW(8), P2 NUMBER, P3 NUMBER, P4 NUMBER, "
               "P5 VARCHAR2(64), CON_ID NUMBER";
        QTest::newRow("v$sql_hint") << "V$SQL_HINT"
            << "NAME VARCHAR2(64), SQL_FEATURE VARCHAR2(64), CLASS VARCHAR2(64), INVERSE VARCHAR2(64), "
               "TARGET_LEVEL NUMBER, PROPERTY NUMBER, VERSION VARCHAR2(25), VERSION_OUTLINE VARCHAR2(25), "
               "CON_ID NUMBER";
        QTest::newRow("v$diag_trace_file") << "V$DIAG_TRACE_FILE"
            << "ADR_HOME VARCHAR2(444), TRACE_FILENAME VARCHAR2(68), CHANGE_TIME TIMESTAMP(3) WITH TIME ZONE, "
               "MODIFY_TIME TIMESTAMP(3) WITH TIME ZONE, CON_ID NUMBER";
        QTest::newRow("v$px_session") << "V$PX_SESSION"
            << "SADDR RAW(8), SID NUMBER, SERIAL# NUMBER, QCSID NUMBER, QCSERIAL# NUMBER, QCINST_ID NUMBER, "
               "SERVER_GROUP NUMBER, SERVER_SET NUMBER, SERVER# NUMBER, DEGREE NUMBER, REQ_DEGREE NUMBER, "
               "CON_ID NUMBER";
        QTest::newRow("v$px_process") << "V$PX_PROCESS"
            << "SERVER_NAME VARCHAR2(4), STATUS VARCHAR2(9), PID NUMBER, SPID VARCHAR2(24), SID NUMBER, "
               "SERIAL# NUMBER, IS_GV VARCHAR2(5), CON_ID NUMBER";
        QTest::newRow("v$pq_tqstat") << "V$PQ_TQSTAT"
            << "DFO_NUMBER NUMBER, TQ_ID NUMBER, SERVER_TYPE VARCHAR2(10), NUM_ROWS NUMBER, BYTES NUMBER, "
               "OPEN_TIME NUMBER, AVG_LATENCY NUMBER, WAITS NUMBER, TIMEOUTS NUMBER, PROCESS VARCHAR2(10), "
               "INSTANCE NUMBER, CON_ID NUMBER";
        QTest::newRow("v$sql_join_filter") << "V$SQL_JOIN_FILTER"
            << "QC_SESSION_ID NUMBER, QC_INSTANCE_ID NUMBER, SQL_PLAN_HASH_VALUE NUMBER, LENGTH NUMBER, "
               "BITS_SET NUMBER, FILTERED NUMBER, PROBED NUMBER, ACTIVE NUMBER, CON_ID NUMBER";
        QTest::newRow("v$inmemory_area") << "V$INMEMORY_AREA"
            << "POOL VARCHAR2(26), ALLOC_BYTES NUMBER, USED_BYTES NUMBER, POPULATE_STATUS VARCHAR2(26), "
               "CON_ID NUMBER";
        QTest::newRow("v$asm_diskgroup") << "V$ASM_DISKGROUP"
            << "GROUP_NUMBER NUMBER, NAME VARCHAR2(30), SECTOR_SIZE NUMBER, LOGICAL_SECTOR_SIZE NUMBER, "
               "BLOCK_SIZE NUMBER, ALLOCATION_UNIT_SIZE NUMBER, STATE VARCHAR2(11), TYPE VARCHAR2(6), "
               "TOTAL_MB NUMBER, FREE_MB NUMBER, HOT_USED_MB NUMBER, COLD_USED_MB NUMBER, "
               "REQUIRED_MIRROR_FREE_MB NUMBER, USABLE_FILE_MB NUMBER, OFFLINE_DISKS NUMBER, "
               "COMPATIBILITY VARCHAR2(60), DATABASE_COMPATIBILITY VARCHAR2(60), VOTING_FILES VARCHAR2(1), "
               "CON_ID NUMBER";
        QTest::newRow("dba_audit_trail") << "DBA_AUDIT_TRAIL"
            << "OS_USERNAME VARCHAR2(255), USERNAME VARCHAR2(128), USERHOST VARCHAR2(128), TERMINAL VARCHAR2(255), "
               "TIMESTAMP DATE, OWNER VARCHAR2(128), OBJ_NAME VARCHAR2(128), ACTION NUMBER, ACTION_NAME VARCHAR2(28), "
               "NEW_OWNER VARCHAR2(128), NEW_NAME VARCHAR2(128), OBJ_PRIVILEGE VARCHAR2(16), SYS_PRIVILEGE VARCHAR2(40), "
               "ADMIN_OPTION VARCHAR2(1), GRANTEE VARCHAR2(128), AUDIT_OPTION VARCHAR2(40), SES_ACTIONS VARCHAR2(19), "
               "LOGOFF_TIME DATE, LOGOFF_LREAD NUMBER, LOGOFF_PREAD NUMBER, LOGOFF_LWRITE NUMBER, "
               "LOGOFF_DLOCK VARCHAR2(40), COMMENT_TEXT VARCHAR2(4000), SESSIONID NUMBER, ENTRYID NUMBER, "
               "STATEMENTID NUMBER, RETURNCODE NUMBER, PRIV_USED VARCHAR2(40), CLIENT_ID VARCHAR2(128), "
               "ECONTEXT_ID VARCHAR2(64), SESSION_CPU NUMBER, EXTENDED_TIMESTAMP TIMESTAMP(6) WITH TIME ZONE, "
               "PROXY_SESSIONID NUMBER, GLOBAL_UID VARCHAR2(32), INSTANCE_NUMBER NUMBER, OS_PROCESS VARCHAR2(16), "
               "TRANSACTIONID RAW(8), SCN NUMBER, SQL_BIND NVARCHAR2(2000), SQL_TEXT NVARCHAR2(2000), "
               "OBJ_EDITION_NAME VARCHAR2(128), DBID NUMBER, RLS_INFO CLOB, CURRENT_USER VARCHAR2(128)";
        QTest::newRow("dba_audit_object") << "DBA_AUDIT_OBJECT"
            << "OS_USERNAME VARCHAR2(255), USERNAME VARCHAR2(128), USERHOST VARCHAR2(128), TERMINAL VARCHAR2(255), "
               "TIMESTAMP DATE, OWNER VARCHAR2(128), OBJ_NAME VARCHAR2(128), ACTION_NAME VARCHAR2(28), "
               "NEW_OWNER VARCHAR2(128), NEW_NAME VARCHAR2(128), SES_ACTIONS VARCHAR2(19), COMMENT_TEXT VARCHAR2(4000), "
               "SESSIONID NUMBER, ENTRYID NUMBER, STATEMENTID NUMBER, RETURNCODE NUMBER, PRIV_USED VARCHAR2(40), "
               "CLIENT_ID VARCHAR2(128), ECONTEXT_ID VARCHAR2(64), SESSION_CPU NUMBER, "
               "EXTENDED_TIMESTAMP TIMESTAMP(6) WITH TIME ZONE, PROXY_SESSIONID NUMBER, GLOBAL_UID VARCHAR2(32), "
               "INSTANCE_NUMBER NUMBER, OS_PROCESS VARCHAR2(16), TRANSACTIONID RAW(8), SCN NUMBER, "
               "SQL_BIND NVARCHAR2(2000), SQL_TEXT NVARCHAR2(2000), OBJ_EDITION_NAME VARCHAR2(128)";
        QTest::newRow("dba_audit_session") << "DBA_AUDIT_SESSION"
            << "OS_USERNAME VARCHAR2(255), USERNAME VARCHAR2(128), USERHOST VARCHAR2(128), TERMINAL VARCHAR2(255), "
               "TIMESTAMP DATE, ACTION_NAME VARCHAR2(28), LOGOFF_TIME DATE, LOGOFF_LREAD NUMBER, LOGOFF_PREAD NUMBER, "
               "LOGOFF_LWRITE NUMBER, LOGOFF_DLOCK VARCHAR2(40), SESSIONID NUMBER, RETURNCODE NUMBER, "
               "CLIENT_ID VARCHAR2(128), SESSION_CPU NUMBER, EXTENDED_TIMESTAMP TIMESTAMP(6) WITH TIME ZONE, "
               "PROXY_SESSIONID NUMBER, GLOBAL_UID VARCHAR2(32), INSTANCE_NUMBER NUMBER, OS_PROCESS VARCHAR2(16)";
        QTest::newRow("v$librarycache") << "V$LIBRARYCACHE"
            << "NAMESPACE VARCHAR2(64), GETS NUMBER, GETHITS NUMBER, GETHITRATIO NUMBER, PINS NUMBER, PINHITS NUMBER, "
               "PINHITRATIO NUMBER, RELOADS NUMBER, INVALIDATIONS NUMBER, DLM_LOCK_REQUESTS NUMBER, "
               "DLM_PIN_REQUESTS NUMBER, DLM_PIN_RELEASES NUMBER, DLM_INVALIDATION_REQUESTS NUMBER, "
               "DLM_INVALIDATIONS NUMBER, CON_ID NUMBER";
        QTest::newRow("v$backup") << "V$BACKUP"
            << "FILE# NUMBER, STATUS VARCHAR2(18), CHANGE# NUMBER, TIME DATE, CON_ID NUMBER";
        QTest::newRow("v$rollname") << "V$ROLLNAME" << "USN NUMBER, NAME VARCHAR2(30), CON_ID NUMBER";
        QTest::newRow("v$parameter_valid_values") << "V$PARAMETER_VALID_VALUES"
            << "NUM NUMBER, NAME VARCHAR2(64), ORDINAL NUMBER, VALUE VARCHAR2(255), ISDEFAULT VARCHAR2(64), CON_ID NUMBER";
        QTest::newRow("gv$parameter_valid_values") << "GV$PARAMETER_VALID_VALUES"
            << "INST_ID NUMBER, NUM NUMBER, NAME VARCHAR2(64), ORDINAL NUMBER, VALUE VARCHAR2(255), ISDEFAULT VARCHAR2(64), "
               "CON_ID NUMBER";
        QTest::newRow("dba_stat_extensions") << "DBA_STAT_EXTENSIONS"
            << "OWNER VARCHAR2(128), TABLE_NAME VARCHAR2(128), EXTENSION_NAME VARCHAR2(128), EXTENSION CLOB, "
               "CREATOR VARCHAR2(6), DROPPABLE VARCHAR2(3)";
        QTest::newRow("all_tab_col_statistics") << "ALL_TAB_COL_STATISTICS"
            << "OWNER VARCHAR2(128), TABLE_NAME VARCHAR2(128), COLUMN_NAME VARCHAR2(128), NUM_DISTINCT NUMBER, "
               "LOW_VALUE RAW(1000), HIGH_VALUE RAW(1000), DENSITY NUMBER, NUM_NULLS NUMBER, NUM_BUCKETS NUMBER, "
               "LAST_ANALYZED DATE, SAMPLE_SIZE NUMBER, GLOBAL_STATS VARCHAR2(3), USER_STATS VARCHAR2(3), "
               "NOTES VARCHAR2(41), AVG_COL_LEN NUMBER, HISTOGRAM VARCHAR2(15), SCOPE VARCHAR2(7)";
        QTest::newRow("user_stat_extensions") << "USER_STAT_EXTENSIONS"
            << "TABLE_NAME VARCHAR2(128), EXTENSION_NAME VARCHAR2(128), EXTENSION CLOB, CREATOR VARCHAR2(6), "
               "DROPPABLE VARCHAR2(3)";
        QTest::newRow("v$object_usage") << "V$OBJECT_USAGE"
            << "INDEX_NAME VARCHAR2(128), TABLE_NAME VARCHAR2(128), MONITORING VARCHAR2(3), USED VARCHAR2(3), "
               "START_MONITORING VARCHAR2(19), END_MONITORING VARCHAR2(19)";
        QTest::newRow("user_object_usage") << "USER_OBJECT_USAGE"
            << "INDEX_NAME VARCHAR2(128), TABLE_NAME VARCHAR2(128), MONITORING VARCHAR2(3), USED VARCHAR2(3), "
               "START_MONITORING VARCHAR2(19), END_MONITORING VARCHAR2(19)";
        QTest::newRow("dba_object_usage") << "DBA_OBJECT_USAGE"
            << "OWNER VARCHAR2(128), INDEX_NAME VARCHAR2(128), TABLE_NAME VARCHAR2(128), MONITORING VARCHAR2(3), "
               "USED VARCHAR2(3), START_MONITORING VARCHAR2(19), END_MONITORING VARCHAR2(19)";
        QTest::newRow("v$rollstat") << "V$ROLLSTAT"
            << "USN NUMBER, LATCH NUMBER, EXTENTS NUMBER, RSSIZE NUMBER, WRITES NUMBER, XACTS NUMBER, GETS NUMBER, "
               "WAITS NUMBER, OPTSIZE NUMBER, HWMSIZE NUMBER, SHRINKS NUMBER, WRAPS NUMBER, EXTENDS NUMBER, "
               "AVESHRINK NUMBER, AVEACTIVE NUMBER, STATUS VARCHAR2(15), CUREXT NUMBER, CURBLK NUMBER, CON_ID NUMBER";
        QTest::newRow("v$sga_dynamic_components") << "V$SGA_DYNAMIC_COMPONENTS"
            << "COMPONENT VARCHAR2(64), CURRENT_SIZE NUMBER, MIN_SIZE NUMBER, MAX_SIZE NUMBER, "
               "USER_SPECIFIED_SIZE NUMBER, OPER_COUNT NUMBER, LAST_OPER_TYPE VARCHAR2(13), LAST_OPER_MODE VARCHAR2(9), "
               "LAST_OPER_TIME DATE, GRANULE_SIZE NUMBER, CON_ID NUMBER";
        QTest::newRow("v$sga_dynamic_free_memory") << "V$SGA_DYNAMIC_FREE_MEMORY" << "CURRENT_SIZE NUMBER, CON_ID NUMBER";
        QTest::newRow("gv$sga_resize_ops") << "GV$SGA_RESIZE_OPS"
            << "INST_ID NUMBER, COMPONENT VARCHAR2(64), OPER_TYPE VARCHAR2(13), OPER_MODE VARCHAR2(9), "
               "PARAMETER VARCHAR2(80), INITIAL_SIZE NUMBER, TARGET_SIZE NUMBER, FINAL_SIZE NUMBER, STATUS VARCHAR2(9), "
               "START_TIME DATE, END_TIME DATE, CON_ID NUMBER";
        QTest::newRow("v$dispatcher") << "V$DISPATCHER"
            << "NAME VARCHAR2(4), NETWORK VARCHAR2(1024), PADDR RAW(8), STATUS VARCHAR2(16), ACCEPT VARCHAR2(3), "
               "MESSAGES NUMBER, BYTES NUMBER, BREAKS NUMBER, OWNED NUMBER, CREATED NUMBER, IDLE NUMBER, BUSY NUMBER, "
               "CPU NUMBER, LISTENER NUMBER, CONF_INDX NUMBER, CON_ID NUMBER";
        QTest::newRow("v$dblink") << "V$DBLINK"
            << "DB_LINK VARCHAR2(128), OWNER_ID NUMBER, LOGGED_ON VARCHAR2(3), HETEROGENEOUS VARCHAR2(3), "
               "PROTOCOL VARCHAR2(6), OPEN_CURSORS NUMBER, IN_TRANSACTION VARCHAR2(3), UPDATE_SENT VARCHAR2(3), "
               "COMMIT_POINT_STRENGTH NUMBER, CON_ID NUMBER";
        QTest::newRow("v$db_pipes") << "V$DB_PIPES"
            << "OWNERID NUMBER, NAME VARCHAR2(1000), TYPE VARCHAR2(7), PIPE_SIZE NUMBER, CON_ID NUMBER";
        QTest::newRow("v$filestat") << "V$FILESTAT"
            << "FILE# NUMBER, PHYRDS NUMBER, PHYWRTS NUMBER, PHYBLKRD NUMBER, OPTIMIZED_PHYBLKRD NUMBER, "
               "PHYBLKWRT NUMBER, SINGLEBLKRDS NUMBER, READTIM NUMBER, WRITETIM NUMBER, SINGLEBLKRDTIM NUMBER, "
               "AVGIOTIM NUMBER, LSTIOTIM NUMBER, MINIOTIM NUMBER, MAXIORTM NUMBER, MAXIOWTM NUMBER, CON_ID NUMBER";
        QTest::newRow("role_role_privs") << "ROLE_ROLE_PRIVS"
            << "ROLE VARCHAR2(128), GRANTED_ROLE VARCHAR2(128), ADMIN_OPTION VARCHAR2(3), COMMON VARCHAR2(3), "
               "INHERITED VARCHAR2(3)";
        QTest::newRow("dba_registry_sqlpatch") << "DBA_REGISTRY_SQLPATCH"
            << "INSTALL_ID NUMBER, PATCH_ID NUMBER, PATCH_UID NUMBER, PATCH_TYPE VARCHAR2(10), ACTION VARCHAR2(15), "
               "STATUS VARCHAR2(25), ACTION_TIME TIMESTAMP(6), DESCRIPTION VARCHAR2(100), LOGFILE VARCHAR2(500), "
               "RU_LOGFILE VARCHAR2(500), FLAGS VARCHAR2(10), PATCH_DESCRIPTOR XMLTYPE, PATCH_DIRECTORY BLOB, "
               "SOURCE_VERSION VARCHAR2(15), SOURCE_BUILD_DESCRIPTION VARCHAR2(80), SOURCE_BUILD_TIMESTAMP TIMESTAMP(6), "
               "TARGET_VERSION VARCHAR2(15), TARGET_BUILD_DESCRIPTION VARCHAR2(80), TARGET_BUILD_TIMESTAMP TIMESTAMP(6)";
        QTest::newRow("dba_registry_history") << "DBA_REGISTRY_HISTORY"
            << "ACTION_TIME TIMESTAMP(6), ACTION VARCHAR2(30), NAMESPACE VARCHAR2(30), VERSION VARCHAR2(30), ID NUMBER, "
               "COMMENTS VARCHAR2(255), BUNDLE_SERIES VARCHAR2(30)";
        QTest::newRow("sys.registry$history") << "SYS.REGISTRY$HISTORY"
            << "ACTION_TIME TIMESTAMP(6), ACTION VARCHAR2(30), NAMESPACE VARCHAR2(30), VERSION VARCHAR2(30), ID NUMBER, "
               "COMMENTS VARCHAR2(255), BUNDLE_SERIES VARCHAR2(30)";
        QTest::newRow("dba_repobject") << "DBA_REPOBJECT"
            << "SNAME VARCHAR2(128), ONAME VARCHAR2(128), TYPE VARCHAR2(16), STATUS VARCHAR2(10), "
               "GENERATION_STATUS VARCHAR2(9), ID NUMBER, OBJECT_COMMENT VARCHAR2(80), GNAME VARCHAR2(128), "
               "MIN_COMMUNICATION VARCHAR2(1), REPLICATION_TRIGGER_EXISTS VARCHAR2(1), "
               "INTERNAL_PACKAGE_EXISTS VARCHAR2(1), GROUP_OWNER VARCHAR2(128), NESTED_TABLE VARCHAR2(1)";
    }
    void dba_script_views_have_oracles_columns()
    {
        QFETCH(QString, view);
        QFETCH(QString, columns);
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        auto stmt = system->Prepare(QStringLiteral("select * from %1").arg(view));
        stmt->Execute();
        while (stmt->Next()) {
        }
        QStringList got;
        for (const TColumnInfo &c : stmt->Columns()) {
            got << c.Name + QLatin1Char(' ') + c.Type.DeclarationText();
        }
        QCOMPARE(got.join(QStringLiteral(", ")), columns);
    }

    // V$FIXED_TABLE lists every V$ and GV$ view the engine has, each once, and a script can check
    // for one by name.
    void fixed_table_lists_every_fixed_view()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        const QStringList listed = QueryText(*system, QStringLiteral("select name from v$fixed_table order by name"))
                                       .split(QLatin1Char('\n'));
        const QStringList synonyms =
            QueryText(*system, QStringLiteral("select synonym_name from dba_synonyms where owner = 'PUBLIC' and "
                                              "table_owner = 'SYS' and (table_name like 'V\\_$%' escape '\\' or "
                                              "table_name like 'GV\\_$%' escape '\\') order by synonym_name"))
                .split(QLatin1Char('\n'));
        QCOMPARE(listed, synonyms);
        QVERIFY(listed.contains(QStringLiteral("V$FIXED_TABLE")));
        QVERIFY(listed.contains(QStringLiteral("GV$SESSION")));
        QCOMPARE(QueryText(*system, QStringLiteral("select count(*), count(distinct object_id), min(type), max(type) "
                                                   "from v$fixed_table")),
                 QStringLiteral("%1|%1|VIEW|VIEW").arg(listed.size()));
        QCOMPARE(QueryText(*system, QStringLiteral("select count(*) from v$fixed_table where name = 'V$SQL_HINT'")),
                 QStringLiteral("1"));
    }

    // The live views follow the engine: the timer advances, a session's DB time grows with the
    // time of its calls and adds up in the system's, its process memory is the PGA V$PROCESS
    // shows, the statements it runs join the library cache, and the trace file it writes is
    // listed with the diagnostic folder's.
    // Calls far shorter than a hundredth of a second add up: the session's DB time grows by at
    // least the elapsed time V$SQLAREA gives its statement over a thousand such calls.
    void short_calls_add_up_in_db_time()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        auto demo = DemoSession(db);
        const QString sid = QueryText(*demo, QStringLiteral("select sys_context('userenv', 'sid') from dual"));
        const QString model = QStringLiteral("select value from v$sess_time_model where sid = %1 and stat_name = '%2'");
        const long long dbBefore = Number(*system, model.arg(sid, QStringLiteral("DB time")));
        const long long cpuBefore = Number(*system, model.arg(sid, QStringLiteral("DB CPU")));
        const QString probe = QStringLiteral("select count(*) from (select level from dual connect by level <= 50) where 7 = 7");
        auto stmt = demo->Prepare(probe);
        for (int i = 0; i < 1000; ++i) {
            stmt->Execute();
            QVERIFY(stmt->Next());
        }
        const long long statement = Number(*system, QStringLiteral("select elapsed_time from v$sqlarea where sql_text = :1"), {probe});
        const long long dbGrown = Number(*system, model.arg(sid, QStringLiteral("DB time"))) - dbBefore;
        const long long cpuGrown = Number(*system, model.arg(sid, QStringLiteral("DB CPU"))) - cpuBefore;
        QVERIFY(statement > 0);
        QVERIFY2(dbGrown >= statement, qPrintable(QStringLiteral("DB time grew %1 us, the statement ran %2 us").arg(dbGrown).arg(statement)));
        QVERIFY(cpuGrown > 0 && cpuGrown <= dbGrown);
        // the statistics count the same time in hundredths
        const long long hundredths = Number(*system, QStringLiteral("select s.value from v$sesstat s join v$statname n on "
                                                                    "n.statistic# = s.statistic# where s.sid = %1 and n.name = 'DB time'").arg(sid));
        QCOMPARE(hundredths, Number(*system, model.arg(sid, QStringLiteral("DB time"))) / 10000);
    }

    // What each kind of work adds to the session's time model. Each moment goes to the innermost
    // work running: PL/SQL that only computes is PL/SQL time, the SQL a block runs is SQL
    // execution time, a new text is parsed hard and a text parsed before softly. No part outgrows
    // DB time, and DB time counts a call once however much SQL it runs inside.
    void time_model_parts_follow_the_work_data()
    {
        QTest::addColumn<QString>("work");   // a block run once, or a query prepared `prepares` times
        QTest::addColumn<int>("prepares");   // 0: run work; n: prepare n texts (%1 is the number)
        QTest::addColumn<QString>("most");   // the part that takes most of the new DB time
        QTest::addColumn<QString>("least");  // a part that takes little of it (under a tenth)
        QTest::addColumn<bool>("hard");      // hard parse time grows
        QTest::newRow("a PL/SQL loop that computes")
            << "declare n number := 0; begin for i in 1 .. 300000 loop n := n + mod(i, 7); end loop; end;" << 0
            << "PL/SQL execution elapsed time" << "sql execute elapsed time" << true;
        QTest::newRow("a PL/SQL loop of queries")
            << "declare c number; begin for i in 1 .. 40 loop select count(*) into c from tm_rows where mod(n, 7) = 3; "
               "end loop; end;"
            << 0 << "sql execute elapsed time" << "PL/SQL execution elapsed time" << true;
        QTest::newRow("a query of a function that computes")
            << "select tm_spin(20000) from tm_rows where n <= 8" << 0 << "PL/SQL execution elapsed time"
            << "parse time elapsed" << false;
        QTest::newRow("new texts, parsed hard")
            << "select n as c%1 from tm_rows where n = 1" << 60 << "hard parse elapsed time"
            << "PL/SQL execution elapsed time" << true;
        QTest::newRow("a text parsed before, parsed softly")
            << "select n as c from tm_rows where n = 1" << 300 << "parse time elapsed"
            << "hard parse elapsed time" << false;
    }
    void time_model_parts_follow_the_work()
    {
        QFETCH(QString, work);
        QFETCH(int, prepares);
        QFETCH(QString, most);
        QFETCH(QString, least);
        QFETCH(bool, hard);
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        auto demo = DemoSession(db);
        demo->Execute(QStringLiteral("create table tm_rows as select level n from dual connect by level <= 5000"));
        demo->Execute(QStringLiteral("create function tm_spin(k number) return number is s number := 0; begin "
                                     "for i in 1 .. k loop s := s + mod(i, 3); end loop; return s; end;"));
        const auto text = [&work](int i) { return work.contains(QLatin1String("%1")) ? work.arg(i) : work; };
        demo->Prepare(text(0)); // the text seen once, so that the row of soft parses has one
        const QStringList parts = {"DB time", "DB CPU", "sql execute elapsed time", "parse time elapsed",
                                   "hard parse elapsed time", "PL/SQL execution elapsed time"};
        const auto model = [&] {
            std::map<QString, long long> values;
            for (const QString &part : parts) {
                values[part] = Number(*system, QStringLiteral("select value from v$sess_time_model where sid = :1 and stat_name = :2"),
                                      {demo->SessionId(), part});
            }
            return values;
        };
        const std::map<QString, long long> before = model();
        QElapsedTimer wall;
        wall.start();
        if (prepares == 0) {
            demo->Execute(work);
        } else {
            for (int i = 0; i < prepares; ++i) {
                demo->Prepare(text(i + 1));
            }
        }
        const long long wallMicro = wall.nsecsElapsed() / 1000;
        const std::map<QString, long long> after = model();
        std::map<QString, long long> grown;
        for (const QString &part : parts) {
            grown[part] = after.at(part) - before.at(part);
            QVERIFY2(after.at(part) <= after.at("DB time"), qPrintable(part));
        }
        const long long dbTime = grown["DB time"];
        const QString figures = QStringLiteral("DB time %1, %2 %3, %4 %5, wall %6")
                                    .arg(dbTime).arg(most).arg(grown[most]).arg(least).arg(grown[least]).arg(wallMicro);
        // the engine's clock and the test's may differ by a little; a call counted twice would not
        QVERIFY2(dbTime > 0 && dbTime <= wallMicro + wallMicro / 50 + 200, qPrintable(figures));
        QVERIFY2(grown[most] * 2 >= dbTime, qPrintable(figures));
        QVERIFY2(grown[least] * 10 < dbTime, qPrintable(figures));
        QVERIFY2(grown["parse time elapsed"] >= grown["hard parse elapsed time"], qPrintable(figures));
        QCOMPARE(grown["hard parse elapsed time"] > 0, hard);
        // the parts are each moment's innermost work: together they stay within DB time
        QVERIFY2(grown["sql execute elapsed time"] + grown["parse time elapsed"] + grown["PL/SQL execution elapsed time"] <= dbTime,
                 qPrintable(figures));
    }

    // SQL run on the client's behalf (by a block, a trigger, a function in a query) is a
    // recursive call; the client's own statements are user calls, each after one round trip.
    void recursive_calls_are_the_sql_plsql_runs_data()
    {
        QTest::addColumn<QStringList>("work");
        QTest::addColumn<long long>("user");
        QTest::addColumn<long long>("recursive");
        QTest::newRow("the client's queries") << QStringList{"select count(*) from rc_t", "select 1 from dual",
                                                               "select count(*) from rc_log"}
                                              << 3LL << 0LL;
        QTest::newRow("a block of five queries")
            << QStringList{"declare c number; begin for i in 1 .. 5 loop select count(*) into c from rc_t; end loop; end;"} << 1LL
            << 5LL;
        QTest::newRow("dynamic SQL in a block")
            << QStringList{"declare c number; begin execute immediate 'select count(*) from rc_t' into c; "
                           "execute immediate 'insert into rc_log values (7)'; end;"}
            << 1LL << 2LL;
        QTest::newRow("a trigger's insert") << QStringList{"insert into rc_t values (1)", "insert into rc_t values (2)"} << 2LL << 2LL;
        QTest::newRow("a function's query, row by row") << QStringList{"select rc_f(level) from dual connect by level <= 3"} << 1LL << 3LL;
    }
    void recursive_calls_are_the_sql_plsql_runs()
    {
        QFETCH(QStringList, work);
        QFETCH(long long, user);
        QFETCH(long long, recursive);
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        auto demo = DemoSession(db);
        for (const char *setup : {"create table rc_t (n number)", "create table rc_log (n number)",
                                  "create trigger rc_trg after insert on rc_t for each row begin insert into rc_log values (:new.n); end;",
                                  "create function rc_f(x number) return number is c number; begin select count(*) into c from rc_log; "
                                  "return c + x; end;"}) {
            demo->Execute(QString::fromLatin1(setup));
        }
        const QString counters = QStringLiteral(
            "select sum(decode(n.name, 'user calls', s.value)) || '|' || sum(decode(n.name, 'recursive calls', s.value)) || '|' || "
            "sum(decode(n.name, 'execute count', s.value)) || '|' || (select total_waits from v$session_event e where e.sid = :1 and "
            "e.event = 'SQL*Net message from client') from v$sesstat s, v$statname n where s.statistic# = n.statistic# and s.sid = :1");
        const QStringList before = QueryText(*system, counters, {demo->SessionId()}).split(QLatin1Char('|'));
        for (const QString &statement : work) {
            demo->Execute(statement);
        }
        const QStringList after = QueryText(*system, counters, {demo->SessionId()}).split(QLatin1Char('|'));
        QCOMPARE(after[0].toLongLong() - before[0].toLongLong(), user);
        QCOMPARE(after[1].toLongLong() - before[1].toLongLong(), recursive);
        QCOMPARE(after[2].toLongLong() - before[2].toLongLong(), user + recursive);
        // one round trip of the client's before each of its calls, none for the recursive ones
        QCOMPARE(after[3].toLongLong() - before[3].toLongLong(), user);
        QCOMPARE(QueryText(*system, QStringLiteral("select status from v$session where sid = :1"), {demo->SessionId()}),
                 QStringLiteral("INACTIVE"));
    }

    void live_dba_views_follow_the_engine()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        const long long t0 = Number(*system, QStringLiteral("select hsecs from v$timer"));
        std::this_thread::sleep_for(60ms);
        const long long t1 = Number(*system, QStringLiteral("select hsecs from v$timer"));
        QVERIFY2(t1 - t0 >= 5 && t1 - t0 < 500, qPrintable(QStringLiteral("%1 -> %2").arg(t0).arg(t1)));

        auto demo = DemoSession(db);
        const QString sid = QueryText(*demo, QStringLiteral("select sys_context('userenv', 'sid') from dual"));
        const QString dbTime = QStringLiteral("select value from v$sess_time_model where sid = %1 and stat_name = '%2'");
        const long long before = Number(*system, dbTime.arg(sid, QStringLiteral("DB time")));
        demo->Execute(QStringLiteral("declare n number := 0; begin for i in 1 .. 1000000 loop n := n + mod(i, 7); end loop; end;"));
        const long long after = Number(*system, dbTime.arg(sid, QStringLiteral("DB time")));
        QVERIFY2(after >= before + 10000, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
        // the block ran no SQL: its time is PL/SQL's
        QVERIFY(Number(*system, dbTime.arg(sid, QStringLiteral("PL/SQL execution elapsed time"))) * 2 >= after - before);
        QVERIFY(Number(*system, dbTime.arg(sid, QStringLiteral("DB CPU"))) <= after);
        QVERIFY(Number(*system, QStringLiteral("select value from v$sys_time_model where stat_name = 'DB time'")) >= after);
        QCOMPARE(QueryText(*system, QStringLiteral("select count(*) from v$sys_time_model where stat_name like 'parse%'")),
                 QStringLiteral("1"));

        QCOMPARE(QueryText(*system, QStringLiteral("select count(*) from v$process_memory m join v$process p on p.pid = m.pid "
                                                   "where m.allocated = p.pga_alloc_mem and m.category = 'Other'")),
                 QueryText(*system, QStringLiteral("select count(*) from v$process where pid > 1")));

        demo->Execute(QStringLiteral("create table cache_probe (n number)"));
        QueryText(*demo, QStringLiteral("select count(*) from cache_probe"));
        QCOMPARE(QueryText(*system, QStringLiteral("select namespace, type, executions from v$db_object_cache "
                                                   "where name = 'select count(*) from cache_probe'")),
                 QStringLiteral("SQL AREA|CURSOR|1"));

        const QString traced = QStringLiteral("select count(*) from v$diag_trace_file f, v$diag_info i "
                                              "where i.name = 'Default Trace File' and "
                                              "i.value = f.adr_home || '/trace/' || f.trace_filename");
        QCOMPARE(QueryText(*system, traced), QStringLiteral("0"));
        system->Execute(QStringLiteral("alter session set sql_trace = true"));
        QueryText(*system, QStringLiteral("select 1 from dual"));
        system->Execute(QStringLiteral("alter session set sql_trace = false"));
        QCOMPARE(QueryText(*system, traced), QStringLiteral("1"));
    }

    // A session stays ACTIVE while its block runs, whatever SQL the block ran before: the end of a
    // recursive statement is not the end of the client's call.
    void block_stays_active_after_its_sql_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("select into") << "select count(*) into n from gate";
        QTest::newRow("cursor loop") << "for r in (select go from gate) loop n := r.go; end loop";
        QTest::newRow("dml") << "update gate set go = go + 1";
        QTest::newRow("dynamic sql") << "execute immediate 'select count(*) from gate' into n";
        QTest::newRow("none") << "n := 1";
    }
    void block_stays_active_after_its_sql()
    {
        QFETCH(QString, sql);
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        auto client = DemoSession(db);
        QCOMPARE(RunAll(*client, {"create table gate (go number)", "insert into gate values (0)", "commit"}), 0);
        const QString sid = QueryText(*client, QStringLiteral("select sys_context('userenv', 'sid') from dual"));
        const QString block = QStringLiteral("declare n number; begin %1; dbms_application_info.set_client_info('ran'); "
                                             "dbms_session.sleep(1.5); end;")
                                  .arg(sql);
        std::thread run([&client, block] { client->Execute(block); });
        const QString info = QStringLiteral("select client_info from v$session where sid = ") + sid;
        const QString seen = WaitForQuery(*system, info, QStringLiteral("ran"));
        const QString status = QueryText(*system, QStringLiteral("select status || '|' || command from v$session where sid = ") + sid);
        run.join();
        QCOMPARE(seen, QStringLiteral("ran"));
        QCOMPARE(status, QStringLiteral("ACTIVE|47"));
        QCOMPARE(QueryText(*system, QStringLiteral("select status from v$session where sid = ") + sid), QStringLiteral("INACTIVE"));
    }

    // V$DB_OBJECT_CACHE lists the stored units the sessions loaded, read from another session:
    // a session's load and its calls add to LOADS and EXECUTIONS, its cache's hold is a lock
    // until the session ends; a changed unit is loaded anew and counts an invalidation; a dropped
    // unit leaves the list.
    void db_object_cache_lists_the_units_sessions_run()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        auto demo = DemoSession(db);
        QCOMPARE(RunAll(*demo, {"create package pk as procedure p; end;",
                                "create package body pk as procedure p is begin null; end; end;",
                                "create procedure pr as begin pk.p; end;"}),
                 0);
        const auto figures = [&system](const char *name, const char *type) {
            return QueryText(*system, QStringLiteral("select loads || ',' || executions || ',' || locks || ',' || invalidations "
                                                     "|| ',' || namespace || ',' || status || ',' || sign(sharable_mem) "
                                                     "from v$db_object_cache where owner = 'DEMO' and name = '%1' and type = '%2'")
                                          .arg(QLatin1String(name), QLatin1String(type)));
        };
        const auto number = [](const QString &row, int field) { return row.split(QLatin1Char(',')).value(field).toLongLong(); };
        const QString pr0 = figures("PR", "PROCEDURE");
        const QString pk0 = figures("PK", "PACKAGE");
        const QString body0 = figures("PK", "PACKAGE BODY");
        {
            auto other = DemoSession(db);
            QCOMPARE(RunAll(*other, {"begin pr; end;", "begin pr; end;"}), 0);
            const QString pr1 = figures("PR", "PROCEDURE");
            QCOMPARE(number(pr1, 0), number(pr0, 0) + 1);
            QCOMPARE(number(pr1, 1), number(pr0, 1) + 2);
            QCOMPARE(number(pr1, 2), number(pr0, 2) + 1);
            QCOMPARE(pr1.section(QLatin1Char(','), 3), QStringLiteral("0,TABLE/PROCEDURE,VALID,1"));
            const QString pk1 = figures("PK", "PACKAGE");
            QCOMPARE(number(pk1, 0), number(pk0, 0) + 1);
            QCOMPARE(number(pk1, 1), number(pk0, 1) + 2);
            const QString body1 = figures("PK", "PACKAGE BODY");
            QCOMPARE(number(body1, 0), number(body0, 0) + 1);
            QCOMPARE(body1.section(QLatin1Char(','), 3), QStringLiteral("0,BODY,VALID,1"));
        }
        // the ended session's cache holds nothing
        QCOMPARE(number(figures("PR", "PROCEDURE"), 2), number(pr0, 2));
        QCOMPARE(RunAll(*demo, {"create or replace package body pk as procedure p is begin null; null; end; end;"}), 0);
        auto third = DemoSession(db);
        QCOMPARE(RunAll(*third, {"begin pr; end;"}), 0);
        const QString body2 = figures("PK", "PACKAGE BODY");
        QVERIFY2(number(body2, 0) >= number(body0, 0) + 2, qPrintable(body2));
        QVERIFY2(number(body2, 3) >= 1, qPrintable(body2));
        QCOMPARE(RunAll(*demo, {"drop procedure pr"}), 0);
        QCOMPARE(figures("PR", "PROCEDURE"), QString());
        QVERIFY(!figures("PK", "PACKAGE").isEmpty());
    }

    // A scheduler job shows in *_SCHEDULER_RUNNING_JOBS and V$SCHEDULER_RUNNING_JOBS while its
    // job session runs it, with that session's SID and process, and goes when the run ends.
    void scheduler_running_jobs_are_the_job_sessions()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        auto demo = DemoSession(db);
        QCOMPARE(RunAll(*demo, {"create table gate (go number)", "insert into gate values (0)", "commit"}), 0);
        const QString running = QStringLiteral("select count(*) from user_scheduler_running_jobs");
        QCOMPARE(QueryText(*demo, running), QStringLiteral("0"));
        QCOMPARE(FirstError(*demo, {"begin dbms_scheduler.create_job('WAITER', 'PLSQL_BLOCK', 'declare n number; begin "
                                    "for i in 1 .. 600 loop select go into n from gate; exit when n = 1; "
                                    "dbms_session.sleep(0.05); end loop; end;', enabled => true, auto_drop => false); end;"}),
                 QString());
        QCOMPARE(WaitForQuery(*demo, running, QStringLiteral("1")), QStringLiteral("1"));
        QCOMPARE(QueryText(*system, QStringLiteral(
                                        "select r.owner, r.job_name, r.job_style, r.detached, r.running_instance, "
                                        "s.username, s.module, s.action, s.status from dba_scheduler_running_jobs r "
                                        "join v$session s on s.sid = r.session_id join v$process p on p.addr = s.paddr "
                                        "and p.pid = r.slave_process_id and p.spid = r.slave_os_process_id "
                                        "where p.program like '%(J0%)'")),
                 QStringLiteral("DEMO|WAITER|REGULAR|FALSE|1|DEMO|DBMS_SCHEDULER|WAITER|ACTIVE"));
        QCOMPARE(QueryText(*demo, QStringLiteral("select owner, job_name from all_scheduler_running_jobs")),
                 QStringLiteral("DEMO|WAITER"));
        QCOMPARE(QueryText(*demo, QStringLiteral("select case when elapsed_time >= interval '0' second and "
                                                 "elapsed_time < interval '1' minute and cpu_used >= interval '0' second "
                                                 "then 'Y' end from user_scheduler_running_jobs")),
                 QStringLiteral("Y"));
        QCOMPARE(QueryText(*system, QStringLiteral(
                                        "select o.owner, o.object_name, j.state, s.status, v.con_id "
                                        "from v$scheduler_running_jobs v join v$session s on s.sid = v.session_id "
                                        "and s.serial# = v.session_serial_num and s.paddr = v.paddr "
                                        "join dba_objects o on o.object_id = v.job_id "
                                        "join dba_scheduler_jobs j on j.owner = o.owner and j.job_name = o.object_name "
                                        "join dba_scheduler_running_jobs r on r.session_id = v.session_id")),
                 QStringLiteral("DEMO|WAITER|RUNNING|ACTIVE|0"));
        QCOMPARE(RunAll(*demo, {"update gate set go = 1", "commit"}), 0);
        QVERIFY(db->Impl()->Runner->WaitIdle());
        QCOMPARE(QueryText(*system, QStringLiteral("select (select count(*) from dba_scheduler_running_jobs) || '/' || "
                                                   "(select count(*) from v$scheduler_running_jobs) from dual")),
                 QStringLiteral("0/0"));
        QCOMPARE(QueryText(*demo, QStringLiteral("select state, run_count from user_scheduler_jobs")),
                 QStringLiteral("SUCCEEDED|1"));
    }

    // Constant rows are Oracle's: V$LOCK_TYPE names every type V$LOCK shows, V$SQL_HINT the
    // hints of the SQL reference with the hint that undoes each; the metric groups are Oracle's.
    void constant_rows_are_oracles_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lock types of user locks")
            << "select type || ':' || name || ':' || id1_tag || ':' || id2_tag from v$lock_type "
               "where is_user = 'YES' order by type"
            << "TM:DML:object #:table/partition\nTX:Transaction:usn<<16 | slot:sequence\nUL:User-defined:id:0";
        QTest::newRow("hints and their inverses")
            << "select name || ':' || inverse from v$sql_hint where name in ('USE_NL', 'NO_MERGE', 'APPEND', "
               "'RESULT_CACHE', 'INDEX') order by name"
            << "APPEND:NOAPPEND\nINDEX:NO_INDEX\nNO_MERGE:MERGE\nRESULT_CACHE:NO_RESULT_CACHE\nUSE_NL:NO_USE_NL";
        QTest::newRow("every inverse is a hint")
            << "select count(*) from v$sql_hint h where inverse is not null and not exists "
               "(select 1 from v$sql_hint i where i.name = h.inverse)"
            << "0";
        QTest::newRow("metric groups")
            << "select group_id || ':' || name || ':' || interval_size || ':' || max_interval from v$metricgroup "
               "where group_id in (2, 3) order by group_id"
            << "2:System Metrics Long Duration:6000:60\n3:System Metrics Short Duration:1500:1";
    }
    void constant_rows_are_oracles()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        auto db = TDatabase::OpenMemory();
        QCOMPARE(QueryText(*SystemSession(db), sql), expected);
    }

    // A lock V$LOCK shows is named in V$LOCK_TYPE, and a lock wait is counted as a TX request
    // and wait in V$ENQUEUE_STAT.
    void lock_views_agree()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        auto holder = DemoSession(db);
        auto waiter = DemoSession(db);
        holder->Execute(QStringLiteral("create table enq_probe (n number)"));
        holder->Execute(QStringLiteral("insert into enq_probe values (1)"));
        const long long requests = Number(*system, QStringLiteral("select total_req# from v$enqueue_stat where eq_type = 'TX'"));
        const long long waits = Number(*system, QStringLiteral("select total_wait# from v$enqueue_stat where eq_type = 'TX'"));
        auto pending = std::async(std::launch::async, [&] { waiter->Execute(QStringLiteral("insert into enq_probe values (2)")); });
        QCOMPARE(WaitForQuery(*system, QStringLiteral("select count(*) from v$session where event like 'enq: TX%'"),
                              QStringLiteral("1")),
                 QStringLiteral("1"));
        QCOMPARE(QueryText(*system, QStringLiteral("select count(*) from v$lock l where not exists "
                                                   "(select 1 from v$lock_type t where t.type = l.type)")),
                 QStringLiteral("0"));
        holder->Execute(QStringLiteral("commit"));
        pending.get();
        waiter->Execute(QStringLiteral("commit"));
        QVERIFY(Number(*system, QStringLiteral("select total_req# from v$enqueue_stat where eq_type = 'TX'")) > requests);
        QCOMPARE(Number(*system, QStringLiteral("select total_wait# from v$enqueue_stat where eq_type = 'TX'")), waits + 1);
        QCOMPARE(QueryText(*system, QStringLiteral("select count(*) from gv$enqueue_stat where inst_id = 1")),
                 QStringLiteral("1"));
    }

    // Views of what the engine has none of (parallel execution, ASM, In-Memory, replication,
    // work areas, temporary segments), and of DBMS_MONITOR's switches before any is set, run and
    // find no row rather than rows made up.
    void views_of_what_the_engine_lacks_are_empty_data()
    {
        QTest::addColumn<QString>("view");
        for (const char *view : {"V$PX_SESSION", "GV$PX_PROCESS", "V$PQ_TQSTAT", "V$SQL_JOIN_FILTER", "V$INMEMORY_AREA",
                                 "V$ASM_DISKGROUP", "DBA_REPOBJECT", "V$ROWCACHE_PARENT", "V$SQL_SHARED_MEMORY",
                                 "V$SQL_WORKAREA_ACTIVE", "V$TEMPSEG_USAGE", "V$MUTEX_SLEEP_HISTORY",
                                 "V$CLIENT_STATS", "V$SERV_MOD_ACT_STATS",
                                 "DBA_ENABLED_AGGREGATIONS", "DBA_ENABLED_TRACES", "V$DISPATCHER", "V$DBLINK", "V$DB_PIPES",
                                 "V$FILESTAT", "V$ROLLSTAT", "GV$SGA_RESIZE_OPS", "DBA_REGISTRY_SQLPATCH",
                                 "DBA_REGISTRY_HISTORY", "SYS.REGISTRY$HISTORY"}) {
            QTest::newRow(view) << QString::fromLatin1(view);
        }
    }
    void views_of_what_the_engine_lacks_are_empty()
    {
        QFETCH(QString, view);
        QCOMPARE(DictionaryQueryRows(QStringLiteral("select * from %1").arg(view)), 0);
    }

    // V$SESSION_WAIT_HISTORY keeps each session's last ten waits, newest first: while there are
    // fewer, the very waits V$SESSION_EVENT counts; each with its parameters and its length.
    void session_wait_history_keeps_the_last_ten_waits()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        auto demo = DemoSession(db);
        const QVariantList sid{demo->SessionId()};
        demo->Execute(QStringLiteral("select 1 from dual"));
        const QString count =
            QStringLiteral("select count(*) from v$session_wait_history where sid = :1");
        QVERIFY(Number(*system, count, sid) > 0);
        QCOMPARE(QueryText(*system,
                           QStringLiteral("select count(*) from (select event, count(*) n from "
                                          "v$session_wait_history where sid = :1 group by event) h "
                                          "full join (select event, total_waits n from "
                                          "v$session_event where sid = :1) e on e.event = h.event "
                                          "where nvl(h.n, -1) <> nvl(e.n, -1)"),
                           sid),
                 QStringLiteral("0"));
        for (int i = 0; i < 6; ++i) {
            QThread::msleep(15);
            demo->Execute(QStringLiteral("select %1 from dual").arg(i));
        }
        QCOMPARE(Number(*system, count, sid), 10LL);
        QCOMPARE(QueryText(*system,
                           QStringLiteral("select listagg(seq#, ',') within group (order by seq#) "
                                          "from v$session_wait_history where sid = :1"),
                           sid),
                 QStringLiteral("1,2,3,4,5,6,7,8,9,10"));
        // The last call ended the idle wait before it, then answered the client at once.
        const QString wait = QStringLiteral(
            "select event, p1text, p1, p2text, p3text, time_since_last_wait_micro from "
            "v$session_wait_history where sid = :1 and seq# = :2");
        QCOMPARE(QueryText(*system, wait, {demo->SessionId(), 1}),
                 QStringLiteral("SQL*Net message to client|driver id|1650815232|#bytes||0"));
        QVERIFY(QueryText(*system, wait, {demo->SessionId(), 2})
                    .startsWith(QStringLiteral("SQL*Net message from client|driver id|1650815232|#bytes||")));
        // every idle wait lasted about the pause before its call, in microseconds and hundredths
        QCOMPARE(QueryText(*system,
                           QStringLiteral("select count(*) from v$session_wait_history where "
                                          "sid = :1 and event = 'SQL*Net message from client' and "
                                          "wait_time_micro >= 10000 and wait_time = "
                                          "trunc(wait_time_micro / 10000)"),
                           sid),
                 QStringLiteral("5"));
        QCOMPARE(QueryText(*system,
                           QStringLiteral("select count(*) from v$session_wait_history where "
                                          "time_since_last_wait_micro < 0 or event# <> (select "
                                          "event# from v$event_name where name = event)")),
                 QStringLiteral("0"));
        QCOMPARE(QueryText(*system,
                           QStringLiteral("select inst_id, count(*) from gv$session_wait_history "
                                          "where sid = :1 group by inst_id"),
                           sid),
                 QStringLiteral("1|10"));
    }

    // A row lock wait and a commit are waits of the history too, with their parameters.
    void session_wait_history_holds_lock_waits_and_commits()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        auto holder = DemoSession(db);
        auto waiter = DemoSession(db);
        holder->Execute(QStringLiteral("update dept set loc = 'KIEL' where deptno = 10"));
        auto blocked = std::async(std::launch::async, [&] {
            waiter->Execute(QStringLiteral("update dept set loc = 'GENT' where deptno = 20"));
        });
        QCOMPARE(WaitForQuery(*system,
                              QStringLiteral("select event from v$session where sid = :1"),
                              QStringLiteral("enq: TX - row lock contention"),
                              {waiter->SessionId()}),
                 QStringLiteral("enq: TX - row lock contention"));
        QThread::msleep(50);
        holder->Commit();
        QCOMPARE(blocked.wait_for(10s), std::future_status::ready);
        blocked.get();
        QCOMPARE(QueryText(*system,
                           QStringLiteral("select seq#, p1text, p1, p2text, p3text, "
                                          "sign(wait_time_micro - 40000) from v$session_wait_history "
                                          "where sid = :1 and event = 'enq: TX - row lock contention'"),
                           {waiter->SessionId()}),
                 QStringLiteral("1|name|mode|1415053318|usn<<16 | slot|sequence|1"));
        QCOMPARE(QueryText(*system,
                           QStringLiteral("select seq#, p1text, p2text from v$session_wait_history "
                                          "where sid = :1 and event = 'log file sync'"),
                           {holder->SessionId()}),
                 QStringLiteral("1|buffer#|sync scn"));
        waiter->Rollback();
    }

    // The library cache's SQL AREA counts the parses and executions V$SYSSTAT counts, and grows
    // with them; V$BACKUP follows ALTER TABLESPACE .. BEGIN | END BACKUP; V$ROLLNAME names the
    // online segments DBA_ROLLBACK_SEGS lists; the SGA's components have V$SGAINFO's sizes;
    // ROLE_ROLE_PRIVS shows a role granted to one of the user's roles.
    // V$EVENT_HISTOGRAM spreads every wait V$SYSTEM_EVENT counts over the buckets of its length:
    // the idle time between two calls of at least 20 ms lies in a bucket of 32 ms or more.
    void event_histogram_holds_every_wait()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        for (int i = 0; i < 3; ++i) {
            QueryText(*system, QStringLiteral("select %1 from dual").arg(i));
            QThread::msleep(20);
        }
        QCOMPARE(QueryText(*system, QStringLiteral("select count(*) from v$system_event e left join (select event, "
                                                   "sum(wait_count) n from v$event_histogram group by event) h on h.event = "
                                                   "e.event where e.total_waits > 0 and nvl(h.n, 0) <> e.total_waits")),
                 QStringLiteral("0"));
        QVERIFY(QueryText(*system, QStringLiteral("select sum(wait_count) from v$event_histogram where event = "
                                                  "'SQL*Net message from client' and wait_time_milli >= 32"))
                    .toInt() >= 3);
        // the bounds are powers of two, each bucket once per event
        QCOMPARE(QueryText(*system, QStringLiteral("select count(*) from v$event_histogram where wait_time_milli <> "
                                                   "power(2, round(log(2, wait_time_milli)))")),
                 QStringLiteral("0"));
        QCOMPARE(QueryText(*system, QStringLiteral("select count(*) from (select event, wait_time_milli from v$event_histogram "
                                                   "group by event, wait_time_milli having count(*) > 1)")),
                 QStringLiteral("0"));
    }

    // V$PARAMETER_VALID_VALUES lists the values of the list parameters under V$PARAMETER's
    // numbers, one of them the default: the value of each parameter no one set.
    void parameter_valid_values_follow_the_parameters()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        QCOMPARE(QueryText(*system, QStringLiteral("select listagg(value, ',') within group (order by ordinal) from "
                                                   "v$parameter_valid_values where name = 'optimizer_mode'")),
                 QStringLiteral("FIRST_ROWS_1,FIRST_ROWS_10,FIRST_ROWS_100,FIRST_ROWS_1000,FIRST_ROWS,ALL_ROWS"));
        // each list parameter is one of V$PARAMETER's, under its number, with one default that is its value
        QCOMPARE(QueryText(*system, QStringLiteral("select count(distinct v.name) - count(distinct p.name) || ':' || "
                                                   "sum(case when v.isdefault = 'TRUE' and p.isdefault = 'TRUE' and upper(v.value) <> upper(p.value) then 1 else 0 end) "
                                                   "from v$parameter_valid_values v left join v$parameter p on p.num = v.num and p.name = v.name")),
                 QStringLiteral("0:0"));
        QCOMPARE(QueryText(*system, QStringLiteral("select name from v$parameter_valid_values group by name "
                                                   "having count(case when isdefault = 'TRUE' then 1 end) <> 1")),
                 QString());
        QCOMPARE(QueryText(*system, QStringLiteral("select count(*) from v$fixed_table where name in "
                                                   "('V$PARAMETER_VALID_VALUES', 'GV$PARAMETER_VALID_VALUES')")),
                 QStringLiteral("2"));
    }

    // "parse count (hard)" counts the parses that parsed and translated the text anew; a query
    // text the session's cache already holds is a soft parse. Each row runs the first
    // statement, then counts what the second one adds.
    void hard_parses_are_counted_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<long long>("hard");
        QTest::newRow("a new text") << "select dname from dept" << "select loc from dept" << 1LL;
        QTest::newRow("the same query again") << "select dname from dept where deptno = 10"
                                              << "select dname from dept where deptno = 10" << 0LL;
        QTest::newRow("an update, never kept") << "update dept set loc = loc where deptno = 10"
                                               << "update dept set loc = loc where deptno = 10" << 1LL;
    }
    void hard_parses_are_counted()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(long long, hard);
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        auto demo = DemoSession(db);
        const QString parses = QStringLiteral(
            "select sum(decode(n.name, 'parse count (hard)', s.value)) || '|' || "
            "sum(decode(n.name, 'parse count (total)', s.value)) from v$sesstat s, v$statname n "
            "where s.statistic# = n.statistic# and s.sid = :1");
        demo->Execute(first);
        const QStringList before = QueryText(*system, parses, {demo->SessionId()}).split(QLatin1Char('|'));
        QVERIFY(before[0].toLongLong() >= 1);
        demo->Execute(second);
        const QStringList after = QueryText(*system, parses, {demo->SessionId()}).split(QLatin1Char('|'));
        QCOMPARE(after[0].toLongLong() - before[0].toLongLong(), hard);
        QCOMPARE(after[1].toLongLong() - before[1].toLongLong(), 1LL);
        // the library cache's misses are the hard parses
        QCOMPARE(QueryText(*system, QStringLiteral("select count(*) from v$librarycache l, v$sysstat h "
                                                   "where l.namespace = 'SQL AREA' and h.name = "
                                                   "'parse count (hard)' and l.gets - l.gethits = h.value "
                                                   "and h.value > 0")),
                 QStringLiteral("1"));
    }

    void script_views_follow_the_engine()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        QCOMPARE(QueryText(*system, QStringLiteral("select l.gets - p.value || ':' || (l.gets - l.gethits - h.value) || ':' || "
                                                   "(l.pins - e.value) from v$librarycache l, v$sysstat p, v$sysstat h, "
                                                   "v$sysstat e where l.namespace = 'SQL AREA' and p.name = 'parse count (total)' "
                                                   "and h.name = 'parse count (hard)' and e.name = 'execute count'")),
                 QStringLiteral("0:0:0"));
        const QString pins = QStringLiteral("select pins from v$librarycache where namespace = 'SQL AREA'");
        const long long before = Number(*system, pins);
        for (int i = 0; i < 5; ++i) {
            QueryText(*system, QStringLiteral("select %1 from dual").arg(i));
        }
        QVERIFY(Number(*system, pins) >= before + 5);

        const QString backup = QStringLiteral("select f.tablespace_name || ':' || b.status || ':' || nvl(to_char(b.change#), '-') "
                                              "from v$backup b join dba_data_files f on f.file_id = b.file# "
                                              "where f.tablespace_name in ('USERS', 'SYSTEM') order by 1");
        QCOMPARE(QueryText(*system, backup), QStringLiteral("SYSTEM:NOT ACTIVE:0\nUSERS:NOT ACTIVE:0"));
        system->Execute(QStringLiteral("alter tablespace users begin backup"));
        QCOMPARE(QueryText(*system, backup), QStringLiteral("SYSTEM:NOT ACTIVE:0\nUSERS:ACTIVE:-"));
        system->Execute(QStringLiteral("alter tablespace users end backup"));
        QCOMPARE(QueryText(*system, backup), QStringLiteral("SYSTEM:NOT ACTIVE:0\nUSERS:NOT ACTIVE:0"));
        QCOMPARE(QueryText(*system, QStringLiteral("select count(*) from v$backup")),
                 QueryText(*system, QStringLiteral("select count(*) from dba_data_files")));

        const QString rollName = QStringLiteral("select usn || ':' || name from v$rollname order by usn");
        QCOMPARE(QueryText(*system, rollName),
                 QueryText(*system, QStringLiteral("select segment_id || ':' || segment_name from dba_rollback_segs "
                                                   "where status = 'ONLINE' order by segment_id")));
        QVERIFY(QueryText(*system, rollName).startsWith(QStringLiteral("0:SYSTEM")));

        QCOMPARE(QueryText(*system, QStringLiteral("select count(*) from v$sga_dynamic_components c join v$sgainfo i on "
                                                   "i.name = decode(c.component, 'shared pool', 'Shared Pool Size', "
                                                   "'DEFAULT buffer cache', 'Buffer Cache Size', 'large pool', 'Large Pool Size', "
                                                   "'java pool', 'Java Pool Size') where i.bytes = c.current_size and "
                                                   "c.min_size = c.max_size and c.oper_count = 0 and c.last_oper_type = 'STATIC'")),
                 QStringLiteral("4"));
        // the size asked for is the parameter's, none where it is not set
        QCOMPARE(QueryText(*system, QStringLiteral("select count(*) from v$sga_dynamic_components c, v$parameter p "
                                                   "where c.component = 'DEFAULT buffer cache' and p.name = 'db_cache_size' "
                                                   "and c.user_specified_size = to_number(p.value)")),
                 QStringLiteral("1"));
        QCOMPARE(QueryText(*system, QStringLiteral("select user_specified_size from v$sga_dynamic_components "
                                                   "where component = 'Shared IO Pool'")),
                 QStringLiteral("0"));
        QCOMPARE(QueryText(*system, QStringLiteral("select f.current_size - i.bytes from v$sga_dynamic_free_memory f, v$sgainfo i "
                                                   "where i.name = 'Free SGA Memory Available'")),
                 QStringLiteral("0"));

        QCOMPARE(RunAll(*system, {"create role inner_r", "create role outer_r", "grant inner_r to outer_r with admin option"}), 0);
        QCOMPARE(QueryText(*system, QStringLiteral("select role || ':' || granted_role || ':' || admin_option from role_role_privs "
                                                   "where role = 'OUTER_R'")),
                 QStringLiteral("OUTER_R:INNER_R:YES"));
        auto demo = DemoSession(db);
        QCOMPARE(QueryText(*demo, QStringLiteral("select count(*) from role_role_privs where role = 'OUTER_R'")),
                 QStringLiteral("0"));
    }

    void dictionary_privilege_is_needed()
    {
        auto db = TDatabase::OpenMemory();
        QCOMPARE(QueryText(*SystemSession(db), QStringLiteral("select count(*) from v$instance")),
                 QStringLiteral("1"));
        auto demo = DemoSession(db);
        try {
            QueryText(*demo, QStringLiteral("select count(*) from v$session"));
            QFAIL("a user without SELECT ANY DICTIONARY read V$SESSION");
        } catch (const EEngineError &e) {
            QCOMPARE(e.Code(), 942);
        }
        // SYS's own tables and the DBA_ views built like them are not PUBLIC's either
        for (const char *view : {"sys.registry$history", "registry$history", "dba_registry_history"}) {
            QCOMPARE(FirstError(*demo, {QStringLiteral("select count(*) from %1").arg(QLatin1String(view))}), QStringLiteral("ORA-00942"));
        }
        QCOMPARE(QueryText(*SystemSession(db), QStringLiteral("select count(*) from sys.registry$history")), QStringLiteral("0"));
    }
};

BRENVO_TEST(tst_DynamicViews)
#include "tst_DynamicViews.moc"
