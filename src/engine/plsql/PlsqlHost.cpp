#include "engine/plsql/PlsqlHost.h"

#include "engine/plsql/PlsqlDebug.h"

#include "engine/Engine.h"
#include "engine/session/SessionImpl.h"
#include "engine/plsql/PlsqlBuiltins.h"
#include "engine/plsql/PlsqlInterp.h"
#include "engine/plsql/PlsqlLob.h"
#include "engine/plsql/PlsqlStored.h"
#include "engine/sql/Ast.h"
#include "engine/sql/Lexer.h"
#include "engine/types/OraError.h"

#include <QDateTime>

#include <new>

namespace engine {

TPlsqlSessionState &PlsqlStateOf(TSessionImpl &session)
{
    if (!session.PlsqlState) {
        session.PlsqlState = std::make_shared<TPlsqlSessionState>();
    }
    return *session.PlsqlState;
}

namespace {

bool PlHostIsText(TOraTypeCode code)
{
    return code == TOraTypeCode::otVarchar2 || code == TOraTypeCode::otNVarchar2 || code == TOraTypeCode::otChar ||
           code == TOraTypeCode::otNChar || code == TOraTypeCode::otLong || code == TOraTypeCode::otClob ||
           code == TOraTypeCode::otNClob || code == TOraTypeCode::otRowid;
}

bool PlHostIsNumber(TOraTypeCode code)
{
    return code == TOraTypeCode::otNumber || code == TOraTypeCode::otFloat || code == TOraTypeCode::otBinaryFloat ||
           code == TOraTypeCode::otBinaryDouble;
}

// A client value as the block sees it, converted to the bind's declared type.
TPlValue PlHostScalarIn(const QVariant &value, const TOraType &type)
{
    TPlValue v = TPlValue::FromVariant(value);
    if (v.IsNull()) {
        return v;
    }
    const TOraTypeCode code = type.Code;
    if (code == TOraTypeCode::otBoolean && v.Kind != TPlValue::vkBool) {
        return TPlValue::Bool(PlAsDouble(PlToNumber(v)) != 0);
    }
    if (PlHostIsNumber(code) && v.Kind == TPlValue::vkString) {
        return PlToNumber(v);
    }
    if (code == TOraTypeCode::otDate && v.Kind == TPlValue::vkString) {
        TPlValue d;
        TPlVarType t;
        t.Kind = TPlTypeKind::tkDate;
        PlCoerceInto(d, t, std::move(v));
        return d;
    }
    if (PlHostIsText(code) && v.Kind != TPlValue::vkString) {
        return TPlValue::Str(PlToText(v));
    }
    return v;
}

// What the block left in a bind, in the bind's declared type.
QVariant PlHostScalarOut(const TPlValue &v, const TOraType &type)
{
    if (v.IsNull() || v.Kind == TPlValue::vkComposite) {
        return QVariant();
    }
    const TOraTypeCode code = type.Code;
    if (PlHostIsText(code)) {
        return QVariant(PlToText(v));
    }
    if (PlHostIsNumber(code) && (v.Kind == TPlValue::vkString || v.Kind == TPlValue::vkBool)) {
        return v.Kind == TPlValue::vkBool ? QVariant(qlonglong(v.B ? 1 : 0)) : PlToNumber(v).ToVariant();
    }
    if (code == TOraTypeCode::otBoolean && v.Kind != TPlValue::vkBool) {
        return QVariant(PlAsDouble(PlToNumber(v)) != 0);
    }
    return v.ToVariant();
}

TPlValue PlHostBindIn(const TBindValue &b)
{
    if (b.Locator) {
        // a calling block's LOB: the content as read, and the locator to read and write through
        TPlValue v = PlHostScalarIn(b.Value, b.Type);
        v.Kind = TPlValue::vkString;
        v.C = std::static_pointer_cast<TPlLob>(b.Locator);
        return v;
    }
    if (b.IsArray) {
        auto info = std::make_shared<TPlTypeInfo>();
        info->Kind = TPlTypeInfo::ckAssoc;
        auto table = std::make_shared<TPlCollection>();
        table->Type = info;
        for (int i = 0; i < b.Elements.size(); ++i) {
            table->Items[i + 1] = PlHostScalarIn(b.Elements[i], b.Type);
        }
        return TPlValue::Composite(std::move(table));
    }
    if (b.Type.Code == TOraTypeCode::otRefCursor) {
        return TPlValue();
    }
    return PlHostScalarIn(b.Value, b.Type);
}

void PlHostBindOut(const TPlValue &v, TBindValue &b)
{
    auto *table = v.Kind == TPlValue::vkComposite ? dynamic_cast<TPlCollection *>(v.C.get()) : nullptr;
    if (b.IsArray || table) {
        b.Elements.clear();
        if (table) {
            for (const auto &item : table->Items) {
                b.Elements << PlHostScalarOut(item.second, b.Type);
            }
            for (const auto &item : table->Named) {
                b.Elements << PlHostScalarOut(item.second, b.Type);
            }
        }
        b.IsArray = true;
        return;
    }
    auto *cursor = v.Kind == TPlValue::vkComposite ? dynamic_cast<TPlCursor *>(v.C.get()) : nullptr;
    if (cursor || b.Type.Code == TOraTypeCode::otRefCursor) {
        b.Cursor = cursor && cursor->IsOpen ? cursor->Stmt : nullptr;
        b.Value = QVariant();
        return;
    }
    b.Value = PlHostScalarOut(v, b.Type);
}

}  // namespace

QStringList PlsqlBlockBindNames(const QString &sql)
{
    QStringList names;
    const TLexResult lex = LexSql(sql);
    for (const TToken &t : lex.Tokens) {
        if (t.Kind == TTokenKind::tkBind && !names.contains(t.Text)) {
            names << t.Text;
        }
    }
    return names;
}

TPlsqlOutput &PlsqlServerOutput(TSessionImpl &session)
{
    return PlsqlStateOf(session).Output;
}

EEngineError CurrentEngineError()
{
    try {
        throw;
    } catch (const EEngineError &e) {
        return e;
    } catch (const EOraError &e) {
        return EEngineError(e.Code(), e.Message());
    } catch (const EPlsqlRuntime &e) {
        return EEngineError(TEngineError{e.Code, e.Message, -1});
    } catch (const EPlRaise &e) {
        return EEngineError(TEngineError{e.Code, e.Message, -1});
    } catch (const std::bad_alloc &) {
        return EEngineError(4030, QStringLiteral("out of process memory"));
    } catch (const std::exception &e) {
        return EEngineError(600, QStringLiteral("internal error code, arguments: [%1]").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        return EEngineError(600, QStringLiteral("internal error code, arguments: []"));
    }
}

TPlsqlRunContext PlsqlSessionRunContext(TSessionImpl &session)
{
    TPlsqlRunContext ctx;
    ctx.Cancel = &session.Cancel;
    ctx.Session = session.Owner;
    ctx.Output = &PlsqlServerOutput(session);
    ctx.Scratch = session.Conn;
    ctx.Functions = &session.Context;
    ctx.Host = &session;
    if (const std::function<void()> &fault = PlsqlStateOf(session).InjectedFault) {
        ctx.LineHook = [fault](const TPlLineEvent &) { fault(); };
    }
    return ctx;
}

void PlsqlExecute(TSessionImpl &session, const QString &sql, const QStringList &bindNames,
                  std::vector<TBindValue> &binds, std::vector<std::shared_ptr<TStatement>> *results)
{
    QString error;
    auto program = TPlsqlProgram::Compile(sql, &error, PlsqlSessionResolver(session));
    if (!program) {
        TEngineError e;
        e.Code = 6550;
        e.Message = error;
        throw EEngineError(e);
    }
    std::map<QString, TPlValue> values;
    for (int i = 0; i < bindNames.size() && i < int(binds.size()); ++i) {
        try {
            values[bindNames[i]] = PlHostBindIn(binds[size_t(i)]);
        } catch (const EPlRaise &e) {
            throw EEngineError(e.Code, e.Message.mid(11));
        }
    }
    TPlsqlRunContext ctx = PlsqlSessionRunContext(session);
    ctx.Binds = &values;
    TPlsqlDebugRun debugRun(session, ctx);
    // the outermost call is the client that receives implicit results
    std::vector<std::shared_ptr<TStatement>> returned;
    std::vector<std::vector<std::shared_ptr<TStatement>> *> &receivers = PlsqlStateOf(session).ResultReceivers;
    const bool outermost = receivers.empty();
    if (outermost) {
        receivers.push_back(&returned);
    }
    struct TPopReceiver {
        std::vector<std::vector<std::shared_ptr<TStatement>> *> &Receivers;
        bool Pushed;
        ~TPopReceiver()
        {
            if (Pushed) {
                Receivers.pop_back();
            }
        }
    } popReceiver{receivers, outermost};
    try {
        program->Run(ctx);
    } catch (const EPlsqlRuntime &e) {
        debugRun.Failed(e.Code);
        TEngineError err;
        err.Code = e.Code;
        err.Message = e.Message;
        throw EEngineError(err);
    }
    for (int i = 0; i < bindNames.size() && i < int(binds.size()); ++i) {
        TPlValue &v = values[bindNames[i]];
        TBindValue &b = binds[size_t(i)];
        b.Locator.reset();
        if (PlIsLocator(v)) {
            b.Locator = v.C;
            v = PlLobValue(ctx, v);  // its content, for a client that reads it as a value
        } else if (v.Kind == TPlValue::vkComposite && dynamic_cast<const TPlRecord *>(v.C.get())) {
            // an object or record the block left: a calling block of this session (EXECUTE
            // IMMEDIATE .. USING OUT) takes it whole
            b.Locator = v.C;
        }
        PlHostBindOut(v, b);
    }
    if (results) {
        *results = std::move(returned);
    }
}

void PlsqlCall(TSessionImpl &session, const TCallStmt &call, const QString &sql, const QStringList &bindNames,
               std::vector<TBindValue> &binds, std::vector<std::shared_ptr<TStatement>> *results)
{
    const QString callText = sql.mid(call.Call->Offset, call.Call->Length);
    QString block;
    if (call.Into) {
        block = QStringLiteral("BEGIN %1 := %2; END;").arg(sql.mid(call.Into->Offset, call.Into->Length), callText);
    } else {
        block = QStringLiteral("BEGIN %1; END;").arg(callText);
    }
    // the block names the binds in the order the statement did
    PlsqlExecute(session, block, bindNames, binds, results);
}

void PlsqlAfterDdl(TSessionImpl &session, const TStatementNode &statement)
{
    const TObjectName *name = nullptr;
    QString renamed;
    switch (statement.Kind) {
    case TNodeKind::nkDrop: name = &statement.As<TDropStmt>()->Name; break;
    case TNodeKind::nkAlterTable: name = &statement.As<TAlterTableStmt>()->Table; break;
    case TNodeKind::nkCreateView: name = &statement.As<TCreateViewStmt>()->Name; break;
    case TNodeKind::nkCreateTable: name = &statement.As<TCreateTableStmt>()->Name; break;
    case TNodeKind::nkCreateSynonym: name = &statement.As<TCreateSynonymStmt>()->Name; break;
    case TNodeKind::nkAlterSequence: name = &statement.As<TAlterSequenceStmt>()->Name; break;
    case TNodeKind::nkRename: renamed = statement.As<TRenameStmt>()->OldName.Name; break;
    default: return;
    }
    // a public synonym is PUBLIC's, whatever the current schema: what uses the object it names by
    // that object's own name is not changed by it
    const bool isPublic = (statement.Kind == TNodeKind::nkDrop && statement.As<TDropStmt>()->Public) ||
                          (statement.Kind == TNodeKind::nkCreateSynonym && statement.As<TCreateSynonymStmt>()->Public);
    if (name && isPublic) {
        PlsqlObjectChanged(session, QStringLiteral("PUBLIC"), name->Name.Name);
    } else if (name) {
        PlsqlObjectChanged(session, name->Schema.IsEmpty() ? session.Schema : name->Schema.Name, name->Name.Name);
    } else if (!renamed.isEmpty()) {
        PlsqlObjectChanged(session, session.Schema, renamed);
    }
}

}  // namespace engine
