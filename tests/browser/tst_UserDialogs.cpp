#include "TestRegistry.h"

#include "ToolDialogTestUtil.h"

#include "browser/ToolUserDialogs.h"
#include "oracle/OracleManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>

namespace
{

// The dialogs work as SYSTEM, who may create users and roles and grant anything.
class TUserDialogFixture : public TToolFixture
{
public:
    TUserDialogFixture()
    {
        Sys = Manager->CreateConnection(QStringLiteral("system"), QStringLiteral("manager"), DatabasePath());
    }
    TConnID Sys = NoConnection;
};

void SetChecked(QListWidget *List, const QStringList &Texts, bool Checked = true)
{
    for (int i = 0; i < List->count(); ++i) {
        if (Texts.contains(List->item(i)->text())) {
            List->item(i)->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
        }
    }
}

void Choose(QComboBox *Combo, const QString &Text)
{
    Combo->setCurrentIndex(Combo->findText(Text));
}

// The fields of a new-user dialog of the tests.
struct TNewUser {
    QString Name;
    QString Ident; // "password", "externally", "globally"
    QString Secret; // password or global name
    QString Profile;
    bool Locked = false;
    bool Expired = false;
    QStringList Roles;
    QStringList Privileges;
};

} // namespace

Q_DECLARE_METATYPE(TNewUser)

namespace
{

void Fill(TfrmToolNewUser &Dialog, const TNewUser &U)
{
    Dialog.edtUserName->setText(U.Name);
    if (U.Ident == QLatin1String("password")) {
        Dialog.rbnByPassword->setChecked(true);
        Dialog.edtPassword->setText(U.Secret);
    } else if (U.Ident == QLatin1String("externally")) {
        Dialog.rbnExternally->setChecked(true);
    } else {
        Dialog.rbnGlobally->setChecked(true);
        Dialog.edtGlobalName->setText(U.Secret);
    }
    Choose(Dialog.cbxProfile, U.Profile);
    Choose(Dialog.cbxDefaultTablespace, QStringLiteral("USERS"));
    Choose(Dialog.cbxTemporaryTablespace, QStringLiteral("TEMP"));
    Dialog.chkAccountLocked->setChecked(U.Locked);
    Dialog.chkPasswordExpired->setChecked(U.Expired);
    SetChecked(Dialog.lbxRoles, U.Roles);
    SetChecked(Dialog.lbxPrivileges, U.Privileges);
}

const QString kUserTail = QStringLiteral("  DEFAULT TABLESPACE USERS\n  TEMPORARY TABLESPACE TEMP;\nREM\nREM Grant roles ...\nREM\n");

} // namespace

class tst_UserDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("QT_QPA_PLATFORM", "offscreen"); }
    void new_user_opening_lists();
    void new_user_proposes_the_database_default_tablespaces();
    void new_user_script_data();
    void new_user_script();
    void new_user_runs_and_logs_in();
    void grant_dialogs_write_differences_data();
    void grant_dialogs_write_differences();
    void grant_dialog_runs_and_unchanged_is_refused();
    void new_role_script_data();
    void new_role_script();
    void new_role_runs();
    void change_password_form_data();
    void change_password_form();
};

void tst_UserDialogs::new_user_opening_lists()
{
    TUserDialogFixture f;
    TfrmToolNewUser dialog(nullptr, f.Sys, QStringLiteral("SYSTEM"), QString());
    QCOMPARE(dialog.windowTitle(), QString("Create a new user"));
    QCOMPARE(dialog.cbxProfile->itemText(0), QString());
    QCOMPARE(dialog.cbxProfile->currentText(), QString("DEFAULT"));
    // Temporary tablespaces only in the temporary list, the others only in the default list.
    QVERIFY(dialog.cbxTemporaryTablespace->findText("TEMP") >= 0);
    QCOMPARE(dialog.cbxDefaultTablespace->findText("TEMP"), -1);
    QVERIFY(dialog.cbxDefaultTablespace->findText("USERS") >= 0);
    QCOMPARE(dialog.cbxTemporaryTablespace->findText("USERS"), -1);
    QVERIFY(!dialog.lbxRoles->findItems("CONNECT", Qt::MatchExactly).isEmpty());
    QVERIFY(!dialog.lbxPrivileges->findItems("CREATE SESSION", Qt::MatchExactly).isEmpty());
    QCOMPARE(dialog.pcMain->tabText(1), QString("Privileges"));
    QCOMPARE(dialog.pcMain->tabText(2), QString("Roles"));
    QVERIFY(UnansweredMessages().isEmpty());
}

// The tablespaces proposed are the database's defaults, not the first of each list: the new
// user can then create tables in its tablespace as the database would have let it.
void tst_UserDialogs::new_user_proposes_the_database_default_tablespaces()
{
    TUserDialogFixture f;
    for (const char *sql : {"create tablespace aaa_data datafile 'aaa_data.dbf' size 1m",
                            "create temporary tablespace aaa_temp tempfile 'aaa_temp.dbf' size 1m"}) {
        f.Exec(QString::fromLatin1(sql), f.Sys);
    }
    {
        TfrmToolNewUser dialog(nullptr, f.Sys, QStringLiteral("SYSTEM"), QString());
        QCOMPARE(dialog.cbxDefaultTablespace->itemText(0), QString("AAA_DATA"));
        QCOMPARE(dialog.cbxDefaultTablespace->currentText(), QString("USERS"));
        QCOMPARE(dialog.cbxTemporaryTablespace->currentText(), QString("TEMP"));
    }
    for (const char *sql : {"create tablespace app_data datafile 'app_data.dbf' size 1m",
                            "alter database default tablespace app_data"}) {
        f.Exec(QString::fromLatin1(sql), f.Sys);
    }
    TfrmToolNewUser dialog(nullptr, f.Sys, QStringLiteral("SYSTEM"), QString());
    QCOMPARE(dialog.cbxDefaultTablespace->currentText(), QString("APP_DATA"));
    QCOMPARE(dialog.cbxTemporaryTablespace->currentText(), QString("TEMP"));
    QVERIFY(UnansweredMessages().isEmpty());
}

void tst_UserDialogs::new_user_script_data()
{
    QTest::addColumn<TNewUser>("user");
    QTest::addColumn<QString>("script");
    const QString head = QStringLiteral("REM Create a new Oracle user ...\nREM\n");
    QTest::newRow("externally, no profile, locked and expired")
        << TNewUser{"ext_user", "externally", "", "", true, true, {}, {}}
        << head + "CREATE USER EXT_USER\n  IDENTIFIED EXTERNALLY\n  ACCOUNT LOCK\n  PASSWORD EXPIRE\n"
               + kUserTail + "REM\nREM Grant privileges ...\nREM";
    QTest::newRow("mixed-case name and password keep their case")
        << TNewUser{"\"Mixed User\"", "password", "Se cret9", "DEFAULT", false, false, {"CONNECT"}, {"CREATE SESSION"}}
        << head + "CREATE USER \"Mixed User\"\n  IDENTIFIED BY \"Se cret9\"\n  PROFILE \"DEFAULT\"\n" + kUserTail
               + "GRANT \"CONNECT\" TO \"Mixed User\";\nREM\nREM Grant privileges ...\nREM\n"
                 "GRANT CREATE SESSION TO \"Mixed User\";";
    QTest::newRow("global name with a quote is a literal")
        << TNewUser{"g1", "globally", "cn=o'neil", "", false, false, {}, {}}
        << head + "CREATE USER G1\n  IDENTIFIED GLOBALLY AS 'cn=o''neil'\n" + kUserTail
               + "REM\nREM Grant privileges ...\nREM";
    QTest::newRow("no name") << TNewUser{"  ", "password", "x", "", false, false, {}, {}}
                             << "<Specify a user name first!>";
    QTest::newRow("name that is no name")
        << TNewUser{"drop user x", "password", "x", "", false, false, {}, {}}
        << "<The name drop user x cannot be used: a name without double quotes starts with a letter "
           "and holds only letters, digits, _, $ and #; write it in double quotes to keep other "
           "characters.>";
    QTest::newRow("no password") << TNewUser{"u1", "password", "", "", false, false, {}, {}}
                                 << "<Specify a password first!>";
    QTest::newRow("password with a double quote")
        << TNewUser{"u1", "password", "a\"b", "", false, false, {}, {}}
        << "<An Oracle password cannot contain a double quote or a NUL character.>";
    QTest::newRow("no global name") << TNewUser{"u1", "globally", " ", "", false, false, {}, {}}
                                    << "<Specify a global identification first!>";
}

void tst_UserDialogs::new_user_script()
{
    QFETCH(TNewUser, user);
    QFETCH(QString, script);
    TUserDialogFixture f;
    TKeywordCase upper(ccUpper);
    TfrmToolNewUser dialog(nullptr, f.Sys, QStringLiteral("SYSTEM"), QString());
    Fill(dialog, user);
    const QString text = ScriptText(dialog);
    if (script.startsWith(QLatin1String("<The name"))) {
        QVERIFY2(text.startsWith(QLatin1String("<The name drop user x cannot be used")), qPrintable(text));
    } else {
        QCOMPARE(text, script);
    }
}

void tst_UserDialogs::new_user_runs_and_logs_in()
{
    TUserDialogFixture f;
    TfrmToolNewUser dialog(nullptr, f.Sys, QStringLiteral("SYSTEM"), QString());
    Fill(dialog, TNewUser{"\"MixedCase\"", "password", "PaSs Word", "DEFAULT", false, false, {"CONNECT"}, {"CREATE SESSION"}});
    // Neither the preview nor the Output page shows the password.
    dialog.pcMain->setCurrentWidget(dialog.tsSource);
    QVERIFY(RunOk(dialog));
    QVERIFY2(UnansweredMessages().isEmpty(), qPrintable(UnansweredMessages().join('\n')));
    QVERIFY(dialog.mmoOutput->toPlainText().contains("User created."));
    QVERIFY(!dialog.mmoOutput->toPlainText().contains("PaSs Word"));
    QCOMPARE(f.Value("select default_tablespace || '/' || temporary_tablespace || '/' || profile "
                     "from dba_users where username = 'MixedCase'", f.Sys),
             QString("USERS/TEMP/DEFAULT"));
    QCOMPARE(f.Value("select count(*) from dba_role_privs where grantee = 'MixedCase' and granted_role = 'CONNECT'", f.Sys),
             QString("1"));
    // The password works as typed, and only so.
    const TConnID login = f.Manager->CreateConnection(QStringLiteral("\"MixedCase\""), QStringLiteral("PaSs Word"), f.DatabasePath());
    QCOMPARE(f.Value("select user from dual", login), QString("MixedCase"));
    bool refused = false;
    try {
        f.Manager->CreateConnection(QStringLiteral("\"MixedCase\""), QStringLiteral("PASS WORD"), f.DatabasePath());
    } catch (const std::exception &) {
        refused = true;
    }
    QVERIFY(refused);
}

void tst_UserDialogs::grant_dialogs_write_differences_data()
{
    QTest::addColumn<bool>("roles");
    QTest::addColumn<QStringList>("check");
    QTest::addColumn<QStringList>("uncheck");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("script");
    QTest::newRow("role granted, held one revoked, in list order")
        << true << QStringList{"DBA"} << QStringList{"RESOURCE"} << false
        << "GRANT DBA TO GR_USER;\nREVOKE \"RESOURCE\" FROM GR_USER;";
    QTest::newRow("admin option only on the new grant")
        << true << QStringList{"DBA", "CONNECT"} << QStringList{} << true
        << "GRANT DBA TO GR_USER WITH ADMIN OPTION;";
    QTest::newRow("privilege granted and revoked")
        << false << QStringList{"CREATE TABLE"} << QStringList{"CREATE SESSION"} << false
        << "REVOKE CREATE SESSION FROM GR_USER;\nGRANT CREATE TABLE TO GR_USER;";
    QTest::newRow("nothing changed") << false << QStringList{"CREATE SESSION"} << QStringList{}
                                     << false << "";
}

void tst_UserDialogs::grant_dialogs_write_differences()
{
    QFETCH(bool, roles);
    QFETCH(QStringList, check);
    QFETCH(QStringList, uncheck);
    QFETCH(bool, admin);
    QFETCH(QString, script);
    TUserDialogFixture f;
    TKeywordCase upper(ccUpper);
    f.Exec("create user GR_USER identified by pw", f.Sys);
    f.Exec("grant CONNECT, RESOURCE to GR_USER", f.Sys);
    f.Exec("grant CREATE SESSION to GR_USER", f.Sys);
    std::unique_ptr<TfrmToolGrantToUser> dialog;
    if (roles) {
        auto *grant = new TfrmToolGrantRoleToUser(nullptr, f.Sys, QStringLiteral("GR_USER"), QString());
        grant->chkAdminOption->setChecked(admin);
        QCOMPARE(grant->windowTitle(), QString("Grant role to user GR_USER"));
        dialog.reset(grant);
        QCOMPARE(dialog->Current(), (QStringList{"CONNECT", "RESOURCE"}));
    } else {
        dialog = std::make_unique<TfrmToolGrantPrivToUser>(nullptr, f.Sys, QStringLiteral("GR_USER"), QString());
        QCOMPARE(dialog->windowTitle(), QString("Grant privileges to user GR_USER"));
        QCOMPARE(dialog->Current(), QStringList{"CREATE SESSION"});
    }
    SetChecked(dialog->lbxGrants, check);
    SetChecked(dialog->lbxGrants, uncheck, false);
    QCOMPARE(ScriptText(*dialog), script);
}

void tst_UserDialogs::grant_dialog_runs_and_unchanged_is_refused()
{
    TUserDialogFixture f;
    f.Exec("create user GR_USER identified by pw", f.Sys);
    f.Exec("grant CONNECT to GR_USER", f.Sys);
    {
        TMessageAnswers answers;
        TfrmToolGrantRoleToUser dialog(nullptr, f.Sys, QStringLiteral("GR_USER"), QString());
        QVERIFY(!RunOk(dialog));
        QCOMPARE(answers.Texts, QStringList{"There is nothing to do!"});
        SetChecked(dialog.lbxGrants, {"CONNECT"}, false);
        SetChecked(dialog.lbxGrants, {"RESOURCE"});
        dialog.chkAdminOption->setChecked(true);
        QVERIFY(RunOk(dialog));
        // Revoked first: the check list is in alphabetical order.
        QCOMPARE(dialog.mmoOutput->toPlainText().simplified(), QString("Revoked. Granted."));
    }
    QCOMPARE(f.Value("select listagg(granted_role || ':' || admin_option, ',') within group (order by granted_role) "
                     "from dba_role_privs where grantee = 'GR_USER'", f.Sys),
             QString("RESOURCE:YES"));
}

void tst_UserDialogs::new_role_script_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ident");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("script");
    QTest::newRow("not identified") << "app_role" << "not" << "" << "CREATE ROLE APP_ROLE\n  NOT IDENTIFIED;";
    QTest::newRow("password keeps its case")
        << "\"Mixed Role\"" << "password" << "MiXed" << "CREATE ROLE \"Mixed Role\"\n  IDENTIFIED BY \"MiXed\";";
    QTest::newRow("externally") << "r1" << "externally" << "" << "CREATE ROLE R1\n  IDENTIFIED EXTERNALLY;";
    QTest::newRow("globally") << "r1" << "globally" << "" << "CREATE ROLE R1\n  IDENTIFIED GLOBALLY;";
    QTest::newRow("no name") << "" << "not" << "" << "<Specify a role name first!>";
    QTest::newRow("no password") << "r1" << "password" << "" << "<Specify a password first!>";
    QTest::newRow("password with a double quote")
        << "r1" << "password" << "x\"y" << "<An Oracle password cannot contain a double quote or a NUL character.>";
}

void tst_UserDialogs::new_role_script()
{
    QFETCH(QString, name);
    QFETCH(QString, ident);
    QFETCH(QString, password);
    QFETCH(QString, script);
    TUserDialogFixture f;
    TKeywordCase upper(ccUpper);
    TfrmToolNewRole dialog(nullptr, f.Sys, QStringLiteral("SYSTEM"), QString());
    QCOMPARE(dialog.windowTitle(), QString("Create a new role"));
    dialog.edtRoleName->setText(name);
    (ident == "password"     ? dialog.rbnByPassword
     : ident == "externally" ? dialog.rbnExternally
     : ident == "globally"   ? dialog.rbnGlobally
                             : dialog.rbnNotIdentified)
        ->setChecked(true);
    dialog.edtPassword->setText(password);
    QCOMPARE(ScriptText(dialog), script);
}

void tst_UserDialogs::new_role_runs()
{
    TUserDialogFixture f;
    TfrmToolNewRole dialog(nullptr, f.Sys, QStringLiteral("SYSTEM"), QString());
    dialog.edtRoleName->setText("\"Pw Role\"");
    dialog.rbnByPassword->setChecked(true);
    dialog.edtPassword->setText("Rp9x");
    QVERIFY(RunOk(dialog));
    QVERIFY(UnansweredMessages().isEmpty());
    QVERIFY(dialog.mmoOutput->toPlainText().contains("Role created."));
    QCOMPARE(f.Value("select password_required from dba_roles where role = 'Pw Role'", f.Sys), QString("YES"));
    // The role is enabled only with its password as typed.
    f.Exec("grant \"Pw Role\" to demo", f.Sys);
    f.Exec("set role \"Pw Role\" identified by \"Rp9x\"");
    QCOMPARE(f.Value("select count(*) from session_roles where role = 'Pw Role'"), QString("1"));
}

void tst_UserDialogs::change_password_form_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("message");
    QTest::newRow("equal") << "New Pw1" << "New Pw1" << "";
    QTest::newRow("differing") << "New Pw1" << "new pw1" << "The passwords don't match!";
    QTest::newRow("empty") << "" << "" << "Specify a password first!";
    QTest::newRow("double quote") << "a\"b" << "a\"b"
                                  << "An Oracle password cannot contain a double quote or a NUL character.";
}

void tst_UserDialogs::change_password_form()
{
    QFETCH(QString, password);
    QFETCH(QString, confirm);
    QFETCH(QString, message);
    TToolFixture f;
    TMessageAnswers answers;
    TfrmChangeUserPassword dialog(nullptr);
    dialog.SetData("SCOTT");
    QCOMPARE(dialog.lblUserName->text(), QString("SCOTT"));
    QCOMPARE(dialog.edtNewPassword->echoMode(), QLineEdit::Password);
    dialog.edtNewPassword->setText(password);
    dialog.edtConfirmPassword->setText(confirm);
    dialog.btnOk->click();
    QCOMPARE(answers.Texts, message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(dialog.result() == QDialog::Accepted, message.isEmpty());
    QCOMPARE(dialog.GetNewPassworded(), password);
}

BRENVO_TEST(tst_UserDialogs)
#include "tst_UserDialogs.moc"
