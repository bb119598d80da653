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

// DBMS_LOB's locators: temporary LOBs in session memory, LOBs stored in table rows written in
// place within the transaction, and BFILEs over directory objects.
class tst_DbmsLob : public QObject {
    Q_OBJECT
private slots:
    // The routines on temporary CLOBs and BLOBs, with Oracle's errors.
    void routinesOnTemporaryLobs_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char *name, const char *declare, const char *body, const char *expected) {
            QTest::newRow(name) << QStringLiteral("declare %1 begin %2 end;").arg(QString::fromUtf8(declare), QString::fromUtf8(body))
                                << QString::fromUtf8(expected);
        };
        row("createtemporary", "c clob;",
            "dbms_lob.createtemporary(c, true); dbms_output.put_line(dbms_lob.istemporary(c) || ' ' || dbms_lob.getlength(c) "
            "|| ' ' || case when c is null then 'null' else 'not null' end);",
            "1 0 not null");
        row("write pads after the end", "c clob;",
            "dbms_lob.createtemporary(c, false); dbms_lob.writeappend(c, 3, 'abc'); dbms_lob.write(c, 2, 6, 'xy'); "
            "dbms_output.put_line('[' || c || ']' || dbms_lob.getlength(c));",
            "[abc  xy]7");
        row("write overwrites", "c clob := 'abcdef';", "dbms_lob.write(c, 2, 2, 'XYZ'); dbms_output.put_line(c);", "aXYdef");
        row("writeappend takes amount characters", "c clob := 'x';", "dbms_lob.writeappend(c, 2, 'abc'); dbms_output.put_line(c);",
            "xab");
        row("amount beyond the buffer", "c clob := 'x';", "dbms_lob.writeappend(c, 4, 'abc');", "ORA-21560");
        row("write offset 0", "c clob := 'x';", "dbms_lob.write(c, 1, 0, 'a');", "ORA-21560");
        row("writeappend to NULL", "c clob;", "dbms_lob.writeappend(c, 1, 'a');", "ORA-22275");
        row("read", "c clob := 'Hello world'; n integer := 5; b varchar2(10);",
            "dbms_lob.read(c, n, 7, b); dbms_output.put_line(n || ':' || b); n := 10; dbms_lob.read(c, n, 7, b); "
            "dbms_output.put_line(n || ':' || b);",
            "5:world|5:world");
        row("read past the end", "c clob := 'abc'; n integer := 2; b varchar2(10);", "dbms_lob.read(c, n, 4, b);", "ORA-01403");
        row("read amount 0", "c clob := 'abc'; n integer := 0; b varchar2(10);", "dbms_lob.read(c, n, 1, b);", "ORA-21560");
        row("read NULL", "c clob; n integer := 1; b varchar2(10);", "dbms_lob.read(c, n, 1, b);", "ORA-06502");
        row("erase", "c clob := 'abcdef'; n integer := 10;",
            "dbms_lob.erase(c, n, 3); dbms_output.put_line('[' || c || ']' || n);", "[ab    ]4");
        row("trim", "c clob := 'abcdef';", "dbms_lob.trim(c, 2); dbms_output.put_line(c || dbms_lob.getlength(c));", "ab2");
        row("trim beyond the length", "c clob := 'abc';", "dbms_lob.trim(c, 4);", "ORA-22926");
        row("append and copy", "a clob := 'abc'; b clob := 'XYZ';",
            "dbms_lob.append(a, b); dbms_lob.copy(a, b, 2, 8, 2); dbms_output.put_line('[' || a || ']');", "[abcXYZ YZ]");
        row("append to NULL", "a clob; b clob := 'x';", "dbms_lob.append(a, b);", "ORA-06502");
        row("substr, instr and compare", "c clob := 'abcabc';",
            "dbms_output.put_line(dbms_lob.substr(c, 3, 2) || ' ' || dbms_lob.instr(c, 'bc', 1, 2) || ' ' || "
            "dbms_lob.compare(c, to_clob('abd'), 3) || ' ' || nvl(dbms_lob.substr(c, 1, 7), 'null'));",
            "bca 5 -1 null");
        row("blob in bytes", "b blob;",
            "dbms_lob.createtemporary(b, true); dbms_lob.writeappend(b, 3, hextoraw('0A0B0C')); "
            "dbms_lob.write(b, 1, 5, hextoraw('FF')); dbms_output.put_line(dbms_lob.getlength(b) || ' ' || "
            "rawtohex(dbms_lob.substr(b, 2, 2)) || ' ' || dbms_lob.instr(b, hextoraw('0C')) || ' ' || rawtohex(b));",
            "5 0B0C 3 0A0B0C00FF");
        row("blob read", "b blob := hextoraw('00112233'); r raw(10); n integer := 3;",
            "dbms_lob.read(b, n, 2, r); dbms_output.put_line(n || ' ' || rawtohex(r));", "3 112233");
        row("converttoblob and back", "c clob := 'Grüße'; b blob; c2 clob; d integer := 1; s integer := 1; l integer := 0; w integer;",
            "dbms_lob.createtemporary(b, true); "
            "dbms_lob.converttoblob(b, c, dbms_lob.lobmaxsize, d, s, dbms_lob.default_csid, l, w); "
            "dbms_output.put_line(dbms_lob.getlength(b) || ' ' || d || ' ' || s || ' ' || w || ' ' || rawtohex(b)); "
            "dbms_lob.createtemporary(c2, true); d := 1; s := 1; "
            "dbms_lob.converttoclob(c2, b, dbms_lob.lobmaxsize, d, s, dbms_lob.default_csid, l, w); "
            "dbms_output.put_line(c2 || ' ' || d || ' ' || s);",
            "7 8 6 0 4772C3BCC39F65|Grüße 6 8");
        row("open and close", "c clob := 'x';",
            "dbms_lob.open(c, dbms_lob.lob_readwrite); dbms_output.put_line(dbms_lob.isopen(c)); dbms_lob.close(c); "
            "dbms_output.put_line(dbms_lob.isopen(c));",
            "1|0");
        row("open twice", "c clob := 'x';", "dbms_lob.open(c, dbms_lob.lob_readonly); dbms_lob.open(c, dbms_lob.lob_readonly);",
            "ORA-22293");
        row("close unopened", "c clob := 'x';", "dbms_lob.close(c);", "ORA-22289");
        row("freetemporary", "c clob;",
            "dbms_lob.createtemporary(c, true); dbms_lob.freetemporary(c); "
            "dbms_output.put_line(case when c is null then 'null' end);",
            "null");
        row("chunk size", "c clob := 'x';", "dbms_output.put_line(case when dbms_lob.getchunksize(c) > 0 then 'ok' end);", "ok");
        row("assignment copies a temporary LOB", "a clob; b clob;",
            "dbms_lob.createtemporary(a, true); dbms_lob.writeappend(a, 1, 'x'); b := a; dbms_lob.writeappend(b, 1, 'y'); "
            "dbms_output.put_line(a || ' ' || b);",
            "x xy");
        row("a LOB read as a value", "c clob; v varchar2(20); n number;",
            "dbms_lob.createtemporary(c, true); dbms_lob.writeappend(c, 5, 'hello'); v := c || '!'; "
            "select length(c) into n from dual; dbms_output.put_line(v || ' ' || n || ' ' || upper(c)); dbms_output.put_line(c);",
            "hello! 5 HELLO|hello");
        row("a value assigned is a temporary LOB", "c clob := 'abc';", "dbms_output.put_line(dbms_lob.istemporary(c));", "1");
        row("empty_clob is not NULL", "c clob := empty_clob();",
            "dbms_output.put_line(case when c is null then 'null' else 'empty ' || dbms_lob.getlength(c) end);", "empty 0");
        row("NULL gives NULL", "c clob;",
            "dbms_output.put_line(nvl(to_char(dbms_lob.getlength(c)), 'null') || nvl(dbms_lob.substr(c), 'null'));", "nullnull");
    }
    void routinesOnTemporaryLobs()
    {
        QFETCH(QString, block);
        QFETCH(QString, expected);
        auto demo = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(BlockOutput(*demo, block), expected);
    }

    // A locator of a stored LOB writes its row inside the transaction: the row must be locked
    // (FOR UPDATE), written (RETURNING INTO) or read inside a transaction that writes already.
    void storedLobLocators()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = enginetest::DemoSession(db);
        QCOMPARE(FirstError(*demo, {"create table docs (id number primary key, c clob, b blob)",
                                    "insert into docs values (1, 'Hello', hextoraw('0102'))", "commit"}),
                 QString());
        QCOMPARE(BlockOutput(*demo, "declare v clob; begin select c into v from docs where id = 1 for update; "
                                    "dbms_lob.writeappend(v, 6, ' world'); dbms_lob.write(v, 1, 1, 'J'); "
                                    "dbms_output.put_line(dbms_lob.istemporary(v) || ' ' || dbms_lob.getlength(v) || ' ' || v); end;"),
                 QStringLiteral("0 11 Jello world"));
        QCOMPARE(QueryText(*demo, "select c, dbms_lob.getlength(c) from docs"), QStringLiteral("Jello world|11"));
        QCOMPARE(FirstError(*demo, {"rollback"}), QString());
        QCOMPARE(QueryText(*demo, "select c from docs"), QStringLiteral("Hello"));
        // without FOR UPDATE the row is not locked
        QCOMPARE(BlockOutput(*demo, "declare v clob; begin select c into v from docs where id = 1; "
                                    "dbms_lob.writeappend(v, 1, '!'); end;"),
                 QStringLiteral("ORA-22920"));
        QCOMPARE(BlockOutput(*demo, "declare v clob; begin select c into v from docs where id = 1; "
                                    "dbms_lob.trim(v, 1); end;"),
                 QStringLiteral("ORA-22920"));
        // a row its open transaction inserted is locked by it: a plain SELECT's locator writes
        QCOMPARE(BlockOutput(*demo, "declare v clob; begin insert into docs (id, c) values (3, empty_clob()); "
                                    "select c into v from docs where id = 3; dbms_lob.open(v, dbms_lob.lob_readwrite); "
                                    "dbms_lob.write(v, 4, 1, 'Fall'); dbms_lob.writeappend(v, 2, 's!'); dbms_lob.close(v); end;"),
                 QString());
        QCOMPARE(QueryText(*demo, "select c from docs where id = 3"), QStringLiteral("Falls!"));
        QCOMPARE(FirstError(*demo, {"rollback"}), QString());
        // BLOBs in bytes, and a locator read again sees the row as it is now
        QCOMPARE(BlockOutput(*demo, "declare v blob; w blob; n integer := 1; begin select b into v from docs where id = 1 for update; "
                                    "select b into w from docs where id = 1; dbms_lob.writeappend(v, 2, hextoraw('0A0B')); "
                                    "dbms_lob.erase(v, n, 1); "
                                    "dbms_output.put_line(dbms_lob.getlength(w) || ' ' || rawtohex(dbms_lob.substr(w, 4, 1))); end;"),
                 QStringLiteral("4 00020A0B"));
        QCOMPARE(QueryText(*demo, "select rawtohex(b) from docs"), QStringLiteral("00020A0B"));
        // INSERT .. RETURNING gives a locator to write
        QCOMPARE(BlockOutput(*demo, "declare v clob; begin insert into docs (id, c) values (2, empty_clob()) returning c into v; "
                                    "for i in 1 .. 3 loop dbms_lob.writeappend(v, 2, 'ab'); end loop; "
                                    "dbms_output.put_line(dbms_lob.getlength(v)); end;"),
                 QStringLiteral("6"));
        QCOMPARE(QueryText(*demo, "select c from docs where id = 2"), QStringLiteral("ababab"));
        // the functions from SQL, on what the rows hold now
        QCOMPARE(QueryText(*demo, "select dbms_lob.getlength(c), dbms_lob.substr(c, 3, 2), dbms_lob.instr(c, 'ab', 1, 3), "
                                  "dbms_lob.getchunksize(c) from docs where id = 2"),
                 QStringLiteral("6|bab|5|8132"));
        QCOMPARE(FirstError(*demo, {"commit"}), QString());
        // another session sees the committed row
        auto other = enginetest::DemoSession(db);
        QCOMPARE(QueryText(*other, "select rawtohex(b), c from docs order by id"), QStringLiteral("00020A0B|Hello\n|ababab"));
        // a LOB read through a view is a value
        QCOMPARE(FirstError(*demo, {"create view docs_v as select id, c from docs"}), QString());
        QCOMPARE(BlockOutput(*demo, "declare v clob; begin select c into v from docs_v where id = 2; "
                                    "dbms_output.put_line(v || ' ' || dbms_lob.istemporary(v)); end;"),
                 QStringLiteral("ababab 1"));
    }

    // Code as applications write it: a report built in a temporary CLOB and stored; a BLOB read in
    // chunks.
    void realCode()
    {
        auto demo = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*demo,
                            {"create table reports (id number primary key, body clob)",
                             "create table images (id number primary key, data blob)",
                             "insert into images values (1, hextoraw('000102030405060708090A'))",
                             "create or replace procedure build_report(p_id in number, p_lines in pls_integer) is\n"
                             "  l_doc clob;\n"
                             "  l_line varchar2(100);\n"
                             "begin\n"
                             "  dbms_lob.createtemporary(l_doc, true, dbms_lob.call);\n"
                             "  for i in 1 .. p_lines loop\n"
                             "    l_line := 'line ' || i || chr(10);\n"
                             "    dbms_lob.writeappend(l_doc, length(l_line), l_line);\n"
                             "  end loop;\n"
                             "  insert into reports (id, body) values (p_id, l_doc);\n"
                             "  dbms_lob.freetemporary(l_doc);\n"
                             "end;",
                             "create or replace procedure dump_image(p_id in number, p_chunk in pls_integer) is\n"
                             "  l_blob blob;\n"
                             "  l_buffer raw(32767);\n"
                             "  l_amount integer;\n"
                             "  l_offset integer := 1;\n"
                             "  l_length integer;\n"
                             "begin\n"
                             "  select data into l_blob from images where id = p_id;\n"
                             "  l_length := dbms_lob.getlength(l_blob);\n"
                             "  while l_offset <= l_length loop\n"
                             "    l_amount := p_chunk;\n"
                             "    dbms_lob.read(l_blob, l_amount, l_offset, l_buffer);\n"
                             "    dbms_output.put_line(l_amount || ':' || rawtohex(l_buffer));\n"
                             "    l_offset := l_offset + l_amount;\n"
                             "  end loop;\n"
                             "end;"}),
                 QString());
        QCOMPARE(BlockOutput(*demo, "begin build_report(1, 300); end;"), QString());
        QCOMPARE(QueryText(*demo, "select dbms_lob.getlength(body), dbms_lob.substr(body, 7, 1), "
                                  "dbms_lob.instr(body, 'line 300') from reports"),
                 QStringLiteral("2592|line 1\n|2584"));
        QCOMPARE(BlockOutput(*demo, "begin dump_image(1, 4); end;"), QStringLiteral("4:00010203|4:04050607|3:08090A"));
        // a BLOB variable in a statement is its bytes
        QCOMPARE(BlockOutput(*demo, "declare b blob := hextoraw('0A0B0C'); n number; begin "
                                    "select dbms_lob.getlength(b) into n from dual; insert into images values (2, b); "
                                    "dbms_output.put_line(n); end;"),
                 QStringLiteral("3"));
        QCOMPARE(QueryText(*demo, "select rawtohex(data), dbms_lob.getlength(data) from images where id = 2"),
                 QStringLiteral("0A0B0C|3"));
    }

    // A block run by EXECUTE IMMEDIATE gets and gives back LOB locators, not copies: what it
    // writes through them reaches the row, and a locator it returns can be written by the caller.
    void locatorsThroughDynamicSql_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("expected");
        QTest::newRow("in out: a locator returned by the called procedure")
            << "declare t clob; begin execute immediate 'begin get_desc(:a, :b); end;' using 'film', in out t; "
               "dbms_lob.writeappend(t, 5, 'hello'); end;"
            << "hello";
        QTest::newRow("out") << "declare t clob; begin execute immediate 'begin get_desc(:a, :b); end;' using 'film', out t; "
                                "dbms_lob.writeappend(t, 3, 'abc'); dbms_lob.writeappend(t, 3, 'def'); end;"
                             << "abcdef";
        QTest::newRow("in: the block writes through the caller's locator")
            << "declare t clob; begin select item_desc into t from items where title = 'film' for update; "
               "execute immediate 'begin dbms_lob.writeappend(:l, 3, ''xyz''); end;' using t; end;"
            << "oldxyz";
        QTest::newRow("a value target gets the content")
            << "declare s varchar2(100); begin execute immediate 'declare c clob; begin get_desc(:a, c); "
               "dbms_lob.writeappend(c, 2, ''ok''); :s := c; end;' using 'film', out s; "
               "update items set item_desc = s || '!' where title = 'film'; end;"
            << "ok!";
    }

    void locatorsThroughDynamicSql()
    {
        QFETCH(QString, block);
        QFETCH(QString, expected);
        auto demo = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*demo, {"create table items (id number primary key, title varchar2(60), item_desc clob)",
                                    "insert into items values (1, 'film', 'old')",
                                    "create or replace procedure get_desc(p_title varchar2, p_desc in out clob) is\n"
                                    "begin\n"
                                    "  update items set item_desc = empty_clob() where title = p_title\n"
                                    "    returning item_desc into p_desc;\n"
                                    "end;"}),
                 QString());
        QCOMPARE(BlockOutput(*demo, block), QString());
        QCOMPARE(QueryText(*demo, "select item_desc from items"), expected);
    }

    // A row trigger sees :OLD and :NEW of RAW and BLOB columns as their bytes (hexadecimal digits
    // as text, bytes to DBMS_LOB), and a BEFORE trigger that changes another column leaves them.
    void rawAndBlobColumnsInRowTriggers()
    {
        auto demo = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*demo, {"create table files (id number, r raw(10), b blob, note varchar2(20))",
                                    "create table file_log (t varchar2(100))",
                                    "create or replace trigger files_ai after insert or update on files for each row\n"
                                    "declare\n"
                                    "  l_line varchar2(100) := rawtohex(:new.r) || ' ' || utl_raw.length(:new.r) || ' ' || :old.r\n"
                                    "    || ' ' || dbms_lob.getlength(:new.b) || ' ' || :new.b;\n"
                                    "begin\n"
                                    "  insert into file_log values (l_line);\n"
                                    "end;",
                                    "create or replace trigger files_bu before update on files for each row\n"
                                    "begin :new.note := 'changed'; end;",
                                    "insert into files values (1, hextoraw('0102'), hextoraw('0A0B0C'), 'new')",
                                    "update files set id = 2"}),
                 QString());
        QCOMPARE(QueryText(*demo, "select t from file_log order by t"), QStringLiteral("0102 2  3 0A0B0C\n0102 2 0102 3 0A0B0C"));
        QCOMPARE(QueryText(*demo, "select id, rawtohex(r), rawtohex(b), dbms_lob.getlength(b), note from files"),
                 QStringLiteral("2|0102|0A0B0C|3|changed"));
    }

    // BFILEs name files of directory objects: read with READ on the directory, paths that leave
    // its folder refused.
    void bfilesAndLoadFromFile()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile file(QDir(folder.path()).filePath(QStringLiteral("note.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Grüße aus der Datei");
        file.close();
        auto db = TDatabase::OpenMemory();
        auto system = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        auto demo = enginetest::DemoSession(db);
        QCOMPARE(FirstError(*system, {QStringLiteral("create directory lob_dir as '%1'").arg(folder.path())}), QString());
        const QString load = QStringLiteral(
            "declare f bfile := bfilename('LOB_DIR', 'note.txt'); c clob; b blob; d integer := 1; s integer := 1; "
            "l integer := 0; w integer; begin "
            "dbms_output.put_line(dbms_lob.fileexists(f) || dbms_lob.fileisopen(f)); "
            "dbms_lob.fileopen(f, dbms_lob.file_readonly); "
            "dbms_output.put_line(dbms_lob.fileisopen(f) || ' ' || dbms_lob.getlength(f) || ' ' || "
            "rawtohex(dbms_lob.substr(f, 4, 1))); "
            "dbms_lob.createtemporary(c, true); "
            "dbms_lob.loadclobfromfile(c, f, dbms_lob.lobmaxsize, d, s, dbms_lob.default_csid, l, w); "
            "dbms_output.put_line(c || ' ' || d || ' ' || s); "
            "dbms_lob.createtemporary(b, true); dbms_lob.loadfromfile(b, f, 3, 1, 2); "
            "dbms_output.put_line(rawtohex(b)); "
            "d := 1; s := 1; dbms_lob.loadblobfromfile(b, f, 2, d, s); dbms_output.put_line(rawtohex(b) || ' ' || d || ' ' || s); "
            "dbms_lob.fileclose(f); dbms_output.put_line(dbms_lob.fileisopen(f)); end;");
        // READ on the directory is needed
        QCOMPARE(BlockOutput(*demo, load), QStringLiteral("ORA-22285"));
        QCOMPARE(FirstError(*system, {"grant read on directory lob_dir to demo"}), QString());
        QCOMPARE(BlockOutput(*demo, load),
                 QStringLiteral("10|1 21 4772C3BC|Grüße aus der Datei 20 22|72C3BC|4772BC 3 3|0"));
        // a file that is not open is not read; one that is not there is not opened
        QCOMPARE(BlockOutput(*demo, "declare f bfile := bfilename('LOB_DIR', 'note.txt'); b blob; begin "
                                    "dbms_lob.createtemporary(b, true); dbms_lob.loadfromfile(b, f, 1); end;"),
                 QStringLiteral("ORA-22289"));
        QCOMPARE(BlockOutput(*demo, "declare f bfile := bfilename('LOB_DIR', 'none.txt'); begin "
                                    "dbms_output.put_line(dbms_lob.fileexists(f)); dbms_lob.fileopen(f); end;"),
                 QStringLiteral("ORA-22288"));
        QCOMPARE(BlockOutput(*demo, "declare f bfile := bfilename('LOB_DIR', 'note.txt'); b blob; begin "
                                    "dbms_lob.fileopen(f); dbms_lob.createtemporary(b, true); dbms_lob.loadfromfile(b, f, 30); end;"),
                 QStringLiteral("ORA-21560"));
        // names that leave the folder
        QDir(folder.path()).mkdir(QStringLiteral("sub"));
        for (const QString &name : {QStringLiteral("../note.txt"), QStringLiteral("sub/../../x"), QStringLiteral("/etc/passwd")}) {
            QCOMPARE(BlockOutput(*demo, QStringLiteral("declare f bfile := bfilename('LOB_DIR', '%1'); begin "
                                                       "dbms_lob.fileopen(f); end;")
                                            .arg(name)),
                     QStringLiteral("ORA-22288"));
        }
        QCOMPARE(BlockOutput(*demo, "declare f bfile := bfilename('NO_DIR', 'note.txt'); begin dbms_lob.fileopen(f); end;"),
                 QStringLiteral("ORA-22285"));
    }
};

BRENVO_TEST(tst_DbmsLob)
#include "tst_DbmsLob.moc"
