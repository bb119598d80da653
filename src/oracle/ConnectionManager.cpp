/*
 * Shows the stored connection definitions as a tree and turns the user's actions into changes of
 * that store. Tree nodes own no data: each carries a kind number and the address of a folder or
 * definition held by FData, which FolderOf and DefinitionOf turn back into pointers. An edit
 * changes the store object first and then goes through Changed, which saves, rebuilds the whole
 * tree and selects the affected object again. Node pointers therefore do not outlive a change, so
 * work that must wait, such as a drop or a rename, remembers object addresses instead. FFilling
 * tells the program's own updates of the tree apart from the user's.
 */
#include "oracle/ConnectionManager.h"

#include "core/Application.h"
#include "core/DialogManager.h"
#include "core/FrameConfig.h"
#include "core/ImageManager.h"
#include "core/ModulePanelManager.h"
#include "core/StateJournal.h"
#include "oracle/ConnectionDefinitions.h"
#include "oracle/ConnectionDialogs.h"
#include "oracle/ConnectionHistory.h"
#include "oracle/OracleManager.h"
#include "oracle/ProjectConnection.h"

#include <QAction>
#include <QDateTime>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

// Works without an image manager too: the picture is then drawn on the spot, 16 pixels in size and
// in black.
QIcon ConnMgrImage(int Index)
{
    if (ImageManager) {
        return ImageManager->ilMain.Icon(Index);
    }
    return QIcon(DrawModuleImage(Index, 16, Qt::black));
}

// The fraction of Days gives the time on a 24-hour clock, so a value ending in .75 shows as
// 18:00:00.
QString ConnMgrMoment(double Days)
{
    return TdtmConnectionHistory::DaysToDateTime(Days).toString(
        QStringLiteral("yyyy/MM/dd, hh:mm:ss"));
}

// Paints a definition's colour behind its image in the first column.
class TConnMgrColorDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // ShowNode stores the colour under this role in column 0, next to KindRole and ObjectRole.
        // An invalid variant means the definition has no colour, and nothing is painted.
        const QVariant color = index.data(Qt::UserRole + 3);
        if (index.column() == 0 && color.isValid()) {
            const QColor c = color.value<QColor>();
            // For a row at 0,0 that is 20 high, this gives x 1, y 1, width 18, height 19. The
            // outline pen adds one pixel to the right and bottom, so the rectangle is shrunk by
            // one before drawing and still fills exactly that area.
            const QRect r(option.rect.left() + 1, option.rect.top() + 1, 18,
                          option.rect.height() - 1);
            painter->save();
            painter->setPen(c);
            painter->setBrush(c);
            painter->drawRect(r.adjusted(0, 0, -1, -1));
            painter->restore();
        }
        // The standard painting comes last so that icon and text lie on top of the colour block.
        QStyledItemDelegate::paint(painter, option, index);
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The tree

TConnectionManagerTree::TConnectionManagerTree(QWidget *owner) : QTreeWidget(owner)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

// Shared by the move and drop events so that both judge by the same rule. Both out parameters are
// written even when the answer is false and may then be null: Dragged for a drag from elsewhere,
// Target for a position below the last row. Without an OnDragOver callback every drop is refused.
bool TConnectionManagerTree::AcceptsDrop(QDropEvent *event, QTreeWidgetItem *&Dragged,
                                         QTreeWidgetItem *&Target)
{
    // Only nodes of this tree, and only onto a node.
    Dragged = event->source() == this ? currentItem() : nullptr;
    Target = itemAt(event->position().toPoint());
    return Dragged && Target && OnDragOver && OnDragOver(Dragged, Target);
}

void TConnectionManagerTree::dragEnterEvent(QDragEnterEvent *event)
{
    // The position is not checked yet. Qt sends no move events to a widget that ignored the enter
    // event, so a drag of this tree's own nodes must be accepted here and judged in dragMoveEvent.
    if (event->source() == this) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TConnectionManagerTree::dragMoveEvent(QDragMoveEvent *event)
{
    QTreeWidgetItem *dragged = nullptr;
    QTreeWidgetItem *target = nullptr;
    if (AcceptsDrop(event, dragged, target)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TConnectionManagerTree::dropEvent(QDropEvent *event)
{
    QTreeWidgetItem *dragged = nullptr;
    QTreeWidgetItem *target = nullptr;
    // Checked again at the release position, which also fills in the two nodes needed below.
    if (!AcceptsDrop(event, dragged, target)) {
        event->ignore();
        return;
    }
    // The view must not remove the dragged row itself: the tree is rebuilt from the store once
    // the drag has ended.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The objects' addresses are remembered, not the items, because the items may have been
    // rebuilt by the time the timer fires.
    const QVariant draggedObject = dragged->data(0, TfrmConnectionManager::ObjectRole);
    const QVariant targetObject = target->data(0, TfrmConnectionManager::ObjectRole);
    // A zero timer runs at the next pass of the event loop, after this handler has returned. With
    // the tree as its context object, the call is dropped if the tree is destroyed first.
    QTimer::singleShot(0, this, [this, draggedObject, targetObject] {
        QTreeWidgetItem *from = nullptr;
        QTreeWidgetItem *onto = nullptr;
        // One walk finds both nodes. If either object no longer has a node, the drop is silently
        // abandoned.
        for (QTreeWidgetItemIterator it(this); *it; ++it) {
            const QVariant object = (*it)->data(0, TfrmConnectionManager::ObjectRole);
            if (object == draggedObject) {
                from = *it;
            }
            if (object == targetObject) {
                onto = *it;
            }
        }
        if (from && onto && OnDragDrop) {
            OnDragDrop(from, onto);
        }
    });
}

// ---------------------------------------------------------------------------------------------
// The dialog

TfrmConnectionManager::TfrmConnectionManager(QWidget *AOwner) : TfrmBasicDialog(AOwner)
{
    // The order matters: the controls must exist before FillTree uses the tree, and FData must
    // exist before FillTree asks it for the root folder. The actions get their first enabled state
    // from UpdateActions at the end.
    setObjectName(QStringLiteral("frmConnectionManager"));
    setWindowTitle(tr("Connection manager"));
    BuildControls();
    FormCreate();
    FData = new TdtmConnectionManager(this);
    // A failed load does not stop the dialog from opening. The text is kept in FLoadError, where
    // it also makes SaveData hold back, and whatever the store contains is shown.
    try {
        FData->Load();
    } catch (const std::exception &e) {
        FLoadError = QString::fromUtf8(e.what());
    }
    FillTree();
    UpdateActions();
    // Reported after the tree is filled, so the message appears once the dialog's content is
    // complete.
    if (!FLoadError.isEmpty()) {
        DialogManager()->ShowError(this, tr("Error when loading connection definitions:") +
                                             QLatin1Char('\n') + FLoadError);
    }
}

TfrmConnectionManager::~TfrmConnectionManager() = default;

void TfrmConnectionManager::BuildControls()
{
    // The base form's bottom panel is not used; the buttons stand in a column to the right of the
    // tree.
    pnlBottom->hide();
    auto *layout = new QHBoxLayout(pnlMain);
    layout->setContentsMargins(0, 0, 0, 0);

    vstConnections = new TConnectionManagerTree(pnlMain);
    vstConnections->setObjectName(QStringLiteral("vstConnections"));
    vstConnections->setColumnCount(2);
    vstConnections->setHeaderLabels({tr("Connection"), tr("Last connect")});
    vstConnections->header()->resizeSection(0, 300);
    vstConnections->header()->resizeSection(1, 125);
    vstConnections->setSelectionMode(QAbstractItemView::SingleSelection);
    // No click or key starts an editor by itself. Renaming begins in acnRenameExecute, which opens
    // the editor explicitly, so a double click stays free for connecting.
    vstConnections->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vstConnections->setContextMenuPolicy(Qt::CustomContextMenu);
    vstConnections->setItemDelegate(new TConnMgrColorDelegate(vstConnections));
    vstConnections->setMinimumSize(450, 300);
    layout->addWidget(vstConnections, 1);

    auto *buttons = new QVBoxLayout();
    layout->addLayout(buttons);

    const auto makeAction = [this](const char *name, const QString &caption) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        // Adding the action to the dialog is what makes its shortcut work there; an action that
        // merely exists would not react to keys.
        addAction(action);
        return action;
    };
    acnConnect = makeAction("acnConnect", tr("Connect"));
    acnNewConnection = makeAction("acnNewConnection", tr("New connection"));
    acnNewFolder = makeAction("acnNewFolder", tr("New folder"));
    acnEdit = makeAction("acnEdit", tr("Edit"));
    acnDelete = makeAction("acnDelete", tr("Delete"));
    acnRename = makeAction("acnRename", tr("Rename"));
    acnRename->setShortcut(QKeySequence(Qt::Key_F2));
    // The shortcut works while the focus is on the dialog or on one of its child widgets.
    acnRename->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    // Binds a button to an action in both directions: a click triggers the action, and a change of
    // the action updates the button's enabled state. A null action gives the plain Cancel button,
    // which is connected separately below.
    const auto makeButton = [this, buttons](const char *name, QAction *action) {
        auto *button = new QPushButton(action ? action->text() : tr("Cancel"), pnlMain);
        button->setObjectName(QString::fromLatin1(name));
        button->setFixedWidth(120);
        buttons->addWidget(button);
        if (action) {
            connect(button, &QPushButton::clicked, action, &QAction::trigger);
            connect(action, &QAction::changed, button,
                    [button, action] { button->setEnabled(action->isEnabled()); });
        }
        return button;
    };
    btnConnect = makeButton("btnConnect", acnConnect);
    btnNewConnection = makeButton("btnNewConnection", acnNewConnection);
    btnNewFolder = makeButton("btnNewFolder", acnNewFolder);
    btnDelete = makeButton("btnDelete", acnDelete);
    btnEdit = makeButton("btnEdit", acnEdit);
    buttons->addStretch(1);
    btnCancel = makeButton("btnCancel", nullptr);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    pmnConnections = new QMenu(this);
    pmnConnections->setObjectName(QStringLiteral("pmnConnections"));
    pmnConnections->addAction(acnNewConnection);
    pmnConnections->addAction(acnNewFolder);
    pmnConnections->addSeparator();
    pmnConnections->addAction(acnEdit);
    pmnConnections->addAction(acnDelete);
    pmnConnections->addSeparator();
    pmnConnections->addAction(acnRename);

    // Each handler runs inside Guarded because an exception must not travel out through Qt's
    // signal delivery.
    connect(acnConnect, &QAction::triggered, this,
            [this] { Guarded([this] { acnConnectExecute(); }); });
    connect(acnNewConnection, &QAction::triggered, this,
            [this] { Guarded([this] { acnNewConnectionExecute(); }); });
    connect(acnNewFolder, &QAction::triggered, this,
            [this] { Guarded([this] { acnNewFolderExecute(); }); });
    connect(acnEdit, &QAction::triggered, this, [this] { Guarded([this] { acnEditExecute(); }); });
    connect(acnDelete, &QAction::triggered, this,
            [this] { Guarded([this] { acnDeleteExecute(); }); });
    connect(acnRename, &QAction::triggered, this,
            [this] { Guarded([this] { acnRenameExecute(); }); });

    connect(vstConnections, &QTreeWidget::itemSelectionChanged, this,
            &TfrmConnectionManager::UpdateActions);
    // A double click on a folder leaves acnConnect disabled, so it does no more than the tree's
    // own expanding and collapsing.
    connect(vstConnections, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *, int) {
        UpdateActions();
        if (acnConnect->isEnabled()) {
            acnConnect->trigger();
        }
    });
    // A click on empty space finds no node and opens no menu.
    connect(vstConnections, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // Right click selects too.
        if (QTreeWidgetItem *node = vstConnections->itemAt(pos)) {
            SelectNode(node);
            UpdateActions();
            pmnConnections->popup(vstConnections->viewport()->mapToGlobal(pos));
        }
    });
    // This signal also fires when the program sets a text, icon or role, not just for a finished
    // rename. The handler tells them apart by FFilling.
    connect(vstConnections, &QTreeWidget::itemChanged, this,
            &TfrmConnectionManager::vstConnectionsNewText);
    connect(vstConnections, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem *node) { vstConnectionsExpandedChanged(node, true); });
    connect(vstConnections, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem *node) { vstConnectionsExpandedChanged(node, false); });
    vstConnections->OnDragOver = [this](QTreeWidgetItem *dragged, QTreeWidgetItem *target) {
        return vstConnectionsDragOver(dragged, target);
    };
    // The tree calls this from a timer, where no action's Guarded is around it, so the errors of a
    // drop are caught here.
    vstConnections->OnDragDrop = [this](QTreeWidgetItem *dragged, QTreeWidgetItem *target) {
        Guarded([&] { vstConnectionsDragDrop(dragged, target); });
    };
    resize(620, 420);
}

// Catches what derives from std::exception; anything else passes through. Changes the handler made
// before it threw are not undone.
void TfrmConnectionManager::Guarded(const std::function<void()> &Handler)
{
    try {
        Handler();
    } catch (const std::exception &e) {
        DisplayErrorMessage(this, e);
    }
}

// Value supplies the initial text and is left untouched on cancel. An accepted blank text still
// returns true, so callers that need a name check for it themselves.
bool TfrmConnectionManager::InputQuery(const QString &Title, const QString &Prompt, QString &Value)
{
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dlgInputQuery"));
    dialog.setWindowTitle(Title);
    dialog.setLabelText(Prompt);
    dialog.setTextValue(Value);
    if (TDialogManager::ExecModal(&dialog) != QDialog::Accepted) {
        return false;
    }
    Value = dialog.textValue();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Tree

TConnectionFolder *TfrmConnectionManager::FolderOf(const QTreeWidgetItem *Node)
{
    // A node without a stored kind reads as 0, which is neither nkFolder (1) nor nkConnection (2),
    // so it yields null here and in DefinitionOf.
    if (!Node || Node->data(0, KindRole).toInt() != nkFolder) {
        return nullptr;
    }
    // The address was stored as an integer and carries no ownership. It is valid as long as the
    // store keeps the object, which is why the tree is rebuilt after a deletion.
    return reinterpret_cast<TConnectionFolder *>(Node->data(0, ObjectRole).value<quintptr>());
}

TConnectionDefinition *TfrmConnectionManager::DefinitionOf(const QTreeWidgetItem *Node)
{
    if (!Node || Node->data(0, KindRole).toInt() != nkConnection) {
        return nullptr;
    }
    return reinterpret_cast<TConnectionDefinition *>(Node->data(0, ObjectRole).value<quintptr>());
}

QTreeWidgetItem *TfrmConnectionManager::RootNode() const
{
    // FillTree creates exactly one top-level item, the root folder. The result is null while the
    // tree is empty.
    return vstConnections->topLevelItem(0);
}

// Compares addresses without following them and works for folders and definitions alike. Returns
// null when no node carries the object.
QTreeWidgetItem *TfrmConnectionManager::NodeOf(const void *Object) const
{
    const quintptr wanted = reinterpret_cast<quintptr>(Object);
    for (QTreeWidgetItemIterator it(vstConnections); *it; ++it) {
        if ((*it)->data(0, ObjectRole).value<quintptr>() == wanted) {
            return *it;
        }
    }
    return nullptr;
}

QTreeWidgetItem *TfrmConnectionManager::SelectedNode() const
{
    // The tree uses single selection, so the list holds one node at most.
    const QList<QTreeWidgetItem *> selected = vstConnections->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void TfrmConnectionManager::SelectNode(QTreeWidgetItem *Node)
{
    vstConnections->setCurrentItem(Node);
    if (Node) {
        vstConnections->scrollToItem(Node);
    }
}

// Throws away all items and builds them again from the store, so no item pointer obtained earlier
// may be used afterwards. The selection is lost as well; Changed restores it.
void TfrmConnectionManager::FillTree()
{
    // Without this flag the texts and expansions set below would arrive as renames and clicks of
    // the user.
    FFilling = true;
    vstConnections->clear();
    auto *root = new QTreeWidgetItem(vstConnections);
    root->setData(0, KindRole, int(nkFolder));
    root->setData(0, ObjectRole,
                  QVariant::fromValue(reinterpret_cast<quintptr>(FData->RootFolder())));
    // The root can be neither dragged nor renamed.
    root->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled);
    // The recursion starts below the root; the root's own node is made here because its flags
    // differ from those of other folders.
    AddFolderNodes(root, FData->RootFolder());
    root->setExpanded(true);
    ShowNode(root);
    FFilling = false;
}

// Places the subfolders before the definitions at each level, each group in the order of the
// store.
void TfrmConnectionManager::AddFolderNodes(QTreeWidgetItem *Node, TConnectionFolder *Folder)
{
    for (const auto &child : Folder->ChildFolders) {
        auto *node = new QTreeWidgetItem(Node);
        node->setData(0, KindRole, int(nkFolder));
        node->setData(0, ObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(child.get())));
        node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable |
                       Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
        AddFolderNodes(node, child.get());
        // Expansion is set before ShowNode because ShowNode picks the folder icon from the node's
        // current state.
        node->setExpanded(child->Expanded);
        ShowNode(node);
    }
    for (const auto &definition : Folder->Connections) {
        AddConnectionNode(Node, definition.get());
    }
}

QTreeWidgetItem *TfrmConnectionManager::AddConnectionNode(QTreeWidgetItem *Node,
                                                          TConnectionDefinition *Definition)
{
    auto *node = new QTreeWidgetItem(Node);
    node->setData(0, KindRole, int(nkConnection));
    node->setData(0, ObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(Definition)));
    // A definition accepts drops too, because a drop onto it counts as a drop into its folder.
    node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable |
                   Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    ShowNode(node);
    return node;
}

// Brings one node's texts, icon, hint and colour in line with its object. It also serves to undo a
// rejected rename, since it writes the stored name back.
void TfrmConnectionManager::ShowNode(QTreeWidgetItem *Node)
{
    // The former value is restored at the end instead of false. Inside FillTree the flag must stay
    // set after each node, or the next change would be taken for a user's edit.
    const bool filling = FFilling;
    FFilling = true;
    if (TConnectionFolder *folder = FolderOf(Node)) {
        Node->setText(0, folder->Description);
        Node->setText(1, QString());
        Node->setIcon(0, ConnMgrImage(Node->isExpanded() ? 2 : 1));
        Node->setToolTip(0, QString());
    } else if (TConnectionDefinition *definition = DefinitionOf(Node)) {
        Node->setText(0, definition->Description);
        // A moment of 0 stands for a definition never used to connect; its hint then has no line
        // for the last connection.
        const bool connected = definition->LastConnected > 0;
        Node->setText(1, connected ? ConnMgrMoment(definition->LastConnected) : tr("never"));
        Node->setIcon(0, ConnMgrImage(0));
        QString hint = tr("User name: ") + definition->UserName + QLatin1Char('\n') +
                       tr("Database: ") + definition->DatabaseName;
        if (connected) {
            hint += QLatin1Char('\n') + tr("Last connection: ") +
                    ConnMgrMoment(definition->LastConnected);
        }
        Node->setToolTip(0, hint);
        Node->setToolTip(1, hint);
        // An invalid variant replaces any earlier colour, so the delegate stops painting it.
        Node->setData(0, Qt::UserRole + 3,
                      definition->Color == clNone ? QVariant()
                                                  : QVariant(TColorToQColor(definition->Color)));
    } else {
        Node->setText(0, tr("<<Empty>>"));
    }
    FFilling = filling;
}

// The icon follows every expansion, but the folder's stored state changes just for the user's own.
// That does not count as a change in FChanged; it is written with the next save, at the latest on
// closing unless SaveData holds back.
void TfrmConnectionManager::vstConnectionsExpandedChanged(QTreeWidgetItem *Node, bool Expanded)
{
    if (TConnectionFolder *folder = FolderOf(Node)) {
        if (!FFilling) {
            folder->Expanded = Expanded;
        }
        ShowNode(Node);
    }
}

void TfrmConnectionManager::SaveData()
{
    // After a clean load this saves even when nothing changed. After a load error it saves once
    // FChanged is set.
    if (!FLoadError.isEmpty() && !FChanged) {
        return;
    }
    FData->Save();
}

// The last step of each edit. Callers must finish their changes first, including a folder's
// Expanded, because the rebuilt tree shows what the store holds now. After a deletion they pass
// the parent, since the deleted object has no node to select.
void TfrmConnectionManager::Changed(const void *Selected)
{
    // Must precede SaveData, which would otherwise skip the save after a load error.
    FChanged = true;
    SaveData();
    FillTree();
    SelectNode(NodeOf(Selected));
    UpdateActions();
}

void TfrmConnectionManager::UpdateActions()
{
    // With nothing selected all six actions are disabled. On the root just the two New actions are
    // enabled, on another folder everything but Connect, and on a definition everything but the
    // New actions.
    QTreeWidgetItem *node = SelectedNode();
    const bool isFolder = FolderOf(node) != nullptr;
    const bool isDefinition = DefinitionOf(node) != nullptr;
    const bool notRoot = node && node != RootNode();
    acnConnect->setEnabled(isDefinition);
    acnNewConnection->setEnabled(isFolder);
    acnNewFolder->setEnabled(isFolder);
    acnEdit->setEnabled(notRoot);
    acnDelete->setEnabled(notRoot);
    acnRename->setEnabled(notRoot);
}

// ---------------------------------------------------------------------------------------------
// Actions

void TfrmConnectionManager::acnConnectExecute()
{
    TConnectionDefinition *definition = DefinitionOf(SelectedNode());
    TOracleManager *manager = TOracleManager::Instance();
    if (!definition || !manager) {
        return;
    }
    // Stores pending changes before the attempt. If saving throws, no connection is tried.
    SaveData();
    QString password = definition->Password;
    // The stored password is used as it is when it is remembered; otherwise it is asked for on
    // each connect. Cancelling the prompt ends the attempt and leaves the dialog open.
    if (!definition->RememberPassword) {
        TfrmEnterPassword prompt(this, tr("Username: ") + definition->UserName + QLatin1Char('\n') +
                                           definition->DatabaseName);
        if (TDialogManager::ExecModal(&prompt) != QDialog::Accepted) {
            return;
        }
        // The typed password stays in the local variable and is not put into the definition.
        password = prompt.edtPassword->text();
    }
    const QString userName = definition->UserName.trimmed();
    // Applies to an empty stored password as well as an empty answer to the prompt. With the
    // option on, the user name "demo" and no password connect with the password "demo".
    if (password.isEmpty() && OracleConfig()->AssumeUserNameAsPassword) {
        password = userName;
    }
    // The dialog stays usable for another try when the connect fails.
    setEnabled(false);
    TConnID connID = NoConnection;
    try {
        connID = manager->CreateConnection(
            userName, password, definition->DatabaseName, definition->ConnectAs,
            definition->DirectMode, definition->Description, TColorToQColor(definition->Color));
    } catch (...) {
        // The dialog must be usable again before the error goes on to Guarded, which shows it.
        setEnabled(true);
        throw;
    }
    setEnabled(true);
    FConnID = connID;
    // The cast gives null when the state module is absent or of another type, and the step is
    // skipped. The journal gets the password really used, after prompt and substitution.
    if (auto *journal = dynamic_cast<TdtmBrenvoState *>(dtmBrenvoState)) {
        journal->RememberConnection(connID, definition->ConnectAs, definition->DirectMode, password,
                                    definition->DatabaseName);
    }
    // Reached after a successful connect, so a failed try leaves the earlier moment in place.
    definition->LastConnected = TdtmConnectionHistory::DateTimeToDays(QDateTime::currentDateTime());
    // Lets the save on closing go through even if the file had loaded with an error.
    FChanged = true;
    if (ModulePanelManager) {
        ModulePanelManager->CreateDefaultPanels(connID);
    }
    // Closing saves the new moment of the last connect.
    accept();
}

namespace
{

// Copies the same eight values that acnEditExecute puts into the dialog. A new field must be added
// in both places, or an edit would overwrite it with the dialog's default. LastConnected is not
// part of the dialog and survives an edit.
void ConnMgrTakeFromDialog(const TfrmProjectConnection &dialog, TConnectionDefinition *definition)
{
    definition->Color = dialog.ConnectionColor();
    definition->ConnectAs = dialog.ConnectAs();
    definition->DatabaseName = dialog.DatabaseName();
    definition->Description = dialog.Description();
    definition->DirectMode = dialog.DirectMode();
    definition->Password = dialog.Password();
    definition->RememberPassword = dialog.RememberPassword();
    definition->UserName = dialog.UserName();
}

} // namespace

void TfrmConnectionManager::acnNewConnectionExecute()
{
    TConnectionFolder *folder = FolderOf(SelectedNode());
    if (!folder) {
        return;
    }
    // The definition is created after the dialog is accepted, so cancelling leaves no empty entry
    // in the store.
    TfrmProjectConnection dialog(this, true);
    if (TDialogManager::ExecModal(&dialog) != QDialog::Accepted) {
        return;
    }
    TConnectionDefinition *definition = FData->AddConnection(folder);
    ConnMgrTakeFromDialog(dialog, definition);
    // Opens the folder in the rebuilt tree, so the new node is visible.
    folder->Expanded = true;
    Changed(definition);
}

void TfrmConnectionManager::acnNewFolderExecute()
{
    TConnectionFolder *folder = FolderOf(SelectedNode());
    if (!folder) {
        return;
    }
    QString name;
    // A name of blanks alone counts as a cancel. Blanks around a real name are kept, because the
    // trimmed text serves just for the test.
    if (!InputQuery(tr("New folder"), tr("Folder name"), name) || name.trimmed().isEmpty()) {
        return;
    }
    TConnectionFolder *child = FData->AddChildFolder(folder, name);
    folder->Expanded = true;
    Changed(child);
}

void TfrmConnectionManager::acnEditExecute()
{
    // The root is refused here as well as in UpdateActions, since this method is public and can be
    // called without the action.
    QTreeWidgetItem *node = SelectedNode();
    if (!node || node == RootNode()) {
        return;
    }
    if (TConnectionFolder *folder = FolderOf(node)) {
        QString name = folder->Description;
        if (!InputQuery(tr("Edit folder"), tr("Folder name"), name) || name.trimmed().isEmpty()) {
            return;
        }
        folder->Description = name;
        Changed(folder);
    } else if (TConnectionDefinition *definition = DefinitionOf(node)) {
        // The dialog works on its own copies of the values; the definition changes after OK, in
        // one go.
        TfrmProjectConnection dialog(this, true);
        dialog.SetConnectionColor(definition->Color);
        dialog.SetConnectAs(definition->ConnectAs);
        dialog.SetDatabaseName(definition->DatabaseName);
        dialog.SetDescription(definition->Description);
        dialog.SetDirectMode(definition->DirectMode);
        dialog.SetPassword(definition->Password);
        dialog.SetRememberPassword(definition->RememberPassword);
        dialog.SetUserName(definition->UserName);
        if (TDialogManager::ExecModal(&dialog) != QDialog::Accepted) {
            return;
        }
        ConnMgrTakeFromDialog(dialog, definition);
        Changed(definition);
    }
}

void TfrmConnectionManager::acnDeleteExecute()
{
    QTreeWidgetItem *node = SelectedNode();
    if (!node || node == RootNode()) {
        return;
    }
    if (TConnectionFolder *folder = FolderOf(node)) {
        // A folder that still holds something stays, without a message.
        if (!folder->ChildFolders.empty() || !folder->Connections.empty()) {
            return;
        }
        if (DialogManager()->Confirm(this, tr("Are you sure you want to delete this folder?"),
                                     QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
            return;
        }
        // The parent is fetched first because the folder must not be touched after its deletion.
        // It is also the node selected afterwards.
        TConnectionFolder *parent = folder->Parent();
        FData->DeleteFolder(folder);
        Changed(parent);
    } else if (TConnectionDefinition *definition = DefinitionOf(node)) {
        if (DialogManager()->Confirm(this, tr("Are you sure you want to delete this connection?"),
                                     QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
            return;
        }
        TConnectionFolder *parent = definition->Parent();
        FData->DeleteConnection(definition);
        Changed(parent);
    }
}

void TfrmConnectionManager::acnRenameExecute()
{
    QTreeWidgetItem *node = SelectedNode();
    if (!node || node == RootNode()) {
        return;
    }
    // Just opens the editor. The finished text comes back through the itemChanged signal to
    // vstConnectionsNewText.
    vstConnections->editItem(node, 0);
}

void TfrmConnectionManager::vstConnectionsNewText(QTreeWidgetItem *Node, int Column)
{
    // Ends here for changes made by the program and for the column with the last connect, which is
    // not stored from the tree.
    if (FFilling || Column != 0) {
        return;
    }
    const QString text = Node->text(0);
    void *object = nullptr;
    // Points at the name of either a folder or a definition, so the checks below serve both. It
    // stays null for the root, whose name is not changed here.
    QString *description = nullptr;
    if (TConnectionFolder *folder = FolderOf(Node); folder && Node != RootNode()) {
        object = folder;
        description = &folder->Description;
    } else if (TConnectionDefinition *definition = DefinitionOf(Node)) {
        object = definition;
        description = &definition->Description;
    }
    if (!description) {
        return;
    }
    // An unchanged text ends here too, which avoids a needless save and rebuild.
    if (text.trimmed().isEmpty() || text == *description) {
        // Blanks keep the old name.
        ShowNode(Node);
        return;
    }
    *description = text;
    // Rebuilding the tree from inside the editor's commit would free the node under it.
    QTimer::singleShot(0, this, [this, object] { Guarded([&] { Changed(object); }); });
}

// ---------------------------------------------------------------------------------------------
// Drag and drop

bool TfrmConnectionManager::vstConnectionsDragOver(QTreeWidgetItem *Dragged,
                                                   QTreeWidgetItem *Target) const
{
    // The root stays where it is, and a node cannot be dropped on itself.
    if (!Dragged || !Target || Dragged == RootNode() || Dragged == Target) {
        return false;
    }
    // A drop onto a definition goes into that definition's folder.
    TConnectionFolder *into = FolderOf(Target);
    if (!into) {
        if (TConnectionDefinition *definition = DefinitionOf(Target)) {
            into = definition->Parent();
        }
    }
    // Without a folder to receive the node there is nothing to move into.
    if (!into) {
        return false;
    }
    // Moving a folder has conditions of its own, which the store decides. A definition may go into
    // any folder.
    if (TConnectionFolder *folder = FolderOf(Dragged)) {
        return TdtmConnectionManager::CanMoveFolderIntoFolder(folder, into);
    }
    return DefinitionOf(Dragged) != nullptr;
}

void TfrmConnectionManager::vstConnectionsDragDrop(QTreeWidgetItem *Dragged,
                                                   QTreeWidgetItem *Target)
{
    // Asked again because the drop is carried out later than it was accepted. The check also
    // guarantees that a target that is no folder is a definition with a parent, which the lines
    // below rely on.
    if (!vstConnectionsDragOver(Dragged, Target)) {
        return;
    }
    TConnectionFolder *into = FolderOf(Target);
    if (!into) {
        into = DefinitionOf(Target)->Parent();
    }
    void *moved = nullptr;
    if (TConnectionFolder *folder = FolderOf(Dragged)) {
        // When the store refuses the move, nothing has changed, so neither save nor rebuild
        // follows.
        if (!FData->MoveFolderIntoFolder(folder, into)) {
            return;
        }
        moved = folder;
    } else if (TConnectionDefinition *definition = DefinitionOf(Dragged)) {
        FData->MoveConnectionIntoFolder(definition, into);
        moved = definition;
    }
    // Opens the receiving folder so that the moved node can be seen and selected after the
    // rebuild.
    into->Expanded = true;
    Changed(moved);
}

// ---------------------------------------------------------------------------------------------
// Closing

void TfrmConnectionManager::FormClose()
{
    // The base form's closing work comes first, so it is done whether or not the save succeeds.
    TfrmBasicDialog::FormClose();
    try {
        SaveData();
    } catch (...) {
        // A failing save at closing is not reported; the changes were saved as they were made.
    }
}

bool ShowConnectionManager(QWidget *Owner)
{
    // The form lives on the stack and is destroyed on return together with its store. The result
    // rests on accept being called in one place, at the end of acnConnectExecute.
    TfrmConnectionManager form(Owner);
    return TDialogManager::ExecModal(&form) == QDialog::Accepted;
}
