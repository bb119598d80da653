/*
 * Checks that a value bound to a statement ends up in a table column exactly as the column's type
 * demands. Most tests open an in-memory session, create a small table, run statements through it
 * and compare the stored result or the error raised. The main data-driven test sends each value
 * down two routes, one use of a bind and two uses of it, and demands identical results from both.
 * The remaining tests call the conversion functions directly, without a database. Text helpers at
 * the top turn cells and outcomes into strings, so that a mismatch shows up readably in the test
 * log.
 */
#include "TestRegistry.h"

#include "EngineTestUtil.h"
#include "engine/functions/StoreCoercion.h"
#include "engine/types/Nls.h"
#include "engine/types/OraNumber.h"
#include "engine/types/OraValue.h"

#include <QTest>

using namespace engine;
using namespace enginetest;

namespace
{

// What one statement left in a column: the SQLite storage class and bytes, the value as a client
// sees it, or the error it raised.
struct TStoredValue {
    // Storage class and content as text, made by RawText; it stays empty when no row was found,
    // which differs from the "null" of a NULL cell.
    QString Raw;
    QString Shown;
    // Stays 0 when the statement succeeded, so a nonzero value is the sign of an error.
    int Code = 0;
    QString Message;
};

// Puts the storage class in front of the value, so that an integer 7 and a real 7 compare as
// different although a client would see the same number.
QString RawText(const TRawCell &cell)
{
    switch (cell.Kind) {
    case TRawCell::rcInteger:
        return QStringLiteral("integer %1").arg(cell.Integer);
    case TRawCell::rcFloat:
        // 17 significant digits tell any two different doubles apart, so a difference in the last
        // bit is not hidden by the formatting.
        return QStringLiteral("real %1").arg(QString::number(cell.Float, 'g', 17));
    case TRawCell::rcText:
        return QStringLiteral("text '%1'").arg(QString::fromUtf8(cell.Data, cell.Size));
    case TRawCell::rcBlob:
        return QStringLiteral("blob %1").arg(
            QString::fromLatin1(QByteArray(cell.Data, cell.Size).toHex()));
    // NULL has no content to format and leaves the switch for the shared return below.
    case TRawCell::rcNull:
        break;
    }
    return QStringLiteral("null");
}

// Runs sql with every bind set to value, then reads column of table T and empties it.
TStoredValue StoreThrough(TSession &session, const QString &sql, const QVariant &value,
                          const QString &column)
{
    TStoredValue out;
    // Preparing, binding and executing all sit inside the try, so an error counts the same
    // whichever step raises it.
    try {
        auto stmt = session.Prepare(sql);
        // Binds are numbered from 1 while the loop counts from 0. Every bind gets the same value,
        // so the caller need not know how many the statement has.
        for (int i = 0; i < stmt->BindNames().size(); ++i) {
            stmt->Bind(i + 1, value);
        }
        stmt->Execute();
    } catch (const EEngineError &e) {
        out.Code = e.Code();
        out.Message = e.Message();
        // After an error there is nothing to read back, so the table is neither queried nor
        // emptied.
        return out;
    }
    auto query = session.Prepare(QStringLiteral("select %1 from t").arg(column));
    query->Execute();
    // Only the first row is read, which is enough because the statements passed in insert a single
    // row.
    if (query->Next()) {
        out.Raw = RawText(query->RawValue(0));
        out.Shown = ValueText(query->Value(0));
    }
    // The cursor is finished before the delete changes the table it reads from.
    query->Close();
    // The next call on the same session must find only its own row, since the select above has
    // neither a condition nor an order.
    session.Execute(QStringLiteral("delete from t"));
    return out;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot without that ending. Tests that need a session open their own database, so they do
// not depend on the order they run in.
class tst_StoreCoercion : public QObject
{
    Q_OBJECT
private slots:
    // A bind stored into a column is converted when it is bound; the same bind used twice keeps
    // the conversion in SQL. Both must store the same bytes and raise the same errors.
    void bind_stores_what_sql_stores_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("value");
        // Two wildcards exist as well: "ORA-*" accepts any error, and "*" only requires that both
        // routes agree.
        QTest::addColumn<QString>("expected"); // as a client sees it, or "ORA-nnnnn"
        QTest::newRow("integer into number(p,s)") << "number(5,2)" << QVariant(42) << "42";
        QTest::newRow("integer over precision") << "number(3)" << QVariant(1234) << "ORA-01438";
        // The sign takes no digit of the precision, so number(3) reaches from -999 to 999.
        QTest::newRow("negative integer at the limit") << "number(3)" << QVariant(-999) << "-999";
        // The double nearest to 2.675 lies slightly below it, so rounding the binary value would
        // give 2.67. The expected 2.68 needs the tie to be decided on the decimal digits.
        QTest::newRow("double rounds half up") << "number(12,2)" << QVariant(2.675) << "2.68";
        QTest::newRow("double tie by decimal digits")
            << "number(12,2)" << QVariant(1.005) << "1.01";
        // Ties round away from zero, so a negative value moves down: -0.50005 becomes -0.5001 and
        // not -0.5.
        QTest::newRow("negative tie") << "number(8,4)" << QVariant(-0.50005) << "-0.5001";
        QTest::newRow("tie of a short decimal") << "number(8,1)" << QVariant(0.45) << "0.5";
        QTest::newRow("double to integer column") << "number(4)" << QVariant(12.5) << "13";
        // Precision is checked after rounding: 99.96 becomes 100.0, which needs four digits where
        // number(3,1) has three.
        QTest::newRow("rounding over precision") << "number(3,1)" << QVariant(99.96) << "ORA-01438";
        QTest::newRow("integral double") << "number(6,2)" << QVariant(7.0) << "7";
        QTest::newRow("text into number")
            << "number(6,2)" << QVariant(QStringLiteral("12.345")) << "12.35";
        QTest::newRow("bad text into number")
            << "number(6,2)" << QVariant(QStringLiteral("12a")) << "ORA-01722";
        QTest::newRow("double into number") << "number" << QVariant(0.1) << "0.1";
        // A double has 53 bits of mantissa and cannot hold these 19 digits exactly, so the value
        // must not pass through one on its way.
        QTest::newRow("19 digits into number")
            << "number" << QVariant(qlonglong(1234567890123456789LL)) << "1234567890123456789";
        QTest::newRow("integer into float") << "float" << QVariant(3) << "3";
        QTest::newRow("bool into number") << "number(1)" << QVariant(true) << "1";
        QTest::newRow("null") << "number(5)" << QVariant() << "";
        QTest::newRow("varchar2 byte fits")
            << "varchar2(5)" << QVariant(QStringLiteral("abcde")) << "abcde";
        // Each umlaut takes two bytes in UTF-8, so three characters make 6 bytes against a limit
        // of 5.
        QTest::newRow("varchar2 byte multibyte too long")
            << "varchar2(5)" << QVariant(QStringLiteral("äöü")) << "ORA-12899";
        // Five characters fit although they take 11 bytes: four of two bytes and the euro sign
        // with three.
        QTest::newRow("varchar2 char multibyte fits")
            << "varchar2(5 char)" << QVariant(QStringLiteral("äöüß€")) << "äöüß€";
        QTest::newRow("varchar2 char too long")
            << "varchar2(3 char)" << QVariant(QStringLiteral("äöüß")) << "ORA-12899";
        QTest::newRow("nvarchar2 counts characters")
            << "nvarchar2(3)" << QVariant(QStringLiteral("日本語")) << "日本語";
        QTest::newRow("empty text is null") << "varchar2(5)" << QVariant(QStringLiteral("")) << "";
        QTest::newRow("char padded") << "char(5)" << QVariant(QStringLiteral("ab")) << "ab   ";
        // Padding counts characters too: one letter and two blanks make 3 characters, but 4 bytes.
        QTest::newRow("char char semantics")
            << "char(3 char)" << QVariant(QStringLiteral("ä")) << "ä  ";
        QTest::newRow("integer into varchar2") << "varchar2(10)" << QVariant(42) << "42";
        // Number to text conversion drops the zero before the decimal point.
        QTest::newRow("double into varchar2") << "varchar2(10)" << QVariant(0.5) << ".5";
        QTest::newRow("number too long for varchar2")
            << "varchar2(2)" << QVariant(123) << "ORA-12899";
        QTest::newRow("date encoding")
            << "date" << QVariant(QStringLiteral("2024-02-29 10:11:12")) << "2024-02-29 10:11:12";
        // This text fits only the session's default date format, and the missing time of day
        // becomes midnight.
        QTest::newRow("date by nls format")
            << "date" << QVariant(QStringLiteral("29-FEB-24")) << "2024-02-29 00:00:00";
        // 2023 is not a leap year, so the text has the right shape but names a day that does not
        // exist.
        QTest::newRow("invalid date")
            << "date" << QVariant(QStringLiteral("2023-02-29 10:11:12")) << "ORA-*";
        QTest::newRow("datetime into date")
            << "date" << QVariant(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)))
            << "2024-05-06 07:08:09";
        QTest::newRow("qdate into date")
            << "date" << QVariant(QDate(2024, 5, 6)) << "2024-05-06 00:00:00";
        QTest::newRow("number into date") << "date" << QVariant(5) << "ORA-*";
        // The value has six fractional digits and the column keeps three; the row checks only that
        // both routes treat the surplus alike.
        QTest::newRow("timestamp")
            << "timestamp(3)" << QVariant(QStringLiteral("2024-01-02 03:04:05.123456")) << "*";
        QTest::newRow("clob") << "clob" << QVariant(QStringLiteral("some text")) << "some text";
        QTest::newRow("raw") << "raw(4)" << QVariant(QByteArray("\x01\x02", 2)) << "*";
        QTest::newRow("raw too long")
            << "raw(1)" << QVariant(QByteArray("\x01\x02", 2)) << "ORA-12899";
        QTest::newRow("hex text into raw") << "raw(4)" << QVariant(QStringLiteral("0A0B")) << "*";
    }
    void bind_stores_what_sql_stores()
    {
        QFETCH(QString, type);
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        auto session = DemoSession(TDatabase::OpenMemory());
        // Both columns share the type under test, so the second insert can use :v twice with the
        // same conversion. Only column a is read back in either case.
        session->Execute(QStringLiteral("create table t (a %1, b %1)").arg(type));
        const TStoredValue bound = StoreThrough(
            *session, QStringLiteral("insert into t (a) values (:v)"), value, QStringLiteral("a"));
        const TStoredValue sql =
            StoreThrough(*session, QStringLiteral("insert into t (a, b) values (:v, :v)"), value,
                         QStringLiteral("a"));
        // The routes are compared with each other first, so the checks against the expected value
        // further down need to look at one of them only. Messages can name the column, so both
        // routes must also blame the same one.
        QCOMPARE(bound.Code, sql.Code);
        QCOMPARE(bound.Message, sql.Message);
        QCOMPARE(bound.Raw, sql.Raw);
        QCOMPARE(bound.Shown, sql.Shown);
        if (expected.startsWith(QLatin1String("ORA-"))) {
            QVERIFY2(bound.Code != 0, qPrintable(bound.Shown));
            if (expected != QLatin1String("ORA-*")) {
                // "ORA-" and five digits make nine characters; the rest of the message is not
                // compared with the table.
                QCOMPARE(bound.Message.left(9), expected);
            }
        } else if (expected != QLatin1String("*")) {
            QCOMPARE(bound.Code, 0);
            QCOMPARE(bound.Shown, expected);
        }
    }

    void length_error_names_the_column()
    {
        auto session = DemoSession(TDatabase::OpenMemory());
        session->Execute(QStringLiteral("create table t (a varchar2(3))"));
        const TStoredValue bound =
            StoreThrough(*session, QStringLiteral("insert into t values (:v)"),
                         QStringLiteral("abcd"), QStringLiteral("a"));
        // Names written without quotes appear in upper case, and the message gives the actual
        // length before the limit.
        QCOMPARE(bound.Message, QStringLiteral("ORA-12899: value too large for column "
                                               "\"DEMO\".\"T\".\"A\" (actual: 4, maximum: 3)"));
    }

    void date_text_follows_nls_date_format()
    {
        auto session = DemoSession(TDatabase::OpenMemory());
        session->Execute(QStringLiteral("create table t (a date)"));
        session->Execute(
            QStringLiteral("alter session set nls_date_format = 'YYYY/MM/DD HH24:MI'"));
        auto insert = session->Prepare(QStringLiteral("insert into t values (:d)"));
        insert->Bind(1, QVariant(QStringLiteral("2024/03/01 17:45")));
        insert->Execute();
        // the same prepared statement follows a later change of the format
        session->Execute(QStringLiteral("alter session set nls_date_format = 'DD.MM.YYYY'"));
        insert->Bind(1, QVariant(QStringLiteral("02.04.2025")));
        insert->Execute();
        // The explicit pattern keeps the readback independent of the session format, which has
        // changed twice by now. Ordering by a puts the 2024 row first.
        QCOMPARE(QueryText(*session,
                           QStringLiteral(
                               "select to_char(a, 'YYYY-MM-DD HH24:MI:SS') from t order by a")),
                 QStringLiteral("2024-03-01 17:45:00\n2025-04-02 00:00:00"));
        insert->Bind(1, QVariant(QStringLiteral("2nd of April")));
        // Binding text that does not match the format is accepted; the error comes from executing,
        // which is why only that call is inside the macro.
        QVERIFY_THROWS_EXCEPTION(EEngineError, insert->Execute());
    }

    void number_text_follows_nls_numeric_characters()
    {
        auto session = DemoSession(TDatabase::OpenMemory());
        session->Execute(QStringLiteral("create table t (a number(5,1), c varchar2(10))"));
        // The first character is the decimal separator and the second the group separator, so the
        // comma now marks the decimals.
        session->Execute(QStringLiteral("alter session set nls_numeric_characters = ',.'"));
        session->Execute(QStringLiteral("insert into t values (:a, :c)"),
                         {QStringLiteral("12,46"), 0.5});
        // "12,46" is read as 12.46 and rounds to 12.5 in the number column, which QueryText prints
        // with a point. The 0.5 became text when it was stored and so keeps the session's comma:
        // ",5".
        QCOMPARE(QueryText(*session, QStringLiteral("select a, c from t")),
                 QStringLiteral("12.5|,5"));
    }

    // One bind in two columns: each column converts it its own way.
    void same_bind_twice_converts_per_column()
    {
        auto session = DemoSession(TDatabase::OpenMemory());
        session->Execute(QStringLiteral("create table t (a number(5,1), b varchar2(10))"));
        // One value is enough for both uses of :v, as a repeated name is a single bind.
        session->Execute(QStringLiteral("insert into t (a, b) values (:v, :v)"), {2.25});
        QCOMPARE(QueryText(*session, QStringLiteral("select a, b from t")),
                 QStringLiteral("2.3|2.25"));
        // also in the condition
        QCOMPARE(session->Execute(QStringLiteral("update t set b = :v where b = :v"),
                                  {QStringLiteral("2.25")}),
                 1LL);
        // The assignment needs the number 2.3 while the condition needs the text "2.25". If the
        // converted value replaced the bind in both places, the condition would match no row and
        // the count would be 0.
        QCOMPARE(session->Execute(QStringLiteral("update t set a = :v where b = :v"),
                                  {QStringLiteral("2.25")}),
                 1LL);
        QCOMPARE(QueryText(*session, QStringLiteral("select a, b from t")),
                 QStringLiteral("2.3|2.25"));
    }

    void update_set_converts_the_bind()
    {
        auto session = DemoSession(TDatabase::OpenMemory());
        session->Execute(
            QStringLiteral("create table t (id number(3), a number(5,2), c varchar2(3))"));
        session->Execute(QStringLiteral("insert into t values (1, 0, 'x')"));
        auto update =
            session->Prepare(QStringLiteral("update t set a = :a, c = :c where id = :id"));
        // Positions follow the order of the names in the statement: a is 1, c is 2 and id is 3. A
        // bind keeps its value until it is bound again, and the later steps rely on that.
        update->Bind(1, QVariant(3.14159));
        update->Bind(2, QVariant(QStringLiteral("ab")));
        update->Bind(3, QVariant(1));
        update->Execute();
        QCOMPARE(update->RowsProcessed(), 1LL);
        QCOMPARE(QueryText(*session, QStringLiteral("select a, c from t")),
                 QStringLiteral("3.14|ab"));
        // too long for the row it updates
        update->Bind(2, QVariant(QStringLiteral("abcd")));
        try {
            update->Execute();
            QFAIL("no error");
        } catch (const EEngineError &e) {
            QCOMPARE(e.Code(), 12899);
        }
        // no row to update: nothing is stored, so nothing is too long
        update->Bind(3, QVariant(2));
        // "abcd" is still bound to c here. The length error therefore has to depend on a row being
        // met and cannot be raised for the bind alone.
        update->Execute();
        QCOMPARE(update->RowsProcessed(), 0LL);
        // number(5,2) leaves three digits before the point, so 1234.5 is too large, while "ok"
        // fits and cannot be the cause of the error.
        update->Bind(1, QVariant(1234.5));
        update->Bind(2, QVariant(QStringLiteral("ok")));
        update->Bind(3, QVariant(1));
        try {
            update->Execute();
            QFAIL("no error");
        } catch (const EEngineError &e) {
            QCOMPARE(e.Code(), 1438);
        }
        // Both failed updates must leave the row as the first one stored it.
        QCOMPARE(QueryText(*session, QStringLiteral("select a, c from t")),
                 QStringLiteral("3.14|ab"));
    }

    void returning_reads_the_converted_value()
    {
        auto session = DemoSession(TDatabase::OpenMemory());
        session->Execute(QStringLiteral("create table t (a number(6,1), c char(4))"));
        auto insert = session->Prepare(
            QStringLiteral("insert into t (a, c) values (:a, :c) returning a, c into :ra, :rc"));
        insert->Bind(1, QVariant(1.26));
        insert->Bind(2, QVariant(QStringLiteral("x")));
        insert->Execute();
        // The output binds are looked up by name in upper case. They return what the column holds,
        // 1.3, and not the 1.26 that was bound.
        QCOMPARE(ValueText(insert->BindValue(QStringLiteral("RA")).Value), QStringLiteral("1.3"));
        // The blanks that pad char(4) are part of the returned value.
        QCOMPARE(insert->BindValue(QStringLiteral("RC")).Value.toString(), QStringLiteral("x   "));
    }

    void merge_and_insert_all_convert_binds()
    {
        auto session = DemoSession(TDatabase::OpenMemory());
        session->Execute(QStringLiteral("create table t (id number(3), a number(5,1))"));
        session->Execute(QStringLiteral("create table u (a varchar2(3))"));
        const QString merge = QStringLiteral(
            "merge into t using dual on (t.id = :id) when matched then update set a = :a "
            "when not matched then insert (id, a) values (:nid, :na)");
        // The table is empty on this first run, so the insert branch stores the 7.77, rounded. The
        // second run finds id 1 and takes the update branch, where 2.44 becomes 2.4.
        session->Execute(merge, {1, 2.44, 1, 7.77});
        session->Execute(merge, {1, 2.44, 1, 7.77});
        QCOMPARE(QueryText(*session, QStringLiteral("select id, a from t")),
                 QStringLiteral("1|2.4"));
        const QString all = QStringLiteral(
            "insert all into t (id, a) values (2, :a) into u (a) values (:u) select * from dual");
        // 0.05 is a tie at one decimal place and rounds up to 0.1; "abc" just fits the three bytes
        // of u.
        session->Execute(all, {0.05, QStringLiteral("abc")});
        QCOMPARE(QueryText(*session, QStringLiteral("select a from t where id = 2")),
                 QStringLiteral("0.1"));
        // the second insert fails: the first is undone with it
        QVERIFY_THROWS_EXCEPTION(EEngineError,
                                 session->Execute(all, {0.05, QStringLiteral("abcd")}));
        // The rows are id 1 from the merge and id 2 from the first insert all. A third would mean
        // that the failed statement left its first insert behind.
        QCOMPARE(QueryText(*session, QStringLiteral("select count(*) from t")),
                 QStringLiteral("2"));
    }

    void plsql_static_sql_converts_variables()
    {
        auto session = DemoSession(TDatabase::OpenMemory());
        session->Execute(QStringLiteral("create table t (a number(6,2), c varchar2(3))"));
        session->Execute(QStringLiteral(
            "declare n number := 2.675; s varchar2(10) := 'ab'; begin insert into t values (n, s); "
            "update t set a = a + n where c = s; end;"));
        // The insert stores 2.68, and the update adds the variable's 2.675 to it: 5.355 rounds to
        // 5.36.
        QCOMPARE(QueryText(*session, QStringLiteral("select a, c from t")),
                 QStringLiteral("5.36|ab"));
        try {
            // The variable has room for ten characters, so the error comes from the column's limit
            // of three and not from the declaration.
            session->Execute(QStringLiteral(
                "declare s varchar2(10) := 'abcd'; begin insert into t (c) values (s); end;"));
            QFAIL("no error");
        } catch (const EEngineError &e) {
            QCOMPARE(e.Code(), 12899);
        }
    }

    // A NULL bound into the primary key that is the table's row id would make SQLite pick a row
    // id: it raises ORA-01400 / ORA-01407, for the rows the statement meets.
    void null_into_the_row_id_key_raises()
    {
        auto session = DemoSession(TDatabase::OpenMemory());
        session->Execute(
            QStringLiteral("create table k (id number(10) primary key, a varchar2(5))"));
        auto insert = session->Prepare(QStringLiteral("insert into k (id, a) values (:id, :a)"));
        insert->Bind(1, QVariant(1));
        insert->Bind(2, QVariant(QStringLiteral("x")));
        insert->Execute();
        // Only the key is bound again; the text "x" stays from the first insert.
        insert->Bind(1, QVariant());
        try {
            insert->Execute();
            QFAIL("no error");
        } catch (const EEngineError &e) {
            QCOMPARE(e.Message(),
                     QStringLiteral("ORA-01400: cannot insert NULL into (\"DEMO\".\"K\".\"ID\")"));
        }
        // Empty text counts as NULL, so it must be refused for the key as well.
        insert->Bind(1, QVariant(QStringLiteral("")));
        QVERIFY_THROWS_EXCEPTION(EEngineError, insert->Execute());
        auto update = session->Prepare(QStringLiteral("update k set id = :v where a = :a"));
        update->Bind(1, QVariant());
        // No row has this text, so the NULL key is never assigned and the update succeeds with a
        // count of 0.
        update->Bind(2, QVariant(QStringLiteral("none")));
        update->Execute();
        QCOMPARE(update->RowsProcessed(), 0LL);
        update->Bind(2, QVariant(QStringLiteral("x")));
        try {
            update->Execute();
            QFAIL("no error");
        } catch (const EEngineError &e) {
            QCOMPARE(e.Message(),
                     QStringLiteral("ORA-01407: cannot update (\"DEMO\".\"K\".\"ID\") to NULL"));
        }
        update->Bind(1, QVariant(QStringLiteral("7")));
        update->Execute();
        // The text "7" arrives as the number 7. The single row also shows that the refused inserts
        // stored nothing.
        QCOMPARE(QueryText(*session, QStringLiteral("select id, a from k")), QStringLiteral("7|x"));
    }

    void null_into_a_checked_column_is_left_to_the_sql_data()
    {
        QTest::addColumn<QVariant>("value");
        // 0 means that the column accepts NULL; another value is the error number that a NULL has
        // to raise, 1400 for an insert or 1407 for an update.
        QTest::addColumn<int>("nullError");
        // The result expected from StoreBindValue: false means the value was not bound and the SQL
        // form has to deal with it.
        QTest::addColumn<bool>("bound");
        QTest::newRow("null allowed") << QVariant() << 0 << true;
        QTest::newRow("null refused") << QVariant() << 1400 << false;
        QTest::newRow("empty text refused") << QVariant(QStringLiteral("")) << 1407 << false;
        // The error number matters only for NULL, so an ordinary value is bound despite the 1400.
        QTest::newRow("value") << QVariant(QStringLiteral("x")) << 1400 << true;
    }
    void null_into_a_checked_column_is_left_to_the_sql()
    {
        QFETCH(QVariant, value);
        QFETCH(int, nullError);
        QFETCH(bool, bound);
        TSqlCell cell;
        QByteArray storage;
        QCOMPARE(StoreBindValue(value, TOraType::Varchar2(5),
                                QStringLiteral("\"DEMO\".\"T\".\"A\""), nullError, TNlsSettings(),
                                cell, storage),
                 bound);
    }

    // Dates are bound as the stored DATE text without formatting through a pattern.
    void date_binds_are_written_as_stored_text_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        // Milliseconds are cut off and not rounded, otherwise 999 would carry the time into the
        // next year.
        QTest::newRow("datetime") << QVariant(
                                         QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58, 999)))
                                  << "2024-12-31 23:59:58";
        // The year is padded to four digits, which keeps the text at a fixed width and lets stored
        // dates sort correctly as text.
        QTest::newRow("early year")
            << QVariant(QDateTime(QDate(5, 1, 2), QTime(3, 4, 5))) << "0005-01-02 03:04:05";
        QTest::newRow("last year")
            << QVariant(QDateTime(QDate(9999, 12, 31), QTime(0, 0))) << "9999-12-31 00:00:00";
        // The clock time is written as it stands in its own time zone, with no shift to local
        // time.
        QTest::newRow("utc") << QVariant(QDateTime(QDate(2020, 6, 1), QTime(12, 0), Qt::UTC))
                             << "2020-06-01 12:00:00";
        QTest::newRow("date") << QVariant(QDate(1999, 7, 4)) << "1999-07-04 00:00:00";
    }
    void date_binds_are_written_as_stored_text()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        // The cell hands out its bytes as a pointer and a size, so the buffer stays in scope until
        // they have been compared.
        QByteArray storage;
        const TSqlCell cell = SqliteCellOf(value, storage);
        QCOMPARE(cell.Kind, TSqlCell::ckText);
        QCOMPARE(QString::fromUtf8(cell.Data, cell.Size), expected);
    }

    // The fast rounding of doubles (ties decided by the value's decimal digits without leaving
    // double arithmetic) gives exactly what the general path gives, ties included.
    void fast_rounding_matches_the_general_path()
    {
        const TNlsSettings nls;
        // Counts the cases that the fast path accepted, because those it declines are skipped and
        // would otherwise go unnoticed.
        int fast = 0;
        for (int i = 0; i < 4000; ++i) {
            // The steps are chosen to hit many ties: odd multiples of 0.00005 are ties at scale 4,
            // and 0.125 is one at scale 2 that binary holds exactly. The thirds and the multiples
            // of 1.0137 add ordinary values, and two series are negative.
            const double values[] = {i * 0.00005, i * 1.0137, 0.5 + i * 0.00001, -i * 0.0005,
                                     i * 0.125,   i / 3.0,    -i * 2.675};
            for (const double x : values) {
                for (int scale = 0; scale <= 4; ++scale) {
                    // The largest magnitude is 3999 * 2.675, about 10697, so with four decimals it
                    // needs nine digits and never exceeds the precision of 12.
                    const TOraType type = TOraType::Number(12, scale);
                    TSqlCell cell;
                    cell.Kind = TSqlCell::ckFloat;
                    cell.Float = x;
                    TOraNumber number;
                    if (StoreFast(cell, type, &number) != TStoreFast::sfNumber) {
                        continue;
                    }
                    ++fast;
                    // The same decimal number (the general path may keep a double whose 15 digits
                    // already fit, where the fast one takes the double nearest the decimal).
                    const QVariant general = CoerceForStore(QVariant(x), type, QString(), nls);
                    // The general path may return an integer or a double. Both are turned into the
                    // same decimal text, so the comparison ignores which type was chosen.
                    const QString expected =
                        FormatOraNumber(general.typeId() == QMetaType::LongLong
                                            ? TOraNumber::FromInt(general.toLongLong())
                                            : TOraNumber::FromDouble(general.toDouble()));
                    const QString actual = FormatOraNumber(number);
                    if (actual != expected) {
                        // Prints x with 17 digits, enough to reproduce the exact double that
                        // failed.
                        QFAIL(qPrintable(QStringLiteral("%1 at scale %2: %3, general path %4")
                                             .arg(QString::number(x, 'g', 17))
                                             .arg(scale)
                                             .arg(actual, expected)));
                    }
                }
            }
        }
        // The loops make 4000 * 7 * 5 = 140000 cases. Without this floor the test would also pass
        // if the fast path declined every one of them.
        QVERIFY(fast > 100000);
    }

    // A value that does not convert is left to the statement's SQL form (which raises the error).
    void failed_conversion_is_reported_not_thrown()
    {
        TSqlCell cell;
        QByteArray storage;
        // A false result is the only signal here; an exception would fail the test.
        QVERIFY(!StoreBindValue(QStringLiteral("abc"), TOraType::Number(5, 2),
                                QStringLiteral("\"DEMO\".\"T\".\"A\""), 0, TNlsSettings(), cell,
                                storage));
        // The same cell and buffer are used again after the failure, so a refused value must not
        // spoil the next conversion.
        QVERIFY(StoreBindValue(QStringLiteral("12.345"), TOraType::Number(5, 2),
                               QStringLiteral("\"DEMO\".\"T\".\"A\""), 0, TNlsSettings(), cell,
                               storage));
        QCOMPARE(cell.Kind, TSqlCell::ckFloat);
        // The bound double is already rounded to the column's scale. QCOMPARE allows doubles a
        // tiny relative difference, so this does not check the last bit.
        QCOMPARE(cell.Float, 12.35);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the code generated by moc has to be included
// here, after the class is complete.
BRENVO_TEST(tst_StoreCoercion)
#include "tst_StoreCoercion.moc"
