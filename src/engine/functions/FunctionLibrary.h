#pragma once

#include "engine/types/Nls.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct sqlite3;

namespace engine {

class TDbClock;

// What the SQL functions of one connection need to know about its session. ecore owns one per
// session, fills it at login and keeps it current (ALTER SESSION, DBMS_APPLICATION_INFO); the
// functions read it on every call, so changes take effect at once. Each session is used from one
// thread at a time, so no locking is needed.
struct TSqlFunctionContext {
    TNlsSettings Nls;
    QString SessionUser = QStringLiteral("SYSTEM"); // USER, SESSION_USER
    QString CurrentSchema = QStringLiteral("SYSTEM");
    QString CurrentUser;  // CURRENT_USER (definer inside a definer-rights unit); empty = SessionUser
    qint64 SessionId = 0; // SESSIONID / SID
    qint64 Uid = 0;       // UID
    QString ClientInfo;
    QString Module;
    QString Action;
    QString ClientIdentifier;
    QString DbName = QStringLiteral("BRENVO");
    QString InstanceName = QStringLiteral("brenvo");
    QString DbTimeZone = QStringLiteral("+00:00");
    QString Host;
    QString OsUser;
    QString Terminal;
    QString ServerVersion = QStringLiteral("19.0.0.0.0");
    bool IsDba = false;
    QString Edition = QStringLiteral("ORA$BASE"); // ALTER SESSION SET EDITION
    // The database's clock (SYSDATE, SYSTIMESTAMP, CURRENT_DATE ...); null: the system's time.
    std::shared_ptr<const TDbClock> Clock;
    // SYS_CONTEXT(namespace, parameter) for what the fields above do not answer (namespace and
    // parameter in upper case). Return std::nullopt for "no such parameter": USERENV then gives
    // ORA-02003, other namespaces NULL.
    std::function<std::optional<QString>(const QString &ns, const QString &parameter)> SysContextLookup;
};

// Registers every Oracle function on a connection. context is not owned and must outlive the
// connection (or until the functions are replaced). Returns false with SQLite's message on failure.
bool RegisterOraFunctions(sqlite3 *db, TSqlFunctionContext *context, QString *error = nullptr);

} // namespace engine
