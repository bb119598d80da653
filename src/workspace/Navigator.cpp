#include "workspace/Navigator.h"

#include "core/Application.h"
#include "core/ConfigManager.h"
#include "core/ConfigStore.h"
#include "core/DialogManager.h"
#include "core/FrameConfig.h"
#include "core/ImageManager.h"
#include "core/MainForm.h"
#include "core/ModuleManager.h"
#include "core/ModulePanel.h"
#include "core/ModulePanelManager.h"
#include "core/Seams.h"
#include "core/SystemUtils.h"
#include "editors/EditorFrame.h"
#include "editors/FileEditorPanel.h"
#include "editors/UnitTesterWindow.h"
#include "oracle/ConnectionActions.h"
#include "oracle/ConnectionDialogs.h"
#include "oracle/OracleManager.h"
#include "workspace/DragFiles.h"
#include "workspace/ProjectManager.h"
#include "workspace/ProjectModel.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <set>

namespace
{

// What a tree drag carries between folders: only this tree reads it.
const char *const NavigatorMime = "application/x-brenvo-navigator-node";

std::unique_ptr<TNavigatorNode> MakeNode(const QString &Caption, TNavigatorNodeType Type)
{
    auto node = std::make_unique<TNavigatorNode>();
    node->Caption = Caption;
    node->NodeType = Type;
    return node;
}

void SortByCaption(TNavigatorNodes &Nodes)
{
    std::stable_sort(Nodes.begin(), Nodes.end(), [](const auto &a, const auto &b) {
        return a->Caption.compare(b->Caption, Qt::CaseInsensitive) < 0;
    });
}

TdtmProjectManager *Projects()
{
    return dynamic_cast<TdtmProjectManager *>(dtmProjectManager);
}

TdtmConnections *ConnectionActions()
{
    return dynamic_cast<TdtmConnections *>(dtmConnections);
}

bool IsProjectNode(TNavigatorNodeType Type)
{
    return Type == nntProjectFolder || Type == nntProjectFile || Type == nntProjectConnection;
}

bool IsAutoAdded(const TProjectItem *Item)
{
    auto *fs = dynamic_cast<const TProjectFileSystemItem *>(Item);
    return fs && fs->AutoAdded;
}

// The key a node keeps across a rebuild: its type and what it stands for.
QString NodeKey(const TNavigatorNode *Node)
{
    if (Node->Item) {
        return QStringLiteral("%1:p%2").arg(int(Node->NodeType)).arg(quintptr(Node->Item));
    }
    return QStringLiteral("%1:%2").arg(int(Node->NodeType)).arg(Node->Caption);
}

QString NodePath(const TNavigatorNode *Node)
{
    QString path;
    for (const TNavigatorNode *n = Node; n && n->Parent; n = n->Parent) {
        path.prepend(NodeKey(n) + u'/');
    }
    return path;
}

} // namespace

// --- model ------------------------------------------------------------------------------------

TNavigatorModel::TNavigatorModel(QObject *owner) : QAbstractItemModel(owner)
{
    const std::pair<const char *, TNavigatorNodeType> roots[] = {
        {QT_TRANSLATE_NOOP("TfreNavigator", "Connections"), nntConnectionRoot},
        {QT_TRANSLATE_NOOP("TfreNavigator", "Files"), nntFileRoot},
        {QT_TRANSLATE_NOOP("TfreNavigator", "Modules"), nntModuleRoot},
        {QT_TRANSLATE_NOOP("TfreNavigator", "Project"), nntProjectRoot},
        {QT_TRANSLATE_NOOP("TfreNavigator", "Workspace"), nntWindowRoot},
    };
    for (const auto &[caption, type] : roots) {
        auto node = MakeNode(QCoreApplication::translate("TfreNavigator", caption), type);
        node->Parent = &FInvisibleRoot;
        node->Row = int(FInvisibleRoot.Children.size());
        FInvisibleRoot.Children.push_back(std::move(node));
    }
}

TNavigatorModel::~TNavigatorModel() = default;

TNavigatorNode *TNavigatorModel::Node(const QModelIndex &Index) const
{
    return Index.isValid() ? static_cast<TNavigatorNode *>(Index.internalPointer()) : nullptr;
}

TNavigatorNode *TNavigatorModel::Root(TNavigatorNodeType RootType) const
{
    for (const auto &root : FInvisibleRoot.Children) {
        if (root->NodeType == RootType) {
            return root.get();
        }
    }
    return nullptr;
}

QModelIndex TNavigatorModel::IndexOf(const TNavigatorNode *Node) const
{
    if (!Node || Node == &FInvisibleRoot) {
        return {};
    }
    return createIndex(Node->Row, 0, const_cast<TNavigatorNode *>(Node));
}

QModelIndex TNavigatorModel::index(int row, int column, const QModelIndex &parent) const
{
    const TNavigatorNode *p = parent.isValid() ? Node(parent) : &FInvisibleRoot;
    if (column != 0 || row < 0 || !p || row >= int(p->Children.size())) {
        return {};
    }
    return createIndex(row, 0, p->Children[size_t(row)].get());
}

QModelIndex TNavigatorModel::parent(const QModelIndex &child) const
{
    const TNavigatorNode *n = Node(child);
    if (!n || !n->Parent || n->Parent == &FInvisibleRoot) {
        return {};
    }
    return IndexOf(n->Parent);
}

int TNavigatorModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0) {
        return 0;
    }
    const TNavigatorNode *p = parent.isValid() ? Node(parent) : &FInvisibleRoot;
    return p ? int(p->Children.size()) : 0;
}

int TNavigatorModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool TNavigatorModel::hasChildren(const QModelIndex &parent) const
{
    const TNavigatorNode *p = parent.isValid() ? Node(parent) : &FInvisibleRoot;
    return p && (!p->Children.empty() || p->ShowsExpander);
}

QVariant TNavigatorModel::data(const QModelIndex &index, int role) const
{
    const TNavigatorNode *n = Node(index);
    if (!n) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return n->Caption;
    }
    if (role == NodeTypeRole) {
        return int(n->NodeType);
    }
    return OnNodeData ? OnNodeData(n, role) : QVariant();
}

Qt::ItemFlags TNavigatorModel::flags(const QModelIndex &index) const
{
    const TNavigatorNode *n = Node(index);
    if (!n) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (IsProjectNode(n->NodeType)) {
        f |= Qt::ItemIsDragEnabled;
    }
    if (n->NodeType == nntProjectFolder) {
        f |= Qt::ItemIsDropEnabled;
    }
    return f;
}

void TNavigatorModel::ReplaceChildren(TNavigatorNode *Parent, TNavigatorNodes Children)
{
    const QModelIndex parentIndex = IndexOf(Parent);
    if (!Parent->Children.empty()) {
        beginRemoveRows(parentIndex, 0, int(Parent->Children.size()) - 1);
        Parent->Children.clear();
        endRemoveRows();
    }
    if (Children.empty()) {
        // The expander of a folder that has no items now goes as well.
        emit dataChanged(parentIndex, parentIndex);
        return;
    }
    for (size_t i = 0; i < Children.size(); ++i) {
        Children[i]->Parent = Parent;
        Children[i]->Row = int(i);
    }
    beginInsertRows(parentIndex, 0, int(Children.size()) - 1);
    Parent->Children = std::move(Children);
    endInsertRows();
}

void TNavigatorModel::Repaint()
{
    // Every row of every level: bold marks and colours follow the active window and connection.
    std::function<void(const TNavigatorNode *)> touch = [&](const TNavigatorNode *p) {
        if (p->Children.empty()) {
            return;
        }
        const QModelIndex parentIndex = p == &FInvisibleRoot ? QModelIndex() : IndexOf(p);
        emit dataChanged(index(0, 0, parentIndex),
                         index(int(p->Children.size()) - 1, 0, parentIndex));
        for (const auto &c : p->Children) {
            touch(c.get());
        }
    };
    touch(&FInvisibleRoot);
}

// --- delegate ---------------------------------------------------------------------------------

QColor TNavigatorDelegate::TextColorOn(const QColor &Reference)
{
    if (Reference.isValid() && ColorLuminance(Reference) > 140) {
        return QColor(51, 51, 51);
    }
    return Qt::white;
}

void TNavigatorDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    const QColor fill = index.data(TNavigatorModel::RowColorRole).value<QColor>();
    if (fill.isValid()) {
        const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
        const int right = (view ? view->viewport()->width() : option.rect.right()) + 100;
        QRect band = option.rect;
        band.setRight(std::max(band.right(), right));
        painter->fillRect(band, fill);
    }
    QStyledItemDelegate::paint(painter, opt, index);
}

// --- tree -------------------------------------------------------------------------------------

TNavigatorTree::TNavigatorTree(TfreNavigator *Navigator, QWidget *parent)
    : QTreeView(parent), FNavigator(Navigator)
{
}

void TNavigatorTree::startDrag(Qt::DropActions supportedActions)
{
    const TNavigatorNode *node = FNavigator->SelectedNode();
    if (!node || !IsProjectNode(node->NodeType)) {
        return;
    }
    (void)supportedActions;
    if (node->NodeType == nntProjectFile) {
        FNavigator->DragOut();
        return;
    }
    // Folders and connections move inside the tree only.
    auto *drag = new QDrag(this);
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(NavigatorMime), QByteArray::number(quintptr(node)));
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

namespace
{

// The dragged node when the drag comes from this very tree, and the node under the pointer when
// the pointer is on a node (not between two).
bool DropNodes(TNavigatorTree *Tree, TfreNavigator *Navigator, const QDropEvent *Event,
               TNavigatorNode *&Dragged, TNavigatorNode *&Target)
{
    Dragged = nullptr;
    Target = nullptr;
    if (Event->source() != Tree) {
        return false;
    }
    Dragged = Navigator->SelectedNode();
    if (!Dragged) {
        return false;
    }
    const QPoint pos = Event->position().toPoint();
    const QModelIndex index = Tree->indexAt(pos);
    if (!index.isValid()) {
        return false;
    }
    const QRect rect = Tree->visualRect(index);
    const int margin = 2;
    if (pos.y() - rect.top() < margin || rect.bottom() - pos.y() < margin) {
        return false; // between two nodes
    }
    Target = Navigator->Model()->Node(index);
    return Target != nullptr;
}

} // namespace

void TNavigatorTree::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->source() == this) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TNavigatorTree::dragMoveEvent(QDragMoveEvent *event)
{
    TNavigatorNode *dragged = nullptr;
    TNavigatorNode *target = nullptr;
    if (DropNodes(this, FNavigator, event, dragged, target) &&
        FNavigator->CanDrop(dragged, target)) {
        // A project file's drag offers copying to other programs; inside the tree it moves.
        event->setDropAction(event->possibleActions().testFlag(Qt::MoveAction) ? Qt::MoveAction
                                                                               : Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TNavigatorTree::dropEvent(QDropEvent *event)
{
    TNavigatorNode *dragged = nullptr;
    TNavigatorNode *target = nullptr;
    if (DropNodes(this, FNavigator, event, dragged, target) &&
        FNavigator->DropNode(dragged, target)) {
        event->setDropAction(event->possibleActions().testFlag(Qt::MoveAction) ? Qt::MoveAction
                                                                               : Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// --- frame ------------------------------------------------------------------------------------

TfreNavigator::TfreNavigator(QWidget *owner) : TfreBasic(owner)
{
    setObjectName(QStringLiteral("nvrMain"));
    setMinimumWidth(40);
    setAutoFillBackground(true);
    FGrayTextColor = TColorToQColor(clBtnFace);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FModel = new TNavigatorModel(this);
    FModel->OnNodeData = [this](const TNavigatorNode *Node, int Role) {
        return NodeData(Node, Role);
    };
    vstNavigator = new TNavigatorTree(this, this);
    vstNavigator->setObjectName(QStringLiteral("vstNavigator"));
    vstNavigator->setModel(FModel);
    vstNavigator->setItemDelegate(new TNavigatorDelegate(vstNavigator));
    vstNavigator->setHeaderHidden(true);
    vstNavigator->setFrameShape(QFrame::NoFrame);
    vstNavigator->setContextMenuPolicy(Qt::CustomContextMenu);
    vstNavigator->setDragEnabled(true);
    vstNavigator->setAcceptDrops(true);
    vstNavigator->setDropIndicatorShown(true);
    vstNavigator->setDragDropMode(QAbstractItemView::DragDrop);
    vstNavigator->setSelectionMode(QAbstractItemView::SingleSelection);
    vstNavigator->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vstNavigator->setExpandsOnDoubleClick(false);
    layout->addWidget(vstNavigator);
    BuildActions();
    BuildMenus();

    connect(vstNavigator, &QTreeView::clicked, this, [this] {
        if (!GeneralInterfaceUseDoubleClicks()) {
            ActivateNode();
        }
    });
    connect(vstNavigator, &QTreeView::doubleClicked, this, [this] {
        if (GeneralInterfaceUseDoubleClicks()) {
            ActivateNode();
        }
    });
    connect(vstNavigator, &QWidget::customContextMenuRequested, this, &TfreNavigator::ShowPopup);
    connect(vstNavigator->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        ApplySelectionColors();
        UpdateActions();
    });
    connect(vstNavigator, &QTreeView::expanded, this, [this](const QModelIndex &Index) {
        TNavigatorNode *node = FModel->Node(Index);
        if (!node || node->NodeType != nntProjectFolder) {
            return;
        }
        auto *folder = static_cast<TProjectFolder *>(node->Item);
        if (folder->AutoScan() && !folder->PathName.isEmpty()) {
            Run([&] {
                folder->Refresh();
                RebuildProjectNode(node);
            });
        }
    });
}

TfreNavigator::~TfreNavigator()
{
    SetDestroying();
    if (auto *manager = TOracleManager::Instance(); manager && FInitialized) {
        manager->OnConnectionListChanged = FPreviousListChanged;
    }
}

bool TfreNavigator::GeneralInterfaceUseDoubleClicks()
{
    return InterfaceConfig() && InterfaceConfig()->Navigator->UseDoubleClicks;
}

void TfreNavigator::Run(const std::function<void()> &Command)
{
    try {
        Command();
    } catch (const std::exception &e) {
        DisplayErrorMessage(this, e);
    }
}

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
        TdtmProjectManager *pm = Projects();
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
        if (auto *pm = Projects()) {
            pm->OpenProjectDialog();
        }
    });
    acSaveProject = make("acSaveProject", tr("Save project"), tr("Save the current project"), [] {
        if (auto *pm = Projects()) {
            pm->SaveProjectDialog();
        }
    });
    acCloseProject =
        make("acCloseProject", tr("Close project"), tr("Close the current project"), [] {
            if (auto *pm = Projects()) {
                pm->CloseProject();
            }
        });
    acAddFilesToProject = make("acAddFilesToProject", tr("Add files ..."),
                               tr("Add existing files to the project"), [] {
                                   if (auto *pm = Projects()) {
                                       pm->AddFilesToProject();
                                   }
                               });
    acRemoveFile = make("acRemoveFile", tr("Remove file ..."),
                        tr("Remove the current file from the project"), [this] {
                            TNavigatorNode *node = SelectedNode();
                            if (!node || node->NodeType != nntProjectFile || !Projects()) {
                                return;
                            }
                            if (DialogManager()->Confirm(
                                    this, tr("Do you want to remove this file from the project?"),
                                    QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
                                return;
                            }
                            TNavigatorNode *parent = node->Parent;
                            Projects()->RemoveFile(node->Item);
                            RebuildProjectNode(parent);
                        });
    acAddFolderToProject = make("acAddFolderToProject", tr("Add folder ..."),
                                tr("Add a new folder to the project"), [] {
                                    if (auto *pm = Projects()) {
                                        pm->AddFolderToProject();
                                    }
                                });
    acSortProject = make("acSortProject", tr("Sort items"), tr("Sort items in project"), [this] {
        if (auto *pm = Projects()) {
            pm->SortFolderItems(pm->ProjectRoot());
            BuildProject();
        }
    });
    acProjectProperties = make("acProjectProperties", tr("Properties ..."), QString(), [] {
        if (auto *pm = Projects()) {
            pm->EditProjectProperties();
        }
    });
    acAddFilesToFolder =
        make("acAddFilesToFolder", tr("&Add files ..."),
             tr("Add existing files to the project folder"), [this] {
                 TNavigatorNode *node = SelectedNode();
                 if (TProjectFolder *folder = SelectedFolder(); folder && Projects()) {
                     Projects()->AddFilesToFolder(folder);
                     RebuildProjectNode(node);
                 }
             });
    acAddFolderToFolder =
        make("acAddFolderToFolder", tr("&Add folder ..."), tr("Add a new sub-folder to the folder"),
             [this] {
                 TNavigatorNode *node = SelectedNode();
                 if (TProjectFolder *folder = SelectedFolder(); folder && Projects()) {
                     Projects()->AddFolderToFolder(folder);
                     RebuildProjectNode(node);
                 }
             });
    acAddConnectionToFolder =
        make("acAddConnectionToFolder", tr("Add &connection ..."),
             tr("Add a new connection definition to the project"), [this] {
                 TNavigatorNode *node = SelectedNode();
                 if (TProjectFolder *folder = SelectedFolder(); folder && Projects()) {
                     Projects()->AddConnectionToFolder(folder);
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
                 if (!folder || !Projects()) {
                     return;
                 }
                 if (DialogManager()->Confirm(
                         this, tr("Do you want to remove this folder from the project?"),
                         QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
                     return;
                 }
                 TNavigatorNode *parent = node->Parent;
                 Projects()->RemoveFolder(folder);
                 RebuildProjectNode(parent);
             });
    acSortFolder = make("acSortFolder", tr("Sort items"), tr("Sort items in folder"), [this] {
        TNavigatorNode *node = SelectedNode();
        if (TProjectFolder *folder = SelectedFolder(); folder && Projects()) {
            Projects()->SortFolderItems(folder);
            RebuildProjectNode(node);
        }
    });
    acFolderProperties = make("acFolderProperties", tr("&Properties ..."), QString(), [this] {
        TNavigatorNode *node = SelectedNode();
        if (TProjectFolder *folder = SelectedFolder(); folder && Projects()) {
            if (Projects()->EditProjectFolder(folder)) {
                RebuildProjectNode(node);
            }
        }
    });
    acFileProperties = make("acFileProperties", tr("&Properties ..."), QString(), [this] {
        TNavigatorNode *node = SelectedNode();
        if (node && node->NodeType == nntProjectFile && Projects()) {
            if (Projects()->EditProjectFile(static_cast<TProjectFile *>(node->Item))) {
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
            if (!node || node->NodeType != nntProjectConnection || !Projects()) {
                return;
            }
            if (DialogManager()->Confirm(this,
                                         tr("Do you want to remove this connection from the "
                                            "project?"),
                                         QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
                return;
            }
            TNavigatorNode *parent = node->Parent;
            Projects()->RemoveConnection(node->Item);
            RebuildProjectNode(parent);
        });
    acConnectionProperties =
        make("acConnectionProperties", tr("&Properties ..."), QString(), [this] {
            TNavigatorNode *node = SelectedNode();
            if (node && node->NodeType == nntProjectConnection && Projects()) {
                if (Projects()->EditProjectConnection(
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
        if (auto *c = ConnectionActions()) {
            c->SetActionsConnectionId(id);
            c->UpdateActions();
        }
        FillModuleMenu(pumConnection, QString(), true, id);
    });
    connect(pumConnections, &QMenu::aboutToShow, this, [] {
        if (auto *c = ConnectionActions()) {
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

// --- branches ---------------------------------------------------------------------------------

void TfreNavigator::FillConnectionMenus()
{
    // The connection actions exist once the main window has made its managers.
    TdtmConnections *c = ConnectionActions();
    if (!c || !pumConnections->actions().isEmpty()) {
        return;
    }
    pumConnections->addActions({c->acnNewConnection, c->acnConnectionManager});
    pumConnections->addSeparator();
    pumConnections->addActions(
        {c->acnEndConnection, c->acnEndThisConnection, c->acnEndAllConnections});
    pumConnections->addSeparator();
    pumConnections->addActions({c->acnReconnectAll, c->acnTestConnections});
    pumConnection->addActions({c->acnEndThisConnection, c->acnReplaceConnection});
    pumConnection->addSeparator();
    pumConnection->addActions({c->acnReconnect, c->acnTestConnection});
    pumConnection->addSeparator();
    pumConnection->addAction(c->acnChangePassword);
}

void TfreNavigator::Initialize()
{
    FillConnectionMenus();
    BuildConnections();
    BuildFiles();
    BuildModules();
    BuildWindows();
    BuildProject();
    if (auto *manager = TOracleManager::Instance(); manager && !FInitialized) {
        FPreviousListChanged = manager->OnConnectionListChanged;
        manager->OnConnectionListChanged = [this, previous = FPreviousListChanged] {
            if (previous) {
                previous();
            }
            if (!IsDestroying()) {
                BuildConnections();
            }
        };
    }
    if (auto *pm = Projects(); pm && !FInitialized) {
        connect(pm, &TdtmProjectManager::OnProjectChange, this, &TfreNavigator::ProjectChange);
        // The project's items go with the manager: so do their nodes.
        connect(pm, &QObject::destroyed, this,
                [this] { FModel->ReplaceChildren(FModel->Root(nntProjectRoot), {}); });
        pm->RegisterReopenMenu(mnuReopen);
    }
    FInitialized = true;
}

void TfreNavigator::ReplaceBranch(TNavigatorNode *Parent, TNavigatorNodes Children)
{
    // The nodes that survive keep their expanded state and the selection.
    QSet<QString> expanded;
    const QString parentPath = NodePath(Parent);
    std::function<void(const TNavigatorNode *)> collect = [&](const TNavigatorNode *n) {
        for (const auto &c : n->Children) {
            if (!c->Children.empty() && vstNavigator->isExpanded(FModel->IndexOf(c.get()))) {
                expanded.insert(NodePath(c.get()));
                collect(c.get());
            }
        }
    };
    collect(Parent);
    const TNavigatorNode *selected = SelectedNode();
    QString selectedPath;
    bool selectedInside = false;
    for (const TNavigatorNode *n = selected; n; n = n->Parent) {
        if (n == Parent && n != selected) {
            selectedInside = true;
        }
    }
    if (selectedInside) {
        selectedPath = NodePath(selected);
    }
    const bool parentExpanded = vstNavigator->isExpanded(FModel->IndexOf(Parent));
    vstNavigator->setUpdatesEnabled(false);
    FModel->ReplaceChildren(Parent, std::move(Children));
    if (!expanded.isEmpty() || !selectedPath.isEmpty()) {
        std::function<void(const TNavigatorNode *, const QString &)> restore =
            [&](const TNavigatorNode *n, const QString &Path) {
                for (const auto &c : n->Children) {
                    const QString path = Path + NodeKey(c.get()) + u'/';
                    if (path == selectedPath) {
                        vstNavigator->setCurrentIndex(FModel->IndexOf(c.get()));
                    }
                    if (expanded.contains(path)) {
                        vstNavigator->setExpanded(FModel->IndexOf(c.get()), true);
                        restore(c.get(), path);
                    } else if (!selectedPath.isEmpty() && selectedPath.startsWith(path)) {
                        restore(c.get(), path);
                    }
                }
            };
        restore(Parent, parentPath);
    }
    if (parentExpanded) {
        vstNavigator->setExpanded(FModel->IndexOf(Parent), true);
    }
    vstNavigator->setUpdatesEnabled(true);
}

void TfreNavigator::BuildConnections()
{
    TNavigatorNodes nodes;
    if (auto *manager = TOracleManager::Instance()) {
        for (TConnID id : manager->Connections()) {
            auto node = MakeNode(manager->GetConnDescriptor(id), nntConnection);
            node->ConnID = id;
            nodes.push_back(std::move(node));
        }
    }
    ReplaceBranch(FModel->Root(nntConnectionRoot), std::move(nodes));
}

void TfreNavigator::BuildFiles()
{
    TNavigatorNodes nodes;
    for (int i = 0; ModulePanelManager && i < ModulePanelManager->PanelCount(); ++i) {
        auto *editor = qobject_cast<TfrePanelStandardFileEditor *>(ModulePanelManager->Panels(i));
        for (int f = 0; editor && f < editor->FileCount(); ++f) {
            if (TfreStandardEdit *frame = editor->GetFiles(f)) {
                auto node = MakeNode(frame->GetEditorTitle(), nntFile);
                node->Object = frame;
                nodes.push_back(std::move(node));
            }
        }
    }
    SortByCaption(nodes);
    ReplaceBranch(FModel->Root(nntFileRoot), std::move(nodes));
}

void TfreNavigator::BuildModules()
{
    TNavigatorNodes nodes;
    std::map<QString, TNavigatorNode *> folders;
    TModuleManager *manager = ModuleManager();
    for (int i = 0; i < manager->ModuleCount(); ++i) {
        TBrenvoModule *m = manager->GetModule(i);
        if (!m->IsOffered()) {
            continue;
        }
        auto node = MakeNode(m->GetModuleName(), nntModule);
        node->Module = m;
        const QString category = m->GetCategory();
        if (category.isEmpty()) {
            nodes.push_back(std::move(node));
            continue;
        }
        TNavigatorNode *&folder = folders[category];
        if (!folder) {
            nodes.push_back(MakeNode(category, nntModuleFolder));
            folder = nodes.back().get();
        }
        node->Parent = folder;
        folder->Children.push_back(std::move(node));
    }
    for (auto &[name, folder] : folders) {
        SortByCaption(folder->Children);
        for (size_t i = 0; i < folder->Children.size(); ++i) {
            folder->Children[i]->Row = int(i);
        }
    }
    SortByCaption(nodes);
    ReplaceBranch(FModel->Root(nntModuleRoot), std::move(nodes));
}

QString TfreNavigator::WindowCaption(TfreBasicModulePanel *Panel) const
{
    const QString name = Panel->GetPanelModuleName();
    const int mode = InterfaceConfig() ? InterfaceConfig()->Navigator->WindowListCaption : 0;
    switch (mode) {
    case 1: {
        int same = 0;
        int number = 0;
        for (int i = 0; ModulePanelManager && i < ModulePanelManager->PanelCount(); ++i) {
            TfreBasicModulePanel *p = ModulePanelManager->Panels(i);
            if (p->GetPanelModuleName() == name) {
                ++same;
                if (p == Panel) {
                    number = same;
                }
            }
        }
        return same > 1 ? name + u' ' + QString::number(number) : name;
    }
    case 2: {
        auto *connected = qobject_cast<TfreBasicConnectedModulePanel *>(Panel);
        if (connected && connected->ConnID() > 0 && OracleManager) {
            return name + QStringLiteral(" - ") + OracleManager->UserName(connected->ConnID());
        }
        return name;
    }
    case 4:
        return Panel->GetPanelCaption();
    default:
        return name;
    }
}

void TfreNavigator::BuildWindows()
{
    TNavigatorNodes nodes;
    for (int i = 0; ModulePanelManager && i < ModulePanelManager->PanelCount(); ++i) {
        TfreBasicModulePanel *panel = ModulePanelManager->Panels(i);
        auto node = MakeNode(WindowCaption(panel), nntWindow);
        node->Object = panel;
        nodes.push_back(std::move(node));
    }
    ReplaceBranch(FModel->Root(nntWindowRoot), std::move(nodes));
}

TNavigatorNodes TfreNavigator::ProjectChildren(TProjectFolder *Folder) const
{
    TNavigatorNodes nodes;
    nodes.reserve(Folder->Items().size());
    for (const auto &owned : Folder->Items()) {
        TProjectItem *item = owned.get();
        TNavigatorNodeType type = nntProjectFile;
        if (dynamic_cast<TProjectFolder *>(item)) {
            type = nntProjectFolder;
        } else if (dynamic_cast<TProjectConnection *>(item)) {
            type = nntProjectConnection;
        }
        auto node = MakeNode(item->GetDescription(), type);
        node->Item = item;
        if (type == nntProjectFolder) {
            auto *sub = static_cast<TProjectFolder *>(item);
            node->Children = ProjectChildren(sub);
            for (size_t i = 0; i < node->Children.size(); ++i) {
                node->Children[i]->Parent = node.get();
                node->Children[i]->Row = int(i);
            }
            node->ShowsExpander = sub->AutoScan() && !sub->PathName.isEmpty();
        }
        nodes.push_back(std::move(node));
    }
    return nodes;
}

void TfreNavigator::BuildProject()
{
    TNavigatorNode *root = FModel->Root(nntProjectRoot);
    TdtmProjectManager *pm = Projects();
    root->Item = nullptr;
    ReplaceBranch(root, pm ? ProjectChildren(pm->ProjectRoot()) : TNavigatorNodes());
}

void TfreNavigator::RebuildProjectNode(TNavigatorNode *Node)
{
    if (!Node) {
        return;
    }
    if (Node->NodeType == nntProjectRoot) {
        BuildProject();
        return;
    }
    if (Node->NodeType != nntProjectFolder) {
        return;
    }
    auto *folder = static_cast<TProjectFolder *>(Node->Item);
    Node->Caption = folder->GetDescription();
    Node->ShowsExpander = folder->AutoScan() && !folder->PathName.isEmpty();
    ReplaceBranch(Node, ProjectChildren(folder));
}

void TfreNavigator::ProjectChange(TProjectItem *Item, bool RefreshTree)
{
    (void)Item;
    if (RefreshTree && !IsDestroying()) {
        BuildProject();
        vstNavigator->setExpanded(FModel->IndexOf(FModel->Root(nntProjectRoot)), true);
    }
}

void TfreNavigator::PanelListChanged()
{
    if (!IsDestroying()) {
        BuildWindows();
        BuildFiles();
    }
}

void TfreNavigator::FileListChanged()
{
    if (!IsDestroying()) {
        BuildFiles();
    }
}

void TfreNavigator::SelectionChanged()
{
    if (IsDestroying()) {
        return;
    }
    try {
        ApplySelectionColors();
        FModel->Repaint();
    } catch (const std::exception &e) {
        throw std::runtime_error((QStringLiteral("ERROR in TfreNavigator.SelectionChanged:\r\r") +
                                  QString::fromUtf8(e.what()))
                                     .toStdString());
    }
}

// --- queries ----------------------------------------------------------------------------------

TNavigatorNode *TfreNavigator::SelectedNode() const
{
    const QModelIndexList rows = vstNavigator->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? nullptr : FModel->Node(rows.first());
}

void TfreNavigator::SelectNode(const TNavigatorNode *Node)
{
    const QModelIndex index = FModel->IndexOf(Node);
    vstNavigator->setCurrentIndex(index);
    vstNavigator->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
}

TNavigatorNodeType TfreNavigator::GetNodeType(const TNavigatorNode *Node) const
{
    return Node ? Node->NodeType : nntText;
}

TNavigatorNodeType TfreNavigator::GetSelectedNodeType() const
{
    return GetNodeType(SelectedNode());
}

QString TfreNavigator::GetNodeCaption(const TNavigatorNode *Node) const
{
    return Node ? Node->Caption : QString();
}

QString TfreNavigator::GetSelectedNodeCaption() const
{
    return GetNodeCaption(SelectedNode());
}

TConnID TfreNavigator::GetSelectedConnection() const
{
    const TNavigatorNode *node = SelectedNode();
    return node && node->NodeType == nntConnection ? node->ConnID : TConnID(-1);
}

TProjectFolder *TfreNavigator::SelectedFolder() const
{
    const TNavigatorNode *node = SelectedNode();
    return node && node->NodeType == nntProjectFolder ? static_cast<TProjectFolder *>(node->Item)
                                                      : nullptr;
}

TProjectItem *TfreNavigator::SelectedProjectItem() const
{
    const TNavigatorNode *node = SelectedNode();
    return node && IsProjectNode(node->NodeType) ? node->Item : nullptr;
}

// --- painting ---------------------------------------------------------------------------------

QColor TfreNavigator::SessionColorOf(TConnID ConnID) const
{
    return OracleManager && ConnID > 0 ? OracleManager->SessionColor(ConnID) : QColor();
}

TConnID TfreNavigator::WindowConnection(const TNavigatorNode *Node) const
{
    auto *connected = qobject_cast<TfreBasicConnectedModulePanel *>(Node->Object);
    return connected ? connected->ConnID() : NoConnection;
}

TConnID TfreNavigator::ProjectConnectionSession(const TProjectConnection *Connection) const
{
    auto *manager = TOracleManager::Instance();
    return manager ? manager->FindConnection(Connection->UserName, Connection->DatabaseName)
                   : NoConnection;
}

QVariant TfreNavigator::NodeData(const TNavigatorNode *Node, int Role) const
{
    const TConnID current =
        ModulePanelManager ? ModulePanelManager->GetCurrentConnection() : NoConnection;
    TfreBasicModulePanel *active = ModulePanelManager ? ModulePanelManager->ActivePanel() : nullptr;
    switch (Role) {
    case Qt::FontRole: {
        QFont font = vstNavigator->font();
        switch (Node->NodeType) {
        case nntConnection:
            font.setBold(Node->ConnID == current && current > 0);
            break;
        case nntWindow:
            font.setBold(Node->Object && Node->Object == active);
            break;
        case nntFile: {
            auto *editor = qobject_cast<TfrePanelStandardEditor *>(active);
            font.setBold(editor && Node->Object && editor->GetCurrentFile() == Node->Object);
            break;
        }
        case nntProjectConnection: {
            const TConnID id =
                ProjectConnectionSession(static_cast<TProjectConnection *>(Node->Item));
            font.setBold(id > 0 && id == current);
            break;
        }
        case nntProjectFolder: {
            auto *folder = static_cast<TProjectFolder *>(Node->Item);
            font.setUnderline(folder->AutoScan() || folder->AutoAdded);
            break;
        }
        default:
            break;
        }
        return font;
    }
    case TNavigatorModel::RowColorRole:
    case TNavigatorModel::RefColorRole: {
        QColor fill;
        QColor reference;
        switch (Node->NodeType) {
        case nntConnection:
            fill = reference = SessionColorOf(Node->ConnID);
            break;
        case nntWindow: {
            const TConnID id = WindowConnection(Node);
            if (id > 0) {
                fill = reference = SessionColorOf(id);
            } else {
                reference = vstNavigator->palette().color(QPalette::Base);
            }
            break;
        }
        case nntProjectConnection:
            fill = reference = TColorToQColor(static_cast<TProjectConnection *>(Node->Item)->Color);
            break;
        default:
            return {};
        }
        return Role == TNavigatorModel::RowColorRole ? QVariant(fill) : QVariant(reference);
    }
    case Qt::ForegroundRole: {
        if (Node->NodeType == nntModule && Node->Module && !Node->Module->IsEnabled()) {
            return QBrush(FGrayTextColor);
        }
        const bool coloured = Node->NodeType == nntConnection || Node->NodeType == nntWindow ||
                              Node->NodeType == nntProjectConnection;
        if (!coloured) {
            return {};
        }
        if (Node->NodeType == nntProjectConnection && SelectedNode() == Node) {
            return {};
        }
        const QColor reference = NodeData(Node, TNavigatorModel::RefColorRole).value<QColor>();
        return QBrush(TNavigatorDelegate::TextColorOn(reference));
    }
    case Qt::DecorationRole: {
        if (!ImageManager) {
            return {};
        }
        const bool light = InterfaceConfig() &&
                           ColorLuminance(TColorToQColor(InterfaceConfig()->MainScreenColor)) > 126;
        const TImageList &images =
            light ? ImageManager->pilMain16x16_black : ImageManager->pilMain16x16_white;
        switch (Node->NodeType) {
        case nntProjectFolder:
            return images.Icon(vstNavigator->isExpanded(FModel->IndexOf(Node))
                                   ? TImageManager::imgFolderOpen
                                   : TImageManager::imgFolder);
        case nntConnection:
        case nntProjectConnection:
            return images.Icon(TImageManager::imgLink);
        case nntModule:
            return Node->Module && Node->Module->GetPngImageIndex() >= 0
                       ? images.Icon(Node->Module->GetPngImageIndex())
                       : QVariant();
        default:
            return {};
        }
    }
    case Qt::ToolTipRole:
        switch (Node->NodeType) {
        case nntWindow:
            if (auto *panel = qobject_cast<TfreBasicModulePanel *>(Node->Object)) {
                return panel->GetPanelCaption();
            }
            return Node->Caption;
        case nntFile:
            if (auto *frame = qobject_cast<TfreStandardEdit *>(Node->Object)) {
                return frame->FileName().isEmpty() ? Node->Caption : frame->FileName();
            }
            return Node->Caption;
        case nntProjectFolder:
        case nntProjectFile:
        case nntProjectConnection:
            return Node->Item->GetHint();
        default:
            return Node->Caption;
        }
    default:
        return {};
    }
}

void TfreNavigator::ApplySelectionColors()
{
    const TNavigatorNode *node = SelectedNode();
    QColor colour;
    if (node && node->NodeType == nntConnection) {
        colour = SessionColorOf(node->ConnID);
    } else if (node && node->NodeType == nntWindow) {
        colour = SessionColorOf(WindowConnection(node));
    }
    QPalette palette = vstNavigator->palette();
    const QColor highlight =
        colour.isValid() ? colour : QApplication::palette().color(QPalette::Highlight);
    palette.setColor(QPalette::Active, QPalette::Highlight, highlight);
    palette.setColor(QPalette::Inactive, QPalette::Highlight, highlight);
    vstNavigator->setPalette(palette);
}

void TfreNavigator::NotifySettingsChanged()
{
    TfreBasic::NotifySettingsChanged();
    if (!InterfaceConfig()) {
        return;
    }
    const TInterfaceConfig &s = *InterfaceConfig();
    QPalette palette = vstNavigator->palette();
    const QColor font = TColorToQColor(s.MainTreeFontColor);
    const QColor base = TColorToQColor(s.MainScreenColor);
    palette.setColor(QPalette::Text, font);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Window, base);
    const QColor unfocused = palette.color(QPalette::Inactive, QPalette::Highlight);
    if (std::abs(ColorLuminance(unfocused) - ColorLuminance(font)) < 100) {
        palette.setColor(QPalette::Inactive, QPalette::Highlight,
                         ColorLuminance(font) > 126 ? QColor(68, 68, 68) : QColor(170, 170, 170));
    }
    vstNavigator->setPalette(palette);
    setPalette(palette);
    FGrayTextColor = TColorToQColor(s.MainTreeGrayFontColor);
    FModel->Repaint();
}

// --- activation -------------------------------------------------------------------------------

void TfreNavigator::ActivateNode()
{
    TNavigatorNode *node = SelectedNode();
    if (!node) {
        return;
    }
    Run([&] {
        switch (node->NodeType) {
        case nntWindow:
            if (auto *panel = qobject_cast<TfreBasicModulePanel *>(node->Object);
                panel && ModulePanelManager) {
                ModulePanelManager->ActivatePanel(panel);
            }
            break;
        case nntConnection:
            if (ModulePanelManager) {
                ModulePanelManager->SetConnectionActivePanel(node->ConnID);
            }
            break;
        case nntFile:
            if (auto *frame = qobject_cast<TfreStandardEdit *>(node->Object)) {
                for (QWidget *w = frame->parentWidget(); w; w = w->parentWidget()) {
                    if (auto *panel = qobject_cast<TfrePanelStandardEditor *>(w)) {
                        if (ModulePanelManager) {
                            ModulePanelManager->ActivatePanel(panel);
                        }
                        panel->ActivateFile(frame);
                        break;
                    }
                }
            }
            break;
        case nntModule:
            if (node->Module && node->Module->IsEnabled()) {
                QApplication::setOverrideCursor(Qt::WaitCursor);
                const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
                node->Module->Execute(NoConnection);
            }
            break;
        case nntProjectFile:
            OpenProjectFile(static_cast<TProjectFile *>(node->Item));
            break;
        case nntProjectConnection:
            OpenProjectConnection(static_cast<TProjectConnection *>(node->Item));
            break;
        default:
            break;
        }
    });
    if (!IsDestroying()) {
        FModel->Repaint();
    }
}

void TfreNavigator::OpenProjectFile(TProjectFile *File)
{
    const TConnID connID =
        ModulePanelManager ? ModulePanelManager->GetCurrentConnection() : NoConnection;
    if (!File || connID <= 0) {
        return;
    }
    switch (File->FileType()) {
    case ftSQL:
    case ftPLSQL: {
        const QString moduleName = File->FileType() == ftSQL ? QStringLiteral("TModuleSQLEditor")
                                                             : QStringLiteral("TModulePLSQLEditor");
        auto *module =
            dynamic_cast<TModuleNewWindow *>(ModuleManager()->FindModuleByName(moduleName));
        const TBasicModulePanelClass *panelClass = module ? module->GetPanelClass() : nullptr;
        if (!panelClass) {
            throw std::runtime_error(
                QStringLiteral("Cannot open \"%1\": its editor is not available.")
                    .arg(File->FileName)
                    .toStdString());
        }
        auto *editor = qobject_cast<TfrePanelStandardFileEditor *>(
            ModulePanelManager->CreateConnectedModulePanel(panelClass, module, connID));
        if (editor && editor->AllowOpenFile(File->FileName)) {
            editor->OpenThisFile(File->FileName);
        }
        break;
    }
    case ftUnitTest:
        OpenUnitTestFile(File->FileName, connID);
        break;
    case ftDiagram: {
        const TFileOpenHandler handler = FileOpenHandler(QStringLiteral(".bdx"));
        if (!handler) {
            throw std::runtime_error(
                QStringLiteral("Cannot open \"%1\": diagrams are not available in this version.")
                    .arg(File->FileName)
                    .toStdString());
        }
        handler(File->FileName, connID);
        break;
    }
    }
}

void TfreNavigator::OpenProjectConnection(TProjectConnection *Connection)
{
    auto *manager = TOracleManager::Instance();
    if (!Connection || !manager) {
        return;
    }
    TConnID id = manager->FindConnection(Connection->UserName, Connection->DatabaseName);
    if (id <= 0) {
        QString password = Connection->Password;
        if (!Connection->RememberPassword) {
            TfrmEnterPassword dialog(this, QStringLiteral("Username: ") + Connection->UserName +
                                               QStringLiteral("\r\n") + Connection->DatabaseName);
            if (TDialogManager::ExecModal(&dialog) != QDialog::Accepted) {
                return;
            }
            password = dialog.edtPassword->text();
        }
        id = manager->CreateConnection(Connection->UserName, password, Connection->DatabaseName,
                                       Connection->ConnectAs, Connection->DirectMode,
                                       Connection->Description, TColorToQColor(Connection->Color));
        if (id > 0 && ModulePanelManager) {
            ModulePanelManager->CreateDefaultPanels(id);
        }
    }
    if (id > 0 && ModulePanelManager) {
        ModulePanelManager->SetConnectionActivePanel(id);
    }
}

// --- drag and drop ----------------------------------------------------------------------------

bool TfreNavigator::CanDrop(const TNavigatorNode *Dragged, const TNavigatorNode *Target) const
{
    if (!Dragged || !Target || !IsProjectNode(Dragged->NodeType) ||
        Target->NodeType != nntProjectFolder) {
        return false;
    }
    auto *folder = static_cast<TProjectFolder *>(Target->Item);
    if (folder->AutoScan()) {
        return false;
    }
    // A folder dropped onto itself or below itself would leave the project's tree.
    for (const TProjectFolder *up = folder; up; up = up->Folder()) {
        if (up == Dragged->Item) {
            return false;
        }
    }
    return Dragged->Item->Folder() != folder;
}

bool TfreNavigator::DropNode(TNavigatorNode *Dragged, TNavigatorNode *Target)
{
    TdtmProjectManager *pm = Projects();
    if (!pm || !CanDrop(Dragged, Target)) {
        return false;
    }
    TProjectItem *item = Dragged->Item;
    TProjectFolder *from = item->Folder();
    pm->MoveItemIntoFolder(item, static_cast<TProjectFolder *>(Target->Item));
    if (item->Folder() == from) {
        return false;
    }
    // The manager rebuilds the whole project branch on its change; a project that does not
    // report it still shows the move.
    if (Dragged->Item == item && Dragged->Parent) {
        BuildProject();
    }
    return true;
}

void TfreNavigator::DragOut()
{
    const TNavigatorNode *node = SelectedNode();
    if (!node || node->NodeType != nntProjectFile) {
        return;
    }
    TBrenvoDropFilesSource source;
    source.Files = {static_cast<TProjectFile *>(node->Item)->FileName};
    source.SetDragTypes(dtCopy);
    source.Execute(vstNavigator);
}

// --- actions and menus ------------------------------------------------------------------------

void TfreNavigator::UpdateActions()
{
    const TNavigatorNode *node = SelectedNode();
    const TNavigatorNodeType type = GetNodeType(node);
    TdtmProjectManager *pm = Projects();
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
    acRemoveFile->setEnabled(type == nntProjectFile && !IsAutoAdded(node->Item) && !parentScans);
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

// --- the main window's navigator --------------------------------------------------------------

namespace
{

// A Project menu entry of the main window: the navigator's action under the menu's caption.
QAction *ProxyAction(QMenu *Menu, QAction *Source, const QString &Caption, const char *Name)
{
    auto *proxy = new QAction(Caption, Menu);
    proxy->setObjectName(QString::fromLatin1(Name));
    proxy->setToolTip(Source->toolTip());
    proxy->setEnabled(Source->isEnabled());
    QObject::connect(Source, &QAction::changed, proxy,
                     [proxy, Source] { proxy->setEnabled(Source->isEnabled()); });
    QObject::connect(proxy, &QAction::triggered, Source, &QAction::trigger);
    Menu->addAction(proxy);
    return proxy;
}

class TNavigatorHost : public TNavigatorSeam
{
public:
    TfreBasic *CreateFrame(QWidget *Parent) override
    {
        FFrame = new TfreNavigator(Parent);
        return FFrame;
    }
    void Initialize() override
    {
        if (FFrame) {
            FFrame->Initialize();
        }
    }
    void PanelListChanged() override
    {
        if (FFrame) {
            FFrame->PanelListChanged();
        }
    }
    void FileListChanged() override
    {
        if (FFrame) {
            FFrame->FileListChanged();
        }
    }
    void SelectionChanged() override
    {
        if (FFrame) {
            FFrame->SelectionChanged();
        }
    }
    QMenu *ProjectPopup() override
    {
        if (FFrame) {
            FFrame->UpdateActions();
        }
        return FFrame ? FFrame->pumProject : nullptr;
    }
    QMenu *ConnectionsPopup() override { return FFrame ? FFrame->pumConnections : nullptr; }
    QMenu *ReopenMenu() override { return FFrame ? FFrame->mnuReopen : nullptr; }
    void FillProjectMenu(QMenu *Menu) override
    {
        if (!FFrame) {
            return;
        }
        TfreNavigator *n = FFrame;
        ProxyAction(Menu, n->acNewProject, QObject::tr("&New project"), "acNewProject");
        ProxyAction(Menu, n->acOpenProject, QObject::tr("&Open project ..."), "acOpenProject");
        ProxyAction(Menu, n->acSaveProject, QObject::tr("&Save project"), "acSaveProject");
        ProxyAction(Menu, n->acProjectProperties, QObject::tr("&Properties ..."),
                    "acProjectProperties");
        Menu->addSeparator();
        ProxyAction(Menu, n->acRemoveFile, QObject::tr("&Remove file ..."), "acRemoveFile");
        ProxyAction(Menu, n->acAddFilesToProject, QObject::tr("&Add files ..."),
                    "acAddFilesToProject");
        ProxyAction(Menu, n->acAddFolderToProject, QObject::tr("A&dd folder ..."),
                    "acAddFolderToProject");
        Menu->addSeparator();
        // The menu shows the key; the key itself belongs to the tree (F5 runs statements in the
        // editors), where it refreshes the folder.
        ProxyAction(Menu, n->acRefreshFolder,
                    QObject::tr("R&efresh") + u'\t' +
                        QKeySequence(Qt::Key_F5).toString(QKeySequence::NativeText),
                    "acRefreshFolder");
        QObject::connect(Menu, &QMenu::aboutToShow, n, &TfreNavigator::UpdateActions);
    }

private:
    QPointer<TfreNavigator> FFrame;
};

} // namespace

void RegisterNavigator()
{
    TSeam<TNavigatorSeam>::SetFactory([] { return std::make_unique<TNavigatorHost>(); });
}
