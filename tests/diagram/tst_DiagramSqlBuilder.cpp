#include "TestRegistry.h"

#include "DiagramTestUtil.h"

#include "diagram/DiagramSqlBuilder.h"

#include <QTest>

namespace
{

// DEMO gets the extra tables the cases name; DEPT, EMP and PROJECT are the schema's own.
const char *const SqlBuilderTables[] = {
    "create table EMP_HIST (EMPNO number(4))",
    "create table EMPLOYEE_TEST (ID number)",
    "create table ET (ID number)",
    "create table EMPT (ID number)",
    "create table XY (ID number)",
    "create table X (ID number)",
    "create table AXB (ID number)",
    "create table AB (ID number)",
    "create table OPS (ID number)",
    "create table OWNER (ID number)",
    "create table ITEMS (ID number)",
    "create table ICON (ID number)",
    "create table AUDITS (ID number)",
    "create table ADS (ID number)",
    "create table BY_DAY (ID number)",
    "create table BODY (ID number)",
    "create table B (X number, Y number, constraint B_PK primary key (X, Y))",
    "create table A (X number, Y number, "
    "constraint A_B_FK foreign key (X, Y) references B (X, Y))",
    "create table \"my tab\" (\"order\" number, \"Mixed\" number, ID number)",
};

} // namespace

class tst_DiagramSqlBuilder : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TResultsFixture> FDb;
    std::unique_ptr<TBrenvoDiagram> FDiagram;

    TDiagramTable *Add(const QString &Name, const QStringList &Checked = {})
    {
        TDiagramTable *table = AddDictionaryTable(*FDb, *FDiagram, Name);
        for (const QString &c : Checked) {
            if (TDiagramTableColumn *column = table->FindColumn(c)) {
                column->IsChecked = true;
            } else {
                QTest::qFail(qPrintable(Name + " has no column " + c), __FILE__, __LINE__);
            }
        }
        return table;
    }
    void Key(TDiagramTable *From, const QString &Column, TDiagramTable *To,
             const QString &RefColumn, const QString &Name)
    {
        From->AddForeignKey(From->FindColumn(Column), To->FindColumn(RefColumn), Name);
    }
    // The statement's lines, after running it on the engine.
    QStringList BuildAndRun()
    {
        QStringList lines;
        TDiagramSqlBuilder(FDiagram.get()).BuildSelectQuery(lines);
        try {
            FDb->Open(lines.join('\n'));
        } catch (const std::exception &e) {
            QTest::qFail(qPrintable(lines.join('\n') + "\nfailed: " + e.what()), __FILE__,
                         __LINE__);
        }
        return lines;
    }

private slots:
    void initTestCase()
    {
        FDb = std::make_unique<TResultsFixture>();
        for (const char *sql : SqlBuilderTables) {
            FDb->Exec(QString::fromLatin1(sql));
        }
    }
    void cleanupTestCase() { FDb.reset(); }
    void init() { FDiagram = std::make_unique<TBrenvoDiagram>(); }

    void dept_then_emp_gives_the_six_lines()
    {
        TDiagramKeywordCase lower(ccLower);
        TDiagramTable *dept = Add("DEPT", {"DNAME"});
        TDiagramTable *emp = Add("EMP", {"EMPNO", "ENAME"});
        Key(emp, "DEPTNO", dept, "DEPTNO", "EMP_DEPT_FK");
        Key(emp, "MGR", emp, "EMPNO", "EMP_MGR_FK");
        QCOMPARE(BuildAndRun(),
                 (QStringList{"select", "  D.DNAME", " ,E.EMPNO", " ,E.ENAME", "from DEMO.DEPT D",
                              "left join DEMO.EMP E on E.DEPTNO = D.DEPTNO"}));
        QCOMPARE(dept->ShortName, QString("D"));
        QCOMPARE(emp->ShortName, QString("E"));
    }

    void joins_data()
    {
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<int>("keywordCase");
        QTest::addColumn<QStringList>("expected");
        // Keys among DEMO's tables: EMP.DEPTNO -> DEPT, EMP.MGR -> EMP, PROJECT.DEPTNO -> DEPT,
        // A (X, Y) -> B.
        QTest::newRow("referenced table after its referrer")
            << QStringList{"EMP", "DEPT"} << int(ccLower)
            << QStringList{"select", "  E.EMPNO", "from DEMO.EMP E",
                           "left join DEMO.DEPT D on E.DEPTNO = D.DEPTNO"};
        QTest::newRow("no key to the tables before, then keys of two earlier tables")
            << QStringList{"EMP", "PROJECT", "DEPT"} << int(ccLower)
            << QStringList{"select", "  E.EMPNO", "from DEMO.EMP E", "cross join DEMO.PROJECT P",
                           "left join DEMO.DEPT D on E.DEPTNO = D.DEPTNO and P.DEPTNO = D.DEPTNO"};
        QTest::newRow("own key first, a key to a later table waits for it")
            << QStringList{"PROJECT", "DEPT", "EMP"} << int(ccLower)
            << QStringList{"select", "  P.PROJNO", "from DEMO.PROJECT P",
                           "left join DEMO.DEPT D on P.DEPTNO = D.DEPTNO",
                           "left join DEMO.EMP E on E.DEPTNO = D.DEPTNO"};
        QTest::newRow("two-column key, upper-case keywords")
            << QStringList{"B", "A", "X"} << int(ccUpper)
            << QStringList{"SELECT", "  B.X", "FROM DEMO.B B",
                           "LEFT JOIN DEMO.A A ON A.X = B.X AND A.Y = B.Y", "CROSS JOIN DEMO.X X"};
        QTest::newRow("two-column key, referrer first")
            << QStringList{"A", "B"} << int(ccLower)
            << QStringList{"select", "  A.X", "from DEMO.A A",
                           "left join DEMO.B B on A.X = B.X and A.Y = B.Y"};
    }
    void joins()
    {
        QFETCH(QStringList, tables);
        QFETCH(int, keywordCase);
        QFETCH(QStringList, expected);
        TDiagramKeywordCase keywords{TCharCase(keywordCase)};
        for (const QString &name : tables) {
            Add(name);
        }
        // The first table's first column is the one ticked.
        FDiagram->Table(0)->Column(0)->IsChecked = true;
        auto find = [this](const char *Name) { return FDiagram->FindTable("DEMO", Name); };
        if (find("EMP") && find("DEPT")) {
            Key(find("EMP"), "DEPTNO", find("DEPT"), "DEPTNO", "EMP_DEPT_FK");
        }
        if (find("EMP")) {
            Key(find("EMP"), "MGR", find("EMP"), "EMPNO", "EMP_MGR_FK");
        }
        if (find("PROJECT") && find("DEPT")) {
            Key(find("PROJECT"), "DEPTNO", find("DEPT"), "DEPTNO", "PROJECT_DEPT_FK");
        }
        if (find("A") && find("B")) {
            Key(find("A"), "X", find("B"), "X", "A_B_FK");
            Key(find("A"), "Y", find("B"), "Y", "A_B_FK");
        }
        QCOMPARE(BuildAndRun(), expected);
    }

    void aliases_data()
    {
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<QStringList>("aliases");
        QTest::newRow("first, first and last, first two and last, numbered")
            << QStringList{"EMP", "EMP_HIST", "EMPLOYEE_TEST", "ET", "EMPT"}
            << QStringList{"E", "ET", "EMT", "E0", "E1"};
        QTest::newRow("one letter taken") << QStringList{"XY", "X"} << QStringList{"X", "X0"};
        QTest::newRow("two letters taken")
            << QStringList{"A", "AXB", "AB"} << QStringList{"A", "AB", "A0"};
        // OR, IN, AS and BY are reserved words: a bare alias of that name breaks the statement.
        QTest::newRow("reserved words are skipped")
            << QStringList{"OPS", "OWNER", "ITEMS", "ICON", "AUDITS", "ADS", "BY_DAY", "BODY"}
            << QStringList{"O", "OWR", "I", "ICN", "A", "ADS", "B", "BOY"};
    }
    void aliases()
    {
        QFETCH(QStringList, tables);
        QFETCH(QStringList, aliases);
        for (const QString &name : tables) {
            Add(name)->Column(0)->IsChecked = true;
        }
        BuildAndRun();
        QStringList got;
        for (const auto &table : FDiagram->Tables()) {
            got << table->ShortName;
        }
        QCOMPARE(got, aliases);
        // A second build starts again from empty aliases.
        BuildAndRun();
        QCOMPARE(FDiagram->Table(0)->ShortName, aliases[0]);
    }

    void names_that_need_quotes_are_quoted()
    {
        TDiagramKeywordCase lower(ccLower);
        Add("my tab", {"order", "Mixed"});
        TDiagramTable *emp = Add("EMP", {"ENAME"});
        Key(emp, "EMPNO", FDiagram->Table(0), "ID", "T_FK");
        QCOMPARE(BuildAndRun(), (QStringList{"select", "  \"m\".\"order\"", " ,\"m\".\"Mixed\"",
                                             " ,E.ENAME", "from DEMO.\"my tab\" \"m\"",
                                             "left join DEMO.EMP E on E.EMPNO = \"m\".ID"}));
    }

    void no_ticked_column_selects_every_column()
    {
        TDiagramKeywordCase lower(ccLower);
        Add("DEPT");
        QCOMPARE(BuildAndRun(), (QStringList{"select", "  *", "from DEMO.DEPT D"}));
    }

    void nameless_tables_are_called_t()
    {
        // Only an edited file gives a table without a name; such a table cannot be queried.
        FDiagram->AddTable("DEMO", "");
        FDiagram->AddTable("DEMO", "");
        FDiagram->AddTable("DEMO", "");
        FDiagram->AddTable("DEMO", "TAB");
        QStringList lines;
        TDiagramSqlBuilder(FDiagram.get()).BuildSelectQuery(lines);
        QCOMPARE(FDiagram->Table(0)->ShortName, QString("T"));
        QCOMPARE(FDiagram->Table(1)->ShortName, QString("T0"));
        QCOMPARE(FDiagram->Table(2)->ShortName, QString("T1"));
        QCOMPARE(FDiagram->Table(3)->ShortName, QString("TB"));
    }

    void empty_diagram_gives_no_statement()
    {
        QStringList lines{"kept"};
        TDiagramSqlBuilder(FDiagram.get()).BuildSelectQuery(lines);
        QCOMPARE(lines, QStringList{"kept"});
    }
};

BRENVO_TEST(tst_DiagramSqlBuilder)
#include "tst_DiagramSqlBuilder.moc"
