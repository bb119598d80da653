/*
 * Holds two word lookups for the parser: one turns a word into the pseudo-column it names, the
 * other tells whether a word opens a clause. Both match exact upper-case spellings, so a word in
 * another case finds nothing. Their tables are function-local statics, built on the first call
 * that reaches them and only read afterwards, and neither function touches parser state.
 */
#include "engine/sql/ParserUtil.h"

#include <QSet>

namespace engine {

// The position of the word decides which set applies. ROWID and ORA_ROWSCN are known in both,
// NEXTVAL and CURRVAL only after a dot, and the rest only alone. For example, LEVEL gives pcLevel
// when alone is true, but t.LEVEL, looked up with alone false, gives pcNone and can remain a plain
// column name.
TPseudoColumn SqlPseudoColumnOf(const QString &word, bool alone)
{
    if (alone) {
        static const QHash<QString, TPseudoColumn> single = {
            {QStringLiteral("ROWNUM"), TPseudoColumn::pcRownum},
            {QStringLiteral("ROWID"), TPseudoColumn::pcRowid},
            {QStringLiteral("LEVEL"), TPseudoColumn::pcLevel},
            {QStringLiteral("SYSDATE"), TPseudoColumn::pcSysdate},
            {QStringLiteral("SYSTIMESTAMP"), TPseudoColumn::pcSystimestamp},
            {QStringLiteral("CURRENT_DATE"), TPseudoColumn::pcCurrentDate},
            {QStringLiteral("CURRENT_TIMESTAMP"), TPseudoColumn::pcCurrentTimestamp},
            {QStringLiteral("LOCALTIMESTAMP"), TPseudoColumn::pcLocalTimestamp},
            {QStringLiteral("USER"), TPseudoColumn::pcUser},
            {QStringLiteral("UID"), TPseudoColumn::pcUid},
            {QStringLiteral("CONNECT_BY_ISLEAF"), TPseudoColumn::pcConnectByIsLeaf},
            {QStringLiteral("CONNECT_BY_ISCYCLE"), TPseudoColumn::pcConnectByIsCycle},
            {QStringLiteral("SESSIONTIMEZONE"), TPseudoColumn::pcSessionTimezone},
            {QStringLiteral("DBTIMEZONE"), TPseudoColumn::pcDbTimezone},
            {QStringLiteral("ORA_ROWSCN"), TPseudoColumn::pcOraRowscn},
        };
        // A missing key falls back to pcNone, so NEXTVAL without a sequence in front is not a
        // pseudo-column.
        return single.value(word, TPseudoColumn::pcNone);
    }
    if (word == QLatin1String("ROWID")) {
        return TPseudoColumn::pcRowid;
    }
    if (word == QLatin1String("NEXTVAL")) {
        return TPseudoColumn::pcNextval;
    }
    if (word == QLatin1String("CURRVAL")) {
        return TPseudoColumn::pcCurrval;
    }
    if (word == QLatin1String("ORA_ROWSCN")) {
        return TPseudoColumn::pcOraRowscn;
    }
    return TPseudoColumn::pcNone;
}

// Membership is tested on the text alone, so the caller has to deal with quoted identifiers
// itself: a quoted "LEFT" carries the same text as the keyword.
bool SqlIsClauseWord(const QString &word)
{
    static const QSet<QString> words = {
        QStringLiteral("JOIN"),      QStringLiteral("INNER"),     QStringLiteral("LEFT"),
        QStringLiteral("RIGHT"),     QStringLiteral("FULL"),      QStringLiteral("CROSS"),
        QStringLiteral("NATURAL"),   QStringLiteral("OUTER"),     QStringLiteral("USING"),
        QStringLiteral("FETCH"),     QStringLiteral("OFFSET"),    QStringLiteral("RETURNING"),
        QStringLiteral("RETURN"),    QStringLiteral("LOG"),       QStringLiteral("WINDOW"),
        QStringLiteral("MODEL"),     QStringLiteral("PIVOT"),     QStringLiteral("UNPIVOT"),
        QStringLiteral("SAMPLE"),    QStringLiteral("EXCEPT"),    QStringLiteral("LATERAL"),
        QStringLiteral("PARTITION"), QStringLiteral("CONNECT_BY_ROOT"), QStringLiteral("KEEP"),
        QStringLiteral("APPLY"),     QStringLiteral("WHEN"),      QStringLiteral("BULK"),
    };
    return words.contains(word);
}

}  // namespace engine
