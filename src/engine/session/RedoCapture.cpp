#include "engine/session/RedoCapture.h"

#include "engine/session/RowAfter.h"

#include "engine/session/Autonomous.h"
#include "engine/session/DatabaseImpl.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/CatalogGeneration.h"
#include "engine/storage/RedoJournal.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/sql/SqlText.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <new>

// The pre-update hook is in every SQLite built with SQLITE_ENABLE_PREUPDATE_HOOK (Debian's is);
// its declarations are only visible in sqlite3.h with that macro, which other units of a batch
// may have included without it.
extern "C" {
void *sqlite3_preupdate_hook(sqlite3 *db,
                             void (*xPreUpdate)(void *pCtx, sqlite3 *db, int op, char const *zDb, char const *zName,
                                                sqlite3_int64 iKey1, sqlite3_int64 iKey2),
                             void *);
int sqlite3_preupdate_old(sqlite3 *, int, sqlite3_value **);
int sqlite3_preupdate_count(sqlite3 *);
int sqlite3_preupdate_new(sqlite3 *, int, sqlite3_value **);
}

namespace engine {

namespace {

template <typename T> char *RcPut(char *at, T value)
{
    std::memcpy(at, &value, sizeof(T));
    return at + sizeof(T);
}

// A value's bytes as SQLite holds them. A text's bytes are read as a blob's: sqlite3_value_text
// would copy a value that is not terminated in place (the columns of a record SQLite unpacked
// for the hook) only to add the terminator.
const char *RcData(sqlite3_value *v, int type, int &n)
{
    const void *data = type == SQLITE_TEXT || type == SQLITE_BLOB ? sqlite3_value_blob(v) : nullptr;
    n = data ? sqlite3_value_bytes(v) : 0;
    return static_cast<const char *>(data);
}

// A column of a row change: its values before and after, and which of them the record holds.
// Left uninitialised on the stack: the hook fills in each field it reads.
struct TRcColumn {
    sqlite3_value *Before;
    sqlite3_value *After;
    const char *BeforeData;
    const char *AfterData;
    int BeforeType;
    int AfterType;
    int BeforeBytes;
    int AfterBytes;
    quint8 Parts;
};

// The bytes a value takes in a record: u8 tag and its data (storage/RedoJournal.h).
size_t RcSize(sqlite3_value *v, int type, int n)
{
    switch (type) {
    case SQLITE_INTEGER:
        return 1 + RedoVarBytes(RedoZigZag(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return 9;
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        return 1 + RedoVarBytes(quint64(n)) + size_t(n);
    default:
        return 1;
    }
}

size_t RcMeasure(sqlite3_value *v, int &type, const char *&data, int &n)
{
    type = v ? sqlite3_value_type(v) : SQLITE_NULL;
    data = nullptr;
    n = 0;
    if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
        data = RcData(v, type, n);
    }
    return RcSize(v, type, n);
}

char *RcValue(char *p, sqlite3_value *v, int type, const char *data, int n)
{
    switch (type) {
    case SQLITE_INTEGER:
        *p++ = char(1);
        return RedoPutVar(p, RedoZigZag(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        *p++ = char(2);
        return RcPut<double>(p, sqlite3_value_double(v));
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        *p++ = char(type == SQLITE_TEXT ? 3 : 4);
        p = RedoPutVar(p, quint64(n));
        if (n > 0) {
            std::memcpy(p, data, size_t(n));
        }
        return p + n;
    default:
        *p++ = char(0);
        return p;
    }
}

bool RcSame(sqlite3_value *a, sqlite3_value *b)
{
    const int ta = sqlite3_value_type(a);
    if (ta != sqlite3_value_type(b)) {
        return false;
    }
    switch (ta) {
    case SQLITE_NULL:
        return true;
    case SQLITE_INTEGER:
        return sqlite3_value_int64(a) == sqlite3_value_int64(b);
    case SQLITE_FLOAT:
        return sqlite3_value_double(a) == sqlite3_value_double(b);
    default: {
        int na = 0;
        int nb = 0;
        const char *pa = RcData(a, ta, na);
        const char *pb = RcData(b, ta, nb);
        return na == nb && (na == 0 || std::memcmp(pa, pb, size_t(na)) == 0);
    }
    }
}

} // namespace

void RedoHookRow(TRedoCapture *c, TRowAfter &after, sqlite3 *db, int op, const char *zDb,
                 const char *zName, long long key1, long long key2)
{
    if (c->Suppress > 0 || std::strcmp(zDb, "main") != 0 || std::strncmp(zName, "brv_", 4) == 0 ||
        std::strncmp(zName, "sqlite_", 7) == 0) {
        return;
    }
    // a statement writes one table row after row: the last table is looked up first
    quint32 tableIndex = 0;
    if (zName == c->LastName && c->LastIndex < c->Tables.size() && std::strcmp(c->Tables[c->LastIndex].constData(), zName) == 0) {
        tableIndex = c->LastIndex;
    } else {
        const QByteArray name = QByteArray::fromRawData(zName, qsizetype(std::strlen(zName)));
        auto it = c->TableIndex.find(name);
        if (it == c->TableIndex.end()) {
            const QByteArray copy(zName);
            c->Tables.push_back(copy);
            it = c->TableIndex.emplace(copy, quint32(c->Tables.size() - 1)).first;
        }
        tableIndex = it->second;
        c->LastName = zName;
        c->LastIndex = tableIndex;
    }
    const qint64 now = c->Session->Db->Clock->NowMs();
    if (c->FirstMs == 0) {
        c->FirstMs = now;
    }
    const quint8 kind = op == SQLITE_INSERT ? rkInsert : op == SQLITE_DELETE ? rkDelete : rkUpdate;
    const int count = sqlite3_preupdate_count(db);
    if (kind != rkDelete && after.Count() != count) {
        return; // not reached: both count the table's columns
    }
    // first the values and the record's size, then the record written in one piece
    constexpr int kOnStack = 32;
    TRcColumn onStack[kOnStack];
    std::vector<TRcColumn> onHeap;
    TRcColumn *cols = onStack;
    if (count > kOnStack) {
        onHeap.resize(size_t(count));
        cols = onHeap.data();
    }
    const qint64 rowBefore = kind == rkInsert ? key2 : key1;
    const qint64 rowAfter = kind == rkDelete ? key1 : key2;
    size_t size = kRedoRecordHead + 8 + RedoVarBytes(RedoZigZag(rowBefore)) + RedoVarBytes(RedoZigZag(rowAfter)) +
                  RedoVarBytes(quint64(count));
    bool anyChanged = false;
    for (int i = 0; i < count; ++i) {
        TRcColumn &col = cols[i];
        col.Before = nullptr;
        col.After = nullptr;
        if (kind != rkInsert) {
            sqlite3_preupdate_old(db, i, &col.Before);
        }
        if (kind != rkDelete) {
            // read once for every consumer of the hook
            const TRowValue &v = after[i];
            col.After = v.V;
            col.AfterType = v.Type;
            col.AfterData = v.Data;
            col.AfterBytes = v.Bytes;
        }
        const bool changed = kind == rkUpdate && col.Before && col.After && !RcSame(col.Before, col.After);
        anyChanged = anyChanged || changed;
        col.Parts = quint8((kind != rkInsert ? 1 : 0) | (kind == rkInsert || changed ? 2 : 0));
        size += RedoVarBytes(quint64(i)) + 1;
        if (col.Parts & 1) {
            size += RcMeasure(col.Before, col.BeforeType, col.BeforeData, col.BeforeBytes);
        }
        if (col.Parts & 2) {
            size += RcSize(col.After, col.AfterType, col.AfterBytes);
        }
    }
    if (kind == rkUpdate && !anyChanged && key1 == key2) {
        return; // the row is as it was: nothing to redo
    }
    char *const start = c->Bytes.Append(size);
    char *p = start;
    p = RcPut<quint32>(p, quint32(size));
    *p++ = char(kind);
    p = RcPut<quint64>(p, 0);
    p = RcPut<qint64>(p, now);
    p = RcPut<quint64>(p, 0);
    p = RcPut<qint64>(p, qint64(tableIndex));
    p = RedoPutVar(p, RedoZigZag(rowBefore));
    p = RedoPutVar(p, RedoZigZag(rowAfter));
    p = RedoPutVar(p, quint64(count));
    for (int i = 0; i < count; ++i) {
        const TRcColumn &col = cols[i];
        p = RedoPutVar(p, quint64(i));
        *p++ = char(col.Parts);
        if (col.Parts & 1) {
            p = RcValue(p, col.Before, col.BeforeType, col.BeforeData, col.BeforeBytes);
        }
        if (col.Parts & 2) {
            p = RcValue(p, col.After, col.AfterType, col.AfterData, col.AfterBytes);
        }
    }
    Q_ASSERT(p == start + size);
}

void TRedoBytes::Grow(size_t least)
{
    const size_t capacity = std::max({FCapacity * 2, least, size_t(1) << 16});
    void *grown = std::realloc(FData, capacity);
    if (grown == nullptr) {
        throw std::bad_alloc();
    }
    FData = static_cast<char *>(grown);
    FCapacity = capacity;
}

namespace {

// A table as the records of a transaction name it: its object and columns.
struct TRcTable {
    bool Known = false;
    qint64 ObjectId = 0;
    QByteArray Layout; // the LAYOUT record, its SCN and transaction fields left 0
};

TRcTable RcResolve(sqlite3 *db, const QByteArray &sqliteName)
{
    TRcTable t;
    const QString name = QString::fromUtf8(sqliteName);
    TSqlStmt obj(db, QStringLiteral("SELECT o.obj_id, coalesce(o.data_object_id, o.obj_id), o.object_type, o.owner, "
                                    "o.object_name FROM brv_objects o WHERE o.sqlite_name = ? "
                                    "AND o.object_type IN ('TABLE', 'TABLE PARTITION', 'TABLE SUBPARTITION')"));
    obj.Bind(1, name);
    if (!obj.Step()) {
        return t;
    }
    t.Known = true;
    t.ObjectId = obj.Int(0);
    const qint64 dataObject = obj.Int(1);
    qint64 tableId = t.ObjectId;
    if (obj.Text(2) != QLatin1String("TABLE")) {
        const QVariant parent = SqlScalar(db, QStringLiteral("SELECT obj_id FROM brv_objects WHERE owner = ? AND "
                                                             "object_name = ? AND object_type = 'TABLE'"),
                                          {obj.Text(3), obj.Text(4)});
        tableId = parent.isValid() ? parent.toLongLong() : tableId;
    }
    // column index of SQLite -> Oracle column id and type class
    std::unordered_map<QString, std::pair<int, quint8>> columns;
    TSqlStmt cols(db, QStringLiteral("SELECT sqlite_name, column_id, data_type, virtual_column FROM brv_columns WHERE obj_id = ?"));
    cols.Bind(1, tableId);
    while (cols.Step()) {
        const QString type = cols.Text(2).toUpper();
        quint8 cls = rtText;
        if (cols.Text(3) == QLatin1String("YES")) {
            cls = rtSkip;
        } else if (type == QLatin1String("NUMBER") || type == QLatin1String("FLOAT") || type == QLatin1String("INTEGER")) {
            cls = rtNumber;
        } else if (type == QLatin1String("BINARY_FLOAT") || type == QLatin1String("BINARY_DOUBLE")) {
            cls = rtFloat;
        } else if (type == QLatin1String("DATE")) {
            cls = rtDate;
        } else if (type.startsWith(QLatin1String("TIMESTAMP"))) {
            cls = type.contains(QLatin1String("WITH TIME ZONE")) ? rtTimestampTz : rtTimestamp;
        } else if (type.startsWith(QLatin1String("INTERVAL DAY"))) {
            cls = rtIntervalDs;
        } else if (type.startsWith(QLatin1String("INTERVAL YEAR"))) {
            cls = rtIntervalYm;
        } else if (type == QLatin1String("RAW") || type == QLatin1String("LONG RAW") || type == QLatin1String("BLOB")) {
            cls = rtRaw;
        }
        columns[cols.Text(0)] = {int(cols.Int(1)), cls};
    }
    TRedoWriter w{t.Layout};
    w.U32(0);
    w.U8(rkLayout);
    w.U64(0);
    w.I64(0);
    w.U64(0);
    w.I64(t.ObjectId);
    w.I64(dataObject);
    const qsizetype countAt = t.Layout.size();
    w.U16(0);
    int n = 0;
    TSqlStmt info(db, QStringLiteral("SELECT cid, name FROM pragma_table_xinfo(?)"));
    info.Bind(1, name);
    while (info.Step()) {
        const auto found = columns.find(info.Text(1));
        w.U16(quint16(info.Int(0)));
        w.U16(quint16(found == columns.end() ? 0 : found->second.first));
        w.U8(found == columns.end() ? quint8(rtSkip) : found->second.second);
        ++n;
    }
    t.Layout[countAt] = char(n & 0xff);
    t.Layout[countAt + 1] = char(n >> 8);
    const quint32 length = quint32(t.Layout.size());
    std::memcpy(t.Layout.data(), &length, 4);
    return t;
}

// The tables a session resolved, good while the catalogue generation holds.
struct TRcCache {
    quint64 Generation = ~0ULL;
    std::unordered_map<QByteArray, TRcTable> Tables;
};

quint64 RcXid(TSessionImpl &s)
{
    const long long seq = s.Dyn ? s.Dyn->TxSequence : 0;
    return RedoXid(int(1 + seq % 10), s.Sid % 32, quint32(seq));
}

TRedoTxInfo RcTxInfo(TSessionImpl &s, bool committed, qint64 startMs)
{
    TRedoTxInfo tx;
    tx.Xid = RcXid(s);
    tx.StartMs = startMs;
    tx.Committed = committed;
    tx.Session = s.Sid;
    tx.User = s.Context.SessionUser.isEmpty() ? s.User : s.Context.SessionUser;
    if (s.Dyn) {
        std::lock_guard lock(s.Dyn->Mutex);
        tx.Serial = s.Dyn->Serial;
        tx.OsUser = s.Dyn->OsUser;
        tx.Machine = s.Dyn->Machine;
        tx.Program = s.Dyn->Program;
    }
    return tx;
}

void RcReset(TRedoCapture &c)
{
    c.LastName = nullptr;
    // the buffer keeps its room for the next transaction unless a very large one grew it
    if (c.Bytes.capacity() > (64 << 20)) {
        c.Bytes.Release();
        c.Bytes.reserve(1 << 16);
    } else {
        c.Bytes.clear();
    }
    c.Tables.clear();
    c.TableIndex.clear();
    c.FirstMs = 0;
    c.Savepoints.clear();
}

} // namespace

quint64 RedoDatabaseId()
{
    // as SYS_CONTEXT('USERENV', 'DBID') gives it: a number made from the database name
    return quint64(1000000000LL + SqlIdentityOf(QStringLiteral("BRENVO")).HashValue % 2000000000LL);
}

void RedoStartCapture(TSessionImpl &s)
{
    if (!s.Db->Settings.RedoJournal) {
        return;
    }
    s.Redo = std::make_shared<TRedoCapture>();
    s.Redo->Conn = s.Conn;
    s.Redo->Session = &s;
    s.Redo->Bytes.reserve(1 << 16);
    // the connection's pre-update hook (session/Autonomous.cpp) passes each row on to RedoHookRow
}

qsizetype RedoMark(const TSessionImpl &s)
{
    return s.Redo ? qsizetype(s.Redo->Bytes.size()) : 0;
}

void RedoTruncate(TSessionImpl &s, qsizetype mark)
{
    if (s.Redo) {
        s.Redo->Bytes.Truncate(size_t(mark));
    }
}

void RedoSavepoint(TSessionImpl &s, const QString &name)
{
    if (!s.Redo) {
        return;
    }
    auto &points = s.Redo->Savepoints;
    points.erase(std::remove_if(points.begin(), points.end(), [&](const auto &p) { return p.first == name; }),
                 points.end());
    points.emplace_back(name, qsizetype(s.Redo->Bytes.size()));
}

void RedoRollbackToSavepoint(TSessionImpl &s, const QString &name)
{
    if (!s.Redo) {
        return;
    }
    auto &points = s.Redo->Savepoints;
    for (size_t i = points.size(); i-- > 0;) {
        if (points[i].first == name) {
            RedoTruncate(s, points[i].second);
            points.resize(i + 1);
            return;
        }
    }
}

void RedoTransactionEnded(TSessionImpl &s, bool committed)
{
    TRedoJournal &journal = s.Db->Redo(s.Conn);
    const qint64 now = s.Db->Clock->NowMs();
    if (!s.Redo || s.Redo->Bytes.empty()) {
        if (s.Redo) {
            RcReset(*s.Redo);
        }
        if (committed) {
            QByteArray none;
            journal.Append(TRedoTxInfo(), none, now);
        }
        return;
    }
    TRedoCapture &c = *s.Redo;
    if (!c.Resolved) {
        c.Resolved = std::make_shared<TRcCache>();
    }
    TRcCache &cache = *static_cast<TRcCache *>(c.Resolved.get());
    if (cache.Generation != CatalogGeneration()) {
        cache.Tables.clear();
        cache.Generation = CatalogGeneration();
    }
    std::vector<const TRcTable *> tables(c.Tables.size(), nullptr);
    std::vector<bool> described(c.Tables.size(), false);
    for (size_t i = 0; i < c.Tables.size(); ++i) {
        auto it = cache.Tables.find(c.Tables[i]);
        if (it == cache.Tables.end()) {
            it = cache.Tables.emplace(c.Tables[i], RcResolve(s.Conn, c.Tables[i])).first;
        }
        tables[i] = &it->second;
    }
    const TRedoTxInfo tx = RcTxInfo(s, committed, c.FirstMs ? c.FirstMs : now);
    // the records are patched where they are (transaction id, object id); a record of a table
    // that is no catalogued table is dropped, which only then takes a copy
    QByteArray layouts;
    TRedoBytes &in = c.Bytes;
    size_t kept = 0;
    for (size_t pos = 0; pos + kRedoRecordHead <= in.size();) {
        const size_t length = RedoGetU32(in.data() + pos);
        const auto index = size_t(RedoGetU64(in.data() + pos + kRedoRecordHead));
        const TRcTable *t = index < tables.size() ? tables[index] : nullptr;
        if (t && t->Known) {
            if (!described[index]) {
                described[index] = true;
                const qsizetype at = layouts.size();
                layouts.append(t->Layout);
                RedoPutU64(layouts, at + 21, tx.Xid);
            }
            if (kept != pos) {
                std::memmove(in.data() + kept, in.data() + pos, length);
            }
            const quint64 xid = tx.Xid;
            const auto object = quint64(t->ObjectId);
            std::memcpy(in.data() + kept + 21, &xid, 8);
            std::memcpy(in.data() + kept + kRedoRecordHead, &object, 8);
            kept += length;
        }
        pos += length;
    }
    in.Truncate(kept);
    try {
        journal.Append(tx, layouts, in.data(), qsizetype(in.size()), now);
    } catch (...) {
        RcReset(c);
        throw;
    }
    RcReset(c);
}

void RedoDdl(TSessionImpl &s, const QString &schema, const QString &objectName, const QString &text)
{
    TRedoJournal &journal = s.Db->Redo(s.Conn);
    if (!s.Db->Settings.RedoJournal) {
        QByteArray none;
        journal.Append(TRedoTxInfo(), none, s.Db->Clock->NowMs());
        return;
    }
    const qint64 now = s.Db->Clock->NowMs();
    TRedoTxInfo tx = RcTxInfo(s, true, now);
    // DDL runs in a transaction of its own, which V$TRANSACTION never shows
    tx.Xid = RedoXid(1, s.Sid % 32, quint32(journal.CurrentScn() & 0xffffffu));
    QByteArray out;
    TRedoWriter w{out};
    w.U32(0);
    w.U8(rkDdl);
    w.U64(0);
    w.I64(now);
    w.U64(tx.Xid);
    w.Text(schema);
    w.Text(objectName);
    w.Text(text);
    const quint32 length = quint32(out.size());
    std::memcpy(out.data(), &length, 4);
    journal.Append(tx, out, now);
}

TRedoSuppress::TRedoSuppress(TSessionImpl &s) : FSession(s)
{
    AutonomousRefuseDdl(s);
    if (s.Redo) {
        ++s.Redo->Suppress;
    }
}

TRedoSuppress::~TRedoSuppress()
{
    if (FSession.Redo) {
        --FSession.Redo->Suppress;
    }
}

} // namespace engine
