// USER, UID, SYS_CONTEXT, USERENV, SYS_GUID, ORA_HASH, VSIZE, GREATEST/LEAST, XMLTYPE and the
// empty LOB constructors.

#include "engine/functions/SqlFunctionHelpers.h"
#include "engine/sql/SqlText.h"
#include "engine/types/FormatModel.h"

#include <QRandomGenerator>
#include <QXmlStreamReader>

namespace engine::fn {

namespace {

void MiscUser(sqlite3_context *c, int, sqlite3_value **)
{
    ResultText(c, Ctx(c).SessionUser);
}

void MiscUid(sqlite3_context *c, int, sqlite3_value **)
{
    sqlite3_result_int64(c, Ctx(c).Uid);
}

std::optional<QString> MiscUserenvValue(const TSqlFunctionContext &x, const QString &p)
{
    const QString currentUser = x.CurrentUser.isEmpty() ? x.SessionUser : x.CurrentUser;
    if (p == QLatin1String("CURRENT_SCHEMA")) {
        return x.CurrentSchema;
    }
    if (p == QLatin1String("SESSION_USER") || p == QLatin1String("AUTHENTICATED_IDENTITY")) {
        return x.SessionUser;
    }
    if (p == QLatin1String("CURRENT_USER")) {
        return currentUser;
    }
    if (p == QLatin1String("SESSION_USERID") || p == QLatin1String("CURRENT_USERID") ||
        p == QLatin1String("CURRENT_SCHEMAID")) {
        return QString::number(x.Uid);
    }
    if (p == QLatin1String("SESSIONID") || p == QLatin1String("SID")) {
        return QString::number(x.SessionId);
    }
    if (p == QLatin1String("CLIENT_INFO")) {
        return x.ClientInfo;
    }
    if (p == QLatin1String("MODULE")) {
        return x.Module;
    }
    if (p == QLatin1String("ACTION")) {
        return x.Action;
    }
    if (p == QLatin1String("CLIENT_IDENTIFIER")) {
        return x.ClientIdentifier;
    }
    if (p == QLatin1String("DB_NAME") || p == QLatin1String("CON_NAME") || p == QLatin1String("SERVICE_NAME") ||
        p == QLatin1String("DB_UNIQUE_NAME")) {
        return x.DbName;
    }
    if (p == QLatin1String("DBID") || p == QLatin1String("CON_DBID")) {
        // as V$DATABASE shows it: a number made from the database name
        return QString::number(1000000000LL + SqlIdentityOf(x.DbName).HashValue % 2000000000LL);
    }
    if (p == QLatin1String("CURRENT_EDITION_NAME") || p == QLatin1String("SESSION_EDITION_NAME")) {
        return x.Edition;
    }
    if (p == QLatin1String("INSTANCE_NAME")) {
        return x.InstanceName;
    }
    if (p == QLatin1String("INSTANCE")) {
        return QStringLiteral("1");
    }
    // The database is not a container database: no CDB name, container 0 (as the V$ views show);
    // CON_NAME above is the database's own name.
    if (p == QLatin1String("CON_ID")) {
        return QStringLiteral("0");
    }
    if (p == QLatin1String("CDB_NAME")) {
        return QString();
    }
    if (p == QLatin1String("HOST") || p == QLatin1String("SERVER_HOST")) {
        return x.Host;
    }
    if (p == QLatin1String("OS_USER")) {
        return x.OsUser;
    }
    if (p == QLatin1String("TERMINAL")) {
        return x.Terminal;
    }
    if (p == QLatin1String("IP_ADDRESS") || p == QLatin1String("DB_DOMAIN") || p == QLatin1String("PROXY_USER")) {
        return QString();
    }
    if (p == QLatin1String("ISDBA")) {
        return x.IsDba ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    }
    if (p == QLatin1String("LANG")) {
        return QStringLiteral("US");
    }
    if (p == QLatin1String("LANGUAGE")) {
        return x.Nls.Language + QLatin1Char('_') + x.Nls.Territory + QStringLiteral(".AL32UTF8");
    }
    if (p == QLatin1String("NLS_DATE_FORMAT")) {
        return x.Nls.DateFormat;
    }
    if (p == QLatin1String("NLS_DATE_LANGUAGE")) {
        return x.Nls.DateLanguage;
    }
    if (p == QLatin1String("NLS_TERRITORY")) {
        return x.Nls.Territory;
    }
    if (p == QLatin1String("NLS_CURRENCY")) {
        return x.Nls.Currency;
    }
    if (p == QLatin1String("NLS_CALENDAR")) {
        return x.Nls.Calendar;
    }
    if (p == QLatin1String("NLS_SORT")) {
        return x.Nls.Sort;
    }
    if (p == QLatin1String("AUTHENTICATION_METHOD")) {
        return QStringLiteral("PASSWORD");
    }
    if (p == QLatin1String("DATABASE_ROLE")) {
        return QStringLiteral("PRIMARY");
    }
    if (p == QLatin1String("SERVER_VERSION")) {
        return x.ServerVersion;
    }
    if (p == QLatin1String("ENTRYID") || p == QLatin1String("STATEMENTID")) {
        return QStringLiteral("0");
    }
    return std::nullopt;
}

void MiscSysContext(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_null(c);
        return;
    }
    const TSqlFunctionContext &x = Ctx(c);
    const QString ns = Text(c, argv[0]).trimmed().toUpper();
    const QString p = Text(c, argv[1]).trimmed().toUpper();
    std::optional<QString> value;
    if (x.SysContextLookup) {
        value = x.SysContextLookup(ns, p);
    }
    if (!value && ns == QLatin1String("USERENV")) {
        value = MiscUserenvValue(x, p);
        if (!value) {
            throw EOraError(2003, QStringLiteral("invalid USERENV parameter"));
        }
    }
    if (!value) {
        sqlite3_result_null(c);
        return;
    }
    QString result = *value;
    const qint64 maxLen = argc > 2 && !IsNull(argv[2]) ? Integer(c, argv[2]) : 256;
    ResultText(c, result.left(int(qBound(qint64(1), maxLen, qint64(4000)))));
}

void MiscUserenv(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const TSqlFunctionContext &x = Ctx(c);
    const QString p = Text(c, argv[0]).trimmed().toUpper();
    if (p == QLatin1String("SESSIONID") || p == QLatin1String("SID")) {
        sqlite3_result_int64(c, x.SessionId);
        return;
    }
    if (p == QLatin1String("ENTRYID")) {
        sqlite3_result_int64(c, 0);
        return;
    }
    if (p == QLatin1String("INSTANCE")) {
        sqlite3_result_int64(c, 1);
        return;
    }
    static const char *const allowed[] = {"CLIENT_INFO", "ISDBA", "LANG", "LANGUAGE", "TERMINAL", "CURRENT_SCHEMA",
                                          "SESSION_USER", "CURRENT_USER", "DB_NAME", "HOST", "OS_USER"};
    for (const char *a : allowed) {
        if (p == QLatin1String(a)) {
            const auto v = MiscUserenvValue(x, p);
            ResultText(c, v ? *v : QString());
            return;
        }
    }
    throw EOraError(2003, QStringLiteral("invalid USERENV parameter"));
}

void MiscSysGuid(sqlite3_context *c, int, sqlite3_value **)
{
    quint32 words[4];
    QRandomGenerator::global()->fillRange(words, 4);
    sqlite3_result_blob(c, words, 16, SQLITE_TRANSIENT);
}

void MiscOraHash(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const qint64 maxBucket = argc > 1 && !IsNull(argv[1]) ? Integer(c, argv[1]) : 4294967295LL;
    const qint64 seed = argc > 2 && !IsNull(argv[2]) ? Integer(c, argv[2]) : 0;
    if (maxBucket < 0 || maxBucket > 4294967295LL) {
        ThrowOra(1428, {QString::number(maxBucket)});
    }
    QByteArray bytes;
    const int t = sqlite3_value_type(argv[0]);
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
        bytes = OracleNumberBytes(Number(c, argv[0]));
    } else if (t == SQLITE_BLOB) {
        bytes = QByteArray(static_cast<const char *>(sqlite3_value_blob(argv[0])), sqlite3_value_bytes(argv[0]));
    } else {
        bytes = Utf8(argv[0]);
    }
    // FNV-1a, seeded.
    quint64 h = 14695981039346656037ULL ^ quint64(seed);
    for (const char b : bytes) {
        h ^= uchar(b);
        h *= 1099511628211ULL;
    }
    h ^= h >> 29;
    sqlite3_result_int64(c, qint64(h % quint64(maxBucket + 1)));
}

// SYS_OP_COMBINED_HASH(a, b, ..): one number for the values of a row taken together, what the
// column of a column group's statistics holds. The values are hashed with their order and
// kinds (NULL is a value of its own), so (1, 'x') and ('x', 1) differ.
void MiscCombinedHash(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    quint64 h = 14695981039346656037ULL;
    const auto mix = [&h](const QByteArray &bytes) {
        for (const char b : bytes) {
            h ^= uchar(b);
            h *= 1099511628211ULL;
        }
    };
    for (int i = 0; i < argc; ++i) {
        const int t = sqlite3_value_type(argv[i]);
        QByteArray bytes;
        char kind = 'N';
        if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
            kind = 'n';
            bytes = OracleNumberBytes(Number(c, argv[i]));
        } else if (t == SQLITE_BLOB) {
            kind = 'b';
            bytes = QByteArray(static_cast<const char *>(sqlite3_value_blob(argv[i])), sqlite3_value_bytes(argv[i]));
        } else if (t == SQLITE_TEXT) {
            kind = 't';
            bytes = Utf8(argv[i]);
        }
        // kind and length first, so that no two lists of values run into the same bytes
        mix(QByteArray(1, kind) + QByteArray::number(bytes.size()) + ':');
        mix(bytes);
    }
    h ^= h >> 29;
    // a whole number below 2^53, exact in every form a NUMBER takes
    sqlite3_result_int64(c, qint64(h & ((quint64(1) << 53) - 1)));
}

void MiscVsize(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    TOraType type;
    type.Code = argc > 1 && !IsNull(argv[1]) ? TypeCodeArg(argv[1]) : TOraTypeCode::otUnknown;
    const int t = sqlite3_value_type(argv[0]);
    if (type.IsNumeric() || (type.IsNull() && (t == SQLITE_INTEGER || t == SQLITE_FLOAT))) {
        sqlite3_result_int(c, int(OracleNumberBytes(Number(c, argv[0])).size()));
        return;
    }
    if (type.Code == TOraTypeCode::otDate) {
        sqlite3_result_int(c, 7);
        return;
    }
    if (type.IsTimestamp()) {
        sqlite3_result_int(c, type.Code == TOraTypeCode::otTimestampTZ ? 13 : 11);
        return;
    }
    sqlite3_result_int(c, sqlite3_value_bytes(argv[0]));
}

// ora_greatest(numeric, a, b, ...): numeric 1 compares as numbers, 0 as text; NULL if any is NULL.
void MiscGreatestLeast(sqlite3_context *c, int argc, sqlite3_value **argv, bool greatest)
{
    for (int i = 1; i < argc; ++i) {
        if (IsNull(argv[i])) {
            sqlite3_result_null(c);
            return;
        }
    }
    const bool numeric = sqlite3_value_int(argv[0]) != 0;
    if (numeric) {
        TOraNumber best = Number(c, argv[1]);
        for (int i = 2; i < argc; ++i) {
            const TOraNumber n = Number(c, argv[i]);
            const int r = CompareOraNumbers(n, best);
            const bool better = greatest ? r > 0 : r < 0;
            if (better) {
                best = n;
            }
        }
        ResultNumber(c, best);
        return;
    }
    QByteArray best = sqlite3_value_type(argv[1]) == SQLITE_TEXT ? Utf8(argv[1]) : Text(c, argv[1]).toUtf8();
    for (int i = 2; i < argc; ++i) {
        const QByteArray s = sqlite3_value_type(argv[i]) == SQLITE_TEXT ? Utf8(argv[i]) : Text(c, argv[i]).toUtf8();
        if (greatest ? s > best : s < best) {
            best = s;
        }
    }
    ResultUtf8(c, best);
}

void MiscGreatest(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    MiscGreatestLeast(c, argc, argv, true);
}

void MiscLeast(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    MiscGreatestLeast(c, argc, argv, false);
}

void MiscXmlType(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const QByteArray text = Utf8(argv[0]);
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        reader.readNext();
    }
    if (reader.hasError()) {
        throw EOraError(31011, QStringLiteral("XML parsing failed"));
    }
    ResultUtf8(c, text);
}

void MiscEmptyBlob(sqlite3_context *c, int, sqlite3_value **)
{
    sqlite3_result_zeroblob(c, 0);
}

void MiscEmptyClob(sqlite3_context *c, int, sqlite3_value **)
{
    // An empty string is never stored: an empty CLOB reads as NULL.
    sqlite3_result_null(c);
}

void MiscRaise(sqlite3_context *c, int, sqlite3_value **argv)
{
    // ora_raise(code, message): used by translated CASE branches that must fail.
    const int code = sqlite3_value_int(argv[0]);
    throw EOraError(code, Text(c, argv[1]).isEmpty() ? OraMessage(code) : Text(c, argv[1]));
}

// Oracle's character set ids (NLS_CHARSET_ID / NLS_CHARSET_NAME) and the most bytes a character
// takes in each (NLS_CHARSET_DECL_LEN). The database is AL32UTF8, its national set AL16UTF16.
struct TMiscCharset {
    const char *Name;
    int Id;
    int MaxBytes;
};
const TMiscCharset kMiscCharsets[] = {
    {"US7ASCII", 1, 1},        {"WE8DEC", 2, 1},          {"WE8ISO8859P1", 31, 1},   {"EE8ISO8859P2", 32, 1},
    {"WE8ISO8859P15", 46, 1},  {"EE8MSWIN1250", 170, 1},  {"CL8MSWIN1251", 171, 1},  {"WE8MSWIN1252", 178, 1},
    {"JA16EUC", 830, 3},       {"JA16SJIS", 832, 2},      {"KO16MSWIN949", 846, 2},  {"ZHS16GBK", 852, 2},
    {"ZHT16MSWIN950", 867, 2}, {"AL24UTFFSS", 870, 3},    {"UTF8", 871, 3},          {"UTFE", 872, 4},
    {"AL32UTF8", 873, 4},      {"AL16UTF16", 2000, 2},    {"AL16UTF16LE", 2002, 2},
};

const TMiscCharset *MiscCharsetById(qint64 id)
{
    for (const TMiscCharset &c : kMiscCharsets) {
        if (c.Id == id) {
            return &c;
        }
    }
    return nullptr;
}

void MiscCharsetId(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const QString name = Text(c, argv[0]).trimmed().toUpper();
    if (name == QLatin1String("CHAR_CS")) {
        sqlite3_result_int(c, 873);
        return;
    }
    if (name == QLatin1String("NCHAR_CS")) {
        sqlite3_result_int(c, 2000);
        return;
    }
    for (const TMiscCharset &cs : kMiscCharsets) {
        if (name == QLatin1String(cs.Name)) {
            sqlite3_result_int(c, cs.Id);
            return;
        }
    }
    sqlite3_result_null(c);
}

void MiscCharsetName(sqlite3_context *c, int, sqlite3_value **argv)
{
    const TMiscCharset *cs = IsNull(argv[0]) ? nullptr : MiscCharsetById(Integer(c, argv[0]));
    if (!cs) {
        sqlite3_result_null(c);
        return;
    }
    sqlite3_result_text(c, cs->Name, -1, SQLITE_STATIC);
}

void MiscCharsetDeclLen(sqlite3_context *c, int, sqlite3_value **argv)
{
    const TMiscCharset *cs = IsNull(argv[0]) || IsNull(argv[1]) ? nullptr : MiscCharsetById(Integer(c, argv[1]));
    if (!cs) {
        sqlite3_result_null(c);
        return;
    }
    sqlite3_result_int64(c, Integer(c, argv[0]) / cs->MaxBytes);
}

const TFnDef kMiscFunctions[] = {
    {"ora_nls_charset_id", 1, true, Guarded<MiscCharsetId>},
    {"ora_nls_charset_name", 1, true, Guarded<MiscCharsetName>},
    {"ora_nls_charset_decl_len", 2, true, Guarded<MiscCharsetDeclLen>},
    {"ora_user", 0, false, Guarded<MiscUser>},
    {"ora_uid", 0, false, Guarded<MiscUid>},
    {"ora_sys_context", 2, false, Guarded<MiscSysContext>},
    {"ora_sys_context", 3, false, Guarded<MiscSysContext>},
    {"ora_userenv", 1, false, Guarded<MiscUserenv>},
    {"ora_sys_guid", 0, false, Guarded<MiscSysGuid>},
    {"ora_hash", 1, true, Guarded<MiscOraHash>},
    {"ora_hash", 2, true, Guarded<MiscOraHash>},
    {"ora_hash", 3, true, Guarded<MiscOraHash>},
    {"ora_combined_hash", -1, true, Guarded<MiscCombinedHash>},
    {"ora_vsize", 1, true, Guarded<MiscVsize>},
    {"ora_vsize", 2, true, Guarded<MiscVsize>},
    {"ora_greatest", -1, true, Guarded<MiscGreatest>},
    {"ora_least", -1, true, Guarded<MiscLeast>},
    {"ora_xmltype", 1, true, Guarded<MiscXmlType>},
    {"ora_empty_blob", 0, true, Guarded<MiscEmptyBlob>},
    {"ora_empty_clob", 0, true, Guarded<MiscEmptyClob>},
    {"ora_raise", 2, false, Guarded<MiscRaise>},
};

} // namespace

bool RegisterMiscFunctions(sqlite3 *db, TSqlFunctionContext *context, QString *error)
{
    return RegisterTable(db, context, kMiscFunctions, int(std::size(kMiscFunctions)), error);
}

} // namespace engine::fn
