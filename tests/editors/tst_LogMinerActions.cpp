#include "TestRegistry.h"

#include "InfoActionsFixture.h"

namespace
{

const QList<TActionCase> &LogMinerCases()
{
    static const QList<TActionCase> cases{
        // The add dialog opens (and is cancelled: nothing is added).
        {"Log miner/btnAddLogFile", {Shows("frmLogMinerAddLogFile")}},
        {"Log miner/btnDeleteLogFile", {Nothing("no log file is selected")}},
        {"Log miner/btnBuildDD", {ErrorSays("Specify a name for the dictionary file first!")}},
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
    // Clearing the list and starting a mining session call DBMS_LOGMNR, which the embedded
    // engine does not offer yet.
    InfoActionRows("TModuleLogMiner",
                   {QStringLiteral("Log miner/btnClearAllLogfiles"), QStringLiteral("Log miner/btnStart")});
}

void tst_LogMinerActions::every_enabled_log_miner_action_has_its_effect()
{
    CheckInfoActionRow("TModuleLogMiner", LogMinerCases());
}

BRENVO_TEST(tst_LogMinerActions)
#include "tst_LogMinerActions.moc"
