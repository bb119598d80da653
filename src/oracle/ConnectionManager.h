#pragma once

#include "core/BasicForms.h"
#include "core/CoreTypes.h"

#include <QString>
#include <QTreeWidget>

#include <functional>

class QAction;
class QMenu;
class QPushButton;
class TConnectionDefinition;
class TConnectionFolder;
class TdtmConnectionManager;

// The tree of the connection manager. Nodes are moved only by drops that the dialog accepts.
class TConnectionManagerTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TConnectionManagerTree(QWidget *owner = nullptr);

    std::function<bool(QTreeWidgetItem *Dragged, QTreeWidgetItem *Target)> OnDragOver;
    std::function<void(QTreeWidgetItem *Dragged, QTreeWidgetItem *Target)> OnDragDrop;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool AcceptsDrop(QDropEvent *event, QTreeWidgetItem *&Dragged, QTreeWidgetItem *&Target);
};

// The user's named connections in folders: create, edit, rename, move, delete and connect.
// Closes with OK only after a successful connect.
class TfrmConnectionManager : public TfrmBasicDialog
{
    Q_OBJECT
public:
    enum TNodeKind { nkFolder = 1, nkConnection = 2 };
    static constexpr int KindRole = Qt::UserRole + 1;
    static constexpr int ObjectRole = Qt::UserRole + 2;

    explicit TfrmConnectionManager(QWidget *AOwner = nullptr);
    ~TfrmConnectionManager() override;

    TdtmConnectionManager *Data() const { return FData; }
    // The text of the load error shown at opening; empty when the file loaded.
    QString LoadError() const { return FLoadError; }
    // The connection made by Connect; NoConnection until then.
    TConnID ConnectedID() const { return FConnID; }

    // Node helpers (null when the node is not of that kind).
    static TConnectionFolder *FolderOf(const QTreeWidgetItem *Node);
    static TConnectionDefinition *DefinitionOf(const QTreeWidgetItem *Node);
    QTreeWidgetItem *RootNode() const;
    QTreeWidgetItem *NodeOf(const void *Object) const;
    QTreeWidgetItem *SelectedNode() const;
    void SelectNode(QTreeWidgetItem *Node);

    // Actions
    void acnConnectExecute();
    void acnNewConnectionExecute();
    void acnNewFolderExecute();
    void acnEditExecute();
    void acnDeleteExecute();
    void acnRenameExecute();
    void UpdateActions();

    // Drag and drop: whether Dragged may be dropped on Target, and the drop itself.
    bool vstConnectionsDragOver(QTreeWidgetItem *Dragged, QTreeWidgetItem *Target) const;
    void vstConnectionsDragDrop(QTreeWidgetItem *Dragged, QTreeWidgetItem *Target);

    TConnectionManagerTree *vstConnections = nullptr;
    QPushButton *btnConnect = nullptr;
    QPushButton *btnNewConnection = nullptr;
    QPushButton *btnNewFolder = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnCancel = nullptr;
    QMenu *pmnConnections = nullptr;
    QAction *acnConnect = nullptr;
    QAction *acnNewConnection = nullptr;
    QAction *acnNewFolder = nullptr;
    QAction *acnEdit = nullptr;
    QAction *acnDelete = nullptr;
    QAction *acnRename = nullptr;

protected:
    void FormClose() override;

private:
    void BuildControls();
    void FillTree();
    void AddFolderNodes(QTreeWidgetItem *Node, TConnectionFolder *Folder);
    QTreeWidgetItem *AddConnectionNode(QTreeWidgetItem *Node, TConnectionDefinition *Definition);
    void ShowNode(QTreeWidgetItem *Node);
    // Saves after a change the user made, then shows the tree again with Selected selected.
    void Changed(const void *Selected);
    void SaveData();
    void vstConnectionsNewText(QTreeWidgetItem *Node, int Column);
    void vstConnectionsExpandedChanged(QTreeWidgetItem *Node, bool Expanded);
    // Runs an action handler; its error goes to the error box.
    void Guarded(const std::function<void()> &Handler);
    // An input box; false when cancelled.
    bool InputQuery(const QString &Title, const QString &Prompt, QString &Value);

    TdtmConnectionManager *FData = nullptr; // child
    QString FLoadError;
    // A file that loaded only in part is written again only after the user changed something,
    // so the partial tree never replaces it unasked.
    bool FChanged = false;
    bool FFilling = false;
    TConnID FConnID = NoConnection;
};

// Shows the connection manager modally; true when it made a connection (its default windows
// are open then).
bool ShowConnectionManager(QWidget *Owner);
