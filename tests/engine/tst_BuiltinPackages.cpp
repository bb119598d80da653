#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace engine;
using enginetest::BlockOutput;
using enginetest::FirstError;
using enginetest::QueryText;
using enginetest::ScriptStatements;
using enginetest::SystemSession;

namespace {

std::unique_ptr<TSession> SysSession(const std::shared_ptr<TDatabase> &db)
{
    return TSession::Logon(db, QStringLiteral("sys"), QStringLiteral("change_on_install"), TConnectMode::cmSysDba);
}


// The value of a function call from SQL ("ORA-nnnnn" when it fails); RAW results as hex digits.
QString SqlValue(TSession &session, const QString &expr, bool raw)
{
    try {
        return QueryText(session, QStringLiteral("select %1 from dual").arg(raw ? QStringLiteral("rawtohex(%1)").arg(expr) : expr));
    } catch (const EEngineError &e) {
        return QStringLiteral("ORA-%1").arg(e.Code(), 5, 10, QLatin1Char('0'));
    }
}

QString PlsqlValue(TSession &session, const QString &expr)
{
    return BlockOutput(session, QStringLiteral("begin dbms_output.put_line(%1); end;").arg(expr));
}

}  // namespace

// The built-in packages as dictionary objects with their grants, and their routines from PL/SQL
// and SQL with Oracle's documented results and errors.
class tst_BuiltinPackages : public QObject {
    Q_OBJECT
private slots:
    void packagesAreSysObjectsWithSynonymsAndArguments()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = enginetest::DemoSession(db);
        QCOMPARE(QueryText(*demo, "select object_type, status from all_objects where owner = 'SYS' and object_name = 'UTL_RAW'"),
                 QStringLiteral("PACKAGE|VALID"));
        QCOMPARE(QueryText(*demo, "select table_owner, table_name from all_synonyms where owner = 'PUBLIC' and "
                                  "synonym_name = 'DBMS_OUTPUT'"),
                 QStringLiteral("SYS|DBMS_OUTPUT"));
        QCOMPARE(QueryText(*demo, "select procedure_name from all_procedures where owner = 'SYS' and object_name = 'UTL_RAW' "
                                  "and procedure_name = 'CAST_TO_RAW'"),
                 QStringLiteral("CAST_TO_RAW"));
        QCOMPARE(QueryText(*demo, "select argument_name, position, data_type, in_out, defaulted from all_arguments where "
                                  "owner = 'SYS' and package_name = 'UTL_RAW' and object_name = 'SUBSTR' order by position"),
                 QStringLiteral("|0|RAW|OUT|N\nR|1|RAW|IN|N\nPOS|2|BINARY_INTEGER|IN|N\nLEN|3|BINARY_INTEGER|IN|Y"));
        QCOMPARE(QueryText(*demo, "select count(*) from all_arguments where owner = 'SYS' and package_name = 'UTL_FILE' and "
                                  "object_name = 'GET_LINE' and argument_name = 'BUFFER' and in_out = 'OUT'"),
                 QStringLiteral("1"));
        // a package the user may not execute is not among its objects
        QCOMPARE(QueryText(*demo, "select count(*) from all_objects where owner = 'SYS' and object_name = 'DBMS_CRYPTO'"),
                 QStringLiteral("0"));
    }

    void defaultGrants_data()
    {
        QTest::addColumn<QString>("package");
        QTest::addColumn<QString>("publicGrant");
        QTest::newRow("DBMS_OUTPUT") << "DBMS_OUTPUT" << "1";
        QTest::newRow("UTL_RAW") << "UTL_RAW" << "1";
        QTest::newRow("DBMS_LOB") << "DBMS_LOB" << "1";
        QTest::newRow("UTL_FILE") << "UTL_FILE" << "1";
        QTest::newRow("DBMS_RANDOM") << "DBMS_RANDOM" << "1";
        QTest::newRow("UTL_HTTP") << "UTL_HTTP" << "1";
        QTest::newRow("DBMS_CRYPTO") << "DBMS_CRYPTO" << "0";
        QTest::newRow("DBMS_LOCK") << "DBMS_LOCK" << "0";
        QTest::newRow("DBMS_ALERT") << "DBMS_ALERT" << "0";
    }

    void defaultGrants()
    {
        QFETCH(QString, package);
        QFETCH(QString, publicGrant);
        auto sys = SysSession(TDatabase::OpenMemory());
        QCOMPARE(QueryText(*sys, "select count(*) from dba_tab_privs where owner = 'SYS' and table_name = :pkg and "
                                 "grantee = 'PUBLIC' and privilege = 'EXECUTE'",
                           {package}),
                 publicGrant);
        // the demo user has DBMS_LOCK of its own, as a developer's account would
        QCOMPARE(QueryText(*sys, "select grantee from dba_tab_privs where owner = 'SYS' and table_name = 'DBMS_LOCK'"),
                 QStringLiteral("DEMO"));
    }

    // GRANT and REVOKE EXECUTE by name, with SYS. and through the public synonym; a call
    // without the grant does not compile (PLS-00201) and is an invalid identifier in SQL.
    void grantAndRevokeExecute_data()
    {
        QTest::addColumn<QString>("grantor");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("query");
        const QString lock = QStringLiteral("begin dbms_lock.sleep(0); end;");
        const QString crypto = QStringLiteral("declare r raw(20); begin r := sys.dbms_crypto.hash(hextoraw('00'), 3); end;");
        const QString hashQuery = QStringLiteral("select rawtohex(dbms_crypto.hash(hextoraw('00'), 3)) from dual");
        QTest::newRow("sys, by name") << "sys" << "dbms_lock" << lock << "";
        QTest::newRow("sys, SYS.name") << "sys" << "sys.dbms_lock" << lock << "";
        QTest::newRow("dba, through the synonym") << "system" << "dbms_lock" << lock << "";
        QTest::newRow("dba, crypto") << "system" << "sys.dbms_crypto" << crypto << hashQuery;
    }

    void grantAndRevokeExecute()
    {
        QFETCH(QString, grantor);
        QFETCH(QString, object);
        QFETCH(QString, block);
        QFETCH(QString, query);
        auto db = TDatabase::OpenMemory();
        auto admin = grantor == QLatin1String("sys") ? SysSession(db) : SystemSession(db);
        QCOMPARE(FirstError(*admin, {"create user app identified by app", "grant create session to app"}), QString());
        auto app = TSession::Logon(db, QStringLiteral("app"), QStringLiteral("app"));
        QCOMPARE(FirstError(*app, {block}), QStringLiteral("ORA-06550"));
        if (!query.isEmpty()) {
            QCOMPARE(FirstError(*app, {query}), QStringLiteral("ORA-00904"));
        }
        QCOMPARE(FirstError(*admin, {QStringLiteral("grant execute on %1 to app").arg(object)}), QString());
        QCOMPARE(FirstError(*app, {block}), QString());
        if (!query.isEmpty()) {
            QCOMPARE(QueryText(*app, query), QStringLiteral("5BA93C9DB0CFF93F52B521D7420E43F6EDA2784F"));
        }
        QCOMPARE(FirstError(*admin, {QStringLiteral("revoke execute on %1 from app").arg(object)}), QString());
        QCOMPARE(FirstError(*app, {block}), QStringLiteral("ORA-06550"));
    }

    // Functions with Oracle's documented results, called from PL/SQL and from SQL.
    void functions_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<bool>("raw");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char *name, const char *expr, bool raw, const QString &expected) {
            QTest::newRow(name) << QString::fromUtf8(expr) << raw << expected;
        };
        // UTL_RAW
        row("cast_to_raw", "utl_raw.cast_to_raw('ABC')", true, "414243");
        row("cast_to_varchar2", "utl_raw.cast_to_varchar2(hextoraw('414243'))", false, "ABC");
        row("concat", "utl_raw.concat(hextoraw('01'), hextoraw('02'), hextoraw('03'))", true, "010203");
        row("length", "utl_raw.length(hextoraw('0102FF'))", false, "3");
        row("substr", "utl_raw.substr(hextoraw('0102030405'), 2, 3)", true, "020304");
        row("substr from the end", "utl_raw.substr(hextoraw('0102030405'), -2)", true, "0405");
        row("bit_and keeps the longer tail", "utl_raw.bit_and(hextoraw('0F0F'), hextoraw('FF'))", true, "0F0F");
        row("bit_or", "utl_raw.bit_or(hextoraw('0F'), hextoraw('F0'))", true, "FF");
        row("bit_xor", "utl_raw.bit_xor(hextoraw('FF00'), hextoraw('0FF0'))", true, "F0F0");
        row("bit_complement", "utl_raw.bit_complement(hextoraw('0F'))", true, "F0");
        row("compare: first difference", "utl_raw.compare(hextoraw('0102'), hextoraw('0103'))", false, "2");
        row("compare: zero padding", "utl_raw.compare(hextoraw('0102'), hextoraw('010200'))", false, "0");
        row("compare: given padding", "utl_raw.compare(hextoraw('0102'), hextoraw('0102FF'), hextoraw('FF'))", false, "0");
        row("translate drops unmatched", "utl_raw.translate(hextoraw('0102030102'), hextoraw('0102'), hextoraw('FF'))", true,
            "FF03FF");
        row("transliterate pads", "utl_raw.transliterate(hextoraw('010203'), hextoraw('AA'), hextoraw('0102'), hextoraw('00'))",
            true, "AA0003");
        row("xrange", "utl_raw.xrange(hextoraw('41'), hextoraw('44'))", true, "41424344");
        row("xrange wraps", "utl_raw.xrange(hextoraw('FE'), hextoraw('01'))", true, "FEFF0001");
        row("reverse", "utl_raw.reverse(hextoraw('010203'))", true, "030201");
        row("copies", "utl_raw.copies(hextoraw('AB'), 3)", true, "ABABAB");
        row("overlay", "utl_raw.overlay(hextoraw('AABB'), hextoraw('010203040506'), 2)", true, "01AABB040506");
        row("cast_from_number", "utl_raw.cast_from_number(100)", true, "C202");
        row("cast_to_number", "utl_raw.cast_to_number(hextoraw('C202'))", false, "100");
        row("number round trip", "utl_raw.cast_to_number(utl_raw.cast_from_number(-123.45))", false, "-123.45");
        row("cast_from_binary_integer", "utl_raw.cast_from_binary_integer(258)", true, "00000102");
        row("little endian", "utl_raw.cast_from_binary_integer(258, 2)", true, "02010000");
        row("cast_to_binary_integer", "utl_raw.cast_to_binary_integer(hextoraw('00000102'))", false, "258");
        row("short little endian", "utl_raw.cast_to_binary_integer(hextoraw('0201'), 2)", false, "258");
        row("convert", "utl_raw.convert(utl_raw.cast_to_raw('é'), 'WE8ISO8859P1', 'AL32UTF8')", true, "E9");
        // UTL_ENCODE
        row("base64_encode", "utl_raw.cast_to_varchar2(utl_encode.base64_encode(utl_raw.cast_to_raw('Hello')))", false, "SGVsbG8=");
        row("base64_decode", "utl_raw.cast_to_varchar2(utl_encode.base64_decode(utl_raw.cast_to_raw('SGVsbG8=')))", false, "Hello");
        row("base64 lines of 64", "length(utl_raw.cast_to_varchar2(utl_encode.base64_encode(utl_raw.copies(hextoraw('41'), 60))))",
            false, "82");
        row("text_encode quoted-printable", "utl_encode.text_encode('Hi=there', 'AL32UTF8', 2)", false, "Hi=3Dthere");
        row("text_decode base64", "utl_encode.text_decode('SGVsbG8=', 'AL32UTF8', 1)", false, "Hello");
        row("quoted_printable_encode",
            "utl_raw.cast_to_varchar2(utl_encode.quoted_printable_encode(utl_raw.cast_to_raw('café')))", false, "caf=C3=A9");
        row("quoted_printable_decode",
            "utl_raw.cast_to_varchar2(utl_encode.quoted_printable_decode(utl_raw.cast_to_raw('caf=C3=A9')))", false, "café");
        row("uuencode complete", "replace(utl_raw.cast_to_varchar2(utl_encode.uuencode(utl_raw.cast_to_raw('Cat'))), chr(10), '|')",
            false, "begin 0 uuencode.txt|#0V%T|`|end|");
        row("uuencode middle piece", "utl_raw.cast_to_varchar2(utl_encode.uuencode(utl_raw.cast_to_raw('Cat'), 3))",
            false, "#0V%T\n");
        row("uuencode header piece named", "replace(utl_raw.cast_to_varchar2(utl_encode.uuencode(utl_raw.cast_to_raw('Cat'), 2, 'a.txt', '644')), chr(10), '|')",
            false, "begin 644 a.txt|#0V%T|");
        row("uudecode round trip", "utl_raw.cast_to_varchar2(utl_encode.uudecode(utl_encode.uuencode(utl_raw.cast_to_raw("
            "'What is the date? ' || rpad('x', 60, 'y')))))", false, "What is the date? x" + QString(59, u'y'));
        row("mimeheader_encode", "utl_encode.mimeheader_encode('café', 'AL32UTF8')", false, "=?AL32UTF8?Q?caf=C3=A9?=");
        row("mimeheader_encode base64", "utl_encode.mimeheader_encode('café', 'AL32UTF8', 1)", false,
            "=?AL32UTF8?B?Y2Fmw6k=?=");
        row("mimeheader_decode", "utl_encode.mimeheader_decode('Re: =?WE8ISO8859P1?Q?caf=E9?=')", false, "Re: café");
        // UTL_I18N and UTL_URL
        row("string_to_raw", "utl_i18n.string_to_raw('é', 'AL32UTF8')", true, "C3A9");
        row("string_to_raw latin-1", "utl_i18n.string_to_raw('é', 'WE8ISO8859P1')", true, "E9");
        row("raw_to_char", "utl_i18n.raw_to_char(hextoraw('C3A9'), 'AL32UTF8')", false, "é");
        row("escape_reference", "utl_i18n.escape_reference('abé', 'US7ASCII')", false, "ab&#xe9;");
        row("unescape_reference", "utl_i18n.unescape_reference('a&lt;b&#x41;&#66;')", false, "a<bAB");
        row("url escape", "utl_url.escape('http://h.example/a b?x=1&y=é')", false, "http://h.example/a%20b?x=1&y=%E9");
        row("url unescape", "utl_url.unescape('a%20b%2Fc')", false, "a b/c");
        // DBMS_LOB on values
        row("getlength counts UTF-16 units", "dbms_lob.getlength(to_clob('a😀b'))", false, "4");
        row("lob substr", "dbms_lob.substr(to_clob('abcdef'), 3, 2)", false, "bcd");
        row("lob substr outside", "dbms_lob.substr(to_clob('abc'), 0)", false, "");
        row("lob instr nth", "dbms_lob.instr(to_clob('abcabc'), 'bc', 1, 2)", false, "5");
        row("lob compare", "dbms_lob.compare(to_clob('abc'), to_clob('abd'))", false, "-1");
        // DBMS_CRYPTO (granted to the session in the test)
        row("hash sha1", "dbms_crypto.hash(utl_raw.cast_to_raw('abc'), 3)", true, "A9993E364706816ABA3E25717850C26C9CD0D89D");
        row("hash sha256", "dbms_crypto.hash(utl_raw.cast_to_raw('abc'), 4)", true,
            "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
        row("hash md5", "dbms_crypto.hash(utl_raw.cast_to_raw('abc'), 2)", true, "900150983CD24FB0D6963F7D28E17F72");
        row("mac sha256",
            "dbms_crypto.mac(utl_raw.cast_to_raw('The quick brown fox jumps over the lazy dog'), 3, utl_raw.cast_to_raw('key'))",
            true, "F7BC83F430538424B13298E6AA6FB143EF4D59A14946175997479DBC2D1A3CD8");
        row("aes128 ecb without padding",
            "dbms_crypto.encrypt(hextoraw('6BC1BEE22E409F96E93D7E117393172A'), 6 + 768 + 8192, "
            "hextoraw('2B7E151628AED2A6ABF7158809CF4F3C'))",
            true, "3AD77BB40D7A3660A89ECAF32466EF97");
        row("randombytes", "utl_raw.length(dbms_crypto.randombytes(16))", false, "16");
        row("obfuscation md5", "dbms_obfuscation_toolkit.md5(utl_raw.cast_to_raw('abc'))", true, "900150983CD24FB0D6963F7D28E17F72");
    }

    void functions()
    {
        QFETCH(QString, expr);
        QFETCH(bool, raw);
        QFETCH(QString, expected);
        auto db = TDatabase::OpenMemory();
        SysSession(db)->Execute(QStringLiteral("grant execute on dbms_crypto to demo"));
        auto demo = enginetest::DemoSession(db);
        QCOMPARE(PlsqlValue(*demo, expr), expected);
        QCOMPARE(SqlValue(*demo, expr, raw), expected);
    }

    void errors_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("error");
        QTest::newRow("substr at 0") << "utl_raw.substr(hextoraw('01'), 0)" << "ORA-06502";
        QTest::newRow("substr past the end") << "utl_raw.substr(hextoraw('0102'), 1, 3)" << "ORA-06502";
        QTest::newRow("reverse of NULL") << "utl_raw.reverse(null)" << "ORA-06502";
        QTest::newRow("unknown character set") << "utl_raw.convert(hextoraw('41'), 'NOSUCHSET', 'AL32UTF8')" << "ORA-06502";
        QTest::newRow("key too short") << "dbms_crypto.encrypt(hextoraw('00'), 8 + 256 + 4096, hextoraw('01'))" << "ORA-28234";
        QTest::newRow("cipher without chaining") << "dbms_crypto.encrypt(hextoraw('00'), 1 + 4096, hextoraw('0102030405060708'))"
                                                 << "ORA-28827";
        QTest::newRow("http") << "utl_http.request('http://example.com/')" << "ORA-29273";
        QTest::newRow("inaddr") << "utl_inaddr.get_host_address('localhost')" << "ORA-24247";
    }

    void errors()
    {
        QFETCH(QString, expr);
        QFETCH(QString, error);
        auto db = TDatabase::OpenMemory();
        SysSession(db)->Execute(QStringLiteral("grant execute on dbms_crypto to demo"));
        auto demo = enginetest::DemoSession(db);
        QCOMPARE(PlsqlValue(*demo, expr), error);
        QCOMPARE(SqlValue(*demo, expr, false), error);
    }

    // What PL/SQL alone can call: BOOLEAN arguments, the packages' exceptions and constants,
    // procedures with state.
    void plsqlOnly_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char *name, const char *block, const char *expected) {
            QTest::newRow(name) << QString::fromUtf8(block) << QString::fromUtf8(expected);
        };
        row("simple_sql_name", "begin dbms_output.put_line(dbms_assert.simple_sql_name('emp_1$')); end;", "emp_1$");
        row("simple_sql_name refuses",
            "begin dbms_output.put_line(dbms_assert.simple_sql_name('emp; drop table x')); "
            "exception when dbms_assert.invalid_sql_name then dbms_output.put_line('refused ' || sqlcode); end;",
            "refused -44003");
        row("qualified_sql_name", "begin dbms_output.put_line(dbms_assert.qualified_sql_name('demo.emp@remote')); end;",
            "demo.emp@remote");
        row("qualified_sql_name refuses", "begin dbms_output.put_line(dbms_assert.qualified_sql_name('demo..emp')); end;",
            "ORA-44004");
        row("schema_name", "begin dbms_output.put_line(dbms_assert.schema_name('DEMO')); end;", "DEMO");
        row("schema_name is exact", "begin dbms_output.put_line(dbms_assert.schema_name('demo')); end;", "ORA-44001");
        row("sql_object_name", "begin dbms_output.put_line(dbms_assert.sql_object_name('demo.emp')); end;", "demo.emp");
        row("sql_object_name refuses", "begin dbms_output.put_line(dbms_assert.sql_object_name('no_such_table')); end;",
            "ORA-44002");
        row("enquote_name", "begin dbms_output.put_line(dbms_assert.enquote_name('emp') || dbms_assert.enquote_name('\"Emp\"') "
                            "|| dbms_assert.enquote_name('emp', false)); end;",
            "\"EMP\"\"Emp\"\"emp\"");
        row("enquote_literal", "begin dbms_output.put_line(dbms_assert.enquote_literal('it''''s')); end;", "'it''s'");
        row("enquote_literal refuses a lone quote", "begin dbms_output.put_line(dbms_assert.enquote_literal('it''s')); end;",
            "ORA-06502");
        row("url escape reserved", "begin dbms_output.put_line(utl_url.escape('a/b c', true)); end;", "a%2Fb%20c");
        row("random seed repeats",
            "declare a number; b number; begin dbms_random.seed(42); a := dbms_random.value; dbms_random.seed(42); "
            "b := dbms_random.value; dbms_output.put_line(case when a = b and a >= 0 and a < 1 then 'same' else 'differ' end); end;",
            "same");
        row("random range",
            "declare v number; bad pls_integer := 0; begin for i in 1 .. 200 loop v := dbms_random.value(5, 10); "
            "if v < 5 or v >= 10 then bad := bad + 1; end if; end loop; dbms_output.put_line(bad); end;",
            "0");
        row("random string",
            "declare s varchar2(100) := dbms_random.string('U', 12); begin dbms_output.put_line(length(s) || "
            "case when regexp_like(s, '^[A-Z]+$') then ' upper' end); end;",
            "12 upper");
        row("lob constants", "begin dbms_output.put_line(dbms_lob.call || ' ' || dbms_lob.session || ' ' || dbms_lob.lobmaxsize); end;",
            "12 10 18446744073709551615");
        row("3des round trip",
            "declare k raw(24) := utl_raw.cast_to_raw('0123456789abcdefghijklmn'); e raw(100); begin "
            "e := dbms_crypto.encrypt(utl_raw.cast_to_raw('secret text'), dbms_crypto.des3_cbc_pkcs5, k); "
            "dbms_output.put_line(utl_raw.length(e) || ' ' || "
            "utl_raw.cast_to_varchar2(dbms_crypto.decrypt(e, dbms_crypto.des3_cbc_pkcs5, k))); end;",
            "16 secret text");
        row("aes256 cfb round trip with an iv",
            "declare k raw(32) := dbms_crypto.randombytes(32); iv raw(16) := dbms_crypto.randombytes(16); "
            "t pls_integer := dbms_crypto.encrypt_aes256 + dbms_crypto.chain_cfb + dbms_crypto.pad_none; e raw(100); begin "
            "e := dbms_crypto.encrypt(utl_raw.cast_to_raw('odd length'), t, k, iv); "
            "dbms_output.put_line(utl_raw.length(e) || ' ' || utl_raw.cast_to_varchar2(dbms_crypto.decrypt(e, t, k, iv))); end;",
            "10 odd length");
        row("key too short is KEYBADSIZE",
            "declare e raw(100); begin e := dbms_crypto.encrypt(hextoraw('00'), dbms_crypto.des3_cbc_pkcs5, hextoraw('01')); "
            "exception when dbms_crypto.keybadsize then dbms_output.put_line('bad key'); end;",
            "bad key");
        row("network denied", "declare r utl_http.req; begin r := utl_http.begin_request('http://example.com/'); end;",
            "ORA-29273");
    }

    void plsqlOnly()
    {
        QFETCH(QString, block);
        QFETCH(QString, expected);
        auto db = TDatabase::OpenMemory();
        SysSession(db)->Execute(QStringLiteral("grant execute on dbms_crypto to demo"));
        auto demo = enginetest::DemoSession(db);
        QCOMPARE(BlockOutput(*demo, block), expected);
    }

    // DBMS_LOB on stored LOBs from SQL (BLOBs in bytes, CLOBs in UTF-16 units) and from PL/SQL.
    void dbmsLobReadsStoredLobs()
    {
        auto demo = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*demo, {"create table docs (id number primary key, c clob, b blob)",
                                    QStringLiteral("insert into docs values (1, 'Hello 😀 world', hextoraw('000102030405'))"),
                                    "insert into docs values (2, null, null)"}),
                 QString());
        QCOMPARE(QueryText(*demo, "select dbms_lob.getlength(c), dbms_lob.getlength(b) from docs order by id"),
                 QStringLiteral("14|6\n|"));
        QCOMPARE(QueryText(*demo, "select dbms_lob.substr(c, 5, 7), rawtohex(dbms_lob.substr(b, 2, 3)) from docs where id = 1"),
                 QStringLiteral("😀 wo|0203"));
        QCOMPARE(QueryText(*demo, "select dbms_lob.instr(c, 'world'), dbms_lob.instr(b, hextoraw('0304')) from docs where id = 1"),
                 QStringLiteral("10|4"));
        QCOMPARE(QueryText(*demo, "select dbms_lob.compare(c, to_clob('Hello')), dbms_lob.compare(c, c), "
                                  "dbms_lob.compare(b, hextoraw('0001')) from docs where id = 1"),
                 QStringLiteral("1|0|1"));
        QCOMPARE(BlockOutput(*demo, "declare v clob; begin select c into v from docs where id = 1; "
                                    "dbms_output.put_line(dbms_lob.getlength(v) || ' ' || dbms_lob.substr(v, 5, 1) || ' ' || "
                                    "dbms_lob.instr(v, 'o', 1, 2)); end;"),
                 QStringLiteral("14 Hello 11"));
    }

    // The table-data dialogs ask for a LOB's size by ROWID (the catalogue query TDDQueryLobLength
    // writes these statements; tests/results and the catalogue run test run its own output too).
    void lobLengthStatementsOfTheFieldDialogs()
    {
        auto demo = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*demo, {"create table fld_t (id number primary key, notes clob, doc xmltype, pic blob)",
                                    "insert into fld_t values (1, 'stored text', xmltype('<a>1</a>'), hextoraw('010203'))"}),
                 QString());
        const QString rowid = QueryText(*demo, "select rowid from fld_t where id = 1");
        const QString doc = QueryText(*demo, "select length(xmltype.getclobval(doc)) from fld_t");
        const std::pair<QString, QString> cases[] = {
            {QStringLiteral("select dbms_lob.getlength(\"NOTES\") thelength\nfrom \"FLD_T\"\nwhere rowid = :brenvo__rowid"),
             QStringLiteral("11")},
            {QStringLiteral("select dbms_lob.getlength(\"PIC\") thelength\nfrom \"DEMO\".\"FLD_T\"\nwhere rowid = :brenvo__rowid"),
             QStringLiteral("3")},
            {QStringLiteral("select dbms_lob.getlength(xmltype.getclobval(\"DOC\")) thelength\nfrom \"DEMO\".\"FLD_T\"\n"
                            "where rowid = :brenvo__rowid"),
             doc}};
        for (const auto &[sql, expected] : cases) {
            QCOMPARE(QueryText(*demo, sql, {rowid}), expected);
        }
    }

    // A sample schema's populate script builds binary columns with UTL_RAW.CAST_TO_RAW in an
    // INSERT .. SELECT: every row loads.
    void sampleSchemaLoadsEveryRow()
    {
        auto demo = enginetest::DemoSession(TDatabase::OpenMemory());
        const QStringList script = ScriptStatements(TestDataPath(QStringLiteral("/media-schema.sql")));
        QVERIFY(script.size() > 8);
        for (const QString &sql : script) {
            QString message;
            QVERIFY2(enginetest::RunAll(*demo, {sql}, nullptr, &message) == 0, qPrintable(sql + QStringLiteral(": ") + message));
        }
        QCOMPARE(QueryText(*demo, "select count(*) from product_media"), QStringLiteral("5"));
        QCOMPARE(QueryText(*demo, "select m.ad_id, utl_raw.cast_to_varchar2(m.ad_header), dbms_lob.getlength(m.ad_composite), "
                                  "utl_raw.cast_to_varchar2(dbms_lob.substr(m.ad_composite, 9, 1)) "
                                  "from product_media m where m.product_id = 3106"),
                 QStringLiteral("13106|KEYBOARD|31|Composite"));
        QCOMPARE(QueryText(*demo, "select count(*) from product_media m join product_catalog c using (product_id) where "
                                  "dbms_lob.getlength(m.ad_composite) = length('Composite image of ' || c.product_name) and "
                                  "m.ad_finaltext like '% (final)'"),
                 QStringLiteral("5"));
    }

    // Directory objects: who may create them, the grants on them, ALL_DIRECTORIES; UTL_FILE
    // writes, reads and manages files in their folders.
    void directoriesAndUtlFile()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        auto demo = enginetest::DemoSession(db);
        QCOMPARE(FirstError(*demo, {QStringLiteral("create directory demo_dir as '%1'").arg(folder.path())}),
                 QStringLiteral("ORA-01031"));
        QCOMPARE(FirstError(*system, {QStringLiteral("create directory data_dir as '%1'").arg(folder.path())}), QString());
        QCOMPARE(FirstError(*system, {QStringLiteral("create directory data_dir as '/tmp'")}), QStringLiteral("ORA-00955"));
        QCOMPARE(QueryText(*system, "select owner, directory_name, directory_path from all_directories"),
                 QStringLiteral("SYS|DATA_DIR|%1").arg(folder.path()));
        QCOMPARE(QueryText(*demo, "select count(*) from all_directories"), QStringLiteral("0"));
        const QString write = QStringLiteral(
            "declare f utl_file.file_type; begin f := utl_file.fopen('DATA_DIR', 'out.txt', 'w'); "
            "utl_file.put_line(f, 'first'); utl_file.put(f, 'sec'); utl_file.put(f, 'ond'); utl_file.new_line(f); "
            "utl_file.putf(f, 'n=%s\\n', 42); dbms_output.put_line(case when utl_file.is_open(f) then 'open' end); "
            "utl_file.fclose(f); dbms_output.put_line(case when utl_file.is_open(f) then 'open' else 'closed' end); end;");
        QCOMPARE(BlockOutput(*demo, write), QStringLiteral("ORA-29289"));
        QCOMPARE(FirstError(*system, {"grant read, write on directory data_dir to demo"}), QString());
        QCOMPARE(QueryText(*demo, "select directory_name from all_directories"), QStringLiteral("DATA_DIR"));
        QCOMPARE(BlockOutput(*demo, write), QStringLiteral("open|closed"));
        QFile written(QDir(folder.path()).filePath(QStringLiteral("out.txt")));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("first\nsecond\nn=42\n"));
        const QString read = QStringLiteral(
            "declare f utl_file.file_type; l varchar2(100); begin f := utl_file.fopen('DATA_DIR', 'out.txt', 'r'); "
            "loop begin utl_file.get_line(f, l); exception when no_data_found then exit; end; dbms_output.put_line(l); end loop; "
            "utl_file.fclose(f); end;");
        QCOMPARE(BlockOutput(*demo, read), QStringLiteral("first|second|n=42"));
        QCOMPARE(BlockOutput(*demo, "declare e boolean; n number; b binary_integer; begin "
                                    "utl_file.fcopy('DATA_DIR', 'out.txt', 'DATA_DIR', 'copy.txt', 2, 2); "
                                    "utl_file.frename('DATA_DIR', 'copy.txt', 'DATA_DIR', 'moved.txt'); "
                                    "utl_file.fgetattr('DATA_DIR', 'moved.txt', e, n, b); "
                                    "dbms_output.put_line(case when e then 'exists ' end || n); "
                                    "utl_file.fremove('DATA_DIR', 'moved.txt'); "
                                    "utl_file.fgetattr('DATA_DIR', 'moved.txt', e, n, b); "
                                    "dbms_output.put_line(case when e then 'exists' else 'gone' end); end;"),
                 QStringLiteral("exists 7|gone"));
        // bytes: a BLOB written in chunks as code that saves a BLOB to a file does, and read back
        QCOMPARE(BlockOutput(*demo, "declare f utl_file.file_type; b blob; buf raw(32767); amount binary_integer := 3; "
                                    "pos integer := 1; begin "
                                    "b := to_blob(utl_raw.cast_to_raw('ab' || chr(0) || chr(10) || 'cdefg')); "
                                    "f := utl_file.fopen('DATA_DIR', 'bytes.bin', 'wb', 32767); "
                                    "while pos <= dbms_lob.getlength(b) loop dbms_lob.read(b, amount, pos, buf); "
                                    "utl_file.put_raw(f, buf, true); pos := pos + amount; end loop; "
                                    "dbms_output.put_line(utl_file.fgetpos(f)); utl_file.fclose(f); "
                                    "f := utl_file.fopen('DATA_DIR', 'bytes.bin', 'rb'); utl_file.get_raw(f, buf, 4); "
                                    "dbms_output.put_line(rawtohex(buf) || ' at ' || utl_file.fgetpos(f)); "
                                    "utl_file.fseek(f, relative_offset => 2); utl_file.get_raw(f, buf); "
                                    "dbms_output.put_line(utl_raw.cast_to_varchar2(buf)); "
                                    "utl_file.fseek(f, 0); utl_file.get_raw(f, buf, 2); dbms_output.put_line(rawtohex(buf)); "
                                    "begin utl_file.fseek(f, 100); exception when utl_file.invalid_offset then "
                                    "dbms_output.put_line('invalid offset'); end; "
                                    "utl_file.fseek(f, 9); begin utl_file.get_raw(f, buf); exception when no_data_found then "
                                    "dbms_output.put_line('end'); end; utl_file.fclose(f); end;"),
                 QStringLiteral("9|6162000A at 4|efg|6162|invalid offset|end"));
        QCOMPARE(BlockOutput(*demo, "declare f utl_file.file_type; begin f := utl_file.fopen('DATA_DIR', 'bytes.bin', 'r'); "
                                    "utl_file.put_raw(f, '41'); end;"),
                 QStringLiteral("ORA-29283"));
        // a routine the package does not have is not declared (not an invalid package)
        try {
            demo->Execute(QStringLiteral("declare f utl_file.file_type; begin utl_file.put_bytes(f, '41'); end;"));
            QFAIL("a call of a missing routine compiled");
        } catch (const EEngineError &e) {
            QVERIFY2(e.Message().contains(QLatin1String("PLS-00201: identifier 'UTL_FILE.PUT_BYTES' must be declared")),
                     qPrintable(e.Message()));
        }
        // Oracle's exceptions
        QCOMPARE(BlockOutput(*demo, "declare f utl_file.file_type; begin f := utl_file.fopen('DATA_DIR', 'out.txt', 'x'); end;"),
                 QStringLiteral("ORA-29281"));
        QCOMPARE(BlockOutput(*demo, "declare f utl_file.file_type; begin f := utl_file.fopen('NO_DIR', 'out.txt', 'r'); end;"),
                 QStringLiteral("ORA-29280"));
        QCOMPARE(BlockOutput(*demo, "declare f utl_file.file_type; begin f := utl_file.fopen('DATA_DIR', 'none.txt', 'r'); "
                                    "exception when utl_file.invalid_operation then dbms_output.put_line('no file'); end;"),
                 QStringLiteral("no file"));
        QCOMPARE(BlockOutput(*demo, "declare f utl_file.file_type; begin utl_file.put_line(f, 'x'); end;"),
                 QStringLiteral("ORA-29282"));
        QCOMPARE(FirstError(*system, {"revoke write on directory data_dir from demo"}), QString());
        QCOMPARE(BlockOutput(*demo, read), QStringLiteral("first|second|n=42"));
        QCOMPARE(BlockOutput(*demo, write), QStringLiteral("ORA-29289"));
        QCOMPARE(FirstError(*demo, {"drop directory data_dir"}), QStringLiteral("ORA-01031"));
        QCOMPARE(FirstError(*system, {"drop directory data_dir"}), QString());
        QCOMPARE(BlockOutput(*demo, read), QStringLiteral("ORA-29280"));
    }

    // Names that leave the directory's folder are refused before any file is touched.
    void utlFileRefusesPathsOutsideTheFolder_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        QTest::newRow("parent") << "../outside.txt" << "ORA-29288";
        QTest::newRow("parent inside a path") << "sub/../../outside.txt" << "ORA-29288";
        QTest::newRow("absolute") << "<root>/outside.txt" << "ORA-29288";
        QTest::newRow("link to a folder outside") << "out_link/secret.txt" << "ORA-29283";
        QTest::newRow("link to a file outside") << "file_link" << "ORA-29283";
        QTest::newRow("link inside the folder") << "in_link" << "inside";
        QTest::newRow("subfolder") << "sub/inner.txt" << "inner";
    }

    void utlFileRefusesPathsOutsideTheFolder()
    {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QDir dir(root.path());
        QVERIFY(dir.mkdir(QStringLiteral("data")) && dir.mkdir(QStringLiteral("outside")) && dir.mkdir(QStringLiteral("data/sub")));
        const auto put = [&](const QString &path, const QByteArray &text) {
            QFile f(dir.filePath(path));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        };
        put(QStringLiteral("outside/secret.txt"), "secret\n");
        put(QStringLiteral("outside.txt"), "secret\n");
        put(QStringLiteral("data/inside.txt"), "inside\n");
        put(QStringLiteral("data/sub/inner.txt"), "inner\n");
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("outside")), dir.filePath(QStringLiteral("data/out_link"))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("outside/secret.txt")), dir.filePath(QStringLiteral("data/file_link"))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("data/inside.txt")), dir.filePath(QStringLiteral("data/in_link"))));
        file.replace(QStringLiteral("<root>"), root.path());
        auto db = TDatabase::OpenMemory();
        SystemSession(db)->Execute(QStringLiteral("create directory data_dir as '%1'").arg(dir.filePath(QStringLiteral("data"))));
        auto sys = SysSession(db);
        QCOMPARE(BlockOutput(*sys, QStringLiteral("declare f utl_file.file_type; l varchar2(100); begin "
                                                  "f := utl_file.fopen('DATA_DIR', '%1', 'r'); utl_file.get_line(f, l); "
                                                  "utl_file.fclose(f); dbms_output.put_line(l); end;")
                                       .arg(file)),
                 expected);
        // nothing outside was changed by a refused write
        QCOMPARE(BlockOutput(*sys, QStringLiteral("declare f utl_file.file_type; begin f := utl_file.fopen('DATA_DIR', '%1', 'w'); "
                                                  "utl_file.fclose(f); dbms_output.put_line('written'); end;")
                                       .arg(file))
                     .startsWith(QLatin1String("ORA-")),
                 expected.startsWith(QLatin1String("ORA-")));
        QFile secret(dir.filePath(QStringLiteral("outside/secret.txt")));
        QVERIFY(secret.open(QIODevice::ReadOnly));
        QCOMPARE(secret.readAll(), QByteArray("secret\n"));
    }
};

BRENVO_TEST(tst_BuiltinPackages)
#include "tst_BuiltinPackages.moc"
