#pragma once

#include "core/ConfigManager.h"
#include "core/Seams.h"
#include "oracle/BindVariables.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/BrenvoSession.h"
#include "oracle/OraUtils.h"
#include "oracle/QueryFactory.h"

#include <QAction>
#include <QHash>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TBrenvoModule;
class TfrmWaitForOracle;

enum TOraclePrivilege {
    opeAlterSystem,
    opeAlterTablespace,
    opeCreateTablespace,
    opeSelectAnyDictionary,
    opeSelectAnyTable
};
using TOraclePrivileges = QList<TOraclePrivilege>;
QString OraclePrivilegeName(TOraclePrivilege Privilege);

// "Normal", "SYSDBA", ... in the order of TOracleConnectAs.
QString OracleConnectAsName(TOracleConnectAs ConnectAs);
TConnectMode ConnectModeOf(TOracleConnectAs ConnectAs);
TOracleConnectAs ConnectAsOf(TConnectMode Mode);

using TExecuteSQLEvent = std::function<void(TConnID AConnID, const QStringList &SQL)>;
// Reports the end of a background statement: the error text, empty when it succeeded.
using TFinishedEvent = std::function<void(const QString &ErrorText)>;

// A callback that sees every statement OpenQuery and ExecQuery run (passwords masked).
class TSQLMonitor
{
public:
    TSQLMonitor(TConnID AConnID, TExecuteSQLEvent AOnExecuteSQL)
        : FConnID(AConnID)
        , FOnExecuteSQL(std::move(AOnExecuteSQL))
    {
    }
    void Notify(TConnID ConnID, const QStringList &SQL) const;
    TConnID ConnID() const { return FConnID; }

private:
    TConnID FConnID = NoConnection;
    TExecuteSQLEvent FOnExecuteSQL;
};

// The one object through which the program reaches Oracle: sessions by connection id, statements
// run on each session's worker while the GUI waits in a nested event loop, errors, binds, server
// output, SQL monitors and the Connection menu.
class TOracleManager : public QObject,
                       public TOracleManagerSeam,
                       public IQueryFactoryConnectionInfo,
                       public IOraObjectResolver
{
    Q_OBJECT
public:
    TOracleManager();
    ~TOracleManager() override;

    // The program's manager (behind the seam), or null.
    static TOracleManager *Instance();

    int ConnectionCount() const override { return int(FConnList.size()); }
    double ExecuteTime() const { return FExecuteTime; }
    void SetExecuteTime(double Value) { FExecuteTime = Value; }
    std::function<void()> OnConnectionListChanged;
    // Delay before the wait window shows, in milliseconds; a negative value reads the setting
    // QueryProgressDelay (seconds).
    void SetWaitWindowDelay(int Msecs) { FWaitDelayOverride = Msecs; }
    int WaitWindowDelay() const;

    // Connections
    TConnID CreateConnection(const QString &UserName, const QString &Password,
                             const QString &Database, TOracleConnectAs ConnectAs = ocaNormal,
                             bool DirectConnection = false, const QString &Description = QString(),
                             const QColor &Color = QColor());
    TConnID CreateConnection(const QString &URL);
    static void ExtractConnectString(const QString &URL, QString &UserName, QString &Password,
                                     QString &Database);
    TConnID CloneConnection(TConnID ConnID, const QString &ModuleText);
    void ReConnect(TConnID ConnID);
    void ReConnect(TConnID ConnID, const QString &AUser, const QString &APassword,
                   const QString &AServer);
    void EndConnection(TConnID ConnID);
    void EndAllConnections();
    void ChangeConnectionPassword(TConnID ConnID, const QString &NewPassword);
    void ValidateConnection(const QString &UserName, const QString &Password,
                            const QString &Database);
    TBrenvoSession *FindSession(TConnID ConnID) const;
    TConnID FindSession(const TOraQuery *DataSet) const;
    TConnID FindConnection(const QString &UserName, const QString &Database) const;
    TConnID GetConnection(int I) const;
    // One line per session: user name, "@" and server; Ids gets the ids in the same order.
    void GetConnectionList(QStringList &List, QList<TConnID> *Ids = nullptr) const;
    QString GetConnDescriptor(TConnID ConnID) const;
    QString GetFullConnDescriptor(TConnID ConnID) const;
    QString GetConnectionDescription(TConnID ConnID) const;
    QString GetUserName(TConnID ConnID) override;
    QString GetPassword(TConnID ConnID) const;
    QString GetDatabase(TConnID ConnID) const;
    TConnID GetOtherConnection(TConnID ConnID, const TBrenvoModule *Module) const;
    QString GetConnServerVersion(TConnID ConnID);
    TOracleVersion GetOracleVersion(TConnID ConnID) override;
    int GetMaxIdentifierLength(TConnID ConnID);
    bool HasPrivilege(TConnID ConnID, const TOraclePrivileges &Privileges) const;
    bool UseDBAViews(TConnID ConnID) override;
    QString GetCurrentSchema(TConnID ConnID) override;
    // ASchemaName as the dictionary spells it; Typed: a name the user typed (a plain identifier
    // is upper-cased, a quoted one keeps its case).
    void SetCurrentSchema(TConnID ConnID, const QString &ASchemaName, bool Typed = false);
    void FillOracleHomeList(QStringList &List) const;
    void FillTNSNamesList(QStringList &List) const;
    QString GetDefaultOracleHomeName() const;
    bool HasOracleHome() const;

    // Statements
    TBrenvoDataset *OpenQuery(TConnID ConnID, QObject *AOwner, const TSQLLines &SQL,
                              QAction *CancelAction = nullptr, bool UniDirectional = false);
    TBrenvoDataset *OpenQuery(TConnID ConnID, QObject *AOwner, const QStringList &SQL,
                              QAction *CancelAction = nullptr, bool UniDirectional = false);
    TBrenvoDataset *OpenQuery(TConnID ConnID, QObject *AOwner, const QString &SQL,
                              QAction *CancelAction = nullptr, bool UniDirectional = false);
    qint64 ExecQuery(TConnID ConnID, QObject *AOwner, const QStringList &SQL,
                     bool BindVariables = false, QAction *CancelAction = nullptr);
    qint64 ExecQuery(TConnID ConnID, QObject *AOwner, const QString &SQL,
                     bool BindVariables = false, QAction *CancelAction = nullptr);
    // One statement of ExecQueryBatch and what it did.
    struct TBatchStatement {
        QString SQL;
        bool Ran = false;           // it was run (and, if it failed, it is the last one run)
        std::exception_ptr Error;   // as the worker caught it
        int SQLType = 0;
        qint64 RowsProcessed = 0;
        int ErrorLine = 0;          // 1-based, as GetLastErrorPosition gives them
        int ErrorCol = 0;
    };
    // Runs plain statements (no bind variables) in order in one call on the session's worker,
    // as ExecQuery would run each: the SQL monitors see each statement that ran, once. The call
    // stops after a statement that failed, before the next statement once CancelAction was
    // triggered (a running statement is broken) or StopFlag was set (it is not), and after
    // about MaxMsecs of work, so the caller reports what ran and goes on. Statement errors are
    // not raised here: ApplyBatchResult raises each in turn; an error of the session itself is.
    // Returns how many statements ran.
    int ExecQueryBatch(TConnID ConnID, QObject *AOwner, std::vector<TBatchStatement> &Statements,
                       QAction *CancelAction = nullptr,
                       const std::atomic<bool> *StopFlag = nullptr, int MaxMsecs = 100);
    // Makes a statement of a batch the session's last one (its type, rows and error position,
    // as ExecQuery leaves them) and raises its error as ExecQuery would.
    void ApplyBatchResult(TConnID ConnID, const TBatchStatement &Statement);
    void ExecThreadedQuery(TConnID ConnID, const QStringList &SQL, TFinishedEvent FinishedEvent);
    // Runs a statement the caller prepared (text and parameters set, bound to its session) as
    // ExecQuery runs one: on the session's worker while this thread waits in the nested loop,
    // with the wait window and its Cancel; an error is raised again here.
    void ExecPreparedQuery(TBrenvoQuery *Query, QObject *AOwner = nullptr);
    TBrenvoDataset *PrepareDataset(TConnID ConnID, QObject *AOwner, const QStringList &SQL);
    TBrenvoQuery *PrepareQuery(TConnID ConnID, QObject *AOwner, const QStringList &SQL);
    TBrenvoPackage *PreparePackage(TConnID ConnID, QObject *AOwner, const QString &APackageName);
    static void CheckSessionIdle(const TBrenvoSession *Session);
    // Bind variables of a text; nothing for trigger DDL.
    static std::optional<TBindVariableList> FindParameters(const QString &SQL);
    QString GetLastErrorMessage(TConnID ConnID) const;
    void GetLastErrorPosition(TConnID ConnID, int &LineNr, int &ColNr) const;

    // Server output
    void EnableDBMSOutput(TConnID ConnID);
    void DisableDBMSOutput(TConnID ConnID);
    void GetDBMSOutput(TConnID ConnID, QStringList &List);

    // Monitors and menu
    TSQLMonitor *RegisterSQLMonitor(TConnID ConnID, TExecuteSQLEvent Notifier);
    void UnRegisterSQLMonitor(TSQLMonitor *Monitor);
    void RegisterConnectionMenu(QMenu *AMenu);
    void UpdateConnectionMenu(TConnID AConnID);
    const QList<QAction *> &ConnectionActions() const { return FActions; }

    // Other services
    void GetCatalogList(TConnID ConnID, QStringList &List);
    void GetPLSQLList(TConnID ConnID, QStringList &List);
    void CommitTransaction(TConnID ConnID);
    void RollbackTransaction(TConnID ConnID);
    bool HasRunningTransactions(TConnID ConnID) const override;
    bool TestConnection(TConnID ConnID);
    // SchemaName and Sequence as the dictionary spells them, or typed (see SetCurrentSchema).
    qint64 GetSequenceNext(TConnID ConnID, const QString &SchemaName, const QString &Sequence,
                           bool Typed = false);
    static QString GetUpdateTableName(const TOraQuery *DataSet);
    static QString GetUpdateAlias(const TOraQuery *DataSet);
    void NotifySettingsChanged() override;

    // Object kinds
    TOraObjectType GetOraObjectType(TConnID ConnID, const QString &ObjectName,
                                    const QString &SchemaName) override;
    TOraObjectType ResolveOraObject(TConnID ConnID, const QString &Name, QString &SchemaName,
                                    QString &ObjectName) override;
    TOraObjectType ResolveSynonym(TConnID ConnID, QString &SchemaName, QString &ObjectName,
                                  QString &DBLink) override;

    // The seam
    TConnID FirstConnection() const override;
    bool ConnectionExists(TConnID connID) const override { return FindSession(connID); }
    QString ConnectionDescriptor(TConnID connID) const override { return GetConnDescriptor(connID); }
    QString ConnectionDescription(TConnID connID) const override
    {
        return GetConnectionDescription(connID);
    }
    QString UserName(TConnID connID) const override;
    QColor SessionColor(TConnID connID) const override;
    bool UseDBAViews(TConnID connID) const override;
    bool ServerVersionAtLeast(TConnID connID, int major, int minor) const override;
    TConnID OtherConnectionFor(TBrenvoModule *module, TConnID connID) const override
    {
        return GetOtherConnection(connID, module);
    }
    void SetConnectionMenu(QMenu *menu) override { RegisterConnectionMenu(menu); }
    void RefreshConnectionMenu(TConnID connID) override { UpdateConnectionMenu(connID); }
    void Commit(TConnID connID) override { CommitTransaction(connID); }
    void Rollback(TConnID connID) override { RollbackTransaction(connID); }
    void CloseAllConnections() override { EndAllConnections(); }
    bool CallsRunning() const override { return FRunningCalls > 0; }
    // A call on the session waits in a nested event loop now.
    bool CallRunningOn(TConnID ConnID) const { return FRunningCallsOn.value(ConnID) > 0; }
    QList<TConnID> Connections() const override;
    void RunWhenIdle(std::function<void()> proc) override;

    // Days until the login user's password expires, when the warning setting is on, the server
    // is 11.0 or later and the password has an expiry date; nothing otherwise.
    std::optional<double> PasswordExpiresInDays(TConnID ConnID) override;
    // The password-expiry warning of a new connection (WarnOfPasswordExpiry, PasswordExpiry.h).
    void WarnOfPasswordExpiry(QWidget *Owner, TConnID ConnID) override;

    // The commit question of a session with an open transaction: false when the user cancels.
    bool AskCommit(TConnID ConnID, QWidget *Owner);

private:
    struct TWaitTarget {
        TBrenvoDataset *Dataset = nullptr;
        TBrenvoQuery *Query = nullptr;
    };
    TBrenvoSession &CheckedSession(TConnID ConnID) const;
    void AfterConnect(TBrenvoSession &Session);
    void ConnectSession(TBrenvoSession &Session);
    void ChooseHome(TBrenvoSession &Session);
    void NotifySQLMonitors(TConnID ConnID, const QStringList &SQL);
    // Runs Work on the session's worker while the GUI thread waits in an event loop; the wait
    // window shows after the delay. The worker's error is raised again here.
    // CancelAction (may be null) names, with AOwner, the window that started the call.
    void WaitForCall(TBrenvoSession &Session, QObject *AOwner, const TWaitTarget &Target,
                     const std::function<void()> &Work, QAction *CancelAction = nullptr);
    // Refuses with the busy-session error while a call on the session waits in a nested loop.
    void CheckNoCallWaiting(TConnID ConnID) const;
    [[noreturn]] void RaiseStoredException(TBrenvoSession &Session, const std::exception_ptr &Error);
    void BindParameters(TOraParams &Params, const QString &SQLText, bool ForDataset);
    void BindInlineValues(TBrenvoDataset &Dataset, const TSQLLines &SQL);
    void ReturnParameterValues(TBrenvoSession &Session, TBrenvoQuery &Query);
    void ListChanged();
    void LoadCatalog(TBrenvoSession &Session, bool PLSQL);
    QString SequenceName(const QString &Name, bool Typed) const;
    void CallFinished();

    std::vector<std::unique_ptr<TBrenvoSession>> FConnList;
    double FExecuteTime = 0;
    QPointer<QMenu> FMenu;
    QList<QAction *> FActions; // owned (deleted when the menu is rebuilt)
    std::vector<std::unique_ptr<TSQLMonitor>> FMonitors;
    int FWaitDelayOverride = -1;
    int FRunningCalls = 0;
    QHash<TConnID, int> FRunningCallsOn;
    QList<std::function<void()>> FIdleProcs;
    TConnID FIdCounter = 0;
};

// Makes TOracleManager the program's Oracle manager and query factory (behind their seams) and
// installs it as the query factory's connection information; main.cpp calls it before the main
// window is made.
void RegisterOracleManager();
