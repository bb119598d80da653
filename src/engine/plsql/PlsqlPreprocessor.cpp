#include "engine/plsql/PlsqlPreprocessor.h"

#include <QRegularExpression>

#include <vector>

namespace engine {

namespace {

bool PpIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

struct EPpError {
    int Number = 103;
    QString Text;
    int Offset = 0;
};

// The unit a text creates: name, owner and Oracle's unit type; all empty for a block.
struct TPpUnit {
    QString Name;
    QString Owner;
    QString Type;
    int HeadOffset = 0; // where line 1 of the unit starts
};

TPpUnit PpUnitOf(const QString &text, const TPlsqlCcContext &context)
{
    static const QRegularExpression head(
        QStringLiteral("^(?:\\s|--[^\\n]*\\n|/\\*.*?\\*/)*(?:CREATE\\s+(?:OR\\s+REPLACE\\s+)?(?:(?:NON)?EDITIONABLE\\s+)?)?"
                       "(PACKAGE\\s+BODY|TYPE\\s+BODY|PACKAGE|PROCEDURE|FUNCTION|TRIGGER|TYPE)\\s+"
                       "(?:(\"[^\"]+\"|[A-Za-z][\\w$#]*)\\s*\\.\\s*)?(\"[^\"]+\"|[A-Za-z][\\w$#]*)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    TPpUnit unit;
    const QRegularExpressionMatch m = head.match(text);
    const auto name = [](const QString &n) {
        return n.startsWith(QLatin1Char('"')) ? n.mid(1, n.size() - 2) : n.toUpper();
    };
    if (!m.hasMatch()) {
        int i = 0;
        while (i < text.size() && text[i].isSpace()) {
            ++i;
        }
        unit.HeadOffset = i;
        unit.Type = QStringLiteral("ANONYMOUS BLOCK");
        return unit;
    }
    unit.HeadOffset = int(m.capturedStart(1));
    unit.Type = m.captured(1).toUpper().simplified();
    unit.Owner = m.captured(2).isEmpty() ? context.Owner : name(m.captured(2));
    unit.Name = name(m.captured(3));
    return unit;
}

QString PpLiteral(const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        return QStringLiteral("NULL");
    }
    if (v.typeId() == QMetaType::Bool) {
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    }
    if (v.typeId() == QMetaType::LongLong) {
        return QString::number(v.toLongLong());
    }
    QString s = v.toString();
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// The constants of DBMS_DB_VERSION for this engine, which answers as release 19.0.
QVariant PpDbVersionConstant(const QString &name, bool *found)
{
    *found = true;
    if (name == QLatin1String("VERSION")) {
        return qlonglong(19);
    }
    if (name == QLatin1String("RELEASE")) {
        return qlonglong(0);
    }
    static const QRegularExpression le(QStringLiteral("^VER_LE_(\\d+)(?:_(\\d+))?$"));
    const QRegularExpressionMatch m = le.match(name);
    if (m.hasMatch()) {
        const int major = m.captured(1).toInt();
        static const QList<int> versions = {9, 10, 11, 12, 18, 19};
        static const QList<QPair<int, int>> releases = {{9, 1}, {9, 2}, {10, 1}, {10, 2}, {11, 1}, {11, 2}, {12, 1}, {12, 2}};
        if (m.captured(2).isEmpty() && versions.contains(major)) {
            return major >= 19;
        }
        if (!m.captured(2).isEmpty() && releases.contains({major, m.captured(2).toInt()})) {
            return false;
        }
    }
    *found = false;
    return {};
}

class TPreprocessor {
public:
    TPreprocessor(const QString &text, const TPlsqlCcContext &context) : In(text), Out(text), Context(context)
    {
        Unit = PpUnitOf(text, context);
        QString error;
        PlsqlParseCcFlags(context.CcFlags, &Flags, &error);
    }

    void Run()
    {
        int i = 0;
        const int n = int(In.size());
        while (i < n) {
            const QChar c = In[i];
            if (c == u'-' && i + 1 < n && In[i + 1] == u'-') {
                const int end = int(In.indexOf(QLatin1Char('\n'), i));
                i = end < 0 ? n : end;
                continue;
            }
            if (c == u'/' && i + 1 < n && In[i + 1] == u'*') {
                const int end = int(In.indexOf(QStringLiteral("*/"), i + 2));
                i = end < 0 ? n : end + 2;
                continue;
            }
            if (c == u'"') {
                const int end = int(In.indexOf(QLatin1Char('"'), i + 1));
                i = end < 0 ? n : end + 1;
                continue;
            }
            if (c == u'\'' || ((c == u'q' || c == u'Q') && i + 1 < n && In[i + 1] == u'\'' && (i == 0 || !PpIdentChar(In[i - 1])))) {
                i = SkipString(i);
                continue;
            }
            if (PpIdentChar(c) && c != u'$') {
                while (i < n && PpIdentChar(In[i])) {
                    ++i;
                }
                continue;
            }
            if (c == u'$') {
                i = Directive(i);
                continue;
            }
            ++i;
        }
        if (!Stack.empty()) {
            throw EPpError{103, QStringLiteral("Encountered the symbol \"end-of-file\" when expecting one of the following:\n\n   $END\n"),
                           n};
        }
        Apply();
    }

    QString Result() const { return Out; }

private:
    struct TFrame {
        bool ParentActive = true;
        bool Taken = false; // a branch was chosen
        bool Active = true;
        bool SeenElse = false;
        int Start = 0; // where the inactive text of the current branch starts
    };

    int SkipString(int i) const
    {
        const int n = int(In.size());
        if (In[i] != u'\'') {
            // q'<delimiter> ... <closing delimiter>'
            if (i + 2 >= n) {
                return n;
            }
            QChar open = In[i + 2];
            QChar close = open == u'[' ? u']' : open == u'{' ? u'}' : open == u'(' ? u')' : open == u'<' ? u'>' : open;
            for (int j = i + 3; j + 1 < n; ++j) {
                if (In[j] == close && In[j + 1] == u'\'') {
                    return j + 2;
                }
            }
            return n;
        }
        for (int j = i + 1; j < n; ++j) {
            if (In[j] == u'\'') {
                if (j + 1 < n && In[j + 1] == u'\'') {
                    ++j;
                    continue;
                }
                return j + 1;
            }
        }
        return n;
    }

    bool Active() const { return Stack.empty() || Stack.back().Active; }

    // Reads "$NAME" or "$$NAME" at i; returns the name upper case and the end.
    QString DirectiveName(int i, int &end, bool &inquiry) const
    {
        int j = i + 1;
        inquiry = j < In.size() && In[j] == u'$';
        if (inquiry) {
            ++j;
        }
        const int from = j;
        while (j < In.size() && PpIdentChar(In[j]) && In[j] != u'$') {
            ++j;
        }
        end = j;
        return In.mid(from, j - from).toUpper();
    }

    int Directive(int i)
    {
        if (i > 0 && PpIdentChar(In[i - 1])) {
            return i + 1; // part of a name such as V$SESSION
        }
        int end = 0;
        bool inquiry = false;
        const QString name = DirectiveName(i, end, inquiry);
        if (inquiry) {
            if (Active()) {
                Replacements.push_back({i, end, PpLiteral(Inquiry(name, i))});
            }
            return end;
        }
        if (name == QLatin1String("IF")) {
            const int thenAt = FindThen(end, i);
            TFrame f;
            f.ParentActive = Active();
            if (f.ParentActive) {
                f.Taken = Condition(end, thenAt);
            }
            f.Active = f.ParentActive && f.Taken;
            Blank(i, thenAt + 5);
            f.Start = thenAt + 5;
            Stack.push_back(f);
            return thenAt + 5;
        }
        if (name == QLatin1String("ELSIF") || name == QLatin1String("ELSE") || name == QLatin1String("END")) {
            if (Stack.empty() || (Stack.back().SeenElse && name != QLatin1String("END"))) {
                throw EPpError{103, QStringLiteral("Encountered the symbol \"$%1\"").arg(name), i};
            }
            TFrame &f = Stack.back();
            if (!f.Active) {
                Blank(f.Start, i);
            }
            if (name == QLatin1String("END")) {
                Blank(i, end);
                Stack.pop_back();
                return end;
            }
            if (name == QLatin1String("ELSE")) {
                f.SeenElse = true;
                f.Active = f.ParentActive && !f.Taken;
                f.Taken = true;
                Blank(i, end);
                f.Start = end;
                return end;
            }
            const int thenAt = FindThen(end, i);
            bool chosen = false;
            if (f.ParentActive && !f.Taken) {
                chosen = Condition(end, thenAt);
            }
            f.Active = chosen;
            f.Taken = f.Taken || chosen;
            Blank(i, thenAt + 5);
            f.Start = thenAt + 5;
            return thenAt + 5;
        }
        if (name == QLatin1String("ERROR")) {
            const int endAt = FindWord(end, QStringLiteral("$END"));
            if (endAt < 0) {
                throw EPpError{103, QStringLiteral("Encountered the symbol \"end-of-file\" when expecting one of the following:\n\n   $END\n"),
                               int(In.size())};
            }
            if (Active()) {
                const QVariant message = Evaluate(end, endAt);
                throw EPpError{179, QStringLiteral("$ERROR: %1").arg(message.toString()), i};
            }
            Blank(i, endAt + 4);
            return endAt + 4;
        }
        if (name == QLatin1String("THEN")) {
            throw EPpError{103, QStringLiteral("Encountered the symbol \"$THEN\""), i};
        }
        throw EPpError{103, QStringLiteral("Encountered the symbol \"$%1\"").arg(name), i};
    }

    // The next directive word (such as "$THEN") outside strings and comments.
    int FindWord(int from, const QString &word) const
    {
        for (int j = from; j < In.size(); ++j) {
            const QChar c = In[j];
            if (c == u'\'') {
                j = SkipString(j) - 1;
                continue;
            }
            if (c == u'-' && j + 1 < In.size() && In[j + 1] == u'-') {
                const int e = int(In.indexOf(QLatin1Char('\n'), j));
                if (e < 0) {
                    return -1;
                }
                j = e;
                continue;
            }
            if (c == u'$' && (j == 0 || !PpIdentChar(In[j - 1])) &&
                QStringView(In).mid(j, word.size()).compare(word, Qt::CaseInsensitive) == 0 &&
                (j + word.size() >= In.size() || !PpIdentChar(In[j + word.size()]))) {
                return j;
            }
        }
        return -1;
    }

    int FindThen(int from, int directive) const
    {
        const int at = FindWord(from, QStringLiteral("$THEN"));
        if (at < 0) {
            throw EPpError{103, QStringLiteral("Encountered the symbol \"end-of-file\" when expecting one of the following:\n\n   $THEN\n"),
                           directive};
        }
        return at;
    }

    void Blank(int from, int to)
    {
        for (int j = from; j < to && j < Out.size(); ++j) {
            if (Out[j] != u'\n' && Out[j] != u'\r') {
                Out[j] = u' ';
            }
        }
        // inquiry directives inside a blanked range stay blank
        std::erase_if(Replacements, [&](const TReplacement &r) { return r.From >= from && r.To <= to; });
    }

    QVariant Inquiry(const QString &name, int offset)
    {
        if (name == QLatin1String("PLSQL_LINE")) {
            int line = 1, column = 1, headLine = 1;
            if (!Lines) {
                Lines = std::make_unique<TPlsqlLineIndex>(In);
            }
            Lines->LineColumn(offset, line, column);
            Lines->LineColumn(Unit.HeadOffset, headLine, column);
            return qlonglong(line - headLine + 1);
        }
        if (name == QLatin1String("PLSQL_UNIT")) {
            return Unit.Name.isEmpty() ? QVariant() : QVariant(Unit.Name);
        }
        if (name == QLatin1String("PLSQL_UNIT_OWNER")) {
            return Unit.Owner.isEmpty() ? QVariant() : QVariant(Unit.Owner);
        }
        if (name == QLatin1String("PLSQL_UNIT_TYPE")) {
            return Unit.Type;
        }
        if (Flags.contains(name)) {
            return Flags.value(name);
        }
        if (name == QLatin1String("PLSQL_CCFLAGS")) {
            return Context.CcFlags.isEmpty() ? QVariant() : QVariant(Context.CcFlags);
        }
        if (name == QLatin1String("PLSQL_CODE_TYPE")) {
            return QStringLiteral("INTERPRETED");
        }
        if (name == QLatin1String("PLSQL_OPTIMIZE_LEVEL")) {
            return qlonglong(2);
        }
        if (name == QLatin1String("PLSQL_WARNINGS")) {
            return QStringLiteral("DISABLE:ALL");
        }
        if (name == QLatin1String("NLS_LENGTH_SEMANTICS")) {
            return QStringLiteral("BYTE");
        }
        if (name == QLatin1String("PLSCOPE_SETTINGS")) {
            return Context.PlscopeSettings.isEmpty() ? QStringLiteral("IDENTIFIERS:NONE") : Context.PlscopeSettings;
        }
        if (name == QLatin1String("PLSQL_DEBUG")) {
            return false;
        }
        return {}; // an undefined flag is NULL
    }

    // ---- static expressions
    struct TTok {
        enum TKind { tEnd, tName, tNumber, tString, tOp, tInquiry } Kind = tEnd;
        QString Text;
        int Offset = 0;
    };

    std::vector<TTok> Tokens;
    size_t Pos = 0;

    void Tokenize(int from, int to)
    {
        Tokens.clear();
        Pos = 0;
        int j = from;
        while (j < to) {
            const QChar c = In[j];
            if (c.isSpace()) {
                ++j;
                continue;
            }
            if (c == u'-' && j + 1 < to && In[j + 1] == u'-') {
                while (j < to && In[j] != u'\n') {
                    ++j;
                }
                continue;
            }
            TTok t;
            t.Offset = j;
            if (c == u'$' && j + 1 < to && In[j + 1] == u'$') {
                int k = j + 2;
                while (k < to && PpIdentChar(In[k]) && In[k] != u'$') {
                    ++k;
                }
                t.Kind = TTok::tInquiry;
                t.Text = In.mid(j + 2, k - j - 2).toUpper();
                j = k;
            } else if (c.isLetter()) {
                int k = j;
                while (k < to && (PpIdentChar(In[k]) || In[k] == u'.')) {
                    ++k;
                }
                t.Kind = TTok::tName;
                t.Text = In.mid(j, k - j).toUpper();
                j = k;
            } else if (c.isDigit()) {
                int k = j;
                while (k < to && In[k].isDigit()) {
                    ++k;
                }
                t.Kind = TTok::tNumber;
                t.Text = In.mid(j, k - j);
                j = k;
            } else if (c == u'\'') {
                const int k = SkipString(j);
                t.Kind = TTok::tString;
                t.Text = In.mid(j + 1, k - j - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
                j = k;
            } else {
                static const QStringList two = {QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                                QStringLiteral("!="), QStringLiteral("~="), QStringLiteral("^="),
                                                QStringLiteral("||")};
                const QString pair = In.mid(j, 2);
                t.Kind = TTok::tOp;
                t.Text = two.contains(pair) ? pair : QString(c);
                j += int(t.Text.size());
            }
            Tokens.push_back(t);
        }
        TTok end;
        end.Offset = to;
        Tokens.push_back(end);
    }

    const TTok &Cur() const { return Tokens[Pos]; }
    bool IsName(const char *w) const { return Cur().Kind == TTok::tName && Cur().Text == QLatin1String(w); }
    bool IsOp(const char *w) const { return Cur().Kind == TTok::tOp && Cur().Text == QLatin1String(w); }

    [[noreturn]] void NotStatic() const
    {
        throw EPpError{174, QStringLiteral("a static boolean expression must be used"), Cur().Offset};
    }

    QVariant Evaluate(int from, int to)
    {
        Tokenize(from, to);
        QVariant v = Or();
        if (Cur().Kind != TTok::tEnd) {
            NotStatic();
        }
        return v;
    }

    bool Condition(int from, int to)
    {
        const QVariant v = Evaluate(from, to);
        if (v.isValid() && !v.isNull() && v.typeId() != QMetaType::Bool) {
            throw EPpError{174, QStringLiteral("a static boolean expression must be used"), from};
        }
        return v.isValid() && !v.isNull() && v.toBool();
    }

    static bool IsNull(const QVariant &v) { return !v.isValid() || v.isNull(); }

    QVariant Or()
    {
        QVariant l = And();
        while (IsName("OR")) {
            ++Pos;
            const QVariant r = And();
            if ((!IsNull(l) && l.toBool()) || (!IsNull(r) && r.toBool())) {
                l = true;
            } else if (IsNull(l) || IsNull(r)) {
                l = QVariant();
            } else {
                l = false;
            }
        }
        return l;
    }

    QVariant And()
    {
        QVariant l = Not();
        while (IsName("AND")) {
            ++Pos;
            const QVariant r = Not();
            if ((!IsNull(l) && !l.toBool()) || (!IsNull(r) && !r.toBool())) {
                l = false;
            } else if (IsNull(l) || IsNull(r)) {
                l = QVariant();
            } else {
                l = true;
            }
        }
        return l;
    }

    QVariant Not()
    {
        if (IsName("NOT")) {
            ++Pos;
            const QVariant v = Not();
            return IsNull(v) ? QVariant() : QVariant(!v.toBool());
        }
        return Compare();
    }

    QVariant Compare()
    {
        const QVariant l = Additive();
        if (IsName("IS")) {
            ++Pos;
            bool negate = false;
            if (IsName("NOT")) {
                negate = true;
                ++Pos;
            }
            if (!IsName("NULL")) {
                NotStatic();
            }
            ++Pos;
            return IsNull(l) != negate;
        }
        if (Cur().Kind != TTok::tOp) {
            return l;
        }
        const QString op = Cur().Text;
        static const QStringList ops = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("~="),
                                        QStringLiteral("^="), QStringLiteral("<"),  QStringLiteral(">"),  QStringLiteral("<="),
                                        QStringLiteral(">=")};
        if (!ops.contains(op)) {
            return l;
        }
        ++Pos;
        const QVariant r = Additive();
        if (IsNull(l) || IsNull(r)) {
            return QVariant();
        }
        int c = 0;
        if (l.typeId() == QMetaType::QString || r.typeId() == QMetaType::QString) {
            c = l.toString().compare(r.toString());
        } else {
            const qlonglong a = l.toLongLong();
            const qlonglong b = r.toLongLong();
            c = a < b ? -1 : (a > b ? 1 : 0);
        }
        if (op == QLatin1String("=")) {
            return c == 0;
        }
        if (op == QLatin1String("<")) {
            return c < 0;
        }
        if (op == QLatin1String(">")) {
            return c > 0;
        }
        if (op == QLatin1String("<=")) {
            return c <= 0;
        }
        if (op == QLatin1String(">=")) {
            return c >= 0;
        }
        return c != 0;
    }

    QVariant Additive()
    {
        QVariant l = Primary();
        while (IsOp("+") || IsOp("-") || IsOp("*") || IsOp("||")) {
            const QString op = Cur().Text;
            ++Pos;
            const QVariant r = Primary();
            if (op == QLatin1String("||")) {
                l = (IsNull(l) ? QString() : l.toString()) + (IsNull(r) ? QString() : r.toString());
                continue;
            }
            if (IsNull(l) || IsNull(r)) {
                l = QVariant();
                continue;
            }
            const qlonglong a = l.toLongLong();
            const qlonglong b = r.toLongLong();
            l = op == QLatin1String("+") ? a + b : op == QLatin1String("-") ? a - b : a * b;
        }
        return l;
    }

    QVariant Primary()
    {
        const TTok t = Cur();
        switch (t.Kind) {
        case TTok::tNumber: ++Pos; return t.Text.toLongLong();
        case TTok::tString: ++Pos; return t.Text;
        case TTok::tInquiry: ++Pos; return Inquiry(t.Text, t.Offset);
        case TTok::tOp:
            if (t.Text == QLatin1String("(")) {
                ++Pos;
                QVariant v = Or();
                if (!IsOp(")")) {
                    NotStatic();
                }
                ++Pos;
                return v;
            }
            if (t.Text == QLatin1String("-")) {
                ++Pos;
                const QVariant v = Primary();
                return IsNull(v) ? v : QVariant(-v.toLongLong());
            }
            NotStatic();
        case TTok::tName: {
            ++Pos;
            if (t.Text == QLatin1String("TRUE") || t.Text == QLatin1String("FALSE")) {
                return t.Text == QLatin1String("TRUE");
            }
            if (t.Text == QLatin1String("NULL")) {
                return QVariant();
            }
            QString name = t.Text;
            if (name.startsWith(QLatin1String("SYS."))) {
                name = name.mid(4);
            }
            if (name.startsWith(QLatin1String("DBMS_DB_VERSION."))) {
                bool found = false;
                const QVariant v = PpDbVersionConstant(name.mid(16), &found);
                if (found) {
                    return v;
                }
                throw EPpError{302, QStringLiteral("component '%1' must be declared").arg(name.mid(16)), t.Offset};
            }
            const QStringList parts = t.Text.split(QLatin1Char('.'));
            if (Context.PackageConstant && (parts.size() == 2 || parts.size() == 3)) {
                if (const std::optional<QVariant> v = Context.PackageConstant(parts)) {
                    return *v;
                }
            }
            --Pos;
            NotStatic();
        }
        case TTok::tEnd: break;
        }
        NotStatic();
    }

    void Apply()
    {
        // Replacements go from the end so earlier offsets stay valid.
        std::sort(Replacements.begin(), Replacements.end(), [](const TReplacement &a, const TReplacement &b) { return a.From > b.From; });
        for (const TReplacement &r : Replacements) {
            QString with = r.With;
            const int length = r.To - r.From;
            if (with.size() < length) {
                with += QString(length - with.size(), QLatin1Char(' '));
            }
            Out.replace(r.From, length, with);
        }
    }

    struct TReplacement {
        int From = 0;
        int To = 0;
        QString With;
    };

    const QString &In;
    std::unique_ptr<TPlsqlLineIndex> Lines;
    QString Out;
    TPlsqlCcContext Context;
    TPpUnit Unit;
    QMap<QString, QVariant> Flags;
    std::vector<TFrame> Stack;
    std::vector<TReplacement> Replacements;
};

} // namespace

bool PlsqlHasDirectives(const QString &text)
{
    qsizetype i = text.indexOf(QLatin1Char('$'));
    while (i >= 0) {
        if (i == 0 || !PpIdentChar(text[i - 1])) {
            return true;
        }
        i = text.indexOf(QLatin1Char('$'), i + 1);
    }
    return false;
}

TPlsqlPreprocessed PlsqlPreprocess(const QString &text, const TPlsqlCcContext &context)
{
    TPlsqlPreprocessed result;
    TPreprocessor p(text, context);
    try {
        p.Run();
        result.Text = p.Result();
    } catch (const EPpError &e) {
        TPlsqlError error;
        error.Number = e.Number;
        error.Text = e.Text;
        error.Offset = e.Offset;
        PlsqlLineColumn(text, e.Offset, error.Line, error.Column);
        result.Error = error;
        result.Text = text;
    }
    return result;
}

bool PlsqlParseCcFlags(const QString &flags, QMap<QString, QVariant> *out, QString *error)
{
    static const QRegularExpression item(QStringLiteral("^\\s*([A-Za-z][\\w$#]*)\\s*:\\s*(TRUE|FALSE|NULL|-?\\d+)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    out->clear();
    if (flags.trimmed().isEmpty()) {
        return true;
    }
    for (const QString &part : flags.split(QLatin1Char(','))) {
        const QRegularExpressionMatch m = item.match(part);
        if (!m.hasMatch()) {
            *error = QStringLiteral("invalid PLSQL_CCFLAGS value: %1").arg(part.trimmed());
            out->clear();
            return false;
        }
        const QString value = m.captured(2).toUpper();
        QVariant v;
        if (value == QLatin1String("TRUE") || value == QLatin1String("FALSE")) {
            v = value == QLatin1String("TRUE");
        } else if (value != QLatin1String("NULL")) {
            v = value.toLongLong();
        }
        out->insert(m.captured(1).toUpper(), v);
    }
    return true;
}

} // namespace engine
