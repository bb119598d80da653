#include "dac/OraSession.h"

#include "dac/OciDriver.h"
#include "dac/OraError.h"
#include "dac/OraHomes.h"

#include <QCoreApplication>

// ---------------------------------------------------------------- TSessionCall

void TSessionCall::Wait()
{
    QMutexLocker lock(&FMutex);
    while (!Done) {
        FDoneCondition.wait(&FMutex);
    }
}

bool TSessionCall::QuitWhenDone(QEventLoop *loop)
{
    QMutexLocker lock(&FMutex);
    FLoop = Done ? nullptr : loop;
    return !Done;
}

void TSessionCall::MarkDone()
{
    QMutexLocker lock(&FMutex);
    Done = true;
    FDoneCondition.wakeAll();
    if (QEventLoop *loop = FLoop) {
        // Quit through the loop's own thread: it may be about to start, or running nested.
        QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection);
    }
}

// ---------------------------------------------------------------- TSessionWorker

TSessionWorker::TSessionWorker()
{
    FThread = new QThread();
    FThread->setObjectName(QStringLiteral("OracleSession"));
    FContext = new QObject();
    FContext->moveToThread(FThread);
    FThread->start();
}

TSessionWorker::~TSessionWorker()
{
    Join({});
    delete FThread;
}

void TSessionWorker::Post(const TSessionCallPtr &call, bool exclusive)
{
    QThread *caller = QThread::currentThread();
    {
        QMutexLocker lock(&FCallersGuard);
        if (FJoined) {
            throw EOraError(0, QStringLiteral("The session is being closed"));
        }
        if (exclusive) {
            for (auto it = FCallers.cbegin(); it != FCallers.cend(); ++it) {
                if (it.key() != caller && it.value() > 0) {
                    throw EOraError(0, QStringLiteral("The session is busy with a call of "
                                                      "another thread"));
                }
            }
            ++FCallers[caller];
        }
        ++FPending;
    }
    // Only the calls a thread waits for make the session busy for other threads; posted work
    // (a fetch ahead, a cursor to close) just queues.
    QThread *waiter = exclusive ? caller : nullptr;
    QMetaObject::invokeMethod(
        FContext,
        [this, call, waiter] {
            try {
                call->Work();
            } catch (...) {
                call->Error = std::current_exception();
            }
            if (FAfterCall) {
                FAfterCall();
            }
            // The work's captures may hold components of the caller: let them go here, while
            // the caller still waits, not later in whichever thread drops the last reference.
            call->Work = nullptr;
            // No longer pending once its result can be seen.
            Ended(waiter);
            // Posted before the call counts as done: a waiter frees the receiver only after
            // that, and a receiver's destruction drops the events posted to it.
            if (QObject *receiver = call->Receiver.data()) {
                QMetaObject::invokeMethod(
                    receiver,
                    [call] {
                        if (call->Finished) {
                            call->Finished();
                        }
                    },
                    Qt::QueuedConnection);
            }
            call->MarkDone();
        },
        Qt::QueuedConnection);
}

void TSessionWorker::Ended(QThread *waiter)
{
    QMutexLocker lock(&FCallersGuard);
    if (waiter && --FCallers[waiter] <= 0) {
        FCallers.remove(waiter);
    }
    --FPending;
}

void TSessionWorker::Join(const std::function<void()> &breakCall)
{
    {
        QMutexLocker lock(&FCallersGuard);
        if (FJoined) {
            return;
        }
        FJoined = true;
    }
    // Queued last, so the calls before it still run; then the thread's event loop ends.
    QMetaObject::invokeMethod(
        FContext, [] { QThread::currentThread()->quit(); }, Qt::QueuedConnection);
    while (!FThread->wait(50)) {
        if (breakCall) {
            breakCall();
        }
    }
    // The thread has ended: nothing else can touch its context any more.
    delete FContext;
    FContext = nullptr;
}

// ---------------------------------------------------------------- TOraSession

TOraSession::TOraSession(QObject *parent)
    : QObject(parent), FWorker(std::make_unique<TSessionWorker>())
{
    FWorker->SetAfterCall([this] { NoteTransactionState(); });
}

void TOraSession::NoteTransactionState()
{
    // Only the worker sets or clears the connection, so it reads it here without the guard.
    if (!FConnection) {
        FInTransactionSeen = false;
        return;
    }
    try {
        FInTransactionSeen = FConnection->InTransaction();
    } catch (...) {
        // A connection that cannot tell keeps what its last call left.
    }
}

TOraSession::~TOraSession()
{
    // Whatever is still queued runs first (a running call is broken), then the logoff.
    auto logoff = std::make_shared<TSessionCall>();
    logoff->Work = [this] { DoDisconnect(); };
    try {
        FWorker->Post(logoff);
    } catch (...) {
        // Already joined: nothing more can run.
    }
    FWorker->Join([this] { BreakExec(); });
}

QString TOraSession::DirectModeMessage()
{
    return QStringLiteral(
        "Direct connections without an Oracle client are not available in this version");
}

const TOraHome *TOraSession::ChosenHome() const
{
    const TOraHomes &homes = TOraHomes::Instance();
    const TOraHome *home = FHomeName.isEmpty() ? homes.DefaultHome() : homes.FindHome(FHomeName);
    if (!home) {
        throw EOraError(0, QStringLiteral("The Oracle home \"%1\" has not been found").arg(FHomeName));
    }
    return home;
}

void TOraSession::InitHome()
{
    const TOraHome *home = ChosenHome();
    if (home->IsClient()) {
        TOciDriver::ForHome(*home);
    }
}

std::shared_ptr<TOraDriver> TOraSession::ChooseDriver() const
{
    const TOraHomes &homes = TOraHomes::Instance();
    const TOraHome *home = ChosenHome();
    // The engine's own names always go to the engine, whatever home the session was given;
    // every other name goes to a real client when one is installed.
    const TOraHome *client = home->IsClient() ? home : homes.DefaultClientHome();
    if (TOraDrivers::IsEmbeddedServiceName(FServer) || !client) {
        std::shared_ptr<TOraDriver> driver = TOraDrivers::EmbeddedDriver();
        if (!driver) {
            throw EOraError(0, QStringLiteral("The embedded database engine is not available"));
        }
        return driver;
    }
    return TOciDriver::ForHome(*client);
}

void TOraSession::Connect()
{
    Call([this] { DoConnect(); });
}

void TOraSession::DoConnect()
{
    if (Connected()) {
        return;
    }
    if (FOptions.Direct) {
        throw EOraError(0, DirectModeMessage());
    }
    std::shared_ptr<TOraDriver> driver = ChooseDriver();
    TOraLogin login;
    login.UserName = FUsername;
    login.Password = FPassword;
    login.Server = FServer;
    login.ConnectMode = FConnectMode;
    std::unique_ptr<TOraConnection> connection = driver->Connect(login);
    {
        QMutexLocker guard(&FConnectionGuard);
        FConnection = std::move(connection);
        FDriver = std::move(driver);
    }
    emit AfterConnect();
}

void TOraSession::Disconnect()
{
    Call([this] { DoDisconnect(); });
}

void TOraSession::DoDisconnect()
{
    if (!Connected()) {
        return;
    }
    {
        QMutexLocker lock(&FClientsGuard);
        const QList<TOraSessionClient *> clients = FClients;
        for (TOraSessionClient *client : clients) {
            client->SessionDisconnecting();
        }
    }
    std::unique_ptr<TOraConnection> connection;
    {
        QMutexLocker guard(&FConnectionGuard);
        connection = std::move(FConnection);
    }
    connection->Disconnect();
    connection.reset();
    emit AfterDisconnect();
}

bool TOraSession::Connected() const
{
    QMutexLocker guard(&FConnectionGuard);
    return FConnection != nullptr;
}

TOraConnection &TOraSession::Connection()
{
    QMutexLocker guard(&FConnectionGuard);
    if (!FConnection) {
        throw EOraError(0, QStringLiteral("Not connected"));
    }
    return *FConnection;
}

void TOraSession::Commit()
{
    Call([this] { Connection().Commit(); });
}

void TOraSession::Rollback()
{
    Call([this] { Connection().Rollback(); });
}

bool TOraSession::InTransaction()
{
    if (!Connected()) {
        return false;
    }
    bool result = false;
    Call([this, &result] { result = Connected() && Connection().InTransaction(); });
    return result;
}

QString TOraSession::ServerVersion()
{
    QString result;
    Call([this, &result] { result = Connection().ServerVersion(); });
    return result;
}

void TOraSession::ExecSQL(const QString &sql)
{
    Call([this, &sql] {
        std::unique_ptr<TOraCursor> cursor = Connection().CreateCursor();
        TOraParams params;
        cursor->Prepare(sql);
        cursor->Execute(params);
        cursor->Close();
        if (FAutoCommit) {
            Connection().Commit();
        }
    });
}

void TOraSession::BreakExec()
{
    // Not a call of its own: it reaches the connection while another call runs.
    QMutexLocker guard(&FConnectionGuard);
    if (FConnection) {
        FConnection->Break();
    }
}

void TOraSession::CloseCursorLater(TOraCursor *cursor, std::shared_ptr<TOraCursor> keepAlive)
{
    auto close = [cursor, keepAlive = std::move(keepAlive)] {
        try {
            cursor->Close();
        } catch (const EOraError &) {
            // A cursor whose session has logged off is closed already.
        }
    };
    if (InWorkerThread()) {
        close();
        return;
    }
    try {
        Post(close, {}, nullptr);
    } catch (const EOraError &) {
        // The session is closing: its logoff ends the cursor.
    }
}

void TOraSession::Call(const std::function<void()> &work)
{
    if (FWorker->IsWorkerThread()) {
        work();
        return;
    }
    auto call = std::make_shared<TSessionCall>();
    call->Work = work;
    FWorker->Post(call, true);
    WaitForCall(*call);
    if (call->Error) {
        std::rethrow_exception(call->Error);
    }
}

TSessionCallPtr TOraSession::Post(const std::function<void()> &work,
                                  const std::function<void()> &finished, QObject *receiver)
{
    auto call = std::make_shared<TSessionCall>();
    call->Work = work;
    call->Finished = finished;
    call->Receiver = receiver;
    FWorker->Post(call);
    return call;
}

void TOraSession::WaitForCall(TSessionCall &call)
{
    call.Wait();
}

void TOraSession::RegisterClient(TOraSessionClient *client)
{
    QMutexLocker lock(&FClientsGuard);
    if (!FClients.contains(client)) {
        FClients.append(client);
    }
}

void TOraSession::UnregisterClient(TOraSessionClient *client)
{
    QMutexLocker lock(&FClientsGuard);
    FClients.removeAll(client);
}
