// Passwords written in statements never reach a place that keeps or shows statement text: each
// form is run as SYSTEM through the Oracle manager on an embedded database that keeps a redo
// journal and a trace file, and its secret is looked for in the statement history's file, the
// SQL monitor's feed, V$SQL and V$SQLAREA, the session's trace file, the redo log files and the
// rows LogMiner reads back from them.

#include "TestRegistry.h"

#include "../results/ResultsTestUtil.h"

#include "editors/StatementHistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <map>

namespace
{

QByteArray SinkFileBytes(const QString &Path)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether Bytes hold Secret in any letter case, as UTF-8 or as UTF-16.
bool SinkHolds(const QByteArray &Bytes, const QString &Secret)
{
    const QByteArray lower = Bytes.toLower();
    const QString secret = Secret.toLower();
    const QByteArray utf16(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2);
    return lower.contains(secret.toUtf8()) || lower.contains(utf16);
}

// Every row of a query, its columns joined by blanks.
QString SinkRows(TResultsFixture &F, TConnID Conn, const QString &SQL)
{
    QStringList rows;
    std::unique_ptr<TBrenvoDataset> ds = F.Open(SQL, Conn);
    for (; !ds->Eof(); ds->Next()) {
        QStringList fields;
        for (int i = 0; i < ds->FieldCount(); ++i) {
            fields << ds->Fields(i).AsString();
        }
        rows << fields.join(u' ');
    }
    return rows.join(u'\n');
}

} // namespace

class tst_SecretSinks : public QObject
{
    Q_OBJECT
private slots:
    void no_password_reaches_a_sink_data();
    void no_password_reaches_a_sink();
};

void tst_SecretSinks::no_password_reaches_a_sink_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("secrets");
    // The start of the DDL the engine runs and the redo journal records, empty for a form the
    // engine refuses.
    QTest::addColumn<QString>("redo");

    QTest::newRow("create user") << "create user sk1 identified by Secret1A"
                                 << QStringList{"Secret1A"} << "create user sk1 identified by";
    QTest::newRow("comment between identified and by")
        << "alter user sk0 identified /* c */ by Secret2B" << QStringList{"Secret2B"} << "alter user sk0 identified /* c */ by";
    QTest::newRow("line comments and a quoted password")
        << "alter user sk0 identified -- why\n by \"Secret3 C\"" << QStringList{"Secret3 C"} << "alter user sk0 identified -- why by";
    QTest::newRow("replace")
        << "alter user sk0 identified by Secret4D replace Sk0Pass0" << QStringList{"Secret4D", "Sk0Pass0"}
        << "alter user sk0 identified by";
    QTest::newRow("by values") << "alter user sk0 identified by values 'S:5ECRE75E0000'"
                               << QStringList{"5ECRE75E"} << "alter user sk0 identified by values";
    QTest::newRow("execute immediate concatenation")
        << "begin execute immediate 'alter user sk0 identified by ' || 'Secret6F'; end;"
        << QStringList{"Secret6F"} << "alter user sk0 identified by";
    QTest::newRow("quoted password over three literals")
        << "begin\n  execute immediate 'create user sk2 identified by \"' || 'Secret7G' || '\"';\nend;"
        << QStringList{"Secret7G"} << "create user sk2 identified by";
    QTest::newRow("database link")
        << "create database link skl connect to sk0 identified /* x */ by Secret8H using 'db'"
        << QStringList{"Secret8H"}
        << "create database link skl connect to sk0 identified /* x */ by";
    QTest::newRow("password command") << "password sk0 Secret9J" << QStringList{"Secret9J"} << "";
    QTest::newRow("connect string") << "connect sk0/Secret0K@db" << QStringList{"Secret0K"} << "";
}

void tst_SecretSinks::no_password_reaches_a_sink()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, secrets);
    QFETCH(QString, redo);
    const bool ddl = !redo.isEmpty();

    TResultsFixture f;
    const TConnID system = f.Manager->CreateConnection(QStringLiteral("system"), QStringLiteral("manager"),
                                                       f.DatabasePath());
    f.Exec(QStringLiteral("create user sk0 identified by Sk0Pass0"), system);
    f.Exec(QStringLiteral("grant create session to sk0"), system);
    f.Exec(QStringLiteral("alter session set sql_trace = true"), system);

    QStringList monitored;
    TSQLMonitor *monitor = f.Manager->RegisterSQLMonitor(
        system, [&](TConnID, const QStringList &SQL) { monitored << SQL.join(u'\n'); });
    bool ran = true;
    try {
        f.Exec(sql, system);
    } catch (...) {
        ran = false; // a form the engine refuses still passes through every sink
    }
    f.Manager->UnRegisterSQLMonitor(monitor);
    QCOMPARE(ran, ddl);

    // The statement history, as the editors add to it, and its file.
    QTemporaryDir dir;
    THistoryList history(10);
    history.Add(sql);
    const QString historyFile = dir.filePath(QStringLiteral("history.xml"));
    TdtmHistoryLoader().SaveToFile(historyFile, history);

    std::map<QString, QByteArray> sinks;
    sinks["history file"] = SinkFileBytes(historyFile);
    sinks["SQL monitor"] = monitored.join(u'\n').toUtf8();
    sinks["V$SQL"] = SinkRows(f, system, QStringLiteral("select sql_text, sql_fulltext from v$sql")).toUtf8();
    sinks["V$SQLAREA"] =
        SinkRows(f, system, QStringLiteral("select sql_text, sql_fulltext from v$sqlarea")).toUtf8();
    const QString trace =
        SinkRows(f, system, QStringLiteral("select value from v$diag_info where name = 'Default Trace File'"));
    sinks["trace file"] = SinkFileBytes(trace);

    // Every redo log in use, read as bytes, and what LogMiner makes of them.
    QByteArray redoBytes;
    QStringList logs = SinkRows(f, system, QStringLiteral("select f.member from v$logfile f join v$log l "
                                                          "on l.group# = f.group# where l.status <> 'UNUSED' "
                                                          "order by l.sequence#"))
                           .split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(!logs.isEmpty());
    for (const QString &log : std::as_const(logs)) {
        redoBytes += SinkFileBytes(log);
        // like trace files, for their owner only
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ReadOther | QFileDevice::WriteOther;
        QVERIFY2(!(QFileInfo(log).permissions() & others), qPrintable(log));
    }
    sinks["redo log"] = redoBytes;
    QString block = QStringLiteral("begin ");
    for (int i = 0; i < logs.size(); ++i) {
        block += QStringLiteral("dbms_logmnr.add_logfile('%1', %2); ")
                     .arg(logs[i], i == 0 ? QStringLiteral("dbms_logmnr.new") : QStringLiteral("dbms_logmnr.addfile"));
    }
    block += QStringLiteral("dbms_logmnr.start_logmnr(options => dbms_logmnr.dict_from_online_catalog); end;");
    f.Exec(block, system);
    const QString mined = SinkRows(f, system, QStringLiteral("select operation, sql_redo from v$logmnr_contents"));
    sinks["log miner rows"] = mined.toUtf8();
    f.Exec(QStringLiteral("begin dbms_logmnr.end_logmnr; end;"), system);

    // Each sink saw the statement (or its dynamic DDL), so that an empty sink cannot pass.
    const QString head = sql.left(sql.indexOf(secrets.constFirst())).simplified().section(u' ', 0, 2);
    const auto saw = [&](const char *Sink, const QString &Text) {
        return QString::fromUtf8(sinks[QString::fromLatin1(Sink)]).simplified().contains(Text);
    };
    QVERIFY2(saw("history file", head), sinks["history file"].constData());
    QVERIFY2(saw("SQL monitor", head), sinks["SQL monitor"].constData());
    if (ddl) {
        QVERIFY2(saw("V$SQL", head), sinks["V$SQL"].constData());
        QVERIFY2(saw("V$SQLAREA", head), sinks["V$SQLAREA"].constData());
        QVERIFY2(saw("trace file", head), qPrintable(trace));
        QVERIFY2(saw("log miner rows", redo + QStringLiteral(" ********")), qPrintable(mined));
    }
    for (const auto &[name, bytes] : sinks) {
        for (const QString &secret : std::as_const(secrets)) {
            QVERIFY2(!SinkHolds(bytes, secret),
                     qPrintable(QStringLiteral("%1 holds %2:\n%3").arg(name, secret, QString::fromUtf8(bytes))));
        }
    }
}

BRENVO_TEST(tst_SecretSinks)
#include "tst_SecretSinks.moc"
