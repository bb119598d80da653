#include "oracle/BindVariables.h"

#include "engine/sql/SqlText.h"

namespace
{

bool BindVarIsNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'#' || u == u'$' || u == u'_' || (u >= u'0' && u <= u'9') ||
           (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u > 127;
}

// The closing character of a q-quote delimiter: brackets pair, anything else closes itself.
QChar BindVarQuoteCloser(QChar open)
{
    switch (open.unicode()) {
    case u'[':
        return QLatin1Char(']');
    case u'{':
        return QLatin1Char('}');
    case u'(':
        return QLatin1Char(')');
    case u'<':
        return QLatin1Char('>');
    default:
        return open;
    }
}

// The word stands on its own: at the start or after a blank or line end, and followed by a
// blank, a line end or "(".
bool BindVarHasWord(const QString &upper, const QString &word)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype p = upper.indexOf(word, from);
        if (p < 0) {
            return false;
        }
        const bool startOk = p == 0 || upper[p - 1].isSpace();
        const qsizetype end = p + word.size();
        const bool endOk = end < upper.size() &&
                           (upper[end].isSpace() || upper[end] == QLatin1Char('('));
        if (startOk && endOk) {
            return true;
        }
        from = p + 1;
    }
}

} // namespace

TBindVariableList FindBindVariables(const QString &SQL, bool AllowDuplicates)
{
    enum TState { stNormal, stName, stLineComment, stBlockComment, stQuote, stQQuote, stIdent };
    TBindVariableList result;
    const QString text = SQL + QStringLiteral("\r\n");
    TState state = stNormal;
    QString name;
    int namePos = 0;
    QChar qCloser;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        switch (state) {
        case stNormal:
            if (c == QLatin1Char(':')) {
                state = stName;
                name.clear();
                namePos = int(i) + 1;
            } else if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) &&
                       next == QLatin1Char('\'') && i + 2 < n &&
                       (i == 0 || !BindVarIsNameChar(text[i - 1]) ||
                        ((text[i - 1] == QLatin1Char('n') || text[i - 1] == QLatin1Char('N')) &&
                         (i == 1 || !BindVarIsNameChar(text[i - 2]))))) {
                // q'[...]' (also nq'...'): no quote inside ends it, only the closer and a quote.
                qCloser = BindVarQuoteCloser(text[i + 2]);
                state = stQQuote;
                i += 2;
            } else if (c == QLatin1Char('\'')) {
                state = stQuote;
            } else if (c == QLatin1Char('"')) {
                state = stIdent;
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                state = stBlockComment;
                ++i;
            } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
                state = stLineComment;
                ++i;
            }
            break;
        case stName:
            if (BindVarIsNameChar(c)) {
                name += c;
                break;
            }
            // The character that ended the name is not looked at again: ":=" yields nothing.
            if (!name.isEmpty()) {
                const QString upper = name.toUpper();
                bool known = false;
                if (!AllowDuplicates) {
                    for (const TBindVariable &v : result) {
                        if (v.Name == upper) {
                            known = true;
                            break;
                        }
                    }
                }
                if (!known) {
                    result.append({upper, namePos});
                }
            }
            state = stNormal;
            break;
        case stLineComment:
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                state = stNormal;
            }
            break;
        case stBlockComment:
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                state = stNormal;
                ++i;
            }
            break;
        case stQuote:
            if (c == QLatin1Char('\'')) {
                state = stNormal;
            }
            break;
        case stQQuote:
            if (c == qCloser && next == QLatin1Char('\'')) {
                state = stNormal;
                ++i;
            }
            break;
        case stIdent:
            if (c == QLatin1Char('"')) {
                state = stNormal;
            }
            break;
        }
    }
    return result;
}

bool IsTriggerDDL(const QString &SQL)
{
    const QString upper = SQL.toUpper();
    return BindVarHasWord(upper, QStringLiteral("TRIGGER")) &&
           (BindVarHasWord(upper, QStringLiteral("CREATE")) ||
            BindVarHasWord(upper, QStringLiteral("REPLACE")));
}

QString MaskSQLPasswords(const QString &SQL)
{
    return engine::MaskPasswords(SQL);
}

QStringList MaskSQLPasswords(const QStringList &SQL)
{
    // Joined, so that a password on the line after IDENTIFIED BY is found too; the masks hold no
    // line end, so the lines stay as many as they were.
    return MaskSQLPasswords(SQL.join(QLatin1Char('\n'))).split(QLatin1Char('\n'));
}
