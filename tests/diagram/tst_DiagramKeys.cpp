#include "TestRegistry.h"

#include "DiagramTestUtil.h"

#include "diagram/DiagramKeys.h"

#include <QTest>

class tst_DiagramKeys : public QObject
{
    Q_OBJECT

private:
    static QStringList KeyList(const TBrenvoDiagram &Diagram)
    {
        QStringList keys;
        for (const auto &table : Diagram.Tables()) {
            for (const auto &key : table->ForeignKeys()) {
                QStringList pairs;
                for (const auto &pair : key->Columns()) {
                    pairs << pair->FromColumn->Name + "=" + pair->RefColumn->Name;
                }
                keys << QStringLiteral("%1 %2->%3 %4%5")
                            .arg(key->ConstraintName, table->TableName, key->RefTable->TableName,
                                 pairs.join(','), key->IsNullable ? " nullable" : "");
            }
        }
        keys.sort();
        return keys;
    }

private slots:
    void keys_between_the_diagrams_tables_only()
    {
        TResultsFixture db;
        db.Exec("create table B (X number, Y number not null, constraint B_PK primary key (X, Y))");
        db.Exec("create table A (Q number not null, P number, "
                "constraint A_B_FK foreign key (P, Q) references B (X, Y))");
        TBrenvoDiagram diagram;
        AddDictionaryTable(db, diagram, "EMP");
        AddDictionaryTable(db, diagram, "DEPT");
        AddDictionaryTable(db, diagram, "A");
        AddDictionaryTable(db, diagram, "B");
        // A key left from an earlier load goes: the reload starts from none.
        diagram.Table(1)->AddForeignKey(diagram.Table(1)->Column(0), diagram.Table(0)->Column(0),
                                        "STALE");
        LoadDiagramForeignKeys(db.ConnID, diagram);
        // PROJECT_DEPT_FK is left out: PROJECT is not in the diagram.
        QCOMPARE(KeyList(diagram), (QStringList{"A_B_FK A->B P=X,Q=Y nullable",
                                                "EMP_DEPT_FK EMP->DEPT DEPTNO=DEPTNO nullable",
                                                "EMP_MGR_FK EMP->EMP MGR=EMPNO nullable"}));
    }

    void more_than_a_thousand_names_and_a_comma_in_a_name()
    {
        TResultsFixture db;
        db.Exec("create table \"A,B\" (ID number, DEPTNO number(2) not null, "
                "constraint AB_DEPT_FK foreign key (DEPTNO) references DEPT (DEPTNO))");
        TBrenvoDiagram diagram;
        AddDictionaryTable(db, diagram, "DEPT");
        AddDictionaryTable(db, diagram, "EMP");
        // Names that find no table fill the first query, so the keys come from the second.
        for (int i = 0; i < 1500; ++i) {
            diagram.AddTable("DEMO", QStringLiteral("NO_SUCH_TABLE_%1").arg(i));
        }
        AddDictionaryTable(db, diagram, "A,B");
        AddDictionaryTable(db, diagram, "PROJECT");
        LoadDiagramForeignKeys(db.ConnID, diagram);
        QCOMPARE(KeyList(diagram),
                 (QStringList{"AB_DEPT_FK A,B->DEPT DEPTNO=DEPTNO",
                              "EMP_DEPT_FK EMP->DEPT DEPTNO=DEPTNO nullable",
                              "EMP_MGR_FK EMP->EMP MGR=EMPNO nullable",
                              "PROJECT_DEPT_FK PROJECT->DEPT DEPTNO=DEPTNO nullable"}));
    }
};

BRENVO_TEST(tst_DiagramKeys)
#include "tst_DiagramKeys.moc"
