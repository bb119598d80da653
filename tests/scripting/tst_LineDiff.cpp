#include "TestRegistry.h"

#include "scripting/LineDiff.h"

#include <QHash>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <vector>

// The line diff: its records rebuild both texts, pair only equal lines, and (below the cost
// limit) pair as many as a longest common subsequence allows; letter case and blanks count, a
// hash collision never pairs two lines, and a changed run reads as modifications first.
class tst_LineDiff : public QObject
{
    Q_OBJECT
private slots:
    void records_rebuild_both_texts_and_pair_equal_lines_data();
    void records_rebuild_both_texts_and_pair_equal_lines();
    void changed_runs_give_the_record_kinds_data();
    void changed_runs_give_the_record_kinds();
    void lines_with_one_hash_but_other_text_are_not_paired();
};

namespace
{

// Lines drawn from a small vocabulary, so that texts share many lines in many orders.
QStringList RandomText(QRandomGenerator &Random, int Lines, int Vocabulary)
{
    QStringList text;
    for (int i = 0; i < Lines; ++i) {
        text << QStringLiteral("line %1").arg(Random.bounded(Vocabulary));
    }
    return text;
}

// The second text as a few edits of the first.
QStringList Edited(QRandomGenerator &Random, QStringList Text, int Edits)
{
    for (int e = 0; e < Edits; ++e) {
        const int at = Random.bounded(int(Text.size()) + 1);
        switch (Random.bounded(3)) {
        case 0:
            Text.insert(at, QStringLiteral("new %1").arg(e));
            break;
        case 1:
            if (at < Text.size()) {
                Text.removeAt(at);
            }
            break;
        default:
            if (at < Text.size()) {
                Text[at] = QStringLiteral("changed %1").arg(e);
            }
            break;
        }
    }
    return Text;
}

int LongestCommonSubsequence(const QStringList &A, const QStringList &B)
{
    std::vector<int> row(size_t(B.size()) + 1, 0);
    for (const QString &a : A) {
        int diagonal = 0;
        for (qsizetype j = 1; j <= B.size(); ++j) {
            const int above = row[size_t(j)];
            row[size_t(j)] = a == B[j - 1] ? diagonal + 1 : std::max(above, row[size_t(j - 1)]);
            diagonal = above;
        }
    }
    return row.back();
}

// The faults of a record list against its two texts, empty when it is sound.
QString RecordFaults(const TLineDiff &Diff, const QStringList &A, const QStringList &B)
{
    int nextA = 0;
    int nextB = 0;
    for (int r = 0; r < Diff.Count(); ++r) {
        const TCompareRec &rec = Diff.Compare(r);
        const QString where = QStringLiteral("record %1 (%2,%3,%4): ")
                                  .arg(r)
                                  .arg(int(rec.Kind))
                                  .arg(rec.oldIndex1)
                                  .arg(rec.oldIndex2);
        if (rec.Kind != ckAdd && rec.oldIndex1 != nextA++) {
            return where + QStringLiteral("the first text out of order");
        }
        if (rec.Kind != ckDelete && rec.oldIndex2 != nextB++) {
            return where + QStringLiteral("the second text out of order");
        }
        if (rec.Kind == ckAdd && rec.oldIndex1 != nextA) {
            return where + QStringLiteral("an addition away from its place");
        }
        if (rec.Kind == ckDelete && rec.oldIndex2 != nextB) {
            return where + QStringLiteral("a deletion away from its place");
        }
        if (rec.Kind == ckNone && A[rec.oldIndex1] != B[rec.oldIndex2]) {
            return where + QStringLiteral("unequal lines paired");
        }
        if (rec.Kind == ckModify && A[rec.oldIndex1] == B[rec.oldIndex2]) {
            return where + QStringLiteral("equal lines as a modification");
        }
    }
    if (nextA != A.size() || nextB != B.size()) {
        return QStringLiteral("lines left out: %1 of %2, %3 of %4")
            .arg(nextA)
            .arg(A.size())
            .arg(nextB)
            .arg(B.size());
    }
    return {};
}

int PairedLines(const TLineDiff &Diff)
{
    return int(std::count_if(Diff.Compares().begin(), Diff.Compares().end(),
                             [](const TCompareRec &r) { return r.Kind == ckNone; }));
}

QString Kinds(const TLineDiff &Diff)
{
    QString kinds;
    for (const TCompareRec &rec : Diff.Compares()) {
        kinds += QLatin1Char("=+-*"[rec.Kind]);
    }
    return kinds;
}

} // namespace

void tst_LineDiff::records_rebuild_both_texts_and_pair_equal_lines_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("vocabulary");
    QTest::addColumn<int>("edits");     // -1: two unrelated texts
    QTest::addColumn<int>("costLimit"); // 0: the diff's own; a small one forces the rough search
    QTest::addColumn<bool>("shortest");
    for (quint32 seed = 1; seed <= 40; ++seed) {
        QTest::addRow("few edits %u", seed) << seed << int(seed * 7 % 90) << 12 << 5 << 0 << true;
        QTest::addRow("unrelated %u", seed) << seed << int(seed * 5 % 70) << 6 << -1 << 0 << true;
        QTest::addRow("rough search %u", seed) << seed << 300 << 8 << -1 << 2 << false;
    }
    QTest::newRow("empty first text") << 7u << 0 << 5 << 20 << 0 << true;
    QTest::newRow("large, many edits") << 9u << 3000 << 400 << 200 << 0 << true;
    QTest::newRow("large, unrelated, rough") << 11u << 3000 << 20 << -1 << 16 << false;
}

void tst_LineDiff::records_rebuild_both_texts_and_pair_equal_lines()
{
    QFETCH(quint32, seed);
    QFETCH(int, lines);
    QFETCH(int, vocabulary);
    QFETCH(int, edits);
    QFETCH(int, costLimit);
    QFETCH(bool, shortest);
    QRandomGenerator random(seed);
    const QStringList a = RandomText(random, lines, vocabulary);
    const QStringList b = edits < 0 ? RandomText(random, lines + int(seed % 9), vocabulary)
                                    : Edited(random, a, edits);
    for (const auto &[first, second] : {std::pair{a, b}, std::pair{b, a}}) {
        TLineDiff diff;
        diff.SetCostLimit(costLimit);
        diff.Execute(first, second);
        const QString fault = RecordFaults(diff, first, second);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        if (shortest) {
            QCOMPARE(PairedLines(diff), LongestCommonSubsequence(first, second));
        } else {
            // A rough alignment still pairs some lines of texts that share many.
            QVERIFY(PairedLines(diff) > 0);
        }
    }
}

void tst_LineDiff::changed_runs_give_the_record_kinds_data()
{
    // Kinds: = the same line, + only in the second, - only in the first, * modified.
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<QString>("kinds");
    QTest::newRow("equal") << QStringList{"a", "b"} << QStringList{"a", "b"} << "==";
    QTest::newRow("both empty") << QStringList{} << QStringList{} << "";
    QTest::newRow("first empty") << QStringList{} << QStringList{"a", "b"} << "++";
    QTest::newRow("second empty") << QStringList{"a", "b"} << QStringList{} << "--";
    QTest::newRow("one line changed")
        << QStringList{"a", "b", "c"} << QStringList{"a", "x", "c"} << "=*=";
    QTest::newRow("longer old run")
        << QStringList{"a", "b", "c", "d"} << QStringList{"a", "x", "d"} << "=*-=";
    QTest::newRow("longer new run")
        << QStringList{"a", "d"} << QStringList{"a", "x", "y", "d"} << "=++=";
    QTest::newRow("inserted at the top") << QStringList{"b"} << QStringList{"a", "b"} << "+=";
    QTest::newRow("deleted at the end") << QStringList{"a", "b"} << QStringList{"a"} << "=-";
    QTest::newRow("letter case counts") << QStringList{"begin"} << QStringList{"BEGIN"} << "*";
    QTest::newRow("leading blanks count") << QStringList{"x"} << QStringList{"  x"} << "*";
    QTest::newRow("trailing blanks count")
        << QStringList{"x", "y"} << QStringList{"x ", "y"} << "*=";
    QTest::newRow("empty lines pair") << QStringList{"", "a", ""} << QStringList{"", ""} << "=-=";
}

void tst_LineDiff::changed_runs_give_the_record_kinds()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(QString, kinds);
    TLineDiff diff;
    diff.Execute(first, second);
    QCOMPARE(Kinds(diff), kinds);
    const QString fault = RecordFaults(diff, first, second);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void tst_LineDiff::lines_with_one_hash_but_other_text_are_not_paired()
{
    // Two different lines with the same hash, found by trying many.
    QHash<quint32, QString> seen;
    QString one;
    QString other;
    for (int i = 0; one.isEmpty(); ++i) {
        const QString line = QStringLiteral("select %1 from dual;").arg(i);
        const quint32 hash = TLineDiff::LineHash(line);
        if (seen.contains(hash)) {
            one = seen.value(hash);
            other = line;
        }
        seen.insert(hash, line);
    }
    QCOMPARE(TLineDiff::LineHash(one), TLineDiff::LineHash(other));
    const QStringList first{QStringLiteral("begin"), one, QStringLiteral("end;")};
    const QStringList second{QStringLiteral("begin"), other, QStringLiteral("end;")};
    TLineDiff diff;
    diff.Execute(first, second);
    QCOMPARE(Kinds(diff), QStringLiteral("=*="));
    diff.Execute(first, first);
    QCOMPARE(Kinds(diff), QStringLiteral("==="));
}

BRENVO_TEST(tst_LineDiff)
#include "tst_LineDiff.moc"
