#pragma once

// The catalogue tables of profiles, tablespace quotas, proxies and the authentication of users
// and roles (engine internals). The statements that fill them are in ddl/DdlProfiles.cpp.

#include <vector>

struct sqlite3;

namespace engine {

// One resource of a profile: its name, KERNEL or PASSWORD, DEFAULT's limit as Oracle ships it
// and the kind of value it takes.
struct TProfileResource {
    const char *Name;
    const char *Type;
    const char *Default;
    enum TKind { rkInteger, rkSize, rkDays, rkFunction } Kind;
};

// In the order Oracle lists them (DBA_PROFILES of DEFAULT, DBMS_METADATA).
const std::vector<TProfileResource> &ProfileResources();

// The tables (brv_profiles with DEFAULT's limits, brv_ts_quotas, brv_proxies, brv_user_auth,
// brv_role_auth), made where missing: with a new database and when a file opens.
void CreateSecurityCatalog(sqlite3 *db);

} // namespace engine
