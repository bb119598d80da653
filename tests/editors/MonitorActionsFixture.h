#pragma once

// The monitor windows in the program: the window action fixture with the session manager, the
// SQL monitor or the event monitor opened through its tool on the fixture's connection, whose
// user may then read the dynamic views.

#include "WindowActionsFixture.h"

#include "browser/EventMonitorGraph.h"
#include "browser/EventMonitorWindow.h"
#include "browser/SessionManagerWindow.h"
#include "browser/SqlMonitorLog.h"
#include "browser/SqlMonitorWindow.h"

#include <QTabWidget>

// The first row of the session list whose DB user is User; -1 for none.
inline int FindRowOf(const QAbstractItemModel *Model, const QString &User)
{
    for (int r = 0; r < Model->rowCount(); ++r) {
        if (Model->index(r, 1).data().toString() == User) {
            return r;
        }
    }
    return -1;
}

// Opens the tool's window (by its descriptor's name) in front of the SQL editors, with probes of
// what it shows.
inline QPointer<TfreBasicModulePanel> OpenMonitorWindow(TActionsFixture &f, const char *Module)
{
    RegisterSessionManagerPanel();
    RegisterSQLMonitorPanel();
    RegisterEventMonitorPanel();
    const TConnID system = f.Manager->CreateConnection(
        QStringLiteral("system"), QStringLiteral("manager"), f.Db.Path());
    f.Manager->ExecQuery(system, nullptr, QStringLiteral("grant select any dictionary to demo"));
    f.Manager->EndConnection(system);
    TBrenvoModule *module = ModuleManager()->FindModuleByName(QString::fromLatin1(Module));
    if (!module) {
        return nullptr;
    }
    module->OpenModule(f.ConnID);
    QPointer<TfreBasicModulePanel> panel = ModulePanelManager->ActivePanel();
    f.ExtraProbes = [panel](QMap<QString, QVariant> &v) {
        if (auto *sessions = qobject_cast<TfrePanelSessionManager *>(panel.data())) {
            v[QStringLiteral("sessions listed")] = sessions->SessionModel()->rowCount();
        }
        if (auto *events = qobject_cast<TfrePanelEventMonitor *>(panel.data())) {
            v[QStringLiteral("legend shown")] = events->emhTotalWaits->LegendVisible();
        }
    };
    QTest::qWait(20);
    return panel;
}

// The rows of the enabled actions a user reaches in the monitor window.
inline void MonitorActionRows(const char *Module)
{
    QTest::addColumn<QString>("action");
    TActionsFixture f;
    QPointer<TfreBasicModulePanel> panel = OpenMonitorWindow(f, Module);
    QVERIFY(panel);
    for (const QString &key : EnabledActionKeys(WindowActions(panel))) {
        QTest::newRow(qPrintable(key)) << key;
    }
}

inline void CheckMonitorActionRow(const char *Module, const QList<TActionCase> &Cases)
{
    QFETCH(QString, action);
    TActionsFixture f;
    QVERIFY(OpenMonitorWindow(f, Module));
    const TActionCase *expected = FindActionCase(Cases, action);
    if (expected == nullptr) {
        QFAIL(qPrintable(
            QStringLiteral("%1 is enabled but the table does not say what it does").arg(action)));
    }
    CHECK_ACTION_ROW(CheckActionCase(f, action, *expected));
}
