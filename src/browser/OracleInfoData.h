#pragma once

// What the Oracle information window shows, worked out without widgets: the texts of a data-file
// row, the SGA pool tree, the parameter file's bytes and which parts a server version offers.

#include "oracle/OraVersionUtils.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Columns of the data-file grid.
enum TDataFileColumn {
    dfcTablespace,
    dfcFileName,
    dfcTotal,
    dfcFree,
    dfcUsed,
    dfcUsedGraph,
    dfcAutoExtend,
    dfcIncrement,
    dfcMaxSize,
    dfcMaxUsed,
    dfcMaxUsedGraph,
    dfcStatus,
    dfcCount
};

// The values of one row of the files-per-tablespace query (null values as invalid variants).
struct TDataFileValues {
    QString Tablespace;
    QString FileName;
    QVariant TotalSize;
    QVariant AvailSize;
    QString AutoExtensible;
    QVariant IncBytes;
    QVariant MaxBytes;
    QString Status;
};

// The twelve cell texts of a data-file row; the two graph columns stay empty.
QStringList DataFileRowTexts(const TDataFileValues &Row);

// One pool of the SGA tree: its name, the sum of its parts and the parts in query order.
struct TSgaPart {
    QString Name;
    qint64 Bytes = 0;
};
struct TSgaPool {
    QString Name;
    qint64 Bytes = 0;
    QList<TSgaPart> Parts;
};
// Groups SGA statistics rows (pool, name, bytes; ordered by pool) into pools: a new pool starts
// where the pool name changes.
QList<TSgaPool> GroupSgaPools(const QList<QStringList> &Rows);
// The four column texts of a tree node: the name, the bytes grouped by thousands, the mebibytes
// with two decimals and, for a part, its share of its pool (PoolBytes) in percent.
QStringList SgaNodeTexts(const QString &Name, qint64 Bytes, qint64 PoolBytes, bool IsPart);

// One row of the PFile parameter list as the window shows it.
struct TParameterFileRow {
    QString Name;
    QString Value;
    QString IsDefault;
    QString Description;
};
// The parameter file: UTF-8 with a byte-order mark, CR LF line ends; per parameter a comment
// line with its description, "name = value" and an empty line. Rows whose Default reads TRUE are
// left out unless IncludeDefaults.
QByteArray ParameterFileBytes(const QList<TParameterFileRow> &Rows, bool IncludeDefaults);
// Writes Bytes to FileName whole or not at all; raises with the reason.
void WriteParameterFile(const QString &FileName, const QByteArray &Bytes);

// The parts of the window that older servers lack.
enum TOracleInfoPart {
    oipSharedPoolPage,     // the "Shared pool" page
    oipSPFilePage,         // the "SPFile parameters" page
    oipCompatibility,      // the feature compatibility list (only before 10.0)
    oipMemoryTargetAdvice, // "Memory target advice"
    oipSgaInfo,            // the SGA information list
    oipSgaTargetAdvice     // "SGA target size advice"
};
// Whether a server of Version offers the part.
bool OracleInfoPartAvailable(TOracleInfoPart Part, const TOracleVersion &Version);
// The note shown in place of a part the server does not offer ("Needs Oracle 11.1 or later.").
QString OracleInfoPartNote(TOracleInfoPart Part);
