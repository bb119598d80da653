#pragma once

#include "language/PLSQLAnalyzer.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class QAction;
class QMenu;
class QTreeView;
class QsciScintilla;

enum TTreeSortOrder { tsoByLineNr, tsoByName };

// The outline of a PL/SQL text as a tree model: one node per outline item with its name, kind
// and line; variables and loop cursors (with everything below them) only when asked for.
class TPLSQLOutlineModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    // The item kind and line of a node.
    static constexpr int KindRole = Qt::UserRole + 1;
    static constexpr int LineRole = Qt::UserRole + 2;

    explicit TPLSQLOutlineModel(QObject *parent = nullptr);
    ~TPLSQLOutlineModel() override;

    // Builds the nodes from the analyzer's items, sorted by Order.
    void Rebuild(const TPLSQLAnalyzer &Analyzer, bool ShowVariables, bool ShowLoopCursors,
                 TTreeSortOrder Order);
    void Sort(TTreeSortOrder Order);
    // Name|kind|line of a node, as the expanded nodes are remembered.
    QString NodeKey(const QModelIndex &Index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    struct TNode {
        QString Name;
        TPLSQLObjectType Kind = potUnknown;
        int LineNr = -1;
        TNode *Parent = nullptr;
        int Row = 0;
        std::vector<std::unique_ptr<TNode>> Children;
    };
    static void AddItem(TNode *Parent, const TPLSQLItem *Item, bool ShowVariables,
                        bool ShowLoopCursors);
    static void SortNode(TNode *Node, TTreeSortOrder Order);
    TNode *NodeOf(const QModelIndex &Index) const;

    TNode FRoot;
};

// The outline navigator beside a PL/SQL editor: the tree, its popup (what to show, the order,
// refresh) and a click that moves the editor's caret to the item.
class TfrePLSQLNavigator : public QWidget
{
    Q_OBJECT
public:
    explicit TfrePLSQLNavigator(QWidget *owner = nullptr);
    ~TfrePLSQLNavigator() override;

    // Rebuilds the outline from Source; expanded nodes whose name, kind and line are unchanged
    // stay expanded.
    void ParseSource(const QString &Source);
    TPLSQLAnalyzer &Analyzer() { return FAnalyzer; }
    const TPLSQLAnalyzer &Analyzer() const { return FAnalyzer; }
    QsciScintilla *Editor() const;
    void SetEditor(QsciScintilla *Editor);
    TTreeSortOrder SortOrder() const { return FSortOrder; }
    void SetSortOrder(TTreeSortOrder Order);
    TPLSQLOutlineModel *Model() const { return FModel; }

    // Caret of the linked editor to the node's line, centred.
    void GotoNode(const QModelIndex &Index);
    void Refresh();

    QTreeView *vstNavigator = nullptr;          // child
    QMenu *pmuNavigator = nullptr;              // child
    QAction *acSortByName = nullptr;            // child
    QAction *acSortByLineNr = nullptr;          // child
    QAction *acRefresh = nullptr;               // child
    QAction *acShowLoopCursors = nullptr;       // child
    QAction *acShowGlobalVariables = nullptr;   // child

private:
    void UpdateActions();

    TPLSQLAnalyzer FAnalyzer;
    TPLSQLOutlineModel *FModel = nullptr; // child
    QPointer<QsciScintilla> FEditor;
    bool FShowLoopCursors = false;
    bool FShowVariables = false;
    TTreeSortOrder FSortOrder = tsoByLineNr;
};
