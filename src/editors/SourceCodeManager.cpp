#include "editors/SourceCodeManager.h"

#include <QStringView>

namespace
{

// How the text of a SQL line is written inside a literal of the host language.
enum TSqlCodeEscape {
    sceBackslash,     // C, C++, Java, C# regular strings: \\ and \"
    sceVerbatim,      // C# @"..." strings: "" stands for one double quote
    sceDoubledSingle, // Delphi and PL/SQL: '' stands for one single quote
    scePHPSingle,     // PHP '...' strings: \\ and \'
    sceDoubledDouble  // Visual Basic: "" stands for one double quote
};

// Whether a line of the string but the last ends with a blank, so the lines do not run together
// when the host program joins them.
enum TSqlCodeSeparator { scsNone, scsWhenNextNotBlank, scsAlways };

struct TSqlCodeForm {
    QString FirstStart;
    QString NextStart;
    QString End;
    QString LastEnd;
    TSqlCodeSeparator Separator = scsNone;
    TSqlCodeEscape Escape = sceBackslash;
    // Put in front of the code made from a SQL comment line; empty: comment lines are part of
    // the string like any other line.
    QString CommentPrefix;
};

bool SqlCodeBeginsWithBlank(const QString &s)
{
    return !s.isEmpty() && (s.at(0) == QLatin1Char(' ') || s.at(0) == QLatin1Char('\t'));
}

qsizetype SqlCodeIndentLength(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && (s.at(i) == QLatin1Char(' ') || s.at(i) == QLatin1Char('\t'))) {
        ++i;
    }
    return i;
}

bool SqlCodeIsCommentLine(const QString &line)
{
    return QStringView(line).mid(SqlCodeIndentLength(line)).startsWith(QLatin1String("--"));
}

QString SqlCodeEscapeText(const QString &s, TSqlCodeEscape escape)
{
    QString r;
    r.reserve(s.size() + 8);
    for (const QChar c : s) {
        switch (escape) {
        case sceBackslash:
            if (c == QLatin1Char('\\') || c == QLatin1Char('"')) {
                r += QLatin1Char('\\');
            }
            break;
        case sceVerbatim:
        case sceDoubledDouble:
            if (c == QLatin1Char('"')) {
                r += c;
            }
            break;
        case sceDoubledSingle:
            if (c == QLatin1Char('\'')) {
                r += c;
            }
            break;
        case scePHPSingle:
            if (c == QLatin1Char('\\') || c == QLatin1Char('\'')) {
                r += QLatin1Char('\\');
            }
            break;
        }
        r += c;
    }
    return r;
}

// Builds the code lines; ByteCount receives the UTF-8 size of the text the code builds.
QStringList SqlCodeBuild(const QStringList &sql, const TSqlCodeForm &form, qsizetype &ByteCount)
{
    const bool commentsOut = !form.CommentPrefix.isEmpty();
    QList<qsizetype> stringLines;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        if (!(commentsOut && SqlCodeIsCommentLine(sql.at(i)))) {
            stringLines << i;
        }
    }
    ByteCount = 0;
    QStringList out;
    qsizetype pos = 0; // index into stringLines of the next line of the string
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QString &line = sql.at(i);
        if (commentsOut && SqlCodeIsCommentLine(line)) {
            // A commented-out line never opens or closes the string, so the code stays whole
            // wherever comments stand; its indent goes before the comment marker.
            const qsizetype indent = SqlCodeIndentLength(line);
            out << line.left(indent) + form.CommentPrefix + form.NextStart +
                       SqlCodeEscapeText(line.mid(indent + 2), form.Escape) + form.End;
            continue;
        }
        const bool first = pos == 0;
        const bool last = pos == stringLines.size() - 1;
        QString text = line;
        if (!last) {
            const QString &next = sql.at(stringLines.at(pos + 1));
            if (form.Separator == scsAlways ||
                (form.Separator == scsWhenNextNotBlank && !SqlCodeBeginsWithBlank(next))) {
                text += QLatin1Char(' ');
            }
        }
        ByteCount += text.toUtf8().size();
        out << (first ? form.FirstStart : form.NextStart) + SqlCodeEscapeText(text, form.Escape) +
                   (last ? form.LastEnd : form.End);
        ++pos;
    }
    return out;
}

// The literal syntax a strip operation reads.
enum TSqlLiteralKind { slkBackslashDouble, slkDoubledSingle, slkPHPSingle, slkDoubledDouble };

struct TSqlStripForm {
    TSqlLiteralKind Kind = slkBackslashDouble;
    QStringList LineComments; // markers that end the code of a line outside a literal
    QString CommentMarker;    // a line beginning with it is commented-out code
    bool DropLinesWithoutLiteral = false;
    TSqlCodeSeparator Separator = scsNone;
};

// Reads every string literal of one line of code and appends their decoded texts. Returns false
// when the line holds no literal.
bool SqlCodeReadLiterals(const QString &code, const TSqlStripForm &form, QString &text)
{
    const QChar quote = (form.Kind == slkBackslashDouble || form.Kind == slkDoubledDouble)
                            ? QLatin1Char('"')
                            : QLatin1Char('\'');
    const bool doubled = form.Kind == slkDoubledSingle || form.Kind == slkDoubledDouble;
    bool found = false;
    qsizetype i = 0;
    const qsizetype n = code.size();
    while (i < n) {
        bool comment = false;
        for (const QString &marker : form.LineComments) {
            if (QStringView(code).mid(i).startsWith(marker)) {
                comment = true;
            }
        }
        if (comment) {
            break;
        }
        if (code.at(i) != quote) {
            ++i;
            continue;
        }
        found = true;
        ++i;
        while (i < n) {
            const QChar c = code.at(i);
            if (c == quote) {
                if (doubled && i + 1 < n && code.at(i + 1) == quote) {
                    text += quote;
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            if (!doubled && c == QLatin1Char('\\') && i + 1 < n) {
                const QChar e = code.at(i + 1);
                if (form.Kind == slkPHPSingle) {
                    // Only these two are escapes in a single-quoted PHP string.
                    if (e == QLatin1Char('\\') || e == QLatin1Char('\'')) {
                        text += e;
                        i += 2;
                    } else {
                        text += c;
                        ++i;
                    }
                    continue;
                }
                i += 2;
                switch (e.unicode()) {
                case 'n':
                    text += QLatin1Char('\n');
                    break;
                case 'r':
                    text += QLatin1Char('\r');
                    break;
                case 't':
                    text += QLatin1Char('\t');
                    break;
                case 'a':
                    text += QChar(7);
                    break;
                case 'b':
                    text += QChar(8);
                    break;
                case 'f':
                    text += QChar(12);
                    break;
                case 'v':
                    text += QChar(11);
                    break;
                case 'u': {
                    bool ok = false;
                    const uint code16 = code.mid(i, 4).toUInt(&ok, 16);
                    if (ok && i + 4 <= n) {
                        text += QChar(char16_t(code16));
                        i += 4;
                    } else {
                        text += e;
                    }
                    break;
                }
                default:
                    text += e;
                    break;
                }
                continue;
            }
            text += c;
            ++i;
        }
    }
    // Code that ends each line with a line break ("...\n") gives the line without it.
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) {
        text.chop(1);
    }
    return found;
}

void SqlCodeStrip(QStringList &lines, const TSqlStripForm &form)
{
    struct TStripRow {
        QString Text;
        bool InString = false; // the line came from a literal that builds the statement
    };
    QList<TStripRow> rows;
    bool anyLiteral = false;
    for (const QString &line : std::as_const(lines)) {
        const qsizetype indent = SqlCodeIndentLength(line);
        const QString rest = line.mid(indent);
        if (!form.CommentMarker.isEmpty() && rest.startsWith(form.CommentMarker)) {
            QString body = rest.mid(form.CommentMarker.size());
            if (body.startsWith(QLatin1Char(' '))) {
                body.remove(0, 1);
            }
            QString text;
            if (SqlCodeReadLiterals(body, form, text)) {
                anyLiteral = true;
                rows.append({line.left(indent) + QLatin1String("--") + text, false});
            } else {
                rows.append(
                    {line.left(indent) + QLatin1String("--") + rest.mid(form.CommentMarker.size()),
                     false});
            }
            continue;
        }
        QString text;
        if (SqlCodeReadLiterals(line, form, text)) {
            anyLiteral = true;
            rows.append({text, true});
        } else if (!form.DropLinesWithoutLiteral) {
            rows.append({line.trimmed(), false});
        }
    }
    if (!anyLiteral) {
        return; // not code of this language: leave the text alone
    }
    // Take off the separating blanks the code added: backwards, so the next line is already in
    // its final form when a line is checked against it.
    const QString *next = nullptr;
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        TStripRow &row = rows[i];
        if (!row.InString) {
            continue;
        }
        if (next && row.Text.endsWith(QLatin1Char(' ')) &&
            (form.Separator == scsAlways ||
             (form.Separator == scsWhenNextNotBlank && !SqlCodeBeginsWithBlank(*next)))) {
            row.Text.chop(1);
        }
        next = &row.Text;
    }
    lines.clear();
    for (const TStripRow &row : std::as_const(rows)) {
        lines << row.Text;
    }
}

bool SqlCodeContains(const QStringList &lines, QLatin1String what)
{
    for (const QString &line : lines) {
        if (line.contains(what)) {
            return true;
        }
    }
    return false;
}

// Where a C# verbatim string opens: an @" outside the regular strings (whose text may hold @
// before a closing quote).
qsizetype SqlCodeVerbatimStart(const QString &code)
{
    bool inString = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (inString) {
            if (c == QLatin1Char('\\')) {
                ++i;
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\n')) {
                inString = false;
            }
        } else if (c == QLatin1Char('@') && i + 1 < code.size() &&
                   code.at(i + 1) == QLatin1Char('"')) {
            return i;
        } else if (c == QLatin1Char('"')) {
            inString = true;
        }
    }
    return -1;
}

const QString SqlCodeDq = QStringLiteral("\"");

} // namespace

void TSourceCodeManager::MakeCPlusPlusCode(QStringList &tsSQL, int mode) const
{
    TSqlCodeForm form;
    form.CommentPrefix = QStringLiteral("// ");
    form.Escape = sceBackslash;
    if (mode == 1) {
        form.FirstStart = QStringLiteral("StrCpy(s, \"");
        form.NextStart = QStringLiteral("StrCat(s, \"");
        form.End = QStringLiteral("\");");
        form.LastEnd = form.End;
        form.Separator = scsWhenNextNotBlank;
    } else if (mode == 2) {
        form.FirstStart = QStringLiteral("SQL->Add(\"");
        form.NextStart = form.FirstStart;
        form.End = QStringLiteral("\");");
        form.LastEnd = form.End;
    } else {
        return;
    }
    qsizetype bytes = 0;
    QStringList code = SqlCodeBuild(tsSQL, form, bytes);
    if (mode == 1) {
        // Room for every byte the calls copy, separating blanks included, and the terminator.
        code.prepend(QStringLiteral("char s[%1];").arg(bytes + 1));
    }
    tsSQL = code;
}

void TSourceCodeManager::MakeCSharpCode(QStringList &tsSQL, int mode) const
{
    TSqlCodeForm form;
    if (mode == 1) {
        // One verbatim string over all lines: comment lines are simply part of it.
        form.FirstStart = QStringLiteral("var sql = @\"");
        form.LastEnd = QStringLiteral("\";");
        form.Escape = sceVerbatim;
    } else if (mode == 2) {
        form.FirstStart = QStringLiteral("var sql = new StringBuilder(\"");
        form.NextStart = QStringLiteral("  .Append(\"");
        form.End = QStringLiteral("\")");
        form.LastEnd = QStringLiteral("\").ToString();");
        form.CommentPrefix = QStringLiteral("// ");
    } else if (mode == 3) {
        form.FirstStart = QStringLiteral(" var sql =  \"");
        form.NextStart = QStringLiteral("+ \"");
        form.End = SqlCodeDq;
        form.LastEnd = QStringLiteral("\";");
        form.Separator = scsAlways;
        form.CommentPrefix = QStringLiteral("// ");
    } else {
        return;
    }
    qsizetype bytes = 0;
    tsSQL = SqlCodeBuild(tsSQL, form, bytes);
}

void TSourceCodeManager::MakeJavaCode(QStringList &tsSQL, int mode) const
{
    TSqlCodeForm form;
    form.CommentPrefix = QStringLiteral("// ");
    if (mode == 1) {
        form.FirstStart = QStringLiteral("String sql =  \"");
        form.NextStart = QStringLiteral("  + \"");
        form.End = SqlCodeDq;
        form.LastEnd = QStringLiteral("\";");
        form.Separator = scsAlways;
    } else if (mode == 2) {
        form.FirstStart = QStringLiteral("  \"");
        form.NextStart = form.FirstStart;
        form.End = QStringLiteral("\").append(");
        form.LastEnd = QStringLiteral("\");");
        form.Separator = scsWhenNextNotBlank;
    } else {
        return;
    }
    qsizetype bytes = 0;
    QStringList code = SqlCodeBuild(tsSQL, form, bytes);
    if (mode == 2 && !tsSQL.isEmpty()) {
        code.prepend(QStringLiteral("StringBuffer query = new StringBuffer("));
    }
    tsSQL = code;
}

void TSourceCodeManager::MakeDelphiCode(QStringList &tsSQL) const
{
    TSqlCodeForm form;
    form.FirstStart = QStringLiteral("SQL.Add('");
    form.NextStart = form.FirstStart;
    form.End = QStringLiteral("');");
    form.LastEnd = form.End;
    form.Escape = sceDoubledSingle;
    form.CommentPrefix = QStringLiteral("// ");
    qsizetype bytes = 0;
    tsSQL = SqlCodeBuild(tsSQL, form, bytes);
}

void TSourceCodeManager::MakeOracleDynamicSQLCode(QStringList &tsSQL) const
{
    TSqlCodeForm form;
    form.FirstStart = QStringLiteral("v_sql := '");
    form.NextStart = QStringLiteral("      || '");
    form.End = QStringLiteral("'");
    form.LastEnd = QStringLiteral("';");
    form.Separator = scsWhenNextNotBlank;
    form.Escape = sceDoubledSingle;
    form.CommentPrefix = QStringLiteral("-- ");
    qsizetype bytes = 0;
    tsSQL = SqlCodeBuild(tsSQL, form, bytes);
}

void TSourceCodeManager::MakePHPCode(QStringList &tsSQL) const
{
    TSqlCodeForm form;
    form.FirstStart = QStringLiteral("$sql  = '");
    form.NextStart = QStringLiteral("$sql .=  '");
    form.End = QStringLiteral("';");
    form.LastEnd = form.End;
    form.Separator = scsWhenNextNotBlank;
    form.Escape = scePHPSingle;
    form.CommentPrefix = QStringLiteral("// ");
    qsizetype bytes = 0;
    tsSQL = SqlCodeBuild(tsSQL, form, bytes);
}

void TSourceCodeManager::MakeVBasicCode(QStringList &tsSQL) const
{
    TSqlCodeForm form;
    form.FirstStart = QStringLiteral("MySQL = \"");
    form.NextStart = QStringLiteral("MySQL &= \"");
    form.End = SqlCodeDq;
    form.LastEnd = SqlCodeDq;
    form.Separator = scsWhenNextNotBlank;
    form.Escape = sceDoubledDouble;
    qsizetype bytes = 0;
    tsSQL = SqlCodeBuild(tsSQL, form, bytes);
}

void TSourceCodeManager::StripCPlusPlusCode(QStringList &tsSQL) const
{
    TSqlStripForm form;
    form.Kind = slkBackslashDouble;
    form.LineComments = {QStringLiteral("//")};
    form.CommentMarker = QStringLiteral("//");
    form.DropLinesWithoutLiteral = true;
    // Only the copying calls add separating blanks; SQL->Add keeps the lines apart itself.
    form.Separator = (SqlCodeContains(tsSQL, QLatin1String("StrCpy(")) ||
                      SqlCodeContains(tsSQL, QLatin1String("StrCat(")))
                         ? scsWhenNextNotBlank
                         : scsNone;
    SqlCodeStrip(tsSQL, form);
}

void TSourceCodeManager::StripCSharpCode(QStringList &tsSQL) const
{
    const QString all = tsSQL.join(QLatin1Char('\n'));
    const qsizetype at = SqlCodeVerbatimStart(all);
    if (at >= 0) {
        // A verbatim string runs over lines until a double quote that is not doubled.
        QString text;
        qsizetype i = at + 2;
        while (i < all.size()) {
            if (all.at(i) == QLatin1Char('"')) {
                if (i + 1 < all.size() && all.at(i + 1) == QLatin1Char('"')) {
                    text += QLatin1Char('"');
                    i += 2;
                    continue;
                }
                break;
            }
            text += all.at(i);
            ++i;
        }
        tsSQL = text.split(QLatin1Char('\n'));
        return;
    }
    TSqlStripForm form;
    form.Kind = slkBackslashDouble;
    form.LineComments = {QStringLiteral("//")};
    form.CommentMarker = QStringLiteral("//");
    // The builder form keeps lines apart by its calls, the multi-string form by a blank.
    form.Separator = SqlCodeContains(tsSQL, QLatin1String(".Append(")) ? scsNone : scsAlways;
    SqlCodeStrip(tsSQL, form);
}

void TSourceCodeManager::StripDelphiCode(QStringList &tsSQL) const
{
    TSqlStripForm form;
    form.Kind = slkDoubledSingle;
    form.LineComments = {QStringLiteral("//")};
    form.CommentMarker = QStringLiteral("//");
    SqlCodeStrip(tsSQL, form);
}

void TSourceCodeManager::StripJavaCode(QStringList &tsSQL) const
{
    TSqlStripForm form;
    form.Kind = slkBackslashDouble;
    form.LineComments = {QStringLiteral("//")};
    form.CommentMarker = QStringLiteral("//");
    form.DropLinesWithoutLiteral = true;
    form.Separator =
        SqlCodeContains(tsSQL, QLatin1String(".append(")) ? scsWhenNextNotBlank : scsAlways;
    SqlCodeStrip(tsSQL, form);
}

void TSourceCodeManager::StripOracleDynamicSQLCode(QStringList &tsSQL) const
{
    TSqlStripForm form;
    form.Kind = slkDoubledSingle;
    form.LineComments = {QStringLiteral("--")};
    form.CommentMarker = QStringLiteral("--");
    form.Separator = scsWhenNextNotBlank;
    SqlCodeStrip(tsSQL, form);
}

void TSourceCodeManager::StripPHPCode(QStringList &tsSQL) const
{
    TSqlStripForm form;
    form.Kind = slkPHPSingle;
    form.LineComments = {QStringLiteral("//"), QStringLiteral("#")};
    form.CommentMarker = QStringLiteral("//");
    form.Separator = scsWhenNextNotBlank;
    SqlCodeStrip(tsSQL, form);
}

void TSourceCodeManager::StripVBasicCode(QStringList &tsSQL) const
{
    TSqlStripForm form;
    form.Kind = slkDoubledDouble;
    form.LineComments = {QStringLiteral("'")};
    form.Separator = scsWhenNextNotBlank;
    SqlCodeStrip(tsSQL, form);
}

void TSourceCodeManager::MakeCode(QStringList &tsSQL, TEditorCodeLanguage language) const
{
    switch (language) {
    case clCPlusPlus:
        MakeCPlusPlusCode(tsSQL, 1);
        break;
    case clCBuilder:
        MakeCPlusPlusCode(tsSQL, 2);
        break;
    case clCSharp:
        MakeCSharpCode(tsSQL, 1);
        break;
    case clCSharp2:
        MakeCSharpCode(tsSQL, 2);
        break;
    case clCSharp3:
        MakeCSharpCode(tsSQL, 3);
        break;
    case clDelphi:
        MakeDelphiCode(tsSQL);
        break;
    case clJava:
        MakeJavaCode(tsSQL, 1);
        break;
    case clJava2:
        MakeJavaCode(tsSQL, 2);
        break;
    case clOracleDSQL:
        MakeOracleDynamicSQLCode(tsSQL);
        break;
    case clPHP:
        MakePHPCode(tsSQL);
        break;
    case clVBasic:
        MakeVBasicCode(tsSQL);
        break;
    }
}

void TSourceCodeManager::StripCode(QStringList &tsSQL, TEditorCodeLanguage language) const
{
    switch (language) {
    case clCPlusPlus:
    case clCBuilder:
        StripCPlusPlusCode(tsSQL);
        break;
    case clCSharp:
    case clCSharp2:
    case clCSharp3:
        StripCSharpCode(tsSQL);
        break;
    case clDelphi:
        StripDelphiCode(tsSQL);
        break;
    case clJava:
    case clJava2:
        StripJavaCode(tsSQL);
        break;
    case clOracleDSQL:
        StripOracleDynamicSQLCode(tsSQL);
        break;
    case clPHP:
        StripPHPCode(tsSQL);
        break;
    case clVBasic:
        StripVBasicCode(tsSQL);
        break;
    }
}

QString TSourceCodeManager::CodeLanguageName(TEditorCodeLanguage language)
{
    switch (language) {
    case clCPlusPlus:
        return QStringLiteral("C++");
    case clCBuilder:
        return QStringLiteral("C++ Builder");
    case clCSharp:
        return QStringLiteral("C#");
    case clCSharp2:
        return QStringLiteral("C# (StringBuilder)");
    case clCSharp3:
        return QStringLiteral("C# (multi string)");
    case clDelphi:
        return QStringLiteral("Delphi");
    case clJava:
        return QStringLiteral("Java");
    case clJava2:
        return QStringLiteral("Java (StringBuffer)");
    case clOracleDSQL:
        return QStringLiteral("Oracle Dynamic SQL");
    case clPHP:
        return QStringLiteral("PHP");
    case clVBasic:
        return QStringLiteral("Visual Basic");
    }
    return QString();
}
