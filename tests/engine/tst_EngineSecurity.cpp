#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include "engine/ddl/Security.h"

#include <QTest>

using namespace engine;
using namespace enginetest;

namespace
{

QString OraCode(int code)
{
    return code ? QStringLiteral("ORA-%1").arg(code, 5, 10, QLatin1Char('0')) : QString();
}


// The error of a login ("" when it succeeds; the warning it gave, if any, after a '+').
QString LogonResult(const std::shared_ptr<TDatabase> &db, const QString &user, const QString &password)
{
    try {
        auto s = TSession::Logon(db, user, password);
        return s->LogonWarning().Code ? QStringLiteral("+") + OraCode(s->LogonWarning().Code) : QString();
    } catch (const EEngineError &e) {
        return OraCode(e.Code());
    }
}

// The security clock moved for one test, put back whatever happens.
struct TClockShift {
    explicit TClockShift(qint64 seconds = 0) { SetSecurityClockShift(seconds); }
    ~TClockShift() { SetSecurityClockShift(0); }
    void To(double days) { SetSecurityClockShift(qint64(days * 86400)); }
};

QString Ddl(TSession &s, const QString &call)
{
    return QueryText(s, QStringLiteral("select %1 from dual").arg(call));
}

} // namespace

class tst_EngineSecurity : public QObject
{
    Q_OBJECT
private slots:
    // Each statement of users, roles and profiles: run by SYSTEM or by DEMO (who lacks the
    // system privileges), the error it gives or the rows then in the views. Rows whose statement
    // the engine once accepted and ignored show its effect now.
    void statements_and_their_rows_data()
    {
        QTest::addColumn<QStringList>("setup");     // run by SYSTEM first
        QTest::addColumn<QString>("runner");        // "system" | "demo"
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("query");         // run by SYSTEM afterwards
        QTest::addColumn<QString>("rows");

        const QString limits = "select resource_name || '=' || limit from dba_profiles where profile = 'P1' and limit <> 'DEFAULT' order by 1";
        QTest::newRow("create profile")
            << QStringList{} << "system"
            << "create profile p1 limit sessions_per_user 3 failed_login_attempts 5 password_life_time 1/24 private_sga 64K "
               "password_verify_function null"
            << "" << limits
            << "FAILED_LOGIN_ATTEMPTS=5\nPASSWORD_LIFE_TIME=.0416\nPASSWORD_VERIFY_FUNCTION=NULL\nPRIVATE_SGA=65536\n"
               "SESSIONS_PER_USER=3";
        QTest::newRow("create profile: every resource listed")
            << QStringList{} << "system" << "create profile p1 limit idle_time 30" << ""
            << "select count(*), sum(case when resource_type = 'PASSWORD' then 1 else 0 end) from dba_profiles where profile = 'P1'"
            << "17|8";
        QTest::newRow("create profile without the privilege")
            << QStringList{} << "demo" << "create profile p1 limit sessions_per_user 3" << "ORA-01031"
            << "select count(*) from dba_profiles where profile = 'P1'" << "0";
        QTest::newRow("create profile twice")
            << QStringList{"create profile p1 limit idle_time 5"} << "system" << "create profile p1 limit idle_time 6"
            << "ORA-02379" << limits << "IDLE_TIME=5";
        QTest::newRow("limit zero") << QStringList{} << "system" << "create profile p1 limit sessions_per_user 0"
                                    << "ORA-02377" << limits << "";
        QTest::newRow("fraction of a count") << QStringList{} << "system" << "create profile p1 limit failed_login_attempts 1/2"
                                             << "ORA-02377" << limits << "";
        QTest::newRow("size of a count") << QStringList{} << "system" << "create profile p1 limit cpu_per_call 10K"
                                         << "ORA-02377" << limits << "";
        QTest::newRow("inactive account time under 15 days")
            << QStringList{} << "system" << "create profile p1 limit inactive_account_time 14" << "ORA-02377" << limits << "";
        QTest::newRow("resource named twice")
            << QStringList{} << "system" << "create profile p1 limit idle_time 5 idle_time 6" << "ORA-02376" << limits << "";
        QTest::newRow("unknown resource") << QStringList{} << "system" << "create profile p1 limit disk_space 5"
                                          << "ORA-00922" << limits << "";
        QTest::newRow("unknown verify function")
            << QStringList{} << "system" << "create profile p1 limit password_verify_function no_such_fn" << "ORA-07443"
            << limits << "";
        QTest::newRow("alter profile")
            << QStringList{"create profile p1 limit idle_time 5 connect_time 9"} << "system"
            << "alter profile p1 limit idle_time unlimited connect_time default password_grace_time 0" << "" << limits
            << "IDLE_TIME=UNLIMITED\nPASSWORD_GRACE_TIME=0";
        QTest::newRow("alter profile without the privilege")
            << QStringList{"create profile p1 limit idle_time 5"} << "demo" << "alter profile p1 limit idle_time 6"
            << "ORA-01031" << limits << "IDLE_TIME=5";
        QTest::newRow("alter unknown profile") << QStringList{} << "system" << "alter profile nosuch limit idle_time 6"
                                               << "ORA-02380" << limits << "";
        QTest::newRow("DEFAULT's limit cannot be DEFAULT")
            << QStringList{} << "system" << "alter profile default limit idle_time default" << "ORA-02377"
            << "select limit from dba_profiles where profile = 'DEFAULT' and resource_name = 'IDLE_TIME'" << "UNLIMITED";
        QTest::newRow("alter DEFAULT")
            << QStringList{} << "system" << "alter profile default limit failed_login_attempts 4" << ""
            << "select limit from dba_profiles where profile = 'DEFAULT' and resource_name = 'FAILED_LOGIN_ATTEMPTS'" << "4";
        QTest::newRow("drop profile")
            << QStringList{"create profile p1 limit idle_time 5"} << "system" << "drop profile p1" << ""
            << "select count(*) from dba_profiles where profile = 'P1'" << "0";
        QTest::newRow("drop profile without the privilege")
            << QStringList{"create profile p1 limit idle_time 5"} << "demo" << "drop profile p1" << "ORA-01031"
            << "select count(*) from dba_profiles where profile = 'P1'" << "17";
        QTest::newRow("drop unknown profile") << QStringList{} << "system" << "drop profile nosuch" << "ORA-02380"
                                              << "select count(*) from dba_profiles where profile = 'NOSUCH'" << "0";
        QTest::newRow("drop DEFAULT") << QStringList{} << "system" << "drop profile default" << "ORA-02381"
                                      << "select count(*) from dba_profiles where profile = 'DEFAULT'" << "17";
        QTest::newRow("drop an assigned profile")
            << QStringList{"create profile p1 limit idle_time 5", "create user u1 identified by pw profile p1"} << "system"
            << "drop profile p1" << "ORA-02382" << "select profile from dba_users where username = 'U1'" << "P1";
        QTest::newRow("drop an assigned profile with CASCADE")
            << QStringList{"create profile p1 limit idle_time 5", "create user u1 identified by pw profile p1"} << "system"
            << "drop profile p1 cascade" << "" << "select profile from dba_users where username = 'U1'" << "DEFAULT";
        QTest::newRow("alter user profile")
            << QStringList{"create profile p1 limit idle_time 5", "create user u1 identified by pw"} << "system"
            << "alter user u1 profile p1" << "" << "select profile from dba_users where username = 'U1'" << "P1";
        QTest::newRow("alter user to an unknown profile")
            << QStringList{"create user u1 identified by pw"} << "system" << "alter user u1 profile nosuch" << "ORA-02380"
            << "select profile from dba_users where username = 'U1'" << "DEFAULT";
        QTest::newRow("create user with an unknown profile")
            << QStringList{} << "system" << "create user u1 identified by pw profile nosuch" << "ORA-02380"
            << "select count(*) from dba_users where username = 'U1'" << "0";

        const QString quotas = "select tablespace_name || '=' || max_bytes || '/' || max_blocks from dba_ts_quotas where username = 'U1' order by 1";
        QTest::newRow("create user with quotas")
            << QStringList{} << "system" << "create user u1 identified by pw quota 10M on users quota unlimited on system" << ""
            << quotas << "SYSTEM=-1/-1\nUSERS=10485760/2560";
        QTest::newRow("alter user quota")
            << QStringList{"create user u1 identified by pw"} << "system" << "alter user u1 quota 64k on users" << "" << quotas
            << "USERS=65536/16";
        QTest::newRow("quota 0 removes the row")
            << QStringList{"create user u1 identified by pw quota 1M on users"} << "system" << "alter user u1 quota 0 on users"
            << "" << quotas << "";
        QTest::newRow("quota on an unknown tablespace")
            << QStringList{"create user u1 identified by pw"} << "system" << "alter user u1 quota 1M on nosuch" << "ORA-00959"
            << quotas << "";
        QTest::newRow("quota on a temporary tablespace")
            << QStringList{"create user u1 identified by pw"} << "system" << "alter user u1 quota 1M on temp" << "ORA-30041"
            << quotas << "";
        QTest::newRow("quota without ALTER USER")
            << QStringList{"create user u1 identified by pw"} << "demo" << "alter user u1 quota 1M on users" << "ORA-01031"
            << quotas << "";
        QTest::newRow("own quota without ALTER USER")
            << QStringList{} << "demo" << "alter user demo quota unlimited on system" << "ORA-01031"
            << "select count(*) from dba_ts_quotas where username = 'DEMO' and tablespace_name = 'SYSTEM'" << "0";
        QTest::newRow("own password without ALTER USER")
            << QStringList{} << "demo" << "alter user demo identified by demo2 replace demo" << ""
            << "select account_status from dba_users where username = 'DEMO'" << "OPEN";

        // EXPIRY_DATE: when PASSWORD EXPIRE ran, else the end of the password's life (DEFAULT: 180 days)
        const QString status = "select account_status || '|' || case when expiry_date is null then 'none' "
                               "when expiry_date > sysdate + 179 then 'life' else 'now' end from dba_users where username = 'U1'";
        QTest::newRow("password expire")
            << QStringList{"create user u1 identified by pw"} << "system" << "alter user u1 password expire" << "" << status
            << "EXPIRED|now";
        QTest::newRow("create user password expire")
            << QStringList{} << "system" << "create user u1 identified by pw password expire account lock" << "" << status
            << "EXPIRED & LOCKED|now";
        QTest::newRow("new password ends the expiry")
            << QStringList{"create user u1 identified by pw password expire"} << "system" << "alter user u1 identified by pw2"
            << "" << status << "OPEN|life";
        QTest::newRow("unlimited life time")
            << QStringList{"create profile p1 limit password_life_time unlimited"} << "system"
            << "create user u1 identified by pw profile p1" << "" << status << "OPEN|none";
        QTest::newRow("unlock keeps the expiry")
            << QStringList{"create user u1 identified by pw password expire account lock"} << "system"
            << "alter user u1 account unlock" << "" << status << "EXPIRED|now";

        const QString auth = "select authentication_type || '|' || external_name || '|' || password_versions from dba_users where username = 'U1'";
        QTest::newRow("identified externally") << QStringList{} << "system" << "create user u1 identified externally" << ""
                                               << auth << "EXTERNAL||";
        QTest::newRow("identified externally as")
            << QStringList{} << "system" << "create user u1 identified externally as 'os_u1'" << "" << auth << "EXTERNAL|os_u1|";
        QTest::newRow("identified globally as")
            << QStringList{} << "system" << "create user u1 identified globally as 'CN=u1,O=example'" << "" << auth
            << "GLOBAL|CN=u1,O=example|";
        QTest::newRow("external user gets a password")
            << QStringList{"create user u1 identified externally"} << "system" << "alter user u1 identified by pw" << "" << auth
            << "PASSWORD||12C ";
        QTest::newRow("external user, locked and expired, as the user dialog writes it")
            << QStringList{} << "system"
            << "CREATE USER U1\n  IDENTIFIED EXTERNALLY\n  ACCOUNT LOCK\n  PASSWORD EXPIRE\n  DEFAULT TABLESPACE USERS\n"
               "  TEMPORARY TABLESPACE TEMP"
            << "" << "select authentication_type || '|' || account_status from dba_users where username = 'U1'"
            << "EXTERNAL|EXPIRED & LOCKED";

        const QString roles = "select role || '|' || password_required || '|' || authentication_type from dba_roles where role = 'R1'";
        QTest::newRow("role identified by") << QStringList{} << "system" << "create role r1 identified by pw" << "" << roles
                                            << "R1|YES|PASSWORD";
        QTest::newRow("role identified externally")
            << QStringList{} << "system" << "create role r1 identified externally" << "" << roles << "R1|EXTERNAL|EXTERNAL";
        QTest::newRow("role identified globally")
            << QStringList{} << "system" << "create role r1 identified globally" << "" << roles << "R1|GLOBAL|GLOBAL";
        QTest::newRow("role identified using a package")
            << QStringList{} << "system" << "create role r1 identified using demo.sec_pkg" << "" << roles << "R1|YES|APPLICATION";
        QTest::newRow("role without the privilege") << QStringList{} << "demo" << "create role r1" << "ORA-01031" << roles << "";
        QTest::newRow("alter role not identified")
            << QStringList{"create role r1 identified by pw"} << "system" << "alter role r1 not identified" << "" << roles
            << "R1|NO|NONE";
        QTest::newRow("alter role identified by")
            << QStringList{"create role r1"} << "system" << "alter role r1 identified by pw" << "" << roles << "R1|YES|PASSWORD";
        QTest::newRow("alter role without the privilege")
            << QStringList{"create role r1"} << "demo" << "alter role r1 identified by pw" << "ORA-01031" << roles << "R1|NO|NONE";
        QTest::newRow("alter unknown role") << QStringList{} << "system" << "alter role nosuch not identified" << "ORA-01919"
                                            << roles << "";

        const QString proxies = "select proxy || '|' || client || '|' || authentication || '|' || authorization_constraint || '|' || role "
                                "from dba_proxies order by role";
        QTest::newRow("grant connect through")
            << QStringList{"create user u1 identified by pw"} << "system" << "alter user u1 grant connect through demo" << ""
            << proxies << "DEMO|U1|NO|PROXY MAY ACTIVATE ALL CLIENT ROLES|";
        QTest::newRow("grant connect through with roles")
            << QStringList{"create user u1 identified by pw", "create role r1", "grant r1, connect to u1"} << "system"
            << "alter user u1 grant connect through demo with role connect, r1 authentication required" << "" << proxies
            << "DEMO|U1|YES|PROXY MAY ACTIVATE ROLE|CONNECT\nDEMO|U1|YES|PROXY MAY ACTIVATE ROLE|R1";
        QTest::newRow("grant connect through with no roles")
            << QStringList{"create user u1 identified by pw"} << "system" << "alter user u1 grant connect through demo with no roles"
            << "" << proxies << "DEMO|U1|NO|NO CLIENT ROLES MAY BE ACTIVATED|";
        QTest::newRow("proxy role not granted to the client")
            << QStringList{"create user u1 identified by pw"} << "system"
            << "alter user u1 grant connect through demo with role dba" << "ORA-01924" << proxies << "";
        QTest::newRow("unknown proxy") << QStringList{"create user u1 identified by pw"} << "system"
                                       << "alter user u1 grant connect through nosuch" << "ORA-01918" << proxies << "";
        QTest::newRow("revoke connect through")
            << QStringList{"create user u1 identified by pw", "alter user u1 grant connect through demo"} << "system"
            << "alter user u1 revoke connect through demo" << "" << proxies << "";
        QTest::newRow("proxy without ALTER USER")
            << QStringList{"create user u1 identified by pw"} << "demo" << "alter user u1 grant connect through demo"
            << "ORA-01031" << proxies << "";
        QTest::newRow("drop user takes its proxies and quotas")
            << QStringList{"create user u1 identified by pw quota 1M on users", "alter user u1 grant connect through demo"}
            << "system" << "drop user u1" << ""
            << "select (select count(*) from dba_proxies) || '|' || (select count(*) from dba_ts_quotas where username = 'U1') from dual"
            << "0|0";

        QTest::newRow("close a database link not open")
            << QStringList{"create public database link remote_db connect to scott identified by tiger using 'far'"} << "demo"
            << "alter session close database link remote_db" << "ORA-02081" << "" << "";
        QTest::newRow("close an unknown database link")
            << QStringList{} << "demo" << "alter session close database link nosuch" << "ORA-02019" << "" << "";
    }

    void statements_and_their_rows()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, runner);
        QFETCH(QString, statement);
        QFETCH(QString, error);
        QFETCH(QString, query);
        QFETCH(QString, rows);
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        QCOMPARE(FirstError(*system, setup), QString());
        auto demo = DemoSession(db);
        TSession &who = runner == QLatin1String("system") ? *system : *demo;
        QCOMPARE(FirstError(who, {statement}), error);
        if (!query.isEmpty()) {
            QCOMPARE(QueryText(*system, query), rows);
        }
    }

    // FAILED_LOGIN_ATTEMPTS locks the account for PASSWORD_LOCK_TIME days; it opens again when
    // the time has passed, or at ACCOUNT UNLOCK.
    void failed_logins_lock_the_account_for_the_lock_time()
    {
        TClockShift clock;
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        QCOMPARE(FirstError(*system, {"create profile locking limit failed_login_attempts 2 password_lock_time 1",
                                      "create user u1 identified by pw profile locking", "grant create session to u1"}),
                 QString());
        QCOMPARE(LogonResult(db, "u1", "wrong"), QString("ORA-01017"));
        QCOMPARE(QueryText(*system, "select account_status from dba_users where username = 'U1'"), QString("OPEN"));
        // a good login between the failures starts the count again
        QCOMPARE(LogonResult(db, "u1", "pw"), QString());
        QCOMPARE(LogonResult(db, "u1", "wrong"), QString("ORA-01017"));
        QCOMPARE(LogonResult(db, "u1", "wrong"), QString("ORA-01017"));
        QCOMPARE(QueryText(*system, "select account_status || '|' || nvl2(lock_date, 'date', 'none') from dba_users "
                                    "where username = 'U1'"),
                 QString("LOCKED(TIMED)|date"));
        QCOMPARE(LogonResult(db, "u1", "pw"), QString("ORA-28000"));
        clock.To(0.9);
        QCOMPARE(LogonResult(db, "u1", "pw"), QString("ORA-28000"));
        clock.To(1.01);
        QCOMPARE(LogonResult(db, "u1", "pw"), QString());
        QCOMPARE(QueryText(*system, "select account_status from dba_users where username = 'U1'"), QString("OPEN"));

        // locked again, then opened by the administrator
        QCOMPARE(LogonResult(db, "u1", "x"), QString("ORA-01017"));
        QCOMPARE(LogonResult(db, "u1", "x"), QString("ORA-01017"));
        QCOMPARE(LogonResult(db, "u1", "pw"), QString("ORA-28000"));
        QCOMPARE(FirstError(*system, {"alter user u1 account unlock"}), QString());
        QCOMPARE(LogonResult(db, "u1", "pw"), QString());
        // ACCOUNT LOCK holds however long one waits
        QCOMPARE(FirstError(*system, {"alter user u1 account lock"}), QString());
        clock.To(30);
        QCOMPARE(LogonResult(db, "u1", "pw"), QString("ORA-28000"));
        QCOMPARE(QueryText(*system, "select account_status from dba_users where username = 'U1'"), QString("LOCKED"));
    }

    // The count of failed logins never waits for another session's open transaction (held here
    // by the thread that logs in).
    void failed_login_does_not_wait_for_an_open_transaction()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        QCOMPARE(FirstError(*system, {"create user u1 identified by pw", "grant create session to u1"}), QString());
        auto demo = DemoSession(db);
        QCOMPARE(FirstError(*demo, {"insert into dept values (99, 'OPEN', 'TRANSACTION')"}), QString());
        QCOMPARE(LogonResult(db, "u1", "wrong"), QString("ORA-01017"));
        QCOMPARE(LogonResult(db, "u1", "pw"), QString());
        demo->Rollback();
    }

    // PASSWORD_LIFE_TIME runs out: the next login warns (ORA-28002) and starts the grace period;
    // after it, ORA-28001 until an administrator sets a new password.
    void password_life_time_and_grace_period_expire_the_account()
    {
        TClockShift clock;
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        QCOMPARE(FirstError(*system, {"create profile aging limit password_life_time 10 password_grace_time 3",
                                      "create user u1 identified by pw profile aging", "grant create session to u1"}),
                 QString());
        clock.To(9);
        QCOMPARE(LogonResult(db, "u1", "pw"), QString());
        clock.To(10.5);
        QCOMPARE(LogonResult(db, "u1", "pw"), QString("+ORA-28002"));
        QCOMPARE(QueryText(*system, "select account_status from dba_users where username = 'U1'"), QString("EXPIRED(GRACE)"));
        clock.To(12);
        QCOMPARE(LogonResult(db, "u1", "pw"), QString("+ORA-28002"));
        clock.To(13.6);
        QCOMPARE(LogonResult(db, "u1", "pw"), QString("ORA-28001"));
        QCOMPARE(QueryText(*system, "select account_status from dba_users where username = 'U1'"), QString("EXPIRED"));
        QCOMPARE(LogonResult(db, "u1", "wrong"), QString("ORA-01017"));
        QCOMPARE(FirstError(*system, {"alter user u1 identified by pw2"}), QString());
        QCOMPARE(LogonResult(db, "u1", "pw2"), QString());
        QCOMPARE(QueryText(*system, "select account_status from dba_users where username = 'U1'"), QString("OPEN"));
        // the new password's life counts from its change
        clock.To(23);
        QCOMPARE(LogonResult(db, "u1", "pw2"), QString());
        clock.To(24);
        QCOMPARE(LogonResult(db, "u1", "pw2"), QString("+ORA-28002"));
    }

    // PASSWORD EXPIRE: no login until an administrator sets a new password (the engine's login
    // takes no new password).
    void expired_password_refuses_the_login()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        QCOMPARE(FirstError(*system, {"create user u1 identified by pw password expire", "grant create session to u1"}),
                 QString());
        QCOMPARE(LogonResult(db, "u1", "pw"), QString("ORA-28001"));
        QCOMPARE(FirstError(*system, {"alter user u1 identified by pw"}), QString());
        QCOMPARE(LogonResult(db, "u1", "pw"), QString());
        // expiry and lock together: the lock is reported first
        QCOMPARE(FirstError(*system, {"alter user u1 password expire account lock"}), QString());
        QCOMPARE(LogonResult(db, "u1", "pw"), QString("ORA-28000"));
    }

    void sessions_per_user_limits_the_open_sessions()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        QCOMPARE(FirstError(*system, {"create profile two limit sessions_per_user 2", "create user u1 identified by pw profile two",
                                      "grant create session to u1"}),
                 QString());
        auto first = TSession::Logon(db, "u1", "pw");
        auto second = TSession::Logon(db, "u1", "pw");
        QCOMPARE(LogonResult(db, "u1", "pw"), QString("ORA-02391"));
        second.reset();
        QCOMPARE(LogonResult(db, "u1", "pw"), QString());
        // the limit follows the profile's change
        QCOMPARE(FirstError(*system, {"alter profile two limit sessions_per_user unlimited"}), QString());
        auto third = TSession::Logon(db, "u1", "pw");
        QCOMPARE(LogonResult(db, "u1", "pw"), QString());
    }

    void external_and_global_users_cannot_log_in_here()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        QCOMPARE(FirstError(*system, {"create user u1 identified externally", "create user u2 identified globally as 'cn=u2'",
                                      "grant create session to u1, u2"}),
                 QString());
        QCOMPARE(LogonResult(db, "u1", ""), QString("ORA-01017"));
        QCOMPARE(LogonResult(db, "u2", "anything"), QString("ORA-01017"));
    }

    // SET ROLE names a password role with its password; the statement kept in V$SQL does not
    // show it, nor does CREATE ROLE's.
    void set_role_checks_the_role_password()
    {
        QFETCH(QString, statement);
        QFETCH(QString, error);
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        QCOMPARE(FirstError(*system, {"create role pw_role identified by \"Sesame9\"", "create role ext_role identified externally",
                                      "create role app_role identified using demo.sec_pkg",
                                      "grant pw_role, ext_role, app_role to demo"}),
                 QString());
        auto demo = DemoSession(db);
        QCOMPARE(FirstError(*demo, {statement}), error);
        QCOMPARE(QueryText(*system, "select count(*) from v$sql where sql_text like '%Sesa' || 'me9%'"), QString("0"));
    }

    void set_role_checks_the_role_password_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("error");
        QTest::newRow("right password") << "set role pw_role identified by \"Sesame9\"" << "";
        QTest::newRow("wrong password") << "set role pw_role identified by \"sesame9\"" << "ORA-01979";
        QTest::newRow("no password") << "set role pw_role" << "ORA-01979";
        QTest::newRow("among others") << "set role connect, pw_role identified by \"Sesame9\"" << "";
        QTest::newRow("external role") << "set role ext_role" << "ORA-01924";
        QTest::newRow("application role outside its package") << "set role app_role" << "ORA-28201";
        QTest::newRow("all roles") << "set role all" << "";
    }

    // DBA_USERS.PASSWORD holds the stored hash (what IDENTIFIED BY VALUES takes back) below
    // configured 11.0, nothing from 11.0.
    void password_column_follows_the_configured_version_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("shown");
        QTest::newRow("10.2") << "10.2.0.5.0" << true;
        QTest::newRow("11.2") << "11.2.0.4.0" << false;
        QTest::newRow("19") << "19.3.0.0.0" << false;
    }

    void password_column_follows_the_configured_version()
    {
        QFETCH(QString, version);
        QFETCH(bool, shown);
        TEngineSettings settings;
        settings.ServerVersion = version;
        auto db = TDatabase::OpenMemory({}, settings);
        auto system = SystemSession(db);
        QCOMPARE(FirstError(*system, {"create user u1 identified by \"Secret7\"", "create user u2 identified externally"}), QString());
        const QString hash = QueryText(*system, "select password from dba_users where username = 'U1'");
        QCOMPARE(hash.startsWith(QLatin1String("pbkdf2-sha256$")), shown);
        QCOMPARE(QueryText(*system, "select password from dba_users where username = 'U2'"), shown ? QString("EXTERNAL") : QString());
        QCOMPARE(QueryText(*system, "select count(*) from dba_users where password like '%Secret7%'"), QString("0"));
        if (shown) {
            // the hash makes the same user again
            QCOMPARE(FirstError(*system, {QStringLiteral("create user u3 identified by values '%1'").arg(hash),
                                          "grant create session to u3"}),
                     QString());
            QCOMPARE(LogonResult(db, "u3", "Secret7"), QString());
        }
    }

    // DBA_TS_QUOTAS.BYTES is what the user's segments take in the tablespace, as DBA_SEGMENTS
    // counts them; quotas are recorded, not enforced.
    void quota_bytes_are_the_segments_of_the_user()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        QCOMPARE(FirstError(*system, {"create user u1 identified by pw quota 64k on users", "grant create session, create table to u1"}),
                 QString());
        auto u1 = TSession::Logon(db, "u1", "pw");
        QCOMPARE(FirstError(*u1, {"create table t (id number primary key, s varchar2(400))",
                                  "insert into t select level, rpad('x', 400, 'x') from dual connect by level <= 2000", "commit"}),
                 QString());
        const QString segments = QueryText(*system, "select sum(bytes) from dba_segments where owner = 'U1' and tablespace_name = 'USERS'");
        QVERIFY(segments.toLongLong() > 65536);
        QCOMPARE(QueryText(*system, "select bytes from dba_ts_quotas where username = 'U1' and tablespace_name = 'USERS'"), segments);
        QCOMPARE(QueryText(*u1, "select tablespace_name, max_bytes, bytes from user_ts_quotas"), "USERS|65536|" + segments);
    }

    // GET_DDL of a profile, a user and a role, run again under another name, gives the same
    // text there; the quota blocks of GET_GRANTED_DDL run too.
    void get_ddl_round_trips_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("copy");
        QTest::newRow("profile") << QStringList{"create profile p1 limit sessions_per_user 2 password_life_time 1/24 "
                                                "password_verify_function null private_sga 1M"}
                                 << "PROFILE" << "P1" << "P2";
        QTest::newRow("user with profile, expiry and lock")
            << QStringList{"create profile p1 limit idle_time 5",
                           "create user u1 identified by pw profile p1 password expire account lock"}
            << "USER" << "U1" << "U2";
        QTest::newRow("external user") << QStringList{"create user u1 identified externally as 'os_u1'"} << "USER" << "U1" << "U2";
        QTest::newRow("global user") << QStringList{"create user u1 identified globally as 'cn=u1'"} << "USER" << "U1" << "U2";
        QTest::newRow("role with password") << QStringList{"create role r1 identified by pw"} << "ROLE" << "R1" << "R2";
        QTest::newRow("role identified externally") << QStringList{"create role r1 identified externally"} << "ROLE" << "R1" << "R2";
        QTest::newRow("role using a package") << QStringList{"create role r1 identified using demo.sec_pkg"} << "ROLE" << "R1" << "R2";
    }

    void get_ddl_round_trips()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QString, copy);
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        QCOMPARE(FirstError(*system, setup), QString());
        const QString call = QStringLiteral("dbms_metadata.get_ddl('%1', '%2')");
        const QString ddl = Ddl(*system, call.arg(type, name));
        QVERIFY2(ddl.contains(QStringLiteral("\"%1\"").arg(name)), qPrintable(ddl));
        QString again = ddl;
        again.replace(QStringLiteral("\"%1\"").arg(name), QStringLiteral("\"%1\"").arg(copy));
        QCOMPARE(FirstError(*system, {again}), QString());
        QCOMPARE(Ddl(*system, call.arg(type, copy)), again);
    }

    void get_ddl_of_the_default_profile_alters_it()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        const QString ddl = Ddl(*system, "dbms_metadata.get_ddl('PROFILE', 'DEFAULT')");
        QVERIFY2(ddl.startsWith(QLatin1String("\n   ALTER PROFILE \"DEFAULT\"\n    LIMIT\n         COMPOSITE_LIMIT UNLIMITED\n")),
                 qPrintable(ddl));
        QVERIFY(ddl.contains(QLatin1String("\n         PASSWORD_LIFE_TIME 180\n")));
        QVERIFY(ddl.contains(QLatin1String("\n         PASSWORD_VERIFY_FUNCTION NULL\n")));
        QCOMPARE(FirstError(*system, {ddl}), QString());
        QCOMPARE(Ddl(*system, "dbms_metadata.get_ddl('PROFILE', 'DEFAULT')"), ddl);
        QCOMPARE(FirstError(*system, {"select dbms_metadata.get_ddl('PROFILE', 'NOSUCH') from dual"}), QString("ORA-31603"));
        // another user's view of profiles needs the dictionary privileges
        auto demo = DemoSession(db);
        QCOMPARE(FirstError(*demo, {"select dbms_metadata.get_ddl('PROFILE', 'DEFAULT') from dual"}), QString("ORA-31603"));
    }

    void granted_quota_ddl_runs_again()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        QCOMPARE(FirstError(*system, {"create user u1 identified by pw quota 10M on users quota unlimited on system",
                                      "create user u2 identified by pw"}),
                 QString());
        const QString ddl = Ddl(*system, "dbms_metadata.get_granted_ddl('TABLESPACE_QUOTA', 'U1')");
        QVERIFY2(ddl.contains(QLatin1String("SQLSTR := 'ALTER USER \"U1\" QUOTA 10485760 ON \"USERS\"';")), qPrintable(ddl));
        QVERIFY2(ddl.contains(QLatin1String("SQLSTR := 'ALTER USER \"U1\" QUOTA UNLIMITED ON \"SYSTEM\"';")), qPrintable(ddl));
        QString again = ddl;
        again.replace(QLatin1String("\"U1\""), QLatin1String("\"U2\""));
        // each block ends with a line holding "/"
        for (QString block : again.split(QStringLiteral("\n/\n"), Qt::SkipEmptyParts)) {
            if (!block.trimmed().isEmpty()) {
                QCOMPARE(FirstError(*system, {block}), QString());
            }
        }
        QCOMPARE(QueryText(*system, "select tablespace_name, max_bytes from dba_ts_quotas where username = 'U2' order by 1"),
                 QString("SYSTEM|-1\nUSERS|10485760"));
        QCOMPARE(FirstError(*system, {"select dbms_metadata.get_granted_ddl('TABLESPACE_QUOTA', 'U2') from dual"}), QString());
        QCOMPARE(FirstError(*system, {"alter user u2 quota 0 on users", "alter user u2 quota 0 on system"}), QString());
        QCOMPARE(FirstError(*system, {"select dbms_metadata.get_granted_ddl('TABLESPACE_QUOTA', 'U2') from dual"}),
                 QString("ORA-31608"));
    }
};

BRENVO_TEST(tst_EngineSecurity)
#include "tst_EngineSecurity.moc"
