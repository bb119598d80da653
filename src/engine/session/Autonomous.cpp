#include "engine/session/Autonomous.h"

#include "engine/session/DatabaseImpl.h"
#include "engine/session/RedoCapture.h"
#include "engine/session/RowAfter.h"
#include "engine/session/SessionImpl.h"
#include "engine/session/TxnKeep.h"
#include "engine/storage/SqliteUtil.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <map>

// The pre-update hook's declarations are only visible in sqlite3.h with
// SQLITE_ENABLE_PREUPDATE_HOOK (see RedoCapture.cpp).
extern "C" {
void *sqlite3_preupdate_hook(sqlite3 *db,
                             void (*xPreUpdate)(void *pCtx, sqlite3 *db, int op, char const *zDb, char const *zName,
                                                sqlite3_int64 iKey1, sqlite3_int64 iKey2),
                             void *);
int sqlite3_preupdate_count(sqlite3 *);
int sqlite3_preupdate_old(sqlite3 *, int, sqlite3_value **);
int sqlite3_preupdate_new(sqlite3 *, int, sqlite3_value **);
}

namespace engine {

namespace {

// Rows of the caller noted one by one; past this many per transaction a table's rows are all
// taken as the caller's.
constexpr size_t kMaxCallerRows = 4u << 20;
// the caller's FOR UPDATE queries kept unread: past this many (a cursor opened again and again)
// their rows are read at once, so that what is kept stays small
constexpr size_t kMaxPendingLocks = 256;
const char kDoneTable[] = "brv_autonomous_done";

template <typename T> void AtPut(std::string &out, T value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof(T));
}

template <typename T> bool AtGet(const std::string &in, size_t &pos, T &value)
{
    if (pos + sizeof(T) > in.size()) {
        return false;
    }
    std::memcpy(&value, in.data() + pos, sizeof(T));
    pos += sizeof(T);
    return true;
}

void AtPutValue(std::string &out, sqlite3_value *v)
{
    const int type = v ? sqlite3_value_type(v) : SQLITE_NULL;
    AtPut<quint8>(out, quint8(type));
    switch (type) {
    case SQLITE_INTEGER:
        AtPut<qint64>(out, sqlite3_value_int64(v));
        break;
    case SQLITE_FLOAT:
        AtPut<double>(out, sqlite3_value_double(v));
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const void *data = sqlite3_value_blob(v);
        const int n = data ? sqlite3_value_bytes(v) : 0;
        AtPut<quint32>(out, quint32(n));
        out.append(static_cast<const char *>(data), size_t(n));
        break;
    }
    default:
        break;
    }
}

// A change record: u8 op, u32 + table name, i64 row before, i64 row after, u32 count and the
// values after, u32 count and the values before (each u8 type, then i64, double or u32 + bytes).
// The values after write the change again; those before undo it.
void AtEncode(std::string &out, sqlite3 *db, int op, const char *table, qint64 before, qint64 after)
{
    AtPut<quint8>(out, quint8(op == SQLITE_INSERT ? 1 : op == SQLITE_UPDATE ? 2 : 3));
    const auto length = quint32(std::strlen(table));
    AtPut<quint32>(out, length);
    out.append(table, length);
    AtPut<qint64>(out, before);
    AtPut<qint64>(out, after);
    const int columns = sqlite3_preupdate_count(db);
    const int count = op == SQLITE_DELETE ? 0 : columns;
    AtPut<quint32>(out, quint32(count));
    for (int i = 0; i < count; ++i) {
        sqlite3_value *v = nullptr;
        sqlite3_preupdate_new(db, i, &v);
        AtPutValue(out, v);
    }
    const int old = op == SQLITE_INSERT ? 0 : columns;
    AtPut<quint32>(out, quint32(old));
    for (int i = 0; i < old; ++i) {
        sqlite3_value *v = nullptr;
        sqlite3_preupdate_old(db, i, &v);
        AtPutValue(out, v);
    }
}

quint32 AtTable(TAutonomousState &a, const char *zName)
{
    if (zName == a.LastName && a.LastIndex < a.Tables.size() && std::strcmp(a.Tables[a.LastIndex].constData(), zName) == 0) {
        return a.LastIndex;
    }
    const QByteArray name(zName);
    auto it = a.TableIndex.find(name);
    if (it == a.TableIndex.end()) {
        a.Tables.push_back(name);
        it = a.TableIndex.emplace(name, quint32(a.Tables.size() - 1)).first;
    }
    a.LastName = zName;
    a.LastIndex = it->second;
    return it->second;
}

bool AtHas(const std::vector<quint32> &tables, quint32 t)
{
    return std::find(tables.begin(), tables.end(), t) != tables.end();
}

void AtHook(void *context, sqlite3 *db, int op, const char *zDb, const char *zName, sqlite3_int64 key1, sqlite3_int64 key2)
{
    auto *s = static_cast<TSessionImpl *>(context);
    TRowAfter after(db, op);
    if (s->Keep && s->InTransaction) {
        KeepHookRow(s->Keep.get(), after, op, zDb, zName, key1, key2);
    }
    if (s->Redo) {
        RedoHookRow(s->Redo.get(), after, db, op, zDb, zName, key1, key2);
    }
    TAutonomousState &a = *s->Autonomous;
    const bool inFrame = !a.Frames.empty() && !a.Frames.back().Detached;
    if (op == SQLITE_INSERT && !inFrame) {
        // the caller's insert: its table is the caller's to lock (one statement inserts into
        // one table: the name's pointer is looked at first)
        if (zName != a.LastCallerInsert && a.Replaying == 0 && std::strcmp(zDb, "main") == 0 &&
            std::strncmp(zName, "sqlite_", 7) != 0 && std::strcmp(zName, kDoneTable) != 0) {
            const quint32 table = AtTable(a, zName);
            if (!AtHas(a.CallerTables, table)) {
                a.CallerTables.push_back(table);
            }
            a.LastCallerInsert = zName;
        }
        return;
    }
    if (a.Replaying > 0 || std::strcmp(zDb, "main") != 0 ||
        std::strncmp(zName, "sqlite_", 7) == 0 || std::strcmp(zName, kDoneTable) == 0) {
        return;
    }
    const quint32 table = AtTable(a, zName);
    if (!inFrame) {
        // the caller's own update or delete: the row is its until the transaction ends
        if (a.CallerRows.size() < kMaxCallerRows) {
            a.CallerRows.push_back({table, key1});
        } else if (!AtHas(a.CallerOverflow, table)) {
            a.CallerOverflow.push_back(table);
        }
        return;
    }
    TAutonomousFrame &f = a.Frames.back();
    if (op != SQLITE_INSERT) {
        const TAutoRowKey key{table, key1};
        if (std::binary_search(a.CallerRows.begin(), a.CallerRows.end(), key) ||
            std::binary_search(f.Locked.begin(), f.Locked.end(), key) || AtHas(f.LockedTables, table)) {
            a.Conflict = true;
            a.ConflictTable = QByteArray(zName);
        }
        f.Rows.push_back(key);
    }
    AtEncode(f.Changes, db, op, zName, op == SQLITE_INSERT ? key2 : key1, op == SQLITE_DELETE ? key1 : key2);
}

bool AtExec(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

using TAtLayout = TSqliteRowLayout;


struct TAtValue {
    quint8 Type = SQLITE_NULL;
    qint64 I = 0;
    double D = 0;
    const char *P = nullptr;
    quint32 N = 0;
};

struct TAtRecord {
    quint8 Op = 0; // 1 insert, 2 update, 3 delete
    QByteArray Table;
    qint64 Before = 0;
    qint64 After = 0;
    std::vector<TAtValue> New, Old;
};

bool AtGetValues(const std::string &in, size_t &pos, std::vector<TAtValue> &values)
{
    quint32 count = 0;
    if (!AtGet(in, pos, count) || count > in.size()) {
        return false;
    }
    values.resize(count);
    for (TAtValue &v : values) {
        if (!AtGet(in, pos, v.Type)) {
            return false;
        }
        if (v.Type == SQLITE_INTEGER) {
            if (!AtGet(in, pos, v.I)) {
                return false;
            }
        } else if (v.Type == SQLITE_FLOAT) {
            if (!AtGet(in, pos, v.D)) {
                return false;
            }
        } else if (v.Type == SQLITE_TEXT || v.Type == SQLITE_BLOB) {
            if (!AtGet(in, pos, v.N) || pos + v.N > in.size()) {
                return false;
            }
            v.P = in.data() + pos;
            pos += v.N;
        }
    }
    return true;
}

// The records of changes[from, end); they point into changes. False when it is damaged.
bool AtParse(const std::string &changes, size_t from, std::vector<TAtRecord> &out)
{
    size_t pos = from;
    while (pos < changes.size()) {
        TAtRecord r;
        quint32 length = 0;
        if (!AtGet(changes, pos, r.Op) || !AtGet(changes, pos, length) || pos + length > changes.size()) {
            return false;
        }
        r.Table = QByteArray(changes.data() + pos, qsizetype(length));
        pos += length;
        if (!AtGet(changes, pos, r.Before) || !AtGet(changes, pos, r.After) || !AtGetValues(changes, pos, r.New) ||
            !AtGetValues(changes, pos, r.Old)) {
            return false;
        }
        out.push_back(std::move(r));
    }
    return true;
}

// Writes a row change on db: op 1 inserts values at row id, 2 updates row id `where` to values
// at row id, 3 deletes row id `where`. A change that no longer fits (its table gone) is passed
// over.
qint64 AtWrite(sqlite3 *db, std::map<QByteArray, TAtLayout> &layouts, quint8 op, const QByteArray &table, qint64 where,
               qint64 rowid, const std::vector<TAtValue> &values, bool anyRowid = false)
{
    auto found = layouts.find(table);
    if (found == layouts.end()) {
        found = layouts.emplace(table, SqliteRowLayoutOf(db, table)).first;
    }
    const TAtLayout &layout = found->second;
    if (!layout.Known) {
        return rowid;
    }
    QByteArray sql;
    std::vector<int> bound; // value index per parameter; -1 the row id, -2 the row id written over
    if (op == 3) {
        sql = "DELETE FROM " + SqlIdentUtf8(table) + " WHERE rowid = ?";
        bound.push_back(-2);
    } else {
        QList<QByteArray> names;
        for (size_t i = 0; i < values.size() && i < layout.Columns.size(); ++i) {
            if (!layout.Columns[i].isEmpty()) {
                names << SqlIdentUtf8(layout.Columns[i]);
                bound.push_back(int(i));
            }
        }
        if (!layout.RowidColumn && !anyRowid) {
            names << "rowid";
            bound.push_back(-1);
        }
        if (op == 1) {
            sql = "INSERT INTO " + SqlIdentUtf8(table) + " (" + names.join(", ") + ") VALUES (" +
                  QByteArray("?, ").repeated(qsizetype(names.size())).chopped(2) + ")";
        } else {
            for (QByteArray &n : names) {
                n += " = ?";
            }
            sql = "UPDATE " + SqlIdentUtf8(table) + " SET " + names.join(", ") + " WHERE rowid = ?";
            bound.push_back(-2);
        }
    }
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return rowid;
    }
    for (size_t i = 0; i < bound.size(); ++i) {
        const int p = int(i) + 1;
        if (bound[i] < 0) {
            sqlite3_bind_int64(st, p, bound[i] == -1 ? rowid : where);
            continue;
        }
        const TAtValue &v = values[size_t(bound[i])];
        switch (v.Type) {
        case SQLITE_INTEGER: sqlite3_bind_int64(st, p, v.I); break;
        case SQLITE_FLOAT: sqlite3_bind_double(st, p, v.D); break;
        case SQLITE_TEXT: sqlite3_bind_text(st, p, v.P, int(v.N), SQLITE_STATIC); break;
        case SQLITE_BLOB: sqlite3_bind_blob(st, p, v.P, int(v.N), SQLITE_STATIC); break;
        default: sqlite3_bind_null(st, p); break;
        }
    }
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (op == 1 && rc != SQLITE_DONE && !layout.RowidColumn && !anyRowid) {
        // its row id was taken meanwhile (written again after the file was reopened): the row
        // goes in under a new one, which the entry's later changes of it follow
        return AtWrite(db, layouts, op, table, where, rowid, values, true);
    }
    return op == 1 && rc == SQLITE_DONE ? qint64(sqlite3_last_insert_rowid(db)) : rowid;
}


// Writes one journal entry's changes again on db, inside its open transaction.
bool AtApply(sqlite3 *db, const std::string &changes, std::map<QByteArray, TAtLayout> &layouts)
{
    std::vector<TAtRecord> records;
    const bool whole = AtParse(changes, 0, records);
    std::map<std::pair<QByteArray, qint64>, qint64> moved; // row ids an insert could not keep
    const auto now = [&](const QByteArray &table, qint64 rowid) {
        const auto it = moved.find({table, rowid});
        return it == moved.end() ? rowid : it->second;
    };
    for (const TAtRecord &r : records) {
        const qint64 where = now(r.Table, r.Before);
        const qint64 written = AtWrite(db, layouts, r.Op, r.Table, where, r.Op == 2 && r.After == r.Before ? where : r.After, r.New);
        if (r.Op == 1 && written != r.After) {
            moved[{r.Table, r.After}] = written;
        }
    }
    return whole;
}

// Undoes changes[from, end) on db, the last first.
void AtUndo(sqlite3 *db, const std::string &changes, size_t from)
{
    std::vector<TAtRecord> records;
    AtParse(changes, from, records);
    std::map<QByteArray, TAtLayout> layouts;
    const TSqliteNoTriggers quiet(db);
    for (auto r = records.rbegin(); r != records.rend(); ++r) {
        if (r->Op == 1) {
            AtWrite(db, layouts, 3, r->Table, r->After, 0, {});
        } else if (r->Op == 2) {
            AtWrite(db, layouts, 2, r->Table, r->After, r->Before, r->Old);
        } else {
            AtWrite(db, layouts, 1, r->Table, 0, r->Before, r->Old);
        }
    }
}

bool AtMarkTableThere(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    const bool there = sqlite3_prepare_v2(db, "SELECT 1 FROM brv_autonomous_done", -1, &st, nullptr) == SQLITE_OK;
    sqlite3_finalize(st);
    return there;
}

bool AtEnsureDoneTable(sqlite3 *db)
{
    return AtExec(db, "CREATE TABLE IF NOT EXISTS brv_autonomous_done (id INTEGER PRIMARY KEY)");
}

bool AtMarked(sqlite3 *db, qint64 id)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM brv_autonomous_done WHERE id = ?1", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return false; // no table: nothing was marked
    }
    sqlite3_bind_int64(st, 1, id);
    const bool marked = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return marked;
}

bool AtMark(sqlite3 *db, qint64 id)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO brv_autonomous_done (id) VALUES (?1)", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return false;
    }
    sqlite3_bind_int64(st, 1, id);
    const bool ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    return ok;
}

// Writes the entries that have no mark, with their marks, inside db's open transaction. The
// rows are written as they were committed: no trigger fires again (what the triggers did is
// among the changes).
bool AtReplayInside(sqlite3 *db, const std::vector<std::pair<qint64, std::string>> &entries)
{
    if (!AtEnsureDoneTable(db)) {
        return false;
    }
    const TSqliteNoTriggers quiet(db);
    bool ok = true;
    std::map<QByteArray, TAtLayout> layouts;
    for (const auto &entry : entries) {
        if (AtMarked(db, entry.first)) {
            continue;
        }
        AtApply(db, entry.second, layouts);
        ok = AtMark(db, entry.first) && ok;
    }
    return ok;
}

// The same in a transaction of its own, which waits for the write lock (the connection's busy
// handler) and commits.
bool AtReplay(sqlite3 *db, const std::vector<std::pair<qint64, std::string>> &entries, TSessionImpl *session = nullptr)
{
    // A Break while it waits for the write lock does not stop it (the busy handler gives up when
    // the session's cancel flag is set): the rows are committed ones.
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int attempt = 0; rc != SQLITE_OK && (rc & 0xff) == SQLITE_BUSY && session && attempt < 60000; ++attempt) {
        if (session->Cancel.exchange(false)) {
            session->Autonomous->CancelPending = true;
        }
        QThread::usleep(1000);
        rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        return false;
    }
    if (!AtReplayInside(db, entries) || !AtExec(db, "COMMIT")) {
        AtExec(db, "ROLLBACK");
        return false;
    }
    return true;
}

TAutonomousJournal &AtJournal(TDatabaseImpl &db)
{
    std::lock_guard lock(db.AutoMutex);
    if (!db.AutoJournal) {
        db.AutoJournal = std::make_shared<TAutonomousJournal>(TAutonomousJournal::PathFor(db.FilePath));
    }
    return *db.AutoJournal;
}

std::vector<qint64> AtIds(const std::vector<std::pair<qint64, std::string>> &entries)
{
    std::vector<qint64> ids;
    ids.reserve(entries.size());
    for (const auto &e : entries) {
        ids.push_back(e.first);
    }
    return ids;
}

// The session's units' commits that a rollback inside its transaction (a failed statement,
// ROLLBACK TO SAVEPOINT) took away with it are written again.
void AtReapplyLost(TSessionImpl &s)
{
    TAutonomousState *a = s.Autonomous.get();
    if (!a || a->Committed.empty() || a->Replaying > 0 || !s.InTransaction) {
        return;
    }
    std::vector<std::pair<qint64, std::string>> lost;
    for (const auto &entry : a->Committed) {
        if (!AtMarked(s.Conn, entry.first)) {
            lost.push_back(entry);
        }
    }
    if (lost.empty()) {
        return;
    }
    ++a->Replaying;
    AtReplayInside(s.Conn, lost);
    --a->Replaying;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TAutonomousJournal

TAutonomousJournal::TAutonomousJournal(const QString &path) : FPath(path) {}

TAutonomousJournal::~TAutonomousJournal()
{
    if (FDb) {
        sqlite3_close_v2(FDb);
    }
}

void TAutonomousJournal::Open()
{
    if (FDb) {
        return;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(FPath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const QString why = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
        sqlite3_close_v2(db);
        throw EEngineError(1157, QStringLiteral("cannot identify/lock data file %1: %2").arg(FPath, why));
    }
    sqlite3_busy_timeout(db, 60000);
    AtExec(db, "PRAGMA journal_mode = WAL");
    AtExec(db, "PRAGMA synchronous = NORMAL");
    if (!AtExec(db, "CREATE TABLE IF NOT EXISTS entries (id INTEGER PRIMARY KEY AUTOINCREMENT, changes BLOB NOT NULL)")) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close_v2(db);
        throw EEngineError(1115, QStringLiteral("IO error reading block from file %1: %2").arg(FPath, why));
    }
    FDb = db;
}

qint64 TAutonomousJournal::Append(const std::string &changes)
{
    std::lock_guard lock(FMutex);
    Open();
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(FDb, "INSERT INTO entries (changes) VALUES (?1)", -1, &st, nullptr);
    sqlite3_bind_blob(st, 1, changes.data(), int(changes.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        const int primary = rc & 0xff;
        if (primary == SQLITE_FULL) {
            throw EEngineError(1653, QStringLiteral("unable to extend the autonomous transaction journal %1").arg(FPath));
        }
        throw EEngineError(1115, QStringLiteral("IO error writing the autonomous transaction journal %1: %2")
                                     .arg(FPath, QString::fromUtf8(sqlite3_errmsg(FDb))));
    }
    return qint64(sqlite3_last_insert_rowid(FDb));
}

void TAutonomousJournal::Remove(const std::vector<qint64> &ids)
{
    if (ids.empty()) {
        return;
    }
    std::lock_guard lock(FMutex);
    Open();
    AtExec(FDb, "BEGIN");
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(FDb, "DELETE FROM entries WHERE id = ?1", -1, &st, nullptr);
    for (qint64 id : ids) {
        sqlite3_bind_int64(st, 1, id);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    AtExec(FDb, "COMMIT");
}

std::vector<std::pair<qint64, std::string>> TAutonomousJournal::All()
{
    std::lock_guard lock(FMutex);
    Open();
    std::vector<std::pair<qint64, std::string>> out;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(FDb, "SELECT id, changes FROM entries ORDER BY id", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(st, 1));
        out.emplace_back(sqlite3_column_int64(st, 0), std::string(data ? data : "", size_t(sqlite3_column_bytes(st, 1))));
    }
    sqlite3_finalize(st);
    return out;
}

// ---------------------------------------------------------------------------------------------

void AutonomousStartSession(TSessionImpl &s)
{
    s.Autonomous = std::make_shared<TAutonomousState>();
    KeepStart(s);
    sqlite3_preupdate_hook(s.Conn, AtHook, &s);
    if (!AtMarkTableThere(s.Conn)) {
        // Made now, outside any transaction, where it can: made inside a caller's transaction by
        // a unit's first commit, it is a change of the schema, and a rollback of that
        // transaction (a unit's DDL sets the caller's transaction aside so) ends every cursor
        // of the connection. Nobody waits for it: while another session writes it waits for
        // the first unit's commit as before.
        const bool wasNoWait = s.NoWait.exchange(true);
        AtEnsureDoneTable(s.Conn);
        s.NoWait = wasNoWait;
    }
    TDatabaseImpl &db = *s.Db;
    std::lock_guard lock(db.AutoMutex);
    if (db.AutoRecovered) {
        return;
    }
    db.AutoRecovered = true;
    const QString path = TAutonomousJournal::PathFor(db.FilePath);
    if (db.FilePath.isEmpty() || !QFileInfo::exists(path)) {
        return;
    }
    // the file was left with journalled changes (a crash, or a session that could not write
    // them): those without a mark were never written for good
    if (!db.AutoJournal) {
        db.AutoJournal = std::make_shared<TAutonomousJournal>(path);
    }
    const auto entries = db.AutoJournal->All();
    if (entries.empty()) {
        return;
    }
    ++s.Autonomous->Replaying;
    const TRedoSuppress quiet(s);
    const bool ok = AtReplay(s.Conn, entries);
    --s.Autonomous->Replaying;
    if (!ok) {
        return; // they stay for the next open
    }
    const std::vector<qint64> ids = AtIds(entries);
    db.AutoJournal->Remove(ids);
    // the marks of what the journal no longer holds are of no use
    if (AtExec(s.Conn, "BEGIN IMMEDIATE")) {
        AtExec(s.Conn, "DELETE FROM brv_autonomous_done");
        AtExec(s.Conn, "COMMIT");
    }
}

void AutonomousBegin(TSessionImpl &s)
{
    TAutonomousState &a = *s.Autonomous;
    TAutonomousFrame f;
    if (!s.InTransaction && s.AlertsEnded) {
        s.BeginWrite(true); // signals wait for the caller's commit: the unit must not send them
    }
    if (!s.InTransaction) {
        // no open transaction: the unit's transaction is the session's own
        f.Detached = true;
        a.Frames.push_back(std::move(f));
        return;
    }
    AutonomousNoteLockRows(s); // what the caller's FOR UPDATE queries locked, read now
    std::sort(a.CallerRows.begin(), a.CallerRows.end());
    a.CallerRows.erase(std::unique(a.CallerRows.begin(), a.CallerRows.end()), a.CallerRows.end());
    f.LockedTables = a.CallerOverflow;
    for (const TAutonomousFrame &outer : a.Frames) {
        if (!outer.Detached) {
            f.Locked.insert(f.Locked.end(), outer.Rows.begin(), outer.Rows.end());
            f.LockedTables.insert(f.LockedTables.end(), outer.LockedTables.begin(), outer.LockedTables.end());
        }
    }
    std::sort(f.Locked.begin(), f.Locked.end());
    f.RedoMark = RedoMark(s);
    a.Conflict = false;
    a.Frames.push_back(std::move(f));
}

namespace {

// Undoes the unit's changes from mark on (the values before each), as SQLite's savepoints would;
// those cannot be opened while the statement that called the unit writes (a trigger).
void AtUndoFrame(TSessionImpl &s, TAutonomousFrame &f, std::pair<size_t, size_t> mark)
{
    if (mark.first < f.Changes.size()) {
        ++s.Autonomous->Replaying;
        if (s.Redo) {
            ++s.Redo->Suppress;
        }
        AtUndo(s.Conn, f.Changes, mark.first);
        if (s.Redo) {
            --s.Redo->Suppress;
        }
        --s.Autonomous->Replaying;
        f.Changes.resize(mark.first);
    }
    if (mark.second < f.Rows.size()) {
        f.Rows.resize(mark.second);
    }
}

} // namespace

bool AutonomousEnd(TSessionImpl &s)
{
    TAutonomousState &a = *s.Autonomous;
    if (a.Frames.empty()) {
        return false;
    }
    TAutonomousFrame f = std::move(a.Frames.back());
    a.Frames.pop_back();
    a.Conflict = false;
    if (f.Detached) {
        if (!s.InTransaction) {
            return false;
        }
        s.Rollback();
        return true;
    }
    const bool open = !f.Changes.empty();
    if (open) {
        AtUndoFrame(s, f, {0, 0});
        RedoTruncate(s, f.RedoMark);
        AtReapplyLost(s);
    }
    return open;
}

bool AutonomousActive(const TSessionImpl &s)
{
    return s.Autonomous && !s.Autonomous->Frames.empty() && !s.Autonomous->Frames.back().Detached;
}

void AutonomousCommit(TSessionImpl &s)
{
    TAutonomousState &a = *s.Autonomous;
    TAutonomousFrame &f = a.Frames.back();
    if (!f.Changes.empty()) {
        // durable before the unit goes on: whatever becomes of the caller, this stays
        const qint64 id = AtJournal(*s.Db).Append(f.Changes);
        a.Committed.emplace_back(id, std::move(f.Changes));
        if (!AtEnsureDoneTable(s.Conn) || !AtMark(s.Conn, id)) {
            // the mark could not be written: the caller's commit would keep the rows and the
            // journal would write them again, so the caller's transaction cannot commit them
            s.ThrowError(sqlite3_errcode(s.Conn), QStringLiteral("COMMIT"));
        }
    }
    f.Changes.clear();
    f.Rows.clear();
    f.Savepoints.clear();
    f.RedoMark = RedoMark(s);
}

bool AutonomousRelease(TSessionImpl &s, const QByteArray &savepoint)
{
    const int rc = sqlite3_exec(s.Conn, ("RELEASE " + savepoint).constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY) {
        s.ThrowError(rc, QStringLiteral("RELEASE"));
    }
    return rc == SQLITE_OK;
}

void AutonomousRollback(TSessionImpl &s)
{
    TAutonomousFrame &f = s.Autonomous->Frames.back();
    AtUndoFrame(s, f, {0, 0});
    f.Savepoints.clear();
    RedoTruncate(s, f.RedoMark);
    AtReapplyLost(s);
}

void AutonomousSavepoint(TSessionImpl &s, const QString &name)
{
    if (!AutonomousActive(s)) {
        if (TAutonomousState *a = s.Autonomous.get()) {
            // the caller's: a ROLLBACK TO it lets go of the FOR UPDATE queries kept since
            auto &points = a->PendingSavepoints;
            points.erase(std::remove_if(points.begin(), points.end(),
                                        [&](const auto &p) { return p.first == name; }),
                         points.end());
            points.emplace_back(name, a->NextLockSeq);
        }
        return;
    }
    TAutonomousFrame &f = s.Autonomous->Frames.back();
    auto &points = f.Savepoints;
    points.erase(std::remove_if(points.begin(), points.end(), [&](const auto &p) { return p.first == name; }), points.end());
    points.emplace_back(name, std::make_pair(f.Changes.size(), f.Rows.size()));
}

bool AutonomousHasSavepoint(const TSessionImpl &s, const QString &name)
{
    if (!AutonomousActive(s)) {
        return true;
    }
    const auto &points = s.Autonomous->Frames.back().Savepoints;
    return std::any_of(points.begin(), points.end(), [&](const auto &p) { return p.first == name; });
}

void AutonomousRollbackToSavepoint(TSessionImpl &s, const QString &name)
{
    if (AutonomousActive(s)) {
        auto &points = s.Autonomous->Frames.back().Savepoints;
        for (size_t i = points.size(); i-- > 0;) {
            if (points[i].first == name) {
                const auto mark = points[i].second;
                points.resize(i + 1);
                AutonomousTruncate(s, mark);
                return;
            }
        }
    } else if (TAutonomousState *a = s.Autonomous.get()) {
        // the caller's FOR UPDATE queries since the savepoint: their locks go with it (rows
        // read already stay held, as the rows the caller changed do)
        auto &points = a->PendingSavepoints;
        for (size_t i = points.size(); i-- > 0;) {
            if (points[i].first == name) {
                const quint64 mark = points[i].second;
                points.resize(i + 1);
                auto &pending = a->PendingLocks;
                pending.erase(
                    std::remove_if(pending.begin(), pending.end(),
                                   [mark](const TAutoPendingLock &l) { return l.Seq >= mark; }),
                    pending.end());
                break;
            }
        }
    }
    AtReapplyLost(s);
}

void AutonomousDetach(TSessionImpl &s)
{
    if (s.Autonomous) {
        for (TAutonomousFrame &f : s.Autonomous->Frames) {
            f.Detached = true;
        }
    }
}

std::pair<size_t, size_t> AutonomousMark(const TSessionImpl &s)
{
    if (!AutonomousActive(s)) {
        return {0, 0};
    }
    const TAutonomousFrame &f = s.Autonomous->Frames.back();
    return {f.Changes.size(), f.Rows.size()};
}

void AutonomousTruncate(TSessionImpl &s, std::pair<size_t, size_t> mark)
{
    if (AutonomousActive(s)) {
        TAutonomousFrame &f = s.Autonomous->Frames.back();
        if (mark.first < f.Changes.size()) {
            f.Changes.resize(mark.first);
        }
        if (mark.second < f.Rows.size()) {
            f.Rows.resize(mark.second);
        }
        s.Autonomous->Conflict = false;
    }
    AtReapplyLost(s);
}

void AutonomousCheckConflict(TSessionImpl &s, std::pair<size_t, size_t> mark)
{
    TAutonomousState *a = s.Autonomous.get();
    if (!a || !a->Conflict) {
        return;
    }
    a->Conflict = false;
    if (AutonomousActive(s)) {
        AtUndoFrame(s, a->Frames.back(), mark); // the statement alone is undone
    }
    throw EEngineError(60, QStringLiteral("deadlock detected while waiting for resource: the autonomous transaction "
                                          "changes a row its caller holds (%1)")
                               .arg(QString::fromUtf8(a->ConflictTable)));
}

void AutonomousCheckTableLock(TSessionImpl &s, const QString &sqliteTable, const QString &mode)
{
    // the caller's changes hold the table in ROW EXCLUSIVE mode, which only SHARE, SHARE ROW
    // EXCLUSIVE and EXCLUSIVE wait for
    TAutonomousState *a = s.Autonomous.get();
    if (!a || !AutonomousActive(s) ||
        (mode != QLatin1String("SHARE") && mode != QLatin1String("SHARE ROW EXCLUSIVE") && mode != QLatin1String("EXCLUSIVE"))) {
        return;
    }
    const auto it = a->TableIndex.find(sqliteTable.toUtf8());
    if (it == a->TableIndex.end()) {
        return; // no row of it changed in the transaction
    }
    const quint32 table = it->second;
    bool held = AtHas(a->CallerTables, table) || AtHas(a->CallerOverflow, table) ||
                std::any_of(a->CallerRows.begin(), a->CallerRows.end(), [table](const TAutoRowKey &k) { return k.Table == table; });
    for (size_t i = 0; !held && i + 1 < a->Frames.size(); ++i) {
        const TAutonomousFrame &outer = a->Frames[i];
        held = !outer.Detached && (AtHas(outer.LockedTables, table) ||
                                   std::any_of(outer.Rows.begin(), outer.Rows.end(),
                                               [table](const TAutoRowKey &k) { return k.Table == table; }));
    }
    if (held) {
        throw EEngineError(60, QStringLiteral("deadlock detected while waiting for resource: the autonomous transaction "
                                              "locks a table its caller changed (%1)")
                                   .arg(sqliteTable));
    }
}

void AutonomousLockRows(TSessionImpl &s, const QByteArray &sqliteTable,
                        const std::vector<qint64> &rows, bool noWait)
{
    TAutonomousState *a = s.Autonomous.get();
    if (!a || rows.empty() || !s.InTransaction) {
        return;
    }
    const quint32 table = AtTable(*a, sqliteTable.constData());
    a->LastName = nullptr; // the name's pointer is not the hook's
    if (!AutonomousActive(s)) {
        // the caller's lock: the rows are its until the transaction ends (a cursor opened again
        // and again notes the same rows: they are made unique before the table is taken whole)
        if (AtHas(a->CallerOverflow, table)) {
            return; // held whole already
        }
        if (a->CallerRows.size() + rows.size() > kMaxCallerRows) {
            std::sort(a->CallerRows.begin(), a->CallerRows.end());
            a->CallerRows.erase(std::unique(a->CallerRows.begin(), a->CallerRows.end()),
                                a->CallerRows.end());
        }
        for (const qint64 row : rows) {
            if (a->CallerRows.size() >= kMaxCallerRows) {
                if (!AtHas(a->CallerOverflow, table)) {
                    a->CallerOverflow.push_back(table);
                }
                break;
            }
            a->CallerRows.push_back({table, row});
        }
        return;
    }
    TAutonomousFrame &f = a->Frames.back();
    const bool whole = AtHas(f.LockedTables, table);
    for (const qint64 row : rows) {
        const TAutoRowKey key{table, row};
        if (whole || std::binary_search(a->CallerRows.begin(), a->CallerRows.end(), key) ||
            std::binary_search(f.Locked.begin(), f.Locked.end(), key)) {
            if (noWait) {
                throw EEngineError(
                    54, QStringLiteral(
                            "resource busy and acquire with NOWAIT specified or timeout expired"));
            }
            throw EEngineError(
                60, QStringLiteral("deadlock detected while waiting for resource: the autonomous "
                                   "transaction locks a row its caller holds (%1)")
                        .arg(QString::fromUtf8(sqliteTable)));
        }
    }
    // the unit's own locks hold against the units it calls, until it commits
    for (const qint64 row : rows) {
        f.Rows.push_back({table, row});
    }
}

void AutonomousDeferLockRows(TSessionImpl &s, TAutoPendingLock lock)
{
    // Why reading the rows later finds the rows locked at the open: the session took the
    // database's write lock as the query opened and keeps it to the transaction's end, so no
    // other session changes a row in between; every unit's begin reads what is kept first, so no
    // unit's commit comes in between either. What is left are the caller's own changes: a row it
    // updated or deleted since (which may no longer match) is held as a changed row anyway, and a
    // row it changed to match is held the same way. Only one table is read, and nothing that
    // changes from call to call (TTranslation::LockLater), so a change elsewhere cannot move the
    // result; a row the caller inserted since that matches is held too (the unit would not see it
    // in Oracle). A ROLLBACK TO SAVEPOINT undoes the caller's changes since and drops the queries
    // kept since, so those read before it find their rows as they were at their open.
    TAutonomousState *a = s.Autonomous.get();
    if (!a || !s.InTransaction) {
        return;
    }
    lock.Seq = a->NextLockSeq++;
    a->PendingLocks.push_back(std::move(lock));
    if (a->PendingLocks.size() > kMaxPendingLocks) {
        AutonomousNoteLockRows(s);
    }
}

void AutonomousNoteLockRows(TSessionImpl &s)
{
    TAutonomousState *a = s.Autonomous.get();
    if (!a) {
        return;
    }
    while (!a->PendingLocks.empty()) {
        const TAutoPendingLock &lock = a->PendingLocks.front();
        sqlite3_stmt *raw = nullptr;
        int rc = sqlite3_prepare_v3(s.Conn, lock.Sql.constData(), int(lock.Sql.size()), 0, &raw,
                                    nullptr);
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> stmt(raw, sqlite3_finalize);
        const size_t tables = lock.Tables.size();
        std::vector<std::vector<qint64>> rows(tables);
        if (rc == SQLITE_OK) {
            lock.Bind(raw);
            while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
                for (size_t i = 0; i < tables; ++i) {
                    if (sqlite3_column_type(raw, int(i)) != SQLITE_NULL) {
                        rows[i].push_back(sqlite3_column_int64(raw, int(i)));
                    }
                }
            }
        }
        if (rc != SQLITE_DONE) {
            const int primary = rc & 0xff;
            if (primary == SQLITE_INTERRUPT || primary == SQLITE_NOMEM || primary == SQLITE_IOERR ||
                primary == SQLITE_FULL || primary == SQLITE_CORRUPT) {
                ThrowSqlite(s.Conn, QString::fromUtf8(lock.Sql)); // kept: read by the next unit
            }
            // the query's own error (a value its condition cannot convert): its open failed
            // the same way or its fetch did, and a FOR UPDATE that fails locks nothing
            rows.assign(tables, {});
        }
        const std::vector<QByteArray> names = lock.Tables;
        a->PendingLocks.erase(a->PendingLocks.begin());
        for (size_t i = 0; i < tables; ++i) {
            AutonomousLockRows(s, names[i], rows[i], false);
        }
    }
}

void AutonomousRefuseDdl(const TSessionImpl &s)
{
    if (AutonomousActive(s)) {
        throw EEngineError(60, QStringLiteral("deadlock detected while waiting for resource: DDL in an autonomous "
                                              "transaction cannot run while its caller has uncommitted changes"));
    }
}

void AutonomousBeforeRollback(TSessionImpl &s)
{
    if (s.Autonomous && !s.Autonomous->Committed.empty() && s.Autonomous->Replaying == 0) {
        s.Db->AutoGate = &s;
    }
}

namespace {

// Units' commits left unwritten by an earlier transaction end (AutoUnwritten): a try that does
// not wait for the write lock, after this session's transaction ended; what fails stays for the
// next end of any session's transaction, or the next open of the file.
void AtRetryUnwritten(TSessionImpl &s)
{
    TDatabaseImpl &db = *s.Db;
    TAutonomousState *a = s.Autonomous.get();
    if (!db.AutoUnwrittenAny.load() || !a || a->Replaying > 0 || AutonomousActive(s) || sqlite3_get_autocommit(s.Conn) == 0) {
        return;
    }
    std::vector<std::pair<qint64, std::string>> entries;
    {
        std::lock_guard lock(db.AutoMutex);
        entries.swap(db.AutoUnwritten);
        db.AutoUnwrittenAny = false;
    }
    if (entries.empty()) {
        return;
    }
    ++a->Replaying;
    bool ok = false;
    {
        const TRedoSuppress quiet(s);
        const bool wasNoWait = s.NoWait.exchange(true);
        ok = AtReplay(s.Conn, entries);
        s.NoWait = wasNoWait;
    }
    --a->Replaying;
    if (ok) {
        try {
            AtJournal(db).Remove(AtIds(entries));
        } catch (const EEngineError &) {
            // marked: the next open lets go of them
        }
        return;
    }
    std::lock_guard lock(db.AutoMutex);
    db.AutoUnwritten.insert(db.AutoUnwritten.end(), entries.begin(), entries.end());
    db.AutoUnwrittenAny = true;
}

void AtTransactionEnded(TSessionImpl &s, bool committed);

} // namespace

void AutonomousTransactionEnded(TSessionImpl &s, bool committed)
{
    AtTransactionEnded(s, committed);
    AtRetryUnwritten(s);
}

namespace {

void AtTransactionEnded(TSessionImpl &s, bool committed)
{
    TAutonomousState *a = s.Autonomous.get();
    if (!a) {
        return;
    }
    a->CallerRows.clear();
    a->CallerOverflow.clear();
    a->CallerTables.clear();
    a->PendingLocks.clear();
    a->PendingSavepoints.clear();
    a->LastCallerInsert = nullptr;
    for (TAutonomousFrame &f : a->Frames) {
        f.Detached = true; // their savepoints went with the transaction
        f.Changes.clear();
    }
    if (a->Frames.empty()) {
        a->Tables.clear();
        a->TableIndex.clear();
        a->LastName = nullptr;
    }
    if (a->Replaying > 0 || a->Committed.empty()) {
        if (a->Replaying == 0 && s.Db->AutoGate.load() == &s) {
            s.Db->AutoGate = nullptr;
        }
        return;
    }
    const auto pending = std::move(a->Committed);
    a->Committed.clear();
    const std::vector<qint64> ids = AtIds(pending);
    TAutonomousJournal &journal = AtJournal(*s.Db);
    if (committed) {
        if (s.Db->AutoGate.load() == &s) {
            s.Db->AutoGate = nullptr;
        }
        try {
            journal.Remove(ids);
        } catch (const EEngineError &) {
            // marked: the next open lets go of them
        }
        return;
    }
    // Rolled back: the units' commits are written again. Other sessions wait (AutoGate) so that
    // nothing comes between the rollback and this.
    s.Db->AutoGate = &s;
    a->CancelPending = s.Cancel.exchange(false);
    ++a->Replaying;
    bool ok = false;
    {
        const TRedoSuppress quiet(s);
        ok = AtReplay(s.Conn, pending, &s);
    }
    --a->Replaying;
    s.Db->AutoGate = nullptr;
    if (a->CancelPending) {
        a->CancelPending = false;
        s.Cancel = true;
    }
    if (ok) {
        try {
            journal.Remove(ids);
        } catch (const EEngineError &) {
        }
        return;
    }
    // they stay in the journal (the next open writes them), and the next transaction end of
    // any session tries again
    std::lock_guard lock(s.Db->AutoMutex);
    s.Db->AutoUnwritten.insert(s.Db->AutoUnwritten.end(), pending.begin(), pending.end());
    s.Db->AutoUnwrittenAny = true;
}

} // namespace

bool AutonomousGateClosedFor(const TSessionImpl &s)
{
    const void *gate = s.Db->AutoGate.load();
    return gate != nullptr && gate != &s;
}

} // namespace engine

// ---------------------------------------------------------------------------------------------
// DDL of a unit beside its caller's open transaction

namespace engine {

namespace {

// Whether the open transaction holds the table (by SQLite name) against a unit's DDL: the caller
// inserted into it, updated or deleted its rows or locked them FOR UPDATE, an outer unit did, or
// a unit's commit inside this transaction changed it (its rows are written again with the
// caller's, which a DDL of the table would change under them).
bool AtTableHeld(const TSessionImpl &s, const QByteArray &table)
{
    if (const TTxnKeep *k = s.Keep.get()) {
        for (const QByteArray &kept : k->Tables) {
            if (kept == "main." + table || kept == "temp." + table) {
                return true;
            }
        }
    }
    const TAutonomousState &a = *s.Autonomous;
    const auto it = a.TableIndex.find(table);
    if (it == a.TableIndex.end()) {
        return false;
    }
    const quint32 index = it->second;
    const auto inTable = [index](const TAutoRowKey &k) { return k.Table == index; };
    if (AtHas(a.CallerTables, index) || AtHas(a.CallerOverflow, index) ||
        std::any_of(a.CallerRows.begin(), a.CallerRows.end(), inTable)) {
        return true;
    }
    for (const TAutonomousFrame &f : a.Frames) {
        if (!f.Detached && (AtHas(f.LockedTables, index) || std::any_of(f.Locked.begin(), f.Locked.end(), inTable) ||
                            std::any_of(f.Rows.begin(), f.Rows.end(), inTable))) {
            return true;
        }
    }
    return false;
}

// SQLite's count of other connections' commits as this connection last saw the file.
long long AtDataVersion(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    long long version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        version = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
    return version;
}

[[noreturn]] void AtDdlDeadlock(const QString &why)
{
    throw EEngineError(60, QStringLiteral("deadlock detected while waiting for resource: %1").arg(why));
}

} // namespace

TAutonomousDdl::TAutonomousDdl(TSessionImpl &s, const std::vector<QByteArray> &sqliteTables) : FSession(s)
{
    if (!AutonomousActive(s)) {
        return; // the unit's transaction is the session's own: DDL commits it as anywhere
    }
    TAutonomousState &a = *s.Autonomous;
    AutonomousNoteLockRows(s);
    // DDL commits the unit's work first, whatever becomes of the DDL
    AutonomousCommit(s);
    for (const QByteArray &table : sqliteTables) {
        if (AtTableHeld(s, table)) {
            AtDdlDeadlock(QStringLiteral("DDL in an autonomous transaction on a table its caller holds (%1)")
                              .arg(QString::fromUtf8(table)));
        }
    }
    TTxnKeep *k = s.Keep.get();
    // a rollback that changes the schema (views of the dictionary made in the transaction) ends
    // the connection's open cursors, the caller's among them
    bool cursorOpen = false;
    for (sqlite3_stmt *st = sqlite3_next_stmt(s.Conn, nullptr); st && !cursorOpen; st = sqlite3_next_stmt(s.Conn, st)) {
        cursorOpen = sqlite3_stmt_busy(st) != 0;
    }
    if (!k || k->Overflow || k->Pending || k->Bytes.size() > k->Limit || s.Snapshot || KeepWriteRunning(s.Conn) ||
        sqlite3_get_autocommit(s.Conn) != 0 || (cursorOpen && s.SystemViewsInTransaction())) {
        AtDdlDeadlock(QStringLiteral("DDL in an autonomous transaction cannot run while its caller's uncommitted "
                                     "changes cannot be set aside"));
    }
    const void *none = nullptr;
    if (!s.Db->AutoGate.compare_exchange_strong(none, &s)) {
        AtDdlDeadlock(QStringLiteral("DDL in an autonomous transaction while another session writes its "
                                     "autonomous transactions again"));
    }
    // The caller's changes are in Keep (with the units' commits and their marks): SQLite's
    // transaction goes, the DDL commits its own, and Resume writes them again. Nothing the DDL
    // writes is the caller's or a unit's.
    // what another connection commits from here to the caller's transaction begun again (another
    // process: this one's sessions wait at the gate) may change the caller's rows under them
    FDataVersion = AtDataVersion(s.Conn);
    ++k->Suppress;
    ++a.Replaying;
    ++s.AutoDdl;
    s.AutoDdlMoved = false;
    FFrames.swap(a.Frames);
    FAside = true;
    int rc = sqlite3_exec(s.Conn, "ROLLBACK", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && sqlite3_get_autocommit(s.Conn) == 0) {
        // the caller's transaction stays as it was
        FAside = false;
        FFrames.swap(a.Frames);
        --s.AutoDdl;
        --a.Replaying;
        --k->Suppress;
        s.Db->AutoGate = nullptr;
        s.ThrowError(rc, QStringLiteral("ROLLBACK"));
    }
    s.RestoreSystemViews(); // those made in the caller's transaction went with SQLite's
}

TAutonomousDdl::~TAutonomousDdl()
{
    if (FAside) {
        try {
            Resume();
        } catch (...) {
            // Resume reports it when called; here the DDL's own error is on its way
        }
    }
}

void TAutonomousDdl::Resume()
{
    if (!FAside) {
        return;
    }
    FAside = false;
    TSessionImpl &s = FSession;
    TAutonomousState &a = *s.Autonomous;
    TTxnKeep *k = s.Keep.get();
    if (sqlite3_get_autocommit(s.Conn) == 0) {
        sqlite3_exec(s.Conn, "ROLLBACK", nullptr, nullptr, nullptr); // the DDL's, left open by its failure
    }
    --s.AutoDdl;
    --a.Replaying;
    --k->Suppress;
    a.Frames.swap(FFrames);
    // The gate is still this session's: no other session of the process wrote meanwhile. The
    // DDL's own commits moved the file's commit count, which KeepRestore compares for a fault's
    // restore; here SQLite's data version says whether any other connection committed since the
    // caller's transaction was set aside (the DDL's commits are this connection's, which it
    // does not count).
    k->CommitMark = -1;
    bool ok = KeepRestore(s);
    if (ok && AtDataVersion(s.Conn) != FDataVersion) {
        s.AutoDdlMoved = true;
        sqlite3_exec(s.Conn, "ROLLBACK", nullptr, nullptr, nullptr);
        ok = false;
    }
    if (ok) {
        k->CommitMark = KeepCommitCount(s.Conn); // as a transaction's begin notes it
    }
    if (s.Db->AutoGate.load() == &s) {
        s.Db->AutoGate = nullptr;
    }
    if (!ok) {
        AutonomousDetach(s);
        s.TransactionEnded(false); // the units' commits are written again
        throw TransactionLostError(EEngineError(
            60, QStringLiteral("deadlock detected while waiting for resource: the caller of an autonomous "
                               "transaction that ran DDL could not go on")));
    }
    s.RestoreSystemViews();
}

} // namespace engine
