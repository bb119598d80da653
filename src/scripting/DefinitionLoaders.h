#pragma once

// The comparable definition of one object of a schema comparison. Most kinds compare their
// generated DDL line by line; tables, indexes and sequences compare a summary read from the data
// dictionary, shaped by the schema compare settings. Every loader also gives the object's DDL for
// the side-by-side view.
//
// Every loader passes an empty type word to the script generator, the package loader included:
// with a type word the generator would take the server's DBMS_METADATA text where the source
// setting asks for it, and the comparison would compare server-made texts. So the compare always
// compares the program's own scripts.

#include "core/Seams.h"
#include "core/CoreTypes.h"

#include <QObject>
#include <QStringList>

#include <memory>

class TDefinitionLoader;

using TDefinitionLoaderClass = std::unique_ptr<TDefinitionLoader> (*)(QObject *AOwner,
                                                                      TConnID AConnID,
                                                                      const QString &ASchemaName,
                                                                      const QString &AnObjectName,
                                                                      const QString &AnObjectType);

class TDefinitionLoader
{
public:
    TDefinitionLoader(QObject *AOwner, TConnID AConnID, const QString &ASchemaName,
                      const QString &AnObjectName, const QString &AnObjectType);
    virtual ~TDefinitionLoader();
    TDefinitionLoader(const TDefinitionLoader &) = delete;
    TDefinitionLoader &operator=(const TDefinitionLoader &) = delete;

    virtual TScriptGeneratorClass GetGeneratorClass() const = 0;
    // Fills the script (the DDL text, one line per entry).
    virtual void LoadScript();
    // Equality with the reference object's loader (null: not equal).
    virtual bool IsEqual(const TDefinitionLoader *Other) const = 0;
    // Called once right after creation: script loaders generate the script, structural loaders
    // read their summary.
    virtual void LoadDefinitions() = 0;

    // The DDL text; generated on first use (again while the generator gives nothing).
    const QStringList &Script();
    // The script as far as it is made (empty before the first Script call of a structural
    // loader).
    const QStringList &LoadedScript() const { return FScript; }

    TConnID ConnID() const { return FConnID; }
    const QString &ObjectName() const { return FObjectName; }
    const QString &ObjectType() const { return FObjectType; }
    const QString &SchemaName() const { return FSchemaName; }

protected:
    // The generator's text of one object of this loader's connection and schema.
    QString Generate(TScriptGeneratorClass Generator, const QString &TypeName) const;

    TConnID FConnID;
    QString FObjectName;
    QString FObjectType;
    QObject *FOwner;
    QString FSchemaName;
    QStringList FScript;
};

// Loaders that compare the script: equal when both have as many lines and the lines are equal
// once trailing blanks and control characters are cut.
// Objects other schemas are granted rights on (views, sequences, stored code) are equal only
// with the same grants.
class TScriptDefinitionLoader : public TDefinitionLoader
{
public:
    using TDefinitionLoader::TDefinitionLoader;
    bool IsEqual(const TDefinitionLoader *Other) const override;
    void LoadDefinitions() override;

    QStringList FGrants; // "GRANTEE PRIVILEGE GRANTABLE", sorted

protected:
    virtual bool HasGrants() const { return false; }
    // The grants on this loader's object, read into FGrants.
    void LoadGrants();
    bool SameGrants(const TDefinitionLoader *Other) const;
};

#define SCRIPT_DEFINITION_LOADER(Name, Grants)                                                     \
    class Name : public TScriptDefinitionLoader                                                    \
    {                                                                                              \
    public:                                                                                        \
        using TScriptDefinitionLoader::TScriptDefinitionLoader;                                    \
        static TDefinitionLoaderClass Class();                                                     \
        TScriptGeneratorClass GetGeneratorClass() const override;                                  \
                                                                                                   \
    protected:                                                                                     \
        bool HasGrants() const override { return Grants; }                                         \
    };

SCRIPT_DEFINITION_LOADER(TFunctionDefinitionLoader, true)
SCRIPT_DEFINITION_LOADER(TMViewDefinitionLoader, false)
SCRIPT_DEFINITION_LOADER(TProcedureDefinitionLoader, true)
SCRIPT_DEFINITION_LOADER(TSynonymDefinitionLoader, false)
SCRIPT_DEFINITION_LOADER(TTypeDefinitionLoader, true)
SCRIPT_DEFINITION_LOADER(TViewDefinitionLoader, true)

#undef SCRIPT_DEFINITION_LOADER

// The package header, "/", then the body; blank lines made empty and trailing blanks cut.
class TPackageDefinitionLoader : public TScriptDefinitionLoader
{
public:
    using TScriptDefinitionLoader::TScriptDefinitionLoader;
    static TDefinitionLoaderClass Class();
    TScriptGeneratorClass GetGeneratorClass() const override;
    void LoadScript() override;

protected:
    bool HasGrants() const override { return true; }
};

// Triggers whose scripts differ only in the first line (the owner-qualified name) are equal.
class TTriggerDefinitionLoader : public TScriptDefinitionLoader
{
public:
    using TScriptDefinitionLoader::TScriptDefinitionLoader;
    static TDefinitionLoaderClass Class();
    TScriptGeneratorClass GetGeneratorClass() const override;
    bool IsEqual(const TDefinitionLoader *Other) const override;

protected:
    // With as many lines on both sides: the lines after the first are the same (exact).
    bool EqualBelowFirstLine(const TDefinitionLoader *Other, bool &Decided) const;
};

// A materialized view log's first line names its master qualified by the owner
// ("... LOG ON CMPA.T"); the master's name is what matches the logs of two schemas, so that line
// does not count, as a trigger's first line does not.
class TMViewLogDefinitionLoader : public TTriggerDefinitionLoader
{
public:
    using TTriggerDefinitionLoader::TTriggerDefinitionLoader;
    static TDefinitionLoaderClass Class();
    TScriptGeneratorClass GetGeneratorClass() const override;
};

// Columns (and expressions) by position, uniqueness, index type, table, the table's owner when it
// is another schema, and the tablespace unless ignored.
class TIndexDefinitionLoader : public TScriptDefinitionLoader
{
public:
    using TScriptDefinitionLoader::TScriptDefinitionLoader;
    static TDefinitionLoaderClass Class();
    TScriptGeneratorClass GetGeneratorClass() const override;
    bool IsEqual(const TDefinitionLoader *Other) const override;
    void LoadDefinitions() override;

    QStringList FColumns;
    bool FUnique = false;
    QString FIndexType;
    QString FTableName;
    QString FTableOwner;
    QString FTablespace;
};

// The six limits and flags of a sequence (not its current value).
class TSequenceDefinitionLoader : public TScriptDefinitionLoader
{
public:
    using TScriptDefinitionLoader::TScriptDefinitionLoader;
    static TDefinitionLoaderClass Class();
    TScriptGeneratorClass GetGeneratorClass() const override;
    bool IsEqual(const TDefinitionLoader *Other) const override;
    void LoadDefinitions() override;

    QString FMinValue;
    QString FMaxValue;
    QString FIncrementBy;
    QString FCycleFlag;
    QString FOrderFlag;
    QString FCacheSize;

protected:
    bool HasGrants() const override { return true; }
};

// Column lines, constraint clause lines and the table comment, as the settings shape them.
class TTableDefinitionLoader : public TScriptDefinitionLoader
{
public:
    using TScriptDefinitionLoader::TScriptDefinitionLoader;
    static TDefinitionLoaderClass Class();
    TScriptGeneratorClass GetGeneratorClass() const override;
    bool IsEqual(const TDefinitionLoader *Other) const override;
    void LoadDefinitions() override;

    QStringList FColumns;
    QString FComment;
    QStringList FConstraints;
    QStringList FPartitioning; // the partitioning clause as the generator writes it
};
