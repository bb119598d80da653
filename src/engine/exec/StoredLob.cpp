#include "engine/StoredLob.h"

#include "engine/Engine.h"
#include "engine/storage/LobStore.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"

#include <sqlite3.h>

namespace engine {

bool ReadStoredColumn(TSession &session, const TStoredColumn &origin, const QString &rowid,
                      QByteArray *value, bool &isNull)
{
    if (value) {
        value->clear();
    }
    isNull = true;
    if (!origin.IsValid()) {
        return false;
    }
    TSessionImpl &s = *session.Impl();
    auto quoted = [](QString name) { return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"'; };
    // The ROWID carries the object id of its table; brv_rowid_row gives NULL for another table's.
    TSqlStmt stmt(s.Conn, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = brv_rowid_row(?1, "
                                         "(SELECT obj_id FROM brv_objects WHERE sqlite_name = ?2 "
                                         "AND object_type = 'TABLE'))")
                              .arg(value ? quoted(origin.Column) : QStringLiteral("1"), quoted(origin.Table)));
    stmt.Bind(1, rowid);
    stmt.Bind(2, origin.Table);
    if (!stmt.Step()) {
        return false;
    }
    if (!value) {
        return true;
    }
    sqlite3_stmt *h = stmt.Handle();
    // a LOB out of its row: its content from the pieces (the column's type tells the form)
    const int type = sqlite3_column_type(h, 0);
    TLobRef ref = type == SQLITE_BLOB || type == SQLITE_INTEGER
                      ? LobRefOfCell(type, type == SQLITE_BLOB ? sqlite3_column_blob(h, 0) : nullptr, sqlite3_column_bytes(h, 0),
                                     sqlite3_column_int64(h, 0))
                      : TLobRef();
    if (ref.IsValid() && LobColumnKind(s.Conn, origin.Table, origin.Column) != (ref.Blob ? 2 : 1)) {
        ref = TLobRef();
    }
    if (ref.IsValid()) {
        *value = LobStoreContent(s.Conn, ref.Id);
        isNull = value->isEmpty() && !ref.Blob;
        return true;
    }
    switch (sqlite3_column_type(h, 0)) {
    case SQLITE_NULL:
        break;
    case SQLITE_BLOB:
        *value = QByteArray(static_cast<const char *>(sqlite3_column_blob(h, 0)), sqlite3_column_bytes(h, 0));
        isNull = false;
        break;
    default:
        *value = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(h, 0)), sqlite3_column_bytes(h, 0));
        isNull = false;
        break;
    }
    return true;
}

} // namespace engine
