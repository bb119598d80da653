#include "core/ListViewSorter.h"

#include "core/TabStyling.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QTreeWidget>

#include <algorithm>

TListViewSorter *ListViewSorter()
{
    static TListViewSorter sorter;
    return &sorter;
}

void TListViewSorter::RegisterListView(QTreeWidget *listView)
{
    listView->setSelectionBehavior(QAbstractItemView::SelectRows);
    listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listView->setRootIsDecorated(false);
    listView->setSortingEnabled(false);
    SetComponentTag(listView, 3);
    listView->header()->setSectionsClickable(true);
    connect(listView->header(), &QHeaderView::sectionClicked, listView,
            [this, listView](int column) { ColumnClick(listView, column); });
    listView->installEventFilter(this);
}

void TListViewSorter::ColumnClick(QTreeWidget *listView, int column)
{
    const int tag = ComponentTag(listView);
    if (tag / 10 == column) {
        SetComponentTag(listView, column * 10 + (tag % 10 == 3 ? 1 : 3));
    } else {
        SetComponentTag(listView, column * 10 + 3);
    }
    Sort(listView);
}

int TListViewSorter::Compare(QTreeWidget *listView, QTreeWidgetItem *item1, QTreeWidgetItem *item2)
{
    const int tag = ComponentTag(listView);
    const int column = tag / 10;
    const int direction = tag % 10 - 2;
    const QString text1 = item1->text(column);
    const QString text2 = item2->text(column);
    const bool rightAligned =
        (Qt::Alignment(listView->headerItem()->textAlignment(column)) & Qt::AlignRight) != 0;
    if (rightAligned) {
        // Empty cells go last in both directions.
        if (text1.isEmpty() && text2.isEmpty()) {
            return 0;
        }
        if (text1.isEmpty()) {
            return 1;
        }
        if (text2.isEmpty()) {
            return -1;
        }
        bool ok1 = false;
        bool ok2 = false;
        const QLocale locale;
        const double number1 = locale.toDouble(text1, &ok1);
        const double number2 = locale.toDouble(text2, &ok2);
        if (ok1 && ok2) {
            const int order = number1 < number2 ? -1 : (number1 > number2 ? 1 : 0);
            return order * direction;
        }
    }
    return QString::localeAwareCompare(text1, text2) * direction;
}

void TListViewSorter::Sort(QTreeWidget *listView)
{
    QList<QTreeWidgetItem *> items;
    while (listView->topLevelItemCount() > 0) {
        items.append(listView->takeTopLevelItem(0));
    }
    std::stable_sort(
        items.begin(), items.end(),
        [listView](QTreeWidgetItem *a, QTreeWidgetItem *b) { return Compare(listView, a, b) < 0; });
    listView->addTopLevelItems(items);
}

bool TListViewSorter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *listView = qobject_cast<QTreeWidget *>(watched);
        if (listView && key->matches(QKeySequence::Copy) && listView->currentItem()) {
            QApplication::clipboard()->setText(listView->currentItem()->text(0));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
