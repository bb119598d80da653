#include "TestRegistry.h"

#include "engine/Engine.h"

#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

using namespace engine;

namespace {

int LogonError(const std::shared_ptr<TDatabase> &db, const QString &user, const QString &password,
               TConnectMode mode = TConnectMode::cmNormal)
{
    try {
        TSession::Logon(db, user, password, mode);
    } catch (const EEngineError &e) {
        return e.Code();
    }
    return 0;
}

void PatchUserVersion(const QString &path, quint32 version)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(60));
    const char bytes[4] = {char(version >> 24), char(version >> 16), char(version >> 8), char(version)};
    QCOMPARE(file.write(bytes, 4), 4);
}

} // namespace

class tst_Database : public QObject {
    Q_OBJECT
private slots:
    void logon_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("sessionUser");
        QTest::newRow("demo") << "demo" << "demo" << 0 << 0 << "DEMO";
        QTest::newRow("system upper") << "SYSTEM" << "manager" << 0 << 0 << "SYSTEM";
        QTest::newRow("sys as sysdba") << "sys" << "change_on_install" << 1 << 0 << "SYS";
        QTest::newRow("wrong password") << "demo" << "Demo" << 0 << 1017 << "";
        QTest::newRow("unknown user") << "nobody" << "demo" << 0 << 1017 << "";
        QTest::newRow("quoted name keeps case") << "\"demo\"" << "demo" << 0 << 1017 << "";
        QTest::newRow("demo as sysdba") << "demo" << "demo" << 1 << 1031 << "";
        QTest::newRow("system as sysoper") << "system" << "manager" << 2 << 1031 << "";
        QTest::newRow("empty password") << "demo" << "" << 0 << 1017 << "";
    }
    void logon()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, mode);
        QFETCH(int, error);
        QFETCH(QString, sessionUser);
        auto db = TDatabase::OpenMemory();
        if (error != 0) {
            QCOMPARE(LogonError(db, user, password, TConnectMode(mode)), error);
            return;
        }
        auto session = TSession::Logon(db, user, password, TConnectMode(mode));
        QCOMPARE(session->UserName(), sessionUser);
        QCOMPARE(session->CurrentSchema(), sessionUser);
        QVERIFY(session->SessionId() > 0);
        QCOMPARE(session->ServerVersion(), QStringLiteral("19.3.0.0.0"));
        QVERIFY(!session->InTransaction());
    }

    void initial_passwords_come_from_settings()
    {
        TEngineSettings settings;
        settings.DemoPassword = QStringLiteral("s3cret");
        settings.PasswordIterations = 10;
        auto db = TDatabase::OpenMemory({}, settings);
        QCOMPARE(LogonError(db, QStringLiteral("demo"), QStringLiteral("demo")), 1017);
        QCOMPARE(LogonError(db, QStringLiteral("demo"), QStringLiteral("s3cret")), 0);
        QCOMPARE(settings.Banner(), QStringLiteral("Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - Production"));
    }

    void named_memory_database_is_shared()
    {
        auto a = TDatabase::OpenMemory(QStringLiteral("shared1"));
        auto b = TDatabase::OpenMemory(QStringLiteral("shared1"));
        auto c = TDatabase::OpenMemory(QStringLiteral("other"));
        QCOMPARE(a.get(), b.get());
        QVERIFY(a.get() != c.get());
        QVERIFY(a->IsMemory());
        QVERIFY(a->Path().isEmpty());
    }

    void file_database_is_created_reopened_and_locked()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.db"));
        {
            auto db = TDatabase::OpenFile(path);
            QVERIFY(QFile::exists(path));
            QCOMPARE(db->Path(), path);
            QCOMPARE(LogonError(db, QStringLiteral("demo"), QStringLiteral("demo")), 0);
            // The same file opened twice in one process is one database.
            QCOMPARE(TDatabase::OpenFile(path).get(), db.get());
        }
        QVERIFY(!QFile::exists(path + QStringLiteral(".creating")));
        {
            // Reopened: the stored password hashes still verify.
            auto db = TDatabase::OpenFile(path);
            QCOMPARE(LogonError(db, QStringLiteral("system"), QStringLiteral("manager")), 0);
        }
        // Another process holding the file: simulated by holding its lock file.
        QLockFile other(path + QStringLiteral(".lock"));
        QVERIFY(other.tryLock(0));
        try {
            TDatabase::OpenFile(path);
            QFAIL("opened a database locked by another process");
        } catch (const EEngineError &e) {
            QCOMPARE(e.Code(), 1102);
            QVERIFY(e.Message().contains(QLatin1String("in use by another process")));
        }
    }

    // Lock files a process killed at the wrong moment leaves behind: the file opens afterwards
    // (ORA-01102 for good before), and a live holder still keeps it.
    void abandoned_lock_files_do_not_lock_the_file_data()
    {
        QTest::addColumn<QByteArray>("lockText");   // what the killed process wrote into ".lock"
        QTest::addColumn<bool>("rmlockLeft");        // its ".rmlock" left behind, empty
        QTest::addColumn<bool>("aged");              // the files a second old, or just made
        QTest::newRow("killed before it wrote its lock file") << QByteArray() << false << true;
        QTest::newRow("killed just now, lock file empty") << QByteArray() << false << false;
        QTest::newRow("killed while removing a dead process's lock") << QByteArray("dead") << true << true;
    }

    void abandoned_lock_files_do_not_lock_the_file()
    {
        QFETCH(QByteArray, lockText);
        QFETCH(bool, rmlockLeft);
        QFETCH(bool, aged);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.db"));
        {
            auto db = TDatabase::OpenFile(path);
            QCOMPARE(LogonError(db, QStringLiteral("demo"), QStringLiteral("demo")), 0);
        }
        if (lockText == "dead") {
            // the lock of a process that has ended, as QLockFile writes it
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::_exit(0);
            }
            ::waitpid(pid, nullptr, 0);
            lockText = QByteArray::number(qint64(pid)) + "\ntests_engine\n" + QSysInfo::machineHostName().toUtf8() + '\n';
        }
        const auto leave = [&](const QString &file, const QByteArray &text) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
            f.close();
            if (aged) {
                const utimbuf times{::time(nullptr) - 2, ::time(nullptr) - 2};
                QCOMPARE(::utime(QFile::encodeName(file).constData(), &times), 0);
            }
        };
        leave(path + QStringLiteral(".lock"), lockText);
        if (rmlockLeft) {
            leave(path + QStringLiteral(".lock.rmlock"), QByteArray());
        }
        try {
            auto db = TDatabase::OpenFile(path);
            QCOMPARE(LogonError(db, QStringLiteral("demo"), QStringLiteral("demo")), 0);
        } catch (const EEngineError &e) {
            QFAIL(e.what());
        }
        // a live holder still keeps the file, whatever its lock file says
        QLockFile other(path + QStringLiteral(".lock"));
        QVERIFY(other.tryLock(0));
        QFile::resize(path + QStringLiteral(".lock"), 0);
        try {
            TDatabase::OpenFile(path);
            QFAIL("opened a database locked by a live holder");
        } catch (const EEngineError &e) {
            QCOMPARE(e.Code(), 1102);
        }
    }

    // A database file deleted while SQLite's companions stayed (its process killed, then the file
    // removed by hand): a new database made at that path must not take the old write-ahead log
    // as its own, which would bring back the old pages into the new file.
    void new_file_ignores_a_stale_write_ahead_log()
    {
        QTemporaryDir dir;
        const QString oldPath = dir.filePath(QStringLiteral("old.db"));
        const QString path = dir.filePath(QStringLiteral("new.db"));
        {
            auto session = TSession::Logon(TDatabase::OpenFile(oldPath), QStringLiteral("demo"), QStringLiteral("demo"));
            session->Execute(QStringLiteral("create table stale_rows (n number)"));
            session->Execute(QStringLiteral("insert into stale_rows select level from dual connect by level <= 500"));
            session->Execute(QStringLiteral("commit"));
            // What a killed process leaves: the log and its index beside a file that is gone.
            QVERIFY(QFile::exists(oldPath + QStringLiteral("-wal")));
            QVERIFY(QFile::copy(oldPath + QStringLiteral("-wal"), path + QStringLiteral("-wal")));
            QVERIFY(QFile::copy(oldPath + QStringLiteral("-shm"), path + QStringLiteral("-shm")));
        }
        auto session = TSession::Logon(TDatabase::OpenFile(path), QStringLiteral("demo"), QStringLiteral("demo"));
        session->Execute(QStringLiteral("create table fresh_rows (n number)"));
        session->Execute(QStringLiteral("insert into fresh_rows values (1)"));
        session->Execute(QStringLiteral("commit"));
        auto stmt = session->Prepare(QStringLiteral("select table_name from user_tables order by 1"));
        stmt->Execute();
        QStringList tables;
        while (stmt->Next()) {
            tables << stmt->Value(0).toString();
        }
        QVERIFY2(!tables.contains(QStringLiteral("STALE_ROWS")), qPrintable(tables.join(u' ')));
        QVERIFY2(tables.contains(QStringLiteral("FRESH_ROWS")), qPrintable(tables.join(u' ')));
    }

    // The same for the journal of autonomous units' commits: a killed process's entry, replayed
    // at the new file's first logon, would write the old file's row into the new one's table.
    void new_file_ignores_a_stale_autonomous_journal()
    {
        QTemporaryDir dir;
        const QString oldPath = dir.filePath(QStringLiteral("old.db"));
        const QString path = dir.filePath(QStringLiteral("new.db"));
        {
            auto session = TSession::Logon(TDatabase::OpenFile(oldPath), QStringLiteral("demo"), QStringLiteral("demo"));
            session->Execute(QStringLiteral("create or replace procedure log_dept is pragma autonomous_transaction; "
                                            "begin insert into dept (deptno, dname) values (77, 'STALE'); commit; end;"));
            // the caller's transaction stays open: the unit's commit is in the journal only
            session->Execute(QStringLiteral("begin update emp set sal = sal where rownum = 1; log_dept; end;"));
            const QString journal = oldPath + QStringLiteral("-atx");
            QVERIFY(QFile::exists(journal));
            for (const char *suffix : {"", "-wal", "-shm"}) {
                if (QFile::exists(journal + QLatin1String(suffix))) {
                    QVERIFY(QFile::copy(journal + QLatin1String(suffix), path + QStringLiteral("-atx") + QLatin1String(suffix)));
                }
            }
        }
        auto session = TSession::Logon(TDatabase::OpenFile(path), QStringLiteral("demo"), QStringLiteral("demo"));
        auto stmt = session->Prepare(QStringLiteral("select count(*) from dept where deptno = 77"));
        stmt->Execute();
        QVERIFY(stmt->Next());
        QCOMPARE(stmt->Value(0).toInt(), 0);
    }

    void sequences_continue_after_reopen()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("seq.db"));
        long long last = 0;
        {
            auto session = TSession::Logon(TDatabase::OpenFile(path), QStringLiteral("demo"), QStringLiteral("demo"));
            session->Execute(QStringLiteral("create sequence s cache 5"));
            for (int i = 0; i < 7; ++i) {
                auto stmt = session->Prepare(QStringLiteral("select s.nextval from dual"));
                stmt->Execute();
                QVERIFY(stmt->Next());
                last = stmt->Value(0).toLongLong();
            }
            QCOMPARE(last, 7LL);
        }
        auto session = TSession::Logon(TDatabase::OpenFile(path), QStringLiteral("demo"), QStringLiteral("demo"));
        auto stmt = session->Prepare(QStringLiteral("select s.nextval from dual"));
        stmt->Execute();
        QVERIFY(stmt->Next());
        QCOMPARE(stmt->Value(0).toLongLong(), 8LL);
    }

    void foreign_or_newer_format_is_refused_data()
    {
        QTest::addColumn<quint32>("version");
        QTest::addColumn<QString>("text");
        QTest::newRow("no stamp") << 0u << "not a Brenvo database";
        QTest::newRow("newer") << 99u << "is newer than this program supports";
    }
    void foreign_or_newer_format_is_refused()
    {
        QFETCH(quint32, version);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("b.db"));
        TDatabase::OpenFile(path);
        PatchUserVersion(path, version);
        try {
            TDatabase::OpenFile(path);
            QFAIL("opened a database of another format");
        } catch (const EEngineError &e) {
            QVERIFY2(e.Message().contains(text), qPrintable(e.Message()));
        }
        // The refusal must not leave the file locked.
        PatchUserVersion(path, quint32(TDatabase::CatalogVersion()));
        QCOMPARE(LogonError(TDatabase::OpenFile(path), QStringLiteral("demo"), QStringLiteral("demo")), 0);
    }
};

BRENVO_TEST(tst_Database)
#include "tst_Database.moc"
