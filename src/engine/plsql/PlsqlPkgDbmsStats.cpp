// DBMS_STATS: gathering, deleting and locking optimizer statistics (engine/Statistics.h holds
// the routine that reads the data), and DBMS_SPACE, the space a segment takes.

#include "engine/dict/ColumnUsage.h"
#include "engine/dict/Statistics.h"
#include "engine/sql/Parser.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/plsql/PlsqlPkgCommon.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>
#include <set>

namespace engine
{

namespace
{

// Package name under which the DBMS_STATS routines below are registered. The statistics handlers
// share one path: resolve owner and object to a dictionary id, read the flags that were given,
// then call the engine's statistics function inside StsWrite. Names are resolved before StsWrite
// starts, so an unknown object raises while the caller's open transaction is still uncommitted.
// Extended statistics take a longer way, since they also run ALTER TABLE through the session.
const char *const kStats = "DBMS_STATS";

// An object name as DBMS_STATS reads it: upper case unless quoted.
QString StsName(const TPlValue &v)
{
    // Blanks are trimmed before the quote test, so ` emp ` gives EMP and ` "Emp" ` gives Emp. Only
    // the outer pair of quotes is taken off, and a lone `""` gives an empty name.
    const QString text = PkgText(v).trimmed();
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))) {
        return text.mid(1, text.size() - 2);
    }
    return text.toUpper();
}

// An owner that is empty after trimming means the session's current schema, which need not be the
// same as the logged-in user.
QString StsOwner(TPlsqlRunContext &ctx, const TPlValue &v)
{
    const QString owner = StsName(v);
    return owner.isEmpty() ? PkgSession(ctx).Schema : owner;
}

// Gathering and deleting another schema's statistics needs ANALYZE ANY.
bool StsMayAnalyze(TSessionImpl &s, const QString &owner)
{
    // The comparison is with the logged-in user, not with the current schema. A session whose
    // current schema is another user's therefore gets that schema as default owner from StsOwner
    // and still needs ANALYZE ANY here.
    return owner == s.User || s.User == QLatin1String("SYS") ||
           s.HasSystemPrivilege(QStringLiteral("ANALYZE ANY"));
}

// Turns a table name into the dictionary id that the statistics calls work with. The privilege is
// tested first, and without it the dictionary is not read at all. The subobject_name condition
// keeps the row of the table itself and drops rows that name a part of it.
long long StsTable(TSessionImpl &s, const QString &owner, const QString &table)
{
    const QVariant id =
        StsMayAnalyze(s, owner)
            ? SqlScalar(
                  s.Conn,
                  QStringLiteral(
                      "SELECT obj_id FROM brv_objects WHERE owner = ? AND object_name = ? AND "
                      "object_type = 'TABLE' AND subobject_name IS NULL"),
                  {owner, table})
            : QVariant();
    // A missing table and a missing privilege both arrive here as an invalid QVariant and give the
    // same message, so the caller is not told which of the two it was.
    if (!id.isValid()) {
        PlsqlRaise(20000, QStringLiteral("ORA-20000: Unable to analyze TABLE \"%1\".\"%2\", "
                                         "insufficient privileges or does not exist")
                              .arg(owner, table));
    }
    return id.toLongLong();
}

// The table an index is on.
long long StsIndexTable(TSessionImpl &s, const QString &owner, const QString &index)
{
    // Yields the id of the table, not of the index. Callers keep the index name and pass both on
    // to the engine's index routines.
    const QVariant id = StsMayAnalyze(s, owner)
                            ? SqlScalar(s.Conn,
                                        QStringLiteral("SELECT table_obj_id FROM brv_dict_indexes "
                                                       "WHERE owner = ? AND index_name = ?"),
                                        {owner, index})
                            : QVariant();
    if (!id.isValid()) {
        PlsqlRaise(20000, QStringLiteral("ORA-20000: Unable to analyze INDEX \"%1\".\"%2\", "
                                         "insufficient privileges or does not exist")
                              .arg(owner, index));
    }
    return id.toLongLong();
}

// Statistics are written and committed at once, as Oracle's DBMS_STATS does; an open
// transaction is committed first.
void StsWrite(TSessionImpl &s, const std::function<void()> &fn)
{
    if (s.InTransaction) {
        s.Commit();
    }
    s.BeginWrite(true);
    // An engine error is rolled back and raised again as a PL/SQL error with the same code and
    // message, while any other exception goes on unchanged after the rollback. Work the caller had
    // open was already committed above, so a failing fn undoes only its own changes.
    try {
        fn();
        s.Commit();
    } catch (const EEngineError &e) {
        s.Rollback();
        PlsqlRaise(e.Code(), e.Message());
    } catch (...) {
        s.Rollback();
        throw;
    }
}

// Lists the ids of a schema's permanent tables that have a SQLite table behind them, in name
// order. The whole list is read into memory before callers start writing, so no dictionary cursor
// stays open while statistics are changed. A schema without tables gives an empty list and no
// error.
std::vector<long long> StsSchemaTables(TSessionImpl &s, const QString &owner)
{
    // The schema is looked up in brv_users as well, because an owner that does not exist would
    // otherwise look just like a schema with no tables and the call would quietly do nothing.
    if (!StsMayAnalyze(s, owner) ||
        !SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_users WHERE name = ?"), {owner})
             .isValid()) {
        PlsqlRaise(20000, QStringLiteral(
                              "ORA-20000: Schema \"%1\" does not exist or insufficient privileges")
                              .arg(owner));
    }
    std::vector<long long> ids;
    TSqlStmt list(
        s.Conn, QStringLiteral(
                    "SELECT obj_id FROM brv_objects WHERE owner = ? AND object_type = 'TABLE' AND "
                    "subobject_name IS NULL AND temporary = 'N' AND sqlite_name IS NOT NULL ORDER "
                    "BY object_name"));
    list.Bind(1, owner);
    while (list.Step()) {
        ids.push_back(list.Int(0));
    }
    return ids;
}

// The parameters every GATHER_ and DELETE_ routine accepts after the object's name; they choose
// sampling, parallelism and statistics tables, which do not apply here (every row is read).
std::vector<TPlExternalParam> StsParams(std::initializer_list<TPlExternalParam> lead,
                                        std::initializer_list<const char *> rest)
{
    // The lead parameters keep the types their caller gave them. The rest are declared pcAny and
    // optional, so a call may name them or leave them out. The order of the two lists fixes the
    // argument positions that the handlers index.
    std::vector<TPlExternalParam> params(lead);
    for (const char *name : rest) {
        params.push_back(PkgIn(name, pcAny, true));
    }
    return params;
}

// Finds a parameter's position by name, so the handlers need no hard-coded numbers and a list can
// be extended without touching them. In GATHER_TABLE_STATS, for instance, METHOD_OPT is at 5,
// CASCADE at 8 and FORCE at 14. A name the list lacks gives -1, which StsFlag reads as not given.
int StsIndex(const std::vector<TPlExternalParam> &params, const char *name)
{
    for (size_t i = 0; i < params.size(); ++i) {
        if (params[i].Name == QLatin1String(name)) {
            return int(i);
        }
    }
    return -1;
}

// The index is tested before it is used on the given-flags, since a converted -1 would point far
// outside them. The default serves twice: as the result when the argument was left out, and as the
// fallback handed to PkgBool when it was given.
bool StsFlag(const TPkgArgs &a, const TPkgGiven &g, int index, bool otherwise)
{
    return index >= 0 && g[size_t(index)] ? PkgBool(a[size_t(index)], otherwise) : otherwise;
}

// Declared ahead because the GATHER_TABLE_STATS handler needs them, while their definitions stand
// further down with the rest of the extension code.
QString StsCreateExtension(TPlsqlRunContext &ctx, const QString &owner, const QString &table, long long id, const QString &given,
                           bool existingIsError);
QStringList StsMethodOptExtensions(const QString &methodOpt);

void StsRegisterGather()
{
    const auto gatherTable =
        StsParams({PkgIn("OWNNAME", pcString), PkgIn("TABNAME", pcString)},
                  {"PARTNAME", "ESTIMATE_PERCENT", "BLOCK_SAMPLE", "METHOD_OPT", "DEGREE",
                   "GRANULARITY", "CASCADE", "STATTAB", "STATID", "STATOWN", "NO_INVALIDATE",
                   "STATTYPE", "FORCE", "CONTEXT", "OPTIONS"});
    // The positions are worked out once at registration and captured by value. The handler runs
    // long after this function has returned, so a capture by reference would dangle.
    const int tCascade = StsIndex(gatherTable, "CASCADE");
    const int tForce = StsIndex(gatherTable, "FORCE");
    const int tMethodOpt = StsIndex(gatherTable, "METHOD_OPT");
    PkgAdd(kStats, "GATHER_TABLE_STATS", false, gatherTable,
           [tCascade, tForce, tMethodOpt](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
               TSessionImpl &s = PkgSession(ctx);
               const QString owner = StsOwner(ctx, a[0]);
               const QString table = StsName(a[1]);
               const long long id = StsTable(s, owner, table);
               // Extensions are made before gathering so that their new columns already exist when
               // the table's columns are read. The loop has to stay outside the StsWrite below,
               // because each new extension runs an ALTER TABLE and an StsWrite of its own.
               // Extensions made here therefore remain even when the gathering then fails. With
               // the last argument false, one that exists already is simply accepted.
               if (tMethodOpt >= 0 && g[size_t(tMethodOpt)]) {
                   for (const QString &extension : StsMethodOptExtensions(PkgText(a[size_t(tMethodOpt)]))) {
                       StsCreateExtension(ctx, owner, table, id, extension, false);
                   }
               }
               const bool cascade = StsFlag(a, g, tCascade, true);
               const bool force = StsFlag(a, g, tForce, false);
               // Column usage and statistics are written in one transaction: if gathering raises,
               // for example, the usage rows written just before are rolled back with it.
               StsWrite(s, [&] {
                   FlushColumnUsage(s);
                   GatherTableStatistics(s, id, cascade, force);
               });
               return TPlValue();
           });

    const auto gatherSchema =
        StsParams({PkgIn("OWNNAME", pcString)},
                  {"ESTIMATE_PERCENT", "BLOCK_SAMPLE", "METHOD_OPT", "DEGREE", "GRANULARITY",
                   "CASCADE", "STATTAB", "STATID", "OPTIONS", "STATOWN", "NO_INVALIDATE",
                   "GATHER_TEMP", "GATHER_FIXED", "STATTYPE", "FORCE", "OBJ_FILTER_LIST"});
    const int sCascade = StsIndex(gatherSchema, "CASCADE");
    const int sForce = StsIndex(gatherSchema, "FORCE");
    PkgAdd(kStats, "GATHER_SCHEMA_STATS", false, gatherSchema,
           [sCascade, sForce](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
               TSessionImpl &s = PkgSession(ctx);
               // Reading the list also checks the schema and the privilege, so a refusal comes
               // before anything is committed.
               const std::vector<long long> tables = StsSchemaTables(s, StsOwner(ctx, a[0]));
               const bool cascade = StsFlag(a, g, sCascade, true);
               const bool force = StsFlag(a, g, sForce, false);
               // All tables share one transaction. An error on one of them rolls back the
               // statistics gathered for those before it, so the schema is done as a whole or not
               // at all.
               StsWrite(s, [&] {
                   FlushColumnUsage(s);
                   for (long long id : tables) {
                       // a schema's locked tables are passed over, not an error
                       if (force || !TableStatisticsLocked(s.Conn, id)) {
                           GatherTableStatistics(s, id, cascade, force);
                       }
                   }
               });
               return TPlValue();
           });

    const auto gatherIndex =
        StsParams({PkgIn("OWNNAME", pcString), PkgIn("INDNAME", pcString)},
                  {"PARTNAME", "ESTIMATE_PERCENT", "STATTAB", "STATID", "STATOWN", "DEGREE",
                   "GRANULARITY", "NO_INVALIDATE", "FORCE", "REAL_PERCENT"});
    const int iForce = StsIndex(gatherIndex, "FORCE");
    PkgAdd(kStats, "GATHER_INDEX_STATS", false, gatherIndex,
           [iForce](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
               TSessionImpl &s = PkgSession(ctx);
               const QString index = StsName(a[1]);
               // An index's statistics are addressed by the id of its table together with the
               // index name, so the index is first resolved to its table.
               const long long table = StsIndexTable(s, StsOwner(ctx, a[0]), index);
               const bool force = StsFlag(a, g, iForce, false);
               StsWrite(s, [&] { GatherIndexStatistics(s, table, index, force); });
               return TPlValue();
           });
}

void StsRegisterDelete()
{
    const auto deleteTable =
        StsParams({PkgIn("OWNNAME", pcString), PkgIn("TABNAME", pcString)},
                  {"PARTNAME", "STATTAB", "STATID", "CASCADE_PARTS", "CASCADE_COLUMNS",
                   "CASCADE_INDEXES", "STATOWN", "NO_INVALIDATE", "FORCE"});
    const int dColumns = StsIndex(deleteTable, "CASCADE_COLUMNS");
    const int dIndexes = StsIndex(deleteTable, "CASCADE_INDEXES");
    const int dForce = StsIndex(deleteTable, "FORCE");
    PkgAdd(kStats, "DELETE_TABLE_STATS", false, deleteTable,
           [dColumns, dIndexes, dForce](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
               TSessionImpl &s = PkgSession(ctx);
               const long long id = StsTable(s, StsOwner(ctx, a[0]), StsName(a[1]));
               // Both cascades default to true: a call with only owner and table also removes the
               // column and index statistics. CASCADE_COLUMNS or CASCADE_INDEXES must be given as
               // false to keep them.
               const bool columns = StsFlag(a, g, dColumns, true);
               const bool indexes = StsFlag(a, g, dIndexes, true);
               const bool force = StsFlag(a, g, dForce, false);
               StsWrite(s, [&] { DeleteTableStatistics(s, id, columns, indexes, force); });
               return TPlValue();
           });

    const auto deleteSchema = StsParams({PkgIn("OWNNAME", pcString)},
                                        {"STATTAB", "STATID", "STATOWN", "NO_INVALIDATE", "FORCE"});
    const int sForce = StsIndex(deleteSchema, "FORCE");
    PkgAdd(kStats, "DELETE_SCHEMA_STATS", false, deleteSchema,
           [sForce](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
               TSessionImpl &s = PkgSession(ctx);
               const std::vector<long long> tables = StsSchemaTables(s, StsOwner(ctx, a[0]));
               const bool force = StsFlag(a, g, sForce, false);
               // As in GATHER_SCHEMA_STATS, one transaction covers the schema, and locked tables
               // are skipped unless FORCE is true. The lock test runs inside the write, next to
               // the change it decides on.
               StsWrite(s, [&] {
                   for (long long id : tables) {
                       if (force || !TableStatisticsLocked(s.Conn, id)) {
                           DeleteTableStatistics(s, id, true, true, force);
                       }
                   }
               });
               return TPlValue();
           });

    const auto deleteIndex = StsParams({PkgIn("OWNNAME", pcString), PkgIn("INDNAME", pcString)},
                                       {"PARTNAME", "STATTAB", "STATID", "CASCADE_PARTS", "STATOWN",
                                        "NO_INVALIDATE", "STATTYPE", "FORCE"});
    const int iForce = StsIndex(deleteIndex, "FORCE");
    PkgAdd(kStats, "DELETE_INDEX_STATS", false, deleteIndex,
           [iForce](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
               TSessionImpl &s = PkgSession(ctx);
               const QString index = StsName(a[1]);
               const long long table = StsIndexTable(s, StsOwner(ctx, a[0]), index);
               const bool force = StsFlag(a, g, iForce, false);
               StsWrite(s, [&] { DeleteIndexStatistics(s, table, index, force); });
               return TPlValue();
           });

    const auto deleteColumn = StsParams(
        {PkgIn("OWNNAME", pcString), PkgIn("TABNAME", pcString), PkgIn("COLNAME", pcString)},
        {"PARTNAME", "STATTAB", "STATID", "CASCADE_PARTS", "STATOWN", "NO_INVALIDATE", "FORCE",
         "COL_STAT_TYPE"});
    const int cForce = StsIndex(deleteColumn, "FORCE");
    PkgAdd(kStats, "DELETE_COLUMN_STATS", false, deleteColumn,
           [cForce](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
               TSessionImpl &s = PkgSession(ctx);
               const long long id = StsTable(s, StsOwner(ctx, a[0]), StsName(a[1]));
               // Only the form of the column name is settled here, upper case unless quoted.
               // Whether the table has such a column is left to DeleteColumnStatistics.
               const QString column = StsName(a[2]);
               const bool force = StsFlag(a, g, cForce, false);
               StsWrite(s, [&] { DeleteColumnStatistics(s, id, column, force); });
               return TPlValue();
           });
}

void StsRegisterLocks()
{
    // One pass registers the LOCK_ routines and the other the UNLOCK_ routines from the same
    // handlers. The flag is captured by value, since the loop variable is gone by the time a
    // handler runs.
    for (const bool lock : {true, false}) {
        PkgAdd(kStats, lock ? "LOCK_TABLE_STATS" : "UNLOCK_TABLE_STATS", false,
               {PkgIn("OWNNAME", pcString), PkgIn("TABNAME", pcString),
                PkgIn("STATTYPE", pcString, true)},
               [lock](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                   TSessionImpl &s = PkgSession(ctx);
                   const long long id = StsTable(s, StsOwner(ctx, a[0]), StsName(a[1]));
                   StsWrite(s, [&] { LockTableStatistics(s, id, lock); });
                   return TPlValue();
               });
        PkgAdd(kStats, lock ? "LOCK_SCHEMA_STATS" : "UNLOCK_SCHEMA_STATS", false,
               {PkgIn("OWNNAME", pcString), PkgIn("STATTYPE", pcString, true)},
               [lock](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                   TSessionImpl &s = PkgSession(ctx);
                   const std::vector<long long> tables = StsSchemaTables(s, StsOwner(ctx, a[0]));
                   // The schema form locks or unlocks all its tables in a single transaction, so
                   // an error leaves no schema half locked.
                   StsWrite(s, [&] {
                       for (long long id : tables) {
                           LockTableStatistics(s, id, lock);
                       }
                   });
                   return TPlValue();
               });
    }
}

// ---------------------------------------------------------------------------------------------
// Extended statistics: a column group or an expression of a table becomes a hidden virtual column
// named SYS_STU.., whose statistics GATHER_TABLE_STATS gathers as any other column's. A column
// group's column holds SYS_OP_COMBINED_HASH of its columns. The column is added by ALTER TABLE
// (which checks the expression as it checks any virtual column's) and then hidden.

// One of a table's columns as an extension sees it.
struct TStsColumn {
    QString Name;
    bool Virtual = false;
    bool Unsupported = false; // LOB, LONG or an object type: no extension takes it
};

// A parsed extension in its two forms: the text written into ALTER TABLE and the text used for
// comparing. With a column NAME, `(upper( name ))` gets the Definition `UPPER( "NAME" )` and the
// Key `UPPER("NAME")`, so a second request with other spacing or letter case finds the same
// extension.
struct TStsExtension {
    QString Definition; // the virtual column's expression (its DATA_DEFAULT)
    QString Key;        // Definition without the blanks outside quotes: two equal keys are one extension
};

// Gives the refusals of the extension code their common ORA-20001 prefix. It is marked noreturn
// because callers go on to use values that are valid only when this was not called, such as the
// iterator of a column that was found.
[[noreturn]] void StsExtensionError(const QString &reason)
{
    PlsqlRaise(20001, QStringLiteral("ORA-20001: Error when processing extension -  %1").arg(reason));
}

// Letters of any script count, as QChar defines them. A digit or an underscore can continue a word
// but not begin one.
bool StsIsIdentStart(QChar c)
{
    return c.isLetter();
}

bool StsIsIdentPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

// The text without blanks outside quoted names and literals.
QString StsKey(const QString &text)
{
    // The null QChar stands for being outside quotes. A doubled quote, as in `'it''s'`, closes and
    // at once reopens the literal, so the text passes through whole. For example, `"A" + 'x y'`
    // becomes `"A"+'x y'`: the blank inside the literal is kept.
    QString out;
    QChar quote;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote) {
                quote = QChar();
            }
            out += c;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
        } else if (!c.isSpace()) {
            out += c;
        }
    }
    return out;
}

// Reads the columns still in use, hidden extension columns included. Those carry Virtual, so a
// column group cannot name another extension's column, and they also count in the table size from
// which StsCreateExtension derives its limit.
std::vector<TStsColumn> StsColumns(TSessionImpl &s, long long tableId)
{
    std::vector<TStsColumn> columns;
    TSqlStmt cols(s.Conn, QStringLiteral("SELECT column_name, virtual_column, data_type, ora_type FROM brv_columns "
                                         "WHERE obj_id = ? AND unused = 'NO' ORDER BY column_id"));
    cols.Bind(1, tableId);
    while (cols.Step()) {
        TStsColumn c;
        c.Name = cols.Text(0);
        c.Virtual = cols.Text(1) == QLatin1String("YES");
        const QString type = cols.Text(2);
        // The LOB test matches anywhere in the type name, so it takes CLOB, BLOB and NCLOB alike,
        // and the LONG prefix takes LONG RAW too.
        c.Unsupported = type.contains(QLatin1String("LOB")) || type.startsWith(QLatin1String("LONG")) ||
                        type == QLatin1String("XMLTYPE") || cols.Text(3).contains(QLatin1Char(';'));
        columns.push_back(c);
    }
    return columns;
}

// Reads an extension as DBMS_STATS takes it: "(c1, c2, ..)" for a column group, "(expr)" for an
// expression. Names are upper case unless quoted. An expression is one whole SQL expression
// (so that it cannot reach past its parentheses in the ALTER TABLE it is written into); its
// unquoted column names are written quoted and its words upper case, as the dictionary shows it.
TStsExtension StsParseExtension(const QString &given, const std::vector<TStsColumn> &columns)
{
    const QString text = given.trimmed();
    if (text.size() < 2 || !text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')'))) {
        StsExtensionError(QStringLiteral("extension must be enclosed in parentheses"));
    }
    // The outer parentheses are removed without knowing yet that they belong together. In
    // `(a)+(b)` they do not: the rest is `a)+(b`, and the depth count below drops under zero at
    // its first closing parenthesis and refuses it.
    const QString inner = text.mid(1, text.size() - 2);
    // the items between the top-level commas
    QStringList items;
    {
        // Splits at commas that lie outside quotes and nested parentheses. So `(c1, c2)` has two
        // items, while `(substr(c1, 1, 2))` has one, since its commas are at depth 1.
        int depth = 0;
        QChar quote;
        QString item;
        for (const QChar c : inner) {
            if (!quote.isNull()) {
                if (c == quote) {
                    quote = QChar();
                }
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
            } else if (c == QLatin1Char('(')) {
                ++depth;
            } else if (c == QLatin1Char(')')) {
                if (--depth < 0) {
                    StsExtensionError(QStringLiteral("extension must be enclosed in parentheses"));
                }
            } else if (c == QLatin1Char(',') && depth == 0) {
                // The separating comma belongs to neither item, hence the continue past the append
                // at the end of the loop.
                items << item.trimmed();
                item.clear();
                continue;
            }
            item += c;
        }
        // The last item has no comma after it. Adding it unconditionally means the list is never
        // empty, and `()` gives one empty item that is refused further down. A parenthesis left
        // open is not noticed here: such an item fails as a column name or goes to
        // ParseExpression.
        items << item.trimmed();
    }
    // Reads an item as a plain column name, or returns nothing when it is something else. Quoted
    // names keep their case and must hold at least one character and no further quote, unquoted
    // ones are put in upper case. It does not look at the table: whether the column exists is for
    // find to say.
    const auto columnOf = [&](const QString &item) -> std::optional<QString> {
        if (item.size() >= 3 && item.startsWith(QLatin1Char('"')) && item.endsWith(QLatin1Char('"')) &&
            !item.mid(1, item.size() - 2).contains(QLatin1Char('"'))) {
            return item.mid(1, item.size() - 2);
        }
        if (item.isEmpty() || !StsIsIdentStart(item[0]) || !std::all_of(item.begin(), item.end(), StsIsIdentPart)) {
            return std::nullopt;
        }
        return item.toUpper();
    };
    const auto find = [&](const QString &name) {
        return std::find_if(columns.begin(), columns.end(), [&](const TStsColumn &c) { return c.Name == name; });
    };
    TStsExtension ext;
    // The number of items alone decides the kind of extension: two or more must all be columns,
    // and a single one must be an expression.
    if (items.size() > 1) {
        // a column group
        if (items.size() > 32) {
            StsExtensionError(QStringLiteral("a column group can have at most 32 columns"));
        }
        QStringList names;
        for (const QString &item : items) {
            const std::optional<QString> name = columnOf(item);
            if (!name) {
                PlsqlRaise(20001, QStringLiteral("ORA-20001: Invalid Extension: Column group can contain only columns separated by comma"));
            }
            const auto it = find(*name);
            if (it == columns.end()) {
                StsExtensionError(QStringLiteral("\"%1\": invalid identifier").arg(*name));
            }
            // A hidden extension column is virtual too, so this also stops a group from being
            // built on another extension.
            if (it->Virtual) {
                StsExtensionError(QStringLiteral("virtual column is referenced in a column expression"));
            }
            if (it->Unsupported) {
                StsExtensionError(QStringLiteral("column \"%1\" has a data type an extension cannot take").arg(*name));
            }
            // The names compared are already normalized, so `(c1, "C1")` counts as a duplicate.
            if (names.contains(*name)) {
                StsExtensionError(QStringLiteral("duplicate column name"));
            }
            names << *name;
        }
        // Columns C1 and C2 give `SYS_OP_COMBINED_HASH("C1","C2")`. The order as given is kept, so
        // `(c2, c1)` is a different extension from `(c1, c2)`.
        ext.Definition = QStringLiteral("SYS_OP_COMBINED_HASH(\"%1\")").arg(names.join(QStringLiteral("\",\"")));
        // The text built here has no blanks outside quotes, so it equals what StsKey makes of it.
        // That keeps it comparable with the keys StsExtensions derives from the dictionary.
        ext.Key = ext.Definition;
        return ext;
    }
    const QString &item = items.front();
    if (item.isEmpty()) {
        StsExtensionError(QStringLiteral("extension is empty"));
    }
    // A lone name such as `(c1)` is refused whether or not the table has that column, because an
    // extension on it would only repeat the column itself.
    if (columnOf(item)) {
        StsExtensionError(QStringLiteral("a column group needs at least two columns"));
    }
    // The parse serves only as a check. The definition is rewritten from the text below, so
    // spacing and literals stay as given. Virtual and Unsupported are not tested on this path,
    // where the ALTER TABLE that adds the column judges the expression.
    const TExprParseResult parsed = ParseExpression(item);
    if (!parsed.Expr || parsed.Error) {
        StsExtensionError(QStringLiteral("invalid expression"));
    }
    // the words of the expression: names of the table's columns quoted, the rest upper case
    QString out;
    bool namesColumn = false;
    // Each branch either raises or moves i forward, so the scan ends. Quoted text is copied as it
    // is, words are rewritten, and digits, operators, blanks and parentheses go over one character
    // at a time.
    for (qsizetype i = 0; i < item.size();) {
        const QChar c = item[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // After this, end is one past the closing quote, or the end of the item when there is
            // none. A doubled quote is read as two quoted pieces side by side, which copies the
            // same characters.
            qsizetype end = item.indexOf(c, i + 1);
            end = end < 0 ? item.size() : end + 1;
            const QString quoted = item.mid(i, end - i);
            // A quoted name needs no rewriting, but it counts towards the rule that an expression
            // must use a column. String literals do not count, even when their text equals a
            // column name.
            if (c == QLatin1Char('"') && find(quoted.mid(1, quoted.size() - 2)) != columns.end()) {
                namesColumn = true;
            }
            out += quoted;
            i = end;
        } else if (StsIsIdentStart(c)) {
            qsizetype end = i + 1;
            while (end < item.size() && StsIsIdentPart(item[end])) {
                ++end;
            }
            const QString word = item.mid(i, end - i).toUpper();
            if ((word == QLatin1String("Q") || word == QLatin1String("NQ")) && end < item.size() && item[end] == QLatin1Char('\'')) {
                // a q'[..]' literal may hold quotes this reading would take for its end
                StsExtensionError(QStringLiteral("invalid expression"));
            }
            // Looks past blanks to the next character, because `upper (name)` is as much a call as
            // `upper(name)`.
            qsizetype next = end;
            while (next < item.size() && item[next].isSpace()) {
                ++next;
            }
            const bool call = next < item.size() && item[next] == QLatin1Char('(');
            const bool qualified = (i > 0 && item[i - 1] == QLatin1Char('.')) || (next < item.size() && item[next] == QLatin1Char('.'));
            // Only a free-standing word that names a column is quoted. Before a parenthesis it is
            // a function, and next to a dot it is part of a longer name. With a column NAME,
            // `upper(name)` becomes `UPPER("NAME")`, but the same word in `name(1)` or `t.name` is
            // only put in upper case.
            if (!call && !qualified && find(word) != columns.end()) {
                namesColumn = true;
                out += QLatin1Char('"') + word + QLatin1Char('"');
            } else {
                out += word;
            }
            i = end;
        } else if ((c == QLatin1Char('-') || c == QLatin1Char('/')) && i + 1 < item.size() &&
                   item[i + 1] == (c == QLatin1Char('-') ? QLatin1Char('-') : QLatin1Char('*'))) {
            // a comment would be kept in the column's text, where it could hide what follows
            StsExtensionError(QStringLiteral("invalid expression"));
        } else {
            out += c;
            ++i;
        }
    }
    // Refuses constants such as `(1 + 2)`, whose value would be the same in every row.
    if (!namesColumn) {
        StsExtensionError(QStringLiteral("an expression must contain at least one column"));
    }
    ext.Definition = out;
    ext.Key = StsKey(out);
    return ext;
}

// The extensions a table has: column name by key.
std::vector<std::pair<QString, QString>> StsExtensions(TSessionImpl &s, long long tableId)
{
    // Pairs of column name and key, in column order. An extension is recognized by being hidden
    // and virtual and by its name prefix, so a column that StsCreateExtension has added but not
    // yet hidden is not in the list.
    std::vector<std::pair<QString, QString>> found;
    // The prefix is compared with substr because the underscore in SYS_STU would be a wildcard in
    // a LIKE pattern.
    TSqlStmt list(s.Conn, QStringLiteral("SELECT column_name, data_default FROM brv_columns WHERE obj_id = ? AND hidden_column = 'YES' "
                                         "AND virtual_column = 'YES' AND substr(column_name, 1, 7) = 'SYS_STU' ORDER BY column_id"));
    list.Bind(1, tableId);
    while (list.Step()) {
        // The stored text goes through StsKey as well, so line breaks or blanks around it in the
        // dictionary do not keep it from matching a newly parsed extension.
        found.emplace_back(list.Text(0), StsKey(list.Text(1)));
    }
    return found;
}

// SYS_STU and 23 characters from a digest of the table and the extension.
QString StsExtensionName(const QString &owner, const QString &table, const QString &key)
{
    static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_#$";
    // The name depends only on owner, table and key, so the same extension on the same table gets
    // the same name in every session. StsAlterTable relies on this when it takes an existing
    // column of that name for the same extension.
    const QByteArray digest = QCryptographicHash::hash((owner + QLatin1Char('.') + table + QLatin1Char('.') + key).toUtf8(),
                                                       QCryptographicHash::Sha256);
    QString name = QStringLiteral("SYS_STU");
    // Uses 23 of the 32 digest bytes, which makes a name of 30 characters with the prefix. The
    // alphabet has 39 characters, so byte 200 gives 200 % 39 = 5 and the character 5. The uchar
    // cast is needed because char may be signed, and a negative remainder would index in front of
    // the array.
    for (int i = 0; i < 23; ++i) {
        name += QLatin1Char(alphabet[uchar(digest[i]) % 39]);
    }
    return name;
}

// The extension's column, or ORA-20000 when the table has no such extension.
QString StsFindExtension(TSessionImpl &s, long long tableId, const QString &owner, const QString &table, const QString &extension)
{
    // The request is parsed by the same rules as a new extension, so a malformed one raises its
    // own error before any lookup. The keys are then compared and the stored column name is
    // returned, not a recomputed one.
    const TStsExtension ext = StsParseExtension(extension, StsColumns(s, tableId));
    for (const auto &[name, key] : StsExtensions(s, tableId)) {
        if (key == ext.Key) {
            return name;
        }
    }
    PlsqlRaise(20000, QStringLiteral("ORA-20000: extension \"%1\" does not exist on \"%2\".\"%3\"")
                          .arg(extension.trimmed(), owner, table));
}

// Doubles quotes inside the name, as SQL asks: `a"b` becomes `"a""b"`. The copy is needed because
// QString::replace changes the string it is called on.
QString StsQuoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Runs the ALTER TABLE of an extension as the session's own statement; what it refuses is the
// extension's error.
void StsAlterTable(TPlsqlRunContext &ctx, const QString &sql)
{
    if (!ctx.Session) {
        PlsqlRaise(20001, QStringLiteral("ORA-20001: Error when processing extension -  no session"));
    }
    try {
        ctx.Session->Execute(sql);
    } catch (const EEngineError &e) {
        // ORA-01031 and ORA-00942 both mean that the session may not alter the table or cannot see
        // it, and they are reported alike as a missing privilege.
        if (e.Code() == 1031 || e.Code() == 942) {
            PlsqlRaise(20000, QStringLiteral("ORA-20000: Insufficient privileges"));
        }
        if (e.Code() == 1430) {
            // the column's name comes from the extension: another session made the same one
            PlsqlRaise(20007, QStringLiteral("ORA-20007: extension already exists"));
        }
        if (e.Code() >= 54000 && e.Code() < 55000) {
            // the reason without its own error number
            StsExtensionError(QString(e.Message()).remove(QRegularExpression(QStringLiteral("^ORA-\\d{5}: "))));
        }
        // Any other refusal keeps its own code and message and only changes from an engine error
        // into a PL/SQL one.
        PlsqlRaise(e.Code(), e.Message());
    }
}

// Makes the extension's hidden column; an extension the table has already is ORA-20007, or its
// column's name when existingIsError is false (GATHER_TABLE_STATS's METHOD_OPT).
QString StsCreateExtension(TPlsqlRunContext &ctx, const QString &owner, const QString &table, long long id, const QString &given,
                           bool existingIsError)
{
    TSessionImpl &s = PkgSession(ctx);
    // Tested before the extension is read, so a temporary table is refused even when the extension
    // text is malformed.
    if (SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_objects WHERE obj_id = ? AND temporary = 'Y'"), {id}).isValid()) {
        PlsqlRaise(20000, QStringLiteral("ORA-20000: Unable to create extension: not supported for a temporary table"));
    }
    const std::vector<TStsColumn> columns = StsColumns(s, id);
    const TStsExtension ext = StsParseExtension(given, columns);
    const auto existing = StsExtensions(s, id);
    // The search comes before the limit test, so a table that is already full still accepts a
    // request for an extension it has.
    for (const auto &[name, key] : existing) {
        if (key == ext.Key) {
            if (!existingIsError) {
                return name;
            }
            PlsqlRaise(20007, QStringLiteral("ORA-20007: extension %1 already exists").arg(given.trimmed()));
        }
    }
    // at most 20 per table, or a tenth of its columns when that is more
    const long long limit = std::max<long long>(20, (static_cast<long long>(columns.size()) + 9) / 10);
    // The division rounds up: 200 columns give 20, 201 give (201 + 9) / 10 = 21 and 250 give 25.
    // Extension columns are part of the column count, and the test refuses the request once the
    // limit is reached.
    if (static_cast<long long>(existing.size()) >= limit) {
        PlsqlRaise(20008, QStringLiteral("ORA-20008: Number of extensions in table %1.%2 already reaches the upper limit (%3)")
                              .arg(owner, table)
                              .arg(limit));
    }
    // Built from the key and not from the text as given, so other spacing or letter case leads to
    // the same column name.
    const QString name = StsExtensionName(owner, table, ext.Key);
    const QString target = StsQuoted(owner) + QLatin1Char('.') + StsQuoted(table);
    // invisible until it is hidden, so that no SELECT * ever shows it
    StsAlterTable(ctx, QStringLiteral("ALTER TABLE %1 ADD (%2 INVISIBLE AS (%3\n) VIRTUAL)").arg(target, StsQuoted(name), ext.Definition));
    try {
        // The second step: the update turns the invisible column into a hidden one, and from then
        // on StsExtensions lists it. It cannot share a transaction with the ALTER TABLE, which has
        // already run as a statement of the session.
        StsWrite(s, [&] {
            TSqlStmt hide(s.Conn, QStringLiteral("UPDATE brv_columns SET hidden_column = 'YES', invisible = 'NO', visible_order = NULL "
                                                 "WHERE obj_id = ? AND column_name = ?"));
            hide.Bind(1, id).Bind(2, name).Run();
        });
    } catch (...) {
        // a column that could not be hidden would stay as the user's own: it goes again
        try {
            // StsWrite has rolled back only its own update, so the added column must be dropped
            // explicitly. An error of this drop is swallowed so that the rethrow below reports the
            // first failure, the one that explains what went wrong.
            ctx.Session->Execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(target, StsQuoted(name)));
        } catch (...) {
        }
        throw;
    }
    return name;
}

// The extensions METHOD_OPT names, "(c1, c2)" or "(expr)" after FOR COLUMNS: each is made when
// the table lacks it, as Oracle's GATHER_TABLE_STATS does.
QStringList StsMethodOptExtensions(const QString &methodOpt)
{
    // Collects every outermost parenthesized piece outside quotes, without reading the keywords
    // around it. From `FOR COLUMNS (c1, c2) SIZE 10, (upper(c3))` it takes `(c1, c2)` and
    // `(upper(c3))`, parentheses included, as StsParseExtension expects them. A text without
    // parentheses gives an empty list.
    QStringList found;
    int depth = 0;
    QChar quote;
    qsizetype from = -1;
    for (qsizetype i = 0; i < methodOpt.size(); ++i) {
        const QChar c = methodOpt[i];
        if (!quote.isNull()) {
            if (c == quote) {
                quote = QChar();
            }
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            // The old depth is tested, so only the outermost parenthesis sets the start and nested
            // ones merely deepen the count.
            if (depth++ == 0) {
                from = i;
            }
        } else if (c == QLatin1Char(')') && depth > 0 && --depth == 0) {
            // Reached only when the depth returns to zero. A stray closing parenthesis is passed
            // over because depth is tested before it is lowered, and one that is never closed adds
            // nothing.
            found << methodOpt.mid(from, i - from + 1);
        }
    }
    return found;
}

// The table named, or with no name every table of the owner, for the column usage calls.
std::vector<TColumnUsageTable> StsUsageTables(TSessionImpl &s, const QString &owner, const TPlValue &tabname)
{
    std::vector<TColumnUsageTable> tables;
    // A null or blank name asks for the whole schema. A named table must exist, or StsTable
    // raises, whereas a schema with no tables gives an empty list.
    if (!tabname.IsNull() && !PkgText(tabname).trimmed().isEmpty()) {
        const QString table = StsName(tabname);
        tables.push_back({owner, table, StsTable(s, owner, table)});
        return tables;
    }
    for (long long id : StsSchemaTables(s, owner)) {
        // StsSchemaTables returns ids only, so each name is fetched here for the reports and for
        // building extensions.
        const QVariant name = SqlScalar(s.Conn, QStringLiteral("SELECT object_name FROM brv_objects WHERE obj_id = ?"), {id});
        tables.push_back({owner, name.toString(), id});
    }
    return tables;
}

void StsRegisterExtensions()
{
    // Two routines of this name are registered and differ in their parameters: this one takes an
    // extension, the next works from recorded column usage. Both are functions, which the true and
    // the closing pcString declare, and this one returns the name of the new column. An extension
    // the table already has is an error here.
    PkgAdd(kStats, "CREATE_EXTENDED_STATS", true,
           {PkgIn("OWNNAME", pcString), PkgIn("TABNAME", pcString), PkgIn("EXTENSION", pcString)},
           [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
               TSessionImpl &s = PkgSession(ctx);
               const QString owner = StsOwner(ctx, a[0]);
               const QString table = StsName(a[1]);
               return TPlValue::Str(StsCreateExtension(ctx, owner, table, StsTable(s, owner, table), PkgText(a[2]), true));
           },
           pcString);
    // The column groups the recorded column usage names (SEED_COL_USAGE's window), each made an
    // extension unless the table has it; the report says which.
    PkgAdd(kStats, "CREATE_EXTENDED_STATS", true, {PkgIn("OWNNAME", pcString), PkgIn("TABNAME", pcString)},
           [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
               TSessionImpl &s = PkgSession(ctx);
               const QString owner = StsOwner(ctx, a[0]);
               const QString rule(79, QLatin1Char('#'));
               QString report = rule + QLatin1String("\n\n");
               for (const TColumnUsageTable &t : StsUsageTables(s, owner, a[1])) {
                   const QString title = QStringLiteral("EXTENSIONS FOR %1.%2").arg(t.Owner, t.Name);
                   // The title is underlined with as many dots as it has characters: `EXTENSIONS
                   // FOR SCOTT.EMP` gets 24.
                   report += title + QLatin1Char('\n') + QString(title.size(), QLatin1Char('.')) + QLatin1String("\n\n");
                   // The names are noted before anything is created. StsCreateExtension returns
                   // the column's name in both cases, so only this set can tell the report whether
                   // the extension was there before.
                   std::set<QString> before;
                   for (const auto &extension : StsExtensions(s, t.ObjectId)) {
                       before.insert(extension.first);
                   }
                   int n = 0;
                   for (const TColumnUsageLine &line : ColumnUsageOf(s, t.ObjectId)) {
                       // A column group needs two columns, so usage of a single column gives no
                       // extension. Skipped lines do not use up a number, and the numbering starts
                       // again for each table.
                       if (line.Columns.size() < 2) {
                           continue;
                       }
                       QStringList quoted;
                       for (const QString &c : line.Columns) {
                           // Quoting makes StsParseExtension take the dictionary's names exactly,
                           // where it would put unquoted ones in upper case.
                           quoted << StsQuoted(c);
                       }
                       // Each extension is created and committed by itself. If a later one raises,
                       // the call ends without a report, but those made before it stay.
                       const QString name = StsCreateExtension(ctx, t.Owner, t.Name, t.ObjectId,
                                                               QLatin1Char('(') + quoted.join(QLatin1Char(',')) + QLatin1Char(')'), false);
                       const QString group = QLatin1Char('(') + line.Columns.join(QLatin1String(", ")) + QLatin1Char(')');
                       report += QStringLiteral("%1. %2: %3 %4\n")
                                     .arg(++n)
                                     .arg(group.leftJustified(36), name,
                                          before.count(name) != 0 ? QStringLiteral("exists") : QStringLiteral("created"));
                   }
                   report += rule + QLatin1Char('\n');
               }
               return TPlValue::Str(report);
           },
           pcString);
    PkgAdd(kStats, "REPORT_COL_USAGE", true, {PkgIn("OWNNAME", pcString), PkgIn("TABNAME", pcString)},
           [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
               TSessionImpl &s = PkgSession(ctx);
               return TPlValue::Str(ColumnUsageReport(s, StsUsageTables(s, StsOwner(ctx, a[0]), a[1])));
           },
           pcString);
    // Records which columns are used together for the next TIME_LIMIT seconds. The engine keeps
    // no SQL tuning sets to take the statements from.
    PkgAdd(kStats, "SEED_COL_USAGE", false,
           {PkgIn("SQLSET_NAME", pcString), PkgIn("OWNER_NAME", pcString), PkgIn("TIME_LIMIT", pcNumber, true)},
           [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
               TSessionImpl &s = PkgSession(ctx);
               // StsMayAnalyze does not fit here, because the recording is not tied to one owner.
               // Having a schema of one's own is not enough: it takes SYS or ANALYZE ANY.
               if (s.User != QLatin1String("SYS") && !s.HasSystemPrivilege(QStringLiteral("ANALYZE ANY"))) {
                   PlsqlRaise(20000, QStringLiteral("ORA-20000: Insufficient privileges"));
               }
               if (!a[0].IsNull() && !PkgText(a[0]).isEmpty()) {
                   const QString owner = a[1].IsNull() ? s.User : StsName(a[1]);
                   PlsqlRaise(13754, QStringLiteral("ORA-13754: \"SQL Tuning Set\" \"%1\" does not exist for user \"%2\".")
                                         .arg(StsName(a[0]), owner));
               }
               // A TIME_LIMIT that is left out or null counts as 0 and is refused below, so a call
               // needs at least 1 although the parameter is declared optional. Fractions are cut
               // off when the window opens: 90.7 becomes 90 seconds, and 0.5 is refused.
               const double seconds = g[2] ? PkgNumber(a[2]).value_or(0) : 0;
               if (seconds < 1) {
                   PlsqlRaise(20001, QStringLiteral("ORA-20001: Invalid input values for time_limit"));
               }
               // What was recorded so far is written out before the new window opens. If that
               // write raises, no window is opened.
               StsWrite(s, [&] { FlushColumnUsage(s); });
               OpenColumnUsageWindow(s, static_cast<long long>(seconds));
               return TPlValue();
           });
    // What the monitoring keeps in memory (the column usage) goes to the dictionary.
    PkgAdd(kStats, "FLUSH_DATABASE_MONITORING_INFO", false, {},
           [](TPlsqlRunContext &ctx, TPkgArgs &, const TPkgGiven &) {
               TSessionImpl &s = PkgSession(ctx);
               StsWrite(s, [&] { FlushColumnUsage(s); });
               return TPlValue();
           });
    PkgAdd(kStats, "SHOW_EXTENDED_STATS_NAME", true,
           {PkgIn("OWNNAME", pcString), PkgIn("TABNAME", pcString), PkgIn("EXTENSION", pcString)},
           [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
               TSessionImpl &s = PkgSession(ctx);
               const QString owner = StsOwner(ctx, a[0]);
               const QString table = StsName(a[1]);
               // Only looks up: an extension the table does not have raises ORA-20000, and no name
               // is computed for it.
               return TPlValue::Str(StsFindExtension(s, StsTable(s, owner, table), owner, table, PkgText(a[2])));
           },
           pcString);
    PkgAdd(kStats, "DROP_EXTENDED_STATS", false,
           {PkgIn("OWNNAME", pcString), PkgIn("TABNAME", pcString), PkgIn("EXTENSION", pcString)},
           [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
               TSessionImpl &s = PkgSession(ctx);
               const QString owner = StsOwner(ctx, a[0]);
               const QString table = StsName(a[1]);
               // The text is resolved to the stored column first, so only a column that
               // StsExtensions lists can reach the DROP COLUMN below.
               const QString name = StsFindExtension(s, StsTable(s, owner, table), owner, table, PkgText(a[2]));
               // Runs as a statement of the session, so its own privilege checks apply and a
               // refusal is translated by StsAlterTable.
               StsAlterTable(ctx, QStringLiteral("ALTER TABLE %1.%2 DROP COLUMN %3").arg(StsQuoted(owner), StsQuoted(table), StsQuoted(name)));
               return TPlValue();
           });
}

// ---------------------------------------------------------------------------------------------
// DBMS_SPACE: the space a table or index takes, from the engine's space map (a block is one page
// of the database file; each segment owns the pages of its SQLite b-tree).

const char *const kSpace = "DBMS_SPACE";

// What both DBMS_SPACE routines need to know about a segment: the b-tree's name for page lookups,
// the total of its blocks, the block size in bytes, and the position and length of its last
// extent. Without any extent the counts and the last position stay 0.
struct TSpaceSegment {
    QString SqliteName;
    long long Blocks = 0;
    long long BlockSize = 0;
    long long LastFile = 0, LastBlock = 0, LastBlocks = 0;
};

// Checks the request and gathers the segment's totals. An owner or privilege problem comes out as
// a missing object, since StsMayAnalyze failing leaves the name invalid just as an empty lookup
// does.
TSpaceSegment SpaceSegment(TSessionImpl &s, const QString &owner, const QString &name, const QString &type)
{
    // Only the exact word INDEX selects the index lookup, and callers have put the type in upper
    // case before. Any other type without PARTITION in it is looked up as a table.
    const bool index = type == QLatin1String("INDEX");
    if (type.contains(QLatin1String("PARTITION"))) {
        // a partition's rows lie in its table's b-tree: it has no segment of its own
        PlsqlRaise(3204, QStringLiteral("segment type specification should indicate partitioning"));
    }
    TSpaceSegment seg;
    // an index is also the one a primary or unique key made for itself
    const QVariant sqliteName =
        !StsMayAnalyze(s, owner) ? QVariant()
        : index ? SqlScalar(s.Conn, QStringLiteral("SELECT sqlite_name FROM brv_dict_indexes WHERE owner = ? AND index_name = ?"),
                            {owner, name})
                : SqlScalar(s.Conn, QStringLiteral("SELECT sqlite_name FROM brv_objects WHERE owner = ? AND object_name = ? AND "
                                                   "object_type = 'TABLE' AND subobject_name IS NULL"),
                            {owner, name});
    if (!sqliteName.isValid()) {
        if (index) {
            PlsqlRaise(1418, QStringLiteral("specified index does not exist"));
        }
        PlsqlRaise(942, QStringLiteral("table or view does not exist"));
    }
    seg.SqliteName = sqliteName.toString();
    // The page size is the same for the whole SQLite database, so one value serves for all blocks
    // of the segment.
    seg.BlockSize = SqlScalar(s.Conn, QStringLiteral("SELECT page_size FROM pragma_page_size()")).toLongLong();
    TSqlStmt extents(s.Conn, QStringLiteral("SELECT file_id, block_id, blocks FROM brv_storage_extents WHERE owner = ? AND "
                                            "segment_name = ? AND segment_type = ? ORDER BY extent_id"));
    extents.Bind(1, owner).Bind(2, name).Bind(3, type);
    // Blocks adds up while the Last fields are overwritten, so the order by extent_id decides
    // which extent they describe. Extents of 8, 8 and 5 blocks leave Blocks at 21 and LastBlocks
    // at 5.
    while (extents.Step()) {
        seg.Blocks += extents.Int(2);
        seg.LastFile = extents.Int(0);
        seg.LastBlock = extents.Int(1);
        seg.LastBlocks = extents.Int(2);
    }
    return seg;
}

void SpaceRegister()
{
    // Every page a b-tree owns holds its rows or keys: no block lies above the high water mark.
    PkgAdd(kSpace, "UNUSED_SPACE", false,
           {PkgIn("SEGMENT_OWNER", pcString), PkgIn("SEGMENT_NAME", pcString), PkgIn("SEGMENT_TYPE", pcString),
            PkgOut("TOTAL_BLOCKS", pcNumber), PkgOut("TOTAL_BYTES", pcNumber), PkgOut("UNUSED_BLOCKS", pcNumber),
            PkgOut("UNUSED_BYTES", pcNumber), PkgOut("LAST_USED_EXTENT_FILE_ID", pcNumber),
            PkgOut("LAST_USED_EXTENT_BLOCK_ID", pcNumber), PkgOut("LAST_USED_BLOCK", pcNumber),
            PkgIn("PARTITION_NAME", pcString, true)},
           [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
               TSessionImpl &s = PkgSession(ctx);
               // The owner is read with StsName and not StsOwner, so an empty owner does not fall
               // back on the current schema here.
               const TSpaceSegment seg = SpaceSegment(s, StsName(a[0]), StsName(a[1]), PkgText(a[2]).trimmed().toUpper());
               a[3] = TPlValue::Int(seg.Blocks);
               // Blocks times the page size: 21 blocks of 4096 bytes are 86016 bytes.
               a[4] = TPlValue::Int(seg.Blocks * seg.BlockSize);
               a[5] = TPlValue::Int(0);
               a[6] = TPlValue::Int(0);
               a[7] = TPlValue::Int(seg.LastFile);
               a[8] = TPlValue::Int(seg.LastBlock);
               // Since no block of the last extent is unused, its last used block is simply its
               // length.
               a[9] = TPlValue::Int(seg.LastBlocks);
               return TPlValue();
           });
    // The blocks by how full they are, from each page's unused bytes: FS1 has up to 25% free
    // space, FS2 25 to 50%, FS3 50 to 75%, FS4 75 to 100%; a page with no free bytes is full.
    PkgAdd(kSpace, "SPACE_USAGE", false,
           {PkgIn("SEGMENT_OWNER", pcString), PkgIn("SEGMENT_NAME", pcString), PkgIn("SEGMENT_TYPE", pcString),
            PkgOut("UNFORMATTED_BLOCKS", pcNumber), PkgOut("UNFORMATTED_BYTES", pcNumber), PkgOut("FS1_BLOCKS", pcNumber),
            PkgOut("FS1_BYTES", pcNumber), PkgOut("FS2_BLOCKS", pcNumber), PkgOut("FS2_BYTES", pcNumber),
            PkgOut("FS3_BLOCKS", pcNumber), PkgOut("FS3_BYTES", pcNumber), PkgOut("FS4_BLOCKS", pcNumber),
            PkgOut("FS4_BYTES", pcNumber), PkgOut("FULL_BLOCKS", pcNumber), PkgOut("FULL_BYTES", pcNumber),
            PkgIn("PARTITION_NAME", pcString, true)},
           [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
               TSessionImpl &s = PkgSession(ctx);
               const TSpaceSegment seg = SpaceSegment(s, StsName(a[0]), StsName(a[1]), PkgText(a[2]).trimmed().toUpper());
               long long counts[5] = {0, 0, 0, 0, 0}; // FS1 .. FS4, full
               // SQLite's dbstat gives one row for each page of a b-tree, with the page's size and
               // its unused bytes. It knows the segment by its SQLite name, not by the dictionary
               // name.
               TSqlStmt pages(s.Conn, QStringLiteral("SELECT unused, pgsize FROM dbstat WHERE name = ?"));
               pages.Bind(1, seg.SqliteName);
               while (pages.Step()) {
                   const long long unused = pages.Int(0);
                   // At least 1, because the size is a divisor below.
                   const long long size = std::max<long long>(1, pages.Int(1));
                   if (unused <= 0) {
                       ++counts[4];
                   } else {
                       // Integer division picks the quarter. With pages of 4096 bytes, 1000 unused
                       // bytes give 0 (FS1), 1024 give 1 (FS2) and 3000 give 2 (FS3). An entirely
                       // unused page would give 4, the slot of the full blocks, so the result is
                       // held at 3.
                       ++counts[std::min<long long>(3, unused * 4 / size)];
                   }
               }
               // Each page lands in one of the five groups below, so none is left to report as
               // unformatted.
               a[3] = TPlValue::Int(0);
               a[4] = TPlValue::Int(0);
               // The output parameters alternate blocks and bytes from position 5 on: FS1 fills
               // a[5] and a[6], and the full blocks, at i = 4, fill a[13] and a[14]. The order of
               // counts must therefore match the parameter list. Bytes are whole blocks times the
               // block size, not the bytes in use.
               for (int i = 0; i < 5; ++i) {
                   a[size_t(5 + 2 * i)] = TPlValue::Int(counts[i]);
                   a[size_t(6 + 2 * i)] = TPlValue::Int(counts[i] * seg.BlockSize);
               }
               return TPlValue();
           });
}

} // namespace

// The way in from outside: everything above lies in an unnamed namespace and is reached through
// the routines registered here. The constants are added under the same package name as the
// DBMS_STATS routines, while SpaceRegister adds its own package, DBMS_SPACE.
void PlsqlRegisterDbmsStats()
{
    // Constants real code passes for sampling, parallelism, cascading and invalidation.
    PlsqlAddBuiltinConstant(QString::fromLatin1(kStats), QStringLiteral("AUTO_SAMPLE_SIZE"),
                            TPlValue::Int(0));
    PlsqlAddBuiltinConstant(QString::fromLatin1(kStats), QStringLiteral("DEFAULT_DEGREE"),
                            TPlValue::Int(32766));
    PlsqlAddBuiltinConstant(QString::fromLatin1(kStats), QStringLiteral("AUTO_DEGREE"),
                            TPlValue::Int(32768));
    PlsqlAddBuiltinConstant(QString::fromLatin1(kStats), QStringLiteral("AUTO_CASCADE"),
                            TPlValue());
    PlsqlAddBuiltinConstant(QString::fromLatin1(kStats), QStringLiteral("AUTO_INVALIDATE"),
                            TPlValue());
    StsRegisterGather();
    StsRegisterDelete();
    StsRegisterLocks();
    StsRegisterExtensions();
    SpaceRegister();
}

} // namespace engine
