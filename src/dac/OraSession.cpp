#include "dac/OraSession.h"

#include "dac/OciDriver.h"
#include "dac/OraError.h"
#include "dac/OraHomes.h"

TOraSession::TOraSession(QObject *parent) : QObject(parent) {}

TOraSession::~TOraSession()
{
    Disconnect();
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
    QMutexLocker lock(&FLock);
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
    QMutexLocker lock(&FLock);
    if (!Connected()) {
        return;
    }
    const QList<TOraSessionClient *> clients = FClients;
    for (TOraSessionClient *client : clients) {
        client->SessionDisconnecting();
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
    QMutexLocker lock(&FLock);
    Connection().Commit();
}

void TOraSession::Rollback()
{
    QMutexLocker lock(&FLock);
    Connection().Rollback();
}

bool TOraSession::InTransaction()
{
    QMutexLocker lock(&FLock);
    return Connected() && Connection().InTransaction();
}

QString TOraSession::ServerVersion()
{
    QMutexLocker lock(&FLock);
    return Connection().ServerVersion();
}

void TOraSession::ExecSQL(const QString &sql)
{
    QMutexLocker lock(&FLock);
    std::unique_ptr<TOraCursor> cursor = Connection().CreateCursor();
    TOraParams params;
    cursor->Prepare(sql);
    cursor->Execute(params);
    cursor->Close();
    if (FAutoCommit) {
        Connection().Commit();
    }
}

void TOraSession::BreakExec()
{
    // Deliberately not behind FLock: the running call holds it.
    QMutexLocker guard(&FConnectionGuard);
    if (FConnection) {
        FConnection->Break();
    }
}

void TOraSession::RegisterClient(TOraSessionClient *client)
{
    QMutexLocker lock(&FLock);
    if (!FClients.contains(client)) {
        FClients.append(client);
    }
}

void TOraSession::UnregisterClient(TOraSessionClient *client)
{
    QMutexLocker lock(&FLock);
    FClients.removeAll(client);
}
