// DDL of tables: CREATE TABLE with its columns, constraints, physical clauses and partitioning,
// and ALTER TABLE. The other DDL statements are in ParserDdl.cpp.

#include "engine/sql/Parser.h"

#include "engine/sql/ParserUtil.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// CREATE TABLE

TStatementPtr TSqlParser::ParseCreateTable(int start, bool globalTemporary, bool privateTemporary)
{
    Q_UNUSED(start);
    auto ct = std::make_unique<TCreateTableStmt>();
    ct->GlobalTemporary = globalTemporary;
    ct->Private = privateTemporary;
    ct->Name = ParseObjectName();
    if (IsWord("SHARING") && Peek(1).IsOp("=")) {
        Advance();
        Advance();
        Advance();
    }
    if (IsWord("OF")) {
        // an object table: OF [schema.]type [[NOT] SUBSTITUTABLE AT ALL LEVELS]
        Advance();
        ct->OfType = ParseObjectName();
        if (IsWord("NOT") && IsWord("SUBSTITUTABLE", 1)) {
            Advance();
        }
        if (AcceptWord("SUBSTITUTABLE")) {
            ExpectWord("AT");
            ExpectWord("ALL");
            ExpectWord("LEVELS");
        }
        if (IsOp("(")) {
            ParseRelationalProperties(*ct);
        }
        if (IsWord("OBJECT") && IsWord("IDENTIFIER", 1)) {
            Advance();
            Advance();
            ExpectWord("IS");
            if (AcceptWord("SYSTEM")) {
                ExpectWord("GENERATED");
            } else {
                ExpectWord("PRIMARY");
                ExpectWord("KEY");
            }
        }
        ParsePhysicalProperties(ct->Physical, true);
        return ct;
    }
    const bool columns = IsOp("(");
    if (columns) {
        ParseRelationalProperties(*ct);
    } else if (!Current().IsIdent() || IsWord("ON")) {
        FailAt(ora::MissingLeftParen);
    }
    if (IsWord("ON") && IsWord("COMMIT", 1)) {
        Advance();
        Advance();
        if (AcceptWord("DELETE")) {
            ct->OnCommit = TOnCommit::ocDeleteRows;
        } else {
            ExpectWord("PRESERVE");
            ct->OnCommit = TOnCommit::ocPreserveRows;
        }
        if (!AcceptWord("ROWS")) {
            ExpectWord("DEFINITION");
        }
    }
    ParsePhysicalProperties(ct->Physical, true);
    while ((IsWord("ENABLE") || IsWord("DISABLE")) && !IsWord("ROW", 1) && !IsWord("TABLE", 1) && !IsWord("ALL", 1)) {
        ParseTableConstraintState(*ct);
        ParsePhysicalProperties(ct->Physical, true);
    }
    if (!columns && !IsWord("AS")) {
        // Without a column list the table is made from a query (the physical clauses come first).
        FailAt(ora::MissingLeftParen);
    }
    if (AcceptWord("AS")) {
        const int qs = Current().Offset;
        if (!LooksLikeQueryStart()) {
            FailAt(ora::MissingSelect);
        }
        ct->AsQuery = ParseQuery();
        ct->AsQueryText = SourceText(qs, PrevEnd());
    }
    return ct;
}

// ENABLE | DISABLE [VALIDATE | NOVALIDATE] {PRIMARY KEY | UNIQUE (cols) | CONSTRAINT name}
// [USING INDEX ..] [EXCEPTIONS INTO t] [CASCADE] [KEEP | DROP INDEX] after the table's
// properties: the state of a key or constraint the column list declared, which takes it on.
void TSqlParser::ParseTableConstraintState(TCreateTableStmt &stmt)
{
    const int start = Current().Offset;
    const bool enable = IsWord("ENABLE");
    TConstraintDef state;
    state.Enabled = enable;
    Advance();
    if (AcceptWord("VALIDATE")) {
        state.Validated = true;
    } else if (AcceptWord("NOVALIDATE")) {
        state.Validated = false;
    }
    std::optional<TIdent> name;
    std::optional<TConstraintKind> kind;
    std::vector<TIdent> keyColumns;
    if (AcceptWord("CONSTRAINT")) {
        name = ParseIdentifier();
    } else if (IsWord("PRIMARY")) {
        Advance();
        ExpectWord("KEY");
        kind = TConstraintKind::ckPrimaryKey;
    } else if (AcceptWord("UNIQUE")) {
        kind = TConstraintKind::ckUnique;
        keyColumns = ParseIdentList();
    } else {
        FailAt(ora::MissingKeyword);
    }
    ParseConstraintState(state, true);
    AcceptWord("CASCADE");
    if ((IsWord("KEEP") || IsWord("DROP")) && IsWord("INDEX", 1)) {
        Advance();
        Advance();
    }
    const auto sameColumns = [](const std::vector<TIdent> &a, const std::vector<TIdent> &b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i].Name != b[i].Name) {
                return false;
            }
        }
        return true;
    };
    TConstraintDef *target = nullptr;
    const auto consider = [&](TConstraintDef &k, const TIdent *column) {
        if (target) {
            return;
        }
        if (name) {
            if (!k.Name.IsEmpty() && k.Name.Name == name->Name) {
                target = &k;
            }
        } else if (k.Kind == *kind) {
            if (*kind == TConstraintKind::ckPrimaryKey) {
                target = &k;
            } else if (column ? keyColumns.size() == 1 && keyColumns[0].Name == column->Name
                              : sameColumns(k.Columns, keyColumns)) {
                target = &k;
            }
        }
    };
    for (TColumnDef &column : stmt.Columns) {
        for (TConstraintDef &k : column.Constraints) {
            consider(k, &column.Name);
        }
    }
    for (TConstraintDef &k : stmt.Constraints) {
        consider(k, nullptr);
    }
    if (!target) {
        const QString verb = enable ? QStringLiteral("enable") : QStringLiteral("disable");
        if (name) {
            Fail(enable ? 2430 : 2431, start,
                 QStringLiteral("cannot %1 constraint (%2) - no such constraint").arg(verb, name->Name));
        }
        if (*kind == TConstraintKind::ckPrimaryKey) {
            Fail(enable ? 2432 : 2433, start,
                 QStringLiteral("cannot %1 primary key - primary key not defined for table").arg(verb));
        }
        QStringList names;
        for (const TIdent &c : keyColumns) {
            names << c.Name;
        }
        Fail(enable ? 2434 : 2435, start,
             QStringLiteral("cannot %1 unique(%2) - unique key not defined for table").arg(verb, names.join(QStringLiteral(", "))));
    }
    target->Enabled = state.Enabled;
    if (state.Validated) {
        target->Validated = state.Validated;
    }
    if (state.Deferrable) {
        target->Deferrable = state.Deferrable;
    }
    if (state.InitiallyDeferred) {
        target->InitiallyDeferred = state.InitiallyDeferred;
    }
    if (state.Rely) {
        target->Rely = state.Rely;
    }
    if (!state.UsingIndex.isEmpty()) {
        target->UsingIndex = state.UsingIndex;
    }
    if (state.ExceptionsInto) {
        target->ExceptionsInto = state.ExceptionsInto;
    }
}

void TSqlParser::ParseRelationalProperties(TCreateTableStmt &stmt)
{
    ExpectOp("(");
    do {
        if (IsWord("SUPPLEMENTAL") && IsWord("LOG", 1)) {
            // Supplemental logging feeds redo-log readers, which this database has none of:
            // SUPPLEMENTAL LOG DATA (..) COLUMNS or SUPPLEMENTAL LOG GROUP g (cols) [ALWAYS].
            Advance();
            Advance();
            if (AcceptWord("DATA")) {
                if (IsOp("(")) {
                    SkipBalanced();
                }
                ExpectWord("COLUMNS");
            } else {
                ExpectWord("GROUP");
                ParseIdentifier();
                if (!IsOp("(")) {
                    FailAt(ora::MissingLeftParen);
                }
                SkipBalanced();
                AcceptWord("ALWAYS");
            }
        } else if (IsOutOfLineConstraintStart()) {
            stmt.Constraints.push_back(ParseOutOfLineConstraint());
        } else {
            stmt.Columns.push_back(ParseColumnDef(false));
        }
        if (!IsOp(",") && !IsOp(")")) {
            if (AtEnd()) {
                FailAt(ora::MissingRightParen);
            }
            FailAt(ora::MissingRightParen);
        }
    } while (AcceptOp(","));
    ExpectOp(")");
}

bool TSqlParser::IsOutOfLineConstraintStart() const
{
    // CONSTRAINT is no reserved word: "constraint varchar2(128)" declares a column of that name
    // (the exceptions table of constraint checks has one), "constraint c check (..)" a constraint.
    if (IsWord("CONSTRAINT")) {
        return !(Peek(1).Kind == TTokenKind::tkIdentifier && (IsOp("(", 2) || IsOp(",", 2) || IsOp(")", 2)));
    }
    return (IsWord("PRIMARY") && IsWord("KEY", 1)) ||
           (IsWord("SCOPE") && IsWord("FOR", 1)) || (IsWord("REF") && IsOp("(", 1)) ||
           (IsWord("FOREIGN") && IsWord("KEY", 1)) || (IsWord("UNIQUE") && IsOp("(", 1)) ||
           (IsWord("CHECK") && IsOp("(", 1));
}

namespace {

bool SqlDdlStartsColumnAttribute(const TSqlParser &p)
{
    return SqlDdlWordIn(p.Current(), {"DEFAULT", "CONSTRAINT", "NOT", "NULL", "PRIMARY", "UNIQUE",
                                      "CHECK", "REFERENCES", "GENERATED", "ENABLE", "DISABLE",
                                      "INVISIBLE", "VISIBLE", "SORT", "AS", "COLLATE", "ENCRYPT",
                                      "DECRYPT", "DROP", "SCOPE", "WITH"});
}

}  // namespace

TColumnDef TSqlParser::ParseColumnDef(bool forModify)
{
    TColumnDef col;
    col.Offset = Current().Offset;
    col.Name = ParseIdentifier();
    if (!IsOp(",") && !IsOp(")") && !AtEnd() && !SqlDdlStartsColumnAttribute(*this)) {
        col.Type = ParseTypeSpec();
        CheckTypeLength(*col.Type);
    }
    ParseColumnAttributes(col, forModify);
    col.Length = PrevEnd() - col.Offset;
    return col;
}

void TSqlParser::ParseColumnAttributes(TColumnDef &col, bool forModify)
{
    while (true) {
        if (AcceptWord("SORT")) {
            continue;
        }
        if (AcceptWord("VISIBLE")) {
            col.Visible = true;
            continue;
        }
        if (AcceptWord("INVISIBLE")) {
            col.Invisible = true;
            continue;
        }
        if (IsWord("COLLATE")) {
            Advance();
            col.Collation = ParseIdentifier();
            continue;
        }
        if (IsWord("DEFAULT")) {
            Advance();
            if (IsWord("ON") && IsWord("NULL", 1)) {
                Advance();
                Advance();
                col.DefaultOnNull = true;
            }
            const int ds = Current().Offset;
            col.HasDefault = true;
            col.Default = ParseExpr();
            col.DefaultText = SourceText(ds, PrevEnd());
            continue;
        }
        if (IsWord("GENERATED") || (IsWord("AS") && Peek(1).IsOp("("))) {
            if (AcceptWord("GENERATED")) {
                if (AcceptWord("ALWAYS")) {
                    col.Identity = TIdentityKind::ikAlways;
                } else if (AcceptWord("BY")) {
                    ExpectWord("DEFAULT");
                    col.Identity = TIdentityKind::ikByDefault;
                    if (IsWord("ON") && IsWord("NULL", 1)) {
                        Advance();
                        Advance();
                        col.IdentityOnNull = true;
                    }
                } else {
                    col.Identity = TIdentityKind::ikAlways;
                }
            }
            ExpectWord("AS");
            if (IsOp("(")) {
                // a virtual column
                col.Identity = TIdentityKind::ikNone;
                Advance();
                const int vs = Current().Offset;
                col.VirtualExpr = ParseExpr();
                col.VirtualText = SourceText(vs, PrevEnd());
                ExpectOp(")");
                AcceptWord("VIRTUAL");
                // EVALUATE USING {CURRENT EDITION | EDITION e | NULL EDITION} and
                // UNUSABLE {BEFORE | BEGINNING WITH} {CURRENT EDITION | EDITION e | NULL EDITION}:
                // the engine keeps one edition, in which the expression is always evaluated
                const auto editionRef = [this]() {
                    if (AcceptWord("CURRENT") || AcceptWord("NULL")) {
                        ExpectWord("EDITION");
                    } else {
                        ExpectWord("EDITION");
                        ParseIdentifier();
                    }
                };
                if (IsWord("EVALUATE") && IsWord("USING", 1)) {
                    Advance();
                    Advance();
                    editionRef();
                }
                while (IsWord("UNUSABLE") && (IsWord("BEFORE", 1) || IsWord("BEGINNING", 1))) {
                    Advance();
                    if (AcceptWord("BEGINNING")) {
                        ExpectWord("WITH");
                    } else {
                        Advance(); // BEFORE
                    }
                    editionRef();
                }
                continue;
            }
            ExpectWord("IDENTITY");
            if (IsOp("(")) {
                Advance();
                ParseIdentityOptions(col.IdentityOptions);
                ExpectOp(")");
            } else {
                // the options without parentheses, as DBMS_METADATA writes them
                ParseIdentityOptions(col.IdentityOptions);
            }
            continue;
        }
        if (forModify && IsWord("DROP") && IsWord("IDENTITY", 1)) {
            Advance();
            Advance();
            col.DropIdentity = true;
            continue;
        }
        if (IsWord("ENCRYPT") || IsWord("DECRYPT")) {
            Advance();
            while (SqlDdlWordIn(Current(), {"USING", "IDENTIFIED", "BY", "NO", "SALT", "NOMAC"}) ||
                   Current().Kind == TTokenKind::tkString || Current().Kind == TTokenKind::tkIdentifier) {
                if (SqlDdlStartsColumnAttribute(*this) && !IsWord("SALT")) {
                    break;
                }
                Advance();
            }
            continue;
        }
        if (ParseInlineConstraint(col)) {
            continue;
        }
        break;
    }
}

bool TSqlParser::ParseInlineConstraint(TColumnDef &col)
{
    const int start = Current().Offset;
    TConstraintDef c;
    c.Offset = start;
    if (IsWord("CONSTRAINT")) {
        Advance();
        c.Name = ParseIdentifier();
    }
    if (IsWord("NOT") && IsWord("NULL", 1)) {
        Advance();
        Advance();
        c.Kind = TConstraintKind::ckNotNull;
    } else if (AcceptWord("NULL")) {
        c.Kind = TConstraintKind::ckNull;
    } else if (AcceptWord("UNIQUE")) {
        c.Kind = TConstraintKind::ckUnique;
    } else if (IsWord("PRIMARY")) {
        Advance();
        ExpectWord("KEY");
        c.Kind = TConstraintKind::ckPrimaryKey;
    } else if (AcceptWord("CHECK")) {
        c.Kind = TConstraintKind::ckCheck;
        ExpectOp("(");
        const int cs = Current().Offset;
        c.Check = ParseExpr();
        c.CheckText = SourceText(cs, PrevEnd());
        ExpectOp(")");
    } else if (IsWord("REFERENCES")) {
        c.Kind = TConstraintKind::ckForeignKey;
        ParseReferencesClause(c);
    } else if (IsWord("SCOPE") && IsWord("IS", 1)) {
        Advance();
        Advance();
        c.Kind = TConstraintKind::ckScope;
        c.RefTable = ParseObjectName();
    } else if (IsWord("WITH") && IsWord("ROWID", 1)) {
        Advance();
        Advance();
        c.Kind = TConstraintKind::ckRefWithRowid;
    } else {
        if (!c.Name.IsEmpty()) {
            FailAt(ora::MissingKeyword);
        }
        return false;
    }
    ParseConstraintState(c);
    c.Length = PrevEnd() - c.Offset;
    col.Constraints.push_back(std::move(c));
    return true;
}

TConstraintDef TSqlParser::ParseOutOfLineConstraint()
{
    TConstraintDef c;
    c.Offset = Current().Offset;
    if (AcceptWord("CONSTRAINT")) {
        c.Name = ParseIdentifier();
    }
    if (IsWord("PRIMARY")) {
        Advance();
        ExpectWord("KEY");
        c.Kind = TConstraintKind::ckPrimaryKey;
        c.Columns = ParseIdentList();
    } else if (AcceptWord("UNIQUE")) {
        c.Kind = TConstraintKind::ckUnique;
        c.Columns = ParseIdentList();
    } else if (AcceptWord("CHECK")) {
        c.Kind = TConstraintKind::ckCheck;
        ExpectOp("(");
        const int cs = Current().Offset;
        c.Check = ParseExpr();
        c.CheckText = SourceText(cs, PrevEnd());
        ExpectOp(")");
    } else if (IsWord("FOREIGN")) {
        Advance();
        ExpectWord("KEY");
        c.Kind = TConstraintKind::ckForeignKey;
        c.Columns = ParseIdentList();
        ParseReferencesClause(c);
    } else if (IsWord("SCOPE") && IsWord("FOR", 1)) {
        // SCOPE FOR (ref_col) IS [schema.]table
        Advance();
        Advance();
        c.Kind = TConstraintKind::ckScope;
        c.Columns = ParseIdentList();
        ExpectWord("IS");
        c.RefTable = ParseObjectName();
    } else if (IsWord("REF") && IsOp("(", 1)) {
        // REF (ref_col) WITH ROWID, or REF (ref_col) REFERENCES table
        Advance();
        c.Columns = ParseIdentList();
        if (IsWord("REFERENCES")) {
            c.Kind = TConstraintKind::ckForeignKey;
            ParseReferencesClause(c);
        } else {
            ExpectWord("WITH");
            ExpectWord("ROWID");
            c.Kind = TConstraintKind::ckRefWithRowid;
        }
    } else if (IsWord("NOT") && IsWord("NULL", 1)) {
        // ALTER TABLE .. MODIFY CONSTRAINT .. is handled elsewhere; NOT NULL is inline only
        FailAt(ora::MissingKeyword);
    } else {
        FailAt(ora::MissingKeyword);
    }
    ParseConstraintState(c);
    c.Length = PrevEnd() - c.Offset;
    return c;
}

void TSqlParser::ParseReferencesClause(TConstraintDef &c)
{
    ExpectWord("REFERENCES");
    c.RefTable = ParseObjectName();
    if (IsOp("(")) {
        c.RefColumns = ParseIdentList();
    }
    if (IsWord("ON") && IsWord("DELETE", 1)) {
        Advance();
        Advance();
        if (AcceptWord("CASCADE")) {
            c.OnDelete = TOnDelete::odCascade;
        } else {
            ExpectWord("SET");
            ExpectWord("NULL");
            c.OnDelete = TOnDelete::odSetNull;
        }
    }
}

void TSqlParser::ParseConstraintState(TConstraintDef &c, bool closingTable)
{
    // After a table's closing ENABLE / DISABLE clause, another such clause starts where an
    // ENABLE or DISABLE names the key or constraint it is for.
    const auto nextClause = [&] {
        const int at = IsWord("VALIDATE", 1) || IsWord("NOVALIDATE", 1) ? 2 : 1;
        return closingTable && (IsWord("PRIMARY", at) || IsWord("UNIQUE", at) || IsWord("CONSTRAINT", at));
    };
    while (true) {
        if ((IsWord("ENABLE") || IsWord("DISABLE")) && nextClause()) {
            break;
        } else if (IsWord("ENABLE") && !IsWord("ROW", 1) && !IsWord("TABLE", 1)) {
            Advance();
            c.Enabled = true;
        } else if (IsWord("DISABLE") && !IsWord("ROW", 1) && !IsWord("TABLE", 1)) {
            Advance();
            c.Enabled = false;
        } else if (AcceptWord("VALIDATE")) {
            c.Validated = true;
        } else if (AcceptWord("NOVALIDATE")) {
            c.Validated = false;
        } else if (AcceptWord("DEFERRABLE")) {
            c.Deferrable = true;
        } else if (IsWord("NOT") && IsWord("DEFERRABLE", 1)) {
            Advance();
            Advance();
            c.Deferrable = false;
        } else if (IsWord("INITIALLY")) {
            Advance();
            if (AcceptWord("DEFERRED")) {
                c.InitiallyDeferred = true;
            } else {
                ExpectWord("IMMEDIATE");
                c.InitiallyDeferred = false;
            }
        } else if (AcceptWord("RELY")) {
            c.Rely = true;
        } else if (AcceptWord("NORELY")) {
            c.Rely = false;
        } else if (IsWord("USING") && IsWord("INDEX", 1)) {
            Advance();
            Advance();
            const int us = Current().Offset;
            if (IsOp("(")) {
                SkipBalanced();
            } else {
                TPhysicalProperties ignored;
                // USING INDEX alone (the index takes the defaults), or an index name, or its
                // physical clauses.
                if (!ParsePhysicalClause(ignored, true) && Current().IsIdent() && !IsWord("ENABLE") && !IsWord("DISABLE")
                    && !IsWord("VALIDATE") && !IsWord("NOVALIDATE") && !IsWord("DEFERRABLE") && !IsWord("NOT")
                    && !IsWord("INITIALLY") && !IsWord("RELY") && !IsWord("NORELY") && !IsWord("EXCEPTIONS")
                    && !IsWord("CONSTRAINT") && !IsWord("PRIMARY") && !IsWord("UNIQUE") && !IsWord("CHECK")
                    && !IsWord("FOREIGN") && !IsWord("REFERENCES") && !IsWord("NULL") && !IsWord("DEFAULT")
                    && !IsWord("SUPPLEMENTAL")) {
                    ParseObjectName();
                }
                while (ParsePhysicalClause(ignored, true)) {
                }
            }
            c.UsingIndex = SourceText(us, PrevEnd());
        } else if (IsWord("EXCEPTIONS") && IsWord("INTO", 1)) {
            Advance();
            Advance();
            c.ExceptionsInto = ParseObjectName();
        } else {
            break;
        }
    }
}

void TSqlParser::ParseIdentityOptions(TSequenceOptions &options)
{
    while (ParseSequenceOption(options)) {
    }
}

bool TSqlParser::ParseSequenceOption(TSequenceOptions &o)
{
    if (IsWord("START")) {
        Advance();
        ExpectWord("WITH");
        if (IsWord("LIMIT")) {
            Advance();
            ExpectWord("VALUE");
            o.StartWith = QStringLiteral("LIMIT VALUE");
        } else {
            o.StartWith = ParseSignedNumberText();
        }
    } else if (IsWord("INCREMENT")) {
        Advance();
        ExpectWord("BY");
        o.IncrementBy = ParseSignedNumberText();
    } else if (AcceptWord("MINVALUE")) {
        o.MinValue = ParseSignedNumberText();
    } else if (AcceptWord("NOMINVALUE")) {
        o.NoMinValue = true;
    } else if (AcceptWord("MAXVALUE")) {
        o.MaxValue = ParseSignedNumberText();
    } else if (AcceptWord("NOMAXVALUE")) {
        o.NoMaxValue = true;
    } else if (AcceptWord("CYCLE")) {
        o.Cycle = true;
    } else if (AcceptWord("NOCYCLE")) {
        o.Cycle = false;
    } else if (AcceptWord("CACHE")) {
        o.Cache = ParseSignedNumberText();
    } else if (AcceptWord("NOCACHE")) {
        o.NoCache = true;
    } else if (AcceptWord("ORDER")) {
        o.Order = true;
    } else if (AcceptWord("NOORDER")) {
        o.Order = false;
    } else if (AcceptWord("KEEP")) {
        o.Keep = true;
    } else if (AcceptWord("NOKEEP")) {
        o.Keep = false;
    } else if (AcceptWord("SCALE")) {
        o.Scale = true;
        if (!AcceptWord("EXTEND")) {
            AcceptWord("NOEXTEND");
        }
    } else if (AcceptWord("NOSCALE")) {
        o.Scale = false;
    } else if (AcceptWord("SESSION")) {
        o.SessionScope = true;
    } else if (AcceptWord("GLOBAL")) {
        o.SessionScope = false;
    } else if (AcceptWord("SHARD")) {
        if (!AcceptWord("EXTEND")) {
            AcceptWord("NOEXTEND");
        }
    } else if (AcceptWord("NOSHARD")) {
    } else if (AcceptWord("RESTART")) {
        o.Restart = true;
        if (IsWord("START") && IsWord("WITH", 1)) {
            Advance();
            Advance();
            o.RestartWith = ParseSignedNumberText();
        }
    } else {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Physical clauses

void TSqlParser::ParsePhysicalProperties(TPhysicalProperties &props, bool stopAtAs)
{
    while (ParsePhysicalClause(props, stopAtAs)) {
    }
}

bool TSqlParser::ParsePhysicalClause(TPhysicalProperties &props, bool stopAtAs)
{
    Q_UNUSED(stopAtAs);
    const TToken &t = Current();
    if (t.Kind != TTokenKind::tkIdentifier) {
        return false;
    }
    const int start = t.Offset;
    const QString word = t.Text;
    QString keyword = word;
    auto optionalNumber = [&]() {
        if (Current().Kind == TTokenKind::tkNumber) {
            Advance();
        }
    };
    auto words = [&](std::initializer_list<const char *> allowed) {
        while (SqlDdlWordIn(Current(), allowed) || Current().Kind == TTokenKind::tkNumber) {
            Advance();
        }
    };
    static const std::initializer_list<const char *> compressWords = {
        "BASIC", "FOR", "OLTP", "QUERY", "ARCHIVE", "LOW", "HIGH", "ALL", "OPERATIONS",
        "DIRECT_LOAD", "ADVANCED", "ROW", "LEVEL", "CAPACITY", "DML"};

    if (word == QLatin1String("DEFAULT") && IsWord("COLLATION", 1)) {
        Advance();
        Advance();
        ParseIdentifier();
    } else if (word == QLatin1String("TABLESPACE")) {
        Advance();
        AcceptWord("SET");
        const TIdent ts = ParseIdentifier();
        props.Tablespace = ts.Name;
    } else if (SqlDdlWordIn(t, {"PCTFREE", "PCTUSED", "INITRANS", "MAXTRANS", "PCTTHRESHOLD",
                                "PCTVERSION", "FREELISTS", "FREELIST", "RETENTION", "CHUNK"})) {
        Advance();
        if (word == QLatin1String("FREELIST")) {
            ExpectWord("GROUPS");
        }
        optionalNumber();
    } else if (word == QLatin1String("STORAGE")) {
        Advance();
        SkipBalanced();
    } else if (SqlDdlWordIn(t, {"LOGGING", "NOLOGGING", "NOCOMPRESS", "CACHE", "NOCACHE",
                                "MONITORING", "NOMONITORING", "ROWDEPENDENCIES",
                                "NOROWDEPENDENCIES", "NOPARALLEL", "REVERSE", "NOREVERSE",
                                "NOSORT", "ONLINE", "FILESYSTEM_LIKE_LOGGING", "UNUSABLE",
                                "NOMAPPING", "OVERFLOW"})) {
        Advance();
    } else if (word == QLatin1String("COMPRESS")) {
        Advance();
        words(compressWords);
    } else if ((word == QLatin1String("ROW") || word == QLatin1String("COLUMN")) &&
               IsWord("STORE", 1)) {
        Advance();
        Advance();
        ExpectWord("COMPRESS");
        words(compressWords);
    } else if (word == QLatin1String("PARALLEL")) {
        Advance();
        if (IsOp("(")) {
            SkipBalanced();
        } else {
            optionalNumber();
            if (AcceptWord("INSTANCES")) {  // the older PARALLEL n INSTANCES m
                if (!AcceptWord("DEFAULT")) {
                    optionalNumber();
                }
            }
        }
    } else if (word == QLatin1String("COLUMN") && Peek(1).IsIdent() &&
               (IsWord("SUBSTITUTABLE", 2) || (IsWord("NOT", 2) && IsWord("SUBSTITUTABLE", 3)) || IsWord("IS", 2))) {
        // COLUMN c [NOT] SUBSTITUTABLE AT ALL LEVELS | COLUMN c IS OF [TYPE] (ONLY t): the
        // instances an object column may hold; the column takes the type's instances as declared
        Advance();
        ParseIdentifier();
        if (AcceptWord("IS")) {
            ExpectWord("OF");
            AcceptWord("TYPE");
            SkipBalanced();
        } else {
            AcceptWord("NOT");
            ExpectWord("SUBSTITUTABLE");
            ExpectWord("AT");
            ExpectWord("ALL");
            ExpectWord("LEVELS");
        }
    } else if (word == QLatin1String("ORGANIZATION")) {
        Advance();
        if (AcceptWord("HEAP")) {
            props.Organization = QStringLiteral("HEAP");
        } else if (AcceptWord("INDEX")) {
            props.Organization = QStringLiteral("INDEX");
        } else if (AcceptWord("EXTERNAL")) {
            props.Organization = QStringLiteral("EXTERNAL");
            if (IsOp("(")) {
                SkipBalanced();
            }
            if (AcceptWord("REJECT")) {
                ExpectWord("LIMIT");
                if (!AcceptWord("UNLIMITED")) {
                    optionalNumber();
                }
            }
        } else {
            FailAt(ora::MissingKeyword);
        }
    } else if (word == QLatin1String("REJECT") && IsWord("LIMIT", 1) && props.Organization == QLatin1String("EXTERNAL")) {
        // an external table's REJECT LIMIT after its other properties (PARALLEL n REJECT LIMIT ..)
        Advance();
        Advance();
        if (!AcceptWord("UNLIMITED")) {
            optionalNumber();
        }
        // the limit belongs to the external clause, where it is read from
        for (TPhysicalClause &organization : props.Clauses) {
            if (organization.Keyword == QLatin1String("ORGANIZATION")) {
                organization.Text += QLatin1Char(' ') + SourceText(start, PrevEnd());
            }
        }
    } else if ((word == QLatin1String("ROW") && IsWord("ARCHIVAL", 1)) ||
               (word == QLatin1String("NO") && IsWord("ROW", 1) && IsWord("ARCHIVAL", 2))) {
        // CREATE TABLE .. ROW ARCHIVAL: the table gets the hidden ORA_ARCHIVE_STATE column
        const bool no = AcceptWord("NO");
        Advance();
        Advance();
        keyword = no ? QStringLiteral("NO ROW ARCHIVAL") : QStringLiteral("ROW ARCHIVAL");
    } else if (word == QLatin1String("SEGMENT") && IsWord("CREATION", 1)) {
        Advance();
        Advance();
        if (!AcceptWord("IMMEDIATE")) {
            ExpectWord("DEFERRED");
        }
    } else if ((word == QLatin1String("ENABLE") || word == QLatin1String("DISABLE")) &&
               (IsWord("ROW", 1) || IsWord("TABLE", 1))) {
        Advance();
        if (AcceptWord("ROW")) {
            ExpectWord("MOVEMENT");
            keyword = word + QStringLiteral(" ROW MOVEMENT");
        } else {
            Advance();
            ExpectWord("LOCK");
        }
    } else if (word == QLatin1String("LOB") || word == QLatin1String("VARRAY") ||
               word == QLatin1String("NESTED")) {
        Advance();
        if (word == QLatin1String("NESTED")) {
            ExpectWord("TABLE");
        }
        TNestedTableClause nested;
        nested.Offset = start;
        nested.Varray = word == QLatin1String("VARRAY");
        TLobStorageClause lob;
        lob.Offset = start;
        if (word == QLatin1String("LOB") && IsOp("(")) {
            lob.Columns = ParseIdentList();
        } else if (IsOp("(")) {
            SkipBalanced();
        } else if (word != QLatin1String("LOB") && IsWord("COLUMN_VALUE")) {
            Advance();
        } else {
            nested.Column = ParseIdentifier();
        }
        ExpectWord("STORE");
        ExpectWord("AS");
        while (SqlDdlWordIn(Current(), {"SECUREFILE", "BASICFILE", "LOB", "TABLE"})) {
            if (IsWord("SECUREFILE") || IsWord("BASICFILE")) {
                lob.SecureFile = IsWord("SECUREFILE");
            }
            Advance();
        }
        if (Current().IsIdent() && !IsReservedWord(Current().Text) &&
            !SqlDdlWordIn(Current(), {"TABLESPACE", "STORAGE", "PCTFREE", "LOGGING", "NOLOGGING",
                                      "CACHE", "NOCACHE", "COMPRESS", "NOCOMPRESS", "LOB",
                                      "PARTITION", "SEGMENT", "ENABLE", "DISABLE", "PARALLEL",
                                      "NOPARALLEL", "RETURN"})) {
            nested.Storage = SqlIdentFromToken(Current());
            lob.Segment = nested.Storage;
            Advance();
        }
        if (IsOp("(")) {
            // the LOB parameters: only the tablespace is kept
            Advance();
            int level = 1;
            while (!AtEnd() && level > 0) {
                if (IsOp("(")) {
                    ++level;
                    Advance();
                } else if (IsOp(")")) {
                    --level;
                    Advance();
                } else if (level == 1 && IsWord("TABLESPACE") && Peek(1).IsIdent()) {
                    Advance();
                    lob.Tablespace = ParseIdentifier().Name;
                } else {
                    Advance();
                }
            }
            if (level > 0) {
                FailAt(ora::MissingRightParen);
            }
        }
        if (word == QLatin1String("LOB")) {
            props.Lobs.push_back(std::move(lob));
        }
        if (word == QLatin1String("NESTED") && AcceptWord("RETURN")) {
            AcceptWord("AS");
            if (AcceptWord("LOCATOR")) {
                nested.ReturnAs = QStringLiteral("LOCATOR");
            } else {
                ExpectWord("VALUE");
                nested.ReturnAs = QStringLiteral("VALUE");
            }
        }
        if (word != QLatin1String("LOB")) {
            props.NestedTables.push_back(nested);
        }
    } else if (word == QLatin1String("PARTITION") && IsWord("BY", 1)) {
        props.Partitioning = ParsePartitionBy(start);
        keyword = QStringLiteral("PARTITION BY");
    } else if (word == QLatin1String("LOCAL") || (word == QLatin1String("GLOBAL") && IsWord("PARTITION", 1))) {
        Advance();
        if (word == QLatin1String("GLOBAL")) {
            props.Partitioning = ParsePartitionBy(Current().Offset);
        } else if (IsOp("(")) {
            SkipBalanced();
        }
    } else if (word == QLatin1String("RESULT_CACHE")) {
        Advance();
        if (IsOp("(")) {
            SkipBalanced();
        }
    } else if (word == QLatin1String("INMEMORY")) {
        // INMEMORY [MEMCOMPRESS ..] [PRIORITY ..] [DISTRIBUTE ..] [DUPLICATE ..] [(columns)]:
        // accepted, without effect (no in-memory column store)
        Advance();
        for (;;) {
            if (IsOp("(")) {
                SkipBalanced();
            } else if (IsWord("NO") && SqlDdlWordIn(Peek(1), {"MEMCOMPRESS", "DUPLICATE", "INMEMORY"})) {
                // NO INMEMORY (columns) among them: those columns left out
                Advance();
                Advance();
            } else if (AcceptWord("MEMCOMPRESS")) {
                words({"FOR", "QUERY", "CAPACITY", "LOW", "HIGH", "DML", "AUTO"});
            } else if (AcceptWord("PRIORITY")) {
                words({"NONE", "LOW", "MEDIUM", "HIGH", "CRITICAL"});
            } else if (AcceptWord("DISTRIBUTE")) {
                AcceptWord("AUTO");
                if (AcceptWord("BY")) {
                    if (AcceptWord("ROWID")) {
                        ExpectWord("RANGE");
                    } else if (!AcceptWord("PARTITION")) {
                        ExpectWord("SUBPARTITION");
                    }
                }
                if (IsWord("FOR") && IsWord("SERVICE", 1)) {
                    Advance();
                    Advance();
                    if (!AcceptWord("DEFAULT") && !AcceptWord("ALL")) {
                        ParseIdentifier();  // NONE or a service's name
                    }
                }
            } else if (AcceptWord("DUPLICATE")) {
                AcceptWord("ALL");
            } else {
                break;
            }
        }
    } else if (word == QLatin1String("MEMOPTIMIZE") || (word == QLatin1String("NO") && IsWord("MEMOPTIMIZE", 1))) {
        // [NO] MEMOPTIMIZE FOR READ | WRITE: accepted, without effect (no fast lookup store)
        if (word == QLatin1String("NO")) {
            Advance();
        }
        Advance();
        ExpectWord("FOR");
        if (!AcceptWord("READ")) {
            ExpectWord("WRITE");
        }
    } else if (word == QLatin1String("NO") && SqlDdlWordIn(Peek(1), {"INMEMORY", "FLASHBACK"})) {
        Advance();
        if (AcceptWord("FLASHBACK")) {
            ExpectWord("ARCHIVE");
        } else {
            Advance();
            if (IsOp("(")) {
                SkipBalanced();  // NO INMEMORY (columns)
            }
        }
    } else if (word == QLatin1String("FLASHBACK") && IsWord("ARCHIVE", 1)) {
        // the engine keeps no flashback archives (CREATE FLASHBACK ARCHIVE is refused too), so a
        // table cannot be put in one
        FailAt(ora::UnimplementedFeature, QStringLiteral("FLASHBACK ARCHIVE"));
    } else if (word == QLatin1String("INCLUDING")) {
        Advance();
        ParseIdentifier();
    } else if (word == QLatin1String("MAPPING") && IsWord("TABLE", 1)) {
        Advance();
        Advance();
    } else if (word == QLatin1String("COMPUTE") && IsWord("STATISTICS", 1)) {
        Advance();
        Advance();
    } else if (word == QLatin1String("CLUSTER")) {
        Advance();
        ParseObjectName();
        if (IsOp("(")) {
            ParseIdentList();
        }
    } else if (word == QLatin1String("INDEXTYPE")) {
        Advance();
        ExpectWord("IS");
        ParseObjectName();
        if (AcceptWord("PARAMETERS")) {
            SkipBalanced();
        }
    } else {
        return false;
    }
    TPhysicalClause clause;
    clause.Keyword = keyword;
    clause.Offset = start;
    clause.Length = PrevEnd() - start;
    clause.Text = SourceText(start, PrevEnd());
    props.Clauses.push_back(std::move(clause));
    return true;
}

std::unique_ptr<TPartitionSpec> TSqlParser::ParsePartitionBy(int start)
{
    auto spec = std::make_unique<TPartitionSpec>();
    spec->Offset = start;
    ExpectWord("PARTITION");
    ExpectWord("BY");
    if (!SqlDdlWordIn(Current(), {"RANGE", "LIST", "HASH", "REFERENCE", "SYSTEM"})) {
        FailAt(ora::MissingKeyword);
    }
    spec->Method = Current().Text;
    Advance();
    if (IsOp("(")) {
        spec->Columns = ParseIdentList();
    }
    if (spec->Method.compare(QLatin1String("LIST"), Qt::CaseInsensitive) == 0 && AcceptWord("AUTOMATIC")) {
        spec->Interval = QStringLiteral("AUTOMATIC");
        if (AcceptWord("STORE")) {
            ExpectWord("IN");
            SkipBalanced();
        }
    } else if (AcceptWord("INTERVAL")) {
        const int is = Current().Offset;
        SkipBalanced();
        spec->Interval = SourceText(is + 1, PrevEnd() - 1).trimmed();
        if (AcceptWord("STORE")) {
            ExpectWord("IN");
            SkipBalanced();
        }
    }
    if (IsWord("SUBPARTITION") && IsWord("BY", 1)) {
        Advance();
        Advance();
        if (!SqlDdlWordIn(Current(), {"RANGE", "LIST", "HASH"})) {
            FailAt(ora::MissingKeyword);
        }
        spec->SubpartitionMethod = Current().Text;
        Advance();
        spec->SubpartitionColumns = ParseIdentList();
        if (IsWord("SUBPARTITION") && IsWord("TEMPLATE", 1)) {
            Advance();
            Advance();
            if (IsOp("(")) {
                SkipBalanced();
            } else {
                ParseConcat();
            }
        } else if (AcceptWord("SUBPARTITIONS")) {
            ParseConcat();
            if (AcceptWord("STORE")) {
                ExpectWord("IN");
                SkipBalanced();
            }
        }
    }
    if (AcceptWord("PARTITIONS")) {
        if (Current().Kind == TTokenKind::tkNumber) {
            spec->PartitionCount = Current().Text.toInt();
            Advance();
        } else {
            FailAt(ora::MissingExpression);
        }
        if (AcceptWord("STORE")) {
            ExpectWord("IN");
            SkipBalanced();
        }
    }
    if (IsOp("(")) {
        Advance();
        do {
            spec->Partitions.push_back(ParsePartitionDef(false));
        } while (AcceptOp(","));
        ExpectOp(")");
    }
    spec->Length = PrevEnd() - start;
    spec->Text = SourceText(start, PrevEnd());
    return spec;
}

TPartitionDef TSqlParser::ParsePartitionDef(bool sub)
{
    TDepthGuard guard(*this);
    TPartitionDef def;
    def.Offset = Current().Offset;
    ExpectWord(sub ? "SUBPARTITION" : "PARTITION");
    if (Current().IsIdent() && !IsWord("VALUES") && !IsReservedWord(Current().Text)) {
        def.Name = ParseIdentifier();
    }
    if (AcceptWord("VALUES")) {
        if (IsWord("LESS")) {
            Advance();
            ExpectWord("THAN");
            def.BoundKind = QStringLiteral("LESS THAN");
        } else {
            def.BoundKind = QStringLiteral("VALUES");
        }
        const int bs = Current().Offset;
        SkipBalanced();
        def.Bound = SourceText(bs + 1, PrevEnd() - 1).trimmed();
    }
    TPhysicalProperties ignored;
    ParsePhysicalProperties(ignored, true);
    if (AcceptWord("SUBPARTITIONS")) {
        ParseConcat();
        if (AcceptWord("STORE")) {
            ExpectWord("IN");
            SkipBalanced();
        }
    }
    if (!sub && IsOp("(") && IsWord("SUBPARTITION", 1)) {
        Advance();
        do {
            def.Subpartitions.push_back(ParsePartitionDef(true));
        } while (AcceptOp(","));
        ExpectOp(")");
    }
    ParsePhysicalProperties(ignored, true);
    def.Length = PrevEnd() - def.Offset;
    def.Text = SourceText(def.Offset, PrevEnd());
    return def;
}

// ---------------------------------------------------------------------------------------------
// ALTER TABLE

TStatementPtr TSqlParser::ParseAlterTable(int start)
{
    Q_UNUSED(start);
    auto at = std::make_unique<TAlterTableStmt>();
    at->Table = ParseObjectName();
    if (AtEnd() || IsOp(";")) {
        FailAt(ora::InvalidAlterCommand);
    }
    while (!AtEnd() && !IsOp(";")) {
        at->Actions.push_back(ParseAlterTableAction());
        AcceptOp(",");
    }
    return at;
}

TAlterTableAction TSqlParser::ParseAlterTableAction()
{
    TAlterTableAction a;
    a.Offset = Current().Offset;
    auto finish = [&]() {
        a.Length = PrevEnd() - a.Offset;
        return std::move(a);
    };
    // clauses that work on partitions, segments and the like: kept as text, nothing to do
    auto swallowRest = [&]() {
        a.Kind = TAlterTableActionKind::aaPhysical;
        const int s = Current().Offset;
        while (!AtEnd() && !IsOp(";")) {
            if (IsOp("(")) {
                SkipBalanced();
            } else {
                Advance();
            }
        }
        TPhysicalClause c;
        c.Keyword = FTokens[size_t(FPos)].Text;
        c.Offset = s;
        c.Length = PrevEnd() - s;
        c.Text = SourceText(s, PrevEnd());
        c.Keyword = c.Text.section(QLatin1Char(' '), 0, 0).toUpper();
        a.Physical.Clauses.push_back(std::move(c));
    };
    auto keepDropIndex = [&]() {
        while (true) {
            if (AcceptWord("CASCADE")) {
                a.Cascade = true;
            } else if (IsWord("KEEP") && IsWord("INDEX", 1)) {
                Advance();
                Advance();
                a.KeepIndex = true;
            } else if (IsWord("DROP") && IsWord("INDEX", 1)) {
                Advance();
                Advance();
                a.KeepIndex = false;
            } else if (AcceptWord("ONLINE")) {
                a.Online = true;
            } else {
                break;
            }
        }
    };
    auto cascadeConstraints = [&]() {
        while (true) {
            if (IsWord("CASCADE") && IsWord("CONSTRAINTS", 1)) {
                Advance();
                Advance();
                a.CascadeConstraints = true;
            } else if (AcceptWord("INVALIDATE") || AcceptWord("ONLINE")) {
            } else if (AcceptWord("CHECKPOINT")) {
                if (Current().Kind == TTokenKind::tkNumber) {
                    Advance();
                }
            } else {
                break;
            }
        }
    };

    if (AcceptWord("ADD")) {
        if (IsWord("PARTITION") || IsWord("SUBPARTITION") || IsWord("SUPPLEMENTAL") || IsWord("OVERFLOW")) {
            swallowRest();
            return finish();
        }
        if (IsOp("(")) {
            Advance();
            a.Kind = TAlterTableActionKind::aaAddColumns;
            do {
                if (IsOutOfLineConstraintStart()) {
                    a.Constraints.push_back(ParseOutOfLineConstraint());
                } else {
                    a.Columns.push_back(ParseColumnDef(false));
                }
            } while (AcceptOp(","));
            ExpectOp(")");
            if (a.Columns.empty()) {
                a.Kind = TAlterTableActionKind::aaAddConstraints;
            }
            return finish();
        }
        if (IsOutOfLineConstraintStart()) {
            a.Kind = TAlterTableActionKind::aaAddConstraints;
            a.Constraints.push_back(ParseOutOfLineConstraint());
            return finish();
        }
        a.Kind = TAlterTableActionKind::aaAddColumns;
        AcceptWord("COLUMN");
        a.Columns.push_back(ParseColumnDef(false));
        return finish();
    }
    if (AcceptWord("MODIFY")) {
        if (IsWord("PARTITION") || IsWord("SUBPARTITION") || IsWord("LOB") ||
            (IsWord("DEFAULT") && IsWord("ATTRIBUTES", 1)) || IsWord("NESTED") || IsWord("VARRAY")) {
            swallowRest();
            return finish();
        }
        if (IsWord("CONSTRAINT") || (IsWord("PRIMARY") && IsWord("KEY", 1)) || IsWord("UNIQUE")) {
            a.Kind = TAlterTableActionKind::aaModifyConstraint;
            TConstraintDef state;
            if (AcceptWord("CONSTRAINT")) {
                a.ConstraintName = ParseIdentifier();
            } else if (AcceptWord("PRIMARY")) {
                ExpectWord("KEY");
                a.ConstraintKind = TConstraintKind::ckPrimaryKey;
            } else {
                Advance();
                a.ConstraintKind = TConstraintKind::ckUnique;
                a.Names = ParseIdentList();
            }
            ParseConstraintState(state);
            a.Constraints.push_back(std::move(state));
            keepDropIndex();
            return finish();
        }
        a.Kind = TAlterTableActionKind::aaModifyColumns;
        if (IsOp("(")) {
            Advance();
            do {
                a.Columns.push_back(ParseColumnDef(true));
            } while (AcceptOp(","));
            ExpectOp(")");
        } else {
            AcceptWord("COLUMN");
            a.Columns.push_back(ParseColumnDef(true));
        }
        return finish();
    }
    if (AcceptWord("DROP")) {
        if (AcceptWord("COLUMN")) {
            a.Kind = TAlterTableActionKind::aaDropColumns;
            a.Names.push_back(ParseIdentifier());
            cascadeConstraints();
            return finish();
        }
        if (IsOp("(")) {
            a.Kind = TAlterTableActionKind::aaDropColumns;
            a.Names = ParseIdentList();
            cascadeConstraints();
            return finish();
        }
        if (IsWord("UNUSED") && IsWord("COLUMNS", 1)) {
            Advance();
            Advance();
            a.Kind = TAlterTableActionKind::aaDropUnusedColumns;
            cascadeConstraints();
            return finish();
        }
        if (IsWord("COLUMNS") && IsWord("CONTINUE", 1)) {
            swallowRest();
            return finish();
        }
        if (AcceptWord("CONSTRAINT")) {
            a.Kind = TAlterTableActionKind::aaDropConstraint;
            a.ConstraintName = ParseIdentifier();
            keepDropIndex();
            return finish();
        }
        if (IsWord("PRIMARY")) {
            Advance();
            ExpectWord("KEY");
            a.Kind = TAlterTableActionKind::aaDropPrimaryKey;
            keepDropIndex();
            return finish();
        }
        if (AcceptWord("UNIQUE")) {
            a.Kind = TAlterTableActionKind::aaDropUnique;
            a.Names = ParseIdentList();
            keepDropIndex();
            return finish();
        }
        if (IsWord("PARTITION") || IsWord("SUBPARTITION") || IsWord("SUPPLEMENTAL")) {
            swallowRest();
            return finish();
        }
        FailAt(ora::InvalidDropOption);
    }
    if (IsWord("SET") && IsWord("UNUSED", 1)) {
        Advance();
        Advance();
        a.Kind = TAlterTableActionKind::aaSetUnused;
        if (AcceptWord("COLUMN")) {
            a.Names.push_back(ParseIdentifier());
        } else {
            a.Names = ParseIdentList();
        }
        cascadeConstraints();
        return finish();
    }
    if (AcceptWord("RENAME")) {
        if (AcceptWord("COLUMN")) {
            a.Kind = TAlterTableActionKind::aaRenameColumn;
            a.Names.push_back(ParseIdentifier());
            ExpectWord("TO");
            a.NewName = ParseIdentifier();
        } else if (AcceptWord("CONSTRAINT")) {
            a.Kind = TAlterTableActionKind::aaRenameConstraint;
            a.ConstraintName = ParseIdentifier();
            ExpectWord("TO");
            a.NewName = ParseIdentifier();
        } else if (AcceptWord("TO")) {
            a.Kind = TAlterTableActionKind::aaRenameTable;
            a.NewName = ParseIdentifier();
        } else if (IsWord("PARTITION") || IsWord("SUBPARTITION")) {
            swallowRest();
        } else {
            FailAt(ora::MissingKeyword);
        }
        return finish();
    }
    if ((IsWord("ENABLE") || IsWord("DISABLE")) && !IsWord("ROW", 1) && !IsWord("TABLE", 1) &&
        !IsWord("ALL", 1)) {
        const bool enable = IsWord("ENABLE");
        Advance();
        a.Kind = enable ? TAlterTableActionKind::aaEnableConstraint : TAlterTableActionKind::aaDisableConstraint;
        if (AcceptWord("VALIDATE")) {
            a.Validate = true;
        } else if (AcceptWord("NOVALIDATE")) {
            a.Validate = false;
        }
        if (AcceptWord("CONSTRAINT")) {
            a.ConstraintName = ParseIdentifier();
        } else if (IsWord("PRIMARY")) {
            Advance();
            ExpectWord("KEY");
            a.ConstraintKind = TConstraintKind::ckPrimaryKey;
        } else if (AcceptWord("UNIQUE")) {
            a.ConstraintKind = TConstraintKind::ckUnique;
            a.Names = ParseIdentList();
        } else {
            FailAt(ora::MissingKeyword);
        }
        TConstraintDef state;
        ParseConstraintState(state, true);  // another ENABLE | DISABLE clause may follow
        if (state.Enabled || state.Validated || state.Deferrable || state.InitiallyDeferred || state.Rely
            || state.ExceptionsInto || !state.UsingIndex.isEmpty()) {
            a.Constraints.push_back(std::move(state));
        }
        keepDropIndex();
        return finish();
    }
    if ((IsWord("ENABLE") || IsWord("DISABLE")) && IsWord("ROW", 1)) {
        a.Kind = IsWord("ENABLE") ? TAlterTableActionKind::aaEnableRowMovement
                                  : TAlterTableActionKind::aaDisableRowMovement;
        Advance();
        Advance();
        ExpectWord("MOVEMENT");
        return finish();
    }
    if ((IsWord("ROW") && IsWord("ARCHIVAL", 1)) || (IsWord("NO") && IsWord("ROW", 1) && IsWord("ARCHIVAL", 2))) {
        a.Kind = AcceptWord("NO") ? TAlterTableActionKind::aaNoRowArchival : TAlterTableActionKind::aaRowArchival;
        Advance();
        Advance();
        return finish();
    }
    if (IsWord("READ") && (IsWord("ONLY", 1) || IsWord("WRITE", 1))) {
        Advance();
        a.Kind = IsWord("ONLY") ? TAlterTableActionKind::aaReadOnly : TAlterTableActionKind::aaReadWrite;
        Advance();
        return finish();
    }
    if (IsWord("MOVE") && !IsWord("PARTITION", 1) && !IsWord("SUBPARTITION", 1)) {
        Advance();
        a.Kind = TAlterTableActionKind::aaMove;
        while (!AtEnd() && !IsOp(";")) {
            if (AcceptWord("ONLINE")) {
                a.Online = true;
            } else if (IsWord("UPDATE") && IsWord("INDEXES", 1)) {
                Advance();
                Advance();
                a.UpdateIndexes = true;
                if (IsOp("(")) {
                    SkipBalanced();
                }
            } else if (!ParsePhysicalClause(a.Physical, false)) {
                FailAt(ora::InvalidAlterCommand);
            }
        }
        return finish();
    }
    if (IsWord("SET") && IsWord("PARTITIONING", 1)) {
        swallowRest();
        return finish();
    }
    if (SqlDdlWordIn(Current(), {"MOVE", "SHRINK", "ALLOCATE", "DEALLOCATE", "TRUNCATE", "SPLIT",
                                 "MERGE", "EXCHANGE", "COALESCE", "UPGRADE", "ENABLE", "DISABLE"})) {
        swallowRest();
        return finish();
    }
    a.Kind = TAlterTableActionKind::aaPhysical;
    if (!ParsePhysicalClause(a.Physical, false)) {
        if (AtEnd()) {
            FailAt(ora::InvalidAlterCommand);
        }
        FailAt(ora::InvalidAlterCommand);
    }
    ParsePhysicalProperties(a.Physical, false);
    return finish();
}

} // namespace engine
