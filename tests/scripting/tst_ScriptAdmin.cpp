#include "TestRegistry.h"

#include "ScriptFixture.h"

#include "core/FrameConfig.h"
#include "scripting/ScriptAdminGenerators.h"

#include <QScopeGuard>
#include <QTest>

#include <map>

// The DDL of tablespaces, rollback segments, users, roles, profiles and the database script,
// byte for byte, in both letter cases and both modes; and the round trip: the script run after
// the object was dropped recreates it, and the object's DDL is the same again.
//
// The administrator's objects are read by SYSTEM from a database built by data/fixture-admin.sql,
// one database per configured server version, one at a time. File names hold the database's folder,
// which the tests write as "/db"; a password hash, which is salted anew for every database, as
// #HASH#.
//
// BRENVO_UPDATE_GOLDEN=1 writes the expected files anew instead of comparing.
class tst_ScriptAdmin : public QObject
{
    Q_OBJECT
private slots:
    void cleanupTestCase();
    void golden_texts_data();
    void golden_texts();
    void database_layout_data();
    void database_layout();
    void round_trip_data();
    void round_trip();
    void account_state_data();
    void account_state();

private:
    struct TAdminDb {
        std::unique_ptr<TScriptFixture> Db;
        TConnID Sys = NoConnection;
    };
    TAdminDb &Database(const QString &Version);

    std::map<QString, TAdminDb> FDatabases;
};

namespace
{

using G = TScriptGeneratorClass;

// The server version of the fixture databases unless a row names another.
const char *const DefaultVersion = "19.3.0.0.0";
// Rollback segments can be made only below 9.0.
const char *const RollbackVersion = "8.1.7.0.0";

QString GoldenPath(const QString &File)
{
    return TestDataPath(QStringLiteral("/golden/") + File);
}

QByteArray ReadFixtureFile(const QString &Name)
{
    QFile f(TestDataPath(Name));
    if (!f.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    return f.readAll();
}

// Compares Actual with the golden file, or writes it with BRENVO_UPDATE_GOLDEN=1.
bool CompareGolden(const QString &Actual, const QString &File, QString &Message)
{
    const QByteArray actual = Actual.toUtf8();
    const QString path = GoldenPath(File);
    if (qEnvironmentVariableIntValue("BRENVO_UPDATE_GOLDEN") == 1) {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            Message = QStringLiteral("cannot write ") + path;
            return false;
        }
        out.write(actual);
        return true;
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        Message = QStringLiteral("cannot read ") + path;
        return false;
    }
    const QByteArray expected = in.readAll();
    if (actual != expected) {
        Message = QStringLiteral("actual:\n%1\nexpected:\n%2")
                      .arg(QString::fromUtf8(actual), QString::fromUtf8(expected));
        return false;
    }
    return true;
}

} // namespace

tst_ScriptAdmin::TAdminDb &tst_ScriptAdmin::Database(const QString &Version)
{
    auto found = FDatabases.find(Version);
    if (found != FDatabases.end()) {
        return found->second;
    }
    // One database at a time: the script executor and the generators reach the Oracle manager
    // of the program, the one made last.
    FDatabases.clear();
    engine::TEngineSettings settings;
    settings.ServerVersion = Version;
    TAdminDb &db = FDatabases[Version];
    db.Db = std::make_unique<TScriptFixture>(settings);
    db.Sys = db.Db->Login(QStringLiteral("system"));
    QStringList errors;
    const bool built = db.Db->RunScript(
        QString::fromUtf8(ReadFixtureFile(QStringLiteral("/fixture-admin.sql"))), db.Sys, &errors);
    if (!built) {
        qWarning("fixture-admin.sql failed: %s", qPrintable(errors.join(u'\n')));
    }
    if (Version == QLatin1String(RollbackVersion)) {
        db.Db->Exec(
            QStringLiteral("CREATE PUBLIC ROLLBACK SEGMENT adm_rbs_pub TABLESPACE adm_small "
                           "STORAGE (INITIAL 128K NEXT 128K MINEXTENTS 2 MAXEXTENTS 100)"),
            db.Sys);
        db.Db->Exec(QStringLiteral("ALTER ROLLBACK SEGMENT adm_rbs_pub ONLINE"), db.Sys);
        db.Db->Exec(QStringLiteral("CREATE ROLLBACK SEGMENT adm_rbs TABLESPACE adm_data "
                                   "STORAGE (INITIAL 64K NEXT 64K)"),
                    db.Sys);
    }
    return db;
}

void tst_ScriptAdmin::cleanupTestCase()
{
    FDatabases.clear();
}

void tst_ScriptAdmin::golden_texts_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("generator");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("object");
    QTest::addColumn<bool>("exportMode");
    QTest::addColumn<bool>("lower"); // keywords and type names in lower case
    QTest::addColumn<QString>("file");

    const auto row = [](const char *Name, const char *Version, G Generator, const char *Type,
                        const char *Object, bool Export, bool Lower, const char *File) {
        QTest::newRow(Name) << QString::fromLatin1(Version) << int(Generator)
                            << QString::fromLatin1(Type) << QString::fromUtf8(Object) << Export
                            << Lower << QString::fromLatin1(File);
    };
    const char *v = DefaultVersion;
    // Tablespaces: two data files (one without a size limit, one that does not grow), the
    // minimum extent, a default MINEXTENTS of 1024; the words never change their case.
    row("tablespace", v, G::TScriptTableSpaceGenerator, "TABLESPACE", "ADM_DATA", false, false,
        "adm_ts_data.sql");
    row("tablespace, lower case", v, G::TScriptTableSpaceGenerator, "TABLESPACE", "ADM_DATA", false,
        true, "adm_ts_data.sql");
    row("tablespace, export mode", v, G::TScriptTableSpaceGenerator, "TABLESPACE", "ADM_DATA", true,
        false, "adm_ts_data_export.sql");
    row("tablespace, export mode, not listed", v, G::TScriptTableSpaceGenerator, "TABLESPACE",
        "ADM_SMALL", true, false, "adm_ts_small.sql");
    row("tablespace with a size limit, nologging", v, G::TScriptTableSpaceGenerator, "TABLESPACE",
        "ADM_SMALL", false, false, "adm_ts_small.sql");
    row("temporary tablespace", v, G::TScriptTableSpaceGenerator, "TABLESPACE", "ADM_TEMP", false,
        false, "adm_ts_temp.sql");
    row("unknown tablespace", v, G::TScriptTableSpaceGenerator, "TABLESPACE", "ADM_NONE", false,
        false, "adm_ts_unknown.sql");
    // Rollback segments
    const char *r = RollbackVersion;
    row("public rollback segment", r, G::TScriptRollbackSegmentGenerator, "ROLLBACK SEGMENT",
        "ADM_RBS_PUB", false, false, "adm_rbs_public.sql");
    row("rollback segment, export mode, listed tablespace", r, G::TScriptRollbackSegmentGenerator,
        "ROLLBACK SEGMENT", "ADM_RBS", true, true, "adm_rbs_export.sql");
    // Below 9.0 the user row has no ACCOUNT_STATUS: the dates tell expiry and lock.
    row("user of the DEFAULT profile (8.1.7)", r, G::TScriptUserGenerator, "USER", "ADM_PLAIN",
        false, false, "adm_user_plain_817.sql");
    row("user expired and locked (8.1.7)", r, G::TScriptUserGenerator, "USER", "ADM_LOCKED", false,
        false, "adm_user_locked_817.sql");
    row("unknown rollback segment", r, G::TScriptRollbackSegmentGenerator, "ROLLBACK SEGMENT",
        "ADM_NONE", false, false, "empty.sql");
    // The database script of the engine: two SYSTEM files, three one-member log groups.
    row("database", v, G::TScriptDatabaseGenerator, "", "dummy", false, false, "adm_database.sql");
    row("database, lower case", v, G::TScriptDatabaseGenerator, "", "dummy", false, true,
        "adm_database_lower.sql");
    // Users
    row("user, no hash (19c)", v, G::TScriptUserGenerator, "USER", "ADM_USER", false, false,
        "adm_user.sql");
    row("user, no hash (11.0)", "11.0.0.0.0", G::TScriptUserGenerator, "USER", "ADM_USER", false,
        false, "adm_user.sql");
    row("user, hash (10.2)", "10.2.0.1.0", G::TScriptUserGenerator, "USER", "ADM_USER", false,
        false, "adm_user_102.sql");
    row("user, lower case", v, G::TScriptUserGenerator, "USER", "ADM_USER", false, true,
        "adm_user_lower.sql");
    row("user, export mode", v, G::TScriptUserGenerator, "USER", "ADM_USER", true, false,
        "adm_user_export.sql");
    row("user identified globally", v, G::TScriptUserGenerator, "USER", "ADM_GLOBAL", false, false,
        "adm_user_global.sql");
    row("user of the DEFAULT profile, password life limited", v, G::TScriptUserGenerator, "USER",
        "ADM_PLAIN", false, false, "adm_user_plain.sql");
    row("user expired and locked", v, G::TScriptUserGenerator, "USER", "ADM_LOCKED", false, false,
        "adm_user_locked.sql");
    // Roles
    row("role", v, G::TScriptRoleGenerator, "ROLE", "ADM_ROLE", false, false, "adm_role.sql");
    row("role, lower case", v, G::TScriptRoleGenerator, "ROLE", "ADM_ROLE", false, true,
        "adm_role_lower.sql");
    row("role with a mixed-case name", v, G::TScriptRoleGenerator, "ROLE", "adm mixed", false,
        false, "adm_role_mixed.sql");
    // Profiles
    row("profile", v, G::TScriptProfileGenerator, "PROFILE", "ADM_PROF", false, false,
        "adm_profile.sql");
    row("profile DEFAULT, lower case", v, G::TScriptProfileGenerator, "PROFILE", "DEFAULT", false,
        true, "adm_profile_default_lower.sql");
}

void tst_ScriptAdmin::golden_texts()
{
    QFETCH(QString, version);
    QFETCH(int, generator);
    QFETCH(QString, type);
    QFETCH(QString, object);
    QFETCH(bool, exportMode);
    QFETCH(bool, lower);
    QFETCH(QString, file);

    TAdminDb &db = Database(version);
    const auto restore = qScopeGuard([] { TScriptFixture::SetCase(ccUpper, ccUpper); });
    TScriptFixture::SetCase(lower ? ccLower : ccUpper, lower ? ccLower : ccUpper);

    TOracleScriptGenerator gen;
    // The tablespace list of export mode: ADM_DATA is &_TABLESPACE_1_.
    gen.SetTablespaces({QStringLiteral("USERS"), QStringLiteral("ADM_DATA")});
    QString script;
    {
        std::optional<TScriptExportModeGuard> guard;
        if (exportMode) {
            guard.emplace(gen);
        }
        script = gen.GenerateScript(db.Sys, G(generator), type, object, QString());
    }
    QVERIFY(gen.SchemaBrowser());
    script.replace(db.Db->Folder(), QStringLiteral("/db"));
    if (generator == int(G::TScriptUserGenerator)) {
        const QString hash = db.Db->Value(
            QStringLiteral("SELECT password FROM dba_users WHERE username = '%1'").arg(object),
            db.Sys);
        if (!hash.isEmpty()) {
            script.replace(hash, QStringLiteral("#HASH#"));
        }
    }
    QString message;
    QVERIFY2(CompareGolden(script, file, message), qPrintable(message));
}

void tst_ScriptAdmin::database_layout_data()
{
    QTest::addColumn<bool>("lower");
    QTest::addColumn<QString>("file");
    QTest::newRow("upper case") << false << "adm_database_multi.sql";
    QTest::newRow("lower case") << true << "adm_database_multi_lower.sql";
}

// A database the engine cannot show: redo log groups of two and three members, SYSTEM files
// around the size that means no limit, ARCHIVELOG mode.
void tst_ScriptAdmin::database_layout()
{
    QFETCH(bool, lower);
    QFETCH(QString, file);
    const auto restore = qScopeGuard([] { TScriptFixture::SetCase(ccUpper, ccUpper); });
    TScriptFixture::SetCase(lower ? ccLower : ccUpper, lower ? ccLower : ccUpper);

    TDatabaseScriptInfo info;
    info.HasDatabase = true;
    info.DbName = QStringLiteral("ORCL");
    info.Charset = QStringLiteral("AL32UTF8");
    info.LogMode = QStringLiteral("ArchiveLog");
    info.MaxLogFiles = QStringLiteral("18");
    info.MaxLogMembers = QStringLiteral("6");
    info.Groups = 3;
    info.LogSize = 52428800;
    // MAXBYTES: the engine's value for no limit; a limit; a 16 KB-block server's value for no
    // limit; one byte below the engine's value (a limit); a file that does not grow.
    info.SystemFiles = {
        {QStringLiteral("/u01/oradata/system01.dbf"), 734003200, true, 10485760, 34359721984.0},
        {QStringLiteral("/u01/oradata/system02.dbf"), 104857600, true, 1048576, 2147483648.0},
        {QStringLiteral("/u01/oradata/system03.dbf"), 104857600, true, 1048576, 68719443968.0},
        {QStringLiteral("/u01/oradata/system04.dbf"), 104857600, true, 8192, 34359721983.0},
        {QStringLiteral("/u01/oradata/system's 05.dbf"), 1000, false, 0, 0},
    };
    info.GroupMembers = {
        {QStringLiteral("/u01/oradata/redo01a.log"), QStringLiteral("/u02/oradata/redo01b.log")},
        {QStringLiteral("/u01/oradata/redo02a.log")},
        {QStringLiteral("/u01/oradata/redo03a.log"), QStringLiteral("/u02/oradata/redo03b.log"),
         QStringLiteral("/u03/oradata/redo03c.log")},
    };
    QStringList lines;
    TScriptDatabaseGenerator::WriteScript(info,
                                          [&lines](const QString &Line) { lines.append(Line); });
    QString message;
    QVERIFY2(
        CompareGolden(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), file, message),
        qPrintable(message));
}

void tst_ScriptAdmin::round_trip_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("generator");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("drop");     // statements that remove the object, ";"-separated
    QTest::addColumn<QString>("password"); // the answer to the script's password question
    QTest::addColumn<QString>("login");    // a user that logs in with password afterwards

    const auto row = [](const char *Version, G Generator, const char *Object, const char *Drop,
                        const char *Password, const char *Login) {
        QTest::newRow(
            (QLatin1String(Version) + u' ' + QString::fromUtf8(Object)).toUtf8().constData())
            << QString::fromLatin1(Version) << int(Generator) << QString::fromUtf8(Object)
            << QString::fromUtf8(Drop) << QString::fromLatin1(Password)
            << QString::fromLatin1(Login);
    };
    const char *v = DefaultVersion;
    row(v, G::TScriptTableSpaceGenerator, "ADM_SMALL",
        "DROP TABLESPACE adm_small INCLUDING CONTENTS AND DATAFILES", "", "");
    row(v, G::TScriptTableSpaceGenerator, "ADM_DATA",
        "ALTER USER adm_user DEFAULT TABLESPACE users;"
        "DROP TABLESPACE adm_data INCLUDING CONTENTS AND DATAFILES",
        "", "");
    row(v, G::TScriptTableSpaceGenerator, "ADM_TEMP",
        "ALTER USER adm_user TEMPORARY TABLESPACE temp;"
        "DROP TABLESPACE adm_temp INCLUDING CONTENTS AND DATAFILES",
        "", "");
    row(v, G::TScriptProfileGenerator, "ADM_PROF", "DROP PROFILE adm_prof CASCADE", "", "");
    row(v, G::TScriptRoleGenerator, "ADM_ROLE", "DROP ROLE adm_role", "", "");
    row(v, G::TScriptRoleGenerator, "adm mixed", "DROP ROLE \"adm mixed\"", "", "");
    row(v, G::TScriptUserGenerator, "ADM_USER", "DROP USER adm_user CASCADE", "Typed2", "adm_user");
    row("11.0.0.0.0", G::TScriptUserGenerator, "ADM_USER", "DROP USER adm_user CASCADE", "Typed2",
        "adm_user");
    // The hash comes back: the old password logs in, nothing is asked.
    row("10.2.0.1.0", G::TScriptUserGenerator, "ADM_USER", "DROP USER adm_user CASCADE", "",
        "adm_user");
    row(v, G::TScriptUserGenerator, "ADM_GLOBAL", "DROP USER adm_global", "", "");
    row(v, G::TScriptUserGenerator, "ADM_LOCKED", "DROP USER adm_locked", "Typed3", "");
    row(v, G::TScriptUserGenerator, "ADM_PLAIN", "DROP USER adm_plain", "Typed4", "adm_plain");
    row(RollbackVersion, G::TScriptRollbackSegmentGenerator, "ADM_RBS_PUB",
        "ALTER ROLLBACK SEGMENT adm_rbs_pub OFFLINE;DROP ROLLBACK SEGMENT adm_rbs_pub", "", "");
    row(RollbackVersion, G::TScriptRollbackSegmentGenerator, "ADM_RBS",
        "DROP ROLLBACK SEGMENT adm_rbs", "", "");
}

void tst_ScriptAdmin::round_trip()
{
    QFETCH(QString, version);
    QFETCH(int, generator);
    QFETCH(QString, object);
    QFETCH(QString, drop);
    QFETCH(QString, password);
    QFETCH(QString, login);

    // A database of its own: the drop must not change what other rows read.
    FDatabases.erase(version);
    TAdminDb &db = Database(version);
    TOracleScriptGenerator gen;
    const QString original = gen.GenerateScript(db.Sys, G(generator), QString(), object, QString());
    QVERIFY(!original.isEmpty());
    for (const QString &statement : drop.split(u';')) {
        db.Db->Exec(statement, db.Sys);
    }
    QVERIFY(gen.GenerateScript(db.Sys, G(generator), QString(), object, QString()) != original);

    QStringList asked;
    const TDefineValueProc answer = [&asked, &password](const QString &Name, QString &Value,
                                                        bool &Continue) {
        asked.append(Name);
        Value = password;
        Continue = true;
    };
    QStringList errors;
    QVERIFY2(db.Db->RunScript(original, db.Sys, &errors, answer), qPrintable(errors.join(u'\n')));
    if (password.isEmpty()) {
        QCOMPARE(asked, QStringList());
    } else {
        QCOMPARE(asked, QStringList{QStringLiteral("_PASSWORD_")});
    }
    const QString copy = gen.GenerateScript(db.Sys, G(generator), QString(), object, QString());
    QCOMPARE(copy, original);

    if (!login.isEmpty()) {
        // The typed password, or the old one whose hash the script gave back.
        const QString secret = password.isEmpty() ? QStringLiteral("Secret1") : password;
        TConnID conn = NoConnection;
        try {
            conn = db.Db->Login(login, secret);
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        QVERIFY(conn != NoConnection);
        QCOMPARE(db.Db->Value(QStringLiteral("SELECT user FROM dual"), conn), login.toUpper());
        db.Db->Manager->EndConnection(conn);
    }
    FDatabases.erase(version);
}

void tst_ScriptAdmin::account_state_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("failedLogins");
    QTest::addColumn<QString>("status"); // ACCOUNT_STATUS before the script is made
    QTest::addColumn<bool>("expire");
    QTest::addColumn<bool>("lock");
    // EXPIRY_DATE is set: the DEFAULT profile limits the password's life.
    QTest::newRow("open, DEFAULT profile") << "ADM_PLAIN" << 0 << "OPEN" << false << false;
    QTest::newRow("expired and locked") << "ADM_LOCKED" << 0 << "EXPIRED & LOCKED" << true << true;
    // LOCK_DATE is set, but the lock opens by itself.
    QTest::newRow("locked for a while after failed logins")
        << "ADM_USER" << 5 << "LOCKED(TIMED)" << false << false;
}

// With the DBA views the user row has ACCOUNT_STATUS, which tells expiry and lock apart from the
// dates the dictionary keeps for other reasons.
void tst_ScriptAdmin::account_state()
{
    QFETCH(QString, user);
    QFETCH(int, failedLogins);
    QFETCH(QString, status);
    QFETCH(bool, expire);
    QFETCH(bool, lock);

    FDatabases.erase(QLatin1String(DefaultVersion));
    TAdminDb &db = Database(QLatin1String(DefaultVersion));
    OracleConfig()->UseDBAViews = true;
    const auto restore = qScopeGuard([this] {
        OracleConfig()->UseDBAViews = false;
        FDatabases.clear();
    });
    for (int i = 0; i < failedLogins; ++i) {
        try {
            db.Db->Login(user, QStringLiteral("wrong"));
        } catch (const std::exception &) {
        }
    }
    QCOMPARE(
        db.Db->Value(
            QStringLiteral("SELECT account_status FROM dba_users WHERE username = '%1'").arg(user),
            db.Sys),
        status);
    TOracleScriptGenerator gen;
    const QString script =
        gen.GenerateScript(db.Sys, G::TScriptUserGenerator, QString(), user, QString());
    QVERIFY2(script.startsWith(QStringLiteral("CREATE USER %1\r\n").arg(user)), qPrintable(script));
    QCOMPARE(script.contains(QLatin1String("\r\n  PASSWORD EXPIRE\r\n")), expire);
    QCOMPARE(script.contains(QLatin1String("\r\n  ACCOUNT LOCK\r\n")), lock);
}

BRENVO_TEST(tst_ScriptAdmin)
#include "tst_ScriptAdmin.moc"
