#pragma once

// Optimizer statistics of tables, their columns and their indexes, read from the data and kept
// in brv_tab_stats, brv_col_stats and brv_ind_stats, which the dictionary views (TABLES,
// TAB_COLUMNS, TAB_COLS, INDEXES, TAB_STATISTICS) show.
//
// This is the one routine that fills them: DBMS_STATS calls it, and ANALYZE TABLE calls
// GatherStatistics for COMPUTE STATISTICS (and ESTIMATE, which reads every row here) with the
// parts its FOR clauses name, and DeleteTableStatistics for DELETE STATISTICS, with the same
// locks. Callers check access; the functions write in the session's open transaction, which the
// caller commits.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3;

namespace engine
{

class TSessionImpl;
struct TOraType;

// Creates the statistics tables where they are missing (older files get them on first use).
void CreateStatisticsTables(sqlite3 *db);

// Counts the table's rows, blocks and row length, each column's distinct values, NULLs and
// lowest and highest values, and with indexes true the statistics of every index of the table.
// Throws ORA-20005 when the table's statistics are locked (force false).
void GatherTableStatistics(TSessionImpl &session, long long tableObjectId, bool indexes,
                           bool force = false);
// What one gathering fills: the table's own figures, its columns' (all, the named ones, or those
// of its indexes) and its indexes'.
struct TStatisticsParts {
    bool Table = true;
    bool Columns = true;
    QStringList ColumnNames;      // only these columns; empty: every column
    bool IndexedColumns = false;  // only the columns some index of the table has
    bool Indexes = false;
};
void GatherStatistics(TSessionImpl &session, long long tableObjectId, const TStatisticsParts &parts,
                      bool force = false);
// One index, by the table it is on and its name (a constraint's index has no object of its own).
void GatherIndexStatistics(TSessionImpl &session, long long tableObjectId, const QString &indexName,
                           bool force = false);
// Removes the statistics of the table, with columns its columns' and with indexes its indexes'.
void DeleteTableStatistics(TSessionImpl &session, long long tableObjectId, bool columns,
                           bool indexes, bool force = false);
void DeleteIndexStatistics(TSessionImpl &session, long long tableObjectId, const QString &indexName,
                           bool force = false);
void DeleteColumnStatistics(TSessionImpl &session, long long tableObjectId, const QString &column,
                            bool force = false);
// LOCK_TABLE_STATS / UNLOCK_TABLE_STATS: locked statistics stay as they are.
void LockTableStatistics(TSessionImpl &session, long long tableObjectId, bool lock);
bool TableStatisticsLocked(sqlite3 *db, long long tableObjectId);

// A stored value in Oracle's internal form, as LOW_VALUE and HIGH_VALUE show it (NUMBER bytes,
// the seven DATE bytes, the character set's bytes of a string, at most 64); empty when the type
// has none (LOBs, LONG, intervals).
QByteArray StatisticsValueBytes(const QVariant &stored, const TOraType &type);

} // namespace engine
