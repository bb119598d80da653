// Resolution of Oracle function calls to the SQL the translator writes.

#include "engine/functions/TypeRules.h"

#include "engine/functions/TypeRulesHelpers.h"
#include "engine/types/OraError.h"

namespace engine {

using namespace tr;

namespace {

struct TTrSimple {
    const char *Name;
    const char *Sqlite;
    int MinArgs;
    int MaxArgs; // -1: no limit
    int Result;  // 0 NUMBER, 1 text like arg 1, 2 VARCHAR2(4000), 3 DATE, 4 BOOLEAN, 5 RAW, 6 NVARCHAR2
};

const TTrSimple kTrSimple[] = {
    {"SUBSTR", "ora_substr", 2, 3, 1},
    {"SUBSTRB", "ora_substrb", 2, 3, 1},
    {"SUBSTRC", "ora_substr", 2, 3, 1},
    {"INSTR", "ora_instr", 2, 4, 0},
    {"INSTRB", "ora_instrb", 2, 4, 0},
    {"INSTRC", "ora_instr", 2, 4, 0},
    {"SUBSTR2", "ora_substr2", 2, 3, 1},
    {"SUBSTR4", "ora_substr", 2, 3, 1},
    {"INSTR2", "ora_instr2", 2, 4, 0},
    {"INSTR4", "ora_instr", 2, 4, 0},
    {"LENGTH2", "ora_length2", 1, 1, 0},
    {"LENGTH4", "ora_length", 1, 1, 0},
    {"LPAD", "ora_lpad", 2, 3, 2},
    {"RPAD", "ora_rpad", 2, 3, 2},
    {"LTRIM", "ora_ltrim", 1, 2, 1},
    {"RTRIM", "ora_rtrim", 1, 2, 1},
    {"REPLACE", "ora_replace", 2, 3, 2},
    {"TRANSLATE", "ora_translate", 3, 3, 1},
    {"CONVERT", "ora_convert", 2, 3, 1},
    {"UPPER", "ora_upper", 1, 1, 1},
    {"LOWER", "ora_lower", 1, 1, 1},
    {"INITCAP", "ora_initcap", 1, 1, 1},
    {"NLS_UPPER", "ora_upper", 1, 1, 1},
    {"NLS_LOWER", "ora_lower", 1, 1, 1},
    {"NLS_INITCAP", "ora_initcap", 1, 1, 1},
    {"LENGTH", "ora_length", 1, 1, 0},
    {"LENGTHC", "ora_length", 1, 1, 0},
    {"LENGTHB", "ora_lengthb", 1, 1, 0},
    {"ASCII", "ora_ascii", 1, 1, 0},
    {"REVERSE", "ora_reverse", 1, 1, 1},
    {"REGEXP_LIKE", "ora_regexp_like", 2, 3, 4},
    {"REGEXP_SUBSTR", "ora_regexp_substr", 2, 6, 1},
    {"REGEXP_INSTR", "ora_regexp_instr", 2, 7, 0},
    {"REGEXP_REPLACE", "ora_regexp_replace", 2, 6, 2},
    {"REGEXP_COUNT", "ora_regexp_count", 2, 4, 0},
    {"MOD", "ora_mod", 2, 2, 0},
    {"REMAINDER", "ora_remainder", 2, 2, 0},
    {"CEIL", "ora_ceil", 1, 1, 0},
    {"FLOOR", "ora_floor", 1, 1, 0},
    {"ABS", "ora_abs", 1, 1, 0},
    {"SIGN", "ora_sign", 1, 1, 0},
    {"POWER", "ora_power", 2, 2, 0},
    {"SQRT", "ora_sqrt", 1, 1, 0},
    {"EXP", "ora_exp", 1, 1, 0},
    {"LN", "ora_ln", 1, 1, 0},
    {"LOG", "ora_log", 2, 2, 0},
    {"SIN", "ora_sin", 1, 1, 0},
    {"COS", "ora_cos", 1, 1, 0},
    {"TAN", "ora_tan", 1, 1, 0},
    {"ASIN", "ora_asin", 1, 1, 0},
    {"ACOS", "ora_acos", 1, 1, 0},
    {"ATAN", "ora_atan", 1, 1, 0},
    {"ATAN2", "ora_atan2", 2, 2, 0},
    {"SINH", "ora_sinh", 1, 1, 0},
    {"COSH", "ora_cosh", 1, 1, 0},
    {"TANH", "ora_tanh", 1, 1, 0},
    {"BITAND", "ora_bitand", 2, 2, 0},
    {"WIDTH_BUCKET", "ora_width_bucket", 4, 4, 0},
    {"MONTHS_BETWEEN", "ora_months_between", 2, 2, 0},
    {"NEW_TIME", "ora_new_time", 3, 3, 3},
    {"ORA_HASH", "ora_hash", 1, 3, 0},
    {"SYS_OP_COMBINED_HASH", "ora_combined_hash", 1, -1, 0},
    {"SYS_CONTEXT", "ora_sys_context", 2, 3, 2},
    {"USERENV", "ora_userenv", 1, 1, 2},
    {"NLS_CHARSET_ID", "ora_nls_charset_id", 1, 1, 0},
    {"NLS_CHARSET_NAME", "ora_nls_charset_name", 1, 1, 2},
    {"NLS_CHARSET_DECL_LEN", "ora_nls_charset_decl_len", 2, 2, 0},
    {"HEXTORAW", "ora_hextoraw", 1, 1, 5},
    {"TO_BLOB", "ora_to_blob", 1, 1, 5},
    {"RAWTOHEX", "ora_rawtohex", 1, 1, 2},
    {"UNISTR", "ora_unistr", 1, 1, 6},
    {"ASCIISTR", "ora_asciistr", 1, 1, 2},
    {"BIN_TO_NUM", "ora_bin_to_num", 0, -1, 0},
    {"SOUNDEX", "ora_soundex", 1, 1, 2},
    // SQL/JSON (JsonFunctions.cpp); the parser writes x IS [NOT] JSON as these calls
    {"IS JSON", "ora_is_json", 1, 1, 4},
    {"IS NOT JSON", "ora_is_not_json", 1, 1, 4},
    {"IS JSON STRICT", "ora_is_json_strict", 1, 1, 4},
    {"IS NOT JSON STRICT", "ora_is_not_json_strict", 1, 1, 4},
    // collection conditions (JsonFunctions.cpp) over a collection as SQL holds it
    {"MEMBER OF", "ora_member_of", 2, 2, 4},
    {"NOT MEMBER OF", "ora_not_member_of", 2, 2, 4},
    {"IS EMPTY", "ora_is_empty", 1, 1, 4},
    {"IS NOT EMPTY", "ora_is_not_empty", 1, 1, 4},
    {"JSON_VALUE", "ora_json_value", 2, 2, 2},
    {"JSON_QUERY", "ora_json_query", 2, 2, 2},
    {"JSON_EXISTS", "ora_json_exists", 2, 2, 4},
};

bool TrArgCountOk(int n, int min, int max)
{
    return n >= min && (max < 0 || n <= max);
}

} // namespace

bool IsNiladicFunction(const QString &nameIn)
{
    static const QStringList names = {QStringLiteral("SYSDATE"),         QStringLiteral("SYSTIMESTAMP"),
                                      QStringLiteral("CURRENT_DATE"),    QStringLiteral("CURRENT_TIMESTAMP"),
                                      QStringLiteral("LOCALTIMESTAMP"),  QStringLiteral("USER"),
                                      QStringLiteral("UID"),             QStringLiteral("DBTIMEZONE"),
                                      QStringLiteral("SESSIONTIMEZONE")};
    return names.contains(nameIn.trimmed().toUpper());
}

TSqlCall ResolveFunction(const QString &nameIn, const QList<TOraType> &args)
{
    QString name = nameIn.trimmed().toUpper();
    if (name.startsWith(QLatin1String("SYS."))) {
        name = name.mid(4);
    }
    const int n = int(args.size());
    const TOraType a0 = n > 0 ? args[0] : TOraType();
    const TOraType number = TOraType::Number();
    const TOraType date = TOraType::Simple(C::otDate);
    auto count = [&](int min, int max) { return TrArgCountOk(n, min, max); };
    auto badCount = []() { return TrError(909); };

    for (const TTrSimple &s : kTrSimple) {
        if (name != QLatin1String(s.Name)) {
            continue;
        }
        if (!count(s.MinArgs, s.MaxArgs)) {
            return badCount();
        }
        TOraType result;
        switch (s.Result) {
        case 0:
            result = number;
            if (name == QLatin1String("CEIL") || name == QLatin1String("FLOOR") || name == QLatin1String("ABS") ||
                name == QLatin1String("MOD") || name == QLatin1String("REMAINDER")) {
                // the numeric type of highest precedence among the arguments: BINARY_DOUBLE,
                // then BINARY_FLOAT, then NUMBER
                for (const TOraType &a : args) {
                    if (a.Code == C::otBinaryDouble || (a.Code == C::otBinaryFloat && result.Code != C::otBinaryDouble)) {
                        result = TOraType::Simple(a.Code);
                    }
                }
            }
            break;
        case 1:
            result = TrTextResult(a0);
            break;
        case 2:
            result = a0.IsLob() ? TrTextResult(a0) : TOraType::Varchar2(4000);
            break;
        case 3:
            result = date;
            break;
        case 4:
            result = TOraType::Simple(C::otBoolean);
            break;
        case 5:
            result = name == QLatin1String("TO_BLOB") ? TOraType::Simple(C::otBlob) : TOraType::Raw(2000);
            break;
        default:
            result = TOraType::NVarchar2(2000);
            break;
        }
        if (name == QLatin1String("SYS_CONTEXT")) {
            result = TOraType::Varchar2(256);
        } else if (name == QLatin1String("SOUNDEX")) {
            result = TOraType::Varchar2(4);
        }
        return TrOk(QStringLiteral("%1(%2)").arg(QLatin1String(s.Sqlite), TrPlaceholders(1, n)), result);
    }

    // Package functions the dictionary serves (engine/dict).
    if (name == QLatin1String("DBMS_METADATA.GET_DDL")) {
        return count(2, 3) ? TrOk(QStringLiteral("brv_get_ddl(%1)").arg(TrPlaceholders(1, n)), TOraType::Simple(C::otClob))
                           : badCount();
    }
    // DBMS_LOB's reading functions run natively on the value SQLite holds (LobFunctions.cpp);
    // SQLite's own length() of a BLOB does not even read the value.
    if (name == QLatin1String("DBMS_LOB.GETLENGTH")) {
        // (a BLOB out of its row is an INTEGER reference: ora_lob_getlength reads its pieces' index)
        return count(1, 1) ? TrOk(a0.Code == C::otBlob ? QStringLiteral("(CASE typeof(%1) WHEN 'integer' THEN ora_lob_getlength(%1) "
                                                                        "ELSE length(%1) END)")
                                                       : QStringLiteral("ora_lob_getlength(%1)"),
                                  number)
                           : badCount();
    }
    if (name == QLatin1String("DBMS_LOB.SUBSTR")) {
        return count(1, 3) ? TrOk(QStringLiteral("ora_lob_substr(%1)").arg(TrPlaceholders(1, n)),
                                  a0.IsBinary() ? TOraType::Raw(2000) : TOraType::Varchar2(4000))
                           : badCount();
    }
    if (name == QLatin1String("DBMS_LOB.INSTR")) {
        return count(2, 4) ? TrOk(QStringLiteral("ora_lob_instr(%1)").arg(TrPlaceholders(1, n)), number) : badCount();
    }
    if (name == QLatin1String("DBMS_LOB.COMPARE")) {
        return count(2, 5) ? TrOk(QStringLiteral("ora_lob_compare(%1)").arg(TrPlaceholders(1, n)), number) : badCount();
    }
    // Java names over 30 characters are kept under a short name (brv_java holds both); a name
    // that is not one of them maps to itself.
    if (name == QLatin1String("DBMS_JAVA.LONGNAME")) {
        return count(1, 1) ? TrOk(QStringLiteral("coalesce((SELECT j.long_name FROM brv_java j JOIN brv_objects o ON o.obj_id = j.obj_id "
                                                 "WHERE o.object_name = (%1) ORDER BY o.obj_id LIMIT 1), (%1))"),
                                  TOraType::Varchar2(4000))
                           : badCount();
    }
    if (name == QLatin1String("DBMS_JAVA.SHORTNAME")) {
        return count(1, 1) ? TrOk(QStringLiteral("coalesce((SELECT o.object_name FROM brv_java j JOIN brv_objects o ON o.obj_id = j.obj_id "
                                                 "WHERE j.long_name = (%1) ORDER BY o.obj_id LIMIT 1), (%1))"),
                                  TOraType::Varchar2(4000))
                           : badCount();
    }

    // Functions without arguments.
    if (name == QLatin1String("SYSDATE") || name == QLatin1String("CURRENT_DATE")) {
        return n == 0 ? TrOk(name == QLatin1String("SYSDATE") ? QStringLiteral("ora_sysdate()") : QStringLiteral("ora_current_date()"), date)
                      : badCount();
    }
    if (name == QLatin1String("SYSTIMESTAMP") || name == QLatin1String("CURRENT_TIMESTAMP") ||
        name == QLatin1String("LOCALTIMESTAMP")) {
        if (!count(0, 1)) {
            return badCount();
        }
        const QString fn = name == QLatin1String("SYSTIMESTAMP") ? QStringLiteral("ora_systimestamp")
                           : name == QLatin1String("CURRENT_TIMESTAMP") ? QStringLiteral("ora_current_timestamp")
                                                                        : QStringLiteral("ora_localtimestamp");
        return TrOk(fn + QStringLiteral("()"), name == QLatin1String("LOCALTIMESTAMP") ? TOraType::Timestamp(6) : TOraType::TimestampTZ(6));
    }
    if (name == QLatin1String("USER")) {
        return n == 0 ? TrOk(QStringLiteral("ora_user()"), TOraType::Varchar2(128)) : badCount();
    }
    if (name == QLatin1String("UID")) {
        return n == 0 ? TrOk(QStringLiteral("ora_uid()"), number) : badCount();
    }
    if (name == QLatin1String("DBTIMEZONE") || name == QLatin1String("SESSIONTIMEZONE")) {
        return n == 0 ? TrOk(QStringLiteral("ora_%1()").arg(name.toLower()), TOraType::Varchar2(64)) : badCount();
    }
    if (name == QLatin1String("SYS_GUID")) {
        return n == 0 ? TrOk(QStringLiteral("ora_sys_guid()"), TOraType::Raw(16)) : badCount();
    }
    if (name == QLatin1String("EMPTY_CLOB") || name == QLatin1String("EMPTY_BLOB")) {
        return n == 0 ? TrOk(QStringLiteral("ora_%1()").arg(name.toLower()),
                             TOraType::Simple(name == QLatin1String("EMPTY_CLOB") ? C::otClob : C::otBlob))
                      : badCount();
    }

    // Type-dependent functions.
    if (name == QLatin1String("ROUND") || name == QLatin1String("TRUNC")) {
        if (!count(1, 2)) {
            return badCount();
        }
        if (a0.IsDatetime()) {
            const QString fn = name == QLatin1String("ROUND") ? QStringLiteral("ora_round_date") : QStringLiteral("ora_trunc_date");
            return TrOk(QStringLiteral("%1(%2, %3)").arg(fn, n == 2 ? QStringLiteral("%1, %2") : QStringLiteral("%1, 'DD'"), TrCode(a0)), date);
        }
        if (a0.IsInterval() || a0.IsBinary()) {
            return TrInconsistent(number, a0);
        }
        // the argument's numeric type: a BINARY_DOUBLE stays one
        const bool binaryArg = a0.Code == C::otBinaryDouble || a0.Code == C::otBinaryFloat;
        return TrOk(QStringLiteral("ora_%1(%2)").arg(name.toLower(), TrPlaceholders(1, n)), binaryArg ? TOraType::Simple(a0.Code) : number);
    }
    if (name == QLatin1String("ADD_MONTHS")) {
        if (!count(2, 2)) {
            return badCount();
        }
        if (a0.IsNumeric()) {
            return TrInconsistent(date, a0);
        }
        return TrOk(QStringLiteral("ora_add_months(%1, %2, %3)").arg(QStringLiteral("%1"), QStringLiteral("%2"), TrCode(a0)), date);
    }
    if (name == QLatin1String("LAST_DAY")) {
        if (!count(1, 1)) {
            return badCount();
        }
        if (a0.IsNumeric()) {
            return TrInconsistent(date, a0);
        }
        return TrOk(QStringLiteral("ora_last_day(%1, %2)").arg(QStringLiteral("%1"), TrCode(a0)), date);
    }
    if (name == QLatin1String("NEXT_DAY")) {
        if (!count(2, 2)) {
            return badCount();
        }
        if (a0.IsNumeric()) {
            return TrInconsistent(date, a0);
        }
        return TrOk(QStringLiteral("ora_next_day(%1, %2, %3)").arg(QStringLiteral("%1"), QStringLiteral("%2"), TrCode(a0)), date);
    }
    if (name == QLatin1String("EXTRACT") && (n == 3 || (n == 2 && (a0.Code == C::otXmlType || a0.IsNull())))) {
        // EXTRACT(xml, path [, namespaces]); a bind of no known type (a PL/SQL XMLTYPE variable) is
        // the document, since EXTRACT(field FROM x) always hands its field as text.
        return TrOk(n == 2 ? QStringLiteral("ora_xml_extract(%1, %2)") : QStringLiteral("ora_xml_extract(%1, %2, %3)"),
                    TOraType::Simple(C::otXmlType));
    }
    if (name == QLatin1String("EXTRACT")) {
        // EXTRACT(field FROM x): operands are the field as a string literal and x.
        if (!count(2, 2)) {
            return badCount();
        }
        const TOraType &src = args[1];
        if (src.IsNumeric()) {
            return TrInconsistent(date, src);
        }
        const TOraType kind = src.IsNull() || TrIsText(src) ? TOraType::Timestamp() : src;
        return TrOk(QStringLiteral("ora_extract(%1, %2, %3)").arg(QStringLiteral("%1"), QStringLiteral("%2"), TrCode(kind)), number);
    }
    if (name == QLatin1String("FROM_TZ")) {
        return count(2, 2) ? TrOk(QStringLiteral("ora_from_tz(%1, %2)"), TOraType::TimestampTZ(a0.EffectiveFractional())) : badCount();
    }
    if (name == QLatin1String("SYS_EXTRACT_UTC")) {
        return count(1, 1) ? TrOk(QStringLiteral("ora_sys_extract_utc(%1, %2)").arg(QStringLiteral("%1"), TrCode(a0.IsNull() ? TOraType::TimestampTZ() : a0)),
                                  TOraType::Timestamp(a0.EffectiveFractional()))
                           : badCount();
    }
    if (name == QLatin1String("NUMTODSINTERVAL") || name == QLatin1String("TO_DSINTERVAL")) {
        if (!count(name == QLatin1String("TO_DSINTERVAL") ? 1 : 2, name == QLatin1String("TO_DSINTERVAL") ? 2 : 2)) {
            return badCount();
        }
        return TrOk(QStringLiteral("ora_%1(%2)").arg(name.toLower(), name == QLatin1String("TO_DSINTERVAL") ? QStringLiteral("%1") : QStringLiteral("%1, %2")),
                    TOraType::IntervalDS(9, 9));
    }
    if (name == QLatin1String("NUMTOYMINTERVAL") || name == QLatin1String("TO_YMINTERVAL")) {
        if (!count(name == QLatin1String("TO_YMINTERVAL") ? 1 : 2, 2)) {
            return badCount();
        }
        return TrOk(QStringLiteral("ora_%1(%2)").arg(name.toLower(), name == QLatin1String("TO_YMINTERVAL") ? QStringLiteral("%1") : QStringLiteral("%1, %2")),
                    TOraType::IntervalYM(9));
    }
    if (name == QLatin1String("TO_CHAR") || name == QLatin1String("TO_NCHAR")) {
        if (!count(1, 3)) {
            return badCount();
        }
        const bool national = name == QLatin1String("TO_NCHAR");
        auto textType = [&](int len) { return national ? TOraType::NVarchar2(qMin(len, 2000)) : TOraType::Varchar2(len); };
        if (a0.IsInterval()) {
            return TrOk(TrConvert(1, a0, TOraType::Varchar2()), textType(75));
        }
        if (a0.IsDatetime()) {
            // FF without a count writes the argument type's own precision of the seconds
            const QString tmpl = QStringLiteral("ora_to_char_dt(%1, %2, %3, %4, %5)")
                                     .arg(QStringLiteral("%1"), n > 1 ? QStringLiteral("%2") : QStringLiteral("NULL"), TrCode(a0),
                                          n > 2 ? QStringLiteral("%3") : QStringLiteral("NULL"),
                                          QString::number(a0.Code == C::otDate ? 0 : a0.EffectiveFractional()));
            return TrOk(tmpl, textType(75));
        }
        if (a0.IsNumeric() || (n > 1 && !a0.IsBinary())) {
            return TrOk(QStringLiteral("ora_to_char_num(%1)").arg(TrPlaceholders(1, n)), textType(64));
        }
        if (a0.IsBinary()) {
            return TrOk(QStringLiteral("ora_rawtohex(%1)"), textType(4000));
        }
        if (a0.IsNull()) {
            return TrOk(QStringLiteral("ora_to_text(%1)"), textType(4000));
        }
        if (a0.IsLob()) {
            return TrOk(QStringLiteral("%1"), national ? TOraType::NVarchar2(2000) : TOraType::Varchar2(4000));
        }
        return TrOk(QStringLiteral("%1"), national ? TOraType::NVarchar2(qMin(a0.EffectiveLength(), 2000)) : TrTextResult(a0));
    }
    if (name == QLatin1String("TO_DATE")) {
        if (!count(1, 3)) {
            return badCount();
        }
        if (a0.IsDatetime() && n == 1) {
            return TrOk(a0.Code == C::otDate ? QStringLiteral("%1") : QStringLiteral("substr(%1, 1, 19)"), date);
        }
        return TrOk(QStringLiteral("ora_to_date(%1)").arg(TrPlaceholders(1, n)), date);
    }
    if (name == QLatin1String("TO_TIMESTAMP") || name == QLatin1String("TO_TIMESTAMP_TZ")) {
        if (!count(1, 3)) {
            return badCount();
        }
        const bool tz = name == QLatin1String("TO_TIMESTAMP_TZ");
        if (a0.IsDatetime() && n == 1) {
            return ResolveCast(a0, tz ? TOraType::TimestampTZ(9) : TOraType::Timestamp(9));
        }
        return TrOk(QStringLiteral("ora_%1(%2)").arg(name.toLower(), TrPlaceholders(1, n)), tz ? TOraType::TimestampTZ(9) : TOraType::Timestamp(9));
    }
    if (name == QLatin1String("TO_NUMBER") || name == QLatin1String("TO_BINARY_DOUBLE") || name == QLatin1String("TO_BINARY_FLOAT")) {
        if (!count(1, 3)) {
            return badCount();
        }
        if (a0.IsDatetime() || a0.IsInterval() || a0.IsBinary()) {
            return TrInconsistent(number, a0);
        }
        const TOraType result = name == QLatin1String("TO_NUMBER") ? number
                                : name == QLatin1String("TO_BINARY_DOUBLE") ? TOraType::Simple(C::otBinaryDouble)
                                                                            : TOraType::Simple(C::otBinaryFloat);
        const bool a0Binary = a0.Code == C::otBinaryDouble || a0.Code == C::otBinaryFloat;
        // a BINARY_DOUBLE narrowed to BINARY_FLOAT is rounded to a float (Inf past 3.4E+38)
        const bool keeps = result.Code == C::otNumber ? !a0Binary
                           : result.Code == C::otBinaryFloat ? a0.Code == C::otBinaryFloat
                                                              : a0Binary;
        if (a0.IsNumeric() && n == 1 && keeps) {
            return TrOk(QStringLiteral("%1"), result);
        }
        // A binary value beyond NUMBER's range becomes NUMBER's infinity, and back
        if (n == 1 && result.Code != C::otNumber) {
            // binary values reach far beyond NUMBER: read the text as one
            return TrOk(QStringLiteral("ora_to_bdouble(%1, '%2')").arg(QStringLiteral("%1"),
                                                                       result.Code == C::otBinaryFloat ? QStringLiteral("F") : QStringLiteral("D")),
                        result);
        }
        return TrOk(QStringLiteral("ora_to_number(%1)").arg(TrPlaceholders(1, n)), result);
    }
    if (name == QLatin1String("TO_CLOB") || name == QLatin1String("TO_NCLOB")) {
        if (!count(1, 1)) {
            return badCount();
        }
        const TOraType result = TOraType::Simple(name == QLatin1String("TO_CLOB") ? C::otClob : C::otNClob);
        if (a0.IsDatetime() || a0.IsInterval()) {
            return TrOk(QStringLiteral("ora_to_text(%1, %2)").arg(QStringLiteral("%1"), TrCode(a0)), result);
        }
        return TrOk(QStringLiteral("ora_to_text(%1)"), result);
    }
    if (name == QLatin1String("CHR") || name == QLatin1String("NCHR")) {
        if (!count(1, 1)) {
            return badCount();
        }
        return TrOk(QStringLiteral("ora_%1(%2)").arg(name.toLower(), QStringLiteral("%1")),
                    name == QLatin1String("CHR") ? TOraType::Varchar2(1) : TOraType::NVarchar2(1));
    }
    if (name == QLatin1String("CONCAT")) {
        if (!count(2, 2)) {
            return badCount();
        }
        return ResolveBinaryOperator(QStringLiteral("||"), args[0], args[1]);
    }
    if (name == QLatin1String("TRIM") || name == QLatin1String("TRIM_LEADING") || name == QLatin1String("TRIM_TRAILING") ||
        name == QLatin1String("TRIM_BOTH")) {
        if (!count(1, 2)) {
            return badCount();
        }
        const QString mode = name == QLatin1String("TRIM_LEADING") ? QStringLiteral("'L'")
                             : name == QLatin1String("TRIM_TRAILING") ? QStringLiteral("'T'")
                                                                      : QStringLiteral("'B'");
        return TrOk(QStringLiteral("ora_trim(%1, %2, %3)").arg(QStringLiteral("%1"), mode, n > 1 ? QStringLiteral("%2") : QStringLiteral("' '")),
                    TrTextResult(a0));
    }
    if (name == QLatin1String("DUMP")) {
        if (!count(1, 2)) {
            return badCount();
        }
        return TrOk(QStringLiteral("ora_dump(%1, %2%3)").arg(QStringLiteral("%1"), TrCode(a0), n > 1 ? QStringLiteral(", %2") : QString()),
                    TOraType::Varchar2(4000));
    }
    if (name == QLatin1String("VSIZE")) {
        return count(1, 1) ? TrOk(QStringLiteral("ora_vsize(%1, %2)").arg(QStringLiteral("%1"), TrCode(a0)), number) : badCount();
    }
    if (name == QLatin1String("NVL")) {
        if (!count(2, 2)) {
            return badCount();
        }
        const TOraType target = a0.IsNull() ? args[1] : a0;
        const QString b = TrConvert(2, args[1], target);
        if (b.isEmpty()) {
            return TrInconsistent(target, args[1]);
        }
        return TrOk(QStringLiteral("coalesce(%1, %2)").arg(QStringLiteral("%1"), b), target);
    }
    if (name == QLatin1String("NVL2")) {
        if (!count(3, 3)) {
            return badCount();
        }
        const TOraType target = args[1].IsNull() ? args[2] : args[1];
        const QString c = TrConvert(3, args[2], target);
        if (c.isEmpty()) {
            return TrInconsistent(target, args[2]);
        }
        return TrOk(QStringLiteral("(CASE WHEN %1 IS NOT NULL THEN %2 ELSE %3 END)").arg(QStringLiteral("%1"), QStringLiteral("%2"), c), target);
    }
    if (name == QLatin1String("COALESCE")) {
        if (n < 1) {
            return badCount();
        }
        TOraType target;
        for (const TOraType &t : args) {
            if (!t.IsNull()) {
                target = t;
                break;
            }
        }
        if (n == 1) {
            return TrOk(QStringLiteral("%1"), target);
        }
        QStringList parts;
        for (int i = 0; i < n; ++i) {
            const QString conv = TrConvert(i + 1, args[i], target);
            if (conv.isEmpty()) {
                return TrInconsistent(target, args[i]);
            }
            parts << conv;
        }
        return TrOk(QStringLiteral("coalesce(%1)").arg(parts.join(QStringLiteral(", "))), target);
    }
    if (name == QLatin1String("NULLIF")) {
        if (!count(2, 2)) {
            return badCount();
        }
        const TSqlCall cmp = ResolveComparison(QStringLiteral("="), args[0], args[1]);
        if (!cmp.Ok()) {
            return cmp;
        }
        return TrOk(QStringLiteral("(CASE WHEN %1 THEN NULL ELSE %2 END)").arg(cmp.Template, QStringLiteral("%1")), a0);
    }
    if (name == QLatin1String("DECODE")) {
        if (n < 3) {
            return badCount();
        }
        // Searches compare with the expression's type; results take the first result's type.
        TOraType resultType = args[2];
        if (resultType.IsNull()) {
            for (int i = 4; i < n; i += 2) {
                if (!args[i].IsNull()) {
                    resultType = args[i];
                    break;
                }
            }
            if (resultType.IsNull() && n % 2 == 0 && !args[n - 1].IsNull()) {
                resultType = args[n - 1];
            }
        }
        if (TrIsText(resultType) && !resultType.IsLob()) {
            resultType = TOraType::Varchar2(4000);
        }
        QString tmpl = QStringLiteral("(CASE");
        int i = 1;
        for (; i + 1 < n; i += 2) {
            const TSqlCall cmp = ResolveComparison(QStringLiteral("="), args[0], args[i]);
            if (!cmp.Ok()) {
                return cmp;
            }
            // Render the comparison against the real operand numbers.
            const QString test = TSqlCall{cmp.Template, {}, 0, {}}.Render({QStringLiteral("%1"), QStringLiteral("%") + QString::number(i + 1)});
            const QString result = TrConvert(i + 2, args[i + 1], resultType);
            if (result.isEmpty()) {
                return TrInconsistent(resultType, args[i + 1]);
            }
            tmpl += QStringLiteral(" WHEN (%1) OR (%2 IS NULL AND %3 IS NULL) THEN %4")
                        .arg(test, QStringLiteral("%1"), QStringLiteral("%") + QString::number(i + 1), result);
        }
        if (i < n) {
            const QString def = TrConvert(n, args[n - 1], resultType);
            if (def.isEmpty()) {
                return TrInconsistent(resultType, args[n - 1]);
            }
            tmpl += QStringLiteral(" ELSE ") + def;
        }
        tmpl += QStringLiteral(" END)");
        return TrOk(tmpl, resultType);
    }
    if (name == QLatin1String("GREATEST") || name == QLatin1String("LEAST")) {
        if (n < 1) {
            return badCount();
        }
        TOraType target = a0;
        if (target.IsNull()) {
            for (const TOraType &t : args) {
                if (!t.IsNull()) {
                    target = t;
                    break;
                }
            }
        }
        if (TrIsText(target) && !target.IsLob()) {
            target = TOraType::Varchar2(4000);
        }
        QStringList parts;
        for (int i = 0; i < n; ++i) {
            QString conv = TrConvert(i + 1, args[i], target);
            if (conv.isEmpty()) {
                return TrInconsistent(target, args[i]);
            }
            if (target.IsDatetime() && args[i].Code != target.Code && args[i].IsDatetime()) {
                conv = QStringLiteral("ora_instant(%1, %2)").arg(conv, TrCode(args[i]));
            }
            parts << conv;
        }
        return TrOk(QStringLiteral("ora_%1(%2, %3)").arg(name.toLower(), target.IsNumeric() ? QStringLiteral("1") : QStringLiteral("0"),
                                                         parts.join(QStringLiteral(", "))),
                    target);
    }
    if (name == QLatin1String("LNNVL")) {
        return count(1, 1) ? TrOk(QStringLiteral("(CASE WHEN (%1) THEN 0 ELSE 1 END)"), TOraType::Simple(C::otBoolean)) : badCount();
    }
    if (name == QLatin1String("XMLTYPE") || name == QLatin1String("XMLTYPE.CREATEXML") || name == QLatin1String("XMLTYPE.XMLTYPE")) {
        return count(1, 1) ? TrOk(QStringLiteral("ora_xml_check(%1)"), TOraType::Simple(C::otXmlType)) : badCount();
    }
    if (name == QLatin1String("EXTRACTVALUE")) {
        return count(2, 3) ? TrOk(n == 2 ? QStringLiteral("ora_xml_extractvalue(%1, %2)") : QStringLiteral("ora_xml_extractvalue(%1, %2, %3)"),
                                  TOraType::Varchar2(4000))
                           : badCount();
    }
    if (name == QLatin1String("EXISTSNODE") || name == QLatin1String("XMLTYPE.EXISTSNODE")) {
        return count(2, 3) ? TrOk(n == 2 ? QStringLiteral("ora_xml_existsnode(%1, %2)") : QStringLiteral("ora_xml_existsnode(%1, %2, %3)"), number)
                           : badCount();
    }
    if (name == QLatin1String("XMLTYPE.EXTRACT")) {
        return count(2, 3) ? TrOk(n == 2 ? QStringLiteral("ora_xml_extract(%1, %2)") : QStringLiteral("ora_xml_extract(%1, %2, %3)"),
                                  TOraType::Simple(C::otXmlType))
                           : badCount();
    }
    if (name == QLatin1String("XMLTYPE.EXTRACTVALUE")) {
        return count(2, 3) ? TrOk(n == 2 ? QStringLiteral("ora_xml_extractvalue(%1, %2)") : QStringLiteral("ora_xml_extractvalue(%1, %2, %3)"),
                                  TOraType::Varchar2(4000))
                           : badCount();
    }
    if (name == QLatin1String("XMLTRANSFORM") || name == QLatin1String("XMLTYPE.TRANSFORM")) {
        return count(2, 3) ? TrOk(n == 2 ? QStringLiteral("ora_xml_transform(%1, %2)") : QStringLiteral("ora_xml_transform(%1, %2, %3)"),
                                  TOraType::Simple(C::otXmlType))
                           : badCount();
    }
    if (name == QLatin1String("GETNUMBERVAL") || name == QLatin1String("XMLTYPE.GETNUMBERVAL")) {
        return count(1, 1) ? TrOk(QStringLiteral("ora_xml_numberval(%1)"), number) : badCount();
    }
    if (name == QLatin1String("ISFRAGMENT") || name == QLatin1String("XMLTYPE.ISFRAGMENT")) {
        return count(1, 1) ? TrOk(QStringLiteral("ora_xml_isfragment(%1)"), number) : badCount();
    }
    if (name == QLatin1String("GETROOTELEMENT") || name == QLatin1String("XMLTYPE.GETROOTELEMENT")) {
        return count(1, 1) ? TrOk(QStringLiteral("ora_xml_rootelement(%1)"), TOraType::Varchar2(4000)) : badCount();
    }
    if (name == QLatin1String("GETNAMESPACE") || name == QLatin1String("XMLTYPE.GETNAMESPACE")) {
        return count(1, 1) ? TrOk(QStringLiteral("ora_xml_namespace(%1)"), TOraType::Varchar2(4000)) : badCount();
    }
    if (name == QLatin1String("GETCLOBVAL") || name == QLatin1String("XMLTYPE.GETCLOBVAL")) {
        return count(1, 1) ? TrOk(QStringLiteral("%1"), TOraType::Simple(C::otClob)) : badCount();
    }
    if (name == QLatin1String("GETSTRINGVAL") || name == QLatin1String("XMLTYPE.GETSTRINGVAL")) {
        return count(1, 1) ? TrOk(QStringLiteral("%1"), TOraType::Varchar2(4000)) : badCount();
    }
    if (name == QLatin1String("ROWIDTOCHAR") || name == QLatin1String("CHARTOROWID")) {
        return count(1, 1) ? TrOk(QStringLiteral("%1"), name == QLatin1String("ROWIDTOCHAR") ? TOraType::Varchar2(18)
                                                                                           : TOraType::Simple(C::otRowid))
                           : badCount();
    }

    // Aggregates.
    if (name == QLatin1String("COUNT")) {
        return count(0, 1) ? TrOk(n == 0 ? QStringLiteral("count(*)") : QStringLiteral("count(%1)"), number) : badCount();
    }
    if (name == QLatin1String("SUM") || name == QLatin1String("AVG")) {
        if (!count(1, 1)) {
            return badCount();
        }
        if (a0.IsDatetime() || a0.IsBinary()) {
            return TrInconsistent(number, a0);
        }
        if (a0.IsInterval()) {
            return TrInconsistent(number, a0);
        }
        if (TrIsBinaryNumber(a0)) {
            return TrOk(QStringLiteral("%1(%2)").arg(name.toLower(), TrConvert(1, a0, number)), a0);
        }
        // Exact sums of NUMBER (SQLite's sum adds doubles).
        return TrOk(QStringLiteral("ora_%1(%2)").arg(name.toLower(), TrConvert(1, a0, number)), number);
    }
    if (name == QLatin1String("MIN") || name == QLatin1String("MAX")) {
        if (!count(1, 1)) {
            return badCount();
        }
        if (a0.IsInterval()) {
            // compared by value: the stored text of a negative interval does not sort
            const bool daySecond = a0.Code == C::otIntervalDS;
            return TrOk(QStringLiteral("ora_%1%2(%3)").arg(daySecond ? QStringLiteral("ds") : QStringLiteral("ym"),
                                                            name.toLower(), QStringLiteral("%1")),
                        a0);
        }
        if (a0.IsNumeric() && TrMayBeWideNumber(a0)) {
            return TrOk(QStringLiteral("ora_n%1(%2)").arg(name.toLower(), QStringLiteral("%1")), a0);
        }
        return TrOk(QStringLiteral("%1(%2)").arg(name.toLower(), QStringLiteral("%1")), a0);
    }
    if (name == QLatin1String("LISTAGG")) {
        // LISTAGG(value [, separator] [, key, 'ASC'|'DESC' ...]): keys come from WITHIN GROUP.
        if (n < 1 || (n > 2 && n % 2 != 0)) {
            return badCount();
        }
        const QString value = TrAsText(1, a0);
        QString tmpl = QStringLiteral("ora_listagg(%1, %2").arg(value, n > 1 ? QStringLiteral("%2") : QStringLiteral("NULL"));
        if (n > 2) {
            tmpl += QStringLiteral(", ") + TrPlaceholders(3, n);
        }
        return TrOk(tmpl + QLatin1Char(')'), TOraType::Varchar2(4000));
    }
    if (name == QLatin1String("LISTAGG_OVERFLOW")) {
        // LISTAGG(value, separator ON OVERFLOW TRUNCATE filler WITH|WITHOUT COUNT) WITHIN GROUP
        // (...): value, separator, filler (NULL for '...'), 1 or 0 for the count, then the keys.
        if (n < 4 || n % 2 != 0) {
            return badCount();
        }
        QString tmpl = QStringLiteral("ora_listagg_overflow(%1, %2").arg(TrAsText(1, a0), TrPlaceholders(2, 4));
        if (n > 4) {
            tmpl += QStringLiteral(", ") + TrPlaceholders(5, n);
        }
        return TrOk(tmpl + QLatin1Char(')'), TOraType::Varchar2(4000));
    }
    if (name == QLatin1String("MEDIAN") || name == QLatin1String("STDDEV") || name == QLatin1String("STDDEV_POP") ||
        name == QLatin1String("STDDEV_SAMP") || name == QLatin1String("VARIANCE") || name == QLatin1String("VAR_POP") ||
        name == QLatin1String("VAR_SAMP")) {
        if (!count(1, 1)) {
            return badCount();
        }
        if (!a0.IsNull() && !a0.IsNumeric() && !TrIsText(a0)) {
            return TrInconsistent(number, a0);
        }
        return TrOk(QStringLiteral("ora_%1(%2)").arg(name.toLower(), QStringLiteral("%1")), number);
    }
    if (name == QLatin1String("RATIO_TO_REPORT")) {
        if (!count(1, 1)) {
            return badCount();
        }
        if (!a0.IsNull() && !a0.IsNumeric() && !TrIsText(a0)) {
            return TrInconsistent(number, a0);
        }
        const QString x = TrConvert(1, a0, number);
        TSqlCall call = TrOk(QStringLiteral("ora_div(%1, ora_sum(%1) %O)").arg(x), number);
        call.EmbedsOver = true;
        return call;
    }
    // SQLite's own analytic functions behave as Oracle's.
    static const QStringList analytic = {QStringLiteral("ROW_NUMBER"), QStringLiteral("RANK"), QStringLiteral("DENSE_RANK"),
                                         QStringLiteral("PERCENT_RANK"), QStringLiteral("CUME_DIST"), QStringLiteral("NTILE"),
                                         QStringLiteral("LAG"), QStringLiteral("LEAD"), QStringLiteral("FIRST_VALUE"),
                                         QStringLiteral("LAST_VALUE"), QStringLiteral("NTH_VALUE")};
    if (analytic.contains(name)) {
        TOraType result = number;
        if (name == QLatin1String("LAG") || name == QLatin1String("LEAD") || name == QLatin1String("FIRST_VALUE") ||
            name == QLatin1String("LAST_VALUE") || name == QLatin1String("NTH_VALUE")) {
            result = a0;
        }
        return TrOk(QStringLiteral("%1(%2)").arg(name.toLower(), TrPlaceholders(1, n)), result);
    }
    return TrError(904, {QStringLiteral("\"%1\"").arg(name)});
}


} // namespace engine
