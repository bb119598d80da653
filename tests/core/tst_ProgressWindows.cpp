#include "TestRegistry.h"

#include "core/ProgressWindows.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

class tst_ProgressWindows : public QObject
{
    Q_OBJECT
private slots:
    void wait_dialog_is_cut_below_what_it_shows()
    {
        TfrmWait plain(nullptr, false, false);
        QVERIFY(plain.pbrProgress->isHidden());
        QVERIFY(plain.btnAbort->isHidden());
        QCOMPARE(plain.height(), plain.lblMessage->geometry().bottom() + 1 + 8);
        QCOMPARE(plain.windowTitle(), QStringLiteral("Please wait ..."));
        QCOMPARE(plain.lblMessage->text(), QStringLiteral("Working ..."));

        TfrmWait progress(nullptr, true, false);
        QCOMPARE(progress.height(), progress.pbrProgress->geometry().bottom() + 1 + 8);
        QVERIFY(!progress.btnAbort->isEnabled());

        TfrmWait abortable(nullptr, true, true);
        QVERIFY(!abortable.btnAbort->isHidden());
        QVERIFY(abortable.btnAbort->isEnabled());
    }

    void progress_is_shown_in_percent_of_the_maximum()
    {
        TfrmWait wait(nullptr, true, true);
        wait.SetProgressMax(200);
        wait.SetProgress(50);
        QCOMPARE(wait.pbrProgress->value(), 25);
        bool aborted = true;
        wait.LoadingProgress(1, 8, aborted); // 12.5 rounds to 12
        QCOMPARE(wait.pbrProgress->value(), 12);
        QVERIFY(!aborted);
        wait.btnAbort->click();
        wait.SetProgress(10, aborted);
        QVERIFY(aborted);
        wait.SetProgressMax(0);
        wait.SetProgress(5); // no meaning, but no failure
    }

    void abort_marks_the_progress_window()
    {
        {
            TfrmProgressWindow window(nullptr, QStringLiteral("Exporting"));
            QCOMPARE(frmProgressWindow, &window);
            QCOMPARE(window.windowTitle(), QStringLiteral("Exporting"));
            window.SetProgressRange(0, 10);
            QVERIFY(window.InetProgress(4));
            QCOMPARE(window.pbrProgress->value(), 4);
            window.IncProgress(QStringLiteral("Table EMP"));
            QCOMPARE(window.lblInfo->text(), QStringLiteral("Table EMP"));
            window.btnAbort->click();
            QVERIFY(window.Aborted());
            QCOMPARE(window.lblInfo->palette().color(QPalette::Window), QColor(Qt::red));
            QCOMPARE(window.lblInfo->palette().color(QPalette::WindowText), QColor(Qt::white));
        }
        QCOMPARE(frmProgressWindow, nullptr);
    }
};

BRENVO_TEST(tst_ProgressWindows)
#include "tst_ProgressWindows.moc"
