#include "language/AdvOracleSQLMemoStyler.h"

#include "core/ConfigManager.h"
#include "core/SystemUtils.h"
#include "language/OracleSyntaxWords.h"
#include "language/TextPositions.h"

#include <Qsci/qsciscintilla.h>

#include <QFontDatabase>
#include <QFontInfo>

namespace
{

constexpr int StylerStateKnown = 1;

// A line's tokenizer state packed into Scintilla's per-line integer; 0 means "not styled yet".
int StylerPackState(const TLexState &state)
{
    return StylerStateKnown | (int(state.Kind) << 1) | (state.InStatement ? 8 : 0) |
           (int(state.Delimiter) << 4);
}

TLexState StylerUnpackState(int value)
{
    TLexState state;
    state.Kind = TLexStateKind((value >> 1) & 3);
    state.InStatement = (value & 8) != 0;
    state.Delimiter = char16_t((value >> 4) & 0xFFFF);
    return state;
}

QColor StylerRgb(unsigned rgb)
{
    return QColor::fromRgb(QRgb(rgb));
}

bool StylerIsSymbol(TTokenType type)
{
    switch (type) {
    case ttSpace:
    case ttNewLine:
    case ttComma:
    case ttSemiColon:
    case ttColon:
    case ttPeriod:
    case ttLParen:
    case ttRParen:
    case ttSymbol:
    case ttSlash:
    case ttCompare:
    case ttPercent:
    case ttAssign:
    case ttDoubleDot:
        return true;
    default:
        return false;
    }
}

int StylerLineBreaks(QStringView text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' ||
            (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n'))) {
            ++count;
        }
    }
    return count;
}

} // namespace

QFont FixedWidthFont(const QString &family, int pointSize)
{
    // Consolas is a Windows face; elsewhere take the first fixed-width face the desktop has.
    // A face that is not installed (or no name at all) is asked for as the desktop's
    // fixed-width face; asked for by its name, fontconfig would substitute a proportional one.
    const QStringList candidates = {InstalledFontFamily(family, fkFixedWidth),
                                    QFontDatabase::systemFont(QFontDatabase::FixedFont).family(),
                                    QStringLiteral("DejaVu Sans Mono"),
                                    QStringLiteral("Liberation Mono"), QStringLiteral("Monospace")};
    for (const QString &name : candidates) {
        QFont font(name, pointSize > 0 ? pointSize : 10);
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
        if (QFontInfo(font).fixedPitch()) {
            return font;
        }
    }
    QFont font(family, pointSize > 0 ? pointSize : 10);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

TAdvOracleSQLMemoStyler::TAdvOracleSQLMemoStyler(QObject *owner) : QsciLexerCustom(owner)
{
    FBaseFont = FixedWidthFont(QStringLiteral("Consolas"), 10);

    const QColor white = Qt::white;
    auto set = [this, white](int style, const char *description, QColor color, bool bold,
                             bool italic, QColor background = QColor(Qt::white)) {
        FStyles[size_t(style)] = TStylerElement{QString::fromLatin1(description),
                                                color,
                                                background.isValid() ? background : white,
                                                bold,
                                                italic,
                                                false};
    };
    set(ossDefault, "Default", Qt::black, false, false);
    set(ossComment, "Comment", StylerRgb(0x000080), false, true, StylerRgb(0xC0C0C0));
    set(ossNumber, "Number", StylerRgb(0x0000FF), false, false);
    set(ossOracleKeywords, "Oracle keywords", Qt::black, true, false);
    set(ossOracleTypes, "Oracle types", StylerRgb(0x008000), true, false);
    set(ossOracleExceptions, "Oracle exceptions", StylerRgb(0xFF0000), false, true);
    set(ossOracleFunctions, "Oracle functions", Qt::black, true, false);
    set(ossOraclePLSqlKeywords, "Oracle PL/SQL keywords", Qt::black, true, false);
    set(ossOracleDefaultPackages, "Oracle default packages", StylerRgb(0x008080), true, false);
    set(ossSqlPlusCommands, "Oracle SQL plus commands", Qt::black, true, false);
    set(ossTableNames, "Table names", StylerRgb(0x808000), false, false);
    set(ossPLSQLNames, "Package names", StylerRgb(0xFF8000), true, false);
    set(ossStrings, "Character string", StylerRgb(0x0000FF), false, false);
    set(ossQuotedIdent, "Double quoted identifier", StylerRgb(0x000080), false, false);
    set(ossSymbols, "Symbols delimiters", StylerRgb(0x808080), false, false);

    // Each list goes to the group of its name, looked up in the groups' own order.
    for (int style = ossOracleKeywords; style <= ossSqlPlusCommands; ++style) {
        for (const TOracleWordList &list : OracleWordLists()) {
            if (FStyles[size_t(style)].Description == QLatin1String(list.Description)) {
                for (const char *word : list.Words) {
                    AddWord(QString::fromLatin1(word), style);
                }
            }
        }
    }
    for (int s = 0; s < ossCount; ++s) {
        ApplyElement(s);
    }
}

TAdvOracleSQLMemoStyler::~TAdvOracleSQLMemoStyler() = default;

void TAdvOracleSQLMemoStyler::AddWord(const QString &word, int style)
{
    const QString key = word.toUpper();
    if (!key.isEmpty() && !FWords.contains(key)) {
        FWords.insert(key, style);
    }
}

void TAdvOracleSQLMemoStyler::AddObjectName(const QString &name)
{
    AddWord(name, ossTableNames);
}

void TAdvOracleSQLMemoStyler::AddObjectNames(const QStringList &list)
{
    for (const QString &name : list) {
        AddObjectName(name);
    }
}

void TAdvOracleSQLMemoStyler::AddPLSQLName(const QString &name)
{
    AddWord(name, ossPLSQLNames);
}

void TAdvOracleSQLMemoStyler::AddPLSQLNames(const QStringList &list)
{
    for (const QString &name : list) {
        AddPLSQLName(name);
    }
}

int TAdvOracleSQLMemoStyler::WordStyle(QStringView word) const
{
    return FWords.value(word.toString().toUpper(), ossDefault);
}

QString TAdvOracleSQLMemoStyler::description(int style) const
{
    if (style < 0 || style >= ossCount) {
        return {};
    }
    return FStyles[size_t(style)].Description;
}

QColor TAdvOracleSQLMemoStyler::defaultColor(int style) const
{
    return style >= 0 && style < ossCount ? FStyles[size_t(style)].Color : QColor(Qt::black);
}

QColor TAdvOracleSQLMemoStyler::defaultPaper(int style) const
{
    return style >= 0 && style < ossCount ? FStyles[size_t(style)].Background : QColor(Qt::white);
}

QFont TAdvOracleSQLMemoStyler::defaultFont(int style) const
{
    QFont font = FBaseFont;
    if (style >= 0 && style < ossCount) {
        font.setBold(FStyles[size_t(style)].Bold);
        font.setItalic(FStyles[size_t(style)].Italic);
        font.setUnderline(FStyles[size_t(style)].Underline);
    }
    return font;
}

bool TAdvOracleSQLMemoStyler::defaultEolFill(int style) const
{
    return style == ossComment;
}

const char *TAdvOracleSQLMemoStyler::wordCharacters() const
{
    return "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_$#";
}

void TAdvOracleSQLMemoStyler::ApplyElement(int style)
{
    setColor(defaultColor(style), style);
    setPaper(defaultPaper(style), style);
    setFont(defaultFont(style), style);
    setEolFill(defaultEolFill(style), style);
}

void TAdvOracleSQLMemoStyler::SetBaseFont(const QFont &font)
{
    FBaseFont = font;
    setDefaultFont(font);
    for (int s = 0; s < ossCount; ++s) {
        setFont(defaultFont(s), s);
    }
}

void TAdvOracleSQLMemoStyler::ReadSettings()
{
    if (ConfigManager == nullptr) {
        return;
    }
    QList<TStylerStyleSettings> settings;
    for (const TStylerElement &element : FStyles) {
        const int fontStyle =
            (element.Bold ? 1 : 0) | (element.Italic ? 2 : 0) | (element.Underline ? 4 : 0);
        settings.append({element.Description, QColorToTColor(element.Background),
                         QColorToTColor(element.Color), fontStyle});
    }
    ConfigManager->ReadStylerSettings(QStringLiteral("TAdvOracleSQLMemoStyler"), settings);
    for (int s = 0; s < ossCount; ++s) {
        const TStylerStyleSettings &stored = settings[s];
        TStylerElement &element = FStyles[size_t(s)];
        const QColor color = TColorToQColor(stored.Foreground);
        const QColor background = TColorToQColor(stored.Background);
        if (color.isValid()) {
            element.Color = color;
        }
        if (background.isValid()) {
            element.Background = background;
        }
        element.Bold = (stored.Style & 1) != 0;
        element.Italic = (stored.Style & 2) != 0;
        element.Underline = (stored.Style & 4) != 0;
        ApplyElement(s);
    }
}

void TAdvOracleSQLMemoStyler::WriteSettings() const
{
    if (ConfigManager == nullptr) {
        return;
    }
    QList<TStylerStyleSettings> settings;
    for (const TStylerElement &element : FStyles) {
        const int fontStyle =
            (element.Bold ? 1 : 0) | (element.Italic ? 2 : 0) | (element.Underline ? 4 : 0);
        settings.append({element.Description, QColorToTColor(element.Background),
                         QColorToTColor(element.Color), fontStyle});
    }
    ConfigManager->WriteStylerSettings(QStringLiteral("TAdvOracleSQLMemoStyler"), settings);
}

void TAdvOracleSQLMemoStyler::styleText(int start, int end)
{
    QsciScintilla *ed = editor();
    if (ed == nullptr) {
        return;
    }
    const int docLength = int(ed->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    end = qBound(0, end, docLength);
    // Restart at the nearest line at or before Start whose state an earlier run stored.
    int line = int(ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, start));
    int packed = 0;
    while (line > 0) {
        packed = int(ed->SendScintilla(QsciScintillaBase::SCI_GETLINESTATE, line));
        if (packed != 0) {
            break;
        }
        --line;
    }
    const TLexState state = line > 0 ? StylerUnpackState(packed) : TLexState{};
    const int from = int(ed->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line));
    // Whole lines, with the last one's line break, so the next line's state is known.
    const int lastLine =
        int(ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, qMax(from, end - 1)));
    int to = int(ed->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, lastLine + 1));
    if (to < from || lastLine + 1 >= int(ed->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT))) {
        to = docLength;
    }
    if (to <= from) {
        return;
    }
    const auto *bytes = static_cast<const char *>(
        ed->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    if (bytes == nullptr) {
        return;
    }
    const QString text = QString::fromUtf8(bytes + from, to - from);

    FStyleBuffer.resize(to - from);
    char *out = FStyleBuffer.data();
    int bytePos = 0;
    int curLine = line;
    bool first = true;
    FParser.StartParserAt(text, 0, state, line + 1);
    for (TTokenType type = FParser.Next(); type != ttNull; type = FParser.Next()) {
        const int tokStart = FParser.PrevPos();
        const QStringView token = QStringView(text).mid(tokStart, FParser.Pos() - tokStart);
        int style = ossDefault;
        if (first && state.Kind != lsNone) {
            // The rest of a comment, string or q-quote begun on an earlier line.
            style = state.Kind == lsBlockComment                        ? ossComment
                    : state.Kind == lsString && state.Delimiter == u'"' ? ossQuotedIdent
                                                                        : ossStrings;
        } else if (type == ttComment || type == ttCommentBOL || type == ttCommentEOL ||
                   type == ttCommentINL || type == ttCommentL) {
            style = ossComment;
        } else if (type == ttString) {
            style = token.startsWith(u'"') ? ossQuotedIdent : ossStrings;
        } else if (type == ttNumber) {
            style = ossNumber;
        } else if (type == ttKeyword || type == ttKeywordPLSQL || type == ttIdentifier ||
                   type == ttType || type == ttException || type == ttUserType ||
                   type == ttStructureID) {
            style = WordStyle(token);
        } else if (StylerIsSymbol(type)) {
            style = ossSymbols;
        }
        first = false;
        const int length = qMin(Utf8Length(token), int(FStyleBuffer.size()) - bytePos);
        memset(out + bytePos, style, size_t(length));
        bytePos += length;
        const int breaks = StylerLineBreaks(token);
        if (breaks > 0) {
            const int next = StylerPackState(FParser.ContinuationState());
            for (int i = 0; i < breaks; ++i) {
                ++curLine;
                ed->SendScintilla(QsciScintillaBase::SCI_SETLINESTATE,
                                  static_cast<unsigned long>(curLine), static_cast<long>(next));
            }
        }
    }
    if (bytePos < int(FStyleBuffer.size())) {
        memset(out + bytePos, ossDefault, size_t(FStyleBuffer.size() - bytePos));
    }
    startStyling(from);
    ed->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX,
                      static_cast<unsigned long>(FStyleBuffer.size()), FStyleBuffer.constData());
}
