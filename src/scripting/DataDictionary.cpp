#include "scripting/DataDictionary.h"

#include "scripting/DefinitionLoaders.h"

TOracleObject::TOracleObject() = default;
TOracleObject::~TOracleObject() = default;

void TOracleObject::SetDefinition(std::unique_ptr<TDefinitionLoader> Value)
{
    FDefinition = std::move(Value);
}

bool TOracleObject::Equals(const TOracleObject *OtherObject) const
{
    if (!OtherObject || !OtherObject->Definition()) {
        return false;
    }
    return OtherObject->Definition()->IsEqual(FDefinition.get());
}

#define ORACLE_OBJECT_CLASS_INFO(Name, Type)                                                       \
    TOracleObjectClass Name::Class()                                                               \
    {                                                                                              \
        static const TOracleObjectClassInfo info{                                                  \
            Type, []() -> std::unique_ptr<TOracleObject> { return std::make_unique<Name>(); }};    \
        return &info;                                                                              \
    }

ORACLE_OBJECT_CLASS_INFO(TOracleFunction, "FUNCTION")
ORACLE_OBJECT_CLASS_INFO(TOracleIndex, "INDEX")
ORACLE_OBJECT_CLASS_INFO(TOracleMView, "MVIEW")
ORACLE_OBJECT_CLASS_INFO(TOracleMViewLog, "MVIEWLOG")
ORACLE_OBJECT_CLASS_INFO(TOraclePackage, "PACKAGE")
ORACLE_OBJECT_CLASS_INFO(TOracleProcedure, "PROCEDURE")
ORACLE_OBJECT_CLASS_INFO(TOracleSequence, "SEQUENCE")
ORACLE_OBJECT_CLASS_INFO(TOracleSynonym, "SYNONYM")
ORACLE_OBJECT_CLASS_INFO(TOracleTable, "TABLE")
ORACLE_OBJECT_CLASS_INFO(TOracleTrigger, "TRIGGER")
ORACLE_OBJECT_CLASS_INFO(TOracleType, "TYPE")
ORACLE_OBJECT_CLASS_INFO(TOracleView, "VIEW")

TOracleDataDictionary::TOracleDataDictionary() = default;
TOracleDataDictionary::~TOracleDataDictionary() = default;

TOracleObject *TOracleDataDictionary::AddObject(TOracleObjectClass ClassType)
{
    FObjects.push_back(ClassType->Create());
    FIndexStale = true;
    return FObjects.back().get();
}

void TOracleDataDictionary::Clear()
{
    FObjects.clear();
    FIndex.clear();
    FIndexStale = true;
}

TOracleObject *TOracleDataDictionary::FindObject(const QString &ObjectName,
                                                 TOracleObjectClass ClassType) const
{
    if (FIndexStale) {
        FIndex.clear();
        FIndex.reserve(static_cast<qsizetype>(FObjects.size()));
        // Backwards, so the first object of a name is the one kept.
        for (auto it = FObjects.rbegin(); it != FObjects.rend(); ++it) {
            FIndex.insert({(*it)->ClassType(), (*it)->Name().toCaseFolded()}, it->get());
        }
        FIndexStale = false;
    }
    return FIndex.value({ClassType, ObjectName.toCaseFolded()}, nullptr);
}

TOracleObject *TOracleDataDictionary::FindObject(const TOracleObject *TwinObject) const
{
    return TwinObject ? FindObject(TwinObject->Name(), TwinObject->ClassType()) : nullptr;
}
