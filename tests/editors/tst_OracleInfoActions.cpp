#include "TestRegistry.h"

#include "InfoActionsFixture.h"

namespace
{

// The window on its Source page, which shows the database's creation script.
void ShowSourcePage(TActionsFixture &)
{
    auto *w = qobject_cast<TfrePanelOracleInfo *>(ModulePanelManager->ActivePanel());
    QVERIFY(w);
    w->pclMain->setCurrentIndex(TfrePanelOracleInfo::mpSource);
    QVERIFY(w->PageLoaded(TfrePanelOracleInfo::mpSource));
}

const QList<TActionCase> &OracleInfoCases()
{
    static const QList<TActionCase> cases{
        // The save dialog opens (and is cancelled: no file is written).
        {"Oracle information/acSaveParameters", {Shows("sdgParameters")}},
        {"Oracle information/acRefreshDataFiles", {Contains("statements", "dba_data_files")}},
        {"Oracle information/acRefreshSGA", {Contains("statements", "v$sgastat")}},
        // The statement is shown for confirmation (and refused: nothing runs).
        {"Oracle information/acFlushSharedPool", {Shows("TfrmConfirmSQL")}},
        // The creation script's viewer: find and go to line open their dialogs.
        {"svrSource/acFind", {Shows("frmSearchDialog")}, ShowSourcePage},
        {"svrSource/acGoToLine", {Shows("dlgGoToLine")}, ShowSourcePage},
    };
    return cases;
}

} // namespace

class tst_OracleInfoActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_oracle_information_action_has_its_effect_data();
    void every_enabled_oracle_information_action_has_its_effect();
};

void tst_OracleInfoActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_OracleInfoActions::every_enabled_oracle_information_action_has_its_effect_data()
{
    InfoActionRows("TModuleOracleInfo");
}

void tst_OracleInfoActions::every_enabled_oracle_information_action_has_its_effect()
{
    CheckInfoActionRow("TModuleOracleInfo", OracleInfoCases());
}

BRENVO_TEST(tst_OracleInfoActions)
#include "tst_OracleInfoActions.moc"
