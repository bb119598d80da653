#include "TestRegistry.h"

#include "../oracle/ConnectionTestUtil.h"
#include "../oracle/OracleManagerTestUtil.h"

#include "core/FrameConfig.h"
#include "dac/OraDriver.h"
#include "oracle/ProjectConnection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class tst_ProjectConnection : public QObject
{
    Q_OBJECT

private:
    TConnectionModalScript FScript;

private slots:
    void init()
    {
        FScript = TConnectionModalScript();
        FScript.Install();
    }
    void cleanup() { TConnectionModalScript::Uninstall(); }

    void fields_and_properties()
    {
        OracleConfig()->RememberPasswords = false;
        {
            TfrmProjectConnection form(nullptr, false);
            QVERIFY(!form.findChild<QCheckBox *>("chkRememberPassword")->isChecked());
        }
        OracleConfig()->RememberPasswords = true;
        TfrmProjectConnection form(nullptr, false);
        QCOMPARE(form.windowTitle(), QStringLiteral("Database connection"));
        auto *connectAs = form.findChild<QComboBox *>("cbbConnectAs");
        QCOMPARE(connectAs->count(), 7);
        QCOMPARE(connectAs->itemText(0), QStringLiteral("Normal"));
        QCOMPARE(connectAs->itemText(6), QStringLiteral("SYSKM"));
        QCOMPARE(form.ConnectAs(), ocaNormal);
        QCOMPARE(form.ConnectionColor(), clNone);
        auto *remember = form.findChild<QCheckBox *>("chkRememberPassword");
        QVERIFY(remember->isChecked());
        form.findChild<QLineEdit *>("edtUserName")->setText("  scott ");
        form.findChild<QLineEdit *>("edtPassword")->setText(" tiger ");
        form.findChild<QLineEdit *>("edtDescription")->setText(" Prod ");
        QCOMPARE(form.UserName(), QStringLiteral("scott"));
        QCOMPARE(form.Description(), QStringLiteral("Prod"));
        QCOMPARE(form.Password(), QStringLiteral(" tiger ")); // passwords keep their blanks
        remember->setChecked(false);
        QVERIFY(form.Password().isEmpty());
        form.SetConnectAs(ocaSysASM);
        QCOMPARE(connectAs->currentText(), QStringLiteral("SYSASM"));
        form.SetConnectionColor(clRed);
        QCOMPARE(form.ConnectionColor(), clRed);
        form.SetDatabaseName("ORCL");
        QCOMPARE(form.findChild<QComboBox *>("cbbDatabase")->currentText(), QStringLiteral("ORCL"));
    }

    void ok_checks_the_name_only_when_required_data()
    {
        QTest::addColumn<bool>("required");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("required, blank") << true << "   " << false;
        QTest::newRow("required, named") << true << "Prod" << true;
        QTest::newRow("not required, blank") << false << "" << true;
    }
    void ok_checks_the_name_only_when_required()
    {
        QFETCH(bool, required);
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        TfrmProjectConnection form(nullptr, required);
        form.show();
        form.findChild<QLineEdit *>("edtDescription")->setText(name);
        form.findChild<QPushButton *>("btnOk")->click();
        QCOMPARE(form.isVisible(), !accepted);
        QCOMPARE(form.result(), accepted ? int(QDialog::Accepted) : 0);
        QCOMPARE(FScript.Shown.contains("You must specify a name for the connection"), !accepted);
        QCOMPARE(form.findChild<QLineEdit *>("edtDescription")->text(), name);
    }

    void test_connection_reports_and_ends_its_connection()
    {
        TManagerTestDatabase db;
        TOracleManager manager;
        manager.SetWaitWindowDelay(600000);
        TfrmProjectConnection form(nullptr, true);
        form.show();
        form.SetDatabaseName(db.Path());
        form.SetUserName("demo");
        form.findChild<QLineEdit *>("edtPassword")->setText("demo");
        // The typed password is used even when it is not to be remembered.
        form.SetRememberPassword(false);
        form.findChild<QPushButton *>("btnTestConnection")->click();
        QCOMPARE(FScript.Shown.value(0), QStringLiteral("Connected successful!"));
        QCOMPARE(manager.ConnectionCount(), 0);

        form.findChild<QLineEdit *>("edtPassword")->setText("wrong");
        form.findChild<QPushButton *>("btnTestConnection")->click();
        QCOMPARE(FScript.Shown.size(), 2);
        QVERIFY2(FScript.Shown.at(1).startsWith("Connection failed:\n\nORA-"),
                 qPrintable(FScript.Shown.at(1)));
        QCOMPARE(manager.ConnectionCount(), 0);
        QVERIFY(form.isVisible());
        QCOMPARE(form.UserName(), QStringLiteral("demo"));
    }
};

BRENVO_TEST(tst_ProjectConnection)
#include "tst_ProjectConnection.moc"
