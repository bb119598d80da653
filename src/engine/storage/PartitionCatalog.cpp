#include "engine/storage/PartitionCatalog.h"

#include "engine/storage/Catalog.h"
#include "engine/storage/SqliteUtil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>

namespace engine {

namespace partitions {

namespace {

const char *const kPartitionCatalogSql = R"SQL(
CREATE TABLE IF NOT EXISTS brv_part_objects(
  obj_id INTEGER PRIMARY KEY, partitioning_type TEXT NOT NULL, subpartitioning_type TEXT NOT NULL DEFAULT 'NONE',
  part_key TEXT NOT NULL, subpart_key TEXT, interval TEXT, locality TEXT, def_subpart_count INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS brv_partitions(
  part_id INTEGER PRIMARY KEY, obj_id INTEGER NOT NULL, parent_id INTEGER, partition_name TEXT NOT NULL,
  position INTEGER NOT NULL, high_value TEXT, bound TEXT, is_interval TEXT NOT NULL DEFAULT 'NO', tablespace_name TEXT);
CREATE INDEX IF NOT EXISTS brv_partitions_obj ON brv_partitions(obj_id, parent_id, position);
CREATE TABLE IF NOT EXISTS brv_part_stats(
  part_id INTEGER PRIMARY KEY, obj_id INTEGER NOT NULL, partition_name TEXT NOT NULL, num_rows INTEGER, blocks INTEGER,
  avg_row_len INTEGER, sample_size INTEGER, last_analyzed TEXT);
)SQL";

} // namespace

namespace {

QStringList JsonList(const QString &text)
{
    QStringList result;
    for (const QJsonValue &v : QJsonDocument::fromJson(text.toUtf8()).array()) {
        result << v.toString();
    }
    return result;
}

} // namespace

QString ToJson(const QStringList &list)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
}

std::vector<TKeyColumn> KeyColumns(sqlite3 *db, long long tableId, const QStringList &names, int offset)
{
    TCatalog cat(db);
    const std::vector<TCatColumn> columns = cat.TableColumns(tableId);
    std::vector<TKeyColumn> result;
    for (const QString &n : names) {
        const auto it = std::find_if(columns.begin(), columns.end(), [&](const TCatColumn &c) { return c.Name == n; });
        if (it == columns.end()) {
            PartFail(904, QStringLiteral("\"%1\": invalid identifier").arg(n), offset);
        }
        result.push_back({n, SqlIdent(it->SqliteName), it->Type});
    }
    return result;
}

namespace {

long long TableOfObject(sqlite3 *db, long long objId)
{
    const QVariant t = SqlScalar(db, QStringLiteral("SELECT table_obj_id FROM brv_indexes WHERE obj_id = ?"), {objId});
    return t.isValid() ? t.toLongLong() : objId;
}

} // namespace

std::optional<TScheme> LoadScheme(sqlite3 *db, long long objId)
{
    if (!SqlScalar(db, QStringLiteral("SELECT 1 FROM sqlite_schema WHERE name = 'brv_part_objects'")).isValid()) {
        return std::nullopt;
    }
    TSqlStmt q(db, QStringLiteral("SELECT partitioning_type, subpartitioning_type, part_key, subpart_key, interval, "
                                  "locality FROM brv_part_objects WHERE obj_id = ?"));
    q.Bind(1, objId);
    if (!q.Step()) {
        return std::nullopt;
    }
    TScheme s;
    s.ObjId = objId;
    s.Method = q.Text(0);
    s.SubMethod = q.Text(1);
    const long long tableId = TableOfObject(db, objId);
    s.Keys = KeyColumns(db, tableId, JsonList(q.Text(2)));
    s.SubKeys = KeyColumns(db, tableId, JsonList(q.Text(3)));
    s.Interval = q.Text(4);
    s.Locality = q.Text(5);
    q.Reset();
    // A local index's partitions are its table's.
    const long long partsOf = s.Locality == QLatin1String("LOCAL") ? tableId : objId;
    TSqlStmt p(db, QStringLiteral("SELECT part_id, coalesce(parent_id, 0), partition_name, position, high_value, bound, "
                                  "is_interval FROM brv_partitions WHERE obj_id = ? ORDER BY parent_id IS NOT NULL, position"));
    p.Bind(1, partsOf);
    while (p.Step()) {
        TPart part;
        part.Id = p.Int(0);
        part.Parent = p.Int(1);
        part.Name = p.Text(2);
        part.Position = int(p.Int(3));
        part.HighValue = p.Text(4);
        part.Bound = JsonList(p.Text(5));
        part.Interval = p.Text(6) == QLatin1String("YES");
        if (part.Parent == 0) {
            s.Parts.push_back(part);
        } else {
            s.Subs[part.Parent].push_back(part);
        }
    }
    return s;
}

namespace {

// SQLite's own operators order these stored values as Oracle orders the values; other numbers
// may be stored as text and compare through ora_ncmp.
bool PlainOrder(const TOraType &t)
{
    if (t.Code == TOraTypeCode::otNumber) {
        return t.Precision > 0 && (t.Precision <= 15 || (t.Precision <= 18 && t.Scale <= 0));
    }
    return t.Code != TOraTypeCode::otFloat;
}

QString Compare(const TKeyColumn &k, const QString &lit, const char *op)
{
    if (PlainOrder(k.Type)) {
        return QStringLiteral("%1 %2 %3").arg(k.Sql, QLatin1String(op), lit);
    }
    return QStringLiteral("ora_ncmp(%1, %2) %3 0").arg(k.Sql, lit, QLatin1String(op));
}

// key < bound, comparing column by column as Oracle compares multi-column range keys. A NULL key
// column sorts above every value and below MAXVALUE.
QString LessThan(const std::vector<TKeyColumn> &keys, const QStringList &bound, size_t i = 0)
{
    if (i >= keys.size() || i >= size_t(bound.size())) {
        return QStringLiteral("0");
    }
    if (bound[int(i)] == QLatin1String("MAXVALUE")) {
        return QStringLiteral("1");
    }
    const QString rest = LessThan(keys, bound, i + 1);
    if (rest == QLatin1String("0")) {
        return QStringLiteral("(%1)").arg(Compare(keys[i], bound[int(i)], "<"));
    }
    return QStringLiteral("(%1 OR (%2 AND %3))")
        .arg(Compare(keys[i], bound[int(i)], "<"), Compare(keys[i], bound[int(i)], "="), rest);
}

QString ListMatch(const TKeyColumn &k, const QStringList &bound)
{
    QStringList values, terms;
    for (const QString &b : bound) {
        if (b == QLatin1String("NULL")) {
            terms << k.Sql + QStringLiteral(" IS NULL");
        } else if (b != QLatin1String("DEFAULT")) {
            if (PlainOrder(k.Type)) {
                values << b;
            } else {
                terms << Compare(k, b, "=");
            }
        }
    }
    if (!values.isEmpty()) {
        terms.prepend(QStringLiteral("%1 IN (%2)").arg(k.Sql, values.join(QStringLiteral(", "))));
    }
    return terms.isEmpty() ? QStringLiteral("0") : QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

} // namespace

bool IsDefaultList(const TPart &p)
{
    return p.Bound.contains(QStringLiteral("DEFAULT"));
}

namespace {

QString HashCall(const std::vector<TKeyColumn> &keys, int count)
{
    QStringList args;
    for (const TKeyColumn &k : keys) {
        args << k.Sql;
    }
    return QStringLiteral("brv_part_hash(%1, %2)").arg(count).arg(args.join(QStringLiteral(", ")));
}

} // namespace

// The condition of the i-th of parts (one level) under method over keys.
QString LevelCondition(const QString &method, const std::vector<TKeyColumn> &keys, const std::vector<TPart> &parts, size_t i)
{
    const TPart &p = parts[i];
    if (method == QLatin1String("HASH")) {
        return QStringLiteral("%1 = %2").arg(HashCall(keys, int(parts.size()))).arg(i + 1);
    }
    if (method == QLatin1String("LIST")) {
        if (!IsDefaultList(p)) {
            return ListMatch(keys[0], p.Bound);
        }
        QStringList others;
        for (size_t j = 0; j < parts.size(); ++j) {
            if (j != i) {
                others << ListMatch(keys[0], parts[j].Bound);
            }
        }
        return others.isEmpty() ? QStringLiteral("1") : QStringLiteral("NOT coalesce(%1, 0)").arg(others.join(QStringLiteral(" OR ")));
    }
    // RANGE: at or above the bound of the partition before, below its own.
    const QString upper = LessThan(keys, p.Bound);
    if (i == 0) {
        return upper;
    }
    const QStringList &prev = parts[i - 1].Bound;
    QString lower;
    if (keys.size() == 1 && prev.value(0) != QLatin1String("MAXVALUE")) {
        lower = Compare(keys[0], prev[0], ">=");
        if (upper == QLatin1String("1")) {
            lower = QStringLiteral("(%1 OR %2 IS NULL)").arg(lower, keys[0].Sql);
        }
    } else {
        lower = QStringLiteral("NOT coalesce(%1, 0)").arg(LessThan(keys, prev));
    }
    return upper == QLatin1String("1") ? lower : lower + QStringLiteral(" AND ") + upper;
}

// An expression giving the position (1-based) of the part a row belongs to, NULL for none.
QString LevelRoute(const QString &method, const std::vector<TKeyColumn> &keys, const std::vector<TPart> &parts)
{
    if (parts.empty()) {
        return QStringLiteral("NULL");
    }
    if (method == QLatin1String("HASH")) {
        return HashCall(keys, int(parts.size()));
    }
    QStringList whens;
    QString otherwise = QStringLiteral("NULL");
    for (size_t i = 0; i < parts.size(); ++i) {
        if (method == QLatin1String("LIST")) {
            if (IsDefaultList(parts[i])) {
                otherwise = QString::number(i + 1);
                continue;
            }
            whens << QStringLiteral("WHEN %1 THEN %2").arg(ListMatch(keys[0], parts[i].Bound)).arg(i + 1);
        } else {
            whens << QStringLiteral("WHEN %1 THEN %2").arg(LessThan(keys, parts[i].Bound)).arg(i + 1);
        }
    }
    if (whens.isEmpty()) {
        return otherwise; // a list level of its DEFAULT part alone: a CASE needs a WHEN
    }
    return QStringLiteral("CASE %1 ELSE %2 END").arg(whens.join(QLatin1Char(' ')), otherwise);
}

namespace {

// The expression that is NULL for a row no partition (or subpartition) takes.
QString RouteCheck(const TScheme &s)
{
    QString route = LevelRoute(s.Method, s.Keys, s.Parts);
    if (!s.Interval.isEmpty()) {
        QStringList keys;
        for (const TKeyColumn &k : s.Keys) {
            keys << k.Sql;
        }
        route = QStringLiteral("coalesce(%1, brv_part_interval(%2, %3))").arg(route).arg(s.ObjId).arg(keys.join(QStringLiteral(", ")));
    }
    if (s.SubMethod == QLatin1String("NONE") || s.SubMethod.isEmpty() || s.SubMethod == QLatin1String("HASH")) {
        return route;
    }
    QStringList whens;
    for (size_t i = 0; i < s.Parts.size(); ++i) {
        const auto it = s.Subs.find(s.Parts[i].Id);
        if (it == s.Subs.end()) {
            continue;
        }
        whens << QStringLiteral("WHEN %1 THEN %2").arg(i + 1).arg(LevelRoute(s.SubMethod, s.SubKeys, it->second));
    }
    if (whens.isEmpty()) {
        return route;
    }
    return QStringLiteral("CASE %1 %2 ELSE 1 END").arg(route, whens.join(QLatin1Char(' ')));
}

// Whether a level of parts leaves some row without a part: a range level without MAXVALUE in its
// last bound, a list level without DEFAULT; a hash level takes every row.
bool LevelCanRefuse(const QString &method, const std::vector<TPart> &parts)
{
    if (parts.empty()) {
        return true;
    }
    if (method == QLatin1String("HASH")) {
        return false;
    }
    if (method == QLatin1String("LIST")) {
        return std::none_of(parts.begin(), parts.end(), [](const TPart &p) { return IsDefaultList(p); });
    }
    const QStringList &last = parts.back().Bound;
    return last.isEmpty() || last.first() != QLatin1String("MAXVALUE");
}

// Whether RouteCheck can be NULL for some row (an interval table makes its partitions there).
bool RouteCanRefuse(const TScheme &s)
{
    if (!s.Interval.isEmpty() || LevelCanRefuse(s.Method, s.Parts)) {
        return true;
    }
    if (s.SubMethod == QLatin1String("NONE") || s.SubMethod.isEmpty() || s.SubMethod == QLatin1String("HASH")) {
        return false;
    }
    for (const TPart &p : s.Parts) {
        const auto it = s.Subs.find(p.Id);
        if (it != s.Subs.end() && LevelCanRefuse(s.SubMethod, it->second)) {
            return true;
        }
    }
    return false;
}

// The subpartition (position within its partition) a row belongs to, hash subpartitions too;
// "0" for a table without subpartitions.
QString SubpartitionRoute(const TScheme &s)
{
    if (s.SubMethod == QLatin1String("NONE") || s.SubMethod.isEmpty()) {
        return QStringLiteral("0");
    }
    QStringList whens;
    for (size_t i = 0; i < s.Parts.size(); ++i) {
        const auto it = s.Subs.find(s.Parts[i].Id);
        if (it != s.Subs.end() && !it->second.empty()) {
            whens << QStringLiteral("WHEN %1 THEN %2").arg(i + 1).arg(LevelRoute(s.SubMethod, s.SubKeys, it->second));
        }
    }
    return whens.isEmpty() ? QStringLiteral("0")
                           : QStringLiteral("CASE %1 %2 ELSE 0 END").arg(LevelRoute(s.Method, s.Keys, s.Parts), whens.join(QLatin1Char(' ')));
}

} // namespace

QString TextOfLiteral(const QString &lit)
{
    if (lit.startsWith(QLatin1Char('\''))) {
        return lit.mid(1, lit.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    }
    return lit;
}

// A bound as the dictionary shows it: dates in Oracle's TO_DATE form, the rest as written.
QString HighValueItem(const TKeyColumn &k, const QString &written, const QString &lit)
{
    if (lit == QLatin1String("MAXVALUE") || lit == QLatin1String("DEFAULT") || lit == QLatin1String("NULL")) {
        return lit;
    }
    if (k.Type.Code == TOraTypeCode::otDate) {
        return QStringLiteral("TO_DATE(' %1', 'SYYYY-MM-DD HH24:MI:SS', 'NLS_CALENDAR=GREGORIAN')").arg(TextOfLiteral(lit));
    }
    if (k.Type.Code == TOraTypeCode::otTimestamp) {
        QString t = TextOfLiteral(lit);
        while (t.endsWith(QLatin1Char('0')) && t.contains(QLatin1Char('.'))) {
            t.chop(1);
        }
        if (t.endsWith(QLatin1Char('.'))) {
            t.chop(1);
        }
        return QStringLiteral("TIMESTAMP' %1'").arg(t);
    }
    return written.trimmed();
}

// -1, 0, 1: the order of two range bounds (MAXVALUE above every value).
int CompareBounds(sqlite3 *db, const std::vector<TKeyColumn> &keys, const QStringList &a, const QStringList &b)
{
    for (int i = 0; i < std::min(a.size(), b.size()); ++i) {
        const bool ma = a[i] == QLatin1String("MAXVALUE");
        const bool mb = b[i] == QLatin1String("MAXVALUE");
        if (ma || mb) {
            if (ma && mb) {
                continue;
            }
            return ma ? 1 : -1;
        }
        const QString sql = PlainOrder(keys[size_t(i)].Type)
                                ? QStringLiteral("SELECT CASE WHEN %1 < %2 THEN -1 WHEN %1 > %2 THEN 1 ELSE 0 END").arg(a[i], b[i])
                                : QStringLiteral("SELECT ora_ncmp(%1, %2)").arg(a[i], b[i]);
        const int c = SqlScalar(db, sql).toInt();
        if (c != 0) {
            return c;
        }
    }
    return 0;
}

QString NewSystemName(sqlite3 *db, bool sub)
{
    const long long n = TCatalog(db).NewObjectId();
    return QStringLiteral("%1%2").arg(sub ? QStringLiteral("SYS_SUBP") : QStringLiteral("SYS_P")).arg(n);
}

long long InsertPart(sqlite3 *db, long long objId, long long parent, const QString &name, int position,
                     const QString &highValue, const QStringList &bound, bool interval)
{
    TSqlStmt ins(db, QStringLiteral("INSERT INTO brv_partitions(obj_id, parent_id, partition_name, position, high_value, "
                                    "bound, is_interval) VALUES(?, ?, ?, ?, ?, ?, ?)"));
    ins.Bind(1, objId).Bind(2, parent ? QVariant(parent) : QVariant()).Bind(3, name).Bind(4, position)
        .Bind(5, highValue.isEmpty() ? QVariant() : QVariant(highValue))
        .Bind(6, bound.isEmpty() ? QVariant() : QVariant(ToJson(bound))).Bind(7, interval ? "YES" : "NO").Run();
    return sqlite3_last_insert_rowid(db);
}

namespace {

// Columns a key index may carry beside the key: values of bounded size, not LOBs, LONGs or objects.
bool CoverableType(const TOraType &t)
{
    switch (t.Code) {
    case TOraTypeCode::otVarchar2:
    case TOraTypeCode::otNVarchar2:
    case TOraTypeCode::otChar:
    case TOraTypeCode::otNChar:
    case TOraTypeCode::otNumber:
    case TOraTypeCode::otFloat:
    case TOraTypeCode::otBinaryFloat:
    case TOraTypeCode::otBinaryDouble:
    case TOraTypeCode::otDate:
    case TOraTypeCode::otTimestamp:
    case TOraTypeCode::otTimestampTZ:
    case TOraTypeCode::otTimestampLTZ:
    case TOraTypeCode::otIntervalYM:
    case TOraTypeCode::otIntervalDS:
    case TOraTypeCode::otRaw:
    case TOraTypeCode::otRowid:
    case TOraTypeCode::otUrowid:
    case TOraTypeCode::otBoolean:
        return true;
    default:
        return false;
    }
}

// The index on the key of a range or list table. It carries the table's other columns of
// bounded size too, so that a query of one partition is a range scan of the index alone instead
// of a key scan plus a row lookup for every row (about twice the time of reading the same rows
// from a table of their own). Made again when the table's columns no longer match it (after a
// rebuild); a column added later is read from the row.
void MakeKeyIndex(sqlite3 *db, long long tableId, const TScheme &s)
{
    if (s.Method == QLatin1String("HASH")) {
        return;
    }
    TCatalog cat(db);
    const auto table = cat.FindObject(tableId);
    QStringList cols;
    for (const TKeyColumn &k : s.Keys) {
        cols << k.Sql;
    }
    for (const TCatColumn &c : cat.TableColumns(tableId)) {
        const QString name = SqlIdent(c.SqliteName);
        if (CoverableType(c.Type) && !cols.contains(name)) {
            cols << name;
        }
    }
    const QString index = QStringLiteral("brv_ptkey_%1").arg(tableId);
    QStringList existing;
    {
        TSqlStmt info(db, QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"));
        info.Bind(1, index);
        while (info.Step()) {
            existing << SqlIdent(info.Text(0));
        }
    }
    if (existing == cols) {
        return;
    }
    if (!existing.isEmpty()) {
        SqlExec(db, QStringLiteral("DROP INDEX %1").arg(SqlIdent(index)));
    }
    SqlExec(db, QStringLiteral("CREATE INDEX %1 ON %2(%3)")
                    .arg(SqlIdent(index), SqlIdent(table->SqliteName), cols.join(QStringLiteral(", "))));
}

void PartIntervalFn(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    try {
        const long long tableId = sqlite3_value_int64(argv[0]);
        if (argc < 2) {
            sqlite3_result_null(ctx);
            return;
        }
        const auto scheme = LoadScheme(db, tableId);
        if (scheme && scheme->Method == QLatin1String("LIST") && scheme->Interval == QLatin1String("AUTOMATIC") &&
            scheme->Keys.size() == 1) {
            // LIST AUTOMATIC: a value no partition lists gets a partition of its own
            QString value;
            switch (sqlite3_value_type(argv[1])) {
            case SQLITE_NULL:
                value = QStringLiteral("NULL");
                break;
            case SQLITE_INTEGER:
                value = QString::number(sqlite3_value_int64(argv[1]));
                break;
            case SQLITE_FLOAT:
                value = QString::number(sqlite3_value_double(argv[1]), 'g', 17);
                break;
            default:
                value = SqlText(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[1]))));
                break;
            }
            int last = 0;
            for (const TPart &p : scheme->Parts) {
                if (p.Bound.contains(value)) {
                    sqlite3_result_int64(ctx, p.Position);
                    return;
                }
                last = std::max(last, p.Position);
            }
            InsertPart(db, tableId, 0, NewSystemName(db, false), last + 1, HighValueItem(scheme->Keys[0], value, value), {value}, true);
            sqlite3_result_int64(ctx, last + 1);
            return;
        }
        if (sqlite3_value_type(argv[1]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        if (!scheme || scheme->Parts.empty() || scheme->Keys.size() != 1) {
            sqlite3_result_null(ctx);
            return;
        }
        const TKeyColumn &k = scheme->Keys[0];
        // The transition point: the highest bound of the partitions made by DDL.
        QString transition;
        for (const TPart &p : scheme->Parts) {
            if (!p.Interval) {
                transition = p.Bound.value(0);
            }
        }
        if (transition == QLatin1String("MAXVALUE")) {
            sqlite3_result_null(ctx);
            return;
        }
        const QString interval = scheme->Interval.simplified().toUpper();
        static const QRegularExpression ym(QStringLiteral("^NUMTOYMINTERVAL\\s*\\(\\s*(\\d+)\\s*,\\s*'(YEAR|MONTH)'\\s*\\)$"));
        static const QRegularExpression ds(QStringLiteral("^NUMTODSINTERVAL\\s*\\(\\s*(\\d+)\\s*,\\s*'(DAY|HOUR|MINUTE|SECOND)'\\s*\\)$"));
        static const QRegularExpression lit(QStringLiteral("^INTERVAL\\s*'(\\d+)'\\s*(YEAR|MONTH|DAY)$"));
        QString high;
        QString shown;
        if (k.Type.IsNumeric()) {
            bool ok = false;
            const double step = interval.toDouble(&ok);
            const double t = transition.toDouble();
            const double key = sqlite3_value_double(argv[1]);
            if (!ok || step <= 0) {
                sqlite3_result_null(ctx);
                return;
            }
            const double n = std::floor((key - t) / step);
            const double h = t + (n + 1) * step;
            high = QString::number(h, 'g', 17);
            shown = high;
        } else if (k.Type.IsDatetime()) {
            const QString key = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[1])));
            const QDateTime base = QDateTime::fromString(TextOfLiteral(transition).left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            const QDateTime at = QDateTime::fromString(key.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!base.isValid() || !at.isValid()) {
                sqlite3_result_null(ctx);
                return;
            }
            QRegularExpressionMatch m = ym.match(interval);
            if (!m.hasMatch()) {
                m = ds.match(interval);
            }
            if (!m.hasMatch()) {
                m = lit.match(interval);
            }
            if (!m.hasMatch()) {
                sqlite3_result_null(ctx);
                return;
            }
            const int n = m.captured(1).toInt();
            const QString unit = m.captured(2);
            QDateTime h = base;
            int guard = 0;
            while (h <= at && ++guard < 1000000) {
                if (unit == QLatin1String("YEAR")) {
                    h = h.addMonths(12 * n);
                } else if (unit == QLatin1String("MONTH")) {
                    h = h.addMonths(n);
                } else if (unit == QLatin1String("DAY")) {
                    h = h.addDays(n);
                } else if (unit == QLatin1String("HOUR")) {
                    h = h.addSecs(3600LL * n);
                } else if (unit == QLatin1String("MINUTE")) {
                    h = h.addSecs(60LL * n);
                } else {
                    h = h.addSecs(n);
                }
            }
            QString text = h.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (k.Type.IsTimestamp()) {
                text += QStringLiteral(".000000000");
            }
            high = SqlText(text);
            shown = HighValueItem(k, {}, high);
        } else {
            sqlite3_result_null(ctx);
            return;
        }
        for (const TPart &p : scheme->Parts) {
            if (p.Bound.value(0) == high) {
                sqlite3_result_int64(ctx, p.Position);
                return;
            }
        }
        // A new partition, placed among the others by its bound.
        int position = 1;
        for (const TPart &p : scheme->Parts) {
            if (CompareBounds(db, scheme->Keys, p.Bound, {high}) < 0) {
                position = p.Position + 1;
            }
        }
        SqlExec(db, QStringLiteral("UPDATE brv_partitions SET position = position + 1 WHERE obj_id = %1 AND parent_id IS NULL "
                                   "AND position >= %2").arg(tableId).arg(position));
        const long long id = InsertPart(db, tableId, 0, NewSystemName(db, false), position, shown, {high}, true);
        Q_UNUSED(id);
        sqlite3_result_int64(ctx, position);
    } catch (const EEngineError &e) {
        const QByteArray msg = QStringLiteral("ORA-%1: %2").arg(e.Code(), 5, 10, QLatin1Char('0')).arg(e.Message()).toUtf8();
        sqlite3_result_error(ctx, msg.constData(), -1);
    }
}

// Linear hashing over the stored values, as Oracle spreads rows over 2^k hash partitions.
void PartHashFn(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const long long count = sqlite3_value_int64(argv[0]);
    quint64 h = 1469598103934665603ULL;
    auto mix = [&](const void *data, int size) {
        const auto *p = static_cast<const unsigned char *>(data);
        for (int i = 0; i < size; ++i) {
            h ^= p[i];
            h *= 1099511628211ULL;
        }
    };
    for (int i = 1; i < argc; ++i) {
        const int type = sqlite3_value_type(argv[i]);
        mix(&type, sizeof type);
        if (type == SQLITE_INTEGER) {
            const qint64 v = sqlite3_value_int64(argv[i]);
            mix(&v, sizeof v);
        } else if (type == SQLITE_FLOAT) {
            const double v = sqlite3_value_double(argv[i]);
            mix(&v, sizeof v);
        } else if (type != SQLITE_NULL) {
            mix(sqlite3_value_blob(argv[i]), sqlite3_value_bytes(argv[i]));
        }
    }
    if (count <= 1) {
        sqlite3_result_int64(ctx, 1);
        return;
    }
    quint64 power = 1;
    while (power < quint64(count)) {
        power <<= 1;
    }
    quint64 bucket = h % power;
    if (bucket >= quint64(count)) {
        bucket = h % (power >> 1);
    }
    sqlite3_result_int64(ctx, qint64(bucket) + 1);
}

} // namespace

namespace {

// brv_part_inside(ok, value): a row written through a partition-extended name must belong to
// that partition (or subpartition).
void PartInsideFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_int(argv[0]) == 0) {
        sqlite3_result_error(ctx, "ORA-14401: inserted partition key is outside specified partition", -1);
        return;
    }
    sqlite3_result_value(ctx, argv[1]);
}

} // namespace

} // namespace partitions

using namespace partitions;

void RegisterPartitionFunctions(sqlite3 *db)
{
    sqlite3_create_function_v2(db, "brv_part_inside", 2, SQLITE_UTF8, nullptr, PartInsideFn, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "brv_part_hash", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, PartHashFn,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "brv_part_interval", -1, SQLITE_UTF8, nullptr, PartIntervalFn, nullptr, nullptr,
                               nullptr);
}

void CreatePartitionCatalog(sqlite3 *db)
{
    SqlExec(db, QString::fromUtf8(kPartitionCatalogSql));
}

bool IsPartitioned(sqlite3 *db, long long objectId)
{
    return SqlScalar(db, QStringLiteral("SELECT 1 FROM sqlite_schema WHERE name = 'brv_part_objects'")).isValid() &&
           SqlScalar(db, QStringLiteral("SELECT 1 FROM brv_part_objects WHERE obj_id = ?"), {objectId}).isValid();
}

void DropPartitionsOf(sqlite3 *db, long long objectId)
{
    if (!SqlScalar(db, QStringLiteral("SELECT 1 FROM sqlite_schema WHERE name = 'brv_part_objects'")).isValid()) {
        return;
    }
    SqlExec(db, QStringLiteral("DELETE FROM brv_partitions WHERE obj_id = %1; DELETE FROM brv_part_objects WHERE obj_id = %1")
                    .arg(objectId));
    if (SqlScalar(db, QStringLiteral("SELECT 1 FROM sqlite_schema WHERE name = 'brv_part_stats'")).isValid()) {
        SqlExec(db, QStringLiteral("DELETE FROM brv_part_stats WHERE obj_id = %1").arg(objectId));
    }
    DropPartitionGuards(db, objectId);
}

void DropPartitionGuards(sqlite3 *db, long long tableId)
{
    for (const char *suffix : {"i", "u"}) {
        SqlExec(db, QStringLiteral("DROP TRIGGER IF EXISTS brv_pt_%1_%2").arg(tableId).arg(QLatin1String(suffix)));
    }
}

void CreatePartitionGuards(sqlite3 *db, long long tableId)
{
    DropPartitionGuards(db, tableId);
    const auto scheme = LoadScheme(db, tableId);
    if (!scheme || scheme->Locality == QLatin1String("LOCAL") ||
        !SqlScalar(db, QStringLiteral("SELECT 1 FROM brv_tables WHERE obj_id = ?"), {tableId}).isValid()) {
        return;
    }
    MakeKeyIndex(db, tableId, *scheme);
    const auto table = TCatalog(db).FindObject(tableId);
    QStringList keyColumns, newRow, oldRow;
    for (const TKeyColumn &k : scheme->Keys) {
        keyColumns << k.Sql;
    }
    for (const TKeyColumn &k : scheme->SubKeys) {
        if (!keyColumns.contains(k.Sql)) {
            keyColumns << k.Sql;
        }
    }
    for (const QString &c : keyColumns) {
        newRow << QStringLiteral("NEW.%1 AS %1").arg(c);
        oldRow << QStringLiteral("OLD.%1 AS %1").arg(c);
    }
    const QString route = RouteCheck(*scheme);
    const QString noPartition = SqlText(QStringLiteral("ORA-14400: inserted partition key does not map to any partition"));
    const QString check = QStringLiteral("SELECT RAISE(ABORT, %1) FROM (SELECT %2) WHERE (%3) IS NULL;")
                              .arg(noPartition, newRow.join(QStringLiteral(", ")), route);
    // a row no partition takes is refused on insert; where every row has a partition (a range
    // ending in MAXVALUE, a list with DEFAULT, hash) the check would cost every insert for nothing
    if (RouteCanRefuse(*scheme)) {
        SqlExec(db, QStringLiteral("CREATE TRIGGER brv_pt_%1_i BEFORE INSERT ON %2 BEGIN %3 END")
                        .arg(tableId)
                        .arg(SqlIdent(table->SqliteName), check));
    }
    // The partition and subpartition a row is in, to tell whether an update moves it (moving
    // between the subpartitions of one partition needs ROW MOVEMENT too, hash ones included).
    QString where = LevelRoute(scheme->Method, scheme->Keys, scheme->Parts);
    if (!scheme->SubKeys.empty()) {
        where = QStringLiteral("(%1) || '.' || (%2)").arg(where, SubpartitionRoute(*scheme));
    }
    const QString moved = SqlText(QStringLiteral("ORA-14402: updating partition key column would cause a partition change"));
    // A key on a virtual column changes with the columns it is computed from, which no UPDATE OF
    // list names: such a table checks every update.
    bool virtualKey = false;
    for (const std::vector<TKeyColumn> *keys : {&scheme->Keys, &scheme->SubKeys}) {
        for (const TKeyColumn &k : *keys) {
            virtualKey = virtualKey || SqlScalar(db, QStringLiteral("SELECT 1 FROM brv_columns WHERE obj_id = ? AND column_name = ? "
                                                                    "AND virtual_column = 'YES'"),
                                                 {tableId, k.Name})
                                           .isValid();
        }
    }
    SqlExec(db, QStringLiteral("CREATE TRIGGER brv_pt_%1_u BEFORE UPDATE %2 ON %3 BEGIN %4 "
                               "SELECT RAISE(ABORT, %5) WHERE (SELECT row_movement FROM brv_tables WHERE obj_id = %1) <> "
                               "'ENABLED' AND (SELECT %6 FROM (SELECT %7)) IS NOT (SELECT %6 FROM (SELECT %8)); END")
                    .arg(tableId)
                    .arg(virtualKey ? QString() : QStringLiteral("OF ") + keyColumns.join(QStringLiteral(", ")), SqlIdent(table->SqliteName), check, moved, where,
                         oldRow.join(QStringLiteral(", ")), newRow.join(QStringLiteral(", "))));
}

QString PartitionCondition(sqlite3 *db, long long tableId, const TPartitionExtension &ext)
{
    const auto scheme = LoadScheme(db, tableId);
    if (!scheme) {
        PartFail(14501, QStringLiteral("object is not partitioned"), ext.Offset);
    }
    if (!ext.ForValuesSql.isEmpty()) {
        // PARTITION FOR (values): the partition those values would go to.
        if (ext.ForValuesSql.size() != int(scheme->Keys.size()) && scheme->Method != QLatin1String("LIST")) {
            PartFail(14702, QStringLiteral("The partition number is invalid or out-of-range"), ext.Offset);
        }
        std::vector<TKeyColumn> keys = scheme->Keys;
        QStringList row;
        for (size_t i = 0; i < keys.size() && i < size_t(ext.ForValuesSql.size()); ++i) {
            row << QStringLiteral("%1 AS %2").arg(ext.ForValuesSql[int(i)], keys[i].Sql);
        }
        const QVariant position = SqlScalar(db, QStringLiteral("SELECT %1 FROM (SELECT %2)")
                                                    .arg(LevelRoute(scheme->Method, keys, scheme->Parts), row.join(QStringLiteral(", "))));
        if (!position.isValid() || position.isNull()) {
            PartFail(14702, QStringLiteral("The partition number is invalid or out-of-range"), ext.Offset);
        }
        return LevelCondition(scheme->Method, keys, scheme->Parts, size_t(position.toLongLong() - 1));
    }
    for (size_t i = 0; i < scheme->Parts.size(); ++i) {
        const TPart &p = scheme->Parts[i];
        if (!ext.Sub && p.Name == ext.Name) {
            return LevelCondition(scheme->Method, scheme->Keys, scheme->Parts, i);
        }
        if (ext.Sub) {
            const auto it = scheme->Subs.find(p.Id);
            if (it == scheme->Subs.end()) {
                continue;
            }
            for (size_t j = 0; j < it->second.size(); ++j) {
                if (it->second[j].Name == ext.Name) {
                    return QStringLiteral("(%1) AND (%2)")
                        .arg(LevelCondition(scheme->Method, scheme->Keys, scheme->Parts, i),
                             LevelCondition(scheme->SubMethod, scheme->SubKeys, it->second, j));
                }
            }
        }
    }
    if (ext.Sub) {
        PartFail(14251, QStringLiteral("Specified subpartition does not exist"), ext.Offset);
    }
    PartFail(2149, QStringLiteral("Specified partition does not exist"), ext.Offset);
}

QStringList PartitionKeyColumns(sqlite3 *db, long long tableId)
{
    QStringList names;
    if (const auto scheme = LoadScheme(db, tableId)) {
        for (const auto *keys : {&scheme->Keys, &scheme->SubKeys}) {
            for (const TKeyColumn &k : *keys) {
                if (!names.contains(k.Sql)) {
                    names << k.Sql;
                }
            }
        }
    }
    return names;
}

} // namespace engine
