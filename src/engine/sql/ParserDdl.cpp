// DDL statements: indexes, views, sequences, synonyms, operators, database links, comments,
// users, roles, grants, recycle bin; PL/SQL units are recognised and kept as text. Tables are in
// ParserDdlTable.cpp.

#include "engine/sql/Parser.h"
#include "engine/sql/AstStorage.h"

#include "engine/sql/ParserUtil.h"
#include "engine/types/OraNumber.h"

#include <QRegularExpression>

namespace engine {

// Consumes a parenthesised group whole, whatever is inside, for clauses that are accepted without
// being kept. The count starts at 1 for the bracket ExpectOp has taken: in (a (b) c) it goes 1, 2,
// 1, 0, and the last closing bracket is consumed as well. Text that ends early is reported as a
// missing right parenthesis.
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

// Returns a number as text in a plain spelling: - 5 gives -5, +5 gives 5, and 1.9e+09 gives
// 1900000000. The text is cut from the source, sign included, which is why blanks between the sign
// and the digits have to be removed. A value such as 0.5 is not whole and keeps its spelling.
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
    // Plain digits skip the conversion. A text that TryParseOraNumber rejects is returned as
    // written, with no error raised here.
    if (text.contains(QRegularExpression(QStringLiteral("[.eE]"))) && TryParseOraNumber(text, value)) {
        const TDecimal d = value.ToDecimal();
        if (d.IsIntegral()) {
            text = d.ToText();
        }
    }
    return text;
}

// Gives the size as text, unit included: 10M stays 10M. The unit must touch the number; for 10 M
// the result is 10, and M is left as the next token for the caller to deal with.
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
    // Taken before CREATE is consumed, since statements kept as text are cut from this offset. The
    // method first lets the storage statements claim the tokens, then collects the modifiers,
    // checks them against the kind of object, and hands over to that kind's parser.
    const int start = Current().Offset;
    Advance();  // CREATE
    if (StorageStatementAhead(*this, QStringLiteral("CREATE"))) {
        return ParseStorageStatement(*this, QStringLiteral("CREATE"));
    }
    if (IsWord("DATABASE") && !IsWord("LINK", 1)) {
        // CREATE DATABASE makes a database on an instance that has none mounted; this one is
        // open, as Oracle's is when a session can send the statement
        FailAt(1501, QStringLiteral("CREATE DATABASE failed\nORA-01100: database already mounted"));
    }
    bool orReplace = false;
    bool force = false;
    bool isPublic = false;
    bool globalTemporary = false;
    bool privateTemporary = false;
    bool unique = false;
    bool bitmap = false;
    bool shared = false;
    // Unset means that neither word was written, which is different from an explicit EDITIONABLE
    // or NONEDITIONABLE. The value is passed on to views, synonyms and PL/SQL units in this
    // three-way form.
    std::optional<bool> editionable;
    if (IsWord("OR")) {
        Advance();
        ExpectWord("REPLACE");
        orReplace = true;
    }
    // Collects modifiers in any order without judging them; combinations are checked once the kind
    // is known. Between FORCE and NOFORCE the last one counts. The two-word forms look ahead
    // before consuming, so PRIVATE in front of OUTLINE stays in place for the test after the loop.
    while (true) {
        if (AcceptWord("FORCE")) {
            force = true;
        } else if (AcceptWord("NOFORCE")) {
            force = false;
        } else if (IsWord("NO") && IsWord("FORCE", 1)) {
            Advance();
            Advance();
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
    // FORCE also belongs to the analytic kinds the engine refuses by name
    if (force && !isPublic && !globalTemporary && !privateTemporary && !unique && !bitmap && !shared && !editionable &&
        ((IsWord("ANALYTIC") && IsWord("VIEW", 1)) || (IsWord("ATTRIBUTE") && IsWord("DIMENSION", 1)) || IsWord("HIERARCHY"))) {
        // This has to come before the modifier check below. There FORCE is allowed for VIEW alone,
        // so CREATE FORCE ANALYTIC VIEW would end as an invalid CREATE command and not as a kind
        // the engine does not implement.
        RefuseUnmodelledKind("CREATE");
    }
    if (IsWord("INDEXTYPE") || IsWord("DIMENSION") || IsWord("OUTLINE") || (IsWord("PRIVATE") && IsWord("OUTLINE", 1))) {
        // ParseSchemaKind keeps these kinds as a span of text, so a modifier that does not fit has
        // to be refused here. FORCE fits DIMENSION and PUBLIC fits OUTLINE. Testing editionable
        // asks whether it is set, not what it holds, so NONEDITIONABLE is refused as well.
        if ((force && !IsWord("DIMENSION")) || globalTemporary || privateTemporary || unique || bitmap || shared || editionable ||
            (isPublic && !IsWord("OUTLINE"))) {
            FailAt(ora::InvalidCreateCommand);
        }
        return ParseSchemaKind("CREATE", start);
    }
    // each modifier belongs to one kind of object
    const bool isTable = IsWord("TABLE");
    const bool isIndex = IsWord("INDEX");
    const bool isView = IsWord("VIEW");
    const bool isSynonym = IsWord("SYNONYM");
    const bool isDbLink = IsWord("DATABASE") && IsWord("LINK", 1);
    // CREATE UNIQUE TABLE, CREATE PUBLIC VIEW and CREATE OR REPLACE INDEX all end here. The check
    // has to come before the branches below, because they consume the kind's word and pass on just
    // the modifiers that concern them; a misplaced one would be lost without an error.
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
        // The cast relies on ParseCreateView returning a TCreateViewStmt. FORCE and the
        // editionable state are filled in here because they were read before the kind was known
        // and are not among its parameters.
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
    } else if (AcceptWord("PROFILE")) {
        stmt = ParseProfile(true);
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
        // The unit type is taken from the current word; for CREATE AND COMPILE the words before
        // JAVA have been skipped by now. BODY joins the type, so CREATE PACKAGE BODY p gives the
        // type PACKAGE BODY and leaves p as the next token for ParsePlsqlUnit.
        unitType = Current().Text;
        Advance();
        if ((unitType == QLatin1String("PACKAGE") || unitType == QLatin1String("TYPE")) &&
            AcceptWord("BODY")) {
            unitType += QStringLiteral(" BODY");
        }
        stmt = ParsePlsqlUnit(start, unitType, orReplace);
        static_cast<TPlsqlUnitStmt *>(stmt.get())->Editionable = editionable;
    } else if ((IsWord("RESTORE") && IsWord("POINT", 1)) || (IsWord("CLEAN") && IsWord("RESTORE", 1))) {
        stmt = ParseRestorePoint(false);
    } else if (IsWord("EDITION")) {
        stmt = ParseEdition(false);
    } else if (IsWord("MATERIALIZED") && IsWord("VIEW", 1)) {
        Advance();
        Advance();
        // LOG decides between two different statements, the log and the view itself, and is
        // consumed by the test.
        stmt = AcceptWord("LOG") ? ParseMViewLog(true) : ParseCreateMView(start);
    } else if (AcceptWord("CLUSTER")) {
        stmt = ParseCluster(true);
    } else {
        // Nothing matched. A kind the engine knows by name but does not implement gets its own
        // message from RefuseUnmodelledKind; when that call returns, the word is unknown and the
        // general error follows.
        if (AtEnd()) {
            FailAt(ora::InvalidCreateCommand);
        }
        RefuseUnmodelledKind("CREATE");
        FailAt(ora::InvalidCreateCommand);
    }
    return stmt;
}

// Reads the name, USING with the package, and an optional clause on how the context is initialised
// or accessed. A context belongs to no schema, so a qualified name is refused, while the package
// may have one. Type holds the clause in its full wording and stays as constructed when the clause
// is missing.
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

// Dispatches on the words after ALTER. Branches that test with AcceptWord have consumed the kind
// when they call its parser; those that test with IsWord skip the words themselves or leave them
// to the callee. When nothing matches the method ends in FailAt, which the code relies on not to
// return.
TStatementPtr TSqlParser::ParseAlter()
{
    const int start = Current().Offset;
    Advance();  // ALTER
    {
        // ALTER [SHARED] [PUBLIC] DATABASE LINK name CONNECT TO .. [AUTHENTICATED BY ..]
        const bool shared = IsWord("SHARED") && IsWord("PUBLIC", 1);
        // Counts the words in front of DATABASE: 2 for SHARED PUBLIC, 1 for PUBLIC, 0 for neither.
        // The same number gives the words to skip, so for SHARED PUBLIC DATABASE LINK the loop
        // skips 4 and leaves the link's name current. All this is tried before
        // StorageStatementAhead gets to see the word DATABASE.
        const int at = shared ? 2 : IsWord("PUBLIC") ? 1 : 0;
        if (IsWord("DATABASE", at) && IsWord("LINK", at + 1)) {
            const bool isPublic = at > 0;
            for (int i = 0; i < at + 2; ++i) {
                Advance();
            }
            TStatementPtr stmt = ParseCreateDbLink(isPublic, shared);
            // The CREATE parser is reused and its result narrowed: ALTER takes no USING clause and
            // needs a named user. CONNECT TO CURRENT_USER leaves UserName empty, so it is refused
            // here too.
            auto *link = static_cast<TCreateDbLinkStmt *>(stmt.get());
            if (!link->Using.isEmpty() || link->UserName.isEmpty()) {
                FailAt(ora::MissingOrInvalidOption);
            }
            link->Alter = true;
            return stmt;
        }
    }
    if (StorageStatementAhead(*this, QStringLiteral("ALTER"))) {
        return ParseStorageStatement(*this, QStringLiteral("ALTER"));
    }
    if (AcceptWord("SESSION")) {
        return ParseAlterSession(start);
    }
    if (AcceptWord("SYSTEM")) {
        return ParseAlterSystem(start);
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
        if (AcceptWord("COMPILE")) {
            av->Action = TAlterViewAction::avCompile;
        } else if (AcceptWord("ADD")) {
            av->Action = TAlterViewAction::avAddConstraint;
            av->Constraint = ParseOutOfLineConstraint();
        } else if (AcceptWord("MODIFY")) {
            av->Action = TAlterViewAction::avModifyConstraint;
            ExpectWord("CONSTRAINT");
            av->ConstraintName = ParseIdentifier();
            if (AcceptWord("RELY")) {
                av->Rely = true;
            } else {
                ExpectWord("NORELY");
            }
        } else if (AcceptWord("DROP")) {
            // The constraint is given in one of three ways: by name, as PRIMARY KEY, or as UNIQUE
            // with its column list. Each way fills a field of its own, so a reader of the
            // statement has to look at all three.
            av->Action = TAlterViewAction::avDropConstraint;
            if (AcceptWord("CONSTRAINT")) {
                av->ConstraintName = ParseIdentifier();
            } else if (AcceptWord("PRIMARY")) {
                ExpectWord("KEY");
                av->DropPrimaryKey = true;
            } else {
                ExpectWord("UNIQUE");
                av->DropUnique = ParseIdentList();
            }
        } else {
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
    if (AcceptWord("PROFILE")) {
        return ParseProfile(false);
    }
    if (IsWord("SYNONYM") || (IsWord("PUBLIC") && IsWord("SYNONYM", 1))) {
        auto as = std::make_unique<TAlterSynonymStmt>();
        // AcceptWord consumes PUBLIC and gives the flag in one step, so SYNONYM is the current
        // token in either case when the next line skips it.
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
    if (IsWord("MATERIALIZED") && IsWord("VIEW", 1)) {
        Advance();
        Advance();
        // LOG is consumed by the test, and false tells ParseMViewLog that this is ALTER and not
        // CREATE.
        return AcceptWord("LOG") ? ParseMViewLog(false) : ParseAlterMView();
    }
    if (AcceptWord("CLUSTER")) {
        return ParseCluster(false);
    }
    if (IsWord("INDEXTYPE") || IsWord("DIMENSION") || IsWord("OUTLINE") ||
        (IsWord("JAVA") && SqlDdlWordIn(Peek(1), {"SOURCE", "CLASS", "RESOURCE"}))) {
        return ParseSchemaKind("ALTER", start);
    }
    if (IsWord("LIBRARY") || IsWord("OPERATOR")) {
        auto stmt = ParseSchemaKind("ALTER", start);
        static_cast<TSchemaKindStmt *>(stmt.get())->Kind = static_cast<TSchemaKindStmt *>(stmt.get())->Kind.toUpper();
        return stmt;
    }
    // The same order as at the end of ParseCreate: a known but unimplemented kind is reported by
    // name, and the general error covers everything else.
    RefuseUnmodelledKind("ALTER");
    FailAt(ora::InvalidAlterCommand);
}

// The kinds whose clauses the DDL unit reads from the tokens: only the verb and kind are taken
// here, and the whole text is the statement.
TStatementPtr TSqlParser::ParseSchemaKind(const char *verb, int start)
{
    auto stmt = std::make_unique<TSchemaKindStmt>();
    stmt->Verb = QLatin1String(verb);
    // ParseCreate lets PRIVATE through when OUTLINE follows it, so in that case the kind is
    // OUTLINE. Otherwise the current word is already the kind.
    stmt->Kind = IsWord("PRIVATE") ? QStringLiteral("OUTLINE") : Current().Text;
    stmt->Offset = start;
    stmt->Length = int(FSql.size()) - start;
    // Moves to the last token, so the rest of the text counts as read and none of it is checked
    // here. The span matches this: it runs from the verb to the end of the SQL text.
    FPos = int(FTokens.size()) - 1;
    return stmt;
}

// Compares the words at the current position with the table and raises an error that names verb
// and kind, as in CREATE ANALYTIC VIEW. Nothing is consumed. When no entry matches it simply
// returns, so a caller that cannot go on must raise its own error afterwards.
void TSqlParser::RefuseUnmodelledKind(const char *verb) const
{
    static const std::vector<std::pair<QStringList, const char *>> kinds = {
        {{QStringLiteral("ANALYTIC"), QStringLiteral("VIEW")}, "ANALYTIC VIEW"},
        {{QStringLiteral("ATTRIBUTE"), QStringLiteral("DIMENSION")}, "ATTRIBUTE DIMENSION"},
        {{QStringLiteral("HIERARCHY")}, "HIERARCHY"},
        {{QStringLiteral("LOCKDOWN"), QStringLiteral("PROFILE")}, "LOCKDOWN PROFILE"},
        {{QStringLiteral("AUDIT"), QStringLiteral("POLICY")}, "AUDIT POLICY"},
        {{QStringLiteral("FLASHBACK"), QStringLiteral("ARCHIVE")}, "FLASHBACK ARCHIVE"},
        {{QStringLiteral("DISKGROUP")}, "DISKGROUP"},
        {{QStringLiteral("PLUGGABLE"), QStringLiteral("DATABASE")}, "PLUGGABLE DATABASE"},
    };
    for (const auto &[words, kind] : kinds) {
        bool match = true;
        for (int i = 0; i < words.size() && match; ++i) {
            // The index is also the look-ahead distance, so both words of an entry have to stand
            // side by side at the current position. The loop stops at the first word that differs.
            match = IsWord(words[i].toLatin1().constData(), i);
        }
        if (match) {
            FailAt(ora::UnimplementedFeature, QStringLiteral("%1 %2").arg(QLatin1String(verb), QLatin1String(kind)));
        }
    }
}

// ANALYZE TABLE | INDEX | CLUSTER [schema.]name [PARTITION (p) | SUBPARTITION (p)] action
TStatementPtr TSqlParser::ParseAnalyze()
{
    Advance();  // ANALYZE
    // Filled in a fixed order: the kind of object, its name, an optional partition, then one
    // action. Several option words are checked for their syntax and leave nothing in the
    // statement, such as ONLINE, OFFLINE and SIZE.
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
        // The partition's name is kept, the subpartition's is not: its brackets are skipped
        // unread.
        Advance();
        SkipBalanced();
    }
    auto statisticsWord = [&]() {
        AcceptWord("SYSTEM");
        ExpectWord("STATISTICS");
    };
    // Takes any number of FOR clauses in a row, including none. They add up as flags and a column
    // list on the statement, so a later clause does not undo an earlier one.
    auto forClauses = [&]() {
        while (IsWord("FOR")) {
            Advance();
            an->HasFor = true;
            if (AcceptWord("TABLE")) {
                an->ForTable = true;
            } else if (AcceptWord("ALL")) {
                if (AcceptWord("INDEXED")) {
                    ExpectWord("COLUMNS");
                    // Both flags are set, so FOR ALL INDEXED COLUMNS looks like FOR ALL COLUMNS to
                    // code that tests ForAllColumns alone.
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
                    // SIZE may stand before a column, after it, or in both places: SIZE 10 a SIZE
                    // 20, b is accepted. The token after SIZE is skipped, so ForColumns ends up
                    // with a and b and no sizes.
                    if (AcceptWord("SIZE")) {
                        Advance();
                    }
                    an->ForColumns.push_back(ParseIdentifier());
                    if (AcceptWord("SIZE")) {
                        Advance();
                    }
                } while (AcceptOp(","));
                // The columns have taken their own SIZE already, so the shared check at the end of
                // the loop is passed over.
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
        // FOR may come before SAMPLE or after it, hence the second call further down. SAMPLE 10
        // PERCENT gives a SampleSize of 10 with SamplePercent set; without PERCENT the word ROWS
        // is required.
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
                // ONLINE and OFFLINE are accepted in two places, here after CASCADE FAST or
                // CASCADE COMPLETE, and again after INTO. None of these four words is recorded.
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
    // All the actions end here, so words left over are an error and are not passed over in
    // silence.
    if (!AtEnd() && !IsOp(";")) {
        FailAt(ora::NotProperlyEnded);
    }
    return an;
}

// Works in three steps: the kind, a name in the form that kind uses, then options in any order.
// RESTORE POINT and EDITION leave early with statements of their own, and the TDropStmt made here
// is discarded.
TStatementPtr TSqlParser::ParseDrop()
{
    Advance();  // DROP
    if (StorageStatementAhead(*this, QStringLiteral("DROP"))) {
        return ParseStorageStatement(*this, QStringLiteral("DROP"));
    }
    auto drop = std::make_unique<TDropStmt>();
    drop->Public = AcceptWord("PUBLIC");
    const TToken &t = Current();
    QString type;
    // PUBLIC fits a synonym or a database link. DATABASE without LINK passes this test, but no
    // branch below takes it, so it ends as an invalid DROP option as well.
    if (drop->Public) {
        if (!IsWord("SYNONYM") && !IsWord("DATABASE")) {
            FailAt(ora::InvalidDropOption);
        }
    }
    if (SqlDdlWordIn(t, {"TABLE", "VIEW", "INDEX", "SEQUENCE", "SYNONYM", "USER", "ROLE",
                         "PROCEDURE", "FUNCTION", "TRIGGER", "LIBRARY", "DIRECTORY", "CLUSTER",
                         "CONTEXT", "PROFILE", "TABLESPACE", "OPERATOR", "INDEXTYPE", "DIMENSION", "OUTLINE"})) {
        type = t.Text;
        Advance();
    } else if (SqlDdlWordIn(t, {"PACKAGE", "TYPE"})) {
        type = t.Text;
        Advance();
        // The same type names as in ParseCreate: DROP PACKAGE BODY p gives PACKAGE BODY, and DROP
        // PACKAGE p gives PACKAGE.
        if (AcceptWord("BODY")) {
            type += QStringLiteral(" BODY");
        }
    } else if (IsWord("MATERIALIZED") && IsWord("VIEW", 1)) {
        Advance();
        Advance();
        type = QStringLiteral("MATERIALIZED VIEW");
        if (IsWord("LOG")) {
            Advance();
            // A log is dropped by the name after ON, which is its table's, so the statement holds
            // a table name under the type MATERIALIZED VIEW LOG.
            ExpectWord("ON");
            type = QStringLiteral("MATERIALIZED VIEW LOG");
        }
    } else if (IsWord("DATABASE") && IsWord("LINK", 1)) {
        Advance();
        Advance();
        type = QStringLiteral("DATABASE LINK");
    } else if (IsWord("JAVA") && SqlDdlWordIn(Peek(1), {"SOURCE", "CLASS", "RESOURCE"})) {
        Advance();
        // The second word becomes part of the type, as in JAVA SOURCE. JAVA followed by a word
        // outside the list does not get here and falls to the error branch.
        type = QStringLiteral("JAVA ") + Current().Text;
        Advance();
    } else if (IsWord("RESTORE") && IsWord("POINT", 1)) {
        return ParseRestorePoint(true);
    } else if (IsWord("EDITION")) {
        return ParseEdition(true);
    } else {
        RefuseUnmodelledKind("DROP");
        FailAt(ora::InvalidDropOption);
    }
    drop->ObjectType = type;
    // These kinds belong to no schema, so a single identifier is read and the name's offset and
    // length are set by hand. In DROP USER a.b the name is a, and the dot then fails in the option
    // loop.
    if (type == QLatin1String("USER") || type == QLatin1String("ROLE") ||
        type == QLatin1String("PROFILE") || type == QLatin1String("TABLESPACE") ||
        type == QLatin1String("DIRECTORY") || type == QLatin1String("CONTEXT")) {
        drop->Name.Offset = Current().Offset;
        if (type == QLatin1String("PROFILE") && IsWord("DEFAULT")) {
            // the profile DEFAULT, a reserved word as a name (refused when dropped)
            drop->Name.Name = SqlIdentFromToken(Current());
            Advance();
        } else {
            drop->Name.Name = ParseIdentifier();
        }
        drop->Name.Length = PrevEnd() - drop->Name.Offset;
    } else if (type == QLatin1String("DATABASE LINK")) {
        drop->Name.Offset = Current().Offset;
        // A link's name may carry a domain, so the dotted parts are joined into one name:
        // sales.north is a link of that name and not an object north in a schema sales.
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
        // The two-word form is tested first, because AcceptWord would take CASCADE and leave
        // CONSTRAINTS to fail in the next round. Apart from the INVALIDATION pair, which needs an
        // index, the options are not checked against the kind of object.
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
        } else if ((IsWord("DEFERRED") || IsWord("IMMEDIATE")) && IsWord("INVALIDATION", 1) && type == QLatin1String("INDEX")) {
            Advance();
            Advance();
        } else if (AcceptWord("VALIDATE") || AcceptWord("ONLINE") || AcceptWord("INVALIDATION")) {
            // accepted, nothing to do
        } else if (IsWord("PRESERVE") && IsWord("TABLE", 1)) {
            Advance();
            Advance();
            drop->PreserveTable = true;
        } else if (IsWord("INCLUDING") && IsWord("TABLES", 1)) {
            Advance();
            Advance();
            drop->IncludingTables = true;
        } else if (IsWord("PRESERVE") || IsWord("INCLUDING") || IsWord("KEEP")) {
            // Other PRESERVE, INCLUDING and KEEP clauses are skipped to the end of the statement
            // without a record, along with any options after them. PRESERVE TABLE and INCLUDING
            // TABLES therefore have to be tested before this branch.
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
// Indexes, views, sequences, synonyms

TStatementPtr TSqlParser::ParseCreateIndex(int start, bool unique, bool bitmap)
{
    Q_UNUSED(start);
    // The caller has read UNIQUE and BITMAP and consumed INDEX. An index on a cluster returns
    // early, as it has no column list; for a table the columns, the physical properties and the
    // closing words follow in that order.
    auto ci = std::make_unique<TCreateIndexStmt>();
    ci->Unique = unique;
    ci->Bitmap = bitmap;
    ci->Name = ParseObjectName();
    if (!AcceptWord("ON")) {
        FailAt(ora::MissingOnKeyword);
    }
    ci->OnCluster = AcceptWord("CLUSTER");
    ci->Table = ParseObjectName();
    if (ci->OnCluster) {
        // an index of a cluster's key: no column list
        ParsePhysicalProperties(ci->Physical, false);
        return ci;
    }
    ci->TableAlias = ParseOptionalAlias(false);
    ExpectOp("(");
    do {
        TIndexColumn col;
        col.Offset = Current().Offset;
        col.Expr = ParseExpr();
        // Text is the expression as written, without ASC or DESC, while Length covers the
        // direction too: UPPER(name) DESC has the text UPPER(name) and the length 16.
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
    // Repeats until a round finds neither clause, so visibility and invalidation can come in
    // either order. Whatever follows them is left unread for the caller.
    for (bool more = true; more;) {
        more = false;
        if (IsWord("VISIBLE") || IsWord("INVISIBLE")) {
            ci->Invisible = IsWord("INVISIBLE");
            Advance();
            more = true;
        }
        if ((IsWord("DEFERRED") || IsWord("IMMEDIATE")) && IsWord("INVALIDATION", 1)) {
            // when dependent cursors are invalidated: the engine prepares them again at once
            Advance();
            Advance();
            more = true;
        }
    }
    return ci;
}

TStatementPtr TSqlParser::ParseAlterIndex(int start)
{
    Q_UNUSED(start);
    auto ai = std::make_unique<TAlterIndexStmt>();
    // The word after the name sorts the statement into rename, rebuild or other. A rename is
    // complete after its new name. The other two share the option loop below, which keeps the
    // physical clauses and the visibility and accepts the remaining words without a record.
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
            // The partition's name is read and dropped: the statement tells that a partition was
            // named, not which one.
            ParseIdentifier();
            ai->Partition = true;
        }
    } else {
        ai->Action = TAlterIndexActionKind::aiOther;
    }
    // Marks where the options start. If nothing has been consumed by the end, PrevEnd() is still
    // at or before this point, so a bare ALTER INDEX i fails. REBUILD is exempt from that check,
    // as it needs no options.
    const int s = Current().Offset;
    while (!AtEnd() && !IsOp(";")) {
        // ParsePhysicalClause gets the first try at each position. What it does not take must be
        // one of the listed words, and a bracketed group right after such a word is skipped whole.
        // The visibility has to be noted before its word is consumed.
        if (!ParsePhysicalClause(ai->Physical, false)) {
            if (IsWord("VISIBLE") || IsWord("INVISIBLE")) {
                ai->Visible = IsWord("VISIBLE");
            }
            if (SqlDdlWordIn(Current(), {"VISIBLE", "INVISIBLE", "COMPILE", "ENABLE", "DISABLE",
                                         "UNUSABLE", "USABLE", "MONITORING", "NOMONITORING",
                                         "USAGE", "COALESCE", "CLEANUP", "SHRINK", "SPACE", "COMPACT", "CASCADE",
                                         "ALLOCATE", "DEALLOCATE", "UNUSED", "UPDATE", "BLOCK",
                                         "REFERENCES", "ONLINE", "PARAMETERS", "KEEP", "EXTENT"})) {
                Advance();
                if (IsOp("(")) {
                    SkipBalanced();
                }
            } else if ((IsWord("DEFERRED") || IsWord("IMMEDIATE")) && IsWord("INVALIDATION", 1)) {
                Advance();
                Advance();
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
    // The parts are read in a fixed order: name, columns or object type, BEQUEATH, the query, and
    // the restriction after it. Force and Editionable are not set here; ParseCreate adds them to
    // the returned statement.
    auto cv = std::make_unique<TCreateViewStmt>();
    cv->OrReplace = orReplace;
    cv->Name = ParseObjectName();
    // Skips three tokens, SHARING, the equals sign and its value, and records nothing. The equals
    // sign is checked so that the word alone is not taken for the clause.
    if (IsWord("SHARING") && Peek(1).IsOp("=")) {
        Advance();
        Advance();
        Advance();
    }
    if (IsOp("(")) {
        Advance();
        do {
            // The list mixes column names with constraints on the whole view. After a constraint
            // continue goes to the loop's condition, so the comma is still consumed.
            if (IsOutOfLineConstraintStart()) {
                cv->Constraints.push_back(ParseOutOfLineConstraint());
                continue;
            }
            cv->Columns.push_back(ParseIdentifier());
            // inline constraints on view columns (RELY DISABLE NOVALIDATE)
            TColumnDef inlined;
            // ParseInlineConstraint fills a column definition, so a temporary one collects the
            // constraints. Each then gets this column as its column list and is moved to the view,
            // next to those written out of line: in (id UNIQUE, name) the constraint ends up with
            // the columns list id.
            while (ParseInlineConstraint(inlined)) {
            }
            for (TConstraintDef &k : inlined.Constraints) {
                k.Columns = {cv->Columns.back()};
                cv->Constraints.push_back(std::move(k));
            }
            if (IsWord("VISIBLE") || IsWord("INVISIBLE")) {
                Advance();
            }
        } while (AcceptOp(","));
        ExpectOp(")");
    } else if (AcceptWord("OF")) {
        cv->OfOffset = Current().Offset;
        if (IsWord("XMLTYPE") || (IsWord("SYS") && Peek(1).IsOp(".") && IsWord("XMLTYPE", 2))) {
            // Steps over an optional SYS and its dot. The test above has seen XMLTYPE ahead, so
            // the loop is bound to reach it, and AcceptWord consumes it.
            while (!AcceptWord("XMLTYPE")) {
                Advance();
            }
            cv->OfXmlType = true;
            if (AcceptWord("XMLSCHEMA")) {
                if (Current().Kind != TTokenKind::tkQuotedIdentifier && Current().Kind != TTokenKind::tkString) {
                    FailAt(ora::MissingOrInvalidOption);
                }
                cv->XmlSchema = Current().Text;
                Advance();
            }
            if (AcceptWord("ELEMENT")) {
                if (Current().Kind != TTokenKind::tkQuotedIdentifier && Current().Kind != TTokenKind::tkString) {
                    FailAt(ora::MissingOrInvalidOption);
                }
                // The element name has to be a quoted identifier or a string like the schema name
                // above it, but it is not kept.
                Advance();
            }
        } else {
            cv->OfType = ParseObjectName();
            if (AcceptWord("UNDER")) {
                // The parent view is read for its syntax and dropped.
                ParseObjectName();
            }
        }
        if (AcceptWord("WITH")) {
            // WITH OBJECT {IDENTIFIER | OID | ID} {DEFAULT | (key, ..)}: how rows are told apart
            ExpectWord("OBJECT");
            if (!AcceptWord("IDENTIFIER") && !AcceptWord("OID")) {
                ExpectWord("ID");
            }
            if (!AcceptWord("DEFAULT")) {
                if (!IsOp("(")) {
                    FailAt(ora::MissingLeftParen);
                }
                // The key columns are not kept in the statement; the brackets just have to
                // balance.
                SkipBalanced();
            }
        }
    }
    if (AcceptWord("BEQUEATH")) {
        // Either choice is accepted and neither is recorded.
        if (!AcceptWord("CURRENT_USER")) {
            ExpectWord("DEFINER");
        }
    }
    ExpectWord("AS");
    if (!LooksLikeQueryStart()) {
        FailAt(ora::MissingSelect);
    }
    // The query is kept both as a tree and as text. The text is cut before a following WITH READ
    // ONLY or WITH CHECK OPTION is read, so it holds the query alone.
    cv->QueryOffset = Current().Offset;
    cv->Query = ParseQuery();
    cv->QueryText = SourceText(cv->QueryOffset, PrevEnd());
    if (IsWord("WITH")) {
        // One restriction is possible, READ ONLY or CHECK OPTION, and either may be given a
        // constraint name. Words after that are left for the caller.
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

// Options are read in any order until ParseSequenceOption no longer recognises the current token.
// That token must then be the end or a semicolon, so a misspelt option is reported at its own
// position. No option at all is fine.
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

// Reads the same options as ParseCreateSequence, with one more rule: at least one has to be given.
// ALTER SEQUENCE s with nothing after the name is refused, while the CREATE form accepts that.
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

// Takes the flags ParseCreate has read and adds the two names. The target is stored as written and
// not looked up here, and what follows it is left for the caller to check.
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
        // REF types and both LONG types are refused. The type has been consumed by now, so the
        // error is given the type's own offset and does not point at the token after it.
        if (type.IsRef || type.Name == QLatin1String("LONG") || type.Name == QLatin1String("LONG RAW")) {
            Fail(ora::InvalidDatatype, type.Offset);
        }
        types.push_back(std::move(type));
    } while (AcceptOp(","));
    ExpectOp(")");
    return types;
}

// Reads one or more bindings after a single BINDING keyword, separated by commas. A binding
// consists of parameter types, a return type, then either ANCILLARY TO or the context clauses, and
// last the function behind USING. Anything after the last binding is an error.
TStatementPtr TSqlParser::ParseCreateOperator(bool orReplace)
{
    auto op = std::make_unique<TCreateOperatorStmt>();
    op->OrReplace = orReplace;
    op->Name = ParseObjectName();
    // A name with a database link is refused, and the error points back at the name, which has
    // been consumed.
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
        // The same types are refused as for parameters in ParseOperatorSignature.
        if (binding.Return.IsRef || binding.Return.Name == QLatin1String("LONG") ||
            binding.Return.Name == QLatin1String("LONG RAW")) {
            Fail(ora::InvalidDatatype, binding.Return.Offset);
        }
        if (AcceptWord("ANCILLARY")) {
            ExpectWord("TO");
            do {
                // Names a primary operator together with its signature. The list ends at USING,
                // also when a comma stands directly before it: the condition consumes that comma
                // and then stops.
                TOperatorBinding::TPrimary primary;
                primary.Name = ParseObjectName();
                primary.Params = ParseOperatorSignature();
                binding.AncillaryTo.push_back(std::move(primary));
            } while (AcceptOp(",") && !IsWord("USING"));
        } else {
            // WITH and COMPUTE clauses may repeat and come in any order. COMPUTE ANCILLARY DATA
            // depends on an index context that may be written after it, which is why the rule is
            // checked once the loop is over.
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
                    // INDEX CONTEXT does not stand alone: a comma and SCAN CONTEXT with a name
                    // must follow, so IndexContext and ScanContext are set together.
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
        // One to three parts are allowed, as in schema.package.function, and a fourth is refused
        // with the last part in the message. The parts are kept as a list; which of them is the
        // schema or the package is not decided here.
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
    // Serves CREATE and, through ParseAlter, ALTER as well; both have consumed LINK. It accepts
    // all the clauses, and ParseAlter then applies its tighter limits to the result.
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
        // The qualifier becomes part of the name, so sales.north@q1 is stored as one string. Code
        // that needs the parts has to split Name again.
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
    // One flag per clause, set when the clause begins. The clauses come in any order, each at most
    // once: a second CONNECT no longer matches its branch and ends as a statement that is not
    // properly ended.
    bool connect = false, authenticated = false, usingGiven = false;
    while (!AtEnd() && !IsOp(";")) {
        if (!connect && AcceptWord("CONNECT")) {
            connect = true;
            ExpectWord("TO");
            if (AcceptWord("CURRENT_USER")) {
                link->CurrentUser = true;
                // CURRENT_USER takes the place of both user and password, so no IDENTIFIED BY is
                // read and UserName stays empty.
                continue;
            }
            link->UserName = ParseIdentifier().Name;
            ExpectWord("IDENTIFIED");
            ExpectWord("BY");
            if (IsWord("VALUES") && Peek(1).Kind == TTokenKind::tkString) {
                // a stored form, as a generated DDL text writes it (':1' in place of the
                // password): a link never connects here, so it is kept, hashed, as a password is
                Advance();
                link->Password = Current().Text;
                Advance();
                continue;
            }
            link->Password = readSecret();
        } else if (!authenticated && AcceptWord("AUTHENTICATED")) {
            authenticated = true;
            ExpectWord("BY");
            // The second pair of credentials goes into fields of its own and does not touch those
            // of CONNECT TO. It may also be written first.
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
    // The target is settled first, because it decides how many parts the name may have. Targets
    // the engine does not support fail before their name is read.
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
    } else if (AcceptWord("EDITION")) {
        c->Target = TCommentTarget::ctEdition;
    } else if (IsWord("AUDIT") && IsWord("POLICY", 1)) {
        FailAt(ora::UnimplementedFeature, QStringLiteral("COMMENT ON AUDIT POLICY"));
    } else if (IsWord("INDEXTYPE") || IsWord("OPERATOR") || (IsWord("MINING") && IsWord("MODEL", 1))) {
        // their comment views are not kept
        FailAt(ora::UnimplementedFeature,
               QStringLiteral("COMMENT ON ") + (IsWord("MINING") ? QStringLiteral("MINING MODEL") : Current().Text.toUpper()));
    } else {
        FailAt(ora::MissingKeyword);
    }
    c->Name = ParseQualifiedName();
    const size_t parts = c->Name.Parts.size();
    // An edition has exactly one part, a column at least two, and the rest at most two. COMMENT ON
    // COLUMN salary therefore fails for want of a table, emp.salary and hr.emp.salary pass, and
    // COMMENT ON TABLE a.b.c has one part too many.
    if (c->Target == TCommentTarget::ctEdition ? parts != 1 : c->Target == TCommentTarget::ctColumn ? parts < 2 : parts > 2) {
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
    // After the name the options are read in any order up to the end or a semicolon. The statement
    // keeps the cluster flag, REUSE STORAGE and CASCADE; DROP STORAGE and the materialized view
    // log clause are checked word by word and leave nothing behind.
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

// Both names are single identifiers, so neither can carry a schema: in RENAME a.b TO c the dot
// stands where TO is expected and fails.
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
    // One parser serves both statements through their common base. Options may come in any order,
    // and a few are accepted without being recorded. The differences are that ALTER also takes the
    // proxy clauses and that the two have their own checks for an empty statement at the end.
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
            // Set for a quoted password and otherwise left alone, so the caller's variable must
            // start as false to be meaningful.
            quoted = true;
            QString v = t.Text;
            Advance();
            return v;
        }
        if (t.Kind == TTokenKind::tkIdentifier || t.Kind == TTokenKind::tkNumber) {
            // An unquoted password is cut from the source between the token's offset and its end,
            // so Tiger is not changed to TIGER. A number is accepted as well, with its digits as
            // written.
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
                // VALUES counts as the keyword when a string follows. In IDENTIFIED BY values with
                // no string after it, the word is itself the password and is read by the other
                // branch.
                if (IsWord("VALUES") && Peek(1).Kind == TTokenKind::tkString) {
                    Advance();
                    u->PasswordValues = Current().Text;
                    Advance();
                } else {
                    u->Password = password(u->PasswordQuoted);
                    if (AcceptWord("REPLACE")) {
                        // The old password is kept, but whether it was quoted is not: q exists
                        // because the lambda needs somewhere to put the answer.
                        bool q = false;
                        u->ReplacePassword = password(q);
                    }
                }
            } else if (IsWord("EXTERNALLY") || IsWord("GLOBALLY")) {
                (IsWord("EXTERNALLY") ? u->IdentifiedExternally : u->IdentifiedGlobally) = true;
                Advance();
                if (AcceptWord("AS")) {
                    if (Current().Kind != TTokenKind::tkString) {
                        FailAt(ora::StringLiteralRequired);
                    }
                    u->ExternalName = Current().Text;
                    Advance();
                }
            } else {
                FailAt(ora::MissingKeyword);
            }
        } else if (IsWord("NO") && IsWord("AUTHENTICATION", 1)) {
            // Accepted without a record. It still counts as an option, so CREATE USER u NO
            // AUTHENTICATION passes the check at the end.
            Advance();
            Advance();
        } else if (IsWord("DEFAULT") && IsWord("TABLESPACE", 1)) {
            Advance();
            Advance();
            u->DefaultTablespace = ParseIdentifier();
        } else if (IsWord("DEFAULT") && IsWord("ROLE", 1)) {
            Advance();
            Advance();
            // The role list is kept as text and not parsed. It runs up to one of the listed option
            // words: DEFAULT ROLE ALL EXCEPT r QUOTA 10M ON users gives ALL EXCEPT r, and the
            // quota is read in the next round.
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
            // The local temporary tablespace is read and dropped; TemporaryTablespace is set by
            // the branch below alone.
            ParseIdentifier();
        } else if (IsWord("TEMPORARY") && IsWord("TABLESPACE", 1)) {
            Advance();
            Advance();
            u->TemporaryTablespace = ParseIdentifier();
        } else if (IsWord("QUOTA")) {
            // Remembers the position of the first QUOTA and leaves it alone for later ones. A
            // negative offset means that none has been seen.
            if (u->QuotaOffset < 0) {
                u->QuotaOffset = Current().Offset;
            }
            Advance();
            TQuota q;
            // The size is text such as 10M or UNLIMITED. Quotas add up in the list in the order
            // written, and a tablespace named twice gets two entries.
            q.Size = ParseSizeText();
            ExpectWord("ON");
            q.Tablespace = ParseIdentifier();
            u->Quotas.push_back(std::move(q));
        } else if (AcceptWord("PROFILE")) {
            u->ProfileOffset = Current().Offset;
            // DEFAULT is a reserved word, so its identifier is built from the token directly, as
            // ParseDrop does for the same profile.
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
            u->EnableEditions = true;
            if (AcceptWord("FOR")) {
                // the editionable types, some of several words (PACKAGE BODY, SQL TRANSLATION PROFILE)
                do {
                    // Counts the words of one type, so that PACKAGE BODY counts 2 and a comma with
                    // no type after it counts 0 and fails. The types are not recorded: the
                    // statement just tells that editions are enabled.
                    int words = 0;
                    while (SqlDdlWordIn(Current(), {"SYNONYM", "VIEW", "SQL", "TRANSLATION", "PROFILE", "FUNCTION", "LIBRARY",
                                                    "PACKAGE", "BODY", "PROCEDURE", "TRIGGER", "TYPE"})) {
                        Advance();
                        ++words;
                    }
                    if (words == 0) {
                        FailAt(ora::MissingOrInvalidOption);
                    }
                } while (AcceptOp(","));
            }
            AcceptWord("FORCE");
        } else if (IsWord("CONTAINER") && Peek(1).IsOp("=")) {
            Advance();
            Advance();
            Advance();
        } else if (!create && (IsWord("GRANT") || IsWord("REVOKE"))) {
            // Proxy clauses belong to ALTER USER. In CREATE USER the word GRANT or REVOKE falls
            // through to the error below.
            ParseProxyClause(*u);
        } else {
            FailAt(ora::MissingOrInvalidOption);
        }
    }
    // A CREATE USER that stops after the name fails here. One clause of any kind is enough to
    // pass, even if it gives no password.
    if (create && !u->Password && !u->PasswordValues && !u->IdentifiedExternally && !u->IdentifiedGlobally && !any) {
        FailAt(ora::MissingKeyword);
    }
    // ALTER USER must change something, so a bare name is refused.
    if (!create && !any) {
        FailAt(ora::MissingOrInvalidOption);
    }
    return u;
}

// A role has at most one authentication clause. CREATE ROLE may leave it out, while ALTER ROLE has
// nothing else to change and fails without it.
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
            if (IsWord("VALUES") && Peek(1).Kind == TTokenKind::tkString) {
                Advance();
                r->Password = Current().Text;
                // The stored form shares the Password field with a plain password, and this flag
                // tells them apart. ParseUser does it differently and keeps the two in separate
                // fields.
                r->PasswordValues = true;
                Advance();
                return r;
            }
            const TToken &t = Current();
            if (!t.IsIdent()) {
                FailAt(ora::MissingOrInvalidOption);
            }
            // As in ParseUser, an unquoted password is cut from the source to keep its letters as
            // written. Unlike there, a number is refused, because the token has to be an
            // identifier.
            r->Password = t.Kind == TTokenKind::tkQuotedIdentifier ? t.Text : SourceText(t.Offset, t.End());
            Advance();
        } else if (AcceptWord("EXTERNALLY")) {
            r->IdentifiedExternally = true;
        } else if (AcceptWord("GLOBALLY")) {
            r->IdentifiedGlobally = true;
        } else {
            // The last possibility, so a wrong word after IDENTIFIED is reported as a missing
            // USING.
            ExpectWord("USING");
            r->UsingPackage = ParseObjectName();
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
    // A TRevokeStmt is handled through its base TGrantStmt, so one pass fills either. It reads the
    // privileges, an optional object, the grantees and then the options, and the revoke flag
    // decides which options are allowed.
    std::unique_ptr<TGrantStmt> g;
    if (revoke) {
        g = std::make_unique<TRevokeStmt>();
    } else {
        g = std::make_unique<TGrantStmt>();
    }
    // The word that ends the privilege list and introduces the grantees. It must be the one for
    // this verb: GRANT with FROM in place of TO collects FROM as part of a privilege and fails
    // later.
    const char *const toWord = revoke ? "FROM" : "TO";
    do {
        TPrivilege p;
        p.Offset = Current().Offset;
        // A quoted name is complete in one token and may itself contain blanks, so it does not go
        // through the word loop. Quoted keeps it apart from a privilege spelt the same way.
        if (Current().Kind == TTokenKind::tkQuotedIdentifier) {
            p.Name = Current().Text;
            p.Quoted = true;
            Advance();
        } else {
            QStringList words;
            // Gathers the words of one privilege up to ON, the grantee word or a token that is no
            // plain identifier, such as a comma. CREATE ANY TABLE becomes one name joined by
            // single blanks. Whether such a privilege or role exists is not checked here.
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
        // The length includes the column list: for UPDATE (a, b) it is 13.
        p.Length = PrevEnd() - p.Offset;
        g->Privileges.push_back(std::move(p));
    } while (AcceptOp(","));
    if (AcceptWord("ON")) {
        g->HasObject = true;
        // These objects are announced by a type word in front of the name. JAVA and SQL count only
        // with the right second word, so that an object of that name can still be granted on.
        // Without a type word ObjectType stays as constructed.
        if (IsWord("DIRECTORY") || IsWord("EDITION") || IsWord("MINING") ||
            (IsWord("JAVA") && SqlDdlWordIn(Peek(1), {"SOURCE", "RESOURCE"})) ||
            (IsWord("SQL") && IsWord("TRANSLATION", 1)) || IsWord("USER")) {
            QString type = Current().Text;
            Advance();
            // The type takes its second word, as in JAVA SOURCE or MINING MODEL, and SQL
            // TRANSLATION its third. The name is what follows.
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
        // PUBLIC is a reserved word, so it is taken from the token and not through
        // ParseIdentifier.
        if (IsWord("PUBLIC")) {
            g->Grantees.push_back(SqlIdentFromToken(Current()));
            Advance();
        } else {
            g->Grantees.push_back(ParseIdentifier());
        }
    } while (AcceptOp(","));
    if (!revoke && AcceptWord("IDENTIFIED")) {
        ExpectWord("BY");
        // Skips the password as a single token. Neither the clause nor the password reaches the
        // statement.
        Advance();
    }
    while (!AtEnd() && !IsOp(";")) {
        // WITH may repeat, so ADMIN, GRANT and HIERARCHY can all be set. DELEGATE is accepted and
        // leaves no flag. After REVOKE the word does not match and is reported as text after the
        // end.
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
    // What names the thing to purge and decides whether Name is filled: the two recycle bins have
    // no name, the other three kinds do.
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
        // The name is put together by hand, with the tablespace in Name and the user in Schema.
        // The length is not set here.
        p->Name.Offset = Current().Offset;
        p->Name.Name = ParseIdentifier();
        if (AcceptWord("USER")) {
            p->Name.Schema = ParseIdentifier();  // whose objects: the session's user when not given
        }
    } else {
        FailAt(ora::MissingKeyword);
    }
    return p;
}

// After CREATE or DROP: [CLEAN] RESTORE POINT name ...
TStatementPtr TSqlParser::ParseRestorePoint(bool drop)
{
    auto rp = std::make_unique<TRestorePointStmt>();
    rp->Drop = drop;
    // CLEAN is looked for after CREATE alone. ParseCreate has seen CLEAN RESTORE but not the word
    // after it, so POINT is still checked below.
    rp->Clean = !drop && AcceptWord("CLEAN");
    ExpectWord("RESTORE");
    ExpectWord("POINT");
    rp->Name = ParseIdentifier();
    if (IsWord("FOR") && IsWord("PLUGGABLE", 1)) {
        Advance();
        Advance();
        ExpectWord("DATABASE");
        // The pluggable database's name is read for its syntax and not kept.
        ParseIdentifier();
    }
    if (!drop) {
        if (AcceptWord("AS")) {
            ExpectWord("OF");
            if (!IsWord("SCN") && !IsWord("TIMESTAMP")) {
                FailAt(ora::MissingKeyword);
            }
            // Keeps which of the two words was written, since the expression after it does not
            // tell whether it is an SCN or a time.
            rp->AsOf = Current().Text.toUpper();
            Advance();
            rp->AsOfValue = ParseExpr();
        }
        // PRESERVE and GUARANTEE FLASHBACK DATABASE exclude each other: after one, the other is
        // left over and fails at the check below. Both come after AS OF, never before it.
        if (AcceptWord("PRESERVE")) {
            rp->Preserve = true;
        } else if (AcceptWord("GUARANTEE")) {
            ExpectWord("FLASHBACK");
            ExpectWord("DATABASE");
            rp->Guarantee = true;
        }
    }
    if (!AtEnd() && !IsOp(";")) {
        FailAt(ora::NotProperlyEnded);
    }
    return rp;
}

// After CREATE or DROP: EDITION name [AS CHILD OF parent] | [CASCADE]
TStatementPtr TSqlParser::ParseEdition(bool drop)
{
    Advance();  // EDITION
    // CASCADE belongs to DROP and the parent to CREATE, so the option of the other verb is left
    // unread and fails at the final check.
    auto ed = std::make_unique<TEditionStmt>();
    ed->Drop = drop;
    ed->Name = ParseIdentifier();
    if (drop) {
        ed->Cascade = AcceptWord("CASCADE");
    } else if (AcceptWord("AS")) {
        ExpectWord("CHILD");
        ExpectWord("OF");
        ed->Parent = ParseIdentifier();
    }
    if (!AtEnd() && !IsOp(";")) {
        FailAt(ora::NotProperlyEnded);
    }
    return ed;
}

TStatementPtr TSqlParser::ParseAssociateStatistics()
{
    auto as = std::make_unique<TAssociateStatisticsStmt>();
    // Read before the verb is consumed. The flag then picks FROM or WITH as the next word, and
    // decides which half of the clauses is parsed after the object list.
    as->Disassociate = IsWord("DISASSOCIATE");
    Advance();
    ExpectWord("STATISTICS");
    ExpectWord(as->Disassociate ? "FROM" : "WITH");
    static const std::vector<std::pair<const char *, const char *>> kinds = {
        {"COLUMNS", "COLUMN"}, {"FUNCTIONS", "FUNCTION"}, {"PACKAGES", "PACKAGE"},
        {"TYPES", "TYPE"},     {"INDEXES", "INDEX"},       {"INDEXTYPES", "INDEXTYPE"}};
    // Turns the plural in the statement into the singular that is stored, so COLUMNS gives COLUMN.
    // The loop consumes nothing: an empty ObjectType afterwards means that no word matched, and
    // the Advance below takes the one that did.
    for (const auto &[plural, kind] : kinds) {
        if (IsWord(plural)) {
            as->ObjectType = QLatin1String(kind);
        }
    }
    if (as->ObjectType.isEmpty()) {
        FailAt(ora::MissingKeyword);
    }
    Advance();
    do {
        TAssociateStatisticsStmt::TObject object;
        if (as->ObjectType == QLatin1String("COLUMN")) {
            // [schema.]table.column
            object.Name.Offset = Current().Offset;
            // ParseObjectName is not used here, because the last part is a column. The parts are
            // gathered first and then assigned from the back: hr.emp.salary gives the schema hr,
            // the table emp and the column salary, and emp.salary leaves the schema out. One part
            // or four is an error.
            std::vector<TIdent> parts{ParseIdentifier()};
            while (AcceptOp(".")) {
                parts.push_back(ParseIdentifier());
            }
            if (parts.size() < 2 || parts.size() > 3) {
                FailAt(ora::InvalidIdentifier, parts.back().Name);
            }
            object.Column = parts.back();
            object.Name.Name = parts[parts.size() - 2];
            if (parts.size() == 3) {
                object.Name.Schema = parts[0];
            }
            object.Name.Length = PrevEnd() - object.Name.Offset;
        } else {
            object.Name = ParseObjectName();
        }
        as->Objects.push_back(std::move(object));
    } while (AcceptOp(","));
    if (as->Disassociate) {
        as->Force = AcceptWord("FORCE");
    } else {
        // Numbers are handed on as text with an optional minus sign, and no range is checked here.
        const auto number = [this]() {
            QString text;
            if (AcceptOp("-")) {
                text = QStringLiteral("-");
            }
            if (Current().Kind != TTokenKind::tkNumber) {
                FailAt(ora::MissingExpression);
            }
            text += Current().Text;
            Advance();
            return text;
        };
        bool any = false;
        // Clauses are separated by commas and at least one is required, as the body runs before
        // the comma is tested. A second clause of the same kind is not refused.
        do {
            if (AcceptWord("USING")) {
                // USING NULL: no statistics type
                if (!AcceptWord("NULL")) {
                    as->StatisticsType = ParseObjectName();
                }
            } else if (IsWord("DEFAULT") && IsWord("COST", 1)) {
                Advance();
                Advance();
                ExpectOp("(");
                // The cost takes exactly three numbers, and Cost keeps them in the order written.
                // When no DEFAULT COST clause is given, nothing is added to the list.
                as->Cost << number();
                ExpectOp(",");
                as->Cost << number();
                ExpectOp(",");
                as->Cost << number();
                ExpectOp(")");
            } else if (IsWord("DEFAULT") && IsWord("SELECTIVITY", 1)) {
                Advance();
                Advance();
                as->Selectivity = number();
            } else {
                FailAt(ora::MissingKeyword);
            }
            any = true;
        } while (AcceptOp(","));
        if (!any) {
            FailAt(ora::MissingKeyword);
        }
        if (IsWord("WITH") && (IsWord("SYSTEM", 1) || IsWord("USER", 1))) {
            // Checked word by word and not recorded; SYSTEM and USER lead to the same statement.
            Advance();
            Advance();
            ExpectWord("MANAGED");
            ExpectWord("STORAGE");
            ExpectWord("TABLES");
        }
    }
    if (!AtEnd() && !IsOp(";")) {
        FailAt(ora::NotProperlyEnded);
    }
    return as;
}

TStatementPtr TSqlParser::ParseFlashback()
{
    Advance();  // FLASHBACK
    ExpectWord("TABLE");
    // Holds one of two forms. TO BEFORE DROP is parsed fully, with an optional new name. A return
    // to an SCN, a timestamp or a restore point is kept as text in Other.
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
    // The first word is checked, and the rest up to the end or a semicolon is taken as it stands:
    // TO SCN 12345 leaves SCN 12345 in Other. Mistakes after the first word are not noticed here.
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
    // The type and the name are all that is read from the tokens. The caller has consumed the
    // type, so the name or the words before it come next; start points back at CREATE, which lets
    // Text hold the whole statement.
    auto unit = std::make_unique<TPlsqlUnitStmt>();
    unit->UnitType = unitType;
    unit->OrReplace = orReplace;
    if (unitType == QLatin1String("JAVA")) {
        // CREATE JAVA SOURCE|CLASS|RESOURCE NAMED "name" ...
        while (!AtEnd() && !IsWord("NAMED")) {
            Advance();
        }
        // The loop may also have stopped at the end of the text. Without NAMED, or with something
        // other than an identifier after it, Name is left as constructed and no error is raised.
        if (AcceptWord("NAMED") && Current().IsIdent()) {
            unit->Name = ParseObjectName();
        }
    } else {
        // All three words are needed, so a unit simply called IF is not mistaken for the clause.
        // The clause is skipped without a flag, but it stays in Text.
        if (IsWord("IF") && IsWord("NOT", 1) && IsWord("EXISTS", 2)) {
            Advance();
            Advance();
            Advance();
        }
        unit->Name = ParseObjectName();
    }
    unit->Offset = start;
    // Starts at the CREATE token, so trimming removes blanks at the end alone and Offset stays
    // right for Text. Length is taken after the trimming to match.
    unit->Text = FSql.mid(start).trimmed();
    unit->Length = int(unit->Text.size());
    // The body is not parsed, so the parser moves to the last token and a semicolon inside the
    // body cannot end the statement early.
    FPos = int(FTokens.size()) - 1;
    return unit;
}

TStatementPtr TSqlParser::ParseAnonymousBlock()
{
    // Works like ParsePlsqlUnit for a block without a name: the text from the current token to the
    // end is kept whole, under the type BLOCK and with Name left as constructed. No token is
    // checked here, so the caller must have recognised the block.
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
