// Dictionary views of tablespaces, files, segments and extents. The figures come from the
// SQLite pages each table and index really uses (brv_seg_blocks), so they grow with the data;
// a block is a SQLite page and an extent 16 pages.

#include "engine/dict/Dictionary.h"

namespace engine {

namespace {

const char *const kDictSpecStorage = R"SPEC(
VIEW DBA_TS_QUOTAS X -
COMMENT Tablespace quotas for all users
FROM (SELECT g.tablespace_name AS tablespace_name, g.owner AS owner, sum(g.blocks) AS blocks FROM brv_dict_segments g JOIN brv_users u ON u.name = g.owner WHERE u.oracle_maintained = 'N' GROUP BY g.tablespace_name, g.owner) q
TABLESPACE_NAME VARCHAR2(30) NN = q.tablespace_name
USERNAME VARCHAR2(128) NN = q.owner
BYTES NUMBER = q.blocks * (SELECT page_size FROM pragma_page_size())
MAX_BYTES NUMBER = -1
BLOCKS NUMBER = q.blocks
MAX_BLOCKS NUMBER = -1
DROPPED VARCHAR2(3) = 'NO'

VIEW DBA_TABLESPACES X -
COMMENT Description of all tablespaces
FROM brv_dict_tablespaces s
TABLESPACE_NAME VARCHAR2(30) NN = s.tablespace_name
BLOCK_SIZE NUMBER NN = (SELECT page_size FROM pragma_page_size())
INITIAL_EXTENT NUMBER = 65536
NEXT_EXTENT NUMBER = CASE WHEN s.contents = 'TEMPORARY' THEN 1048576 END
MIN_EXTENTS NUMBER NN = 1
MAX_EXTENTS NUMBER = CASE WHEN s.contents <> 'TEMPORARY' THEN 2147483645 END
MAX_SIZE NUMBER = 2147483645
PCT_INCREASE NUMBER = CASE WHEN s.contents = 'TEMPORARY' THEN 0 END
MIN_EXTLEN NUMBER = 65536
STATUS VARCHAR2(9) = 'ONLINE'
CONTENTS VARCHAR2(21) = s.contents
LOGGING VARCHAR2(9) = CASE WHEN s.contents = 'TEMPORARY' THEN 'NOLOGGING' ELSE 'LOGGING' END
FORCE_LOGGING VARCHAR2(3) = 'NO'
EXTENT_MANAGEMENT VARCHAR2(10) = 'LOCAL'
ALLOCATION_TYPE VARCHAR2(9) = CASE WHEN s.contents = 'TEMPORARY' THEN 'UNIFORM' ELSE 'SYSTEM' END
PLUGGED_IN VARCHAR2(3) = 'NO'
SEGMENT_SPACE_MANAGEMENT VARCHAR2(6) = CASE WHEN s.contents = 'PERMANENT' AND s.tablespace_name <> 'SYSTEM' THEN 'AUTO' ELSE 'MANUAL' END
DEF_TAB_COMPRESSION VARCHAR2(8) = 'DISABLED'
RETENTION VARCHAR2(11) = CASE WHEN s.contents = 'UNDO' THEN 'NOGUARANTEE' ELSE 'NOT APPLY' END
BIGFILE VARCHAR2(3) = 'NO'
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
WHERE f.contents <> 'TEMPORARY'
FILE_NAME VARCHAR2(513) = f.file_name
FILE_ID NUMBER = f.file_id
TABLESPACE_NAME VARCHAR2(30) = f.tablespace_name
BYTES NUMBER = f.blocks * f.block_size
BLOCKS NUMBER = f.blocks
STATUS VARCHAR2(9) = 'AVAILABLE'
RELATIVE_FNO NUMBER = f.file_id
AUTOEXTENSIBLE VARCHAR2(3) = 'YES'
MAXBYTES NUMBER = 34359721984
MAXBLOCKS NUMBER = 34359721984 / f.block_size
INCREMENT_BY NUMBER = 1
USER_BYTES NUMBER = (f.blocks - 8) * f.block_size
USER_BLOCKS NUMBER = f.blocks - 8
ONLINE_STATUS VARCHAR2(7) = CASE WHEN f.tablespace_name = 'SYSTEM' THEN 'SYSTEM' ELSE 'ONLINE' END
LOST_WRITE_PROTECT VARCHAR2(7) = 'OFF'

VIEW DBA_TEMP_FILES X -
COMMENT Information about database temp files
FROM brv_dict_files f
WHERE f.contents = 'TEMPORARY'
FILE_NAME VARCHAR2(513) = f.file_name
FILE_ID NUMBER = f.file_id
TABLESPACE_NAME VARCHAR2(30) NN = f.tablespace_name
BYTES NUMBER = f.blocks * f.block_size
BLOCKS NUMBER = f.blocks
STATUS CHAR(9) = 'ONLINE'
RELATIVE_FNO NUMBER = f.file_id
AUTOEXTENSIBLE VARCHAR2(3) = 'YES'
MAXBYTES NUMBER = 34359721984
MAXBLOCKS NUMBER = 34359721984 / f.block_size
INCREMENT_BY NUMBER = 1
USER_BYTES NUMBER = (f.blocks - 8) * f.block_size
USER_BLOCKS NUMBER = f.blocks - 8
SHARED VARCHAR2(13) = 'SHARED'
INST_ID NUMBER

VIEW DBA_FREE_SPACE X -
COMMENT Free extents in all tablespaces
FROM brv_dict_files f
WHERE f.contents <> 'TEMPORARY' AND f.free_blocks > 0
TABLESPACE_NAME VARCHAR2(30) = f.tablespace_name
FILE_ID NUMBER = f.file_id
BLOCK_ID NUMBER = f.blocks - f.free_blocks + 1
BYTES NUMBER = f.free_blocks * f.block_size
BLOCKS NUMBER = f.free_blocks
RELATIVE_FNO NUMBER = f.file_id

VIEW SEGMENTS DU OWNER
COMMENT Storage allocated for all database segments
FROM brv_dict_segments g JOIN brv_dict_tablespaces ts ON ts.tablespace_name = g.tablespace_name
OWN g.owner
OWNER VARCHAR2(128) = g.owner
SEGMENT_NAME VARCHAR2(128) = g.segment_name
PARTITION_NAME VARCHAR2(128)
SEGMENT_TYPE VARCHAR2(18) = g.segment_type
SEGMENT_SUBTYPE VARCHAR2(10) = 'ASSM'
TABLESPACE_NAME VARCHAR2(30) = g.tablespace_name
HEADER_FILE NUMBER = ts.file_id
HEADER_BLOCK NUMBER = 128
BYTES NUMBER = g.blocks * (SELECT page_size FROM pragma_page_size())
BLOCKS NUMBER = g.blocks
EXTENTS NUMBER = (g.blocks + 15) / 16
INITIAL_EXTENT NUMBER = 65536
NEXT_EXTENT NUMBER = 1048576
MIN_EXTENTS NUMBER = 1
MAX_EXTENTS NUMBER = 2147483645
MAX_SIZE NUMBER = 2147483645
RETENTION VARCHAR2(7)
MINRETENTION NUMBER
PCT_INCREASE NUMBER
FREELISTS NUMBER
FREELIST_GROUPS NUMBER
RELATIVE_FNO NUMBER = ts.file_id
BUFFER_POOL VARCHAR2(7) = 'DEFAULT'
FLASH_CACHE VARCHAR2(7) = 'DEFAULT'
CELL_FLASH_CACHE VARCHAR2(7) = 'DEFAULT'
INMEMORY VARCHAR2(8) = 'DISABLED'
INMEMORY_PRIORITY VARCHAR2(8)
INMEMORY_DISTRIBUTE VARCHAR2(15)
INMEMORY_DUPLICATE VARCHAR2(13)
INMEMORY_COMPRESSION VARCHAR2(17)
CELLMEMORY VARCHAR2(24)

VIEW DBA_EXTENTS X -
COMMENT Extents comprising all segments in the database
FROM (WITH RECURSIVE e(owner, segment_name, segment_type, tablespace_name, blocks, extent_id) AS (SELECT owner, segment_name, segment_type, tablespace_name, blocks, 0 FROM brv_dict_segments UNION ALL SELECT owner, segment_name, segment_type, tablespace_name, blocks, extent_id + 1 FROM e WHERE (extent_id + 1) * 16 < blocks) SELECT * FROM e) x JOIN brv_dict_tablespaces ts ON ts.tablespace_name = x.tablespace_name
OWNER VARCHAR2(128) = x.owner
SEGMENT_NAME VARCHAR2(128) = x.segment_name
PARTITION_NAME VARCHAR2(128)
SEGMENT_TYPE VARCHAR2(18) = x.segment_type
TABLESPACE_NAME VARCHAR2(30) = x.tablespace_name
EXTENT_ID NUMBER = x.extent_id
FILE_ID NUMBER = ts.file_id
BLOCK_ID NUMBER = 128 + x.extent_id * 16
BYTES NUMBER = min(16, x.blocks - x.extent_id * 16) * (SELECT page_size FROM pragma_page_size())
BLOCKS NUMBER = min(16, x.blocks - x.extent_id * 16)
RELATIVE_FNO NUMBER = ts.file_id

VIEW DBA_ROLLBACK_SEGS X -
COMMENT Description of rollback segments
FROM (SELECT 'SYSTEM' AS segment_name, 'SYS' AS owner, 'SYSTEM' AS tablespace_name, 0 AS segment_id, 1 AS file_id, 128 AS block_id, 'ONLINE' AS status UNION ALL SELECT '_SYSSMU1_1261223759$', 'PUBLIC', 'UNDOTBS1', 1, 3, 128, 'ONLINE' UNION ALL SELECT '_SYSSMU2_27624015$', 'PUBLIC', 'UNDOTBS1', 2, 3, 144, 'ONLINE') r
SEGMENT_NAME VARCHAR2(30) NN = r.segment_name
OWNER VARCHAR2(6) = r.owner
TABLESPACE_NAME VARCHAR2(30) NN = r.tablespace_name
SEGMENT_ID NUMBER NN = r.segment_id
FILE_ID NUMBER NN = r.file_id
BLOCK_ID NUMBER NN = r.block_id
INITIAL_EXTENT NUMBER = CASE WHEN r.segment_id = 0 THEN 114688 ELSE 131072 END
NEXT_EXTENT NUMBER = CASE WHEN r.segment_id = 0 THEN 57344 ELSE 65536 END
MIN_EXTENTS NUMBER NN = CASE WHEN r.segment_id = 0 THEN 1 ELSE 2 END
MAX_EXTENTS NUMBER NN = 32765
PCT_INCREASE NUMBER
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
