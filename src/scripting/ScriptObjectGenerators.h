#pragma once

// The generators of materialized views and their logs, clusters, sequences and synonyms.
//
// Names the scripts write as the dictionary holds them (a materialized view, a log's master, a
// cluster, a synonym's target owner) are written bare when Oracle reads them back as the same
// name, else between double quotes, so that a mixed-case name still gives a script that runs.

#include "scripting/ScriptGenerator.h"

// CREATE MATERIALIZED VIEW with its build (or ON PREBUILT TABLE), cache, logging, parallel,
// index, update, rewrite and refresh lines, the query and "/"; in browser mode the comments.
class TScriptMViewGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
};

// CREATE MATERIALIZED VIEW LOG ON schema.master (ObjectName is the master table) and "/".
class TScriptMViewLogGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;

    // Adds one option to the WITH line: the first one starts it with "  WITH ", each further
    // one follows a ", "; the option in the keyword case.
    static void AddWithOption(QString &Line, const QString &Option);
};

// CREATE CLUSTER name( with the key columns and their types, one a line, and ");".
class TScriptClusterGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
};

// CREATE SEQUENCE; in browser mode with START WITH and the grants on the sequence.
class TScriptSequenceGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;

    // A sequence's row as the dictionary gives it, every value as text.
    struct TValues {
        QString MinValue;
        QString MaxValue;
        QString IncrementBy;
        QString CycleFlag;
        QString OrderFlag;
        QString CacheSize;
        QString LastNumber;
    };
    // The lines of the CREATE SEQUENCE statement of Name (without the grants). START WITH is
    // written in browser mode only. A maximum of "1E27" (the text older servers give for a
    // sequence without maximum) is written as NOMAXVALUE; any other maximum as MAXVALUE, so the
    // 28 nines of newer servers give an equal statement.
    static QStringList StatementLines(const QString &Name, const TValues &Values,
                                      bool SchemaBrowser);
};

// CREATE [PUBLIC] SYNONYM name FOR [owner.]object[@link];
class TScriptSynonymGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
};
