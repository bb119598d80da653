// DML and transaction/session control statements.

#include "engine/sql/Parser.h"

#include "engine/sql/ParserUtil.h"

namespace engine {

namespace {

TExprPtr SqlDmlValue(TSqlParser &p);

// ( value, value, ... ): Oracle reports a missing comma between values as ORA-00917
TExprList SqlDmlValueList(TSqlParser &p)
{
    TExprList list;
    p.ExpectOp("(");
    while (true) {
        list.push_back(SqlDmlValue(p));
        if (p.AcceptOp(",")) {
            continue;
        }
        if (!p.IsOp(")") && !p.AtEnd()) {
            p.FailAt(ora::MissingComma);
        }
        break;
    }
    p.ExpectOp(")");
    return list;
}

TExprPtr SqlDmlValue(TSqlParser &p)
{
    if (p.IsWord("DEFAULT")) {
        auto d = std::make_unique<TDefaultExpr>();
        d->Offset = p.Current().Offset;
        d->Length = p.Current().Length;
        p.Advance();
        return d;
    }
    return p.ParseExpr();
}

}  // namespace

TQualifiedName TSqlParser::ParseQualifiedName()
{
    TQualifiedName name;
    name.Offset = Current().Offset;
    if (Current().Kind == TTokenKind::tkBind) {
        // a bind names no column (INSERT INTO t (:c), UPDATE t SET :c = ..)
        FailAt(ora::InvalidColumnSpec);
    }
    name.Parts.push_back(ParseIdentifier());
    while (IsOp(".")) {
        Advance();
        if (!Current().IsIdent() || name.Parts.size() >= 3) {
            FailAt(ora::InvalidColumnSpec);
        }
        name.Parts.push_back(SqlIdentFromToken(Current()));
        Advance();
    }
    name.Length = PrevEnd() - name.Offset;
    return name;
}

std::vector<TQualifiedName> TSqlParser::ParseColumnNameList()
{
    std::vector<TQualifiedName> list;
    ExpectOp("(");
    list.push_back(ParseQualifiedName());
    while (AcceptOp(",")) {
        list.push_back(ParseQualifiedName());
    }
    ExpectOp(")");
    return list;
}

TTableRefPtr TSqlParser::ParseDmlTarget()
{
    const int start = Current().Offset;
    if (IsOp("(")) {
        auto d = std::make_unique<TDerivedTableRef>();
        d->Query = ParseSubqueryInParens();
        d->Alias = ParseOptionalAlias(false);
        d->Offset = start;
        d->Length = PrevEnd() - start;
        return d;
    }
    auto t = std::make_unique<TTableNameRef>();
    t->Name = ParseObjectName();
    t->Partition = ParsePartitionExtension();
    t->Alias = ParseOptionalAlias(false);
    t->Offset = start;
    t->Length = PrevEnd() - start;
    return t;
}

std::unique_ptr<TReturningClause> TSqlParser::ParseReturning()
{
    if (!IsWord("RETURNING") && !IsWord("RETURN")) {
        return nullptr;
    }
    auto r = std::make_unique<TReturningClause>();
    r->Offset = Current().Offset;
    Advance();
    r->Exprs.push_back(ParseExpr());
    while (AcceptOp(",")) {
        r->Exprs.push_back(ParseExpr());
    }
    if (IsWord("BULK")) {
        Advance();
        ExpectWord("COLLECT");
        r->BulkCollect = true;
    }
    if (!AcceptWord("INTO")) {
        FailAt(ora::MissingInto);
    }
    r->Into.push_back(ParseExpr());
    while (AcceptOp(",")) {
        r->Into.push_back(ParseExpr());
    }
    r->Length = PrevEnd() - r->Offset;
    return r;
}

std::unique_ptr<TLogErrorsClause> TSqlParser::ParseLogErrors()
{
    if (!IsWord("LOG") || !IsWord("ERRORS", 1)) {
        return nullptr;
    }
    auto l = std::make_unique<TLogErrorsClause>();
    l->Offset = Current().Offset;
    Advance();
    Advance();
    if (AcceptWord("INTO")) {
        l->Into = ParseObjectName();
    }
    if (IsOp("(")) {
        Advance();
        l->Tag = ParseExpr();
        ExpectOp(")");
    }
    if (AcceptWord("REJECT")) {
        ExpectWord("LIMIT");
        if (!AcceptWord("UNLIMITED")) {
            l->Limit = ParseUnary();
        } else {
            l->Unlimited = true;
        }
    }
    return l;
}

TStatementPtr TSqlParser::ParseInsert()
{
    Advance();  // INSERT
    if (IsWord("ALL") || IsWord("FIRST")) {
        auto m = std::make_unique<TMultiInsertStmt>();
        m->First = IsWord("FIRST");
        Advance();
        auto parseTarget = [&]() {
            TInsertTarget target;
            target.Offset = Current().Offset;
            ExpectWord("INTO");
            target.Table = ParseDmlTarget();
            if (IsOp("(")) {
                target.Columns = ParseColumnNameList();
            }
            if (AcceptWord("VALUES")) {
                target.HasValues = true;
                target.Values = SqlDmlValueList(*this);
            }
            target.Length = PrevEnd() - target.Offset;
            target.LogErrors = ParseLogErrors();
            return target;
        };
        if (IsWord("INTO")) {
            TInsertWhen clause;
            while (IsWord("INTO")) {
                clause.Targets.push_back(parseTarget());
            }
            m->Clauses.push_back(std::move(clause));
        } else {
            m->Conditional = true;
            if (!IsWord("WHEN")) {
                FailAt(ora::MissingInto);
            }
            while (AcceptWord("WHEN")) {
                TInsertWhen clause;
                clause.Condition = ParseExpr();
                ExpectWord("THEN");
                do {
                    clause.Targets.push_back(parseTarget());
                } while (IsWord("INTO"));
                m->Clauses.push_back(std::move(clause));
            }
            if (AcceptWord("ELSE")) {
                TInsertWhen clause;
                clause.IsElse = true;
                do {
                    clause.Targets.push_back(parseTarget());
                } while (IsWord("INTO"));
                m->Clauses.push_back(std::move(clause));
            }
        }
        if (!LooksLikeQueryStart()) {
            FailAt(ora::MissingSelect);
        }
        m->Query = ParseQuery();
        return m;
    }
    auto ins = std::make_unique<TInsertStmt>();
    if (!AcceptWord("INTO")) {
        FailAt(ora::MissingInto);
    }
    ins->Table = ParseDmlTarget();
    if (IsOp("(") && !LooksLikeQueryStart(0)) {
        ins->Columns = ParseColumnNameList();
    }
    if (AcceptWord("VALUES")) {
        ins->Values.push_back(SqlDmlValueList(*this));
    } else if (LooksLikeQueryStart()) {
        ins->Query = ParseQuery();
    } else {
        FailAt(ora::MissingValues);
    }
    ins->Returning = ParseReturning();
    ins->LogErrors = ParseLogErrors();
    return ins;
}

std::vector<TSetClause> TSqlParser::ParseSetClauses()
{
    ExpectWord("SET");
    std::vector<TSetClause> sets;
    do {
        TSetClause s;
        s.Offset = Current().Offset;
        if (IsOp("(")) {
            s.Columns = ParseColumnNameList();
            s.RowForm = true;
            ExpectOp("=");
            if (!IsOp("(") || !LooksLikeQueryStart(1)) {
                FailAt(ora::MissingSelect);
            }
            auto sub = std::make_unique<TSubqueryExpr>();
            sub->Offset = Current().Offset;
            sub->Query = ParseSubqueryInParens();
            sub->Length = PrevEnd() - sub->Offset;
            s.Value = std::move(sub);
        } else if (IsWord("VALUE") && Peek(1).IsOp("(") && Peek(2).IsIdent() && Peek(3).IsOp(")")) {
            // VALUE(alias) = object: the whole row of an object table
            Advance();
            Advance();
            s.Columns.push_back(ParseQualifiedName());
            ExpectOp(")");
            s.ObjectValue = true;
            ExpectOp("=");
            s.Value = SqlDmlValue(*this);
        } else {
            s.Columns.push_back(ParseQualifiedName());
            ExpectOp("=");
            s.Value = SqlDmlValue(*this);
        }
        s.Length = PrevEnd() - s.Offset;
        sets.push_back(std::move(s));
    } while (AcceptOp(","));
    return sets;
}

TStatementPtr TSqlParser::ParseUpdate()
{
    Advance();  // UPDATE
    auto upd = std::make_unique<TUpdateStmt>();
    upd->Table = ParseDmlTarget();
    upd->Sets = ParseSetClauses();
    if (AcceptWord("WHERE")) {
        upd->Where = ParseExpr();
    }
    upd->Returning = ParseReturning();
    upd->LogErrors = ParseLogErrors();
    return upd;
}

TStatementPtr TSqlParser::ParseDelete()
{
    Advance();  // DELETE
    auto del = std::make_unique<TDeleteStmt>();
    AcceptWord("FROM");
    del->Table = ParseDmlTarget();
    if (AcceptWord("WHERE")) {
        del->Where = ParseExpr();
    }
    del->Returning = ParseReturning();
    del->LogErrors = ParseLogErrors();
    return del;
}

TStatementPtr TSqlParser::ParseMerge()
{
    Advance();  // MERGE
    auto m = std::make_unique<TMergeStmt>();
    if (!AcceptWord("INTO")) {
        FailAt(ora::MissingInto);
    }
    m->Target = ParseDmlTarget();
    ExpectWord("USING");
    m->Source = ParseTableReference();
    ExpectWord("ON");
    if (!IsOp("(")) {
        FailAt(ora::MissingLeftParen);
    }
    m->On = ParseExpr();
    while (IsWord("WHEN")) {
        Advance();
        if (AcceptWord("MATCHED")) {
            if (m->WhenMatched) {
                FailAt(ora::MissingKeyword);
            }
            ExpectWord("THEN");
            ExpectWord("UPDATE");
            m->WhenMatched = std::make_unique<TMergeUpdate>();
            m->WhenMatched->Sets = ParseSetClauses();
            if (AcceptWord("WHERE")) {
                m->WhenMatched->Where = ParseExpr();
            }
            if (AcceptWord("DELETE")) {
                ExpectWord("WHERE");
                m->WhenMatched->DeleteWhere = ParseExpr();
            }
        } else {
            ExpectWord("NOT");
            ExpectWord("MATCHED");
            if (m->WhenNotMatched) {
                FailAt(ora::MissingKeyword);
            }
            ExpectWord("THEN");
            ExpectWord("INSERT");
            m->WhenNotMatched = std::make_unique<TMergeInsert>();
            if (IsOp("(")) {
                m->WhenNotMatched->Columns = ParseColumnNameList();
            }
            if (!AcceptWord("VALUES")) {
                FailAt(ora::MissingValues);
            }
            m->WhenNotMatched->Values = SqlDmlValueList(*this);
            if (AcceptWord("WHERE")) {
                m->WhenNotMatched->Where = ParseExpr();
            }
        }
    }
    if (!m->WhenMatched && !m->WhenNotMatched) {
        FailAt(ora::MissingKeyword);
    }
    m->LogErrors = ParseLogErrors();
    return m;
}

TStatementPtr TSqlParser::ParseLockTable()
{
    Advance();  // LOCK
    ExpectWord("TABLE");
    auto lock = std::make_unique<TLockTableStmt>();
    do {
        lock->Tables.push_back(ParseObjectName());
        lock->Partitions.push_back(ParsePartitionExtension());
    } while (AcceptOp(","));
    ExpectWord("IN");
    QStringList words;
    while (Current().Kind == TTokenKind::tkIdentifier && !IsWord("MODE")) {
        words << Current().Text;
        Advance();
    }
    lock->Mode = words.join(QLatin1Char(' '));
    static const char *const modes[] = {"ROW SHARE", "ROW EXCLUSIVE", "SHARE UPDATE", "SHARE",
                                        "SHARE ROW EXCLUSIVE", "EXCLUSIVE"};
    bool known = false;
    for (const char *m : modes) {
        known = known || lock->Mode == QLatin1String(m);
    }
    if (!known) {
        FailAt(ora::MissingKeyword);
    }
    ExpectWord("MODE");
    if (AcceptWord("NOWAIT")) {
        lock->Wait = TLockWait::lwNowait;
    } else if (AcceptWord("WAIT")) {
        lock->Wait = TLockWait::lwWait;
        lock->WaitSeconds = ParseConcat();
    }
    return lock;
}

// ---------------------------------------------------------------------------------------------
// Transaction and session control

TStatementPtr TSqlParser::ParseCommit()
{
    Advance();  // COMMIT
    auto c = std::make_unique<TCommitStmt>();
    AcceptWord("WORK");
    if (AcceptWord("COMMENT")) {
        if (Current().Kind != TTokenKind::tkString) {
            FailAt(ora::StringLiteralRequired);
        }
        c->Comment = Current().Text;
        Advance();
    }
    if (AcceptWord("WRITE")) {
        while (IsWord("WAIT") || IsWord("NOWAIT") || IsWord("IMMEDIATE") || IsWord("BATCH")) {
            Advance();
        }
    }
    if (AcceptWord("FORCE")) {
        // FORCE 'transaction id' [, scn]: accepted, nothing to force here
        if (Current().Kind == TTokenKind::tkString) {
            Advance();
        }
        if (AcceptOp(",")) {
            ParseConcat();
        }
    }
    return c;
}

TStatementPtr TSqlParser::ParseRollback()
{
    Advance();  // ROLLBACK
    auto r = std::make_unique<TRollbackStmt>();
    AcceptWord("WORK");
    if (AcceptWord("TO")) {
        AcceptWord("SAVEPOINT");
        r->Savepoint = ParseIdentifier();
    } else if (AcceptWord("FORCE")) {
        if (Current().Kind == TTokenKind::tkString) {
            Advance();
        }
    }
    return r;
}

TStatementPtr TSqlParser::ParseSavepoint()
{
    Advance();  // SAVEPOINT
    auto s = std::make_unique<TSavepointStmt>();
    s->Name = ParseIdentifier();
    return s;
}

TStatementPtr TSqlParser::ParseSet()
{
    Advance();  // SET
    if (AcceptWord("ROLE")) {
        auto role = std::make_unique<TSetRoleStmt>();
        if (AcceptWord("NONE")) {
            role->None = true;
            return role;
        }
        const bool all = AcceptWord("ALL");
        role->All = all;
        if (all && !AcceptWord("EXCEPT")) {
            return role;
        }
        do {
            // role names may be reserved words (SET ROLE ALL EXCEPT CONNECT)
            if (Current().IsIdent()) {
                role->Roles.push_back(SqlIdentFromToken(Current()));
                Advance();
            } else {
                role->Roles.push_back(ParseIdentifier());
            }
            role->Passwords.emplace_back();
            if (!all && AcceptWord("IDENTIFIED")) {
                ExpectWord("BY");
                // the password keeps its case, as in CREATE ROLE .. IDENTIFIED BY
                const TToken &t = Current();
                if (!t.IsIdent() && t.Kind != TTokenKind::tkNumber) {
                    FailAt(ora::MissingOrInvalidOption);
                }
                role->Passwords.back() = t.Kind == TTokenKind::tkQuotedIdentifier ? t.Text : SourceText(t.Offset, t.End());
                Advance();
            }
        } while (AcceptOp(","));
        return role;
    }
    if (AcceptWord("CONSTRAINTS") || AcceptWord("CONSTRAINT")) {
        auto sc = std::make_unique<TSetConstraintsStmt>();
        if (AcceptWord("ALL")) {
            sc->All = true;
        } else {
            do {
                sc->Names.push_back(ParseObjectName());
            } while (AcceptOp(","));
        }
        if (AcceptWord("DEFERRED")) {
            sc->Deferred = true;
        } else if (!AcceptWord("IMMEDIATE")) {
            FailAt(ora::MissingKeyword);
        }
        return sc;
    }
    if (!AcceptWord("TRANSACTION")) {
        FailAt(ora::InvalidSqlStatement);
    }
    auto st = std::make_unique<TSetTransactionStmt>();
    const int start = Current().Offset;
    while (!AtEnd() && !IsOp(";")) {
        if (IsWord("READ") && IsWord("ONLY", 1)) {
            st->ReadOnly = true;
            Advance();
        } else if (IsWord("READ") && IsWord("WRITE", 1)) {
            st->ReadWrite = true;
            Advance();
        } else if (IsWord("ISOLATION") && IsWord("LEVEL", 1)) {
            Advance();
            Advance();
            if (AcceptWord("SERIALIZABLE")) {
                st->IsolationLevel = QStringLiteral("SERIALIZABLE");
            } else {
                ExpectWord("READ");
                ExpectWord("COMMITTED");
                st->IsolationLevel = QStringLiteral("READ COMMITTED");
            }
            continue;
        } else if (IsWord("NAME") && Peek(1).Kind == TTokenKind::tkString) {
            Advance();
            st->Name = Current().Text;
        }
        Advance();
    }
    st->Text = SourceText(start, PrevEnd());
    return st;
}

TStatementPtr TSqlParser::ParseAlterSession(int start)
{
    Q_UNUSED(start);
    auto s = std::make_unique<TAlterSessionStmt>();
    if (!AcceptWord("SET")) {
        const int from = Current().Offset;
        if (AtEnd()) {
            FailAt(ora::UnexpectedEnd);
        }
        while (!AtEnd() && !IsOp(";")) {
            Advance();
        }
        s->OtherClause = SourceText(from, PrevEnd());
        return s;
    }
    do {
        TSessionParameter p;
        p.Offset = Current().Offset;
        if (AtEnd()) {
            FailAt(ora::UnexpectedEnd);
        }
        if (!Current().IsIdent()) {
            FailAt(ora::MissingOrInvalidOption);
        }
        p.Name = Current().Text;
        Advance();
        if (p.Name.compare(QLatin1String("ROW"), Qt::CaseInsensitive) == 0 && IsWord("ARCHIVAL") && IsWord("VISIBILITY", 1)) {
            // ROW ARCHIVAL VISIBILITY = ACTIVE | ALL: a name of three words
            Advance();
            Advance();
            p.Name = QStringLiteral("ROW ARCHIVAL VISIBILITY");
        }
        // "_x" hidden parameters and dotted events are rare; names are single words here.
        // EVENTS takes its string with or without "=".
        if (!(p.Name.compare(QLatin1String("EVENTS"), Qt::CaseInsensitive) == 0 && Current().Kind == TTokenKind::tkString)) {
            ExpectOp("=");
        }
        const TToken &v = Current();
        if (v.Kind == TTokenKind::tkString) {
            p.Value = v.Text;
            p.ValueQuoted = true;
            Advance();
        } else if (v.Kind == TTokenKind::tkIdentifier || v.Kind == TTokenKind::tkQuotedIdentifier ||
                   v.Kind == TTokenKind::tkNumber) {
            p.Value = v.Text;
            // a quoted name keeps its letter case (CURRENT_SCHEMA = "MixedCase")
            p.ValueQuoted = v.Kind == TTokenKind::tkQuotedIdentifier;
            Advance();
        } else if (v.IsOp("-") || v.IsOp("+")) {
            const int from = v.Offset;
            Advance();
            if (Current().Kind != TTokenKind::tkNumber) {
                FailAt(ora::MissingOrInvalidOption);
            }
            Advance();
            p.Value = SourceText(from, PrevEnd());
        } else if (v.IsOp("(")) {
            const int from = v.Offset;
            SkipBalanced();
            p.Value = SourceText(from, PrevEnd());
        } else {
            if (v.Kind == TTokenKind::tkEnd) {
                FailAt(ora::UnexpectedEnd);
            }
            FailAt(ora::MissingOrInvalidOption);
        }
        p.Length = PrevEnd() - p.Offset;
        s->Parameters.push_back(std::move(p));
    } while (Current().IsIdent());
    return s;
}

TStatementPtr TSqlParser::ParseExplain()
{
    Advance();  // EXPLAIN
    ExpectWord("PLAN");
    auto e = std::make_unique<TExplainPlanStmt>();
    if (AcceptWord("SET")) {
        ExpectWord("STATEMENT_ID");
        ExpectOp("=");
        if (Current().Kind != TTokenKind::tkString) {
            FailAt(ora::StringLiteralRequired);
        }
        e->StatementId = Current().Text;
        Advance();
    }
    if (AcceptWord("INTO")) {
        e->Into = ParseObjectName();
    }
    ExpectWord("FOR");
    e->StatementOffset = Current().Offset;
    if (!(IsWord("SELECT") || IsWord("WITH") || IsOp("(") || IsWord("INSERT") ||
          IsWord("UPDATE") || IsWord("DELETE") || IsWord("MERGE") || IsWord("CREATE") ||
          IsWord("ALTER"))) {
        FailAt(ora::InvalidSqlStatement);
    }
    e->Statement = ParseStatementBody();
    e->StatementText = SourceText(e->StatementOffset, PrevEnd());
    return e;
}

TStatementPtr TSqlParser::ParseCall()
{
    Advance();  // CALL
    auto c = std::make_unique<TCallStmt>();
    if (!Current().IsIdent()) {
        FailAt(ora::InvalidSqlStatement);
    }
    const int start = Current().Offset;
    TExprPtr e = ParseExpr();
    if (auto *call = e->As<TFunctionCallExpr>()) {
        Q_UNUSED(call);
        c->Call.reset(static_cast<TFunctionCallExpr *>(e.release()));
    } else {
        // CALL requires parentheses, even for a call without arguments
        Fail(ora::MissingLeftParen, start + e->Length);
    }
    if (AcceptWord("INTO")) {
        if (Current().Kind != TTokenKind::tkBind) {
            FailAt(ora::MissingExpression);
        }
        c->Into = ParseExpr();
    }
    return c;
}

}  // namespace engine
