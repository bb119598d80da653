/*
 * Checks the Oracle-style functions registered on SQLite connections, and the type rules that turn
 * Oracle expressions into SQL calling them, by running SQL and comparing the result as text. TFnDb
 * owns a private in-memory connection together with the function context its functions read, so a
 * test first sets fields in that context and then evaluates. The table-driven slots come in pairs:
 * Qt runs the _data slot to fill the rows, then the slot of the same name once for each row, with
 * a new TFnDb each time. Two of these tables don't hold hand-written SQL but build it while rows
 * are filled, through the Resolve functions and Render, so resolving and running are checked
 * together. The remaining slots cover clock values, session state, aggregates, format handling and
 * the result types of resolved calls.
 */
#include "TestRegistry.h"

#include "engine/functions/FunctionLibrary.h"
#include "engine/functions/TypeRules.h"
#include "engine/sql/Parser.h"
#include "engine/types/OraNumber.h"

#include <QTest>

#include <sqlite3.h>

namespace {

// Runs SQL on an in-memory SQLite connection that carries the Oracle functions, and renders the
// first column of the first row: NULL as "<null>", numbers as a client shows them, blobs as hex,
// errors as their message.
class TFnDb {
public:
    // Registration gets the address of Context, and the functions go on reading through it: values
    // that tests assign later still take effect. The object must therefore stay where it was built
    // while its connection is open. Context is declared before the private members and is already
    // constructed when this body runs.
    TFnDb()
    {
        sqlite3_open(":memory:", &FDb);
        QString error;
        FOk = engine::RegisterOraFunctions(FDb, &Context, &error);
        FError = error;
    }
    // The destructor body runs before the members are destroyed, so the connection is closed while
    // Context still exists.
    ~TFnDb() { sqlite3_close(FDb); }

    // Only registers_on_a_connection asks for this; the other tests go straight to evaluating.
    bool Ok() const { return FOk; }
    QString Error() const { return FError; }

    QString Eval(const QString &expr) { return Query(QStringLiteral("SELECT ") + expr); }

    // Returns results and failures through the same string, which lets a table row expect an ORA-
    // message just as it expects a value. Only the first statement in the text is compiled,
    // because no tail pointer is passed, and only its first row is read. A query with several rows
    // has to fold them itself, as the group_concat queries below do.
    QString Query(const QString &sql)
    {
        sqlite3_stmt *stmt = nullptr;
        // The UTF-8 bytes need a named owner, since both the pointer and the byte count are taken
        // from them in the next call.
        const QByteArray u = sql.toUtf8();
        // The prefix separates SQL that doesn't compile, such as an unknown function or a wrong
        // argument count, from an error raised while a function runs. An expected ORA- text can
        // thus match only if the statement compiled. No finalize is needed here, as a failed
        // prepare leaves stmt null.
        if (sqlite3_prepare_v2(FDb, u.constData(), int(u.size()), &stmt, nullptr) != SQLITE_OK) {
            return QStringLiteral("PREPARE: ") + QString::fromUtf8(sqlite3_errmsg(FDb));
        }
        QString out;
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            out = Render(stmt, 0);
        } else if (rc == SQLITE_DONE) {
            out = QStringLiteral("<no row>");
        } else {
            // A function that reports an error makes the step fail, and its message becomes the
            // connection's message. It is copied here, before the finalize call touches the
            // connection again.
            out = QString::fromUtf8(sqlite3_errmsg(FDb));
        }
        // Needed on each path that got past prepare: sqlite3_close refuses to close a connection
        // that still has an open statement.
        sqlite3_finalize(stmt);
        return out;
    }

    // For setup statements whose rows don't matter. QFAIL expands to a return without a value, so
    // this has to stay void. That return leaves only Exec: the failure is recorded, but the
    // calling test goes on with its next line.
    void Exec(const QString &sql)
    {
        char *msg = nullptr;
        if (sqlite3_exec(FDb, sql.toUtf8().constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
            // SQLite allocated the message, so it goes back through sqlite3_free. The copy is made
            // first because QFAIL needs the text after the buffer is gone.
            const QString m = QString::fromUtf8(msg);
            sqlite3_free(msg);
            QFAIL(qPrintable(m));
        }
    }

    // Static, so that a test driving its own sqlite3 handle can share the same rendering. The
    // statement must be standing on a row. The type is asked for before any value is fetched,
    // since fetching a column in another type may convert it and make the type unreliable.
    static QString Render(sqlite3_stmt *stmt, int col)
    {
        switch (sqlite3_column_type(stmt, col)) {
        case SQLITE_NULL:
            return QStringLiteral("<null>");
        case SQLITE_INTEGER:
            return QString::number(sqlite3_column_int64(stmt, col));
        case SQLITE_FLOAT:
            return engine::FormatNumberForDisplay(sqlite3_column_double(stmt, col));
        case SQLITE_BLOB:
            // For a zero-length blob SQLite hands out a null pointer and a count of 0, which gives
            // an empty string here and not "<null>". The bytes are copied, so the result outlives
            // the statement.
            return QString::fromLatin1(
                QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, col)), sqlite3_column_bytes(stmt, col))
                    .toHex()
                    .toUpper());
        // Only SQLITE_TEXT is left for this case. Passing the byte count keeps text that contains
        // a zero byte whole.
        default:
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, col)),
                                     sqlite3_column_bytes(stmt, col));
        }
    }

    // Public so that a test can change session values, NLS settings and the lookup callback
    // between two evaluations on the same connection.
    engine::TSqlFunctionContext Context;

private:
    sqlite3 *FDb = nullptr;
    bool FOk = false;
    QString FError;
};

// Uses the SQL text as the row's tag too, so a failing row names the expression that failed. The
// caller must have added the two QString columns, expr first and expected second, because values
// are streamed in column order. Both strings go through fromUtf8, as some rows contain letters
// such as ä.
void AddRows(const QList<QPair<const char *, const char *>> &rows)
{
    for (const auto &r : rows) {
        QTest::newRow(r.first) << QString::fromUtf8(r.first) << QString::fromUtf8(r.second);
    }
}

} // namespace

// Type codes passed to the ora_ functions are TOraTypeCode values: 1 VARCHAR2, 5 NUMBER, 9 DATE,
// 10 TIMESTAMP, 11 WITH TIME ZONE, 13 INTERVAL YEAR TO MONTH, 14 INTERVAL DAY TO SECOND.
class tst_SqlFunctions : public QObject {
    Q_OBJECT
private slots:
    // A failed registration is reported here with its own message; elsewhere it would show up only
    // as wrong results from Eval.
    void registers_on_a_connection()
    {
        TFnDb db;
        QVERIFY2(db.Ok(), qPrintable(db.Error()));
    }

    // A negative start counts from the end: position -3 in 'ABCDEFG' is E, so two characters give
    // "EF". Start 0 acts as 1, and a start outside the string or a length of 0 gives NULL, not an
    // empty string. For ora_instr with -3 the search begins at character 13 of 'CORPORATE FLOOR'
    // and runs backwards, meeting OR at 5 and then at 2, hence "2" for the second match.
    void string_functions_data()
    {
        // The column names must equal the QFETCH variable names in the matching test slot, because
        // QFETCH looks them up by name.
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("expected");
        // The byte variants count ä as two bytes, C3 A4, which also explains 50084 = 195 * 256 +
        // 164. In the ora_translate row the fourth source character, the quote, has no partner in
        // '___' and is dropped. In ora_dump, 123 is stored as base-100 digits 1 and 23, each plus
        // one, after an exponent byte: 194,2,24. For negative numbers the digits are taken from
        // 101 and 102 closes the list, so -1.5 gives 100 and 51. Dates add 100 to century and
        // year, and 1 to hour, minute and second.
        AddRows({
            {"ora_substr('ABCDEFG', 3, 2)", "CD"},
            {"ora_substr('ABCDEFG', -3, 2)", "EF"},
            {"ora_substr('ABCDEFG', 0, 2)", "AB"},
            {"ora_substr('ABCDEFG', 3)", "CDEFG"},
            {"ora_substr('ABC', 5)", "<null>"},
            {"ora_substr('ABC', 1, 0)", "<null>"},
            {"ora_substr('ABC', -5)", "<null>"},
            {"ora_substr(12345, 2, 3)", "234"},
            {"ora_substrb('äbc', 3)", "bc"},
            {"ora_instr('CORPORATE FLOOR', 'OR', 3, 2)", "14"},
            {"ora_instr('CORPORATE FLOOR', 'OR', -3, 2)", "2"},
            {"ora_instr('CORPORATE FLOOR', 'XX')", "0"},
            {"ora_instr('ABC', 'B', 1, 0)", "ORA-01428: argument '0' is out of range"},
            {"ora_instrb('äbc', 'b')", "3"},
            {"ora_lpad('abc', 6, 'xy')", "xyxabc"},
            {"ora_lpad('abcdef', 3)", "abc"},
            {"ora_rpad('abc', 5)", "abc  "},
            {"ora_rpad('abc', 0)", "<null>"},
            {"ora_ltrim('xxyabcx', 'xy')", "abcx"},
            {"ora_rtrim('abc  ')", "abc"},
            {"ora_trim('  a b  ')", "a b"},
            {"ora_trim('xxaxx', 'L', 'x')", "axx"},
            {"ora_trim('xxaxx', 'B', 'xy')", "ORA-30001: trim set should have only one character"},
            {"ora_trim('   ')", "<null>"},
            {"ora_replace('JACK and JUE', 'J', 'BL')", "BLACK and BLUE"},
            {"ora_replace('abcabc', 'b')", "acac"},
            {"ora_replace('abc', NULL, 'x')", "abc"},
            {"ora_translate('SQL*Plus User''s Guide', ' */''', '___')", "SQL_Plus_Users_Guide"},
            {"ora_upper('straße')", "STRASSE"},
            {"ora_lower('ÄBC')", "äbc"},
            {"ora_initcap('the SOAP opera-star')", "The Soap Opera-Star"},
            {"ora_length('äbc')", "3"},
            {"ora_lengthb('äbc')", "4"},
            {"ora_length(NULL)", "<null>"},
            {"ora_chr(65)", "A"},
            {"ora_chr(50084)", "ä"},
            {"ora_nchr(228)", "ä"},
            {"ora_ascii('A')", "65"},
            {"ora_ascii('ä')", "50084"},
            {"ora_concat('a', NULL, 0.5)", "a.5"},
            {"ora_reverse('abc')", "cba"},
            {"ora_soundex('Robert')", "R163"},
            {"ora_soundex('Ashcraft')", "A261"},
            {"ora_dump('abc', 1)", "Typ=1 Len=3: 97,98,99"},
            {"ora_dump(123, 5)", "Typ=2 Len=3: 194,2,24"},
            {"ora_dump(-1.5, 5)", "Typ=2 Len=4: 62,100,51,102"},
            {"ora_dump('2020-01-05 10:20:30', 9)", "Typ=12 Len=7: 120,120,1,5,11,21,31"},
        });
    }
    // Each row gets its own connection and context, so no row can depend on another.
    void string_functions()
    {
        QFETCH(QString, expr);
        QFETCH(QString, expected);
        TFnDb db;
        QCOMPARE(db.Eval(expr), expected);
    }

    // Backslashes are doubled for C++ only: SQLite doesn't treat a backslash in a string literal
    // as an escape, so the function receives (\w+). Omitted trailing arguments fall back to start
    // 1 and, apart from ora_regexp_replace, which then replaces every match, to the first
    // occurrence.
    void regexp_functions_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("expected");
        // In 'a1b22c333' the second run of digits covers characters 4 and 5, so ora_regexp_instr
        // returns 4, and 6 when its fifth argument asks for the position after the match. Counting
        // '123' from character 3 of '123123123' skips the first copy and finds those at 4 and 7.
        // Faulty patterns are expected to fail with an error of their own kind, not to count as
        // "no match".
        AddRows({
            {"ora_regexp_like('Steven', '^Ste(v|ph)en$')", "1"},
            {"ora_regexp_like('STEVEN', '^ste', 'i')", "1"},
            {"ora_regexp_like('STEVEN', '^ste', 'c')", "0"},
            {"ora_regexp_like('a1', '[[:digit:]]')", "1"},
            {"ora_regexp_like('ab', '[[:digit:]]')", "0"},
            {"ora_regexp_substr('500 Oracle Parkway, Redwood Shores, CA', ',[^,]+,')", ", Redwood Shores,"},
            {"ora_regexp_substr('a1b22c333', '[0-9]+', 1, 3)", "333"},
            {"ora_regexp_substr('abc-def', '(\\w+)-(\\w+)', 1, 1, NULL, 2)", "def"},
            {"ora_regexp_substr('abc', 'x')", "<null>"},
            {"ora_regexp_instr('a1b22c333', '[0-9]+', 1, 2)", "4"},
            {"ora_regexp_instr('a1b22c333', '[0-9]+', 1, 2, 1)", "6"},
            {"ora_regexp_replace('500   Oracle     Parkway', '( ){2,}', ' ')", "500 Oracle Parkway"},
            {"ora_regexp_replace('aaa', 'a', 'b', 1, 2)", "aba"},
            {"ora_regexp_replace('John Smith', '(\\w+) (\\w+)', '\\2, \\1')", "Smith, John"},
            {"ora_regexp_replace('abc', 'b')", "ac"},
            {"ora_regexp_count('123123123', '123', 3)", "2"},
            {"ora_regexp_count('ABC', 'b', 1, 'i')", "1"},
            {"ora_regexp_like('a', '[a')", "ORA-12726: unmatched bracket in regular expression"},
            {"ora_regexp_like('a', '(a')", "ORA-12725: unmatched parentheses in regular expression"},
        });
    }
    void regexp_functions()
    {
        QFETCH(QString, expr);
        QFETCH(QString, expected);
        TFnDb db;
        QCOMPARE(db.Eval(expr), expected);
    }

    // Guards decimal behaviour on values that SQLite holds in binary. As a double, 2.675 lies
    // slightly below the tie, yet it must round to 2.68; 1.1 modulo 0.1 leaves a tiny remainder in
    // binary, yet must give 0. Integers above 2^53, such as 123456789012345678, must not pass
    // through a double, or their last digits would change.
    void numeric_functions_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("expected");
        // ora_mod takes the sign of the dividend and returns the dividend when the divisor is 0,
        // whereas ora_remainder uses the nearest quotient and rejects 0. For 11 and 4 the quotient
        // 2.75 goes to 3, giving 11 - 12 = -1; for 10 and 4 the tie 2.5 goes to the even 2, giving
        // 2. ora_width_bucket(5, 0, 10, 5) has buckets of width 2, so 5 falls in the third; values
        // below the range give 0, and the upper bound itself gives 6.
        AddRows({
            {"ora_round(15.193, 1)", "15.2"},
            {"ora_round(15.193, -1)", "20"},
            {"ora_round(2.675, 2)", "2.68"},
            {"ora_round(-2.5)", "-3"},
            {"ora_round(123456789012345678, -2)", "123456789012345700"},
            {"ora_trunc(15.79, 1)", "15.7"},
            {"ora_trunc(-15.79)", "-15"},
            {"ora_trunc(15.79, -1)", "10"},
            {"ora_div(7, 2)", "3.5"},
            {"ora_div(6, 3)", "2"},
            {"ora_div(1, 0)", "ORA-01476: divisor is equal to zero"},
            {"ora_div(999999999999999999, 1)", "999999999999999999"},
            {"ora_mod(11, 4)", "3"},
            {"ora_mod(-11, 4)", "-3"},
            {"ora_mod(11, -4)", "3"},
            {"ora_mod(11, 0)", "11"},
            {"ora_mod(1.1, 0.1)", "0"},
            {"ora_mod(10.5, 3)", "1.5"},
            {"ora_remainder(11, 4)", "-1"},
            {"ora_remainder(10, 4)", "2"},
            {"ora_remainder(1, 0)", "ORA-01476: divisor is equal to zero"},
            {"ora_ceil(15.2)", "16"},
            {"ora_ceil(-15.7)", "-15"},
            {"ora_floor(-15.2)", "-16"},
            {"ora_abs(-3)", "3"},
            {"ora_sign(-0.5)", "-1"},
            {"ora_power(3, 2)", "9"},
            {"ora_power(2, 59)", "576460752303423488"},
            {"ora_power(2, -1)", "0.5"},
            {"ora_power(-2, 0.5)", "ORA-01428: argument '-2' is out of range"},
            {"ora_sqrt(16)", "4"},
            {"ora_sqrt(-4)", "ORA-01428: argument '-4' is out of range"},
            {"ora_ln(0)", "ORA-01428: argument '0' is out of range"},
            {"ora_log(10, 1000)", "3"},
            {"ora_exp(0)", "1"},
            {"ora_bitand(6, 3)", "2"},
            {"ora_width_bucket(5, 0, 10, 5)", "3"},
            {"ora_width_bucket(-1, 0, 10, 5)", "0"},
            {"ora_width_bucket(10, 0, 10, 5)", "6"},
            {"ora_round('2.5')", "3"},
            {"ora_round('x')", "ORA-01722: invalid number"},
            {"ora_round(NULL, 1)", "<null>"},
        });
    }
    void numeric_functions()
    {
        QFETCH(QString, expr);
        QFETCH(QString, expected);
        TFnDb db;
        QCOMPARE(db.Eval(expr), expected);
    }

    // Date values are text in fixed shapes: a date has 19 characters, a timestamp adds nine
    // fractional digits, a zoned one adds a space and the offset, and intervals carry a sign and a
    // nine-digit leading field. The sign is kept even when that field is zero, as in "-000000000
    // 01:00:00.000000000".
    void date_functions_data()
    {
        // ora_add_months keeps the end of the month: 28 February 2021 plus one month is 31 March.
        // ora_dt_add_ym does no such clamping, and 31 January plus one month is an error there. In
        // ora_months_between, 2 February against 1 January gives 1 + 1/31, while two month ends
        // give a whole number. ora_next_day looks strictly after the given day, so Monday to 'mon'
        // moves a full week.
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("expected");
        // 19 August 2020 is a Wednesday: 'DAY' goes back to Sunday the 16th, while 'IW' weeks
        // start on Monday, so the 17th stays. Rounding goes up from day 16 of a month and from 1
        // July of a year. HOUR from 13:45 +02:00 is 11 because the fields are read in UTC. The
        // step 1/24.0 needs its decimal point, since SQLite would divide 1/24 as integers and get
        // 0. A last argument of 1 makes ora_ds_mul divide: one day by 2 is 12 hours.
        AddRows({
            {"ora_add_months('2020-01-31 10:00:00', 1)", "2020-02-29 10:00:00"},
            {"ora_add_months('2020-02-29 00:00:00', 12)", "2021-02-28 00:00:00"},
            {"ora_add_months('2021-02-28 00:00:00', 1)", "2021-03-31 00:00:00"},
            {"ora_add_months('2020-03-15 00:00:00', -3)", "2019-12-15 00:00:00"},
            {"ora_months_between('1995-02-02 00:00:00', '1995-01-01 00:00:00')", "1.03225806451613"},
            {"ora_months_between('2020-03-31 00:00:00', '2020-02-29 00:00:00')", "1"},
            {"ora_months_between('2020-01-15 00:00:00', '2020-03-15 00:00:00')", "-2"},
            {"ora_last_day('2020-02-10 08:00:00')", "2020-02-29 08:00:00"},
            {"ora_next_day('2020-01-01 09:00:00', 'MONDAY')", "2020-01-06 09:00:00"},
            {"ora_next_day('2020-01-06 00:00:00', 'mon')", "2020-01-13 00:00:00"},
            {"ora_next_day('2020-01-06 00:00:00', 'xyz')", "ORA-01846: not a valid day of the week"},
            {"ora_trunc_date('2020-08-17 13:45:10')", "2020-08-17 00:00:00"},
            {"ora_trunc_date('2020-08-17 13:45:10', 'YYYY')", "2020-01-01 00:00:00"},
            {"ora_trunc_date('2020-08-17 13:45:10', 'Q')", "2020-07-01 00:00:00"},
            {"ora_trunc_date('2020-08-17 13:45:10', 'MM')", "2020-08-01 00:00:00"},
            {"ora_trunc_date('2020-08-17 13:45:10', 'IW')", "2020-08-17 00:00:00"},
            {"ora_trunc_date('2020-08-19 13:45:10', 'DAY')", "2020-08-16 00:00:00"},
            {"ora_trunc_date('2020-08-17 13:45:10', 'HH24')", "2020-08-17 13:00:00"},
            {"ora_trunc_date('2020-08-17 13:45:10', 'MI')", "2020-08-17 13:45:00"},
            {"ora_trunc_date('2020-08-17 13:45:10', 'CC')", "2001-01-01 00:00:00"},
            {"ora_trunc_date('2020-08-17 13:45:10', 'XX')", "ORA-01821: date format not recognized"},
            {"ora_round_date('2020-07-01 00:00:00', 'YEAR')", "2021-01-01 00:00:00"},
            {"ora_round_date('2020-06-30 23:00:00', 'YEAR')", "2020-01-01 00:00:00"},
            {"ora_round_date('2020-08-16 00:00:00', 'MM')", "2020-09-01 00:00:00"},
            {"ora_round_date('2020-08-17 12:00:00')", "2020-08-18 00:00:00"},
            {"ora_round_date('2020-08-17 11:59:59')", "2020-08-17 00:00:00"},
            {"ora_extract('YEAR', '2020-08-17 13:45:10', 9)", "2020"},
            {"ora_extract('HOUR', '2020-08-17 13:45:10', 9)", "ORA-30076: invalid extract field for extract source"},
            {"ora_extract('SECOND', '2020-08-17 13:45:10.250000000', 10)", "10.25"},
            {"ora_extract('HOUR', '2020-08-17 13:45:10.000000000 +02:00', 11)", "11"},
            {"ora_extract('TIMEZONE_HOUR', '2020-08-17 13:45:10.000000000 -05:30', 11)", "-5"},
            {"ora_extract('DAY', '+000000003 04:05:06.000000000', 14)", "3"},
            {"ora_extract('MONTH', '-000000001-02', 13)", "-2"},
            {"ora_new_time('2020-01-01 12:00:00', 'EST', 'PST')", "2020-01-01 09:00:00"},
            {"ora_from_tz('2020-01-01 12:00:00.000000000', '+02:00')", "2020-01-01 12:00:00.000000000 +02:00"},
            {"ora_sys_extract_utc('2020-01-01 12:00:00.000000000 +02:00')", "2020-01-01 10:00:00.000000000"},
            {"ora_numtodsinterval(36, 'HOUR')", "+000000001 12:00:00.000000000"},
            {"ora_numtodsinterval(1.5, 'DAY')", "+000000001 12:00:00.000000000"},
            {"ora_numtoyminterval(14, 'MONTH')", "+000000001-02"},
            {"ora_numtoyminterval(1, 'WEEK')", "ORA-01760: illegal argument for function"},
            {"ora_to_dsinterval('2 10:20:30.5')", "+000000002 10:20:30.500000000"},
            {"ora_to_dsinterval('P1DT2H')", "+000000001 02:00:00.000000000"},
            {"ora_to_dsinterval('-0 01:00:00')", "-000000000 01:00:00.000000000"},
            {"ora_to_yminterval('01-02')", "+000000001-02"},
            {"ora_to_yminterval('x')", "ORA-01867: the interval is invalid"},
            {"ora_date_add('2020-01-31 00:00:00', 1)", "2020-02-01 00:00:00"},
            {"ora_date_add('2020-01-31 00:00:00', 1/24.0)", "2020-01-31 01:00:00"},
            {"ora_date_add('2020-01-31 00:00:00', -0.5)", "2020-01-30 12:00:00"},
            {"ora_date_diff('2020-03-01 00:00:00', '2020-02-01 00:00:00')", "29"},
            {"ora_date_diff('2020-03-01 12:00:00', '2020-03-01 00:00:00')", "0.5"},
            {"ora_ts_diff('2020-03-01 12:00:00.500000000', '2020-03-01 00:00:00.000000000')", "+000000000 12:00:00.500000000"},
            {"ora_ts_diff('2020-03-01 00:00:00.000000000', '2020-03-02 06:00:00.000000000')", "-000000001 06:00:00.000000000"},
            {"ora_dt_add_ds('2020-01-01 00:00:00', '+000000001 01:00:00.000000000', 1, 9)", "2020-01-02 01:00:00"},
            {"ora_dt_add_ds('2020-01-01 00:00:00.000000000', '+000000000 00:00:01.500000000', -1, 10)", "2019-12-31 23:59:58.500000000"},
            {"ora_dt_add_ym('2020-01-15 00:00:00', '+000000001-01', 1, 9)", "2021-02-15 00:00:00"},
            {"ora_dt_add_ym('2020-01-31 00:00:00', '+000000000-01', 1, 9)", "ORA-01839: date not valid for month specified"},
            {"ora_ds_add('+000000001 00:00:00.000000000', '+000000000 12:00:00.000000000', -1)", "+000000000 12:00:00.000000000"},
            {"ora_ds_mul('+000000001 00:00:00.000000000', 2, 1)", "+000000000 12:00:00.000000000"},
            {"ora_interval_num('-000000001 12:00:00.000000000', 14)", "-1.5"},
        });
    }
    // Results are compared as complete text, so a change in padding or in the number of fractional
    // digits fails a row even if the moment is the same.
    void date_functions()
    {
        QFETCH(QString, expr);
        QFETCH(QString, expected);
        TFnDb db;
        QCOMPARE(db.Eval(expr), expected);
    }

    // The clock moves between calls, so the first checks match the form of the text and not its
    // value.
    void current_time_functions_have_the_storage_shape()
    {
        TFnDb db;
        // An offset other than +00:00 is needed to tell the session zone from the database zone:
        // the first follows this setting, the second stays at +00:00.
        db.Context.Nls.TimeZone = QStringLiteral("+05:00");
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")).match(db.Eval(QStringLiteral("ora_sysdate()"))).hasMatch());
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{9} [+-]\\d\\d:\\d\\d$"))
                    .match(db.Eval(QStringLiteral("ora_systimestamp()")))
                    .hasMatch());
        QVERIFY(db.Eval(QStringLiteral("ora_current_timestamp()")).endsWith(QLatin1String(" +05:00")));
        QCOMPARE(db.Eval(QStringLiteral("ora_sessiontimezone()")), QStringLiteral("+05:00"));
        QCOMPARE(db.Eval(QStringLiteral("ora_dbtimezone()")), QStringLiteral("+00:00"));
    }

    // Quotes inside SQL literals are doubled, so the NLS argument reaches the function as
    // NLS_NUMERIC_CHARACTERS = ',.' with the decimal character first and the group character
    // second. G and D in a format follow it, which turns 1234.5 into 1.234,50.
    void conversion_functions_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("expected");
        // '$999' reserves a sign column, the dollar and three digits, so 12 is padded to the five
        // characters "  $12"; FM removes such padding. The default timestamp format cuts
        // .123456789 to .123456, where rounding would end in 7. Input left over after the format
        // is used up is an error, not ignored. ora_to_blob reads its text as hex: 'ABCD' comes
        // back as two bytes. The digits 1, 0, 1, 1 of ora_bin_to_num add up to 8 + 2 + 1 = 11.
        AddRows({
            {"ora_to_char_num(0.3)", ".3"},
            {"ora_to_char_num(0.1 + 0.2)", ".3"},
            {"ora_to_char_num(-1234.5, '9,999.99')", "-1,234.50"},
            {"ora_to_char_num(1234.5, 'FM9G999D00', 'NLS_NUMERIC_CHARACTERS = '',.''')", "1.234,50"},
            {"ora_to_char_num(12, '$999')", "  $12"},
            {"ora_to_char_dt('2020-01-05 13:04:09', 'YYYY-MM-DD HH24:MI:SS', 9)", "2020-01-05 13:04:09"},
            {"ora_to_char_dt('2020-01-05 13:04:09', NULL, 9)", "05-JAN-20"},
            {"ora_to_char_dt('2020-01-05 13:04:09.123456789', NULL, 10)", "05-JAN-20 01.04.09.123456 PM"},
            {"ora_to_char_dt('2020-01-05 13:04:09', 'FF', 9)", "ORA-01821: date format not recognized"},
            {"ora_to_char_dt('+000000002 03:04:05.000000000', NULL, 14)", "+02 03:04:05.000000"},
            {"ora_to_date('05-JAN-20')", "2020-01-05 00:00:00"},
            {"ora_to_date('2020-01-05', 'YYYY-MM-DD')", "2020-01-05 00:00:00"},
            {"ora_to_date(20200105, 'YYYYMMDD')", "2020-01-05 00:00:00"},
            {"ora_to_date('2020-13-05', 'YYYY-MM-DD')", "ORA-01843: not a valid month"},
            {"ora_to_date('2020-01-05 xx', 'YYYY-MM-DD')", "ORA-01830: date format picture ends before converting entire input string"},
            {"ora_to_timestamp('2020-01-05 10:11:12.5', 'YYYY-MM-DD HH24:MI:SS.FF')", "2020-01-05 10:11:12.500000000"},
            {"ora_to_timestamp_tz('2020-01-05 10:11 +02:00', 'YYYY-MM-DD HH24:MI TZH:TZM')", "2020-01-05 10:11:00.000000000 +02:00"},
            {"ora_to_number('  -1.5e2 ')", "-150"},
            {"ora_to_number('1,234.50', '9,999.99')", "1234.5"},
            {"ora_to_number('abc')", "ORA-01722: invalid number"},
            {"ora_to_number('FF', 'XX')", "255"},
            {"ora_to_number('1,5', '9D9', 'NLS_NUMERIC_CHARACTERS = '',.''')", "1.5"},
            {"ora_hextoraw('0aFF')", "0AFF"},
            {"ora_hextoraw('0G')", "ORA-01465: invalid hex number"},
            {"ora_rawtohex(X'01AB')", "01AB"},
            {"ora_to_blob('ABCD')", "ABCD"},
            {"ora_unistr('a\\00E4b')", "aäb"},
            {"ora_asciistr('aäb')", "a\\00E4b"},
            {"ora_bin_to_num(1, 0, 1, 1)", "11"},
            {"ora_to_text(0.5)", ".5"},
            {"ora_to_text('2020-01-05 00:00:00', 9)", "05-JAN-20"},
        });
    }
    // Bad input surfaces when the statement is stepped, so the rows expect the bare ORA- text
    // without the PREPARE prefix.
    void conversion_functions()
    {
        QFETCH(QString, expr);
        QFETCH(QString, expected);
        TFnDb db;
        QCOMPARE(db.Eval(expr), expected);
    }

    // The fields are assigned after registration, which relies on the functions reading the
    // context at call time.
    void misc_functions()
    {
        TFnDb db;
        db.Context.SessionUser = QStringLiteral("DEMO");
        db.Context.CurrentSchema = QStringLiteral("HR");
        db.Context.SessionId = 42;
        db.Context.Uid = 107;
        // Serves namespaces other than USERENV. An empty optional reaches SQL as NULL, which the
        // 'OTHER' check below depends on.
        db.Context.SysContextLookup = [](const QString &ns, const QString &p) -> std::optional<QString> {
            if (ns == QLatin1String("MY_CTX") && p == QLatin1String("KEY")) {
                return QStringLiteral("value");
            }
            return std::nullopt;
        };
        QCOMPARE(db.Eval(QStringLiteral("ora_user()")), QStringLiteral("DEMO"));
        QCOMPARE(db.Eval(QStringLiteral("ora_uid()")), QStringLiteral("107"));
        // Lower-case names must find the same entry as upper-case ones.
        QCOMPARE(db.Eval(QStringLiteral("ora_sys_context('userenv', 'current_schema')")), QStringLiteral("HR"));
        QCOMPARE(db.Eval(QStringLiteral("ora_sys_context('USERENV', 'SESSIONID')")), QStringLiteral("42"));
        // An unknown USERENV parameter is an error, while an unknown pair in another namespace is
        // just NULL.
        QCOMPARE(db.Eval(QStringLiteral("ora_sys_context('USERENV', 'NOPE')")), QStringLiteral("ORA-02003: invalid USERENV parameter"));
        QCOMPARE(db.Eval(QStringLiteral("ora_sys_context('MY_CTX', 'KEY')")), QStringLiteral("value"));
        QCOMPARE(db.Eval(QStringLiteral("ora_sys_context('OTHER', 'KEY')")), QStringLiteral("<null>"));
        QCOMPARE(db.Eval(QStringLiteral("ora_userenv('SESSIONID')")), QStringLiteral("42"));
        QCOMPARE(db.Eval(QStringLiteral("length(ora_sys_guid())")), QStringLiteral("16"));
        // Both calls sit in one statement, so the check fails if a single generated value is
        // reused for the two.
        QVERIFY(db.Eval(QStringLiteral("ora_sys_guid() <> ora_sys_guid()")) == QStringLiteral("1"));
        QCOMPARE(db.Eval(QStringLiteral("ora_hash('abc') = ora_hash('abc')")), QStringLiteral("1"));
        // The second argument is the highest value that may be returned, so both ends of the range
        // count as valid.
        QCOMPARE(db.Eval(QStringLiteral("ora_hash('abc', 9) BETWEEN 0 AND 9")), QStringLiteral("1"));
        // Agrees with the Len=3 that ora_dump reports for the same number.
        QCOMPARE(db.Eval(QStringLiteral("ora_vsize(123, 5)")), QStringLiteral("3"));
        QCOMPARE(db.Eval(QStringLiteral("ora_vsize('2020-01-01 00:00:00', 9)")), QStringLiteral("7"));
        // With a leading 1 the values compare as numbers, so '10' beats 3; as text '3' would win.
        // With a leading 0 they compare as text, and 'b' beats 'abc'.
        QCOMPARE(db.Eval(QStringLiteral("ora_greatest(1, 3, '10', 2)")), QStringLiteral("10"));
        QCOMPARE(db.Eval(QStringLiteral("ora_greatest(0, 'b', 'abc')")), QStringLiteral("b"));
        // One NULL operand makes the whole result NULL instead of being skipped.
        QCOMPARE(db.Eval(QStringLiteral("ora_least(1, 3, NULL)")), QStringLiteral("<null>"));
        QCOMPARE(db.Eval(QStringLiteral("ora_xmltype('<a><b>1</b></a>')")), QStringLiteral("<a><b>1</b></a>"));
        QCOMPARE(db.Eval(QStringLiteral("ora_xmltype('<a>')")), QStringLiteral("ORA-31011: XML parsing failed"));
        // An empty blob is a value of length 0; if it were NULL, length would render as "<null>".
        QCOMPARE(db.Eval(QStringLiteral("length(ora_empty_blob())")), QStringLiteral("0"));
    }

    // The rows are inserted out of order and include a NULL in v, so ordering and NULL handling
    // both show in the results.
    void aggregates_and_analytics()
    {
        TFnDb db;
        db.Exec(QStringLiteral("CREATE TABLE t(g TEXT, v NUMERIC, d TEXT)"));
        db.Exec(QStringLiteral("INSERT INTO t VALUES ('a', 3, '2020-01-03 00:00:00'), ('a', 1, '2020-01-01 00:00:00'),"
                               " ('a', 2, NULL), ('b', 10, '2020-02-01 00:00:00'), ('b', NULL, NULL)"));
        // The arguments are the value, the separator, the sort key and the direction. Order comes
        // from the key, not from the scan: the rows arrive as 3, 1, 2.
        QCOMPARE(db.Query(QStringLiteral("SELECT ora_listagg(v, ',', v, 'ASC') FROM t WHERE g = 'a'")), QStringLiteral("1,2,3"));
        // The NULL in group b adds neither a value nor a separator.
        QCOMPARE(db.Query(QStringLiteral("SELECT ora_listagg(v, '; ', v, 'DESC') FROM t")), QStringLiteral("10; 3; 2; 1"));
        QCOMPARE(db.Query(QStringLiteral("SELECT ora_listagg(g, NULL) FROM t WHERE g = 'b'")), QStringLiteral("bb"));
        // With the NULL left out, the values are 1, 2, 3 and 10; for an even count the two middle
        // ones are averaged, giving 2.5.
        QCOMPARE(db.Query(QStringLiteral("SELECT ora_median(v) FROM t")), QStringLiteral("2.5"));
        QCOMPARE(db.Query(QStringLiteral("SELECT ora_median(v) FROM t WHERE g = 'a'")), QStringLiteral("2"));
        // For 1, 2, 3 the mean is 2 and the squared distances add up to 2. Divided by n - 1 = 2
        // that gives 1; ora_var_pop below divides by 3 instead.
        QCOMPARE(db.Query(QStringLiteral("SELECT ora_variance(v) FROM t WHERE g = 'a'")), QStringLiteral("1"));
        // Group b has just one value that isn't NULL, so n - 1 is 0. ora_variance answers 0 in
        // that case and ora_var_samp answers NULL.
        QCOMPARE(db.Query(QStringLiteral("SELECT ora_variance(v) FROM t WHERE g = 'b'")), QStringLiteral("0"));
        QCOMPARE(db.Query(QStringLiteral("SELECT ora_var_samp(v) FROM t WHERE g = 'b'")), QStringLiteral("<null>"));
        QCOMPARE(db.Query(QStringLiteral("SELECT ora_var_pop(v) FROM t WHERE g = 'a'")), QStringLiteral("0.666666666666667"));
        QCOMPARE(db.Query(QStringLiteral("SELECT ora_stddev(v) FROM t WHERE g = 'a'")), QStringLiteral("1"));
        QCOMPARE(db.Query(QStringLiteral("SELECT ora_stddev_pop(v) FROM t WHERE v IN (1, 3)")), QStringLiteral("1"));
        // Dates in their encoding order by text.
        QCOMPARE(db.Query(QStringLiteral("SELECT max(d) || '|' || min(d) FROM t")), QStringLiteral("2020-02-01 00:00:00|2020-01-01 00:00:00"));
        // KEEP: the value of the rows with the first / last sort key.
        QCOMPARE(db.Query(QStringLiteral("SELECT ora_keep('MAX', 1, g, v, 'ASC') FROM t")), QStringLiteral("a"));
        // The second argument picks the end of the order: 1 for the first key, 0 for the last. The
        // highest v is 10, which belongs to group b.
        QCOMPARE(db.Query(QStringLiteral("SELECT ora_keep('MIN', 0, g, v, 'ASC') FROM t")), QStringLiteral("b"));
        // Rows that tie on the sort key are aggregated together: the first g is 'a' on three rows,
        // and 3 + 1 + 2 = 6.
        QCOMPARE(db.Query(QStringLiteral("SELECT ora_keep('SUM', 1, v, g, 'ASC') FROM t")), QStringLiteral("6"));
        // RATIO_TO_REPORT carries its own window clause.
        const engine::TSqlCall ratio = engine::ResolveFunction(QStringLiteral("RATIO_TO_REPORT"), {engine::TOraType::Number()});
        // With this flag set the caller passes the window clause to Render as its second argument,
        // and must not append it after the rendered text.
        QVERIFY(ratio.EmbedsOver);
        // The shares are 1/6, 2/6 and 3/6. The expected text has far more digits than a double can
        // hold, so the division has to be done in decimal.
        QCOMPARE(db.Query(QStringLiteral("SELECT group_concat(x, '|') FROM (SELECT %1 AS x FROM t WHERE g = 'a' ORDER BY v)")
                              .arg(ratio.Render({QStringLiteral("v")}, QStringLiteral("OVER (PARTITION BY g)")))),
                 QStringLiteral("0.1666666666666666666666666666666666666667|0.3333333333333333333333333333333333333333|0.5"));
        // As analytic functions over a sliding frame.
        QCOMPARE(db.Query(QStringLiteral("SELECT group_concat(x, '|') FROM (SELECT ora_listagg(v, ',', v, 'ASC') OVER "
                                         "(ORDER BY v ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) AS x FROM t WHERE v IS NOT NULL ORDER BY v)")),
                 QStringLiteral("1|1,2|2,3|3,10"));
        // The frames are {1}, {1,2}, {2,3} and {3,10}. In SQLite an aggregate used with such a
        // frame must also be able to drop the row that leaves it, so this checks removal as well
        // as adding.
        QCOMPARE(db.Query(QStringLiteral("SELECT group_concat(x, '|') FROM (SELECT ora_median(v) OVER "
                                         "(ORDER BY v ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) AS x FROM t WHERE v IS NOT NULL ORDER BY v)")),
                 QStringLiteral("1|1.5|2.5|6.5"));
    }

    void listagg_overflow_is_an_error()
    {
        TFnDb db;
        db.Exec(QStringLiteral("CREATE TABLE t(v TEXT)"));
        // 500 values of ten characters with 499 commas make 5499 bytes, above the limit of 4000.
        db.Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                               "INSERT INTO t SELECT printf('%010d', i) FROM n"));
        QCOMPARE(db.Query(QStringLiteral("SELECT ora_listagg(v, ',') FROM t")),
                 QStringLiteral("ORA-01489: result of string concatenation is too long"));
        // ON OVERFLOW TRUNCATE keeps whole values: 362 values of 11 bytes, then ",...(138)".
        const QString truncated = db.Query(QStringLiteral("SELECT ora_listagg_overflow(v, ',', NULL, 1, v, 'ASC') FROM t"));
        // The kept part takes 362 * 11 = 3982 bytes and the ending "...(138)" another 8, which
        // makes 3990. One more value would give 4001. Everything is ASCII, so the character count
        // equals the byte count.
        QVERIFY(truncated.size() <= 4000);
        QVERIFY(truncated.startsWith(QLatin1String("0000000001,0000000002,")));
        QVERIFY2(truncated.endsWith(QLatin1String(",0000000362,...(138)")), qPrintable(truncated.right(40)));
        // Here the third argument replaces the dots, and 0 in the fourth switches the count off.
        QVERIFY(db.Query(QStringLiteral("SELECT ora_listagg_overflow(v, ',', '~', 0) FROM t")).endsWith(QLatin1String(",~")));
    }

    // The translator's view: resolve, render with operand SQL, run.
    void resolved_calls_run_data()
    {
        // The SQL for each row is produced right here, while the rows are filled; the test slot
        // only runs it.
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("expected");
        using engine::TOraType;
        using C = engine::TOraTypeCode;
        const TOraType num = TOraType::Number();
        const TOraType vc = TOraType::Varchar2(20);
        const TOraType ch = TOraType::Char(5);
        const TOraType date = TOraType::Simple(C::otDate);
        const TOraType ts = TOraType::Timestamp();
        // A default-constructed type, used for operands that are a bare NULL.
        const TOraType nul;
        // A call that fails to resolve has no SQL to render, so its error text is turned into a
        // string literal. Selecting that literal returns the text, and rows can expect an error
        // the same way whether it arises while resolving or while running.
        auto bin = [](const QString &op, const TOraType &l, const TOraType &r, const QString &a, const QString &b) {
            const engine::TSqlCall call = engine::ResolveBinaryOperator(op, l, r);
            return call.Ok() ? call.Render({a, b}) : QStringLiteral("'%1'").arg(call.ErrorText());
        };
        // No check for a failed resolve here, so use it only with type pairs that can be compared.
        auto cmp = [](const QString &op, const TOraType &l, const TOraType &r, const QString &a, const QString &b) {
            return engine::ResolveComparison(op, l, r).Render({a, b});
        };
        auto fn = [](const QString &name, const QList<TOraType> &types, const QStringList &ops) {
            const engine::TSqlCall call = engine::ResolveFunction(name, types);
            return call.Ok() ? call.Render(ops) : QStringLiteral("'%1'").arg(call.ErrorText());
        };
        // Takes a short tag, unlike AddRows, because the generated SQL would be unwieldy as a row
        // name.
        auto row = [](const char *tag, const QString &expr, const char *expected) {
            QTest::newRow(tag) << expr << QString::fromUtf8(expected);
        };
        row("7/2", bin(QStringLiteral("/"), num, num, QStringLiteral("7"), QStringLiteral("2")), "3.5");
        row("1/0", bin(QStringLiteral("/"), num, num, QStringLiteral("1"), QStringLiteral("0")), "ORA-01476: divisor is equal to zero");
        row("0.1+0.2", QStringLiteral("ora_to_char_num(%1)").arg(bin(QStringLiteral("+"), num, num, QStringLiteral("0.1"), QStringLiteral("0.2"))), ".3");
        row("'5'+1", bin(QStringLiteral("+"), vc, num, QStringLiteral("'5'"), QStringLiteral("1")), "6");
        // Text plus number resolves without trouble; the error comes from converting 'x' when the
        // statement runs.
        row("'x'+1", bin(QStringLiteral("+"), vc, num, QStringLiteral("'x'"), QStringLiteral("1")), "ORA-01722: invalid number");
        row("date+1", bin(QStringLiteral("+"), date, num, QStringLiteral("'2020-01-31 12:00:00'"), QStringLiteral("1")), "2020-02-01 12:00:00");
        row("1+date", bin(QStringLiteral("+"), num, date, QStringLiteral("1"), QStringLiteral("'2020-01-31 12:00:00'")), "2020-02-01 12:00:00");
        row("date-0.5", bin(QStringLiteral("-"), date, num, QStringLiteral("'2020-01-31 12:00:00'"), QStringLiteral("0.5")), "2020-01-31 00:00:00");
        row("date-date", bin(QStringLiteral("-"), date, date, QStringLiteral("'2020-03-01 00:00:00'"), QStringLiteral("'2020-02-01 00:00:00'")), "29");
        // Rejected from the types alone, so the two date values are never used.
        row("date+date", bin(QStringLiteral("+"), date, date, QStringLiteral("'2020-03-01 00:00:00'"), QStringLiteral("'2020-02-01 00:00:00'")),
            "ORA-00975: date + date not allowed");
        row("ts-ts", bin(QStringLiteral("-"), ts, ts, QStringLiteral("'2020-01-02 00:00:00.000000000'"), QStringLiteral("'2020-01-01 00:00:00.000000000'")),
            "+000000001 00:00:00.000000000");
        row("date+interval", bin(QStringLiteral("+"), date, TOraType::IntervalDS(), QStringLiteral("'2020-01-01 00:00:00'"),
                                 QStringLiteral("'+000000000 06:00:00.000000000'")),
            "2020-01-01 06:00:00");
        row("num||null", bin(QStringLiteral("||"), num, nul, QStringLiteral("0.5"), QStringLiteral("NULL")), ".5");
        row("vc||vc", bin(QStringLiteral("||"), vc, vc, QStringLiteral("NULL"), QStringLiteral("'b'")), "b");
        // Concatenation treats NULL as nothing, but two NULL operands still give NULL and not an
        // empty string.
        row("null||null", bin(QStringLiteral("||"), vc, vc, QStringLiteral("NULL"), QStringLiteral("NULL")), "<null>");
        row("vc||date", bin(QStringLiteral("||"), vc, date, QStringLiteral("'d='"), QStringLiteral("'2020-01-05 00:00:00'")), "d=05-JAN-20");
        row("num='27'", cmp(QStringLiteral("="), num, vc, QStringLiteral("27"), QStringLiteral("'27'")), "1");
        // The text side is converted to a number. Compared as text, '27' and '027.0' would differ.
        row("num='027.0'", cmp(QStringLiteral("="), num, vc, QStringLiteral("27"), QStringLiteral("'027.0'")), "1");
        row("date=string", cmp(QStringLiteral("="), date, vc, QStringLiteral("'2020-01-05 00:00:00'"), QStringLiteral("'05-JAN-20'")), "1");
        row("date<ts", cmp(QStringLiteral("<"), date, ts, QStringLiteral("'2020-01-05 00:00:00'"), QStringLiteral("'2020-01-05 00:00:00.500000000'")), "1");
        // The stored texts differ in length, so a date must be brought to the timestamp form
        // before the two can be equal.
        row("date=ts", cmp(QStringLiteral("="), date, ts, QStringLiteral("'2020-01-05 00:00:00'"), QStringLiteral("'2020-01-05 00:00:00.000000000'")), "1");
        row("char=char", cmp(QStringLiteral("="), ch, ch, QStringLiteral("'ab   '"), QStringLiteral("'ab'")), "1");
        // Blank padding is ignored only between two CHAR operands. Against a VARCHAR2 the trailing
        // blanks count, so the values differ.
        row("char!=vc", cmp(QStringLiteral("!="), ch, vc, QStringLiteral("'ab   '"), QStringLiteral("'ab'")), "1");
        // Comparing the stored text would give the wrong order for negative intervals, as
        // "-000000002" sorts after "-000000001".
        row("ds<ds", cmp(QStringLiteral("<"), TOraType::IntervalDS(), TOraType::IntervalDS(), QStringLiteral("'-000000002 00:00:00.000000000'"),
                         QStringLiteral("'-000000001 00:00:00.000000000'")),
            "1");
        row("decode match", fn(QStringLiteral("DECODE"), {num, num, vc, num, vc, vc}, {QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("'one'"), QStringLiteral("2"), QStringLiteral("'two'"), QStringLiteral("'other'")}), "two");
        // DECODE lets NULL match NULL, which an ordinary equality test in SQL wouldn't do.
        row("decode null=null", fn(QStringLiteral("DECODE"), {nul, nul, vc, vc}, {QStringLiteral("NULL"), QStringLiteral("NULL"), QStringLiteral("'null'"), QStringLiteral("'x'")}), "null");
        row("decode default", fn(QStringLiteral("DECODE"), {num, num, vc}, {QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("'one'")}), "<null>");
        // The first pair matches, so the default must not be evaluated: had it run, the row would
        // show the divide error instead of NULL.
        row("decode short-circuit", fn(QStringLiteral("DECODE"), {num, num, nul, num}, {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("NULL"), QStringLiteral("ora_div(1, 0)")}), "<null>");
        row("decode string search", fn(QStringLiteral("DECODE"), {num, vc, vc}, {QStringLiteral("27"), QStringLiteral("'27'"), QStringLiteral("'yes'")}), "yes");
        // The first result, a text, sets the type of the whole call, so the number chosen as
        // default comes out as ".5".
        row("decode number result as text", fn(QStringLiteral("DECODE"), {num, num, vc, num}, {QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("'a'"), QStringLiteral("0.5")}), ".5");
        row("nvl", fn(QStringLiteral("NVL"), {num, num}, {QStringLiteral("NULL"), QStringLiteral("3")}), "3");
        // The first argument fixes the type. The text replacement must become a number, and 'x'
        // can't.
        row("nvl number with string", fn(QStringLiteral("NVL"), {num, vc}, {QStringLiteral("NULL"), QStringLiteral("'x'")}), "ORA-01722: invalid number");
        row("nvl2", fn(QStringLiteral("NVL2"), {num, vc, vc}, {QStringLiteral("1"), QStringLiteral("'set'"), QStringLiteral("'unset'")}), "set");
        row("coalesce", fn(QStringLiteral("COALESCE"), {num, num, num}, {QStringLiteral("NULL"), QStringLiteral("NULL"), QStringLiteral("7")}), "7");
        row("nullif", fn(QStringLiteral("NULLIF"), {num, num}, {QStringLiteral("1"), QStringLiteral("1")}), "<null>");
        row("greatest num", fn(QStringLiteral("GREATEST"), {num, vc}, {QStringLiteral("9"), QStringLiteral("'10'")}), "10");
        // The text in first place makes the comparison textual, so '9' beats '10'; in the row
        // before, the number comes first and 10 wins.
        row("greatest text", fn(QStringLiteral("GREATEST"), {vc, num}, {QStringLiteral("'9'"), QStringLiteral("10")}), "9");
        // NULL = 1 is unknown, and LNNVL is true for conditions that are false or unknown.
        row("lnnvl", fn(QStringLiteral("LNNVL"), {nul}, {QStringLiteral("NULL = 1")}), "1");
        row("to_char date", fn(QStringLiteral("TO_CHAR"), {date, vc}, {QStringLiteral("'2020-01-05 00:00:00'"), QStringLiteral("'DD.MM.YYYY'")}), "05.01.2020");
        row("to_char number", fn(QStringLiteral("TO_CHAR"), {num}, {QStringLiteral("-0.5")}), "-.5");
        row("to_char interval", fn(QStringLiteral("TO_CHAR"), {TOraType::IntervalDS(9, 9)}, {QStringLiteral("ora_numtodsinterval(1.5, 'DAY')")}),
            "+000000001 12:00:00.000000000");
        // The declared leading precision of 2 controls the text form: the nine-digit stored year
        // prints as +01.
        row("interval||text", bin(QStringLiteral("||"), TOraType::IntervalYM(2), vc, QStringLiteral("'+000000001-02'"), QStringLiteral("'!'")), "+01-02!");
        row("trunc date", fn(QStringLiteral("TRUNC"), {date}, {QStringLiteral("'2020-01-05 13:00:00'")}), "2020-01-05 00:00:00");
        row("trunc number", fn(QStringLiteral("TRUNC"), {num, num}, {QStringLiteral("1.26"), QStringLiteral("1")}), "1.2");
        row("extract", fn(QStringLiteral("EXTRACT"), {vc, date}, {QStringLiteral("'MONTH'"), QStringLiteral("'2020-03-05 13:00:00'")}), "3");
        row("listagg", fn(QStringLiteral("LISTAGG"), {vc, vc}, {QStringLiteral("'a'"), QStringLiteral("','")}), "a");
        // The column name contains %1, the same marker that QString::arg replaces. It has to come
        // back unchanged in the message, with the operand placed only where it belongs.
        row("percent in column name", [] {
            return engine::ResolveStore(engine::TOraType::Varchar2(1), QStringLiteral("\"T\".\"A%1\""), engine::TOraType::Varchar2())
                .Render({QStringLiteral("'xy'")});
        }(), "ORA-12899: value too large for column \"T\".\"A%1\" (actual: 2, maximum: 1)");
        row("unary minus text", [] { return engine::ResolveUnaryOperator(QStringLiteral("-"), engine::TOraType::Varchar2()).Render({QStringLiteral("'2.5'")}); }(), "-2.5");
        row("unary minus interval", [] {
            return engine::ResolveUnaryOperator(QStringLiteral("-"), engine::TOraType::IntervalYM()).Render({QStringLiteral("'+000000001-02'")});
        }(), "-000000001-02");
        row("implicit text to date", [&] { return engine::ResolveImplicitConversion(vc, date).Render({QStringLiteral("'05-JAN-20'")}); }(),
            "2020-01-05 00:00:00");
        row("implicit date to text", [&] { return engine::ResolveImplicitConversion(date, vc).Render({QStringLiteral("'2020-01-05 00:00:00'")}); }(),
            "05-JAN-20");
        // The last three rows fail while resolving: unknown name, wrong argument count, wrong
        // argument type.
        row("unknown", fn(QStringLiteral("NO_SUCH_FN"), {}, {}), "ORA-00904: \"NO_SUCH_FN\": invalid identifier");
        row("arg count", fn(QStringLiteral("SUBSTR"), {vc}, {QStringLiteral("'a'")}), "ORA-00909: invalid number of arguments");
        row("bad type", fn(QStringLiteral("ADD_MONTHS"), {num, num}, {QStringLiteral("1"), QStringLiteral("1")}), "ORA-00932: inconsistent datatypes: expected DATE got NUMBER");
    }
    void resolved_calls_run()
    {
        QFETCH(QString, expr);
        QFETCH(QString, expected);
        TFnDb db;
        QCOMPARE(db.Eval(expr), expected);
    }

    // Needs no connection, as it looks only at classification and at resolved types. Names are
    // accepted in either case.
    void function_classes()
    {
        QVERIFY(engine::IsAggregateFunction(QStringLiteral("listagg")));
        QVERIFY(engine::IsAggregateFunction(QStringLiteral("MEDIAN")));
        QVERIFY(!engine::IsAggregateFunction(QStringLiteral("NVL")));
        QVERIFY(engine::IsNiladicFunction(QStringLiteral("sysdate")));
        QVERIFY(engine::IsNiladicFunction(QStringLiteral("USER")));
        // SYS_GUID isn't in the group that SYSDATE and USER belong to, though it too takes no
        // arguments.
        QVERIFY(!engine::IsNiladicFunction(QStringLiteral("SYS_GUID")));
        const engine::TSqlCall conv = engine::ResolveImplicitConversion(engine::TOraType::Number(), engine::TOraType::Simple(engine::TOraTypeCode::otDate));
        QCOMPARE(conv.ErrorText(), QStringLiteral("ORA-00932: inconsistent datatypes: expected DATE got NUMBER"));
        // The result type keeps the source's length of 30 and its character semantics, whatever
        // the requested substring.
        QCOMPARE(engine::ResolveFunction(QStringLiteral("SUBSTR"), {engine::TOraType::Varchar2(30, true), engine::TOraType::Number()}).ResultType,
                 engine::TOraType::Varchar2(30, true));
        QCOMPARE(engine::ResolveFunction(QStringLiteral("SYSTIMESTAMP"), {}).ResultType, engine::TOraType::TimestampTZ(6));
        // Timestamp minus date is an interval, whereas date minus date gives a plain number of
        // days.
        QCOMPARE(engine::ResolveBinaryOperator(QStringLiteral("-"), engine::TOraType::Timestamp(), engine::TOraType::Simple(engine::TOraTypeCode::otDate))
                     .ResultType.Code,
                 engine::TOraTypeCode::otIntervalDS);
    }

    void store_coercion_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("expected");
        using engine::TOraType;
        using C = engine::TOraTypeCode;
        // Already quoted and qualified, as ResolveStore puts this text into its message as it
        // stands.
        const QString col = QStringLiteral("\"DEMO\".\"T\".\"C\"");
        // Renders the conversion that a value goes through on its way into a column. As in the
        // other table, a resolve error becomes a literal that the row can expect.
        auto store = [&](const TOraType &column, const TOraType &value, const QString &operand) {
            const engine::TSqlCall call = engine::ResolveStore(column, col, value);
            return call.Ok() ? call.Render({operand}) : QStringLiteral("'%1'").arg(call.ErrorText());
        };
        auto row = [](const char *tag, const QString &expr, const char *expected) {
            QTest::newRow(tag) << expr << QString::fromUtf8(expected);
        };
        // Default-constructed, like the type used for NULL operands in the table above; text and
        // blob literals are both stored through it.
        const TOraType vc;
        row("number(5,2) rounds", store(TOraType::Number(5, 2), TOraType::Number(), QStringLiteral("123.456")), "123.46");
        row("number(5,2) too big", store(TOraType::Number(5, 2), TOraType::Number(), QStringLiteral("1234.5")),
            "ORA-01438: value larger than specified precision allowed for this column");
        // In binary 0.1 + 0.2 is 0.30000000000000004. The comparison runs inside SQL, so it holds
        // only if the stored value is exactly the double 0.3.
        row("number(5,2) drops binary noise", QStringLiteral("%1 = 0.3").arg(store(TOraType::Number(5, 2), TOraType::Number(), QStringLiteral("0.1 + 0.2"))), "1");
        row("number(5,2) decimal tie", store(TOraType::Number(5, 2), TOraType::Number(), QStringLiteral("2.675")), "2.68");
        // Precision 5 with scale 2 leaves three digits before the point, so 1000 is too large even
        // though it has fewer than five digits.
        row("number(5,2) integer too big", store(TOraType::Number(5, 2), TOraType::Number(), QStringLiteral("1000")),
            "ORA-01438: value larger than specified precision allowed for this column");
        row("number(3) rounds to integer", store(TOraType::Number(3, 0), TOraType::Number(), QStringLiteral("999.4")), "999");
        // Rounding comes before the precision check: 999.5 becomes 1000, which no longer fits
        // three digits, while 999.4 fits as 999.
        row("number(3) rounding overflows", store(TOraType::Number(3, 0), TOraType::Number(), QStringLiteral("999.5")),
            "ORA-01438: value larger than specified precision allowed for this column");
        // A negative scale rounds to the left of the point, here to hundreds.
        row("number(*,-2)", store(TOraType::Number(5, -2), TOraType::Number(), QStringLiteral("12345")), "12300");
        row("number from text", store(TOraType::Number(), TOraType::Varchar2(), QStringLiteral("' 42 '")), "42");
        row("number from bad text", store(TOraType::Number(), TOraType::Varchar2(), QStringLiteral("'4x'")), "ORA-01722: invalid number");
        row("integer exact", store(TOraType::Integer(), TOraType::Number(), QStringLiteral("123456789012345678")), "123456789012345678");
        row("varchar2 fits", store(TOraType::Varchar2(3), vc, QStringLiteral("'abc'")), "abc");
        row("varchar2 too long", store(TOraType::Varchar2(3), vc, QStringLiteral("'abcd'")),
            "ORA-12899: value too large for column \"DEMO\".\"T\".\"C\" (actual: 4, maximum: 3)");
        // Length counts UTF-8 bytes by default, and ä takes two, so three letters measure 4. The
        // next row sets the character flag and the same text fits.
        row("varchar2 byte semantics", store(TOraType::Varchar2(3), vc, QStringLiteral("'äbc'")),
            "ORA-12899: value too large for column \"DEMO\".\"T\".\"C\" (actual: 4, maximum: 3)");
        row("varchar2 char semantics", store(TOraType::Varchar2(3, true), vc, QStringLiteral("'äbc'")), "äbc");
        row("char padded", store(TOraType::Char(5), vc, QStringLiteral("'ab'")), "ab   ");
        // An empty string is stored as NULL.
        row("empty is null", store(TOraType::Varchar2(3), vc, QStringLiteral("''")), "<null>");
        row("number into varchar2", store(TOraType::Varchar2(10), TOraType::Number(), QStringLiteral("0.5")), ".5");
        row("date from nls text", store(TOraType::Simple(C::otDate), TOraType::Varchar2(), QStringLiteral("'05-JAN-20'")), "2020-01-05 00:00:00");
        row("date from number", store(TOraType::Simple(C::otDate), TOraType::Number(), QStringLiteral("1")),
            "ORA-00932: inconsistent datatypes: expected DATE got NUMBER");
        row("date from bad text", store(TOraType::Simple(C::otDate), TOraType::Varchar2(), QStringLiteral("'05-XYZ-20'")), "ORA-01843: not a valid month");
        row("timestamp(3) rounds", store(TOraType::Timestamp(3), vc, QStringLiteral("'2020-01-05 10:00:00.123456789'")), "2020-01-05 10:00:00.123000000");
        row("timestamp from date", store(TOraType::Timestamp(6), TOraType::Simple(C::otDate), QStringLiteral("'2020-01-05 10:00:00'")),
            "2020-01-05 10:00:00.000000000");
        row("raw from hex", store(TOraType::Raw(2), vc, QStringLiteral("'0AFF'")), "0AFF");
        row("raw too long", store(TOraType::Raw(2), vc, QStringLiteral("X'010203'")),
            "ORA-12899: value too large for column \"DEMO\".\"T\".\"C\" (actual: 3, maximum: 2)");
        row("interval ds", store(TOraType::IntervalDS(2, 6), vc, QStringLiteral("'1 02:03:04'")), "+000000001 02:03:04.000000000");
        // A leading precision of 2 allows at most 99 days.
        row("interval leading precision", store(TOraType::IntervalDS(2, 6), vc, QStringLiteral("'100 00:00:00'")),
            "ORA-01873: the leading precision of the interval is too small");
        row("cast number(4,1)", [] {
            return engine::ResolveCast(engine::TOraType::Number(), engine::TOraType::Number(4, 1)).Render({QStringLiteral("12.345")});
        }(), "12.3");
        // A cast that doesn't fit reports a different error from a store: 12.5 needs four
        // characters and the target has two.
        row("cast to varchar2 too short", [] {
            return engine::ResolveCast(engine::TOraType::Number(), engine::TOraType::Varchar2(2)).Render({QStringLiteral("12.5")});
        }(), "ORA-25137: Data value out of range");
        row("cast date to varchar2", [] {
            return engine::ResolveCast(engine::TOraType::Simple(engine::TOraTypeCode::otDate), engine::TOraType::Varchar2(20))
                .Render({QStringLiteral("'2020-01-05 10:00:00'")});
        }(), "05-JAN-20");
        row("cast text to date", [] {
            return engine::ResolveCast(engine::TOraType::Varchar2(20), engine::TOraType::Simple(engine::TOraTypeCode::otDate))
                .Render({QStringLiteral("'05-JAN-2020'")});
        }(), "2020-01-05 00:00:00");
    }
    void store_coercion()
    {
        QFETCH(QString, expr);
        QFETCH(QString, expected);
        TFnDb db;
        QCOMPARE(db.Eval(expr), expected);
    }

    // The format is an argument like any other, so it may differ from row to row and from run to
    // run. A parsed format kept from an earlier call must not be applied to a different one.
    void format_models_follow_their_argument()
    {
        TFnDb db;
        db.Exec(QStringLiteral("CREATE TABLE f(v NUMERIC, fmt TEXT)"));
        db.Exec(QStringLiteral("INSERT INTO f VALUES (1, '000'), (2, 'FM9.90'), (3, '$9')"));
        QCOMPARE(db.Query(QStringLiteral("SELECT group_concat(ora_to_char_num(v, fmt), '|') FROM f")), QStringLiteral(" 001|2.00| $3"));
        // A bound format changes between executions of one statement.
        sqlite3 *raw = nullptr;
        // Opens its own handle because TFnDb keeps its connection private and a prepared statement
        // has to be held across runs here.
        sqlite3_open(":memory:", &raw);
        engine::TSqlFunctionContext context;
        QVERIFY(engine::RegisterOraFunctions(raw, &context));
        sqlite3_stmt *stmt = nullptr;
        QCOMPARE(sqlite3_prepare_v2(raw, "SELECT ora_to_char_num(5, ?1)", -1, &stmt, nullptr), SQLITE_OK);
        QStringList results;
        for (const char *fmt : {"000", "FM9.0"}) {
            // SQLITE_STATIC tells SQLite not to copy the text, which is fine for string literals
            // as they live for the whole program.
            sqlite3_bind_text(stmt, 1, fmt, -1, SQLITE_STATIC);
            QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
            results << TFnDb::Render(stmt, 0);
            // Must come after Render, which needs the current row, and before the next bind, which
            // SQLite refuses on a statement that is still running.
            sqlite3_reset(stmt);
        }
        // Order matters: the statement goes first, then the connection, and the context it was
        // registered with is still in scope.
        sqlite3_finalize(stmt);
        sqlite3_close(raw);
        QCOMPARE(results, QStringList({QStringLiteral(" 005"), QStringLiteral("5.0")}));
    }

    // Changes settings on an open connection and expects the very next call to use them, so
    // defaults must not be copied at registration.
    void nls_changes_apply_at_once()
    {
        TFnDb db;
        QVERIFY(db.Context.Nls.Set(QStringLiteral("NLS_DATE_FORMAT"), QStringLiteral("'YYYY/MM/DD'")));
        // The NULL format selects the session default. The next line parses with the same default,
        // so output and input are both covered.
        QCOMPARE(db.Eval(QStringLiteral("ora_to_char_dt('2020-01-05 00:00:00', NULL, 9)")), QStringLiteral("2020/01/05"));
        QCOMPARE(db.Eval(QStringLiteral("ora_to_date('2021/02/03')")), QStringLiteral("2021-02-03 00:00:00"));
        // The setting's name is accepted in lower case too, and the value comes with its SQL
        // quotes. The first character becomes the decimal sign, both when printing and when
        // reading.
        QVERIFY(db.Context.Nls.Set(QStringLiteral("nls_numeric_characters"), QStringLiteral("',.'")));
        QCOMPARE(db.Eval(QStringLiteral("ora_to_char_num(1.5)")), QStringLiteral("1,5"));
        QCOMPARE(db.Eval(QStringLiteral("ora_to_number('2,5')")), QStringLiteral("2.5"));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the generated moc code has to be included
// below it, where the full class is visible.
BRENVO_TEST(tst_SqlFunctions)
#include "tst_SqlFunctions.moc"
