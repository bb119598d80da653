// SQL statements inside PL/SQL, explicit cursors, cursor variables (REF CURSOR), cursor FOR
// loops, FETCH [BULK COLLECT] and cursor attributes.

#include "engine/plsql/PlsqlInterp.h"
#include "engine/plsql/PlsqlLob.h"
#include "engine/plsql/PlsqlStored.h"

#include "engine/Engine.h"
#include "engine/sql/Lexer.h"
#include "engine/sql/Parser.h"
#include "engine/types/OraDateTime.h"

#include <algorithm>

namespace engine
{

void PlRaiseEngineError(const EEngineError &e)
{
    throw EPlRaise{e.Code(), e.Message(), 0, {}};
}

// ---------------------------------------------------------------------------------------------
// Running SQL

QString PlTypedBindKinds(const std::vector<TPlValue> &values)
{
    QString kinds;
    bool any = false;
    for (const TPlValue &v : values) {
        const TOraTypeCode code = PlIntervalCode(v);
        const bool datetime = v.Kind == TPlValue::vkDate && code == TOraTypeCode::otUnknown;
        const bool date = datetime && v.S.size() == 19;
        TOraDateTime ts;
        const bool timestamp = datetime && v.S.size() > 19 && TOraDateTime::Decode(v.S, ts);
        any = any || code != TOraTypeCode::otUnknown || date || timestamp;
        kinds += code == TOraTypeCode::otIntervalDS   ? QLatin1Char('D')
                 : code == TOraTypeCode::otIntervalYM ? QLatin1Char('Y')
                 : date                               ? QLatin1Char('A')
                 : timestamp && ts.HasTimeZone        ? QLatin1Char('Z')
                 : timestamp                          ? QLatin1Char('T')
                                                      : QLatin1Char('-');
    }
    return any ? kinds : QString();
}

QVariant PlTypedBindValue(const TPlValue &v)
{
    if (v.Kind == TPlValue::vkDate && v.S.size() > 19 && PlIntervalCode(v) == TOraTypeCode::otUnknown) {
        return QVariant(v.S);
    }
    return v.ToVariant();
}

QString PlRewriteBinds(const QString &sql, const TLexResult &lex,
                       const std::function<QString(size_t token, qsizetype n)> &Rewrite)
{
    QStringList names; // distinct, in order
    QString out;
    int copied = 0;
    for (size_t i = 0; i < lex.Tokens.size(); ++i) {
        const TToken &t = lex.Tokens[i];
        if (t.Kind != TTokenKind::tkBind) {
            continue;
        }
        const QString name = t.Text.toUpper();
        qsizetype n = names.indexOf(name);
        if (n < 0) {
            n = names.size();
            names << name;
        }
        const QString replaced = Rewrite(i, n);
        if (replaced.isEmpty()) {
            continue;
        }
        out += sql.mid(copied, t.Offset - copied) + replaced;
        copied = t.Offset + t.Length;
    }
    return out + sql.mid(copied);
}

QString PlCastTypedBinds(const QString &sql, const QString &kinds)
{
    if (kinds.isEmpty()) {
        return sql;
    }
    const TLexResult lex = LexSql(sql);
    return PlRewriteBinds(sql, lex, [&](size_t i, qsizetype n) {
        const TToken &t = lex.Tokens[i];
        const QChar kind = n < kinds.size() ? kinds[n] : QLatin1Char('-');
        const bool cast = i >= 2 && lex.Tokens[i - 1].IsOp("(") && lex.Tokens[i - 2].IsWord("CAST");
        const QString bind = sql.mid(t.Offset, t.Length);
        if (kind == QLatin1Char('T')) {
            return QStringLiteral("TO_TIMESTAMP(%1, 'YYYY-MM-DD HH24:MI:SS.FF9')").arg(bind);
        }
        if (kind == QLatin1Char('Z')) {
            return QStringLiteral("TO_TIMESTAMP_TZ(%1, 'YYYY-MM-DD HH24:MI:SS.FF9 TZH:TZM')").arg(bind);
        }
        if (kind != QLatin1Char('-') && !cast) {
            return QStringLiteral("CAST(") + bind +
                   (kind == QLatin1Char('D')   ? QStringLiteral(" AS INTERVAL DAY(9) TO SECOND(9))")
                    : kind == QLatin1Char('Y') ? QStringLiteral(" AS INTERVAL YEAR(9) TO MONTH)")
                                               : QStringLiteral(" AS DATE)"));
        }
        return QString();
    });
}

TStatement &TCSqlText::Prepare(TPlExec &x, TPlStmtRun &run)
{
    TSession *session = x.Ctx->Session;
    if (!session) {
        PlThrow(1012, QStringLiteral("not logged on"));
    }
    std::vector<TPlValue> values;
    values.reserve(Ins.size());
    for (auto &in : Ins) {
        values.push_back(in.second->Eval(x));
    }
    // a value whose type the compiler did not know (a field of a query's record) that holds an
    // interval or a date: the statement casts it
    const QString intervals = PlTypedBindKinds(values);
    if (!run.TakeKept(StmtBusy)) {
        // the kept statement runs further up the stack (Sql prepared there as it is)
        run.Own = session->Prepare(PlCastTypedBinds(Sql, intervals));
        return BindRun(*run.Own, values);
    }
    if (Stmt && intervals != StmtIntervals) {
        Stmt.reset();
    }
    if (!Stmt) {
        try {
            Stmt = session->Prepare(PlCastTypedBinds(Sql, intervals));
        } catch (const EEngineError &) {
            if (PlainSql.isEmpty()) {
                throw;
            }
            // the ROWID does not fit the query (a view): LOB targets get values
            Sql = PlainSql;
            PlainSql.clear();
            LobRowid = false;
            LobReturning.clear();
            Stmt = session->Prepare(PlCastTypedBinds(Sql, intervals));
        }
        StmtIntervals = intervals;
    }
    return BindRun(*Stmt, values);
}

TStatement &TCSqlText::BindRun(TStatement &st, const std::vector<TPlValue> &values)
{
    for (size_t i = 0; i < Ins.size(); ++i) {
        st.Bind(Ins[i].first, PlTypedBindValue(values[i]));
    }
    for (auto &r : Returning) {
        TBindValue out;
        out.IsOut = true;
        st.Bind(r.first, out);
    }
    if (!LobReturning.isEmpty()) {
        TBindValue out;
        out.IsOut = true;
        st.Bind(LobReturning, out);
    }
    return st;
}

namespace
{

// The collection a BULK COLLECT target names, emptied; made when the variable is NULL.
TPlCollection *PlBulkTarget(TPlExec &x, TCLValue &lv)
{
    TPlVarType t;
    TPlValue *slot = lv.Resolve(x, true, &t);
    if (slot->Kind == TPlValue::vkNull) {
        if (t.Kind != TPlTypeKind::tkComposite || !t.Composite->IsCollection()) {
            auto info = std::make_shared<TPlTypeInfo>();
            info->Kind = TPlTypeInfo::ckAssoc;
            t.Kind = TPlTypeKind::tkComposite;
            t.Composite = info;
        }
        auto c = std::make_shared<TPlCollection>();
        c->Type = t.Composite;
        *slot = TPlValue::Composite(std::move(c));
    }
    auto *c = slot->Kind == TPlValue::vkComposite ? dynamic_cast<TPlCollection *>(slot->C.get())
                                                  : nullptr;
    if (!c || c->Type->IndexByString) {
        PlThrow(6550, QStringLiteral("PLS-00597: expression in the INTO list is of wrong type"));
    }
    c->Items.clear();
    c->Size = 0;
    return c;
}

// Whether a lone INTO target takes the whole row field by field. An object variable takes the
// row that way only when the row has more than one column: one column is the instance itself.
bool PlTargetIsRecord(TPlExec &x, TCLValue &lv, int columns)
{
    TPlVarType t;
    TPlValue *slot = lv.Resolve(x, true, &t);
    if (t.Kind == TPlTypeKind::tkComposite) {
        return t.Composite->Kind == TPlTypeInfo::ckRecord && !(t.Composite->IsObject && columns == 1);
    }
    return slot->Kind == TPlValue::vkComposite && dynamic_cast<TPlRecord *>(slot->C.get());
}

} // namespace

void PlStoreRow(TPlExec &x, const std::vector<std::unique_ptr<TCLValue>> &into,
                const TStatement &stmt, const TPlTypeInfoPtr &rowType)
{
    const int columns = int(stmt.Columns().size());
    if (into.size() == 1 && PlTargetIsRecord(x, *into[0], columns)) {
        TPlValue rec = PlRecordFromRow(stmt, rowType ? rowType : PlRowTypeOf(stmt, x.Ctx->Host));
        into[0]->Store(x, std::move(rec));
        return;
    }
    if (int(into.size()) < columns) {
        PlThrow(913, QStringLiteral("too many values"));
    }
    if (int(into.size()) > columns) {
        PlThrow(947, QStringLiteral("not enough values"));
    }
    for (int i = 0; i < columns; ++i) {
        if (stmt.Columns()[size_t(i)].Type.Code == TOraTypeCode::otRefCursor && x.Ctx->Host != nullptr) {
            // a nested cursor (CURSOR(subquery) in the select list): a cursor over its rows
            const QVariant value = stmt.Value(i);
            if (value.isNull()) {
                into[size_t(i)]->Store(x, TPlValue());
                continue;
            }
            auto cursor = std::make_shared<TPlCursor>();
            try {
                cursor->Stmt = PlsqlRowsCursor(*x.Ctx->Host, value.toString());
            } catch (const EEngineError &e) {
                PlRaiseEngineError(e);
            }
            cursor->IsOpen = true;
            cursor->RowType = PlRowTypeOf(*cursor->Stmt, x.Ctx->Host);
            into[size_t(i)]->Store(x, TPlValue::Composite(std::move(cursor)));
            continue;
        }
        into[size_t(i)]->Store(x, PlValueOfSql(stmt.Value(i), stmt.Columns()[size_t(i)].Type));
    }
}

qint64 PlBulkFetch(TPlExec &x, const std::vector<std::unique_ptr<TCLValue>> &into, TStatement &stmt,
                   qint64 limit, TPlTypeInfoPtr &rowType, bool *exhausted)
{
    const int columns = int(stmt.Columns().size());
    std::vector<TPlCollection *> targets;
    for (const auto &lv : into) {
        targets.push_back(PlBulkTarget(x, *lv));
    }
    const bool records = targets.size() == 1 &&
                         targets[0]->Type->Element.Kind == TPlTypeKind::tkComposite &&
                         targets[0]->Type->Element.Composite->Kind == TPlTypeInfo::ckRecord &&
                         !(targets[0]->Type->Element.Composite->IsObject && columns == 1);
    if (!records && int(targets.size()) != columns) {
        PlThrow(int(targets.size()) < columns ? 913 : 947,
                int(targets.size()) < columns ? QStringLiteral("too many values")
                                              : QStringLiteral("not enough values"));
    }
    qint64 n = 0;
    *exhausted = false;
    while (limit < 0 || n < limit) {
        if (!stmt.Next()) {
            *exhausted = true;
            break;
        }
        ++n;
        if (records) {
            if (!rowType) {
                rowType = PlRowTypeOf(stmt, x.Ctx->Host);
            }
            // a record type of the code takes the columns by position, under its own field names;
            // a %ROWTYPE one by the columns' names
            const TPlTypeInfoPtr &element = targets[0]->Type->Element.Composite;
            const bool positional = element->RowTypeOf.isEmpty() && !element->RowTypeCursor && !element->IsObject &&
                                    int(element->FieldNames.size()) == columns;
            TPlCollection *c = targets[0];
            PlCoerceInto(c->Items.emplace_hint(c->Items.end(), ++c->Size, TPlValue())->second, c->Type->Element,
                         PlRecordFromRow(stmt, positional ? element : rowType));
            continue;
        }
        for (int i = 0; i < columns; ++i) {
            TPlCollection *c = targets[size_t(i)];
            if (c->Type->Kind == TPlTypeInfo::ckVarray && c->Size >= c->Type->Limit) {
                PlThrow(22165,
                        QStringLiteral("given index [%1] must be in the range of [1] to [%2]")
                            .arg(c->Size + 1)
                            .arg(c->Type->Limit));
            }
            PlCoerceInto(c->Items.emplace_hint(c->Items.end(), ++c->Size, TPlValue())->second, c->Type->Element,
                         PlValueOfSql(stmt.Value(i), stmt.Columns()[size_t(i)].Type));
        }
    }
    return n;
}

void TCSqlText::Run(TPlExec &x)
{
    try {
        TPlStmtRun run;
        TStatement &st = Prepare(x, run);
        st.Execute();
        if (!Into.empty()) {
            if (BulkInto) {
                TPlTypeInfoPtr rowType;
                bool exhausted = false;
                x.SqlRowCount = PlBulkFetch(x, Into, st, -1, rowType, &exhausted);
                st.Close();
                return;
            }
            if (!st.Next()) {
                x.SqlRowCount = 0;
                PlThrow(1403, PlDefaultMessage(1403));
            }
            if (LobRowid) {
                PlStoreLobRow(x, Into, st, LobForUpdate);
            } else {
                PlStoreRow(x, Into, st, nullptr);
            }
            if (st.Next()) {
                st.Close();
                x.SqlRowCount = 2;
                PlThrow(1422, PlDefaultMessage(1422));
            }
            st.Close();
            x.SqlRowCount = 1;
            return;
        }
        if (st.IsQuery()) {
            while (st.Next()) {
            }
        }
        x.SqlRowCount = st.RowsProcessed();
        const QVariantList lobRowids = LobReturning.isEmpty() ? QVariantList() : st.BindValue(LobReturning).Returned;
        int returned = 0;
        for (auto &r : Returning) {
            const QVariantList values = st.BindValue(r.first).Returned;
            const int index = returned++;
            if (!BulkReturning && values.size() == 1 && lobRowids.size() == 1 && index < LobColumns.size() &&
                PlStoreLobReturned(x, *r.second, index, LobColumns[index], values.front(), lobRowids.front().toString())) {
                continue;
            }
            if (BulkReturning) {
                TPlCollection *c = PlBulkTarget(x, *r.second);
                for (const QVariant &v : values) {
                    PlCoerceInto(c->Items.emplace_hint(c->Items.end(), ++c->Size, TPlValue())->second, c->Type->Element, TPlValue::FromVariant(v));
                }
                continue;
            }
            if (values.size() > 1) {
                PlThrow(1422, PlDefaultMessage(1422));
            }
            r.second->Store(x,
                            values.isEmpty() ? TPlValue() : TPlValue::FromVariant(values.front()));
        }
    } catch (const EEngineError &e) {
        PlRaiseEngineError(e);
    }
}

namespace
{

struct TCBindRead : TCExpr {
    std::unique_ptr<TCLValue> Target;
    TPlValue Eval(TPlExec &x) override { return Target->Read(x); }
};

struct TCSqlStmt : TCStmt {
    std::unique_ptr<TCSqlText> Text;
    TPlFlow Exec(TPlExec &x) override
    {
        Text->Run(x);
        return TPlFlow::flNormal;
    }
};

// A fresh cursor over a query: prepared, bound and executed.
std::shared_ptr<TStatement> PlOpenQuery(TPlExec &x, TCSqlText &query)
{
    TSession *session = x.Ctx->Session;
    if (!session) {
        PlThrow(1012, QStringLiteral("not logged on"));
    }
    try {
        std::vector<TPlValue> values;
        values.reserve(query.Ins.size());
        for (auto &in : query.Ins) {
            values.push_back(in.second->Eval(x));
        }
        std::shared_ptr<TStatement> st = session->Prepare(PlCastTypedBinds(query.Sql, PlTypedBindKinds(values)));
        for (size_t i = 0; i < query.Ins.size(); ++i) {
            st->Bind(query.Ins[i].first, PlTypedBindValue(values[i]));
        }
        st->Execute();
        return st;
    } catch (const EEngineError &e) {
        PlRaiseEngineError(e);
    }
}

TPlCursor *PlCursorOf(const TPlValue &v)
{
    return v.Kind == TPlValue::vkComposite ? dynamic_cast<TPlCursor *>(v.C.get()) : nullptr;
}

// OPEN of an explicit cursor: arguments go to the parameters in the declaring frame, and the
// query runs in that frame.
struct TCExplicitOpen {
    int Up = 0;
    int Slot = 0;
    const TCCursorDef *Def = nullptr;
    TPlExternalVarPtr External;  // a cursor of a stored package (PKG.CUR)
    std::vector<TCExprPtr> Args; // by parameter (null: default)

    TPlCursor *Open(TPlExec &x)
    {
        TPlFrame *home = nullptr;
        const TCCursorDef *def = Def;
        TPlCursor *cursor = nullptr;
        if (External) {
            std::tie(home, def) = External->CursorHome(*x.Ctx);
            cursor = PlCursorOf(*External->Ref(*x.Ctx));
        } else {
            home = x.FrameAt(Up);
            cursor = PlCursorOf(home->Slots[size_t(Slot)]);
        }
        if (!def->Query) {
            // declared in a package header and not defined in its body
            PlThrow(6508, QStringLiteral("PL/SQL: could not find program unit being called: \"%1\"").arg(def->Name));
        }
        if (!cursor) {
            PlThrow(1001, PlDefaultMessage(1001));
        }
        if (cursor->IsOpen) {
            PlThrow(6511, PlDefaultMessage(6511));
        }
        std::vector<TPlValue> values(def->Params.size());
        for (size_t i = 0; i < def->Params.size(); ++i) {
            if (Args[i]) {
                values[i] = Args[i]->Eval(x);
            }
        }
        TPlFrame *caller = x.Frame;
        x.Frame = home;
        try {
            for (size_t i = 0; i < def->Params.size(); ++i) {
                const auto &p = def->Params[i];
                TPlValue v =
                    Args[i] ? std::move(values[i]) : (p.Default ? p.Default->Eval(x) : TPlValue());
                PlCoerceInto(home->Slots[size_t(p.Slot)], p.Type, std::move(v));
            }
            cursor->Stmt = PlOpenQuery(x, *def->Query);
        } catch (...) {
            x.Frame = caller;
            throw;
        }
        x.Frame = caller;
        cursor->IsOpen = true;
        cursor->RowCount = 0;
        cursor->Found = -1;
        cursor->RowType = PlRowTypeOf(*cursor->Stmt, x.Ctx->Host);
        if (def->ReturnRow && def->ReturnRow->FieldNames.size() == cursor->RowType->FieldNames.size()) {
            cursor->RowType = def->ReturnRow;
        }
        return cursor;
    }
};

struct TCOpenStmt : TCStmt {
    TCExplicitOpen Cursor;
    TPlFlow Exec(TPlExec &x) override
    {
        Cursor.Open(x);
        return TPlFlow::flNormal;
    }
};

void PlCloseCursor(TPlCursor *cursor)
{
    if (cursor->Stmt) {
        cursor->Stmt->Close();
    }
    cursor->Stmt.reset();
    cursor->IsOpen = false;
}

struct TCCloseStmt : TCStmt {
    std::unique_ptr<TCLValue> Cursor;
    TPlFlow Exec(TPlExec &x) override
    {
        TPlCursor *cursor = PlCursorOf(Cursor->Read(x));
        if (!cursor || !cursor->IsOpen) {
            PlThrow(1001, PlDefaultMessage(1001));
        }
        PlCloseCursor(cursor);
        return TPlFlow::flNormal;
    }
};

struct TCFetchStmt : TCStmt {
    std::unique_ptr<TCLValue> Cursor;
    std::vector<std::unique_ptr<TCLValue>> Into;
    bool Bulk = false;
    TCExprPtr Limit;
    TPlFlow Exec(TPlExec &x) override
    {
        const TPlValue v = Cursor->Read(x);
        TPlCursor *cursor = PlCursorOf(v);
        if (!cursor || !cursor->IsOpen || !cursor->Stmt) {
            PlThrow(1001, PlDefaultMessage(1001));
        }
        try {
            if (Bulk) {
                qint64 limit = -1;
                if (Limit) {
                    const TPlValue l = PlToNumber(Limit->Eval(x));
                    limit = l.IsNull() ? -1 : PlRoundedInt(l);
                    if (l.IsNull() || limit < 1) {
                        PlValueError(QStringLiteral("invalid LIMIT value"));
                    }
                }
                bool exhausted = false;
                const qint64 n =
                    PlBulkFetch(x, Into, *cursor->Stmt, limit, cursor->RowType, &exhausted);
                cursor->RowCount += n;
                cursor->Found = exhausted ? 0 : 1;
                return TPlFlow::flNormal;
            }
            if (!cursor->Stmt->Next()) {
                cursor->Found = 0;
                return TPlFlow::flNormal;
            }
            ++cursor->RowCount;
            cursor->Found = 1;
            PlStoreRow(x, Into, *cursor->Stmt, cursor->RowType);
        } catch (const EEngineError &e) {
            PlRaiseEngineError(e);
        }
        return TPlFlow::flNormal;
    }
};

struct TCOpenForStmt : TCStmt {
    std::unique_ptr<TCLValue> Cursor;
    std::unique_ptr<TCSqlText> Query; // static
    TCExprPtr Dynamic;                // or a text
    std::vector<TCExprPtr> Using;
    TPlFlow Exec(TPlExec &x) override
    {
        auto cursor = std::make_shared<TPlCursor>();
        if (Query) {
            cursor->Stmt = PlOpenQuery(x, *Query);
        } else {
            const QString sql = PlToText(Dynamic->Eval(x));
            TSession *session = x.Ctx->Session;
            if (!session) {
                PlThrow(1012, QStringLiteral("not logged on"));
            }
            try {
                std::vector<TPlValue> values;
                values.reserve(Using.size());
                for (const TCExprPtr &u : Using) {
                    values.push_back(u->Eval(x));
                }
                std::shared_ptr<TStatement> st =
                    session->Prepare(PlCastTypedBinds(PlCastCollectionBinds(PlPositionalBinds(sql), values), PlTypedBindKinds(values)));
                if (!st->IsQuery()) {
                    PlThrow(6550, QStringLiteral("PLS-00455: cursor 'CURSOR' cannot be used in "
                                                 "dynamic SQL OPEN statement"));
                }
                for (size_t i = 0; i < Using.size() && int(i) < st->BindNames().size(); ++i) {
                    st->Bind(int(i) + 1, PlTypedBindValue(values[i]));
                }
                st->Execute();
                cursor->Stmt = std::move(st);
            } catch (const EEngineError &e) {
                PlRaiseEngineError(e);
            }
        }
        cursor->IsOpen = true;
        cursor->RowType = PlRowTypeOf(*cursor->Stmt, x.Ctx->Host);
        Cursor->Store(x, TPlValue::Composite(std::move(cursor)));
        return TPlFlow::flNormal;
    }
};

struct TCCursorAttr : TCExpr {
    std::unique_ptr<TCLValue> Cursor;
    enum { caFound, caNotFound, caRowCount, caIsOpen } Attr = caFound;
    TPlValue Eval(TPlExec &x) override
    {
        const TPlValue v = Cursor->Read(x);
        TPlCursor *cursor = PlCursorOf(v);
        if (Attr == caIsOpen) {
            return TPlValue::Bool(cursor && cursor->IsOpen);
        }
        if (!cursor || !cursor->IsOpen) {
            PlThrow(1001, PlDefaultMessage(1001));
        }
        switch (Attr) {
        case caRowCount:
            return TPlValue::Int(cursor->RowCount);
        case caFound:
            return cursor->Found < 0 ? TPlValue() : TPlValue::Bool(cursor->Found == 1);
        case caNotFound:
            return cursor->Found < 0 ? TPlValue() : TPlValue::Bool(cursor->Found == 0);
        default:
            return TPlValue();
        }
    }
};

// FOR r IN cursor / FOR r IN (SELECT ..)
struct TCCursorLoop : TCStmt {
    int LabelId = 0;
    int RecordSlot = 0;
    std::unique_ptr<TCExplicitOpen> Explicit;
    std::unique_ptr<TCSqlText> Query;
    TCStmtList Body;

    TPlFlow Exec(TPlExec &x) override
    {
        TPlCursor local;
        TPlCursor *cursor = &local;
        if (Explicit) {
            cursor = Explicit->Open(x);
        } else {
            local.Stmt = PlOpenQuery(x, *Query);
            local.IsOpen = true;
            local.RowType = PlRowTypeOf(*local.Stmt, x.Ctx->Host);
        }
        std::shared_ptr<TStatement> stmt = cursor->Stmt;
        TPlFrame *frame = x.Frame;
        TPlFlow out = TPlFlow::flNormal;
        try {
            for (;;) {
                bool more = false;
                try {
                    more = stmt->Next();
                } catch (const EEngineError &e) {
                    PlRaiseEngineError(e);
                }
                if (!more) {
                    cursor->Found = 0;
                    break;
                }
                ++cursor->RowCount;
                cursor->Found = 1;
                frame->Slots[size_t(RecordSlot)] = PlRecordFromRow(*stmt, cursor->RowType);
                if (PlLeaveLoop(x, PlRunList(x, Body), LabelId, &out)) {
                    break;
                }
            }
        } catch (...) {
            PlCloseCursor(cursor);
            throw;
        }
        PlCloseCursor(cursor);
        return out;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Compiler

// The statement's text with SELECT's INTO clause cut out, RETURNING INTO targets and every name
// that is a PL/SQL variable (or a record field or collection element of one) turned into a bind
// (columns are not known here, so a variable named like a column wins).
namespace
{

// An expression evaluated by running it as a query of one row with its PL/SQL references as
// binds; SQL%ROWCOUNT stays as it was.
struct TCSqlExpression : TCExpr {
    std::unique_ptr<TCSqlText> Text;
    bool Condition = false; // JSON_EXISTS: a BOOLEAN
    TPlValue Eval(TPlExec &x) override
    {
        try {
            TPlStmtRun run;
            TStatement &st = Text->Prepare(x, run);
            st.Execute();
            TPlValue v = st.Next() ? PlValueOfSql(st.Value(0), st.Columns().front().Type) : TPlValue();
            st.Close();
            if (Condition && v.Kind != TPlValue::vkNull) {
                return TPlValue::Bool(v.ToVariant().toLongLong() != 0);
            }
            return v;
        } catch (const EEngineError &e) {
            PlRaiseEngineError(e);
        }
    }
};

// A datetime or interval value as its stored encoding (the text a typed bind reads).
struct TCEncodedText : TCExpr {
    TCExprPtr Value;
    TPlValue Eval(TPlExec &x) override
    {
        TPlValue v = Value->Eval(x);
        if (v.Kind == TPlValue::vkDate) {
            return TPlValue::Str(v.S);
        }
        return v;
    }
};

// A literal whose value SQL's reading of it gives (INTERVAL '1-2' YEAR TO MONTH): read once.
struct TCSqlLiteral : TCExpr {
    std::unique_ptr<TCSqlText> Text;
    bool Done = false;
    TPlValue Value;
    TPlValue Eval(TPlExec &x) override
    {
        if (!Done) {
            try {
                TPlStmtRun run;
                TStatement &st = Text->Prepare(x, run);
                st.Execute();
                Value = st.Next() ? PlValueOfSql(st.Value(0), st.Columns().front().Type) : TPlValue();
                st.Close();
            } catch (const EEngineError &e) {
                PlRaiseEngineError(e);
            }
            Done = true;
        }
        return Value;
    }
};

} // namespace

TCExprPtr TPlCompiler::CompileSqlLiteral(const TExprNode *e)
{
    if (e->Offset < 0 || e->Offset + e->Length > FText.size()) {
        return nullptr;
    }
    auto c = std::make_unique<TCSqlLiteral>();
    c->Text = CompileSqlText(FText.mid(e->Offset, e->Length), e->Offset, nullptr, nullptr);
    c->Text->Sql = QStringLiteral("SELECT %1 FROM dual").arg(c->Text->Sql);
    return c;
}

TCExprPtr TPlCompiler::CompileSqlOnlyForm(const TFunctionCallExpr &call)
{
    const QString name = call.FunctionName();
    static const QStringList forms = {QStringLiteral("INTERVAL DAY TO SECOND"), QStringLiteral("INTERVAL YEAR TO MONTH"),
                                      QStringLiteral("AT TIME ZONE"), QStringLiteral("AT LOCAL")};
    const bool json = call.Json && name != QLatin1String("JSON_ARRAYAGG") && name != QLatin1String("JSON_OBJECTAGG");
    if (call.Name.size() != 1 || (!json && !forms.contains(name))) {
        return nullptr;
    }
    // The expression's text as written; the parse of the text must give the same call.
    if (call.Offset < 0 || call.End() > FText.size()) {
        return nullptr;
    }
    const QString text = FText.mid(call.Offset, call.Length);
    const TExprParseResult check = ParseExpression(text);
    const auto *again = check.Expr ? check.Expr->As<TFunctionCallExpr>() : nullptr;
    if (again == nullptr || again->FunctionName() != name) {
        return nullptr;
    }
    // Binds have no type of their own in SQL: a variable of a number or datetime type is cast to
    // it, so that date arithmetic and JSON's numbers see the declared type.
    struct TTyped {
        int Offset;
        int Length;
        QString Type;
    };
    std::vector<TTyped> typed; // each such variable in text
    VisitTree(check.Expr.get(), [&](const TNode *n) {
        const auto *ref = n->As<TColumnRefExpr>();
        TOraType type;
        if (ref == nullptr || ref->Parts.size() != 1 || ref->Pseudo != TPseudoColumn::pcNone ||
            !StaticSqlType(static_cast<const TExprNode *>(n), type)) {
            return;
        }
        int up = 0;
        const TPlSymbol *sym = Find(ref->Parts[0].Name, &up);
        if (sym == nullptr || (sym->Kind != TPlSymbol::syVar && sym->Kind != TPlSymbol::syConst)) {
            return;
        }
        if (type.IsNumeric()) {
            typed.push_back({n->Offset, n->Length, QStringLiteral("CAST(%1 AS NUMBER)")});
        } else if (type.Code == TOraTypeCode::otDate) {
            // a DATE is bound as its text
            typed.push_back({n->Offset, n->Length, QStringLiteral("TO_DATE(%1, 'YYYY-MM-DD HH24:MI:SS')")});
        }
    });
    std::sort(typed.begin(), typed.end(), [](const TTyped &a, const TTyped &b) { return a.Offset > b.Offset; });
    QString written = text;
    for (const TTyped &t : typed) {
        written.replace(t.Offset, t.Length, t.Type.arg(written.mid(t.Offset, t.Length)));
    }
    auto c = std::make_unique<TCSqlExpression>();
    c->Condition = name == QLatin1String("JSON_EXISTS");
    c->Text = CompileSqlText(written, call.Offset, nullptr, nullptr);
    c->Text->Sql = QStringLiteral("SELECT %1 FROM dual").arg(c->Text->Sql);
    return c;
}

namespace {

// JSON_TABLE over the JSON array a collection of records is bound as (bind), one column a field;
// empty when type is no collection of plain records.
QString PlRecordRowsSource(const TPlVarType &type, const QString &bind)
{
    const TPlTypeInfo *coll = type.Kind == TPlTypeKind::tkComposite ? type.Composite.get() : nullptr;
    if (!coll || !coll->IsCollection() || coll->Element.Kind != TPlTypeKind::tkComposite || !coll->Element.Composite) {
        return {};
    }
    const TPlTypeInfo &row = *coll->Element.Composite;
    if (row.Kind != TPlTypeInfo::ckRecord || row.IsObject || row.FieldNames.empty() || !row.RowTypeOf.isEmpty() ||
        row.RowTypeCursor) {
        return {};
    }
    QStringList columns;
    for (size_t f = 0; f < row.FieldNames.size(); ++f) {
        const TPlVarType &ft = row.FieldTypes[f];
        QString sqlType;
        switch (ft.Kind) {
        case TPlTypeKind::tkInt:
        case TPlTypeKind::tkNumber:
        case TPlTypeKind::tkBool: sqlType = QStringLiteral("NUMBER"); break;
        case TPlTypeKind::tkString: sqlType = ft.Lob ? QStringLiteral("CLOB") : QStringLiteral("VARCHAR2(4000)"); break;
        case TPlTypeKind::tkDate:
            if (ft.Code == TOraTypeCode::otDate) {
                sqlType = QStringLiteral("DATE");
                break;
            }
            [[fallthrough]];
        default: return {};  // no SQL column of the field's type
        }
        const QString name = row.FieldNames[f];
        columns << QStringLiteral("\"%1\" %2 PATH '$.\"%1\"'").arg(name, sqlType);
    }
    return QStringLiteral("JSON_TABLE(:%1, '$[*]' COLUMNS (%2))").arg(bind, columns.join(QStringLiteral(", ")));
}

}  // namespace

std::unique_ptr<TCSqlText> TPlCompiler::CompileSqlText(const QString &text, int offset,
                                                       const TStatementNode *ast, const TNode *query)
{
    // a cursor's query names its tables as a statement does: they must exist, and the unit
    // depends on them
    CheckTables(query);
    QSet<QString> columns;
    bool columnsRead = false;
    const std::pair<int, int> insertColumns = InsertColumnSpan(ast, offset);
    auto c = std::make_unique<TCSqlText>();
    struct TCut {
        int From;
        int To;
        QString With;
    };
    std::vector<TCut> cuts;
    int lobCut = -1;  // the cut of INTO that gives the ROWID instead (c->LobRowid)
    QString lobWith;
    std::vector<TCut> lobCuts;  // what RETURNING adds for the ROWID (c->LobReturning)
    const TLexResult lex = LexSql(text);
    if (const auto *sel = ast ? ast->As<TSelectStmt>() : nullptr) {
        const auto *block = sel->Query ? sel->Query->As<TSelectNode>() : nullptr;
        if (block && !block->Into.empty()) {
            const int firstTarget = block->Into.front()->Offset - offset;
            int from = firstTarget;
            int bulk = -1;
            for (const TToken &t : lex.Tokens) {
                if (t.Offset >= firstTarget) {
                    break;
                }
                if (t.IsWord("INTO")) {
                    from = t.Offset;
                } else if (t.IsWord("BULK")) {
                    bulk = t.Offset;
                }
            }
            if (block->IntoBulkCollect && bulk >= 0) {
                from = bulk;
            }
            cuts.push_back({from, block->Into.back()->End() - offset, QStringLiteral(" ")});
            c->BulkInto = block->IntoBulkCollect;
            bool lobTarget = false;
            for (const auto &target : block->Into) {
                c->Into.push_back(CompileTarget(target.get()));
                const TCLValue &lv = *c->Into.back();
                lobTarget = lobTarget || (lv.Bind.isEmpty() && lv.Steps.empty() && lv.Type.Lob >= 1 && lv.Type.Lob <= 3);
            }
            // A LOB target of a query of one table's columns gets a locator of the stored LOB: the
            // query gives the row's ROWID too.
            const auto *table = block->From.size() == 1 ? block->From.front()->As<TTableNameRef>() : nullptr;
            bool plainColumns = !block->Items.empty();
            for (const TSelectItem &item : block->Items) {
                const auto *ref = item.Expr ? item.Expr->As<TColumnRefExpr>() : nullptr;
                plainColumns = plainColumns && ref && !ref->Star;
            }
            if (lobTarget && !c->BulkInto && table && plainColumns && !block->Distinct && block->GroupBy.empty()) {
                lobCut = int(cuts.size()) - 1;
                lobWith = table->Alias.IsEmpty() ? QStringLiteral(", ROWID ") : QStringLiteral(", %1.ROWID ").arg(table->Alias.Name);
                c->LobRowid = true;
                c->LobForUpdate = block->ForUpdate != nullptr;
            }
        }
    }
    const TReturningClause *returning = nullptr;
    if (ast) {
        if (const auto *i = ast->As<TInsertStmt>()) {
            returning = i->Returning.get();
        } else if (const auto *u = ast->As<TUpdateStmt>()) {
            returning = u->Returning.get();
        } else if (const auto *d = ast->As<TDeleteStmt>()) {
            returning = d->Returning.get();
        }
    }
    if (returning) {
        c->BulkReturning = returning->BulkCollect;
        int n = 0;
        for (const auto &target : returning->Into) {
            const QString bind = QStringLiteral("PLR%1").arg(++n);
            cuts.push_back(
                {target->Offset - offset, target->End() - offset, QLatin1Char(':') + bind});
            c->Returning.emplace_back(bind, CompileTarget(target.get()));
        }
        // LOB targets get locators: the row's ROWID is returned too
        bool lobTarget = false;
        QStringList columns;
        for (size_t i = 0; i < returning->Exprs.size(); ++i) {
            const auto *ref = returning->Exprs[i]->As<TColumnRefExpr>();
            columns << (ref && !ref->Star && !ref->Parts.empty() ? ref->Parts.back().Name : QString());
            if (i < c->Returning.size()) {
                const TCLValue &lv = *c->Returning[i].second;
                lobTarget = lobTarget || (!columns.back().isEmpty() && lv.Bind.isEmpty() && lv.Steps.empty() &&
                                          lv.Type.Lob >= 1 && lv.Type.Lob <= 3);
            }
        }
        if (lobTarget && !returning->BulkCollect && !returning->Exprs.empty()) {
            c->LobReturning = QStringLiteral("PLRLOBROWID");
            c->LobColumns = columns;
            const int exprEnd = returning->Exprs.back()->End() - offset;
            const int intoEnd = returning->Into.back()->End() - offset;
            lobCuts.push_back({exprEnd, exprEnd, QStringLiteral(", ROWID")});
            lobCuts.push_back({intoEnd, intoEnd, QStringLiteral(", :PLRLOBROWID")});
        }
        if (returning->BulkCollect) {
            // the engine's RETURNING needs no BULK COLLECT
            for (const TToken &t : lex.Tokens) {
                if (t.Offset >= returning->Offset - offset && t.IsWord("BULK")) {
                    cuts.push_back({t.Offset, t.End(), QString()});
                } else if (t.Offset >= returning->Offset - offset && t.IsWord("COLLECT")) {
                    cuts.push_back({t.Offset, t.End(), QString()});
                    break;
                }
            }
        }
    }
    auto inCut = [&](int pos) {
        for (const TCut &cut : cuts) {
            if (pos >= cut.From && pos < cut.To) {
                return true;
            }
        }
        return false;
    };
    // Column and table aliases name nothing of the block, even when a variable has their name.
    QSet<int> aliasAt;
    if (const TNode *root = ast ? static_cast<const TNode *>(ast) : query) {
        VisitTree(root, [&](const TNode *n) {
            if (const auto *select = n->As<TSelectNode>()) {
                for (const TSelectItem &item : select->Items) {
                    if (!item.Alias.IsEmpty()) {
                        aliasAt.insert(item.Alias.Offset - offset);
                    }
                }
            } else if (const auto *table = n->As<TTableNameRef>(); table && !table->Alias.IsEmpty()) {
                aliasAt.insert(table->Alias.Offset - offset);
            } else if (const auto *derived = n->As<TDerivedTableRef>(); derived && !derived->Alias.IsEmpty()) {
                aliasAt.insert(derived->Alias.Offset - offset);
            }
        });
    }
    int bindNo = 0;
    QSet<QString> tables;
    bool tablesRead = false;
    for (size_t i = 0; i < lex.Tokens.size(); ++i) {
        const TToken &t = lex.Tokens[i];
        if (t.Kind == TTokenKind::tkEnd) {
            break;
        }
        if (inCut(t.Offset) || (t.Offset >= insertColumns.first && t.Offset < insertColumns.second) ||
            aliasAt.contains(t.Offset)) {
            continue;
        }
        const bool afterDot = i > 0 && lex.Tokens[i - 1].IsOp(".");
        if (t.Kind == TTokenKind::tkBind) {
            // host binds of the block; :NEW.x / :OLD.x belong to triggers
            if (lex.Tokens[i + 1].IsOp(".")) {
                continue;
            }
            if (lex.Tokens[i + 1].IsOp("(")) {
                continue;
            }
            auto r = std::make_unique<TCBindRead>();
            r->Target = std::make_unique<TCLValue>();
            r->Target->Bind = t.Text;
            const QString bind = QStringLiteral("PLV%1").arg(++bindNo);
            c->Ins.emplace_back(bind, std::move(r));
            cuts.push_back({t.Offset, t.End(), QLatin1Char(':') + bind});
            continue;
        }
        // the name before => is a parameter of the called function, never a variable
        if ((t.Kind != TTokenKind::tkIdentifier && t.Kind != TTokenKind::tkQuotedIdentifier) ||
            afterDot || lex.Tokens[i + 1].IsOp("=>")) {
            continue;
        }
        if (t.Kind == TTokenKind::tkIdentifier && (t.Text == QLatin1String("TRUE") || t.Text == QLatin1String("FALSE")) &&
            !lex.Tokens[i + 1].IsOp(".") && !lex.Tokens[i + 1].IsOp("(") && !lex.Tokens[i + 1].IsWord("ON")) {
            // SQL has no BOOLEAN literal: unless a column has the name, SQL refuses the statement
            // (TRUE ON ERROR of the JSON functions is a keyword)
            if (!columnsRead) {
                columns = ColumnsInScope(ast ? static_cast<const TNode *>(ast) : query);
                columnsRead = true;
            }
            if (!columns.contains(t.Text)) {
                throw ECompile{offset + t.Offset, 904, QStringLiteral("\"%1\": invalid identifier").arg(t.Text),
                               QStringLiteral("ORA")};
            }
        }
        int up = 0;
        const size_t i0 = i;
        const TPlSymbol *sym = Find(t.Text, &up);
        bool qualified = false;
        if ((!sym || (sym->Kind != TPlSymbol::syVar && sym->Kind != TPlSymbol::syConst)) &&
            lex.Tokens[i + 1].IsOp(".") && lex.Tokens[i + 2].IsIdent()) {
            // SUB.V, LBL.V, PKG.V, unless the first name is a table or an alias of the statement
            std::vector<TIdent> parts;
            for (size_t k = i; k < lex.Tokens.size() && lex.Tokens[k].IsIdent(); k += 2) {
                const TToken &p = lex.Tokens[k];
                parts.push_back(TIdent{p.Text, p.Kind == TTokenKind::tkQuotedIdentifier, p.Offset, p.End() - p.Offset});
                if (!lex.Tokens[k + 1].IsOp(".")) {
                    break;
                }
            }
            size_t used = 0;
            int qup = 0;
            if (!tablesRead) {
                tables = TableNamesInScope(ast ? static_cast<const TNode *>(ast) : query);
                tablesRead = true;
            }
            if (FindQualified(parts, &qup, &used) && !tables.contains(t.Text)) {
                qualified = true;
            } else if (!sym && !tables.contains(t.Text)) {
                // PKG.V, SCHEMA.PKG.V: a variable of a stored package (its elements and fields too)
                for (size_t n = std::min<size_t>(3, parts.size()); n >= 2 && !qualified; --n) {
                    QStringList names;
                    for (size_t k = 0; k < n; ++k) {
                        names << parts[k].Name;
                    }
                    const TPlExternalVarPtr v = Names().FindVariable(names);
                    qualified = v && !v->IsException && !v->CursorHome;
                }
            }
        }
        if (!qualified && sym && lex.Tokens[i + 1].IsOp(".") && lex.Tokens[i + 2].IsIdent()) {
            // X.COL where X is a table or an alias of the statement: SQL's names come first
            if (!tablesRead) {
                tables = TableNamesInScope(ast ? static_cast<const TNode *>(ast) : query);
                tablesRead = true;
            }
            if (tables.contains(t.Text)) {
                continue;
            }
        }
        // an attribute of SELF named alone inside a member method (unless a column has the name)
        const bool selfAttribute = !qualified && !sym && SelfType && SelfLevel >= 0 && t.Kind == TTokenKind::tkIdentifier &&
                                   !lex.Tokens[i + 1].IsOp(".") && !lex.Tokens[i + 1].IsOp("(") &&
                                   SelfType->FieldIndex(t.Text) >= 0;
        if (!qualified && !selfAttribute && (!sym || (sym->Kind != TPlSymbol::syVar && sym->Kind != TPlSymbol::syConst))) {
            continue;
        }
        const TToken &next = lex.Tokens[i + 1];
        if (!next.IsOp(".") && !next.IsOp("(")) {
            if (!columnsRead) {
                columns = ColumnsInScope(ast ? static_cast<const TNode *>(ast) : query);
                columnsRead = true;
            }
            if (columns.contains(t.Text)) {
                continue; // a column of the statement's tables
            }
        }
        int end = t.End();
        TCExprPtr value;
        TPlVarType refType;  // a collection's type, for TABLE() of records
        if (qualified || ((next.IsOp(".") || next.IsOp("(")) && sym->Type.Kind == TPlTypeKind::tkComposite) ||
            (next.IsOp(".") && sym->Type.Code == TOraTypeCode::otXmlType)) {
            // r.f.g, a(i), a(i).f, o.method(..), x.getclobval(): the whole reference becomes one
            // bind, computed by PL/SQL
            size_t k = i + 1;
            while (k < lex.Tokens.size()) {
                if (lex.Tokens[k].IsOp(".") && lex.Tokens[k + 1].IsIdent()) {
                    k += 2;
                    continue;
                }
                if (lex.Tokens[k].IsOp("(")) {
                    int depth = 0;
                    for (; k < lex.Tokens.size() && lex.Tokens[k].Kind != TTokenKind::tkEnd; ++k) {
                        if (lex.Tokens[k].IsOp("(")) {
                            ++depth;
                        } else if (lex.Tokens[k].IsOp(")") && --depth == 0) {
                            break;
                        }
                    }
                    ++k;
                    continue;
                }
                break;
            }
            end = lex.Tokens[k - 1].End();
            const QString refText = text.mid(t.Offset, end - t.Offset);
            TExprParseResult parsed = ParseExpression(refText);
            if (!parsed.Expr) {
                Fail(offset + t.Offset, 103,
                     QStringLiteral("Encountered the symbol \"%1\"").arg(refText));
            }
            value = CompileExpr(parsed.Expr.get());
            TCLValue probe;
            if (!BuildPath(parsed.Expr.get(), probe, &refType)) {
                refType = TPlVarType();
                // PKG.V of a stored package: its declared type
                if (const auto *ref = parsed.Expr->As<TColumnRefExpr>(); ref && ref->Parts.size() >= 2) {
                    QStringList names;
                    for (const TIdent &part : ref->Parts) {
                        names << part.Name;
                    }
                    if (const TPlExternalVarPtr v = Names().FindVariable(names); v && v->Type) {
                        refType = *v->Type;
                    }
                }
                // what a method returns (TABLE(self.get_lines()) of a collection of objects)
                if (TPlVarType returned; refType.Kind == TPlTypeKind::tkAny && PathType(parsed.Expr.get(), &returned)) {
                    refType = returned;
                }
            } else if (const auto *ref = parsed.Expr->As<TColumnRefExpr>();
                       refType.Kind == TPlTypeKind::tkAny && ref && ref->Parts.size() == 2) {
                // R.F of a table's %ROWTYPE record, whose fields are read when it runs: a datetime
                // or interval column's type
                int rup = 0;
                const TPlSymbol *rec = Find(ref->Parts[0].Name, &rup);
                const TPlTypeInfo *info = rec && rec->Type.Kind == TPlTypeKind::tkComposite ? rec->Type.Composite.get() : nullptr;
                TOraType column;
                if (info && info->Kind == TPlTypeInfo::ckRecord && !info->RowTypeOf.isEmpty() &&
                    Names().ColumnType(QString(info->RowTypeOf).remove(QLatin1Char('"')).split(QLatin1Char('.')),
                                       ref->Parts[1].Name, column) &&
                    (column.IsTimestamp() || column.IsInterval())) {
                    refType.Kind = TPlTypeKind::tkDate;
                    refType.Code = column.Code;
                }
            }
            i = k - 1;
        } else if (next.IsOp(".") || next.IsOp("(")) {
            continue;
        } else if (selfAttribute) {
            TColumnRefExpr attribute;
            attribute.Offset = offset + t.Offset;
            attribute.Parts.push_back(TIdent{QStringLiteral("SELF"), false, offset + t.Offset, 0});
            attribute.Parts.push_back(TIdent{t.Text, false, offset + t.Offset, t.End() - t.Offset});
            value = CompileExpr(&attribute);
            TCLValue probe;
            if (!BuildPath(&attribute, probe, &refType)) {
                refType = TPlVarType();
            }
        } else {
            auto var = std::make_unique<TCVar>();
            var->Up = up;
            var->Slot = sym->Slot;
            value = std::move(var);
            refType = sym->Type;
        }
        const QString bind = QStringLiteral("PLV%1").arg(++bindNo);
        // INTERVAL and TIMESTAMP values keep their type in the statement: bound as their stored
        // encoding, which SQL reads back at full precision.
        const TOraTypeCode typedCode = refType.Kind == TPlTypeKind::tkDate ? refType.Code : TOraTypeCode::otUnknown;
        QString typedBind;
        switch (typedCode) {
        case TOraTypeCode::otIntervalDS: typedBind = QStringLiteral("CAST(:%1 AS INTERVAL DAY(9) TO SECOND(9))"); break;
        case TOraTypeCode::otIntervalYM: typedBind = QStringLiteral("CAST(:%1 AS INTERVAL YEAR(9) TO MONTH)"); break;
        case TOraTypeCode::otTimestamp: typedBind = QStringLiteral("TO_TIMESTAMP(:%1, 'YYYY-MM-DD HH24:MI:SS.FF9')"); break;
        case TOraTypeCode::otTimestampTZ:
            typedBind = QStringLiteral("TO_TIMESTAMP_TZ(:%1, 'YYYY-MM-DD HH24:MI:SS.FF9 TZH:TZM')");
            break;
        default: break;
        }
        // an object or a REF keeps its type, so that SQL reads its attributes and follows it
        const TPlTypeInfo *objectInfo = refType.Kind == TPlTypeKind::tkComposite ? refType.Composite.get() : nullptr;
        const bool wholeValue = !next.IsOp(".") && !next.IsOp("(");
        QString objectBind;
        if (wholeValue && refType.Code == TOraTypeCode::otRef && !refType.RefTo.isEmpty()) {
            objectBind = QStringLiteral("CAST(:%1 AS REF %2)").arg(QStringLiteral("%1"), refType.RefTo);
        } else if (wholeValue && objectInfo && objectInfo->IsObject && !objectInfo->Owner.isEmpty()) {
            objectBind = QStringLiteral("CAST(:%1 AS \"%2\".\"%3\")").arg(QStringLiteral("%1"), objectInfo->Owner, objectInfo->Name);
        } else if (objectInfo && objectInfo->IsCollection() && !objectInfo->Owner.isEmpty() &&
                   objectInfo->Element.Kind == TPlTypeKind::tkComposite && objectInfo->Element.Composite &&
                   objectInfo->Element.Composite->IsObject && i0 >= 2 &&
                   lex.Tokens[i0 - 1].IsOp("(") && lex.Tokens[i0 - 2].IsWord("TABLE") && lex.Tokens[i + 1].IsOp(")")) {
            // TABLE(v), TABLE(r.f) of a collection of a schema type: its elements' attributes are the
            // columns
            objectBind = QStringLiteral("CAST(:%1 AS \"%2\".\"%3\")").arg(QStringLiteral("%1"), objectInfo->Owner, objectInfo->Name);
        }
        if (!typedBind.isEmpty()) {
            auto text = std::make_unique<TCEncodedText>();
            text->Value = std::move(value);
            value = std::move(text);
        }
        c->Ins.emplace_back(bind, std::move(value));
        // TABLE(v) of a collection of records (a package's or the block's record type, which SQL
        // does not know): the rows of the JSON array the collection is bound as, by field
        if (const QString rows = PlRecordRowsSource(refType, bind);
            !rows.isEmpty() && i0 >= 2 && lex.Tokens[i0 - 1].IsOp("(") && lex.Tokens[i0 - 2].IsWord("TABLE") &&
            lex.Tokens[i + 1].IsOp(")")) {
            cuts.push_back({lex.Tokens[i0 - 2].Offset, lex.Tokens[i + 1].End(), rows});
            continue;
        }
        // A DATE variable keeps its type in the statement (d2 - d1 is a number of days, not
        // text taken for numbers).
        const bool dateVar = !qualified && sym && sym->Type.Kind == TPlTypeKind::tkDate &&
                             sym->Type.Code == TOraTypeCode::otDate && !next.IsOp(".") && !next.IsOp("(");
        // A BLOB variable reaches the statement as its bytes, not as the hexadecimal digits PL/SQL
        // holds it in (DBMS_LOB.GETLENGTH counts bytes).
        const bool blobVar = !qualified && sym && sym->Type.Lob == TPlLob::ltBlob + 1 && !next.IsOp(".") && !next.IsOp("(");
        cuts.push_back({t.Offset, end,
                        dateVar                ? QStringLiteral("CAST(:%1 AS DATE)").arg(bind)
                        : blobVar              ? QStringLiteral("HEXTORAW(:%1)").arg(bind)
                        : !typedBind.isEmpty() ? typedBind.arg(bind)
                        : !objectBind.isEmpty() ? objectBind.arg(bind)
                                               : QLatin1Char(':') + bind});
    }
    const auto build = [&text](std::vector<TCut> all) {
        std::stable_sort(all.begin(), all.end(), [](const TCut &a, const TCut &b) { return a.From < b.From; });
        QString sql;
        int copied = 0;
        for (const TCut &cut : all) {
            if (cut.From < copied) {
                continue;
            }
            sql += text.mid(copied, cut.From - copied) + cut.With;
            copied = cut.To;
        }
        sql += text.mid(copied);
        return sql;
    };
    c->Sql = build(cuts);
    if (lobCut >= 0 || !lobCuts.empty()) {
        // the statement without the ROWID stays for a query the ROWID does not fit (a view)
        c->PlainSql = c->Sql;
        if (lobCut >= 0) {
            cuts[size_t(lobCut)].With = lobWith;
        }
        cuts.insert(cuts.end(), lobCuts.begin(), lobCuts.end());
        c->Sql = build(cuts);
    }
    if (Resolver && (ast || query)) {
        int code = 0;
        QString message;
        if (!Resolver->SqlNamesExist(c->PlainSql.isEmpty() ? c->Sql : c->PlainSql, code, message)) {
            // reported where the statement first names the unknown column
            int at = offset;
            const QString name = message.section(QLatin1Char('"'), -2, -2).section(QLatin1Char('.'), -1);
            for (const TToken &t : lex.Tokens) {
                if (code == 904 && !name.isEmpty() && t.IsIdent() && t.Text.compare(name, Qt::CaseInsensitive) == 0) {
                    at = offset + t.Offset;
                    break;
                }
            }
            throw ECompile{at, code, message, QStringLiteral("ORA")};
        }
    }
    return c;
}

TCStmtPtr TPlCompiler::CompileSqlStatement(const TPlSqlStmt &s)
{
    // a statement written out from a record's fields, compiled in place of the one written
    const auto compileWritten = [&](const QString &text) -> TCStmtPtr {
        TPlSqlStmt written;
        written.Offset = s.Offset;
        written.Text = text;
        TParseResult parsed = ParseStatement(written.Text);
        if (!parsed.Ok()) {
            Fail(s.Offset, 103, parsed.Error ? parsed.Error->Message : QString());
        }
        written.Statement = std::move(parsed.Statement);
        CheckTables(written);
        auto c = std::make_unique<TCSqlStmt>();
        c->Text = CompileSqlText(written.Text, 0, written.Statement.get());
        return c;
    };
    if (s.InsertRecord) {
        // INSERT INTO t VALUES r: VALUES (r.f1, r.f2, ..) with the record's fields in order (a
        // %ROWTYPE record's are the table's columns)
        TCLValue probe;
        TPlVarType type;
        if (!BuildPath(s.InsertRecord.get(), probe, &type)) {
            Fail(s.InsertRecord->Offset, 382, QStringLiteral("expression is of wrong type"));
        }
        const TPlTypeInfo *info = PlCompositeInfo(type);
        if (!info || info->Kind != TPlTypeInfo::ckRecord) {
            Fail(s.InsertRecord->Offset, 382, QStringLiteral("expression is of wrong type"));
        }
        QStringList fields;
        QString columns;  // a %ROWTYPE record's fields go to the columns of their names
        if (info->RowTypeOf.isEmpty() && !info->RowTypeCursor) {
            fields = QStringList(info->FieldNames.begin(), info->FieldNames.end());
        } else {
            const TLexResult lex = LexSql(s.Text);
            QStringList table;
            for (size_t i = 2; i < lex.Tokens.size() && lex.Tokens[i].IsIdent(); i += 2) {
                table << lex.Tokens[i].Text;
                if (!lex.Tokens[i + 1].IsOp(".")) {
                    break;
                }
            }
            fields = Names().StarColumns(table);
            QStringList quoted;
            for (const QString &f : fields) {
                quoted << QStringLiteral("\"%1\"").arg(f);
            }
            columns = QStringLiteral(" (%1)").arg(quoted.join(QStringLiteral(", ")));
        }
        if (fields.isEmpty()) {
            Fail(s.InsertRecord->Offset, 382, QStringLiteral("expression is of wrong type"));
        }
        const QString record = FText.mid(s.InsertRecord->Offset, s.InsertRecord->Length);
        QStringList values;
        for (const QString &f : fields) {
            values << QStringLiteral("%1.\"%2\"").arg(record, f);
        }
        return compileWritten(QStringLiteral("%1%2 VALUES (%3)").arg(s.Text, columns, values.join(QStringLiteral(", "))));
    }
    if (s.UpdateRecord) {
        // UPDATE t SET ROW = r: SET c1 = r.f1, c2 = r.f2, .. with the table's columns in order (a
        // %ROWTYPE record's fields by their names)
        TCLValue probe;
        TPlVarType type;
        const TPlTypeInfo *info = BuildPath(s.UpdateRecord.get(), probe, &type) ? PlCompositeInfo(type) : nullptr;
        if (!info || info->Kind != TPlTypeInfo::ckRecord || info->IsObject) {
            Fail(s.UpdateRecord->Offset, 382, QStringLiteral("expression is of wrong type"));
        }
        const TLexResult lex = LexSql(s.Text);
        QStringList table;
        for (size_t i = 1; i < lex.Tokens.size() && lex.Tokens[i].IsIdent(); i += 2) {
            table << lex.Tokens[i].Text;
            if (!lex.Tokens[i + 1].IsOp(".")) {
                break;
            }
        }
        const QStringList columns = Names().StarColumns(table);
        if (columns.isEmpty()) {
            throw ECompile{s.Offset, 942, QStringLiteral("table or view does not exist"), QStringLiteral("ORA")};
        }
        const bool byName = !info->RowTypeOf.isEmpty() || info->RowTypeCursor;
        if (!byName && info->FieldNames.size() != size_t(columns.size())) {
            throw ECompile{s.UpdateRecord->Offset, info->FieldNames.size() > size_t(columns.size()) ? 913 : 947,
                           info->FieldNames.size() > size_t(columns.size()) ? QStringLiteral("too many values")
                                                                             : QStringLiteral("not enough values"),
                           QStringLiteral("ORA")};
        }
        const QString record = FText.mid(s.UpdateRecord->Offset, s.UpdateRecord->Length);
        QStringList sets;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            sets << QStringLiteral("\"%1\" = %2.\"%3\"")
                        .arg(columns[i], record, byName ? columns[i] : info->FieldNames[size_t(i)]);
        }
        return compileWritten(QStringLiteral("%1 SET %2 %3").arg(s.Text, sets.join(QStringLiteral(", ")), s.Tail));
    }
    CheckTables(s);
    auto c = std::make_unique<TCSqlStmt>();
    c->Text = CompileSqlText(s.Text, s.Offset, s.Statement.get());
    return c;
}

// The query of a cursor declaration. A SQL error in it is the declaration's (the statement is
// ignored and the rest of the unit still compiled); the cursor is then left without a query.
std::unique_ptr<TCSqlText> TPlCompiler::CompileCursorQuery(const TPlDecl &d)
{
    const int from = d.Query->Offset;
    try {
        return CompileSqlText(FText.mid(from, d.Query->End() - from), from, nullptr, d.Query.get());
    } catch (const ECompile &e) {
        if (!Errors || e.Facility != QLatin1String("ORA")) {
            throw;
        }
        Errors->push_back(e);
        Errors->push_back(ECompile{from, 0, QStringLiteral("PL/SQL: SQL Statement ignored"), QString()});
        return nullptr;
    }
}

void TPlCompiler::CompileCursorDecl(const TPlDecl &d, TCBlock &block)
{
    // the body of a package defines the query of a cursor its header declares
    if (d.Query) {
        int up = 0;
        const TPlSymbol *sym = Find(d.Name.Name, &up);
        const TPlTypeInfo *prior = sym && sym->Kind == TPlSymbol::syVar && sym->Type.Kind == TPlTypeKind::tkComposite
                                       ? sym->Type.Composite.get()
                                       : nullptr;
        if (prior && prior->IsCursor() && up == 0 && prior->Cursor && !prior->Cursor->Query) {
            TCCursorDef &pending = *prior->Cursor;
            if (pending.Params.size() != d.Params.size()) {
                Fail(d.Offset, 323, QStringLiteral("subprogram or cursor '%1' is declared in a package specification and must be defined in the package body").arg(d.Name.Name));
            }
            Levels.back().Scopes.emplace_back();
            for (size_t i = 0; i < d.Params.size(); ++i) {
                TPlSymbol &s = Declare(d.Params[i].Name);
                s.Kind = TPlSymbol::syConst;
                s.Slot = pending.Params[i].Slot;
                s.Type = pending.Params[i].Type;
            }
            pending.Query = CompileCursorQuery(d);
            Levels.back().Scopes.pop_back();
            return;
        }
    }
    auto def = std::make_shared<TCCursorDef>();
    def->Name = d.Name.Name;
    Levels.back().Scopes.emplace_back();
    for (const TPlParam &p : d.Params) {
        TCCursorDef::TParam cp;
        cp.Name = p.Name.Name;
        cp.Type = TypeOf(p.Type);
        cp.Slot = NewSlot();
        if (p.Default) {
            cp.Default = CompileExpr(p.Default.get());
        }
        TPlSymbol &s = Declare(p.Name);
        s.Kind = TPlSymbol::syConst;
        s.Slot = cp.Slot;
        s.Type = cp.Type;
        def->Params.push_back(std::move(cp));
    }
    if (d.Query) {
        def->Query = CompileCursorQuery(d);
    } else if (!d.ReturnType) {
        Fail(d.Offset, 103, QStringLiteral("Encountered the symbol \";\" when expecting one of the following:\n\n   is return\n"));
    }
    // else a package header's CURSOR c RETURN t: the body gives the query
    if (d.ReturnType) {
        const TPlVarType rt = TypeOf(*d.ReturnType);
        const TPlTypeInfo *ri = rt.Kind == TPlTypeKind::tkComposite ? rt.Composite.get() : nullptr;
        if (ri && ri->Kind == TPlTypeInfo::ckRecord && ri->RowTypeOf.isEmpty() && !ri->RowTypeCursor && !ri->FieldNames.empty()) {
            def->ReturnRow = rt.Composite;
        }
    }
    Levels.back().Scopes.pop_back();
    auto info = std::make_shared<TPlTypeInfo>();
    info->Kind = TPlTypeInfo::ckCursor;
    info->Name = d.Name.Name;
    info->Cursor = def;
    TPlSymbol &s = Declare(d.Name);
    s.Kind = TPlSymbol::syVar;
    s.Slot = NewSlot();
    s.Type.Kind = TPlTypeKind::tkComposite;
    s.Type.Composite = info;
    DeclareComposite(s.Slot, s.Type, block);
}

TCExprPtr TPlCompiler::CompileCursorAttr(const TIdent &name, const QStringList &qualifiers)
{
    const int pct = int(name.Name.indexOf(QLatin1Char('%')));
    const QString base = name.Name.left(pct);
    const QString attr = name.Name.mid(pct + 1);
    auto a = std::make_unique<TCCursorAttr>();
    if (attr == QLatin1String("FOUND")) {
        a->Attr = TCCursorAttr::caFound;
    } else if (attr == QLatin1String("NOTFOUND")) {
        a->Attr = TCCursorAttr::caNotFound;
    } else if (attr == QLatin1String("ROWCOUNT")) {
        a->Attr = TCCursorAttr::caRowCount;
    } else if (attr == QLatin1String("ISOPEN")) {
        a->Attr = TCCursorAttr::caIsOpen;
    } else {
        Fail(name.Offset, 208,
             QStringLiteral("identifier '%1' is not a legal cursor attribute").arg(attr));
    }
    int up = 0;
    if (!qualifiers.isEmpty()) {
        // a cursor of a stored package
        TPlExternalVarPtr v = Names().FindVariable(QStringList(qualifiers) << base);
        if (!v || !v->CursorHome || !v->Ref) {
            Fail(name.Offset, 201, QStringLiteral("identifier '%1' must be declared").arg((QStringList(qualifiers) << base).join(QLatin1Char('.'))));
        }
        a->Cursor = std::make_unique<TCLValue>();
        a->Cursor->External = v;
        a->Cursor->Type = *v->Type;
        return a;
    }
    const TPlSymbol *s = Find(base, &up);
    if (!s || (s->Kind != TPlSymbol::syVar && s->Kind != TPlSymbol::syConst) || s->Type.Kind != TPlTypeKind::tkComposite ||
        !s->Type.Composite->IsCursor()) {
        Fail(name.Offset, s ? 324 : 201,
             s ? QStringLiteral("cursor attribute may not be applied to non-cursor '%1'").arg(base)
               : QStringLiteral("identifier '%1' must be declared").arg(base));
    }
    a->Cursor = std::make_unique<TCLValue>();
    a->Cursor->Up = up;
    a->Cursor->Slot = s->Slot;
    a->Cursor->Type = s->Type;
    return a;
}

namespace
{

const TPlTypeInfo *PlCursorInfoOf(const TPlSymbol *s)
{
    if (!s || s->Kind != TPlSymbol::syVar || s->Type.Kind != TPlTypeKind::tkComposite) {
        return nullptr;
    }
    return s->Type.Composite->IsCursor() ? s->Type.Composite.get() : nullptr;
}

} // namespace

TCStmtPtr TPlCompiler::CompileOpen(const TPlOpenStmt &st)
{
    const auto *call = st.Cursor->As<TFunctionCallExpr>();
    const auto *ref = st.Cursor->As<TColumnRefExpr>();
    const TIdent *name = call && call->Name.size() == 1 && !call->Object ? &call->Name[0]
                         : ref && ref->Parts.size() == 1                 ? &ref->Parts[0]
                                                                         : nullptr;
    int up = 0;
    const TPlSymbol *s = name ? Find(name->Name, &up) : nullptr;
    const TPlTypeInfo *info = PlCursorInfoOf(s);
    // a cursor of a stored package: PKG.CUR, PKG.CUR(args), SCHEMA.PKG.CUR
    TPlExternalVarPtr external;
    const std::vector<TIdent> *parts = call && !call->Object ? &call->Name : ref ? &ref->Parts : nullptr;
    if (!s && parts && parts->size() >= 2 && parts->size() <= 3 && !Find(parts->front().Name, &up)) {
        QStringList names;
        for (const TIdent &i : *parts) {
            names << i.Name;
        }
        external = Names().FindVariable(names);
        if (external && external->CursorHome && external->Type && external->Type->Composite) {
            info = external->Type->Composite.get();
            name = &parts->back();
        } else {
            external.reset();
        }
    }
    if (!info || info->Kind != TPlTypeInfo::ckCursor) {
        Fail(
            st.Cursor->Offset, name && !s ? 201 : 320,
            name && !s
                ? QStringLiteral("identifier '%1' must be declared").arg(name->Name)
                : QStringLiteral(
                      "the declaration of the type of this expression is incomplete or malformed"));
    }
    auto c = std::make_unique<TCOpenStmt>();
    if (external) {
        c->Cursor.External = external;
    } else {
        c->Cursor.Up = up;
        c->Cursor.Slot = s->Slot;
    }
    c->Cursor.Def = info->Cursor.get();
    const size_t argc = call ? call->Args.size() : 0;
    if (argc > info->Cursor->Params.size()) {
        Fail(st.Cursor->Offset, 306,
             QStringLiteral("wrong number or types of arguments in call to '%1'").arg(name->Name));
    }
    c->Cursor.Args.resize(info->Cursor->Params.size());
    for (size_t i = 0; i < argc; ++i) {
        size_t index = i;
        if (!call->Args[i].Name.IsEmpty()) {
            index = info->Cursor->Params.size();
            for (size_t p = 0; p < info->Cursor->Params.size(); ++p) {
                if (info->Cursor->Params[p].Name == call->Args[i].Name.Name) {
                    index = p;
                }
            }
            if (index == info->Cursor->Params.size()) {
                Fail(call->Args[i].Name.Offset, 306,
                     QStringLiteral("wrong number or types of arguments in call to '%1'")
                         .arg(name->Name));
            }
        }
        c->Cursor.Args[index] = CompileExpr(call->Args[i].Value.get());
    }
    for (size_t p = 0; p < info->Cursor->Params.size(); ++p) {
        if (!c->Cursor.Args[p] && !info->Cursor->Params[p].Default) {
            Fail(st.Cursor->Offset, 306,
                 QStringLiteral("wrong number or types of arguments in call to '%1'")
                     .arg(name->Name));
        }
    }
    return c;
}

TCStmtPtr TPlCompiler::CompileClose(const TPlCloseStmt &st)
{
    auto c = std::make_unique<TCCloseStmt>();
    c->Cursor = CompileTarget(st.Cursor.get(), true);
    return c;
}

TCStmtPtr TPlCompiler::CompileFetch(const TPlFetchStmt &st)
{
    auto c = std::make_unique<TCFetchStmt>();
    c->Cursor = CompileTarget(st.Cursor.get(), true);
    for (const auto &target : st.Into) {
        c->Into.push_back(CompileTarget(target.get()));
    }
    c->Bulk = st.Bulk;
    if (st.Limit) {
        c->Limit = CompileExpr(st.Limit.get());
    }
    return c;
}

TCStmtPtr TPlCompiler::CompileOpenFor(const TPlOpenForStmt &st)
{
    auto c = std::make_unique<TCOpenForStmt>();
    c->Cursor = CompileTarget(st.Cursor.get());
    if (c->Cursor->Bind.isEmpty()) {
        const TPlTypeInfo *info = PlCompositeInfo(c->Cursor->Type);
        if (!info || info->Kind != TPlTypeInfo::ckRefCursor) {
            Fail(st.Cursor->Offset, 382, QStringLiteral("expression is of wrong type"));
        }
    }
    if (st.Query) {
        const int from = st.Query->Offset;
        c->Query = CompileSqlText(FText.mid(from, st.Query->End() - from), from, nullptr, st.Query.get());
    } else {
        c->Dynamic = CompileExpr(st.DynamicSql.get());
        for (const TPlUsingBind &u : st.Using) {
            c->Using.push_back(CompileExpr(u.Value.get()));
        }
    }
    return c;
}

TCStmtPtr TPlCompiler::CompileCursorLoop(const TPlLoopStmt &l, int labelId)
{
    auto c = std::make_unique<TCCursorLoop>();
    c->LabelId = labelId;
    if (l.Query) {
        const int from = l.Query->Offset;
        c->Query = CompileSqlText(FText.mid(from, l.Query->End() - from), from, nullptr, l.Query.get());
    } else {
        TPlOpenStmt open;
        open.Cursor.reset(const_cast<TExprNode *>(l.Cursor.get()));
        struct TRelease {
            TPlOpenStmt &Open;
            ~TRelease() { (void)Open.Cursor.release(); }
        } release{open};
        TCStmtPtr compiled = CompileOpen(open);
        auto *o = static_cast<TCOpenStmt *>(compiled.get());
        c->Explicit = std::make_unique<TCExplicitOpen>(std::move(o->Cursor));
    }
    auto info = std::make_shared<TPlTypeInfo>();
    info->Kind = TPlTypeInfo::ckRecord;
    info->Name = l.Index.Name;
    if (c->Query) {
        info->RowQuery = c->Query->Sql;
    } else {
        const auto *ref = l.Cursor->As<TColumnRefExpr>();
        const auto *call = l.Cursor->As<TFunctionCallExpr>();
        const QString name = ref && ref->Parts.size() == 1 ? ref->Parts[0].Name
                             : call && !call->Object && call->Name.size() == 1 ? call->Name[0].Name
                                                                               : QString();
        int up = 0;
        const TPlSymbol *cursor = name.isEmpty() ? nullptr : Find(name, &up);
        const TPlTypeInfo *def = cursor && cursor->Type.Kind == TPlTypeKind::tkComposite ? cursor->Type.Composite.get() : nullptr;
        if (def && def->Kind == TPlTypeInfo::ckCursor && def->Cursor && def->Cursor->Query) {
            info->RowQuery = def->Cursor->Query->Sql;
        }
    }
    TPlSymbol &r = Declare(l.Index);
    r.Kind = TPlSymbol::syVar;
    r.Slot = NewSlot(l.Index.Name);
    r.Type.Kind = TPlTypeKind::tkComposite;
    r.Type.Composite = info;
    c->RecordSlot = r.Slot;
    c->Body = CompileList(l.Body);
    return c;
}

} // namespace engine
