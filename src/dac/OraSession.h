#pragma once

#include "dac/OraDriver.h"
#include "dac/OraHomes.h"
#include "dac/OraTypes.h"

#include <QEventLoop>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

class TOraSession;

struct TOraSessionOptions {
    // Connect over Oracle Net without a client (not available yet: a login fails clearly).
    bool Direct = false;
    // Fetched text shows line ends as carriage return + line feed.
    bool ConvertEOL = false;
    // TIMESTAMP columns keep their fraction and time zone (AsTimeStamp).
    bool UseOracleTimestamp = true;
    // Character columns are wide-string fields.
    bool UseUnicode = true;
    // The client environment is created in UTF-16 rather than UTF-8; the OCI driver always
    // talks UTF-8 to the client, so this only records the caller's wish.
    bool UnicodeEnvironment = false;
};

// A statement or dataset bound to a session: told when the session logs off, so that no cursor
// outlives its connection.
class TOraSessionClient {
public:
    virtual ~TOraSessionClient() = default;
    virtual void SessionDisconnecting() = 0;
};

// One call queued to a session's worker: its work, and what came of it. The work's exception
// is kept as a value and raised again in the thread that waits for the call.
class TSessionCall {
public:
    std::function<void()> Work;
    std::exception_ptr Error;
    std::atomic<bool> Done{false};
    // Runs in Receiver's thread once the work has ended (posted calls only).
    std::function<void()> Finished;
    QPointer<QObject> Receiver;

    // Blocks the calling thread until the work has ended.
    void Wait();
    // Has the event loop (of the calling thread) quit once the work has ended; false when it has
    // ended already and the loop need not run. The waiter calls it again with null before the
    // loop goes.
    bool QuitWhenDone(QEventLoop *loop);

private:
    friend class TSessionWorker;
    void MarkDone();
    QMutex FMutex;
    QWaitCondition FDoneCondition;
    QEventLoop *FLoop = nullptr;  // not owned; guarded by FMutex
};
using TSessionCallPtr = std::shared_ptr<TSessionCall>;

// The thread that owns a session: every call on the session runs there, one after the other,
// in the order the calls were queued.
class TSessionWorker {
public:
    TSessionWorker();
    ~TSessionWorker();
    TSessionWorker(const TSessionWorker &) = delete;
    TSessionWorker &operator=(const TSessionWorker &) = delete;

    // Queues the call; its Finished is posted to Receiver's thread when it has run. With
    // Exclusive (a call its thread waits for), a call that finds calls another thread waits for
    // queued or running is refused at once (EOraError): its caller would otherwise wait on
    // someone else's work.
    void Post(const TSessionCallPtr &call, bool exclusive = false);
    // Calls queued or running.
    int Pending() const { return FPending.load(); }
    bool IsWorkerThread() const { return QThread::currentThread() == FThread; }
    // Runs on the worker after the work of every call, whether it failed or not; set before
    // the first call is queued.
    void SetAfterCall(std::function<void()> afterCall) { FAfterCall = std::move(afterCall); }
    // Lets every queued call run, then ends the thread. Break is called every 50 ms while it
    // waits, so that a call stuck on the server does not hold the end up.
    void Join(const std::function<void()> &breakCall);

private:
    void Ended(QThread *waiter);

    QThread *FThread = nullptr;  // owned; deleted after it has ended
    QObject *FContext = nullptr; // lives in FThread
    std::atomic<int> FPending{0};
    // Calls queued or running that a thread waits for, by that thread.
    QMutex FCallersGuard;
    QHash<QThread *, int> FCallers;
    bool FJoined = false;
    std::function<void()> FAfterCall;
};

// One Oracle session: login, connect mode, home (or direct), transaction control.
//
// Threads: the session owns one worker thread for its whole life, and every call on it
// (connect, disconnect, execute, open, fetch, commit, rollback, server output) is a task queued
// to that worker, so the driver's connection is only ever used from that one thread. The
// statement components (TOraSQL, TOraQuery, TOraPackage) go through Call as well, so calls on a
// session are serialised by its queue, not by a lock. A caller never waits on another thread's
// call: Call queues behind what is already queued, but fails at once with EOraError while a call
// that another thread waits for is queued or running. Post queues work without waiting, from
// any thread. A failure of the work crosses back as a value and is raised again in the calling
// thread. Only BreakExec comes from another thread while a call runs; it makes that call fail
// with ORA-01013. A call made on the worker itself (from inside another call) runs at once. A
// session is destroyed from a thread other than its worker: the destructor lets the queue run,
// breaking what still runs, logs off and joins the worker.
class TOraSession : public QObject {
    Q_OBJECT
public:
    explicit TOraSession(QObject *parent = nullptr);
    ~TOraSession() override;

    QString Username() const { return FUsername; }
    void SetUsername(const QString &value) { FUsername = value; }
    QString Password() const { return FPassword; }
    void SetPassword(const QString &value) { FPassword = value; }
    QString Server() const { return FServer; }
    void SetServer(const QString &value) { FServer = value; }
    TConnectMode ConnectMode() const { return FConnectMode; }
    void SetConnectMode(TConnectMode value) { FConnectMode = value; }
    bool AutoCommit() const { return FAutoCommit; }
    void SetAutoCommit(bool value) { FAutoCommit = value; }
    TOraSessionOptions &Options() { return FOptions; }
    const TOraSessionOptions &Options() const { return FOptions; }
    // The Oracle home by name (see TOraHomes); empty chooses the default home.
    QString HomeName() const { return FHomeName; }
    void SetHomeName(const QString &value) { FHomeName = value; }

    // Loads the client library of the session's home now, so that a missing or broken client is
    // reported before the login; the engine's home needs nothing.
    void InitHome();
    void Connect();
    void Disconnect();
    bool Connected() const;

    void Commit();
    void Rollback();
    bool InTransaction();
    // Whether a transaction was open when the last call on the worker ended. Any thread reads it
    // at once, without queueing behind a running call.
    bool InTransactionSeen() const { return FInTransactionSeen.load(); }
    QString ServerVersion();
    // Runs one statement without parameters directly on the session.
    void ExecSQL(const QString &sql);
    // Cancels the running call from any thread.
    void BreakExec();

    // Runs work on the session's worker and waits for it (see the threads note above); the
    // work's exception is raised again here.
    void Call(const std::function<void()> &work);
    // Queues work without waiting; Finished runs in Receiver's thread afterwards.
    TSessionCallPtr Post(const std::function<void()> &work, const std::function<void()> &finished,
                         QObject *receiver);
    // Closes a cursor on the worker without waiting: a close has nothing to report and must not
    // fail because the session is busy (a dataset closes on its way out, too). On the worker it
    // runs at once, otherwise it queues behind what is queued; a session that is closing ends the
    // cursor with its logoff. KeepAlive holds a shared cursor until the close has run.
    void CloseCursorLater(TOraCursor *cursor, std::shared_ptr<TOraCursor> keepAlive = {});
    // Calls queued or running.
    int PendingCalls() const { return FWorker->Pending(); }
    // The calling thread is the session's worker.
    bool InWorkerThread() const { return FWorker->IsWorkerThread(); }

    // For the statement components, inside a call: the live connection (raises EOraError when
    // not connected).
    TOraConnection &Connection();
    void RegisterClient(TOraSessionClient *client);
    void UnregisterClient(TOraSessionClient *client);

    static QString DirectModeMessage();

signals:
    // Emitted on the worker; receivers in other threads get them queued.
    void AfterConnect();
    void AfterDisconnect();

protected:
    // Waits until the queued call has run. This blocks the calling thread; a derived session
    // that serves a GUI waits in an event loop instead, so the window stays responsive.
    virtual void WaitForCall(TSessionCall &call);

private:
    void DoConnect();
    void DoDisconnect();
    // On the worker: records whether the connection has an open transaction now.
    void NoteTransactionState();

    std::shared_ptr<TOraDriver> ChooseDriver() const;
    const TOraHome *ChosenHome() const;

    QString FUsername;
    QString FPassword;
    QString FServer;
    QString FHomeName;
    TConnectMode FConnectMode = cmNormal;
    bool FAutoCommit = false;
    TOraSessionOptions FOptions;

    // Break and Connected read the connection from other threads; this guards the pointer.
    mutable QMutex FConnectionGuard;
    std::unique_ptr<TOraConnection> FConnection;
    std::shared_ptr<TOraDriver> FDriver;
    // Held while the clients are told of a logoff, so that none unregisters meanwhile.
    QMutex FClientsGuard;
    QList<TOraSessionClient *> FClients;  // not owned
    std::atomic<bool> FInTransactionSeen{false};
    // Declared last: destroyed first, after the destructor has joined it.
    std::unique_ptr<TSessionWorker> FWorker;
};
