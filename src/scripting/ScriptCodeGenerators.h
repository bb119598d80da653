#pragma once

// The generators of code objects and small schema objects: triggers, object and collection
// types, operators, index types, dimensions, libraries, outlines, directories and database links.
// They read the dictionary only; a database link's password, which no dictionary view holds, is
// asked for when the script runs (the substitution variable _LINK_PASSWORD_).

#include "scripting/ScriptGenerator.h"

// CREATE OR REPLACE TRIGGER from the trigger's description, WHEN clause and body, then "/".
class TScriptTriggerGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
    // The own query of the trigger's status (for OwnQuery).
    static QString StatusText();
};

// A collection type as one CREATE OR REPLACE TYPE line; an object type as its stored header and
// body, each block followed by "/".
class TScriptTypeGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
    // The own query of a collection type's element and bounds (for OwnQuery).
    static QString CollectionText();

protected:
    void WriteCollectionType(const QString &ObjectName, const QString &SchemaName,
                             const TAddLineProc &OutputProc);
    // The stored source of Word ("TYPE" or "TYPE BODY") with its first line rewritten as
    // "CREATE OR REPLACE <Word> <name> ..."; blank lines at the end dropped. True when the
    // header line was written.
    bool WriteTypeSource(const QString &Word, const QString &ObjectName, const QString &SchemaName,
                         const TAddLineProc &OutputProc);
};

// The body of an object type alone, followed by "/".
class TScriptTypeBodyGenerator : public TScriptTypeGenerator
{
public:
    using TScriptTypeGenerator::TScriptTypeGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
};

// CREATE OR REPLACE OPERATOR with every binding: arguments, return type, index context,
// ancillary primary operators and the implementing function.
class TScriptOperatorGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
    // "(TYPE, TYPE)" of one binding of an operator, or an empty text when it has no arguments.
    QString GetBindingArguments(const QString &SchemaName, const QString &OperatorName,
                                int Binding);
};

// CREATE OR REPLACE INDEXTYPE with its operators, implementation type and array DML types.
class TScriptIndexTypeGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
};

// CREATE DIMENSION with its levels, hierarchies and attributes.
class TScriptDimensionGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
};

// CREATE OR REPLACE LIBRARY name IS 'file'.
class TScriptLibraryGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
};

// CREATE OR REPLACE OUTLINE name [FOR CATEGORY c] ON statement.
class TScriptOutlineGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
};

// CREATE OR REPLACE DIRECTORY name AS 'path'.
class TScriptDirectoryGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
};

// CREATE [PUBLIC] DATABASE LINK; a link with a user (other than CURRENT_USER) gets
// IDENTIFIED BY "&&_LINK_PASSWORD_", which the script executor asks for once.
class TScriptDBLinkGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
};
