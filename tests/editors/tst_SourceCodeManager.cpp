#include "TestRegistry.h"

#include "editors/SourceCodeManager.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(TEditorCodeLanguage)

class tst_SourceCodeManager : public QObject
{
    Q_OBJECT
private slots:
    void make_then_strip_gives_the_sql_back_data();
    void make_then_strip_gives_the_sql_back();
    void made_code_data();
    void made_code();
    void strip_leaves_text_without_literals_alone_data();
    void strip_leaves_text_without_literals_alone();
    void strip_reads_code_written_by_hand_data();
    void strip_reads_code_written_by_hand();
    void cplusplus_code_compiles_and_fits_its_buffer();
};

namespace
{

const QList<TEditorCodeLanguage> AllLanguages = {clCPlusPlus,  clCBuilder, clCSharp, clCSharp2,
                                                 clCSharp3,    clDelphi,   clJava,   clJava2,
                                                 clOracleDSQL, clPHP,      clVBasic};

QStringList MixedStatement()
{
    return {QStringLiteral("SELECT e.ename, 'it''s' AS q, \"Mixed Col\""),
            QStringLiteral("  FROM emp e"),
            QStringLiteral("WHERE e.path = 'C:\\temp\\new' AND e.sep = '\\'"),
            QString(),
            QStringLiteral("-- note with \"double\" and 'single' quotes \\ and @\""),
            QStringLiteral("\tAND e.note = 'tab\there'   "),
            QStringLiteral("  AND e.name = 'Zo\u00eb \u2603 \u65e5\u672c' -- trailing"),
            QStringLiteral("ORDER BY 1")};
}

} // namespace

void tst_SourceCodeManager::make_then_strip_gives_the_sql_back_data()
{
    QTest::addColumn<TEditorCodeLanguage>("language");
    QTest::addColumn<QStringList>("sql");

    const QList<QPair<const char *, QStringList>> statements = {
        {"mixed", MixedStatement()},
        {"one line", {QStringLiteral("SELECT 1 FROM dual")}},
        {"blank before a line that does not begin with one",
         {QStringLiteral("SELECT a "), QStringLiteral("FROM b"), QStringLiteral(" WHERE 1=1 ")}},
        {"comments first and last",
         {QStringLiteral("  -- first"), QStringLiteral("SELECT 1"), QStringLiteral("FROM dual"),
          QStringLiteral("--last")}},
        {"empty lines around",
         {QString(), QStringLiteral("SELECT 1"), QString(), QString(), QStringLiteral(" ")}},
        {"quotes and at signs at line ends",
         {QStringLiteral("SELECT 'x@"), QStringLiteral("' || \"Q\"\" FROM t\\"),
          QStringLiteral("\"")}},
    };
    for (const TEditorCodeLanguage language : AllLanguages) {
        for (const auto &[name, sql] : statements) {
            QTest::addRow("%s: %s", qPrintable(TSourceCodeManager::CodeLanguageName(language)),
                          name)
                << language << sql;
        }
    }
}

void tst_SourceCodeManager::make_then_strip_gives_the_sql_back()
{
    QFETCH(TEditorCodeLanguage, language);
    QFETCH(QStringList, sql);
    TSourceCodeManager mgr;
    QStringList lines = sql;
    mgr.MakeCode(lines, language);
    QVERIFY2(lines != sql, "no code was made");
    mgr.StripCode(lines, language);
    QCOMPARE(lines, sql);
}

void tst_SourceCodeManager::made_code_data()
{
    QTest::addColumn<TEditorCodeLanguage>("language");
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<QStringList>("code");

    const QStringList selectDual = {QStringLiteral("SELECT *"), QStringLiteral("FROM dual")};
    QTest::newRow("C++: buffer holds the separating blank and the terminator")
        << clCPlusPlus << selectDual
        << QStringList{"char s[19];", "StrCpy(s, \"SELECT * \");", "StrCat(s, \"FROM dual\");"};
    QTest::newRow("C++: buffer counts UTF-8 bytes")
        << clCPlusPlus << QStringList{QStringLiteral("'\u00e9'")}
        << QStringList{"char s[5];", QStringLiteral("StrCpy(s, \"'\u00e9'\");")};
    QTest::newRow("C++: escapes") << clCPlusPlus << QStringList{"a\\b \"c\""}
                                  << QStringList{"char s[8];", "StrCpy(s, \"a\\\\b \\\"c\\\"\");"};
    QTest::newRow("C++ Builder: escaped like C++")
        << clCBuilder << QStringList{"x = \"a\\b\""}
        << QStringList{"SQL->Add(\"x = \\\"a\\\\b\\\"\");"};
    QTest::newRow("C#: verbatim doubles quotes, keeps backslashes")
        << clCSharp << QStringList{"SELECT \"A\\B\"", "FROM t"}
        << QStringList{"var sql = @\"SELECT \"\"A\\B\"\"", "FROM t\";"};
    QTest::newRow("C# builder: escapes backslashes too")
        << clCSharp2 << QStringList{"a\\", "\"b\""}
        << QStringList{"var sql = new StringBuilder(\"a\\\\\")",
                       "  .Append(\"\\\"b\\\"\").ToString();"};
    QTest::newRow("C# multi string")
        << clCSharp3 << selectDual << QStringList{" var sql =  \"SELECT * \"", "+ \"FROM dual\";"};
    QTest::newRow("Delphi: comment line kept inside a commented-out call")
        << clDelphi << QStringList{"-- note", "SELECT 'x'"}
        << QStringList{"// SQL.Add(' note');", "SQL.Add('SELECT ''x''');"};
    QTest::newRow("Java") << clJava << selectDual
                          << QStringList{"String sql =  \"SELECT * \"", "  + \"FROM dual\";"};
    QTest::newRow("Java StringBuffer")
        << clJava2 << selectDual
        << QStringList{"StringBuffer query = new StringBuffer(", "  \"SELECT * \").append(",
                       "  \"FROM dual\");"};
    QTest::newRow("Oracle dynamic SQL: comment does not end the expression")
        << clOracleDSQL << QStringList{"SELECT 'x'", " FROM dual", "-- end"}
        << QStringList{"v_sql := 'SELECT ''x'''", "      || ' FROM dual';", "--       || ' end'"};
    QTest::newRow("PHP: single-quoted escapes")
        << clPHP << QStringList{"SELECT 'a\\b'", "FROM t"}
        << QStringList{"$sql  = 'SELECT \\'a\\\\b\\' ';", "$sql .=  'FROM t';"};
    QTest::newRow("Visual Basic: quotes doubled")
        << clVBasic << QStringList{"SELECT \"A\"", "FROM t"}
        << QStringList{"MySQL = \"SELECT \"\"A\"\" \"", "MySQL &= \"FROM t\""};
}

void tst_SourceCodeManager::made_code()
{
    QFETCH(TEditorCodeLanguage, language);
    QFETCH(QStringList, sql);
    QFETCH(QStringList, code);
    TSourceCodeManager mgr;
    mgr.MakeCode(sql, language);
    QCOMPARE(sql, code);
}

void tst_SourceCodeManager::strip_leaves_text_without_literals_alone_data()
{
    QTest::addColumn<TEditorCodeLanguage>("language");
    for (const TEditorCodeLanguage language : AllLanguages) {
        QTest::addRow("%s", qPrintable(TSourceCodeManager::CodeLanguageName(language))) << language;
    }
}

void tst_SourceCodeManager::strip_leaves_text_without_literals_alone()
{
    QFETCH(TEditorCodeLanguage, language);
    const QStringList sql = {QStringLiteral("SELECT a"), QStringLiteral("  FROM b")};
    QStringList lines = sql;
    TSourceCodeManager().StripCode(lines, language);
    QCOMPARE(lines, sql);
}

void tst_SourceCodeManager::strip_reads_code_written_by_hand_data()
{
    QTest::addColumn<TEditorCodeLanguage>("language");
    QTest::addColumn<QStringList>("code");
    QTest::addColumn<QStringList>("sql");

    QTest::newRow("Java lines ending in a line break")
        << clJava << QStringList{"String sql = \"SELECT 1\\n\" +", "    \"FROM dual\\n\";"}
        << QStringList{"SELECT 1", "FROM dual"};
    QTest::newRow("Delphi concatenated literals")
        << clDelphi << QStringList{"Q.SQL.Add('WHERE a = ' + '''' + 'x' + '''');  // why"}
        << QStringList{"WHERE a = 'x'"};
    QTest::newRow("PHP with a trailing comment")
        << clPHP << QStringList{"$q = 'SELECT 1'; # it's done"} << QStringList{"SELECT 1"};
}

void tst_SourceCodeManager::strip_reads_code_written_by_hand()
{
    QFETCH(TEditorCodeLanguage, language);
    QFETCH(QStringList, code);
    QFETCH(QStringList, sql);
    TSourceCodeManager().StripCode(code, language);
    QCOMPARE(code, sql);
}

void tst_SourceCodeManager::cplusplus_code_compiles_and_fits_its_buffer()
{
    const QString compiler = QStandardPaths::findExecutable(QStringLiteral("g++"));
    if (compiler.isEmpty()) {
        QSKIP("no C++ compiler on this machine");
    }
    QStringList lines = MixedStatement();
    lines.removeAt(4); // the comment line is commented out of the code
    const QByteArray expected = [&] {
        QByteArray text;
        for (int i = 0; i < lines.size(); ++i) {
            text += lines.at(i).toUtf8();
            if (i + 1 < lines.size() && !lines.at(i + 1).startsWith(QLatin1Char(' ')) &&
                !lines.at(i + 1).startsWith(QLatin1Char('\t'))) {
                text += ' ';
            }
        }
        return text;
    }();
    QStringList code = MixedStatement();
    TSourceCodeManager().MakeCPlusPlusCode(code, 1);

    // The copy calls check the room left in the declared array, so a short buffer fails the run.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile source(dir.filePath(QStringLiteral("made.cpp")));
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write("#include <cstdio>\n#include <cstdlib>\n#include <cstring>\n"
                 "static void Copy(char *d, size_t room, const char *s, bool cat) {\n"
                 "  size_t used = cat ? strlen(d) : 0;\n"
                 "  if (used + strlen(s) + 1 > room) { std::puts(\"overflow\"); std::exit(2); }\n"
                 "  std::strcpy(d + used, s);\n}\n"
                 "#define StrCpy(d, s) Copy(d, sizeof(d), s, false)\n"
                 "#define StrCat(d, s) Copy(d, sizeof(d), s, true)\n"
                 "int main() {\n");
    source.write(code.join(QLatin1Char('\n')).toUtf8());
    source.write("\n  std::fputs(s, stdout);\n  return 0;\n}\n");
    source.close();

    QProcess cc;
    cc.start(compiler,
             {QStringLiteral("-std=c++17"), QStringLiteral("-Werror"), QStringLiteral("-o"),
              dir.filePath(QStringLiteral("made")), source.fileName()});
    QVERIFY(cc.waitForFinished(60000));
    QVERIFY2(cc.exitCode() == 0, cc.readAllStandardError().constData());

    QProcess run;
    run.start(dir.filePath(QStringLiteral("made")), QStringList());
    QVERIFY(run.waitForFinished(10000));
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(run.readAllStandardOutput(), expected);
}

BRENVO_TEST(tst_SourceCodeManager)
#include "tst_SourceCodeManager.moc"
