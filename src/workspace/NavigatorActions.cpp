#include "workspace/Navigator.h"

#include "core/Application.h"
#include "core/DialogManager.h"
#include "core/ModuleManager.h"
#include "core/ModulePanel.h"
#include "core/ModulePanelManager.h"
#include "editors/EditorFrame.h"
#include "editors/TabbedEditorPanel.h"
#include "workspace/NavigatorShared.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include <map>

// --- actions ----------------------------------------------------------------------------------

void TfreNavigator::BuildActions()
{
    altNavigator = new TActionList(this);
    altNavigator->setObjectName(QStringLiteral("altNavigator"));
    const auto make = [this](const char *Name, const QString &Caption, const QString &Hint,
                             std::function<void()> Execute) {
        auto *action = new QAction(Caption, this);
        action->setObjectName(QString::fromLatin1(Name));
        if (!Hint.isEmpty()) {
            action->setToolTip(Hint);
            action->setStatusTip(Hint);
        }
        altNavigator->AddAction(action);
        connect(action, &QAction::triggered, this, [this, Execute] { Run(Execute); });
        return action;
    };
    acNewProject = make("acNewProject", tr("&New project"), tr("Open new project"), [] {
        TdtmProjectManager *pm = NavigatorProjects();
        if (!pm) {
            return;
        }
        if (pm->GetModified()) {
            const int answer = pm->PromptSaveProject();
            if (answer == QMessageBox::Cancel) {
                return;
            }
            if (answer == QMessageBox::Yes && !pm->SaveCurrentProject()) {
                return;
            }
        }
        pm->NewProject(true);
    });
    acOpenProject = make("acOpenProject", tr("&Open project ..."), tr("Open a project"), [] {
        if (auto *pm = NavigatorProjects()) {
            pm->OpenProjectDialog();
        }
    });
    acSaveProject = make("acSaveProject", tr("Save project"), tr("Save the current project"), [] {
        if (auto *pm = NavigatorProjects()) {
            pm->SaveProjectDialog();
        }
    });
    acCloseProject =
        make("acCloseProject", tr("Close project"), tr("Close the current project"), [] {
            if (auto *pm = NavigatorProjects()) {
                pm->CloseProject();
            }
        });
    acAddFilesToProject = make("acAddFilesToProject", tr("Add files ..."),
                               tr("Add existing files to the project"), [] {
                                   if (auto *pm = NavigatorProjects()) {
                                       pm->AddFilesToProject();
                                   }
                               });
    acRemoveFile = make("acRemoveFile", tr("Remove file ..."),
                        tr("Remove the current file from the project"), [this] {
                            TNavigatorNode *node = SelectedNode();
                            if (!node || node->NodeType != nntProjectFile || !NavigatorProjects()) {
                                return;
                            }
                            if (DialogManager()->Confirm(
                                    this, tr("Do you want to remove this file from the project?"),
                                    QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
                                return;
                            }
                            TNavigatorNode *parent = node->Parent;
                            NavigatorProjects()->RemoveFile(node->Item);
                            RebuildProjectNode(parent);
                        });
    acAddFolderToProject = make(
        "acAddFolderToProject", tr("Add folder ..."), tr("Add a new folder to the project"),
        [this] {
            if (auto *pm = NavigatorProjects()) {
                const int before = pm->ProjectRoot()->ItemCount();
                pm->AddFolderToProject();
                // The new folder shows at once, as a folder's own
                // Add folder shows its new sub-folder.
                if (pm->ProjectRoot()->ItemCount() != before) {
                    BuildProject();
                    vstNavigator->setExpanded(FModel->IndexOf(FModel->Root(nntProjectRoot)), true);
                }
            }
        });
    acSortProject = make("acSortProject", tr("Sort items"), tr("Sort items in project"), [this] {
        if (auto *pm = NavigatorProjects()) {
            pm->SortFolderItems(pm->ProjectRoot());
            BuildProject();
        }
    });
    acProjectProperties = make("acProjectProperties", tr("Properties ..."), QString(), [] {
        if (auto *pm = NavigatorProjects()) {
            pm->EditProjectProperties();
        }
    });
    acAddFilesToFolder =
        make("acAddFilesToFolder", tr("&Add files ..."),
             tr("Add existing files to the project folder"), [this] {
                 TNavigatorNode *node = SelectedNode();
                 if (TProjectFolder *folder = SelectedFolder(); folder && NavigatorProjects()) {
                     NavigatorProjects()->AddFilesToFolder(folder);
                     RebuildProjectNode(node);
                 }
             });
    acAddFolderToFolder =
        make("acAddFolderToFolder", tr("&Add folder ..."), tr("Add a new sub-folder to the folder"),
             [this] {
                 TNavigatorNode *node = SelectedNode();
                 if (TProjectFolder *folder = SelectedFolder(); folder && NavigatorProjects()) {
                     NavigatorProjects()->AddFolderToFolder(folder);
                     RebuildProjectNode(node);
                 }
             });
    acAddConnectionToFolder =
        make("acAddConnectionToFolder", tr("Add &connection ..."),
             tr("Add a new connection definition to the project"), [this] {
                 TNavigatorNode *node = SelectedNode();
                 if (TProjectFolder *folder = SelectedFolder(); folder && NavigatorProjects()) {
                     NavigatorProjects()->AddConnectionToFolder(folder);
                     RebuildProjectNode(node);
                 }
             });
    acRefreshFolder =
        make("acRefreshFolder", tr("Refresh"), tr("Refresh the current folder"), [this] {
            TNavigatorNode *node = SelectedNode();
            if (TProjectFolder *folder = SelectedFolder()) {
                folder->Refresh();
                RebuildProjectNode(node);
            }
        });
    acRemoveFolder =
        make("acRemoveFolder", tr("&Remove folder..."),
             tr("Remove the current folder from the project"), [this] {
                 TNavigatorNode *node = SelectedNode();
                 TProjectFolder *folder = SelectedFolder();
                 if (!folder || !NavigatorProjects()) {
                     return;
                 }
                 if (DialogManager()->Confirm(
                         this, tr("Do you want to remove this folder from the project?"),
                         QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
                     return;
                 }
                 TNavigatorNode *parent = node->Parent;
                 NavigatorProjects()->RemoveFolder(folder);
                 RebuildProjectNode(parent);
             });
    acSortFolder = make("acSortFolder", tr("Sort items"), tr("Sort items in folder"), [this] {
        TNavigatorNode *node = SelectedNode();
        if (TProjectFolder *folder = SelectedFolder(); folder && NavigatorProjects()) {
            NavigatorProjects()->SortFolderItems(folder);
            RebuildProjectNode(node);
        }
    });
    acFolderProperties = make("acFolderProperties", tr("&Properties ..."), QString(), [this] {
        TNavigatorNode *node = SelectedNode();
        if (TProjectFolder *folder = SelectedFolder(); folder && NavigatorProjects()) {
            if (NavigatorProjects()->EditProjectFolder(folder)) {
                RebuildProjectNode(node);
            }
        }
    });
    acFileProperties = make("acFileProperties", tr("&Properties ..."), QString(), [this] {
        TNavigatorNode *node = SelectedNode();
        if (node && node->NodeType == nntProjectFile && NavigatorProjects()) {
            if (NavigatorProjects()->EditProjectFile(static_cast<TProjectFile *>(node->Item))) {
                node->Caption = node->Item->GetDescription();
                FModel->Repaint();
            }
        }
    });
    acOpenConnection = make("acOpenConnection", tr("Open connection"), QString(), [this] {
        TNavigatorNode *node = SelectedNode();
        if (node && node->NodeType == nntProjectConnection) {
            OpenProjectConnection(static_cast<TProjectConnection *>(node->Item));
            FModel->Repaint();
        }
    });
    acRemoveConnection = make(
        "acRemoveConnection", tr("Remove connection ..."),
        tr("Remove the connection from the project"), [this] {
            TNavigatorNode *node = SelectedNode();
            if (!node || node->NodeType != nntProjectConnection || !NavigatorProjects()) {
                return;
            }
            if (DialogManager()->Confirm(this,
                                         tr("Do you want to remove this connection from the "
                                            "project?"),
                                         QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
                return;
            }
            TNavigatorNode *parent = node->Parent;
            NavigatorProjects()->RemoveConnection(node->Item);
            RebuildProjectNode(parent);
        });
    acConnectionProperties =
        make("acConnectionProperties", tr("&Properties ..."), QString(), [this] {
            TNavigatorNode *node = SelectedNode();
            if (node && node->NodeType == nntProjectConnection && NavigatorProjects()) {
                if (NavigatorProjects()->EditProjectConnection(
                        static_cast<TProjectConnection *>(node->Item))) {
                    node->Caption = node->Item->GetDescription();
                    FModel->Repaint();
                }
            }
        });
    acCloseFile = make("acCloseFile", tr("&Close file"), QString(), [this] {
        TNavigatorNode *node = SelectedNode();
        auto *frame = node ? qobject_cast<TfreStandardEdit *>(node->Object) : nullptr;
        if (!frame) {
            return;
        }
        for (QWidget *w = frame->parentWidget(); w; w = w->parentWidget()) {
            if (auto *panel = qobject_cast<TfrePanelStandardEditor *>(w)) {
                if (ModulePanelManager) {
                    ModulePanelManager->ActivatePanel(panel);
                }
                panel->ActivateFile(frame);
                // Through the tab's own close, so unsaved text is asked about first.
                panel->CloseFileIndex(panel->IndexOfFile(frame));
                return;
            }
        }
    });
    acCloseWindow = make("acCloseWindow", tr("&Close window"), QString(), [this] {
        TNavigatorNode *node = SelectedNode();
        auto *panel = node && node->NodeType == nntWindow
                          ? qobject_cast<TfreBasicModulePanel *>(node->Object)
                          : nullptr;
        if (!panel || !ModulePanelManager) {
            return;
        }
        QPointer<TfreBasicModulePanel> guard(panel);
        ModulePanelManager->ActivatePanel(panel);
        QCoreApplication::processEvents();
        if (guard) {
            ModulePanelManager->ClosePanel(guard);
        }
    });
    acNextWindow = make("acNextWindow", tr("&Next window"), QString(), [] {
        if (ModulePanelManager) {
            ModulePanelManager->NextPanel();
        }
    });
    acPriorWindow = make("acPriorWindow", tr("&Prior window"), QString(), [] {
        if (ModulePanelManager) {
            ModulePanelManager->PriorPanel();
        }
    });
    acCloseAllWindows = make("acCloseAllWindows", tr("&Close all windows"), QString(), [] {
        if (!OracleManager || !ModulePanelManager) {
            return;
        }
        for (TConnID id : OracleManager->Connections()) {
            ModulePanelManager->CloseAllConnectedPanels(id);
        }
    });
    // The tree's own key for a scanning folder.
    acRefreshFolder->setShortcut(QKeySequence(Qt::Key_F5));
    acRefreshFolder->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(acRefreshFolder);
}

void TfreNavigator::BuildMenus()
{
    const auto menu = [this](const char *Name) {
        auto *m = new QMenu(this);
        m->setObjectName(QString::fromLatin1(Name));
        return m;
    };
    pumConnections = menu("pumConnections");
    pumConnection = menu("pumConnection");
    pumModules = menu("pumModules");
    pumModuleFolder = menu("pumModuleFolder");
    pumFile = menu("pumFile");
    pumFile->addAction(acCloseFile);
    pumWindows = menu("pumWindows");
    pumWindows->addAction(acCloseAllWindows);
    pumWindow = menu("pumWindow");
    pumWindow->addAction(acCloseWindow);
    pumWindow->addSeparator();
    pumWindow->addActions({acNextWindow, acPriorWindow});
    pumProject = menu("pumProject");
    pumProject->addActions({acNewProject, acOpenProject});
    mnuReopen = pumProject->addMenu(tr("Reopen"));
    mnuReopen->setObjectName(QStringLiteral("mnuReopen"));
    pumProject->addSeparator();
    pumProject->addActions({acSaveProject, acCloseProject});
    pumProject->addSeparator();
    pumProject->addActions({acAddFilesToProject, acRemoveFile});
    pumProject->addSeparator();
    pumProject->addAction(acAddFolderToProject);
    pumProject->addSeparator();
    pumProject->addActions({acSortProject, acProjectProperties});
    pumProjectFolder = menu("pumProjectFolder");
    pumProjectFolder->addActions(
        {acAddFilesToFolder, acAddFolderToFolder, acAddConnectionToFolder});
    pumProjectFolder->addSeparator();
    pumProjectFolder->addActions(
        {acRefreshFolder, acRemoveFolder, acSortFolder, acFolderProperties});
    pumProjectFile = menu("pumProjectFile");
    pumProjectFile->addActions({acRemoveFile, acFileProperties});
    pumProjectConnection = menu("pumProjectConnection");
    pumProjectConnection->addActions({acOpenConnection, acRemoveConnection});
    pumProjectConnection->addSeparator();
    pumProjectConnection->addAction(acConnectionProperties);
    for (QMenu *m :
         {pumConnections, pumConnection, pumModules, pumModuleFolder, pumFile, pumWindows,
          pumWindow, pumProject, pumProjectFolder, pumProjectFile, pumProjectConnection}) {
        connect(m, &QMenu::aboutToShow, this, &TfreNavigator::UpdateActions);
    }
    // The module lists are built each time they open.
    connect(pumModules, &QMenu::aboutToShow, this,
            [this] { FillModuleMenu(pumModules, QString(), true, 0); });
    connect(pumModuleFolder, &QMenu::aboutToShow, this, [this] {
        const TNavigatorNode *node = SelectedNode();
        FillModuleMenu(pumModuleFolder, node ? node->Caption : QString(), false, 0);
    });
    connect(pumConnection, &QMenu::aboutToShow, this, [this] {
        const TConnID id = GetSelectedConnection();
        if (auto *c = NavigatorConnectionActions()) {
            c->SetActionsConnectionId(id);
            c->UpdateActions();
        }
        FillModuleMenu(pumConnection, QString(), true, id);
    });
    connect(pumConnections, &QMenu::aboutToShow, this, [] {
        if (auto *c = NavigatorConnectionActions()) {
            c->UpdateActions();
        }
    });
}

void TfreNavigator::FillModuleMenu(QMenu *Menu, const QString &Category, bool AllCategories,
                                   TConnID ConnID)
{
    for (const QPointer<QAction> &a : std::as_const(FAddedModuleItems)) {
        if (a) {
            Menu->removeAction(a);
            if (a->parent() == Menu) {
                delete a.data();
            }
        }
    }
    FAddedModuleItems.removeIf([](const QPointer<QAction> &a) { return !a; });
    const auto add = [&](QAction *a) {
        Menu->addAction(a);
        FAddedModuleItems.append(a);
    };
    std::map<QString, QString> categories; // folded -> as written
    TModuleManager *manager = ModuleManager();
    for (int i = 0; i < manager->ModuleCount(); ++i) {
        TBrenvoModule *m = manager->GetModule(i);
        if (m->IsOffered() && (AllCategories || m->GetCategory() == Category)) {
            categories.emplace(m->GetCategory().toLower(), m->GetCategory());
        }
    }
    bool first = true;
    for (const auto &[folded, category] : categories) {
        if (!Menu->actions().isEmpty()) {
            add(Menu->addSeparator());
        } else if (!first) {
            add(Menu->addSeparator());
        }
        first = false;
        QList<TBrenvoModule *> modules;
        for (int i = 0; i < manager->ModuleCount(); ++i) {
            TBrenvoModule *m = manager->GetModule(i);
            if (m->IsOffered() && m->GetCategory() == category) {
                modules.append(m);
            }
        }
        std::stable_sort(modules.begin(), modules.end(), [](TBrenvoModule *a, TBrenvoModule *b) {
            return a->Action()->text().localeAwareCompare(b->Action()->text()) < 0;
        });
        for (TBrenvoModule *m : modules) {
            auto *item = new QAction(m->GetModuleName(), Menu);
            item->setObjectName(m->ClassName());
            item->setIcon(m->Action()->icon());
            item->setEnabled(ConnID > 0 ? m->AcceptsConnection(ConnID) : m->Action()->isEnabled());
            connect(item, &QAction::triggered, this, [this, m, ConnID] {
                Run([&] {
                    if (ConnID > 0) {
                        m->Execute(ConnID);
                    } else {
                        m->Action()->trigger();
                    }
                });
            });
            add(item);
        }
    }
}

// --- actions and menus ------------------------------------------------------------------------

void TfreNavigator::UpdateActions()
{
    const TNavigatorNode *node = SelectedNode();
    const TNavigatorNodeType type = GetNodeType(node);
    TdtmProjectManager *pm = NavigatorProjects();
    const bool projects = pm != nullptr;
    for (QAction *a : {acNewProject, acOpenProject, acSaveProject, acAddFilesToProject,
                       acAddFolderToProject, acSortProject, acProjectProperties}) {
        a->setEnabled(projects);
    }
    acCloseProject->setEnabled(projects && pm->HasProject());
    auto *folder = type == nntProjectFolder ? static_cast<TProjectFolder *>(node->Item) : nullptr;
    const bool parentScans =
        node && node->Item && node->Item->Folder() && node->Item->Folder()->AutoScan();
    acAddFilesToFolder->setEnabled(folder && !folder->AutoScan() && !folder->AutoAdded);
    acAddFolderToFolder->setEnabled(acAddFilesToFolder->isEnabled());
    acAddConnectionToFolder->setEnabled(folder && !folder->AutoScan());
    acRefreshFolder->setEnabled(folder && folder->AutoScan());
    acRemoveFolder->setEnabled(folder && !folder->AutoAdded && !parentScans);
    acSortFolder->setEnabled(acAddFilesToFolder->isEnabled());
    acFolderProperties->setEnabled(folder != nullptr);
    acRemoveFile->setEnabled(type == nntProjectFile && !IsNavigatorAutoAdded(node->Item) &&
                             !parentScans);
    acFileProperties->setEnabled(projects);
    acOpenConnection->setEnabled(type == nntProjectConnection);
    acRemoveConnection->setEnabled(projects);
    acConnectionProperties->setEnabled(type == nntProjectConnection);
    acCloseFile->setEnabled(type == nntFile);
    const int windows = ModulePanelManager ? ModulePanelManager->PanelCount() : 0;
    acCloseWindow->setEnabled(true);
    acNextWindow->setEnabled(windows > 1);
    acPriorWindow->setEnabled(windows > 1);
    acCloseAllWindows->setEnabled(ModulePanelManager && ModulePanelManager->ActivePanel());
}

QMenu *TfreNavigator::PopupFor(TNavigatorNodeType NodeType)
{
    switch (NodeType) {
    case nntConnectionRoot:
        return pumConnections;
    case nntConnection:
        return pumConnection;
    case nntModuleRoot:
        return pumModules;
    case nntModuleFolder:
        return pumModuleFolder;
    case nntFile:
        return pumFile;
    case nntWindowRoot:
        return pumWindows;
    case nntWindow:
        return pumWindow;
    case nntProjectRoot:
        return pumProject;
    case nntProjectFolder:
        return pumProjectFolder;
    case nntProjectFile:
        return pumProjectFile;
    case nntProjectConnection:
        return pumProjectConnection;
    default:
        return nullptr;
    }
}

void TfreNavigator::ShowPopup(const QPoint &Pos)
{
    const QModelIndex index = vstNavigator->indexAt(Pos);
    if (!index.isValid()) {
        return;
    }
    SelectNode(FModel->Node(index));
    if (QMenu *menu = PopupFor(GetSelectedNodeType())) {
        menu->popup(vstNavigator->viewport()->mapToGlobal(Pos));
    }
}
