#pragma once

#include "core/BasicForms.h"
#include "core/CoreTypes.h"
#include "core/NavigatorSeam.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class TBrenvoModule;
class TProjectConnection;
class TProjectFile;
class TProjectFolder;
class TProjectItem;
class TfreBasicModulePanel;
class TfreStandardEdit;

enum TNavigatorNodeType {
    nntText,
    nntConnectionRoot,
    nntFileRoot,
    nntModuleRoot,
    nntWindowRoot,
    nntProjectRoot,
    nntConnection,
    nntFile,
    nntModule,
    nntModuleFolder,
    nntWindow,
    nntProjectFolder,
    nntProjectFile,
    nntProjectConnection
};

// One node of the tree: its caption, its type and what it stands for.
struct TNavigatorNode {
    QString Caption;
    TNavigatorNodeType NodeType = nntText;
    TConnID ConnID = NoConnection;    // nntConnection
    QPointer<QObject> Object;         // nntWindow: the window; nntFile: the editor frame
    TBrenvoModule *Module = nullptr;  // nntModule; not owned
    TProjectItem *Item = nullptr;     // project nodes; not owned
    bool ShowsExpander = false;       // an auto-scan folder not scanned yet
    TNavigatorNode *Parent = nullptr; // not owned
    int Row = 0;                      // its place among its parent's children
    std::vector<std::unique_ptr<TNavigatorNode>> Children;
};

using TNavigatorNodes = std::vector<std::unique_ptr<TNavigatorNode>>;

// The tree's nodes: five fixed roots; a rebuild replaces one node's children.
class TNavigatorModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum TRole {
        NodeTypeRole = Qt::UserRole + 1,
        RowColorRole, // the colour a row is filled with; invalid for none
        RefColorRole, // the colour the text colour of a coloured row is chosen by
    };

    explicit TNavigatorModel(QObject *owner = nullptr);
    ~TNavigatorModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override
    {
        return Qt::MoveAction | Qt::CopyAction;
    }

    TNavigatorNode *Root(TNavigatorNodeType RootType) const;
    TNavigatorNode *Node(const QModelIndex &Index) const;
    QModelIndex IndexOf(const TNavigatorNode *Node) const;
    // Replaces Parent's children.
    void ReplaceChildren(TNavigatorNode *Parent, TNavigatorNodes Children);
    // The node's appearance changed (bold marks, colours): every row is painted again.
    void Repaint();

    // What the painting reads; the frame answers it.
    std::function<QVariant(const TNavigatorNode *Node, int Role)> OnNodeData;

private:
    TNavigatorNode FInvisibleRoot;
};

// Paints the coloured rows: the row colour from the cell's start to 100 pixels past the tree's
// width, and the text in the colour that reads on it.
class TNavigatorDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // The text colour on a coloured row: white, dark grey on a light colour.
    static QColor TextColorOn(const QColor &Reference);
};

class TfreNavigator;

// The tree view: its drag and drop moves project items between folders and drags project files
// out of the program.
class TNavigatorTree : public QTreeView
{
    Q_OBJECT
public:
    explicit TNavigatorTree(TfreNavigator *Navigator, QWidget *parent = nullptr);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    TfreNavigator *FNavigator; // not owned: the frame holds the tree
};

// The navigator: open connections, open files, the tools, the project and the open windows.
class TfreNavigator : public TfreBasic
{
    Q_OBJECT
public:
    explicit TfreNavigator(QWidget *owner = nullptr);
    ~TfreNavigator() override;

    void Initialize();
    void PanelListChanged();
    void FileListChanged();
    void SelectionChanged();
    void NotifySettingsChanged() override;

    TNavigatorNodeType GetNodeType(const TNavigatorNode *Node) const;
    TNavigatorNodeType GetSelectedNodeType() const;
    QString GetNodeCaption(const TNavigatorNode *Node) const;
    QString GetSelectedNodeCaption() const;
    TConnID GetSelectedConnection() const;
    TConnID GetSelectedNodeConnection() const { return GetSelectedConnection(); }
    TNavigatorNode *SelectedNode() const;
    void SelectNode(const TNavigatorNode *Node);
    TNavigatorModel *Model() const { return FModel; }

    // Activates what the first selected node stands for.
    void ActivateNode();
    // Logs in with a project connection, or switches to its session.
    void OpenProjectConnection(TProjectConnection *Connection);
    // Opens a project file in its tool on the current connection; nothing without one.
    void OpenProjectFile(TProjectFile *File);

    // Rebuilds a branch; the nodes that survive keep their expanded state and the selection.
    void BuildConnections();
    void BuildFiles();
    void BuildModules();
    void BuildWindows();
    void BuildProject();
    void RebuildProjectNode(TNavigatorNode *Node);
    // The caption of a window node by the setting.
    QString WindowCaption(TfreBasicModulePanel *Panel) const;

    // Whether a drag of Dragged may drop onto Target: a project item of this tree onto a project
    // folder that does not scan its directory, never a folder onto itself or below itself.
    bool CanDrop(const TNavigatorNode *Dragged, const TNavigatorNode *Target) const;
    // Moves the item of Dragged into the folder of Target; false when refused.
    bool DropNode(TNavigatorNode *Dragged, TNavigatorNode *Target);
    // Drags the selected project file out to other programs.
    void DragOut();

    // Brings every action's enabled state up to date for the selected node.
    void UpdateActions();
    // The popup of a node type (null for none), made ready for the selected node.
    QMenu *PopupFor(TNavigatorNodeType NodeType);

    TNavigatorTree *vstNavigator = nullptr;

    QMenu *pumConnections = nullptr;
    QMenu *pumConnection = nullptr;
    QMenu *pumModules = nullptr;
    QMenu *pumModuleFolder = nullptr;
    QMenu *pumFile = nullptr;
    QMenu *pumWindows = nullptr;
    QMenu *pumWindow = nullptr;
    QMenu *pumProject = nullptr;
    QMenu *pumProjectFolder = nullptr;
    QMenu *pumProjectFile = nullptr;
    QMenu *pumProjectConnection = nullptr;
    QMenu *mnuReopen = nullptr;

    TActionList *altNavigator = nullptr;
    QAction *acNewProject = nullptr;
    QAction *acOpenProject = nullptr;
    QAction *acSaveProject = nullptr;
    QAction *acCloseProject = nullptr;
    QAction *acAddFilesToProject = nullptr;
    QAction *acRemoveFile = nullptr;
    QAction *acAddFolderToProject = nullptr;
    QAction *acSortProject = nullptr;
    QAction *acProjectProperties = nullptr;
    QAction *acAddFilesToFolder = nullptr;
    QAction *acAddFolderToFolder = nullptr;
    QAction *acAddConnectionToFolder = nullptr;
    QAction *acRefreshFolder = nullptr;
    QAction *acRemoveFolder = nullptr;
    QAction *acSortFolder = nullptr;
    QAction *acFolderProperties = nullptr;
    QAction *acFileProperties = nullptr;
    QAction *acOpenConnection = nullptr;
    QAction *acRemoveConnection = nullptr;
    QAction *acConnectionProperties = nullptr;
    QAction *acCloseFile = nullptr;
    QAction *acCloseWindow = nullptr;
    QAction *acNextWindow = nullptr;
    QAction *acPriorWindow = nullptr;
    QAction *acCloseAllWindows = nullptr;

private:
    static bool GeneralInterfaceUseDoubleClicks();
    void BuildActions();
    void BuildMenus();
    void FillConnectionMenus();
    void FillModuleMenu(QMenu *Menu, const QString &Category, bool AllCategories, TConnID ConnID);
    void ReplaceBranch(TNavigatorNode *Parent, TNavigatorNodes Children);
    TNavigatorNodes ProjectChildren(TProjectFolder *Folder) const;
    QVariant NodeData(const TNavigatorNode *Node, int Role) const;
    QColor SessionColorOf(TConnID ConnID) const;
    TConnID WindowConnection(const TNavigatorNode *Node) const;
    TConnID ProjectConnectionSession(const TProjectConnection *Connection) const;
    void ProjectChange(TProjectItem *Item, bool RefreshTree);
    void ShowPopup(const QPoint &Pos);
    void ApplySelectionColors();
    TProjectFolder *SelectedFolder() const;
    TProjectItem *SelectedProjectItem() const;
    // Runs a command; an error it raises is shown.
    void Run(const std::function<void()> &Command);

    TNavigatorModel *FModel = nullptr; // child
    QColor FGrayTextColor;
    QList<QPointer<QAction>> FAddedModuleItems;
    std::function<void()> FPreviousListChanged;
    bool FInitialized = false;
    int FProjectBuilds = 0; // times the project branch was built (a rebuild frees its nodes)
};

// Installs the navigator in place of the main window's empty placeholder.
void RegisterNavigator();
