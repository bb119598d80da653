#pragma once

#include "dac/OraParams.h"
#include "dac/OraSession.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

// A statement with named, typed parameters: DML, DDL or a PL/SQL block. Prepare and Execute run
// as calls on the session's worker (see TOraSession); BreakExec may cancel them from another
// thread.
class TOraSQL : public QObject, public TOraSessionClient {
    Q_OBJECT
public:
    explicit TOraSQL(QObject *parent = nullptr);
    ~TOraSQL() override;

    TOraSession *Session() const { return FSession; }
    void SetSession(TOraSession *session);

    QStringList SQL() const { return FSQL; }
    // Setting the text creates the parameters of its ":name" placeholders (when ParamCheck is
    // on), keeping those that already exist.
    void SetSQL(const QStringList &lines);
    void SetSQLText(const QString &text) { SetSQL(text.split(u'\n')); }
    bool ParamCheck() const { return FParamCheck; }
    void SetParamCheck(bool value) { FParamCheck = value; }
    bool AutoCommit() const { return FAutoCommit; }
    void SetAutoCommit(bool value) { FAutoCommit = value; }

    TOraParams &Params() { return FParams; }
    TOraParam &ParamByName(const QString &name) { return FParams.ParamByName(name); }
    TOraParam *FindParam(const QString &name) { return FParams.FindParam(name); }

    void Prepare();
    void UnPrepare();
    bool Prepared() const { return FPrepared; }
    void Execute();
    void BreakExec();

    // Outcome of the last Execute.
    qint64 RowsProcessed() const { return FRowsProcessed; }
    int SQLType() const { return FSQLType; }
    // Characters before the error in FinalSQL; -1 when the last call had no error position.
    int ErrorOffset() const { return FErrorOffset; }
    // The text as sent to the server.
    QString FinalSQL() const { return FSQL.join(u'\n'); }

    void SessionDisconnecting() override;

private:
    TOraSession &CheckSession();
    void ReleaseCursor();
    QPointer<TOraSession> FSession;
    QStringList FSQL;
    bool FParamCheck = true;
    bool FAutoCommit = false;
    bool FPrepared = false;
    TOraParams FParams;
    std::unique_ptr<TOraCursor> FCursor;
    qint64 FRowsProcessed = 0;
    int FSQLType = 0;
    int FErrorOffset = -1;
};
