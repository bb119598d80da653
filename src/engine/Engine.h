#pragma once

// Public interface of the embedded Oracle-compatible engine.
//
// Threading: a TDatabase may be shared by any number of sessions on any threads. A TSession and
// its statements belong to one thread at a time (the session's worker); only TSession::Break may
// be called from another thread. Every call that fails throws EEngineError in the calling
// thread; nothing is thrown across threads or out of SQLite callbacks.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "engine/types/OraType.h"

#include <atomic>
#include <exception>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class TCatalog;
class TDatabaseImpl;
class TSessionImpl;
class TStatementImpl;
class TStatement;

// Engine-wide settings. The initial passwords are only used when a new database is made.
struct TEngineSettings {
    QString SysPassword = QStringLiteral("change_on_install");
    QString SystemPassword = QStringLiteral("manager");
    QString DemoPassword = QStringLiteral("demo");
    // Oracle version the engine reports (V$VERSION, banners, version queries).
    QString ServerVersion = QStringLiteral("19.3.0.0.0");
    QString Edition = QStringLiteral("Enterprise Edition");
    // PBKDF2 rounds for stored password hashes.
    int PasswordIterations = 4096;
    // The redo journal: each commit appends the transaction's changes to the current online log
    // (LogMiner reads them). Off, commits write no journal and LogMiner finds nothing to mine.
    bool RedoJournal = true;
    // The size of each online log group in bytes.
    qint64 RedoLogBytes = 200LL * 1024 * 1024;
    // What a session keeps of its open transaction's row changes, in bytes, so that a full disk
    // or an I/O error fails the statement or COMMIT that met it and not the whole transaction.
    // A transaction that changed more is rolled back whole by such a fault (and the error says
    // so); 0 keeps nothing.
    qint64 KeepTransactionBytes = 64LL * 1024 * 1024;

    // "Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - Production"
    QString Banner() const;
    int MajorVersion() const;
};

// An Oracle error: Code is the ORA number, Message the whole "ORA-nnnnn: text" line, Offset
// the position of the error in the statement text in UTF-16 code units (-1 when unknown).
struct TEngineError {
    int Code = 0;
    QString Message;
    int Offset = -1;
};

class EEngineError : public std::exception {
public:
    explicit EEngineError(TEngineError error);
    EEngineError(int code, const QString &text, int offset = -1);
    const char *what() const noexcept override { return FWhat.constData(); }
    const TEngineError &Error() const { return FError; }
    int Code() const { return FError.Code; }
    QString Message() const { return FError.Message; }
    int Offset() const { return FError.Offset; }

private:
    TEngineError FError;
    QByteArray FWhat;
};

enum class TConnectMode { cmNormal, cmSysDba, cmSysOper, cmSysAsm, cmSysBackup, cmSysDg, cmSysKm };

// One result column as a describe reports it.
struct TColumnInfo {
    QString Name;
    TOraType Type;         // Oracle type with length, precision and scale
    int TypeCode = 1;      // Oracle's type code as OCI describes it (Type.OracleTypeCode())
    QString TypeName;      // "VARCHAR2", "NUMBER", "DATE", ...
    int Size = 0;          // byte length (DATA_LENGTH): 22 for NUMBER, 7 for DATE
    int CharLength = 0;    // length in characters for character types
    int Precision = 0;     // 0 when not specified
    int Scale = 0;         // -127 for FLOAT / unconstrained NUMBER as OCI reports it
    bool Nullable = true;
};

// A bind value. Value is null (QVariant()) for NULL; integers as qlonglong, other numbers as
// double or as decimal text, text as QString, raw as QByteArray, dates as QDateTime.
struct TBindValue {
    QVariant Value;
    TOraType Type;        // unknown: taken from the value
    bool IsOut = false;                          // OUT (RETURNING INTO) bind
    int Size = 0;                                // declared size of an OUT bind
    // Values an OUT bind received (RETURNING INTO returns one per processed row).
    QVariantList Returned;
    // A REF CURSOR bind (Type is a cursor type): after Execute, the cursor the block opened,
    // ready to fetch; null when the block left it closed.
    std::shared_ptr<TStatement> Cursor;
    // A PL/SQL index-by table bound as a whole (TABLE OF ... INDEX BY BINARY_INTEGER): the
    // elements with indices 1..n in, and after Execute the elements the block left out.
    bool IsArray = false;
    QVariantList Elements;
    // A PL/SQL LOB locator handed between two blocks of one session (EXECUTE IMMEDIATE of a block):
    // the block reads and writes the caller's LOB through it, not a copy of its content. Value
    // still holds the content for other clients.
    std::shared_ptr<void> Locator;
};

// An open database: a SQLite file used by this process alone, or a named in-memory database.
class TDatabase : public std::enable_shared_from_this<TDatabase> {
public:
    ~TDatabase();
    TDatabase(const TDatabase &) = delete;
    TDatabase &operator=(const TDatabase &) = delete;

    // Opens the database file, creating it from the template when it does not exist.
    static std::shared_ptr<TDatabase> OpenFile(const QString &path, const TEngineSettings &settings = {});
    // A new in-memory database. An empty name gives a unique one.
    static std::shared_ptr<TDatabase> OpenMemory(const QString &name = {},
                                                 const TEngineSettings &settings = {});

    QString Path() const;     // file path, or "" for a memory database
    QString Name() const;     // file name or memory database name
    bool IsMemory() const;
    const TEngineSettings &Settings() const;

    // The format stamp (PRAGMA user_version) this build writes and reads.
    static int CatalogVersion();

    TDatabaseImpl *Impl() const { return FImpl.get(); } // engine internals only

private:
    TDatabase();
    std::unique_ptr<TDatabaseImpl> FImpl;
};

class TStatement;

// One logged-in session: its own SQLite connection, transaction, schema and NLS settings.
class TSession {
public:
    ~TSession();
    TSession(const TSession &) = delete;
    TSession &operator=(const TSession &) = delete;

    // Throws ORA-01017 for a wrong user or password, ORA-28000 for a locked account, ORA-01031
    // for a privileged connect mode the user is not granted.
    static std::unique_ptr<TSession> Logon(const std::shared_ptr<TDatabase> &database,
                                           const QString &user, const QString &password,
                                           TConnectMode mode = TConnectMode::cmNormal);

    // Logs in without a password, as operating-system authentication does: for local tools
    // that already hold the database file (the brenvo-sql shell without --login).
    static std::unique_ptr<TSession> LogonTrusted(const std::shared_ptr<TDatabase> &database, const QString &user);

    std::shared_ptr<TDatabase> Database() const;
    QString UserName() const;      // the session user, upper case as stored
    QString CurrentSchema() const; // changed by ALTER SESSION SET CURRENT_SCHEMA
    int SessionId() const;
    TConnectMode ConnectMode() const;
    QString ServerVersion() const;
    // The warning the login gave (ORA-28002 in a password's grace period); Code 0 for none.
    TEngineError LogonWarning() const;

    // Parses and prepares a statement (throws on a syntax or name error).
    std::unique_ptr<TStatement> Prepare(const QString &sql);
    // Prepare, bind by position (":1", ":2", ... or names in order of appearance), execute;
    // returns rows processed.
    long long Execute(const QString &sql, const QVariantList &binds = {});

    void Commit();
    void Rollback();
    bool InTransaction() const;

    // Callable from any thread: stops the running call with ORA-01013.
    void Break();

    TSessionImpl *Impl() const { return FImpl.get(); } // engine internals only

private:
    TSession();
    static std::unique_ptr<TSession> LogonImpl(const std::shared_ptr<TDatabase> &database, const QString &user,
                                               const QString *password, TConnectMode mode);
    std::unique_ptr<TSessionImpl> FImpl;
};

// One cell of the current row as SQLite holds it, before any conversion: for readers that copy
// many values and need no QVariant. Data points into the statement (UTF-8 for rcText) and stays
// valid until the next Next, Execute or Close.
struct TRawCell {
    enum TKind { rcNull, rcInteger, rcFloat, rcText, rcBlob };
    TKind Kind = rcNull;
    long long Integer = 0;
    double Float = 0;
    const char *Data = nullptr;
    int Size = 0;
};

// The date and time of a stored DATE text, "YYYY-MM-DD HH24:MI:SS" (possibly followed by more),
// read straight from its bytes; false when the text has another form or names no real date or
// time. Readers of raw cells use it to tell a DATE text they can take as it is.
bool StoredDateFields(const char *text, int size, QDate *date = nullptr, QTime *time = nullptr);

// A prepared statement with its binds, and for a query the cursor over its rows.
class TStatement {
public:
    ~TStatement();
    TStatement(const TStatement &) = delete;
    TStatement &operator=(const TStatement &) = delete;

    QString Sql() const;
    // Oracle SQL command code as OCI reports it (1 CREATE TABLE, 2 INSERT, 3 SELECT, ...).
    int CommandCode() const;
    bool IsQuery() const;

    // Bind variable names in order of first appearance, upper case, without the colon.
    QStringList BindNames() const;
    void Bind(const QString &name, const TBindValue &value); // name with or without ':'
    void Bind(int position, const TBindValue &value);        // 1-based, by order of appearance
    void Bind(const QString &name, const QVariant &value) { Bind(name, MakeBind(value)); }
    void Bind(int position, const QVariant &value);
    void Bind(int position, QVariant &&value); // takes the value over
    TBindValue BindValue(const QString &name) const;

    // Runs the statement. For a query this opens the cursor; fetch with Next.
    void Execute();
    // Moves to the next row; false at the end.
    bool Next();
    const std::vector<TColumnInfo> &Columns() const;
    QVariant Value(int column) const;
    // The cell as stored. Value converts two cases further: a DATE held as text becomes a
    // QDateTime, and a number held as text a double.
    TRawCell RawValue(int column) const;
    // Every column's cell of the current row as RawValue gives it, into cells (Columns().size()
    // of them), under one take of the call lock.
    void RawRow(TRawCell *cells) const;
    QVariantList Row() const;
    // The session's call lock held from HoldSession to ReleaseSession, on the thread that reads:
    // a client reading a batch of rows takes it once, and each Next, Value and RawValue inside
    // takes it again at the cost of a compare instead of an atomic operation. Each Next is still
    // a call of its own (a kill is reported at the next row); a kill that came meanwhile rolls
    // the transaction back at ReleaseSession. Pairs nest; TStatementHold pairs them.
    void HoldSession() const;
    void ReleaseSession() const;
    long long RowsProcessed() const;
    void Close(); // ends the cursor early
    // The next implicit result a PL/SQL block or CALL handed to its client (DBMS_SQL.RETURN_RESULT),
    // ready to fetch, in the order they were returned; null when there are no more. Execute drops
    // those not taken.
    std::shared_ptr<TStatement> NextResult();

    TStatementImpl *Impl() const { return FImpl.get(); }
    static TBindValue MakeBind(const QVariant &value)
    {
        TBindValue bind;
        bind.Value = value;
        return bind;
    }

private:
    friend class TSession;
    friend class TStatementFactory;
    TStatement();
    std::unique_ptr<TStatementImpl> FImpl;
};

// Holds a statement's session for the scope (TStatement::HoldSession).
class TStatementHold {
public:
    explicit TStatementHold(const TStatement &statement) : FStatement(statement) { FStatement.HoldSession(); }
    ~TStatementHold() { FStatement.ReleaseSession(); }
    TStatementHold(const TStatementHold &) = delete;
    TStatementHold &operator=(const TStatementHold &) = delete;

private:
    const TStatement &FStatement;
};

} // namespace engine
