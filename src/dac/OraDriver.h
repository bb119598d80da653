#pragma once

#include "dac/OraParams.h"
#include "dac/OraRowStore.h"
#include "dac/OraTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// The interface every driver implements: the embedded engine in-process, and a real Oracle client
// through OCI. TOraSession, TOraSQL, TOraQuery and TOraPackage sit on it and know no driver.
//
// Threads: the layer calls a connection and its cursors from one thread at a time (the session
// serialises its calls), except TOraConnection::Break, which may come from any thread while a
// call runs and must make that call fail with ORA-01013. Drivers raise EOraError for every
// failure and never let another exception out.

struct TOraLogin {
    QString UserName;
    QString Password;
    QString Server;  // net service name, connect descriptor or EZConnect text
    TConnectMode ConnectMode = cmNormal;
};

// Reads the LOB values that fetches with deferred reading left on the server (ckLob cells). Its
// calls run on the session's worker, like the cursor's; it outlives the cursor that made it, so
// that rows already fetched stay readable after the result set is closed.
class TOraLobReader {
public:
    virtual ~TOraLobReader() = default;
    // The content of the cell of result column `column` whose row has that ROWID (empty when the
    // result has none): UTF-8 text for CLOB, NCLOB and XMLTYPE, bytes for BLOB. Raises EOraError
    // when the value can no longer be read as it was fetched (ORA-22924).
    virtual QByteArray Read(const TOraLobRef &lob, int column, const QString &rowId) = 0;
};

// What the drivers counted of LOB content reads: every LOB value copied whole from the server,
// at fetch or on demand. Tests read it to tell a deferred fetch from a whole one.
namespace TOraLobStats {
qint64 Reads();
void CountRead();
} // namespace TOraLobStats

// One statement on a connection: prepared, executed with its parameters, then (for a query or a
// REF CURSOR) fetched in batches.
class TOraCursor {
public:
    virtual ~TOraCursor() = default;

    // Parses the text. A parse error raises EOraError with its offset.
    virtual void Prepare(const QString &sql) = 0;
    // Binds the parameters by name (":name" in the text, without regard to case), runs the
    // statement and writes the values of OUT and IN OUT parameters back into params: scalars as
    // variants, PL/SQL tables with TOraParam::SetItems, REF CURSOR parameters as a new cursor
    // (TOraParam::SetCursor) whose result set is open. A query leaves its result set open.
    // Parameters the text does not name are ignored; an input parameter of type ftUnknown
    // without a value stays unbound, so the statement fails as the server reports it.
    // Value kinds by parameter type: ftInteger int, ftLargeint qint64, ftFloat double,
    // ftBoolean bool, ftDateTime QDateTime (wall clock, Qt::UTC), ftCursor none, the byte
    // kinds (ftVarBytes, ftBlob, ftOraBlob) QByteArray, every other kind text.
    virtual void Execute(TOraParams &params) = 0;
    // True while a result set is open (after Execute of a query, or for a cursor that came back
    // from a REF CURSOR parameter).
    virtual bool HasResultSet() const = 0;
    virtual QList<TOraColumnDesc> Columns() const = 0;
    // Appends up to maxRows rows to the store (whose column count is Columns().size()) and
    // returns how many came; 0 means the result set is exhausted.
    virtual int Fetch(TOraRowStore &rows, int maxRows) = 0;
    // Rows affected by DML, or rows fetched so far for a query.
    virtual qint64 RowsProcessed() const = 0;
    // Oracle's SQL command code of the statement (3 insert, 4 select, 5 update, ...), 0 unknown.
    virtual int SQLCommandCode() const = 0;
    // Characters before the error in the text as sent, for the last failed Prepare or Execute;
    // -1 when the error gave none.
    virtual int ErrorOffset() const = 0;
    // Ends the result set and frees server resources; the cursor can be prepared again.
    virtual void Close() = 0;
    // With deferred reading on, later fetches leave the non-NULL values of LOB columns (CLOB,
    // NCLOB, BLOB, XMLTYPE) as ckLob cells, read through LobReader only when asked for; rowIdColumn
    // is the result column holding each row's ROWID (-1 when there is none), for drivers that read
    // by ROWID. A driver leaves a column whole where it cannot read it again later.
    virtual void SetDeferredLobRead(bool deferred, int rowIdColumn)
    {
        Q_UNUSED(deferred);
        Q_UNUSED(rowIdColumn);
    }
    // The reader of the ckLob cells of this cursor's fetches; null when it makes none.
    virtual std::shared_ptr<TOraLobReader> LobReader() const { return {}; }
};

class QObject;

// Runs a prepared cursor for a component: sqlType gets the statement's command code; an Oracle
// error is raised again with the component named and its offset kept in errorOffset.
void OraExecuteCursor(TOraCursor &cursor, TOraParams &params, QObject *component, int &sqlType, int &errorOffset);

class TOraConnection {
public:
    virtual ~TOraConnection() = default;

    // The server's version text; it holds the dotted numbers ("19.3.0.0.0").
    virtual QString ServerVersion() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual bool InTransaction() = 0;
    // Cancels the running call of this connection from any thread; does nothing when idle.
    virtual void Break() = 0;
    virtual std::unique_ptr<TOraCursor> CreateCursor() = 0;
    // Logs off; the object is destroyed afterwards. Errors of the logoff are not reported.
    virtual void Disconnect() = 0;
};

class TOraDriver {
public:
    virtual ~TOraDriver() = default;
    // Logs on; failures (wrong password, unknown service, locked account) raise EOraError.
    virtual std::unique_ptr<TOraConnection> Connect(const TOraLogin &login) = 0;
};

// The net service names of the embedded engine; the embedded driver supplies them.
class TOraServiceNameProvider {
public:
    virtual ~TOraServiceNameProvider() = default;
    virtual QStringList ServiceNames() const = 0;
    // Whether a login to that server text goes to the engine: one of its names, or whatever
    // else the provider takes (the engine also takes a database file given by its path).
    virtual bool IsServiceName(const QString &name) const
    {
        return ServiceNames().contains(name.trimmed(), Qt::CaseInsensitive);
    }
};

// Where the session finds its drivers. The embedded driver (EmbeddedDriver.h) is there unless
// something else was set, for instance by a test.
namespace TOraDrivers {
void SetEmbeddedDriver(std::shared_ptr<TOraDriver> driver);
std::shared_ptr<TOraDriver> EmbeddedDriver();
void SetEmbeddedServiceProvider(std::shared_ptr<TOraServiceNameProvider> provider);
// The embedded names: the provider's (the engine's databases unless another one was set).
QStringList EmbeddedServiceNames();
bool IsEmbeddedServiceName(const QString &name);
} // namespace TOraDrivers

inline constexpr const char *DefaultEmbeddedServiceName = "SANDBOX";
