#pragma once

#include "core/CoreTypes.h"
#include "dac/OraSession.h"
#include "oracle/OraVersionUtils.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>

class TBrenvoSession;

// An Oracle error raised again in the GUI thread after a session call failed.
class EBrenvoOracleError : public std::runtime_error
{
public:
    EBrenvoOracleError(TBrenvoSession *ASession, const QString &AMessage, int Error,
                       QObject *Instance);
    QString Message() const { return FMessage; }
    int ErrorCode() const { return FErrorCode; }
    QObject *Instance() const { return FInstance.data(); }
    TBrenvoSession *Session() const { return FSession.data(); }

private:
    QPointer<TBrenvoSession> FSession;
    QString FMessage;
    int FErrorCode = 0;
    QPointer<QObject> FInstance;
};

// The text of a failure; an error without a message still reads as one.
QString BrenvoErrorText(const std::exception_ptr &Error);

// An Oracle session of the program: the layer's session plus its connection id, caches and the
// outcome of its last statement. Every call on it runs on the layer session's worker; the GUI
// thread waits for its calls in a nested event loop (no user input), woken by the worker.
class TBrenvoSession : public TOraSession
{
    Q_OBJECT
public:
    explicit TBrenvoSession(QObject *AOwner = nullptr);
    ~TBrenvoSession() override;

    TConnID ConnID() const { return FConnID; }
    QColor Color() const { return FColor; }
    QString Description() const { return FDescription; }
    int LastErrorLine() const { return FLastErrorLine; }
    QString LastErrorMessage() const { return FLastErrorMessage; }
    int LastErrorPosition() const { return FLastErrorPosition; }
    int LastSQLType() const { return FLastSQLType; }
    qint64 LastRowsProcessed() const { return FLastRowsProcessed; }
    TOracleVersion BrenvoOracleVersion() const { return FOracleVersion; }
    bool IsQueryRunning() const { return FIsQueryRunning.load(); }
    // The session holds SELECT ANY DICTIONARY (the setting is not consulted here).
    bool UseDBAViews() const;
    const QStringList &Privileges() const { return FPrivileges; }
    bool DirectConnection() const { return Options().Direct; }

    // Reads the current schema from the server once, on the worker; empty while a statement
    // runs and the schema has not been read yet.
    QString GetCurrentSchema();
    // Sets the current schema; SchemaName is a name as the dictionary spells it (quoted as it
    // stands). The cache is dropped so the next GetCurrentSchema reads it.
    void SetCurrentSchema(const QString &ASchemaName);
    // Text shown after a successful statement ("1 row updated", "Table created", ...).
    QString LastFunctionFeedback() const;
    void StartQueryRunning() { FIsQueryRunning = true; }
    void EndQueryRunning() { FIsQueryRunning = false; }

    // Runs Work on the session's worker and waits for it, pumping events but no user input; an
    // Oracle error of the worker is raised again here as EBrenvoOracleError, anything else as it
    // was. Queues behind this thread's calls; fails at once while another thread's call runs.
    void Call(const std::function<void()> &Work);
    // Breaks the running call and waits until every queued call has run.
    void BreakAndJoin();

    // Module text announced through DBMS_APPLICATION_INFO; runs on the worker.
    void SetApplicationInfo(const QString &ModuleText);
    void LoadPrivileges();
    void ClearCatalogs();
    void ResetLastError();
    // Connects on the worker and sends what a new connection needs (application info,
    // privileges).
    void ConnectAndPrepare();
    void DisconnectOnWorker();

protected:
    void WaitForCall(TSessionCall &call) override;

private:
    friend class TOracleManager;
    // Runs the statement directly on the session, in the calling (worker) thread.
    void ExecDirect(const QStringList &Lines);

    std::atomic<bool> FIsQueryRunning{false};
    std::unique_ptr<QStringList> FCatalog;
    QColor FColor;
    TConnID FConnID = NoConnection;
    QString FCurrentSchema;
    QString FDescription;
    int FLastErrorLine = -1;
    QString FLastErrorMessage;
    int FLastErrorPosition = -1;
    int FLastSQLType = -1;
    qint64 FLastRowsProcessed = -1;
    TOracleVersion FOracleVersion = OracleVersionUnknown;
    QString FServerVersion; // as read at connect ("19.3.0.0.0")
    std::unique_ptr<QStringList> FPLSQL;
    QStringList FPrivileges;
};

// The module text announced for the program's sessions: "Brenvo [<main thread id>]", and
// " - " + ModuleText when one is given.
QString BrenvoModuleText(const QString &ModuleText);
