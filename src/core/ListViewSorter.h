#pragma once

#include <QObject>

class QTreeWidget;
class QTreeWidgetItem;

// Click-to-sort for list views. The sort state lives in the list's tag: column * 10 + 3 sorts
// that column ascending, column * 10 + 1 descending.
class TListViewSorter : public QObject
{
    Q_OBJECT
public:
    void RegisterListView(QTreeWidget *listView);
    void ColumnClick(QTreeWidget *listView, int column);
    // Negative, zero or positive: the order of two rows by the list's sort state.
    static int Compare(QTreeWidget *listView, QTreeWidgetItem *item1, QTreeWidgetItem *item2);
    static void Sort(QTreeWidget *listView);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The program-wide sorter.
TListViewSorter *ListViewSorter();
