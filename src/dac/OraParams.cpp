#include "dac/OraParams.h"

#include "dac/OraError.h"

TOraParam::TOraParam(const QString &name, TFieldType dataType, TOraParamDirection direction)
    : FName(name), FDataType(dataType), FDirection(direction)
{
}

bool TOraParam::IsNull() const
{
    if (FDataType == ftCursor) {
        return !FCursor;
    }
    if (FTable) {
        return FItems.isEmpty();
    }
    return FValue.isNull() || (FValue.typeId() == QMetaType::QString && FValue.toString().isEmpty());
}

void TOraParam::Clear()
{
    FValue = QVariant();
    FCursor.reset();
    for (QVariant &item : FItems) {
        item = QVariant();
    }
}

void TOraParam::SetValue(const QVariant &value)
{
    FValue = value;
    if (FDataType != ftUnknown || value.isNull()) {
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
        FDataType = ftInteger;
        break;
    case QMetaType::LongLong:
    case QMetaType::UInt:
        FDataType = ftLargeint;
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        FDataType = ftFloat;
        break;
    case QMetaType::Bool:
        FDataType = ftBoolean;
        break;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        FDataType = ftDateTime;
        break;
    case QMetaType::QByteArray:
        FDataType = ftVarBytes;
        break;
    default:
        FDataType = ftString;
        break;
    }
}

QString TOraParam::AsString() const
{
    if (FValue.typeId() == QMetaType::QDateTime) {
        return FValue.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    if (FValue.typeId() == QMetaType::Double) {
        return QString::number(FValue.toDouble(), 'g', 17);
    }
    return FValue.toString();
}

void TOraParam::SetAsString(const QString &value)
{
    if (FDataType == ftUnknown) {
        FDataType = ftString;
    }
    FValue = value.isEmpty() ? QVariant() : QVariant(value);
}

void TOraParam::SetAsWideString(const QString &value)
{
    if (FDataType == ftUnknown) {
        FDataType = ftWideString;
    }
    SetAsString(value);
}

int TOraParam::AsInteger() const
{
    return FValue.toInt();
}

void TOraParam::SetAsInteger(int value)
{
    if (FDataType == ftUnknown) {
        FDataType = ftInteger;
    }
    FValue = value;
}

qint64 TOraParam::AsLargeInt() const
{
    return FValue.toLongLong();
}

void TOraParam::SetAsLargeInt(qint64 value)
{
    if (FDataType == ftUnknown) {
        FDataType = ftLargeint;
    }
    FValue = value;
}

double TOraParam::AsFloat() const
{
    return FValue.toDouble();
}

void TOraParam::SetAsFloat(double value)
{
    if (FDataType == ftUnknown) {
        FDataType = ftFloat;
    }
    FValue = value;
}

QDateTime TOraParam::AsDateTime() const
{
    QDateTime value = FValue.toDateTime();
    if (value.isValid() && value.timeSpec() != Qt::UTC) {
        value = QDateTime(value.date(), value.time(), Qt::UTC);
    }
    return value;
}

void TOraParam::SetAsDateTime(const QDateTime &value)
{
    if (FDataType == ftUnknown) {
        FDataType = ftDateTime;
    }
    FValue = value.isValid() ? QVariant(QDateTime(value.date(), value.time(), Qt::UTC)) : QVariant();
}

bool TOraParam::AsBoolean() const
{
    return FValue.toBool();
}

void TOraParam::SetAsBoolean(bool value)
{
    if (FDataType == ftUnknown) {
        FDataType = ftBoolean;
    }
    FValue = value;
}

void TOraParam::SetLength(int value)
{
    FTable = true;
    FItems.resize(std::max(0, value));
}

QString TOraParam::ItemAsString(int index) const
{
    if (index < 1 || index > FItems.size()) {
        throw EOraError(0, QStringLiteral("Index %1 is outside the table %2 (1 to %3)")
                               .arg(index)
                               .arg(FName)
                               .arg(FItems.size()));
    }
    return FItems.at(index - 1).toString();
}

void TOraParam::SetItemAsString(int index, const QString &value)
{
    if (index < 1 || index > FItems.size()) {
        throw EOraError(0, QStringLiteral("Index %1 is outside the table %2 (1 to %3)")
                               .arg(index)
                               .arg(FName)
                               .arg(FItems.size()));
    }
    FItems[index - 1] = value.isEmpty() ? QVariant() : QVariant(value);
}

bool TOraParam::ItemIsNull(int index) const
{
    return index < 1 || index > FItems.size() || FItems.at(index - 1).isNull();
}

void TOraParam::SetItems(const QList<QVariant> &items)
{
    for (qsizetype i = 0; i < FItems.size(); ++i) {
        FItems[i] = i < items.size() ? items.at(i) : QVariant();
    }
}

TOraParam &TOraParams::CreateParam(TFieldType dataType, const QString &name,
                                   TOraParamDirection direction)
{
    auto param = std::make_unique<TOraParam>(name, dataType, direction);
    TOraParam &result = *param;
    for (auto &item : FItems) {
        if (item->Name().compare(name, Qt::CaseInsensitive) == 0) {
            item = std::move(param);
            return result;
        }
    }
    FItems.push_back(std::move(param));
    return result;
}

TOraParam *TOraParams::FindParam(const QString &name)
{
    for (auto &item : FItems) {
        if (item->Name().compare(name, Qt::CaseInsensitive) == 0) {
            return item.get();
        }
    }
    return nullptr;
}

const TOraParam *TOraParams::FindParam(const QString &name) const
{
    return const_cast<TOraParams *>(this)->FindParam(name);
}

TOraParam &TOraParams::ParamByName(const QString &name)
{
    if (TOraParam *param = FindParam(name)) {
        return *param;
    }
    throw EOraError(0, QStringLiteral("Parameter '%1' not found").arg(name));
}

void TOraParams::Update(const QStringList &names)
{
    std::vector<std::unique_ptr<TOraParam>> kept;
    for (const QString &name : names) {
        std::unique_ptr<TOraParam> found;
        for (auto &item : FItems) {
            if (item && item->Name().compare(name, Qt::CaseInsensitive) == 0) {
                found = std::move(item);
                break;
            }
        }
        kept.push_back(found ? std::move(found) : std::make_unique<TOraParam>(name));
    }
    FItems = std::move(kept);
}

namespace {
bool IsDacPlaceholderChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}
} // namespace

QStringList TOraParams::ParseSQL(const QString &sql)
{
    QStringList names;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == u'\'') {
            // Alternative quoting q'[...]' ends at the matching closing character and quote.
            if (i > 0 && (sql.at(i - 1) == u'q' || sql.at(i - 1) == u'Q') && i + 1 < n &&
                (i < 2 || !IsDacPlaceholderChar(sql.at(i - 2)))) {
                QChar close = sql.at(i + 1);
                if (close == u'[') close = u']';
                else if (close == u'(') close = u')';
                else if (close == u'{') close = u'}';
                else if (close == u'<') close = u'>';
                qsizetype j = i + 2;
                while (j + 1 < n && !(sql.at(j) == close && sql.at(j + 1) == u'\'')) {
                    ++j;
                }
                i = j + 2;
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && sql.at(j) != u'\'') {
                ++j;
            }
            i = j + 1;
        } else if (c == u'"') {
            qsizetype j = i + 1;
            while (j < n && sql.at(j) != u'"') {
                ++j;
            }
            i = j + 1;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n' && sql.at(i) != u'\r') {
                ++i;
            }
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u':') {
            qsizetype j = i + 1;
            QString name;
            if (j < n && sql.at(j) == u'"') {
                const qsizetype end = sql.indexOf(u'"', j + 1);
                if (end > j + 1) {
                    name = sql.mid(j + 1, end - j - 1);
                }
                j = end < 0 ? n : end + 1;
            } else {
                while (j < n && IsDacPlaceholderChar(sql.at(j))) {
                    ++j;
                }
                name = sql.mid(i + 1, j - i - 1).toUpper();
            }
            if (!name.isEmpty() &&
                !names.contains(name, Qt::CaseInsensitive)) {
                names.append(name);
            }
            i = std::max(j, i + 1);
        } else {
            ++i;
        }
    }
    return names;
}
