#include "TestRegistry.h"

#include "InfoActionsFixture.h"

namespace
{

// The first file's text changed in its editor.
void ChangeText(TActionsFixture &)
{
    auto *w = qobject_cast<TfrePanelLocalOracleInfo *>(ModulePanelManager->ActivePanel());
    QVERIFY(w && w->CurrentEditor());
    w->CurrentEditor()->Editor()->setText(QStringLiteral("ORCL = (changed)\n"));
}

const QList<TActionCase> &LocalOracleInfoCases()
{
    static const QList<TActionCase> cases{
        {"Local Oracle info/acSave",
         {Becomes("file text", "ORCL = (changed)\n"), Becomes("editor modified", false)},
         ChangeText},
        // The save dialog opens (and is cancelled).
        {"Local Oracle info/acSaveAs", {Shows("sdgMain")}},
        {"Local Oracle info/acSaveAll", {Becomes("file text", "ORCL = (changed)\n")}, ChangeText},
        {"Local Oracle info/acPaste", {Changes("editor text")}},
        {"Local Oracle info/acSelectAll", {Changes("editor selection")}},
        {"Local Oracle info/acFind", {Shows("frmSearchDialog")}},
        {"Local Oracle info/acGotoLine", {Shows("dlgGotoLine")}},
        {"Local Oracle info/acNext", {Becomes("tab", 1)}},
        // Before the first tab comes the last.
        {"Local Oracle info/acPrev", {Becomes("tab", 1)}},
    };
    return cases;
}

} // namespace

class tst_LocalOracleInfoActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_local_oracle_info_action_has_its_effect_data();
    void every_enabled_local_oracle_info_action_has_its_effect();
};

void tst_LocalOracleInfoActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_LocalOracleInfoActions::every_enabled_local_oracle_info_action_has_its_effect_data()
{
    InfoActionRows("TModuleLocalOracleInfo");
}

void tst_LocalOracleInfoActions::every_enabled_local_oracle_info_action_has_its_effect()
{
    CheckInfoActionRow("TModuleLocalOracleInfo", LocalOracleInfoCases());
}

BRENVO_TEST(tst_LocalOracleInfoActions)
#include "tst_LocalOracleInfoActions.moc"
