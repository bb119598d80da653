#pragma once

// LogMiner over the redo journal's logs (RedoJournal.h): the mining session DBMS_LOGMNR keeps
// per engine session (the logs listed, the range, the options, the dictionary), the flat-file
// dictionary DBMS_LOGMNR_D.BUILD writes, and the reading of the logs into the rows of
// V$LOGMNR_CONTENTS, one record at a time.

#include "engine/storage/RedoJournal.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class QIODevice;
struct sqlite3;

namespace engine {

// START_LOGMNR's option bits as servers from 9.0 read them.
enum TLogMinerOption {
    lmoNoDictResetOnSelect = 1,
    lmoCommittedDataOnly = 2,
    lmoSkipCorruption = 4,
    lmoDdlDictTracking = 8,
    lmoDictFromOnlineCatalog = 16,
    lmoDictFromRedoLogs = 32,
    lmoNoSqlDelimiter = 64,
    lmoPrintPrettySql = 512,
    lmoContinuousMine = 1024,
    lmoNoRowidInStmt = 2048,
    lmoStringLiteralsInStmt = 4096,
};

// The names LogMiner shows for a table's object number and columns.
struct TLogMinerTable {
    QString Owner, Name;
    std::map<int, QString> Columns; // column id -> name
};

struct TLogMinerDictionary {
    bool Present = false;
    quint64 DbId = 0;
    std::unordered_map<qint64, TLogMinerTable> Tables; // by object id (partitions too)
    // The tables of the catalogue as it is (DICT_FROM_ONLINE_CATALOG, BUILD).
    static TLogMinerDictionary FromCatalog(sqlite3 *db);
    // The flat file BUILD writes, and reading it back (false: not such a file).
    QByteArray ToFlatFile() const;
    bool FromFlatFile(const QByteArray &bytes);
};

// One log of the mining session's list, as V$LOGMNR_LOGS shows it.
struct TLogMinerLog {
    QString Name;
    TRedoLogHeader Header;
    qint64 Size = 0;
    bool Online = false; // one of the journal's online logs
};

struct TLogMinerSession {
    std::vector<TLogMinerLog> Logs;
    bool Started = false;
    quint64 StartScn = 0, EndScn = 0; // 0: no bound
    qint64 StartMs = 0, EndMs = 0;    // 0: no bound
    int Options = 0;
    TLogMinerDictionary Dictionary;
};

// Opens a log by name: the journal's own (memory logs too), else the file. Throws ORA-01284 when
// it cannot be read or is no log of this engine.
TLogMinerLog LogMinerOpenLog(const TRedoJournal &journal, const QString &name);
std::unique_ptr<QIODevice> LogMinerDevice(const TRedoJournal &journal, const QString &name);

// A row of V$LOGMNR_CONTENTS.
struct TLogMinerRow {
    quint64 Scn = 0, StartScn = 0, CommitScn = 0;
    qint64 TimeMs = 0, StartMs = 0, CommitMs = 0;
    quint64 Xid = 0;
    QString Operation;
    int OperationCode = 0;
    int Rollback = 0;
    QString SegOwner, SegName;
    int SegType = 0;
    QString RowId;
    QString User, OsUser, Machine, SessionInfo;
    int Session = 0, Serial = 0;
    quint64 Sequence = 0;
    qint64 Offset = 0; // of the record in its log
    qint64 DataObject = 0;
    QString SqlRedo, SqlUndo;
    int Status = 0;
    QString Info;
};

// Reads the session's logs in the order of their SCNs, record by record.
class TLogMinerReader {
public:
    TLogMinerReader(std::shared_ptr<const TLogMinerSession> session, const TRedoJournal &journal);
    ~TLogMinerReader();
    // The next row in the range; false at the end.
    bool Next(TLogMinerRow &row);

private:
    struct TTx {
        bool Committed = true;
        quint64 StartScn = 0;
        qint64 StartMs = 0;
        int Session = 0, Serial = 0;
        QString User, OsUser, Machine, Program;
        QString SessionInfo; // made once for all its rows
    };
    struct TLayoutColumn {
        int ColumnId = 0;
        quint8 Type = 0;
    };
    struct TLayout {
        qint64 DataObject = 0;
        std::vector<TLayoutColumn> Columns; // by SQLite column index
    };
    bool ReadRecord(); // the next record into FRecord; false at the end of the list
    bool Fill(qsizetype need);
    bool OpenNextLog();
    void MakeRow(TLogMinerRow &row, const TTx *tx);
    void DmlSql(TLogMinerRow &row, quint8 kind, qint64 objectId, qint64 rowBefore, qint64 rowAfter, TRedoCursor &c);

    std::shared_ptr<const TLogMinerSession> FSession;
    const TRedoJournal &FJournal;
    std::vector<size_t> FOrder;
    size_t FNextLog = 0;
    quint64 FSequence = 0;
    std::unique_ptr<QIODevice> FDevice;
    QByteArray FBuffer;
    qsizetype FPos = 0;
    qint64 FDeviceOffset = 0; // offset in the log of FBuffer's first byte
    QByteArray FRecord;
    qint64 FRecordOffset = 0;
    std::unordered_map<quint64, TTx> FTx;
    std::unordered_map<qint64, TLayout> FLayouts;
};

// Oracle's internal bytes of a NUMBER given as decimal text (HEXTORAW of a value without a
// dictionary).
QByteArray LogMinerNumberBytes(const QString &decimal);
// An 18-character ROWID of a data object and row.
QString LogMinerRowid(qint64 dataObject, qint64 row);

} // namespace engine
