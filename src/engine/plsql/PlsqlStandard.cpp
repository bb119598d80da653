// Package SYS.STANDARD in the dictionary: the SQL built-ins PL/SQL resolves (PlsqlSqlFunctions.cpp)
// with Oracle's argument names and types, one ALL_PROCEDURES row per overload and one
// ALL_ARGUMENTS row per argument (position 0 is the result).

#include "engine/plsql/PlsqlDictionary.h"
#include "engine/plsql/PlsqlRuntime.h"

#include "engine/storage/Catalog.h"
#include "engine/storage/SqliteUtil.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace engine {

namespace {

// One overload a line: NAME(ARG TYPE, ARG TYPE := ...) RESULT. ":=" marks a defaulted argument,
// followed by its default where a named argument may leave it out before a later one.
const char *const kStandardSignatures[] = {
    // characters
    "ASCII(CH VARCHAR2) PLS_INTEGER",
    "ASCIISTR(CH VARCHAR2) VARCHAR2",
    "CHR(N PLS_INTEGER) VARCHAR2",
    "CONCAT(LEFT VARCHAR2, RIGHT VARCHAR2) VARCHAR2",
    "CONCAT(LEFT CLOB, RIGHT CLOB) CLOB",
    "INITCAP(STR1 VARCHAR2) VARCHAR2",
    "INSTR(STR1 VARCHAR2, STR2 VARCHAR2, POS PLS_INTEGER := 1, NTH POSITIVE := 1) PLS_INTEGER",
    "INSTR(STR1 CLOB, STR2 CLOB, POS INTEGER := 1, NTH POSITIVE := 1) INTEGER",
    "INSTRB(STR1 VARCHAR2, STR2 VARCHAR2, POS PLS_INTEGER := 1, NTH POSITIVE := 1) PLS_INTEGER",
    "INSTRC(STR1 VARCHAR2, STR2 VARCHAR2, POS PLS_INTEGER := 1, NTH POSITIVE := 1) PLS_INTEGER",
    "LENGTH(CH VARCHAR2) NATURAL",
    "LENGTH(CH CLOB) INTEGER",
    "LENGTHB(CH VARCHAR2) NATURAL",
    "LENGTHC(CH VARCHAR2) NATURAL",
    "LOWER(CH VARCHAR2) VARCHAR2",
    "LOWER(CL CLOB) CLOB",
    "LPAD(STR1 VARCHAR2, LEN PLS_INTEGER, PAD VARCHAR2) VARCHAR2",
    "LPAD(STR1 VARCHAR2, LEN PLS_INTEGER) VARCHAR2",
    "LTRIM(STR1 VARCHAR2 := ' ', TSET VARCHAR2) VARCHAR2",
    "LTRIM(STR1 VARCHAR2 := ' ') VARCHAR2",
    "NCHR(N PLS_INTEGER) NVARCHAR2",
    "NLS_INITCAP(CH VARCHAR2, PARMS VARCHAR2 := NULL) VARCHAR2",
    "NLS_LOWER(CH VARCHAR2, PARMS VARCHAR2 := NULL) VARCHAR2",
    "NLS_UPPER(CH VARCHAR2, PARMS VARCHAR2 := NULL) VARCHAR2",
    "REGEXP_COUNT(SRCSTR VARCHAR2, PATTERN VARCHAR2, POSITION PLS_INTEGER := 1, MODIFIER VARCHAR2 := NULL) PLS_INTEGER",
    "REGEXP_INSTR(SRCSTR VARCHAR2, PATTERN VARCHAR2, POSITION PLS_INTEGER := 1, OCCURRENCE PLS_INTEGER := 1, "
    "RETURNPARAM PLS_INTEGER := 0, MODIFIER VARCHAR2 := NULL, SUBEXPRESSION PLS_INTEGER := 0) PLS_INTEGER",
    "REGEXP_LIKE(SRCSTR VARCHAR2, PATTERN VARCHAR2, MODIFIER VARCHAR2 := NULL) BOOLEAN",
    "REGEXP_REPLACE(SRCSTR VARCHAR2, PATTERN VARCHAR2, REPLACESTR VARCHAR2 := NULL, POSITION PLS_INTEGER := 1, "
    "OCCURRENCE PLS_INTEGER := 0, MODIFIER VARCHAR2 := NULL) VARCHAR2",
    "REGEXP_SUBSTR(SRCSTR VARCHAR2, PATTERN VARCHAR2, POSITION PLS_INTEGER := 1, OCCURRENCE PLS_INTEGER := 1, "
    "MODIFIER VARCHAR2 := NULL, SUBEXPRESSION PLS_INTEGER := 0) VARCHAR2",
    "REPLACE(SRCSTR VARCHAR2, OLDSUB VARCHAR2, NEWSUB VARCHAR2 := NULL) VARCHAR2",
    "REPLACE(SRCSTR CLOB, OLDSUB CLOB, NEWSUB CLOB := NULL) CLOB",
    "REVERSE(CH VARCHAR2) VARCHAR2",
    "RPAD(STR1 VARCHAR2, LEN PLS_INTEGER, PAD VARCHAR2) VARCHAR2",
    "RPAD(STR1 VARCHAR2, LEN PLS_INTEGER) VARCHAR2",
    "RTRIM(STR1 VARCHAR2 := ' ', TSET VARCHAR2) VARCHAR2",
    "RTRIM(STR1 VARCHAR2 := ' ') VARCHAR2",
    "SOUNDEX(CH VARCHAR2) VARCHAR2",
    "SUBSTR(STR1 VARCHAR2, POS PLS_INTEGER, LEN PLS_INTEGER := 2147483647) VARCHAR2",
    "SUBSTR(STR1 CLOB, POS NUMBER, LEN NUMBER :=) CLOB",
    "SUBSTRB(STR1 VARCHAR2, POS PLS_INTEGER, LEN PLS_INTEGER :=) VARCHAR2",
    "SUBSTRC(STR1 VARCHAR2, POS PLS_INTEGER, LEN PLS_INTEGER :=) VARCHAR2",
    "TRANSLATE(STR1 VARCHAR2, SRC VARCHAR2, DEST VARCHAR2) VARCHAR2",
    "TRIM(V VARCHAR2) VARCHAR2",
    "UNISTR(CH VARCHAR2) NVARCHAR2",
    "UPPER(CH VARCHAR2) VARCHAR2",
    "UPPER(CL CLOB) CLOB",
    // numbers
    "ABS(N NUMBER) NUMBER",
    "ABS(F BINARY_FLOAT) BINARY_FLOAT",
    "ACOS(N NUMBER) NUMBER",
    "ASIN(N NUMBER) NUMBER",
    "ATAN(N NUMBER) NUMBER",
    "ATAN2(X NUMBER, Y NUMBER) NUMBER",
    "BITAND(LEFT PLS_INTEGER, RIGHT PLS_INTEGER) PLS_INTEGER",
    "BITAND(LEFT INTEGER, RIGHT INTEGER) INTEGER",
    "CEIL(N NUMBER) NUMBER",
    "COS(N NUMBER) NUMBER",
    "COSH(N NUMBER) NUMBER",
    "EXP(N NUMBER) NUMBER",
    "FLOOR(N NUMBER) NUMBER",
    "LN(N NUMBER) NUMBER",
    "LOG(LEFT NUMBER, RIGHT NUMBER) NUMBER",
    "MOD(N1 NUMBER, N2 NUMBER) NUMBER",
    "POWER(N NUMBER, E NUMBER) NUMBER",
    "REMAINDER(N1 NUMBER, N2 NUMBER) NUMBER",
    "ROUND(LEFT NUMBER, RIGHT PLS_INTEGER :=) NUMBER",
    "ROUND(LEFT DATE, RIGHT VARCHAR2 :=) DATE",
    "SIGN(N NUMBER) SIGNTYPE",
    "SIN(N NUMBER) NUMBER",
    "SINH(N NUMBER) NUMBER",
    "SQRT(N NUMBER) NUMBER",
    "TAN(N NUMBER) NUMBER",
    "TANH(N NUMBER) NUMBER",
    "TRUNC(N NUMBER, PLACES PLS_INTEGER :=) NUMBER",
    "TRUNC(LEFT DATE, RIGHT VARCHAR2 :=) DATE",
    // dates and times
    "ADD_MONTHS(LEFT DATE, RIGHT NUMBER) DATE",
    "CURRENT_DATE DATE",
    "CURRENT_TIMESTAMP TIMESTAMP WITH TIME ZONE",
    "DBTIMEZONE VARCHAR2",
    "EXTRACT(FIELD VARCHAR2, V DATE) NUMBER",
    "FROM_TZ(T TIMESTAMP, TIMEZONE VARCHAR2) TIMESTAMP WITH TIME ZONE",
    "LAST_DAY(RIGHT DATE) DATE",
    "LOCALTIMESTAMP TIMESTAMP",
    "MONTHS_BETWEEN(LEFT DATE, RIGHT DATE) NUMBER",
    "NEW_TIME(RIGHT DATE, MIDDLE VARCHAR2, LEFT VARCHAR2) DATE",
    "NEXT_DAY(LEFT DATE, RIGHT VARCHAR2) DATE",
    "NUMTODSINTERVAL(NUMERATOR NUMBER, UNITS VARCHAR2) INTERVAL DAY TO SECOND",
    "NUMTOYMINTERVAL(NUMERATOR NUMBER, UNITS VARCHAR2) INTERVAL YEAR TO MONTH",
    "SESSIONTIMEZONE VARCHAR2",
    "SYS_EXTRACT_UTC(T TIMESTAMP WITH TIME ZONE) TIMESTAMP",
    "SYSDATE DATE",
    "SYSTIMESTAMP TIMESTAMP WITH TIME ZONE",
    "TO_DSINTERVAL(RIGHT VARCHAR2) INTERVAL DAY TO SECOND",
    "TO_YMINTERVAL(RIGHT VARCHAR2) INTERVAL YEAR TO MONTH",
    // conversions
    "CHARTOROWID(STR1 VARCHAR2) ROWID",
    "HEXTORAW(C VARCHAR2) RAW",
    "RAWTOHEX(R RAW) VARCHAR2",
    "ROWIDTOCHAR(STR1 ROWID) VARCHAR2",
    "TO_BINARY_DOUBLE(LEFT VARCHAR2, FORMAT VARCHAR2 :=, PARMS VARCHAR2 :=) BINARY_DOUBLE",
    "TO_BINARY_FLOAT(LEFT VARCHAR2, FORMAT VARCHAR2 :=, PARMS VARCHAR2 :=) BINARY_FLOAT",
    "TO_BLOB(LEFT RAW) BLOB",
    "TO_CHAR(LEFT DATE, RIGHT VARCHAR2) VARCHAR2",
    "TO_CHAR(LEFT NUMBER) VARCHAR2",
    "TO_CHAR(LEFT NUMBER, RIGHT VARCHAR2) VARCHAR2",
    "TO_CHAR(LEFT DATE, FORMAT VARCHAR2, PARMS VARCHAR2) VARCHAR2",
    "TO_CHAR(LEFT NUMBER, FORMAT VARCHAR2, PARMS VARCHAR2) VARCHAR2",
    "TO_CHAR(LEFT TIMESTAMP, FORMAT VARCHAR2 :=) VARCHAR2",
    "TO_CHAR(LEFT VARCHAR2) VARCHAR2",
    "TO_CHAR(LEFT CLOB) VARCHAR2",
    "TO_CLOB(CL VARCHAR2) CLOB",
    "TO_DATE(LEFT VARCHAR2, RIGHT VARCHAR2) DATE",
    "TO_DATE(LEFT VARCHAR2) DATE",
    "TO_DATE(LEFT VARCHAR2, FORMAT VARCHAR2, PARMS VARCHAR2) DATE",
    "TO_NCHAR(LEFT NVARCHAR2) NVARCHAR2",
    "TO_NCHAR(LEFT DATE, FORMAT NVARCHAR2 :=) NVARCHAR2",
    "TO_NCHAR(LEFT NUMBER, FORMAT NVARCHAR2 :=) NVARCHAR2",
    "TO_NCLOB(CL VARCHAR2) NCLOB",
    "TO_NUMBER(LEFT VARCHAR2) NUMBER",
    "TO_NUMBER(LEFT VARCHAR2, RIGHT VARCHAR2) NUMBER",
    "TO_NUMBER(LEFT VARCHAR2, FORMAT VARCHAR2, PARMS VARCHAR2) NUMBER",
    "TO_TIMESTAMP(ARG VARCHAR2, FORMAT VARCHAR2 :=, PARMS VARCHAR2 :=) TIMESTAMP",
    "TO_TIMESTAMP_TZ(ARG VARCHAR2, FORMAT VARCHAR2 :=, PARMS VARCHAR2 :=) TIMESTAMP WITH TIME ZONE",
    // comparison and NULL handling
    "COALESCE(B1 VARCHAR2, B2 VARCHAR2) VARCHAR2",
    "GREATEST(PATTERN VARCHAR2) VARCHAR2",
    "GREATEST(PATTERN NUMBER) NUMBER",
    "GREATEST(PATTERN DATE) DATE",
    "LEAST(PATTERN VARCHAR2) VARCHAR2",
    "LEAST(PATTERN NUMBER) NUMBER",
    "LEAST(PATTERN DATE) DATE",
    "NULLIF(V1 VARCHAR2, V2 VARCHAR2) VARCHAR2",
    "NVL(B1 VARCHAR2, B2 VARCHAR2) VARCHAR2",
    "NVL(B1 NUMBER, B2 NUMBER) NUMBER",
    "NVL(B1 DATE, B2 DATE) DATE",
    "NVL(B1 BOOLEAN, B2 BOOLEAN) BOOLEAN",
    // the session
    "EMPTY_BLOB BLOB",
    "EMPTY_CLOB CLOB",
    "SYS_CONTEXT(NAMESPACE VARCHAR2, ATTRIBUTE VARCHAR2, NEWOPTIONAL VARCHAR2 := NULL) VARCHAR2",
    "SYS_GUID RAW",
    "UID PLS_INTEGER",
    "USER VARCHAR2",
    "USERENV(ENVSTR VARCHAR2) VARCHAR2",
};

// Oracle's DATA_TYPE of an argument declared with a PL/SQL type name.
QString StdDataType(const QString &t)
{
    if (t == QLatin1String("PLS_INTEGER")) {
        return QStringLiteral("PL/SQL PLS_INTEGER");
    }
    if (t == QLatin1String("BOOLEAN")) {
        return QStringLiteral("PL/SQL BOOLEAN");
    }
    if (t == QLatin1String("NATURAL") || t == QLatin1String("POSITIVE") || t == QLatin1String("SIGNTYPE")) {
        return QStringLiteral("BINARY_INTEGER");
    }
    if (t == QLatin1String("INTEGER")) {
        return QStringLiteral("NUMBER");
    }
    if (t == QLatin1String("TIMESTAMP")) {
        return QStringLiteral("TIMESTAMP");
    }
    return t;
}

} // namespace

bool PlStandardParams(const QString &function, const QStringList &named, std::vector<TPlStandardParam> *params)
{
    static const QRegularExpression lineRe(QStringLiteral("^([A-Z_0-9]+)(?:\\((.*)\\))? (.+)$"));
    for (const char *line : kStandardSignatures) {
        const QString text = QString::fromLatin1(line);
        if (!text.startsWith(function) || !text.mid(function.size()).startsWith(QLatin1Char('('))) {
            continue;
        }
        const auto m = lineRe.match(text);
        std::vector<TPlStandardParam> list;
        for (const QString &param : m.captured(2).split(QStringLiteral(", "))) {
            TPlStandardParam p;
            QString decl = param.trimmed();
            const qsizetype assign = decl.indexOf(QLatin1String(":="));
            if (assign >= 0) {
                p.Defaulted = true;
                p.Default = decl.mid(assign + 2).trimmed();
                decl = decl.left(assign).trimmed();
            }
            p.Name = decl.left(decl.indexOf(QLatin1Char(' ')));
            list.push_back(p);
        }
        const bool all = std::all_of(named.begin(), named.end(), [&](const QString &n) {
            return std::any_of(list.begin(), list.end(), [&](const TPlStandardParam &p) { return p.Name == n; });
        });
        if (all) {
            *params = std::move(list);
            return true;
        }
    }
    return false;
}

bool PlStandardSubtype(const TTypeSpec &t, TTypeSpec *base, bool *notNull)
{
    if (!t.UserDefined || t.IsRef || !t.Attribute.isEmpty()) {
        return false;
    }
    // NAME, STANDARD.NAME or SYS.STANDARD.NAME
    if (!t.Middle.IsEmpty() ? (t.Middle.Name != QLatin1String("STANDARD") || t.Schema.Name != QLatin1String("SYS"))
                            : (!t.Schema.IsEmpty() && t.Schema.Name != QLatin1String("STANDARD"))) {
        return false;
    }
    struct TSubtype {
        const char *Name;
        const char *Base;
        int Length;     // strings
        int Precision;  // interval leading precision
        int Fraction;   // fractional seconds
        bool NotNull;
    };
    static const TSubtype subtypes[] = {
        {"TIME_UNCONSTRAINED", "TIMESTAMP", 0, 0, 9, false},
        {"TIME_TZ_UNCONSTRAINED", "TIMESTAMP WITH TIME ZONE", 0, 0, 9, false},
        {"TIMESTAMP_UNCONSTRAINED", "TIMESTAMP", 0, 0, 9, false},
        {"TIMESTAMP_TZ_UNCONSTRAINED", "TIMESTAMP WITH TIME ZONE", 0, 0, 9, false},
        {"TIMESTAMP_LTZ_UNCONSTRAINED", "TIMESTAMP WITH LOCAL TIME ZONE", 0, 0, 9, false},
        {"YMINTERVAL_UNCONSTRAINED", "INTERVAL YEAR TO MONTH", 0, 9, 0, false},
        {"DSINTERVAL_UNCONSTRAINED", "INTERVAL DAY TO SECOND", 0, 9, 9, false},
        {"DBMS_ID", "VARCHAR2", 128, 0, 0, false},
        {"DBMS_ID_30", "VARCHAR2", 30, 0, 0, false},
        {"DBMS_QUOTED_ID", "VARCHAR2", 130, 0, 0, false},
        {"DBMS_QUOTED_ID_30", "VARCHAR2", 32, 0, 0, false},
        {"SIMPLE_FLOAT", "BINARY_FLOAT", 0, 0, 0, true},
        {"SIMPLE_DOUBLE", "BINARY_DOUBLE", 0, 0, 0, true},
    };
    for (const TSubtype &s : subtypes) {
        if (t.Name != QLatin1String(s.Name)) {
            continue;
        }
        TTypeSpec b;
        b.Name = QString::fromLatin1(s.Base);
        if (s.Length) {
            b.Length = s.Length;
        }
        if (s.Precision) {
            b.Precision = s.Precision;
        }
        if (s.Fraction) {
            b.FractionalPrecision = s.Fraction;
        }
        b.Offset = t.Offset;
        b.SourceLength = t.SourceLength;
        b.Text = t.Text;
        *base = std::move(b);
        if (notNull) {
            *notNull = s.NotNull;
        }
        return true;
    }
    return false;
}

void PlsqlBuildStandardPackage(TCatalog &cat)
{
    sqlite3 *db = cat.Db();
    const long long id = cat.AddObject(QStringLiteral("SYS"), QStringLiteral("STANDARD"), QStringLiteral("PACKAGE"), QString(), false);
    cat.GrantObjectPrivilege(QStringLiteral("PUBLIC"), id, QStringLiteral("EXECUTE"), QStringLiteral("SYS"), false);
    TSqlStmt proc(db, QStringLiteral("INSERT INTO brv_procedures(obj_id, owner, object_name, procedure_name, subprogram_id, "
                                     "overload, object_type, deterministic) VALUES(?, 'SYS', 'STANDARD', ?, ?, ?, 'PACKAGE', ?)"));
    TSqlStmt arg(db, QStringLiteral("INSERT INTO brv_arguments(obj_id, owner, object_name, package_name, overload, subprogram_id, "
                                    "argument_name, position, sequence, data_level, data_type, defaulted, in_out, pls_type) "
                                    "VALUES(?, 'SYS', ?, 'STANDARD', ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)"));
    proc.BindNull(2).Bind(1, id).Bind(3, 0LL).BindNull(4).Bind(5, "NO");
    proc.Run();
    proc.Reset();
    static const QRegularExpression lineRe(QStringLiteral("^([A-Z_0-9]+)(?:\\((.*)\\))? (.+)$"));
    // Overload numbers: only names with more than one signature have them.
    QHash<QString, int> total;
    for (const char *line : kStandardSignatures) {
        const auto m = lineRe.match(QString::fromLatin1(line));
        total[m.captured(1)] += 1;
    }
    QHash<QString, int> seen;
    long long subprogram = 0;
    for (const char *line : kStandardSignatures) {
        const auto m = lineRe.match(QString::fromLatin1(line));
        Q_ASSERT(m.hasMatch());
        const QString name = m.captured(1);
        const int overload = ++seen[name];
        const QVariant overloadText = total.value(name) > 1 ? QVariant(QString::number(overload)) : QVariant();
        ++subprogram;
        const bool deterministic = name != QLatin1String("SYSDATE") && name != QLatin1String("SYSTIMESTAMP") &&
                                   !name.startsWith(QLatin1String("CURRENT_")) && name != QLatin1String("LOCALTIMESTAMP") &&
                                   name != QLatin1String("SYS_GUID");
        proc.Bind(1, id).Bind(2, name).Bind(3, subprogram).Bind(4, overloadText).Bind(5, deterministic ? "YES" : "NO");
        proc.Run();
        proc.Reset();
        int sequence = 0;
        auto addArg = [&](const QVariant &argName, int position, const QString &type, bool defaulted, const char *inOut) {
            arg.Bind(1, id).Bind(2, name).Bind(3, overloadText).Bind(4, subprogram).Bind(5, argName).Bind(6, (long long)position)
                .Bind(7, (long long)++sequence).Bind(8, StdDataType(type)).Bind(9, defaulted ? "Y" : "N").Bind(10, inOut).Bind(11, type);
            arg.Run();
            arg.Reset();
        };
        addArg(QVariant(), 0, m.captured(3), false, "OUT");
        if (!m.captured(2).isEmpty()) {
            const QStringList params = m.captured(2).split(QStringLiteral(", "));
            for (int i = 0; i < params.size(); ++i) {
                QString p = params[i].trimmed();
                const qsizetype assign = p.indexOf(QLatin1String(":="));
                const bool defaulted = assign >= 0;
                if (defaulted) {
                    p = p.left(assign).trimmed();
                }
                const int space = int(p.indexOf(QLatin1Char(' ')));
                addArg(p.left(space), i + 1, p.mid(space + 1), defaulted, "IN");
            }
        }
    }
}

} // namespace engine
