// ALTER SYSTEM SET with its scopes: V$PARAMETER shows the values in force, V$SPPARAMETER those
// the server parameter file keeps, and the memory views follow the page cache in force.

#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTemporaryDir>
#include <QTest>

using namespace engine;
using enginetest::FirstError;
using enginetest::QueryText;

namespace
{

QString InForce(TSession &s, const QString &name)
{
    return QueryText(s, QStringLiteral("select value || ' ' || ismodified from v$parameter where name = '%1'").arg(name));
}

QString Stored(TSession &s, const QString &name)
{
    return QueryText(s, QStringLiteral("select value || ' ' || isspecified from v$spparameter where name = '%1'").arg(name));
}

} // namespace

class tst_SystemParameters : public QObject
{
    Q_OBJECT

private slots:
    void set_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("inForce");
        QTest::addColumn<QString>("stored");
        QTest::newRow("memory") << "alter system set open_cursors = 500 scope = memory" << "" << "open_cursors"
                                << "500 SYSTEM_MOD" << "300 TRUE";
        QTest::newRow("spfile") << "alter system set open_cursors = 500 scope = spfile" << "" << "open_cursors"
                                << "300 FALSE" << "500 TRUE";
        QTest::newRow("both") << "alter system set open_cursors = 500 scope = both" << "" << "open_cursors"
                              << "500 SYSTEM_MOD" << "500 TRUE";
        QTest::newRow("both by default") << "alter system set open_cursors = 450 comment = 'more'" << "" << "open_cursors"
                                         << "450 SYSTEM_MOD" << "450 TRUE";
        QTest::newRow("static in memory") << "alter system set processes = 400 scope = memory" << "ORA-02095" << "processes"
                                          << "300 FALSE" << "300 TRUE";
        QTest::newRow("static both") << "alter system set processes = 400" << "ORA-02095" << "processes" << "300 FALSE"
                                     << "300 TRUE";
        QTest::newRow("static in spfile") << "alter system set processes = 400 scope = spfile" << "" << "processes"
                                          << "300 FALSE" << "400 TRUE";
        QTest::newRow("deferred without DEFERRED") << "alter system set recyclebin = off scope = memory" << "ORA-02096"
                                                   << "recyclebin" << "on FALSE" << " FALSE";
        QTest::newRow("deferred") << "alter system set recyclebin = off deferred scope = memory" << "" << "recyclebin"
                                  << "off SYSTEM_MOD" << " FALSE";
        QTest::newRow("size with unit") << "alter system set db_cache_size = 32M" << "" << "db_cache_size"
                                        << "33554432 SYSTEM_MOD" << "33554432 TRUE";
        QTest::newRow("not a number") << "alter system set open_cursors = many" << "ORA-02097" << "open_cursors"
                                      << "300 FALSE" << "300 TRUE";
        QTest::newRow("out of range") << "alter system set open_cursors = 70000" << "ORA-02097" << "open_cursors"
                                      << "300 FALSE" << "300 TRUE";
        QTest::newRow("destination") << "alter system set log_archive_dest_1 = 'LOCATION=/tmp/brenvo_arch' scope = memory" << ""
                                     << "log_archive_dest_1" << "LOCATION=/tmp/brenvo_arch SYSTEM_MOD" << " FALSE";
        QTest::newRow("bad destination") << "alter system set log_archive_dest_1 = 'SERVICE=standby'" << "ORA-02097"
                                         << "log_archive_dest_1" << " FALSE" << " FALSE";
        QTest::newRow("unknown parameter") << "alter system set no_such_parameter = 1" << "ORA-02065" << "open_cursors"
                                           << "300 FALSE" << "300 TRUE";
    }
    void set()
    {
        QFETCH(QString, statement);
        QFETCH(QString, error);
        QFETCH(QString, parameter);
        QFETCH(QString, inForce);
        QFETCH(QString, stored);
        auto db = TDatabase::OpenMemory();
        auto admin = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(FirstError(*admin, {statement}), error);
        QCOMPARE(InForce(*admin, parameter), inForce);
        QCOMPARE(Stored(*admin, parameter), stored);
        // only a holder of ALTER SYSTEM changes them
        auto demo = enginetest::DemoSession(db);
        QCOMPARE(FirstError(*demo, {statement}), QStringLiteral("ORA-01031"));
    }

    // The page cache in force is db_cache_size: the buffer cache of V$SGAINFO and the size whose
    // factor is 1 in the cache advice, for this session at once and for new sessions.
    void pageCache()
    {
        auto db = TDatabase::OpenMemory();
        auto admin = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        const QString advice = QStringLiteral("select size_for_estimate from v$db_cache_advice where size_factor = 1");
        const QString sga = QStringLiteral("select bytes from v$sgainfo where name = 'Buffer Cache Size'");
        QCOMPARE(QueryText(*admin, advice), QStringLiteral("16"));
        QCOMPARE(QueryText(*admin, sga), QStringLiteral("16777216"));
        QCOMPARE(QueryText(*admin, QStringLiteral("select value from v$parameter where name = 'db_cache_size'")),
                 QStringLiteral("16777216"));
        QCOMPARE(FirstError(*admin, {QStringLiteral("alter system set db_cache_size = 48M scope = memory")}), QString());
        QCOMPARE(QueryText(*admin, advice), QStringLiteral("48"));
        QCOMPARE(QueryText(*admin, sga), QStringLiteral("50331648"));
        auto later = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(QueryText(*later, QStringLiteral("select estd_buffer_cache_size from v$sga_target_advice where sga_size_factor = 1")),
                 QStringLiteral("48"));
    }

    // What SCOPE = SPFILE keeps is in force once the database file is opened again.
    void spfileAtReopen()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("params.db"));
        {
            auto db = TDatabase::OpenFile(path);
            auto admin = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
            QCOMPARE(FirstError(*admin, {QStringLiteral("alter system set processes = 200 scope = spfile"),
                                         QStringLiteral("alter system set open_cursors = 900 scope = memory")}),
                     QString());
        }
        auto db = TDatabase::OpenFile(path);
        auto admin = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(InForce(*admin, QStringLiteral("processes")), QStringLiteral("200 FALSE"));
        QCOMPARE(InForce(*admin, QStringLiteral("open_cursors")), QStringLiteral("300 FALSE"));
    }
};

BRENVO_TEST(tst_SystemParameters)
#include "tst_SystemParameters.moc"
