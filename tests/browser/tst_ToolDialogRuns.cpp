#include "TestRegistry.h"

#include "ToolDialogTestUtil.h"

#include "browser/ColumnSelector.h"
#include "browser/ToolColumnDialogs.h"
#include "browser/ToolConstraintDialog.h"
#include "browser/ToolIndexDialogs.h"
#include "browser/ToolObjectDialogs.h"
#include "oracle/QueryFactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

namespace
{

// Each run is made on a plain table and on a mixed-case table with a blank in its names; both
// have a view on them, which must still work after the change.
void TableRows()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("col1");
    QTest::addColumn<QString>("col2");
    QTest::newRow("plain") << "DLG_T" << "A" << "B";
    QTest::newRow("mixed case with blanks") << "My Table" << "Col 1" << "Col 2";
}

struct TRunTable {
    TToolFixture &F;
    QString Table;
    QString Col1;
    QString Col2;

    TRunTable(TToolFixture &AF, const QString &ATable, const QString &ACol1, const QString &ACol2)
        : F(AF), Table(ATable), Col1(ACol1), Col2(ACol2)
    {
        F.Exec(QStringLiteral("create table %1 (%2 number, %3 number)").arg(Q(Table), Q(Col1), Q(Col2)));
        for (int i = 1; i <= 3; ++i) {
            F.Exec(QStringLiteral("insert into %1 values (%2, %3)").arg(Q(Table)).arg(i).arg(i * 10));
        }
        F.Exec(QStringLiteral("commit"));
        F.Exec(QStringLiteral("create view dlg_view as select * from %1").arg(Q(Table)));
    }
    static QString Q(const QString &Name) { return QuoteOracleName(Name); }
    QString Lit() const { return QuoteSQLLiteral(Table); }
    // The view still answers.
    void CheckView() const
    {
        QCOMPARE(F.Value(QStringLiteral("select count(*) from dlg_view")), QString("3"));
    }
};

void Check(TfreColumnSelector *Selector, const QStringList &Columns)
{
    for (int i = 0; i < Selector->clxColumns->count(); ++i) {
        QListWidgetItem *item = Selector->clxColumns->item(i);
        item->setCheckState(Columns.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
    }
}

// A tablespace of the list other than Current.
QString OtherTablespace(QComboBox *Combo, const QString &Current)
{
    for (int i = 0; i < Combo->count(); ++i) {
        if (Combo->itemText(i) != Current) {
            return Combo->itemText(i);
        }
    }
    return {};
}

} // namespace

class tst_ToolDialogRuns : public QObject
{
    Q_OBJECT
private slots:
    void new_index_data() { TableRows(); }
    void new_index();
    void new_index_proposes_the_tables_tablespace_data();
    void new_index_proposes_the_tables_tablespace();
    void move_index_and_table_data() { TableRows(); }
    void move_index_and_table();
    void analyze_fills_and_deletes_statistics_data() { TableRows(); }
    void analyze_fills_and_deletes_statistics();
    void new_column_data() { TableRows(); }
    void new_column();
    void alter_column_changes_only_what_changed_data() { TableRows(); }
    void alter_column_changes_only_what_changed();
    void constraints_with_their_state_data() { TableRows(); }
    void constraints_with_their_state();
    void deferred_constraint_is_checked_at_commit();
    void table_comment_data() { TableRows(); }
    void table_comment();
    void grant_data() { TableRows(); }
    void grant();
    void grant_to_a_role_of_an_ordinary_user();
    void grant_offers_each_kinds_own_rights_data();
    void grant_offers_each_kinds_own_rights();
    void drop_objects_each_with_its_kind();
    void recompile_makes_invalid_objects_valid();
    void synonyms_resolve_data() { TableRows(); }
    void synonyms_resolve();
};

void tst_ToolDialogRuns::new_index()
{
    QFETCH(QString, table);
    QFETCH(QString, col1);
    QFETCH(QString, col2);
    TToolFixture f;
    TRunTable t(f, table, col1, col2);
    TMessageAnswers answers;
    TfrmToolNewIndex dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), table);
    dialog.edtIndexName->setText(QStringLiteral("\"Dlg Index\""));
    dialog.cbxUnique->setChecked(true);
    Check(dialog.ColumnSelector, {col1, col2});
    dialog.ColumnSelector->clxColumns->setCurrentRow(1);
    dialog.ColumnSelector->sbnUp->click();
    dialog.SelectTablespace(QStringLiteral("USERS"));
    QVERIFY2(RunOk(dialog), qPrintable(answers.Texts.join('\n') + dialog.mmoOutput->toPlainText()));
    QCOMPARE(f.Value(QStringLiteral("select listagg(column_name, ',') within group (order by column_position) "
                                    "from user_ind_columns where index_name = 'Dlg Index'")),
             col2 + QLatin1Char(',') + col1);
    QCOMPARE(f.Value(QStringLiteral("select uniqueness || '/' || tablespace_name || '/' || table_name "
                                    "from user_indexes where index_name = 'Dlg Index'")),
             QStringLiteral("UNIQUE/USERS/") + table);
    t.CheckView();
}

void tst_ToolDialogRuns::new_index_proposes_the_tables_tablespace_data()
{
    QTest::addColumn<QString>("clause");
    QTest::addColumn<QString>("tablespace");
    // SYSAUX heads the sorted list: a dialog that proposed the first entry would say SYSAUX.
    QTest::newRow("the user's default") << ""
                                        << "USERS";
    QTest::newRow("a tablespace of its own") << " tablespace system"
                                             << "SYSTEM";
}

void tst_ToolDialogRuns::new_index_proposes_the_tables_tablespace()
{
    QFETCH(QString, clause);
    QFETCH(QString, tablespace);
    TToolFixture f;
    f.Exec(QStringLiteral("create table dlg_other (n number) tablespace sysaux"));
    f.Exec(QStringLiteral("create table dlg_t (n number)") + clause);
    TMessageAnswers answers;
    // Opened for the table, and opened on the schema with the table then chosen.
    TfrmToolNewIndex forTable(nullptr, f.ConnID, QStringLiteral("DEMO"), QStringLiteral("DLG_T"));
    QCOMPARE(forTable.cbbTablespace->itemText(0), QStringLiteral("SYSAUX"));
    QCOMPARE(forTable.cbbTablespace->currentText(), tablespace);
    TfrmToolNewIndex forSchema(nullptr, f.ConnID, QStringLiteral("DEMO"), QString());
    forSchema.cbbTableName->setCurrentIndex(forSchema.cbbTableName->findText("DLG_OTHER"));
    QCOMPARE(forSchema.cbbTablespace->currentText(), QStringLiteral("SYSAUX"));
    forSchema.cbbTableName->setCurrentIndex(forSchema.cbbTableName->findText("DLG_T"));
    QCOMPARE(forSchema.cbbTablespace->currentText(), tablespace);
    // The index lands there.
    forTable.edtIndexName->setText(QStringLiteral("DLG_T_N"));
    Check(forTable.ColumnSelector, {QStringLiteral("N")});
    QVERIFY2(RunOk(forTable),
             qPrintable(answers.Texts.join('\n') + forTable.mmoOutput->toPlainText()));
    QCOMPARE(f.Value(QStringLiteral(
                 "select tablespace_name from user_indexes where index_name = 'DLG_T_N'")),
             tablespace);
    QCOMPARE(answers.Texts, QStringList());
}

void tst_ToolDialogRuns::move_index_and_table()
{
    QFETCH(QString, table);
    QFETCH(QString, col1);
    QFETCH(QString, col2);
    TToolFixture f;
    TRunTable t(f, table, col1, col2);
    f.Exec(QStringLiteral("create index \"Dlg Ix\" on %1 (%2)").arg(TRunTable::Q(table), TRunTable::Q(col1)));
    TMessageAnswers answers;
    QString target;
    {
        TfrmToolIndexesMove dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), QStringLiteral("Dlg Ix"));
        QCOMPARE(dialog.cbbToTablespace->currentText(), QString("USERS"));
        target = OtherTablespace(dialog.cbbToTablespace, QStringLiteral("USERS"));
        QVERIFY(!target.isEmpty());
        dialog.cbbToTablespace->setCurrentIndex(dialog.cbbToTablespace->findText(target));
        QVERIFY2(RunOk(dialog), qPrintable(answers.Texts.join('\n')));
    }
    QCOMPARE(f.Value(QStringLiteral("select tablespace_name from user_indexes where index_name = 'Dlg Ix'")),
             target);
    {
        TfrmToolTablesMove dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), table);
        dialog.cbbToTablespace->setCurrentIndex(dialog.cbbToTablespace->findText(target));
        QVERIFY2(RunOk(dialog), qPrintable(answers.Texts.join('\n')));
    }
    QCOMPARE(f.Value(QStringLiteral("select tablespace_name from user_tables where table_name = ") + t.Lit()),
             target);
    t.CheckView();
}

void tst_ToolDialogRuns::analyze_fills_and_deletes_statistics()
{
    QFETCH(QString, table);
    QFETCH(QString, col1);
    QFETCH(QString, col2);
    TToolFixture f;
    TRunTable t(f, table, col1, col2);
    TMessageAnswers answers;
    const QString stats = QStringLiteral("select nvl(to_char(num_rows), 'null') || '/' || "
                                         "nvl2(last_analyzed, 'analyzed', 'never') from user_tables "
                                         "where table_name = ") + t.Lit();
    {
        TfrmToolAnalyze dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), table);
        dialog.cbbAction->setCurrentIndex(1);
        QVERIFY2(RunOk(dialog), qPrintable(answers.Texts.join('\n')));
    }
    QCOMPARE(f.Value(stats), QString("3/analyzed"));
    {
        TfrmToolAnalyze dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), table);
        dialog.cbbAction->setCurrentIndex(2);
        QVERIFY2(RunOk(dialog), qPrintable(answers.Texts.join('\n')));
    }
    QCOMPARE(f.Value(stats), QString("null/never"));
    t.CheckView();
}

void tst_ToolDialogRuns::new_column()
{
    QFETCH(QString, table);
    QFETCH(QString, col1);
    QFETCH(QString, col2);
    TToolFixture f;
    TRunTable t(f, table, col1, col2);
    TMessageAnswers answers;
    TfrmToolNewColumn dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), table);
    dialog.edtColumnName->setText(QStringLiteral("\"New Col\""));
    dialog.cbxDataType->setCurrentIndex(dialog.cbxDataType->findText(QStringLiteral("VARCHAR2")));
    dialog.edtDataSize->setValue(30);
    dialog.cbxSizeType->setCurrentIndex(2);
    dialog.edtDefaultValue->setText(QStringLiteral("'x'"));
    dialog.chkNotNull->setChecked(true);
    dialog.mmoComments->setPlainText(QStringLiteral("Tom's column"));
    QVERIFY2(RunOk(dialog), qPrintable(answers.Texts.join('\n')));
    QCOMPARE(f.Value(QStringLiteral("select data_type || '/' || char_length || '/' || char_used || '/' || "
                                    "nullable || '/' || trim(data_default) from user_tab_columns "
                                    "where table_name = ") + t.Lit() + QStringLiteral(" and column_name = 'New Col'")),
             QString("VARCHAR2/30/C/N/'x'"));
    QCOMPARE(f.Value(QStringLiteral("select comments from user_col_comments where table_name = ")
                     + t.Lit() + QStringLiteral(" and column_name = 'New Col'")),
             QString("Tom's column"));
    QCOMPARE(f.Value(QStringLiteral("select min(\"New Col\") from ") + TRunTable::Q(table)), QString("x"));
    t.CheckView();
}

void tst_ToolDialogRuns::alter_column_changes_only_what_changed()
{
    QFETCH(QString, table);
    QFETCH(QString, col1);
    QFETCH(QString, col2);
    TToolFixture f;
    TRunTable t(f, table, col1, col2);
    f.Exec(QStringLiteral("alter table %1 add (\"Stamp\" timestamp(6) with time zone default systimestamp not null)")
               .arg(TRunTable::Q(table)));
    const QString column = QStringLiteral("select data_type || '/' || nullable || '/' || trim(data_default) "
                                          "from user_tab_columns where table_name = ")
                           + t.Lit() + QStringLiteral(" and column_name = 'Stamp'");
    TMessageAnswers answers;
    {
        // Only the comment.
        TfrmToolAlterColumn dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), table);
        dialog.SetColumn(QStringLiteral("Stamp"));
        dialog.mmoComments->setPlainText(QStringLiteral("when"));
        QVERIFY(ScriptText(dialog).startsWith(QLatin1String("COMMENT ON COLUMN")));
        QVERIFY2(RunOk(dialog), qPrintable(answers.Texts.join('\n')));
    }
    QCOMPARE(f.Value(column), QString("TIMESTAMP(6) WITH TIME ZONE/N/systimestamp"));
    {
        // Only the precision: the type stays, with its time zone.
        TfrmToolAlterColumn dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), table);
        dialog.SetColumn(QStringLiteral("Stamp"));
        QCOMPARE(dialog.mmoComments->toPlainText(), QString("when"));
        dialog.edtDataScale->setValue(3);
        QVERIFY2(RunOk(dialog), qPrintable(answers.Texts.join('\n')));
    }
    QCOMPARE(f.Value(column), QString("TIMESTAMP(3) WITH TIME ZONE/N/systimestamp"));
    {
        // Only the default and the nullability of a number column.
        TfrmToolAlterColumn dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), table);
        dialog.SetColumn(col2);
        dialog.edtDefaultValue->setText(QStringLiteral("7"));
        dialog.chkNotNull->setChecked(true);
        QVERIFY2(RunOk(dialog), qPrintable(answers.Texts.join('\n')));
    }
    QCOMPARE(f.Value(QStringLiteral("select data_type || '/' || nvl(to_char(data_precision), '-') || '/' || "
                                    "nullable || '/' || trim(data_default) from user_tab_columns "
                                    "where table_name = ") + t.Lit() + QStringLiteral(" and column_name = ")
                     + QuoteSQLLiteral(col2)),
             QString("NUMBER/-/N/7"));
    t.CheckView();
}

void tst_ToolDialogRuns::constraints_with_their_state()
{
    QFETCH(QString, table);
    QFETCH(QString, col1);
    QFETCH(QString, col2);
    TToolFixture f;
    TRunTable t(f, table, col1, col2);
    TMessageAnswers answers;
    {
        TfrmToolNewConstraint dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), table);
        dialog.edtConstraintName->setText(QStringLiteral("\"Dlg Pk\""));
        Check(dialog.csrPrimeKey, {col1, col2});
        QVERIFY2(RunOk(dialog), qPrintable(answers.Texts.join('\n')));
    }
    {
        TfrmToolNewConstraint dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), table);
        dialog.edtConstraintName->setText(QStringLiteral("dlg_ck"));
        dialog.rbnCheck->setChecked(true);
        dialog.edtCheckConstraint->setText(TRunTable::Q(col2) + QStringLiteral(" > 15"));
        dialog.rbnNoValidate->setChecked(true);
        QVERIFY2(RunOk(dialog), qPrintable(answers.Texts.join('\n')));
    }
    QCOMPARE(f.Value(QStringLiteral("select listagg(constraint_name || ':' || constraint_type || ':' || status || ':' "
                                    "|| validated || ':' || rely, ',') within group (order by constraint_name) "
                                    "from user_constraints where table_name = ") + t.Lit()),
             QString("DLG_CK:C:ENABLED:NOT VALIDATED:RELY,Dlg Pk:P:ENABLED:VALIDATED:RELY"));
    // The check holds for new rows only.
    try {
        f.Exec(QStringLiteral("insert into %1 values (9, 1)").arg(TRunTable::Q(table)));
        QFAIL("the check constraint let a row through");
    } catch (const EBrenvoOracleError &e) {
        QCOMPARE(e.ErrorCode(), 2290);
    }
    t.CheckView();
}

void tst_ToolDialogRuns::deferred_constraint_is_checked_at_commit()
{
    TToolFixture f;
    f.Exec(QStringLiteral("create table dlg_parent (id number primary key)"));
    f.Exec(QStringLiteral("create table dlg_child (pid number)"));
    TMessageAnswers answers;
    TfrmToolNewConstraint dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), QStringLiteral("DLG_CHILD"));
    dialog.edtConstraintName->setText(QStringLiteral("dlg_fk"));
    dialog.rbnForeignKey->setChecked(true);
    Check(dialog.csrForeignKey, {"PID"});
    dialog.cbxFKTableName->setCurrentIndex(dialog.cbxFKTableName->findText(QStringLiteral("DLG_PARENT")));
    dialog.chkDeferrable->setChecked(true);
    dialog.rbnInitiallyDeferred->setChecked(true);
    QVERIFY2(RunOk(dialog), qPrintable(answers.Texts.join('\n')));
    QCOMPARE(f.Value(QStringLiteral("select constraint_type || '/' || deferrable || '/' || deferred || '/' || "
                                    "r_constraint_name from user_constraints where constraint_name = 'DLG_FK'")),
             f.Value(QStringLiteral("select 'R/DEFERRABLE/DEFERRED/' || constraint_name from user_constraints "
                                    "where table_name = 'DLG_PARENT'")));
    f.Exec(QStringLiteral("insert into dlg_child values (1)"));
    try {
        f.Exec(QStringLiteral("commit"));
        QFAIL("the deferred constraint was not checked at commit");
    } catch (const EBrenvoOracleError &e) {
        QCOMPARE(e.ErrorCode(), 2091);
    }
    QCOMPARE(f.Value(QStringLiteral("select count(*) from dlg_child")), QString("0"));
}

void tst_ToolDialogRuns::table_comment()
{
    QFETCH(QString, table);
    QFETCH(QString, col1);
    QFETCH(QString, col2);
    TToolFixture f;
    TRunTable t(f, table, col1, col2);
    TMessageAnswers answers;
    TfrmToolAlterTableComments dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), table);
    dialog.SetComments({"Tom's", "table"});
    QVERIFY2(RunOk(dialog), qPrintable(answers.Texts.join('\n')));
    // The literal's two lines are stored with the LF they were written with (read in SQL, as the
    // session may show line ends as CR LF).
    QCOMPARE(f.Value(QStringLiteral("select replace(replace(comments, chr(13), '<CR>'), chr(10), '<LF>') "
                                    "from all_tab_comments where owner = 'DEMO' and table_name = ")
                     + t.Lit()),
             QString("Tom's<LF>table"));
    t.CheckView();
}

void tst_ToolDialogRuns::grant()
{
    QFETCH(QString, table);
    QFETCH(QString, col1);
    QFETCH(QString, col2);
    TToolFixture f;
    TRunTable t(f, table, col1, col2);
    const TConnID system = f.Manager->CreateConnection(QStringLiteral("system"),
                                                       QStringLiteral("manager"), f.DatabasePath());
    f.Exec(QStringLiteral("create user scott identified by tiger"), system);
    TMessageAnswers answers;
    TfrmToolGrantRightsOnObject dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), table);
    dialog.SetObjectType(QStringLiteral("TABLE"));
    dialog.Rights[4]->setChecked(true);
    dialog.SetUser(QStringLiteral("SCOTT"));
    dialog.cbxGrantOption->setChecked(true);
    QVERIFY2(RunOk(dialog), qPrintable(answers.Texts.join('\n')));
    QCOMPARE(f.Value(QStringLiteral("select listagg(privilege || ':' || grantable, ',') within group (order by privilege) "
                                    "from user_tab_privs where grantee = 'SCOTT' and table_name = ") + t.Lit()),
             QString("SELECT:YES,UPDATE:YES"));
    t.CheckView();
}

void tst_ToolDialogRuns::grant_to_a_role_of_an_ordinary_user()
{
    // DEMO reads no DBA views: its role list holds the roles granted to it, directly or through
    // another role, and no others.
    TToolFixture f;
    TRunTable t(f, QStringLiteral("DLG_T"), QStringLiteral("A"), QStringLiteral("B"));
    const TConnID system = f.Manager->CreateConnection(QStringLiteral("system"),
                                                       QStringLiteral("manager"), f.DatabasePath());
    for (const char *sql : {"create role dlg_direct", "create role dlg_inner", "create role dlg_other",
                            "grant dlg_inner to dlg_direct", "grant dlg_direct to demo"}) {
        f.Exec(QString::fromLatin1(sql), system);
    }
    TMessageAnswers answers;
    TfrmToolGrantRightsOnObject dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), QStringLiteral("DLG_T"));
    dialog.SetObjectType(QStringLiteral("TABLE"));
    dialog.SetRole(QStringLiteral("DLG_INNER"));
    QStringList roles;
    for (int i = 0; i < dialog.cbxRoleName->count(); ++i) {
        roles << dialog.cbxRoleName->itemText(i);
    }
    QVERIFY2(roles.contains(QStringLiteral("DLG_DIRECT")), qPrintable(roles.join(' ')));
    QVERIFY2(roles.contains(QStringLiteral("DLG_INNER")), qPrintable(roles.join(' ')));
    QVERIFY2(!roles.contains(QStringLiteral("DLG_OTHER")), qPrintable(roles.join(' ')));
    QVERIFY2(!roles.contains(QStringLiteral("DBA")), qPrintable(roles.join(' ')));
    QCOMPARE(dialog.cbxRoleName->currentText(), QString("DLG_INNER"));
    QVERIFY2(RunOk(dialog), qPrintable(answers.Texts.join('\n')));
    QCOMPARE(f.Value(QStringLiteral("select count(*) from dba_tab_privs where grantee = 'DLG_INNER' "
                                    "and table_name = 'DLG_T' and privilege = 'SELECT'"), system),
             QString("1"));
}

void tst_ToolDialogRuns::grant_offers_each_kinds_own_rights_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("create");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QStringList>("ticked"); // when the kind is chosen
    QTest::addColumn<QStringList>("tick");
    QTest::newRow("directory") << "SYS" << "create directory hr_dir as '/tmp'" << "DIRECTORY" << "HR_DIR"
                               << QStringList{"EXECUTE", "READ", "WRITE"} << QStringList{"READ"}
                               << QStringList{"READ", "WRITE"};
    QTest::newRow("sequence") << "DEMO" << "create sequence demo.g_seq" << "SEQUENCE" << "G_SEQ"
                              << QStringList{"SELECT", "ALTER"} << QStringList{"SELECT"}
                              << QStringList{"ALTER", "SELECT"};
    QTest::newRow("procedure") << "DEMO" << "create procedure demo.g_proc is begin null; end;" << "PROCEDURE"
                               << "G_PROC" << QStringList{"EXECUTE"} << QStringList{"EXECUTE"}
                               << QStringList{"EXECUTE"};
}

// The dialog offers the chosen kind's own privileges only, ticks the first of them, lists only
// kinds that can be granted, and its grant goes through.
void tst_ToolDialogRuns::grant_offers_each_kinds_own_rights()
{
    QFETCH(QString, owner);
    QFETCH(QString, create);
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QStringList, offered);
    QFETCH(QStringList, ticked);
    QFETCH(QStringList, tick);
    TToolFixture f;
    const TConnID system = f.Manager->CreateConnection(QStringLiteral("system"),
                                                       QStringLiteral("manager"), f.DatabasePath());
    for (const QString &sql : {create, QStringLiteral("create role hr_reader"),
                               QStringLiteral("create table demo.g_t (id number primary key)"),
                               QStringLiteral("create cluster demo.g_clu (id number)")}) {
        f.Exec(sql, system);
    }
    TMessageAnswers answers;
    TfrmToolGrantRightsOnObject dialog(nullptr, system, owner, name);
    dialog.SetObjectType(kind);
    QCOMPARE(dialog.cbxType->currentText(), kind);
    QCOMPARE(dialog.cbxObjectName->currentText(), name);
    QStringList shown;
    QStringList checked;
    for (QCheckBox *right : dialog.Rights) {
        if (!right->isHidden()) {
            shown << right->text();
        }
        if (right->isChecked()) {
            checked << right->text();
        }
    }
    QCOMPARE(shown, offered);
    QCOMPARE(checked, ticked);
    // kinds nobody can grant are not offered
    dialog.cbxOwner->setCurrentText(QStringLiteral("DEMO"));
    QStringList kinds;
    for (int i = 0; i < dialog.cbxType->count(); ++i) {
        kinds << dialog.cbxType->itemText(i);
    }
    QVERIFY2(kinds.contains(QStringLiteral("TABLE")), qPrintable(kinds.join(u',')));
    for (const char *refused : {"INDEX", "CLUSTER"}) {
        QVERIFY2(!kinds.contains(QLatin1String(refused)), qPrintable(kinds.join(u',')));
    }
    dialog.cbxOwner->setCurrentText(owner);
    dialog.cbxType->setCurrentText(kind);
    dialog.cbxObjectName->setCurrentText(name);
    for (QCheckBox *right : dialog.Rights) {
        right->setChecked(tick.contains(right->text()));
    }
    dialog.SetRole(QStringLiteral("HR_READER"));
    QVERIFY2(RunOk(dialog), qPrintable(answers.Texts.join('\n')));
    QCOMPARE(f.Value(QStringLiteral("select listagg(privilege, ',') within group (order by privilege) "
                                    "from dba_tab_privs where grantee = 'HR_READER' and table_name = '%1'")
                         .arg(name),
                     system),
             tick.join(u','));
}

void tst_ToolDialogRuns::drop_objects_each_with_its_kind()
{
    TToolFixture f;
    f.Exec(QStringLiteral("create table \"My Table\" (\"Col 1\" number)"));
    f.Exec(QStringLiteral("create view dlg_view as select * from \"My Table\""));
    f.Exec(QStringLiteral("create sequence dlg_seq"));
    f.Exec(QStringLiteral("create table dlg_keep (n number)"));
    TMessageAnswers answers(QStringLiteral("btnYes"));
    TfrmToolDropObjects dialog(nullptr, f.ConnID, QStringLiteral("DEMO"),
                               QStringList{"TABLE", "VIEW", "SEQUENCE"});
    for (int i = 0; i < dialog.lbxObjects->count(); ++i) {
        const QString name = dialog.lbxObjects->item(i)->text();
        dialog.lbxObjects->item(i)->setSelected(name == QLatin1String("My Table") || name == QLatin1String("DLG_VIEW")
                                                || name == QLatin1String("DLG_SEQ"));
    }
    QVERIFY2(RunOk(dialog), qPrintable(answers.Texts.join('\n')));
    QCOMPARE(answers.Texts, QStringList{"Are you sure you want to drop these objects?"});
    QCOMPARE(f.Value(QStringLiteral("select listagg(object_name, ',') within group (order by object_name) "
                                    "from user_objects where upper(object_name) like '%DLG%' "
                                    "or object_name = 'My Table'")),
             QString("DLG_KEEP"));
}

void tst_ToolDialogRuns::recompile_makes_invalid_objects_valid()
{
    TToolFixture f;
    f.Exec(QStringLiteral("create table \"My Table\" (\"Col 1\" number)"));
    f.Exec(QStringLiteral("create function dlg_f return number is n number; begin select count(*) into n from \"My Table\"; return n; end;"));
    f.Exec(QStringLiteral("create view \"Dlg View\" as select \"Col 1\" from \"My Table\""));
    try {
        f.Exec(QStringLiteral("create procedure dlg_broken is begin nosuch_call; end;"));
    } catch (const EBrenvoOracleError &e) {
        QCOMPARE(e.ErrorCode(), 24344);
    }
    f.Exec(QStringLiteral("drop table \"My Table\""));
    f.Exec(QStringLiteral("create table \"My Table\" (\"Col 1\" number)"));
    QCOMPARE(f.Value(QStringLiteral("select listagg(object_name || ':' || status, ',') within group (order by object_name) "
                                    "from user_objects where object_type <> 'TABLE' and upper(object_name) like 'DLG%'")),
             QString("DLG_BROKEN:INVALID,DLG_F:INVALID,Dlg View:INVALID"));
    // The procedure that still fails to compile does not stop the run; the run ends with a
    // report of what compiled and what stayed invalid.
    TMessageAnswers answers(QStringLiteral("btnNo"));
    QString icon;
    answers.OnBox = [&icon](QMessageBox *box) {
        icon = box->icon() == QMessageBox::Warning ? QStringLiteral("warning")
                                                   : QStringLiteral("other");
    };
    TfrmToolRecompileObjects dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), QString());
    QVERIFY(RunOk(dialog));
    QCOMPARE(f.Value(QStringLiteral("select listagg(object_name || ':' || status, ',') within group (order by object_name) "
                                    "from user_objects where object_type <> 'TABLE' and upper(object_name) like 'DLG%'")),
             QString("DLG_BROKEN:INVALID,DLG_F:VALID,Dlg View:VALID"));
    QCOMPARE(answers.Texts.size(), 1);
    QCOMPARE(answers.Texts.constFirst(),
             QStringLiteral("Recompiled 3 object(s): 2 valid, 1 still invalid.\n"
                            "\n"
                            "Compiled:\n"
                            "  FUNCTION DEMO.DLG_F\n"
                            "  VIEW DEMO.Dlg View\n"
                            "\n"
                            "Still invalid (see their errors in the schema browser):\n"
                            "  PROCEDURE DEMO.DLG_BROKEN"));
    QCOMPARE(icon, QStringLiteral("warning"));
}

void tst_ToolDialogRuns::synonyms_resolve()
{
    QFETCH(QString, table);
    QFETCH(QString, col1);
    QFETCH(QString, col2);
    TToolFixture f;
    TRunTable t(f, table, col1, col2);
    TMessageAnswers answers;
    {
        TfrmToolNewSynonym dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), QString());
        dialog.cbxType->setCurrentIndex(dialog.cbxType->findText(QStringLiteral("TABLE")));
        dialog.cbxObjectName->setCurrentIndex(dialog.cbxObjectName->findText(table));
        dialog.edtName->setText(QStringLiteral("\"Dlg Syn\""));
        QVERIFY2(RunOk(dialog), qPrintable(answers.Texts.join(QLatin1Char(10)) + dialog.mmoOutput->toPlainText() + ScriptText(dialog)));
    }
    QCOMPARE(f.Value(QStringLiteral("select count(*) from \"Dlg Syn\"")), QString("3"));
    // A public synonym, made by SYSTEM.
    const TConnID system = f.Manager->CreateConnection(QStringLiteral("system"),
                                                       QStringLiteral("manager"), f.DatabasePath());
    {
        TfrmToolNewSynonym dialog(nullptr, system, QStringLiteral("SYSTEM"), QString());
        dialog.cbxOwner->setCurrentIndex(dialog.cbxOwner->findText(QStringLiteral("DEMO")));
        dialog.cbxType->setCurrentIndex(dialog.cbxType->findText(QStringLiteral("TABLE")));
        dialog.cbxObjectName->setCurrentIndex(dialog.cbxObjectName->findText(table));
        dialog.edtName->setText(QStringLiteral("dlg_public"));
        dialog.chkPublic->setChecked(true);
        QVERIFY2(RunOk(dialog), qPrintable(answers.Texts.join('\n')));
    }
    QCOMPARE(f.Value(QStringLiteral("select count(*) from dlg_public")), QString("3"));
    t.CheckView();
}

BRENVO_TEST(tst_ToolDialogRuns)
#include "tst_ToolDialogRuns.moc"
