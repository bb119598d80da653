#include "engine/ddl/Security.h"
#include "engine/Engine.h"

#include "engine/storage/Catalog.h"
#include "engine/session/AlterSystem.h"
#include "engine/session/DatabaseImpl.h"
#include "engine/ddl/Ddl.h"
#include "engine/translate/Views.h"
#include "engine/session/Deferred.h"
#include "engine/translate/Explain.h"
#include "engine/exec/LiteralStatements.h"
#include "engine/exec/ErrorLog.h"
#include "engine/storage/LobStore.h"
#include "engine/storage/PartitionCatalog.h"
#include "engine/types/OraError.h"
#include "engine/exec/QueryCache.h"
#include "engine/session/SessionImpl.h"
#include "engine/session/SessionCall.h"
#include "engine/session/RedoCapture.h"
#include "engine/sql/SqlText.h"
#include "engine/StoredLob.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/dyn/DynamicViews.h"
#include "engine/functions/StoreCoercion.h"
#include "engine/plsql/PlsqlBuiltins.h"
#include "engine/plsql/PlsqlHost.h"
#include "engine/plsql/PlsqlPreprocessor.h"
#include "engine/plsql/PlsqlScope.h"
#include "engine/plsql/PlsqlStored.h"
#include "engine/plsql/PlsqlTriggers.h"
#include "engine/translate/Translator.h"
#include "engine/sql/Parser.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include <sqlite3.h>

namespace engine {

// The milliseconds since 1970-01-01 (UTC wall clock) of a stored DATE text; false as for
// StoredDateFields.
bool StoredDateMSecs(const char *text, int size, qint64 *msecs);

namespace {

// A value read or a statement's close between calls, under the session's call lock. Inside a
// client's hold (or a call) the lock stays taken and the hold's end looks at a kill; otherwise a
// kill that found the lock taken during the step is acted on once it is let go.
class TSessionStep {
public:
    TSessionStep(TSessionImpl &session, TSessionCallState &state) : FSession(session), FState(state)
    {
        FState.Lock.lock();
    }
    ~TSessionStep()
    {
        const bool sessionLives = !FState.Ended; // read under the lock: a statement may outlive its session
        FState.Lock.unlock();
        if (!FState.Lock.HeldHere()) {
            SessionStepEnded(FSession, FState, sessionLives);
        }
    }
    TSessionStep(const TSessionStep &) = delete;
    TSessionStep &operator=(const TSessionStep &) = delete;

private:
    TSessionImpl &FSession;
    TSessionCallState &FState;
};

} // namespace

// The translation of one shape of literal INSERT, reused for every statement of that shape.
struct TLiteralInsertForm {
    quint64 Catalog = 0;
    quint64 Code = 0;
    quint64 Privileges = 0;
    QString ParamShape;                   // the translation's parameter form
    std::vector<TLiteralSource> Sources;  // where each of its parameters takes its value
    // The parameter form with its constants written back as literals, kept prepared: only what
    // changes from statement to statement (the literals, the offsets) is bound.
    QString ValueShape;
    size_t ValueShapeHash = 0;            // its hash for the connection's kept statements
    std::vector<size_t> ValueSources;     // the Sources of its parameters ?1, ?2, .. in order
    // The value shape with each store conversion of a parameter, ora_store(?n, <type>,
    // '<column>'), written as ?n: the conversion of those values runs before they are bound
    // (StoreFast, the code ora_store runs first). A statement with a value that conversion
    // leaves to the general one (which raises the errors) runs the value shape instead.
    QString StoredShape;
    size_t StoredShapeHash = 0;
    std::vector<TOraType> StoredTypes;          // by parameter of the value shape
    // The parameter's store conversion runs here: 1 for its value, 2 for the number its text
    // gives (ora_store(ora_num(?n), ..), a decimal literal)
    std::vector<unsigned char> StoredConverted;
    TTranslation Tr;
    int CommandCode = 0;
    std::shared_ptr<const TStatementNode> Ast; // the probe's: the table and columns, no values
    // Without Ast: a shape seen once (its form is made when it comes again), or whose
    // translation depends on its values.
    bool Probed = false;
    // What every statement of the form met of the table's statement triggers: a script of
    // INSERTs into a table without any looks them up once.
    mutable TPlsqlStatementTriggers StatementTriggers;
    mutable long long WrittenTable = -1; // the table its statements write, for the TM locks
};

class TStatementImpl {
public:
    // RawValue's content of the LOBs out of their row, by column
    mutable std::map<int, QByteArray> LobCells;
    // While LOB columns are left unread (DeferStoredLobs): the statement as prepared, in place of
    // which Stmts.front() runs the query reading only those columns' form.
    sqlite3_stmt *WholeStmt = nullptr;
    std::vector<int> DeferredLobs;
    void RestoreWhole()
    {
        if (WholeStmt != nullptr) {
            sqlite3_finalize(Stmts.front());
            Stmts.front() = WholeStmt;
            WholeStmt = nullptr;
            DeferredLobs.clear();
        }
    }
    ~TStatementImpl()
    {
        RestoreWhole();
        for (sqlite3_stmt *s : FallbackStmts) {
            sqlite3_finalize(s);
        }
        if (!LiteralShape.isEmpty()) {
            // The session may be gone: its connection then keeps nothing and Give finalizes.
            for (sqlite3_stmt *s : Stmts) {
                SqlGiveKept(LiteralConn, LiteralShape, LiteralShapeHash, s);
            }
            return;
        }
        if (const auto cache = Cache.lock()) {
            cache->Give(CacheKey, Tr, CommandCode, Stmts);
            return;
        }
        for (sqlite3_stmt *s : Stmts) {
            sqlite3_finalize(s);
        }
    }

    TSessionImpl *Session = nullptr; // not owned
    std::shared_ptr<TSessionCallState> CallState; // the session's call lock, also once it is gone
    QString Sql;
    TStatementPtr Ast;
    std::shared_ptr<const TLiteralInsertForm> Form; // a literal INSERT run through its shape's form
    const TStatementNode &Node() const { return Ast ? *Ast : *Form->Ast; }
    int CommandCode = 0;
    bool Query = false;
    bool Translated = false;
    TTranslation Tr;
    std::vector<sqlite3_stmt *> Stmts;
    QStringList BindNames;
    std::vector<TBindValue> Binds;
    std::vector<unsigned char> BindSet; // bytes, not bits: read and written on every execute
    // The bind holds a plain value: no type, size, direction or array was given with it, so
    // binding the next value needs no new TBindValue.
    std::vector<unsigned char> BindPlain;
    long long Rows = 0;
    bool Active = false;
    bool HasRow = false;
    TDynStatement Dyn; // open cursor, shared pool and call figures of the V$ views
    TSqlTraceCursor Trace; // its lines in the session's SQL trace file
    TLongOpCursor LongOp;  // its progress in V$SESSION_LONGOPS
    std::vector<std::shared_ptr<TStatement>> ImplicitResults; // DBMS_SQL.RETURN_RESULT, not yet taken
    bool PlsqlAlter = false;  // ALTER PROCEDURE/PACKAGE/.. COMPILE
    TPlsqlStatementTriggers StatementTriggers;  // none on the table: nothing to look up per run
    // A query whose translation and statements go back to the session's cache when done.
    std::weak_ptr<TQueryCache> Cache;
    TQueryCache::TKey CacheKey;

    // Binds stored straight into a column (Tr.StoreTargets), converted once per run.
    struct TStoreSlot {
        TSqlCell Cell;
        QByteArray Bytes; // the cell's text or blob
        bool Converted = false;
    };
    std::vector<TStoreSlot> StoreSlots;
    std::vector<sqlite3_stmt *> FallbackStmts; // Tr.StoreFallbackSql, prepared when first needed
    bool UseFallback = false;
    // An INSERT .. VALUES of literals runs its translation with each literal as a parameter
    // (LiteralShape, kept prepared on the connection), bound to the literal's value.
    QString LiteralShape;
    size_t LiteralShapeHash = 0;
    sqlite3 *LiteralConn = nullptr; // the connection that keeps it
    std::vector<TSqlCell> LiteralCells;
    QByteArray LiteralText; // the text of the string literals the cells point into
    // A query run through the parameter form of its shape: the values of its literals, bound
    // after its binds.
    std::vector<TSqlCell> QueryLiteralCells;
    QByteArray QueryLiteralText;

    // The statements to run, with the store binds converted: Stmts, or the fallback statements
    // when a value does not convert.
    const std::vector<sqlite3_stmt *> &StatementsToRun();
    bool ConvertStoreBind(size_t index);
    // The bind at a 1-based position, ready for a plain value.
    TBindValue &PlainBind(int position);
    void BindAll(sqlite3_stmt *stmt);
    void RunDml();
    void RunControl();
    [[noreturn]] void Fail(int rc);
};

namespace {

QString StmtErrorText(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// The Oracle error for a SQLite constraint failure, found through the catalogue.
TEngineError MapConstraintError(sqlite3 *db, const QString &message, bool update)
{
    static const QRegularExpression notNull(QStringLiteral("^NOT NULL constraint failed: (.+)\\.([^.]+)$"));
    static const QRegularExpression unique(QStringLiteral("^UNIQUE constraint failed: (.+)$"));
    static const QRegularExpression check(QStringLiteral("^CHECK constraint failed: (.+)$"));
    TEngineError error;
    QRegularExpressionMatch m = notNull.match(message);
    if (m.hasMatch()) {
        TSqlStmt stmt(db, QStringLiteral("SELECT o.owner, o.object_name, c.column_name FROM brv_objects o JOIN brv_columns c "
                                         "ON c.obj_id = o.obj_id WHERE o.sqlite_name = ? AND c.sqlite_name = ?"));
        stmt.Bind(1, m.captured(1)).Bind(2, m.captured(2));
        if (stmt.Step()) {
            const QString name = QStringLiteral("(\"%1\".\"%2\".\"%3\")").arg(stmt.Text(0), stmt.Text(1), stmt.Text(2));
            if (update) {
                return EEngineError(1407, QStringLiteral("cannot update %1 to NULL").arg(name)).Error();
            }
            return EEngineError(1400, QStringLiteral("cannot insert NULL into %1").arg(name)).Error();
        }
        return error;
    }
    m = unique.match(message);
    if (m.hasMatch()) {
        // "T.A, T.B": find the key of table T on exactly those columns.
        const QStringList parts = m.captured(1).split(QStringLiteral(", "));
        QString table;
        QStringList columns;
        for (const QString &p : parts) {
            const int dot = int(p.lastIndexOf(QLatin1Char('.')));
            table = p.left(dot);
            columns << p.mid(dot + 1);
        }
        TSqlStmt stmt(db, QStringLiteral("SELECT k.owner, k.constraint_name, (SELECT group_concat(c.sqlite_name, ',') FROM "
                                         "(SELECT cc.column_name FROM brv_cons_columns cc WHERE cc.con_id = k.con_id "
                                         "ORDER BY cc.position) x JOIN brv_columns c ON c.obj_id = k.obj_id AND "
                                         "c.column_name = x.column_name) FROM brv_constraints k JOIN brv_objects o ON "
                                         "o.obj_id = k.obj_id WHERE o.sqlite_name = ? AND k.constraint_type IN ('P', 'U')"));
        stmt.Bind(1, table);
        while (stmt.Step()) {
            if (stmt.Text(2).split(QLatin1Char(',')) == columns) {
                return EEngineError(1, QStringLiteral("unique constraint (%1.%2) violated").arg(stmt.Text(0), stmt.Text(1)))
                    .Error();
            }
        }
        // A unique index made with CREATE UNIQUE INDEX.
        TSqlStmt idx(db, QStringLiteral("SELECT o.owner, o.object_name FROM brv_objects o JOIN brv_indexes i ON "
                                        "i.obj_id = o.obj_id JOIN brv_objects t ON t.obj_id = i.table_obj_id WHERE "
                                        "t.sqlite_name = ? AND i.uniqueness = 'UNIQUE' AND (SELECT group_concat(c.sqlite_name, ',') FROM "
                                        "(SELECT column_name FROM brv_ind_columns WHERE obj_id = i.obj_id ORDER BY column_position) x "
                                        "JOIN brv_columns c ON c.obj_id = i.table_obj_id AND c.column_name = x.column_name) = ?"));
        idx.Bind(1, table).Bind(2, columns.join(QLatin1Char(',')));
        if (idx.Step()) {
            return EEngineError(1, QStringLiteral("unique constraint (%1.%2) violated").arg(idx.Text(0), idx.Text(1))).Error();
        }
        return EEngineError(1, QStringLiteral("unique constraint (%1) violated").arg(table)).Error();
    }
    m = check.match(message);
    if (m.hasMatch()) {
        // A NOT NULL enabled with NOVALIDATE is a check of the column; it fails as NOT NULL does.
        TSqlStmt nn(db, QStringLiteral("SELECT o.owner, o.object_name, k.not_null_column FROM brv_constraints k JOIN brv_objects o "
                                       "ON o.obj_id = k.obj_id WHERE k.constraint_name = ? AND k.not_null_column IS NOT NULL "
                                       "AND k.\"deferrable\" = 'NOT DEFERRABLE' LIMIT 1"));
        nn.Bind(1, m.captured(1));
        if (nn.Step()) {
            const QString name = QStringLiteral("(\"%1\".\"%2\".\"%3\")").arg(nn.Text(0), nn.Text(1), nn.Text(2));
            if (update) {
                return EEngineError(1407, QStringLiteral("cannot update %1 to NULL").arg(name)).Error();
            }
            return EEngineError(1400, QStringLiteral("cannot insert NULL into %1").arg(name)).Error();
        }
        TSqlStmt stmt(db, QStringLiteral("SELECT owner FROM brv_constraints WHERE constraint_name = ? LIMIT 1"));
        stmt.Bind(1, m.captured(1));
        const QString owner = stmt.Step() ? stmt.Text(0) : QString();
        return EEngineError(2290, QStringLiteral("check constraint (%1.%2) violated").arg(owner, m.captured(1))).Error();
    }
    return error;
}

// The reference to a LOB stored out of its row (LobStore.h) that a cell of a LOB column holds, or an
// invalid one.
TLobRef FetchLobRef(sqlite3_stmt *stmt, int column, const TOraType &type)
{
    const bool clob = type.Code == TOraTypeCode::otClob || type.Code == TOraTypeCode::otNClob;
    if (!clob && type.Code != TOraTypeCode::otBlob) {
        return {};
    }
    const int kind = sqlite3_column_type(stmt, column);
    if (kind == SQLITE_BLOB && clob) {
        return LobRefOfCell(kind, sqlite3_column_blob(stmt, column), sqlite3_column_bytes(stmt, column), 0, 1);
    }
    if (kind == SQLITE_INTEGER && !clob) {
        return LobRefOfCell(kind, nullptr, 0, sqlite3_column_int64(stmt, column), 2);
    }
    return {};
}

// A result cell as stored, read through its value: each sqlite3_column_* call enters the
// connection's mutex and checks for a failed allocation on the way out, the value's accessors do
// neither (the statement is not stepped while the cell is read). Text is the UTF-8 bytes where
// SQLite holds them: sqlite3_value_text would add a terminating zero, which for a value read from
// a page means a copy of it.
TRawCell RawCellOf(sqlite3_value *value)
{
    TRawCell cell;
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        cell.Kind = TRawCell::rcInteger;
        cell.Integer = sqlite3_value_int64(value);
        break;
    case SQLITE_FLOAT:
        cell.Kind = TRawCell::rcFloat;
        cell.Float = sqlite3_value_double(value);
        break;
    case SQLITE_TEXT: {
        cell.Kind = TRawCell::rcText;
        const void *bytes = sqlite3_value_blob(value);
        cell.Size = sqlite3_value_bytes(value);
        cell.Data = bytes != nullptr ? static_cast<const char *>(bytes) : "";
        break;
    }
    case SQLITE_BLOB:
        cell.Kind = TRawCell::rcBlob;
        cell.Data = static_cast<const char *>(sqlite3_value_blob(value));
        cell.Size = sqlite3_value_bytes(value);
        break;
    default:
        break;
    }
    return cell;
}

// The text of a stored UTF-8 value. Most cells are ASCII, which widens to UTF-16 as Latin-1 does
// for less than a UTF-8 decode costs; any other byte takes the decode.
QString TextOfStoredUtf8(const char *data, int size)
{
    int i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word = 0;
        std::memcpy(&word, data + i, sizeof word);
        if ((word & 0x8080808080808080ULL) != 0) {
            return QString::fromUtf8(data, size);
        }
    }
    for (; i < size; ++i) {
        if (static_cast<unsigned char>(data[i]) >= 0x80) {
            return QString::fromUtf8(data, size);
        }
    }
    return QString::fromLatin1(data, size);
}

QVariant FetchValue(sqlite3_stmt *stmt, int column, const TOraType &type)
{
    if (const TLobRef ref = FetchLobRef(stmt, column, type); ref.IsValid()) {
        // a LOB out of its row is handed out with its content
        const QByteArray content = LobStoreContent(sqlite3_db_handle(stmt), ref.Id);
        if (ref.Blob) {
            return content;
        }
        return content.isEmpty() ? QVariant() : QVariant(QString::fromUtf8(content));
    }
    const TRawCell cell = RawCellOf(sqlite3_column_value(stmt, column));
    switch (cell.Kind) {
    case TRawCell::rcInteger:
        return QVariant(qlonglong(cell.Integer));
    case TRawCell::rcFloat:
        return QVariant(cell.Float);
    case TRawCell::rcBlob:
        return QVariant(QByteArray(cell.Data, cell.Size));
    case TRawCell::rcText:
        break;
    default:
        return {};
    }
    const char *text = cell.Data;
    const int size = cell.Size;
    if (type.Code == TOraTypeCode::otDate) {
        // Read straight from the stored bytes: this runs for every DATE cell of a fetch, and a
        // parse through a format string costs many times more. A DATE has no zone: it is handed
        // out as wall-clock time in Qt::UTC, which needs no look-up of the local zone (a local
        // QDateTime consults the zone rules, and with TZ unset stats the zone file, per value).
        qint64 msecs = 0;
        if (StoredDateMSecs(text, size, &msecs)) {
            return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
        }
        const QString stored = TextOfStoredUtf8(text, size);
        QDateTime dt = QDateTime::fromString(stored.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (dt.isValid()) {
            return QDateTime(dt.date(), dt.time(), Qt::UTC);
        }
        return stored;
    }
    if (type.IsNumeric()) {
        // A number of more than 15 significant digits is stored as its text: handed out as the
        // exact text, never through a double.
        const QString stored = TextOfStoredUtf8(text, size);
        TOraNumber n;
        if (TryParseOraNumber(stored, n)) {
            if (n.IsInt) {
                return qlonglong(n.Int);
            }
            return n.StoresAsText() ? QVariant(FormatNumberForDisplay(n)) : QVariant(n.Dbl);
        }
        return stored;
    }
    return TextOfStoredUtf8(text, size);
}

} // namespace

void TStatementImpl::Fail(int rc)
{
    const bool update = Tr.IsUpdate;
    const int primary = rc & 0xff;
    if (primary == SQLITE_CONSTRAINT) {
        const QString message = StmtErrorText(Session->Conn);
        TEngineError mapped = ParseOraMessage(message);
        if (mapped.Code == 0) {
            mapped = MapConstraintError(Session->Conn, message, update);
        }
        if (mapped.Code != 0) {
            throw EEngineError(mapped);
        }
    }
    if (primary == SQLITE_MISMATCH) {
        // Only a primary key that is the row id refuses a value's type: a NULL (a foreign key's
        // SET NULL, a trigger's :NEW) that no translated value guard saw.
        const bool insert = CommandCode == 2;
        throw EEngineError(insert ? 1400 : 1407, insert ? QStringLiteral("cannot insert NULL into the primary key")
                                                        : QStringLiteral("cannot update the primary key to NULL"));
    }
    Session->ThrowError(rc, Sql);
}

bool TStatementImpl::ConvertStoreBind(size_t index)
{
    const TTranslation::TStoreTarget &target = Tr.StoreTargets[index];
    TStoreSlot &slot = StoreSlots[index];
    slot.Converted = StoreBindValue(Binds[index].Value, target.Type, target.ColumnName,
                                    target.NullError, Session->Context.Nls, slot.Cell, slot.Bytes);
    return slot.Converted;
}

const std::vector<sqlite3_stmt *> &TStatementImpl::StatementsToRun()
{
    UseFallback = false;
    if (Tr.StoreTargets.empty()) {
        return Stmts;
    }
    StoreSlots.resize(Tr.StoreTargets.size());
    for (size_t i = 0; i < Tr.StoreTargets.size(); ++i) {
        StoreSlots[i].Converted = false;
    }
    for (size_t i = 0; i < Tr.StoreTargets.size() && i < Binds.size(); ++i) {
        if (Tr.StoreTargets[i].Type.IsNull() || !BindSet[i]) {
            continue; // an unset bind fails in BindAll
        }
        if (!ConvertStoreBind(i)) {
            UseFallback = true;
            break;
        }
    }
    if (!UseFallback) {
        return Stmts;
    }
    if (FallbackStmts.empty()) {
        for (const QString &text : Tr.StoreFallbackSql) {
            sqlite3_stmt *stmt = nullptr;
            const QByteArray utf8 = text.toUtf8();
            if (sqlite3_prepare_v3(Session->Conn, utf8.constData(), int(utf8.size()), 0, &stmt,
                                   nullptr) != SQLITE_OK) {
                ThrowSqlite(Session->Conn, text);
            }
            FallbackStmts.push_back(stmt);
        }
    }
    return FallbackStmts;
}

void TStatementImpl::BindAll(sqlite3_stmt *stmt)
{
    if (!LiteralShape.isEmpty()) {
        for (size_t i = 0; i < LiteralCells.size(); ++i) {
            SqliteBindCell(stmt, int(i + 1), LiteralCells[i], false);
        }
        return;
    }
    // Every parameter is bound again below, so the previous values need no clearing first. A
    // query's literals are the last parameters of its form, one each.
    const int literals = int(QueryLiteralCells.size());
    const int count = sqlite3_bind_parameter_count(stmt) - literals;
    for (int k = 0; k < literals; ++k) {
        SqliteBindCell(stmt, count + k + 1, QueryLiteralCells[size_t(k)], false);
    }
    const bool stored = !UseFallback && !StoreSlots.empty();
    for (int i = 1; i <= count; ++i) {
        const size_t index = size_t(i - 1);
        if (index >= Binds.size() || !BindSet[index]) {
            throw EEngineError(1008, QStringLiteral("not all variables bound"));
        }
        if (stored && index < StoreSlots.size() && StoreSlots[index].Converted) {
            // The slot's bytes change only in the next run's StatementsToRun, before this binds
            // again; the statement is never stepped in between. (Statements with store binds
            // write, so they never go to the query cache either.)
            SqliteBindCell(stmt, i, StoreSlots[index].Cell, false);
            continue;
        }
        const TBindValue &bind = Binds[index];
        if (bind.Value.typeId() == QMetaType::Double && bind.Type.Code != TOraTypeCode::otBinaryDouble &&
            bind.Type.Code != TOraTypeCode::otBinaryFloat) {
            // A double bound as a NUMBER means its 15 significant digits, stored as numbers are.
            const double d = bind.Value.toDouble();
            TOraNumber n = TOraNumber::FromBinary(d);
            try {
                n = TOraNumber::FromDouble(d);
            } catch (const EOraError &) {
                // beyond NUMBER's range: bound as it is, stores fail as they do for such values
            }
            if (n.IsInt) {
                sqlite3_bind_int64(stmt, i, n.Int);
                continue;
            }
            if (n.IsDecimal()) {
                sqlite3_bind_double(stmt, i, n.Dbl);
                continue;
            }
        }
        SqliteBindValue(stmt, i, bind.Value);
    }
}

void TStatementImpl::RunDml()
{
    sqlite3 *db = Session->Conn;
    // A statement that starts the transaction and changes no row leaves none behind, as in Oracle,
    // where a transaction only exists once something was written (an explain plan's clean-up that
    // finds nothing to delete must not make the exit ask about running transactions).
    const bool starts = !Session->InTransaction;
    const sqlite3_int64 changesBefore = sqlite3_total_changes64(db);
    const auto endIfUnchanged = [&] {
        if (starts && Session->InTransaction && !Session->CatalogWritten && sqlite3_total_changes64(db) == changesBefore) {
            Session->Rollback();
        }
    };
    Session->BeginWrite(!Tr.NoWait);
    Dyn.Written(*Session, Tr.Aliases, Form ? &Form->WrittenTable : nullptr);
    const TPlsqlUpdateScope updateScope(*Session, Node());
    // A literal INSERT's form keeps what its statements met of the statement triggers.
    TPlsqlStatementTriggers *const triggers = Form ? &Form->StatementTriggers : &StatementTriggers;
    PlsqlFireStatementTriggers(*Session, Node(), true, triggers);
    for (size_t i = 0; i < Tr.ReturningBinds.size(); ++i) {
        Binds[size_t(Tr.ReturningBinds[i])].Returned.clear();
    }
    const bool multi = Stmts.size() > 1;
    if (multi) {
        Session->Exec(QStringLiteral("SAVEPOINT brv_statement"));
    }
    const qsizetype redoMark = RedoMark(*Session);
    try {
        for (sqlite3_stmt *stmt : StatementsToRun()) {
            BindAll(stmt);
            int rc;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                for (size_t i = 0; i < Tr.ReturningBinds.size(); ++i) {
                    TBindValue &out = Binds[size_t(Tr.ReturningBinds[i])];
                    out.Returned << FetchValue(stmt, int(i), Tr.ReturningTypes[i]);
                    out.Value = out.Returned.last();
                }
            }
            if (rc != SQLITE_DONE) {
                sqlite3_reset(stmt);
                Fail(rc);
            }
            Rows += sqlite3_changes(db);
            sqlite3_reset(stmt);
        }
    } catch (...) {
        RedoTruncate(*Session, redoMark); // the statement's changes are undone
        if (multi) {
            sqlite3_exec(db, "ROLLBACK TO brv_statement; RELEASE brv_statement", nullptr, nullptr, nullptr);
            CatalogChanged(); // what was prepared after a catalogue change it undid is stale
            PrivilegesChanged();
        }
        if (sqlite3_get_autocommit(db)) {
            Session->InTransaction = false;
            RedoTransactionEnded(*Session, false);
            DynTransactionEnded(*Session, false);
        } else {
            endIfUnchanged();
        }
        Session->RestoreSystemViews();
        throw;
    }
    if (multi) {
        Session->Exec(QStringLiteral("RELEASE brv_statement"));
    }
    PlsqlFireStatementTriggers(*Session, Node(), false, triggers);
    endIfUnchanged();
}

void TStatementImpl::RunControl()
{
    TSessionImpl &s = *Session;
    switch (Ast->Kind) {
    case TNodeKind::nkPlsqlUnit:
        if (Ast->As<TPlsqlUnitStmt>()->UnitType == QLatin1String("BLOCK")) {
            PlsqlExecute(s, Sql, BindNames, Binds, &ImplicitResults);
            return;
        }
        if (Ast->As<TPlsqlUnitStmt>()->UnitType == QLatin1String("LIBRARY") || Ast->As<TPlsqlUnitStmt>()->UnitType == QLatin1String("JAVA")) {
            {
                const TRedoSuppress quiet(s);
                ExecuteDdl(s, *Ast, Sql, Rows);  // kept whole by the parser, recorded as DDL
            }
            RedoDdl(s, s.Schema, QString(), MaskPasswords(Sql));
            return;
        }
        {
            const TRedoSuppress quiet(s);
            PlsqlCreateUnit(s, Sql);
        }
        RedoDdl(s, s.Schema, QString(), MaskPasswords(Sql));
        return;
    case TNodeKind::nkCall:
        PlsqlCall(s, *Ast->As<TCallStmt>(), Sql, BindNames, Binds, &ImplicitResults);
        return;
    case TNodeKind::nkCommit:
        s.Commit();
        return;
    case TNodeKind::nkRollback: {
        const auto *r = Ast->As<TRollbackStmt>();
        if (r->Savepoint.IsEmpty()) {
            s.Rollback();
            return;
        }
        const int rc = sqlite3_exec(s.Conn, QStringLiteral("ROLLBACK TO %1").arg(SqlIdent(r->Savepoint.Name)).toUtf8().constData(),
                                    nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            RedoRollbackToSavepoint(s, r->Savepoint.Name);
        }
        CatalogChanged(); // what was prepared after a catalogue change it undid is stale
        PrivilegesChanged();
        s.RestoreSystemViews();
        if (rc != SQLITE_OK) {
            throw EEngineError(1086, QStringLiteral("savepoint '%1' never established in this session or is invalid")
                                         .arg(r->Savepoint.Name), r->Savepoint.Offset);
        }
        return;
    }
    case TNodeKind::nkSavepoint:
        s.BeginWrite(true);
        s.Exec(QStringLiteral("SAVEPOINT %1").arg(SqlIdent(Ast->As<TSavepointStmt>()->Name.Name)));
        RedoSavepoint(s, Ast->As<TSavepointStmt>()->Name.Name);
        return;
    case TNodeKind::nkSetTransaction:
        return;
    case TNodeKind::nkLockTable: {
        const auto *l = Ast->As<TLockTableStmt>();
        TCatalog cat(s.Conn);
        for (size_t i = 0; i < l->Tables.size(); ++i) {
            const TObjectName &name = l->Tables[i];
            const auto obj = cat.FindObject(name.Schema.IsEmpty() ? s.Schema : name.Schema.Name, name.Name.Name);
            if (!obj || obj->Type != QLatin1String("TABLE")) {
                throw EEngineError(942, QStringLiteral("table or view does not exist"), name.Offset);
            }
            TTranslator::CheckObjectPrivilege(s, obj->ObjectId, obj->Owner, QStringLiteral("SELECT"), name.Offset);
            if (i < l->Partitions.size() && l->Partitions[i] && l->Partitions[i]->ForValues.empty()) {
                // The whole table is locked; the partition named must exist.
                TPartitionExtension ext;
                ext.Sub = l->Partitions[i]->Sub;
                ext.Name = l->Partitions[i]->Name.Name;
                ext.Offset = l->Partitions[i]->Offset;
                PartitionCondition(s.Conn, obj->ObjectId, ext);
            }
        }
        s.BeginWrite(l->Wait != TLockWait::lwNowait);
        return;
    }
    case TNodeKind::nkSetConstraints:
        SetConstraints(s, *Ast->As<TSetConstraintsStmt>());
        return;
    case TNodeKind::nkSetRole: {
        // Every role granted to the user stays enabled; the statement checks the names it is given.
        TCatalog cat(s.Conn);
        const auto *setRole = Ast->As<TSetRoleStmt>();
        for (size_t i = 0; i < setRole->Roles.size(); ++i) {
            const TIdent &r = setRole->Roles[i];
            if (!cat.RoleExists(r.Name)) {
                throw EEngineError(1919, QStringLiteral("role '%1' does not exist").arg(r.Name), r.Offset);
            }
            if (!s.HasRole(r.Name)) {
                throw EEngineError(1924, QStringLiteral("role '%1' not granted or does not exist").arg(r.Name),
                                   r.Offset);
            }
            // a role named (not one ALL EXCEPT leaves out) that needs its password
            if (!setRole->All) {
                CheckRolePassword(s, r, i < setRole->Passwords.size() ? setRole->Passwords[i] : std::nullopt);
            }
        }
        return;
    }
    case TNodeKind::nkAlterSession: {
        const auto *a = Ast->As<TAlterSessionStmt>();
        if (!a->OtherClause.isEmpty() && CloseDatabaseLink(s, a->OtherClause, Ast->Offset)) {
            return;
        }
        for (const TSessionParameter &p : a->Parameters) {
            if (p.Name == QLatin1String("CURRENT_SCHEMA")) {
                const QString schema = p.ValueQuoted ? p.Value : p.Value.toUpper();
                if (!SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_users WHERE name = ?"), {schema}).isValid()) {
                    throw EEngineError(1435, QStringLiteral("user does not exist"), p.Offset);
                }
                s.Schema = schema;
                s.Context.CurrentSchema = schema;
                DynSchemaChanged(s);
                continue;
            }
            if (p.Name == QLatin1String("PLSQL_CCFLAGS")) {
                QMap<QString, QVariant> flags;
                QString error;
                if (!PlsqlParseCcFlags(p.Value, &flags, &error)) {
                    throw EEngineError(2097, QStringLiteral("parameter cannot be modified because specified value is invalid"),
                                       p.Offset);
                }
                s.PlsqlCcFlags = p.Value;
                continue;
            }
            if (p.Name == QLatin1String("PLSCOPE_SETTINGS")) {
                QString normalized;
                if (!PlscopeNormalize(p.Value, &normalized)) {
                    throw EEngineError(2097, QStringLiteral("parameter cannot be modified because specified value is invalid"),
                                       p.Offset);
                }
                s.PlscopeSettings = normalized;
                continue;
            }
            if (p.Name == QLatin1String("OPTIMIZER_MODE") || p.Name == QLatin1String("OPTIMIZER_GOAL")) {
                // One planner serves every goal; the value is checked as Oracle checks it.
                static const QStringList goals = {QStringLiteral("FIRST_ROWS_1000"), QStringLiteral("FIRST_ROWS_100"),
                                                  QStringLiteral("FIRST_ROWS_10"),   QStringLiteral("FIRST_ROWS_1"),
                                                  QStringLiteral("FIRST_ROWS"),      QStringLiteral("ALL_ROWS"),
                                                  QStringLiteral("CHOOSE"),          QStringLiteral("RULE")};
                if (!goals.contains(p.Value.toUpper())) {
                    throw EEngineError(96,
                                       QStringLiteral("invalid value %1 for parameter optimizer_mode, must be from among "
                                                      "first_rows_1000, first_rows_100, first_rows_10, first_rows_1, "
                                                      "first_rows, all_rows, choose, rule")
                                           .arg(p.Value),
                                       p.Offset);
                }
                continue;
            }
            if (p.Name == QLatin1String("PLSQL_DEBUG")) {
                // units compiled from now on keep their debug information
                const QString value = p.Value.toUpper();
                if (value != QLatin1String("TRUE") && value != QLatin1String("FALSE")) {
                    throw EEngineError(96, QStringLiteral("invalid value %1 for parameter plsql_debug, must be from among TRUE, FALSE")
                                               .arg(p.Value),
                                       p.Offset);
                }
                s.PlsqlDebug = value == QLatin1String("TRUE");
                continue;
            }
            if (p.Name == QLatin1String("CONTAINER")) {
                // the database is not a container database: there is no other container to enter
                throw EEngineError(65090,
                                   QStringLiteral("operation only allowed in a container database"),
                                   p.Offset);
            }
            if (p.Name == QLatin1String("EDITION")) {
                const QString edition = p.ValueQuoted ? p.Value : p.Value.toUpper();
                if (!SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_editions WHERE edition_name = ?"), {edition}).isValid()) {
                    throw EEngineError(38802, QStringLiteral("edition does not exist"), p.Offset);
                }
                s.Context.Edition = edition;
                continue;
            }
            if (p.Name == QLatin1String("RECYCLEBIN")) {
                const QString value = p.Value.toUpper();
                if (value != QLatin1String("ON") && value != QLatin1String("OFF")) {
                    throw EEngineError(96, QStringLiteral("invalid value %1 for parameter recyclebin, must be from among on, off")
                                               .arg(p.Value),
                                       p.Offset);
                }
                s.RecycleBin = value == QLatin1String("ON");
                continue;
            }
            if (p.Name == QLatin1String("SQL_TRACE")) {
                const QString value = p.Value.toUpper();
                if (value != QLatin1String("TRUE") && value != QLatin1String("FALSE")) {
                    throw EEngineError(96, QStringLiteral("invalid value %1 for parameter sql_trace, must be from among TRUE, FALSE")
                                               .arg(p.Value),
                                       p.Offset);
                }
                s.Trace.Request(value == QLatin1String("TRUE"));
                continue;
            }
            // Parameters of the optimizer, the PL/SQL compiler, tracing and locking that scripts
            // set: one planner and one compiler serve every value, so they change nothing here.
            static const QStringList noEffect = {
                QStringLiteral("DDL_LOCK_TIMEOUT"), QStringLiteral("PLSQL_WARNINGS"), QStringLiteral("PLSQL_OPTIMIZE_LEVEL"),
                QStringLiteral("PLSQL_CODE_TYPE"),
                QStringLiteral("OPTIMIZER_INDEX_COST_ADJ"),
                QStringLiteral("OPTIMIZER_INDEX_CACHING"), QStringLiteral("OPTIMIZER_DYNAMIC_SAMPLING"),
                QStringLiteral("OPTIMIZER_FEATURES_ENABLE"), QStringLiteral("OPTIMIZER_USE_INVISIBLE_INDEXES"),
                QStringLiteral("OPTIMIZER_USE_PENDING_STATISTICS"), QStringLiteral("OPTIMIZER_CAPTURE_SQL_PLAN_BASELINES"),
                QStringLiteral("OPTIMIZER_USE_SQL_PLAN_BASELINES"), QStringLiteral("OPTIMIZER_ADAPTIVE_PLANS"),
                QStringLiteral("OPTIMIZER_ADAPTIVE_STATISTICS"), QStringLiteral("STATISTICS_LEVEL"),
                QStringLiteral("TIMED_STATISTICS"), QStringLiteral("TRACEFILE_IDENTIFIER"), QStringLiteral("MAX_DUMP_FILE_SIZE"),
                QStringLiteral("EVENTS"), QStringLiteral("SKIP_UNUSABLE_INDEXES"), QStringLiteral("CURSOR_SHARING"),
                QStringLiteral("DB_FILE_MULTIBLOCK_READ_COUNT"), QStringLiteral("WORKAREA_SIZE_POLICY"),
                QStringLiteral("SORT_AREA_SIZE"), QStringLiteral("HASH_AREA_SIZE"), QStringLiteral("RESULT_CACHE_MODE"),
                QStringLiteral("PARALLEL_DEGREE_POLICY"), QStringLiteral("QUERY_REWRITE_ENABLED"),
                QStringLiteral("QUERY_REWRITE_INTEGRITY"), QStringLiteral("STAR_TRANSFORMATION_ENABLED"),
                QStringLiteral("COMMIT_WRITE"), QStringLiteral("COMMIT_LOGGING"), QStringLiteral("COMMIT_WAIT"),
                QStringLiteral("GLOBAL_NAMES"), QStringLiteral("DEFERRED_SEGMENT_CREATION"),
                QStringLiteral("SESSION_CACHED_CURSORS")};
            if (noEffect.contains(p.Name)) {
                continue;
            }
            QString error;
            if (!s.Context.Nls.Set(p.Name, p.Value, &error)) {
                TEngineError e = ParseOraMessage(error);
                if (e.Code == 0) {
                    e = EEngineError(2248, QStringLiteral("invalid option for ALTER SESSION")).Error();
                }
                e.Offset = p.Offset;
                throw EEngineError(e);
            }
        }
        return;
    }
    case TNodeKind::nkExplainPlan:
        Rows = ExplainPlan(s, *Ast->As<TExplainPlanStmt>(), Sql);
        return;
    case TNodeKind::nkAlterSystem:
        AlterSystem(s, *Ast->As<TAlterSystemStmt>());
        return;
    case TNodeKind::nkCreateContext:
        PlsqlCreateContext(s, *Ast->As<TCreateContextStmt>());
        return;
    case TNodeKind::nkDrop: {
        {
            const TRedoSuppress quiet(s);
            if (!PlsqlDropContext(s, *Ast->As<TDropStmt>()) && !PlsqlDropUnit(s, *Ast->As<TDropStmt>())) {
                ExecuteDdl(s, *Ast, Sql, Rows);
                PlsqlAfterDdl(s, *Ast);
            }
        }
        RedoDdl(s, s.Schema, QString(), MaskPasswords(Sql));
        return;
    }
    default:
        {
            const TRedoSuppress quiet(s);
            ExecuteDdl(s, *Ast, Sql, Rows);
            PlsqlAfterDdl(s, *Ast);
        }
        RedoDdl(s, s.Schema, QString(), MaskPasswords(Sql));
        if (const auto *alter = Ast->As<TAlterTableStmt>()) {
            const QString owner = alter->Table.Schema.IsEmpty() ? s.Schema : alter->Table.Schema.Name;
            const QString table = alter->Table.Name.Name;
            // The change is done and committed. The table's triggers that it made INVALID compile
            // again now, so that they are in place and fire; views over the table too. What does
            // not compile stays INVALID (views compile on their next use).
            struct TInvalidTrigger {
                long long Id;
                QString Owner, Name;
                bool Disabled;
            };
            std::vector<TInvalidTrigger> triggers;
            {
                TSqlStmt find(s.Conn, QStringLiteral("SELECT o.obj_id, o.owner, o.object_name, t.status FROM brv_triggers t JOIN "
                                                     "brv_objects o ON o.obj_id = t.obj_id WHERE t.table_owner = ? AND "
                                                     "t.table_name = ? AND o.status <> 'VALID'"));
                find.Bind(1, owner).Bind(2, table);
                while (find.Step()) {
                    triggers.push_back({find.Int(0), find.Text(1), find.Text(2), find.Text(3) == QLatin1String("DISABLED")});
                }
            }
            for (const TInvalidTrigger &t : triggers) {
                try {
                    PlsqlAlterUnit(s, QStringLiteral("ALTER TRIGGER \"%1\".\"%2\" COMPILE").arg(t.Owner, t.Name));
                    if (t.Disabled) {
                        // compiling records the trigger afresh, enabled: it stays as it was
                        s.BeginWrite(true);
                        PlsqlEnableTrigger(s, t.Id, false);
                        s.Commit();
                    }
                } catch (const EEngineError &) {
                    s.Rollback();
                }
            }
            try {
                RecompileDependentViews(s, owner, table);
            } catch (const EEngineError &) {
            }
        }
        return;
    }
}

namespace {

// The execute call itself: a query opens its cursor, anything else runs.
// DML with LOG ERRORS runs row by row (ErrorLog.h)
bool HasLogErrors(const TStatementNode &node)
{
    if (const auto *ins = node.As<TInsertStmt>()) {
        return ins->LogErrors != nullptr;
    }
    if (const auto *upd = node.As<TUpdateStmt>()) {
        return upd->LogErrors != nullptr;
    }
    if (const auto *del = node.As<TDeleteStmt>()) {
        return del->LogErrors != nullptr;
    }
    if (const auto *merge = node.As<TMergeStmt>()) {
        return merge->LogErrors != nullptr;
    }
    if (const auto *multi = node.As<TMultiInsertStmt>()) {
        for (const TInsertWhen &clause : multi->Clauses) {
            for (const TInsertTarget &target : clause.Targets) {
                if (target.LogErrors) {
                    return true;
                }
            }
        }
    }
    return false;
}

void ExecuteStatementCall(TStatementImpl &d)
{
    if (d.PlsqlAlter) {
        PlsqlAlterUnit(*d.Session, d.Sql);
        return;
    }
    if (!d.Translated) {
        // DDL fires its BEFORE and AFTER DDL triggers around it
        PlsqlRunDdlWithTriggers(*d.Session, *d.Ast, [&d] { d.RunControl(); }, d.Sql);
        return;
    }
    // Every out bind of RETURNING is set by the statement itself.
    for (int index : d.Tr.ReturningBinds) {
        d.BindSet[size_t(index)] = true;
    }
    if (d.Query) {
        if (d.Tr.IsWrite) {
            d.Session->BeginWrite(!d.Tr.NoWait);
        }
        d.BindAll(d.Stmts.front());
        d.Active = true;
        return;
    }
    if (HasLogErrors(d.Node())) {
        std::vector<std::pair<QString, TBindValue>> binds;
        for (size_t i = 0; i < d.Binds.size() && i < size_t(d.BindNames.size()); ++i) {
            binds.emplace_back(d.BindNames[qsizetype(i)], d.Binds[i]);
        }
        d.Rows = RunLoggedDml(*d.Session->Owner, d.Node(), d.Sql, binds);
        return;
    }
    d.RunDml();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TStatement

TStatement::TStatement() : FImpl(std::make_unique<TStatementImpl>()) {}
TStatement::~TStatement()
{
    // finalizing uses the session's connection
    if (const std::shared_ptr<TSessionCallState> call = FImpl ? FImpl->CallState : nullptr) {
        const TSessionStep step(*FImpl->Session, *call);
        FImpl.reset();
    }
}

QString TStatement::Sql() const
{
    return FImpl->Sql;
}

int TStatement::CommandCode() const
{
    return FImpl->CommandCode;
}

bool TStatement::IsQuery() const
{
    return FImpl->Query;
}

QStringList TStatement::BindNames() const
{
    return FImpl->BindNames;
}

void TStatement::Bind(const QString &name, const TBindValue &value)
{
    QString key = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
    int index = int(FImpl->BindNames.indexOf(key));
    if (index < 0) {
        index = int(FImpl->BindNames.indexOf(key.toUpper()));
    }
    if (index < 0) {
        throw EEngineError(1036, QStringLiteral("illegal variable name/number"));
    }
    FImpl->Binds[size_t(index)] = value;
    FImpl->BindSet[size_t(index)] = true;
    FImpl->BindPlain[size_t(index)] = false;
}

void TStatement::Bind(int position, const TBindValue &value)
{
    if (position < 1 || position > FImpl->BindNames.size()) {
        throw EEngineError(1036, QStringLiteral("illegal variable name/number"));
    }
    FImpl->Binds[size_t(position - 1)] = value;
    FImpl->BindSet[size_t(position - 1)] = true;
    FImpl->BindPlain[size_t(position - 1)] = false;
}

TBindValue &TStatementImpl::PlainBind(int position)
{
    if (position < 1 || position > BindNames.size()) {
        throw EEngineError(1036, QStringLiteral("illegal variable name/number"));
    }
    const size_t index = size_t(position - 1);
    TBindValue &bind = Binds[index];
    if (!BindPlain[index]) {
        bind = TBindValue();
        BindPlain[index] = true;
    } else {
        // Statements only fill these in; the next value starts without them.
        if (!bind.Returned.isEmpty()) {
            bind.Returned.clear();
        }
        if (bind.Cursor) {
            bind.Cursor.reset();
        }
        if (!bind.Elements.isEmpty()) {
            bind.Elements.clear();
        }
    }
    BindSet[index] = true;
    return bind;
}

void TStatement::Bind(int position, const QVariant &value)
{
    FImpl->PlainBind(position).Value = value;
}

void TStatement::Bind(int position, QVariant &&value)
{
    FImpl->PlainBind(position).Value = std::move(value);
}

TBindValue TStatement::BindValue(const QString &name) const
{
    const QString key = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
    int index = int(FImpl->BindNames.indexOf(key));
    if (index < 0) {
        index = int(FImpl->BindNames.indexOf(key.toUpper()));
    }
    return index < 0 ? TBindValue{} : FImpl->Binds[size_t(index)];
}

void TStatement::Execute()
{
    TStatementImpl &d = *FImpl;
    const TSessionCall sessionCall(*d.Session);
    const TPlsqlClientCall call(*d.Session);
    if (sessionCall.Outermost()) {
        d.Session->CheckKilled();
    }
    d.Session->Cancel = false;
    Close();
    d.Rows = 0;
    d.ImplicitResults.clear();
    d.Dyn.ExecuteStarted(*d.Session);
    d.Trace.ExecuteStarted(*d.Session, d.Sql, d.CommandCode);
    d.LongOp.ExecuteStarted(*d.Session, d.Query, d.Tr.Aliases);
    try {
        try {
            ExecuteStatementCall(d);
        } catch (const EEngineError &) {
            throw;
        } catch (...) {
            throw CurrentEngineError();  // whatever reached here ends this call, never the process
        }
    } catch (const EEngineError &e) {
        d.Dyn.ExecuteEnded(*d.Session, d.Rows, false);
        d.Trace.ExecuteEnded(*d.Session, d.Rows, e.Error().Code);
        if (sessionCall.Outermost()) {
            d.Session->ThrowIfKilled();
        }
        if (call.Outermost()) {
            PlsqlServerError(*d.Session, e.Error());
        }
        throw;
    }
    d.Dyn.ExecuteEnded(*d.Session, d.Rows, d.Active);
    d.Trace.ExecuteEnded(*d.Session, d.Rows, 0);
    if (sessionCall.Outermost()) {
        // killed while the call ran and the call went on (an exception handler took the cancel)
        d.Session->ThrowIfKilled();
    }
}

bool TStatement::Next()
{
    TStatementImpl &d = *FImpl;
    if (!d.Active) {
        return false;
    }
    const TSessionCall sessionCall(*d.Session);
    if (sessionCall.Outermost()) {
        d.Session->CheckKilled();
    }
    d.Dyn.FetchStarted(*d.Session);
    d.Trace.FetchStarted(*d.Session);
    int rc = SQLITE_ERROR;
    try {
        rc = sqlite3_step(d.Stmts.front());
    } catch (...) {
        const EEngineError e = CurrentEngineError();
        sqlite3_reset(d.Stmts.front());
        d.HasRow = false;
        d.Active = false;
        throw e;
    }
    d.Dyn.FetchEnded(*d.Session, rc == SQLITE_ROW);
    d.Trace.FetchEnded(*d.Session, rc == SQLITE_ROW);
    d.LongOp.FetchEnded(*d.Session, d.Stmts.front(), rc == SQLITE_ROW);
    if (rc == SQLITE_ROW) {
        ++d.Rows;
        d.HasRow = true;
        return true;
    }
    d.HasRow = false;
    d.Active = false;
    sqlite3_reset(d.Stmts.front());
    if (rc != SQLITE_DONE) {
        try {
            d.Fail(rc);
        } catch (const EEngineError &e) {
            if (sessionCall.Outermost()) {
                d.Session->ThrowIfKilled();
            }
            // an error while the client fetches raises SERVERERROR too
            const TPlsqlClientCall call(*d.Session);
            if (call.Outermost()) {
                PlsqlServerError(*d.Session, e.Error());
            }
            throw;
        }
    }
    return false;
}

const std::vector<TColumnInfo> &TStatement::Columns() const
{
    return FImpl->Tr.Columns;
}

namespace {

// The fields of a stored DATE text, checked: year 1 to 9999 (no year 0), a real day of its month,
// a time of day within 23:59:59. Whole-row reads run it for every DATE cell, so the checks and the
// day number are worked out here rather than through QDate's calendar calls.
bool StoredDateParts(const char *text, int size, int parts[6])
{
    if (text == nullptr || size < 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':') {
        return false;
    }
    static constexpr int kStarts[6] = {0, 5, 8, 11, 14, 17};
    static constexpr int kWidths[6] = {4, 2, 2, 2, 2, 2};
    for (int p = 0; p < 6; ++p) {
        parts[p] = 0;
        for (int i = kStarts[p]; i < kStarts[p] + kWidths[p]; ++i) {
            if (text[i] < '0' || text[i] > '9') {
                return false;
            }
            parts[p] = parts[p] * 10 + (text[i] - '0');
        }
    }
    const int year = parts[0];
    const int month = parts[1];
    const int day = parts[2];
    if (year < 1 || month < 1 || month > 12 || day < 1 || parts[3] > 23 || parts[4] > 59 || parts[5] > 59) {
        return false;
    }
    static constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kMonthDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// The Julian day number of a proleptic Gregorian date of a year from 1 on.
qint64 GregorianJulianDay(int year, int month, int day)
{
    const int a = (14 - month) / 12;
    const qint64 y = qint64(year) + 4800 - a;
    const int m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

constexpr qint64 kUnixEpochJulianDay = 2440588;
constexpr qint64 kMSecsPerDay = 86400000;

} // namespace

bool StoredDateFields(const char *text, int size, QDate *date, QTime *time)
{
    int parts[6];
    if (!StoredDateParts(text, size, parts)) {
        return false;
    }
    if (date != nullptr) {
        *date = QDate::fromJulianDay(GregorianJulianDay(parts[0], parts[1], parts[2]));
    }
    if (time != nullptr) {
        *time = QTime::fromMSecsSinceStartOfDay(((parts[3] * 60 + parts[4]) * 60 + parts[5]) * 1000);
    }
    return true;
}

bool StoredDateMSecs(const char *text, int size, qint64 *msecs)
{
    int parts[6];
    if (!StoredDateParts(text, size, parts)) {
        return false;
    }
    *msecs = (GregorianJulianDay(parts[0], parts[1], parts[2]) - kUnixEpochJulianDay) * kMSecsPerDay +
             qint64((parts[3] * 60 + parts[4]) * 60 + parts[5]) * 1000;
    return true;
}

QVariant TStatement::Value(int column) const
{
    const TStatementImpl &d = *FImpl;
    if (!d.HasRow || column < 0 || column >= int(d.Tr.Columns.size())) {
        return {};
    }
    const TSessionStep step(*d.Session, *d.CallState);
    return FetchValue(d.Stmts.front(), column, d.Tr.Columns[size_t(column)].Type);
}

TRawCell TStatement::RawValue(int column) const
{
    const TStatementImpl &d = *FImpl;
    TRawCell cell;
    if (!d.HasRow || column < 0 || column >= int(d.Tr.Columns.size())) {
        return cell;
    }
    const TSessionStep step(*d.Session, *d.CallState);
    sqlite3_stmt *stmt = d.Stmts.front();
    if (const TLobRef ref = FetchLobRef(stmt, column, d.Tr.Columns[size_t(column)].Type); ref.IsValid()) {
        // the content of a LOB out of its row, held until the column is read again
        QByteArray &held = d.LobCells[column];
        held = LobStoreContent(sqlite3_db_handle(stmt), ref.Id);
        if (ref.Blob || !held.isEmpty()) {
            cell.Kind = ref.Blob ? TRawCell::rcBlob : TRawCell::rcText;
            cell.Data = held.constData();
            cell.Size = int(held.size());
        }
        return cell;
    }
    return RawCellOf(sqlite3_column_value(stmt, column));
}

void TStatement::RawRow(TRawCell *cells) const
{
    const TStatementImpl &d = *FImpl;
    const int count = int(d.Tr.Columns.size());
    if (!d.HasRow) {
        std::fill(cells, cells + count, TRawCell());
        return;
    }
    const TSessionStep step(*d.Session, *d.CallState);
    sqlite3_stmt *stmt = d.Stmts.front();
    for (int i = 0; i < count; ++i) {
        const TOraTypeCode code = d.Tr.Columns[size_t(i)].Type.Code;
        if (code == TOraTypeCode::otClob || code == TOraTypeCode::otNClob || code == TOraTypeCode::otBlob) {
            cells[i] = RawValue(i); // a LOB cell may refer to content out of its row
            continue;
        }
        cells[i] = RawCellOf(sqlite3_column_value(stmt, i));
    }
}

void TStatement::HoldSession() const
{
    HoldSessionCalls(*FImpl->CallState);
}

void TStatement::ReleaseSession() const
{
    TStatementImpl &d = *FImpl;
    // read while the lock is still held: a statement may outlive its session
    const bool sessionLives = !d.CallState->Ended;
    ReleaseSessionCalls(*d.Session, *d.CallState, sessionLives);
}

QVariantList TStatement::Row() const
{
    QVariantList row;
    const TStatementHold hold(*this);
    for (int i = 0; i < int(FImpl->Tr.Columns.size()); ++i) {
        row << Value(i);
    }
    return row;
}

long long TStatement::RowsProcessed() const
{
    return FImpl->Rows;
}

std::shared_ptr<TStatement> TStatement::NextResult()
{
    TStatementImpl &d = *FImpl;
    if (d.ImplicitResults.empty()) {
        return nullptr;
    }
    std::shared_ptr<TStatement> next = std::move(d.ImplicitResults.front());
    d.ImplicitResults.erase(d.ImplicitResults.begin());
    return next;
}

void TStatement::Close()
{
    TStatementImpl &d = *FImpl;
    if (d.Active && !d.Stmts.empty()) {
        const TSessionStep step(*d.Session, *d.CallState);
        sqlite3_reset(d.Stmts.front());
        d.Dyn.FetchClosed(*d.Session);
        d.Trace.Closed(*d.Session);
        d.LongOp.Closed();
    }
    d.Active = false;
    d.HasRow = false;
    if (d.WholeStmt != nullptr) {
        const TSessionStep step(*d.Session, *d.CallState);
        d.RestoreWhole();
    }
}

// Past the end of the quoted SQLite name ("..", `..` or [..]) that starts at c[i], or -1 when it
// is not closed.
static qsizetype QuotedNameEnd(const QChar *c, qsizetype n, qsizetype i)
{
    const QChar close = c[i] == QLatin1Char('[') ? QLatin1Char(']') : c[i];
    qsizetype j = i + 1;
    while (j < n && c[j] != close) {
        ++j;
    }
    return j < n ? j + 1 : -1;
}

namespace {

// The form of a translated INSERT .. VALUES with every string literal and every whole-number
// literal of 64 bits as a parameter ?1, ?2, .. in order, and the literals' values, which SQLite
// reads from a parameter exactly as from the literal. False for any other statement: one with
// binds, comments, a query in it (where ORDER BY 1 names a column), or what the scan does not
// know.
bool LiteralForm(const QString &sql, QString &shape, std::vector<TSqlCell> &cells, QByteArray &text)
{
    if (!sql.startsWith(QLatin1String("INSERT INTO "))) {
        return false;
    }
    struct TLiteral {
        bool IsText;
        qint64 Integer;
        qsizetype Start, Size; // in text
    };
    std::vector<TLiteral> literals;
    text.clear();
    shape.clear();
    shape.reserve(sql.size());
    const qsizetype n = sql.size();
    const QChar *c = sql.constData();
    const auto isWord = [](QChar ch) {
        return ch.isLetterOrNumber() || ch == QLatin1Char('_') || ch == QLatin1Char('$');
    };
    // The text up to a literal goes into the shape as it is, then the literal's parameter.
    qsizetype copied = 0;
    const auto replace = [&](qsizetype from, qsizetype to) {
        shape.append(c + copied, from - copied);
        shape += QLatin1Char('?');
        shape += QString::number(literals.size());
        copied = to;
    };
    bool values = false;
    qsizetype i = 0;
    while (i < n) {
        const QChar ch = c[i];
        if (ch == QLatin1Char('\'')) {
            if (i > 0 && (c[i - 1] == QLatin1Char('x') || c[i - 1] == QLatin1Char('X'))) {
                return false; // a blob literal
            }
            bool doubled = false;
            qsizetype j = i + 1;
            for (;; ++j) {
                if (j >= n) {
                    return false;
                }
                if (c[j] == QLatin1Char('\'')) {
                    if (j + 1 < n && c[j + 1] == QLatin1Char('\'')) {
                        doubled = true;
                        ++j;
                        continue;
                    }
                    break;
                }
            }
            const QStringView body(c + i + 1, j - i - 1);
            const QByteArray utf8 =
                doubled ? body.toString().replace(QLatin1String("''"), QLatin1String("'")).toUtf8() : body.toUtf8();
            literals.push_back({true, 0, text.size(), utf8.size()});
            text += utf8;
            replace(i, j + 1);
            i = j + 1;
            continue;
        }
        if (ch == QLatin1Char('"') || ch == QLatin1Char('`') || ch == QLatin1Char('[')) {
            i = QuotedNameEnd(c, n, i);
            if (i < 0) {
                return false;
            }
            continue;
        }
        if (ch == QLatin1Char('?') || ch == QLatin1Char(':') || ch == QLatin1Char('@') || ch == QLatin1Char('#') ||
            (ch == QLatin1Char('-') && i + 1 < n && c[i + 1] == QLatin1Char('-')) ||
            (ch == QLatin1Char('/') && i + 1 < n && c[i + 1] == QLatin1Char('*'))) {
            return false; // a parameter or a comment
        }
        if (ch.isDigit() || (ch == QLatin1Char('.') && i + 1 < n && c[i + 1].isDigit())) {
            qsizetype j = i;
            bool whole = true;
            while (j < n && (isWord(c[j]) || c[j] == QLatin1Char('.') ||
                             ((c[j] == QLatin1Char('+') || c[j] == QLatin1Char('-')) && j > i &&
                              (c[j - 1] == QLatin1Char('e') || c[j - 1] == QLatin1Char('E'))))) {
                whole = whole && c[j].isDigit();
                ++j;
            }
            bool ok = false;
            const qint64 value = whole && values ? QStringView(c + i, j - i).toLongLong(&ok) : 0;
            if (ok) {
                literals.push_back({false, value, 0, 0});
                replace(i, j);
            }
            // else a real, or a number SQLite reads as one: kept as written
            i = j;
            continue;
        }
        if (isWord(ch)) {
            qsizetype j = i;
            while (j < n && isWord(c[j])) {
                ++j;
            }
            const QStringView word(c + i, j - i);
            if (word.compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0 ||
                word.compare(QLatin1String("RETURNING"), Qt::CaseInsensitive) == 0 ||
                word.compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0) {
                return false;
            }
            if (word.compare(QLatin1String("VALUES"), Qt::CaseInsensitive) == 0) {
                values = true;
            }
            i = j;
            continue;
        }
        ++i;
    }
    if (!values || literals.empty() || literals.size() > 999) {
        return false;
    }
    shape.append(c + copied, n - copied);
    cells.resize(literals.size());
    for (size_t k = 0; k < literals.size(); ++k) {
        TSqlCell &cell = cells[k];
        if (literals[k].IsText) {
            cell.Kind = TSqlCell::ckText;
            cell.Data = text.constData() + literals[k].Start;
            cell.Size = int(literals[k].Size);
        } else {
            cell.Kind = TSqlCell::ckInteger;
            cell.Integer = literals[k].Integer;
        }
    }
    return true;
}

// A single INSERT of literals: its parameter form, kept prepared on the connection. False when
// the statement has another form or its parameter form does not compile.
bool PrepareLiteralForm(TStatementImpl &d, sqlite3 *conn)
{
    if (d.Tr.Sql.size() != 1 || !d.BindNames.isEmpty() || !d.Tr.ReturningBinds.empty() || !d.Tr.StoreTargets.empty() ||
        !LiteralForm(d.Tr.Sql.front(), d.LiteralShape, d.LiteralCells, d.LiteralText)) {
        d.LiteralShape.clear();
        return false;
    }
    d.LiteralShapeHash = SqlKeptHash(d.LiteralShape);
    sqlite3_stmt *stmt = SqlTakeKept(conn, d.LiteralShape, d.LiteralShapeHash);
    if (stmt == nullptr) {
        const QByteArray utf8 = d.LiteralShape.toUtf8();
        if (sqlite3_prepare_v3(conn, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK ||
            sqlite3_bind_parameter_count(stmt) != int(d.LiteralCells.size())) {
            sqlite3_finalize(stmt);
            d.LiteralShape.clear();
            return false;
        }
    }
    d.Stmts.push_back(stmt);
    d.LiteralConn = conn;
    return true;
}

void PrepareTranslated(TStatementImpl &d, sqlite3 *conn)
{
    for (const QString &text : d.Tr.Sql) {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray utf8 = text.toUtf8();
        if (sqlite3_prepare_v3(conn, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
            SQLITE_OK) {
            ThrowSqlite(conn, text);
        }
        d.Stmts.push_back(stmt);
    }
}

constexpr size_t kLiteralInsertForms = 256;

bool LiteralFormCurrent(const TLiteralInsertForm &form)
{
    return form.Catalog == CatalogGeneration() && form.Code == PlsqlCodeGeneration() &&
           form.Privileges == PrivilegeGeneration();
}

// What a translation depends on besides its text: the schema its names resolve in and, while the
// session acts as another user (a definer's-rights unit, a view compiling), that user's privileges.
QString TranslationScope(const TSessionImpl &session)
{
    return session.User == session.Schema ? session.Schema : session.Schema + QChar(0) + session.User;
}

// The parameter form of a literal INSERT with its constant parameters (those that are the same
// for every statement of the shape) written back as the SQL literals they stand for, and the
// others numbered ?1, ?2, .. in order; valueSources gets the source of each. cells are the
// values of the parameter form's parameters for one statement. False when the form holds
// something the scan does not know (it holds no string literals: those are parameters).
bool ValueShapeOf(const QString &paramShape, const std::vector<TLiteralSource> &sources, const std::vector<TSqlCell> &cells,
                  QString &valueShape, std::vector<size_t> &valueSources)
{
    valueShape.clear();
    valueSources.clear();
    valueShape.reserve(paramShape.size());
    const QChar *c = paramShape.constData();
    const qsizetype n = paramShape.size();
    qsizetype copied = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar ch = c[i];
        if (ch == QLatin1Char('"') || ch == QLatin1Char('`') || ch == QLatin1Char('[')) {
            i = QuotedNameEnd(c, n, i);
            if (i < 0) {
                return false;
            }
            continue;
        }
        if (ch == QLatin1Char('\'')) {
            return false;
        }
        if (ch != QLatin1Char('?')) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        size_t number = 0;
        while (j < n && c[j] >= QLatin1Char('0') && c[j] <= QLatin1Char('9') && number <= sources.size()) {
            number = number * 10 + size_t(c[j].unicode() - '0');
            ++j;
        }
        if (number == 0 || number > sources.size() || number > cells.size()) {
            return false;
        }
        const size_t index = number - 1;
        valueShape.append(c + copied, i - copied);
        copied = j;
        i = j;
        if (sources[index].Kind != TLiteralSource::lsConstant) {
            valueSources.push_back(index);
            valueShape += QLatin1Char('?');
            valueShape += QString::number(valueSources.size());
            continue;
        }
        const TSqlCell &cell = cells[index];
        switch (cell.Kind) {
        case TSqlCell::ckInteger:
            valueShape += cell.Integer < 0 ? QLatin1Char('(') + QString::number(cell.Integer) + QLatin1Char(')')
                                           : QString::number(cell.Integer);
            break;
        case TSqlCell::ckText:
            if (std::memchr(cell.Data, 0, size_t(cell.Size)) != nullptr) {
                return false; // SQLite's text of a statement ends at a zero
            }
            valueShape += SqlText(QString::fromUtf8(cell.Data, cell.Size));
            break;
        default:
            return false;
        }
    }
    valueShape.append(c + copied, n - copied);
    return true;
}

// The stored shape of a value shape (see TLiteralInsertForm): each ora_store(?n, code, length,
// charsem, precision, scale, fractional, leading, 'column') whose arguments after ?n are
// literals becomes ?n, and types[n - 1] the type those arguments give; so does
// ora_store(ora_num(?n), ..) (converted[n - 1] 2 for it). False when there is none.
bool StoredShapeOf(const QString &valueShape, size_t count, QString &stored, std::vector<TOraType> &types,
                   std::vector<unsigned char> &converted)
{
    static const QString call = QStringLiteral("ora_store(");
    static const QString numberCall = QStringLiteral("ora_num(?");
    stored.clear();
    types.assign(count, TOraType());
    converted.assign(count, 0);
    const QChar *c = valueShape.constData();
    const qsizetype n = valueShape.size();
    qsizetype copied = 0;
    bool any = false;
    for (qsizetype at = valueShape.indexOf(call); at >= 0; at = valueShape.indexOf(call, at + 1)) {
        if (at < copied) {
            continue; // inside the column name of the call just taken
        }
        qsizetype i = at + call.size();
        const bool ofNumber = QStringView(valueShape).mid(i).startsWith(numberCall);
        if (ofNumber) {
            i += numberCall.size();
        } else if (i < n && c[i] == QLatin1Char('?')) {
            ++i;
        } else {
            continue;
        }
        const auto number = [&](long long &value) {
            const bool negative = i < n && c[i] == QLatin1Char('-');
            qsizetype j = negative ? i + 1 : i;
            const qsizetype first = j;
            value = 0;
            while (j < n && c[j].isDigit() && j - first < 9) {
                value = value * 10 + (c[j].unicode() - '0');
                ++j;
            }
            if (j == first || (j < n && c[j].isDigit())) {
                return false;
            }
            value = negative ? -value : value;
            i = j;
            return true;
        };
        const auto comma = [&] {
            if (i + 1 < n && c[i] == QLatin1Char(',') && c[i + 1] == QLatin1Char(' ')) {
                i += 2;
                return true;
            }
            return false;
        };
        long long parameter = 0;
        if (!number(parameter) || parameter < 1 || size_t(parameter) > count ||
            (ofNumber && (i >= n || c[i++] != QLatin1Char(')')))) {
            continue;
        }
        long long args[7] = {};
        bool ok = true;
        for (long long &arg : args) {
            ok = ok && comma() && number(arg);
        }
        // the column's name, a SQL text literal
        ok = ok && comma() && i < n && c[i] == QLatin1Char('\'');
        if (ok) {
            ++i;
            for (;; ++i) {
                if (i >= n) {
                    ok = false;
                    break;
                }
                if (c[i] == QLatin1Char('\'')) {
                    if (i + 1 < n && c[i + 1] == QLatin1Char('\'')) {
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
            }
        }
        ok = ok && i < n && c[i] == QLatin1Char(')');
        if (!ok || converted[size_t(parameter - 1)]) {
            continue;
        }
        TOraType &type = types[size_t(parameter - 1)];
        type.Code = static_cast<TOraTypeCode>(int(args[0]));
        type.Length = int(args[1]);
        type.CharSemantics = args[2] != 0;
        type.Precision = int(args[3]);
        type.Scale = int(args[4]);
        type.FractionalPrecision = int(args[5]);
        type.LeadingPrecision = int(args[6]);
        converted[size_t(parameter - 1)] = ofNumber ? 2 : 1;
        stored.append(c + copied, at - copied);
        stored += QLatin1Char('?');
        stored += QString::number(parameter);
        copied = i + 1;
        any = true;
    }
    if (!any) {
        stored.clear();
        return false;
    }
    stored.append(c + copied, n - copied);
    return true;
}

// The cells of a literal INSERT with the store conversions of the form's stored shape applied,
// into converted; false when one of them needs the general conversion (or stores NULL).
bool ConvertStoredCells(const TLiteralInsertForm &form, const std::vector<TSqlCell> &cells,
                        QVarLengthArray<TSqlCell, 16> &converted)
{
    converted.resize(qsizetype(cells.size()));
    for (size_t i = 0; i < cells.size(); ++i) {
        TSqlCell &cell = converted[qsizetype(i)];
        cell = cells[i];
        if (!form.StoredConverted[i]) {
            continue;
        }
        if (form.StoredConverted[i] == 2) {
            // ora_num of the literal's digits: the number as ora_num hands it on
            if (cell.Kind != TSqlCell::ckText) {
                return false;
            }
            TOraNumber value;
            if (!TryParseOraNumber(QString::fromLatin1(cell.Data, cell.Size), value) || value.StoresAsText() ||
                (!value.IsInt && std::isnan(value.Dbl))) {
                return false;
            }
            cell = TSqlCell();
            if (value.IsInt) {
                cell.Kind = TSqlCell::ckInteger;
                cell.Integer = value.Int;
            } else {
                cell.Kind = TSqlCell::ckFloat;
                cell.Float = value.Dbl;
            }
        }
        const TSqlCell source = cell;
        TOraNumber number;
        switch (StoreFast(source, form.StoredTypes[i], &number)) {
        case TStoreFast::sfAsIs:
            break;
        case TStoreFast::sfNumber:
            if (number.IsInt) {
                cell = TSqlCell();
                cell.Kind = TSqlCell::ckInteger;
                cell.Integer = number.Int;
            } else if (!number.StoresAsText() && !std::isnan(number.Dbl)) {
                cell = TSqlCell();
                cell.Kind = TSqlCell::ckFloat;
                cell.Float = number.Dbl;
            } else {
                return false; // kept as text, or NULL: the SQL form does it
            }
            break;
        case TStoreFast::sfGeneral:
            return false;
        }
    }
    return true;
}

// A literal INSERT whose shape has a form: its parameters bound from its own literals, nothing
// parsed or translated. False when the shape has no current form.
bool PrepareFromLiteralForm(TStatementImpl &d, TSessionImpl &session, const QString &sql, const TSourceShape &shape,
                            const QString &key)
{
    const auto it = session.LiteralInserts.find(key);
    if (it == session.LiteralInserts.end()) {
        return false;
    }
    if (!LiteralFormCurrent(*it->second)) {
        session.LiteralInserts.erase(it);
        return false;
    }
    if (it->second->Ast == nullptr) {
        return false; // seen once so far, or the shape's translation depends on its values
    }
    const std::shared_ptr<const TLiteralInsertForm> form = it->second;
    const size_t count = form->ValueSources.size();
    d.LiteralCells.resize(count);
    d.LiteralText.clear();
    // A text cell's Data is set once LiteralText no longer grows.
    QVarLengthArray<qsizetype, 64> textAt{};
    textAt.resize(qsizetype(count));
    for (size_t i = 0; i < count; ++i) {
        const TLiteralSource &source = form->Sources[form->ValueSources[i]];
        TSqlCell &cell = d.LiteralCells[i];
        qsizetype at = -1;
        if (source.Kind == TLiteralSource::lsLiteral) {
            cell = SourceLiteralCell(sql, shape.Literals[size_t(source.Literal)], d.LiteralText, at);
        } else {
            cell = TSqlCell();
            cell.Kind = TSqlCell::ckInteger;
            cell.Integer = ShapeTextOffset(shape, source.ShapeAt);
        }
        textAt[qsizetype(i)] = at;
    }
    for (size_t i = 0; i < count; ++i) {
        if (textAt[qsizetype(i)] >= 0) {
            d.LiteralCells[i].Data = d.LiteralText.constData() + textAt[qsizetype(i)];
        }
    }
    // The values the store conversion takes here go in converted, through the stored shape.
    QVarLengthArray<TSqlCell, 16> converted;
    const bool stored = !form->StoredShape.isEmpty() && ConvertStoredCells(*form, d.LiteralCells, converted);
    if (stored) {
        std::copy(converted.begin(), converted.end(), d.LiteralCells.begin());
    }
    const QString &text = stored ? form->StoredShape : form->ValueShape;
    const size_t textHash = stored ? form->StoredShapeHash : form->ValueShapeHash;
    sqlite3_stmt *stmt = SqlTakeKept(session.Conn, text, textHash);
    if (stmt == nullptr) {
        const QByteArray utf8 = text.toUtf8();
        if (sqlite3_prepare_v3(session.Conn, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
                SQLITE_OK ||
            sqlite3_bind_parameter_count(stmt) != int(count)) {
            sqlite3_finalize(stmt);
            session.LiteralInserts.erase(key);
            return false;
        }
    }
    d.Form = form;
    d.Tr = form->Tr;
    d.CommandCode = form->CommandCode;
    d.Translated = true;
    d.Query = false;
    d.Stmts.push_back(stmt);
    d.LiteralConn = session.Conn;
    d.LiteralShape = text;
    d.LiteralShapeHash = textHash;
    return true;
}

// After a literal INSERT was translated: translates its probe (the same shape with other
// values) and keeps the form when both translations differ only where the literals stand, else
// notes that the shape has none. Generations are read first, so a change meanwhile makes the
// form stale at once.
void NoteLiteralForm(const TStatementImpl &d, TSessionImpl &session, const QString &sql, const TSourceShape &shape,
                     const QString &key, quint64 catalog, quint64 code, quint64 privileges)
{
    if (session.LiteralInserts.size() >= kLiteralInsertForms) {
        session.LiteralInserts.clear();
    }
    const auto made = [&] {
        auto form = std::make_shared<TLiteralInsertForm>();
        form->Catalog = catalog;
        form->Code = code;
        form->Privileges = privileges;
        return form;
    };
    // A shape seen the first time is only noted: most statements of a script that are not
    // repeated cost no probe.
    const auto note = [&](bool probed) {
        auto none = made();
        none->Probed = probed;
        session.LiteralInserts[key] = std::move(none);
    };
    const auto seen = session.LiteralInserts.find(key);
    if (seen == session.LiteralInserts.end()) {
        note(false);
        return;
    }
    if (seen->second->Probed) {
        return;
    }
    auto form = made();
    form->Probed = true;
    // Kept without a statement when the shape's translation depends on its values.
    const auto noForm = [&] { note(true); };
    try {
        const QString probe = ProbeStatement(shape);
        TSourceShape probeShape;
        if (!SourceInsertShape(probe, probeShape)) {
            noForm();
            return;
        }
        TParseResult parsed = ParseStatement(probe);
        if (!parsed.Ok() || parsed.Statement->Kind != TNodeKind::nkInsert) {
            noForm();
            return;
        }
        TTranslator translator(session, probe);
        const TTranslation tr = translator.Translate(*parsed.Statement);
        QString probeParams;
        std::vector<TSqlCell> probeCells;
        QByteArray probeText;
        if (tr.Sql.size() != 1 || !tr.BindNames.isEmpty() || !tr.ReturningBinds.empty() || !tr.StoreTargets.empty() ||
            !LiteralForm(tr.Sql.front(), probeParams, probeCells, probeText) || probeParams != d.LiteralShape ||
            !MapLiteralSources(shape, sql, d.LiteralCells, probeShape, probe, probeCells, form->Sources)) {
            noForm();
            return;
        }
        form->ParamShape = d.LiteralShape;
        if (!ValueShapeOf(form->ParamShape, form->Sources, d.LiteralCells, form->ValueShape, form->ValueSources)) {
            noForm();
            return;
        }
        form->ValueShapeHash = SqlKeptHash(form->ValueShape);
        if (StoredShapeOf(form->ValueShape, form->ValueSources.size(), form->StoredShape, form->StoredTypes,
                          form->StoredConverted)) {
            form->StoredShapeHash = SqlKeptHash(form->StoredShape);
        }
        form->Tr = d.Tr;
        form->CommandCode = d.CommandCode;
        form->Ast = std::shared_ptr<const TStatementNode>(std::move(parsed.Statement));
    } catch (const EEngineError &) {
        noForm(); // the probe does not translate: values matter
        return;
    }
    session.LiteralInserts[key] = std::move(form);
}

// A query of a shape whose parameter form is in the session's query cache: the form with this
// query's literals bound, nothing parsed or translated. False when the shape has no form.
bool PrepareFromQueryForm(TStatementImpl &d, TSessionImpl &session, const QString &sql, const TSourceShape &shape)
{
    const TQueryCache::TKey key = TQueryCache::KeyOfShape(shape.Shape, TranslationScope(session));
    if (!session.QueryCache->Take(key, d.Tr, d.CommandCode, d.Stmts)) {
        return false;
    }
    d.Translated = true;
    d.Query = true;
    d.Cache = session.QueryCache;
    d.CacheKey = key;
    std::vector<qsizetype> textAt(shape.Literals.size(), -1);
    d.QueryLiteralCells.resize(shape.Literals.size());
    for (size_t k = 0; k < shape.Literals.size(); ++k) {
        d.QueryLiteralCells[k] = SourceLiteralCell(sql, shape.Literals[k], d.QueryLiteralText, textAt[k]);
    }
    for (size_t k = 0; k < textAt.size(); ++k) {
        if (textAt[k] >= 0) {
            d.QueryLiteralCells[k].Data = d.QueryLiteralText.constData() + textAt[k];
        }
    }
    if (d.Stmts.empty()) {
        PrepareTranslated(d, session.Conn);
    }
    return true;
}

bool SameColumns(const std::vector<TColumnInfo> &a, const std::vector<TColumnInfo> &b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const TColumnInfo &x = a[i];
        const TColumnInfo &y = b[i];
        if (x.Name != y.Name || !(x.Type == y.Type) || x.TypeCode != y.TypeCode || x.TypeName != y.TypeName ||
            x.Size != y.Size || x.CharLength != y.CharLength || x.Precision != y.Precision || x.Scale != y.Scale ||
            x.Nullable != y.Nullable) {
            return false;
        }
    }
    return true;
}

// After a query of a literal shape was translated and prepared: the second time the shape comes,
// translates its probe and keeps the parameter form in the query cache when both translations
// differ only where the literals stand; otherwise notes that the shape has none. Generations
// are read before the first translation, so a change meanwhile makes the form stale at once.
void NoteQueryForm(const TStatementImpl &d, TSessionImpl &session, const QString &sql, const TSourceShape &shape,
                   const QString &noteKey, quint64 catalog, quint64 code, quint64 privileges)
{
    if (session.LiteralInserts.size() >= kLiteralInsertForms) {
        session.LiteralInserts.clear();
    }
    const auto note = [&](bool probed) {
        auto none = std::make_shared<TLiteralInsertForm>();
        none->Catalog = catalog;
        none->Code = code;
        none->Privileges = privileges;
        none->Probed = probed;
        session.LiteralInserts[noteKey] = std::move(none);
    };
    const auto seen = session.LiteralInserts.find(noteKey);
    if (seen == session.LiteralInserts.end() || !LiteralFormCurrent(*seen->second)) {
        note(false); // one-off queries cost no probe
        return;
    }
    if (seen->second->Probed) {
        return;
    }
    note(true);
    if (d.Tr.Sql.size() != 1 || d.Stmts.size() != 1 || !d.Tr.StoreTargets.empty() || !d.Tr.ReturningBinds.empty() ||
        !d.Tr.StoreFallbackSql.isEmpty()) {
        return;
    }
    try {
        const QString probe = ProbeStatement(shape);
        TSourceShape probeShape;
        if (!SourceQueryShape(probe, probeShape)) {
            return;
        }
        TParseResult parsed = ParseStatement(probe);
        if (!parsed.Ok() || parsed.Statement->Kind != TNodeKind::nkSelectStmt) {
            return;
        }
        TTranslator translator(session, probe);
        StatementTranslated();
        TTranslation tr = translator.Translate(*parsed.Statement);
        if (tr.Sql.size() != 1 || !tr.IsQuery || tr.IsWrite || tr.NoWait != d.Tr.NoWait || tr.IsUpdate != d.Tr.IsUpdate ||
            tr.BindNames != d.Tr.BindNames || tr.Aliases != d.Tr.Aliases || !tr.StoreTargets.empty() ||
            !tr.ReturningBinds.empty() || !tr.StoreFallbackSql.isEmpty() || !SameColumns(tr.Columns, d.Tr.Columns)) {
            return;
        }
        // The literals follow the parameters the query's binds use.
        const int firstParam = sqlite3_bind_parameter_count(d.Stmts.front()) + 1;
        QString form;
        if (!QueryParamForm(shape, sql, d.Tr.Sql.front(), probeShape, probe, tr.Sql.front(), firstParam, form)) {
            return;
        }
        tr.Sql = QStringList{form};
        std::vector<sqlite3_stmt *> none;
        TQueryCache::TKey key = TQueryCache::KeyOfShape(shape.Shape, TranslationScope(session));
        key.Catalog = catalog;
        key.Code = code;
        session.QueryCache->Give(key, tr, d.CommandCode, none);
    } catch (const EEngineError &) {
        // the probe does not translate: the values matter
    }
}

// One unset value per bind name of the statement.
void ClearBinds(TStatementImpl &d)
{
    d.Binds.resize(size_t(d.BindNames.size()));
    d.BindSet.assign(size_t(d.BindNames.size()), false);
    d.BindPlain.assign(size_t(d.BindNames.size()), false);
}

} // namespace

namespace {

// A statement of the client's that does not parse or translate raises SERVERERROR too.
void PrepareFailed(TSessionImpl &session, const QString &sql, const EEngineError &e)
{
    SqlTraceParseError(session, sql, e.Error().Code);
    const TSessionCall sessionCall(session);
    if (sessionCall.Outermost()) {
        session.ThrowIfKilled();
    }
    const TPlsqlClientCall call(session);
    if (call.Outermost()) {
        PlsqlServerError(session, e.Error());
    }
}

} // namespace

std::unique_ptr<TStatement> TSession::Prepare(const QString &sql)
try {
    const TSessionCall sessionCall(*FImpl);
    if (sessionCall.Outermost()) {
        FImpl->CheckKilled();
    }
    TSqlTraceParse traceParse(*FImpl, sql);
    std::unique_ptr<TStatement> statement(new TStatement());
    TStatementImpl &d = *statement->FImpl;
    traceParse.Into(d.Trace, d.CommandCode);
    d.Session = FImpl.get();
    d.CallState = FImpl->CallState;
    d.Sql = sql;
    // A query prepared before against the same catalogue: no parsing, no translation, and
    // usually SQLite's statement itself.
    const TQueryCache::TKey cacheKey = TQueryCache::KeyOf(sql, TranslationScope(*FImpl));
    if (FImpl->QueryCache && FImpl->QueryCache->Take(cacheKey, d.Tr, d.CommandCode, d.Stmts)) {
        d.Translated = true;
        d.Query = true;
        if (d.Stmts.empty()) {
            PrepareTranslated(d, FImpl->Conn);
        }
        d.Cache = FImpl->QueryCache;
        d.CacheKey = cacheKey;
        d.BindNames = d.Tr.BindNames;
        ClearBinds(d);
        d.Dyn.Opened(*FImpl, sql, d.CommandCode, &d.Tr.Aliases);
        return statement;
    }
    // A literal INSERT of a shape seen before runs through that shape's form.
    TSourceShape shape;
    const bool insertShape = FImpl->QueryCache && SourceInsertShape(sql, shape);
    if (!insertShape && PlsqlIsAlterUnit(sql)) { // an INSERT's text is no ALTER of a unit
        d.PlsqlAlter = true;
        return statement;
    }
    QString shapeKey;
    const quint64 catalog = cacheKey.Catalog;
    const quint64 code = cacheKey.Code;
    const quint64 privileges = PrivilegeGeneration();
    // A query of a literal shape seen before runs through its parameter form.
    bool queryShape = false;
    if (insertShape) {
        const QString scope = TranslationScope(*FImpl);
        shapeKey.reserve(shape.Shape.size() + 1 + scope.size());
        shapeKey += shape.Shape;
        shapeKey += QChar(0);
        shapeKey += scope;
        if (PrepareFromLiteralForm(d, *FImpl, sql, shape, shapeKey)) {
            d.Binds.clear();
            d.Dyn.Opened(*FImpl, sql, d.CommandCode, &d.Tr.Aliases);
            return statement;
        }
    } else if (FImpl->QueryCache && SourceQueryShape(sql, shape)) {
        queryShape = true;
        shapeKey = shape.Shape + QChar(0) + TranslationScope(*FImpl);
        if (PrepareFromQueryForm(d, *FImpl, sql, shape)) {
            d.BindNames = d.Tr.BindNames;
            ClearBinds(d);
            d.Dyn.Opened(*FImpl, sql, d.CommandCode, &d.Tr.Aliases);
            return statement;
        }
    }
    TParseResult parsed = ParseStatement(sql);
    if (!parsed.Ok()) {
        const TSqlError &e = *parsed.Error;
        throw EEngineError(e.OraCode, e.Message, e.Offset);
    }
    d.Ast = std::move(parsed.Statement);
    d.CommandCode = CommandCodeOf(*d.Ast);
    switch (d.Ast->Kind) {
    case TNodeKind::nkSelectStmt:
    case TNodeKind::nkInsert:
    case TNodeKind::nkMultiInsert:
    case TNodeKind::nkUpdate:
    case TNodeKind::nkDelete:
    case TNodeKind::nkMerge: {
        TTranslator translator(*FImpl, sql);
        StatementTranslated();
        d.Tr = translator.Translate(*d.Ast);
        d.Translated = true;
        d.Query = d.Tr.IsQuery;
        d.BindNames = d.Tr.BindNames;
        if (d.Ast->Kind != TNodeKind::nkInsert || !PrepareLiteralForm(d, FImpl->Conn)) {
            PrepareTranslated(d, FImpl->Conn);
        } else if (!shapeKey.isEmpty()) {
            NoteLiteralForm(d, *FImpl, sql, shape, shapeKey, catalog, code, privileges);
        }
        // Plain queries are kept for the next Prepare of the same text; statements that write
        // or lock (FOR UPDATE) are not.
        if (d.Ast->Kind == TNodeKind::nkSelectStmt && d.Tr.IsQuery && !d.Tr.IsWrite && FImpl->QueryCache) {
            d.Cache = FImpl->QueryCache;
            d.CacheKey = cacheKey;
            if (queryShape) {
                NoteQueryForm(d, *FImpl, sql, shape, shapeKey, catalog, code, privileges);
            }
        }
        break;
    }
    case TNodeKind::nkPlsqlUnit:
        if (d.Ast->As<TPlsqlUnitStmt>()->UnitType == QLatin1String("BLOCK")) {
            d.BindNames = PlsqlBlockBindNames(sql);
        }
        break;
    case TNodeKind::nkCall:
        d.BindNames = PlsqlBlockBindNames(sql);
        break;
    default:
        break;
    }
    ClearBinds(d);
    d.Dyn.Opened(*FImpl, sql, d.CommandCode, d.Translated ? &d.Tr.Aliases : nullptr);
    return statement;
} catch (const EEngineError &e) {
    PrepareFailed(*FImpl, sql, e);
    throw;
} catch (...) {
    const EEngineError e = CurrentEngineError();
    PrepareFailed(*FImpl, sql, e);
    throw e;
}

std::unique_ptr<TStatement> TStatementFactory::Query(TSessionImpl &session, const QString &text,
                                                     const QString &sqliteSql, std::vector<TColumnInfo> columns,
                                                     const QStringList &bindNames)
{
    std::unique_ptr<TStatement> statement(new TStatement());
    TStatementImpl &d = *statement->FImpl;
    d.Session = &session;
    d.CallState = session.CallState;
    d.Sql = text;
    d.CommandCode = 3;
    d.Translated = true;
    d.Query = true;
    d.Tr.Sql = QStringList{sqliteSql};
    d.Tr.IsQuery = true;
    d.Tr.Columns = std::move(columns);
    d.Tr.BindNames = bindNames;
    PrepareTranslated(d, session.Conn);
    d.BindNames = bindNames;
    ClearBinds(d);
    d.Dyn.Opened(session, text, d.CommandCode, nullptr);
    return statement;
}

long long TSession::Execute(const QString &sql, const QVariantList &binds)
{
    auto statement = Prepare(sql);
    for (int i = 0; i < binds.size() && i < statement->BindNames().size(); ++i) {
        statement->Bind(i + 1, binds.at(i));
    }
    statement->Execute();
    if (statement->IsQuery()) {
        while (statement->Next()) {
        }
    }
    return statement->RowsProcessed();
}

} // namespace engine

// ---------------------------------------------------------------- stored LOB origin

namespace engine {

TStoredColumn StoredColumnOf(const TStatement &stmt, int column)
{
    TStoredColumn origin;
    const TStatementImpl &d = *stmt.Impl();
    if (d.Stmts.empty() || column < 0 || column >= sqlite3_column_count(d.Stmts.front())) {
        return origin;
    }
    sqlite3_stmt *h = d.WholeStmt != nullptr ? d.WholeStmt : d.Stmts.front();
    const char *table = sqlite3_column_table_name(h, column);
    const char *name = sqlite3_column_origin_name(h, column);
    if (table && name) {
        origin.Table = QString::fromUtf8(table);
        origin.Column = QString::fromUtf8(name);
    }
    return origin;
}

} // namespace engine

namespace engine {

bool StoredColumnIsNull(const TStatement &stmt, int column)
{
    const TStatementImpl &d = *stmt.Impl();
    if (d.Stmts.empty() || column < 0 || column >= sqlite3_column_count(d.Stmts.front())) {
        return true;
    }
    if (std::find(d.DeferredLobs.begin(), d.DeferredLobs.end(), column) != d.DeferredLobs.end()) {
        return DeferredLobAt(stmt, column) == TDeferredLob::Null;
    }
    return sqlite3_column_type(d.Stmts.front(), column) == SQLITE_NULL;
}

bool StoredColumnReadOnce(const TStatement &stmt, int column)
{
    const TStatementImpl &d = *stmt.Impl();
    if (d.Stmts.empty()) {
        return false;
    }
    sqlite3_stmt *whole = d.WholeStmt != nullptr ? d.WholeStmt : d.Stmts.front();
    const char *table = column >= 0 && column < sqlite3_column_count(whole) ? sqlite3_column_table_name(whole, column)
                                                                            : nullptr;
    return table != nullptr && LobTableReadOnce(d.Session->Conn, QString::fromUtf8(sqlite3_sql(whole)), QString::fromUtf8(table));
}

bool DeferStoredLobs(TStatement &stmt, const std::vector<int> &columns)
{
    TStatementImpl &d = *stmt.Impl();
    if (columns.empty() || !d.Query || !d.Active || d.HasRow || d.Rows != 0 || d.Stmts.size() != 1 ||
        d.WholeStmt != nullptr) {
        return false;
    }
    const TSessionStep step(*d.Session, *d.CallState);
    sqlite3_stmt *whole = d.Stmts.front();
    const QString wholeSql = QString::fromUtf8(sqlite3_sql(whole));
    for (int column : columns) {
        // the row a later read takes by ROWID is the row the value came from
        if (!StoredColumnReadOnce(stmt, column)) {
            return false;
        }
    }
    const QString sql = LobDeferredSql(wholeSql, columns);
    if (sql.isEmpty()) {
        return false;
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *deferred = nullptr;
    if (sqlite3_prepare_v3(d.Session->Conn, utf8.constData(), int(utf8.size()), 0, &deferred, nullptr) != SQLITE_OK ||
        sqlite3_column_count(deferred) != sqlite3_column_count(whole)) {
        sqlite3_finalize(deferred);
        return false;
    }
    try {
        d.BindAll(deferred);
    } catch (...) {
        sqlite3_finalize(deferred);
        throw;
    }
    d.WholeStmt = whole;
    d.Stmts.front() = deferred;
    d.DeferredLobs = columns;
    return true;
}

void ReadStoredLobsWhole(TStatement &stmt)
{
    TStatementImpl &d = *stmt.Impl();
    if (d.WholeStmt == nullptr) {
        return;
    }
    const TSessionStep step(*d.Session, *d.CallState);
    d.RestoreWhole();
    // the statement as prepared was bound by Execute and never stepped
    if (d.Active) {
        d.HasRow = false;
        d.Rows = 0;
    }
}

} // namespace engine
