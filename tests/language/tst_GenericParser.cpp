#include "LanguageTestUtil.h"
#include "TestRegistry.h"

#include "language/GenericParser.h"
#include "language/SQLContextParser.h"
#include "language/SQLParser.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

class tst_GenericParser : public QObject
{
    Q_OBJECT
private slots:
    void tokens_data();
    void tokens();
    void plain_tokenizer_reads_every_word_as_identifier();
    void token_positions_are_utf16_indexes();
    void line_numbers_count_lf_crlf_and_cr_data();
    void line_numbers_count_lf_crlf_and_cr();
    void line_commands_only_start_a_line_outside_a_statement_data();
    void line_commands_only_start_a_line_outside_a_statement();
    void nul_ends_the_token_stream();
    void restart_inside_comment_string_and_qquote_data();
    void restart_inside_comment_string_and_qquote();
    void restarted_runs_match_the_full_run_at_every_line();
    void restart_keeps_whether_a_statement_is_open();
    void a_second_run_starts_clean();
    void spans_tile_real_files_with_any_line_ends_data();
    void spans_tile_real_files_with_any_line_ends();
    void random_input_never_fails();
};

void tst_GenericParser::tokens_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("assign") << ":= "
                            << "Assign::= | Space: ";
    QTest::newRow("at") << "@x"
                        << "At:@ | Identifier:x";
    QTest::newRow("colon") << ": "
                           << "Colon:: | Space: ";
    QTest::newRow("colon before tab") << ":\tx"
                                      << "Colon:: | Space:\t | Identifier:x";
    QTest::newRow("colon unknown") << ":)"
                                   << "Unknown:: | RParen:)";
    QTest::newRow("param") << ":x :1 :NEW"
                           << "ParamSQL::x | Space:  | ParamSQL::1 | Space:  | ParamSQL::NEW";
    QTest::newRow("comma") << "a,b"
                           << "Identifier:a | Comma:, | Identifier:b";
    QTest::newRow("line comment crlf") << "-- note\r\nx"
                                       << "Comment:-- note | NewLine:\r\n | Identifier:x";
    QTest::newRow("line comment lf") << "-- note\nx"
                                     << "Comment:-- note | NewLine:\n | Identifier:x";
    QTest::newRow("line comment cr") << "-- note\rx"
                                     << "Comment:-- note | NewLine:\r | Identifier:x";
    QTest::newRow("block comments do not nest")
        << "/* a /* b */ c */"
        << "Comment:/* a /* b */ | Space:  | Identifier:c | Space:  | Symbol:* | Slash:/";
    QTest::newRow("unclosed block comment") << "x /* open\nstill"
                                            << "Identifier:x | Space:  | Comment:/* open\nstill";
    QTest::newRow("compare")
        << "a <> b != c <= d => e"
        << "Identifier:a | Space:  | Compare:<> | Space:  | Identifier:b | Space:  | Compare:!= | "
           "Space:  | Identifier:c | Space:  | Compare:<= | Space:  | Identifier:d | Space:  | "
           "Compare:=> | Space:  | Identifier:e";
    QTest::newRow("single compare") << "="
                                    << "Compare:=";
    QTest::newRow("double dot") << "1..10"
                                << "Number:1 | DoubleDot:.. | Number:10";
    QTest::newRow("label") << "<<outer>> x"
                           << "Identifier:<<outer>> | Space:  | Identifier:x";
    QTest::newRow("unclosed label") << "<<lab"
                                    << "Identifier:<<lab";
    QTest::newRow("label with one closing bracket at end") << "<<lab>"
                                                           << "Identifier:<<lab>";
    QTest::newRow("label stops at line end") << "<<lab\nx"
                                             << "Identifier:<<lab | NewLine:\n | Identifier:x";
    QTest::newRow("lparen rparen") << "(a)"
                                   << "LParen:( | Identifier:a | RParen:)";
    QTest::newRow("merge") << "a||b|c"
                           << "Identifier:a | Merge:|| | Identifier:b | Merge:| | Identifier:c";
    QTest::newRow("newlines") << "\r\n\n\r"
                              << "NewLine:\r\n | NewLine:\n | NewLine:\r";
    QTest::newRow("numbers")
        << "12.5 .5 1e10 1.2.3 1e 10d"
        << "Number:12.5 | Space:  | Number:.5 | Space:  | Number:1e10 | Space:  | Number:1.2.3 | "
           "Space:  | Number:1e | Space:  | Number:10 | Identifier:d";
    QTest::newRow("exponent takes its sign")
        << "1e-5 2E+3 3e-x"
        << "Number:1e-5 | Space:  | Number:2E+3 | Space:  | Number:3e | Symbol:- | Identifier:x";
    QTest::newRow("percent") << "%"
                             << "Percent:%";
    QTest::newRow("period") << "t.level"
                            << "Identifier:t | Period:. | Identifier:level";
    QTest::newRow("semicolon slash") << "x;\n/"
                                     << "Identifier:x | SemiColon:; | NewLine:\n | Slash:/";
    QTest::newRow("spaces") << "  \t x\f y"
                            << "Space:  \t  | Identifier:x | Space:\f  | Identifier:y";
    QTest::newRow("strings")
        << "'it''s' '' \"My Table\""
        << "String:'it''s' | Space:  | String:'' | Space:  | String:\"My Table\"";
    QTest::newRow("unclosed string") << "x 'abc"
                                     << "Identifier:x | Space:  | String:'abc";
    QTest::newRow("lone quote") << "'"
                                << "String:'";
    QTest::newRow("unclosed quoted identifier") << "\"abc"
                                                << "String:\"abc";
    QTest::newRow("string ending in escaped quote") << "'ab''"
                                                    << "String:'ab''";
    QTest::newRow("symbols") << "*+[]-"
                             << "Symbol:* | Symbol:+ | Symbol:[ | Symbol:] | Symbol:-";
    QTest::newRow("unknown") << "$x # ? é"
                             << "Unknown:$ | Identifier:x | Space:  | Unknown:# | Space:  | "
                                "Unknown:? | Space:  | Unknown:é";
    QTest::newRow("identifiers")
        << "V$SESSION X#1 _a"
        << "Identifier:V$SESSION | Space:  | Identifier:X#1 | Space:  | Identifier:_a";
    QTest::newRow("q quote brackets") << "q'[a;b']'"
                                      << "String:q'[a;b']'";
    QTest::newRow("q quote braces") << "Q'{it's}' x"
                                    << "String:Q'{it's}' | Space:  | Identifier:x";
    QTest::newRow("q quote angle") << "q'<a>'"
                                   << "String:q'<a>'";
    QTest::newRow("q quote parens") << "q'(a)';"
                                    << "String:q'(a)' | SemiColon:;";
    QTest::newRow("q quote same char") << "q'!a'b!'"
                                       << "String:q'!a'b!'";
    QTest::newRow("national q quote") << "nq'#x#' NQ'[y]'"
                                      << "String:nq'#x#' | Space:  | String:NQ'[y]'";
    QTest::newRow("unclosed q quote") << "q'[abc;\nd"
                                      << "String:q'[abc;\nd";
    QTest::newRow("q alone") << "q x"
                             << "Identifier:q | Space:  | Identifier:x";
    QTest::newRow("q with a blank delimiter") << "q' a'"
                                              << "Identifier:q | String:' a'";
    QTest::newRow("order by") << "ORDER BY order   by"
                              << "Keyword:ORDER BY | Space:  | Keyword:order by";
    QTest::newRow("order tab by") << "ORDER\tBY"
                                  << "Keyword:ORDER | Space:\t | Keyword:BY";
    QTest::newRow("order newline by") << "ORDER\nBY"
                                      << "Keyword:ORDER | NewLine:\n | Keyword:BY";
    QTest::newRow("word body") << "x body"
                               << "Identifier:x body";
    QTest::newRow("keyword after period") << "t.select"
                                          << "Identifier:t | Period:. | Identifier:select";
}

void tst_GenericParser::tokens()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    TSQLParser parser;
    QCOMPARE(DumpTokens(parser, text), expected);
}

void tst_GenericParser::plain_tokenizer_reads_every_word_as_identifier()
{
    TGenericParser parser;
    QCOMPARE(DumpTokens(parser, "select rem from t"),
             QString("Identifier:select | Space:  | Identifier:rem | Space:  | Identifier:from | "
                     "Space:  | Identifier:t"));
}

void tst_GenericParser::token_positions_are_utf16_indexes()
{
    // "€" is one UTF-16 unit, "😀" two: positions count units of the text as given.
    const QString text = QString::fromUtf8("x := '€😀'; -- ä\ny");
    TSQLParser parser;
    parser.StartParser(text);
    QList<QPair<int, int>> spans;
    for (TTokenType kind = parser.Next(); kind != ttNull; kind = parser.Next()) {
        spans << qMakePair(parser.LastTokens()[kind].Start, parser.LastTokens()[kind].Length);
    }
    const QList<QPair<int, int>> expected = {{0, 1},  {1, 1},  {2, 2},  {4, 1},  {5, 5},
                                             {10, 1}, {11, 1}, {12, 4}, {16, 1}, {17, 1}};
    QCOMPARE(spans, expected);
    QCOMPARE(parser.Pos(), int(text.size()));
}

void tst_GenericParser::line_numbers_count_lf_crlf_and_cr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("lastLine");

    QTest::newRow("crlf") << "select a\r\nfrom t"
                          << "from" << 2 << 2;
    QTest::newRow("lf") << "select a\nfrom t"
                        << "from" << 2 << 2;
    QTest::newRow("cr") << "select a\rfrom t"
                        << "from" << 2 << 2;
    QTest::newRow("mixed") << "a\r\nb\nc\rd\n\r\ne"
                           << "e" << 6 << 6;
    QTest::newRow("block comment") << "/*\n\r\n\r*/ x"
                                   << "x" << 4 << 4;
    QTest::newRow("string") << "'a\nb\r\nc' x"
                            << "x" << 3 << 3;
    QTest::newRow("q quote") << "q'[\n\n]' x"
                             << "x" << 3 << 3;
    QTest::newRow("line comment") << "-- a\nx\n"
                                  << "x" << 2 << 3;
    QTest::newRow("trailing crlf") << "x\r\n"
                                   << "x" << 1 << 2;
}

void tst_GenericParser::line_numbers_count_lf_crlf_and_cr()
{
    QFETCH(QString, text);
    QFETCH(QString, word);
    QFETCH(int, line);
    QFETCH(int, lastLine);
    TSQLParser parser;
    parser.StartParser(text);
    int found = -1;
    for (TTokenType kind = parser.Next(); kind != ttNull; kind = parser.Next()) {
        if (parser.TokenText(kind) == word) {
            found = parser.LastTokens()[kind].LineNr;
        }
    }
    QCOMPARE(found, line);
    QCOMPARE(parser.LineNr(), lastLine);
}

void tst_GenericParser::line_commands_only_start_a_line_outside_a_statement_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("comment");

    QTest::newRow("prompt") << "prompt Done"
                            << "prompt Done";
    QTest::newRow("remark indented") << "  REMARK a note;\nselect 1 from dual;"
                                     << "REMARK a note;";
    QTest::newRow("rema") << "rema x"
                          << "rema x";
    QTest::newRow("after sqlplus command") << "set echo off\nprompt Creating"
                                           << "prompt Creating";
    QTest::newRow("after statement") << "select 1 from dual;\nrem next"
                                     << "rem next";
    QTest::newRow("after slash") << "begin null; end;\n/\nprompt done\n"
                                 << "prompt done";
    QTest::newRow("lf file") << "-- head\nprompt a\nselect 1 from dual;"
                             << "-- head";
    QTest::newRow("column named rem") << "select rem from t"
                                      << "";
    QTest::newRow("rem on the next line of a query") << "select a,\nrem\nfrom t;"
                                                     << "";
    QTest::newRow("prompt variable in a block") << "begin\n  prompt := 1;\nend;"
                                                << "";
    QTest::newRow("not first word") << "x prompt y"
                                    << "";
}

void tst_GenericParser::line_commands_only_start_a_line_outside_a_statement()
{
    QFETCH(QString, text);
    QFETCH(QString, comment);
    TSQLContextParser parser;
    parser.StartParser(text);
    QStringList comments;
    for (TTokenType kind = parser.Next(); kind != ttNull; kind = parser.Next()) {
        if (kind == ttComment) {
            comments << parser.TokenText(kind);
        }
    }
    QCOMPARE(comments.value(0), comment);
}

void tst_GenericParser::nul_ends_the_token_stream()
{
    TSQLParser parser;
    QCOMPARE(DumpTokens(parser, QString("a") + QChar(0) + "b"), QString("Identifier:a"));
}

void tst_GenericParser::restart_inside_comment_string_and_qquote_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line"); // 0-based line to restart at
    QTest::addColumn<QString>("expected");

    QTest::newRow("comment") << "x /* a\nb */ y" << 1 << "Comment:b */ | Space:  | Identifier:y";
    QTest::newRow("string") << "x := 'a\r\nb'';' || c" << 1
                            << "String:b'';' | Space:  | Merge:|| | Space:  | Identifier:c";
    QTest::newRow("qquote") << "q'{a\nb'c}' x" << 1 << "String:b'c}' | Space:  | Identifier:x";
    QTest::newRow("unclosed comment") << "/*\n\n" << 1 << "Comment:\n";
    QTest::newRow("no state") << "a\nb" << 1 << "Identifier:b";
}

void tst_GenericParser::restart_inside_comment_string_and_qquote()
{
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(QString, expected);

    // Find the state at the line start from a full run, as a styler saves it per line.
    TSQLParser parser;
    parser.StartParser(text);
    int lineStart = 0;
    for (int n = 0; n < line; ++n) {
        const int lf = text.indexOf(QRegularExpression("\r\n|\n|\r"), lineStart);
        lineStart = lf + (text.mid(lf, 2) == "\r\n" ? 2 : 1);
    }
    TLexState state;
    for (TTokenType kind = parser.Next(); kind != ttNull; kind = parser.Next()) {
        const TParserEntry &e = parser.LastTokens()[kind];
        if (e.Start < lineStart && e.Start + e.Length >= lineStart) {
            state = parser.ContinuationState();
        }
    }
    parser.StartParserAt(text, lineStart, state, line + 1);
    QStringList parts;
    for (TTokenType kind = parser.Next(); kind != ttNull; kind = parser.Next()) {
        parts << QString::fromLatin1(TokenKindName(kind)) + ':' + parser.TokenText(kind);
    }
    QCOMPARE(parts.join(" | "), expected);
}

void tst_GenericParser::restarted_runs_match_the_full_run_at_every_line()
{
    for (const QString &path : LanguageDataFiles()) {
        const QString text = ReadLanguageDataFile(path);
        struct Tok {
            TTokenType Kind;
            int Start, Length, Line;
            TLexState Cont;
        };
        QVector<Tok> full;
        TSQLParser parser;
        parser.StartParser(text);
        for (TTokenType kind = parser.Next(); kind != ttNull; kind = parser.Next()) {
            const TParserEntry &e = parser.LastTokens()[kind];
            full.append({kind, e.Start, e.Length, e.LineNr, parser.ContinuationState()});
        }
        int t = 0;
        int lineNr = 1;
        for (int pos = 0; pos <= text.size(); ++pos) {
            const bool lineStart =
                pos == 0 || (text[pos - 1] == '\n') ||
                (text[pos - 1] == '\r' && (pos == text.size() || text[pos] != '\n'));
            if (!lineStart || pos == text.size()) {
                continue;
            }
            if (pos > 0) {
                ++lineNr;
            }
            while (t < full.size() && full[t].Start + full[t].Length <= pos) {
                ++t;
            }
            if (t == full.size()) {
                break;
            }
            const Tok &covering = full[t];
            // Inside a token its continuation state; at a token boundary the state after the
            // line end before it.
            const TLexState state = covering.Start < pos ? covering.Cont
                                    : t > 0              ? full[t - 1].Cont
                                                         : TLexState{};
            QVERIFY2(covering.Start == pos || state.Kind != lsNone,
                     qPrintable(QString("%1: line %2 starts inside a token without a state")
                                    .arg(path)
                                    .arg(lineNr)));
            TSQLParser restarted;
            restarted.StartParserAt(text, pos, state, lineNr);
            const TTokenType kind = restarted.Next();
            const TParserEntry &e = restarted.LastTokens()[kind];
            QVERIFY2(kind == covering.Kind,
                     qPrintable(QString("%1 line %2").arg(path).arg(lineNr)));
            QCOMPARE(e.Start, pos);
            QCOMPARE(e.Start + e.Length, covering.Start + covering.Length);
            QCOMPARE(e.LineNr, lineNr);
        }
    }
}

void tst_GenericParser::restart_keeps_whether_a_statement_is_open()
{
    // The state saved after a line end carries the open statement, so a restart reads "rem"
    // at the start of the next line as the column it is, not as a remark.
    const QString text = "select a,\nrem\nfrom t;\nrem done";
    TSQLContextParser parser;
    parser.StartParser(text);
    QList<TLexState> lineStates = {TLexState{}};
    for (TTokenType kind = parser.Next(); kind != ttNull; kind = parser.Next()) {
        if (kind == ttNewLine) {
            lineStates << parser.LineStartState();
        }
    }
    QCOMPARE(lineStates.size(), 4);
    QVERIFY(lineStates[1].InStatement);
    QVERIFY(!lineStates[3].InStatement);

    parser.StartParserAt(text, 10, lineStates[1], 2);
    QCOMPARE(parser.Next(), ttIdentifier);
    parser.StartParserAt(text, int(text.lastIndexOf("rem")), lineStates[3], 4);
    QCOMPARE(parser.Next(), ttComment);
    QCOMPARE(parser.TokenText(ttComment), QString("rem done"));
}

void tst_GenericParser::a_second_run_starts_clean()
{
    TSQLContextParser parser;
    DumpTokens(parser, "begin if x then /* open");
    QCOMPARE(DumpTokens(parser, "a"), QString("Identifier:a"));
    QCOMPARE(parser.Level(), 0);
    QCOMPARE(parser.LineNr(), 1);
    QCOMPARE(int(parser.PLSQLState()), int(plNone));
}

void tst_GenericParser::spans_tile_real_files_with_any_line_ends_data()
{
    QTest::addColumn<QString>("text");
    for (const QString &path : LanguageDataFiles()) {
        QString lf = ReadLanguageDataFile(path);
        lf.replace("\r\n", "\n");
        QString crlf = lf;
        crlf.replace('\n', "\r\n");
        QString cr = lf;
        cr.replace('\n', '\r');
        const QString name = QFileInfo(path).fileName();
        QTest::newRow(qPrintable(name + " lf")) << lf;
        QTest::newRow(qPrintable(name + " crlf")) << crlf;
        QTest::newRow(qPrintable(name + " cr")) << cr;
    }
}

void tst_GenericParser::spans_tile_real_files_with_any_line_ends()
{
    QFETCH(QString, text);
    QVERIFY(!text.isEmpty());
    // Line of every position, counted independently of the tokenizer.
    QVector<int> lineAt(text.size() + 1);
    int line = 1;
    for (int i = 0; i < text.size(); ++i) {
        lineAt[i] = line;
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
            ++line;
        }
    }
    lineAt[text.size()] = line;

    TSQLContextParser parser;
    parser.StartParser(text);
    int end = 0;
    int tokens = 0;
    for (TTokenType kind = parser.Next(); kind != ttNull; kind = parser.Next()) {
        const TParserEntry &e = parser.LastTokens()[kind];
        QCOMPARE(e.Start, end);
        QVERIFY(e.Length > 0);
        QCOMPARE(e.LineNr, lineAt[e.Start]);
        const QString source = text.mid(e.Start, e.Length);
        if (kind == ttKeyword) {
            QCOMPARE(parser.TokenText(kind),
                     QString(source).replace(QRegularExpression(" +"), " "));
        } else {
            QCOMPARE(parser.TokenText(kind), source);
        }
        end = e.Start + e.Length;
        ++tokens;
    }
    QCOMPARE(end, int(text.size()));
    QCOMPARE(parser.LineNr(), line);
    QVERIFY(tokens > 50);
}

void tst_GenericParser::random_input_never_fails()
{
    // Pieces that open and close strings, comments, labels, q-quotes and blocks, mixed at random;
    // the tokens must still tile the text and the run must end.
    const QStringList pieces = {"'",         "\"",        "q'[",
                                "]'",        "nq'{",      "q'",
                                "/*",        "*/",        "--",
                                "<<",        ">>",        "(",
                                ")",         ";",         "/",
                                "\n",        "\r",        "\r\n",
                                " ",         "\t",        "begin",
                                "end",       "if",        "loop",
                                "select",    "from",      "package body",
                                "type body", "procedure", "function",
                                "cursor",    "is",        "as",
                                "declare",   ":=",        ":x",
                                "1e-5",      "1..2",      ".",
                                ",",         "||",        "%rowtype",
                                "@",         "rem",       "prompt",
                                "é",         "€",         QString::fromUtf8("\xF0\x9F\x98\x80"),
                                "order by",  "end if",    "x",
                                "create",    "trigger",   "for",
                                "in",        "values",    "merge",
                                "update",    "set",       "where",
                                "exception", "when",      "then",
                                "open",      "fetch",     "into",
                                "using",     "execute"};
    QRandomGenerator random(20261213);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int count = int(random.bounded(1, 60));
        for (int i = 0; i < count; ++i) {
            text += pieces[int(random.bounded(int(pieces.size())))];
        }
        if (random.bounded(4) == 0) {
            text.truncate(int(random.bounded(int(text.size()) + 1)));
        }
        TSQLContextParser parser;
        parser.StartParser(text);
        int end = 0;
        int steps = 0;
        try {
            for (TTokenType kind = parser.Next(); kind != ttNull; kind = parser.Next()) {
                const TParserEntry &e = parser.LastTokens()[kind];
                QCOMPARE(e.Start, end);
                QVERIFY(e.Length > 0);
                end = e.Start + e.Length;
                QVERIFY(++steps <= text.size());
            }
        } catch (const std::exception &error) {
            QFAIL(qPrintable(QString("%1 on %2").arg(error.what(), text)));
        }
        QCOMPARE(end, int(text.size()));
    }
}

BRENVO_TEST(tst_GenericParser)
#include "tst_GenericParser.moc"
