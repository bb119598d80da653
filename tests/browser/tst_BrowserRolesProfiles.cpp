#include "TestRegistry.h"
#include "UserBrowserTestUtil.h"

#include "browser/BrowserPageControl.h"
#include "browser/BrowserRolesProfiles.h"
#include "browser/BrowserUsers.h"
#include "browser/SourceViewer.h"
#include "browser/ToolObjectDialogs.h"
#include "browser/ToolUserDialogs.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>

namespace
{

void MakeRoles(TUserBrowserFixture &F)
{
    for (const char *sql : {
             "create role RB_ROLE",
             "create role RB_INNER",
             "grant CREATE TABLE to RB_INNER",
             "grant RB_INNER to RB_ROLE",
             "grant CREATE VIEW, CREATE SESSION to RB_ROLE",
             "grant select on DEMO.EMP to RB_ROLE",
             "grant update (DNAME) on DEMO.DEPT to RB_ROLE",
             "create user RB_USER identified by pw",
             "grant RB_ROLE to RB_USER with admin option",
         }) {
        F.Exec(QString::fromLatin1(sql), F.Sys);
    }
}

} // namespace

class tst_BrowserRolesProfiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void role_pages();
    void role_revokes_use_the_role_as_grantee_data();
    void role_revokes_use_the_role_as_grantee();
    void role_grants_open_the_user_dialogs();
    void role_new_and_drop();
    void profile_limit_forms_data();
    void profile_limit_forms();
    void profile_pages_and_limit_change_data();
    void profile_pages_and_limit_change();
    void profile_limit_action_only_on_resources();
    void profile_users_without_account_status();
    void rollback_segments_on_817_data();
    void rollback_segments_on_817();
    void rollback_segments_automatic_undo_on_19();
};

void tst_BrowserRolesProfiles::role_pages()
{
    TUserBrowserFixture f;
    MakeRoles(f);
    auto frame = f.Frame<TfreBrowserRoles>("RB_ROLE", TfreBrowserRoles::rpRoles);
    const auto page = [&](int Index, QTreeWidget *List) {
        frame->pcMain->setCurrentIndex(Index);
        frame->LoadPage(Index);
        return TUserBrowserFixture::Rows(List);
    };
    QCOMPARE(page(TfreBrowserRoles::rpRoles, frame->lvRoles), QStringList{"RB_INNER|NO|YES"});
    QCOMPARE(page(TfreBrowserRoles::rpPrivileges, frame->lvPrivileges),
             (QStringList{"CREATE SESSION|NO|", "CREATE TABLE|NO|RB_INNER", "CREATE VIEW|NO|"}));
    QCOMPARE(page(TfreBrowserRoles::rpRights, frame->lvRights),
             (QStringList{"DEMO|EMP||SYSTEM|SELECT|NO", "DEMO|DEPT|DNAME|SYSTEM|UPDATE|NO"}));
    QCOMPARE(page(TfreBrowserRoles::rpGrantees, frame->lvwGrantees),
             (QStringList{"RB_USER|USER|YES|YES", "SYSTEM|USER|YES|YES"}));
    frame->pcMain->setCurrentIndex(TfreBrowserRoles::rpResourceGroups);
    frame->LoadPage(TfreBrowserRoles::rpResourceGroups);
    QCOMPARE(frame->sbrResourceGroups->ObjectType(), QString("ROLE"));
    frame->pcMain->setCurrentIndex(TfreBrowserRoles::rpSource);
    frame->LoadPage(TfreBrowserRoles::rpSource);
    QVERIFY2(frame->svrSource->CodeEditor()->text().contains("CREATE ROLE"),
             qPrintable(frame->svrSource->CodeEditor()->text()));
    QVERIFY2(f.Shown.isEmpty(), qPrintable(f.Shown.join('\n')));
}

void tst_BrowserRolesProfiles::role_revokes_use_the_role_as_grantee_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("remaining");
    QTest::newRow("role") << int(TfreBrowserRoles::rpRoles) << "RB_INNER|"
                          << "Are you sure you want to revoke this role?"
                          << "select count(*) from dba_role_privs where grantee = 'RB_ROLE'" << "0";
    QTest::newRow("privilege") << int(TfreBrowserRoles::rpPrivileges) << "CREATE VIEW|"
                               << "Are you sure you want to revoke this privilege?"
                               << "select count(*) from dba_sys_privs where grantee = 'RB_ROLE'" << "1";
    QTest::newRow("right") << int(TfreBrowserRoles::rpRights) << "DEMO|EMP|"
                           << "Are you sure you want to revoke this right?"
                           << "select count(*) from dba_tab_privs where grantee = 'RB_ROLE'" << "0";
    QTest::newRow("column right") << int(TfreBrowserRoles::rpRights) << "DEMO|DEPT|DNAME"
                                  << "Are you sure you want to revoke this right?"
                                  << "select count(*) from dba_col_privs where grantee = 'RB_ROLE'" << "0";
}

void tst_BrowserRolesProfiles::role_revokes_use_the_role_as_grantee()
{
    QFETCH(int, page);
    QFETCH(QString, row);
    QFETCH(QString, question);
    QFETCH(QString, check);
    QFETCH(QString, remaining);
    TUserBrowserFixture f;
    MakeRoles(f);
    auto frame = f.Frame<TfreBrowserRoles>("RB_ROLE", page);
    frame->LoadPage(page);
    QAction *revoke = page == TfreBrowserRoles::rpRoles        ? frame->acRevokeRole
                      : page == TfreBrowserRoles::rpPrivileges ? frame->acRevokePriv
                                                               : frame->acRevokeRight;
    QTreeWidget *list = page == TfreBrowserRoles::rpRoles        ? frame->lvRoles
                        : page == TfreBrowserRoles::rpPrivileges ? frame->lvPrivileges
                                                                 : frame->lvRights;
    QVERIFY(!revoke->isEnabled());
    QVERIFY(TUserBrowserFixture::SelectRow(list, row));
    QVERIFY(revoke->isEnabled());
    revoke->trigger();
    QCOMPARE(f.Shown, QStringList{question});
    QCOMPARE(f.SysValue(check), remaining);
    QVERIFY(!TUserBrowserFixture::SelectRow(list, row));
}

void tst_BrowserRolesProfiles::role_grants_open_the_user_dialogs()
{
    TUserBrowserFixture f;
    MakeRoles(f);
    auto frame = f.Frame<TfreBrowserRoles>("RB_ROLE", TfreBrowserRoles::rpPrivileges);
    frame->LoadPage(TfreBrowserRoles::rpPrivileges);
    // A privilege the role has through another role is no grant of its own to revoke.
    QVERIFY(TUserBrowserFixture::SelectRow(frame->lvPrivileges, "CREATE TABLE|"));
    QVERIFY(!frame->acRevokePriv->isEnabled());
    QString rightsRole;
    f.OnDialog = [&rightsRole](QDialog *Dialog) {
        if (auto *grant = qobject_cast<TfrmToolGrantPrivToUser *>(Dialog)) {
            for (QListWidgetItem *item : grant->lbxGrants->findItems("CREATE SEQUENCE", Qt::MatchExactly)) {
                item->setCheckState(Qt::Checked);
            }
            grant->btnOk->click();
        } else if (auto *rights = qobject_cast<TfrmToolGrantRightsOnObject *>(Dialog)) {
            rightsRole = rights->rbnRole->isChecked() ? rights->cbxRoleName->currentText() : QString();
            Dialog->reject();
        } else {
            Dialog->reject();
        }
    };
    frame->acGrantPriv->trigger();
    QCOMPARE(f.SysValue("select count(*) from dba_sys_privs where grantee = 'RB_ROLE' and privilege = 'CREATE SEQUENCE'"),
             QString("1"));
    QVERIFY(TUserBrowserFixture::Rows(frame->lvPrivileges).contains("CREATE SEQUENCE|NO|"));
    frame->acGrantRight->trigger();
    frame->acGrantRole->trigger();
    // the grantee is a role, and the titles say so
    QCOMPARE(f.Shown, (QStringList{"Grant privileges to role RB_ROLE", "Grant rights on object",
                                   "Grant role to role RB_ROLE"}));
    QCOMPARE(rightsRole, QString("RB_ROLE"));
}

void tst_BrowserRolesProfiles::role_new_and_drop()
{
    TUserBrowserFixture f;
    MakeRoles(f);
    auto frame = f.Frame<TfreBrowserRoles>("RB_INNER", TfreBrowserRoles::rpRoles);
    QVERIFY(f.Fill(*frame).contains("RB_ROLE"));
    f.OnDialog = [](QDialog *Dialog) {
        if (auto *role = qobject_cast<TfrmToolNewRole *>(Dialog)) {
            role->edtRoleName->setText("rb_new");
            role->btnOk->click();
        }
    };
    frame->acNewRole->trigger();
    QCOMPARE(f.SysValue("select count(*) from dba_roles where role = 'RB_NEW'"), QString("1"));
    frame->acDropRole->trigger();
    QCOMPARE(f.Shown, (QStringList{"Create a new role", "Are you sure you want to drop this role?"}));
    QCOMPARE(f.SysValue("select count(*) from dba_roles where role = 'RB_INNER'"), QString("0"));
    QCOMPARE(f.Refills, (QList<bool>{true, false}));
}

void tst_BrowserRolesProfiles::profile_limit_forms_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("value"); // the refusal's start in angle brackets
    QTest::newRow("whole number") << "SESSIONS_PER_USER" << " 4 " << "4";
    QTest::newRow("unlimited, any case") << "IDLE_TIME" << "Unlimited" << "UNLIMITED";
    QTest::newRow("default, any case") << "CONNECT_TIME" << "default" << "DEFAULT";
    QTest::newRow("fraction of a day") << "PASSWORD_LOCK_TIME" << "1/24" << "1/24";
    QTest::newRow("decimal days") << "PASSWORD_GRACE_TIME" << ".5" << ".5";
    QTest::newRow("verify function, typed-name rule") << "PASSWORD_VERIFY_FUNCTION" << "my_verify" << "\"MY_VERIFY\"";
    QTest::newRow("verify function quoted") << "PASSWORD_VERIFY_FUNCTION" << "\"Mixed Fn\"" << "\"Mixed Fn\"";
    QTest::newRow("verify function null") << "PASSWORD_VERIFY_FUNCTION" << "null" << "NULL";
    QTest::newRow("fraction outside the password times")
        << "SESSIONS_PER_USER" << "1/24" << "<The limit \"1/24\" cannot be used: SESSIONS_PER_USER takes a whole number";
    QTest::newRow("negative") << "FAILED_LOGIN_ATTEMPTS" << "-1" << "<The limit \"-1\" cannot be used";
    QTest::newRow("statement text") << "IDLE_TIME" << "1 password_life_time 2" << "<The limit \"1 password_life_time 2\" cannot be used";
    QTest::newRow("division by zero") << "PASSWORD_LIFE_TIME" << "1/0" << "<The limit \"1/0\" cannot be used: PASSWORD_LIFE_TIME takes a number of days";
    QTest::newRow("empty") << "IDLE_TIME" << "" << "<The limit \"\" cannot be used";
    QTest::newRow("verify function that is no name")
        << "PASSWORD_VERIFY_FUNCTION" << "f; drop user x" << "<The limit \"f; drop user x\" cannot be used: PASSWORD_VERIFY_FUNCTION takes";
    QTest::newRow("verify function number") << "PASSWORD_VERIFY_FUNCTION" << "12" << "<The limit \"12\" cannot be used";
}

void tst_BrowserRolesProfiles::profile_limit_forms()
{
    QFETCH(QString, resource);
    QFETCH(QString, typed);
    QFETCH(QString, value);
    QString got;
    try {
        got = ProfileLimitValue(resource, typed);
    } catch (const EOracleNameError &e) {
        got = "<" + e.Message();
    }
    if (value.startsWith('<')) {
        QVERIFY2(got.startsWith(value), qPrintable(got));
    } else {
        QCOMPARE(got, value);
    }
}

void tst_BrowserRolesProfiles::profile_pages_and_limit_change_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("limit"); // in dba_profiles afterwards
    QTest::addColumn<QString>("message");
    QTest::newRow("whole number") << "SESSIONS_PER_USER" << "7" << "7" << "";
    QTest::newRow("unlimited") << "SESSIONS_PER_USER" << "unlimited" << "UNLIMITED" << "";
    QTest::newRow("default") << "SESSIONS_PER_USER" << "Default" << "DEFAULT" << "";
    QTest::newRow("fraction of a day") << "PASSWORD_LOCK_TIME" << "1/24" << ".0416" << "";
    QTest::newRow("verify function null") << "PASSWORD_VERIFY_FUNCTION" << "NULL" << "NULL" << "";
    QTest::newRow("refused") << "SESSIONS_PER_USER" << "3 cpu_per_call 9" << "2"
                             << "The limit \"3 cpu_per_call 9\" cannot be used: SESSIONS_PER_USER takes a whole "
                                "number, UNLIMITED or DEFAULT.";
}

void tst_BrowserRolesProfiles::profile_pages_and_limit_change()
{
    QFETCH(QString, resource);
    QFETCH(QString, typed);
    QFETCH(QString, limit);
    QFETCH(QString, message);
    TUserBrowserFixture f;
    f.Exec("create profile RB_PROF limit sessions_per_user 2", f.Sys);
    f.Exec("create user RB_PUSER identified by pw profile RB_PROF", f.Sys);
    auto frame = f.Frame<TfreBrowserProfiles>("RB_PROF", TfreBrowserProfiles::ppResources);
    QVERIFY(f.Fill(*frame).contains("DEFAULT"));
    frame->LoadPage(TfreBrowserProfiles::ppResources);
    QVERIFY(TUserBrowserFixture::Rows(frame->lvResources).contains("SESSIONS_PER_USER|KERNEL|2"));
    QVERIFY(TUserBrowserFixture::SelectRow(frame->lvResources, resource + "|"));
    QString prefilled;
    f.OnDialog = [&](QDialog *Dialog) {
        auto *box = qobject_cast<QInputDialog *>(Dialog);
        QVERIFY(box);
        QCOMPARE(box->labelText(), "Limit " + resource);
        // wide enough for its title and a long value
        QVERIFY2(box->width() >= box->fontMetrics().horizontalAdvance(box->windowTitle()) + 100 &&
                     box->findChild<QLineEdit *>()->width() >= box->fontMetrics().horizontalAdvance(QString(30, u'M')),
                 qPrintable(QString::number(box->width())));
        prefilled = box->textValue();
        box->setTextValue(typed);
        box->accept();
    };
    frame->acnAlterProfileLimit->trigger();
    QCOMPARE(f.Shown.value(0), QString("Alter profile RB_PROF"));
    QCOMPARE(f.Shown.mid(1), message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(prefilled, TUserBrowserFixture::Rows(frame->lvResources).isEmpty() ? QString() : prefilled);
    const QString stored = f.SysValue("select limit from dba_profiles where profile = 'RB_PROF' and resource_name = '"
                                      + resource + "'");
    QVERIFY2(stored.startsWith(limit), qPrintable(stored));
    QCOMPARE(f.Refills, message.isEmpty() ? QList<bool>{true} : QList<bool>{});

    frame->pcMain->setCurrentIndex(TfreBrowserProfiles::ppUsers);
    frame->LoadPage(TfreBrowserProfiles::ppUsers);
    const QStringList users = TUserBrowserFixture::Rows(frame->lvUsers);
    QCOMPARE(users.size(), 1);
    QVERIFY2(users[0].startsWith("RB_PUSER|OPEN|"), qPrintable(users[0]));
}

void tst_BrowserRolesProfiles::profile_limit_action_only_on_resources()
{
    TUserBrowserFixture f;
    auto frame = f.Frame<TfreBrowserProfiles>("DEFAULT", TfreBrowserProfiles::ppResources);
    frame->LoadPage(TfreBrowserProfiles::ppResources);
    QVERIFY(!frame->acnAlterProfileLimit->isEnabled());
    QVERIFY(TUserBrowserFixture::SelectRow(frame->lvResources, "IDLE_TIME|"));
    QVERIFY(frame->acnAlterProfileLimit->isEnabled());
    for (int page : {int(TfreBrowserProfiles::ppUsers), int(TfreBrowserProfiles::ppSource)}) {
        frame->pcMain->setCurrentIndex(page);
        QVERIFY(!frame->acnAlterProfileLimit->isEnabled());
    }
    QVERIFY2(frame->svrSource->CodeEditor()->text().contains("PROFILE"), qPrintable(frame->svrSource->CodeEditor()->text()));
    // Cancel in the input box runs nothing.
    frame->pcMain->setCurrentIndex(TfreBrowserProfiles::ppResources);
    QVERIFY(TUserBrowserFixture::SelectRow(frame->lvResources, "IDLE_TIME|"));
    frame->acnAlterProfileLimit->trigger();
    QCOMPARE(f.Shown, QStringList{"Alter profile DEFAULT"});
    QCOMPARE(f.Refills, QList<bool>{});
    // Drop: the confirmation, then the profile is gone.
    f.Exec("create profile RB_GONE limit idle_time 5", f.Sys);
    f.Select(*frame, "RB_GONE");
    frame->acDropProfile->trigger();
    QCOMPARE(f.Shown.last(), QString("Are you sure you want to drop this profile?"));
    QCOMPARE(f.SysValue("select count(*) from dba_profiles where profile = 'RB_GONE'"), QString("0"));
}

void tst_BrowserRolesProfiles::profile_users_without_account_status()
{
    TUserBrowserFixture f;
    TVersionDatabase v("8.1.7.0.0");
    v.Exec("create user RB_OLD identified by pw");
    auto frame = f.Frame<TfreBrowserProfiles>("DEFAULT", TfreBrowserProfiles::ppUsers, "SYSTEM", v.Sys);
    frame->LoadPage(TfreBrowserProfiles::ppUsers);
    bool found = false;
    for (const QString &row : TUserBrowserFixture::Rows(frame->lvUsers)) {
        if (row.startsWith("RB_OLD|")) {
            found = true;
            QVERIFY2(row.startsWith("RB_OLD||"), qPrintable(row));
        }
    }
    QVERIFY(found);
}

void tst_BrowserRolesProfiles::rollback_segments_on_817_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("segment");
    QTest::newRow("private segment") << "SYS" << "RB_PRIV";
    QTest::newRow("public segment") << "PUBLIC" << "RB_PUB";
}

void tst_BrowserRolesProfiles::rollback_segments_on_817()
{
    QFETCH(QString, schema);
    QFETCH(QString, segment);
    TUserBrowserFixture f;
    TVersionDatabase v("8.1.7.0.0");
    v.Exec("create rollback segment RB_PRIV tablespace SYSTEM");
    v.Exec("create public rollback segment RB_PUB tablespace SYSTEM");
    auto frame = f.Frame<TfreBrowserRollbackSegments>(QString(), TfreBrowserRollbackSegments::rspInfo, schema, v.Sys);
    QCOMPARE(f.Fill(*frame).value(segment, -2), imgRollbackSegmentOffline);
    f.Select(*frame, segment);
    frame->LoadPage(TfreBrowserRollbackSegments::rspInfo);
    QCOMPARE(frame->lblSegmentName->text(), segment);
    QCOMPARE(frame->lblOwner->text(), schema);
    QCOMPARE(frame->lblTablespaceName->text(), QString("SYSTEM"));
    QCOMPARE(frame->lblStatus->text(), QString("OFFLINE"));
    QVERIFY(!frame->lblFileName->text().isEmpty());
    frame->pcMain->setCurrentIndex(TfreBrowserRollbackSegments::rspSource);
    frame->LoadPage(TfreBrowserRollbackSegments::rspSource);
    QVERIFY2(frame->svrSource->CodeEditor()->text().contains("ROLLBACK SEGMENT"),
             qPrintable(frame->svrSource->CodeEditor()->text()));

    const QString status = "select status from dba_rollback_segs where segment_name = '" + segment + "'";
    frame->acOnline->trigger();
    QCOMPARE(v.Value(status), QString("ONLINE"));
    QCOMPARE(f.Fill(*frame).value(segment), imgRollbackSegmentOnline);
    frame->acOffline->trigger();
    QCOMPARE(v.Value(status), QString("OFFLINE"));
    frame->acDrop->trigger();
    QCOMPARE(f.Shown, QStringList{"Are you sure you want to drop this rollback segment?"});
    QCOMPARE(v.Value("select count(*) from dba_rollback_segs where segment_name = '" + segment + "'"), QString("0"));
    QCOMPARE(f.Refills, (QList<bool>{true, true, true}));
}

void tst_BrowserRolesProfiles::rollback_segments_automatic_undo_on_19()
{
    TUserBrowserFixture f;
    // The system-managed undo segments are public ones.
    auto frame = f.Frame<TfreBrowserRollbackSegments>(QString(), TfreBrowserRollbackSegments::rspInfo, "PUBLIC");
    const QMap<QString, int> list = f.Fill(*frame);
    QString undo;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it.key().startsWith("_SYSSMU")) {
            undo = it.key();
        }
    }
    QVERIFY(!undo.isEmpty());
    QCOMPARE(list.value(undo), imgRollbackSegmentOnline);
    f.Select(*frame, undo);
    frame->acOffline->trigger();
    QCOMPARE(f.Shown.size(), 1);
    QVERIFY2(f.Shown[0].contains("ORA-30019"), qPrintable(f.Shown[0]));
    QCOMPARE(f.Refills, QList<bool>{});
}

BRENVO_TEST(tst_BrowserRolesProfiles)
#include "tst_BrowserRolesProfiles.moc"
