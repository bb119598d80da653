#pragma once

// The generators of the relational core of a schema: tables, views, indexes and constraints.
// The source settings StorageOnTables, StorageOnIndexes, ColumnsInView and ForceCreateViews
// change their text; browser mode adds a table's foreign keys and the comments.

#include "scripting/ScriptGenerator.h"

// CREATE [GLOBAL TEMPORARY] TABLE with columns, constraints, LOB storage, tablespace, storage
// clauses and, in browser mode, the comments.
class TScriptTableGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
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
};

// ALTER TABLE ... ADD (one constraint); nothing for a view's check option or an unknown name.
class TScriptConstraintGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
};
