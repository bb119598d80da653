/*
 * Turns PL/SQL source into a syntax tree: anonymous blocks, procedures, functions, packages,
 * triggers and object types. ParsePlsql runs the stages in order: conditional compilation when
 * directives are present, lexing, folding of cursor attributes into single tokens, then a
 * recursive descent parse. The PL/SQL grammar lives in TPlsqlParserImpl, which shares one token
 * position with an embedded SQL parser, so expressions, types and queries are read by that parser
 * in the middle of a statement. A syntax error leaves the parser as an exception, which ParsePlsql
 * turns into an error with line and column, so a caller gets either a unit or an error. Lines
 * inside a CREATE unit count from its kind keyword, while an anonymous block counts from the start
 * of the text.
 */
#include "engine/plsql/PlsqlParser.h"

#include "engine/plsql/PlsqlPreprocessor.h"

#include "engine/sql/Lexer.h"
#include "engine/sql/Parser.h"

#include <algorithm>

namespace engine {

namespace {

// Thrown by Unexpected and caught in ParsePlsql, so it does not leave this translation unit.
// Offset indexes the parsed text; line and column are worked out once, in the catching code.
struct EPlsqlSyntax {
    int Offset = 0;
    QString Text;
    int Number = 103;
};

// What Oracle lists after "when expecting one of the following:" in the common places.
const char *const PlExpectStatement =
    "( begin case declare end exception exit for goto if loop mod null pragma raise return "
    "select update while with <an identifier> <a double-quoted delimited-identifier> "
    "<a bind variable> << continue close current delete fetch lock insert open rollback "
    "savepoint set sql execute commit forall merge pipe purge";
// Also the fallback list for errors raised by the SQL parser: ParsePlsql reports those with this
// text, because they arise inside an expression or statement.
const char *const PlExpectAfterExpr =
    "* & = - + ; < / > at in is mod remainder not rem <an exponent (**)> <> or != or ~= >= "
    "<= <> and or like like2 like4 likec between || multiset member submultiset";
const char *const PlExpectDecl =
    "begin function pragma procedure subtype type <an identifier> "
    "<a double-quoted delimited-identifier> current cursor delete exists prior";
const char *const PlExpectType =
    "<an identifier> <a double-quoted delimited-identifier> table long double ref char time "
    "timestamp interval date binary national character nchar";

// True when the token is one of the given words. Callers pass the token without consuming it, so a
// match leaves the parser where it was.
bool PlWordIs(const TToken &t, std::initializer_list<const char *> words)
{
    for (const char *w : words) {
        if (t.IsWord(w)) {
            return true;
        }
    }
    return false;
}

// Parses one unit and is then discarded: positions, line base and token cursor are set up for a
// single text. The methods consume tokens through P and throw on the first error, so there is no
// recovery and no partial result. Unless a comment says otherwise, a statement method consumes its
// own closing semicolon.
class TPlsqlParserImpl {
public:
    TPlsqlParserImpl(const QString &text, std::vector<TToken> tokens)
        : FText(text), P(text, std::move(tokens))
    {
        // The INTO clause of a PL/SQL SELECT is not part of plain SQL grammar, so the embedded
        // parser has to be told to take it.
        P.SetAllowSelectInto(true);
    }

    std::unique_ptr<TPlUnit> ParseUnit();
    // Where the unit's own text begins in the parsed text; ParsePlsql cuts the stored text from
    // here after ParseUnit returns.
    int UnitOffset = 0;

private:
    // ---- helpers
    const TToken &Cur() const { return P.Current(); }
    bool Is(const char *w, int ahead = 0) const { return P.IsWord(w, ahead); }
    bool IsOp(const char *op, int ahead = 0) const { return P.IsOp(op, ahead); }
    // <<label>>: the lexer may give "<<" and ">>" as one operator or as two
    bool AtLabel() const { return IsOp("<<") || (IsOp("<") && IsOp("<", 1)); }
    // Call this only when AtLabel is true: if "<<" is not one token, the two "<" tokens are
    // skipped without another check.
    TIdent ParseLabel()
    {
        if (!AcceptOp("<<")) {
            P.Advance();
            P.Advance();
        }
        TIdent id = Name();
        if (!AcceptOp(">>")) {
            ExpectOp(">", ">>");
            ExpectOp(">", ">>");
        }
        return id;
    }
    bool Peek1IsIdent() const { return P.Peek(1).IsIdent(); }
    bool Accept(const char *w) { return P.AcceptWord(w); }
    bool AcceptOp(const char *op) { return P.AcceptOp(op); }
    // Reports the current token as the one that stopped the parse, so call it before advancing
    // past the offender. Because it does not return, callers may use it as the last statement of a
    // branch or of a function with a result.
    [[noreturn]] void Unexpected(const char *expecting) const
    {
        const TToken &t = Cur();
        QString symbol;
        if (t.Kind == TTokenKind::tkEnd) {
            symbol = QStringLiteral("end-of-file");
        } else if (t.Kind == TTokenKind::tkIdentifier) {
            symbol = t.Text;
        } else {
            // Other tokens are quoted from the source rather than from Text, so a string literal
            // or an operator appears in the message just as it was typed.
            symbol = FText.mid(t.Offset, t.Length);
        }
        // Both values go into one arg call, which fills the placeholders in a single pass. With
        // two chained calls a symbol such as "%2" would itself be taken for a placeholder.
        throw EPlsqlSyntax{t.Offset,
                           QStringLiteral("Encountered the symbol \"%1\" when expecting one of the "
                                          "following:\n\n   %2\n")
                               .arg(symbol, QLatin1String(expecting))};
    }
    // Without an explicit list the message names the missing word itself. Callers pass a list
    // where more than that one word could have followed.
    void Expect(const char *w, const char *expecting = nullptr)
    {
        if (!Accept(w)) {
            Unexpected(expecting ? expecting : w);
        }
    }
    void ExpectOp(const char *op, const char *expecting = nullptr)
    {
        if (!AcceptOp(op)) {
            Unexpected(expecting ? expecting : op);
        }
    }
    void ExpectSemicolon(const char *expecting = ";") { ExpectOp(";", expecting); }
    // Takes any identifier token, reserved or not, which suits references and words the grammar
    // has already placed. Declarations go through Name instead.
    TIdent Ident(const char *expecting = "<an identifier>")
    {
        const TToken &t = Cur();
        if (!t.IsIdent()) {
            Unexpected(expecting);
        }
        TIdent id;
        id.Name = t.Text;
        id.Quoted = t.Kind == TTokenKind::tkQuotedIdentifier;
        id.Offset = t.Offset;
        id.Length = t.Length;
        P.Advance();
        return id;
    }
    // The name of a declaration, parameter, field, loop index or label: not a word PL/SQL reserves
    TIdent Name(const char *expecting = "<an identifier>")
    {
        // Only the unquoted kind is tested, so a reserved word in double quotes is still accepted
        // as a name.
        if (Cur().Kind == TTokenKind::tkIdentifier && IsPlsqlReservedWord(Cur().Text)) {
            Unexpected(expecting);
        }
        return Ident(expecting);
    }
    // The name of a parameter, record field or object attribute: TYPE and SUBTYPE may name one
    // there, as Oracle allows, though they start declarations elsewhere
    TIdent MemberName(const char *expecting = "<an identifier>")
    {
        if (Cur().Kind == TTokenKind::tkIdentifier && (Cur().Text == QLatin1String("TYPE") || Cur().Text == QLatin1String("SUBTYPE"))) {
            return Ident(expecting);
        }
        return Name(expecting);
    }
    void LineColumn(int offset, int &line, int &column) const { FLines.LineColumn(offset, line, column); }
    template <class T> void Place(T &node, const TToken &t)
    {
        node.Offset = t.Offset;
        LineColumn(t.Offset, node.Line, node.Column);
        node.Line -= FBaseLine - 1;
        // Columns shift on the unit's first line alone, as later lines start at the margin. In
        // "CREATE PROCEDURE p" the keyword stands in column 8, so FBaseColumn is 8 and its node
        // gets column 8 - 7 = 1.
        if (node.Line == 1) {
            node.Column -= FBaseColumn - 1;
        }
    }
    TExprPtr Expr()
    {
        // A missing expression is caught here to give the PL/SQL list of what may start one. An
        // error deeper in the expression comes from the SQL parser and gets the after-expression
        // list in ParsePlsql.
        if (IsOp(";") || Cur().Kind == TTokenKind::tkEnd) {
            Unexpected("( - + case mod new not null <an identifier> "
                       "<a double-quoted delimited-identifier> <a bind variable> continue avg "
                       "count current exists max min prior sql stddev sum variance execute forall "
                       "merge time timestamp interval date <a string literal with character set "
                       "specification> <a number> <a single-quoted SQL string> pipe");
        }
        return P.ParseExpr();
    }
    TTypeSpec Type()
    {
        if (!Cur().IsIdent()) {
            Unexpected(PlExpectType);
        }
        TTypeSpec t = P.ParseTypeSpec();
        // INTEGER(p) is a constrained NUMBER(p) in PL/SQL
        if (!t.UserDefined && !t.Precision &&
            (t.Name == QLatin1String("INTEGER") || t.Name == QLatin1String("INT") || t.Name == QLatin1String("SMALLINT")) &&
            AcceptOp("(")) {
            if (Cur().Kind != TTokenKind::tkNumber) {
                Unexpected("a number");
            }
            t.Precision = Cur().Text.toInt();
            P.Advance();
            ExpectOp(")");
        }
        return t;
    }
    // One or more expressions, for INTO lists. No check is made here that an item can be assigned
    // to.
    TExprList TargetList()
    {
        TExprList list;
        do {
            list.push_back(Expr());
        } while (AcceptOp(","));
        return list;
    }

    // ---- declarations
    void ParseDecls(TPlDeclList &decls, bool specOnly);
    TPlDecl ParseDecl(bool specOnly);
    std::vector<TPlParam> ParseParams();
    std::unique_ptr<TPlSubprogram> ParseSubprogram(bool specOnly, TPlMethodKind method);
    std::unique_ptr<TPlTypeDef> ParseTypeDefinition();
    // ( attributes and methods ) [NOT] FINAL [NOT] INSTANTIABLE of an object type; the list is
    // optional for a subtype
    void ParseObjectBody(TPlTypeDef &def, bool listRequired);
    // [NOT] OVERRIDING | FINAL | INSTANTIABLE before a method, then its kind; mkNone when none
    TPlMethodKind ParseMethodHead(TPlSubprogram &flags);
    // A method of a type specification or body with its modifiers applied.
    std::unique_ptr<TPlSubprogram> ParseMethod(bool specOnly, TPlMethodKind kind, const TPlSubprogram &flags);
    std::unique_ptr<TPlTypeDef> ParseObjectTypeBody();
    void ParseSubprogramAttributes(TPlSubprogram &sub);
    std::unique_ptr<TPlBlock> ParseBlockBody(const TToken &start, bool hasDeclare);
    std::unique_ptr<TPlBlock> ParseBlock();
    TIdent ParseEndName();

    // ---- statements
    TPlStmtList ParseStatements(std::initializer_list<const char *> terminators);
    TPlStmtPtr ParseStatement();
    TPlStmtPtr ParseIf();
    TPlStmtPtr ParseCase();
    TPlStmtPtr ParseLoop(TPlLoopKind kind);
    TPlStmtPtr ParseExitOrContinue(bool isExit);
    TPlStmtPtr ParseOpen();
    TPlStmtPtr ParseFetch();
    TPlStmtPtr ParseExecuteImmediate();
    TPlStmtPtr ParseForall();
    TPlStmtPtr ParseSql();
    std::vector<TPlUsingBind> ParseUsing();
    void ParseHandlers(TPlBlock &block);

    // ---- units
    void ParseTrigger(TPlUnit &unit);
    void ParseTypeUnit(TPlUnit &unit);

    const QString &FText;
    // every node asks for its line: counting from the start each time would cost the square of the length
    TPlsqlLineIndex FLines{FText};
    TSqlParser P;

public:
    // Line and column of the unit's kind keyword, set by ParseUnit before any node is placed. The
    // starting value of 1 makes the subtractions in Place come to zero, which is what an anonymous
    // block uses.
    int FBaseLine = 1;
    int FBaseColumn = 1;
};

// ---------------------------------------------------------------------------------------------
// Declarations

void TPlsqlParserImpl::ParseDecls(TPlDeclList &decls, bool specOnly)
{
    while (!Is("BEGIN") && !Is("END")) {
        if (Cur().Kind == TTokenKind::tkEnd) {
            Unexpected(PlExpectDecl);
        }
        decls.push_back(ParseDecl(specOnly));
    }
}

// Reads one declaration with its semicolon. The leading keyword picks the form; what has no
// keyword is a variable, constant or exception and starts with its name. specOnly is true for a
// package specification and allows declarations without a body.
TPlDecl TPlsqlParserImpl::ParseDecl(bool specOnly)
{
    TPlDecl d;
    const TToken start = Cur();
    Place(d, start);
    if (Accept("PRAGMA")) {
        d.Kind = TPlDeclKind::dkPragma;
        d.Name = Ident();
        if (AcceptOp("(")) {
            do {
                d.PragmaArgs.push_back(Expr());
            } while (AcceptOp(","));
            ExpectOp(")", ", )");
        }
        ExpectSemicolon();
        return d;
    }
    if (Is("PROCEDURE") || Is("FUNCTION")) {
        d.Kind = TPlDeclKind::dkSubprogram;
        // No semicolon is expected here: ParseSubprogram consumes it itself, because a declaration
        // and a full body end in different ways.
        d.Subprogram = ParseSubprogram(specOnly, TPlMethodKind::mkNone);
        d.Name = d.Subprogram->Name;
        return d;
    }
    if (Accept("TYPE")) {
        d.Kind = TPlDeclKind::dkType;
        d.Name = Name();
        if (!Accept("IS") && !Accept("AS")) {
            Unexpected("is");
        }
        d.TypeDef = ParseTypeDefinition();
        ExpectSemicolon();
        return d;
    }
    if (Accept("SUBTYPE")) {
        d.Kind = TPlDeclKind::dkType;
        d.Name = Name();
        Expect("IS", "is");
        d.TypeDef = std::make_unique<TPlTypeDef>();
        d.TypeDef->Kind = TPlTypeDefKind::tdSubtype;
        d.TypeDef->ElementType = Type();
        d.TypeDef->HasElementType = true;
        if (Accept("RANGE")) {
            // Reads an optionally signed whole number. The sign is a separate token, so it is
            // remembered first and applied after conversion: RANGE -5 .. 5 gives -5 and 5. A
            // literal that does not fit a 64-bit integer is rejected before advancing, so the
            // error points at the number.
            const auto bound = [&]() -> qint64 {
                const bool negative = AcceptOp("-");
                if (Cur().Kind != TTokenKind::tkNumber) {
                    Unexpected("a number");
                }
                bool ok = false;
                const qint64 v = Cur().Text.toLongLong(&ok);
                if (!ok) {
                    Unexpected("a number");
                }
                P.Advance();
                return negative ? -v : v;
            };
            d.TypeDef->HasRange = true;
            d.TypeDef->RangeLow = bound();
            ExpectOp("..");
            d.TypeDef->RangeHigh = bound();
        }
        if (Accept("NOT")) {
            Expect("NULL");
            d.TypeDef->ElementNotNull = true;
        }
        ExpectSemicolon();
        return d;
    }
    if (Accept("CURSOR")) {
        d.Kind = TPlDeclKind::dkCursor;
        d.Name = Name();
        if (IsOp("(")) {
            d.Params = ParseParams();
        }
        if (Accept("RETURN")) {
            d.ReturnType = Type();
        }
        if (Accept("IS")) {
            d.Query = P.ParseQuery();
        } else if (!specOnly || !IsOp(";")) {
            Unexpected("is return");
        }
        ExpectSemicolon();
        return d;
    }
    // Reached when no keyword matched. The full declaration list is passed so that a stray
    // reserved word reports everything that could have stood here.
    d.Name = Name(PlExpectDecl);
    if (Accept("EXCEPTION")) {
        d.Kind = TPlDeclKind::dkException;
        ExpectSemicolon();
        return d;
    }
    if (Accept("CONSTANT")) {
        d.Kind = TPlDeclKind::dkConstant;
    }
    d.Type = Type();
    if (Accept("NOT")) {
        Expect("NULL", "null");
        d.NotNull = true;
    }
    if (AcceptOp(":=") || Accept("DEFAULT")) {
        d.Default = Expr();
    } else if (d.Kind == TPlDeclKind::dkConstant) {
        Unexpected(":= . ( @ % ; not null range default character");
    }
    ExpectSemicolon(":= . ( @ % ; not null range default character");
    return d;
}

// The caller checks for "(" first, as an empty pair of parentheses is not accepted: at least one
// parameter must follow. A parameter without IN or OUT keeps the default Mode of TPlParam, as does
// one with IN alone.
std::vector<TPlParam> TPlsqlParserImpl::ParseParams()
{
    std::vector<TPlParam> params;
    ExpectOp("(");
    do {
        TPlParam p;
        p.Name = MemberName();
        if (Accept("IN")) {
            if (Accept("OUT")) {
                p.Mode = TPlParamMode::pmInOut;
            }
        } else if (Accept("OUT")) {
            p.Mode = TPlParamMode::pmOut;
        }
        if (Accept("NOCOPY")) {
            p.NoCopy = true;
        }
        p.Type = Type();
        if (AcceptOp(":=") || Accept("DEFAULT")) {
            p.Default = Expr();
        }
        params.push_back(std::move(p));
    } while (AcceptOp(","));
    ExpectOp(")", ", ) := . % default character");
    return params;
}

// Takes the clauses between the header and IS or ";" in any order and number. Some set a flag on
// the subprogram, the others are read and dropped. The first word that is not a clause stays
// unread for the caller.
void TPlsqlParserImpl::ParseSubprogramAttributes(TPlSubprogram &sub)
{
    for (;;) {
        if (Accept("DETERMINISTIC")) {
            sub.Deterministic = true;
        } else if (Accept("PIPELINED")) {
            sub.Pipelined = true;
            if (Accept("USING")) {
                const int from = Cur().Offset;
                Ident();
                if (AcceptOp(".")) {
                    Ident();
                }
                // Peek(-1) is the last token consumed, so the slice covers "impl" or "schema.impl"
                // whichever was written. simplified collapses line breaks or runs of blanks
                // between the parts.
                const TToken &last = P.Peek(-1);
                sub.PipelinedUsing = FText.mid(from, last.Offset + last.Length - from).simplified();
            }
        } else if (Accept("PARALLEL_ENABLE") || Accept("RESULT_CACHE") || Accept("RELIES_ON")) {
            // RELIES_ON (tables) of a result cache: deprecated, taken and ignored as in 19c
            if (IsOp("(")) {
                // Skips to the matching parenthesis by depth. For "(PARTITION p BY HASH (x))" the
                // depth goes 1, 2, 1, 0 and the loop stops after the outer ")". The end test keeps
                // an unclosed list from looping forever.
                int depth = 0;
                do {
                    if (IsOp("(")) {
                        ++depth;
                    } else if (IsOp(")")) {
                        --depth;
                    }
                    P.Advance();
                } while (depth > 0 && Cur().Kind != TTokenKind::tkEnd);
            }
        } else if (Accept("CLUSTER") || Accept("ORDER")) {
            // the streaming clause of a parallel table function: CLUSTER|ORDER cursor BY (cols);
            // rows come in one stream here, so it has no effect
            Ident();
            Expect("BY");
            ExpectOp("(");
            do {
                Ident();
            } while (AcceptOp(","));
            ExpectOp(")");
        } else if (Accept("AUTHID")) {
            Ident();
        } else if (Accept("ACCESSIBLE")) {
            Expect("BY");
            ExpectOp("(");
            while (!IsOp(")") && Cur().Kind != TTokenKind::tkEnd) {
                P.Advance();
            }
            ExpectOp(")");
        } else {
            return;
        }
    }
}

// Parses a procedure or function from its keyword up to and including the semicolon. The result
// has a Block when there is a body or one is generated, and none for a forward declaration or
// specification. method tells that the subprogram belongs to an object type, where the list
// separators may end it too.
std::unique_ptr<TPlSubprogram> TPlsqlParserImpl::ParseSubprogram(bool specOnly, TPlMethodKind method)
{
    auto sub = std::make_unique<TPlSubprogram>();
    sub->Method = method;
    const TToken start = Cur();
    Place(*sub, start);
    if (Accept("FUNCTION")) {
        sub->IsFunction = true;
    } else {
        Expect("PROCEDURE", "function procedure");
    }
    sub->Name = Name();
    // A qualified name is seen by a dot followed by an identifier. The first part is overwritten,
    // so the subprogram keeps just its own name and the schema remains in the unit's name.
    if (IsOp(".") && Peek1IsIdent()) {
        P.Advance();
        sub->Name = Ident();  // schema.name of a stored unit
    }
    if (IsOp("(")) {
        sub->Params = ParseParams();
    }
    QString returnTypeText;
    if (sub->IsFunction) {
        Expect("RETURN", "return");
        // SELF may also begin an ordinary type name, so all three words are checked before any is
        // consumed.
        if (Is("SELF") && Is("AS", 1) && Is("RESULT", 2)) {
            P.Advance();
            P.Advance();
            P.Advance();
            sub->ReturnSelfAsResult = true;
        } else {
            const int from = Cur().Offset;
            sub->ReturnType = Type();
            // The type is kept as written too, because the generated block for an implementation
            // type has to spell it out again. The slice ends at the next token, hence the
            // trimming.
            returnTypeText = FText.mid(from, Cur().Offset - from).trimmed();
        }
    }
    ParseSubprogramAttributes(*sub);
    if (!sub->PipelinedUsing.isEmpty() && method == TPlMethodKind::mkNone && IsOp(";")) {
        // a table function whose rows an implementation type makes (declared alone, in a package
        // specification too: no body defines it): its body is the ODCITable protocol, Start with
        // the function's arguments, Fetch until no rows come, Close; Close too when the reader
        // stops before the last row (NO_DATA_NEEDED at the pending PIPE ROW)
        P.Advance();
        // The context variable goes first, followed by the parameters in their declared order. A
        // function with two parameters therefore calls ODCITableStart with three arguments.
        QStringList args(QStringLiteral("ctx$"));
        for (const TPlParam &p : sub->Params) {
            args << p.Name.Name;
        }
        const QString impl = sub->PipelinedUsing;
        // The text goes through a separate parser, so the state of this one is untouched. Nodes of
        // the resulting block carry positions in the generated text, not in the user's source.
        TPlsqlParseResult body = ParsePlsql(
            QStringLiteral("DECLARE ctx$ %1; rows$ %2; st$ NUMBER;\n"
                           "BEGIN\n"
                           "  st$ := %1.ODCITableStart(%3);\n"
                           "  BEGIN\n"
                           "    LOOP\n"
                           "      st$ := ctx$.ODCITableFetch(100, rows$);\n"
                           "      EXIT WHEN rows$ IS NULL;\n"
                           "      EXIT WHEN rows$.COUNT = 0;\n"
                           "      FOR i$ IN rows$.FIRST .. rows$.LAST LOOP\n"
                           "        IF rows$.EXISTS(i$) THEN PIPE ROW (rows$(i$)); END IF;\n"
                           "      END LOOP;\n"
                           "    END LOOP;\n"
                           "  EXCEPTION WHEN NO_DATA_NEEDED THEN\n"
                           "    st$ := ctx$.ODCITableClose();\n"
                           "    RAISE;\n"
                           "  END;\n"
                           "  st$ := ctx$.ODCITableClose();\n"
                           "  RETURN;\n"
                           "END;")
                .arg(impl, returnTypeText, args.join(QStringLiteral(", "))));
        // If the generated text does not parse, for instance because of an unusual type name,
        // Block stays empty and the caller sees a subprogram without a body.
        if (body.Ok() && body.Unit->Block) {
            sub->Block = std::move(body.Unit->Block);
        }
        return sub;
    }
    // Within an object type's attribute list a method ends at "," or ")". Those are left in place
    // because ParseObjectBody uses them to decide whether another item follows; a semicolon is
    // consumed.
    if (IsOp(";") || (method != TPlMethodKind::mkNone && (IsOp(",") || IsOp(")")))) {
        if (IsOp(";")) {
            P.Advance();
        }
        return sub;  // forward declaration or specification
    }
    if (!Accept("IS") && !Accept("AS")) {
        Unexpected(sub->IsFunction ? "; is as authid deterministic parallel_enable pipelined "
                                     "result_cache accessible"
                                   : "( ; is with authid as accessible");
    }
    if (Is("LANGUAGE") || Is("EXTERNAL")) {
        // Needed before the skip below, as the words that tell the two kinds of call spec apart
        // are gone afterwards.
        const bool java = Is("LANGUAGE") && Is("JAVA", 1);
        while (!IsOp(";") && Cur().Kind != TTokenKind::tkEnd) {
            P.Advance();
        }
        ExpectSemicolon();
        if (!specOnly) {
            // A call spec: no Java VM and no external procedure agent run here, so a call fails
            // as it does on a database without them (ORA-29538 Java not installed, ORA-28575 no
            // connection to the agent).
            TPlsqlParseResult stub = ParsePlsql(
                QStringLiteral("DECLARE e EXCEPTION; PRAGMA EXCEPTION_INIT(e, -%1); BEGIN RAISE e; END;").arg(java ? 29538 : 28575));
            if (stub.Ok() && stub.Unit->Block) {
                sub->Block = std::move(stub.Unit->Block);
            }
        }
        return sub;
    }
    // The declarations follow IS directly, without the word DECLARE, hence true. The block starts
    // at the FUNCTION or PROCEDURE token, so it shares the subprogram's own position.
    sub->Block = ParseBlockBody(start, true);
    sub->Block->Label = TIdent();
    ExpectSemicolon();
    return sub;
}

// Reads what follows TYPE name IS. The semicolon is left to the callers, since ParseDecl requires
// it and ParseTypeUnit treats it as optional.
std::unique_ptr<TPlTypeDef> TPlsqlParserImpl::ParseTypeDefinition()
{
    auto def = std::make_unique<TPlTypeDef>();
    if (Accept("RECORD")) {
        def->Kind = TPlTypeDefKind::tdRecord;
        ExpectOp("(");
        do {
            TPlField f;
            f.Name = MemberName();
            f.Type = Type();
            if (Accept("NOT")) {
                Expect("NULL");
                f.NotNull = true;
            }
            if (AcceptOp(":=") || Accept("DEFAULT")) {
                f.Default = Expr();
            }
            def->Fields.push_back(std::move(f));
        } while (AcceptOp(","));
        ExpectOp(")", ", ) := . % default character");
        return def;
    }
    if (Accept("TABLE")) {
        Expect("OF", "of");
        def->Kind = TPlTypeDefKind::tdNestedTable;
        def->ElementType = Type();
        def->HasElementType = true;
        if (Accept("NOT")) {
            Expect("NULL");
            def->ElementNotNull = true;
        }
        if (Accept("INDEX")) {
            Expect("BY", "by");
            // TABLE OF starts as a nested table and becomes an associative array when INDEX BY
            // follows; the element type and NOT NULL have been read by then and apply to both.
            def->Kind = TPlTypeDefKind::tdAssocArray;
            def->IndexType = Type();
        }
        return def;
    }
    // Expect returns nothing, so the comma expression supplies the true that the condition needs.
    // VARYING without ARRAY after it throws instead of falling through to the other forms.
    if (Accept("VARRAY") || (Accept("VARYING") && (Expect("ARRAY"), true))) {
        def->Kind = TPlTypeDefKind::tdVarray;
        ExpectOp("(");
        if (Cur().Kind != TTokenKind::tkNumber) {
            Unexpected("<an integer literal>");
        }
        def->Limit = Cur().Text.toInt();
        P.Advance();
        ExpectOp(")");
        Expect("OF", "of");
        def->ElementType = Type();
        def->HasElementType = true;
        if (Accept("NOT")) {
            Expect("NULL");
            def->ElementNotNull = true;
        }
        return def;
    }
    if (Accept("REF")) {
        Expect("CURSOR", "cursor");
        def->Kind = TPlTypeDefKind::tdRefCursor;
        if (Accept("RETURN")) {
            // Without RETURN the cursor type is weakly typed, and HasElementType stays unset to
            // show it.
            def->ElementType = Type();
            def->HasElementType = true;
        }
        return def;
    }
    if (Accept("OBJECT")) {
        def->Kind = TPlTypeDefKind::tdObject;
        ParseObjectBody(*def, true);
        return def;
    }
    // Unexpected throws, so no return statement is needed after it.
    Unexpected("range record varray char_base number_base decimal date_base clob_base "
               "float_base binary_integer table ref object");
}

// Reads the words in front of a method into flags, which is scratch space that ParseMethod copies
// from later. On success the current token is the FUNCTION or PROCEDURE keyword. mkNone is not an
// error here: an object type's list may go on with an attribute.
TPlMethodKind TPlsqlParserImpl::ParseMethodHead(TPlSubprogram &flags)
{
    while (true) {
        // NOT is consumed only when a modifier follows, so the Accept chain below is sure to match
        // and apply it. Repeated modifiers simply overwrite the earlier value.
        const bool no = Is("NOT") && (Is("OVERRIDING", 1) || Is("FINAL", 1) || Is("INSTANTIABLE", 1));
        if (no) {
            P.Advance();
        }
        if (Accept("OVERRIDING")) {
            flags.Overriding = !no;
        } else if (Accept("FINAL")) {
            flags.FinalMethod = !no;
        } else if (Accept("INSTANTIABLE")) {
            flags.Instantiable = !no;
        } else {
            break;
        }
    }
    if (Accept("MEMBER")) {
        return TPlMethodKind::mkMember;
    }
    if (Accept("STATIC")) {
        return TPlMethodKind::mkStatic;
    }
    if (Accept("CONSTRUCTOR")) {
        return TPlMethodKind::mkConstructor;
    }
    if (Accept("MAP")) {
        // MAP and ORDER must be followed by MEMBER, so it is consumed here, and callers find the
        // same position after every kind.
        Expect("MEMBER");
        return TPlMethodKind::mkMap;
    }
    if (Accept("ORDER")) {
        Expect("MEMBER");
        return TPlMethodKind::mkOrder;
    }
    return TPlMethodKind::mkNone;
}

// Flags are copied after the parse because ParseSubprogram creates the node and knows nothing
// about modifiers.
std::unique_ptr<TPlSubprogram> TPlsqlParserImpl::ParseMethod(bool specOnly, TPlMethodKind kind, const TPlSubprogram &flags)
{
    auto sub = ParseSubprogram(specOnly, kind);
    sub->Overriding = flags.Overriding;
    sub->FinalMethod = flags.FinalMethod;
    sub->Instantiable = flags.Instantiable;
    // A written SELF is moved out of the list, so Params holds just the arguments a caller passes.
    // For f(SELF IN OUT t, x NUMBER) the result is Params with x, ExplicitSelf true and SelfMode
    // pmInOut. A static method has no SELF, so there the name is an ordinary parameter.
    if (kind != TPlMethodKind::mkStatic && !sub->Params.empty() && sub->Params.front().Name.Name == QLatin1String("SELF")) {
        sub->ExplicitSelf = true;
        sub->SelfMode = sub->Params.front().Mode;
        sub->SelfNoCopy = sub->Params.front().NoCopy;
        sub->Params.erase(sub->Params.begin());
    }
    return sub;
}

void TPlsqlParserImpl::ParseObjectBody(TPlTypeDef &def, bool listRequired)
{
    if (listRequired || IsOp("(")) {
        ExpectOp("(");
        do {
            TPlSubprogram flags;
            const TPlMethodKind method = ParseMethodHead(flags);
            if (method != TPlMethodKind::mkNone) {
                def.Methods.push_back(ParseMethod(true, method, flags));
                // In a do-while loop, continue jumps to the condition, so the comma after a method
                // is still consumed.
                continue;
            }
            TPlField f;
            // MemberName allows TYPE and SUBTYPE as attribute names; other reserved words are
            // refused unless quoted.
            f.Name = MemberName("<an identifier>");  // a reserved word only quoted
            f.Type = Type();
            def.Fields.push_back(std::move(f));
        } while (AcceptOp(","));
        ExpectOp(")", ", )");
    }
    while (true) {
        // Here NOT is consumed before looking at the next word, so a NOT without FINAL or
        // INSTANTIABLE after it has to be rejected explicitly.
        const bool no = Accept("NOT");
        if (Accept("FINAL")) {
            def.Final = !no;
        } else if (Accept("INSTANTIABLE")) {
            def.Instantiable = !no;
        } else {
            if (no) {
                Unexpected("final instantiable");
            }
            break;
        }
    }
}

std::unique_ptr<TPlBlock> TPlsqlParserImpl::ParseBlock()
{
    // Taken before DECLARE is consumed, so a block with declarations is positioned at DECLARE and
    // not at its first declaration.
    const TToken start = Cur();
    if (Accept("DECLARE")) {
        return ParseBlockBody(start, true);
    }
    if (!Is("BEGIN")) {
        Unexpected("begin declare");
    }
    return ParseBlockBody(start, false);
}

// [decls] BEGIN stmts [EXCEPTION handlers] END [name] (the ';' is left to the caller)
std::unique_ptr<TPlBlock> TPlsqlParserImpl::ParseBlockBody(const TToken &start, bool hasDeclare)
{
    auto block = std::make_unique<TPlBlock>();
    Place(*block, start);
    if (hasDeclare) {
        ParseDecls(block->Decls, false);
    }
    Expect("BEGIN", PlExpectDecl);
    block->Body = ParseStatements({"END", "EXCEPTION"});
    // PL/SQL has no empty block; at least NULL; is required. The same test follows the other
    // statement lists that may not be empty, because ParseStatements itself returns an empty list
    // without complaint.
    if (block->Body.empty()) {
        Unexpected(PlExpectStatement);
    }
    if (Accept("EXCEPTION")) {
        ParseHandlers(*block);
    }
    int col = 0;
    LineColumn(Cur().Offset, block->EndLine, col);
    // Rebased like the lines in Place, so EndLine and the block's own Line can be compared. It
    // must be read before END is consumed.
    block->EndLine -= FBaseLine - 1;
    Expect("END", "exception end");
    ParseEndName();
    return block;
}

// Returns the optional name after END, or an empty identifier when there is none. ParseLoop stores
// it; for blocks, packages and CASE the callers only step over it.
TIdent TPlsqlParserImpl::ParseEndName()
{
    if (Cur().IsIdent() && !IsOp(";")) {
        return Ident();
    }
    return {};
}

// Expects EXCEPTION to be consumed already and needs at least one WHEN. Each handler ends at the
// next WHEN or at the END of the block, which stays for ParseBlockBody.
void TPlsqlParserImpl::ParseHandlers(TPlBlock &block)
{
    do {
        TPlHandler h;
        const TToken start = Cur();
        h.Offset = start.Offset;
        Expect("WHEN", "when");
        do {
            TIdent id = Ident();
            while (AcceptOp(".")) {
                TIdent next = Ident();
                id.Name += QLatin1Char('.') + next.Name;
                // The parts of pkg.err become one name whose length spans all of them. With pkg at
                // offset 10 and err at 14 that is 14 + 3 - 10 = 7.
                id.Length = next.Offset + next.Length - id.Offset;
            }
            h.Exceptions.push_back(id);
        } while (Accept("OR"));
        Expect("THEN", ". then or");
        h.Body = ParseStatements({"WHEN", "END"});
        if (h.Body.empty()) {
            Unexpected(PlExpectStatement);
        }
        block.Handlers.push_back(std::move(h));
    } while (Is("WHEN"));
}

// ---------------------------------------------------------------------------------------------
// Statements

TPlStmtList TPlsqlParserImpl::ParseStatements(std::initializer_list<const char *> terminators)
{
    TPlStmtList list;
    for (;;) {
        if (PlWordIs(Cur(), terminators)) {
            return list;
        }
        if (Cur().Kind == TTokenKind::tkEnd) {
            Unexpected(PlExpectStatement);
        }
        list.push_back(ParseStatement());
    }
}

TPlStmtPtr TPlsqlParserImpl::ParseStatement()
{
    std::vector<TIdent> labels;
    while (AtLabel()) {
        labels.push_back(ParseLabel());
    }
    // Taken after the labels, so a labelled statement is positioned at its first real word.
    const TToken start = Cur();
    TPlStmtPtr stmt;
    if (Is("BEGIN") || Is("DECLARE")) {
        auto b = std::make_unique<TPlBlockStmt>();
        b->Block = ParseBlock();
        if (!labels.empty()) {
            // Of several labels the one nearest to the block names it. The whole list is still
            // stored on the statement at the end.
            b->Block->Label = labels.back();
        }
        ExpectSemicolon();
        stmt = std::move(b);
    } else if (Accept("NULL")) {
        stmt = std::make_unique<TPlNullStmt>();
        ExpectSemicolon();
    } else if (Is("PRAGMA") && Is("INLINE", 1)) {
        // PRAGMA INLINE (subprogram, 'YES' | 'NO') before a statement: advice to the optimizer,
        // which the interpreter has no use for
        P.Advance();
        P.Advance();
        ExpectOp("(");
        Ident();
        ExpectOp(",");
        Expr();
        ExpectOp(")");
        ExpectSemicolon();
        stmt = std::make_unique<TPlNullStmt>();
    } else if (Is("IF")) {
        stmt = ParseIf();
    } else if (Is("CASE")) {
        stmt = ParseCase();
    } else if (Is("LOOP")) {
        stmt = ParseLoop(TPlLoopKind::lkBasic);
    } else if (Is("WHILE")) {
        stmt = ParseLoop(TPlLoopKind::lkWhile);
    } else if (Is("FOR")) {
        // A FOR loop starts out as a range loop; ParseLoop changes the kind once it finds a cursor
        // or query after IN.
        stmt = ParseLoop(TPlLoopKind::lkForRange);
    } else if (Is("GOTO") && P.Peek(1).IsIdent()) {
        P.Advance();
        auto g = std::make_unique<TPlGotoStmt>();
        g->Label = Ident();
        ExpectSemicolon();
        stmt = std::move(g);
    } else if (Is("EXIT")) {
        stmt = ParseExitOrContinue(true);
    } else if (Is("CONTINUE")) {
        stmt = ParseExitOrContinue(false);
    } else if (Accept("RETURN")) {
        auto r = std::make_unique<TPlReturnStmt>();
        if (!IsOp(";")) {
            // Value stays null for a bare RETURN, as used in procedures and pipelined functions.
            r->Value = Expr();
        }
        ExpectSemicolon(PlExpectAfterExpr);
        stmt = std::move(r);
    } else if (Accept("RAISE")) {
        auto r = std::make_unique<TPlRaiseStmt>();
        // A RAISE without a name re-raises the current exception and is stored with an empty Name.
        // A qualified name keeps its parts separate here, unlike in ParseHandlers.
        if (!IsOp(";")) {
            r->Name.push_back(Ident());
            while (AcceptOp(".")) {
                r->Name.push_back(Ident());
            }
        }
        ExpectSemicolon(". ;");
        stmt = std::move(r);
    } else if (Is("OPEN")) {
        stmt = ParseOpen();
    } else if (Is("FETCH")) {
        stmt = ParseFetch();
    } else if (Accept("CLOSE")) {
        auto c = std::make_unique<TPlCloseStmt>();
        c->Cursor = Expr();
        ExpectSemicolon();
        stmt = std::move(c);
    } else if (Is("EXECUTE") && Is("IMMEDIATE", 1)) {
        stmt = ParseExecuteImmediate();
    } else if (Is("FORALL")) {
        stmt = ParseForall();
    } else if (Is("PIPE") && Is("ROW", 1)) {
        P.Advance();
        P.Advance();
        auto r = std::make_unique<TPlPipeRowStmt>();
        ExpectOp("(");
        r->Value = Expr();
        ExpectOp(")");
        ExpectSemicolon();
        stmt = std::move(r);
    } else if (PlWordIs(Cur(), {"SELECT", "WITH", "INSERT", "UPDATE", "DELETE", "MERGE", "COMMIT",
                                "ROLLBACK", "SAVEPOINT", "LOCK", "SET"}) ||
               (IsOp("(") && (Is("SELECT", 1) || Is("WITH", 1)))) {
        stmt = ParseSql();
    } else if (Cur().IsIdent() || Cur().Kind == TTokenKind::tkBind || (IsOp("(") && P.Peek(1).IsIdent() && Is("AS", 2))) {
        // (SELF AS supertype).method, (x AS type).method: the method of that type called on
        // SELF or on the variable (a generalized invocation)
        TExprPtr target = P.ParseExpr();
        if (AcceptOp(":=")) {
            auto a = std::make_unique<TPlAssignStmt>();
            a->Target = std::move(target);
            a->Value = Expr();
            ExpectSemicolon(PlExpectAfterExpr);
            stmt = std::move(a);
        } else {
            // A call without arguments, p or pkg.p, reads as a column reference, so both node
            // kinds are valid calls. Anything else, such as a + 1, is an expression that cannot
            // stand alone.
            if (!target->Is(TNodeKind::nkFunctionCall) && !target->Is(TNodeKind::nkColumnRef)) {
                Unexpected(":= . ( @ % ;");
            }
            auto c = std::make_unique<TPlCallStmt>();
            c->Call = std::move(target);
            ExpectSemicolon(":= . ( @ % ;");
            stmt = std::move(c);
        }
    } else {
        Unexpected(PlExpectStatement);
    }
    // The individual statement methods do not set a position; it is set here for every form. A
    // statement parsed outside this method needs its own Place call, as ParseForall shows.
    Place(*stmt, start);
    stmt->Labels = std::move(labels);
    return stmt;
}

// IF and each ELSIF become one entry in Branches, in source order, so the first true condition can
// be taken by walking the list.
TPlStmtPtr TPlsqlParserImpl::ParseIf()
{
    auto s = std::make_unique<TPlIfStmt>();
    Expect("IF");
    do {
        TPlIfBranch b;
        b.Condition = Expr();
        Expect("THEN", PlExpectAfterExpr);
        b.Body = ParseStatements({"ELSIF", "ELSE", "END"});
        if (b.Body.empty()) {
            Unexpected(PlExpectStatement);
        }
        s->Branches.push_back(std::move(b));
    } while (Accept("ELSIF"));
    if (Accept("ELSE")) {
        s->HasElse = true;
        s->Else = ParseStatements({"END"});
        if (s->Else.empty()) {
            Unexpected(PlExpectStatement);
        }
    }
    Expect("END", "else elsif end");
    Expect("IF", "if");
    ExpectSemicolon();
    return s;
}

TPlStmtPtr TPlsqlParserImpl::ParseCase()
{
    auto s = std::make_unique<TPlCaseStmt>();
    Expect("CASE");
    // With no selector this is a searched CASE and Selector stays null. Condition in a branch then
    // holds a truth test; with a selector it holds the value to compare against.
    if (!Is("WHEN")) {
        s->Selector = Expr();
    }
    if (!Is("WHEN")) {
        Unexpected("when");
    }
    while (Accept("WHEN")) {
        TPlIfBranch b;
        b.Condition = Expr();
        Expect("THEN", PlExpectAfterExpr);
        b.Body = ParseStatements({"WHEN", "ELSE", "END"});
        if (b.Body.empty()) {
            Unexpected(PlExpectStatement);
        }
        s->Whens.push_back(std::move(b));
    }
    if (Accept("ELSE")) {
        // Recorded separately because a CASE statement without ELSE behaves differently when
        // nothing matches: Oracle raises CASE_NOT_FOUND.
        s->HasElse = true;
        s->Else = ParseStatements({"END"});
    }
    Expect("END", "else end when");
    Expect("CASE", "case");
    ParseEndName();
    ExpectSemicolon();
    return s;
}

// Parses all loop forms from their keyword through END LOOP. kind comes from the caller's first
// word, while s->LoopKind may be refined to a cursor loop along the way.
TPlStmtPtr TPlsqlParserImpl::ParseLoop(TPlLoopKind kind)
{
    auto s = std::make_unique<TPlLoopStmt>();
    s->LoopKind = kind;
    if (Accept("WHILE")) {
        s->Condition = Expr();
    } else if (Accept("FOR")) {
        s->Index = Name();
        Expect("IN", "in");
        if (Accept("REVERSE")) {
            s->Reverse = true;
        }
        // A parenthesis alone is not enough, as a range may begin with one, for example (a + 1) ..
        // 10. REVERSE applies to ranges only and so rules out a query.
        if (!s->Reverse && IsOp("(") && (Is("SELECT", 1) || Is("WITH", 1))) {
            P.Advance();
            s->LoopKind = TPlLoopKind::lkForCursor;
            s->Query = P.ParseQuery();
            ExpectOp(")");
        } else {
            TExprPtr first = Expr();
            // Whether this is a range or a named cursor shows only after the first expression. In
            // "1 .. n" it becomes Low; in "c" or "c(5)" with no dots after it, it is the cursor,
            // possibly with arguments.
            if (AcceptOp("..")) {
                s->Low = std::move(first);
                s->High = Expr();
            } else if (s->Reverse || (!first->Is(TNodeKind::nkColumnRef) &&
                                      !first->Is(TNodeKind::nkFunctionCall))) {
                Unexpected(PlExpectAfterExpr);
            } else {
                s->LoopKind = TPlLoopKind::lkForCursor;
                s->Cursor = std::move(first);
            }
        }
    }
    // Uses the parameter rather than s->LoopKind, as the wording depends on whether an expression
    // came before LOOP.
    Expect("LOOP", kind == TPlLoopKind::lkBasic ? "loop" : PlExpectAfterExpr);
    s->Body = ParseStatements({"END"});
    if (s->Body.empty()) {
        Unexpected(PlExpectStatement);
    }
    Expect("END");
    Expect("LOOP", "loop");
    s->EndLabel = ParseEndName();
    ExpectSemicolon();
    return s;
}

// The caller has checked the keyword, so it is skipped unseen. A missing label gives an empty
// identifier and a missing WHEN a null condition, that is, an unconditional jump.
TPlStmtPtr TPlsqlParserImpl::ParseExitOrContinue(bool isExit)
{
    P.Advance();
    TIdent label;
    // WHEN is itself an identifier token, so it has to be excluded or EXIT WHEN x would take it
    // for a label.
    if (Cur().IsIdent() && !Is("WHEN")) {
        label = Ident();
    }
    TExprPtr when;
    if (Accept("WHEN")) {
        when = Expr();
    }
    ExpectSemicolon(isExit ? "<an identifier> <a double-quoted delimited-identifier> "
                             "<a bind variable> ; when"
                           : PlExpectAfterExpr);
    if (isExit) {
        auto s = std::make_unique<TPlExitStmt>();
        s->Label = label;
        s->When = std::move(when);
        return s;
    }
    auto s = std::make_unique<TPlContinueStmt>();
    s->Label = label;
    s->When = std::move(when);
    return s;
}

// Expects USING to be consumed already. A bind without IN or OUT keeps the default Mode of
// TPlUsingBind.
std::vector<TPlUsingBind> TPlsqlParserImpl::ParseUsing()
{
    std::vector<TPlUsingBind> binds;
    do {
        TPlUsingBind b;
        if (Accept("IN")) {
            if (Accept("OUT")) {
                b.Mode = TPlParamMode::pmInOut;
            }
        } else if (Accept("OUT")) {
            b.Mode = TPlParamMode::pmOut;
        }
        b.Value = Expr();
        binds.push_back(std::move(b));
    } while (AcceptOp(","));
    return binds;
}

// The cursor is read first because FOR, which separates the two statement kinds, comes after it.
// Cursor arguments as in OPEN c(5) are part of that expression.
TPlStmtPtr TPlsqlParserImpl::ParseOpen()
{
    Expect("OPEN");
    TExprPtr cursor = Expr();
    if (Accept("FOR")) {
        auto s = std::make_unique<TPlOpenForStmt>();
        s->Cursor = std::move(cursor);
        // A query written in place goes to Query, anything else is an expression giving the SQL
        // text and goes to DynamicSql. USING is taken only for the second, since a static query
        // refers to variables directly.
        if (Is("SELECT") || Is("WITH") || (IsOp("(") && (Is("SELECT", 1) || Is("WITH", 1)))) {
            s->Query = P.ParseQuery();
        } else {
            s->DynamicSql = Expr();
            if (Accept("USING")) {
                s->Using = ParseUsing();
            }
        }
        ExpectSemicolon();
        return s;
    }
    auto s = std::make_unique<TPlOpenStmt>();
    s->Cursor = std::move(cursor);
    ExpectSemicolon("( ; for");
    return s;
}

TPlStmtPtr TPlsqlParserImpl::ParseFetch()
{
    Expect("FETCH");
    auto s = std::make_unique<TPlFetchStmt>();
    s->Cursor = Expr();
    if (Accept("BULK")) {
        Expect("COLLECT", "collect");
        s->Bulk = true;
    }
    Expect("INTO", ". into bulk");
    s->Into = TargetList();
    // LIMIT belongs to BULK COLLECT; on a single-row fetch it is left unread and fails at the
    // semicolon check.
    if (s->Bulk && Accept("LIMIT")) {
        s->Limit = Expr();
    }
    ExpectSemicolon();
    return s;
}

// Both callers have tested for EXECUTE and IMMEDIATE, so the two words are skipped without
// checking. The clauses are taken in fixed order: INTO, USING, then RETURNING INTO.
TPlStmtPtr TPlsqlParserImpl::ParseExecuteImmediate()
{
    P.Advance();
    P.Advance();
    auto s = std::make_unique<TPlExecImmediateStmt>();
    s->Sql = Expr();
    if (Accept("BULK")) {
        Expect("COLLECT", "collect");
        s->BulkInto = true;
        Expect("INTO", "into");
        s->Into = TargetList();
    } else if (Accept("INTO")) {
        s->Into = TargetList();
    }
    if (Accept("USING")) {
        s->Using = ParseUsing();
    }
    if (Accept("RETURNING") || Accept("RETURN")) {
        if (Accept("BULK")) {
            Expect("COLLECT", "collect");
            s->BulkReturning = true;
        }
        Expect("INTO", "into");
        s->ReturningInto = TargetList();
    }
    ExpectSemicolon(". ( * @ % & - + ; / at into mod remainder rem return returning using ||");
    return s;
}

// The index source is one of three: a range in Low and High, INDICES OF with optional bounds, or
// VALUES OF. The last two share IndicesOf, and ValuesOf tells them apart.
TPlStmtPtr TPlsqlParserImpl::ParseForall()
{
    Expect("FORALL");
    auto s = std::make_unique<TPlForallStmt>();
    s->Index = Name();
    Expect("IN", "in");
    if (Accept("INDICES")) {
        Expect("OF");
        s->IndicesOf = Expr();
        // INDICES OF c BETWEEN lo AND hi reads as one condition: its parts are the bounds
        if (auto *between = s->IndicesOf->As<TBetweenExpr>(); between && !between->Not) {
            // The whole node is moved to a local owner first. Assigning its operand straight to
            // IndicesOf would destroy the BETWEEN node while Low and High are still inside it.
            // INDICES OF c BETWEEN 2 AND 5 ends with c, 2 and 5.
            TExprPtr whole = std::move(s->IndicesOf);
            auto *b = static_cast<TBetweenExpr *>(whole.get());
            s->IndicesOf = std::move(b->Operand);
            s->Low = std::move(b->Low);
            s->High = std::move(b->High);
        }
    } else if (Accept("VALUES")) {
        Expect("OF");
        s->ValuesOf = true;
        s->IndicesOf = Expr();
    } else {
        s->Low = Expr();
        ExpectOp("..", PlExpectAfterExpr);
        s->High = Expr();
    }
    if (Accept("SAVE")) {
        Expect("EXCEPTIONS");
        s->SaveExceptions = true;
    }
    const TToken start = Cur();
    if (Is("EXECUTE") && Is("IMMEDIATE", 1)) {
        s->Statement = ParseExecuteImmediate();
    } else if (PlWordIs(Cur(), {"INSERT", "UPDATE", "DELETE", "MERGE"})) {
        s->Statement = ParseSql();
    } else {
        Unexpected("delete execute insert merge save update");
    }
    // The inner statement did not come through ParseStatement, so its position is set here. Its
    // parser has consumed the semicolon that also ends the FORALL.
    Place(*s->Statement, start);
    return s;
}

// Handles SQL written directly in PL/SQL. The two record forms are not SQL grammar, so they are
// detected by looking ahead and split into text plus a record expression. Nothing is consumed
// until a form is certain, which lets everything else go to the SQL parser untouched.
TPlStmtPtr TPlsqlParserImpl::ParseSql()
{
    auto s = std::make_unique<TPlSqlStmt>();
    const int start = Cur().Offset;
    if (Is("INSERT") && Is("INTO", 1) && P.Peek(2).IsIdent()) {
        // INSERT INTO [schema.]t [alias] VALUES record
        int k = 3;
        while (P.Peek(k).IsOp(".") && P.Peek(k + 1).IsIdent()) {
            k += 2;
        }
        if (P.Peek(k).IsIdent() && !P.Peek(k).IsWord("VALUES")) {
            ++k;
        }
        // An identifier directly after VALUES means a record. The usual list starts with a
        // parenthesis and takes the normal path below.
        if (P.Peek(k).IsWord("VALUES") && P.Peek(k + 1).IsIdent()) {
            const int values = P.Peek(k).Offset;
            for (int i = 0; i < k; ++i) {
                P.Advance();
            }
            Expect("VALUES");
            // Text stops before VALUES, for example "INSERT INTO s.t x"; the values have to come
            // from the record.
            s->Text = FText.mid(start, values - start).trimmed();
            s->InsertRecord = Expr();
            ExpectSemicolon();
            return s;
        }
    }
    if (Is("UPDATE") && P.Peek(1).IsIdent()) {
        // UPDATE [schema.]t [alias] SET ROW = record [WHERE ..] [RETURNING ..]
        int k = 2;
        while (P.Peek(k).IsOp(".") && P.Peek(k + 1).IsIdent()) {
            k += 2;
        }
        if (P.Peek(k).IsIdent() && !P.Peek(k).IsWord("SET")) {
            ++k;
        }
        // All three tokens are required, because a column could be called ROW only in forms that
        // do not match this sequence. In UPDATE t SET ROW = r, SET is at k = 2, and k + 3 = 5
        // steps lead to r.
        if (P.Peek(k).IsWord("SET") && P.Peek(k + 1).IsWord("ROW") && P.Peek(k + 2).IsOp("=")) {
            const int set = P.Peek(k).Offset;
            for (int i = 0; i < k + 3; ++i) {
                P.Advance();
            }
            s->Text = FText.mid(start, set - start).trimmed();
            s->UpdateRecord = Expr();
            const int tail = Cur().Offset;
            int depth = 0;
            while (Cur().Kind != TTokenKind::tkEnd && !(depth == 0 && Cur().IsOp(";"))) {
                depth += Cur().IsOp("(") ? 1 : Cur().IsOp(")") ? -1 : 0;
                P.Advance();
            }
            s->Tail = FText.mid(tail, P.PrevEnd() - tail);
            ExpectSemicolon();
            return s;
        }
    }
    s->Statement = P.ParseStatementBody();
    // The statement is kept both as a tree and as source text. PrevEnd is the end of the last
    // consumed token, so the text has no semicolon.
    s->Text = FText.mid(start, P.PrevEnd() - start);
    ExpectSemicolon();
    return s;
}

// ---------------------------------------------------------------------------------------------
// Units

void TPlsqlParserImpl::ParseTrigger(TPlUnit &unit)
{
    auto trg = std::make_unique<TPlTrigger>();
    if (Accept("BEFORE")) {
        trg->Timing = TPlTriggerTiming::ttBefore;
    } else if (Accept("AFTER")) {
        trg->Timing = TPlTriggerTiming::ttAfter;
    } else if (Accept("INSTEAD")) {
        Expect("OF");
        trg->Timing = TPlTriggerTiming::ttInsteadOf;
    } else {
        Unexpected("after before instead for");
    }
    // DDL and database events: BEFORE|AFTER CREATE OR ALTER .. ON [schema.]SCHEMA | DATABASE
    static const char *const systemEvents[] = {"ALTER", "ANALYZE", "AUDIT", "COMMENT", "CREATE", "DDL", "DROP", "GRANT",
                                               "NOAUDIT", "RENAME", "REVOKE", "TRUNCATE", "LOGON", "LOGOFF", "STARTUP",
                                               "SHUTDOWN", "SERVERERROR", "SUSPEND", "DB_ROLE_CHANGE", "ASSOCIATE",
                                               "DISASSOCIATE"};
    // Returns the event word at the current token without consuming it, or an empty string when
    // there is none.
    auto systemEvent = [&]() -> QString {
        for (const char *e : systemEvents) {
            if (Is(e)) {
                return QString::fromLatin1(e);
            }
        }
        return QString();
    };
    // The first event decides the kind of trigger. After that the OR list must stay within that
    // kind, so DDL events and INSERT, UPDATE or DELETE cannot be mixed.
    if (!systemEvent().isEmpty()) {
        do {
            QString event = systemEvent();
            if (event.isEmpty()) {
                Unexpected("alter create ddl drop grant logoff logon rename revoke servererror shutdown startup truncate");
            }
            P.Advance();
            if (event == QLatin1String("ASSOCIATE") || event == QLatin1String("DISASSOCIATE")) {
                Expect("STATISTICS");
                event += QStringLiteral(" STATISTICS");
            }
            trg->SystemEvents << event;
        } while (Accept("OR"));
        Expect("ON", "on or");
        if (Accept("DATABASE")) {
            trg->OnDatabase = true;
        } else {
            // Read as an object name so that an owner in front, as in scott.SCHEMA, is kept in
            // Table. The last part must then be the word SCHEMA.
            trg->Table = P.ParseObjectName();
            if (trg->Table.Name.Name != QLatin1String("SCHEMA")) {
                Unexpected("database schema");
            }
            trg->OnSchema = true;
        }
    } else {
        do {
            if (Accept("INSERT")) {
                trg->OnInsert = true;
            } else if (Accept("DELETE")) {
                trg->OnDelete = true;
            } else if (Accept("UPDATE")) {
                trg->OnUpdate = true;
                if (Accept("OF")) {
                    // Columns collect across the event list; an UPDATE without OF adds none.
                    do {
                        trg->UpdateColumns.push_back(Ident());
                    } while (AcceptOp(","));
                }
            } else {
                Unexpected("delete insert update");
            }
        } while (Accept("OR"));
        Expect("ON", "on or");
        trg->Table = P.ParseObjectName();
    }
    if (!trg->IsSystem() && Accept("REFERENCING")) {
        // The aliases may come in any order. One for PARENT is read so that the clause parses, but
        // it is not stored.
        while (Is("NEW") || Is("OLD") || Is("PARENT")) {
            const bool isNew = Is("NEW");
            const bool isOld = Is("OLD");
            P.Advance();
            Accept("AS");
            TIdent alias = Ident();
            if (isNew) {
                trg->NewName = alias;
            } else if (isOld) {
                trg->OldName = alias;
            }
        }
    }
    if (!trg->IsSystem() && Accept("FOR")) {
        Expect("EACH");
        Expect("ROW");
        trg->ForEachRow = true;
    }
    // The empty branch just consumes the word and leaves Enabled at its initial value.
    if (Accept("ENABLE")) {
    } else if (Accept("DISABLE")) {
        trg->Enabled = false;
    }
    if (Accept("WHEN")) {
        ExpectOp("(");
        trg->When = Expr();
        ExpectOp(")");
    }
    unit.Trigger = std::move(trg);
    if (Is("CALL")) {
        Unexpected("begin declare");
    }
    unit.Block = ParseBlock();
    ExpectSemicolon();
}

// Continues after the type name for both the specification and the body. The closing semicolon is
// optional in either case. FORCE and AUTHID are read without being stored.
void TPlsqlParserImpl::ParseTypeUnit(TPlUnit &unit)
{
    Accept("FORCE");
    while (Accept("AUTHID")) {
        Ident();
    }
    if (unit.Kind == TPlUnitKind::ukType) {
        if (Accept("UNDER")) {
            unit.TypeDef = std::make_unique<TPlTypeDef>();
            unit.TypeDef->Kind = TPlTypeDefKind::tdObject;
            unit.TypeDef->Supertype = P.ParseObjectName();
            // After UNDER the attribute list may be missing, as a subtype can add nothing of its
            // own.
            ParseObjectBody(*unit.TypeDef, false);
        } else {
            if (!Accept("AS") && !Accept("IS")) {
                Unexpected("as is authid force under");
            }
            unit.TypeDef = ParseTypeDefinition();
        }
        AcceptOp(";");
        return;
    }
    // TYPE BODY
    if (!Accept("AS") && !Accept("IS")) {
        Unexpected("as is");
    }
    // A type body holds methods only, so an item without a method word is an error here, unlike in
    // ParseObjectBody.
    while (!Is("END")) {
        TPlSubprogram flags;
        const TPlMethodKind method = ParseMethodHead(flags);
        if (method == TPlMethodKind::mkNone) {
            Unexpected("end constructor final instantiable map member not order overriding static");
        }
        TPlDecl d;
        // The method words are consumed by now, so the declaration is positioned at FUNCTION or
        // PROCEDURE, the same token that ParseSubprogram uses.
        Place(d, Cur());
        d.Kind = TPlDeclKind::dkSubprogram;
        d.Subprogram = ParseMethod(false, method, flags);
        d.Name = d.Subprogram->Name;
        unit.Decls.push_back(std::move(d));
    }
    Expect("END");
    AcceptOp(";");
}

// Entry point of the parser: reads one unit and insists that nothing but "/" follows it. Text that
// does not begin with DECLARE, BEGIN or a label must be a CREATE statement.
std::unique_ptr<TPlUnit> TPlsqlParserImpl::ParseUnit()
{
    auto unit = std::make_unique<TPlUnit>();
    if (Is("DECLARE") || Is("BEGIN") || AtLabel()) {
        unit->Kind = TPlUnitKind::ukBlock;
        UnitOffset = Cur().Offset;
        std::vector<TIdent> labels;
        while (AtLabel()) {
            labels.push_back(ParseLabel());
        }
        unit->Block = ParseBlock();
        if (!labels.empty()) {
            unit->Block->Label = labels.back();
        }
        ExpectSemicolon();
    } else {
        Expect("CREATE", "begin declare create");
        if (Accept("OR")) {
            Expect("REPLACE", "replace");
            unit->OrReplace = true;
        }
        if (Accept("EDITIONABLE")) {
            unit->Editionable = true;
        } else if (Accept("NONEDITIONABLE")) {
            unit->Editionable = false;
        }
        // CREATE, OR REPLACE and EDITIONABLE are left out of the stored text and of the line
        // count. This must precede the parsing of the body, because Place relies on the base
        // values.
        UnitOffset = Cur().Offset;
        PlsqlLineColumn(FText, UnitOffset, FBaseLine, FBaseColumn);
        const int keywordPos = P.Position();
        if (Accept("PROCEDURE")) {
            unit->Kind = TPlUnitKind::ukProcedure;
        } else if (Accept("FUNCTION")) {
            unit->Kind = TPlUnitKind::ukFunction;
        } else if (Accept("PACKAGE")) {
            unit->Kind = Accept("BODY") ? TPlUnitKind::ukPackageBody : TPlUnitKind::ukPackage;
        } else if (Accept("TRIGGER")) {
            unit->Kind = TPlUnitKind::ukTrigger;
        } else if (Accept("TYPE")) {
            unit->Kind = Accept("BODY") ? TPlUnitKind::ukTypeBody : TPlUnitKind::ukType;
        } else {
            Unexpected("function package procedure trigger type");
        }
        if (Is("IF") && Is("NOT", 1) && Is("EXISTS", 2)) {
            P.Advance();
            P.Advance();
            P.Advance();
        }
        unit->Name = P.ParseObjectName();
        switch (unit->Kind) {
        case TPlUnitKind::ukProcedure:
        case TPlUnitKind::ukFunction: {
            // Goes back to the keyword because ParseSubprogram reads the header itself, name
            // included. The name was parsed once before to keep its schema in unit->Name.
            P.SetPosition(keywordPos);
            unit->Subprogram = ParseSubprogram(false, TPlMethodKind::mkNone);
            // A stored procedure or function needs a body. A header that ended with a semicolon is
            // accepted by ParseSubprogram as a forward declaration and rejected here.
            if (!unit->Subprogram->Block) {
                Unexpected("( ; is with authid as accessible");
            }
            break;
        }
        case TPlUnitKind::ukPackage:
        case TPlUnitKind::ukPackageBody: {
            while (Accept("AUTHID")) {
                Ident();
            }
            if (Accept("ACCESSIBLE")) {
                Expect("BY");
                ExpectOp("(");
                while (!IsOp(")") && Cur().Kind != TTokenKind::tkEnd) {
                    P.Advance();
                }
                ExpectOp(")");
            }
            if (!Accept("IS") && !Accept("AS")) {
                Unexpected("is as authid accessible");
            }
            ParseDecls(unit->Decls, unit->Kind == TPlUnitKind::ukPackage);
            if (Is("BEGIN")) {
                if (unit->Kind == TPlUnitKind::ukPackage) {
                    Unexpected("end function pragma procedure subtype type <an identifier> "
                               "<a double-quoted delimited-identifier> current cursor");
                }
                // A package body may end in an initialization block, which shares the final END
                // with the package; ParseBlockBody consumes it and the name.
                unit->Block = ParseBlockBody(Cur(), false);
            } else {
                Expect("END");
                ParseEndName();
            }
            ExpectSemicolon();
            break;
        }
        case TPlUnitKind::ukTrigger:
            ParseTrigger(*unit);
            break;
        case TPlUnitKind::ukType:
        case TPlUnitKind::ukTypeBody:
            ParseTypeUnit(*unit);
            break;
        case TPlUnitKind::ukBlock:
            break;
        }
    }
    while (AcceptOp("/")) {
    }
    if (Cur().Kind != TTokenKind::tkEnd) {
        Unexpected("end-of-file");
    }
    return unit;
}

// Cursor attributes have no operator in SQL's grammar: fold "c % FOUND" into one name token.
void PlsqlFoldCursorAttributes(std::vector<TToken> &tokens)
{
    std::vector<TToken> out;
    out.reserve(tokens.size());
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (i + 2 < tokens.size() && tokens[i].IsIdent() && tokens[i + 1].IsOp("%") &&
            PlWordIs(tokens[i + 2], {"FOUND", "NOTFOUND", "ROWCOUNT", "ISOPEN", "BULK_ROWCOUNT",
                                     "BULK_EXCEPTIONS"})) {
            TToken t = tokens[i];
            t.Kind = TTokenKind::tkIdentifier;
            t.Text = (tokens[i].Kind == TTokenKind::tkIdentifier ? tokens[i].Text
                                                                 : tokens[i].Text.toUpper()) +
                     QLatin1Char('%') + tokens[i + 2].Text;
            t.Length = tokens[i + 2].End() - t.Offset;
            out.push_back(t);
            // Skips two tokens, and the loop's own step skips the third.
            i += 2;
            continue;
        }
        out.push_back(std::move(tokens[i]));
    }
    tokens = std::move(out);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

QString TPlsqlError::Message() const
{
    // The number is padded to five digits, so PLS and 103 give "PLS-00103: ...". Text is filled in
    // last, which keeps a percent sign in it from being replaced.
    return QStringLiteral("%1-%2: %3").arg(Facility).arg(Number, 5, 10, QLatin1Char('0')).arg(Text);
}

QString TPlsqlError::BlockMessage() const
{
    return QStringLiteral("ORA-06550: line %1, column %2:\n%3").arg(Line).arg(Column).arg(Message());
}

// Finds a 1-based line and column by scanning from the start, which suits single lookups such as
// an error. LF, CR and CR LF each count as one line break.
void PlsqlLineColumn(const QString &text, int offset, int &line, int &column)
{
    line = 1;
    int lineStart = 0;
    const int end = std::min<int>(offset, int(text.size()));
    const QChar *d = text.constData();
    for (int i = 0; i < end; ++i) {
        const char16_t c = d[i].unicode();
        if (c == u'\n') {
            ++line;
            lineStart = i + 1;
        } else if (c == u'\r') {
            if (i + 1 < int(text.size()) && d[i + 1] == u'\n') {
                ++i;
                // The offset lies on the LF of a CR LF pair. That character still belongs to the
                // line it ends, so the loop stops before counting a new one.
                if (i >= end) {
                    break;
                }
            }
            ++line;
            lineStart = i + 1;
        }
    }
    column = offset - lineStart + 1;
}

// Records where each line starts, using the same line break rules as PlsqlLineColumn so that nodes
// and errors agree. The first entry is 0 even for an empty text.
TPlsqlLineIndex::TPlsqlLineIndex(const QString &text)
{
    FStarts.push_back(0);
    const QChar *d = text.constData();
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        if (d[i] == u'\n') {
            FStarts.push_back(i + 1);
        } else if (d[i] == u'\r') {
            if (i + 1 < n && d[i + 1] == u'\n') {
                ++i;
            }
            FStarts.push_back(i + 1);
        }
    }
}

void TPlsqlLineIndex::LineColumn(int offset, int &line, int &column) const
{
    const auto it = std::upper_bound(FStarts.begin(), FStarts.end(), std::max(offset, 0));
    const int index = int(it - FStarts.begin()) - 1;
    line = index + 1;
    column = offset - FStarts[size_t(index)] + 1;
}

QString TPlUnit::UnitTypeName() const
{
    switch (Kind) {
    case TPlUnitKind::ukBlock: return QStringLiteral("ANONYMOUS BLOCK");
    case TPlUnitKind::ukProcedure: return QStringLiteral("PROCEDURE");
    case TPlUnitKind::ukFunction: return QStringLiteral("FUNCTION");
    case TPlUnitKind::ukPackage: return QStringLiteral("PACKAGE");
    case TPlUnitKind::ukPackageBody: return QStringLiteral("PACKAGE BODY");
    case TPlUnitKind::ukTrigger: return QStringLiteral("TRIGGER");
    case TPlUnitKind::ukType: return QStringLiteral("TYPE");
    case TPlUnitKind::ukTypeBody: return QStringLiteral("TYPE BODY");
    }
    return {};
}

// On failure the result has Error set and no Unit. context supplies the values for conditional
// compilation and matters only when the source has directives; null means an empty context.
TPlsqlParseResult ParsePlsql(const QString &source, const TPlsqlCcContext *context)
{
    TPlsqlParseResult result;
    QString processed;
    if (PlsqlHasDirectives(source)) {
        TPlsqlPreprocessed pp = PlsqlPreprocess(source, context ? *context : TPlsqlCcContext{});
        if (pp.Error) {
            result.Error = pp.Error;
            return result;
        }
        processed = std::move(pp.Text);
    }
    // From here on, offsets and lines refer to this text, which is the preprocessed one if there
    // were directives. The parser keeps a reference to it, so it has to outlive the parser.
    const QString &text = processed.isNull() ? source : processed;
    TLexResult lex = LexSql(text);
    if (lex.Error) {
        TPlsqlError e;
        e.Facility = QStringLiteral("PLS");
        e.Number = 103;
        e.Offset = lex.Error->Offset;
        e.Text = lex.Error->Text();
        PlsqlLineColumn(text, e.Offset, e.Line, e.Column);
        result.Error = e;
        return result;
    }
    PlsqlFoldCursorAttributes(lex.Tokens);
    // A copy, because the parser takes over the original and the handler below still needs tokens
    // to name the offending one.
    std::vector<TToken> tokens = lex.Tokens;
    TPlsqlParserImpl parser(text, std::move(lex.Tokens));
    // A negative offset means that no error has occurred.
    int errOffset = -1;
    QString errText;
    int errNumber = 103;
    try {
        result.Unit = parser.ParseUnit();
    } catch (const EPlsqlSyntax &e) {
        errOffset = e.Offset;
        errText = e.Text;
        errNumber = e.Number;
    } catch (const ESqlParseError &e) {
        // a syntax error inside an expression or SQL statement: name the token Oracle's PL/SQL
        // parser stops at
        errOffset = e.Error.Offset;
        QString symbol = QStringLiteral("end-of-file");
        for (const TToken &t : tokens) {
            // Takes the first token at or after the reported offset and moves the error to its
            // start. If none is left, the symbol remains end-of-file and the offset is unchanged.
            if (t.Offset >= errOffset && t.Kind != TTokenKind::tkEnd) {
                symbol = t.Kind == TTokenKind::tkIdentifier ? t.Text : text.mid(t.Offset, t.Length);
                errOffset = t.Offset;
                break;
            }
        }
        errText = QStringLiteral("Encountered the symbol \"%1\" when expecting one of the "
                                 "following:\n\n   %2\n")
                      .arg(symbol, QLatin1String(PlExpectAfterExpr));
    }
    if (errOffset >= 0) {
        result.Unit.reset();
        TPlsqlError e;
        e.Number = errNumber;
        e.Text = errText;
        e.Offset = errOffset;
        int line = 1;
        int col = 1;
        PlsqlLineColumn(text, errOffset, line, col);
        // The same shift as in Place, so an error and the nodes of a stored unit use one line
        // numbering. For an error before the kind keyword the base is still 1 and nothing shifts.
        e.Line = line - (parser.FBaseLine - 1);
        e.Column = e.Line == 1 ? col - (parser.FBaseColumn - 1) : col;
        result.Error = e;
        return result;
    }
    result.Unit->UnitOffset = parser.UnitOffset;
    QString unitText = text.mid(parser.UnitOffset);
    // drop a trailing "/" line and blanks; the stored text ends after END ..;
    while (!unitText.isEmpty() && (unitText.back().isSpace() || unitText.back() == u'/')) {
        unitText.chop(1);
    }
    result.Unit->Text = unitText;
    return result;
}

}  // namespace engine
