#include "engine/plsql/PlsqlTriggers.h"

#include <optional>

#include "engine/plsql/ObjectCompare.h"
#include "engine/storage/CatalogGeneration.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/plsql/PlsqlDebug.h"
#include "engine/plsql/PlsqlHost.h"
#include "engine/plsql/PlsqlInterp.h"
#include "engine/plsql/PlsqlPreprocessor.h"
#include "engine/plsql/PlsqlStored.h"
#include "engine/plsql/PlsqlPkgCommon.h"
#include "engine/sql/Ast.h"
#include "engine/sql/Lexer.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <optional>

namespace engine {

namespace {

struct TTgColumn {
    QString Name;
    QString SqliteName;
    bool Virtual = false; // computed from the others: read, never written back
    int Lob = 0;          // 1 CLOB or NCLOB, 2 BLOB: :OLD and :NEW read one out of its row (LobStore.h)
};

// What brv_fire needs of a trigger, as the session compiled it.
struct TTgCompiled {
    QString Stamp;
    QString Owner;
    QString Name;
    std::unique_ptr<TPlsqlProgram> Program;
    QString NewName;
    QString OldName;
    std::vector<TTgColumn> Columns;
    bool BeforeRow = false;
    QStringList UpdateOf;  // UPDATE OF columns; empty: any UPDATE
    int LineShift = 0;  // a line of Program plus this is the line of the trigger's source
};

struct TTgSessionState {
    std::map<long long, std::shared_ptr<TTgCompiled>> Compiled;
    std::map<long long, std::vector<QVariant>> Pending;  // :NEW of the last BEFORE row run
    // the columns each UPDATE running now sets (",A,B,"), innermost last, for UPDATING('col')
    std::vector<QString> UpdateColumns;
    // the event of each DML trigger running now ('I', 'U', 'D') with its UPDATE's columns,
    // innermost last, for the predicates of code the trigger calls
    std::vector<std::pair<char, QString>> DmlEvents;
    // BEFORE INSERT row triggers run by brv_trg_before ahead of the INSERT: how many rows of
    // each trigger its SQLite trigger is to let pass, and the rows they made (unchanged columns
    // empty). Cleared when the outermost DML statement ends.
    std::map<long long, qint64> PreFired;
    std::map<qint64, std::vector<std::optional<QVariant>>> PreRows;
    // BEFORE UPDATE row triggers run by brv_trg_ubefore ahead of the row's UPDATE: how many
    // rows of each trigger its SQLite trigger is to let pass. Each DML statement consumes what
    // it adds; a scope gives back what it found (a failed row leaves nothing behind).
    std::map<long long, qint64> PreFiredUpdate;
    // the handle brv_trg_ubefore gave each row (table id, row id) of the UPDATE running at each
    // statement depth: SQLite may compute an UPDATE .. FROM's new values twice for a row, and
    // the triggers run once
    std::map<int, std::map<std::pair<long long, long long>, qint64>> UpdateRowHandles;
    // statement triggers by OWNER.TABLE + B/A + event, valid for one code generation
    std::map<QString, std::vector<long long>> StatementTriggers;
    quint64 StatementTriggersAt = 0;
    // whether a table has BEFORE INSERT row triggers, by table id, valid for one catalogue and
    // code generation (asked when each INSERT is translated)
    std::map<long long, bool> HasBeforeInsert;
    quint64 HasBeforeInsertCatalog = 0;
    quint64 HasBeforeInsertCode = 0;
    std::map<long long, bool> HasBeforeUpdate;  // likewise for BEFORE UPDATE row triggers
    qint64 NextPreRow = 1;
    int DmlDepth = 0;
    // set while the row an INSERT stored is given what its BEFORE triggers assigned: that
    // UPDATE is no statement of the user's and fires no row triggers
    bool WritingBack = false;
    // DDL and database-event triggers: the events being fired (innermost last, for the event
    // attribute functions), whether one runs now, the client's statements running, whether
    // the session's logon completed (it then fires LOGOFF), and the enabled triggers as of
    // one code generation
    std::vector<TPlsqlSystemEvent> Events;
    int SystemDepth = 0;
    int ClientDepth = 0;
    bool LoggedOn = false;
    struct TSystemTrigger {
        long long Id = 0;
        bool Before = false;
        QStringList Events;  // as TRIGGERING_EVENT lists them ("ERROR" for SERVERERROR)
        bool OnDatabase = false;
        QString Owner;  // the schema of a SCHEMA trigger
    };
    std::vector<TSystemTrigger> SystemTriggers;
    quint64 SystemTriggersAt = 0;
    bool SystemTriggersRead = false;
};

TTgSessionState &TgState(TSessionImpl &s)
{
    TPlsqlSessionState &state = PlsqlStateOf(s);
    if (!state.Triggers) {
        state.Triggers = std::make_shared<TTgSessionState>();
    }
    // get(), not a shared_ptr cast: every DML statement comes here, and a cast copies the
    // pointer (two atomic reference-count changes).
    return *static_cast<TTgSessionState *>(state.Triggers.get());
}

// The trigger body as a block: :NEW.col / :OLD.col become binds NEW__COL / OLD__COL (by the
// REFERENCING names), INSERTING / UPDATING / DELETING binds TRG__INSERTING .., and a WHEN
// condition wraps the body.
QString TgBlockText(const QString &statement, const TPlUnit &unit, const QString &newName, const QString &oldName)
{
    auto rewrite = [&](const QString &text, bool colons) {
        const TLexResult lex = LexSql(text);
        QString out;
        int copied = 0;
        for (size_t i = 0; i < lex.Tokens.size(); ++i) {
            const TToken &t = lex.Tokens[i];
            if (t.Kind == TTokenKind::tkEnd) {
                break;
            }
            const bool ref = colons ? t.Kind == TTokenKind::tkBind : t.Kind == TTokenKind::tkIdentifier;
            if (ref && (t.Text == newName || t.Text == oldName) && i + 2 < lex.Tokens.size() && lex.Tokens[i + 1].IsOp(".") &&
                lex.Tokens[i + 2].IsIdent()) {
                const TToken &col = lex.Tokens[i + 2];
                out += text.mid(copied, t.Offset - copied) + QLatin1Char(':') + t.Text + QStringLiteral("__") + col.Text;
                copied = col.Offset + col.Length;
                i += 2;
                continue;
            }
            if (t.Kind == TTokenKind::tkIdentifier && (i == 0 || !lex.Tokens[i - 1].IsOp(".")) &&
                t.Text == QLatin1String("UPDATING") && i + 3 < lex.Tokens.size() && lex.Tokens[i + 1].IsOp("(") &&
                lex.Tokens[i + 2].Kind == TTokenKind::tkString && lex.Tokens[i + 3].IsOp(")")) {
                // UPDATING('col'): the column is in the SET list of the running UPDATE
                const TToken &col = lex.Tokens[i + 2];
                out += text.mid(copied, t.Offset - copied) +
                       QStringLiteral("(:TRG__UPDATING AND INSTR(:TRG__UPDCOLS, ',' || UPPER(%1) || ',') > 0)")
                           .arg(text.mid(col.Offset, col.Length));
                copied = lex.Tokens[i + 3].Offset + lex.Tokens[i + 3].Length;
                i += 3;
                continue;
            }
            if (t.Kind == TTokenKind::tkIdentifier && (i == 0 || !lex.Tokens[i - 1].IsOp(".")) &&
                (t.Text == QLatin1String("INSERTING") || t.Text == QLatin1String("UPDATING") || t.Text == QLatin1String("DELETING"))) {
                out += text.mid(copied, t.Offset - copied) + QStringLiteral(":TRG__") + t.Text;
                copied = t.Offset + t.Length;
            }
        }
        return out + text.mid(copied);
    };
    QString body = rewrite(statement.mid(unit.Block->Offset), true);
    if (unit.Trigger->When) {
        const QString when = rewrite(statement.mid(unit.Trigger->When->Offset, unit.Trigger->When->Length), false);
        body = QStringLiteral("BEGIN IF %1 THEN\n%2\nEND IF; END;").arg(when, body);
    }
    return body;
}

std::vector<TTgColumn> TgColumns(sqlite3 *db, long long tableId)
{
    std::vector<TTgColumn> out;
    TSqlStmt stmt(db, QStringLiteral("SELECT column_name, sqlite_name, virtual_column, data_type FROM brv_columns WHERE obj_id = ? "
                                     "ORDER BY column_id"));
    stmt.Bind(1, tableId);
    while (stmt.Step()) {
        const QString type = stmt.Text(3);
        const int lob = type == QLatin1String("CLOB") || type == QLatin1String("NCLOB") ? 1 : type == QLatin1String("BLOB") ? 2 : 0;
        out.push_back({stmt.Text(0), stmt.Text(1), stmt.Text(2) == QLatin1String("YES"), lob});
    }
    return out;
}

QString TgSqliteName(sqlite3 *db, long long objId)
{
    return SqlScalar(db, QStringLiteral("SELECT sqlite_name FROM brv_objects WHERE obj_id = ?"), {objId}).toString();
}

void TgRemoveSqlite(sqlite3 *db, long long objId)
{
    for (const char *suffix : {"I", "U", "D", "IF", "UF"}) {
        SqlExec(db, QStringLiteral("DROP TRIGGER IF EXISTS \"brv_trg_%1_%2\"").arg(objId).arg(QLatin1String(suffix)));
    }
}

// The SQLite triggers of one Oracle row trigger.
void TgInstallOne(sqlite3 *db, long long objId)
{
    TgRemoveSqlite(db, objId);
    TSqlStmt stmt(db, QStringLiteral("SELECT table_obj_id, timing, triggering_event, for_each_row, status, update_columns "
                                     "FROM brv_triggers WHERE obj_id = ?"));
    stmt.Bind(1, objId);
    if (!stmt.Step()) {
        return;
    }
    const long long tableId = stmt.Int(0);
    const QString timing = stmt.Text(1);
    const QString events = stmt.Text(2);
    const bool row = stmt.Text(3) == QLatin1String("YES");
    const bool enabled = stmt.Text(4) == QLatin1String("ENABLED");
    const QStringList updateColumns = stmt.Text(5).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QString status = SqlScalar(db, QStringLiteral("SELECT status FROM brv_objects WHERE obj_id = ?"), {objId}).toString();
    // an INVALID trigger (one created with errors among them) is installed too: firing compiles it
    // again, and DML fails with ORA-04098 while it does not compile
    if (!row || !enabled || status.isEmpty()) {
        return;
    }
    const QString table = TgSqliteName(db, tableId);
    const std::vector<TTgColumn> columns = TgColumns(db, tableId);
    const bool view = timing == QLatin1String("INSTEAD OF");
    for (const QString &event : {QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE")}) {
        if (!events.contains(event)) {
            continue;
        }
        const QString code = event.left(1);
        QStringList args{QString::number(objId), SqlText(code)};
        const auto value = [](const QString &row, const TTgColumn &c) {
            const QString sql = row + SqlIdent(c.SqliteName);
            return c.Lob != 0 ? QStringLiteral("ora_lob_value(%1, %2)").arg(sql).arg(c.Lob) : sql;
        };
        for (const TTgColumn &c : columns) {
            args << (event == QLatin1String("INSERT") ? QStringLiteral("NULL") : value(QStringLiteral("OLD."), c));
        }
        for (const TTgColumn &c : columns) {
            args << (event == QLatin1String("DELETE") ? QStringLiteral("NULL") : value(QStringLiteral("NEW."), c));
        }
        QString on = event;
        if (event == QLatin1String("UPDATE") && !updateColumns.isEmpty()) {
            QStringList cols;
            for (const QString &name : updateColumns) {
                for (const TTgColumn &c : columns) {
                    if (c.Name == name) {
                        cols << SqlIdent(c.SqliteName);
                    }
                }
            }
            on += QStringLiteral(" OF ") + cols.join(QStringLiteral(", "));
        }
        SqlExec(db, QStringLiteral("CREATE TRIGGER \"brv_trg_%1_%2\" %3 %4 ON %5 FOR EACH ROW BEGIN SELECT brv_fire(%6); END")
                        .arg(objId)
                        .arg(code, timing, on, SqlIdent(table), args.join(QStringLiteral(", "))));
        if (timing == QLatin1String("BEFORE") && event != QLatin1String("DELETE") && !view) {
            // what the trigger assigned to :NEW goes into the row once it is stored
            QStringList sets;
            for (size_t i = 0; i < columns.size(); ++i) {
                if (columns[i].Virtual) {
                    continue;
                }
                sets << QStringLiteral("%1 = brv_trg_new(%2, %3, %1)").arg(SqlIdent(columns[i].SqliteName)).arg(objId).arg(i);
            }
            // The write-back is no statement of the user's: it fires no row triggers (an UPDATE
            // trigger would otherwise fire twice for the row).
            SqlExec(db, QStringLiteral("CREATE TRIGGER \"brv_trg_%1_%2F\" AFTER %3 ON %4 FOR EACH ROW WHEN brv_trg_changed(%1) "
                                       "BEGIN SELECT brv_trg_quiet(1); UPDATE %4 SET %5 WHERE rowid = NEW.rowid; "
                                       "SELECT brv_trg_quiet(0); END")
                            .arg(objId)
                            .arg(code, on, SqlIdent(table), sets.join(QStringLiteral(", "))));
        }
    }
}

TPlValue TgFromSqlite(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return TPlValue::Int(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return PlValueOfReal(sqlite3_value_double(v));
    case SQLITE_NULL: return TPlValue();
    case SQLITE_BLOB:
        // RAW and BLOB values are their hexadecimal digits in PL/SQL
        return TPlValue::Str(QString::fromLatin1(
            QByteArray::fromRawData(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)).toHex().toUpper()));
    default: {
        const QString text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
        if (text.size() == 19 && text[4] == u'-' && text[10] == u' ' && text[13] == u':') {
            return TPlValue::Date(text);
        }
        return TPlValue::Str(text);
    }
    }
}

// The compiled trigger for this session, made again when the trigger changed.
// ORA-04098 for a trigger that did not compile when it was to fire, named as Oracle names it.
[[noreturn]] void TgInvalid(TSessionImpl &s, long long objId)
{
    TSqlStmt stmt(s.Conn, QStringLiteral("SELECT owner, object_name FROM brv_objects WHERE obj_id = ?"));
    stmt.Bind(1, objId);
    if (!stmt.Step()) {
        throw EEngineError(4098, QStringLiteral("trigger is invalid and failed re-validation"));
    }
    throw EEngineError(4098, QStringLiteral("trigger '%1.%2' is invalid and failed re-validation").arg(stmt.Text(0), stmt.Text(1)));
}

std::shared_ptr<TTgCompiled> TgLoad(TSessionImpl &s, long long objId)
{
    TSqlStmt stmt(s.Conn, QStringLiteral("SELECT o.owner, o.object_name, COALESCE(p.version, 0), t.table_obj_id, t.timing, "
                                         "t.for_each_row, t.referencing_new, t.referencing_old, t.update_columns FROM brv_objects o JOIN brv_triggers t "
                                         "ON t.obj_id = o.obj_id LEFT JOIN brv_plsql p ON p.obj_id = o.obj_id WHERE o.obj_id = ?"));
    stmt.Bind(1, objId);
    if (!stmt.Step()) {
        return nullptr;
    }
    const QString stamp = QString::number(stmt.Int(2));
    TTgSessionState &state = TgState(s);
    auto it = state.Compiled.find(objId);
    if (it != state.Compiled.end() && it->second->Stamp == stamp) {
        return it->second;
    }
    auto c = std::make_shared<TTgCompiled>();
    c->Stamp = stamp;
    c->Owner = stmt.Text(0);
    c->Name = stmt.Text(1);
    c->BeforeRow = stmt.Text(4) == QLatin1String("BEFORE") && stmt.Text(5) == QLatin1String("YES");
    c->NewName = stmt.Text(6);
    c->OldName = stmt.Text(7);
    c->UpdateOf = stmt.Text(8).split(QLatin1Char(','), Qt::SkipEmptyParts);
    c->Columns = TgColumns(s.Conn, stmt.Int(3));
    QString source;
    TSqlStmt src(s.Conn, QStringLiteral("SELECT text FROM brv_source WHERE obj_id = ? ORDER BY line"));
    src.Bind(1, objId);
    while (src.Step()) {
        source += src.Text(0);
    }
    QString statement = QStringLiteral("CREATE ") + source;
    if (PlsqlHasDirectives(statement)) {
        TPlsqlCcContext context;
        context.Owner = c->Owner;
        context.CcFlags = PlsqlUnitCcFlags(s.Conn, objId);
        TPlsqlPreprocessed pp = PlsqlPreprocess(statement, context);
        if (pp.Error) {
            return nullptr;
        }
        statement = pp.Text;
    }
    TPlsqlParseResult parsed = ParsePlsql(statement);
    if (!parsed.Ok() || !parsed.Unit->Trigger) {
        return nullptr;
    }
    QString error;
    c->Program = TPlsqlProgram::Compile(TgBlockText(statement, *parsed.Unit, c->NewName, c->OldName), &error,
                                        PlsqlSessionResolver(s));
    if (!c->Program) {
        return nullptr;
    }
    {
        int baseLine = 1;
        int blockLine = 1;
        int column = 1;
        PlsqlLineColumn(statement, parsed.Unit->UnitOffset, baseLine, column);
        PlsqlLineColumn(statement, parsed.Unit->Block->Offset, blockLine, column);
        c->LineShift = blockLine - baseLine - (parsed.Unit->Trigger->When ? 1 : 0);
    }
    state.Compiled[objId] = c;
    return c;
}

// Runs a trigger; values holds the binds (OLD__X, NEW__X, TRG__..) and receives what it left.
// :OLD and :NEW of a BLOB column are temporary BLOBs in the trigger, so that DBMS_LOB counts
// their bytes; after it they are their hexadecimal digits again, as the row's other values.
void TgBlobsAsLocators(const TTgCompiled &t, std::map<QString, TPlValue> &values, bool locators)
{
    for (const TTgColumn &c : t.Columns) {
        if (c.Lob != 2) {
            continue;
        }
        for (const QString &name : {t.OldName, t.NewName}) {
            const auto it = values.find(name + QStringLiteral("__") + c.Name);
            if (it == values.end() || it->second.Kind != TPlValue::vkString) {
                continue;
            }
            if (!locators) {
                if (PlIsLocator(it->second)) {
                    it->second = PlLobPlain(it->second);
                }
                continue;
            }
            if (!it->second.C) {
                auto lob = std::make_shared<TPlLob>();
                lob->Type = TPlLob::ltBlob;
                lob->Bytes = QByteArray::fromHex(it->second.S.toLatin1());
                it->second.C = std::move(lob);
            }
        }
    }
}

void TgRun(TSessionImpl &s, TTgCompiled &t, std::map<QString, TPlValue> &values)
{
    TgBlobsAsLocators(t, values, true);
    struct TPlainAgain {
        const TTgCompiled &T;
        std::map<QString, TPlValue> &Values;
        ~TPlainAgain() { TgBlobsAsLocators(T, Values, false); }
    } plainAgain{t, values};
    TPlsqlRunContext ctx = PlsqlSessionRunContext(s);
    ctx.Binds = &values;
    TPlsqlDebugRun debugRun(s, ctx, t.Owner + QLatin1Char('.') + t.Name, t.LineShift);
    const auto flag = [&values](const char *name) {
        const auto it = values.find(QLatin1String(name));
        return it != values.end() && it->second.Kind == TPlValue::vkBool && it->second.B;
    };
    const char event = flag("TRG__INSERTING") ? 'I' : flag("TRG__UPDATING") ? 'U' : flag("TRG__DELETING") ? 'D' : 0;
    const auto columns = values.find(QStringLiteral("TRG__UPDCOLS"));
    std::vector<std::pair<char, QString>> &events = TgState(s).DmlEvents;
    events.emplace_back(event, columns != values.end() && columns->second.Kind == TPlValue::vkString ? columns->second.S : QString());
    struct TEventDone {
        std::vector<std::pair<char, QString>> &Events;
        ~TEventDone() { Events.pop_back(); }
    } eventDone{events};
    try {
        t.Program->Run(ctx);
    } catch (const EPlsqlRuntime &e) {
        debugRun.Failed(e.Code);
        QString message = e.Message;
        message.replace(QStringLiteral("ORA-06512: at line "), QStringLiteral("ORA-06512: at \"%1.%2\", line ").arg(t.Owner, t.Name));
        throw EEngineError(TEngineError{e.Code, message + QStringLiteral("\nORA-04088: error during execution of trigger '%1.%2'")
                                                               .arg(t.Owner, t.Name), -1});
    }
}

void TgSetEvent(TSessionImpl &s, std::map<QString, TPlValue> &values, const QString &event)
{
    const TTgSessionState &state = TgState(s);
    values[QStringLiteral("TRG__UPDCOLS")] =
        event == QLatin1String("U") && !state.UpdateColumns.empty() ? TPlValue::Str(state.UpdateColumns.back()) : TPlValue();
    values[QStringLiteral("TRG__INSERTING")] = TPlValue::Bool(event == QLatin1String("I"));
    values[QStringLiteral("TRG__UPDATING")] = TPlValue::Bool(event == QLatin1String("U"));
    values[QStringLiteral("TRG__DELETING")] = TPlValue::Bool(event == QLatin1String("D"));
}

// Whether the running UPDATE fires a trigger with UPDATE OF columns: one of them is in its SET
// list, as the statement names it (the translation may set more columns). Outside a statement's
// UPDATE (a cascade SQLite runs) SQLite's own UPDATE OF test stands.
bool TgStatementUpdates(const TTgSessionState &state, const TTgCompiled &t)
{
    if (t.UpdateOf.isEmpty() || state.UpdateColumns.empty()) {
        return true;
    }
    const QString &columns = state.UpdateColumns.back();
    for (const QString &c : t.UpdateOf) {
        if (columns.contains(QLatin1Char(',') + c + QLatin1Char(','))) {
            return true;
        }
    }
    return false;
}

// brv_fire(trigger id, 'I'|'U'|'D', old values.., new values..)
void TgFire(sqlite3_context *sctx, int argc, sqlite3_value **argv)
{
    auto *s = static_cast<TSessionImpl *>(sqlite3_user_data(sctx));
    const long long id = sqlite3_value_int64(argv[0]);
    const QString event = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[1])));
    try {
        if (TgState(*s).WritingBack) {
            TgState(*s).Pending.erase(id);
            sqlite3_result_null(sctx);
            return;
        }
        if (event == QLatin1String("I")) {
            TTgSessionState &pre = TgState(*s);
            auto fired = pre.PreFired.find(id);
            if (fired != pre.PreFired.end() && fired->second > 0) {
                --fired->second;  // this row's trigger ran before the INSERT (brv_trg_before)
                pre.Pending.erase(id);
                sqlite3_result_null(sctx);
                return;
            }
        }
        if (event == QLatin1String("U")) {
            TTgSessionState &pre = TgState(*s);
            auto fired = pre.PreFiredUpdate.find(id);
            if (fired != pre.PreFiredUpdate.end() && fired->second > 0) {
                --fired->second;  // this row's trigger ran before the UPDATE (brv_trg_ubefore)
                pre.Pending.erase(id);
                sqlite3_result_null(sctx);
                return;
            }
        }
        std::shared_ptr<TTgCompiled> t = TgLoad(*s, id);
        if (!t) {
            TgInvalid(*s, id);
        }
        if (event == QLatin1String("U") && !TgStatementUpdates(TgState(*s), *t)) {
            TgState(*s).Pending.erase(id);
            sqlite3_result_null(sctx);
            return;
        }
        const size_t n = t->Columns.size();
        if (size_t(argc) != 2 + 2 * n) {
            throw EEngineError(4098, QStringLiteral("trigger '%1.%2' is invalid and failed re-validation").arg(t->Owner, t->Name));
        }
        std::map<QString, TPlValue> values;
        TgSetEvent(*s, values, event);
        std::vector<TPlValue> before(n);
        for (size_t i = 0; i < n; ++i) {
            values[t->OldName + QStringLiteral("__") + t->Columns[i].Name] = TgFromSqlite(argv[2 + i]);
            before[i] = TgFromSqlite(argv[2 + n + i]);
            values[t->NewName + QStringLiteral("__") + t->Columns[i].Name] = before[i];
        }
        TgRun(*s, *t, values);
        TTgSessionState &state = TgState(*s);
        state.Pending.erase(id);
        if (t->BeforeRow && event != QLatin1String("D")) {
            std::vector<QVariant> after(n);
            bool changed = false;
            for (size_t i = 0; i < n; ++i) {
                const TPlValue &v = values[t->NewName + QStringLiteral("__") + t->Columns[i].Name];
                changed = changed || v.Kind != before[i].Kind || v.I != before[i].I || v.D != before[i].D || v.S != before[i].S ||
                          v.B != before[i].B;
                after[i] = v.Kind == TPlValue::vkDate ? QVariant(v.S) : v.ToVariant();
            }
            if (changed) {
                state.Pending[id] = std::move(after);
            }
        }
        sqlite3_result_null(sctx);
    } catch (...) {
        const QByteArray msg = CurrentEngineError().Message().toUtf8();  // nothing may unwind through SQLite
        sqlite3_result_error(sctx, msg.constData(), int(msg.size()));
    }
}

void TgQuiet(sqlite3_context *sctx, int, sqlite3_value **argv)
{
    auto *s = static_cast<TSessionImpl *>(sqlite3_user_data(sctx));
    TgState(*s).WritingBack = sqlite3_value_int(argv[0]) != 0;
    sqlite3_result_null(sctx);
}

void TgChanged(sqlite3_context *sctx, int, sqlite3_value **argv)
{
    auto *s = static_cast<TSessionImpl *>(sqlite3_user_data(sctx));
    sqlite3_result_int(sctx, TgState(*s).Pending.count(sqlite3_value_int64(argv[0])) ? 1 : 0);
}

void TgNew(sqlite3_context *sctx, int, sqlite3_value **argv)
{
    auto *s = static_cast<TSessionImpl *>(sqlite3_user_data(sctx));
    const auto &pending = TgState(*s).Pending;
    auto it = pending.find(sqlite3_value_int64(argv[0]));
    const int index = sqlite3_value_int(argv[1]);
    if (it == pending.end() || index < 0 || size_t(index) >= it->second.size()) {
        sqlite3_result_value(sctx, argv[2]);
        return;
    }
    const QVariant &v = it->second[size_t(index)];
    if (!v.isValid() || v.isNull()) {
        sqlite3_result_null(sctx);
    } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
        sqlite3_result_int64(sctx, v.toLongLong());
    } else if (v.typeId() == QMetaType::Double) {
        sqlite3_result_double(sctx, v.toDouble());
    } else if (v.typeId() == QMetaType::Bool) {
        sqlite3_result_int(sctx, v.toBool() ? 1 : 0);
    } else {
        const QByteArray text = v.toString().toUtf8();
        sqlite3_result_text(sctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
}

// The ids of the enabled, valid BEFORE row triggers of a table on an event (INSERT, UPDATE), in
// firing order.
std::vector<long long> TgBeforeRowTriggers(sqlite3 *db, long long tableId, const char *event)
{
    // The triggers drive the join: a schema of many tables and few triggers must not be read
    // object by object on every INSERT.
    TSqlStmt stmt(db, QStringLiteral("SELECT t.obj_id FROM brv_triggers t CROSS JOIN brv_objects o ON o.obj_id = t.obj_id WHERE "
                                     "t.table_obj_id = ? AND t.timing = 'BEFORE' AND t.for_each_row = 'YES' AND "
                                     "instr(t.triggering_event, ?) > 0 AND t.status = 'ENABLED' AND o.status = 'VALID' "
                                     "ORDER BY o.created, o.obj_id"));
    stmt.Bind(1, tableId).Bind(2, event);
    std::vector<long long> ids;
    while (stmt.Step()) {
        ids.push_back(stmt.Int(0));
    }
    return ids;
}

void TgResultVariant(sqlite3_context *sctx, const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        sqlite3_result_null(sctx);
    } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
        sqlite3_result_int64(sctx, v.toLongLong());
    } else if (v.typeId() == QMetaType::Double) {
        sqlite3_result_double(sctx, v.toDouble());
    } else if (v.typeId() == QMetaType::Bool) {
        sqlite3_result_int(sctx, v.toBool() ? 1 : 0);
    } else {
        const QByteArray text = v.toString().toUtf8();
        sqlite3_result_text(sctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
}

// The values BEFORE row triggers assigned to :NEW, by column: a column they left as it was has
// none, so the row keeps what the statement gave it.
std::vector<std::optional<QVariant>> TgAssignedValues(const std::vector<TPlValue> &row,
                                                      const std::vector<TPlValue> &original)
{
    std::vector<std::optional<QVariant>> made(row.size());
    for (size_t i = 0; i < row.size(); ++i) {
        const TPlValue &v = row[i];
        const TPlValue &b = original[i];
        if (v.Kind != b.Kind || v.I != b.I || v.D != b.D || v.S != b.S || v.B != b.B) {
            made[i] = v.Kind == TPlValue::vkDate ? QVariant(v.S) : v.ToVariant();
        }
    }
    return made;
}

// brv_trg_before(table id, the row's values in column order..): runs the table's BEFORE INSERT
// row triggers on the row before it is stored, so that what they assign to :NEW is in the row
// when its constraints are checked; returns the handle brv_trg_value reads the row by.
void TgBefore(sqlite3_context *sctx, int argc, sqlite3_value **argv)
{
    auto *s = static_cast<TSessionImpl *>(sqlite3_user_data(sctx));
    try {
        TTgSessionState &state = TgState(*s);
        const long long tableId = sqlite3_value_int64(argv[0]);
        const size_t n = size_t(argc - 1);
        std::vector<TPlValue> row(n);
        for (size_t i = 0; i < n; ++i) {
            row[i] = TgFromSqlite(argv[1 + i]);
        }
        const std::vector<TPlValue> original = row;
        std::vector<long long> fired;
        for (long long id : TgBeforeRowTriggers(s->Conn, tableId, "INSERT")) {
            std::shared_ptr<TTgCompiled> t = TgLoad(*s, id);
            if (!t) {
                TgInvalid(*s, id);
            }
            if (t->Columns.size() != n) {
                throw EEngineError(4098, QStringLiteral("trigger '%1.%2' is invalid and failed re-validation").arg(t->Owner, t->Name));
            }
            std::map<QString, TPlValue> values;
            TgSetEvent(*s, values, QStringLiteral("I"));
            for (size_t i = 0; i < n; ++i) {
                values[t->OldName + QStringLiteral("__") + t->Columns[i].Name] = TPlValue();
                values[t->NewName + QStringLiteral("__") + t->Columns[i].Name] = row[i];
            }
            TgRun(*s, *t, values);
            for (size_t i = 0; i < n; ++i) {
                row[i] = values[t->NewName + QStringLiteral("__") + t->Columns[i].Name];
            }
            fired.push_back(id);
        }
        std::vector<std::optional<QVariant>> made = TgAssignedValues(row, original);
        for (long long id : fired) {
            ++state.PreFired[id];
        }
        const qint64 handle = state.NextPreRow++;
        state.PreRows[handle] = std::move(made);
        sqlite3_result_int64(sctx, handle);
    } catch (...) {
        const QByteArray msg = CurrentEngineError().Message().toUtf8();  // nothing may unwind through SQLite
        sqlite3_result_error(sctx, msg.constData(), int(msg.size()));
    }
}

// brv_trg_value(handle, column index, value as inserted): the column as the triggers left it.
void TgValue(sqlite3_context *sctx, int, sqlite3_value **argv)
{
    auto *s = static_cast<TSessionImpl *>(sqlite3_user_data(sctx));
    const auto &rows = TgState(*s).PreRows;
    auto it = rows.find(sqlite3_value_int64(argv[0]));
    const int index = sqlite3_value_int(argv[1]);
    if (it == rows.end() || index < 0 || size_t(index) >= it->second.size() || !it->second[size_t(index)]) {
        sqlite3_result_value(sctx, argv[2]);
        return;
    }
    TgResultVariant(sctx, *it->second[size_t(index)]);
}

// brv_trg_ubefore(table id, row id, the row's old values.., its new values.., in column order): runs the
// table's BEFORE UPDATE row triggers on the row before it is written, so that what they assign
// to :NEW is in the row that is stored, that its constraints check and that the AFTER triggers
// see; returns the handle brv_trg_value reads the row by. Triggers whose UPDATE OF columns the
// statement does not set are passed over here and, like the others, by their SQLite trigger.
void TgUpdateBefore(sqlite3_context *sctx, int argc, sqlite3_value **argv)
{
    auto *s = static_cast<TSessionImpl *>(sqlite3_user_data(sctx));
    try {
        TTgSessionState &state = TgState(*s);
        const long long tableId = sqlite3_value_int64(argv[0]);
        const std::pair<long long, long long> rowKey{tableId, sqlite3_value_int64(argv[1])};
        auto &handles = state.UpdateRowHandles[state.DmlDepth];
        if (const auto known = handles.find(rowKey); known != handles.end()) {
            sqlite3_result_int64(sctx, known->second);
            return;
        }
        const size_t n = size_t(argc - 2) / 2;
        std::vector<TPlValue> old(n);
        std::vector<TPlValue> row(n);
        for (size_t i = 0; i < n; ++i) {
            old[i] = TgFromSqlite(argv[2 + i]);
            row[i] = TgFromSqlite(argv[2 + n + i]);
        }
        const std::vector<TPlValue> original = row;
        std::vector<long long> passed;
        for (long long id : TgBeforeRowTriggers(s->Conn, tableId, "UPDATE")) {
            std::shared_ptr<TTgCompiled> t = TgLoad(*s, id);
            if (!t) {
                TgInvalid(*s, id);
            }
            if (t->Columns.size() != n) {
                throw EEngineError(4098, QStringLiteral("trigger '%1.%2' is invalid and failed re-validation").arg(t->Owner, t->Name));
            }
            passed.push_back(id);
            if (!TgStatementUpdates(state, *t)) {
                continue;
            }
            std::map<QString, TPlValue> values;
            TgSetEvent(*s, values, QStringLiteral("U"));
            for (size_t i = 0; i < n; ++i) {
                values[t->OldName + QStringLiteral("__") + t->Columns[i].Name] = old[i];
                values[t->NewName + QStringLiteral("__") + t->Columns[i].Name] = row[i];
            }
            TgRun(*s, *t, values);
            for (size_t i = 0; i < n; ++i) {
                row[i] = values[t->NewName + QStringLiteral("__") + t->Columns[i].Name];
            }
        }
        std::vector<std::optional<QVariant>> made = TgAssignedValues(row, original);
        // every SQLite BEFORE UPDATE trigger of the table fires for the row (the translation
        // sets all its columns): each lets it pass once
        for (long long id : passed) {
            ++state.PreFiredUpdate[id];
        }
        const qint64 handle = state.NextPreRow++;
        state.PreRows[handle] = std::move(made);
        state.UpdateRowHandles[state.DmlDepth][rowKey] = handle;
        sqlite3_result_int64(sctx, handle);
    } catch (...) {
        const QByteArray msg = CurrentEngineError().Message().toUtf8();  // nothing may unwind through SQLite
        sqlite3_result_error(sctx, msg.constData(), int(msg.size()));
    }
}

}  // namespace

namespace {

// Whether the table has BEFORE row triggers of the event, kept per session while the catalogue
// and the stored code stay the same.
bool TgHasBeforeRowTriggers(TSessionImpl &s, long long tableId, bool update)
{
    TTgSessionState &state = TgState(s);
    const quint64 catalog = CatalogGeneration();
    const quint64 code = PlsqlCodeGeneration();
    if (state.HasBeforeInsertCatalog != catalog || state.HasBeforeInsertCode != code) {
        state.HasBeforeInsert.clear();
        state.HasBeforeUpdate.clear();
        state.HasBeforeInsertCatalog = catalog;
        state.HasBeforeInsertCode = code;
    }
    auto &known = update ? state.HasBeforeUpdate : state.HasBeforeInsert;
    const auto it = known.find(tableId);
    if (it != known.end()) {
        return it->second;
    }
    const bool has = !TgBeforeRowTriggers(s.Conn, tableId, update ? "UPDATE" : "INSERT").empty();
    known.emplace(tableId, has);
    return has;
}

// The line and column of a compile error at offset, counted from the unit's first line.
TPlsqlError TgErrorAt(const QString &statement, const TPlUnit &unit, int offset, int number, const QString &text)
{
    TPlsqlError e;
    e.Facility = QStringLiteral("ORA");
    e.Number = number;
    e.Text = text;
    int line = 1;
    int column = 1;
    int baseLine = 1;
    int baseColumn = 1;
    PlsqlLineColumn(statement, unit.UnitOffset, baseLine, baseColumn);
    PlsqlLineColumn(statement, std::max(offset, unit.UnitOffset), line, column);
    e.Line = line - (baseLine - 1);
    e.Column = e.Line == 1 ? column - (baseColumn - 1) : column;
    return e;
}

// Compiles the body of a trigger as a block; its error goes to errors with the trigger's lines.
// Conditional compilation is done first, as when the trigger is loaded to fire: what is left of
// the body is what refers to :NEW and :OLD (the unit's offsets are those of that text, which
// keeps every character where it was).
void TgCompileBody(TSessionImpl &s, long long objId, const QString &owner, const QString &source, const TPlUnit &unit,
                   const QString &newName, const QString &oldName, std::vector<TPlsqlError> &errors)
{
    const TPlTrigger &t = *unit.Trigger;
    QString statement = source;
    if (PlsqlHasDirectives(statement)) {
        TPlsqlCcContext context;
        context.Owner = owner;
        context.CcFlags = PlsqlUnitCcFlags(s.Conn, objId);
        TPlsqlPreprocessed pp = PlsqlPreprocess(statement, context);
        if (!pp.Error) {
            statement = pp.Text;
        }
    }
    QString error;
    const QString block = TgBlockText(statement, unit, newName, oldName);
    if (TPlsqlProgram::Compile(block, &error, PlsqlSessionResolver(s))) {
        return;
    }
    // "ORA-06550: line L, column C:\nPLS-nnnnn: text" of the block, or for SQL's own error
    // "...\nPL/SQL: ORA-nnnnn: text" followed by "...\nPL/SQL: SQL Statement ignored": the body's
    // own lines
    static const QRegularExpression re(
        QStringLiteral("^ORA-06550: line (\\d+), column (\\d+):\\n(?:PL/SQL: )?(PLS|ORA)-(\\d+): ([^\\n]*)"));
    static const QRegularExpression ignored(
        QStringLiteral("\\nORA-06550: line (\\d+), column (\\d+):\\nPL/SQL: SQL Statement ignored"));
    const QRegularExpressionMatch m = re.match(error);
    int baseLine = 1;
    int baseColumn = 1;
    PlsqlLineColumn(statement, unit.UnitOffset, baseLine, baseColumn);
    int blockLine = 1;
    int blockColumn = 1;
    PlsqlLineColumn(statement, unit.Block->Offset, blockLine, blockColumn);
    const int whenLines = t.When ? 1 : 0;
    const auto bodyLine = [&](const QString &blockText) {
        return std::max(1, blockText.toInt() - whenLines + blockLine - baseLine);
    };
    TPlsqlError e;
    e.Facility = m.hasMatch() ? m.captured(3) : QStringLiteral("PLS");
    e.Number = m.hasMatch() ? m.captured(4).toInt() : 103;
    e.Text = m.hasMatch() ? m.captured(5) : error;
    e.Line = m.hasMatch() ? bodyLine(m.captured(1)) : 1;
    e.Column = m.hasMatch() ? m.captured(2).toInt() : 1;
    errors.push_back(e);
    if (const QRegularExpressionMatch i = ignored.match(error); m.hasMatch() && e.Facility == QLatin1String("ORA") && i.hasMatch()) {
        TPlsqlError statementIgnored;
        statementIgnored.Facility.clear();
        statementIgnored.Text = QStringLiteral("PL/SQL: SQL Statement ignored");
        statementIgnored.Line = bodyLine(i.captured(1));
        statementIgnored.Column = i.captured(2).toInt();
        errors.push_back(statementIgnored);
    }
}

bool TgIsDdlEvent(const QString &event)
{
    static const QStringList ddl = {QStringLiteral("ALTER"),   QStringLiteral("ANALYZE"),  QStringLiteral("ASSOCIATE STATISTICS"),
                                    QStringLiteral("AUDIT"),   QStringLiteral("COMMENT"),  QStringLiteral("CREATE"),
                                    QStringLiteral("DISASSOCIATE STATISTICS"), QStringLiteral("DROP"), QStringLiteral("GRANT"),
                                    QStringLiteral("NOAUDIT"), QStringLiteral("RENAME"),   QStringLiteral("REVOKE"),
                                    QStringLiteral("TRUNCATE")};
    return ddl.contains(event);
}

// DESCRIPTION as Oracle keeps it: the header as written, from the trigger's name to its WHEN
// clause or body, and a line end.
QString TgDescription(const QString &statement, const TPlUnit &unit)
{
    const TPlTrigger &t = *unit.Trigger;
    int start = unit.UnitOffset;
    if (statement.mid(start, 7).compare(QLatin1String("TRIGGER"), Qt::CaseInsensitive) == 0) {
        start += 7;
    }
    while (start < statement.size() && statement[start].isSpace()) {
        ++start;
    }
    int end = unit.Block ? unit.Block->Offset : int(statement.size());
    if (t.When) {
        const int when = int(statement.lastIndexOf(QLatin1String("WHEN"), t.When->Offset, Qt::CaseInsensitive));
        if (when >= start) {
            end = when;
        }
    }
    QString text = statement.mid(start, std::max(0, end - start));
    while (!text.isEmpty() && text.back().isSpace()) {
        text.chop(1);
    }
    return text + QLatin1Char('\n');
}

// A DDL or database-event trigger: recorded in brv_triggers with the schema or the database as
// its base object (TABLE_OWNER the schema, SYS for the database; no table).
void TgCompileSystemTrigger(TSessionImpl &s, long long objId, const QString &owner, const QString &name,
                            const QString &statement, const TPlUnit &unit, std::vector<TPlsqlError> &errors)
{
    const TPlTrigger &t = *unit.Trigger;
    SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_triggers WHERE obj_id = %1; DELETE FROM brv_trigger_cols WHERE obj_id = %1").arg(objId));
    TgRemoveSqlite(s.Conn, objId);
    const bool before = t.Timing == TPlTriggerTiming::ttBefore;
    const int at = t.Table.Offset >= 0 ? t.Table.Offset : unit.UnitOffset;
    if (t.Timing == TPlTriggerTiming::ttInsteadOf) {
        errors.push_back(TgErrorAt(statement, unit, at, 30513, QStringLiteral("cannot create system triggers of INSTEAD OF type")));
        return;
    }
    const QString schema = t.OnDatabase ? QStringLiteral("SYS") : t.Table.Schema.IsEmpty() ? owner : t.Table.Schema.Name;
    if (t.OnSchema && !SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_users WHERE name = ?"), {schema}).isValid()) {
        errors.push_back(TgErrorAt(statement, unit, at, 1918, QStringLiteral("user '%1' does not exist").arg(schema)));
        return;
    }
    QStringList events;
    for (const QString &event : t.SystemEvents) {
        if (before && (event == QLatin1String("STARTUP") || event == QLatin1String("SERVERERROR") ||
                       event == QLatin1String("DB_ROLE_CHANGE"))) {
            errors.push_back(TgErrorAt(statement, unit, at, 30500,
                                       QStringLiteral("database open triggers and server error triggers cannot have BEFORE type")));
            return;
        }
        if (!before && event == QLatin1String("SHUTDOWN")) {
            errors.push_back(TgErrorAt(statement, unit, at, 30501, QStringLiteral("instance shutdown triggers cannot have AFTER type")));
            return;
        }
        if (before && event == QLatin1String("LOGON")) {
            errors.push_back(TgErrorAt(statement, unit, at, 30508, QStringLiteral("client logon triggers cannot have BEFORE type")));
            return;
        }
        if (!before && event == QLatin1String("LOGOFF")) {
            errors.push_back(TgErrorAt(statement, unit, at, 30509, QStringLiteral("client logoff triggers cannot have AFTER type")));
            return;
        }
        events << (event == QLatin1String("SERVERERROR") ? QStringLiteral("ERROR") : event);
    }
    TgCompileBody(s, objId, owner, statement, unit, QStringLiteral("NEW"), QStringLiteral("OLD"), errors);
    // TRIGGERING_EVENT as Oracle writes it: the events joined by OR, each followed by a blank
    TSqlStmt ins(s.Conn, QStringLiteral("INSERT INTO brv_triggers(obj_id, owner, trigger_name, table_owner, table_name, table_obj_id, "
                                        "base_object_type, timing, triggering_event, for_each_row, when_clause, referencing_new, "
                                        "referencing_old, status, update_columns, trigger_body, description) VALUES(?, ?, ?, ?, '', 0, ?, ?, ?, "
                                        "'NO', ?, 'NEW', 'OLD', ?, '', ?, ?)"));
    ins.Bind(1, objId).Bind(2, owner).Bind(3, name).Bind(4, schema).Bind(5, t.OnDatabase ? "DATABASE" : "SCHEMA")
        .Bind(6, before ? "BEFORE" : "AFTER").Bind(7, events.join(QStringLiteral(" OR ")) + QLatin1Char(' '))
        .Bind(8, t.When ? QVariant(statement.mid(t.When->Offset, t.When->Length)) : QVariant())
        .Bind(9, t.Enabled ? "ENABLED" : "DISABLED").Bind(10, statement.mid(unit.Block->Offset))
        .Bind(11, TgDescription(statement, unit));
    ins.Run();
    PlsqlCodeChanged();
}

// The enabled, valid DDL and event triggers, read again when stored code changed.
const std::vector<TTgSessionState::TSystemTrigger> &TgSystemTriggers(TSessionImpl &s)
{
    TTgSessionState &state = TgState(s);
    const quint64 generation = PlsqlCodeGeneration();
    if (state.SystemTriggersRead && state.SystemTriggersAt == generation) {
        return state.SystemTriggers;
    }
    state.SystemTriggers.clear();
    TSqlStmt stmt(s.Conn, QStringLiteral("SELECT t.obj_id, t.timing, t.triggering_event, t.base_object_type, t.table_owner FROM "
                                         "brv_triggers t CROSS JOIN brv_objects o ON o.obj_id = t.obj_id WHERE t.base_object_type IN "
                                         "('SCHEMA', 'DATABASE') AND t.status = 'ENABLED' AND o.status = 'VALID' "
                                         "ORDER BY o.created, o.obj_id"));
    while (stmt.Step()) {
        TTgSessionState::TSystemTrigger t;
        t.Id = stmt.Int(0);
        t.Before = stmt.Text(1) == QLatin1String("BEFORE");
        for (const QString &e : stmt.Text(2).split(QStringLiteral(" OR "), Qt::SkipEmptyParts)) {
            t.Events << e.trimmed();
        }
        t.OnDatabase = stmt.Text(3) == QLatin1String("DATABASE");
        t.Owner = stmt.Text(4);
        state.SystemTriggers.push_back(std::move(t));
    }
    state.SystemTriggersAt = generation;
    state.SystemTriggersRead = true;
    return state.SystemTriggers;
}

// The triggers of the session that fire for the event.
std::vector<long long> TgSystemTriggersFor(TSessionImpl &s, const QString &event, bool before)
{
    const QString listed = event == QLatin1String("SERVERERROR") ? QStringLiteral("ERROR") : event;
    const bool ddl = TgIsDdlEvent(event);
    std::vector<long long> ids;
    for (const TTgSessionState::TSystemTrigger &t : TgSystemTriggers(s)) {
        if (t.Before != before || (!t.OnDatabase && t.Owner != s.User)) {
            continue;
        }
        if (t.Events.contains(listed) || (ddl && t.Events.contains(QStringLiteral("DDL")))) {
            ids.push_back(t.Id);
        }
    }
    return ids;
}

// Event attribute functions: what the innermost event being fired says, NULL outside one.
const TPlsqlSystemEvent *TgCurrentEvent(TPlsqlRunContext &ctx)
{
    if (!ctx.Host) {
        return nullptr;
    }
    const TTgSessionState &state = TgState(*ctx.Host);
    return state.Events.empty() ? nullptr : &state.Events.back();
}

TPlValue TgText(const QString &text)
{
    return text.isEmpty() ? TPlValue() : TPlValue::Str(text);
}

}  // namespace

TPlsqlSystemEvent PlsqlDdlEvent(TSessionImpl &s, const TStatementNode &statement)
{
    TPlsqlSystemEvent e;
    auto object = [&](const char *event, const QString &type, const TObjectName &name) {
        e.Event = QString::fromLatin1(event);
        e.ObjType = type;
        e.ObjOwner = name.Schema.IsEmpty() ? s.Schema : name.Schema.Name;
        e.ObjName = name.Name.Name;
    };
    // the type of an object named in the current schema (RENAME, GRANT)
    auto typeOf = [&](const QString &owner, const QString &name) {
        return SqlScalar(s.Conn, QStringLiteral("SELECT object_type FROM brv_objects WHERE owner = ? AND object_name = ? AND "
                                                "object_type NOT IN ('PACKAGE BODY', 'TYPE BODY', 'INDEX', 'TRIGGER') "
                                                "ORDER BY obj_id LIMIT 1"),
                         {owner, name})
            .toString();
    };
    switch (statement.Kind) {
    case TNodeKind::nkCreateTable: object("CREATE", QStringLiteral("TABLE"), statement.As<TCreateTableStmt>()->Name); break;
    case TNodeKind::nkAlterTable: object("ALTER", QStringLiteral("TABLE"), statement.As<TAlterTableStmt>()->Table); break;
    case TNodeKind::nkCreateIndex: object("CREATE", QStringLiteral("INDEX"), statement.As<TCreateIndexStmt>()->Name); break;
    case TNodeKind::nkAlterIndex: object("ALTER", QStringLiteral("INDEX"), statement.As<TAlterIndexStmt>()->Name); break;
    case TNodeKind::nkCreateView: object("CREATE", QStringLiteral("VIEW"), statement.As<TCreateViewStmt>()->Name); break;
    case TNodeKind::nkAlterView: object("ALTER", QStringLiteral("VIEW"), statement.As<TAlterViewStmt>()->Name); break;
    case TNodeKind::nkCreateSequence: object("CREATE", QStringLiteral("SEQUENCE"), statement.As<TCreateSequenceStmt>()->Name); break;
    case TNodeKind::nkAlterSequence: object("ALTER", QStringLiteral("SEQUENCE"), statement.As<TAlterSequenceStmt>()->Name); break;
    case TNodeKind::nkTruncate: object("TRUNCATE", QStringLiteral("TABLE"), statement.As<TTruncateStmt>()->Table); break;
    case TNodeKind::nkCreateSynonym: {
        const auto *c = statement.As<TCreateSynonymStmt>();
        object("CREATE", QStringLiteral("SYNONYM"), c->Name);
        if (c->Public) {
            e.ObjOwner = QStringLiteral("PUBLIC");
        }
        break;
    }
    case TNodeKind::nkDrop: {
        const auto *d = statement.As<TDropStmt>();
        object("DROP", d->ObjectType, d->Name);
        if (d->Public) {
            e.ObjOwner = QStringLiteral("PUBLIC");
        } else if (d->ObjectType == QLatin1String("USER") || d->ObjectType == QLatin1String("ROLE") ||
                   d->ObjectType == QLatin1String("DIRECTORY") || d->ObjectType == QLatin1String("CONTEXT")) {
            e.ObjOwner = d->ObjectType == QLatin1String("DIRECTORY") || d->ObjectType == QLatin1String("CONTEXT")
                             ? QStringLiteral("SYS")
                             : QString();
        }
        break;
    }
    case TNodeKind::nkRename: {
        const auto *r = statement.As<TRenameStmt>();
        e.Event = QStringLiteral("RENAME");
        e.ObjOwner = s.Schema;
        e.ObjName = r->OldName.Name;
        e.ObjType = typeOf(s.Schema, r->OldName.Name);
        break;
    }
    case TNodeKind::nkCreateUser:
    case TNodeKind::nkAlterUser:
        e.Event = QLatin1String(statement.Kind == TNodeKind::nkCreateUser ? "CREATE" : "ALTER");
        e.ObjType = QStringLiteral("USER");
        e.ObjName = static_cast<const TUserStmt &>(statement).Name.Name;
        break;
    case TNodeKind::nkCreateRole:
    case TNodeKind::nkAlterRole:
        e.Event = QLatin1String(statement.Kind == TNodeKind::nkCreateRole ? "CREATE" : "ALTER");
        e.ObjType = QStringLiteral("ROLE");
        e.ObjName = static_cast<const TRoleStmt &>(statement).Name.Name;
        break;
    case TNodeKind::nkCreateDirectory:
        e.Event = QStringLiteral("CREATE");
        e.ObjType = QStringLiteral("DIRECTORY");
        e.ObjOwner = QStringLiteral("SYS");
        e.ObjName = statement.As<TCreateDirectoryStmt>()->Name.Name;
        break;
    case TNodeKind::nkGrant:
    case TNodeKind::nkRevoke: {
        const auto &g = static_cast<const TGrantStmt &>(statement);
        e.Event = QLatin1String(statement.Kind == TNodeKind::nkGrant ? "GRANT" : "REVOKE");
        for (const TIdent &grantee : g.Grantees) {
            e.Grantees << grantee.Name;
        }
        for (const TPrivilege &privilege : g.Privileges) {
            e.Privileges << privilege.Name;
        }
        if (!g.Object.Name.IsEmpty()) {
            e.ObjOwner = g.Object.Schema.IsEmpty() ? s.Schema : g.Object.Schema.Name;
            e.ObjName = g.Object.Name.Name;
            e.ObjType = g.ObjectType.isEmpty() ? typeOf(e.ObjOwner, e.ObjName) : g.ObjectType;
        }
        break;
    }
    case TNodeKind::nkComment: {
        const auto *c = statement.As<TCommentStmt>();
        e.Event = QStringLiteral("COMMENT");
        const bool column = c->Target == TCommentTarget::ctColumn;
        const auto &parts = c->Name.Parts;
        if (c->Target == TCommentTarget::ctEdition) {
            e.ObjType = QStringLiteral("EDITION");
            e.ObjOwner = QStringLiteral("SYS");
            e.ObjName = parts.front().Name;
            break;
        }
        const int table = int(parts.size()) - (column ? 2 : 1);
        if (table >= 0) {
            e.ObjName = parts[size_t(table)].Name;
            e.ObjOwner = table > 0 ? parts[size_t(table - 1)].Name : s.Schema;
            e.ObjType = typeOf(e.ObjOwner, e.ObjName);
        }
        break;
    }
    case TNodeKind::nkAudit: {
        const auto *a = statement.As<TAuditStmt>();
        e.Event = QLatin1String(a->NoAudit ? "NOAUDIT" : "AUDIT");
        if (a->HasObject) {
            e.ObjOwner = a->Directory ? QStringLiteral("SYS") : a->Object.Schema.IsEmpty() ? s.Schema : a->Object.Schema.Name;
            e.ObjName = a->Object.Name.Name;
            e.ObjType = a->Directory ? QStringLiteral("DIRECTORY") : typeOf(e.ObjOwner, e.ObjName);
        }
        break;
    }
    case TNodeKind::nkAnalyze: {
        const auto *a = statement.As<TAnalyzeStmt>();
        object("ANALYZE", a->Object == TAnalyzeObject::aoIndex ? QStringLiteral("INDEX")
                          : a->Object == TAnalyzeObject::aoTable ? QStringLiteral("TABLE")
                                                                  : QStringLiteral("CLUSTER"),
               a->Name);
        break;
    }
    case TNodeKind::nkPlsqlUnit: {
        const auto *u = statement.As<TPlsqlUnitStmt>();
        if (u->UnitType == QLatin1String("BLOCK")) {
            break;
        }
        object("CREATE", u->UnitType, u->Name);
        break;
    }
    default: break;
    }
    return e;
}

bool PlsqlTriggerEventIs(TSessionImpl &session, char event, const QString *column)
{
    const TTgSessionState &state = TgState(session);
    if (state.DmlEvents.empty() || state.DmlEvents.back().first != event) {
        return false;
    }
    if (column == nullptr) {
        return true;
    }
    // UPDATING('col'): the column is in the SET list of the UPDATE (all columns when unknown)
    const QString &set = state.DmlEvents.back().second;
    return set.isEmpty() || set.contains(QLatin1Char(',') + column->trimmed().toUpper() + QLatin1Char(','));
}

bool PlsqlHasSystemTriggers(TSessionImpl &s, const QString &event, bool before)
{
    try {
        return !TgSystemTriggersFor(s, event, before).empty();
    } catch (const EEngineError &) {
        return false;  // a catalogue without triggers
    }
}

void PlsqlFireSystemTriggers(TSessionImpl &s, const TPlsqlSystemEvent &event, bool before, bool commitEach)
{
    TTgSessionState &state = TgState(s);
    if (state.SystemDepth > 0) {
        return;
    }
    const std::vector<long long> ids = TgSystemTriggersFor(s, event.Event, before);
    if (ids.empty()) {
        return;
    }
    struct TScope {
        TTgSessionState &State;
        ~TScope()
        {
            State.Events.pop_back();
            --State.SystemDepth;
        }
    };
    state.Events.push_back(event);
    ++state.SystemDepth;
    TScope scope{state};
    for (long long id : ids) {
        std::shared_ptr<TTgCompiled> t = TgLoad(s, id);
        if (!t) {
            TgInvalid(s, id);
        }
        if (event.ObjType == QLatin1String("TRIGGER") && event.ObjOwner == t->Owner && event.ObjName == t->Name) {
            continue;  // a trigger does not fire for the DDL that makes it
        }
        std::map<QString, TPlValue> values;
        TgSetEvent(s, values, QString());
        TgRun(s, *t, values);
        if (commitEach && s.InTransaction) {
            s.Commit();  // the next trigger may be an autonomous one
        }
    }
}

void PlsqlRunDdlWithTriggers(TSessionImpl &s, const TStatementNode &statement, const std::function<void()> &run,
                             const QString &sqlText)
{
    TPlsqlSystemEvent event;
    bool any = false;
    try {
        any = TgState(s).SystemDepth == 0 && !TgSystemTriggers(s).empty();
    } catch (const EEngineError &) {
    }
    if (any) {
        event = PlsqlDdlEvent(s, statement);
        event.SqlText = sqlText;
    }
    if (event.IsEmpty() || (!PlsqlHasSystemTriggers(s, event.Event, true) && !PlsqlHasSystemTriggers(s, event.Event, false))) {
        run();
        return;
    }
    // DDL commits what is open first; the BEFORE triggers work in the DDL's transaction, so
    // what they did goes with it, and an error they raise leaves nothing behind.
    s.Commit();
    try {
        PlsqlFireSystemTriggers(s, event, true);
    } catch (...) {
        s.Rollback();
        throw;
    }
    auto after = [&] {
        try {
            PlsqlFireSystemTriggers(s, event, false, true);
        } catch (...) {
            s.Rollback();
            throw;
        }
    };
    try {
        run();
    } catch (const EEngineError &e) {
        if (e.Code() == 24344) {
            after();  // the unit was created, with errors
        }
        throw;
    }
    after();
}

TPlsqlClientCall::TPlsqlClientCall(TSessionImpl &session) : FSession(session)
{
    FOutermost = TgState(FSession).ClientDepth++ == 0;
}

TPlsqlClientCall::~TPlsqlClientCall()
{
    --TgState(FSession).ClientDepth;
}

void PlsqlServerError(TSessionImpl &s, const TEngineError &error)
{
    // errors that are no failures of the server's, or too grave to go on
    static const std::vector<int> ignored = {18, 20, 1034, 1403, 1422, 1423, 4030};
    if (std::find(ignored.begin(), ignored.end(), error.Code) != ignored.end() || TgState(s).SystemDepth > 0 ||
        !PlsqlHasSystemTriggers(s, QStringLiteral("SERVERERROR"), false)) {
        return;
    }
    TPlsqlSystemEvent event;
    event.Event = QStringLiteral("SERVERERROR");
    event.ErrorCode = error.Code;
    event.ErrorMessage = error.Message;
    const bool open = s.InTransaction;
    try {
        PlsqlFireSystemTriggers(s, event, false);
        if (!open && s.InTransaction) {
            s.Commit();
        }
    } catch (const EEngineError &) {
        if (!open && s.InTransaction) {
            s.Rollback();
        }
    }
}

namespace {
// set while a database's own session for STARTUP or SHUTDOWN logs on
thread_local bool tgEventSession = false;
}  // namespace

void PlsqlFireDatabaseEvent(const std::shared_ptr<TDatabase> &database, sqlite3 *probe, const QString &event)
{
    const bool before = event == QLatin1String("SHUTDOWN");
    try {
        if (!SqlScalar(probe, QStringLiteral("SELECT 1 FROM brv_triggers WHERE base_object_type = 'DATABASE' AND timing = ? AND "
                                             "instr(triggering_event, ?) > 0 AND status = 'ENABLED' LIMIT 1"),
                       {before ? QStringLiteral("BEFORE") : QStringLiteral("AFTER"), event})
                 .isValid()) {
            return;
        }
    } catch (const EEngineError &) {
        return;  // a catalogue without triggers
    }
    try {
        tgEventSession = true;
        std::unique_ptr<TSession> session = TSession::LogonTrusted(database, QStringLiteral("SYS"));
        tgEventSession = false;
        PlsqlDatabaseEvent(*session->Impl(), event);
    } catch (...) {
        tgEventSession = false;
    }
}

void PlsqlSessionLogon(TSessionImpl &s)
{
    if (tgEventSession) {
        return;
    }
    if (PlsqlHasSystemTriggers(s, QStringLiteral("LOGON"), false)) {
        TPlsqlSystemEvent event;
        event.Event = QStringLiteral("LOGON");
        try {
            PlsqlFireSystemTriggers(s, event, false);
            if (s.InTransaction) {
                s.Commit();
            }
        } catch (const EEngineError &) {
            if (s.InTransaction) {
                s.Rollback();
            }
            // a user who may administer database triggers logs on all the same
            if (!s.HasSystemPrivilege(QStringLiteral("ADMINISTER DATABASE TRIGGER"))) {
                throw;
            }
        }
    }
    TgState(s).LoggedOn = true;
}

void PlsqlSessionLogoff(TSessionImpl &s)
{
    if (!TgState(s).LoggedOn) {
        return;
    }
    TgState(s).LoggedOn = false;
    try {
        if (!PlsqlHasSystemTriggers(s, QStringLiteral("LOGOFF"), true)) {
            return;
        }
        if (s.InTransaction) {
            s.Rollback();  // what the session leaves uncommitted goes, as when it ends
        }
        TPlsqlSystemEvent event;
        event.Event = QStringLiteral("LOGOFF");
        PlsqlFireSystemTriggers(s, event, true);
        if (s.InTransaction) {
            s.Commit();
        }
    } catch (...) {
        if (s.InTransaction) {
            s.Rollback();
        }
    }
}

void PlsqlDatabaseEvent(TSessionImpl &s, const QString &event)
{
    const bool before = event == QLatin1String("SHUTDOWN");
    if (!PlsqlHasSystemTriggers(s, event, before)) {
        return;
    }
    TPlsqlSystemEvent e;
    e.Event = event;
    try {
        PlsqlFireSystemTriggers(s, e, before);
        if (s.InTransaction) {
            s.Commit();
        }
    } catch (const EEngineError &) {
        // Oracle ignores what the triggers of opening and closing a database return
        if (s.InTransaction) {
            s.Rollback();
        }
    }
}

void PlsqlRegisterDbmsStandard()
{
    constexpr const char *kStandard = "DBMS_STANDARD";
    PlsqlDefineBuiltin(kStandard, "SYSEVENT VARCHAR2", [](TPlsqlRunContext &ctx, TPkgArgs &, const TPkgGiven &) {
        const TPlsqlSystemEvent *e = TgCurrentEvent(ctx);
        return e ? TgText(e->Event) : TPlValue();
    });
    PlsqlDefineBuiltin(kStandard, "DICTIONARY_OBJ_OWNER VARCHAR2", [](TPlsqlRunContext &ctx, TPkgArgs &, const TPkgGiven &) {
        const TPlsqlSystemEvent *e = TgCurrentEvent(ctx);
        return e ? TgText(e->ObjOwner) : TPlValue();
    });
    PlsqlDefineBuiltin(kStandard, "DICTIONARY_OBJ_NAME VARCHAR2", [](TPlsqlRunContext &ctx, TPkgArgs &, const TPkgGiven &) {
        const TPlsqlSystemEvent *e = TgCurrentEvent(ctx);
        return e ? TgText(e->ObjName) : TPlValue();
    });
    PlsqlDefineBuiltin(kStandard, "DICTIONARY_OBJ_TYPE VARCHAR2", [](TPlsqlRunContext &ctx, TPkgArgs &, const TPkgGiven &) {
        const TPlsqlSystemEvent *e = TgCurrentEvent(ctx);
        return e ? TgText(e->ObjType) : TPlValue();
    });
    PlsqlDefineBuiltin(kStandard, "LOGIN_USER VARCHAR2", [](TPlsqlRunContext &ctx, TPkgArgs &, const TPkgGiven &) {
        return ctx.Host ? TgText(ctx.Host->User) : TPlValue();
    });
    // SERVER_ERROR(position): the error number at that position of the error stack (1 is the top)
    PlsqlDefineBuiltin(kStandard, "SERVER_ERROR(POSITION BINARY_INTEGER) BINARY_INTEGER",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           const TPlsqlSystemEvent *e = TgCurrentEvent(ctx);
                           if (!e || e->ErrorCode == 0 || PkInt(a[0]).value_or(0) != 1) {
                               return TPlValue::Int(0);
                           }
                           return TPlValue::Int(e->ErrorCode);
                       });
    // SQL_TXT(sql_text OUT ora_name_list_t): the statement in pieces of 64 characters; their number
    PlsqlDefineBuiltin(kStandard, "SQL_TXT(SQL_TEXT OUT ORA_NAME_LIST_T) BINARY_INTEGER",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           const TPlsqlSystemEvent *e = TgCurrentEvent(ctx);
                           auto list = std::make_shared<TPlCollection>();
                           list->Type = PlsqlOraNameListType();
                           const QString text = e ? e->SqlText : QString();
                           qint64 n = 0;
                           for (qsizetype from = 0; from < text.size(); from += 64) {
                               list->Items[++n] = TPlValue::Str(text.mid(from, 64));
                           }
                           list->Size = n;
                           a[0] = TPlValue::Composite(std::move(list));
                           return TPlValue::Int(n);
                       });
    // GRANTEE, REVOKEE and PRIVILEGE_LIST(list OUT ora_name_list_t): the names of a GRANT or
    // REVOKE; their number (0 in another event)
    const auto nameList = [](TPkgArgs &a, const QStringList &names) {
        auto list = std::make_shared<TPlCollection>();
        list->Type = PlsqlOraNameListType();
        qint64 n = 0;
        for (const QString &name : names) {
            list->Items[++n] = TPlValue::Str(name);
        }
        list->Size = n;
        a[0] = TPlValue::Composite(std::move(list));
        return TPlValue::Int(n);
    };
    for (const char *event : {"GRANT", "REVOKE"}) {
        const QString header =
            QStringLiteral("%1(USER_LIST OUT ORA_NAME_LIST_T) BINARY_INTEGER")
                .arg(QLatin1String(qstrcmp(event, "GRANT") == 0 ? "GRANTEE" : "REVOKEE"));
        PlsqlDefineBuiltin(
            kStandard, header.toLatin1().constData(),
            [nameList, event](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                const TPlsqlSystemEvent *e = TgCurrentEvent(ctx);
                const bool match = e && e->Event == QLatin1String(event);
                return nameList(a, match ? e->Grantees : QStringList());
            });
    }
    PlsqlDefineBuiltin(kStandard, "PRIVILEGE_LIST(PRIV_LIST OUT ORA_NAME_LIST_T) BINARY_INTEGER",
                       [nameList](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           const TPlsqlSystemEvent *e = TgCurrentEvent(ctx);
                           const bool match = e && (e->Event == QLatin1String("GRANT") ||
                                                    e->Event == QLatin1String("REVOKE"));
                           return nameList(a, match ? e->Privileges : QStringList());
                       });
    PlsqlDefineBuiltin(kStandard, "IS_SERVERERROR(ERRNO BINARY_INTEGER) BOOLEAN",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           const TPlsqlSystemEvent *e = TgCurrentEvent(ctx);
                           return TPlValue::Bool(e && e->ErrorCode != 0 && PkInt(a[0]).value_or(-1) == e->ErrorCode);
                       });
}

std::vector<TPlExternalSubPtr> PlsqlEventFunction(const QStringList &parts)
{
    // the public synonyms ORA_... (and SYS.ORA_...) of DBMS_STANDARD's event functions
    static const std::map<QString, QString> names = {
        {QStringLiteral("ORA_SYSEVENT"), QStringLiteral("SYSEVENT")},
        {QStringLiteral("ORA_DICT_OBJ_OWNER"), QStringLiteral("DICTIONARY_OBJ_OWNER")},
        {QStringLiteral("ORA_DICT_OBJ_NAME"), QStringLiteral("DICTIONARY_OBJ_NAME")},
        {QStringLiteral("ORA_DICT_OBJ_TYPE"), QStringLiteral("DICTIONARY_OBJ_TYPE")},
        {QStringLiteral("ORA_LOGIN_USER"), QStringLiteral("LOGIN_USER")},
        {QStringLiteral("ORA_SERVER_ERROR"), QStringLiteral("SERVER_ERROR")},
        {QStringLiteral("ORA_IS_SERVERERROR"), QStringLiteral("IS_SERVERERROR")},
        {QStringLiteral("ORA_SQL_TXT"), QStringLiteral("SQL_TXT")},
        {QStringLiteral("ORA_GRANTEE"), QStringLiteral("GRANTEE")},
        {QStringLiteral("ORA_REVOKEE"), QStringLiteral("REVOKEE")},
        {QStringLiteral("ORA_PRIVILEGE_LIST"), QStringLiteral("PRIVILEGE_LIST")}};
    if (parts.isEmpty() || parts.size() > 2 || (parts.size() == 2 && parts.front() != QLatin1String("SYS"))) {
        return {};
    }
    const auto it = names.find(parts.back());
    if (it == names.end()) {
        return {};
    }
    return PlsqlFindBuiltin({QStringLiteral("DBMS_STANDARD"), it->second});
}

bool PlsqlHasBeforeInsertRowTriggers(TSessionImpl &s, long long tableId)
{
    return TgHasBeforeRowTriggers(s, tableId, false);
}

bool PlsqlHasBeforeUpdateRowTriggers(TSessionImpl &s, long long tableId)
{
    return TgHasBeforeRowTriggers(s, tableId, true);
}

void PlsqlCompileTrigger(TSessionImpl &s, long long objId, const QString &owner, const QString &name, const QString &statement,
                         const TPlUnit &unit, std::vector<TPlsqlError> &errors)
{
    Q_UNUSED(name);
    const TPlTrigger &t = *unit.Trigger;
    if (t.IsSystem()) {
        TgCompileSystemTrigger(s, objId, owner, name, statement, unit, errors);
        return;
    }
    const QString tableOwner = t.Table.Schema.IsEmpty() ? owner : t.Table.Schema.Name;
    const QString table = t.Table.Name.Name;
    TSqlStmt find(s.Conn, QStringLiteral("SELECT obj_id, object_type FROM brv_objects WHERE owner = ? AND object_name = ? AND "
                                         "object_type IN ('TABLE', 'VIEW')"));
    find.Bind(1, tableOwner).Bind(2, table);
    auto fail = [&](int offset, int number, const QString &facility, const QString &text) {
        TPlsqlError e = TgErrorAt(statement, unit, offset, number, text);
        e.Facility = facility;
        errors.push_back(e);
    };
    // Compiled again (a change it depends on, ALTER TRIGGER .. COMPILE), a trigger keeps the
    // status ALTER TRIGGER gave it; a new definition takes its own ENABLE / DISABLE.
    const QVariant kept = SqlScalar(s.Conn, QStringLiteral("SELECT status FROM brv_triggers WHERE obj_id = ?"), {objId});
    const bool enabled = kept.isValid() ? kept.toString() == QLatin1String("ENABLED") : t.Enabled;
    SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_triggers WHERE obj_id = %1; DELETE FROM brv_trigger_cols WHERE obj_id = %1").arg(objId));
    TgRemoveSqlite(s.Conn, objId);
    if (!find.Step()) {
        fail(t.Table.Offset, 942, QStringLiteral("ORA"), QStringLiteral("table or view does not exist"));
        return;
    }
    const long long tableId = find.Int(0);
    const QString baseType = find.Text(1);
    const bool insteadOf = t.Timing == TPlTriggerTiming::ttInsteadOf;
    if (insteadOf != (baseType == QLatin1String("VIEW"))) {
        fail(t.Table.Offset, insteadOf ? 25002 : 25001, QStringLiteral("ORA"),
             insteadOf ? QStringLiteral("cannot create INSTEAD OF triggers on tables")
                       : QStringLiteral("cannot create this trigger type on views"));
        return;
    }
    QStringList events;
    if (t.OnInsert) {
        events << QStringLiteral("INSERT");
    }
    if (t.OnUpdate) {
        events << QStringLiteral("UPDATE");
    }
    if (t.OnDelete) {
        events << QStringLiteral("DELETE");
    }
    const QString timing = t.Timing == TPlTriggerTiming::ttBefore  ? QStringLiteral("BEFORE")
                           : t.Timing == TPlTriggerTiming::ttAfter ? QStringLiteral("AFTER")
                                                                   : QStringLiteral("INSTEAD OF");
    const bool row = t.ForEachRow || insteadOf;
    const QString newName = t.NewName.IsEmpty() ? QStringLiteral("NEW") : t.NewName.Name;
    const QString oldName = t.OldName.IsEmpty() ? QStringLiteral("OLD") : t.OldName.Name;
    QStringList updateColumns;
    for (const TIdent &c : t.UpdateColumns) {
        if (!SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_columns WHERE obj_id = ? AND column_name = ?"), {tableId, c.Name})
                 .isValid()) {
            fail(c.Offset, 904, QStringLiteral("ORA"), QStringLiteral("\"%1\": invalid identifier").arg(c.Name));
            return;
        }
        updateColumns << c.Name;
    }
    TgCompileBody(s, objId, owner, statement, unit, newName, oldName, errors);
    TSqlStmt ins(s.Conn, QStringLiteral("INSERT INTO brv_triggers(obj_id, owner, trigger_name, table_owner, table_name, table_obj_id, "
                                        "base_object_type, timing, triggering_event, for_each_row, when_clause, referencing_new, "
                                        "referencing_old, status, update_columns, trigger_body, description) VALUES(?, ?, ?, ?, ?, ?, ?, ?, "
                                        "?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    ins.Bind(1, objId).Bind(2, owner).Bind(3, name).Bind(4, tableOwner).Bind(5, table).Bind(6, tableId).Bind(7, baseType)
        .Bind(8, timing).Bind(9, events.join(QStringLiteral(" OR "))).Bind(10, row ? "YES" : "NO")
        .Bind(11, t.When ? QVariant(statement.mid(t.When->Offset, t.When->Length)) : QVariant()).Bind(12, newName)
        .Bind(13, oldName).Bind(14, enabled ? "ENABLED" : "DISABLED").Bind(15, updateColumns.join(QLatin1Char(',')))
        .Bind(16, statement.mid(unit.Block->Offset)).Bind(17, TgDescription(statement, unit));
    ins.Run();
    TSqlStmt col(s.Conn, QStringLiteral("INSERT INTO brv_trigger_cols(obj_id, column_name) VALUES(?, ?)"));
    for (const QString &c : updateColumns) {
        col.Bind(1, objId).Bind(2, c);
        col.Run();
        col.Reset();
    }
}

void PlsqlInstallTriggers(TSessionImpl &s, long long tableObjId)
{
    TSqlStmt stmt(s.Conn, QStringLiteral("SELECT obj_id FROM brv_triggers WHERE table_obj_id = ?"));
    stmt.Bind(1, tableObjId);
    std::vector<long long> ids;
    while (stmt.Step()) {
        ids.push_back(stmt.Int(0));
    }
    for (long long id : ids) {
        TgInstallOne(s.Conn, id);
    }
}

void PlsqlDropTrigger(TSessionImpl &s, long long objId)
{
    TgRemoveSqlite(s.Conn, objId);
    SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_triggers WHERE obj_id = %1; DELETE FROM brv_trigger_cols WHERE obj_id = %1").arg(objId));
    PlsqlCodeChanged();
}

void PlsqlEnableTrigger(TSessionImpl &s, long long objId, bool enable)
{
    SqlExec(s.Conn, QStringLiteral("UPDATE brv_triggers SET status = '%1' WHERE obj_id = %2")
                        .arg(enable ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"))
                        .arg(objId));
    TgInstallOne(s.Conn, objId);
    PlsqlCodeChanged();
}

void PlsqlFireStatementTriggers(TSessionImpl &s, const TStatementNode &statement, bool before, TPlsqlStatementTriggers *cache)
{
    // A prepared statement that met no trigger for this code generation costs one comparison.
    const quint64 now = PlsqlCodeGeneration();
    if (cache && cache->At == now && (before ? cache->NoBefore : cache->NoAfter)) {
        return;
    }
    const TTableRef *ref = nullptr;
    QString event;
    switch (statement.Kind) {
    case TNodeKind::nkInsert: ref = statement.As<TInsertStmt>()->Table.get(); event = QStringLiteral("INSERT"); break;
    case TNodeKind::nkUpdate: ref = statement.As<TUpdateStmt>()->Table.get(); event = QStringLiteral("UPDATE"); break;
    case TNodeKind::nkDelete: ref = statement.As<TDeleteStmt>()->Table.get(); event = QStringLiteral("DELETE"); break;
    default: return;
    }
    const auto *name = ref ? ref->As<TTableNameRef>() : nullptr;
    if (!name) {
        return;
    }
    const QString owner = name->Name.Schema.IsEmpty() ? s.Schema : name->Name.Schema.Name;
    // Most statements meet no statement trigger: what a table has is kept until stored code
    // or a trigger changes (the code generation).
    TTgSessionState &state = TgState(s);
    const quint64 generation = PlsqlCodeGeneration();
    if (state.StatementTriggersAt != generation) {
        state.StatementTriggers.clear();
        state.StatementTriggersAt = generation;
    }
    const QString key = owner + QLatin1Char('.') + name->Name.Name.Name + QLatin1Char(before ? 'B' : 'A') + event;
    auto cached = state.StatementTriggers.find(key);
    if (cached == state.StatementTriggers.end()) {
        TSqlStmt stmt(s.Conn, QStringLiteral("SELECT t.obj_id FROM brv_triggers t CROSS JOIN brv_objects o ON o.obj_id = t.obj_id WHERE "
                                             "t.table_owner = ? AND t.table_name = ? AND t.for_each_row = 'NO' AND t.timing = ? AND "
                                             "instr(t.triggering_event, ?) > 0 AND t.status = 'ENABLED' "
                                             "ORDER BY o.created, o.obj_id"));
        // an INVALID one too: firing compiles it again, and the statement fails with ORA-04098
        // while it does not compile
        stmt.Bind(1, owner).Bind(2, name->Name.Name.Name).Bind(3, before ? "BEFORE" : "AFTER").Bind(4, event);
        std::vector<long long> found;
        while (stmt.Step()) {
            found.push_back(stmt.Int(0));
        }
        cached = state.StatementTriggers.emplace(key, std::move(found)).first;
    }
    const std::vector<long long> ids = cached->second;
    if (cache) {
        if (cache->At != now) {
            cache->At = now;
            cache->NoBefore = false;
            cache->NoAfter = false;
        }
        (before ? cache->NoBefore : cache->NoAfter) = ids.empty();
    }
    for (long long id : ids) {
        std::shared_ptr<TTgCompiled> t = TgLoad(s, id);
        if (!t) {
            TgInvalid(s, id);
        }
        std::map<QString, TPlValue> values;
        TgSetEvent(s, values, event.left(1));
        TgRun(s, *t, values);
    }
}

TPlsqlUpdateScope::TPlsqlUpdateScope(TSessionImpl &session, const TStatementNode &statement) : FSession(session)
{
    TTgSessionState &state = TgState(FSession);
    ++state.DmlDepth;
    if (!state.PreFiredUpdate.empty()) {
        FPreFiredUpdate = std::make_shared<std::map<long long, qint64>>(state.PreFiredUpdate);
    }
    const std::vector<TSetClause> *sets = nullptr;
    if (const auto *update = statement.As<TUpdateStmt>()) {
        sets = &update->Sets;
    } else if (const auto *merge = statement.As<TMergeStmt>(); merge && merge->WhenMatched) {
        sets = &merge->WhenMatched->Sets;
    }
    if (!sets) {
        return;
    }
    QString columns = QStringLiteral(",");
    for (const TSetClause &set : *sets) {
        for (const TQualifiedName &c : set.Columns) {
            columns += c.Last().Name + QLatin1Char(',');
        }
    }
    TgState(FSession).UpdateColumns.push_back(columns);
    FPushed = true;
}

TPlsqlUpdateScope::~TPlsqlUpdateScope()
{
    TTgSessionState &state = TgState(FSession);
    if (FPushed) {
        state.UpdateColumns.pop_back();
    }
    // the rows this statement ran BEFORE UPDATE triggers for are behind it (or failed)
    state.UpdateRowHandles.erase(state.DmlDepth);
    if (FPreFiredUpdate) {
        state.PreFiredUpdate = std::move(*FPreFiredUpdate);
    } else {
        state.PreFiredUpdate.clear();
    }
    if (--state.DmlDepth == 0) {
        state.WritingBack = false;  // a write-back that failed did not get to the end
        state.PreFired.clear();
        state.PreRows.clear();
    }
}

void PlsqlRegisterSessionFunctions(TSessionImpl &s)
{
    sqlite3_create_function_v2(s.Conn, "brv_fire", -1, SQLITE_UTF8, &s, TgFire, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(s.Conn, "brv_trg_changed", 1, SQLITE_UTF8, &s, TgChanged, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(s.Conn, "brv_trg_quiet", 1, SQLITE_UTF8, &s, TgQuiet, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(s.Conn, "brv_trg_new", 3, SQLITE_UTF8, &s, TgNew, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(s.Conn, "brv_trg_before", -1, SQLITE_UTF8, &s, TgBefore, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(s.Conn, "brv_trg_value", 3, SQLITE_UTF8, &s, TgValue, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(s.Conn, "brv_trg_ubefore", -1, SQLITE_UTF8, &s, TgUpdateBefore, nullptr, nullptr, nullptr);
    PlsqlRegisterSqlCall(s);
    RegisterObjectCollations(s);
}

void PlsqlInstallTrigger(TSessionImpl &s, long long objId)
{
    TgInstallOne(s.Conn, objId);
}

void PlsqlTableChanged(TSessionImpl &s, const QString &owner, const QString &table)
{
    PlsqlCodeChanged();
    // triggers whose table or view is gone go with it
    TSqlStmt gone(s.Conn, QStringLiteral("SELECT t.obj_id FROM brv_triggers t WHERE t.table_owner = ? AND t.table_name = ? AND "
                                         "NOT EXISTS (SELECT 1 FROM brv_objects o WHERE o.obj_id = t.table_obj_id AND o.object_name = "
                                         "t.table_name AND NOT EXISTS (SELECT 1 FROM brv_tables b WHERE b.obj_id = o.obj_id AND "
                                         "b.dropped = 'YES'))"));
    gone.Bind(1, owner).Bind(2, table);
    std::vector<long long> ids;
    while (gone.Step()) {
        ids.push_back(gone.Int(0));
    }
    for (long long id : ids) {
        PlsqlDropTrigger(s, id);
        SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_source WHERE obj_id = %1; DELETE FROM brv_errors WHERE obj_id = %1; "
                                       "DELETE FROM brv_dependencies WHERE obj_id = %1; DELETE FROM brv_plsql WHERE obj_id = %1; "
                                       "DELETE FROM brv_objects WHERE obj_id = %1")
                            .arg(id));
    }
    // a rebuilt table lost its SQLite triggers
    const QVariant tableId = SqlScalar(s.Conn, QStringLiteral("SELECT obj_id FROM brv_objects WHERE owner = ? AND object_name = ? AND "
                                                              "object_type IN ('TABLE', 'VIEW')"),
                                       {owner, table});
    if (tableId.isValid()) {
        SqlExec(s.Conn, QStringLiteral("UPDATE brv_triggers SET table_obj_id = %1 WHERE table_owner = %2 AND table_name = %3")
                            .arg(tableId.toLongLong())
                            .arg(SqlText(owner), SqlText(table)));
        PlsqlInstallTriggers(s, tableId.toLongLong());
    }
}

}  // namespace engine
