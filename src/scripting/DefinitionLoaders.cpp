#include "scripting/DefinitionLoaders.h"

#include "core/ConfigManager.h"
#include "core/TextUtils.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryObjectInfo.h"
#include "oracle/DDQueryPerObject.h"
#include "oracle/DDQuerySingle.h"
#include "oracle/OraUtils.h"
#include "oracle/OracleManager.h"
#include "scripting/ScriptTableGenerators.h"
#include "scripting/ScriptUtils.h"

#include <algorithm>
#include <stdexcept>

namespace
{

// The switches as they are now (the defaults without a configuration manager).
struct TLoaderSwitches {
    bool IndexIgnoreTablespace = true;
    bool TableIgnoreColumnComments = true;
    bool TableIgnoreColumnOrder = false;
    bool TableIgnoreComment = true;
    bool TableIgnoreConstraintOrder = true;
};

TLoaderSwitches LoaderSwitches()
{
    TLoaderSwitches s;
    if (ConfigManager && ConfigManager->SchemaCompare()) {
        const TSchemaCompareConfig &c = *ConfigManager->SchemaCompare();
        s.IndexIgnoreTablespace = c.IndexIgnoreTablespace;
        s.TableIgnoreColumnComments = c.TableIgnoreColumnComments;
        s.TableIgnoreColumnOrder = c.TableIgnoreColumnOrder;
        s.TableIgnoreComment = c.TableIgnoreComment;
        s.TableIgnoreConstraintOrder = c.TableIgnoreConstraintOrder;
    }
    return s;
}

TOracleManager &LoaderManager()
{
    TOracleManager *manager = TOracleManager::Instance();
    if (!manager) {
        throw std::runtime_error("No Oracle connection is available.");
    }
    return *manager;
}

// Not parented: the caller frees the dataset on every way out.
std::unique_ptr<TBrenvoDataset> LoaderQuery(TConnID ConnID, TOracleFactoryQueryClass QueryClass,
                                            const QString &Schema, const QString &Name)
{
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(ConnID, Schema, Name, QueryClass, sql);
    return std::unique_ptr<TBrenvoDataset>(
        LoaderManager().OpenQuery(ConnID, nullptr, sql, nullptr, true));
}

QString LoaderField(TBrenvoDataset &Dataset, const QString &Name)
{
    TOraField *field = Dataset.FindField(Name);
    return field && !field->IsNull() ? field->AsString() : QString();
}

QString LoaderPosition(TBrenvoDataset &Dataset)
{
    return LPad(LoaderField(Dataset, QStringLiteral("COLUMN_POSITION")), 5, u' ') + u'|';
}

} // namespace

TDefinitionLoader::TDefinitionLoader(QObject *AOwner, TConnID AConnID, const QString &ASchemaName,
                                     const QString &AnObjectName, const QString &AnObjectType)
    : FConnID(AConnID), FObjectName(AnObjectName), FObjectType(AnObjectType), FOwner(AOwner),
      FSchemaName(ASchemaName)
{
}

TDefinitionLoader::~TDefinitionLoader() = default;

QString TDefinitionLoader::Generate(TScriptGeneratorClass Generator, const QString &TypeName) const
{
    if (!OracleScriptGenerator) {
        throw std::runtime_error("The script generator is not available.");
    }
    return OracleScriptGenerator->GenerateScript(FConnID, Generator, TypeName, FObjectName,
                                                 FSchemaName);
}

void TDefinitionLoader::LoadScript()
{
    QStringList lines;
    SplitLines(Generate(GetGeneratorClass(), QString()), lines);
    FScript = lines;
}

const QStringList &TDefinitionLoader::Script()
{
    if (FScript.isEmpty()) {
        LoadScript();
    }
    return FScript;
}

void TScriptDefinitionLoader::LoadGrants()
{
    // Read as the table generator reads a table's (grants by other schemas' names; a grant to
    // the schema itself is not possible).
    TOracleManager &manager = LoaderManager();
    const bool dba = manager.UseDBAViews(FConnID);
    TSQLLines sql;
    sql.Add(QStringLiteral("select grantee, privilege, grantable from %1_tab_privs where %2 = ")
                .arg(dba ? QStringLiteral("dba") : QStringLiteral("all"),
                     dba ? QStringLiteral("owner") : QStringLiteral("table_schema")));
    sql.AddBind(QStringLiteral(":p_owner"), FSchemaName);
    sql.Add(QStringLiteral(" and table_name = "));
    sql.AddBind(QStringLiteral(":p_name"), FObjectName);
    FGrants.clear();
    const std::unique_ptr<TBrenvoDataset> ds(
        manager.OpenQuery(FConnID, nullptr, sql, nullptr, true));
    for (; !ds->Eof(); ds->Next()) {
        FGrants << LoaderField(*ds, QStringLiteral("GRANTEE")) + u' ' +
                       LoaderField(*ds, QStringLiteral("PRIVILEGE")) + u' ' +
                       LoaderField(*ds, QStringLiteral("GRANTABLE"));
    }
    FGrants.sort();
}

bool TScriptDefinitionLoader::SameGrants(const TDefinitionLoader *Other) const
{
    const auto *other = dynamic_cast<const TScriptDefinitionLoader *>(Other);
    return other && FGrants == other->FGrants;
}

bool TScriptDefinitionLoader::IsEqual(const TDefinitionLoader *Other) const
{
    if (!Other || Other->LoadedScript().size() != FScript.size() || !SameGrants(Other)) {
        return false;
    }
    const QStringList &other = Other->LoadedScript();
    for (qsizetype i = 0; i < FScript.size(); ++i) {
        if (TrimRightBlanks(FScript.at(i)) != TrimRightBlanks(other.at(i))) {
            return false;
        }
    }
    return true;
}

void TScriptDefinitionLoader::LoadDefinitions()
{
    Script();
    if (HasGrants()) {
        LoadGrants();
    }
}

#define SCRIPT_LOADER_IMPL(Name, Generator)                                                        \
    TDefinitionLoaderClass Name::Class()                                                           \
    {                                                                                              \
        return [](QObject *AOwner, TConnID AConnID, const QString &ASchemaName,                    \
                  const QString &AnObjectName,                                                     \
                  const QString &AnObjectType) -> std::unique_ptr<TDefinitionLoader> {             \
            return std::make_unique<Name>(AOwner, AConnID, ASchemaName, AnObjectName,              \
                                          AnObjectType);                                           \
        };                                                                                         \
    }                                                                                              \
    TScriptGeneratorClass Name::GetGeneratorClass() const                                          \
    {                                                                                              \
        return TScriptGeneratorClass::Generator;                                                   \
    }

SCRIPT_LOADER_IMPL(TFunctionDefinitionLoader, TScriptFunctionGenerator)
SCRIPT_LOADER_IMPL(TMViewDefinitionLoader, TScriptMViewGenerator)
SCRIPT_LOADER_IMPL(TMViewLogDefinitionLoader, TScriptMViewLogGenerator)
SCRIPT_LOADER_IMPL(TProcedureDefinitionLoader, TScriptProcedureGenerator)
SCRIPT_LOADER_IMPL(TSynonymDefinitionLoader, TScriptSynonymGenerator)
SCRIPT_LOADER_IMPL(TTypeDefinitionLoader, TScriptTypeGenerator)
SCRIPT_LOADER_IMPL(TViewDefinitionLoader, TScriptViewGenerator)
SCRIPT_LOADER_IMPL(TPackageDefinitionLoader, TScriptPackageGenerator)
SCRIPT_LOADER_IMPL(TTriggerDefinitionLoader, TScriptTriggerGenerator)
SCRIPT_LOADER_IMPL(TIndexDefinitionLoader, TScriptIndexGenerator)
SCRIPT_LOADER_IMPL(TSequenceDefinitionLoader, TScriptSequenceGenerator)
SCRIPT_LOADER_IMPL(TTableDefinitionLoader, TScriptTableGenerator)

#undef SCRIPT_LOADER_IMPL

void TPackageDefinitionLoader::LoadScript()
{
    // An empty type word, as every loader passes: see the unit's header.
    const QString header = Generate(TScriptGeneratorClass::TScriptPackageGenerator, QString());
    const QString body = Generate(TScriptGeneratorClass::TScriptPackageBodyGenerator, QString());
    QStringList lines;
    SplitLines(TrimControlChars(header) + QStringLiteral("\r\n/\r\n") + body, lines);
    for (QString &line : lines) {
        line = TrimControlChars(line).isEmpty() ? QString() : TrimRightBlanks(line);
    }
    FScript = lines;
}

bool TTriggerDefinitionLoader::EqualBelowFirstLine(const TDefinitionLoader *Other,
                                                   bool &Decided) const
{
    Decided = Other && !FScript.isEmpty() && FScript.size() == Other->LoadedScript().size();
    return Decided &&
           std::equal(FScript.cbegin() + 1, FScript.cend(), Other->LoadedScript().cbegin() + 1);
}

bool TTriggerDefinitionLoader::IsEqual(const TDefinitionLoader *Other) const
{
    bool decided = false;
    const bool equal = EqualBelowFirstLine(Other, decided);
    return decided ? equal : TScriptDefinitionLoader::IsEqual(Other);
}

void TIndexDefinitionLoader::LoadDefinitions()
{
    const TLoaderSwitches switches = LoaderSwitches();
    FColumns.clear();
    FUnique = false;
    FIndexType.clear();
    FTableName.clear();
    FTableOwner.clear();
    FTablespace.clear();
    bool partitioned = false;
    {
        auto ds = LoaderQuery(FConnID, TDDQueryIndexInfo::Class(), FSchemaName, FObjectName);
        if (!ds->Eof()) {
            FUnique = LoaderField(*ds, QStringLiteral("UNIQUENESS"))
                          .compare(QLatin1String("UNIQUE"), Qt::CaseInsensitive) == 0;
            FIndexType = LoaderField(*ds, QStringLiteral("INDEX_TYPE"));
            FTableName = LoaderField(*ds, QStringLiteral("TABLE_NAME"));
            const QString owner = LoaderField(*ds, QStringLiteral("TABLE_OWNER"));
            // An index on the schema's own table compares equal across schemas.
            FTableOwner = owner != FSchemaName ? owner : QString();
            FTablespace = switches.IndexIgnoreTablespace
                              ? QString()
                              : LoaderField(*ds, QStringLiteral("TABLESPACE_NAME"));
            // INVISIBLE, UNUSABLE, COMPRESS n and the partitioning are written by the index's DDL
            FIndexType += u' ' + LoaderField(*ds, QStringLiteral("VISIBILITY")) + u' ' +
                          (LoaderField(*ds, QStringLiteral("STATUS")) == QLatin1String("UNUSABLE")
                               ? QStringLiteral("UNUSABLE")
                               : QString());
            if (LoaderField(*ds, QStringLiteral("COMPRESSION")) == QLatin1String("ENABLED")) {
                FIndexType += QStringLiteral(" COMPRESS ") + LoaderField(*ds, QStringLiteral("PREFIX_LENGTH"));
            }
            partitioned = LoaderField(*ds, QStringLiteral("PARTITIONED")) == QLatin1String("YES");
        }
    }
    if (partitioned) {
        TScriptIndexGenerator generator(FConnID);
        FIndexType += u'\n' + generator.PartitionLines(FSchemaName, FObjectName).join(u'\n');
    }
    {
        auto ds = LoaderQuery(FConnID, TDDQueryColumnsPerIndex::Class(), FSchemaName, FObjectName);
        for (; !ds->Eof(); ds->Next()) {
            FColumns.append(LoaderPosition(*ds) + LoaderField(*ds, QStringLiteral("COLUMN_NAME")));
            // what the index's DDL writes beside its columns
            if (LoaderField(*ds, QStringLiteral("DESCEND")) == QLatin1String("DESC")) {
                FColumns.append(LoaderPosition(*ds) + QStringLiteral("DESC"));
            }
        }
    }
    if (FIndexType.contains(QLatin1String("FUNCTION-BASED"))) {
        auto ds =
            LoaderQuery(FConnID, TDDQueryExpressionsPerIndex::Class(), FSchemaName, FObjectName);
        for (; !ds->Eof(); ds->Next()) {
            FColumns.append(LoaderPosition(*ds) +
                            LoaderField(*ds, QStringLiteral("COLUMN_EXPRESSION")));
        }
    }
    FColumns.sort();
}

bool TIndexDefinitionLoader::IsEqual(const TDefinitionLoader *Other) const
{
    const auto *other = dynamic_cast<const TIndexDefinitionLoader *>(Other);
    return other && FObjectName == other->FObjectName && FColumns == other->FColumns &&
           FUnique == other->FUnique && FIndexType == other->FIndexType &&
           FTableName == other->FTableName && FTableOwner == other->FTableOwner &&
           FTablespace == other->FTablespace;
}

void TSequenceDefinitionLoader::LoadDefinitions()
{
    LoadGrants();
    auto ds = LoaderQuery(FConnID, TDDQuerySequenceInfo::Class(), FSchemaName, FObjectName);
    if (ds->Eof()) {
        FMinValue = FMaxValue = FIncrementBy = FCycleFlag = FOrderFlag = FCacheSize = QString();
        return;
    }
    FMinValue = LoaderField(*ds, QStringLiteral("MIN_VALUE"));
    FMaxValue = LoaderField(*ds, QStringLiteral("MAX_VALUE"));
    FIncrementBy = LoaderField(*ds, QStringLiteral("INCREMENT_BY"));
    FCycleFlag = LoaderField(*ds, QStringLiteral("CYCLE_FLAG"));
    FOrderFlag = LoaderField(*ds, QStringLiteral("ORDER_FLAG"));
    FCacheSize = LoaderField(*ds, QStringLiteral("CACHE_SIZE"));
}

bool TSequenceDefinitionLoader::IsEqual(const TDefinitionLoader *Other) const
{
    const auto *other = dynamic_cast<const TSequenceDefinitionLoader *>(Other);
    return other && FObjectName == other->FObjectName && FMinValue == other->FMinValue &&
           FMaxValue == other->FMaxValue && FIncrementBy == other->FIncrementBy &&
           FCycleFlag == other->FCycleFlag && FOrderFlag == other->FOrderFlag &&
           FCacheSize == other->FCacheSize && FGrants == other->FGrants;
}

void TTableDefinitionLoader::LoadDefinitions()
{
    const TLoaderSwitches switches = LoaderSwitches();
    FColumns.clear();
    FConstraints.clear();
    FComment.clear();
    TTableExtras extras;
    {
        auto ds = LoaderQuery(FConnID, TDDQueryColumnsPerTable::Class(), FSchemaName, FObjectName);
        TBrenvoDataset &row = *ds;
        const TDataTypeRowReader reader = [&row](const QString &Name) -> std::optional<QVariant> {
            TOraField *f = row.FindField(Name);
            if (!f) {
                return std::nullopt;
            }
            return f->IsNull() ? QVariant() : QVariant(f->AsString());
        };
        TScriptTableGenerator generator(FConnID);
        extras = generator.ReadTableExtras(FSchemaName, FObjectName, true);
        const QHash<QString, TTgColumnKind> &kinds = extras.Columns;
        for (; !ds->Eof(); ds->Next()) {
            const QString name = LoaderField(row, QStringLiteral("NAME"));
            const TTgColumnKind kind = kinds.value(name);
            QString line = name + u' ' + GetDataTypeText(reader) + u' ' +
                           LoaderField(row, QStringLiteral("NULLABLE")) + u' ' +
                           (kind.Virtual ? QStringLiteral("VIRTUAL ") : kind.Identity + u' ') +
                           // an identity column's default names its schema's own sequence
                           (kind.Identity.isEmpty()
                                ? TrimControlChars(LoaderField(row, QStringLiteral("DATA_DEFAULT")))
                                : QString());
            if (!switches.TableIgnoreColumnComments) {
                line += QStringLiteral(" \"") +
                        TrimControlChars(LoaderField(row, QStringLiteral("COMMENTS"))) + u'"';
            }
            FColumns.append(line);
        }
    }
    {
        auto ds =
            LoaderQuery(FConnID, TDDQueryConstraintPerTable::Class(), FSchemaName, FObjectName);
        QString pkName;
        // The NOT NULL constraints too: their names and states are part of the table.
        SplitLines(GetConstraintClauses(*ds, pkName, false, true, true), FConstraints);
    }
    {
        TScriptTableGenerator generator(FConnID);
        FPartitioning = extras.NestedTables + generator.PartitionLines(FSchemaName, FObjectName, extras);
        if (!extras.Cluster.isEmpty()) {
            FPartitioning.prepend(QStringLiteral("CLUSTER ") + extras.Cluster);
        }
        if (!extras.Temporary.isEmpty()) {
            FPartitioning.prepend(QStringLiteral("GLOBAL TEMPORARY ") + extras.Temporary);
        }
        if (!extras.IotThreshold.isEmpty()) {
            FPartitioning.prepend(QStringLiteral("ORGANIZATION INDEX PCTTHRESHOLD ") + extras.IotThreshold);
        }
    }
    // Grants by other schemas' names; a grant to the schema itself is not possible.
    FGrants = extras.Grants;
    FGrants.sort();
    if (switches.TableIgnoreColumnOrder) {
        FColumns.sort();
    }
    if (switches.TableIgnoreConstraintOrder) {
        FConstraints.sort();
    }
    if (!switches.TableIgnoreComment) {
        auto ds = LoaderQuery(FConnID, TDDQueryTableComment::Class(), FSchemaName, FObjectName);
        FComment =
            ds->Eof() ? QString() : TrimControlChars(LoaderField(*ds, QStringLiteral("COMMENTS")));
    }
}

bool TTableDefinitionLoader::IsEqual(const TDefinitionLoader *Other) const
{
    const auto *other = dynamic_cast<const TTableDefinitionLoader *>(Other);
    return other && FObjectName == other->FObjectName && FColumns == other->FColumns &&
           FConstraints == other->FConstraints && FComment == other->FComment &&
           FPartitioning == other->FPartitioning && FGrants == other->FGrants;
}
