#include "TestRegistry.h"

#include "language/BasicCodeEditor.h"
#include "scripting/DiffViewer.h"

#include <Qsci/qsciscintilla.h>

#include <QLabel>
#include <QScrollBar>
#include <QTest>

// The diff window offscreen: the two memos as a user reads them (texts, line colours and the
// markers that paint them), the titles, and the two memos scrolling together.
class tst_DiffViewer : public QObject
{
    Q_OBJECT
private slots:
    void lines_face_each_other_in_their_colours_data();
    void lines_face_each_other_in_their_colours();
    void titles_show_in_the_labels();
    void both_memos_scroll_together();
};

namespace
{

// A memo's lines as the user sees them, joined by "|".
QString MemoLines(TfreBasicCodeEditor *Memo)
{
    QsciScintilla *editor = Memo->CodeEditor();
    QStringList lines;
    for (int l = 0; l < editor->lines(); ++l) {
        QString text = editor->text(l);
        while (text.endsWith(u'\n') || text.endsWith(u'\r')) {
            text.chop(1);
        }
        lines << text;
    }
    return lines.join(u'|');
}

// Each line's colour by its initial: Y yellow, G light green, R light red, . none; each
// coloured line must carry a marker, and none other.
QString MemoColours(TfrmDiffViewer &Window, bool Target, QString *Fault)
{
    TfreBasicCodeEditor *memo = Target ? Window.amoTarget : Window.amoSource;
    QString colours;
    const int lines = memo->CodeEditor()->lines();
    for (int line = 1; line <= lines; ++line) {
        const QColor color =
            Target ? Window.amoTargetLineBkColor(line) : Window.amoSourceLineBkColor(line);
        char c = '?';
        if (!color.isValid()) {
            c = '.';
        } else if (color == QColor(255, 255, 0)) {
            c = 'Y';
        } else if (color == QColor(128, 255, 128)) {
            c = 'G';
        } else if (color == QColor(255, 193, 193)) {
            c = 'R';
        }
        colours += QLatin1Char(c);
        const bool marked = memo->CodeEditor()->markersAtLine(line - 1) != 0;
        if (marked != color.isValid()) {
            *Fault = QStringLiteral("line %1 of the %2 memo: marker and colour disagree")
                         .arg(line)
                         .arg(Target ? "right" : "left");
        }
    }
    return colours;
}

} // namespace

void tst_DiffViewer::lines_face_each_other_in_their_colours_data()
{
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<QStringList>("target");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("leftColours");
    QTest::addColumn<QString>("rightColours");
    QTest::newRow("identical") << QStringList{"a", "b"} << QStringList{"a", "b"} << "a|b"
                               << "a|b"
                               << ".."
                               << "..";
    QTest::newRow("only right") << QStringList{"a", "c"} << QStringList{"a", "b", "c"} << "a||c"
                                << "a|b|c"
                                << "..."
                                << ".G.";
    QTest::newRow("only left") << QStringList{"a", "b", "c"} << QStringList{"a", "c"} << "a|b|c"
                               << "a||c"
                               << ".Y."
                               << ".R.";
    QTest::newRow("changed") << QStringList{"a", "b", "c"} << QStringList{"a", "x", "c"} << "a|b|c"
                             << "a|x|c"
                             << ".Y."
                             << ".Y.";
    // An object only in the target (dropped): its lines light red facing yellow placeholders.
    QTest::newRow("empty left") << QStringList{} << QStringList{"a", "b"} << "|"
                                << "a|b"
                                << "YY"
                                << "RR";
    // An object only in the reference (created): its lines yellow facing light green placeholders.
    QTest::newRow("empty right") << QStringList{"a", "b"} << QStringList{} << "a|b"
                                 << "|"
                                 << "YY"
                                 << "GG";
    QTest::newRow("trailing blanks differ")
        << QStringList{"begin", "null;  "} << QStringList{"begin", "null;"} << "begin|null;  "
        << "begin|null;"
        << ".Y"
        << ".Y";
    QTest::newRow("both empty") << QStringList{} << QStringList{} << ""
                                << ""
                                << "."
                                << ".";
}

void tst_DiffViewer::lines_face_each_other_in_their_colours()
{
    QFETCH(QStringList, source);
    QFETCH(QStringList, target);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(QString, leftColours);
    QFETCH(QString, rightColours);
    TfrmDiffViewer window(nullptr, QStringLiteral("DEMO at db1"), QStringLiteral("OTHER at db2"),
                          source, target);
    QCOMPARE(MemoLines(window.amoSource), left);
    QCOMPARE(MemoLines(window.amoTarget), right);
    QString fault;
    QCOMPARE(MemoColours(window, false, &fault), leftColours);
    QCOMPARE(MemoColours(window, true, &fault), rightColours);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(window.amoSource->CodeEditor()->isReadOnly());
    QVERIFY(window.amoTarget->CodeEditor()->isReadOnly());
}

void tst_DiffViewer::titles_show_in_the_labels()
{
    TfrmDiffViewer window(nullptr, QStringLiteral("DEMO at db1"), QStringLiteral("OTHER at db2"),
                          {QStringLiteral("x")}, {QStringLiteral("y")});
    QCOMPARE(window.windowTitle(), QStringLiteral("Compare sources"));
    auto *reference = window.findChild<QLabel *>(QStringLiteral("lblReference"));
    auto *target = window.findChild<QLabel *>(QStringLiteral("lblTarget"));
    QVERIFY(reference && target);
    QCOMPARE(reference->text(), QStringLiteral("Reference (DEMO at db1)"));
    QCOMPARE(reference->toolTip(), QStringLiteral("DEMO at db1"));
    QCOMPARE(target->text(), QStringLiteral("Target (OTHER at db2)"));
    QCOMPARE(target->toolTip(), QStringLiteral("OTHER at db2"));
    QVERIFY(window.findChild<TfreBasicCodeEditor *>(QStringLiteral("amoSource")));
    QVERIFY(window.findChild<TfreBasicCodeEditor *>(QStringLiteral("amoTarget")));
}

void tst_DiffViewer::both_memos_scroll_together()
{
    QStringList source;
    QStringList target;
    for (int i = 0; i < 300; ++i) {
        source << QStringLiteral("line %1").arg(i);
        target << (i % 50 == 0 ? QStringLiteral("other %1").arg(i) : source.last());
    }
    TfrmDiffViewer window(nullptr, QStringLiteral("a"), QStringLiteral("b"), source, target);
    window.resize(800, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QsciScintilla *left = window.amoSource->CodeEditor();
    QsciScintilla *right = window.amoTarget->CodeEditor();
    // The other memo follows once the scrolled one has brought its view up to date.
    left->setFirstVisibleLine(120);
    QTRY_COMPARE(right->firstVisibleLine(), 120);
    QCOMPARE(left->firstVisibleLine(), 120);
    right->setFirstVisibleLine(37);
    QTRY_COMPARE(left->firstVisibleLine(), 37);
    // The scroll bar as a user drags it, and the keys.
    left->verticalScrollBar()->setValue(200);
    QTRY_COMPARE(right->firstVisibleLine(), 200);
    right->setFocus();
    QTest::keyClick(right, Qt::Key_Home, Qt::ControlModifier);
    QTRY_COMPARE(left->firstVisibleLine(), 0);
}

BRENVO_TEST(tst_DiffViewer)
#include "tst_DiffViewer.moc"
