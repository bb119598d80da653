// DBMS_LOB in PL/SQL: the constants and the routines that read a LOB value (GETLENGTH, SUBSTR,
// INSTR, COMPARE). PL/SQL holds a LOB as its value, not as a locator: the routines that write
// through a locator (WRITE, WRITEAPPEND, APPEND, COPY, ERASE, TRIM, temporary LOBs, OPEN and
// CLOSE) are not here yet: a call of one does not compile, rather than seem to write and change nothing.
// PL/SQL also keeps a BLOB as the hexadecimal digits of its bytes, like RAW, and cannot tell it
// from a CLOB: these routines read their argument as a CLOB. SQL calls run natively on the stored
// value and know both (functions/LobFunctions.cpp).

#include "engine/plsql/PlsqlPkgCommon.h"

#include <limits>

namespace engine {

namespace {

constexpr const char *kLob = "DBMS_LOB";

// An integer argument left to its default or given; false when it was given as NULL.
bool DlArg(const TPkgArgs &a, const TPkgGiven &g, size_t i, qint64 fallback, qint64 &out)
{
    if (!g[i]) {
        out = fallback;
        return true;
    }
    if (a[i].IsNull()) {
        return false;
    }
    out = *PkInt(a[i]);
    return true;
}

}  // namespace

void PlsqlRegisterDbmsLob()
{
    struct TConst {
        const char *Name;
        int Value;
    };
    for (const TConst c : {TConst{"CALL", 12}, TConst{"SESSION", 10}, TConst{"LOB_READONLY", 0}, TConst{"LOB_READWRITE", 1},
                           TConst{"FILE_READONLY", 0}, TConst{"DEFAULT_CSID", 0}, TConst{"DEFAULT_LANG_CTX", 0},
                           TConst{"NO_WARNING", 0}, TConst{"WARN_INCONVERTIBLE_CHAR", 1}, TConst{"OPT_COMPRESS", 1},
                           TConst{"OPT_ENCRYPT", 2}, TConst{"OPT_DEDUPLICATE", 4}, TConst{"COMPRESS_OFF", 0},
                           TConst{"COMPRESS_ON", 1}, TConst{"ENCRYPT_OFF", 0}, TConst{"ENCRYPT_ON", 2},
                           TConst{"DEDUPLICATE_OFF", 0}, TConst{"DEDUPLICATE_ON", 4}}) {
        PlsqlDefineBuiltinConstant(kLob, c.Name, TPlValue::Int(c.Value));
    }
    PlsqlDefineBuiltinConstant(kLob, "LOBMAXSIZE", PlToNumber(TPlValue::Str(QStringLiteral("18446744073709551615"))));
    PlsqlDefineBuiltin(kLob, "GETLENGTH(LOB_LOC CLOB) INTEGER", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        return a[0].IsNull() ? TPlValue() : TPlValue::Int(PkText(a[0]).size());
    });
    PlsqlDefineBuiltin(kLob, "SUBSTR(LOB_LOC CLOB, AMOUNT INTEGER :=, OFFSET INTEGER :=) VARCHAR2",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &g) {
                           qint64 amount = 0;
                           qint64 offset = 0;
                           if (a[0].IsNull() || !DlArg(a, g, 1, 32767, amount) || !DlArg(a, g, 2, 1, offset) || amount < 1 ||
                               amount > 32767 || offset < 1) {
                               return TPlValue();
                           }
                           const QString text = PkText(a[0]);
                           return offset > text.size() ? TPlValue() : TPlValue::Str(text.mid(offset - 1, amount));
                       });
    PlsqlDefineBuiltin(kLob, "INSTR(LOB_LOC CLOB, PATTERN VARCHAR2, OFFSET INTEGER :=, NTH INTEGER :=) INTEGER",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &g) {
                           qint64 offset = 0;
                           qint64 nth = 0;
                           if (a[0].IsNull() || a[1].IsNull() || !DlArg(a, g, 2, 1, offset) || !DlArg(a, g, 3, 1, nth) ||
                               offset < 1 || nth < 1) {
                               return TPlValue();
                           }
                           const QString text = PkText(a[0]);
                           const QString pattern = PkText(a[1]);
                           qsizetype at = offset - 1;
                           qsizetype found = -1;
                           for (qint64 k = 0; k < nth && at <= text.size(); ++k) {
                               found = text.indexOf(pattern, at);
                               if (found < 0) {
                                   break;
                               }
                               at = found + 1;
                           }
                           return TPlValue::Int(found < 0 || at > text.size() + 1 ? 0 : found + 1);
                       });
    PlsqlDefineBuiltin(kLob,
                       "COMPARE(LOB_1 CLOB, LOB_2 CLOB, AMOUNT INTEGER :=, OFFSET_1 INTEGER :=, OFFSET_2 INTEGER :=) INTEGER",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &g) {
                           qint64 amount = 0;
                           qint64 offset1 = 0;
                           qint64 offset2 = 0;
                           if (a[0].IsNull() || a[1].IsNull() || !DlArg(a, g, 2, std::numeric_limits<qint32>::max(), amount) ||
                               !DlArg(a, g, 3, 1, offset1) || !DlArg(a, g, 4, 1, offset2) || amount < 1 || offset1 < 1 ||
                               offset2 < 1) {
                               return TPlValue();
                           }
                           const QString x = PkText(a[0]).mid(offset1 - 1, amount);
                           const QString y = PkText(a[1]).mid(offset2 - 1, amount);
                           const int cmp = QString::compare(x, y, Qt::CaseSensitive);
                           return TPlValue::Int(cmp < 0 ? -1 : cmp > 0 ? 1 : 0);
                       });
}

}  // namespace engine
