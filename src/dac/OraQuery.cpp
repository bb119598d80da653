#include "dac/OraQuery.h"

#include "dac/OraError.h"

#include <QRegularExpression>

#include <cmath>

namespace {

EOraError DacNotEditing()
{
    return EOraError(0, QStringLiteral("Dataset not in edit or insert mode"));
}

// "YYYY-MM-DD HH24:MI:SS[.F...][ +HH:MI]" as stored for DATE and TIMESTAMP values.
QDateTime DacParseDateText(QStringView text)
{
    if (text.size() < 19) {
        const QDate date = QDate::fromString(text.toString(), QStringLiteral("yyyy-MM-dd"));
        return date.isValid() ? QDateTime(date, QTime(0, 0), Qt::UTC) : QDateTime();
    }
    const QDate date = QDate::fromString(text.left(10).toString(), QStringLiteral("yyyy-MM-dd"));
    QTime time = QTime::fromString(text.mid(11, 8).toString(), QStringLiteral("HH:mm:ss"));
    if (text.size() > 20 && text.at(19) == u'.') {
        const QStringView fraction = text.mid(20, 3);
        int ms = fraction.toString().leftJustified(3, u'0').toInt();
        time = time.addMSecs(ms);
    }
    return date.isValid() && time.isValid() ? QDateTime(date, time, Qt::UTC) : QDateTime();
}

QString DacDateText(const QDateTime &value, bool withFraction)
{
    QString text = value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (withFraction) {
        text += QStringLiteral(".%1000000").arg(value.time().msec(), 3, 10, QLatin1Char('0'));
    }
    return text;
}

// Shortest text that reads back as the same double, as a user expects to see it.
QString DacFloatText(double value)
{
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
        return QString::number(qint64(value));
    }
    QString text = QString::number(value, 'g', 15);
    if (text.toDouble() != value) {
        text = QString::number(value, 'g', 17);
    }
    return text;
}

// A stored timestamp shows as many fraction digits as its column declares.
QString DacTimestampDisplay(const QString &stored, int scale)
{
    if (stored.size() < 20 || stored.at(19) != u'.') {
        return stored;
    }
    qsizetype end = 20;
    while (end < stored.size() && stored.at(end).isDigit()) {
        ++end;
    }
    const int keep = std::clamp(scale, 0, 9);
    return stored.left(keep == 0 ? 19 : 20 + keep) + stored.mid(end);
}

bool DacIsIdentifierChain(const QString &name)
{
    static const QRegularExpression chain(QStringLiteral(
        R"(^\s*("[^"]+"|[A-Za-z][A-Za-z0-9_$#]*)(\s*\.\s*("[^"]+"|[A-Za-z][A-Za-z0-9_$#]*))?\s*$)"));
    return chain.match(name).hasMatch();
}

QString DacQuoteName(const QString &name)
{
    QString inner = name;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

} // namespace

// ---------------------------------------------------------------- TOraField

TOraField::TOraField(TOraQuery *dataSet, int index, const TOraColumnDesc &column,
                     TFieldType dataType)
    : FDataSet(dataSet), FIndex(index), FColumn(column), FDataType(dataType)
{
}

int TOraField::Size() const
{
    switch (FDataType) {
    case ftString:
    case ftWideString:
    case ftVarBytes:
        return FColumn.Size;
    default:
        return 0;
    }
}

bool TOraField::IsBlob() const
{
    switch (FDataType) {
    case ftBlob:
    case ftMemo:
    case ftWideMemo:
    case ftOraBlob:
    case ftOraClob:
    case ftOraXML:
        return true;
    default:
        return false;
    }
}

bool TOraField::IsNull() const
{
    const TOraQuery &ds = *FDataSet;
    if (ds.FState == dsEdit || ds.FState == dsInsert) {
        return ds.FEditValues.at(FIndex).isNull();
    }
    const qsizetype row = ds.CurrentRow();
    return row < 0 || row >= ds.FRows.RowCount() || ds.FRows.IsNull(row, FIndex);
}

QVariant TOraField::AsVariant() const
{
    const TOraQuery &ds = *FDataSet;
    if (ds.FState == dsEdit || ds.FState == dsInsert) {
        return ds.FEditValues.at(FIndex);
    }
    const qsizetype row = ds.CurrentRow();
    if (row < 0 || row >= ds.FRows.RowCount()) {
        return QVariant();
    }
    switch (ds.FRows.Kind(row, FIndex)) {
    case ckNull:
        return QVariant();
    case ckInt:
        if (FDataType == ftBoolean) {
            return QVariant(ds.FRows.Int(row, FIndex) != 0);
        }
        if (FDataType == ftFloat) {
            return QVariant(double(ds.FRows.Int(row, FIndex)));
        }
        return QVariant(ds.FRows.Int(row, FIndex));
    case ckDouble:
        return QVariant(ds.FRows.Double(row, FIndex));
    case ckBytes:
        return QVariant(ds.FRows.Raw(row, FIndex).toByteArray());
    case ckText:
        if (FColumn.OraType == odtDate || IsTimestampOraType(FColumn.OraType)) {
            return QVariant(DacParseDateText(ds.FRows.Text(row, FIndex)));
        }
        if (IsNumericOraType(FColumn.OraType)) {
            return QVariant(ds.FRows.Text(row, FIndex).toDouble());
        }
        return QVariant(ds.FRows.Text(row, FIndex));
    }
    return QVariant();
}

QString TOraField::AsString() const
{
    const TOraQuery &ds = *FDataSet;
    const QVariant value = AsVariant();
    if (value.isNull()) {
        return QString();
    }
    QString text;
    switch (value.typeId()) {
    case QMetaType::Double:
        if (!(ds.FState == dsEdit || ds.FState == dsInsert) &&
            ds.FRows.Kind(ds.CurrentRow(), FIndex) == ckText) {
            text = ds.FRows.Text(ds.CurrentRow(), FIndex);  // exact decimal text
        } else {
            text = DacFloatText(value.toDouble());
        }
        break;
    case QMetaType::QDateTime:
        if (IsTimestampOraType(FColumn.OraType)) {
            text = DacTimestampDisplay(AsTimeStamp(), FColumn.Scale);
        } else {
            text = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        break;
    case QMetaType::QByteArray:
        text = QString::fromLatin1(value.toByteArray().toHex().toUpper());
        break;
    case QMetaType::Bool:
        text = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        break;
    default:
        text = value.toString();
        break;
    }
    const TOraSession *session = ds.Session();
    if (session && session->Options().ConvertEOL && text.contains(u'\n')) {
        static const QRegularExpression loneLf(QStringLiteral("(?<!\\r)\\n"));
        text.replace(loneLf, QStringLiteral("\r\n"));
    }
    return text;
}

int TOraField::AsInteger() const
{
    return int(AsLargeInt());
}

qint64 TOraField::AsLargeInt() const
{
    const QVariant value = AsVariant();
    if (value.typeId() == QMetaType::QString) {
        return value.toString().trimmed().toLongLong();
    }
    if (value.typeId() == QMetaType::Double) {
        return qint64(value.toDouble());
    }
    return value.toLongLong();
}

double TOraField::AsFloat() const
{
    return AsVariant().toDouble();
}

bool TOraField::AsBoolean() const
{
    const QVariant value = AsVariant();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        return text.compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0 || text == u"1";
    }
    return value.toBool();
}

QDateTime TOraField::AsDateTime() const
{
    const QVariant value = AsVariant();
    if (value.typeId() == QMetaType::QDateTime) {
        return value.toDateTime();
    }
    if (value.typeId() == QMetaType::QString) {
        return DacParseDateText(value.toString());
    }
    return QDateTime();
}

QString TOraField::AsTimeStamp() const
{
    const TOraQuery &ds = *FDataSet;
    if (ds.FState == dsEdit || ds.FState == dsInsert) {
        const QVariant value = ds.FEditValues.at(FIndex);
        if (value.typeId() == QMetaType::QDateTime) {
            return DacDateText(value.toDateTime(), true);
        }
        return value.toString();
    }
    const qsizetype row = ds.CurrentRow();
    if (row < 0 || row >= ds.FRows.RowCount() || ds.FRows.Kind(row, FIndex) != ckText) {
        return QString();
    }
    return ds.FRows.Text(row, FIndex);
}

QByteArray TOraField::AsBytes() const
{
    const QVariant value = AsVariant();
    if (value.typeId() == QMetaType::QByteArray) {
        return value.toByteArray();
    }
    return value.toString().toUtf8();
}

void TOraField::Clear()
{
    SetValue(QVariant());
}

void TOraField::SetAsString(const QString &value)
{
    SetValue(value.isEmpty() ? QVariant() : QVariant(value));
}

void TOraField::SetAsDateTime(const QDateTime &value)
{
    SetValue(value.isValid() ? QVariant(QDateTime(value.date(), value.time(), Qt::UTC))
                             : QVariant());
}

void TOraField::SetValue(const QVariant &value)
{
    TOraQuery &ds = *FDataSet;
    if (ds.FState != dsEdit && ds.FState != dsInsert) {
        throw DacNotEditing();
    }
    if (FReadOnly) {
        throw EOraError(0, QStringLiteral("Field '%1' cannot be modified").arg(FieldName()));
    }
    QVariant stored = value;
    if (value.typeId() == QMetaType::QString && !value.toString().isEmpty()) {
        // Text typed into a numeric or date field must convert, as the editors expect.
        const QString text = value.toString().trimmed();
        bool ok = true;
        switch (FDataType) {
        case ftInteger:
        case ftLargeint:
            stored = text.toLongLong(&ok);
            break;
        case ftFloat:
            stored = text.toDouble(&ok);
            break;
        case ftDateTime:
            if (!IsTimestampOraType(FColumn.OraType)) {
                stored = DacParseDateText(text);
                ok = stored.toDateTime().isValid();
            }
            break;
        default:
            break;
        }
        if (!ok) {
            throw EOraError(0, QStringLiteral("'%1' is not a valid value for field '%2'")
                                   .arg(text, FieldName()));
        }
    }
    ds.FEditValues[FIndex] = stored;
    ds.FEditChanged[FIndex] = true;
}

// ---------------------------------------------------------------- TOraQuery

TOraQuery::TOraQuery(QObject *parent) : QObject(parent) {}

TOraQuery::~TOraQuery()
{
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
        FCursor.reset();
        FPrepared = false;
        FSession->UnregisterClient(this);
    }
    FSession = session;
    if (FSession) {
        FSession->RegisterClient(this);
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
    FCursor.reset();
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
    QMutexLocker lock(&session.Lock());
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
}

void TOraQuery::Execute(const QString &sql)
{
    TOraSession &session = CheckSession();
    QMutexLocker lock(&session.Lock());
    if (!FPrepared || sql != FinalSQL()) {
        FCursor = session.Connection().CreateCursor();
        try {
            FCursor->Prepare(sql);
        } catch (const EOraError &e) {
            FErrorOffset = e.ErrorOffset();
            FSQLType = FCursor->SQLCommandCode();
            FCursor.reset();
            FPrepared = false;
            throw;
        }
        FPrepared = sql == FinalSQL();
    }
    try {
        FCursor->Execute(FParams);
    } catch (const EOraError &e) {
        FErrorOffset = e.ErrorOffset();
        FSQLType = FCursor->SQLCommandCode();
        throw;
    }
    FSQLType = FCursor->SQLCommandCode();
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
        QMutexLocker lock(&session.Lock());
        FSelectInfo = TOraSQLParser::AnalyseSelect(FinalSQL());
        const QString withRowId = FUpdatingTable.trimmed().isEmpty()
                                      ? TOraSQLParser::AddHiddenRowId(FinalSQL(), FSelectInfo)
                                      : QString();
        bool done = false;
        if (!withRowId.isEmpty()) {
            // Views without a key-preserved table refuse a ROWID; the text as written then runs
            // read-only, and its errors point into the text the caller wrote.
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
        cursor = FCursor;
        if (!cursor->HasResultSet()) {
            FRowsProcessed = cursor->RowsProcessed();
            throw EOraError(0, QStringLiteral("The statement returns no result set"));
        }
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
    int count = 0;
    if (FSession) {
        QMutexLocker lock(&FSession->Lock());
        count = FCursor->Fetch(rows, FFetchRows);
    } else {
        count = FCursor->Fetch(rows, FFetchRows);
    }
    FRowsProcessed = FCursor->RowsProcessed();
    if (count < FFetchRows) {
        FFetchedAll = true;
    }
    return count;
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
    if (FCursor) {
        if (FSession) {
            QMutexLocker lock(&FSession->Lock());
            FCursor->Close();
        }
        if (FCursor == FExternalCursor) {
            // A REF CURSOR is read once; reopening it has nothing more to give.
            FExternalCursor.reset();
            FCursor.reset();
        }
    }
    FPrepared = false;
    FCursor.reset();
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

void TOraQuery::First()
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

void TOraQuery::Next()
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

void TOraQuery::Prior()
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

void TOraQuery::Last()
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

qint64 TOraQuery::RecordCount()
{
    CheckActive();
    if (!FOptions.QueryRecCount || FExternalCursor || FState == dsInactive) {
        return FetchedCount();
    }
    if (FRecordCount < 0) {
        TOraSession &session = CheckSession();
        QMutexLocker lock(&session.Lock());
        std::unique_ptr<TOraCursor> counter = session.Connection().CreateCursor();
        counter->Prepare(QStringLiteral("select count(*) from (\n") + FinalSQL() + QStringLiteral("\n)"));
        counter->Execute(FParams);
        TOraRowStore rows(1);
        counter->Fetch(rows, 1);
        FRecordCount = rows.RowCount() > 0 ? rows.Int(0, 0) : 0;
        if (rows.RowCount() > 0 && rows.Kind(0, 0) == ckText) {
            FRecordCount = rows.Text(0, 0).toLongLong();
        }
        counter->Close();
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
        if (fromCurrent) {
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
            row.AddText(DacDateText(value.toDateTime(), IsTimestampOraType(column.OraType)));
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
                sets.append(DacQuoteName(FColumns.at(i).Name) + QStringLiteral(" = :") + name);
                bindValue(i, name);
            }
        }
        if (sets.isEmpty()) {
            return;
        }
        sql = QStringLiteral("update ") + table + QStringLiteral(" set ") +
              sets.join(QStringLiteral(", ")) + QStringLiteral(" where rowid = :brenvo__rowid");
        params.CreateParam(ftString, QStringLiteral("brenvo__rowid")).SetAsString(CurrentRowId());
    } else if (state == dsInsert) {
        QStringList columns;
        QStringList values;
        for (int i = 0; i < FColumns.size(); ++i) {
            if (i != rowIdIndex && FEditChanged.at(i)) {
                const QString name = QStringLiteral("brenvo__v%1").arg(i + 1);
                columns.append(DacQuoteName(FColumns.at(i).Name));
                values.append(QStringLiteral(":") + name);
                bindValue(i, name);
            }
        }
        sql = columns.isEmpty()
                  ? QStringLiteral("insert into ") + table + QStringLiteral(" values (default)")
                  : QStringLiteral("insert into ") + table + QStringLiteral(" (") +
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
    QMutexLocker lock(&session.Lock());
    std::unique_ptr<TOraCursor> cursor = session.Connection().CreateCursor();
    cursor->Prepare(sql);
    cursor->Execute(params);
    if (state != dsInsert && cursor->RowsProcessed() == 0) {
        throw EOraError(0, QStringLiteral("The record has been changed or deleted by another user"));
    }
    cursor->Close();
    if (state == dsInsert) {
        FEditValues[rowIdIndex] = params.ParamByName(QStringLiteral("brenvo__rowid")).Value();
    }
    if (FAutoCommit && session.AutoCommit()) {
        session.Connection().Commit();
    }
}

void TOraQuery::Post()
{
    if (FState != dsEdit && FState != dsInsert) {
        throw DacNotEditing();
    }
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
