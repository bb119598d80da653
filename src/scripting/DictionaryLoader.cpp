/*
 * Reads the objects of one schema into a dictionary, kind by kind, and lists how two such
 * dictionaries differ. Each Load method describes its kind in a small record and passes it to
 * LoadObjects, which lists the names, adds one object per name to FDictionary and has that
 * object's definition loader read its definition. CompareKinds ties each kind's class to its Load
 * method, and CompareDictionaries goes through the same table. Both dictionaries must be loaded
 * before they are compared, since the comparison works on the objects they already hold.
 */
#include "scripting/DictionaryLoader.h"

#include "core/ConfigManager.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/BrenvoSession.h"
#include "oracle/DDQueryLists.h"
#include "oracle/OracleManager.h"
#include "scripting/Differences.h"

#include <stdexcept>

// What LoadObjects needs to know about one kind. The records are filled by position, so the order
// of the fields matters. ObjectType is more than a label: LoadObjects compares it with "VIEW",
// "SEQUENCE" and "INDEX" to choose the names it leaves out, and passes it on to the definition
// loader. NameColumn must be a column of the query's result.
struct TdtmDictionaryLoader::TLoadKind {
    TOracleFactoryQueryClass Query;
    const char *ObjectType;
    const char *NameColumn;
    TOracleObjectClass ObjectClass;
    TDefinitionLoaderClass LoaderClass;
    QStringList CustomInfo;
};

TdtmDictionaryLoader::TdtmDictionaryLoader(QObject *AOwner, TConnID AConnID,
                                           const QString &ASchemaName)
    : FOwner(AOwner), FConnID(AConnID), FSchemaName(ASchemaName)
{
}

TdtmDictionaryLoader::~TdtmDictionaryLoader() = default;

// Without a connection manager the text ends after " at ", where LoadObjects throws instead.
QString TdtmDictionaryLoader::GetDescription() const
{
    TOracleManager *manager = TOracleManager::Instance();
    return FSchemaName + QStringLiteral(" at ") +
           (manager ? manager->GetConnDescriptor(FConnID) : QString());
}

// The names are built in the query, so a queue table ORDERS gives AQ$ORDERS, ready to be matched
// with a view's name. Only Oracle errors are caught; anything else reaches the caller.
QStringList TdtmDictionaryLoader::QueueTableViews(TOracleManager &Manager) const
{
    QStringList views;
    TSQLLines sql;
    sql.Add(QStringLiteral("select 'AQ$' || queue_table from all_queue_tables where owner = "));
    sql.AddBind(QStringLiteral(":p_owner"), FSchemaName);
    try {
        const std::unique_ptr<TBrenvoDataset> ds(
            Manager.OpenQuery(FConnID, nullptr, sql, nullptr, true));
        for (; !ds->Eof(); ds->Next()) {
            views.append(ds->Fields(0).AsString());
        }
    } catch (const EBrenvoOracleError &) {
        // a server without queues: no such views
    }
    return views;
}

// GoOn is the caller's stop flag, shared by reference with Progress. If it is already false on
// entry, the names are still queried but no object is added. Nothing is caught here: an error in a
// definition ends the load, and the objects added before it stay in FDictionary.
void TdtmDictionaryLoader::LoadObjects(const TLoadKind &Kind, const TAddObjectEvent &Progress,
                                       bool &GoOn)
{
    TOracleManager *manager = TOracleManager::Instance();
    if (!manager) {
        throw std::runtime_error("No Oracle connection is available.");
    }
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(FConnID, FSchemaName, QString(), Kind.Query, sql,
                                    Kind.CustomInfo);
    // The names are read first and the list closed before any definition is read: the
    // definitions' own queries run on the same session.
    QStringList names;
    // A queue table's view (AQ$ and the table's name) is made by DBMS_AQADM with the table and
    // names its owner in its query: the queue table is compared, its view is part of it.
    QStringList queueViews;
    // This query is finished and its dataset freed before the list below is opened. For other
    // kinds the list stays empty and the test against it leaves out nothing.
    if (qstrcmp(Kind.ObjectType, "VIEW") == 0) {
        queueViews = QueueTableViews(*manager);
    }
    {
        // Not parented: freed here on every way out.
        const std::unique_ptr<TBrenvoDataset> ds(
            manager->OpenQuery(FConnID, nullptr, sql, nullptr, true));
        // The field is looked up once and then gives the value of whichever row the dataset stands
        // on.
        TOraField &name = ds->FieldByName(QString::fromLatin1(Kind.NameColumn));
        const bool sequences = qstrcmp(Kind.ObjectType, "SEQUENCE") == 0;
        // An index the server named for a key: the key is compared with its table, and its
        // name differs from schema to schema.
        TOraField *generated = qstrcmp(Kind.ObjectType, "INDEX") == 0
                                   ? ds->FindField(QStringLiteral("GENERATED"))
                                   : nullptr;
        for (; !ds->Eof(); ds->Next()) {
            // An identity column's sequence is made with its table, under a name the server
            // chooses: it is part of the table, not an object of its own to compare.
            if (sequences && name.AsString().startsWith(QLatin1String("ISEQ$$_"))) {
                continue;
            }
            // A null field means another kind, or a list without this column; then no name is
            // dropped here.
            if (generated != nullptr && generated->AsString() == QLatin1String("Y")) {
                continue;
            }
            if (queueViews.contains(name.AsString())) {
                continue;
            }
            names.append(name.AsString());
        }
    }
    // Counted after the exclusions, so progress covers only objects that are really loaded. With
    // three names Progress gets 0, 1 and 2 of 3, the call coming before each object's definition
    // is read.
    const int total = static_cast<int>(names.size());
    const QString objectType = QString::fromLatin1(Kind.ObjectType);
    for (int count = 0; count < total && GoOn; ++count) {
        TOracleObject *object = FDictionary.AddObject(Kind.ObjectClass);
        object->SetName(names.at(count));
        if (Progress) {
            // A stop requested here takes effect at the next turn of the loop. The current object
            // still gets its definition, so a stop at count 2 leaves three complete objects and
            // none half made.
            Progress(count, total, object->Name(), GoOn);
        }
        // The name must be set before this, as the loader is created from it.
        object->SetDefinition(
            Kind.LoaderClass(FOwner, FConnID, FSchemaName, object->Name(), objectType));
        object->Definition()->LoadDefinitions();
    }
}

// Writes one Load method per use. The record is a temporary that lives until LoadObjects returns,
// which is long enough because it is only read during the call. CustomInfo is left empty, so a
// kind that needs it has its method written out, as LoadIndexes is.
#define LOAD_KIND(Operation, Query, Type, Column, ObjectClass, Loader)                             \
    void TdtmDictionaryLoader::Operation(const TAddObjectEvent &Progress, bool &GoOn)              \
    {                                                                                              \
        LoadObjects({Query::Class(), Type, Column, ObjectClass::Class(), Loader::Class(), {}},     \
                    Progress, GoOn);                                                               \
    }

LOAD_KIND(LoadFunctions, TDDQueryFunctionList, "FUNCTION", "OBJECT_NAME", TOracleFunction,
          TFunctionDefinitionLoader)
LOAD_KIND(LoadMViews, TDDQueryMViewList, "MATERIALIZED VIEW", "OBJECT_NAME", TOracleMView,
          TMViewDefinitionLoader)
LOAD_KIND(LoadMViewLogs, TDDQueryMViewLogList, "MATERIALIZED VIEW LOG", "MASTER", TOracleMViewLog,
          TMViewLogDefinitionLoader)
LOAD_KIND(LoadPackages, TDDQueryPackageList, "PACKAGE", "OBJECT_NAME", TOraclePackage,
          TPackageDefinitionLoader)
LOAD_KIND(LoadProcedures, TDDQueryProcList, "PROCEDURE", "OBJECT_NAME", TOracleProcedure,
          TProcedureDefinitionLoader)
LOAD_KIND(LoadSequences, TDDQuerySequenceList, "SEQUENCE", "SEQUENCE_NAME", TOracleSequence,
          TSequenceDefinitionLoader)
LOAD_KIND(LoadSynonyms, TDDQuerySynonymList, "SYNONYM", "SYNONYM_NAME", TOracleSynonym,
          TSynonymDefinitionLoader)
LOAD_KIND(LoadTables, TDDQueryTableList, "TABLE", "TABLE_NAME", TOracleTable,
          TTableDefinitionLoader)
LOAD_KIND(LoadTriggers, TDDQueryTriggerList, "TRIGGER", "TRIGGER_NAME", TOracleTrigger,
          TTriggerDefinitionLoader)
LOAD_KIND(LoadTypes, TDDQueryTypeList, "TYPE", "OBJECT_NAME", TOracleType, TTypeDefinitionLoader)
LOAD_KIND(LoadViews, TDDQueryViewList, "VIEW", "OBJECT_NAME", TOracleView, TViewDefinitionLoader)

#undef LOAD_KIND

void TdtmDictionaryLoader::LoadIndexes(const TAddObjectEvent &Progress, bool &GoOn)
{
    // The tests run from left to right, so the setting is read only when both objects exist.
    // Without a configuration, LOB indexes count as ignored.
    const bool ignoreLob = !ConfigManager || !ConfigManager->SchemaCompare() ||
                           ConfigManager->SchemaCompare()->IndexIgnoreLobIndexes;
    LoadObjects({TDDQueryIndexList::Class(),
                 "INDEX",
                 "INDEX_NAME",
                 TOracleIndex::Class(),
                 TIndexDefinitionLoader::Class(),
                 {ignoreLob ? QStringLiteral("LOB") : QString()}},
                Progress, GoOn);
}

// The order here is also the order in which differences are listed. The array size must match the
// entries: with too few, the remaining places would hold no functions to call.
const std::array<TCompareKind, 12> &CompareKinds()
{
    static const std::array<TCompareKind, 12> kinds{{
        {"Functions", "chkFunctions", &TOracleFunction::Class,
         &TdtmDictionaryLoader::LoadFunctions},
        {"Indexes", "chkIndexes", &TOracleIndex::Class, &TdtmDictionaryLoader::LoadIndexes},
        {"Materialized views", "chkMViews", &TOracleMView::Class,
         &TdtmDictionaryLoader::LoadMViews},
        {"Materialized view logs", "chkMViewLogs", &TOracleMViewLog::Class,
         &TdtmDictionaryLoader::LoadMViewLogs},
        {"Packages", "chkPackages", &TOraclePackage::Class, &TdtmDictionaryLoader::LoadPackages},
        {"Procedures", "chkProcedures", &TOracleProcedure::Class,
         &TdtmDictionaryLoader::LoadProcedures},
        {"Sequences", "chkSequences", &TOracleSequence::Class,
         &TdtmDictionaryLoader::LoadSequences},
        {"Synonyms", "chkSynonyms", &TOracleSynonym::Class, &TdtmDictionaryLoader::LoadSynonyms},
        {"Tables", "chkTables", &TOracleTable::Class, &TdtmDictionaryLoader::LoadTables},
        {"Triggers", "chkTriggers", &TOracleTrigger::Class, &TdtmDictionaryLoader::LoadTriggers},
        {"Types", "chkTypes", &TOracleType::Class, &TdtmDictionaryLoader::LoadTypes},
        {"Views", "chkViews", &TOracleView::Class, &TdtmDictionaryLoader::LoadViews},
    }};
    return kinds;
}

// Objects only in Reference are listed as created, those only in Target as dropped, and pairs that
// are not equal as altered; equal pairs add nothing. With A and B in Reference and B and C in
// Target, A is created, C is dropped, and B is altered if its two sides differ.
void CompareDictionaries(const TOracleDataDictionary &Reference,
                         const TOracleDataDictionary &Target,
                         const QList<TOracleObjectClass> &Kinds, TDiffList &List)
{
    // Kinds only selects. Asking for tables before functions still lists functions first.
    for (const TCompareKind &kind : CompareKinds()) {
        const TOracleObjectClass cls = kind.Class();
        if (!Kinds.contains(cls)) {
            continue;
        }
        // This pass looks only for missing partners; pairs are left to the second pass, so none is
        // listed twice.
        for (int i = 0; i < Reference.ObjectCount(); ++i) {
            TOracleObject *object = Reference.Objects(i);
            if (object->ClassType() == cls && !Target.FindObject(object)) {
                List.AddDiffObject(object, nullptr, dtCreated);
            }
        }
        for (int i = 0; i < Target.ObjectCount(); ++i) {
            TOracleObject *object = Target.Objects(i);
            if (object->ClassType() != cls) {
                continue;
            }
            TOracleObject *reference = Reference.FindObject(object);
            if (!reference) {
                List.AddDiffObject(nullptr, object, dtDropped);
            } else if (!reference->Equals(object)) {
                List.AddDiffObject(reference, object, dtAltered);
            }
        }
    }
}
