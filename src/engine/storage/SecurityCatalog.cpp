// Catalogue tables of profiles, quotas, proxies and authentication.

#include "engine/storage/SecurityCatalog.h"

#include "engine/storage/SqliteUtil.h"

#include <QString>

namespace engine {

namespace {

const char *const kSecurityCatalogSql = R"SQL(
CREATE TABLE IF NOT EXISTS brv_profiles(profile TEXT NOT NULL, resource_name TEXT NOT NULL, "limit" TEXT NOT NULL,
  PRIMARY KEY(profile, resource_name));
CREATE TABLE IF NOT EXISTS brv_ts_quotas(username TEXT NOT NULL, tablespace_name TEXT NOT NULL, max_bytes INTEGER NOT NULL,
  PRIMARY KEY(username, tablespace_name));
CREATE TABLE IF NOT EXISTS brv_proxies(client TEXT NOT NULL, proxy TEXT NOT NULL, authentication TEXT NOT NULL DEFAULT 'NO',
  authorization_constraint TEXT NOT NULL, role TEXT NOT NULL DEFAULT '', PRIMARY KEY(client, proxy, role));
CREATE TABLE IF NOT EXISTS brv_user_auth(name TEXT PRIMARY KEY, authentication_type TEXT NOT NULL DEFAULT 'PASSWORD',
  external_name TEXT, failed_logins INTEGER NOT NULL DEFAULT 0, password_date TEXT);
CREATE TABLE IF NOT EXISTS brv_stmt_audit(user_name TEXT NOT NULL, audit_option TEXT NOT NULL,
  privilege INTEGER NOT NULL DEFAULT 0, success TEXT NOT NULL, failure TEXT NOT NULL, PRIMARY KEY(user_name, audit_option));
CREATE TABLE IF NOT EXISTS brv_obj_audit(obj_id INTEGER NOT NULL, operation TEXT NOT NULL, success TEXT NOT NULL,
  failure TEXT NOT NULL, PRIMARY KEY(obj_id, operation));
CREATE TABLE IF NOT EXISTS brv_user_editions(name TEXT PRIMARY KEY);
CREATE TABLE IF NOT EXISTS brv_aud(sessionid INTEGER NOT NULL, entryid INTEGER NOT NULL, statementid INTEGER NOT NULL,
  ts TEXT NOT NULL, ext_ts TEXT, os_username TEXT, username TEXT, userhost TEXT, terminal TEXT, action INTEGER NOT NULL,
  obj_owner TEXT, obj_name TEXT, priv_used TEXT, audit_option TEXT, returncode INTEGER NOT NULL DEFAULT 0, client_id TEXT,
  os_process TEXT, logoff_time TEXT);
CREATE TABLE IF NOT EXISTS brv_role_auth(name TEXT PRIMARY KEY, authentication_type TEXT NOT NULL, password TEXT,
  package_schema TEXT, package_name TEXT);
)SQL";

} // namespace

const std::vector<TProfileResource> &ProfileResources()
{
    static const std::vector<TProfileResource> resources = {
        {"COMPOSITE_LIMIT", "KERNEL", "UNLIMITED", TProfileResource::rkInteger},
        {"SESSIONS_PER_USER", "KERNEL", "UNLIMITED", TProfileResource::rkInteger},
        {"CPU_PER_SESSION", "KERNEL", "UNLIMITED", TProfileResource::rkInteger},
        {"CPU_PER_CALL", "KERNEL", "UNLIMITED", TProfileResource::rkInteger},
        {"LOGICAL_READS_PER_SESSION", "KERNEL", "UNLIMITED", TProfileResource::rkInteger},
        {"LOGICAL_READS_PER_CALL", "KERNEL", "UNLIMITED", TProfileResource::rkInteger},
        {"IDLE_TIME", "KERNEL", "UNLIMITED", TProfileResource::rkInteger},
        {"CONNECT_TIME", "KERNEL", "UNLIMITED", TProfileResource::rkInteger},
        {"PRIVATE_SGA", "KERNEL", "UNLIMITED", TProfileResource::rkSize},
        {"FAILED_LOGIN_ATTEMPTS", "PASSWORD", "10", TProfileResource::rkInteger},
        {"PASSWORD_LIFE_TIME", "PASSWORD", "180", TProfileResource::rkDays},
        {"PASSWORD_REUSE_TIME", "PASSWORD", "UNLIMITED", TProfileResource::rkDays},
        {"PASSWORD_REUSE_MAX", "PASSWORD", "UNLIMITED", TProfileResource::rkInteger},
        {"PASSWORD_VERIFY_FUNCTION", "PASSWORD", "NULL", TProfileResource::rkFunction},
        {"PASSWORD_LOCK_TIME", "PASSWORD", "1", TProfileResource::rkDays},
        {"PASSWORD_GRACE_TIME", "PASSWORD", "7", TProfileResource::rkDays},
        {"INACTIVE_ACCOUNT_TIME", "PASSWORD", "UNLIMITED", TProfileResource::rkDays},
    };
    return resources;
}

void CreateSecurityCatalog(sqlite3 *db)
{
    SqlExec(db, QString::fromLatin1(kSecurityCatalogSql));
    TSqlStmt ins(db, QStringLiteral("INSERT OR IGNORE INTO brv_profiles(profile, resource_name, \"limit\") VALUES('DEFAULT', ?, ?)"));
    for (const TProfileResource &r : ProfileResources()) {
        ins.Bind(1, r.Name).Bind(2, r.Default).Run();
        ins.Reset();
    }
}

} // namespace engine
