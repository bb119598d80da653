#include "scripting/Differences.h"

#include "scripting/DataDictionary.h"

TDiffObject::TDiffObject(TOracleObject *AReference, TOracleObject *ATarget, TDiffType ADiffType)
    : FDiffType(ADiffType), FTarget(ATarget), FReference(AReference)
{
}

QString TDiffObject::Description() const
{
    switch (FDiffType) {
    case dtCreated:
        return QStringLiteral("A new %1 %2 has been created")
            .arg(FReference->TypeName(), FReference->Name());
    case dtDropped:
        return QStringLiteral("%1 %2 has been dropped").arg(FTarget->TypeName(), FTarget->Name());
    case dtAltered:
        return QStringLiteral("%1 %2 has been altered").arg(FTarget->TypeName(), FTarget->Name());
    }
    return QString();
}

TDiffList::TDiffList() = default;
TDiffList::~TDiffList() = default;

void TDiffList::Clear()
{
    FList.clear();
}

TDiffObject *TDiffList::AddDiffObject(TOracleObject *AReference, TOracleObject *ATarget,
                                      TDiffType ADiffType)
{
    FList.push_back(std::make_unique<TDiffObject>(AReference, ATarget, ADiffType));
    return FList.back().get();
}
