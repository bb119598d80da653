#pragma once

// LOB locators of PL/SQL (TPlLob, PlsqlInterp.h): what the LOB routines (PlsqlPkgDbmsLob.cpp) and
// the SQL statements of the code use of them. Offsets are from 0 here; a CLOB counts UTF-16 units,
// as the engine counts characters, a BLOB and a BFILE bytes.

#include "engine/StoredLob.h"
#include "engine/plsql/PlsqlInterp.h"

namespace engine {

// A value holding the locator.
TPlValue PlLocatorValue(std::shared_ptr<TPlLob> lob);

// PlLobValue (PlsqlInterp.h) where no block runs: a block's binds read by its caller.
TPlValue PlLobValue(TPlsqlRunContext &ctx, const TPlValue &v);

qint64 PlLobLength(TPlsqlRunContext &ctx, const TPlLob &lob);
// Up to amount characters (bytes) from offset from; amount < 0: to the end. Empty past the end.
QString PlLobText(TPlsqlRunContext &ctx, const TPlLob &lob, qint64 from = 0, qint64 amount = -1);
QByteArray PlLobBytes(TPlsqlRunContext &ctx, const TPlLob &lob, qint64 from = 0, qint64 amount = -1);
// ORA-22920 for a stored LOB whose row this session has not locked; ORA-22286 for a BFILE.
void PlLobCheckWritable(const TPlLob &lob);
// Replaces the whole content (text for a CLOB, bytes for a BLOB), or appends to it.
void PlLobStore(TPlsqlRunContext &ctx, TPlLob &lob, const QString *text, const QByteArray *bytes);
void PlLobAppend(TPlsqlRunContext &ctx, TPlLob &lob, const QString *text, const QByteArray *bytes);
// Writes over the content from offset at (a gap after the end filled with spaces or zero bytes),
// extending it where the piece goes past the end; cuts it to length. A LOB stored out of its row
// has only the pieces the range touches read and written.
void PlLobWriteAt(TPlsqlRunContext &ctx, TPlLob &lob, qint64 at, const QString *text, const QByteArray *bytes);
void PlLobTrim(TPlsqlRunContext &ctx, TPlLob &lob, qint64 length);
// The offset (from 0) at or after from where the pattern (text for a CLOB, bytes for a BLOB) starts
// for the nth time; -1 when it does not.
qint64 PlLobFind(TPlsqlRunContext &ctx, const TPlLob &lob, const QString &text, const QByteArray &bytes, qint64 from, qint64 nth);
// The file a BFILE names, for a user with READ on its directory: ORA-22285 for a directory that
// does not exist or may not be read; ORA-22288 for a name that leaves the directory.
QString PlBfilePath(TPlsqlRunContext &ctx, const TPlLob &lob);

// SELECT INTO whose query gives the row's ROWID as its last column: LOB targets get locators of
// the stored LOBs (writable when forUpdate), the others the values.
void PlStoreLobRow(TPlExec &x, const std::vector<std::unique_ptr<TCLValue>> &into, const TStatement &stmt, bool forUpdate);
// RETURNING INTO: a LOB target gets a writable locator of column (as named in the statement) in the
// row of rowid; false when the target or the value is no LOB (it is stored as a value then).
bool PlStoreLobReturned(TPlExec &x, TCLValue &target, int index, const QString &column, const QVariant &value,
                        const QString &rowid);

}  // namespace engine
