#pragma once

#include "dac/OraDriver.h"
#include "dac/OraHomes.h"
#include "dac/OraTypes.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>

#include <atomic>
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

// One Oracle session: login, connect mode, home (or direct), transaction control.
//
// Threads: one session is used by one thread at a time. The layer serialises every call on a
// session (connect, execute, open, fetch, commit, rollback) behind the session's lock, so a call
// that arrives while another thread's call runs waits for it; only BreakExec may be called from
// any thread at any time, and makes the running call fail with ORA-01013.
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
    QString ServerVersion();
    // Runs one statement without parameters directly on the session.
    void ExecSQL(const QString &sql);
    // Cancels the running call from any thread.
    void BreakExec();

    // For the statement components: the live connection (raises EOraError when not connected)
    // and the lock that serialises calls.
    TOraConnection &Connection();
    QRecursiveMutex &Lock() { return FLock; }
    void RegisterClient(TOraSessionClient *client);
    void UnregisterClient(TOraSessionClient *client);

    static QString DirectModeMessage();

signals:
    void AfterConnect();
    void AfterDisconnect();

private:
    std::shared_ptr<TOraDriver> ChooseDriver() const;
    const TOraHome *ChosenHome() const;

    QString FUsername;
    QString FPassword;
    QString FServer;
    QString FHomeName;
    TConnectMode FConnectMode = cmNormal;
    bool FAutoCommit = false;
    TOraSessionOptions FOptions;

    QRecursiveMutex FLock;
    // Break reads the connection without the call lock; this mutex guards the pointer itself.
    mutable QMutex FConnectionGuard;
    std::unique_ptr<TOraConnection> FConnection;
    std::shared_ptr<TOraDriver> FDriver;
    QList<TOraSessionClient *> FClients;  // not owned
};
