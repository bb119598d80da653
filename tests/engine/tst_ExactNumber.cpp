/*
 * Checks that the engine computes, stores, compares and converts NUMBER values in exact decimal
 * digits, where binary doubles would round them. The checks start with the decimal type alone and
 * go on through SQL expressions, aggregates, index keys, column precision, PL/SQL, infinities and
 * binds to the conversion of an older database file. Most cases are table driven: a method ending
 * in _data fills rows of named columns, and the slot of the same name fetches one row at a time
 * and compares text. Qt Test runs init and cleanup around each row, so a row starts on a fresh
 * in-memory database and creates the tables it needs.
 */
#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include "engine/Engine.h"
#include "engine/types/Decimal.h"
#include "engine/types/OraError.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include <sqlite3.h>

using namespace engine;
using namespace enginetest;

namespace {

// Turns the outcome of a statement into a number that QCOMPARE can check: the code of the
// EEngineError thrown, or 0 when the statement ran. An exception outside that type passes through
// to the caller, and so does not look like success.
int ErrorOf(TSession &session, const QString &sql)
{
    try {
        session.Execute(sql);
    } catch (const EEngineError &e) {
        return e.Code();
    }
    return 0;
}

// The text of every stored value of a column, with its SQLite storage class.
QStringList StoredForms(const QString &path, const QString &sql)
{
    // Reads through SQLite itself and not through the engine, to see the form in which a value
    // lies in the file. The storage class appears only when the query asks for it, as with
    // typeof(v), because the loop reads column 0 and nothing else.
    sqlite3 *db = nullptr;
    QStringList out;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite normally hands back a handle even when opening fails, and it has to be closed as
        // well. Closing a null handle does nothing, so this holds in both cases.
        sqlite3_close(db);
        return {QStringLiteral("cannot open")};
    }
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        }
    } else {
        // A statement that does not prepare puts SQLite's message into the result, so the caller's
        // comparison fails and shows the reason instead of an empty list.
        out << QString::fromUtf8(sqlite3_errmsg(db));
    }
    // The statement goes before the connection, since sqlite3_close refuses to close while a
    // statement is still open. After a failed prepare stmt is null, and finalizing null does
    // nothing.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

} // namespace

class tst_ExactNumber : public QObject {
    Q_OBJECT

    std::shared_ptr<TDatabase> FDb;
    // Declared after FDb, so it would also be destroyed before it; cleanup keeps the same order
    // explicitly.
    std::unique_ptr<TSession> FSession;

private slots:
    // Runs before each test and each data row. Rows rely on this: they create tables under the
    // same name again and again, and would fail on the second one if the database were shared.
    void init()
    {
        FDb = TDatabase::OpenMemory();
        FSession = DemoSession(FDb);
    }
    void cleanup()
    {
        // The session is released first because it was made on the database that FDb holds.
        FSession.reset();
        FDb.reset();
    }

    // The decimal type on its own: Oracle's 39 or 40 digits, rounding half away from zero.
    void decimal_arithmetic_data()
    {
        // The column types must match the QFETCH types in decimal_arithmetic exactly. This is why
        // the operator is given as a QChar, while plain literals are turned into QString by the
        // row stream.
        QTest::addColumn<QString>("a");
        QTest::addColumn<QChar>("op");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tenths add up") << "0.1" << QChar('+') << "0.2" << "0.3";
        // 38 nines plus 1 is 10 to the 38th, a number of 39 digits, so the carry has to lengthen
        // the coefficient.
        QTest::newRow("carry over 38 digits") << "99999999999999999999999999999999999999" << QChar('+') << "1"
                                              << "100000000000000000000000000000000000000";
        // The addends lie 140 decimal places apart, far more than the digits kept, so the sum is
        // 1e40 unchanged, written out as a 1 and 40 zeros.
        QTest::newRow("tiny addend is rounded away") << "1e40" << QChar('+') << "1e-100" << "10000000000000000000000000000000000000000";
        QTest::newRow("sign change") << "0.5" << QChar('-') << "12345678901234567890.5" << "-12345678901234567890";
        // (10^20 - 1) squared is 10^40 - 2 * 10^20 + 1, which has exactly 40 digits. The final 1
        // is lost if even one digit is dropped.
        QTest::newRow("exact product") << "99999999999999999999" << QChar('*') << "99999999999999999999"
                                       << "9999999999999999999800000000000000000001";
        // Each factor has 19 decimals, so the product has 38 decimals and 2 whole digits, 40 in
        // all, and must come back without rounding.
        QTest::newRow("40-digit product") << "3.3333333333333333333" << QChar('*') << "3.3333333333333333333"
                                         << "11.11111111111111111088888888888888888889";
        // Digits are dropped in pairs counted from the decimal point. The 41 digits are a lone
        // leading 1 and 20 pairs; the last pair, 05, goes, and as it is less than half of 100 the
        // number rounds down to end in 8900 with 39 digits kept.
        QTest::newRow("41 digits rounded to 39") << "12345678901234567890123456789012345678905" << QChar('+') << "0"
                                                 << "12345678901234567890123456789012345678900";
        QTest::newRow("one third") << "1" << QChar('/') << "3" << "0.3333333333333333333333333333333333333333";
        QTest::newRow("two thirds round up") << "2" << QChar('/') << "3" << "0.6666666666666666666666666666666666666667";
        // The 3 before the point takes up a pair by itself, which leaves 38 decimals and 39
        // digits. One third above starts with the full pair 33 and therefore gets 40.
        QTest::newRow("ten thirds: 39 digits") << "10" << QChar('/') << "3" << "3.33333333333333333333333333333333333333";
        // The zeros after the point do not count as digits: 22 of them come first, then the 40
        // digits from 81 to 05.
        QTest::newRow("big divisor") << "1" << QChar('/') << "12345678901234567890123" << "0.00000000000000000000008100000072900000663390305736125449522205";
        QTest::newRow("negative quotient") << "-7" << QChar('/') << "0.002" << "-3500";
        // The whole part leaves 1 when divided by 7, so with the half the remainder is 1.5, and it
        // takes the minus from the dividend, not from the positive divisor.
        QTest::newRow("mod keeps the dividend's sign") << "-12345678901234567890.5" << QChar('%') << "7" << "-1.5";
    }
    void decimal_arithmetic()
    {
        QFETCH(QString, a);
        QFETCH(QChar, op);
        QFETCH(QString, b);
        QFETCH(QString, expected);
        TDecimal x;
        TDecimal y;
        QVERIFY(TDecimal::Parse(a, &x));
        QVERIFY(TDecimal::Parse(b, &y));
        TDecimal r;
        // The rows use five operators; the default arm takes '%', so a new operator needs its own
        // case or it would be computed as a remainder.
        switch (op.toLatin1()) {
        case '+': r = TDecimal::Add(x, y); break;
        case '-': r = TDecimal::Sub(x, y); break;
        case '*': r = TDecimal::Mul(x, y); break;
        case '/': r = TDecimal::Div(x, y); break;
        default: r = TDecimal::Mod(x, y); break;
        }
        QCOMPARE(r.ToText(), expected);
        // The text must carry the whole value: reading it back has to give a number that compares
        // equal, so a digit lost in ToText or Parse shows up here even if the expected text
        // matched.
        TDecimal back;
        QVERIFY(TDecimal::Parse(r.ToText(), &back));
        QCOMPARE(TDecimal::Compare(back, r), 0);
    }

    // Covers both ends of the range and malformed text. The three outcomes differ: too large
    // throws ORA-01426, too small becomes zero while Parse still succeeds, and text that is no
    // number makes Parse return false.
    void decimal_limits()
    {
        TDecimal x;
        QVERIFY(TDecimal::Parse(QStringLiteral("9.99e125"), &x));
        QVERIFY(!x.IsZero());
        bool overflow = false;
        try {
            // 9.99e125 is within the range, and ten times that, 9.99e126, is beyond it. The flag
            // stays false if nothing is thrown or if the code is another one, so both cases fail
            // the check below.
            TDecimal::Mul(x, TDecimal::FromInt(10));
        } catch (const EOraError &e) {
            overflow = e.Code() == 1426;
        }
        QVERIFY(overflow);
        QVERIFY(TDecimal::Parse(QStringLiteral("1e-131"), &x));
        QVERIFY(x.IsZero());
        QVERIFY(!TDecimal::Parse(QStringLiteral("1.2.3"), &x));
        QVERIFY(!TDecimal::Parse(QStringLiteral("1e"), &x));
        // a double read to 15 digits, fast and general paths alike
        for (const double d : {0.1, 1234.56, 0.00001234, 99999999999999.9, 1e-20, 3e30, -2.675}) {
            // The fast conversion may decline a value by returning false; then only the general
            // path is checked for it. When it accepts, both paths must give equal decimals.
            int64_t coef = 0;
            int exp = 0;
            const TDecimal general = TDecimal::FromDouble(d, 15);
            if (DecimalOfDoubleFast(d, &coef, &exp)) {
                // FromParts takes the sign and an unsigned magnitude apart, so a negative coef is
                // passed as true and its negation.
                QCOMPARE(TDecimal::Compare(TDecimal::FromParts(coef < 0, quint64(coef < 0 ? -coef : coef), exp), general), 0);
            }
            // The listed doubles are written with at most 15 significant digits, so cutting them
            // to 15 digits loses nothing and the way back gives the same double.
            QCOMPARE(general.ToDouble(), d);
        }
    }

    // Each row: statements run first, then a query whose rows are compared.
    void oracle_values_data()
    {
        // In the expected text the columns of a row are joined by '|' and the rows by a line feed.
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        QTest::newRow("29 digits into NUMBER(38)")
            << QStringList{"create table n38 (v number(38))", "insert into n38 values (12345678901234567890123456789)"}
            << "select v, to_char(v) from n38" << "12345678901234567890123456789|12345678901234567890123456789";
        QTest::newRow("20 digits into NUMBER(20,2)")
            << QStringList{"create table n20 (v number(20,2))", "insert into n20 values (123456789012345678.91)"}
            << "select v from n20" << "123456789012345678.91";
        // The two 29-digit keys differ by one in the last digit. As doubles they would be the same
        // number and the count would be 1.
        QTest::newRow("a key one below finds nothing")
            << QStringList{"create table k29 (id number(38) primary key)", "insert into k29 values (12345678901234567890123456789)"}
            << "select count(*) from k29 where id = 12345678901234567890123456788" << "0";
        // In binary, adding 0.1 ten times gives 0.9999999999999999, so the CASE would answer
        // false; exact tenths reach 1.
        QTest::newRow("ten tenths sum to one")
            << QStringList{"create table tenths (v number(12,2))",
                           "insert into tenths select 0.1 from dual connect by level <= 10"}
            << "select sum(v), case when sum(v) = 1 then 'true' else 'false' end from tenths" << "1|true";
        QTest::newRow("big plus one") << QStringList{} << "select 12345678901234567890.5 + 1 from dual" << "12345678901234567891.5";
        // The same value appears in two text forms: a fetched number keeps the 0 before the point,
        // while TO_CHAR drops it.
        QTest::newRow("one third") << QStringList{} << "select 1/3, to_char(1/3) from dual"
                                   << "0.3333333333333333333333333333333333333333|.3333333333333333333333333333333333333333";
        // The default maximum lies past the 64-bit integer range, so it must reach the view as a
        // decimal.
        QTest::newRow("sequence default maximum")
            << QStringList{"create sequence sq"} << "select max_value from user_sequences where sequence_name = 'SQ'"
            << "9999999999999999999999999999";
    }
    void oracle_values()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, query);
        QFETCH(QString, expected);
        // The setup has to succeed before the query counts; otherwise a failed CREATE or INSERT
        // would show up as a puzzling difference in the rows. An empty list leaves the query to
        // run alone.
        QCOMPARE(RunAll(*FSession, setup), 0);
        QCOMPARE(QueryText(*FSession, query), expected);
    }

    // Every operator on decimals, with NULLs; the text is TO_CHAR's.
    void operators_data()
    {
        // The expressions are wrapped in TO_CHAR by operators(), so fractions are expected without
        // a leading 0, and a NULL result is expected as empty text.
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("expected");
        QTest::newRow("add") << "0.1 + 0.2" << ".3";
        // The first operand is the largest signed 64-bit integer, so adding 1 has to leave integer
        // arithmetic and go on as a decimal instead of wrapping round.
        QTest::newRow("add past 64 bits") << "9223372036854775807 + 1" << "9223372036854775808";
        QTest::newRow("subtract") << "12345678901234567890.5 - 0.5" << "12345678901234567890";
        QTest::newRow("multiply") << "1.1 * 1.1" << "1.21";
        // 2^32 times 2^32 is 2^64, one more than even an unsigned 64-bit integer holds.
        QTest::newRow("multiply past 64 bits") << "4294967296 * 4294967296" << "18446744073709551616";
        QTest::newRow("divide") << "2 / 3" << ".6666666666666666666666666666666666666667";
        QTest::newRow("divide exactly") << "1 / 8" << ".125";
        QTest::newRow("negate") << "-(-12345678901234567890.25)" << "12345678901234567890.25";
        QTest::newRow("null plus") << "null + 0.1" << "";
        QTest::newRow("times null") << "0.1 * null" << "";
        QTest::newRow("null divided") << "null / 0.5" << "";
        QTest::newRow("power exact") << "power(2, 100)" << "1267650600228229401496703205376";
        QTest::newRow("power negative") << "power(2, -3)" << ".125";
        QTest::newRow("mod") << "mod(12345678901234567890.5, 7)" << "1.5";
        // Both signs are tested because rounding half away from zero moves -2.5 down to -3 and 2.5
        // up to 3; rounding half up would give -2 for the first.
        QTest::newRow("round half away") << "round(-2.5) || ' ' || round(2.5)" << "-3 3";
        // The literal has 21 decimals and the last one is a 5, so rounding to 20 turns the ending
        // 890 into 891.
        QTest::newRow("round to scale") << "round(1234567890.123456789012345678905, 20)" << "1234567890.12345678901234567891";
        QTest::newRow("trunc") << "trunc(12345678901234567890.99)" << "12345678901234567890";
        // The fraction is 1e-25, which a double beside 1 cannot hold; ceil would then see exactly
        // 1 and answer 1.
        QTest::newRow("ceil") << "ceil(1.0000000000000000000000001)" << "2";
        QTest::newRow("floor") << "floor(-0.5)" << "-1";
        QTest::newRow("abs") << "abs(-12345678901234567890.5)" << "12345678901234567890.5";
        QTest::newRow("greatest") << "greatest(12345678901234567890.5, 12345678901234567890.25)" << "12345678901234567890.5";
        QTest::newRow("text converts exactly") << "'12345678901234567890.5' + 0" << "12345678901234567890.5";
        QTest::newRow("to_number") << "to_number('-0.000000000000000000001') * 3" << "-.000000000000000000003";
        // Doubles of this size lie 2048 apart, so the two literals would be equal in binary and
        // the comparison false.
        QTest::newRow("compare wide") << "case when 12345678901234567890.5 > 12345678901234567890 then 1 else 0 end" << "1";
        QTest::newRow("compare wide with small") << "case when 0.12345678901234567890123 < 1 then 1 else 0 end" << "1";
    }
    void operators()
    {
        QFETCH(QString, expr);
        QFETCH(QString, expected);
        QCOMPARE(QueryText(*FSession, QStringLiteral("select to_char(%1) from dual").arg(expr)), expected);
    }

    void division_by_zero_fails()
    {
        // The two failures have their own codes: a zero divisor gives 1476, and a product of
        // 1e200, beyond the range, gives 1426.
        QCOMPARE(ErrorOf(*FSession, QStringLiteral("select 0.5 / 0 from dual")), 1476);
        QCOMPARE(ErrorOf(*FSession, QStringLiteral("select 1e100 * 1e100 from dual")), 1426);
    }

    // SUM, AVG, MIN, MAX, plain and analytic, over decimals with NULLs.
    void aggregates_data()
    {
        // The expected values follow from the eight rows that aggregates() inserts. Row 5 is NULL,
        // and rows 3 and 4 are equal numbers of opposite sign that cancel.
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sum") << "select to_char(sum(v)) from agg" << "1.2500000000000000000000000001";
        // The sum is divided by 7, the number of values that are not NULL: 1.25 / 7 is about
        // 0.17857. Counting the NULL row would give 0.15625.
        QTest::newRow("avg") << "select to_char(avg(v)) from agg" << ".1785714285714285714285714285857142857143";
        // 0.1 + 0.1 - 12345678901234567890.5 is -12345678901234567890.3, and a third of that is
        // -4115226300411522630.1 exactly.
        QTest::newRow("avg of three") << "select to_char(avg(v)) from agg where id in (1, 2, 3)" << "-4115226300411522630.1";
        QTest::newRow("min") << "select to_char(min(v)) from agg" << "-12345678901234567890.5";
        QTest::newRow("max") << "select to_char(max(v)) from agg" << "12345678901234567890.5";
        // With NULLs alone, SUM, AVG, MIN and MAX give NULL, which leaves four empty fields before
        // the 0 from COUNT.
        QTest::newRow("all null") << "select sum(v), avg(v), min(v), max(v), count(v) from agg where v is null" << "||||0";
        QTest::newRow("grouped") << "select g, to_char(sum(v)) from agg group by g order by g" << "1|1.0000000000000000000000000001\n2|.25";
        // Each window holds the current row and the one before it. Row 4 sums to 0 because it
        // cancels row 3, row 5 is NULL and shows row 4's value alone, and row 6 shows its own
        // value because row 5 adds nothing.
        QTest::newRow("running sum") << "select to_char(sum(v) over (order by id rows between 1 preceding and current row)) from agg order by id"
                                     << ".1\n.2\n-12345678901234567890.4\n0\n12345678901234567890.5\n.8000000000000000000000000001\n.9500000000000000000000000001\n.25";
        // The filter on id stands outside the inline view. Inside, it would be applied before the
        // analytic functions, and they would see a single row.
        QTest::newRow("analytic avg and max") << "select a, m from (select id, to_char(avg(v) over ()) a, "
                                                 "to_char(max(v) over (partition by g)) m from agg) where id = 1"
                                             << ".1785714285714285714285714285857142857143|12345678901234567890.5";
        // 0.1 divided by a sum slightly above 1.25 is slightly below 0.08: the excess of 1e-28
        // lowers the result by 6.4e-30, which gives the ending 936.
        QTest::newRow("ratio") << "select to_char(r) from (select id, ratio_to_report(v) over () r from agg) where id = 1"
                               << ".0799999999999999999999999999936";
    }
    void aggregates()
    {
        QFETCH(QString, query);
        QFETCH(QString, expected);
        // In id order rows 3 and 4 cancel before row 6 adds its 28 decimals. Were a 20-digit whole
        // part still in the running sum at that point, the exact sum would need 48 digits, more
        // than the type keeps, so the order of these rows matters to the expected sums.
        QCOMPARE(RunAll(*FSession, {QStringLiteral("create table agg (id number, g number, v number)"),
                                    QStringLiteral("insert into agg values (1, 1, 0.1)"),
                                    QStringLiteral("insert into agg values (2, 1, 0.1)"),
                                    QStringLiteral("insert into agg values (3, 1, -12345678901234567890.5)"),
                                    QStringLiteral("insert into agg values (4, 1, 12345678901234567890.5)"),
                                    QStringLiteral("insert into agg values (5, 1, null)"),
                                    QStringLiteral("insert into agg values (6, 1, 0.8000000000000000000000000001)"),
                                    QStringLiteral("insert into agg values (7, 2, 0.15)"),
                                    QStringLiteral("insert into agg values (8, 2, 0.1)")}),
                 0);
        QCOMPARE(QueryText(*FSession, query), expected);
    }

    // 38-digit keys in a unique index: order, equality, and an integer key equal to a decimal one.
    void wide_keys_in_a_unique_index()
    {
        // The keys mix small integers, fractions and numbers past 64 bits of both signs, so the
        // index has to order them by value whatever form they are stored in. Two of them differ
        // only in the last of 38 digits.
        QCOMPARE(RunAll(*FSession, {QStringLiteral("create table wk (id number primary key, tag varchar2(10))"),
                                    QStringLiteral("insert into wk values (12345678901234567890123456789012345678, 'big')"),
                                    QStringLiteral("insert into wk values (12345678901234567890123456789012345677, 'big-1')"),
                                    QStringLiteral("insert into wk values (-12345678901234567890123456789012345678, 'neg')"),
                                    QStringLiteral("insert into wk values (5, 'five')"),
                                    QStringLiteral("insert into wk values (5.5, 'fivehalf')"),
                                    QStringLiteral("insert into wk values (0.1234567890123456789, 'small')"),
                                    QStringLiteral("insert into wk values (99999999999999999999, 'twenty')")}),
                 0);
        QCOMPARE(QueryText(*FSession, QStringLiteral("select tag from wk order by id")),
                 QStringLiteral("neg\nsmall\nfive\nfivehalf\ntwenty\nbig-1\nbig"));
        // The 1 after ORDER BY means the first selected column. The ids are fetched as numbers
        // here, so the small one keeps the 0 before its point.
        QCOMPARE(QueryText(*FSession, QStringLiteral("select id, tag from wk order by 1 desc")),
                 QStringLiteral("12345678901234567890123456789012345678|big\n12345678901234567890123456789012345677|big-1\n"
                                "99999999999999999999|twenty\n5.5|fivehalf\n5|five\n0.1234567890123456789|small\n"
                                "-12345678901234567890123456789012345678|neg"));
        QCOMPARE(QueryText(*FSession, QStringLiteral("select tag from wk where id = 12345678901234567890123456789012345677")),
                 QStringLiteral("big-1"));
        QCOMPARE(QueryText(*FSession, QStringLiteral("select tag from wk where id > 6 and id < 1e38 order by id")),
                 QStringLiteral("twenty\nbig-1\nbig"));
        // Both bounds of BETWEEN are inclusive, so the key 5.5 is found; the lower bound of -1
        // leaves out the large negative key.
        QCOMPARE(QueryText(*FSession, QStringLiteral("select tag from wk where id between -1 and 5.5 order by id desc")),
                 QStringLiteral("fivehalf\nfive\nsmall"));
        // An integer key and a decimal one of equal value are the same key.
        QCOMPARE(ErrorOf(*FSession, QStringLiteral("insert into wk values (5.000, 'again')")), 1);
        // Error 1 is the unique constraint, ORA-00001. The trailing .0 adds a digit to the text
        // but not to the value, so the 38-digit key has to be recognised as already present.
        QCOMPARE(ErrorOf(*FSession, QStringLiteral("insert into wk values (12345678901234567890123456789012345678.0, 'again')")), 1);
        // Here the duplicate arrives as text and must be converted to the same key as the number
        // stored before.
        QCOMPARE(ErrorOf(*FSession, QStringLiteral("insert into wk values ('99999999999999999999', 'again')")), 1);
        QCOMPARE(QueryText(*FSession, QStringLiteral("select to_char(min(id)), to_char(max(id)) from wk")),
                 QStringLiteral("-12345678901234567890123456789012345678|12345678901234567890123456789012345678"));
    }

    // Order tests on NUMBER columns that may hold text (no precision) are served by the
    // column's index and give the answers of the same test on a column no index serves: numbers
    // stored as integers, reals and text (more than 15 digits, beyond 64 bits), and NULLs.
    void number_ranges_use_the_index_data()
    {
        // The expected tags are letters given in the order of the values, so a range appears as a
        // run of letters. A row without a bind carries an invalid QVariant, which the test tells
        // apart from a bound NULL.
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QVariant>("bind");
        QTest::addColumn<QString>("tags");
        const QVariant none;
        // a -1.2e22 (text) < b -5 < c -2.5 < d -0.123.. (text) < e 0 < f 0.1 < g 0.333.. (text) < h 1
        // < i 1.5 < j 2^53 + 1 < k 99999999999999999999 (text) < l 1e20; m and n NULL
        QTest::newRow("<= integer") << "v <= 1" << none << "a b c d e f g h";
        QTest::newRow("< integer") << "v < 1" << none << "a b c d e f g";
        QTest::newRow("> real") << "v > 0.1" << none << "g h i j k l";
        QTest::newRow(">= wide decimal") << "v >= 0.33333333333333333333" << none << "g h i j k l";
        QTest::newRow("> wide decimal") << "v > 0.33333333333333333333" << none << "h i j k l";
        QTest::newRow("< negative wide decimal") << "v < -0.1234567890123456789" << none << "a b c";
        QTest::newRow("<= negative decimal") << "v <= -2.5" << none << "a b c";
        // 9007199254740993 is 2^53 + 1, which no double represents; it would become 2^53. Passing
        // this row and the next one takes an exact comparison of j with its neighbour.
        QTest::newRow(">= past 2^53") << "v >= 9007199254740993" << none << "j k l";
        QTest::newRow("> 2^53") << "v > 9007199254740992" << none << "j k l";
        QTest::newRow("< beyond 64 bits") << "v < 99999999999999999999" << none << "a b c d e f g h i j";
        // k is only one less than l, and as doubles both are 1e20. Only l may be returned, so k
        // must not be widened to a double on the way.
        QTest::newRow(">= real beyond 64 bits") << "v >= 1e20" << none << "l";
        QTest::newRow("between decimals") << "v between -2.5 and 0.33333333333333333333" << none << "c d e f g";
        QTest::newRow("between to the top") << "v between 0 and 1e20" << none << "e f g h i j k l";
        // The NULL rows m and n are missing from the expected tags because NOT BETWEEN is unknown
        // for NULL, not true.
        QTest::newRow("not between") << "v not between 0 and 1" << none << "a b c d i j k l";
        QTest::newRow("column on the right") << "1 >= v" << none << "a b c d e f g h";
        QTest::newRow("negative on the left") << "-3 < v" << none << "c d e f g h i j k l";
        QTest::newRow("below every value") << "v <= -1e30" << none << "";
        QTest::newRow("above every value") << "v > 1e30" << none << "";
        QTest::newRow("text literal") << "v <= '1.5'" << none << "a b c d e f g h i";
        QTest::newRow("null bound") << "v < null" << none << "";
        QTest::newRow("bind integer") << "v <= :b" << QVariant(1) << "a b c d e f g h";
        QTest::newRow("bind double") << "v <= :b" << QVariant(0.1) << "a b c d e f";
        // A bound double counts with 15 digits, so 1.0000000000000002 is taken as 1 and the row h
        // with the value 1 is included.
        QTest::newRow("bind double past its 15 digits") << "v >= :b" << QVariant(1.0000000000000002) << "h i j k l";
        QTest::newRow("bind wide text") << "v < :b" << QVariant(QStringLiteral("0.33333333333333333333")) << "a b c d e f";
        // This QVariant has a type but no value, so isValid() is true and it is passed as a bind.
        // With an invalid one the statement would run without its :b.
        QTest::newRow("bind null") << "v >= :b" << QVariant(QMetaType(QMetaType::Int)) << "";
        QTest::newRow("between binds") << "v between :b and 1.5" << QVariant(QStringLiteral("-0.1234567890123456789")) << "d e f g h i";
        // nr_one is a stored function that returns 1, created in the test below; its name alone
        // must not be taken for a column.
        QTest::newRow("function without parentheses") << "v <= nr_one" << none << "a b c d e f g h";
        // The upper bound comes from another column of the same row. id has a default of 1 and the
        // inserts leave it out, so the range is -5 to 1.
        QTest::newRow("between columns") << "v between -5 and id" << none << "b c d e f g h";
    }
    void number_ranges_use_the_index()
    {
        QFETCH(QString, condition);
        QFETCH(QVariant, bind);
        QFETCH(QString, tags);
        // nr and np get the same rows, but only nr has an index on v. The answers through the
        // index can thus be held against those from a plain read of the table.
        QCOMPARE(RunAll(*FSession, {QStringLiteral("create table nr (tag varchar2(1) primary key, v number, id number default 1)"),
                                    QStringLiteral("create index nr_v on nr (v)"),
                                    QStringLiteral("create table np (tag varchar2(1) primary key, v number, id number default 1)"),
                                    QStringLiteral("create function nr_one return number is begin return 1; end;")}),
                 0);
        const char *const rows[][2] = {{"a", "-12345678901234567890123"}, {"b", "-5"}, {"c", "-2.5"},
                                       {"d", "-0.1234567890123456789"}, {"e", "0"}, {"f", "0.1"},
                                       {"g", "0.33333333333333333333"}, {"h", "1"}, {"i", "1.5"},
                                       {"j", "9007199254740993"}, {"k", "99999999999999999999"}, {"l", "1e20"},
                                       {"m", "null"}, {"n", "null"}};
        for (const auto &row : rows) {
            for (const char *table : {"nr", "np"}) {
                // The value is put into the statement as written, so the string null becomes SQL's
                // NULL and the other strings become numeric literals with all their digits.
                QCOMPARE(RunAll(*FSession, {QStringLiteral("insert into %1 (tag, v) values ('%2', %3)").arg(QLatin1String(table), QLatin1String(row[0]),
                                                                                                  QLatin1String(row[1]))}),
                         0);
            }
        }
        const QVariantList binds = bind.isValid() ? QVariantList{bind} : QVariantList{};
        const auto tagsOf = [&](const QString &sql) {
            // Turns rows into the blank-separated form of the expected tags. Empty parts are
            // skipped so that a query without rows gives an empty string.
            return QueryText(*FSession, sql, binds).split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        };
        // the reference reads the column through an expression, which no index serves
        const QString reference = QString(condition).replace(QRegularExpression(QStringLiteral("\\bv\\b")), QStringLiteral("(v + 0)"));
        // The reference runs first, so a wrong expectation fails here and a failure on the next
        // line points to the index. The pattern matches v only as a whole word, so "v not between
        // 0 and 1" becomes "(v + 0) not between 0 and 1" and other words stay as they are.
        QCOMPARE(tagsOf(QStringLiteral("select tag from np where %1 order by tag").arg(reference)), tags);
        QCOMPARE(tagsOf(QStringLiteral("select tag from nr where %1 order by tag").arg(condition)), tags);
    }

    // EXPLAIN PLAN of a range on a NUMBER key: an index range scan, as the equality's unique scan.
    void number_range_plans_data()
    {
        // The access text is the operation, its options and the object name with blanks between
        // them, as number_range_plans builds it from PLAN_TABLE.
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("access");
        QTest::newRow("equality") << "id = 1" << "INDEX UNIQUE SCAN NR_PK";
        QTest::newRow("<=") << "id <= 1" << "INDEX RANGE SCAN NR_PK";
        QTest::newRow(">") << "id > 99990" << "INDEX RANGE SCAN NR_PK";
        QTest::newRow("between") << "id between 10 and 20" << "INDEX RANGE SCAN NR_PK";
        QTest::newRow("column on the right") << "5 > id" << "INDEX RANGE SCAN NR_PK";
    }
    void number_range_plans()
    {
        QFETCH(QString, condition);
        QFETCH(QString, access);
        // EXPLAIN PLAN runs as the last statement of the setup and leaves its rows in PLAN_TABLE
        // for the query below. The primary key is named so that the plan can be matched by NR_PK.
        QCOMPARE(RunAll(*FSession, {QStringLiteral("create table nr (id number constraint nr_pk primary key, tag varchar2(10))"),
                                    QStringLiteral("insert into nr select level, 'r' || level from dual connect by level <= 100000"),
                                    QStringLiteral("explain plan for select tag from nr where %1").arg(condition)}),
                 0);
        const QString plan = QueryText(*FSession, QStringLiteral("select operation || ' ' || options || ' ' || object_name from plan_table "
                                                                 "where operation in ('INDEX', 'TABLE ACCESS')"));
        // The plan is split into lines so that the access step has to equal a whole line, not just
        // part of one. The full plan text is the failure message.
        QVERIFY2(plan.split(QLatin1Char('\n')).contains(access), qPrintable(plan));
        // The table rows were selected along with the index ones for this check: a plan that reads
        // the whole table must fail even if an index step stands beside it.
        QVERIFY2(!plan.contains(QLatin1String("TABLE ACCESS FULL")), qPrintable(plan));
    }

    // Too large for the precision: ORA-01438 at the edges, after rounding to the scale.
    void precision_edges_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored"); // empty: ORA-01438
        QTest::newRow("5,2 largest") << "number(5,2)" << "999.99" << "999.99";
        // Rounding to the scale comes before the check of the precision: -999.994 becomes -999.99,
        // which fits, whereas 999.995 becomes 1000.00 and needs six digits where five are allowed.
        QTest::newRow("5,2 rounds into range") << "number(5,2)" << "-999.994" << "-999.99";
        QTest::newRow("5,2 rounds out of range") << "number(5,2)" << "999.995" << "";
        // With scale -2 the unit is a hundred and three digits allow up to 999 of them. 99949
        // rounds to 99900 and fits; 99950 rounds to 100000, which is 1000 hundreds.
        QTest::newRow("3,-2 rounds to hundreds") << "number(3,-2)" << "99949" << "99900";
        QTest::newRow("3,-2 too large") << "number(3,-2)" << "99950" << "";
        QTest::newRow("38 nines") << "number(38)" << "99999999999999999999999999999999999999" << "99999999999999999999999999999999999999";
        QTest::newRow("38 digits too large") << "number(38)" << "1e38" << "";
        QTest::newRow("20,2 with 18 whole digits") << "number(20,2)" << "999999999999999999.994" << "999999999999999999.99";
        QTest::newRow("20,2 rounds out of range") << "number(20,2)" << "999999999999999999.995" << "";
        // The unit is 0.00001 and two digits are allowed, so 0.00099 is 99 units and fits, while
        // 0.001 is 100 units and does not.
        QTest::newRow("scale over precision") << "number(2,5)" << "0.00099" << ".00099";
        QTest::newRow("scale over precision too large") << "number(2,5)" << "0.001" << "";
        QTest::newRow("38,38") << "number(38,38)" << "0.12345678901234567890123456789012345678" << ".12345678901234567890123456789012345678";
    }
    void precision_edges()
    {
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(QString, stored);
        QCOMPARE(RunAll(*FSession, {QStringLiteral("create table pe (v %1)").arg(type)}), 0);
        const QString insert = QStringLiteral("insert into pe values (%1)").arg(value);
        // An empty expectation selects the failing branch, which returns early; the code after it
        // expects both inserts to succeed.
        if (stored.isEmpty()) {
            QCOMPARE(ErrorOf(*FSession, insert), 1438);
            // the same through a bind (the bind path converts apart from the SQL one)
            auto stmt = FSession->Prepare(QStringLiteral("insert into pe values (:v)"));
            // The value is bound as a QString, so its digits reach the engine without passing
            // through a double. This matters for the rows with 20 and 38 digits.
            stmt->Bind(1, value);
            int code = 0;
            try {
                stmt->Execute();
            } catch (const EEngineError &e) {
                code = e.Code();
            }
            QCOMPARE(code, 1438);
            return;
        }
        QCOMPARE(ErrorOf(*FSession, insert), 0);
        auto stmt = FSession->Prepare(QStringLiteral("insert into pe values (:v)"));
        stmt->Bind(1, value);
        stmt->Execute();
        // The table now holds two rows, one from the literal and one from the bind, and both must
        // show the same rounded text.
        QCOMPARE(QueryText(*FSession, QStringLiteral("select to_char(v) from pe")), stored + QLatin1Char('\n') + stored);
    }

    // Binds in and values out of the engine keep every digit.
    // PL/SQL NUMBER variables compute exactly; NUMBER(p,s) rounds to its scale and raises
    // ORA-06502 for digits its precision has no room for; BINARY_DOUBLE stays binary.
    void plsql_numbers_data()
    {
        // In the expected text the output lines are joined by '|'. For a block that fails, the
        // error code stands alone, without any lines printed before it.
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ten tenths are one")
            << "declare n number := 0; begin for k in 1 .. 10 loop n := n + 0.1; end loop;\n"
               "  dbms_output.put_line(case when n = 1 then 'true' else 'false' end || ' ' || n); end;"
            << "true 1";
        QTest::newRow("29-digit constant")
            << "declare n number := 12345678901234567890123456789; begin dbms_output.put_line(n);\n"
               "  dbms_output.put_line(n + 1); dbms_output.put_line(-n); end;"
            << "12345678901234567890123456789|12345678901234567890123456790|-12345678901234567890123456789";
        QTest::newRow("wide plus one") << "begin dbms_output.put_line(12345678901234567890.5 + 1); end;"
                                       << "12345678901234567891.5";
        QTest::newRow("division rounds as Oracle")
            << "declare a number := 1; b number := 3; begin dbms_output.put_line(a / b); dbms_output.put_line(10 / b);\n"
               "  dbms_output.put_line(a / 8); end;"
            << ".3333333333333333333333333333333333333333|3.33333333333333333333333333333333333333|.125";
        // The long product is 1.5 to the 20th power, which has 24 digits and therefore fits
        // without rounding.
        QTest::newRow("operators on decimals")
            << "declare m number := 1.5; begin dbms_output.put_line(m * 2 - 0.25); dbms_output.put_line(-m);\n"
               "  dbms_output.put_line(m * m * m * m * m * m * m * m * m * m * m * m * m * m * m * m * m * m * m * m);\n"
               "  dbms_output.put_line(4294967296 * 4294967296); dbms_output.put_line(0.000001 * 0.000001); end;"
            << "2.75|-1.5|3325.25673007965087890625|18446744073709551616|.000000000001";
        QTest::newRow("comparisons across forms")
            << "declare a number := 0.1 + 0.2; b number := 12345678901234567890.5; begin\n"
               "  if a = 0.3 then dbms_output.put_line('eq'); end if;\n"
               "  if b > 12345678901234567890 and b < 12345678901234567891 then dbms_output.put_line('between'); end if;\n"
               "  if 2.50 = 2.5 and 3 = 3.0 then dbms_output.put_line('scales'); end if;\n"
               "  if b between 1 and 1e30 then dbms_output.put_line('range'); end if; end;"
            << "eq|between|scales|range";
        // One block shows four kinds of rounding: 123.456 to two decimals is 123.46, 12345.6 to
        // hundreds is 12300, and the integer types round halves away from zero, 2.5 to 3 and -2.5
        // to -3.
        QTest::newRow("NUMBER(p,s) rounds to its scale")
            << "declare p number(5,2); q number(6,-2); i integer; k pls_integer; begin p := 123.456; q := 12345.6;\n"
               "  i := 2.5; k := -2.5; dbms_output.put_line(p || ' ' || q || ' ' || i || ' ' || k); end;"
            << "123.46 12300 3 -3";
        QTest::newRow("NUMBER(p,s) too large")
            << "declare p number(5,2); begin p := 999.995; end;" << "ORA-06502";
        QTest::newRow("NUMBER(p) too large")
            << "declare p number(3); begin p := 1000; end;" << "ORA-06502";
        QTest::newRow("negative scale too large")
            << "declare q number(2,-2); begin q := 10000; end;" << "ORA-06502";
        // 0.0099 is 99 units of 0.0001 and fits two digits, so the first assignment passes. 0.01
        // is 100 units, and the second one raises the error that is expected.
        QTest::newRow("precision below scale")
            << "declare p number(2,4); begin p := 0.0099; dbms_output.put_line(p); p := 0.01; end;" << "ORA-06502";
        // The cents add up to 0.01 * 500500, which is 5005. The variable is rounded to its scale
        // on every pass, so an inexact step could build up an error.
        QTest::newRow("loop over NUMBER(12,2)")
            << "declare s number(12,2) := 0; begin for k in 1 .. 1000 loop s := s + 0.01 * k; end loop;\n"
               "  dbms_output.put_line(s); end;"
            << "5005";
        QTest::newRow("text converts exactly")
            << "declare n number; begin n := '12345678901234567890.25'; dbms_output.put_line(n * 2); end;"
            << "24691357802469135780.5";
        // Assigning the double to a NUMBER gives a plain .1, but the addition with b is done in
        // binary, where 0.1 + 0.2 is 0.30000000000000004 and so differs from 0.3.
        QTest::newRow("binary stays binary")
            << "declare b binary_double := 0.1; n number; begin n := b; dbms_output.put_line(n);\n"
               "  if b + 0.2 = 0.3 then dbms_output.put_line('equal'); else dbms_output.put_line('binary'); end if; end;"
            << ".1|binary";
        QTest::newRow("divide by zero") << "declare n number := 0.5; begin n := n / 0; end;" << "ORA-01476";
        // One hour is 1/24 of a day, which has no finite decimal form, so the result shows whether
        // date differences are rounded like other divisions.
        QTest::newRow("date difference")
            << "declare d number; begin d := to_date('2024-01-01 01:00', 'YYYY-MM-DD HH24:MI') - date '2024-01-01';\n"
               "  dbms_output.put_line(d); end;"
            << ".0416666666666666666666666666666666666667";
    }
    void plsql_numbers()
    {
        QFETCH(QString, block);
        QFETCH(QString, expected);
        QCOMPARE(BlockOutput(*FSession, block), expected);
    }

    // Values keep every digit between PL/SQL and SQL: into and out of columns, through a
    // function called from SQL, and through dynamic SQL binds.
    void plsql_values_cross_to_sql()
    {
        // The id, v and w columns cover a wide integer, a fixed scale and an unlimited number. The
        // two functions are used from SQL further down.
        QCOMPARE(RunAll(*FSession, {QStringLiteral("create table wide (id number(38) primary key, v number(20,2), w number)"),
                                    QStringLiteral("create or replace function plus_cent(p number) return number is begin return p + 0.01; end;"),
                                    QStringLiteral("create or replace function third return number is begin return 1 / 3; end;")}),
                 0);
        // Follows values through an insert, a %ROWTYPE fetch, a sum and a dynamic bind. Looking
        // for k - 1 must count 0, since only k and k + 1 were inserted. The last step assigns 1e19
        // to r.v: the field takes over NUMBER(20,2) from the column, which leaves room for 18
        // whole digits, so value_error is raised and caught inside the block.
        QCOMPARE(BlockOutput(*FSession,
                             QStringLiteral(
                                 "declare k number := 12345678901234567890123456789; amount number(20,2) := 123456789012345678.91;\n"
                                 "  r wide%rowtype; n number;\n"
                                 "begin\n"
                                 "  insert into wide values (k, amount, 1 / 3);\n"
                                 "  insert into wide values (k + 1, 0.1, 0.5);\n"
                                 "  select * into r from wide where id = k;\n"
                                 "  dbms_output.put_line(r.id || ' ' || r.v || ' ' || r.w);\n"
                                 "  select count(*) into n from wide where id = k - 1;\n"
                                 "  dbms_output.put_line(n);\n"
                                 "  select sum(v) into n from wide;\n"
                                 "  dbms_output.put_line(n);\n"
                                 "  execute immediate 'select :a + :b from dual' into n using k, 0.5;\n"
                                 "  dbms_output.put_line(n);\n"
                                 "  for c in (select id from wide order by id desc) loop dbms_output.put_line(c.id); end loop;\n"
                                 "  begin r.v := 1e19; exception when value_error then dbms_output.put_line('field checked'); end;\n"
                                 "end;")),
                 QStringLiteral("12345678901234567890123456789 123456789012345678.91 .3333333333333333333333333333333333333333|0|"
                                "123456789012345679.01|12345678901234567890123456789.5|12345678901234567890123456790|"
                                "12345678901234567890123456789|field checked"));
        QCOMPARE(QueryText(*FSession, QStringLiteral("select plus_cent(12345678901234567890.5), to_char(third()), plus_cent(0.1) from dual")),
                 QStringLiteral("12345678901234567890.51|.3333333333333333333333333333333333333333|0.11"));
        // The 1 / 3 inserted by the PL/SQL block and the one computed by third() must agree in the
        // last digit, or the row is not found.
        QCOMPARE(QueryText(*FSession, QStringLiteral("select count(*) from wide where w = third()")), QStringLiteral("1"));
    }

    // NUMBER's infinities ("~" and "-~"): what a conversion to NUMBER gives beyond the range. Each
    // row runs its setup, then a query whose rows are compared, or whose error number is.
    void number_infinities_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        // Shared by the rows that need stored infinities. Ids 1 and 7 hold the positive one,
        // reached from text and from a binary double, and id 3 the negative one. Ids 4 and 6 lie
        // near the two ends of the finite range and must sort just inside them.
        const QStringList table{"create table inf_t (id number(3), n number)", "create index inf_t_n on inf_t (n)",
                                "insert into inf_t values (1, to_number('1e200'))", "insert into inf_t values (2, 5)",
                                "insert into inf_t values (3, to_number('-2718281828459e210'))",
                                "insert into inf_t values (4, 9.99e125)", "insert into inf_t values (5, 12345678901234567890.5)",
                                "insert into inf_t values (6, -9.99e125)", "insert into inf_t values (7, cast(2.7e210d as number))"};
        QTest::newRow("text beyond the range")
            << QStringList() << "select to_number('2718281828459e210'), to_number('-1e300'), to_number(' 1E+126 ') from dual" << "~|-~|~";
        QTest::newRow("binary doubles beyond the range")
            << QStringList() << "select cast(2.7e210d as number), to_number(-2.7e210d), cast(to_binary_double('-inf') as number) from dual"
            << "~|-~|-~";
        // The same size of number behaves differently by origin: text converted with TO_NUMBER
        // gives an infinity, as above, while a numeric literal raises the overflow error.
        QTest::newRow("literals and arithmetic still overflow") << QStringList() << "select 1e126 from dual" << "ORA-01426";
        QTest::newRow("no arithmetic on an infinity") << QStringList() << "select to_number('1e200') - 1 from dual" << "ORA-01426";
        // Even a factor of 0 does not rescue the product: an infinity as an operand is an overflow
        // whatever the other side is.
        QTest::newRow("no product of an infinity") << QStringList() << "select to_number('1e200') * 0 from dual" << "ORA-01426";
        QTest::newRow("sign, rounding and bounds keep it")
            << QStringList()
            << "select -to_number('1e200'), abs(to_number('-1e200')), round(to_number('1e200'), 2), floor(to_number('-1e200')), "
               "greatest(to_number('1e200'), 5), sign(to_number('-1e200')) from dual"
            << "-~|~|~|-~|~|-1";
        // Multiplying by the literal 2d makes it a binary operation, so here an infinity is
        // allowed and stays one, unlike the NUMBER arithmetic above.
        QTest::newRow("back to a binary double")
            << QStringList() << "select to_char(to_binary_double(to_number('1e200'))), to_char(to_number('-1e200') * 2d) from dual"
            << "Inf|-Inf";
        QTest::newRow("printed")
            << QStringList()
            << "select to_char(n), to_char(n, 'TM9'), to_char(n, '999'), to_char(-n, 'TM'), dump(n), dump(-n), n || '' "
               "from (select to_number('1e200') n from dual)"
            << "~|~|####|-~|Typ=2 Len=2: 255,101|Typ=2 Len=1: 0|~";
        // There is one infinity of each sign: two different texts beyond the range compare equal,
        // since their original size is not kept.
        QTest::newRow("compared with finite values and each other")
            << QStringList()
            << "select case when to_number('1e200') > 9.99e125 then 'gt' end, case when to_number('-1e200') < -9.99e125 then 'lt' end, "
               "case when to_number('1e200') = to_number('1e300') then 'eq' end, case when to_number('1e200') > 1e300d then 'gt' end "
               "from dual"
            << "gt|lt|eq|gt";
        QTest::newRow("stored and sorted below and above every number")
            << table << "select id, n from inf_t where id in (1, 3, 7) order by n" << "3|-~\n1|~\n7|~";
        // Ids 1 and 7 have equal values and the query has no second sort key, yet the expected
        // order puts 1 first here as well as in the ascending row above.
        QTest::newRow("order of a column with an index")
            << table << "select id from inf_t order by n desc" << "1\n7\n4\n5\n2\n6\n3";
        // The first condition matches ids 1, 4 and 7 and the second matches id 3, which makes 4
        // rows. Ids 1 and 7 count once in the DISTINCT, which leaves 3.
        QTest::newRow("range and equality") << table << "select count(*), count(distinct n) from inf_t where n > 1e125 or n = to_number('-1e250')"
                                            << "4|3";
        QTest::newRow("MIN and MAX") << table << "select max(n), min(n) from inf_t" << "~|-~";
        QTest::newRow("SUM overflows") << table << "select sum(n) from inf_t" << "ORA-01426";
        QTest::newRow("no precision holds it")
            << QStringList{"create table inf_p (n number(38))"} << "insert into inf_p values (to_number('1e200'))" << "ORA-01438";
    }
    void number_infinities()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, query);
        QFETCH(QString, expected);
        QCOMPARE(RunAll(*FSession, setup), 0);
        QString rows;
        try {
            // The query may also be an INSERT that is expected to fail; the error text built below
            // then takes the place of the rows.
            rows = QueryText(*FSession, query);
        } catch (const EEngineError &e) {
            // The code is padded with zeros to five digits, so 1426 becomes ORA-01426, the form
            // used in the expected column.
            rows = QStringLiteral("ORA-%1").arg(e.Code(), 5, 10, QLatin1Char('0'));
        }
        QCOMPARE(rows, expected);
    }

    // The decimal type's infinities on their own: text, order, conversions.
    void decimal_infinities()
    {
        TDecimal x;
        // The last argument allows infinities: with it a number beyond the range is read as one,
        // and without it the same text throws, as the try block below shows.
        QVERIFY(TDecimal::Parse(QStringLiteral("-1e300"), &x, QLatin1Char('.'), true));
        QVERIFY(x.IsInfinite() && x.IsNegative() && !x.IsZero());
        QCOMPARE(x.ToText(), QStringLiteral("-~"));
        QCOMPARE(x.ToDouble(), -HUGE_VAL);
        int64_t i = 0;
        // No integer stands for an infinity, so the conversion has to report failure instead of
        // giving a clipped value.
        QVERIFY(!x.ToInt64(&i));
        bool overflow = false;
        try {
            TDecimal::Parse(QStringLiteral("-1e300"), &x);  // a literal's reading
        } catch (const EOraError &e) {
            overflow = e.Code() == 1426;
        }
        QVERIFY(overflow);
        const TDecimal top = TDecimal::Infinity(false);
        QVERIFY(TDecimal::Parse(QStringLiteral("9.999e125"), &x));
        QCOMPARE(TDecimal::Compare(top, x), 1);
        // For negative numbers the order turns round: the finite -9.999e125 is greater than the
        // negative infinity.
        QCOMPARE(TDecimal::Compare(x.Negated(), top.Negated()), 1);
        QCOMPARE(TDecimal::Compare(top, TDecimal::Infinity(false)), 0);
        QCOMPARE(TDecimal::Compare(top.Negated(), TDecimal::Infinity(true)), 0);
        QVERIFY(TDecimal::Parse(QStringLiteral("~"), &x, QLatin1Char('.'), true) && TDecimal::Compare(x, top) == 0);
        // The sign "~" is accepted only where infinities are allowed. Elsewhere it is ordinary bad
        // text, so Parse returns false and does not throw.
        QVERIFY(!TDecimal::Parse(QStringLiteral("~"), &x));
        QCOMPARE(TDecimal::Compare(top.Round(-3), top), 0);
    }

    // A bound double beyond the range is stored as NUMBER's infinity and fetched as its text.
    void binds_of_infinite_values()
    {
        QCOMPARE(RunAll(*FSession, {QStringLiteral("create table bi (id number, v number)")}), 0);
        // Prepared once and run for each value with fresh binds; positions count from 1.
        auto insert = FSession->Prepare(QStringLiteral("insert into bi values (:1, :2)"));
        // The three values take different ways to an infinity: a finite double beyond NUMBER's
        // range, a double that is already infinite, and text.
        const QVariantList values{QVariant(2.7e210), QVariant(-HUGE_VAL), QVariant(QStringLiteral("1e300"))};
        for (int k = 0; k < values.size(); ++k) {
            insert->Bind(1, qlonglong(k + 1));
            insert->Bind(2, values[k]);
            insert->Execute();
        }
        // The id is a second sort key because rows 1 and 3 hold the same infinity and would
        // otherwise have no fixed order.
        QCOMPARE(QueryText(*FSession, QStringLiteral("select id, v from bi order by v, id")), QStringLiteral("2|-~\n1|~\n3|~"));
        // text is read as NUMBER, so it meets the stored infinities; a double is compared as one
        QCOMPARE(QueryText(*FSession, QStringLiteral("select count(*) from bi where v = :1"), {QVariant(QStringLiteral("1e250"))}),
                 QStringLiteral("2"));
        // The bound double -1e300 is finite and stays a double in the comparison, so the stored
        // negative infinity is less than it. Read as a NUMBER it would become that same infinity,
        // and the count would be 0.
        QCOMPARE(QueryText(*FSession, QStringLiteral("select count(*) from bi where v < :1"), {QVariant(-1e300)}), QStringLiteral("1"));
    }

    void binds_keep_every_digit()
    {
        QCOMPARE(RunAll(*FSession, {QStringLiteral("create table bk (id number, v number)")}), 0);
        auto insert = FSession->Prepare(QStringLiteral("insert into bk values (:1, :2)"));
        insert->Bind(1, qlonglong(1));
        // 29 digits before the point and 9 after it are passed as text, since a double would keep
        // about 17 of the 38.
        insert->Bind(2, QStringLiteral("12345678901234567890123456789.123456789"));
        insert->Execute();
        insert->Bind(1, qlonglong(2));
        // The sum is 0.30000000000000004 as a double; cut to 15 digits it is stored as 0.3, which
        // the literal 0.3 in the last query has to find.
        insert->Bind(2, 0.1 + 0.2); // a double means its 15 digits
        insert->Execute();
        insert->Bind(1, qlonglong(3));
        insert->Bind(2, qlonglong(9223372036854775807LL));
        insert->Execute();
        auto query = FSession->Prepare(QStringLiteral("select v from bk order by id"));
        query->Execute();
        QVERIFY(query->Next());
        // A number too wide for an integer or a double comes back as text, while the largest
        // 64-bit integer in row 3 comes back as an integer. The comparison with a QVariant checks
        // the type as well as the value.
        QCOMPARE(query->Value(0), QVariant(QStringLiteral("12345678901234567890123456789.123456789")));
        QVERIFY(query->Next());
        QCOMPARE(query->Value(0).toDouble(), 0.3);
        QVERIFY(query->Next());
        QCOMPARE(query->Value(0), QVariant(qlonglong(9223372036854775807LL)));
        QCOMPARE(QueryText(*FSession, QStringLiteral("select id from bk where v = :1"), {QStringLiteral("12345678901234567890123456789.123456789")}),
                 QStringLiteral("1"));
        QCOMPARE(QueryText(*FSession, QStringLiteral("select id from bk where v = 0.3")), QStringLiteral("2"));
    }

    // A file of catalogue format 4 held every number that was not a whole number of up to 18
    // digits as a double: opened, it is converted to exact decimals and keeps values and keys.
    void format4_file_is_converted()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.db"));
        // Opening the file converts it, so the test works on a copy in a directory that is removed
        // at the end, and the test data stays as it is.
        QVERIFY(QFile::copy(TestDataPath(QStringLiteral("/numbers-format4.db")), path));
        // QFile::copy takes over the permissions of the source, so a read-only test file would
        // give a copy that cannot be converted.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        // Makes sure that the file really is of the old format before it is opened; otherwise the
        // checks after the conversion would prove nothing.
        QCOMPARE(StoredForms(path, QStringLiteral("PRAGMA user_version")), QStringList{QStringLiteral("4")});
        QCOMPARE(StoredForms(path, QStringLiteral("SELECT typeof(v) FROM \"DEMO$OLDNUM\" ORDER BY id")),
                 (QStringList{"real", "real", "real", "integer", "real"}));
        {
            // The inner block ends the session and then the database before the file is read
            // directly through SQLite again.
            auto db = TDatabase::OpenFile(path);
            auto session = DemoSession(db);
            // Doubles are converted with the shortest digits that identify them, not cut to 15:
            // the second value keeps its final 4, and the third becomes 12345678901234568 followed
            // by zeros.
            QCOMPARE(QueryText(*session, QStringLiteral("select id, to_char(v), to_char(m) from oldnum order by id")),
                     QStringLiteral("1|.1|.1\n2|.30000000000000004|.2\n3|12345678901234568000000000000|.3\n"
                                    "4|123456789012345680|.4\n5|-2.5|.5"));
            // keys: the unique index still finds each value and refuses a copy
            QCOMPARE(QueryText(*session, QStringLiteral("select id from oldnum where v = 0.30000000000000004")), QStringLiteral("2"));
            QCOMPARE(QueryText(*session, QStringLiteral("select id from oldnum where v = 12345678901234568000000000000")), QStringLiteral("3"));
            QCOMPARE(ErrorOf(*session, QStringLiteral("insert into oldnum (id, v) values (9, 0.1)")), 1);
            // The five values of m, 0.1 to 0.5, must add up to exactly 1.5, which shows that they
            // are decimals now.
            QCOMPARE(QueryText(*session, QStringLiteral("select sum(m), case when sum(m) = 1.5 then 1 end from oldnum")), QStringLiteral("1.5|1"));
        }
        // The current version is asked from the engine, so this check still holds when the
        // catalogue format is raised.
        QCOMPARE(StoredForms(path, QStringLiteral("PRAGMA user_version")), QStringList{QString::number(TDatabase::CatalogVersion())});
        // The second and third values have more than 15 digits and move from real to text. The
        // first and last are short enough to stay real, and the whole number in the fourth row
        // stays an integer.
        QCOMPARE(StoredForms(path, QStringLiteral("SELECT typeof(v) FROM \"DEMO$OLDNUM\" ORDER BY id")),
                 (QStringList{"real", "text", "text", "integer", "real"}));
    }
};

// The include that follows brings in the meta-object code for the class; a Q_OBJECT class defined
// in a .cpp file needs it in the same file, after the class.
BRENVO_TEST(tst_ExactNumber)
#include "tst_ExactNumber.moc"
