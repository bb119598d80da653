#include "dac/OraQuery.h"

#include "dac/OraError.h"
#include "dac/OraNames.h"

#include <QRegularExpression>

#include <cmath>

namespace {

EOraError DacNotEditing()
{
    return EOraError(0, QStringLiteral("Dataset not in edit or insert mode"));
}

bool DacIsIdentifierChain(const QString &name)
{
    static const QRegularExpression chain(QStringLiteral(
        R"(^\s*("[^"]+"|[A-Za-z][A-Za-z0-9_$#]*)(\s*\.\s*("[^"]+"|[A-Za-z][A-Za-z0-9_$#]*))?\s*$)"));
    return chain.match(name).hasMatch();
}

} // namespace

// ---------------------------------------------------------------- TOraQuery

TOraQuery::TOraQuery(QObject *parent) : QObject(parent) {}

TOraQuery::~TOraQuery()
{
    // First, so that a logoff running on the worker no longer reaches this dataset.
    if (FSession) {
        FSession->UnregisterClient(this);
    }
    try {
        Close();
    } catch (...) {
        // A failing close of a dying dataset has no one to report to.
    }
    SetSession(nullptr);
}

void TOraQuery::SetSession(TOraSession *session)
{
    if (FSession == session) {
        return;
    }
    if (FSession) {
        Close();
        FSession->UnregisterClient(this);
        ReleaseOnWorker(std::move(FCursor));
        FPrepared = false;
    }
    FSession = session;
    if (FSession) {
        FSession->RegisterClient(this);
    }
}

void TOraQuery::CloseOnWorker(const std::shared_ptr<TOraCursor> &cursor)
{
    if (TOraSession *session = FSession.data()) {
        session->CloseCursorLater(cursor.get(), cursor);
    }
}

void TOraQuery::ReleaseOnWorker(std::shared_ptr<TOraCursor> cursor)
{
    // Cursors belong to the session's worker: they are freed there, after the calls queued
    // before, without waiting for them.
    TOraSession *session = FSession.data();
    if (!cursor || !session || session->InWorkerThread()) {
        return;
    }
    try {
        session->Post([cursor]() mutable { cursor.reset(); }, {}, nullptr);
    } catch (const EOraError &) {
        // The session is closing: its worker has ended, so nothing runs on the cursor.
    }
}

void TOraQuery::SessionDisconnecting()
{
    FCursor.reset();
    FExternalCursor.reset();
    FPrepared = false;
    // Rows already fetched stay readable; there is nothing more to fetch.
    FFetchedAll = true;
}

void TOraQuery::SetSQL(const QStringList &lines)
{
    Close();
    ReleaseOnWorker(std::move(FCursor));
    FPrepared = false;
    FSQL = lines;
    if (FParamCheck) {
        FParams.Update(TOraParams::ParseSQL(FinalSQL()));
    }
}

void TOraQuery::SetCursor(std::shared_ptr<TOraCursor> cursor)
{
    Close();
    FExternalCursor = std::move(cursor);
}

TOraSession &TOraQuery::CheckSession()
{
    if (!FSession) {
        throw EOraError(0, QStringLiteral("No session is assigned"));
    }
    return *FSession;
}

void TOraQuery::CheckActive() const
{
    if (FState == dsInactive) {
        throw EOraError(0, QStringLiteral("Dataset is not open"));
    }
}

void TOraQuery::Prepare()
{
    TOraSession &session = CheckSession();
    session.Call([this, &session] {
        if (FPrepared) {
            return;
        }
        FErrorOffset = -1;
        FCursor = session.Connection().CreateCursor();
        try {
            FCursor->Prepare(FinalSQL());
        } catch (const EOraError &e) {
            FErrorOffset = e.ErrorOffset();
            FCursor.reset();
            throw;
        }
        FPrepared = true;
    });
}

// Runs inside a call on the session's worker.
void TOraQuery::Execute(const QString &sql)
{
    TOraSession &session = CheckSession();
    if (!FPrepared || sql != FinalSQL()) {
        FCursor = session.Connection().CreateCursor();
        try {
            FCursor->Prepare(sql);
        } catch (EOraError &e) {
            FErrorOffset = e.ErrorOffset();
            FSQLType = FCursor->SQLCommandCode();
            FCursor.reset();
            FPrepared = false;
            e.SetComponent(this);
            throw;
        }
        FPrepared = sql == FinalSQL();
    }
    OraExecuteCursor(*FCursor, FParams, this, FSQLType, FErrorOffset);
}

void TOraQuery::GetErrorPos(int &line, int &column) const
{
    OraErrorLineCol(FinalSQL(), FErrorOffset, line, column);
}

void TOraQuery::Open()
{
    if (FState != dsInactive) {
        return;
    }
    FRowsProcessed = 0;
    FSQLType = 0;
    FErrorOffset = -1;
    FRecordCount = -1;
    FHiddenRowId = false;
    FSelectInfo = TOraSelectInfo();
    std::shared_ptr<TOraCursor> cursor;
    if (FExternalCursor) {
        cursor = FExternalCursor;
    } else {
        TOraSession &session = CheckSession();
        FSelectInfo = TOraSQLParser::AnalyseSelect(FinalSQL());
        const QString withRowId = FUpdatingTable.trimmed().isEmpty()
                                      ? TOraSQLParser::AddHiddenRowId(FinalSQL(), FSelectInfo)
                                      : QString();
        session.Call([this, &withRowId] {
            bool done = false;
            if (!withRowId.isEmpty()) {
                // Views without a key-preserved table refuse a ROWID; the text as written then
                // runs read-only, and its errors point into the text the caller wrote.
                try {
                    Execute(withRowId);
                    FHiddenRowId = FCursor->HasResultSet();
                    done = true;
                } catch (const EOraError &e) {
                    if (e.ErrorCode() == OraErrUserCancel) {
                        throw;
                    }
                    FCursor.reset();
                    FPrepared = false;
                }
            }
            if (!done) {
                Execute(FinalSQL());
            }
            if (!FCursor->HasResultSet()) {
                FRowsProcessed = FCursor->RowsProcessed();
                throw EOraError(0, QStringLiteral("The statement returns no result set"));
            }
        });
        cursor = FCursor;
    }
    FColumns = cursor->Columns();
    FFields.clear();
    const bool unicode = FSession ? FSession->Options().UseUnicode : true;
    const int visible = int(FColumns.size()) - (FHiddenRowId ? 1 : 0);
    for (int i = 0; i < visible; ++i) {
        FFields.push_back(std::make_unique<TOraField>(this, i, FColumns.at(i),
                                                      FieldTypeOfColumn(FColumns.at(i), unicode)));
    }
    FRows.Reset(int(FColumns.size()));
    FRowOffset = 0;
    FFetchedAll = false;
    FCurrent = -1;
    FState = dsBrowse;
    FCursor = cursor;
    FLobReader.reset();
    FLobCache.clear();
    cursor->SetDeferredLobRead(FOptions.DeferredLobRead, FOptions.DeferredLobRead ? RowIdIndex() : -1);
    try {
        if (FFetchAll) {
            while (FetchBatch()) {
            }
        } else {
            FetchBatch();
        }
    } catch (...) {
        Close();
        throw;
    }
    FCurrent = FRows.RowCount() > 0 ? 0 : -1;
    FBof = true;
    FEof = FRows.RowCount() == 0;
    DataEvent(deFieldListChange);
    emit AfterOpen();
}

bool TOraQuery::FetchBatch()
{
    return FetchInto(FRows) > 0;
}

int TOraQuery::FetchInto(TOraRowStore &rows)
{
    if (FFetchedAll || !FCursor) {
        return 0;
    }
    const std::shared_ptr<TOraCursor> cursor = FCursor;
    const int count = FetchFromCursor(*cursor, rows, FFetchRows);
    FRowsProcessed = cursor->RowsProcessed();
    TakeLobReader();
    if (count < FFetchRows) {
        FFetchedAll = true;
    }
    return count;
}

int TOraQuery::FetchFromCursor(TOraCursor &cursor, TOraRowStore &rows, int count)
{
    if (FSession) {
        // The caller waits without handling events, so the rows can go straight into the store.
        int fetched = 0;
        FSession->Call([&] { fetched = cursor.Fetch(rows, count); });
        return fetched;
    }
    return cursor.Fetch(rows, count);
}

std::shared_ptr<TOraCursor> TOraQuery::PendingCursor() const
{
    return FState == dsInactive || FFetchedAll ? nullptr : FCursor;
}

void TOraQuery::AddFetchedRows(TOraRowStore &rows, bool atEnd, qint64 rowsProcessed)
{
    if (FState == dsInactive || FFetchedAll) {
        return;
    }
    if (FUniDirectional && FCurrent > 0) {
        // Forward only: the rows passed so far are dropped with the chunks that held only them,
        // so memory stays at about two batches.
        FRows.RemoveFront(FCurrent);
        FRowOffset += FCurrent;
        FCurrent = 0;
    }
    FRows.AdoptRows(rows);
    FRowsProcessed = rowsProcessed;
    TakeLobReader();
    if (atEnd) {
        FFetchedAll = true;
    }
    if (FCurrent < 0 && FRows.RowCount() > 0 && FState == dsBrowse) {
        FCurrent = 0;
        FBof = true;
        FEof = false;
    }
}

void TOraQuery::ReplaceCurrentRow(const TOraRowStore &rows, qsizetype row)
{
    CheckActive();
    if (FState != dsBrowse || FCurrent < 0 || FCurrent >= FRows.RowCount()) {
        throw EOraError(0, QStringLiteral("There is no current record to replace"));
    }
    if (rows.ColumnCount() != FRows.ColumnCount() || row < 0 || row >= rows.RowCount()) {
        throw EOraError(0, QStringLiteral("The re-read record does not match the dataset"));
    }
    TOraRowBuilder builder;
    for (int i = 0; i < rows.ColumnCount(); ++i) {
        switch (rows.Kind(row, i)) {
        case ckNull:
            builder.AddNull();
            break;
        case ckInt:
            builder.AddInt(rows.Int(row, i));
            break;
        case ckDouble:
            builder.AddDouble(rows.Double(row, i));
            break;
        case ckText: {
            const QByteArrayView raw = rows.Raw(row, i);
            builder.AddUtf8(raw.data(), raw.size());
            break;
        }
        case ckBytes: {
            const QByteArrayView raw = rows.Raw(row, i);
            builder.AddBytes(raw.data(), raw.size());
            break;
        }
        case ckLob:
            throw EOraError(0, QStringLiteral("The re-read record holds LOB values of another dataset"));
        }
    }
    FRows.Replace(FCurrent, builder);
}

void TOraQuery::TakeLobReader()
{
    // No fetch runs now; the reader a fetch made outlives the cursor.
    if (!FLobReader && FCursor) {
        FLobReader = FCursor->LobReader();
    }
}

QVariant TOraQuery::LobValue(qsizetype row, int column, const TOraLobRef &lob) const
{
    QByteArray content;
    const auto cached = FOptions.CacheLobs ? FLobCache.find(lob.Ref) : FLobCache.end();
    if (cached != FLobCache.end()) {
        content = cached->second;
    } else {
        const std::shared_ptr<TOraLobReader> reader = FLobReader;
        if (!reader) {
            throw EOraError(0, QStringLiteral("The LOB value can no longer be read"));
        }
        const int rowIdIndex = RowIdIndex();
        const QString rowId =
            rowIdIndex >= 0 && row >= 0 && row < FRows.RowCount() ? FRows.Text(row, rowIdIndex) : QString();
        if (TOraSession *session = FSession.data()) {
            session->Call([&] { content = reader->Read(lob, column, rowId); });
        } else {
            content = reader->Read(lob, column, rowId);
        }
        if (FOptions.CacheLobs) {
            FLobCache[lob.Ref] = content;
        }
    }
    if (FColumns.at(column).OraType == odtBlob) {
        return QVariant(content);
    }
    return QVariant(QString::fromUtf8(content));
}

void TOraQuery::Close()
{
    if (FState == dsInactive) {
        return;
    }
    FState = dsInactive;
    FFields.clear();
    FColumns.clear();
    FRows.Reset(0);
    FRowOffset = 0;
    FCurrent = -1;
    FBof = FEof = true;
    FEditValues.clear();
    FEditChanged.clear();
    FLobReader.reset();
    FLobCache.clear();
    if (FCursor) {
        CloseOnWorker(FCursor);
        if (FCursor == FExternalCursor) {
            // A REF CURSOR is read once; reopening it has nothing more to give.
            FExternalCursor.reset();
            FCursor.reset();
        }
    }
    FPrepared = false;
    ReleaseOnWorker(std::move(FCursor));
}

void TOraQuery::Refresh()
{
    CheckActive();
    if (FState == dsEdit || FState == dsInsert) {
        Cancel();
    }
    Close();
    Open();
}

void TOraQuery::BreakExec()
{
    if (TOraSession *session = FSession.data()) {
        session->BreakExec();
    }
}

TOraField *TOraQuery::FindField(const QString &name)
{
    for (auto &field : FFields) {
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0) {
            return field.get();
        }
    }
    return nullptr;
}

TOraField &TOraQuery::FieldByName(const QString &name)
{
    if (TOraField *field = FindField(name)) {
        return *field;
    }
    throw EOraError(0, QStringLiteral("Field '%1' not found").arg(name));
}

bool TOraQuery::IsEmpty() const
{
    return FState == dsInactive || (FRows.RowCount() == 0 && FState != dsInsert);
}

qint64 TOraQuery::RecNo() const
{
    return FCurrent < 0 ? 0 : FRowOffset + FCurrent + 1;
}

void TOraQuery::NotifyScroll(qint64 before)
{
    if (FState != dsInactive && RecNo() != before) {
        DataEvent(deDataSetScroll);
    }
}

void TOraQuery::SetRecNo(qint64 value)
{
    CheckActive();
    if (FState == dsEdit || FState == dsInsert) {
        Post();
    }
    const qint64 before = RecNo();
    if (value < 1) {
        value = 1;
    }
    if (value <= FRowOffset) {
        throw EOraError(0, QStringLiteral("Operation not allowed on a unidirectional dataset"));
    }
    while (FetchedCount() < value) {
        if (FUniDirectional && FRows.RowCount() > 0) {
            TOraRowStore next(int(FColumns.size()));
            if (FetchInto(next) == 0) {
                break;
            }
            FRowOffset += FRows.RowCount();
            FRows = std::move(next);
        } else if (!FetchBatch()) {
            break;
        }
    }
    if (FRows.RowCount() == 0) {
        return;
    }
    FCurrent = std::min<qint64>(value - FRowOffset, FRows.RowCount()) - 1;
    FBof = RecNo() == 1;
    FEof = false;
    NotifyScroll(before);
}

void TOraQuery::CheckBrowseMode()
{
    CheckActive();
    DataEvent(deCheckBrowseMode);
    if (FState == dsEdit || FState == dsInsert) {
        if (FEditChanged.contains(true)) {
            Post();
        } else {
            Cancel();
        }
    }
}

void TOraQuery::First()
{
    CheckActive();
    const qint64 before = RecNo();
    MoveFirst();
    NotifyScroll(before);
}

void TOraQuery::Next()
{
    CheckActive();
    const qint64 before = RecNo();
    MoveNext();
    NotifyScroll(before);
}

void TOraQuery::Prior()
{
    CheckActive();
    const qint64 before = RecNo();
    MovePrior();
    NotifyScroll(before);
}

void TOraQuery::Last()
{
    CheckActive();
    const qint64 before = RecNo();
    MoveLast();
    NotifyScroll(before);
}

void TOraQuery::MoveFirst()
{
    CheckActive();
    if (FState == dsEdit || FState == dsInsert) {
        Post();
    }
    if (FUniDirectional && (FRowOffset > 0 || FCurrent > 0)) {
        throw EOraError(0, QStringLiteral("Operation not allowed on a unidirectional dataset"));
    }
    FCurrent = FRows.RowCount() > 0 ? 0 : -1;
    FBof = true;
    FEof = FRows.RowCount() == 0;
}

void TOraQuery::MoveNext()
{
    CheckActive();
    if (FState == dsEdit || FState == dsInsert) {
        Post();
    }
    if (FCurrent + 1 < FRows.RowCount()) {
        ++FCurrent;
        FBof = false;
        return;
    }
    if (FUniDirectional && FRows.RowCount() > 0) {
        // Forward only: the rows passed so far are dropped once the next batch has come.
        TOraRowStore next(int(FColumns.size()));
        if (FetchInto(next) > 0) {
            FRowOffset += FRows.RowCount();
            FRows = std::move(next);
            FCurrent = 0;
            FBof = false;
        } else {
            FEof = true;
        }
        return;
    }
    if (FetchBatch()) {
        ++FCurrent;
        FBof = false;
    } else {
        FEof = true;
    }
}

void TOraQuery::MovePrior()
{
    CheckActive();
    if (FUniDirectional) {
        throw EOraError(0, QStringLiteral("Operation not allowed on a unidirectional dataset"));
    }
    if (FState == dsEdit || FState == dsInsert) {
        Post();
    }
    if (FCurrent > 0) {
        --FCurrent;
        FEof = false;
    } else {
        FBof = true;
    }
}

void TOraQuery::MoveLast()
{
    CheckActive();
    if (FState == dsEdit || FState == dsInsert) {
        Post();
    }
    if (FUniDirectional) {
        for (;;) {
            TOraRowStore next(int(FColumns.size()));
            if (FetchInto(next) == 0) {
                break;
            }
            FRowOffset += FRows.RowCount();
            FRows = std::move(next);
        }
    } else {
        while (FetchBatch()) {
        }
    }
    FCurrent = FRows.RowCount() - 1;
    FEof = true;
    FBof = FCurrent <= 0;
}

qint64 TOraQuery::GetRecordCount()
{
    CheckActive();
    if (!FOptions.QueryRecCount || FExternalCursor || FState == dsInactive) {
        return FetchedCount();
    }
    if (FRecordCount < 0) {
        TOraSession &session = CheckSession();
        TOraRowStore rows(1);
        session.Call([this, &session, &rows] {
            std::unique_ptr<TOraCursor> counter = session.Connection().CreateCursor();
            counter->Prepare(QStringLiteral("select count(*) from (\n") + FinalSQL() +
                             QStringLiteral("\n)"));
            counter->Execute(FParams);
            counter->Fetch(rows, 1);
            counter->Close();
        });
        FRecordCount = rows.RowCount() > 0 ? rows.Int(0, 0) : 0;
        if (rows.RowCount() > 0 && rows.Kind(0, 0) == ckText) {
            FRecordCount = rows.Text(0, 0).toLongLong();
        }
    }
    return FRecordCount;
}

int TOraQuery::RowIdIndex() const
{
    if (FHiddenRowId) {
        return int(FColumns.size()) - 1;
    }
    for (int i = 0; i < FColumns.size(); ++i) {
        const TOraColumnDesc &column = FColumns.at(i);
        if ((column.OraType == odtRowid || column.OraType == odtURowid ||
             column.Name.compare(QStringLiteral("ROWID"), Qt::CaseInsensitive) == 0)) {
            return i;
        }
    }
    return -1;
}

QString TOraQuery::EffectiveUpdatingTable() const
{
    if (!FUpdatingTable.trimmed().isEmpty()) {
        return FUpdatingTable.trimmed();
    }
    return FHiddenRowId ? FSelectInfo.TableName : QString();
}

bool TOraQuery::CanModify() const
{
    return FState != dsInactive && !FExternalCursor && !EffectiveUpdatingTable().isEmpty() &&
           RowIdIndex() >= 0;
}

QString TOraQuery::CheckedUpdatingTable() const
{
    const QString table = EffectiveUpdatingTable();
    if (!DacIsIdentifierChain(table)) {
        throw EOraError(0, QStringLiteral("Invalid updating table name: %1").arg(table));
    }
    return table;
}

QString TOraQuery::CurrentRowId() const
{
    const int index = RowIdIndex();
    if (index < 0 || FCurrent < 0 || FCurrent >= FRows.RowCount()) {
        return QString();
    }
    return FRows.Text(FCurrent, index);
}

void TOraQuery::StartEditBuffer(bool fromCurrent)
{
    FEditValues.clear();
    FEditChanged.clear();
    for (int i = 0; i < FColumns.size(); ++i) {
        QVariant value;
        if (fromCurrent && FRows.Kind(FCurrent, i) == ckLob) {
            // A deferred LOB stays unread until the field is asked for.
            value = QVariant::fromValue(FRows.Lob(FCurrent, i));
        } else if (fromCurrent) {
            value = i < FieldCount() ? FFields.at(size_t(i))->AsVariant() : QVariant(CurrentRowId());
        }
        FEditValues.append(value);
        FEditChanged.append(false);
    }
}

void TOraQuery::LoadDefaultValues()
{
    if (!FOptions.DefaultValues || !FSession) {
        return;
    }
    static const QRegularExpression part(QStringLiteral(R"re("([^"]+)"|([A-Za-z][A-Za-z0-9_$#]*))re"));
    QStringList names;
    for (auto it = part.globalMatch(EffectiveUpdatingTable()); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        names.append(match.captured(1).isEmpty() ? match.captured(2).toUpper() : match.captured(1));
    }
    if (names.isEmpty() || names.size() > 2) {
        return;
    }
    try {
        TOraQuery dictionary;
        dictionary.SetSession(FSession);
        dictionary.SetFetchAll(true);
        dictionary.SetSQLText(QStringLiteral(
            "select column_name, data_default from all_tab_columns "
            "where owner = nvl(:owner, sys_context('USERENV', 'CURRENT_SCHEMA')) "
            "and table_name = :table_name and data_default is not null"));
        dictionary.ParamByName(QStringLiteral("owner"))
            .SetAsString(names.size() == 2 ? names.first() : QString());
        dictionary.ParamByName(QStringLiteral("owner")).SetDataType(ftString);
        dictionary.ParamByName(QStringLiteral("table_name")).SetAsString(names.last());
        dictionary.Open();
        QStringList expressions;
        QList<int> targets;
        for (; !dictionary.Eof(); dictionary.Next()) {
            TOraField *field = FindField(dictionary.Fields(0).AsString());
            const QString expression = dictionary.Fields(1).AsString().trimmed();
            if (field && !expression.isEmpty()) {
                expressions.append(expression);
                targets.append(field->Index());
            }
        }
        if (expressions.isEmpty()) {
            return;
        }
        TOraQuery values;
        values.SetSession(FSession);
        values.SetSQLText(QStringLiteral("select ") + expressions.join(QStringLiteral(", ")) +
                          QStringLiteral(" from dual"));
        values.Open();
        for (int i = 0; i < targets.size() && !values.Eof(); ++i) {
            FEditValues[targets.at(i)] = values.Fields(i).AsVariant();
        }
    } catch (const EOraError &) {
        // A default that cannot be shown is still applied by the server on insert.
    }
}

void TOraQuery::Edit()
{
    CheckActive();
    if (FState == dsEdit || FState == dsInsert) {
        return;
    }
    if (!CanModify()) {
        throw EOraError(0, QStringLiteral("Cannot modify a read-only dataset"));
    }
    if (FCurrent < 0) {
        Insert();
        return;
    }
    if (FLockMode == lmPessimistic) {
        // Lock the row now, failing at once (ORA-00054) when someone else holds it.
        TOraSession &session = CheckSession();
        TOraParams params;
        params.CreateParam(ftString, QStringLiteral("brenvo__rowid")).SetAsString(CurrentRowId());
        const QString sql = QStringLiteral("select 1 from ") + CheckedUpdatingTable() +
                            QStringLiteral(" where rowid = :brenvo__rowid for update nowait");
        int found = 0;
        session.Call([&] {
            std::unique_ptr<TOraCursor> cursor = session.Connection().CreateCursor();
            cursor->Prepare(sql);
            cursor->Execute(params);
            TOraRowStore rows(1);
            found = cursor->Fetch(rows, 1);
            cursor->Close();
        });
        if (found == 0) {
            throw EOraError(0, QStringLiteral("The record has been changed or deleted by another user"));
        }
    }
    StartEditBuffer(true);
    FState = dsEdit;
}

void TOraQuery::Insert()
{
    CheckActive();
    if (FState == dsEdit || FState == dsInsert) {
        Post();
    }
    if (!CanModify()) {
        throw EOraError(0, QStringLiteral("Cannot modify a read-only dataset"));
    }
    FInsertAt = std::max<qsizetype>(FCurrent, 0);
    StartEditBuffer(false);
    LoadDefaultValues();
    FState = dsInsert;
}

void TOraQuery::Append()
{
    CheckActive();
    if (FState == dsEdit || FState == dsInsert) {
        Post();
    }
    if (!CanModify()) {
        throw EOraError(0, QStringLiteral("Cannot modify a read-only dataset"));
    }
    if (!FUniDirectional) {
        while (FetchBatch()) {
        }
    }
    FInsertAt = FRows.RowCount();
    StartEditBuffer(false);
    LoadDefaultValues();
    FState = dsInsert;
}

void TOraQuery::Cancel()
{
    if (FState != dsEdit && FState != dsInsert) {
        return;
    }
    FEditValues.clear();
    FEditChanged.clear();
    FState = dsBrowse;
}

void TOraQuery::BuildRow(TOraRowBuilder &row) const
{
    row.Clear();
    for (int i = 0; i < FColumns.size(); ++i) {
        const QVariant &value = FEditValues.at(i);
        const TOraColumnDesc &column = FColumns.at(i);
        if (value.isNull()) {
            row.AddNull();
            continue;
        }
        if (value.metaType() == QMetaType::fromType<TOraLobRef>()) {
            row.AddLob(value.value<TOraLobRef>());
            continue;
        }
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Bool:
            row.AddInt(value.toLongLong());
            break;
        case QMetaType::Double:
            row.AddDouble(value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            row.AddBytes(bytes.constData(), bytes.size());
            break;
        }
        case QMetaType::QDateTime:
            row.AddText(OraDateTimeText(value.toDateTime(), IsTimestampOraType(column.OraType)));
            break;
        default:
            row.AddText(value.toString());
            break;
        }
    }
}

// Writes the edited record (dsEdit), the new record (dsInsert) or a delete (dsInactive) to the
// updating table by ROWID; only the fields that changed are written.
void TOraQuery::WriteBack(TDataSetState state)
{
    TOraSession &session = CheckSession();
    const QString table = CheckedUpdatingTable();
    const int rowIdIndex = RowIdIndex();
    TOraParams params;
    QString sql;
    auto bindValue = [&](int column, const QString &name) {
        TOraParam &param = params.CreateParam(
            column < FieldCount() ? FFields.at(size_t(column))->DataType() : ftString, name);
        param.SetValue(FEditValues.at(column));
    };
    if (state == dsEdit) {
        QStringList sets;
        for (int i = 0; i < FColumns.size(); ++i) {
            if (i != rowIdIndex && FEditChanged.at(i)) {
                const QString name = QStringLiteral("brenvo__v%1").arg(i + 1);
                sets.append(OraQuotedName(FColumns.at(i).Name) + QStringLiteral(" = :") + name);
                bindValue(i, name);
            }
        }
        if (sets.isEmpty()) {
            return;
        }
        // A row whose ROWID follows its key (an index-organized table) has a new one when the
        // key changed: the record keeps the ROWID the update returns.
        sql = QStringLiteral("update ") + table + QStringLiteral(" set ") +
              sets.join(QStringLiteral(", ")) +
              QStringLiteral(" where rowid = :brenvo__rowid returning rowid into :brenvo__newrowid");
        params.CreateParam(ftString, QStringLiteral("brenvo__rowid")).SetAsString(CurrentRowId());
        params.CreateParam(ftString, QStringLiteral("brenvo__newrowid"), pdOutput).SetSize(4000);
    } else if (state == dsInsert) {
        QStringList columns;
        QStringList values;
        for (int i = 0; i < FColumns.size(); ++i) {
            if (i != rowIdIndex && FEditChanged.at(i)) {
                const QString name = QStringLiteral("brenvo__v%1").arg(i + 1);
                columns.append(OraQuotedName(FColumns.at(i).Name));
                values.append(QStringLiteral(":") + name);
                bindValue(i, name);
            }
        }
        if (columns.isEmpty()) {
            // Nothing was set: a row of defaults, named through its first column.
            const int first = rowIdIndex == 0 ? 1 : 0;
            if (first >= FColumns.size()) {
                throw EOraError(0, QStringLiteral("There is no column to insert"));
            }
            columns.append(OraQuotedName(FColumns.at(first).Name));
            values.append(QStringLiteral("default"));
        }
        sql = QStringLiteral("insert into ") + table + QStringLiteral(" (") +
              columns.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
              values.join(QStringLiteral(", ")) + u')';
        sql += QStringLiteral(" returning rowid into :brenvo__rowid");
        TOraParam &rowId =
            params.CreateParam(ftString, QStringLiteral("brenvo__rowid"), pdOutput);
        rowId.SetSize(4000);
    } else {
        sql = QStringLiteral("delete from ") + table + QStringLiteral(" where rowid = :brenvo__rowid");
        params.CreateParam(ftString, QStringLiteral("brenvo__rowid")).SetAsString(CurrentRowId());
    }
    const bool commit = FAutoCommit && session.AutoCommit();
    session.Call([&] {
        std::unique_ptr<TOraCursor> cursor = session.Connection().CreateCursor();
        cursor->Prepare(sql);
        cursor->Execute(params);
        if (state != dsInsert && cursor->RowsProcessed() == 0) {
            throw EOraError(0,
                            QStringLiteral("The record has been changed or deleted by another user"));
        }
        cursor->Close();
        if (commit) {
            session.Connection().Commit();
        }
    });
    if (state == dsInsert) {
        FEditValues[rowIdIndex] = params.ParamByName(QStringLiteral("brenvo__rowid")).Value();
    } else if (state == dsEdit) {
        const QVariant moved = params.ParamByName(QStringLiteral("brenvo__newrowid")).Value();
        if (!moved.toString().isEmpty()) {
            FEditValues[rowIdIndex] = moved;
        }
    }
}

void TOraQuery::Post()
{
    if (FState != dsEdit && FState != dsInsert) {
        throw DacNotEditing();
    }
    emit BeforePost();
    WriteBack(FState);
    TOraRowBuilder row;
    BuildRow(row);
    if (FState == dsEdit) {
        FRows.Replace(FCurrent, row);
    } else {
        FRows.Insert(FInsertAt, row);
        FCurrent = FInsertAt;
        FEof = false;
    }
    FEditValues.clear();
    FEditChanged.clear();
    FState = dsBrowse;
}

void TOraQuery::Delete()
{
    CheckActive();
    if (FState == dsInsert) {
        Cancel();
        return;
    }
    Cancel();
    if (!CanModify()) {
        throw EOraError(0, QStringLiteral("Cannot modify a read-only dataset"));
    }
    if (FCurrent < 0) {
        throw EOraError(0, QStringLiteral("Cannot perform this operation on an empty dataset"));
    }
    WriteBack(dsInactive);  // dsInactive stands for a delete
    FRows.Remove(FCurrent);
    if (FCurrent >= FRows.RowCount()) {
        FCurrent = FRows.RowCount() - 1;
    }
    FEof = FRows.RowCount() == 0;
}
