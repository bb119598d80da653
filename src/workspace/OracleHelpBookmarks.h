#pragma once

// The bookmark dialogs of the documentation window: naming a new bookmark with its category, and
// organizing a version's bookmarks as a tree of categories (rename, reorder, regroup, delete).

#include "core/BasicForms.h"

#include <QTreeWidget>

class QAction;
class QComboBox;
class QLineEdit;
class QToolButton;
class TOracleHelpVersion;

class TfrmAddBookmark : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmAddBookmark(QWidget *owner = nullptr);

    QString FBookmarkName;
    QString FCategory;
    TOracleHelpVersion *FOracleHelpVersion = nullptr; // not owned

    QString GetBookmarkName() const;
    QString GetCategory() const;

    QLineEdit *edtName = nullptr;
    QComboBox *cbxCreateIn = nullptr;

protected:
    void FormShow() override;
};

// The tree of the organize dialog: drops follow the dialog's rules.
class TBookmarkTree : public QTreeWidget
{
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;
    enum TNodeRole { nrCategory = Qt::UserRole, nrName, nrPath };

    // Whether Dragged may be dropped on Target.
    bool CanDrop(QTreeWidgetItem *Dragged, QTreeWidgetItem *Target) const;
    // Moves Dragged as a drop on Target: before a bookmark, or last into a category or the root.
    void DropOn(QTreeWidgetItem *Dragged, QTreeWidgetItem *Target);

protected:
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

class TfrmOrganizeBookmarks : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmOrganizeBookmarks(QWidget *owner = nullptr);

    TOracleHelpVersion *FOracleHelpVersion = nullptr; // not owned

    // Writes the tree's bookmarks back into the version.
    void SaveBookmarksToInternalStructure();

    TBookmarkTree *vstBookmarks = nullptr;
    QAction *acnUp = nullptr;
    QAction *acnDown = nullptr;
    QAction *acnAddCategory = nullptr;
    QAction *acnDelete = nullptr;

    QTreeWidgetItem *Root() const;
    static QString NodeCategory(const QTreeWidgetItem *Node);
    static QString NodeName(const QTreeWidgetItem *Node);
    static QString NodePath(const QTreeWidgetItem *Node);

protected:
    void FormShow() override;

private:
    void FillTree();
    QTreeWidgetItem *FindOrAddCategory(QTreeWidgetItem *ParentNode, const QString &Category);
    QTreeWidgetItem *AddNode(QTreeWidgetItem *Parent, const QString &Category, const QString &Name,
                             const QString &Path);
    void ShowNode(QTreeWidgetItem *Node);
    void NodeEdited(QTreeWidgetItem *Node, int Column);
    void UpdateActions();
    void MoveSelected(int Step);
    void AddCategory();
    void DeleteSelected();
    bool FFilling = false;
};
