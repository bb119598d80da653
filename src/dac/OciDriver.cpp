#include "dac/OciDriver.h"

#include "dac/OciCursor.h"
#include "dac/OraError.h"

#include <QRegularExpression>

using namespace oci;

namespace {

class TOciConnection : public TOraConnection {
public:
    explicit TOciConnection(std::shared_ptr<TOciConnState> state) : FState(std::move(state)) {}
    ~TOciConnection() override { Disconnect(); }

    QString ServerVersion() override;
    void Commit() override
    {
        OciCheckAlive(*FState);
        OciCheck(*FState, FState->Api().OCITransCommit(FState->Svc, FState->Err, OCI_DEFAULT));
        FState->InTransaction = false;
    }
    void Rollback() override
    {
        OciCheckAlive(*FState);
        OciCheck(*FState, FState->Api().OCITransRollback(FState->Svc, FState->Err, OCI_DEFAULT));
        FState->InTransaction = false;
    }
    bool InTransaction() override
    {
        OciCheckAlive(*FState);
        boolean active = 0;
        if (FState->Api().OCIAttrGet(FState->Ses, OCI_HTYPE_SESSION, &active, nullptr,
                                     OCI_ATTR_TRANSACTION_IN_PROGRESS, FState->Err) == OCI_SUCCESS) {
            return active != 0;
        }
        return FState->InTransaction;  // clients before 12.1 do not know the attribute
    }
    void Break() override
    {
        QMutexLocker lock(&FState->BreakMutex);
        if (FState->Alive()) {
            FState->Api().OCIBreak(FState->Svc, FState->BreakErr);
        }
    }
    std::unique_ptr<TOraCursor> CreateCursor() override
    {
        OciCheckAlive(*FState);
        return std::make_unique<TOciCursor>(FState);
    }
    void Disconnect() override;

private:
    std::shared_ptr<TOciConnState> FState;
};

QString TOciConnection::ServerVersion()
{
    OciCheckAlive(*FState);
    OraText buffer[1024] = {};
    OciCheck(*FState, FState->Api().OCIServerVersion(FState->Svc, FState->Err, buffer,
                                                     sizeof buffer, ub1(OCI_HTYPE_SVCCTX)));
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(buffer));
    // The banner names the product ("19c") before its numbers; callers want the numbers only.
    static const QRegularExpression versionLine(QStringLiteral("Version\\s+(\\d+(\\.\\d+)+)"));
    static const QRegularExpression release(QStringLiteral("(\\d+\\.\\d+(\\.\\d+)*)"));
    QRegularExpressionMatch match = versionLine.match(text);
    if (match.hasMatch()) {
        return match.captured(1);
    }
    match = release.match(text);
    return match.hasMatch() ? match.captured(1) : text.trimmed();
}

void OciFreeState(TOciConnState &state)
{
    const TOciApi &api = state.Api();
    {
        QMutexLocker lock(&state.BreakMutex);
        if (state.SessionBegun) {
            api.OCISessionEnd(state.Svc, state.Err, state.Ses, OCI_DEFAULT);
            state.SessionBegun = false;
        }
    }
    if (state.Attached) {
        api.OCIServerDetach(state.Srv, state.Err, OCI_DEFAULT);
        state.Attached = false;
    }
    if (state.Ses) {
        api.OCIHandleFree(state.Ses, OCI_HTYPE_SESSION);
        state.Ses = nullptr;
    }
    if (state.Svc) {
        api.OCIHandleFree(state.Svc, OCI_HTYPE_SVCCTX);
        state.Svc = nullptr;
    }
    if (state.Srv) {
        api.OCIHandleFree(state.Srv, OCI_HTYPE_SERVER);
        state.Srv = nullptr;
    }
    if (state.BreakErr) {
        api.OCIHandleFree(state.BreakErr, OCI_HTYPE_ERROR);
        state.BreakErr = nullptr;
    }
    if (state.Err) {
        api.OCIHandleFree(state.Err, OCI_HTYPE_ERROR);
        state.Err = nullptr;
    }
}

void TOciConnection::Disconnect()
{
    if (FState && (FState->Attached || FState->Err)) {
        // Statement handles still held by cursors become unusable (Alive() is false); they are
        // freed with their cursors.
        OciFreeState(*FState);
    }
}

class TOciDriverImpl : public TOraDriver {
public:
    explicit TOciDriverImpl(std::shared_ptr<TOciLibrary> library) : FLibrary(std::move(library)) {}
    std::unique_ptr<TOraConnection> Connect(const TOraLogin &login) override;

private:
    std::shared_ptr<TOciLibrary> FLibrary;
};

ub4 OciSessionMode(TConnectMode mode)
{
    switch (mode) {
    case cmNormal: return OCI_DEFAULT;
    case cmSysOper: return OCI_SYSOPER;
    case cmSysDBA: return OCI_SYSDBA;
    case cmSysASM: return OCI_SYSASM;
    case cmSysBackup: return OCI_SYSBKP;
    case cmSysDG: return OCI_SYSDGD;
    case cmSysKM: return OCI_SYSKMT;
    }
    return OCI_DEFAULT;
}

std::unique_ptr<TOraConnection> TOciDriverImpl::Connect(const TOraLogin &login)
{
    auto state = std::make_shared<TOciConnState>();
    state->Lib = FLibrary;
    auto connection = std::make_unique<TOciConnection>(state);  // frees the handles on failure
    const TOciApi &api = FLibrary->Api;
    OCIEnv *env = FLibrary->Env;
    auto alloc = [&](void **handle, ub4 type) {
        const sword rc = api.OCIHandleAlloc(env, handle, type, 0, nullptr);
        if (rc != OCI_SUCCESS) {
            throw OciErrorOf(api, env, OCI_HTYPE_ENV, rc);
        }
    };
    alloc(reinterpret_cast<void **>(&state->Err), OCI_HTYPE_ERROR);
    alloc(reinterpret_cast<void **>(&state->BreakErr), OCI_HTYPE_ERROR);
    alloc(reinterpret_cast<void **>(&state->Srv), OCI_HTYPE_SERVER);
    alloc(reinterpret_cast<void **>(&state->Svc), OCI_HTYPE_SVCCTX);
    alloc(reinterpret_cast<void **>(&state->Ses), OCI_HTYPE_SESSION);

    const QByteArray server = login.Server.trimmed().toUtf8();
    OciCheck(*state, api.OCIServerAttach(state->Srv, state->Err,
                                         reinterpret_cast<const OraText *>(server.constData()),
                                         sb4(server.size()), OCI_DEFAULT));
    state->Attached = true;
    OciCheck(*state, api.OCIAttrSet(state->Svc, OCI_HTYPE_SVCCTX, state->Srv, 0, OCI_ATTR_SERVER,
                                    state->Err));
    QByteArray user = login.UserName.toUtf8();
    QByteArray password = login.Password.toUtf8();
    // "/" with no password is operating-system authentication.
    const bool external = (user.isEmpty() || user == "/") && password.isEmpty();
    if (!external) {
        OciCheck(*state, api.OCIAttrSet(state->Ses, OCI_HTYPE_SESSION, user.data(), ub4(user.size()),
                                        OCI_ATTR_USERNAME, state->Err));
        OciCheck(*state, api.OCIAttrSet(state->Ses, OCI_HTYPE_SESSION, password.data(),
                                        ub4(password.size()), OCI_ATTR_PASSWORD, state->Err));
    }
    password.fill('\0');
    OciCheck(*state, api.OCISessionBegin(state->Svc, state->Err, state->Ses,
                                         external ? OCI_CRED_EXT : OCI_CRED_RDBMS,
                                         OciSessionMode(login.ConnectMode)));
    state->SessionBegun = true;
    OciCheck(*state, api.OCIAttrSet(state->Svc, OCI_HTYPE_SVCCTX, state->Ses, 0, OCI_ATTR_SESSION,
                                    state->Err));
    return connection;
}

} // namespace

std::shared_ptr<TOraDriver> TOciDriver::ForHome(const TOraHome &home)
{
    if (!home.IsClient()) {
        throw EOraError(0, QStringLiteral("The Oracle home \"%1\" has no client library").arg(home.Name));
    }
    return std::make_shared<TOciDriverImpl>(oci::LoadLibrary(home));
}
