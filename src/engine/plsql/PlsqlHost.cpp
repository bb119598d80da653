#include "engine/plsql/PlsqlHost.h"

#include "engine/Engine.h"
#include "engine/SessionImpl.h"
#include "engine/plsql/PlsqlBuiltins.h"
#include "engine/plsql/PlsqlStored.h"
#include "engine/sql/Ast.h"
#include "engine/sql/Lexer.h"

#include <QDateTime>

namespace engine {

TPlsqlSessionState &PlsqlStateOf(TSessionImpl &session)
{
    if (!session.PlsqlState) {
        session.PlsqlState = std::make_shared<TPlsqlSessionState>();
    }
    return *static_cast<TPlsqlSessionState *>(session.PlsqlState.get());
}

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

void PlsqlExecute(TSessionImpl &session, const QString &sql, const QStringList &bindNames,
                  std::vector<TBindValue> &binds)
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
        const QVariant &v = binds[size_t(i)].Value;
        values[bindNames[i]] = TPlValue::FromVariant(v);
    }
    TPlsqlRunContext ctx;
    ctx.Cancel = &session.Cancel;
    ctx.Session = session.Owner;
    ctx.Output = &PlsqlServerOutput(session);
    ctx.Scratch = session.Conn;
    ctx.Functions = &session.Context;
    ctx.Binds = &values;
    ctx.Host = &session;
    try {
        program->Run(ctx);
    } catch (const EPlsqlRuntime &e) {
        TEngineError err;
        err.Code = e.Code;
        err.Message = e.Message;
        throw EEngineError(err);
    }
    for (int i = 0; i < bindNames.size() && i < int(binds.size()); ++i) {
        TBindValue &b = binds[size_t(i)];
        const TPlValue &v = values[bindNames[i]];
        if (b.IsArray) {
            // an index-by table of strings comes back as its elements joined by a mark
            b.Elements.clear();
            if (!v.IsNull()) {
                QStringList items = v.S.split(kPlsqlArrayMark);
                items.removeLast();
                for (const QString &item : items) {
                    b.Elements << (item.isEmpty() ? QVariant() : QVariant(item));
                }
            }
            continue;
        }
        b.Value = v.ToVariant();
    }
}

void PlsqlCall(TSessionImpl &session, const TCallStmt &call, const QString &sql, const QStringList &bindNames,
               std::vector<TBindValue> &binds)
{
    const QString callText = sql.mid(call.Call->Offset, call.Call->Length);
    QString block;
    if (call.Into) {
        block = QStringLiteral("BEGIN %1 := %2; END;").arg(sql.mid(call.Into->Offset, call.Into->Length), callText);
    } else {
        block = QStringLiteral("BEGIN %1; END;").arg(callText);
    }
    // the block names the binds in the order the statement did
    PlsqlExecute(session, block, bindNames, binds);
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
    if (name) {
        PlsqlObjectChanged(session, name->Schema.IsEmpty() ? session.Schema : name->Schema.Name, name->Name.Name);
    } else if (!renamed.isEmpty()) {
        PlsqlObjectChanged(session, session.Schema, renamed);
    }
}

}  // namespace engine
