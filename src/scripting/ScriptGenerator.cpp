#include "scripting/ScriptGenerator.h"

#include "core/CharCase.h"
#include "core/ConfigManager.h"
#include "core/TextUtils.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/BrenvoSession.h"
#include "oracle/DDQueryObjectInfo.h"
#include "oracle/DDQueryPerObject.h"
#include "oracle/DDQuerySourceSession.h"
#include "oracle/OracleManager.h"
#include "oracle/SQLCommandPackageCalls.h"
#include "scripting/ScriptAdminGenerators.h"
#include "scripting/ScriptBulkReads.h"
#include "scripting/ScriptCodeGenerators.h"
#include "scripting/ScriptJobGenerators.h"
#include "scripting/ScriptObjectGenerators.h"
#include "scripting/ScriptTableGenerators.h"

#include <QRegularExpression>

#include <stdexcept>

namespace
{

TOracleManager &SgCheckedManager()
{
    TOracleManager *manager = TOracleManager::Instance();
    if (manager == nullptr) {
        throw std::runtime_error("The script generator has no Oracle manager to read from.");
    }
    return *manager;
}

struct TGeneratorEntry {
    TScriptGeneratorClass Class;
    const char *Word; // the dictionary's object type
    std::unique_ptr<TOracleItemGenerator> (*Create)(TConnID ConnID);
};

template <class T> std::unique_ptr<TOracleItemGenerator> Make(TConnID ConnID)
{
    return std::make_unique<T>(ConnID);
}

using G = TScriptGeneratorClass;

// Every generator class and what writes its script.
const TGeneratorEntry GeneratorTable[] = {
    {G::TScriptTableGenerator, "TABLE", &Make<TScriptTableGenerator>},
    {G::TScriptViewGenerator, "VIEW", &Make<TScriptViewGenerator>},
    {G::TScriptIndexGenerator, "INDEX", &Make<TScriptIndexGenerator>},
    {G::TScriptConstraintGenerator, "CONSTRAINT", &Make<TScriptConstraintGenerator>},
    {G::TScriptFunctionGenerator, "FUNCTION", &Make<TScriptFunctionGenerator>},
    {G::TScriptPackageGenerator, "PACKAGE", &Make<TScriptPackageGenerator>},
    {G::TScriptPackageBodyGenerator, "PACKAGE BODY", &Make<TScriptPackageBodyGenerator>},
    {G::TScriptProcedureGenerator, "PROCEDURE", &Make<TScriptProcedureGenerator>},
    {G::TScriptTriggerGenerator, "TRIGGER", &Make<TScriptTriggerGenerator>},
    {G::TScriptTypeGenerator, "TYPE", &Make<TScriptTypeGenerator>},
    {G::TScriptTypeBodyGenerator, "TYPE BODY", &Make<TScriptTypeBodyGenerator>},
    {G::TScriptSequenceGenerator, "SEQUENCE", &Make<TScriptSequenceGenerator>},
    {G::TScriptSynonymGenerator, "SYNONYM", &Make<TScriptSynonymGenerator>},
    {G::TScriptOperatorGenerator, "OPERATOR", &Make<TScriptOperatorGenerator>},
    {G::TScriptMViewGenerator, "MATERIALIZED VIEW", &Make<TScriptMViewGenerator>},
    {G::TScriptMViewLogGenerator, "MATERIALIZED VIEW LOG", &Make<TScriptMViewLogGenerator>},
    {G::TScriptClusterGenerator, "CLUSTER", &Make<TScriptClusterGenerator>},
    {G::TScriptIndexTypeGenerator, "INDEX TYPE", &Make<TScriptIndexTypeGenerator>},
    {G::TScriptDimensionGenerator, "DIMENSION", &Make<TScriptDimensionGenerator>},
    {G::TScriptLibraryGenerator, "LIBRARY", &Make<TScriptLibraryGenerator>},
    {G::TScriptOutlineGenerator, "OUTLINE", &Make<TScriptOutlineGenerator>},
    {G::TScriptDirectoryGenerator, "DIRECTORY", &Make<TScriptDirectoryGenerator>},
    {G::TScriptDBLinkGenerator, "DATABASE LINK", &Make<TScriptDBLinkGenerator>},
    {G::TScriptTableSpaceGenerator, "TABLESPACE", &Make<TScriptTableSpaceGenerator>},
    {G::TScriptRollbackSegmentGenerator, "ROLLBACK SEGMENT",
     &Make<TScriptRollbackSegmentGenerator>},
    {G::TScriptDatabaseGenerator, "DATABASE", &Make<TScriptDatabaseGenerator>},
    {G::TScriptUserGenerator, "USER", &Make<TScriptUserGenerator>},
    {G::TScriptRoleGenerator, "ROLE", &Make<TScriptRoleGenerator>},
    {G::TScriptProfileGenerator, "PROFILE", &Make<TScriptProfileGenerator>},
    {G::TScriptJobGenerator, "JOB", &Make<TScriptJobGenerator>},
    {G::TScriptQueueTableGenerator, "QUEUE TABLE", &Make<TScriptQueueTableGenerator>},
    {G::TScriptQueueGenerator, "QUEUE", &Make<TScriptQueueGenerator>},
    {G::TScriptSchedulerJobClassGenerator, "JOB CLASS", &Make<TScriptSchedulerJobClassGenerator>},
    {G::TScriptSchedulerProgramGenerator, "PROGRAM", &Make<TScriptSchedulerProgramGenerator>},
    {G::TScriptSchedulerScheduleGenerator, "SCHEDULE", &Make<TScriptSchedulerScheduleGenerator>},
    {G::TScriptSchedulerChainGenerator, "CHAIN", &Make<TScriptSchedulerChainGenerator>},
    {G::TScriptSchedulerWindowGroupGenerator, "WINDOW GROUP",
     &Make<TScriptSchedulerWindowGroupGenerator>},
    {G::TScriptSchedulerWindowGenerator, "WINDOW", &Make<TScriptSchedulerWindowGenerator>},
    {G::TScriptSchedulerJobGenerator, "JOB", &Make<TScriptSchedulerJobGenerator>},
    {G::TScriptSchedulerGroupGenerator, "GROUP", &Make<TScriptSchedulerGroupGenerator>},
};

const TGeneratorEntry &EntryOf(TScriptGeneratorClass Generator)
{
    for (const TGeneratorEntry &entry : GeneratorTable) {
        if (entry.Class == Generator) {
            return entry;
        }
    }
    throw std::runtime_error("The script generator does not know this generator class.");
}

// The object types DBMS_METADATA.GET_DDL takes under another name than the dictionary's word.
struct TMetadataName {
    TScriptGeneratorClass Class; // TScriptGeneratorClass(-1): any class
    const char *Word;
    const char *Name;
};

constexpr auto AnyClass = TScriptGeneratorClass(-1);

const TMetadataName MetadataNames[] = {
    // The package word alone asks for package header and body together; each part is
    // asked for once.
    {G::TScriptPackageGenerator, "PACKAGE", "PACKAGE_SPEC"},
    {G::TScriptPackageBodyGenerator, "PACKAGE", "PACKAGE_BODY"},
    {G::TScriptPackageBodyGenerator, "PACKAGE BODY", "PACKAGE_BODY"},
    {G::TScriptTypeGenerator, "TYPE", "TYPE_SPEC"},
    {G::TScriptTypeBodyGenerator, "TYPE", "TYPE_BODY"},
    {G::TScriptTypeBodyGenerator, "TYPE BODY", "TYPE_BODY"},
    {AnyClass, "PACKAGE BODY", "PACKAGE_BODY"},
    {AnyClass, "TYPE BODY", "TYPE_BODY"},
    {AnyClass, "MATERIALIZED VIEW", "MATERIALIZED_VIEW"},
    {AnyClass, "MATERIALIZED VIEW LOG", "MATERIALIZED_VIEW_LOG"},
    {AnyClass, "INDEX TYPE", "INDEXTYPE"},
    {AnyClass, "DATABASE LINK", "DB_LINK"},
    {AnyClass, "ROLLBACK SEGMENT", "ROLLBACK_SEGMENT"},
};

// The statements a DBMS_METADATA call gives for an object (none where it raises ORA-31608,
// nothing of that kind), each ending with its ";" (a block with its "/"). Call names :name and,
// where it takes one, :schema.
QStringList SgMetadataStatements(TOracleManager &Manager, TConnID ConnID, const QString &Call,
                                 const QString &Item, const QString &Schema)
{
    std::unique_ptr<TBrenvoQuery> query(Manager.PrepareQuery(
        ConnID, nullptr,
        QStringList{
            QStringLiteral("begin"), QStringLiteral("  :source := ") + Call + u';',
            QStringLiteral("exception"), QStringLiteral("  when others then"),
            QStringLiteral("    if sqlcode = -31608 then :source := null; else raise; end if;"),
            QStringLiteral("end;")}));
    TOraParams &p = query->Params();
    p.CreateParam(ftString, QStringLiteral("name")).SetAsString(Item);
    if (Call.contains(QLatin1String(":schema"))) {
        p.CreateParam(ftString, QStringLiteral("schema")).SetAsString(Schema);
    }
    TOraParam &text = p.CreateParam(ftOraClob, QStringLiteral("source"), pdOutput);
    Manager.ExecPreparedQuery(query.get());
    static const QRegularExpression statementStart(
        QStringLiteral("(?=^\\s*(COMMENT ON|GRANT|DECLARE) )"),
        QRegularExpression::MultilineOption);
    QStringList statements;
    for (const QString &part : text.AsString().split(statementStart, Qt::SkipEmptyParts)) {
        const QString statement = TrimControlChars(part);
        if (!statement.isEmpty()) {
            // a block (a user's quota) ends with its own "/" line
            statements << (statement.endsWith(u';') || statement.endsWith(u'/') ? statement
                                                                                : statement + u';');
        }
    }
    return statements;
}

bool UseDbmsMetaDataSetting()
{
    return ConfigManager != nullptr && ConfigManager->SchemaBrowser() != nullptr &&
           ConfigManager->SchemaBrowser()->Source &&
           ConfigManager->SchemaBrowser()->Source->UseDbmsMetaData;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TOracleItemGenerator

TOracleItemGenerator::TOracleItemGenerator(TConnID AConnID) : FConnID(AConnID)
{
    if (TOracleManager *manager = TOracleManager::Instance()) {
        FUseDBAViews = manager->UseDBAViews(AConnID);
    }
}

TOracleItemGenerator::~TOracleItemGenerator() = default;

void TOracleItemGenerator::Generate(const QString &, const QString &, const TAddLineProc &) {}

QString TOracleItemGenerator::QuoteName(const QString &Name)
{
    return QuoteScriptName(Name, true);
}

QString TOracleItemGenerator::TablespaceName(const QString &Name) const
{
    // Written as any name goes into SQL (quoted when it needs it; a name no script can carry is
    // refused); the export's substitution variables get the quoted value in DBSetup.sql.
    if (FTablespaces == nullptr || FSchemaBrowser) {
        return QuoteScriptName(Name, false);
    }
    for (qsizetype i = 0; i < FTablespaces->size(); ++i) {
        if (FTablespaces->at(i).compare(Name, Qt::CaseInsensitive) == 0) {
            return QStringLiteral("&_TABLESPACE_%1_").arg(i);
        }
    }
    return QuoteScriptName(Name, false);
}

std::unique_ptr<TBrenvoDataset> TOracleItemGenerator::OpenQuery(TOracleFactoryQueryClass QueryClass,
                                                                const QString &SchemaName,
                                                                const QString &ObjectName,
                                                                const QStringList &CustomInfo)
{
    TOracleManager &manager = SgCheckedManager();
    OracleQueryFactory().BuildQuery(FConnID, SchemaName, ObjectName, QueryClass, FSQL, CustomInfo);
    if (FBulkReads != nullptr) {
        std::unique_ptr<TBrenvoDataset> held;
        if (QueryClass == TDDQueryConstraintPerTable::Class() && !CustomInfo.isEmpty() &&
            !CustomInfo.first().isEmpty()) {
            // one constraint of the table: its rows among the table's
            TSQLLines table;
            OracleQueryFactory().BuildQuery(FConnID, SchemaName, ObjectName, QueryClass, table);
            held = FBulkReads->FindConstraint(table, SchemaName, ObjectName, CustomInfo.first());
        } else {
            held = FBulkReads->Find(FSQL, SchemaName, ObjectName);
        }
        if (held) {
            return held;
        }
    }
    return std::unique_ptr<TBrenvoDataset>(
        manager.OpenQuery(FConnID, nullptr, FSQL, nullptr, true));
}

TSQLLines TOracleItemGenerator::OwnQuery(const QString &Text, const QString &SchemaName,
                                         const QString &ObjectName) const
{
    QString text = Text;
    text.replace(QStringLiteral("%V"), FUseDBAViews ? QStringLiteral("DBA") : QStringLiteral("ALL"));
    TSQLLines sql;
    static const QRegularExpression bind(QStringLiteral(":p_owner|:p_name"));
    qsizetype at = 0;
    for (auto it = bind.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        sql.Add(text.mid(at, m.capturedStart() - at));
        sql.AddBind(m.captured(), m.captured() == QLatin1String(":p_owner")
                                      ? EffectiveSchema(SchemaName)
                                      : ObjectName);
        at = m.capturedEnd();
    }
    sql.Add(text.mid(at));
    return sql;
}

std::unique_ptr<TBrenvoDataset> TOracleItemGenerator::OpenOwnQuery(const QString &Text,
                                                                   const QString &SchemaName,
                                                                   const QString &ObjectName)
{
    TOracleManager &manager = SgCheckedManager();
    FSQL = OwnQuery(Text, SchemaName, ObjectName);
    if (FBulkReads != nullptr) {
        if (std::unique_ptr<TBrenvoDataset> held = FBulkReads->Find(FSQL, SchemaName, ObjectName)) {
            return held;
        }
    }
    return std::unique_ptr<TBrenvoDataset>(
        manager.OpenQuery(FConnID, nullptr, FSQL, nullptr, true));
}

bool TOracleItemGenerator::ServerAtLeast(int Major) const
{
    return SgCheckedManager().GetOracleVersion(FConnID)[0] >= Major;
}

QString TOracleItemGenerator::EffectiveSchema(const QString &SchemaName) const
{
    if (!SchemaName.isEmpty()) {
        return SchemaName;
    }
    return SgCheckedManager().GetCurrentSchema(FConnID);
}

// ---------------------------------------------------------------------------------------------
// Stored source

void TScriptSourceGenerator::Generate(const QString &ObjectName, const QString &SchemaName,
                                      const TAddLineProc &OutputProc)
{
    const QString word = GetObjectTypeName().toUpper();
    auto ds = OpenQuery(TDDQueryObjectSource::Class(), SchemaName, ObjectName, {word});
    const QString prefix = ApplyKeywordCase(QStringLiteral("CREATE OR REPLACE "));
    TOraField &text = ds->FieldByName(QStringLiteral("TEXT"));
    bool first = true;
    for (; !ds->Eof(); ds->Next()) {
        const QString line = TrimRightLineBreaks(CarriedText(text.AsString()));
        OutputProc(first ? prefix + line : line);
        first = false;
    }
}

QString TScriptSourceGenerator::GetObjectTypeName() const
{
    return QString();
}

QString TScriptFunctionGenerator::GetObjectTypeName() const
{
    return ApplyKeywordCase(QStringLiteral("FUNCTION"));
}

QString TScriptPackageGenerator::GetObjectTypeName() const
{
    return ApplyKeywordCase(QStringLiteral("PACKAGE"));
}

QString TScriptPackageBodyGenerator::GetObjectTypeName() const
{
    return ApplyKeywordCase(QStringLiteral("PACKAGE BODY"));
}

QString TScriptProcedureGenerator::GetObjectTypeName() const
{
    return ApplyKeywordCase(QStringLiteral("PROCEDURE"));
}

// ---------------------------------------------------------------------------------------------
// TOracleScriptGenerator

QString TOracleScriptGenerator::ObjectTypeOf(TScriptGeneratorClass Generator)
{
    return QLatin1String(EntryOf(Generator).Word);
}

std::unique_ptr<TOracleItemGenerator>
TOracleScriptGenerator::CreateGenerator(TScriptGeneratorClass Generator, TConnID ConnID)
{
    const TGeneratorEntry &entry = EntryOf(Generator);
    return entry.Create(ConnID);
}

QString TOracleScriptGenerator::MetadataObjectType(TScriptGeneratorClass Generator,
                                                   const QString &TypeName, bool IsForeignKey)
{
    const QString word = TypeName.trimmed().toUpper();
    if (Generator == G::TScriptConstraintGenerator && word == QLatin1String("CONSTRAINT") &&
        IsForeignKey) {
        return QStringLiteral("REF_CONSTRAINT");
    }
    for (const TMetadataName &m : MetadataNames) {
        if (m.Class == Generator && word == QLatin1String(m.Word)) {
            return QLatin1String(m.Name);
        }
    }
    for (const TMetadataName &m : MetadataNames) {
        if (m.Class == AnyClass && word == QLatin1String(m.Word)) {
            return QLatin1String(m.Name);
        }
    }
    return word;
}

void TOracleScriptGenerator::AddLine(const QString &Line)
{
    if (!FSchemaBrowser && Line.isEmpty()) {
        FCurrScript.append(ApplyCharCase(QStringLiteral("REM"), ReadCharCaseSetting(ccsKeyWord)));
    } else {
        FCurrScript.append(Line);
    }
}

QString TOracleScriptGenerator::GenerateMetadata(TConnID ConnID, TScriptGeneratorClass Generator,
                                                 const QString &TypeName, const QString &Item,
                                                 const QString &Schema)
{
    TOracleManager &manager = SgCheckedManager();
    try {
        bool foreignKey = false;
        if (Generator == G::TScriptConstraintGenerator &&
            TypeName.trimmed().compare(QLatin1String("CONSTRAINT"), Qt::CaseInsensitive) == 0) {
            TSQLLines sql;
            OracleQueryFactory().BuildQuery(ConnID, Schema, Item, TDDQueryConstraintInfo::Class(),
                                            sql);
            // Whether it is a foreign key: from the rows read for the caller's list of
            // constraints where it named one, else from the constraint's own query.
            std::unique_ptr<TBrenvoDataset> ds;
            if (FBulkReads != nullptr && FBulkReads->ConnID() == ConnID) {
                FBulkReads->Prepare(Generator, Item, Schema, FSchemaBrowser, true);
                ds = FBulkReads->Find(sql, Schema, Item);
            }
            if (!ds) {
                ds.reset(manager.OpenQuery(ConnID, nullptr, sql, nullptr, true));
            }
            foreignKey =
                !ds->Eof() &&
                ds->FieldByName(QStringLiteral("CONSTRAINT_TYPE")).AsString() == QLatin1String("R");
        }
        TSQLLines sql;
        OracleQueryFactory().BuildQuery(ConnID, TSQLCommandMetaDataGetDdl::Class(), sql);
        std::unique_ptr<TBrenvoQuery> query(manager.PrepareQuery(ConnID, nullptr, sql.Lines()));
        TOraParams &params = query->Params();
        params.CreateParam(ftString, QStringLiteral("object_type"))
            .SetAsString(MetadataObjectType(Generator, TypeName, foreignKey));
        params.CreateParam(ftString, QStringLiteral("name")).SetAsString(Item);
        params.CreateParam(ftString, QStringLiteral("schema")).SetAsString(Schema);
        // The DDL comes back as a CLOB: a large package body is far beyond a string's limit.
        TOraParam &source = params.CreateParam(ftOraClob, QStringLiteral("source"), pdOutput);
        manager.ExecPreparedQuery(query.get());
        QString ddl = TrimControlChars(source.AsString());
        const QString objectType = MetadataObjectType(Generator, TypeName, foreignKey);
        QStringList statements;
        if (objectType == QLatin1String("TABLE") || objectType == QLatin1String("VIEW") ||
            objectType == QLatin1String("MATERIALIZED_VIEW")) {
            // GET_DDL leaves the comments to GET_DEPENDENT_DDL: without them the script would
            // build the object without its comments.
            statements << SgMetadataStatements(
                manager, ConnID,
                QStringLiteral("dbms_metadata.get_dependent_ddl('COMMENT', :name, :schema)"), Item,
                Schema);
        } else if (objectType == QLatin1String("SEQUENCE")) {
            // the own generator writes a sequence's grants: so does this path
            statements << SgMetadataStatements(
                manager, ConnID,
                QStringLiteral("dbms_metadata.get_dependent_ddl('OBJECT_GRANT', :name, :schema)"), Item,
                Schema);
        } else if (objectType == QLatin1String("ROLE") || objectType == QLatin1String("USER")) {
            // and a role's or user's privileges (and a user's quotas) to GET_GRANTED_DDL:
            // without them the role or user made again may do nothing
            QStringList kinds{QStringLiteral("SYSTEM_GRANT"), QStringLiteral("ROLE_GRANT"),
                              QStringLiteral("OBJECT_GRANT")};
            if (objectType == QLatin1String("USER")) {
                kinds << QStringLiteral("TABLESPACE_QUOTA");
            }
            for (const QString &kind : std::as_const(kinds)) {
                statements << SgMetadataStatements(
                    manager, ConnID,
                    QStringLiteral("dbms_metadata.get_granted_ddl('%1', :name)").arg(kind), Item,
                    QString());
            }
        }
        if (!statements.isEmpty()) {
            ddl = (ddl.endsWith(u';') ? ddl : ddl + u';') + QStringLiteral("\r\n\r\n") +
                  statements.join(QStringLiteral("\r\n"));
        }
        return ddl;
    } catch (const EBrenvoOracleError &e) {
        throw EBrenvoOracleError(
            e.Session(), QLatin1String(MetadataErrorPrefix) + QStringLiteral("\r\n") + e.Message(),
            e.ErrorCode(), nullptr);
    } catch (const std::exception &e) {
        throw EBrenvoOracleError(manager.FindSession(ConnID),
                                 QLatin1String(MetadataErrorPrefix) + QStringLiteral("\r\n") +
                                     QString::fromUtf8(e.what()),
                                 0, nullptr);
    }
}

QString TOracleScriptGenerator::GenerateScript(TConnID ConnID, TScriptGeneratorClass Generator,
                                               const QString &TypeName, const QString &Item,
                                               const QString &Schema, const QStringList &Params)
{
    if (Item.isEmpty()) {
        return QString();
    }
    EntryOf(Generator); // an unknown class raises before anything is read
    // A name no script can carry is refused, named, before anything is read or written.
    QuoteOracleName(Item);
    if (!Schema.isEmpty()) {
        QuoteOracleName(Schema);
    }
    TOracleManager &manager = SgCheckedManager();
    if (UseDbmsMetaDataSetting() && !TypeName.trimmed().isEmpty() &&
        CompareOracleVersion(manager.GetOracleVersion(ConnID), OracleVersion100) >= 0) {
        return GenerateMetadata(ConnID, Generator, TypeName, Item, Schema);
    }

    FCurrScript.clear();
    std::unique_ptr<TOracleItemGenerator> generator = CreateGenerator(Generator, ConnID);
    if (FBulkReads != nullptr && FBulkReads->ConnID() == ConnID) {
        FBulkReads->Prepare(Generator, Item, Schema, FSchemaBrowser);
        generator->SetBulkReads(FBulkReads);
    }
    generator->SetTablespaces(&FTablespaces);
    generator->SetSchemaBrowser(FSchemaBrowser);
    for (const QString &param : Params) {
        generator->Params().append(param);
    }
    try {
        generator->Generate(Item, Schema, [this](const QString &Line) { AddLine(Line); });
    } catch (const EOracleNameError &e) {
        // A name inside the object (a column, a grantee, a table it names) that no script can
        // carry: the message says which object's script it stopped.
        const QString object = (Schema.isEmpty() ? QString() : Schema + u'.') + Item;
        throw EOracleNameError(QStringLiteral("The script of the %1 %2 cannot be written: %3")
                                   .arg(ObjectTypeOf(Generator).toLower(), object, e.Message()));
    }
    if (FCurrScript.isEmpty()) {
        return QString();
    }
    QString result;
    qsizetype size = 0;
    for (const QString &line : std::as_const(FCurrScript)) {
        size += line.size() + 2;
    }
    result.reserve(size);
    for (const QString &line : std::as_const(FCurrScript)) {
        result += line;
        result += QStringLiteral("\r\n");
    }
    return result;
}

// ---------------------------------------------------------------------------------------------

TScriptExportModeGuard::TScriptExportModeGuard(TOracleScriptGenerator &Generator)
    : FGenerator(Generator)
{
    FGenerator.SetSchemaBrowser(false);
}

TScriptExportModeGuard::~TScriptExportModeGuard()
{
    FGenerator.SetSchemaBrowser(true);
}

TOracleScriptGenerator *ProgramScriptGenerator()
{
    return dynamic_cast<TOracleScriptGenerator *>(OracleScriptGenerator);
}

void RegisterScriptGenerator()
{
    TSeam<TScriptGeneratorSeam>::SetFactory([]() -> std::unique_ptr<TScriptGeneratorSeam> {
        return std::make_unique<TOracleScriptGenerator>();
    });
}
