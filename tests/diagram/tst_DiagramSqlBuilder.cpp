#include "TestRegistry.h"

#include "DiagramTestUtil.h"

#include "diagram/DiagramKeys.h"
#include "diagram/DiagramSqlBuilder.h"

#include <QRegularExpression>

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

// A small HR schema: its seven tables with their keys, among them the employees' key to their
// manager and the departments' key to theirs.
const char *const HrTables[] = {
    "create table REGIONS (REGION_ID number primary key, REGION_NAME varchar2(25))",
    "create table COUNTRIES (COUNTRY_ID char(2) primary key, COUNTRY_NAME varchar2(40), "
    "REGION_ID number constraint COUNTR_REG_FK references REGIONS)",
    "create table LOCATIONS (LOCATION_ID number(4) primary key, CITY varchar2(30) not null, "
    "COUNTRY_ID char(2) constraint LOC_C_ID_FK references COUNTRIES)",
    "create table DEPARTMENTS (DEPARTMENT_ID number(4) primary key, "
    "DEPARTMENT_NAME varchar2(30) not null, MANAGER_ID number(6), "
    "LOCATION_ID number(4) constraint DEPT_LOC_FK references LOCATIONS)",
    "create table JOBS (JOB_ID varchar2(10) primary key, JOB_TITLE varchar2(35) not null)",
    "create table EMPLOYEES (EMPLOYEE_ID number(6) primary key, FIRST_NAME varchar2(20), "
    "LAST_NAME varchar2(25) not null, "
    "JOB_ID varchar2(10) not null constraint EMPL_JOB_FK references JOBS, "
    "MANAGER_ID number(6) constraint EMPL_MANAGER_FK references EMPLOYEES, "
    "DEPARTMENT_ID number(4) constraint EMPL_DEPT_FK references DEPARTMENTS)",
    "create table JOB_HISTORY (EMPLOYEE_ID number(6) not null "
    "constraint JHIST_EMP_FK references EMPLOYEES, START_DATE date not null, "
    "JOB_ID varchar2(10) not null constraint JHIST_JOB_FK references JOBS, "
    "DEPARTMENT_ID number(4) constraint JHIST_DEPT_FK references DEPARTMENTS, "
    "constraint JHIST_PK primary key (EMPLOYEE_ID, START_DATE))",
    "insert into REGIONS values (1, 'Europe')",
    "insert into REGIONS values (2, 'Asia')",
    "insert into COUNTRIES values ('UK', 'United Kingdom', 1)",
    "insert into COUNTRIES values ('DE', 'Germany', 1)",
    "insert into COUNTRIES values ('JP', 'Japan', 2)",
    "insert into LOCATIONS values (2400, 'London', 'UK')",
    "insert into LOCATIONS values (2700, 'Munich', 'DE')",
    "insert into LOCATIONS values (1200, 'Tokyo', 'JP')",
    "insert into DEPARTMENTS values (10, 'Administration', 200, 2400)",
    "insert into DEPARTMENTS values (20, 'Marketing', 201, 2400)",
    "insert into DEPARTMENTS values (40, 'Human Resources', null, 2700)",
    "insert into DEPARTMENTS values (50, 'Shipping', null, 1200)",
    "insert into JOBS values ('AD_PRES', 'President')",
    "insert into JOBS values ('AD_ASST', 'Administration Assistant')",
    "insert into JOBS values ('MK_MAN', 'Marketing Manager')",
    "insert into JOBS values ('MK_REP', 'Marketing Representative')",
    "insert into EMPLOYEES values (100, 'Steven', 'King', 'AD_PRES', null, null)",
    "insert into EMPLOYEES values (200, 'Jennifer', 'Whalen', 'AD_ASST', 100, 10)",
    "insert into EMPLOYEES values (201, 'Michael', 'Hartstein', 'MK_MAN', 100, 20)",
    "insert into EMPLOYEES values (202, 'Pat', 'Fay', 'MK_REP', 201, 20)",
    "insert into EMPLOYEES values (203, 'Susan', 'Mavris', 'MK_REP', 201, 40)",
    "insert into EMPLOYEES values (178, 'Kimberely', 'Grant', 'MK_REP', 201, null)",
    "insert into JOB_HISTORY values (201, date '2004-02-17', 'MK_REP', 20)",
    "insert into JOB_HISTORY values (200, date '2002-07-01', 'AD_PRES', 10)",
    "alter table DEPARTMENTS add constraint DEPT_MGR_FK foreign key (MANAGER_ID) "
    "references EMPLOYEES",
    "commit",
};

const QStringList HrTableNames{"REGIONS", "COUNTRIES", "LOCATIONS",  "DEPARTMENTS",
                               "JOBS",    "EMPLOYEES", "JOB_HISTORY"};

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
    // The tables with the keys the dictionary has between them, as the window loads them.
    void AddWithKeys(const QStringList &Names, const QStringList &Checked)
    {
        for (const QString &name : Names) {
            TDiagramTable *table = Add(name);
            for (const auto &column : table->Columns()) {
                column->IsChecked = Checked.contains(column->Name);
            }
        }
        LoadDiagramForeignKeys(FDb->ConnID, *FDiagram);
    }
    // The rows of a query, each as its values joined by "|" (null as "<null>"), sorted.
    QStringList Rows(const QString &SQL)
    {
        QStringList rows;
        auto ds = FDb->Open(SQL);
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList values;
            for (int i = 0; i < ds->FieldCount(); ++i) {
                values << (ds->Fields(i).IsNull() ? QStringLiteral("<null>")
                                                  : ds->Fields(i).AsString());
            }
            rows << values.join(u'|');
        }
        rows.sort();
        return rows;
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
        for (const char *sql : HrTables) {
            try {
                FDb->Exec(QString::fromLatin1(sql));
            } catch (const std::exception &e) {
                QFAIL(qPrintable(QString::fromLatin1(sql) + ": " + e.what()));
            }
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
        // PROJECT is related to EMP only through DEPT: it is joined after DEPT, not crossed.
        QTest::newRow("a table related through a later table waits for it")
            << QStringList{"EMP", "PROJECT", "DEPT"} << int(ccLower)
            << QStringList{"select", "  E.EMPNO", "from DEMO.EMP E",
                           "left join DEMO.DEPT D on E.DEPTNO = D.DEPTNO",
                           "left join DEMO.PROJECT P on P.DEPTNO = D.DEPTNO"};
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

    void dept_then_employees_gives_the_rows_of_their_left_join()
    {
        // EMPLOYEES owns a key to DEPARTMENTS and one to itself; DEPARTMENTS owns one to
        // EMPLOYEES (its manager). The join is on EMPLOYEES' own key alone.
        AddWithKeys({"DEPARTMENTS", "EMPLOYEES"},
                    {"DEPARTMENT_ID", "DEPARTMENT_NAME", "EMPLOYEE_ID", "LAST_NAME"});
        QCOMPARE(FDiagram->Table(1)->ForeignKeyCount(), 2);
        QCOMPARE(FDiagram->Table(0)->ForeignKeyCount(), 1);
        const QStringList lines = BuildAndRun();
        const QStringList expected =
            Rows("select d.department_id, d.department_name, e.employee_id, e.last_name, "
                 "e.department_id "
                 "from departments d left join employees e on e.department_id = d.department_id");
        QCOMPARE(expected.size(), 5);
        QCOMPARE(Rows(lines.join(u'\n')), expected);
    }

    void hr_tables_in_any_order_give_a_query_that_runs_data()
    {
        QTest::addColumn<QStringList>("tables");
        // Whether DEPARTMENTS comes before EMPLOYEES, so that the employees are joined on their
        // own key to their department; joined after them, the departments come on their own key
        // to their manager.
        QTest::addColumn<bool>("byDepartment");
        QTest::newRow("schema order") << HrTableNames << true;
        QStringList reversed = HrTableNames;
        std::reverse(reversed.begin(), reversed.end());
        QTest::newRow("reversed") << reversed << false;
        QTest::newRow("countries, then employees")
            << QStringList{"COUNTRIES",   "EMPLOYEES", "DEPARTMENTS", "JOBS",
                           "JOB_HISTORY", "LOCATIONS", "REGIONS"}
            << true;
        QTest::newRow("employees first")
            << QStringList{"EMPLOYEES", "REGIONS",   "JOB_HISTORY", "COUNTRIES",
                           "JOBS",      "LOCATIONS", "DEPARTMENTS"}
            << false;
        QTest::newRow("job history first")
            << QStringList{"JOB_HISTORY", "JOBS",      "REGIONS",  "DEPARTMENTS",
                           "COUNTRIES",   "EMPLOYEES", "LOCATIONS"}
            << true;
    }
    void hr_tables_in_any_order_give_a_query_that_runs()
    {
        QFETCH(QStringList, tables);
        QFETCH(bool, byDepartment);
        AddWithKeys(tables, {"FIRST_NAME", "LAST_NAME", "DEPARTMENT_NAME"});
        const QStringList lines = BuildAndRun();
        const QString text = lines.join(u'\n');
        // Every table is related to the others by a key: none is crossed.
        QVERIFY2(!text.contains("cross join", Qt::CaseInsensitive), qPrintable(text));
        // No condition compares a table with itself (the manager keys).
        static const QRegularExpression self(QStringLiteral("\\b(\\w+)\\.\\w+ = \\1\\."));
        QVERIFY2(!self.match(text).hasMatch(), qPrintable(text));
        // Each table is joined once, the first one first.
        QCOMPARE(text.count(QRegularExpression(QStringLiteral("\\bDEMO\\."))), tables.size());
        QVERIFY(text.contains("from DEMO." + tables.first() + " ", Qt::CaseInsensitive));
        // Left joins keep every row of the first table.
        const int first = FDb->Value("select count(*) from " + tables.first()).toInt();
        QVERIFY(FDb->Value("select count(*) from (" + text + ")").toInt() >= first);
        if (!byDepartment) {
            return;
        }
        // An employee is shown with her own department, never another one.
        const QStringList truth =
            Rows("select e.first_name, e.last_name, d.department_name from employees e "
                 "left join departments d on d.department_id = e.department_id");
        const QStringList got = Rows("select first_name, last_name, department_name from (" + text +
                                     ") where last_name is not null");
        QVERIFY(!got.isEmpty());
        for (const QString &row : got) {
            QVERIFY2(truth.contains(row), qPrintable(row + "\n" + text));
        }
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
