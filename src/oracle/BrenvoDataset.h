#pragma once

#include "core/CoreTypes.h"
#include "dac/OraPackage.h"
#include "dac/OraQuery.h"
#include "dac/OraSQL.h"

#include <QString>

#include <functional>

class TOraField;

using TDataEventProc = std::function<void()>;

// The query dataset the Oracle manager hands out.
class TBrenvoDataset : public TOraQuery
{
    Q_OBJECT
public:
    TBrenvoDataset(QObject *AOwner, TConnID AConnID);

    TConnID ConnID() const { return FConnID; }
    QString ObjectName() const { return FObjectName; }
    void SetObjectName(const QString &Value) { FObjectName = Value; }
    QString SchemaName() const { return FSchemaName; }
    void SetSchemaName(const QString &Value) { FSchemaName = Value; }
    TDataEventProc OnDataEvent() const { return FOnDataEvent; }
    void SetOnDataEvent(TDataEventProc Value) { FOnDataEvent = std::move(Value); }

    bool HasFieldRowID();
    QString RowId();
    bool IsNumber(const TOraField *AField) const;
    bool IsRowID(const TOraField *AField) const;
    bool IsXMLType(const TOraField *AField) const;
    bool IsTimestamp(const TOraField *AField) const;

protected:
    void DataEvent(TDataEvent Event) override;
    // Counts with the session's running flag raised.
    qint64 GetRecordCount() override;

private:
    TConnID FConnID = NoConnection;
    QString FObjectName;
    TDataEventProc FOnDataEvent;
    QString FSchemaName;
};

// The statement the Oracle manager hands out.
class TBrenvoQuery : public TOraSQL
{
    Q_OBJECT
public:
    explicit TBrenvoQuery(QObject *AOwner = nullptr);
    // Line and column (from 1) of the last error in the text as sent; 0 and 0 without one.
    void GetErrorLineCol(int &Line, int &Col) const;
};

class TBrenvoPackage : public TOraPackage
{
    Q_OBJECT
public:
    using TOraPackage::TOraPackage;
};
