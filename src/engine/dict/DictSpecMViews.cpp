// Dictionary views of materialized views and their logs, clusters and external tables.

#include "engine/dict/Dictionary.h"

namespace engine {

namespace {

const char *const kDictSpecMViews = R"SPEC(
VIEW EXTERNAL_TABLES ADU OWNER
COMMENT Description of the external tables accessible to the user
FROM brv_external_tables x JOIN brv_objects o ON o.obj_id = x.obj_id
OWN o.owner
OBJ o.obj_id
OWNER VARCHAR2(128) NN = o.owner
TABLE_NAME VARCHAR2(128) NN = o.object_name
TYPE_OWNER CHAR(3) = 'SYS'
TYPE_NAME VARCHAR2(128) NN = x.type_name
DEFAULT_DIRECTORY_OWNER CHAR(3) = 'SYS'
DEFAULT_DIRECTORY_NAME VARCHAR2(128) NN = x.default_directory
REJECT_LIMIT VARCHAR2(40) = x.reject_limit
ACCESS_TYPE VARCHAR2(7) = 'CLOB'
ACCESS_PARAMETERS CLOB = x.access_parameters
PROPERTY VARCHAR2(10) = 'ALL'
INMEMORY VARCHAR2(8) = 'DISABLED'
INMEMORY_COMPRESSION VARCHAR2(17)

VIEW EXTERNAL_LOCATIONS ADU OWNER
COMMENT Description of the external tables locations accessible to the user
FROM brv_external_locations l JOIN brv_external_tables x ON x.obj_id = l.obj_id JOIN brv_objects o ON o.obj_id = l.obj_id
OWN o.owner
OBJ o.obj_id
OWNER VARCHAR2(128) NN = o.owner
TABLE_NAME VARCHAR2(128) NN = o.object_name
LOCATION VARCHAR2(4000) = l.location
DIRECTORY_OWNER CHAR(3) = 'SYS'
DIRECTORY_NAME VARCHAR2(128) = coalesce(l.directory_name, x.default_directory)

VIEW CLUSTER_HASH_EXPRESSIONS ADU OWNER
COMMENT Hash functions for all accessible clusters
FROM brv_clusters k JOIN brv_objects o ON o.obj_id = k.obj_id
WHERE k.hash_expression IS NOT NULL
OWN o.owner
OBJ o.obj_id
OWNER VARCHAR2(128) NN = o.owner
DESCR Owner of the cluster
CLUSTER_NAME VARCHAR2(128) NN = o.object_name
DESCR Name of the cluster
HASH_EXPRESSION LONG = k.hash_expression
DESCR Text of the hash function of the hash cluster

VIEW CLUSTERS ADU OWNER
COMMENT Description of clusters accessible to the user
FROM brv_clusters k JOIN brv_objects o ON o.obj_id = k.obj_id
OWN o.owner
OBJ o.obj_id
OWNER VARCHAR2(128) NN = o.owner
CLUSTER_NAME VARCHAR2(128) NN = o.object_name
TABLESPACE_NAME VARCHAR2(30) NN = coalesce(k.tablespace_name, (SELECT u.default_tablespace FROM brv_users u WHERE u.name = o.owner), 'USERS')
PCT_FREE NUMBER = k.pct_free
PCT_USED NUMBER = CASE WHEN k.cluster_type = 'INDEX' THEN k.pct_used END
KEY_SIZE NUMBER = k.key_size
INI_TRANS NUMBER NN = k.ini_trans
MAX_TRANS NUMBER NN = 255
INITIAL_EXTENT NUMBER = 65536
NEXT_EXTENT NUMBER = 1048576
MIN_EXTENTS NUMBER NN = 1
MAX_EXTENTS NUMBER NN = 2147483645
PCT_INCREASE NUMBER
FREELISTS NUMBER
FREELIST_GROUPS NUMBER
AVG_BLOCKS_PER_KEY NUMBER
CLUSTER_TYPE VARCHAR2(5) = k.cluster_type
FUNCTION VARCHAR2(15) = CASE WHEN k.cluster_type = 'HASH' THEN CASE WHEN k.hash_expression IS NULL THEN 'DEFAULT2' ELSE 'HASH EXPRESSION' END END
HASHKEYS NUMBER = coalesce(k.hashkeys, 0)
DEGREE VARCHAR2(10) = substr('          ' || k.degree, -10)
INSTANCES VARCHAR2(10) = '         1'
CACHE VARCHAR2(5) = substr('     ' || k.cache, -5)
BUFFER_POOL VARCHAR2(7) = 'DEFAULT'
FLASH_CACHE VARCHAR2(7) = 'DEFAULT'
CELL_FLASH_CACHE VARCHAR2(7) = 'DEFAULT'
SINGLE_TABLE VARCHAR2(5) = substr('     ' || k.single_table, -5)
DEPENDENCIES VARCHAR2(8) = 'DISABLED'

VIEW CLU_COLUMNS DU OWNER
COMMENT Mapping of table columns to cluster columns
FROM brv_cluster_tables ct JOIN brv_objects k ON k.obj_id = ct.cluster_id JOIN brv_objects t ON t.obj_id = ct.table_id JOIN json_each(ct.columns) j JOIN brv_columns kc ON kc.obj_id = k.obj_id AND kc.column_id = j.key + 1
OWN k.owner
OBJ k.obj_id
OWNER VARCHAR2(128) NN = k.owner
CLUSTER_NAME VARCHAR2(128) NN = k.object_name
CLU_COLUMN_NAME VARCHAR2(128) NN = kc.column_name
TABLE_NAME VARCHAR2(128) NN = t.object_name
TAB_COLUMN_NAME VARCHAR2(4000) = j.value

VIEW MVIEWS ADU OWNER
COMMENT All materialized views in the database
FROM brv_mviews m JOIN brv_objects o ON o.obj_id = m.obj_id JOIN brv_objects c ON c.obj_id = m.container_id
OWN o.owner
OBJ m.container_id
OWNER VARCHAR2(128) NN = o.owner
MVIEW_NAME VARCHAR2(128) NN = o.object_name
CONTAINER_NAME VARCHAR2(128) NN = c.object_name
QUERY LONG = m.query
QUERY_LEN NUMBER(38) = length(m.query)
UPDATABLE VARCHAR2(1) = m.updatable
UPDATE_LOG VARCHAR2(128) = CASE WHEN m.updatable = 'Y' THEN 'USLOG$_' || o.object_name END
MASTER_ROLLBACK_SEG VARCHAR2(128)
MASTER_LINK VARCHAR2(128)
REWRITE_ENABLED VARCHAR2(1) = m.rewrite_enabled
REWRITE_CAPABILITY VARCHAR2(9) = 'GENERAL'
REFRESH_MODE VARCHAR2(9) = m.refresh_mode
REFRESH_METHOD VARCHAR2(8) = m.refresh_method
BUILD_MODE VARCHAR2(9) = m.build_mode
FAST_REFRESHABLE VARCHAR2(18) = 'NO'
LAST_REFRESH_TYPE VARCHAR2(8) = coalesce(m.last_refresh_type, 'NA')
LAST_REFRESH_DATE DATE = m.last_refresh_date
LAST_REFRESH_END_TIME DATE = m.last_refresh_date
STALENESS VARCHAR2(19) = CASE WHEN m.compile_state = 'NEEDS_COMPILE' THEN 'NEEDS_COMPILE' WHEN m.prebuilt = 'Y' AND m.last_refresh_date IS NULL THEN 'UNKNOWN' WHEN m.last_refresh_date IS NULL THEN 'UNUSABLE' ELSE 'FRESH' END
AFTER_FAST_REFRESH VARCHAR2(19) = 'NA'
UNKNOWN_PREBUILT VARCHAR2(1) = m.prebuilt
UNKNOWN_PLSQL_FUNC VARCHAR2(1) = 'N'
UNKNOWN_EXTERNAL_TABLE VARCHAR2(1) = 'N'
UNKNOWN_CONSIDER_FRESH VARCHAR2(1) = 'N'
UNKNOWN_IMPORT VARCHAR2(1) = 'N'
UNKNOWN_TRUSTED_FD VARCHAR2(1) = 'N'
COMPILE_STATE VARCHAR2(19) = m.compile_state
USE_NO_INDEX VARCHAR2(1) = m.use_no_index
STALE_SINCE DATE
NUM_PCT_TABLES NUMBER = 0
NUM_FRESH_PCT_REGIONS NUMBER = 0
NUM_STALE_PCT_REGIONS NUMBER = 0
SEGMENT_CREATED VARCHAR2(3) = 'YES'
EVALUATION_EDITION VARCHAR2(128)
UNUSABLE_BEFORE VARCHAR2(128)
UNUSABLE_BEGINNING VARCHAR2(128)
DEFAULT_COLLATION VARCHAR2(100) = 'USING_NLS_COMP'
ON_QUERY_COMPUTATION VARCHAR2(1) = 'N'

-- The logs lead the join: a query naming one master ("is this table a log's master?", asked for
-- every table a list shows) reads the few logs, not every object of the master's owner.
VIEW MVIEW_LOGS ADU LOG_OWNER
COMMENT All materialized view logs in the database
FROM brv_mview_logs l CROSS JOIN brv_objects m ON m.obj_id = l.master_id CROSS JOIN brv_objects lt ON lt.obj_id = l.log_id
OWN m.owner
OBJ m.obj_id
LOG_OWNER VARCHAR2(128) = m.owner
MASTER VARCHAR2(128) = m.object_name
LOG_TABLE VARCHAR2(128) = lt.object_name
LOG_TRIGGER VARCHAR2(128)
ROWIDS VARCHAR2(3) = l.rowids
PRIMARY_KEY VARCHAR2(3) = l.primary_key
OBJECT_ID VARCHAR2(3) = l.object_id
FILTER_COLUMNS VARCHAR2(3) = CASE WHEN EXISTS (SELECT 1 FROM brv_mview_log_cols fc WHERE fc.master_id = l.master_id) THEN 'YES' ELSE 'NO' END
SEQUENCE VARCHAR2(3) = l.sequence
INCLUDE_NEW_VALUES VARCHAR2(3) = l.include_new_values
PURGE_ASYNCHRONOUS VARCHAR2(3) = 'NO'
PURGE_DEFERRED VARCHAR2(3) = 'NO'
PURGE_START DATE
PURGE_INTERVAL VARCHAR2(200)
LAST_PURGE_DATE DATE
LAST_PURGE_STATUS NUMBER
NUM_ROWS_PURGED NUMBER
COMMIT_SCN_BASED VARCHAR2(3) = 'NO'
STAGING_LOG VARCHAR2(3) = 'NO'

VIEW DBA_MVIEW_LOG_FILTER_COLS X -
COMMENT All filter columns (excluding PK cols) being logged in the materialized view logs
FROM brv_mview_log_cols fc JOIN brv_objects m ON m.obj_id = fc.master_id
OWNER VARCHAR2(128) NN = m.owner
NAME VARCHAR2(128) NN = m.object_name
COLUMN_NAME VARCHAR2(128) NN = fc.column_name
)SPEC";

} // namespace

QString DictSpecMViews()
{
    return QString::fromUtf8(kDictSpecMViews);
}

} // namespace engine
