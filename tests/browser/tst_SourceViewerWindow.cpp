#include "TestRegistry.h"

#include "../results/ResultsTestUtil.h"

#include "browser/SourceViewerWindow.h"
#include "editors/ExplainPlan.h"
#include "language/BasicSqlViewer.h"

#include <Qsci/qsciscintilla.h>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

class tst_SourceViewerWindow : public QObject
{
    Q_OBJECT
private slots:
    void without_a_connection_only_the_source_shows();
    void plan_page_explains_each_time_it_shows();
};

void tst_SourceViewerWindow::without_a_connection_only_the_source_shows()
{
    TfrmSourceViewer viewer;
    QString shown;
    bool planTabVisible = true;
    bool handled = false;
    QTimer::singleShot(0, &viewer, [&] {
        auto *tabs = viewer.findChild<QTabWidget *>(QStringLiteral("pclMain"));
        auto *source = viewer.findChild<TfreBasicSqlViewer *>(QStringLiteral("svrSource"));
        shown = source->CodeEditor()->text();
        planTabVisible = tabs->isTabVisible(1);
        handled = tabs->currentIndex() == 0;
        // Escape in the memo closes the window.
        QTest::keyClick(source->CodeEditor(), Qt::Key_Escape);
        if (viewer.isVisible()) {
            viewer.done(42);
        }
    });
    viewer.ShowSource(NoConnection, QStringLiteral("select *\nfrom dual"));
    QVERIFY(handled);
    QCOMPARE(shown, QString("select *\nfrom dual"));
    QVERIFY(!planTabVisible);
    QCOMPARE(viewer.result(), int(QDialog::Rejected));
}

void tst_SourceViewerWindow::plan_page_explains_each_time_it_shows()
{
    TResultsFixture f;
    f.Exec(QStringLiteral("create table viewer_t (id number)"));
    TfrmSourceViewer viewer;
    QStringList plans;
    QTimer::singleShot(0, &viewer, [&] {
        auto *tabs = viewer.findChild<QTabWidget *>(QStringLiteral("pclMain"));
        auto *plan = viewer.findChild<TfreExplainPlan *>(QStringLiteral("eppPlan"));
        auto *tree = plan->findChild<QTreeWidget *>(QStringLiteral("vstExplainplan"));
        for (int round = 0; round < 2; ++round) {
            tabs->setCurrentIndex(1);
            QTreeWidgetItem *root = tree->topLevelItem(0);
            plans << (root && root->childCount() ? root->child(0)->text(1)
                                                 : QStringLiteral("none"));
            plan->Reset();
            tabs->setCurrentIndex(0);
        }
        viewer.accept();
    });
    viewer.ShowSource(f.ConnID, QStringLiteral("select * from viewer_t"));
    QCOMPARE(plans, (QStringList{"VIEWER_T", "VIEWER_T"}));
}

BRENVO_TEST(tst_SourceViewerWindow)
#include "tst_SourceViewerWindow.moc"
