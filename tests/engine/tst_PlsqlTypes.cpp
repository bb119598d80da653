/*
 * Runs DDL and PL/SQL text through engine sessions and checks what comes back: the error number,
 * the captured dbms_output lines and the rows of dictionary queries about schema types. A small
 * wrapper turns a thrown engine error into its number, so an expected failure is compared like an
 * expected success. Every test opens a database of its own, and inside a test the statements build
 * on one another, so their order matters. Three tests stay in memory; the dictionary test needs a
 * file, because it closes the database, alters it through raw SQLite and opens it again.
 */
#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include "engine/session/SessionImpl.h"
#include "engine/plsql/PlsqlHost.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace engine;

namespace {

// Returns 0 when the statement succeeds and the engine's error number when it throws EEngineError;
// an exception of another type passes through to the caller. The message is written on failure
// alone, so after a success it still holds whatever the caller had in it.
int TypesRun(TSession &session, const QString &sql, QString *message = nullptr)
{
    try {
        session.Execute(sql);
    } catch (const EEngineError &e) {
        if (message) {
            *message = e.Message();
        }
        return e.Code();
    }
    return 0;
}

// There are two ways to construct a rect: the built-in constructor takes both attributes, the
// declared one takes a single number. The argument count decides between them.
const char *const kTypesRect =
    "create or replace type rect as object (\n"
    "  width number,\n"
    "  height number,\n"
    "  member function area return number,\n"
    "  member procedure scale(p_factor number),\n"
    "  static function square(p_side number) return rect,\n"
    "  constructor function rect(p_side number) return self as result\n"
    ")";
// The one-argument constructor doubles the height, so rect(5) is 5x10 and cannot be mistaken for
// the square that rect.square builds through the two-argument constructor. The scale procedure
// writes one attribute by its bare name and the other through self, so both spellings must reach
// the same object.
const char *const kTypesRectBody =
    "create or replace type body rect as\n"
    "  member function area return number is\n"
    "  begin\n"
    "    return width * height;\n"
    "  end;\n"
    "  member procedure scale(p_factor number) is\n"
    "  begin\n"
    "    width := width * p_factor;\n"
    "    self.height := self.height * p_factor;\n"
    "  end;\n"
    "  static function square(p_side number) return rect is\n"
    "  begin\n"
    "    return rect(p_side, p_side);\n"
    "  end;\n"
    "  constructor function rect(p_side number) return self as result is\n"
    "  begin\n"
    "    width := p_side;\n"
    "    height := p_side * 2;\n"
    "    return;\n"
    "  end;\n"
    "end;";

}  // namespace

// Object types and collection types of the schema used from PL/SQL, and their dictionary views.
class tst_PlsqlTypes : public QObject {
    Q_OBJECT
private slots:
    // Constructors, attributes, member, static and user-defined constructor methods.
    void objectTypeWithMethods()
    {
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(TypesRun(*session, QString::fromLatin1(kTypesRect)), 0);
        QCOMPARE(TypesRun(*session, QString::fromLatin1(kTypesRectBody)), 0);
        // Fields of a row are joined by '|' and rows by a line break. Sorting by object_type puts
        // TYPE before TYPE BODY, which keeps the expected text stable.
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select object_type, status from user_objects where object_name = "
                                                                "'RECT' order by object_type")),
                 QStringLiteral("TYPE|VALID\nTYPE BODY|VALID"));
        // The first two lines show r before and after scale(10): 2x3 has area 6, then 20x30 has
        // area 600, read once with and once without parentheses. Named arguments in reverse order
        // still give 1x7. The assignment r := q must copy: q.width is set to 1 afterwards, yet
        // r.width prints 9. The variable n is never constructed, so it is null and reading n.width
        // gives null, which nvl turns into -1.
        QCOMPARE(TypesRun(*session, QStringLiteral(
                                        "declare\n"
                                        "  r rect := rect(2, 3);\n"
                                        "  q rect;\n"
                                        "  n rect;\n"
                                        "begin\n"
                                        "  dbms_output.enable(null);\n"
                                        "  dbms_output.put_line(r.width || 'x' || r.height || '=' || r.area());\n"
                                        "  r.scale(10);\n"
                                        "  dbms_output.put_line(r.width || 'x' || r.height || '=' || r.area);\n"
                                        "  q := rect.square(4);\n"
                                        "  dbms_output.put_line(q.area());\n"
                                        "  q := rect(5);\n"
                                        "  dbms_output.put_line(q.width || 'x' || q.height);\n"
                                        "  q := rect(height => 7, width => 1);\n"
                                        "  dbms_output.put_line(q.width || 'x' || q.height);\n"
                                        "  q.width := 9;\n"
                                        "  r := q;\n"
                                        "  q.width := 1;\n"
                                        "  dbms_output.put_line(r.width);\n"
                                        "  if n is null then dbms_output.put_line('null'); end if;\n"
                                        "  dbms_output.put_line(nvl(n.width, -1));\n"
                                        "end;")),
                 0);
        // The lines put by the block come back as one string joined by '|'.
        QCOMPARE(enginetest::TakeOutput(*session), QStringLiteral("2x3=6|20x30=600|16|5x10|1x7|9|null|-1"));
        // an uninitialised object: writing an attribute and calling a method fail
        QCOMPARE(TypesRun(*session, QStringLiteral("declare r rect; begin r.width := 1; end;")), 6530);
        // Calling a method on a null object has an error number of its own, different from the one
        // for writing an attribute; reading an attribute, as the block above does with n, raises
        // nothing.
        QCOMPARE(TypesRun(*session, QStringLiteral("declare r rect; n number; begin n := r.area(); end;")), 30625);
        // wrong constructor arguments are a compile error
        QString message;
        // Three arguments fit neither the two-attribute constructor nor the one-number one. The
        // block is rejected before it runs, so the outer number is 6550 and the actual reason
        // stands in the message text.
        QCOMPARE(TypesRun(*session, QStringLiteral("declare r rect := rect(1, 2, 3); begin null; end;"), &message), 6550);
        QVERIFY2(message.contains(QLatin1String("PLS-00306")), qPrintable(message));
        // stored code uses the type and depends on it
        QCOMPARE(TypesRun(*session, QStringLiteral("create or replace function rect_area(w number, h number) return number is\n"
                                                   "  r rect := rect(w, h);\nbegin return r.area; end;")),
                 0);
        // The function builds the object inside a SQL query: 3 * 4 = 12.
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select rect_area(3, 4) from dual")), QStringLiteral("12"));
        // A single row is expected: the type is the one object the function refers to. Both names
        // are in upper case because they were created without quotes.
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select referenced_name, referenced_type from user_dependencies "
                                                                "where name = 'RECT_AREA'")),
                 QStringLiteral("RECT|TYPE"));
    }

    // Collection types of the schema: constructors, methods, elements of object type.
    void collectionTypes()
    {
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(TypesRun(*session, QStringLiteral("create type num_list as table of number")), 0);
        QCOMPARE(TypesRun(*session, QStringLiteral("create type name_arr as varray(3) of varchar2(10)")), 0);
        // The element type has to exist before point_list can be built on it; the bad_list case
        // below shows what happens otherwise.
        QCOMPARE(TypesRun(*session, QStringLiteral("create type point as object (x number, y number)")), 0);
        QCOMPARE(TypesRun(*session, QStringLiteral("create type point_list as table of point")), 0);
        // Extending l adds a fourth element that is then set to 10, so the sum is 1 + 2 + 3 + 10 =
        // 16 with count 4, and a.limit is the declared 3. The array a grows from one element to
        // three, and p(2).x + p(1).y is 3 + 2 = 5. The last a.extend would make a fourth element
        // in a varray of three, which raises 6532 and ends the block.
        QCOMPARE(TypesRun(*session, QStringLiteral(
                                        "declare\n"
                                        "  l num_list := num_list(1, 2, 3);\n"
                                        "  a name_arr := name_arr('a');\n"
                                        "  p point_list := point_list(point(1, 2));\n"
                                        "  s number := 0;\n"
                                        "begin\n"
                                        "  dbms_output.enable(null);\n"
                                        "  l.extend; l(4) := 10;\n"
                                        "  for i in 1 .. l.count loop s := s + l(i); end loop;\n"
                                        "  dbms_output.put_line(s || ' ' || l.count || ' ' || a.limit);\n"
                                        "  a.extend(2); a(3) := 'c';\n"
                                        "  dbms_output.put_line(a.count || a(3));\n"
                                        "  p.extend; p(2) := point(3, 4);\n"
                                        "  dbms_output.put_line(p(2).x + p(1).y);\n"
                                        "  a.extend;\n"
                                        "end;")),
                 6532);
        // Lines put before the error stay in the buffer, so a block that failed can still be
        // checked by its output.
        QCOMPARE(enginetest::TakeOutput(*session), QStringLiteral("16 4 3|3c|5"));
        QString message;
        // Error 24344 means created with compilation errors: the statement reports a failure, but
        // the type is stored. That is why the next two queries find its error text and an INVALID
        // object.
        QCOMPARE(TypesRun(*session, QStringLiteral("create type bad_list as table of no_such_type"), &message), 24344);
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select line, text from user_errors where name = 'BAD_LIST'")),
                 QStringLiteral("1|PLS-00201: identifier 'NO_SUCH_TYPE' must be declared"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select status from user_objects where object_name = 'BAD_LIST'")),
                 QStringLiteral("INVALID"));
    }

    // DROP TYPE refuses a type other types are built on unless FORCE; errors of a body.
    void dropAndErrors()
    {
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(TypesRun(*session, QStringLiteral("create type point as object (x number, y number, member function len return number)")),
                 0);
        // This list makes point a type that another type depends on, which the DROP and REPLACE
        // checks at the end rely on.
        QCOMPARE(TypesRun(*session, QStringLiteral("create type point_list as table of point")), 0);
        // a body that misses a method and names an unknown one
        QCOMPARE(TypesRun(*session, QStringLiteral("create type body point as\n"
                                                   "  member function len return number is begin return sqrt(x*x + y*y) + z; end;\n"
                                                   "end;")),
                 24344);
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select line, text from user_errors where name = 'POINT' and "
                                                                "type = 'TYPE BODY' order by sequence")),
                 QStringLiteral("2|PLS-00201: identifier 'Z' must be declared\n2|PL/SQL: Statement ignored"));
        // The specification is valid, so the block compiles and p can be declared; the call of len
        // then meets the invalid body and fails with 4063 instead of the compile error 6550.
        QCOMPARE(TypesRun(*session, QStringLiteral("declare p point := point(3, 4); n number; begin n := p.len; end;")), 4063);
        QCOMPARE(TypesRun(*session, QStringLiteral("create or replace type body point as\n"
                                                   "  member function len return number is begin return sqrt(x*x + y*y); end;\n"
                                                   "end;")),
                 0);
        // Replacing the body is enough to make the type usable again: sqrt(6*6 + 8*8) = 10.
        QCOMPARE(TypesRun(*session, QStringLiteral("declare p point := point(6, 8); begin dbms_output.enable(null); "
                                                   "dbms_output.put_line(p.len()); end;")),
                 0);
        QCOMPARE(enginetest::TakeOutput(*session), QStringLiteral("10"));
        // With point_list still built on point, both a plain DROP and a CREATE OR REPLACE are
        // refused with 2303, so neither can change the element type under the list.
        QCOMPARE(TypesRun(*session, QStringLiteral("drop type point")), 2303);
        QCOMPARE(TypesRun(*session, QStringLiteral("create or replace type point as object (x number)")), 2303);
        QCOMPARE(TypesRun(*session, QStringLiteral("drop type point force")), 0);
        // FORCE removes point together with its body, hence no POINT row of either kind. The
        // dependent list survives but is marked INVALID.
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select object_name, object_type, status from user_objects where "
                                                                "object_name like 'POINT%' order by 1, 2")),
                 QStringLiteral("POINT_LIST|TYPE|INVALID"));
    }

    // USER_/ALL_/DBA_ TYPES, TYPE_ATTRS, TYPE_METHODS, COLL_TYPES; a database of the previous
    // catalogue format gets them when it is opened.
    void dictionaryViewsAndUpgrade()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("types.db"));
        {
            // The block ends the lifetime of the database and its sessions before the file is
            // opened with SQLite directly below.
            auto db = TDatabase::OpenFile(path);
            auto session = enginetest::DemoSession(db);
            QCOMPARE(TypesRun(*session, QStringLiteral("create type addr as object (street varchar2(40), zip number(5), "
                                                       "member function label return varchar2, static function make return addr)")),
                     0);
            QCOMPARE(TypesRun(*session, QStringLiteral("create type addr_list as varray(10) of addr")), 0);
            QCOMPARE(TypesRun(*session, QStringLiteral("create type names as table of varchar2(30 char)")), 0);
            // A collection type is listed with zero attributes and methods. The oid is generated,
            // so its length of 32 characters is checked and not its value.
            QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select type_name, typecode, attributes, methods, final, "
                                                                    "instantiable, length(type_oid) from user_types order by 1")),
                     QStringLiteral("ADDR|OBJECT|2|2|YES|YES|32\nADDR_LIST|COLLECTION|0|0|YES|YES|32\n"
                                    "NAMES|COLLECTION|0|0|YES|YES|32"));
            // An empty field is a null: a text attribute has a length but no precision or scale,
            // while number(5) has precision 5 and scale 0.
            QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select attr_name, attr_type_name, length, precision, scale, "
                                                                    "attr_no from user_type_attrs where type_name = 'ADDR' order by attr_no")),
                     QStringLiteral("STREET|VARCHAR2|40|||1\nZIP|NUMBER||5|0|2"));
            // LABEL declares no parameter but counts one, the implicit self of a member function;
            // the static MAKE has no self and counts 0.
            QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select method_name, method_no, method_type, parameters, results "
                                                                    "from user_type_methods order by method_no")),
                     QStringLiteral("LABEL|1|PUBLIC|1|1\nMAKE|2|PUBLIC|0|1"));
            // A scalar element type has no owner, and a nested table has no upper bound. The C for
            // NAMES comes from declaring the length as 30 char.
            QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select type_name, coll_type, upper_bound, elem_type_owner, "
                                                                    "elem_type_name, length, char_used from all_coll_types where "
                                                                    "owner = 'DEMO' order by 1")),
                     QStringLiteral("ADDR_LIST|VARYING ARRAY|10|DEMO|ADDR||\nNAMES|TABLE|||VARCHAR2|30|C"));
            // ADDR declares methods but has no body yet; the specification alone is VALID and
            // there is no TYPE BODY row.
            QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select object_type, status from user_objects where "
                                                                    "object_name = 'ADDR'")),
                     QStringLiteral("TYPE|VALID"));
            QCOMPARE(TypesRun(*session, QStringLiteral("drop type names")), 0);
            QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select count(*) from user_types")), QStringLiteral("2"));
            // make the file look like one of the previous format
            auto sys = TSession::Logon(db, QStringLiteral("sys"), QStringLiteral("change_on_install"));
            // Three prefixes times four suffixes make twelve views, each dropped together with its
            // public synonym.
            for (const char *prefix : {"ALL_", "DBA_", "USER_"}) {
                for (const char *view : {"TYPES", "TYPE_ATTRS", "TYPE_METHODS", "COLL_TYPES"}) {
                    const QString name = QString::fromLatin1(prefix) + QString::fromLatin1(view);
                    sys->Execute(QStringLiteral("drop public synonym ") + name);
                    sys->Execute(QStringLiteral("drop view sys.") + name);
                }
            }
        }
        sqlite3 *raw = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
        // The tables behind the views go as well, and user_version is set back to 2, so the next
        // open finds an older format number and upgrades the file.
        QCOMPARE(sqlite3_exec(raw, "DROP TABLE brv_types; DROP TABLE brv_type_attrs; DROP TABLE brv_type_methods; "
                                   "DROP TABLE brv_coll_types; PRAGMA user_version = 2",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(raw);
        auto session = enginetest::DemoSession(TDatabase::OpenFile(path));
        // The expected number is written out, so raising the catalogue version means changing it
        // here too.
        QCOMPARE(TDatabase::CatalogVersion(), 5);
        // The query succeeds, so the views are back, but the upgrade creates their tables empty.
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select count(*) from user_types")), QStringLiteral("0"));
        // Compiling a type fills its dictionary rows again from what the database still holds of
        // it. ADDR_LIST is not compiled, so ADDR is the single row below.
        session->Execute(QStringLiteral("alter type addr compile"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select type_name, attributes from user_types")),
                 QStringLiteral("ADDR|2"));
    }
};

BRENVO_TEST(tst_PlsqlTypes)
#include "tst_PlsqlTypes.moc"
