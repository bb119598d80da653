#pragma once

// What DBMS_ALERT holds for the sessions of a database, for SYS.DBMS_ALERT_INFO.

#include <QString>

#include <vector>

namespace engine
{

// One registration of a session: the alert's name (upper case), the session (as
// DBMS_SESSION.UNIQUE_SESSION_ID gives it), whether a signal came since the session last
// received one, and the latest message it has been signalled since it registered.
struct TDbmsAlertInfo {
    QString Name;
    QString Sid;
    bool Changed = false;
    QString Message;
};

// The registrations of the sessions of a database file, by name and session.
std::vector<TDbmsAlertInfo> DbmsAlertInfo(const QString &databaseFile);

} // namespace engine
