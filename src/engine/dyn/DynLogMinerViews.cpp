// V$LOGMNR_LOGS and V$LOGMNR_CONTENTS over the querying session's LogMiner session
// (storage/LogMiner.h). The contents are read from the logs while SQLite reads the rows, a batch
// at a time, so the first rows come before the rest of the logs are read.

#include "engine/dyn/DynamicRows.h"

#include "engine/session/DatabaseImpl.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/LogMiner.h"

namespace engine
{

namespace
{

constexpr int kDynLmBatch = 256;

QByteArray DynLmXid(quint64 xid)
{
    // undo segment and slot as two bytes each, the sequence as four, little-endian as Oracle shows
    QByteArray out(8, '\0');
    const int usn = RedoXidUsn(xid);
    const int slot = RedoXidSlot(xid);
    const quint32 sqn = RedoXidSequence(xid);
    out[0] = char(usn & 0xff);
    out[1] = char(usn >> 8);
    out[2] = char(slot & 0xff);
    out[3] = char(slot >> 8);
    for (int i = 0; i < 4; ++i) {
        out[4 + i] = char((sqn >> (8 * i)) & 0xff);
    }
    return out;
}

class TDynLmStream : public TDynStream
{
public:
    TDynLmStream(std::shared_ptr<const TLogMinerSession> session, const TRedoJournal &journal)
        : FReader(std::move(session), journal)
    {
    }
    bool Fill(TDynRows &rows) override
    {
        TLogMinerRow m;
        int n = 0;
        while (n < kDynLmBatch && FReader.Next(m)) {
            ++n;
            auto r = rows.Add();
            r("SCN", static_cast<long long>(m.Scn))("START_SCN", static_cast<long long>(m.StartScn));
            if (m.CommitScn) {
                r("COMMIT_SCN", static_cast<long long>(m.CommitScn))("COMMIT_TIMESTAMP", DynTime(m.CommitMs));
            }
            r("TIMESTAMP", DynTime(m.TimeMs))("START_TIMESTAMP", DynTime(m.StartMs));
            r("XIDUSN", RedoXidUsn(m.Xid))("XIDSLT", RedoXidSlot(m.Xid))(
                "XIDSQN", static_cast<long long>(RedoXidSequence(m.Xid)))("XID", DynLmXid(m.Xid));
            r("PXIDUSN", RedoXidUsn(m.Xid))("PXIDSLT", RedoXidSlot(m.Xid))(
                "PXIDSQN", static_cast<long long>(RedoXidSequence(m.Xid)))("PXID", DynLmXid(m.Xid));
            r("OPERATION", m.Operation)("OPERATION_CODE", m.OperationCode)("ROLLBACK", m.Rollback);
            r("SEG_OWNER", m.SegOwner)("SEG_NAME", m.SegName)("TABLE_NAME", m.SegName)("SEG_TYPE", m.SegType)(
                "SEG_TYPE_NAME", m.SegType == 2 ? QStringLiteral("TABLE") : QStringLiteral("UNKNOWN"));
            r("ROW_ID", m.RowId.isEmpty() ? QStringLiteral("AAAAAAAAAAAAAAAAAA") : m.RowId)("USERNAME", m.User)(
                "OS_USERNAME", m.OsUser)("MACHINE_NAME", m.Machine)("AUDIT_SESSIONID", m.Session)(
                "SESSION#", m.Session)("SERIAL#", m.Serial)("SESSION_INFO", m.SessionInfo);
            r("THREAD#", 1)("SEQUENCE#", static_cast<long long>(m.Sequence))(
                "RBASQN", static_cast<long long>(m.Sequence))("RBABLK", m.Offset / 512)("RBABYTE", m.Offset % 512);
            r("DATA_OBJ#", m.DataObject)("DATA_OBJD#", m.DataObject)("DATA_OBJV#", m.DataObject ? 1 : 0);
            r("SQL_REDO", m.SqlRedo)("SQL_UNDO", m.SqlUndo);
            r("RS_ID", QStringLiteral(" 0x%1.%2.%3 ")
                           .arg(m.Sequence, 6, 16, QLatin1Char('0'))
                           .arg(m.Offset / 512, 8, 16, QLatin1Char('0'))
                           .arg(m.Offset % 512, 4, 16, QLatin1Char('0')));
            r("SSN", 0)("CSF", 0)("INFO", m.Info)("STATUS", m.Status)("REDO_VALUE", QVariant())(
                "UNDO_VALUE", QVariant())("CSCN", m.CommitScn ? QVariant(static_cast<long long>(m.CommitScn))
                                                              : QVariant())("CON_ID", 0);
        }
        return n > 0;
    }

private:
    TLogMinerReader FReader;
};

} // namespace

void DynLogmnrLogsRows(const TDynContext &c, TDynRows &rows)
{
    const std::shared_ptr<TLogMinerSession> session = c.Self.LogMiner;
    if (!session) {
        return;
    }
    TRedoJournal &journal = c.Db.Redo(c.Self.Conn);
    const QString compatible = c.Db.Settings.ServerVersion;
    for (const TLogMinerLog &listed : session->Logs) {
        // the header as it is now: an online log may have been switched or reused since
        TLogMinerLog log = listed;
        if (std::unique_ptr<QIODevice> device = LogMinerDevice(journal, log.Name)) {
            TRedoLogHeader header;
            if (header.Decode(device->read(kRedoHeaderBytes))) {
                log.Header = header;
                log.Size = device->size();
            }
        }
        const TRedoLogHeader &h = log.Header;
        const bool current = h.NextScn == 0;
        auto r = rows.Add();
        r("LOG_ID", static_cast<long long>(h.Sequence))("FILENAME", log.Name)("LOW_TIME", DynTime(h.FirstMs))(
            "HIGH_TIME", DynTime(current ? c.Db.Clock->NowMs() : h.NextMs))("DB_ID", static_cast<long long>(h.DbId))(
            "DB_NAME", h.DbName)("RESET_SCN", static_cast<long long>(h.ResetScn))("RESET_SCN_TIME", DynTime(h.ResetMs))(
            "COMPATIBLE", compatible)("THREAD_ID", 1)("THREAD_SQN", static_cast<long long>(h.Sequence))(
            "LOW_SCN", static_cast<long long>(h.FirstScn))(
            "NEXT_SCN", static_cast<long long>(current ? journal.CurrentScn() + 1 : h.NextScn))(
            "DICTIONARY_BEGIN", h.DictionaryBegin ? QStringLiteral("YES") : QStringLiteral("NO"))(
            "DICTIONARY_END", h.DictionaryEnd ? QStringLiteral("YES") : QStringLiteral("NO"))(
            "TYPE", log.Online ? QStringLiteral("ONLINE") : QStringLiteral("ARCHIVED"))("BLOCKSIZE", 512)(
            "FILESIZE", log.Size)("STATUS", 0)("CON_ID", 0);
    }
}

std::unique_ptr<TDynStream> DynLogmnrContents(const TDynContext &c)
{
    const std::shared_ptr<TLogMinerSession> session = c.Self.LogMiner;
    if (!session || !session->Started) {
        throw EEngineError(1306, QStringLiteral("dbms_logmnr.start_logmnr() must be invoked before selecting from "
                                                "v$logmnr_contents"));
    }
    // DBMS_LOGMNR replaces the session rather than change it: the reading keeps the one it began with
    return std::make_unique<TDynLmStream>(session, c.Db.Redo(c.Self.Conn));
}

} // namespace engine
