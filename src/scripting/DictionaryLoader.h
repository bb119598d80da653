#pragma once

// Loads the objects of one schema into a dictionary for a schema comparison, one kind at a time:
// for each object of the kind a compare object and its definition loader, loaded at once, each
// reported to a progress callback that answers whether to go on.

#include "core/CoreTypes.h"
#include "scripting/DataDictionary.h"
#include "scripting/DefinitionLoaders.h"

#include <QObject>

#include <array>
#include <functional>

class TDiffList;
class TOracleManager;

// Progress of a load: Count objects done of TotalCount, AName the one now loading; GoOn false
// asks the load to stop after this object.
using TAddObjectEvent =
    std::function<void(int Count, int TotalCount, const QString &AName, bool &GoOn)>;

class TdtmDictionaryLoader
{
public:
    TdtmDictionaryLoader(QObject *AOwner, TConnID AConnID, const QString &ASchemaName);
    ~TdtmDictionaryLoader();
    TdtmDictionaryLoader(const TdtmDictionaryLoader &) = delete;
    TdtmDictionaryLoader &operator=(const TdtmDictionaryLoader &) = delete;

    // The schema, " at " and the connection's user@server.
    QString GetDescription() const;
    TOracleDataDictionary &Dictionary() { return FDictionary; }
    const TOracleDataDictionary &Dictionary() const { return FDictionary; }
    TConnID ConnID() const { return FConnID; }
    const QString &SchemaName() const { return FSchemaName; }

    // Each lists every object of its kind in the schema; GoOn is tested before each object, so
    // the object whose progress call answered stop is still loaded.
    void LoadFunctions(const TAddObjectEvent &Progress, bool &GoOn);
    void LoadIndexes(const TAddObjectEvent &Progress, bool &GoOn);
    void LoadMViews(const TAddObjectEvent &Progress, bool &GoOn);
    void LoadMViewLogs(const TAddObjectEvent &Progress, bool &GoOn);
    void LoadPackages(const TAddObjectEvent &Progress, bool &GoOn);
    void LoadProcedures(const TAddObjectEvent &Progress, bool &GoOn);
    void LoadSequences(const TAddObjectEvent &Progress, bool &GoOn);
    void LoadSynonyms(const TAddObjectEvent &Progress, bool &GoOn);
    void LoadTables(const TAddObjectEvent &Progress, bool &GoOn);
    void LoadTriggers(const TAddObjectEvent &Progress, bool &GoOn);
    void LoadTypes(const TAddObjectEvent &Progress, bool &GoOn);
    void LoadViews(const TAddObjectEvent &Progress, bool &GoOn);

private:
    struct TLoadKind;
    // The names of the views DBMS_AQADM made for the schema's queue tables.
    QStringList QueueTableViews(TOracleManager &Manager) const;
    void LoadObjects(const TLoadKind &Kind, const TAddObjectEvent &Progress, bool &GoOn);

    QObject *FOwner;
    TConnID FConnID;
    QString FSchemaName;
    TOracleDataDictionary FDictionary;
};

// A compared kind in the comparison's fixed order: the caption of its check box, the box's
// object name, the class of its compare objects and the load.
struct TCompareKind {
    const char *Caption;
    const char *CheckBoxName;
    TOracleObjectClass (*Class)();
    void (TdtmDictionaryLoader::*Load)(const TAddObjectEvent &, bool &);
};
const std::array<TCompareKind, 12> &CompareKinds();

// Compares the two dictionaries for the given kinds (taken in the fixed order of CompareKinds):
// per kind, first the reference objects missing in the target (dtCreated), then for each target
// object in dictionary order the one missing in the reference (dtDropped) or differing
// (dtAltered). Appends to List.
void CompareDictionaries(const TOracleDataDictionary &Reference,
                         const TOracleDataDictionary &Target,
                         const QList<TOracleObjectClass> &Kinds, TDiffList &List);
