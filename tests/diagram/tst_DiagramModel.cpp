#include "TestRegistry.h"

#include "diagram/DiagramModel.h"

#include <QTest>

#include <stdexcept>

namespace
{

// DEPT(DEPTNO), EMP(EMPNO, DEPTNO, MGR): EMP.DEPTNO -> DEPT, EMP.MGR -> EMP.
struct TModelFixture {
    TBrenvoDiagram Diagram;
    TDiagramTable *Dept = nullptr;
    TDiagramTable *Emp = nullptr;

    TModelFixture()
    {
        Dept = Diagram.AddTable("SCOTT", "DEPT");
        Dept->AddColumn("DEPTNO")->IsPrimaryKey = true;
        Emp = Diagram.AddTable("SCOTT", "EMP");
        Emp->AddColumn("EMPNO")->IsPrimaryKey = true;
        Emp->AddColumn("DEPTNO")->IsNullable = true;
        Emp->AddColumn("MGR")->IsNullable = true;
        Emp->AddForeignKey(Emp->FindColumn("DEPTNO"), Dept->FindColumn("DEPTNO"), "FK_DEPTNO");
        Emp->AddForeignKey(Emp->FindColumn("MGR"), Emp->FindColumn("EMPNO"), "FK_MGR");
    }
};

} // namespace

class tst_DiagramModel : public QObject
{
    Q_OBJECT

private slots:
    void new_diagram_shows_names_and_types()
    {
        TBrenvoDiagram diagram;
        QVERIFY(diagram.Options.ShowConstraintNames);
        QVERIFY(diagram.Options.ShowDataTypes);
        QCOMPARE(diagram.TableCount(), 0);
    }

    void added_table_starts_empty_at_a_random_point_inside_the_range()
    {
        TBrenvoDiagram diagram;
        for (int i = 0; i < 200; ++i) {
            TDiagramTable *table = diagram.AddTable("S", QString::number(i));
            QCOMPARE(table->Diagram(), &diagram);
            QVERIFY(table->Pos.x() >= 0 && table->Pos.x() < 1500);
            QVERIFY(table->Pos.y() >= 0 && table->Pos.y() < 750);
            QCOMPARE(table->ColumnCount(), 0);
            QCOMPARE(table->Width, 0);
            QVERIFY(table->ShortName.isEmpty());
        }
        QCOMPARE(diagram.TableCount(), 200);
    }

    void duplicate_tables_are_kept_and_finds_ignore_case()
    {
        TBrenvoDiagram diagram;
        TDiagramTable *first = diagram.AddTable("SCOTT", "EMP");
        TDiagramTable *second = diagram.AddTable("SCOTT", "EMP");
        QVERIFY(first != second);
        QCOMPARE(diagram.TableCount(), 2);
        QCOMPARE(diagram.FindTable("scott", "emp"), first);
        QCOMPARE(diagram.FindTable("SCOTT", "DEPT"), nullptr);
        QCOMPARE(diagram.FindTable("HR", "EMP"), nullptr);

        TDiagramTableColumn *ename = first->AddColumn("ENAME");
        QCOMPARE(diagram.FindTableColumn("Scott", "Emp", "ename"), ename);
        QCOMPARE(diagram.FindTableColumn("SCOTT", "EMP", "SAL"), nullptr);
        QCOMPARE(diagram.FindTableColumn("SCOTT", "DEPT", "ENAME"), nullptr);
        QCOMPARE(first->IndexOfColumn(ename), 0);
        QCOMPARE(second->IndexOfColumn(ename), -1);
        QVERIFY(!ename->IsChecked && !ename->IsNullable && !ename->IsPrimaryKey);
        QCOMPARE(ename->Owner(), first);
    }

    void indexed_access_outside_the_list_throws()
    {
        TModelFixture f;
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, f.Diagram.Table(2));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, f.Diagram.Table(-1));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, f.Dept->Column(1));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, f.Dept->ForeignKey(0));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, f.Emp->ForeignKey(0)->Column(1));
        QCOMPARE(f.Emp->ForeignKey(1)->Column(0)->FromColumn, f.Emp->FindColumn("MGR"));
    }

    void second_pair_in_other_case_extends_the_key_and_nullability_sticks()
    {
        TBrenvoDiagram diagram;
        TDiagramTable *parent = diagram.AddTable("S", "P");
        TDiagramTableColumn *a = parent->AddColumn("A");
        TDiagramTableColumn *b = parent->AddColumn("B");
        TDiagramTable *child = diagram.AddTable("S", "C");
        TDiagramTableColumn *ca = child->AddColumn("CA");
        TDiagramTableColumn *cb = child->AddColumn("CB");
        cb->IsNullable = true;
        TDiagramTableColumn *cc = child->AddColumn("CC");

        TDiagramTableForeignKey *key = child->AddForeignKey(ca, a, "FK_C_P");
        QVERIFY(!key->IsNullable);
        QCOMPARE(key->Owner(), child);
        QCOMPARE(key->RefTable, parent);
        QCOMPARE(child->AddForeignKey(cb, b, "fk_c_p"), key);
        QVERIFY(key->IsNullable);
        QCOMPARE(child->AddForeignKey(cc, b, "FK_C_P"), key);
        QVERIFY(key->IsNullable);
        QCOMPARE(child->ForeignKeyCount(), 1);
        QCOMPARE(key->ColumnCount(), 3);
        QCOMPARE(key->Column(0)->FromColumn, ca);
        QCOMPARE(key->Column(1)->FromColumn, cb);
        QCOMPARE(key->Column(1)->RefColumn, b);
        QCOMPARE(key->Column(2)->FromColumn, cc);
        QCOMPARE(child->FindForeignKey("Fk_C_p"), key);
        QCOMPARE(child->FindForeignKey("FK_OTHER"), nullptr);
        QCOMPARE(parent->ForeignKeyCount(), 0);
    }

    void removing_a_referenced_table_removes_every_key_to_it()
    {
        TBrenvoDiagram diagram;
        TDiagramTable *dept = diagram.AddTable("S", "DEPT");
        TDiagramTableColumn *deptno = dept->AddColumn("DEPTNO");
        TDiagramTable *other = diagram.AddTable("S", "OTHER");
        TDiagramTableColumn *otherId = other->AddColumn("ID");
        TDiagramTable *emp = diagram.AddTable("S", "EMP");
        TDiagramTableColumn *d1 = emp->AddColumn("WORK_DEPT");
        TDiagramTableColumn *d2 = emp->AddColumn("HOME_DEPT");
        TDiagramTableColumn *o = emp->AddColumn("OTHER_ID");
        emp->AddForeignKey(d1, deptno, "FK1");
        emp->AddForeignKey(o, otherId, "FK2");
        emp->AddForeignKey(d2, deptno, "FK3");

        diagram.RemoveTable(dept);
        QCOMPARE(diagram.TableCount(), 2);
        QCOMPARE(diagram.IndexOfTable(dept), -1);
        QCOMPARE(emp->ForeignKeyCount(), 1);
        QCOMPARE(emp->ForeignKey(0)->ConstraintName, QString("FK2"));
        QCOMPARE(emp->ColumnCount(), 3);
    }

    void removing_a_self_referencing_table()
    {
        TModelFixture f;
        f.Diagram.RemoveTable(f.Emp);
        QCOMPARE(f.Diagram.TableCount(), 1);
        QCOMPARE(f.Diagram.Table(0), f.Dept);
        // A table not in the diagram changes nothing.
        TBrenvoDiagram other;
        TDiagramTable *stranger = other.AddTable("S", "X");
        f.Diagram.RemoveTable(stranger);
        f.Diagram.BringToFront(stranger);
        QCOMPARE(f.Diagram.TableCount(), 1);
    }

    void bring_to_front_moves_the_table_to_the_end()
    {
        TBrenvoDiagram diagram;
        TDiagramTable *a = diagram.AddTable("S", "A");
        TDiagramTable *b = diagram.AddTable("S", "B");
        TDiagramTable *c = diagram.AddTable("S", "C");
        diagram.BringToFront(c);
        QCOMPARE(diagram.Table(0), a);
        QCOMPARE(diagram.Table(1), b);
        QCOMPARE(diagram.Table(2), c);
        diagram.BringToFront(a);
        QCOMPARE(diagram.Table(0), b);
        QCOMPARE(diagram.Table(1), c);
        QCOMPARE(diagram.Table(2), a);
        QCOMPARE(diagram.IndexOfTable(a), 2);
    }

    void clears_keep_what_they_should()
    {
        TModelFixture f;
        const QPoint pos(17, 42);
        f.Emp->Pos = pos;
        f.Diagram.ClearForeignKeys();
        QCOMPARE(f.Emp->ForeignKeyCount(), 0);
        QCOMPARE(f.Emp->ColumnCount(), 3);

        TModelFixture g;
        g.Emp->Pos = pos;
        g.Diagram.ClearTableColumns();
        QCOMPARE(g.Diagram.TableCount(), 2);
        QCOMPARE(g.Emp->Pos, pos);
        QCOMPARE(g.Emp->ColumnCount(), 0);
        QCOMPARE(g.Dept->ColumnCount(), 0);
        QCOMPARE(g.Emp->ForeignKeyCount(), 0);

        g.Diagram.Clear();
        QCOMPARE(g.Diagram.TableCount(), 0);
    }

    void short_names_are_compared_ignoring_case_and_reset()
    {
        TModelFixture f;
        QVERIFY(!f.Diagram.IsShortNameInUse("E"));
        f.Emp->ShortName = "E";
        QVERIFY(f.Diagram.IsShortNameInUse("e"));
        QVERIFY(!f.Diagram.IsShortNameInUse("D"));
        f.Diagram.ResetShortNames();
        QVERIFY(!f.Diagram.IsShortNameInUse("E"));
        QVERIFY(f.Emp->ShortName.isEmpty());
    }
};

BRENVO_TEST(tst_DiagramModel)
#include "tst_DiagramModel.moc"
