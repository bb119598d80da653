#include "TestRegistry.h"

#include "../oracle/OracleManagerTestUtil.h"

#include "editors/RunProcedureDialog.h"
#include "language/BasicSqlViewer.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace
{

// Two argument names of the longest length Oracle allows that differ only in their last two
// characters, so "V_" + name cut to the limit is the same text for both.
QString LongName(int Which)
{
    return QStringLiteral("P_") + QString(124, QLatin1Char('L')) + QStringLiteral("_") +
           QString::number(Which);
}

// A fresh database with the units the dialog is tried on, and an Oracle manager logged in as
// DEMO with server output on.
class TRunProcFixture
{
public:
    TRunProcFixture()
    {
        FSavedManager = OracleManager;
        OracleManager = &Manager;
        Manager.SetWaitWindowDelay(600000);
        SetQueryFactoryConnectionInfo(&Manager);
        ConnID =
            Manager.CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), Db.Path());
        const QStringList units = {
            QStringLiteral("create or replace procedure rp_hello is\nbegin\n"
                           "  dbms_output.put_line('hello');\nend;"),
            QStringLiteral("create or replace function rp_answer return number is\nbegin\n"
                           "  return 42;\nend;"),
            QStringLiteral(
                "create or replace function rp_is_even(p_n in number) return boolean is\n"
                "begin\n  return mod(p_n, 2) = 0;\nend;"),
            QStringLiteral(
                "create or replace package orders is\n"
                "  function add_line(p_order in number, p_text in varchar2, p_id out number)\n"
                "    return number;\nend orders;"),
            QStringLiteral(
                "create or replace package body orders is\n"
                "  function add_line(p_order in number, p_text in varchar2, p_id out number)\n"
                "    return number is\n  begin\n"
                "    p_id := p_order * 100 + length(p_text);\n"
                "    return p_order + 1;\n  end;\nend orders;"),
            QStringLiteral("create or replace package rp_over is\n"
                           "  procedure show(p_n in number);\n"
                           "  procedure show(p_s in varchar2, p_t in out varchar2);\nend rp_over;"),
            QStringLiteral(
                "create or replace package body rp_over is\n"
                "  procedure show(p_n in number) is begin dbms_output.put_line('n ' || p_n); end;\n"
                "  procedure show(p_s in varchar2, p_t in out varchar2) is\n"
                "  begin p_t := p_s || p_t; end;\nend rp_over;"),
            QStringLiteral(
                "create or replace procedure rp_long(%1 in out number, %2 in out number) is\n"
                "begin\n  %1 := %1 * 2;\n  %2 := %2 + 1;\nend;")
                .arg(LongName(1), LongName(2)),
            QStringLiteral(
                "create or replace procedure rp_echo(p_n in nvarchar2, p_c in out clob,\n"
                "  p_out out varchar2) is\nbegin\n"
                "  p_out := p_n || '/' || p_c;\n  p_c := p_c || '!';\nend;"),
            QStringLiteral("create or replace procedure rp_result(result in out number) is\n"
                           "begin\n  result := result + 1;\nend;"),
        };
        for (const QString &unit : units) {
            Manager.ExecQuery(ConnID, nullptr, unit);
        }
        Manager.EnableDBMSOutput(ConnID);
    }
    ~TRunProcFixture()
    {
        SetQueryFactoryConnectionInfo(nullptr);
        OracleManager = FSavedManager;
    }

    // Runs the block and returns what it printed.
    QStringList Run(const QStringList &Block)
    {
        QStringList output;
        Manager.GetDBMSOutput(ConnID, output); // anything left over from before
        output.clear();
        Manager.ExecQuery(ConnID, nullptr, Block.join(QLatin1Char('\n')));
        Manager.GetDBMSOutput(ConnID, output);
        return output;
    }

    TManagerTestDatabase Db;
    TOracleManager Manager;
    TConnID ConnID = NoConnection;
    TOracleManagerSeam *FSavedManager = nullptr;
};

template <class T> T *Child(QWidget *dialog, const char *name)
{
    T *w = dialog->findChild<T *>(QString::fromLatin1(name));
    if (w == nullptr) {
        qWarning("no widget %s", name);
    }
    return w;
}

QStringList ComboItems(QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) {
        items.append(combo->itemText(i));
    }
    return items;
}

QStringList GridColumn(QTableWidget *grid, int column)
{
    QStringList texts;
    for (int r = 0; r < grid->rowCount(); ++r) {
        texts.append(grid->item(r, column)->text());
    }
    return texts;
}

QStringList ViewerLines(TfreBasicSqlViewer *viewer)
{
    const QString text = viewer->CodeEditor()->text();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// Types Text into the Value cell of Row as a user does: the cell's editor opens, takes the keys
// and commits on Return. False when no editor opens.
bool TypeValue(QTableWidget *grid, int Row, const QString &Text)
{
    QTableWidgetItem *item = grid->item(Row, TfrmRunProcedure::colValue);
    grid->setCurrentItem(item);
    grid->editItem(item);
    // Editors closed before wait for their deletion; the open one is visible.
    QLineEdit *editor = nullptr;
    for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>()) {
        if (e->isVisible()) {
            editor = e;
        }
    }
    if (editor == nullptr) {
        return false;
    }
    editor->selectAll();
    for (QChar c : Text) {
        if (c.unicode() < 128) {
            QTest::keyClick(editor, char(c.unicode()));
        } else { // a key of another keyboard layout
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    return true;
}

} // namespace

// The dialog through its widgets on a fresh database; every block it writes is run.
class tst_RunProcedureDialog : public QObject
{
    Q_OBJECT
private slots:
    void init() { QStandardPaths::setTestModeEnabled(true); }
    void generated_block_runs_data();
    void generated_block_runs();
    void out_value_cell_takes_no_input();
    void copy_code_copies_selection_or_whole_block();
    void unit_of_another_schema_is_called_by_its_full_name();
};

void tst_RunProcedureDialog::generated_block_runs_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("items");  // the combo's items
    QTest::addColumn<int>("item");           // the one chosen
    QTest::addColumn<QStringList>("names");  // the grid's Name column
    QTest::addColumn<QStringList>("values"); // typed per row; "" types nothing
    QTest::addColumn<QStringList>("block");  // the exact lines; empty: not compared
    QTest::addColumn<QStringList>("output");

    QTest::newRow("procedure without arguments")
        << "RP_HELLO"
        << "PROCEDURE" << QStringList{"RP_HELLO"} << 0 << QStringList() << QStringList()
        << QStringList{"BEGIN", "  RP_HELLO;", "END;"} << QStringList{"hello"};
    QTest::newRow("function without arguments")
        << "RP_ANSWER"
        << "FUNCTION" << QStringList{"RP_ANSWER"} << 0 << QStringList{"Result"} << QStringList{""}
        << QStringList{"DECLARE",
                       "  V_Result NUMBER;",
                       "BEGIN",
                       "  V_Result := RP_ANSWER;",
                       "  DBMS_OUTPUT.PUT_LINE('Result: ' || TO_CHAR(V_Result));",
                       "END;"}
        << QStringList{"Result: 42"};
    const QString blanks(29, QLatin1Char(' '));
    QTest::newRow("packaged function")
        << "ORDERS"
        << "PACKAGE" << QStringList{"ADD_LINE"} << 0
        << QStringList{"Result", "P_ORDER", "P_TEXT", "P_ID"} << QStringList{"", "17", "abc", ""}
        << QStringList{"DECLARE",
                       "  V_Result NUMBER;",
                       "  V_P_ORDER NUMBER;",
                       "  V_P_TEXT VARCHAR2(4000);",
                       "  V_P_ID NUMBER;",
                       "BEGIN",
                       "  V_P_ORDER := 17;",
                       "  V_P_TEXT := 'abc';",
                       "  V_Result := ORDERS.ADD_LINE(P_ORDER => V_P_ORDER",
                       blanks + ",P_TEXT => V_P_TEXT",
                       blanks + ",P_ID => V_P_ID);",
                       "  DBMS_OUTPUT.PUT_LINE('Result: ' || TO_CHAR(V_Result));",
                       "  DBMS_OUTPUT.PUT_LINE('P_ID: ' || TO_CHAR(V_P_ID));",
                       "END;"}
        << QStringList{"Result: 18", "P_ID: 1703"};
    QTest::newRow("empty input is NULL")
        << "ORDERS"
        << "PACKAGE BODY" << QStringList{"ADD_LINE"} << 0
        << QStringList{"Result", "P_ORDER", "P_TEXT", "P_ID"} << QStringList{"", "5", "", ""}
        << QStringList() << QStringList{"Result: 6", "P_ID: "};
    QTest::newRow("boolean function")
        << "RP_IS_EVEN"
        << "FUNCTION" << QStringList{"RP_IS_EVEN"} << 0 << QStringList{"Result", "P_N"}
        << QStringList{"", "4"} << QStringList() << QStringList{"Result: 1"};
    QTest::newRow("first overload")
        << "RP_OVER"
        << "PACKAGE" << QStringList{"SHOW", "SHOW"} << 0 << QStringList{"P_N"} << QStringList{"7"}
        << QStringList{"DECLARE",
                       "  V_P_N NUMBER;",
                       "BEGIN",
                       "  V_P_N := 7;",
                       "  RP_OVER.SHOW(P_N => V_P_N);",
                       "END;"}
        << QStringList{"n 7"};
    QTest::newRow("second overload")
        << "RP_OVER"
        << "PACKAGE" << QStringList{"SHOW", "SHOW"} << 1 << QStringList{"P_S", "P_T"}
        << QStringList{"x", "y"} << QStringList() << QStringList{"P_T: xy"};
    const QString v1 = "V_P_" + QString(124, QLatin1Char('L'));
    const QString v2 = "V_P_" + QString(123, QLatin1Char('L')) + "2";
    QTest::newRow("long names cut and distinct")
        << "RP_LONG"
        << "PROCEDURE" << QStringList{"RP_LONG"} << 0 << QStringList{LongName(1), LongName(2)}
        << QStringList{"3", "4"}
        << QStringList{"DECLARE",
                       "  " + v1 + " NUMBER;",
                       "  " + v2 + " NUMBER;",
                       "BEGIN",
                       "  " + v1 + " := 3;",
                       "  " + v2 + " := 4;",
                       "  RP_LONG(" + LongName(1) + " => " + v1,
                       QString(9, QLatin1Char(' ')) + "," + LongName(2) + " => " + v2 + ");",
                       "  DBMS_OUTPUT.PUT_LINE('" + LongName(1) + ": ' || TO_CHAR(" + v1 + "));",
                       "  DBMS_OUTPUT.PUT_LINE('" + LongName(2) + ": ' || TO_CHAR(" + v2 + "));",
                       "END;"}
        << QStringList{LongName(1) + ": 6", LongName(2) + ": 5"};
    QTest::newRow("nvarchar2 and clob values quoted")
        << "RP_ECHO"
        << "PROCEDURE" << QStringList{"RP_ECHO"} << 0 << QStringList{"P_N", "P_C", "P_OUT"}
        << QStringList{"it's", "a&b é", ""}
        << QStringList{"DECLARE",
                       "  V_P_N NVARCHAR2(4000);",
                       "  V_P_C CLOB;",
                       "  V_P_OUT VARCHAR2(4000);",
                       "BEGIN",
                       "  V_P_N := 'it''s';",
                       "  V_P_C := 'a' || nchr(38) || 'b ' || nchr(233);",
                       "  RP_ECHO(P_N => V_P_N",
                       "         ,P_C => V_P_C",
                       "         ,P_OUT => V_P_OUT);",
                       "  DBMS_OUTPUT.PUT_LINE('P_C: ' || TO_CHAR(V_P_C));",
                       "  DBMS_OUTPUT.PUT_LINE('P_OUT: ' || V_P_OUT);",
                       "END;"}
        << QStringList{"P_C: a&b é!", "P_OUT: it's/a&b é"};
    QTest::newRow("argument called RESULT")
        << "RP_RESULT"
        << "PROCEDURE" << QStringList{"RP_RESULT"} << 0 << QStringList{"RESULT"}
        << QStringList{"41"} << QStringList() << QStringList{"RESULT: 42"};
}

void tst_RunProcedureDialog::generated_block_runs()
{
    QFETCH(QString, object);
    QFETCH(QString, type);
    QFETCH(QStringList, items);
    QFETCH(int, item);
    QFETCH(QStringList, names);
    QFETCH(QStringList, values);
    QFETCH(QStringList, block);
    QFETCH(QStringList, output);

    TRunProcFixture f;
    TfrmRunProcedure dialog;
    dialog.SetObject(f.ConnID, QStringLiteral("DEMO"), object, type);
    dialog.show();
    auto *combo = Child<QComboBox>(&dialog, "cbxProcName");
    auto *grid = Child<QTableWidget>(&dialog, "sgdArguments");
    auto *viewer = Child<TfreBasicSqlViewer>(&dialog, "bsrSource");
    QVERIFY(Child<QPushButton>(&dialog, "btnCopyToClipboard"));
    QCOMPARE(ComboItems(combo), items);
    combo->setCurrentIndex(item);
    QCOMPARE(GridColumn(grid, TfrmRunProcedure::colName), names);
    for (int r = 0; r < values.size(); ++r) {
        if (!values[r].isEmpty()) {
            QVERIFY2(TypeValue(grid, r, values[r]), qPrintable(names[r]));
        }
    }
    const QStringList lines = ViewerLines(viewer);
    QCOMPARE(lines, dialog.CodeLines());
    if (!block.isEmpty()) {
        QCOMPARE(lines, block);
    }
    QCOMPARE(f.Run(lines), output);
}

void tst_RunProcedureDialog::out_value_cell_takes_no_input()
{
    TRunProcFixture f;
    TfrmRunProcedure dialog;
    dialog.SetObject(f.ConnID, QStringLiteral("DEMO"), QStringLiteral("ORDERS"),
                     QStringLiteral("PACKAGE"));
    dialog.show();
    auto *grid = Child<QTableWidget>(&dialog, "sgdArguments");
    QCOMPARE(GridColumn(grid, TfrmRunProcedure::colInOut), (QStringList{"OUT", "IN", "IN", "OUT"}));
    // The selection starts on the first Value cell that takes input.
    QCOMPARE(grid->currentRow(), 1);
    QCOMPARE(grid->currentColumn(), int(TfrmRunProcedure::colValue));
    const QStringList before = dialog.CodeLines();
    QVERIFY(!TypeValue(grid, 3, QStringLiteral("99")));
    QVERIFY(!TypeValue(grid, 0, QStringLiteral("99")));
    QVERIFY(!(grid->item(3, TfrmRunProcedure::colValue)->flags() & Qt::ItemIsSelectable));
    QVERIFY(!(grid->item(1, TfrmRunProcedure::colName)->flags() & Qt::ItemIsEditable));
    // Text that reaches the cell anyway is taken out again.
    grid->item(3, TfrmRunProcedure::colValue)->setText(QStringLiteral("99"));
    QCOMPARE(grid->item(3, TfrmRunProcedure::colValue)->text(), QString());
    QCOMPARE(dialog.CodeLines(), before);
    QVERIFY(TypeValue(grid, 1, QStringLiteral("1")));
    QVERIFY(dialog.CodeLines().contains(QStringLiteral("  V_P_ORDER := 1;")));
}

void tst_RunProcedureDialog::copy_code_copies_selection_or_whole_block()
{
    TRunProcFixture f;
    TfrmRunProcedure dialog;
    dialog.SetObject(f.ConnID, QStringLiteral("DEMO"), QStringLiteral("RP_ANSWER"),
                     QStringLiteral("FUNCTION"));
    dialog.show();
    auto *viewer = Child<TfreBasicSqlViewer>(&dialog, "bsrSource");
    auto *copy = Child<QPushButton>(&dialog, "btnCopyToClipboard");
    QApplication::clipboard()->clear();
    copy->click();
    QCOMPARE(QApplication::clipboard()->text(), dialog.CodeLines().join(QLatin1Char('\n')));
    viewer->CodeEditor()->setSelection(3, 2, 3, 10); // "V_Result" of the call line
    copy->click();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("V_Result"));
}

void tst_RunProcedureDialog::unit_of_another_schema_is_called_by_its_full_name()
{
    TRunProcFixture f;
    f.Manager.ExecQuery(f.ConnID, nullptr, QStringLiteral("grant execute on rp_answer to public"));
    f.Manager.SetCurrentSchema(f.ConnID, QStringLiteral("SYSTEM"));
    TfrmRunProcedure dialog;
    dialog.SetObject(f.ConnID, QStringLiteral("DEMO"), QStringLiteral("RP_ANSWER"),
                     QStringLiteral("FUNCTION"));
    QVERIFY(dialog.CodeLines().contains(QStringLiteral("  V_Result := DEMO.RP_ANSWER;")));
    QCOMPARE(f.Run(dialog.CodeLines()), QStringList{QStringLiteral("Result: 42")});
}

BRENVO_TEST(tst_RunProcedureDialog)
#include "tst_RunProcedureDialog.moc"
