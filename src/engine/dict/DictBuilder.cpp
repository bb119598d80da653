// Builds the dictionary views from their text descriptions (see Dictionary.h).

#include "engine/dict/Dictionary.h"

#include "engine/storage/Catalog.h"
#include "engine/storage/SqliteUtil.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace engine {

namespace {

struct TDictColumn {
    QString Name;
    TOraType Type;
    bool Nullable = true;
    QString Expr; // SQLite expression; empty: NULL
    QString Comment; // its own comment (DESCR line); empty: the shared one, if any
};

// One block of a spec: "VIEW NAME FORMS DROP-IN-USER", then its clauses (COMMENT, FROM, WHERE,
// OWN, OBJ, ALLW, USERW, and for a family whose ALL_ view Oracle lays out apart ALLCOMMENT,
// ALLALSO, ALLCOLS) and one line per column ("NAME TYPE [NN] [= expression]", DESCR for its
// comment). A line that starts with a blank continues the clause above it.
struct TDictView {
    QString Name;
    QString Forms;   // letters A, D, U; X for a view with exactly this name
    QString DropInUser; // column left out of the USER_ form ("-": none)
    QString Comment;
    QString From;
    QString Where;
    QString Own;
    QString Obj;
    QString AllFilter;
    QString UserFilter;
    std::vector<TDictColumn> Columns;
    // The ALL_ form where it is not the DBA_ form filtered: its comment; what it shows beyond the
    // USER_ form's rows (ALLALSO: WHERE AND (USERW OR ALLALSO) is its condition); its columns in
    // their order, each one of Columns, NEW=OLD where the ALL_ form names it otherwise
    // (ALL_TAB_PRIVS has TABLE_SCHEMA for DBA_TAB_PRIVS' OWNER).
    QString AllComment;
    QString AllAlso;
    QStringList AllColumns;
};

// Helper SQLite views the dictionary views share; they are no Oracle objects.
const char *const kDictHelperSql = R"SQL(
CREATE VIEW brv_dict_roles AS WITH RECURSIVE r(role) AS (SELECT 'PUBLIC' UNION SELECT granted_role FROM brv_role_privs WHERE grantee = brv_user() UNION SELECT p.granted_role FROM brv_role_privs p JOIN r ON p.grantee = r.role) SELECT role FROM r;
CREATE VIEW brv_dict_granted AS SELECT obj_id FROM brv_tab_privs WHERE grantee = brv_user() OR grantee IN (SELECT role FROM brv_dict_roles);
CREATE VIEW brv_dict_any AS SELECT 1 AS yes FROM brv_sys_privs WHERE (grantee = brv_user() OR grantee IN (SELECT role FROM brv_dict_roles)) AND privilege IN ('SELECT ANY TABLE', 'INSERT ANY TABLE', 'UPDATE ANY TABLE', 'DELETE ANY TABLE', 'ALTER ANY TABLE', 'CREATE ANY TABLE', 'DROP ANY TABLE', 'LOCK ANY TABLE', 'COMMENT ANY TABLE', 'SELECT ANY SEQUENCE', 'ALTER ANY SEQUENCE', 'EXECUTE ANY PROCEDURE', 'CREATE ANY INDEX', 'ALTER ANY INDEX', 'DROP ANY INDEX', 'CREATE ANY TRIGGER', 'EXECUTE ANY TYPE', 'CREATE ANY VIEW', 'DROP ANY VIEW', 'DROP ANY SYNONYM', 'CREATE ANY SYNONYM', 'SELECT ANY DICTIONARY');
CREATE TABLE brv_dict_index_names(owner TEXT NOT NULL, index_name TEXT NOT NULL, obj_id INTEGER UNIQUE, con_id INTEGER UNIQUE,
 table_obj_id INTEGER NOT NULL);
CREATE INDEX brv_dict_index_names_name ON brv_dict_index_names(owner, index_name);
CREATE INDEX brv_dict_index_names_table ON brv_dict_index_names(table_obj_id);
CREATE TRIGGER brv_dict_index_names_i AFTER INSERT ON brv_indexes BEGIN
 INSERT OR REPLACE INTO brv_dict_index_names(owner, index_name, obj_id, con_id, table_obj_id) SELECT o.owner, o.object_name, NEW.obj_id, NULL, NEW.table_obj_id FROM brv_objects o WHERE o.obj_id = NEW.obj_id; END;
CREATE TRIGGER brv_dict_index_names_u AFTER UPDATE OF obj_id, table_obj_id ON brv_indexes BEGIN
 DELETE FROM brv_dict_index_names WHERE obj_id = OLD.obj_id;
 INSERT OR REPLACE INTO brv_dict_index_names(owner, index_name, obj_id, con_id, table_obj_id) SELECT o.owner, o.object_name, NEW.obj_id, NULL, NEW.table_obj_id FROM brv_objects o WHERE o.obj_id = NEW.obj_id; END;
CREATE TRIGGER brv_dict_index_names_d AFTER DELETE ON brv_indexes BEGIN
 DELETE FROM brv_dict_index_names WHERE obj_id = OLD.obj_id; END;
CREATE TRIGGER brv_dict_index_names_oi AFTER INSERT ON brv_objects BEGIN
 INSERT OR REPLACE INTO brv_dict_index_names(owner, index_name, obj_id, con_id, table_obj_id) SELECT NEW.owner, NEW.object_name, i.obj_id, NULL, i.table_obj_id FROM brv_indexes i WHERE i.obj_id = NEW.obj_id; END;
CREATE TRIGGER brv_dict_index_names_ou AFTER UPDATE OF obj_id, owner, object_name ON brv_objects BEGIN
 DELETE FROM brv_dict_index_names WHERE obj_id = OLD.obj_id;
 INSERT OR REPLACE INTO brv_dict_index_names(owner, index_name, obj_id, con_id, table_obj_id) SELECT NEW.owner, NEW.object_name, i.obj_id, NULL, i.table_obj_id FROM brv_indexes i WHERE i.obj_id = NEW.obj_id; END;
CREATE TRIGGER brv_dict_index_names_od AFTER DELETE ON brv_objects BEGIN
 DELETE FROM brv_dict_index_names WHERE obj_id = OLD.obj_id; END;
CREATE TRIGGER brv_dict_index_names_ki AFTER INSERT ON brv_constraints WHEN NEW.constraint_type IN ('P', 'U') AND NEW.index_obj_id IS NULL BEGIN
 INSERT OR REPLACE INTO brv_dict_index_names(owner, index_name, obj_id, con_id, table_obj_id) VALUES(NEW.owner, NEW.constraint_name, NULL, NEW.con_id, NEW.obj_id); END;
CREATE TRIGGER brv_dict_index_names_ku AFTER UPDATE OF con_id, owner, constraint_name, constraint_type, obj_id, index_obj_id ON brv_constraints BEGIN
 DELETE FROM brv_dict_index_names WHERE con_id = OLD.con_id;
 INSERT OR REPLACE INTO brv_dict_index_names(owner, index_name, obj_id, con_id, table_obj_id) SELECT NEW.owner, NEW.constraint_name, NULL, NEW.con_id, NEW.obj_id WHERE NEW.constraint_type IN ('P', 'U') AND NEW.index_obj_id IS NULL; END;
CREATE TRIGGER brv_dict_index_names_kd AFTER DELETE ON brv_constraints BEGIN
 DELETE FROM brv_dict_index_names WHERE con_id = OLD.con_id; END;
CREATE VIEW brv_dict_indexes AS
 SELECT h.owner AS owner, h.index_name AS index_name, h.obj_id AS obj_id, t.owner AS table_owner, t.object_name AS table_name, t.obj_id AS table_obj_id, t.object_type AS table_type,
  CASE WHEN h.obj_id IS NULL THEN 'UNIQUE' ELSE i.uniqueness END AS uniqueness, CASE WHEN h.obj_id IS NOT NULL THEN i.index_type WHEN tt.iot_type = 'IOT' AND k.constraint_type = 'P' THEN 'IOT - TOP' ELSE 'NORMAL' END AS index_type,
  CASE WHEN h.obj_id IS NULL THEN 'brv_key_' || h.con_id ELSE o.sqlite_name END AS sqlite_name,
  CASE WHEN h.obj_id IS NOT NULL THEN o.generated WHEN k.generated = 'GENERATED NAME' THEN 'Y' ELSE 'N' END AS generated,
  CASE WHEN h.obj_id IS NULL OR i.con_id IS NOT NULL THEN 'YES' ELSE 'NO' END AS constraint_index,
  CASE WHEN h.obj_id IS NULL THEN t.temporary ELSE o.temporary END AS temporary, CASE WHEN h.obj_id IS NULL THEN t.created ELSE o.created END AS created,
  h.con_id AS con_id, CASE WHEN h.obj_id IS NULL THEN coalesce(k.index_tablespace, tt.tablespace_name) ELSE coalesce(i.tablespace_name, tt.tablespace_name) END AS tablespace_name,
  CASE WHEN h.obj_id IS NULL THEN k.index_status ELSE i.status END AS status, i.compress_prefix AS compress_prefix,
  CASE WHEN h.obj_id IS NULL AND tt.iot_type = 'IOT' AND k.constraint_type = 'P' THEN tt.pct_threshold END AS pct_threshold
 FROM brv_dict_index_names h JOIN brv_objects t ON t.obj_id = h.table_obj_id LEFT JOIN brv_tables tt ON tt.obj_id = t.obj_id
  LEFT JOIN brv_indexes i ON i.obj_id = h.obj_id LEFT JOIN brv_objects o ON o.obj_id = h.obj_id LEFT JOIN brv_constraints k ON k.con_id = h.con_id;
CREATE VIEW brv_dict_ind_columns AS
 SELECT h.owner AS index_owner, h.index_name AS index_name, t.owner AS table_owner, t.object_name AS table_name, t.obj_id AS table_obj_id,
  CASE WHEN h.obj_id IS NULL THEN cc.column_name ELSE coalesce(c.column_name, 'SYS_NC' || printf('%05d', 100 + ic.column_position) || '$') END AS column_name,
  CASE WHEN h.obj_id IS NULL THEN cc.position ELSE ic.column_position END AS column_position, CASE WHEN h.obj_id IS NULL THEN 'ASC' ELSE ic.descend END AS descend,
  ic.column_expression AS column_expression, c.data_length AS data_length, c.char_length AS char_length
 FROM brv_dict_index_names h JOIN brv_objects t ON t.obj_id = h.table_obj_id LEFT JOIN brv_ind_columns ic ON ic.obj_id = h.obj_id
  LEFT JOIN brv_cons_columns cc ON cc.con_id = h.con_id
  LEFT JOIN brv_columns c ON c.obj_id = h.table_obj_id AND c.column_name = CASE WHEN h.obj_id IS NULL THEN cc.column_name ELSE ic.column_name END
 WHERE ic.obj_id IS NOT NULL OR cc.con_id IS NOT NULL;
CREATE VIEW brv_dict_tablespaces AS SELECT * FROM brv_tablespaces;
CREATE VIEW brv_dict_segments AS
 SELECT owner, segment_name, segment_type, tablespace_name, blocks, extents, header_file, header_block, obj_id FROM brv_storage_segments;
CREATE VIEW brv_dict_files AS
 SELECT f.tablespace_name AS tablespace_name, f.file_id AS file_id, f.contents AS contents,
  CASE WHEN instr(f.file_name, '/') > 0 THEN f.file_name ELSE
  (SELECT rtrim(file, 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.-$') FROM pragma_database_list WHERE name = 'main') || f.file_name END AS file_name,
  f.blocks AS blocks, f.used_blocks AS used_blocks, f.free_blocks AS free_blocks, f.block_size AS block_size, f.temp AS temp,
  f.autoextensible AS autoextensible, f.maxbytes AS maxbytes, f.increment_bytes AS increment_bytes, f.status AS status
 FROM brv_storage_files f;
CREATE VIEW brv_dict_user_expiry(name, expiry_date) AS
 SELECT u.name, coalesce(u.expiry_date, (SELECT datetime(a.password_date, '+' || CAST(round(CAST(l.lim AS REAL) * 86400) AS INTEGER) || ' seconds')
  FROM brv_user_auth a, (SELECT CASE WHEN p."limit" = 'DEFAULT' THEN d."limit" ELSE p."limit" END AS lim FROM brv_profiles p JOIN brv_profiles d
  ON d.profile = 'DEFAULT' AND d.resource_name = p.resource_name WHERE p.profile = u.profile AND p.resource_name = 'PASSWORD_LIFE_TIME') l
  WHERE a.name = u.name AND a.authentication_type = 'PASSWORD' AND a.password_date IS NOT NULL AND l.lim <> 'UNLIMITED'))
 FROM brv_users u;
CREATE VIEW brv_dict_profiles(profile, resource_name, resource_type, "limit") AS
 SELECT p.profile, p.resource_name, CASE WHEN p.resource_name LIKE 'PASSWORD%' OR p.resource_name IN ('FAILED_LOGIN_ATTEMPTS', 'INACTIVE_ACCOUNT_TIME') THEN 'PASSWORD' ELSE 'KERNEL' END, p."limit" FROM brv_profiles p;
CREATE INDEX IF NOT EXISTS brv_constraints_obj ON brv_constraints(obj_id);
CREATE INDEX IF NOT EXISTS brv_constraints_ref ON brv_constraints(r_con_id);
CREATE INDEX IF NOT EXISTS brv_indexes_table ON brv_indexes(table_obj_id);
CREATE INDEX IF NOT EXISTS brv_constraints_type ON brv_constraints(constraint_type);
CREATE INDEX IF NOT EXISTS brv_constraints_deferrable ON brv_constraints("deferrable");
CREATE INDEX IF NOT EXISTS brv_constraints_name ON brv_constraints(constraint_name);
)SQL";

// System privileges the privilege map names, in Oracle's order of privilege numbers.
const char *const kDictPrivilegeNames[] = {
    "ALTER SYSTEM", "AUDIT SYSTEM", "CREATE SESSION", "ALTER SESSION", "RESTRICTED SESSION", "CREATE TABLESPACE",
    "ALTER TABLESPACE", "MANAGE TABLESPACE", "DROP TABLESPACE", "UNLIMITED TABLESPACE", "CREATE USER", "BECOME USER",
    "ALTER USER", "DROP USER", "CREATE ROLLBACK SEGMENT", "ALTER ROLLBACK SEGMENT", "DROP ROLLBACK SEGMENT",
    "CREATE TABLE", "CREATE ANY TABLE", "ALTER ANY TABLE", "BACKUP ANY TABLE", "DROP ANY TABLE", "LOCK ANY TABLE",
    "COMMENT ANY TABLE", "SELECT ANY TABLE", "INSERT ANY TABLE", "UPDATE ANY TABLE", "DELETE ANY TABLE",
    "CREATE CLUSTER", "CREATE ANY CLUSTER", "ALTER ANY CLUSTER", "DROP ANY CLUSTER", "CREATE ANY INDEX",
    "ALTER ANY INDEX", "DROP ANY INDEX", "CREATE SYNONYM", "CREATE ANY SYNONYM", "DROP ANY SYNONYM",
    "SYSDBA", "SYSOPER", "CREATE PUBLIC SYNONYM", "DROP PUBLIC SYNONYM", "CREATE VIEW", "CREATE ANY VIEW",
    "DROP ANY VIEW", "CREATE SEQUENCE", "CREATE ANY SEQUENCE", "ALTER ANY SEQUENCE", "DROP ANY SEQUENCE",
    "SELECT ANY SEQUENCE", "CREATE DATABASE LINK", "CREATE PUBLIC DATABASE LINK", "DROP PUBLIC DATABASE LINK",
    "CREATE ROLE", "DROP ANY ROLE", "GRANT ANY ROLE", "ALTER ANY ROLE", "AUDIT ANY", "ALTER DATABASE",
    "FORCE TRANSACTION", "FORCE ANY TRANSACTION", "CREATE PROCEDURE", "CREATE ANY PROCEDURE",
    "ALTER ANY PROCEDURE", "DROP ANY PROCEDURE", "EXECUTE ANY PROCEDURE", "CREATE TRIGGER", "CREATE ANY TRIGGER",
    "ALTER ANY TRIGGER", "DROP ANY TRIGGER", "CREATE PROFILE", "ALTER PROFILE", "DROP PROFILE",
    "ALTER RESOURCE COST", "ANALYZE ANY", "GRANT ANY PRIVILEGE", "CREATE MATERIALIZED VIEW",
    "CREATE ANY MATERIALIZED VIEW", "ALTER ANY MATERIALIZED VIEW", "DROP ANY MATERIALIZED VIEW",
    "CREATE ANY DIRECTORY", "DROP ANY DIRECTORY", "CREATE TYPE", "CREATE ANY TYPE", "ALTER ANY TYPE",
    "DROP ANY TYPE", "EXECUTE ANY TYPE", "UNDER ANY TYPE", "CREATE LIBRARY", "CREATE ANY LIBRARY",
    "ALTER ANY LIBRARY", "DROP ANY LIBRARY", "EXECUTE ANY LIBRARY", "CREATE OPERATOR", "CREATE ANY OPERATOR",
    "ALTER ANY OPERATOR", "DROP ANY OPERATOR", "EXECUTE ANY OPERATOR", "CREATE INDEXTYPE",
    "CREATE ANY INDEXTYPE", "ALTER ANY INDEXTYPE", "DROP ANY INDEXTYPE", "EXECUTE ANY INDEXTYPE",
    "UNDER ANY VIEW", "QUERY REWRITE", "GLOBAL QUERY REWRITE", "UNDER ANY TABLE", "CREATE DIMENSION",
    "CREATE ANY DIMENSION", "ALTER ANY DIMENSION", "DROP ANY DIMENSION", "MANAGE ANY QUEUE",
    "ENQUEUE ANY QUEUE", "DEQUEUE ANY QUEUE", "CREATE ANY CONTEXT", "DROP ANY CONTEXT", "CREATE ANY OUTLINE",
    "ALTER ANY OUTLINE", "DROP ANY OUTLINE", "ADMINISTER RESOURCE MANAGER", "ADMINISTER DATABASE TRIGGER",
    "MERGE ANY VIEW", "ON COMMIT REFRESH", "RESUMABLE", "SELECT ANY DICTIONARY", "DEBUG CONNECT SESSION",
    "DEBUG ANY PROCEDURE", "FLASHBACK ANY TABLE", "GRANT ANY OBJECT PRIVILEGE", "CREATE EVALUATION CONTEXT",
    "CREATE RULE SET", "CREATE RULE", "CREATE JOB", "CREATE ANY JOB", "EXECUTE ANY PROGRAM", "EXECUTE ANY CLASS",
    "MANAGE SCHEDULER", "SELECT ANY TRANSACTION", "DROP ANY SQL PROFILE", "ALTER ANY SQL PROFILE",
    "ADMINISTER SQL TUNING SET", "CREATE ANY SQL PROFILE", "EXEMPT ACCESS POLICY", "EXEMPT IDENTITY POLICY",
    "CREATE EXTERNAL JOB", "CHANGE NOTIFICATION", "CREATE ANY EDITION", "DROP ANY EDITION",
    "ALTER ANY EDITION", "CREATE ASSEMBLY", "CREATE CREDENTIAL", "CREATE ANY CREDENTIAL", "PURGE DBA_RECYCLEBIN",
    "SYSBACKUP", "SYSDG", "SYSKM", "SYSASM", "SET CONTAINER", "INHERIT ANY PRIVILEGES", "READ ANY TABLE",
    "KEEP DATE TIME", "KEEP SYSGUID", "ALTER LOCKDOWN PROFILE", "CREATE LOCKDOWN PROFILE", "DROP LOCKDOWN PROFILE",
    "EXECUTE ANY ASSEMBLY", "CREATE PLUGGABLE DATABASE", "LOGMINING", "ADMINISTER KEY MANAGEMENT",
    "TEXT DATAMINING", "CREATE MINING MODEL", "CREATE ANY MINING MODEL", "DROP ANY MINING MODEL",
    "SELECT ANY MINING MODEL", "ALTER ANY MINING MODEL", "COMMENT ANY MINING MODEL", "CREATE CUBE DIMENSION",
    "CREATE CUBE", "CREATE MEASURE FOLDER", "CREATE CUBE BUILD PROCESS", "ANALYZE ANY DICTIONARY",
    "READ ANY FILE GROUP", "MANAGE ANY FILE GROUP", "MANAGE FILE GROUP", "EXPORT FULL DATABASE",
    "IMPORT FULL DATABASE", "EXECUTE DYNAMIC MLE", "CREATE ATTRIBUTE DIMENSION", "CREATE HIERARCHY",
    "CREATE ANALYTIC VIEW"};

// The comment of a dictionary view column that Oracle describes the same way in every view.
const QHash<QString, QString> &DictColumnComments()
{
    static const QHash<QString, QString> comments = {
        {QStringLiteral("OWNER"), QStringLiteral("Owner of the object")},
        {QStringLiteral("TABLE_NAME"), QStringLiteral("Name of the table")},
        {QStringLiteral("COLUMN_NAME"), QStringLiteral("Column name")},
        {QStringLiteral("TABLESPACE_NAME"), QStringLiteral("Name of the tablespace")},
        {QStringLiteral("DATA_TYPE"), QStringLiteral("Datatype of the column")},
        {QStringLiteral("DATA_LENGTH"), QStringLiteral("Length of the column in bytes")},
        {QStringLiteral("DATA_PRECISION"), QStringLiteral("Length: decimal digits (NUMBER) or binary digits (FLOAT)")},
        {QStringLiteral("DATA_SCALE"), QStringLiteral("Digits to right of decimal point in a number")},
        {QStringLiteral("NULLABLE"), QStringLiteral("Does column allow NULL values?")},
        {QStringLiteral("COLUMN_ID"), QStringLiteral("Sequence number of the column as created")},
        {QStringLiteral("DATA_DEFAULT"), QStringLiteral("Default value for the column")},
        {QStringLiteral("CHAR_LENGTH"), QStringLiteral("The maximum length of the column in characters")},
        {QStringLiteral("CHAR_USED"), QStringLiteral("C if maximum length is specified in characters, B if in bytes")},
        {QStringLiteral("COMMENTS"), QStringLiteral("Comment on the object")},
        {QStringLiteral("STATUS"), QStringLiteral("Status of the object")},
        {QStringLiteral("CONSTRAINT_NAME"), QStringLiteral("Name associated with constraint definition")},
        {QStringLiteral("CONSTRAINT_TYPE"), QStringLiteral("Type of constraint definition")},
        {QStringLiteral("SEARCH_CONDITION"), QStringLiteral("Text of search condition for table check")},
        {QStringLiteral("R_OWNER"), QStringLiteral("Owner of table used in referential constraint")},
        {QStringLiteral("R_CONSTRAINT_NAME"), QStringLiteral("Name of unique constraint definition for referenced table")},
        {QStringLiteral("DELETE_RULE"), QStringLiteral("The delete rule for a referential constraint")},
        {QStringLiteral("POSITION"), QStringLiteral("Original position of column in definition")},
        {QStringLiteral("INDEX_NAME"), QStringLiteral("Name of the index")},
        {QStringLiteral("INDEX_TYPE"), QStringLiteral("Type of the index")},
        {QStringLiteral("TABLE_OWNER"), QStringLiteral("Owner of the indexed object")},
        {QStringLiteral("UNIQUENESS"), QStringLiteral("Uniqueness status of the index: \"UNIQUE\",  \"NONUNIQUE\", or \"BITMAP\"")},
        {QStringLiteral("COLUMN_POSITION"), QStringLiteral("Position of column or attribute within index")},
        {QStringLiteral("DESCEND"), QStringLiteral("DESC if this column is sorted in descending order on disk, otherwise ASC")},
        {QStringLiteral("SEQUENCE_OWNER"), QStringLiteral("Name of the owner of the sequence")},
        {QStringLiteral("SEQUENCE_NAME"), QStringLiteral("SEQUENCE name")},
        {QStringLiteral("MIN_VALUE"), QStringLiteral("Minimum value of the sequence")},
        {QStringLiteral("MAX_VALUE"), QStringLiteral("Maximum value of the sequence")},
        {QStringLiteral("INCREMENT_BY"), QStringLiteral("Value by which sequence is incremented")},
        {QStringLiteral("LAST_NUMBER"), QStringLiteral("Last sequence number written to disk")},
        {QStringLiteral("SYNONYM_NAME"), QStringLiteral("Name of the synonym")},
        {QStringLiteral("DB_LINK"), QStringLiteral("Name of the database link referenced in a remote synonym")},
        {QStringLiteral("VIEW_NAME"), QStringLiteral("Name of the view")},
        {QStringLiteral("TEXT"), QStringLiteral("View text")},
        {QStringLiteral("TEXT_LENGTH"), QStringLiteral("Length of the view text")},
        {QStringLiteral("GRANTEE"), QStringLiteral("Name of the user to whom access was granted")},
        {QStringLiteral("GRANTOR"), QStringLiteral("Name of the user who performed the grant")},
        {QStringLiteral("PRIVILEGE"), QStringLiteral("Privilege on the object")},
        {QStringLiteral("GRANTABLE"), QStringLiteral("Privilege is grantable")},
        {QStringLiteral("USERNAME"), QStringLiteral("Name of the user")},
        {QStringLiteral("USER_ID"), QStringLiteral("ID number of the user")},
        {QStringLiteral("CREATED"), QStringLiteral("User creation date")},
        {QStringLiteral("LAST_DDL_TIME"), QStringLiteral("Timestamp for the last DDL change (including GRANT and REVOKE) to the object")},
        {QStringLiteral("NUM_ROWS"), QStringLiteral("The number of rows in the table")},
        {QStringLiteral("BLOCKS"), QStringLiteral("The number of used blocks in the table")},
        {QStringLiteral("BYTES"), QStringLiteral("Size, in bytes, of the object")},
        {QStringLiteral("SEGMENT_NAME"), QStringLiteral("Name, if any, of the segment")},
        {QStringLiteral("SEGMENT_TYPE"), QStringLiteral("Type of segment")},
        {QStringLiteral("EXTENTS"), QStringLiteral("Number of extents allocated to the segment")},
        {QStringLiteral("INITIAL_EXTENT"), QStringLiteral("Size of the initial extent in bytes")},
        {QStringLiteral("NEXT_EXTENT"), QStringLiteral("Size of secondary extents in bytes")},
        {QStringLiteral("MIN_EXTENTS"), QStringLiteral("Minimum number of extents allowed in the segment")},
        {QStringLiteral("MAX_EXTENTS"), QStringLiteral("Maximum number of extents allowed in the segment")},
        {QStringLiteral("PCT_INCREASE"), QStringLiteral("Percentage increase in extent size")},
        {QStringLiteral("FREELISTS"), QStringLiteral("Number of process freelists allocated in this segment")},
        {QStringLiteral("FREELIST_GROUPS"), QStringLiteral("Number of freelist groups allocated in this segment")},
        {QStringLiteral("BUFFER_POOL"), QStringLiteral("The default buffer pool to be used for segments blocks")},
        {QStringLiteral("LOGGING"), QStringLiteral("Logging attribute")},
        {QStringLiteral("TEMPORARY"), QStringLiteral("Can the current session only see data that it placed in this object itself?")},
        {QStringLiteral("GENERATED"), QStringLiteral("Was the name of this object system generated?")},
        {QStringLiteral("FILE_ID"), QStringLiteral("ID of the database file")},
        {QStringLiteral("FILE_NAME"), QStringLiteral("Name of the database file")},
        {QStringLiteral("PROFILE"), QStringLiteral("Profile name")},
        {QStringLiteral("ROLE"), QStringLiteral("Role name")},
        {QStringLiteral("GRANTED_ROLE"), QStringLiteral("Granted role name")},
        {QStringLiteral("ADMIN_OPTION"), QStringLiteral("Grant was with the ADMIN option")},
        {QStringLiteral("DEFAULT_ROLE"), QStringLiteral("Role is designated as a DEFAULT ROLE for the user")},
        {QStringLiteral("ACCOUNT_STATUS"), QStringLiteral("Status of the account")},
    };
    return comments;
}

QString TrimmedRest(const QString &line, int from)
{
    return line.mid(from).trimmed();
}

TOraType ParseDictType(const QString &text)
{
    static const QRegularExpression params(QStringLiteral("\\(([0-9, ]+)\\)"));
    QList<int> numbers;
    auto it = params.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        for (const QString &n : m.captured(1).split(QLatin1Char(','))) {
            numbers << n.trimmed().toInt();
        }
    }
    QString name = text;
    name.remove(params);
    TOraType type;
    if (!TOraType::FromName(name.simplified(), numbers.value(0, -1), numbers.value(1, -1), false, type)) {
        throw EEngineError(600, QStringLiteral("internal error code, arguments: [dictionary type], [%1]").arg(text));
    }
    return type;
}

std::vector<TDictView> ParseDictSpec(const QString &spec)
{
    std::vector<TDictView> views;
    QString *last = nullptr;
    for (const QString &raw : spec.split(QLatin1Char('\n'))) {
        if (raw.trimmed().isEmpty() || raw.trimmed().startsWith(QLatin1String("--"))) {
            continue;
        }
        if (raw.at(0).isSpace()) {
            // A continuation of the previous clause.
            if (last != nullptr) {
                *last += QLatin1Char(' ') + raw.trimmed();
            }
            continue;
        }
        const QString line = raw.trimmed();
        const QString word = line.section(QLatin1Char(' '), 0, 0);
        if (word == QLatin1String("VIEW")) {
            TDictView v;
            const QStringList p = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            v.Name = p.value(1);
            v.Forms = p.value(2);
            v.DropInUser = p.value(3, QStringLiteral("-"));
            views.push_back(v);
            last = nullptr;
            continue;
        }
        if (views.empty()) {
            continue;
        }
        TDictView &v = views.back();
        const int skip = int(word.size()) + 1;
        if (word == QLatin1String("COMMENT")) {
            v.Comment = TrimmedRest(line, skip);
            last = &v.Comment;
        } else if (word == QLatin1String("FROM")) {
            v.From = TrimmedRest(line, skip);
            last = &v.From;
        } else if (word == QLatin1String("WHERE")) {
            v.Where = TrimmedRest(line, skip);
            last = &v.Where;
        } else if (word == QLatin1String("OWN")) {
            v.Own = TrimmedRest(line, skip);
            last = &v.Own;
        } else if (word == QLatin1String("OBJ")) {
            v.Obj = TrimmedRest(line, skip);
            last = &v.Obj;
        } else if (word == QLatin1String("ALLW")) {
            v.AllFilter = TrimmedRest(line, skip);
            last = &v.AllFilter;
        } else if (word == QLatin1String("USERW")) {
            v.UserFilter = TrimmedRest(line, skip);
            last = &v.UserFilter;
        } else if (word == QLatin1String("ALLCOMMENT")) {
            v.AllComment = TrimmedRest(line, skip);
            last = &v.AllComment;
        } else if (word == QLatin1String("ALLALSO")) {
            v.AllAlso = TrimmedRest(line, skip);
            last = &v.AllAlso;
        } else if (word == QLatin1String("ALLCOLS")) {
            v.AllColumns = TrimmedRest(line, skip).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            last = nullptr;
        } else if (word == QLatin1String("DESCR") && !v.Columns.empty()) {
            // the comment of the column above
            v.Columns.back().Comment = TrimmedRest(line, skip);
            last = &v.Columns.back().Comment;
        } else {
            TDictColumn c;
            QString decl = line;
            const int eq = int(line.indexOf(QLatin1String(" = ")));
            if (eq > 0) {
                decl = line.left(eq).trimmed();
                c.Expr = line.mid(eq + 3).trimmed();
            }
            QStringList parts = decl.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            c.Name = parts.takeFirst();
            if (!parts.isEmpty() && parts.last() == QLatin1String("NN")) {
                c.Nullable = false;
                parts.removeLast();
            }
            c.Type = ParseDictType(parts.join(QLatin1Char(' ')));
            v.Columns.push_back(c);
            last = &v.Columns.back().Expr;
        }
    }
    return views;
}

// The columns of one form of a view, in its order.
std::vector<TDictColumn> FormColumns(const TDictView &v, QChar form)
{
    std::vector<TDictColumn> columns;
    if (form == QLatin1Char('A') && !v.AllColumns.isEmpty()) {
        for (const QString &item : v.AllColumns) {
            const QString name = item.section(QLatin1Char('='), 0, 0);
            const QString of = item.contains(QLatin1Char('=')) ? item.section(QLatin1Char('='), 1) : name;
            const auto it = std::find_if(v.Columns.begin(), v.Columns.end(), [&](const TDictColumn &c) { return c.Name == of; });
            if (it == v.Columns.end()) {
                throw EEngineError(600, QStringLiteral("internal error code, arguments: [dictionary view %1], [%2]")
                                            .arg(v.Name, item));
            }
            columns.push_back(*it);
            columns.back().Name = name;
        }
        return columns;
    }
    for (const TDictColumn &c : v.Columns) {
        if (form == QLatin1Char('U') && c.Name == v.DropInUser) {
            continue;
        }
        columns.push_back(c);
    }
    return columns;
}

QString DictSelect(const TDictView &v, QChar form)
{
    QStringList items;
    for (const TDictColumn &c : FormColumns(v, form)) {
        items << QStringLiteral("%1 AS %2").arg(c.Expr.isEmpty() ? QStringLiteral("NULL") : c.Expr, SqlIdent(c.Name));
    }
    QString sql = QStringLiteral("SELECT ") + items.join(QStringLiteral(", "));
    if (v.From.isEmpty()) {
        // The database holds nothing of this kind: the view is empty.
        return sql + QStringLiteral(" WHERE 0");
    }
    sql += QStringLiteral(" FROM ") + v.From;
    QStringList where;
    if (form == QLatin1Char('A') && !v.AllAlso.isEmpty()) {
        // the USER_ form's rows and those the user sees through its roles, in one condition
        where << QStringLiteral("(%1 AND (%2 OR %3))").arg(v.Where, v.UserFilter, v.AllAlso);
    } else if (!v.Where.isEmpty()) {
        where << QLatin1Char('(') + v.Where + QLatin1Char(')');
    }
    if (form == QLatin1Char('A') && v.AllAlso.isEmpty()) {
        if (!v.AllFilter.isEmpty()) {
            where << QLatin1Char('(') + v.AllFilter + QLatin1Char(')');
        } else if (!v.Own.isEmpty()) {
            where << QStringLiteral("brv_visible(%1, %2, 0)").arg(v.Own, v.Obj.isEmpty() ? QStringLiteral("NULL") : v.Obj);
        }
    } else if (form == QLatin1Char('U')) {
        if (!v.UserFilter.isEmpty()) {
            where << QLatin1Char('(') + v.UserFilter + QLatin1Char(')');
        } else if (!v.Own.isEmpty()) {
            where << v.Own + QStringLiteral(" = brv_user()");
        }
    }
    if (!where.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    }
    return sql;
}

QString FormName(const TDictView &v, QChar form)
{
    switch (form.toLatin1()) {
    case 'A':
        return QStringLiteral("ALL_") + v.Name;
    case 'D':
        return QStringLiteral("DBA_") + v.Name;
    case 'U':
        return QStringLiteral("USER_") + v.Name;
    default:
        return v.Name;
    }
}

void CreateDictView(TCatalog &cat, const TDictView &v, QChar form)
{
    const QString name = FormName(v, form);
    const QString select = DictSelect(v, form);
    const QString sys = QStringLiteral("SYS");
    long long id = 0;
    try {
        id = cat.CreateView(sys, name, QStringLiteral("select * from sys.") + name.toLower(), select);
    } catch (const EEngineError &e) {
        throw EEngineError(600, QStringLiteral("internal error code, arguments: [dictionary view %1], [%2]")
                                    .arg(name, e.Message()));
    }
    const std::vector<TDictColumn> formColumns = FormColumns(v, form);
    std::vector<TCatColumn> columns;
    for (const TDictColumn &c : formColumns) {
        TCatColumn col;
        col.Name = c.Name;
        col.Type = c.Type;
        col.Nullable = c.Nullable;
        columns.push_back(col);
    }
    cat.SetViewColumns(id, columns);
    const QString &comment = form == QLatin1Char('A') && !v.AllComment.isEmpty() ? v.AllComment : v.Comment;
    if (!comment.isEmpty()) {
        cat.SetComment(id, {}, comment);
    }
    const auto &comments = DictColumnComments();
    for (const TDictColumn &c : formColumns) {
        const auto it = comments.constFind(c.Name);
        if (!c.Comment.isEmpty()) {
            cat.SetComment(id, c.Name, c.Comment);
        } else if (it != comments.constEnd()) {
            cat.SetComment(id, c.Name, it.value());
        }
    }
    if (!IsProtectedDictionaryName(sys, name)) {
        cat.GrantObjectPrivilege(QStringLiteral("PUBLIC"), id, QStringLiteral("SELECT"), sys);
    }
    cat.CreateSynonym(QStringLiteral("PUBLIC"), name, sys, name);
}

} // namespace

bool IsProtectedDictionaryName(const QString &owner, const QString &name)
{
    if (owner != QLatin1String("SYS")) {
        return false;
    }
    for (const char *prefix : {"DBA_", "CDB_", "V_$", "GV_$", "V$", "GV$"}) {
        if (name.startsWith(QLatin1String(prefix))) {
            return true;
        }
    }
    return false;
}

namespace {

// Makes the views of these families of DictSpecTables again: missing ones are created, present
// ones get their new expressions (their columns are the same).
void RefreshTableViews(TCatalog &cat, const QStringList &families, const QString &spec = DictSpecTables())
{
    for (const TDictView &v : ParseDictSpec(spec)) {
        if (!families.contains(v.Name)) {
            continue;
        }
        for (const QChar form : v.Forms) {
            const QString name = FormName(v, form);
            const QVariant id = SqlScalar(cat.Db(), QStringLiteral("SELECT obj_id FROM brv_objects WHERE owner = 'SYS' AND "
                                                                   "object_name = ? AND object_type = 'VIEW'"), {name});
            if (!id.isValid()) {
                CreateDictView(cat, v, form);
                continue;
            }
            // Same columns, new expressions: only the SQLite view changes, where the file stores
            // one (sessions make the others from the catalogue's text).
            const QString sqliteName =
                SqlScalar(cat.Db(), QStringLiteral("SELECT sqlite_name FROM brv_objects WHERE obj_id = ?"), {id}).toString();
            const QString select = DictSelect(v, form);
            if (SqlScalar(cat.Db(), QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'view' AND name = ?"), {sqliteName})
                    .isValid()) {
                SqlExec(cat.Db(), QStringLiteral("DROP VIEW %1").arg(SqlIdent(sqliteName)));
                SqlExec(cat.Db(), QStringLiteral("CREATE VIEW %1 AS %2").arg(SqlIdent(sqliteName), select));
            }
            TSqlStmt upd(cat.Db(), QStringLiteral("UPDATE brv_views SET sqlite_text = ? WHERE obj_id = ?"));
            upd.Bind(1, select).Bind(2, id).Run();
        }
    }
}

} // namespace

void RefreshPartitionDictionary(TCatalog &cat)
{
    RefreshTableViews(cat, {QStringLiteral("TABLES"), QStringLiteral("INDEXES"), QStringLiteral("TAB_PARTITIONS"),
                            QStringLiteral("TAB_SUBPARTITIONS"), QStringLiteral("PART_TABLES"), QStringLiteral("PART_INDEXES"),
                            QStringLiteral("IND_PARTITIONS"), QStringLiteral("PART_KEY_COLUMNS"),
                            QStringLiteral("SUBPART_KEY_COLUMNS")});
}

void RefreshObjectDictionary(sqlite3 *db)
{
    // Files made before the engine kept operators and database links have their views empty
    // (a select of nothing); they read the catalogue tables once made again.
    const QVariant text = SqlScalar(db, QStringLiteral("SELECT v.sqlite_text FROM brv_objects o JOIN brv_views v ON v.obj_id = o.obj_id "
                                                       "WHERE o.owner = 'SYS' AND o.object_name = 'DBA_DB_LINKS'"));
    if (!text.isValid() || !text.toString().endsWith(QLatin1String(" WHERE 0"))) {
        return;
    }
    SqlExec(db, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        TCatalog cat(db);
        RefreshTableViews(cat, {QStringLiteral("OPERATORS"), QStringLiteral("OPANCILLARY"), QStringLiteral("OPARGUMENTS"),
                                QStringLiteral("OPBINDINGS"), QStringLiteral("DB_LINKS")},
                          DictSpecObjects());
        SqlExec(db, QStringLiteral("COMMIT"));
    } catch (...) {
        SqlExec(db, QStringLiteral("ROLLBACK"));
        throw;
    }
}

void RefreshColumnDictionary(sqlite3 *db)
{
    // Files made before columns recorded the collation written show it once their column
    // views are made again; the views of such files read no name ('rtrim' marks the new ones).
    const QVariant sql = SqlScalar(db, QStringLiteral("SELECT s.sql FROM brv_objects o JOIN sqlite_schema s ON s.name = o.sqlite_name "
                                                      "WHERE o.owner = 'SYS' AND o.object_name = 'DBA_TAB_COLUMNS'"));
    if (!sql.isValid() || sql.toString().contains(QLatin1String("rtrim(c.ora_type"))) {
        return;
    }
    SqlExec(db, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        TCatalog cat(db);
        RefreshTableViews(cat, {QStringLiteral("TAB_COLUMNS"), QStringLiteral("TAB_COLS")});
        SqlExec(db, QStringLiteral("COMMIT"));
    } catch (...) {
        SqlExec(db, QStringLiteral("ROLLBACK"));
        throw;
    }
}

void UnstoreSystemViews(TCatalog &cat)
{
    std::vector<QString> names;
    {
        TSqlStmt find(cat.Db(), QStringLiteral("SELECT o.sqlite_name FROM brv_objects o JOIN brv_views v ON v.obj_id = o.obj_id "
                                               "WHERE o.owner = 'SYS' AND o.object_type = 'VIEW' AND o.sqlite_name IS NOT NULL "
                                               "AND v.sqlite_text IS NOT NULL"));
        while (find.Step()) {
            names.push_back(find.Text(0));
        }
    }
    for (const QString &name : names) {
        SqlExec(cat.Db(), QStringLiteral("DROP VIEW IF EXISTS %1").arg(SqlIdent(name)));
    }
}

void FillDictionaryIndexNames(sqlite3 *db)
{
    SqlExec(db, QStringLiteral(
        "DELETE FROM brv_dict_index_names; "
        "INSERT INTO brv_dict_index_names(owner, index_name, obj_id, con_id, table_obj_id) "
        "SELECT o.owner, o.object_name, i.obj_id, NULL, i.table_obj_id FROM brv_indexes i JOIN brv_objects o ON o.obj_id = i.obj_id "
        "UNION ALL SELECT k.owner, k.constraint_name, NULL, k.con_id, k.obj_id FROM brv_constraints k "
        "WHERE k.constraint_type IN ('P', 'U') AND k.index_obj_id IS NULL"));
}

void BuildDictionaryViews(TCatalog &cat)
{
    SqlExec(cat.Db(), QString::fromUtf8(kDictHelperSql));
    FillDictionaryIndexNames(cat.Db());
    WriteCataloguePlannerStats(cat.Db());
    StampDictionaryVersion(cat.Db(), DictionaryVersion());
    QStringList privileges;
    int number = 0;
    for (const char *name : kDictPrivilegeNames) {
        privileges << QStringLiteral("(%1, %2)").arg(--number).arg(SqlText(QString::fromLatin1(name)));
    }
    SqlExec(cat.Db(), QStringLiteral("CREATE VIEW brv_dict_privilege_map(privilege, name) AS VALUES %1")
                          .arg(privileges.join(QStringLiteral(", "))));
    for (const QString &spec : {DictSpecTables(), DictSpecObjects(), DictSpecSecurity(), DictSpecOther(), DictSpecMViews(), DictSpecJobs()}) {
        for (const TDictView &v : ParseDictSpec(spec)) {
            for (const QChar form : v.Forms) {
                CreateDictView(cat, v, form);
            }
        }
    }
    // RECYCLEBIN is the user's own recycle bin.
    cat.CreateSynonym(QStringLiteral("PUBLIC"), QStringLiteral("RECYCLEBIN"), QStringLiteral("SYS"),
                      QStringLiteral("USER_RECYCLEBIN"));
}

} // namespace engine
