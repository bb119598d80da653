// EXECUTE IMMEDIATE and FORALL.

#include "engine/plsql/PlsqlInterp.h"
#include "engine/session/Autonomous.h"

#include "engine/Engine.h"
#include "engine/sql/Lexer.h"

#include <QSet>

namespace engine
{

// Dynamic SQL (EXECUTE IMMEDIATE, OPEN FOR) of a SQL statement binds its placeholders by
// position, each occurrence of a repeated name to a value of its own (a PL/SQL block binds each
// name once): the text with every placeholder named apart when a name repeats.
QString PlPositionalBinds(const QString &sql)
{
    const TLexResult lex = LexSql(sql);
    if (lex.Tokens.empty() || lex.Tokens.front().IsWord("BEGIN") || lex.Tokens.front().IsWord("DECLARE")) {
        return sql;
    }
    QSet<QString> seen;
    bool repeated = false;
    for (const TToken &t : lex.Tokens) {
        if (t.Kind == TTokenKind::tkBind) {
            const QString name = t.Text.toUpper();
            repeated = repeated || seen.contains(name);
            seen.insert(name);
        }
    }
    if (!repeated) {
        return sql;
    }
    QString out;
    int copied = 0;
    int n = 0;
    for (const TToken &t : lex.Tokens) {
        if (t.Kind != TTokenKind::tkBind) {
            continue;
        }
        out += sql.mid(copied, t.Offset - copied) + QStringLiteral(":PLB%1").arg(++n);
        copied = t.End();
    }
    return out + sql.mid(copied);
}

QString PlCastCollectionBinds(const QString &sql, const std::vector<TPlValue> &values)
{
    const TLexResult lex = LexSql(sql);
    return PlRewriteBinds(sql, lex, [&](size_t i, qsizetype n) {
        if (size_t(n) >= values.size() || i < 2 || i + 1 >= lex.Tokens.size() || !lex.Tokens[i - 1].IsOp("(") ||
            !lex.Tokens[i - 2].IsWord("TABLE") || !lex.Tokens[i + 1].IsOp(")")) {
            return QString();
        }
        const TPlValue &v = values[size_t(n)];
        const auto *c = v.Kind == TPlValue::vkComposite ? dynamic_cast<const TPlCollection *>(v.C.get()) : nullptr;
        const TPlTypeInfo *type = c ? c->Type.get() : nullptr;
        if (!type || !type->IsCollection() || type->Owner.isEmpty() || type->Element.Kind != TPlTypeKind::tkComposite ||
            !type->Element.Composite || !type->Element.Composite->IsObject) {
            return QString();
        }
        const TToken &t = lex.Tokens[i];
        return QStringLiteral("CAST(%1 AS \"%2\".\"%3\")").arg(sql.mid(t.Offset, t.Length), type->Owner, type->Name);
    });
}

namespace
{

struct TCExecImmediate : TCStmt {
    TCExprPtr Sql;
    struct TUsing {
        TPlParamMode Mode = TPlParamMode::pmIn;
        TCExprPtr Value;                  // IN, IN OUT
        std::unique_ptr<TCLValue> Target; // OUT, IN OUT
    };
    std::vector<TUsing> Using;
    std::vector<std::unique_ptr<TCLValue>> Into;
    bool BulkInto = false;
    std::vector<std::unique_ptr<TCLValue>> Returning;
    bool BulkReturning = false;

    TPlFlow Exec(TPlExec &x) override
    {
        const QString sql = PlToText(Sql->Eval(x)).trimmed();
        if (sql.isEmpty()) {
            PlThrow(6535,
                    QStringLiteral("statement string in EXECUTE IMMEDIATE is NULL or 0 length"));
        }
        TSession *session = x.Ctx->Session;
        if (!session) {
            PlThrow(1012, QStringLiteral("not logged on"));
        }
        try {
            // the USING values first: an interval among them is cast to its type in the
            // statement (a block reads its binds as PL/SQL values)
            std::vector<TPlValue> values(Using.size());
            for (size_t i = 0; i < Using.size(); ++i) {
                if (Using[i].Mode != TPlParamMode::pmOut) {
                    values[i] = Using[i].Value->Eval(x);
                }
            }
            QString text = PlPositionalBinds(sql);
            bool typed = false;
            if (const TLexResult lex = LexSql(text);
                !lex.Tokens.empty() && !lex.Tokens.front().IsWord("BEGIN") && !lex.Tokens.front().IsWord("DECLARE")) {
                text = PlCastTypedBinds(PlCastCollectionBinds(text, values), PlTypedBindKinds(values));
                typed = true;
            }
            std::unique_ptr<TStatement> st = session->Prepare(text);
            const QStringList names = st->BindNames();
            if (size_t(names.size()) < Using.size() + Returning.size()) {
                PlThrow(1006, QStringLiteral("bind variable does not exist"));
            }
            // a cursor variable bound OUT or IN OUT: the block opens it (OPEN :c FOR ..), and the
            // cursor it leaves open is the variable's afterwards
            const auto cursorBind = [this](size_t i) {
                const TCLValue *target = Using[i].Target.get();
                return target && target->Type.Kind == TPlTypeKind::tkComposite && target->Type.Composite &&
                       target->Type.Composite->Kind == TPlTypeInfo::ckRefCursor;
            };
            for (size_t i = 0; i < Using.size(); ++i) {
                TBindValue b;
                if (cursorBind(i)) {
                    b.Type = TOraType::Simple(TOraTypeCode::otRefCursor);
                    b.IsOut = true;
                    st->Bind(int(i) + 1, b);
                    continue;
                }
                if (Using[i].Mode != TPlParamMode::pmOut) {
                    TPlValue v = std::move(values[i]);
                    if (PlIsLocator(v)) {
                        // a block run here reads and writes the LOB itself, not a copy
                        b.Locator = v.C;
                        v = PlLobValue(x, v);
                    }
                    b.Value = typed ? PlTypedBindValue(v) : v.ToVariant();
                }
                b.IsOut = Using[i].Mode != TPlParamMode::pmIn;
                st->Bind(int(i) + 1, b);
            }
            for (size_t i = 0; i < Returning.size(); ++i) {
                TBindValue b;
                b.IsOut = true;
                st->Bind(int(Using.size() + i) + 1, b);
            }
            st->Execute();
            if (st->IsQuery()) {
                if (BulkInto) {
                    TPlTypeInfoPtr rowType;
                    bool exhausted = false;
                    x.SqlRowCount = PlBulkFetch(x, Into, *st, -1, rowType, &exhausted);
                } else if (!Into.empty()) {
                    if (!st->Next()) {
                        x.SqlRowCount = 0;
                        PlThrow(1403, PlDefaultMessage(1403));
                    }
                    PlStoreRow(x, Into, *st, nullptr);
                    if (st->Next()) {
                        x.SqlRowCount = 2;
                        PlThrow(1422, PlDefaultMessage(1422));
                    }
                    x.SqlRowCount = 1;
                }
                st->Close();
            } else {
                x.SqlRowCount = st->RowsProcessed();
            }
            for (size_t i = 0; i < Using.size(); ++i) {
                if (Using[i].Mode == TPlParamMode::pmIn) {
                    continue;
                }
                const TBindValue b = st->BindValue(names[int(i)]);
                if (cursorBind(i)) {
                    auto cursor = std::make_shared<TPlCursor>();
                    if (b.Cursor) {
                        cursor->Stmt = b.Cursor;
                        cursor->IsOpen = true;
                        cursor->RowType = PlRowTypeOf(*b.Cursor, x.Ctx->Host);
                    }
                    Using[i].Target->Store(x, TPlValue::Composite(std::move(cursor)));
                    continue;
                }
                if (b.Locator) {
                    // an object or record the block left in the bind
                    auto composite = std::static_pointer_cast<TPlComposite>(b.Locator);
                    if (!dynamic_cast<const TPlLob *>(composite.get())) {
                        Using[i].Target->Store(x, TPlValue::Composite(std::move(composite)));
                        continue;
                    }
                }
                const QVariant v = b.Returned.isEmpty() ? b.Value : b.Returned.last();
                TPlValue value = TPlValue::FromVariant(v);
                if (b.Locator) {
                    // the LOB the block left: its content, and the locator for a LOB target
                    value.Kind = TPlValue::vkString;
                    value.C = std::static_pointer_cast<TPlLob>(b.Locator);
                }
                Using[i].Target->Store(x, std::move(value));
            }
            for (size_t i = 0; i < Returning.size(); ++i) {
                const QVariantList values = st->BindValue(names[int(Using.size() + i)]).Returned;
                if (BulkReturning) {
                    TPlVarType t;
                    TPlValue *slot = Returning[i]->Resolve(x, true, &t);
                    const TPlTypeInfo *info = PlCompositeInfo(t);
                    if (!info || !info->IsCollection() || info->IndexByString) {
                        PlThrow(6550,
                                QStringLiteral(
                                    "PLS-00597: expression in the INTO list is of wrong type"));
                    }
                    auto c = std::make_shared<TPlCollection>();
                    c->Type = t.Composite;
                    for (const QVariant &v : values) {
                        PlCoerceInto(c->Items[++c->Size], info->Element, TPlValue::FromVariant(v));
                    }
                    *slot = TPlValue::Composite(std::move(c));
                    continue;
                }
                if (values.size() > 1) {
                    PlThrow(1422, PlDefaultMessage(1422));
                }
                Returning[i]->Store(x, values.isEmpty() ? TPlValue()
                                                        : TPlValue::FromVariant(values.front()));
            }
        } catch (const EEngineError &e) {
            PlRaiseEngineError(e);
        }
        return TPlFlow::flNormal;
    }
};

qint64 PlForallIndex(const TPlValue &v)
{
    const TPlValue n = PlToNumber(v);
    if (n.IsNull()) {
        PlValueError(QStringLiteral("NULL value in FORALL bound"));
    }
    return PlRoundedInt(n);
}

struct TCForall : TCStmt {
    int IndexSlot = 0;
    TCExprPtr Lo, Hi;
    std::unique_ptr<TCLValue> Collection; // INDICES OF / VALUES OF
    bool ValuesOf = false;
    TCStmtPtr Body;
    bool SaveExceptions = false;

    TPlFlow Exec(TPlExec &x) override
    {
        std::vector<qint64> indices;
        if (Collection) {
            const TPlValue v = Collection->Read(x);
            auto *c = v.Kind == TPlValue::vkComposite ? dynamic_cast<TPlCollection *>(v.C.get())
                                                      : nullptr;
            if (!c) {
                PlThrow(22160, QStringLiteral("element at index [1] does not exist"));
            }
            // INDICES OF c BETWEEN lo AND hi: the indices of c within the bounds
            const qint64 lo = Lo ? PlForallIndex(Lo->Eval(x)) : 0;
            const qint64 hi = Hi ? PlForallIndex(Hi->Eval(x)) : 0;
            for (const auto &item : c->Items) {
                if (Lo && (item.first < lo || item.first > hi)) {
                    continue;
                }
                indices.push_back(ValuesOf ? PlForallIndex(item.second) : item.first);
            }
        } else {
            const qint64 lo = PlForallIndex(Lo->Eval(x));
            const qint64 hi = PlForallIndex(Hi->Eval(x));
            for (qint64 i = lo; i <= hi; ++i) {
                indices.push_back(i);
            }
        }
        x.BulkRowCounts.clear();
        if (SaveExceptions) {
            x.BulkExceptions.clear();
        }
        qint64 total = 0;
        qint64 iteration = 0;
        TPlFrame *frame = x.Frame;
        for (qint64 i : indices) {
            ++iteration;
            frame->Slots[size_t(IndexSlot)] = TPlValue::Int(i);
            if (SaveExceptions) {
                // a failing iteration is undone alone and recorded; the others go on
                try {
                    Body->Exec(x);
                } catch (const EPlRaise &e) {
                    if (e.Code == 1013) {
                        throw;
                    }
                    x.BulkExceptions.emplace_back(iteration, e.Code);
                    x.BulkRowCounts[i] += 0;
                    continue;
                }
            } else {
                Body->Exec(x);
            }
            const qint64 rows = std::max<qint64>(x.SqlRowCount, 0);
            x.BulkRowCounts[i] += rows;
            total += rows;
        }
        x.SqlRowCount = total;
        if (SaveExceptions && !x.BulkExceptions.empty()) {
            PlThrow(24381, QStringLiteral("error(s) in array DML"));
        }
        return TPlFlow::flNormal;
    }
};

} // namespace

void PlAutonomousBegin(TPlExec &x)
{
    if (TSession *session = x.Ctx->Session) {
        AutonomousBegin(*session->Impl());
    }
}

void PlAutonomousEnd(TPlExec &x, bool failed)
{
    TSession *session = x.Ctx->Session;
    if (session && AutonomousEnd(*session->Impl()) && !failed) {
        PlThrow(6519, QStringLiteral("active autonomous transaction detected and rolled back"));
    }
}

TCStmtPtr TPlCompiler::CompileExecImmediate(const TPlExecImmediateStmt &st)
{
    auto c = std::make_unique<TCExecImmediate>();
    c->Sql = CompileExpr(st.Sql.get());
    for (const TPlUsingBind &u : st.Using) {
        TCExecImmediate::TUsing cu;
        cu.Mode = u.Mode;
        if (u.Mode != TPlParamMode::pmOut) {
            cu.Value = CompileExpr(u.Value.get());
        }
        if (u.Mode != TPlParamMode::pmIn) {
            cu.Target = CompileTarget(u.Value.get());
        }
        c->Using.push_back(std::move(cu));
    }
    for (const auto &t : st.Into) {
        c->Into.push_back(CompileTarget(t.get()));
    }
    c->BulkInto = st.BulkInto;
    for (const auto &t : st.ReturningInto) {
        c->Returning.push_back(CompileTarget(t.get()));
    }
    c->BulkReturning = st.BulkReturning;
    return c;
}

TCStmtPtr TPlCompiler::CompileForall(const TPlForallStmt &st)
{
    auto c = std::make_unique<TCForall>();
    if (st.IndicesOf) {
        c->Collection = CompileTarget(st.IndicesOf.get());
        c->ValuesOf = st.ValuesOf;
        if (st.Low) {
            c->Lo = CompileExpr(st.Low.get());
            c->Hi = CompileExpr(st.High.get());
        }
    } else {
        c->Lo = CompileExpr(st.Low.get());
        c->Hi = CompileExpr(st.High.get());
    }
    Levels.back().Scopes.emplace_back();
    TPlSymbol &idx = Declare(st.Index);
    idx.Kind = TPlSymbol::syConst;
    idx.Slot = NewSlot(st.Index.Name);
    idx.Type.Kind = TPlTypeKind::tkInt;
    c->IndexSlot = idx.Slot;
    c->SaveExceptions = st.SaveExceptions;
    c->Body = CompileStmt(*st.Statement);
    Levels.back().Scopes.pop_back();
    return c;
}

} // namespace engine
