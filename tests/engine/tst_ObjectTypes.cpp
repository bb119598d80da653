#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

using namespace engine;

namespace {

// The errors of a stored unit as USER_ERRORS lists them, one line each.
QString ObjErrors(TSession &session, const QString &name)
{
    return enginetest::QueryText(session, QStringLiteral("select text from user_errors where name = '%1' order by type, sequence")
                                              .arg(name));
}

// A small framework in the style of object-oriented PL/SQL libraries: an abstract base type, three
// subtypes that override its abstract method (one calls its parent through a generalized
// invocation), a collection of the base type and a package that walks it.
const QStringList kShapes = {
    QStringLiteral("create type shape as object (\n"
                   "  name varchar2(30),\n"
                   "  not instantiable member function area return number,\n"
                   "  member function describe return varchar2\n"
                   ") not final not instantiable"),
    QStringLiteral("create type body shape as\n"
                   "  member function describe return varchar2 is\n"
                   "  begin\n"
                   "    return name || ' ' || area();\n"
                   "  end;\n"
                   "end;"),
    QStringLiteral("create type circle under shape (\n"
                   "  r number,\n"
                   "  overriding member function area return number\n"
                   ")"),
    QStringLiteral("create type body circle as\n"
                   "  overriding member function area return number is\n"
                   "  begin\n"
                   "    return round(3.14159 * r * r, 2);\n"
                   "  end;\n"
                   "end;"),
    QStringLiteral("create type rect under shape (\n"
                   "  w number,\n"
                   "  h number,\n"
                   "  overriding member function area return number,\n"
                   "  overriding member function describe return varchar2\n"
                   ") not final"),
    QStringLiteral("create type body rect as\n"
                   "  overriding member function area return number is\n"
                   "  begin\n"
                   "    return w * h;\n"
                   "  end;\n"
                   "  overriding member function describe return varchar2 is\n"
                   "  begin\n"
                   "    return 'rect: ' || (self as shape).describe();\n"
                   "  end;\n"
                   "end;"),
    QStringLiteral("create type square under rect (\n"
                   "  constructor function square(p_name varchar2, p_side number) return self as result,\n"
                   "  overriding member function area return number\n"
                   ")"),
    QStringLiteral("create type body square as\n"
                   "  constructor function square(p_name varchar2, p_side number) return self as result is\n"
                   "  begin\n"
                   "    name := p_name;\n"
                   "    w := p_side;\n"
                   "    h := p_side;\n"
                   "    return;\n"
                   "  end;\n"
                   "  overriding member function area return number is\n"
                   "  begin\n"
                   "    return (self as rect).area() + 0;\n"
                   "  end;\n"
                   "end;"),
    QStringLiteral("create type shape_list as table of shape"),
    QStringLiteral("create package shape_walk as\n"
                   "  function total(p shape_list) return number;\n"
                   "  procedure run;\n"
                   "end;"),
    QStringLiteral("create package body shape_walk as\n"
                   "  function total(p shape_list) return number is\n"
                   "    s number := 0;\n"
                   "  begin\n"
                   "    for i in 1 .. p.count loop\n"
                   "      s := s + p(i).area();\n"
                   "    end loop;\n"
                   "    return s;\n"
                   "  end;\n"
                   "  procedure run is\n"
                   "    l shape_list := shape_list(circle('c', 1), rect('r', 2, 3), square('s', 2));\n"
                   "    r rect;\n"
                   "  begin\n"
                   "    for i in 1 .. l.count loop\n"
                   "      dbms_output.put_line(l(i).describe());\n"
                   "      if l(i) is of (rect) then\n"
                   "        r := treat(l(i) as rect);\n"
                   "        dbms_output.put_line('  w=' || r.w || ' only rect: ' ||\n"
                   "                             case when l(i) is of (only rect) then 'yes' else 'no' end);\n"
                   "      end if;\n"
                   "    end loop;\n"
                   "    dbms_output.put_line('total ' || total(l));\n"
                   "    if treat(l(1) as rect) is null then\n"
                   "      dbms_output.put_line('a circle is no rect');\n"
                   "    end if;\n"
                   "  end;\n"
                   "end;"),
};

}  // namespace

// Object types with inheritance, methods on any expression, MAP and ORDER comparisons, and the
// errors of the wrong forms.
class tst_ObjectTypes : public QObject {
    Q_OBJECT
private slots:
    // The framework fixture compiles VALID, dispatches on the run-time type and prints what
    // Oracle prints.
    void frameworkFixture()
    {
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(enginetest::FirstError(*session, kShapes), QString());
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select count(*), min(status) from user_objects where object_type "
                                                                "in ('TYPE', 'TYPE BODY', 'PACKAGE', 'PACKAGE BODY')")),
                 QStringLiteral("11|VALID"));
        QCOMPARE(enginetest::BlockOutput(*session, QStringLiteral("begin shape_walk.run; end;")),
                 QStringLiteral("c 3.14|rect: r 6|  w=2 only rect: yes|rect: s 4|  w=2 only rect: no|total 13.14|"
                                "a circle is no rect"));
    }

    // The framework's objects stored in an object table of the abstract base type, a second
    // table holding REFs to them, and a query joining through DEREF that dispatches on each
    // row's own type.
    void frameworkObjectTable()
    {
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(enginetest::FirstError(*session, kShapes), QString());
        QCOMPARE(enginetest::FirstError(*session, {QStringLiteral("create table shapes of shape (name primary key)"),
                                                   QStringLiteral("insert into shapes values (circle('c', 1))"),
                                                   QStringLiteral("insert into shapes values (rect('r', 2, 3))"),
                                                   QStringLiteral("insert into shapes values (square('s', 2, 2))"),
                                                   QStringLiteral("create table shape_refs (id number, s ref shape scope is shapes)"),
                                                   QStringLiteral("insert into shape_refs select 1, ref(x) from shapes x where x.name = 'c'"),
                                                   QStringLiteral("insert into shape_refs select 2, ref(x) from shapes x where x.name = 'r'"),
                                                   QStringLiteral("insert into shape_refs select 3, ref(x) from shapes x where x.name = 's'")}),
                 QString());
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select r.id, r.s.name, deref(r.s).describe(), x.area() from shape_refs r, "
                                                                "shapes x where ref(x) = r.s order by r.id")),
                 QStringLiteral("1|c|c 3.14|3.14\n2|r|rect: r 6|6\n3|s|rect: s 4|4"));
        // the walk of the package over the stored objects, read back into PL/SQL
        QCOMPARE(enginetest::BlockOutput(*session, QStringLiteral("declare l shape_list := shape_list(); begin\n"
                                                                  "  for c in (select value(x) v from shapes x order by x.name) loop\n"
                                                                  "    l.extend; l(l.count) := c.v;\n"
                                                                  "  end loop;\n"
                                                                  "  dbms_output.put_line(l.count || ' ' || shape_walk.total(l));\n"
                                                                  "end;")),
                 QStringLiteral("3 13.14"));
        // a pipelined function reports the walk through the REFs row by row
        QCOMPARE(enginetest::FirstError(*session, {QStringLiteral("create type walk_row as object (id number, name varchar2(30), "
                                                                  "description varchar2(60), area number)"),
                                                   QStringLiteral("create type walk_rows as table of walk_row"),
                                                   QStringLiteral("create function walk_report return walk_rows pipelined is\n"
                                                                  "begin\n"
                                                                  "  for r in (select r.id, deref(r.s) obj from shape_refs r order by r.id) loop\n"
                                                                  "    pipe row (walk_row(r.id, r.obj.name, r.obj.describe(), r.obj.area()));\n"
                                                                  "  end loop;\n"
                                                                  "  return;\n"
                                                                  "end;")}),
                 QString());
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select * from table(walk_report)")),
                 QStringLiteral("1|c|c 3.14|3.14\n2|r|rect: r 6|6\n3|s|rect: s 4|4"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select w.name, w.area from table(walk_report) w where rownum <= 2")),
                 QStringLiteral("c|3.14\nr|6"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select sum(area) from walk_report()")), QStringLiteral("13.14"));
    }

    // Attribute names: a reserved word only quoted; keywords and type names unquoted too.
    void reservedWordAttributes_data()
    {
        QTest::addColumn<QString>("ddl");
        QTest::addColumn<QString>("error");
        QTest::newRow("quoted reserved words") << QStringLiteral("create type kw_t as object (\"SELECT\" number, \"TYPE\" varchar2(5))")
                                               << QString();
        QTest::newRow("keywords and type names") << QStringLiteral("create type kw_t as object (number number, value number, name varchar2(5))")
                                                 << QString();
        QTest::newRow("unquoted reserved word") << QStringLiteral("create type kw_t as object (select number)") << QStringLiteral("ORA-24344");
    }

    void reservedWordAttributes()
    {
        QFETCH(QString, ddl);
        QFETCH(QString, error);
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(enginetest::FirstError(*session, {ddl}), error);
        if (!error.isEmpty()) {
            QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select status from user_objects where object_name = 'KW_T'")),
                     QStringLiteral("INVALID"));
            return;
        }
        // the attributes work in an object table, in SQL and in PL/SQL
        const QString first = ddl.contains(QLatin1String("SELECT")) ? QStringLiteral("\"SELECT\"") : QStringLiteral("number");
        QCOMPARE(enginetest::FirstError(*session, {QStringLiteral("create table kw_tab of kw_t"),
                                                   QStringLiteral("insert into kw_tab values (kw_t(1, 2%1))")
                                                       .arg(ddl.contains(QLatin1String("name")) ? QStringLiteral(", 'n'") : QString())}),
                 QString());
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select k.%1 from kw_tab k").arg(first == QLatin1String("number") ? QStringLiteral("\"NUMBER\"") : first)),
                 QStringLiteral("1"));
        QCOMPARE(enginetest::BlockOutput(*session, QStringLiteral("declare v kw_t; begin select value(k) into v from kw_tab k; "
                                                                  "dbms_output.put_line(v.%1 + 1); end;")
                                                       .arg(first)),
                 QStringLiteral("2"));
    }

    // Objects read back from an object table into PL/SQL (BULK COLLECT and a cursor loop) keep
    // every attribute value exactly.
    void objectsReadBack_data()
    {
        QTest::addColumn<QString>("values");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QStringLiteral("1, 'a'") << QStringLiteral("1:a");
        QTest::newRow("quotes, backslash, tab")
            << QStringLiteral("-2, 'say \"hi\" \\ x' || chr(9) || 'y'") << QStringLiteral("-2:say \"hi\" \\ x\ty");
        QTest::newRow("non-ASCII text") << QStringLiteral("3, 'größe \u20ac'") << QStringLiteral("3:größe \u20ac");
        QTest::newRow("NULL attributes") << QStringLiteral("null, null") << QStringLiteral(":");
        QTest::newRow("decimal and wide numbers") << QStringLiteral("12345678901234567890.5, 'w'") << QStringLiteral("12345678901234567890.5:w");
        QTest::newRow("fraction") << QStringLiteral("-0.25, 'f'") << QStringLiteral("-.25:f");
    }

    void objectsReadBack()
    {
        QFETCH(QString, values);
        QFETCH(QString, expected);
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(enginetest::FirstError(*session, {QStringLiteral("create type rb_t as object (n number, s varchar2(40))"),
                                                   QStringLiteral("create table rb_tab of rb_t"),
                                                   QStringLiteral("insert into rb_tab values (rb_t(%1))").arg(values)}),
                 QString());
        QCOMPARE(enginetest::BlockOutput(*session, QStringLiteral("declare type l is table of rb_t; v l; begin\n"
                                                                  "  select value(t) bulk collect into v from rb_tab t;\n"
                                                                  "  dbms_output.put_line(v(1).n || ':' || v(1).s);\n"
                                                                  "  for r in (select value(t) o from rb_tab t) loop\n"
                                                                  "    dbms_output.put_line(r.o.n || ':' || r.o.s);\n"
                                                                  "  end loop;\n"
                                                                  "end;")),
                 expected + QLatin1Char('|') + expected);
    }

    // The dictionary shows the hierarchy as the type browser reads it.
    void hierarchyDictionary()
    {
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(enginetest::FirstError(*session, kShapes.mid(0, 8)), QString());
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select type_name, attributes, methods, final, instantiable, "
                                                                "supertype_owner, supertype_name, local_attributes, local_methods "
                                                                "from user_types order by type_name")),
                 QStringLiteral("CIRCLE|2|2|YES|YES|DEMO|SHAPE|1|1\n"
                                "RECT|3|2|NO|YES|DEMO|SHAPE|2|2\n"
                                "SHAPE|1|2|NO|NO||||\n"
                                "SQUARE|3|3|YES|YES|DEMO|RECT|0|2"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select attr_name, attr_no, inherited from user_type_attrs "
                                                                "where type_name = 'SQUARE' order by attr_no")),
                 QStringLiteral("NAME|1|YES\nW|2|YES\nH|3|YES"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select type_name, method_name, method_no, final, instantiable, "
                                                                "overriding, inherited from all_type_methods where owner = 'DEMO' "
                                                                "and type_name in ('SHAPE', 'CIRCLE') order by 1, 3")),
                 QStringLiteral("CIRCLE|DESCRIBE|1|NO|YES|NO|YES\n"
                                "CIRCLE|AREA|2|NO|YES|YES|NO\n"
                                "SHAPE|AREA|1|NO|NO|NO|NO\n"
                                "SHAPE|DESCRIBE|2|NO|YES|NO|NO"));
        // a subtype depends on its supertype
        QCOMPARE(enginetest::FirstError(*session, {QStringLiteral("drop type rect")}), QStringLiteral("ORA-02303"));
    }

    // Runs of object code: each row creates its types and runs a block; the output is Oracle's.
    void runs_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("expected");
        const QString pt = QStringLiteral("create type pt as object (x number, y number,\n"
                                          "  member function getx(self in pt) return number,\n"
                                          "  member procedure move(self in out nocopy pt, dx number),\n"
                                          "  constructor function pt(self in out nocopy pt, v number) return self as result,\n"
                                          "  constructor function pt(self in out nocopy pt, s varchar2) return self as result,\n"
                                          "  static function origin return pt,\n"
                                          "  member function plus(n number) return varchar2,\n"
                                          "  member function plus(s varchar2) return varchar2,\n"
                                          "  map member function dist return number)");
        const QString ptBody = QStringLiteral("create type body pt as\n"
                                              "  member function getx(self in pt) return number is begin return self.x; end;\n"
                                              "  member procedure move(self in out nocopy pt, dx number) is begin x := x + dx; end;\n"
                                              "  constructor function pt(self in out nocopy pt, v number) return self as result is\n"
                                              "  begin x := v; y := v; return; end;\n"
                                              "  constructor function pt(self in out nocopy pt, s varchar2) return self as result is\n"
                                              "  begin x := length(s); y := 0; return; end;\n"
                                              "  static function origin return pt is begin return pt(0, 0); end;\n"
                                              "  member function plus(n number) return varchar2 is begin return 'num ' || (x + n); end;\n"
                                              "  member function plus(s varchar2) return varchar2 is begin return 'str ' || s; end;\n"
                                              "  map member function dist return number is begin return abs(x) + abs(y); end;\n"
                                              "end;");
        QTest::newRow("explicit SELF, constructors, static, overloads by type")
            << QStringList{pt, ptBody}
            << QStringLiteral("declare p pt := pt(3); q pt := pt('abcd'); begin\n"
                              "  p.move(2);\n"
                              "  dbms_output.put_line(p.getx() || ' ' || p.y || ' ' || q.x || ' ' || pt.origin().x);\n"
                              "  dbms_output.put_line(p.plus(1) || ', ' || p.plus('a'));\n"
                              "end;")
            << QStringLiteral("5 3 4 0|num 6, str a");
        QTest::newRow("MAP method orders objects")
            << QStringList{pt, ptBody}
            << QStringLiteral("declare a pt := pt(1, 2); b pt := pt(3, 0); c pt := pt(-2, -1); begin\n"
                              "  if a = b then dbms_output.put_line('a = b'); end if;\n"
                              "  if a = c then dbms_output.put_line('a = c'); end if;\n"
                              "  if a < b then dbms_output.put_line('a < b'); end if;\n"
                              "  if b > pt(0, 1) then dbms_output.put_line('b > (0,1)'); end if;\n"
                              "  if a != pt.origin() then dbms_output.put_line('a != origin'); end if;\n"
                              "end;")
            << QStringLiteral("a = b|a = c|b > (0,1)|a != origin");
        QTest::newRow("ORDER method")
            << QStringList{QStringLiteral("create type ver as object (major number, minor number,\n"
                                          "  order member function cmp(o ver) return number)"),
                           QStringLiteral("create type body ver as order member function cmp(o ver) return number is\n"
                                          "  begin return sign((major * 1000 + minor) - (o.major * 1000 + o.minor)); end;\n"
                                          "end;")}
            << QStringLiteral("begin\n"
                              "  if ver(1, 10) > ver(1, 9) then dbms_output.put_line('1.10 > 1.9'); end if;\n"
                              "  if ver(2, 0) = ver(2, 0) then dbms_output.put_line('equal'); end if;\n"
                              "  if not ver(0, 1) >= ver(1, 0) then dbms_output.put_line('0.1 < 1.0'); end if;\n"
                              "end;")
            << QStringLiteral("1.10 > 1.9|equal|0.1 < 1.0");
        const QString box = QStringLiteral("create type box as object (w number, h number,\n"
                                           "  member function area return number, member function grow(n number) return box)");
        const QString boxBody = QStringLiteral("create type body box as\n"
                                               "  member function area return number is begin return w * h; end;\n"
                                               "  member function grow(n number) return box is begin return box(w + n, h + n); end;\n"
                                               "end;");
        const QString holder = QStringLiteral("create type holder as object (label varchar2(10), b box)");
        const QString boxPkg = QStringLiteral("create package boxes as g_box box := box(4, 5);\n"
                                              "  type rec is record (id number, name varchar2(10)); g_rec rec;\n"
                                              "  function get return box; end;");
        const QString boxPkgBody = QStringLiteral("create package body boxes as function get return box is begin return g_box; end;\n"
                                                  "begin g_rec.id := 7; g_rec.name := 'seven'; end;");
        QTest::newRow("methods and attributes of any expression, chained")
            << QStringList{box, boxBody, boxPkg, boxPkgBody}
            << QStringLiteral("begin\n"
                              "  dbms_output.put_line(box(1, 2).area() || ' ' || box(1, 2).area || ' ' || box(3, 4).w);\n"
                              "  dbms_output.put_line(box(1, 1).grow(1).grow(2).area() || ' ' || boxes.get().h || ' ' ||\n"
                              "                       boxes.get().grow(1).area());\n"
                              "  dbms_output.put_line(boxes.g_rec.id || ' ' || boxes.g_rec.name || ' ' || boxes.g_box.w);\n"
                              "end;")
            << QStringLiteral("2 2 3|16 5 30|7 seven 4");
        QTest::newRow("nested attributes assigned")
            << QStringList{box, boxBody, holder}
            << QStringLiteral("declare h holder := holder('x', box(1, 1)); begin\n"
                              "  h.b.w := 6; h.b.h := h.b.w + 1;\n"
                              "  dbms_output.put_line(h.label || ' ' || h.b.area());\n"
                              "end;")
            << QStringLiteral("x 42");
        const QString animal = QStringLiteral("create type animal as object (name varchar2(20),\n"
                                              "  member function sound return varchar2,\n"
                                              "  final member function tag return varchar2) not final");
        const QString animalBody = QStringLiteral("create type body animal as\n"
                                                  "  member function sound return varchar2 is begin return '...'; end;\n"
                                                  "  final member function tag return varchar2 is begin return name || ' says ' || sound(); end;\n"
                                                  "end;");
        const QString dog = QStringLiteral("create type dog under animal (breed varchar2(20),\n"
                                           "  overriding member function sound return varchar2) not final");
        const QString dogBody = QStringLiteral("create type body dog as overriding member function sound return varchar2 is\n"
                                               "  begin return 'woof'; end; end;");
        const QString puppy = QStringLiteral("create type puppy under dog (\n"
                                             "  overriding member function sound return varchar2)");
        const QString puppyBody = QStringLiteral("create type body puppy as overriding member function sound return varchar2 is\n"
                                                 "  begin return (self as dog).sound() || '!'; end; end;");
        const QString zoo = QStringLiteral("create function loudest(a animal) return animal is begin return a; end;");
        QTest::newRow("substitutable variables, parameters, returns; inherited methods dispatch")
            << QStringList{animal, animalBody, dog, dogBody, puppy, puppyBody, zoo}
            << QStringLiteral("declare a animal; d dog := dog('rex', 'lab'); p puppy := puppy('bit', 'pug'); begin\n"
                              "  a := d; dbms_output.put_line(a.tag() || ' ' || a.sound);\n"
                              "  a := p; dbms_output.put_line(a.tag());\n"
                              "  dbms_output.put_line(loudest(p).sound() || ' ' || treat(loudest(p) as dog).breed);\n"
                              "  a := animal('cat');\n"
                              "  dbms_output.put_line(a.tag() || ' ' || case when a is of (dog) then 'dog' else 'no dog' end);\n"
                              "  if treat(a as dog) is null then dbms_output.put_line('treat of another branch is null'); end if;\n"
                              "  if p is of (animal) and p is not of (only dog) then dbms_output.put_line('puppy'); end if;\n"
                              "end;")
            << QStringLiteral("rex says woof woof|bit says woof!|woof! pug|cat says ... no dog|treat of another branch is null|"
                              "puppy");
        QTest::newRow("FORCE UNDER, a subtype without attributes, explicit SELF IN OUT in a function")
            << QStringList{QStringLiteral("create type b1 as object (a number, member function f return number,\n"
                                          "  member function bump(self in out b1) return number) not final"),
                           QStringLiteral("create type body b1 as member function f return number is begin return a; end;\n"
                                          "  member function bump(self in out b1) return number is begin a := a + 1; return a; end;\n"
                                          "end;"),
                           QStringLiteral("create or replace type s1 force under b1 (overriding member function f return number) "
                                          "not final"),
                           QStringLiteral("create type body s1 as overriding member function f return number is "
                                          "begin return a * 10; end; end;"),
                           QStringLiteral("create type s2 under s1")}
            << QStringLiteral("declare x b1 := s2(5); n number; begin\n"
                              "  n := x.bump();\n"
                              "  dbms_output.put_line(n || ' ' || x.f() || ' ' || case when x is of (only s2) then 's2' end);\n"
                              "end;")
            << QStringLiteral("6 60 s2");
    }

    void runs()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, block);
        QFETCH(QString, expected);
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(enginetest::FirstError(*session, setup), QString());
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select count(*) from user_objects where status <> 'VALID'")),
                 QStringLiteral("0"));
        QCOMPARE(enginetest::BlockOutput(*session, block), expected);
    }

    // The wrong forms fail with Oracle's errors.
    void wrongForms_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("unit");   // the unit whose USER_ERRORS hold the message, or empty
        QTest::addColumn<QString>("message");
        const QString base = QStringLiteral("create type base as object (a number,\n"
                                            "  not instantiable member function f return number,\n"
                                            "  final member function g return number) not final not instantiable");
        const QString leaf = QStringLiteral("create type leaf as object (a number)");
        QTest::newRow("construct a NOT INSTANTIABLE type")
            << QStringList{base} << QStringLiteral("declare b base := base(1); begin null; end;") << QStringLiteral("ORA-06550")
            << QString() << QString();
        QTest::newRow("UNDER a FINAL type")
            << QStringList{leaf} << QStringLiteral("create type leaf2 under leaf (b number)") << QStringLiteral("ORA-24344")
            << QStringLiteral("LEAF2") << QStringLiteral("PLS-00590: attempting to create a subtype UNDER a FINAL type");
        QTest::newRow("instantiable subtype leaves a NOT INSTANTIABLE method")
            << QStringList{base} << QStringLiteral("create type sub1 under base (b number)") << QStringLiteral("ORA-24344")
            << QStringLiteral("SUB1") << QStringLiteral("PLS-00641: An INSTANTIABLE type must implement its NOT INSTANTIABLE methods");
        QTest::newRow("override a FINAL method")
            << QStringList{base}
            << QStringLiteral("create type sub2 under base (overriding member function f return number, "
                              "overriding member function g return number)")
            << QStringLiteral("ORA-24344") << QStringLiteral("SUB2") << QStringLiteral("PLS-00637: FINAL method cannot be overriden");
        QTest::newRow("OVERRIDING without an inherited method")
            << QStringList{base}
            << QStringLiteral("create type sub3 under base (overriding member function f return number, "
                              "overriding member function h return number)")
            << QStringLiteral("ORA-24344") << QStringLiteral("SUB3") << QStringLiteral("PLS-00635: method does not override");
        QTest::newRow("drop a supertype without FORCE")
            << QStringList{base, QStringLiteral("create type sub4 under base (overriding member function f return number)")}
            << QStringLiteral("drop type base") << QStringLiteral("ORA-02303") << QString() << QString();
        QTest::newRow("objects without MAP or ORDER compared")
            << QStringList{leaf}
            << QStringLiteral("begin if leaf(1) = leaf(1) then null; end if; end;") << QStringLiteral("ORA-06550") << QString()
            << QString();
        QTest::newRow("a method called on a NULL object")
            << QStringList{QStringLiteral("create type t1 as object (a number, member function f return number)"),
                           QStringLiteral("create type body t1 as member function f return number is begin return a; end; end;"),
                           QStringLiteral("create function no_t1 return t1 is begin return null; end;")}
            << QStringLiteral("declare n number; begin n := no_t1().f(); end;") << QStringLiteral("ORA-30625") << QString()
            << QString();
    }

    void wrongForms()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, statement);
        QFETCH(QString, code);
        QFETCH(QString, unit);
        QFETCH(QString, message);
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(enginetest::FirstError(*session, setup), QString());
        QCOMPARE(enginetest::FirstError(*session, {statement}), code);
        if (!unit.isEmpty()) {
            QCOMPARE(ObjErrors(*session, unit), message);
        }
    }
    // ANYDATA holds a value with its type; the ODCI lists are collections every schema has.
    void anyDataAndOdciLists()
    {
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(enginetest::FirstError(*session, {QStringLiteral("create type point as object (x number, y number)")}), QString());
        QCOMPARE(enginetest::BlockOutput(*session, QStringLiteral(
                     "declare\n"
                     "  a anydata := anydata.convertnumber(42);\n"
                     "  s anydata := sys.anydata.convertvarchar2('hi');\n"
                     "  d anydata := anydata.convertdate(date '2024-02-03');\n"
                     "  o anydata := anydata.convertobject(point(1, 2));\n"
                     "  p point; n number; rc pls_integer; t anytype;\n"
                     "  l sys.odcivarchar2list := sys.odcivarchar2list('x', 'y');\n"
                     "  nl sys.odcinumberlist := odcinumberlist(1, 2, 3);\n"
                     "  dl sys.odcidatelist := sys.odcidatelist(date '2020-01-01');\n"
                     "begin\n"
                     "  dbms_output.put_line(a.gettypename() || ' ' || a.accessnumber() || ' ' || nvl(a.accessvarchar2(), 'null'));\n"
                     "  dbms_output.put_line(s.gettypename() || ' ' || s.accessvarchar2() || ' ' || to_char(d.accessdate(), 'yyyy-mm-dd'));\n"
                     "  rc := a.getnumber(n);\n"
                     "  dbms_output.put_line(rc || ' ' || n || ' ' || a.gettype(t) || ' ' || case when t is null then 'no type' end);\n"
                     "  rc := o.getobject(p);\n"
                     "  dbms_output.put_line(o.gettypename() || ' ' || o.gettype(t) || ' ' || p.y || ' ' ||\n"
                     "    case when o.gettype(t) = dbms_types.typecode_object and rc = dbms_types.success then 'object' end);\n"
                     "  dbms_output.put_line(l.count || l(2) || ' ' || nl(3) || ' ' || l.limit || ' ' || to_char(dl(1), 'yyyy'));\n"
                     "end;")),
                 QStringLiteral("SYS.NUMBER 42 null|SYS.VARCHAR2 hi 2024-02-03|0 42 2 no type|DEMO.POINT 108 2 object|2y 3 32767 2020"));
        // the lists in the block's SQL: fetched, bound and read by TABLE()
        QCOMPARE(enginetest::BlockOutput(*session, QStringLiteral(
                     "declare\n"
                     "  l sys.odcivarchar2list;\n"
                     "  n sys.odcinumberlist := sys.odcinumberlist(4, 5);\n"
                     "  s number;\n"
                     "begin\n"
                     "  select cast(multiset(select 'r' || level from dual connect by level <= 3) as sys.odcivarchar2list) into l from dual;\n"
                     "  select sum(column_value) into s from table(n);\n"
                     "  dbms_output.put_line(l.count || l(3) || ' ' || s);\n"
                     "  select odcivarchar2list('p', 'q') into l from dual;\n"
                     "  dbms_output.put_line(l.count || l(1));\n"
                     "end;")),
                 QStringLiteral("3r3 9|2p"));
        // a value of another type
        QCOMPARE(enginetest::BlockOutput(*session, QStringLiteral("declare a anydata := anydata.convertnumber(1); s varchar2(10); "
                                                                  "rc pls_integer; begin rc := a.getvarchar2(s); end;")),
                 QStringLiteral("ORA-22626"));
    }

    // JSON documents parsed, read by key and position, changed and written back.
    void jsonTypes_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("expected");
        const QString doc = QStringLiteral("'{\"name\":\"Ann\",\"age\":30,\"tags\":[\"a\",\"b\"],\"addr\":{\"city\":\"Oslo\"},\"ok\":true}'");
        QTest::newRow("read by key and type")
            << QStringLiteral("declare o json_object_t := json_object_t.parse(%1); begin\n"
                              "  dbms_output.put_line(o.get_string('name') || ' ' || (o.get_number('age') + 1) || ' ' ||\n"
                              "    o.get_object('addr').get_string('city') || ' ' || o.get_array('tags').get_string(1));\n"
                              "  dbms_output.put_line(o.get_type('tags') || ' ' || o.get_type('age') || ' ' || o.get_type('ok') || ' ' ||\n"
                              "    case when o.get_boolean('ok') then 'T' end || case when o.has('zip') then 'zip' else '-' end ||\n"
                              "    nvl(o.get_string('zip'), '-') || ' ' || o.get_size);\n"
                              "end;")
                   .arg(doc)
            << QStringLiteral("Ann 31 Oslo b|array number boolean T-- 5");
        QTest::newRow("changed and written")
            << QStringLiteral("declare o json_object_t := json_object_t.parse(%1); a json_array_t; k json_key_list; begin\n"
                              "  a := o.get_array('tags'); a.append(3); a.put(0, 'z'); a.append_null;\n"
                              "  o.put('age', 31); o.put('new', 'v'); o.remove('ok'); o.put('arr', a); o.put('half', 0.5);\n"
                              "  o.put_null('none'); o.rename_key('new', 'newer');\n"
                              "  dbms_output.put_line(o.stringify());\n"
                              "  k := o.get_keys;\n"
                              "  dbms_output.put_line(k.count || ' ' || k(1) || ' ' || k(k.count) || ' ' || o.get_array('tags').get_size);\n"
                              "end;")
                   .arg(doc)
            << QStringLiteral("{\"name\":\"Ann\",\"age\":31,\"tags\":[\"a\",\"b\"],\"addr\":{\"city\":\"Oslo\"},\"newer\":\"v\","
                              "\"arr\":[\"z\",\"a\",\"b\",3,null],\"half\":0.5,\"none\":null}|8 name none 2");
        QTest::newRow("elements and arrays")
            << QStringLiteral("declare e json_element_t; a json_array_t := json_array_t('[1, {\"k\": [true]}, \"s\"]'); o json_object_t; begin\n"
                              "  e := json_element_t.parse('[1,2]');\n"
                              "  dbms_output.put_line(case when e.is_array then 'array ' end || e.get_size || ' ' || e.to_string);\n"
                              "  e := a.get(1);\n"
                              "  if e.is_object then o := treat(e as json_object_t);\n"
                              "    dbms_output.put_line(o.get_array('k').stringify || ' ' || a.get_type(2) || ' ' || a.get_number(0)); end if;\n"
                              "  o := json_object_t(); o.put('b', true); o.put('d', date '2024-05-06');\n"
                              "  a.remove(0); a.put(5, json_object_t('{\"x\":1}'));\n"
                              "  dbms_output.put_line(o.to_string || ' ' || a.stringify);\n"
                              "end;")
            << QStringLiteral("array 2 [1,2]|[true] string 1|{\"b\":true,\"d\":\"2024-05-06T00:00:00\"} [{\"k\":[true]},\"s\",{\"x\":1}]");
        QTest::newRow("bad text") << QStringLiteral("declare o json_object_t; begin o := json_object_t.parse('{bad'); end;")
                                  << QStringLiteral("ORA-40441");
        QTest::newRow("an array where an object is wanted")
            << QStringLiteral("declare o json_object_t; begin o := json_object_t.parse('[1]'); end;") << QStringLiteral("ORA-40587");
        QTest::newRow("an array constructed from an object")
            << QStringLiteral("declare a json_array_t := json_array_t('{}'); begin null; end;") << QStringLiteral("ORA-40587");
    }

    void jsonTypes()
    {
        QFETCH(QString, block);
        QFETCH(QString, expected);
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(enginetest::BlockOutput(*session, block), expected);
    }
    // ALTER TYPE changes attributes and methods; CASCADE compiles the subtypes again, INVALIDATE
    // leaves them INVALID, neither is refused while subtypes exist.
    void typeEvolution()
    {
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(enginetest::FirstError(*session,
                        {QStringLiteral("create type person as object (id number, name varchar2(20), "
                                        "member function label return varchar2) not final"),
                         QStringLiteral("create type body person as member function label return varchar2 is "
                                        "begin return id || ':' || name; end; end;"),
                         QStringLiteral("create type student under person (school varchar2(20), "
                                        "overriding member function label return varchar2)"),
                         QStringLiteral("create type body student as overriding member function label return varchar2 is "
                                        "begin return (self as person).label() || '@' || school; end; end;")}),
                 QString());
        QCOMPARE(enginetest::FirstError(*session, {QStringLiteral("alter type person add attribute email varchar2(40)")}), QStringLiteral("ORA-22312"));
        QCOMPARE(enginetest::FirstError(*session, {QStringLiteral("alter type person add attribute (email varchar2(40), born date) cascade"),
                                   QStringLiteral("alter type person modify attribute name varchar2(50) cascade"),
                                   QStringLiteral("alter type person drop attribute born cascade"),
                                   QStringLiteral("alter type person add member function initials return varchar2 cascade"),
                                   QStringLiteral("create or replace type body person as\n"
                                                  "  member function label return varchar2 is begin return id || ':' || name; end;\n"
                                                  "  member function initials return varchar2 is begin return substr(name, 1, 1); end;\n"
                                                  "end;")}),
                 QString());
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select count(*) from user_objects where status <> 'VALID'")),
                 QStringLiteral("0"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select attr_name, length, inherited from user_type_attrs "
                                                                "where type_name = 'STUDENT' order by attr_no")),
                 QStringLiteral("ID||YES\nNAME|50|YES\nEMAIL|40|YES\nSCHOOL|20|NO"));
        QCOMPARE(enginetest::BlockOutput(*session, QStringLiteral("declare s student := student(1, 'Ann', 'a@x', 'MIT'); begin "
                                                                  "dbms_output.put_line(s.label || ' ' || s.email || ' ' || "
                                                                  "s.initials); end;")),
                 QStringLiteral("1:Ann@MIT a@x A"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select version#, count(*), min(status) from user_type_versions "
                                                                "where type_name = 'PERSON' group by version# order by 1")),
                 QStringLiteral("1|1|VALID\n2|7|VALID\n3|7|VALID\n4|6|VALID\n5|7|VALID"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select text from user_type_versions where type_name = 'PERSON' "
                                                                "and version# = 5 and line = 6")),
                 QStringLiteral("  member function initials return varchar2\n"));
        QCOMPARE(enginetest::FirstError(*session, {QStringLiteral("alter type person drop attribute email invalidate")}), QString());
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select object_name || ' ' || object_type from user_objects "
                                                                "where status = 'INVALID' order by 1")),
                 QStringLiteral("STUDENT TYPE\nSTUDENT TYPE BODY"));
        QCOMPARE(enginetest::FirstError(*session, {QStringLiteral("alter type person drop attribute no_such cascade")}), QStringLiteral("ORA-22324"));
    }
};

BRENVO_TEST(tst_ObjectTypes)
#include "tst_ObjectTypes.moc"
