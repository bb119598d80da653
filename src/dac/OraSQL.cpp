#include "dac/OraSQL.h"

#include "dac/OraError.h"

TOraSQL::TOraSQL(QObject *parent) : QObject(parent) {}

TOraSQL::~TOraSQL()
{
    SetSession(nullptr);
}

void TOraSQL::SetSession(TOraSession *session)
{
    if (FSession == session) {
        return;
    }
    if (FSession) {
        QMutexLocker lock(&FSession->Lock());
        FCursor.reset();
        FPrepared = false;
        FSession->UnregisterClient(this);
    }
    FSession = session;
    if (FSession) {
        FSession->RegisterClient(this);
    }
}

void TOraSQL::SessionDisconnecting()
{
    FCursor.reset();
    FPrepared = false;
}

void TOraSQL::SetSQL(const QStringList &lines)
{
    UnPrepare();
    FSQL = lines;
    if (FParamCheck) {
        FParams.Update(TOraParams::ParseSQL(FinalSQL()));
    }
}

TOraSession &TOraSQL::CheckSession()
{
    if (!FSession) {
        throw EOraError(0, QStringLiteral("No session is assigned"));
    }
    return *FSession;
}

void TOraSQL::Prepare()
{
    TOraSession &session = CheckSession();
    QMutexLocker lock(&session.Lock());
    if (FPrepared) {
        return;
    }
    FErrorOffset = -1;
    if (!FCursor) {
        FCursor = session.Connection().CreateCursor();
    }
    try {
        FCursor->Prepare(FinalSQL());
    } catch (EOraError &e) {
        FErrorOffset = e.ErrorOffset();
        e.SetComponent(this);
        throw;
    }
    FPrepared = true;
}

void TOraSQL::UnPrepare()
{
    if (!FPrepared) {
        return;
    }
    if (FSession) {
        QMutexLocker lock(&FSession->Lock());
        if (FCursor) {
            FCursor->Close();
        }
    }
    FPrepared = false;
}

void TOraSQL::Execute()
{
    TOraSession &session = CheckSession();
    QMutexLocker lock(&session.Lock());
    FRowsProcessed = 0;
    FSQLType = 0;
    FErrorOffset = -1;
    Prepare();
    try {
        FCursor->Execute(FParams);
    } catch (EOraError &e) {
        FErrorOffset = e.ErrorOffset();
        FSQLType = FCursor->SQLCommandCode();
        e.SetComponent(this);
        throw;
    }
    FRowsProcessed = FCursor->RowsProcessed();
    FSQLType = FCursor->SQLCommandCode();
    if (FAutoCommit && session.AutoCommit()) {
        session.Connection().Commit();
    }
}

void TOraSQL::BreakExec()
{
    if (TOraSession *session = FSession.data()) {
        session->BreakExec();
    }
}
