#include "browser/OracleList.h"

#include "core/ConfigManager.h"
#include "core/ImageManager.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScopeGuard>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace
{

// The image browser frames give an invalid object.
constexpr int OracleListInvalidImage = 16;

// wildcardToRegularExpression of this Qt treats "/" as a path separator that "*" and "?" do not
// cross; object names may hold one (Java classes), so it stands in as a private character.
constexpr char16_t OracleListSlashStandIn = 0xE000;

QString OracleListMaskText(QString Text)
{
    return Text.replace(u'/', QChar(OracleListSlashStandIn));
}

bool OracleListStartsWith(const QString &Text, const QString &Prefix)
{
    if (Text.size() < Prefix.size()) {
        return false;
    }
    for (qsizetype i = 0; i < Prefix.size(); ++i) {
        char16_t a = Text[i].unicode();
        char16_t b = Prefix[i].unicode();
        if (a >= u'a' && a <= u'z') {
            a = char16_t(a - 32);
        }
        if (b >= u'a' && b <= u'z') {
            b = char16_t(b - 32);
        }
        if (a != b) {
            return false;
        }
    }
    return true;
}

// Calls Visit for every loaded node below the list in tree order, children before the next
// sibling, until Visit answers true; returns that node.
template <class TVisit>
TNodeItem *OracleListWalk(const std::vector<std::unique_ptr<TNodeItem>> &Roots, TVisit &&Visit)
{
    std::vector<TNodeItem *> stack;
    for (auto it = Roots.rbegin(); it != Roots.rend(); ++it) {
        stack.push_back(it->get());
    }
    while (!stack.empty()) {
        TNodeItem *node = stack.back();
        stack.pop_back();
        if (Visit(node)) {
            return node;
        }
        for (int i = node->ChildCount() - 1; i >= 0; --i) {
            stack.push_back(node->GetChildNode(i));
        }
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TOracleListModel

TOracleListModel::TOracleListModel(TfreOracleList *AList) : QAbstractItemModel(AList), FList(AList)
{
}

TNodeItem *TOracleListModel::Node(const QModelIndex &Index) const
{
    return Index.isValid() ? static_cast<TNodeItem *>(Index.internalPointer()) : nullptr;
}

QModelIndex TOracleListModel::IndexOf(TNodeItem *Node) const
{
    return Node ? createIndex(Node->Row(), 0, Node) : QModelIndex();
}

QModelIndex TOracleListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0 || row >= rowCount(parent)) {
        return {};
    }
    if (!parent.isValid()) {
        return createIndex(row, 0, FList->FNodes[size_t(row)].get());
    }
    return createIndex(row, 0, Node(parent)->GetChildNode(row));
}

QModelIndex TOracleListModel::parent(const QModelIndex &child) const
{
    const TNodeItem *node = Node(child);
    return node ? IndexOf(node->Parent()) : QModelIndex();
}

int TOracleListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0) {
        return 0;
    }
    if (!parent.isValid()) {
        return FFillingRoot ? 0 : int(FList->FNodes.size());
    }
    const TNodeItem *node = Node(parent);
    // Children being added are announced together once the frame is done.
    return node == FFilling ? 0 : node->ChildCount();
}

int TOracleListModel::columnCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent);
    return 1;
}

QVariant TOracleListModel::data(const QModelIndex &index, int role) const
{
    const TNodeItem *node = Node(index);
    if (!node) {
        return {};
    }
    const TSchemaData &record = node->Data();
    switch (role) {
    case Qt::DisplayRole:
        return record.Caption;
    case Qt::ToolTipRole:
        if (record.HasHint && !record.HintText.isEmpty()) {
            return record.Caption + u'\n' + record.HintText;
        }
        return record.Caption;
    case Qt::DecorationRole: {
        if (!FList->FHasImages || !ImageManager) {
            return {};
        }
        const int image = node->Expanded() && record.ImageIndexExpanded >= 0
                              ? record.ImageIndexExpanded
                              : record.ImageIndex;
        return image < 0 ? QVariant() : QVariant(ImageManager->ilMain.Icon(image));
    }
    default:
        return {};
    }
}

bool TOracleListModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid()) {
        return !FList->FNodes.empty();
    }
    const TNodeItem *node = Node(parent);
    return rowCount(parent) > 0 || (node->Data().HasChilds && node->ChildCount() == 0);
}

bool TOracleListModel::canFetchMore(const QModelIndex &parent) const
{
    const TNodeItem *node = Node(parent);
    return node && node != FFilling && node->Data().HasChilds && node->ChildCount() == 0;
}

void TOracleListModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent)) {
        FList->InitChildren(Node(parent));
    }
}

void TOracleListModel::FetchChildren(TNodeItem *Node)
{
    if (!Node || !Node->Data().HasChilds || Node->ChildCount() > 0 || FFilling) {
        return;
    }
    TfreOracleBrowser *browser = FList->FBrowser;
    if (!browser || FList->FSchemaName.isEmpty()) {
        return;
    }
    const auto publish = [this, Node] {
        const int count = Node->ChildCount();
        if (count > 0) {
            beginInsertRows(IndexOf(Node), 0, count - 1);
            FFilling = nullptr;
            endInsertRows();
        } else {
            FFilling = nullptr;
            Node->Data().HasChilds = false;
            const QModelIndex index = IndexOf(Node);
            emit dataChanged(index, index);
        }
    };
    FFilling = Node;
    bool hasImages = FList->FHasImages;
    browser->DisableActionLists();
    try {
        browser->FillBrowseList(
            Node, FList->FSchemaName,
            [this](TfreBasic *Sender, TNodeItem *Parent, const QString &Caption, int ImageIndex,
                   int ImageIndexExpanded, quintptr Data, bool HasChilds) {
                return FList->AddItem(Sender, Parent, Caption, ImageIndex, ImageIndexExpanded, Data,
                                      HasChilds);
            },
            hasImages);
    } catch (...) {
        publish();
        if (FList->FBrowser) {
            FList->FBrowser->EnableActionLists();
        }
        throw;
    }
    publish();
    if (hasImages && !FList->FHasImages) {
        FList->FHasImages = true;
        FList->vstMain->setIconSize(QSize(16, 16));
    }
    if (FList->FBrowser) {
        FList->FBrowser->EnableActionLists();
    }
}

bool TOracleListModel::IsPending(const TNodeItem *Node) const
{
    if (FFillingRoot) {
        return true;
    }
    for (const TNodeItem *parent = Node ? Node->Parent() : nullptr; parent;
         parent = parent->Parent()) {
        if (parent == FFilling) {
            return true;
        }
    }
    return false;
}

void TOracleListModel::NodeChanged(TNodeItem *Node)
{
    if (!IsPending(Node)) {
        const QModelIndex index = IndexOf(Node);
        emit dataChanged(index, index);
    }
}

// ---------------------------------------------------------------------------------------------
// TOracleListFilter

TOracleListFilter::TOracleListFilter(QObject *parent) : QSortFilterProxyModel(parent)
{
    setRecursiveFilteringEnabled(true);
    setDynamicSortFilter(false);
}

void TOracleListFilter::SetFilter(const QString &Filter)
{
    FFilter = Filter;
    FInvalidOnly = Filter.startsWith(u'!');
    const QString rest = FInvalidOnly ? Filter.mid(1) : Filter;
    FHasMask = !rest.isEmpty();
    if (FHasMask) {
        FMask = QRegularExpression(
            QRegularExpression::wildcardToRegularExpression(OracleListMaskText(rest.toUpper())));
        FMask.optimize();
    }
    invalidateFilter();
}

bool TOracleListFilter::MatchesFilter(const TSchemaData &Data) const
{
    if (FInvalidOnly && Data.ImageIndex != OracleListInvalidImage) {
        return false;
    }
    return !FHasMask || FMask.match(OracleListMaskText(Data.Caption.toUpper())).hasMatch();
}

bool TOracleListFilter::filterAcceptsRow(int source_row, const QModelIndex &source_parent) const
{
    auto *model = static_cast<TOracleListModel *>(sourceModel());
    const TNodeItem *node = model->Node(model->index(source_row, 0, source_parent));
    return node && (node->AlwaysVisible() || MatchesFilter(node->Data()));
}

// ---------------------------------------------------------------------------------------------
// TfreOracleList

TfreOracleList::TfreOracleList(QWidget *AOwner) : TfreBasic(AOwner)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FModel = new TOracleListModel(this);
    FFilterModel = new TOracleListFilter(this);
    FFilterModel->setSourceModel(FModel);

    vstMain = new QTreeView(this);
    vstMain->setObjectName(QStringLiteral("vstMain"));
    vstMain->setHeaderHidden(true);
    vstMain->setUniformRowHeights(true);
    vstMain->setSelectionMode(QAbstractItemView::SingleSelection);
    vstMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vstMain->setContextMenuPolicy(Qt::CustomContextMenu);
    vstMain->header()->setStretchLastSection(false);
    vstMain->setModel(FFilterModel);
    vstMain->installEventFilter(this);
    layout->addWidget(vstMain);

    Beep = [] { QApplication::beep(); };
    tmrQuickSearch = new QTimer(this);
    tmrQuickSearch->setObjectName(QStringLiteral("tmrQuickSearch"));
    tmrQuickSearch->setSingleShot(true);
    tmrQuickSearch->setInterval(500);
    connect(tmrQuickSearch, &QTimer::timeout, this, [this] {
        FQuickSearch.clear();
        tmrQuickSearch->stop();
    });

    connect(vstMain->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (!FRefilling) {
                    FocusChanged(current);
                }
            });
    connect(vstMain, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        if (TNodeItem *node = FModel->Node(FFilterModel->mapToSource(index))) {
            node->SetExpanded(true);
            if (node->Data().ImageIndexExpanded >= 0) {
                FModel->NodeChanged(node);
            }
        }
        // The children of a node load when it is first expanded, not at the view's next layout.
        if (FFilterModel->canFetchMore(index)) {
            FFilterModel->fetchMore(index);
        }
    });
    connect(vstMain, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        if (TNodeItem *node = FModel->Node(FFilterModel->mapToSource(index))) {
            node->SetExpanded(false);
            if (node->Data().ImageIndexExpanded >= 0) {
                FModel->NodeChanged(node);
            }
        }
    });
    connect(vstMain, &QTreeView::doubleClicked, this, [this] { DoubleClick(); });
    connect(vstMain, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { ShowPopup(pos); });
}

TfreOracleList::~TfreOracleList()
{
    SetDestroying();
    if (FBrowser) {
        FBrowser->OnRefreshList = nullptr;
        FBrowser->OnGetNodeData = nullptr;
        FBrowser->OnSetNodeData = nullptr;
    }
    // The view and the models go before the nodes they point into.
    delete vstMain;
    delete FFilterModel;
    delete FModel;
}

void TfreOracleList::SetBrowser(TfreOracleBrowser *Value)
{
    if (Value == FBrowser) {
        return;
    }
    FPopup = nullptr;
    if (FBrowser) {
        disconnect(FBrowser, nullptr, this, nullptr);
        FBrowser->OnRefreshList = nullptr;
        FBrowser->OnGetNodeData = nullptr;
        FBrowser->OnSetNodeData = nullptr;
    }
    FBrowser = Value;
    if (!Value) {
        RefreshList(false);
        return;
    }
    Value->OnRefreshList = [this](QObject *, bool KeepSelection) { RefreshList(KeepSelection); };
    Value->OnGetNodeData = [this](TNodeItem *Node, TSchemaData &Data) { GetNodeData(Node, Data); };
    Value->OnSetNodeData = [this](TNodeItem *Node, const TSchemaData &Data) {
        SetNodeData(Node, Data);
    };
    if (Value->pumList && !Value->pumList->actions().isEmpty()) {
        FPopup = Value->pumList;
    }
    connect(Value, &QObject::destroyed, this, [this] {
        FPopup = nullptr;
        FBrowser = nullptr;
        RefreshList(false);
    });
    RefreshList(!Value->HasConnectionChanged());
}

void TfreOracleList::SetSchemaName(const QString &Value)
{
    if (Value == FSchemaName) {
        return;
    }
    FSchemaName = Value;
    RefreshList(false);
}

void TfreOracleList::SetMultiSelect(bool Value)
{
    vstMain->setSelectionMode(Value ? QAbstractItemView::ExtendedSelection
                                    : QAbstractItemView::SingleSelection);
}

void TfreOracleList::ClearModel()
{
    // Rows removed and inserted rather than a model reset: a view that fetches children in
    // answer to a reset would have them inserted while the reset is still being announced.
    if (!FNodes.empty()) {
        FModel->beginRemoveRows({}, 0, int(FNodes.size()) - 1);
        FNodes.clear();
        FModel->endRemoveRows();
    }
    FHasImages = false;
}

QString TfreOracleList::CurrentFilter()
{
    return OnGetCurrentFilter ? OnGetCurrentFilter(this) : QString();
}

QModelIndex TfreOracleList::FirstSelected() const
{
    const QModelIndexList rows = vstMain->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return {};
    }
    const QModelIndex current = vstMain->currentIndex();
    return rows.contains(current) ? current : rows.first();
}

void TfreOracleList::RefreshList(bool KeepSelection)
{
    QList<TPathEntry> path;
    if (KeepSelection) {
        for (TNodeItem *node = FModel->Node(FFilterModel->mapToSource(FirstSelected())); node;
             node = node->Parent()) {
            path.append({node->Data().Caption, node->Data().Data});
        }
    }
    // The nodes the user opened stay open after the refill (a create must not fold the tree).
    const QList<QList<TPathEntry>> expanded =
        KeepSelection ? ExpandedPaths({}) : QList<QList<TPathEntry>>();
    FRefilling = true;
    const auto refillDone = qScopeGuard([this] { FRefilling = false; });
    ClearModel();
    vstMain->setIconSize(QSize());
    TfreOracleBrowser *browser = FBrowser;
    if (FSchemaName.isEmpty() || !browser) {
        return;
    }
    browser->DisableActionLists();
    const QPointer<TfreOracleBrowser> guard(browser);
    const auto resume = qScopeGuard([guard] {
        if (guard) {
            guard->EnableActionLists();
        }
    });
    vstMain->setUpdatesEnabled(false);
    const auto updates = qScopeGuard([this] { vstMain->setUpdatesEnabled(true); });
    bool hasImages = false;
    // Set while the model is empty, so the filter has nothing to rebuild.
    FFilterModel->SetFilter(CurrentFilter());
    // The new root nodes are announced together once the frame is done.
    const auto publish = [this] {
        const int count = int(FNodes.size());
        if (count > 0) {
            FModel->beginInsertRows({}, 0, count - 1);
            FModel->FFillingRoot = false;
            FModel->endInsertRows();
        }
        FModel->FFillingRoot = false;
    };
    FModel->FFillingRoot = true;
    try {
        browser->FillBrowseList(
            nullptr, FSchemaName,
            [this](TfreBasic *Sender, TNodeItem *Parent, const QString &Caption, int ImageIndex,
                   int ImageIndexExpanded, quintptr Data, bool HasChilds) {
                return AddItem(Sender, Parent, Caption, ImageIndex, ImageIndexExpanded, Data,
                               HasChilds);
            },
            hasImages);
    } catch (...) {
        publish();
        throw;
    }
    publish();
    if (hasImages) {
        FHasImages = true;
        vstMain->setIconSize(QSize(16, 16));
    }
    for (const QList<TPathEntry> &open : expanded) {
        if (TNodeItem *node = FindPath(open)) {
            InitChildren(node);
            const QModelIndex index = FFilterModel->mapFromSource(FModel->IndexOf(node));
            if (index.isValid()) {
                vstMain->setExpanded(index, true);
            }
        }
    }
    if (KeepSelection && !path.isEmpty() && !RestorePath(path) && FBrowser) {
        FBrowser->ClearSelected();
    }
    // The frame gets its selection anew from the focused node.
    if (FBrowser) {
        FBrowser->ClearSelected();
    }
    FRefilling = false;
    FocusChanged(FirstSelected());
}

QList<QList<TfreOracleList::TPathEntry>> TfreOracleList::ExpandedPaths(const QModelIndex &Parent) const
{
    QList<QList<TPathEntry>> paths;
    const int rows = FFilterModel->rowCount(Parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = FFilterModel->index(row, 0, Parent);
        if (!vstMain->isExpanded(index)) {
            continue;
        }
        QList<TPathEntry> path;
        for (TNodeItem *node = FModel->Node(FFilterModel->mapToSource(index)); node;
             node = node->Parent()) {
            path.append({node->Data().Caption, node->Data().Data});
        }
        paths.append(path);
        paths.append(ExpandedPaths(index));
    }
    return paths;
}

TNodeItem *TfreOracleList::FindPath(const QList<TPathEntry> &Path)
{
    TNodeItem *parent = nullptr;
    for (qsizetype i = Path.size() - 1; i >= 0; --i) {
        const TPathEntry &entry = Path[i];
        TNodeItem *found = nullptr;
        const int count = parent ? parent->ChildCount() : int(FNodes.size());
        for (int row = 0; row < count && !found; ++row) {
            TNodeItem *node = parent ? parent->GetChildNode(row) : FNodes[size_t(row)].get();
            if (node->Data().Caption == entry.Caption && node->Data().Data == entry.Data) {
                found = node;
            }
        }
        if (!found) {
            return nullptr;
        }
        if (i > 0 && found->Data().HasChilds) {
            InitChildren(found);
        }
        parent = found;
    }
    return parent;
}

bool TfreOracleList::RestorePath(const QList<TPathEntry> &Path)
{
    TNodeItem *target = FindPath(Path);
    if (!target) {
        return false;
    }
    if (target->Data().HasChilds) {
        InitChildren(target);
    }
    const QModelIndex index = FFilterModel->mapFromSource(FModel->IndexOf(target));
    if (!index.isValid()) {
        return false;
    }
    SelectNode(index);
    return true;
}

void TfreOracleList::SelectNode(const QModelIndex &Index)
{
    vstMain->selectionModel()->clearSelection();
    if (Index.parent().isValid()) {
        vstMain->expand(Index.parent());
    }
    vstMain->selectionModel()->setCurrentIndex(Index, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    vstMain->scrollTo(Index, QAbstractItemView::PositionAtCenter);
}

void TfreOracleList::RestoreExpansion(const QModelIndex &Parent)
{
    const int rows = FFilterModel->rowCount(Parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = FFilterModel->index(row, 0, Parent);
        const TNodeItem *node = FModel->Node(FFilterModel->mapToSource(index));
        if (node && node->Expanded() && node->ChildCount() > 0 &&
            FFilterModel->rowCount(index) > 0) {
            vstMain->setExpanded(index, true);
            RestoreExpansion(index);
        }
    }
}

void TfreOracleList::ApplyFilter()
{
    vstMain->setUpdatesEnabled(false);
    FFilterModel->SetFilter(CurrentFilter());
    RestoreExpansion({});
    vstMain->setUpdatesEnabled(true);
}

void TfreOracleList::ForceRefresh()
{
    RefreshList(false);
}

void TfreOracleList::InitChildren(TNodeItem *Node)
{
    FModel->FetchChildren(Node);
}

TNodeItem *TfreOracleList::AddItem(TfreBasic *Sender, TNodeItem *Parent, const QString &Caption,
                                   int ImageIndex, int ImageIndexExpanded, quintptr Data,
                                   bool HasChilds)
{
    if (!Sender || Sender != FBrowser) {
        return nullptr;
    }
    // Nodes added outside a fill are announced one by one.
    const bool announce = !FModel->IsPending(Parent) && (!Parent || Parent != FModel->FFilling);
    const int row = Parent ? Parent->ChildCount() : int(FNodes.size());
    if (announce) {
        FModel->beginInsertRows(FModel->IndexOf(Parent), row, row);
    }
    TNodeItem *node = nullptr;
    if (Parent) {
        node = Parent->AddChild();
    } else {
        FNodes.push_back(std::make_unique<TNodeItem>());
        node = FNodes.back().get();
        node->SetRow(row);
    }
    TSchemaData &record = node->Data();
    record.Caption = SchemaDataText(Caption);
    record.Data = Data;
    record.ImageIndex = ImageIndex;
    record.ImageIndexExpanded = ImageIndexExpanded;
    record.HasChilds = HasChilds;
    record.Item = node;
    if (announce) {
        FModel->endInsertRows();
    }
    return node;
}

void TfreOracleList::GetNodeData(TNodeItem *Node, TSchemaData &Data) const
{
    Data = Node ? Node->Data() : TSchemaData();
}

void TfreOracleList::SetNodeData(TNodeItem *Node, const TSchemaData &Data)
{
    if (!Node) {
        return;
    }
    TSchemaData record = Data;
    record.Caption = SchemaDataText(record.Caption);
    record.HintText = SchemaDataText(record.HintText);
    record.CustomInfo = SchemaDataText(record.CustomInfo);
    Node->SetData(record);
    FModel->NodeChanged(Node);
}

void TfreOracleList::FocusChanged(const QModelIndex &Current)
{
    TNodeItem *node = FModel->Node(FFilterModel->mapToSource(Current));
    if (!node) {
        if (FBrowser) {
            FBrowser->ClearSelected();
        }
        // The object shown is gone (dropped, renamed, filtered out): whoever shows its name
        // hears that nothing is selected now.
        if (OnSelectItem) {
            OnSelectItem(this, nullptr);
        }
        return;
    }
    if (FBrowser && !(node->Data() == FBrowser->GetSelectedItem())) {
        FBrowser->SetSelectedItem(node->Data());
    }
    if (OnSelectItem) {
        TSchemaData record = node->Data();
        OnSelectItem(this, &record);
    }
    vstMain->scrollTo(Current);
}

QList<TSchemaData> TfreOracleList::SelectedItems() const
{
    QList<TSchemaData> result;
    QModelIndexList rows = vstMain->selectionModel()->selectedRows();
    // Tree order: compare the chains of row numbers from the top.
    const auto chain = [](QModelIndex index) {
        QList<int> rows;
        for (; index.isValid(); index = index.parent()) {
            rows.prepend(index.row());
        }
        return rows;
    };
    std::sort(rows.begin(), rows.end(),
              [&chain](const QModelIndex &a, const QModelIndex &b) { return chain(a) < chain(b); });
    for (const QModelIndex &index : rows) {
        if (const TNodeItem *node = FModel->Node(FFilterModel->mapToSource(index))) {
            result.append(node->Data());
        }
    }
    return result;
}

void TfreOracleList::GotoNextItem()
{
    QModelIndex next;
    const QModelIndex current = vstMain->currentIndex();
    if (current.isValid()) {
        if (FFilterModel->rowCount(current) > 0) {
            next = FFilterModel->index(0, 0, current);
        } else {
            for (QModelIndex index = current; index.isValid() && !next.isValid();
                 index = index.parent()) {
                next = index.sibling(index.row() + 1, 0);
            }
        }
    }
    if (!next.isValid()) {
        next = FFilterModel->index(0, 0);
    }
    if (next.isValid()) {
        SelectNode(next);
    }
}

void TfreOracleList::GotoPriorItem()
{
    // The last node of a branch in tree order: the deepest last child.
    const auto last = [this](QModelIndex index) {
        for (int rows = FFilterModel->rowCount(index); rows > 0;
             rows = FFilterModel->rowCount(index)) {
            index = FFilterModel->index(rows - 1, 0, index);
        }
        return index;
    };
    QModelIndex prior;
    const QModelIndex current = vstMain->currentIndex();
    if (current.isValid()) {
        prior = current.row() > 0 ? last(current.sibling(current.row() - 1, 0)) : current.parent();
    }
    if (!prior.isValid()) {
        prior = last({});
    }
    if (prior.isValid()) {
        SelectNode(prior);
    }
}

void TfreOracleList::FindQuickSearchKey(QChar Key)
{
    const QString previous = FQuickSearch;
    FQuickSearch += Key;
    tmrQuickSearch->stop();
    QModelIndex found;
    OracleListWalk(FNodes, [&](TNodeItem *node) {
        if (!OracleListStartsWith(node->Data().Caption, FQuickSearch)) {
            return false;
        }
        found = FFilterModel->mapFromSource(FModel->IndexOf(node));
        return found.isValid();
    });
    if (found.isValid()) {
        SelectNode(found);
    } else {
        FQuickSearch = previous;
        if (Beep) {
            Beep();
        }
    }
    if (!FQuickSearch.isEmpty()) {
        tmrQuickSearch->start();
    }
}

void TfreOracleList::DoubleClick()
{
    if (OnDoubleClick) {
        OnDoubleClick(this);
        return;
    }
    const TSchemaBrowserConfig *config = ConfigManager ? ConfigManager->SchemaBrowser() : nullptr;
    if (!config || !config->OpenSourceOnDoubleClick || !FBrowser || !FPopup) {
        return;
    }
    const QList<QAction *> actions = FPopup->actions();
    for (qsizetype i = actions.size() - 1; i >= 0; --i) {
        if (actions[i]->property("Default").toBool()) {
            actions[i]->trigger();
        }
    }
}

void TfreOracleList::ShowPopup(const QPoint &Pos)
{
    const QModelIndex index = vstMain->indexAt(Pos);
    if (index.isValid() && !vstMain->selectionModel()->isSelected(index)) {
        SelectNode(index);
    }
    if (FPopup && !FPopup->actions().isEmpty()) {
        FPopup->popup(vstMain->viewport()->mapToGlobal(Pos));
    }
}

bool TfreOracleList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != vstMain ||
        (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)) {
        return TfreBasic::eventFilter(watched, event);
    }
    auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() &
        (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool refresh = key->key() == Qt::Key_F5 && modifiers == Qt::NoModifier;
    const bool copy = key->matches(QKeySequence::Copy) && FBrowser;
    const bool reset = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Escape ||
                       key->key() == Qt::Key_Delete;
    QChar typed;
    if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
        key->text().size() == 1 && key->text()[0].isPrint()) {
        typed = key->text()[0];
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // These keys belong to the list while it has the focus.
        if (refresh || copy || reset || !typed.isNull()) {
            event->accept();
            return true;
        }
        return false;
    }
    if (refresh) {
        RefreshList(true);
        return true;
    }
    if (copy) {
        QApplication::clipboard()->setText(FBrowser->GetSelectedItem().Caption);
        return true;
    }
    if (reset) {
        FQuickSearch.clear();
        tmrQuickSearch->stop();
        return true;
    }
    if (!typed.isNull()) {
        char16_t c = typed.unicode();
        if (c >= u'a' && c <= u'z') {
            c = char16_t(c - 32);
        }
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'#' || c == u'$' ||
            c == u'_') {
            FindQuickSearchKey(QChar(c));
        }
        return true;
    }
    return false;
}

void TfreOracleList::resizeEvent(QResizeEvent *event)
{
    TfreBasic::resizeEvent(event);
    vstMain->setColumnWidth(0, std::max(width() - 20, 0));
}
