// Dictionary views of tables, columns, constraints, indexes and their storage.
//
// TAB_COLUMNS and TAB_COLS number the columns afresh when a table has an invisible column or one
// made visible again. Whether it has is read once per table (rx: the first such column, or none),
// in the loop of the table's row (CROSS JOIN keeps the columns' loop inside it); asked on every
// column, it made the column list of a wide table quadratic in its width.

#include "engine/dict/Dictionary.h"

namespace engine {

namespace {

const char *const kDictSpecTables = R"SPEC(
VIEW TABLES ADU OWNER
COMMENT Description of relational tables accessible to the user
FROM brv_objects o JOIN brv_tables t ON t.obj_id = o.obj_id LEFT JOIN brv_seg_storage ss ON ss.obj_id = o.obj_id
WHERE o.object_type = 'TABLE' AND NOT EXISTS (SELECT 1 FROM brv_object_tables ot WHERE ot.obj_id = o.obj_id)
OWN o.owner
OBJ o.obj_id
OWNER VARCHAR2(128) NN = o.owner
DESCR Owner of the table
TABLE_NAME VARCHAR2(128) NN = o.object_name
DESCR Name of the table
TABLESPACE_NAME VARCHAR2(30) = CASE WHEN o.temporary = 'Y' OR t.iot_type IS NOT NULL THEN NULL ELSE coalesce(t.tablespace_name, CASE WHEN o.owner IN ('SYS', 'SYSTEM') THEN 'SYSTEM' END, (SELECT u.default_tablespace FROM brv_users u WHERE u.name = o.owner), 'USERS') END
DESCR Name of the tablespace containing the table; NULL for partitioned, temporary, and index-organized tables
CLUSTER_NAME VARCHAR2(128) = (SELECT k.object_name FROM brv_cluster_tables ct JOIN brv_objects k ON k.obj_id = ct.cluster_id WHERE ct.table_id = o.obj_id)
DESCR Name of the cluster, if any, to which the table belongs
IOT_NAME VARCHAR2(128)
DESCR Name of the index-organized table, if any, to which the overflow or mapping table entry belongs. If the IOT_TYPE column is not NULL, then this column contains the base table name.
STATUS VARCHAR2(8) = 'VALID'
DESCR If a previous DROP TABLE operation failed, indicates whether the table is unusable (UNUSABLE) or valid (VALID)
PCT_FREE NUMBER = CASE WHEN o.temporary = 'N' THEN 10 END
DESCR Minimum percentage of free space in a block; NULL for partitioned tables
PCT_USED NUMBER
DESCR Minimum percentage of used space in a block; NULL for partitioned tables
INI_TRANS NUMBER = CASE WHEN o.temporary = 'N' THEN 1 END
DESCR Initial number of transactions; NULL for partitioned tables
MAX_TRANS NUMBER = CASE WHEN o.temporary = 'N' THEN 255 END
DESCR Maximum number of transactions; NULL for partitioned tables
INITIAL_EXTENT NUMBER = CASE WHEN o.temporary = 'N' THEN coalesce(ss.initial_extent, 65536) END
DESCR Size of the initial extent (in bytes); NULL for partitioned tables
NEXT_EXTENT NUMBER = CASE WHEN o.temporary = 'N' THEN coalesce(ss.next_extent, 1048576) END
DESCR Size of secondary extents (in bytes); NULL for partitioned tables
MIN_EXTENTS NUMBER = CASE WHEN o.temporary = 'N' THEN coalesce(ss.min_extents, 1) END
DESCR Minimum number of extents allowed in the segment; NULL for partitioned tables
MAX_EXTENTS NUMBER = CASE WHEN o.temporary = 'N' THEN coalesce(ss.max_extents, 2147483645) END
DESCR Maximum number of extents allowed in the segment; NULL for partitioned tables
PCT_INCREASE NUMBER = ss.pct_increase
DESCR Percentage increase in extent size; NULL for partitioned tables
FREELISTS NUMBER = ss.freelists
DESCR Number of process freelists allocated to the segment; NULL for partitioned tables
FREELIST_GROUPS NUMBER = ss.freelist_groups
DESCR Number of freelist groups allocated to the segment; NULL for partitioned tables
LOGGING VARCHAR2(3) = CASE WHEN o.temporary = 'N' THEN coalesce((SELECT m.logging FROM brv_mviews m WHERE m.container_id = o.obj_id), (SELECT l.logging FROM brv_mview_logs l WHERE l.log_id = o.obj_id), 'YES') ELSE 'NO' END
DESCR Indicates whether or not changes to the table are logged; NULL for partitioned tables
BACKED_UP VARCHAR2(1) = 'N'
DESCR Indicates whether the table has been backed up since the last modification (Y) or not (N)
NUM_ROWS NUMBER = (SELECT num_rows FROM brv_tab_stats ts WHERE ts.obj_id = o.obj_id)
DESCR Number of rows in the table
BLOCKS NUMBER = (SELECT blocks FROM brv_tab_stats ts WHERE ts.obj_id = o.obj_id)
DESCR Number of used data blocks in the table
EMPTY_BLOCKS NUMBER = (SELECT CASE WHEN ts.last_analyzed IS NOT NULL THEN 0 END FROM brv_tab_stats ts WHERE ts.obj_id = o.obj_id)
DESCR Number of empty (never used) data blocks in the table. This value is only gathered if you use the ANALYZE statement to gather statistics.
AVG_SPACE NUMBER = (SELECT CASE WHEN ts.last_analyzed IS NOT NULL THEN 0 END FROM brv_tab_stats ts WHERE ts.obj_id = o.obj_id)
DESCR Average amount of free space, in bytes, in a data block allocated to the table. This value is only gathered if you use the ANALYZE statement to gather statistics.
CHAIN_CNT NUMBER = (SELECT CASE WHEN ts.last_analyzed IS NOT NULL THEN 0 END FROM brv_tab_stats ts WHERE ts.obj_id = o.obj_id)
DESCR Number of rows in the table that are chained from one data block to another or that have migrated to a new block, requiring a link to preserve the old rowid. This value is only gathered if you use the ANALYZE statement to gather statistics.
AVG_ROW_LEN NUMBER = (SELECT avg_row_len FROM brv_tab_stats ts WHERE ts.obj_id = o.obj_id)
DESCR Average length of a row in the table (in bytes)
AVG_SPACE_FREELIST_BLOCKS NUMBER
DESCR Average freespace of all blocks on a freelist
NUM_FREELIST_BLOCKS NUMBER
DESCR Number of blocks on the freelist
DEGREE VARCHAR2(10) = substr('          ' || coalesce((SELECT m.degree FROM brv_mviews m WHERE m.container_id = o.obj_id), (SELECT l.degree FROM brv_mview_logs l WHERE l.log_id = o.obj_id), ss.degree, '1'), -10)
DESCR Number of parallel execution processes per instance for scanning the table, or DEFAULT
INSTANCES VARCHAR2(10) = substr('          ' || coalesce(ss.instances, '1'), -10)
DESCR Number of instances across which the table is to be scanned, or DEFAULT
CACHE VARCHAR2(5) = substr('     ' || coalesce((SELECT m.cache FROM brv_mviews m WHERE m.container_id = o.obj_id), (SELECT l.cache FROM brv_mview_logs l WHERE l.log_id = o.obj_id), 'N'), -5)
DESCR Indicates whether the table is to be read into the buffer cache during full table scans (Y) or not (N)
TABLE_LOCK VARCHAR2(8) = 'ENABLED'
DESCR Indicates whether table locking is enabled (ENABLED) or disabled (DISABLED)
SAMPLE_SIZE NUMBER = (SELECT sample_size FROM brv_tab_stats ts WHERE ts.obj_id = o.obj_id)
DESCR Sample size used in analyzing the table
LAST_ANALYZED DATE = (SELECT last_analyzed FROM brv_tab_stats ts WHERE ts.obj_id = o.obj_id)
DESCR Date on which this table was most recently analyzed
PARTITIONED VARCHAR2(3) = CASE WHEN EXISTS (SELECT 1 FROM brv_part_objects po WHERE po.obj_id = o.obj_id) THEN 'YES' ELSE 'NO' END
DESCR Indicates whether the table is partitioned (YES) or not (NO)
IOT_TYPE VARCHAR2(12) = t.iot_type
DESCR If the table is an index-organized table, then IOT_TYPE is IOT, IOT_OVERFLOW, or IOT_MAPPING. If the table is not an index-organized table, then IOT_TYPE is NULL.
TEMPORARY VARCHAR2(1) = o.temporary
DESCR Indicates whether the table is temporary (Y) or not (N)
SECONDARY VARCHAR2(1) = o.secondary
DESCR Indicates whether the table is a secondary object created by the ODCIIndexCreate method of the Oracle Data Cartridge (Y) or not (N)
NESTED VARCHAR2(3) = 'NO'
DESCR Indicates whether the table is a nested table (YES) or not (NO)
BUFFER_POOL VARCHAR2(7) = CASE WHEN o.temporary = 'N' THEN coalesce(ss.buffer_pool, 'DEFAULT') END
DESCR Buffer pool to be used for table blocks: DEFAULT, KEEP, RECYCLE, or NULL
FLASH_CACHE VARCHAR2(7) = CASE WHEN o.temporary = 'N' THEN 'DEFAULT' END
DESCR Database Smart Flash Cache hint to be used for table blocks: DEFAULT, KEEP, or NONE
CELL_FLASH_CACHE VARCHAR2(7) = CASE WHEN o.temporary = 'N' THEN 'DEFAULT' END
DESCR Cell flash cache hint to be used for table blocks: DEFAULT, KEEP, or NONE
ROW_MOVEMENT VARCHAR2(8) = t.row_movement
DESCR Indicates whether partitioned row movement is enabled (ENABLED) or disabled (DISABLED)
GLOBAL_STATS VARCHAR2(3) = CASE WHEN (SELECT ts.last_analyzed FROM brv_tab_stats ts WHERE ts.obj_id = o.obj_id) IS NOT NULL THEN 'YES' ELSE 'NO' END
DESCR For partitioned tables, indicates whether statistics were collected for the table as a whole (YES) or were estimated from statistics on underlying partitions and subpartitions (NO)
USER_STATS VARCHAR2(3) = 'NO'
DESCR Indicates whether statistics were entered directly by the user (YES) or not (NO)
DURATION VARCHAR2(15) = t.duration
DESCR Indicates the duration of a temporary table: SYS$SESSION (the rows are preserved for the duration of the session), SYS$TRANSACTION (the rows are deleted after COMMIT), or NULL for a permanent table
SKIP_CORRUPT VARCHAR2(8) = 'DISABLED'
DESCR Indicates whether Oracle Database ignores blocks marked corrupt during table and index scans (ENABLED) or raises an error (DISABLED). To enable this feature, run the DBMS_REPAIR.SKIP_CORRUPT_BLOCKS procedure.
MONITORING VARCHAR2(3) = 'YES'
DESCR Indicates whether the table has the MONITORING attribute set (YES) or not (NO)
CLUSTER_OWNER VARCHAR2(128) = (SELECT k.owner FROM brv_cluster_tables ct JOIN brv_objects k ON k.obj_id = ct.cluster_id WHERE ct.table_id = o.obj_id)
DESCR Owner of the cluster, if any, to which the table belongs
DEPENDENCIES VARCHAR2(8) = 'DISABLED'
DESCR Indicates whether row-level dependency tracking is enabled (ENABLED) or disabled (DISABLED)
COMPRESSION VARCHAR2(8) = CASE WHEN o.temporary = 'N' THEN 'DISABLED' END
DESCR Indicates whether table compression is enabled (ENABLED) or disabled (DISABLED); NULL for partitioned tables
COMPRESS_FOR VARCHAR2(30)
DESCR Default compression for what kind of operations: BASIC, ADVANCED, QUERY LOW, QUERY HIGH, ARCHIVE LOW, ARCHIVE HIGH, or NULL
DROPPED VARCHAR2(3) = t.dropped
DESCR Indicates whether the table has been dropped and is in the recycle bin (YES) or not (NO); NULL for partitioned tables
READ_ONLY VARCHAR2(3) = t.read_only
DESCR Indicates whether the table is read-only (YES) or not (NO)
SEGMENT_CREATED VARCHAR2(3) = CASE WHEN o.temporary = 'N' THEN 'YES' ELSE 'NO' END
DESCR Indicates whether the table segment is created (YES), not created (NO), or not applicable (N/A)
RESULT_CACHE VARCHAR2(7) = 'DEFAULT'
DESCR Result cache mode annotation for the table: DEFAULT, FORCE, or MANUAL
CLUSTERING VARCHAR2(3) = 'NO'
DESCR Indicates whether the table has an attribute clustering clause (YES) or not (NO)
ACTIVITY_TRACKING VARCHAR2(23)
DESCR Heat map tracking status
DML_TIMESTAMP VARCHAR2(25)
DESCR Modification time, creation time, or both
HAS_IDENTITY VARCHAR2(3) = CASE WHEN EXISTS (SELECT 1 FROM brv_columns ic WHERE ic.obj_id = o.obj_id AND ic.identity_column = 'YES') THEN 'YES' ELSE 'NO' END
DESCR Indicates whether the table has an identity column (YES) or not (NO)
CONTAINER_DATA VARCHAR2(3) = 'NO'
DESCR Indicates whether the table contains container-specific data (YES) or not (NO)
INMEMORY VARCHAR2(8) = CASE WHEN o.temporary = 'N' THEN 'DISABLED' END
DESCR Indicates whether the In-Memory Column Store (IM column store) is enabled (ENABLED) or disabled (DISABLED) for the table
INMEMORY_PRIORITY VARCHAR2(8)
DESCR Indicates the priority for In-Memory Column Store (IM column store) population: LOW, MEDIUM, HIGH, CRITICAL, NONE, or NULL
INMEMORY_DISTRIBUTE VARCHAR2(15)
DESCR Indicates how the IM column store is distributed in an Oracle Real Application Clusters (Oracle RAC) environment: AUTO, BY ROWID RANGE, BY PARTITION, or BY SUBPARTITION
INMEMORY_COMPRESSION VARCHAR2(17)
DESCR Indicates the compression level for the IM column store: NO MEMCOMPRESS, FOR DML, FOR QUERY [ LOW | HIGH ], FOR CAPACITY [ LOW | HIGH ], AUTO, or NULL
INMEMORY_DUPLICATE VARCHAR2(13)
DESCR Indicates the duplicate setting for the IM column store in an Oracle RAC environment: NO DUPLICATE, DUPLICATE, or DUPLICATE ALL
DEFAULT_COLLATION VARCHAR2(100) = 'USING_NLS_COMP'
DESCR Default collation for the table
DUPLICATED VARCHAR2(1) = 'N'
DESCR Indicates whether this table is duplicated on this shard (Y) or not (N)
SHARDED VARCHAR2(1) = 'N'
DESCR Indicates whether this table is sharded (Y) or not (N)
EXTERNAL VARCHAR2(3) = CASE WHEN EXISTS (SELECT 1 FROM brv_external_tables x WHERE x.obj_id = o.obj_id) THEN 'YES' ELSE 'NO' END
DESCR Indicates whether the table is an external table (YES) or not (NO)
HYBRID VARCHAR2(3) = 'NO'
DESCR Indicates whether the table is a hybrid partitioned table (YES) or not (NO)
CELLMEMORY VARCHAR2(24)
DESCR The value for columnar compression in the storage cell flash cache: DISABLED, NO MEMCOMPRESS, MEMCOMPRESS FOR QUERY, or MEMCOMPRESS FOR CAPACITY
CONTAINERS_DEFAULT VARCHAR2(3) = 'NO'
DESCR Indicates whether the table is enabled for CONTAINERS() by default (YES) or not (NO)
CONTAINER_MAP VARCHAR2(3) = 'NO'
DESCR Indicates whether the table is enabled for use with the container_map database property (YES) or not (NO)
EXTENDED_DATA_LINK VARCHAR2(3) = 'NO'
DESCR Indicates whether the table is enabled for fetching an extended data link from the root (YES) or not (NO)
EXTENDED_DATA_LINK_MAP VARCHAR2(3) = 'NO'
DESCR For internal use only
INMEMORY_SERVICE VARCHAR2(12)
DESCR Indicates how the IM column store is populated on various instances: DEFAULT, NONE, ALL, or USER_DEFINED
INMEMORY_SERVICE_NAME VARCHAR2(1000)
DESCR Indicates the service name for the service on which the IM column store should be populated
CONTAINER_MAP_OBJECT VARCHAR2(3) = 'NO'
DESCR Indicates whether the table is used as the value of the container_map database property (YES) or not (NO)
MEMOPTIMIZE_READ VARCHAR2(8) = 'DISABLED'
DESCR Indicates whether the table is enabled for Fast Key Based Access (ENABLED) or not (DISABLED)
MEMOPTIMIZE_WRITE VARCHAR2(8) = 'DISABLED'
DESCR Indicates whether the table is enabled for fast ingest (ENABLED) or not (DISABLED)
HAS_SENSITIVE_COLUMN VARCHAR2(3) = 'NO'
DESCR Indicates whether the table has one or more sensitive columns (YES) or not (NO)
ADMIT_NULL VARCHAR2(3) = 'NO'
DESCR Indicates whether the table admits null tenant column values (YES) or not (NO)
DATA_LINK_DML_ENABLED VARCHAR2(3) = 'NO'
DESCR Indicates whether DML is enabled for the data link table (YES) or not (NO)
LOGICAL_REPLICATION VARCHAR2(8) = 'ENABLED'
DESCR Indicates whether logical replication is enabled for the table (ENABLED) or disabled (DISABLED)

VIEW TAB_COLUMNS ADU OWNER
COMMENT Columns of user's tables, views and clusters
FROM brv_objects o LEFT JOIN brv_columns rx ON rx.rowid = (SELECT x.rowid FROM brv_columns x WHERE x.obj_id = o.obj_id AND (x.invisible = 'YES' OR x.visible_order IS NOT NULL) LIMIT 1) CROSS JOIN brv_columns c ON c.obj_id = o.obj_id
WHERE o.object_type IN ('TABLE', 'VIEW', 'MATERIALIZED VIEW', 'CLUSTER') AND c.hidden_column = 'NO' AND c.unused = 'NO'
OWN o.owner
OBJ o.obj_id
OWNER VARCHAR2(128) NN = o.owner
TABLE_NAME VARCHAR2(128) NN = o.object_name
COLUMN_NAME VARCHAR2(128) NN = c.column_name
DATA_TYPE VARCHAR2(128) = c.data_type
DATA_TYPE_MOD VARCHAR2(3)
DATA_TYPE_OWNER VARCHAR2(128) = CASE WHEN c.ora_type LIKE '%,%;%;%' THEN substr(c.ora_type, instr(c.ora_type, ';') + 1, instr(substr(c.ora_type, instr(c.ora_type, ';') + 1), ';') - 1) END
DATA_LENGTH NUMBER NN = c.data_length
DATA_PRECISION NUMBER = c.data_precision
DATA_SCALE NUMBER = c.data_scale
NULLABLE VARCHAR2(1) = c.nullable
COLUMN_ID NUMBER = CASE WHEN c.invisible = 'YES' OR c.hidden_column = 'YES' THEN NULL WHEN rx.rowid IS NULL THEN c.column_id ELSE (SELECT count(*) FROM brv_columns x WHERE x.obj_id = c.obj_id AND x.hidden_column = 'NO' AND x.invisible = 'NO' AND x.unused = 'NO' AND coalesce(x.visible_order, x.column_id) <= coalesce(c.visible_order, c.column_id)) END
DEFAULT_LENGTH NUMBER = length(c.data_default)
DATA_DEFAULT LONG = c.data_default
NUM_DISTINCT NUMBER = (SELECT num_distinct FROM brv_col_stats cs WHERE cs.obj_id = o.obj_id AND cs.column_name = c.column_name)
LOW_VALUE RAW(1000) = (SELECT low_value FROM brv_col_stats cs WHERE cs.obj_id = o.obj_id AND cs.column_name = c.column_name)
HIGH_VALUE RAW(1000) = (SELECT high_value FROM brv_col_stats cs WHERE cs.obj_id = o.obj_id AND cs.column_name = c.column_name)
DENSITY NUMBER = (SELECT density FROM brv_col_stats cs WHERE cs.obj_id = o.obj_id AND cs.column_name = c.column_name)
NUM_NULLS NUMBER = (SELECT num_nulls FROM brv_col_stats cs WHERE cs.obj_id = o.obj_id AND cs.column_name = c.column_name)
NUM_BUCKETS NUMBER = (SELECT CASE WHEN cs.last_analyzed IS NOT NULL THEN 1 END FROM brv_col_stats cs WHERE cs.obj_id = o.obj_id AND cs.column_name = c.column_name)
LAST_ANALYZED DATE = (SELECT last_analyzed FROM brv_col_stats cs WHERE cs.obj_id = o.obj_id AND cs.column_name = c.column_name)
SAMPLE_SIZE NUMBER = (SELECT sample_size FROM brv_col_stats cs WHERE cs.obj_id = o.obj_id AND cs.column_name = c.column_name)
CHARACTER_SET_NAME VARCHAR2(44) = CASE WHEN c.data_type IN ('NVARCHAR2', 'NCHAR', 'NCLOB') THEN 'NCHAR_CS' WHEN c.data_type IN ('VARCHAR2', 'CHAR', 'CLOB', 'LONG') THEN 'CHAR_CS' END
CHAR_COL_DECL_LENGTH NUMBER = CASE WHEN c.char_used IS NOT NULL THEN c.data_length END
GLOBAL_STATS VARCHAR2(3) = 'NO'
USER_STATS VARCHAR2(3) = 'NO'
AVG_COL_LEN NUMBER = (SELECT avg_col_len FROM brv_col_stats cs WHERE cs.obj_id = o.obj_id AND cs.column_name = c.column_name)
CHAR_LENGTH NUMBER = c.char_length
CHAR_USED VARCHAR2(1) = c.char_used
V80_FMT_IMAGE VARCHAR2(3) = 'NO'
DATA_UPGRADED VARCHAR2(3) = 'YES'
HISTOGRAM VARCHAR2(15) = 'NONE'
DEFAULT_ON_NULL VARCHAR2(3) = CASE WHEN c.identity_generation = 'BY DEFAULT ON NULL' THEN 'YES' ELSE 'NO' END
IDENTITY_COLUMN VARCHAR2(3) = c.identity_column
EVALUATION_EDITION VARCHAR2(128)
UNUSABLE_BEFORE VARCHAR2(128)
UNUSABLE_BEGINNING VARCHAR2(128)
COLLATION VARCHAR2(100) = CASE WHEN c.char_used IS NULL THEN NULL WHEN c.ora_type LIKE '%,%,%,%,%,%,%,%,%' THEN substr(c.ora_type, length(rtrim(c.ora_type, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ_')) + 1) WHEN c.ora_type LIKE '%,%,%,%,%,%,%,1' THEN 'BINARY_CI' WHEN c.ora_type LIKE '%,%,%,%,%,%,%,2' THEN 'BINARY_AI' ELSE 'USING_NLS_COMP' END

VIEW TAB_COLS ADU OWNER
COMMENT Columns of user's tables, views and clusters, hidden columns included
FROM brv_objects o LEFT JOIN brv_columns rx ON rx.rowid = (SELECT x.rowid FROM brv_columns x WHERE x.obj_id = o.obj_id AND (x.invisible = 'YES' OR x.visible_order IS NOT NULL) LIMIT 1) CROSS JOIN brv_columns c ON c.obj_id = o.obj_id
WHERE o.object_type IN ('TABLE', 'VIEW', 'MATERIALIZED VIEW', 'CLUSTER')
OWN o.owner
OBJ o.obj_id
OWNER VARCHAR2(128) NN = o.owner
TABLE_NAME VARCHAR2(128) NN = o.object_name
COLUMN_NAME VARCHAR2(128) NN = c.column_name
DATA_TYPE VARCHAR2(128) = c.data_type
DATA_TYPE_MOD VARCHAR2(3)
DATA_TYPE_OWNER VARCHAR2(128) = CASE WHEN c.ora_type LIKE '%,%;%;%' THEN substr(c.ora_type, instr(c.ora_type, ';') + 1, instr(substr(c.ora_type, instr(c.ora_type, ';') + 1), ';') - 1) END
DATA_LENGTH NUMBER NN = c.data_length
DATA_PRECISION NUMBER = c.data_precision
DATA_SCALE NUMBER = c.data_scale
NULLABLE VARCHAR2(1) = c.nullable
COLUMN_ID NUMBER = CASE WHEN c.invisible = 'YES' OR c.hidden_column = 'YES' THEN NULL WHEN rx.rowid IS NULL THEN c.column_id ELSE (SELECT count(*) FROM brv_columns x WHERE x.obj_id = c.obj_id AND x.hidden_column = 'NO' AND x.invisible = 'NO' AND x.unused = 'NO' AND coalesce(x.visible_order, x.column_id) <= coalesce(c.visible_order, c.column_id)) END
DEFAULT_LENGTH NUMBER = length(c.data_default)
DATA_DEFAULT LONG = c.data_default
NUM_DISTINCT NUMBER = (SELECT num_distinct FROM brv_col_stats cs WHERE cs.obj_id = o.obj_id AND cs.column_name = c.column_name)
LOW_VALUE RAW(1000) = (SELECT low_value FROM brv_col_stats cs WHERE cs.obj_id = o.obj_id AND cs.column_name = c.column_name)
HIGH_VALUE RAW(1000) = (SELECT high_value FROM brv_col_stats cs WHERE cs.obj_id = o.obj_id AND cs.column_name = c.column_name)
DENSITY NUMBER = (SELECT density FROM brv_col_stats cs WHERE cs.obj_id = o.obj_id AND cs.column_name = c.column_name)
NUM_NULLS NUMBER = (SELECT num_nulls FROM brv_col_stats cs WHERE cs.obj_id = o.obj_id AND cs.column_name = c.column_name)
NUM_BUCKETS NUMBER = (SELECT CASE WHEN cs.last_analyzed IS NOT NULL THEN 1 END FROM brv_col_stats cs WHERE cs.obj_id = o.obj_id AND cs.column_name = c.column_name)
LAST_ANALYZED DATE = (SELECT last_analyzed FROM brv_col_stats cs WHERE cs.obj_id = o.obj_id AND cs.column_name = c.column_name)
SAMPLE_SIZE NUMBER = (SELECT sample_size FROM brv_col_stats cs WHERE cs.obj_id = o.obj_id AND cs.column_name = c.column_name)
CHARACTER_SET_NAME VARCHAR2(44) = CASE WHEN c.data_type IN ('NVARCHAR2', 'NCHAR', 'NCLOB') THEN 'NCHAR_CS' WHEN c.data_type IN ('VARCHAR2', 'CHAR', 'CLOB', 'LONG') THEN 'CHAR_CS' END
CHAR_COL_DECL_LENGTH NUMBER = CASE WHEN c.char_used IS NOT NULL THEN c.data_length END
GLOBAL_STATS VARCHAR2(3) = 'NO'
USER_STATS VARCHAR2(3) = 'NO'
AVG_COL_LEN NUMBER = (SELECT avg_col_len FROM brv_col_stats cs WHERE cs.obj_id = o.obj_id AND cs.column_name = c.column_name)
CHAR_LENGTH NUMBER = c.char_length
CHAR_USED VARCHAR2(1) = c.char_used
V80_FMT_IMAGE VARCHAR2(3) = 'NO'
DATA_UPGRADED VARCHAR2(3) = 'YES'
HIDDEN_COLUMN VARCHAR2(3) = CASE WHEN c.invisible = 'YES' THEN 'YES' ELSE c.hidden_column END
VIRTUAL_COLUMN VARCHAR2(3) = c.virtual_column
SEGMENT_COLUMN_ID NUMBER = CASE WHEN c.virtual_column = 'NO' THEN c.column_id END
INTERNAL_COLUMN_ID NUMBER NN = c.column_id
HISTOGRAM VARCHAR2(15) = 'NONE'
QUALIFIED_COL_NAME VARCHAR2(4000) = c.column_name
USER_GENERATED VARCHAR2(3) = CASE WHEN c.hidden_column = 'NO' THEN 'YES' ELSE 'NO' END
DEFAULT_ON_NULL VARCHAR2(3) = CASE WHEN c.identity_generation = 'BY DEFAULT ON NULL' THEN 'YES' ELSE 'NO' END
IDENTITY_COLUMN VARCHAR2(3) = c.identity_column
EVALUATION_EDITION VARCHAR2(128)
UNUSABLE_BEFORE VARCHAR2(128)
UNUSABLE_BEGINNING VARCHAR2(128)
COLLATION VARCHAR2(100) = CASE WHEN c.char_used IS NULL THEN NULL WHEN c.ora_type LIKE '%,%,%,%,%,%,%,%,%' THEN substr(c.ora_type, length(rtrim(c.ora_type, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ_')) + 1) WHEN c.ora_type LIKE '%,%,%,%,%,%,%,1' THEN 'BINARY_CI' WHEN c.ora_type LIKE '%,%,%,%,%,%,%,2' THEN 'BINARY_AI' ELSE 'USING_NLS_COMP' END
COLLATED_COLUMN_ID NUMBER

VIEW TAB_IDENTITY_COLS ADU OWNER
COMMENT Describes all table identity columns
FROM brv_objects o JOIN brv_columns c ON c.obj_id = o.obj_id JOIN brv_objects so ON so.obj_id = c.identity_seq JOIN brv_sequences s ON s.obj_id = c.identity_seq
WHERE o.object_type = 'TABLE' AND c.identity_column = 'YES'
OWN o.owner
OBJ o.obj_id
OWNER VARCHAR2(128) NN = o.owner
DESCR Owner of the table
TABLE_NAME VARCHAR2(128) NN = o.object_name
DESCR Name of the table
COLUMN_NAME VARCHAR2(128) NN = c.column_name
DESCR Name of the identity column
GENERATION_TYPE VARCHAR2(10) = CASE WHEN c.identity_generation = 'ALWAYS' THEN 'ALWAYS' ELSE 'BY DEFAULT' END
DESCR Generation type of the identity column. Possible values are ALWAYS or BY DEFAULT.
SEQUENCE_NAME VARCHAR2(128) NN = so.object_name
DESCR Name of the sequence associated with the identity column
IDENTITY_OPTIONS VARCHAR2(298) = 'START WITH: ' || coalesce(s.start_with, CASE WHEN s.increment_by > 0 THEN s.min_value ELSE s.max_value END) || ', INCREMENT BY: ' || s.increment_by || ', MAX_VALUE: ' || s.max_value || ', MIN_VALUE: ' || s.min_value || ', CYCLE_FLAG: ' || s.cycle_flag || ', CACHE_SIZE: ' || s.cache_size || ', ORDER_FLAG: ' || s.order_flag || ', SCALE_FLAG: N, EXTEND_FLAG: N, SESSION_FLAG: N, KEEP_VALUE: N'
DESCR Options for the identity column sequence generator

VIEW TAB_COL_STATISTICS ADU OWNER
COMMENT Columns of user's tables, views and clusters
FROM brv_objects o JOIN brv_columns c ON c.obj_id = o.obj_id JOIN brv_col_stats cs ON cs.obj_id = c.obj_id AND cs.column_name = c.column_name
WHERE o.object_type IN ('TABLE', 'MATERIALIZED VIEW', 'CLUSTER') AND c.unused = 'NO'
OWN o.owner
OBJ o.obj_id
OWNER VARCHAR2(128) = o.owner
DESCR Owner of the table
TABLE_NAME VARCHAR2(128) = o.object_name
DESCR Name of the table
COLUMN_NAME VARCHAR2(128) = c.column_name
DESCR Column name
NUM_DISTINCT NUMBER = cs.num_distinct
DESCR Number of distinct values in the column
LOW_VALUE RAW(1000) = cs.low_value
DESCR Low value in the column
HIGH_VALUE RAW(1000) = cs.high_value
DESCR High value in the column
DENSITY NUMBER = cs.density
DESCR If a histogram is not available on COLUMN_NAME, then the value of this column is 1/NUM_DISTINCT
NUM_NULLS NUMBER = cs.num_nulls
DESCR Number of NULLs in the column
NUM_BUCKETS NUMBER = CASE WHEN cs.last_analyzed IS NOT NULL THEN 1 END
DESCR Number of buckets in histogram for the column
LAST_ANALYZED DATE = cs.last_analyzed
DESCR Date on which this column was most recently analyzed
SAMPLE_SIZE NUMBER = cs.sample_size
DESCR Sample size used in analyzing this column
GLOBAL_STATS VARCHAR2(3) = 'YES'
DESCR GLOBAL_STATS will be YES if statistics are gathered or incrementally maintained, otherwise it will be NO
USER_STATS VARCHAR2(3) = 'NO'
DESCR Indicates whether statistics were entered directly by the user (YES) or not (NO)
NOTES VARCHAR2(41)
DESCR Describes some additional properties of the statistics
AVG_COL_LEN NUMBER = cs.avg_col_len
DESCR Average length of the column (in bytes)
HISTOGRAM VARCHAR2(15) = 'NONE'
DESCR Indicates existence/type of histogram
SCOPE VARCHAR2(7) = 'SHARED'
DESCR SHARED for statistics gathered on any table other than a global temporary table

VIEW STAT_EXTENSIONS ADU OWNER
COMMENT Optimizer statistics extensions
FROM brv_objects o JOIN brv_columns c ON c.obj_id = o.obj_id
WHERE o.object_type = 'TABLE' AND c.hidden_column = 'YES' AND c.virtual_column = 'YES' AND substr(c.column_name, 1, 7) = 'SYS_STU'
OWN o.owner
OBJ o.obj_id
OWNER VARCHAR2(128) NN = o.owner
DESCR Owner of the extension
TABLE_NAME VARCHAR2(128) NN = o.object_name
DESCR Name of the table to which the extension belongs
EXTENSION_NAME VARCHAR2(128) NN = c.column_name
DESCR Name of the statistics extension
EXTENSION CLOB = CASE WHEN substr(c.data_default, 1, 21) = 'SYS_OP_COMBINED_HASH(' THEN substr(c.data_default, 21) ELSE '(' || c.data_default || ')' END
DESCR Extension (the expression or column group)
CREATOR VARCHAR2(6) = 'USER'
DESCR Creator of the extension: USER (user-created extension) or SYSTEM (system-created extension)
DROPPABLE VARCHAR2(3) = 'YES'
DESCR Indicates whether the extension is droppable using DBMS_STATS.DROP_EXTENDED_STATS (YES) or not (NO)

VIEW TAB_COMMENTS ADU OWNER
COMMENT Comments on tables and views accessible to the user
FROM brv_objects o LEFT JOIN brv_comments m ON m.obj_id = o.obj_id AND m.column_name = ''
WHERE o.object_type IN ('TABLE', 'VIEW')
OWN o.owner
OBJ o.obj_id
OWNER VARCHAR2(128) NN = o.owner
TABLE_NAME VARCHAR2(128) NN = o.object_name
TABLE_TYPE VARCHAR2(11) = o.object_type
COMMENTS VARCHAR2(4000) = m.comments
ORIGIN_CON_ID NUMBER = 0

VIEW COL_COMMENTS ADU OWNER
COMMENT Comments on columns of accessible tables and views
FROM brv_objects o JOIN brv_columns c ON c.obj_id = o.obj_id LEFT JOIN brv_comments m ON m.obj_id = c.obj_id AND m.column_name = c.column_name
WHERE o.object_type IN ('TABLE', 'VIEW', 'MATERIALIZED VIEW') AND c.hidden_column = 'NO'
OWN o.owner
OBJ o.obj_id
OWNER VARCHAR2(128) NN = o.owner
TABLE_NAME VARCHAR2(128) NN = o.object_name
COLUMN_NAME VARCHAR2(128) NN = c.column_name
COMMENTS VARCHAR2(4000) = m.comments
ORIGIN_CON_ID NUMBER = 0

VIEW CONSTRAINTS ADU -
COMMENT Constraint definitions on accessible tables
FROM brv_constraints k JOIN brv_objects t ON t.obj_id = k.obj_id LEFT JOIN brv_constraints r ON r.con_id = k.r_con_id LEFT JOIN brv_objects ix ON ix.obj_id = k.index_obj_id
OWN t.owner
OBJ t.obj_id
OWNER VARCHAR2(128) NN = t.owner
CONSTRAINT_NAME VARCHAR2(128) NN = k.constraint_name
CONSTRAINT_TYPE VARCHAR2(1) = +k.constraint_type
TABLE_NAME VARCHAR2(128) NN = t.object_name
SEARCH_CONDITION LONG = k.search_condition
SEARCH_CONDITION_VC VARCHAR2(4000) = substr(k.search_condition, 1, 4000)
R_OWNER VARCHAR2(128) = r.owner
R_CONSTRAINT_NAME VARCHAR2(128) = r.constraint_name
DELETE_RULE VARCHAR2(9) = CASE WHEN k.constraint_type = 'R' THEN coalesce(k.delete_rule, 'NO ACTION') END
STATUS VARCHAR2(8) = k.status
DEFERRABLE VARCHAR2(14) = k."deferrable"
DEFERRED VARCHAR2(9) = k."deferred"
VALIDATED VARCHAR2(13) = k.validated
GENERATED VARCHAR2(14) = k.generated
BAD VARCHAR2(3)
RELY VARCHAR2(4) = k.rely
LAST_CHANGE DATE = k.last_change
INDEX_OWNER VARCHAR2(128) = CASE WHEN k.constraint_type IN ('P', 'U') AND t.object_type <> 'VIEW' THEN coalesce(ix.owner, k.owner) END
INDEX_NAME VARCHAR2(128) = CASE WHEN k.constraint_type IN ('P', 'U') AND t.object_type <> 'VIEW' THEN coalesce(ix.object_name, k.constraint_name) END
INVALID VARCHAR2(7)
VIEW_RELATED VARCHAR2(14)
ORIGIN_CON_ID NUMBER = 0

VIEW CONS_COLUMNS ADU -
COMMENT Information about accessible columns in constraint definitions
FROM brv_cons_columns cc JOIN brv_constraints k ON k.con_id = cc.con_id JOIN brv_objects t ON t.obj_id = k.obj_id
OWN t.owner
OBJ t.obj_id
OWNER VARCHAR2(128) NN = t.owner
CONSTRAINT_NAME VARCHAR2(128) NN = k.constraint_name
TABLE_NAME VARCHAR2(128) NN = t.object_name
COLUMN_NAME VARCHAR2(4000) = cc.column_name
POSITION NUMBER = CASE WHEN k.constraint_type IN ('P', 'U', 'R') THEN cc.position END

VIEW INDEXES ADU OWNER
COMMENT Descriptions of indexes on tables accessible to the user
FROM brv_dict_indexes x LEFT JOIN brv_seg_storage ss ON ss.obj_id = x.obj_id
OWN x.owner
ALLW brv_visible(x.owner, x.table_obj_id, 0) OR x.table_owner = brv_user()
OBJ x.table_obj_id
OWNER VARCHAR2(128) NN = x.owner
INDEX_NAME VARCHAR2(128) NN = x.index_name
INDEX_TYPE VARCHAR2(27) = x.index_type
TABLE_OWNER VARCHAR2(128) NN = x.table_owner
TABLE_NAME VARCHAR2(128) NN = x.table_name
TABLE_TYPE VARCHAR2(11) = x.table_type
UNIQUENESS VARCHAR2(9) = x.uniqueness
COMPRESSION VARCHAR2(13) = CASE WHEN x.compress_prefix IS NULL THEN 'DISABLED' ELSE 'ENABLED' END
PREFIX_LENGTH NUMBER = x.compress_prefix
TABLESPACE_NAME VARCHAR2(30) = CASE WHEN x.temporary = 'Y' THEN NULL ELSE coalesce(x.tablespace_name, CASE WHEN x.owner IN ('SYS', 'SYSTEM') THEN 'SYSTEM' END, (SELECT u.default_tablespace FROM brv_users u WHERE u.name = x.owner), 'USERS') END
INI_TRANS NUMBER = 2
MAX_TRANS NUMBER = 255
INITIAL_EXTENT NUMBER = coalesce(ss.initial_extent, 65536)
NEXT_EXTENT NUMBER = coalesce(ss.next_extent, 1048576)
MIN_EXTENTS NUMBER = coalesce(ss.min_extents, 1)
MAX_EXTENTS NUMBER = coalesce(ss.max_extents, 2147483645)
PCT_INCREASE NUMBER = ss.pct_increase
PCT_THRESHOLD NUMBER = x.pct_threshold
INCLUDE_COLUMN NUMBER
FREELISTS NUMBER = ss.freelists
FREELIST_GROUPS NUMBER = ss.freelist_groups
PCT_FREE NUMBER = 10
LOGGING VARCHAR2(3) = 'YES'
BLEVEL NUMBER = (SELECT blevel FROM brv_ind_stats xs WHERE xs.table_obj_id = x.table_obj_id AND xs.index_name = x.index_name)
LEAF_BLOCKS NUMBER = (SELECT leaf_blocks FROM brv_ind_stats xs WHERE xs.table_obj_id = x.table_obj_id AND xs.index_name = x.index_name)
DISTINCT_KEYS NUMBER = (SELECT distinct_keys FROM brv_ind_stats xs WHERE xs.table_obj_id = x.table_obj_id AND xs.index_name = x.index_name)
AVG_LEAF_BLOCKS_PER_KEY NUMBER = (SELECT avg_leaf_blocks_per_key FROM brv_ind_stats xs WHERE xs.table_obj_id = x.table_obj_id AND xs.index_name = x.index_name)
AVG_DATA_BLOCKS_PER_KEY NUMBER = (SELECT avg_data_blocks_per_key FROM brv_ind_stats xs WHERE xs.table_obj_id = x.table_obj_id AND xs.index_name = x.index_name)
CLUSTERING_FACTOR NUMBER = (SELECT clustering_factor FROM brv_ind_stats xs WHERE xs.table_obj_id = x.table_obj_id AND xs.index_name = x.index_name)
STATUS VARCHAR2(8) = x.status
NUM_ROWS NUMBER = (SELECT num_rows FROM brv_ind_stats xs WHERE xs.table_obj_id = x.table_obj_id AND xs.index_name = x.index_name)
SAMPLE_SIZE NUMBER = (SELECT sample_size FROM brv_ind_stats xs WHERE xs.table_obj_id = x.table_obj_id AND xs.index_name = x.index_name)
LAST_ANALYZED DATE = (SELECT last_analyzed FROM brv_ind_stats xs WHERE xs.table_obj_id = x.table_obj_id AND xs.index_name = x.index_name)
DEGREE VARCHAR2(40) = coalesce(ss.degree, '1')
INSTANCES VARCHAR2(40) = coalesce(ss.instances, '1')
PARTITIONED VARCHAR2(3) = CASE WHEN EXISTS (SELECT 1 FROM brv_part_objects po WHERE po.obj_id = x.obj_id) THEN 'YES' ELSE 'NO' END
TEMPORARY VARCHAR2(1) = x.temporary
GENERATED VARCHAR2(1) = x.generated
SECONDARY VARCHAR2(1) = 'N'
BUFFER_POOL VARCHAR2(7) = coalesce(ss.buffer_pool, 'DEFAULT')
FLASH_CACHE VARCHAR2(7) = 'DEFAULT'
CELL_FLASH_CACHE VARCHAR2(7) = 'DEFAULT'
USER_STATS VARCHAR2(3) = 'NO'
DURATION VARCHAR2(15)
PCT_DIRECT_ACCESS NUMBER
ITYP_OWNER VARCHAR2(128) = CASE WHEN x.index_type = 'DOMAIN' THEN (SELECT d.ityp_owner FROM brv_domain_indexes d WHERE d.obj_id = x.obj_id) END
ITYP_NAME VARCHAR2(128) = CASE WHEN x.index_type = 'DOMAIN' THEN (SELECT d.ityp_name FROM brv_domain_indexes d WHERE d.obj_id = x.obj_id) END
PARAMETERS VARCHAR2(1000) = CASE WHEN x.index_type = 'DOMAIN' THEN (SELECT d.parameters FROM brv_domain_indexes d WHERE d.obj_id = x.obj_id) END
GLOBAL_STATS VARCHAR2(3) = 'NO'
DOMIDX_STATUS VARCHAR2(12) = CASE WHEN x.index_type = 'DOMAIN' THEN CASE WHEN EXISTS (SELECT 1 FROM brv_domain_indexes d JOIN brv_objects it ON it.owner = d.ityp_owner AND it.object_name = d.ityp_name AND it.object_type = 'INDEXTYPE' WHERE d.obj_id = x.obj_id) THEN 'VALID' ELSE 'IDXTYP_INVLD' END END
DOMIDX_OPSTATUS VARCHAR2(6) = CASE WHEN x.index_type = 'DOMAIN' THEN 'VALID' END
FUNCIDX_STATUS VARCHAR2(8) = CASE WHEN x.index_type LIKE 'FUNCTION-BASED%' THEN 'ENABLED' END
JOIN_INDEX VARCHAR2(3) = 'NO'
IOT_REDUNDANT_PKEY_ELIM VARCHAR2(3) = 'NO'
DROPPED VARCHAR2(3) = 'NO'
VISIBILITY VARCHAR2(9) = CASE WHEN EXISTS (SELECT 1 FROM brv_invisible_indexes iv WHERE iv.obj_id = x.obj_id) THEN 'INVISIBLE' ELSE 'VISIBLE' END
DOMIDX_MANAGEMENT VARCHAR2(14)
SEGMENT_CREATED VARCHAR2(3) = 'YES'
ORPHANED_ENTRIES VARCHAR2(3) = 'NO'
INDEXING VARCHAR2(7) = 'FULL'
AUTO VARCHAR2(3) = 'NO'
CONSTRAINT_INDEX VARCHAR2(3) = x.constraint_index

VIEW IND_COLUMNS ADU INDEX_OWNER
COMMENT Columns comprising indexes on accessible tables
FROM brv_dict_ind_columns x
OWN x.index_owner
ALLW brv_visible(x.index_owner, x.table_obj_id, 0) OR x.table_owner = brv_user()
OBJ x.table_obj_id
INDEX_OWNER VARCHAR2(128) NN = x.index_owner
INDEX_NAME VARCHAR2(128) NN = x.index_name
TABLE_OWNER VARCHAR2(128) NN = x.table_owner
TABLE_NAME VARCHAR2(128) NN = x.table_name
COLUMN_NAME VARCHAR2(4000) = x.column_name
COLUMN_POSITION NUMBER NN = x.column_position
COLUMN_LENGTH NUMBER NN = coalesce(x.data_length, 4000)
CHAR_LENGTH NUMBER = coalesce(x.char_length, 0)
DESCEND VARCHAR2(4) = x.descend
COLLATED_COLUMN_ID NUMBER

VIEW IND_EXPRESSIONS ADU INDEX_OWNER
COMMENT Functional index expressions on accessible tables
FROM brv_dict_ind_columns x
WHERE x.column_expression IS NOT NULL
OWN x.index_owner
OBJ x.table_obj_id
INDEX_OWNER VARCHAR2(128) NN = x.index_owner
INDEX_NAME VARCHAR2(128) NN = x.index_name
TABLE_OWNER VARCHAR2(128) NN = x.table_owner
TABLE_NAME VARCHAR2(128) NN = x.table_name
COLUMN_EXPRESSION LONG = x.column_expression
COLUMN_POSITION NUMBER NN = x.column_position

VIEW LOBS ADU OWNER
COMMENT Description of LOBs contained in tables accessible to the user
FROM brv_objects o JOIN brv_columns c ON c.obj_id = o.obj_id LEFT JOIN brv_lob_storage ls ON ls.obj_id = o.obj_id AND ls.column_name = c.column_name
WHERE o.object_type = 'TABLE' AND c.data_type IN ('CLOB', 'NCLOB', 'BLOB')
OWN o.owner
OBJ o.obj_id
OWNER VARCHAR2(128) = o.owner
TABLE_NAME VARCHAR2(128) = o.object_name
COLUMN_NAME VARCHAR2(4000) = c.column_name
SEGMENT_NAME VARCHAR2(128) = coalesce(ls.segment_name, 'SYS_LOB' || printf('%010d', o.obj_id) || 'C' || printf('%05d', c.column_id) || '$$')
TABLESPACE_NAME VARCHAR2(30) = coalesce(ls.tablespace_name, CASE WHEN o.owner IN ('SYS', 'SYSTEM') THEN 'SYSTEM' ELSE 'USERS' END)
INDEX_NAME VARCHAR2(128) = 'SYS_IL' || printf('%010d', o.obj_id) || 'C' || printf('%05d', c.column_id) || '$$'
CHUNK NUMBER = 8192
PCTVERSION NUMBER
RETENTION NUMBER
FREEPOOLS NUMBER
CACHE VARCHAR2(10) = 'NO'
LOGGING VARCHAR2(7) = 'YES'
ENCRYPT VARCHAR2(4) = 'NO'
COMPRESSION VARCHAR2(6) = 'NO'
DEDUPLICATION VARCHAR2(15) = 'NO'
IN_ROW VARCHAR2(3) = 'YES'
FORMAT VARCHAR2(15) = 'ENDIAN NEUTRAL'
PARTITIONED VARCHAR2(3) = 'NO'
SECUREFILE VARCHAR2(3) = coalesce(ls.securefile, 'YES')
SEGMENT_CREATED VARCHAR2(3) = 'YES'
RETENTION_TYPE VARCHAR2(7) = 'DEFAULT'
RETENTION_VALUE NUMBER

VIEW TAB_PRIVS ADU -
COMMENT Grants on objects
ALLCOMMENT Grants on objects for which the user is the grantor, grantee, owner, or an enabled role or PUBLIC is the grantee
FROM brv_tab_privs p JOIN brv_objects o ON o.obj_id = p.obj_id
WHERE p.column_name IS NULL
USERW p.grantee = brv_user() OR p.grantor = brv_user() OR o.owner = brv_user()
ALLALSO p.grantee IN (SELECT role FROM brv_dict_roles)
ALLCOLS GRANTOR GRANTEE TABLE_SCHEMA=OWNER TABLE_NAME PRIVILEGE GRANTABLE HIERARCHY COMMON TYPE INHERITED
GRANTEE VARCHAR2(128) = p.grantee
OWNER VARCHAR2(128) = o.owner
TABLE_NAME VARCHAR2(128) = o.object_name
GRANTOR VARCHAR2(128) = p.grantor
PRIVILEGE VARCHAR2(40) = p.privilege
GRANTABLE VARCHAR2(3) = p.grantable
HIERARCHY VARCHAR2(3) = p.hierarchy
COMMON VARCHAR2(3) = 'NO'
TYPE VARCHAR2(24) = o.object_type
INHERITED VARCHAR2(3) = 'NO'

VIEW COL_PRIVS ADU -
COMMENT Grants on columns
ALLCOMMENT Grants on columns for which the user is the grantor, grantee, owner, or an enabled role or PUBLIC is the grantee
FROM brv_tab_privs p JOIN brv_objects o ON o.obj_id = p.obj_id
WHERE p.column_name IS NOT NULL
USERW p.grantee = brv_user() OR p.grantor = brv_user() OR o.owner = brv_user()
ALLALSO p.grantee IN (SELECT role FROM brv_dict_roles)
ALLCOLS GRANTOR GRANTEE TABLE_SCHEMA=OWNER TABLE_NAME COLUMN_NAME PRIVILEGE GRANTABLE COMMON INHERITED
GRANTEE VARCHAR2(128) = p.grantee
OWNER VARCHAR2(128) = o.owner
TABLE_NAME VARCHAR2(128) = o.object_name
COLUMN_NAME VARCHAR2(128) = p.column_name
GRANTOR VARCHAR2(128) = p.grantor
PRIVILEGE VARCHAR2(40) = p.privilege
GRANTABLE VARCHAR2(3) = p.grantable
COMMON VARCHAR2(3) = 'NO'
INHERITED VARCHAR2(3) = 'NO'

VIEW COL_PRIVS_MADE AU OWNER
COMMENT All grants on columns of objects owned by the user
FROM brv_tab_privs p JOIN brv_objects o ON o.obj_id = p.obj_id
WHERE p.column_name IS NOT NULL
ALLW o.owner = brv_user() OR p.grantor = brv_user()
USERW o.owner = brv_user()
GRANTEE VARCHAR2(128) NN = p.grantee
OWNER VARCHAR2(128) NN = o.owner
TABLE_NAME VARCHAR2(128) NN = o.object_name
COLUMN_NAME VARCHAR2(128) NN = p.column_name
GRANTOR VARCHAR2(128) NN = p.grantor
PRIVILEGE VARCHAR2(40) NN = p.privilege
GRANTABLE VARCHAR2(3) = p.grantable
COMMON VARCHAR2(3) = 'NO'
INHERITED VARCHAR2(3) = 'NO'

VIEW COL_PRIVS_RECD AU GRANTEE
COMMENT Grants on columns for which the user is the grantee
FROM brv_tab_privs p JOIN brv_objects o ON o.obj_id = p.obj_id
WHERE p.column_name IS NOT NULL
ALLW p.grantee = brv_user() OR p.grantee IN (SELECT role FROM brv_dict_roles)
USERW p.grantee = brv_user()
GRANTEE VARCHAR2(128) NN = p.grantee
OWNER VARCHAR2(128) NN = o.owner
TABLE_NAME VARCHAR2(128) NN = o.object_name
COLUMN_NAME VARCHAR2(128) NN = p.column_name
GRANTOR VARCHAR2(128) NN = p.grantor
PRIVILEGE VARCHAR2(40) NN = p.privilege
GRANTABLE VARCHAR2(3) = p.grantable
COMMON VARCHAR2(3) = 'NO'
INHERITED VARCHAR2(3) = 'NO'

VIEW TAB_MODIFICATIONS ADU TABLE_OWNER
COMMENT Information regarding modifications to tables
FROM brv_objects o JOIN brv_tables t ON t.obj_id = o.obj_id
WHERE o.object_type = 'TABLE' AND brv_tab_mods(o.sqlite_name, 0) > 0
OWN o.owner
OBJ o.obj_id
TABLE_OWNER VARCHAR2(128) = o.owner
TABLE_NAME VARCHAR2(128) = o.object_name
PARTITION_NAME VARCHAR2(128)
SUBPARTITION_NAME VARCHAR2(128)
INSERTS NUMBER = brv_tab_mods(o.sqlite_name, 1)
UPDATES NUMBER = brv_tab_mods(o.sqlite_name, 2)
DELETES NUMBER = brv_tab_mods(o.sqlite_name, 3)
TIMESTAMP DATE = brv_tab_mods(o.sqlite_name, 4)
TRUNCATED VARCHAR2(3) = 'NO'
DROP_SEGMENTS NUMBER = 0

VIEW TAB_PARTITIONS ADU TABLE_OWNER
COMMENT Partitions of tables accessible to the user
FROM brv_partitions p JOIN brv_objects o ON o.obj_id = p.obj_id JOIN brv_part_objects po ON po.obj_id = p.obj_id
WHERE p.parent_id IS NULL AND o.object_type = 'TABLE'
OWN o.owner
OBJ o.obj_id
TABLE_OWNER VARCHAR2(128) = o.owner
TABLE_NAME VARCHAR2(128) = o.object_name
COMPOSITE VARCHAR2(3) = CASE WHEN po.subpartitioning_type = 'NONE' THEN 'NO' ELSE 'YES' END
PARTITION_NAME VARCHAR2(128) = p.partition_name
SUBPARTITION_COUNT NUMBER = (SELECT count(*) FROM brv_partitions s WHERE s.parent_id = p.part_id)
HIGH_VALUE LONG = p.high_value
HIGH_VALUE_LENGTH NUMBER = coalesce(length(p.high_value), 0)
PARTITION_POSITION NUMBER = p.position
TABLESPACE_NAME VARCHAR2(30) = CASE WHEN po.subpartitioning_type = 'NONE' THEN coalesce(p.tablespace_name, 'USERS') END
PCT_FREE NUMBER = CASE WHEN po.subpartitioning_type = 'NONE' THEN 10 END
PCT_USED NUMBER
INI_TRANS NUMBER = CASE WHEN po.subpartitioning_type = 'NONE' THEN 1 END
MAX_TRANS NUMBER = CASE WHEN po.subpartitioning_type = 'NONE' THEN 255 END
INITIAL_EXTENT NUMBER = CASE WHEN po.subpartitioning_type = 'NONE' THEN 8388608 END
NEXT_EXTENT NUMBER = CASE WHEN po.subpartitioning_type = 'NONE' THEN 1048576 END
MIN_EXTENT NUMBER = CASE WHEN po.subpartitioning_type = 'NONE' THEN 1 END
MAX_EXTENT NUMBER = CASE WHEN po.subpartitioning_type = 'NONE' THEN 2147483645 END
MAX_SIZE NUMBER = CASE WHEN po.subpartitioning_type = 'NONE' THEN 2147483645 END
PCT_INCREASE NUMBER
FREELISTS NUMBER
FREELIST_GROUPS NUMBER
LOGGING VARCHAR2(7) = CASE WHEN po.subpartitioning_type = 'NONE' THEN 'YES' ELSE 'NONE' END
COMPRESSION VARCHAR2(8) = CASE WHEN po.subpartitioning_type = 'NONE' THEN 'DISABLED' ELSE 'NONE' END
COMPRESS_FOR VARCHAR2(30)
NUM_ROWS NUMBER = (SELECT ps.num_rows FROM brv_part_stats ps WHERE ps.part_id = p.part_id AND ps.partition_name = p.partition_name)
BLOCKS NUMBER = (SELECT ps.blocks FROM brv_part_stats ps WHERE ps.part_id = p.part_id AND ps.partition_name = p.partition_name)
EMPTY_BLOCKS NUMBER = (SELECT CASE WHEN ps.last_analyzed IS NOT NULL THEN 0 END FROM brv_part_stats ps WHERE ps.part_id = p.part_id AND ps.partition_name = p.partition_name)
AVG_SPACE NUMBER = (SELECT CASE WHEN ps.last_analyzed IS NOT NULL THEN 0 END FROM brv_part_stats ps WHERE ps.part_id = p.part_id AND ps.partition_name = p.partition_name)
CHAIN_CNT NUMBER = (SELECT CASE WHEN ps.last_analyzed IS NOT NULL THEN 0 END FROM brv_part_stats ps WHERE ps.part_id = p.part_id AND ps.partition_name = p.partition_name)
AVG_ROW_LEN NUMBER = (SELECT ps.avg_row_len FROM brv_part_stats ps WHERE ps.part_id = p.part_id AND ps.partition_name = p.partition_name)
SAMPLE_SIZE NUMBER = (SELECT ps.sample_size FROM brv_part_stats ps WHERE ps.part_id = p.part_id AND ps.partition_name = p.partition_name)
LAST_ANALYZED DATE = (SELECT ps.last_analyzed FROM brv_part_stats ps WHERE ps.part_id = p.part_id AND ps.partition_name = p.partition_name)
BUFFER_POOL VARCHAR2(7) = 'DEFAULT'
FLASH_CACHE VARCHAR2(7) = 'DEFAULT'
CELL_FLASH_CACHE VARCHAR2(7) = 'DEFAULT'
GLOBAL_STATS VARCHAR2(3) = 'NO'
USER_STATS VARCHAR2(3) = 'NO'
IS_NESTED VARCHAR2(3) = 'NO'
PARENT_TABLE_PARTITION VARCHAR2(128)
INTERVAL VARCHAR2(3) = p.is_interval
SEGMENT_CREATED VARCHAR2(4) = CASE WHEN po.subpartitioning_type = 'NONE' THEN 'YES' ELSE 'N/A' END
INDEXING VARCHAR2(4) = 'ON'
READ_ONLY VARCHAR2(4) = 'NO'
INMEMORY VARCHAR2(8) = 'DISABLED'

VIEW TAB_SUBPARTITIONS ADU TABLE_OWNER
COMMENT Subpartitions of tables accessible to the user
FROM brv_partitions s JOIN brv_partitions p ON p.part_id = s.parent_id JOIN brv_objects o ON o.obj_id = p.obj_id JOIN brv_part_objects po ON po.obj_id = p.obj_id
WHERE o.object_type = 'TABLE'
OWN o.owner
OBJ o.obj_id
TABLE_OWNER VARCHAR2(128) = o.owner
TABLE_NAME VARCHAR2(128) = o.object_name
PARTITION_NAME VARCHAR2(128) = p.partition_name
SUBPARTITION_NAME VARCHAR2(128) = s.partition_name
HIGH_VALUE LONG = s.high_value
HIGH_VALUE_LENGTH NUMBER = coalesce(length(s.high_value), 0)
PARTITION_POSITION NUMBER = p.position
SUBPARTITION_POSITION NUMBER = s.position
TABLESPACE_NAME VARCHAR2(30) = coalesce(s.tablespace_name, 'USERS')
PCT_FREE NUMBER = 10
PCT_USED NUMBER
INI_TRANS NUMBER = 1
MAX_TRANS NUMBER = 255
INITIAL_EXTENT NUMBER = 8388608
NEXT_EXTENT NUMBER = 1048576
MIN_EXTENT NUMBER = 1
MAX_EXTENT NUMBER = 2147483645
MAX_SIZE NUMBER = 2147483645
PCT_INCREASE NUMBER
FREELISTS NUMBER
FREELIST_GROUPS NUMBER
LOGGING VARCHAR2(3) = 'YES'
COMPRESSION VARCHAR2(8) = 'DISABLED'
COMPRESS_FOR VARCHAR2(30)
NUM_ROWS NUMBER
BLOCKS NUMBER
EMPTY_BLOCKS NUMBER
AVG_SPACE NUMBER
CHAIN_CNT NUMBER
AVG_ROW_LEN NUMBER
SAMPLE_SIZE NUMBER
LAST_ANALYZED DATE
BUFFER_POOL VARCHAR2(7) = 'DEFAULT'
GLOBAL_STATS VARCHAR2(3) = 'NO'
USER_STATS VARCHAR2(3) = 'NO'
INTERVAL VARCHAR2(3) = s.is_interval
SEGMENT_CREATED VARCHAR2(3) = 'YES'
INDEXING VARCHAR2(3) = 'ON'
READ_ONLY VARCHAR2(3) = 'NO'

VIEW PART_TABLES ADU OWNER
COMMENT Partitioning information of partitioned tables accessible to the user
FROM brv_part_objects po JOIN brv_objects o ON o.obj_id = po.obj_id
WHERE o.object_type = 'TABLE'
OWN o.owner
OBJ o.obj_id
OWNER VARCHAR2(128) = o.owner
TABLE_NAME VARCHAR2(128) = o.object_name
PARTITIONING_TYPE VARCHAR2(9) = po.partitioning_type
SUBPARTITIONING_TYPE VARCHAR2(9) = po.subpartitioning_type
PARTITION_COUNT NUMBER = CASE WHEN po.interval IS NOT NULL AND po.interval <> 'AUTOMATIC' THEN 1048575 ELSE (SELECT count(*) FROM brv_partitions p WHERE p.obj_id = po.obj_id AND p.parent_id IS NULL) END
DEF_SUBPARTITION_COUNT NUMBER = po.def_subpart_count
PARTITIONING_KEY_COUNT NUMBER = json_array_length(po.part_key)
SUBPARTITIONING_KEY_COUNT NUMBER = coalesce(json_array_length(po.subpart_key), 0)
STATUS VARCHAR2(8) = 'VALID'
DEF_TABLESPACE_NAME VARCHAR2(30)
DEF_PCT_FREE NUMBER = 10
DEF_PCT_USED NUMBER
DEF_INI_TRANS NUMBER = 1
DEF_MAX_TRANS NUMBER = 255
DEF_INITIAL_EXTENT VARCHAR2(40) = 'DEFAULT'
DEF_NEXT_EXTENT VARCHAR2(40) = 'DEFAULT'
DEF_MIN_EXTENTS VARCHAR2(40) = 'DEFAULT'
DEF_MAX_EXTENTS VARCHAR2(40) = 'DEFAULT'
DEF_MAX_SIZE VARCHAR2(40) = 'DEFAULT'
DEF_PCT_INCREASE VARCHAR2(40) = 'DEFAULT'
DEF_FREELISTS NUMBER
DEF_FREELIST_GROUPS NUMBER
DEF_LOGGING VARCHAR2(7) = 'NONE'
DEF_COMPRESSION VARCHAR2(8) = 'NONE'
DEF_COMPRESS_FOR VARCHAR2(30)
DEF_BUFFER_POOL VARCHAR2(7) = 'DEFAULT'
DEF_FLASH_CACHE VARCHAR2(7) = 'DEFAULT'
DEF_CELL_FLASH_CACHE VARCHAR2(7) = 'DEFAULT'
REF_PTN_CONSTRAINT_NAME VARCHAR2(128)
INTERVAL VARCHAR2(1000) = CASE WHEN po.interval <> 'AUTOMATIC' THEN po.interval END
AUTOLIST VARCHAR2(3) = CASE WHEN po.interval = 'AUTOMATIC' THEN 'YES' ELSE 'NO' END
INTERVAL_SUBPARTITION VARCHAR2(1000)
AUTOLIST_SUBPARTITION VARCHAR2(3) = 'NO'
IS_NESTED VARCHAR2(3) = 'NO'
DEF_SEGMENT_CREATION VARCHAR2(4) = 'NONE'
DEF_INDEXING VARCHAR2(3) = 'ON'
DEF_INMEMORY VARCHAR2(8) = 'NONE'
DEF_READ_ONLY VARCHAR2(3) = 'NO'

VIEW PART_INDEXES ADU OWNER
COMMENT Partitioning information of partitioned indexes accessible to the user
FROM brv_part_objects po JOIN brv_objects o ON o.obj_id = po.obj_id JOIN brv_indexes i ON i.obj_id = po.obj_id JOIN brv_objects t ON t.obj_id = i.table_obj_id
OWN o.owner
OBJ t.obj_id
OWNER VARCHAR2(128) = o.owner
INDEX_NAME VARCHAR2(128) = o.object_name
TABLE_NAME VARCHAR2(128) = t.object_name
PARTITIONING_TYPE VARCHAR2(9) = po.partitioning_type
SUBPARTITIONING_TYPE VARCHAR2(9) = po.subpartitioning_type
PARTITION_COUNT NUMBER = CASE WHEN po.interval IS NOT NULL AND po.interval <> 'AUTOMATIC' THEN 1048575 ELSE (SELECT count(*) FROM brv_partitions p WHERE p.obj_id = CASE WHEN po.locality = 'LOCAL' THEN i.table_obj_id ELSE po.obj_id END AND p.parent_id IS NULL) END
DEF_SUBPARTITION_COUNT NUMBER = po.def_subpart_count
PARTITIONING_KEY_COUNT NUMBER = json_array_length(po.part_key)
SUBPARTITIONING_KEY_COUNT NUMBER = coalesce(json_array_length(po.subpart_key), 0)
LOCALITY VARCHAR2(6) = po.locality
ALIGNMENT VARCHAR2(12) = CASE WHEN (SELECT ic.column_name FROM brv_ind_columns ic WHERE ic.obj_id = po.obj_id AND ic.column_position = 1) = json_extract(po.part_key, '$[0]') THEN 'PREFIXED' ELSE 'NON_PREFIXED' END
DEF_TABLESPACE_NAME VARCHAR2(30)
DEF_PCT_FREE NUMBER = 10
DEF_INI_TRANS NUMBER = 2
DEF_MAX_TRANS NUMBER = 255
DEF_INITIAL_EXTENT VARCHAR2(40) = 'DEFAULT'
DEF_NEXT_EXTENT VARCHAR2(40) = 'DEFAULT'
DEF_MIN_EXTENTS VARCHAR2(40) = 'DEFAULT'
DEF_MAX_EXTENTS VARCHAR2(40) = 'DEFAULT'
DEF_MAX_SIZE VARCHAR2(40) = 'DEFAULT'
DEF_PCT_INCREASE VARCHAR2(40) = 'DEFAULT'
DEF_FREELISTS NUMBER
DEF_FREELIST_GROUPS NUMBER
DEF_LOGGING VARCHAR2(7) = 'NONE'
DEF_BUFFER_POOL VARCHAR2(7) = 'DEFAULT'
DEF_FLASH_CACHE VARCHAR2(7) = 'DEFAULT'
DEF_CELL_FLASH_CACHE VARCHAR2(7) = 'DEFAULT'
DEF_PARAMETERS VARCHAR2(1000)
INTERVAL VARCHAR2(1000) = CASE WHEN po.interval <> 'AUTOMATIC' THEN po.interval END
AUTOLIST VARCHAR2(3) = CASE WHEN po.interval = 'AUTOMATIC' THEN 'YES' ELSE 'NO' END
INTERVAL_SUBPARTITION VARCHAR2(1000)
AUTOLIST_SUBPARTITION VARCHAR2(3) = 'NO'

VIEW IND_PARTITIONS ADU INDEX_OWNER
COMMENT Partitions of indexes accessible to the user
FROM brv_part_objects po JOIN brv_indexes i ON i.obj_id = po.obj_id JOIN brv_objects o ON o.obj_id = po.obj_id JOIN brv_partitions p ON p.obj_id = CASE WHEN po.locality = 'LOCAL' THEN i.table_obj_id ELSE po.obj_id END AND p.parent_id IS NULL
OWN o.owner
OBJ i.table_obj_id
INDEX_OWNER VARCHAR2(128) = o.owner
INDEX_NAME VARCHAR2(128) = o.object_name
COMPOSITE VARCHAR2(3) = CASE WHEN po.subpartitioning_type = 'NONE' THEN 'NO' ELSE 'YES' END
PARTITION_NAME VARCHAR2(128) = p.partition_name
SUBPARTITION_COUNT NUMBER = (SELECT count(*) FROM brv_partitions s WHERE s.parent_id = p.part_id)
HIGH_VALUE LONG = p.high_value
HIGH_VALUE_LENGTH NUMBER = coalesce(length(p.high_value), 0)
PARTITION_POSITION NUMBER = p.position
STATUS VARCHAR2(8) = CASE WHEN po.subpartitioning_type = 'NONE' THEN 'USABLE' ELSE 'N/A' END
TABLESPACE_NAME VARCHAR2(30) = 'USERS'
PCT_FREE NUMBER = 10
INI_TRANS NUMBER = 2
MAX_TRANS NUMBER = 255
INITIAL_EXTENT NUMBER = 8388608
NEXT_EXTENT NUMBER = 1048576
MIN_EXTENT NUMBER = 1
MAX_EXTENT NUMBER = 2147483645
MAX_SIZE NUMBER = 2147483645
PCT_INCREASE NUMBER
FREELISTS NUMBER
FREELIST_GROUPS NUMBER
LOGGING VARCHAR2(7) = 'YES'
COMPRESSION VARCHAR2(13) = 'DISABLED'
BLEVEL NUMBER
LEAF_BLOCKS NUMBER
DISTINCT_KEYS NUMBER
AVG_LEAF_BLOCKS_PER_KEY NUMBER
AVG_DATA_BLOCKS_PER_KEY NUMBER
CLUSTERING_FACTOR NUMBER
NUM_ROWS NUMBER
LAST_ANALYZED DATE
BUFFER_POOL VARCHAR2(7) = 'DEFAULT'

VIEW IND_SUBPARTITIONS ADU INDEX_OWNER
COMMENT Subpartitions of indexes accessible to the user
INDEX_OWNER VARCHAR2(128)
INDEX_NAME VARCHAR2(128)
PARTITION_NAME VARCHAR2(128)
SUBPARTITION_NAME VARCHAR2(128)
HIGH_VALUE LONG
HIGH_VALUE_LENGTH NUMBER
PARTITION_POSITION NUMBER
SUBPARTITION_POSITION NUMBER
STATUS VARCHAR2(8)
TABLESPACE_NAME VARCHAR2(30)
PCT_FREE NUMBER
INI_TRANS NUMBER
MAX_TRANS NUMBER
INITIAL_EXTENT NUMBER
NEXT_EXTENT NUMBER
MIN_EXTENT NUMBER
MAX_EXTENT NUMBER
MAX_SIZE NUMBER
PCT_INCREASE NUMBER
FREELISTS NUMBER
FREELIST_GROUPS NUMBER
LOGGING VARCHAR2(3)
COMPRESSION VARCHAR2(13)
BLEVEL NUMBER
LEAF_BLOCKS NUMBER
DISTINCT_KEYS NUMBER
AVG_LEAF_BLOCKS_PER_KEY NUMBER
AVG_DATA_BLOCKS_PER_KEY NUMBER
CLUSTERING_FACTOR NUMBER
NUM_ROWS NUMBER
LAST_ANALYZED DATE
BUFFER_POOL VARCHAR2(7)

VIEW PART_KEY_COLUMNS ADU OWNER
COMMENT Partitioning key columns of partitioned tables and indexes
FROM brv_part_objects po JOIN brv_objects o ON o.obj_id = po.obj_id JOIN json_each(po.part_key) k
OWN o.owner
OBJ o.obj_id
OWNER VARCHAR2(128) = o.owner
NAME VARCHAR2(128) = o.object_name
OBJECT_TYPE CHAR(5) = CASE WHEN o.object_type = 'TABLE' THEN 'TABLE' ELSE 'INDEX' END
COLUMN_NAME VARCHAR2(4000) = k.value
COLUMN_POSITION NUMBER = k.key + 1
COLLATED_COLUMN_ID NUMBER

VIEW SUBPART_KEY_COLUMNS ADU OWNER
COMMENT Subpartitioning key columns of composite-partitioned tables and indexes
FROM brv_part_objects po JOIN brv_objects o ON o.obj_id = po.obj_id JOIN json_each(po.subpart_key) k
OWN o.owner
OBJ o.obj_id
OWNER VARCHAR2(128) = o.owner
NAME VARCHAR2(128) = o.object_name
OBJECT_TYPE CHAR(5) = CASE WHEN o.object_type = 'TABLE' THEN 'TABLE' ELSE 'INDEX' END
COLUMN_NAME VARCHAR2(4000) = k.value
COLUMN_POSITION NUMBER = k.key + 1
COLLATED_COLUMN_ID NUMBER
)SPEC";

} // namespace

QString DictSpecTables()
{
    return QString::fromUtf8(kDictSpecTables);
}

} // namespace engine
