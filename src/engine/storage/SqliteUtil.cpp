#include "engine/storage/SqliteUtil.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

#include <memory>
#include <mutex>
#include <unordered_map>

namespace engine {

QString SqlIdent(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString SqlText(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

void ThrowSqlite(sqlite3 *db, const QString &context)
{
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    TEngineError ora = ParseOraMessage(message);
    if (ora.Code != 0) {
        throw EEngineError(ora);
    }
    if (sqlite3_errcode(db) == SQLITE_INTERRUPT) {
        throw EEngineError(1013, QStringLiteral("user requested cancel of current operation"));
    }
    // the engine's own statements meet a full disk or an I/O error as the user's do
    if ((sqlite3_errcode(db) & 0xff) == SQLITE_FULL) {
        throw EEngineError(1653, QStringLiteral("unable to extend table in its tablespace: the database file is full (%1)")
                                     .arg(message));
    }
    if ((sqlite3_errcode(db) & 0xff) == SQLITE_IOERR) {
        throw EEngineError(1115, QStringLiteral("IO error reading or writing the database file (%1)").arg(message));
    }
    if (message.startsWith(QLatin1String("frame ")) &&
        message.endsWith(QLatin1String("offset must be a non-negative number"))) {
        // a window offset bound as a negative number or NULL
        throw EEngineError(
            30486, QStringLiteral("invalid window aggregation group in the window specification"));
    }
    QString text = QStringLiteral("internal error code, arguments: [sqlite], [%1]").arg(message);
    if (!context.isEmpty()) {
        text += QStringLiteral(", [%1]").arg(context.left(200));
    }
    throw EEngineError(600, text);
}

TEngineError ParseOraMessage(const QString &message)
{
    static const QRegularExpression re(QStringLiteral("ORA-(\\d{5}): ?"));
    const QRegularExpressionMatch m = re.match(message);
    if (!m.hasMatch()) {
        return {};
    }
    TEngineError error;
    error.Code = m.captured(1).toInt();
    error.Message = message.mid(m.capturedStart());
    return error;
}

QByteArray SqlIdentUtf8(const QByteArray &name)
{
    QByteArray q = name;
    q.replace('"', "\"\"");
    return '"' + q + '"';
}

TSqliteRowLayout SqliteRowLayoutOf(sqlite3 *db, const QByteArray &table, const QByteArray &schema)
{
    TSqliteRowLayout layout;
    sqlite3_stmt *st = nullptr;
    const char *sql = schema.isEmpty() ? "SELECT name, type, pk, hidden FROM pragma_table_xinfo(?1)"
                                       : "SELECT name, type, pk, hidden FROM pragma_table_xinfo(?1, ?2)";
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return layout;
    }
    sqlite3_bind_text(st, 1, table.constData(), int(table.size()), SQLITE_TRANSIENT);
    if (!schema.isEmpty()) {
        sqlite3_bind_text(st, 2, schema.constData(), int(schema.size()), SQLITE_TRANSIENT);
    }
    int keys = 0;
    bool integerKey = false;
    while (sqlite3_step(st) == SQLITE_ROW) {
        layout.Known = true;
        layout.Columns.push_back(sqlite3_column_int(st, 3) == 0
                                     ? QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)))
                                     : QByteArray());
        if (sqlite3_column_int(st, 2) > 0) {
            ++keys;
            integerKey = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 1))).toUpper() == "INTEGER";
        }
    }
    sqlite3_finalize(st);
    layout.RowidColumn = keys == 1 && integerKey;
    return layout;
}

namespace {

// The idle statements of one connection by text. Texts built with values in them come and go;
// when the table is full it starts again empty, so what is used over and over soon returns.
// Each text is held with its hash, which a caller may have kept from an earlier use.
struct TKeptText {
    QString Text;
    size_t Hash = 0;
    bool operator==(const TKeptText &other) const { return Hash == other.Hash && Text == other.Text; }
};

struct TKeptTextHash {
    size_t operator()(const TKeptText &key) const { return key.Hash; }
};

struct TStmtKeeper {
    std::unordered_map<TKeptText, sqlite3_stmt *, TKeptTextHash> Idle;
};

constexpr size_t kKeptStatements = 256;

std::mutex gKeepersMutex;
std::unordered_map<sqlite3 *, std::unique_ptr<TStmtKeeper>> gKeepers;

TStmtKeeper *KeeperOf(sqlite3 *db)
{
    std::lock_guard lock(gKeepersMutex);
    const auto it = gKeepers.find(db);
    return it == gKeepers.end() ? nullptr : it->second.get();
}

} // namespace

void SqlKeepStatements(sqlite3 *db)
{
    std::lock_guard lock(gKeepersMutex);
    auto &keeper = gKeepers[db];
    if (!keeper) {
        keeper = std::make_unique<TStmtKeeper>();
    }
}

void SqlDropStatements(sqlite3 *db)
{
    std::unique_ptr<TStmtKeeper> keeper;
    {
        std::lock_guard lock(gKeepersMutex);
        const auto it = gKeepers.find(db);
        if (it == gKeepers.end()) {
            return;
        }
        keeper = std::move(it->second);
        gKeepers.erase(it);
    }
    for (const auto &[text, stmt] : keeper->Idle) {
        sqlite3_finalize(stmt);
    }
}

size_t SqlKeptHash(const QString &sql)
{
    return qHash(sql);
}

sqlite3_stmt *SqlTakeKept(sqlite3 *db, const QString &sql)
{
    return SqlTakeKept(db, sql, SqlKeptHash(sql));
}

sqlite3_stmt *SqlTakeKept(sqlite3 *db, const QString &sql, size_t hash)
{
    TStmtKeeper *keeper = KeeperOf(db);
    if (keeper == nullptr) {
        return nullptr;
    }
    // The connection is used by one thread at a time: its keeper needs no lock of its own.
    const auto it = keeper->Idle.find(TKeptText{sql, hash});
    if (it == keeper->Idle.end()) {
        return nullptr;
    }
    sqlite3_stmt *stmt = it->second;
    keeper->Idle.erase(it);
    return stmt;
}

void SqlGiveKept(sqlite3 *db, const QString &sql, sqlite3_stmt *stmt)
{
    if (stmt != nullptr) {
        SqlGiveKept(db, sql, SqlKeptHash(sql), stmt);
    }
}

void SqlGiveKept(sqlite3 *db, const QString &sql, size_t hash, sqlite3_stmt *stmt)
{
    if (stmt == nullptr) {
        return;
    }
    TStmtKeeper *keeper = KeeperOf(db);
    if (keeper == nullptr) {
        sqlite3_finalize(stmt);
        return;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    TKeptText key{sql, hash};
    if (keeper->Idle.size() >= kKeptStatements && !keeper->Idle.contains(key)) {
        for (const auto &[text, idle] : keeper->Idle) {
            sqlite3_finalize(idle);
        }
        keeper->Idle.clear();
    }
    if (!keeper->Idle.emplace(std::move(key), stmt).second) {
        sqlite3_finalize(stmt); // a second statement of the text, used at the same time
    }
}

TSqlStmt::TSqlStmt(sqlite3 *db, const QString &sql) : FDb(db)
{
    FStmt = SqlTakeKept(db, sql);
    const bool kept = KeeperOf(db) != nullptr;
    if (FStmt == nullptr) {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), kept ? SQLITE_PREPARE_PERSISTENT : 0, &FStmt,
                               nullptr) != SQLITE_OK) {
            ThrowSqlite(db, sql);
        }
    }
    if (kept) {
        FKept = true;
        FKey = sql;
    }
}

void TSqlStmt::Release()
{
    if (FStmt == nullptr) {
        return;
    }
    sqlite3_stmt *stmt = FStmt;
    FStmt = nullptr;
    if (!FKept) {
        sqlite3_finalize(stmt);
        return;
    }
    FKept = false;
    // A statement that outlives its connection's keeper (dropped before the connection closes)
    // is finalized by Give.
    SqlGiveKept(FDb, FKey, stmt);
    FKey.clear();
}

TSqlStmt::~TSqlStmt()
{
    Release();
}

TSqlStmt::TSqlStmt(TSqlStmt &&other) noexcept
    : FDb(other.FDb), FStmt(other.FStmt), FKept(other.FKept), FKey(std::move(other.FKey))
{
    other.FStmt = nullptr;
    other.FKept = false;
}

TSqlStmt &TSqlStmt::operator=(TSqlStmt &&other) noexcept
{
    if (this != &other) {
        Release();
        FDb = other.FDb;
        FStmt = other.FStmt;
        FKept = other.FKept;
        FKey = std::move(other.FKey);
        other.FStmt = nullptr;
        other.FKept = false;
    }
    return *this;
}

TSqlStmt &TSqlStmt::Bind(int index, const QVariant &value)
{
    SqliteBindValue(FStmt, index, value);
    return *this;
}

TSqlStmt &TSqlStmt::BindNull(int index)
{
    sqlite3_bind_null(FStmt, index);
    return *this;
}

TSqlStmt &TSqlStmt::Bind(int index, long long value)
{
    sqlite3_bind_int64(FStmt, index, value);
    return *this;
}

TSqlStmt &TSqlStmt::Bind(int index, const QString &value)
{
    if (value.isNull()) {
        sqlite3_bind_null(FStmt, index);
    } else {
        const QByteArray utf8 = value.toUtf8();
        sqlite3_bind_text(FStmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    return *this;
}

TSqlStmt &TSqlStmt::BindAll(const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i) {
        Bind(i + 1, values.at(i));
    }
    return *this;
}

bool TSqlStmt::Step()
{
    const int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    const QString sql = QString::fromUtf8(sqlite3_sql(FStmt));
    sqlite3_reset(FStmt);
    ThrowSqlite(FDb, sql);
}

void TSqlStmt::Reset()
{
    sqlite3_reset(FStmt);
    sqlite3_clear_bindings(FStmt);
}

int TSqlStmt::Run()
{
    while (Step()) {
    }
    const int changes = sqlite3_changes(FDb);
    sqlite3_reset(FStmt);
    return changes;
}

bool TSqlStmt::IsNull(int col) const
{
    return sqlite3_column_type(FStmt, col) == SQLITE_NULL;
}

long long TSqlStmt::Int(int col) const
{
    return sqlite3_column_int64(FStmt, col);
}

double TSqlStmt::Real(int col) const
{
    return sqlite3_column_double(FStmt, col);
}

QString TSqlStmt::Text(int col) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(FStmt, col));
    if (text == nullptr) {
        return {};
    }
    return QString::fromUtf8(text, sqlite3_column_bytes(FStmt, col));
}

QVariant TSqlStmt::Value(int col) const
{
    return SqliteColumnValue(FStmt, col);
}

void SqlExec(sqlite3 *db, const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        sqlite3_free(error);
        ThrowSqlite(db, sql);
    }
}

QVariant SqlScalar(sqlite3 *db, const QString &sql, const QVariantList &binds)
{
    TSqlStmt stmt(db, sql);
    stmt.BindAll(binds);
    if (stmt.Step()) {
        return stmt.Value(0);
    }
    return {};
}

QVariant SqliteColumnValue(sqlite3_stmt *stmt, int col)
{
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, col)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, col));
    case SQLITE_TEXT: {
        int size = 0;
        const char *text = SqliteColumnUtf8(stmt, col, &size);
        return QVariant(QString::fromUtf8(text, size));
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(stmt, col));
        return QVariant(QByteArray(data, sqlite3_column_bytes(stmt, col)));
    }
    default:
        return {};
    }
}

namespace
{

// The cells are built in place: a cell written field by field and then copied costs a stall.
TSqlCell SqIntegerCell(qint64 v)
{
    return TSqlCell{TSqlCell::ckInteger, v, 0.0, nullptr, 0};
}

TSqlCell SqFloatCell(double v)
{
    return TSqlCell{TSqlCell::ckFloat, 0, v, nullptr, 0};
}

TSqlCell SqBytesCell(TSqlCell::TKind kind, const QByteArray &storage)
{
    return TSqlCell{kind, 0, 0.0, storage.constData(), int(storage.size())};
}

TSqlCell SqTextCell(const QString &s, QByteArray &storage)
{
    if (s.isEmpty()) {
        return TSqlCell(); // '' is NULL
    }
    // ASCII, the common bind, is copied into the storage as it is: a storage kept from run to
    // run then needs no allocation.
    const qsizetype n = s.size();
    const auto *in = reinterpret_cast<const char16_t *>(s.constData());
    storage.resize(n);
    char *out = storage.data();
    for (qsizetype i = 0; i < n; ++i) {
        if (in[i] >= 0x80) {
            storage = s.toUtf8();
            break;
        }
        out[i] = char(in[i]);
    }
    return SqBytesCell(TSqlCell::ckText, storage);
}

// "YYYY-MM-DD HH24:MI:SS" written straight into the storage (what toString("yyyy-MM-dd HH:mm:ss")
// gives for years 1 to 9999, without parsing the format on every bind).
TSqlCell SqDateCell(const QDate &date, const QTime &time, QByteArray &storage)
{
    const int fields[6] = {date.year(), date.month(),  date.day(),
                           time.hour(), time.minute(), time.second()};
    storage.resize(19);
    char *out = storage.data();
    const auto put = [&out](int value, int digits) {
        for (int i = digits - 1; i >= 0; --i) {
            out[i] = char('0' + value % 10);
            value /= 10;
        }
        out += digits;
    };
    put(fields[0], 4);
    for (int i = 1; i < 6; ++i) {
        *out++ = i == 3 ? ' ' : i < 3 ? '-' : ':';
        put(fields[i], 2);
    }
    return SqBytesCell(TSqlCell::ckText, storage);
}

} // namespace

TSqlCell SqliteCellOf(const QVariant &value, QByteArray &storage)
{
    if (!value.isValid() || value.isNull()) {
        return TSqlCell();
    }
    switch (value.typeId()) {
    // The common bind types are read in place: QVariant's conversions cost more than the bind.
    case QMetaType::Int:
        return SqIntegerCell(*static_cast<const int *>(value.constData()));
    case QMetaType::LongLong:
        return SqIntegerCell(*static_cast<const qlonglong *>(value.constData()));
    case QMetaType::QString:
        return SqTextCell(*static_cast<const QString *>(value.constData()), storage);
    case QMetaType::Bool:
        return SqIntegerCell(value.toBool() ? 1 : 0);
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
        return SqIntegerCell(value.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const qulonglong v = value.toULongLong();
        return v <= qulonglong(INT64_MAX) ? SqIntegerCell(qint64(v)) : SqFloatCell(double(v));
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.typeId() == QMetaType::Double ? *static_cast<const double *>(value.constData())
                                                             : value.toDouble();
        // Integral numbers are stored as INTEGER so that equal numbers compare equal.
        if (d > -9.2e18 && d < 9.2e18 && d == double(qint64(d))) {
            return SqIntegerCell(qint64(d));
        }
        return SqFloatCell(d);
    }
    case QMetaType::QByteArray:
        storage = value.toByteArray();
        return SqBytesCell(TSqlCell::ckBlob, storage);
    case QMetaType::QDateTime: {
        const QDateTime &dt = *static_cast<const QDateTime *>(value.constData());
        const QDate date = dt.date();
        if (dt.isValid() && date.year() >= 1 && date.year() <= 9999) {
            return SqDateCell(date, dt.time(), storage);
        }
        storage = dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        return SqBytesCell(TSqlCell::ckText, storage);
    }
    case QMetaType::QDate: {
        const QDate &date = *static_cast<const QDate *>(value.constData());
        if (date.isValid() && date.year() >= 1 && date.year() <= 9999) {
            return SqDateCell(date, QTime(0, 0), storage);
        }
        storage = date.toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toUtf8();
        return SqBytesCell(TSqlCell::ckText, storage);
    }
    default:
        return SqTextCell(value.toString(), storage);
    }
}

int SqliteBindCell(sqlite3_stmt *stmt, int index, const TSqlCell &cell, bool copy)
{
    switch (cell.Kind) {
    case TSqlCell::ckInteger:
        return sqlite3_bind_int64(stmt, index, cell.Integer);
    case TSqlCell::ckFloat:
        return sqlite3_bind_double(stmt, index, cell.Float);
    case TSqlCell::ckText:
        return sqlite3_bind_text(stmt, index, cell.Data, cell.Size,
                                 copy ? SQLITE_TRANSIENT : SQLITE_STATIC);
    case TSqlCell::ckBlob:
        // never a null pointer: an empty blob stays a blob
        return sqlite3_bind_blob(stmt, index, cell.Data != nullptr ? cell.Data : "", cell.Size,
                                 copy ? SQLITE_TRANSIENT : SQLITE_STATIC);
    case TSqlCell::ckNull:
        break;
    }
    return sqlite3_bind_null(stmt, index);
}

int SqliteBindValue(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    QByteArray storage;
    return SqliteBindCell(stmt, index, SqliteCellOf(value, storage));
}

} // namespace engine
