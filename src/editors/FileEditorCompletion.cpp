// Code completion of the file editor frame: the context around the caret, the kind of list it
// asks for, the list from the completion cache or the completion builders, and the text a chosen
// entry inserts.

#include "editors/FileEditorFrame.h"

#include "core/CharCase.h"
#include "editors/EditorSettings.h"
#include "language/AdvOracleSQLMemoStyler.h"
#include "language/CodeCompletion.h"
#include "language/CodeCompletionMgr.h"
#include "language/CompletionProposal.h"
#include "language/FormatSQLMgr.h"
#include "language/TextPositions.h"
#include "oracle/OracleManager.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QListView>
#include <QRegularExpression>
#include <QScreen>

namespace
{

// Characters that separate a word from what qualifies it.
const QString ProposalSeparators = QStringLiteral(".,@()[]%");
// Characters that end the word being completed.
const QString ProposalEndOfToken = QStringLiteral("()[].,;@% \t");

bool IsProposalBlank(QChar c)
{
    return c.unicode() <= 32;
}

// The word before index End (from 0, exclusive) of Line; Start gets where it begins.
QString WordBeforeIndex(const QString &Line, int End, int *Start = nullptr)
{
    End = qBound(0, End, int(Line.size()));
    int i = End;
    while (i > 0 && (ProposalSeparators.contains(Line[i - 1]) || IsProposalBlank(Line[i - 1]))) {
        --i;
    }
    while (i > 0 && !IsProposalBlank(Line[i - 1]) && !ProposalEndOfToken.contains(Line[i - 1])) {
        --i;
    }
    if (Start) {
        *Start = i;
    }
    QString word = Line.mid(i, End - i).trimmed();
    if (!word.isEmpty() && ProposalSeparators.contains(word.back())) {
        word.chop(1);
    }
    word.remove(u'"');
    return word;
}

// The table of an alias in alias=table lines; a null string when Word is no alias there.
QString AliasTable(const QStringList &Aliases, const QString &Word)
{
    for (const QString &line : Aliases) {
        const int eq = int(line.indexOf(u'='));
        if (eq > 0 && line.left(eq).trimmed().compare(Word, Qt::CaseInsensitive) == 0) {
            return line.mid(eq + 1).trimmed();
        }
    }
    return QString();
}

TProposalType ProposalTypeOf(TOraObjectType Kind, bool AfterPercent)
{
    switch (Kind) {
    case ootPackage:
        return ptProcedure;
    case ootTable:
    case ootView:
    case ootMView:
        return AfterPercent ? ptVarRecordType : ptColumn;
    case ootSequence:
        return ptSequenceVal;
    case ootSynonym:
    case ootPublicSynonym:
        return ptSynColumn;
    default:
        return ptUnknown;
    }
}

} // namespace

QString TfreStandardFileEdit::ProposalWordBefore(const QString &Line, int X)
{
    return WordBeforeIndex(Line, X - 1);
}

int TfreStandardFileEdit::FindProposalLParen(const QString &Line, int X, bool *InParens)
{
    const int caret = qBound(0, X - 1, int(Line.size()));
    const QChar separator =
        caret > 0 && ProposalSeparators.contains(Line[caret - 1]) ? Line[caret - 1] : QChar();
    if (InParens) {
        *InParens = false;
    }
    if (separator == u'(') {
        if (InParens) {
            *InParens = true;
        }
        return 0;
    }
    int found = 0;
    if (separator != u'.' && separator != u'%') {
        int depth = 1;
        for (int i = caret - 1; i >= 0; --i) {
            if (Line[i] == u'(') {
                if (depth == 1) {
                    found = i + 1;
                    break;
                }
                --depth;
            } else if (Line[i] == u')') {
                ++depth;
            }
        }
    }
    if (Line.contains(u'(')) {
        if (InParens) {
            *InParens = true;
        }
        return found > 0 ? found : X;
    }
    return 0;
}

QString TfreStandardFileEdit::CaretLineText(int *Column) const
{
    int line = 0;
    int index = 0;
    seEditor->getCursorPosition(&line, &index);
    const QString text = LineText(line);
    if (Column) {
        const int lineStart = EditorToTextPos(seEditor, seEditor->positionFromLineIndex(line, 0));
        const int caret = EditorToTextPos(
            seEditor, int(seEditor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
        *Column = qBound(0, caret - lineStart, int(text.size()));
    }
    return text;
}

TProposalContext TfreStandardFileEdit::ProposalContext(const QString &Word, bool Arguments,
                                                       int Column)
{
    TProposalContext ctx;
    int caret = 0;
    QString line = CaretLineText(&caret);
    if (Column >= 0) {
        caret = qMin(Column, int(line.size()));
    }
    int caretLine = 0;
    int caretIndex = 0;
    seEditor->getCursorPosition(&caretLine, &caretIndex);
    ctx.LParenPos = FindProposalLParen(line, caret + 1);
    if (ctx.LParenPos == 0 && Arguments) {
        for (int l = caretLine; l >= 0; --l) {
            const QString text = LineText(l);
            if (text.trimmed().isEmpty()) {
                break;
            }
            const int paren = int(text.indexOf(u'('));
            if (paren >= 0) {
                ctx.LParenPos = paren + 1;
                line = text;
                break;
            }
        }
    }
    int x = caret + 1;
    if (x - 2 >= 0 && x - 2 < line.size() && ProposalSeparators.contains(line[x - 2])) {
        ctx.Separator = line[x - 2];
    }
    if (ctx.LParenPos > 0 && WordAtCursor().isEmpty()) {
        x = ctx.LParenPos;
        ctx.Separator = QStringLiteral("(");
    }
    ctx.Word = Word;
    int wordStart = 0;
    if (ctx.Word.isEmpty()) {
        ctx.Word = WordBeforeIndex(line, x - 1, &wordStart);
    } else {
        const bool sepBefore = !ctx.Separator.isEmpty() && x - 2 >= 0 && x - 2 < line.size() &&
                               line.mid(x - 2, 1) == ctx.Separator;
        wordStart = x - 1 - (sepBefore ? 1 : 0) - int(ctx.Word.size());
    }
    ctx.Word = ctx.Word.toUpper();
    if (wordStart <= 0 || wordStart > line.size()) {
        return ctx;
    }
    const QChar before = line[wordStart - 1];
    if (IsProposalBlank(before) || before == u'(' || before == u',') {
        return ctx;
    }
    int qualifierStart = 0;
    ctx.Qualifier = WordBeforeIndex(line, wordStart, &qualifierStart);
    if (qualifierStart > 0 && line[qualifierStart - 1] == u'.') {
        ctx.Schema = WordBeforeIndex(line, qualifierStart - 1).toUpper();
    }
    if (ctx.Qualifier.startsWith(u',')) {
        ctx.Qualifier.remove(0, 1);
    }
    if (!ctx.Qualifier.isEmpty() && QStringLiteral(".@%{").contains(ctx.Qualifier.back())) {
        ctx.Qualifier.chop(1);
    }
    ctx.Qualifier = ctx.Qualifier.toUpper();
    return ctx;
}

void TfreStandardFileEdit::ExecuteCompletionProposal(bool Arguments)
{
    if (!FProposalFromShortCut && !StandardEditorConfig()->CompletionProposal) {
        return;
    }
    if (FQueryRunning) {
        FProposalFromShortCut = false;
        return;
    }
    if (Arguments) {
        ParamsProposalExecute();
        FProposalFromShortCut = false;
        return;
    }
    // The input typed so far: the word characters before the caret.
    int caret = 0;
    const QString line = CaretLineText(&caret);
    int from = caret;
    while (from > 0 && !IsProposalBlank(line[from - 1]) &&
           !ProposalEndOfToken.contains(line[from - 1])) {
        --from;
    }
    const int caretPos = EditorToTextPos(
        seEditor, int(seEditor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
    int tokenStart = caretPos - (caret - from);
    const QString input = line.mid(from, caret - from);
    if (!CodeProposalExecute(input, tokenStart)) {
        return;
    }
    // What lies between the token start and the caret narrows the list; when no entry begins
    // with it, no list opens (an empty one would only swallow the next Enter).
    const int caretNow = EditorToTextPos(
        seEditor, int(seEditor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
    FCodeProposal->Model()->SetFilter(caretNow - tokenStart == input.size() ? input : QString());
    if (FCodeProposal->Model()->rowCount() == 0) {
        return;
    }
    FProposalTokenStart = tokenStart;
    FCodeProposal->Execute(tokenStart);
}

bool TfreStandardFileEdit::CodeProposalExecute(const QString &CurrentInput, int &TokenStart)
{
    const bool mayShow = FProposalFromShortCut || StandardEditorConfig()->CompletionProposal;
    if (!mayShow || FQueryRunning) {
        return false;
    }
    struct TRunning {
        TfreStandardFileEdit *Frame;
        explicit TRunning(TfreStandardFileEdit *frame) : Frame(frame) { Frame->FQueryRunning = true; }
        ~TRunning()
        {
            Frame->FQueryRunning = false;
            Frame->FProposalFromShortCut = false;
        }
    } running(this);

    // A name begun right after a qualifier's full stop or "%" (e.sa, emp%ro) asks for the list
    // of that qualifier, narrowed to what was typed.
    int caretColumn = 0;
    const QString caretLine = CaretLineText(&caretColumn);
    const int inputColumn = caretColumn - int(CurrentInput.size());
    const bool afterQualifier = !CurrentInput.isEmpty() && inputColumn > 0 &&
                                inputColumn <= caretLine.size() &&
                                (caretLine[inputColumn - 1] == u'.' || caretLine[inputColumn - 1] == u'%');
    TProposalContext ctx = afterQualifier ? ProposalContext(QString(), false, inputColumn)
                                          : ProposalContext(CurrentInput, false);
    QString word = ctx.Word;
    QString qualifier = ctx.Qualifier;
    QString schema = ctx.Schema;
    const QString typedWord = word;
    const QString separator = ctx.Separator;
    FProposalLParenPos = ctx.LParenPos;
    FProposalCacheList.clear();
    FProposalCacheName = word;
    FProposalArguments.clear();

    TProposalType type = ptUnknown;
    QStringList aliases;
    QStringList names;
    bool inputIsFilter = true;
    if (separator == QLatin1String("(") || separator == QLatin1String("{")) {
        type = ptArgument;
    } else if (separator == QLatin1String("@")) {
        type = ptDBLink;
    } else if ((separator == QLatin1String(".") || separator == QLatin1String("%")) &&
               !word.isEmpty()) {
        const bool percent = separator == QLatin1String("%");
        if (word.startsWith(u',')) {
            word.remove(0, 1);
        }
        if (word == QLatin1String("%")) {
            word = qualifier;
            qualifier.clear();
        }
        word.remove(u'.');
        qualifier.remove(u'.');
        GetTableShortcuts(word, aliases, ptColumn, names);
        const QString alias = AliasTable(aliases, word);
        TOraObjectType kind = ootUnknown;
        if (alias.isNull()) {
            kind = ResolveObjectType(FConnID, word, qualifier, schema);
        }
        type = ProposalTypeOf(kind, percent);
        if (kind == ootUnknown) {
            if (alias.isNull()) {
                const QStringList users = GetUserList(FConnID, acProposalCancel);
                for (const QString &user : users) {
                    if (user.compare(word, Qt::CaseInsensitive) == 0) {
                        type = ptTableView;
                        if (qualifier.isEmpty()) {
                            schema = word.toUpper();
                            word.clear();
                        }
                        break;
                    }
                }
            }
            if (type == ptUnknown) {
                if (percent) {
                    if (word.contains(u'\'')) {
                        return false;
                    }
                    type = ptVarColumnType;
                }
                const QString table = AliasTable(aliases, word);
                if (!table.isEmpty()) {
                    word = table;
                    if (word.contains(u'.')) {
                        qualifier = word.section(u'.', 0, 0);
                        word = word.section(u'.', 1);
                    }
                    word.remove(u'"');
                    qualifier.remove(u'"');
                    const TProposalType mapped =
                        ProposalTypeOf(ResolveObjectType(FConnID, word, qualifier, schema), percent);
                    if (mapped != ptUnknown) {
                        type = mapped;
                    }
                }
            }
        }
    } else {
        // Input typed before the caret that is no shortcut letter or context word is the start
        // of a name: it narrows the list, and the choice replaces it.
        const bool typedName = !CurrentInput.isEmpty() && ShortcutToProposalType(word) == ptUnknown;
        if (word.size() == 1) {
            schema = qualifier;
        }
        type = ShortcutToProposalType(word);
        if (typedName) {
            // The parameters and variables in scope when one of them begins so, else the
            // tables, views and synonyms.
            GetTableShortcuts(QString(), aliases, ptUnknown, names);
            QStringList shown = names;
            FormatProposalColumns(shown, QString(), ptVariable, SynSQLSyn);
            const bool variable =
                std::any_of(shown.cbegin(), shown.cend(), [&CurrentInput](const QString &line) {
                    return StripProposalMarkup(line).section(u'\t', 0, 0).trimmed().startsWith(
                        CurrentInput, Qt::CaseInsensitive);
                });
            type = variable ? ptVariable : ptTableView;
        } else if (type == ptParameter || type == ptVariable || type == ptUnknown ||
                   (type == ptTableView && (word.isEmpty() || word == QLatin1String(":=")))) {
            GetTableShortcuts(word, aliases, type == ptTableView ? ptUnknown : type, names);
            if (aliases.isEmpty() && names.isEmpty()) {
                type = ptTableView;
            } else if (type == ptUnknown) {
                type = ptVariable;
            }
        }
        if (!typedName && type != ptUnknown && word.size() == 1 && word != QLatin1String("(") &&
            word != QLatin1String(",") && word != QLatin1String("{")) {
            // The shortcut letter only chose the list: it goes.
            seEditor->SendScintilla(QsciScintillaBase::SCI_DELETEBACK);
            TokenStart = EditorToTextPos(
                seEditor, int(seEditor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
        }
        word.clear();
        // A context word (from, into) is kept in the text: the choice goes after it.
        inputIsFilter = typedName;
    }
    if (!inputIsFilter) {
        TokenStart = EditorToTextPos(
            seEditor, int(seEditor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
    }

    TProposalLayout layout = FCodeProposal->Layout();
    layout.ParameterMode = false;
    QStringList items;
    QStringList inserts;
    const QString key = ProposalCacheKey(FConnID, type, word, qualifier, schema);
    TCodeCompletionManager *cache = GetCodeCompletionManager();
    bool fromCache = false;
    if (cache != nullptr && type != ptParameter && type != ptVariable && type != ptUnknown) {
        if (const TCodeCompletionList *list = cache->GetList(FConnID, key)) {
            fromCache = true;
            items = list->Lines();
            inserts = list->CacheList();
            layout.Title = QStringLiteral("'") + list->Title();
            layout.Width = list->Width();
            layout.ColumnWidths = list->ColWidths();
        }
    }
    if (!fromCache) {
        switch (type) {
        case ptParameter:
        case ptVariable: {
            items = names;
            const int chars = FormatProposalColumns(items, QString(), type, SynSQLSyn);
            FitProposalColumnWidth(layout, 0, QString(chars, u'X'), 0);
            FitProposalColumnWidth(layout, 1, QStringLiteral("OUT NOCOPY "), 0);
            layout.Title = type == ptParameter ? QStringLiteral("Parameters") : QStringLiteral("Variables");
            layout.Width = 500;
            break;
        }
        case ptTableView: {
            QList<TProposalType> kinds{ptTable, ptView, ptSynonym};
            layout.Title = QStringLiteral("TABLES, VIEWS and SYNONYMS");
            if (!schema.isEmpty()) {
                kinds << ptMethod << ptPackage;
            }
            for (TProposalType kind : kinds) {
                QStringList kindItems;
                QStringList kindInserts;
                TProposalLayout scratch = layout;
                LoadProposalList(scratch, SynSQLSyn, FConnID, kind, word, qualifier, schema,
                                 QString(), kindItems, kindInserts, acProposalCancel);
                for (int i = 0; i < kindItems.size(); ++i) {
                    items.append(kindItems[i]);
                    inserts.append(i < kindInserts.size()
                                       ? kindInserts[i]
                                       : ProposalInsertName(StripProposalMarkup(kindItems[i])
                                                                .section(u'\t', 0, 0)
                                                                .trimmed()));
                }
                layout.ColumnWidths = scratch.ColumnWidths;
                layout.Width = qMax(layout.Width, scratch.Width);
            }
            layout.Title = schema.isEmpty()
                               ? QStringLiteral("TABLES, VIEWS and SYNONYMS")
                               : QStringLiteral("TABLES, VIEWS, SYNONYMS, METHODS and PACKAGES");
            SortProposalItems(items, inserts);
            break;
        }
        case ptUnknown: {
            if (!aliases.isEmpty() || names.isEmpty()) {
                return false;
            }
            items = names;
            FormatProposalColumns(items, typedWord, type, SynSQLSyn);
            layout.Title = QStringLiteral("COLUMNS of ") + typedWord;
            break;
        }
        default: {
            QList<int> overloads;
            LoadProposalList(layout, SynSQLSyn, FConnID, type, word, qualifier, schema, QString(),
                             items, inserts, acProposalCancel,
                             type == ptArgument ? &overloads : nullptr);
            if (type == ptArgument) {
                for (int i = 0; i < inserts.size(); ++i) {
                    FProposalArguments.append({inserts[i], overloads.value(i)});
                }
            }
            break;
        }
        }
        if (type != ptException && type != ptHelp && type != ptStandardFunctions &&
            type != ptVarColumnType && type != ptVarRecordType && type != ptUnknown) {
            const TCharCase charCase = FormatSQLManager()->Case_Other;
            ApplyCharCaseToList(items, charCase);
            for (QString &insert : inserts) {
                // A quoted name keeps its letters.
                if (IsPlainOracleName(insert)) {
                    insert = ApplyCharCase(insert, charCase);
                }
            }
        }
    }
    if (items.isEmpty()) {
        return false;
    }
    if (type == ptException) {
        layout.Width = 600;
    }
    if (!fromCache && cache != nullptr && FConnID > 0 && type != ptParameter &&
        type != ptVariable && type != ptUnknown) {
        cache->AddToHistory(items, inserts, FConnID, key, layout);
    }
    FProposalCacheList = inserts;
    FProposalType = type;
    const QScreen *screen = QGuiApplication::primaryScreen();
    layout.Width = qMax(layout.Width, qMax(400, (screen ? screen->geometry().width() : 1200) / 3));
    FCodeProposal->Layout() = layout;
    FCodeProposal->SetItems(items, inserts);
    return true;
}

bool TfreStandardFileEdit::ParamsProposalExecute()
{
    struct TRunning {
        TfreStandardFileEdit *Frame;
        explicit TRunning(TfreStandardFileEdit *frame) : Frame(frame) { Frame->FQueryRunning = true; }
        ~TRunning() { Frame->FQueryRunning = false; }
    } running(this);
    const TProposalContext ctx = ProposalContext(QString(), true);
    FProposalLParenPos = ctx.LParenPos;
    if (ctx.LParenPos <= 0 || ctx.Word.isEmpty()) {
        return false;
    }
    TProposalLayout layout = FParamsProposal->Layout();
    QStringList items;
    QStringList inserts;
    LoadProposalList(layout, SynSQLSyn, FConnID, ptArgument, ctx.Word, ctx.Qualifier, ctx.Schema,
                     QString(), items, inserts, acProposalCancel);
    // The hint shows one line per overload, not the named-argument entries.
    QStringList lines;
    for (const QString &item : std::as_const(items)) {
        if (!StripProposalMarkup(item).trimmed().startsWith(u'*')) {
            lines.append(item);
        }
    }
    if (lines.isEmpty()) {
        return false;
    }
    // The position just after the opening parenthesis, on the line that holds it.
    int caretLine = 0;
    int caretIndex = 0;
    seEditor->getCursorPosition(&caretLine, &caretIndex);
    int parenLine = caretLine;
    if (FindProposalLParen(LineText(caretLine), caretIndex + 1) == 0 &&
        !LineText(caretLine).contains(u'(')) {
        while (parenLine > 0 && !LineText(parenLine).contains(u'(')) {
            --parenLine;
        }
    }
    const int lineStart = EditorToTextPos(seEditor, seEditor->positionFromLineIndex(parenLine, 0));
    FParamsProposal->Layout() = layout;
    FParamsProposal->ExecuteParameterHint(lines, lineStart + ctx.LParenPos);
    return true;
}

QString TfreStandardFileEdit::ShapeProposalValue(const QString &Value)
{
    QString value = Value.trimmed();
    const int secondQuote = value.startsWith(u'"') ? int(value.indexOf(u'"', 1)) : -1;
    if (secondQuote > 0) {
        value = value.left(secondQuote + 1);
    } else if (const int blank = int(value.indexOf(u' ')); blank >= 0) {
        value = value.left(blank);
    }
    if (value.startsWith(u'\\')) {
        static const QRegularExpression markup(QStringLiteral("\\\\[^}]*\\}"));
        value.remove(markup);
    }
    int caret = 0;
    const QString line = CaretLineText(&caret);
    if (value.startsWith(u'*')) {
        if (FProposalType == ptArgument) {
            const int paren = int(value.indexOf(u'('));
            bool ok = false;
            const int overload = paren >= 0 ? value.mid(paren + 1, 1).toInt(&ok) : 0;
            QString text;
            GetNamedArgumentList(FProposalArguments, ok ? overload : -1, caret, text);
            value = text;
        } else {
            QStringList list = FProposalCacheList;
            for (int i = 1; i < list.size(); ++i) {
                list[i] = QLatin1Char(',') + FProposalCacheName + QLatin1Char('.') + list[i];
            }
            value = ApplyCharCase(list.join(LineBreak()).trimmed(), FormatSQLManager()->Case_Other);
        }
    }
    // The choice goes after a context word typed before it (into, update, from ...).
    const int lineStart = EditorToTextPos(
        seEditor, int(seEditor->SendScintilla(
                      QsciScintillaBase::SCI_POSITIONFROMLINE,
                      long(seEditor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                                   seEditor->SendScintilla(
                                                       QsciScintillaBase::SCI_GETCURRENTPOS))))));
    const int start = FProposalTokenStart - lineStart;
    if (start > 0 && start <= line.size() && !IsProposalBlank(line[start - 1])) {
        int wordStart = 0;
        const QString before = WordBeforeIndex(line, start, &wordStart);
        const QString raw = line.mid(wordStart, start - wordStart);
        if (!raw.contains(u'.') && !ProposalSeparators.contains(line[start - 1]) &&
            before.size() > 1) {
            value = QLatin1Char(' ') + value;
            FProposalLParenPos = 0;
        }
    }
    return value;
}
