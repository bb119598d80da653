// Programs and units: an anonymous block compiled and run (TPlsqlProgram), and a stored unit
// (procedure, function, package, type) compiled with its specification, its members found by
// name and its package state initialised (TPlsqlUnit).

#include "engine/plsql/PlsqlRuntime.h"

#include "engine/plsql/PlsqlBuiltins.h"
#include "engine/plsql/PlsqlInterp.h"
#include "engine/plsql/PlsqlNodes.h"
#include "engine/plsql/PlsqlPreprocessor.h"

#include "engine/Engine.h"
#include "engine/types/OraError.h"
#include "engine/functions/FunctionLibrary.h"
#include "engine/sql/Lexer.h"
#include "engine/types/OraDateTime.h"
#include "engine/types/OraNumber.h"

#include <sqlite3.h>

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace engine {

// Owns everything a compiled block needs between runs, so one program can be run many times
// without being compiled again.
class TPlsqlProgramImpl {
public:
    ~TPlsqlProgramImpl()
    {
        // The compiled nodes go before the connection: sqlite3_close refuses to close while a
        // prepared statement is still open on it, so any statement a node holds must be released
        // first.
        Block.reset();
        Subprograms.clear();
        if (Scratch) {
            sqlite3_close(Scratch);
        }
    }
    QString Text;
    std::unique_ptr<TCBlock> Block;
    std::vector<std::unique_ptr<TCSubprogram>> Subprograms;
    // Slots of the outermost level only; Run sizes its frame from it.
    int SlotCount = 0;
    std::shared_ptr<TPlDebugSymbols> Symbols;
    // Opened by the first Run whose context brings no connection, then reused by later ones; null
    // until then.
    sqlite3 *Scratch = nullptr;
    // The functions registered on Scratch are handed the address of this member, so it must live
    // as long as that connection. The destructor body closes Scratch before members are destroyed,
    // which keeps that order.
    TSqlFunctionContext Functions;
};

TPlsqlProgram::TPlsqlProgram() : FImpl(std::make_unique<TPlsqlProgramImpl>()) {}
// Defined where the Impl class is complete, which unique_ptr needs in order to delete it.
TPlsqlProgram::~TPlsqlProgram() = default;

// Returns null on a syntax error, a stored unit or a compile error, and then fills error if the
// caller passed one. The resolver may be null; without it the parse gets no conditional
// compilation flags and no package constants.
std::unique_ptr<TPlsqlProgram> TPlsqlProgram::Compile(const QString &text, QString *error, TPlsqlResolver *resolver)
{
    TPlsqlCcContext context;
    if (resolver) {
        context.CcFlags = resolver->CcFlags();
        context.PackageConstant = [resolver](const QStringList &parts) { return resolver->PackageConstant(parts); };
    }
    TPlsqlParseResult parsed = ParsePlsql(text, &context);
    if (!parsed.Ok()) {
        if (error) {
            *error = parsed.Error->BlockMessage();
        }
        return nullptr;
    }
    // Only an anonymous block fits here: a stored unit has a name and lasting state, which
    // TPlsqlUnit handles.
    if (parsed.Unit->Kind != TPlUnitKind::ukBlock) {
        if (error) {
            *error = QStringLiteral("ORA-06550: line 1, column 1:\nPLS-00999: implementation restriction (may be temporary) stored units need a session");
        }
        return nullptr;
    }
    std::unique_ptr<TPlsqlProgram> program(new TPlsqlProgram());
    program->FImpl->Text = text;
    TPlCompiler compiler(text);
    compiler.Resolver = resolver;
    try {
        // CompileBlock needs a level with a scope to declare into. The slot count and symbols are
        // read from that same level afterwards, so it must still be on top when the block is done.
        compiler.Levels.emplace_back();
        compiler.Levels.back().Scopes.emplace_back();
        program->FImpl->Block = compiler.CompileBlock(*parsed.Unit->Block);
        program->FImpl->SlotCount = compiler.Levels.back().SlotCount;
        program->FImpl->Symbols = compiler.Levels.back().Symbols;
        // Moving the vector moves only the owning pointers, so a node in Block that refers to a
        // subprogram still points to the right object.
        program->FImpl->Subprograms = std::move(compiler.Subprograms);
    } catch (const ECompile &e) {
        if (error) {
            TPlsqlError pe;
            pe.Number = e.Number;
            pe.Text = e.Text;
            // The compiler reports a character offset; users expect a line and a column.
            PlsqlLineColumn(text, e.Offset, pe.Line, pe.Column);
            // The number is padded to five digits, so 942 is shown as ORA-00942. The text is put
            // in last, so a percent sign inside it is not taken for a placeholder.
            if (e.Facility == QLatin1String("ORA")) {
                // SQL's own error in a statement of the block
                *error = QStringLiteral("ORA-06550: line %1, column %2:\nPL/SQL: ORA-%3: %4\n"
                                        "ORA-06550: line %1, column %2:\nPL/SQL: SQL Statement ignored")
                             .arg(pe.Line)
                             .arg(pe.Column)
                             .arg(e.Number, 5, 10, QLatin1Char('0'))
                             .arg(e.Text);
            } else {
                *error = pe.BlockMessage() + QStringLiteral("\nORA-06550: line %1, column %2:\nPL/SQL: Statement ignored")
                                                 .arg(pe.Line)
                                                 .arg(pe.Column);
            }
        }
        return nullptr;
    }
    return program;
}

// Each run gets a new frame, so no variable keeps its value from one run to the next. An exception
// the block does not handle leaves as EPlsqlRuntime, with its backtrace already joined into the
// text.
void TPlsqlProgram::Run(TPlsqlRunContext &context)
{
    TPlsqlProgramImpl &p = *FImpl;
    // A local, so it covers the whole run, the opening of the scratch connection included, and
    // ends on an exception too.
    const TPlThreadNls nls(context.Functions ? &context.Functions->Nls : nullptr);
    TPlExec x;
    x.Ctx = &context;
    // The caller's connection is used when there is one and is never closed here; only the
    // program's own belongs to it.
    if (context.Scratch) {
        x.Scratch = context.Scratch;
    } else {
        if (!p.Scratch) {
            sqlite3_open_v2(":memory:", &p.Scratch, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
            if (context.Functions) {
                p.Functions = *context.Functions;
            }
            RegisterOraFunctions(p.Scratch, &p.Functions);
        }
        x.Scratch = p.Scratch;
    }
    TPlFrame frame;
    // At least one slot, so a block without variables still has a valid frame.
    frame.Slots.resize(size_t(std::max(p.SlotCount, 1)));
    frame.Symbols = p.Symbols.get();
    x.Frame = &frame;
    x.Depth = context.Depth;
    // Holds the address of frame, so it must be declared after it and thus be destroyed first.
    TPlCallScope called({TPlCallEntry::ceBlock, false, nullptr, nullptr, &frame, nullptr});
    try {
        x.BeforeStatement(p.Block->Line);
        p.Block->Exec(x);
    } catch (EPlRaise &e) {
        // An exception with an id and code 1 is a user-defined one that has no number of its own,
        // so it is reported as 6510. One with any other code keeps its own message and number.
        QString message = e.ExcId != 0 && e.Code == 1
                              ? QStringLiteral("ORA-06510: PL/SQL: unhandled user-defined exception")
                              : e.Message;
        QStringList lines;
        // The message comes first, then the lines gathered from the calls that were left, then the
        // line of this block, which is the outermost caller.
        lines << message << e.Backtrace << QStringLiteral("ORA-06512: at line %1").arg(frame.Line);
        // This code is reported by its message alone, without the backtrace just built.
        if (e.Code == 1013) {
            lines = QStringList{message};
        }
        // Repeats the test made for the message, so that number and text agree; change both
        // together.
        throw EPlsqlRuntime{e.ExcId != 0 && e.Code == 1 ? 6510 : e.Code, lines.join(QLatin1Char('\n'))};
    }
}

// ---------------------------------------------------------------------------------------------
// Stored units

class TPlsqlUnitImpl {
public:
    ~TPlsqlUnitImpl()
    {
        // The initialisation block may refer to the subprograms by plain pointer, so it is
        // destroyed before them.
        Init.reset();
        Subprograms.clear();
    }
    QString Name;  // OWNER.NAME
    // Also set for object types, whose methods are named and called like package members.
    bool IsPackage = false;
    // Declarations of the header and the body in one block, followed by the body's own statements;
    // EnsureInit runs it.
    std::unique_ptr<TCBlock> Init;
    std::vector<std::unique_ptr<TCSubprogram>> Subprograms;
    int SlotCount = 0;
    // The package state. It lasts as long as the unit and is the parent of the frame of each call.
    TPlFrame Frame;
    bool Initialized = false;
    // Plain pointers into Subprograms, several under one name when it is overloaded; they own
    // nothing.
    std::map<QString, std::vector<TCSubprogram *>> Subs;  // what the package header exports
    struct TVarInfo {
        int Slot = 0;
        TPlVarType Type;
        bool Constant = false;
    };
    // Slot numbers here index Frame.Slots, not the frame of a call.
    std::map<QString, TVarInfo> Vars;
    std::map<QString, std::pair<int, int>> Exceptions;  // name -> (code, id)
    std::map<QString, TPlVarType> Types;  // types and subtypes the package header declares
    std::shared_ptr<TPlDebugSymbols> Symbols;  // the package's variables
    std::vector<int> SpecLines, BodyLines;     // lines holding statements

    // Starts out on the package frame. Invoke switches to the frame of the call only once the
    // parameters are bound.
    TPlExec MakeExec(TPlsqlRunContext &ctx)
    {
        TPlExec x;
        x.Ctx = &ctx;
        x.Scratch = ctx.Scratch;
        x.UnitName = Name;
        x.Depth = ctx.Depth;
        x.Frame = &Frame;
        return x;
    }
    QString AtLine(int line) const { return QStringLiteral("ORA-06512: at \"%1\", line %2").arg(Name).arg(line); }

    // Runs the initialisation on first use. Invoke and the accessors made by Variable call it
    // before they touch Frame, because the slots do not exist until then.
    void EnsureInit(TPlsqlRunContext &ctx)
    {
        if (Initialized) {
            return;
        }
        // Set before the block runs: initialisation code that uses the unit's own members comes
        // back here and must return at once instead of starting over.
        Initialized = true;
        // assign replaces each slot, so a new attempt after a failed one does not see values left
        // by the first.
        Frame.Slots.assign(size_t(std::max(SlotCount, 1)), TPlValue());
        Frame.Symbols = Symbols.get();
        if (!Init) {
            return;
        }
        TPlExec x = MakeExec(ctx);
        try {
            Init->Exec(x);
        } catch (EPlRaise &e) {
            // A failed initialisation does not count, so the next use tries again from empty
            // slots.
            Initialized = false;
            PlAddBacktrace(e, AtLine(Frame.Line));
            throw;
        }
    }

    // Binds the arguments by position, runs the body in a new frame, then hands back the result
    // and the OUT values. given tells which arguments the caller supplied; each one marked there
    // must have its entry in args.
    TPlValue Invoke(TCSubprogram *sub, TPlsqlRunContext &ctx, std::vector<TPlValue> &args, const std::vector<bool> &given)
    {
        // the rows of a pipelined function go where its caller said; code it calls pipes nowhere
        TPlPipeSink *const pipe = sub->PipeSlot >= 0 ? std::exchange(ctx.Pipe, nullptr) : nullptr;
        const TPlThreadNls nls(ctx.Functions ? &ctx.Functions->Nls : nullptr);
        // Runs after the pipe has been taken from the context, so initialisation code cannot send
        // rows to the caller's sink.
        EnsureInit(ctx);
        if (!sub->Body) {
            // declared in a spec whose body is missing: nothing of the call may run, and its
            // frame was never laid out (no slots for the parameters)
            if (IsPackage) {
                PlThrow(4067, QStringLiteral("not executed, package body \"%1\" does not exist").arg(Name));
            }
            PlThrow(6508, QStringLiteral("PL/SQL: could not find program unit being called: \"%1\"").arg(Name));
        }
        TPlExec x = MakeExec(ctx);
        TPlFrame frame;
        frame.Pipe = pipe;
        // The parameters take the first slots, and the binding loop writes to them by index. With
        // a SlotCount of 0 and two parameters the frame still gets 2 slots.
        frame.Slots.resize(size_t(std::max({sub->SlotCount, int(sub->Params.size()), 1})));
        // Lets the body reach the package variables.
        frame.Parent = &Frame;
        frame.Symbols = sub->Symbols.get();
        // An error while binding a parameter comes before any statement has run, so it is reported
        // at the line of the body.
        frame.Line = sub->Body ? sub->Body->Line : 0;
        try {
            for (size_t i = 0; i < sub->Params.size(); ++i) {
                auto &p = sub->Params[i];
                // An OUT parameter starts empty, whatever value the caller's variable had.
                if (p.Mode == TPlParamMode::pmOut) {
                    continue;
                }
                if (i < given.size() && given[i] && p.NoCopy && PlFitsByReference(args[i], p.Type)) {
                    frame.Slots[i] = std::move(args[i]);  // the caller's record, collection or object itself
                } else if (i < given.size() && given[i]) {
                    PlCoerceInto(frame.Slots[i], p.Type, std::move(args[i]));
                } else if (p.Default) {
                    // x still uses the package frame here, so a default is evaluated against the
                    // package's variables and not the call's parameters. A parameter with neither
                    // argument nor default stays empty.
                    PlCoerceInto(frame.Slots[i], p.Type, p.Default->Eval(x));
                }
            }
        } catch (EPlRaise &e) {
            PlAddBacktrace(e, AtLine(frame.Line));
            throw;
        }
        // From here on names resolve in the frame of the call; doing this earlier would change
        // where defaults are evaluated.
        x.Frame = &frame;
        TPlCallScope called({TPlCallEntry::ceStored, IsPackage, &Name, &sub->Name, &frame, nullptr});
        TPlFlow f = TPlFlow::flNormal;
        try {
            x.BeforeStatement(sub->Body->Line);
            f = sub->Body->Exec(x);
        } catch (EPlRaise &e) {
            PlAddBacktrace(e, AtLine(frame.Line));
            throw;
        }
        TPlValue result;
        if (sub->IsFunction) {
            // Reaching the end without RETURN is an error for an ordinary function, but a
            // pipelined one then gives the collection held in its pipe slot.
            if (f != TPlFlow::flReturn && sub->PipeSlot >= 0) {
                x.ReturnValue = frame.Slots[size_t(sub->PipeSlot)];  // a pipelined function may end without RETURN
            } else if (f != TPlFlow::flReturn) {
                // Thrown outside the try blocks above, so the backtrace line is put into the
                // exception by hand.
                EPlRaise e{6503, PlOraText(6503, QStringLiteral("PL/SQL: Function returned without value")), 0, {AtLine(frame.Line)}};
                throw e;
            }
            PlCoerceInto(result, sub->ReturnType, std::move(x.ReturnValue));
        }
        // Only a call that ended normally gets this far, as an exception has left by then. With
        // modes IN, OUT and IN OUT, args 1 and 2 are replaced and args 0 is left alone.
        for (size_t i = 0; i < sub->Params.size() && i < args.size(); ++i) {
            if (sub->Params[i].Mode != TPlParamMode::pmIn) {
                args[i] = std::move(frame.Slots[i]);
            }
        }
        return result;
    }
};

TPlsqlUnit::TPlsqlUnit() : FImpl(std::make_unique<TPlsqlUnitImpl>()) {}

namespace {

// Several statements can share a line: 7, 3, 7 becomes 3, 7.
std::vector<int> PlSortedLines(std::vector<int> lines)
{
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

} // namespace
TPlsqlUnit::~TPlsqlUnit() = default;

namespace {

// Declares a stored procedure or function and compiles its body in one go. The name is entered
// before the body is compiled, so that a recursive call can find it.
TCSubprogram *PlDeclareStandalone(TPlCompiler &c, const TPlSubprogram &ast)
{
    TPlSymbol &sym = c.Declare(ast.Name);
    sym.Kind = TPlSymbol::sySubprogram;
    c.Subprograms.push_back(std::make_unique<TCSubprogram>());
    // Stays valid when the vector grows, because the object itself is held by a unique_ptr.
    TCSubprogram *sub = c.Subprograms.back().get();
    sym.Overloads.push_back(sub);
    sub->Name = ast.Name.Name;
    sub->IsFunction = ast.IsFunction;
    sub->Level = 1;
    for (const TPlParam &p : ast.Params) {
        TCSubprogram::TParam cp;
        cp.Name = p.Name.Name;
        cp.Mode = p.Mode;
        // NOCOPY has an effect for IN OUT only; for the other modes it is ignored.
        cp.NoCopy = p.NoCopy && p.Mode == TPlParamMode::pmInOut;
        cp.Type = c.TypeOf(p.Type);
        // Points into the parse tree without owning it; Members only tests it for null to tell
        // whether there is a default.
        cp.DefaultAst = p.Default.get();
        if (p.Default) {
            cp.Default = c.CompileExpr(p.Default.get());
        }
        sub->Params.push_back(std::move(cp));
    }
    if (ast.ReturnType) {
        sub->ReturnType = c.TypeOf(*ast.ReturnType);
    }
    sub->Defined = true;
    c.CompileSubprogramBody(*sub, ast);
    return sub;
}

// Turns offsets in the whole statement into positions within the unit, which may start after words
// such as CREATE OR REPLACE.
void PlAddErrors(std::vector<TPlsqlUnit::TError> &out, const std::vector<ECompile> &errors, const QString &text,
                 int unitOffset, bool inBody)
{
    if (errors.empty()) {
        return;
    }
    // The line starts are found once: a long unit with many errors was scanned once per error.
    const TPlsqlLineIndex lines(text);
    int baseLine = 1;
    int baseColumn = 1;
    lines.LineColumn(unitOffset, baseLine, baseColumn);
    for (const ECompile &e : errors) {
        TPlsqlUnit::TError err;
        err.InBody = inBody;
        err.Error.Facility = e.Facility;
        err.Error.Number = e.Number;
        err.Error.Text = e.Text;
        // An error placed before the unit is moved to its start: offset 5 with the unit at 18
        // gives 0.
        err.Error.Offset = std::max(e.Offset, unitOffset) - unitOffset;
        int line = 1;
        int column = 1;
        lines.LineColumn(std::max(e.Offset, unitOffset), line, column);
        err.Error.Line = line - (baseLine - 1);
        // Only the first line is shifted sideways. With the unit at column 19, an error at column
        // 29 of that line becomes column 11; on later lines the column stands.
        err.Error.Column = err.Error.Line == 1 ? column - (baseColumn - 1) : column;
        out.push_back(err);
    }
}

}  // namespace

namespace {

// An object type: its methods are the unit's members (SELF first for member methods and
// constructors), compiled from the TYPE BODY.
bool PlCompileTypeMethods(TPlsqlUnitImpl &u, const QString &qualifiedName, const TPlUnit &spec,
                          const QString &specStatement, const TPlUnit *body, const QString &bodyStatement,
                          TPlsqlResolver *resolver, std::vector<TPlsqlUnit::TError> &errors)
{
    // Gives methods names of the form OWNER.TYPE.METHOD and makes Invoke report a missing body the
    // way it does for a package.
    u.IsPackage = true;
    // HR.ADDRESS is split into HR and ADDRESS; whatever follows the first dot belongs to the name.
    const QString owner = qualifiedName.section(QLatin1Char('.'), 0, 0);
    const QString name = qualifiedName.section(QLatin1Char('.'), 1);
    std::vector<TPlsqlUnit::TError> typeErrors;
    TPlTypeInfoPtr self = PlsqlBuildTypeInfo(owner, name, spec, specStatement, resolver, nullptr, typeErrors);
    errors.insert(errors.end(), typeErrors.begin(), typeErrors.end());
    if (!self) {
        return false;
    }
    if (resolver) {
        if (TPlTypeInfoPtr shared = resolver->FindType({owner, name}); shared && !shared->Invalid) {
            self = shared;  // objects made inside and outside the methods share one type
        }
    }
    TPlVarType selfType;
    selfType.Kind = TPlTypeKind::tkComposite;
    selfType.Composite = self;
    std::vector<ECompile> specErrors;
    TPlCompiler sc(specStatement);
    sc.Resolver = resolver;
    // Errors can arrive here without being thrown, so an empty catch path does not mean success;
    // the vector has to be checked.
    sc.Errors = &specErrors;
    sc.PackagePrefix = qualifiedName + QLatin1Char('.');
    sc.Levels.emplace_back();
    sc.Levels.back().Scopes.emplace_back();
    // Pairs a compiled method with its declaration, so that the body's definitions can be matched
    // against the header.
    struct TDeclared {
        TCSubprogram *Sub;
        const TPlSubprogram *Ast;
    };
    std::vector<TDeclared> declared;
    // Only an object type has methods; for other types the list stays empty.
    if (spec.TypeDef && spec.TypeDef->Kind == TPlTypeDefKind::tdObject) {
        for (const auto &m : spec.TypeDef->Methods) {
            sc.Subprograms.push_back(std::make_unique<TCSubprogram>());
            TCSubprogram *sub = sc.Subprograms.back().get();
            const bool constructor = m->Method == TPlMethodKind::mkConstructor;
            sub->Name = m->Name.Name;
            // A constructor is run as a procedure: its result is the SELF it fills in, not a
            // returned value.
            sub->IsFunction = m->IsFunction && !constructor;
            sub->Level = 1;
            // SELF takes position 0, so the declared parameters of such a method start at 1. A
            // static method has no SELF.
            if (m->Method != TPlMethodKind::mkStatic) {
                TCSubprogram::TParam p;
                p.Name = QStringLiteral("SELF");
                // An explicit SELF decides its own mode. Otherwise a member function gets it as
                // IN, while a member procedure or a constructor gets IN OUT so that it can change
                // the object.
                p.Mode = m->ExplicitSelf ? m->SelfMode : sub->IsFunction ? TPlParamMode::pmIn : TPlParamMode::pmInOut;
                p.NoCopy = m->ExplicitSelf && m->SelfNoCopy && p.Mode == TPlParamMode::pmInOut;
                p.Type = selfType;
                sub->Params.push_back(std::move(p));
            }
            // Caught for each method, so one bad declaration does not hide the errors of the next.
            try {
                for (const TPlParam &p : m->Params) {
                    TCSubprogram::TParam cp;
                    cp.Name = p.Name.Name;
                    cp.Mode = p.Mode;
                    cp.NoCopy = p.NoCopy && p.Mode == TPlParamMode::pmInOut;
                    cp.Type = sc.TypeOf(p.Type);
                    cp.DefaultAst = p.Default.get();
                    if (p.Default) {
                        cp.Default = sc.CompileExpr(p.Default.get());
                    }
                    sub->Params.push_back(std::move(cp));
                }
                if (m->ReturnType) {
                    sub->ReturnType = sc.TypeOf(*m->ReturnType);
                }
            } catch (const ECompile &e) {
                specErrors.push_back(e);
            }
            u.Subs[sub->Name].push_back(sub);
            declared.push_back({sub, m.get()});
        }
    }
    PlAddErrors(errors, specErrors, specStatement, spec.UnitOffset, false);
    if (!specErrors.empty()) {
        return false;
    }
    // A header alone is valid. Its methods have no Body, so they can be looked up, but calling one
    // raises 4067 in Invoke.
    if (!body) {
        u.Subprograms = std::move(sc.Subprograms);
        return true;
    }
    std::vector<ECompile> bodyErrors;
    TPlCompiler bc(bodyStatement);
    bc.Resolver = resolver;
    bc.Errors = &bodyErrors;
    bc.PackagePrefix = sc.PackagePrefix;
    // The body is compiled on top of the header's scopes and subprograms. The pointers in declared
    // stay valid, since only ownership moves.
    bc.Levels = std::move(sc.Levels);
    bc.Subprograms = std::move(sc.Subprograms);
    for (const TPlDecl &d : body->Decls) {
        if (d.Kind != TPlDeclKind::dkSubprogram || !d.Subprogram) {
            continue;
        }
        const TPlSubprogram &ast = *d.Subprogram;
        TDeclared *match = nullptr;
        for (TDeclared &x : declared) {
            const bool isStatic = x.Ast->Method == TPlMethodKind::mkStatic;
            // A method already defined is passed over, so a second definition of the same one
            // finds no match and is reported below.
            if (!x.Sub->Defined && x.Ast->Name.Name == ast.Name.Name && x.Ast->Params.size() == ast.Params.size() &&
                x.Ast->IsFunction == ast.IsFunction && (ast.Method == TPlMethodKind::mkStatic) == isStatic) {
                // overloads of one name and count: the parameter types tell them apart
                bool same = true;
                // The number of hidden parameters: 1 when there is a SELF, 0 for a static method.
                // Three compiled parameters against two declared give 1.
                const size_t first = x.Sub->Params.size() - x.Ast->Params.size();
                for (size_t i = 0; i < ast.Params.size() && same; ++i) {
                    try {
                        // If the type does not resolve, the exception leaves same as it was, so
                        // that parameter does not rule the candidate out.
                        same = PlTypeSignature(x.Sub->Params[first + i].Type) == PlTypeSignature(bc.TypeOf(ast.Params[i].Type));
                    } catch (const ECompile &) {
                    }
                }
                if (!same) {
                    continue;
                }
                match = &x;
                break;
            }
        }
        if (!match) {
            bodyErrors.push_back(ECompile{ast.Name.Offset, 539,
                                          QStringLiteral("subprogram '%1' is declared in an object type body and must be defined "
                                                         "in the object type specification")
                                              .arg(ast.Name.Name)});
            continue;
        }
        // Set before compiling, so a method whose body has errors is not also reported as missing.
        match->Sub->Defined = true;
        if (!ast.Block) {
            continue;
        }
        try {
            bc.CompileMethodBody(*match->Sub, ast, self, ast.Method == TPlMethodKind::mkStatic);
        } catch (const ECompile &e) {
            bodyErrors.push_back(e);
        }
    }
    for (const TDeclared &x : declared) {
        // A method declared NOT INSTANTIABLE needs no definition.
        if (!x.Sub->Defined && x.Ast->Instantiable) {
            // There is no place in the body to point at, so the error goes to the start of the
            // unit.
            bodyErrors.push_back(ECompile{body->UnitOffset, 538,
                                          QStringLiteral("subprogram or cursor '%1' is declared in an object type specification and "
                                                         "must be defined in the object type body")
                                              .arg(x.Sub->Name)});
        }
    }
    PlAddErrors(errors, bodyErrors, bodyStatement, body->UnitOffset, true);
    u.Subprograms = std::move(bc.Subprograms);
    return bodyErrors.empty();
}

}  // namespace

// Compiles the header and, if given, the body into one unit. Errors and warnings are added to
// errors; one entry that is not a warning makes the result null, including an entry that was there
// on entry.
std::unique_ptr<TPlsqlUnit> TPlsqlUnit::Compile(const QString &qualifiedName, const TPlUnit &spec,
                                                const QString &specStatement, const TPlUnit *body,
                                                const QString &bodyStatement, TPlsqlResolver *resolver,
                                                std::vector<TError> &errors)
{
    std::unique_ptr<TPlsqlUnit> unit(new TPlsqlUnit());
    TPlsqlUnitImpl &u = *unit->FImpl;
    u.Name = qualifiedName;
    if (spec.Kind == TPlUnitKind::ukType) {
        u.Name = qualifiedName;
        bool ok = PlCompileTypeMethods(u, qualifiedName, spec, specStatement, body, bodyStatement, resolver, errors);
        // Warnings do not stop the type from being created.
        for (const TError &e : errors) {
            ok = ok && e.Error.Warning;
        }
        if (!ok) {
            return nullptr;
        }
        // A type has no package variables. One slot and an empty block let EnsureInit treat it
        // like any other unit.
        u.SlotCount = 1;
        u.Init = std::make_unique<TCBlock>();
        u.Init->Line = 1;
        return unit;
    }
    u.IsPackage = spec.Kind == TPlUnitKind::ukPackage;
    // Collects the declarations of header and body in order, so the header's variables are set up
    // before those of the body.
    auto block = std::make_unique<TCBlock>();
    block->Line = 1;
    std::vector<ECompile> specErrors;
    TPlCompiler sc(specStatement);
    sc.Resolver = resolver;
    sc.Errors = &specErrors;
    sc.PackagePrefix = qualifiedName + QLatin1Char('.');
    sc.Levels.emplace_back();
    sc.Levels.back().Scopes.emplace_back();
    try {
        if (u.IsPackage) {
            sc.CompileDecls(spec.Decls, *block);
        } else if (spec.Subprogram) {
            // A standalone unit is compiled whole from spec, its body included.
            TCSubprogram *sub = PlDeclareStandalone(sc, *spec.Subprogram);
            u.Subs[sub->Name].push_back(sub);
        }
    } catch (const ECompile &e) {
        specErrors.push_back(e);
    }
    PlAddErrors(errors, specErrors, specStatement, spec.UnitOffset, false);
    // Done before the body adds its names to the same scope: whatever is in it now comes from the
    // header, so the body's private names are not exported.
    if (u.IsPackage && !sc.Levels.empty() && !sc.Levels.front().Scopes.empty()) {
        for (const auto &[name, sym] : sc.Levels.front().Scopes.front().Names) {
            switch (sym.Kind) {
            // Copies pointers, so a definition found later in the body is visible through them.
            case TPlSymbol::sySubprogram: u.Subs[name] = sym.Overloads; break;
            case TPlSymbol::syVar:
            case TPlSymbol::syConst: u.Vars[name] = {sym.Slot, sym.Type, sym.Kind == TPlSymbol::syConst}; break;
            case TPlSymbol::syException: u.Exceptions[name] = {sym.ExcCode, sym.ExcId}; break;
            case TPlSymbol::syType:
                // A record, collection or similar type has a description of its own and is wrapped
                // as a composite; a subtype is already a complete variable type.
                if (sym.TypeInfo) {
                    TPlVarType t;
                    t.Kind = TPlTypeKind::tkComposite;
                    t.Composite = sym.TypeInfo;
                    u.Types[name] = t;
                } else {
                    u.Types[name] = sym.Type;
                }
                break;
            }
        }
    }
    TPlCompiler *last = &sc;
    std::unique_ptr<TPlCompiler> bc;
    // The body builds on the header's scopes, so it is not compiled when the header has errors.
    if (body && specErrors.empty()) {
        std::vector<ECompile> bodyErrors;
        bc = std::make_unique<TPlCompiler>(bodyStatement);
        bc->Resolver = resolver;
        // bodyErrors ends with this block while bc lives on, so bc must not compile anything after
        // it.
        bc->Errors = &bodyErrors;
        bc->PackagePrefix = sc.PackagePrefix;
        bc->Levels = std::move(sc.Levels);
        bc->Subprograms = std::move(sc.Subprograms);
        // Both parts end up in one block, so label numbers carry on instead of starting again.
        bc->NextLabelId = sc.NextLabelId;
        last = bc.get();
        try {
            bc->CompileDecls(body->Decls, *block);
            if (body->Block) {
                // Added after the declarations, so the package's own statements run once its
                // variables are set.
                block->Body.push_back(bc->CompileBlock(*body->Block, false));
            }
            // Inside the try on purpose: when the declarations were broken off by an exception,
            // definitions that were not reached are not reported as missing.
            for (const auto &[name, overloads] : u.Subs) {
                for (const TCSubprogram *sub : overloads) {
                    if (!sub->Defined) {
                        bodyErrors.push_back(ECompile{body->UnitOffset, 323, QStringLiteral("subprogram or cursor '%1' is declared in a package "
                                                                             "specification and must be defined in the package body")
                                                                  .arg(name)});
                    }
                }
            }
        } catch (const ECompile &e) {
            bodyErrors.push_back(e);
        }
        PlAddErrors(errors, bodyErrors, bodyStatement, body->UnitOffset, true);
    }
    bool failed = false;
    for (const TError &e : errors) {
        failed = failed || !e.Error.Warning;
    }
    if (failed) {
        return nullptr;
    }
    // Taken from the last compiler, whose outer level counts the variables of the header and the
    // body together.
    u.SlotCount = last->Levels.empty() ? 0 : last->Levels.front().SlotCount;
    u.Symbols = last->Levels.empty() ? nullptr : last->Levels.front().Symbols;
    // The header's lines stay with its own compiler, so they are kept apart from those of the
    // body.
    u.SpecLines = PlSortedLines(sc.ExecLines);
    if (bc) {
        u.BodyLines = PlSortedLines(bc->ExecLines);
    }
    // The objects do not move, so the pointers in Subs stay valid.
    u.Subprograms = std::move(last->Subprograms);
    u.Init = std::move(block);
    return unit;
}

const std::vector<int> &TPlsqlUnit::ExecutableLines(bool body) const
{
    return body ? FImpl->BodyLines : FImpl->SpecLines;
}

// Gives one callable handle for each overload, or an empty list for an unknown name. The handles
// hold plain pointers into this unit and must not be used after it is gone.
std::vector<TPlExternalSubPtr> TPlsqlUnit::Members(const QString &name)
{
    std::vector<TPlExternalSubPtr> out;
    auto it = FImpl->Subs.find(name);
    if (it == FImpl->Subs.end()) {
        return out;
    }
    TPlsqlUnitImpl *impl = FImpl.get();
    for (TCSubprogram *sub : it->second) {
        auto ext = std::make_shared<TPlExternalSub>();
        // A package member adds its own name, as in HR.PAY.RAISE; a standalone unit is already
        // fully named, as in HR.RAISE.
        ext->Name = impl->IsPackage ? impl->Name + QLatin1Char('.') + sub->Name : impl->Name;
        ext->IsFunction = sub->IsFunction;
        ext->Pipelined = sub->PipeSlot >= 0;
        ext->ReturnClass = PlClassOfType(sub->ReturnType);
        ext->ReturnsXml = sub->IsFunction && sub->ReturnType.Code == TOraTypeCode::otXmlType;
        if (sub->ReturnType.Kind == TPlTypeKind::tkComposite) {
            ext->ReturnComposite = sub->ReturnType.Composite;
        }
        for (const auto &p : sub->Params) {
            ext->Params.push_back({p.Name, p.Mode, p.DefaultAst != nullptr, PlClassOfType(p.Type)});
        }
        ext->Invoke = [impl, sub](TPlsqlRunContext &ctx, std::vector<TPlValue> &args, const std::vector<bool> &given) {
            return impl->Invoke(sub, ctx, args, given);
        };
        out.push_back(std::move(ext));
    }
    return out;
}

// Leaves out untouched when the header declares no such type.
bool TPlsqlUnit::ExportedType(const QString &name, TPlVarType &out) const
{
    auto it = FImpl->Types.find(name);
    if (it == FImpl->Types.end()) {
        return false;
    }
    out = it->second;
    return true;
}

// Covers constants too, as both are kept in Vars.
bool TPlsqlUnit::ExportedVarType(const QString &name, TPlVarType &out) const
{
    auto it = FImpl->Vars.find(name);
    if (it == FImpl->Vars.end()) {
        return false;
    }
    out = it->second.Type;
    return true;
}

// Looks among the exceptions first, then the variables; null if neither has the name. An exception
// carries only its code and id and needs no initialised package.
TPlExternalVarPtr TPlsqlUnit::Variable(const QString &name)
{
    TPlsqlUnitImpl *impl = FImpl.get();
    if (auto e = impl->Exceptions.find(name); e != impl->Exceptions.end()) {
        auto v = std::make_shared<TPlExternalVar>();
        v->IsException = true;
        v->ExcCode = e->second.first;
        v->ExcId = e->second.second;
        return v;
    }
    auto it = impl->Vars.find(name);
    if (it == impl->Vars.end()) {
        return nullptr;
    }
    auto v = std::make_shared<TPlExternalVar>();
    // Copied so that the closures below do not depend on the map entry.
    const TPlsqlUnitImpl::TVarInfo info = it->second;
    v->Constant = info.Constant;
    // Returns a copy of the value; later changes to the variable do not show in it.
    v->Get = [impl, info](TPlsqlRunContext &ctx) {
        impl->EnsureInit(ctx);
        return impl->Frame.Slots[size_t(info.Slot)];
    };
    v->Set = [impl, info](TPlsqlRunContext &ctx, TPlValue &&value) {
        impl->EnsureInit(ctx);
        // Converts to the declared type, so the slot keeps holding a value of that type.
        PlCoerceInto(impl->Frame.Slots[size_t(info.Slot)], info.Type, std::move(value));
    };
    // Gives direct access to the slot, without the conversion Set makes. The pointer is good only
    // while the slots are not assigned anew.
    v->Ref = [impl, info](TPlsqlRunContext &ctx) {
        impl->EnsureInit(ctx);
        return &impl->Frame.Slots[size_t(info.Slot)];
    };
    v->Type = std::make_shared<const TPlVarType>(info.Type);
    // A cursor also needs the frame its definition belongs to, so both are handed out together.
    if (info.Type.Kind == TPlTypeKind::tkComposite && info.Type.Composite && info.Type.Composite->Cursor) {
        v->CursorHome = [impl, info](TPlsqlRunContext &ctx) {
            impl->EnsureInit(ctx);
            return std::make_pair(&impl->Frame, static_cast<const TCCursorDef *>(info.Type.Composite->Cursor.get()));
        };
    }
    return v;
}

// Lets a caller run the initialisation ahead of the first use; it does nothing if that has already
// been done.
void TPlsqlUnit::Initialize(TPlsqlRunContext &context)
{
    FImpl->EnsureInit(context);
}

}  // namespace engine
