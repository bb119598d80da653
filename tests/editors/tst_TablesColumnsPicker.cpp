#include "TestRegistry.h"

#include "../oracle/OracleManagerTestUtil.h"
#include "DialogScript.h"

#include "browser/PickerTableFrames.h"
#include "core/ConfigManager.h"
#include "core/TextUtils.h"
#include "dac/OraDriver.h"
#include "editors/EditorServices.h"
#include "editors/EditorSettings.h"
#include "editors/FileEditorFrame.h"
#include "editors/TableAliases.h"
#include "editors/TablesColumnsPicker.h"
#include "editors/TablesColumnsText.h"
#include "language/BasicSqlViewer.h"
#include "scripting/ScriptGenerator.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

namespace
{

// A fresh database with related tables, an Oracle manager logged in as DEMO, and the picker with
// its object list and table browser frame installed behind the editors.
class TPickerFixture
{
public:
    TPickerFixture()
    {
        Manager.SetWaitWindowDelay(600000);
        SetQueryFactoryConnectionInfo(&Manager);
        FSavedManager = OracleManager;
        OracleManager = &Manager;
        FSavedGenerator = OracleScriptGenerator;
        OracleScriptGenerator = &Generator;
        ConnID =
            Manager.CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), Db.Path());
        for (const char *sql :
             {"create table pdept (deptno number(2) constraint pdept_pk primary key, "
              "dname varchar2(14) default 'SALES')",
              "create table pemp (empno number(4) primary key, ename varchar2(10) not null, "
              "deptno number(2) references pdept(deptno))",
              "create table pbonus (ename varchar2(10))",
              "create table \"Mixed Case\" (\"Id\" number primary key, deptno number(2) "
              "references pdept(deptno))"}) {
            Manager.ExecQuery(ConnID, nullptr, QString::fromLatin1(sql));
        }
        RegisterColumnPicker();
        RegisterPickerFrames();
        FreeEditorServices();
        StandardEditorConfig()->Formatter->FormatSQLCharcaseOther = ccLower;
        StandardEditorConfig()->Formatter->FormatSQLIndent = 1;
        for (bool *option :
             {&Sql()->InsertTableAlias, &Sql()->InsertTablePrefix, &Sql()->InsertAutoAlias,
              &Sql()->InsertSchemaName, &Sql()->SmartInsert}) {
            *option = false;
        }
    }
    ~TPickerFixture()
    {
        delete TfrmColumnDialog::Instance();
        TSeam<TColumnPickerSeam>::SetFactory(nullptr);
        SetPickerFramesFactory(nullptr);
        FreeEditorServices();
        SetQueryFactoryConnectionInfo(nullptr);
        OracleScriptGenerator = FSavedGenerator;
        OracleManager = FSavedManager;
    }
    static TSQLEditorConfig *Sql() { return StandardEditorConfig()->SQLEditor.get(); }

    // The editor text with the caret at its end.
    void SetText(const QString &Text)
    {
        Editor.Editor()->setText(Text);
        Editor.Editor()->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    }
    // The picker with prefix, shortcut and smart completion on and the aliases of the tables.
    TfrmColumnDialog *SmartPicker()
    {
        Sql()->InsertTableAlias = true;
        Sql()->InsertTablePrefix = true;
        Sql()->SmartInsert = true;
        TfrmColumnDialog *picker = TfrmColumnDialog::ShowForEditor(&Editor, ConnID, QString());
        picker->TableShortcutList() =
            QStringList{"PEMP=E", "PDEPT=D", "PBONUS=B", "Mixed Case=M"};
        return picker;
    }

    TManagerTestDatabase Db;
    TOracleManager Manager;
    TOracleScriptGenerator Generator;
    TConnID ConnID = NoConnection;
    TfreStandardFileEdit Editor;
    TOracleManagerSeam *FSavedManager = nullptr;
    TScriptGeneratorSeam *FSavedGenerator = nullptr;
};

QStringList Texts(QTreeWidget *list)
{
    QStringList result;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        result.append(list->topLevelItem(i)->text(0));
    }
    return result;
}

QAbstractItemView *TableList(TfrmColumnDialog *picker)
{
    return picker->findChild<QWidget *>("oltMain")->findChild<QAbstractItemView *>("vstMain");
}

QTreeWidget *ColumnList(TfrmColumnDialog *picker)
{
    return picker->findChild<QWidget *>("CurrentBrowser")->findChild<QTreeWidget *>("lvColumns");
}

QStringList TableNames(QAbstractItemView *list)
{
    QStringList result;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        result.append(list->model()->index(row, 0).data().toString());
    }
    return result;
}

QStringList SelectedTableNames(QAbstractItemView *list)
{
    QStringList result;
    for (const QModelIndex &index : list->selectionModel()->selectedRows()) {
        result.append(index.data().toString());
    }
    result.sort();
    return result;
}

// Selects the tables in the object list as clicks with Ctrl would, the first one current.
void SelectTables(QAbstractItemView *list, const QStringList &names)
{
    bool first = true;
    for (const QString &name : names) {
        const QModelIndexList found =
            list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, name, 1,
                                 Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(name));
        list->selectionModel()->setCurrentIndex(
            found.first(), (first ? QItemSelectionModel::ClearAndSelect
                                  : QItemSelectionModel::Select) |
                               QItemSelectionModel::Rows);
        first = false;
    }
}

void SelectColumns(QTreeWidget *list, const QStringList &names)
{
    list->clearSelection();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (names.contains(list->topLevelItem(i)->text(0))) {
            list->topLevelItem(i)->setSelected(true);
        }
    }
}

// Gives the list the focus, as a click would, so the picker writes its kind of names.
void Focus(TfrmColumnDialog *picker, QWidget *list)
{
    picker->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(picker));
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
}

// Non-ASCII text: characters of two UTF-8 bytes and one of four bytes and two UTF-16 units.
const QString Wide = QString::fromUtf8("Größe \U0001D11E");

} // namespace

class tst_TablesColumnsPicker : public QObject
{
    Q_OBJECT
private slots:
    void opens_on_the_word_at_the_caret_in_the_table_browser();
    void describe_shows_the_table_ddl_with_keys_and_defaults();
    void frame_actions_beside_an_editor_are_hidden();
    void identifier_case_data();
    void identifier_case();
    void statement_positions_data();
    void statement_positions();
    void paste_writes_names_for_the_statement_at_the_caret_data();
    void paste_writes_names_for_the_statement_at_the_caret();
    void a_table_after_three_pasted_ones_gets_a_comma_data();
    void a_table_after_three_pasted_ones_gets_a_comma();
    void join_conditions_from_foreign_keys_data();
    void join_conditions_from_foreign_keys();
    void join_conditions_land_after_where_data();
    void join_conditions_land_after_where();
    void names_needing_quotes_are_written_quoted();
    void a_name_no_sql_can_carry_is_refused();
    void a_schema_change_drops_the_cached_keys();
    void keys_of_many_columns_among_checks();
    void keys_select_all_hide_and_close();
    void alias_edits_reach_the_alias_memory_on_close();
};

void tst_TablesColumnsPicker::opens_on_the_word_at_the_caret_in_the_table_browser()
{
    TPickerFixture f;
    f.SetText("select * from pemp");
    f.Editor.SetConnection(f.ConnID);
    f.Editor.ShowColumnDialog();
    TfrmColumnDialog *picker = TfrmColumnDialog::Instance();
    QVERIFY(picker);
    QCOMPARE(picker->windowTitle(),
             QStringLiteral("Tables [") + f.Manager.GetConnDescriptor(f.ConnID) + "]");
    auto *schemas = picker->findChild<QComboBox *>("cbbSchemaList");
    QCOMPARE(schemas->currentText(), QStringLiteral("DEMO"));
    QVERIFY(schemas->findText("PUBLIC") >= 0);
    // The object list of the schema's tables, several selectable; the table browser frame.
    QAbstractItemView *tables = TableList(picker);
    QVERIFY(tables);
    QCOMPARE(tables->selectionMode(), QAbstractItemView::ExtendedSelection);
    for (const char *name : {"PBONUS", "PDEPT", "PEMP"}) {
        QVERIFY(TableNames(tables).contains(QString::fromLatin1(name)));
    }
    QVERIFY(picker->findChild<QWidget *>("CurrentBrowser")->inherits("TfreBrowserTables"));
    // The word at the caret chose the table; the frame shows its columns.
    QCOMPARE(SelectedTableNames(tables), QStringList{"PEMP"});
    QTreeWidget *columns = ColumnList(picker);
    QCOMPARE(columns->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(Texts(columns), (QStringList{"EMPNO", "ENAME", "DEPTNO"}));
    QCOMPARE(picker->Frames()->ShownTable(), QStringLiteral("PEMP"));
    QCOMPARE(picker->Editor(), &f.Editor);

    // Another table clicked shows in the frame.
    SelectTables(tables, {"PDEPT"});
    QCOMPARE(Texts(columns), (QStringList{"DEPTNO", "DNAME"}));

    // A second call reuses the window.
    f.Editor.ShowColumnDialog();
    QCOMPARE(TfrmColumnDialog::Instance(), picker);

    // Closing frees it.
    QPointer<TfrmColumnDialog> guard(picker);
    picker->findChild<QAction *>("acClose")->trigger();
    QTRY_VERIFY(guard.isNull());
    QVERIFY(!TfrmColumnDialog::Instance());
}

void tst_TablesColumnsPicker::describe_shows_the_table_ddl_with_keys_and_defaults()
{
    TPickerFixture f;
    ColumnPicker()->DescribeTable(&f.Editor, f.ConnID, QStringLiteral(" pdept "));
    TfrmColumnDialog *picker = TfrmColumnDialog::Instance();
    QVERIFY(picker);
    QAbstractItemView *tables = TableList(picker);
    QCOMPARE(SelectedTableNames(tables), QStringList{"PDEPT"});
    QCOMPARE(Texts(ColumnList(picker)), (QStringList{"DEPTNO", "DNAME"}));
    QVERIFY(!picker->Frames()->ColumnsPageShown());
    auto *viewer = picker->Frames()->SourceViewer();
    QVERIFY(viewer->isVisibleTo(picker));
    const QString source = viewer->CodeEditor()->text();
    QVERIFY2(source.contains("PDEPT", Qt::CaseInsensitive) &&
                 source.contains("primary key", Qt::CaseInsensitive) &&
                 source.contains("PDEPT_PK", Qt::CaseInsensitive) &&
                 source.contains("default 'SALES'", Qt::CaseInsensitive),
             qPrintable(source));
    // An unknown name changes nothing.
    picker->DescribeTable(QStringLiteral("nosuch"));
    QCOMPARE(SelectedTableNames(tables), QStringList{"PDEPT"});
    // The editor's picker command goes back to the Columns page.
    f.Editor.SetConnection(f.ConnID);
    f.Editor.ShowColumnDialog();
    QVERIFY(picker->Frames()->ColumnsPageShown());
}

void tst_TablesColumnsPicker::frame_actions_beside_an_editor_are_hidden()
{
    TPickerFixture f;
    TfrmColumnDialog *picker = TfrmColumnDialog::ShowForEditor(&f.Editor, f.ConnID, "PEMP");
    auto *frame = picker->findChild<QWidget *>("CurrentBrowser");
    // The frame's toolbar dock is hidden.
    auto *dock = frame->findChild<QWidget *>("dplOracleBrowser");
    if (dock) {
        QVERIFY(!dock->isVisibleTo(picker));
    }
    for (QAction *action : frame->findChildren<QAction *>()) {
        if (action->objectName() == "acDropTable" || action->objectName() == "acMoveTables") {
            QVERIFY(!action->isVisible());
        }
    }
    // The hiding goes by the actions' names, whichever frame holds them.
    QWidget other;
    auto *drop = new QAction("&Drop table", &other);
    drop->setObjectName("acDropTable");
    auto *move = new QAction("&Move tables ...", &other);
    move->setObjectName("acMoveTables");
    auto *truncate = new QAction("&Truncate table", &other);
    truncate->setObjectName("acTruncateTable");
    HidePickerFrameActions(&other);
    QVERIFY(!drop->isVisible());
    QVERIFY(!move->isVisible());
    QVERIFY(truncate->isVisible());
    // A double click on a column writes it instead of opening the alter-column dialog.
    f.SetText("select");
    f.Sql()->SmartInsert = false;
    QTreeWidget *columns = ColumnList(picker);
    SelectColumns(columns, {"ENAME"});
    Focus(picker, columns);
    TDialogScript script;
    emit columns->itemDoubleClicked(columns->topLevelItem(1), 0);
    QCOMPARE(f.Editor.Editor()->text(), QStringLiteral("select ename"));
    QCOMPARE(script.Seen(), QStringList());
}

void tst_TablesColumnsPicker::identifier_case_data()
{
    QTest::addColumn<int>("charCase");
    QTest::addColumn<QString>("expected");
    QTest::newRow("init caps after blank, dot, underscore, dash")
        << int(ccInitCap) << QStringLiteral("Emp_No E.Dept-Id \"MiXed\".Col");
    QTest::newRow("lower") << int(ccLower) << QStringLiteral("emp_no e.dept-id \"MiXed\".col");
    QTest::newRow("upper") << int(ccUpper) << QStringLiteral("EMP_NO E.DEPT-ID \"MiXed\".COL");
    QTest::newRow("as written") << int(ccNone) << QStringLiteral("eMP_no E.dept-ID \"MiXed\".cOL");
}

void tst_TablesColumnsPicker::identifier_case()
{
    QFETCH(int, charCase);
    QFETCH(QString, expected);
    // A name in double quotes keeps its letter case.
    QCOMPARE(TfrmColumnDialog::ApplyIdentifierCase(QStringLiteral("eMP_no E.dept-ID \"MiXed\".cOL"),
                                                   TCharCase(charCase)),
             expected);
}

void tst_TablesColumnsPicker::statement_positions_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("firstColumn");
    QTest::addColumn<int>("caretLine");
    QTest::addColumn<int>("caretColumn");
    QTest::addColumn<int>("caret");
    QTest::newRow("first line") << QStringList{"select x", "from t"} << 0 << 0 << 6 << 6;
    QTest::newRow("a break counts two") << QStringList{"select x", "from t"} << 0 << 1 << 4 << 14;
    QTest::newRow("UTF-16 columns after wide text")
        << QStringList{"select '" + Wide + "'", "from t"} << 0 << 0 << int(Wide.size()) + 9
        << int(Wide.size()) + 9;
    QTest::newRow("a statement from a selection inside its line")
        << QStringList{"select x"} << 4 << 0 << 10 << 6;
    QTest::newRow("a caret below the statement") << QStringList{"select x"} << 0 << 3 << 0 << 8;
}

void tst_TablesColumnsPicker::statement_positions()
{
    QFETCH(QStringList, lines);
    QFETCH(int, firstColumn);
    QFETCH(int, caretLine);
    QFETCH(int, caretColumn);
    QFETCH(int, caret);
    const TPickerStatement statement =
        TPickerStatement::FromLines(lines, firstColumn, caretLine, caretColumn);
    QCOMPARE(statement.Caret, caret);
    QCOMPARE(statement.Text.size(), statement.Original.size());
    // Back from the offset to the editor line and column.
    int line = -1;
    int column = -1;
    statement.LineColumnOf(statement.Caret, line, column);
    QCOMPARE(line, qMin(caretLine, int(lines.size()) - 1));
    QCOMPARE(column, caretLine < lines.size() ? caretColumn
                                              : int(lines.last().size()) + firstColumn);
}

void tst_TablesColumnsPicker::paste_writes_names_for_the_statement_at_the_caret_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns"); // empty: the tables are written
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QString>("written");

    // Each case twice: as written, and with text of non-ASCII characters before the caret (on
    // its line, or where that would change the case, in a statement above it).
    const auto add = [](const char *name, const QString &text, const QString &wideText,
                        const QString &table, const QStringList &columns,
                        const QStringList &tables, const QString &written) {
        QTest::newRow(name) << text << table << columns << tables << written;
        QTest::newRow((QByteArray(name) + " (non-ASCII)").constData())
            << wideText << table << columns << tables << written;
    };
    const QString above = "select '" + Wide + "' from dual;\n\n";
    add("three tables into an empty FROM", "select *\n  from ",
        "select *\n /* " + Wide + " */ from ", "", {}, {"PBONUS", "PDEPT", "PEMP"},
        " pbonus b\n,pdept d\n,pemp e");
    add("a table after one already there", "select *\n  from pdept d",
        "select *\n  from pdept d /* " + Wide + " */", "", {}, {"PEMP"}, ",pemp e");
    add("first columns of a select list", "select", above + "select", "PEMP",
        {"EMPNO", "ENAME"}, {}, " e.empno\n,e.ename");
    add("a column after others", "select e.empno", "select '" + Wide + "' x, e.empno", "PEMP",
        {"ENAME"}, {}, ",e.ename");
    add("a column in WHERE becomes a join condition",
        "select *\n  from pemp e, pdept d\n where ",
        above + "select *\n  from pemp e, pdept d\n /* " + Wide + " */ where ", "PEMP",
        {"DEPTNO"}, {}, "(e.deptno = d.deptno)");
    add("a second condition starts with and",
        "select *\n  from pemp e, pdept d\n where (e.deptno = d.deptno) ",
        "select *\n  from pemp e, pdept d\n where (e.ename <> '" + Wide + "') ", "PEMP",
        {"DEPTNO"}, {}, "and (e.deptno = d.deptno)");
    add("right after = only the name", "select *\n  from pemp e, pdept d\n where d.deptno = ",
        "select *\n  from pemp e, pdept d\n where d.dname = '" + Wide + "' and d.deptno = ",
        "PEMP", {"DEPTNO"}, {}, "e.deptno");
    add("right after = before a parenthesis", "select *\n  from pemp e, pdept d\n where (d.deptno = ",
        "select *\n  from pemp e, pdept d\n where ('" + Wide + "' = d.dname) and (d.deptno = ",
        "PEMP", {"DEPTNO"}, {}, "e.deptno");
    add("INSERT columns carry no prefix and no alias", "insert into pemp (",
        "insert into pemp /* " + Wide + " */ (", "PEMP", {"EMPNO", "ENAME"}, {},
        " empno\n,ename");
    add("INSERT tables on one line without aliases", "insert into ",
        "insert /* " + Wide + " */ into ", "", {}, {"PDEPT", "PEMP"}, " pdept,pemp");
    add("UPDATE columns with their assignment", "update pemp set ",
        "update /* " + Wide + " */ pemp set ", "PEMP", {"ENAME"}, {}, " ename = ");
    add("not analysed: a select list's separators", "delete pemp where",
        "delete pemp /* " + Wide + " */ where", "PEMP", {"EMPNO", "ENAME"}, {},
        " e.empno\n,e.ename");
    add("an ORDER BY list", "select *\n  from pemp e\n where e.deptno = 1\n order by ",
        "select *\n  from pemp e\n where e.ename = '" + Wide + "'\n order by ", "PEMP",
        {"EMPNO", "ENAME"}, {}, " e.empno\n,e.ename");
}

void tst_TablesColumnsPicker::paste_writes_names_for_the_statement_at_the_caret()
{
    QFETCH(QString, text);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, tables);
    QFETCH(QString, written);
    TPickerFixture f;
    f.SetText(text);
    TfrmColumnDialog *picker = f.SmartPicker();
    QAbstractItemView *list = TableList(picker);
    QTreeWidget *columnList = ColumnList(picker);
    if (columns.isEmpty()) {
        SelectTables(list, tables);
        Focus(picker, list);
    } else {
        SelectTables(list, {table});
        SelectColumns(columnList, columns);
        Focus(picker, columnList);
    }
    picker->findChild<QAction *>("acPasteNow")->trigger();
    QCOMPARE(f.Editor.Editor()->text(), text + written);
    // The clipboard keeps what was pasted.
    QCOMPARE(QGuiApplication::clipboard()->text(), written);
}

void tst_TablesColumnsPicker::a_table_after_three_pasted_ones_gets_a_comma_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "select *\n  from ";
    QTest::newRow("non-ASCII") << "select *\n /* " + Wide + " */ from ";
}

void tst_TablesColumnsPicker::a_table_after_three_pasted_ones_gets_a_comma()
{
    QFETCH(QString, text);
    TPickerFixture f;
    f.SetText(text);
    TfrmColumnDialog *picker = f.SmartPicker();
    QAbstractItemView *list = TableList(picker);
    SelectTables(list, {"PBONUS", "PDEPT", "PEMP"});
    Focus(picker, list);
    picker->findChild<QAction *>("acPasteNow")->trigger();
    SelectTables(list, {"Mixed Case"});
    picker->findChild<QAction *>("acPasteNow")->trigger();
    // The first paste ended at the end of its line: the next table follows on it.
    QCOMPARE(f.Editor.Editor()->text(),
             text + " pbonus b\n,pdept d\n,pemp e,\"Mixed Case\" m");
}

void tst_TablesColumnsPicker::join_conditions_from_foreign_keys_data()
{
    QTest::addColumn<QString>("before");
    QTest::newRow("plain") << "";
    QTest::newRow("non-ASCII") << "select '" + Wide + "' from dual;\n\n";
}

void tst_TablesColumnsPicker::join_conditions_from_foreign_keys()
{
    QFETCH(QString, before);
    TPickerFixture f;
    f.SetText(before + "select *\n  from \n where 1 = 1");
    const int line = int(before.count('\n')) + 1;
    f.Editor.Editor()->setCursorPosition(line, 7);
    TfrmColumnDialog *picker = f.SmartPicker();
    bool found = false;
    for (const TForeignKeyInfo &key : picker->ForeignKeys()) {
        if (key.FTable == QLatin1String("PEMP")) {
            QCOMPARE(key.FColumn, QStringLiteral("DEPTNO"));
            QCOMPARE(key.FRefTable, QStringLiteral("PDEPT"));
            QCOMPARE(key.FRefColumn, QStringLiteral("DEPTNO"));
            found = true;
        }
    }
    QVERIFY(found);
    QAbstractItemView *list = TableList(picker);
    SelectTables(list, {"PDEPT", "PEMP"});
    Focus(picker, list);
    {
        TDialogScript script;
        script.Answer(QMessageBox::Yes);
        picker->findChild<QAction *>("acPasteNow")->trigger();
        QCOMPARE(script.Seen(), QStringList{"Add table join statement(s) after \"where\"..."});
    }
    QCOMPARE(f.Editor.Editor()->text(),
             before + "select *\n  from  pdept d\n,pemp e\n where\n (d.deptno = e.deptno) 1 = 1");
    // The caret is back where the paste began.
    int caretLine = 0;
    int caretIndex = 0;
    f.Editor.Editor()->getCursorPosition(&caretLine, &caretIndex);
    QCOMPARE(caretLine, line);
    QCOMPARE(caretIndex, 7);

    // No answers No: nothing more is written.
    f.SetText(before + "select *\n  from \n where 1 = 1");
    f.Editor.Editor()->setCursorPosition(line, 7);
    {
        TDialogScript script;
        script.Answer(QMessageBox::No);
        picker->findChild<QAction *>("acPasteNow")->trigger();
    }
    QCOMPARE(f.Editor.Editor()->text(), before + "select *\n  from  pdept d\n,pemp e\n where 1 = 1");

    // Two tables without a key between them give no conditions.
    f.SetText(before + "select *\n  from \n where 1 = 1");
    f.Editor.Editor()->setCursorPosition(line, 7);
    SelectTables(list, {"PBONUS", "PDEPT"});
    {
        TDialogScript script;
        script.Answer(QMessageBox::Yes);
        picker->findChild<QAction *>("acPasteNow")->trigger();
    }
    QCOMPARE(f.Editor.Editor()->text(),
             before + "select *\n  from  pbonus b\n,pdept d\n where 1 = 1");
    picker->Writer().CollectFromTables(QStringLiteral("PBONUS B, PDEPT D"));
    QCOMPARE(picker->Writer().JoinConditions(), QString());
}

void tst_TablesColumnsPicker::join_conditions_land_after_where_data()
{
    QTest::addColumn<QString>("beforeWhere");
    QTest::newRow("plain") << " ";
    QTest::newRow("accents") << " /* Größe */ ";
    QTest::newRow("a character of two units") << QString::fromUtf8(" /* \U0001D11E */ ");
    QTest::newRow("CR LF line ends") << " /* Straße */ ";
}

void tst_TablesColumnsPicker::join_conditions_land_after_where()
{
    QFETCH(QString, beforeWhere);
    const QString eol =
        QLatin1String(QTest::currentDataTag()) == QLatin1String("CR LF line ends") ? "\r\n" : "\n";
    TPickerFixture f;
    f.SetText("select *" + eol + "  from " + eol + beforeWhere + "where 1 = 1");
    f.Editor.Editor()->setCursorPosition(1, 7);
    TfrmColumnDialog *picker = f.SmartPicker();
    QAbstractItemView *list = TableList(picker);
    SelectTables(list, {"PDEPT", "PEMP"});
    Focus(picker, list);
    TDialogScript script;
    script.Answer(QMessageBox::Yes);
    picker->findChild<QAction *>("acPasteNow")->trigger();
    QCOMPARE(f.Editor.Editor()->text(), "select *" + eol + "  from  pdept d\n,pemp e" + eol +
                                            beforeWhere + "where\n (d.deptno = e.deptno) 1 = 1");
}

void tst_TablesColumnsPicker::names_needing_quotes_are_written_quoted()
{
    TPickerFixture f;
    f.SetText("select *\n  from ");
    TfrmColumnDialog *picker = f.SmartPicker();
    QAbstractItemView *list = TableList(picker);
    SelectTables(list, {"Mixed Case", "PDEPT"});
    Focus(picker, list);
    picker->findChild<QAction *>("acPasteNow")->trigger();
    QCOMPARE(f.Editor.Editor()->text(), "select *\n  from  \"Mixed Case\" m\n,pdept d");

    // The join conditions between them, from the text the statement holds.
    TPickerWriter &writer = picker->Writer();
    writer.CollectFromTables(QStringLiteral("\"Mixed Case\" m, PDEPT d"));
    QCOMPARE(writer.FromTables(), (QStringList{"Mixed Case", "PDEPT"}));
    QCOMPARE(writer.ApplyIdentifierCase(writer.JoinConditions()),
             QStringLiteral("\n (m.deptno = d.deptno)"));
    // A quoted column of the table, without aliases: the table's name is the prefix.
    f.SetText("select");
    f.Editor.Editor()->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    picker->findChild<QCheckBox *>("chkAlias")->click();
    SelectTables(list, {"Mixed Case"});
    QTreeWidget *columns = ColumnList(picker);
    SelectColumns(columns, {"Id"});
    Focus(picker, columns);
    picker->findChild<QAction *>("acPasteNow")->trigger();
    QCOMPARE(f.Editor.Editor()->text(), "select \"Mixed Case\".\"Id\"");
    // The text runs on the engine.
    f.Manager.ExecQuery(f.ConnID, nullptr, f.Editor.Editor()->text() + " from \"Mixed Case\"");
}

namespace
{

// The error boxes shown, kept instead of shown.
class TRecordedErrors : public TTestDialogs
{
public:
    void ShowError(QWidget *, const QString &text) override { Last = text; }
    static inline QString Last;
};

} // namespace

// A table whose name holds a line break would carry the rest of its name into the editor as
// statements of their own: the picker writes nothing and says why.
void tst_TablesColumnsPicker::a_name_no_sql_can_carry_is_refused()
{
    TPickerFixture f;
    TSeam<TDialogManagerSeam>::SetFactory([] { return std::make_unique<TRecordedErrors>(); });
    FreeDialogManager();
    const auto restore = qScopeGuard([] {
        TSeam<TDialogManagerSeam>::SetFactory({});
        FreeDialogManager();
    });
    f.Manager.ExecQuery(f.ConnID, nullptr,
                        QStringLiteral("create table \"BAD\r\nDROP USER VICTIM\" (a number)"));
    f.SetText("select *\n  from ");
    TfrmColumnDialog *picker = f.SmartPicker();
    QAbstractItemView *list = TableList(picker);
    SelectTables(list, {QStringLiteral("BAD\r\nDROP USER VICTIM")});
    Focus(picker, list);
    TRecordedErrors::Last.clear();
    picker->findChild<QAction *>("acPasteNow")->trigger();
    QCOMPARE(f.Editor.Editor()->text(), "select *\n  from ");
    QVERIFY2(TRecordedErrors::Last.contains(QStringLiteral("\"BAD<CR><LF>DROP USER VICTIM\"")),
             qPrintable(TRecordedErrors::Last));
    // Copy leaves the clipboard as it was.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    TRecordedErrors::Last.clear();
    picker->findChild<QAction *>("acCopy")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    QVERIFY(!TRecordedErrors::Last.isEmpty());
}

void tst_TablesColumnsPicker::a_schema_change_drops_the_cached_keys()
{
    TPickerFixture f;
    TfrmColumnDialog *picker = TfrmColumnDialog::ShowForEditor(&f.Editor, f.ConnID, QString());
    const auto keysOf = [picker](const QString &table) {
        int count = 0;
        for (const TForeignKeyInfo &key : picker->ForeignKeys()) {
            count += key.FTable == table ? 1 : 0;
        }
        return count;
    };
    QCOMPARE(keysOf("PBONUS"), 0);
    QVERIFY(picker->Writer().ForeignKeysLoaded());
    // A key added later is not seen while the cache holds.
    f.Manager.ExecQuery(f.ConnID, nullptr,
                        "create table pbonus2 (deptno number(2) references pdept (deptno))");
    QCOMPARE(keysOf("PBONUS2"), 0);
    auto *schemas = picker->findChild<QComboBox *>("cbbSchemaList");
    schemas->setCurrentIndex(schemas->findText("PUBLIC"));
    QVERIFY(!picker->Writer().ForeignKeysLoaded());
    QVERIFY(picker->ForeignKeys().empty());
    QVERIFY(TableNames(TableList(picker)).isEmpty() ||
            !TableNames(TableList(picker)).contains("PEMP"));
    schemas->setCurrentIndex(schemas->findText("DEMO"));
    QVERIFY(!picker->Writer().ForeignKeysLoaded());
    QCOMPARE(keysOf("PBONUS2"), 1);
    QVERIFY(TableNames(TableList(picker)).contains("PEMP"));
}

// Every column of a foreign key is loaded, in key order (not the names' order), with its parent's
// key columns, while the same tables carry checks and NOT NULL columns (constraints whose columns
// have no position).
void tst_TablesColumnsPicker::keys_of_many_columns_among_checks()
{
    TPickerFixture f;
    for (const char *sql :
         {"create table pyear (yr number(4) not null check (yr > 1900), mon number(2) not null, "
          "label varchar2(10) not null, constraint pyear_pk primary key (yr, mon), "
          "constraint pyear_label_ck check (label <> 'x'))",
          "create table psale (id number primary key, amount number not null check (amount > 0), "
          "s_yr number(4) not null, s_mon number(2), "
          "constraint psale_month_fk foreign key (s_yr, s_mon) references pyear (yr, mon))"}) {
        f.Manager.ExecQuery(f.ConnID, nullptr, QString::fromLatin1(sql));
    }
    TfrmColumnDialog *picker = TfrmColumnDialog::ShowForEditor(&f.Editor, f.ConnID, QString());
    QStringList keys;
    for (const TForeignKeyInfo &key : picker->ForeignKeys()) {
        keys << key.FTable + '.' + key.FColumn + " -> " + key.FRefTable + " (" + key.FRefColumn + ')';
    }
    QCOMPARE(keys, (QStringList{"EMP.DEPTNO -> DEPT (DEPTNO)", "EMP.MGR -> EMP (EMPNO)",
                                "Mixed Case.DEPTNO -> PDEPT (DEPTNO)", "PEMP.DEPTNO -> PDEPT (DEPTNO)",
                                "PROJECT.DEPTNO -> DEPT (DEPTNO)", "PSALE.S_YR -> PYEAR (YR,MON)",
                                "PSALE.S_MON -> PYEAR (YR,MON)"}));
}

void tst_TablesColumnsPicker::keys_select_all_hide_and_close()
{
    TPickerFixture f;
    f.SetText("select");
    TfrmColumnDialog *picker = TfrmColumnDialog::ShowForEditor(&f.Editor, f.ConnID, "PEMP");
    QTreeWidget *columns = ColumnList(picker);
    Focus(picker, columns);
    QVERIFY(picker->findChild<QAction *>("acSelectAll")->isEnabled());
    QTest::keyClick(columns, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(columns->selectedItems().size(), 3);
    // Select all is a matter of the column list.
    Focus(picker, TableList(picker));
    QVERIFY(!picker->findChild<QAction *>("acSelectAll")->isEnabled());

    // Ctrl+T minimizes the window and gives the editor the focus; again, it comes back.
    f.Editor.show();
    QTest::keyClick(TableList(picker), Qt::Key_T, Qt::ControlModifier);
    QTRY_VERIFY(picker->isMinimized());
    picker->findChild<QAction *>("acHide")->trigger();
    QTRY_VERIFY(!picker->isMinimized());

    // Ctrl+C copies the names in the list that has the focus, not the list's own caption.
    Focus(picker, TableList(picker));
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(TableList(picker), Qt::Key_C, Qt::ControlModifier);
    // (indented by two blanks until a paste reads the formatter's indent)
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("   pemp"));

    // Esc closes and frees it.
    QPointer<TfrmColumnDialog> guard(picker);
    QTest::keyClick(TableList(picker), Qt::Key_Escape);
    QTRY_VERIFY(guard.isNull());
    QVERIFY(!TfrmColumnDialog::Instance());
}

void tst_TablesColumnsPicker::alias_edits_reach_the_alias_memory_on_close()
{
    TPickerFixture f;
    TfrmColumnDialog *picker =
        TfrmColumnDialog::ShowForEditor(&f.Editor, f.ConnID, QStringLiteral("pdept"));
    picker->TableShortcutList().clear();
    auto *alias = picker->findChild<QCheckBox *>("chkAlias");
    alias->click();
    auto *edit = picker->findChild<QLineEdit *>("edtTableAlias");
    // A table without an alias gets the variant-0 alias, in the box and in the list.
    QCOMPARE(edit->text(), MakeTableAlias(QStringLiteral("PDEPT"), 0));
    QVERIFY(picker->TableShortcutList().contains("PDEPT=" + edit->text()));
    edit->clear();
    QTest::keyClicks(edit, "dp");
    QCOMPARE(edit->text(), QStringLiteral("DP"));
    QVERIFY(picker->TableShortcutList().contains("PDEPT=DP"));
    picker->close();
    QVERIFY(ShortcutManager()->GloShortcutList().contains("PDEPT=DP"));
    QVERIFY(f.Sql()->InsertTableAlias); // the check boxes go back to the settings
    ShortcutManager()->GloShortcutList().clear();
}

BRENVO_TEST(tst_TablesColumnsPicker)
#include "tst_TablesColumnsPicker.moc"
