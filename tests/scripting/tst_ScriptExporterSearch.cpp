#include "TestRegistry.h"

#include "ExporterTestUtil.h"

#include "ScriptFixture.h"

#include "../editors/DialogScript.h"

#include "browser/BrowserProcs.h"
#include "browser/BrowserViews.h"
#include "browser/DescribeWindow.h"
#include "browser/SourceViewer.h"
#include "scripting/ScriptExporterSearch.h"
#include "scripting/ScriptExporterWindow.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

// The "Search sources" page offscreen, through its named widgets, on the embedded engine: hits in
// stored sources with their neighbouring lines and gaps, hits in view texts, what each kind of
// search text finds, a blank search, a rejected expression, the marks, and a hit opened in the
// describe window at its line.
class tst_ScriptExporterSearch : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void search_lists_hits_with_their_neighbours_data();
    void search_lists_hits_with_their_neighbours();
    void blank_search_clears_and_queries_nothing();
    void page_says_views_are_searched_as_plain_text();
    void rejected_expression_shows_the_server_error();
    void marks_cover_each_occurrence_up_to_ten_data();
    void marks_cover_each_occurrence_up_to_ten();
    void double_click_opens_the_describe_window_at_the_line();
    void expand_and_collapse_all_below_the_selection();

private:
    template <class T> T *W(const char *Name) { return RequireNamedChild<T>(FWindow.get(), Name); }
    void Search(const QString &Text);
    // The tree as a user reads it, every object expanded: one node a line, indented by level.
    QString TreeText();

    std::unique_ptr<TScriptFixture> FDb;
    std::unique_ptr<TfrePanelScriptExporter> FWindow;
    std::unique_ptr<TDialogScript> FDialogs;
    QStringList FErrors;
    TOracleScriptGenerator FGenerator;
    TScriptGeneratorSeam *FSavedGenerator = nullptr;
};

namespace
{

// Stored code as users write it: hits on the first line, in the middle, and two hits far apart.
const char *const Sources[] = {
    "create or replace procedure find_me is\n"
    "  v number;\n"
    "begin\n"
    "  v := 1;\n"
    "  -- needle_x here\n"
    "  v := 2;\n"
    "  v := 3;\n"
    "  v := 4;\n"
    "  v := 5;\n"
    "  v := 6;\n"
    "  v := 7;\n"
    "  v := 8; -- Needle-X again\n"
    "  v := 9;\n"
    "end;",
    "create or replace function needle_x_first return number is\n"
    "begin\n"
    "  return 1;\n"
    "end;",
    "create or replace view v_words as\n"
    "select 'VIEWONLYWORD' as w,\n"
    "       'needle_x' as n,\n"
    "       1 as a,\n"
    "       2 as b,\n"
    "       'viewonlyword' as d\n"
    "from dual",
    "create or replace view v_adjacent as\n"
    "select 'ADJWORD' as a,\n"
    "       1 as b,\n"
    "       2 as c,\n"
    "       'adjword' as d\n"
    "from dual",
};

// Opens a node as a click on its button does; the tree reads an object's lines as it lays the
// opened node out.
void Expand(QTreeView *Tree, const QModelIndex &Index)
{
    Tree->expand(Index);
    Tree->doItemsLayout();
}

// A double click as the mouse makes it: a click, then the second press.
void DoubleClick(QTreeView *Tree, const QModelIndex &Index)
{
    Tree->scrollTo(Index);
    Tree->doItemsLayout();
    const QPoint at = Tree->visualRect(Index).center();
    QCOMPARE(Tree->indexAt(at), Index);
    QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(Tree->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

void tst_ScriptExporterSearch::init()
{
    FErrors.clear();
    TRecordedBoxes::Errors = &FErrors;
    TSeam<TDialogManagerSeam>::SetFactory([] { return std::make_unique<TRecordedBoxes>(); });
    FreeDialogManager();
    FDb = std::make_unique<TScriptFixture>();
    // The describe window's source pages come from the program's generator.
    FSavedGenerator = OracleScriptGenerator;
    OracleScriptGenerator = &FGenerator;
    for (const char *sql : Sources) {
        FDb->Exec(QString::fromUtf8(sql));
    }
    FDialogs = std::make_unique<TDialogScript>();
    FWindow = std::make_unique<TfrePanelScriptExporter>(nullptr, nullptr);
    FWindow->SetConnection(FDb->ConnID);
    FWindow->resize(700, 800);
    FWindow->show();
    W<QTabWidget>("pcMain")->setCurrentWidget(W<QWidget>("tsSearch"));
}

void tst_ScriptExporterSearch::cleanup()
{
    if (TfrmDescribeDialog *dialog = DescribeDialog()) {
        delete dialog;
    }
    FWindow.reset();
    FDialogs.reset();
    FDb.reset();
    OracleScriptGenerator = FSavedGenerator;
    TSeam<TDialogManagerSeam>::SetFactory({});
    FreeDialogManager();
    TRecordedBoxes::Errors = nullptr;
}

void tst_ScriptExporterSearch::Search(const QString &Text)
{
    auto *edit = W<QLineEdit>("edtSearchText");
    edit->setText(Text);
    // Enter in the edit searches.
    QTest::keyClick(edit, Qt::Key_Return);
}

QString tst_ScriptExporterSearch::TreeText()
{
    auto *tree = W<QTreeView>("vstSearchResults");
    QAbstractItemModel *model = tree->model();
    QStringList lines;
    std::function<void(const QModelIndex &, int)> walk = [&](const QModelIndex &Parent, int Level) {
        if (Parent.isValid()) {
            Expand(tree, Parent);
        }
        for (int row = 0; row < model->rowCount(Parent); ++row) {
            const QModelIndex index = model->index(row, 0, Parent);
            lines << QString(Level * 2, u' ') + index.data().toString();
            walk(index, Level + 1);
        }
    };
    walk({}, 0);
    return lines.join(u'\n');
}

void tst_ScriptExporterSearch::search_lists_hits_with_their_neighbours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tree");
    // A regular expression, not a plain substring: the stored sources only. Lines L - 1, L and
    // L + 1 of each hit, a gap between runs; a hit on the first line has no line before it.
    QTest::newRow("expression in stored sources")
        << "NEED.E.X"
        << "FUNCTION\n"
           "  NEEDLE_X_FIRST\n"
           "       1: function needle_x_first return number is\n"
           "       2: begin\n"
           "PROCEDURE\n"
           "  FIND_ME\n"
           "       4:   v := 1;\n"
           "       5:   -- needle_x here\n"
           "       6:   v := 2;\n"
           "          . . . .\n"
           "      11:   v := 7;\n"
           "      12:   v := 8; -- Needle-X again\n"
           "      13:   v := 9;";
    // A plain text only in a view's text, in either letter case; the view's first line is a hit
    // with no line before it, and its lines are numbered from 2.
    QTest::newRow("text only in a view") << "ViewOnlyWord"
                                         << "VIEW\n"
                                            "  V_WORDS\n"
                                            "       2: select 'VIEWONLYWORD' as w,\n"
                                            "       3:        'needle_x' as n,\n"
                                            "          . . . .\n"
                                            "       5:        2 as b,\n"
                                            "       6:        'viewonlyword' as d\n"
                                            "       7: from dual";
    QTest::newRow("text in both") << "needle_x"
                                  << "FUNCTION\n"
                                     "  NEEDLE_X_FIRST\n"
                                     "       1: function needle_x_first return number is\n"
                                     "       2: begin\n"
                                     "PROCEDURE\n"
                                     "  FIND_ME\n"
                                     "       4:   v := 1;\n"
                                     "       5:   -- needle_x here\n"
                                     "       6:   v := 2;\n"
                                     "VIEW\n"
                                     "  V_WORDS\n"
                                     "       2: select 'VIEWONLYWORD' as w,\n"
                                     "       3:        'needle_x' as n,\n"
                                     "       4:        1 as a,";
    // Two hits whose neighbours meet: one run of lines, no gap.
    QTest::newRow("runs that meet") << "adjword"
                                    << "VIEW\n"
                                       "  V_ADJACENT\n"
                                       "       2: select 'ADJWORD' as a,\n"
                                       "       3:        1 as b,\n"
                                       "       4:        2 as c,\n"
                                       "       5:        'adjword' as d\n"
                                       "       6: from dual";
    QTest::newRow("found nowhere") << "no such text anywhere"
                                   << "";
}

void tst_ScriptExporterSearch::search_lists_hits_with_their_neighbours()
{
    QFETCH(QString, text);
    QFETCH(QString, tree);
    QAbstractItemModelTester tester(W<QTreeView>("vstSearchResults")->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    Search(text);
    QCOMPARE(FErrors, QStringList());
    QCOMPARE(TreeText(), tree);
    // Group nodes are bold, the others not.
    QAbstractItemModel *model = W<QTreeView>("vstSearchResults")->model();
    if (model->rowCount() > 0) {
        QVERIFY(model->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
        QVERIFY(!model->index(0, 0, model->index(0, 0)).data(Qt::FontRole).value<QFont>().bold());
    }
}

void tst_ScriptExporterSearch::page_says_views_are_searched_as_plain_text()
{
    // An alternation finds the stored sources of each word but no view, although each word is
    // in a view's text: the page says so beside the expression.
    Search(QStringLiteral("needle_x|viewonlyword"));
    QCOMPARE(FErrors, QStringList());
    const QString tree = TreeText();
    QVERIFY2(tree.contains(QLatin1String("FIND_ME")), qPrintable(tree));
    QVERIFY2(!tree.contains(QLatin1String("VIEW")), qPrintable(tree));
    auto *note = W<QLabel>("lblViewTextSearch");
    QVERIFY(note->isVisible());
    QVERIFY2(note->text().contains(QLatin1String("View texts are searched as plain text")),
             qPrintable(note->text()));
}

void tst_ScriptExporterSearch::blank_search_clears_and_queries_nothing()
{
    Search(QStringLiteral("needle_x"));
    QVERIFY(W<QTreeView>("vstSearchResults")->model()->rowCount() > 0);
    int statements = 0;
    TSQLMonitor *monitor = FDb->Manager->RegisterSQLMonitor(
        FDb->ConnID, [&statements](TConnID, const QStringList &) { ++statements; });
    Search(QStringLiteral("   "));
    FDb->Manager->UnRegisterSQLMonitor(monitor);
    QCOMPARE(W<QTreeView>("vstSearchResults")->model()->rowCount(), 0);
    QCOMPARE(statements, 0);
    QCOMPARE(FErrors, QStringList());
}

void tst_ScriptExporterSearch::rejected_expression_shows_the_server_error()
{
    Search(QStringLiteral("needle_x"));
    Search(QStringLiteral("needle_(x"));
    QCOMPARE(FErrors.size(), 1);
    QVERIFY2(FErrors.constFirst().contains(QLatin1String("ORA-12725")),
             qPrintable(FErrors.join(u'\n')));
    QCOMPARE(W<QTreeView>("vstSearchResults")->model()->rowCount(), 0);
}

void tst_ScriptExporterSearch::marks_cover_each_occurrence_up_to_ten_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QList<int>>("starts"); // the character each mark begins at
    QTest::newRow("one") << "  v := 1; -- needle"
                         << "NEEDLE" << QList<int>{13};
    QTest::newRow("letter case ignored") << "Ab aB ab"
                                         << "ab" << QList<int>{0, 3, 6};
    QTest::newRow("no overlap") << "aaaa"
                                << "aa" << QList<int>{0, 2};
    QTest::newRow("ten at most") << "x x x x x x x x x x x x"
                                 << "x" << QList<int>{0, 2, 4, 6, 8, 10, 12, 14, 16, 18};
    QTest::newRow("none") << "begin"
                          << "end;" << QList<int>{};
}

void tst_ScriptExporterSearch::marks_cover_each_occurrence_up_to_ten()
{
    QFETCH(QString, line);
    QFETCH(QString, search);
    QFETCH(QList<int>, starts);
    TSearchResultsModel model;
    TSearchNodeData data;
    data.Kind = snkLine;
    data.Line = 7;
    data.Text = line;
    const QModelIndex index = model.AddNode({}, data);
    QTreeView tree;
    tree.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
    tree.setModel(&model);
    TSearchResultsDelegate delegate([search] { return search; });
    tree.setItemDelegate(&delegate);
    tree.resize(600, 200);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    QStyleOptionViewItem option;
    option.initFrom(tree.viewport());
    option.rect = tree.visualRect(index);
    option.font = tree.font();
    option.widget = &tree;
    const QList<QRect> marks = delegate.MarkRects(option, index);
    QCOMPARE(marks.size(), starts.size());
    // The marks sit behind the line's text, after the column of six characters that the
    // number and ": " take.
    const QFontMetrics metrics(tree.font());
    const QString shown = index.data().toString();
    QCOMPARE(shown, QStringLiteral("   7: ") + line);
    for (int m = 0; m < marks.size(); ++m) {
        QCOMPARE(marks[m].left() - marks[0].left(),
                 metrics.horizontalAdvance(line.left(starts[m])) -
                     metrics.horizontalAdvance(line.left(starts[0])));
        QCOMPARE(marks[m].width(), metrics.horizontalAdvance(line.mid(starts[m], search.size())));
    }
    if (!marks.isEmpty()) {
        const int column = marks[0].left() - metrics.horizontalAdvance(line.left(starts[0]));
        QVERIFY(column - option.rect.left() >= metrics.horizontalAdvance(QStringLiteral("123456")));
        // And they are painted yellow.
        const QImage image = tree.viewport()->grab().toImage();
        const QRect first = marks[0];
        QCOMPARE(image.pixelColor(first.left() + 1, first.bottom() - 1), QColor(255, 255, 0));
    }
}

void tst_ScriptExporterSearch::double_click_opens_the_describe_window_at_the_line()
{
    RegisterProcBrowserFrame();
    RegisterViewBrowserFrame();
    Search(QStringLiteral("NEED.E.X"));
    auto *tree = W<QTreeView>("vstSearchResults");
    QAbstractItemModel *model = tree->model();
    const QModelIndex procedure = model->index(0, 0, model->index(1, 0));
    QCOMPARE(procedure.data().toString(), QStringLiteral("FIND_ME"));
    Expand(tree, procedure.parent());
    Expand(tree, procedure);
    const QModelIndex line12 = model->index(5, 0, procedure);
    QCOMPARE(line12.data().toString(), QStringLiteral("  12:   v := 8; -- Needle-X again"));
    // An object node opens nothing.
    DoubleClick(tree, procedure);
    QVERIFY(!DescribeDialog());
    Expand(tree, procedure); // the double click folded it
    tree->scrollTo(line12);
    DoubleClick(tree, line12);
    QVERIFY2(FErrors.isEmpty(), qPrintable(FErrors.join(u'\n')));
    TfrmDescribeDialog *dialog = DescribeDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Describe procedure DEMO.FIND_ME"));
    auto *viewer = dialog->findChild<TfreSourceViewer *>();
    QVERIFY(viewer);
    int line = -1;
    int index = -1;
    viewer->CodeEditor()->getCursorPosition(&line, &index);
    QCOMPARE(line, 11);
    QVERIFY(viewer->CodeEditor()->markersAtLine(11) != 0);
    QVERIFY(viewer->CodeEditor()->text(11).contains(QLatin1String("Needle-X again")));
}

void tst_ScriptExporterSearch::expand_and_collapse_all_below_the_selection()
{
    Search(QStringLiteral("needle_x"));
    auto *tree = W<QTreeView>("vstSearchResults");
    QAbstractItemModel *model = tree->model();
    const QModelIndex procedures = model->index(1, 0);
    QCOMPARE(procedures.data().toString(), QStringLiteral("PROCEDURE"));
    tree->setCurrentIndex(procedures);
    FWindow->mimSearchExpandAll->trigger();
    const QModelIndex procedure = model->index(0, 0, procedures);
    QVERIFY(tree->isExpanded(procedures));
    QVERIFY(tree->isExpanded(procedure));
    QCOMPARE(model->rowCount(procedure), 3);
    // Only below the selection.
    QVERIFY(!tree->isExpanded(model->index(0, 0)));
    FWindow->mimSearchCollapseAll->trigger();
    QVERIFY(!tree->isExpanded(procedures));
    QVERIFY(!tree->isExpanded(procedure));
}

BRENVO_TEST(tst_ScriptExporterSearch)
#include "tst_ScriptExporterSearch.moc"
