#include "TestRegistry.h"

#include "EmbeddedTestUtil.h"

#include "dac/EmbeddedDriver.h"
#include "dac/OraDriver.h"
#include "dac/OraError.h"
#include "dac/OraHomes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QStringList OciHomeNames(const TOraHomes &homes)
{
    QStringList names;
    for (const TOraHome &home : homes.Homes()) {
        names.append(home.Name);
    }
    return names;
}

// Database files named by their path go to the client of the login's home, not to the engine.
class TOciPathsToClient : public TOraServiceNameProvider {
public:
    QStringList ServiceNames() const override { return {}; }
    bool IsServiceName(const QString &) const override { return false; }
};

} // namespace

// The stand-in client library (tests/ocistub) as any OCI program and as the client of an Oracle
// home: the library every test of the OCI road runs through.
class tst_OciStandIn : public QObject {
    Q_OBJECT

    QList<TOraHome> FSavedHomes;

private slots:
    void init()
    {
        FSavedHomes = TOraHomes::Instance().Homes();
    }

    void cleanup()
    {
        TOraHomes &homes = TOraHomes::Instance();
        homes.Discover(TOraHomeSources{QString(), QStringLiteral("/no/such/oratab"), QString()});
        for (const TOraHome &home : FSavedHomes) {
            if (home.IsClient()) {
                homes.AddHome(home.Name, home.Path, home.Kind);
            }
        }
        TOraDrivers::SetEmbeddedServiceProvider(TEmbeddedDatabases::ServiceNameProvider());
    }

    // A C program of its own, linked against the stand-in as programs link against libclntsh:
    // logon, every scalar type in and out, arrays, LOBs, PL/SQL, errors, handles, the statement
    // cache, OCIBreak, UTF-16 and the pool. It prints each failed check.
    void an_ordinary_oci_program_runs_through_it()
    {
        // A database of its own, made by the engine and closed again: one process at a time
        // holds a database file.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("client.db"));
        engine::TDatabase::OpenFile(path).reset();
        QProcess client;
        client.setProcessChannelMode(QProcess::MergedChannels);
        client.start(TestPath("OCI_CLIENT"), {path});
        QVERIFY2(client.waitForFinished(240000), "the client did not finish");
        const QString output = QString::fromUtf8(client.readAll());
        QVERIFY2(client.exitStatus() == QProcess::NormalExit, qPrintable(output));
        QVERIFY2(client.exitCode() == 0, qPrintable(output));
    }

    // The homes list finds a client home (the library in lib/, from oratab) and an Instant Client
    // folder (only a versioned library name), lists both before the engine, and a login given
    // either home runs through that home's library.
    void a_home_holding_the_client_is_found_listed_and_used_data()
    {
        QTest::addColumn<QString>("home");
        QTest::newRow("client home from oratab") << "dbhome_1";
        QTest::newRow("instant client folder") << "InstantClient";
    }

    void a_home_holding_the_client_is_found_listed_and_used()
    {
        QFETCH(QString, home);
        QTemporaryDir dir;
        const QString library = QDir(TestPath("OCI_HOME")).filePath(QStringLiteral("libclntsh.so"));
        const QString clientHome = dir.filePath(QStringLiteral("dbhome_1"));
        const QString instant = dir.filePath(QStringLiteral("instantclient_19_3"));
        QVERIFY(QDir().mkpath(clientHome + QStringLiteral("/lib")));
        QVERIFY(QDir().mkpath(instant));
        QVERIFY(QFile::copy(library, clientHome + QStringLiteral("/lib/libclntsh.so")));
        QVERIFY(QFile::copy(library, instant + QStringLiteral("/libclntsh.so.19.1")));
        QFile oratab(dir.filePath(QStringLiteral("oratab")));
        QVERIFY(oratab.open(QIODevice::WriteOnly));
        oratab.write(QStringLiteral("ORCL:%1:N\n").arg(clientHome).toUtf8());
        oratab.close();

        TOraHomes &homes = TOraHomes::Instance();
        homes.Discover(TOraHomeSources{QString(), oratab.fileName(), instant});
        QCOMPARE(OciHomeNames(homes), (QStringList{"dbhome_1", "InstantClient", "Embedded"}));
        QCOMPARE(homes.FindHome("InstantClient")->Kind, hkInstantClient);

        TEmbeddedTestDatabase database;
        TOraDrivers::SetEmbeddedServiceProvider(std::make_shared<TOciPathsToClient>());
        TOraSession session;
        session.SetUsername(QStringLiteral("demo"));
        session.SetPassword(QStringLiteral("demo"));
        session.SetServer(database.Path());
        session.SetHomeName(home);
        session.InitHome();
        session.Connect();
        QVERIFY(session.Connected());
        QCOMPARE(EmbeddedColumnTexts(session, QStringLiteral("select user from dual")), QStringList{"DEMO"});
        QCOMPARE(session.ServerVersion(), QString("19.3.0.0.0"));
        // The engine's driver was not asked: the login went through the home's client.
        try {
            session.ExecSQL(QStringLiteral("select * from no_such_table"));
            QFAIL("a query of a missing table ran");
        } catch (const EOraError &e) {
            QCOMPARE(e.ErrorCode(), 942);
            QVERIFY2(e.Message().startsWith(QLatin1String("ORA-00942")), qPrintable(e.Message()));
        }
        session.Disconnect();
    }

    // A LONG longer than the buffer the driver reads it into is refused with ORA-01406, never
    // shown cut off as if it were the whole value.
    void a_value_longer_than_its_buffer_is_refused_not_cut()
    {
        TEmbeddedTestDatabase database;
        {
            auto engineDb = engine::TDatabase::OpenFile(database.Path());
            auto setup = engine::TSession::Logon(engineDb, QStringLiteral("demo"), QStringLiteral("demo"));
            setup->Execute(QStringLiteral("create table long_text (id number, l long)"));
            setup->Execute(QStringLiteral("insert into long_text values (1, :1)"), {QString(20, u'x')});
            setup->Execute(QStringLiteral("insert into long_text values (2, :1)"), {QString(1100000, u'y')});
            setup->Commit();
        }
        TOraHomes::Instance().AddHome(QStringLiteral("StandIn"), TestPath("OCI_HOME"), hkInstantClient);
        TOraDrivers::SetEmbeddedServiceProvider(std::make_shared<TOciPathsToClient>());
        TOraSession session;
        session.SetUsername(QStringLiteral("demo"));
        session.SetPassword(QStringLiteral("demo"));
        session.SetServer(database.Path());
        session.SetHomeName(QStringLiteral("StandIn"));
        session.Connect();
        QCOMPARE(EmbeddedColumnTexts(session, QStringLiteral("select l from long_text where id = 1")),
                 QStringList{QString(20, u'x')});
        try {
            const QStringList texts = EmbeddedColumnTexts(session, QStringLiteral("select l from long_text where id = 2"));
            QFAIL(qPrintable(QStringLiteral("a LONG of 1,100,000 characters came as %1 characters").arg(texts.value(0).size())));
        } catch (const EOraError &e) {
            QCOMPARE(e.ErrorCode(), 1406);
        }
        session.Disconnect();
    }
};

BRENVO_TEST(tst_OciStandIn)
#include "tst_OciStandIn.moc"
