#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include "engine/session/SessionImpl.h"
#include "engine/plsql/PlsqlHost.h"

#include <QRegularExpression>

#include <sqlite3.h>
#include <QTest>

using namespace engine;

namespace {

// The outcome of one form: the value as text, or "error: " and the message.
QString RunQuery(TSession &s, const QString &sql)
{
    try {
        auto stmt = s.Prepare(sql);
        stmt->Execute();
        if (!stmt->Next()) {
            return QString();
        }
        // A RAW value as a client shows it: its hexadecimal digits.
        const QVariant v = stmt->Value(0);
        return v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex().toUpper())
                                                   : enginetest::ValueText(v);
    } catch (const EEngineError &e) {
        return QStringLiteral("error: ") + e.Message();
    }
}

QString RunBlock(TSession &s, const QString &block)
{
    try {
        auto stmt = s.Prepare(block);
        stmt->Bind(QStringLiteral("R"), QVariant(QString()));
        stmt->Execute();
        return enginetest::ValueText(stmt->BindValue(QStringLiteral("R")).Value);
    } catch (const EEngineError &e) {
        return QStringLiteral("error: ") + e.Message();
    }
}

struct TForms {
    QString Sql;
    QString Into;
    QString Assign;
};

// expr evaluated in plain SQL, by SELECT .. INTO a variable of type and by a PL/SQL assignment to
// it; out (with %1) turns the expression or the variable into the compared text.
TForms RunForms(TSession &s, const QString &expr, const QString &type, const QString &out)
{
    auto shown = [&](const QString &x) { return QString(out).replace(QStringLiteral("%1"), x); };
    TForms f;
    f.Sql = RunQuery(s, QStringLiteral("select %1 from dual").arg(shown(expr)));
    f.Into = RunBlock(s, QStringLiteral("declare\n  v %1;\nbegin\n  select %2 into v from dual;\n  :r := %3;\nend;")
                             .arg(type, expr, shown(QStringLiteral("v"))));
    f.Assign = RunBlock(s, QStringLiteral("declare\n  v %1;\nbegin\n  v := %2;\n  :r := %3;\nend;").arg(type, expr, shown(QStringLiteral("v"))));
    return f;
}

const QString kNum = QStringLiteral("to_char(%1)");
const QString kDay = QStringLiteral("to_char(%1, 'YYYY-MM-DD HH24:MI:SS')");
const QString kSet = QStringLiteral("case when %1 is null then 'N' else 'Y' end");

} // namespace

// SQL built-ins called from PL/SQL resolve as the SQL path does: same values in SQL, SELECT INTO
// and PL/SQL assignments, Oracle's errors where PL/SQL refuses a function or a name is none.
class tst_PlsqlSqlFunctions : public QObject {
    Q_OBJECT
    std::shared_ptr<TDatabase> Db;
    std::unique_ptr<TSession> Session;
    QStringList Exprs;  // the expressions of threeForms

private slots:
    void initTestCase()
    {
        Db = TDatabase::OpenMemory();
        Session = enginetest::DemoSession(Db);
    }

    void threeForms_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("out");
        // Oracle's value; "*" where it changes with time or session (the three forms must agree)
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("sqlError");    // error of the SQL forms, empty when they work
        QTest::addColumn<QString>("plsqlError");  // error of the PL/SQL assignment
        const QString v40 = QStringLiteral("varchar2(40)");
        const QString num = QStringLiteral("number");
        const QString date = QStringLiteral("date");
        const QString ts = QStringLiteral("timestamp");
        const QString tstz = QStringLiteral("timestamp with time zone");
        auto row = [this](const char *name, const QString &expr, const QString &type, const QString &out, const QString &expected,
                      const QString &sqlError = {}, const QString &plsqlError = {}) {
            QTest::newRow(name) << expr << type << out << expected << sqlError << plsqlError;
            Exprs << expr;
        };
        // characters
        row("upper non-ASCII", "upper('äöü éñ')", v40, "%1", "ÄÖÜ ÉÑ");
        row("lower non-ASCII", "lower('ÄÖÜ ÉÑ')", v40, "%1", "äöü éñ");
        row("initcap", "initcap('hello wORLD')", v40, "%1", "Hello World");
        row("nls_upper", "nls_upper('abc')", v40, "%1", "ABC");
        row("nls_lower", "nls_lower('ABC')", v40, "%1", "abc");
        row("nls_initcap", "nls_initcap('ab cd')", v40, "%1", "Ab Cd");
        row("substr from 0", "substr('hello', 0, 2)", v40, "%1", "he");
        row("substr negative", "substr('hello', -3)", v40, "%1", "llo");
        row("substrb", "substrb('hello', 2, 3)", v40, "%1", "ell");
        row("substrc", "substrc('hello', 2, 3)", v40, "%1", "ell");
        row("instr 2", "instr('banana', 'an')", num, kNum, "2");
        row("instr 4 args", "instr('banana', 'an', 1, 2)", num, kNum, "4");
        row("instr backwards", "instr('banana', 'an', -1)", num, kNum, "4");
        row("instrb", "instrb('banana', 'na', 1, 2)", num, kNum, "5");
        row("instrc", "instrc('banana', 'na')", num, kNum, "3");
        row("lpad", "lpad('7', 3, '0')", v40, "%1", "007");
        row("lpad cuts", "lpad('abc', 2)", v40, "%1", "ab");
        row("rpad", "rpad('ab', 5, '*')", v40, "%1", "ab***");
        row("ltrim set", "ltrim('xxabc', 'x')", v40, "%1", "abc");
        row("rtrim", "rtrim('abc  ')", v40, "%1", "abc");
        row("trim both", "trim(both 'x' from 'xaxx')", v40, "%1", "a");
        row("trim", "trim('  a ')", v40, "%1", "a");
        row("replace with NULL", "replace('abc', 'b', null)", v40, "%1", "ac");
        row("replace two arguments", "replace('abcb', 'b')", v40, "%1", "ac");
        row("replace", "replace('abcb', 'b', 'x')", v40, "%1", "axcx");
        row("translate", "translate('abc', 'ab', 'xy')", v40, "%1", "xyc");
        row("concat", "concat('a', 'b')", v40, "%1", "ab");
        row("chr", "chr(65)", v40, "%1", "A");
        row("nchr", "nchr(66)", v40, "%1", "B");
        row("ascii", "ascii('A')", num, kNum, "65");
        row("length", "length('äöü')", num, kNum, "3");
        row("lengthc", "lengthc('äöü')", num, kNum, "3");
        row("lengthb", "lengthb('äöü')", num, kNum, "6");
        row("reverse", "reverse('abc')", v40, "%1", "cba");
        row("soundex", "soundex('Robert')", v40, "%1", "R163");
        row("regexp_substr", "regexp_substr('a1b22', '[0-9]+', 1, 2)", v40, "%1", "22");
        row("regexp_replace", "regexp_replace('a1b2', '[0-9]', '#')", v40, "%1", "a#b#");
        row("regexp_instr", "regexp_instr('a1b2', '[0-9]')", num, kNum, "2");
        row("regexp_count", "regexp_count('a1b2', '[0-9]')", num, kNum, "2");
        row("unistr", "unistr('\\00e4')", v40, "%1", "ä");
        row("asciistr", "asciistr('ä')", v40, "%1", "\\00E4");
        // numbers
        row("round -2", "round(1234.5678, -2)", num, kNum, "1200");
        row("round 2", "round(1234.5678, 2)", num, kNum, "1234.57");
        row("round half", "round(2.5)", num, kNum, "3");
        row("trunc 1", "trunc(1234.5678, 1)", num, kNum, "1234.5");
        row("trunc negative", "trunc(-2.7)", num, kNum, "-2");
        row("mod", "mod(10, 3)", num, kNum, "1");
        row("remainder", "remainder(11, 4)", num, kNum, "-1");
        row("ceil", "ceil(2.1)", num, kNum, "3");
        row("floor", "floor(-2.1)", num, kNum, "-3");
        row("abs", "abs(-5)", num, kNum, "5");
        row("sign", "sign(-3)", num, kNum, "-1");
        row("power", "power(2, 10)", num, kNum, "1024");
        row("sqrt", "sqrt(16)", num, kNum, "4");
        row("exp", "exp(0)", num, kNum, "1");
        row("ln", "ln(1)", num, kNum, "0");
        row("log", "log(10, 100)", num, kNum, "2");
        row("sin", "sin(0)", num, kNum, "0");
        row("cos", "cos(0)", num, kNum, "1");
        row("tan", "tan(0)", num, kNum, "0");
        row("asin", "asin(0)", num, kNum, "0");
        row("acos", "acos(1)", num, kNum, "0");
        row("atan", "atan(0)", num, kNum, "0");
        row("atan2", "atan2(0, 1)", num, kNum, "0");
        row("sinh", "sinh(0)", num, kNum, "0");
        row("cosh", "cosh(0)", num, kNum, "1");
        row("tanh", "tanh(0)", num, kNum, "0");
        row("bitand", "bitand(12, 10)", num, kNum, "8");
        row("greatest", "greatest(3, 7, 5)", num, kNum, "7");
        row("least", "least('b', 'a', 'c')", v40, "%1", "a");
        row("nvl", "nvl(null, 'x')", v40, "%1", "x");
        row("coalesce", "coalesce(null, null, 'z')", v40, "%1", "z");
        row("nullif", "nullif('a', 'a')", v40, "nvl(%1, '-')", "-");
        // conversions
        row("to_char number", "to_char(1234.5)", v40, "%1", "1234.5");
        row("to_char fraction", "to_char(0.5)", v40, "%1", ".5");
        row("to_char number format", "to_char(1234.5, '9,999.00')", v40, "%1", " 1,234.50");
        row("to_char date format", "to_char(date '2024-03-05', 'DD.MM.YYYY')", v40, "%1", "05.03.2024");
        row("to_nchar", "to_nchar(123)", v40, "%1", "123");
        row("to_number", "to_number('12.5')", num, kNum, "12.5");
        row("to_number format", "to_number('1,234.50', '9,999.99')", num, kNum, "1234.5");
        row("to_binary_double", "to_binary_double('1.5')", num, kNum, "1.5");
        row("to_binary_float", "to_binary_float('1.5')", num, kNum, "1.5");
        row("to_date", "to_date('2024-03-05', 'YYYY-MM-DD')", date, kDay, "2024-03-05 00:00:00");
        row("to_timestamp", "to_timestamp('2024-03-05 10:11:12.5', 'YYYY-MM-DD HH24:MI:SS.FF')", ts,
            "to_char(%1, 'YYYY-MM-DD HH24:MI:SS.FF3')", "2024-03-05 10:11:12.500");
        row("to_timestamp_tz", "to_timestamp_tz('2024-03-05 10:11:12 +02:00', 'YYYY-MM-DD HH24:MI:SS TZH:TZM')", tstz,
            "to_char(%1, 'YYYY-MM-DD HH24:MI:SS TZH:TZM')", "2024-03-05 10:11:12 +02:00");
        row("hextoraw into varchar2", "hextoraw('FF')", v40, "%1", "FF");
        row("rawtohex", "rawtohex(hextoraw('0A1B'))", v40, "%1", "0A1B");
        row("to_blob", "to_blob(hextoraw('FF'))", v40, kSet, "Y");
        row("to_clob", "to_clob('abc')", v40, "%1", "abc");
        row("to_nclob", "to_nclob('abc')", v40, "%1", "abc");
        row("cast to number", "cast('12' as number)", num, kNum, "12");
        row("cast to varchar2", "cast(5 as varchar2(10))", v40, "%1", "5");
        row("chartorowid", "rowidtochar(chartorowid('AAAAAAAAAAAAAAAAAA'))", v40, "%1", "AAAAAAAAAAAAAAAAAA");
        // dates
        row("add_months end of month", "add_months(date '2024-01-31', 1)", date, kDay, "2024-02-29 00:00:00");
        row("last_day", "last_day(date '2024-02-10')", date, kDay, "2024-02-29 00:00:00");
        row("next_day", "next_day(date '2024-03-05', 'MONDAY')", date, kDay, "2024-03-11 00:00:00");
        row("months_between", "months_between(date '2024-03-31', date '2024-02-29')", num, kNum, "1");
        row("round date year", "round(to_date('2024-07-02', 'YYYY-MM-DD'), 'YYYY')", date, kDay, "2025-01-01 00:00:00");
        row("round date day", "round(to_date('2024-07-02 13:45', 'YYYY-MM-DD HH24:MI'))", date, kDay, "2024-07-03 00:00:00");
        row("trunc date month", "trunc(to_date('2024-07-02 13:45', 'YYYY-MM-DD HH24:MI'), 'MM')", date, kDay, "2024-07-01 00:00:00");
        row("trunc date", "trunc(to_date('2024-07-02 13:45', 'YYYY-MM-DD HH24:MI'))", date, kDay, "2024-07-02 00:00:00");
        row("extract year", "extract(year from date '2024-07-02')", num, kNum, "2024");
        row("extract minute", "extract(minute from to_timestamp('2024-07-02 13:45', 'YYYY-MM-DD HH24:MI'))", num, kNum, "45");
        row("new_time", "new_time(to_date('2024-01-01 12:00', 'YYYY-MM-DD HH24:MI'), 'GMT', 'EST')", date, kDay, "2024-01-01 07:00:00");
        row("from_tz", "from_tz(to_timestamp('2024-01-01 12:00', 'YYYY-MM-DD HH24:MI'), '+02:00')", tstz,
            "to_char(%1, 'YYYY-MM-DD HH24:MI TZH:TZM')", "2024-01-01 12:00 +02:00");
        row("sys_extract_utc", "sys_extract_utc(to_timestamp_tz('2024-01-01 12:00 +02:00', 'YYYY-MM-DD HH24:MI TZH:TZM'))", ts,
            "to_char(%1, 'YYYY-MM-DD HH24:MI')", "2024-01-01 10:00");
        row("numtodsinterval", "to_char(numtodsinterval(36, 'HOUR'))", v40, "%1", "+000000001 12:00:00.000000000");
        row("to_dsinterval", "to_char(to_dsinterval('1 12:00:00'))", v40, "%1", "+000000001 12:00:00.000000000");
        row("numtoyminterval", "to_char(numtoyminterval(14, 'MONTH'))", v40, "%1", "+000000001-02");
        row("to_yminterval", "to_char(to_yminterval('1-2'))", v40, "%1", "+000000001-02");
        // time and session
        row("sysdate", "sysdate", date, "to_char(%1, 'YYYY-MM-DD')", "*");
        row("systimestamp", "systimestamp", tstz, "to_char(%1, 'YYYY-MM-DD TZH:TZM')", "*");
        row("current_date into date", "current_date", date, "to_char(%1, 'YYYY-MM-DD')", "*");
        row("current_timestamp into date", "current_timestamp", date, "to_char(%1, 'YYYY-MM-DD')", "*");
        row("current_timestamp into timestamp with time zone", "current_timestamp", tstz, "to_char(%1, 'YYYY-MM-DD TZH:TZM')", "*");
        row("localtimestamp", "localtimestamp", ts, "to_char(%1, 'YYYY-MM-DD')", "*");
        row("dbtimezone", "dbtimezone", v40, "%1", "*");
        row("sessiontimezone", "sessiontimezone", v40, "%1", "*");
        row("user", "user", v40, "%1", "DEMO");
        row("uid", "uid", num, kNum, "*");
        row("sys_context", "sys_context('USERENV', 'SESSION_USER')", v40, "%1", "DEMO");
        row("userenv", "userenv('LANGUAGE')", QStringLiteral("varchar2(100)"), "%1", "*");
        row("sys_guid", "sys_guid()", v40, kSet, "Y");
        row("empty_clob", "empty_clob()", v40, "nvl(length(%1), 0)", "0");
        row("empty_blob", "empty_blob()", v40, "nvl(length(%1), 0)", "0");
        // only inside SQL statements
        row("decode", "decode(1, 1, 'a', 'b')", v40, "%1", "a", {}, "PLS-00204");
        row("nvl2", "nvl2('x', 'a', 'b')", v40, "%1", "a", {}, "PLS-00204");
        row("vsize", "vsize('abc')", num, kNum, "3", {}, "PLS-00204");
        row("dump", "dump('abc')", QStringLiteral("varchar2(100)"), "%1", "*", {}, "PLS-00204");
        row("ora_hash", "ora_hash('abc')", num, kNum, "*", {}, "PLS-00204");
        row("width_bucket", "width_bucket(5, 0, 10, 5)", num, kNum, "3", {}, "PLS-00204");
        row("bin_to_num", "bin_to_num(1, 0, 1)", num, kNum, "5", {}, "PLS-00204");
        row("count", "count(1)", num, kNum, "1", {}, "PLS-00204");
        row("rownum", "rownum", num, kNum, "1", {}, "PLS-00204");
        // not Oracle names
        row("hex", "hex('a')", v40, "%1", {}, "ORA-00904", "PLS-00201");
        row("typeof", "typeof(1)", v40, "%1", {}, "ORA-00904", "PLS-00201");
        row("ora_to_char_num", "ora_to_char_num(5)", v40, "%1", {}, "ORA-00904", "PLS-00201");
    }

    void threeForms()
    {
        QFETCH(QString, expr);
        QFETCH(QString, type);
        QFETCH(QString, out);
        QFETCH(QString, expected);
        QFETCH(QString, sqlError);
        QFETCH(QString, plsqlError);
        const TForms f = RunForms(*Session, expr, type, out);
        if (!sqlError.isEmpty()) {
            QVERIFY2(f.Sql.startsWith(QLatin1String("error: ")) && f.Sql.contains(sqlError), qPrintable(f.Sql));
            QVERIFY2(f.Into.startsWith(QLatin1String("error: ")) && f.Into.contains(sqlError), qPrintable(f.Into));
        } else if (expected == QLatin1String("*")) {
            QVERIFY2(!f.Sql.isEmpty() && !f.Sql.startsWith(QLatin1String("error: ")), qPrintable(f.Sql));
            QCOMPARE(f.Into, f.Sql);
        } else {
            QCOMPARE(f.Sql, expected);
            QCOMPARE(f.Into, expected);
        }
        if (!plsqlError.isEmpty()) {
            QVERIFY2(f.Assign.startsWith(QLatin1String("error: ORA-06550")) && f.Assign.contains(plsqlError), qPrintable(f.Assign));
        } else {
            QCOMPARE(f.Assign, f.Sql);
        }
    }

    // Every function listed in SYS.STANDARD has a row in the table above.
    void everyStandardFunctionIsCovered()
    {
        const QStringList names = enginetest::QueryText(*Session, QStringLiteral(
            "select distinct object_name from all_arguments where package_name = 'STANDARD' and owner = 'SYS' order by 1"))
                                      .split(QLatin1Char('\n'));
        QVERIFY(names.contains(QStringLiteral("UPPER")));
        QStringList exprs = Exprs;
        exprs << QStringLiteral("regexp_like");  // a condition: tested in sqlFormsInPlsql
        const QString all = exprs.join(QLatin1Char(' ')).toUpper();
        for (const QString &n : names) {
            QVERIFY2(all.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(n))), qPrintable(n + QStringLiteral(" has no row")));
        }
    }

    // The SQL forms LIKE, TRIM, CAST and EXTRACT in PL/SQL conditions and assignments.
    void sqlFormsInPlsql_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("like") << "if 'Hello' like 'H%o' then :r := 'yes'; else :r := 'no'; end if;" << "yes";
        QTest::newRow("like is case-sensitive") << "if 'Hello' like 'h%' then :r := 'yes'; else :r := 'no'; end if;" << "no";
        QTest::newRow("like underscore") << ":r := case when 'abc' like 'a_c' and 'abbc' not like 'a_c' then 'ok' end;" << "ok";
        QTest::newRow("like escape") << "if '50%' like '50\\%' escape '\\' and not ('500' like '50\\%' escape '\\') then :r := 'ok'; end if;" << "ok";
        QTest::newRow("like NULL") << "if s like 'a%' or not (s like 'a%') then :r := 'known'; else :r := 'unknown'; end if;" << "unknown";
        QTest::newRow("like variable pattern") << "s := 'x_%'; if 'x_yz' like s then :r := 'ok'; end if;" << "ok";
        QTest::newRow("trim assignment") << "s := trim(leading '0' from '00120'); :r := s;" << "120";
        QTest::newRow("trim trailing") << ":r := '[' || trim(trailing from '  a  ') || ']';" << "[  a]";
        QTest::newRow("trim condition") << "if trim('  x ') = 'x' then :r := 'ok'; end if;" << "ok";
        QTest::newRow("cast assignment") << "n := cast('42.5' as number) * 2; :r := n;" << "85";
        QTest::newRow("cast date") << ":r := to_char(cast('2024-05-06' as date), 'DD/MM/YYYY');" << "06/05/2024";
        QTest::newRow("cast condition") << "if cast(n as varchar2(5)) is null then :r := 'null'; end if;" << "null";
        QTest::newRow("extract assignment") << "d := date '2024-05-06'; n := extract(month from d); :r := n;" << "5";
        QTest::newRow("extract condition") << "d := date '2024-05-06'; if extract(day from d) = 6 then :r := 'ok'; end if;" << "ok";
        QTest::newRow("regexp_like condition") << "if regexp_like('abc123', '^[a-z]+[0-9]+$') then :r := 'ok'; end if;" << "ok";
        QTest::newRow("native on unknown kinds") << "n := 12345; :r := substr(n, 2, 3) || lpad(n, 7, '*') || instr(n, 3);" << "234**123453";
        QTest::newRow("date to_char of bind") << ":r := to_char(to_date('2024-12-24', 'YYYY-MM-DD'), 'DY DD MON');" << "TUE 24 DEC";
        QTest::newRow("standard qualifier") << ":r := standard.upper('x') || sys.standard.lower('Y');" << "Xy";
    }

    void sqlFormsInPlsql()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        const QString block = QStringLiteral("declare\n  s varchar2(100);\n  n number;\n  d date;\nbegin\n  %1\nend;").arg(code);
        QCOMPARE(RunBlock(*Session, block), expected);
    }

    // PL/SQL prepares nothing on SQLite for a cheap built-in: the calls run natively.
    void cheapCallsPrepareNothing()
    {
        const QString block = QStringLiteral(
            "declare s varchar2(20) := 'abc'; n pls_integer := 7; d date := date '2024-01-02'; t varchar2(100);\n"
            "begin for i in 1..3 loop t := upper(s) || substr(s, 2) || instr(s, 'c') || lpad(n, 3, '0') || to_char(n) || "
            "to_char(d, 'YYYY') || length(s); end loop; :r := t; end;");
        // Every statement SQLite runs on the session's connection while the block runs.
        sqlite3 *conn = Session->Impl()->Conn;
        QStringList traced;
        sqlite3_trace_v2(
            conn, SQLITE_TRACE_STMT,
            [](unsigned, void *list, void *stmt, void *) {
                static_cast<QStringList *>(list)->append(QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(stmt))));
                return 0;
            },
            &traced);
        QCOMPARE(RunBlock(*Session, block), QStringLiteral("ABCbc3007720243"));
        const QStringList cheap = traced;
        traced.clear();
        QCOMPARE(RunBlock(*Session, QStringLiteral("begin :r := soundex('Robert'); end;")), QStringLiteral("R163"));
        const QStringList other = traced;
        sqlite3_trace_v2(conn, 0, nullptr, nullptr);
        // (Compiling the blocks looks names up in the catalogue; no built-in runs through SQL.)
        QVERIFY2(!cheap.join(QLatin1Char('\n')).contains(QLatin1String("ora_")), qPrintable(cheap.join(QLatin1Char('\n'))));
        QVERIFY2(other.contains(QStringLiteral("SELECT ora_soundex(?1)")), qPrintable(other.join(QLatin1Char('\n'))));
    }

    void beforeInsertTriggerSetsSysdate()
    {
        auto s = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(enginetest::RunAll(*s, {QStringLiteral("create table notes (id number primary key, text varchar2(20), created date not null)"),
                                          QStringLiteral("create or replace trigger notes_bi before insert on notes for each row\n"
                                                         "begin\n  :new.created := sysdate;\nend;"),
                                          QStringLiteral("insert into notes (id, text) values (1, 'a')"),
                                          QStringLiteral("insert into notes (id, text) select 2, 'b' from dual")}),
                 0);
        QCOMPARE(enginetest::QueryText(*s, QStringLiteral("select count(*) from notes where created between sysdate - 1/24 and sysdate")),
                 QStringLiteral("2"));
    }

    void packageConstantAndDefaultSysdate()
    {
        auto s = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(enginetest::RunAll(*s, {QStringLiteral("create or replace package txt as\n  nl constant varchar2(1) := chr(10);\n"
                                                         "  function lines(a varchar2, b varchar2) return varchar2;\nend;"),
                                          QStringLiteral("create or replace package body txt as\n"
                                                         "  function lines(a varchar2, b varchar2) return varchar2 is begin return a || nl || b; end;\nend;"),
                                          QStringLiteral("create or replace function age_days(since date, asof date default sysdate) return number is\n"
                                                         "begin\n  return trunc(asof) - trunc(since);\nend;")}),
                 0);
        QCOMPARE(RunBlock(*s, QStringLiteral("begin :r := txt.lines('a', 'b'); end;")), QStringLiteral("a\nb"));
        QCOMPARE(RunBlock(*s, QStringLiteral("begin :r := length(txt.nl) || ascii(txt.nl); end;")), QStringLiteral("110"));
        QCOMPARE(RunBlock(*s, QStringLiteral("begin :r := age_days(trunc(sysdate) - 3); end;")), QStringLiteral("3"));
        QCOMPARE(RunBlock(*s, QStringLiteral("begin :r := age_days(date '2024-01-01', date '2024-03-01'); end;")), QStringLiteral("60"));
    }

    // A sample schema's job history: a trigger records the old job with SYSDATE; a check refuses
    // changes outside office hours by TO_CHAR(SYSDATE, 'HH24:MI') and TO_CHAR(SYSDATE, 'DY').
    void jobHistoryFixture()
    {
        auto s = enginetest::DemoSession(TDatabase::OpenMemory());
        const QStringList ddl = {
            QStringLiteral("create table jobs (job_id varchar2(10) primary key, job_title varchar2(35) not null)"),
            QStringLiteral("create table staff (employee_id number(6) primary key, last_name varchar2(25) not null, "
                           "hire_date date not null, job_id varchar2(10) not null references jobs, department_id number(4))"),
            QStringLiteral("create table job_history (employee_id number(6) not null, start_date date not null, end_date date not null, "
                           "job_id varchar2(10) not null, department_id number(4), constraint jhist_date_interval check (end_date > start_date))"),
            QStringLiteral("create or replace procedure add_job_history(p_emp_id job_history.employee_id%type, p_start_date job_history.start_date%type,\n"
                           "  p_end_date job_history.end_date%type, p_job_id job_history.job_id%type,\n"
                           "  p_department_id job_history.department_id%type) is\n"
                           "begin\n"
                           "  insert into job_history (employee_id, start_date, end_date, job_id, department_id)\n"
                           "  values (p_emp_id, p_start_date, p_end_date, p_job_id, p_department_id);\n"
                           "end add_job_history;"),
            QStringLiteral("create or replace trigger update_job_history after update of job_id, department_id on staff for each row\n"
                           "begin\n"
                           "  add_job_history(:old.employee_id, :old.hire_date, sysdate, :old.job_id, :old.department_id);\n"
                           "end;"),
            QStringLiteral("create or replace procedure secure_dml(p_now date default sysdate) is\n"
                           "begin\n"
                           "  if to_char(p_now, 'HH24:MI') not between '08:00' and '18:00'\n"
                           "     or to_char(p_now, 'DY') in ('SAT', 'SUN') then\n"
                           "    raise_application_error(-20205, 'You may only make changes during normal office hours');\n"
                           "  end if;\n"
                           "end secure_dml;"),
            QStringLiteral("insert into jobs values ('IT_PROG', 'Programmer')"),
            QStringLiteral("insert into jobs values ('SA_REP', 'Sales Representative')"),
            QStringLiteral("insert into staff values (104, 'Ernst', date '2017-05-21', 'IT_PROG', 60)"),
        };
        QString message;
        QCOMPARE(enginetest::RunAll(*s, ddl, nullptr, &message), 0);
        QCOMPARE(enginetest::QueryText(*s, QStringLiteral("select count(*) from user_objects where status <> 'VALID'")), QStringLiteral("0"));

        QCOMPARE(enginetest::RunAll(*s, {QStringLiteral("update staff set job_id = 'SA_REP' where employee_id = 104")}), 0);
        QCOMPARE(enginetest::QueryText(*s, QStringLiteral("select employee_id, to_char(start_date, 'YYYY-MM-DD'), job_id, department_id, "
                                                           "case when end_date > sysdate - 1/24 then 'now' end from job_history")),
                 QStringLiteral("104|2017-05-21|IT_PROG|60|now"));

        // Wednesday 10:30 passes; Saturday and late evening are refused.
        QCOMPARE(enginetest::RunAll(*s, {QStringLiteral("begin secure_dml(to_date('2024-06-12 10:30', 'YYYY-MM-DD HH24:MI')); end;")}), 0);
        QCOMPARE(enginetest::RunAll(*s, {QStringLiteral("begin secure_dml(to_date('2024-06-15 10:30', 'YYYY-MM-DD HH24:MI')); end;")}, nullptr, &message),
                 20205);
        QVERIFY2(message.contains(QLatin1String("normal office hours")), qPrintable(message));
        QCOMPARE(enginetest::RunAll(*s, {QStringLiteral("begin secure_dml(to_date('2024-06-12 18:01', 'YYYY-MM-DD HH24:MI')); end;")}), 20205);
        // With the default the clock decides.
        const QDateTime now = QDateTime::currentDateTime();
        const QString hm = now.toString(QStringLiteral("HH:mm"));
        const bool office = hm >= QLatin1String("08:00") && hm <= QLatin1String("18:00") && now.date().dayOfWeek() <= 5;
        const int code = enginetest::RunAll(*s, {QStringLiteral("begin secure_dml; end;")});
        if (hm != QLatin1String("08:00") && hm != QLatin1String("18:00") && hm != QLatin1String("18:01")) {
            QCOMPARE(code, office ? 0 : 20205);
        }
    }

    // SYS.STANDARD lists the built-ins with Oracle's argument names, per overload.
    void standardInDictionary()
    {
        try {
            StandardRows();
        } catch (const EEngineError &e) {
            QFAIL(qPrintable(e.Message()));
        }
    }

private:
    void StandardRows()
    {
        QCOMPARE(enginetest::QueryText(*Session, QStringLiteral(
                     "select overload, position, argument_name, data_type, defaulted from all_arguments "
                     "where package_name = 'STANDARD' and object_name = 'SUBSTR' order by overload, position")),
                 QStringLiteral("1|0||VARCHAR2|N\n1|1|STR1|VARCHAR2|N\n1|2|POS|PL/SQL PLS_INTEGER|N\n1|3|LEN|PL/SQL PLS_INTEGER|Y\n"
                                "2|0||CLOB|N\n2|1|STR1|CLOB|N\n2|2|POS|NUMBER|N\n2|3|LEN|NUMBER|Y"));
        QCOMPARE(enginetest::QueryText(*Session, QStringLiteral(
                     "select owner, object_name, procedure_name, object_type from all_procedures "
                     "where object_name = 'STANDARD' and procedure_name in ('UPPER', 'SYSDATE') order by procedure_name, overload")),
                 QStringLiteral("SYS|STANDARD|SYSDATE|PACKAGE\nSYS|STANDARD|UPPER|PACKAGE\nSYS|STANDARD|UPPER|PACKAGE"));
        auto system = TSession::Logon(Db, QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(enginetest::QueryText(*system, QStringLiteral(
                     "select count(*) from dba_arguments where owner = 'SYS' and package_name = 'STANDARD' and object_name = 'UPPER'")),
                 QStringLiteral("4"));
    }
};

BRENVO_TEST(tst_PlsqlSqlFunctions)
#include "tst_PlsqlSqlFunctions.moc"
