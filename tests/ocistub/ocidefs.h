#ifndef OCISTUB_OCIDEFS_H
#define OCISTUB_OCIDEFS_H

/* The Oracle Call Interface as its programmer's guide documents it: the scalar types, handle
   and descriptor types, constants and function signatures of the calls the stand-in client
   library exports. Written from the documentation for the stand-in and for the small C client
   that tests it; plain C, so that a C program can include it. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int sword;
typedef signed char sb1;
typedef unsigned char ub1;
typedef short sb2;
typedef unsigned short ub2;
typedef int sb4;
typedef unsigned int ub4;
typedef int64_t orasb8;
typedef uint64_t oraub8;
typedef unsigned char OraText;
typedef int boolean;
typedef double OCINumberDouble;

typedef struct OCIEnv OCIEnv;
typedef struct OCIError OCIError;
typedef struct OCIServer OCIServer;
typedef struct OCISvcCtx OCISvcCtx;
typedef struct OCISession OCISession;
typedef struct OCIAuthInfo OCIAuthInfo;
typedef struct OCIStmt OCIStmt;
typedef struct OCIBind OCIBind;
typedef struct OCIDefine OCIDefine;
typedef struct OCIParam OCIParam;
typedef struct OCILobLocator OCILobLocator;
typedef struct OCIDateTime OCIDateTime;
typedef struct OCIInterval OCIInterval;
typedef struct OCIRowid OCIRowid;
typedef struct OCISnapshot OCISnapshot;
typedef struct OCISPool OCISPool;
typedef struct OCIThreadKey OCIThreadKey;
typedef struct OCIString OCIString;
typedef struct OCIRaw OCIRaw;
typedef void (*OCIThreadKeyDestFunc)(void *);

/* OCINumber: Oracle's NUMBER in its 22-byte form (a length byte, then up to 21 bytes). */
typedef struct OCINumber {
    ub1 OCINumberPart[22];
} OCINumber;

/* Return codes. */
#define OCI_SUCCESS 0
#define OCI_SUCCESS_WITH_INFO 1
#define OCI_NO_DATA 100
#define OCI_ERROR (-1)
#define OCI_INVALID_HANDLE (-2)
#define OCI_NEED_DATA 99
#define OCI_STILL_EXECUTING (-3123)

/* Modes. */
#define OCI_DEFAULT 0x00000000
#define OCI_THREADED 0x00000001
#define OCI_OBJECT 0x00000002
#define OCI_NTV_SYNTAX 1
#define OCI_CRED_RDBMS 1
#define OCI_CRED_EXT 2
#define OCI_SYSDBA 0x00000002
#define OCI_SYSOPER 0x00000004
#define OCI_SYSASM 0x00008000
#define OCI_SYSBKP 0x00020000
#define OCI_SYSDGD 0x00040000
#define OCI_SYSKMT 0x00080000
#define OCI_DESCRIBE_ONLY 0x00000010
#define OCI_COMMIT_ON_SUCCESS 0x00000020
#define OCI_STMT_SCROLLABLE_READONLY 0x00000008
#define OCI_PREP2_CACHE_SEARCHONLY 0x0010
#define OCI_STRLS_CACHE_DELETE 0x0010
#define OCI_SESSGET_SPOOL 0x0001
#define OCI_SESSGET_STMTCACHE 0x0004
#define OCI_SPD_FORCE 0x0001
#define OCI_FETCH_CURRENT 0x01
#define OCI_FETCH_NEXT 0x02
#define OCI_FETCH_FIRST 0x04
#define OCI_FETCH_LAST 0x08
#define OCI_FETCH_PRIOR 0x10
#define OCI_FETCH_ABSOLUTE 0x20
#define OCI_FETCH_RELATIVE 0x40
#define OCI_ONE_PIECE 0
#define OCI_FIRST_PIECE 1
#define OCI_NEXT_PIECE 2
#define OCI_LAST_PIECE 3
#define OCI_DURATION_SESSION 10
#define OCI_DURATION_STATEMENT 13
#define OCI_TEMP_BLOB 1
#define OCI_TEMP_CLOB 2
#define OCI_LOB_READONLY 1
#define OCI_LOB_READWRITE 2
#define OCI_NUMBER_UNSIGNED 0
#define OCI_NUMBER_SIGNED 2
#define OCI_NLS_MAXBUFSZ 100
#define OCI_NLS_CHARSET_MAXBYTESZ 91
#define OCI_NLS_CHARSET_FIXEDWIDTH 93

/* Handle and descriptor types. */
#define OCI_HTYPE_ENV 1
#define OCI_HTYPE_ERROR 2
#define OCI_HTYPE_SVCCTX 3
#define OCI_HTYPE_STMT 4
#define OCI_HTYPE_BIND 5
#define OCI_HTYPE_DEFINE 6
#define OCI_HTYPE_DESCRIBE 7
#define OCI_HTYPE_SERVER 8
#define OCI_HTYPE_SESSION 9
#define OCI_HTYPE_AUTHINFO OCI_HTYPE_SESSION
#define OCI_HTYPE_TRANS 10
#define OCI_HTYPE_SPOOL 27
#define OCI_DTYPE_LOB 50
#define OCI_DTYPE_SNAP 51
#define OCI_DTYPE_PARAM 53
#define OCI_DTYPE_ROWID 54
#define OCI_DTYPE_FILE 56
#define OCI_DTYPE_INTERVAL_YM 62
#define OCI_DTYPE_INTERVAL_DS 63
#define OCI_DTYPE_DATE 65
#define OCI_DTYPE_TIMESTAMP 68
#define OCI_DTYPE_TIMESTAMP_TZ 69
#define OCI_DTYPE_TIMESTAMP_LTZ 70

/* Attributes. */
#define OCI_ATTR_DATA_SIZE 1
#define OCI_ATTR_DATA_TYPE 2
#define OCI_ATTR_NAME 4
#define OCI_ATTR_PRECISION 5
#define OCI_ATTR_SCALE 6
#define OCI_ATTR_IS_NULL 7
#define OCI_ATTR_TYPE_NAME 8
#define OCI_ATTR_SERVER 6
#define OCI_ATTR_SESSION 7
#define OCI_ATTR_ROW_COUNT 9
#define OCI_ATTR_SQLFNCODE 10
#define OCI_ATTR_PREFETCH_ROWS 11
#define OCI_ATTR_PREFETCH_MEMORY 13
#define OCI_ATTR_PARAM_COUNT 18
#define OCI_ATTR_ROWID 19
#define OCI_ATTR_USERNAME 22
#define OCI_ATTR_PASSWORD 23
#define OCI_ATTR_STMT_TYPE 24
#define OCI_ATTR_CHARSET_ID 31
#define OCI_ATTR_CHARSET_FORM 32
#define OCI_ATTR_MAXDATA_SIZE 33
#define OCI_ATTR_PARSE_ERROR_OFFSET 129
#define OCI_ATTR_SERVER_STATUS 143
#define OCI_ATTR_STATEMENT 144
#define OCI_ATTR_CURRENT_POSITION 164
#define OCI_ATTR_STMTCACHESIZE 176
#define OCI_ATTR_BIND_COUNT 190
#define OCI_ATTR_ROWS_FETCHED 197
#define OCI_ATTR_ENV_UTF16 209
#define OCI_ATTR_ENV_NCHARSET_ID 262
#define OCI_ATTR_CLIENT_IDENTIFIER 278
#define OCI_ATTR_CHAR_SIZE 286
#define OCI_ATTR_SPOOL_OPEN_COUNT 311
#define OCI_ATTR_SPOOL_MIN 312
#define OCI_ATTR_SPOOL_MAX 313
#define OCI_ATTR_MODULE 366
#define OCI_ATTR_ACTION 367
#define OCI_ATTR_CLIENT_INFO 368
#define OCI_ATTR_DRIVER_NAME 424
#define OCI_ATTR_IMPLICIT_RESULT_COUNT 463
#define OCI_ATTR_TRANSACTION_IN_PROGRESS 484
#define OCI_ATTR_CALL_TIMEOUT 531
#define OCI_ATTR_ENV_CHARSET_ID OCI_ATTR_CHARSET_ID

#define OCI_SERVER_NOT_CONNECTED 0x0
#define OCI_SERVER_NORMAL 0x1

/* Statement types. */
#define OCI_STMT_UNKNOWN 0
#define OCI_STMT_SELECT 1
#define OCI_STMT_UPDATE 2
#define OCI_STMT_DELETE 3
#define OCI_STMT_INSERT 4
#define OCI_STMT_CREATE 5
#define OCI_STMT_DROP 6
#define OCI_STMT_ALTER 7
#define OCI_STMT_BEGIN 8
#define OCI_STMT_DECLARE 9
#define OCI_STMT_CALL 10
#define OCI_STMT_MERGE 16

/* Character set forms and ids. */
#define SQLCS_IMPLICIT 1
#define SQLCS_NCHAR 2
#define OCI_UTF16ID 1000
#define OCI_CHARSET_AL32UTF8 873
#define OCI_CHARSET_AL16UTF16 2000
#define OCI_CHARSET_US7ASCII 1
#define OCI_CHARSET_UTF8 871

/* External data types. */
#define SQLT_CHR 1
#define SQLT_NUM 2
#define SQLT_INT 3
#define SQLT_FLT 4
#define SQLT_STR 5
#define SQLT_VNU 6
#define SQLT_LNG 8
#define SQLT_VCS 9
#define SQLT_RID 11
#define SQLT_DAT 12
#define SQLT_VBI 15
#define SQLT_BFLOAT 21
#define SQLT_BDOUBLE 22
#define SQLT_BIN 23
#define SQLT_LBI 24
#define SQLT_UIN 68
#define SQLT_LVC 94
#define SQLT_LVB 95
#define SQLT_AFC 96
#define SQLT_AVC 97
#define SQLT_IBFLOAT 100
#define SQLT_IBDOUBLE 101
#define SQLT_RDD 104
#define SQLT_NTY 108
#define SQLT_REF 110
#define SQLT_CLOB 112
#define SQLT_BLOB 113
#define SQLT_BFILEE 114
#define SQLT_RSET 116
#define SQLT_ODT 156
#define SQLT_DATE 184
#define SQLT_TIMESTAMP 187
#define SQLT_TIMESTAMP_TZ 188
#define SQLT_INTERVAL_YM 189
#define SQLT_INTERVAL_DS 190
#define SQLT_UROWID 208
#define SQLT_TIMESTAMP_LTZ 232
#define SQLT_BOL 252

#if defined(__GNUC__)
#define OCISTUB_API __attribute__((visibility("default")))
#else
#define OCISTUB_API
#endif

/* Environment, handles and descriptors. */
OCISTUB_API sword OCIEnvCreate(OCIEnv **envhpp, ub4 mode, void *ctxp,
                               void *(*malocfp)(void *, size_t), void *(*ralocfp)(void *, void *, size_t),
                               void (*mfreefp)(void *, void *), size_t xtramem_sz, void **usrmempp);
OCISTUB_API sword OCIEnvNlsCreate(OCIEnv **envhpp, ub4 mode, void *ctxp,
                                  void *(*malocfp)(void *, size_t), void *(*ralocfp)(void *, void *, size_t),
                                  void (*mfreefp)(void *, void *), size_t xtramem_sz, void **usrmempp,
                                  ub2 charset, ub2 ncharset);
OCISTUB_API sword OCIHandleAlloc(const void *parenth, void **hndlpp, ub4 type, size_t xtramem_sz,
                                 void **usrmempp);
OCISTUB_API sword OCIHandleFree(void *hndlp, ub4 type);
OCISTUB_API sword OCIDescriptorAlloc(const void *parenth, void **descpp, ub4 type, size_t xtramem_sz,
                                     void **usrmempp);
OCISTUB_API sword OCIDescriptorFree(void *descp, ub4 type);
OCISTUB_API sword OCIAttrGet(const void *trgthndlp, ub4 trghndltyp, void *attributep, ub4 *sizep,
                             ub4 attrtype, OCIError *errhp);
OCISTUB_API sword OCIAttrSet(void *trgthndlp, ub4 trghndltyp, void *attributep, ub4 size, ub4 attrtype,
                             OCIError *errhp);
OCISTUB_API sword OCIParamGet(const void *hndlp, ub4 htype, OCIError *errhp, void **parmdpp, ub4 pos);
OCISTUB_API sword OCIErrorGet(void *hndlp, ub4 recordno, OraText *sqlstate, sb4 *errcodep, OraText *bufp,
                              ub4 bufsiz, ub4 type);
OCISTUB_API void OCIClientVersion(sword *major_version, sword *minor_version, sword *update_num,
                                  sword *patch_num, sword *port_update_num);
OCISTUB_API sword OCIContextSetValue(void *hdl, OCIError *err, ub2 duration, ub1 *key, ub1 keylen,
                                     void *ctx_value);
OCISTUB_API sword OCIContextGetValue(void *hdl, OCIError *err, ub1 *key, ub1 keylen, void **ctx_value);
OCISTUB_API sword OCIMemoryAlloc(void *hdl, OCIError *err, void **mem, ub2 dur, ub4 size, ub4 flags);
OCISTUB_API sword OCIMemoryFree(void *hdl, OCIError *err, void *mem);

/* Threads. */
OCISTUB_API void OCIThreadProcessInit(void);
OCISTUB_API sword OCIThreadInit(void *hndl, OCIError *err);
OCISTUB_API sword OCIThreadTerm(void *hndl, OCIError *err);
OCISTUB_API sword OCIThreadKeyInit(void *hndl, OCIError *err, OCIThreadKey **key,
                                   OCIThreadKeyDestFunc destFn);
OCISTUB_API sword OCIThreadKeyDestroy(void *hndl, OCIError *err, OCIThreadKey **key);
OCISTUB_API sword OCIThreadKeyGet(void *hndl, OCIError *err, OCIThreadKey *key, void **pValue);
OCISTUB_API sword OCIThreadKeySet(void *hndl, OCIError *err, OCIThreadKey *key, void *value);

/* Servers, sessions and pools. */
OCISTUB_API sword OCIServerAttach(OCIServer *srvhp, OCIError *errhp, const OraText *dblink, sb4 dblink_len,
                                  ub4 mode);
OCISTUB_API sword OCIServerDetach(OCIServer *srvhp, OCIError *errhp, ub4 mode);
OCISTUB_API sword OCISessionBegin(OCISvcCtx *svchp, OCIError *errhp, OCISession *usrhp, ub4 credt,
                                  ub4 mode);
OCISTUB_API sword OCISessionEnd(OCISvcCtx *svchp, OCIError *errhp, OCISession *usrhp, ub4 mode);
OCISTUB_API sword OCISessionGet(OCIEnv *envhp, OCIError *errhp, OCISvcCtx **svchp, OCIAuthInfo *authInfop,
                                OraText *dbName, ub4 dbName_len, const OraText *tagInfo, ub4 tagInfo_len,
                                OraText **retTagInfo, ub4 *retTagInfo_len, boolean *found, ub4 mode);
OCISTUB_API sword OCISessionRelease(OCISvcCtx *svchp, OCIError *errhp, OraText *tag, ub4 tag_len, ub4 mode);
OCISTUB_API sword OCISessionPoolCreate(OCIEnv *envhp, OCIError *errhp, OCISPool *spoolhp, OraText **poolName,
                                       ub4 *poolNameLen, const OraText *connStr, ub4 connStrLen, ub4 sessMin,
                                       ub4 sessMax, ub4 sessIncr, OraText *userid, ub4 useridLen,
                                       OraText *password, ub4 passwordLen, ub4 mode);
OCISTUB_API sword OCISessionPoolDestroy(OCISPool *spoolhp, OCIError *errhp, ub4 mode);
OCISTUB_API sword OCIPasswordChange(OCISvcCtx *svchp, OCIError *errhp, const OraText *user_name,
                                    ub4 usernm_len, const OraText *opasswd, ub4 opasswd_len,
                                    const OraText *npasswd, ub4 npasswd_len, ub4 mode);
OCISTUB_API sword OCIPing(OCISvcCtx *svchp, OCIError *errhp, ub4 mode);
OCISTUB_API sword OCIServerVersion(void *hndlp, OCIError *errhp, OraText *bufp, ub4 bufsz, ub1 hndltype);
OCISTUB_API sword OCIServerRelease(void *hndlp, OCIError *errhp, OraText *bufp, ub4 bufsz, ub1 hndltype,
                                   ub4 *version);
OCISTUB_API sword OCIServerRelease2(void *hndlp, OCIError *errhp, OraText *bufp, ub4 bufsz, ub1 hndltype,
                                    ub4 *version, ub4 mode);
OCISTUB_API sword OCIBreak(void *hndlp, OCIError *errhp);
OCISTUB_API sword OCIReset(void *hndlp, OCIError *errhp);
OCISTUB_API sword OCITransCommit(OCISvcCtx *svchp, OCIError *errhp, ub4 flags);
OCISTUB_API sword OCITransRollback(OCISvcCtx *svchp, OCIError *errhp, ub4 flags);

/* Statements. */
OCISTUB_API sword OCIStmtPrepare2(OCISvcCtx *svchp, OCIStmt **stmtp, OCIError *errhp, const OraText *stmt,
                                  ub4 stmt_len, const OraText *key, ub4 keylen, ub4 language, ub4 mode);
OCISTUB_API sword OCIStmtRelease(OCIStmt *stmtp, OCIError *errhp, const OraText *key, ub4 keylen, ub4 mode);
OCISTUB_API sword OCIStmtExecute(OCISvcCtx *svchp, OCIStmt *stmtp, OCIError *errhp, ub4 iters, ub4 rowoff,
                                 const OCISnapshot *snap_in, OCISnapshot *snap_out, ub4 mode);
OCISTUB_API sword OCIStmtFetch2(OCIStmt *stmtp, OCIError *errhp, ub4 nrows, ub2 orientation,
                                sb4 fetchOffset, ub4 mode);
OCISTUB_API sword OCIStmtGetBindInfo(OCIStmt *stmtp, OCIError *errhp, ub4 size, ub4 startloc, sb4 *found,
                                     OraText *bvnp[], ub1 bvnl[], OraText *invp[], ub1 inpl[], ub1 dupl[],
                                     OCIBind **hndl);
OCISTUB_API sword OCIStmtGetNextResult(OCIStmt *stmthp, OCIError *errhp, void **result, ub4 *rtype,
                                       ub4 mode);
OCISTUB_API sword OCIBindByName(OCIStmt *stmtp, OCIBind **bindp, OCIError *errhp, const OraText *placeholder,
                                sb4 placeh_len, void *valuep, sb4 value_sz, ub2 dty, void *indp, ub2 *alenp,
                                ub2 *rcodep, ub4 maxarr_len, ub4 *curelep, ub4 mode);
OCISTUB_API sword OCIBindByName2(OCIStmt *stmtp, OCIBind **bindp, OCIError *errhp,
                                 const OraText *placeholder, sb4 placeh_len, void *valuep, int64_t value_sz,
                                 ub2 dty, void *indp, ub4 *alenp, ub2 *rcodep, ub4 maxarr_len, ub4 *curelep,
                                 ub4 mode);
OCISTUB_API sword OCIBindByPos(OCIStmt *stmtp, OCIBind **bindp, OCIError *errhp, ub4 position, void *valuep,
                               sb4 value_sz, ub2 dty, void *indp, ub2 *alenp, ub2 *rcodep, ub4 maxarr_len,
                               ub4 *curelep, ub4 mode);
OCISTUB_API sword OCIDefineByPos(OCIStmt *stmtp, OCIDefine **defnp, OCIError *errhp, ub4 position,
                                 void *valuep, sb4 value_sz, ub2 dty, void *indp, ub2 *rlenp, ub2 *rcodep,
                                 ub4 mode);
OCISTUB_API sword OCIBindByPos2(OCIStmt *stmtp, OCIBind **bindp, OCIError *errhp, ub4 position, void *valuep,
                                int64_t value_sz, ub2 dty, void *indp, ub4 *alenp, ub2 *rcodep, ub4 maxarr_len,
                                ub4 *curelep, ub4 mode);
OCISTUB_API sword OCIDefineByPos2(OCIStmt *stmtp, OCIDefine **defnp, OCIError *errhp, ub4 position,
                                  void *valuep, int64_t value_sz, ub2 dty, void *indp, ub4 *rlenp, ub2 *rcodep,
                                  ub4 mode);

/* LOBs. */
OCISTUB_API sword OCILobGetLength2(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, oraub8 *lenp);
OCISTUB_API sword OCILobRead2(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, oraub8 *byte_amtp,
                              oraub8 *char_amtp, oraub8 offset, void *bufp, oraub8 bufl, ub1 piece, void *ctxp,
                              void *cbfp, ub2 csid, ub1 csfrm);
OCISTUB_API sword OCILobWrite2(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, oraub8 *byte_amtp,
                               oraub8 *char_amtp, oraub8 offset, void *bufp, oraub8 buflen, ub1 piece,
                               void *ctxp, void *cbfp, ub2 csid, ub1 csfrm);
OCISTUB_API sword OCILobTrim2(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, oraub8 newlen);
OCISTUB_API sword OCILobGetChunkSize(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, ub4 *chunksizep);
OCISTUB_API sword OCILobCreateTemporary(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, ub2 csid,
                                        ub1 csfrm, ub1 lobtype, boolean cache, ub2 duration);
OCISTUB_API sword OCILobFreeTemporary(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp);
OCISTUB_API sword OCILobIsTemporary(OCIEnv *envhp, OCIError *errhp, OCILobLocator *locp, boolean *is_temporary);
OCISTUB_API sword OCILobOpen(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, ub1 mode);
OCISTUB_API sword OCILobClose(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp);
OCISTUB_API sword OCILobIsOpen(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, boolean *flag);
OCISTUB_API sword OCILobLocatorAssign(OCISvcCtx *svchp, OCIError *errhp, const OCILobLocator *src_locp,
                                      OCILobLocator **dst_locpp);

/* Dates, times and intervals. */
OCISTUB_API sword OCIDateTimeGetDate(void *hndl, OCIError *err, const OCIDateTime *datetime, sb2 *yr,
                                     ub1 *mnth, ub1 *dy);
OCISTUB_API sword OCIDateTimeGetTime(void *hndl, OCIError *err, OCIDateTime *datetime, ub1 *hr, ub1 *mm,
                                     ub1 *ss, ub4 *fsec);
OCISTUB_API sword OCIDateTimeGetTimeZoneOffset(void *hndl, OCIError *err, const OCIDateTime *datetime,
                                               sb1 *hr, sb1 *mm);
OCISTUB_API sword OCIDateTimeConstruct(void *hndl, OCIError *err, OCIDateTime *datetime, sb2 yr, ub1 mnth,
                                       ub1 dy, ub1 hr, ub1 mm, ub1 ss, ub4 fsec, OraText *timezone,
                                       size_t timezone_length);
OCISTUB_API sword OCIIntervalGetDaySecond(void *hndl, OCIError *err, sb4 *dy, sb4 *hr, sb4 *mm, sb4 *ss,
                                          sb4 *fsec, const OCIInterval *interval);
OCISTUB_API sword OCIIntervalSetDaySecond(void *hndl, OCIError *err, sb4 dy, sb4 hr, sb4 mm, sb4 ss, sb4 fsec,
                                          OCIInterval *result);
OCISTUB_API sword OCIIntervalGetYearMonth(void *hndl, OCIError *err, sb4 *yr, sb4 *mnth,
                                          const OCIInterval *interval);
OCISTUB_API sword OCIIntervalSetYearMonth(void *hndl, OCIError *err, sb4 yr, sb4 mnth, OCIInterval *result);

/* Numbers, row ids, strings and raw values. */
OCISTUB_API sword OCINumberFromInt(OCIError *err, const void *inum, unsigned int inum_length,
                                   unsigned int inum_s_flag, OCINumber *number);
OCISTUB_API sword OCINumberToInt(OCIError *err, const OCINumber *number, unsigned int rsl_length,
                                 unsigned int rsl_flag, void *rsl);
OCISTUB_API sword OCINumberFromReal(OCIError *err, const void *rnum, unsigned int rnum_length, OCINumber *number);
OCISTUB_API sword OCINumberToReal(OCIError *err, const OCINumber *number, unsigned int rsl_length, void *rsl);
OCISTUB_API sword OCIRowidToChar(OCIRowid *rowidDesc, OraText *outbfp, ub2 *outbflp, OCIError *errhp);
OCISTUB_API sword OCIStringAssignText(OCIEnv *env, OCIError *err, const OraText *rhs, ub4 rhs_len,
                                      OCIString **lhs);
OCISTUB_API OraText *OCIStringPtr(OCIEnv *env, const OCIString *vs);
OCISTUB_API ub4 OCIStringSize(OCIEnv *env, const OCIString *vs);
OCISTUB_API sword OCIRawAssignBytes(OCIEnv *env, OCIError *err, const ub1 *rhs, ub4 rhs_len, OCIRaw **lhs);
OCISTUB_API ub1 *OCIRawPtr(OCIEnv *env, const OCIRaw *raw);
OCISTUB_API ub4 OCIRawSize(OCIEnv *env, const OCIRaw *raw);

/* Globalization. */
OCISTUB_API ub2 OCINlsCharSetNameToId(void *envhp, const OraText *name);
OCISTUB_API sword OCINlsCharSetIdToName(void *envhp, OraText *buf, size_t buflen, ub2 id);
OCISTUB_API sword OCINlsNumericInfoGet(void *envhp, OCIError *errhp, sb4 *val, ub2 item);

#ifdef __cplusplus
}
#endif

#endif
