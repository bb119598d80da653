#include "TestRegistry.h"

#include "InfoActionsFixture.h"

namespace
{

// Lists the logs of the database that hold records in the window's mining session, as its Add
// does.
void ListDatabaseLogs(TActionsFixture &f)
{
    auto *miner = qobject_cast<TfrePanelLogMiner *>(ModulePanelManager->ActivePanel());
    QVERIFY(miner);
    std::unique_ptr<TBrenvoDataset> logs(f.Manager->OpenQuery(
        f.ConnID, nullptr,
        QStringLiteral("select f.member from v$logfile f join v$log l on l.group# = f.group# "
                       "where l.status <> 'UNUSED' order by l.sequence#")));
    for (; !logs->Eof(); logs->Next()) {
        f.Manager->ExecQuery(f.ConnID, nullptr,
                             QStringLiteral("begin dbms_logmnr.add_logfile('%1'); end;")
                                 .arg(logs->Fields(0).AsString()));
    }
    miner->LoadLogFiles();
    QVERIFY(miner->lvwLogFiles->topLevelItemCount() > 0);
}

const QList<TActionCase> &LogMinerCases()
{
    static const QList<TActionCase> cases{
        // The add dialog opens (and is cancelled: nothing is added).
        {"Log miner/btnAddLogFile", {Shows("frmLogMinerAddLogFile")}},
        {"Log miner/btnDeleteLogFile", {Nothing("no log file is selected")}},
        {"Log miner/btnBuildDD", {ErrorSays("Specify a name for the dictionary file first!")}},
        // The database's logs listed on the server: Clear all empties the list.
        {"Log miner/btnClearAllLogfiles", {Becomes("log files", 0)}, ListDatabaseLogs},
        // Mines the listed logs and shows the rows on the second page.
        {"Log miner/btnStart",
         {Becomes("miner started", true), Becomes("miner page", 1), Changes("mined rows")},
         ListDatabaseLogs},
    };
    return cases;
}

} // namespace

class tst_LogMinerActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_log_miner_action_has_its_effect_data();
    void every_enabled_log_miner_action_has_its_effect();
};

void tst_LogMinerActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_LogMinerActions::every_enabled_log_miner_action_has_its_effect_data()
{
    InfoActionRows("TModuleLogMiner");
}

void tst_LogMinerActions::every_enabled_log_miner_action_has_its_effect()
{
    CheckInfoActionRow("TModuleLogMiner", LogMinerCases());
}

BRENVO_TEST(tst_LogMinerActions)
#include "tst_LogMinerActions.moc"
