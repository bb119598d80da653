#include "TestRegistry.h"

#include "diagram/DiagramFile.h"
#include "diagram/DiagramModel.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace
{

void DiagramTestWrite(const QString &Name, const QByteArray &Data)
{
    QFile file(Name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(Data);
}

QByteArray DiagramTestRead(const QString &Name)
{
    QFile file(Name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray DiagramDocument(const QByteArray &Body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Diagram Version=\"1\">" + Body +
           "</Diagram>\n";
}

// Two tables of two schemas, a two-column key, a self-reference and both options off.
void FillSample(TBrenvoDiagram &Diagram)
{
    Diagram.ConnectionDescription = "demo@db";
    Diagram.Options.ShowConstraintNames = false;
    Diagram.Options.ShowDataTypes = false;
    TDiagramTable *dept = Diagram.AddTable("SCOTT", "DEPT");
    dept->Pos = QPoint(-5, 12);
    TDiagramTableColumn *deptno = dept->AddColumn("DEPTNO");
    deptno->DataType = "NUMBER(2)";
    deptno->IsPrimaryKey = true;
    deptno->IsChecked = true;
    TDiagramTableColumn *loc = dept->AddColumn("LOC");
    loc->IsNullable = true; // no data type: written without the attribute
    TDiagramTable *emp = Diagram.AddTable("HR", "EMP <&\"'>");
    emp->Pos = QPoint(300, 40);
    emp->Width = 120;
    emp->ShortName = "E";
    TDiagramTableColumn *empno = emp->AddColumn("EMPNO");
    empno->DataType = "NUMBER(4)";
    TDiagramTableColumn *mgr = emp->AddColumn("MGR");
    mgr->IsNullable = true;
    TDiagramTableColumn *d = emp->AddColumn("DEPTNO");
    TDiagramTableColumn *l = emp->AddColumn("LOC");
    emp->AddForeignKey(d, deptno, "EMP_DEPT_FK");
    emp->AddForeignKey(l, loc, "EMP_DEPT_FK");
    emp->AddForeignKey(mgr, empno, "EMP_MGR_FK");
}

QString Describe(const TBrenvoDiagram &Diagram)
{
    QStringList out;
    out << QStringLiteral("options %1 %2")
               .arg(Diagram.Options.ShowConstraintNames)
               .arg(Diagram.Options.ShowDataTypes);
    for (const auto &t : Diagram.Tables()) {
        out << QStringLiteral("table %1.%2 at %3,%4")
                   .arg(t->SchemaName, t->TableName)
                   .arg(t->Pos.x())
                   .arg(t->Pos.y());
        for (const auto &c : t->Columns()) {
            out << QStringLiteral("  column %1 [%2] %3%4%5")
                       .arg(c->Name, c->DataType)
                       .arg(c->IsNullable)
                       .arg(c->IsPrimaryKey)
                       .arg(c->IsChecked);
        }
        for (const auto &k : t->ForeignKeys()) {
            out << QStringLiteral("  key %1 -> %2 nullable %3")
                       .arg(k->ConstraintName, k->RefTable->TableName)
                       .arg(k->IsNullable);
            for (const auto &p : k->Columns()) {
                out << QStringLiteral("    %1 = %2").arg(p->FromColumn->Name, p->RefColumn->Name);
            }
        }
    }
    return out.join('\n');
}

} // namespace

class tst_DiagramFile : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> FDir;

    QString Path(const QString &Name) const { return FDir->filePath(Name); }

    void Load(const QString &Name, TBrenvoDiagram &Diagram)
    {
        TdtmDiagramLoader loader;
        loader.LoadFromFile(Path(Name), Diagram);
    }

private slots:
    void init() { FDir = std::make_unique<QTemporaryDir>(); }

    void save_and_load_keep_every_field_in_order()
    {
        TBrenvoDiagram saved;
        FillSample(saved);
        TdtmDiagramLoader().SaveToFile(Path("d.bdx"), saved);

        const QByteArray text = DiagramTestRead(Path("d.bdx"));
        QVERIFY(text.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
        QVERIFY(text.contains("ConnectionDescription=\"demo@db\""));
        QVERIFY(text.contains("Version=\"1\""));
        QVERIFY(text.contains("LastUpdated="));
        QVERIFY(text.contains("ShowDataTypes=\"false\""));
        QVERIFY(text.contains("<Column IsChecked=\"false\" IsNullable=\"true\" "
                              "IsPrimaryKey=\"false\" Name=\"LOC\"/>"));

        TBrenvoDiagram loaded;
        loaded.ConnectionDescription = "other@db";
        loaded.DefaultSchemaName = "SCOTT";
        Load("d.bdx", loaded);
        QCOMPARE(Describe(loaded), Describe(saved));
        // The window's own connection stays; sizes and aliases are the drawer's and builder's.
        QCOMPARE(loaded.ConnectionDescription, QString("other@db"));
        QCOMPARE(loaded.DefaultSchemaName, QString("SCOTT"));
        QCOMPARE(loaded.Table(1)->Width, 0);
        QVERIFY(loaded.Table(1)->ShortName.isEmpty());
        QCOMPARE(loaded.Table(1)->ForeignKey(0)->ColumnCount(), 2);
        QCOMPARE(loaded.Table(1)->ForeignKey(1)->RefTable, loaded.Table(1));
    }

    void load_appends_to_the_diagram()
    {
        TBrenvoDiagram saved;
        FillSample(saved);
        TdtmDiagramLoader().SaveToFile(Path("d.bdx"), saved);
        TBrenvoDiagram loaded;
        loaded.AddTable("X", "FIRST");
        Load("d.bdx", loaded);
        QCOMPARE(loaded.TableCount(), 3);
        QCOMPARE(loaded.Table(0)->TableName, QString("FIRST"));
    }

    void load_errors_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("tablesRead");
        QTest::newRow("root in other case") << QByteArray("<?xml version=\"1.0\"?>\n<diagram/>")
                                            << "Invalid root node name, \"Diagram\" expected!" << 0;
        QTest::newRow("node in Tables")
            << DiagramDocument("<Tables><Table Name=\"A\"/><View Name=\"V\"/></Tables>")
            << "Invalid node name: \"Diagram\\Tables\\View\"!" << 1;
        QTest::newRow("comment in Tables")
            << DiagramDocument("<Tables><!-- x --></Tables>")
            << "Invalid node name: \"Diagram\\Tables\\#comment\"!" << 0;
        QTest::newRow("node in Table")
            << DiagramDocument(
                   "<Tables><Table Name=\"A\"><Column Name=\"C\"/><Col/></Table></Tables>")
            << "Invalid node name: \"Diagram\\Table\\Col\"!" << 1;
        QTest::newRow("node in ForeignKeys")
            << DiagramDocument(
                   "<Tables><Table Name=\"A\"/></Tables><ForeignKeys><Key/></ForeignKeys>")
            << "Invalid node name: \"Diagram\\ForeignKeys\\Key\"!" << 1;
        QTest::newRow("node in a read ForeignKey")
            << DiagramDocument("<Tables><Table Name=\"A\"><Column Name=\"C\"/></Table></Tables>"
                               "<ForeignKeys><ForeignKey FromTableName=\"A\" RefTableName=\"A\">"
                               "<Pair/></ForeignKey></ForeignKeys>")
            << "Invalid node name: \"Pair\" in foreign key." << 1;
    }
    void load_errors()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        QFETCH(int, tablesRead);
        DiagramTestWrite(Path("bad.bdx"), text);
        TBrenvoDiagram diagram;
        try {
            Load("bad.bdx", diagram);
            QFAIL("the load did not fail");
        } catch (const EDiagramFileError &e) {
            QCOMPARE(QString::fromStdString(e.what()), message);
        }
        QCOMPARE(diagram.TableCount(), tablesRead);
    }

    void missing_or_malformed_file_fails_with_its_name()
    {
        TBrenvoDiagram diagram;
        QVERIFY_THROWS_EXCEPTION(EDiagramFileError, Load("none.bdx", diagram));
        DiagramTestWrite(Path("broken.bdx"), "<Diagram><Tables></Diagram>");
        try {
            Load("broken.bdx", diagram);
            QFAIL("the load did not fail");
        } catch (const EDiagramFileError &e) {
            QVERIFY(QString::fromStdString(e.what()).contains(Path("broken.bdx")));
        }
    }

    void lenient_reading()
    {
        // A key to a table outside Tables is skipped with whatever it holds; a pair naming a
        // missing column is skipped; PosY that is not a number keeps the random position; no
        // Options means both shown; an unreadable Boolean takes its default.
        DiagramTestWrite(
            Path("l.bdx"),
            DiagramDocument(
                "<ForeignKeys>"
                "<ForeignKey ConstraintName=\"K1\" FromSchemaName=\"S\" FromTableName=\"B\" "
                "RefSchemaName=\"S\" RefTableName=\"NOPE\"><Whatever/></ForeignKey>"
                "<ForeignKey ConstraintName=\"K2\" FromSchemaName=\"s\" FromTableName=\"b\" "
                "RefSchemaName=\"S\" RefTableName=\"A\">"
                "<Column FromColumnName=\"ghost\" RefColumnName=\"ID\"/>"
                "<Column FromColumnName=\"a_id\" RefColumnName=\"id\"/></ForeignKey>"
                "</ForeignKeys>"
                "<Tables><Table SchemaName=\"S\" Name=\"A\" PosX=\"10\" PosY=\"abc\">"
                "<Column Name=\"ID\" IsPrimaryKey=\"1\" IsChecked=\"TRUE\" IsNullable=\"maybe\"/>"
                "</Table><Table SchemaName=\"S\" Name=\"B\" PosX=\"7\" PosY=\"8\">"
                "<Column Name=\"A_ID\" IsNullable=\"True\"/></Table></Tables>"));
        TBrenvoDiagram diagram;
        Load("l.bdx", diagram);
        QVERIFY(diagram.Options.ShowConstraintNames && diagram.Options.ShowDataTypes);
        TDiagramTable *a = diagram.Table(0);
        TDiagramTable *b = diagram.Table(1);
        QCOMPARE(b->Pos, QPoint(7, 8));
        QVERIFY(a->Pos != QPoint(10, 0)); // the random position, not half read from the file
        QVERIFY(a->Column(0)->IsPrimaryKey && a->Column(0)->IsChecked);
        QVERIFY(!a->Column(0)->IsNullable);
        QVERIFY(a->Column(0)->DataType.isEmpty());
        QCOMPARE(a->ForeignKeyCount(), 0);
        QCOMPARE(b->ForeignKeyCount(), 1);
        QCOMPARE(b->ForeignKey(0)->ConstraintName, QString("K2"));
        QCOMPARE(b->ForeignKey(0)->ColumnCount(), 1);
        QVERIFY(b->ForeignKey(0)->IsNullable);
    }

    void saving_rotates_ten_backups()
    {
        TBrenvoDiagram diagram;
        TdtmDiagramLoader loader;
        for (int i = 0; i < 12; ++i) {
            diagram.ConnectionDescription = QString("gen%1").arg(i);
            loader.SaveToFile(Path("r.bdx"), diagram);
        }
        QVERIFY(DiagramTestRead(Path("r.bdx")).contains("gen11"));
        for (int n = 0; n <= 9; ++n) {
            QVERIFY2(DiagramTestRead(Path("r.bdx.~%1").arg(n))
                         .contains(QString("gen%1").arg(10 - n).toUtf8()),
                     qPrintable(QString::number(n)));
        }
        QVERIFY(!QFile::exists(Path("r.bdx.~10")));
    }
};

BRENVO_TEST(tst_DiagramFile)
#include "tst_DiagramFile.moc"
