/*
 * Feeds short PL/SQL blocks, stored units and SQL statements to an in-memory demo session and
 * compares the outcome with fixed text. Plain language forms are rows of a data table, which Qt
 * Test hands one at a time to the slot of the same name without the _data suffix. The other slots
 * first build tables and units with RunAll and check its code, then look at the effect through
 * BlockOutput, QueryText or the dictionary views. Their statements depend on each other, so their
 * order matters. Printed lines and selected columns are both compared as one string joined by '|',
 * and a failing block as its ORA code.
 */
#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

using namespace engine;
using namespace enginetest;

// Forms of real PL/SQL: ranged and constrained subtypes, GOTO with Oracle's rules on where it
// may go, the NAN and INFINITE tests, and a sequence written with an exponent.
class tst_PlsqlGrammar : public QObject {
    Q_OBJECT

    std::unique_ptr<TSession> FSession;

private slots:
    // Qt Test calls init and cleanup around each data row as well as each plain slot, so every row
    // starts on a newly opened in-memory database. That is why several rows can create qn_t or
    // qn_a again without dropping them first.
    void init() { FSession = DemoSession(TDatabase::OpenMemory()); }
    void cleanup() { FSession.reset(); }

    // Each row is one anonymous block and the text expected from it. A block that fails is
    // expected to give the error code alone: the lines it printed before the error are not part of
    // the expected text.
    void blocks_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("expected");
        // The bounds of a range belong to it: 3 is the upper end of 0 .. 3 and is accepted, while
        // the next row assigns 4, one past it.
        QTest::newRow("ranged subtype in range")
            << "declare subtype t_small is binary_integer range 0 .. 3; s t_small := 0; begin s := 3; dbms_output.put_line(s); end;"
            << "3";
        QTest::newRow("ranged subtype out of range")
            << "declare subtype t_small is binary_integer range 0 .. 3; s t_small; begin s := 4; end;" << "ORA-06502";
        // The base type is NUMBER, so the range limits the size without forcing whole numbers:
        // 49.5 lies inside -50 .. 50, and -51 is one below the lower bound. The expected text has
        // no 49.5, because the error replaces the output.
        QTest::newRow("ranged NUMBER subtype")
            << "declare subtype t_temp is number range -50 .. 50; t t_temp; begin t := 49.5; dbms_output.put_line(t);\n"
               "  t := -51; end;"
            << "ORA-06502";
        // The loop index passes through d on each turn, so both bounds 0 and 9 and all the values
        // between are assigned to the subtype. The sum 0 + 1 + ... + 9 is 45.
        QTest::newRow("ranged subtype of a package type in a loop")
            << "declare subtype t_digit is pls_integer range 0 .. 9; d t_digit; s pls_integer := 0;\n"
               "begin for i in 0 .. 9 loop d := i; s := s + d; end loop; dbms_output.put_line(s); end;"
            << "45";
        // POSITIVE begins at 1 and NATURAL at 0, so the same assignment of 0 fails here and
        // succeeds in the next row.
        QTest::newRow("POSITIVE rejects zero") << "declare p positive; begin p := 0; end;" << "ORA-06502";
        QTest::newRow("NATURAL takes zero") << "declare n natural; begin n := 0; dbms_output.put_line(n); end;" << "0";
        // SIGNTYPE holds -1, 0 and 1. The first assignment is at its lower end, the second is one
        // above its upper end.
        QTest::newRow("SIGNTYPE") << "declare s signtype; begin s := -1; s := 2; end;" << "ORA-06502";
        // A precision of 1 leaves room for one digit. 9 fits, 2.6 is rounded to 3 before it is
        // stored, and 10 needs two digits, which raises the error that ends the block.
        QTest::newRow("INTEGER(p)")
            << "declare i integer(1); begin i := 9; dbms_output.put_line(i); i := 2.6; dbms_output.put_line(i); i := 10; end;"
            << "ORA-06502";
        // The star leaves the precision open while the scale still applies, so a scale of 0 rounds
        // 1.6 to 2 instead of cutting it to 1.
        QTest::newRow("NUMBER(*,0) rounds") << "declare n number(*,0); begin n := 1.6; dbms_output.put_line(n); end;" << "2";
        // A tie rounds away from zero, and in decimal 1.005 is an exact tie, giving 1.01.
        // Arithmetic on binary doubles would give 1.00, since the nearest double to 1.005 lies
        // slightly below it.
        QTest::newRow("NUMBER(*,2)") << "declare n number(*,2); begin n := 1.005; dbms_output.put_line(n); end;" << "1.01";
        // The label stands before the increment, so each jump adds one: i goes 1, 2, 3, and at 3
        // the condition is false and the block goes on to print it.
        QTest::newRow("GOTO backwards")
            << "declare i pls_integer := 0; begin\n  <<again>>\n  i := i + 1;\n  if i < 3 then goto again; end if;\n"
               "  dbms_output.put_line(i);\nend;"
            << "3";
        // The first turn prints 1 and the second jumps before its print. The jump also passes over
        // the statement between the loop and the label, so 'skipped' must not appear.
        QTest::newRow("GOTO out of a loop")
            << "begin\n  for k in 1 .. 10 loop\n    if k = 2 then goto done; end if;\n    dbms_output.put_line(k);\n  end loop;\n"
               "  dbms_output.put_line('skipped');\n  <<done>>\n  dbms_output.put_line('done');\nend;"
            << "1|done";
        // The jump leaves the loop at the third of five rows, while its implicit cursor still has
        // rows to give.
        QTest::newRow("GOTO out of a cursor loop")
            << "begin\n  for r in (select level n from dual connect by level <= 5) loop\n    if r.n = 3 then goto out; end if;\n"
               "  end loop;\n  <<out>>\n  dbms_output.put_line('out');\nend;"
            << "out";
        // The target is in the block around the one whose handler runs, which a handler may jump
        // to. The label follows the print of 'skipped', so that line is passed over.
        QTest::newRow("GOTO from a handler to the enclosing block")
            << "begin\n  begin\n    raise no_data_found;\n  exception when no_data_found then\n    goto finish;\n  end;\n"
               "  dbms_output.put_line('skipped');\n  <<finish>>\n  dbms_output.put_line('finished');\nend;"
            << "finished";
        // This row and the next two jump forward into a nested statement sequence: an IF branch, a
        // loop body and a sub-block. A label there is not visible from outside, so the block is
        // refused when it is compiled and nothing in it runs.
        QTest::newRow("GOTO into an IF branch")
            << "begin\n  goto inside;\n  if true then\n    <<inside>> null;\n  end if;\nend;" << "ORA-06550";
        QTest::newRow("GOTO into a loop")
            << "begin\n  goto inside;\n  loop\n    <<inside>> exit;\n  end loop;\nend;" << "ORA-06550";
        QTest::newRow("GOTO into a sub-block")
            << "begin\n  goto inside;\n  begin\n    <<inside>> null;\n  end;\nend;" << "ORA-06550";
        QTest::newRow("GOTO to no label") << "begin goto nowhere; end;" << "ORA-06550";
        // Both tests are tried on a value that has the property, and their negated forms on an
        // ordinary 1. The second line is printed when all three conditions hold, so a wrong answer
        // from any one of them loses 'inf'.
        QTest::newRow("NAN and INFINITE")
            << "declare b binary_double := binary_double_nan; c binary_double := binary_double_infinity; d binary_double := 1;\n"
               "begin\n  if b is nan then dbms_output.put_line('nan'); end if;\n"
               "  if c is infinite and d is not infinite and d is not nan then dbms_output.put_line('inf'); end if;\nend;"
            << "nan|inf";
        // UID alone is a built-in that gives the user's number. After the record name and a dot it
        // has to be read as the field, both as the target of the assignment and in the expression.
        QTest::newRow("record field named like a pseudo-column")
            << "declare type t is record (id number, uid number); r t; begin r.uid := 5; dbms_output.put_line(r.uid); end;"
            << "5";
    }
    // Runs once per row of blocks_data. A row that expects an error needs no special path, since
    // BlockOutput gives the code as its text.
    void blocks()
    {
        QFETCH(QString, block);
        QFETCH(QString, expected);
        QCOMPARE(BlockOutput(*FSession, block), expected);
    }

    // Words PL/SQL does not reserve name variables, parameters, fields, cursors, labels and loop
    // indexes, in declarations and in plain references; the words it reserves are PLS-00103.
    void names_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("expected");
        // The concatenation turns the two numbers into text, so 'n', 1, 2 and 'k' give n12k.
        QTest::newRow("NAME DATA VALUE KEY as variables")
            << "declare name varchar2(10) := 'n'; data number := 1; value number := 2; key varchar2(5) := 'k';\n"
               "begin dbms_output.put_line(name || data || value || key); end;"
            << "n12k";
        // COUNT is read here as a variable in an expression, with no parenthesis after it: 3 * 2
        // gives the 6 at the end.
        QTest::newRow("RESULT COUNT TEXT STATUS as variables")
            << "declare result number; count number := 3; text varchar2(5) := 't'; status varchar2(5) := 's';\n"
               "begin result := count * 2; dbms_output.put_line(text || status || result); end;"
            << "ts6";
        // The parentheses are needed: + and || have the same precedence and are read from left to
        // right, so without them the text 'o1' would be an operand of the addition. With them the
        // sum is 1 + 2 + 3 = 6.
        QTest::newRow("TIMESTAMP POSITION OWNER SOURCE as variables")
            << "declare timestamp number := 1; position number := 2; owner varchar2(5) := 'o'; source number := 3;\n"
               "begin dbms_output.put_line(owner || (timestamp + position + source)); end;"
            << "o6";
        // LEVEL counts the depth of a hierarchical query in SQL, but in this block it is a plain
        // variable: 1 + 2 + 3 = 6.
        QTest::newRow("words only SQL reserves")
            << "declare level number := 1; comment varchar2(5) := 'c'; access number := 2; file number := 3;\n"
               "begin level := level + access + file; dbms_output.put_line(comment || level); end;"
            << "c6";
        // USER, UID and ROWID have meanings of their own, yet the block's declarations come first,
        // so the fixed values 'u', 7 and 'r' are printed and not anything about the session.
        QTest::newRow("a declaration hides a built-in of the same name")
            << "declare user varchar2(5) := 'u'; uid number := 7; rowid varchar2(5) := 'r';\n"
               "begin dbms_output.put_line(user || uid || rowid); end;"
            << "u7r";
        // The first call names its arguments and leaves out KEY, so n becomes 2 + 1 = 3. The
        // second passes all four by position and overwrites n with 1 + 5 = 6, the value printed
        // after 'x' and 'y'.
        QTest::newRow("parameters")
            << "declare n number;\n"
               "  procedure p(name varchar2, value number, key number default 1, result out number) is\n"
               "  begin result := value + key; dbms_output.put_line(name); end;\n"
               "begin p(name => 'x', value => 2, result => n); p('y', 1, 5, n); dbms_output.put_line(n); end;"
            << "x|y|6";
        // COUNT is also the name of a collection method, so r.count has to be resolved by the type
        // of r: it is a record here, and the field's 2 is printed.
        QTest::newRow("record fields")
            << "declare type t is record (name varchar2(10), data number, count number, year number, month number,"
               " day number);\n"
               "  r t;\nbegin r.name := 'x'; r.count := 2; r.day := 3; dbms_output.put_line(r.name || r.count || r.day); end;"
            << "x23";
        // In the first loop DATA is the row record and NAME a column alias of the cursor. In the
        // second, STATUS after EXIT is the label and WHEN starts the condition, so the loop prints
        // 1 and ends when the index reaches 2.
        QTest::newRow("cursor, label and loop index")
            << "declare cursor result is select 'a' name from dual;\nbegin\n  for data in result loop"
               " dbms_output.put_line(data.name); end loop;\n"
               "  <<status>> for name in 1 .. 3 loop exit status when name = 2; dbms_output.put_line(name); end loop;\nend;"
            << "a|1";
        // From here on the rows use reserved words in each place where a name is declared:
        // variable, parameter, record field and label. The comparison sees the general compile
        // error ORA-06550, and the bodies hold nothing but NULL, so the name is what each row
        // tries.
        QTest::newRow("TYPE is reserved") << "declare type number; begin null; end;" << "ORA-06550";
        QTest::newRow("SIZE is reserved") << "declare size number; begin null; end;" << "ORA-06550";
        QTest::newRow("START is reserved") << "declare start number; begin null; end;" << "ORA-06550";
        QTest::newRow("a reserved parameter name")
            << "declare procedure p(mode number) is begin null; end; begin null; end;" << "ORA-06550";
        QTest::newRow("a reserved field name")
            << "declare type t is record (view number); begin null; end;" << "ORA-06550";
        QTest::newRow("a reserved label") << "begin <<from>> null; end;" << "ORA-06550";
    }
    // Works like blocks, on the rows of names_data.
    void names()
    {
        QFETCH(QString, block);
        QFETCH(QString, expected);
        QCOMPARE(BlockOutput(*FSession, block), expected);
    }

    // Columns named by such words in the SQL statements of the code, and the words as names of
    // a stored unit's parameters and variables.
    void names_in_sql()
    {
        // RunAll is compared with 0 when every statement has to succeed. The numbers 1 to 5 in the
        // row all differ, and so do the texts, so the result below shows which columns were read.
        QCOMPARE(RunAll(*FSession, {QStringLiteral("create table kw (name varchar2(10), type varchar2(10), data number, "
                                                   "value number, key varchar2(5), count number, text varchar2(9), "
                                                   "position number, length number, owner varchar2(9), status varchar2(9))"),
                                    QStringLiteral("insert into kw values ('a', 'T', 1, 2, 'k', 3, 't', 4, 5, 'o', 's')")}),
                 0);
        // KEY is both the parameter and a column of KW. Inside the query the column wins, so the
        // text starts T, k, t, o, s, with the row's 'k' and not the argument 'a'. The INTO targets
        // RESULT and DATA are the function's variables, although DATA is a column as well.
        QCOMPARE(RunAll(*FSession, {QStringLiteral("create or replace function kw_row(key varchar2) return varchar2 is\n"
                                                   "  result varchar2(100);\n  data number;\n  name varchar2(10) := key;\nbegin\n"
                                                   "  select type || key || text || owner || status, data + value + count + "
                                                   "position + length\n"
                                                   "    into result, data from kw where kw.name in (select name from kw);\n"
                                                   "  for r in (select name, type from kw) loop result := result || r.name || "
                                                   "r.type; end loop;\n"
                                                   "  return result || data;\nend;")}),
                 0);
        // The query gives 'Tktos' and 1 + 2 + 3 + 4 + 5 = 15, the loop adds 'a' and 'T' from the
        // single row, and RETURN appends the 15.
        QCOMPARE(QueryText(*FSession, QStringLiteral("select kw_row('a') from dual")), QStringLiteral("TktosaT15"));
    }

    // Forms of utility packages: a package naming its own members with its name (also with its
    // schema), a NUMBER or DATE passed to a VARCHAR2 parameter of another package, and a cursor
    // whose columns are named like variables of the code.
    void utility_package_forms()
    {
        // The specification comes before the body, and the table before its row. In FMT the NVL
        // matters, because REPLACE with a null third argument would simply remove the marker. In
        // PAIR the number goes to a VARCHAR2 parameter without TO_CHAR, and the variable's type is
        // named through the package that is being compiled.
        QCOMPARE(RunAll(*FSession,
                        {QStringLiteral("create or replace package str_k as\n  g_sep constant varchar2(1) := ';';\n"
                                        "  function fmt(p_msg varchar2, p_value varchar2 := null) return varchar2;\n"
                                        "  subtype t_text is varchar2(20);\n"
                                        "  function pair(p_a number, p_b date) return varchar2;\nend;"),
                         QStringLiteral("create or replace package body str_k as\n"
                                        "  function fmt(p_msg varchar2, p_value varchar2 := null) return varchar2 is\n"
                                        "  begin return replace(p_msg, '%1', nvl(p_value, '(blank)')); end;\n"
                                        "  function pair(p_a number, p_b date) return varchar2 is\n"
                                        "    l str_k.t_text;\n"
                                        "  begin l := str_k.fmt('%1', p_a); return l || demo.str_k.g_sep || str_k.fmt('%1', "
                                        "to_char(p_b, 'yyyy')); end;\nend;"),
                         QStringLiteral("create table cur_t (name varchar2(10), data number)"),
                         QStringLiteral("insert into cur_t values ('a', 1)")}),
                 0);
        // Asks the dictionary too: neither the package nor its body, nor any other object of the
        // user, may be left in a state other than VALID.
        QCOMPARE(QueryText(*FSession, QStringLiteral("select count(*) from user_objects where status <> 'VALID'")), QStringLiteral("0"));
        // PAIR gives '42', the separator ';' and the year 2020. The same row is then read by a
        // query in a FOR loop, by a declared cursor and by a cursor variable fetched into a
        // %ROWTYPE record. Each must print a1, the columns; the variables NAME and DATA would give
        // var5.
        QCOMPARE(BlockOutput(*FSession,
                             QStringLiteral("declare\n  name varchar2(10) := 'var';\n  data number := 5;\n"
                                            "  cursor c is select name, data from cur_t;\n  rc sys_refcursor;\n"
                                            "  r cur_t%rowtype;\nbegin\n"
                                            "  dbms_output.put_line(str_k.pair(42, date '2020-01-01') || ' ' || str_k.fmt('%1 days', 3));\n"
                                            "  for x in (select name, data from cur_t) loop dbms_output.put_line(x.name || x.data); "
                                            "end loop;\n"
                                            "  for x in c loop dbms_output.put_line(x.name || x.data); end loop;\n"
                                            "  open rc for select name, data from cur_t;\n  fetch rc into r;\n  close rc;\n"
                                            "  dbms_output.put_line(r.name || r.data);\nend;")),
                 QStringLiteral("42;2020 3 days|a1|a1|a1"));
        // a BOOLEAN does not turn into a string
        QCOMPARE(BlockOutput(*FSession, QStringLiteral("begin dbms_output.put_line(str_k.fmt('%1', true)); end;")),
                 QStringLiteral("ORA-06550"));
    }

    // A collection method, an element or a field of what a function returns: f(x).COUNT,
    // f(x)(i), f(x)(i).field.
    void function_results()
    {
        // TENS(n) returns 10, 20, ... up to n * 10. EXTEND has to come before the assignment,
        // since a nested table has no element at an index until it is extended. TENS(0) returns an
        // empty collection, not a null one, so its methods can still be called.
        QCOMPARE(RunAll(*FSession, {QStringLiteral("create or replace type num_list as table of number"),
                                    QStringLiteral("create or replace function tens(n number) return num_list is\n"
                                                   "  t num_list := num_list();\nbegin\n"
                                                   "  for i in 1 .. n loop t.extend; t(i) := i * 10; end loop;\n"
                                                   "  return t;\nend;")}),
                 0);
        // Each use calls the function again and works on the collection it returns: three
        // elements, the second being 20, the last index of four being 4. FIRST of an empty
        // collection is null, which NVL shows as 'none'. Around index 2 of five elements, NEXT is
        // 3 and PRIOR is 1.
        QCOMPARE(BlockOutput(*FSession, QStringLiteral("begin\n  dbms_output.put_line(tens(3).count || ' ' || tens(3)(2) || ' ' ||"
                                                       " tens(4).last);\n"
                                                       "  if tens(2).exists(2) and not tens(2).exists(3) then "
                                                       "dbms_output.put_line('exists'); end if;\n"
                                                       "  dbms_output.put_line(nvl(to_char(tens(0).first), 'none') || ' ' || "
                                                       "tens(5).next(2) || ' ' || tens(5).prior(2));\nend;")),
                 QStringLiteral("3 20 4|exists|none 3 1"));
        // MANY fills an associative array, which needs no EXTEND. MANY(3)(2).NAME goes through
        // call, element and field in one expression and gives n2. MANY(2) has no element 5, so
        // reading it raises NO_DATA_FOUND, which the block's own handler turns into the last line.
        QCOMPARE(BlockOutput(*FSession,
                             QStringLiteral("declare\n  type t_rec is record (id number, name varchar2(10));\n"
                                            "  type t_tab is table of t_rec index by pls_integer;\n"
                                            "  function one(p number) return t_rec is r t_rec; begin r.id := p; r.name := 'n' || p; "
                                            "return r; end;\n"
                                            "  function many(p number) return t_tab is t t_tab; begin for i in 1 .. p loop "
                                            "t(i) := one(i); end loop; return t; end;\n"
                                            "begin\n  dbms_output.put_line(one(7).name || ' ' || many(3)(2).name || ' ' || "
                                            "many(3).count);\n"
                                            "  dbms_output.put_line(many(2)(5).id);\n"
                                            "exception when no_data_found then dbms_output.put_line('no element 5');\nend;")),
                 QStringLiteral("n7 n2 3|no element 5"));
        // DELETE changes its collection and so needs a variable, which a function result is not.
        // The next check gives COUNT an argument that it does not take. Both are refused when the
        // block is compiled.
        QCOMPARE(BlockOutput(*FSession, QStringLiteral("begin tens(3).delete; end;")), QStringLiteral("ORA-06550"));
        QCOMPARE(BlockOutput(*FSession, QStringLiteral("begin dbms_output.put_line(tens(3).count(1)); end;")),
                 QStringLiteral("ORA-06550"));
    }

    // A stored unit using GOTO and a ranged subtype compiles VALID; a misspelled function makes
    // it INVALID with PLS-00201, and it becomes VALID on its first call once the function exists.
    void stored_units()
    {
        // The jump for negative numbers is needed for the range: without it, LEAST(-5, 100) would
        // put -5 into R, below its lower bound 0. LEAST likewise cuts large values down before the
        // assignment, so R is never given anything above 100.
        QCOMPARE(RunAll(*FSession, {QStringLiteral("create or replace function clamp(p number) return number is\n"
                                                   "  subtype t_pct is pls_integer range 0 .. 100;\n  r t_pct;\nbegin\n"
                                                   "  if p < 0 then r := 0; goto done; end if;\n  r := least(p, 100);\n"
                                                   "  <<done>>\n  return r;\nend;")}),
                 0);
        // One argument for each path: -5 takes the GOTO, 42 passes unchanged and 1000 is cut to
        // 100.
        QCOMPARE(QueryText(*FSession, QStringLiteral("select clamp(-5), clamp(42), clamp(1000) from dual")), QStringLiteral("0|42|100"));
        // F2 does not exist yet, so F1 cannot compile. Whether Execute reports that by throwing is
        // left open here; what counts is the state it leaves in the dictionary, read just below.
        try {
            FSession->Execute(QStringLiteral("create or replace function f1 return number as begin return f2(); end;"));
        } catch (const EEngineError &) {
        }
        // The unit is stored in spite of its error. Its name is looked up in capitals, because
        // names written without quotes are kept that way.
        QCOMPARE(QueryText(*FSession, QStringLiteral("select status from user_objects where object_name = 'F1'")), QStringLiteral("INVALID"));
        QCOMPARE(QueryText(*FSession, QStringLiteral("select text from user_errors where name = 'F1' and sequence = 1")),
                 QStringLiteral("PLS-00201: identifier 'F2' must be declared"));
        // Creates F2 and leaves F1 alone. The SELECT that follows has to compile F1 again by
        // itself, and the status is read after that call because the call is what makes it VALID.
        QCOMPARE(RunAll(*FSession, {QStringLiteral("create or replace function f2 return number as begin return 42; end;")}), 0);
        QCOMPARE(QueryText(*FSession, QStringLiteral("select f1() from dual")), QStringLiteral("42"));
        QCOMPARE(QueryText(*FSession, QStringLiteral("select status from user_objects where object_name = 'F1'")), QStringLiteral("VALID"));
        // The extra words DEBUG and REUSE SETTINGS must be accepted by the statement.
        QCOMPARE(RunAll(*FSession, {QStringLiteral("alter function f1 compile debug reuse settings")}), 0);
        // FETCH from and CLOSE of a cursor variable passed IN
        QCOMPARE(RunAll(*FSession, {QStringLiteral("create or replace procedure print_all(p_rc in sys_refcursor) is\n"
                                                   "  v varchar2(100);\nbegin\n  loop\n    fetch p_rc into v;\n"
                                                   "    exit when p_rc%notfound;\n    dbms_output.put_line(v);\n  end loop;\n"
                                                   "  close p_rc;\nend;")}),
                 0);
        // The caller opens the cursor; the procedure fetches from it and closes it. Its EXIT
        // stands between FETCH and the print: a FETCH that finds no row leaves V unchanged, so
        // testing later would print 'row 2' twice.
        QCOMPARE(BlockOutput(*FSession, QStringLiteral("declare c sys_refcursor; begin open c for select 'row ' || level from dual "
                                                       "connect by level <= 2; print_all(c); end;")),
                 QStringLiteral("row 1|row 2"));
    }

    // Types and subtypes of another package as parameter, variable, field and return types, with
    // two- and three-part names; the user depends on the package.
    void types_of_other_packages()
    {
        // PA has to exist before PB, whose specification uses its types, and PB's body comes last.
        // In MK, assigning T(1).ID creates element 1, since T is an associative array.
        QCOMPARE(RunAll(*FSession,
                        {QStringLiteral("create or replace package pa as\n  type t_rec is record (id number, name varchar2(30));\n"
                                        "  type t_tab is table of t_rec index by pls_integer;\n"
                                        "  subtype t_small is pls_integer range 0 .. 3;\n  subtype t_name is varchar2(10);\n"
                                        "  g_count number := 0;\nend;"),
                         QStringLiteral("create or replace package pb as\n  function f(x pa.t_rec) return number;\n"
                                        "  function mk return pa.t_tab;\nend;"),
                         QStringLiteral("create or replace package body pb as\n"
                                        "  function f(x pa.t_rec) return number is begin return x.id * 2; end;\n"
                                        "  function mk return pa.t_tab is t pa.t_tab; begin t(1).id := 7; t(1).name := 'seven'; "
                                        "return t; end;\nend;")}),
                 0);
        // PB.F doubles 21 to 42, and MK returns the element named 'seven'. The limits of the
        // subtypes hold outside their package too: 4 is above the range 0 .. 3, and the text of 15
        // characters does not fit VARCHAR2(10). Each of these two errors has its own inner block,
        // so the first does not stop the second from being tried.
        QCOMPARE(BlockOutput(*FSession,
                             QStringLiteral("declare\n  type t_holder is record (r pa.t_rec, s pa.t_small);\n  h t_holder;\n"
                                            "  n demo.pa.t_name;\n  c pa.g_count%type;\n  t pa.t_tab;\nbegin\n"
                                            "  h.r.id := 21;\n  dbms_output.put_line(pb.f(h.r));\n  t := pb.mk;\n"
                                            "  dbms_output.put_line(t(1).name);\n"
                                            "  begin h.s := 4; exception when value_error then dbms_output.put_line('range'); end;\n"
                                            "  begin n := 'a name too long'; exception when value_error then "
                                            "dbms_output.put_line('length'); end;\nend;")),
                 QStringLiteral("42|seven|range|length"));
        // The condition on TYPE restricts the count to PB's specification, leaving its body out,
        // so the one dependency on PA is counted once.
        QCOMPARE(QueryText(*FSession, QStringLiteral("select count(*) from user_dependencies where name = 'PB' and "
                                                     "referenced_name = 'PA' and type = 'PACKAGE'")),
                 QStringLiteral("1"));
        // a type the package does not declare
        QCOMPARE(RunAll(*FSession, {QStringLiteral("create or replace package pc as function g(x pa.nosuch) return number; end;")}),
                 24344);
        // The code 24344 means that the unit was stored with compile errors, so the reason is read
        // from USER_ERRORS. The message names the type together with its package.
        QCOMPARE(QueryText(*FSession, QStringLiteral("select text from user_errors where name = 'PC'")),
                 QStringLiteral("PLS-00201: identifier 'PA.NOSUCH' must be declared"));
        // a change of PA invalidates PB, which compiles again on its next use
        QCOMPARE(RunAll(*FSession, {QStringLiteral("create or replace package pa as\n  type t_rec is record (id number, name "
                                                   "varchar2(30), extra date);\n  type t_tab is table of t_rec index by pls_integer;\n"
                                                   "  subtype t_small is pls_integer range 0 .. 3;\n  subtype t_name is varchar2(10);\n"
                                                   "  g_count number := 0;\nend;")}),
                 0);
        // This status has to be read before PB is used again, because the use compiles it and ends
        // the INVALID state.
        QCOMPARE(QueryText(*FSession, QStringLiteral("select status from user_objects where object_name = 'PB' and object_type = "
                                                     "'PACKAGE'")),
                 QStringLiteral("INVALID"));
        // T_REC has gained a field, and the block's record is of the new type. PB.F must accept it
        // without being recreated: 5 * 2 = 10.
        QCOMPARE(BlockOutput(*FSession, QStringLiteral("declare r pa.t_rec; begin r.id := 5; dbms_output.put_line(pb.f(r)); end;")),
                 QStringLiteral("10"));
    }

    // Inside a SQL statement a column of the statement's tables wins over a PL/SQL variable of the
    // same name; in INSERT .. VALUES the target's columns are not visible, so the variable is used.
    void columns_win_over_variables()
    {
        // The variables in the block below have values that differ from the columns in these rows,
        // so each printed number tells which of the two was read.
        QCOMPARE(RunAll(*FSession, {QStringLiteral("create table cw (id number, v number)"),
                                    QStringLiteral("insert into cw values (1, 10)"), QStringLiteral("insert into cw values (2, 20)")}),
                 0);
        // SUM(V) adds the columns, 10 + 20 = 30. ID = ID compares the column with itself and
        // counts both rows. The INSERT stores the variables 2 and 1000, hence the maximum of 1000.
        // The UPDATE adds one to the column of row 1, 10 + 1 = 11. The inserted row has ID 2, so
        // the last SELECT INTO still finds a single row.
        QCOMPARE(BlockOutput(*FSession, QStringLiteral("declare v number := 1000; id number := 2; n number; begin\n"
                                                       "  select sum(v) into n from cw;\n  dbms_output.put_line(n);\n"
                                                       "  select count(*) into n from cw where id = id;\n  dbms_output.put_line(n);\n"
                                                       "  insert into cw (id, v) values (id, v);\n"
                                                       "  for r in (select max(v) m from cw) loop dbms_output.put_line(r.m); end loop;\n"
                                                       "  update cw set v = v + 1 where id = 1;\n"
                                                       "  select v into n from cw where id = 1;\n  dbms_output.put_line(n);\nend;")),
                 QStringLiteral("30|2|1000|11"));
    }

    // A name qualified by what declares it: PKG.V and OWNER.PKG.V inside package PKG (assigned,
    // with a field or an element), SUB.V inside subprogram SUB and LBL.V inside the block labelled
    // LBL, in PL/SQL and in the code's SQL, where a table or alias of that name still wins.
    void qualified_names_data()
    {
        // A row here also carries the statements that prepare it and the code RunAll must return
        // for them, so a unit that is meant to fail to compile can be a row like the others.
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<int>("setupCode");
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("expected");
        // Two rows named 'a' and one named 'b', with N from 1 to 3: counts by name differ from
        // each other and from the total, which shows whether a condition compared with the
        // variable or with the column.
        const QStringList table{QStringLiteral("create table qn_t (name varchar2(10), n number)"),
                                QStringLiteral("insert into qn_t values ('a', 1)"), QStringLiteral("insert into qn_t values ('a', 2)"),
                                QStringLiteral("insert into qn_t values ('b', 3)")};
        // Shared by two rows. The specification declares three subprograms, so each body has to
        // define all three, even where two of them are just stubs.
        const QString spec = QStringLiteral(
            "create or replace package qn_a as\n  type t_rec is record (id number, name varchar2(10));\n"
            "  type t_tab is table of number index by pls_integer;\n  g_n number := 0;\n  g_rec t_rec;\n  g_tab t_tab;\n"
            "  c_max constant number := 10;\n  procedure set_all;\n  function show return varchar2;\n"
            "  function above return number;\nend;");
        // G_N becomes 5, then 6. G_TAB(4) receives the count taken while element 3 is the only
        // one, so it is 1, and LAST is then 4. SHOW therefore gives '6 7seven 91 p4'. ABOVE
        // compares N with 7 - 6 = 1 and counts all 3 rows. G_PRIV is declared in the body alone,
        // yet the package name reaches it from inside.
        QTest::newRow("package variables assigned by their qualified names")
            << (table + QStringList{spec, QStringLiteral(
                                              "create or replace package body qn_a as\n  g_priv varchar2(10);\n"
                                              "  procedure set_all is\n  begin\n    qn_a.g_n := 5;\n    qn_a.g_rec.id := 7;\n"
                                              "    qn_a.g_rec.name := 'seven';\n    qn_a.g_tab(3) := 9;\n"
                                              "    demo.qn_a.g_n := demo.qn_a.g_n + 1;\n    demo.qn_a.g_tab(4) := qn_a.g_tab.count;\n"
                                              "    qn_a.g_priv := 'p';\n  end;\n"
                                              "  function show return varchar2 is\n  begin\n    return qn_a.g_n || ' ' || qn_a.g_rec.id || qn_a.g_rec.name || ' ' || "
                                              "qn_a.g_tab(3) || demo.qn_a.g_tab(4) || ' ' || qn_a.g_priv || qn_a.g_tab.last;\n  end;\n"
                                              "  function above return number is c number;\n"
                                              "  begin select count(*) into c from qn_t where n >= qn_a.g_rec.id - qn_a.g_n; return c; end;\n"
                                              "end;")})
            << 0
            << "begin qn_a.set_all; dbms_output.put_line(qn_a.show || ' ' || qn_a.above); dbms_output.put_line(qn_a.g_n); end;"
            << "6 7seven 91 p4 3|6";
        // The constant may be read but not assigned, so the body is stored with an error. The
        // row's block is a query for the text of that error, which qualified_names runs as a query
        // and not as PL/SQL.
        QTest::newRow("a package constant assigned by its qualified name")
            << QStringList{spec, QStringLiteral("create or replace package body qn_a as\n"
                                                "  procedure set_all is begin qn_a.c_max := 1; end;\n"
                                                "  function show return varchar2 is begin return null; end;\n"
                                                "  function above return number is begin return 0; end;\nend;")}
            << 24344 << "select text from user_errors where name = 'QN_A' and type = 'PACKAGE BODY' and sequence = 1"
            << "PLS-00363: expression 'QN_A.C_MAX' cannot be used as an assignment target";
        // The qualifier makes the difference: a plain NAME in this condition would be the column
        // compared with itself and would count all 3 rows. With it the counts are 2 for 'a', 1 for
        // 'b' and 0 for 'z', printed together as 210.
        QTest::newRow("a function's parameter named by the function in its SQL")
            << (table + QStringList{QStringLiteral(
                   "create or replace function qn_count(name varchar2) return number is\n  c number;\nbegin\n"
                   "  select count(*) into c from qn_t t where t.name = qn_count.name;\n  return c;\nend;")})
            << 0 << "begin dbms_output.put_line(qn_count('a') || qn_count('b') || qn_count('z')); end;" << "210";
        // In SET N = QN_SET.N the left side is the column and the right side the parameter. The
        // row 'b' gets 40, so the sum is 1 + 2 + 40 = 43, and the assignment to the qualified
        // variable makes it 430.
        QTest::newRow("a procedure's parameter and variable named by the procedure")
            << (table + QStringList{QStringLiteral(
                   "create or replace procedure qn_set(name varchar2, n number) is\n  total number;\nbegin\n"
                   "  update qn_t set n = qn_set.n where qn_t.name = qn_set.name;\n"
                   "  select sum(n) into qn_set.total from qn_t;\n  qn_set.total := qn_set.total * 10;\n"
                   "  dbms_output.put_line(qn_set.total);\nend;")})
            << 0 << "begin qn_set('b', 40); end;" << "430";
        // The same qualification by a function declared inside an anonymous block, which has no
        // stored name: 'b' occurs once.
        QTest::newRow("a nested function's parameter in its SQL")
            << table << 0
            << "declare\n  function f(name varchar2) return number is c number;\n"
               "  begin select count(*) into c from qn_t where qn_t.name = f.name; return c; end;\n"
               "begin dbms_output.put_line(f('b')); end;"
            << "1";
        // F is both the function and the alias of the table. As the alias, F.NAME is the column
        // and two rows match 'a'; as the parameter it would be 'b', and the count would be 0.
        QTest::newRow("a table alias wins over the subprogram's name")
            << table << 0
            << "declare\n  function f(name varchar2) return number is c number;\n"
               "  begin select count(*) into c from qn_t f where f.name = 'a'; return c; end;\n"
               "begin dbms_output.put_line(f('b')); end;"
            << "2";
        // The inner NAME hides the outer one, which stays reachable through its label. The count
        // for 'a' is 2; then OUTER.NAME becomes 'b' followed by 'a', while plain NAME is still the
        // inner 'b'.
        QTest::newRow("variables of labelled blocks")
            << table << 0
            << "<<outer>>\ndeclare\n  name varchar2(10) := 'a';\n  c number;\nbegin\n"
               "  select count(*) into c from qn_t where qn_t.name = outer.name;\n  dbms_output.put_line(c);\n"
               "  <<inner>> declare name varchar2(10) := 'b';\n  begin\n    outer.name := inner.name || outer.name;\n"
               "    dbms_output.put_line(outer.name || ' ' || name);\n  end;\nend;"
            << "2|ba b";
        // The label exists, but its block declares X and not Y, so the name is an error at compile
        // time. The empty setup is compared with 0.
        QTest::newRow("a label naming no such variable")
            << QStringList() << 0 << "<<outer>> declare x number; begin outer.y := 1; end;" << "ORA-06550";
    }
    // The setup code is checked first, so a row whose preparation went differently stops there and
    // its block is not run.
    void qualified_names()
    {
        QFETCH(QStringList, setup);
        QFETCH(int, setupCode);
        QFETCH(QString, block);
        QFETCH(QString, expected);
        QCOMPARE(RunAll(*FSession, setup), setupCode);
        // The start of the text picks the way to run it. The comparison is case-sensitive, so a
        // query in this table has to begin with a small 'select'; anything else goes to
        // BlockOutput.
        if (block.startsWith(QLatin1String("select"))) {
            QCOMPARE(QueryText(*FSession, block), expected);
        } else {
            QCOMPARE(BlockOutput(*FSession, block), expected);
        }
    }

    // Both numbers are whole despite their exponents: 1.9e+09 is 1900000000 and 1e1 is 10. The
    // first NEXTVAL returns the start value itself, and the second adds the increment, giving
    // 1900000010.
    void sequence_with_an_exponent()
    {
        QCOMPARE(RunAll(*FSession, {QStringLiteral("create sequence big_sq start with 1.9e+09 increment by 1e1")}), 0);
        QCOMPARE(QueryText(*FSession, QStringLiteral("select big_sq.nextval from dual")), QStringLiteral("1900000000"));
        QCOMPARE(QueryText(*FSession, QStringLiteral("select big_sq.nextval from dual")), QStringLiteral("1900000010"));
    }
};

BRENVO_TEST(tst_PlsqlGrammar)
#include "tst_PlsqlGrammar.moc"
