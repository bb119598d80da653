#include "TestRegistry.h"
#include "UserBrowserTestUtil.h"

#include "browser/BrowserPageControl.h"
#include "browser/BrowserUsers.h"
#include "browser/SourceViewer.h"
#include "browser/ToolStorageDialogs.h"
#include "browser/ToolUserDialogs.h"
#include "core/UnbuiltActions.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace
{

// Users of every account state, with roles, privileges, rights, quotas, objects and proxies.
void MakeUsers(TUserBrowserFixture &F)
{
    for (const char *sql : {
             "create user UB_OPEN identified by pw default tablespace USERS temporary tablespace TEMP "
             "quota unlimited on USERS",
             "create user UB_LOCKED identified by pw account lock",
             "create user UB_EXPIRED identified by pw password expire",
             "create user UB_BOTH identified by pw password expire account lock",
             "grant CONNECT to UB_OPEN with admin option",
             "grant RESOURCE to UB_OPEN",
             "grant CREATE SESSION, CREATE VIEW to UB_OPEN",
             "grant select on DEMO.EMP to UB_OPEN",
             "grant update (DNAME) on DEMO.DEPT to UB_OPEN",
             "create table UB_OPEN.UB_T (a number)",
             "alter user UB_OPEN grant connect through UB_LOCKED",
         }) {
        F.Exec(QString::fromLatin1(sql), F.Sys);
    }
}

} // namespace

class tst_BrowserUsers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void images_of_account_states_data();
    void images_of_account_states();
    void user_list_by_server_version_data();
    void user_list_by_server_version();
    void lock_action_word_follows_status_data();
    void lock_action_word_follows_status();
    void pages_show_the_user();
    void status_and_lock_follow_the_account_with_the_dba_views_setting_off();
    void quota_texts_data();
    void quota_texts();
    void quotas_page();
    void revokes_data();
    void revokes();
    void revoke_answered_no_runs_nothing();
    void grants_open_dialogs_and_reload();
    void change_password_then_login();
    void drop_user();
    void grant_proxy_is_offered_without_operation();
};

void tst_BrowserUsers::images_of_account_states_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("maintained");
    QTest::addColumn<int>("image");
    QTest::newRow("open") << "OPEN" << "N" << -1;
    QTest::newRow("expired") << "EXPIRED" << "N" << -1;
    QTest::newRow("locked") << "LOCKED" << "N" << 164;
    QTest::newRow("expired and locked") << "EXPIRED & LOCKED" << "" << 164;
    QTest::newRow("locked (timed)") << "LOCKED(TIMED)" << "" << 164;
    QTest::newRow("maintained, open") << "OPEN" << "Y" << 206;
    QTest::newRow("maintained, locked") << "EXPIRED & LOCKED" << "Y" << 207;
    QTest::newRow("no columns") << "" << "" << -1;
}

void tst_BrowserUsers::images_of_account_states()
{
    QFETCH(QString, status);
    QFETCH(QString, maintained);
    QFETCH(int, image);
    QCOMPARE(UserListImage(status, maintained), image);
}

void tst_BrowserUsers::user_list_by_server_version_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("images"); // UB_LOCKED, UB_EXPIRED, UB_OPEN, SYS
    QTest::newRow("8.1.7: no account status, no maintained flag") << "8.1.7.0.0" << "-1 -1 -1 -1";
    QTest::newRow("9.2: account status") << "9.2.0.1.0" << "164 -1 -1 -1";
    QTest::newRow("19: status and maintained flag") << "19.3.0.0.0" << "164 -1 -1 206";
}

void tst_BrowserUsers::user_list_by_server_version()
{
    QFETCH(QString, version);
    QFETCH(QString, images);
    TUserBrowserFixture f;
    TVersionDatabase v(version);
    v.Exec("create user UB_LOCKED identified by pw account lock");
    v.Exec("create user UB_EXPIRED identified by pw password expire");
    v.Exec("create user UB_OPEN identified by pw");
    auto frame = f.Frame<TfreBrowserUsers>(QString(), TfreBrowserUsers::upInfo, "SYSTEM", v.Sys);
    const QMap<QString, int> list = f.Fill(*frame);
    QStringList got;
    for (const char *user : {"UB_LOCKED", "UB_EXPIRED", "UB_OPEN", "SYS"}) {
        got << QString::number(list.value(QString::fromLatin1(user), -2));
    }
    QCOMPARE(got.join(' '), images);
    // Without the status the lock action is never checked.
    f.Select(*frame, "UB_LOCKED");
    QVERIFY(frame->acLockUser->isEnabled());
    QCOMPARE(frame->acLockUser->isChecked(), version != "8.1.7.0.0");
}

void tst_BrowserUsers::lock_action_word_follows_status_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("after");
    QTest::newRow("locked user is unlocked") << "UB_LOCKED" << true << "unlock" << "OPEN";
    QTest::newRow("expired and locked user is unlocked") << "UB_BOTH" << true << "unlock" << "EXPIRED";
    QTest::newRow("open user is locked") << "UB_OPEN" << false << "lock" << "LOCKED";
    QTest::newRow("expired user is locked") << "UB_EXPIRED" << false << "lock" << "EXPIRED & LOCKED";
}

void tst_BrowserUsers::lock_action_word_follows_status()
{
    QFETCH(QString, user);
    QFETCH(bool, checked);
    QFETCH(QString, word);
    QFETCH(QString, after);
    TUserBrowserFixture f;
    MakeUsers(f);
    auto frame = f.Frame<TfreBrowserUsers>(user, TfreBrowserUsers::upInfo);
    QCOMPARE(frame->acLockUser->isChecked(), checked);
    frame->acLockUser->trigger();
    QCOMPARE(f.Shown, QStringList{"Are you sure you want to " + word + " this user?"});
    QCOMPARE(f.SysValue("select account_status from dba_users where username = '" + user + "'"), after);
    QCOMPARE(f.Refills, QList<bool>{true});
}

void tst_BrowserUsers::pages_show_the_user()
{
    TUserBrowserFixture f;
    MakeUsers(f);
    auto frame = f.Frame<TfreBrowserUsers>("UB_OPEN", TfreBrowserUsers::upInfo);
    frame->LoadPage(TfreBrowserUsers::upInfo);
    QCOMPARE(frame->lblUserName->text(), QString("UB_OPEN"));
    QVERIFY(frame->lblPassword->text().endsWith(" (encrypted)"));
    QCOMPARE(frame->lblStatus->text(), QString("OPEN"));
    QCOMPARE(frame->lblLockDate->text(), QString());
    QCOMPARE(frame->lblDefaultTablespace->text(), QString("USERS"));
    QCOMPARE(frame->lblTemporaryTablespace->text(), QString("TEMP"));
    QCOMPARE(frame->lblProfile->text(), QString("DEFAULT"));
    QVERIFY2(QDateTime::fromString(frame->lblCreated->text(), "MM/dd/yyyy, hh:mm:ss").isValid(),
             qPrintable(frame->lblCreated->text()));

    const auto page = [&](int Index, QTreeWidget *List) {
        frame->pcMain->setCurrentIndex(Index);
        frame->LoadPage(Index);
        return TUserBrowserFixture::Rows(List);
    };
    QCOMPARE(page(TfreBrowserUsers::upRoles, frame->lvRoles),
             (QStringList{"CONNECT|YES|YES", "RESOURCE|NO|YES"}));
    QCOMPARE(page(TfreBrowserUsers::upPrivileges, frame->lvPrivileges),
             (QStringList{"CREATE SESSION|NO", "CREATE VIEW|NO"}));
    QCOMPARE(page(TfreBrowserUsers::upRights, frame->lvRights),
             (QStringList{"DEMO|EMP||SYSTEM|SELECT|NO", "DEMO|DEPT|DNAME|SYSTEM|UPDATE|NO"}));
    const QStringList objects = page(TfreBrowserUsers::upObjects, frame->lvObjects);
    QCOMPARE(objects.size(), 1);
    QVERIFY2(objects[0].startsWith("UB_T|TABLE||") && objects[0].endsWith("|VALID"), qPrintable(objects[0]));
    QCOMPARE(page(TfreBrowserUsers::upProxies, frame->lvwProxies),
             QStringList{"UB_LOCKED|UB_OPEN|NO|PROXY MAY ACTIVATE ALL CLIENT ROLES||DATABASE"});
    frame->pcMain->setCurrentIndex(TfreBrowserUsers::upResourceGroups);
    frame->LoadPage(TfreBrowserUsers::upResourceGroups);
    QCOMPARE(frame->sbrResourceGroups->lvwResourceGroups->columnCount(), 4);
    QCOMPARE(frame->sbrResourceGroups->ObjectType(), QString("USER"));
    frame->pcMain->setCurrentIndex(TfreBrowserUsers::upSource);
    frame->LoadPage(TfreBrowserUsers::upSource);
    const QString source = frame->svrSource->CodeEditor()->text();
    QVERIFY2(source.contains("CREATE USER") && source.contains("UB_OPEN"), qPrintable(source));
    QVERIFY2(f.Shown.isEmpty(), qPrintable(f.Shown.join('\n')));
}

void tst_BrowserUsers::status_and_lock_follow_the_account_with_the_dba_views_setting_off()
{
    TUserBrowserFixture f;
    MakeUsers(f);
    // SYSTEM, with the setting as it comes: the status is still the account's.
    OracleConfig()->UseDBAViews = false;
    auto frame = f.Frame<TfreBrowserUsers>("UB_OPEN", TfreBrowserUsers::upInfo);
    frame->LoadPage(TfreBrowserUsers::upInfo);
    QCOMPARE(frame->lblStatus->text(), QString("OPEN"));
    QVERIFY(!frame->acLockUser->isChecked());
    QCOMPARE(f.Fill(*frame).value("UB_LOCKED"), 164);
    frame->acLockUser->trigger();
    QCOMPARE(f.Shown, QStringList{"Are you sure you want to lock this user?"});
    // The list refilled keeping the selection: the second press unlocks.
    f.Select(*frame, "UB_OPEN");
    frame->LoadPage(TfreBrowserUsers::upInfo);
    QCOMPARE(frame->lblStatus->text(), QString("LOCKED"));
    QVERIFY(frame->acLockUser->isChecked());
    frame->acLockUser->trigger();
    QCOMPARE(f.Shown.last(), QString("Are you sure you want to unlock this user?"));
    QCOMPARE(f.SysValue("select account_status from dba_users where username = 'UB_OPEN'"),
             QString("OPEN"));
}

void tst_BrowserUsers::quota_texts_data()
{
    QTest::addColumn<QStringList>("row"); // max bytes, max blocks, bytes, blocks
    QTest::addColumn<QString>("texts");
    QTest::newRow("limited") << QStringList{"2097152", "512", "4096", "1"} << "2097152|512|0.2|4096|1";
    QTest::newRow("full") << QStringList{"8192", "2", "8192", "2"} << "8192|2|100.0|8192|2";
    QTest::newRow("unlimited") << QStringList{"-1", "-1", "4096", "1"} << "unlimited|unlimited|n/a|4096|1";
    QTest::newRow("zero maximum") << QStringList{"0", "0", "4096", "1"} << "0|0|n/a|4096|1";
}

void tst_BrowserUsers::quota_texts()
{
    QFETCH(QStringList, row);
    QFETCH(QString, texts);
    QCOMPARE(UserQuotaTexts(row[0], row[1], row[2], row[3]).join('|'), texts);
}

void tst_BrowserUsers::quotas_page()
{
    TUserBrowserFixture f;
    f.Exec("create user UB_Q identified by pw quota unlimited on USERS quota 2M on SYSTEM", f.Sys);
    f.Exec("create table UB_Q.T (a number) tablespace SYSTEM", f.Sys);
    f.Exec("insert into UB_Q.T values (1)", f.Sys);
    f.Exec("commit", f.Sys);
    auto frame = f.Frame<TfreBrowserUsers>("UB_Q", TfreBrowserUsers::upQuotas);
    frame->LoadPage(TfreBrowserUsers::upQuotas);
    QStringList rows = TUserBrowserFixture::Rows(frame->lvQuotas);
    rows.sort();
    QVERIFY2(rows.size() == 2, qPrintable(rows.join('\n')));
    const QStringList system = rows[0].split('|');
    QCOMPARE(system.mid(0, 3),
             (QStringList{"SYSTEM", "2097152",
                          f.SysValue("select max_blocks from dba_ts_quotas where username = 'UB_Q' and tablespace_name = 'SYSTEM'")}));
    QVERIFY(system[4].toDouble() > 0);
    QCOMPARE(system[3], QString::number(system[4].toDouble() / 2097152 * 100, 'f', 1));
    QVERIFY2(rows[1].startsWith("USERS|unlimited|unlimited|n/a|"), qPrintable(rows[1]));

    // Set quota opens the quota dialog on the user; its run shows on the reloaded page.
    QVERIFY(frame->acSetQuota->isEnabled());
    QString user;
    f.OnDialog = [&user](QDialog *Dialog) {
        if (auto *quota = qobject_cast<TfrmToolSetQuota *>(Dialog)) {
            user = quota->cbbUser->currentText();
            quota->SetTablespace(QStringLiteral("SYSTEM"));
            quota->edtQuota->setValue(3);
            quota->cbbQuotaUnit->setCurrentIndex(quota->cbbQuotaUnit->findText(QStringLiteral("M")));
            quota->btnOk->click();
        }
    };
    frame->acSetQuota->trigger();
    f.OnDialog = {};
    QCOMPARE(user, QStringLiteral("UB_Q"));
    rows = TUserBrowserFixture::Rows(frame->lvQuotas);
    rows.sort();
    QVERIFY2(rows[0].startsWith("SYSTEM|3145728|"), qPrintable(rows.join('\n')));
}

void tst_BrowserUsers::revokes_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("remaining");
    QTest::newRow("role") << int(TfreBrowserUsers::upRoles) << "RESOURCE|"
                          << "Are you sure you want to revoke this role?"
                          << "select count(*) from dba_role_privs where grantee = 'UB_OPEN'" << "1";
    QTest::newRow("privilege") << int(TfreBrowserUsers::upPrivileges) << "CREATE VIEW|"
                               << "Are you sure you want to revoke this privilege?"
                               << "select count(*) from dba_sys_privs where grantee = 'UB_OPEN'" << "1";
    QTest::newRow("object right") << int(TfreBrowserUsers::upRights) << "DEMO|EMP|"
                                  << "Are you sure you want to revoke this right?"
                                  << "select count(*) from dba_tab_privs where grantee = 'UB_OPEN'" << "0";
    // A column right goes for the whole object: the column is no part of the statement.
    QTest::newRow("column right") << int(TfreBrowserUsers::upRights) << "DEMO|DEPT|DNAME|"
                                  << "Are you sure you want to revoke this right?"
                                  << "select count(*) from dba_col_privs where grantee = 'UB_OPEN'" << "0";
    QTest::newRow("proxy") << int(TfreBrowserUsers::upProxies) << "UB_LOCKED|UB_OPEN|"
                           << "Are you sure you want to revoke this proxy?"
                           << "select count(*) from dba_proxies where client = 'UB_OPEN'" << "0";
}

void tst_BrowserUsers::revokes()
{
    QFETCH(int, page);
    QFETCH(QString, row);
    QFETCH(QString, question);
    QFETCH(QString, check);
    QFETCH(QString, remaining);
    TUserBrowserFixture f;
    MakeUsers(f);
    auto frame = f.Frame<TfreBrowserUsers>("UB_OPEN", page);
    frame->LoadPage(page);
    QAction *revoke = page == TfreBrowserUsers::upRoles        ? frame->acRoleRevoke
                      : page == TfreBrowserUsers::upPrivileges ? frame->acPrivRevoke
                      : page == TfreBrowserUsers::upRights     ? frame->acRightRevoke
                                                               : frame->acRevokeProxy;
    QTreeWidget *list = page == TfreBrowserUsers::upRoles        ? frame->lvRoles
                        : page == TfreBrowserUsers::upPrivileges ? frame->lvPrivileges
                        : page == TfreBrowserUsers::upRights     ? frame->lvRights
                                                                 : frame->lvwProxies;
    QVERIFY(!revoke->isEnabled());
    QVERIFY(TUserBrowserFixture::SelectRow(list, row));
    QVERIFY(revoke->isEnabled());
    const int before = list->topLevelItemCount();
    revoke->trigger();
    QCOMPARE(f.Shown, QStringList{question});
    QCOMPARE(f.SysValue(check), remaining);
    // The page shows the change.
    QCOMPARE(list->topLevelItemCount(), before - 1);
    QVERIFY(!TUserBrowserFixture::SelectRow(list, row));
}

void tst_BrowserUsers::revoke_answered_no_runs_nothing()
{
    TUserBrowserFixture f;
    MakeUsers(f);
    f.ConfirmYes = false;
    auto frame = f.Frame<TfreBrowserUsers>("UB_OPEN", TfreBrowserUsers::upRoles);
    frame->LoadPage(TfreBrowserUsers::upRoles);
    QVERIFY(TUserBrowserFixture::SelectRow(frame->lvRoles, "RESOURCE|"));
    frame->acRoleRevoke->trigger();
    QCOMPARE(f.Shown, QStringList{"Are you sure you want to revoke this role?"});
    QCOMPARE(f.SysValue("select count(*) from dba_role_privs where grantee = 'UB_OPEN'"), QString("2"));
}

void tst_BrowserUsers::grants_open_dialogs_and_reload()
{
    TUserBrowserFixture f;
    MakeUsers(f);
    auto frame = f.Frame<TfreBrowserUsers>("UB_OPEN", TfreBrowserUsers::upRoles);
    frame->LoadPage(TfreBrowserUsers::upRoles);
    f.OnDialog = [](QDialog *Dialog) {
        if (auto *grant = qobject_cast<TfrmToolGrantRoleToUser *>(Dialog)) {
            for (QListWidgetItem *item : grant->lbxGrants->findItems("DBA", Qt::MatchExactly)) {
                item->setCheckState(Qt::Checked);
            }
            grant->btnOk->click();
        } else if (auto *grant = qobject_cast<TfrmToolGrantPrivToUser *>(Dialog)) {
            for (QListWidgetItem *item : grant->lbxGrants->findItems("CREATE TABLE", Qt::MatchExactly)) {
                item->setCheckState(Qt::Checked);
            }
            grant->btnOk->click();
        } else {
            Dialog->reject();
        }
    };
    frame->acRoleGrant->trigger();
    QVERIFY(TUserBrowserFixture::Rows(frame->lvRoles).contains("DBA|NO|YES"));
    frame->pcMain->setCurrentIndex(TfreBrowserUsers::upPrivileges);
    frame->LoadPage(TfreBrowserUsers::upPrivileges);
    frame->acPrivGrant->trigger();
    QVERIFY(TUserBrowserFixture::Rows(frame->lvPrivileges).contains("CREATE TABLE|NO"));
    // The rights dialog opens for the user; cancelled, it changes nothing.
    frame->acRightGrant->trigger();
    frame->acNewUser->trigger();
    QCOMPARE(f.Shown, (QStringList{"Grant role to user UB_OPEN", "Grant privileges to user UB_OPEN",
                                   "Grant rights on object", "Create a new user"}));
    QCOMPARE(f.Refills, QList<bool>{});
}

void tst_BrowserUsers::change_password_then_login()
{
    TUserBrowserFixture f;
    f.Exec("create user \"Mixed Pw\" identified by old", f.Sys);
    f.Exec("grant create session to \"Mixed Pw\"", f.Sys);
    auto frame = f.Frame<TfreBrowserUsers>("Mixed Pw", TfreBrowserUsers::upInfo);
    QStringList seen;
    TSQLMonitor *monitor =
        f.Manager->RegisterSQLMonitor(f.Sys, [&seen](TConnID, const QStringList &SQL) { seen << SQL; });
    f.OnDialog = [](QDialog *Dialog) {
        auto *form = qobject_cast<TfrmChangeUserPassword *>(Dialog);
        QVERIFY(form);
        QCOMPARE(form->lblUserName->text(), QString("Mixed Pw"));
        form->edtNewPassword->setText("NeW Pw 7");
        form->edtConfirmPassword->setText("NeW Pw 7");
        form->btnOk->click();
    };
    frame->acnChangeUserPassword->trigger();
    f.Manager->UnRegisterSQLMonitor(monitor);
    QVERIFY(seen.join('\n').contains("identified by", Qt::CaseInsensitive));
    QCOMPARE(f.Shown, QStringList{"Change password"});
    QVERIFY(!seen.join('\n').contains("NeW Pw 7"));
    const TConnID login = f.Manager->CreateConnection("\"Mixed Pw\"", "NeW Pw 7", f.DatabasePath());
    QCOMPARE(f.Value("select user from dual", login), QString("Mixed Pw"));
    QCOMPARE(f.Refills, QList<bool>{});
}

void tst_BrowserUsers::drop_user()
{
    TUserBrowserFixture f;
    MakeUsers(f);
    auto frame = f.Frame<TfreBrowserUsers>("UB_OPEN", TfreBrowserUsers::upInfo);
    frame->acDropUser->trigger();
    QCOMPARE(f.Shown, QStringList{"Are you sure you want to drop this user?"});
    QCOMPARE(f.SysValue("select count(*) from dba_users where username = 'UB_OPEN'"), QString("0"));
    QCOMPARE(f.Refills, QList<bool>{false});
}

void tst_BrowserUsers::grant_proxy_is_offered_without_operation()
{
    TUserBrowserFixture f;
    MakeUsers(f);
    auto frame = f.Frame<TfreBrowserUsers>("UB_OPEN", TfreBrowserUsers::upProxies);
    QCOMPARE(frame->acGrantProxy->text(), QString("Grant proxy ..."));
    QVERIFY(!frame->acGrantProxy->isEnabled());
    QVERIFY(frame->acGrantProxy->toolTip().contains("no operation"));
    QVERIFY(!IsUnbuiltAction(frame->acGrantProxy));
}

BRENVO_TEST(tst_BrowserUsers)
#include "tst_BrowserUsers.moc"
