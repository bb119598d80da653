/* An ordinary OCI program: logs on to the database named on its command line as DEMO, makes a
   table of every scalar type, inserts with binds (by name, by position, an array of rows), fetches
   with defines of every type in arrays, reads LOBs, calls PL/SQL with OUT binds, and checks the
   documented behaviour of return codes, indicators, error records, handles and the statement
   cache. Prints one line per failed check and exits with the number of failures. */

#include "ocidefs.h"

#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static int failures = 0;

#define CHECK(cond, what)                                                                          \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            ++failures;                                                                            \
            printf("FAIL line %d: %s\n", __LINE__, what);                                          \
        }                                                                                          \
    } while (0)

static OCIEnv *env;
static OCIError *err;
static OCIServer *srv;
static OCISvcCtx *svc;
static OCISession *ses;

static sb4 last_code(char *text, size_t size)
{
    sb4 code = 0;
    text[0] = 0;
    OCIErrorGet(err, 1, NULL, &code, (OraText *)text, (ub4)size, OCI_HTYPE_ERROR);
    return code;
}

static sword run(const char *sql)
{
    OCIStmt *stmt = NULL;
    sword rc = OCIStmtPrepare2(svc, &stmt, err, (const OraText *)sql, (ub4)strlen(sql), NULL, 0, OCI_NTV_SYNTAX,
                               OCI_DEFAULT);
    if (rc == OCI_SUCCESS) {
        rc = OCIStmtExecute(svc, stmt, err, 1, 0, NULL, NULL, OCI_DEFAULT);
    }
    if (rc != OCI_SUCCESS) {
        char text[512];
        last_code(text, sizeof text);
        printf("  %s: %s", sql, text);
    }
    if (stmt) {
        OCIStmtRelease(stmt, err, NULL, 0, OCI_STRLS_CACHE_DELETE);
    }
    return rc;
}

static int logon(OCIEnv *e, OCIError *r, OCIServer **s, OCISvcCtx **c, OCISession **u, const char *db,
                 const void *user, ub4 user_len, const void *password, ub4 password_len, const void *dbtext,
                 ub4 dbtext_len)
{
    (void)db;
    OCIHandleAlloc(e, (void **)s, OCI_HTYPE_SERVER, 0, NULL);
    OCIHandleAlloc(e, (void **)c, OCI_HTYPE_SVCCTX, 0, NULL);
    OCIHandleAlloc(e, (void **)u, OCI_HTYPE_SESSION, 0, NULL);
    if (OCIServerAttach(*s, r, (const OraText *)dbtext, (sb4)dbtext_len, OCI_DEFAULT) != OCI_SUCCESS) {
        return 0;
    }
    OCIAttrSet(*c, OCI_HTYPE_SVCCTX, *s, 0, OCI_ATTR_SERVER, r);
    OCIAttrSet(*u, OCI_HTYPE_SESSION, (void *)user, user_len, OCI_ATTR_USERNAME, r);
    OCIAttrSet(*u, OCI_HTYPE_SESSION, (void *)password, password_len, OCI_ATTR_PASSWORD, r);
    if (OCISessionBegin(*c, r, *u, OCI_CRED_RDBMS, OCI_DEFAULT) != OCI_SUCCESS) {
        return 0;
    }
    OCIAttrSet(*c, OCI_HTYPE_SVCCTX, *u, 0, OCI_ATTR_SESSION, r);
    return 1;
}

static void *breaker(void *arg)
{
    (void)arg;
    usleep(300 * 1000);
    OCIError *breakErr = NULL;
    OCIHandleAlloc(env, (void **)&breakErr, OCI_HTYPE_ERROR, 0, NULL);
    OCIBreak(svc, breakErr);
    OCIHandleFree(breakErr, OCI_HTYPE_ERROR);
    return NULL;
}

static void check_types(void)
{
    CHECK(run("create table t_all (id number(10) primary key, n number, d2 number(10,2), bd binary_double, "
              "bf binary_float, vc varchar2(20), nv nvarchar2(20), ch char(5), dt date, ts timestamp(6), "
              "tz timestamp(3) with time zone, ym interval year to month, ds interval day to second, rw raw(8), "
              "c clob, b blob)") == OCI_SUCCESS,
          "create table");

    /* Three rows in one execute: arrays of binds by name and by position. */
    const char *ins = "insert into t_all (id, n, d2, bd, vc, ch, dt, rw) values (:id, :n, :d2, :bd, :vc, :ch, :dt, :rw)";
    OCIStmt *stmt = NULL;
    CHECK(OCIStmtPrepare2(svc, &stmt, err, (const OraText *)ins, (ub4)strlen(ins), NULL, 0, OCI_NTV_SYNTAX,
                          OCI_DEFAULT) == OCI_SUCCESS, "prepare insert");
    ub2 type = 0;
    OCIAttrGet(stmt, OCI_HTYPE_STMT, &type, NULL, OCI_ATTR_STMT_TYPE, err);
    CHECK(type == OCI_STMT_INSERT, "statement type INSERT");
    int ids[3] = {1, 2, 3};
    double ns[3] = {1.5, -2.25, 1e20};
    OCINumber d2[3];
    double bd[3] = {0.1, 2.5, -3};
    char vc[3][20] = {"alpha", "", "gamma"};
    ub2 vclen[3] = {5, 0, 5};
    sb2 vcind[3] = {0, -1, 0};
    char ch[3][5] = {"ab", "cd", "ef"};
    ub2 chlen[3] = {2, 2, 2};
    ub1 dt[3][7] = {{120, 124, 2, 29, 13, 31, 1}, {119, 101, 1, 1, 1, 1, 1}, {120, 100, 12, 31, 24, 60, 60}};
    ub1 rw[3][8] = {{0xde, 0xad}, {0}, {0xbe, 0xef, 0x01}};
    ub2 rwlen[3] = {2, 1, 3};
    long long v;
    for (int i = 0; i < 3; ++i) {
        v = 1000 * (i + 1) + 7;
        OCINumberFromInt(err, &v, sizeof v, OCI_NUMBER_SIGNED, &d2[i]);
    }
    OCIBind *b[8] = {0};
    CHECK(OCIBindByName(stmt, &b[0], err, (const OraText *)":id", 3, ids, sizeof(int), SQLT_INT, NULL, NULL, NULL,
                        0, NULL, OCI_DEFAULT) == OCI_SUCCESS, "bind by name");
    CHECK(OCIBindByPos(stmt, &b[1], err, 2, ns, sizeof(double), SQLT_FLT, NULL, NULL, NULL, 0, NULL,
                       OCI_DEFAULT) == OCI_SUCCESS, "bind by position");
    CHECK(OCIBindByName(stmt, &b[2], err, (const OraText *)":D2", 3, d2, sizeof(OCINumber), SQLT_VNU, NULL, NULL,
                        NULL, 0, NULL, OCI_DEFAULT) == OCI_SUCCESS, "bind a NUMBER, name in another case");
    OCIBindByName(stmt, &b[3], err, (const OraText *)":bd", 3, bd, sizeof(double), SQLT_BDOUBLE, NULL, NULL, NULL,
                  0, NULL, OCI_DEFAULT);
    OCIBindByName(stmt, &b[4], err, (const OraText *)":vc", 3, vc, 20, SQLT_CHR, vcind, vclen, NULL, 0, NULL,
                  OCI_DEFAULT);
    OCIBindByName(stmt, &b[5], err, (const OraText *)":ch", 3, ch, 5, SQLT_AFC, NULL, chlen, NULL, 0, NULL,
                  OCI_DEFAULT);
    OCIBindByName(stmt, &b[6], err, (const OraText *)":dt", 3, dt, 7, SQLT_DAT, NULL, NULL, NULL, 0, NULL,
                  OCI_DEFAULT);
    OCIBindByName(stmt, &b[7], err, (const OraText *)":rw", 3, rw, 8, SQLT_BIN, NULL, rwlen, NULL, 0, NULL,
                  OCI_DEFAULT);
    OCIBind *bad = NULL;
    char text[512];
    CHECK(OCIBindByName(stmt, &bad, err, (const OraText *)":nope", 5, ids, 4, SQLT_INT, NULL, NULL, NULL, 0, NULL,
                        OCI_DEFAULT) == OCI_ERROR && last_code(text, sizeof text) == 1036,
          "an unknown placeholder gives ORA-01036");
    CHECK(OCIStmtExecute(svc, stmt, err, 3, 0, NULL, NULL, OCI_DEFAULT) == OCI_SUCCESS, "array insert");
    ub4 rows = 0;
    OCIAttrGet(stmt, OCI_HTYPE_STMT, &rows, NULL, OCI_ATTR_ROW_COUNT, err);
    CHECK(rows == 3, "three rows inserted");
    CHECK(OCIStmtExecute(svc, stmt, err, 0, 0, NULL, NULL, OCI_DEFAULT) == OCI_ERROR &&
          last_code(text, sizeof text) == 24333, "DML with no iterations gives ORA-24333");
    OCIStmtRelease(stmt, err, NULL, 0, OCI_DEFAULT);

    /* Timestamps, intervals and LOBs through descriptors. */
    const char *upd = "update t_all set ts = :ts, tz = :tz, ym = :ym, ds = :ds, c = :c, b = :b, nv = :nv where id = 1";
    OCIDateTime *ts = NULL, *tz = NULL;
    OCIInterval *ym = NULL, *ds = NULL;
    OCILobLocator *clob = NULL, *blob = NULL;
    OCIDescriptorAlloc(env, (void **)&ts, OCI_DTYPE_TIMESTAMP, 0, NULL);
    OCIDescriptorAlloc(env, (void **)&tz, OCI_DTYPE_TIMESTAMP_TZ, 0, NULL);
    OCIDescriptorAlloc(env, (void **)&ym, OCI_DTYPE_INTERVAL_YM, 0, NULL);
    OCIDescriptorAlloc(env, (void **)&ds, OCI_DTYPE_INTERVAL_DS, 0, NULL);
    OCIDescriptorAlloc(env, (void **)&clob, OCI_DTYPE_LOB, 0, NULL);
    OCIDescriptorAlloc(env, (void **)&blob, OCI_DTYPE_LOB, 0, NULL);
    CHECK(OCIDateTimeConstruct(env, err, ts, 2024, 2, 29, 13, 30, 0, 123456000, NULL, 0) == OCI_SUCCESS,
          "construct a timestamp");
    CHECK(OCIDateTimeConstruct(env, err, tz, 2024, 7, 1, 8, 0, 0, 0, (OraText *)"+05:30", 6) == OCI_SUCCESS,
          "construct a timestamp with zone");
    CHECK(OCIDateTimeConstruct(env, err, ts, 2023, 2, 29, 0, 0, 0, 0, NULL, 0) == OCI_ERROR, "no 29 February 2023");
    OCIDateTimeConstruct(env, err, ts, 2024, 2, 29, 13, 30, 0, 123456000, NULL, 0);
    OCIIntervalSetYearMonth(env, err, 1, 2, ym);
    OCIIntervalSetDaySecond(env, err, 3, 4, 5, 6, 700000000, ds);
    CHECK(OCILobCreateTemporary(svc, err, clob, 0, SQLCS_IMPLICIT, OCI_TEMP_CLOB, 0, OCI_DURATION_SESSION) ==
          OCI_SUCCESS, "temporary CLOB");
    OCILobCreateTemporary(svc, err, blob, 0, SQLCS_IMPLICIT, OCI_TEMP_BLOB, 0, OCI_DURATION_SESSION);
    char big[10000];
    for (int i = 0; i < (int)sizeof big; ++i) {
        big[i] = (char)('a' + i % 26);
    }
    oraub8 bytes = sizeof big, chars = 0;
    CHECK(OCILobWrite2(svc, err, clob, &bytes, &chars, 1, big, sizeof big, OCI_ONE_PIECE, NULL, NULL, 0,
                       SQLCS_IMPLICIT) == OCI_SUCCESS, "write a temporary CLOB");
    const char *euro = "\xe2\x82\xac";
    bytes = 3;
    OCILobWrite2(svc, err, clob, &bytes, &chars, sizeof big + 1, (void *)euro, 3, OCI_ONE_PIECE, NULL, NULL, 0,
                 SQLCS_IMPLICIT);
    oraub8 length = 0;
    OCILobGetLength2(svc, err, clob, &length);
    CHECK(length == sizeof big + 1, "CLOB length counts characters");
    CHECK(OCILobTrim2(svc, err, clob, length + 5) == OCI_ERROR, "trim beyond the end is refused");
    unsigned char bb[3] = {1, 2, 3};
    bytes = 3;
    OCILobWrite2(svc, err, blob, &bytes, NULL, 1, bb, 3, OCI_ONE_PIECE, NULL, NULL, 0, 0);
    boolean flag = 0;
    OCILobIsTemporary(env, err, blob, &flag);
    CHECK(flag, "a temporary LOB says so");
    const char *nv = "Gr\xc3\xb6\xc3\x9f" "e";
    CHECK(OCIStmtPrepare2(svc, &stmt, err, (const OraText *)upd, (ub4)strlen(upd), NULL, 0, OCI_NTV_SYNTAX,
                          OCI_DEFAULT) == OCI_SUCCESS, "prepare update");
    OCIBindByName(stmt, &b[0], err, (const OraText *)":ts", 3, &ts, sizeof ts, SQLT_TIMESTAMP, NULL, NULL, NULL, 0, NULL, 0);
    OCIBindByName(stmt, &b[1], err, (const OraText *)":tz", 3, &tz, sizeof tz, SQLT_TIMESTAMP_TZ, NULL, NULL, NULL, 0, NULL, 0);
    OCIBindByName(stmt, &b[2], err, (const OraText *)":ym", 3, &ym, sizeof ym, SQLT_INTERVAL_YM, NULL, NULL, NULL, 0, NULL, 0);
    OCIBindByName(stmt, &b[3], err, (const OraText *)":ds", 3, &ds, sizeof ds, SQLT_INTERVAL_DS, NULL, NULL, NULL, 0, NULL, 0);
    OCIBindByName(stmt, &b[4], err, (const OraText *)":c", 2, &clob, sizeof clob, SQLT_CLOB, NULL, NULL, NULL, 0, NULL, 0);
    OCIBindByName(stmt, &b[5], err, (const OraText *)":b", 2, &blob, sizeof blob, SQLT_BLOB, NULL, NULL, NULL, 0, NULL, 0);
    OCIBindByName(stmt, &b[6], err, (const OraText *)":nv", 3, (void *)nv, (sb4)strlen(nv), SQLT_CHR, NULL, NULL, NULL, 0, NULL, 0);
    CHECK(OCIStmtExecute(svc, stmt, err, 1, 0, NULL, NULL, OCI_DEFAULT) == OCI_SUCCESS, "update with descriptors");
    OCIStmtRelease(stmt, err, NULL, 0, OCI_DEFAULT);
    OCILobFreeTemporary(svc, err, clob);
    OCILobFreeTemporary(svc, err, blob);
    CHECK(OCITransCommit(svc, err, OCI_DEFAULT) == OCI_SUCCESS, "commit");

    /* Array fetch: two rows per call, every type defined. */
    const char *sel = "select id, n, d2, bd, vc, ch, dt, rw, ts, tz, ym, ds, c, b, nv, rowid from t_all order by id";
    CHECK(OCIStmtPrepare2(svc, &stmt, err, (const OraText *)sel, (ub4)strlen(sel), NULL, 0, OCI_NTV_SYNTAX,
                          OCI_DEFAULT) == OCI_SUCCESS, "prepare select");
    CHECK(OCIStmtExecute(svc, stmt, err, 0, 0, NULL, NULL, OCI_DEFAULT) == OCI_SUCCESS, "execute select");
    ub4 count = 0;
    OCIAttrGet(stmt, OCI_HTYPE_STMT, &count, NULL, OCI_ATTR_PARAM_COUNT, err);
    CHECK(count == 16, "sixteen columns described");
    OCIParam *param = NULL;
    CHECK(OCIParamGet(stmt, OCI_HTYPE_STMT, err, (void **)&param, 3) == OCI_SUCCESS, "describe column 3");
    sb2 precision = 0;
    sb1 scale = 0;
    ub2 dtype = 0;
    OraText *name = NULL;
    ub4 name_len = 0;
    OCIAttrGet(param, OCI_DTYPE_PARAM, &dtype, NULL, OCI_ATTR_DATA_TYPE, err);
    OCIAttrGet(param, OCI_DTYPE_PARAM, &precision, NULL, OCI_ATTR_PRECISION, err);
    OCIAttrGet(param, OCI_DTYPE_PARAM, &scale, NULL, OCI_ATTR_SCALE, err);
    OCIAttrGet(param, OCI_DTYPE_PARAM, &name, &name_len, OCI_ATTR_NAME, err);
    CHECK(dtype == SQLT_NUM && precision == 10 && scale == 2, "NUMBER(10,2) described");
    CHECK(name_len == 2 && memcmp(name, "D2", 2) == 0, "column name");
    OCIDescriptorFree(param, OCI_DTYPE_PARAM);
    CHECK(OCIParamGet(stmt, OCI_HTYPE_STMT, err, (void **)&param, 17) == OCI_ERROR && last_code(text, sizeof text) == 24334,
          "no descriptor past the last column");

    int id[2];
    char n[2][40];
    ub2 nlen[2];
    OCINumber d2out[2];
    double bdout[2];
    char vcout[2][4];
    sb2 vcind2[2];
    ub2 vclen2[2], vcrc[2];
    char chout[2][6];
    ub1 dtout[2][7];
    ub1 rwout[2][8];
    ub2 rwlen2[2];
    OCIDateTime *tsout[2], *tzout[2];
    OCIInterval *ymout[2], *dsout[2];
    OCILobLocator *cout[2], *bout[2];
    OCIRowid *rid[2];
    sb2 tsind[2], tzind[2], ymind[2], dsind[2], cind[2], bind_[2], nvind[2];
    ub2 nvlen[2];
    char nvout[2][40];
    for (int i = 0; i < 2; ++i) {
        OCIDescriptorAlloc(env, (void **)&tsout[i], OCI_DTYPE_TIMESTAMP, 0, NULL);
        OCIDescriptorAlloc(env, (void **)&tzout[i], OCI_DTYPE_TIMESTAMP_TZ, 0, NULL);
        OCIDescriptorAlloc(env, (void **)&ymout[i], OCI_DTYPE_INTERVAL_YM, 0, NULL);
        OCIDescriptorAlloc(env, (void **)&dsout[i], OCI_DTYPE_INTERVAL_DS, 0, NULL);
        OCIDescriptorAlloc(env, (void **)&cout[i], OCI_DTYPE_LOB, 0, NULL);
        OCIDescriptorAlloc(env, (void **)&bout[i], OCI_DTYPE_LOB, 0, NULL);
        OCIDescriptorAlloc(env, (void **)&rid[i], OCI_DTYPE_ROWID, 0, NULL);
    }
    OCIDefine *d[16] = {0};
    OCIDefineByPos(stmt, &d[0], err, 1, id, sizeof(int), SQLT_INT, NULL, NULL, NULL, 0);
    OCIDefineByPos(stmt, &d[1], err, 2, n, 40, SQLT_STR, NULL, nlen, NULL, 0);
    OCIDefineByPos(stmt, &d[2], err, 3, d2out, sizeof(OCINumber), SQLT_VNU, NULL, NULL, NULL, 0);
    OCIDefineByPos(stmt, &d[3], err, 4, bdout, sizeof(double), SQLT_BDOUBLE, NULL, NULL, NULL, 0);
    OCIDefineByPos(stmt, &d[4], err, 5, vcout, 4, SQLT_CHR, vcind2, vclen2, vcrc, 0);
    OCIDefineByPos(stmt, &d[5], err, 6, chout, 6, SQLT_AFC, NULL, NULL, NULL, 0);
    OCIDefineByPos(stmt, &d[6], err, 7, dtout, 7, SQLT_DAT, NULL, NULL, NULL, 0);
    OCIDefineByPos(stmt, &d[7], err, 8, rwout, 8, SQLT_BIN, NULL, rwlen2, NULL, 0);
    OCIDefineByPos(stmt, &d[8], err, 9, tsout, sizeof(void *), SQLT_TIMESTAMP, tsind, NULL, NULL, 0);
    OCIDefineByPos(stmt, &d[9], err, 10, tzout, sizeof(void *), SQLT_TIMESTAMP_TZ, tzind, NULL, NULL, 0);
    OCIDefineByPos(stmt, &d[10], err, 11, ymout, sizeof(void *), SQLT_INTERVAL_YM, ymind, NULL, NULL, 0);
    OCIDefineByPos(stmt, &d[11], err, 12, dsout, sizeof(void *), SQLT_INTERVAL_DS, dsind, NULL, NULL, 0);
    OCIDefineByPos(stmt, &d[12], err, 13, cout, sizeof(void *), SQLT_CLOB, cind, NULL, NULL, 0);
    OCIDefineByPos(stmt, &d[13], err, 14, bout, sizeof(void *), SQLT_BLOB, bind_, NULL, NULL, 0);
    OCIDefineByPos(stmt, &d[14], err, 15, nvout, 40, SQLT_CHR, nvind, nvlen, NULL, 0);
    OCIDefineByPos(stmt, &d[15], err, 16, rid, sizeof(void *), SQLT_RDD, NULL, NULL, NULL, 0);
    sword rc = OCIStmtFetch2(stmt, err, 2, OCI_FETCH_NEXT, 0, OCI_DEFAULT);
    CHECK(rc == OCI_SUCCESS_WITH_INFO, "the truncated VARCHAR2 makes the fetch succeed with info");
    CHECK(last_code(text, sizeof text) == 1406 && strstr(text, "ORA-01406") != NULL, "truncation is ORA-01406");
    OCIAttrGet(stmt, OCI_HTYPE_STMT, &rows, NULL, OCI_ATTR_ROWS_FETCHED, err);
    CHECK(rows == 2, "two rows fetched");
    CHECK(id[0] == 1 && id[1] == 2, "integers");
    CHECK(strcmp(n[0], "1.5") == 0 && strcmp(n[1], "-2.25") == 0, "numbers as text");
    long long d2v = 0;
    OCINumberToInt(err, &d2out[1], sizeof d2v, OCI_NUMBER_SIGNED, &d2v);
    CHECK(d2v == 2007, "NUMBER(10,2) through OCINumber");
    CHECK(bdout[0] == 0.1 && bdout[1] == 2.5, "binary doubles");
    CHECK(vcind2[0] == 5 && vcrc[0] == 1406 && vclen2[0] == 4 && memcmp(vcout[0], "alph", 4) == 0,
          "truncated text: indicator holds the full length, return code 1406");
    CHECK(vcind2[1] == -1, "NULL has indicator -1");
    CHECK(memcmp(chout[0], "ab    ", 6) == 0, "CHAR blank-padded to the buffer");
    CHECK(dtout[0][0] == 120 && dtout[0][1] == 124 && dtout[0][2] == 2 && dtout[0][3] == 29 && dtout[0][4] == 13,
          "DATE in its seven bytes");
    CHECK(rwlen2[0] == 2 && rwout[0][0] == 0xde && rwout[0][1] == 0xad, "RAW bytes");
    sb2 yr = 0;
    ub1 mo = 0, dy = 0, hh = 0, mi = 0, ss = 0;
    ub4 fs = 0;
    OCIDateTimeGetDate(env, err, tsout[0], &yr, &mo, &dy);
    OCIDateTimeGetTime(env, err, tsout[0], &hh, &mi, &ss, &fs);
    CHECK(yr == 2024 && mo == 2 && dy == 29 && hh == 13 && mi == 30 && fs == 123456000, "TIMESTAMP fields");
    sb1 tzh = 0, tzm = 0;
    OCIDateTimeGetTimeZoneOffset(env, err, tzout[0], &tzh, &tzm);
    CHECK(tzh == 5 && tzm == 30, "time zone offset");
    CHECK(tsind[1] == -1 && tzind[1] == -1, "NULL timestamps");
    sb4 y = 0, m = 0, dd = 0, h = 0, mn = 0, s = 0, f = 0;
    OCIIntervalGetYearMonth(env, err, &y, &m, ymout[0]);
    OCIIntervalGetDaySecond(env, err, &dd, &h, &mn, &s, &f, dsout[0]);
    CHECK(y == 1 && m == 2, "INTERVAL YEAR TO MONTH");
    CHECK(dd == 3 && h == 4 && mn == 5 && s == 6 && f == 700000000, "INTERVAL DAY TO SECOND");
    CHECK(nvlen[0] == strlen(nv) && memcmp(nvout[0], nv, strlen(nv)) == 0, "NVARCHAR2 in UTF-8, byte length");
    char rowid[40];
    ub2 rowid_len = sizeof rowid;
    CHECK(OCIRowidToChar(rid[0], (OraText *)rowid, &rowid_len, err) == OCI_SUCCESS && rowid_len > 0, "ROWID as text");

    /* The CLOB read in pieces: polling with a small buffer. */
    char piece[4000];
    char whole[10010];
    size_t got = 0;
    oraub8 bamt = 0, camt = 0;
    ub1 next = OCI_FIRST_PIECE;
    for (;;) {
        rc = OCILobRead2(svc, err, cout[0], &bamt, &camt, 1, piece, sizeof piece, next, NULL, NULL, 0, SQLCS_IMPLICIT);
        if (rc != OCI_SUCCESS && rc != OCI_NEED_DATA) {
            break;
        }
        if (got + bamt <= sizeof whole) {
            memcpy(whole + got, piece, (size_t)bamt);
        }
        got += (size_t)bamt;
        if (rc == OCI_SUCCESS) {
            break;
        }
        next = OCI_NEXT_PIECE;
    }
    CHECK(rc == OCI_SUCCESS && got == sizeof big + 3, "CLOB read to the end in pieces (UTF-8 bytes)");
    CHECK(got == sizeof big + 3 && memcmp(whole, big, sizeof big) == 0 && memcmp(whole + sizeof big, euro, 3) == 0,
          "CLOB content");
    bamt = 0;
    camt = 2;
    rc = OCILobRead2(svc, err, cout[0], &bamt, &camt, sizeof big, piece, sizeof piece, OCI_ONE_PIECE, NULL, NULL, 0, 0);
    CHECK(rc == OCI_SUCCESS && camt == 2 && bamt == 4 && piece[0] == 'p', "CLOB read of two characters at an offset");
    oraub8 blen = 0;
    OCILobGetLength2(svc, err, bout[0], &blen);
    bamt = 0;
    rc = OCILobRead2(svc, err, bout[0], &bamt, NULL, 1, piece, sizeof piece, OCI_ONE_PIECE, NULL, NULL, 0, 0);
    CHECK(blen == 3 && bamt == 3 && piece[0] == 1 && piece[2] == 3, "BLOB read");
    CHECK(cind[1] == -1, "NULL CLOB");

    rc = OCIStmtFetch2(stmt, err, 2, OCI_FETCH_NEXT, 0, OCI_DEFAULT);
    OCIAttrGet(stmt, OCI_HTYPE_STMT, &rows, NULL, OCI_ATTR_ROWS_FETCHED, err);
    CHECK(rc == OCI_NO_DATA && rows == 1 && id[0] == 3, "the last row comes with OCI_NO_DATA");
    rc = OCIStmtFetch2(stmt, err, 2, OCI_FETCH_NEXT, 0, OCI_DEFAULT);
    CHECK(rc == OCI_NO_DATA && last_code(text, sizeof text) == 1403, "past the end: ORA-01403");
    OCIStmtRelease(stmt, err, NULL, 0, OCI_DEFAULT);
    for (int i = 0; i < 2; ++i) {
        OCIDescriptorFree(tsout[i], OCI_DTYPE_TIMESTAMP);
        OCIDescriptorFree(cout[i], OCI_DTYPE_LOB);
    }

    /* NULL without an indicator is an error. */
    const char *nul = "select null from dual";
    OCIStmtPrepare2(svc, &stmt, err, (const OraText *)nul, (ub4)strlen(nul), NULL, 0, OCI_NTV_SYNTAX, 0);
    OCIStmtExecute(svc, stmt, err, 0, 0, NULL, NULL, 0);
    OCIDefineByPos(stmt, &d[0], err, 1, n, 40, SQLT_STR, NULL, NULL, NULL, 0);
    CHECK(OCIStmtFetch2(stmt, err, 1, OCI_FETCH_NEXT, 0, 0) == OCI_ERROR && last_code(text, sizeof text) == 1405,
          "NULL without an indicator gives ORA-01405");
    OCIStmtRelease(stmt, err, NULL, 0, OCI_DEFAULT);
}

static void check_plsql_and_errors(void)
{
    char text[512];
    OCIStmt *stmt = NULL;
    const char *block = "begin :o := :i * 2; :s := 'x' || :i; end;";
    OCIStmtPrepare2(svc, &stmt, err, (const OraText *)block, (ub4)strlen(block), NULL, 0, OCI_NTV_SYNTAX, 0);
    int in = 21, out = 0;
    char s[10];
    ub2 slen = 0;
    sb2 oind = -1;
    OCIBind *b[3];
    OCIBindByName(stmt, &b[0], err, (const OraText *)":i", 2, &in, sizeof in, SQLT_INT, NULL, NULL, NULL, 0, NULL, 0);
    OCIBindByName(stmt, &b[1], err, (const OraText *)":o", 2, &out, sizeof out, SQLT_INT, &oind, NULL, NULL, 0, NULL, 0);
    OCIBindByName(stmt, &b[2], err, (const OraText *)":s", 2, s, sizeof s, SQLT_CHR, NULL, &slen, NULL, 0, NULL, 0);
    CHECK(OCIStmtExecute(svc, stmt, err, 1, 0, NULL, NULL, 0) == OCI_SUCCESS, "PL/SQL block");
    CHECK(out == 42 && oind == 0 && slen == 3 && memcmp(s, "x21", 3) == 0, "OUT binds written back");
    sb4 found = 0;
    OraText *names[5];
    ub1 lens[5], inl[5], dup[5];
    OraText *ind[5];
    OCIBind *handles[5];
    CHECK(OCIStmtGetBindInfo(stmt, err, 5, 1, &found, names, lens, ind, inl, dup, handles) == OCI_SUCCESS &&
              found == 3 && lens[0] == 1 && names[0][0] == 'O',
          "bind information");
    OCIStmtRelease(stmt, err, NULL, 0, OCI_DEFAULT);

    const char *missing = "select * from no_such_table";
    OCIStmtPrepare2(svc, &stmt, err, (const OraText *)missing, (ub4)strlen(missing), NULL, 0, OCI_NTV_SYNTAX, 0);
    CHECK(OCIStmtExecute(svc, stmt, err, 0, 0, NULL, NULL, 0) == OCI_ERROR, "a missing table fails");
    CHECK(last_code(text, sizeof text) == 942 && strncmp(text, "ORA-00942", 9) == 0, "ORA-00942 with its text");
    ub2 offset = 0;
    OCIAttrGet(stmt, OCI_HTYPE_STMT, &offset, NULL, OCI_ATTR_PARSE_ERROR_OFFSET, err);
    CHECK(offset == 14, "the parse error offset in bytes");
    OCIStmtRelease(stmt, err, NULL, 0, OCI_DEFAULT);
    CHECK(OCIErrorGet(err, 2, NULL, &found, (OraText *)text, sizeof text, OCI_HTYPE_ERROR) == OCI_NO_DATA,
          "no second error record");
}

static void check_handles_and_cache(void)
{
    char text[512];
    OCIStmt *stmt = NULL, *again = NULL;
    const char *sql = "select 1 from dual";
    OCIStmtPrepare2(svc, &stmt, err, (const OraText *)sql, (ub4)strlen(sql), (const OraText *)"k1", 2, OCI_NTV_SYNTAX, 0);
    CHECK(OCIStmtRelease(stmt, err, (const OraText *)"k1", 2, OCI_DEFAULT) == OCI_SUCCESS, "release to the cache");
    ub2 type = 0;
    CHECK(OCIAttrGet(stmt, OCI_HTYPE_STMT, &type, NULL, OCI_ATTR_STMT_TYPE, err) == OCI_INVALID_HANDLE,
          "a released statement is no longer the caller's");
    CHECK(OCIStmtPrepare2(svc, &again, err, NULL, 0, (const OraText *)"k1", 2, OCI_NTV_SYNTAX,
                          OCI_PREP2_CACHE_SEARCHONLY) == OCI_SUCCESS && again == stmt,
          "found again by its key");
    OCIStmtRelease(again, err, NULL, 0, OCI_STRLS_CACHE_DELETE);
    CHECK(OCIStmtPrepare2(svc, &again, err, NULL, 0, (const OraText *)"k1", 2, OCI_NTV_SYNTAX,
                          OCI_PREP2_CACHE_SEARCHONLY) == OCI_ERROR, "deleted from the cache");

    OCIError *spare = NULL;
    OCIHandleAlloc(env, (void **)&spare, OCI_HTYPE_ERROR, 0, NULL);
    CHECK(OCIHandleFree(spare, OCI_HTYPE_ERROR) == OCI_SUCCESS, "free an error handle");
    CHECK(OCIHandleFree(spare, OCI_HTYPE_ERROR) == OCI_INVALID_HANDLE, "a freed handle is invalid");
    CHECK(OCIAttrGet(svc, OCI_HTYPE_SVCCTX, &type, NULL, OCI_ATTR_STMT_TYPE, spare) == OCI_INVALID_HANDLE,
          "a freed error handle is refused");
    CHECK(OCIAttrGet(svc, OCI_HTYPE_STMT, &type, NULL, OCI_ATTR_STMT_TYPE, err) == OCI_INVALID_HANDLE,
          "a handle of another type is refused");
    CHECK(OCIStmtExecute(svc, (OCIStmt *)text, err, 1, 0, NULL, NULL, 0) == OCI_INVALID_HANDLE,
          "a pointer that is no handle is refused");
    CHECK(OCIAttrGet(srv, OCI_HTYPE_SERVER, &type, NULL, 99999, err) == OCI_ERROR &&
              last_code(text, sizeof text) == 24315,
          "an unknown attribute is ORA-24315");
}

static void check_break(void)
{
    char text[512];
    OCIStmt *stmt = NULL;
    const char *slow = "select count(*) from (select level from dual connect by level <= 100000000)";
    OCIStmtPrepare2(svc, &stmt, err, (const OraText *)slow, (ub4)strlen(slow), NULL, 0, OCI_NTV_SYNTAX, 0);
    int count = 0;
    OCIDefine *d = NULL;
    OCIDefineByPos(stmt, &d, err, 1, &count, sizeof count, SQLT_INT, NULL, NULL, NULL, 0);
    pthread_t thread;
    pthread_create(&thread, NULL, breaker, NULL);
    sword rc = OCIStmtExecute(svc, stmt, err, 1, 0, NULL, NULL, 0);
    pthread_join(thread, NULL);
    CHECK(rc == OCI_ERROR && last_code(text, sizeof text) == 1013, "OCIBreak ends the call with ORA-01013");
    CHECK(OCIReset(svc, err) == OCI_SUCCESS, "reset after the break");
    OCIStmtRelease(stmt, err, NULL, 0, OCI_STRLS_CACHE_DELETE);
    CHECK(run("select 1 from dual") == OCI_SUCCESS, "the session works after the break");
}

static void check_utf16(const char *db)
{
    OCIEnv *e16 = NULL;
    OCIError *r16 = NULL;
    OCIServer *s16 = NULL;
    OCISvcCtx *c16 = NULL;
    OCISession *u16 = NULL;
    CHECK(OCIEnvNlsCreate(&e16, OCI_THREADED, NULL, NULL, NULL, NULL, 0, NULL, OCI_UTF16ID, OCI_UTF16ID) ==
          OCI_SUCCESS, "UTF-16 environment");
    OCIHandleAlloc(e16, (void **)&r16, OCI_HTYPE_ERROR, 0, NULL);
    ub2 dbtext[512];
    size_t n = strlen(db);
    for (size_t i = 0; i < n; ++i) {
        dbtext[i] = (ub2)(unsigned char)db[i];
    }
    const ub2 demo[] = {'d', 'e', 'm', 'o'};
    CHECK(logon(e16, r16, &s16, &c16, &u16, db, demo, sizeof demo, demo, sizeof demo, dbtext, (ub4)(n * 2)),
          "logon in UTF-16");
    const ub2 sql[] = {'s', 'e', 'l', 'e', 'c', 't', ' ', 'n', 'v', ' ', 'f', 'r', 'o', 'm', ' ',
                       't', '_', 'a', 'l', 'l', ' ', 'w', 'h', 'e', 'r', 'e', ' ', 'i', 'd', '=', '1'};
    OCIStmt *stmt = NULL;
    OCIStmtPrepare2(c16, &stmt, r16, (const OraText *)sql, sizeof sql, NULL, 0, OCI_NTV_SYNTAX, 0);
    CHECK(OCIStmtExecute(c16, stmt, r16, 0, 0, NULL, NULL, 0) == OCI_SUCCESS, "query in UTF-16");
    ub2 value[20];
    ub2 len = 0;
    OCIDefine *d = NULL;
    OCIDefineByPos(stmt, &d, r16, 1, value, sizeof value, SQLT_CHR, NULL, &len, NULL, 0);
    CHECK(OCIStmtFetch2(stmt, r16, 1, OCI_FETCH_NEXT, 0, 0) == OCI_SUCCESS, "fetch in UTF-16");
    CHECK(len == 10 && value[0] == 'G' && value[2] == 0xf6 && value[3] == 0xdf, "UTF-16 text with its byte length");
    ub4 name_len = 0;
    OCIParam *param = NULL;
    OraText *name = NULL;
    OCIParamGet(stmt, OCI_HTYPE_STMT, r16, (void **)&param, 1);
    OCIAttrGet(param, OCI_DTYPE_PARAM, &name, &name_len, OCI_ATTR_NAME, r16);
    CHECK(name_len == 4 && ((ub2 *)name)[0] == 'N', "column name in UTF-16");
    OCIStmtRelease(stmt, r16, NULL, 0, 0);
    ub2 message[256];
    sb4 code = 0;
    const ub2 bad[] = {'s', 'e', 'l', 'e', 'c', 't', ' ', 'x', ' ', 'f', 'r', 'o', 'm', ' ', 'n', 'o', 'n', 'e'};
    OCIStmtPrepare2(c16, &stmt, r16, (const OraText *)bad, sizeof bad, NULL, 0, OCI_NTV_SYNTAX, 0);
    OCIStmtExecute(c16, stmt, r16, 0, 0, NULL, NULL, 0);
    OCIErrorGet(r16, 1, NULL, &code, (OraText *)message, sizeof message, OCI_HTYPE_ERROR);
    CHECK(code == 942 && message[0] == 'O' && message[3] == '-', "error text in UTF-16");
    OCIStmtRelease(stmt, r16, NULL, 0, 0);
    OCISessionEnd(c16, r16, u16, 0);
    OCIServerDetach(s16, r16, 0);
    CHECK(OCIHandleFree(e16, OCI_HTYPE_ENV) == OCI_SUCCESS, "free the environment and its handles");
}

static void check_pool_and_misc(const char *db)
{
    char text[512];
    OCISPool *pool = NULL;
    OCIHandleAlloc(env, (void **)&pool, OCI_HTYPE_SPOOL, 0, NULL);
    OraText *pool_name = NULL;
    ub4 pool_name_len = 0;
    CHECK(OCISessionPoolCreate(env, err, pool, &pool_name, &pool_name_len, (const OraText *)db, (ub4)strlen(db), 1, 2, 1,
                               (OraText *)"demo", 4, (OraText *)"demo", 4, OCI_DEFAULT) == OCI_SUCCESS,
          "session pool");
    OCISvcCtx *pooled = NULL;
    CHECK(OCISessionGet(env, err, &pooled, NULL, pool_name, pool_name_len, NULL, 0, NULL, NULL, NULL,
                        OCI_SESSGET_SPOOL) == OCI_SUCCESS, "a session from the pool");
    CHECK(OCIPing(pooled, err, 0) == OCI_SUCCESS, "ping");
    ub4 version = 0;
    CHECK(OCIServerRelease2(pooled, err, (OraText *)text, sizeof text, OCI_HTYPE_SVCCTX, &version, 0) == OCI_SUCCESS &&
              (version >> 24) == 19 && strstr(text, "Version 19") != NULL,
          "server release");
    CHECK(OCISessionPoolDestroy(pool, err, 0) == OCI_ERROR, "a pool with a session out is not destroyed");
    CHECK(OCISessionRelease(pooled, err, NULL, 0, 0) == OCI_SUCCESS, "release the pooled session");
    CHECK(OCISessionPoolDestroy(pool, err, 0) == OCI_SUCCESS, "destroy the pool");

    OCISession *auth = NULL;
    OCIHandleAlloc(env, (void **)&auth, OCI_HTYPE_AUTHINFO, 0, NULL);
    OCIAttrSet(auth, OCI_HTYPE_AUTHINFO, "demo", 4, OCI_ATTR_USERNAME, err);
    OCIAttrSet(auth, OCI_HTYPE_AUTHINFO, "wrong", 5, OCI_ATTR_PASSWORD, err);
    OCISvcCtx *direct = NULL;
    CHECK(OCISessionGet(env, err, &direct, (OCIAuthInfo *)auth, (OraText *)db, (ub4)strlen(db), NULL, 0, NULL, NULL,
                        NULL, 0) == OCI_ERROR && last_code(text, sizeof text) == 1017,
          "a wrong password gives ORA-01017");
    CHECK(OCISessionGet(env, err, &direct, NULL, (OraText *)"NOSUCHDB", 8, NULL, 0, NULL, NULL, NULL, 0) == OCI_ERROR &&
              last_code(text, sizeof text) == 12154,
          "an unknown name gives ORA-12154");

    sword major = 0, minor = 0, update = 0, patch = 0, port = 0;
    OCIClientVersion(&major, &minor, &update, &patch, &port);
    CHECK(major == 19, "client version 19");
    CHECK(OCINlsCharSetNameToId(env, (const OraText *)"AL32UTF8") == 873, "character set id");
    char csname[20];
    CHECK(OCINlsCharSetIdToName(env, (OraText *)csname, sizeof csname, 873) == OCI_SUCCESS &&
              strcmp(csname, "AL32UTF8") == 0,
          "character set name");
    OCINumber num;
    double real = -12.375, back = 0;
    OCINumberFromReal(err, &real, sizeof real, &num);
    OCINumberToReal(err, &num, sizeof back, &back);
    CHECK(back == real, "OCINumber from and to a double");
    void *mem = NULL;
    CHECK(OCIMemoryAlloc(ses, err, &mem, OCI_DURATION_SESSION, 100, 1) == OCI_SUCCESS && mem, "memory");
    CHECK(OCIMemoryFree(ses, err, mem) == OCI_SUCCESS, "memory freed");
    CHECK(OCIMemoryFree(ses, err, mem) == OCI_ERROR, "memory freed twice is refused");
    OCIThreadProcessInit();
    OCIThreadKey *key = NULL;
    CHECK(OCIThreadKeyInit(env, err, &key, NULL) == OCI_SUCCESS, "thread key");
    void *value = NULL;
    OCIThreadKeySet(env, err, key, &num);
    OCIThreadKeyGet(env, err, key, &value);
    CHECK(value == &num, "thread key value");
    OCIThreadKeyDestroy(env, err, &key);
    CHECK(OCIContextSetValue(ses, err, OCI_DURATION_SESSION, (ub1 *)"ctx", 3, &num) == OCI_SUCCESS, "context value");
    OCIContextGetValue(ses, err, (ub1 *)"ctx", 3, &value);
    CHECK(value == &num, "context value read back");
    OCIString *str = NULL;
    OCIStringAssignText(env, err, (const OraText *)"hello", 5, &str);
    CHECK(OCIStringSize(env, str) == 5 && memcmp(OCIStringPtr(env, str), "hello", 5) == 0, "OCIString");
    OCIRaw *raw = NULL;
    OCIRawAssignBytes(env, err, (const ub1 *)"\x01\x02", 2, &raw);
    CHECK(OCIRawSize(env, raw) == 2 && OCIRawPtr(env, raw)[1] == 2, "OCIRaw");
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        printf("usage: oci_client <database file>\n");
        return 100;
    }
    const char *db = argv[1];
    if (OCIEnvNlsCreate(&env, OCI_THREADED, NULL, NULL, NULL, NULL, 0, NULL, OCI_CHARSET_AL32UTF8,
                        OCI_CHARSET_AL32UTF8) != OCI_SUCCESS) {
        printf("FAIL: no environment\n");
        return 100;
    }
    OCIHandleAlloc(env, (void **)&err, OCI_HTYPE_ERROR, 0, NULL);
    if (!logon(env, err, &srv, &svc, &ses, db, "demo", 4, "demo", 4, db, (ub4)strlen(db))) {
        char text[512];
        last_code(text, sizeof text);
        printf("FAIL: logon: %s\n", text);
        return 100;
    }
    char banner[512];
    CHECK(OCIServerVersion(svc, err, (OraText *)banner, sizeof banner, OCI_HTYPE_SVCCTX) == OCI_SUCCESS &&
              strstr(banner, "Version 19.") != NULL,
          "server version banner");
    check_types();
    check_plsql_and_errors();
    check_handles_and_cache();
    check_break();
    check_utf16(db);
    check_pool_and_misc(db);
    run("drop table t_all purge");
    OCISessionEnd(svc, err, ses, OCI_DEFAULT);
    OCIServerDetach(srv, err, OCI_DEFAULT);
    CHECK(OCIHandleFree(env, OCI_HTYPE_ENV) == OCI_SUCCESS, "free the environment");
    printf("%d failed\n", failures);
    return failures;
}
