#pragma once

#include "dac/OraSession.h"

#include <QObject>
#include <QPair>
#include <QPointer>
#include <QVariant>

// Calls a procedure of a stored package by named parameters.
class TOraPackage : public QObject {
    Q_OBJECT
public:
    using TNamedValues = QList<QPair<QString, QVariant>>;

    explicit TOraPackage(QObject *parent = nullptr);

    TOraSession *Session() const { return FSession; }
    void SetSession(TOraSession *session) { FSession = session; }
    // The package, optionally schema-qualified ("SYS.DBMS_LOGMNR").
    QString PackageName() const { return FPackageName; }
    void SetPackageName(const QString &value) { FPackageName = value; }

    // Runs "begin package.name(p1 => :p1, ...); end;" with the values bound as input parameters.
    // Names must be plain identifiers; a name that is not raises EOraError before anything runs.
    void ExecProcEx(const QString &name, const TNamedValues &params = {});
    void BreakExec();

private:
    QPointer<TOraSession> FSession;
    QString FPackageName;
};
