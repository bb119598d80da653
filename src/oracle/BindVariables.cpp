#include "oracle/BindVariables.h"

#include <QRegularExpression>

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

const QString &BindVarMask()
{
    static const QString mask = QStringLiteral("********");
    return mask;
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
    // A password is a double-quoted text (a doubled quote stays inside), the quoted hash of
    // IDENTIFIED BY VALUES, or a run of characters up to a blank, a line end, a semicolon or a
    // closing parenthesis. CONNECT may be shortened to CONN.
    static const QRegularExpression identified(
        QStringLiteral(R"((\bidentified\s+by\s+)(values\s+'[^']*'?|"(?:[^"]|"")*"?|[^\s;)]+)(\s+replace\s+)?("(?:[^"]|"")*"?|[^\s;)]+)?)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression connect(
        QStringLiteral(R"((\bconn(?:e(?:ct?)?)?\s+(?:"[^"]*"|[^\s/@"]+)\s*/\s*)("(?:[^"]|"")*"?|[^\s@;]+))"),
        QRegularExpression::CaseInsensitiveOption);
    QString result;
    qsizetype last = 0;
    auto it = identified.globalMatch(SQL);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        result += SQL.mid(last, m.capturedStart() - last);
        result += m.captured(1) + BindVarMask();
        if (m.capturedLength(3) > 0 && m.capturedLength(4) > 0) {
            result += m.captured(3) + BindVarMask();
        } else {
            // Without a REPLACE clause the optional groups matched nothing worth hiding.
            result += m.captured(3) + m.captured(4);
        }
        last = m.capturedEnd();
    }
    result += SQL.mid(last);

    QString masked;
    last = 0;
    auto ct = connect.globalMatch(result);
    while (ct.hasNext()) {
        const QRegularExpressionMatch m = ct.next();
        masked += result.mid(last, m.capturedStart() - last) + m.captured(1) + BindVarMask();
        last = m.capturedEnd();
    }
    masked += result.mid(last);
    return masked;
}

QStringList MaskSQLPasswords(const QStringList &SQL)
{
    // Joined, so that a password on the line after IDENTIFIED BY is found too; the masks hold no
    // line end, so the lines stay as many as they were.
    return MaskSQLPasswords(SQL.join(QLatin1Char('\n'))).split(QLatin1Char('\n'));
}
