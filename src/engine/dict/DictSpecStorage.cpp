// Dictionary views of tablespaces, files, segments, extents and rollback segments. Tablespaces,
// files and rollback segments are catalogue rows (ddl/DdlStorage.cpp); segments, extents, file
// sizes and free space come from the space map over the SQLite pages each table and index really
// uses (brv_storage_*), where a block is a SQLite page.

#include "engine/dict/Dictionary.h"

namespace engine {

namespace {

const char *const kDictSpecStorage = R"SPEC(
VIEW TS_QUOTAS DU USERNAME
COMMENT Tablespace quotas for all users
FROM (SELECT t.tablespace_name AS tablespace_name, t.username AS username, t.max_bytes AS max_bytes, coalesce((SELECT sum(g.blocks) FROM brv_dict_segments g WHERE g.owner = t.username AND g.tablespace_name = t.tablespace_name), 0) AS blocks FROM brv_ts_quotas t) q
OWN q.username
TABLESPACE_NAME VARCHAR2(30) NN = q.tablespace_name
USERNAME VARCHAR2(128) NN = q.username
BYTES NUMBER = q.blocks * (SELECT page_size FROM pragma_page_size())
MAX_BYTES NUMBER = q.max_bytes
BLOCKS NUMBER = q.blocks
MAX_BLOCKS NUMBER = CASE WHEN q.max_bytes < 0 THEN -1 ELSE q.max_bytes / (SELECT page_size FROM pragma_page_size()) END
DROPPED VARCHAR2(3) = CASE WHEN EXISTS (SELECT 1 FROM brv_dict_tablespaces s WHERE s.tablespace_name = q.tablespace_name) THEN 'NO' ELSE 'YES' END

VIEW DBA_TABLESPACES X -
COMMENT Description of all tablespaces
FROM brv_dict_tablespaces s
TABLESPACE_NAME VARCHAR2(30) NN = s.tablespace_name
BLOCK_SIZE NUMBER NN = coalesce(s.block_size, (SELECT page_size FROM pragma_page_size()))
INITIAL_EXTENT NUMBER = s.def_initial
NEXT_EXTENT NUMBER = s.def_next
MIN_EXTENTS NUMBER NN = s.def_min
MAX_EXTENTS NUMBER = s.def_max
MAX_SIZE NUMBER = 2147483645
PCT_INCREASE NUMBER = s.def_pctinc
MIN_EXTLEN NUMBER = s.min_extlen
STATUS VARCHAR2(9) = s.status
CONTENTS VARCHAR2(21) = s.contents
LOGGING VARCHAR2(9) = s.logging
FORCE_LOGGING VARCHAR2(3) = s.force_logging
EXTENT_MANAGEMENT VARCHAR2(10) = s.extent_management
ALLOCATION_TYPE VARCHAR2(9) = s.allocation_type
PLUGGED_IN VARCHAR2(3) = 'NO'
SEGMENT_SPACE_MANAGEMENT VARCHAR2(6) = s.segment_space
DEF_TAB_COMPRESSION VARCHAR2(8) = 'DISABLED'
RETENTION VARCHAR2(11) = s.retention
BIGFILE VARCHAR2(3) = s.bigfile
PREDICATE_EVALUATION VARCHAR2(7) = 'HOST'
ENCRYPTED VARCHAR2(3) = 'NO'
COMPRESS_FOR VARCHAR2(30)
DEF_INMEMORY VARCHAR2(8) = 'DISABLED'
DEF_INMEMORY_PRIORITY VARCHAR2(8)
DEF_INMEMORY_DISTRIBUTE VARCHAR2(15)
DEF_INMEMORY_COMPRESSION VARCHAR2(17)
DEF_INMEMORY_DUPLICATE VARCHAR2(13)
SHARED VARCHAR2(13) = 'SHARED'
DEF_INDEX_COMPRESSION VARCHAR2(8) = 'DISABLED'
INDEX_COMPRESS_FOR VARCHAR2(13)
DEF_CELLMEMORY VARCHAR2(14)
DEF_INMEMORY_SERVICE VARCHAR2(12)
DEF_INMEMORY_SERVICE_NAME VARCHAR2(1000)
LOST_WRITE_PROTECT VARCHAR2(7) = 'OFF'
CHUNK_TABLESPACE VARCHAR2(1) = 'N'

VIEW USER_TABLESPACES X -
COMMENT Description of accessible tablespaces
FROM brv_dict_tablespaces s
TABLESPACE_NAME VARCHAR2(30) NN = s.tablespace_name
BLOCK_SIZE NUMBER NN = coalesce(s.block_size, (SELECT page_size FROM pragma_page_size()))
INITIAL_EXTENT NUMBER = s.def_initial
NEXT_EXTENT NUMBER = s.def_next
MIN_EXTENTS NUMBER NN = s.def_min
MAX_EXTENTS NUMBER = s.def_max
MAX_SIZE NUMBER = 2147483645
PCT_INCREASE NUMBER = s.def_pctinc
MIN_EXTLEN NUMBER = s.min_extlen
STATUS VARCHAR2(9) = s.status
CONTENTS VARCHAR2(21) = s.contents
LOGGING VARCHAR2(9) = s.logging
FORCE_LOGGING VARCHAR2(3) = s.force_logging
EXTENT_MANAGEMENT VARCHAR2(10) = s.extent_management
ALLOCATION_TYPE VARCHAR2(9) = s.allocation_type
SEGMENT_SPACE_MANAGEMENT VARCHAR2(6) = s.segment_space
DEF_TAB_COMPRESSION VARCHAR2(8) = 'DISABLED'
RETENTION VARCHAR2(11) = s.retention
BIGFILE VARCHAR2(3) = s.bigfile
PREDICATE_EVALUATION VARCHAR2(7) = 'HOST'
ENCRYPTED VARCHAR2(3) = 'NO'
COMPRESS_FOR VARCHAR2(30)
DEF_INMEMORY VARCHAR2(8) = 'DISABLED'
DEF_INMEMORY_PRIORITY VARCHAR2(8)
DEF_INMEMORY_DISTRIBUTE VARCHAR2(15)
DEF_INMEMORY_COMPRESSION VARCHAR2(17)
DEF_INMEMORY_DUPLICATE VARCHAR2(13)
SHARED VARCHAR2(13) = 'SHARED'
DEF_INDEX_COMPRESSION VARCHAR2(8) = 'DISABLED'
INDEX_COMPRESS_FOR VARCHAR2(13)
DEF_CELLMEMORY VARCHAR2(14)
DEF_INMEMORY_SERVICE VARCHAR2(12)
DEF_INMEMORY_SERVICE_NAME VARCHAR2(1000)
LOST_WRITE_PROTECT VARCHAR2(7) = 'OFF'
CHUNK_TABLESPACE VARCHAR2(1) = 'N'

VIEW DBA_DATA_FILES X -
COMMENT Information about database data files
FROM brv_dict_files f
WHERE f.temp = 'N'
FILE_NAME VARCHAR2(513) = f.file_name
FILE_ID NUMBER = f.file_id
TABLESPACE_NAME VARCHAR2(30) = f.tablespace_name
BYTES NUMBER = f.blocks * f.block_size
BLOCKS NUMBER = f.blocks
STATUS VARCHAR2(9) = 'AVAILABLE'
RELATIVE_FNO NUMBER = f.file_id
AUTOEXTENSIBLE VARCHAR2(3) = f.autoextensible
MAXBYTES NUMBER = CASE WHEN f.autoextensible = 'YES' THEN f.maxbytes ELSE 0 END
MAXBLOCKS NUMBER = CASE WHEN f.autoextensible = 'YES' THEN f.maxbytes / f.block_size ELSE 0 END
INCREMENT_BY NUMBER = CASE WHEN f.autoextensible = 'YES' THEN max(1, f.increment_bytes / f.block_size) ELSE 0 END
USER_BYTES NUMBER = (f.blocks - 8) * f.block_size
USER_BLOCKS NUMBER = f.blocks - 8
ONLINE_STATUS VARCHAR2(7) = CASE WHEN f.status = 'OFFLINE' THEN 'OFFLINE' WHEN f.tablespace_name = 'SYSTEM' THEN 'SYSTEM' ELSE 'ONLINE' END
LOST_WRITE_PROTECT VARCHAR2(7) = 'OFF'

VIEW DBA_TEMP_FILES X -
COMMENT Information about database temp files
FROM brv_dict_files f
WHERE f.temp = 'Y'
FILE_NAME VARCHAR2(513) = f.file_name
FILE_ID NUMBER = f.file_id
TABLESPACE_NAME VARCHAR2(30) NN = f.tablespace_name
BYTES NUMBER = f.blocks * f.block_size
BLOCKS NUMBER = f.blocks
STATUS CHAR(9) = f.status
RELATIVE_FNO NUMBER = f.file_id
AUTOEXTENSIBLE VARCHAR2(3) = f.autoextensible
MAXBYTES NUMBER = CASE WHEN f.autoextensible = 'YES' THEN f.maxbytes ELSE 0 END
MAXBLOCKS NUMBER = CASE WHEN f.autoextensible = 'YES' THEN f.maxbytes / f.block_size ELSE 0 END
INCREMENT_BY NUMBER = CASE WHEN f.autoextensible = 'YES' THEN max(1, f.increment_bytes / f.block_size) ELSE 0 END
USER_BYTES NUMBER = (f.blocks - 8) * f.block_size
USER_BLOCKS NUMBER = f.blocks - 8
SHARED VARCHAR2(13) = 'SHARED'
INST_ID NUMBER

VIEW DBA_FREE_SPACE X -
COMMENT Free extents in all tablespaces
FROM brv_storage_free x
TABLESPACE_NAME VARCHAR2(30) = x.tablespace_name
FILE_ID NUMBER = x.file_id
BLOCK_ID NUMBER = x.block_id
BYTES NUMBER = x.blocks * (SELECT page_size FROM pragma_page_size())
BLOCKS NUMBER = x.blocks
RELATIVE_FNO NUMBER = x.file_id

VIEW SEGMENTS DU OWNER
COMMENT Storage allocated for all database segments
FROM brv_dict_segments g JOIN brv_dict_tablespaces ts ON ts.tablespace_name = g.tablespace_name LEFT JOIN brv_seg_storage ss ON ss.obj_id = g.obj_id
OWN g.owner
OWNER VARCHAR2(128) = g.owner
SEGMENT_NAME VARCHAR2(128) = g.segment_name
PARTITION_NAME VARCHAR2(128)
SEGMENT_TYPE VARCHAR2(18) = g.segment_type
SEGMENT_SUBTYPE VARCHAR2(10) = CASE WHEN ts.segment_space = 'AUTO' THEN 'ASSM' ELSE 'MSSM' END
TABLESPACE_NAME VARCHAR2(30) = g.tablespace_name
HEADER_FILE NUMBER = g.header_file
HEADER_BLOCK NUMBER = g.header_block
BYTES NUMBER = g.blocks * (SELECT page_size FROM pragma_page_size())
BLOCKS NUMBER = g.blocks
EXTENTS NUMBER = g.extents
INITIAL_EXTENT NUMBER = coalesce(ss.initial_extent, 65536)
NEXT_EXTENT NUMBER = coalesce(ss.next_extent, 1048576)
MIN_EXTENTS NUMBER = coalesce(ss.min_extents, 1)
MAX_EXTENTS NUMBER = coalesce(ss.max_extents, 2147483645)
MAX_SIZE NUMBER = 2147483645
RETENTION VARCHAR2(7)
MINRETENTION NUMBER
PCT_INCREASE NUMBER = ss.pct_increase
FREELISTS NUMBER = ss.freelists
FREELIST_GROUPS NUMBER = ss.freelist_groups
RELATIVE_FNO NUMBER = g.header_file
BUFFER_POOL VARCHAR2(7) = coalesce(ss.buffer_pool, 'DEFAULT')
FLASH_CACHE VARCHAR2(7) = 'DEFAULT'
CELL_FLASH_CACHE VARCHAR2(7) = 'DEFAULT'
INMEMORY VARCHAR2(8) = 'DISABLED'
INMEMORY_PRIORITY VARCHAR2(8)
INMEMORY_DISTRIBUTE VARCHAR2(15)
INMEMORY_DUPLICATE VARCHAR2(13)
INMEMORY_COMPRESSION VARCHAR2(17)
CELLMEMORY VARCHAR2(24)

VIEW EXTENTS DU OWNER
COMMENT Extents comprising all segments in the database
FROM brv_storage_extents x
OWN x.owner
OWNER VARCHAR2(128) = x.owner
SEGMENT_NAME VARCHAR2(128) = x.segment_name
PARTITION_NAME VARCHAR2(128)
SEGMENT_TYPE VARCHAR2(18) = x.segment_type
TABLESPACE_NAME VARCHAR2(30) = x.tablespace_name
EXTENT_ID NUMBER = x.extent_id
FILE_ID NUMBER = x.file_id
BLOCK_ID NUMBER = x.block_id
BYTES NUMBER = x.blocks * (SELECT page_size FROM pragma_page_size())
BLOCKS NUMBER = x.blocks
RELATIVE_FNO NUMBER = x.file_id

VIEW DBA_ROLLBACK_SEGS X -
COMMENT Description of rollback segments
FROM (SELECT 'SYSTEM' AS segment_name, 'SYS' AS owner, 'SYSTEM' AS tablespace_name, 0 AS segment_id, 1 AS file_id, 9 AS block_id, 'ONLINE' AS status, 114688 AS initial_extent, 57344 AS next_extent, 1 AS min_extents, 32765 AS max_extents, NULL AS pct_increase UNION ALL SELECT '_SYSSMU1_1261223759$', 'PUBLIC', 'UNDOTBS1', 1, 3, 128, 'ONLINE', 131072, 65536, 2, 32765, NULL WHERE brv_undo_auto() = 1 UNION ALL SELECT '_SYSSMU2_27624015$', 'PUBLIC', 'UNDOTBS1', 2, 3, 144, 'ONLINE', 131072, 65536, 2, 32765, NULL WHERE brv_undo_auto() = 1 UNION ALL SELECT g.segment_name, g.owner, g.tablespace_name, g.segment_id + 10, coalesce((SELECT min(f.file_id) FROM brv_files f WHERE f.temp = 'N' AND f.tablespace_name = g.tablespace_name), 0), 9, g.status, g.initial_extent, g.next_extent, g.min_extents, g.max_extents, g.pct_increase FROM brv_rollback_segs g) r
SEGMENT_NAME VARCHAR2(30) NN = r.segment_name
OWNER VARCHAR2(6) = r.owner
TABLESPACE_NAME VARCHAR2(30) NN = r.tablespace_name
SEGMENT_ID NUMBER NN = r.segment_id
FILE_ID NUMBER NN = r.file_id
BLOCK_ID NUMBER NN = r.block_id
INITIAL_EXTENT NUMBER = r.initial_extent
NEXT_EXTENT NUMBER = r.next_extent
MIN_EXTENTS NUMBER NN = r.min_extents
MAX_EXTENTS NUMBER NN = r.max_extents
PCT_INCREASE NUMBER = r.pct_increase
STATUS VARCHAR2(16) = r.status
INSTANCE_NUM VARCHAR2(40)
RELATIVE_FNO NUMBER NN = r.file_id
)SPEC";

} // namespace

QString DictSpecOther()
{
    return QString::fromUtf8(kDictSpecStorage);
}

} // namespace engine
