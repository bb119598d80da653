#include "workspace/OracleHelpBookmarks.h"

#include "workspace/OracleHelpModel.h"

#include <QAction>
#include <QComboBox>
#include <QDropEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

const QString BookmarksTopLevel = QStringLiteral("Bookmarks");

bool IsBookmarksTopLevel(const QString &Category)
{
    return Category.trimmed().isEmpty() ||
           Category.trimmed().compare(BookmarksTopLevel, Qt::CaseInsensitive) == 0;
}

} // namespace

TfrmAddBookmark::TfrmAddBookmark(QWidget *owner) : TfrmBasicOkCancelDialog(owner)
{
    setObjectName(QStringLiteral("frmAddBookmark"));
    setWindowTitle(tr("Add Bookmark"));
    auto *form = new QFormLayout(pnlMain);
    edtName = new QLineEdit(pnlMain);
    edtName->setObjectName(QStringLiteral("edtName"));
    cbxCreateIn = new QComboBox(pnlMain);
    cbxCreateIn->setObjectName(QStringLiteral("cbxCreateIn"));
    cbxCreateIn->setEditable(true);
    cbxCreateIn->setInsertPolicy(QComboBox::NoInsert);
    form->addRow(tr("Name"), edtName);
    form->addRow(tr("Create in"), cbxCreateIn);
    FormCreate();
}

void TfrmAddBookmark::FormShow()
{
    TfrmBasicOkCancelDialog::FormShow();
    edtName->setText(FBookmarkName);
    cbxCreateIn->clear();
    cbxCreateIn->addItem(BookmarksTopLevel);
    QStringList seen;
    const int count = FOracleHelpVersion ? FOracleHelpVersion->BookmarkCount() : 0;
    for (int i = 0; i < count; ++i) {
        const QString category = FOracleHelpVersion->GetBookmarkByIndex(i)->Category();
        if (IsBookmarksTopLevel(category) || seen.contains(category, Qt::CaseInsensitive)) {
            continue;
        }
        if (seen.isEmpty()) {
            cbxCreateIn->addItem(QStringLiteral("  "));
        }
        seen.append(category);
        cbxCreateIn->addItem(category);
    }
    cbxCreateIn->setEditText(FCategory);
}

QString TfrmAddBookmark::GetBookmarkName() const
{
    return edtName->text().trimmed();
}

QString TfrmAddBookmark::GetCategory() const
{
    return cbxCreateIn->currentText().trimmed();
}

bool TBookmarkTree::CanDrop(QTreeWidgetItem *Dragged, QTreeWidgetItem *Target) const
{
    if (Dragged == nullptr || Target == nullptr || Dragged->parent() == nullptr) {
        return false;
    }
    for (QTreeWidgetItem *up = Target; up != nullptr; up = up->parent()) {
        if (up == Dragged) {
            return false;
        }
    }
    const bool targetIsBookmark = !Target->data(0, nrName).toString().isEmpty();
    const bool draggedIsCategory = Dragged->data(0, nrName).toString().isEmpty();
    if (targetIsBookmark && draggedIsCategory) {
        return Target->parent() != nullptr && Target->parent()->parent() == nullptr;
    }
    return true;
}

void TBookmarkTree::DropOn(QTreeWidgetItem *Dragged, QTreeWidgetItem *Target)
{
    if (!CanDrop(Dragged, Target) || Target == Dragged->parent()) {
        return;
    }
    const bool targetIsBookmark = !Target->data(0, nrName).toString().isEmpty();
    QTreeWidgetItem *oldParent = Dragged->parent();
    oldParent->takeChild(oldParent->indexOfChild(Dragged));
    QTreeWidgetItem *newParent = nullptr;
    if (targetIsBookmark) {
        newParent = Target->parent();
        newParent->insertChild(newParent->indexOfChild(Target), Dragged);
    } else {
        newParent = Target;
        newParent->addChild(Dragged);
    }
    if (!Dragged->data(0, nrName).toString().isEmpty()) {
        const QString category = newParent->parent() == nullptr
                                     ? BookmarksTopLevel
                                     : newParent->data(0, nrCategory).toString();
        Dragged->setData(0, nrCategory, category);
    }
    newParent->setExpanded(true);
    setCurrentItem(Dragged);
}

void TBookmarkTree::dragMoveEvent(QDragMoveEvent *event)
{
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    if (event->source() == this && CanDrop(currentItem(), target)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TBookmarkTree::dropEvent(QDropEvent *event)
{
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    if (event->source() == this && target != nullptr) {
        DropOn(currentItem(), target);
    }
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

TfrmOrganizeBookmarks::TfrmOrganizeBookmarks(QWidget *owner) : TfrmBasicOkCancelDialog(owner)
{
    setObjectName(QStringLiteral("frmOrganizeBookmarks"));
    setWindowTitle(tr("Organize Bookmarks"));
    resize(660, 420);
    auto *layout = new QHBoxLayout(pnlMain);
    vstBookmarks = new TBookmarkTree(pnlMain);
    vstBookmarks->setObjectName(QStringLiteral("vstBookmarks"));
    vstBookmarks->setColumnCount(2);
    vstBookmarks->setHeaderLabels({tr("Category / Name"), tr("Path")});
    vstBookmarks->setColumnWidth(0, 300);
    vstBookmarks->setColumnWidth(1, 300);
    vstBookmarks->setSelectionMode(QAbstractItemView::SingleSelection);
    vstBookmarks->setEditTriggers(QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::SelectedClicked |
                                  QAbstractItemView::DoubleClicked);
    vstBookmarks->setDragEnabled(true);
    vstBookmarks->setAcceptDrops(true);
    vstBookmarks->setDragDropMode(QAbstractItemView::InternalMove);
    vstBookmarks->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addWidget(vstBookmarks, 1);

    const auto make = [this](const char *Name, const QString &Caption, const QString &Hint,
                             const QKeySequence &Key) {
        auto *action = new QAction(Caption, this);
        action->setObjectName(QLatin1String(Name));
        action->setToolTip(Hint);
        action->setStatusTip(Hint);
        if (!Key.isEmpty()) {
            action->setShortcut(Key);
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        addAction(action);
        return action;
    };
    acnUp = make("acnUp", tr("Up"), tr("Move selected up, one position"), {});
    acnUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    acnDown = make("acnDown", tr("Down"), tr("Move selected down, one position"), {});
    acnDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    acnAddCategory = make("acnAddCategory", tr("Add category"), tr("Add new category, at end"),
                          QKeySequence(Qt::Key_Insert));
    acnDelete = make("acnDelete", tr("Delete"), tr("Delete selected node(s)"),
                     QKeySequence(Qt::Key_Delete));
    vstBookmarks->addAction(acnAddCategory);
    vstBookmarks->addAction(acnDelete);

    auto *buttons = new QVBoxLayout;
    for (QAction *action : {acnUp, acnDown, acnAddCategory, acnDelete}) {
        auto *button = new QToolButton(pnlMain);
        button->setObjectName(QStringLiteral("btn") + action->objectName().mid(3));
        button->setDefaultAction(action);
        button->setToolButtonStyle(action->icon().isNull() ? Qt::ToolButtonTextOnly
                                                           : Qt::ToolButtonIconOnly);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(acnUp, &QAction::triggered, this, [this] { MoveSelected(-1); });
    connect(acnDown, &QAction::triggered, this, [this] { MoveSelected(1); });
    connect(acnAddCategory, &QAction::triggered, this, [this] { AddCategory(); });
    connect(acnDelete, &QAction::triggered, this, [this] { DeleteSelected(); });
    connect(vstBookmarks, &QTreeWidget::itemChanged, this, &TfrmOrganizeBookmarks::NodeEdited);
    connect(vstBookmarks, &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });
    FormCreate();
}

QTreeWidgetItem *TfrmOrganizeBookmarks::Root() const
{
    return vstBookmarks->topLevelItemCount() > 0 ? vstBookmarks->topLevelItem(0) : nullptr;
}

QString TfrmOrganizeBookmarks::NodeCategory(const QTreeWidgetItem *Node)
{
    return Node->data(0, TBookmarkTree::nrCategory).toString();
}

QString TfrmOrganizeBookmarks::NodeName(const QTreeWidgetItem *Node)
{
    return Node->data(0, TBookmarkTree::nrName).toString();
}

QString TfrmOrganizeBookmarks::NodePath(const QTreeWidgetItem *Node)
{
    return Node->data(0, TBookmarkTree::nrPath).toString();
}

void TfrmOrganizeBookmarks::ShowNode(QTreeWidgetItem *Node)
{
    const bool bookmark = !NodeName(Node).isEmpty();
    Node->setText(0, bookmark ? NodeName(Node) : NodeCategory(Node));
    Node->setText(1, NodePath(Node));
    Node->setIcon(0, style()->standardIcon(bookmark ? QStyle::SP_FileIcon : QStyle::SP_DirIcon));
}

QTreeWidgetItem *TfrmOrganizeBookmarks::AddNode(QTreeWidgetItem *Parent, const QString &Category,
                                                const QString &Name, const QString &Path)
{
    const bool wasFilling = FFilling;
    FFilling = true;
    auto *node = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem(vstBookmarks);
    node->setData(0, TBookmarkTree::nrCategory, Category);
    node->setData(0, TBookmarkTree::nrName, Name);
    node->setData(0, TBookmarkTree::nrPath, Path);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    if (Parent != nullptr) {
        flags |= Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
    }
    node->setFlags(flags);
    ShowNode(node);
    FFilling = wasFilling;
    return node;
}

void TfrmOrganizeBookmarks::FormShow()
{
    TfrmBasicOkCancelDialog::FormShow();
    FillTree();
}

void TfrmOrganizeBookmarks::FillTree()
{
    FFilling = true;
    vstBookmarks->clear();
    QTreeWidgetItem *root = AddNode(nullptr, BookmarksTopLevel, QString(), QString());
    const int count = FOracleHelpVersion ? FOracleHelpVersion->BookmarkCount() : 0;
    for (int i = 0; i < count; ++i) {
        const TOracleHelpBookmark *bookmark = FOracleHelpVersion->GetBookmarkByIndex(i);
        QTreeWidgetItem *parent = IsBookmarksTopLevel(bookmark->Category())
                                      ? root
                                      : FindOrAddCategory(root, bookmark->Category());
        AddNode(parent, bookmark->Category(), bookmark->Id(), bookmark->Path());
    }
    root->setExpanded(true);
    FFilling = false;
    UpdateActions();
}

QTreeWidgetItem *TfrmOrganizeBookmarks::FindOrAddCategory(QTreeWidgetItem *ParentNode,
                                                          const QString &Category)
{
    for (int i = 0; i < ParentNode->childCount(); ++i) {
        QTreeWidgetItem *child = ParentNode->child(i);
        if (NodeName(child).isEmpty() &&
            NodeCategory(child).compare(Category, Qt::CaseInsensitive) == 0) {
            return child;
        }
    }
    return AddNode(ParentNode, Category, QString(), QString());
}

void TfrmOrganizeBookmarks::NodeEdited(QTreeWidgetItem *Node, int Column)
{
    if (FFilling || Node->parent() == nullptr) {
        return;
    }
    FFilling = true;
    const QString text = Node->text(Column);
    if (Column == 1) {
        Node->setData(0, TBookmarkTree::nrPath, text);
    } else if (!NodeName(Node).isEmpty()) {
        Node->setData(0, TBookmarkTree::nrName, text);
    } else {
        const QString category = text.trimmed();
        Node->setData(0, TBookmarkTree::nrCategory, category);
        for (int i = 0; i < Node->childCount(); ++i) {
            Node->child(i)->setData(0, TBookmarkTree::nrCategory, category);
            ShowNode(Node->child(i));
        }
    }
    ShowNode(Node);
    FFilling = false;
}

void TfrmOrganizeBookmarks::UpdateActions()
{
    QTreeWidgetItem *node = vstBookmarks->currentItem();
    QTreeWidgetItem *parent = node ? node->parent() : nullptr;
    acnDelete->setEnabled(node != nullptr && node->childCount() == 0 && parent != nullptr);
    acnUp->setEnabled(parent != nullptr && parent->indexOfChild(node) > 0);
    acnDown->setEnabled(parent != nullptr && parent->indexOfChild(node) < parent->childCount() - 1);
}

void TfrmOrganizeBookmarks::MoveSelected(int Step)
{
    QTreeWidgetItem *node = vstBookmarks->currentItem();
    QTreeWidgetItem *parent = node ? node->parent() : nullptr;
    if (parent == nullptr) {
        return;
    }
    const int index = parent->indexOfChild(node);
    const int target = index + Step;
    if (target < 0 || target >= parent->childCount()) {
        return;
    }
    const bool expanded = node->isExpanded();
    parent->takeChild(index);
    parent->insertChild(target, node);
    node->setExpanded(expanded);
    vstBookmarks->setCurrentItem(node);
    UpdateActions();
}

void TfrmOrganizeBookmarks::AddCategory()
{
    QTreeWidgetItem *node = FindOrAddCategory(Root(), tr("new category"));
    vstBookmarks->setCurrentItem(node);
    vstBookmarks->setFocus();
    vstBookmarks->editItem(node, 0);
    UpdateActions();
}

void TfrmOrganizeBookmarks::DeleteSelected()
{
    QTreeWidgetItem *node = vstBookmarks->currentItem();
    if (node == nullptr || node->childCount() > 0 || node->parent() == nullptr) {
        return;
    }
    QTreeWidgetItem *before = vstBookmarks->itemAbove(node);
    delete node;
    if (before != nullptr) {
        vstBookmarks->setCurrentItem(before);
    }
    vstBookmarks->setFocus();
    UpdateActions();
}

void TfrmOrganizeBookmarks::SaveBookmarksToInternalStructure()
{
    if (FOracleHelpVersion == nullptr) {
        return;
    }
    FOracleHelpVersion->ClearBookmarks();
    QTreeWidgetItemIterator it(vstBookmarks);
    for (; *it; ++it) {
        if (!NodeName(*it).isEmpty()) {
            FOracleHelpVersion->AddBookmark(NodeCategory(*it), NodeName(*it), NodePath(*it));
        }
    }
}
