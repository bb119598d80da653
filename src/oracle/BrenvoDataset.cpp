#include "oracle/BrenvoDataset.h"

#include "core/ConfigManager.h"
#include "core/FrameConfig.h"
#include "dac/OraError.h"
#include "dac/OraField.h"
#include "oracle/BrenvoSession.h"

TBrenvoDataset::TBrenvoDataset(QObject *AOwner, TConnID AConnID)
    : TOraQuery(AOwner)
    , FConnID(AConnID)
{
    bool loadDefaults = true;
    if (ConfigManager && ConfigManager->SchemaBrowser() && ConfigManager->SchemaBrowser()->Grid) {
        loadDefaults = ConfigManager->SchemaBrowser()->Grid->LoadDefaultValues;
    }
    Options().DefaultValues = loadDefaults;
}

void TBrenvoDataset::DataEvent(TDataEvent Event)
{
    TOraQuery::DataEvent(Event);
    if (FOnDataEvent && (Event == deDataSetScroll || Event == deCheckBrowseMode ||
                         Event == deFieldListChange)) {
        FOnDataEvent();
    }
}

qint64 TBrenvoDataset::GetRecordCount()
{
    auto *session = qobject_cast<TBrenvoSession *>(Session());
    if (!session) {
        return TOraQuery::GetRecordCount();
    }
    session->StartQueryRunning();
    try {
        const qint64 count = TOraQuery::GetRecordCount();
        session->EndQueryRunning();
        return count;
    } catch (...) {
        session->EndQueryRunning();
        throw;
    }
}

bool TBrenvoDataset::HasFieldRowID()
{
    return FindField(QStringLiteral("ROWID")) != nullptr;
}

QString TBrenvoDataset::RowId()
{
    TOraField *field = FindField(QStringLiteral("ROWID"));
    return field ? field->AsString() : QString();
}

bool TBrenvoDataset::IsNumber(const TOraField *AField) const
{
    return AField && IsNumericOraType(AField->OraType());
}

bool TBrenvoDataset::IsRowID(const TOraField *AField) const
{
    return AField && (AField->OraType() == odtRowid || AField->OraType() == odtURowid);
}

bool TBrenvoDataset::IsXMLType(const TOraField *AField) const
{
    return AField && (AField->OraType() == odtXMLType ||
                      AField->Column().TypeName.compare(QLatin1String("XMLTYPE"),
                                                        Qt::CaseInsensitive) == 0);
}

bool TBrenvoDataset::IsTimestamp(const TOraField *AField) const
{
    return AField && IsTimestampOraType(AField->OraType());
}

TBrenvoQuery::TBrenvoQuery(QObject *AOwner)
    : TOraSQL(AOwner)
{
}

void TBrenvoQuery::GetErrorLineCol(int &Line, int &Col) const
{
    OraErrorLineCol(FinalSQL(), ErrorOffset(), Line, Col);
}
