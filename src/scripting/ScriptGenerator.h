#pragma once

// The DDL script generator: one TOracleScriptGenerator serves every caller that shows, writes or
// compares the DDL of an object. For each object kind a generator class (TOracleItemGenerator and
// its descendants) reads the data dictionary and writes the script line by line; with the source
// setting UseDbmsMetaData on, an object type word from the caller and a server of version 10.0 or
// later, the server's DBMS_METADATA.GET_DDL writes it instead. Jobs, queues and scheduler objects
// have no CREATE statement: their callers pass no type word, so their own blocks are always written.
//
// Line ends: an own generator's script has its lines joined by CR LF and ends with CR LF; the
// clause builders hold lone carriage returns inside lines (ScriptUtils.h); texts read from the
// dictionary (view queries, stored source, the server's DDL) keep their own line breaks.

#include "core/Seams.h"
#include "oracle/QueryFactory.h"
#include "scripting/ScriptUtils.h"

#include <QStringList>

#include <memory>

class TBrenvoDataset;
class TScriptBulkReads;

// Base of every generator: made for one GenerateScript call, it writes the script of one object.
class TOracleItemGenerator
{
public:
    explicit TOracleItemGenerator(TConnID AConnID);
    virtual ~TOracleItemGenerator();
    TOracleItemGenerator(const TOracleItemGenerator &) = delete;
    TOracleItemGenerator &operator=(const TOracleItemGenerator &) = delete;

    // Writes the object's script, one OutputProc call per line. The base writes nothing.
    virtual void Generate(const QString &ObjectName, const QString &SchemaName,
                          const TAddLineProc &OutputProc);

    TConnID ConnID() const { return FConnID; }
    bool UseDBAViews() const { return FUseDBAViews; }
    bool SchemaBrowser() const { return FSchemaBrowser; }
    void SetSchemaBrowser(bool Value) { FSchemaBrowser = Value; }
    // The tablespace substitution list of export mode; not owned, may be null.
    void SetTablespaces(const QStringList *Value) { FTablespaces = Value; }
    // Dictionary rows read beforehand for many objects; not owned, may be null.
    void SetBulkReads(const TScriptBulkReads *Value) { FBulkReads = Value; }
    const TScriptBulkReads *BulkReads() const { return FBulkReads; }
    // Options of the caller, one per entry, in the caller's order ("FORCE" for a view).
    QStringList &Params() { return FParams; }
    // The text of the dictionary query the generator ran last.
    const TSQLLines &SQL() const { return FSQL; }
    // The text and binds OpenOwnQuery runs for Text, SchemaName and ObjectName.
    TSQLLines OwnQuery(const QString &Text, const QString &SchemaName,
                       const QString &ObjectName) const;

    // A dictionary name as the scripts write it where a bare name takes the type-name letter
    // case (QuoteScriptName with the case applied).
    static QString QuoteName(const QString &Name);
    // In export mode a tablespace of the substitution list as "&_TABLESPACE_<n>_" (n its
    // zero-based place, names compared ignoring case); otherwise Name as SQL takes it
    // (QuoteScriptName, its case kept).
    QString TablespaceName(const QString &Name) const;

protected:
    // Builds the query class's text for SchemaName and ObjectName into FSQL and opens it
    // unidirectionally.
    std::unique_ptr<TBrenvoDataset> OpenQuery(TOracleFactoryQueryClass QueryClass,
                                              const QString &SchemaName, const QString &ObjectName,
                                              const QStringList &CustomInfo = {});
    // SchemaName, or the connection's current schema when it is empty.
    QString EffectiveSchema(const QString &SchemaName) const;
    // Opens a dictionary query of the generator's own: "%V" in Text stands for the view prefix
    // (ALL or DBA), ":p_owner" and ":p_name" are bound to the schema and object names.
    std::unique_ptr<TBrenvoDataset> OpenOwnQuery(const QString &Text, const QString &SchemaName,
                                                 const QString &ObjectName);
    // The server's version is at least Major.
    bool ServerAtLeast(int Major) const;

    TConnID FConnID = -1;
    QStringList FParams;
    bool FUseDBAViews = false;
    bool FSchemaBrowser = true;
    const QStringList *FTablespaces = nullptr;
    const TScriptBulkReads *FBulkReads = nullptr;
    TSQLLines FSQL;
};

// The stored source of a program unit, line N of the script being line N of the unit:
// "CREATE OR REPLACE " in the keyword case before the first line, no terminator.
class TScriptSourceGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
    // The unit's type word in the keyword case; the base gives an empty text.
    virtual QString GetObjectTypeName() const;
};

class TScriptFunctionGenerator : public TScriptSourceGenerator
{
public:
    using TScriptSourceGenerator::TScriptSourceGenerator;
    QString GetObjectTypeName() const override;
};

class TScriptPackageGenerator : public TScriptSourceGenerator
{
public:
    using TScriptSourceGenerator::TScriptSourceGenerator;
    QString GetObjectTypeName() const override;
};

class TScriptPackageBodyGenerator : public TScriptSourceGenerator
{
public:
    using TScriptSourceGenerator::TScriptSourceGenerator;
    QString GetObjectTypeName() const override;
};

class TScriptProcedureGenerator : public TScriptSourceGenerator
{
public:
    using TScriptSourceGenerator::TScriptSourceGenerator;
    QString GetObjectTypeName() const override;
};

class TOracleScriptGenerator : public TScriptGeneratorSeam
{
public:
    // The script of Item of Schema: empty for an empty Item, without reading anything. Own
    // generators raise what the dictionary raises; a failing DBMS_METADATA call raises
    // EBrenvoOracleError with MetadataErrorPrefix and the server's message.
    QString GenerateScript(TConnID ConnID, TScriptGeneratorClass Generator, const QString &TypeName,
                           const QString &Item, const QString &Schema,
                           const QStringList &Params = {}) override;

    // Browser mode (true, the default) or export mode.
    bool SchemaBrowser() const { return FSchemaBrowser; }
    void SetSchemaBrowser(bool Value) { FSchemaBrowser = Value; }
    // The tablespaces export mode writes as substitution variables (the setter copies).
    const QStringList &Tablespaces() const { return FTablespaces; }
    void SetTablespaces(const QStringList &Value) { FTablespaces = Value; }
    // The lines of the last script generated by an own generator.
    const QStringList &CurrScript() const { return FCurrScript; }
    // Dictionary rows of the objects a caller is about to script, read in bulk (not owned; null
    // for none): the own generators read an object's rows from there where they are held.
    TScriptBulkReads *BulkReads() const { return FBulkReads; }
    void SetBulkReads(TScriptBulkReads *Value) { FBulkReads = Value; }

    // The line procedure handed to the generators: in export mode an empty line becomes "REM"
    // in the keyword letter case.
    void AddLine(const QString &Line);

    // The dictionary object type a generator class writes ("PACKAGE BODY", "INDEX").
    static QString ObjectTypeOf(TScriptGeneratorClass Generator);
    // The own generator of a class, or null.
    static std::unique_ptr<TOracleItemGenerator> CreateGenerator(TScriptGeneratorClass Generator,
                                                                 TConnID ConnID);
    // The object type DBMS_METADATA.GET_DDL takes for a class and the caller's type word
    // (PACKAGE_SPEC, PACKAGE_BODY, MATERIALIZED_VIEW, DB_LINK ...). IsForeignKey tells whether a
    // constraint is a foreign key (REF_CONSTRAINT).
    static QString MetadataObjectType(TScriptGeneratorClass Generator, const QString &TypeName,
                                      bool IsForeignKey = false);

private:
    QString GenerateMetadata(TConnID ConnID, TScriptGeneratorClass Generator,
                             const QString &TypeName, const QString &Item, const QString &Schema);

    QStringList FCurrScript;
    bool FSchemaBrowser = true;
    QStringList FTablespaces;
    TScriptBulkReads *FBulkReads = nullptr;
};

// Export mode for the life of the guard: browser mode comes back on every way out, exceptions
// included. The exporter wraps each export-mode GenerateScript call in one.
class TScriptExportModeGuard
{
public:
    explicit TScriptExportModeGuard(TOracleScriptGenerator &Generator);
    ~TScriptExportModeGuard();
    TScriptExportModeGuard(const TScriptExportModeGuard &) = delete;
    TScriptExportModeGuard &operator=(const TScriptExportModeGuard &) = delete;

private:
    TOracleScriptGenerator &FGenerator;
};

// The program's script generator behind its seam, or null when another one is installed.
TOracleScriptGenerator *ProgramScriptGenerator();

// Installs TOracleScriptGenerator as the program's script generator.
void RegisterScriptGenerator();
