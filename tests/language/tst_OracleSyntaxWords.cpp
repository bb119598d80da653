#include "TestRegistry.h"

#include "language/OracleSyntaxWords.h"

#include <QSet>
#include <QTest>

class tst_OracleSyntaxWords : public QObject
{
    Q_OBJECT
private slots:
    void lists_have_their_words_once();
    void neighbouring_words_stay_apart();
};

void tst_OracleSyntaxWords::lists_have_their_words_once()
{
    const auto lists = OracleWordLists();
    QCOMPARE(int(lists.size()), 7);
    const QList<QPair<QString, int>> expected = {{"Oracle keywords", 624},
                                                 {"Oracle PL/SQL keywords", 164},
                                                 {"Oracle types", 47},
                                                 {"Oracle exceptions", 20},
                                                 {"Oracle functions", 372},
                                                 {"Oracle default packages", 183},
                                                 {"Oracle SQL plus commands", 186}};
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(QString(lists[size_t(i)].Description), expected[i].first);
        QCOMPARE(int(lists[size_t(i)].Words.size()), expected[i].second);
        QSet<QString> seen;
        for (const char *word : lists[size_t(i)].Words) {
            const QString w = QString::fromLatin1(word);
            QVERIFY2(!w.isEmpty() && !w.contains(',') && !w.contains(' '), word);
            QVERIFY2(!seen.contains(w), word);
            seen.insert(w);
        }
    }
}

void tst_OracleSyntaxWords::neighbouring_words_stay_apart()
{
    const auto contains = [](std::span<const char *const> list, const char *word) {
        for (const char *w : list) {
            if (qstrcmp(w, word) == 0) {
                return true;
            }
        }
        return false;
    };
    QVERIFY(contains(OracleExceptions, "TOO_MANY_ROWS"));
    QVERIFY(contains(OracleExceptions, "VALUE_ERROR"));
    QVERIFY(contains(OraclePLSQLKeywords, "CRASH"));
    QVERIFY(contains(OraclePLSQLKeywords, "CURRVAL"));
    QVERIFY(contains(OracleKeywords, "OS_AUTHENT_PREFIX"));
    QVERIFY(contains(OracleKeywords, "OS_ROLES"));
    // Letter case is kept as written.
    QVERIFY(contains(OracleTypes, "XMLType"));
    QCOMPARE(QString(OracleSQLPlusCommands[185]), QString("WRAPPED"));
    QCOMPARE(QString(OracleKeywords[0]), QString("ACCESS"));
}

BRENVO_TEST(tst_OracleSyntaxWords)
#include "tst_OracleSyntaxWords.moc"
