#include "TestRegistry.h"

#include "../oracle/OracleManagerTestUtil.h"
#include "DialogScript.h"

#include "core/ConfigManager.h"
#include "dac/OraDriver.h"
#include "editors/EditorServices.h"
#include "editors/EditorSettings.h"
#include "editors/FileEditorFrame.h"
#include "editors/TableAliases.h"
#include "editors/TablesColumnsPicker.h"
#include "language/BasicSqlViewer.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace
{

// A fresh database with two related tables, an Oracle manager logged in as DEMO, and the picker
// installed behind the editors.
class TPickerFixture
{
public:
    TPickerFixture()
    {
        Manager.SetWaitWindowDelay(600000);
        SetQueryFactoryConnectionInfo(&Manager);
        FSavedManager = OracleManager;
        OracleManager = &Manager;
        ConnID =
            Manager.CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), Db.Path());
        for (const char *sql :
             {"create table pdept (deptno number(2) primary key, dname varchar2(14))",
              "create table pemp (empno number(4) primary key, ename varchar2(10) not null, "
              "deptno number(2) references pdept(deptno))",
              "create table pbonus (ename varchar2(10))"}) {
            Manager.ExecQuery(ConnID, nullptr, QString::fromLatin1(sql));
        }
        RegisterColumnPicker();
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
        FreeEditorServices();
        SetQueryFactoryConnectionInfo(nullptr);
        OracleManager = FSavedManager;
    }
    static TSQLEditorConfig *Sql() { return StandardEditorConfig()->SQLEditor.get(); }

    // The editor text with the caret at its end.
    void SetText(const QString &Text)
    {
        Editor.Editor()->setText(Text);
        Editor.Editor()->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    }

    TManagerTestDatabase Db;
    TOracleManager Manager;
    TConnID ConnID = NoConnection;
    TfreStandardFileEdit Editor;
    TOracleManagerSeam *FSavedManager = nullptr;
};

QStringList Texts(QTreeWidget *list)
{
    QStringList result;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        result.append(list->topLevelItem(i)->text(0));
    }
    return result;
}

void Select(QTreeWidget *list, const QStringList &names)
{
    list->clearSelection();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (names.contains(list->topLevelItem(i)->text(0))) {
            list->topLevelItem(i)->setSelected(true);
        }
    }
}

// Gives the list the focus, as a click would, so the picker writes its kind of names.
void Focus(TfrmColumnDialog *picker, QTreeWidget *list)
{
    picker->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(picker));
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
}

} // namespace

class tst_TablesColumnsPicker : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void opens_on_the_word_at_the_caret_and_lists_columns();
    void describe_shows_the_table_source();
    void identifier_case_data();
    void identifier_case();
    void paste_writes_names_for_the_statement_at_the_caret_data();
    void paste_writes_names_for_the_statement_at_the_caret();
    void join_conditions_from_foreign_keys();
    void join_conditions_land_after_where_data();
    void join_conditions_land_after_where();
    void alias_edits_reach_the_alias_memory_on_close();
};

void tst_TablesColumnsPicker::init()
{
}

void tst_TablesColumnsPicker::opens_on_the_word_at_the_caret_and_lists_columns()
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
    auto *tables = picker->findChild<QTreeWidget *>("vstMain");
    for (const char *name : {"PBONUS", "PDEPT", "PEMP"}) {
        QVERIFY(Texts(tables).contains(QString::fromLatin1(name)));
    }
    // The word at the caret chose the table; its columns show.
    QCOMPARE(tables->selectedItems().value(0)->text(0), QStringLiteral("PEMP"));
    auto *columns = picker->findChild<QTreeWidget *>("lvColumns");
    QCOMPARE(Texts(columns), (QStringList{"EMPNO", "ENAME", "DEPTNO"}));
    QCOMPARE(columns->topLevelItem(1)->text(2), QStringLiteral("NOT NULL"));
    QCOMPARE(picker->Editor(), &f.Editor);

    // A second call reuses the window.
    f.Editor.ShowColumnDialog();
    QCOMPARE(TfrmColumnDialog::Instance(), picker);

    // Closing frees it.
    QPointer<TfrmColumnDialog> guard(picker);
    picker->findChild<QAction *>("acClose")->trigger();
    QTRY_VERIFY(guard.isNull());
    QVERIFY(!TfrmColumnDialog::Instance());
}

void tst_TablesColumnsPicker::describe_shows_the_table_source()
{
    TPickerFixture f;
    ColumnPicker()->DescribeTable(&f.Editor, f.ConnID, QStringLiteral(" pdept "));
    TfrmColumnDialog *picker = TfrmColumnDialog::Instance();
    QVERIFY(picker);
    auto *tables = picker->findChild<QTreeWidget *>("vstMain");
    QCOMPARE(tables->selectedItems().size(), 1);
    QCOMPARE(tables->selectedItems().value(0)->text(0), QStringLiteral("PDEPT"));
    QCOMPARE(Texts(picker->findChild<QTreeWidget *>("lvColumns")),
             (QStringList{"DEPTNO", "DNAME"}));
    auto *pages = picker->findChild<QTabWidget *>("pclBrowser");
    QCOMPARE(pages->tabText(pages->currentIndex()), QStringLiteral("Source"));
    const QString source =
        picker->findChild<TfreBasicSqlViewer *>("SourceViewer")->CodeEditor()->text();
    QVERIFY2(source.contains("create table DEMO.PDEPT") && source.contains("DNAME VARCHAR2(14)"),
             qPrintable(source));
    // An unknown name changes nothing.
    picker->DescribeTable(QStringLiteral("nosuch"));
    QCOMPARE(tables->selectedItems().value(0)->text(0), QStringLiteral("PDEPT"));
}

void tst_TablesColumnsPicker::identifier_case_data()
{
    QTest::addColumn<int>("charCase");
    QTest::addColumn<QString>("expected");
    QTest::newRow("init caps after blank, dot, underscore, dash")
        << int(ccInitCap) << QStringLiteral("Emp_No E.Dept-Id");
    QTest::newRow("lower") << int(ccLower) << QStringLiteral("emp_no e.dept-id");
    QTest::newRow("upper") << int(ccUpper) << QStringLiteral("EMP_NO E.DEPT-ID");
    QTest::newRow("as written") << int(ccNone) << QStringLiteral("eMP_no E.dept-ID");
}

void tst_TablesColumnsPicker::identifier_case()
{
    QFETCH(int, charCase);
    QFETCH(QString, expected);
    QCOMPARE(TfrmColumnDialog::ApplyIdentifierCase(QStringLiteral("eMP_no E.dept-ID"),
                                                   TCharCase(charCase)),
             expected);
}

void tst_TablesColumnsPicker::paste_writes_names_for_the_statement_at_the_caret_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns"); // empty: the tables are written
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QString>("written");

    QTest::newRow("three tables into an empty FROM")
        << "select *\n  from "
        << "" << QStringList{} << QStringList{"PBONUS", "PDEPT", "PEMP"}
        << " pbonus b\n,pdept d\n,pemp e";
    QTest::newRow("a table after one already there")
        << "select *\n  from pdept d"
        << "" << QStringList{} << QStringList{"PEMP"} << ",pemp e";
    QTest::newRow("first columns of a select list")
        << "select"
        << "PEMP" << QStringList{"EMPNO", "ENAME"} << QStringList{} << " e.empno\n,e.ename";
    QTest::newRow("a column after others")
        << "select e.empno"
        << "PEMP" << QStringList{"ENAME"} << QStringList{} << ",e.ename";
    QTest::newRow("a column in WHERE becomes a join condition")
        << "select *\n  from pemp e, pdept d\n where "
        << "PEMP" << QStringList{"DEPTNO"} << QStringList{} << "(e.deptno = d.deptno)";
    QTest::newRow("a second condition starts with and")
        << "select *\n  from pemp e, pdept d\n where (e.deptno = d.deptno) "
        << "PEMP" << QStringList{"DEPTNO"} << QStringList{} << "and (e.deptno = d.deptno)";
    QTest::newRow("right after = only the name")
        << "select *\n  from pemp e, pdept d\n where d.deptno = "
        << "PEMP" << QStringList{"DEPTNO"} << QStringList{} << "e.deptno";
    QTest::newRow("INSERT columns carry no prefix")
        << "insert into pemp ("
        << "PEMP" << QStringList{"EMPNO", "ENAME"} << QStringList{} << " empno\n,ename";
    // The caret and the rest of its line after text whose characters take more than one byte,
    // or two UTF-16 units.
    QTest::newRow("a column after accents")
        << "select 'Ärger über'"
        << "PEMP" << QStringList{"ENAME"} << QStringList{} << ",e.ename";
    QTest::newRow("a column after a character of two units")
        << QString::fromUtf8("select '\U0001D11E\U0001D11E'")
        << "PEMP" << QStringList{"ENAME"} << QStringList{} << ",e.ename";
    QTest::newRow("right after = behind accents on the line")
        << "select *\n  from pemp e, pdept d\n where d.dname = 'Ärger über' and d.deptno = "
        << "PEMP" << QStringList{"DEPTNO"} << QStringList{} << "e.deptno";
    QTest::newRow("right after = behind characters of two units")
        << QString::fromUtf8("select *\n  from pemp e, pdept d\n where d.dname = "
                             "'\U0001D11E\U0001D11E' and d.deptno = ")
        << "PEMP" << QStringList{"DEPTNO"} << QStringList{} << "e.deptno";
    QTest::newRow("not analysed: a select list's separators")
        << "delete pemp where"
        << "PEMP" << QStringList{"EMPNO", "ENAME"} << QStringList{} << " e.empno\n,e.ename";
}

void tst_TablesColumnsPicker::paste_writes_names_for_the_statement_at_the_caret()
{
    QFETCH(QString, text);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, tables);
    QFETCH(QString, written);
    TPickerFixture f;
    f.Sql()->InsertTableAlias = true;
    f.Sql()->InsertTablePrefix = true;
    f.Sql()->SmartInsert = true;
    f.SetText(text);
    TfrmColumnDialog *picker = TfrmColumnDialog::ShowForEditor(&f.Editor, f.ConnID, QString());
    picker->TableShortcutList() = QStringList{"PEMP=E", "PDEPT=D", "PBONUS=B"};
    auto *list = picker->findChild<QTreeWidget *>("vstMain");
    auto *columnList = picker->findChild<QTreeWidget *>("lvColumns");
    if (columns.isEmpty()) {
        Select(list, tables);
        Focus(picker, list);
    } else {
        Select(list, {table});
        Select(columnList, columns);
        Focus(picker, columnList);
    }
    picker->findChild<QAction *>("acPasteNow")->trigger();
    QCOMPARE(f.Editor.Editor()->text(), text + written);
}

void tst_TablesColumnsPicker::join_conditions_from_foreign_keys()
{
    TPickerFixture f;
    f.Sql()->InsertTableAlias = true;
    f.Sql()->InsertTablePrefix = true;
    f.Sql()->SmartInsert = true;
    f.SetText("select *\n  from \n where 1 = 1");
    f.Editor.Editor()->setCursorPosition(1, 7);
    TfrmColumnDialog *picker = TfrmColumnDialog::ShowForEditor(&f.Editor, f.ConnID, QString());
    picker->TableShortcutList() = QStringList{"PEMP=E", "PDEPT=D", "PBONUS=B"};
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
    auto *list = picker->findChild<QTreeWidget *>("vstMain");
    Select(list, {"PDEPT", "PEMP"});
    Focus(picker, list);
    TDialogScript script;
    script.Answer(QMessageBox::Yes);
    picker->findChild<QAction *>("acPasteNow")->trigger();
    QCOMPARE(script.Seen(), QStringList{"Add table join statement(s) after \"where\"..."});
    QCOMPARE(
        f.Editor.Editor()->text(),
        QStringLiteral("select *\n  from  pdept d\n,pemp e\n where\n (d.deptno = e.deptno) 1 = 1"));

    // Two tables without a key between them give no conditions.
    f.SetText("select *\n  from \n where 1 = 1");
    f.Editor.Editor()->setCursorPosition(1, 7);
    Select(list, {"PBONUS", "PDEPT"});
    TDialogScript again;
    again.Answer(QMessageBox::Yes);
    picker->findChild<QAction *>("acPasteNow")->trigger();
    QCOMPARE(f.Editor.Editor()->text(),
             QStringLiteral("select *\n  from  pbonus b\n,pdept d\n where 1 = 1"));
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
    f.Sql()->InsertTableAlias = true;
    f.Sql()->InsertTablePrefix = true;
    f.Sql()->SmartInsert = true;
    f.SetText("select *" + eol + "  from " + eol + beforeWhere + "where 1 = 1");
    f.Editor.Editor()->setCursorPosition(1, 7);
    TfrmColumnDialog *picker = TfrmColumnDialog::ShowForEditor(&f.Editor, f.ConnID, QString());
    picker->TableShortcutList() = QStringList{"PEMP=E", "PDEPT=D", "PBONUS=B"};
    auto *list = picker->findChild<QTreeWidget *>("vstMain");
    Select(list, {"PDEPT", "PEMP"});
    Focus(picker, list);
    TDialogScript script;
    script.Answer(QMessageBox::Yes);
    picker->findChild<QAction *>("acPasteNow")->trigger();
    QCOMPARE(f.Editor.Editor()->text(), "select *" + eol + "  from  pdept d\n,pemp e" + eol +
                                            beforeWhere + "where\n (d.deptno = e.deptno) 1 = 1");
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
    QVERIFY(!edit->text().isEmpty()); // a made-up alias for a table without one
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
