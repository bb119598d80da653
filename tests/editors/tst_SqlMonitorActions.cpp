#include "TestRegistry.h"

#include "MonitorActionsFixture.h"

#include <QListView>

// The SQL monitor has no actions of its own: its list, connection choice and spool file are
// worked through their controls. An action added to it must get a row here.
class tst_SqlMonitorActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void sql_monitor_offers_no_action_without_a_row();
};

void tst_SqlMonitorActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_SqlMonitorActions::sql_monitor_offers_no_action_without_a_row()
{
    TActionsFixture f;
    QPointer<TfreBasicModulePanel> panel = OpenMonitorWindow(f, "TModuleSQLMonitor");
    auto *monitor = qobject_cast<TfrePanelSQLMonitor *>(panel.data());
    QVERIFY(monitor);
    QCOMPARE(EnabledActionKeys(WindowActions(monitor)), QStringList());
    // The window is there and watches the fixture's connection.
    f.Manager->ExecQuery(f.ConnID, nullptr, QStringLiteral("select 'watched' from dual"));
    QCOMPARE(monitor->Model()->index(0, 0).data().toString(),
             QString("select 'watched' from dual"));
}

BRENVO_TEST(tst_SqlMonitorActions)
#include "tst_SqlMonitorActions.moc"
