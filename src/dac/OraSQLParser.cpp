#include "dac/OraSQLParser.h"

#include <QList>
#include <QStringList>

namespace {

struct TSqlToken {
    enum TKind { tkWord, tkQuoted, tkLiteral, tkSymbol } Kind;
    QString Text;
    qsizetype Start;
    qsizetype End;
    int Depth;
};

// Words, quoted identifiers, literals and symbols at their parenthesis depth; comments dropped.
QList<TSqlToken> SqlTokenize(const QString &sql)
{
    QList<TSqlToken> tokens;
    int depth = 0;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n' && sql.at(i) != u'\r') {
                ++i;
            }
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            // Hints are comments too; they do not change what is read.
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'') {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql.at(j) == u'\'') {
                    if (j + 1 < n && sql.at(j + 1) == u'\'') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            tokens.append({TSqlToken::tkLiteral, sql.mid(i, j + 1 - i), i, j + 1, depth});
            i = j + 1;
        } else if (c == u'"') {
            const qsizetype end = sql.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? n : end + 1;
            tokens.append({TSqlToken::tkQuoted, sql.mid(i, stop - i), i, stop, depth});
            i = stop;
        } else if (c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#') {
            qsizetype j = i;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_' ||
                             sql.at(j) == u'$' || sql.at(j) == u'#')) {
                ++j;
            }
            tokens.append({TSqlToken::tkWord, sql.mid(i, j - i).toUpper(), i, j, depth});
            i = j;
        } else {
            if (c == u')') {
                --depth;
            }
            tokens.append({TSqlToken::tkSymbol, QString(c), i, i + 1, depth});
            if (c == u'(') {
                ++depth;
            }
            ++i;
        }
    }
    return tokens;
}

bool SqlIsName(const TSqlToken &token)
{
    return token.Kind == TSqlToken::tkWord || token.Kind == TSqlToken::tkQuoted;
}

bool SqlIsDictionaryName(const QString &table)
{
    const QString name = table.toUpper().remove(u'"');
    static const QStringList prefixes{"ALL_", "DBA_", "USER_", "V$", "GV$", "V_$", "GV_$",
                                      "SYS.", "CDB_", "SESSION_", "ROLE_"};
    for (const QString &prefix : prefixes) {
        if (name.startsWith(prefix)) {
            return true;
        }
    }
    return name == u"DUAL" || name == u"DICT" || name == u"DICTIONARY";
}

} // namespace

namespace TOraSQLParser {

TOraSelectInfo AnalyseSelect(const QString &sql)
{
    TOraSelectInfo info;
    const QList<TSqlToken> tokens = SqlTokenize(sql);
    if (tokens.isEmpty() || tokens.first().Text != u"SELECT") {
        return info;
    }
    static const QStringList blocking{"DISTINCT", "UNIQUE", "GROUP", "HAVING", "CONNECT", "START",
                                      "UNION", "INTERSECT", "MINUS", "EXCEPT", "JOIN", "MODEL",
                                      "PIVOT", "UNPIVOT", "WITH", "FETCH", "OFFSET", "MATCH_RECOGNIZE"};
    qsizetype from = -1;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const TSqlToken &token = tokens.at(i);
        if (token.Depth != 0) {
            continue;
        }
        if (token.Kind == TSqlToken::tkWord && blocking.contains(token.Text)) {
            return info;
        }
        if (token.Kind == TSqlToken::tkWord && token.Text == u"FROM" && from < 0) {
            from = i;
        }
        if (token.Kind == TSqlToken::tkWord && token.Text == u"ROWID" && from < 0) {
            info.HasRowId = true;
        }
        if (token.Kind == TSqlToken::tkSymbol && token.Text == u";" && i + 1 < tokens.size()) {
            return info;  // more than one statement
        }
    }
    if (from < 0 || from + 1 >= tokens.size()) {
        return info;
    }
    // The table: name [. name], no database link, then an optional alias, then the end or one
    // of WHERE, ORDER, FOR.
    qsizetype i = from + 1;
    if (!SqlIsName(tokens.at(i)) || tokens.at(i).Depth != 0) {
        return info;
    }
    QString table = tokens.at(i).Kind == TSqlToken::tkQuoted ? tokens.at(i).Text
                                                             : sql.mid(tokens.at(i).Start,
                                                                       tokens.at(i).End - tokens.at(i).Start);
    ++i;
    if (i + 1 < tokens.size() && tokens.at(i).Text == u"." && SqlIsName(tokens.at(i + 1))) {
        const TSqlToken &second = tokens.at(i + 1);
        table += u'.' + sql.mid(second.Start, second.End - second.Start);
        i += 2;
    }
    if (i < tokens.size() && tokens.at(i).Text == u"@") {
        return info;
    }
    static const QStringList followers{"WHERE", "ORDER", "FOR"};
    QString alias;
    if (i < tokens.size() && SqlIsName(tokens.at(i)) &&
        !(tokens.at(i).Kind == TSqlToken::tkWord && followers.contains(tokens.at(i).Text))) {
        if (tokens.at(i).Text == u"SAMPLE" || tokens.at(i).Text == u"PARTITION" ||
            tokens.at(i).Text == u"AS") {
            return info;
        }
        alias = sql.mid(tokens.at(i).Start, tokens.at(i).End - tokens.at(i).Start);
        ++i;
    }
    if (i < tokens.size()) {
        const TSqlToken &next = tokens.at(i);
        const bool isEnd = next.Text == u";" && i + 1 == tokens.size();
        if (!isEnd && !(next.Kind == TSqlToken::tkWord && followers.contains(next.Text))) {
            return info;  // a comma (several tables), a join or something unknown
        }
    }
    info.SingleTable = true;
    info.TableName = table;
    info.Alias = alias;
    return info;
}

QString AddHiddenRowId(const QString &sql, const TOraSelectInfo &info)
{
    if (!info.SingleTable || info.HasRowId || SqlIsDictionaryName(info.TableName)) {
        return QString();
    }
    const QList<TSqlToken> tokens = SqlTokenize(sql);
    qsizetype fromAt = -1;
    for (const TSqlToken &token : tokens) {
        if (token.Depth == 0 && token.Kind == TSqlToken::tkWord && token.Text == u"FROM") {
            fromAt = token.Start;
            break;
        }
    }
    if (fromAt < 0) {
        return QString();
    }
    const QString qualifier = info.Alias.isEmpty() ? info.TableName : info.Alias;
    QString head = sql.left(fromAt);
    // "select *" cannot take another column: qualify the star.
    const qsizetype star = head.lastIndexOf(u'*');
    if (star >= 0 && head.mid(star + 1).trimmed().isEmpty() &&
        head.left(star).trimmed().endsWith(QStringLiteral("select"), Qt::CaseInsensitive)) {
        head = head.left(star) + qualifier + QStringLiteral(".*") + head.mid(star + 1);
    }
    QString trimmedHead = head;
    while (!trimmedHead.isEmpty() && trimmedHead.back().isSpace()) {
        trimmedHead.chop(1);
    }
    return trimmedHead + QStringLiteral(", ") + qualifier + QStringLiteral(".ROWID ") +
           QString::fromLatin1(HiddenRowIdName) + u' ' + sql.mid(fromAt);
}

} // namespace TOraSQLParser
