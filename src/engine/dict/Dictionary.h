#pragma once

// The data dictionary: the ALL_, DBA_ and USER_ views over the shadow catalogue, the fixed
// security and storage views, and the SQL functions they and DBMS_METADATA need.
//
// The views are written in a small text form (DictSpec*.cpp): a block per view family names the
// SQLite FROM clause, the owner and object-id expressions that decide visibility, and one line
// per column with its Oracle name, type, nullability and SQLite expression. The builder makes
// the ALL_/DBA_/USER_ forms, records the column types, comments and PUBLIC synonyms.

#include "engine/session/SessionSettings.h"

#include <QString>
#include <QStringList>

#include <functional>

struct sqlite3;

namespace engine {

class TCatalog;
class TSessionImpl;

// Creates every dictionary view in SYS (template build time).
void BuildDictionaryViews(TCatalog &cat);
// Leaves the SYS views of a new database image in the catalogue only: their SQLite views are
// dropped, and each session makes those its statements name (TSessionImpl::UseSystemView). A
// connection to the file then reads no view text of the dictionary when it opens.
void UnstoreSystemViews(TCatalog &cat);
// A file made before partitioned objects existed: the views over the partition catalogue are
// made, or rewritten where older versions made them empty.
void RefreshPartitionDictionary(TCatalog &cat);
// On open: the operator and database link views of a file made before the engine kept them
// are made again over the catalogue tables.
void RefreshObjectDictionary(sqlite3 *db);
// On open: a file whose column views predate the COLLATION column showing the collation written
// gets them made again.
void RefreshColumnDictionary(sqlite3 *db);

// The dictionary's version stamp: a file stamped lower than this build's (or not at all) gets
// the catalogue views of this build when it is opened (UpgradeDictionary); a file stamped higher
// was made by a later build and is read as it is.
int DictionaryVersion();
int StoredDictionaryVersion(sqlite3 *db);
void StampDictionaryVersion(sqlite3 *db, int version);
// Row counts and key spreads of the catalogue tables for SQLite's planner (sqlite_stat1).
void WriteCataloguePlannerStats(sqlite3 *db);
// On open, in one transaction: the SYS views of this build's template replace the file's (text,
// columns, comments; missing ones are added with their grant and PUBLIC synonym), the helper
// views, tables, indexes and triggers of the dictionary are made again, the index names are
// read again, and the stamp is set. Rows of the catalogue and of users are kept. Returns whether
// the file was upgraded.
bool UpgradeDictionary(sqlite3 *db);
// brv_dict_index_names, one row per index the INDEXES views show (an index of the catalogue, or
// a primary or unique key that has none of its own), read again from the catalogue; triggers on
// brv_indexes, brv_objects and brv_constraints keep it up to date afterwards.
void FillDictionaryIndexNames(sqlite3 *db);

// Registers the functions the dictionary views and DBMS_METADATA call on a session connection:
// brv_seg_blocks(sqlite name), brv_get_ddl(type, name, schema).
void RegisterDictionaryFunctions(sqlite3 *db, TSessionImpl *session);
// brv_view_updatable(view id, column name): the UPDATABLE_COLUMNS answers of a view's column as
// three letters Y or N (updatable, insertable, deletable); registered by the function above.
void RegisterUpdatableFunction(sqlite3 *db);

// True for the SYS objects that need SELECT ANY DICTIONARY (or a grant of their own): DBA_,
// CDB_, V_$, GV_$, V$ and GV$ names.
bool IsProtectedDictionaryName(const QString &owner, const QString &name);

// The view texts, one string per family group (DictSpec*.cpp).
QString DictSpecTables();
QString DictSpecObjects();
QString DictSpecScheduler();
QString DictSpecSecurity();
QString DictSpecOther();
QString DictSpecMViews();
QString DictSpecJobs();

// The DDL of an object as DBMS_METADATA.GET_DDL writes it; throws EEngineError (ORA-31603 when
// the object is unknown or not visible).
QString MetadataDdl(sqlite3 *db, const QString &user, bool mayReadAll, const QString &objectType,
                    const QString &name, const QString &schema, const TMetadataTransform &transform = {});
// GET_DDL of MATERIALIZED_VIEW, MATERIALIZED_VIEW_LOG (named by its master table) and CLUSTER
// (DictMetadataMViews.cpp), before SQLTERMINATOR and PRETTY apply; ORA-31603 when there is none.
bool IsMViewMetadataKind(const QString &type);
QString MetadataMViewKindDdl(sqlite3 *db, const QString &type, const QString &name, const QString &schema,
                             const TMetadataTransform &transform);
// What a table's DDL ends with when it is external (ORGANIZATION EXTERNAL ..) or stored in a
// cluster (CLUSTER c (..)); empty otherwise.
QString MetadataTableClauses(sqlite3 *db, long long tableId, const QString &owner, const TMetadataTransform &transform);
// GET_DDL of LIBRARY, INDEXTYPE, DIMENSION, JAVA_SOURCE (object ObjectId of Schema) and
// DIRECTORY, before the transforms' terminator and layout (dict/DictMetadataKinds.cpp). Qualified
// writes "OWNER"."NAME" as EMIT_SCHEMA has it.
QString MetadataSchemaKindDdl(sqlite3 *db, const QString &type, long long objectId, const QString &schema, const QString &name,
                              const std::function<QString(const QString &, const QString &)> &qualified);
// GET_DEPENDENT_DDL: the DDL of the constraints, indexes, triggers, comments or grants of a
// table (ORA-31608 when it has none of that kind).
QString MetadataDependentDdl(sqlite3 *db, const QString &user, bool mayReadAll, const QString &objectType,
                             const QString &baseName, const QString &baseSchema,
                             const TMetadataTransform &transform = {});
// GET_GRANTED_DDL: the system, role or object grants made to a user or role.
QString MetadataGrantedDdl(sqlite3 *db, const QString &user, bool mayReadAll, const QString &objectType,
                           const QString &grantee, const TMetadataTransform &transform = {});

} // namespace engine
