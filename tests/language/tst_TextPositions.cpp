#include "TestRegistry.h"

#include "language/TextPositions.h"

#include <Qsci/qsciscintilla.h>

#include <QTest>

class tst_TextPositions : public QObject
{
    Q_OBJECT
private slots:
    void utf8_positions_data();
    void utf8_positions();
    void positions_inside_a_character_go_to_its_start();
    void two_char_breaks_data();
    void two_char_breaks();
    void editor_positions_agree_with_the_text();
};

// Text, UTF-16 index, its byte offset in UTF-8.
void tst_TextPositions::utf8_positions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("bytes");
    const QString mixed = QStringLiteral(u"a\u00e9\u20ac\U0001F600b"); // 1+2+3+4+1 bytes
    QTest::newRow("ascii start") << QStringLiteral("select") << 0 << 0;
    QTest::newRow("ascii end") << QStringLiteral("select") << 6 << 6;
    QTest::newRow("after e acute") << mixed << 2 << 3;
    QTest::newRow("after euro") << mixed << 3 << 6;
    QTest::newRow("after surrogate pair") << mixed << 5 << 10;
    QTest::newRow("end of mixed") << mixed << 6 << 11;
    QTest::newRow("beyond the end") << mixed << 99 << 11;
    QTest::newRow("negative") << mixed << -3 << 0;
    QTest::newRow("CR LF counts as is") << QStringLiteral("x\r\n\u00e9y") << 4 << 5;
}

void tst_TextPositions::utf8_positions()
{
    QFETCH(QString, text);
    QFETCH(int, pos);
    QFETCH(int, bytes);
    QCOMPARE(TextToUtf8Pos(text, pos), bytes);
    const QByteArray utf8 = text.toUtf8();
    QCOMPARE(Utf8ToTextPos(utf8, bytes), qBound(0, pos, int(text.size())));
    QCOMPARE(Utf8Length(text), int(utf8.size()));
}

void tst_TextPositions::positions_inside_a_character_go_to_its_start()
{
    const QString text = QStringLiteral(u"a\U0001F600\u20acb");
    const QByteArray utf8 = text.toUtf8();
    // Index 2 splits the surrogate pair.
    QCOMPARE(TextToUtf8Pos(text, 2), 1);
    for (int b = 2; b <= 4; ++b) {
        QCOMPARE(Utf8ToTextPos(utf8, b), 1);
    }
    QCOMPARE(Utf8ToTextPos(utf8, 5), 3);
    QCOMPARE(Utf8ToTextPos(utf8, 6), 3);
    QCOMPARE(Utf8ToTextPos(utf8, 8), 4);
}

// Text, UTF-16 index, the position with two characters per line break, and the index that
// position converts back to.
void tst_TextPositions::two_char_breaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("twoChar");
    QTest::addColumn<int>("back");
    const QString lf = QStringLiteral("ab\ncd\nef");
    QTest::newRow("LF first line") << lf << 2 << 2 << 2;
    QTest::newRow("LF second line start") << lf << 3 << 4 << 3;
    QTest::newRow("LF third line") << lf << 7 << 9 << 7;
    QTest::newRow("LF end") << lf << 8 << 10 << 8;
    const QString crlf = QStringLiteral("ab\r\ncd\r\nef");
    QTest::newRow("CR LF second line start") << crlf << 4 << 4 << 4;
    QTest::newRow("CR LF third line") << crlf << 9 << 9 << 9;
    QTest::newRow("between CR and LF") << crlf << 3 << 3 << 2;
    const QString cr = QStringLiteral("ab\rcd");
    QTest::newRow("lone CR") << cr << 4 << 5 << 4;
    const QString mixed = QStringLiteral("a\r\nb\nc\rd");
    QTest::newRow("mixed breaks") << mixed << 7 << 9 << 7;
    const QString wide = QStringLiteral(u"\u00e9\n\U0001F600\r\nz");
    QTest::newRow("non-ASCII lines") << wide << 6 << 7 << 6;
    QTest::newRow("empty lines") << QStringLiteral("\n\n\nx") << 3 << 6 << 3;
}

void tst_TextPositions::two_char_breaks()
{
    QFETCH(QString, text);
    QFETCH(int, pos);
    QFETCH(int, twoChar);
    QFETCH(int, back);
    QCOMPARE(TextToTwoCharBreakPos(text, pos), twoChar);
    QCOMPARE(TwoCharBreakToTextPos(text, twoChar), back);
    // The second of a lone LF's two characters lies inside the break and goes to its start.
    QCOMPARE(TwoCharBreakToTextPos(QStringLiteral("ab\ncd"), 3), 2);
    QCOMPARE(TwoCharBreakToTextPos(QStringLiteral("ab\ncd"), 99), 5);
}

void tst_TextPositions::editor_positions_agree_with_the_text()
{
    QsciScintilla editor;
    editor.setUtf8(true);
    const QString text = QStringLiteral(u"select '\u00e9\U0001F600'\r\nfrom dual\nwhere \u20ac");
    editor.setText(text);
    const int euro = int(text.indexOf(QChar(0x20AC)));
    const int euroBytes = TextToEditorPos(&editor, euro);
    QCOMPARE(euroBytes, int(text.left(euro).toUtf8().size()));
    QCOMPARE(EditorToTextPos(&editor, euroBytes), euro);
    // "from" starts the second line; the CR LF before it already counts twice.
    const int from = int(text.indexOf("from"));
    const int fromBytes = int(text.left(from).toUtf8().size());
    QCOMPARE(EditorToTwoCharBreakPos(&editor, fromBytes), from);
    // "where" follows a lone LF, which counts once more.
    const int where = int(text.indexOf("where"));
    const int whereBytes = int(text.left(where).toUtf8().size());
    QCOMPARE(EditorToTwoCharBreakPos(&editor, whereBytes), where + 1);
    QCOMPARE(TwoCharBreakToEditorPos(&editor, where + 1), whereBytes);
    QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_GETCHARAT, whereBytes), long('w'));
}

BRENVO_TEST(tst_TextPositions)
#include "tst_TextPositions.moc"
