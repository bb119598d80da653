// REGEXP_LIKE, REGEXP_SUBSTR, REGEXP_INSTR, REGEXP_REPLACE and REGEXP_COUNT on QRegularExpression.

#include "engine/functions/SqlFunctionHelpers.h"

#include <QHash>
#include <QRegularExpression>

namespace engine::fn {

namespace {

// Oracle's POSIX syntax mostly is PCRE's. What differs: a backslash inside brackets is a literal,
// and the match flags.
QString RxTranslatePattern(const QString &pattern)
{
    QString out;
    out.reserve(pattern.size() + 8);
    bool inBracket = false;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (inBracket) {
            if (c == QLatin1Char('[') && i + 1 < pattern.size() &&
                (pattern[i + 1] == QLatin1Char(':') || pattern[i + 1] == QLatin1Char('=') || pattern[i + 1] == QLatin1Char('.'))) {
                const QChar kind = pattern[i + 1];
                const int end = pattern.indexOf(QString(kind) + QLatin1Char(']'), i + 2);
                if (end < 0) {
                    ThrowOra(12726);
                }
                if (kind == QLatin1Char(':')) {
                    out += pattern.mid(i, end + 2 - i);
                } else {
                    // [=a=] and [.a.]: the character itself.
                    out += QRegularExpression::escape(pattern.mid(i + 2, end - i - 2));
                }
                i = end + 1;
                continue;
            }
            if (c == QLatin1Char('\\')) {
                out += QStringLiteral("\\\\");
                continue;
            }
            if (c == QLatin1Char(']') && !(out.endsWith(QLatin1Char('[')) || out.endsWith(QLatin1String("[^")))) {
                inBracket = false;
            }
            out += c;
            continue;
        }
        if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            out += c;
            out += pattern[i + 1];
            ++i;
            continue;
        }
        if (c == QLatin1Char('[')) {
            inBracket = true;
            out += c;
            if (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('^')) {
                out += QLatin1Char('^');
                ++i;
            }
            if (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char(']')) {
                out += QStringLiteral("\\]");
                ++i;
            }
            continue;
        }
        out += c;
    }
    if (inBracket) {
        ThrowOra(12726);
    }
    return out;
}

const QRegularExpression &RxCompile(const QString &pattern, const QString &flags)
{
    thread_local QHash<QString, QRegularExpression> cache;
    const QString key = flags + QChar(0) + pattern;
    auto it = cache.constFind(key);
    if (it != cache.constEnd()) {
        return *it;
    }
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    for (const QChar f : flags) {
        switch (f.unicode()) {
        case 'i':
            options |= QRegularExpression::CaseInsensitiveOption;
            break;
        case 'c':
            options &= ~QRegularExpression::PatternOptions(QRegularExpression::CaseInsensitiveOption);
            break;
        case 'n':
            options |= QRegularExpression::DotMatchesEverythingOption;
            break;
        case 'm':
            options |= QRegularExpression::MultilineOption;
            break;
        case 'x':
            options |= QRegularExpression::ExtendedPatternSyntaxOption;
            break;
        default:
            throw EOraError(1760, OraMessage(1760));
        }
    }
    QRegularExpression re(RxTranslatePattern(pattern), options);
    if (!re.isValid()) {
        const QString err = re.errorString();
        if (err.contains(QLatin1String("parenthes"), Qt::CaseInsensitive)) {
            ThrowOra(12725);
        }
        if (err.contains(QLatin1String("range"), Qt::CaseInsensitive)) {
            ThrowOra(12728);
        }
        if (err.contains(QLatin1String("class"), Qt::CaseInsensitive) || err.contains(QLatin1String("bracket"), Qt::CaseInsensitive)) {
            ThrowOra(12726);
        }
        ThrowOra(12725);
    }
    if (cache.size() > 500) {
        cache.clear();
    }
    return *cache.insert(key, re);
}

QString RxFlags(sqlite3_context *c, int argc, sqlite3_value **argv, int index)
{
    return index < argc && !IsNull(argv[index]) ? Text(c, argv[index]) : QString();
}

qint64 RxIntArg(sqlite3_context *c, int argc, sqlite3_value **argv, int index, qint64 def)
{
    return index < argc && !IsNull(argv[index]) ? Integer(c, argv[index]) : def;
}

// The occurrence-th match at or after position (1-based); invalid match when none.
QRegularExpressionMatch RxFind(const QRegularExpression &re, const QString &s, qint64 position, qint64 occurrence)
{
    if (position < 1) {
        ThrowOra(1428, {QString::number(position)});
    }
    if (occurrence < 1) {
        ThrowOra(1428, {QString::number(occurrence)});
    }
    qsizetype from = qsizetype(position - 1);
    QRegularExpressionMatch m;
    for (qint64 k = 0; k < occurrence; ++k) {
        if (from > s.size()) {
            return QRegularExpressionMatch();
        }
        m = re.match(s, from);
        if (!m.hasMatch()) {
            return m;
        }
        from = m.capturedEnd() > m.capturedStart() ? m.capturedEnd() : m.capturedEnd() + 1;
    }
    return m;
}

// REGEXP_LIKE(s, pattern [, flags])
void RxLike(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_null(c);
        return;
    }
    const QRegularExpression &re = RxCompile(Text(c, argv[1]), RxFlags(c, argc, argv, 2));
    sqlite3_result_int(c, re.match(Text(c, argv[0])).hasMatch() ? 1 : 0);
}

// REGEXP_SUBSTR(s, pattern [, position [, occurrence [, flags [, subexpr]]]])
void RxSubstr(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (AnyNull(qMin(argc, 2), argv)) {
        sqlite3_result_null(c);
        return;
    }
    const QRegularExpression &re = RxCompile(Text(c, argv[1]), RxFlags(c, argc, argv, 4));
    const QRegularExpressionMatch m =
        RxFind(re, Text(c, argv[0]), RxIntArg(c, argc, argv, 2, 1), RxIntArg(c, argc, argv, 3, 1));
    const qint64 sub = RxIntArg(c, argc, argv, 5, 0);
    if (sub < 0 || sub > 9) {
        ThrowOra(1428, {QString::number(sub)});
    }
    if (!m.hasMatch() || sub > m.lastCapturedIndex()) {
        sqlite3_result_null(c);
        return;
    }
    ResultText(c, m.captured(int(sub)));
}

// REGEXP_INSTR(s, pattern [, position [, occurrence [, return_option [, flags [, subexpr]]]]])
void RxInstr(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (AnyNull(qMin(argc, 2), argv)) {
        sqlite3_result_null(c);
        return;
    }
    const QRegularExpression &re = RxCompile(Text(c, argv[1]), RxFlags(c, argc, argv, 5));
    const QRegularExpressionMatch m =
        RxFind(re, Text(c, argv[0]), RxIntArg(c, argc, argv, 2, 1), RxIntArg(c, argc, argv, 3, 1));
    const qint64 retopt = RxIntArg(c, argc, argv, 4, 0);
    const qint64 sub = RxIntArg(c, argc, argv, 6, 0);
    if (retopt < 0) {
        ThrowOra(1428, {QString::number(retopt)});
    }
    if (!m.hasMatch() || sub > m.lastCapturedIndex()) {
        sqlite3_result_int(c, 0);
        return;
    }
    sqlite3_result_int64(c, (retopt == 0 ? m.capturedStart(int(sub)) : m.capturedEnd(int(sub))) + 1);
}

QString RxExpandReplacement(const QString &repl, const QRegularExpressionMatch &m)
{
    QString out;
    for (int i = 0; i < repl.size(); ++i) {
        if (repl[i] == QLatin1Char('\\') && i + 1 < repl.size()) {
            const QChar n = repl[i + 1];
            if (n.isDigit()) {
                out += m.captured(n.unicode() - '0');
                ++i;
                continue;
            }
            if (n == QLatin1Char('\\')) {
                out += QLatin1Char('\\');
                ++i;
                continue;
            }
        }
        out += repl[i];
    }
    return out;
}

// REGEXP_REPLACE(s, pattern [, replacement [, position [, occurrence [, flags]]]]); occurrence 0 = all
void RxReplace(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const QString s = Text(c, argv[0]);
    if (IsNull(argv[1])) {
        ResultText(c, s);
        return;
    }
    const QRegularExpression &re = RxCompile(Text(c, argv[1]), RxFlags(c, argc, argv, 5));
    const QString repl = argc > 2 && !IsNull(argv[2]) ? Text(c, argv[2]) : QString();
    const qint64 position = RxIntArg(c, argc, argv, 3, 1);
    const qint64 occurrence = RxIntArg(c, argc, argv, 4, 0);
    if (position < 1) {
        ThrowOra(1428, {QString::number(position)});
    }
    if (occurrence < 0) {
        ThrowOra(1428, {QString::number(occurrence)});
    }
    QString out = s.left(int(qMin<qint64>(position - 1, s.size())));
    qsizetype from = qsizetype(position - 1);
    qint64 count = 0;
    while (from <= s.size()) {
        const QRegularExpressionMatch m = re.match(s, from);
        if (!m.hasMatch()) {
            break;
        }
        ++count;
        out += s.mid(from, m.capturedStart() - from);
        if (occurrence == 0 || count == occurrence) {
            out += RxExpandReplacement(repl, m);
        } else {
            out += m.captured(0);
        }
        if (m.capturedEnd() == m.capturedStart()) {
            if (m.capturedEnd() < s.size()) {
                out += s[m.capturedEnd()];
            }
            from = m.capturedEnd() + 1;
        } else {
            from = m.capturedEnd();
        }
        if (occurrence != 0 && count == occurrence) {
            break;
        }
    }
    if (from < s.size()) {
        out += s.mid(from);
    }
    ResultText(c, out);
}

// REGEXP_COUNT(s, pattern [, position [, flags]])
void RxCount(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (AnyNull(qMin(argc, 2), argv)) {
        sqlite3_result_null(c);
        return;
    }
    const QRegularExpression &re = RxCompile(Text(c, argv[1]), RxFlags(c, argc, argv, 3));
    const QString s = Text(c, argv[0]);
    const qint64 position = RxIntArg(c, argc, argv, 2, 1);
    if (position < 1) {
        ThrowOra(1428, {QString::number(position)});
    }
    qint64 count = 0;
    qsizetype from = qsizetype(position - 1);
    while (from <= s.size()) {
        const QRegularExpressionMatch m = re.match(s, from);
        if (!m.hasMatch()) {
            break;
        }
        ++count;
        from = m.capturedEnd() > m.capturedStart() ? m.capturedEnd() : m.capturedEnd() + 1;
    }
    sqlite3_result_int64(c, count);
}

const TFnDef kRegexpFunctions[] = {
    {"ora_regexp_like", 2, true, Guarded<RxLike>},     {"ora_regexp_like", 3, true, Guarded<RxLike>},
    {"ora_regexp_substr", -1, true, Guarded<RxSubstr>}, {"ora_regexp_instr", -1, true, Guarded<RxInstr>},
    {"ora_regexp_replace", -1, true, Guarded<RxReplace>}, {"ora_regexp_count", -1, true, Guarded<RxCount>},
};

} // namespace

bool RegisterRegexpFunctions(sqlite3 *db, TSqlFunctionContext *context, QString *error)
{
    return RegisterTable(db, context, kRegexpFunctions, int(std::size(kRegexpFunctions)), error);
}

} // namespace engine::fn
