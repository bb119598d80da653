#include "engine/plsql/PlsqlHost.h"

#include "engine/Engine.h"
#include "engine/SessionImpl.h"
#include "engine/sql/Lexer.h"

#include <QDateTime>

namespace engine {

namespace {

TPlsqlSessionState &PlsqlStateOf(TSessionImpl &session)
{
    if (!session.PlsqlState) {
        session.PlsqlState = std::make_shared<TPlsqlSessionState>();
    }
    return *static_cast<TPlsqlSessionState *>(session.PlsqlState.get());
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

void PlsqlExecute(TSessionImpl &session, const QString &sql, const QStringList &bindNames,
                  std::vector<TBindValue> &binds)
{
    QString error;
    auto program = TPlsqlProgram::Compile(sql, &error);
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
        b.Value = v.ToVariant();
    }
}

}  // namespace engine
