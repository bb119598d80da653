#include "engine/storage/Catalog.h"

#include "engine/sql/Lexer.h"
#include "engine/storage/CatalogBulkLoad.h"
#include "engine/storage/CodeCatalog.h"
#include "engine/storage/IndexGuards.h"
#include "engine/storage/JobCatalog.h"
#include "engine/storage/MViewCatalog.h"
#include "engine/storage/PartitionCatalog.h"
#include "engine/storage/QueueCatalog.h"
#include "engine/storage/SchemaKindsCatalog.h"
#include "engine/storage/SchedulerCatalog.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/storage/SecurityCatalog.h"
#include "engine/storage/StorageCatalog.h"

#include <QDateTime>
#include <QHash>

#include <map>
#include <mutex>
#include <unordered_map>

#include <sqlite3.h>

namespace engine {

namespace {

// The catalogue tables. Names are lower case with a "brv_" prefix; objects of users get names
// derived from owner and name (NewSqliteName), checked against every existing SQLite name.
const char *const kCatalogSchemaSql = R"SQL(
CREATE TABLE brv_meta(key TEXT PRIMARY KEY, value);
CREATE TABLE brv_users(
  user_id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, password TEXT,
  account_status TEXT NOT NULL DEFAULT 'OPEN', lock_date TEXT, expiry_date TEXT,
  default_tablespace TEXT NOT NULL DEFAULT 'USERS', temporary_tablespace TEXT NOT NULL DEFAULT 'TEMP',
  profile TEXT NOT NULL DEFAULT 'DEFAULT', created TEXT NOT NULL, oracle_maintained TEXT NOT NULL DEFAULT 'N');
CREATE TABLE brv_roles(
  role_id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, password_required TEXT NOT NULL DEFAULT 'NO',
  oracle_maintained TEXT NOT NULL DEFAULT 'N');
CREATE TABLE brv_sys_privs(grantee TEXT NOT NULL, privilege TEXT NOT NULL, admin_option TEXT NOT NULL DEFAULT 'NO',
  PRIMARY KEY(grantee, privilege));
CREATE TABLE brv_role_privs(grantee TEXT NOT NULL, granted_role TEXT NOT NULL, admin_option TEXT NOT NULL DEFAULT 'NO',
  default_role TEXT NOT NULL DEFAULT 'YES', PRIMARY KEY(grantee, granted_role));
CREATE TABLE brv_tab_privs(grantee TEXT NOT NULL, obj_id INTEGER NOT NULL, privilege TEXT NOT NULL,
  grantor TEXT NOT NULL, grantable TEXT NOT NULL DEFAULT 'NO', hierarchy TEXT NOT NULL DEFAULT 'NO',
  column_name TEXT, PRIMARY KEY(grantee, obj_id, privilege, column_name));
CREATE TABLE brv_objects(
  obj_id INTEGER PRIMARY KEY, owner TEXT NOT NULL, object_name TEXT NOT NULL, subobject_name TEXT,
  object_type TEXT NOT NULL, data_object_id INTEGER, created TEXT NOT NULL, last_ddl_time TEXT NOT NULL,
  timestamp TEXT NOT NULL, status TEXT NOT NULL DEFAULT 'VALID', temporary TEXT NOT NULL DEFAULT 'N',
  generated TEXT NOT NULL DEFAULT 'N', secondary TEXT NOT NULL DEFAULT 'N', sqlite_name TEXT);
CREATE INDEX brv_objects_name ON brv_objects(owner, object_name);
CREATE TABLE brv_tables(
  obj_id INTEGER PRIMARY KEY, tablespace_name TEXT, physical TEXT, iot_type TEXT,
  duration TEXT, dropped TEXT NOT NULL DEFAULT 'NO', read_only TEXT NOT NULL DEFAULT 'NO',
  row_movement TEXT NOT NULL DEFAULT 'DISABLED', pct_threshold INTEGER);
CREATE TABLE brv_columns(
  obj_id INTEGER NOT NULL, column_id INTEGER NOT NULL, column_name TEXT NOT NULL,
  data_type TEXT NOT NULL, data_length INTEGER, data_precision INTEGER, data_scale INTEGER,
  char_length INTEGER, char_used TEXT, nullable TEXT NOT NULL DEFAULT 'Y', data_default TEXT,
  identity_column TEXT NOT NULL DEFAULT 'NO', identity_generation TEXT, identity_seq INTEGER,
  hidden_column TEXT NOT NULL DEFAULT 'NO', virtual_column TEXT NOT NULL DEFAULT 'NO',
  unused TEXT NOT NULL DEFAULT 'NO', sqlite_name TEXT NOT NULL, ora_type TEXT, sqlite_expression TEXT,
  invisible TEXT NOT NULL DEFAULT 'NO', visible_order INTEGER,
  PRIMARY KEY(obj_id, column_name));
CREATE TABLE brv_constraints(
  con_id INTEGER PRIMARY KEY, owner TEXT NOT NULL, constraint_name TEXT NOT NULL,
  constraint_type TEXT NOT NULL, obj_id INTEGER NOT NULL, search_condition TEXT, sqlite_condition TEXT,
  not_null_column TEXT, r_con_id INTEGER, delete_rule TEXT, status TEXT NOT NULL DEFAULT 'ENABLED',
  "deferrable" TEXT NOT NULL DEFAULT 'NOT DEFERRABLE', "deferred" TEXT NOT NULL DEFAULT 'IMMEDIATE',
  validated TEXT NOT NULL DEFAULT 'VALIDATED', generated TEXT NOT NULL DEFAULT 'USER NAME',
  index_obj_id INTEGER, last_change TEXT NOT NULL, rely TEXT, index_tablespace TEXT,
  index_status TEXT NOT NULL DEFAULT 'VALID', UNIQUE(owner, constraint_name));
CREATE TABLE brv_cons_columns(con_id INTEGER NOT NULL, column_name TEXT NOT NULL, position INTEGER,
  PRIMARY KEY(con_id, column_name));
CREATE TABLE brv_indexes(
  obj_id INTEGER PRIMARY KEY, table_obj_id INTEGER NOT NULL, uniqueness TEXT NOT NULL DEFAULT 'NONUNIQUE',
  index_type TEXT NOT NULL DEFAULT 'NORMAL', physical TEXT, con_id INTEGER, tablespace_name TEXT,
  status TEXT NOT NULL DEFAULT 'VALID', compress_prefix INTEGER);
CREATE TABLE brv_ind_columns(obj_id INTEGER NOT NULL, column_position INTEGER NOT NULL,
  column_name TEXT, column_expression TEXT, descend TEXT NOT NULL DEFAULT 'ASC',
  PRIMARY KEY(obj_id, column_position));
CREATE TABLE brv_views(obj_id INTEGER PRIMARY KEY, text TEXT NOT NULL, sqlite_text TEXT,
  column_list TEXT, read_only TEXT NOT NULL DEFAULT 'N');
CREATE TABLE brv_sequences(obj_id INTEGER PRIMARY KEY, min_value TEXT NOT NULL, max_value TEXT NOT NULL,
  increment_by INTEGER NOT NULL, cycle_flag TEXT NOT NULL, order_flag TEXT NOT NULL,
  cache_size INTEGER NOT NULL, last_number INTEGER NOT NULL, start_with TEXT);
CREATE TABLE brv_synonyms(obj_id INTEGER PRIMARY KEY, table_owner TEXT, table_name TEXT NOT NULL, db_link TEXT);
CREATE TABLE brv_comments(obj_id INTEGER NOT NULL, column_name TEXT NOT NULL DEFAULT '', comments TEXT,
  PRIMARY KEY(obj_id, column_name));
CREATE TABLE brv_recyclebin(obj_id INTEGER PRIMARY KEY, owner TEXT NOT NULL, object_name TEXT NOT NULL,
  original_name TEXT NOT NULL, operation TEXT NOT NULL, type TEXT NOT NULL, ts_name TEXT,
  createtime TEXT, droptime TEXT, can_undrop TEXT NOT NULL DEFAULT 'YES',
  can_purge TEXT NOT NULL DEFAULT 'YES', base_object INTEGER, purge_object INTEGER);
INSERT INTO brv_meta VALUES('next_object_id', 100000), ('next_constraint_no', 10000);
)SQL";

} // namespace

namespace {
// Nested-table and varray columns' storage clauses, the segments LOB columns' STORE AS names
// and places, object tables' types; database links,
// editions (ORA$BASE is always there), restore points and the statistics associations of
// ASSOCIATE STATISTICS. Made where missing when a file opens.
const char *const kUserTypeStorageSql = R"SQL(
CREATE TABLE IF NOT EXISTS brv_nested_tables(
  obj_id INTEGER NOT NULL, column_name TEXT NOT NULL, storage_table TEXT, return_type TEXT NOT NULL DEFAULT 'VALUE',
  PRIMARY KEY(obj_id, column_name));
CREATE TABLE IF NOT EXISTS brv_lob_storage(
  obj_id INTEGER NOT NULL, column_name TEXT NOT NULL, segment_name TEXT, tablespace_name TEXT, securefile TEXT,
  PRIMARY KEY(obj_id, column_name));
CREATE TABLE IF NOT EXISTS brv_object_tables(
  obj_id INTEGER PRIMARY KEY, type_owner TEXT NOT NULL, type_name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS brv_ref_columns(
  obj_id INTEGER NOT NULL, column_name TEXT NOT NULL, scope_owner TEXT, scope_table TEXT,
  with_rowid TEXT NOT NULL DEFAULT 'NO', PRIMARY KEY(obj_id, column_name));
CREATE TABLE IF NOT EXISTS brv_opbindings(
  obj_id INTEGER NOT NULL, binding_no INTEGER NOT NULL, function_name TEXT NOT NULL,
  return_schema TEXT, return_type TEXT NOT NULL, impl_schema TEXT, impl_type TEXT, property TEXT,
  PRIMARY KEY(obj_id, binding_no));
CREATE TABLE IF NOT EXISTS brv_oparguments(
  obj_id INTEGER NOT NULL, binding_no INTEGER NOT NULL, position INTEGER NOT NULL,
  argument_type TEXT NOT NULL, PRIMARY KEY(obj_id, binding_no, position));
CREATE TABLE IF NOT EXISTS brv_opancillary(
  obj_id INTEGER NOT NULL, binding_no INTEGER NOT NULL, primop_owner TEXT NOT NULL,
  primop_name TEXT NOT NULL, primop_bind_no INTEGER NOT NULL,
  PRIMARY KEY(obj_id, binding_no, primop_owner, primop_name, primop_bind_no));
CREATE TABLE IF NOT EXISTS brv_editions(
  edition_name TEXT PRIMARY KEY, parent_edition TEXT, usable TEXT NOT NULL DEFAULT 'YES');
INSERT OR IGNORE INTO brv_editions(edition_name, parent_edition) VALUES('ORA$BASE', NULL);
CREATE TABLE IF NOT EXISTS brv_edition_comments(edition_name TEXT PRIMARY KEY, comments TEXT);
CREATE TABLE IF NOT EXISTS brv_restore_points(
  name TEXT PRIMARY KEY, scn INTEGER NOT NULL, time TEXT NOT NULL, restore_point_time TEXT,
  guarantee TEXT NOT NULL DEFAULT 'NO', preserved TEXT NOT NULL DEFAULT 'NO', clean TEXT NOT NULL DEFAULT 'NO');
CREATE TABLE IF NOT EXISTS brv_associations(
  object_owner TEXT NOT NULL, object_name TEXT NOT NULL, column_name TEXT NOT NULL DEFAULT '',
  object_type TEXT NOT NULL, statstype_schema TEXT, statstype_name TEXT, def_selectivity TEXT,
  def_cpu_cost TEXT, def_io_cost TEXT, def_net_cost TEXT,
  PRIMARY KEY(object_owner, object_name, column_name, object_type));
CREATE TABLE IF NOT EXISTS brv_db_links(
  owner TEXT NOT NULL, db_link TEXT NOT NULL, username TEXT, password_hash TEXT, host TEXT,
  auth_username TEXT, auth_password_hash TEXT, shared TEXT NOT NULL DEFAULT 'NO',
  current_user_link TEXT NOT NULL DEFAULT 'NO', created TEXT NOT NULL, PRIMARY KEY(owner, db_link));
)SQL";
} // namespace

QString SerializeOraType(const TOraType &t)
{
    if (t.IsNamed()) {
        // a user-defined type: its owner and name follow (the dictionary's DATA_TYPE_OWNER)
        return QStringLiteral("%1,-1,0,-1,-1,-1,-1;%2;%3").arg(int(t.Code)).arg(t.NamedOwner(), t.NamedName());
    }
    return QStringLiteral("%1,%2,%3,%4,%5,%6,%7")
        .arg(int(t.Code))
        .arg(t.Length)
        .arg(t.CharSemantics ? 1 : 0)
        // a precision the declaration left out carries a "*" (NUMBER(*, s), INTEGER)
        .arg(QString::number(t.Precision) + (t.PrecisionUndeclared ? QStringLiteral("*") : QString()))
        .arg(t.Scale)
        .arg(t.FractionalPrecision)
        .arg(t.LeadingPrecision)
        + (t.Collation != 0 ? QStringLiteral(",%1").arg(t.Collation % 3) : QString())
        // the collation as written, which the dictionary shows
        + (t.Collation / 3 != 0 ? QLatin1Char(',') + CollationNameAt(t.Collation / 3) : QString());
}

TOraType DeserializeOraType(const QString &text)
{
    if (text.contains(QLatin1Char(';'))) {
        const QStringList named = text.split(QLatin1Char(';'));
        if (named.size() == 3) {
            return TOraType::Named(TOraTypeCode(named[0].section(QLatin1Char(','), 0, 0).toInt()), named[1], named[2]);
        }
    }
    const QStringList p = text.split(QLatin1Char(','));
    TOraType t;
    if (p.size() < 7 || p.size() > 9) {
        return t;
    }
    t.Collation = (p.size() >= 8 ? p[7].toInt() : 0) + (p.size() == 9 ? 3 * CollationNameIndex(p[8]) : 0);
    t.Code = TOraTypeCode(p[0].toInt());
    t.Length = p[1].toInt();
    t.CharSemantics = p[2] == QLatin1String("1");
    t.PrecisionUndeclared = p[3].endsWith(QLatin1Char('*'));
    t.Precision = (t.PrecisionUndeclared ? p[3].chopped(1) : p[3]).toInt();
    t.Scale = p[4].toInt();
    t.FractionalPrecision = p[5].toInt();
    t.LeadingPrecision = p[6].toInt();
    return t;
}

void TCatalog::CreateSchema()
{
    SqlExec(FDb, QString::fromUtf8(kCatalogSchemaSql));
    SqlExec(FDb, QString::fromLatin1(kUserTypeStorageSql));
    CreateStorageCatalog(FDb);
    PlsqlCreateCatalog(FDb);
    CreatePartitionCatalog(FDb);
    CreateMViewCatalog(FDb);
    CreateSecurityCatalog(FDb);
    CreateSchemaKindsCatalog(FDb);
    CreateQueueCatalog(FDb);
    CreateSchedulerCatalog(FDb);
    CreateJobCatalog(FDb);
}

QString TCatalog::Now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

long long TCatalog::NewObjectId()
{
    TSqlStmt stmt(FDb, QStringLiteral("UPDATE brv_meta SET value = value + 1 WHERE key = 'next_object_id' "
                                      "RETURNING value - 1"));
    stmt.Step();
    const long long id = stmt.Int(0);
    stmt.Reset();
    return id;
}

QString TCatalog::NewConstraintName()
{
    TSqlStmt stmt(FDb, QStringLiteral("UPDATE brv_meta SET value = value + 1 WHERE key = 'next_constraint_no' "
                                      "RETURNING value - 1"));
    stmt.Step();
    const long long no = stmt.Int(0);
    stmt.Reset();
    return QStringLiteral("SYS_C%1").arg(no, 6, 10, QLatin1Char('0'));
}

void TCatalog::CreateUser(const QString &name, const QString &passwordHash, bool locked)
{
    TSqlStmt stmt(FDb, QStringLiteral("INSERT INTO brv_users(user_id, name, password, account_status, "
                                      "lock_date, created) VALUES((SELECT coalesce(max(user_id), -1) + 1 "
                                      "FROM brv_users), ?, ?, ?, ?, ?)"));
    const QString now = Now();
    stmt.Bind(1, name).Bind(2, passwordHash).Bind(3, locked ? QStringLiteral("LOCKED") : QStringLiteral("OPEN"));
    if (locked) {
        stmt.Bind(4, now);
    } else {
        stmt.BindNull(4);
    }
    stmt.Bind(5, now);
    stmt.Run();
}

void TCatalog::CreateRole(const QString &name)
{
    TSqlStmt stmt(FDb, QStringLiteral("INSERT INTO brv_roles(name) VALUES(?)"));
    stmt.Bind(1, name).Run();
}

bool TCatalog::UserExists(const QString &name) const
{
    return SqlScalar(FDb, QStringLiteral("SELECT 1 FROM brv_users WHERE name = ?"), {name}).isValid();
}

bool TCatalog::RoleExists(const QString &name) const
{
    return SqlScalar(FDb, QStringLiteral("SELECT 1 FROM brv_roles WHERE name = ?"), {name}).isValid();
}

void TCatalog::GrantSystemPrivilege(const QString &grantee, const QString &privilege, bool admin)
{
    TSqlStmt stmt(FDb, QStringLiteral("INSERT INTO brv_sys_privs VALUES(?, ?, ?) ON CONFLICT DO UPDATE "
                                      "SET admin_option = max(admin_option, excluded.admin_option)"));
    stmt.Bind(1, grantee).Bind(2, privilege).Bind(3, admin ? "YES" : "NO").Run();
}

void TCatalog::GrantRole(const QString &grantee, const QString &role, bool admin)
{
    TSqlStmt stmt(FDb, QStringLiteral("INSERT INTO brv_role_privs(grantee, granted_role, admin_option) "
                                      "VALUES(?, ?, ?) ON CONFLICT DO UPDATE "
                                      "SET admin_option = max(admin_option, excluded.admin_option)"));
    stmt.Bind(1, grantee).Bind(2, role).Bind(3, admin ? "YES" : "NO").Run();
}

void TCatalog::GrantObjectPrivilege(const QString &grantee, long long objectId, const QString &privilege,
                                    const QString &grantor, bool grantable, const QString &column)
{
    const QVariant columnName = column.isEmpty() ? QVariant() : QVariant(column);
    TSqlStmt again(FDb, QStringLiteral("UPDATE brv_tab_privs SET grantable = CASE WHEN ?5 = 'YES' THEN 'YES' ELSE grantable END "
                                       "WHERE grantee = ?1 AND obj_id = ?2 AND privilege = ?3 AND column_name IS ?6 AND "
                                       "(grantor = ?4 OR column_name IS NOT NULL)"));
    if (again.Bind(1, grantee).Bind(2, objectId).Bind(3, privilege).Bind(4, grantor).Bind(5, grantable ? "YES" : "NO")
            .Bind(6, columnName).Run() > 0) {
        return;
    }
    TSqlStmt stmt(FDb, QStringLiteral("INSERT INTO brv_tab_privs(grantee, obj_id, privilege, grantor, grantable, column_name) "
                                      "VALUES(?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"));
    stmt.Bind(1, grantee).Bind(2, objectId).Bind(3, privilege).Bind(4, grantor)
        .Bind(5, grantable ? "YES" : "NO").Bind(6, columnName).Run();
}

namespace {
void BindColumnRow(TSqlStmt &col, long long id, int columnId, const TCatColumn &c, const QString &sqliteColumn)
{
    const TOraType &t = c.Type;
    const bool isChar = t.Code == TOraTypeCode::otVarchar2 || t.Code == TOraTypeCode::otChar
                        || t.Code == TOraTypeCode::otNVarchar2 || t.Code == TOraTypeCode::otNChar;
    const bool isNumber = t.Code == TOraTypeCode::otNumber || t.Code == TOraTypeCode::otFloat;
    col.Bind(1, id).Bind(2, columnId).Bind(3, c.Name).Bind(4, t.DataTypeName()).Bind(5, (long long)t.DataLength());
    col.Bind(6, isNumber && t.DictionaryPrecision() >= 0 ? QVariant(t.DictionaryPrecision()) : QVariant());
    col.Bind(7, t.Code == TOraTypeCode::otNumber && (t.Scale >= 0 || t.Precision >= 0)
                    ? QVariant(t.Scale >= 0 ? t.Scale : 0)
                    : QVariant());
    col.Bind(8, (long long)t.CharLength());
    col.Bind(9, isChar ? QVariant(t.CharSemantics ? "C" : "B") : QVariant());
    col.Bind(10, "Y");
    col.Bind(11, c.Default.isEmpty() ? QVariant() : QVariant(c.Default));
    col.Bind(12, c.Identity.isEmpty() ? "NO" : "YES");
    col.Bind(13, c.Identity.isEmpty() ? QVariant() : QVariant(c.Identity));
    col.Bind(14, c.IdentitySequence ? QVariant(c.IdentitySequence) : QVariant());
    col.Bind(15, sqliteColumn);
    col.Bind(16, SerializeOraType(t));
}

void MarkHiddenColumn(sqlite3 *db, long long id, const TCatColumn &c)
{
    if (c.Hidden) {
        TSqlStmt hide(db, QStringLiteral("UPDATE brv_columns SET hidden_column = 'YES' WHERE obj_id = ? AND column_name = ?"));
        hide.Bind(1, id).Bind(2, c.Name).Run();
    }
    if (c.Invisible) {
        TSqlStmt hide(db, QStringLiteral("UPDATE brv_columns SET invisible = 'YES' WHERE obj_id = ? AND column_name = ?"));
        hide.Bind(1, id).Bind(2, c.Name).Run();
    }
}

TObjectRef ReadObjectRef(const TSqlStmt &stmt)
{
    TObjectRef ref;
    ref.ObjectId = stmt.Int(0);
    ref.Owner = stmt.Text(1);
    ref.Name = stmt.Text(2);
    ref.Type = stmt.Text(3);
    ref.SqliteName = stmt.Text(4);
    return ref;
}
} // namespace

std::optional<TObjectRef> TCatalog::FindObject(const QString &owner, const QString &name) const
{
    // Indexes, constraints' indexes and triggers live in their own namespaces; a name lookup
    // for a statement finds tables, views, sequences, synonyms and code.
    TSqlStmt stmt(FDb, QStringLiteral("SELECT obj_id, owner, object_name, object_type, sqlite_name FROM brv_objects "
                                      "WHERE owner = ? AND object_name = ? AND subobject_name IS NULL AND "
                                      "object_type NOT IN ('INDEX', 'TRIGGER', 'PACKAGE BODY', 'TYPE BODY') "
                                      "ORDER BY obj_id LIMIT 1"));
    stmt.Bind(1, owner).Bind(2, name);
    if (stmt.Step()) {
        return ReadObjectRef(stmt);
    }
    return std::nullopt;
}

std::optional<TObjectRef> TCatalog::FindObject(long long objectId) const
{
    TSqlStmt stmt(FDb, QStringLiteral("SELECT obj_id, owner, object_name, object_type, sqlite_name FROM brv_objects "
                                      "WHERE obj_id = ?"));
    stmt.Bind(1, objectId);
    if (stmt.Step()) {
        return ReadObjectRef(stmt);
    }
    return std::nullopt;
}

long long TCatalog::AddObject(const QString &owner, const QString &name, const QString &type,
                              const QString &sqliteName, bool generated)
{
    const long long id = NewObjectId();
    const QString now = Now();
    TSqlStmt stmt(FDb, QStringLiteral("INSERT INTO brv_objects(obj_id, owner, object_name, object_type, data_object_id, "
                                      "created, last_ddl_time, timestamp, generated, sqlite_name) "
                                      "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const bool hasData = type == QLatin1String("TABLE") || type == QLatin1String("INDEX");
    stmt.Bind(1, id).Bind(2, owner).Bind(3, name).Bind(4, type);
    if (hasData) {
        stmt.Bind(5, id);
    } else {
        stmt.BindNull(5);
    }
    stmt.Bind(6, now).Bind(7, now).Bind(8, now).Bind(9, generated ? "Y" : "N");
    if (sqliteName.isEmpty()) {
        stmt.BindNull(10);
    } else {
        stmt.Bind(10, sqliteName);
    }
    stmt.Run();
    return id;
}

QString TCatalog::NewSqliteName(const QString &owner, const QString &name) const
{
    QString base = owner + QLatin1Char('$') + name;
    // The engine's own objects are named brv_ and sqlite_ is SQLite's: a user whose name begins
    // so gets a marked name (every candidate would begin so too).
    if (base.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) || base.startsWith(QLatin1String("brv_"), Qt::CaseInsensitive)) {
        base.prepend(QLatin1String("u$"));
    }
    // Tables and views (SQLite compares names without case), then indexes, found through
    // SQLite's own name tables: a read of sqlite_schema would go through every object of the
    // database for each new name. SQLite triggers all have the engine's brv_ names.
    TSqlStmt relation(FDb, QStringLiteral("SELECT 1 FROM pragma_table_info(?1, 'main')"));
    TSqlStmt index(FDb, QStringLiteral("SELECT 1 FROM pragma_index_info(?1, 'main')"));
    // SYS views of new databases have their SQLite names in the catalogue only (sessions make
    // the views when they are used): those names are taken as well.
    TSqlStmt system;
    if (base.startsWith(QLatin1String("SYS$"), Qt::CaseInsensitive)) {
        system = TSqlStmt(FDb, QStringLiteral("SELECT 1 FROM brv_objects WHERE owner = 'SYS' AND sqlite_name = ?1 COLLATE NOCASE"));
    }
    QString candidate = base;
    for (int n = 2;; ++n) {
        bool taken = false;
        if (system) {
            system.Bind(1, candidate);
            taken = system.Step();
            system.Reset();
        }
        if (!taken) {
            relation.Bind(1, candidate);
            try {
                taken = relation.Step();
            } catch (const EEngineError &) {
                taken = true; // a view that no longer compiles still holds its name
            }
            relation.Reset();
        }
        if (!taken) {
            index.Bind(1, candidate);
            taken = index.Step();
            index.Reset();
        }
        if (!taken) {
            return candidate;
        }
        candidate = base + QLatin1Char('$') + QString::number(n);
    }
}

long long TCatalog::CreateTable(const QString &owner, const QString &name, const std::vector<TCatColumn> &columns,
                                const std::vector<TCatConstraint> &constraints, const QString &physical)
{
    const QString sqliteName = NewSqliteName(owner, name);
    const long long id = AddObject(owner, name, QStringLiteral("TABLE"), sqliteName);
    // the owner's default tablespace when the statement names none (SYSTEM for SYS and SYSTEM)
    TSqlStmt tab(FDb, QStringLiteral("INSERT INTO brv_tables(obj_id, tablespace_name, physical) VALUES(?1, CASE WHEN ?3 IN "
                                     "('SYS', 'SYSTEM') THEN 'SYSTEM' ELSE coalesce((SELECT default_tablespace FROM brv_users "
                                     "WHERE name = ?3), 'USERS') END, ?2)"));
    tab.Bind(1, id).Bind(2, physical).Bind(3, owner).Run();

    TSqlStmt col(FDb, QStringLiteral("INSERT INTO brv_columns(obj_id, column_id, column_name, data_type, data_length, "
                                     "data_precision, data_scale, char_length, char_used, nullable, data_default, "
                                     "identity_column, identity_generation, identity_seq, sqlite_name, ora_type) "
                                     "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QStringList usedSqliteColumns;
    int columnId = 0;
    for (const TCatColumn &c : columns) {
        ++columnId;
        // SQLite compares column names without case; Oracle's "a" and A are two columns.
        QString sqliteColumn = c.Name;
        for (int n = 2; usedSqliteColumns.contains(sqliteColumn, Qt::CaseInsensitive)
                        || sqliteColumn.compare(QLatin1String(kRowidColumn), Qt::CaseInsensitive) == 0;
             ++n) {
            sqliteColumn = c.Name + QLatin1Char('$') + QString::number(n);
        }
        usedSqliteColumns << sqliteColumn;
        BindColumnRow(col, id, columnId, c, sqliteColumn);
        col.Run();
        MarkHiddenColumn(FDb, id, c);
        if (c.Virtual) {
            SetVirtualExpression(id, c.Name, c.SqliteExpression);
        }
        if (!c.Nullable || !c.Identity.isEmpty()) {
            TCatConstraint nn;
            nn.Name = c.NotNullName;
            nn.Type = QStringLiteral("C");
            nn.Columns = {c.Name};
            nn.Condition = SqlIdent(c.Name) + QStringLiteral(" IS NOT NULL");
            TSqlStmt con(FDb, QStringLiteral("INSERT INTO brv_constraints(owner, constraint_name, constraint_type, obj_id, "
                                             "search_condition, not_null_column, generated, last_change) "
                                             "VALUES(?, ?, 'C', ?, ?, ?, ?, ?)"));
            const QString conName = nn.Name.isEmpty() ? NewConstraintName() : nn.Name;
            con.Bind(1, owner).Bind(2, conName).Bind(3, id).Bind(4, nn.Condition).Bind(5, c.Name)
                .Bind(6, nn.Name.isEmpty() ? "GENERATED NAME" : "USER NAME").Bind(7, Now());
            con.Run();
            const long long conId = sqlite3_last_insert_rowid(FDb);
            TSqlStmt cc(FDb, QStringLiteral("INSERT INTO brv_cons_columns VALUES(?, ?, 1)"));
            cc.Bind(1, conId).Bind(2, c.Name).Run();
            TSqlStmt upd(FDb, QStringLiteral("UPDATE brv_columns SET nullable = 'N' WHERE obj_id = ? AND column_name = ?"));
            upd.Bind(1, id).Bind(2, c.Name).Run();
        }
    }

    for (const TCatConstraint &c : constraints) {
        AddConstraint(id, c);
    }

    CreatePhysicalTable(id, sqliteName, QStringLiteral("*"));
    CreateConstraintObjects(id);
    return id;
}

void TCatalog::AddConstraint(long long id, const TCatConstraint &c)
{
    const auto table = FindObject(id);
    const QString owner = table->Owner;
    const QString name = table->Name;
    const QString sqliteName = table->SqliteName;
        const QString conName = c.Name.isEmpty() ? NewConstraintName() : c.Name;
        if (SqlScalar(FDb, QStringLiteral("SELECT 1 FROM brv_constraints WHERE owner = ? AND constraint_name = ?"),
                      {owner, conName}).isValid()) {
            throw EEngineError(2264, QStringLiteral("name already used by an existing constraint"));
        }
        long long refConId = 0;
        if (c.Type == QLatin1String("R")) {
            const QString refOwner = c.RefOwner.isEmpty() ? owner : c.RefOwner;
            const auto parent = refOwner == owner && c.RefTable == name ? std::optional<TObjectRef>(TObjectRef{id, owner, name, QStringLiteral("TABLE"), sqliteName})
                                                                         : FindObject(refOwner, c.RefTable);
            if (!parent || parent->Type != QLatin1String("TABLE")) {
                throw EEngineError(942, QStringLiteral("table or view does not exist"));
            }
            QStringList refColumns = c.RefColumns;
            TSqlStmt find(FDb, QStringLiteral("SELECT con_id, (SELECT group_concat(column_name, ',') FROM "
                                              "(SELECT column_name FROM brv_cons_columns cc WHERE cc.con_id = c.con_id "
                                              "ORDER BY position)) FROM brv_constraints c WHERE obj_id = ? "
                                              "AND +constraint_type IN ('P', 'U') ORDER BY constraint_type"));
            find.Bind(1, parent->ObjectId);
            while (find.Step()) {
                const QStringList cols = find.Text(1).split(QLatin1Char(','));
                // Without a column list the key is the parent's primary key (listed first).
                if (refColumns.isEmpty() ? true : cols == refColumns) {
                    refConId = find.Int(0);
                    break;
                }
            }
            find.Reset();
            if (refConId == 0) {
                throw EEngineError(2270, QStringLiteral("no matching unique or primary key for this column-list"));
            }
        }
        TSqlStmt con(FDb, QStringLiteral("INSERT INTO brv_constraints(owner, constraint_name, constraint_type, obj_id, "
                                         "search_condition, sqlite_condition, r_con_id, delete_rule, status, \"deferrable\", "
                                         "\"deferred\", validated, generated, last_change, rely) "
                                         "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        con.Bind(1, owner).Bind(2, conName).Bind(3, c.Type).Bind(4, id);
        con.Bind(5, c.Condition.isEmpty() ? QVariant() : QVariant(c.Condition));
        con.Bind(6, c.SqliteCondition.isEmpty() ? QVariant() : QVariant(c.SqliteCondition));
        con.Bind(7, refConId ? QVariant(refConId) : QVariant());
        con.Bind(8, c.Type == QLatin1String("R") ? QVariant(c.DeleteRule) : QVariant());
        con.Bind(9, c.Enabled ? "ENABLED" : "DISABLED");
        con.Bind(10, c.Deferrable ? "DEFERRABLE" : "NOT DEFERRABLE");
        con.Bind(11, c.InitiallyDeferred ? "DEFERRED" : "IMMEDIATE");
        con.Bind(12, c.Validated ? "VALIDATED" : "NOT VALIDATED");
        con.Bind(13, c.Name.isEmpty() ? "GENERATED NAME" : "USER NAME");
        con.Bind(14, Now());
        con.Bind(15, c.Rely ? QVariant(QStringLiteral("RELY")) : QVariant());
        con.Run();
        const long long conId = sqlite3_last_insert_rowid(FDb);
        TSqlStmt cc(FDb, QStringLiteral("INSERT INTO brv_cons_columns VALUES(?, ?, ?)"));
        int pos = 0;
        // A check constraint of the table lists the columns its condition names, as Oracle's
        // CONS_COLUMNS views do.
        const QStringList columns = c.Columns.isEmpty() && c.Type == QLatin1String("C") && !c.Condition.isEmpty()
                                        ? CheckConditionColumns(id, c.Condition)
                                        : c.Columns;
        for (const QString &column : columns) {
            cc.Bind(1, conId).Bind(2, column).Bind(3, ++pos).Run();
        }
        if (c.Type == QLatin1String("P") && c.Enabled) {
            // An enabled primary key makes its columns NOT NULL.
            for (const QString &column : c.Columns) {
                TSqlStmt upd(FDb, QStringLiteral("UPDATE brv_columns SET nullable = 'N' WHERE obj_id = ? AND column_name = ?"));
                upd.Bind(1, id).Bind(2, column).Run();
            }
        }
    }

QStringList TCatalog::CheckConditionColumns(long long tableId, const QString &condition)
{
    QStringList tableColumns;
    TSqlStmt cols(FDb, QStringLiteral("SELECT column_name FROM brv_columns WHERE obj_id = ? ORDER BY column_id"));
    cols.Bind(1, tableId);
    while (cols.Step()) {
        tableColumns << cols.Text(0);
    }
    QStringList named;
    const TLexResult lexed = LexSql(condition);
    const std::vector<TToken> &tokens = lexed.Tokens;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const TToken &t = tokens[i];
        if (!t.IsIdent() || (i + 1 < tokens.size() && tokens[i + 1].IsOp("("))) {
            continue; // a function's name is no column
        }
        if (tableColumns.contains(t.Text) && !named.contains(t.Text)) {
            named << t.Text;
        }
    }
    return named;
}

void TCatalog::SetVirtualExpression(long long tableId, const QString &column, const QString &sqliteExpression)
{
    TSqlStmt upd(FDb, QStringLiteral("UPDATE brv_columns SET virtual_column = 'YES', sqlite_expression = ? "
                                     "WHERE obj_id = ? AND column_name = ?"));
    upd.Bind(1, sqliteExpression).Bind(2, tableId).Bind(3, column).Run();
}

void TCatalog::SetColumnVisible(long long tableId, const QString &column, bool visible)
{
    // A column made visible again comes after every other column, as a column added last would.
    TSqlStmt upd(FDb, visible ? QStringLiteral("UPDATE brv_columns SET invisible = 'NO', visible_order = (SELECT "
                                               "max(coalesce(x.visible_order, x.column_id)) + 1 FROM brv_columns x "
                                               "WHERE x.obj_id = ?1) WHERE obj_id = ?1 AND column_name = ?2 AND invisible = 'YES'")
                              : QStringLiteral("UPDATE brv_columns SET invisible = 'YES' WHERE obj_id = ?1 AND column_name = ?2"));
    upd.Bind(1, tableId).Bind(2, column).Run();
}

TCatColumn TCatalog::ArchiveStateColumn()
{
    TCatColumn c;
    c.Name = QLatin1String(kArchiveStateColumn);
    c.Type = TOraType::Varchar2(4000);
    c.Default = QStringLiteral("0");
    c.Hidden = true;
    return c;
}

void TCatalog::AddHiddenColumn(long long tableId, const TCatColumn &c)
{
    TSqlStmt col(FDb, QStringLiteral("INSERT INTO brv_columns(obj_id, column_id, column_name, data_type, data_length, "
                                     "data_precision, data_scale, char_length, char_used, nullable, data_default, "
                                     "identity_column, identity_generation, identity_seq, sqlite_name, ora_type) "
                                     "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const int columnId =
        SqlScalar(FDb, QStringLiteral("SELECT coalesce(max(column_id), 0) + 1 FROM brv_columns WHERE obj_id = ?"), {tableId}).toInt();
    BindColumnRow(col, tableId, columnId, c, c.Name);
    col.Run();
    MarkHiddenColumn(FDb, tableId, c);
}

bool TCatalog::HasRowArchival(long long tableId) const
{
    return SqlScalar(FDb, QStringLiteral("SELECT 1 FROM brv_columns WHERE obj_id = ? AND column_name = ? AND hidden_column = 'YES'"),
                     {tableId, QLatin1String(kArchiveStateColumn)})
        .isValid();
}

void TCatalog::PlaceAddedColumn(long long tableId, const QString &column)
{
    // Once a column was made visible again, its order key may pass the column ids: a column
    // added afterwards still comes last.
    TSqlStmt upd(FDb, QStringLiteral("UPDATE brv_columns SET visible_order = (SELECT max(coalesce(x.visible_order, x.column_id)) + 1 "
                                     "FROM brv_columns x WHERE x.obj_id = ?1 AND x.column_name <> ?2) WHERE obj_id = ?1 AND "
                                     "column_name = ?2 AND EXISTS (SELECT 1 FROM brv_columns y WHERE y.obj_id = ?1 AND "
                                     "y.visible_order IS NOT NULL)"));
    upd.Bind(1, tableId).Bind(2, column).Run();
}

void TCatalog::DropConstraintObjectsOf(long long tableId)
{
    DropConstraintObjects(tableId);
}

void TCatalog::AddMissingColumns()
{
    // Columns later versions added to the catalogue, with the values older files imply.
    struct TAdded {
        const char *Table, *Column, *Definition;
    };
    static const TAdded added[] = {
        {"brv_tables", "read_only", "TEXT NOT NULL DEFAULT 'NO'"},
        {"brv_tables", "row_movement", "TEXT NOT NULL DEFAULT 'DISABLED'"},
        {"brv_columns", "sqlite_expression", "TEXT"},
        {"brv_columns", "invisible", "TEXT NOT NULL DEFAULT 'NO'"},
        {"brv_columns", "visible_order", "INTEGER"},
        {"brv_constraints", "rely", "TEXT"},
        {"brv_constraints", "index_tablespace", "TEXT"},
        {"brv_constraints", "index_status", "TEXT NOT NULL DEFAULT 'VALID'"},
        {"brv_indexes", "tablespace_name", "TEXT"},
        {"brv_indexes", "status", "TEXT NOT NULL DEFAULT 'VALID'"},
        {"brv_indexes", "compress_prefix", "INTEGER"},
        {"brv_tables", "pct_threshold", "INTEGER"},
        {"brv_triggers", "description", "TEXT"},
        {"brv_sequences", "start_with", "TEXT"},
        {"brv_seg_storage", "degree", "TEXT"},
        {"brv_seg_storage", "instances", "TEXT"},
    };
    SqlExec(FDb, QString::fromLatin1(kUserTypeStorageSql));
    CreateMViewCatalog(FDb);
    CreateSecurityCatalog(FDb);
    CreateSchemaKindsCatalog(FDb);
    CreateQueueCatalog(FDb);
    CreateSchedulerCatalog(FDb);
    CreateJobCatalog(FDb);
    CreateStorageCatalog(FDb);
    for (const TAdded &a : added) {
        if (!SqlScalar(FDb, QStringLiteral("SELECT 1 FROM pragma_table_info('%1') WHERE name = '%2'")
                                .arg(QLatin1String(a.Table), QLatin1String(a.Column)))
                 .isValid()) {
            SqlExec(FDb, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                             .arg(QLatin1String(a.Table), QLatin1String(a.Column), QLatin1String(a.Definition)));
        }
    }
}

void TCatalog::SetReadOnly(long long tableId, bool readOnly)
{
    TSqlStmt upd(FDb, QStringLiteral("UPDATE brv_tables SET read_only = ? WHERE obj_id = ?"));
    upd.Bind(1, readOnly ? "YES" : "NO").Bind(2, tableId).Run();
    DropReadOnlyGuards(tableId);
    CreateReadOnlyGuards(tableId);
}

bool TCatalog::IsReadOnly(long long tableId) const
{
    return SqlScalar(FDb, QStringLiteral("SELECT 1 FROM brv_tables WHERE obj_id = ? AND read_only = 'YES'"), {tableId}).isValid();
}

void TCatalog::DropReadOnlyGuards(long long tableId)
{
    for (const char *suffix : {"i", "u", "d"}) {
        SqlExec(FDb, QStringLiteral("DROP TRIGGER IF EXISTS brv_ro_%1_%2").arg(tableId).arg(QLatin1String(suffix)));
    }
}

// A read-only table refuses every row change with ORA-12081.
void TCatalog::CreateReadOnlyGuards(long long tableId)
{
    if (!IsReadOnly(tableId)) {
        return;
    }
    const auto table = FindObject(tableId);
    const QString raise =
        SqlText(QStringLiteral("ORA-12081: update operation not allowed on table \"%1\".\"%2\"").arg(table->Owner, table->Name));
    for (const char *event : {"INSERT", "UPDATE", "DELETE"}) {
        SqlExec(FDb, QStringLiteral("CREATE TRIGGER brv_ro_%1_%2 BEFORE %3 ON %4 BEGIN SELECT RAISE(ABORT, %5); END")
                         .arg(tableId)
                         .arg(QChar(QLatin1Char(event[0])).toLower())
                         .arg(QLatin1String(event), SqlIdent(table->SqliteName), raise));
    }
}

std::vector<TCatColumn> TCatalog::TableColumns(long long objectId) const
{
    std::vector<TCatColumn> result;
    TSqlStmt stmt(FDb, QStringLiteral("SELECT column_name, ora_type, nullable, data_default, identity_generation, "
                                      "identity_seq, sqlite_name, virtual_column, sqlite_expression, hidden_column, invisible, "
                                      "coalesce(visible_order, column_id) FROM brv_columns "
                                      "WHERE obj_id = ? AND unused = 'NO' ORDER BY column_id"));
    stmt.Bind(1, objectId);
    while (stmt.Step()) {
        TCatColumn c;
        c.Name = stmt.Text(0);
        c.Type = DeserializeOraType(stmt.Text(1));
        c.Nullable = stmt.Text(2) != QLatin1String("N");
        c.Default = stmt.Text(3);
        c.Identity = stmt.Text(4);
        c.IdentitySequence = stmt.Int(5);
        c.SqliteName = stmt.Text(6);
        c.Virtual = stmt.Text(7) == QLatin1String("YES");
        c.SqliteExpression = stmt.Text(8);
        c.Hidden = stmt.Text(9) == QLatin1String("YES");
        c.Invisible = stmt.Text(10) == QLatin1String("YES");
        c.VisibleOrder = stmt.Int(11);
        result.push_back(c);
    }
    return result;
}

QString TCatalog::QualifyingKeyColumn(long long objectId) const
{
    TSqlStmt stmt(FDb, QStringLiteral("SELECT c.sqlite_name, c.ora_type FROM brv_constraints k JOIN brv_cons_columns kc "
                                      "USING(con_id) JOIN brv_columns c ON c.obj_id = k.obj_id AND "
                                      "c.column_name = kc.column_name WHERE k.obj_id = ? AND k.constraint_type = 'P' AND "
                                      "k.status = 'ENABLED' AND k.\"deferrable\" = 'NOT DEFERRABLE' AND c.unused = 'NO' AND "
                                      "c.virtual_column = 'NO' AND "
                                      "(SELECT count(*) FROM brv_cons_columns x WHERE x.con_id = k.con_id) = 1"));
    stmt.Bind(1, objectId);
    if (!stmt.Step()) {
        return {};
    }
    // Whole numbers of at most 18 digits are exactly SQLite's 64-bit integers.
    const TOraType type = DeserializeOraType(stmt.Text(1));
    const bool whole = type.Code == TOraTypeCode::otNumber && type.Precision >= 1 && type.Precision <= 18 &&
                       (type.Scale == 0 || type.Scale == -1);
    return whole ? stmt.Text(0) : QString();
}

QString TCatalog::KeyRowidColumn(const QString &sqliteTable) const
{
    TSqlStmt stmt(FDb, QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk = 1"));
    stmt.Bind(1, sqliteTable);
    if (!stmt.Step() || stmt.Text(0) == QLatin1String(kRowidColumn)) {
        return {};
    }
    return stmt.Text(0);
}

bool TCatalog::KeyRowidOutdated(long long objectId) const
{
    const auto table = FindObject(objectId);
    if (!table) {
        return false;
    }
    const QString key = KeyRowidColumn(table->SqliteName);
    return !key.isEmpty() && QualifyingKeyColumn(objectId) != key;
}

QString TCatalog::CreatePhysicalTable(long long objectId, const QString &sqliteName, const QString &keyRowid)
{
    QString key;
    if (!keyRowid.isEmpty()) {
        key = QualifyingKeyColumn(objectId);
        if (keyRowid != QLatin1String("*") && key != keyRowid) {
            key.clear();
        }
    }
    QStringList parts;
    if (key.isEmpty()) {
        parts << SqlIdent(QLatin1String(kRowidColumn)) + QStringLiteral(" INTEGER PRIMARY KEY");
    }
    {
        // Columns carry no declared type: values are stored exactly as the engine encodes them.
        // The key that is the row id is declared INTEGER PRIMARY KEY, SQLite's alias of it.
        TSqlStmt stmt(FDb, QStringLiteral("SELECT c.sqlite_name, EXISTS(SELECT 1 FROM brv_constraints k WHERE "
                                          "k.obj_id = c.obj_id AND k.not_null_column = c.column_name AND "
                                          "k.status = 'ENABLED' AND k.\"deferrable\" = 'NOT DEFERRABLE' AND k.validated = 'VALIDATED') OR "
                                          "EXISTS(SELECT 1 FROM brv_constraints k JOIN "
                                          "brv_cons_columns kc USING(con_id) WHERE k.obj_id = c.obj_id AND "
                                          "k.constraint_type = 'P' AND k.status = 'ENABLED' AND "
                                          "kc.column_name = c.column_name), c.virtual_column, c.sqlite_expression "
                                          "FROM brv_columns c WHERE c.obj_id = ? ORDER BY c.column_id"));
        stmt.Bind(1, objectId);
        while (stmt.Step()) {
            const QString column = stmt.Text(0);
            // A virtual column is computed by SQLite from the other columns of the row whenever
            // it is read; it stores nothing.
            const QString generated = stmt.Text(2) == QLatin1String("YES")
                                          ? QStringLiteral(" GENERATED ALWAYS AS (%1) VIRTUAL").arg(stmt.Text(3))
                                          : QString();
            parts << SqlIdent(column) + (column == key ? QStringLiteral(" INTEGER PRIMARY KEY") : QString()) + generated
                         + (stmt.Int(1) ? QStringLiteral(" NOT NULL") : QString());
        }
    }
    {
        // A deferrable NOT NULL is a check of the column, so that it can stand aside; so is one
        // enabled with NOVALIDATE, so that the rows it was not tested against can stay.
        TSqlStmt stmt(FDb, QStringLiteral("SELECT k.constraint_name, CASE WHEN k.not_null_column IS NULL THEN k.sqlite_condition "
                                          "ELSE '\"' || replace(c.sqlite_name, '\"', '\"\"') || '\" IS NOT NULL' END, k.con_id, "
                                          "k.\"deferrable\" FROM brv_constraints k LEFT JOIN brv_columns c ON c.obj_id = k.obj_id AND "
                                          "c.column_name = k.not_null_column WHERE k.obj_id = ? AND k.constraint_type = 'C' AND "
                                          "k.status = 'ENABLED' AND ((k.not_null_column IS NULL AND k.sqlite_condition IS NOT NULL) "
                                          "OR (k.not_null_column IS NOT NULL AND (k.\"deferrable\" = 'DEFERRABLE' OR k.validated = 'NOT VALIDATED'))) "
                                          "ORDER BY k.con_id"));
        stmt.Bind(1, objectId);
        while (stmt.Step()) {
            // A deferrable check holds unless the session defers it (SET CONSTRAINTS); a deferred
            // one is checked at COMMIT.
            const QString condition = stmt.Text(3) == QLatin1String("DEFERRABLE")
                                          ? QStringLiteral("brv_deferred(%1) OR (%2)").arg(stmt.Int(2)).arg(stmt.Text(1))
                                          : stmt.Text(1);
            parts << QStringLiteral("CONSTRAINT %1 CHECK (%2)").arg(SqlIdent(stmt.Text(0)), condition);
        }
    }
    SqlExec(FDb, QStringLiteral("CREATE TABLE %1(%2)").arg(SqlIdent(sqliteName), parts.join(QStringLiteral(", "))));
    return key;
}

namespace {

QStringList ConstraintSqliteColumns(sqlite3 *db, long long conId)
{
    QStringList result;
    TSqlStmt stmt(db, QStringLiteral("SELECT c.sqlite_name FROM brv_cons_columns cc JOIN brv_constraints k "
                                     "USING(con_id) JOIN brv_columns c ON c.obj_id = k.obj_id AND "
                                     "c.column_name = cc.column_name WHERE cc.con_id = ? ORDER BY cc.position"));
    stmt.Bind(1, conId);
    while (stmt.Step()) {
        result << stmt.Text(0);
    }
    return result;
}

QString JoinIdents(const QStringList &names, const QString &prefix = {})
{
    QStringList quoted;
    for (const QString &n : names) {
        quoted << prefix + SqlIdent(n);
    }
    return quoted.join(QStringLiteral(", "));
}

} // namespace

// A scoped REF column takes only REFs to rows of its scoped table: a REF starts with the id of
// the table its object lives in.
void TCatalog::CreateScopeGuards(long long tableId)
{
    const auto table = FindObject(tableId);
    TSqlStmt scoped(FDb, QStringLiteral("SELECT c.sqlite_name, c.column_id, o.obj_id FROM brv_ref_columns r "
                                        "JOIN brv_columns c ON c.obj_id = r.obj_id AND c.column_name = r.column_name "
                                        "JOIN brv_objects o ON o.owner = r.scope_owner AND o.object_name = r.scope_table "
                                        "AND o.object_type = 'TABLE' WHERE r.obj_id = ? AND r.scope_table IS NOT NULL"));
    scoped.Bind(1, tableId);
    QStringList ddl;
    while (scoped.Step()) {
        const QString column = SqlIdent(scoped.Text(0));
        const QString prefix = SqlText(QStringLiteral("%1").arg(scoped.Int(2), 8, 16, QLatin1Char('0')).toUpper());
        const QString outside = QStringLiteral("NEW.%1 IS NOT NULL AND substr(NEW.%1, 1, 8) <> %2").arg(column, prefix);
        const QString raise = SqlText(QStringLiteral("ORA-22889: REF value does not point to scoped table"));
        const QString name = QStringLiteral("brv_scope_%1_%2").arg(tableId).arg(scoped.Int(1));
        ddl << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE INSERT ON %2 WHEN %3 BEGIN SELECT RAISE(ABORT, %4); END")
                   .arg(SqlIdent(name + QStringLiteral("_i")), SqlIdent(table->SqliteName), outside, raise);
        ddl << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE UPDATE OF %2 ON %3 WHEN %4 BEGIN SELECT RAISE(ABORT, %5); END")
                   .arg(SqlIdent(name + QStringLiteral("_u")), column, SqlIdent(table->SqliteName), outside, raise);
    }
    scoped.Reset();
    for (const QString &sql : ddl) {
        SqlExec(FDb, sql);
    }
}

namespace {

// The key triggers a bulk load collected, per connection.
struct TBulkTrigger {
    QString Name, Table, Sql; // Sql empty: replaced by a later one of the same name
};
struct TBulkLoad {
    std::vector<TBulkTrigger> Triggers;
    QHash<QString, size_t> At;
};
std::mutex BulkLoadsMutex;
std::unordered_map<sqlite3 *, TBulkLoad> BulkLoads;

// Creates a foreign key's trigger on a SQLite table, replacing one of that name; in a bulk load
// it is only collected.
void PutKeyTrigger(sqlite3 *db, const QString &name, const QString &sqliteTable, const QString &sql)
{
    // Cheap when there is none: SQLite looks the name up.
    SqlExec(db, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(name));
    {
        std::lock_guard lock(BulkLoadsMutex);
        const auto load = BulkLoads.find(db);
        if (load != BulkLoads.end()) {
            TBulkLoad &l = load->second;
            const auto it = l.At.find(name);
            if (it != l.At.end()) {
                l.Triggers[it.value()].Sql.clear();
            }
            l.At.insert(name, l.Triggers.size());
            // the name as SQLite keeps it: without the quotes SqlIdent put around it
            QString bare = name;
            if (bare.size() >= 2 && bare.startsWith(QLatin1Char('"')) && bare.endsWith(QLatin1Char('"'))) {
                bare = bare.mid(1, bare.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
            }
            l.Triggers.push_back({bare, sqliteTable, sql});
            return;
        }
    }
    SqlExec(db, sql);
}

} // namespace

void BeginBulkLoad(sqlite3 *db)
{
    std::lock_guard lock(BulkLoadsMutex);
    BulkLoads[db] = TBulkLoad();
}

void EndBulkLoad(sqlite3 *db)
{
    std::vector<TBulkTrigger> triggers;
    {
        std::lock_guard lock(BulkLoadsMutex);
        const auto load = BulkLoads.find(db);
        if (load == BulkLoads.end()) {
            return;
        }
        triggers.swap(load->second.Triggers);
        BulkLoads.erase(load);
    }
    if (triggers.empty()) {
        return;
    }
    // The rows SQLite would have written for each CREATE TRIGGER (a trigger has no b-tree), then
    // a new schema version, so that every connection reads the schema again before its next
    // statement, and this one at once.
    SqlExec(db, QStringLiteral("PRAGMA writable_schema = ON"));
    try {
        TSqlStmt insert(db, QStringLiteral("INSERT INTO sqlite_master(type, name, tbl_name, rootpage, sql) "
                                           "VALUES('trigger', ?, ?, 0, ?)"));
        for (const TBulkTrigger &t : triggers) {
            if (!t.Sql.isEmpty()) {
                insert.Bind(1, t.Name).Bind(2, t.Table).Bind(3, t.Sql).Run();
            }
        }
        const long long version = SqlScalar(db, QStringLiteral("PRAGMA schema_version")).toLongLong();
        SqlExec(db, QStringLiteral("PRAGMA schema_version = %1").arg(version + 1));
    } catch (...) {
        SqlExec(db, QStringLiteral("PRAGMA writable_schema = RESET"));
        throw;
    }
    SqlExec(db, QStringLiteral("PRAGMA writable_schema = RESET"));
    // the schema as read back: a trigger that does not read fails here
    SqlScalar(db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
}

void TCatalog::CreateConstraintObjects(long long tableId)
{
    CreateReadOnlyGuards(tableId);
    RefreshUnusableIndexGuards(FDb, tableId);
    CreatePartitionGuards(FDb, tableId);
    const auto table = FindObject(tableId);
    CreateScopeGuards(tableId);
    const QString keyRowid = KeyRowidColumn(table->SqliteName);
    // Unique and primary keys: a unique index named after the table and constraint; the key that
    // is the row id needs none.
    TSqlStmt keys(FDb, QStringLiteral("SELECT con_id, owner, constraint_name, \"deferrable\" FROM brv_constraints WHERE obj_id = ? "
                                      "AND constraint_type IN ('P', 'U') AND status = 'ENABLED' ORDER BY con_id"));
    keys.Bind(1, tableId);
    while (keys.Step()) {
        const long long conId = keys.Int(0);
        const QString indexName = QStringLiteral("brv_key_%1").arg(conId);
        const QStringList cols = ConstraintSqliteColumns(FDb, conId);
        if (!keyRowid.isEmpty() && cols == QStringList{keyRowid}) {
            continue;
        }
        if (keys.Text(3) == QLatin1String("DEFERRABLE")) {
            // A deferrable key has a non-unique index, as in Oracle; triggers refuse a duplicate
            // unless the session defers the constraint, and COMMIT checks a deferred one.
            const QString name = keys.Text(1) + QLatin1Char('.') + keys.Text(2);
            QStringList notNull, same;
            for (const QString &c : cols) {
                notNull << QStringLiteral("%1 IS NOT NULL").arg(SqlIdent(c));
                same << QStringLiteral("x.%1 = NEW.%1").arg(SqlIdent(c));
            }
            SqlExec(FDb, QStringLiteral("CREATE INDEX %1 ON %2(%3)").arg(SqlIdent(indexName), SqlIdent(table->SqliteName), JoinIdents(cols)));
            if (SqlScalar(FDb, QStringLiteral("SELECT 1 FROM %1 WHERE %2 GROUP BY %3 HAVING count(*) > 1 LIMIT 1")
                                   .arg(SqlIdent(table->SqliteName), notNull.join(QStringLiteral(" AND ")), JoinIdents(cols)))
                    .isValid()) {
                throw EEngineError(2437, QStringLiteral("cannot validate (%1) - primary key violated").arg(name));
            }
            QStringList newNotNull = notNull;
            for (QString &n : newNotNull) {
                n.prepend(QStringLiteral("NEW."));
            }
            const QString when = QStringLiteral("NOT brv_deferred(%1) AND %2 AND (SELECT count(*) FROM %3 x WHERE %4) > 1")
                                     .arg(conId)
                                     .arg(newNotNull.join(QStringLiteral(" AND ")), SqlIdent(table->SqliteName),
                                          same.join(QStringLiteral(" AND ")));
            const QString raise = SqlText(QStringLiteral("ORA-00001: unique constraint (%1) violated").arg(name));
            for (const char *suffix : {"ci", "cu"}) {
                const QString trigger = QStringLiteral("brv_fk_%1_%2").arg(conId).arg(QLatin1String(suffix));
                SqlExec(FDb, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(SqlIdent(trigger)));
                SqlExec(FDb, QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 WHEN %4 BEGIN SELECT RAISE(ABORT, %5); END")
                                 .arg(SqlIdent(trigger),
                                      QLatin1String(suffix) == QLatin1String("ci") ? QStringLiteral("INSERT")
                                                                                    : QStringLiteral("UPDATE OF ") + JoinIdents(cols),
                                      SqlIdent(table->SqliteName), when, raise));
            }
            continue;
        }
        try {
            SqlExec(FDb, QStringLiteral("CREATE UNIQUE INDEX %1 ON %2(%3)")
                             .arg(SqlIdent(indexName), SqlIdent(table->SqliteName), JoinIdents(cols)));
        } catch (const EEngineError &) {
            const QString name = keys.Text(1) + QLatin1Char('.') + keys.Text(2);
            throw EEngineError(2437, QStringLiteral("cannot validate (%1) - primary key violated").arg(name));
        }
    }
    keys.Reset();

    // Foreign keys, as triggers that raise Oracle's errors, on the child and on the parent.
    // The keys of the table as child, then as parent, each through its index: a condition on
    // either end of the join would go through every foreign key of the database for each table.
    TSqlStmt fks(FDb, QStringLiteral("SELECT k.con_id, k.owner, k.constraint_name, k.delete_rule, r.con_id, r.obj_id, "
                                     "k.obj_id, k.\"deferrable\" FROM brv_constraints k JOIN brv_constraints r ON r.con_id = k.r_con_id "
                                     "WHERE k.obj_id = ?1 AND +k.constraint_type = 'R' AND k.status = 'ENABLED' "
                                     "UNION SELECT k.con_id, k.owner, k.constraint_name, k.delete_rule, r.con_id, r.obj_id, "
                                     "k.obj_id, k.\"deferrable\" FROM brv_constraints r JOIN brv_constraints k ON k.r_con_id = r.con_id "
                                     "WHERE r.obj_id = ?1 AND +k.constraint_type = 'R' AND k.status = 'ENABLED' ORDER BY 1"));
    fks.Bind(1, tableId);
    struct TFk {
        long long ConId, RefConId, ParentId, ChildId;
        QString Name, DeleteRule;
        bool Deferrable;
    };
    std::vector<TFk> list;
    while (fks.Step()) {
        list.push_back({fks.Int(0), fks.Int(4), fks.Int(5), fks.Int(6), fks.Text(1) + QLatin1Char('.') + fks.Text(2),
                        fks.Text(3), fks.Text(7) == QLatin1String("DEFERRABLE")});
    }
    fks.Reset();
    for (const TFk &fk : list) {
        const auto child = FindObject(fk.ChildId);
        const auto parent = FindObject(fk.ParentId);
        const QStringList childCols = ConstraintSqliteColumns(FDb, fk.ConId);
        const QStringList parentCols = ConstraintSqliteColumns(FDb, fk.RefConId);
        QStringList matchNew, matchOld, notNullNew, changedParent, changedChild;
        for (int i = 0; i < childCols.size() && i < parentCols.size(); ++i) {
            matchNew << QStringLiteral("p.%1 = NEW.%2").arg(SqlIdent(parentCols[i]), SqlIdent(childCols[i]));
            matchOld << QStringLiteral("c.%1 = OLD.%2").arg(SqlIdent(childCols[i]), SqlIdent(parentCols[i]));
            notNullNew << QStringLiteral("NEW.%1 IS NOT NULL").arg(SqlIdent(childCols[i]));
            changedParent << QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(SqlIdent(parentCols[i]));
            changedChild << QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(SqlIdent(childCols[i]));
        }
        // A deferrable key is not checked row by row while the session defers it.
        const QString notDeferred = fk.Deferrable ? QStringLiteral("NOT brv_deferred(%1) AND ").arg(fk.ConId) : QString();
        const QString parentMissing =
            QStringLiteral("%1%2 AND NOT EXISTS (SELECT 1 FROM %3 p WHERE %4)")
                .arg(notDeferred, notNullNew.join(QStringLiteral(" AND ")), SqlIdent(parent->SqliteName),
                     matchNew.join(QStringLiteral(" AND ")));
        const QString raiseParent = SqlText(
            QStringLiteral("ORA-02291: integrity constraint (%1) violated - parent key not found").arg(fk.Name));
        const QString raiseChild = SqlText(
            QStringLiteral("ORA-02292: integrity constraint (%1) violated - child record found").arg(fk.Name));
        const QString childExists = QStringLiteral("%1EXISTS (SELECT 1 FROM %2 c WHERE %3)")
                                        .arg(notDeferred, SqlIdent(child->SqliteName), matchOld.join(QStringLiteral(" AND ")));
        // Each trigger with the SQLite table it is on.
        QStringList ddl, on;
        on << child->SqliteName << child->SqliteName << parent->SqliteName << parent->SqliteName;
        ddl << QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 WHEN %3 BEGIN SELECT RAISE(ABORT, %4); END")
                   .arg(SqlIdent(QStringLiteral("brv_fk_%1_ci").arg(fk.ConId)), SqlIdent(child->SqliteName),
                        parentMissing, raiseParent);
        ddl << QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 WHEN (%4) AND %5 BEGIN SELECT RAISE(ABORT, %6); END")
                   .arg(SqlIdent(QStringLiteral("brv_fk_%1_cu").arg(fk.ConId)), JoinIdents(childCols),
                        SqlIdent(child->SqliteName), changedChild.join(QStringLiteral(" OR ")), parentMissing,
                        raiseParent);
        QString onDelete;
        if (fk.DeleteRule == QLatin1String("CASCADE")) {
            QStringList where;
            for (int i = 0; i < childCols.size(); ++i) {
                where << QStringLiteral("%1 = OLD.%2").arg(SqlIdent(childCols[i]), SqlIdent(parentCols[i]));
            }
            onDelete = QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN DELETE FROM %3 WHERE %4; END")
                           .arg(SqlIdent(QStringLiteral("brv_fk_%1_pd").arg(fk.ConId)), SqlIdent(parent->SqliteName),
                                SqlIdent(child->SqliteName), where.join(QStringLiteral(" AND ")));
        } else if (fk.DeleteRule == QLatin1String("SET NULL")) {
            QStringList where, sets;
            for (int i = 0; i < childCols.size(); ++i) {
                where << QStringLiteral("%1 = OLD.%2").arg(SqlIdent(childCols[i]), SqlIdent(parentCols[i]));
                sets << QStringLiteral("%1 = NULL").arg(SqlIdent(childCols[i]));
            }
            onDelete = QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN UPDATE %3 SET %4 WHERE %5; END")
                           .arg(SqlIdent(QStringLiteral("brv_fk_%1_pd").arg(fk.ConId)), SqlIdent(parent->SqliteName),
                                SqlIdent(child->SqliteName), sets.join(QStringLiteral(", ")),
                                where.join(QStringLiteral(" AND ")));
        } else {
            onDelete = QStringLiteral("CREATE TRIGGER %1 BEFORE DELETE ON %2 WHEN %3 BEGIN SELECT RAISE(ABORT, %4); END")
                           .arg(SqlIdent(QStringLiteral("brv_fk_%1_pd").arg(fk.ConId)), SqlIdent(parent->SqliteName),
                                childExists, raiseChild);
        }
        ddl << onDelete;
        ddl << QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 WHEN (%4) AND %5 BEGIN SELECT RAISE(ABORT, %6); END")
                   .arg(SqlIdent(QStringLiteral("brv_fk_%1_pu").arg(fk.ConId)), JoinIdents(parentCols),
                        SqlIdent(parent->SqliteName), changedParent.join(QStringLiteral(" OR ")), childExists,
                        raiseChild);
        for (qsizetype i = 0; i < ddl.size(); ++i) {
            // Both ends of a key may be rebuilt; the triggers of the other end are made again.
            PutKeyTrigger(FDb, ddl[i].section(QLatin1Char(' '), 2, 2), on[i], ddl[i]);
        }
    }
}

void TCatalog::DropConstraintObjects(long long tableId)
{
    DropReadOnlyGuards(tableId);
    {
        TSqlStmt scoped(FDb, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE ? ESCAPE '\\'"));
        scoped.Bind(1, QStringLiteral("brv\\_scope\\_%1\\_%").arg(tableId));
        QStringList drops;
        while (scoped.Step()) {
            drops << QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(SqlIdent(scoped.Text(0)));
        }
        scoped.Reset();
        for (const QString &sql : drops) {
            SqlExec(FDb, sql);
        }
    }
    TSqlStmt stmt(FDb, QStringLiteral("SELECT con_id FROM brv_constraints WHERE obj_id = ?1 UNION "
                                      "SELECT k.con_id FROM brv_constraints r JOIN brv_constraints k ON k.r_con_id = r.con_id "
                                      "WHERE r.obj_id = ?1"));
    stmt.Bind(1, tableId);
    QStringList drops;
    while (stmt.Step()) {
        const long long id = stmt.Int(0);
        drops << QStringLiteral("DROP INDEX IF EXISTS brv_key_%1").arg(id);
        for (const char *suffix : {"ci", "cu", "pd", "pu"}) {
            drops << QStringLiteral("DROP TRIGGER IF EXISTS brv_fk_%1_%2").arg(id).arg(QLatin1String(suffix));
        }
    }
    stmt.Reset();
    for (const QString &sql : drops) {
        SqlExec(FDb, sql);
    }
}

void TCatalog::RebuildTable(long long objectId)
{
    const auto table = FindObject(objectId);
    if (!table) {
        throw EEngineError(942, QStringLiteral("table or view does not exist"));
    }
    // Columns present both in the old SQLite table and in the catalogue are carried over.
    QStringList oldColumns;
    {
        TSqlStmt info(FDb, QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        info.Bind(1, table->SqliteName);
        while (info.Step()) {
            oldColumns << info.Text(0);
        }
    }
    QStringList carried;
    {
        TSqlStmt cols(FDb, QStringLiteral("SELECT sqlite_name FROM brv_columns WHERE obj_id = ? AND virtual_column = 'NO' "
                                          "ORDER BY column_id"));
        cols.Bind(1, objectId);
        while (cols.Step()) {
            if (oldColumns.contains(cols.Text(0))) {
                carried << cols.Text(0);
            }
        }
    }
    // The rows keep their row ids: a table keyed on its primary key stays so while that key still
    // qualifies; otherwise the row ids go to the hidden column, and a table with the hidden
    // column keeps it.
    const QString oldKey = KeyRowidColumn(table->SqliteName);
    DropConstraintObjects(objectId);
    // Secondary indexes are made again from the catalogue after the copy; a partitioned table's
    // key index, which carries the other columns, with the partition guards.
    QStringList indexSql;
    {
        TSqlStmt idx(FDb, QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL "
                                         "AND name NOT LIKE 'brv\\_ptkey\\_%' ESCAPE '\\'"));
        idx.Bind(1, table->SqliteName);
        while (idx.Step()) {
            indexSql << idx.Text(0);
        }
    }
    const QString temp = table->SqliteName + QStringLiteral("$rebuild");
    // The old rows move aside under SQLite's legacy rename, which leaves every view and trigger
    // naming the table as it is: they name the new table once it exists under the old name.
    // (The modern rename would rewrite them to the table the rebuild drops.)
    const bool legacy = SqlScalar(FDb, QStringLiteral("PRAGMA legacy_alter_table")).toInt() != 0;
    SqlExec(FDb, QStringLiteral("PRAGMA legacy_alter_table = ON"));
    try {
        SqlExec(FDb, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(SqlIdent(table->SqliteName), SqlIdent(temp)));
    } catch (...) {
        SqlExec(FDb, QStringLiteral("PRAGMA legacy_alter_table = %1").arg(legacy ? 1 : 0));
        throw;
    }
    SqlExec(FDb, QStringLiteral("PRAGMA legacy_alter_table = %1").arg(legacy ? 1 : 0));
    const QString newKey = CreatePhysicalTable(objectId, table->SqliteName, oldKey);
    QString targets = JoinIdents(carried);
    QString sources = targets;
    if (newKey.isEmpty()) {
        const QString rid = SqlIdent(QLatin1String(kRowidColumn));
        targets = carried.isEmpty() ? rid : rid + QStringLiteral(", ") + targets;
        sources = carried.isEmpty() ? QStringLiteral("rowid") : QStringLiteral("rowid, ") + sources;
    }
    // Rows a check enabled with NOVALIDATE was not tested against stay as they are.
    const bool unvalidatedChecks =
        SqlScalar(FDb, QStringLiteral("SELECT 1 FROM brv_constraints WHERE obj_id = ? AND constraint_type = 'C' AND "
                                      "status = 'ENABLED' AND validated = 'NOT VALIDATED' AND "
                                      "(sqlite_condition IS NOT NULL OR not_null_column IS NOT NULL)"),
                  {objectId})
            .isValid();
    try {
        if (unvalidatedChecks) {
            SqlExec(FDb, QStringLiteral("PRAGMA ignore_check_constraints = ON"));
        }
        SqlExec(FDb, QStringLiteral("INSERT INTO %1(%2) SELECT %3 FROM %4")
                         .arg(SqlIdent(table->SqliteName), targets, sources, SqlIdent(temp)));
        if (unvalidatedChecks) {
            SqlExec(FDb, QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
        }
    } catch (const EEngineError &e) {
        if (unvalidatedChecks) {
            SqlExec(FDb, QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
        }
        if (e.Message().contains(QLatin1String("NOT NULL constraint failed"))) {
            throw EEngineError(2296, QStringLiteral("cannot enable (%1.) - null values found").arg(table->Owner));
        }
        if (e.Message().contains(QLatin1String("CHECK constraint failed"))) {
            throw EEngineError(2293, QStringLiteral("cannot validate (%1) - check constraint violated")
                                         .arg(e.Message().section(QLatin1String("failed: "), 1)));
        }
        throw;
    }
    SqlExec(FDb, QStringLiteral("DROP TABLE %1").arg(SqlIdent(temp)));
    for (const QString &sql : indexSql) {
        SqlExec(FDb, sql);
    }
    CreateConstraintObjects(objectId);
}

long long TCatalog::CreateSequence(const QString &owner, const QString &name, long long start, long long increment,
                                   long long minValue, const QString &maxValue, bool cycle, int cache, bool order)
{
    const long long id = AddObject(owner, name, QStringLiteral("SEQUENCE"), {});
    TSqlStmt stmt(FDb, QStringLiteral("INSERT INTO brv_sequences(obj_id, min_value, max_value, increment_by, cycle_flag, "
                                      "order_flag, cache_size, last_number, start_with) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    stmt.Bind(1, id).Bind(2, QString::number(minValue)).Bind(3, maxValue).Bind(4, increment)
        .Bind(5, cycle ? "Y" : "N").Bind(6, order ? "Y" : "N").Bind(7, cache).Bind(8, start)
        .Bind(9, QString::number(start)).Run();
    return id;
}

long long TCatalog::CreateView(const QString &owner, const QString &name, const QString &oracleText,
                               const QString &sqliteSelect, const QStringList &columnNames)
{
    const QString sqliteName = NewSqliteName(owner, name);
    const long long id = AddObject(owner, name, QStringLiteral("VIEW"), sqliteName);
    QString columns;
    if (!columnNames.isEmpty()) {
        columns = QLatin1Char('(') + JoinIdents(columnNames) + QLatin1Char(')');
    }
    SqlExec(FDb, QStringLiteral("CREATE VIEW %1%2 AS %3").arg(SqlIdent(sqliteName), columns, sqliteSelect));
    TSqlStmt stmt(FDb, QStringLiteral("INSERT INTO brv_views(obj_id, text, sqlite_text, column_list) VALUES(?, ?, ?, ?)"));
    stmt.Bind(1, id).Bind(2, oracleText).Bind(3, sqliteSelect)
        .Bind(4, columnNames.isEmpty() ? QVariant() : QVariant(columnNames.join(QLatin1Char(',')))).Run();
    return id;
}

long long TCatalog::CreateSynonym(const QString &owner, const QString &name, const QString &tableOwner,
                                  const QString &tableName)
{
    const long long id = AddObject(owner, name, QStringLiteral("SYNONYM"), {});
    TSqlStmt stmt(FDb, QStringLiteral("INSERT INTO brv_synonyms(obj_id, table_owner, table_name) VALUES(?, ?, ?)"));
    stmt.Bind(1, id).Bind(2, tableOwner).Bind(3, tableName).Run();
    return id;
}

void TCatalog::SetComment(long long objectId, const QString &column, const QString &comment)
{
    TSqlStmt stmt(FDb, QStringLiteral("INSERT INTO brv_comments VALUES(?, ?, ?) ON CONFLICT DO UPDATE SET "
                                      "comments = excluded.comments"));
    stmt.Bind(1, objectId).Bind(2, column.isNull() ? QString(QLatin1String("")) : column)
        .Bind(3, comment.isEmpty() ? QVariant() : QVariant(comment)).Run();
}

void TCatalog::SetViewColumns(long long viewId, const std::vector<TCatColumn> &columns)
{
    TSqlStmt del(FDb, QStringLiteral("DELETE FROM brv_columns WHERE obj_id = ?"));
    del.Bind(1, viewId).Run();
    TSqlStmt col(FDb, QStringLiteral("INSERT INTO brv_columns(obj_id, column_id, column_name, data_type, data_length, "
                                     "data_precision, data_scale, char_length, char_used, nullable, data_default, "
                                     "identity_column, identity_generation, identity_seq, sqlite_name, ora_type) "
                                     "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    int id = 0;
    for (const TCatColumn &c : columns) {
        BindColumnRow(col, viewId, ++id, c, c.Name);
        col.Bind(10, c.Nullable ? "Y" : "N");
        col.Run();
    }
}

// The collection types every database has in SYS (each with a public synonym of its name): the
// ODCI lists, DBMS_OUTPUT's lines and the mining nested tables. No catalogue row holds them; a
// type of that name the catalogue does hold in SYS comes first.
namespace {

std::optional<TCatUserType> SysCollectionType(const QString &name)
{
    struct TSysCollection {
        const char *Name;
        TOraTypeCode Code;
        long long Limit;
        TOraType Element;
    };
    static const TSysCollection kTypes[] = {
        {"ODCIVARCHAR2LIST", TOraTypeCode::otVarray, 32767, TOraType::Varchar2(4000)},
        {"ODCINUMBERLIST", TOraTypeCode::otVarray, 32767, TOraType::Number()},
        {"ODCIDATELIST", TOraTypeCode::otVarray, 32767, TOraType::Simple(TOraTypeCode::otDate)},
        {"DBMSOUTPUT_LINESARRAY", TOraTypeCode::otVarray, 2147483647, TOraType::Varchar2(32767)},
        {"ORA_MINING_VARCHAR2_NT", TOraTypeCode::otNestedTable, 0, TOraType::Varchar2(4000)},
        {"ORA_MINING_NUMBER_NT", TOraTypeCode::otNestedTable, 0, TOraType::Number()},
    };
    for (const TSysCollection &t : kTypes) {
        if (name == QLatin1String(t.Name)) {
            TCatUserType u;
            u.Owner = QStringLiteral("SYS");
            u.Name = name;
            u.Code = t.Code;
            u.Limit = t.Limit;
            u.Element = t.Element;
            return u;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<TCatUserType> TCatalog::FindUserType(const QString &owner, const QString &name) const
{
    TSqlStmt type(FDb, QStringLiteral("SELECT t.typecode, t.final, t.instantiable, t.supertype_owner, t.supertype_name, c.coll_type, "
                                      "c.upper_bound, c.elem_type_owner, c.elem_type_name, c.length, c.precision, c.scale, c.char_used "
                                      "FROM brv_types t LEFT JOIN brv_coll_types c ON c.obj_id = t.obj_id "
                                      "WHERE t.owner = ? AND t.type_name = ?"));
    type.Bind(1, owner).Bind(2, name);
    if (!type.Step()) {
        return owner == QLatin1String("SYS") ? SysCollectionType(name) : std::nullopt;
    }
    TCatUserType u;
    u.Owner = owner;
    u.Name = name;
    // a type the catalogue describes by name, length, precision and scale
    const auto typeOf = [this](const QString &typeOwner, const QString &typeName, const QVariant &length,
                               const QVariant &precision, const QVariant &scale, const QString &charUsed) {
        if (!typeOwner.isEmpty()) {
            if (const auto inner = FindUserType(typeOwner, typeName)) {
                return inner->Type();
            }
        }
        const int p1 = length.isNull() ? (precision.isNull() ? -1 : precision.toInt()) : length.toInt();
        TOraType t;
        if (!TOraType::FromName(typeName, p1, scale.isNull() ? -1 : scale.toInt(), charUsed == QLatin1String("C"), t)) {
            t = TOraType::Number();
        }
        return t;
    };
    if (type.Text(0) == QLatin1String("COLLECTION")) {
        u.Code = type.Text(5) == QLatin1String("TABLE") ? TOraTypeCode::otNestedTable : TOraTypeCode::otVarray;
        u.Limit = type.Int(6);
        u.Element = typeOf(type.Text(7), type.Text(8), type.Value(9), type.Value(10), type.Value(11), type.Text(12));
        return u;
    }
    u.Final = type.Text(1) != QLatin1String("NO");
    u.Instantiable = type.Text(2) != QLatin1String("NO");
    u.SuperOwner = type.Text(3);
    u.SuperName = type.Text(4);
    TSqlStmt attrs(FDb, QStringLiteral("SELECT attr_name, attr_type_owner, attr_type_name, length, precision, scale, char_used, "
                                       "attr_type_mod FROM brv_type_attrs WHERE owner = ? AND type_name = ? ORDER BY attr_no"));
    attrs.Bind(1, owner).Bind(2, name);
    while (attrs.Step()) {
        if (attrs.Text(7) == QLatin1String("REF")) {
            // a REF names its type without holding it (a type may refer to itself)
            u.Attributes.emplace_back(attrs.Text(0), TOraType::Named(TOraTypeCode::otRef, attrs.Text(1), attrs.Text(2)));
            continue;
        }
        u.Attributes.emplace_back(attrs.Text(0), typeOf(attrs.Text(1), attrs.Text(2), attrs.Value(3), attrs.Value(4),
                                                        attrs.Value(5), attrs.Text(6)));
    }
    return u;
}

bool TCatalog::IsSubtype(const QString &owner, const QString &name, const QString &ofOwner, const QString &ofName) const
{
    QString o = owner, n = name;
    for (int depth = 0; depth < 64 && !n.isEmpty(); ++depth) {
        if (o == ofOwner && n == ofName) {
            return true;
        }
        TSqlStmt up(FDb, QStringLiteral("SELECT supertype_owner, supertype_name FROM brv_types WHERE owner = ? AND type_name = ?"));
        up.Bind(1, o).Bind(2, n);
        if (!up.Step()) {
            return false;
        }
        o = up.Text(0);
        n = up.Text(1);
    }
    return false;
}

void TCatalog::AddNestedTable(long long tableId, const TCatNestedTable &nested)
{
    TSqlStmt ins(FDb, QStringLiteral("INSERT OR REPLACE INTO brv_nested_tables(obj_id, column_name, storage_table, return_type) "
                                     "VALUES(?, ?, ?, ?)"));
    ins.Bind(1, tableId).Bind(2, nested.Column)
        .Bind(3, nested.StorageTable.isEmpty() ? QVariant() : QVariant(nested.StorageTable))
        .Bind(4, nested.ReturnType.isEmpty() ? QStringLiteral("VALUE") : nested.ReturnType)
        .Run();
}

void TCatalog::SetObjectTable(long long tableId, const QString &typeOwner, const QString &typeName)
{
    TSqlStmt ins(FDb, QStringLiteral("INSERT OR REPLACE INTO brv_object_tables(obj_id, type_owner, type_name) VALUES(?, ?, ?)"));
    ins.Bind(1, tableId).Bind(2, typeOwner).Bind(3, typeName).Run();
}

QString TCatalog::ObjectTableType(long long tableId) const
{
    const QVariant v = SqlScalar(FDb, QStringLiteral("SELECT type_owner || '.' || type_name FROM brv_object_tables WHERE obj_id = ?"),
                                 {tableId});
    return v.isValid() ? v.toString() : QString();
}

QString ObjectRowJsonSql(const std::vector<TObjectRowColumn> &columns, const QString &rowType)
{
    QString typeId = SqlText(rowType);
    QString extra;
    std::map<QString, QString> attributes;  // by name: the JSON keys in order
    for (const TObjectRowColumn &c : columns) {
        if (c.Name == QLatin1String("SYS_NC_TYPEID$")) {
            typeId = QStringLiteral("coalesce(%1, %2)").arg(c.Sql, SqlText(rowType));
        } else if (c.Name == QLatin1String("SYS_NC_EXTRA$")) {
            extra = c.Sql;
        } else if (c.Name != QLatin1String("SYS_NC_OID$")) {
            attributes[c.Name] = c.Type.IsNamed() && c.Type.Code != TOraTypeCode::otRef ? QStringLiteral("json(%1)").arg(c.Sql) : c.Sql;
        }
    }
    QStringList pairs{QStringLiteral("'$type'"), typeId};
    for (const auto &[name, sql] : attributes) {
        pairs << SqlText(name) << sql;
    }
    const QString base = QStringLiteral("json_object(%1)").arg(pairs.join(QStringLiteral(", ")));
    // a subtype's instance keeps its whole object (with the attributes only it has) in SYS_NC_EXTRA$
    return extra.isEmpty() ? base : QStringLiteral("CASE WHEN %1 IS NOT NULL THEN json(%1) ELSE %2 END").arg(extra, base);
}

QStringList ConstraintColumns(sqlite3 *db, long long conId)
{
    QStringList columns;
    TSqlStmt stmt(db, QStringLiteral("SELECT column_name FROM brv_cons_columns WHERE con_id = ? ORDER BY position, column_name"));
    stmt.Bind(1, conId);
    while (stmt.Step()) {
        columns << stmt.Text(0);
    }
    return columns;
}

QString RefSql(long long tableId, const QString &oidSql)
{
    return QStringLiteral("(CASE WHEN %2 IS NOT NULL THEN '%1' || hex(%2) END)")
        .arg(QStringLiteral("%1").arg(tableId, 8, 16, QLatin1Char('0')).toUpper(), oidSql);
}

std::optional<QString> DerefObject(sqlite3 *db, const QString &ref)
{
    if (ref.size() != 40) {
        return std::nullopt;
    }
    bool ok = false;
    const long long tableId = ref.left(8).toLongLong(&ok, 16);
    if (!ok) {
        return std::nullopt;
    }
    TCatalog cat(db);
    const QString rowType = cat.ObjectTableType(tableId);
    const auto table = cat.FindObject(tableId);
    if (rowType.isEmpty() || !table) {
        return std::nullopt;
    }
    std::vector<TObjectRowColumn> columns;
    for (const TCatColumn &c : cat.TableColumns(tableId)) {
        columns.push_back({c.Name, SqlIdent(c.SqliteName), c.Type});
    }
    TSqlStmt row(db, QStringLiteral("SELECT %1 FROM %2 WHERE \"SYS_NC_OID$\" = ?")
                         .arg(ObjectRowJsonSql(columns, rowType), SqlIdent(table->SqliteName)));
    row.Bind(1, QVariant(QByteArray::fromHex(ref.mid(8).toLatin1())));
    if (!row.Step()) {
        return std::nullopt;
    }
    return row.Text(0);
}

} // namespace engine
