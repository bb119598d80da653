#include "TestRegistry.h"

#include "TemplateTestUtil.h"

#include "core/ProgressWindows.h"
#include "editors/PlsqlEditFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

namespace
{

// Tables of the wizards: a department with employees (a foreign key to it), addresses of
// departments, order lines with a key of two columns, a log without a key, and a table whose
// names need quotes.
void CreateWizardSchema(TResultsFixture &Db)
{
    for (const char *sql :
         {"create table wz_dept (deptno number(2) primary key, dname varchar2(14))",
          "create table wz_emp (empno number(4) primary key, ename varchar2(10), "
          "deptno number(2) references wz_dept(deptno))",
          "create table wz_addr (addr_id number primary key, deptno number(2) "
          "references wz_dept(deptno), street varchar2(40))",
          "create table wz_line (order_id number, line_no number, qty number, "
          "primary key (order_id, line_no))",
          "create table wz_log (msg varchar2(100))",
          "create table \"WzMixed\" (\"Id\" number, name varchar2(10))",
          "create view wz_emp_v as select empno, ename from wz_emp"}) {
        Db.Exec(QString::fromLatin1(sql));
    }
}

QString Page(TfrmBasicWizard *wizard)
{
    return wizard->pclWizard->currentWidget()->objectName();
}

QString Buttons(TfrmBasicWizard *wizard)
{
    // P, N, F when enabled; the default one in brackets.
    QString s;
    for (QPushButton *b : {wizard->btnPrevious, wizard->btnNext, wizard->btnFinish}) {
        QString letter = b->text().mid(1, 1);
        if (!b->isEnabled()) {
            letter = QStringLiteral("-");
        } else if (b->isDefault()) {
            letter = u'[' + letter + u']';
        }
        s += letter;
    }
    return s;
}

void CheckTexts(QListWidget *list, const QStringList &texts)
{
    for (int i = 0; i < list->count(); ++i) {
        list->item(i)->setCheckState(texts.contains(list->item(i)->text()) ? Qt::Checked
                                                                             : Qt::Unchecked);
    }
}

void CheckTexts(QTreeWidget *list, const QStringList &texts)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = list->topLevelItem(i);
        item->setCheckState(0, texts.contains(item->text(0)) ? Qt::Checked : Qt::Unchecked);
    }
}

QStringList Captions(QTreeWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        texts << list->topLevelItem(i)->text(0);
    }
    return texts;
}

void SetAlias(QTreeWidget *list, const QString &caption, const QString &alias)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(0) == caption) {
            list->topLevelItem(i)->setText(1, alias);
        }
    }
}

QString Lines(const QStringList &lines)
{
    return lines.join(u'\n') + u'\n';
}

// The trigger wizard filled in: the kind by its radio button, then the kind's page.
struct TTriggerInput {
    QString Name;
    QString Moment;   // rbnBefore, rbnAfter, rbnInsteadOf
    QString Kind;     // rbnDMLEvent, rbnDDLEvent, rbnDatabaseEvent
    QString On;       // DML: the table or view name (a view when it ends with _V); else the level
    QStringList Events;
    QString OldAs, NewAs;
    bool ForEachRow = false;
    bool Autonomous = false;
};

void FillTrigger(TfrmNewTriggerWizard *w, const TTriggerInput &in)
{
    w->btnNext->click();
    w->edtTriggerName->setText(in.Name);
    w->findChild<QRadioButton *>(in.Moment)->setChecked(true);
    w->findChild<QRadioButton *>(in.Kind)->setChecked(true);
    w->btnNext->click();
    if (in.Kind == QLatin1String("rbnDMLEvent")) {
        if (in.On.endsWith(QLatin1String("_V"))) {
            w->rbnDMLOnView->setChecked(true);
            w->cbxViewName->setEditText(in.On);
        } else {
            w->cbxTableName->setEditText(in.On);
        }
        CheckTexts(w->clxDMLEvents, in.Events);
        w->edtRefOldAs->setText(in.OldAs);
        w->edtRefNewAs->setText(in.NewAs);
        w->chkForEachRow->setChecked(in.ForEachRow);
        w->chkAutonomousTransaction->setChecked(in.Autonomous);
    } else if (in.Kind == QLatin1String("rbnDDLEvent")) {
        CheckTexts(w->clxDDLEvents, in.Events);
        (in.On == QLatin1String("SCHEMA") ? w->rbnDDLOnSchema : w->rbnDDLOnDatabase)
            ->setChecked(true);
        w->chkAutonomousTransaction->setChecked(in.Autonomous);
    } else {
        CheckTexts(w->clxDatabaseEvents, in.Events);
        (in.On == QLatin1String("SCHEMA") ? w->rbnDBEventOnSchema : w->rbnDBEventOnDatabase)
            ->setChecked(true);
        w->chkAutonomousTransaction->setChecked(in.Autonomous);
    }
    w->btnNext->click();
    QCOMPARE(Page(w), QStringLiteral("tsFinalPage"));
    w->btnFinish->click();
}

} // namespace

Q_DECLARE_METATYPE(TTriggerInput)

class tst_Wizards : public QObject
{
    Q_OBJECT
private slots:
    void trigger_pages_skip_by_kind_data();
    void trigger_pages_skip_by_kind();
    void start_page_lock_keeps_previous_from_the_start();
    void dml_statement_texts_data();
    void dml_statement_texts();
    void sql_query_texts_data();
    void sql_query_texts();
    void sql_query_abort_keeps_the_text_so_far();
    void sql_query_alias_dialog_sets_the_alias();
    void package_routines_data();
    void package_routines();
    void package_example_with_an_empty_name_compiles();
    void trigger_texts_data();
    void trigger_texts();
    void trigger_box_click_chooses_table_or_view();
};

void tst_Wizards::trigger_pages_skip_by_kind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("page");
    QTest::newRow("DML") << "rbnDMLEvent" << "tsDMLTrigger";
    QTest::newRow("DDL") << "rbnDDLEvent" << "tsDDLTrigger";
    QTest::newRow("database event") << "rbnDatabaseEvent" << "tsDBEventTrigger";
}

void tst_Wizards::trigger_pages_skip_by_kind()
{
    QFETCH(QString, kind);
    QFETCH(QString, page);
    TfrmNewTriggerWizard wizard(nullptr, NoConnection);
    QCOMPARE(wizard.windowTitle(), QStringLiteral("Create a new database trigger"));
    QCOMPARE(Page(&wizard), QStringLiteral("tsStartPage"));
    QCOMPARE(Buttons(&wizard), QStringLiteral("-[N]-"));
    wizard.btnNext->click();
    QCOMPARE(Page(&wizard), QStringLiteral("tsTriggerName"));
    QCOMPARE(Buttons(&wizard), QStringLiteral("P[N]-"));
    QVERIFY(wizard.rbnBefore->isChecked() && wizard.rbnDMLEvent->isChecked());
    wizard.findChild<QRadioButton *>(kind)->setChecked(true);
    wizard.btnNext->click();
    QCOMPARE(Page(&wizard), page);
    QCOMPARE(Buttons(&wizard), QStringLiteral("P[N]-"));
    wizard.btnNext->click();
    QCOMPARE(Page(&wizard), QStringLiteral("tsFinalPage"));
    QCOMPARE(Buttons(&wizard), QStringLiteral("P-[F]"));
    // Next stays on the last page; Previous skips back the same way.
    wizard.btnNext->click();
    QCOMPARE(Page(&wizard), QStringLiteral("tsFinalPage"));
    wizard.btnPrevious->click();
    QCOMPARE(Page(&wizard), page);
    wizard.btnPrevious->click();
    QCOMPARE(Page(&wizard), QStringLiteral("tsTriggerName"));
    wizard.btnPrevious->click();
    QCOMPARE(Page(&wizard), QStringLiteral("tsStartPage"));
    QCOMPARE(Buttons(&wizard), QStringLiteral("-[N]-"));
}

void tst_Wizards::start_page_lock_keeps_previous_from_the_start()
{
    class TLockedWizard : public TfrmBasicWizard
    {
    public:
        TLockedWizard()
        {
            AddPage(QStringLiteral("tsOne"), QString());
            AddPage(QStringLiteral("tsTwo"), QString());
        }
        bool StartPageLocked() const override { return true; }
        bool PageAllowed(int PageIndex) const override { return PageIndex != 2; }
    };
    TLockedWizard wizard;
    wizard.btnNext->click();
    QCOMPARE(Page(&wizard), QStringLiteral("tsOne"));
    QCOMPARE(Buttons(&wizard), QStringLiteral("-[N]-"));
    wizard.btnNext->click();
    QCOMPARE(Page(&wizard), QStringLiteral("tsFinalPage"));
    wizard.btnPrevious->click();
    QCOMPARE(Page(&wizard), QStringLiteral("tsOne"));
    wizard.btnPrevious->click();
    QCOMPARE(Page(&wizard), QStringLiteral("tsOne"));
}

void tst_Wizards::dml_statement_texts_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    const QStringList emp{"EMPNO", "ENAME", "DEPTNO"};
    QTest::newRow("select") << "WZ_EMP" << emp << "rbnSelect"
                            << "select\n  EMPNO\n ,ENAME\n ,DEPTNO\nfrom\n  WZ_EMP;\n";
    QTest::newRow("insert")
        << "WZ_EMP" << emp << "rbnInsert"
        << "insert into WZ_EMP (\n  EMPNO\n ,ENAME\n ,DEPTNO\n)\nvalues (\n  :p_EMPNO\n"
           " ,:p_ENAME\n ,:p_DEPTNO\n);\n";
    QTest::newRow("update by a key of two columns")
        << "WZ_LINE" << QStringList{"QTY"} << "rbnUpdate"
        << "update WZ_LINE\nset\n  QTY = :p_QTY\nwhere ORDER_ID = :p_ORDER_ID\n"
           "  and LINE_NO = :p_LINE_NO;\n";
    QTest::newRow("update without a key") << "WZ_LOG" << QStringList{"MSG"} << "rbnUpdate"
                                          << "update WZ_LOG\nset\n  MSG = :p_MSG\n";
    QTest::newRow("delete") << "WZ_EMP" << QStringList{"EMPNO", "ENAME"} << "rbnDelete"
                            << "delete from WZ_EMP\nwhere EMPNO = :p_EMPNO\n"
                               "  and ENAME = :p_ENAME\n";
    QTest::newRow("names that need quotes")
        << "WzMixed" << QStringList{"Id", "NAME"} << "rbnUpdate"
        << "update \"WzMixed\"\nset\n  \"Id\" = :p_Id\n ,NAME = :p_NAME\n";
}

void tst_Wizards::dml_statement_texts()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    TTemplateFixture f;
    CreateWizardSchema(f.Db);
    QStringList listed;
    f.OnDialog<TfrmNewDMLStatementWizard>([&](TfrmNewDMLStatementWizard *w) {
        QCOMPARE(w->Panel1->text(), QStringLiteral("CREATE NEW DML STATEMENT WIZARD"));
        w->btnNext->click();
        QCOMPARE(Page(w), QStringLiteral("tsSpecification"));
        // The list fills itself as it drops down.
        QCOMPARE(w->cbxTableName->count(), 0);
        w->cbxTableName->showPopup();
        w->cbxTableName->hidePopup();
        w->cbxTableName->setCurrentIndex(w->cbxTableName->findData(table));
        for (int i = 0; i < w->clxColumns->count(); ++i) {
            listed << w->clxColumns->item(i)->text();
            QCOMPARE(w->clxColumns->item(i)->checkState(), Qt::Checked);
        }
        CheckTexts(w->clxColumns, columns);
        w->btnNext->click();
        QVERIFY(w->rbnSelect->isChecked());
        w->findChild<QRadioButton *>(kind)->setChecked(true);
        w->btnFinish->click();
    });
    QVERIFY(f.Run("TTemplateDMLStatement"));
    QVERIFY(listed.size() >= columns.size());
    QCOMPARE(f.ActiveText(), text);
    if (kind == QLatin1String("rbnSelect")) {
        // The statement runs as written.
        QString sql = text.trimmed();
        sql.chop(1);
        f.Db.Open(sql);
    }
}

void tst_Wizards::sql_query_texts_data()
{
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QStringList>("aliases");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("orderBy");
    QTest::addColumn<QString>("text");
    QTest::newRow("aliases, a join and ORDER BY")
        << QStringList{"WZ_DEPT", "WZ_EMP"} << QStringList{"d", "e"}
        << QStringList{"d.DNAME", "e.ENAME"} << QStringList{"d.DNAME"}
        << "SELECT\n  d.DNAME\n ,e.ENAME\nFROM\n  WZ_DEPT d\n ,WZ_EMP e\n"
           "WHERE e.DEPTNO = d.DEPTNO\nORDER BY\n  d.DNAME\n";
    QTest::newRow("three tables, two joins, no aliases")
        << QStringList{"WZ_ADDR", "WZ_DEPT", "WZ_EMP"} << QStringList{"", "", ""}
        << QStringList{"WZ_ADDR.STREET", "WZ_EMP.ENAME"} << QStringList{}
        << "SELECT\n  WZ_ADDR.STREET\n ,WZ_EMP.ENAME\nFROM\n  WZ_ADDR\n ,WZ_DEPT\n ,WZ_EMP\n"
           "WHERE WZ_ADDR.DEPTNO = WZ_DEPT.DEPTNO\n  AND WZ_EMP.DEPTNO = WZ_DEPT.DEPTNO\n";
    QTest::newRow("no foreign key, no WHERE")
        << QStringList{"WZ_LINE", "WZ_LOG"} << QStringList{"", "g"}
        << QStringList{"WZ_LINE.QTY", "g.MSG"} << QStringList{}
        << "SELECT\n  WZ_LINE.QTY\n ,g.MSG\nFROM\n  WZ_LINE\n ,WZ_LOG g\n";
    QTest::newRow("names that need quotes")
        << QStringList{"WzMixed"} << QStringList{""} << QStringList{"\"WzMixed\".\"Id\""}
        << QStringList{"\"WzMixed\".\"Id\""}
        << "SELECT\n  \"WzMixed\".\"Id\"\nFROM\n  \"WzMixed\"\nORDER BY\n  \"WzMixed\".\"Id\"\n";
}

void tst_Wizards::sql_query_texts()
{
    QFETCH(QStringList, tables);
    QFETCH(QStringList, aliases);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, orderBy);
    QFETCH(QString, text);
    TTemplateFixture f;
    CreateWizardSchema(f.Db);
    f.OnDialog<TfrmNewSQLQueryWizard>([&](TfrmNewSQLQueryWizard *w) {
        w->btnNext->click();
        QCOMPARE(Page(w), QStringLiteral("tsSelectTables"));
        QVERIFY(Captions(w->lvwTables).contains(QStringLiteral("WZ_EMP")));
        CheckTexts(w->lvwTables, tables);
        for (int i = 0; i < tables.size(); ++i) {
            SetAlias(w->lvwTables, tables[i], aliases[i]);
        }
        w->btnNext->click();
        QCOMPARE(Page(w), QStringLiteral("tsSelectColumns"));
        for (const QString &c : columns) {
            QVERIFY2(Captions(w->lvwColumns).contains(c), qPrintable(c));
        }
        CheckTexts(w->lvwColumns, columns);
        w->btnNext->click();
        QCOMPARE(Page(w), QStringLiteral("tsSearchConditions"));
        w->btnNext->click();
        QCOMPARE(Page(w), QStringLiteral("tsGroupBy"));
        w->btnNext->click();
        QCOMPARE(Page(w), QStringLiteral("tsOrderBy"));
        QCOMPARE(Captions(w->lvwOrderBy), columns);
        CheckTexts(w->lvwOrderBy, orderBy);
        w->btnNext->click();
        w->btnFinish->click();
    });
    QVERIFY(f.Run("TTemplateSQLQuery"));
    QCOMPARE(f.ActiveText(), text);
    // The query runs on the engine as written.
    f.Db.Open(text);
}

void tst_Wizards::sql_query_abort_keeps_the_text_so_far()
{
    TTemplateFixture f;
    CreateWizardSchema(f.Db);
    bool modalWait = false;
    QTimer aborter;
    aborter.setInterval(0);
    QObject::connect(&aborter, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *wait = qobject_cast<TfrmWait *>(w);
            if (wait && wait->isVisible()) {
                QCOMPARE(wait->lblMessage->text(), QStringLiteral("Building the SQL statement"));
                // Only the wait window takes input while the keys are read.
                modalWait = QApplication::activeModalWidget() == wait;
                wait->btnAbort->click();
                aborter.stop();
            }
        }
    });
    f.OnDialog<TfrmNewSQLQueryWizard>([&](TfrmNewSQLQueryWizard *w) {
        w->btnNext->click();
        CheckTexts(w->lvwTables, {"WZ_ADDR", "WZ_DEPT", "WZ_EMP"});
        SetAlias(w->lvwTables, QStringLiteral("WZ_ADDR"), QStringLiteral("a"));
        SetAlias(w->lvwTables, QStringLiteral("WZ_DEPT"), QStringLiteral("d"));
        w->btnNext->click();
        CheckTexts(w->lvwColumns, {"a.STREET"});
        for (int i = 0; i < 3; ++i) {
            w->btnNext->click();
        }
        CheckTexts(w->lvwOrderBy, {"a.STREET"});
        w->btnNext->click();
        aborter.start();
        w->btnFinish->click();
    });
    QVERIFY(f.Run("TTemplateSQLQuery"));
    QVERIFY(modalWait);
    // The first pair (addresses to departments) was written; the rest and ORDER BY were not.
    QCOMPARE(f.ActiveText(), QStringLiteral("SELECT\n  a.STREET\nFROM\n  WZ_ADDR a\n ,WZ_DEPT d\n"
                                            " ,WZ_EMP\nWHERE a.DEPTNO = d.DEPTNO\n"));
}

void tst_Wizards::sql_query_alias_dialog_sets_the_alias()
{
    TTemplateFixture f;
    CreateWizardSchema(f.Db);
    TfrmNewSQLQueryWizard wizard(nullptr, f.Db.ConnID);
    wizard.btnNext->click();
    QTreeWidget *tables = wizard.lvwTables;
    const QList<QTreeWidgetItem *> found = tables->findItems(QStringLiteral("WZ_DEPT"), Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    QTreeWidgetItem *dept = found.first();
    tables->setCurrentItem(dept);
    QString title, label;
    TResultsFixture::OnModal([&](QDialog *dialog) {
        auto *input = qobject_cast<QInputDialog *>(dialog);
        QVERIFY(input);
        title = input->windowTitle();
        label = input->labelText();
        input->setTextValue(QStringLiteral("d"));
        input->accept();
    });
    wizard.EditAlias(tables);
    QCOMPARE(title, QStringLiteral("Set table alias"));
    QCOMPARE(label, QStringLiteral("Enter a alias for WZ_DEPT"));
    QCOMPARE(dept->text(1), QStringLiteral("d"));
    // The columns take the alias as their prefix.
    dept->setCheckState(0, Qt::Checked);
    wizard.btnNext->click();
    QCOMPARE(Captions(wizard.lvwColumns),
             QStringList({QStringLiteral("d.DEPTNO"), QStringLiteral("d.DNAME")}));
}

void tst_Wizards::package_routines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("declaration");
    QTest::addColumn<QString>("name");
    QTest::newRow("function by RETURN") << " get_name return varchar2 " << "FUNCTION get_name return varchar2"
                                        << "get_name";
    QTest::newRow("procedure") << "do_it;" << "PROCEDURE do_it" << "do_it";
    QTest::newRow("keyword typed in lower case")
        << "procedure log_it(p_text varchar2);" << "PROCEDURE log_it(p_text varchar2)" << "log_it";
    QTest::newRow("function with arguments")
        << "Function twice (p number) return number" << "FUNCTION twice (p number) return number"
        << "twice";
}

void tst_Wizards::package_routines()
{
    QFETCH(QString, line);
    QFETCH(QString, declaration);
    QFETCH(QString, name);
    QCOMPARE(PackageRoutineDeclaration(line), declaration);
    QCOMPARE(PackageRoutineName(declaration), name);
}

void tst_Wizards::package_example_with_an_empty_name_compiles()
{
    TTemplateFixture f;
    f.OnDialog<TfrmNewPackageWizard>([](TfrmNewPackageWizard *w) {
        QCOMPARE(w->windowTitle(), QStringLiteral("Create a new PL/SQL package"));
        w->btnNext->click();
        QCOMPARE(Page(w), QStringLiteral("tsFinalPage"));
        QCOMPARE(Buttons(w), QStringLiteral("P-[F]"));
        w->mmoProcs->setPlainText(QStringLiteral("get_name return varchar2\n\ndo_it\n"));
        w->btnFinish->click();
    });
    QVERIFY(f.Run("TTemplatePackage"));
    QCOMPARE(f.ActiveText(),
             Lines({"CREATE OR REPLACE PACKAGE PackageName IS", "",
                    "  FUNCTION get_name return varchar2;", "  PROCEDURE do_it;", "",
                    "END PackageName;", "/", "CREATE OR REPLACE PACKAGE BODY PackageName IS", "",
                    "", "  FUNCTION get_name return varchar2 IS", "  BEGIN", "    NULL;",
                    "  END get_name;", "", "", "  PROCEDURE do_it IS", "  BEGIN", "    NULL;",
                    "  END do_it;", "", "", "END PackageName;", "/"}));
    auto *window = qobject_cast<TfrePanelPLSQLEditor *>(f.ActivePanel());
    QVERIFY(window);
    window->CurrentPLSQLEdit()->CompileSource(false);
    QCOMPARE(f.Db.Value(QStringLiteral("select status from user_objects where object_name = "
                                       "'PACKAGENAME' and object_type = 'PACKAGE'")),
             QStringLiteral("VALID"));
    QCOMPARE(f.Db.Value(QStringLiteral("select status from user_objects where object_name = "
                                       "'PACKAGENAME' and object_type = 'PACKAGE BODY'")),
             QStringLiteral("VALID"));
}

void tst_Wizards::trigger_texts_data()
{
    QTest::addColumn<TTriggerInput>("input");
    QTest::addColumn<int>("keywordCase");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("compile");
    const QString body = QStringLiteral(
        "BEGIN\n\n  /* Enter your PL/SQL implementation of the trigger here ... */\n  NULL;\n\n"
        "END;\n/\n");
    TTriggerInput dml{QStringLiteral("wz_emp_biu"), QStringLiteral("rbnBefore"),
                      QStringLiteral("rbnDMLEvent"), QStringLiteral("WZ_EMP"),
                      {QStringLiteral("INSERT"), QStringLiteral("UPDATE")}, QStringLiteral("o"),
                      QStringLiteral("n"), true, false};
    QTest::newRow("DML with REFERENCING and FOR EACH ROW")
        << dml << int(ccUpper)
        << "CREATE OR REPLACE TRIGGER wz_emp_biu\n  BEFORE INSERT OR UPDATE\n  ON WZ_EMP\n"
           "  REFERENCING OLD AS o NEW AS n\n  FOR EACH ROW\n" + body
        << true;
    TTriggerInput lower = dml;
    lower.Name = QStringLiteral("wz_emp_lower");
    lower.OldAs.clear();
    QTest::newRow("DML in lower keyword case")
        << lower << int(ccLower)
        << "create or replace trigger wz_emp_lower\n  before insert or update\n  on wz_emp\n"
           "  referencing NEW AS n\n  for each row\nbegin\n\n"
           "  /* Enter your PL/SQL implementation of the trigger here ... */\n  null;\n\nend;\n/\n"
        << true;
    TTriggerInput autonomous{QStringLiteral("wz_dept_ad"), QStringLiteral("rbnAfter"),
                             QStringLiteral("rbnDMLEvent"), QStringLiteral("WZ_DEPT"),
                             {QStringLiteral("DELETE")}, QString(), QString(), false, true};
    QTest::newRow("DML with an autonomous transaction")
        << autonomous << int(ccUpper)
        << "CREATE OR REPLACE TRIGGER wz_dept_ad\n  AFTER DELETE\n  ON WZ_DEPT\nDECLARE\n"
           "  PRAGMA AUTONOMOUS_TRANSACTION;\n" + body
        << true;
    TTriggerInput view{QStringLiteral("wz_emp_v_io"), QStringLiteral("rbnInsteadOf"),
                       QStringLiteral("rbnDMLEvent"), QStringLiteral("WZ_EMP_V"),
                       {QStringLiteral("INSERT")}, QString(), QString(), true, false};
    QTest::newRow("INSTEAD OF on a view")
        << view << int(ccUpper)
        << "CREATE OR REPLACE TRIGGER wz_emp_v_io\n  INSTEAD OF INSERT\n  ON WZ_EMP_V\n"
           "  FOR EACH ROW\n" + body
        << true;
    TTriggerInput noEvents = dml;
    noEvents.Name = QStringLiteral("wz_none");
    noEvents.Events.clear();
    noEvents.OldAs.clear();
    noEvents.NewAs.clear();
    noEvents.ForEachRow = false;
    QTest::newRow("no events checked")
        << noEvents << int(ccUpper)
        << "CREATE OR REPLACE TRIGGER wz_none\n  BEFORE \n  ON WZ_EMP\n" + body << false;
    // The DDL and database-event kinds: their compilation is tested with the engine's support
    // for them (tests/editors/pending/tst_WizardsSystemTriggers.cpp).
    TTriggerInput ddl{QStringLiteral("wz_ddl_log"), QStringLiteral("rbnAfter"),
                      QStringLiteral("rbnDDLEvent"), QStringLiteral("SCHEMA"),
                      {QStringLiteral("ALTER"), QStringLiteral("CREATE")}, QString(), QString(),
                      true, false};
    QTest::newRow("DDL on SCHEMA")
        << ddl << int(ccUpper)
        << "CREATE OR REPLACE TRIGGER wz_ddl_log\n  AFTER ALTER OR CREATE\n  ON SCHEMA\n" + body
        << false;
    TTriggerInput logon{QStringLiteral("wz_logon"), QStringLiteral("rbnAfter"),
                        QStringLiteral("rbnDatabaseEvent"), QStringLiteral("DATABASE"),
                        {QStringLiteral("LOGON")}, QString(), QString(), false, true};
    QTest::newRow("database event with an autonomous transaction")
        << logon << int(ccUpper)
        << "CREATE OR REPLACE TRIGGER wz_logon\n  AFTER LOGON\n  ON DATABASE\nDECLARE\n"
           "  PRAGMA AUTONOMOUS_TRANSACTION;\n" + body
        << false;
}

void tst_Wizards::trigger_texts()
{
    QFETCH(TTriggerInput, input);
    QFETCH(int, keywordCase);
    QFETCH(QString, text);
    QFETCH(bool, compile);
    TTemplateFixture f;
    CreateWizardSchema(f.Db);
    TTemplateFixture::KeywordCase(TCharCase(keywordCase));
    f.OnDialog<TfrmNewTriggerWizard>([&](TfrmNewTriggerWizard *w) { FillTrigger(w, input); });
    QVERIFY(f.Run("TTemplateTrigger"));
    QCOMPARE(f.ActiveText(), text);
    auto *window = qobject_cast<TfrePanelPLSQLEditor *>(f.ActivePanel());
    QVERIFY(window);
    QVERIFY(window->CurrentPLSQLEdit()->Editor()->isModified());
    if (compile) {
        window->CurrentPLSQLEdit()->CompileSource(false);
        QCOMPARE(f.Db.Value(QStringLiteral("select status from user_objects where object_name = "
                                           "'%1' and object_type = 'TRIGGER'")
                                .arg(input.Name.toUpper())),
                 QStringLiteral("VALID"));
    }
}

void tst_Wizards::trigger_box_click_chooses_table_or_view()
{
    TTemplateFixture f;
    CreateWizardSchema(f.Db);
    TfrmNewTriggerWizard wizard(nullptr, f.Db.ConnID);
    wizard.show();
    wizard.btnNext->click();
    wizard.btnNext->click();
    QCOMPARE(Page(&wizard), QStringLiteral("tsDMLTrigger"));
    QVERIFY(wizard.rbnDMLOnTable->isChecked());
    QTest::mouseClick(wizard.cbxViewName->lineEdit(), Qt::LeftButton);
    QVERIFY(wizard.rbnDMLOnView->isChecked());
    wizard.FillViews();
    QVERIFY(wizard.cbxViewName->findText(QStringLiteral("WZ_EMP_V")) >= 0);
    QVERIFY(wizard.cbxViewName->findText(QStringLiteral("WZ_EMP")) < 0);
    QTest::mouseClick(wizard.cbxTableName->lineEdit(), Qt::LeftButton);
    QVERIFY(wizard.rbnDMLOnTable->isChecked());
    wizard.FillTables();
    QVERIFY(wizard.cbxTableName->findText(QStringLiteral("\"WzMixed\"")) >= 0);
    wizard.close();
}

BRENVO_TEST(tst_Wizards)
#include "tst_Wizards.moc"
