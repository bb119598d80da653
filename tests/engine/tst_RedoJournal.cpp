// The redo journal (commits appended to online logs, log switches, archive log mode) and
// LogMiner over it (DBMS_LOGMNR, DBMS_LOGMNR_D, V$LOGMNR_LOGS, V$LOGMNR_CONTENTS), run as a DBA
// and as a user given the roles LogMiner needs.

#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include "engine/session/DatabaseImpl.h"
#include "engine/storage/LogMiner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace engine;
using enginetest::FirstError;
using enginetest::QueryText;

namespace
{

// Logs of 64 KiB fill after a few hundred padded rows, which lets the tests cause log switches
// with little data. The version is a parameter because some LogMiner rules depend on it.
TEngineSettings SmallLogs(const QString &version = QStringLiteral("19.3.0.0.0"))
{
    TEngineSettings settings;
    settings.ServerVersion = version;
    settings.RedoLogBytes = 64 * 1024;
    return settings;
}

// A database with SYSTEM (a DBA) and DEMO sessions; DEMO owns the tables mined.
struct TMineFixture {
    // Members are destroyed in reverse order, so both sessions close before this reference to the
    // database is given up.
    std::shared_ptr<TDatabase> Db;
    std::unique_ptr<TSession> Admin;
    std::unique_ptr<TSession> Demo;

    // Db is opened in the initializer list because the two logons in the body need it.
    explicit TMineFixture(const TEngineSettings &settings = TEngineSettings())
        : Db(TDatabase::OpenMemory(QString(), settings))
    {
        Admin = TSession::Logon(Db, QStringLiteral("system"), QStringLiteral("manager"));
        Demo = enginetest::DemoSession(Db);
    }

    // Lists the database's logs that were used (archived, then online) for mining.
    QString AddAllLogs(const QString &extra = QString()) const
    {
        // Archived names come first and online ones after them, each group in sequence order, so
        // the oldest changes are listed first.
        QStringList names;
        // An empty result would split into one empty name; skipping empty parts leaves no names
        // instead.
        for (const QString &n : QueryText(*Admin, QStringLiteral("select name from v$archived_log order by sequence#"))
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            names << n;
        }
        // A log that is archived but still online is left out here, so it is listed once, through
        // its archived copy.
        for (const QString &n :
             QueryText(*Admin, QStringLiteral("select f.member from v$logfile f join v$log l on l.group# = f.group# "
                                              "where l.status <> 'UNUSED' and l.sequence# not in (select sequence# from v$archived_log) "
                                              "order by l.sequence#"))
                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            names << n;
        }
        QString block = QStringLiteral("begin ");
        // The first file is added with the new option, which starts a fresh list and drops what an
        // earlier call had listed; the rest are appended. Two names a and b become
        // add_logfile('a', dbms_logmnr.new); add_logfile('b', dbms_logmnr.addfile);
        for (int i = 0; i < names.size(); ++i) {
            block += QStringLiteral("dbms_logmnr.add_logfile('%1', %2); ").arg(names[i], i == 0 ? "dbms_logmnr.new" : "dbms_logmnr.addfile");
        }
        block += extra + QStringLiteral(" end;");
        // All calls share one block, so the first that fails stops the ones after it. The result
        // is an empty string on success and otherwise the error, such as ORA-01289.
        return FirstError(*Admin, {block});
    }

    // The arguments are pasted between the parentheses as they stand; an empty string starts
    // mining with the defaults. It runs in the Admin session, the same one that lists the logs and
    // reads the contents, because a LogMiner session belongs to the database session that started
    // it.
    QString Start(const QString &arguments) const
    {
        return FirstError(*Admin, {QStringLiteral("begin dbms_logmnr.start_logmnr(%1); end;").arg(arguments)});
    }

    // The mined rows of DEMO's tables and DDL: operation and SQL_REDO.
    QString Mined(const QString &columns = QStringLiteral("operation || ' ' || sql_redo"),
                  const QString &where = QStringLiteral("seg_owner = 'DEMO' or operation in ('COMMIT', 'ROLLBACK') and username = 'DEMO'")) const
    {
        // In the default condition AND binds tighter than OR: rows on DEMO's objects count
        // whatever their operation, while COMMIT and ROLLBACK rows are picked by user name. Both
        // strings go into the query unchanged.
        return QueryText(*Admin, QStringLiteral("select %1 from v$logmnr_contents where %2").arg(columns, where));
    }
};

// The error of a query run to its end ("" when it succeeds).
QString QueryError(TSession &session, const QString &sql)
{
    try {
        // The rows are thrown away, but they have to be fetched, since an error may come up during
        // the fetch.
        QueryText(session, sql);
    } catch (const EEngineError &e) {
        // Padding to five digits gives the usual spelling: 1306 becomes ORA-01306.
        return QStringLiteral("ORA-%1").arg(e.Code(), 5, 10, QLatin1Char('0'));
    }
    return QString();
}

QString Hex(const QString &decimal)
{
    return QString::fromLatin1(LogMinerNumberBytes(decimal).toHex());
}

} // namespace

// Most tests follow the same path: DEMO changes tables, AddAllLogs lists the logs, Start begins
// mining and Mined reads the result. The logs are listed after the changes, since a change may
// have moved on to another log in the meantime.
class tst_RedoJournal : public QObject
{
    Q_OBJECT

private slots:
    // Every committed change of a table is mined as the SQL that makes it and the SQL that
    // undoes it, with the transaction's START and COMMIT; a rolled-back transaction ends with
    // ROLLBACK, a failed statement and a rolled-back savepoint leave nothing; DDL is one row,
    // its password masked.
    void minedStatements()
    {
        TMineFixture f;
        // Creating the table commits by itself, so its DDL row is followed by a COMMIT row. After
        // it come three transactions: one committed with four changes, one rolled back, and one
        // that keeps row 4 but undoes row 5 through the savepoint.
        QCOMPARE(FirstError(*f.Demo, {QStringLiteral("create table lm_t (id number, name varchar2(20), born date)"),
                                      QStringLiteral("insert into lm_t values (1, 'O''Brien', date '2020-01-02')"),
                                      QStringLiteral("insert into lm_t values (2.5, null, null)"),
                                      QStringLiteral("update lm_t set name = 'Smith' where id = 1"),
                                      QStringLiteral("delete from lm_t where id = 2.5"),
                                      QStringLiteral("commit"),
                                      QStringLiteral("insert into lm_t values (3, 'gone', null)"),
                                      QStringLiteral("rollback"),
                                      QStringLiteral("insert into lm_t values (4, 'kept', null)"),
                                      QStringLiteral("savepoint sp"),
                                      QStringLiteral("insert into lm_t values (5, 'undone', null)"),
                                      QStringLiteral("rollback to savepoint sp"),
                                      QStringLiteral("commit")}),
                 QString());
        // a statement that fails half-way leaves no rows behind
        QCOMPARE(FirstError(*f.Demo, {QStringLiteral("alter table lm_t add constraint lm_t_ck check (id < 100)"),
                                      QStringLiteral("insert into lm_t select 50 + level * 20, 'x', null from dual connect by level <= 3")}),
                 QStringLiteral("ORA-02290"));
        // The failed insert would have made the ids 70, 90 and 110, and the last one breaks id <
        // 100. This commit therefore has nothing to record, and the expected list ends with the
        // COMMIT of the ALTER TABLE.
        QCOMPARE(FirstError(*f.Demo, {QStringLiteral("commit")}), QString());
        // a statement written on two lines (by another user: DEMO's rows below stay as they are)
        QCOMPARE(FirstError(*f.Admin, {QStringLiteral("create table lm_sys (id number)"),
                                       QStringLiteral("create unique index lm_sys_ix\non lm_sys (id)")}),
                 QString());
        QCOMPARE(FirstError(*f.Admin, {QStringLiteral("create user lm_secret identified by TopSecret1")}), QString());
        QCOMPARE(f.AddAllLogs(), QString());
        // The online catalogue supplies the table and column names. Leaving rowids out of the
        // statements keeps the expected text independent of where the rows are stored.
        QCOMPARE(f.Start(QStringLiteral("options => dbms_logmnr.dict_from_online_catalog + dbms_logmnr.no_rowid_in_stmt")),
                 QString());
        const QString rows = f.Mined();
        // Values are quoted text even for numbers. A null is NULL in a value list but IS NULL in a
        // condition, and the conditions name every column with its old value. Row 3 is present
        // because its insert was written before the rollback; row 5 is absent altogether.
        const QStringList expected = {
            QStringLiteral("DDL create table lm_t (id number, name varchar2(20), born date);"),
            QStringLiteral("COMMIT commit;"),
            QStringLiteral("INSERT insert into \"DEMO\".\"LM_T\"(\"ID\",\"NAME\",\"BORN\") values ('1','O''Brien',"
                           "TO_DATE('2020-01-02 00:00:00', 'YYYY-MM-DD HH24:MI:SS'));"),
            QStringLiteral("INSERT insert into \"DEMO\".\"LM_T\"(\"ID\",\"NAME\",\"BORN\") values ('2.5',NULL,NULL);"),
            QStringLiteral("UPDATE update \"DEMO\".\"LM_T\" set \"NAME\" = 'Smith' where \"ID\" = '1' and \"NAME\" = 'O''Brien' and "
                           "\"BORN\" = TO_DATE('2020-01-02 00:00:00', 'YYYY-MM-DD HH24:MI:SS');"),
            QStringLiteral("DELETE delete from \"DEMO\".\"LM_T\" where \"ID\" = '2.5' and \"NAME\" IS NULL and \"BORN\" IS NULL;"),
            QStringLiteral("COMMIT commit;"),
            QStringLiteral("INSERT insert into \"DEMO\".\"LM_T\"(\"ID\",\"NAME\",\"BORN\") values ('3','gone',NULL);"),
            QStringLiteral("ROLLBACK rollback;"),
            QStringLiteral("INSERT insert into \"DEMO\".\"LM_T\"(\"ID\",\"NAME\",\"BORN\") values ('4','kept',NULL);"),
            QStringLiteral("COMMIT commit;"),
            QStringLiteral("DDL alter table lm_t add constraint lm_t_ck check (id < 100);"),
            QStringLiteral("COMMIT commit;"),
        };
        // One comparison of the joined text checks order as well as content.
        QCOMPARE(rows, expected.join(QLatin1Char('\n')));
        // the line break between the words stays: the statement can be run again as it is
        QCOMPARE(f.Mined(QStringLiteral("replace(sql_redo, chr(10), '~')"),
                         QStringLiteral("operation = 'DDL' and sql_redo like '%lm_sys_ix%'")),
                 QStringLiteral("create unique index lm_sys_ix~on lm_sys (id);"));
        const QString ddl = f.Mined(QStringLiteral("sql_redo"), QStringLiteral("operation = 'DDL' and sql_redo like '%lm_secret%'"));
        // Both halves matter: the mask must be there, and the password itself must not appear
        // anywhere in the statement.
        QVERIFY2(ddl.contains(QStringLiteral("********")) && !ddl.contains(QStringLiteral("TopSecret1")), qPrintable(ddl));
        // the session that made the changes
        QCOMPARE(f.Mined(QStringLiteral("distinct username || ' ' || substr(session_info, 1, instr(session_info, ' ') - 1)"),
                         QStringLiteral("seg_name = 'LM_T' and operation = 'INSERT'")),
                 QStringLiteral("DEMO login_username=DEMO"));
        // only committed transactions: the rolled-back one is gone
        QCOMPARE(f.Start(QStringLiteral("options => dbms_logmnr.dict_from_online_catalog + dbms_logmnr.committed_data_only")),
                 QString());
        // The inserts of 1, 2.5 and 4 remain, while that of row 3 goes with its transaction. The
        // list of logs was kept, so starting again needed no new ADD_LOGFILE.
        QCOMPARE(f.Mined(QStringLiteral("count(*)"), QStringLiteral("seg_name = 'LM_T' and operation = 'INSERT'")),
                 QStringLiteral("3"));
        // The closing ROLLBACK row is dropped together with the changes it ended.
        QCOMPARE(f.Mined(QStringLiteral("count(*)"), QStringLiteral("operation = 'ROLLBACK'")), QStringLiteral("0"));
    }

    // SQL_REDO of a session run on a copy of the table makes the copy equal to the table; SQL_UNDO
    // run backwards restores the copy as the table was.
    void redoReproducesAndUndoRestores()
    {
        TMineFixture f;
        // The copy is made after the commit, so it starts out equal to the source. Its CREATE
        // TABLE also marks the point in the journal after which changes have to be replayed.
        QCOMPARE(FirstError(*f.Demo,
                            {QStringLiteral("create table lm_src (id number(10), label varchar2(30), amount number(12,3), "
                                            "at date, stamp timestamp, bin raw(8))"),
                             QStringLiteral("insert into lm_src values (1, 'one', 1.5, date '2021-03-04', "
                                            "timestamp '2021-03-04 05:06:07.25', hextoraw('0aff'))"),
                             QStringLiteral("insert into lm_src values (2, 'it''s', -7, null, null, null)"),
                             QStringLiteral("commit"),
                             QStringLiteral("create table lm_copy as select * from lm_src")}),
                 QString());
        // This is the state that the undo statements must lead back to.
        const QString before = QueryText(*f.Demo, QStringLiteral("select * from lm_copy order by id"));
        // The values are chosen to strain the quoting and conversion: a doubled quote, a letter
        // outside ASCII, a small fraction, fractional seconds and a zero byte in a raw.
        QCOMPARE(FirstError(*f.Demo, {QStringLiteral("insert into lm_src values (3, 'Zoë''s', 0.001, sysdate, systimestamp, hextoraw('00'))"),
                                      QStringLiteral("update lm_src set amount = amount * 2, label = null where id <= 2"),
                                      QStringLiteral("update lm_src set at = date '1999-12-31' where id = 2"),
                                      QStringLiteral("delete from lm_src where id = 1"),
                                      QStringLiteral("commit")}),
                 QString());
        QCOMPARE(f.AddAllLogs(), QString());
        // Without the delimiter each mined text can be executed as a single statement. Rowids are
        // left out because the statements will run on a different table.
        QCOMPARE(f.Start(QStringLiteral("options => dbms_logmnr.dict_from_online_catalog + dbms_logmnr.no_rowid_in_stmt + "
                                        "dbms_logmnr.committed_data_only + dbms_logmnr.no_sql_delimiter")),
                 QString());
        // Taking changes with an SCN above that of the copy's DDL skips the two inserts whose rows
        // the copy already holds. Replaying those would double the rows.
        const QString redo = f.Mined(QStringLiteral("sql_redo"), QStringLiteral("seg_name = 'LM_SRC' and operation <> 'DDL' "
                                                                                "and scn > (select max(scn) from v$logmnr_contents "
                                                                                "where operation = 'DDL' and sql_redo like '%lm_copy%')"));
        const QString undo = f.Mined(QStringLiteral("sql_undo"), QStringLiteral("seg_name = 'LM_SRC' and operation <> 'DDL' "
                                                                                "and scn > (select max(scn) from v$logmnr_contents "
                                                                                "where operation = 'DDL' and sql_redo like '%lm_copy%')"));
        // One mined statement per line is a safe reading here, as none of the values contains a
        // line break.
        const QStringList redoLines = redo.split(QLatin1Char('\n'));
        QCOMPARE(redoLines.size(), 5); // one insert, two rows updated, one more update, one delete
        for (const QString &sql : redoLines) {
            // The quoted table name is exchanged, so the same letters inside a value without the
            // quotes would stay. QString(sql) makes a copy first, because replace changes the
            // string it is called on and sql is const.
            QCOMPARE(FirstError(*f.Demo, {QString(sql).replace(QStringLiteral("\"LM_SRC\""), QStringLiteral("\"LM_COPY\""))}),
                     QString());
        }
        QCOMPARE(QueryText(*f.Demo, QStringLiteral("select * from lm_copy order by id")),
                 QueryText(*f.Demo, QStringLiteral("select * from lm_src order by id")));
        QStringList undoLines = undo.split(QLatin1Char('\n'));
        // Undo has to run from the newest change to the oldest. Row 1 was doubled from 1.5 to 3
        // and then deleted: undoing the delete brings it back with 3, and after that the undo of
        // the update finds it and restores 1.5.
        std::reverse(undoLines.begin(), undoLines.end());
        for (const QString &sql : undoLines) {
            QCOMPARE(FirstError(*f.Demo, {QString(sql).replace(QStringLiteral("\"LM_SRC\""), QStringLiteral("\"LM_COPY\""))}),
                     QString());
        }
        QCOMPARE(QueryText(*f.Demo, QStringLiteral("select * from lm_copy order by id")), before);
    }

    // Rows of every width are recorded whole: SQL_REDO on a copy reproduces the table and SQL_UNDO
    // restores it, an update that leaves every value as it was is not mined, and a long text
    // keeps all its characters.
    void rowWidths_data()
    {
        // An odd width ends in a number column and an even one in a text column, so the updates of
        // the last column below meet both types.
        QTest::addColumn<int>("columns");
        QTest::newRow("three columns") << 3;
        QTest::newRow("32 columns") << 32;
        QTest::newRow("33 columns") << 33;
        QTest::newRow("70 columns") << 70;
    }
    void rowWidths()
    {
        QFETCH(int, columns);
        TMineFixture f;
        // odd columns numbers, even ones texts
        QStringList defs;
        QStringList values;
        // With three columns this gives c1 number, c2 varchar2(4000), c3 number and the values 10,
        // 'text 2', 30. The first column is thus 10 at every width, and later statements find the
        // row by it.
        for (int i = 1; i <= columns; ++i) {
            defs << (i % 2 ? QStringLiteral("c%1 number").arg(i) : QStringLiteral("c%1 varchar2(4000)").arg(i));
            values << (i % 2 ? QString::number(i * 10) : QStringLiteral("'text %1'").arg(i));
        }
        const QString last = QStringLiteral("c%1").arg(columns);
        // The copy is taken from the one committed row, before the changes that are to be mined.
        QCOMPARE(FirstError(*f.Demo, {QStringLiteral("create table lm_w (%1)").arg(defs.join(QStringLiteral(", "))),
                                      QStringLiteral("insert into lm_w values (%1)").arg(values.join(QStringLiteral(", "))),
                                      QStringLiteral("commit"),
                                      QStringLiteral("create table lm_wcopy as select * from lm_w")}),
                 QString());
        const QString before = QueryText(*f.Demo, QStringLiteral("select * from lm_wcopy"));
        // The new row sets c1 and c2 and leaves the other columns null. The first update changes
        // c2 and assigns the last column to itself; the second assigns two columns to themselves
        // in both rows and so changes nothing. The row with c1 = -1 then gets 7 in its last
        // column, and the row with 10 is deleted. Both %1 in an assignment are filled by the same
        // arg call.
        QCOMPARE(FirstError(*f.Demo, {QStringLiteral("insert into lm_w (c1, c2) values (-1, rpad('x', 3001, 'yz'))"),
                                      QStringLiteral("update lm_w set c2 = c2 || '!', %1 = %1 where c1 = 10").arg(last),
                                      QStringLiteral("update lm_w set c2 = c2, %1 = %1").arg(last),
                                      QStringLiteral("update lm_w set %1 = '7' where c1 = -1").arg(last),
                                      QStringLiteral("delete from lm_w where c1 = 10"),
                                      QStringLiteral("commit")}),
                 QString());
        QCOMPARE(f.AddAllLogs(), QString());
        QCOMPARE(f.Start(QStringLiteral("options => dbms_logmnr.dict_from_online_catalog + dbms_logmnr.no_rowid_in_stmt + "
                                        "dbms_logmnr.no_sql_delimiter")),
                 QString());
        // Changes are again taken from after the copy's DDL; naming the three operations leaves
        // out commits and DDL.
        const QString after = QStringLiteral("seg_name = 'LM_W' and operation in ('INSERT', 'UPDATE', 'DELETE') and scn > "
                                             "(select max(scn) from v$logmnr_contents where operation = 'DDL' "
                                             "and sql_redo like '%lm_wcopy%')");
        // Five statements give four rows: the update that assigns columns to themselves is the
        // missing one.
        QCOMPARE(f.Mined(QStringLiteral("operation"), after), QStringLiteral("INSERT\nUPDATE\nUPDATE\nDELETE"));
        const QStringList redo = f.Mined(QStringLiteral("sql_redo"), after).split(QLatin1Char('\n'));
        // The text is x followed by 1500 times yz, which is 1 + 2 * 1500 = 3001 characters, the
        // length asked of rpad. A failure prints the last 200 characters instead of the whole
        // statement.
        QVERIFY2(redo.first().contains(QStringLiteral("'x") + QStringLiteral("yz").repeated(1500) + QLatin1Char('\'')),
                 qPrintable(redo.first().right(200)));
        for (const QString &sql : redo) {
            QCOMPARE(FirstError(*f.Demo, {QString(sql).replace(QStringLiteral("\"LM_W\""), QStringLiteral("\"LM_WCOPY\""))}),
                     QString());
        }
        // Sorting by c1 makes the comparison independent of the order in which the rows are
        // stored.
        QCOMPARE(QueryText(*f.Demo, QStringLiteral("select * from lm_wcopy order by c1")),
                 QueryText(*f.Demo, QStringLiteral("select * from lm_w order by c1")));
        QStringList undo = f.Mined(QStringLiteral("sql_undo"), after).split(QLatin1Char('\n'));
        // Newest change first, so that each undo statement finds the row as its own change left
        // it.
        std::reverse(undo.begin(), undo.end());
        for (const QString &sql : undo) {
            QCOMPARE(FirstError(*f.Demo, {QString(sql).replace(QStringLiteral("\"LM_W\""), QStringLiteral("\"LM_WCOPY\""))}),
                     QString());
        }
        // Undo leaves a single row again, so this query needs no ordering.
        QCOMPARE(QueryText(*f.Demo, QStringLiteral("select * from lm_wcopy")), before);
    }

    // Without a dictionary LogMiner names objects and columns by number and shows values as
    // their internal bytes.
    void withoutDictionary()
    {
        TMineFixture f;
        QCOMPARE(FirstError(*f.Demo, {QStringLiteral("create table lm_raw (n number, s varchar2(5), d date)"),
                                      QStringLiteral("insert into lm_raw values (-1, 'ab', date '2000-02-03')"),
                                      QStringLiteral("commit")}),
                 QString());
        // The object number is assigned by the database, so it is looked up and put into the
        // expected text.
        const QString id = QueryText(*f.Admin, QStringLiteral("select object_id from dba_objects where owner = 'DEMO' and object_name = 'LM_RAW'"));
        QCOMPARE(f.AddAllLogs(), QString());
        // With no options and no dictionary file, mining has nothing to translate numbers into
        // names with.
        QCOMPARE(f.Start(QString()), QString());
        // The number -1 is 3e6466 and 'ab' is its character codes 61 62. The date has seven bytes:
        // century and year each plus 100, so 2000 is 78 64, then month 02 and day 03, then hour,
        // minute and second each plus 1, which makes midnight 01 01 01.
        QCOMPARE(f.Mined(QStringLiteral("seg_owner || ' ' || sql_redo"), QStringLiteral("operation = 'INSERT'")),
                 QStringLiteral("UNKNOWN insert into \"UNKNOWN\".\"OBJ# %1\"(\"COL 1\",\"COL 2\",\"COL 3\") values "
                                "(HEXTORAW('3e6466'),HEXTORAW('6162'),HEXTORAW('786402030101"
                                "01'));")
                     .arg(id));
    }

    // A positive number is an exponent byte followed by base-100 digits, each stored plus 1. The
    // exponent byte is c1 when the first digit counts ones, c2 when it counts hundreds, and c0
    // when it counts hundredths.
    void numberBytes_data()
    {
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("bytes");
        // Zero is a single byte without any digits.
        QTest::newRow("zero") << "0" << "80";
        QTest::newRow("one") << "1" << "c102";
        QTest::newRow("ten") << "10" << "c10b";
        // 100 is the digit 1 at the hundreds place; the zero digit after it is not stored.
        QTest::newRow("hundred") << "100" << "c202";
        // The digits are 1, 23 and 45, stored as 02, 18 and 2e, and the first of them counts
        // hundreds, hence c2.
        QTest::newRow("fraction") << "123.45" << "c202182e";
        // Digits are pairs of decimals, so 0.5 is 50 hundredths: 50 + 1 = 51, which is 33 in hex.
        QTest::newRow("half") << "0.5" << "c033";
        // A negative number inverts the exponent byte, c1 to 3e, and stores each digit as 101
        // minus its value, here 100 or 64. The closing 66 makes negative numbers compare correctly
        // as bytes.
        QTest::newRow("minus one") << "-1" << "3e6466";
        // The exponent is applied before the digits are formed: 1500 is 15 hundreds, so c2 and 15
        // + 1 = 10 in hex.
        QTest::newRow("exponent") << "1.5E+3" << "c210";
        // 0.00001 is 10 at the third base-100 place after the point, so the exponent byte is c1 -
        // 3 = be and the digit 10 + 1 = 0b.
        QTest::newRow("small") << "1E-5" << "be0b";
    }
    void numberBytes()
    {
        QFETCH(QString, decimal);
        QFETCH(QString, bytes);
        // Bytes are compared as lower-case hex text, which is what toHex produces.
        QCOMPARE(Hex(decimal), bytes);
    }

    // Full logs switch to the next group; in archive log mode each filled log is copied to the
    // archive destination first, and the archived and online logs together hold every change.
    void switchesAndArchives()
    {
        QTemporaryDir dir;
        TMineFixture f(SmallLogs());
        QCOMPARE(QueryText(*f.Admin, QStringLiteral("select log_mode from v$database")), QStringLiteral("NOARCHIVELOG"));
        QCOMPARE(QueryText(*f.Admin, QStringLiteral("select count(*) from v$log where status = 'CURRENT'")), QStringLiteral("1"));
        // The starting sequence number is read and not assumed; the switch that follows must raise
        // it by exactly one.
        const QString before = QueryText(*f.Admin, QStringLiteral("select sequence# from v$log where status = 'CURRENT'"));
        QCOMPARE(FirstError(*f.Admin, {QStringLiteral("alter system switch logfile")}), QString());
        QCOMPARE(QueryText(*f.Admin, QStringLiteral("select sequence# from v$log where status = 'CURRENT'")),
                 QString::number(before.toInt() + 1));
        // DEMO may create and fill tables but lacks the right to switch logs.
        QCOMPARE(FirstError(*f.Demo, {QStringLiteral("alter system switch logfile")}), QStringLiteral("ORA-01031"));

        // The destination is set before archiving is turned on, so the first log to be archived
        // already has a place to go.
        QCOMPARE(FirstError(*f.Admin, {QStringLiteral("alter system set log_archive_dest_1 = 'LOCATION=%1' scope = memory").arg(dir.path()),
                                       QStringLiteral("alter database archivelog")}),
                 QString());
        QCOMPARE(QueryText(*f.Admin, QStringLiteral("select log_mode from v$database")), QStringLiteral("ARCHIVELOG"));
        QCOMPARE(QueryText(*f.Admin, QStringLiteral("select status || ' ' || destination from v$archive_dest where dest_id = 1")),
                 QStringLiteral("VALID ") + dir.path());
        QCOMPARE(FirstError(*f.Demo, {QStringLiteral("create table lm_many (id number, pad varchar2(200))")}), QString());
        // Ten commits of 100 rows each give the ids 1 to 1000, as batch i starts at i * 100 + 1.
        // Committing in parts lets the log switch between batches.
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(FirstError(*f.Demo, {QStringLiteral("insert into lm_many select level + %1, rpad('x', 200, 'x') from dual "
                                                         "connect by level <= 100").arg(i * 100),
                                          QStringLiteral("commit")}),
                     QString());
        }
        // The switch also archives the last, partly filled log.
        QCOMPARE(FirstError(*f.Admin, {QStringLiteral("alter system switch logfile")}), QString());
        const QStringList archived = QueryText(*f.Admin, QStringLiteral("select name from v$archived_log order by sequence#"))
                                         .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The padding alone is 1000 * 200 = 200,000 bytes, more than three logs of 65,536 bytes.
        // With the log closed by hand that makes at least four archived files.
        QVERIFY2(archived.size() >= 4, qPrintable(archived.join(',')));
        for (const QString &name : archived) {
            // The view must not merely list a name: the file has to lie in the chosen folder and
            // exist on disk.
            QVERIFY2(name.startsWith(dir.path()) && QFile::exists(name), qPrintable(name));
        }
        // consecutive archived logs: each begins where the one before ended
        QCOMPARE(QueryText(*f.Admin, QStringLiteral("select count(*) from v$archived_log a join v$archived_log b "
                                                    "on b.sequence# = a.sequence# + 1 where b.first_change# <> a.next_change#")),
                 QStringLiteral("0"));
        // Two groups are expected to carry the archived flag after the last switch.
        QCOMPARE(QueryText(*f.Admin, QStringLiteral("select count(*) from v$log where archived = 'YES'")), QStringLiteral("2"));
        // the oldest online logs were reused: the changes are whole only with the archived copies
        QCOMPARE(f.AddAllLogs(), QString());
        QCOMPARE(f.Start(QStringLiteral("options => dbms_logmnr.dict_from_online_catalog")), QString());
        // Each id makes a different statement, so a log missing from the list or a gap between
        // logs would bring the distinct count below 1000.
        QCOMPARE(f.Mined(QStringLiteral("count(distinct sql_redo)"), QStringLiteral("seg_name = 'LM_MANY' and operation = 'INSERT'")),
                 QStringLiteral("1000"));
        // Going back to NOARCHIVELOG works while the database is in use.
        QCOMPARE(FirstError(*f.Admin, {QStringLiteral("alter database noarchivelog")}), QString());
        QCOMPARE(QueryText(*f.Admin, QStringLiteral("select log_mode from v$database")), QStringLiteral("NOARCHIVELOG"));
    }

    // An archive destination that cannot be written fails SWITCH LOGFILE and leaves the log
    // current; commits that fill a log still switch, the group left unarchived.
    void archiveFailure()
    {
        QTemporaryDir dir;
        // The destination will name an ordinary file, so no archive can be created beneath it.
        const QString notFolder = dir.filePath(QStringLiteral("a_file"));
        QFile file(notFolder);
        // Opening for writing creates the empty file; without it the path would just be a folder
        // that does not exist yet.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        TMineFixture f(SmallLogs());
        // Both statements succeed: the unusable destination shows up when a log is to be archived,
        // not when it is set.
        QCOMPARE(FirstError(*f.Admin, {QStringLiteral("alter system set log_archive_dest_1 = 'LOCATION=%1' scope = memory").arg(notFolder),
                                       QStringLiteral("alter database archivelog")}),
                 QString());
        const QString current = QStringLiteral("select sequence# from v$log where status = 'CURRENT'");
        const QString before = QueryText(*f.Admin, current);
        // An explicit switch reports the archive error, and the sequence number read next proves
        // that the same log stayed current.
        QCOMPARE(FirstError(*f.Admin, {QStringLiteral("alter system switch logfile")}), QStringLiteral("ORA-00255"));
        QCOMPARE(QueryText(*f.Admin, current), before);
        // One transaction writes 400 * 200 = 80,000 bytes of padding, more than a log of 65,536
        // bytes holds, and its commit has to succeed all the same.
        QCOMPARE(FirstError(*f.Demo, {QStringLiteral("create table lm_full (pad varchar2(200))"),
                                      QStringLiteral("insert into lm_full select rpad('x', 200, 'x') from dual connect by level <= 400"),
                                      QStringLiteral("commit")}),
                 QString());
        // How many switches the commit causes is left open; the log just has to have moved on.
        QVERIFY(QueryText(*f.Admin, current).toInt() > before.toInt());
        // No archive may be recorded for a copy that could not be written.
        QCOMPARE(QueryText(*f.Admin, QStringLiteral("select count(*) from v$archived_log")), QStringLiteral("0"));
    }

    // ADD_LOGFILE's options and errors; V$LOGMNR_LOGS follows the list.
    void addLogfile_data()
    {
        // Each case gives calls separated by semicolons, the error of the first one that fails,
        // and the file names listed afterwards. An empty error means that all calls succeed.
        QTest::addColumn<QString>("calls");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("listed");
        // %1 and %2: two online logs of the database; %3 a file that is no log; %4 no file at all
        QTest::newRow("new then add") << "add_logfile('%1', dbms_logmnr.new); add_logfile('%2', dbms_logmnr.addfile);" << ""
                                      << "%1\n%2";
        QTest::newRow("add is the default") << "add_logfile('%1', dbms_logmnr.new); add_logfile('%2');" << "" << "%1\n%2";
        // Adding a file twice is refused, and the entry from the first call stays.
        QTest::newRow("duplicate") << "add_logfile('%1', dbms_logmnr.new); add_logfile('%1');" << "ORA-01289" << "%1";
        // Removing the first of two files leaves the second, so the list need not begin with the
        // file that started it.
        QTest::newRow("remove") << "add_logfile('%1', dbms_logmnr.new); add_logfile('%2'); add_logfile('%1', dbms_logmnr.removefile);"
                                << "" << "%2";
        QTest::newRow("remove_logfile") << "add_logfile('%1', dbms_logmnr.new); remove_logfile('%1');" << "" << "";
        // The second file exists and is a log, but it was not listed, so there is nothing to
        // remove.
        QTest::newRow("remove unlisted") << "add_logfile('%1', dbms_logmnr.new); add_logfile('%2', dbms_logmnr.removefile);"
                                         << "ORA-01290" << "%1";
        QTest::newRow("no log") << "add_logfile('%1', dbms_logmnr.new); add_logfile('%3');" << "ORA-01284" << "%1";
        QTest::newRow("no file") << "add_logfile('%4', dbms_logmnr.new);" << "ORA-01284" << "";
        QTest::newRow("new empties the list") << "add_logfile('%1', dbms_logmnr.new); add_logfile('%2'); add_logfile('', dbms_logmnr.new);"
                                              << "" << "";
        // The option is refused before the file is listed, so the list stays empty.
        QTest::newRow("unknown option") << "add_logfile('%1', 7);" << "ORA-01283" << "";
    }
    void addLogfile()
    {
        QFETCH(QString, calls);
        QFETCH(QString, error);
        QFETCH(QString, listed);
        QTemporaryDir dir;
        const QString notLog = dir.filePath(QStringLiteral("notes.txt"));
        QFile text(notLog);
        QVERIFY(text.open(QIODevice::WriteOnly));
        // The file has 4096 bytes of plain text, so it is refused for its content and not for
        // being empty.
        text.write(QByteArray(4096, 'x'));
        text.close();
        TMineFixture f;
        // A fresh database has used one log; the switch brings a second into use, which gives the
        // cases two real files.
        QCOMPARE(FirstError(*f.Admin, {QStringLiteral("alter system switch logfile")}), QString());
        const QStringList members =
            QueryText(*f.Admin, QStringLiteral("select f.member from v$logfile f join v$log l on l.group# = f.group# "
                                               "where l.status <> 'UNUSED' order by l.sequence#"))
                .split(QLatin1Char('\n'));
        // This check comes before members[1] is read below.
        QCOMPARE(members.size(), 2);
        // Placeholders are filled with replace because a case may use some of them and not others,
        // and may repeat one. The parameter is taken by value, so the string of the test case is
        // not altered.
        const auto fill = [&](QString s) {
            return s.replace(QStringLiteral("%1"), members[0]).replace(QStringLiteral("%2"), members[1])
                .replace(QStringLiteral("%3"), notLog).replace(QStringLiteral("%4"), dir.filePath(QStringLiteral("none.log")));
        };
        // the calls before the last one stand when it fails
        QStringList statements;
        // Each call gets a block of its own, so what succeeded before a failing call is kept. The
        // split needs file paths without a semicolon.
        for (const QString &call : fill(calls).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            statements << QStringLiteral("begin dbms_logmnr.%1; end;").arg(call.trimmed());
        }
        QCOMPARE(FirstError(*f.Admin, statements), error);
        // The expected names go through the same substitution as the calls, and log_id gives the
        // order of adding.
        QCOMPARE(QueryText(*f.Admin, QStringLiteral("select filename from v$logmnr_logs order by log_id")), fill(listed));
    }

    // START_LOGMNR's SCN and time ranges keep the rows within them.
    void ranges()
    {
        TMineFixture f;
        // The test reaches into the database implementation for its clock, so that commits can be
        // given fixed times.
        auto *clock = f.Db->Impl()->Clock.get();
        // The three inserts are committed at 10:00, 12:00 and 14:00, each in a transaction of its
        // own, so that SCN and time ranges can tell them apart.
        clock->Set(QDateTime(QDate(2026, 5, 1), QTime(10, 0)));
        QCOMPARE(FirstError(*f.Demo, {QStringLiteral("create table lm_r (id number)"), QStringLiteral("insert into lm_r values (1)"),
                                      QStringLiteral("commit")}),
                 QString());
        clock->Set(QDateTime(QDate(2026, 5, 1), QTime(12, 0)));
        QCOMPARE(FirstError(*f.Demo, {QStringLiteral("insert into lm_r values (2)"), QStringLiteral("commit")}), QString());
        clock->Set(QDateTime(QDate(2026, 5, 1), QTime(14, 0)));
        QCOMPARE(FirstError(*f.Demo, {QStringLiteral("insert into lm_r values (3)"), QStringLiteral("commit")}), QString());
        clock->Release();
        QCOMPARE(f.AddAllLogs(), QString());
        QCOMPARE(f.Start(QStringLiteral("options => dbms_logmnr.dict_from_online_catalog")), QString());
        const QString where = QStringLiteral("seg_name = 'LM_R' and operation = 'INSERT'");
        const QStringList scns = f.Mined(QStringLiteral("scn"), where).split(QLatin1Char('\n'));
        // The SCNs are used by index below, so their number is checked first.
        QCOMPARE(scns.size(), 3);
        // Cutting the statement off before the word values drops the table and column names.
        const QString values = QStringLiteral("substr(sql_redo, instr(sql_redo, 'values'))");
        // The start is inclusive: beginning at the second insert's SCN still returns row 2.
        QCOMPARE(f.Start(QStringLiteral("startscn => %1, options => dbms_logmnr.dict_from_online_catalog").arg(scns[1])), QString());
        QCOMPARE(f.Mined(values, where), QStringLiteral("values ('2');\nvalues ('3');"));
        // The end is inclusive too: rows 1 and 2 are both returned when their own SCNs are the
        // bounds.
        QCOMPARE(f.Start(QStringLiteral("startscn => %1, endscn => %2, options => dbms_logmnr.dict_from_online_catalog")
                             .arg(scns[0], scns[1])),
                 QString());
        QCOMPARE(f.Mined(values, where), QStringLiteral("values ('1');\nvalues ('2');"));
        // Of the three times, 12:00 alone lies between 11:00 and 13:00.
        QCOMPARE(f.Start(QStringLiteral("starttime => timestamp '2026-05-01 11:00:00', endtime => timestamp '2026-05-01 13:00:00', "
                                        "options => dbms_logmnr.dict_from_online_catalog")),
                 QString());
        QCOMPARE(f.Mined(values, where), QStringLiteral("values ('2');"));
        // The mined time is that of the clock set for the change, not of the moment of mining.
        QCOMPARE(f.Mined(QStringLiteral("to_char(timestamp, 'HH24:MI')"), where), QStringLiteral("12:00"));
        // Bounds in the wrong order are an error and not an empty result.
        QCOMPARE(f.Start(QStringLiteral("startscn => %1, endscn => %2").arg(scns[1], scns[0])), QStringLiteral("ORA-01281"));
    }

    // START_LOGMNR refuses what it cannot do; V$LOGMNR_CONTENTS needs a started session;
    // END_LOGMNR ends it.
    void startErrors_data()
    {
        // An empty error marks a start that must succeed; those cases also go through END_LOGMNR.
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("error");
        QTest::newRow("dictionary from redo logs") << "19.3.0.0.0" << "options => dbms_logmnr.dict_from_redo_logs" << "ORA-01371";
        QTest::newRow("ddl tracking") << "19.3.0.0.0" << "options => dbms_logmnr.ddl_dict_tracking" << "ORA-01371";
        // The version decides this option: 19.3 refuses it, while 12.2 in the next case accepts
        // it.
        QTest::newRow("continuous mine desupported") << "19.3.0.0.0" << "options => dbms_logmnr.continuous_mine" << "ORA-44609";
        QTest::newRow("continuous mine before 19") << "12.2.0.1.0" << "options => dbms_logmnr.continuous_mine" << "";
        QTest::newRow("unknown bit") << "19.3.0.0.0" << "options => 128" << "ORA-01283";
        QTest::newRow("8i skip corruption") << "8.1.7.4.0" << "options => 32" << "";
        QTest::newRow("missing dictionary file") << "19.3.0.0.0" << "dictfilename => '/nonexistent/dict.ora'" << "ORA-01284";
    }
    void startErrors()
    {
        QFETCH(QString, version);
        QFETCH(QString, arguments);
        QFETCH(QString, error);
        TMineFixture f(SmallLogs(version));
        QCOMPARE(QueryText(*f.Admin, QStringLiteral("select count(*) from v$logmnr_logs")), QStringLiteral("0"));
        // Reading the contents before any start is an error, not an empty set of rows.
        QCOMPARE(QueryError(*f.Admin, QStringLiteral("select * from v$logmnr_contents")), QStringLiteral("ORA-01306"));
        // The continuous cases skip this part and start with an empty list, which the 12.2 case
        // must allow. For the others an empty list gives ORA-01292, so the logs are added before
        // the arguments are tried.
        if (!arguments.contains(QLatin1String("continuous"))) {
            QCOMPARE(f.Start(QString()), QStringLiteral("ORA-01292"));
            QCOMPARE(f.AddAllLogs(), QString());
        }
        QCOMPARE(f.Start(arguments), error);
        // After a refused start there is no mining session to read from or to end.
        if (error.isEmpty()) {
            QCOMPARE(QueryError(*f.Admin, QStringLiteral("select * from v$logmnr_contents")), QString());
            QCOMPARE(FirstError(*f.Admin, {QStringLiteral("begin dbms_logmnr.end_logmnr; end;")}), QString());
            QCOMPARE(QueryError(*f.Admin, QStringLiteral("select * from v$logmnr_contents")), QStringLiteral("ORA-01306"));
            // Ending the session also empties the list of logs, not just the contents.
            QCOMPARE(QueryText(*f.Admin, QStringLiteral("select count(*) from v$logmnr_logs")), QStringLiteral("0"));
        }
    }

    // DBMS_LOGMNR_D.BUILD writes the dictionary where a directory object with WRITE allows,
    // by its name or its folder; mining with the file names the objects.
    void dictionaryFile()
    {
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        TMineFixture f;
        QCOMPARE(FirstError(*f.Demo, {QStringLiteral("create table lm_d (id number, txt varchar2(10))"),
                                      QStringLiteral("insert into lm_d values (7, 'seven')"), QStringLiteral("commit")}),
                 QString());
        // LM_READ is open to everybody for reading but grants no writing; DEMO's attempt below
        // depends on that difference.
        QCOMPARE(FirstError(*f.Admin, {QStringLiteral("create directory lm_dict as '%1'").arg(dir.path()),
                                       QStringLiteral("create directory lm_read as '%1'").arg(elsewhere.path()),
                                       QStringLiteral("grant read on directory lm_read to public")}),
                 QString());
        // Returns the error of one BUILD call for the given session, so the same call can be tried
        // with different rights and places.
        const auto build = [&](TSession &s, const QString &file, const QString &location) {
            return FirstError(s, {QStringLiteral("begin dbms_logmnr_d.build('%1', '%2'); end;").arg(file, location)});
        };
        QCOMPARE(build(*f.Admin, QStringLiteral("dict.ora"), QStringLiteral("LM_DICT")), QString());
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("dict.ora"))));
        // The location is the folder's path this time, which works because LM_DICT names that
        // folder.
        QCOMPARE(build(*f.Admin, QStringLiteral("dict2.ora"), dir.path()), QString());
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("dict2.ora"))));
        // refused: a path in the file name, a folder no directory object names, no file name
        QCOMPARE(build(*f.Admin, QStringLiteral("../dict.ora"), QStringLiteral("LM_DICT")), QStringLiteral("ORA-01336"));
        // The folder is outside every directory object created here, so the path alone gives no
        // right to write.
        QCOMPARE(build(*f.Admin, QStringLiteral("dict.ora"), QDir::tempPath() + QStringLiteral("/nowhere")), QStringLiteral("ORA-01336"));
        QCOMPARE(build(*f.Admin, QString(), QStringLiteral("LM_DICT")), QStringLiteral("ORA-01302"));
        // a directory the user may only read
        QCOMPARE(FirstError(*f.Admin, {QStringLiteral("grant execute_catalog_role to demo")}), QString());
        // The role lets DEMO call the package, so the refusal comes from the missing write right
        // on the directory.
        QCOMPARE(build(*f.Demo, QStringLiteral("dict.ora"), QStringLiteral("LM_READ")), QStringLiteral("ORA-01336"));
        // A refused build must not leave a file behind either.
        QVERIFY(!QFile::exists(QDir(elsewhere.path()).filePath(QStringLiteral("dict.ora"))));

        QCOMPARE(f.AddAllLogs(), QString());
        // The dictionary comes from the file built above and no catalogue option is given, so the
        // names in the next check are read from that file.
        QCOMPARE(f.Start(QStringLiteral("dictfilename => '%1'").arg(dir.filePath(QStringLiteral("dict.ora")))), QString());
        QCOMPARE(f.Mined(QStringLiteral("sql_redo"), QStringLiteral("seg_name = 'LM_D' and operation = 'INSERT'")),
                 QStringLiteral("insert into \"DEMO\".\"LM_D\"(\"ID\",\"TXT\") values ('7','seven');"));
        // a file that is no dictionary
        QFile other(dir.filePath(QStringLiteral("other.ora")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("not a dictionary\n");
        other.close();
        // The file exists and can be read but has the wrong content; it gets the same error as a
        // missing dictionary file.
        QCOMPARE(f.Start(QStringLiteral("dictfilename => '%1'").arg(other.fileName())), QStringLiteral("ORA-01284"));
    }

    // The packages are for EXECUTE_CATALOG_ROLE; from 12.1 mining also needs LOGMINING.
    void privileges_data()
    {
        // Each case lists the grants DEMO receives and the error its mining block must then give.
        QTest::addColumn<QString>("version");
        QTest::addColumn<QStringList>("grants");
        QTest::addColumn<QString>("error");
        // Without the role the package is unknown to DEMO, so the block fails to compile. With the
        // role but no LOGMINING, as in the next case, it compiles and is refused with ORA-01031.
        QTest::newRow("no role") << "19.3.0.0.0" << QStringList{} << "ORA-06550";
        QTest::newRow("role without LOGMINING") << "19.3.0.0.0" << QStringList{"grant execute_catalog_role to demo"} << "ORA-01031";
        QTest::newRow("role and LOGMINING") << "19.3.0.0.0"
                                            << QStringList{"grant execute_catalog_role to demo", "grant logmining to demo"} << "";
        QTest::newRow("role before 12.1") << "11.2.0.4.0" << QStringList{"grant execute_catalog_role to demo"} << "";
    }
    void privileges()
    {
        QFETCH(QString, version);
        QFETCH(QStringList, grants);
        QFETCH(QString, error);
        TMineFixture f(SmallLogs(version));
        QCOMPARE(FirstError(*f.Admin, grants), QString());
        // The administrator looks up the log, so the error below can come only from DEMO's use of
        // the package.
        const QString member = QueryText(*f.Admin, QStringLiteral("select member from v$logfile where group# = "
                                                                  "(select group# from v$log where status = 'CURRENT')"));
        // A role takes effect at logon, so DEMO needs a new session; the fixture's own was opened
        // before the grants.
        auto demo = enginetest::DemoSession(f.Db);
        QCOMPARE(FirstError(*demo, {QStringLiteral("begin dbms_logmnr.add_logfile('%1', dbms_logmnr.new); "
                                                   "dbms_logmnr.start_logmnr(options => dbms_logmnr.dict_from_online_catalog); end;")
                                        .arg(member)}),
                 error);
    }

    // A database file keeps its journal: reopened, the SCN goes on from where it was and the
    // logs written before are mined.
    void reopenedFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("journal.db"));
        // Declared outside the block because it is compared after the file has been reopened.
        QString scn;
        {
            auto db = TDatabase::OpenFile(path, SmallLogs());
            auto demo = enginetest::DemoSession(db);
            QCOMPARE(FirstError(*demo, {QStringLiteral("create table lm_f (id number)"), QStringLiteral("insert into lm_f values (42)"),
                                        QStringLiteral("commit")}),
                     QString());
            auto admin = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
            scn = QueryText(*admin, QStringLiteral("select current_scn from v$database"));
            // The log must be a real file on disk, as it has to outlast this block.
            QVERIFY(QFile::exists(QueryText(*admin, QStringLiteral("select member from v$logfile where group# = 1"))));
        }
        auto db = TDatabase::OpenFile(path, SmallLogs());
        auto admin = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        // Opening may use up SCNs itself, so equal or higher is accepted, but never lower.
        QVERIFY(QueryText(*admin, QStringLiteral("select current_scn from v$database")).toLongLong() >= scn.toLongLong());
        // The second insert comes from another user after the reopening, so the log holds changes
        // from both lifetimes of the database.
        QCOMPARE(FirstError(*admin, {QStringLiteral("insert into demo.lm_f values (43)"), QStringLiteral("commit")}), QString());
        const QString member = QueryText(*admin, QStringLiteral("select member from v$logfile where group# = "
                                                                "(select group# from v$log where status = 'CURRENT')"));
        // One log is enough: the current one is continued after reopening, so it holds both 42 and
        // 43.
        QCOMPARE(FirstError(*admin, {QStringLiteral("begin dbms_logmnr.add_logfile('%1', dbms_logmnr.new); "
                                                    "dbms_logmnr.start_logmnr(options => dbms_logmnr.dict_from_online_catalog); end;")
                                         .arg(member)}),
                 QString());
        QCOMPARE(QueryText(*admin, QStringLiteral("select substr(sql_redo, instr(sql_redo, 'values')) from v$logmnr_contents "
                                                  "where seg_name = 'LM_F' and operation = 'INSERT'")),
                 QStringLiteral("values ('42');\nvalues ('43');"));
        // The doubled quotes stand for single ones, so the pattern looks for ('43'). That row's
        // SCN must be above the last one seen before closing.
        QVERIFY(QueryText(*admin, QStringLiteral("select min(scn) from v$logmnr_contents where sql_redo like '%(''43'')%'"))
                    .toLongLong() > scn.toLongLong());
    }

    // Logs written in the earlier record layout are no logs to mine, but a database file that has
    // them never gives their SCNs again.
    void earlierLayout()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("earlier.db"));
        QString scn;
        QString member;
        {
            auto db = TDatabase::OpenFile(path, SmallLogs());
            auto demo = enginetest::DemoSession(db);
            QCOMPARE(FirstError(*demo, {QStringLiteral("create table lm_e (id number)"), QStringLiteral("insert into lm_e values (1)"),
                                        QStringLiteral("commit")}),
                     QString());
            auto admin = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
            scn = QueryText(*admin, QStringLiteral("select current_scn from v$database"));
            // The first group's file is remembered, because it is altered directly once the
            // database is closed.
            member = QueryText(*admin, QStringLiteral("select member from v$logfile where group# = 1"));
        }
        {
            QFile log(member);
            // ReadWrite keeps the existing content; opening with WriteOnly alone would truncate
            // the log.
            QVERIFY(log.open(QIODevice::ReadWrite));
            // Overwriting the single byte at offset 7 is enough to make the log count as one of
            // the earlier layout. Leaving the block closes the file before the database opens it.
            QVERIFY(log.seek(7));
            QCOMPARE(log.write("1", 1), qint64(1));
        }
        auto db = TDatabase::OpenFile(path, SmallLogs());
        auto admin = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        // The SCNs in the altered log still count, although its records can no longer be mined.
        QVERIFY(QueryText(*admin, QStringLiteral("select current_scn from v$database")).toLongLong() >= scn.toLongLong());
        QCOMPARE(FirstError(*admin, {QStringLiteral("insert into demo.lm_e values (2)"), QStringLiteral("commit")}), QString());
        // The same path is accepted now, so the file has been written anew in the present layout
        // since the database was reopened.
        QCOMPARE(FirstError(*admin, {QStringLiteral("begin dbms_logmnr.add_logfile('%1', dbms_logmnr.new); "
                                                    "dbms_logmnr.start_logmnr(options => dbms_logmnr.dict_from_online_catalog); end;")
                                         .arg(member)}),
                 QString());
        // Row 1 was in the old content and is not found; row 2 was written after the reopening.
        QCOMPARE(QueryText(*admin, QStringLiteral("select substr(sql_redo, instr(sql_redo, 'values')) from v$logmnr_contents "
                                                  "where seg_name = 'LM_E' and operation = 'INSERT'")),
                 QStringLiteral("values ('2');"));
        // Even the lowest SCN in the new log lies above the last one handed out before, so no
        // number is given twice.
        QVERIFY(QueryText(*admin, QStringLiteral("select min(scn) from v$logmnr_contents")).toLongLong() > scn.toLongLong());
    }

    // With the journal off nothing is written, and the SCN still moves on with each commit.
    void journalOff()
    {
        TEngineSettings settings;
        // The switch is part of the settings, so it has to be set before the fixture opens its
        // database.
        settings.RedoJournal = false;
        TMineFixture f(settings);
        const long long before = QueryText(*f.Admin, QStringLiteral("select current_scn from v$database")).toLongLong();
        QCOMPARE(FirstError(*f.Demo, {QStringLiteral("create table lm_off (id number)"), QStringLiteral("insert into lm_off values (1)"),
                                      QStringLiteral("commit")}),
                 QString());
        // The comparison is strict: the commits must raise the SCN even though no record is
        // written.
        QVERIFY(QueryText(*f.Admin, QStringLiteral("select current_scn from v$database")).toLongLong() > before);
        // Listing the logs and starting still work with the journal off; there is simply nothing
        // in them.
        QCOMPARE(f.AddAllLogs(), QString());
        QCOMPARE(f.Start(QString()), QString());
        // The condition 1 = 1 replaces the default filter, so a row of any user or operation would
        // be counted.
        QCOMPARE(f.Mined(QStringLiteral("count(*)"), QStringLiteral("1 = 1")), QStringLiteral("0"));
    }
};

BRENVO_TEST(tst_RedoJournal)
#include "tst_RedoJournal.moc"
