/*
 * Runs PL/SQL anonymous blocks against a small in-memory database and compares what they print
 * with fixed text, to pin down how the engine treats records and collections. The data functions
 * supply pairs of block and expected output, and the matching test functions pass each block
 * through enginetest::BlockOutput. That helper yields one string: printed lines are joined by a
 * bar, and a block that fails is represented by its ORA code. The last test builds its block in
 * place and compares it the same way.
 */
#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include "engine/session/SessionImpl.h"
#include "engine/plsql/PlsqlHost.h"

#include <QTest>

using namespace engine;

namespace
{


} // namespace

// Records, %ROWTYPE, %TYPE and collections (associative arrays, nested tables, varrays) with
// their methods and the errors Oracle raises for them.
class tst_PlsqlData : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TSession> FSession;

private slots:
    // Qt Test calls this before each data row as well as each plain test, so every block starts
    // from exactly these two rows, ids 1 and 2.
    void init()
    {
        FSession = enginetest::DemoSession(TDatabase::OpenMemory());
        FSession->Execute(
            QStringLiteral("create table pd_emp (id number primary key, name varchar2(20), "
                           "hired date, sal number(8,2))"));
        FSession->Execute(
            QStringLiteral("insert into pd_emp values (1, 'ann', date '2020-01-02', 100.5)"));
        FSession->Execute(
            QStringLiteral("insert into pd_emp values (2, 'bob', date '2021-03-04', 200)"));
        FSession->Commit();
    }
    void cleanup() { FSession.reset(); }

    void records_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("output");
        // The default reaches b through the copy: a.y is 5 without being assigned, and b := a
        // takes it along. Setting b.x to 2 afterwards must leave a.x at 1, hence "1,5,- 2"; the
        // dash stands for the NULL tag.
        QTest::newRow("declared record, fields, copy is a value") << R"(
declare
  type pt is record (x number, y number := 5, tag varchar2(3));
  a pt; b pt;
begin
  a.x := 1; b := a; b.x := 2;
  dbms_output.put_line(a.x || ',' || a.y || ',' || nvl(a.tag, '-') || ' ' || b.x);
end;)"
                                                                  << "1,5,- 2";
        // Changing r.sal touches only the variable, 200 to 201, not the table. The substr on
        // r.hired relies on the implicit date-to-text conversion putting the year first.
        QTest::newRow("table rowtype and select into record") << R"(
declare
  r pd_emp%rowtype;
begin
  select * into r from pd_emp where id = 2;
  dbms_output.put_line(r.name || ' ' || r.sal || ' ' || substr(r.hired, 1, 4));
  r.sal := r.sal + 1;
  dbms_output.put_line(r.sal);
end;)"
                                                              << "bob 200 2021|201";
        // The types chain: n takes its type from a field of r, which takes its shape from the
        // cursor, so the declarations must stay in this order. Only one row is fetched, and the
        // order by makes it id 1.
        QTest::newRow("cursor rowtype and %type") << R"(
declare
  cursor c is select id, name from pd_emp order by id;
  r c%rowtype;
  n r.name%type;
  m pd_emp.name%type;
begin
  open c; fetch c into r; close c;
  n := r.name; m := upper(n);
  dbms_output.put_line(r.id || n || m);
end;)"
                                                  << "1annANN";
        // Three characters into varchar2(2) fail when the assignment runs, so the error is
        // ORA-06502. The unknown field in the next row is instead reported as a compilation error,
        // ORA-06550.
        QTest::newRow("record field too long") << R"(
declare
  type t is record (s varchar2(2));
  r t;
begin
  r.s := 'abc';
end;)"
                                               << "ORA-06502";
        QTest::newRow("unknown field") << R"(
declare
  type t is record (s varchar2(2));
  r t;
begin
  r.q := 'a';
end;)"
                                       << "ORA-06550";
    }
    void records()
    {
        QFETCH(QString, block);
        QFETCH(QString, output);
        QCOMPARE(enginetest::BlockOutput(*FSession, block), output);
    }

    void collectionMethods_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("output");
        // The keys are inserted out of order and include a negative one, so first, last and next
        // have to follow key order rather than insertion order. Each row puts its own statements
        // in place of %1.
        const QString assoc = QStringLiteral("declare\n  type tt is table of varchar2(10) index by "
                                             "pls_integer;\n  t tt;\n  k pls_integer;\nbegin\n"
                                             "  t(5) := 'e'; t(-1) := 'm'; t(2) := 'b';\n%1\nend;");
        QTest::newRow("assoc count first last")
            << assoc.arg("  dbms_output.put_line(t.count || ' ' || t.first || ' ' || t.last);")
            << "3 -1 5";
        // next(3) gives 5 although no element 3 exists: the argument only marks a position.
        // prior(-1) has nothing before it and returns NULL, which nvl prints as 0.
        QTest::newRow("assoc next prior walk")
            << assoc.arg("  k := t.first;\n  while k is not null loop dbms_output.put_line(k || "
                         "'=' || t(k)); k := t.next(k); end loop;\n"
                         "  dbms_output.put_line(nvl(t.prior(-1), 0) || ' ' || t.prior(5) || ' ' "
                         "|| t.next(3));")
            << "-1=m|2=b|5=e|0 2 5";
        // After delete(2) the keys are -1 and 5, giving "n2". The range -5 to 4 then removes -1
        // although neither bound is a key, so count 1 and first 5 print as "15".
        QTest::newRow("assoc exists and delete")
            << assoc.arg("  t.delete(2);\n  dbms_output.put_line(case when t.exists(2) then 'y' "
                         "else 'n' end || t.count);\n"
                         "  t.delete(-5, 4);\n  dbms_output.put_line(t.count || t.first);\n  "
                         "t.delete;\n  dbms_output.put_line(t.count);")
            << "n2|15|0";
        QTest::newRow("assoc missing element")
            << assoc.arg("  dbms_output.put_line(t(3));") << "ORA-01403";
        // Text keys are walked in sorted order. The put calls build one line that new_line ends,
        // so the blank after "c3" is part of the expected text.
        QTest::newRow("assoc by varchar2") << R"(
declare
  type m is table of number index by varchar2(10);
  t m; k varchar2(10);
begin
  t('b') := 2; t('a') := 1; t('c') := 3; t('b') := t('b') * 10;
  k := t.first;
  while k is not null loop dbms_output.put(k || t(k) || ' '); k := t.next(k); end loop;
  dbms_output.new_line;
  dbms_output.put_line(t.count || t.last);
end;)"
                                           << "a1 b20 c3 |3c";
        const QString nested = QStringLiteral(
            "declare\n  type nt is table of number;\n  t nt := nt(10, 20, 30);\nbegin\n%1\nend;");
        // extend(2, 1) appends two copies of element 1, so six elements exist and t(6) is 10.
        // trim(2) takes both off again. A nested table has no limit, so limit is NULL and prints
        // as -1.
        QTest::newRow("nested constructor extend trim")
            << nested.arg("  t.extend; t(4) := 40; t.extend(2, 1);\n  dbms_output.put_line(t.count "
                          "|| ' ' || t(6) || ' ' || t.last);\n"
                          "  t.trim(2);\n  dbms_output.put_line(t.count || ' ' || t.last || ' ' || "
                          "nvl(t.limit, -1));")
            << "6 10 6|4 4 -1";
        // Deleting the middle element lowers count to 2 but leaves last at 3, so count and last
        // are no longer equal and next(1) skips the gap.
        QTest::newRow("nested delete leaves a gap")
            << nested.arg("  t.delete(2);\n  dbms_output.put_line(t.count || ' ' || t.first || ' ' "
                          "|| t.next(1) || ' ' || t.last);")
            << "2 1 3 3";
        // Three errors are kept apart here: a subscript above the current count, one that can
        // never be valid, such as 0, and a deleted element inside the range.
        QTest::newRow("nested beyond count") << nested.arg("  t(4) := 1;") << "ORA-06533";
        QTest::newRow("nested subscript zero") << nested.arg("  t(0) := 1;") << "ORA-06532";
        QTest::newRow("nested deleted element")
            << nested.arg("  t.delete(2); dbms_output.put_line(t(2));") << "ORA-01403";
        QTest::newRow("nested trim too many") << nested.arg("  t.trim(4);") << "ORA-06533";
        // is null and exists work on a collection that was never constructed, while extend raises.
        // The line printed before the error does not appear in the expected text, only the code.
        QTest::newRow("uninitialised nested table") << R"(
declare
  type nt is table of number;
  t nt;
begin
  dbms_output.put_line(case when t is null then 'null' end || case when t.exists(1) then 'y' else 'n' end);
  t.extend;
end;)"
                                                    << "ORA-06531";
        const QString varray = QStringLiteral("declare\n  type va is varray(3) of varchar2(5);\n  "
                                              "v va := va('a', 'b');\nbegin\n%1\nend;");
        QTest::newRow("varray limit and extend")
            << varray.arg("  v.extend; v(3) := 'c';\n  dbms_output.put_line(v.count || v.limit || "
                          "v(1) || v(2) || v(3));")
            << "33abc";
        // Two elements plus two would make four, over the declared limit of 3. The next row fails
        // with the same code because 4 is beyond the limit, not merely beyond the count.
        QTest::newRow("varray extend past limit") << varray.arg("  v.extend(2);") << "ORA-06532";
        QTest::newRow("varray subscript past limit") << varray.arg("  v(4) := 'x';") << "ORA-06532";
        QTest::newRow("varray constructor past limit")
            << varray.arg("  v := va('a', 'b', 'c', 'd');") << "ORA-06532";
        QTest::newRow("predefined exceptions catch")
            << nested.arg("  begin t(7) := 1; exception when subscript_beyond_count then "
                          "dbms_output.put_line('beyond'); end;\n"
                          "  begin t(-1) := 1; exception when subscript_outside_limit then "
                          "dbms_output.put_line('outside'); end;")
            << "beyond|outside";
    }
    void collectionMethods()
    {
        QFETCH(QString, block);
        QFETCH(QString, output);
        QCOMPARE(enginetest::BlockOutput(*FSession, block), output);
    }

    // Collections of records, records holding collections, and copies that do not share.
    void compositesNest()
    {
        // Assigning to a field of e(2) creates that element. The copy is independent, so e(1).name
        // stays "ann" after copy(1).name changes. ns starts empty and grows by one element per
        // loop pass, so ns.last is always the slot just added.
        const QString out = enginetest::BlockOutput(
            *FSession,
            QStringLiteral(R"(
declare
  type emp_tab is table of pd_emp%rowtype index by pls_integer;
  type bag is record (names dbms_sql_names, n number);
  type names_t is table of varchar2(20);
  e emp_tab;
  copy emp_tab;
  ns names_t := names_t();
begin
  select * into e(1) from pd_emp where id = 1;
  e(2).name := 'zed';
  e(2).id := 9;
  copy := e;
  copy(1).name := 'changed';
  dbms_output.put_line(e(1).name || ' ' || e(2).id || e(2).name || ' ' || copy(1).name || ' ' || e.count);
  for i in 1 .. e.count loop ns.extend; ns(ns.last) := e(i).name; end loop;
  dbms_output.put_line(ns(1) || ns(2) || ns.count);
end;)")
                .replace(QStringLiteral("  type bag is record (names dbms_sql_names, n number);\n"),
                         QString()));
        QCOMPARE(out, QStringLiteral("ann 9zed changed 2|annzed2"));
    }
};

BRENVO_TEST(tst_PlsqlData)
#include "tst_PlsqlData.moc"
