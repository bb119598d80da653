/*
 * Opens queries against an embedded test database and checks what the dataset layer hands back:
 * field types and values, batched fetching, record counts and edits written by ROWID. The tests
 * make their own database, connect a session, point a TOraQuery at it, then open the query and
 * walk it with Next until Eof. Where committed data matters, a second session or
 * EmbeddedColumnTexts reads the table again, so an edit is judged by what was stored and not by
 * what the dataset holds in memory.
 */
#include "TestRegistry.h"

#include "EmbeddedTestUtil.h"

#include "dac/OraError.h"
#include "dac/OraQuery.h"

#include <QTest>

namespace {

// Yields 1 to 95 in order, so a row's value equals its record number and the tests can check
// position by value. 95 is not a multiple of the fetch size 10 used below: nine full batches are
// followed by a short one of five.
const char *const EmbeddedCountingSql = "select level n from dual connect by level <= 95";

} // namespace

class tst_EmbeddedDataset : public QObject {
    Q_OBJECT
private slots:
    // One fully filled row checks types and values, and a second row with nothing but N set checks
    // that the missing values read as null.
    void columns_keep_their_oracle_types_and_values()
    {
        // Declaration order matters here and in the other tests: the query holds a raw pointer to
        // the session, and locals are destroyed in reverse, so the query goes first, then the
        // session, then the database.
        TEmbeddedTestDatabase db;
        auto session = db.Connect();
        session->ExecSQL("create table typed (n number(9), f number(10,2), big number, "
                         "v varchar2(20), d date, ts timestamp(6), r raw(4), c clob)");
        session->ExecSQL(QString::fromUtf8(
            "insert into typed values (42, 12.5, 123456789012345, 'Ren\u00e9e', "
            "to_date('1999-12-31 23:59:58', 'YYYY-MM-DD HH24:MI:SS'), "
            "to_timestamp('2024-02-29 08:30:00.123456', 'YYYY-MM-DD HH24:MI:SS.FF'), "
            "hextoraw('01AB00FF'), 'a clob')"));
        session->ExecSQL("insert into typed (n) values (7)");
        TOraQuery query;
        query.SetSession(session.get());
        // Descending order puts the filled row (42) first and the mostly null row (7) second,
        // which the checks before and after Next rely on.
        query.SetSQLText("select * from typed order by n desc");
        query.Open();
        QCOMPARE(query.FieldCount(), 8);
        QCOMPARE(query.FieldByName("N").OraType(), odtNumber);
        // A NUMBER with precision 9 and no scale fits a 32-bit integer, hence ftInteger. BIG has
        // no declared precision and holds 15 digits, so it is read with AsLargeInt further down.
        QCOMPARE(query.FieldByName("N").DataType(), ftInteger);
        QCOMPARE(query.FieldByName("N").Precision(), 9);
        QCOMPARE(query.FieldByName("F").Scale(), 2);
        QCOMPARE(query.FieldByName("V").OraType(), odtVarchar2);
        QCOMPARE(query.FieldByName("V").Size(), 20);
        QCOMPARE(query.FieldByName("D").OraType(), odtDate);
        QCOMPARE(query.FieldByName("TS").OraType(), odtTimestamp);
        QCOMPARE(query.FieldByName("R").OraType(), odtRaw);
        QCOMPARE(query.FieldByName("C").OraType(), odtClob);

        QCOMPARE(query.FieldByName("N").AsInteger(), 42);
        QCOMPARE(query.FieldByName("F").AsFloat(), 12.5);
        QCOMPARE(query.FieldByName("BIG").AsLargeInt(), Q_INT64_C(123456789012345));
        QCOMPARE(query.FieldByName("V").AsString(), QString::fromUtf8("Ren\u00e9e"));
        // A DATE carries no time zone and is delivered as UTC. QDateTime compares points in time,
        // so the same clock reading in local time would fail on machines outside UTC.
        QCOMPARE(query.FieldByName("D").AsDateTime(),
                 QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58), Qt::UTC));
        // The text has nine fraction digits although the column keeps six: .123456 comes back as
        // .123456000.
        QCOMPARE(query.FieldByName("TS").AsTimeStamp(), QString("2024-02-29 08:30:00.123456000"));
        // The length 4 is needed because the third byte is zero; without it the QByteArray would
        // end after two bytes.
        QCOMPARE(query.FieldByName("R").AsBytes(), QByteArray("\x01\xab\x00\xff", 4));
        QCOMPARE(query.FieldByName("C").AsString(), QString("a clob"));
        query.Next();
        QCOMPARE(query.FieldByName("N").AsInteger(), 7);
        QVERIFY(query.FieldByName("D").IsNull());
        QVERIFY(query.FieldByName("C").IsNull());
    }

    // Nested-table and object columns are object columns with their type's name, read as
    // Oracle's tools show them.
    void object_and_collection_columns_read_as_text()
    {
        TEmbeddedTestDatabase db;
        auto session = db.Connect();
        session->ExecSQL("create type num_tab as table of number");
        session->ExecSQL("create type pt as object (x number, label varchar2(5))");
        // A nested table column needs its own storage table, so the create statement has to name
        // one.
        session->ExecSQL("create table shapes (id number, nums num_tab, p pt) nested table nums store as shapes_nums");
        session->ExecSQL("insert into shapes values (1, num_tab(1, 2.5), pt(3, 'a'))");
        // Leaves both NUMS and P null. A null collection must read as null and not as an empty
        // NUM_TAB().
        session->ExecSQL("insert into shapes (id) values (2)");
        TOraQuery query;
        query.SetSession(session.get());
        query.SetSQLText("select nums, p from shapes order by id");
        query.Open();
        QCOMPARE(query.FieldByName("NUMS").OraType(), odtObject);
        // The type names were created unquoted, so the dictionary keeps them in upper case, and
        // the text form below begins with that same name.
        QCOMPARE(query.FieldByName("NUMS").Column().TypeName, QStringLiteral("NUM_TAB"));
        QCOMPARE(query.FieldByName("P").Column().TypeName, QStringLiteral("PT"));
        QCOMPARE(query.FieldByName("NUMS").AsString(), QStringLiteral("NUM_TAB(1, 2.5)"));
        QCOMPARE(query.FieldByName("P").AsString(), QStringLiteral("PT(3, 'a')"));
        query.Next();
        QVERIFY(query.FieldByName("NUMS").IsNull());
    }

    // Rows are pulled while the cursor moves, and those already read stay available, so First can
    // go back after the end was reached.
    void rows_come_in_batches_of_the_fetch_size()
    {
        TEmbeddedTestDatabase db;
        auto session = db.Connect();
        TOraQuery query;
        query.SetSession(session.get());
        query.SetFetchRows(10);
        query.SetSQLText(EmbeddedCountingSql);
        query.Open();
        // Open itself brings in the first batch, and no more than that.
        QCOMPARE(query.FetchedCount(), 10);
        QVERIFY(!query.FetchedAll());
        qint64 sum = 0;
        for (; !query.Eof(); query.Next()) {
            sum += query.Fields(0).AsLargeInt();
            QCOMPARE(query.RecNo(), query.Fields(0).AsLargeInt());
            // Keeps fetching from running ahead by a batch or more. On row 1 ten rows are held,
            // which is 9 ahead; on row 10 it is 0; on row 11 a second batch makes it 20 - 11 = 9.
            QVERIFY(query.FetchedCount() - query.RecNo() < 10);
        }
        // The sum of 1 to 95 is 4560, so a row lost or repeated at a batch border would show here.
        QCOMPARE(sum, 95 * 96 / 2);
        QVERIFY(query.FetchedAll());
        QCOMPARE(query.RowsProcessed(), 95);
        query.First();
        QCOMPARE(query.Fields(0).AsInteger(), 1);
    }

    // Comparing each value with the running count shows that no row is skipped when one batch
    // gives way to the next. Going back has to throw, because the earlier rows are no longer held.
    void forward_only_holds_one_batch_and_cannot_go_back()
    {
        TEmbeddedTestDatabase db;
        auto session = db.Connect();
        TOraQuery query;
        query.SetSession(session.get());
        query.SetUniDirectional(true);
        query.SetFetchRows(10);
        query.SetSQLText(EmbeddedCountingSql);
        query.Open();
        int seen = 0;
        for (; !query.Eof(); query.Next()) {
            ++seen;
            QCOMPARE(query.Fields(0).AsInteger(), seen);
        }
        QCOMPARE(seen, 95);
        QVERIFY_THROWS_EXCEPTION(EOraError, query.First());
        QVERIFY_THROWS_EXCEPTION(EOraError, query.Prior());
    }

    void record_count_with_and_without_a_count_query()
    {
        TEmbeddedTestDatabase db;
        auto session = db.Connect();
        TOraQuery counted;
        counted.SetSession(session.get());
        counted.SetFetchRows(10);
        counted.Options().QueryRecCount = true;
        // 95 levels less the 5 skipped leave 90 rows. The bind variable is there so that the count
        // query has to carry the parameter value too.
        counted.SetSQLText("select level n from dual where level > :skip connect by level <= 95");
        counted.ParamByName("skip").SetAsInteger(5);
        counted.Open();
        QCOMPARE(counted.RecordCount(), 90);
        QCOMPARE(counted.FetchedCount(), 10);  // counting did not fetch

        TOraQuery fetched;
        fetched.SetSession(session.get());
        fetched.SetFetchRows(10);
        fetched.SetSQLText(EmbeddedCountingSql);
        fetched.Open();
        // Without QueryRecCount the record count is just the number of rows fetched so far: 10
        // after Open, and 95 once Last has read to the end.
        QCOMPARE(fetched.RecordCount(), 10);
        fetched.Last();
        QCOMPARE(fetched.RecordCount(), 95);
    }

    void editing_writes_only_the_changed_fields_by_rowid()
    {
        TEmbeddedTestDatabase db;
        auto session = db.Connect();
        auto other = db.Connect();
        session->ExecSQL("create table docs (id number(9) primary key, name varchar2(30), "
                         "note varchar2(30), body clob)");
        session->ExecSQL("insert into docs values (1, 'first', 'n1', 'the first body')");
        session->Commit();

        TOraQuery query;
        query.SetSession(session.get());
        query.SetSQLText("select * from docs");
        query.Open();
        QVERIFY(query.CanModify());
        QCOMPARE(query.FieldCount(), 4);  // the ROWID the layer added stays hidden

        // Another session changes the other columns after this dataset read the row: writing
        // only the changed field keeps its work, the LOB included.
        other->ExecSQL("update docs set note = 'n2', body = 'a body from elsewhere' where id = 1");
        // Committed before the Post below, so that the new note and body are in place when the
        // update of NAME runs.
        other->Commit();

        query.Edit();
        query.FieldByName("NAME").SetAsString("renamed");
        query.Post();
        session->Commit();
        QCOMPARE(EmbeddedColumnTexts(*other, "select name || '|' || note || '|' || body from docs"),
                 QStringList{"renamed|n2|a body from elsewhere"});

        // Insert: only the fields set are written, the row gets its ROWID back.
        query.Append();
        query.FieldByName("ID").SetAsInteger(2);
        query.FieldByName("NAME").SetAsString("second");
        query.Post();
        session->Commit();
        // NOTE was never set, so it must be null; nvl turns that into a visible '-' where plain
        // concatenation would show nothing.
        QCOMPARE(EmbeddedColumnTexts(*other, "select name || '|' || nvl(note, '-') from docs "
                                             "where id = 2"),
                 QStringList{"second|-"});
        query.Edit();
        query.FieldByName("NOTE").SetAsString("edited after insert");
        query.Post();
        // The table is keyed on ID, so its ROWID follows the key: a record whose key changed is
        // still found by the ROWID the update returned.
        query.Edit();
        query.FieldByName("ID").SetAsInteger(3);
        query.Post();
        query.Edit();
        query.FieldByName("NOTE").SetAsString("edited after the key");
        query.Post();
        // Read through the editing session itself, since the edits made after the insert are not
        // committed yet and the other session could not see them.
        QCOMPARE(EmbeddedColumnTexts(*session, "select id || '|' || note from docs where id > 1"),
                 QStringList{"3|edited after the key"});
        query.Delete();  // the inserted row, found again by the ROWID it got back
        session->Commit();
        QCOMPARE(EmbeddedColumnTexts(*other, "select count(*) from docs"), QStringList{"1"});
    }

    // A join has no single table to write to until SetUpdatingTable names one. The query selects
    // e.rowid itself, which identifies the EMP row to update.
    void joins_are_read_only_and_a_named_updating_table_makes_them_editable()
    {
        TEmbeddedTestDatabase db;
        auto session = db.Connect();
        TOraQuery join;
        join.SetSession(session.get());
        join.SetSQLText("select e.rowid, e.ename, d.dname from emp e join dept d "
                        "on d.deptno = e.deptno order by e.empno");
        join.Open();
        QVERIFY(!join.CanModify());
        QVERIFY_THROWS_EXCEPTION(EOraError, join.Edit());
        join.Close();
        join.SetUpdatingTable("emp");
        join.Open();
        QVERIFY(join.CanModify());
        const QString name = join.FieldByName("ENAME").AsString();
        join.Edit();
        join.FieldByName("ENAME").SetAsString(name + "X");
        join.Post();
        // Counts in the same session because the change is uncommitted; the rollback that follows
        // drops it again.
        QCOMPARE(EmbeddedColumnTexts(*session, "select count(*) from emp where ename = '" + name +
                                                   "X'"),
                 QStringList{"1"});
        session->Rollback();
    }
};

BRENVO_TEST(tst_EmbeddedDataset)
#include "tst_EmbeddedDataset.moc"
