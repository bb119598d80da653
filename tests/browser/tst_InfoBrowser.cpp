#include "TestRegistry.h"

#include "browser/InfoBrowser.h"

#include <QAction>
#include <QTest>
#include <QToolBar>

namespace
{

// An information frame that records what it was asked to load.
class TTestInfoBrowser : public TfreInfoBrowser
{
public:
    explicit TTestInfoBrowser(bool WithButton)
    {
        if (WithButton) {
            tbrInfoBrowser->addAction(new QAction(QStringLiteral("Refresh"), this));
        }
    }
    QString Loaded;

protected:
    void LoadInfo() override
    {
        Loaded += QStringLiteral("%1|%2|%3|%4;")
                      .arg(FConnID)
                      .arg(FSchemaName, FObjectName, FSelection.CustomInfo);
    }
};

} // namespace

class tst_InfoBrowser : public QObject
{
    Q_OBJECT
private slots:
    void load_data_stores_the_selection_then_loads_data();
    void load_data_stores_the_selection_then_loads();
};

void tst_InfoBrowser::load_data_stores_the_selection_then_loads_data()
{
    QTest::addColumn<bool>("withButton");
    QTest::newRow("tool bar with a button") << true;
    QTest::newRow("empty tool bar") << false;
}

void tst_InfoBrowser::load_data_stores_the_selection_then_loads()
{
    QFETCH(bool, withButton);
    TTestInfoBrowser frame(withButton);
    frame.show();
    TSchemaData selection;
    selection.Caption = QStringLiteral("NIGHTLY_JOB");
    selection.CustomInfo = QStringLiteral("info");
    // The caption names the object, whatever name the caller passes.
    frame.LoadData(4, selection, QStringLiteral("HR"), QStringLiteral("OTHER"));
    QCOMPARE(frame.Loaded, QString("4|HR|NIGHTLY_JOB|info;"));
    QWidget *dock = frame.findChild<QWidget *>(QStringLiteral("dplInfoBrowser"));
    QVERIFY(dock);
    QCOMPARE(dock->isVisible(), withButton);
    auto *main = frame.findChild<QWidget *>(QStringLiteral("pnlInfoMain"));
    QVERIFY(main && main->isVisible());
}

BRENVO_TEST(tst_InfoBrowser)
#include "tst_InfoBrowser.moc"
