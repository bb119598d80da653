#pragma once

// The redo journal: at each commit (and rollback) a transaction's changes go to the current
// online log in one append. The online logs are a fixed number of groups of a fixed size beside
// the database file (in memory for a memory database); a log that is full, or ALTER SYSTEM
// SWITCH LOGFILE, moves the journal to the next group, and in archive log mode the filled log is
// first copied to the archive destination.
//
// A log is a header of kRedoHeaderBytes followed by records:
//   u32 length (the whole record) | u8 kind | u64 SCN | i64 time (epoch ms) | u64 transaction id
// then by kind:
//   START     u8 outcome (1 committed, 2 rolled back) | i32 session | i32 serial |
//             text user | text OS user | text machine | text program
//   COMMIT, ROLLBACK   nothing
//   INSERT, UPDATE, DELETE   i64 object id | var row id before | var row id after | var n |
//             n x (var column index | u8 parts (1 before, 2 after) | values)
//   DDL       text schema | text object name | text statement (passwords masked)
//   LAYOUT    i64 object id | i64 data object id | u16 n | n x (u16 column index | u16 column id |
//             u8 type class), the columns of a table as its DML records name them
// A value is u8 tag (0 NULL, 1 integer, 2 double, 3 UTF-8 text, 4 bytes) and its data: an integer
// as a var, a double in 8 bytes, texts and bytes a var length first. A var is a number in 7-bit
// groups, lowest first, the high bit set on every group but the last; signed numbers are
// zigzagged first (0, -1, 1, -2 .. as 0, 1, 2, 3 ..). Fixed numbers are little-endian.

#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QIODevice;

namespace engine {

constexpr int kRedoHeaderBytes = 512;
constexpr int kRedoRecordHead = 29; // length, kind, SCN, time, transaction id
constexpr int kRedoGroups = 3;

enum TRedoKind : quint8 {
    rkStart = 1,
    rkCommit = 2,
    rkRollback = 3,
    rkInsert = 4,
    rkUpdate = 5,
    rkDelete = 6,
    rkDdl = 7,
    rkLayout = 8,
};

// The type class of a column, which decides how a value is written in SQL_REDO.
enum TRedoType : quint8 {
    rtText = 0,
    rtNumber = 1,
    rtDate = 2,
    rtTimestamp = 3,
    rtTimestampTz = 4,
    rtRaw = 5,
    rtIntervalDs = 6,
    rtIntervalYm = 7,
    rtFloat = 8, // BINARY_FLOAT / BINARY_DOUBLE
    rtSkip = 255, // not a column of the table's rows (virtual, hidden row id)
};

// Little-endian writing of the journal's fields.
struct TRedoWriter {
    QByteArray &Out;
    void U8(quint8 v) { Out.append(char(v)); }
    void U16(quint16 v);
    void U32(quint32 v);
    void U64(quint64 v);
    void I64(qint64 v) { U64(quint64(v)); }
    void Text(const QString &text);
    void Bytes(const QByteArray &bytes);
};

// The compact numbers of the row records.
inline quint64 RedoZigZag(qint64 v)
{
    return (quint64(v) << 1) ^ quint64(v >> 63);
}
inline qint64 RedoUnZigZag(quint64 v)
{
    return qint64(v >> 1) ^ -qint64(v & 1);
}
inline size_t RedoVarBytes(quint64 v)
{
    size_t n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}
inline char *RedoPutVar(char *at, quint64 v)
{
    while (v >= 0x80) {
        *at++ = char((v & 0x7f) | 0x80);
        v >>= 7;
    }
    *at++ = char(v);
    return at;
}

// Reading them back; a read past the end sets Failed and yields zeros.
struct TRedoCursor {
    const char *Data = nullptr;
    qsizetype Size = 0;
    qsizetype Pos = 0;
    bool Failed = false;
    quint8 U8();
    quint16 U16();
    quint32 U32();
    quint64 U64();
    qint64 I64() { return qint64(U64()); }
    quint64 Var();
    qint64 VarI() { return RedoUnZigZag(Var()); }
    QByteArray Bytes();
    QByteArray VarBytes(); // a var length, then the bytes
    QString Text() { return QString::fromUtf8(Bytes()); }
};

// Writes value fields at a place of a buffer (patching a record made before).
void RedoPutU64(QByteArray &buffer, qsizetype at, quint64 value);
quint64 RedoGetU64(const char *at);
quint32 RedoGetU32(const char *at);

// What a log's header holds.
struct TRedoLogHeader {
    quint64 DbId = 0;
    QString DbName;
    int Group = 0;         // 0: an archived copy made of no group
    quint64 Sequence = 0;
    quint64 FirstScn = 0;
    qint64 FirstMs = 0;
    quint64 NextScn = 0;   // 0 while the log is current
    qint64 NextMs = 0;
    quint64 ResetScn = 1;
    qint64 ResetMs = 0;
    bool DictionaryBegin = false;
    bool DictionaryEnd = false;
    QByteArray Encode() const;
    // False for bytes that are not a log of this engine.
    bool Decode(const QByteArray &bytes);
};

// Who ran a transaction, for its START record.
struct TRedoTxInfo {
    quint64 Xid = 0;
    qint64 StartMs = 0;
    bool Committed = true;
    int Session = 0;
    int Serial = 0;
    QString User, OsUser, Machine, Program;
};

// Packs and unpacks a transaction id (undo segment, slot, sequence).
quint64 RedoXid(int usn, int slot, quint32 sequence);
int RedoXidUsn(quint64 xid);
int RedoXidSlot(quint64 xid);
quint32 RedoXidSequence(quint64 xid);

struct TRedoConfig {
    QString Folder;          // where the online logs are (database files)
    QString Name;            // the database's name, the logs' file names start with it
    bool Memory = false;     // logs kept in memory
    QString MemoryFolder;    // the folder memory logs are named in
    qint64 LogBytes = 0;     // each group's size
    quint64 DbId = 0;
    QString DbName;
    qint64 CreatedMs = 0;
    quint64 FirstScn = 1;    // the SCN a new journal starts at
    bool ArchiveLog = false;
    QString ArchiveFolder;   // log_archive_dest_1's location
};

// One online log as V$LOG and V$LOGFILE show it.
struct TRedoLogState {
    int Group = 0;
    QString Member;
    quint64 Sequence = 0;   // 0: never used
    qint64 Bytes = 0;       // the group's size
    qint64 Used = 0;
    bool Current = false;
    bool Archived = false;
    quint64 FirstScn = 0, NextScn = 0;
    qint64 FirstMs = 0, NextMs = 0;
};

// One archived copy as V$ARCHIVED_LOG shows it.
struct TRedoArchivedLog {
    QString Name;
    quint64 Sequence = 0;
    quint64 FirstScn = 0, NextScn = 0;
    qint64 FirstMs = 0, NextMs = 0, CompletionMs = 0;
    qint64 Bytes = 0;
    bool Deleted = false;
};

class TRedoJournal {
public:
    explicit TRedoJournal(TRedoConfig config);
    ~TRedoJournal();
    TRedoJournal(const TRedoJournal &) = delete;
    TRedoJournal &operator=(const TRedoJournal &) = delete;

    // Writes a transaction: its START record, the records made for it (their SCN fields are
    // filled in here), and COMMIT or ROLLBACK. A transaction with no records writes nothing but
    // moves the SCN on. Returns the SCN of its end.
    quint64 Append(const TRedoTxInfo &tx, QByteArray &records, qint64 endMs);
    // The same with the records in two parts written one after the other: prefix (the tables'
    // layouts) and the row records, both patched in place.
    quint64 Append(const TRedoTxInfo &tx, QByteArray &prefix, char *records, qsizetype size, qint64 endMs);
    // ALTER SYSTEM SWITCH LOGFILE.
    void Switch(qint64 nowMs);
    quint64 CurrentScn() const;
    void SetArchiveLog(bool on);
    bool ArchiveLog() const;
    void SetArchiveFolder(const QString &folder);
    QString ArchiveFolder() const;
    qint64 LogBytes() const { return FConfig.LogBytes; }
    std::vector<TRedoLogState> Logs() const;
    std::vector<TRedoArchivedLog> ArchivedLogs() const;
    // The journal's own log of that name, online or archived, as a device to read (a copy of a
    // memory log). nullptr when the name is none of them.
    std::unique_ptr<QIODevice> OpenOwnLog(const QString &name) const;
    // The name of a member of group n.
    QString MemberName(int group) const;

private:
    struct TGroup {
        TRedoLogHeader Header;
        QByteArray Memory; // memory logs: the whole log, header included
        qint64 Used = 0;   // bytes written, header included (0: never used)
        bool Archived = false;
    };
    void LoadFiles();
    void StartGroup(int index, qint64 nowMs);
    // A full log's switch does not fail the commit that fills it when its copy cannot be
    // written (the group stays unarchived); ALTER SYSTEM SWITCH LOGFILE does.
    void SwitchLocked(qint64 nowMs, bool failOnArchive);
    void WriteLocked(const char *data, qsizetype size);
    void ArchiveLocked(TGroup &group);
    void RewriteHeaderLocked(TGroup &group);
    void ScanArchives();

    TRedoConfig FConfig;
    mutable std::mutex FMutex;
    std::vector<TGroup> FGroups;
    int FCurrent = 0;
    quint64 FScn = 1; // the last SCN given
    std::unique_ptr<QIODevice> FFile; // the current log of a database file, open to append
    std::vector<TRedoArchivedLog> FArchived;
};

} // namespace engine
