// Dictionary views of users, roles, privileges and profiles.

#include "engine/dict/Dictionary.h"

namespace engine {

namespace {

const char *const kDictSpecSecurity = R"SPEC(
VIEW DBA_USERS X -
COMMENT Information about all users of the database
FROM brv_users u LEFT JOIN brv_user_auth a ON a.name = u.name
USERNAME VARCHAR2(128) NN = u.name
USER_ID NUMBER NN = u.user_id
PASSWORD VARCHAR2(4000) = CASE WHEN brv_old_passwords() = 1 THEN CASE a.authentication_type WHEN 'EXTERNAL' THEN 'EXTERNAL' WHEN 'GLOBAL' THEN 'GLOBAL' ELSE u.password END END
ACCOUNT_STATUS VARCHAR2(32) NN = u.account_status
LOCK_DATE DATE = u.lock_date
EXPIRY_DATE DATE = (SELECT e.expiry_date FROM brv_dict_user_expiry e WHERE e.name = u.name)
DEFAULT_TABLESPACE VARCHAR2(30) NN = u.default_tablespace
TEMPORARY_TABLESPACE VARCHAR2(30) NN = u.temporary_tablespace
LOCAL_TEMP_TABLESPACE VARCHAR2(30) = u.temporary_tablespace
CREATED DATE NN = u.created
PROFILE VARCHAR2(128) NN = u.profile
INITIAL_RSRC_CONSUMER_GROUP VARCHAR2(128) = CASE WHEN u.name = 'SYS' THEN 'SYS_GROUP' ELSE 'DEFAULT_CONSUMER_GROUP' END
EXTERNAL_NAME VARCHAR2(4000) = a.external_name
PASSWORD_VERSIONS VARCHAR2(17) = CASE WHEN coalesce(a.authentication_type, 'PASSWORD') = 'PASSWORD' THEN '12C ' END
EDITIONS_ENABLED VARCHAR2(1) = 'N'
AUTHENTICATION_TYPE VARCHAR2(8) = coalesce(a.authentication_type, 'PASSWORD')
PROXY_ONLY_CONNECT VARCHAR2(1) = 'N'
COMMON VARCHAR2(3) = 'NO'
LAST_LOGIN TIMESTAMP(9) WITH TIME ZONE
ORACLE_MAINTAINED VARCHAR2(1) = u.oracle_maintained
INHERITED VARCHAR2(3) = 'NO'
DEFAULT_COLLATION VARCHAR2(100) = 'USING_NLS_COMP'
IMPLICIT VARCHAR2(3) = 'NO'
ALL_SHARD VARCHAR2(3) = 'NO'
PASSWORD_CHANGE_DATE DATE = coalesce(a.password_date, u.created)

VIEW SYSTEM_PRIVILEGE_MAP X -
COMMENT Description table for privilege type codes.  Maps privilege  type numbers to type names
FROM brv_dict_privilege_map m
PRIVILEGE NUMBER NN = m.privilege
NAME VARCHAR2(40) NN = m.name
PROPERTY NUMBER NN = 0

VIEW DBA_ROLES X -
COMMENT All Roles which exist in the database
FROM brv_roles r LEFT JOIN brv_role_auth a ON a.name = r.name
WHERE r.name <> 'PUBLIC'
ROLE VARCHAR2(128) NN = r.name
ROLE_ID NUMBER NN = r.role_id
PASSWORD_REQUIRED VARCHAR2(8) = CASE a.authentication_type WHEN 'EXTERNAL' THEN 'EXTERNAL' WHEN 'GLOBAL' THEN 'GLOBAL' WHEN 'PASSWORD' THEN 'YES' WHEN 'APPLICATION' THEN 'YES' ELSE 'NO' END
AUTHENTICATION_TYPE VARCHAR2(11) = coalesce(a.authentication_type, 'NONE')
COMMON VARCHAR2(3) = 'NO'
ORACLE_MAINTAINED VARCHAR2(1) = r.oracle_maintained
INHERITED VARCHAR2(3) = 'NO'
IMPLICIT VARCHAR2(3) = 'NO'
EXTERNAL_NAME VARCHAR2(4000)

VIEW DBA_ROLE_PRIVS X -
COMMENT Roles granted to users and roles
FROM brv_role_privs p
GRANTEE VARCHAR2(128) = p.grantee
GRANTED_ROLE VARCHAR2(128) NN = p.granted_role
ADMIN_OPTION VARCHAR2(3) = p.admin_option
DELEGATE_OPTION VARCHAR2(3) = 'NO'
DEFAULT_ROLE VARCHAR2(3) = p.default_role
COMMON VARCHAR2(3) = 'NO'
INHERITED VARCHAR2(3) = 'NO'

VIEW USER_ROLE_PRIVS X -
COMMENT Roles granted to current user
FROM brv_role_privs p
WHERE p.grantee IN (brv_user(), 'PUBLIC')
USERNAME VARCHAR2(128) = p.grantee
GRANTED_ROLE VARCHAR2(128) = p.granted_role
ADMIN_OPTION VARCHAR2(3) = p.admin_option
DELEGATE_OPTION VARCHAR2(3) = 'NO'
DEFAULT_ROLE VARCHAR2(3) = p.default_role
OS_GRANTED VARCHAR2(3) = 'NO'
COMMON VARCHAR2(3) = 'NO'
INHERITED VARCHAR2(3) = 'NO'

VIEW DBA_SYS_PRIVS X -
COMMENT System privileges granted to users and roles
FROM brv_sys_privs p
GRANTEE VARCHAR2(128) = p.grantee
PRIVILEGE VARCHAR2(40) = p.privilege
ADMIN_OPTION VARCHAR2(3) = p.admin_option
COMMON VARCHAR2(3) = 'NO'
INHERITED VARCHAR2(3) = 'NO'

VIEW USER_SYS_PRIVS X -
COMMENT System privileges granted to current user
FROM brv_sys_privs p
WHERE p.grantee IN (brv_user(), 'PUBLIC')
USERNAME VARCHAR2(128) = p.grantee
PRIVILEGE VARCHAR2(40) = p.privilege
ADMIN_OPTION VARCHAR2(3) = p.admin_option
COMMON VARCHAR2(3) = 'NO'
INHERITED VARCHAR2(3) = 'NO'

VIEW DBA_PROFILES X -
COMMENT Display all profiles and their limits
FROM brv_dict_profiles p
PROFILE VARCHAR2(128) NN = p.profile
RESOURCE_NAME VARCHAR2(32) NN = p.resource_name
RESOURCE_TYPE VARCHAR2(8) = p.resource_type
LIMIT VARCHAR2(128) = p."limit"
COMMON VARCHAR2(3) = 'NO'
INHERITED VARCHAR2(3) = 'NO'
IMPLICIT VARCHAR2(3) = 'NO'

VIEW DBA_PROXIES X -
COMMENT Information about all proxy connections
FROM brv_proxies p
PROXY VARCHAR2(128) = p.proxy
CLIENT VARCHAR2(128) = p.client
AUTHENTICATION VARCHAR2(3) = p.authentication
AUTHORIZATION_CONSTRAINT VARCHAR2(35) = p.authorization_constraint
ROLE VARCHAR2(128) = nullif(p.role, '')
PROXY_AUTHORITY VARCHAR2(9) = 'DATABASE'

VIEW PROXY_USERS X -
COMMENT List of proxy users and the client on whose behalf they can act
FROM brv_proxies p
WHERE p.proxy = brv_user() OR p.client = brv_user()
PROXY VARCHAR2(128) = p.proxy
CLIENT VARCHAR2(128) = p.client
AUTHENTICATION VARCHAR2(3) = p.authentication
FLAGS VARCHAR2(35) = p.authorization_constraint

VIEW DBA_RSRC_CONSUMER_GROUP_PRIVS X -
COMMENT Switch privileges for consumer groups
FROM (SELECT 'PUBLIC' AS grantee, 'DEFAULT_CONSUMER_GROUP' AS granted_group, 'YES' AS grant_option, 'YES' AS initial_group UNION ALL SELECT 'PUBLIC', 'LOW_GROUP', 'NO', 'NO' UNION ALL SELECT 'SYSTEM', 'SYS_GROUP', 'NO', 'YES') g
GRANTEE VARCHAR2(128) = g.grantee
GRANTED_GROUP VARCHAR2(128) = g.granted_group
GRANT_OPTION VARCHAR2(3) = g.grant_option
INITIAL_GROUP VARCHAR2(3) = g.initial_group
)SPEC";

} // namespace

QString DictSpecSecurity()
{
    return QString::fromUtf8(kDictSpecSecurity);
}

} // namespace engine
