#pragma once

#include "browser/OracleBrowser.h"
#include "browser/SchemaData.h"
#include "core/BasicForms.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QRegularExpression>
#include <QSortFilterProxyModel>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QTimer;
class QTreeView;
class TfreOracleList;

// The object list's model: the TNodeItem tree the browser frame filled. Children are asked of
// the browser frame when a node is first expanded.
class TOracleListModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit TOracleListModel(TfreOracleList *AList);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    TNodeItem *Node(const QModelIndex &Index) const;
    QModelIndex IndexOf(TNodeItem *Node) const;
    // Asks the browser frame for the children of a node that can have some and has none yet.
    void FetchChildren(TNodeItem *Node);
    void NodeChanged(TNodeItem *Node);

private:
    friend class TfreOracleList;
    TfreOracleList *FList; // not owned
    // Whether the node is not shown to the views yet: it lies below a fill in progress.
    bool IsPending(const TNodeItem *Node) const;
    TNodeItem *FFilling = nullptr; // the node whose children are being added; not owned
    bool FFillingRoot = false;     // the root nodes are being added
};

// Keeps a node when it is always visible, matches the name filter, or has a loaded descendant
// that matches.
class TOracleListFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit TOracleListFilter(QObject *parent = nullptr);
    void SetFilter(const QString &Filter);
    const QString &Filter() const { return FFilter; }
    // Whether the record passes the filter: a leading "!" asks for invalid objects (image 16),
    // the rest is a file-name mask ("*", "?", "[...]") over the whole caption, letter case aside.
    bool MatchesFilter(const TSchemaData &Data) const;

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex &source_parent) const override;

private:
    QString FFilter;
    bool FInvalidOnly = false;
    bool FHasMask = false;
    QRegularExpression FMask;
};

// The object tree of the schema browser: the objects of one kind in one schema, filled by the
// bound browser frame, shown through the name filter, with lazily loaded child levels and quick
// search by typing.
class TfreOracleList : public TfreBasic
{
    Q_OBJECT
public:
    explicit TfreOracleList(QWidget *AOwner = nullptr);
    ~TfreOracleList() override;

    TfreOracleBrowser *Browser() const { return FBrowser; }
    void SetBrowser(TfreOracleBrowser *Value);
    const QString &SchemaName() const { return FSchemaName; }
    void SetSchemaName(const QString &Value);
    TOnGetCurrentFilterEvent OnGetCurrentFilter;
    TOnSelectItemEvent OnSelectItem;
    // An embedding window may take the double click over.
    std::function<void(TfreOracleList *Sender)> OnDoubleClick;
    // Several nodes may be selected at once.
    void SetMultiSelect(bool Value);
    // The records of the selected nodes in tree order.
    QList<TSchemaData> SelectedItems() const;

    void ApplyFilter();
    void ForceRefresh();
    void GotoNextItem();
    void GotoPriorItem();
    void RefreshList(bool KeepSelection);

    // The callbacks handed to the browser frame.
    TNodeItem *AddItem(TfreBasic *Sender, TNodeItem *Parent, const QString &Caption, int ImageIndex,
                       int ImageIndexExpanded, quintptr Data, bool HasChilds);
    void GetNodeData(TNodeItem *Node, TSchemaData &Data) const;
    void SetNodeData(TNodeItem *Node, const TSchemaData &Data);

    const QString &QuickSearch() const { return FQuickSearch; }
    bool HasImages() const { return FHasImages; }
    const std::vector<std::unique_ptr<TNodeItem>> &Nodes() const { return FNodes; }
    TOracleListModel *Model() const { return FModel; }
    TOracleListFilter *FilterModel() const { return FFilterModel; }

    // The sound of a quick search that finds nothing (the system beep; tests listen here).
    std::function<void()> Beep;

    QTreeView *vstMain = nullptr;     // child
    QTimer *tmrQuickSearch = nullptr; // child

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class TOracleListModel;
    struct TPathEntry {
        QString Caption;
        quintptr Data = 0;
    };
    // Fills the children of a model node from the browser frame.
    void InitChildren(TNodeItem *Node);
    void FocusChanged(const QModelIndex &Current);
    void FindQuickSearchKey(QChar Key);
    bool RestorePath(const QList<TPathEntry> &Path);
    // The node at Path (leaf first), its ancestors' children loaded; null when it is gone.
    TNodeItem *FindPath(const QList<TPathEntry> &Path);
    // The paths of the expanded nodes, leaf first.
    QList<QList<TPathEntry>> ExpandedPaths(const QModelIndex &Parent) const;
    void SelectNode(const QModelIndex &Index);
    void RestoreExpansion(const QModelIndex &Parent);
    QString CurrentFilter();
    QModelIndex FirstSelected() const;
    void DoubleClick();
    void ShowPopup(const QPoint &Pos);
    void ClearModel();

    QPointer<TfreOracleBrowser> FBrowser;
    std::vector<std::unique_ptr<TNodeItem>> FNodes;
    QString FQuickSearch;
    QString FSchemaName;
    bool FHasImages = false;
    bool FRefilling = false;
    QPointer<QMenu> FPopup;             // the bound frame's list menu when it has items; not owned
    TOracleListModel *FModel = nullptr; // child
    TOracleListFilter *FFilterModel = nullptr; // child
};
