// DDL statements: tables, indexes, views, sequences, synonyms, comments, users, roles, grants,
// recycle bin; PL/SQL units are recognised and kept as text.

#include "engine/sql/Parser.h"

#include "engine/sql/ParserUtil.h"
#include "engine/types/OraNumber.h"

#include <QRegularExpression>

namespace engine {

namespace {

bool SqlDdlWordIn(const TToken &t, std::initializer_list<const char *> words)
{
    if (t.Kind != TTokenKind::tkIdentifier) {
        return false;
    }
    for (const char *w : words) {
        if (t.Text == QLatin1String(w)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void TSqlParser::SkipBalanced()
{
    ExpectOp("(");
    int depth = 1;
    while (depth > 0) {
        if (AtEnd()) {
            FailAt(ora::MissingRightParen);
        }
        if (IsOp("(")) {
            ++depth;
        } else if (IsOp(")")) {
            --depth;
        }
        Advance();
    }
}

QString TSqlParser::ParseSignedNumberText()
{
    const int start = Current().Offset;
    const bool sign = IsOp("-") || IsOp("+");
    if (sign) {
        Advance();
    }
    if (Current().Kind != TTokenKind::tkNumber) {
        FailAt(ora::MissingOrInvalidOption);
    }
    Advance();
    QString text = SourceText(start, PrevEnd());
    text.remove(QLatin1Char(' '));
    if (text.startsWith(QLatin1Char('+'))) {
        text.remove(0, 1);
    }
    // 1.9e+09 and 100.0 are whole numbers written another way: handed on as their digits
    TOraNumber value;
    if (text.contains(QRegularExpression(QStringLiteral("[.eE]"))) && TryParseOraNumber(text, value)) {
        const TDecimal d = value.ToDecimal();
        if (d.IsIntegral()) {
            text = d.ToText();
        }
    }
    return text;
}

QString TSqlParser::ParseSizeText()
{
    if (IsWord("UNLIMITED")) {
        Advance();
        return QStringLiteral("UNLIMITED");
    }
    if (Current().Kind != TTokenKind::tkNumber) {
        FailAt(ora::MissingOrInvalidOption);
    }
    QString text = Current().Text;
    Advance();
    // 10M lexes as a number and a word written right after it
    if (Current().Kind == TTokenKind::tkIdentifier && !Current().SpaceBefore &&
        SqlDdlWordIn(Current(), {"K", "M", "G", "T", "P", "E"})) {
        text += Current().Text;
        Advance();
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// CREATE / ALTER / DROP dispatch

TStatementPtr TSqlParser::ParseCreate()
{
    const int start = Current().Offset;
    Advance();  // CREATE
    bool orReplace = false;
    bool force = false;
    bool isPublic = false;
    bool globalTemporary = false;
    bool privateTemporary = false;
    bool unique = false;
    bool bitmap = false;
    bool shared = false;
    std::optional<bool> editionable;
    if (IsWord("OR")) {
        Advance();
        ExpectWord("REPLACE");
        orReplace = true;
    }
    while (true) {
        if (AcceptWord("FORCE")) {
            force = true;
        } else if (AcceptWord("NOFORCE")) {
            force = false;
        } else if (AcceptWord("EDITIONABLE") || AcceptWord("EDITIONING")) {
            editionable = true;
        } else if (AcceptWord("NONEDITIONABLE")) {
            editionable = false;
        } else if (AcceptWord("PUBLIC")) {
            isPublic = true;
        } else if (IsWord("GLOBAL") && IsWord("TEMPORARY", 1)) {
            Advance();
            Advance();
            globalTemporary = true;
        } else if (IsWord("PRIVATE") && IsWord("TEMPORARY", 1)) {
            Advance();
            Advance();
            privateTemporary = true;
        } else if (AcceptWord("UNIQUE")) {
            unique = true;
        } else if (AcceptWord("BITMAP")) {
            bitmap = true;
        } else if (IsWord("SHARED") && (IsWord("PUBLIC", 1) || IsWord("DATABASE", 1))) {
            Advance();
            shared = true;
        } else {
            break;
        }
    }
    // each modifier belongs to one kind of object
    const bool isTable = IsWord("TABLE");
    const bool isIndex = IsWord("INDEX");
    const bool isView = IsWord("VIEW");
    const bool isSynonym = IsWord("SYNONYM");
    const bool isDbLink = IsWord("DATABASE") && IsWord("LINK", 1);
    if (((globalTemporary || privateTemporary) && !isTable) || ((unique || bitmap) && !isIndex) ||
        (force && !isView) || (isPublic && !isSynonym && !isDbLink) || (shared && !isDbLink) ||
        (orReplace && (isTable || isIndex || isDbLink || IsWord("SEQUENCE") || IsWord("USER") || IsWord("ROLE")))) {
        FailAt(ora::InvalidCreateCommand);
    }
    TStatementPtr stmt;
    if (AcceptWord("TABLE")) {
        stmt = ParseCreateTable(start, globalTemporary, privateTemporary);
    } else if (AcceptWord("INDEX")) {
        stmt = ParseCreateIndex(start, unique, bitmap);
    } else if (AcceptWord("VIEW")) {
        stmt = ParseCreateView(start, orReplace);
        auto *view = static_cast<TCreateViewStmt *>(stmt.get());
        view->Force = force;
        view->Editionable = editionable;
    } else if (AcceptWord("SEQUENCE")) {
        stmt = ParseCreateSequence(start);
    } else if (AcceptWord("SYNONYM")) {
        stmt = ParseCreateSynonym(start, orReplace, isPublic);
        static_cast<TCreateSynonymStmt *>(stmt.get())->Editionable = editionable;
    } else if (AcceptWord("CONTEXT")) {
        stmt = ParseCreateContext(orReplace);
    } else if (AcceptWord("OPERATOR")) {
        stmt = ParseCreateOperator(orReplace);
    } else if (isDbLink) {
        Advance();
        Advance();
        stmt = ParseCreateDbLink(isPublic, shared);
    } else if (AcceptWord("USER")) {
        stmt = ParseUser(start, true);
    } else if (AcceptWord("ROLE")) {
        stmt = ParseRole(start, true);
    } else if (AcceptWord("DIRECTORY")) {
        auto dir = std::make_unique<TCreateDirectoryStmt>();
        dir->OrReplace = orReplace;
        dir->Name = ParseIdentifier();
        ExpectWord("AS");
        if (Current().Kind != TTokenKind::tkString) {
            FailAt(ora::StringLiteralRequired);
        }
        dir->Path = Current().Text;
        Advance();
        stmt = std::move(dir);
    } else if (IsWord("PROCEDURE") || IsWord("FUNCTION") || IsWord("PACKAGE") ||
               IsWord("TRIGGER") || IsWord("TYPE") || IsWord("LIBRARY") || IsWord("JAVA") ||
               (IsWord("AND") && (IsWord("COMPILE", 1) || IsWord("RESOLVE", 1)))) {
        QString unitType;
        if (IsWord("AND")) {
            // CREATE AND COMPILE/RESOLVE [NOFORCE] JAVA ...
            while (!AtEnd() && !IsWord("JAVA")) {
                Advance();
            }
        }
        unitType = Current().Text;
        Advance();
        if ((unitType == QLatin1String("PACKAGE") || unitType == QLatin1String("TYPE")) &&
            AcceptWord("BODY")) {
            unitType += QStringLiteral(" BODY");
        }
        stmt = ParsePlsqlUnit(start, unitType, orReplace);
        static_cast<TPlsqlUnitStmt *>(stmt.get())->Editionable = editionable;
    } else {
        if (AtEnd()) {
            FailAt(ora::InvalidCreateCommand);
        }
        FailAt(ora::InvalidCreateCommand);
    }
    return stmt;
}

TStatementPtr TSqlParser::ParseCreateContext(bool orReplace)
{
    auto ctx = std::make_unique<TCreateContextStmt>();
    ctx->OrReplace = orReplace;
    ctx->Name = ParseObjectName();
    if (!ctx->Name.Schema.IsEmpty()) {
        FailAt(ora::MissingKeyword);
    }
    ExpectWord("USING");
    ctx->Package = ParseObjectName();
    if (AcceptWord("INITIALIZED")) {
        if (AcceptWord("EXTERNALLY")) {
            ctx->Type = QStringLiteral("INITIALIZED EXTERNALLY");
        } else {
            ExpectWord("GLOBALLY");
            ctx->Type = QStringLiteral("INITIALIZED GLOBALLY");
        }
    } else if (AcceptWord("ACCESSED")) {
        ExpectWord("GLOBALLY");
        ctx->Type = QStringLiteral("ACCESSED GLOBALLY");
    }
    return ctx;
}

TStatementPtr TSqlParser::ParseAlter()
{
    const int start = Current().Offset;
    Advance();  // ALTER
    if (AcceptWord("SESSION")) {
        return ParseAlterSession(start);
    }
    if (AcceptWord("TABLE")) {
        return ParseAlterTable(start);
    }
    if (AcceptWord("INDEX")) {
        return ParseAlterIndex(start);
    }
    if (AcceptWord("SEQUENCE")) {
        return ParseAlterSequence(start);
    }
    if (AcceptWord("VIEW")) {
        auto av = std::make_unique<TAlterViewStmt>();
        av->Name = ParseObjectName();
        if (!AcceptWord("COMPILE")) {
            FailAt(ora::MissingOrInvalidOption);
        }
        return av;
    }
    if (AcceptWord("USER")) {
        return ParseUser(start, false);
    }
    if (AcceptWord("ROLE")) {
        return ParseRole(start, false);
    }
    if (IsWord("SYNONYM") || (IsWord("PUBLIC") && IsWord("SYNONYM", 1))) {
        auto as = std::make_unique<TAlterSynonymStmt>();
        as->Public = AcceptWord("PUBLIC");
        Advance();  // SYNONYM
        as->Name = ParseObjectName();
        if (IsWord("COMPILE") || IsWord("EDITIONABLE") || IsWord("NONEDITIONABLE")) {
            as->Action = Current().Text.toUpper();
            Advance();
        } else {
            FailAt(ora::MissingOrInvalidOption);
        }
        return as;
    }
    FailAt(ora::InvalidAlterCommand);
}

// ANALYZE TABLE | INDEX | CLUSTER [schema.]name [PARTITION (p) | SUBPARTITION (p)] action
TStatementPtr TSqlParser::ParseAnalyze()
{
    Advance();  // ANALYZE
    auto an = std::make_unique<TAnalyzeStmt>();
    if (AcceptWord("TABLE")) {
        an->Object = TAnalyzeObject::aoTable;
    } else if (AcceptWord("INDEX")) {
        an->Object = TAnalyzeObject::aoIndex;
    } else if (AcceptWord("CLUSTER")) {
        an->Object = TAnalyzeObject::aoCluster;
    } else {
        FailAt(ora::MissingKeyword);
    }
    an->Name = ParseObjectName();
    if (IsWord("PARTITION") && IsOp("(", 1)) {
        Advance();
        ExpectOp("(");
        an->Partition = ParseIdentifier();
        ExpectOp(")");
    } else if (IsWord("SUBPARTITION") && IsOp("(", 1)) {
        Advance();
        SkipBalanced();
    }
    auto statisticsWord = [&]() {
        AcceptWord("SYSTEM");
        ExpectWord("STATISTICS");
    };
    auto forClauses = [&]() {
        while (IsWord("FOR")) {
            Advance();
            an->HasFor = true;
            if (AcceptWord("TABLE")) {
                an->ForTable = true;
            } else if (AcceptWord("ALL")) {
                if (AcceptWord("INDEXED")) {
                    ExpectWord("COLUMNS");
                    an->ForAllColumns = true;
                    an->ForIndexedColumns = true;
                } else if (AcceptWord("COLUMNS")) {
                    an->ForAllColumns = true;
                } else {
                    AcceptWord("LOCAL");
                    ExpectWord("INDEXES");
                    an->ForAllIndexes = true;
                }
            } else if (AcceptWord("COLUMNS")) {
                // FOR COLUMNS [SIZE n] a [SIZE n], b ..
                do {
                    if (AcceptWord("SIZE")) {
                        Advance();
                    }
                    an->ForColumns.push_back(ParseIdentifier());
                    if (AcceptWord("SIZE")) {
                        Advance();
                    }
                } while (AcceptOp(","));
                continue;
            } else {
                FailAt(ora::MissingKeyword);
            }
            if (AcceptWord("SIZE")) {
                if (Current().Kind != TTokenKind::tkNumber) {
                    FailAt(ora::MissingKeyword);
                }
                Advance();
            }
        }
    };
    if (AcceptWord("COMPUTE")) {
        an->Action = TAnalyzeAction::anCompute;
        statisticsWord();
        forClauses();
    } else if (AcceptWord("ESTIMATE")) {
        an->Action = TAnalyzeAction::anEstimate;
        statisticsWord();
        forClauses();
        if (AcceptWord("SAMPLE")) {
            if (Current().Kind != TTokenKind::tkNumber) {
                FailAt(ora::MissingKeyword);
            }
            an->SampleSize = Current().Text;
            Advance();
            if (AcceptWord("PERCENT")) {
                an->SamplePercent = true;
            } else {
                ExpectWord("ROWS");
            }
        }
        forClauses();
    } else if (AcceptWord("DELETE")) {
        an->Action = TAnalyzeAction::anDelete;
        statisticsWord();
    } else if (AcceptWord("LIST")) {
        ExpectWord("CHAINED");
        ExpectWord("ROWS");
        an->Action = TAnalyzeAction::anListChainedRows;
        if (AcceptWord("INTO")) {
            an->Into = ParseObjectName();
        }
    } else if (AcceptWord("VALIDATE")) {
        if (AcceptWord("REF")) {
            ExpectWord("UPDATE");
            an->Action = TAnalyzeAction::anValidateRef;
            if (AcceptWord("SET")) {
                ExpectWord("DANGLING");
                ExpectWord("TO");
                ExpectWord("NULL");
                an->SetDanglingToNull = true;
            }
        } else {
            ExpectWord("STRUCTURE");
            an->Action = TAnalyzeAction::anValidateStructure;
            if (AcceptWord("CASCADE")) {
                an->Cascade = true;
                if (AcceptWord("FAST") || AcceptWord("COMPLETE")) {
                    if (!AcceptWord("ONLINE")) {
                        AcceptWord("OFFLINE");
                    }
                }
            }
            if (AcceptWord("INTO")) {
                an->Into = ParseObjectName();
            }
            if (!AcceptWord("ONLINE")) {
                AcceptWord("OFFLINE");
            }
        }
    } else {
        FailAt(ora::MissingKeyword);
    }
    if (!AtEnd() && !IsOp(";")) {
        FailAt(ora::NotProperlyEnded);
    }
    return an;
}

TStatementPtr TSqlParser::ParseDrop()
{
    Advance();  // DROP
    auto drop = std::make_unique<TDropStmt>();
    drop->Public = AcceptWord("PUBLIC");
    const TToken &t = Current();
    QString type;
    if (drop->Public) {
        if (!IsWord("SYNONYM") && !IsWord("DATABASE")) {
            FailAt(ora::InvalidDropOption);
        }
    }
    if (SqlDdlWordIn(t, {"TABLE", "VIEW", "INDEX", "SEQUENCE", "SYNONYM", "USER", "ROLE",
                         "PROCEDURE", "FUNCTION", "TRIGGER", "LIBRARY", "DIRECTORY", "CLUSTER",
                         "CONTEXT", "PROFILE", "TABLESPACE", "OPERATOR", "INDEXTYPE", "DIMENSION"})) {
        type = t.Text;
        Advance();
    } else if (SqlDdlWordIn(t, {"PACKAGE", "TYPE"})) {
        type = t.Text;
        Advance();
        if (AcceptWord("BODY")) {
            type += QStringLiteral(" BODY");
        }
    } else if (IsWord("MATERIALIZED") && IsWord("VIEW", 1)) {
        Advance();
        Advance();
        type = QStringLiteral("MATERIALIZED VIEW");
        if (IsWord("LOG")) {
            Advance();
            ExpectWord("ON");
            type = QStringLiteral("MATERIALIZED VIEW LOG");
        }
    } else if (IsWord("DATABASE") && IsWord("LINK", 1)) {
        Advance();
        Advance();
        type = QStringLiteral("DATABASE LINK");
    } else if (IsWord("JAVA") && SqlDdlWordIn(Peek(1), {"SOURCE", "CLASS", "RESOURCE"})) {
        Advance();
        type = QStringLiteral("JAVA ") + Current().Text;
        Advance();
    } else {
        FailAt(ora::InvalidDropOption);
    }
    drop->ObjectType = type;
    if (type == QLatin1String("USER") || type == QLatin1String("ROLE") ||
        type == QLatin1String("PROFILE") || type == QLatin1String("TABLESPACE") ||
        type == QLatin1String("DIRECTORY") || type == QLatin1String("CONTEXT")) {
        drop->Name.Offset = Current().Offset;
        drop->Name.Name = ParseIdentifier();
        drop->Name.Length = PrevEnd() - drop->Name.Offset;
    } else if (type == QLatin1String("DATABASE LINK")) {
        drop->Name.Offset = Current().Offset;
        QString link;
        do {
            if (!Current().IsIdent()) {
                FailAt(ora::InvalidIdentifier, Current().Text);
            }
            link += (link.isEmpty() ? QString() : QStringLiteral(".")) + Current().Text;
            Advance();
        } while (AcceptOp("."));
        drop->Name.Name.Name = link;
        drop->Name.Length = PrevEnd() - drop->Name.Offset;
    } else {
        drop->Name = ParseObjectName();
    }
    while (!AtEnd() && !IsOp(";")) {
        if (IsWord("CASCADE") && IsWord("CONSTRAINTS", 1)) {
            Advance();
            Advance();
            drop->CascadeConstraints = true;
        } else if (AcceptWord("CASCADE")) {
            drop->Cascade = true;
        } else if (AcceptWord("PURGE")) {
            drop->Purge = true;
        } else if (AcceptWord("FORCE")) {
            drop->Force = true;
        } else if (AcceptWord("VALIDATE") || AcceptWord("ONLINE") || AcceptWord("INVALIDATION")) {
            // accepted, nothing to do
        } else if (IsWord("PRESERVE") || IsWord("INCLUDING") || IsWord("KEEP")) {
            while (!AtEnd() && !IsOp(";")) {
                Advance();
            }
        } else {
            FailAt(ora::NotProperlyEnded);
        }
    }
    return drop;
}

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
                continue;
            }
            ExpectWord("IDENTITY");
            if (IsOp("(")) {
                Advance();
                ParseIdentityOptions(col.IdentityOptions);
                ExpectOp(")");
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

void TSqlParser::ParseConstraintState(TConstraintDef &c)
{
    while (true) {
        if (IsWord("ENABLE") && !IsWord("ROW", 1) && !IsWord("TABLE", 1)) {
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
        if (IsOp("(")) {
            SkipBalanced();
        } else if (word != QLatin1String("LOB") && IsWord("COLUMN_VALUE")) {
            Advance();
        } else {
            nested.Column = ParseIdentifier();
        }
        ExpectWord("STORE");
        ExpectWord("AS");
        words({"SECUREFILE", "BASICFILE", "LOB", "TABLE"});
        if (Current().IsIdent() && !IsReservedWord(Current().Text) &&
            !SqlDdlWordIn(Current(), {"TABLESPACE", "STORAGE", "PCTFREE", "LOGGING", "NOLOGGING",
                                      "CACHE", "NOCACHE", "COMPRESS", "NOCOMPRESS", "LOB",
                                      "PARTITION", "SEGMENT", "ENABLE", "DISABLE", "PARALLEL",
                                      "NOPARALLEL", "RETURN"})) {
            nested.Storage = SqlIdentFromToken(Current());
            Advance();
        }
        if (IsOp("(")) {
            SkipBalanced();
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
    } else if (SqlDdlWordIn(t, {"RESULT_CACHE", "INMEMORY"})) {
        Advance();
        if (IsOp("(")) {
            SkipBalanced();
        }
        words({"MEMCOMPRESS", "FOR", "QUERY", "CAPACITY", "LOW", "HIGH", "DML", "PRIORITY",
               "NONE", "CRITICAL", "MEDIUM", "DISTRIBUTE", "AUTO", "DUPLICATE", "NO"});
    } else if (word == QLatin1String("NO") && SqlDdlWordIn(Peek(1), {"INMEMORY", "FLASHBACK"})) {
        Advance();
        if (AcceptWord("FLASHBACK")) {
            ExpectWord("ARCHIVE");
        } else {
            Advance();
        }
    } else if (word == QLatin1String("FLASHBACK") && IsWord("ARCHIVE", 1)) {
        Advance();
        Advance();
        if (Current().IsIdent() && !IsReservedWord(Current().Text)) {
            Advance();
        }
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
    if (AcceptWord("INTERVAL")) {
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
        ParseConstraintState(state);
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

// ---------------------------------------------------------------------------------------------
// Indexes, views, sequences, synonyms

TStatementPtr TSqlParser::ParseCreateIndex(int start, bool unique, bool bitmap)
{
    Q_UNUSED(start);
    auto ci = std::make_unique<TCreateIndexStmt>();
    ci->Unique = unique;
    ci->Bitmap = bitmap;
    ci->Name = ParseObjectName();
    if (!AcceptWord("ON")) {
        FailAt(ora::MissingOnKeyword);
    }
    AcceptWord("CLUSTER");
    ci->Table = ParseObjectName();
    ci->TableAlias = ParseOptionalAlias(false);
    ExpectOp("(");
    do {
        TIndexColumn col;
        col.Offset = Current().Offset;
        col.Expr = ParseExpr();
        col.Text = SourceText(col.Offset, PrevEnd());
        if (AcceptWord("DESC")) {
            col.Desc = true;
        } else {
            AcceptWord("ASC");
        }
        col.Length = PrevEnd() - col.Offset;
        ci->Columns.push_back(std::move(col));
    } while (AcceptOp(","));
    ExpectOp(")");
    ParsePhysicalProperties(ci->Physical, false);
    if (IsWord("VISIBLE") || IsWord("INVISIBLE")) {
        Advance();
    }
    return ci;
}

TStatementPtr TSqlParser::ParseAlterIndex(int start)
{
    Q_UNUSED(start);
    auto ai = std::make_unique<TAlterIndexStmt>();
    ai->Name = ParseObjectName();
    if (AcceptWord("RENAME")) {
        ExpectWord("TO");
        ai->Action = TAlterIndexActionKind::aiRename;
        ai->NewName = ParseIdentifier();
        return ai;
    }
    if (AcceptWord("REBUILD")) {
        ai->Action = TAlterIndexActionKind::aiRebuild;
        if (IsWord("PARTITION") || IsWord("SUBPARTITION")) {
            Advance();
            ParseIdentifier();
            ai->Partition = true;
        }
    } else {
        ai->Action = TAlterIndexActionKind::aiOther;
    }
    const int s = Current().Offset;
    while (!AtEnd() && !IsOp(";")) {
        if (!ParsePhysicalClause(ai->Physical, false)) {
            if (SqlDdlWordIn(Current(), {"VISIBLE", "INVISIBLE", "COMPILE", "ENABLE", "DISABLE",
                                         "UNUSABLE", "USABLE", "MONITORING", "NOMONITORING",
                                         "USAGE", "COALESCE", "CLEANUP", "SHRINK", "SPACE",
                                         "ALLOCATE", "DEALLOCATE", "UNUSED", "UPDATE", "BLOCK",
                                         "REFERENCES", "ONLINE", "PARAMETERS", "KEEP", "EXTENT"})) {
                Advance();
                if (IsOp("(")) {
                    SkipBalanced();
                }
            } else {
                FailAt(ora::NotProperlyEnded);
            }
        }
    }
    if (ai->Action == TAlterIndexActionKind::aiOther && PrevEnd() <= s) {
        FailAt(ora::InvalidAlterCommand);
    }
    return ai;
}

TStatementPtr TSqlParser::ParseCreateView(int start, bool orReplace)
{
    Q_UNUSED(start);
    auto cv = std::make_unique<TCreateViewStmt>();
    cv->OrReplace = orReplace;
    cv->Name = ParseObjectName();
    if (IsWord("SHARING") && Peek(1).IsOp("=")) {
        Advance();
        Advance();
        Advance();
    }
    if (IsOp("(")) {
        Advance();
        do {
            if (IsOutOfLineConstraintStart()) {
                ParseOutOfLineConstraint();
                continue;
            }
            cv->Columns.push_back(ParseIdentifier());
            // inline constraints on view columns (RELY DISABLE NOVALIDATE) are accepted
            TColumnDef ignored;
            while (ParseInlineConstraint(ignored)) {
            }
            if (IsWord("VISIBLE") || IsWord("INVISIBLE")) {
                Advance();
            }
        } while (AcceptOp(","));
        ExpectOp(")");
    }
    if (AcceptWord("BEQUEATH")) {
        if (!AcceptWord("CURRENT_USER")) {
            ExpectWord("DEFINER");
        }
    }
    ExpectWord("AS");
    if (!LooksLikeQueryStart()) {
        FailAt(ora::MissingSelect);
    }
    cv->QueryOffset = Current().Offset;
    cv->Query = ParseQuery();
    cv->QueryText = SourceText(cv->QueryOffset, PrevEnd());
    if (IsWord("WITH")) {
        Advance();
        if (AcceptWord("READ")) {
            ExpectWord("ONLY");
            cv->WithReadOnly = true;
        } else {
            ExpectWord("CHECK");
            ExpectWord("OPTION");
            cv->WithCheckOption = true;
        }
        if (AcceptWord("CONSTRAINT")) {
            cv->ConstraintName = ParseIdentifier();
        }
    }
    return cv;
}

TStatementPtr TSqlParser::ParseCreateSequence(int start)
{
    Q_UNUSED(start);
    auto cs = std::make_unique<TCreateSequenceStmt>();
    cs->Name = ParseObjectName();
    if (IsWord("SHARING") && Peek(1).IsOp("=")) {
        Advance();
        Advance();
        Advance();
    }
    while (ParseSequenceOption(cs->Options)) {
    }
    if (!AtEnd() && !IsOp(";")) {
        FailAt(ora::MissingOrInvalidOption);
    }
    return cs;
}

TStatementPtr TSqlParser::ParseAlterSequence(int start)
{
    Q_UNUSED(start);
    auto as = std::make_unique<TAlterSequenceStmt>();
    as->Name = ParseObjectName();
    while (ParseSequenceOption(as->Options)) {
    }
    if (!AtEnd() && !IsOp(";")) {
        FailAt(ora::MissingOrInvalidOption);
    }
    if (!as->Options.Any()) {
        FailAt(ora::MissingOrInvalidOption);
    }
    return as;
}

TStatementPtr TSqlParser::ParseCreateSynonym(int start, bool orReplace, bool isPublic)
{
    Q_UNUSED(start);
    auto syn = std::make_unique<TCreateSynonymStmt>();
    syn->OrReplace = orReplace;
    syn->Public = isPublic;
    syn->Name = ParseObjectName();
    if (IsWord("SHARING") && Peek(1).IsOp("=")) {
        Advance();
        Advance();
        Advance();
    }
    ExpectWord("FOR");
    syn->Target = ParseObjectName();
    return syn;
}

// ---------------------------------------------------------------------------------------------
// CREATE OPERATOR, CREATE DATABASE LINK

// ( parameter_type [, parameter_type]... ): types without length, as a function's parameters.
std::vector<TTypeSpec> TSqlParser::ParseOperatorSignature()
{
    std::vector<TTypeSpec> types;
    ExpectOp("(");
    do {
        TTypeSpec type = ParseTypeSpec();
        if (type.IsRef || type.Name == QLatin1String("LONG") || type.Name == QLatin1String("LONG RAW")) {
            Fail(ora::InvalidDatatype, type.Offset);
        }
        types.push_back(std::move(type));
    } while (AcceptOp(","));
    ExpectOp(")");
    return types;
}

TStatementPtr TSqlParser::ParseCreateOperator(bool orReplace)
{
    auto op = std::make_unique<TCreateOperatorStmt>();
    op->OrReplace = orReplace;
    op->Name = ParseObjectName();
    if (!op->Name.DbLink.isEmpty()) {
        Fail(ora::MissingKeyword, op->Name.Offset);
    }
    if (IsWord("SHARING") && Peek(1).IsOp("=")) {
        Advance();
        Advance();
        Advance();
    }
    ExpectWord("BINDING");
    do {
        TOperatorBinding binding;
        binding.Offset = Current().Offset;
        binding.Params = ParseOperatorSignature();
        if (!AcceptWord("RETURN")) {
            FailAt(29801, QStringLiteral("missing RETURN keyword"));
        }
        binding.Return = ParseTypeSpec();
        if (binding.Return.IsRef || binding.Return.Name == QLatin1String("LONG") ||
            binding.Return.Name == QLatin1String("LONG RAW")) {
            Fail(ora::InvalidDatatype, binding.Return.Offset);
        }
        if (AcceptWord("ANCILLARY")) {
            ExpectWord("TO");
            do {
                TOperatorBinding::TPrimary primary;
                primary.Name = ParseObjectName();
                primary.Params = ParseOperatorSignature();
                binding.AncillaryTo.push_back(std::move(primary));
            } while (AcceptOp(",") && !IsWord("USING"));
        } else {
            while (IsWord("WITH") || IsWord("COMPUTE")) {
                if (AcceptWord("COMPUTE")) {
                    if (!AcceptWord("ANCILLARY")) {
                        FailAt(29803, QStringLiteral("missing ANCILLARY keyword"));
                    }
                    if (!AcceptWord("DATA")) {
                        FailAt(29804, QStringLiteral("missing DATA keyword"));
                    }
                    binding.ComputeAncillaryData = true;
                    continue;
                }
                Advance();  // WITH
                if (AcceptWord("INDEX")) {
                    if (!AcceptWord("CONTEXT")) {
                        FailAt(29802, QStringLiteral("missing CONTEXT keyword"));
                    }
                    ExpectOp(",");
                    ExpectWord("SCAN");
                    if (!AcceptWord("CONTEXT")) {
                        FailAt(29802, QStringLiteral("missing CONTEXT keyword"));
                    }
                    binding.IndexContext = true;
                    binding.ScanContext = ParseObjectName();
                } else if (AcceptWord("COLUMN")) {
                    if (!AcceptWord("CONTEXT")) {
                        FailAt(29802, QStringLiteral("missing CONTEXT keyword"));
                    }
                    binding.ColumnContext = true;
                } else {
                    FailAt(ora::MissingKeyword);
                }
            }
            if (binding.ComputeAncillaryData && !binding.IndexContext) {
                Fail(ora::MissingKeyword, binding.Offset);
            }
        }
        ExpectWord("USING");
        do {
            binding.Function.push_back(ParseIdentifier());
        } while (AcceptOp("."));
        if (binding.Function.size() > 3) {
            Fail(ora::InvalidIdentifier, binding.Offset, binding.Function.back().Name);
        }
        op->Bindings.push_back(std::move(binding));
    } while (AcceptOp(","));
    if (!AtEnd() && !IsOp(";")) {
        FailAt(ora::NotProperlyEnded);
    }
    return op;
}

TStatementPtr TSqlParser::ParseCreateDbLink(bool isPublic, bool shared)
{
    auto link = std::make_unique<TCreateDbLinkStmt>();
    link->Public = isPublic;
    link->Shared = shared;
    link->NameOffset = Current().Offset;
    // dblink: database[.domain]...[@connection_qualifier]
    do {
        if (!Current().IsIdent()) {
            FailAt(ora::InvalidIdentifier, Current().Text);
        }
        link->Name += (link->Name.isEmpty() ? QString() : QStringLiteral(".")) + SqlIdentFromToken(Current()).Name;
        Advance();
    } while (AcceptOp("."));
    if (AcceptOp("@")) {
        if (!Current().IsIdent()) {
            FailAt(ora::InvalidIdentifier, Current().Text);
        }
        link->Name += QLatin1Char('@') + SqlIdentFromToken(Current()).Name;
        Advance();
    }
    const auto readSecret = [this]() {
        // an identifier, quoted or not; the password keeps its letters as written
        const TToken &t = Current();
        if (t.Kind != TTokenKind::tkIdentifier && t.Kind != TTokenKind::tkQuotedIdentifier) {
            FailAt(ora::MissingOrInvalidOption);
        }
        const QString text = t.Text;
        Advance();
        return text;
    };
    bool connect = false, authenticated = false, usingGiven = false;
    while (!AtEnd() && !IsOp(";")) {
        if (!connect && AcceptWord("CONNECT")) {
            connect = true;
            ExpectWord("TO");
            if (AcceptWord("CURRENT_USER")) {
                link->CurrentUser = true;
                continue;
            }
            link->UserName = ParseIdentifier().Name;
            ExpectWord("IDENTIFIED");
            ExpectWord("BY");
            link->Password = readSecret();
        } else if (!authenticated && AcceptWord("AUTHENTICATED")) {
            authenticated = true;
            ExpectWord("BY");
            link->AuthUser = ParseIdentifier().Name;
            ExpectWord("IDENTIFIED");
            ExpectWord("BY");
            link->AuthPassword = readSecret();
        } else if (!usingGiven && AcceptWord("USING")) {
            usingGiven = true;
            if (Current().Kind != TTokenKind::tkString) {
                FailAt(ora::StringLiteralRequired);
            }
            link->Using = Current().Text;
            Advance();
        } else {
            FailAt(ora::NotProperlyEnded);
        }
    }
    return link;
}

// ---------------------------------------------------------------------------------------------
// COMMENT, TRUNCATE, RENAME

TStatementPtr TSqlParser::ParseComment()
{
    Advance();  // COMMENT
    auto c = std::make_unique<TCommentStmt>();
    ExpectWord("ON");
    if (AcceptWord("TABLE")) {
        c->Target = TCommentTarget::ctTable;
    } else if (AcceptWord("COLUMN")) {
        c->Target = TCommentTarget::ctColumn;
    } else if (IsWord("MATERIALIZED") && IsWord("VIEW", 1)) {
        Advance();
        Advance();
        c->Target = TCommentTarget::ctMaterializedView;
    } else {
        FailAt(ora::MissingKeyword);
    }
    c->Name = ParseQualifiedName();
    const size_t parts = c->Name.Parts.size();
    if (c->Target == TCommentTarget::ctColumn ? parts < 2 : parts > 2) {
        Fail(ora::InvalidColumnSpec, c->Name.Offset);
    }
    ExpectWord("IS");
    if (Current().Kind != TTokenKind::tkString && Current().Kind != TTokenKind::tkNString) {
        FailAt(ora::StringLiteralRequired);
    }
    c->Text = Current().Text;
    Advance();
    return c;
}

TStatementPtr TSqlParser::ParseTruncate()
{
    Advance();  // TRUNCATE
    auto t = std::make_unique<TTruncateStmt>();
    if (AcceptWord("CLUSTER")) {
        t->Cluster = true;
    } else {
        ExpectWord("TABLE");
    }
    t->Table = ParseObjectName();
    while (!AtEnd() && !IsOp(";")) {
        if (AcceptWord("PRESERVE") || AcceptWord("PURGE")) {
            ExpectWord("MATERIALIZED");
            ExpectWord("VIEW");
            ExpectWord("LOG");
        } else if (AcceptWord("DROP")) {
            AcceptWord("ALL");
            ExpectWord("STORAGE");
        } else if (AcceptWord("REUSE")) {
            ExpectWord("STORAGE");
            t->ReuseStorage = true;
        } else if (AcceptWord("CASCADE")) {
            t->Cascade = true;
        } else {
            FailAt(ora::NotProperlyEnded);
        }
    }
    return t;
}

TStatementPtr TSqlParser::ParseRename()
{
    Advance();  // RENAME
    auto r = std::make_unique<TRenameStmt>();
    r->OldName = ParseIdentifier();
    ExpectWord("TO");
    r->NewName = ParseIdentifier();
    return r;
}

// ---------------------------------------------------------------------------------------------
// Users, roles, grants

TStatementPtr TSqlParser::ParseUser(int start, bool create)
{
    Q_UNUSED(start);
    std::unique_ptr<TUserStmt> u;
    if (create) {
        u = std::make_unique<TCreateUserStmt>();
    } else {
        u = std::make_unique<TAlterUserStmt>();
    }
    u->Name = ParseIdentifier();
    // a password keeps its case: it is taken from the text, not the upper-cased token
    auto password = [&](bool &quoted) -> QString {
        const TToken &t = Current();
        if (t.Kind == TTokenKind::tkQuotedIdentifier) {
            quoted = true;
            QString v = t.Text;
            Advance();
            return v;
        }
        if (t.Kind == TTokenKind::tkIdentifier || t.Kind == TTokenKind::tkNumber) {
            QString v = SourceText(t.Offset, t.End());
            Advance();
            return v;
        }
        if (t.Kind == TTokenKind::tkEnd) {
            FailAt(ora::UnexpectedEnd);
        }
        FailAt(ora::MissingOrInvalidOption);
    };
    bool any = false;
    while (!AtEnd() && !IsOp(";")) {
        any = true;
        if (AcceptWord("IDENTIFIED")) {
            if (AcceptWord("BY")) {
                if (IsWord("VALUES") && Peek(1).Kind == TTokenKind::tkString) {
                    Advance();
                    u->PasswordValues = Current().Text;
                    Advance();
                } else {
                    u->Password = password(u->PasswordQuoted);
                    if (AcceptWord("REPLACE")) {
                        bool q = false;
                        u->ReplacePassword = password(q);
                    }
                }
            } else if (AcceptWord("EXTERNALLY")) {
                u->IdentifiedExternally = true;
                if (AcceptWord("AS") && Current().Kind == TTokenKind::tkString) {
                    Advance();
                }
            } else if (AcceptWord("GLOBALLY")) {
                u->IdentifiedGlobally = true;
                if (AcceptWord("AS") && Current().Kind == TTokenKind::tkString) {
                    Advance();
                }
            } else {
                FailAt(ora::MissingKeyword);
            }
        } else if (IsWord("NO") && IsWord("AUTHENTICATION", 1)) {
            Advance();
            Advance();
        } else if (IsWord("DEFAULT") && IsWord("TABLESPACE", 1)) {
            Advance();
            Advance();
            u->DefaultTablespace = ParseIdentifier();
        } else if (IsWord("DEFAULT") && IsWord("ROLE", 1)) {
            Advance();
            Advance();
            const int s = Current().Offset;
            while (!AtEnd() && !IsOp(";") && !IsWord("IDENTIFIED") && !IsWord("PROFILE") &&
                   !IsWord("ACCOUNT") && !IsWord("PASSWORD") && !IsWord("QUOTA")) {
                Advance();
            }
            u->DefaultRole = SourceText(s, PrevEnd());
        } else if (IsWord("DEFAULT") && IsWord("COLLATION", 1)) {
            Advance();
            Advance();
            ParseIdentifier();
        } else if (IsWord("LOCAL") && IsWord("TEMPORARY", 1)) {
            Advance();
            Advance();
            ExpectWord("TABLESPACE");
            ParseIdentifier();
        } else if (IsWord("TEMPORARY") && IsWord("TABLESPACE", 1)) {
            Advance();
            Advance();
            u->TemporaryTablespace = ParseIdentifier();
        } else if (AcceptWord("QUOTA")) {
            TQuota q;
            q.Size = ParseSizeText();
            ExpectWord("ON");
            q.Tablespace = ParseIdentifier();
            u->Quotas.push_back(std::move(q));
        } else if (AcceptWord("PROFILE")) {
            if (IsWord("DEFAULT")) {
                u->Profile = SqlIdentFromToken(Current());
                Advance();
            } else {
                u->Profile = ParseIdentifier();
            }
        } else if (IsWord("PASSWORD") && IsWord("EXPIRE", 1)) {
            Advance();
            Advance();
            u->PasswordExpire = true;
        } else if (AcceptWord("ACCOUNT")) {
            if (AcceptWord("LOCK")) {
                u->AccountLocked = true;
            } else {
                ExpectWord("UNLOCK");
                u->AccountLocked = false;
            }
        } else if (IsWord("ENABLE") && IsWord("EDITIONS", 1)) {
            Advance();
            Advance();
        } else if (IsWord("CONTAINER") && Peek(1).IsOp("=")) {
            Advance();
            Advance();
            Advance();
        } else if (!create && (IsWord("GRANT") || IsWord("REVOKE"))) {
            while (!AtEnd() && !IsOp(";")) {
                Advance();
            }
        } else {
            FailAt(ora::MissingOrInvalidOption);
        }
    }
    if (create && !u->Password && !u->PasswordValues && !u->IdentifiedExternally && !u->IdentifiedGlobally && !any) {
        FailAt(ora::MissingKeyword);
    }
    if (!create && !any) {
        FailAt(ora::MissingOrInvalidOption);
    }
    return u;
}

TStatementPtr TSqlParser::ParseRole(int start, bool create)
{
    Q_UNUSED(start);
    std::unique_ptr<TRoleStmt> r;
    if (create) {
        r = std::make_unique<TCreateRoleStmt>();
    } else {
        r = std::make_unique<TAlterRoleStmt>();
    }
    r->Name = ParseIdentifier();
    if (IsWord("NOT") && IsWord("IDENTIFIED", 1)) {
        Advance();
        Advance();
        r->NotIdentified = true;
    } else if (AcceptWord("IDENTIFIED")) {
        if (AcceptWord("BY")) {
            const TToken &t = Current();
            if (!t.IsIdent()) {
                FailAt(ora::MissingOrInvalidOption);
            }
            r->Password = t.Kind == TTokenKind::tkQuotedIdentifier ? t.Text : SourceText(t.Offset, t.End());
            Advance();
        } else if (AcceptWord("EXTERNALLY") || AcceptWord("GLOBALLY")) {
            r->IdentifiedExternally = true;
        } else {
            ExpectWord("USING");
            ParseObjectName();
        }
    } else if (!create) {
        FailAt(ora::MissingOrInvalidOption);
    }
    if (IsWord("CONTAINER") && Peek(1).IsOp("=")) {
        Advance();
        Advance();
        Advance();
    }
    return r;
}

TStatementPtr TSqlParser::ParseGrant(bool revoke)
{
    Advance();  // GRANT / REVOKE
    std::unique_ptr<TGrantStmt> g;
    if (revoke) {
        g = std::make_unique<TRevokeStmt>();
    } else {
        g = std::make_unique<TGrantStmt>();
    }
    const char *const toWord = revoke ? "FROM" : "TO";
    do {
        TPrivilege p;
        p.Offset = Current().Offset;
        if (Current().Kind == TTokenKind::tkQuotedIdentifier) {
            p.Name = Current().Text;
            p.Quoted = true;
            Advance();
        } else {
            QStringList words;
            while (Current().Kind == TTokenKind::tkIdentifier && !IsWord("ON") && !IsWord(toWord)) {
                words << Current().Text;
                Advance();
            }
            if (words.isEmpty()) {
                if (AtEnd()) {
                    FailAt(ora::UnexpectedEnd);
                }
                FailAt(ora::MissingOrInvalidOption);
            }
            p.Name = words.join(QLatin1Char(' '));
        }
        if (IsOp("(")) {
            p.Columns = ParseIdentList();
        }
        p.Length = PrevEnd() - p.Offset;
        g->Privileges.push_back(std::move(p));
    } while (AcceptOp(","));
    if (AcceptWord("ON")) {
        g->HasObject = true;
        if (IsWord("DIRECTORY") || IsWord("EDITION") || IsWord("MINING") ||
            (IsWord("JAVA") && SqlDdlWordIn(Peek(1), {"SOURCE", "RESOURCE"})) ||
            (IsWord("SQL") && IsWord("TRANSLATION", 1)) || IsWord("USER")) {
            QString type = Current().Text;
            Advance();
            if (type == QLatin1String("JAVA") || type == QLatin1String("MINING") || type == QLatin1String("SQL")) {
                type += QLatin1Char(' ') + Current().Text;
                Advance();
                if (type == QLatin1String("SQL TRANSLATION")) {
                    ExpectWord("PROFILE");
                    type += QStringLiteral(" PROFILE");
                }
            }
            g->ObjectType = type;
        }
        g->Object = ParseObjectName();
    }
    if (!AcceptWord(toWord)) {
        FailAt(ora::MissingKeyword);
    }
    do {
        if (IsWord("PUBLIC")) {
            g->Grantees.push_back(SqlIdentFromToken(Current()));
            Advance();
        } else {
            g->Grantees.push_back(ParseIdentifier());
        }
    } while (AcceptOp(","));
    if (!revoke && AcceptWord("IDENTIFIED")) {
        ExpectWord("BY");
        Advance();
    }
    while (!AtEnd() && !IsOp(";")) {
        if (!revoke && AcceptWord("WITH")) {
            if (AcceptWord("ADMIN")) {
                g->WithAdminOption = true;
            } else if (AcceptWord("GRANT")) {
                g->WithGrantOption = true;
            } else if (AcceptWord("HIERARCHY")) {
                g->WithHierarchyOption = true;
            } else if (!AcceptWord("DELEGATE")) {
                FailAt(ora::MissingKeyword);
            }
            ExpectWord("OPTION");
        } else if (revoke && IsWord("CASCADE") && IsWord("CONSTRAINTS", 1)) {
            Advance();
            Advance();
            g->CascadeConstraints = true;
        } else if (revoke && AcceptWord("FORCE")) {
            g->Force = true;
        } else if (IsWord("CONTAINER") && Peek(1).IsOp("=")) {
            Advance();
            Advance();
            Advance();
        } else {
            FailAt(ora::NotProperlyEnded);
        }
    }
    return g;
}

// ---------------------------------------------------------------------------------------------
// Recycle bin

TStatementPtr TSqlParser::ParsePurge()
{
    Advance();  // PURGE
    auto p = std::make_unique<TPurgeStmt>();
    if (AcceptWord("RECYCLEBIN")) {
        p->What = QStringLiteral("RECYCLEBIN");
    } else if (AcceptWord("DBA_RECYCLEBIN")) {
        p->What = QStringLiteral("DBA_RECYCLEBIN");
    } else if (AcceptWord("TABLE")) {
        p->What = QStringLiteral("TABLE");
        p->Name = ParseObjectName();
    } else if (AcceptWord("INDEX")) {
        p->What = QStringLiteral("INDEX");
        p->Name = ParseObjectName();
    } else if (AcceptWord("TABLESPACE")) {
        p->What = QStringLiteral("TABLESPACE");
        p->Name.Name = ParseIdentifier();
        if (AcceptWord("USER")) {
            ParseIdentifier();
        }
    } else {
        FailAt(ora::MissingKeyword);
    }
    return p;
}

TStatementPtr TSqlParser::ParseFlashback()
{
    Advance();  // FLASHBACK
    ExpectWord("TABLE");
    auto f = std::make_unique<TFlashbackTableStmt>();
    do {
        f->Tables.push_back(ParseObjectName());
    } while (AcceptOp(","));
    ExpectWord("TO");
    if (IsWord("BEFORE")) {
        Advance();
        ExpectWord("DROP");
        f->ToBeforeDrop = true;
        if (AcceptWord("RENAME")) {
            ExpectWord("TO");
            f->RenameTo = ParseIdentifier();
        }
        return f;
    }
    const int s = Current().Offset;
    if (!SqlDdlWordIn(Current(), {"SCN", "TIMESTAMP", "RESTORE"})) {
        FailAt(ora::MissingKeyword);
    }
    while (!AtEnd() && !IsOp(";")) {
        Advance();
    }
    f->Other = SourceText(s, PrevEnd());
    return f;
}

// ---------------------------------------------------------------------------------------------
// PL/SQL units: recognised and kept whole for a later PL/SQL parser

TStatementPtr TSqlParser::ParsePlsqlUnit(int start, const QString &unitType, bool orReplace)
{
    auto unit = std::make_unique<TPlsqlUnitStmt>();
    unit->UnitType = unitType;
    unit->OrReplace = orReplace;
    if (unitType == QLatin1String("JAVA")) {
        // CREATE JAVA SOURCE|CLASS|RESOURCE NAMED "name" ...
        while (!AtEnd() && !IsWord("NAMED")) {
            Advance();
        }
        if (AcceptWord("NAMED") && Current().IsIdent()) {
            unit->Name = ParseObjectName();
        }
    } else {
        if (IsWord("IF") && IsWord("NOT", 1) && IsWord("EXISTS", 2)) {
            Advance();
            Advance();
            Advance();
        }
        unit->Name = ParseObjectName();
    }
    unit->Offset = start;
    unit->Text = FSql.mid(start).trimmed();
    unit->Length = int(unit->Text.size());
    FPos = int(FTokens.size()) - 1;
    return unit;
}

TStatementPtr TSqlParser::ParseAnonymousBlock()
{
    auto unit = std::make_unique<TPlsqlUnitStmt>();
    unit->UnitType = QStringLiteral("BLOCK");
    const int start = Current().Offset;
    unit->Offset = start;
    unit->Text = FSql.mid(start).trimmed();
    unit->Length = int(unit->Text.size());
    FPos = int(FTokens.size()) - 1;
    return unit;
}

}  // namespace engine
