#include "browser/OracleInfoData.h"

#include "core/TextUtils.h"

#include <QSaveFile>

#include <cmath>
#include <stdexcept>

namespace
{

constexpr qint64 Mebi = 1048576;
constexpr qint64 Kibi = 1024;
// Above this a file's maximum size counts as unlimited.
constexpr qint64 UnlimitedMaxBytes = 34359721984LL;

qint64 RoundedBytes(const QVariant &Value)
{
    if (!Value.isValid() || Value.isNull()) {
        return 0;
    }
    bool ok = false;
    const double d = Value.toDouble(&ok);
    return ok && std::isfinite(d) ? qint64(std::llround(d)) : 0;
}

QString OneDecimal(double Value)
{
    return QString::number(Value, 'f', 1);
}

} // namespace

QStringList DataFileRowTexts(const TDataFileValues &Row)
{
    QStringList cells(dfcCount);
    cells[dfcTablespace] = Row.Tablespace;
    cells[dfcFileName] = Row.FileName;
    const qint64 total = RoundedBytes(Row.TotalSize);
    QChar unit;
    if (total % Mebi == 0) {
        cells[dfcTotal] = QString::number(total / Mebi) + u'M';
        unit = u'M';
    } else if (total % Kibi == 0) {
        cells[dfcTotal] = QString::number(total / Kibi) + u'K';
        unit = u'K';
    } else {
        cells[dfcTotal] = QString::number(total);
    }
    double free = double(RoundedBytes(Row.AvailSize));
    if (unit == u'M') {
        cells[dfcFree] = OneDecimal(free / Mebi) + u'M';
    } else if (unit == u'K') {
        cells[dfcFree] = OneDecimal(free / Kibi) + u'K';
    } else {
        cells[dfcFree] = QString::number(qint64(free));
    }
    cells[dfcUsed] = total == 0 ? QStringLiteral("0.0") : OneDecimal(100 - free / total * 100);
    cells[dfcAutoExtend] = Row.AutoExtensible;
    if (Row.AutoExtensible == QLatin1String("YES")) {
        cells[dfcIncrement] = FormatByteSize(RoundedBytes(Row.IncBytes));
        qint64 max = RoundedBytes(Row.MaxBytes);
        if (max < 0 || max >= UnlimitedMaxBytes) {
            cells[dfcMaxSize] = QStringLiteral("UNLIMITED");
            max = -1;
        } else {
            free = free + double(max) - double(total);
            cells[dfcMaxSize] = FormatByteSize(max);
        }
        if (max > 0 && free > 0) {
            cells[dfcMaxUsed] = OneDecimal(100 - free / double(max) * 100);
        }
    }
    cells[dfcStatus] = Row.Status;
    return cells;
}

QList<TSgaPool> GroupSgaPools(const QList<QStringList> &Rows)
{
    QList<TSgaPool> pools;
    for (const QStringList &row : Rows) {
        const QString pool = row.value(0);
        const qint64 bytes = row.value(2).toLongLong();
        if (pools.isEmpty() || pools.constLast().Name != pool) {
            pools.append(TSgaPool{pool, 0, {}});
        }
        pools.last().Bytes += bytes;
        pools.last().Parts.append(TSgaPart{row.value(1), bytes});
    }
    return pools;
}

QStringList SgaNodeTexts(const QString &Name, qint64 Bytes, qint64 PoolBytes, bool IsPart)
{
    QString share;
    if (IsPart) {
        share = Bytes == 0 || PoolBytes == 0
                    ? QStringLiteral("0.00%")
                    : QString::number(double(Bytes) / double(PoolBytes) * 100, 'f', 2);
    }
    return {Name, FormatThousands(Bytes, false), QString::number(double(Bytes) / Mebi, 'f', 2),
            share};
}

QByteArray ParameterFileBytes(const QList<TParameterFileRow> &Rows, bool IncludeDefaults)
{
    QString text;
    for (const TParameterFileRow &row : Rows) {
        if (!IncludeDefaults && row.IsDefault.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) {
            continue;
        }
        text += QStringLiteral("# ") + row.Description + QStringLiteral("\r\n");
        text += row.Name + QStringLiteral(" = ") + row.Value + QStringLiteral("\r\n");
        text += QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

void WriteParameterFile(const QString &FileName, const QByteArray &Bytes)
{
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(Bytes) != Bytes.size() || !file.commit()) {
        throw std::runtime_error(QStringLiteral("The file %1 cannot be written: %2")
                                     .arg(FileName, file.errorString())
                                     .toStdString());
    }
}

bool OracleInfoPartAvailable(TOracleInfoPart Part, const TOracleVersion &Version)
{
    switch (Part) {
    case oipSharedPoolPage:
    case oipSPFilePage:
        return CompareOracleVersion(Version, OracleVersion90) > 0;
    case oipCompatibility:
        return CompareOracleVersion(Version, OracleVersion100) < 0;
    case oipMemoryTargetAdvice:
        return OracleVersionAtLeast(Version, TOracleVersion{11, 1, 0, 0, 0});
    case oipSgaInfo:
    case oipSgaTargetAdvice:
        return OracleVersionAtLeast(Version, OracleVersion101);
    }
    return false;
}

QString OracleInfoPartNote(TOracleInfoPart Part)
{
    switch (Part) {
    case oipMemoryTargetAdvice:
        return QStringLiteral("Needs Oracle 11.1 or later.");
    case oipSgaInfo:
    case oipSgaTargetAdvice:
        return QStringLiteral("Needs Oracle 10.1 or later.");
    default:
        return QString();
    }
}
