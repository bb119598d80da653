#include "oracle/BrenvoDataset.h"

#include "core/ConfigManager.h"
#include "core/FrameConfig.h"
#include "dac/OraError.h"
#include "dac/OraField.h"
#include "oracle/BrenvoSession.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>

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

namespace
{

// A fetch that the GUI thread waits for brings at least this many rows, so a caller stepping
// through a result with one-row batches does not pay a worker round trip per row.
constexpr int BrenvoSyncFetchAhead = 100;

struct TBrenvoAsyncFetch {
    std::shared_ptr<TOraCursor> Cursor;
    std::unique_ptr<TOraRowStore> Rows;
    int Wanted = 0;
    int Got = 0;
    qint64 RowsProcessed = 0;
    std::exception_ptr Error;
};

} // namespace

// A fetch still queued holds its own reference to the cursor; the close of the base is queued
// behind it on the session's worker, and the fetch's result, addressed to this object, is dropped
// with it.
TBrenvoDataset::~TBrenvoDataset() = default;

TBrenvoSession *TBrenvoDataset::BrenvoSession() const
{
    return qobject_cast<TBrenvoSession *>(Session());
}

void TBrenvoDataset::AddRows(TOraRowStore &Batch, bool AtEnd, qint64 RowsProcessed)
{
    const qint64 first = Rows().RowCount();
    const qsizetype count = Batch.RowCount();
    if (count > 0) {
        emit RowsAboutToBeAdded(first, int(count));
    }
    AddFetchedRows(Batch, AtEnd, RowsProcessed);
    FRowsJoined += count;
    if (count > 0) {
        emit RowsAdded();
    }
}

int TBrenvoDataset::FetchFromCursor(TOraCursor &Cursor, TOraRowStore &Rows, int Count)
{
    TBrenvoSession *session = BrenvoSession();
    if (!session || session->InWorkerThread()) {
        return TOraQuery::FetchFromCursor(Cursor, Rows, Count);
    }
    // A FetchAsync queued before comes first: its rows join the dataset before those of this
    // call and count as fetched by it, so the caller steps on to them. None is started while this
    // call runs, so no batch overtakes it.
    const bool held = &Rows == &this->Rows();
    const qint64 joinedBefore = FRowsJoined;
    WaitForFetch();
    const int joined = held ? int(FRowsJoined - joinedBefore) : 0;
    if (joined > 0 && FetchedAll()) {
        return joined;
    }
    // The worker fills a store of its own; the rows join the dataset here, in this thread.
    const int wanted = std::max(Count, BrenvoSyncFetchAhead);
    TOraRowStore batch(Rows.ColumnCount());
    int got = 0;
    TOraCursor *cursor = &Cursor;
    FSyncFetch = true;
    try {
        session->Call([this, cursor, &batch, &got, wanted] {
            got = TOraQuery::FetchFromCursor(*cursor, batch, wanted);
        });
    } catch (...) {
        FSyncFetch = false;
        throw;
    }
    FSyncFetch = false;
    if (held && got > 0) {
        emit RowsAboutToBeAdded(Rows.RowCount(), got);
    }
    Rows.AdoptRows(batch);
    if (held && got > 0) {
        FRowsJoined += got;
        emit RowsAdded();
    }
    // Fewer rows than the caller's count mark the end; when the read ahead ended the result with
    // more than that, the next call finds nothing and marks it.
    return joined + got;
}

bool TBrenvoDataset::FetchAsync(int Count)
{
    TBrenvoSession *session = BrenvoSession();
    std::shared_ptr<TOraCursor> cursor = PendingCursor();
    if (!session || !cursor || FFetchPending || FSyncFetch || Count < 1) {
        return false;
    }
    auto fetch = std::make_shared<TBrenvoAsyncFetch>();
    fetch->Cursor = cursor;
    fetch->Rows = std::make_unique<TOraRowStore>(Rows().ColumnCount());
    fetch->Wanted = Count;
    FFetchPending = true;
    FFetchCall = session->Post(
        [fetch] {
            try {
                fetch->Got = fetch->Cursor->Fetch(*fetch->Rows, fetch->Wanted);
                fetch->RowsProcessed = fetch->Cursor->RowsProcessed();
            } catch (...) {
                fetch->Error = std::current_exception();
            }
        },
        [this, fetch] {
            FFetchPending = false;
            FFetchCall.reset();
            if (fetch->Error) {
                FFetchError = BrenvoErrorText(fetch->Error);
                emit FetchFinished(-1);
                return;
            }
            FFetchError.clear();
            if (PendingCursor() != fetch->Cursor) {
                // Closed or opened again meanwhile: these rows belong to nobody.
                emit FetchFinished(0);
                return;
            }
            AddRows(*fetch->Rows, fetch->Got < fetch->Wanted, fetch->RowsProcessed);
            emit FetchFinished(fetch->Got);
        },
        this);
    return true;
}

void TBrenvoDataset::WaitForFetch()
{
    while (FFetchPending) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
}

void TBrenvoDataset::AbandonFetch()
{
    if (FFetchPending && FFetchCall) {
        FFetchCall->Wait();
    }
    FFetchCall.reset();
    FFetchPending = false;
}

void TBrenvoDataset::DataEvent(TDataEvent Event)
{
    TOraQuery::DataEvent(Event);
    if (Event == deFieldListChange && UpdatingTable().trimmed().isEmpty() && HasFieldRowID()) {
        // A query of one table that selects the ROWID itself edits that table by it.
        const TOraSelectInfo info = SelectInfo();
        if (info.SingleTable && info.HasRowId && !info.TableName.isEmpty()) {
            SetUpdatingTable(info.TableName);
        }
    }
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
