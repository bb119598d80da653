// CREATE / ALTER MATERIALIZED VIEW, CREATE / ALTER MATERIALIZED VIEW LOG and CREATE / ALTER
// CLUSTER. DROP of these kinds is read with the other DROP statements (ParserDdl.cpp).

#include "engine/sql/Parser.h"

#include "engine/sql/ParserUtil.h"

namespace engine {

namespace {

// The degree of PARALLEL as the dictionary shows it: "1" for NOPARALLEL, "DEFAULT" for
// PARALLEL without a number.
QString MvpDegreeOfClause(const TPhysicalClause &clause)
{
    if (clause.Keyword == QLatin1String("NOPARALLEL")) {
        return QStringLiteral("1");
    }
    QString text = clause.Text.mid(8).toUpper();
    text.replace(QLatin1Char('('), QLatin1Char(' ')).replace(QLatin1Char(')'), QLatin1Char(' '));
    const QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        return QStringLiteral("DEFAULT");
    }
    if (words[0] == QLatin1String("DEGREE")) {
        return words.value(1, QStringLiteral("DEFAULT"));
    }
    return words[0];
}

} // namespace

bool TSqlParser::ParseMViewOption(TMViewOptions &o, bool alter)
{
    if (AcceptWord("BUILD")) {
        if (!IsWord("IMMEDIATE") && !IsWord("DEFERRED")) {
            FailAt(ora::MissingKeyword);
        }
        o.BuildMode = Current().Text;
        Advance();
        return true;
    }
    if (IsWord("ON") && IsWord("PREBUILT", 1)) {
        Advance();
        Advance();
        ExpectWord("TABLE");
        if (AcceptWord("WITH") || AcceptWord("WITHOUT")) {
            ExpectWord("REDUCED");
            ExpectWord("PRECISION");
        }
        o.Prebuilt = true;
        return true;
    }
    if (IsWord("NEVER") && IsWord("REFRESH", 1)) {
        Advance();
        Advance();
        o.RefreshMethod = QStringLiteral("NEVER");
        o.RefreshMode = QStringLiteral("NEVER");
        return true;
    }
    if (AcceptWord("REFRESH")) {
        if (IsWord("FAST") || IsWord("COMPLETE") || IsWord("FORCE")) {
            o.RefreshMethod = Current().Text;
            Advance();
        }
        while (true) {
            if (AcceptWord("ON")) {
                if (!IsWord("DEMAND") && !IsWord("COMMIT") && !IsWord("STATEMENT")) {
                    FailAt(ora::MissingKeyword);
                }
                o.RefreshMode = Current().Text;
                Advance();
            } else if (IsWord("START") && IsWord("WITH", 1)) {
                Advance();
                Advance();
                const int from = Current().Offset;
                ParseExpr();
                o.StartWith = SourceText(from, PrevEnd());
            } else if (AcceptWord("NEXT")) {
                const int from = Current().Offset;
                ParseExpr();
                o.Next = SourceText(from, PrevEnd());
            } else if (IsWord("WITH") && (IsWord("PRIMARY", 1) || IsWord("ROWID", 1))) {
                Advance();
                if (AcceptWord("ROWID")) {
                    o.WithKind = QStringLiteral("ROWID");
                } else {
                    Advance();
                    ExpectWord("KEY");
                    o.WithKind = QStringLiteral("PRIMARY KEY");
                }
            } else if (IsWord("USING") && (IsWord("DEFAULT", 1) || IsWord("MASTER", 1) || IsWord("LOCAL", 1) ||
                                           IsWord("ROLLBACK", 1) || IsWord("ENFORCED", 1) || IsWord("TRUSTED", 1))) {
                ParseMViewOption(o, alter);
            } else {
                break;
            }
        }
        return true;
    }
    if (IsWord("USING")) {
        if (IsWord("NO", 1) && IsWord("INDEX", 2)) {
            Advance();
            Advance();
            Advance();
            o.UseNoIndex = true;
            return true;
        }
        if (IsWord("INDEX", 1)) {
            Advance();
            Advance();
            o.UseNoIndex = false;
            TPhysicalProperties index;
            while (ParsePhysicalClause(index, true)) {
            }
            o.IndexTablespace = index.Tablespace;
            return true;
        }
        if (IsWord("ENFORCED", 1) || IsWord("TRUSTED", 1)) {
            Advance();
            Advance();
            ExpectWord("CONSTRAINTS");
            return true;
        }
        // USING [DEFAULT] [MASTER | LOCAL] ROLLBACK SEGMENT [rb]: this engine has no rollback
        // segments to choose
        Advance();
        const bool isDefault = AcceptWord("DEFAULT");
        if (!AcceptWord("MASTER")) {
            AcceptWord("LOCAL");
        }
        ExpectWord("ROLLBACK");
        ExpectWord("SEGMENT");
        if (!isDefault) {
            ParseIdentifier();
        }
        return true;
    }
    if (IsWord("FOR") && IsWord("UPDATE", 1)) {
        Advance();
        Advance();
        o.ForUpdate = true;
        return true;
    }
    if ((IsWord("ENABLE") || IsWord("DISABLE")) && IsWord("QUERY", 1)) {
        o.QueryRewrite = IsWord("ENABLE");
        Advance();
        Advance();
        ExpectWord("REWRITE");
        return true;
    }
    if ((IsWord("ENABLE") || IsWord("DISABLE")) && IsWord("ON", 1) && IsWord("QUERY", 2)) {
        Advance();
        Advance();
        Advance();
        ExpectWord("COMPUTATION");
        return true;
    }
    if (alter && AcceptWord("COMPILE")) {
        o.Compile = true;
        return true;
    }
    if (alter && IsWord("CONSIDER") && IsWord("FRESH", 1)) {
        Advance();
        Advance();
        return true;
    }
    TPhysicalProperties physical;
    if (!ParsePhysicalClause(physical, true)) {
        return false;
    }
    for (const TPhysicalClause &c : physical.Clauses) {
        const QString k = c.Keyword;
        if (k == QLatin1String("TABLESPACE")) {
            o.Tablespace = physical.Tablespace;
        } else if (k == QLatin1String("CACHE") || k == QLatin1String("NOCACHE")) {
            o.Cache = k == QLatin1String("CACHE");
        } else if (k == QLatin1String("LOGGING") || k == QLatin1String("NOLOGGING")) {
            o.Logging = k == QLatin1String("LOGGING");
        } else if (k == QLatin1String("PARALLEL") || k == QLatin1String("NOPARALLEL")) {
            o.Degree = MvpDegreeOfClause(c);
        } else if (k == QLatin1String("ORGANIZATION") && !c.Text.contains(QLatin1String("HEAP"), Qt::CaseInsensitive)) {
            FailAt(ora::MissingOrInvalidOption);
        }
        o.Physical.push_back(c);
    }
    if (physical.Clauses.empty() && !physical.Tablespace.isEmpty()) {
        o.Tablespace = physical.Tablespace;
    }
    return true;
}

TStatementPtr TSqlParser::ParseCreateMView(int start)
{
    Q_UNUSED(start);
    auto mv = std::make_unique<TCreateMViewStmt>();
    mv->Name = ParseObjectName();
    mv->Container = std::make_unique<TCreateTableStmt>();
    mv->Container->Name = mv->Name;
    mv->Container->Offset = mv->Name.Offset;
    if (IsOp("(")) {
        Advance();
        do {
            TColumnDef column;
            column.Offset = Current().Offset;
            column.Name = ParseIdentifier();
            column.Length = PrevEnd() - column.Offset;
            mv->Container->Columns.push_back(std::move(column));
        } while (AcceptOp(","));
        ExpectOp(")");
    }
    while (!IsWord("AS") && ParseMViewOption(mv->Options, false)) {
    }
    ExpectWord("AS");
    if (!LooksLikeQueryStart()) {
        FailAt(ora::MissingSelect);
    }
    const int queryStart = Current().Offset;
    mv->Container->AsQuery = ParseQuery();
    mv->QueryText = SourceText(queryStart, PrevEnd());
    mv->Container->AsQueryText = mv->QueryText;
    mv->Container->Physical.Tablespace = mv->Options.Tablespace;
    return mv;
}

TStatementPtr TSqlParser::ParseAlterMView()
{
    auto mv = std::make_unique<TAlterMViewStmt>();
    mv->Name = ParseObjectName();
    bool any = false;
    while (!AtEnd() && !IsOp(";")) {
        if (!ParseMViewOption(mv->Options, true)) {
            FailAt(ora::MissingOrInvalidOption);
        }
        any = true;
    }
    if (!any) {
        FailAt(ora::MissingOrInvalidOption);
    }
    return mv;
}

TStatementPtr TSqlParser::ParseMViewLog(bool create)
{
    auto log = std::make_unique<TMViewLogStmt>();
    log->Create = create;
    ExpectWord("ON");
    log->Master = ParseObjectName();
    bool any = false;
    while (!AtEnd() && !IsOp(";")) {
        any = true;
        if (IsWord(create ? "WITH" : "ADD")) {
            log->WithOffset = Current().Offset;
            Advance();
            do {
                if (IsOp("(")) {
                    for (const TIdent &c : ParseIdentList()) {
                        log->Columns.push_back(c);
                    }
                } else if (IsWord("OBJECT") && IsWord("ID", 1)) {
                    Advance();
                    Advance();
                    log->ObjectId = true;
                } else if (IsWord("PRIMARY") && IsWord("KEY", 1)) {
                    Advance();
                    Advance();
                    log->PrimaryKey = true;
                } else if (AcceptWord("ROWID")) {
                    log->Rowid = true;
                } else if (AcceptWord("SEQUENCE")) {
                    log->Sequence = true;
                } else if (IsWord("COMMIT") && IsWord("SCN", 1)) {
                    Advance();
                    Advance();
                } else {
                    FailAt(ora::MissingKeyword);
                }
                if (IsOp("(")) {
                    for (const TIdent &c : ParseIdentList()) {
                        log->Columns.push_back(c);
                    }
                }
            } while (AcceptOp(","));
        } else if (IsWord("INCLUDING") || IsWord("EXCLUDING")) {
            log->NewValues = IsWord("INCLUDING");
            Advance();
            ExpectWord("NEW");
            ExpectWord("VALUES");
        } else if (AcceptWord("PURGE")) {
            // PURGE IMMEDIATE [SYNCHRONOUS | ASYNCHRONOUS] | START WITH .. NEXT ..: accepted,
            // logs are never filled here
            while (!AtEnd() && !IsOp(";") && !IsWord("INCLUDING") && !IsWord("EXCLUDING") && !IsWord("WITH")) {
                Advance();
            }
        } else {
            TPhysicalProperties physical;
            if (!ParsePhysicalClause(physical, true)) {
                FailAt(create ? ora::NotProperlyEnded : ora::MissingOrInvalidOption);
            }
            for (const TPhysicalClause &c : physical.Clauses) {
                const QString k = c.Keyword;
                if (k == QLatin1String("TABLESPACE")) {
                    log->Tablespace = physical.Tablespace;
                } else if (k == QLatin1String("CACHE") || k == QLatin1String("NOCACHE")) {
                    log->Cache = k == QLatin1String("CACHE");
                } else if (k == QLatin1String("LOGGING") || k == QLatin1String("NOLOGGING")) {
                    log->Logging = k == QLatin1String("LOGGING");
                } else if (k == QLatin1String("PARALLEL") || k == QLatin1String("NOPARALLEL")) {
                    log->Degree = MvpDegreeOfClause(c);
                }
            }
        }
    }
    if (!create && !any) {
        FailAt(ora::MissingOrInvalidOption);
    }
    return log;
}

TStatementPtr TSqlParser::ParseCluster(bool create)
{
    auto cl = std::make_unique<TClusterStmt>();
    cl->Create = create;
    cl->Name = ParseObjectName();
    if (create) {
        ExpectOp("(");
        do {
            TColumnDef column;
            column.Offset = Current().Offset;
            column.Name = ParseIdentifier();
            column.Type = ParseTypeSpec();
            AcceptWord("SORT");
            column.Length = PrevEnd() - column.Offset;
            cl->Columns.push_back(std::move(column));
        } while (AcceptOp(","));
        ExpectOp(")");
    }
    bool any = false;
    auto number = [&]() {
        if (Current().Kind != TTokenKind::tkNumber) {
            FailAt(ora::MissingOrInvalidOption);
        }
        const int value = Current().Text.toInt();
        Advance();
        return value;
    };
    while (!AtEnd() && !IsOp(";")) {
        any = true;
        if (AcceptWord("SIZE")) {
            cl->Size = ParseSizeText();
        } else if (create && AcceptWord("INDEX")) {
            cl->HashKeys.clear();
        } else if (create && IsWord("SINGLE") && IsWord("TABLE", 1)) {
            Advance();
            Advance();
            cl->SingleTable = true;
        } else if (create && AcceptWord("HASHKEYS")) {
            cl->HashKeys = ParseSignedNumberText();
        } else if (create && IsWord("HASH") && IsWord("IS", 1)) {
            Advance();
            Advance();
            const int from = Current().Offset;
            ParseExpr();
            cl->HashIs = SourceText(from, PrevEnd());
        } else if (AcceptWord("PCTFREE")) {
            cl->PctFree = number();
        } else if (AcceptWord("PCTUSED")) {
            cl->PctUsed = number();
        } else if (AcceptWord("INITRANS")) {
            cl->IniTrans = number();
        } else if (!create && IsWord("DEALLOCATE") && IsWord("UNUSED", 1)) {
            Advance();
            Advance();
            if (AcceptWord("KEEP")) {
                ParseSizeText();
            }
        } else if (!create && IsWord("ALLOCATE") && IsWord("EXTENT", 1)) {
            Advance();
            Advance();
            if (IsOp("(")) {
                SkipBalanced();
            }
        } else {
            TPhysicalProperties physical;
            if (!ParsePhysicalClause(physical, true)) {
                FailAt(create ? ora::NotProperlyEnded : ora::MissingOrInvalidOption);
            }
            for (const TPhysicalClause &c : physical.Clauses) {
                const QString k = c.Keyword;
                if (k == QLatin1String("TABLESPACE")) {
                    if (!create) {
                        Fail(ora::MissingOrInvalidOption, c.Offset);
                    }
                    cl->Tablespace = physical.Tablespace;
                } else if (k == QLatin1String("CACHE") || k == QLatin1String("NOCACHE")) {
                    cl->Cache = k == QLatin1String("CACHE");
                } else if (k == QLatin1String("PARALLEL") || k == QLatin1String("NOPARALLEL")) {
                    cl->Degree = MvpDegreeOfClause(c);
                }
            }
        }
    }
    if (!create && !any) {
        FailAt(ora::MissingOrInvalidOption);
    }
    return cl;
}

} // namespace engine
