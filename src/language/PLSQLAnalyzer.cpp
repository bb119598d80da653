#include "language/PLSQLAnalyzer.h"

namespace
{

bool AnalyzerSame(QStringView a, QLatin1String b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool AnalyzerIsHeaderState(TPLSQLStatementSubType s)
{
    return s == plsCursorHeader || s == plsFunctionHeader || s == plsProcedureHeader ||
           s == plsRefCursor;
}

bool AnalyzerIsDeclareState(TPLSQLStatementSubType s)
{
    switch (s) {
    case plsBlockDeclare:
    case plsFunctionDeclare:
    case plsObjectDeclare:
    case plsObjectBodyDeclare:
    case plsPackageDeclare:
    case plsPackageBodyDeclare:
    case plsProcedureDeclare:
    case plsTriggerDeclare:
        return true;
    default:
        return false;
    }
}

bool AnalyzerIsSubprogram(const TPLSQLItem *item)
{
    return item->ObjectType() == potFunction || item->ObjectType() == potProcedure;
}

// The innermost procedure or function that holds the item (the item itself included), or nil.
TPLSQLItem *AnalyzerEnclosingSubprogram(TPLSQLItem *item)
{
    while (item && !AnalyzerIsSubprogram(item)) {
        item = item->Parent();
    }
    return item;
}

bool AnalyzerIsFiller(TTokenType kind)
{
    return kind == ttAssign || kind == ttComment || kind == ttNewLine || kind == ttSpace;
}

void AnalyzerJoinModes(QString &entry)
{
    entry.replace(QLatin1String("IN,OUT"), QLatin1String("IN OUT"), Qt::CaseInsensitive);
    entry.replace(QLatin1String("IN,NOCOPY"), QLatin1String("IN NOCOPY"), Qt::CaseInsensitive);
    entry.replace(QLatin1String("OUT,NOCOPY"), QLatin1String("OUT NOCOPY"), Qt::CaseInsensitive);
}

// Picks the child whose start is the last one not after the line.
template <typename TList> TPLSQLItem *AnalyzerChildAtLine(const TList &items, int line)
{
    const int count = int(items.size());
    for (int i = 0; i < count; ++i) {
        if (i == count - 1 || items[size_t(i + 1)]->LineNr() > line) {
            return items[size_t(i)].get();
        }
    }
    return nullptr;
}

} // namespace

int TPLSQLItem::ImageIndex() const
{
    switch (FObjectType) {
    case potFunction:
        return 30;
    case potPackage:
        return 31;
    case potPackageBody:
        return 32;
    case potProcedure:
        return 93;
    case potTrigger:
        return 96;
    case potType:
        return 94;
    case potTypeBody:
        return 130;
    case potCursor:
    case potCursorOpen:
    case potRefCursor:
    case potLoopCursor:
        return 92;
    default:
        return -1;
    }
}

void TPLSQLItem::CheckToken(const TSQLContextParser &parser)
{
    if (FObjectType != potFunction && FObjectType != potProcedure) {
        return;
    }
    if (!AnalyzerIsHeaderState(parser.PLSQLSubState())) {
        return;
    }
    if (FHeader.isEmpty()) {
        FHeader.append(QString());
    }
    if (parser.LastTokenType() == ttNewLine) {
        if (!FHeader.last().isEmpty()) {
            FHeader.append(QString());
        }
    } else {
        FHeader.last().append(parser.TokenText(parser.LastTokenType()));
    }
}

TPLSQLItem *TPLSQLItem::ItemAtLine(int line) const
{
    TPLSQLItem *child = AnalyzerChildAtLine(FItems, line);
    if (!child || child->LineNr() >= line) {
        return child;
    }
    TPLSQLItem *inner = child->ItemAtLine(line);
    if (inner && inner->EndLineNr() > line) {
        return inner;
    }
    return child;
}

TPLSQLAnalyzer::TPLSQLAnalyzer() : FParser(std::make_unique<TSQLContextParser>()) {}

void TPLSQLAnalyzer::Clear()
{
    FItems.clear();
    FNameCounts.clear();
    FLastItem = nullptr;
}

QStringView TPLSQLAnalyzer::View(const TToken &token) const
{
    return FParser->SourceView(token.Entry.Start, token.Entry.Length);
}

QString TPLSQLAnalyzer::Text(const TToken &token) const
{
    return FParser->EntryText(token.Entry, token.Kind == ttKeyword);
}

TPLSQLItem *TPLSQLAnalyzer::FindParent(int level) const
{
    if (FItems.empty()) {
        return nullptr;
    }
    TPLSQLItem *last = FItems.back().get();
    if (!last->FItems.empty() && last->FItems.back()->ParserLevel() < level) {
        TPLSQLItem *parent = last->FItems.back().get();
        // Procedures and functions nested in a member take what lies deeper still.
        while (AnalyzerIsSubprogram(parent) && !parent->FItems.empty() &&
               AnalyzerIsSubprogram(parent->FItems.back().get()) &&
               parent->FItems.back()->ParserLevel() < level) {
            parent = parent->FItems.back().get();
        }
        return parent;
    }
    if (last->ParserLevel() < level) {
        return last;
    }
    return nullptr;
}

TPLSQLItem *TPLSQLAnalyzer::AddItem(TPLSQLItem *parent, const QString &name, int level, int line,
                                    const QString &description, TPLSQLObjectType type)
{
    auto item = std::make_unique<TPLSQLItem>();
    item->FObjectName = name;
    item->FParserLevel = level;
    item->FLineNr = line;
    item->FBeginLineNr = line;
    item->FObjectTypeDescription = description;
    item->FObjectType = type;
    item->FParent = parent;
    auto &list = parent ? parent->FItems : FItems;
    item->FOverloadNr = ++(parent ? parent->FNameCounts : FNameCounts)[name.toCaseFolded()];
    if (!list.empty()) {
        list.back()->FEndLineNr = line - 1;
    }
    FLastItem = item.get();
    list.push_back(std::move(item));
    return FLastItem;
}

void TPLSQLAnalyzer::ParseSource(const QString &source)
{
    Clear();
    TSQLContextParser &parser = *FParser;
    parser.StartParser(source);
    FPrevToken = TToken{};
    FHasPrevToken = false;

    TTokenType lastKind = ttUnknown;
    TTokenType prevKind = ttUnknown;
    TToken cur;
    TPLSQLItem *headerItem = nullptr;
    bool firstWord = true;

    auto nextToken = [&]() {
        if (lastKind == ttNewLine || lastKind == ttSemiColon) {
            firstWord = true;
        }
        if (lastKind != ttComment && lastKind != ttNewLine && lastKind != ttSpace) {
            prevKind = lastKind;
        }
        const int nested = parser.NestedUnitDepth();
        lastKind = parser.Next();
        cur = TToken{lastKind, parser.LastTokens()[lastKind]};
        if (parser.NestedUnitDepth() < nested) {
            // A nested procedure or function has ended: what follows belongs to the unit that
            // declares it.
            TPLSQLItem *ended = AnalyzerEnclosingSubprogram(FLastItem);
            if (ended && ended->Parent()) {
                FLastItem = ended->Parent();
            }
        }
        return lastKind != ttNull;
    };

    // Returns false when the keyword does not declare T here; sets ended when the text ran out
    // while the declaration was read.
    bool ended = false;
    auto tryAddItem = [&](QStringView word, QLatin1String keyword, TPLSQLObjectType type) {
        if (word.size() != keyword.size() || word.compare(keyword, Qt::CaseInsensitive) != 0) {
            return false;
        }
        const TPLSQLStatementSubType sub = parser.PLSQLSubState();
        bool fits = false;
        switch (type) {
        case potPackage:
            fits = parser.LevelParen() == 0 && sub == plsPackageHeader;
            break;
        case potPackageBody:
            fits = sub == plsPackageBodyHeader;
            break;
        case potTrigger:
            fits = parser.LevelParen() == 0 && sub == plsTriggerHeader;
            break;
        case potTypeBody:
            fits = sub == plsObjectBodyHeader;
            break;
        case potProcedure:
        case potFunction:
            fits = sub == (type == potProcedure ? plsProcedureHeader : plsFunctionHeader) &&
                   (parser.LevelParen() == 0 ||
                    (parser.LevelParen() == 1 && parser.PLSQLState() == plObject));
            break;
        case potType:
            fits = (sub == plsBlockDeclare || sub == plsFunctionDeclare ||
                    sub == plsPackageBodyDeclare || sub == plsProcedureDeclare ||
                    sub == plsTypeHeader) &&
                   parser.PrevTokenType() != ttPeriod;
            break;
        case potCursor:
            fits = sub == plsCursorHeader;
            break;
        case potRefCursor:
            fits = sub == plsRefCursor;
            break;
        case potCursorOpen:
            fits = sub == plsCursorOpen;
            break;
        case potLoopCursor:
            // The FOR of OPEN ... FOR opens no loop.
            fits = parser.PLSQLControlState() == plcForLoop && sub != plsCursorOpen;
            break;
        default:
            break;
        }
        if (!fits) {
            return false;
        }
        while (nextToken() &&
               (lastKind == ttComment || lastKind == ttNewLine || lastKind == ttSpace)) {
        }
        if (lastKind == ttNull) {
            ended = true;
            return true;
        }
        QString name = Text(cur);
        const TParserEntry &declaring = parser.LastTokens()[prevKind];
        const QString description =
            parser.EntryText(declaring, prevKind == ttKeyword).trimmed().toUpper();
        const int line = declaring.LineNr;
        const int level = declaring.Level;
        if (!nextToken()) {
            ended = true;
            return true;
        }
        if (lastKind == ttPeriod) {
            if (!nextToken()) {
                ended = true;
                return true;
            }
            if (lastKind == ttIdentifier || lastKind == ttKeyword || lastKind == ttString) {
                name = Text(cur);
            }
        }
        TPLSQLItem *item = AddItem(FindParent(level), name, level, line, description, type);
        item->FHeader.append(QString(keyword) + QLatin1Char(' ') + name);
        headerItem = item;
        return true;
    };

    static const struct {
        QLatin1String Keyword;
        TPLSQLObjectType Type;
    } declaring[] = {
        {QLatin1String("FUNCTION"), potFunction},  {QLatin1String("PROCEDURE"), potProcedure},
        {QLatin1String("OPEN"), potCursorOpen},    {QLatin1String("REF"), potRefCursor},
        {QLatin1String("CURSOR"), potCursor},      {QLatin1String("FOR"), potLoopCursor},
        {QLatin1String("PACKAGE"), potPackage},    {QLatin1String("PACKAGE BODY"), potPackageBody},
        {QLatin1String("TRIGGER"), potTrigger},    {QLatin1String("TYPE"), potType},
        {QLatin1String("TYPE BODY"), potTypeBody},
    };

    while (nextToken()) {
        if (lastKind == ttSlash && parser.Level() == 0 && parser.LevelParen() == 0) {
            if (!FItems.empty()) {
                FItems.back()->FEndLineNr = parser.LineNr();
            }
        } else if (lastKind == ttKeyword) {
            // The keyword's text with runs of blanks shrunk, made only when it has such runs.
            QString normalised;
            QStringView word = View(cur);
            if (word.contains(QLatin1String("  "))) {
                normalised = Text(cur);
                word = normalised;
            }
            for (const auto &d : declaring) {
                if (d.Type == potLoopCursor && parser.SelectState() != slNone) {
                    continue;
                }
                if (tryAddItem(word, d.Keyword, d.Type)) {
                    break;
                }
            }
            if (ended) {
                break;
            }
        }
        if (headerItem) {
            if (AnalyzerIsHeaderState(parser.PLSQLSubState())) {
                headerItem->CheckToken(parser);
            } else {
                headerItem = nullptr;
            }
        }
        const TPLSQLStatementSubType sub = parser.PLSQLSubState();
        if ((sub == plsPackageDeclare || sub == plsPackageBodyDeclare ||
             sub == plsTriggerDeclare) &&
            firstWord && lastKind == ttIdentifier) {
            AddItem(FindParent(cur.Entry.Level), Text(cur), cur.Entry.Level, cur.Entry.LineNr,
                    QStringLiteral("VARIABLE"), potVariable);
            firstWord = false;
        }
        ProcessToken(cur, parser.LineNr());
    }
}

void TPLSQLAnalyzer::ProcessToken(const TToken &token, int line)
{
    TPLSQLItem *item = FLastItem;
    const TSQLContextParser &parser = *FParser;
    if (item) {
        const TPLSQLStatementSubType sub = parser.PLSQLSubState();
        if ((sub == plsFunctionEnd || sub == plsProcedureEnd) && !AnalyzerIsSubprogram(item)) {
            // The END of a procedure or function whose last item is a loop, a cursor or a type
            // inside it ends that procedure or function.
            if (TPLSQLItem *unit = AnalyzerEnclosingSubprogram(item->Parent())) {
                unit->FEndLineNr = line;
            }
        }
        switch (item->FObjectType) {
        case potCursor:
            if (sub == plsCursorEnd) {
                item->FEndLineNr = line;
            } else if (sub == plsCursorHeader || sub == plsRefCursor || sub == plsCursorOpen) {
                CollectParameters(token);
            } else if (sub == plsCursorBody) {
                CollectCursorColumns(token);
            }
            break;
        case potCursorOpen:
            if (sub == plsCursorOpen) {
                item->FEndLineNr = line;
            }
            break;
        case potRefCursor:
            if (sub == plsRefCursor) {
                item->FEndLineNr = line;
            }
            break;
        case potFunction:
        case potProcedure: {
            const bool function = item->FObjectType == potFunction;
            if (sub == (function ? plsFunctionEnd : plsProcedureEnd)) {
                item->FEndLineNr = line;
            } else if (sub == (function ? plsFunctionHeader : plsProcedureHeader)) {
                CollectParameters(token);
            } else if (sub == (function ? plsFunctionDeclare : plsProcedureDeclare)) {
                CollectVariables(token);
            }
            break;
        }
        case potLoopCursor:
            if (parser.PLSQLControlState() == plcForLoop) {
                const QStringView t = View(token);
                if (AnalyzerSame(t, QLatin1String("LOOP"))) {
                    item->FEndLineNr = line;
                }
                if (item->FEndLineNr == -1) {
                    CollectCursorColumns(token);
                }
                if (FHasPrevToken && AnalyzerSame(View(FPrevToken), QLatin1String("IN")) &&
                    !AnalyzerSame(t, QLatin1String("SELECT")) && sub != plsTriggerDeclare &&
                    sub != plsTriggerHeader &&
                    (token.Kind == ttIdentifier || token.Kind == ttKeyword ||
                     token.Kind == ttString)) {
                    item->FCursorName = Text(token);
                }
            }
            break;
        case potPackage:
            if (sub == plsPackageDeclare) {
                CollectVariables(token);
            }
            break;
        case potPackageBody:
            if (sub == plsPackageBodyDeclare) {
                CollectVariables(token);
            }
            break;
        case potTrigger:
            if (sub == plsTriggerDeclare) {
                CollectVariables(token);
            }
            break;
        case potType:
        case potTypeBody:
            if (sub == plsTypeEnd) {
                item->FEndLineNr = line;
            }
            break;
        case potVariable:
            if (AnalyzerIsDeclareState(sub)) {
                if (item->FBeginLineNr == line && token.Entry.Length > 0 &&
                    token.Kind != ttNewLine && token.Kind != ttSemiColon && token.Kind != ttSpace &&
                    View(token) != item->FObjectName) {
                    if (item->FHeader.isEmpty()) {
                        item->FHeader.append(QString());
                    }
                    item->FHeader.first().append(Text(token));
                }
            } else {
                item->FEndLineNr = line;
            }
            break;
        default:
            break;
        }
    }
    if (!AnalyzerIsFiller(parser.LastTokenType())) {
        FPrevToken = token;
        FHasPrevToken = true;
    }
}

void TPLSQLAnalyzer::CollectParameters(const TToken &token)
{
    if (AnalyzerIsFiller(FParser->LastTokenType())) {
        return;
    }
    QStringList &list = FLastItem->FCompletionNames;
    const QStringView prev = FHasPrevToken ? View(FPrevToken) : QStringView();
    const QString t = Text(token);
    if (prev == u"(" || prev == u",") {
        list.append(t + QLatin1Char(' '));
    } else if (!list.isEmpty() && !list.last().contains(QLatin1Char(')'))) {
        QString &last = list.last();
        if (t == QLatin1String(".") || last.endsWith(QLatin1Char('.')) ||
            t.startsWith(QLatin1Char('%'))) {
            last.append(t);
        } else if (!last.contains(QLatin1String(",IN"), Qt::CaseInsensitive) &&
                   !last.contains(QLatin1String(",OUT"), Qt::CaseInsensitive) &&
                   !last.contains(QLatin1String(",NOCOPY"), Qt::CaseInsensitive) &&
                   !AnalyzerSame(t, QLatin1String("IN")) &&
                   !AnalyzerSame(t, QLatin1String("OUT")) &&
                   !AnalyzerSame(t, QLatin1String("NOCOPY"))) {
            last.append(QLatin1String(", ,") + t);
        } else {
            last.append(QLatin1Char(',') + t);
        }
        AnalyzerJoinModes(last);
    }
}

void TPLSQLAnalyzer::CollectVariables(const TToken &token)
{
    // The ":=" of a default value stays in the declaration text (NUMBER:=0, not NUMBER0).
    const TTokenType kind = FParser->LastTokenType();
    if (kind != ttAssign && AnalyzerIsFiller(kind)) {
        return;
    }
    QStringList &list = FLastItem->FCompletionNames2;
    const QStringView prev = FHasPrevToken ? View(FPrevToken) : QStringView();
    const QStringView t = View(token);
    if ((prev == u";" || AnalyzerSame(prev, QLatin1String("DECLARE")) ||
         AnalyzerSame(prev, QLatin1String("AS")) || AnalyzerSame(prev, QLatin1String("IS"))) &&
        token.Kind != ttKeyword) {
        list.append(Text(token) + QLatin1Char(' '));
    } else if (!list.isEmpty() && t != u";") {
        QString &last = list.last();
        switch (token.Kind) {
        case ttAssign:
        case ttColon:
        case ttComma:
        case ttDoubleDot:
        case ttLParen:
        case ttMerge:
        case ttNumber:
        case ttPercent:
        case ttPeriod:
        case ttRParen:
        case ttString:
            last.append(Text(token));
            return;
        default:
            break;
        }
        if (last.endsWith(QLatin1Char('.')) || t.startsWith(u'%')) {
            last.append(Text(token));
        } else {
            last.append(QLatin1String(", ,") + Text(token));
        }
    }
}

void TPLSQLAnalyzer::CollectCursorColumns(const TToken &token)
{
    if (AnalyzerIsFiller(FParser->LastTokenType()) || !FHasPrevToken) {
        return;
    }
    const QStringView t = View(token);
    const TSelectStatementState select = FParser->SelectState();
    if ((select == slFieldList && t == u",") ||
        (select == slFromList && AnalyzerSame(t, QLatin1String("FROM"))) ||
        (select == slJoinClause && AnalyzerSame(t, QLatin1String("JOIN")))) {
        FLastItem->FCompletionNames.append(Text(FPrevToken));
    }
}

TPLSQLItem *TPLSQLAnalyzer::ItemAtLine(int line, bool mainItem) const
{
    TPLSQLItem *top = AnalyzerChildAtLine(FItems, line);
    if (mainItem || !top || top->LineNr() >= line) {
        return top;
    }
    TPLSQLItem *item = top->ItemAtLine(line);
    if (!item) {
        return top;
    }
    while (item && item != top &&
           (item->BeginLineNr() > line || (item->EndLineNr() != -1 && item->EndLineNr() < line))) {
        item = item->Parent();
    }
    return item ? item : top;
}

TPLSQLItem *TPLSQLAnalyzer::ItemByName(const QString &name) const
{
    for (const auto &item : FItems) {
        if (item->ObjectName().compare(name, Qt::CaseInsensitive) == 0) {
            return item.get();
        }
    }
    return nullptr;
}

TPLSQLItem *TPLSQLAnalyzer::ItemByType(const QString &name, TPLSQLObjectType type) const
{
    for (const auto &item : FItems) {
        if (item->ObjectType() == type &&
            item->ObjectName().compare(name, Qt::CaseInsensitive) == 0) {
            return item.get();
        }
    }
    return nullptr;
}

TPLSQLItem *TPLSQLAnalyzer::FindCursorItem(TPLSQLItem *item, const QString &name) const
{
    TPLSQLItem *child = item;
    TPLSQLItem *parent = item ? item->Parent() : nullptr;
    while (parent) {
        TPLSQLItem *found = nullptr;
        for (const auto &sibling : parent->FItems) {
            if (sibling.get() == child) {
                break;
            }
            if ((sibling->ObjectType() == potCursor || sibling->ObjectType() == potRefCursor) &&
                sibling->ObjectName().compare(name, Qt::CaseInsensitive) == 0) {
                found = sibling.get();
            }
        }
        if (found) {
            return found;
        }
        child = parent;
        parent = parent->Parent();
    }
    return nullptr;
}

void TPLSQLAnalyzer::AddItemNames(TPLSQLItem *item, QStringList &list, TProposalType type) const
{
    const QString &name = item->ObjectName();
    if (!item->CursorName().isEmpty()) {
        TPLSQLItem *cursor =
            type == ptVariable ? item->Parent() : FindCursorItem(item, item->CursorName());
        if (!cursor) {
            return;
        }
        if (type == ptVariable) {
            for (const QString &e : cursor->CompletionNames2()) {
                list.append(name + QLatin1Char(',') + e + QLatin1Char(',') + cursor->ObjectName());
            }
        } else {
            for (const QString &e : cursor->CompletionNames()) {
                list.append(name + QLatin1Char(',') + e);
            }
        }
        return;
    }
    if (type == ptVariable) {
        for (const QString &e : item->CompletionNames2()) {
            list.append(name + QLatin1Char(',') + e);
        }
        for (TPLSQLItem *a = item->Parent(); a; a = a->Parent()) {
            for (const QString &e : a->CompletionNames2()) {
                list.append(name + QLatin1Char(',') + e + QLatin1Char(',') + a->ObjectName());
            }
        }
    } else {
        for (const QString &e : item->CompletionNames()) {
            list.append(name + QLatin1Char(',') + e);
        }
    }
}

void TPLSQLAnalyzer::AddLoopCursorNames(TPLSQLItem *item, QStringList &list,
                                        TProposalType type) const
{
    for (const auto &child : item->FItems) {
        if (child->ObjectType() == potLoopCursor) {
            AddItemNames(child.get(), list, type);
        } else {
            AddLoopCursorNames(child.get(), list, type);
        }
    }
}

void TPLSQLAnalyzer::AddVariableNames(TPLSQLItem *item, TPLSQLItem *owner, QStringList &list) const
{
    if (!item) {
        return;
    }
    for (const auto &child : item->FItems) {
        if (child->ObjectType() == potVariable) {
            list.append(owner->ObjectName() + QLatin1Char(',') + child->ObjectName() +
                        QLatin1String(", ,") + child->Header().join(QString()).trimmed() +
                        QLatin1String(", "));
        }
    }
}

void TPLSQLAnalyzer::GetShortcutsFromItem(TPLSQLItem *item, QStringList &list,
                                          TProposalType type) const
{
    if (!item) {
        return;
    }
    const TPLSQLObjectType kind = item->ObjectType();
    if (type == ptVariable ||
        (type == ptCursorColumn && (kind == potCursor || kind == potCursorOpen))) {
        AddItemNames(item, list, type);
        for (TPLSQLItem *p = item->Parent(); p; p = p->Parent()) {
            AddVariableNames(p, item, list);
            if (p->ObjectType() == potPackageBody) {
                // The package spec that belongs to the body, never the body itself (a body without its
                // specification in the text would list its variables twice).
                AddVariableNames(ItemByType(p->ObjectName(), potPackage), item, list);
            }
        }
        if (kind == potPackageBody) {
            AddVariableNames(ItemByType(item->ObjectName(), potPackage), item, list);
        }
    } else if (type == ptCursorColumn && kind == potLoopCursor) {
        AddItemNames(item, list, type);
    } else if (type == ptParameter) {
        if (kind == potCursor || kind == potCursorOpen || kind == potFunction ||
            kind == potProcedure) {
            AddItemNames(item, list, type);
        } else {
            AddLoopCursorNames(item, list, type);
        }
    } else {
        AddLoopCursorNames(item, list, type);
    }
    for (QString &entry : list) {
        if (entry.endsWith(QLatin1String(",)"))) {
            entry.chop(2);
        }
    }
}
