#include "FrameTestSupport.h"
#include "TestRegistry.h"

#include "core/FrameConfig.h"
#include "core/ModuleDescriptors.h"
#include "core/ModulePanelManager.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace
{

// Records what the state journal is told.
class TRecordingJournal : public TStateJournalSeam
{
public:
    QStringList Events;
    void PanelCreated(TfreBasicModulePanel *) override { Events << QStringLiteral("created"); }
    void PanelDestroyed(TfreBasicModulePanel *) override { Events << QStringLiteral("destroyed"); }
};

} // namespace

class tst_ModulePanelManager : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        FWorkArea = std::make_unique<QWidget>();
        FTitle = new QLabel(FWorkArea.get());
        FOracle = std::make_unique<TFakeOracleManager>();
        FOracle->Connections = {{1, QStringLiteral("scott@one")}, {2, QStringLiteral("hr@two")}};
        OracleManager = FOracle.get();
        FJournal = std::make_unique<TRecordingJournal>();
        dtmBrenvoState = FJournal.get();
        FManager = std::make_unique<TModulePanelManager>(FWorkArea.get(), FTitle);
        ModulePanelManager = FManager.get();
        FEditor = std::make_unique<TTestModule>(QStringLiteral("Test editor"),
                                                PanelClassOf<TfreTestConnectedPanel>());
        FLocal = std::make_unique<TTestModule>(QStringLiteral("Local Oracle info"),
                                               PanelClassOf<TfreTestPlainPanel>());
        GeneralConfig()->CreateNewWindows = cnwOnePerConnection;
    }
    void cleanup()
    {
        FManager->CloseAllPanels();
        FManager.reset();
        FWorkArea.reset();
        dtmBrenvoState = nullptr;
        OracleManager = nullptr;
        GeneralConfig()->CreateNewWindows = cnwOnePerConnection;
        GeneralConfig()->DefaultWindows->clear();
        GeneralConfig()->DefaultWindows->append(QStringLiteral("TModuleSQLEditor=True"));
    }

    void new_window_policy_data()
    {
        QTest::addColumn<int>("policy");
        QTest::addColumn<int>("windows");
        QTest::addColumn<int>("activeIndex");
        QTest::addColumn<int>("activeConnection");
        // Open for connection 1, then 2, then 1 again.
        QTest::newRow("one per connection") << int(cnwOnePerConnection) << 2 << 0 << 1;
        QTest::newRow("only one") << int(cnwOnlyOne) << 1 << 0 << 1;
        QTest::newRow("unlimited") << int(cnwUnlimited) << 3 << 2 << 1;
    }
    void new_window_policy()
    {
        QFETCH(int, policy);
        QFETCH(int, windows);
        QFETCH(int, activeIndex);
        QFETCH(int, activeConnection);
        GeneralConfig()->CreateNewWindows = TCreateNewWindows(policy);
        const auto *cls = PanelClassOf<TfreTestConnectedPanel>();
        auto *first = FManager->CreateConnectedModulePanel(cls, FEditor.get(), 1);
        auto *second = FManager->CreateConnectedModulePanel(cls, FEditor.get(), 2);
        QCOMPARE(second->ConnID(), 2);
        if (policy == cnwOnlyOne) {
            QCOMPARE(second, first); // switched to the other connection
        }
        FManager->CreateConnectedModulePanel(cls, FEditor.get(), 1);
        QCOMPARE(FManager->PanelCount(), windows);
        QCOMPARE(FManager->ActivePanel(), FManager->Panels(activeIndex));
        QCOMPARE(FManager->GetCurrentConnection(), activeConnection);
        // Only the active window is shown.
        for (int i = 0; i < FManager->PanelCount(); ++i) {
            QCOMPARE(FManager->Panels(i)->isHidden(), i != activeIndex);
        }
        QCOMPARE(FJournal->Events.count(QStringLiteral("created")), windows);
    }

    void reuse_needs_the_same_window_class()
    {
        FManager->CreateConnectedModulePanel(PanelClassOf<TfreTestConnectedPanel>(), FEditor.get(),
                                             1);
        FManager->CreateConnectedModulePanel(PanelClassOf<TfreTestOtherConnectedPanel>(),
                                             FEditor.get(), 1);
        QCOMPARE(FManager->PanelCount(), 2);
    }

    void windows_without_connection_are_always_new()
    {
        GeneralConfig()->CreateNewWindows = cnwOnlyOne;
        FManager->CreateModulePanel(PanelClassOf<TfreTestPlainPanel>(), FLocal.get());
        FManager->CreateModulePanel(PanelClassOf<TfreTestPlainPanel>(), FLocal.get());
        QCOMPARE(FManager->PanelCount(), 2);
    }

    void closing_a_window_activates_its_neighbour_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("closed");
        QTest::addColumn<int>("expectedActive"); // index in the old list, -1 none
        QTest::newRow("middle") << 3 << 1 << 2;
        QTest::newRow("last") << 3 << 2 << 1;
        QTest::newRow("only") << 1 << 0 << -1;
    }
    void closing_a_window_activates_its_neighbour()
    {
        QFETCH(int, count);
        QFETCH(int, closed);
        QFETCH(int, expectedActive);
        QList<TfreBasicModulePanel *> panels;
        for (int i = 0; i < count; ++i) {
            panels << FManager->CreateModulePanel(PanelClassOf<TfreTestPlainPanel>(), FLocal.get());
        }
        FManager->ActivatePanel(panels[closed]);
        QSignalSpy listChanged(FManager.get(), &TModulePanelManager::OnPanelListChange);
        delete panels[closed];
        QCOMPARE(FManager->PanelCount(), count - 1);
        QCOMPARE(FManager->ActivePanel(), expectedActive < 0 ? nullptr : panels[expectedActive]);
        QCOMPARE(FTitle->text().isEmpty(), expectedActive < 0);
        QCOMPARE(listChanged.count(), 1);
        QCOMPARE(FJournal->Events.count(QStringLiteral("destroyed")), 1);
    }

    void next_and_prior_wrap_around()
    {
        auto *a = FManager->CreateModulePanel(PanelClassOf<TfreTestPlainPanel>(), FLocal.get());
        auto *b = FManager->CreateModulePanel(PanelClassOf<TfreTestPlainPanel>(), FLocal.get());
        QCOMPARE(FManager->ActivePanel(), b);
        FManager->NextPanel();
        QCOMPARE(FManager->ActivePanel(), a);
        FManager->PriorPanel();
        QCOMPARE(FManager->ActivePanel(), b);
        FManager->ActivatePanel(nullptr);
        FManager->NextPanel();
        QCOMPARE(FManager->ActivePanel(), a);
    }

    void current_connection_falls_back_to_the_first_session()
    {
        FManager->CreateModulePanel(PanelClassOf<TfreTestPlainPanel>(), FLocal.get());
        QCOMPARE(FManager->GetCurrentConnection(), 1);
        FOracle->Connections.clear();
        QCOMPARE(FManager->GetCurrentConnection(), NoConnection);
    }

    void default_windows_open_in_list_order()
    {
        TModuleManager *modules = ModuleManager();
        if (!modules->FindModule<TModuleSQLEditor>()) {
            RegisterStandardModules(modules);
        }
        RegisterModulePanelClass(QStringLiteral("TfrePanelSQLEditor"),
                                 PanelClassOf<TfreTestConnectedPanel>());
        RegisterModulePanelClass(QStringLiteral("TfrePanelSchemaBrowser"),
                                 PanelClassOf<TfreTestOtherConnectedPanel>());
        RegisterModulePanelClass(QStringLiteral("TfrePanelSessionManager"),
                                 PanelClassOf<TfreTestPlainPanel>());
        GeneralConfig()->DefaultWindows->clear();
        GeneralConfig()->DefaultWindows->append({QStringLiteral("TModuleSQLEditor=True"),
                                                 QStringLiteral("TModuleNoSuchTool=True"),
                                                 QStringLiteral("tmoduleschemabrowser=yes"),
                                                 QStringLiteral("TModuleSessionManager=False")});
        FManager->CreateDefaultPanels(2);
        UnregisterModulePanelClass(QStringLiteral("TfrePanelSQLEditor"));
        UnregisterModulePanelClass(QStringLiteral("TfrePanelSchemaBrowser"));
        UnregisterModulePanelClass(QStringLiteral("TfrePanelSessionManager"));
        QCOMPARE(FManager->PanelCount(), 2);
        QCOMPARE(FManager->Panels(0)->Module(), modules->FindModule<TModuleSQLEditor>());
        QCOMPARE(FManager->Panels(1)->Module(), modules->FindModule<TModuleSchemaBrowser>());
        QCOMPARE(qobject_cast<TfreBasicConnectedModulePanel *>(FManager->Panels(1))->ConnID(), 2);
    }

    void a_refusing_window_keeps_the_connection_open()
    {
        const auto *cls = PanelClassOf<TfreTestConnectedPanel>();
        GeneralConfig()->CreateNewWindows = cnwUnlimited;
        auto *w1 = static_cast<TfreTestConnectedPanel *>(
            FManager->CreateConnectedModulePanel(cls, FEditor.get(), 1));
        auto *w2 = static_cast<TfreTestConnectedPanel *>(
            FManager->CreateConnectedModulePanel(cls, FEditor.get(), 1));
        auto *w3 = static_cast<TfreTestConnectedPanel *>(
            FManager->CreateConnectedModulePanel(cls, FEditor.get(), 1));
        FManager->CreateConnectedModulePanel(cls, FEditor.get(), 2);
        w2->RefuseClose = true;
        QSignalSpy fileList(FManager.get(), &TModulePanelManager::OnFileListChange);
        QVERIFY(!FManager->CloseAllConnectedPanels(1));
        QCOMPARE(FManager->PanelCount(), 4);
        QCOMPARE(w1->CloseQueryCount, 1);
        QCOMPARE(w3->CloseQueryCount, 0); // asking stops at the refusal
        QCOMPARE(fileList.count(), 1);

        w2->RefuseClose = false;
        QVERIFY(FManager->CloseAllConnectedPanels(1));
        QCOMPARE(FManager->PanelCount(), 1);
        QCOMPARE(fileList.count(), 2);
    }

    void only_one_policy_moves_windows_to_another_connection()
    {
        GeneralConfig()->CreateNewWindows = cnwOnlyOne;
        auto *w = FManager->CreateConnectedModulePanel(PanelClassOf<TfreTestConnectedPanel>(),
                                                       FEditor.get(), 1);
        FOracle->Other = 2;
        QVERIFY(FManager->CloseAllConnectedPanels(1));
        QCOMPARE(FManager->PanelCount(), 1);
        QCOMPARE(w->ConnID(), 2);
    }

    void window_menu_lists_the_windows_above_the_fixed_entries()
    {
        QMenu menu;
        QAction *fixedEntry = menu.addAction(QStringLiteral("&Next module"));
        FManager->RegisterWindowMenu(&menu);
        FManager->CreateModulePanel(PanelClassOf<TfreTestPlainPanel>(), FLocal.get());
        auto *w = FManager->CreateConnectedModulePanel(PanelClassOf<TfreTestConnectedPanel>(),
                                                       FEditor.get(), 1);
        QStringList captions;
        for (QAction *a : menu.actions()) {
            captions << a->text();
        }
        QCOMPARE(captions, (QStringList{QStringLiteral("&1 Local Oracle info"),
                                        QStringLiteral("Test editor [scott@one]"),
                                        QStringLiteral("&Next module")}));
        QVERIFY(menu.actions().at(1)->isChecked());
        menu.actions().at(0)->trigger();
        QCOMPARE(FManager->ActivePanel(), FManager->Panels(0));
        delete w;
        QCOMPARE(menu.actions().size(), 2);
        QCOMPARE(menu.actions().last(), fixedEntry);
    }

    void a_window_whose_setup_fails_is_freed()
    {
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            FManager->CreateModulePanel(PanelClassOf<TfreTestFailingPanel>(), FLocal.get()));
        QCOMPARE(FManager->PanelCount(), 0);
        QCOMPARE(FWorkArea->findChildren<TfreBasicModulePanel *>().size(), 0);
    }

private:
    std::unique_ptr<QWidget> FWorkArea;
    QLabel *FTitle = nullptr;
    std::unique_ptr<TFakeOracleManager> FOracle;
    std::unique_ptr<TRecordingJournal> FJournal;
    std::unique_ptr<TModulePanelManager> FManager;
    std::unique_ptr<TTestModule> FEditor;
    std::unique_ptr<TTestModule> FLocal;
};

BRENVO_TEST(tst_ModulePanelManager)
#include "tst_ModulePanelManager.moc"
