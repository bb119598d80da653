#include "editors/PlsqlNavigator.h"

#include "core/ConfigManager.h"
#include "core/ImageManager.h"
#include "editors/EditorSettings.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

TPLSQLEditorConfig *NavConfig()
{
    return StandardEditorConfig()->PLSQLEditor.get();
}

QAction *NavAction(QWidget *owner, const char *name, const QString &caption, const QString &hint)
{
    auto *action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    owner->addAction(action);
    return action;
}

} // namespace

TPLSQLOutlineModel::TPLSQLOutlineModel(QObject *parent) : QAbstractItemModel(parent) {}

TPLSQLOutlineModel::~TPLSQLOutlineModel() = default;

void TPLSQLOutlineModel::AddItem(TNode *Parent, const TPLSQLItem *Item, bool ShowVariables,
                                 bool ShowLoopCursors)
{
    if ((Item->ObjectType() == potVariable && !ShowVariables) ||
        (Item->ObjectType() == potLoopCursor && !ShowLoopCursors)) {
        return;
    }
    auto node = std::make_unique<TNode>();
    node->Name = Item->ObjectName();
    node->Kind = Item->ObjectType();
    node->LineNr = Item->LineNr();
    node->Parent = Parent;
    TNode *added = node.get();
    Parent->Children.push_back(std::move(node));
    for (int i = 0; i < Item->ItemCount(); ++i) {
        AddItem(added, Item->Items(i), ShowVariables, ShowLoopCursors);
    }
}

void TPLSQLOutlineModel::SortNode(TNode *Node, TTreeSortOrder Order)
{
    auto &children = Node->Children;
    if (Order == tsoByName) {
        std::stable_sort(children.begin(), children.end(), [](const auto &a, const auto &b) {
            return a->Name.compare(b->Name, Qt::CaseInsensitive) < 0;
        });
    } else {
        std::stable_sort(children.begin(), children.end(),
                         [](const auto &a, const auto &b) { return a->LineNr < b->LineNr; });
    }
    for (size_t i = 0; i < children.size(); ++i) {
        children[i]->Row = int(i);
        SortNode(children[i].get(), Order);
    }
}

void TPLSQLOutlineModel::Rebuild(const TPLSQLAnalyzer &Analyzer, bool ShowVariables,
                                 bool ShowLoopCursors, TTreeSortOrder Order)
{
    beginResetModel();
    FRoot.Children.clear();
    for (int i = 0; i < Analyzer.ItemCount(); ++i) {
        AddItem(&FRoot, Analyzer.Items(i), ShowVariables, ShowLoopCursors);
    }
    SortNode(&FRoot, Order);
    endResetModel();
}

void TPLSQLOutlineModel::Sort(TTreeSortOrder Order)
{
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    QList<TNode *> nodes;
    for (const QModelIndex &index : before) {
        nodes.append(NodeOf(index));
    }
    SortNode(&FRoot, Order);
    QModelIndexList after;
    for (TNode *node : nodes) {
        after.append(node ? createIndex(node->Row, 0, node) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

TPLSQLOutlineModel::TNode *TPLSQLOutlineModel::NodeOf(const QModelIndex &Index) const
{
    return Index.isValid() ? static_cast<TNode *>(Index.internalPointer()) : nullptr;
}

QString TPLSQLOutlineModel::NodeKey(const QModelIndex &Index) const
{
    const TNode *node = NodeOf(Index);
    if (!node) {
        return QString();
    }
    return node->Name + u'|' + QString::number(int(node->Kind)) + u'|' +
           QString::number(node->LineNr);
}

QModelIndex TPLSQLOutlineModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0) {
        return {};
    }
    const TNode *node = parent.isValid() ? NodeOf(parent) : &FRoot;
    if (!node || row >= int(node->Children.size())) {
        return {};
    }
    return createIndex(row, 0, node->Children[size_t(row)].get());
}

QModelIndex TPLSQLOutlineModel::parent(const QModelIndex &child) const
{
    const TNode *node = NodeOf(child);
    if (!node || !node->Parent || node->Parent == &FRoot) {
        return {};
    }
    return createIndex(node->Parent->Row, 0, node->Parent);
}

int TPLSQLOutlineModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0) {
        return 0;
    }
    const TNode *node = parent.isValid() ? NodeOf(parent) : &FRoot;
    return node ? int(node->Children.size()) : 0;
}

int TPLSQLOutlineModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TPLSQLOutlineModel::data(const QModelIndex &index, int role) const
{
    const TNode *node = NodeOf(index);
    if (!node) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return node->Name;
    case Qt::ForegroundRole:
        if (node->Kind == potLoopCursor || node->Kind == potVariable) {
            return QColor(Qt::blue);
        }
        return {};
    case Qt::DecorationRole: {
        int image = -1;
        switch (node->Kind) {
        case potCursor:
        case potLoopCursor:
            image = 92;
            break;
        case potFunction:
            image = 30;
            break;
        case potPackage:
            image = 31;
            break;
        case potPackageBody:
            image = 32;
            break;
        case potProcedure:
            image = 93;
            break;
        case potTrigger:
            image = 96;
            break;
        case potType:
            image = 94;
            break;
        case potTypeBody:
            image = 130;
            break;
        default:
            break;
        }
        if (image >= 0 && ImageManager != nullptr) {
            return ImageManager->ilMain.Icon(image);
        }
        return {};
    }
    case KindRole:
        return int(node->Kind);
    case LineRole:
        return node->LineNr;
    default:
        return {};
    }
}

TfrePLSQLNavigator::TfrePLSQLNavigator(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("pnrSource"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FModel = new TPLSQLOutlineModel(this);
    vstNavigator = new QTreeView(this);
    vstNavigator->setObjectName(QStringLiteral("vstNavigator"));
    vstNavigator->setHeaderHidden(true);
    vstNavigator->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vstNavigator->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vstNavigator->setModel(FModel);
    vstNavigator->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(vstNavigator);

    acSortByName = NavAction(this, "acSortByName", tr("&Name"), tr("Order the tree by object name"));
    acSortByLineNr =
        NavAction(this, "acSortByLineNr", tr("&Line nr."), tr("Order the tree by line number"));
    acRefresh = NavAction(this, "acRefresh", tr("&Refresh"), QString());
    acRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    acShowLoopCursors = NavAction(this, "acShowLoopCursors", tr("Loop cursors"),
                                  tr("Show loop cursors in tree structure"));
    acShowGlobalVariables = NavAction(this, "acShowGlobalVariables", tr("(global) &Variables"),
                                      tr("Show global variables in tree structure"));
    for (QAction *a : {acSortByName, acSortByLineNr, acShowLoopCursors, acShowGlobalVariables}) {
        a->setCheckable(true);
    }

    pmuNavigator = new QMenu(this);
    pmuNavigator->setObjectName(QStringLiteral("pmuNavigator"));
    QMenu *show = pmuNavigator->addMenu(tr("&Show"));
    show->addAction(acShowGlobalVariables);
    show->addAction(acShowLoopCursors);
    pmuNavigator->addSeparator();
    QMenu *sortBy = pmuNavigator->addMenu(tr("Sort &by"));
    sortBy->addAction(acSortByLineNr);
    sortBy->addAction(acSortByName);
    pmuNavigator->addSeparator();
    pmuNavigator->addAction(acRefresh);
    connect(vstNavigator, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        UpdateActions();
        pmuNavigator->popup(vstNavigator->viewport()->mapToGlobal(pos));
    });

    const TPLSQLEditorConfig *cfg = NavConfig();
    FShowLoopCursors = cfg->NavigatorShowLoopCursors;
    FShowVariables = cfg->NavigatorShowVariables;

    connect(acSortByName, &QAction::triggered, this, [this] { SetSortOrder(tsoByName); });
    connect(acSortByLineNr, &QAction::triggered, this, [this] { SetSortOrder(tsoByLineNr); });
    connect(acRefresh, &QAction::triggered, this, &TfrePLSQLNavigator::Refresh);
    connect(acShowLoopCursors, &QAction::triggered, this, [this](bool checked) {
        FShowLoopCursors = checked;
        NavConfig()->NavigatorShowLoopCursors = checked;
        Refresh();
    });
    connect(acShowGlobalVariables, &QAction::triggered, this, [this](bool checked) {
        FShowVariables = checked;
        NavConfig()->NavigatorShowVariables = checked;
        Refresh();
    });
    connect(vstNavigator, &QTreeView::clicked, this, &TfrePLSQLNavigator::GotoNode);
    UpdateActions();
}

TfrePLSQLNavigator::~TfrePLSQLNavigator() = default;

void TfrePLSQLNavigator::UpdateActions()
{
    acSortByName->setChecked(FSortOrder == tsoByName);
    acSortByLineNr->setChecked(FSortOrder == tsoByLineNr);
    acShowLoopCursors->setChecked(FShowLoopCursors);
    acShowGlobalVariables->setChecked(FShowVariables);
    acRefresh->setEnabled(!FEditor.isNull());
}

void TfrePLSQLNavigator::SetEditor(QsciScintilla *Editor)
{
    FEditor = Editor;
    UpdateActions();
}

void TfrePLSQLNavigator::SetSortOrder(TTreeSortOrder Order)
{
    FSortOrder = Order;
    FModel->Sort(Order);
    UpdateActions();
}

void TfrePLSQLNavigator::ParseSource(const QString &Source)
{
    vstNavigator->setUpdatesEnabled(false);
    QStringList expanded;
    const std::function<void(const QModelIndex &)> collect = [&](const QModelIndex &parent) {
        for (int i = 0; i < FModel->rowCount(parent); ++i) {
            const QModelIndex index = FModel->index(i, 0, parent);
            if (vstNavigator->isExpanded(index)) {
                expanded.append(FModel->NodeKey(index).toUpper());
            }
            collect(index);
        }
    };
    collect(QModelIndex());
    FAnalyzer.ParseSource(Source);
    FModel->Rebuild(FAnalyzer, FShowVariables, FShowLoopCursors, FSortOrder);
    if (!expanded.isEmpty()) {
        const std::function<void(const QModelIndex &)> expand = [&](const QModelIndex &parent) {
            for (int i = 0; i < FModel->rowCount(parent); ++i) {
                const QModelIndex index = FModel->index(i, 0, parent);
                if (FModel->rowCount(index) > 0 &&
                    expanded.contains(FModel->NodeKey(index).toUpper())) {
                    vstNavigator->expand(index);
                }
                expand(index);
            }
        };
        expand(QModelIndex());
    }
    vstNavigator->setUpdatesEnabled(true);
    UpdateActions();
}

void TfrePLSQLNavigator::Refresh()
{
    if (FEditor.isNull()) {
        return;
    }
    ParseSource(FEditor->text());
    FEditor->viewport()->update();
}

void TfrePLSQLNavigator::GotoNode(const QModelIndex &Index)
{
    if (!Index.isValid() || FEditor.isNull()) {
        return;
    }
    const int line = qMax(0, Index.data(TPLSQLOutlineModel::LineRole).toInt() - 1);
    FEditor->setCursorPosition(line, 0);
    const int visible = int(FEditor->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
    FEditor->setFirstVisibleLine(qMax(0, line - visible / 2));
    FEditor->viewport()->update();
    FEditor->setFocus();
}

QsciScintilla *TfrePLSQLNavigator::Editor() const
{
    return FEditor.data();
}
