#pragma once

// The shadow catalogue: SQLite tables of the engine's own that record every Oracle object with
// Oracle's attributes, and the operations that keep the catalogue and the physical SQLite
// objects in step. Every method runs on the connection it was given, inside the caller's
// transaction; it throws EEngineError.

#include "engine/Engine.h"
#include "engine/types/OraType.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct sqlite3;

namespace engine {

// Name of the hidden INTEGER PRIMARY KEY column a table has, so ROWIDs survive rebuilds. A table
// whose primary key is one whole-number column has none: its key is SQLite's row id (see
// TCatalog::KeyRowidColumn).
inline constexpr const char *kRowidColumn = "$rid";

// The hidden column of a table with ROW ARCHIVAL: '0' for an active row, any other value for an
// archived one.
inline constexpr const char *kArchiveStateColumn = "ORA_ARCHIVE_STATE";

// The catalogue format this build writes (PRAGMA user_version).
inline constexpr int kCatalogVersion = 5;

struct TCatColumn {
    QString Name;
    TOraType Type;
    bool Nullable = true;
    QString Default;       // Oracle expression text, empty when none
    QString Identity;      // "", "ALWAYS", "BY DEFAULT", "BY DEFAULT ON NULL"
    long long IdentitySequence = 0; // the sequence behind an identity column
    QString NotNullName;   // constraint name of an explicit NOT NULL (else generated)
    QString SqliteName;    // physical column name (read back from the catalogue)
    // A virtual column: Default holds its expression as written, SqliteExpression the same
    // expression over the physical columns, as SQLite computes it.
    bool Virtual = false;
    QString SqliteExpression;
    bool Hidden = false;   // a system column (SYS_NC_OID$ of an object table): in TAB_COLS only
    // An INVISIBLE column: named by a statement, never in * nor in an INSERT without columns.
    bool Invisible = false;
    // Where the column stands among the visible ones (SELECT *, COLUMN_ID): its column_id until
    // it is made visible again, which puts it after every other column.
    long long VisibleOrder = 0;
};

// TOraType as stored in brv_columns.ora_type.
QString SerializeOraType(const TOraType &type);
TOraType DeserializeOraType(const QString &text);

struct TCatConstraint {
    QString Name;        // empty: SYS_Cnnnnn is generated
    QString Type;        // P U R C
    QStringList Columns;
    QString Condition;   // C: Oracle text of the search condition
    QString SqliteCondition; // C: the condition as SQLite evaluates it
    QString RefOwner, RefTable;
    QStringList RefColumns;
    QString DeleteRule = QStringLiteral("NO ACTION"); // NO ACTION, CASCADE, SET NULL
    bool Enabled = true;
    bool Deferrable = false;
    bool InitiallyDeferred = false;
    bool Validated = true; // false: ENABLE NOVALIDATE, the rows there before were not checked
    bool Rely = false;
};

struct TObjectRef {
    long long ObjectId = 0;
    QString Owner;
    QString Name;
    QString Type;       // TABLE, VIEW, SEQUENCE, SYNONYM, INDEX, ...
    QString SqliteName; // physical name of tables, views and indexes
};

// An object or collection type as SQL storage sees it (from the type catalogue).
struct TCatUserType {
    QString Owner, Name;
    TOraTypeCode Code = TOraTypeCode::otObject;  // otObject, otNestedTable or otVarray
    long long Limit = 0;                          // VARRAY(n)
    TOraType Element;                             // collections: the element's type
    std::vector<std::pair<QString, TOraType>> Attributes;  // objects: attributes in order, inherited first
    QString SuperOwner, SuperName;                // objects: the supertype, empty for a root type
    bool Final = true;
    bool Instantiable = true;
    TOraType Type() const { return TOraType::Named(Code, Owner, Name); }
};

// NESTED TABLE / VARRAY columns and object tables as the dictionary shows them.
struct TCatNestedTable {
    QString Column;        // the parent table's column
    QString StorageTable;  // STORE AS name (nested tables)
    QString ReturnType;    // "VALUE" / "LOCATOR"
};

// An object table's row as SQL reads it (VALUE(), OBJECT_VALUE, DEREF): the JSON object of its
// attributes and "$type", built from the columns (Sql: how SQLite names each).
struct TObjectRowColumn {
    QString Name;
    QString Sql;
    TOraType Type;
};
QString ObjectRowJsonSql(const std::vector<TObjectRowColumn> &columns, const QString &rowType);
// A REF as SQL holds it: the object table's id (8 hexadecimal digits) and the row's object
// identifier (32). RefSql builds it from the table id and the SYS_NC_OID$ column.
QString RefSql(long long tableId, const QString &oidSql);
// The columns of a constraint in their order.
QStringList ConstraintColumns(sqlite3 *db, long long conId);
// The JSON text of the object a REF points to; nullopt when the row is gone (dangling) or the
// text is no REF.
std::optional<QString> DerefObject(sqlite3 *db, const QString &ref);

class TCatalog {
public:
    explicit TCatalog(sqlite3 *db) : FDb(db) {}

    // Creates the catalogue tables in an empty database.
    void CreateSchema();

    long long NewObjectId();
    QString NewConstraintName(); // SYS_Cnnnnn
    static QString Now();        // current time in the DATE encoding

    // Users and roles.
    void CreateUser(const QString &name, const QString &passwordHash, bool locked = false);
    void CreateRole(const QString &name);
    bool UserExists(const QString &name) const;
    bool RoleExists(const QString &name) const;
    void GrantSystemPrivilege(const QString &grantee, const QString &privilege, bool admin = false);
    void GrantRole(const QString &grantee, const QString &role, bool admin = false);
    // A grant of the whole object, or of one column (INSERT, UPDATE, REFERENCES); granted again it
    // stays one grant, with the grant option when either grant had it.
    void GrantObjectPrivilege(const QString &grantee, long long objectId, const QString &privilege,
                              const QString &grantor, bool grantable = false, const QString &column = {});

    // Objects.
    std::optional<TObjectRef> FindObject(const QString &owner, const QString &name) const;
    std::optional<TObjectRef> FindObject(long long objectId) const;
    long long AddObject(const QString &owner, const QString &name, const QString &type,
                        const QString &sqliteName, bool generated = false);
    // Picks a SQLite name for a new object that no existing SQLite object uses.
    QString NewSqliteName(const QString &owner, const QString &name) const;

    // Creates a table with its columns and constraints (catalogue and SQLite).
    long long CreateTable(const QString &owner, const QString &name,
                          const std::vector<TCatColumn> &columns,
                          const std::vector<TCatConstraint> &constraints,
                          const QString &physical = {});
    std::vector<TCatColumn> TableColumns(long long objectId) const;
    // Records a constraint of a table (the SQLite objects follow with RebuildTable).
    void AddConstraint(long long tableId, const TCatConstraint &constraint);
    // The table's columns a check condition names, in the order it names them first.
    QStringList CheckConditionColumns(long long tableId, const QString &condition);
    // The triggers that keep a scoped REF column to its scoped table (ORA-22889).
    void CreateScopeGuards(long long tableId);
    void DropConstraintObjectsOf(long long tableId);
    // Marks a column virtual, computed from the SQLite expression (RebuildTable puts it in place).
    void SetVirtualExpression(long long tableId, const QString &column, const QString &sqliteExpression);
    // ALTER TABLE .. MODIFY (c VISIBLE | INVISIBLE).
    void SetColumnVisible(long long tableId, const QString &column, bool visible);
    // The hidden ORA_ARCHIVE_STATE column of ROW ARCHIVAL (catalogue row only).
    static TCatColumn ArchiveStateColumn();
    void AddHiddenColumn(long long tableId, const TCatColumn &c);
    // Whether the table has ROW ARCHIVAL (its ORA_ARCHIVE_STATE column).
    bool HasRowArchival(long long tableId) const;
    // A column just added by ALTER TABLE .. ADD takes the last place among the visible ones.
    void PlaceAddedColumn(long long tableId, const QString &column);
    // Adds to an older file's catalogue tables the columns this version has.
    void AddMissingColumns();
    // ALTER TABLE .. READ ONLY / READ WRITE: a read-only table refuses row changes (ORA-12081).
    void SetReadOnly(long long tableId, bool readOnly);
    bool IsReadOnly(long long tableId) const;
    // Recreates the SQLite table of a table from its catalogue entry, keeping rows and ROWIDs.
    void RebuildTable(long long objectId);
    // The physical column that is a table's row id: a table created with a primary key of one
    // whole-number column (NUMBER(p) with p <= 18) keeps its rows keyed on it, one B-tree
    // instead of a table and a key index; its ROWID then follows the key, as the ROWID of an
    // index-organized table does. Empty for a table with the hidden row id column.
    QString KeyRowidColumn(const QString &sqliteTable) const;
    // True when a table keyed on its primary key no longer has a key that qualifies.
    bool KeyRowidOutdated(long long objectId) const;

    long long CreateSequence(const QString &owner, const QString &name, long long start,
                             long long increment = 1, long long minValue = 1,
                             const QString &maxValue = QStringLiteral("9999999999999999999999999999"),
                             bool cycle = false, int cache = 20, bool order = false);
    long long CreateView(const QString &owner, const QString &name, const QString &oracleText,
                         const QString &sqliteSelect, const QStringList &columnNames = {});
    long long CreateSynonym(const QString &owner, const QString &name, const QString &tableOwner,
                            const QString &tableName);
    void SetComment(long long objectId, const QString &column, const QString &comment);
    // Records the Oracle types of a view's columns (for describe and for the translator).
    void SetViewColumns(long long viewId, const std::vector<TCatColumn> &columns);

    // User-defined types: an object or collection type by owner and name (nullopt when there is
    // none; SYS also has the collection types every database has, ODCIVARCHAR2LIST and the like), and the subtypes of an object type (owner.name) with it, for substitutable storage.
    std::optional<TCatUserType> FindUserType(const QString &owner, const QString &name) const;
    bool IsSubtype(const QString &owner, const QString &name, const QString &ofOwner, const QString &ofName) const;
    // The storage of nested-table and varray columns, and whether a table is an object table.
    void AddNestedTable(long long tableId, const TCatNestedTable &nested);
    void SetObjectTable(long long tableId, const QString &typeOwner, const QString &typeName);
    // OWNER.TYPE of an object table, empty for a relational table.
    QString ObjectTableType(long long tableId) const;

    sqlite3 *Db() const { return FDb; }

private:
    // keyRowid: "" never keys the rows on the primary key, "*" does when the key qualifies, a
    // column name only when that column is the qualifying key. Returns the key column used.
    QString CreatePhysicalTable(long long objectId, const QString &sqliteName, const QString &keyRowid);
    QString QualifyingKeyColumn(long long objectId) const;
    void CreateConstraintObjects(long long tableId);
    void DropConstraintObjects(long long tableId);
    void CreateReadOnlyGuards(long long tableId);
    void DropReadOnlyGuards(long long tableId);

    sqlite3 *FDb; // not owned
};

} // namespace engine
