#include "TestRegistry.h"

#include "core/Seams.h"
#include "editors/ConnectionWindow.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

namespace
{

// Knows connection 1 and counts Connection menu refreshes.
class TCaptionManager : public TOracleManagerSeam
{
public:
    QString ConnectionDescriptor(TConnID connID) const override
    {
        return connID == 1 ? QStringLiteral("DEMO@SANDBOX") : QString();
    }
    void RefreshConnectionMenu(TConnID connID) override { Refreshed.append(connID); }
    QList<TConnID> Refreshed;
};

class TTestOracleWindow : public TfrmOracleWindow
{
public:
    TTestOracleWindow()
    {
        setWindowTitle(QStringLiteral("Objects"));
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QToolBar(this));
        first = new QLineEdit(this);
        second = new QLineEdit(this);
        layout->addWidget(first);
        layout->addWidget(second);
        FormCreate();
    }
    QLineEdit *first = nullptr;
    QLineEdit *second = nullptr;
};

} // namespace

class tst_ConnectionWindow : public QObject
{
    Q_OBJECT
private slots:
    void caption_names_the_connection_data();
    void caption_names_the_connection();
    void closing_frees_the_window();
};

void tst_ConnectionWindow::caption_names_the_connection_data()
{
    QTest::addColumn<int>("connID");
    QTest::addColumn<QString>("caption");
    QTest::newRow("no connection") << -1 << "Objects";
    QTest::newRow("connection 0") << 0 << "Objects";
    QTest::newRow("a connection") << 1 << "Objects [DEMO@SANDBOX]";
}

void tst_ConnectionWindow::caption_names_the_connection()
{
    QFETCH(int, connID);
    QFETCH(QString, caption);
    TCaptionManager manager;
    TOracleManagerSeam *saved = OracleManager;
    OracleManager = &manager;
    {
        TTestOracleWindow window;
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.SetConnection(1);
        window.SetConnection(connID);
        QCOMPARE(window.windowTitle(), caption);
        QCOMPARE(window.OriginalCaption(), QStringLiteral("Objects"));
        QCOMPARE(window.ConnID(), TConnID(connID));
        // The same connection again changes nothing.
        const int refreshes = int(manager.Refreshed.size());
        window.SetConnection(connID);
        QCOMPARE(int(manager.Refreshed.size()), refreshes);
        QCOMPARE(window.windowTitle(), caption);
    }
    OracleManager = saved;
}

void tst_ConnectionWindow::closing_frees_the_window()
{
    QPointer<TTestOracleWindow> window = new TTestOracleWindow;
    window->show();
    window->close();
    QTRY_VERIFY(window.isNull());
}

BRENVO_TEST(tst_ConnectionWindow)
#include "tst_ConnectionWindow.moc"
