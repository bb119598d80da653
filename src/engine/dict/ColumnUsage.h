#pragma once

// Column usage: which columns of a table the statements' predicates use, and how (equality,
// range, LIKE, IS [NOT] NULL, equality and other joins), counted once per hard parse as the
// optimizer sees a statement first; and, while a monitoring window that DBMS_STATS.SEED_COL_USAGE
// opens lasts, the column groups used together (in one table's filter predicates, in its join
// predicates, in GROUP BY). DBMS_STATS reports it and makes column-group extensions from it.
//
// A parse records into the database's memory (TDynRegistry::ColumnUsage), which costs no write;
// FlushColumnUsage adds that to the catalogue (brv_col_usage, brv_col_group_usage) in the
// caller's write transaction. Readers see the catalogue and what memory holds on top of it.

#include <QString>
#include <QStringList>

#include <vector>

struct sqlite3;

namespace engine
{

class TDatabaseImpl;
class TSessionImpl;
struct TStatementNode;

// What a statement just parsed and translated uses (queries and DML).
void NoteColumnUsage(TSessionImpl &session, const TStatementNode &statement);

// Writes what memory holds to the catalogue; call it inside a write transaction (of the
// session's connection, or of conn, a connection of the database's file).
void FlushColumnUsage(TSessionImpl &session);
void FlushColumnUsage(TDatabaseImpl &database, sqlite3 *conn);
// Whether memory holds usage the catalogue lacks.
bool ColumnUsagePending(TDatabaseImpl &database);

// Opens (or moves the end of) the window in which column groups are recorded.
void OpenColumnUsageWindow(TSessionImpl &session, long long seconds);

// One column or column group of a table with how it was used ("EQ RANGE", "FILTER GROUP_BY").
struct TColumnUsageLine {
    QStringList Columns; // one column, or a group in the table's column order
    QStringList Uses;
};
std::vector<TColumnUsageLine> ColumnUsageOf(TSessionImpl &session, long long tableObjectId);

// REPORT_COL_USAGE's text for the tables given (owner, name, object id).
struct TColumnUsageTable {
    QString Owner, Name;
    long long ObjectId = 0;
};
QString ColumnUsageReport(TSessionImpl &session, const std::vector<TColumnUsageTable> &tables);

} // namespace engine
