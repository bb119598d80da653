#include "FrameTestSupport.h"
#include "TestRegistry.h"

#include "core/ModuleDescriptors.h"
#include "core/ModulePanelManager.h"

#include <QAction>
#include <QLabel>
#include <QTest>

#include <stdexcept>

namespace
{

class TModuleSQLEditorVariant : public TModuleSQLEditor
{
};

} // namespace

class tst_ModuleManager : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        FWorkArea = std::make_unique<QWidget>();
        FTitle = new QLabel(FWorkArea.get());
        FOracle = std::make_unique<TFakeOracleManager>();
        OracleManager = FOracle.get();
        FPanels = std::make_unique<TModulePanelManager>(FWorkArea.get(), FTitle);
        ModulePanelManager = FPanels.get();
        FManager = std::make_unique<TModuleManager>();
        RegisterStandardModules(FManager.get());
    }
    void cleanup()
    {
        FManager.reset();
        FPanels.reset();
        FWorkArea.reset();
        OracleManager = nullptr;
        FOracle.reset();
        UnregisterModulePanelClass(QStringLiteral("TfrePanelLocalOracleInfo"));
    }

    void thirteen_tools_register_in_their_fixed_order()
    {
        const QStringList expected = {
            "TModuleSQLEditor|SQL editor|Code|13",
            "TModulePLSQLEditor|PL/SQL editor|Code|8",
            "TModulePLSQLDebugger|PL/SQL debugger|Development|7",
            "TModuleUnitTester|PL/SQL unit tester|Development|9",
            "TModuleDiagramBuilder|Diagram builder|Explore|16",
            "TModuleLocalOracleInfo|Local Oracle info|Information|3",
            "TModuleEventMonitor|Event monitor|DBA|5",
            "TModuleLogMiner|Log miner|DBA|6",
            "TModuleOracleInfo|Oracle information|Information|4",
            "TModuleSchemaBrowser|Schema browser|Explore|10",
            "TModuleScriptExporter|Script exporter|Explore|11",
            "TModuleSessionManager|Session manager|DBA|12",
            "TModuleSQLMonitor|SQL monitor|Explore|14",
        };
        QStringList actual;
        for (int i = 0; i < FManager->ModuleCount(); ++i) {
            TBrenvoModule *m = FManager->GetModule(i);
            actual << QStringLiteral("%1|%2|%3|%4")
                          .arg(m->ClassName(), m->GetModuleName(), m->GetCategory())
                          .arg(m->GetPngImageIndex());
        }
        QCOMPARE(actual, expected);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, FManager->GetModule(13));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, FManager->GetModule(-1));
    }

    void lookup_by_class_is_exact_and_by_name_ignores_case()
    {
        QCOMPARE(FManager->FindModule<TModuleSQLEditor>(), FManager->GetModule(0));
        QCOMPARE(FManager->FindModule<TModuleSQLEditorVariant>(), nullptr);
        QCOMPARE(FManager->FindModuleByName(QStringLiteral("tmodulesqleditor")),
                 FManager->GetModule(0));
        QCOMPARE(FManager->FindModuleByName(QStringLiteral("TModuleNothing")), nullptr);
    }

    void tool_action_is_made_once_and_carries_its_descriptor()
    {
        TBrenvoModule *m = FManager->GetModule(0);
        QAction *a = m->Action();
        QCOMPARE(m->Action(), a);
        QCOMPARE(a->text(), QStringLiteral("SQL editor"));
        QCOMPARE(static_cast<TBrenvoModule *>(a->data().value<void *>()), m);
    }

    void without_a_connection_only_the_local_tool_is_enabled()
    {
        for (int i = 0; i < FManager->ModuleCount(); ++i) {
            TBrenvoModule *m = FManager->GetModule(i);
            m->ActionUpdate();
            const bool local = m->ClassName() == QStringLiteral("TModuleLocalOracleInfo");
            QCOMPARE(m->IsEnabled(), local);
            QCOMPARE(m->Action()->isEnabled(), local);
        }
        FOracle->Connections[1] = QStringLiteral("scott@orcl");
        QVERIFY(FManager->FindModule<TModuleSQLEditor>()->IsEnabled());
        // The log miner also needs a server of version 8.1, which the fake does not report.
        QVERIFY(!FManager->FindModule<TModuleLogMiner>()->IsEnabled());
    }

    void a_tool_without_its_window_class_is_known_but_not_offered()
    {
        TBrenvoModule *local = FManager->FindModule<TModuleLocalOracleInfo>();
        QVERIFY(!local->IsOffered());
        local->Execute(NoConnection); // opens nothing, reports nothing
        QCOMPARE(FPanels->PanelCount(), 0);

        RegisterModulePanelClass(QStringLiteral("TfrePanelLocalOracleInfo"),
                                 PanelClassOf<TfreTestPlainPanel>());
        QVERIFY(local->IsOffered());
        local->Execute(NoConnection);
        QCOMPARE(FPanels->PanelCount(), 1);
        QCOMPARE(FPanels->ActivePanel()->Module(), local);
        QCOMPARE(FManager->FindModule<TModuleSQLEditor>()->IsOffered(), false);
    }

    void an_opening_error_reaches_the_caller_with_the_cursor_restored()
    {
        TTestModule failing(QStringLiteral("Failing"), PanelClassOf<TfreTestFailingPanel>());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, failing.Execute(1));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QCOMPARE(FPanels->PanelCount(), 0);
    }

private:
    std::unique_ptr<QWidget> FWorkArea;
    QLabel *FTitle = nullptr;
    std::unique_ptr<TFakeOracleManager> FOracle;
    std::unique_ptr<TModulePanelManager> FPanels;
    std::unique_ptr<TModuleManager> FManager;
};

BRENVO_TEST(tst_ModuleManager)
#include "tst_ModuleManager.moc"
