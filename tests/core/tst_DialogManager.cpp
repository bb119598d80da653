#include "FrameTestSupport.h"
#include "TestRegistry.h"

#include "core/ConfirmSQL.h"
#include "core/DialogManager.h"
#include "core/FrameConfig.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace
{

// Answers every modal dialog by clicking the named button, after optionally setting the
// "don't show again" box; records what each dialog showed.
struct TDialogAnswerer {
    QString Button;
    int CheckState = -1; // -1 leaves the box alone
    QStringList Texts;
    QList<bool> BoxChecked; // the box's state as shown
    int Shown = 0;

    void Install()
    {
        TDialogManager::SetModalHook([this](QDialog *dialog) {
            ++Shown;
            if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                Texts.append(box->text());
            }
            auto *check = dialog->findChild<QCheckBox *>(QStringLiteral("chkDontShowAgain"));
            BoxChecked.append(check && check->isChecked());
            QTimer::singleShot(0, dialog, [this, dialog, check] {
                if (check && CheckState >= 0) {
                    check->setChecked(CheckState == 1);
                }
                auto *button = dialog->findChild<QAbstractButton *>(Button);
                if (button) {
                    button->click();
                } else {
                    dialog->reject();
                }
            });
        });
    }
};

} // namespace

class tst_DialogManager : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        InterfaceConfig()->SuppressedMessages->clear();
        FAnswerer = TDialogAnswerer{};
        FAnswerer.Install();
        FCtrl = false;
        TDialogManager::SetCtrlStateHook([this] { return FCtrl; });
    }
    void cleanup()
    {
        TDialogManager::SetModalHook({});
        TDialogManager::SetCtrlStateHook({});
        InterfaceConfig()->SuppressedMessages->clear();
    }

    void the_dialog_manager_seam_is_the_real_manager()
    {
        FreeDialogManager();
        QVERIFY(dynamic_cast<TDialogManager *>(DialogManager()) != nullptr);
    }

    void message_and_confirmation_return_the_answer_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << "btnYes" << true << int(QMessageBox::Yes);
        QTest::newRow("no") << "btnNo" << false << int(QMessageBox::No);
    }
    void message_and_confirmation_return_the_answer()
    {
        QFETCH(QString, button);
        QFETCH(bool, confirmed);
        QFETCH(int, answer);
        FAnswerer.Button = button;
        QCOMPARE(Dialogs()->Confirm(QStringLiteral("Drop it?")), confirmed);
        QCOMPARE(Dialogs()->MessageDlg(QStringLiteral("Go on?"), mtConfirmation,
                                       QMessageBox::Yes | QMessageBox::No, false),
                 answer);
        QCOMPARE(int(DialogManager()->Confirm(nullptr, QStringLiteral("Seam?"),
                                              QMessageBox::Yes | QMessageBox::No)),
                 answer);
        QCOMPARE(FAnswerer.Texts, QStringList({QStringLiteral("Drop it?"), QStringLiteral("Go on?"),
                                               QStringLiteral("Seam?")}));
        // Plain messages and confirmations offer no suppression.
        QCOMPARE(FAnswerer.BoxChecked, QList<bool>({false, false, false}));
        QVERIFY(InterfaceConfig()->SuppressedMessages->isEmpty());
    }

    void error_formats_its_arguments_in_one_pass()
    {
        FAnswerer.Button = QStringLiteral("btnOk");
        Dialogs()->ErrorFmt(QStringLiteral("File %1 not found (%2)"),
                            {QStringLiteral("a%2.sql"), QStringLiteral("gone")});
        QCOMPARE(FAnswerer.Texts, QStringList{QStringLiteral("File a%2.sql not found (gone)")});
    }

    void a_suppressed_message_is_not_shown_again()
    {
        FAnswerer.Button = QStringLiteral("btnNo");
        FAnswerer.CheckState = 1;
        const auto buttons = QMessageBox::Yes | QMessageBox::No;
        const QString pattern = QStringLiteral("Search text '%1' not found");
        QCOMPARE(
            Dialogs()->MessageDlgFmt(pattern, mtInformation, buttons, {QStringLiteral("x")}, true),
            int(QMessageBox::No));
        QCOMPARE(FAnswerer.Shown, 1);
        QCOMPARE(FAnswerer.BoxChecked, QList<bool>{false});
        QCOMPARE(InterfaceConfig()->SuppressedMessages->size(), 1);
        QVERIFY(InterfaceConfig()->SuppressedMessages->at(0).startsWith(pattern));

        // Another text from the same pattern, the key in another letter case: silent, same answer.
        QCOMPARE(
            Dialogs()->MessageDlgFmt(pattern, mtInformation, buttons, {QStringLiteral("y")}, true),
            int(QMessageBox::No));
        QCOMPARE(Dialogs()->MessageDlg(pattern.toUpper(), mtInformation, buttons, true),
                 int(QMessageBox::No));
        QCOMPARE(FAnswerer.Shown, 1);
    }

    void ctrl_shows_a_suppressed_message_and_unticking_lifts_it()
    {
        const auto buttons = QMessageBox::Yes | QMessageBox::No;
        const QString msg = QStringLiteral("Close all windows?");
        FAnswerer.Button = QStringLiteral("btnYes");
        FAnswerer.CheckState = 1;
        Dialogs()->MessageDlg(msg, mtConfirmation, buttons, true);

        // Shown again with Ctrl, the box ticked; answered No and left ticked: No from now on.
        FCtrl = true;
        FAnswerer.Button = QStringLiteral("btnNo");
        FAnswerer.CheckState = -1;
        QCOMPARE(Dialogs()->MessageDlg(msg, mtConfirmation, buttons, true), int(QMessageBox::No));
        QCOMPARE(FAnswerer.BoxChecked.last(), true);
        FCtrl = false;
        QCOMPARE(Dialogs()->MessageDlg(msg, mtConfirmation, buttons, true), int(QMessageBox::No));
        QCOMPARE(FAnswerer.Shown, 2);

        // Unticked with Ctrl: the entry goes and the message asks again.
        FCtrl = true;
        FAnswerer.CheckState = 0;
        Dialogs()->MessageDlg(msg, mtConfirmation, buttons, true);
        QVERIFY(InterfaceConfig()->SuppressedMessages->isEmpty());
        FCtrl = false;
        FAnswerer.Button = QStringLiteral("btnYes");
        FAnswerer.CheckState = -1;
        QCOMPARE(Dialogs()->MessageDlg(msg, mtConfirmation, buttons, true), int(QMessageBox::Yes));
        QCOMPARE(FAnswerer.Shown, 4);
    }

    void a_suppressed_answer_survives_a_restart()
    {
        TTempSettings settings;
        CreateConfigStore();
        const QString question = QStringLiteral("Close the session = quit?");
        FAnswerer.Button = QStringLiteral("btnNo");
        FAnswerer.CheckState = 1;
        const auto buttons = QMessageBox::Yes | QMessageBox::No;
        QCOMPARE(Dialogs()->MessageDlg(question, mtConfirmation, buttons, true),
                 int(QMessageBox::No));
        // A new process: a fresh configuration store and a fresh dialog manager.
        FreeConfigStore();
        FreeDialogManager();
        CreateConfigStore();
        QCOMPARE(Dialogs()->MessageDlg(question, mtConfirmation, buttons, true),
                 int(QMessageBox::No));
        QCOMPARE(FAnswerer.Shown, 1);

        // Unticking it with Ctrl held removes it for good.
        FCtrl = true;
        FAnswerer.Button = QStringLiteral("btnYes");
        FAnswerer.CheckState = 0;
        QCOMPARE(Dialogs()->MessageDlg(question, mtConfirmation, buttons, true),
                 int(QMessageBox::Yes));
        FreeConfigStore();
        FreeDialogManager();
        CreateConfigStore();
        QVERIFY(InterfaceConfig()->SuppressedMessages->isEmpty());
        FreeConfigStore();
    }

    void a_key_read_back_from_the_store_answers_no_button()
    {
        InterfaceConfig()->SuppressedMessages->append(QStringLiteral("Stored earlier"));
        QCOMPARE(Dialogs()->MessageDlg(QStringLiteral("Stored earlier"), mtConfirmation,
                                       QMessageBox::Yes | QMessageBox::No, true),
                 0);
        QCOMPARE(FAnswerer.Shown, 0);
    }

    void confirm_sql_shows_the_statement_and_answers()
    {
        const QStringList sql = {QStringLiteral("DROP TABLE emp"), QStringLiteral("/")};
        TfrmConfirmSQL form(nullptr, QStringLiteral("Drop table EMP?"), sql);
        auto *source = form.findChild<QsciScintilla *>(QStringLiteral("ccrSource"));
        auto *pane = form.findChild<QWidget *>(QStringLiteral("pnlSQL"));
        auto *toggle = form.findChild<QPushButton *>(QStringLiteral("btnSQL"));
        auto *label = form.findChild<QLabel *>(QStringLiteral("lblMessage"));
        QVERIFY(source && pane && toggle && label);
        QCOMPARE(source->text(), QStringLiteral("DROP TABLE emp\n/"));
        QVERIFY(source->isReadOnly());
        QVERIFY(label->text().contains(QStringLiteral("Drop table EMP?")));
        QCOMPARE(form.windowTitle(), QStringLiteral("Confirmation"));
        QCOMPARE(form.findChild<QPushButton *>(QStringLiteral("btnOk"))->text(),
                 QStringLiteral("&Yes"));
        QCOMPARE(form.findChild<QPushButton *>(QStringLiteral("btnCancel"))->text(),
                 QStringLiteral("&No"));
        // A short message gives the narrowest dialog.
        QCOMPARE(form.width(), 400);

        QVERIFY(pane->isHidden());
        QCOMPARE(toggle->text(), QStringLiteral("&Show SQL >>>"));
        const int small = form.height();
        toggle->click();
        QVERIFY(!pane->isHidden());
        QCOMPARE(toggle->text(), QStringLiteral("<<< &Hide SQL"));
        QCOMPARE(form.height(), small + 115);
        toggle->click();
        QCOMPARE(form.height(), small);

        for (const auto &[button, expected] : {std::pair{QStringLiteral("btnOk"), true},
                                               std::pair{QStringLiteral("btnCancel"), false}}) {
            FAnswerer.Button = button;
            QCOMPARE(Dialogs()->ConfirmSQL(QStringLiteral("Run?"), sql), expected);
        }
    }

private:
    TDialogAnswerer FAnswerer;
    bool FCtrl = false;
};

BRENVO_TEST(tst_DialogManager)
#include "tst_DialogManager.moc"
