#include "FrameTestSupport.h"
#include "TestRegistry.h"

#include "core/CodeTemplates.h"
#include "core/ConfigManager.h"
#include "core/FrameConfig.h"
#include "core/LRUManager.h"
#include "core/MainForm.h"
#include "core/MainMenu.h"
#include "core/ModulePanelManager.h"
#include "core/TabStyling.h"
#include "core/UnbuiltActions.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

namespace
{

struct TMenuTestRecord {
    QList<TConnectionAction> Executed;
    QList<TConnID> ActionsConnection;
    QStringList Messages;
    QStringList Errors;
    int AboutBoxes = 0;
    QList<TConnID> TemplateRuns;
    QStringList Opened;
};

TMenuTestRecord *MenuRecord = nullptr;

class TMenuTestOracle : public TFakeOracleManager
{
public:
    std::map<TConnID, QColor> Colors;
    QColor SessionColor(TConnID connID) const override
    {
        auto it = Colors.find(connID);
        return it == Colors.end() ? QColor() : it->second;
    }
};

class TMenuTestConnections : public TConnectionActionsSeam
{
public:
    void SetActionsConnectionId(TConnID connID) override
    {
        MenuRecord->ActionsConnection << connID;
    }
    void ExecuteAction(TConnectionAction action) override { MenuRecord->Executed << action; }
    bool ActionEnabled(TConnectionAction action) const override
    {
        return action != caReconnectAll;
    }
};

class TMenuTestDialogs : public TDialogManagerSeam
{
public:
    void ShowMessage(QWidget *, const QString &text) override { MenuRecord->Messages << text; }
    void ShowError(QWidget *, const QString &text) override { MenuRecord->Errors << text; }
};

class TMenuTestAbout : public TAboutBoxSeam
{
public:
    void ShowAboutBox(QWidget *) override { ++MenuRecord->AboutBoxes; }
};

// A window with two edit items and a popup it registers as a menu of its own.
class TfreMenuTestPanel : public TfreBasicConnectedModulePanel
{
    Q_OBJECT
public:
    TfreMenuTestPanel(QWidget *owner, TBrenvoModule *module)
        : TfreBasicConnectedModulePanel(owner, module)
    {
        acCopy = pmuEdit->addAction(QStringLiteral("&Copy"));
        acPaste = pmuEdit->addAction(QStringLiteral("&Paste"));
        pmuTools = new QMenu(this);
        pmuTools->addAction(QStringLiteral("Run &script"));
        pmuTools->addSeparator();
        pmuCase = new QMenu(this);
        pmuCase->addAction(QStringLiteral("&Upper case"));
    }
    QString GetPanelModuleName() const override { return QStringLiteral("Menu editor"); }
    void RegisterMenus(const TRegisterMenuProc &registerProc) override
    {
        registerProc(QStringLiteral("&Tools"), pmuTools, -1, 0);
        registerProc(QStringLiteral("&EDIT"), pmuCase, -1, 0);
    }
    QAction *acCopy = nullptr;
    QAction *acPaste = nullptr;
    QMenu *pmuTools = nullptr;
    QMenu *pmuCase = nullptr;
};

// A file editor window with its own recent files.
class TfreMenuTestFileEditor : public TfreBasicConnectedModulePanel, public TStandardFileEditorMenus
{
    Q_OBJECT
public:
    TfreMenuTestFileEditor(QWidget *owner, TBrenvoModule *module)
        : TfreBasicConnectedModulePanel(owner, module), FLRU(this)
    {
        const auto make = [this](const QString &caption) {
            auto *a = new QAction(caption, this);
            return a;
        };
        FActions.acOpenFile = make(QStringLiteral("&Open ..."));
        FActions.acSaveFile = make(QStringLiteral("&Save"));
        FActions.acSaveFileAs = make(QStringLiteral("Save &as ..."));
        FActions.acSaveAllFiles = make(QStringLiteral("Save a&ll"));
        FActions.acCloseFile = make(QStringLiteral("&Close file"));
        FLRU.SetOnOpenFile([](QObject *, const QString &fileName) {
            if (!QFile::exists(fileName)) {
                throw EFOpenError(QStringLiteral("Cannot open file \"%1\".")
                                      .arg(fileName)
                                      .toStdString());
            }
            MenuRecord->Opened << fileName;
        });
    }
    TFileActions FileActions() const override { return FActions; }
    void BuildReopenMenu(QMenu *menu) override { FLRU.RegisterActionClient(menu); }

    TLRUManager FLRU;
    TFileActions FActions;
};

QStringList MenuCaptions(const QWidget *menu)
{
    QStringList captions;
    for (QAction *a : menu->actions()) {
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    return captions;
}

QMenu *MenuTop(TfrmMain *form, const QString &caption)
{
    QAction *a = TBrenvoMainMenu::FindActionClient(form->ammMain->actions(), caption, false);
    return a ? a->menu() : nullptr;
}

} // namespace

class tst_MainMenu : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        FSettings = std::make_unique<TTempSettings>();
        FRecord = TMenuTestRecord();
        MenuRecord = &FRecord;
        TSeam<TOracleManagerSeam>::SetFactory([this] {
            auto fake = std::make_unique<TMenuTestOracle>();
            FOracle = fake.get();
            return fake;
        });
        TSeam<TConnectionActionsSeam>::SetFactory(
            [] { return std::make_unique<TMenuTestConnections>(); });
        TSeam<TDialogManagerSeam>::SetFactory([] { return std::make_unique<TMenuTestDialogs>(); });
        TSeam<TAboutBoxSeam>::SetFactory([] { return std::make_unique<TMenuTestAbout>(); });
        RegisterMainMenu();
        FreeDialogManager();
        FEditor = std::make_unique<TTestModule>(QStringLiteral("Menu editor"),
                                                PanelClassOf<TfreMenuTestPanel>());
        FFiles = std::make_unique<TTestModule>(QStringLiteral("File editor"),
                                               PanelClassOf<TfreMenuTestFileEditor>());
        FPlain = std::make_unique<TTestModule>(QStringLiteral("Local Oracle info"),
                                               PanelClassOf<TfreTestPlainPanel>());
        FForm = std::make_unique<TfrmMain>();
        FOracle->Connections = {{1, QStringLiteral("DEMO@SANDBOX")}, {2, QStringLiteral("HR@X")}};
        FMenu = dynamic_cast<TBrenvoMainMenu *>(MainMenuMerger);
        QVERIFY(FMenu);
    }
    void cleanup()
    {
        FForm.reset();
        FEditor.reset();
        FFiles.reset();
        FPlain.reset();
        FreeOracleManager();
        FreeDialogManager();
        TemplateManager()->Clear();
        TSeam<TOracleManagerSeam>::SetFactory({});
        TSeam<TConnectionActionsSeam>::SetFactory({});
        TSeam<TDialogManagerSeam>::SetFactory({});
        TSeam<TAboutBoxSeam>::SetFactory({});
        MenuRecord = nullptr;
        FSettings.reset();
    }

    void module_menus_merge_on_activation_and_leave_on_deactivation()
    {
        QMenu *edit = MenuTop(FForm.get(), QStringLiteral("&Edit"));
        const QStringList fixedEdit = MenuCaptions(edit);
        const QStringList fixedTop = MenuCaptions(FForm->ammMain);

        auto *panel = static_cast<TfreMenuTestPanel *>(ModulePanelManager->CreateConnectedModulePanel(
            PanelClassOf<TfreMenuTestPanel>(), FEditor.get(), 1));
        // The popup registered as "&EDIT" goes into the existing Edit entry at its top, then
        // the window's edit items, a separator, and the menu's fixed entry.
        QCOMPARE(MenuCaptions(edit), QStringList({QStringLiteral("&Upper case"),
                                                  QStringLiteral("&Copy"),
                                                  QStringLiteral("&Paste"), QStringLiteral("-"),
                                                  QStringLiteral("&Settings...")}));
        // An unknown caption becomes a top-level entry between "&Modules" and "&Window"; the
        // popup's trailing separator stays its last entry.
        const QStringList top = MenuCaptions(FForm->ammMain);
        const qsizetype tools = top.indexOf(QStringLiteral("&Tools"));
        QCOMPARE(top.at(tools - 1), QStringLiteral("&Modules"));
        QCOMPARE(top.at(tools + 1), QStringLiteral("&Window"));
        QCOMPARE(MenuCaptions(MenuTop(FForm.get(), QStringLiteral("&Tools"))),
                 QStringList({QStringLiteral("Run &script"), QStringLiteral("-")}));
        for (QAction *a : edit->actions()) {
            if (a->text() != QStringLiteral("&Settings...")) {
                QCOMPARE(ComponentTag(a), 1);
            }
        }

        // An entry runs the window's own item, and follows its state.
        QSignalSpy copied(panel->acCopy, &QAction::triggered);
        edit->actions().at(1)->trigger();
        QCOMPARE(copied.count(), 1);
        panel->acPaste->setEnabled(false);
        QVERIFY(!edit->actions().at(2)->isEnabled());

        // Another window takes the place: exactly what was added is gone.
        ModulePanelManager->CreateModulePanel(PanelClassOf<TfreTestPlainPanel>(), FPlain.get());
        QCOMPARE(MenuCaptions(edit), fixedEdit);
        QCOMPARE(MenuCaptions(FForm->ammMain), fixedTop);
        QCOMPARE(FMenu->MergedEntryCount(), 0);

        // Back again, and closed: merged once, removed once.
        ModulePanelManager->ActivatePanel(panel);
        ModulePanelManager->ActivatePanel(panel);
        QCOMPARE(MenuCaptions(edit).count(QStringLiteral("&Copy")), 1);
        delete panel;
        QCOMPARE(MenuCaptions(edit), fixedEdit);
        QCOMPARE(MenuCaptions(FForm->ammMain), fixedTop);
    }

    void file_editor_fills_the_file_menu_and_its_reopen_list()
    {
        QTemporaryDir dir;
        const auto makeFile = [&dir](const QString &name) {
            const QString path = dir.filePath(name);
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            return path;
        };
        ConfigManager->StandardEditor()->SQLEditor->LRUSize = 5;
        auto *panel = static_cast<TfreMenuTestFileEditor *>(
            ModulePanelManager->CreateConnectedModulePanel(
                PanelClassOf<TfreMenuTestFileEditor>(), FFiles.get(), 1));
        QMenu *file = MenuTop(FForm.get(), QStringLiteral("&File"));
        QCOMPARE(MenuCaptions(file).mid(0, 9),
                 QStringList({QStringLiteral("&New"), QStringLiteral("&Open ..."),
                              QStringLiteral("&Reopen"), QStringLiteral("&Save"),
                              QStringLiteral("Save &as ..."), QStringLiteral("Save a&ll"),
                              QStringLiteral("&Close file"), QStringLiteral("-"),
                              QStringLiteral("Open project")}));
        QMenu *reopen = file->actions().at(2)->menu();
        QVERIFY(reopen);

        QStringList files;
        for (int i = 0; i < 6; ++i) {
            files << makeFile(QStringLiteral("f%1.sql").arg(i));
            panel->FLRU.NotifyFileOpened(files.last());
        }
        // Most recent first, cut to the configured size.
        QCOMPARE(reopen->actions().size(), 5);
        QCOMPARE(reopen->actions().at(0)->text(), QStringLiteral("&0 ") + files.at(5));
        QCOMPARE(reopen->actions().at(4)->text(), QStringLiteral("&4 ") + files.at(1));
        // Opening again moves a name to the top.
        panel->FLRU.NotifyFileOpened(files.at(3));
        QCOMPARE(reopen->actions().at(0)->text(), QStringLiteral("&0 ") + files.at(3));

        reopen->actions().at(1)->trigger();
        QCOMPARE(FRecord.Opened, QStringList({files.at(5)}));
        // A file that is gone is reported and leaves the list.
        QFile::remove(files.at(4));
        QAction *gone = nullptr;
        for (QAction *a : reopen->actions()) {
            if (a->text().endsWith(files.at(4))) {
                gone = a;
            }
        }
        QVERIFY(gone);
        gone->trigger();
        QCOMPARE(FRecord.Errors.size(), 1);
        QVERIFY(FRecord.Errors.at(0).contains(files.at(4)));
        QCOMPARE(reopen->actions().size(), 4);
        for (QAction *a : reopen->actions()) {
            QVERIFY(!a->text().endsWith(files.at(4)));
        }

        // Leaving the window takes its entries out and detaches its list.
        ModulePanelManager->CreateModulePanel(PanelClassOf<TfreTestPlainPanel>(), FPlain.get());
        QCOMPARE(MenuCaptions(file).at(1), QStringLiteral("Open project"));
        panel->FLRU.NotifyFileOpened(files.at(0));
        QCOMPARE(FMenu->MergedEntryCount(), 0);
    }

    void window_menu_lists_open_windows_and_switches()
    {
        auto *first = ModulePanelManager->CreateConnectedModulePanel(
            PanelClassOf<TfreMenuTestPanel>(), FEditor.get(), 1);
        auto *second =
            ModulePanelManager->CreateModulePanel(PanelClassOf<TfreTestPlainPanel>(), FPlain.get());
        QMenu *window = MenuTop(FForm.get(), QStringLiteral("&Window"));
        const QStringList captions = MenuCaptions(window);
        QCOMPARE(captions.mid(2), QStringList({QStringLiteral("-"),
                                               QStringLiteral("C&hange module connection"),
                                               QStringLiteral("-"), QStringLiteral("&Next module"),
                                               QStringLiteral("&Prior module"),
                                               QStringLiteral("&Close module")}));
        QCOMPARE(captions.at(1), QStringLiteral("&2 Local Oracle info"));
        QCOMPARE(ModulePanelManager->ActivePanel(), second);
        QVERIFY(window->actions().at(1)->isChecked());
        window->actions().at(0)->trigger();
        QCOMPARE(ModulePanelManager->ActivePanel(), first);
        QVERIFY(window->actions().at(0)->isChecked());
        QVERIFY(!window->actions().at(1)->isChecked());
    }

    void connection_menu_runs_its_actions_through_the_connection_actions()
    {
        QMenu *connection = MenuTop(FForm.get(), QStringLiteral("&Connection"));
        QCOMPARE(MenuCaptions(connection).mid(0, 12),
                 QStringList({QStringLiteral("New &connection ..."),
                              QStringLiteral("&Connection Manager"),
                              QStringLiteral("R&eplace connection"),
                              QStringLiteral("C&hange module connection"), QStringLiteral("-"),
                              QStringLiteral("En&d this connection"),
                              QStringLiteral("End c&onnection"),
                              QStringLiteral("End &all connections"), QStringLiteral("-"),
                              QStringLiteral("&Reconnect all ..."),
                              QStringLiteral("&Test connections ..."), QStringLiteral("-")}));
        ModulePanelManager->CreateConnectedModulePanel(PanelClassOf<TfreMenuTestPanel>(),
                                                       FEditor.get(), 2);
        // Opening the menu hands the connection actions the current connection.
        emit connection->aboutToShow();
        QCOMPARE(FRecord.ActionsConnection.last(), 2);
        QVERIFY(!connection->actions().at(9)->isEnabled());
        connection->actions().at(7)->trigger();
        connection->actions().at(1)->trigger();
        QCOMPARE(FRecord.Executed, QList<TConnectionAction>({caEndAllConnections,
                                                             caConnectionManager}));
    }

    void connection_entries_are_painted_in_the_connection_colour()
    {
        FOracle->Colors[1] = QColor(0x80, 0, 0);
        ModulePanelManager->CreateConnectedModulePanel(PanelClassOf<TfreMenuTestPanel>(),
                                                       FEditor.get(), 1);
        QMenu *window = MenuTop(FForm.get(), QStringLiteral("&Window"));
        QAction *entry = window->actions().at(0);
        QCOMPARE(TBrenvoStyleMenuItem::ActionSessionColor(entry), QColor(0x80, 0, 0));
        const auto colourAtEntry = [&] {
            window->adjustSize();
            const QImage image = window->grab().toImage();
            const QRect r = window->actionGeometry(entry);
            return image.pixelColor(r.right() - 4, r.top() + 2);
        };
        InterfaceConfig()->ShowConnectionColorInMenu = true;
        QCOMPARE(colourAtEntry(), QColor(0x80, 0, 0));
        InterfaceConfig()->ShowConnectionColorInMenu = false;
        QVERIFY(colourAtEntry() != QColor(0x80, 0, 0));
    }

    void full_screen_on_and_off_restores_the_window()
    {
        FForm->show();
        FForm->setGeometry(QRect(40, 50, 600, 400));
        const QRect before = FForm->geometry();
        FForm->acFullScreen->trigger();
        QVERIFY(InterfaceConfig()->NoBorder);
        QVERIFY(!InterfaceConfig()->MainMenuVisible);
        QVERIFY(FForm->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(FForm->ammMain->isHidden());
        FForm->acFullScreen->trigger();
        QVERIFY(!InterfaceConfig()->NoBorder);
        QVERIFY(!FForm->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(FForm->geometry(), before);
        QVERIFY(!FForm->ammMain->isHidden());
    }

    void layout_toggles_store_their_choice()
    {
        FForm->show();
        FForm->acToggleQuickLaunch->trigger();
        QVERIFY(!InterfaceConfig()->QuickLaunchVisible);
        QVERIFY(FForm->pnlHeader->isHidden());
        FForm->acToggleTaskbar->trigger();
        QVERIFY(!InterfaceConfig()->TaskbarVisible);
        QVERIFY(FForm->mtbMain->isHidden());
        FForm->acToggleQuickLaunch->trigger();
        // Maximize hides the header, the second use brings it back.
        const QList<int> sizes = FForm->strVert->sizes();
        FForm->acMaxModule->trigger();
        QVERIFY(FForm->pnlHeader->isHidden());
        FForm->acMaxModule->trigger();
        QVERIFY(!FForm->pnlHeader->isHidden());
        QCOMPARE(FForm->strVert->sizes(), sizes);
    }

    void the_navigator_panel_stays_hidden_while_no_navigator_is_installed()
    {
        // The setting asks for the navigator, but none is installed: no way brings up the
        // empty panel, and the stored choice is kept for when the navigator comes.
        QVERIFY(InterfaceConfig()->Navigator->NavigatorVisible);
        InterfaceConfig()->FullscreenHideTree = true;
        FForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
        QVERIFY(FForm->nvrMain->isHidden());
        QVERIFY(!FForm->NavigatorAvailable());
        FForm->acToggleNavigator->trigger();
        QVERIFY(FForm->nvrMain->isHidden());
        FForm->acToggleNavigator->trigger();
        QVERIFY(FForm->nvrMain->isHidden());
        FForm->NotifySettingsChanged();
        QVERIFY(FForm->nvrMain->isHidden());
        FForm->acMaxModule->trigger();
        FForm->acMaxModule->trigger();
        QVERIFY(FForm->nvrMain->isHidden());
        FForm->acFullScreen->trigger();
        FForm->acFullScreen->trigger();
        QVERIFY(FForm->nvrMain->isHidden());
        QVERIFY(InterfaceConfig()->Navigator->NavigatorVisible);
    }

    void caption_bar_takes_the_connection_colour()
    {
        FOracle->Colors[1] = QColor(Qt::yellow);
        ModulePanelManager->CreateConnectedModulePanel(PanelClassOf<TfreMenuTestPanel>(),
                                                       FEditor.get(), 1);
        QCOMPARE(FForm->pnlModuleCaption->palette().color(QPalette::Window), QColor(Qt::yellow));
        // A light colour gets dark text.
        QCOMPARE(FForm->lblCaption->palette().color(QPalette::WindowText), QColor(0x33, 0x33, 0x33));
        ModulePanelManager->CreateModulePanel(PanelClassOf<TfreTestPlainPanel>(), FPlain.get());
        QCOMPARE(FForm->pnlModuleCaption->palette().color(QPalette::Window),
                 ConfigColor(InterfaceConfig()->MainCaptionColor));
    }

    void template_menu_and_help_actions()
    {
        FForm.reset();
        class TRecTemplate : public TBrenvoCodeTemplate
        {
        public:
            bool Execute(TConnID connID) override
            {
                MenuRecord->TemplateRuns << connID;
                return true;
            }
        };
        TBrenvoCodeTemplateClass table;
        table.Description = QStringLiteral("Table");
        table.Create = [] { return std::make_unique<TRecTemplate>(); };
        TemplateManager()->RegisterTemplate(QStringLiteral("Database"), table);
        TBrenvoCodeTemplateClass connection;
        connection.Description = QStringLiteral("Connection");
        connection.NeedConnection = false;
        TemplateManager()->RegisterTemplate(QStringLiteral("New"), connection);
        FForm = std::make_unique<TfrmMain>();
        FOracle->Connections = {{3, QStringLiteral("DEMO@SANDBOX")}};
        QAction *holder = TBrenvoMainMenu::FindActionClient(FForm->ammMain->actions(),
                                                            QStringLiteral("&Template ..."), true);
        QVERIFY(holder && holder->menu());
        QCOMPARE(MenuCaptions(holder->menu()), QStringList({QStringLiteral("Table")}));
        auto *menu = dynamic_cast<TBrenvoMainMenu *>(MainMenuMerger);
        menu->UpdateActions();
        QVERIFY(holder->isEnabled());
        holder->menu()->actions().at(0)->trigger();
        QCOMPARE(FRecord.TemplateRuns, QList<TConnID>({3}));
        FOracle->Connections.clear();
        menu->UpdateActions();
        QVERIFY(!holder->isEnabled());

        // Without an update source the entry is off rather than answering without checking.
        QVERIFY(!FForm->acCheckForUpdates->isEnabled());
        FForm->acCheckForUpdates->trigger();
        QVERIFY(FRecord.Messages.isEmpty());
        FForm->acHelpAbout->trigger();
        QCOMPARE(FRecord.AboutBoxes, 1);
    }

private:
    std::unique_ptr<TTempSettings> FSettings;
    TMenuTestRecord FRecord;
    TMenuTestOracle *FOracle = nullptr;
    std::unique_ptr<TTestModule> FEditor;
    std::unique_ptr<TTestModule> FFiles;
    std::unique_ptr<TTestModule> FPlain;
    std::unique_ptr<TfrmMain> FForm;
    TBrenvoMainMenu *FMenu = nullptr;
};

BRENVO_TEST(tst_MainMenu)
#include "tst_MainMenu.moc"
