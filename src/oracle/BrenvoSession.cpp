#include "oracle/BrenvoSession.h"

#include "core/FrameConfig.h"
#include "core/MainForm.h"
#include "dac/OraError.h"
#include "dac/OraSQL.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQuerySessionCatalog.h"
#include "oracle/QueryFactory.h"
#include "oracle/SQLCommandPackageCalls.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

namespace
{

// Oracle's SQL command codes and the feedback shown after a statement.
const char *BrenvoFeedbackText(int code)
{
    switch (code) {
    case 1: return "Table created";
    case 2: return "Role set";
    case 3: return "%d row%s inserted";
    case 4: return "%d row%s selected";
    case 5: return "%d row%s updated";
    case 6: return "Role dropped";
    case 7: return "View dropped";
    case 8: return "Table dropped";
    case 9: return "%d row%s deleted";
    case 10: return "View created";
    case 11: return "User dropped";
    case 12: return "Role created";
    case 13: return "Sequence created";
    case 14: return "Sequence altered";
    case 16: return "Sequence dropped";
    case 17: return "Schema created";
    case 18: return "Cluster created";
    case 19: return "User created";
    case 20: return "Index created";
    case 21: return "Index dropped";
    case 22: return "Cluster dropped";
    case 23: return "Index validated";
    case 24: return "Procedure created";
    case 25: return "Procedure altered";
    case 26: return "Table altered";
    case 27: return "Explained";
    case 28: return "Grant succeeded";
    case 29: return "Revoke succeeded";
    case 30: return "Synonym created";
    case 31: return "Synonym dropped";
    case 32: return "System altered";
    case 33: return "Transaction set";
    case 34: return "PL/SQL procedure successfully completed";
    case 35: return "Table(s) locked";
    case 37: return "Table renamed";
    case 38: return "Comment added";
    case 39: return "Audit succeeded";
    case 40: return "Noaudit succeeded";
    case 41: return "Index altered";
    case 42: return "Database link created";
    case 43: return "Database link dropped";
    case 44: return "Database created";
    case 45: return "Database altered";
    case 46: return "Rollback segment created";
    case 47: return "Rollback segment altered";
    case 48: return "Rollback segment dropped";
    case 49: return "Tablespace created";
    case 50: return "Tablespace altered";
    case 51: return "Tablespace dropped";
    case 52: return "Session altered";
    case 53: return "User altered";
    case 54: return "Commit complete";
    case 55: return "Rollback complete";
    case 56: return "Savepoint created";
    case 57: return "Control file created";
    case 58: return "Tracing altered";
    case 59: return "Trigger created";
    case 60: return "Trigger altered";
    case 61: return "Trigger dropped";
    case 62: return "Table analyzed";
    case 63: return "Index analyzed";
    case 64: return "Cluster analyzed";
    case 65: return "Profile created";
    case 66: return "Profile dropped";
    case 67: return "Profile altered";
    case 68: return "Procedure dropped";
    case 70: return "Resource cost altered";
    case 71: return "Materialized view log created";
    case 72: return "Materialized view log altered";
    case 73: return "Materialized view log dropped";
    case 74: return "Materialized view created";
    case 75: return "Materialized view altered";
    case 76: return "Materialized view dropped";
    case 77: return "Type created";
    case 78: return "Type dropped";
    case 79: return "Role altered";
    case 80: return "Type altered";
    case 81: return "Type body created";
    case 82: return "Type body altered";
    case 83: return "Type body dropped";
    case 84: return "Library dropped";
    case 85: return "Table truncated";
    case 86: return "Cluster truncated";
    case 87: return "Bitmapfile created";
    case 88: return "View altered";
    case 89: return "Bitmapfile dropped";
    case 90: return "Constraints set";
    case 91: return "Function created";
    case 92: return "Function altered";
    case 93: return "Function dropped";
    case 94: return "Package created";
    case 95: return "Package altered";
    case 96: return "Package dropped";
    case 97: return "Package body created";
    case 98: return "Package body altered";
    case 99: return "Package body dropped";
    case 157: return "Directory created";
    case 158: return "Directory dropped";
    case 159: return "Library created";
    case 160: return "Java created";
    case 161: return "Java altered";
    case 162: return "Java dropped";
    case 163: return "Operator created";
    case 164: return "Indextype created";
    case 165: return "Indextype dropped";
    case 166: return "Indextype altered";
    case 167: return "Operator dropped";
    case 168: return "Statistics associated";
    case 169: return "Statistics disassociated";
    case 170: return "Method called";
    case 171: return "Summary created";
    case 172: return "Summary altered";
    case 173: return "Summary dropped";
    case 174: return "Dimension created";
    case 175: return "Dimension altered";
    case 176: return "Dimension dropped";
    case 177: return "Context created";
    case 178: return "Context dropped";
    case 179: return "Outline altered";
    case 180: return "Outline created";
    case 181: return "Outline dropped";
    case 182: return "Indexes updated";
    case 183: return "Operator altered";
    default: return nullptr;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

EBrenvoOracleError::EBrenvoOracleError(TBrenvoSession *ASession, const QString &AMessage,
                                       int Error, QObject *Instance)
    : std::runtime_error(AMessage.toStdString())
    , FSession(ASession)
    , FMessage(AMessage)
    , FErrorCode(Error)
    , FInstance(Instance)
{
}

QString BrenvoErrorText(const std::exception_ptr &Error)
{
    QString text;
    try {
        std::rethrow_exception(Error);
    } catch (const EOraError &e) {
        text = e.Message();
        if (text.trimmed().isEmpty() && e.ErrorCode() != 0) {
            text = QStringLiteral("ORA-%1").arg(e.ErrorCode(), 5, 10, QLatin1Char('0'));
        }
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
    }
    if (text.trimmed().isEmpty()) {
        text = QStringLiteral("The call failed without an error message.");
    }
    return text;
}

QString BrenvoModuleText(const QString &ModuleText)
{
    // The main thread's id: the process id on this platform, where the main thread has it.
    QString text = QStringLiteral("Brenvo [%1]").arg(QCoreApplication::applicationPid());
    if (!ModuleText.isEmpty()) {
        text += QStringLiteral(" - ") + ModuleText;
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// TBrenvoSession

TBrenvoSession::TBrenvoSession(QObject *AOwner)
    : TOraSession(AOwner)
{
    ResetLastError();
    SetAutoCommit(false);
    Options().ConvertEOL = OracleConfig()->ConvertEOL;
    Options().UseOracleTimestamp = true;
    Options().UseUnicode = true;
    Options().UnicodeEnvironment = OracleConfig()->UnicodeEnvironment;
}

TBrenvoSession::~TBrenvoSession()
{
    // A running call is broken and the queue emptied while this object is whole: queued work
    // may use its caches. The layer's destructor then logs off and joins the worker.
    BreakAndJoin();
}

bool TBrenvoSession::UseDBAViews() const
{
    return FPrivileges.contains(QStringLiteral("SELECT ANY DICTIONARY"), Qt::CaseInsensitive);
}

void TBrenvoSession::ResetLastError()
{
    FLastErrorLine = -1;
    FLastErrorPosition = -1;
    FLastSQLType = -1;
    FLastRowsProcessed = -1;
    FLastErrorMessage.clear();
}

void TBrenvoSession::ClearCatalogs()
{
    FCatalog.reset();
    FPLSQL.reset();
}

void TBrenvoSession::Call(const std::function<void()> &Work)
{
    if (InWorkerThread()) {
        // A call made from inside another: its error goes to the outer call as it is.
        Work();
        return;
    }
    try {
        TOraSession::Call(Work);
    } catch (const EOraError &e) {
        throw EBrenvoOracleError(this, BrenvoErrorText(std::current_exception()), e.ErrorCode(),
                                 e.Component());
    }
}

void TBrenvoSession::WaitForCall(TSessionCall &call)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        TOraSession::WaitForCall(call);
        return;
    }
    // The window stays painted and timers run while the call runs; user input waits. The worker
    // quits the loop when the call has ended.
    QEventLoop loop;
    if (call.QuitWhenDone(&loop)) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        call.QuitWhenDone(nullptr);
    }
    // The loop also ends when the application quits; the call's result is still needed.
    call.Wait();
}

void TBrenvoSession::BreakAndJoin()
{
    if (PendingCalls() == 0) {
        return;
    }
    // An empty call queued last returns once everything before it has run. A break that comes
    // before the running call reached the server does nothing, so it is repeated until the
    // queue is empty.
    QEventLoop loop;
    QObject receiver;
    auto call = Post([] {}, [&loop] { loop.quit(); }, &receiver);
    QTimer breaker;
    breaker.setInterval(50);
    QObject::connect(&breaker, &QTimer::timeout, &receiver, [this] { BreakExec(); });
    BreakExec();
    breaker.start();
    if (!call->Done) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    while (!call->Done) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void TBrenvoSession::ExecDirect(const QStringList &Lines)
{
    TOraSQL sql;
    sql.SetSession(this);
    sql.SetAutoCommit(false);
    sql.SetSQL(Lines);
    sql.Execute();
}

void TBrenvoSession::SetApplicationInfo(const QString &ModuleText)
{
    if (!Connected()) {
        return;
    }
    TSQLLines module;
    OracleQueryFactory().BuildQuery(FConnID, BrenvoModuleText(ModuleText), ProgramFileVersion(),
                                    TSQLCommandApplicationInfoSetModule::Class(), module);
    const QString date =
        QFileInfo(QCoreApplication::applicationFilePath()).lastModified().toString(
            QStringLiteral("yyyy-MM-dd"));
    TSQLLines client;
    OracleQueryFactory().BuildQuery(FConnID, date, QString(),
                                    TSQLCommandApplicationInfoSetClientInfo::Class(), client);
    try {
        Call([this, module, client] {
            ExecDirect(module.Lines());
            ExecDirect(client.Lines());
        });
    } catch (const EBrenvoOracleError &e) {
        // The announcement only labels the session for the DBA. A server whose dictionary lacks
        // the package (an identifier that "must be declared") still takes the login.
        if (!e.Message().contains(QLatin1String("PLS-00201")) &&
            !e.Message().contains(QLatin1String("must be declared"), Qt::CaseInsensitive)) {
            throw;
        }
    }
}

void TBrenvoSession::LoadPrivileges()
{
    FPrivileges.clear();
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(FConnID, QStringLiteral("-"), QString(),
                                    TDDQueryPrivsOfCurrentUser::Class(), sql);
    StartQueryRunning();
    QStringList privileges;
    try {
        Call([this, &sql, &privileges] {
            TBrenvoDataset dataset(nullptr, FConnID);
            dataset.SetSession(this);
            dataset.SetSQL(sql.Lines());
            dataset.Open();
            while (!dataset.Eof()) {
                privileges.append(dataset.FieldByName(QStringLiteral("PRIVILEGE")).AsString());
                dataset.Next();
            }
            dataset.Close();
        });
    } catch (...) {
        EndQueryRunning();
        throw;
    }
    EndQueryRunning();
    FPrivileges = privileges;
}

QString TBrenvoSession::GetCurrentSchema()
{
    if (FCurrentSchema.isEmpty() && !IsQueryRunning()) {
        StartQueryRunning();
        QString schema;
        try {
            Call([this, &schema] {
                TBrenvoDataset dataset(nullptr, FConnID);
                dataset.SetSession(this);
                dataset.SetSQLText(QStringLiteral(
                    "select sys_context('USERENV', 'CURRENT_SCHEMA') current_schema from dual"));
                dataset.Open();
                if (!dataset.Eof()) {
                    schema = dataset.FieldByName(QStringLiteral("CURRENT_SCHEMA")).AsString();
                }
            });
        } catch (...) {
            EndQueryRunning();
            throw;
        }
        EndQueryRunning();
        FCurrentSchema = schema;
    }
    return FCurrentSchema;
}

void TBrenvoSession::SetCurrentSchema(const QString &ASchemaName)
{
    if (!Connected()) {
        return;
    }
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(FConnID, ASchemaName, ASchemaName,
                                    TSQLCommandSetCurrentSchema::Class(), sql);
    Call([this, &sql] { ExecDirect(sql.Lines()); });
    FCurrentSchema.clear();
}

QString TBrenvoSession::LastFunctionFeedback() const
{
    const char *text = BrenvoFeedbackText(FLastSQLType);
    if (!text) {
        return QStringLiteral("Done");
    }
    QString result = QString::fromLatin1(text);
    if (result.contains(QLatin1String("%d"))) {
        result.replace(QLatin1String("%d"), QString::number(FLastRowsProcessed));
        result.replace(QLatin1String("%s"),
                       FLastRowsProcessed == 1 ? QString() : QStringLiteral("s"));
    }
    return result;
}

void TBrenvoSession::ConnectAndPrepare()
{
    Call([this] { Connect(); });
    if (Connected()) {
        SetApplicationInfo(QString());
        LoadPrivileges();
    }
}

void TBrenvoSession::DisconnectOnWorker()
{
    Call([this] { Disconnect(); });
}
