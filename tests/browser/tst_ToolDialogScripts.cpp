#include "TestRegistry.h"

#include "ToolDialogTestUtil.h"

#include "browser/ColumnSelector.h"
#include "browser/ToolColumnDialogs.h"
#include "browser/ToolConstraintDialog.h"
#include "browser/ToolIndexDialogs.h"
#include "browser/ToolObjectDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

namespace
{

// DEMO's objects the scripts are written for, beside the demo schema's DEPT, EMP and PROJECT.
void MakeSchema(TToolFixture &f)
{
    f.Exec(QStringLiteral("create table t (a number, b number, c varchar2(10))"));
    f.Exec(QStringLiteral("create index t_a on t (a)"));
    f.Exec(QStringLiteral("create bitmap index t_b on t (b)"));
}

// The values of a one-column query, one a line, each in Line's %1.
QString EachRow(TToolFixture &f, const QString &Query, const QString &Line)
{
    QStringList lines;
    auto ds = f.Open(Query);
    while (!ds->Eof()) {
        lines << Line.arg(ds->Fields(0).AsString());
        ds->Next();
    }
    return lines.join(QLatin1Char('\n'));
}

void Check(TfreColumnSelector *Selector, const QStringList &Columns)
{
    for (int i = 0; i < Selector->clxColumns->count(); ++i) {
        QListWidgetItem *item = Selector->clxColumns->item(i);
        item->setCheckState(Columns.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
    }
}

void Choose(QComboBox *Combo, const QString &Text)
{
    const int index = Combo->findText(Text);
    QVERIFY2(index >= 0 || Text.isEmpty(), qPrintable(Text));
    Combo->setCurrentIndex(index);
}

} // namespace

class tst_ToolDialogScripts : public QObject
{
    Q_OBJECT
private slots:
    void new_index_data();
    void new_index();
    void column_selector_moves_only_a_selected_item();
    void move_indexes_and_tables_data();
    void move_indexes_and_tables();
    void analyze_data();
    void analyze();
    void data_type_text_data();
    void data_type_text();
    void new_column_data();
    void new_column();
    void alter_column_writes_only_changes_data();
    void alter_column_writes_only_changes();
    void alter_column_keeps_the_whole_type_data();
    void alter_column_keeps_the_whole_type();
    void new_constraint_data();
    void new_constraint();
    void no_state_before_server_8_1();
    void table_comment_doubles_apostrophes();
    void grant_data();
    void grant();
    void dialogs_opened_on_a_missing_object_choose_none();
    void drop_objects_keep_their_kinds();
    void recompile_data();
    void recompile();
    void synonym_data();
    void synonym();
};

// ---------------------------------------------------------------------------------------------
// Index, move, analyze

void tst_ToolDialogScripts::new_index_data()
{
    QTest::addColumn<bool>("unique");
    QTest::addColumn<bool>("bitmap");
    QTest::addColumn<bool>("lower");
    QTest::addColumn<QString>("expected");
    QTest::newRow("unique bitmap, B above A")
        << true << true << false
        << "CREATE UNIQUE BITMAP INDEX X\n  ON DEMO.T (B, A)\n  TABLESPACE USERS;";
    QTest::newRow("plain") << false << false << false
                           << "CREATE INDEX X\n  ON DEMO.T (B, A)\n  TABLESPACE USERS;";
    QTest::newRow("unique, lower case") << true << false << true
                                        << "create unique index X\n  on DEMO.T (B, A)\n  tablespace USERS;";
}

void tst_ToolDialogScripts::new_index()
{
    QFETCH(bool, unique);
    QFETCH(bool, bitmap);
    QFETCH(bool, lower);
    QFETCH(QString, expected);
    TToolFixture f;
    MakeSchema(f);
    TKeywordCase keywordCase(lower ? ccLower : ccUpper);
    TfrmToolNewIndex dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), QStringLiteral("T"));
    QVERIFY(!dialog.cbbTableOwner->isEnabled());
    QVERIFY(!dialog.cbbTableName->isEnabled());
    QCOMPARE(dialog.cbbTableName->currentText(), QString("T"));
    dialog.edtIndexName->setText(QStringLiteral("x"));
    dialog.cbxUnique->setChecked(unique);
    dialog.cbxBitmap->setChecked(bitmap);
    Check(dialog.ColumnSelector, {"A", "B"});
    dialog.ColumnSelector->clxColumns->setCurrentRow(1);
    dialog.ColumnSelector->sbnUp->click();
    dialog.SelectTablespace(QStringLiteral("USERS"));
    QCOMPARE(ScriptText(dialog), expected);
}

void tst_ToolDialogScripts::column_selector_moves_only_a_selected_item()
{
    TfreColumnSelector selector;
    selector.SetColumns({"A", "B", "C"});
    auto order = [&] {
        QStringList names;
        for (int i = 0; i < selector.clxColumns->count(); ++i) {
            names << selector.clxColumns->item(i)->text();
        }
        return names.join(QString());
    };
    selector.sbnUp->click();
    selector.sbnDown->click();
    QCOMPARE(order(), QString("ABC"));
    selector.clxColumns->setCurrentRow(0);
    selector.sbnUp->click();
    QCOMPARE(order(), QString("ABC"));
    selector.sbnDown->click();
    QCOMPARE(order(), QString("BAC"));
    QCOMPARE(selector.clxColumns->currentItem()->text(), QString("A"));
    selector.clxColumns->setCurrentRow(2);
    selector.sbnDown->click();
    QCOMPARE(order(), QString("BAC"));
    Check(&selector, {"C", "B"});
    QCOMPARE(selector.SelectedColumns(), (QStringList{"B", "C"}));
}

void tst_ToolDialogScripts::move_indexes_and_tables_data()
{
    QTest::addColumn<bool>("indexes");
    QTest::addColumn<bool>("wholeTablespace");
    QTest::addColumn<bool>("lower");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one index") << true << false << false
                               << "ALTER INDEX DEMO.T_A\nREBUILD\nTABLESPACE USERS;";
    // Every index of the tablespace but the bitmap index T_B.
    QTest::newRow("indexes of a tablespace") << true << true << false << "";
    QTest::newRow("one table, lower case") << false << false << true
                                           << "alter table DEMO.T\nmove tablespace USERS;";
    QTest::newRow("tables of a tablespace") << false << true << false << "";
}

void tst_ToolDialogScripts::move_indexes_and_tables()
{
    QFETCH(bool, indexes);
    QFETCH(bool, wholeTablespace);
    QFETCH(bool, lower);
    QFETCH(QString, expected);
    TToolFixture f;
    MakeSchema(f);
    TKeywordCase keywordCase(lower ? ccLower : ccUpper);
    std::unique_ptr<TfrmToolMoveObjects> dialog;
    if (indexes) {
        dialog = std::make_unique<TfrmToolIndexesMove>(nullptr, f.ConnID, QStringLiteral("DEMO"),
                                                       QStringLiteral("T_A"));
        QCOMPARE(dialog->cbbObject->objectName(), QString("cbbIndex"));
        QVERIFY(dialog->cbbObject->findText(QStringLiteral("T_B")) < 0);
    } else {
        dialog = std::make_unique<TfrmToolTablesMove>(nullptr, f.ConnID, QStringLiteral("DEMO"),
                                                      QStringLiteral("T"));
        QCOMPARE(dialog->cbbObject->objectName(), QString("cbbTable"));
    }
    // Opened for an object, the target is that object's tablespace.
    QCOMPARE(dialog->cbbToTablespace->currentText(), QString("USERS"));
    if (wholeTablespace) {
        dialog->rbTablespace->setChecked(true);
        QVERIFY(!dialog->cbbObject->isEnabled());
        Choose(dialog->cbbFromTablespace, QStringLiteral("USERS"));
        expected = indexes
                       ? EachRow(f, "select index_name from user_indexes where index_type <> 'BITMAP' "
                                    "and tablespace_name = 'USERS' order by 1",
                                 "ALTER INDEX DEMO.%1\nREBUILD\nTABLESPACE USERS;")
                       : EachRow(f, "select table_name from user_tables where tablespace_name = 'USERS' "
                                    "order by 1",
                                 "ALTER TABLE DEMO.%1\nMOVE TABLESPACE USERS;");
        QVERIFY(expected.contains("DEMO.T\n") || expected.contains("DEMO.T_A\n"));
        QVERIFY(!expected.contains("T_B"));
    }
    QCOMPARE(ScriptText(*dialog), expected);
    dialog->cbbToTablespace->setCurrentIndex(-1);
    QVERIFY_THROWS_EXCEPTION(EToolDialogError, dialog->BuildScript());
}

void tst_ToolDialogScripts::analyze_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("forClause");
    QTest::addColumn<QString>("into");
    QTest::addColumn<bool>("option");
    QTest::addColumn<bool>("lower");
    QTest::addColumn<QString>("expected");
    QTest::newRow("estimate") << 0 << 0 << "" << false << false
                              << "ANALYZE TABLE DEMO.T\n  ESTIMATE STATISTICS\n/";
    QTest::newRow("estimate for table") << 0 << 1 << "" << false << false
                                        << "ANALYZE TABLE DEMO.T\n  ESTIMATE STATISTICS\n  FOR TABLE;";
    QTest::newRow("compute for all indexed columns, lower")
        << 1 << 3 << "" << false << true
        << "analyze table DEMO.T\n  compute statistics\n  for all indexed columns;";
    QTest::newRow("delete") << 2 << 0 << "" << false << false
                            << "ANALYZE TABLE DEMO.T\n  DELETE STATISTICS\n/";
    QTest::newRow("list chained rows") << 3 << 0 << "" << false << false
                                       << "ANALYZE TABLE DEMO.T\n  LIST CHAINED ROWS\n/";
    QTest::newRow("list chained rows into") << 3 << 0 << "chained_rows" << false << false
                                            << "ANALYZE TABLE DEMO.T\n  LIST CHAINED ROWS\n  INTO CHAINED_ROWS;";
    QTest::newRow("validate ref update") << 4 << 0 << "" << true << false
                                         << "ANALYZE TABLE DEMO.T\n  VALIDATE REF UPDATE\n  SET DANGLING TO NULL;";
    QTest::newRow("validate ref update, no dangling")
        << 4 << 0 << "" << false << false << "ANALYZE TABLE DEMO.T\n  VALIDATE REF UPDATE\n/";
    QTest::newRow("validate structure cascade into")
        << 5 << 0 << "\"Invalid Rows\"" << true << false
        << "ANALYZE TABLE DEMO.T\n  VALIDATE STRUCTURE\n  CASCADE\n  INTO \"Invalid Rows\"\n/";
}

void tst_ToolDialogScripts::analyze()
{
    QFETCH(int, action);
    QFETCH(int, forClause);
    QFETCH(QString, into);
    QFETCH(bool, option);
    QFETCH(bool, lower);
    QFETCH(QString, expected);
    TToolFixture f;
    MakeSchema(f);
    TKeywordCase keywordCase(lower ? ccLower : ccUpper);
    TfrmToolAnalyze dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), QStringLiteral("T"));
    QVERIFY(dialog.rbnAnalyzeThisTable->isChecked());
    dialog.cbbAction->setCurrentIndex(action);
    QCOMPARE(dialog.pcParams->currentIndex(), action);
    if (action == 0) {
        dialog.EstimateFor[forClause]->setChecked(true);
    } else if (action == 1) {
        dialog.ComputeFor[forClause]->setChecked(true);
    }
    dialog.edtChainedRowTable->setText(into);
    dialog.edtValStrucTable->setText(into);
    dialog.chkSetDanglingToNull->setChecked(option);
    dialog.chkValStrucCascade->setChecked(option);
    QCOMPARE(ScriptText(dialog), expected);

    // Every table of the schema gets the same lines.
    dialog.rbnAnalyzeAllTables->setChecked(true);
    QString each = expected;
    each.replace(QStringLiteral("DEMO.T\n"), QStringLiteral("DEMO.%1\n"));
    QCOMPARE(ScriptText(dialog), EachRow(f, "select table_name from user_tables order by 1", each));
}

// ---------------------------------------------------------------------------------------------
// Columns, constraints, comments

void tst_ToolDialogScripts::data_type_text_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("sizeType");
    QTest::addColumn<QString>("expected");
    QTest::newRow("number") << "NUMBER" << 10 << 2 << "" << "NUMBER(10, 2)";
    QTest::newRow("number without precision") << "NUMBER" << 0 << 0 << "" << "NUMBER";
    QTest::newRow("varchar2 char") << "VARCHAR2" << 30 << 0 << "CHAR" << "VARCHAR2(30 CHAR)";
    QTest::newRow("char no size type") << "CHAR" << 1 << 0 << "" << "CHAR(1)";
    QTest::newRow("nvarchar2") << "NVARCHAR2" << 40 << 0 << "CHAR" << "NVARCHAR2(40)";
    QTest::newRow("interval day to second (6)") << "INTERVAL DAY TO SECOND" << 0 << 6 << ""
                                                << "INTERVAL DAY TO SECOND (6)";
    QTest::newRow("interval day (3) to second (2)") << "INTERVAL DAY TO SECOND" << 3 << 2 << ""
                                                    << "INTERVAL DAY (3) TO SECOND (2)";
    QTest::newRow("interval year (4)") << "INTERVAL YEAR TO MONTH" << 0 << 4 << ""
                                       << "INTERVAL YEAR (4) TO MONTH";
    QTest::newRow("interval year") << "INTERVAL YEAR TO MONTH" << 0 << 0 << ""
                                   << "INTERVAL YEAR TO MONTH";
    QTest::newRow("timestamp(3)") << "TIMESTAMP" << 0 << 3 << "" << "TIMESTAMP(3)";
    QTest::newRow("timestamp with time zone")
        << "TIMESTAMP WITH TIME ZONE" << 0 << 6 << "" << "TIMESTAMP (6) WITH TIME ZONE";
    QTest::newRow("timestamp with local time zone, scale 0")
        << "TIMESTAMP WITH LOCAL TIME ZONE" << 0 << 0 << "" << "TIMESTAMP WITH LOCAL TIME ZONE";
    QTest::newRow("raw takes its size") << "RAW" << 16 << 0 << "" << "RAW(16)";
    QTest::newRow("long raw") << "LONG RAW" << 1 << 0 << "" << "LONG RAW";
    QTest::newRow("identity") << "IDENTITY" << 10 << 0 << ""
                              << "NUMBER(10) GENERATED BY DEFAULT AS IDENTITY";
    QTest::newRow("identity with scale") << "IDENTITY" << 12 << 2 << ""
                                         << "NUMBER(12, 2) GENERATED BY DEFAULT AS IDENTITY";
    QTest::newRow("identity without size") << "IDENTITY" << 0 << 0 << ""
                                           << "NUMBER GENERATED BY DEFAULT AS IDENTITY";
    QTest::newRow("date") << "DATE" << 5 << 5 << "BYTE" << "DATE";
}

void tst_ToolDialogScripts::data_type_text()
{
    QFETCH(QString, type);
    QFETCH(int, size);
    QFETCH(int, scale);
    QFETCH(QString, sizeType);
    QFETCH(QString, expected);
    {
        TKeywordCase upper(ccUpper);
        QCOMPARE(TfrmToolColumn::BuildDataTypeText(type, size, scale, sizeType), expected);
    }
    TKeywordCase lower(ccLower);
    QCOMPARE(TfrmToolColumn::BuildDataTypeText(type, size, scale, sizeType), expected.toLower());
}

void tst_ToolDialogScripts::new_column_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("sizeType");
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<bool>("notNull");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<bool>("lower");
    QTest::addColumn<QString>("expected");
    QTest::newRow("varchar2 with default") << "name" << "VARCHAR2" << 30 << "CHAR" << "'x'" << false
                                           << "" << false
                                           << "ALTER TABLE DEMO.T ADD (\n  NAME VARCHAR2(30 CHAR) DEFAULT 'x' NULL\n);";
    QTest::newRow("lower case, mandatory, comment")
        << "name" << "VARCHAR2" << 30 << "CHAR" << "'x'" << true << "the user's name" << true
        << "alter table DEMO.T add (\n  NAME varchar2(30 char) default 'x' not null\n);\n"
           "comment on column DEMO.T.NAME\n  is 'the user''s name';";
    QTest::newRow("quoted name, raw") << "\"Raw Col\"" << "RAW" << 16 << "" << "" << false << ""
                                      << false << "ALTER TABLE DEMO.T ADD (\n  \"Raw Col\" RAW(16) NULL\n);";
    QTest::newRow("identity") << "id" << "IDENTITY" << 10 << "" << "" << true << "" << false
                              << "ALTER TABLE DEMO.T ADD (\n  ID NUMBER(10) GENERATED BY DEFAULT AS IDENTITY NOT NULL\n);";
}

void tst_ToolDialogScripts::new_column()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(int, size);
    QFETCH(QString, sizeType);
    QFETCH(QString, defaultValue);
    QFETCH(bool, notNull);
    QFETCH(QString, comment);
    QFETCH(bool, lower);
    QFETCH(QString, expected);
    TToolFixture f;
    MakeSchema(f);
    TKeywordCase keywordCase(lower ? ccLower : ccUpper);
    TfrmToolNewColumn dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), QStringLiteral("T"));
    QVERIFY(dialog.windowTitle().endsWith(" DEMO.T"));
    dialog.edtColumnName->setText(name);
    Choose(dialog.cbxDataType, type);
    dialog.edtDataSize->setValue(size);
    Choose(dialog.cbxSizeType, sizeType);
    dialog.edtDefaultValue->setText(defaultValue);
    dialog.chkNotNull->setChecked(notNull);
    dialog.mmoComments->setPlainText(comment);
    QCOMPARE(ScriptText(dialog), expected);
    QCOMPARE(dialog.edtDataSize->isVisibleTo(&dialog), TfrmToolColumn::TypeHasSize(type));
    QCOMPARE(dialog.cbxSizeType->isVisibleTo(&dialog), TfrmToolColumn::TypeHasSizeType(type));
}

void tst_ToolDialogScripts::alter_column_writes_only_changes_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("lower");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing changed") << "NAME" << "" << false << "";
    QTest::newRow("default cleared") << "NAME" << "default=" << false
                                     << "ALTER TABLE DEMO.\"COLS\" MODIFY (\n  \"NAME\" DEFAULT NULL \n);";
    QTest::newRow("default cleared, lower") << "NAME" << "default=" << true
                                            << "alter table DEMO.\"COLS\" modify (\n  \"NAME\" default null \n);";
    QTest::newRow("size changed") << "NAME" << "size=40" << false
                                  << "ALTER TABLE DEMO.\"COLS\" MODIFY (\n  \"NAME\" VARCHAR2(40 BYTE)\n);";
    QTest::newRow("made mandatory") << "NAME" << "notnull" << false
                                    << "ALTER TABLE DEMO.\"COLS\" MODIFY (\n  \"NAME\" NOT NULL\n);";
    QTest::newRow("integer, only the comment") << "QTY" << "comment=it's" << false
                                               << "COMMENT ON COLUMN DEMO.\"COLS\".\"QTY\" IS\n'it''s';";
    QTest::newRow("INTEGER, only the comment") << "CNT" << "comment=n" << false
                                               << "COMMENT ON COLUMN DEMO.\"COLS\".\"CNT\" IS\n'n';";
}

void tst_ToolDialogScripts::alter_column_writes_only_changes()
{
    QFETCH(QString, column);
    QFETCH(QString, change);
    QFETCH(bool, lower);
    QFETCH(QString, expected);
    TToolFixture f;
    // NUMBER(*, 0) is kept as INTEGER is: no precision, scale 0.
    f.Exec(QStringLiteral("create table cols (name varchar2(30) default 'x', qty number(*, 0), cnt integer)"));
    TKeywordCase keywordCase(lower ? ccLower : ccUpper);
    TfrmToolAlterColumn dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), QStringLiteral("COLS"));
    dialog.SetColumn(column);
    if (column != QLatin1String("NAME")) {
        // A NUMBER without precision and with scale 0 shows as INTEGER.
        QCOMPARE(dialog.cbxDataType->currentText(), QString("INTEGER"));
    } else {
        QCOMPARE(dialog.cbxDataType->currentText(), QString("VARCHAR2"));
        QCOMPARE(dialog.edtDefaultValue->text(), QString("'x'"));
    }
    if (change.startsWith(QLatin1String("default="))) {
        dialog.edtDefaultValue->setText(change.mid(8));
    } else if (change.startsWith(QLatin1String("size="))) {
        dialog.edtDataSize->setValue(change.mid(5).toInt());
    } else if (change == QLatin1String("notnull")) {
        dialog.chkNotNull->setChecked(true);
    } else if (change.startsWith(QLatin1String("comment="))) {
        dialog.mmoComments->setPlainText(change.mid(8));
    }
    QCOMPARE(ScriptText(dialog), expected);
    if (expected.isEmpty()) {
        TMessageAnswers answers;
        QVERIFY(!RunOk(dialog));
        QCOMPARE(answers.Texts, QStringList{"There is nothing to do!"});
    }
}

void tst_ToolDialogScripts::alter_column_keeps_the_whole_type_data()
{
    QTest::addColumn<QString>("declared");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("newScale");
    QTest::addColumn<QString>("written");
    QTest::newRow("timestamp with time zone") << "timestamp(6) with time zone"
                                              << "TIMESTAMP WITH TIME ZONE" << 6 << 3
                                              << "TIMESTAMP (3) WITH TIME ZONE";
    QTest::newRow("timestamp with local time zone")
        << "timestamp(2) with local time zone" << "TIMESTAMP WITH LOCAL TIME ZONE" << 2 << 4
        << "TIMESTAMP (4) WITH LOCAL TIME ZONE";
    QTest::newRow("interval day to second") << "interval day(3) to second(2)"
                                            << "INTERVAL DAY TO SECOND" << 2 << 5
                                            << "INTERVAL DAY (3) TO SECOND (5)";
    QTest::newRow("interval year to month") << "interval year(3) to month"
                                            << "INTERVAL YEAR TO MONTH" << 3 << 4
                                            << "INTERVAL YEAR (4) TO MONTH";
    QTest::newRow("long raw") << "long raw" << "LONG RAW" << 0 << 0 << "";
}

void tst_ToolDialogScripts::alter_column_keeps_the_whole_type()
{
    QFETCH(QString, declared);
    QFETCH(QString, listed);
    QFETCH(int, scale);
    QFETCH(int, newScale);
    QFETCH(QString, written);
    TToolFixture f;
    f.Exec(QStringLiteral("create table cols (v ") + declared + QLatin1Char(')'));
    TfrmToolAlterColumn dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), QStringLiteral("COLS"));
    dialog.SetColumn(QStringLiteral("V"));
    QCOMPARE(dialog.cbxDataType->currentText(), listed);
    QCOMPARE(dialog.edtDataScale->value(), scale);
    QCOMPARE(ScriptText(dialog), QString());
    dialog.edtDataScale->setValue(newScale);
    QCOMPARE(ScriptText(dialog),
             written.isEmpty() ? QString()
                               : "ALTER TABLE DEMO.\"COLS\" MODIFY (\n  \"V\" " + written + "\n);");
}

void tst_ToolDialogScripts::new_constraint_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("options");
    QTest::addColumn<bool>("lower");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two-column primary key")
        << "pk" << "" << false
        << "ALTER TABLE DEMO.T ADD (\n  CONSTRAINT T_PK\n  PRIMARY KEY (\n    A\n   ,B\n  ) \n  RELY\n);";
    QTest::newRow("unique using index, lower")
        << "uk" << "usingindex" << true
        << "alter table DEMO.T add (\n  constraint T_PK\n  unique (\n    A\n   ,B\n  ) using index tablespace USERS\n  rely\n);";
    QTest::newRow("foreign key to the same schema")
        << "fk" << "cascade" << false
        << "ALTER TABLE DEMO.T ADD (\n  CONSTRAINT T_PK\n  FOREIGN KEY (\n    A\n  ) REFERENCES EMP\n"
           "  ON DELETE CASCADE\n  RELY\n);";
    QTest::newRow("check, deferred, disabled, no validate, no rely, exceptions")
        << "ck" << "states" << false
        << "ALTER TABLE DEMO.T ADD (\n  CONSTRAINT T_PK\n  CHECK (a > 0)\n  DEFERRABLE\n"
           "  INITIALLY DEFERRED\n  NORELY\n  DISABLE\n  NOVALIDATE\n  EXCEPTIONS INTO EXCEPTIONS\n);";
    QTest::newRow("scope") << "scope" << "" << false
                           << "ALTER TABLE DEMO.T ADD (\n  SCOPE FOR (A) IS DEMO.EMP\n);";
    QTest::newRow("table ref, lower") << "ref" << "" << true
                                      << "alter table DEMO.T add (\n  ref (A) with rowid\n);";
}

void tst_ToolDialogScripts::new_constraint()
{
    QFETCH(QString, type);
    QFETCH(QString, options);
    QFETCH(bool, lower);
    QFETCH(QString, expected);
    TToolFixture f;
    MakeSchema(f);
    TKeywordCase keywordCase(lower ? ccLower : ccUpper);
    TfrmToolNewConstraint dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), QStringLiteral("T"));
    QCOMPARE(dialog.cbxOwner->currentText(), QString("DEMO"));
    QCOMPARE(dialog.cbxTableName->currentText(), QString("T"));
    QCOMPARE(dialog.cbxFKSchemaName->currentText(), QString("DEMO"));
    dialog.edtConstraintName->setText(QStringLiteral("t_pk"));
    Check(dialog.csrPrimeKey, {"A", "B"});
    Check(dialog.csrUniqueKey, {"A", "B"});
    Check(dialog.csrForeignKey, {"A"});
    Choose(dialog.cbxFKTableName, QStringLiteral("EMP"));
    if (type == QLatin1String("uk")) {
        dialog.rbnUnique->setChecked(true);
    } else if (type == QLatin1String("fk")) {
        dialog.rbnForeignKey->setChecked(true);
    } else if (type == QLatin1String("ck")) {
        dialog.rbnCheck->setChecked(true);
        dialog.edtCheckConstraint->setText(QStringLiteral("a > 0"));
    } else if (type == QLatin1String("scope")) {
        dialog.rbnScope->setChecked(true);
    } else if (type == QLatin1String("ref")) {
        dialog.rbnTableRef->setChecked(true);
    }
    if (options == QLatin1String("usingindex")) {
        dialog.UKUsingIndex->chkUsingIndex->setChecked(true);
        Choose(dialog.UKUsingIndex->cbxTablespaceName, QStringLiteral("USERS"));
    } else if (options == QLatin1String("cascade")) {
        dialog.cbbDeleteAction->setCurrentIndex(1);
    } else if (options == QLatin1String("states")) {
        dialog.chkDeferrable->setChecked(true);
        dialog.rbnInitiallyDeferred->setChecked(true);
        dialog.rbnNoRely->setChecked(true);
        dialog.rbnDisabled->setChecked(true);
        dialog.rbnNoValidate->setChecked(true);
        dialog.edtExceptionsInto->setText(QStringLiteral("exceptions"));
    }
    // The details page follows the checked type.
    dialog.pcMain->setCurrentWidget(dialog.tsDetails);
    const int page = QStringList{"pk", "uk", "fk", "ck", "scope", "ref"}.indexOf(type);
    QCOMPARE(dialog.pclDetails->currentIndex(), page);
    QCOMPARE(ScriptText(dialog), expected);

    if (type != QLatin1String("scope") && type != QLatin1String("ref")) {
        dialog.edtConstraintName->setText(QStringLiteral("  "));
        try {
            dialog.BuildScript();
            QFAIL("no error");
        } catch (const EToolDialogError &e) {
            QCOMPARE(e.Message(), QString("No constraint name has been specified!"));
        }
    }
}

void tst_ToolDialogScripts::no_state_before_server_8_1()
{
    TToolFixture f;
    MakeSchema(f);
    TfrmToolNewConstraint dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), QStringLiteral("T"));
    QVERIFY(dialog.pcMain->isTabVisible(dialog.pcMain->indexOf(dialog.tsState)));
    dialog.SetVersion({8, 0, 5, 0, 0});
    QVERIFY(!dialog.pcMain->isTabVisible(dialog.pcMain->indexOf(dialog.tsState)));
    dialog.edtConstraintName->setText(QStringLiteral("t_pk"));
    Check(dialog.csrPrimeKey, {"A"});
    dialog.chkDeferrable->setChecked(true);
    QCOMPARE(ScriptText(dialog),
             QString("ALTER TABLE DEMO.T ADD (\n  CONSTRAINT T_PK\n  PRIMARY KEY (\n    A\n  ) \n);"));
}

void tst_ToolDialogScripts::table_comment_doubles_apostrophes()
{
    TToolFixture f;
    MakeSchema(f);
    for (const TCharCase keywordCase : {ccUpper, ccLower}) {
        TKeywordCase setCase(keywordCase);
        TfrmToolAlterTableComments dialog(nullptr, f.ConnID, QStringLiteral("DEMO"),
                                          QStringLiteral("T"));
        dialog.SetComments({" Tom's", "table "});
        const QString expected =
            ApplyKeywordCase("COMMENT ON TABLE ") + "DEMO.\"T\" " + ApplyKeywordCase("IS") + " 'Tom''s\ntable';";
        QCOMPARE(ScriptText(dialog), expected);
        // An empty comment is written too: it clears the comment.
        dialog.SetComments({});
        QCOMPARE(ScriptText(dialog), ApplyKeywordCase("COMMENT ON TABLE ") + "DEMO.\"T\" "
                                         + ApplyKeywordCase("IS") + " '';");
    }
}

// ---------------------------------------------------------------------------------------------
// Grant, drop, recompile, synonym

void tst_ToolDialogScripts::grant_data()
{
    QTest::addColumn<QString>("grantee");
    QTest::addColumn<QStringList>("rights");
    QTest::addColumn<bool>("grantOption");
    QTest::addColumn<bool>("lower");
    QTest::addColumn<QString>("expected");
    QTest::newRow("user with grant option")
        << "user" << QStringList{"SELECT", "UPDATE"} << true << false
        << "GRANT\n  SELECT\n ,UPDATE\nON DEMO.EMP\nTO SCOTT WITH GRANT OPTION;";
    QTest::newRow("role, lower") << "role" << QStringList{"INSERT"} << true << true
                                 << "grant\n  insert\non DEMO.EMP\nto DLG_ROLE;";
    QTest::newRow("public") << "public" << QStringList{"SELECT", "DELETE", "REFERENCES"} << false
                            << false << "GRANT\n  SELECT\n ,DELETE\n ,REFERENCES\nON DEMO.EMP\nTO PUBLIC;";
}

void tst_ToolDialogScripts::grant()
{
    QFETCH(QString, grantee);
    QFETCH(QStringList, rights);
    QFETCH(bool, grantOption);
    QFETCH(bool, lower);
    QFETCH(QString, expected);
    TToolFixture f;
    MakeSchema(f);
    const TConnID system = f.Manager->CreateConnection(QStringLiteral("system"),
                                                       QStringLiteral("manager"), f.DatabasePath());
    f.Exec(QStringLiteral("create user scott identified by tiger"), system);
    f.Exec(QStringLiteral("create role dlg_role"), system);
    f.Exec(QStringLiteral("grant dlg_role to demo"), system);
    TKeywordCase keywordCase(lower ? ccLower : ccUpper);
    TfrmToolGrantRightsOnObject dialog(nullptr, f.ConnID, QStringLiteral("DEMO"),
                                       QStringLiteral("EMP"));
    dialog.SetObjectType(QStringLiteral("TABLE"));
    QCOMPARE(dialog.cbxOwner->currentText(), QString("DEMO"));
    QCOMPARE(dialog.cbxType->currentText(), QString("TABLE"));
    QCOMPARE(dialog.cbxObjectName->currentText(), QString("EMP"));
    QVERIFY(dialog.Rights.first()->isChecked());
    for (QCheckBox *right : dialog.Rights) {
        right->setChecked(rights.contains(right->text()));
    }
    if (grantee == QLatin1String("user")) {
        dialog.SetUser(QStringLiteral("SCOTT"));
    } else if (grantee == QLatin1String("role")) {
        dialog.SetRole(QStringLiteral("DLG_ROLE"));
        QVERIFY(!dialog.cbxGrantOption->isEnabled());
    } else {
        dialog.rbnPublic->setChecked(true);
    }
    dialog.cbxGrantOption->setChecked(grantOption);
    QCOMPARE(ScriptText(dialog), expected);
    dialog.rbnUser->setChecked(true);
    QVERIFY(dialog.cbxGrantOption->isEnabled());
    dialog.cbxUserName->setCurrentIndex(-1);
    QVERIFY_THROWS_EXCEPTION(EToolDialogError, dialog.BuildScript());
}

// The constraint and grant dialogs opened on a table that is not there (dropped meanwhile, or a
// wrong name) say so and never write their statement for another table in its stead.
void tst_ToolDialogScripts::dialogs_opened_on_a_missing_object_choose_none()
{
    TToolFixture f;
    MakeSchema(f);
    {
        TfrmToolNewConstraint dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), QStringLiteral("NOPE"));
        QCOMPARE(dialog.cbxOwner->currentText(), QString("DEMO"));
        QCOMPARE(dialog.cbxTableName->currentIndex(), -1);
        QCOMPARE(dialog.cbxTableName->placeholderText(), QString("Table DEMO.NOPE was not found"));
        QVERIFY(dialog.cbxTableName->count() > 0);
        dialog.edtConstraintName->setText(QStringLiteral("nope_pk"));
        try {
            dialog.BuildScript();
            QFAIL("no error");
        } catch (const EToolDialogError &e) {
            QCOMPARE(e.Message(), QString("Table DEMO.NOPE was not found."));
        }
        // Choosing a table by hand writes for that one.
        Choose(dialog.cbxTableName, QStringLiteral("T"));
        Check(dialog.csrPrimeKey, {"A"});
        QVERIFY(ScriptText(dialog).startsWith(QStringLiteral("ALTER TABLE DEMO.T ADD")));
    }
    {
        TfrmToolNewConstraint dialog(nullptr, f.ConnID, QStringLiteral("NOBODY"), QStringLiteral("T"));
        QCOMPARE(dialog.cbxOwner->currentIndex(), -1);
        QCOMPARE(dialog.cbxTableName->currentIndex(), -1);
        dialog.edtConstraintName->setText(QStringLiteral("t_pk"));
        try {
            dialog.BuildScript();
            QFAIL("no error");
        } catch (const EToolDialogError &e) {
            QCOMPARE(e.Message(), QString("Schema NOBODY was not found."));
        }
    }
    {
        TfrmToolGrantRightsOnObject dialog(nullptr, f.ConnID, QStringLiteral("DEMO"),
                                           QStringLiteral("NOPE"));
        dialog.SetObjectType(QStringLiteral("TABLE"));
        QCOMPARE(dialog.cbxType->currentText(), QString("TABLE"));
        QCOMPARE(dialog.cbxObjectName->currentIndex(), -1);
        QVERIFY(dialog.cbxObjectName->count() > 0);
        QCOMPARE(dialog.cbxObjectName->placeholderText(), QString("TABLE DEMO.NOPE was not found"));
        dialog.rbnPublic->setChecked(true);
        try {
            dialog.BuildScript();
            QFAIL("no error");
        } catch (const EToolDialogError &e) {
            QCOMPARE(e.Message(), QString("TABLE DEMO.NOPE was not found."));
        }
    }
}

void tst_ToolDialogScripts::drop_objects_keep_their_kinds()
{
    TToolFixture f;
    MakeSchema(f);
    f.Exec(QStringLiteral("create view a_view as select * from t"));
    f.Exec(QStringLiteral("create sequence b_seq"));
    f.Exec(QStringLiteral("create table \"My Table\" (\"Col 1\" number)"));
    auto select = [](TfrmToolDropObjects &Dialog, const QStringList &Names) {
        for (int i = 0; i < Dialog.lbxObjects->count(); ++i) {
            Dialog.lbxObjects->item(i)->setSelected(Names.contains(Dialog.lbxObjects->item(i)->text()));
        }
    };
    {
        TfrmToolDropObjects dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), QStringLiteral("TABLE"),
                                   QStringLiteral("CASCADE CONSTRAINTS"));
        QCOMPARE(dialog.lbxObjects->count(),
                 f.Value(QStringLiteral("select count(*) from user_tables")).toInt());
        // Nothing selected: nothing to do.
        QCOMPARE(ScriptText(dialog), QString());
        TMessageAnswers answers;
        QVERIFY(!RunOk(dialog));
        QCOMPARE(answers.Texts, QStringList{"There is nothing to do!"});
        select(dialog, {"T", "My Table"});
        QCOMPARE(ScriptText(dialog),
                 QString("DROP TABLE \"DEMO\".\"My Table\" CASCADE CONSTRAINTS;\n"
                         "DROP TABLE \"DEMO\".\"T\" CASCADE CONSTRAINTS;"));
    }
    TKeywordCase keywordCase(ccLower);
    TfrmToolDropObjects dialog(nullptr, f.ConnID, QStringLiteral("DEMO"),
                               QStringList{"VIEW", "SEQUENCE", "TABLE"});
    QStringList listed;
    for (int i = 0; i < dialog.lbxObjects->count(); ++i) {
        listed << dialog.lbxObjects->item(i)->text() + QLatin1Char('/') + dialog.TypeOf(i);
    }
    QCOMPARE(listed.mid(0, 2), (QStringList{"A_VIEW/VIEW", "B_SEQ/SEQUENCE"}));
    QVERIFY(listed.contains("My Table/TABLE"));
    QVERIFY(listed.contains("EMP_DEPT_V/VIEW"));
    QStringList sorted = listed;
    sorted.sort();
    QCOMPARE(listed, sorted);
    select(dialog, {"A_VIEW", "B_SEQ", "T"});
    QCOMPARE(ScriptText(dialog), QString("drop view \"DEMO\".\"A_VIEW\";\ndrop sequence \"DEMO\".\"B_SEQ\";\n"
                                         "drop table \"DEMO\".\"T\";"));
    // Ctrl+A selects every object.
    dialog.lbxObjects->setFocus();
    QTest::keyClick(dialog.lbxObjects, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(dialog.lbxObjects->selectedItems().size(), dialog.lbxObjects->count());
    // The confirmation's No runs nothing.
    TMessageAnswers answers(QStringLiteral("btnNo"));
    QVERIFY(!RunOk(dialog));
    QCOMPARE(answers.Texts, QStringList{"Are you sure you want to drop these objects?"});
    QCOMPARE(f.Value(QStringLiteral("select count(*) from user_objects where object_name = 'A_VIEW'")),
             QString("1"));
}

void tst_ToolDialogScripts::recompile_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<bool>("debug");
    QTest::addColumn<bool>("lower");
    QTest::addColumn<QString>("expected");
    QTest::newRow("invalid only")
        << false << false << false
        << "PROMPT Recompiling FUNCTION: DEMO.BAD_F\nALTER FUNCTION DEMO.\"BAD_F\" COMPILE;\nREM\n"
           "PROMPT Recompiling VIEW: DEMO.BAD_V\nALTER VIEW DEMO.\"BAD_V\" COMPILE;\nREM";
    QTest::newRow("debug, lower")
        << false << true << true
        << "prompt Recompiling function: DEMO.BAD_F\nalter function DEMO.\"BAD_F\" compile debug;\nrem\n"
           "prompt Recompiling view: DEMO.BAD_V\nalter view DEMO.\"BAD_V\" compile;\nrem";
    QTest::newRow("all objects")
        << true << false << false
        << "PROMPT Recompiling FUNCTION: DEMO.BAD_F\nALTER FUNCTION DEMO.\"BAD_F\" COMPILE;\n"
           "PROMPT Recompiling FUNCTION: DEMO.GOOD_F\nALTER FUNCTION DEMO.\"GOOD_F\" COMPILE;\nREM\n"
           "PROMPT Recompiling PACKAGE: DEMO.PK\nALTER PACKAGE DEMO.\"PK\" COMPILE SPECIFICATION;\nREM\n"
           "PROMPT Recompiling PACKAGE: DEMO.PK\nALTER PACKAGE DEMO.\"PK\" COMPILE BODY;\nREM\n"
           "PROMPT Recompiling VIEW: DEMO.BAD_V\nALTER VIEW DEMO.\"BAD_V\" COMPILE;\n"
           "PROMPT Recompiling VIEW: DEMO.EMP_DEPT_V\nALTER VIEW DEMO.\"EMP_DEPT_V\" COMPILE;\nREM";
}

void tst_ToolDialogScripts::recompile()
{
    QFETCH(bool, all);
    QFETCH(bool, debug);
    QFETCH(bool, lower);
    QFETCH(QString, expected);
    TToolFixture f;
    f.Exec(QStringLiteral("create table src (n number)"));
    f.Exec(QStringLiteral("create function good_f return number is begin return 1; end;"));
    f.Exec(QStringLiteral("create function bad_f return number is n number; begin select count(*) into n from src; return n; end;"));
    f.Exec(QStringLiteral("create package pk is procedure p; end;"));
    f.Exec(QStringLiteral("create package body pk is procedure p is begin null; end; end;"));
    f.Exec(QStringLiteral("create view bad_v as select n from src"));
    f.Exec(QStringLiteral("drop table src"));
    TKeywordCase keywordCase(lower ? ccLower : ccUpper);
    TfrmToolRecompileObjects dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), QString());
    QVERIFY(dialog.rbnInvalidObjects->isChecked());
    QVERIFY(!dialog.KindBox(QStringLiteral("SYNONYM"))->isChecked());
    dialog.rbnAllObjects->setChecked(all);
    dialog.chkDebug->setChecked(debug);
    QCOMPARE(ScriptText(dialog), expected);
    // With every kind unchecked the script is empty.
    for (QCheckBox *box : dialog.Kinds) {
        box->setChecked(false);
    }
    QCOMPARE(ScriptText(dialog), QString());
}

void tst_ToolDialogScripts::synonym_data()
{
    QTest::addColumn<bool>("isPublic");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("lower");
    QTest::addColumn<QString>("expected");
    QTest::newRow("public") << true << "" << false << "CREATE PUBLIC SYNONYM EMP\n  FOR DEMO.EMP;";
    QTest::newRow("private, typed name, lower") << false << "emp_syn" << true
                                                << "create synonym DEMO.EMP_SYN\n  for DEMO.EMP;";
    QTest::newRow("mixed case name") << false << "\"Emp Syn\"" << false
                                     << "CREATE SYNONYM DEMO.\"Emp Syn\"\n  FOR DEMO.EMP;";
}

void tst_ToolDialogScripts::synonym()
{
    QFETCH(bool, isPublic);
    QFETCH(QString, name);
    QFETCH(bool, lower);
    QFETCH(QString, expected);
    TToolFixture f;
    TKeywordCase keywordCase(lower ? ccLower : ccUpper);
    TfrmToolNewSynonym dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), QString());
    QCOMPARE(dialog.cbxOwner->currentText(), QString("DEMO"));
    // The first type and its first object are chosen.
    QCOMPARE(dialog.cbxType->currentIndex(), 0);
    QCOMPARE(dialog.cbxObjectName->currentIndex(), 0);
    // Choosing an object while the name is empty names the synonym after it.
    Choose(dialog.cbxType, QStringLiteral("TABLE"));
    QCOMPARE(dialog.cbxObjectName->currentText(), QString("DEPT"));
    QCOMPARE(dialog.edtName->text(), QString("DEPT"));
    // A typed name stays when another object is chosen.
    dialog.edtName->setText(QStringLiteral("EMP"));
    Choose(dialog.cbxObjectName, QStringLiteral("EMP"));
    QCOMPARE(dialog.edtName->text(), QString("EMP"));
    if (!name.isEmpty()) {
        dialog.edtName->setText(name);
    }
    dialog.chkPublic->setChecked(isPublic);
    QCOMPARE(ScriptText(dialog), expected);
}

BRENVO_TEST(tst_ToolDialogScripts)
#include "tst_ToolDialogScripts.moc"
