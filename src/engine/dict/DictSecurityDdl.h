#pragma once

// DBMS_METADATA texts of security objects (engine internals; DictMetadata.cpp calls them).

#include <QString>

struct sqlite3;

namespace engine {

// CREATE PROFILE (ALTER PROFILE for DEFAULT, which always exists) with every limit.
QString MdProfile(sqlite3 *db, const QString &name);
// A user's PROFILE and PASSWORD EXPIRE lines.
QString MdUserSecurity(sqlite3 *db, const QString &name);
// GET_GRANTED_DDL TABLESPACE_QUOTA: one block per quota, each ending in a "/" line.
QString MdUserQuotas(sqlite3 *db, const QString &name);
// A role's IDENTIFIED clause, empty for NOT IDENTIFIED.
QString MdRoleIdentification(sqlite3 *db, const QString &name);

} // namespace engine
