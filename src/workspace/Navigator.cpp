#include "workspace/Navigator.h"

#include "workspace/NavigatorShared.h"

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

// --- tree -------------------------------------------------------------------------------------

TNavigatorTree::TNavigatorTree(TfreNavigator *Navigator, QWidget *parent)
    : QTreeView(parent), FNavigator(Navigator)
{
}

void TNavigatorTree::startDrag(Qt::DropActions supportedActions)
{
    const TNavigatorNode *node = FNavigator->SelectedNode();
    if (!node || !IsNavigatorProjectNode(node->NodeType)) {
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

// --- branches ---------------------------------------------------------------------------------

void TfreNavigator::FillConnectionMenus()
{
    // The connection actions exist once the main window has made its managers.
    TdtmConnections *c = NavigatorConnectionActions();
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
    if (auto *pm = NavigatorProjects(); pm && !FInitialized) {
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
            auto node = MakeNavigatorNode(manager->GetConnDescriptor(id), nntConnection);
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
                auto node = MakeNavigatorNode(frame->GetEditorTitle(), nntFile);
                node->Object = frame;
                nodes.push_back(std::move(node));
            }
        }
    }
    SortNavigatorNodes(nodes);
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
        auto node = MakeNavigatorNode(m->GetModuleName(), nntModule);
        node->Module = m;
        const QString category = m->GetCategory();
        if (category.isEmpty()) {
            nodes.push_back(std::move(node));
            continue;
        }
        TNavigatorNode *&folder = folders[category];
        if (!folder) {
            nodes.push_back(MakeNavigatorNode(category, nntModuleFolder));
            folder = nodes.back().get();
        }
        node->Parent = folder;
        folder->Children.push_back(std::move(node));
    }
    for (auto &[name, folder] : folders) {
        SortNavigatorNodes(folder->Children);
        for (size_t i = 0; i < folder->Children.size(); ++i) {
            folder->Children[i]->Row = int(i);
        }
    }
    SortNavigatorNodes(nodes);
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
        auto node = MakeNavigatorNode(WindowCaption(panel), nntWindow);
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
        auto node = MakeNavigatorNode(item->GetDescription(), type);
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
    ++FProjectBuilds;
    TNavigatorNode *root = FModel->Root(nntProjectRoot);
    TdtmProjectManager *pm = NavigatorProjects();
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
    return node && IsNavigatorProjectNode(node->NodeType) ? node->Item : nullptr;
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
    if (!Dragged || !Target || !IsNavigatorProjectNode(Dragged->NodeType) ||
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
    TdtmProjectManager *pm = NavigatorProjects();
    if (!pm || !CanDrop(Dragged, Target)) {
        return false;
    }
    TProjectItem *item = Dragged->Item;
    TProjectFolder *from = item->Folder();
    const int builds = FProjectBuilds;
    pm->MoveItemIntoFolder(item, static_cast<TProjectFolder *>(Target->Item));
    // The manager rebuilds the whole project branch on its change, which frees Dragged and
    // Target; a project that does not report it still shows the move.
    if (item->Folder() == from) {
        return false;
    }
    if (FProjectBuilds == builds) {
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
