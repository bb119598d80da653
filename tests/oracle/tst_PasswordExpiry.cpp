#include "TestRegistry.h"

#include "OracleManagerTestUtil.h"

#include "core/DialogManager.h"
#include "core/FrameConfig.h"
#include "dac/OraDriver.h"
#include "oracle/PasswordExpiry.h"
#include "oracle/QueryFactory.h"

#include <QCommandLinkButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace
{

class TExpiryTestDialogs : public TDialogManagerSeam
{
public:
    void ShowMessage(QWidget *, const QString &text) override { Messages.append(text); }
    void ShowError(QWidget *, const QString &text) override { Messages.append(text); }
    static inline QStringList Messages;
};

} // namespace

class tst_PasswordExpiry : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void dialog_texts_and_answers_data();
    void dialog_texts_and_answers();
    void expiry_text_rounds_halves_to_even_data();
    void expiry_text_rounds_halves_to_even();
    void new_connection_is_warned_of_an_expiring_password_data();
    void new_connection_is_warned_of_an_expiring_password();

private:
    std::unique_ptr<TManagerTestDatabase> FDb;
    std::unique_ptr<TOracleManager> FManager;
    bool FWarn = true;
    double FWarnDays = 14;
};

void tst_PasswordExpiry::init()
{
    TExpiryTestDialogs::Messages.clear();
    TSeam<TDialogManagerSeam>::SetFactory([] { return std::make_unique<TExpiryTestDialogs>(); });
    FreeDialogManager();
    FWarn = OracleConfig()->WarnPasswordExpiration;
    FWarnDays = OracleConfig()->WarnPasswordExpirationDays;
}

void tst_PasswordExpiry::cleanup()
{
    TDialogManager::SetModalHook({});
    OracleConfig()->WarnPasswordExpiration = FWarn;
    OracleConfig()->WarnPasswordExpirationDays = FWarnDays;
    SetQueryFactoryConnectionInfo(nullptr);
    FManager.reset();
    FDb.reset();
    TSeam<TDialogManagerSeam>::SetFactory({});
    FreeDialogManager();
}

void tst_PasswordExpiry::dialog_texts_and_answers_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::newRow("change") << "btnChangePassword" << 100;
    QTest::newRow("remind me later") << "btnRemindLater" << 101;
    QTest::newRow("cancel") << "btnCancel" << int(QDialog::Rejected);
}

void tst_PasswordExpiry::dialog_texts_and_answers()
{
    QFETCH(QString, button);
    QFETCH(int, result);
    TPasswordExpiryDialog dialog;
    dialog.SetExpandedText(QStringLiteral("Your password will expire in 3 days"));
    QCOMPARE(dialog.objectName(), QStringLiteral("tdgPasswordExpiry"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("You should change your password"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lblTitle"))->text(),
             QStringLiteral("You should change your password"));
    QCOMPARE(dialog.findChild<QCommandLinkButton *>(QStringLiteral("btnChangePassword"))->text(),
             QStringLiteral("Let me change my password"));
    QCOMPARE(dialog.findChild<QCommandLinkButton *>(QStringLiteral("btnRemindLater"))->text(),
             QStringLiteral("Remind me later"));
    QVERIFY(!dialog.findChild<QLabel *>(QStringLiteral("lblIcon"))->pixmap().isNull());

    QTimer::singleShot(0, &dialog, [&dialog, button] {
        // The expanded text is folded away until asked for.
        auto *text = dialog.findChild<QLabel *>(QStringLiteral("lblExpandedText"));
        QVERIFY(!text->isVisible());
        dialog.findChild<QToolButton *>(QStringLiteral("btnDetails"))->click();
        QVERIFY(text->isVisible());
        QCOMPARE(text->text(), QStringLiteral("Your password will expire in 3 days"));
        QTest::mouseClick(dialog.findChild<QAbstractButton *>(button), Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), result);
}

void tst_PasswordExpiry::expiry_text_rounds_halves_to_even_data()
{
    QTest::addColumn<double>("days");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 3.0 << "Your password will expire in 3 days";
    QTest::newRow("up") << 2.6 << "Your password will expire in 3 days";
    QTest::newRow("half down to even") << 2.5 << "Your password will expire in 2 days";
    QTest::newRow("half up to even") << 3.5 << "Your password will expire in 4 days";
    QTest::newRow("just past the expiry") << -0.0001 << "Your password will expire in 0 days";
}

void tst_PasswordExpiry::expiry_text_rounds_halves_to_even()
{
    QFETCH(double, days);
    QFETCH(QString, text);
    QCOMPARE(PasswordExpiryText(days), text);
}

void tst_PasswordExpiry::new_connection_is_warned_of_an_expiring_password_data()
{
    QTest::addColumn<bool>("warn");
    QTest::addColumn<bool>("expire");
    QTest::addColumn<double>("warnDays");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("dialogs");
    QTest::addColumn<QStringList>("messages");
    const QString warning = QStringLiteral("tdgPasswordExpiry");
    const QString change = QStringLiteral("frmChangeConnectionPassword");
    QTest::newRow("changed now") << true << true << 14.0 << "btnChangePassword"
                                 << QStringList{warning, change}
                                 << QStringList{"Your password has been changed"};
    QTest::newRow("remind me later")
        << true << true << 14.0 << "btnRemindLater" << QStringList{warning} << QStringList{};
    QTest::newRow("not within the days")
        << true << true << -1.0 << "" << QStringList{} << QStringList{};
    QTest::newRow("warning off") << false << true << 14.0 << "" << QStringList{} << QStringList{};
    QTest::newRow("no expiry date")
        << true << false << 14.0 << "" << QStringList{} << QStringList{};
}

void tst_PasswordExpiry::new_connection_is_warned_of_an_expiring_password()
{
    QFETCH(bool, warn);
    QFETCH(bool, expire);
    QFETCH(double, warnDays);
    QFETCH(QString, answer);
    QFETCH(QStringList, dialogs);
    QFETCH(QStringList, messages);
    FDb = std::make_unique<TManagerTestDatabase>();
    FManager = NewTestOracleManager();
    if (expire) {
        const TConnID system = FManager->CreateConnection(QStringLiteral("system"),
                                                          QStringLiteral("manager"), FDb->Path());
        // a password whose life ends in five minutes: the login still works
        FManager->ExecQuery(system, nullptr, QStringLiteral("create profile soon limit password_life_time 1/288"));
        FManager->ExecQuery(system, nullptr, QStringLiteral("alter user demo identified by demo profile soon"));
        FManager->EndConnection(system);
    }
    const TConnID demo =
        FManager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), FDb->Path());
    OracleConfig()->WarnPasswordExpiration = warn;
    OracleConfig()->WarnPasswordExpirationDays = warnDays;

    QStringList shown;
    QString expandedText;
    TDialogManager::SetModalHook([&](QDialog *d) {
        shown.append(d->objectName());
        if (auto *warning = qobject_cast<TPasswordExpiryDialog *>(d)) {
            expandedText = warning->ExpandedText();
            QTimer::singleShot(0, d,
                               [d, answer] { d->findChild<QAbstractButton *>(answer)->click(); });
            return;
        }
        QTimer::singleShot(0, d, [d] {
            d->findChild<QLineEdit *>(QStringLiteral("edtCurrentPassword"))->setText("demo");
            d->findChild<QLineEdit *>(QStringLiteral("edtNewPassword"))->setText("demo2");
            d->findChild<QLineEdit *>(QStringLiteral("edtValidateNewPassword"))->setText("demo2");
            d->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        });
    });
    QWidget owner;
    WarnOfPasswordExpiry(&owner, demo);
    QCOMPARE(shown, dialogs);
    QCOMPARE(TExpiryTestDialogs::Messages, messages);
    if (!dialogs.isEmpty()) {
        // Expires in a few minutes: no days left.
        QCOMPARE(expandedText, QStringLiteral("Your password will expire in 0 days"));
    }
}

BRENVO_TEST(tst_PasswordExpiry)
#include "tst_PasswordExpiry.moc"
