#include "dac/OciCursor.h"

#include "dac/OraError.h"
#include "dac/OraNames.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace oci {

EOraError OciErrorOf(const TOciApi &api, void *handle, ub4 type, sword rc, int offset)
{
    if (rc == OCI_INVALID_HANDLE) {
        return EOraError(0, QStringLiteral("The Oracle client reported an invalid handle"), offset);
    }
    sb4 code = 0;
    OraText buffer[3072] = {};
    if (handle) {
        api.OCIErrorGet(handle, 1, nullptr, &code, buffer, sizeof buffer, type);
    }
    QString message = QString::fromUtf8(reinterpret_cast<const char *>(buffer)).trimmed();
    if (message.isEmpty()) {
        message = QStringLiteral("The Oracle client call failed (return code %1)").arg(rc);
    }
    return EOraError(code, message, offset);
}

void OciCheck(TOciConnState &state, sword rc)
{
    if (rc == OCI_SUCCESS || rc == OCI_SUCCESS_WITH_INFO || rc == OCI_NO_DATA) {
        return;
    }
    EOraError error = OciErrorOf(state.Api(), state.Err, OCI_HTYPE_ERROR, rc);
    if (error.ErrorCode() == OraErrUserCancel && state.Svc) {
        state.Api().OCIReset(state.Svc, state.Err);
    }
    throw error;
}

void OciCheckAlive(const TOciConnState &state)
{
    if (!state.Alive()) {
        throw EOraError(0, QStringLiteral("Not connected"));
    }
}

namespace {

// A timestamp as "YYYY-MM-DD HH24:MI:SS.FFFFFFFFF", with " +HH:MM" for a time zone, written into
// out (64 bytes at least); returns its length.
int OciTimestampText(TOciConnState &state, OCIDateTime *value, bool withZone, char *out)
{
    const TOciApi &api = state.Api();
    sb2 year = 0;
    ub1 month = 0, day = 0, hour = 0, minute = 0, second = 0;
    ub4 fraction = 0;
    OciCheck(state, api.OCIDateTimeGetDate(state.Ses, state.Err, value, &year, &month, &day));
    OciCheck(state, api.OCIDateTimeGetTime(state.Ses, state.Err, value, &hour, &minute, &second,
                                           &fraction));
    int length = std::snprintf(out, 64, "%04d-%02d-%02d %02d:%02d:%02d.%09llu", int(year), int(month),
                               int(day), int(hour), int(minute), int(second),
                               static_cast<unsigned long long>(fraction));
    if (withZone) {
        sb1 zoneHour = 0, zoneMinute = 0;
        OciCheck(state, api.OCIDateTimeGetTimeZoneOffset(state.Ses, state.Err, value, &zoneHour,
                                                         &zoneMinute));
        const bool negative = zoneHour < 0 || zoneMinute < 0;
        length += std::snprintf(out + length, size_t(64 - length), " %c%02d:%02d", negative ? '-' : '+',
                                std::abs(int(zoneHour)), std::abs(int(zoneMinute)));
    }
    return length;
}

QByteArray OciReadLob(TOciConnState &state, OCILobLocator *locator, bool character, ub1 form)
{
    TOraLobStats::CountRead();
    const TOciApi &api = state.Api();
    QByteArray result;
    oraub8 length = 0;
    OciCheck(state, api.OCILobGetLength2(state.Svc, state.Err, locator, &length));
    if (length == 0) {
        return result;
    }
    // Streaming read: zero amounts read to the end, one buffer-full per piece.
    std::vector<char> buffer(256 * 1024);
    oraub8 byteAmount = 0;
    oraub8 charAmount = 0;
    ub1 piece = OCI_FIRST_PIECE;
    for (;;) {
        const sword rc = api.OCILobRead2(state.Svc, state.Err, locator, &byteAmount, &charAmount, 1,
                                         buffer.data(), buffer.size(), piece, nullptr, nullptr, 0,
                                         character ? form : SQLCS_IMPLICIT);
        if (rc != OCI_SUCCESS && rc != OCI_NEED_DATA && rc != OCI_SUCCESS_WITH_INFO) {
            OciCheck(state, rc);
        }
        result.append(buffer.data(), qsizetype(byteAmount));
        if (rc != OCI_NEED_DATA) {
            break;
        }
        piece = OCI_NEXT_PIECE;
    }
    return result;
}

// Whether a transaction is open after a statement of that command code; used only with clients
// that cannot tell (before 12.1). DML and LOCK TABLE open one; COMMIT, ROLLBACK and DDL (which
// commits) end it; queries, PL/SQL calls, SET ROLE, SET TRANSACTION, ALTER SESSION and SAVEPOINT
// leave it as it was.
bool OciTransactionAfter(int code, bool before)
{
    switch (code) {
    case 3:
    case 5:
    case 9:
    case 35:
    case 189:
        return true;
    case 0:
    case 2:
    case 4:
    case 33:
    case 34:
    case 47:
    case 52:
    case 56:
    case 170:
        return before;
    default:
        return code < 100 ? false : before;
    }
}

TOraDataType OciOraType(ub2 type, ub1 form, const QString &typeName)
{
    const bool national = form == SQLCS_NCHAR;
    switch (type) {
    case SQLT_CHR: return national ? odtNVarchar2 : odtVarchar2;
    case SQLT_AFC: return national ? odtNChar : odtChar;
    case SQLT_NUM: return odtNumber;
    case SQLT_IBFLOAT:
    case SQLT_BFLOAT: return odtBinaryFloat;
    case SQLT_IBDOUBLE:
    case SQLT_BDOUBLE: return odtBinaryDouble;
    case SQLT_LNG: return odtLong;
    case SQLT_BIN: return odtRaw;
    case SQLT_LBI: return odtLongRaw;
    case SQLT_DAT: return odtDate;
    case SQLT_TIMESTAMP: return odtTimestamp;
    case SQLT_TIMESTAMP_TZ: return odtTimestampTZ;
    case SQLT_TIMESTAMP_LTZ: return odtTimestampLTZ;
    case SQLT_INTERVAL_YM: return odtIntervalYM;
    case SQLT_INTERVAL_DS: return odtIntervalDS;
    case SQLT_RID:
    case SQLT_RDD: return odtRowid;
    case SQLT_UROWID: return odtURowid;
    case SQLT_CLOB: return national ? odtNClob : odtClob;
    case SQLT_BLOB: return odtBlob;
    case SQLT_BFILEE: return odtBFile;
    case SQLT_RSET: return odtCursor;
    case SQLT_BOL: return odtBoolean;
    case SQLT_NTY:
        return typeName.compare(QStringLiteral("XMLTYPE"), Qt::CaseInsensitive) == 0 ? odtXMLType
                                                                                      : odtObject;
    default: return odtUnknown;
    }
}

} // namespace

QString OciXmlAsClobSql(const QString &sql, const QList<TOraColumnDesc> &columns)
{
    bool anyXml = false;
    QStringList names;
    QStringList items;
    for (const TOraColumnDesc &column : columns) {
        // A column the query cannot name (a name shared, or one holding a double quote or a
        // control character, as an expression's text can) leaves the query as it is.
        if (names.contains(column.Name) || !OraNameQuotable(column.Name)) {
            return QString();
        }
        names.append(column.Name);
        const QString quoted = OraQuotedName(column.Name);
        if (column.OraType == odtXMLType) {
            anyXml = true;
            items.append(QStringLiteral("brenvo__q.") + quoted + QStringLiteral(".getClobVal() ") + quoted);
        } else {
            items.append(QStringLiteral("brenvo__q.") + quoted);
        }
    }
    if (!anyXml) {
        return QString();
    }
    // The text has run as it is (so it ends in no ";"). It stands on lines of its own, so that a
    // trailing "--" comment ends before the ")".
    return QStringLiteral("select ") + items.join(QStringLiteral(", ")) + QStringLiteral(" from (\n") +
           sql.trimmed() + QStringLiteral("\n) brenvo__q");
}

TOciLobReader::~TOciLobReader()
{
    for (const TEntry &entry : FEntries) {
        if (entry.Locator) {
            FState->Api().OCIDescriptorFree(entry.Locator, OCI_DTYPE_LOB);
        }
    }
}

qint64 TOciLobReader::Adopt(OCILobLocator *locator, bool character, ub1 form)
{
    const TOciApi &api = FState->Api();
    void *copy = nullptr;
    OciCheck(*FState, api.OCIDescriptorAlloc(FState->Lib->Env, &copy, OCI_DTYPE_LOB, 0, nullptr));
    auto *target = static_cast<OCILobLocator *>(copy);
    const sword rc = api.OCILobLocatorAssign(FState->Svc, FState->Err, locator, &target);
    if (rc != OCI_SUCCESS && rc != OCI_SUCCESS_WITH_INFO) {
        api.OCIDescriptorFree(copy, OCI_DTYPE_LOB);
        OciCheck(*FState, rc);
    }
    FEntries.push_back({target, character, form});
    return qint64(FEntries.size());
}

QByteArray TOciLobReader::Read(const TOraLobRef &lob, int column, const QString &rowId)
{
    Q_UNUSED(column);
    Q_UNUSED(rowId);
    OciCheckAlive(*FState);
    if (lob.Ref < 1 || lob.Ref > qint64(FEntries.size())) {
        throw EOraError(0, QStringLiteral("The LOB value was not left for a later read"));
    }
    const TEntry &entry = FEntries[size_t(lob.Ref - 1)];
    return OciReadLob(*FState, entry.Locator, entry.Character, entry.Form);
}

void TOciCursor::FreeColumnDescriptors(TOciColumn &column)
{
    for (void *descriptor : column.Descriptors) {
        if (descriptor) {
            FState->Api().OCIDescriptorFree(descriptor, column.DescriptorType);
        }
    }
    column.Descriptors.clear();
}

void TOciCursor::FreeBinds()
{
    for (auto &bind : FBinds) {
        if (bind->CursorStmt) {
            FState->Api().OCIHandleFree(bind->CursorStmt, OCI_HTYPE_STMT);
        }
        if (bind->Locator) {
            FState->Api().OCIDescriptorFree(bind->Locator, OCI_DTYPE_LOB);
        }
    }
    FBinds.clear();
}

void TOciCursor::Release()
{
    for (TOciColumn &column : FColumns) {
        FreeColumnDescriptors(column);
    }
    FColumns.clear();
    FCapacity = 0;
    FreeBinds();
    if (FStmt) {
        if (FOwnedHandle) {
            FState->Api().OCIHandleFree(FStmt, OCI_HTYPE_STMT);
        } else if (FState->Alive()) {
            FState->Api().OCIStmtRelease(FStmt, FState->Err, nullptr, 0, OCI_DEFAULT);
        }
        FStmt = nullptr;
    }
    FHasResultSet = false;
    FExhausted = false;
}

void TOciCursor::Close()
{
    Release();
}

int TOciCursor::ConvertOffset(int byteOffset) const
{
    if (byteOffset <= 0) {
        return -1;
    }
    return int(QString::fromUtf8(FSqlUtf8.left(byteOffset)).size());
}

void TOciCursor::Prepare(const QString &sql)
{
    OciCheckAlive(*FState);
    Release();
    FOwnedHandle = false;
    FErrorOffset = -1;
    FXmlColumns.clear();
    FSqlUtf8 = sql.toUtf8();
    const TOciApi &api = FState->Api();
    OciCheck(*FState, api.OCIStmtPrepare2(FState->Svc, &FStmt, FState->Err,
                                          reinterpret_cast<const OraText *>(FSqlUtf8.constData()),
                                          ub4(FSqlUtf8.size()), nullptr, 0, OCI_NTV_SYNTAX,
                                          OCI_DEFAULT));
    FStmtType = 0;
    api.OCIAttrGet(FStmt, OCI_HTYPE_STMT, &FStmtType, nullptr, OCI_ATTR_STMT_TYPE, FState->Err);
}

void TOciCursor::BindParam(TOraParam &param)
{
    if (param.DataType() == ftUnknown && param.Direction() == pdInput && !param.Table() &&
        param.Value().isNull()) {
        // Nobody gave it a type or a value: left unbound, the server reports a missing bind.
        return;
    }
    auto bind = std::make_unique<TOciBind>();
    bind->Param = &param;
    const TOraParamDirection direction = param.Direction();
    bind->Output = direction != pdInput;
    const bool input = direction == pdInput || direction == pdInputOutput;
    const QVariant value = input ? param.Value() : QVariant();
    const bool isNull = !input || param.IsNull();
    ub4 maxElements = 0;
    ub4 *current = nullptr;

    auto setScalar = [&](ub2 type, const void *data, sb4 size) {
        bind->Type = type;
        bind->ElemSize = size;
        bind->Buffer.assign(size_t(std::max(size, 1)), 0);
        if (!isNull && data) {
            std::memcpy(bind->Buffer.data(), data, size_t(size));
        }
    };
    auto setBytes = [&](ub2 type, const QByteArray &bytes, sb4 capacity) {
        bind->Type = type;
        bind->ElemSize = std::max<sb4>(capacity, sb4(bytes.size()));
        bind->Buffer.assign(size_t(std::max(bind->ElemSize, 1)), 0);
        std::memcpy(bind->Buffer.data(), bytes.constData(), size_t(bytes.size()));
        bind->Len.assign(1, ub2(std::min<qsizetype>(bytes.size(), 65535)));
    };

    if (param.Table()) {
        // PL/SQL index-by table of strings: an array of fixed-size elements.
        const int length = std::max(param.Length(), 1);
        const sb4 element = param.Size() > 0 ? std::min(param.Size() * 4, 32767) : 32767;
        bind->Type = SQLT_CHR;
        bind->ElemSize = element;
        bind->Buffer.assign(size_t(element) * size_t(length), 0);
        bind->Ind.assign(size_t(length), -1);
        bind->Len.assign(size_t(length), 0);
        bind->Count = input ? ub4(param.Length()) : 0;
        for (int i = 0; input && i < param.Length(); ++i) {
            if (!param.ItemIsNull(i + 1)) {
                const QByteArray text = param.ItemAsString(i + 1).toUtf8().left(element);
                std::memcpy(bind->Buffer.data() + size_t(i) * size_t(element), text.constData(),
                            size_t(text.size()));
                bind->Len[size_t(i)] = ub2(text.size());
                bind->Ind[size_t(i)] = 0;
            }
        }
        maxElements = ub4(length);
        current = &bind->Count;
    } else {
        switch (param.DataType()) {
        case ftInteger: {
            const qint32 v = value.toInt();
            setScalar(SQLT_INT, &v, sizeof v);
            break;
        }
        case ftLargeint: {
            const qint64 v = value.toLongLong();
            setScalar(SQLT_INT, &v, sizeof v);
            break;
        }
        case ftFloat: {
            if (!isNull && value.typeId() == QMetaType::QString) {
                // Text keeps every digit: sent as an exact NUMBER, not through a double.
                const QByteArray number = EncodeNumber(value.toString());
                if (!number.isEmpty()) {
                    setScalar(SQLT_VNU, number.constData(), 22);
                    break;
                }
            }
            const double v = value.toDouble();
            setScalar(SQLT_FLT, &v, sizeof v);
            break;
        }
        case ftBoolean: {
            const boolean v = value.toBool() ? 1 : 0;
            setScalar(SQLT_BOL, &v, sizeof v);
            break;
        }
        case ftDateTime: {
            ub1 dat[7] = {};
            QDateTime when = value.toDateTime();
            if (value.typeId() == QMetaType::QString) {
                when = QDateTime::fromString(value.toString().left(19),
                                             QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            }
            if (!isNull && when.isValid()) {
                EncodeDate(when.date().year(), when.date().month(), when.date().day(),
                           when.time().hour(), when.time().minute(), when.time().second(), dat);
            }
            setScalar(SQLT_DAT, dat, sizeof dat);
            break;
        }
        case ftCursor: {
            bind->Type = SQLT_RSET;
            OciCheck(*FState, FState->Api().OCIHandleAlloc(FState->Lib->Env,
                                                           reinterpret_cast<void **>(&bind->CursorStmt),
                                                           OCI_HTYPE_STMT, 0, nullptr));
            bind->ElemSize = 0;
            break;
        }
        case ftOraClob:
        case ftOraBlob:
            if (isNull && bind->Output) {
                // An OUT LOB comes back by locator: its value may be far longer than any string
                // or raw buffer.
                bind->Type = param.DataType() == ftOraClob ? SQLT_CLOB : SQLT_BLOB;
                void *locator = nullptr;
                OciCheck(*FState, FState->Api().OCIDescriptorAlloc(FState->Lib->Env, &locator, OCI_DTYPE_LOB, 0,
                                                                   nullptr));
                bind->Locator = static_cast<OCILobLocator *>(locator);
                bind->ElemSize = sizeof(void *);
                bind->Ind.assign(1, -1);
                break;
            }
            if (param.DataType() == ftOraClob) {
                const QByteArray bytes = isNull ? QByteArray() : value.toString().toUtf8();
                const bool large = bytes.size() > 32767;
                setBytes(large ? SQLT_LNG : SQLT_CHR, bytes, bind->Output ? 32767 : 0);
                if (large) {
                    bind->Len.clear();
                }
                break;
            }
            [[fallthrough]];
        case ftVarBytes:
        case ftBlob: {
            const QByteArray bytes = isNull ? QByteArray() : value.toByteArray();
            const bool large = bytes.size() > 32767;
            setBytes(large ? SQLT_LBI : SQLT_BIN, bytes, bind->Output ? 32767 : 0);
            if (large) {
                bind->Len.clear();
            }
            break;
        }
        default: {
            QString text;
            if (!isNull) {
                text = value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 17)
                                                           : value.toString();
            }
            const QByteArray bytes = text.toUtf8();
            const bool large = bytes.size() > 32767;
            const sb4 capacity =
                bind->Output ? (param.Size() > 0 ? std::min(param.Size() * 4, 32767) : 32767) : 0;
            setBytes(large ? SQLT_LNG : SQLT_CHR, bytes, capacity);
            if (large) {
                bind->Len.clear();
            }
            break;
        }
        }
        if (!bind->Locator) {
            bind->Ind.assign(1, isNull ? sb2(-1) : sb2(0));
        }
    }

    const QByteArray placeholder = (u':' + param.Name()).toUtf8();
    OCIBind *handle = nullptr;
    void *valuep = bind->Type == SQLT_RSET ? static_cast<void *>(&bind->CursorStmt)
                   : bind->Locator         ? static_cast<void *>(&bind->Locator)
                                           : static_cast<void *>(bind->Buffer.data());
    const sword rc = FState->Api().OCIBindByName(
        FStmt, &handle, FState->Err, reinterpret_cast<const OraText *>(placeholder.constData()),
        sb4(placeholder.size()), valuep, bind->ElemSize, bind->Type,
        bind->Type == SQLT_RSET ? nullptr : bind->Ind.data(),
        bind->Len.empty() ? nullptr : bind->Len.data(), nullptr, maxElements, current, OCI_DEFAULT);
    if (rc == OCI_ERROR) {
        EOraError error = OciErrorOf(FState->Api(), FState->Err, OCI_HTYPE_ERROR, rc);
        if (error.ErrorCode() == 1036) {
            // The statement has no such placeholder: the parameter is simply not used.
            if (bind->CursorStmt) {
                FState->Api().OCIHandleFree(bind->CursorStmt, OCI_HTYPE_STMT);
            }
            if (bind->Locator) {
                FState->Api().OCIDescriptorFree(bind->Locator, OCI_DTYPE_LOB);
            }
            return;
        }
        throw error;
    }
    OciCheck(*FState, rc);
    FBinds.push_back(std::move(bind));
}

void TOciCursor::ReadBack(TOciBind &bind)
{
    TOraParam &param = *bind.Param;
    if (param.Table()) {
        QList<QVariant> items;
        for (ub4 i = 0; i < bind.Count && i < ub4(bind.Ind.size()); ++i) {
            if (bind.Ind[i] == -1) {
                items.append(QVariant());
            } else {
                items.append(QString::fromUtf8(bind.Buffer.data() + size_t(i) * size_t(bind.ElemSize),
                                               bind.Len[i]));
            }
        }
        param.SetItems(items);
        return;
    }
    if (bind.Type == SQLT_RSET) {
        OCIStmt *handle = bind.CursorStmt;
        bind.CursorStmt = nullptr;  // the new cursor owns the handle now
        param.SetCursor(std::make_shared<TOciCursor>(FState, handle));
        return;
    }
    if (bind.Ind.empty() || bind.Ind[0] == -1) {
        param.SetValue(QVariant());
        return;
    }
    if (bind.Locator) {
        const QByteArray content = OciReadLob(*FState, bind.Locator, bind.Type == SQLT_CLOB, SQLCS_IMPLICIT);
        if (bind.Type == SQLT_CLOB) {
            param.SetValue(QString::fromUtf8(content));
        } else {
            param.SetValue(content);
        }
        return;
    }
    const char *data = bind.Buffer.data();
    switch (bind.Type) {
    case SQLT_INT:
        if (bind.ElemSize == 8) {
            qint64 v;
            std::memcpy(&v, data, sizeof v);
            param.SetValue(v);
        } else {
            qint32 v;
            std::memcpy(&v, data, sizeof v);
            param.SetValue(v);
        }
        break;
    case SQLT_FLT: {
        double v;
        std::memcpy(&v, data, sizeof v);
        param.SetValue(v);
        break;
    }
    case SQLT_VNU:
        param.SetValue(DecodeNumber(reinterpret_cast<const ub1 *>(data)).toDouble());
        break;
    case SQLT_BOL: {
        boolean v;
        std::memcpy(&v, data, sizeof v);
        param.SetValue(v != 0);
        break;
    }
    case SQLT_DAT: {
        // Wall-clock time: read the text's date and time, with no time zone applied.
        const QString text = DecodeDate(reinterpret_cast<const ub1 *>(data));
        param.SetValue(QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")),
                                 QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss")),
                                 Qt::UTC));
        break;
    }
    case SQLT_BIN:
    case SQLT_LBI:
        param.SetValue(QByteArray(data, bind.Len.empty() ? bind.ElemSize : bind.Len[0]));
        break;
    default:
        param.SetValue(QString::fromUtf8(data, bind.Len.empty() ? qstrnlen(data, size_t(bind.ElemSize))
                                                                 : bind.Len[0]));
        break;
    }
}

void TOciCursor::Execute(TOraParams &params)
{
    OciCheckAlive(*FState);
    if (!FStmt) {
        throw EOraError(0, QStringLiteral("The statement has not been prepared"));
    }
    const TOciApi &api = FState->Api();
    FreeBinds();
    for (TOciColumn &column : FColumns) {
        FreeColumnDescriptors(column);
    }
    FColumns.clear();
    FCapacity = 0;
    FHasResultSet = false;
    FExhausted = false;
    FRowsProcessed = 0;
    FErrorOffset = -1;
    for (int i = 0; i < params.Count(); ++i) {
        BindParam(params.Items(i));
    }
    const bool query = FStmtType == OCI_STMT_SELECT;
    const sword rc = api.OCIStmtExecute(FState->Svc, FStmt, FState->Err, query ? 0 : 1, 0, nullptr,
                                        nullptr, OCI_DEFAULT);
    // The error is read before any other call: a client may clear the error handle's records
    // at the start of each call that is given it.
    const bool failed = rc != OCI_SUCCESS && rc != OCI_SUCCESS_WITH_INFO && rc != OCI_NO_DATA;
    const EOraError error = failed ? OciErrorOf(api, FState->Err, OCI_HTYPE_ERROR, rc) : EOraError(0, QString());
    ub2 code = 0;
    api.OCIAttrGet(FStmt, OCI_HTYPE_STMT, &code, nullptr, OCI_ATTR_SQLFNCODE, FState->Err);
    FCommandCode = code;
    if (failed) {
        ub2 offset = 0;
        api.OCIAttrGet(FStmt, OCI_HTYPE_STMT, &offset, nullptr, OCI_ATTR_PARSE_ERROR_OFFSET,
                       FState->Err);
        FErrorOffset = ConvertOffset(offset);
        if (error.ErrorCode() == OraErrUserCancel) {
            api.OCIReset(FState->Svc, FState->Err);
        }
        throw EOraError(error.ErrorCode(), error.Message(), FErrorOffset);
    }
    ub4 rowCount = 0;
    api.OCIAttrGet(FStmt, OCI_HTYPE_STMT, &rowCount, nullptr, OCI_ATTR_ROW_COUNT, FState->Err);
    FRowsProcessed = rowCount;
    FState->InTransaction = OciTransactionAfter(code, FState->InTransaction);
    for (auto &bind : FBinds) {
        if (bind->Output) {
            ReadBack(*bind);
        }
    }
    if (query) {
        Describe();
        if (FXmlColumns.empty() && !FOwnedHandle) {
            const QList<TOraColumnDesc> described = Columns();
            const QString wrapped = OciXmlAsClobSql(QString::fromUtf8(FSqlUtf8), described);
            if (!wrapped.isEmpty()) {
                // XMLTYPE columns are read as their CLOB text: the query runs again in that form.
                Prepare(wrapped);
                for (int i = 0; i < described.size(); ++i) {
                    if (described.at(i).OraType == odtXMLType) {
                        FXmlColumns.push_back(i);
                    }
                }
                Execute(params);
                return;
            }
        }
        for (const int i : FXmlColumns) {
            if (size_t(i) < FColumns.size()) {
                FColumns[size_t(i)].Desc.OraType = odtXMLType;
                FColumns[size_t(i)].Desc.TypeName = QStringLiteral("XMLTYPE");
            }
        }
        for (const TOciColumn &column : FColumns) {
            if (column.Desc.OraType == odtXMLType && column.Unreadable) {
                throw EOraError(0, QStringLiteral("The XMLTYPE column %1 cannot be read through the Oracle "
                                                  "client driver when another column cannot be named (two "
                                                  "columns share a name, or a name holds a double quote or "
                                                  "a control character); give the columns distinct plain "
                                                  "aliases")
                                       .arg(column.Desc.Name));
            }
        }
    }
}

void TOciCursor::Describe()
{
    FLobReader.reset();
    const TOciApi &api = FState->Api();
    ub4 count = 0;
    OciCheck(*FState, api.OCIAttrGet(FStmt, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_PARAM_COUNT,
                                     FState->Err));
    FColumns.clear();
    FColumns.resize(count);
    for (ub4 i = 0; i < count; ++i) {
        void *parameter = nullptr;
        OciCheck(*FState, api.OCIParamGet(FStmt, OCI_HTYPE_STMT, FState->Err, &parameter, i + 1));
        TOciColumn &column = FColumns[i];
        ub2 type = 0, size = 0, charSize = 0;
        sb2 precision = 0;
        sb1 scale = 0;
        ub1 nullable = 1, form = SQLCS_IMPLICIT;
        OraText *name = nullptr;
        ub4 nameLength = 0;
        OraText *typeName = nullptr;
        ub4 typeNameLength = 0;
        api.OCIAttrGet(parameter, OCI_DTYPE_PARAM, &type, nullptr, OCI_ATTR_DATA_TYPE, FState->Err);
        api.OCIAttrGet(parameter, OCI_DTYPE_PARAM, &size, nullptr, OCI_ATTR_DATA_SIZE, FState->Err);
        api.OCIAttrGet(parameter, OCI_DTYPE_PARAM, &charSize, nullptr, OCI_ATTR_CHAR_SIZE,
                       FState->Err);
        api.OCIAttrGet(parameter, OCI_DTYPE_PARAM, &precision, nullptr, OCI_ATTR_PRECISION,
                       FState->Err);
        api.OCIAttrGet(parameter, OCI_DTYPE_PARAM, &scale, nullptr, OCI_ATTR_SCALE, FState->Err);
        api.OCIAttrGet(parameter, OCI_DTYPE_PARAM, &nullable, nullptr, OCI_ATTR_IS_NULL,
                       FState->Err);
        api.OCIAttrGet(parameter, OCI_DTYPE_PARAM, &form, nullptr, OCI_ATTR_CHARSET_FORM,
                       FState->Err);
        api.OCIAttrGet(parameter, OCI_DTYPE_PARAM, &name, &nameLength, OCI_ATTR_NAME, FState->Err);
        if (type == SQLT_NTY) {
            api.OCIAttrGet(parameter, OCI_DTYPE_PARAM, &typeName, &typeNameLength,
                           OCI_ATTR_TYPE_NAME, FState->Err);
        }
        api.OCIDescriptorFree(parameter, OCI_DTYPE_PARAM);

        column.Described = type;
        column.Form = form == SQLCS_NCHAR ? SQLCS_NCHAR : SQLCS_IMPLICIT;
        column.Desc.Name = QString::fromUtf8(reinterpret_cast<const char *>(name), int(nameLength));
        column.Desc.TypeName =
            QString::fromUtf8(reinterpret_cast<const char *>(typeName), int(typeNameLength));
        column.Desc.OraType = OciOraType(type, form, column.Desc.TypeName);
        column.Desc.Nullable = nullable != 0;
        column.Desc.Precision = precision;
        column.Desc.Scale = scale;
        column.Desc.Size = charSize > 0 ? charSize : size;
        if (type == SQLT_NUM && precision == 126 && scale == -127) {
            column.Desc.OraType = odtFloat;  // FLOAT: binary precision
        }
        if (type == SQLT_NUM && scale == -127) {
            column.Desc.Scale = 0;
            column.Desc.Precision = 0;
        }
        if (IsTimestampOraType(column.Desc.OraType)) {
            column.Desc.Scale = scale;  // fraction digits
        }

        switch (column.Desc.OraType) {
        case odtNumber:
        case odtFloat:
            column.DefineType = SQLT_VNU;
            column.ElemSize = 22;
            break;
        case odtBinaryFloat:
        case odtBinaryDouble:
            column.DefineType = SQLT_BDOUBLE;
            column.ElemSize = sizeof(double);
            break;
        case odtDate:
            column.DefineType = SQLT_DAT;
            column.ElemSize = 7;
            break;
        case odtTimestamp:
            column.DefineType = SQLT_TIMESTAMP;
            column.DescriptorType = OCI_DTYPE_TIMESTAMP;
            column.ElemSize = sizeof(void *);
            break;
        case odtTimestampTZ:
            column.DefineType = SQLT_TIMESTAMP_TZ;
            column.DescriptorType = OCI_DTYPE_TIMESTAMP_TZ;
            column.ElemSize = sizeof(void *);
            break;
        case odtTimestampLTZ:
            column.DefineType = SQLT_TIMESTAMP_LTZ;
            column.DescriptorType = OCI_DTYPE_TIMESTAMP_LTZ;
            column.ElemSize = sizeof(void *);
            break;
        case odtRaw:
            column.DefineType = SQLT_BIN;
            column.ElemSize = std::max<sb4>(size, 1);
            break;
        case odtLong:
            column.DefineType = SQLT_LVC;
            column.ElemSize = 1024 * 1024 + 4;
            break;
        case odtLongRaw:
            column.DefineType = SQLT_LVB;
            column.ElemSize = 1024 * 1024 + 4;
            break;
        case odtClob:
        case odtNClob:
            column.DefineType = SQLT_CLOB;
            column.DescriptorType = OCI_DTYPE_LOB;
            column.ElemSize = sizeof(void *);
            break;
        case odtBlob:
            column.DefineType = SQLT_BLOB;
            column.DescriptorType = OCI_DTYPE_LOB;
            column.ElemSize = sizeof(void *);
            break;
        case odtBoolean:
            column.DefineType = SQLT_INT;
            column.ElemSize = sizeof(qint32);
            break;
        case odtBFile:
        case odtCursor:
            column.Unreadable = true;
            break;
        case odtXMLType:
            if (!FOwnedHandle) {
                // A query of ours runs again with the column as CLOB text (see Execute).
                column.Unreadable = true;
                break;
            }
            [[fallthrough]];
        case odtObject:
            throw EOraError(0, QStringLiteral("The column %1 of type %2 cannot be read through the "
                                              "Oracle client driver; select it as text instead "
                                              "(for XMLTYPE: .getClobVal())")
                                   .arg(column.Desc.Name, column.Desc.TypeName));
        default:
            // Character data, ROWIDs and intervals arrive as text; 4 bytes per character cover
            // any UTF-8 text.
            column.DefineType = SQLT_CHR;
            column.ElemSize = std::max<sb4>(std::max<sb4>(charSize, size) * 4, 64);
            if (column.Desc.OraType == odtRowid || column.Desc.OraType == odtURowid) {
                column.ElemSize = 4000;
            }
            column.ElemSize = std::min<sb4>(column.ElemSize, 65535);
            break;
        }
    }
    FHasResultSet = true;
    FExhausted = false;
}

void TOciCursor::DefineColumns(ub4 capacity)
{
    const TOciApi &api = FState->Api();
    for (ub4 i = 0; i < ub4(FColumns.size()); ++i) {
        TOciColumn &column = FColumns[i];
        FreeColumnDescriptors(column);
        column.Ind.assign(capacity, -1);
        column.Len.assign(capacity, 0);
        column.RCode.assign(capacity, 0);
        if (column.Unreadable) {
            continue;
        }
        void *valuep = nullptr;
        if (column.DescriptorType) {
            column.Descriptors.assign(capacity, nullptr);
            for (ub4 r = 0; r < capacity; ++r) {
                OciCheck(*FState, api.OCIDescriptorAlloc(FState->Lib->Env, &column.Descriptors[r],
                                                         column.DescriptorType, 0, nullptr));
            }
            valuep = column.Descriptors.data();
        } else {
            column.Buffer.assign(size_t(column.ElemSize) * capacity, 0);
            valuep = column.Buffer.data();
        }
        OCIDefine *define = nullptr;
        const bool longType = column.DefineType == SQLT_LVC || column.DefineType == SQLT_LVB;
        OciCheck(*FState, api.OCIDefineByPos(FStmt, &define, FState->Err, i + 1, valuep,
                                             column.ElemSize, column.DefineType, column.Ind.data(),
                                             longType ? nullptr : column.Len.data(),
                                             column.RCode.data(), OCI_DEFAULT));
        if (column.Form == SQLCS_NCHAR) {
            ub1 form = SQLCS_NCHAR;
            api.OCIAttrSet(define, 6 /* OCI_HTYPE_DEFINE */, &form, 0, OCI_ATTR_CHARSET_FORM,
                           FState->Err);
        }
    }
    FCapacity = capacity;
}

void TOciCursor::Store(TOraRowBuilder &row, TOciColumn &column, ub4 index)
{
    if (column.Unreadable || column.Ind[index] == -1) {
        row.AddNull();
        return;
    }
    const char *data = column.Buffer.empty() ? nullptr
                                             : column.Buffer.data() + size_t(column.ElemSize) * index;
    switch (column.DefineType) {
    case SQLT_VNU: {
        // Most numbers are read from their bytes; the others through their text, as before.
        qint64 wholeValue = 0;
        double realValue = 0;
        switch (DecodeNumberValue(reinterpret_cast<const ub1 *>(data), wholeValue, realValue)) {
        case 1:
            row.AddInt(wholeValue);
            return;
        case 2:
            row.AddDouble(realValue);
            return;
        default:
            break;
        }
        const QString text = DecodeNumber(reinterpret_cast<const ub1 *>(data));
        bool ok = false;
        const qint64 whole = text.toLongLong(&ok);
        if (ok) {
            row.AddInt(whole);
            break;
        }
        const double real = text.toDouble(&ok);
        if (ok && SignificantDigits(text) <= 15) {
            // As the engine keeps it: a double holds up to 15 significant digits exactly.
            row.AddDouble(real);
        } else if (text == u"~" || text == u"-~") {
            row.AddDouble(text.startsWith(u'-') ? -HUGE_VAL : HUGE_VAL);
        } else {
            row.AddText(text);  // more digits than a double holds: keep them all
        }
        break;
    }
    case SQLT_BDOUBLE: {
        double value;
        std::memcpy(&value, data, sizeof value);
        row.AddDouble(value);
        break;
    }
    case SQLT_INT: {
        qint32 value;
        std::memcpy(&value, data, sizeof value);
        row.AddInt(value);
        break;
    }
    case SQLT_DAT: {
        char text[32];
        row.AddUtf8(text, FormatDate(reinterpret_cast<const ub1 *>(data), text));
        break;
    }
    case SQLT_TIMESTAMP:
    case SQLT_TIMESTAMP_LTZ:
    case SQLT_TIMESTAMP_TZ: {
        char text[64];
        row.AddUtf8(text, OciTimestampText(*FState, static_cast<OCIDateTime *>(column.Descriptors[index]),
                                           column.DefineType == SQLT_TIMESTAMP_TZ, text));
        break;
    }
    case SQLT_BIN:
        row.AddBytes(data, column.Len[index]);
        break;
    case SQLT_LVC:
    case SQLT_LVB: {
        sb4 length;
        std::memcpy(&length, data, sizeof length);
        length = std::clamp<sb4>(length, 0, column.ElemSize - 4);
        if (column.DefineType == SQLT_LVC) {
            row.AddUtf8(data + 4, length);
        } else {
            row.AddBytes(data + 4, length);
        }
        break;
    }
    case SQLT_CLOB:
    case SQLT_BLOB: {
        if (FDeferLobs) {
            // Left on the server: a copy of the locator is read when the value is asked for.
            if (!FLobReader) {
                FLobReader = std::make_shared<TOciLobReader>(FState);
            }
            TOraLobRef lob;
            lob.Ref = FLobReader->Adopt(static_cast<OCILobLocator *>(column.Descriptors[index]),
                                        column.DefineType == SQLT_CLOB, column.Form);
            row.AddLob(lob);
            break;
        }
        const QByteArray content =
            OciReadLob(*FState, static_cast<OCILobLocator *>(column.Descriptors[index]),
                       column.DefineType == SQLT_CLOB, column.Form);
        if (column.DefineType == SQLT_CLOB) {
            row.AddUtf8(content.constData(), content.size());
        } else {
            row.AddBytes(content.constData(), content.size());
        }
        break;
    }
    default:
        row.AddUtf8(data, column.Len[index]);
        break;
    }
}

QList<TOraColumnDesc> TOciCursor::Columns() const
{
    QList<TOraColumnDesc> columns;
    for (const TOciColumn &column : FColumns) {
        columns.append(column.Desc);
    }
    return columns;
}

int TOciCursor::Fetch(TOraRowStore &rows, int maxRows)
{
    if (!FHasResultSet || FExhausted || maxRows <= 0) {
        return 0;
    }
    OciCheckAlive(*FState);
    bool hasLong = false;
    for (const TOciColumn &column : FColumns) {
        hasLong |= column.DefineType == SQLT_LVC || column.DefineType == SQLT_LVB;
    }
    // LONG values come one row at a time into one large buffer.
    const ub4 wanted = hasLong ? 1 : ub4(std::min(maxRows, 10000));
    if (FCapacity < wanted) {
        DefineColumns(wanted);
    }
    const TOciApi &api = FState->Api();
    int total = 0;
    TOraRowBuilder row;
    while (total < maxRows && !FExhausted) {
        const ub4 batch = std::min<ub4>(FCapacity, ub4(maxRows - total));
        const sword rc = api.OCIStmtFetch2(FStmt, FState->Err, batch, OCI_FETCH_NEXT, 0, OCI_DEFAULT);
        if (rc == OCI_ERROR || rc == OCI_INVALID_HANDLE) {
            OciCheck(*FState, rc);
        }
        ub4 fetched = 0;
        api.OCIAttrGet(FStmt, OCI_HTYPE_STMT, &fetched, nullptr, OCI_ATTR_ROWS_FETCHED, FState->Err);
        if (rc == OCI_NO_DATA || fetched < batch) {
            FExhausted = true;
        }
        if (rc != OCI_SUCCESS) {
            // A value longer than its buffer comes cut off with return code 1406: refused
            // rather than shown as if it were whole.
            for (ub4 r = 0; r < fetched; ++r) {
                for (const TOciColumn &column : FColumns) {
                    if (!column.Unreadable && column.RCode[r] == 1406) {
                        throw EOraError(1406, QStringLiteral("ORA-01406: fetched column value was truncated: "
                                                             "the value of column %1 is longer than the %2 "
                                                             "bytes that are read of it")
                                                  .arg(column.Desc.Name)
                                                  .arg(column.ElemSize - (column.DefineType == SQLT_LVC ||
                                                                                  column.DefineType == SQLT_LVB
                                                                              ? 4
                                                                              : 0)));
                    }
                }
            }
        }
        for (ub4 r = 0; r < fetched; ++r) {
            row.Clear();
            for (TOciColumn &column : FColumns) {
                Store(row, column, r);
            }
            rows.Append(row);
        }
        total += int(fetched);
        FRowsProcessed += fetched;
    }
    return total;
}

} // namespace oci
