#include "editors/ParameterManager.h"

#include <QDateTime>
#include <QLocale>

namespace
{

QLocale ParamLocale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// The user's short date and long time, with a four-digit year (a two-digit year would come back
// in the wrong century) and without the time zone name, which cannot be read back.
QString ParamDateTimeFormat()
{
    const QLocale locale;
    QString date = locale.dateFormat(QLocale::ShortFormat);
    if (!date.contains(QLatin1String("yyyy"))) {
        date.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    }
    QString time = locale.timeFormat(QLocale::LongFormat);
    time.remove(QLatin1Char('t'));
    return date + QLatin1Char(' ') + time.trimmed();
}

bool ParamIsNull(const QVariant &Value)
{
    return !Value.isValid() || Value.isNull();
}

QVariant ParamReadInt64(const QString &Text)
{
    bool ok = false;
    const qint64 value = Text.trimmed().toLongLong(&ok);
    return ok ? QVariant(value) : QVariant();
}

QString ParamInt64Text(const QVariant &Value)
{
    bool ok = false;
    const qint64 value = Value.toLongLong(&ok);
    return ok ? QString::number(value) : QString();
}

} // namespace

bool ParamIsIntegerKind(const QVariant &Value)
{
    switch (Value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

const QStringList &ParamTypeNames()
{
    static const QStringList names{QStringLiteral("?"),      QStringLiteral("Integer"),
                                   QStringLiteral("Float"),  QStringLiteral("String"),
                                   QStringLiteral("WideString"), QStringLiteral("Long"),
                                   QStringLiteral("Date"),   QStringLiteral("Boolean"),
                                   QStringLiteral("Ref cursor")};
    return names;
}

TParamType ParamTypeFromName(const QString &Name)
{
    const QStringList &names = ParamTypeNames();
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(Name, Qt::CaseInsensitive) == 0) {
            return TParamType(i);
        }
    }
    return ptUndefined;
}

QString ParamValueToText(TParamType DataType, const QVariant &Value)
{
    // A ref cursor has no value of its own to show; its rows come back as a dataset.
    if (DataType == ptRefCursor) {
        return QStringLiteral("Ref cursor");
    }
    if (ParamIsNull(Value)) {
        return QString();
    }
    switch (DataType) {
    case ptUndefined:
        return QString();
    case ptInteger:
    case ptLong:
        return ParamInt64Text(Value);
    case ptFloat: {
        bool ok = false;
        const double d = Value.toDouble(&ok);
        return ok ? ParamLocale().toString(d, 'g', 15) : QString();
    }
    case ptString:
    case ptWideString:
        return Value.toString();
    case ptDate: {
        const QDateTime dt = Value.toDateTime();
        return dt.isValid() ? QLocale().toString(dt, ParamDateTimeFormat()) : QString();
    }
    case ptBoolean: {
        QVariant b = Value;
        if (Value.typeId() == QMetaType::QString) {
            b = ParamTextToValue(ptBoolean, Value.toString());
        } else if (Value.typeId() != QMetaType::Bool && !ParamIsIntegerKind(Value)) {
            return QString();
        }
        if (ParamIsNull(b)) {
            return QString();
        }
        return b.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    }
    case ptRefCursor:
        return QStringLiteral("Ref cursor");
    }
    return QString();
}

QVariant ParamTextToValue(TParamType DataType, const QString &Text)
{
    switch (DataType) {
    case ptUndefined:
        return QVariant();
    case ptInteger:
    case ptLong:
        return ParamReadInt64(Text);
    case ptFloat: {
        bool ok = false;
        const double d = ParamLocale().toDouble(Text.trimmed(), &ok);
        return ok ? QVariant(d) : QVariant();
    }
    case ptString:
    case ptWideString:
        return Text;
    case ptDate: {
        const QString trimmed = Text.trimmed();
        QDateTime dt = QLocale().toDateTime(trimmed, ParamDateTimeFormat());
        if (!dt.isValid()) {
            dt = QDateTime::fromString(trimmed, Qt::ISODate);
        }
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case ptBoolean: {
        const QString word = Text.trimmed();
        if (word.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) {
            return true;
        }
        if (word.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
            return false;
        }
        return QVariant();
    }
    case ptRefCursor:
        return QString(QLatin1String(""));
    }
    return QVariant();
}

bool ParamValueMatchesType(const QVariant &Value, TParamType DataType)
{
    if (ParamIsNull(Value)) {
        return true;
    }
    switch (DataType) {
    case ptInteger:
    case ptLong:
        return ParamIsIntegerKind(Value);
    case ptFloat:
        return Value.typeId() == QMetaType::Double || Value.typeId() == QMetaType::Float;
    case ptString:
    case ptWideString:
        return Value.typeId() == QMetaType::QString || Value.typeId() == QMetaType::QByteArray;
    case ptDate:
        return Value.typeId() == QMetaType::QDateTime;
    case ptBoolean:
        return Value.typeId() == QMetaType::Bool;
    case ptUndefined:
    case ptRefCursor:
        return false;
    }
    return false;
}

QString TParameter::ValueAsString() const
{
    return ParamValueToText(Datatype, Value);
}

void TParameter::SetValueAsString(const QString &text)
{
    Value = ParamTextToValue(Datatype, text);
}

TParameter *TParameterManager::AddParameter()
{
    FParamList.push_back(std::make_unique<TParameter>());
    return FParamList.back().get();
}

void TParameterManager::Clear()
{
    FParamList.clear();
}

TParameter *TParameterManager::FindParameter(const QString &AName)
{
    for (const std::unique_ptr<TParameter> &p : FParamList) {
        if (p->Name.compare(AName, Qt::CaseInsensitive) == 0) {
            return p.get();
        }
    }
    return nullptr;
}

void RegisterParameterManager()
{
    TSeam<TParameterRegistrySeam>::SetFactory(
        []() -> std::unique_ptr<TParameterRegistrySeam> { return std::make_unique<TParameterManager>(); });
}
