#include "OracleManagerTestUtil.h"
#include "TestRegistry.h"

#include "core/DialogManager.h"
#include "oracle/SettingsOracleConnection.h"
#include "dac/OraDriver.h"
#include "oracle/ConnectionDialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>

namespace
{

class TConnDlgTestDialogs : public TDialogManagerSeam
{
public:
    void ShowMessage(QWidget *, const QString &) override {}
    QMessageBox::StandardButton Confirm(QWidget *, const QString &,
                                        QMessageBox::StandardButtons) override
    {
        return QMessageBox::Yes;
    }
    void ShowError(QWidget *, const QString &text) override { Errors.append(text); }
    static inline QStringList Errors;
};

} // namespace

class tst_ConnectionDialogs : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        TConnDlgTestDialogs::Errors.clear();
        TSeam<TDialogManagerSeam>::SetFactory(
            [] { return std::make_unique<TConnDlgTestDialogs>(); });
        FreeDialogManager();
    }
    void cleanup()
    {
        TDialogManager::SetModalHook({});
        TfreSettingsOracleConnection::SetManagementPasswordDialog({});
        SetQueryFactoryConnectionInfo(nullptr);
        FManager.reset();
        FDb.reset();
        TSeam<TDialogManagerSeam>::SetFactory({});
        FreeDialogManager();
    }

    void composer_checks_and_builds_the_string_data()
    {
        QTest::addColumn<QString>("Host");
        QTest::addColumn<int>("Port");
        QTest::addColumn<bool>("UseSID");
        QTest::addColumn<QString>("SID");
        QTest::addColumn<QString>("Service");
        QTest::addColumn<QString>("Expected"); // the string, or the error
        QTest::newRow("service name") << "dbhost" << 1522 << false << "" << "orclpdb"
                                      << "dbhost:1522:sn=orclpdb";
        QTest::newRow("SID trimmed, host kept") << "dbhost " << 1521 << true << " ORCL " << ""
                                                << "dbhost :1521:sid=ORCL";
        QTest::newRow("no host") << "" << 1521 << true << "ORCL" << ""
                                 << "No server hostname has been specified";
        QTest::newRow("blank SID") << "h" << 1521 << true << "  " << "svc"
                                   << "No database SID has been specified";
        QTest::newRow("blank service") << "h" << 1521 << false << "SID" << " "
                                       << "No database service name has been specified";
    }
    void composer_checks_and_builds_the_string()
    {
        QFETCH(QString, Host);
        QFETCH(int, Port);
        QFETCH(bool, UseSID);
        QFETCH(QString, SID);
        QFETCH(QString, Service);
        QFETCH(QString, Expected);
        TfrmComposeDirectModeConnectionString dialog;
        QCOMPARE(dialog.setPortNumber->value(), 1521);
        QVERIFY(dialog.rbnDatabaseSID->isChecked());
        dialog.show();
        dialog.edtHostName->setText(Host);
        dialog.setPortNumber->setValue(Port);
        (UseSID ? dialog.rbnDatabaseSID : dialog.rbnDatabaseServiceName)->setChecked(true);
        dialog.edtDatabaseSID->setText(SID);
        dialog.edtDatabaseServiceName->setText(Service);
        dialog.btnOk->click();
        if (Expected.contains(u':')) {
            QVERIFY(TConnDlgTestDialogs::Errors.isEmpty());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(dialog.ConnectionString(), Expected);
        } else {
            QCOMPARE(TConnDlgTestDialogs::Errors, QStringList{Expected});
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.edtHostName->text(), Host);
        }
    }

    void help_dialog_takes_the_composed_string()
    {
        TfrmHelpConnectionDirectMode help;
        help.SetConnectionString(QStringLiteral("old"));
        TDialogManager::SetModalHook([](QDialog *d) {
            QTimer::singleShot(0, d, [d] {
                d->findChild<QLineEdit *>(QStringLiteral("edtHostName"))
                    ->setText(QStringLiteral("srv"));
                d->findChild<QLineEdit *>(QStringLiteral("edtDatabaseSID"))
                    ->setText(QStringLiteral("XE"));
                d->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
            });
        });
        help.btnCompose->click();
        QCOMPARE(help.edtConnectionString->text(), QStringLiteral("srv:1521:sid=XE"));
        QCOMPARE(help.ConnectionString(), QStringLiteral("srv:1521:sid=XE"));
    }

    void management_password_checks_data()
    {
        QTest::addColumn<QString>("Current");
        QTest::addColumn<QStringList>("Typed"); // old, new, again
        QTest::addColumn<QString>("Expected");  // the new password, or the error
        QTest::addColumn<bool>("Accepted");
        QTest::newRow("first password") << "" << QStringList{"", "Geh\u00e9im", "Geh\u00e9im"}
                                        << "Geh\u00e9im" << true;
        QTest::newRow("first needs empty old") << "" << QStringList{"x", "a", "a"}
                                               << "The old password is not correct!" << false;
        QTest::newRow("old is case sensitive") << "Secret" << QStringList{"secret", "a", "a"}
                                               << "The old password is not correct!" << false;
        QTest::newRow("mismatch") << "Secret" << QStringList{"Secret", "a", "b"}
                                  << "First and second entry of the new password do not match!"
                                  << false;
        QTest::newRow("empty removes") << "Secret" << QStringList{"Secret", "", ""} << ""
                                       << true;
    }
    void management_password_checks()
    {
        QFETCH(QString, Current);
        QFETCH(QStringList, Typed);
        QFETCH(QString, Expected);
        QFETCH(bool, Accepted);
        TfrmSetManagementPassword dialog;
        dialog.FManagementPassword = Current;
        dialog.show();
        dialog.edtOldPassword->setText(Typed[0]);
        dialog.edtNewPassword->setText(Typed[1]);
        dialog.edtCheckNewPassword->setText(Typed[2]);
        QCOMPARE(dialog.edtNewPassword->echoMode(), QLineEdit::Password);
        dialog.btnOk->click();
        if (Accepted) {
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(dialog.FManagementPassword, Expected);
        } else {
            QCOMPARE(TConnDlgTestDialogs::Errors, QStringList{Expected});
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.FManagementPassword, Current);
        }
    }

    void settings_page_uses_the_management_password_dialog()
    {
        RegisterManagementPasswordDialog();
        TfreSettingsOracleConnection page;
        page.LoadSettings();
        TDialogManager::SetModalHook([](QDialog *d) {
            QVERIFY(qobject_cast<TfrmSetManagementPassword *>(d));
            QTimer::singleShot(0, d, [d] {
                auto *dialog = static_cast<TfrmSetManagementPassword *>(d);
                dialog->edtOldPassword->setText(dialog->FManagementPassword);
                dialog->edtNewPassword->setText(QStringLiteral("n\u00e9u"));
                dialog->edtCheckNewPassword->setText(QStringLiteral("n\u00e9u"));
                dialog->btnOk->click();
            });
        });
        page.btnSetManagementPassword->click();
        QCOMPARE(page.ManagementPassword(), QStringLiteral("n\u00e9u"));
    }

    void enter_password_shows_its_description()
    {
        TfrmEnterPassword dialog(nullptr, QStringLiteral("Management password"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Enter password"));
        QCOMPARE(dialog.lblDescription->text(), QStringLiteral("Management password"));
        QCOMPARE(dialog.edtPassword->echoMode(), QLineEdit::Password);
    }

    void session_chooser_lists_and_checks_connections()
    {
        StartManager();
        const TConnID first = Demo();
        const TConnID second = FManager->CreateConnection(
            QStringLiteral("system"), QStringLiteral("manager"), FDb->Path(), ocaNormal, false,
            QString(), QColor(Qt::darkBlue));
        TfrmSelectSession chooser;
        QCOMPARE(chooser.lbxSessions->count(), 2);
        QVERIFY(chooser.lbxSessions->item(0)->text().startsWith(QStringLiteral("demo@")));
        QVERIFY(!chooser.lbxSessions->item(0)->data(Qt::BackgroundRole).isValid());
        QCOMPARE(chooser.lbxSessions->item(1)->data(Qt::BackgroundRole).value<QColor>(),
                 QColor(Qt::darkBlue));
        chooser.show();
        QCOMPARE(chooser.windowTitle(), QStringLiteral("Select connection(s)"));

        // OK needs a focused item.
        chooser.btnOk->click();
        QVERIFY(chooser.isVisible());
        chooser.lbxSessions->item(0)->setCheckState(Qt::Checked);
        chooser.lbxSessions->item(1)->setCheckState(Qt::Checked);
        QCOMPARE(chooser.SelectedCount(), 2);
        QCOMPARE(chooser.GetSelectedConnection(1), second);
        QCOMPARE(chooser.GetSelectedConnection(2), NoConnection);

        // Single choice keeps the focused item only.
        TfrmSelectSession single;
        single.FMultiSelect = false;
        single.show();
        QCOMPARE(single.windowTitle(), QStringLiteral("Select connection"));
        single.SetSelectedConnection(first);
        single.lbxSessions->setCurrentRow(1);
        single.lbxSessions->item(1)->setCheckState(Qt::Checked);
        QCOMPARE(single.SelectedCount(), 1);
        QCOMPARE(single.GetSelectedConnection(0), second);
        single.btnOk->click();
        QCOMPARE(single.result(), int(QDialog::Accepted));
    }

    void a_ticked_box_is_chosen_by_ok_data()
    {
        QTest::addColumn<bool>("multiSelect");
        QTest::newRow("several") << true;
        QTest::newRow("one") << false;
    }
    void a_ticked_box_is_chosen_by_ok()
    {
        QFETCH(bool, multiSelect);
        StartManager();
        const TConnID first = Demo();
        const TConnID second = FManager->CreateConnection(
            QStringLiteral("system"), QStringLiteral("manager"), FDb->Path());
        TfrmSelectSession chooser;
        chooser.FMultiSelect = multiSelect;
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        QListWidget *list = chooser.lbxSessions;
        // The mouse on the check box of an item, as a user ticks it.
        const auto clickBox = [list](int row) {
            QStyleOptionViewItem option;
            option.initFrom(list);
            option.rect = list->visualItemRect(list->item(row));
            option.features = QStyleOptionViewItem::HasCheckIndicator |
                              QStyleOptionViewItem::HasDisplay;
            option.text = list->item(row)->text();
            const QRect box = list->style()->subElementRect(
                QStyle::SE_ItemViewItemCheckIndicator, &option, list);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
        };
        if (multiSelect) {
            // Nothing focused in the list: the focus is on the buttons.
            chooser.btnOk->setFocus();
            list->setCurrentItem(nullptr);
        } else {
            // Another connection chosen before: the one ticked last is the choice.
            chooser.SetSelectedConnection(first);
        }
        clickBox(1);
        QCOMPARE(list->item(1)->checkState(), Qt::Checked);
        QCOMPARE(chooser.SelectedCount(), 1);
        chooser.btnOk->click();
        QCOMPARE(chooser.result(), int(QDialog::Accepted));
        QCOMPARE(chooser.GetSelectedConnection(0), second);
    }

    void password_change_checks_runs_masked_and_takes_effect()
    {
        StartManager();
        const TConnID id = Demo();
        QStringList monitored;
        FManager->RegisterSQLMonitor(-1, [&monitored](TConnID, const QStringList &sql) {
            monitored.append(sql.join(u'\n'));
        });
        TfrmChangeConnectionPassword dialog(nullptr, id);
        QCOMPARE(dialog.FUserName, QStringLiteral("DEMO"));
        QVERIFY(dialog.lblConnectionDescription->text().startsWith(QStringLiteral("demo@")));
        dialog.show();

        struct TCase {
            QString Current, New, Again, Error;
        };
        const QList<TCase> refused = {
            {"", "n", "n", "The current password cannot be empty!"},
            {"demo", "", "", "The new password cannot be empty!"},
            {"demo", "abc", "abC", "The new password does not match the second password!"},
            {"demo", "a\"b", "a\"b",
             "An Oracle password cannot contain a double quote (\"). Choose another password."},
        };
        for (const TCase &c : refused) {
            TConnDlgTestDialogs::Errors.clear();
            dialog.edtCurrentPassword->setText(c.Current);
            dialog.edtNewPassword->setText(c.New);
            dialog.edtValidateNewPassword->setText(c.Again);
            dialog.btnOk->click();
            QCOMPARE(TConnDlgTestDialogs::Errors, QStringList{c.Error});
            QVERIFY(dialog.isVisible());
        }
        QVERIFY(monitored.isEmpty());

        // A wrong current password is Oracle's error; the dialog stays open.
        const QString newPassword = QStringLiteral("N\u00e9w pass \u20ac");
        TConnDlgTestDialogs::Errors.clear();
        dialog.edtCurrentPassword->setText(QStringLiteral("nope"));
        dialog.edtNewPassword->setText(newPassword);
        dialog.edtValidateNewPassword->setText(newPassword);
        dialog.btnOk->click();
        QCOMPARE(TConnDlgTestDialogs::Errors.size(), 1);
        QVERIFY2(TConnDlgTestDialogs::Errors[0].startsWith(QStringLiteral("ORA-")),
                 qPrintable(TConnDlgTestDialogs::Errors[0]));
        QVERIFY(dialog.isVisible());

        TConnDlgTestDialogs::Errors.clear();
        monitored.clear();
        dialog.edtCurrentPassword->setText(QStringLiteral("demo"));
        dialog.btnOk->click();
        QCOMPARE(TConnDlgTestDialogs::Errors, QStringList());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(monitored.size(), 1);
        QVERIFY(monitored[0].startsWith(QStringLiteral("alter user ")) ||
                monitored[0].startsWith(QStringLiteral("ALTER USER ")));
        QVERIFY(!monitored[0].contains(newPassword));
        QVERIFY(!monitored[0].contains(QStringLiteral("\"demo\"")));
        QCOMPARE(FManager->GetPassword(id), newPassword);
        // The new password logs in; the old one no longer does.
        QVERIFY(FManager->CreateConnection(QStringLiteral("demo"), newPassword, FDb->Path()) > 0);
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 FManager->CreateConnection(QStringLiteral("demo"),
                                                            QStringLiteral("demo"), FDb->Path()));
    }

private:
    void StartManager()
    {
        FDb = std::make_unique<TManagerTestDatabase>();
        FManager = NewTestOracleManager();
    }
    TConnID Demo()
    {
        return FManager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"),
                                          FDb->Path());
    }

    std::unique_ptr<TManagerTestDatabase> FDb;
    std::unique_ptr<TOracleManager> FManager;
};

BRENVO_TEST(tst_ConnectionDialogs)
#include "tst_ConnectionDialogs.moc"
