#include "TestRegistry.h"

#include "core/DialogManager.h"
#include "core/ErrorMessage.h"
#include "core/FrameConfig.h"
#include "core/Seams.h"
#include "dac/OraError.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace
{

// Records each lookup with what was modal at that moment, and shows a stand-in of the
// documentation window.
class TRecHelpLookup : public TOracleHelpLookupSeam
{
public:
    static inline QStringList Codes;
    static inline QStringList ModalAtLookup;
    static inline QPointer<QWidget> Viewer;
    void LookupErrorCode(QWidget *, const QString &code) override
    {
        Codes.append(code);
        QWidget *modal = QApplication::activeModalWidget();
        ModalAtLookup.append(modal ? modal->objectName() : QStringLiteral("none"));
        if (!Viewer) {
            Viewer = new QWidget(nullptr, Qt::Window);
            Viewer->setObjectName(QStringLiteral("frmOracleHelp"));
            Viewer->setAttribute(Qt::WA_DeleteOnClose);
        }
        Viewer->show();
    }
};

} // namespace

class tst_ErrorMessage : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        GeneralConfig()->ErrorMessageDetails = false;
        TRecHelpLookup::Codes.clear();
        TRecHelpLookup::ModalAtLookup.clear();
        TSeam<TOracleHelpLookupSeam>::SetFactory([] { return std::make_unique<TRecHelpLookup>(); });
    }
    void cleanup()
    {
        delete TRecHelpLookup::Viewer.data();
        TSeam<TOracleHelpLookupSeam>::SetFactory({});
        TDialogManager::SetModalHook({});
        GeneralConfig()->ErrorMessageDetails = false;
    }

    void an_oracle_error_shows_its_stack_and_the_whole_text()
    {
        const QString text = QStringLiteral("ORA-00942: table or view does not exist\nline two");
        const EOraError error(942, text);
        TfrmErrorMessage form;
        form.SetException(error);
        QCOMPARE(form.windowTitle(), QStringLiteral("Error"));
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("lblMessage"))->text(), text);
        QCOMPARE(form.findChild<QPlainTextEdit *>(QStringLiteral("mmoDetails"))->toPlainText(),
                 text);
        QVERIFY(!form.findChild<QPushButton *>(QStringLiteral("btnHelp"))->isHidden());
        QCOMPARE(form.Exception(), &error);

        // Help closes the box and asks for the code's documentation.
        auto *help = form.findChild<QPushButton *>(QStringLiteral("btnHelp"));
        QVERIFY(help->isEnabled());
        form.show();
        help->click();
        QCOMPARE(form.HelpCode(), QStringLiteral("ORA-00942"));
        QVERIFY(!form.isVisible());
    }

    void help_opens_the_documentation_where_it_takes_clicks_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<bool>("insideDialog");
        QTest::newRow("Help button") << false << false;
        QTest::newRow("F1") << true << false;
        QTest::newRow("Help button, error of a dialog") << false << true;
        QTest::newRow("F1, error of a dialog") << true << true;
    }
    void help_opens_the_documentation_where_it_takes_clicks()
    {
        QFETCH(bool, byKey);
        QFETCH(bool, insideDialog);
        TDialogManager::SetModalHook([byKey](QDialog *dialog) {
            auto *form = qobject_cast<TfrmErrorMessage *>(dialog);
            if (!form) {
                return;
            }
            QTimer::singleShot(0, form, [form, byKey] {
                if (byKey) {
                    QApplication::setActiveWindow(form);
                    QVERIFY(QTest::qWaitForWindowActive(form));
                    QTest::keyClick(form, Qt::Key_F1);
                } else {
                    form->btnHelp->click();
                }
                // Ends the box when the key did nothing (the checks below then fail).
                if (form->isVisible()) {
                    form->btnOk->click();
                }
            });
        });
        const auto showError = [] {
            ShowOracleErrorDialog(nullptr, EOraError(942, QStringLiteral("ORA-00942: no table")));
        };
        QDialog outer;
        outer.setObjectName(QStringLiteral("dlgOuter"));
        bool viewerOnTop = false;
        if (insideDialog) {
            // A dialog whose action failed: the error box opens over it. The documentation
            // window must take clicks while the dialog still waits.
            QTimer::singleShot(0, &outer, [&] {
                showError();
                viewerOnTop = TRecHelpLookup::Viewer &&
                              QApplication::activeModalWidget() == TRecHelpLookup::Viewer.data();
                if (TRecHelpLookup::Viewer) {
                    TRecHelpLookup::Viewer->close();
                }
                outer.accept();
            });
            outer.exec();
            QVERIFY(viewerOnTop);
        } else {
            showError();
        }
        QCOMPARE(TRecHelpLookup::Codes, QStringList{QStringLiteral("ORA-00942")});
        // The box was gone when the documentation opened.
        QCOMPARE(TRecHelpLookup::ModalAtLookup,
                 QStringList{insideDialog ? QStringLiteral("dlgOuter") : QStringLiteral("none")});
        if (!insideDialog) {
            QVERIFY(TRecHelpLookup::Viewer && TRecHelpLookup::Viewer->isVisible());
            QVERIFY(!QApplication::activeModalWidget());
        }
    }

    void another_exception_has_no_help_and_no_details()
    {
        TfrmErrorMessage form;
        form.SetException(std::runtime_error("Disk full\nsecond"));
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("lblMessage"))->text(),
                 QStringLiteral("Disk full\nsecond"));
        QVERIFY(form.findChild<QPushButton *>(QStringLiteral("btnHelp"))->isHidden());
        QVERIFY(form.findChild<QPlainTextEdit *>(QStringLiteral("mmoDetails"))
                    ->toPlainText()
                    .isEmpty());
        QVERIFY(!ShowOracleErrorDialog(nullptr, std::runtime_error("plain")));
    }

    void the_box_shows_the_first_lines_of_the_stack_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one line") << "ORA-00942: table or view does not exist"
                                  << "ORA-00942: table or view does not exist";
        QTest::newRow("PL/SQL compile error")
            << "ORA-06550: line 1, column 37:\nPLS-00201: identifier 'X' must be declared\n"
               "ORA-06550: line 1, column 7:\nPL/SQL: Statement ignored\n"
            << "ORA-06550: line 1, column 37:\nPLS-00201: identifier 'X' must be declared\n"
               "ORA-06550: line 1, column 7:\nPL/SQL: Statement ignored";
        QTest::newRow("CR LF and blank lines")
            << "ORA-06510: PL/SQL: unhandled user-defined exception\r\n\r\nORA-06512: at line 4"
            << "ORA-06510: PL/SQL: unhandled user-defined exception\nORA-06512: at line 4";
        QTest::newRow("a long stack")
            << "ORA-01:a\nORA-02:b\nORA-03:c\nORA-04:d\nORA-05:e\nORA-06:f\nORA-07:g"
            << "ORA-01:a\nORA-02:b\nORA-03:c\nORA-04:d\nORA-05:e\n...";
        QTest::newRow("five lines and a blank") << "1\n2\n3\n4\n5\n\n"
                                                << "1\n2\n3\n4\n5";
    }
    void the_box_shows_the_first_lines_of_the_stack()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(TfrmErrorMessage::SummaryOf(message), shown);

        // The dialog grows so that every line shown is seen, and its details hold the whole text.
        TfrmErrorMessage form;
        form.SetErrorText(message, true);
        form.show();
        auto *label = form.findChild<QLabel *>(QStringLiteral("lblMessage"));
        QCOMPARE(label->text(), shown);
        const int textHeight = label->heightForWidth(label->width());
        QVERIFY(label->height() >= textHeight);
        auto *ok = form.findChild<QPushButton *>(QStringLiteral("btnOk"));
        QVERIFY(ok->geometry().top() >= label->geometry().top() + textHeight);
        QVERIFY(ok->geometry().bottom() <= form.height());
        QCOMPARE(form.findChild<QPlainTextEdit *>(QStringLiteral("mmoDetails"))->toPlainText(),
                 QString(message).remove(QLatin1Char('\r')));
    }

    void help_looks_up_the_code_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code");
        QTest::newRow("plain") << "ORA-00942: table or view does not exist"
                               << "ORA-00942";
        QTest::newRow("lower case") << "ora-01017 invalid"
                                    << "ORA-01017";
        QTest::newRow("PLS inside 06550")
            << "ORA-06550: line 1, column 7:\nPLS-00201: identifier 'X' must be declared"
            << "PLS-00201";
        QTest::newRow("ORA inside 06550") << "ORA-06550: line 1:\nORA-06512: at line 3"
                                          << "ORA-06512";
        QTest::newRow("no code inside 06550") << "ORA-06550: line 1:\nStatement ignored"
                                              << "ORA-06550";
        QTest::newRow("06550 alone") << "ORA-06550: line 1"
                                     << "ORA-06550";
    }
    void help_looks_up_the_code()
    {
        QFETCH(QString, message);
        QFETCH(QString, code);
        QCOMPARE(TfrmErrorMessage::HelpCodeOf(message), code);
    }

    void details_toggle_and_are_remembered()
    {
        TfrmErrorMessage form;
        form.SetException(EOraError(942, QStringLiteral("ORA-00942: x")));
        auto *details = form.findChild<QPushButton *>(QStringLiteral("btnDetails"));
        QCOMPARE(form.height(), 82);
        QCOMPARE(details->text(), QStringLiteral("Show &Details >>"));
        details->click();
        QCOMPARE(form.height(), 248);
        QCOMPARE(details->text(), QStringLiteral("Hide &Details <<"));
        QVERIFY(GeneralConfig()->ErrorMessageDetails);

        // The next dialog opens with its details shown.
        {
            TfrmErrorMessage next;
            next.show();
            QCOMPARE(next.height(), 248);
        }
        details->click();
        QCOMPARE(form.height(), 82);
        QVERIFY(!GeneralConfig()->ErrorMessageDetails);
    }

    void an_oracle_error_text_through_the_seam_shows_the_error_dialog()
    {
        QString shownLabel;
        bool helpVisible = false;
        TDialogManager::SetModalHook([&](QDialog *dialog) {
            if (auto *form = qobject_cast<TfrmErrorMessage *>(dialog)) {
                shownLabel = form->lblMessage->text();
                helpVisible = !form->btnHelp->isHidden();
            }
            QTimer::singleShot(0, dialog, [dialog] {
                dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
            });
        });
        Dialogs()->ShowError(nullptr, QStringLiteral("ORA-01013: user requested cancel"));
        QCOMPARE(shownLabel, QStringLiteral("ORA-01013: user requested cancel"));
        QVERIFY(helpVisible);

        shownLabel.clear();
        QVERIFY(ShowOracleErrorDialog(nullptr, EOraError(1, QStringLiteral("ORA-00001: dup"))));
        QCOMPARE(shownLabel, QStringLiteral("ORA-00001: dup"));
    }
};

BRENVO_TEST(tst_ErrorMessage)
#include "tst_ErrorMessage.moc"
