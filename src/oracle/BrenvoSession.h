#pragma once

#include "core/CoreTypes.h"
#include "dac/OraSession.h"
#include "oracle/OraVersionUtils.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>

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

// One call queued to a session's worker: its work, and what came of it.
class TSessionCall
{
public:
    std::function<void()> Work;
    std::exception_ptr Error;
    std::atomic<bool> Done{false};
    // Runs in the GUI thread once the work has ended (queued to Receiver).
    std::function<void()> Finished;
    QPointer<QObject> Receiver;
};
using TSessionCallPtr = std::shared_ptr<TSessionCall>;

// The session's own thread: every call on the session runs there, one after the other.
class TSessionWorker : public QObject
{
    Q_OBJECT
public:
    TSessionWorker();
    ~TSessionWorker() override;
    // Queues the call; Finished is posted to Receiver's thread when it has run.
    void Post(const TSessionCallPtr &Call);
    // Calls queued or running.
    int Pending() const { return FPending.load(); }
    // Waits (pumping events) until every queued call has run, then ends the thread.
    void Join();
    bool IsWorkerThread() const { return QThread::currentThread() == FThread; }

private:
    QThread *FThread = nullptr;  // owned; deleted in the destructor after it has ended
    QObject *FContext = nullptr; // lives in FThread
    std::atomic<int> FPending{0};
    bool FJoined = false;
};

// An Oracle session of the program: the layer's session plus its connection id, caches and the
// outcome of its last statement, and a worker thread that runs every call on it.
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

    // Runs Work on the session's worker and waits for it, pumping events but no user input; the
    // worker's error is raised again here.
    void Call(const std::function<void()> &Work);
    // Queues Work without waiting; Finished runs in the GUI thread afterwards.
    TSessionCallPtr Post(const std::function<void()> &Work, const std::function<void()> &Finished,
                         QObject *Receiver);
    // Breaks the running call and waits until every queued call has run.
    void BreakAndJoin();
    int PendingCalls() const { return FWorker ? FWorker->Pending() : 0; }
    // The calling thread is the session's worker.
    bool InWorkerThread() const { return FWorker && FWorker->IsWorkerThread(); }

    // Module text announced through DBMS_APPLICATION_INFO; runs on the worker.
    void SetApplicationInfo(const QString &ModuleText);
    void LoadPrivileges();
    void ClearCatalogs();
    void ResetLastError();
    // Connects on the worker and sends what a new connection needs (application info,
    // privileges).
    void ConnectAndPrepare();
    void DisconnectOnWorker();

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
    std::unique_ptr<QStringList> FPLSQL;
    QStringList FPrivileges;
    std::unique_ptr<TSessionWorker> FWorker;
};

// The module text announced for the program's sessions: "Brenvo [<main thread id>]", and
// " - " + ModuleText when one is given.
QString BrenvoModuleText(const QString &ModuleText);
