#include "TestRegistry.h"

#include "DiagramTestUtil.h"

#include "diagram/DiagramDialogs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace
{

QStringList Shown(const QListWidget *List)
{
    QStringList names;
    for (int i = 0; i < List->count(); ++i) {
        names << List->item(i)->text() + (List->item(i)->checkState() == Qt::Checked ? "+" : "");
    }
    return names;
}

void Tick(QListWidget *List, const QString &Name, bool Checked)
{
    const QList<QListWidgetItem *> items = List->findItems(Name, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    items.first()->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
}

QStringList Entries(const QTreeWidget *List)
{
    QStringList rows;
    for (int i = 0; i < List->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = List->topLevelItem(i);
        rows << item->text(0) + "." + item->text(1) + " " + item->text(2);
    }
    rows.sort();
    return rows;
}

void TickEntry(QTreeWidget *List, const QString &Constraint)
{
    const QList<QTreeWidgetItem *> items = List->findItems(Constraint, Qt::MatchExactly, 2);
    QCOMPARE(items.size(), 1);
    items.first()->setCheckState(0, Qt::Checked);
}

} // namespace

class tst_DiagramDialogs : public QObject
{
    Q_OBJECT

private slots:
    void add_table_lists_what_the_diagram_lacks_and_keeps_ticks_across_filters()
    {
        TResultsFixture db;
        db.Exec("create table EMP_HIST (EMPNO number(4))");
        TBrenvoDiagram diagram;
        diagram.AddTable("demo", "project");
        TfrmAddTableToDiagram dialog;
        dialog.SetData(db.ConnID, &diagram);
        auto *schemas = dialog.findChild<QComboBox *>("cbxSchemaName");
        auto *filter = dialog.findChild<QLineEdit *>("edtFilter");
        auto *clear = dialog.findChild<QToolButton *>("btnClearFilter");
        auto *tables = dialog.findChild<QListWidget *>("clxTables");
        QCOMPARE(schemas->count(), 1);
        QCOMPARE(schemas->currentText(), QString("DEMO"));
        QCOMPARE(filter->placeholderText(), QString("Filter table names ..."));
        const QStringList all = Shown(tables);
        QVERIFY(all.contains("DEPT") && all.contains("EMP") && all.contains("EMP_HIST"));
        QVERIFY(!all.contains("PROJECT")); // already in the diagram

        QTest::keyClicks(filter, "emp");
        QCOMPARE(Shown(tables), (QStringList{"EMP", "EMP_HIST"}));
        Tick(tables, "EMP", true);
        filter->setText("d");
        QVERIFY(Shown(tables).contains("DEPT"));
        QVERIFY(!Shown(tables).contains("EMP"));
        Tick(tables, "DEPT", true);
        // The button shows every table; the edit keeps its text.
        clear->click();
        QCOMPARE(filter->text(), QString("d"));
        QVERIFY(Shown(tables).contains("EMP+"));
        QVERIFY(Shown(tables).contains("DEPT+"));

        filter->setText("E?P");
        QCOMPARE(Shown(tables), (QStringList{"EMP+", "EMP_HIST"}));
        Tick(tables, "EMP", false);
        filter->setText("_HIST");
        QString schema;
        QStringList selected;
        dialog.GetSelectedTables(schema, selected);
        QCOMPARE(schema, QString("DEMO"));
        QVERIFY(selected.isEmpty()); // DEPT is ticked but hidden, EMP unticked
        // An unclosed set is taken as the character itself, not as an error.
        QStringList boxes;
        TResultsFixture::OnModal([&boxes](QDialog *Box) { boxes << Box->windowTitle(); });
        filter->setText("[");
        QCOMPARE(Shown(tables), QStringList());
        QCOMPARE(boxes, QStringList());
        filter->clear();
        QVERIFY(Shown(tables).contains("EMP")); // unticked under an earlier filter
        QVERIFY(Shown(tables).contains("DEPT+"));
        selected.clear();
        dialog.GetSelectedTables(schema, selected);
        QCOMPARE(selected, QStringList{"DEPT"});
    }

    void add_table_schema_list_and_switch_forget_ticks()
    {
        TResultsFixture db;
        TBrenvoDiagram diagram;
        TfrmAddTableToDiagram dialog;
        dialog.SetData(db.ConnID, &diagram);
        auto *schemas = dialog.findChild<QComboBox *>("cbxSchemaName");
        auto *tables = dialog.findChild<QListWidget *>("clxTables");
        Tick(tables, "EMP", true);
        dialog.LoadSchemaList();
        QVERIFY(schemas->count() > 1);
        QCOMPARE(schemas->currentText(), QString("DEMO"));
        QVERIFY(Shown(tables).contains("EMP+")); // the same schema is shown again
        const int count = schemas->count();
        dialog.LoadSchemaList();
        QCOMPARE(schemas->count(), count);

        schemas->setCurrentIndex(schemas->findText("SYS"));
        QVERIFY(!Shown(tables).contains("EMP"));
        schemas->setCurrentIndex(schemas->findText("DEMO"));
        QVERIFY(Shown(tables).contains("EMP"));
        QVERIFY(!Shown(tables).contains("EMP+"));
    }

    void add_table_filter_has_the_focus()
    {
        TResultsFixture db;
        TBrenvoDiagram diagram;
        TfrmAddTableToDiagram dialog;
        dialog.SetData(db.ConnID, &diagram);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.focusWidget(), dialog.findChild<QLineEdit *>("edtFilter"));
    }

    void references_pages_and_selection()
    {
        TResultsFixture db;
        const TConnID system = db.Manager->CreateConnection("system", "manager", db.DatabasePath());
        db.Exec("create table DEPT_HIST (D1 number(2) constraint DH_D1_FK references DEPT, "
                "D2 number(2) constraint DH_D2_FK references DEPT)");
        db.Exec("create user SCOTT identified by tiger", system);
        db.Exec("grant references on DEPT to SCOTT");
        db.Exec("create table SCOTT.BONUS (DEPTNO number(2) constraint BONUS_DEPT_FK "
                "references DEMO.DEPT)",
                system);
        TBrenvoDiagram diagram;
        TDiagramTable *dept = diagram.AddTable("DEMO", "DEPT");
        diagram.AddTable("DEMO", "EMP"); // tables of the diagram are listed too
        TfrmAddReferingTablesToDiagram dialog;
        dialog.SetData(system, dept);
        auto *pages = dialog.findChild<QTabWidget *>("pgcReferences");
        auto *from = dialog.findChild<QTreeWidget *>("lvwReferencesFrom");
        auto *to = dialog.findChild<QTreeWidget *>("lvwReferencesTo");
        QCOMPARE(pages->tabText(0), QString("References from"));
        QCOMPARE(pages->tabText(1), QString("References to"));
        QCOMPARE(pages->currentIndex(), 0);
        QCOMPARE(from->headerItem()->text(2), QString("Constraint"));
        QCOMPARE(Entries(from), (QStringList{"DEMO.DEPT_HIST DH_D1_FK", "DEMO.DEPT_HIST DH_D2_FK",
                                             "DEMO.EMP EMP_DEPT_FK", "DEMO.PROJECT PROJECT_DEPT_FK",
                                             "SCOTT.BONUS BONUS_DEPT_FK"}));
        QCOMPARE(Entries(to), QStringList());

        TickEntry(from, "DH_D1_FK");
        TickEntry(from, "DH_D2_FK");
        TickEntry(from, "BONUS_DEPT_FK");
        QStringList schemas;
        dialog.GetSelectedSchemas(schemas);
        schemas.sort();
        QCOMPARE(schemas, (QStringList{"DEMO", "SCOTT"}));
        QStringList tables;
        dialog.GetSelectedTables("demo", tables);
        QCOMPARE(tables, QStringList{"DEPT_HIST"});

        // The table's own keys are on the other page; the schemas of the first page come first.
        TDiagramTable *bonus = diagram.AddTable("SCOTT", "BONUS");
        TfrmAddReferingTablesToDiagram other;
        other.SetData(system, bonus);
        auto *otherTo = other.findChild<QTreeWidget *>("lvwReferencesTo");
        QCOMPARE(Entries(otherTo), QStringList{"DEMO.DEPT BONUS_DEPT_FK"});
        TickEntry(otherTo, "BONUS_DEPT_FK");
        schemas.clear();
        other.GetSelectedSchemas(schemas);
        QCOMPARE(schemas, QStringList{"DEMO"});
    }

    void options_ok_writes_back_and_cancel_does_not()
    {
        TDiagramOptions options;
        options.ShowDataTypes = false;
        {
            TfrmDiagramOptions dialog;
            dialog.SetData(&options);
            auto *names = dialog.findChild<QCheckBox *>("chkShowConstraintNames");
            auto *types = dialog.findChild<QCheckBox *>("chkShowDataTypes");
            QVERIFY(names->isChecked());
            QVERIFY(!types->isChecked());
            names->setChecked(false);
            types->setChecked(true);
            dialog.findChild<QPushButton *>("btnCancel")->click();
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        }
        QVERIFY(options.ShowConstraintNames);
        QVERIFY(!options.ShowDataTypes);
        TfrmDiagramOptions dialog;
        dialog.SetData(&options);
        dialog.findChild<QCheckBox *>("chkShowConstraintNames")->setChecked(false);
        dialog.findChild<QCheckBox *>("chkShowDataTypes")->setChecked(true);
        dialog.findChild<QPushButton *>("btnOk")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!options.ShowConstraintNames);
        QVERIFY(options.ShowDataTypes);
    }
};

BRENVO_TEST(tst_DiagramDialogs)
#include "tst_DiagramDialogs.moc"
