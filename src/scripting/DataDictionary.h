#pragma once

// The in-memory form of one schema for a schema comparison: a dictionary of compare objects, one
// per object of a compared kind, each holding the definition loader that decides equality.

#include <QHash>
#include <QPair>
#include <QString>

#include <memory>
#include <vector>

class TDefinitionLoader;
class TOracleObject;

// A compared kind: the text its objects show as their type and how to make one.
struct TOracleObjectClassInfo {
    const char *TypeName; // "FUNCTION", "MVIEWLOG" ...
    std::unique_ptr<TOracleObject> (*Create)();
};
using TOracleObjectClass = const TOracleObjectClassInfo *;

// One object of a dictionary: its name (for a materialized view log the master table's) and its
// definition, set by the dictionary loader.
class TOracleObject
{
public:
    TOracleObject();
    virtual ~TOracleObject();
    TOracleObject(const TOracleObject &) = delete;
    TOracleObject &operator=(const TOracleObject &) = delete;

    virtual TOracleObjectClass ClassType() const = 0;
    QString TypeName() const { return QString::fromLatin1(ClassType()->TypeName); }

    const QString &Name() const { return FName; }
    void SetName(const QString &Value) { FName = Value; }
    TDefinitionLoader *Definition() const { return FDefinition.get(); }
    void SetDefinition(std::unique_ptr<TDefinitionLoader> Value);

    // False for no other object; otherwise what the other object's loader says of this one's.
    bool Equals(const TOracleObject *OtherObject) const;

private:
    QString FName;
    std::unique_ptr<TDefinitionLoader> FDefinition;
};

#define ORACLE_OBJECT_CLASS(Name)                                                                  \
    class Name final : public TOracleObject                                                        \
    {                                                                                              \
    public:                                                                                        \
        static TOracleObjectClass Class();                                                         \
        TOracleObjectClass ClassType() const override { return Class(); }                          \
    };

ORACLE_OBJECT_CLASS(TOracleFunction)
ORACLE_OBJECT_CLASS(TOracleIndex)
ORACLE_OBJECT_CLASS(TOracleMView)
ORACLE_OBJECT_CLASS(TOracleMViewLog)
ORACLE_OBJECT_CLASS(TOraclePackage)
ORACLE_OBJECT_CLASS(TOracleProcedure)
ORACLE_OBJECT_CLASS(TOracleSequence)
ORACLE_OBJECT_CLASS(TOracleSynonym)
ORACLE_OBJECT_CLASS(TOracleTable)
ORACLE_OBJECT_CLASS(TOracleTrigger)
ORACLE_OBJECT_CLASS(TOracleType)
ORACLE_OBJECT_CLASS(TOracleView)

#undef ORACLE_OBJECT_CLASS

// The objects of one schema, owned, in the order they were added.
class TOracleDataDictionary
{
public:
    TOracleDataDictionary();
    ~TOracleDataDictionary();
    TOracleDataDictionary(const TOracleDataDictionary &) = delete;
    TOracleDataDictionary &operator=(const TOracleDataDictionary &) = delete;

    TOracleObject *AddObject(TOracleObjectClass ClassType);
    void Clear();
    // The first object of that class whose name equals ObjectName ignoring letter case; null
    // when there is none. Looks up through an index made on the first call after objects were
    // added: names are set before that.
    TOracleObject *FindObject(const QString &ObjectName, TOracleObjectClass ClassType) const;
    // The object of the twin's class and name.
    TOracleObject *FindObject(const TOracleObject *TwinObject) const;

    TOracleObject *Objects(int i) const { return FObjects.at(static_cast<size_t>(i)).get(); }
    int ObjectCount() const { return static_cast<int>(FObjects.size()); }

private:
    std::vector<std::unique_ptr<TOracleObject>> FObjects;
    // Class and case-folded name to the first such object; rebuilt when stale.
    mutable QHash<QPair<TOracleObjectClass, QString>, TOracleObject *> FIndex;
    mutable bool FIndexStale = true;
};
