#pragma once

// What a session's open transaction changed, for the redo journal (storage/RedoJournal.h).
//
// SQLite's pre-update hook sees every row a statement inserts, updates or deletes on the
// session's connection; the row changes of user tables are encoded into the session's buffer as
// they happen (the tables named by their SQLite names, resolved at the end), and the whole
// transaction is appended to the journal once, when it commits or rolls back. A failed statement
// and ROLLBACK TO SAVEPOINT drop what they undid. DDL is recorded as one statement of its own,
// not as the rows it writes into the catalogue.

#include <QByteArray>
#include <QString>

#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;

namespace engine {

class TSessionImpl;
class TDatabaseImpl;
class TRedoJournal;
class TRowAfter;

// The records' buffer. It grows without filling what it adds (a std::string's resize writes
// zeros over the room the hook then writes again) and with realloc, which moves a large block by
// remapping its pages rather than copying them; it keeps its room from one transaction to the next.
class TRedoBytes {
public:
    TRedoBytes() = default;
    ~TRedoBytes() { std::free(FData); }
    TRedoBytes(const TRedoBytes &) = delete;
    TRedoBytes &operator=(const TRedoBytes &) = delete;
    size_t size() const { return FSize; }
    bool empty() const { return FSize == 0; }
    size_t capacity() const { return FCapacity; }
    char *data() { return FData; }
    const char *data() const { return FData; }
    // n more bytes at the end, as they are: the caller writes them
    char *Append(size_t n)
    {
        if (FCapacity - FSize < n) {
            Grow(FSize + n);
        }
        char *at = FData + FSize;
        FSize += n;
        return at;
    }
    // back to n bytes (never more than it holds)
    void Truncate(size_t n)
    {
        if (n < FSize) {
            FSize = n;
        }
    }
    void clear() { FSize = 0; }
    void Release()
    {
        std::free(FData);
        FData = nullptr;
        FSize = 0;
        FCapacity = 0;
    }
    void reserve(size_t n)
    {
        if (n > FCapacity) {
            Grow(n);
        }
    }

private:
    void Grow(size_t least);
    char *FData = nullptr;
    size_t FSize = 0;
    size_t FCapacity = 0;
};

struct TRedoCapture {
    TRedoBytes Bytes;                  // records as the hook made them
    std::vector<QByteArray> Tables;    // SQLite table names the records name by index
    std::unordered_map<QByteArray, quint32> TableIndex;
    const char *LastName = nullptr;    // the table of the last change, and its index
    quint32 LastIndex = 0;
    qint64 FirstMs = 0;                // time of the transaction's first change
    int Suppress = 0;                  // DDL running: its row writes are not recorded
    std::vector<std::pair<QString, qsizetype>> Savepoints;
    sqlite3 *Conn = nullptr;
    TSessionImpl *Session = nullptr;
    // The tables resolved by this session (object, layout), good while the catalogue
    // generation holds; opaque here (RedoCapture.cpp).
    std::shared_ptr<void> Resolved;
};

// Starts recording on the session's connection (when the database keeps a journal).
void RedoStartCapture(TSessionImpl &s);
// One row change as the connection's pre-update hook sees it.
// One row change as the connection's pre-update hook sees it, the values after it read once.
void RedoHookRow(TRedoCapture *c, TRowAfter &after, sqlite3 *db, int op, const char *zDb,
                 const char *zName, long long key1, long long key2);
// Where the buffer stands, and back to there (a failed statement).
qsizetype RedoMark(const TSessionImpl &s);
void RedoTruncate(TSessionImpl &s, qsizetype mark);
void RedoSavepoint(TSessionImpl &s, const QString &name);
void RedoRollbackToSavepoint(TSessionImpl &s, const QString &name);
// The transaction ended (after SQLite's COMMIT or ROLLBACK): its records go to the journal.
void RedoTransactionEnded(TSessionImpl &s, bool committed);
// A DDL statement that completed, as a transaction of its own; text is masked already.
void RedoDdl(TSessionImpl &s, const QString &schema, const QString &objectName, const QString &text);
// While one lives, the session's row writes are not recorded (DDL at work). DDL inside an
// autonomous unit whose caller has an open transaction is refused here (Autonomous.h).
class TRedoSuppress {
public:
    explicit TRedoSuppress(TSessionImpl &s);
    ~TRedoSuppress();
    TRedoSuppress(const TRedoSuppress &) = delete;
    TRedoSuppress &operator=(const TRedoSuppress &) = delete;

private:
    TSessionImpl &FSession;
};

// The database's identity as V$DATABASE shows it.
quint64 RedoDatabaseId();

} // namespace engine
