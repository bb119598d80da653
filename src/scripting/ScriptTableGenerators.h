#pragma once

// The generators of the relational core of a schema: tables, views, indexes and constraints.
// The source settings StorageOnTables, StorageOnIndexes, ColumnsInView and ForceCreateViews
// change their text; browser mode adds a table's foreign keys and the comments.

#include "scripting/ScriptGenerator.h"

#include <QHash>
#include <QSet>

// CREATE [GLOBAL TEMPORARY] TABLE with columns, constraints, LOB storage, tablespace, storage
// clauses and, in browser mode, the comments.
// A column's generation: virtual, or identity with its clause.
struct TTgColumnKind {
    bool Virtual = false;
    bool Invisible = false; // a user's INVISIBLE column
    QString Identity; // "GENERATED .. AS IDENTITY (..)" in the keyword case, empty for none
};

// What a table's DDL writes beside its columns and constraints.
struct TTableExtras {
    QHash<QString, TTgColumnKind> Columns; // virtual and identity columns by name
    QStringList NestedTables;              // NESTED TABLE .. STORE AS .. lines (keyword case)
    QString PartitioningType;              // empty for a table not partitioned
    QString SubpartitioningType;
    QString Interval;
    QString IotThreshold;                  // an index-organized table's PCTTHRESHOLD, else empty
    QStringList Grants;                    // "GRANTEE PRIVILEGE GRANTABLE", read when asked for
    QString Temporary;                     // a temporary table's "SYS$SESSION" or "SYS$TRANSACTION", read when asked for
    QString Cluster;                       // the cluster that stores the table, else empty
};

// What an index's DDL writes beside its columns.
struct TIndexState {
    QSet<int> Descending;
    bool Invisible = false;
    bool Unusable = false;
};

class TScriptTableGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;

    // The virtual and identity columns (servers from 11 and 12 on), the nested-table storage
    // clauses, the kind of partitioning, the index organization and, when ForCompare is set, the
    // grants on the table and a temporary table's duration (which the generator reads with the
    // table's other attributes), read in one query.
    TTableExtras ReadTableExtras(const QString &SchemaName, const QString &ObjectName, bool ForCompare = false);
    // The query ReadTableExtras runs for the script (ForCompare off); empty for a server that
    // has none.
    TSQLLines TableExtrasQuery(const QString &ObjectName, const QString &SchemaName) const;

private:
    QString TableExtrasText(bool ForCompare) const;

public:
    // CLUSTER c (columns) of a table stored in a cluster, the table's columns in the order of
    // the cluster's key.
    QString ClusterClause(const QString &SchemaName, const QString &ObjectName, const QString &Cluster);
    // PARTITION BY .. [INTERVAL (..)] [SUBPARTITION BY ..] and the partitions with their names,
    // bounds, tablespaces and subpartitions, one entry per line; none for a table not partitioned.
    QStringList PartitionLines(const QString &SchemaName, const QString &ObjectName, const TTableExtras &Extras);

    // The own queries of ClusterClause and PartitionLines (for OwnQuery): the key columns of the
    // cluster, of the partitioning or of the subpartitioning, the partitions and subpartitions.
    QString ClusterColumnsText() const;
    static QString KeyColumnsText(bool Subpartitions);
    static QString PartitionsText();
    static QString SubpartitionsText();
};

// CREATE OR REPLACE [FORCE] VIEW with its query, the name of a check option and, in browser mode,
// the comments.
class TScriptViewGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
};

// CREATE [UNIQUE | BITMAP] INDEX ... ON ... (columns and expressions) TABLESPACE ...
class TScriptIndexGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
    // The partitioning of a partitioned index as its script writes it, one entry per line:
    // LOCAL with the partitions' names, or GLOBAL PARTITION BY with names and bounds. The compare
    // reads it too.
    QStringList PartitionLines(const QString &SchemaName, const QString &ObjectName);
    // The own queries of PartitionLines (for OwnQuery): the locality, kind and key columns; the
    // partitions.
    static QString PartitioningText();
    static QString PartitionsText();
};

// ALTER TABLE ... ADD (one constraint); nothing for a view's check option or an unknown name.
class TScriptConstraintGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
};

// Whether the select list of a view's query gives the view's column names by itself (each item
// a column, t.column or an aliased expression whose name is the view's name at its place). A
// query this does not read (WITH, *, set operators before FROM) counts as not giving them.
bool ViewQueryGivesNames(const QString &Query, const QStringList &Names);
