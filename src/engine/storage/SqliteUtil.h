#pragma once

// Small RAII helpers over the SQLite C API used throughout the engine.

#include "engine/Engine.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

#include <vector>

namespace engine {

// Quotes an identifier for SQLite ("a""b").
QString SqlIdent(const QString &name);
// Quotes a text literal for SQLite ('it''s').
QString SqlText(const QString &text);

// Quotes an identifier given in UTF-8 for SQLite ("a""b").
QByteArray SqlIdentUtf8(const QByteArray &name);

// A table's stored columns in the order SQLite's pre-update hook gives its values, and whether
// its row id is a column of its own (INTEGER PRIMARY KEY). An empty name is a generated column,
// which is never written. Known is false where the table is not there.
struct TSqliteRowLayout {
    std::vector<QByteArray> Columns;
    bool RowidColumn = false;
    bool Known = false;
};
TSqliteRowLayout SqliteRowLayoutOf(sqlite3 *db, const QByteArray &table, const QByteArray &schema = {});

// While one lives, no trigger of db fires: rows written again as they were changed (what the
// triggers did is among the changes).
class TSqliteNoTriggers {
public:
    explicit TSqliteNoTriggers(sqlite3 *db) : FDb(db)
    {
        // the state is read first: the call that switches them off answers the state after it
        sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &FWas);
        sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    }
    ~TSqliteNoTriggers() { sqlite3_db_config(FDb, SQLITE_DBCONFIG_ENABLE_TRIGGER, FWas, nullptr); }
    TSqliteNoTriggers(const TSqliteNoTriggers &) = delete;
    TSqliteNoTriggers &operator=(const TSqliteNoTriggers &) = delete;

private:
    sqlite3 *FDb;
    int FWas = 1;
};

// Throws ORA-00600 with SQLite's message for a failure the engine did not expect.
[[noreturn]] void ThrowSqlite(sqlite3 *db, const QString &context = {});

// Converts a SQLite error message that carries an "ORA-nnnnn: text" into an engine error;
// returns Code 0 when the message has none.
TEngineError ParseOraMessage(const QString &message);

// The engine's own statements on a session's connection (catalogue look-ups and writes) stay
// prepared for the next use of the same text: SQLite compiles each text once per connection
// instead of once per use. Keep registers a connection; Drop finalizes what it kept and must run
// before the connection closes. Other connections prepare every time.
void SqlKeepStatements(sqlite3 *db);
void SqlDropStatements(sqlite3 *db);
// A statement of the text kept on the connection (taken: nobody else gets it until given back),
// or null; the caller prepares its own then. Give resets it and keeps it for the next Take
// (finalizes it where nothing is kept, or a statement of the text is kept already).
sqlite3_stmt *SqlTakeKept(sqlite3 *db, const QString &sql);
void SqlGiveKept(sqlite3 *db, const QString &sql, sqlite3_stmt *stmt);
// The same with the text's SqlKeptHash, for a caller that uses one long text over and over and
// keeps its hash instead of hashing it on every take and give.
size_t SqlKeptHash(const QString &sql);
sqlite3_stmt *SqlTakeKept(sqlite3 *db, const QString &sql, size_t hash);
void SqlGiveKept(sqlite3 *db, const QString &sql, size_t hash, sqlite3_stmt *stmt);

class TSqlStmt {
public:
    TSqlStmt() = default;
    TSqlStmt(sqlite3 *db, const QString &sql);
    ~TSqlStmt();
    TSqlStmt(TSqlStmt &&other) noexcept;
    TSqlStmt &operator=(TSqlStmt &&other) noexcept;
    TSqlStmt(const TSqlStmt &) = delete;
    TSqlStmt &operator=(const TSqlStmt &) = delete;

    sqlite3_stmt *Handle() const { return FStmt; }
    explicit operator bool() const { return FStmt != nullptr; }

    TSqlStmt &Bind(int index, const QVariant &value);
    TSqlStmt &BindNull(int index);
    TSqlStmt &Bind(int index, long long value);
    TSqlStmt &Bind(int index, const QString &value);
    TSqlStmt &Bind(int index, const char *value) { return Bind(index, QString::fromUtf8(value)); }
    // Binds a list of values from index 1.
    TSqlStmt &BindAll(const QVariantList &values);

    // Steps once: true when a row is available, false when done; throws on error.
    bool Step();
    void Reset();
    // Runs to the end, returns sqlite3_changes.
    int Run();

    bool IsNull(int col) const;
    long long Int(int col) const;
    double Real(int col) const;
    QString Text(int col) const;
    QVariant Value(int col) const;

private:
    void Release();

    sqlite3 *FDb = nullptr;
    sqlite3_stmt *FStmt = nullptr;
    bool FKept = false; // goes back to the connection's kept statements
    QString FKey;
};

// Runs one or more statements without results; throws on failure.
void SqlExec(sqlite3 *db, const QString &sql);
// First column of the first row, or a null QVariant.
QVariant SqlScalar(sqlite3 *db, const QString &sql, const QVariantList &binds = {});
// Converts a column value of any statement to a QVariant.
QVariant SqliteColumnValue(sqlite3_stmt *stmt, int col);
// The UTF-8 bytes of a TEXT cell as the statement holds them ("" for an empty text). Unlike
// sqlite3_column_text it adds no terminating zero, which for a value read from a page means a copy
// of it; the engine's databases are UTF-8, so the bytes need no conversion.
inline const char *SqliteColumnUtf8(sqlite3_stmt *stmt, int col, int *size)
{
    const void *data = sqlite3_column_blob(stmt, col);
    *size = sqlite3_column_bytes(stmt, col);
    return data != nullptr ? static_cast<const char *>(data) : "";
}
// Binds a QVariant to a SQLite parameter using the engine's value encodings.
int SqliteBindValue(sqlite3_stmt *stmt, int index, const QVariant &value);

// A value in one of SQLite's storage classes, seen in place: a function argument or a value about
// to be bound. Data points at UTF-8 text or blob bytes the cell does not own.
struct TSqlCell {
    enum TKind { ckNull, ckInteger, ckFloat, ckText, ckBlob };
    TKind Kind = ckNull;
    qint64 Integer = 0;
    double Float = 0.0;
    const char *Data = nullptr;
    int Size = 0;
};

// The cell SqliteBindValue binds for a QVariant; text is encoded into storage, which must live as
// long as the cell is used.
TSqlCell SqliteCellOf(const QVariant &value, QByteArray &storage);
// Binds a cell. With copy false SQLite reads the cell's bytes where they are, so they must stay
// unchanged until the parameter is bound again or the statement is finalized.
int SqliteBindCell(sqlite3_stmt *stmt, int index, const TSqlCell &cell, bool copy = true);

} // namespace engine
