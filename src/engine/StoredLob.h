#pragma once

#include <QByteArray>
#include <QString>

// Reading a stored LOB again after a fetch: for data access layers that leave large values on the
// server until a user asks for them. The statement reads them through SQLite's column origin and
// the row's ROWID, on the session's own connection (so it sees the session's own changes).

namespace engine {

class TSession;
class TStatement;

// The table column that a result column of an open query reads unchanged: SQLite's table and
// column names. Both are empty for a computed column (an expression, a function, a constant).
struct TStoredColumn {
    QString Table;
    QString Column;
    bool IsValid() const { return !Table.isEmpty() && !Column.isEmpty(); }
};

TStoredColumn StoredColumnOf(const TStatement &stmt, int column);
// Whether the current row's value of a result column is NULL, without reading the value (a LOB
// locator is made for a stored LOB without loading it).
bool StoredColumnIsNull(const TStatement &stmt, int column);

// The value of origin's column in the row of that ROWID into value (when given): UTF-8 text or
// bytes as stored. False when the ROWID names no row of that table (another table's ROWID, or a
// row deleted since); without value only that is looked up.
bool ReadStoredColumn(TSession &session, const TStoredColumn &origin, const QString &rowid,
                      QByteArray *value, bool &isNull);

} // namespace engine
