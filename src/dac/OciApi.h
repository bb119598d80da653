#pragma once

// The part of the Oracle Call Interface this program uses, declared from Oracle's public OCI
// documentation: handle and descriptor types, the constants we pass, and the signatures of the
// functions resolved at run time from the client library. Nothing here links against a client.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace oci {

using sword = int;
using sb1 = signed char;
using ub1 = unsigned char;
using sb2 = short;
using ub2 = unsigned short;
using sb4 = int;
using ub4 = unsigned int;
using oraub8 = uint64_t;
using OraText = unsigned char;
using boolean = int;

struct OCIEnv;
struct OCIError;
struct OCIServer;
struct OCISvcCtx;
struct OCISession;
struct OCIStmt;
struct OCIBind;
struct OCIDefine;
struct OCIParam;
struct OCILobLocator;
struct OCIDateTime;
struct OCISnapshot;

// Return codes.
constexpr sword OCI_SUCCESS = 0;
constexpr sword OCI_SUCCESS_WITH_INFO = 1;
constexpr sword OCI_NO_DATA = 100;
constexpr sword OCI_ERROR = -1;
constexpr sword OCI_INVALID_HANDLE = -2;
constexpr sword OCI_NEED_DATA = 99;

// Modes.
constexpr ub4 OCI_DEFAULT = 0x0;
constexpr ub4 OCI_THREADED = 0x1;
constexpr ub4 OCI_NTV_SYNTAX = 1;
constexpr ub4 OCI_CRED_RDBMS = 1;
constexpr ub4 OCI_CRED_EXT = 2;
constexpr ub4 OCI_SYSDBA = 0x00000002;
constexpr ub4 OCI_SYSOPER = 0x00000004;
constexpr ub4 OCI_SYSASM = 0x00008000;
constexpr ub4 OCI_SYSBKP = 0x00020000;
constexpr ub4 OCI_SYSDGD = 0x00040000;
constexpr ub4 OCI_SYSKMT = 0x00080000;
constexpr ub2 OCI_FETCH_NEXT = 0x02;
constexpr ub1 OCI_ONE_PIECE = 0;
constexpr ub1 OCI_FIRST_PIECE = 1;
constexpr ub1 OCI_NEXT_PIECE = 2;

// Handle and descriptor types.
constexpr ub4 OCI_HTYPE_ENV = 1;
constexpr ub4 OCI_HTYPE_ERROR = 2;
constexpr ub4 OCI_HTYPE_SVCCTX = 3;
constexpr ub4 OCI_HTYPE_STMT = 4;
constexpr ub4 OCI_HTYPE_SERVER = 8;
constexpr ub4 OCI_HTYPE_SESSION = 9;
constexpr ub4 OCI_DTYPE_LOB = 50;
constexpr ub4 OCI_DTYPE_PARAM = 53;
constexpr ub4 OCI_DTYPE_FILE = 56;
constexpr ub4 OCI_DTYPE_TIMESTAMP = 68;
constexpr ub4 OCI_DTYPE_TIMESTAMP_TZ = 69;
constexpr ub4 OCI_DTYPE_TIMESTAMP_LTZ = 70;

// Attributes.
constexpr ub4 OCI_ATTR_DATA_SIZE = 1;
constexpr ub4 OCI_ATTR_DATA_TYPE = 2;
constexpr ub4 OCI_ATTR_NAME = 4;
constexpr ub4 OCI_ATTR_PRECISION = 5;
constexpr ub4 OCI_ATTR_SCALE = 6;
constexpr ub4 OCI_ATTR_IS_NULL = 7;
constexpr ub4 OCI_ATTR_TYPE_NAME = 8;
constexpr ub4 OCI_ATTR_SERVER = 6;
constexpr ub4 OCI_ATTR_SESSION = 7;
constexpr ub4 OCI_ATTR_ROW_COUNT = 9;
constexpr ub4 OCI_ATTR_SQLFNCODE = 10;
constexpr ub4 OCI_ATTR_PARAM_COUNT = 18;
constexpr ub4 OCI_ATTR_USERNAME = 22;
constexpr ub4 OCI_ATTR_PASSWORD = 23;
constexpr ub4 OCI_ATTR_STMT_TYPE = 24;
constexpr ub4 OCI_ATTR_CHARSET_FORM = 32;
constexpr ub4 OCI_ATTR_PARSE_ERROR_OFFSET = 129;
constexpr ub4 OCI_ATTR_ROWS_FETCHED = 197;
constexpr ub4 OCI_ATTR_CHAR_SIZE = 286;
constexpr ub4 OCI_ATTR_TRANSACTION_IN_PROGRESS = 484;

constexpr ub2 OCI_STMT_SELECT = 1;
constexpr ub1 SQLCS_IMPLICIT = 1;
constexpr ub1 SQLCS_NCHAR = 2;
constexpr ub2 OCI_CHARSET_AL32UTF8 = 873;

// External data types.
constexpr ub2 SQLT_CHR = 1;
constexpr ub2 SQLT_NUM = 2;
constexpr ub2 SQLT_INT = 3;
constexpr ub2 SQLT_FLT = 4;
constexpr ub2 SQLT_STR = 5;
constexpr ub2 SQLT_VNU = 6;
constexpr ub2 SQLT_LNG = 8;
constexpr ub2 SQLT_RID = 11;
constexpr ub2 SQLT_DAT = 12;
constexpr ub2 SQLT_BFLOAT = 21;
constexpr ub2 SQLT_BDOUBLE = 22;
constexpr ub2 SQLT_BIN = 23;
constexpr ub2 SQLT_LBI = 24;
constexpr ub2 SQLT_LVC = 94;
constexpr ub2 SQLT_LVB = 95;
constexpr ub2 SQLT_AFC = 96;
constexpr ub2 SQLT_AVC = 97;
constexpr ub2 SQLT_IBFLOAT = 100;
constexpr ub2 SQLT_IBDOUBLE = 101;
constexpr ub2 SQLT_RDD = 104;
constexpr ub2 SQLT_NTY = 108;
constexpr ub2 SQLT_REF = 110;
constexpr ub2 SQLT_CLOB = 112;
constexpr ub2 SQLT_BLOB = 113;
constexpr ub2 SQLT_BFILEE = 114;
constexpr ub2 SQLT_RSET = 116;
constexpr ub2 SQLT_TIMESTAMP = 187;
constexpr ub2 SQLT_TIMESTAMP_TZ = 188;
constexpr ub2 SQLT_INTERVAL_YM = 189;
constexpr ub2 SQLT_INTERVAL_DS = 190;
constexpr ub2 SQLT_UROWID = 208;
constexpr ub2 SQLT_TIMESTAMP_LTZ = 232;
constexpr ub2 SQLT_BOL = 252;

// The functions resolved from the library, by the names of the C API.
struct TOciApi {
    sword (*OCIEnvNlsCreate)(OCIEnv **envp, ub4 mode, void *ctxp, void *(*malocfp)(void *, size_t),
                             void *(*ralocfp)(void *, void *, size_t), void (*mfreefp)(void *, void *),
                             size_t xtramem_sz, void **usrmempp, ub2 charset, ub2 ncharset);
    sword (*OCIHandleAlloc)(const void *parenth, void **hndlpp, ub4 type, size_t xtramem_sz,
                            void **usrmempp);
    sword (*OCIHandleFree)(void *hndlp, ub4 type);
    sword (*OCIDescriptorAlloc)(const void *parenth, void **descpp, ub4 type, size_t xtramem_sz,
                                void **usrmempp);
    sword (*OCIDescriptorFree)(void *descp, ub4 type);
    sword (*OCIServerAttach)(OCIServer *srvhp, OCIError *errhp, const OraText *dblink,
                             sb4 dblink_len, ub4 mode);
    sword (*OCIServerDetach)(OCIServer *srvhp, OCIError *errhp, ub4 mode);
    sword (*OCISessionBegin)(OCISvcCtx *svchp, OCIError *errhp, OCISession *usrhp, ub4 credt,
                             ub4 mode);
    sword (*OCISessionEnd)(OCISvcCtx *svchp, OCIError *errhp, OCISession *usrhp, ub4 mode);
    sword (*OCIStmtPrepare2)(OCISvcCtx *svchp, OCIStmt **stmtp, OCIError *errhp,
                             const OraText *stmt, ub4 stmt_len, const OraText *key, ub4 keylen,
                             ub4 language, ub4 mode);
    sword (*OCIStmtRelease)(OCIStmt *stmtp, OCIError *errhp, const OraText *key, ub4 keylen,
                            ub4 mode);
    sword (*OCIBindByName)(OCIStmt *stmtp, OCIBind **bindp, OCIError *errhp,
                           const OraText *placeholder, sb4 placeh_len, void *valuep, sb4 value_sz,
                           ub2 dty, void *indp, ub2 *alenp, ub2 *rcodep, ub4 maxarr_len,
                           ub4 *curelep, ub4 mode);
    sword (*OCIDefineByPos)(OCIStmt *stmtp, OCIDefine **defnp, OCIError *errhp, ub4 position,
                            void *valuep, sb4 value_sz, ub2 dty, void *indp, ub2 *rlenp,
                            ub2 *rcodep, ub4 mode);
    sword (*OCIStmtExecute)(OCISvcCtx *svchp, OCIStmt *stmtp, OCIError *errhp, ub4 iters,
                            ub4 rowoff, const OCISnapshot *snap_in, OCISnapshot *snap_out,
                            ub4 mode);
    sword (*OCIStmtFetch2)(OCIStmt *stmtp, OCIError *errhp, ub4 nrows, ub2 orientation,
                           sb4 fetchOffset, ub4 mode);
    sword (*OCIAttrGet)(const void *trgthndlp, ub4 trghndltyp, void *attributep, ub4 *sizep,
                        ub4 attrtype, OCIError *errhp);
    sword (*OCIAttrSet)(void *trgthndlp, ub4 trghndltyp, void *attributep, ub4 size,
                        ub4 attrtype, OCIError *errhp);
    sword (*OCIParamGet)(const void *hndlp, ub4 htype, OCIError *errhp, void **parmdpp, ub4 pos);
    sword (*OCIErrorGet)(void *hndlp, ub4 recordno, OraText *sqlstate, sb4 *errcodep,
                         OraText *bufp, ub4 bufsiz, ub4 type);
    sword (*OCITransCommit)(OCISvcCtx *svchp, OCIError *errhp, ub4 flags);
    sword (*OCITransRollback)(OCISvcCtx *svchp, OCIError *errhp, ub4 flags);
    sword (*OCIBreak)(void *hndlp, OCIError *errhp);
    sword (*OCIReset)(void *hndlp, OCIError *errhp);
    sword (*OCIServerVersion)(void *hndlp, OCIError *errhp, OraText *bufp, ub4 bufsz,
                              ub1 hndltype);
    sword (*OCILobGetLength2)(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp,
                              oraub8 *lenp);
    sword (*OCILobRead2)(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp,
                         oraub8 *byte_amtp, oraub8 *char_amtp, oraub8 offset, void *bufp,
                         oraub8 bufl, ub1 piece, void *ctxp, void *cbfp, ub2 csid, ub1 csfrm);
    sword (*OCILobLocatorAssign)(OCISvcCtx *svchp, OCIError *errhp, const OCILobLocator *src_locp,
                                 OCILobLocator **dst_locpp);
    sword (*OCIDateTimeGetDate)(void *hndl, OCIError *err, const OCIDateTime *datetime, sb2 *yr,
                                ub1 *mnth, ub1 *dy);
    sword (*OCIDateTimeGetTime)(void *hndl, OCIError *err, OCIDateTime *datetime, ub1 *hr,
                                ub1 *mm, ub1 *ss, ub4 *fsec);
    sword (*OCIDateTimeGetTimeZoneOffset)(void *hndl, OCIError *err, const OCIDateTime *datetime,
                                          sb1 *hr, sb1 *mm);
};

// Oracle's internal NUMBER (as a SQLT_VNU value: a length byte, then the number) as exact
// decimal text; "~" and "-~" for the infinities.
QString DecodeNumber(const ub1 *vnu);
// A decimal text ("-123.45", "1e-5") as a SQLT_VNU value of 22 bytes (a length byte, then the
// number); empty for text that is no number or lies beyond NUMBER's range.
QByteArray EncodeNumber(const QString &decimal);
// The significant digits of a decimal text, leading and trailing zeros not counted.
int SignificantDigits(const QString &decimal);
// A NUMBER's value as a fetched cell holds it, without its decimal text: 1 for an integer of up to
// 18 digits (whole), 2 for a value of up to 15 significant digits that one multiplication or
// division gives correctly rounded (real), 0 for any other (its text from DecodeNumber decides).
// The answer is the one the text gives: whole as the text's integer, real as the text's double.
int DecodeNumberValue(const ub1 *vnu, qint64 &whole, double &real);
// SQLT_DAT's seven bytes as "YYYY-MM-DD HH24:MI:SS"; and the reverse. FormatDate writes the text
// into out (32 bytes at least) and returns its length.
QString DecodeDate(const ub1 *dat);
int FormatDate(const ub1 *dat, char *out);
void EncodeDate(int year, int month, int day, int hour, int minute, int second, ub1 *dat);

} // namespace oci
