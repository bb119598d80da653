#pragma once

#include "dac/OciLibrary.h"
#include "dac/OraDriver.h"
#include "dac/OraError.h"

#include <QByteArray>
#include <QMutex>

#include <memory>
#include <vector>

namespace oci {

// The handles of one logged-on session, shared by its connection and cursors: a cursor may
// outlive its connection and then finds the session gone (Alive() false) instead of crashing.
struct TOciConnState {
    std::shared_ptr<TOciLibrary> Lib;
    OCIError *Err = nullptr;
    OCIError *BreakErr = nullptr;
    OCIServer *Srv = nullptr;
    OCISvcCtx *Svc = nullptr;
    OCISession *Ses = nullptr;
    bool Attached = false;
    bool SessionBegun = false;
    bool InTransaction = false;
    QMutex BreakMutex;

    const TOciApi &Api() const { return Lib->Api; }
    bool Alive() const { return SessionBegun; }
};

EOraError OciErrorOf(const TOciApi &api, void *handle, ub4 type, sword rc, int offset = -1);
// Raises the error of a failed call (after a cancel, resets the connection for the next call).
void OciCheck(TOciConnState &state, sword rc);
void OciCheckAlive(const TOciConnState &state);

struct TOciBind {
    TOraParam *Param = nullptr;  // not owned
    ub2 Type = SQLT_CHR;
    sb4 ElemSize = 0;
    std::vector<char> Buffer;
    std::vector<sb2> Ind;
    std::vector<ub2> Len;
    ub4 Count = 0;
    OCIStmt *CursorStmt = nullptr;
    OCILobLocator *Locator = nullptr;  // an OUT CLOB or BLOB: the value comes back by locator
    bool Output = false;
};

struct TOciColumn {
    TOraColumnDesc Desc;
    ub2 Described = 0;
    ub2 DefineType = 0;
    sb4 ElemSize = 0;
    ub1 Form = SQLCS_IMPLICIT;
    ub4 DescriptorType = 0;  // a descriptor per row for timestamps and LOBs, else 0
    bool Unreadable = false; // BFILE and nested cursors come back as NULL
    std::vector<char> Buffer;
    std::vector<void *> Descriptors;
    std::vector<sb2> Ind;
    std::vector<ub2> Len;
    std::vector<ub2> RCode;
};

// The query that reads the result of sql with its XMLTYPE columns as their CLOB text: an outer
// select over sql naming every column, XMLTYPE ones through getClobVal() under their own names;
// empty when no column is XMLTYPE or two columns share a name (the outer select could not name
// them). The client cannot define an XMLTYPE column as a CLOB without the object API.
QString OciXmlAsClobSql(const QString &sql, const QList<TOraColumnDesc> &columns);

// Keeps the locators of the LOB values a deferred fetch left on the server (copies of the fetch
// buffer's locators, freed with the reader) and reads one when asked for. A selected locator is
// read-consistent: it reads the value as of the query, also after others changed it.
class TOciLobReader : public TOraLobReader {
public:
    explicit TOciLobReader(std::shared_ptr<TOciConnState> state) : FState(std::move(state)) {}
    ~TOciLobReader() override;
    // Keeps a copy of the locator; the reference of the new cell.
    qint64 Adopt(OCILobLocator *locator, bool character, ub1 form);
    QByteArray Read(const TOraLobRef &lob, int column, const QString &rowId) override;

private:
    struct TEntry {
        OCILobLocator *Locator = nullptr;
        bool Character = false;
        ub1 Form = SQLCS_IMPLICIT;
    };
    std::shared_ptr<TOciConnState> FState;
    std::vector<TEntry> FEntries;
};

class TOciCursor : public TOraCursor {
public:
    explicit TOciCursor(std::shared_ptr<TOciConnState> state) : FState(std::move(state)) {}
    // A cursor that a REF CURSOR parameter brought back: executed, its result set open.
    TOciCursor(std::shared_ptr<TOciConnState> state, OCIStmt *executed)
        : FState(std::move(state)), FStmt(executed), FOwnedHandle(true)
    {
        try {
            Describe();
        } catch (...) {
            Release();
            throw;
        }
    }
    ~TOciCursor() override { Release(); }

    void Prepare(const QString &sql) override;
    void Execute(TOraParams &params) override;
    bool HasResultSet() const override { return FHasResultSet; }
    QList<TOraColumnDesc> Columns() const override;
    int Fetch(TOraRowStore &rows, int maxRows) override;
    qint64 RowsProcessed() const override { return FRowsProcessed; }
    int SQLCommandCode() const override { return FCommandCode; }
    int ErrorOffset() const override { return FErrorOffset; }
    void Close() override;
    void SetDeferredLobRead(bool deferred, int rowIdColumn) override
    {
        Q_UNUSED(rowIdColumn);
        FDeferLobs = deferred;
    }
    std::shared_ptr<TOraLobReader> LobReader() const override { return FLobReader; }

private:
    void Release();
    void FreeBinds();
    void FreeColumnDescriptors(TOciColumn &column);
    void Describe();
    void DefineColumns(ub4 capacity);
    void BindParam(TOraParam &param);
    void ReadBack(TOciBind &bind);
    void Store(TOraRowBuilder &row, TOciColumn &column, ub4 index);
    int ConvertOffset(int byteOffset) const;

    std::shared_ptr<TOciConnState> FState;
    OCIStmt *FStmt = nullptr;
    bool FOwnedHandle = false;  // a REF CURSOR handle is freed, not released to the cache
    QByteArray FSqlUtf8;
    ub2 FStmtType = 0;
    bool FHasResultSet = false;
    bool FExhausted = false;
    std::vector<TOciColumn> FColumns;
    ub4 FCapacity = 0;
    std::vector<std::unique_ptr<TOciBind>> FBinds;
    qint64 FRowsProcessed = 0;
    int FCommandCode = 0;
    int FErrorOffset = -1;
    std::vector<int> FXmlColumns;  // XMLTYPE columns the prepared statement reads as CLOB text
    bool FDeferLobs = false;
    std::shared_ptr<TOciLobReader> FLobReader;
};

} // namespace oci
