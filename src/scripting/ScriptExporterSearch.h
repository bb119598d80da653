#pragma once

#include <QAbstractItemModel>
#include <QComboBox>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>
#include <vector>

// What one node of the source search tree holds.
enum TSearchNodeKind { snkGroup, snkObject, snkLine };

struct TSearchNodeData {
    TSearchNodeKind Kind = snkGroup;
    // For an object found in the stored sources, the line numbers to show, joined by ",".
    QString Lines;
    QString Owner;
    QString ObjectType;
    QString ObjectName;
    // A source line's number, -1 for the gap between two runs of lines, 0 for other nodes.
    int Line = 0;
    QString Text;
};

// The hits of a source search: object-type groups, objects, and their source lines with the
// lines around them. An object found in the stored sources gets its lines when it is first
// expanded, through the loader.
class TSearchResultsModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum TRole { NodeKindRole = Qt::UserRole + 1, LineRole, RawTextRole };
    // The children of an object node, read when it is first expanded.
    using TChildLoader = std::function<std::vector<TSearchNodeData>(const TSearchNodeData &)>;

    explicit TSearchResultsModel(QObject *owner = nullptr);
    ~TSearchResultsModel() override;

    void SetChildLoader(TChildLoader Loader) { FLoader = std::move(Loader); }
    void Clear();
    // Appends a node under Parent (invalid: at the top) and returns its index.
    QModelIndex AddNode(const QModelIndex &Parent, const TSearchNodeData &Data);
    void SetLines(const QModelIndex &Index, const QString &Lines);
    const TSearchNodeData &NodeData(const QModelIndex &Index) const;

    // The text a node shows: a source line as its number padded to four places, ": " and the
    // line; a gap as six blanks and its text.
    static QString DisplayText(const TSearchNodeData &Data);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    struct TNode;
    TNode *NodeOf(const QModelIndex &Index) const;
    std::unique_ptr<TNode> FRoot;
    TChildLoader FLoader;
};

// Draws the yellow marks behind every occurrence of the search text in a source line (letter
// case ignored, at most ten a line), after the column of the line numbers.
class TSearchResultsDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int MaxMarks = 10;

    explicit TSearchResultsDelegate(std::function<QString()> SearchText, QObject *owner = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // Where the marks of that node go.
    QList<QRect> MarkRects(const QStyleOptionViewItem &option, const QModelIndex &index) const;

private:
    std::function<QString()> FSearchText;
};

// A drop-down list that refills itself each time it opens.
class TRefillingComboBox : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
    std::function<void()> OnDropDown;
};
