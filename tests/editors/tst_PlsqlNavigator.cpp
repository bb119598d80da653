#include "TestRegistry.h"

#include "core/ConfigManager.h"
#include "editors/EditorSettings.h"
#include "editors/PlsqlNavigator.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QTest>
#include <QTreeView>

namespace
{

// A package body with a global variable, two procedures (each with a local unit) and a loop
// cursor in the second.
const char *const Body = "CREATE OR REPLACE PACKAGE BODY nav_pkg IS\n"  // 1
                         "  g_count NUMBER := 0;\n"                      // 2
                         "  PROCEDURE b_proc IS\n"                       // 3
                         "    PROCEDURE inner_b IS\n"                    // 4
                         "    BEGIN\n"                                   // 5
                         "      NULL;\n"                                 // 6
                         "    END inner_b;\n"                            // 7
                         "  BEGIN\n"                                     // 8
                         "    inner_b;\n"                                // 9
                         "  END b_proc;\n"                               // 10
                         "  PROCEDURE A_PROC IS\n"                       // 11
                         "    CURSOR c_x IS SELECT 1 AS n FROM dual;\n"  // 12
                         "  BEGIN\n"                                     // 13
                         "    FOR r IN (SELECT 1 AS n FROM dual) LOOP\n" // 14
                         "      NULL;\n"                                 // 15
                         "    END LOOP;\n"                               // 16
                         "  END A_PROC;\n"                               // 17
                         "END nav_pkg;\n"                                // 18
                         "/\n";

// The tree as text: one line per node, two blanks of indentation per level.
QString TreeText(const QAbstractItemModel *model, const QModelIndex &parent = {}, int depth = 0)
{
    QString text;
    for (int i = 0; i < model->rowCount(parent); ++i) {
        const QModelIndex index = model->index(i, 0, parent);
        text += QString(depth * 2, u' ') + index.data().toString() + u' ' +
                index.data(TPLSQLOutlineModel::LineRole).toString() + u'\n';
        text += TreeText(model, index, depth + 1);
    }
    return text;
}

struct TNavigatorSettings {
    bool Variables;
    bool LoopCursors;
    TNavigatorSettings(bool variables, bool loopCursors)
        : Variables(StandardEditorConfig()->PLSQLEditor->NavigatorShowVariables)
        , LoopCursors(StandardEditorConfig()->PLSQLEditor->NavigatorShowLoopCursors)
    {
        StandardEditorConfig()->PLSQLEditor->NavigatorShowVariables = variables;
        StandardEditorConfig()->PLSQLEditor->NavigatorShowLoopCursors = loopCursors;
    }
    ~TNavigatorSettings()
    {
        StandardEditorConfig()->PLSQLEditor->NavigatorShowVariables = Variables;
        StandardEditorConfig()->PLSQLEditor->NavigatorShowLoopCursors = LoopCursors;
    }
};

} // namespace

class tst_PlsqlNavigator : public QObject
{
    Q_OBJECT
private slots:
    void shown_items_follow_the_settings_data();
    void shown_items_follow_the_settings();
    void empty_text_gives_an_empty_tree();
    void sorting_by_name_and_back();
    void expanded_nodes_survive_a_refresh_while_unchanged();
    void model_passes_the_model_tester();
};

void tst_PlsqlNavigator::shown_items_follow_the_settings_data()
{
    QTest::addColumn<bool>("variables");
    QTest::addColumn<bool>("loopCursors");
    QTest::addColumn<QString>("tree");
    QTest::newRow("units only") << false << false
                                << "nav_pkg 1\n  b_proc 3\n    inner_b 4\n  A_PROC 11\n    c_x 12\n";
    QTest::newRow("with variables")
        << true << false
        << "nav_pkg 1\n  g_count 2\n  b_proc 3\n    inner_b 4\n  A_PROC 11\n    c_x 12\n";
    QTest::newRow("with loop cursors")
        << false << true
        << "nav_pkg 1\n  b_proc 3\n    inner_b 4\n  A_PROC 11\n    c_x 12\n    r 14\n";
}

void tst_PlsqlNavigator::shown_items_follow_the_settings()
{
    QFETCH(bool, variables);
    QFETCH(bool, loopCursors);
    QFETCH(QString, tree);
    TNavigatorSettings settings(variables, loopCursors);
    TfrePLSQLNavigator navigator;
    QCOMPARE(navigator.acShowGlobalVariables->isChecked(), variables);
    QCOMPARE(navigator.acShowLoopCursors->isChecked(), loopCursors);
    navigator.ParseSource(QString::fromLatin1(Body));
    QCOMPARE(TreeText(navigator.Model()), tree);
    // The menu's switch turns the kind on or off and keeps the choice in the settings.
    navigator.ParseSource(QString::fromLatin1(Body));
    navigator.acShowGlobalVariables->trigger();
    QCOMPARE(StandardEditorConfig()->PLSQLEditor->NavigatorShowVariables, !variables);
}

void tst_PlsqlNavigator::empty_text_gives_an_empty_tree()
{
    TfrePLSQLNavigator navigator;
    navigator.ParseSource(QString::fromLatin1(Body));
    QVERIFY(navigator.Model()->rowCount() > 0);
    navigator.ParseSource(QString());
    QCOMPARE(navigator.Model()->rowCount(), 0);
}

void tst_PlsqlNavigator::sorting_by_name_and_back()
{
    TNavigatorSettings settings(false, false);
    TfrePLSQLNavigator navigator;
    navigator.ParseSource(QString::fromLatin1(Body));
    navigator.acSortByName->trigger();
    QVERIFY(navigator.acSortByName->isChecked());
    QVERIFY(!navigator.acSortByLineNr->isChecked());
    QCOMPARE(TreeText(navigator.Model()),
             QStringLiteral("nav_pkg 1\n  A_PROC 11\n    c_x 12\n  b_proc 3\n    inner_b 4\n"));
    // A new outline keeps the order.
    navigator.ParseSource(QString::fromLatin1(Body));
    QCOMPARE(navigator.Model()->index(0, 0, navigator.Model()->index(0, 0)).data().toString(),
             QStringLiteral("A_PROC"));
    navigator.acSortByLineNr->trigger();
    QCOMPARE(TreeText(navigator.Model()),
             QStringLiteral("nav_pkg 1\n  b_proc 3\n    inner_b 4\n  A_PROC 11\n    c_x 12\n"));
}

void tst_PlsqlNavigator::expanded_nodes_survive_a_refresh_while_unchanged()
{
    TNavigatorSettings settings(false, false);
    TfrePLSQLNavigator navigator;
    navigator.show();
    navigator.ParseSource(QString::fromLatin1(Body));
    TPLSQLOutlineModel *model = navigator.Model();
    QTreeView *tree = navigator.findChild<QTreeView *>("vstNavigator");
    const QModelIndex root = model->index(0, 0);
    tree->expand(root);
    tree->expand(model->index(1, 0, root)); // A_PROC
    navigator.ParseSource(QString::fromLatin1(Body));
    QVERIFY(tree->isExpanded(model->index(0, 0)));
    QVERIFY(tree->isExpanded(model->index(1, 0, model->index(0, 0))));
    QVERIFY(!tree->isExpanded(model->index(0, 0, model->index(0, 0))));
    // A line inserted above A_PROC moves it: it comes back collapsed; the package stays open.
    QString moved = QString::fromLatin1(Body);
    moved.insert(moved.indexOf(QLatin1String("  PROCEDURE A_PROC")), u'\n');
    navigator.ParseSource(moved);
    QVERIFY(tree->isExpanded(model->index(0, 0)));
    QCOMPARE(model->index(1, 0, model->index(0, 0)).data(TPLSQLOutlineModel::LineRole).toInt(),
             12);
    QVERIFY(!tree->isExpanded(model->index(1, 0, model->index(0, 0))));
}

void tst_PlsqlNavigator::model_passes_the_model_tester()
{
    TNavigatorSettings settings(true, true);
    TfrePLSQLNavigator navigator;
    QAbstractItemModelTester tester(navigator.Model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    navigator.ParseSource(QString::fromLatin1(Body));
    navigator.SetSortOrder(tsoByName);
    navigator.ParseSource(QStringLiteral("CREATE OR REPLACE PROCEDURE p IS\nBEGIN\n  NULL;\nEND;\n/\n"));
    navigator.SetSortOrder(tsoByLineNr);
    navigator.ParseSource(QString());
    QCOMPARE(navigator.Model()->rowCount(), 0);
}

BRENVO_TEST(tst_PlsqlNavigator)
#include "tst_PlsqlNavigator.moc"
