#pragma once

#include "core/CoreTypes.h"
#include "dac/OraPackage.h"
#include "dac/OraQuery.h"
#include "dac/OraSQL.h"

#include <QString>

#include <functional>

class TOraField;

using TDataEventProc = std::function<void()>;

class TBrenvoSession;

// The query dataset the Oracle manager hands out. Every fetch after the open runs on the
// session's worker: Next, SetRecNo and the like wait for it in an event loop, FetchAsync does not
// wait at all.
class TBrenvoDataset : public TOraQuery
{
    Q_OBJECT
public:
    TBrenvoDataset(QObject *AOwner, TConnID AConnID);
    ~TBrenvoDataset() override;

    // Fetches up to Count more rows on the session's worker and returns at once; the rows are
    // added in the GUI thread (RowsAboutToBeAdded, RowsAdded), then FetchFinished reports the
    // outcome. False when nothing was started: closed, all fetched, a fetch already pending or
    // waited for, or a dataset of no session.
    bool FetchAsync(int Count);
    bool FetchPending() const { return FFetchPending; }
    // The text of the last failed FetchAsync, empty after a successful one.
    QString FetchError() const { return FFetchError; }
    // Waits (pumping events) until a pending FetchAsync has ended.
    void WaitForFetch();
    // For a dataset on its way out: waits, without pumping events, until a pending FetchAsync's
    // work has ended, and leaves its rows unread. A nested event loop there could run a deferred
    // deletion in the middle of a widget's destruction; the rows' delivery, posted to this
    // dataset, goes with it.
    void AbandonFetch();
    TBrenvoSession *BrenvoSession() const;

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

signals:
    // Rows First .. First + Count - 1 (from 0, among the rows held) are about to be added by a
    // fetch after the open; RowsAdded follows once they are there.
    void RowsAboutToBeAdded(qint64 First, int Count);
    void RowsAdded();
    // A FetchAsync has ended: Added rows (0 when the dataset was closed meanwhile), or -1 after
    // an error (FetchError).
    void FetchFinished(int Added);

protected:
    void DataEvent(TDataEvent Event) override;
    // Counts with the session's running flag raised.
    qint64 GetRecordCount() override;
    int FetchFromCursor(TOraCursor &Cursor, TOraRowStore &Rows, int Count) override;

private:
    void AddRows(TOraRowStore &Batch, bool AtEnd, qint64 RowsProcessed);

    bool FFetchPending = false;
    std::shared_ptr<TSessionCall> FFetchCall;  // the pending FetchAsync's call on the worker
    bool FSyncFetch = false;  // a fetch the GUI thread waits for is on the worker
    qint64 FRowsJoined = 0;   // rows fetched after the open that joined the dataset
    QString FFetchError;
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
