#include "TestRegistry.h"

#include "BrowserTestFrames.h"

#include "browser/OracleList.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace
{

// An object list bound to the test frame on a fresh database, shown offscreen.
class TListFixture
{
public:
    explicit TListFixture(bool Grouped = false, bool Bind = true)
    {
        Frame.Grouped = Grouped;
        Frame.Invalid = {"DEPT_EMP", "BONUS"};
        Frame.SetConnID(Db.ConnID);
        List.OnGetCurrentFilter = [this](QObject *) { return Filter; };
        List.Beep = [this] { ++Beeps; };
        List.resize(300, 400);
        List.show();
        QApplication::setActiveWindow(&List);
        List.SetSchemaName("DEMO");
        if (Bind) {
            List.SetBrowser(&Frame);
        }
    }
    // Model testers on the list's model and on the view's filter model. The tester of this Qt
    // fetches children from inside its own change handlers, which it then takes for a nested
    // change; so they are attached where no node waits to be loaded: before a fill of nodes
    // without children, or after the fill, when attaching them loads every level.
    void AttachTesters()
    {
        for (QAbstractItemModel *model : {static_cast<QAbstractItemModel *>(List.Model()),
                                          static_cast<QAbstractItemModel *>(List.FilterModel())}) {
            Testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::QtTest));
        }
    }

    QTreeView *Tree() const { return List.findChild<QTreeView *>("vstMain"); }
    QAbstractItemModel *View() const { return Tree()->model(); }

    // Captions of the visible tree: root rows, and below an expanded row its rows indented.
    QStringList Visible(const QModelIndex &Parent = {}, const QString &Indent = {}) const
    {
        QStringList rows;
        for (int row = 0; row < View()->rowCount(Parent); ++row) {
            const QModelIndex index = View()->index(row, 0, Parent);
            rows << Indent + index.data().toString();
            if (Tree()->isExpanded(index)) {
                rows << Visible(index, Indent + u' ');
            }
        }
        return rows;
    }
    QModelIndex Find(const QString &Caption, const QModelIndex &Parent = {}) const
    {
        for (int row = 0; row < View()->rowCount(Parent); ++row) {
            const QModelIndex index = View()->index(row, 0, Parent);
            if (index.data().toString() == Caption) {
                return index;
            }
        }
        return {};
    }
    QString Current() const { return Tree()->currentIndex().data().toString(); }
    void Type(const QString &Keys) { QTest::keyClicks(Tree(), Keys); }

    TBrowserFixture Db;
    TTestTableBrowser Frame;
    TfreOracleList List;
    QString Filter;
    int Beeps = 0;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> Testers;
};

} // namespace

class tst_OracleList : public QObject
{
    Q_OBJECT
private slots:
    void binding_fills_the_list_from_the_frame();
    void name_filter_data();
    void name_filter();
    void always_visible_groups_and_unloaded_children();
    void children_load_once_on_first_expansion();
    void f5_reselects_and_loads_the_ancestors_children();
    void a_dropped_object_leaves_no_selection();
    void a_refill_after_a_create_keeps_the_open_nodes_open();
    void quick_search_beeps_keeps_and_resets();
    void copy_and_double_click();
    void long_captions_are_cut_and_node_data_round_trips();
    void schema_change_refills_only_for_another_name();
    void several_selected_nodes_and_own_double_click();
    void next_and_prior_item_walk_the_whole_tree();
    void models_pass_the_model_tester();
};

void tst_OracleList::binding_fills_the_list_from_the_frame()
{
    TListFixture f;
    QCOMPARE(f.Visible(), (QStringList{"BONUS", "DEPT", "DEPT_EMP", "EMP", "EMPLOYEES"}));
    QCOMPARE(f.Frame.Fills, 1);
    QVERIFY(f.List.HasImages());
    // The refill ends with the frame holding the focused node's selection: none yet.
    QCOMPARE(f.Frame.Selected(), TSchemaData());
    // Focusing a node hands its record to the frame, which loads its active page.
    f.Frame.Log.clear();
    f.Tree()->setCurrentIndex(f.Find("EMP"));
    QCOMPARE(f.Frame.Selected().Caption, QStringLiteral("EMP"));
    QVERIFY(f.Frame.Selected().Item);
    QCOMPARE(f.Frame.Log, QStringList{"Load 0 EMP"});
    TSchemaData selected;
    f.List.OnSelectItem = [&selected](QObject *, PSchemaData data) { selected = *data; };
    f.Tree()->setCurrentIndex(f.Find("DEPT"));
    QCOMPARE(selected.Caption, QStringLiteral("DEPT"));
    QCOMPARE(selected.ImageIndex, 1);
    // A frame that is not bound adds nothing.
    TTestTableBrowser other;
    QVERIFY(!f.List.AddItem(&other, nullptr, "X", 0, 0, 0, false));
    QCOMPARE(f.List.Nodes().size(), size_t(5));
    QCOMPARE(f.View()->index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("BONUS"));
}

void tst_OracleList::name_filter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("visible");
    QTest::newRow("empty") << "" << QStringList{"BONUS", "DEPT", "DEPT_EMP", "EMP", "EMPLOYEES"};
    QTest::newRow("wrapped EMP") << "*EMP*" << QStringList{"DEPT_EMP", "EMP", "EMPLOYEES"};
    QTest::newRow("lower case") << "*emp*" << QStringList{"DEPT_EMP", "EMP", "EMPLOYEES"};
    QTest::newRow("whole caption") << "EMP" << QStringList{"EMP"};
    QTest::newRow("one character") << "DEP?" << QStringList{"DEPT"};
    QTest::newRow("set") << "[B-D]*" << QStringList{"BONUS", "DEPT", "DEPT_EMP"};
    QTest::newRow("invalid only") << "!" << QStringList{"BONUS", "DEPT_EMP"};
    QTest::newRow("invalid containing EMP") << "!*EMP*" << QStringList{"DEPT_EMP"};
    QTest::newRow("nothing") << "*XYZ*" << QStringList{};
}

void tst_OracleList::name_filter()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, visible);
    TListFixture f;
    f.Filter = filter;
    f.List.ApplyFilter();
    QCOMPARE(f.Visible(), visible);
    QCOMPARE(f.Frame.Fills, 1); // filtering never asks the frame again
    f.Filter.clear();
    f.List.ApplyFilter();
    QCOMPARE(f.Visible().size(), 5);
}

void tst_OracleList::always_visible_groups_and_unloaded_children()
{
    {
        TListFixture f(true);
        f.Filter = "*XYZ*";
        f.List.ApplyFilter();
        QCOMPARE(f.Visible(), QStringList{"Tables"});
        f.Filter.clear();
        f.List.ApplyFilter();
        f.Tree()->expand(f.Find("Tables"));
        QCOMPARE(f.Visible().size(), 6);
        f.Filter = "*PT*";
        f.List.ApplyFilter();
        // The group keeps its expanded state through the rebuild.
        QCOMPARE(f.Visible(), (QStringList{"Tables", " DEPT", " DEPT_EMP"}));
    }
    TListFixture f;
    // ENAME is a column of every table, none of them loaded yet: no table shows.
    f.Filter = "*NAM*";
    f.List.ApplyFilter();
    QCOMPARE(f.Visible(), QStringList{});
    f.Filter.clear();
    f.List.ApplyFilter();
    f.Tree()->expand(f.Find("EMP"));
    f.Tree()->collapse(f.Find("EMP"));
    f.Filter = "*NAM*";
    f.List.ApplyFilter();
    QCOMPARE(f.Visible(), QStringList{"EMP"});
    f.Tree()->expand(f.Find("EMP"));
    QCOMPARE(f.Visible(), (QStringList{"EMP", " ENAME"}));
}

void tst_OracleList::children_load_once_on_first_expansion()
{
    TListFixture f;
    const QModelIndex emp = f.Find("EMP");
    QVERIFY(f.View()->hasChildren(emp));
    QCOMPARE(f.View()->rowCount(emp), 0);
    f.Frame.Log.clear();
    f.Tree()->expand(emp);
    QCOMPARE(f.Frame.Log, QStringList{"Children EMP"});
    QCOMPARE(f.Visible(),
             (QStringList{"BONUS", "DEPT", "DEPT_EMP", "EMP", " ID", " ENAME", "EMPLOYEES"}));
    f.Tree()->collapse(emp);
    f.Tree()->expand(emp);
    QCOMPARE(f.Frame.Log, QStringList{"Children EMP"});
    // A node whose children turn out to be none loses its expander.
    f.Db.Exec("drop table bonus");
    const QModelIndex bonus = f.Find("BONUS");
    f.Tree()->expand(bonus);
    QVERIFY(!f.View()->hasChildren(bonus));
    QVERIFY(!f.List.Nodes()[0]->Data().HasChilds);
}

void tst_OracleList::f5_reselects_and_loads_the_ancestors_children()
{
    TListFixture f;
    f.Tree()->expand(f.Find("EMP"));
    f.Tree()->setCurrentIndex(f.Find("ENAME", f.Find("EMP")));
    QCOMPARE(f.Frame.Selected().Caption, QStringLiteral("ENAME"));
    f.Frame.Log.clear();
    f.Tree()->setFocus();
    QTest::keyClick(f.Tree(), Qt::Key_F5);
    QCOMPARE(f.Frame.Fills, 2);
    QVERIFY(f.Frame.Log.contains("Children EMP"));
    QCOMPARE(f.Current(), QStringLiteral("ENAME"));
    QCOMPARE(f.Tree()->currentIndex().parent().data().toString(), QStringLiteral("EMP"));
    QVERIFY(f.Tree()->isExpanded(f.Find("EMP")));
    QCOMPARE(f.Frame.Selected().Caption, QStringLiteral("ENAME"));
    // The frame was cleared and then given the reselected node.
    QCOMPARE(f.Frame.Log.mid(f.Frame.Log.size() - 2), (QStringList{"Load 0 ", "Load 0 ENAME"}));
}

// A create refills the list keeping the selection: the nodes the user had opened stay open.
void tst_OracleList::a_refill_after_a_create_keeps_the_open_nodes_open()
{
    TListFixture f;
    f.Tree()->expand(f.Find("EMP"));
    f.Tree()->expand(f.Find("EMPLOYEES"));
    f.Tree()->setCurrentIndex(f.Find("DEPT"));
    const QStringList before = f.Visible();
    QVERIFY(before.contains(QStringLiteral(" ENAME")));
    f.Db.Exec("create table a_new (n number)");
    f.Frame.RefreshList(true);
    QCOMPARE(f.Visible(), QStringList{"A_NEW"} + before);
    QCOMPARE(f.Current(), QStringLiteral("DEPT"));
}

void tst_OracleList::a_dropped_object_leaves_no_selection()
{
    TListFixture f;
    f.Tree()->setCurrentIndex(f.Find("DEPT"));
    QCOMPARE(f.Frame.Selected().Caption, QStringLiteral("DEPT"));
    f.Db.Exec("drop table dept");
    f.Frame.RefreshList(true);
    QCOMPARE(f.Visible(), (QStringList{"BONUS", "DEPT_EMP", "EMP", "EMPLOYEES"}));
    QVERIFY(!f.Tree()->currentIndex().isValid());
    QCOMPARE(f.Frame.Selected(), TSchemaData());
}

void tst_OracleList::quick_search_beeps_keeps_and_resets()
{
    TListFixture f;
    f.Tree()->setFocus();
    f.Type("e");
    QCOMPARE(f.Current(), QStringLiteral("EMP"));
    QCOMPARE(f.Frame.Selected().Caption, QStringLiteral("EMP"));
    f.Type("mpl");
    QCOMPARE(f.Current(), QStringLiteral("EMPLOYEES"));
    QCOMPARE(f.List.QuickSearch(), QStringLiteral("EMPL"));
    f.Type("x");
    QCOMPARE(f.Beeps, 1);
    QCOMPARE(f.List.QuickSearch(), QStringLiteral("EMPL"));
    QCOMPARE(f.Current(), QStringLiteral("EMPLOYEES"));
    // Characters outside the search set are ignored.
    f.Type("-+ ");
    QCOMPARE(f.List.QuickSearch(), QStringLiteral("EMPL"));
    QVERIFY(f.List.tmrQuickSearch->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(f.List.QuickSearch().isEmpty(), 2000);
    QVERIFY(!f.List.tmrQuickSearch->isActive());
    f.Type("d");
    QCOMPARE(f.Current(), QStringLiteral("DEPT"));
    f.Type("ept_");
    QCOMPARE(f.Current(), QStringLiteral("DEPT_EMP"));
    QTest::keyClick(f.Tree(), Qt::Key_Escape);
    QVERIFY(f.List.QuickSearch().isEmpty());
    QVERIFY(!f.List.tmrQuickSearch->isActive());
    // Search walks loaded children too.
    f.Tree()->expand(f.Find("BONUS"));
    f.Type("en");
    QCOMPARE(f.Current(), QStringLiteral("ENAME"));
    QCOMPARE(f.Tree()->currentIndex().parent().data().toString(), QStringLiteral("BONUS"));
}

void tst_OracleList::copy_and_double_click()
{
    TScopedBrowserConfig config;
    TListFixture f;
    f.Tree()->setCurrentIndex(f.Find("EMPLOYEES"));
    f.Tree()->setFocus();
    QApplication::clipboard()->clear();
    QTest::keyClick(f.Tree(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("EMPLOYEES"));

    const QRect rect = f.Tree()->visualRect(f.Find("EMPLOYEES"));
    f.Frame.Log.clear();
    QTest::mouseDClick(f.Tree()->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(f.Frame.Log.filter("Run"), QStringList()); // the setting is off
    config.SchemaBrowser()->OpenSourceOnDoubleClick = true;
    QTest::mouseDClick(f.Tree()->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(f.Frame.Log.filter("Run"), (QStringList{"Run Describe", "Run Open"}));
}

void tst_OracleList::long_captions_are_cut_and_node_data_round_trips()
{
    TListFixture f;
    f.Frame.ExtraCaption = QString(254, u'A') + QStringLiteral("BCD");
    f.List.ForceRefresh();
    const QModelIndex last = f.View()->index(5, 0);
    QCOMPARE(last.data().toString(), QString(254, u'A') + u'B');
    TNodeItem *node = f.List.Nodes()[3].get();
    TSchemaData data;
    f.Frame.GetNodeData(node, data);
    QCOMPARE(data.Caption, QStringLiteral("EMP"));
    QCOMPARE(data.Item, node);
    data.HintText = "3 columns";
    data.HasHint = true;
    f.Frame.SetNodeData(node, data);
    QCOMPARE(f.Find("EMP").data(Qt::ToolTipRole).toString(), QStringLiteral("EMP\n3 columns"));
    f.Frame.GetNodeData(nullptr, data);
    QCOMPARE(data, TSchemaData());
}

void tst_OracleList::schema_change_refills_only_for_another_name()
{
    TListFixture f;
    f.Tree()->setCurrentIndex(f.Find("EMP"));
    f.List.SetSchemaName("DEMO");
    QCOMPARE(f.Frame.Fills, 1);
    QCOMPARE(f.Current(), QStringLiteral("EMP"));
    f.List.SetSchemaName("SYSTEM");
    QCOMPARE(f.Frame.Fills, 2);
    QVERIFY(!f.Tree()->currentIndex().isValid());
    QCOMPARE(f.Frame.SchemaName(), QStringLiteral("SYSTEM"));
    f.List.SetSchemaName("DEMO");
    QCOMPARE(f.Visible().size(), 5);
    QVERIFY(!f.Tree()->currentIndex().isValid());
    QCOMPARE(f.Frame.Selected(), TSchemaData());
}

void tst_OracleList::several_selected_nodes_and_own_double_click()
{
    TListFixture f;
    f.List.SetMultiSelect(true);
    auto *selection = f.Tree()->selectionModel();
    selection->select(f.Find("EMP"), QItemSelectionModel::Select);
    selection->select(f.Find("BONUS"), QItemSelectionModel::Select);
    QStringList captions;
    for (const TSchemaData &data : f.List.SelectedItems()) {
        captions << data.Caption;
    }
    QCOMPARE(captions, (QStringList{"BONUS", "EMP"}));
    int doubleClicks = 0;
    f.List.OnDoubleClick = [&doubleClicks](TfreOracleList *) { ++doubleClicks; };
    // (QTest's double click sends a second press, which starts a drag selection here.)
    emit f.Tree()->doubleClicked(f.Find("DEPT"));
    QCOMPARE(doubleClicks, 1);
    QCOMPARE(f.Frame.Log.filter("Run").size(), 0);
}

void tst_OracleList::next_and_prior_item_walk_the_whole_tree()
{
    TListFixture f;
    f.Tree()->expand(f.Find("EMPLOYEES"));
    f.Tree()->collapse(f.Find("EMPLOYEES"));
    QStringList forward;
    for (int i = 0; i < 8; ++i) {
        f.List.GotoNextItem();
        forward << f.Current();
    }
    QCOMPARE(forward, (QStringList{"BONUS", "DEPT", "DEPT_EMP", "EMP", "EMPLOYEES", "ID", "ENAME",
                                   "BONUS"}));
    QCOMPARE(f.Frame.Selected().Caption, QStringLiteral("BONUS"));
    QStringList backward;
    for (int i = 0; i < 4; ++i) {
        f.List.GotoPriorItem();
        backward << f.Current();
    }
    QCOMPARE(backward, (QStringList{"ENAME", "ID", "EMPLOYEES", "EMP"}));
    f.Tree()->setCurrentIndex({});
    f.List.GotoPriorItem();
    QCOMPARE(f.Current(), QStringLiteral("ENAME"));
}

void tst_OracleList::models_pass_the_model_tester()
{
    {
        // Nodes without children: testers watch every fill, filter and change from the start.
        TListFixture f(false, false);
        f.Frame.Leaves = true;
        f.AttachTesters();
        f.List.SetBrowser(&f.Frame);
        QCOMPARE(f.Visible().size(), 5);
        f.Filter = "!";
        f.List.ApplyFilter();
        f.Tree()->setCurrentIndex(f.Find("BONUS"));
        QTest::keyClick(f.Tree(), Qt::Key_F5);
        QCOMPARE(f.Current(), QStringLiteral("BONUS"));
        TSchemaData data;
        f.Frame.GetNodeData(f.List.Nodes()[0].get(), data);
        data.Caption = "BONUS2";
        f.Frame.SetNodeData(f.List.Nodes()[0].get(), data);
        f.Filter.clear();
        f.List.ApplyFilter();
        QCOMPARE(f.Visible().first(), QStringLiteral("BONUS2"));
        // A node added outside a fill is announced on its own.
        QVERIFY(f.List.AddItem(&f.Frame, f.List.Nodes()[1].get(), "LATE", 2, -1, 3, false));
        QVERIFY(f.List.AddItem(&f.Frame, nullptr, "LAST", 2, -1, 3, false));
        QCOMPARE(f.List.Model()->rowCount(), 6);
        QCOMPARE(f.View()->rowCount(), 6);
        f.List.SetSchemaName("SYSTEM");
        f.List.SetBrowser(nullptr);
        QCOMPARE(f.View()->rowCount(), 0);
    }
    // Lazily loaded levels: attaching the testers loads them all through the filter model.
    TListFixture f;
    f.AttachTesters();
    QVERIFY(f.Frame.Log.contains("Children EMP"));
    QCOMPARE(f.List.Model()->rowCount(f.List.Model()->index(3, 0)), 2);
    f.Filter = "*NAM*";
    f.List.ApplyFilter();
    QCOMPARE(f.Visible().size(), 5);
    f.Tree()->expand(f.Find("EMP"));
    QCOMPARE(f.Visible(f.Find("EMP")), QStringList{"ENAME"});
}

BRENVO_TEST(tst_OracleList)
#include "tst_OracleList.moc"
