#include "TestRegistry.h"

#include "workspace/OracleHelpBookmarks.h"
#include "workspace/OracleHelpModel.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace
{

QStringList Items(const QComboBox *Box)
{
    QStringList items;
    for (int i = 0; i < Box->count(); ++i) {
        items << Box->itemText(i);
    }
    return items;
}

QStringList BookmarksOf(const TOracleHelpVersion &Version)
{
    QStringList result;
    for (int i = 0; i < Version.BookmarkCount(); ++i) {
        const TOracleHelpBookmark *b = Version.GetBookmarkByIndex(i);
        result << b->Category() + u'|' + b->Id() + u'|' + b->Path();
    }
    return result;
}

// The tree as lines: depth dots, then the shown texts.
QStringList TreeOf(const QTreeWidget *Tree)
{
    QStringList lines;
    std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *Node, int Depth) {
        lines << QString(Depth, u'.') + Node->text(0) +
                     (Node->text(1).isEmpty() ? QString() : u' ' + Node->text(1));
        for (int i = 0; i < Node->childCount(); ++i) {
            walk(Node->child(i), Depth + 1);
        }
    };
    for (int i = 0; i < Tree->topLevelItemCount(); ++i) {
        walk(Tree->topLevelItem(i), 0);
    }
    return lines;
}

QTreeWidgetItem *Child(QTreeWidgetItem *Parent, const QString &Text)
{
    for (int i = 0; i < Parent->childCount(); ++i) {
        if (Parent->child(i)->text(0) == Text) {
            return Parent->child(i);
        }
    }
    return nullptr;
}

void Fill(TOracleHelpVersion &Version)
{
    Version.AddBookmark(QStringLiteral("SQL"), QStringLiteral("Select"), QStringLiteral("s.htm"));
    Version.AddBookmark(QString(), QStringLiteral("Home"), QStringLiteral("index.htm"));
    Version.AddBookmark(QStringLiteral("PL/SQL"), QStringLiteral("Loops"), QStringLiteral("l.htm"));
    Version.AddBookmark(QStringLiteral("sql"), QStringLiteral("Update"), QStringLiteral("u.htm"));
    Version.AddBookmark(QStringLiteral("bookmarks"), QStringLiteral("Errors"),
                        QStringLiteral("e.htm"));
}

} // namespace

class tst_OracleHelpBookmarks : public QObject
{
    Q_OBJECT
private slots:
    void add_offers_the_categories_once();
    void add_on_the_divider_is_top_level();
    void organize_shows_the_tree();
    void rename_category_and_edit_texts();
    void category_dropped_on_another_keeps_its_bookmarks();
    void bookmark_moves_take_the_category();
    void add_category_empty_one_is_gone_after_ok();
    void root_is_fixed_and_delete_moves_up();
};

void tst_OracleHelpBookmarks::add_offers_the_categories_once()
{
    TOracleHelpVersion empty(QStringLiteral("19"));
    TfrmAddBookmark first;
    first.FOracleHelpVersion = &empty;
    first.FBookmarkName = QStringLiteral("Page title");
    first.show();
    QCOMPARE(Items(first.cbxCreateIn), QStringList{"Bookmarks"});
    QCOMPARE(first.edtName->text(), QStringLiteral("Page title"));
    QCOMPARE(first.windowTitle(), QStringLiteral("Add Bookmark"));

    TOracleHelpVersion version(QStringLiteral("19"));
    Fill(version);
    TfrmAddBookmark dialog;
    dialog.FOracleHelpVersion = &version;
    dialog.FCategory = QStringLiteral("PL/SQL");
    dialog.show();
    QCOMPARE(Items(dialog.cbxCreateIn), (QStringList{"Bookmarks", "  ", "SQL", "PL/SQL"}));
    QCOMPARE(dialog.GetCategory(), QStringLiteral("PL/SQL"));
}

void tst_OracleHelpBookmarks::add_on_the_divider_is_top_level()
{
    TOracleHelpVersion version(QStringLiteral("19"));
    Fill(version);
    TfrmAddBookmark dialog;
    dialog.FOracleHelpVersion = &version;
    dialog.show();
    dialog.cbxCreateIn->setCurrentIndex(1);
    dialog.edtName->setText(QStringLiteral("  Joins "));
    QCOMPARE(dialog.GetCategory(), QString());
    QCOMPARE(dialog.GetBookmarkName(), QStringLiteral("Joins"));
    QVERIFY(version.AddBookmark(dialog.GetCategory(), dialog.GetBookmarkName(), "j.htm"));
    TfrmOrganizeBookmarks organize;
    organize.FOracleHelpVersion = &version;
    organize.show();
    QVERIFY(Child(organize.Root(), QStringLiteral("Joins")) != nullptr);
}

void tst_OracleHelpBookmarks::organize_shows_the_tree()
{
    TOracleHelpVersion version(QStringLiteral("19"));
    Fill(version);
    TfrmOrganizeBookmarks dialog;
    dialog.FOracleHelpVersion = &version;
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Organize Bookmarks"));
    QCOMPARE(TreeOf(dialog.vstBookmarks),
             (QStringList{"Bookmarks", ".SQL", "..Select s.htm", "..Update u.htm",
                          ".Home index.htm", ".PL/SQL", "..Loops l.htm", ".Errors e.htm"}));
    QVERIFY(dialog.Root()->isExpanded());
    // OK without changes keeps every bookmark, in tree order.
    dialog.SaveBookmarksToInternalStructure();
    QCOMPARE(BookmarksOf(version),
             (QStringList{"SQL|Select|s.htm", "sql|Update|u.htm", "|Home|index.htm",
                          "PL/SQL|Loops|l.htm", "bookmarks|Errors|e.htm"}));
}

void tst_OracleHelpBookmarks::rename_category_and_edit_texts()
{
    TOracleHelpVersion version(QStringLiteral("19"));
    Fill(version);
    TfrmOrganizeBookmarks dialog;
    dialog.FOracleHelpVersion = &version;
    dialog.show();
    QTreeWidgetItem *sql = Child(dialog.Root(), QStringLiteral("SQL"));
    sql->setText(0, QStringLiteral(" Queries "));
    QTreeWidgetItem *loops = Child(Child(dialog.Root(), QStringLiteral("PL/SQL")), "Loops");
    loops->setText(0, QStringLiteral("Loop statements"));
    loops->setText(1, QStringLiteral("loops.htm"));
    dialog.SaveBookmarksToInternalStructure();
    QCOMPARE(BookmarksOf(version),
             (QStringList{"Queries|Select|s.htm", "Queries|Update|u.htm", "|Home|index.htm",
                          "PL/SQL|Loop statements|loops.htm", "bookmarks|Errors|e.htm"}));
    // Cancel: a new dialog shows the version as saved, the edits of an unsaved one are lost.
    TfrmOrganizeBookmarks second;
    second.FOracleHelpVersion = &version;
    second.show();
    Child(second.Root(), QStringLiteral("Queries"))->setText(0, QStringLiteral("Lost"));
    QCOMPARE(version.GetBookmarkByIndex(0)->Category(), QStringLiteral("Queries"));
}

void tst_OracleHelpBookmarks::category_dropped_on_another_keeps_its_bookmarks()
{
    TOracleHelpVersion version(QStringLiteral("19"));
    Fill(version);
    TfrmOrganizeBookmarks dialog;
    dialog.FOracleHelpVersion = &version;
    dialog.show();
    QTreeWidgetItem *plsql = Child(dialog.Root(), QStringLiteral("PL/SQL"));
    QTreeWidgetItem *sql = Child(dialog.Root(), QStringLiteral("SQL"));
    // A category is not taken by a bookmark inside a category.
    QVERIFY(!dialog.vstBookmarks->CanDrop(plsql, sql->child(0)));
    QVERIFY(dialog.vstBookmarks->CanDrop(plsql, Child(dialog.Root(), QStringLiteral("Home"))));
    dialog.vstBookmarks->DropOn(plsql, sql);
    QCOMPARE(plsql->parent(), sql);
    dialog.SaveBookmarksToInternalStructure();
    QVERIFY(BookmarksOf(version).contains(QStringLiteral("PL/SQL|Loops|l.htm")));

    TfrmOrganizeBookmarks again;
    again.FOracleHelpVersion = &version;
    again.show();
    QVERIFY(Child(again.Root(), QStringLiteral("SQL")));
    QVERIFY(Child(again.Root(), QStringLiteral("PL/SQL")));
}

void tst_OracleHelpBookmarks::bookmark_moves_take_the_category()
{
    TOracleHelpVersion version(QStringLiteral("19"));
    Fill(version);
    TfrmOrganizeBookmarks dialog;
    dialog.FOracleHelpVersion = &version;
    dialog.show();
    QTreeWidgetItem *root = dialog.Root();
    QTreeWidgetItem *sql = Child(root, QStringLiteral("SQL"));
    QTreeWidgetItem *home = Child(root, QStringLiteral("Home"));
    QTreeWidgetItem *select = Child(sql, QStringLiteral("Select"));
    // Onto a bookmark: before it, in its parent.
    dialog.vstBookmarks->DropOn(home, select);
    QCOMPARE(home->parent(), sql);
    QCOMPARE(sql->indexOfChild(home), 0);
    // Onto the root: last, top level.
    dialog.vstBookmarks->DropOn(select, root);
    QCOMPARE(root->indexOfChild(select), root->childCount() - 1);
    // Onto its own parent: nothing.
    dialog.vstBookmarks->DropOn(select, root);
    QCOMPARE(root->indexOfChild(select), root->childCount() - 1);
    // Up and down within the parent.
    dialog.vstBookmarks->setCurrentItem(home);
    QVERIFY(!dialog.acnUp->isEnabled());
    QVERIFY(dialog.acnDown->isEnabled());
    dialog.acnDown->trigger();
    QCOMPARE(sql->indexOfChild(home), 1);
    QVERIFY(!dialog.acnDown->isEnabled());
    dialog.SaveBookmarksToInternalStructure();
    QCOMPARE(BookmarksOf(version),
             (QStringList{"sql|Update|u.htm", "SQL|Home|index.htm", "PL/SQL|Loops|l.htm",
                          "bookmarks|Errors|e.htm", "Bookmarks|Select|s.htm"}));
}

void tst_OracleHelpBookmarks::add_category_empty_one_is_gone_after_ok()
{
    TOracleHelpVersion version(QStringLiteral("19"));
    Fill(version);
    TfrmOrganizeBookmarks dialog;
    dialog.FOracleHelpVersion = &version;
    dialog.show();
    dialog.acnAddCategory->trigger();
    QTreeWidgetItem *added = dialog.vstBookmarks->currentItem();
    QCOMPARE(added->text(0), QStringLiteral("new category"));
    QCOMPARE(added->parent(), dialog.Root());
    dialog.acnAddCategory->trigger(); // reused
    QCOMPARE(dialog.vstBookmarks->currentItem(), added);
    QVERIFY(dialog.acnDelete->isEnabled());
    dialog.SaveBookmarksToInternalStructure();
    QCOMPARE(version.BookmarkCount(), 5);
    TfrmOrganizeBookmarks again;
    again.FOracleHelpVersion = &version;
    again.show();
    QCOMPARE(Child(again.Root(), QStringLiteral("new category")), nullptr);
}

void tst_OracleHelpBookmarks::root_is_fixed_and_delete_moves_up()
{
    TOracleHelpVersion version(QStringLiteral("19"));
    Fill(version);
    TfrmOrganizeBookmarks dialog;
    dialog.FOracleHelpVersion = &version;
    dialog.show();
    QTreeWidgetItem *root = dialog.Root();
    QVERIFY(!(root->flags() & Qt::ItemIsEditable));
    QVERIFY(!(root->flags() & Qt::ItemIsDragEnabled));
    QVERIFY(!dialog.vstBookmarks->CanDrop(root, Child(root, QStringLiteral("SQL"))));
    dialog.vstBookmarks->setCurrentItem(root);
    QVERIFY(!dialog.acnDelete->isEnabled());
    QTreeWidgetItem *sql = Child(root, QStringLiteral("SQL"));
    dialog.vstBookmarks->setCurrentItem(sql);
    QVERIFY(!dialog.acnDelete->isEnabled()); // it has bookmarks
    QVERIFY(sql->flags() & Qt::ItemIsEditable);
    QTreeWidgetItem *update = Child(sql, QStringLiteral("Update"));
    dialog.vstBookmarks->setCurrentItem(update);
    dialog.acnDelete->trigger();
    QCOMPARE(dialog.vstBookmarks->currentItem()->text(0), QStringLiteral("Select"));
    dialog.acnDelete->trigger();
    QCOMPARE(dialog.vstBookmarks->currentItem(), sql);
    QVERIFY(dialog.acnDelete->isEnabled()); // now empty
    dialog.SaveBookmarksToInternalStructure();
    QCOMPARE(BookmarksOf(version),
             (QStringList{"|Home|index.htm", "PL/SQL|Loops|l.htm", "bookmarks|Errors|e.htm"}));
}

BRENVO_TEST(tst_OracleHelpBookmarks)
#include "tst_OracleHelpBookmarks.moc"
