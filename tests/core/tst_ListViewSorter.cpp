#include "TestRegistry.h"

#include "core/ColorBitmap.h"
#include "core/ListViewSorter.h"
#include "core/TabStyling.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QTest>
#include <QTreeWidget>

class tst_ListViewSorter : public QObject
{
    Q_OBJECT
private:
    static QStringList Column(QTreeWidget &list, int column)
    {
        QStringList texts;
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            texts << list.topLevelItem(i)->text(column);
        }
        return texts;
    }

private slots:
    void right_aligned_numbers_sort_with_empty_cells_last()
    {
        QTreeWidget list;
        list.setColumnCount(2);
        list.headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        ListViewSorter()->RegisterListView(&list);
        QCOMPARE(ComponentTag(&list), 3);
        for (const auto &[name, value] :
             {std::pair{"b", "10"}, {"a", "9"}, {"c", ""}, {"d", "9"}}) {
            list.addTopLevelItem(
                new QTreeWidgetItem({QString::fromLatin1(name), QString::fromLatin1(value)}));
        }
        ListViewSorter()->ColumnClick(&list, 1);
        QCOMPARE(ComponentTag(&list), 13);
        QCOMPARE(Column(list, 1), (QStringList{"9", "9", "10", ""}));
        QCOMPARE(Column(list, 0), (QStringList{"a", "d", "b", "c"})); // equal numbers keep order
        ListViewSorter()->ColumnClick(&list, 1);
        QCOMPARE(ComponentTag(&list), 11);
        QCOMPARE(Column(list, 1), (QStringList{"10", "9", "9", ""}));
        ListViewSorter()->ColumnClick(&list, 0);
        QCOMPARE(ComponentTag(&list), 3);
        QCOMPARE(Column(list, 0), (QStringList{"a", "b", "c", "d"}));
    }

    void ctrl_c_copies_the_first_column()
    {
        QTreeWidget list;
        ListViewSorter()->RegisterListView(&list);
        list.addTopLevelItem(new QTreeWidgetItem({QStringLiteral("SCOTT")}));
        list.setCurrentItem(list.topLevelItem(0));
        QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("SCOTT"));
    }

    void colour_swatch_has_a_black_frame()
    {
        const QImage swatch = TColorBitmap(Qt::red).toImage();
        QCOMPARE(swatch.size(), QSize(16, 16));
        QCOMPARE(QColor(swatch.pixel(0, 0)), QColor(Qt::black));
        QCOMPARE(QColor(swatch.pixel(15, 15)), QColor(Qt::black));
        QCOMPARE(QColor(swatch.pixel(8, 8)), QColor(Qt::red));
    }
};

BRENVO_TEST(tst_ListViewSorter)
#include "tst_ListViewSorter.moc"
