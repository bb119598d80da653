#pragma once

// The values of a row after the change SQLite's pre-update hook reports, read from SQLite once
// for each of the session's consumers of the hook (the redo capture, the kept transaction
// changes): each wants every value after an insert or an update, with its type and bytes.

#include <vector>

struct sqlite3;
struct sqlite3_value;

namespace engine
{

// Left uninitialised in the array below (the hook runs for every row): Read fills every field.
struct TRowValue {
    sqlite3_value *V;
    const char *Data; // a text's or a blob's bytes as SQLite holds them
    int Type;
    int Bytes;
};

class TRowAfter
{
public:
    // op is the hook's SQLITE_INSERT, SQLITE_UPDATE or SQLITE_DELETE
    TRowAfter(sqlite3 *db, int op) : FDb(db), FOp(op) {}
    TRowAfter(const TRowAfter &) = delete;
    TRowAfter &operator=(const TRowAfter &) = delete;
    // The values (none for a delete), read on the first call.
    int Count()
    {
        if (FCount < 0) {
            Read();
        }
        return FCount;
    }
    const TRowValue &operator[](int i) const { return FValues[i]; }

private:
    void Read();
    static constexpr int kOnStack = 32;
    sqlite3 *FDb;
    int FOp;
    int FCount = -1;
    TRowValue FStack[kOnStack];
    std::vector<TRowValue> FHeap;
    TRowValue *FValues = FStack;
};

} // namespace engine
