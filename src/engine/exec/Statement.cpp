#include "engine/dict/ColumnUsage.h"
#include "engine/ddl/AdminStatements.h"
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
#include "engine/exec/StatementImpl.h"
#include "engine/exec/ErrorLog.h"
#include "engine/storage/LobStore.h"
#include "engine/storage/PartitionCatalog.h"
#include "engine/types/OraError.h"
#include "engine/exec/QueryCache.h"
#include "engine/session/SessionImpl.h"
#include "engine/session/SessionCall.h"
#include "engine/session/Autonomous.h"
#include "engine/session/RedoCapture.h"
#include "engine/session/TxnKeep.h"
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
        BindValue(stmt, i, Binds[index]);
    }
}

void TStatementImpl::BindValue(sqlite3_stmt *stmt, int i, const TBindValue &bind)
{
    if (bind.Value.typeId() == QMetaType::Double &&
        bind.Type.Code != TOraTypeCode::otBinaryDouble &&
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
            return;
        }
        if (n.IsDecimal()) {
            sqlite3_bind_double(stmt, i, n.Dbl);
            return;
        }
    }
    SqliteBindValue(stmt, i, bind.Value);
}

void TStatementImpl::LockRows()
{
    if (Tr.LockSql.isEmpty()) {
        return;
    }
    if (Tr.LockLater && LiteralShape.isEmpty() && !AutonomousActive(*Session)) {
        // The caller's lock: kept with its bind values and read only if a unit begins in this
        // transaction (AutonomousDeferLockRows says why that finds the same rows).
        TAutoPendingLock lock;
        lock.Sql = Tr.LockSql.toUtf8();
        for (const QString &table : Tr.LockTables) {
            lock.Tables.push_back(table.toUtf8());
        }
        const int literals = int(QueryLiteralCells.size());
        lock.Bind = [binds = Binds, cells = QueryLiteralCells, literals](sqlite3_stmt *stmt) {
            const int count = sqlite3_bind_parameter_count(stmt) - literals;
            for (int k = 0; k < literals; ++k) {
                SqliteBindCell(stmt, count + k + 1, cells[size_t(k)], false);
            }
            for (int i = 1; i <= count && size_t(i) <= binds.size(); ++i) {
                BindValue(stmt, i, binds[size_t(i - 1)]);
            }
        };
        AutonomousDeferLockRows(*Session, std::move(lock));
        return;
    }
    if (LockStmt == nullptr) {
        const QByteArray utf8 = Tr.LockSql.toUtf8();
        if (sqlite3_prepare_v3(Session->Conn, utf8.constData(), int(utf8.size()),
                               SQLITE_PREPARE_PERSISTENT, &LockStmt, nullptr) != SQLITE_OK) {
            ThrowSqlite(Session->Conn, Tr.LockSql);
        }
    }
    BindAll(LockStmt);
    const int tables = int(Tr.LockTables.size());
    std::vector<std::vector<qint64>> rows(static_cast<size_t>(tables));
    int rc;
    while ((rc = sqlite3_step(LockStmt)) == SQLITE_ROW) {
        for (int i = 0; i < tables; ++i) {
            if (sqlite3_column_type(LockStmt, i) != SQLITE_NULL) { // an outer join's missing row
                rows[size_t(i)].push_back(sqlite3_column_int64(LockStmt, i));
            }
        }
    }
    sqlite3_reset(LockStmt);
    if (rc != SQLITE_DONE) {
        ThrowSqlite(Session->Conn, Tr.LockSql);
    }
    // NOWAIT never waits, so it meets no deadlock either: the row is busy (WAIT n does wait)
    bool noWait = false;
    if (Node().Kind == TNodeKind::nkSelectStmt) {
        const TQueryNode *query = Node().As<TSelectStmt>()->Query.get();
        noWait = query && query->ForUpdate && query->ForUpdate->Wait == TLockWait::lwNowait;
    }
    for (int i = 0; i < tables; ++i) {
        AutonomousLockRows(*Session, Tr.LockTables[i].toUtf8(), rows[size_t(i)], noWait);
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
    for (size_t i = 0; i < Tr.ReturningBinds.size(); ++i) {
        Binds[size_t(Tr.ReturningBinds[i])].Returned.clear();
    }
    // A statement of several steps, or one whose table has statement triggers, runs under a
    // savepoint: a step or a trigger that fails undoes the whole statement with what its
    // triggers wrote, and nothing of the transaction before it.
    const bool multi = Stmts.size() > 1 || PlsqlHasStatementTriggers(*Session, Node(), triggers);
    // On a file with a page limit, a single-row write runs with the limit lifted under the
    // savepoint, so that reaching the limit undoes it alone (TSessionImpl::RoomLift).
    bool lifted = false;
    if (multi) {
        Session->Exec(QStringLiteral("SAVEPOINT brv_statement"));
    } else if (Session->PageLimit > 0 &&
               ((Node().Kind == TNodeKind::nkInsert && !Node().As<TInsertStmt>()->Query) ||
                Node().Kind == TNodeKind::nkUpdate)) {
        lifted = Session->RoomLift();
    }
    const bool savepoint = multi || lifted;
    const qsizetype redoMark = RedoMark(*Session);
    const size_t keepMark = KeepMark(*Session);
    const auto autonomousMark = AutonomousMark(*Session);
    try {
        PlsqlFireStatementTriggers(*Session, Node(), true, triggers);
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
            AutonomousCheckConflict(*Session, autonomousMark);
        }
        if (lifted && Session->RoomOver()) {
            throw EEngineError(1653, QStringLiteral("unable to extend table in its tablespace: the database file is full "
                                                    "(its limit of %1 pages reached)")
                                         .arg(Session->PageLimit));
        }
        PlsqlFireStatementTriggers(*Session, Node(), false, triggers);
    } catch (...) {
        RedoTruncate(*Session, redoMark); // the statement's changes are undone
        KeepTruncate(*Session, keepMark);
        if (savepoint) {
            sqlite3_exec(db, "ROLLBACK TO brv_statement; RELEASE brv_statement", nullptr, nullptr, nullptr);
            CatalogChanged(); // what was prepared after a catalogue change it undid is stale
            PrivilegesChanged();
        }
        if (lifted) {
            Session->RoomRestore();
        }
        bool lost = false;
        if (sqlite3_get_autocommit(db) && Session->InTransaction && !starts && KeepWriteRunning(db)) {
            // SQLite ended the transaction under a trigger's or a function's statement: the
            // statement that runs it fails next and begins the transaction again
            if (Session->Keep && !Session->Keep->Pending) {
                Session->Keep->Pending = true;
                try {
                    throw;
                } catch (const EEngineError &e) {
                    Session->Keep->PendingCode = e.Code();
                    Session->Keep->PendingText = e.Message();
                } catch (...) {
                    Session->Keep->PendingCode = 1115;
                    Session->Keep->PendingText = QStringLiteral("IO error reading or writing the database file");
                }
            }
        } else if (sqlite3_get_autocommit(db)) {
            // SQLite rolled the whole transaction back (an I/O error, a full disk): it begins
            // again as it was before the statement, which alone fails; where it cannot, the
            // session has none, and a client whose transaction had earlier work is told it is gone
            if (!(Session->InTransaction && !starts && KeepRestore(*Session))) {
                lost = !starts && Session->InTransaction;
                Session->TransactionEnded(false);
            }
        } else {
            endIfUnchanged();
        }
        AutonomousTruncate(*Session, autonomousMark); // and autonomous commits it took are written again
        Session->RestoreSystemViews();
        if (lost) {
            try {
                throw;
            } catch (const EEngineError &e) {
                throw TransactionLostError(e);
            }
        }
        throw;
    }
    if (savepoint) {
        Session->Exec(QStringLiteral("RELEASE brv_statement"));
    }
    if (lifted) {
        Session->RoomRestore();
    }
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
        // an autonomous unit sees only its own savepoints
        const int rc = !AutonomousHasSavepoint(s, r->Savepoint.Name)
                           ? SQLITE_ERROR
                           : sqlite3_exec(s.Conn, QStringLiteral("ROLLBACK TO %1").arg(SqlIdent(r->Savepoint.Name)).toUtf8().constData(),
                                          nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            RedoRollbackToSavepoint(s, r->Savepoint.Name);
            KeepRollbackToSavepoint(s, r->Savepoint.Name);
            AutonomousRollbackToSavepoint(s, r->Savepoint.Name);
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
        KeepSavepoint(s, Ast->As<TSavepointStmt>()->Name.Name);
        AutonomousSavepoint(s, Ast->As<TSavepointStmt>()->Name.Name);
        return;
    case TNodeKind::nkSetTransaction: {
        const auto *t = Ast->As<TSetTransactionStmt>();
        using K = TSessionTransactionPart::TTxnKind;
        s.SetTransaction(t->ReadOnly                                  ? K::tkReadOnly
                         : t->IsolationLevel == QLatin1String("SERIALIZABLE") ? K::tkSerializable
                                                                      : K::tkReadWrite,
                         t->Name);
        return;
    }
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
            AutonomousCheckTableLock(s, obj->SqliteName, l->Mode);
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
            if (p.Name == QLatin1String("ROW ARCHIVAL VISIBILITY")) {
                const QString value = p.Value.toUpper();
                if (value != QLatin1String("ACTIVE") && value != QLatin1String("ALL")) {
                    throw EEngineError(2248, QStringLiteral("invalid option for ALTER SESSION"), p.Offset);
                }
                s.RowArchivalAll = value == QLatin1String("ALL");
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

// Whether a statement the translator leaves to RunControl is DDL (which commits first).
bool IsDdlStatement(const TStatementNode &node)
{
    switch (node.Kind) {
    case TNodeKind::nkPlsqlUnit:
        return node.As<TPlsqlUnitStmt>()->UnitType != QLatin1String("BLOCK");
    case TNodeKind::nkCall:
    case TNodeKind::nkCommit:
    case TNodeKind::nkRollback:
    case TNodeKind::nkSavepoint:
    case TNodeKind::nkSetTransaction:
    case TNodeKind::nkLockTable:
    case TNodeKind::nkSetConstraints:
    case TNodeKind::nkSetRole:
    case TNodeKind::nkAlterSession:
    case TNodeKind::nkExplainPlan:
    case TNodeKind::nkAlterSystem:
    case TNodeKind::nkCreateContext:
        return false;
    default:
        return true;
    }
}

// The tables (by SQLite name) whose rows or shape a DDL statement changes, or which it takes
// away: those it locks in Oracle before it runs.
std::vector<QByteArray> DdlLockedTables(TSessionImpl &s, const TStatementNode &node)
{
    QString owner = s.Schema;
    QString name;
    const auto take = [&](const TObjectName &n) {
        owner = n.Schema.IsEmpty() ? s.Schema : n.Schema.Name;
        name = n.Name.Name;
    };
    if (const auto *truncate = node.As<TTruncateStmt>()) {
        take(truncate->Table);
    } else if (const auto *drop = node.As<TDropStmt>()) {
        if (drop->ObjectType == QLatin1String("TABLE")) {
            take(drop->Name);
        }
    } else if (const auto *alter = node.As<TAlterTableStmt>()) {
        take(alter->Table);
    } else if (const auto *index = node.As<TCreateIndexStmt>()) {
        if (!index->OnCluster) {
            take(index->Table);
        }
    } else if (const auto *rename = node.As<TRenameStmt>()) {
        name = rename->OldName.Name;
    }
    std::vector<QByteArray> tables;
    if (!name.isEmpty()) {
        TCatalog cat(s.Conn);
        const auto obj = cat.FindObject(owner, name);
        if (obj && obj->Type == QLatin1String("TABLE")) {
            tables.push_back(obj->SqliteName.toUtf8());
        }
    }
    return tables;
}

void ExecuteStatementCallDdl(TStatementImpl &d)
{
    if (d.PlsqlAlter) {
        PlsqlAlterUnit(*d.Session, d.Sql);
        return;
    }
    // DDL fires its BEFORE and AFTER DDL triggers around it
    PlsqlRunDdlWithTriggers(*d.Session, *d.Ast, [&d] { d.RunControl(); }, d.Sql);
}

void ExecuteStatementCall(TStatementImpl &d)
{
    if (d.PlsqlAlter || (!d.Translated && IsDdlStatement(*d.Ast))) {
        // DDL of an autonomous unit inside its caller's open transaction runs with the
        // caller's transaction set aside (Autonomous.h)
        TSessionImpl &s = *d.Session;
        if (!AutonomousActive(s)) {
            ExecuteStatementCallDdl(d);
            return;
        }
        TAutonomousDdl aside(s, d.PlsqlAlter ? std::vector<QByteArray>() : DdlLockedTables(s, *d.Ast));
        try {
            ExecuteStatementCallDdl(d);
        } catch (...) {
            aside.Resume();
            throw;
        }
        aside.Resume();
        return;
    }
    if (!d.Translated) {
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
        if (d.Tr.IsWrite) {
            d.LockRows(); // once every bind is known to be set
        }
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

namespace {

// The statement's tree for the audit trail: none for a query the engine made (TStatement::Query).
const TStatementNode *AuditedNode(const TStatementImpl &d)
{
    return d.Ast ? d.Ast.get() : d.Form ? d.Form->Ast.get() : nullptr;
}

} // namespace

void TStatement::Execute()
{
    TStatementImpl &d = *FImpl;
    const TSessionCall sessionCall(*d.Session);
    const TPlsqlClientCall call(*d.Session);
    if (sessionCall.Outermost()) {
        d.Session->CheckKilled();
    }
    if (sessionCall.Outermost()) {
        // a Break for the client's call before this one; PL/SQL's own statements keep the flag
        d.Session->Cancel = false;
    }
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
        try {
            AuditStatementEnded(*d.Session, AuditedNode(d), d.CommandCode, d.Tr.Aliases, e.Error().Code);
        } catch (const EEngineError &) {
            // the statement's own error is the one reported
        }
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
    AuditStatementEnded(*d.Session, AuditedNode(d), d.CommandCode, d.Tr.Aliases, 0);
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

namespace {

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
    const TDynWork parseTime(*FImpl, TDynWork::dwParse);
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
        NoteColumnUsage(*FImpl, *d.Ast);
        DynNoteIndexUse(*FImpl, d.Tr.Sql);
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
            FImpl->QueryCache->Note(cacheKey, d.Tr, d.CommandCode);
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
    d.Dyn.Opened(*FImpl, sql, d.CommandCode, d.Translated ? &d.Tr.Aliases : nullptr, true);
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
