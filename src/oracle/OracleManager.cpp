#include "oracle/OracleManager.h"

#include "core/ErrorFollowUp.h"
#include "core/FrameConfig.h"
#include "core/TextUtils.h"
#include "core/ModuleManager.h"
#include "core/ModulePanel.h"
#include "core/ModulePanelManager.h"
#include "dac/OraError.h"
#include "dac/OciDriver.h"
#include "dac/OraHomes.h"
#include "dac/OraServices.h"
#include "oracle/DDQueryObjectInfo.h"
#include "oracle/DDQuerySessionCatalog.h"
#include "oracle/DDQuerySingle.h"
#include "oracle/PasswordExpiry.h"
#include "oracle/WaitForOracle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QCloseEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <limits>

namespace
{

// The busy cursor for the length of a call on the session's worker, restored however it ends.
struct TBusyCursor {
    TBusyCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;
};

const char *const OraMgrUnknownSession = "Unknown or invalid session specified!";
const char *const OraMgrQueryRunning = "A query is already running for this session!";

qint64 OraMgrNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Refuses to let a window close while its call runs.
class TOraMgrCloseGuard : public QObject
{
public:
    explicit TOraMgrCloseGuard(QWidget *window)
        : FWindow(window)
    {
        if (FWindow) {
            FWindow->installEventFilter(this);
        }
    }
    ~TOraMgrCloseGuard() override
    {
        if (FWindow) {
            FWindow->removeEventFilter(this);
        }
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == FWindow && event->type() == QEvent::Close) {
            // The call's nested event loop, its wait window and its owner live in this window.
            event->ignore();
            const QString text = ProgramRunningCallMessage();
            DialogManager()->ShowMessage(FWindow, text.isEmpty() ? RunningStatementCloseMessage()
                                                                 : text);
            return true;
        }
        return false;
    }

private:
    QPointer<QWidget> FWindow;
};

QWidget *OraMgrOwnerWidget(QObject *owner)
{
    for (QObject *o = owner; o; o = o->parent()) {
        if (auto *w = qobject_cast<QWidget *>(o)) {
            return w->window();
        }
    }
    return nullptr;
}

QVariant OraMgrFieldValue(TOraField &field)
{
    return field.IsNull() ? QVariant() : field.Value();
}

TOracleManager *&OraMgrInstance()
{
    static TOracleManager *instance = nullptr;
    return instance;
}

} // namespace

// ---------------------------------------------------------------------------------------------

QString OraclePrivilegeName(TOraclePrivilege Privilege)
{
    static const char *const names[] = {"ALTER SYSTEM", "ALTER TABLESPACE", "CREATE TABLESPACE",
                                        "SELECT ANY DICTIONARY", "SELECT ANY TABLE"};
    return QString::fromLatin1(names[Privilege]);
}

QString OracleConnectAsName(TOracleConnectAs ConnectAs)
{
    static const char *const names[] = {"Normal", "SYSDBA", "SYSOPER", "SYSASM",
                                        "SYSBACKUP", "SYSDG", "SYSKM"};
    return QString::fromLatin1(names[ConnectAs]);
}

// The layer orders SYSOPER before SYSDBA: the mapping goes by name.
TConnectMode ConnectModeOf(TOracleConnectAs ConnectAs)
{
    switch (ConnectAs) {
    case ocaSysDBA: return cmSysDBA;
    case ocaSysOper: return cmSysOper;
    case ocaSysASM: return cmSysASM;
    case ocaSysBackup: return cmSysBackup;
    case ocaSysDG: return cmSysDG;
    case ocaSysKM: return cmSysKM;
    case ocaNormal: break;
    }
    return cmNormal;
}

TOracleConnectAs ConnectAsOf(TConnectMode Mode)
{
    switch (Mode) {
    case cmSysDBA: return ocaSysDBA;
    case cmSysOper: return ocaSysOper;
    case cmSysASM: return ocaSysASM;
    case cmSysBackup: return ocaSysBackup;
    case cmSysDG: return ocaSysDG;
    case cmSysKM: return ocaSysKM;
    case cmNormal: break;
    }
    return ocaNormal;
}

void TSQLMonitor::Notify(TConnID ConnID, const QStringList &SQL) const
{
    if ((FConnID == NoConnection || FConnID == ConnID) && FOnExecuteSQL) {
        FOnExecuteSQL(ConnID, SQL);
    }
}

// ---------------------------------------------------------------------------------------------
// Life

namespace
{

// After an error was shown: when the server ended the error's session (killed, ORA-00028;
// disconnected, ORA-03113 / ORA-03114), asks whether to reconnect and does so, the connection's
// windows refreshing.
void OraMgrOfferReconnect(TOracleManager &Manager, QWidget *Owner, const std::exception &Error)
{
    const auto *oracle = dynamic_cast<const EBrenvoOracleError *>(&Error);
    if (!oracle || (oracle->ErrorCode() != 28 && oracle->ErrorCode() != 3113 &&
                    oracle->ErrorCode() != 3114)) {
        return;
    }
    TBrenvoSession *session = oracle->Session();
    if (!session || Manager.FindSession(session->ConnID()) != session) {
        return;
    }
    const TConnID connID = session->ConnID();
    const QString text = QObject::tr("The server has ended the session of the connection [%1]; "
                                     "it cannot run anything more.\nDo you want to reconnect?")
                             .arg(Manager.GetConnDescriptor(connID));
    if (DialogManager()->Confirm(Owner, text, QMessageBox::Yes | QMessageBox::No) !=
        QMessageBox::Yes) {
        return;
    }
    Manager.ReConnect(connID);
    if (ModulePanelManager) {
        ModulePanelManager->ReConnect(connID);
    }
}

} // namespace

TOracleManager::TOracleManager()
{
    if (!OraMgrInstance()) {
        OraMgrInstance() = this;
        ErrorFollowUp() = [this](QWidget *Owner, const std::exception &Error) {
            OraMgrOfferReconnect(*this, Owner, Error);
        };
    }
}

TOracleManager::~TOracleManager()
{
    if (OraMgrInstance() == this) {
        OraMgrInstance() = nullptr;
        ErrorFollowUp() = nullptr;
    }
    if (&QueryFactoryConnectionInfo() == static_cast<IQueryFactoryConnectionInfo *>(this)) {
        SetQueryFactoryConnectionInfo(nullptr);
    }
    FMonitors.clear();
    EndAllConnections();
    qDeleteAll(FActions);
    FActions.clear();
}

TOracleManager *TOracleManager::Instance()
{
    if (auto *m = dynamic_cast<TOracleManager *>(OracleManager)) {
        return m;
    }
    return OraMgrInstance();
}

int TOracleManager::WaitWindowDelay() const
{
    if (FWaitDelayOverride >= 0) {
        return FWaitDelayOverride;
    }
    return int(OracleConfig()->QueryProgressDelay) * 1000;
}

TBrenvoSession *TOracleManager::FindSession(TConnID ConnID) const
{
    for (const auto &s : FConnList) {
        if (s->ConnID() == ConnID) {
            return s.get();
        }
    }
    return nullptr;
}

TBrenvoSession &TOracleManager::CheckedSession(TConnID ConnID) const
{
    TBrenvoSession *session = FindSession(ConnID);
    CheckSessionIdle(session);
    return *session;
}

void TOracleManager::CheckSessionIdle(const TBrenvoSession *Session)
{
    if (!Session) {
        throw std::runtime_error(OraMgrUnknownSession);
    }
    if (Session->IsQueryRunning()) {
        throw std::runtime_error(OraMgrQueryRunning);
    }
}

// ---------------------------------------------------------------------------------------------
// Connecting

void TOracleManager::ChooseHome(TBrenvoSession &Session)
{
    TOracleConnectionConfig *config = OracleConfig()->Connection.get();
    TOraHomes &homes = TOraHomes::Instance();
    const QString instantFolder = config ? config->InstantClientFolder.trimmed() : QString();
    const TOraHome *home = nullptr;
    if (config && config->UseInstantClient && !instantFolder.isEmpty()) {
        // The folder's client is loaded before the folder joins the home list: a folder without
        // a usable client fails this login with a clear error and leaves the list and ORACLE_HOME
        // as they were, so that it does not become the default home of the logins after it.
        const bool hadOracleHome = qEnvironmentVariableIsSet("ORACLE_HOME");
        const QByteArray oracleHome = qgetenv("ORACLE_HOME");
        qputenv("ORACLE_HOME", instantFolder.toLocal8Bit());
        TOraHome candidate;
        candidate.Name = QString::fromLatin1(TOraHomes::InstantClientHomeName);
        candidate.Path = instantFolder;
        candidate.Kind = hkInstantClient;
        try {
            TOciDriver::ForHome(candidate);
        } catch (const EOraError &e) {
            if (hadOracleHome) {
                qputenv("ORACLE_HOME", oracleHome);
            } else {
                qunsetenv("ORACLE_HOME");
            }
            throw EOraError(e.ErrorCode(), QStringLiteral("The Instant Client folder \"%1\" (setting \"Use "
                                                          "instant client\") cannot be used: %2")
                                               .arg(instantFolder, e.Message()));
        }
        home = &homes.AddHome(candidate.Name, candidate.Path, hkInstantClient);
    } else {
        const QString forced = config ? config->ForceOraHome.trimmed() : QString();
        home = forced.isEmpty() ? homes.DefaultHome() : homes.FindHome(forced);
    }
    if (!homes.DefaultHome() || !home) {
        throw std::runtime_error("No Oracle client home has been found");
    }
    Session.SetHomeName(home->Name);
}

void TOracleManager::ConnectSession(TBrenvoSession &Session)
{
    Session.Call([&Session] {
        Session.InitHome();
        Session.Connect();
    });
}

void TOracleManager::AfterConnect(TBrenvoSession &Session)
{
    if (Session.Connected()) {
        Session.SetApplicationInfo(QString());
        Session.LoadPrivileges();
        // Read now, while the session is idle: action updates ask for it later and must never
        // wait on a session that runs a statement.
        QString version;
        Session.Call([&Session, &version] { version = Session.ServerVersion(); });
        Session.FServerVersion = version.trimmed();
        Session.FOracleVersion = ParseOracleVersion(Session.FServerVersion);
    }
}

TConnID TOracleManager::CreateConnection(const QString &UserName, const QString &Password,
                                         const QString &Database, TOracleConnectAs ConnectAs,
                                         bool DirectConnection, const QString &Description,
                                         const QColor &Color)
{
    auto session = std::make_unique<TBrenvoSession>();
    TBrenvoSession *raw = session.get();
    bool listed = false;
    try {
        if (!DirectConnection) {
            ChooseHome(*raw);
        }
        raw->SetUsername(UserName);
        raw->SetPassword(Password.isEmpty() && OracleConfig()->AssumeUserNameAsPassword
                             ? UserName
                             : Password);
        raw->SetServer(Database);
        raw->Options().Direct = DirectConnection;
        raw->SetConnectMode(ConnectModeOf(ConnectAs));
        ConnectSession(*raw);
        AfterConnect(*raw);
        FConnList.push_back(std::move(session));
        listed = true;
        ++FIdCounter;
        raw->FColor = Color;
        raw->FConnID = FIdCounter;
        raw->FDescription = Description;
        if (OnConnectionCreated) {
            OnConnectionCreated(raw->FConnID);
        }
    } catch (...) {
        if (listed) {
            for (auto it = FConnList.begin(); it != FConnList.end(); ++it) {
                if (it->get() == raw) {
                    FConnList.erase(it);
                    break;
                }
            }
        }
        throw;
    }
    ListChanged();
    return raw->FConnID;
}

TConnID TOracleManager::CreateConnection(const QString &URL)
{
    QString user;
    QString password;
    QString database;
    ExtractConnectString(URL, user, password, database);
    return CreateConnection(user, password, database, ocaNormal, false, QString(), QColor());
}

void TOracleManager::ExtractConnectString(const QString &URL, QString &UserName,
                                          QString &Password, QString &Database)
{
    const qsizetype at = URL.indexOf(QLatin1Char('@'));
    Database = at < 0 ? URL : URL.mid(at + 1);
    const qsizetype slash = URL.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        UserName = at < 0 ? QString() : URL.left(at);
        Password.clear();
    } else {
        UserName = URL.left(slash);
        const qsizetype length = URL.size() - Database.size() - UserName.size() - 2;
        Password = length > 0 ? URL.mid(slash + 1, length) : QString();
    }
}

TConnID TOracleManager::CloneConnection(TConnID ConnID, const QString &ModuleText)
{
    TBrenvoSession *source = FindSession(ConnID);
    if (!source) {
        throw std::runtime_error(OraMgrUnknownSession);
    }
    const TConnID id = CreateConnection(source->Username(), source->Password(), source->Server(),
                                        ocaNormal, source->DirectConnection(),
                                        source->Description(), QColor());
    FindSession(id)->SetApplicationInfo(ModuleText);
    return id;
}

void TOracleManager::ReConnect(TConnID ConnID)
{
    TBrenvoSession *session = FindSession(ConnID);
    if (!session) {
        return;
    }
    ReConnect(ConnID, session->Username(), session->Password(), session->Server());
}

bool TOracleManager::AskCommit(TConnID ConnID, QWidget *Owner)
{
    if (!HasRunningTransactions(ConnID)) {
        return true;
    }
    const QString text = tr("The connection [%1] has running transactions. Do you want to "
                            "commit first?")
                             .arg(GetConnDescriptor(ConnID));
    const auto answer = DialogManager()->Confirm(
        Owner, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes) {
        CommitTransaction(ConnID);
    } else if (answer == QMessageBox::No) {
        RollbackTransaction(ConnID);
    } else {
        return false;
    }
    return true;
}

void TOracleManager::ReConnect(TConnID ConnID, const QString &AUser, const QString &APassword,
                               const QString &AServer)
{
    TBrenvoSession *session = FindSession(ConnID);
    if (!session) {
        return;
    }
    // A busy session is not pulled away from under its call, and open work is not dropped
    // without asking. A call that waits in a nested event loop (a page loading its data) is busy
    // as well: it still uses the session when it returns.
    CheckSessionIdle(session);
    CheckNoCallWaiting(ConnID);
    if (!AskCommit(ConnID, OraMgrOwnerWidget(QApplication::activeWindow()))) {
        return;
    }
    session->BreakAndJoin();
    const bool otherServer =
        session->Server().compare(AServer, Qt::CaseInsensitive) != 0;
    session->Call([session] {
        if (session->Connected()) {
            session->Disconnect();
        }
    });
    session->SetUsername(AUser);
    session->SetPassword(APassword);
    session->SetServer(AServer);
    // The new session starts at its login schema; on another server nothing read of the old
    // one holds.
    session->FCurrentSchema.clear();
    if (otherServer) {
        session->FOracleVersion = OracleVersionUnknown;
        session->FServerVersion.clear();
        session->FPrivileges.clear();
    }
    session->ClearCatalogs();
    CompletionCache()->DropConnection(ConnID);
    ConnectSession(*session);
    AfterConnect(*session);
    if (OnConnectionCreated) {
        OnConnectionCreated(ConnID);
    }
    ListChanged();
}

void TOracleManager::EndConnection(TConnID ConnID)
{
    // The idle check comes first, so a refused end leaves the journal, the completion cache and
    // the transaction as they were.
    TBrenvoSession *session = FindSession(ConnID);
    CheckSessionIdle(session);
    // A statement that waits in a nested event loop still uses the session when it returns.
    CheckNoCallWaiting(ConnID);
    bool allowClose = true;
    if (BeforeEndConnection) {
        BeforeEndConnection(ConnID, allowClose);
    }
    if (allowClose) {
        session = FindSession(ConnID);
        CheckSessionIdle(session);
        std::exception_ptr error;
        try {
            session->BreakAndJoin();
            session->DisconnectOnWorker();
        } catch (...) {
            error = std::current_exception();
        }
        CompletionCache()->DropConnection(ConnID);
        for (auto it = FConnList.begin(); it != FConnList.end(); ++it) {
            if (it->get() == session) {
                FConnList.erase(it);
                break;
            }
        }
        if (FConnList.empty()) {
            FIdCounter = 0;
        }
        if (error) {
            std::rethrow_exception(error);
        }
    }
    ListChanged();
}

void TOracleManager::EndAllConnections()
{
    // Each session breaks its running call and joins its worker as it is freed.
    while (!FConnList.empty()) {
        std::unique_ptr<TBrenvoSession> session = std::move(FConnList.front());
        FConnList.erase(FConnList.begin());
        session.reset();
    }
}

void TOracleManager::CheckNoCallWaiting(TConnID ConnID) const
{
    if (CallRunningOn(ConnID)) {
        throw std::runtime_error(OraMgrQueryRunning);
    }
}

void TOracleManager::ChangeConnectionPassword(TConnID ConnID, const QString &NewPassword)
{
    if (TBrenvoSession *session = FindSession(ConnID)) {
        session->SetPassword(NewPassword);
    }
}

void TOracleManager::ValidateConnection(const QString &UserName, const QString &Password,
                                        const QString &Database)
{
    TBrenvoSession session;
    session.SetUsername(UserName);
    session.SetPassword(Password);
    session.SetServer(Database);
    session.Call([&session] { session.Connect(); });
}

void TOracleManager::ListChanged()
{
    if (OnConnectionListChanged) {
        OnConnectionListChanged();
    }
    UpdateConnectionMenu(NoConnection);
}

// ---------------------------------------------------------------------------------------------
// Lookups

TConnID TOracleManager::FindSession(const TOraQuery *DataSet) const
{
    if (!DataSet) {
        return NoConnection;
    }
    auto *session = qobject_cast<TBrenvoSession *>(DataSet->Session());
    return session ? session->ConnID() : NoConnection;
}

TConnID TOracleManager::FindConnection(const QString &UserName, const QString &Database) const
{
    for (const auto &s : FConnList) {
        if (s->Username().compare(UserName, Qt::CaseInsensitive) == 0 &&
            s->Server().compare(Database, Qt::CaseInsensitive) == 0) {
            return s->ConnID();
        }
    }
    return NoConnection;
}

TConnID TOracleManager::GetConnection(int I) const
{
    return I >= 0 && I < int(FConnList.size()) ? FConnList[size_t(I)]->ConnID() : NoConnection;
}

QList<TConnID> TOracleManager::Connections() const
{
    QList<TConnID> ids;
    for (const auto &s : FConnList) {
        ids.append(s->ConnID());
    }
    return ids;
}

TConnID TOracleManager::FirstConnection() const
{
    return FConnList.empty() ? NoConnection : FConnList.front()->ConnID();
}

void TOracleManager::GetConnectionList(QStringList &List, QList<TConnID> *Ids) const
{
    for (const auto &s : FConnList) {
        List.append(s->Username() + QLatin1Char('@') + s->Server());
        if (Ids) {
            Ids->append(s->ConnID());
        }
    }
}

QString TOracleManager::GetConnDescriptor(TConnID ConnID) const
{
    TBrenvoSession *s = FindSession(ConnID);
    return s ? s->Username() + QLatin1Char('@') + s->Server() : QString();
}

QString TOracleManager::GetFullConnDescriptor(TConnID ConnID) const
{
    TBrenvoSession *s = FindSession(ConnID);
    if (!s) {
        return {};
    }
    QString text = s->Username() + QStringLiteral("/\"") + s->Password() + QStringLiteral("\"@") +
                   s->Server();
    if (s->ConnectMode() != cmNormal) {
        text += QStringLiteral(" AS ") + OracleConnectAsName(ConnectAsOf(s->ConnectMode()));
    }
    return text;
}

QString TOracleManager::GetConnectionDescription(TConnID ConnID) const
{
    TBrenvoSession *s = FindSession(ConnID);
    return s ? s->Description() : QString();
}

QString TOracleManager::GetUserName(TConnID ConnID)
{
    TBrenvoSession *s = FindSession(ConnID);
    return s ? s->Username() : QString();
}

QString TOracleManager::UserName(TConnID connID) const
{
    TBrenvoSession *s = FindSession(connID);
    return s ? s->Username() : QString();
}

QColor TOracleManager::SessionColor(TConnID connID) const
{
    TBrenvoSession *s = FindSession(connID);
    return s ? s->Color() : QColor();
}

QString TOracleManager::GetPassword(TConnID ConnID) const
{
    TBrenvoSession *s = FindSession(ConnID);
    return s ? s->Password() : QString();
}

QString TOracleManager::GetDatabase(TConnID ConnID) const
{
    TBrenvoSession *s = FindSession(ConnID);
    return s ? s->Server() : QString();
}

TConnID TOracleManager::GetOtherConnection(TConnID ConnID, const TBrenvoModule *Module) const
{
    for (const auto &s : FConnList) {
        if (s->ConnID() != ConnID && (!Module || Module->AcceptsConnection(s->ConnID()))) {
            return s->ConnID();
        }
    }
    return NoConnection;
}

QString TOracleManager::GetConnServerVersion(TConnID ConnID)
{
    TBrenvoSession *s = FindSession(ConnID);
    // A session being ended is still listed until its worker has gone: an action update that asks
    // for its version then must get none rather than an error out of its event handler.
    if (!s || !s->Connected()) {
        return {};
    }
    // Read at connect: the callers are often action updates, which must neither wait on a
    // session that runs a statement nor be told of no version while it runs.
    return s->FServerVersion;
}

TOracleVersion TOracleManager::GetOracleVersion(TConnID ConnID)
{
    TBrenvoSession *s = FindSession(ConnID);
    if (!s) {
        return OracleVersionUnknown;
    }
    return s->FOracleVersion;
}

int TOracleManager::GetMaxIdentifierLength(TConnID ConnID)
{
    return OracleVersionAtLeast(GetOracleVersion(ConnID), OracleVersion120) ? 128 : 30;
}

bool TOracleManager::ServerVersionAtLeast(TConnID connID, int major, int minor) const
{
    TBrenvoSession *s = FindSession(connID);
    if (!s) {
        return false;
    }
    TOracleVersion version = const_cast<TOracleManager *>(this)->GetOracleVersion(connID);
    return OracleVersionAtLeast(version, TOracleVersion{std::uint8_t(major), std::uint8_t(minor)});
}

bool TOracleManager::HasPrivilege(TConnID ConnID, const TOraclePrivileges &Privileges) const
{
    TBrenvoSession *s = FindSession(ConnID);
    if (!s) {
        return false;
    }
    for (TOraclePrivilege p : Privileges) {
        if (s->Privileges().contains(OraclePrivilegeName(p), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

bool TOracleManager::UseDBAViews(TConnID ConnID)
{
    return static_cast<const TOracleManager *>(this)->UseDBAViews(ConnID);
}

bool TOracleManager::UseDBAViews(TConnID connID) const
{
    TBrenvoSession *s = FindSession(connID);
    return s && s->UseDBAViews() && OracleConfig()->UseDBAViews;
}

QString TOracleManager::GetCurrentSchema(TConnID ConnID)
{
    TBrenvoSession *s = FindSession(ConnID);
    return s ? s->GetCurrentSchema() : QString();
}

void TOracleManager::SetCurrentSchema(TConnID ConnID, const QString &ASchemaName, bool Typed)
{
    if (TBrenvoSession *s = FindSession(ConnID)) {
        s->SetCurrentSchema(Typed ? TypedOracleName(ASchemaName) : ASchemaName);
    }
}

void TOracleManager::FillOracleHomeList(QStringList &List) const
{
    for (const TOraHome &home : TOraHomes::Instance().Homes()) {
        List.append(home.Name + QLatin1Char('=') + home.Path);
    }
}

void TOracleManager::FillTNSNamesList(QStringList &List) const
{
    TOraServerEnumerator enumerator;
    List = enumerator.GetServerList();
}

QString TOracleManager::GetDefaultOracleHomeName() const
{
    TOracleConnectionConfig *config = OracleConfig()->Connection.get();
    if (config && !config->ForceOraHome.isEmpty()) {
        return config->ForceOraHome;
    }
    const TOraHome *home = TOraHomes::Instance().DefaultHome();
    return home ? home->Name : QString();
}

bool TOracleManager::HasOracleHome() const
{
    TOracleConnectionConfig *config = OracleConfig()->Connection.get();
    return TOraHomes::Instance().Count() > 0 ||
           (config && !config->InstantClientFolder.trimmed().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Running statements

void TOracleManager::NotifySQLMonitors(TConnID ConnID, const QStringList &SQL)
{
    if (FMonitors.empty()) {
        return;
    }
    const QStringList masked = MaskSQLPasswords(SQL);
    // A monitor may unregister itself from its callback: walk a copy of the list.
    std::vector<TSQLMonitor *> monitors;
    for (const auto &m : FMonitors) {
        monitors.push_back(m.get());
    }
    for (TSQLMonitor *m : monitors) {
        bool alive = false;
        for (const auto &k : FMonitors) {
            alive = alive || k.get() == m;
        }
        if (alive) {
            m->Notify(ConnID, masked);
        }
    }
}

void TOracleManager::RunWhenIdle(std::function<void()> proc)
{
    if (FRunningCalls == 0) {
        proc();
        return;
    }
    FIdleProcs.append(std::move(proc));
}

void TOracleManager::CallFinished()
{
    --FRunningCalls;
    if (FRunningCalls == 0 && !FIdleProcs.isEmpty()) {
        const auto procs = FIdleProcs;
        FIdleProcs.clear();
        for (const auto &p : procs) {
            QTimer::singleShot(0, this, p);
        }
    }
}

void TOracleManager::WaitForCall(TBrenvoSession &Session, QObject *AOwner,
                                 const TWaitTarget &Target, const std::function<void()> &Work,
                                 QAction *CancelAction)
{
    ++FRunningCalls;
    const TConnID connID = Session.ConnID();
    ++FRunningCallsOn[connID];
    // The window that started the call refuses to close until it has returned.
    const TRunningCallMark mark(connID, AOwner, CancelAction);
    struct TCallsOnBack {
        QHash<TConnID, int> &Calls;
        TConnID ConnID;
        ~TCallsOnBack()
        {
            if (--Calls[ConnID] <= 0) {
                Calls.remove(ConnID);
            }
        }
    } callsOnBack{FRunningCallsOn, connID};
    QWidget *ownerWidget = OraMgrOwnerWidget(AOwner);
    TOraMgrCloseGuard guard(ownerWidget);
    QEventLoop loop;
    QObject receiver;
    const qint64 started = OraMgrNowMs();
    auto call = Session.Post(Work, [&loop] { loop.quit(); }, &receiver);
    QPointer<TfrmWaitForOracle> waitForm;
    QTimer showTimer;
    showTimer.setSingleShot(true);
    connect(&showTimer, &QTimer::timeout, &receiver, [&] {
        if (call->Done) {
            return;
        }
        const qint64 ran = OraMgrNowMs() - started;
        waitForm = Target.Dataset
                       ? new TfrmWaitForOracle(ownerWidget, Target.Dataset, ran)
                       : new TfrmWaitForOracle(ownerWidget, Target.Query, ran);
        waitForm->setAttribute(Qt::WA_DeleteOnClose, false);
        waitForm->show();
    });
    showTimer.start(WaitWindowDelay());
    if (!call->Done) {
        loop.exec();
    }
    while (!call->Done) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    showTimer.stop();
    delete waitForm.data();
    CallFinished();
    if (call->Error) {
        RaiseStoredException(Session, call->Error);
    }
}

void TOracleManager::RaiseStoredException(TBrenvoSession &Session, const std::exception_ptr &Error)
{
    const QString text = BrenvoErrorText(Error);
    try {
        std::rethrow_exception(Error);
    } catch (const EOraError &e) {
        Session.FLastErrorMessage = text;
        throw EBrenvoOracleError(&Session, text, e.ErrorCode(), e.Component());
    } catch (...) {
    }
    throw std::runtime_error(text.toStdString());
}

void TOracleManager::BindParameters(TOraParams &Params, const QString &SQLText, bool ForDataset)
{
    Params.Clear();
    const std::optional<TBindVariableList> names = FindParameters(SQLText);
    if (!names || !ParameterManager) {
        return;
    }
    for (const TBindVariable &v : *names) {
        TParameter *entry = ParameterManager->FindParameter(v.Name);
        if (!entry || entry->Datatype == ptUndefined) {
            continue;
        }
        if (entry->Datatype == ptRefCursor) {
            if (!ForDataset) {
                Params.CreateParam(ftCursor, entry->Name, pdOutput);
            }
            continue;
        }
        auto conversionError = [&entry] {
            throw std::runtime_error(QStringLiteral("The value of the variable %1 is not of its "
                                                    "type.")
                                         .arg(entry->Name)
                                         .toStdString());
        };
        const QVariant value = entry->Value;
        const bool isNull = !value.isValid() || value.isNull();
        switch (entry->Datatype) {
        case ptInteger: {
            // Integer variables keep 64 bits; a value beyond 32 bits goes in as a large integer.
            bool ok = true;
            const qint64 l = isNull ? 0 : value.toLongLong(&ok);
            if (!ok) {
                conversionError();
            }
            if (l < std::numeric_limits<int>::min() || l > std::numeric_limits<int>::max()) {
                Params.CreateParam(ftLargeint, entry->Name, pdInputOutput).SetAsLargeInt(l);
                break;
            }
            TOraParam &p = Params.CreateParam(ftInteger, entry->Name, pdInputOutput);
            if (!isNull) {
                p.SetAsInteger(int(l));
            }
            break;
        }
        case ptFloat: {
            TOraParam &p = Params.CreateParam(ftFloat, entry->Name, pdInputOutput);
            if (!isNull) {
                bool ok = false;
                const double d = value.toDouble(&ok);
                if (!ok) {
                    conversionError();
                }
                p.SetAsFloat(d);
            }
            break;
        }
        case ptString:
        case ptWideString: {
            TOraParam &p = Params.CreateParam(
                entry->Datatype == ptString ? ftString : ftWideString, entry->Name, pdInputOutput);
            if (!isNull) {
                p.SetAsString(value.toString());
            }
            break;
        }
        case ptLong: {
            TOraParam &p = Params.CreateParam(ftLargeint, entry->Name, pdInputOutput);
            if (!isNull) {
                bool ok = false;
                const qint64 l = value.toLongLong(&ok);
                if (!ok) {
                    conversionError();
                }
                p.SetAsLargeInt(l);
            }
            break;
        }
        case ptDate: {
            TOraParam &p = Params.CreateParam(ftDateTime, entry->Name, pdInputOutput);
            if (!isNull) {
                const QDateTime dt = value.toDateTime();
                if (!dt.isValid()) {
                    conversionError();
                }
                p.SetAsDateTime(dt);
            }
            break;
        }
        case ptBoolean: {
            TOraParam &p = Params.CreateParam(ftBoolean, entry->Name, pdInputOutput);
            if (!isNull) {
                p.SetAsBoolean(value.toBool());
            }
            break;
        }
        case ptUndefined:
        case ptRefCursor:
            break;
        }
    }
}

void TOracleManager::BindInlineValues(TBrenvoDataset &Dataset, const TSQLLines &SQL)
{
    for (const TSQLLines::TBind &b : SQL.Binds()) {
        const QString name = b.Name.startsWith(QLatin1Char(':')) ? b.Name.mid(1) : b.Name;
        if (!Dataset.Params().FindParam(name)) {
            Dataset.Params().CreateParam(ftString, name, pdInput).SetAsString(b.Value);
        }
    }
}

void TOracleManager::ReturnParameterValues(TBrenvoSession &Session, TBrenvoQuery &Query)
{
    const std::optional<TBindVariableList> names = FindParameters(Query.FinalSQL());
    if (!names || !ParameterManager) {
        return;
    }
    for (const TBindVariable &v : *names) {
        TParameter *entry = ParameterManager->FindParameter(v.Name);
        TOraParam *param = Query.FindParam(v.Name);
        if (!entry || !param) {
            continue;
        }
        if (param->DataType() == ftCursor) {
            std::shared_ptr<TOraCursor> cursor = param->AsCursor();
            entry->Value = QVariant();
            entry->SetDataset(nullptr);
            if (!cursor) {
                continue;
            }
            // A failing copy is an error of the statement, not an empty result.
            auto copy = std::make_unique<TParameterDataset>();
            Session.Call([&Session, &cursor, &copy] {
                TOraQuery temp;
                temp.SetSession(&Session);
                temp.SetCursor(cursor);
                temp.Open();
                for (int i = 0; i < temp.FieldCount(); ++i) {
                    copy->FieldNames.append(temp.Fields(i).FieldName());
                }
                while (!temp.Eof()) {
                    QVariantList row;
                    for (int i = 0; i < temp.FieldCount(); ++i) {
                        row.append(OraMgrFieldValue(temp.Fields(i)));
                    }
                    copy->Rows.append(row);
                    temp.Next();
                }
                temp.Close();
            });
            entry->SetDataset(std::move(copy));
            continue;
        }
        entry->Value = param->IsNull() ? QVariant() : param->Value();
    }
}

std::optional<TBindVariableList> TOracleManager::FindParameters(const QString &SQL)
{
    if (IsTriggerDDL(SQL)) {
        return std::nullopt;
    }
    return FindBindVariables(SQL, false);
}

TBrenvoDataset *TOracleManager::OpenQuery(TConnID ConnID, QObject *AOwner, const TSQLLines &SQL,
                                          QAction *CancelAction, bool UniDirectional)
{
    const TBusyCursor busy;
    TBrenvoSession &session = CheckedSession(ConnID);
    session.ResetLastError();
    NotifySQLMonitors(ConnID, SQL.Lines());

    auto *dataset = new TBrenvoDataset(AOwner, ConnID);
    QPointer<TBrenvoDataset> guard(dataset);
    const bool cancelEnabled = CancelAction && CancelAction->isEnabled();
    QMetaObject::Connection cancelConnection;
    try {
        dataset->SetSession(&session);
        dataset->SetSQL(SQL.Lines());
        dataset->SetUniDirectional(UniDirectional);
        dataset->Options().QueryRecCount = false;
        dataset->Options().CacheLobs = false;
        dataset->Options().DeferredLobRead = true;
        dataset->SetFetchAll(false);
        dataset->SetAutoCommit(false);
        dataset->SetFetchRows(1);
        BindParameters(dataset->Params(), SQL.Text(), true);
        BindInlineValues(*dataset, SQL);
        if (CancelAction) {
            cancelConnection = connect(CancelAction, &QAction::triggered, dataset,
                                       [dataset] { dataset->BreakExec(); });
            CancelAction->setEnabled(true);
        }
        FExecuteTime = 0;
        const qint64 started = OraMgrNowMs();
        std::exception_ptr error;
        try {
            if (!SQL.IsEmpty()) {
                WaitForCall(
                    session, AOwner, {dataset, nullptr}, [dataset] { dataset->Open(); },
                    CancelAction);
            }
        } catch (...) {
            error = std::current_exception();
        }
        if (FExecuteTime != -1) {
            FExecuteTime = double(OraMgrNowMs() - started) / 86400000.0;
        }
        if (CancelAction) {
            disconnect(cancelConnection);
            CancelAction->setEnabled(cancelEnabled);
        }
        if (guard) {
            int line = 0;
            int col = 0;
            dataset->GetErrorPos(line, col);
            session.FLastErrorLine = line + 1;
            session.FLastErrorPosition = col + 1;
            session.FLastSQLType = dataset->SQLType();
            session.FLastRowsProcessed = dataset->RowsProcessed();
        }
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (...) {
        delete guard.data();
        FExecuteTime = -1;
        throw;
    }
    return dataset;
}

TBrenvoDataset *TOracleManager::OpenQuery(TConnID ConnID, QObject *AOwner, const QStringList &SQL,
                                          QAction *CancelAction, bool UniDirectional)
{
    TSQLLines lines;
    for (const QString &l : SQL) {
        lines.Add(l);
    }
    return OpenQuery(ConnID, AOwner, lines, CancelAction, UniDirectional);
}

TBrenvoDataset *TOracleManager::OpenQuery(TConnID ConnID, QObject *AOwner, const QString &SQL,
                                          QAction *CancelAction, bool UniDirectional)
{
    return OpenQuery(ConnID, AOwner, QStringList{SQL}, CancelAction, UniDirectional);
}

qint64 TOracleManager::ExecQuery(TConnID ConnID, QObject *AOwner, const QStringList &SQL,
                                 bool BindVariables, QAction *CancelAction)
{
    const TBusyCursor busy;
    FExecuteTime = 0;
    TBrenvoSession &session = CheckedSession(ConnID);
    session.ResetLastError();
    auto query = std::make_unique<TBrenvoQuery>(AOwner);
    QPointer<TBrenvoQuery> guard(query.get());
    TBrenvoQuery *raw = query.get();
    raw->SetSession(&session);
    NotifySQLMonitors(ConnID, SQL);
    raw->SetSQL(SQL);
    const bool cancelEnabled = CancelAction && CancelAction->isEnabled();
    QMetaObject::Connection cancelConnection;
    std::exception_ptr error;
    const qint64 started = OraMgrNowMs();
    try {
        if (BindVariables) {
            BindParameters(raw->Params(), raw->FinalSQL(), false);
        }
        if (CancelAction) {
            cancelConnection =
                connect(CancelAction, &QAction::triggered, raw, [raw] { raw->BreakExec(); });
            CancelAction->setEnabled(true);
        }
        // The flag goes up before the call is queued, so a second statement that arrives
        // meanwhile is refused; the worker lowers it when the statement has run.
        session.StartQueryRunning();
        TBrenvoSession *s = &session;
        WaitForCall(
            session, AOwner, {nullptr, raw},
            [s, raw] {
                try {
                    raw->Execute();
                } catch (...) {
                    s->EndQueryRunning();
                    throw;
                }
                s->EndQueryRunning();
            },
            CancelAction);
        if (BindVariables) {
            ReturnParameterValues(session, *raw);
        }
    } catch (const EBrenvoOracleError &e) {
        FExecuteTime = -1;
        session.FLastErrorMessage = e.Message();
        error = std::current_exception();
    } catch (...) {
        error = std::current_exception();
    }
    session.EndQueryRunning();
    if (FExecuteTime != -1) {
        FExecuteTime = double(OraMgrNowMs() - started) / 86400000.0;
    }
    if (CancelAction) {
        disconnect(cancelConnection);
        CancelAction->setEnabled(cancelEnabled);
    }
    qint64 rows = 0;
    if (guard) {
        int line = 0;
        int col = 0;
        raw->GetErrorLineCol(line, col);
        session.FLastErrorLine = line + 1;
        session.FLastErrorPosition = col + 1;
        session.FLastSQLType = raw->SQLType();
        session.FLastRowsProcessed = raw->RowsProcessed();
        rows = raw->RowsProcessed();
    }
    query.reset();
    if (error) {
        std::rethrow_exception(error);
    }
    if (TextContains(SQL, QStringLiteral("set role "))) {
        session.LoadPrivileges();
    }
    return rows;
}

qint64 TOracleManager::ExecQuery(TConnID ConnID, QObject *AOwner, const QString &SQL,
                                 bool BindVariables, QAction *CancelAction)
{
    return ExecQuery(ConnID, AOwner, QStringList{SQL}, BindVariables, CancelAction);
}

int TOracleManager::ExecQueryBatch(TConnID ConnID, QObject *AOwner,
                                   std::vector<TBatchStatement> &Statements, QAction *CancelAction,
                                   const std::atomic<bool> *StopFlag, int MaxMsecs)
{
    const TBusyCursor busy;
    FExecuteTime = 0;
    TBrenvoSession &session = CheckedSession(ConnID);
    session.ResetLastError();
    auto query = std::make_unique<TBrenvoQuery>(AOwner);
    TBrenvoQuery *raw = query.get();
    raw->SetSession(&session);
    // Set by Cancel; the worker looks at it before each statement.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    const bool cancelEnabled = CancelAction && CancelAction->isEnabled();
    QMetaObject::Connection cancelConnection;
    if (CancelAction) {
        cancelConnection = connect(CancelAction, &QAction::triggered, raw, [raw, stop] {
            stop->store(true);
            raw->BreakExec();
        });
        CancelAction->setEnabled(true);
    }
    struct TCancelBack {
        QAction *Action;
        QMetaObject::Connection Connection;
        bool Enabled;
        ~TCancelBack()
        {
            if (Action) {
                disconnect(Connection);
                Action->setEnabled(Enabled);
            }
        }
    } cancelBack{CancelAction, cancelConnection, cancelEnabled};
    for (TBatchStatement &st : Statements) {
        st.Ran = false;
        st.Error = nullptr;
    }
    int ran = 0;
    const qint64 started = OraMgrNowMs();
    session.StartQueryRunning();
    TBrenvoSession *s = &session;
    try {
        WaitForCall(
            session, AOwner, {nullptr, raw},
            [s, raw, stop, StopFlag, &Statements, &ran, MaxMsecs] {
                QElapsedTimer clock;
                clock.start();
                for (TBatchStatement &st : Statements) {
                    if (stop->load() || (StopFlag && StopFlag->load()) ||
                        (ran > 0 && clock.elapsed() >= MaxMsecs)) {
                        break;
                    }
                    st.Ran = true;
                    ++ran;
                    try {
                        raw->SetSQL(QStringList{st.SQL});
                        raw->Execute();
                    } catch (...) {
                        st.Error = std::current_exception();
                    }
                    int line = 0;
                    int col = 0;
                    raw->GetErrorLineCol(line, col);
                    st.ErrorLine = line + 1;
                    st.ErrorCol = col + 1;
                    st.SQLType = raw->SQLType();
                    st.RowsProcessed = raw->RowsProcessed();
                    if (st.Error) {
                        break;
                    }
                }
                s->EndQueryRunning();
            },
            CancelAction);
    } catch (...) {
        session.EndQueryRunning();
        FExecuteTime = -1;
        throw;
    }
    session.EndQueryRunning();
    FExecuteTime = double(OraMgrNowMs() - started) / 86400000.0;
    // The monitors see every statement that ran, in order, as ExecQuery shows each.
    for (const TBatchStatement &st : Statements) {
        if (!st.Ran) {
            break;
        }
        NotifySQLMonitors(ConnID, QStringList{st.SQL});
    }
    return ran;
}

void TOracleManager::ApplyBatchResult(TConnID ConnID, const TBatchStatement &Statement)
{
    TBrenvoSession &session = CheckedSession(ConnID);
    session.ResetLastError();
    session.FLastErrorLine = Statement.ErrorLine;
    session.FLastErrorPosition = Statement.ErrorCol;
    session.FLastSQLType = Statement.SQLType;
    session.FLastRowsProcessed = Statement.RowsProcessed;
    if (Statement.Error) {
        FExecuteTime = -1;
        try {
            RaiseStoredException(session, Statement.Error);
        } catch (const EBrenvoOracleError &e) {
            session.FLastErrorMessage = e.Message();
            session.FLastErrorLine = Statement.ErrorLine;
            session.FLastErrorPosition = Statement.ErrorCol;
            throw;
        }
    }
}

void TOracleManager::ExecPreparedQuery(TBrenvoQuery *Query, QObject *AOwner)
{
    auto *session = qobject_cast<TBrenvoSession *>(Query->Session());
    if (!session) {
        throw std::runtime_error(OraMgrUnknownSession);
    }
    session->ResetLastError();
    NotifySQLMonitors(session->ConnID(), Query->SQL());
    session->StartQueryRunning();
    struct TEndRunning {
        TBrenvoSession *Session;
        ~TEndRunning() { Session->EndQueryRunning(); }
    } endRunning{session};
    WaitForCall(*session, AOwner, {nullptr, Query}, [Query] { Query->Execute(); });
}

void TOracleManager::ExecThreadedQuery(TConnID ConnID, const QStringList &SQL,
                                       TFinishedEvent FinishedEvent)
{
    TBrenvoSession *session = FindSession(ConnID);
    if (!session) {
        return;
    }
    auto errorText = std::make_shared<QString>();
    session->Post(
        [session, SQL, errorText] {
            try {
                TBrenvoQuery query;
                query.SetSession(session);
                query.SetSQL(SQL);
                query.Execute();
            } catch (...) {
                *errorText = BrenvoErrorText(std::current_exception());
            }
        },
        [FinishedEvent, errorText] {
            if (FinishedEvent) {
                FinishedEvent(*errorText);
            }
        },
        this);
}

TBrenvoDataset *TOracleManager::PrepareDataset(TConnID ConnID, QObject *AOwner,
                                               const QStringList &SQL)
{
    TBrenvoSession *session = FindSession(ConnID);
    if (!session) {
        throw std::runtime_error(OraMgrUnknownSession);
    }
    auto *dataset = new TBrenvoDataset(AOwner, ConnID);
    dataset->SetSession(session);
    dataset->SetSQL(SQL);
    dataset->Options().QueryRecCount = false;
    dataset->SetFetchAll(false);
    dataset->SetAutoCommit(false);
    return dataset;
}

TBrenvoQuery *TOracleManager::PrepareQuery(TConnID ConnID, QObject *AOwner, const QStringList &SQL)
{
    TBrenvoSession *session = FindSession(ConnID);
    if (!session) {
        throw std::runtime_error(OraMgrUnknownSession);
    }
    auto *query = new TBrenvoQuery(AOwner);
    query->SetSession(session);
    query->SetSQL(SQL);
    query->SetAutoCommit(false);
    return query;
}

TBrenvoPackage *TOracleManager::PreparePackage(TConnID ConnID, QObject *AOwner,
                                               const QString &APackageName)
{
    TBrenvoSession *session = FindSession(ConnID);
    if (!session) {
        throw std::runtime_error(OraMgrUnknownSession);
    }
    auto *package = new TBrenvoPackage(AOwner);
    package->SetSession(session);
    package->SetPackageName(APackageName);
    return package;
}

QString TOracleManager::GetLastErrorMessage(TConnID ConnID) const
{
    TBrenvoSession *s = FindSession(ConnID);
    return s ? s->LastErrorMessage() : QString();
}

void TOracleManager::GetLastErrorPosition(TConnID ConnID, int &LineNr, int &ColNr) const
{
    TBrenvoSession *s = FindSession(ConnID);
    LineNr = s ? s->LastErrorLine() : -1;
    ColNr = s ? s->LastErrorPosition() : -1;
}

// ---------------------------------------------------------------------------------------------
// Server output

void TOracleManager::EnableDBMSOutput(TConnID ConnID)
{
    TBrenvoSession *s = FindSession(ConnID);
    if (!s) {
        return;
    }
    int size = 20000;
    if (ConfigManager && ConfigManager->StandardEditor() &&
        ConfigManager->StandardEditor()->SQLEditor) {
        size = ConfigManager->StandardEditor()->SQLEditor->DBMSOutputBufferSize;
    }
    const QString sql = QStringLiteral("call dbms_output.enable(%1)").arg(size);
    s->Call([s, sql] { s->ExecSQL(sql); });
}

void TOracleManager::DisableDBMSOutput(TConnID ConnID)
{
    TBrenvoSession *s = FindSession(ConnID);
    if (!s) {
        return;
    }
    s->Call([s] { s->ExecSQL(QStringLiteral("call dbms_output.disable()")); });
}

void TOracleManager::GetDBMSOutput(TConnID ConnID, QStringList &List)
{
    TBrenvoSession *s = FindSession(ConnID);
    if (!s) {
        return;
    }
    constexpr int batch = 50;
    QStringList lines;
    s->Call([s, &lines] {
        TOraSQL sql;
        sql.SetSession(s);
        sql.SetSQLText(QStringLiteral("begin  sys.dbms_output.get_lines(lines => :lines, "
                                      "numlines => :numlines); end;"));
        sql.Params().Clear();
        TOraParam &linesParam = sql.Params().CreateParam(ftString, QStringLiteral("lines"),
                                                         pdOutput);
        linesParam.SetTable(true);
        linesParam.SetLength(batch);
        TOraParam &count = sql.Params().CreateParam(ftInteger, QStringLiteral("numlines"),
                                                    pdInputOutput);
        int n = 0;
        do {
            count.SetAsInteger(batch);
            sql.Execute();
            n = count.IsNull() ? 0 : count.AsInteger();
            TOraParam &got = sql.ParamByName(QStringLiteral("lines"));
            for (int i = 1; i <= n && i <= got.Length(); ++i) {
                lines.append(got.ItemAsString(i));
            }
        } while (n == batch);
    });
    List.append(lines);
}

// ---------------------------------------------------------------------------------------------
// Monitors and the Connection menu

TSQLMonitor *TOracleManager::RegisterSQLMonitor(TConnID ConnID, TExecuteSQLEvent Notifier)
{
    FMonitors.push_back(std::make_unique<TSQLMonitor>(ConnID, std::move(Notifier)));
    return FMonitors.back().get();
}

void TOracleManager::UnRegisterSQLMonitor(TSQLMonitor *Monitor)
{
    for (auto it = FMonitors.begin(); it != FMonitors.end(); ++it) {
        if (it->get() == Monitor) {
            FMonitors.erase(it);
            return;
        }
    }
}

void TOracleManager::RegisterConnectionMenu(QMenu *AMenu)
{
    FMenu = AMenu;
    UpdateConnectionMenu(NoConnection);
}

void TOracleManager::UpdateConnectionMenu(TConnID AConnID)
{
    if (FMenu) {
        for (QAction *a : FMenu->actions()) {
            if (a->property("Tag").toInt() != 0) {
                FMenu->removeAction(a);
                if (!FActions.contains(a)) {
                    delete a;
                }
            }
        }
    }
    qDeleteAll(FActions);
    FActions.clear();
    if (QCoreApplication::closingDown()) {
        return;
    }
    QStringList lines;
    QList<TConnID> ids;
    GetConnectionList(lines, &ids);
    if (lines.isEmpty()) {
        return;
    }
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    separator->setProperty("Tag", 1);
    FActions.append(separator);
    if (FMenu) {
        FMenu->addAction(separator);
    }
    for (int i = 0; i < lines.size(); ++i) {
        auto *action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(lines[i]), this);
        action->setObjectName(QStringLiteral("acConnection%1").arg(ids[i]));
        action->setProperty("Tag", 1);
        action->setProperty("Category", QStringLiteral("Connection"));
        action->setData(ids[i]);
        action->setCheckable(true);
        action->setChecked(ids[i] == AConnID);
        const TConnID id = ids[i];
        connect(action, &QAction::triggered, this, [this, id] {
            if (FindSession(id) && OnNewConnectionSelected) {
                OnNewConnectionSelected(id);
            }
        });
        FActions.append(action);
        if (FMenu) {
            FMenu->addAction(action);
        }
    }
    if (FMenu) {
        // Marked when the menu is shown: the current connection of the module windows.
        connect(FMenu, &QMenu::aboutToShow, separator, [this] {
            const TConnID current =
                ModulePanelManager ? ModulePanelManager->GetCurrentConnection() : FirstConnection();
            for (QAction *a : std::as_const(FActions)) {
                if (!a->isSeparator()) {
                    a->setChecked(a->data().toInt() == current);
                }
            }
        });
    }
}

// ---------------------------------------------------------------------------------------------
// Catalogues, transactions and small services

void TOracleManager::LoadCatalog(TBrenvoSession &Session, bool PLSQL)
{
    std::unique_ptr<QStringList> &cache = PLSQL ? Session.FPLSQL : Session.FCatalog;
    if (cache) {
        return;
    }
    // The dictionary holds the login name as Oracle stores it, not as it was typed.
    const QString owner = TypedOracleName(Session.Username());
    TSQLLines sql;
    if (PLSQL) {
        OracleQueryFactory().BuildQuery(Session.ConnID(), owner, QString(),
                                        TDDQueryPLSQLCatalog::Class(), sql);
    } else {
        OracleQueryFactory().BuildQuery(Session.ConnID(), owner, QString(),
                                        TDDQueryCatalog::Class(), sql,
                                        QStringLiteral("'SEQUENCE', 'TABLE', 'VIEW', 'SYNONYM'"));
    }
    const QString column = PLSQL ? QStringLiteral("OBJECT_NAME") : QStringLiteral("TABLE_NAME");
    auto names = std::make_unique<QStringList>();
    Session.StartQueryRunning();
    try {
        TBrenvoSession *s = &Session;
        QStringList *target = names.get();
        Session.Call([s, &sql, column, target, owner] {
            TBrenvoDataset dataset(nullptr, s->ConnID());
            dataset.SetSession(s);
            dataset.SetSQL(sql.Lines());
            dataset.Params().Clear();
            for (const TSQLLines::TBind &b : sql.Binds()) {
                dataset.Params().CreateParam(ftString, b.Name.mid(1), pdInput).SetAsString(owner);
            }
            dataset.Open();
            while (!dataset.Eof()) {
                target->append(dataset.FieldByName(column).AsString());
                dataset.Next();
            }
        });
    } catch (...) {
        Session.EndQueryRunning();
        throw;
    }
    Session.EndQueryRunning();
    cache = std::move(names);
}

void TOracleManager::GetCatalogList(TConnID ConnID, QStringList &List)
{
    if (TBrenvoSession *s = FindSession(ConnID)) {
        LoadCatalog(*s, false);
        List = *s->FCatalog;
    }
}

void TOracleManager::GetPLSQLList(TConnID ConnID, QStringList &List)
{
    if (TBrenvoSession *s = FindSession(ConnID)) {
        LoadCatalog(*s, true);
        List = *s->FPLSQL;
    }
}

void TOracleManager::CommitTransaction(TConnID ConnID)
{
    if (TBrenvoSession *s = FindSession(ConnID)) {
        s->Call([s] { s->Commit(); });
    }
}

void TOracleManager::RollbackTransaction(TConnID ConnID)
{
    if (TBrenvoSession *s = FindSession(ConnID)) {
        s->Call([s] { s->Rollback(); });
    }
}

bool TOracleManager::HasRunningTransactions(TConnID ConnID) const
{
    TBrenvoSession *s = FindSession(ConnID);
    if (!s) {
        return false;
    }
    // What the session's last call left: a call still running on the session must not hold up
    // the caller (menus and actions ask this while a statement runs).
    return s->Connected() && s->InTransactionSeen();
}

bool TOracleManager::TestConnection(TConnID ConnID)
{
    try {
        std::unique_ptr<TBrenvoDataset> dataset(
            OpenQuery(ConnID, nullptr, QStringLiteral("select * from dual"), nullptr, true));
        TBrenvoSession *s = FindSession(ConnID);
        TBrenvoDataset *raw = dataset.get();
        s->Call([raw] { raw->Last(); });
        return true;
    } catch (...) {
        return false;
    }
}

QString TOracleManager::SequenceName(const QString &Name, bool Typed) const
{
    return Typed ? QuoteTypedOracleName(Name) : QuoteOracleName(Name);
}

qint64 TOracleManager::GetSequenceNext(TConnID ConnID, const QString &SchemaName,
                                       const QString &Sequence, bool Typed)
{
    const QString sql = QStringLiteral("select ") + SequenceName(SchemaName, Typed) +
                        QLatin1Char('.') + SequenceName(Sequence, Typed) +
                        QStringLiteral(".nextval thevalue from dual");
    std::unique_ptr<TBrenvoDataset> dataset(OpenQuery(ConnID, nullptr, sql, nullptr, true));
    if (dataset->Eof()) {
        return 0;
    }
    return dataset->FieldByName(QStringLiteral("THEVALUE")).AsLargeInt();
}

QString TOracleManager::GetUpdateTableName(const TOraQuery *DataSet)
{
    try {
        const auto *dataset = qobject_cast<const TBrenvoDataset *>(DataSet);
        if (!dataset) {
            return {};
        }
        const QString table = dataset->UpdatingTable();
        if (!table.trimmed().isEmpty()) {
            return table;
        }
        return dataset->SelectInfo().TableName;
    } catch (...) {
        return {};
    }
}

QString TOracleManager::GetUpdateAlias(const TOraQuery *DataSet)
{
    try {
        return DataSet ? DataSet->UpdatingAlias() : QString();
    } catch (...) {
        return {};
    }
}

void TOracleManager::NotifySettingsChanged()
{
    for (const auto &s : FConnList) {
        s->Options().ConvertEOL = OracleConfig()->ConvertEOL;
    }
}

std::optional<double> TOracleManager::PasswordExpiresInDays(TConnID ConnID)
{
    if (!OracleConfig()->WarnPasswordExpiration || !FindSession(ConnID) ||
        !OracleVersionAtLeast(GetOracleVersion(ConnID), OracleVersion110)) {
        return std::nullopt;
    }
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(ConnID, TSQLQueryUserPasswordExpiry::Class(), sql);
    std::unique_ptr<TBrenvoDataset> dataset(OpenQuery(ConnID, nullptr, sql, nullptr, true));
    if (dataset->Eof()) {
        return std::nullopt;
    }
    TOraField &field = dataset->FieldByName(QStringLiteral("EXPIRY_DATE"));
    if (field.IsNull()) {
        return std::nullopt;
    }
    const QDateTime expiry = field.AsDateTime();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Wall-clock values come back as UTC; compare them with the local wall clock.
    const QDateTime localNow(now.toLocalTime().date(), now.toLocalTime().time(), Qt::UTC);
    return double(localNow.msecsTo(expiry)) / 86400000.0;
}

void TOracleManager::WarnOfPasswordExpiry(QWidget *Owner, TConnID ConnID)
{
    ::WarnOfPasswordExpiry(Owner, ConnID);
}

// ---------------------------------------------------------------------------------------------
// Object kinds

TOraObjectType TOracleManager::GetOraObjectType(TConnID ConnID, const QString &ObjectName,
                                                const QString &SchemaName)
{
    QString schema = SchemaName.isEmpty() ? GetCurrentSchema(ConnID) : SchemaName;
    auto lookup = [this, ConnID, &ObjectName](const QString &owner) {
        try {
            TSQLLines sql;
            OracleQueryFactory().BuildQuery(ConnID, owner, ObjectName.toUpper(),
                                            TDDQueryGetObjectType::Class(), sql);
            std::unique_ptr<TBrenvoDataset> dataset(OpenQuery(ConnID, nullptr, sql, nullptr, true));
            return dataset->Eof() ? QString()
                                  : dataset->FieldByName(QStringLiteral("OBJECT_TYPE")).AsString();
        } catch (...) {
            return QString();
        }
    };
    QString type = lookup(schema);
    if (type.isEmpty()) {
        schema = QStringLiteral("PUBLIC");
        type = lookup(schema);
    }
    return StrToOraObjectType(schema, type);
}

TOraObjectType TOracleManager::ResolveOraObject(TConnID ConnID, const QString &Name,
                                                QString &SchemaName, QString &ObjectName)
{
    SchemaName.clear();
    ObjectName.clear();
    TOraObjectType kind = ootUnknown;
    // An owner-qualified name (hr.emp, "Hr".emp) is looked up in its owner's schema only.
    const QStringList parts = SplitOracleName(Name);
    if (parts.size() == 2) {
        try {
            SchemaName = TypedOracleName(parts.at(0));
            ObjectName = TypedOracleName(parts.at(1));
        } catch (const EOracleNameError &) {
            SchemaName = GetCurrentSchema(ConnID);
            ObjectName = Name.toUpper();
            return ootUnknown;
        }
        kind = GetOraObjectType(ConnID, ObjectName, SchemaName);
        if (kind == ootSynonym) {
            QString dbLink;
            QString owner = SchemaName;
            const TOraObjectType target = ResolveSynonym(ConnID, owner, ObjectName, dbLink);
            if (target != ootUnknown) {
                SchemaName = owner;
                kind = target;
            }
        }
        return kind;
    }
    kind = GetOraObjectType(ConnID, Name.toUpper(), QString());
    SchemaName = GetCurrentSchema(ConnID);
    ObjectName = Name.toUpper();
    if (kind == ootPublicSynonym || kind == ootSynonym) {
        QString owner = kind == ootPublicSynonym ? QStringLiteral("PUBLIC") : SchemaName;
        QString dbLink;
        kind = ResolveSynonym(ConnID, owner, ObjectName, dbLink);
        if (kind == ootUnknown) {
            kind = ootSynonym;
        }
        SchemaName = owner;
    }
    return kind;
}

TOraObjectType TOracleManager::ResolveSynonym(TConnID ConnID, QString &SchemaName,
                                              QString &ObjectName, QString &DBLink)
{
    DBLink.clear();
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(ConnID, SchemaName, ObjectName.toUpper(),
                                    TDDQuerySynonymInfo::Class(), sql);
    std::unique_ptr<TBrenvoDataset> dataset(OpenQuery(ConnID, nullptr, sql, nullptr, true));
    if (dataset->Eof()) {
        return ootUnknown;
    }
    SchemaName = dataset->FieldByName(QStringLiteral("TABLE_OWNER")).AsString();
    ObjectName = dataset->FieldByName(QStringLiteral("TABLE_NAME")).AsString();
    DBLink = dataset->FieldByName(QStringLiteral("DB_LINK")).AsString();
    dataset.reset();
    return GetOraObjectType(ConnID, ObjectName, SchemaName);
}

// ---------------------------------------------------------------------------------------------

void RegisterOracleManager()
{
    TSeam<TOracleManagerSeam>::SetFactory([]() -> std::unique_ptr<TOracleManagerSeam> {
        auto manager = std::make_unique<TOracleManager>();
        SetQueryFactoryConnectionInfo(manager.get());
        return manager;
    });
    TSeam<TQueryFactorySeam>::SetFactory(
        []() -> std::unique_ptr<TQueryFactorySeam> { return std::make_unique<TOracleQueryFactory>(); });
}
