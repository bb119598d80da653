#include "TestRegistry.h"

#include "engine/sql/Lexer.h"

#include <QTest>

using namespace engine;

namespace {

QString LexDump(const QString &sql)
{
    const TLexResult r = LexSql(sql);
    if (r.Error) {
        return QStringLiteral("error %1 at %2").arg(r.Error->OraCode).arg(r.Error->Offset);
    }
    QStringList parts;
    for (const TToken &t : r.Tokens) {
        switch (t.Kind) {
        case TTokenKind::tkEnd: break;
        case TTokenKind::tkIdentifier: parts << QStringLiteral("id:") + t.Text; break;
        case TTokenKind::tkQuotedIdentifier: parts << QStringLiteral("qid:") + t.Text; break;
        case TTokenKind::tkNumber:
            parts << QStringLiteral("num:") + t.Text + (t.Suffix.isNull() ? QString() : QString(t.Suffix));
            break;
        case TTokenKind::tkString: parts << QStringLiteral("str:") + t.Text; break;
        case TTokenKind::tkNString: parts << QStringLiteral("nstr:") + t.Text; break;
        case TTokenKind::tkBind: parts << QStringLiteral("bind:") + t.Text; break;
        case TTokenKind::tkOperator: parts << QStringLiteral("op:") + t.Text; break;
        }
    }
    return parts.join(QLatin1Char(' '));
}

}  // namespace

class tst_SqlLexer : public QObject {
    Q_OBJECT
private slots:
    void tokens_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("identifiers fold, quoted keep case")
            << "select Emp_No, x#1, a$b, \"Mixed Case\" from t"
            << "id:SELECT id:EMP_NO op:, id:X#1 op:, id:A$B op:, qid:Mixed Case id:FROM id:T";
        QTest::newRow("numbers") << "1 1.5 .5 1e-5 2E+3 10d 10F 3. 1..10"
                                 << "num:1 num:1.5 num:.5 num:1e-5 num:2E+3 num:10D num:10F num:3. num:1 op:.. num:10";
        QTest::newRow("number then word") << "1from dual" << "num:1 id:FROM id:DUAL";
        QTest::newRow("strings with escapes") << "'it''s' N'abc' n'x'" << "str:it's nstr:abc nstr:x";
        QTest::newRow("empty string") << "''" << "str:";
        QTest::newRow("q-quotes") << "q'[a'b]' Q'{x'y}' q'<1>' q'(a(b))' q'#it's#' nq'!z!'"
                                  << "str:a'b str:x'y str:1 str:a(b) str:it's nstr:z";
        QTest::newRow("comments and hints")
            << "select /*+ RULE */ a -- trailing\r\n, b /* multi\nline */ from t"
            << "id:SELECT id:A op:, id:B id:FROM id:T";
        QTest::newRow("line comment ends at lone CR") << "a --x\rb" << "id:A id:B";
        QTest::newRow("binds") << ":name :1 :\"Quoted\" :NEW.col :x:=1"
                               << "bind:NAME bind:1 bind:Quoted bind:NEW op:. id:COL bind:X op::= num:1";
        QTest::newRow("operators") << "a||b != c <> d ^= e ~= f <= g >= h => i"
                                   << "id:A op:|| id:B op:!= id:C op:!= id:D op:!= id:E op:!= id:F op:<= id:G op:>= id:H op:=> id:I";
        QTest::newRow("outer join marker") << "a.b(+) = c.d ( + )"
                                           << "id:A op:. id:B op:(+) op:= id:C op:. id:D op:(+)";
        QTest::newRow("not outer join") << "(+1)" << "op:( op:+ num:1 op:)";
        QTest::newRow("dblink and percent") << "t@link x%TYPE" << "id:T op:@ id:LINK id:X op:% id:TYPE";
        QTest::newRow("unicode identifier") << "select größe from t" << "id:SELECT id:GRÖSSE id:FROM id:T";
    }
    void tokens()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(LexDump(sql), expected);
    }

    void errors_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("offset");
        QTest::newRow("unterminated string") << "select 'abc from dual" << 1756 << 7;
        QTest::newRow("unterminated q-quote") << "select q'[abc' from dual" << 1756 << 7;
        QTest::newRow("unterminated quoted identifier") << "select \"abc from dual" << 1740 << 7;
        QTest::newRow("zero-length identifier") << "select \"\" from dual" << 1741 << 7;
        QTest::newRow("invalid character") << "select a ? b" << 911 << 9;
        QTest::newRow("lone bar") << "select a | b" << 911 << 9;
        QTest::newRow("identifier too long") << "select " + QString(129, QLatin1Char('a')) << 972 << 7;
        // 64 two-byte characters are 128 bytes: allowed; 65 are too long
        QTest::newRow("multibyte at limit") << "select \"" + QString(65, QChar(0xE9)) + "\"" << 972 << 7;
    }
    void errors()
    {
        QFETCH(QString, sql);
        QFETCH(int, code);
        QFETCH(int, offset);
        const TLexResult r = LexSql(sql);
        QVERIFY(r.Error);
        QCOMPARE(r.Error->OraCode, code);
        QCOMPARE(r.Error->Offset, offset);
    }

    void identifier_of_128_bytes_is_accepted()
    {
        const TLexResult r = LexSql("select \"" + QString(64, QChar(0xE9)) + "\", " + QString(128, QLatin1Char('b')));
        QVERIFY(!r.Error);
    }

    void offsets_are_utf16_units()
    {
        // the emoji takes two UTF-16 code units
        const TLexResult r = LexSql(QStringLiteral("'\U0001F600' x"));
        QVERIFY(!r.Error);
        QCOMPARE(r.Tokens[0].Offset, 0);
        QCOMPARE(r.Tokens[0].Length, 4);
        QCOMPARE(r.Tokens[1].Offset, 5);
        QCOMPARE(r.Tokens[1].Text, QStringLiteral("X"));
    }

    void error_message_text()
    {
        const TLexResult r = LexSql("'abc");
        QVERIFY(r.Error);
        QCOMPARE(r.Error->Text(), QStringLiteral("ORA-01756: quoted string not properly terminated"));
    }
};

BRENVO_TEST(tst_SqlLexer)
#include "tst_SqlLexer.moc"
