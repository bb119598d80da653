#include "TestRegistry.h"

#include "MonitorActionsFixture.h"

#include <QTreeView>

namespace
{

// The session manager with the own session selected and the first of its open cursors.
void SelectOpenCursor(TActionsFixture &)
{
    auto *w = qobject_cast<TfrePanelSessionManager *>(ModulePanelManager->ActivePanel());
    QVERIFY(w);
    const int row = FindRowOf(w->SessionModel(), QStringLiteral("DEMO"));
    QVERIFY(row >= 0);
    w->lvSessions->setCurrentIndex(w->SessionModel()->index(row, 0));
    w->pcSession->setCurrentIndex(TfrePanelSessionManager::spOpenCursors);
    QAbstractItemModel *cursors = w->lvOpenCursors->model();
    QVERIFY(cursors->rowCount() > 0);
    w->lvOpenCursors->setCurrentIndex(cursors->index(0, 0));
}

const QList<TActionCase> &SessionManagerCases()
{
    static const QList<TActionCase> cases{
        // The sessions are read again; the SQL editors' session is one of them.
        {"Session manager/acRefresh",
         {Contains("statements", "v$session s"), Is("sessions listed", 1)}},
        {"Session manager/acCopyToClipboard",
         {Changes("clipboard"), Contains("statements", "v$sqltext_with_newlines")},
         SelectOpenCursor},
        {"Session manager/acShowStatement",
         {Shows("TfrmSourceViewer"), Contains("statements", "v$sqltext_with_newlines")},
         SelectOpenCursor},
    };
    return cases;
}

} // namespace

class tst_SessionManagerActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_session_manager_action_has_its_effect_data();
    void every_enabled_session_manager_action_has_its_effect();
};

void tst_SessionManagerActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_SessionManagerActions::every_enabled_session_manager_action_has_its_effect_data()
{
    MonitorActionRows("TModuleSessionManager");
}

void tst_SessionManagerActions::every_enabled_session_manager_action_has_its_effect()
{
    CheckMonitorActionRow("TModuleSessionManager", SessionManagerCases());
}

BRENVO_TEST(tst_SessionManagerActions)
#include "tst_SessionManagerActions.moc"
