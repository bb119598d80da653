#include "workspace/Navigator.h"

#include "core/SystemUtils.h"
#include "workspace/NavigatorShared.h"

#include <QCoreApplication>
#include <QPainter>

#include <functional>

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
        auto node = MakeNavigatorNode(QCoreApplication::translate("TfreNavigator", caption), type);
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
    if (IsNavigatorProjectNode(n->NodeType)) {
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
