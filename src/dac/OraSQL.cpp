#include "dac/OraSQL.h"

#include "dac/OraError.h"

TOraSQL::TOraSQL(QObject *parent) : QObject(parent) {}

TOraSQL::~TOraSQL()
{
    // SetSession unregisters first, so that a logoff running on the worker no longer reaches
    // this statement.
    SetSession(nullptr);
}

void TOraSQL::SetSession(TOraSession *session)
{
    if (FSession == session) {
        return;
    }
    if (FSession) {
        FSession->UnregisterClient(this);
        ReleaseCursor();
        FPrepared = false;
    }
    FSession = session;
    if (FSession) {
        FSession->RegisterClient(this);
    }
}

void TOraSQL::ReleaseCursor()
{
    if (!FCursor) {
        return;
    }
    // The cursor belongs to the session's worker: it is freed there, after the calls queued
    // before, without waiting for them.
    std::shared_ptr<TOraCursor> cursor(std::move(FCursor));
    TOraSession *session = FSession.data();
    if (session && !session->InWorkerThread()) {
        try {
            session->Post([cursor]() mutable { cursor.reset(); }, {}, nullptr);
            return;
        } catch (const EOraError &) {
            // The session is closing: its worker has ended, so nothing runs on the cursor.
        }
    }
    cursor.reset();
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
    session.Call([this, &session] {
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
    });
}

void TOraSQL::UnPrepare()
{
    if (!FPrepared) {
        return;
    }
    if (TOraSession *session = FSession.data(); session && FCursor) {
        // The cursor is freed (ReleaseCursor) only after the close, on the worker.
        session->CloseCursorLater(FCursor.get());
    }
    FPrepared = false;
}

void TOraSQL::Execute()
{
    TOraSession &session = CheckSession();
    session.Call([this, &session] {
        FRowsProcessed = 0;
        FSQLType = 0;
        FErrorOffset = -1;
        Prepare();
        OraExecuteCursor(*FCursor, FParams, this, FSQLType, FErrorOffset);
        FRowsProcessed = FCursor->RowsProcessed();
        if (FAutoCommit && session.AutoCommit()) {
            session.Connection().Commit();
        }
    });
}

void TOraSQL::BreakExec()
{
    if (TOraSession *session = FSession.data()) {
        session->BreakExec();
    }
}
