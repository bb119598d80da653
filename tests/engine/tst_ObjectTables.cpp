#include "TestRegistry.h"

#include "EngineTestUtil.h"
#include "engine/UserTypes.h"

#include <QTest>

using namespace engine;

namespace {

// Types and a table with nested-table, varray and object-element columns, two rows.
const QStringList kStorage = {
    QStringLiteral("create type num_tab as table of number"),
    QStringLiteral("create type tag_arr as varray(3) of varchar2(10)"),
    QStringLiteral("create type pt as object (x number, y number, label varchar2(20))"),
    QStringLiteral("create type pt_tab as table of pt"),
    QStringLiteral("create table ct (id number primary key, nums num_tab, tags tag_arr, pts pt_tab)\n"
                   "  nested table nums store as ct_nums\n"
                   "  nested table pts store as ct_pts return as value"),
    QStringLiteral("insert into ct values (1, num_tab(3, 1, 2), tag_arr('a', 'b'), pt_tab(pt(1, 2, 'p'), pt(3, 4, null)))"),
    QStringLiteral("insert into ct (id, nums, tags) values (2, num_tab(), tag_arr('c'))"),
};

// An object table of a type with a subtype, a table of REFs to its rows and a table with an
// object column.
const QStringList kObjects = {
    QStringLiteral("create type person_t as object (id number, name varchar2(20),\n"
                   "  member function greet return varchar2) not final"),
    QStringLiteral("create type body person_t as\n"
                   "  member function greet return varchar2 is begin return 'hi ' || name; end;\n"
                   "end;"),
    QStringLiteral("create type emp_t under person_t (salary number,\n"
                   "  overriding member function greet return varchar2)"),
    QStringLiteral("create type body emp_t as\n"
                   "  overriding member function greet return varchar2 is begin return 'boss ' || name || ' ' || salary; end;\n"
                   "end;"),
    QStringLiteral("create type addr_t as object (city varchar2(10))"),
    QStringLiteral("create table people of person_t (id primary key)"),
    QStringLiteral("insert into people values (person_t(1, 'ann'))"),
    QStringLiteral("insert into people values (2, 'bob')"),
    QStringLiteral("insert into people values (emp_t(3, 'cid', 100))"),
    QStringLiteral("create table links (id number, who ref person_t scope is people)"),
    QStringLiteral("insert into links select p.id * 10, ref(p) from people p"),
    QStringLiteral("create table shapes (id number, owner person_t)"),
    QStringLiteral("insert into shapes values (1, person_t(7, 'dan'))"),
    QStringLiteral("insert into shapes values (2, emp_t(8, 'eve', 5))"),
};

// A type with an ORDER method as users write one (amounts in two currencies) and a type with a
// MAP method (lengths in feet and inches), each in a table whose rows include equal objects.
const QStringList kCompared = {
    QStringLiteral("create type money_t as object (amount number, currency varchar2(3),\n"
                   "  order member function compare(o money_t) return integer)"),
    QStringLiteral("create type body money_t as\n"
                   "  order member function compare(o money_t) return integer is\n"
                   "    a number := amount * case currency when 'EUR' then 1.1 else 1 end;\n"
                   "    b number := o.amount * case o.currency when 'EUR' then 1.1 else 1 end;\n"
                   "  begin\n"
                   "    if a < b then return -1; elsif a > b then return 1; else return 0; end if;\n"
                   "  end;\n"
                   "end;"),
    QStringLiteral("create table wallet (id number, cash money_t)"),
    QStringLiteral("insert into wallet values (1, money_t(100, 'USD'))"),
    QStringLiteral("insert into wallet values (2, money_t(100, 'EUR'))"),
    QStringLiteral("insert into wallet values (3, money_t(50, 'USD'))"),
    QStringLiteral("insert into wallet values (4, money_t(110, 'USD'))"),
    QStringLiteral("create type len_t as object (feet number, inches number,\n"
                   "  map member function total return number)"),
    QStringLiteral("create type body len_t as\n"
                   "  map member function total return number is begin return feet * 12 + inches; end;\n"
                   "end;"),
    QStringLiteral("create table boards (id number, len len_t)"),
    QStringLiteral("insert into boards values (1, len_t(1, 0))"),
    QStringLiteral("insert into boards values (2, len_t(0, 12))"),
    QStringLiteral("insert into boards values (3, len_t(2, 1))"),
    QStringLiteral("insert into boards values (4, len_t(0, 5))"),
};

std::unique_ptr<TSession> StorageSession(const std::shared_ptr<TDatabase> &db)
{
    auto session = enginetest::DemoSession(db);
    const QString error = enginetest::FirstError(*session, kStorage);
    if (!error.isEmpty()) {
        qWarning("fixture failed: %s", qPrintable(error));
    }
    return session;
}

}  // namespace

// Nested-table and varray columns, object tables, REFs and their dictionary rows.
class tst_ObjectTables : public QObject {
    Q_OBJECT
private slots:
    void init() { qputenv("TZ", "UTC"); }

    void collectionColumns_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lookup as the table-data window writes it")
            << QStringList() << QStringLiteral("select u.* from \"DEMO\".\"CT\" o, table(o.\"NUMS\") u where o.id = 1")
            << QStringLiteral("3\n1\n2");
        QTest::newRow("object elements give one column per attribute")
            << QStringList() << QStringLiteral("select u.* from ct o, table(o.pts) u order by x") << QStringLiteral("1|2|p\n3|4|");
        QTest::newRow("attributes by alias, joined to the parent")
            << QStringList() << QStringLiteral("select o.id, p.x + p.y from ct o, table(o.pts) p where p.label is not null")
            << QStringLiteral("1|3");
        QTest::newRow("varray and cardinality")
            << QStringList()
            << QStringLiteral("select o.id, cardinality(o.nums), cardinality(o.tags), (select listagg(column_value, ',') within group "
                              "(order by column_value) from table(o.tags)) from ct o order by 1")
            << QStringLiteral("1|3|2|a,b\n2|0|1|c");
        QTest::newRow("null collection has no rows")
            << QStringList() << QStringLiteral("select count(*) from ct o, table(o.pts) u where o.id = 2") << QStringLiteral("0");
        QTest::newRow("update of a whole collection")
            << QStringList{QStringLiteral("update ct set nums = num_tab(7, 8), pts = pt_tab(pt(5, 5, 'q')) where id = 2")}
            << QStringLiteral("select o.id, sum(u.column_value) from ct o, table(o.nums) u group by o.id order by 1")
            << QStringLiteral("1|6\n2|15");
        QTest::newRow("member of a stored collection")
            << QStringList() << QStringLiteral("select id from ct where 2 member of nums") << QStringLiteral("1");
        QTest::newRow("insert select copies collections")
            << QStringList{QStringLiteral("insert into ct (id, nums, pts) select id + 10, nums, pts from ct where id = 1")}
            << QStringLiteral("select count(*), sum(u.x) from ct o, table(o.pts) u where o.id = 11") << QStringLiteral("2|4");
        QTest::newRow("CAST of a collection to its type")
            << QStringList() << QStringLiteral("select count(*) from table(cast(num_tab(1, 2) as num_tab))") << QStringLiteral("2");
        QTest::newRow("multiset union all and distinct")
            << QStringList()
            << QStringLiteral("select cardinality(nums multiset union num_tab(9)), cardinality(num_tab(1, 2) multiset union distinct "
                              "num_tab(2, 3)) from ct where id = 1")
            << QStringLiteral("4|3");
        QTest::newRow("multiset intersect and except")
            << QStringList()
            << QStringLiteral("select (select listagg(column_value, ',') within group (order by column_value) from table(o.nums multiset "
                              "intersect num_tab(1, 2, 5))), (select listagg(column_value, ',') within group (order by column_value) from "
                              "table(num_tab(1, 1, 2, 3) multiset except distinct num_tab(3))), cardinality(num_tab(1, 1, 2) multiset "
                              "except all num_tab(1)) from ct o where o.id = 1")
            << QStringLiteral("1,2|1,2|2");
        QTest::newRow("submultiset, a set and set()")
            << QStringList()
            << QStringLiteral("select case when num_tab(1, 2) submultiset of nums then 'y' else 'n' end, case when num_tab(4) not "
                              "submultiset nums then 'y' end, case when nums is a set then 'y' end, case when num_tab(1, 1) is not a "
                              "set then 'y' end, cardinality(set(num_tab(1, 1, 2))) from ct where id = 1")
            << QStringLiteral("y|y|y|y|2");
        QTest::newRow("equality of nested tables ignores order")
            << QStringList() << QStringLiteral("select (select id from ct where nums = num_tab(1, 2, 3)), (select count(*) from ct "
                                               "where nums <> num_tab(1)) from dual")
            << QStringLiteral("1|2");
        QTest::newRow("COLLECT with CAST, ordered")
            << QStringList()
            << QStringLiteral("select cardinality(c), (select column_value from table(c) where rownum = 1) from (select "
                              "cast(collect(u.column_value order by u.column_value desc) as num_tab) c from ct o, table(o.nums) u)")
            << QStringLiteral("3|3");
        QTest::newRow("COLLECT of objects into TABLE()")
            << QStringList()
            << QStringLiteral("select count(*), sum(u.x) from (select cast(collect(pt(o.id, o.id * 2, 'c')) as pt_tab) c from ct o) q, "
                              "table(q.c) u")
            << QStringLiteral("2|3");
        QTest::newRow("TABLE of a subquery, alone and correlated")
            << QStringList()
            << QStringLiteral("select (select sum(column_value) from table(select nums from ct where id = 1)), o.id, u.x "
                              "from ct o, table(select pts from ct i where i.id = o.id) u order by u.x")
            << QStringLiteral("6|1|1\n6|1|3");
        QTest::newRow("decimals keep every digit")
            << QStringList{QStringLiteral("insert into ct (id, nums) values (3, num_tab(12345678901234567890.123456789, 0.1, -7))")}
            << QStringLiteral("select to_char(u.column_value) from ct o, table(o.nums) u where o.id = 3")
            << QStringLiteral("12345678901234567890.123456789\n.1\n-7");
    }

    void collectionColumns()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, query);
        QFETCH(QString, expected);
        auto session = StorageSession(TDatabase::OpenMemory());
        QCOMPARE(enginetest::FirstError(*session, statements), QString());
        QCOMPARE(enginetest::QueryText(*session, query), expected);
    }

    void wrongForms_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("error");
        QTest::newRow("nested table column without its storage clause")
            << QStringList{QStringLiteral("create table bad (n num_tab)")} << QStringLiteral("ORA-22913");
        QTest::newRow("storage clause for a column that is no nested table")
            << QStringList{QStringLiteral("create table bad (n num_tab, t tag_arr) nested table n store as bad_n nested table t store as bad_t")}
            << QStringLiteral("ORA-22912");
        QTest::newRow("storage name taken") << QStringList{QStringLiteral("create table bad (n num_tab) nested table n store as ct")}
                                            << QStringLiteral("ORA-00955");
        QTest::newRow("unknown type") << QStringList{QStringLiteral("create table bad (n no_such_type)")} << QStringLiteral("ORA-00902");
        QTest::newRow("number into a collection column")
            << QStringList{QStringLiteral("insert into ct (id, nums) values (5, 1)")} << QStringLiteral("ORA-00932");
        QTest::newRow("collection of another type")
            << QStringList{QStringLiteral("insert into ct (id, nums) values (5, tag_arr('x'))")} << QStringLiteral("ORA-00932");
        QTest::newRow("text that is no collection")
            << QStringList{QStringLiteral("insert into ct (id, nums) values (5, :v)")} << QStringLiteral("ORA-00932");
        QTest::newRow("varray constructor beyond its limit")
            << QStringList{QStringLiteral("insert into ct (id, tags) values (5, tag_arr('a', 'b', 'c', 'd'))")} << QStringLiteral("ORA-22165");
        QTest::newRow("unknown attribute")
            << QStringList{QStringLiteral("select u.z from ct o, table(o.pts) u")} << QStringLiteral("ORA-00904");
        QTest::newRow("TABLE of a subquery of more than one row")
            << QStringList{QStringLiteral("select * from table(select nums from ct)")} << QStringLiteral("ORA-01427");
        QTest::newRow("drop of a type a column stores")
            << QStringList{QStringLiteral("drop type num_tab")} << QStringLiteral("ORA-02303");
        QTest::newRow("drop of a type an object table stores")
            << QStringList{QStringLiteral("create type solo_t as object (a number)"), QStringLiteral("create table solos of solo_t"),
                           QStringLiteral("drop type solo_t")}
            << QStringLiteral("ORA-02303");
        QTest::newRow("replace of a type a column stores")
            << QStringList{QStringLiteral("create or replace type tag_arr as varray(5) of varchar2(10)")} << QStringLiteral("ORA-02303");
    }

    void wrongForms()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, error);
        auto session = StorageSession(TDatabase::OpenMemory());
        if (statements.front().contains(QLatin1String(":v"))) {
            try {
                auto stmt = session->Prepare(statements.front());
                stmt->Bind(1, QStringLiteral("not a collection"));
                stmt->Execute();
                QFAIL("the insert succeeded");
            } catch (const EEngineError &e) {
                QCOMPARE(QStringLiteral("ORA-%1").arg(e.Code(), 5, 10, QLatin1Char('0')), error);
            }
        } else {
            QCOMPARE(enginetest::FirstError(*session, statements), error);
        }
        // nothing was half written
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select count(*) from ct")), QStringLiteral("2"));
    }

    // PL/SQL binds whole collections into SQL and fetches them back into variables.
    void plsqlRoundTrip()
    {
        auto session = StorageSession(TDatabase::OpenMemory());
        const QString out = enginetest::BlockOutput(
            *session,
            QStringLiteral("declare\n"
                           "  v num_tab; p pt_tab; t tag_arr;\n"
                           "begin\n"
                           "  select nums, pts, tags into v, p, t from ct where id = 1;\n"
                           "  dbms_output.put_line(v.count || ':' || v(1) || v(2) || v(3) || ':' || p(2).x || p(1).label || ':' || t(2));\n"
                           "  v.extend; v(v.count) := 0.5;\n"
                           "  p(1).label := 'changed';\n"
                           "  insert into ct (id, nums, pts) values (4, v, p);\n"
                           "  update ct set tags = tag_arr('z') where id = 4;\n"
                           "  select nums, pts into v, p from ct where id = 4;\n"
                           "  dbms_output.put_line(v.count || ':' || v(4) || ':' || p(1).label);\n"
                           "end;"));
        QCOMPARE(out, QStringLiteral("3:312:3p:b|4:.5:changed"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select sum(column_value) from ct o, table(o.nums) where o.id = 4")),
                 QStringLiteral("6.5"));
    }

    void dictionary_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nested tables")
            << QStringLiteral("select table_name, table_type_owner, table_type_name, parent_table_name, parent_table_column, return_type "
                              "from user_nested_tables order by 1")
            << QStringLiteral("CT_NUMS|DEMO|NUM_TAB|CT|NUMS|VALUE\nCT_PTS|DEMO|PT_TAB|CT|PTS|VALUE");
        QTest::newRow("varrays") << QStringLiteral("select parent_table_name, parent_table_column, type_owner, type_name from user_varrays")
                                 << QStringLiteral("CT|TAGS|DEMO|TAG_ARR");
        QTest::newRow("column types")
            << QStringLiteral("select column_name, data_type, data_type_owner from user_tab_columns where table_name = 'CT' order by column_id")
            << QStringLiteral("ID|NUMBER|\nNUMS|NUM_TAB|DEMO\nTAGS|TAG_ARR|DEMO\nPTS|PT_TAB|DEMO");
        QTest::newRow("collection types")
            << QStringLiteral("select type_name, coll_type, upper_bound, elem_type_name from user_coll_types order by 1")
            << QStringLiteral("NUM_TAB|TABLE||NUMBER\nPT_TAB|TABLE||PT\nTAG_ARR|VARYING ARRAY|3|VARCHAR2");
        QTest::newRow("all_ and dba_ forms")
            << QStringLiteral("select (select count(*) from all_nested_tables where owner = 'DEMO'), "
                              "(select count(*) from all_varrays where owner = 'DEMO') from dual")
            << QStringLiteral("2|1");
    }

    void dictionary()
    {
        QFETCH(QString, query);
        QFETCH(QString, expected);
        auto session = StorageSession(TDatabase::OpenMemory());
        QCOMPARE(enginetest::QueryText(*session, query), expected);
    }

    // The column is described as an object column and its values read as Oracle's tools show them.
    void describeAndDisplay()
    {
        auto session = StorageSession(TDatabase::OpenMemory());
        auto stmt = session->Prepare(QStringLiteral("select nums, pts, tags from ct where id = 1"));
        stmt->Execute();
        QCOMPARE(stmt->Columns().size(), size_t(3));
        QCOMPARE(stmt->Columns()[0].TypeName, QStringLiteral("NUM_TAB"));
        QCOMPARE(stmt->Columns()[0].TypeCode, 108);
        QCOMPARE(stmt->Columns()[1].Type.NamedOwner(), QStringLiteral("DEMO"));
        QVERIFY(stmt->Next());
        QCOMPARE(UserTypeValueText(*session, stmt->Columns()[0].Type, stmt->Row()[0].toString()), QStringLiteral("NUM_TAB(3, 1, 2)"));
        QCOMPARE(UserTypeValueText(*session, stmt->Columns()[1].Type, stmt->Row()[1].toString()),
                 QStringLiteral("PT_TAB(PT(1, 2, 'p'), PT(3, 4, NULL))"));
        QCOMPARE(UserTypeValueText(*session, stmt->Columns()[2].Type, stmt->Row()[2].toString()), QStringLiteral("TAG_ARR('a', 'b')"));
    }

    // Another schema's table read through the lookup query of the table-data window.
    void otherSchemaLookup()
    {
        const auto db = TDatabase::OpenMemory();
        auto system = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(enginetest::FirstError(*system, {QStringLiteral("create user shop identified by shop"),
                                                  QStringLiteral("grant connect, resource to shop")}),
                 QString());
        auto shop = TSession::Logon(db, QStringLiteral("shop"), QStringLiteral("shop"));
        QCOMPARE(enginetest::FirstError(*shop, {QStringLiteral("create type codes as table of varchar2(5)"),
                                                QStringLiteral("create table orders (id number, codes codes) nested table codes store as orders_codes"),
                                                QStringLiteral("insert into orders values (1, codes('x', 'y'))"),
                                                QStringLiteral("commit"),
                                                QStringLiteral("grant select on orders to demo")}),
                 QString());
        auto demo = enginetest::DemoSession(db);
        QCOMPARE(enginetest::QueryText(*demo, QStringLiteral("select u.* from \"SHOP\".\"ORDERS\" o, table(o.\"CODES\") u")),
                 QStringLiteral("x\ny"));
    }

    void objectTables_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        QTest::newRow("rows of an object table, subtype included")
            << QStringList() << QStringLiteral("select * from people order by id") << QStringLiteral("1|ann\n2|bob\n3|cid");
        QTest::newRow("attributes through an object column")
            << QStringList() << QStringLiteral("select s.owner.name, s.owner.id from shapes s order by s.id") << QStringLiteral("dan|7\neve|8");
        QTest::newRow("methods on rows and columns run the instance's override")
            << QStringList()
            << QStringLiteral("select p.greet(), (select s.owner.greet() from shapes s where s.id = p.id) from people p where p.id <= 2 "
                              "order by p.id")
            << QStringLiteral("hi ann|hi dan\nhi bob|boss eve 5");
        QTest::newRow("value() keeps the subtype")
            << QStringList() << QStringLiteral("select value(p).greet() from people p where p.id = 3") << QStringLiteral("boss cid 100");
        QTest::newRow("REF columns read through their objects")
            << QStringList() << QStringLiteral("select l.id, l.who.name from links l order by l.id")
            << QStringLiteral("10|ann\n20|bob\n30|cid");
        QTest::newRow("deref joins")
            << QStringList()
            << QStringLiteral("select count(*) from links l, people p where ref(p) = l.who and deref(l.who) is not null")
            << QStringLiteral("3");
        QTest::newRow("dangling REFs")
            << QStringList{QStringLiteral("delete from people where id = 2")}
            << QStringLiteral("select l.id, case when l.who is dangling then 'gone' end, case when l.who is not dangling then 'ok' end "
                              "from links l order by 1")
            << QStringLiteral("10||ok\n20|gone|\n30||ok");
        QTest::newRow("TREAT and IS OF in SQL")
            << QStringList()
            << QStringLiteral("select (select name from people p where value(p) is of (emp_t)), "
                              "(select listagg(id, ',') within group (order by id) from people p where value(p) is of (only person_t)), "
                              "(select count(*) from people p where value(p) is not of (emp_t)), "
                              "(select count(treat(value(p) as emp_t)) from people p), "
                              "(select count(*) from shapes s where s.owner is of (person_t)) from dual")
            << QStringLiteral("cid|1,2|2|1|2");
        QTest::newRow("ORDER BY an object sorts by its MAP method")
            << QStringList{QStringLiteral("create type money_t as object (amt number, cur varchar2(3),\n"
                                          "  map member function val return number)"),
                           QStringLiteral("create type body money_t as map member function val return number is\n"
                                          "  begin return amt * case cur when 'EUR' then 2 else 1 end; end;\nend;"),
                           QStringLiteral("create table wallet (id number, m money_t)"),
                           QStringLiteral("insert into wallet values (1, money_t(5, 'EUR'))"),
                           QStringLiteral("insert into wallet values (2, money_t(7, 'USD'))"),
                           QStringLiteral("insert into wallet values (3, money_t(1, 'EUR'))")}
            << QStringLiteral("select id from wallet order by m") << QStringLiteral("3\n2\n1");
        QTest::newRow("object_value")
            << QStringList() << QStringLiteral("select count(*) from people where object_value is not null") << QStringLiteral("3");
        QTest::newRow("hidden object identifier")
            << QStringList()
            << QStringLiteral("select column_name, hidden_column, data_type from user_tab_cols where table_name = 'PEOPLE' "
                              "and column_name in ('SYS_NC_OID$', 'NAME') order by 1")
            << QStringLiteral("NAME|NO|VARCHAR2\nSYS_NC_OID$|YES|RAW");
        QTest::newRow("object tables and REF columns in the dictionary")
            << QStringList()
            << QStringLiteral("select (select table_name || ' ' || table_type from user_object_tables), "
                              "(select count(*) from user_tables where table_name = 'PEOPLE'), "
                              "(select column_name || ' ' || is_scoped || ' ' || scope_table_name || ' ' || with_rowid from user_refs), "
                              "(select data_type || ' ' || data_type_owner from user_tab_columns where table_name = 'LINKS' and column_name = 'WHO') "
                              "from dual")
            << QStringLiteral("PEOPLE PERSON_T|0|WHO YES PEOPLE NO|REF DEMO");
        QTest::newRow("REF constraints as the constraint dialog writes them")
            << QStringList{QStringLiteral("create table links2 (id number, a ref person_t, b ref person_t)"),
                           QStringLiteral("ALTER TABLE links2 ADD CONSTRAINT l2_a\n  SCOPE FOR (\n  a\n  ) IS demo.people"),
                           QStringLiteral("ALTER TABLE links2 ADD CONSTRAINT l2_b\n  REF (\n  b\n  ) WITH ROWID")}
            << QStringLiteral("select column_name, is_scoped, with_rowid from user_refs where table_name = 'LINKS2' order by 1")
            << QStringLiteral("A|YES|NO\nB|NO|YES");
        QTest::newRow("out-of-line scope in CREATE TABLE")
            << QStringList{QStringLiteral("create table links3 (id number, a ref person_t, scope for (a) is people)"),
                           QStringLiteral("insert into links3 select 1, ref(p) from people p where p.id = 1")}
            << QStringLiteral("select l.a.name from links3 l") << QStringLiteral("ann");
    }

    void objectTables()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, query);
        QFETCH(QString, expected);
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(enginetest::FirstError(*session, kObjects), QString());
        QCOMPARE(enginetest::FirstError(*session, statements), QString());
        QCOMPARE(enginetest::QueryText(*session, query), expected);
    }

    // Objects fetched from SQL into PL/SQL: whole instances from VALUE(), OBJECT_VALUE, an object
    // column and a constructor, one row, in bulk and as a cursor record's field.
    void objectsIntoPlsql_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("output");
        QTest::newRow("value() into an object variable keeps the subtype")
            << "declare o person_t; begin select value(p) into o from people p where p.id = 3; "
               "dbms_output.put_line(o.name || ' ' || o.greet()); end;"
            << "cid boss cid 100";
        QTest::newRow("object column into a variable")
            << "declare o person_t; begin select s.owner into o from shapes s where s.id = 1; "
               "dbms_output.put_line(o.id || o.name); end;"
            << "7dan";
        QTest::newRow("bulk collect of value()")
            << "declare type t is table of person_t; v t; begin select value(p) bulk collect into v from people p order by p.id; "
               "dbms_output.put_line(v.count || v(2).name || v(3).greet()); end;"
            << "3bobboss cid 100";
        QTest::newRow("bulk collect of object_value and of a constructor")
            << "declare type t is table of person_t; v t; w t; begin "
               "select p.object_value bulk collect into v from people p where p.id < 3 order by p.id; "
               "select person_t(p.id * 2, upper(p.name)) bulk collect into w from people p where p.id = 1; "
               "dbms_output.put_line(v(1).name || v(2).name || w(1).id || w(1).name); end;"
            << "annbob2ANN";
        QTest::newRow("object field of a cursor record")
            << "begin for r in (select s.id, s.owner o from shapes s order by s.id) loop "
               "dbms_output.put_line(r.id || r.o.name || r.o.greet()); end loop; end;"
            << "1danhi dan|2eveboss eve 5";
    }
    void objectsIntoPlsql()
    {
        QFETCH(QString, block);
        QFETCH(QString, output);
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(enginetest::FirstError(*session, kObjects), QString());
        QCOMPARE(enginetest::BlockOutput(*session, block), output);
    }

    // A scoped REF column takes REFs to its scoped table only, inline and added by ALTER TABLE.
    void scopedRefs()
    {
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(enginetest::FirstError(*session, kObjects), QString());
        QCOMPARE(enginetest::FirstError(*session, {QStringLiteral("create table others of person_t"),
                                                   QStringLiteral("insert into others values (9, 'zed')"),
                                                   QStringLiteral("create table loose (id number, who ref person_t)"),
                                                   QStringLiteral("alter table loose add scope for (who) is people")}),
                 QString());
        for (const QString &table : {QStringLiteral("links"), QStringLiteral("loose")}) {
            QCOMPARE(enginetest::FirstError(*session, {QStringLiteral("insert into %1 select 90, ref(o) from others o").arg(table)}),
                     QStringLiteral("ORA-22889"));
            QCOMPARE(enginetest::FirstError(*session, {QStringLiteral("insert into %1 select 91, ref(p) from people p where p.id = 1").arg(table),
                                                       QStringLiteral("update %1 set who = (select ref(o) from others o) where id = 91").arg(table)}),
                     QStringLiteral("ORA-22889"));
            QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select l.who.name from %1 l where l.id = 91").arg(table)),
                     QStringLiteral("ann"));
        }
    }

    // Objects compare, sort, group and deduplicate by their type's ORDER or MAP method, not by
    // their attributes' text.
    void objectComparisons_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ORDER: =") << "select id from wallet where cash = money_t(110, 'USD') order by id" << "2\n4";
        QTest::newRow("ORDER: <") << "select id from wallet w where w.cash < money_t(105, 'USD') order by id" << "1\n3";
        QTest::newRow("ORDER: <> and >=")
            << "select id from wallet where cash <> money_t(100, 'USD') and cash >= money_t(50, 'USD') order by id" << "2\n3\n4";
        QTest::newRow("ORDER: BETWEEN")
            << "select id from wallet where cash between money_t(60, 'USD') and money_t(100, 'EUR') order by id" << "1\n2\n4";
        QTest::newRow("ORDER: two columns") << "select a.id, b.id from wallet a, wallet b where a.cash > b.cash and b.id = 1 order by 1"
                                            << "2|1\n4|1";
        QTest::newRow("ORDER: ORDER BY") << "select id from wallet order by cash, id" << "3\n1\n2\n4";
        QTest::newRow("ORDER: ORDER BY DESC") << "select id from wallet order by cash desc, id" << "2\n4\n1\n3";
        QTest::newRow("ORDER: DISTINCT") << "select count(*) from (select distinct cash from wallet)" << "3";
        QTest::newRow("ORDER: LISTAGG") << "select listagg(id, ',') within group (order by cash, id) from wallet" << "3,1,2,4";
        QTest::newRow("ORDER: GROUP BY") << "select count(*), min(id) from wallet group by cash order by 2" << "1|1\n2|2\n1|3";
        QTest::newRow("MAP: =") << "select id from boards where len = len_t(1, 0) order by id" << "1\n2";
        QTest::newRow("MAP: >") << "select id from boards where len > len_t(0, 12) order by id" << "3";
        QTest::newRow("MAP: ORDER BY") << "select id from boards order by len, id" << "4\n1\n2\n3";
        QTest::newRow("MAP: DISTINCT") << "select count(*) from (select distinct len from boards)" << "3";
        QTest::newRow("MAP: COUNT(DISTINCT)") << "select count(distinct len) from boards" << "3";
        QTest::newRow("MAP: GROUP BY") << "select count(*), min(id) from boards group by len order by 2" << "2|1\n1|3\n1|4";
        QTest::newRow("MAP: UNION")
            << "select count(*) from (select len from boards where id in (1, 3) union select len from boards where id in (2, 4))"
            << "3";
        QTest::newRow("MAP: INTERSECT")
            << "select count(*) from (select len from boards where id = 1 intersect select len from boards where id = 2)" << "1";
        QTest::newRow("MAP: LISTAGG") << "select listagg(id, ',') within group (order by len desc, id) from boards" << "3,1,2,4";
    }
    void objectComparisons()
    {
        QFETCH(QString, query);
        QFETCH(QString, expected);
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(enginetest::FirstError(*session, kCompared), QString());
        QCOMPARE(enginetest::QueryText(*session, query), expected);
    }

    void objectTableErrors_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("error");
        QTest::newRow("an object of an unrelated type") << QStringLiteral("insert into people values (addr_t('x'))")
                                                        << QStringLiteral("ORA-00932");
        QTest::newRow("scope on a table that is no object table")
            << QStringLiteral("create table bad (a ref person_t scope is shapes)") << QStringLiteral("ORA-22886");
        QTest::newRow("scope constraint on a column that is no REF")
            << QStringLiteral("alter table shapes add constraint bad scope for (id) is people") << QStringLiteral("ORA-22893");
        QTest::newRow("scope and rowid on one REF")
            << QStringLiteral("alter table links add constraint bad ref (who) with rowid") << QStringLiteral("ORA-22899");
        QTest::newRow("REF of a row of a relational table")
            << QStringLiteral("select ref(s) from shapes s") << QStringLiteral("ORA-22885");
        QTest::newRow("TREAT to a type outside the hierarchy")
            << QStringLiteral("select treat(value(p) as addr_t) from people p") << QStringLiteral("ORA-00932");
        QTest::newRow("ORDER BY an object without MAP or ORDER method")
            << QStringLiteral("select id from shapes order by owner") << QStringLiteral("ORA-22950");
        QTest::newRow("unknown method") << QStringLiteral("select p.fly() from people p") << QStringLiteral("ORA-00904");
        QTest::newRow("< of objects without MAP or ORDER method")
            << QStringLiteral("select count(*) from shapes a, shapes b where a.owner < b.owner") << QStringLiteral("ORA-22950");
    }

    void objectTableErrors()
    {
        QFETCH(QString, statement);
        QFETCH(QString, error);
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(enginetest::FirstError(*session, kObjects), QString());
        QCOMPARE(enginetest::FirstError(*session, {statement}), error);
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select count(*) from people")), QStringLiteral("3"));
    }
};

BRENVO_TEST(tst_ObjectTables)
#include "tst_ObjectTables.moc"
