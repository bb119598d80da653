#pragma once

// The private state of a TStatement, shared by the unit that runs statements and the one that
// prepares a literal INSERT or a query of a literal shape through its parameter form.

#include "engine/Engine.h"
#include "engine/exec/LiteralStatements.h"
#include "engine/exec/QueryCache.h"
#include "engine/plsql/PlsqlTriggers.h"
#include "engine/session/DynamicState.h"
#include "engine/session/LongOps.h"
#include "engine/session/SqlTrace.h"
#include "engine/sql/Ast.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/translate/Translator.h"

#include <map>
#include <memory>
#include <vector>

#include <sqlite3.h>

namespace engine {

class TSessionImpl;
struct TSessionCallState;

// The translation of one shape of literal INSERT, reused for every statement of that shape.
struct TLiteralInsertForm {
    quint64 Catalog = 0;
    quint64 Code = 0;
    quint64 Privileges = 0;
    QString ParamShape;                   // the translation's parameter form
    std::vector<TLiteralSource> Sources;  // where each of its parameters takes its value
    // The parameter form with its constants written back as literals, kept prepared: only what
    // changes from statement to statement (the literals, the offsets) is bound.
    QString ValueShape;
    size_t ValueShapeHash = 0;            // its hash for the connection's kept statements
    std::vector<size_t> ValueSources;     // the Sources of its parameters ?1, ?2, .. in order
    // The value shape with each store conversion of a parameter, ora_store(?n, <type>,
    // '<column>'), written as ?n: the conversion of those values runs before they are bound
    // (StoreFast, the code ora_store runs first). A statement with a value that conversion
    // leaves to the general one (which raises the errors) runs the value shape instead.
    QString StoredShape;
    size_t StoredShapeHash = 0;
    std::vector<TOraType> StoredTypes;          // by parameter of the value shape
    // The parameter's store conversion runs here: 1 for its value, 2 for the number its text
    // gives (ora_store(ora_num(?n), ..), a decimal literal)
    std::vector<unsigned char> StoredConverted;
    TTranslation Tr;
    int CommandCode = 0;
    std::shared_ptr<const TStatementNode> Ast; // the probe's: the table and columns, no values
    // Without Ast: a shape seen once (its form is made when it comes again), or whose
    // translation depends on its values.
    bool Probed = false;
    // What every statement of the form met of the table's statement triggers: a script of
    // INSERTs into a table without any looks them up once.
    mutable TPlsqlStatementTriggers StatementTriggers;
    mutable long long WrittenTable = -1; // the table its statements write, for the TM locks
};

class TStatementImpl {
public:
    // RawValue's content of the LOBs out of their row, by column
    mutable std::map<int, QByteArray> LobCells;
    // While LOB columns are left unread (DeferStoredLobs): the statement as prepared, in place of
    // which Stmts.front() runs the query reading only those columns' form.
    sqlite3_stmt *WholeStmt = nullptr;
    std::vector<int> DeferredLobs;
    void RestoreWhole()
    {
        if (WholeStmt != nullptr) {
            sqlite3_finalize(Stmts.front());
            Stmts.front() = WholeStmt;
            WholeStmt = nullptr;
            DeferredLobs.clear();
        }
    }
    ~TStatementImpl()
    {
        RestoreWhole();
        for (sqlite3_stmt *s : FallbackStmts) {
            sqlite3_finalize(s);
        }
        sqlite3_finalize(LockStmt);
        if (!LiteralShape.isEmpty()) {
            // The session may be gone: its connection then keeps nothing and Give finalizes.
            for (sqlite3_stmt *s : Stmts) {
                SqlGiveKept(LiteralConn, LiteralShape, LiteralShapeHash, s);
            }
            return;
        }
        if (const auto cache = Cache.lock()) {
            cache->Give(CacheKey, Tr, CommandCode, Stmts);
            return;
        }
        for (sqlite3_stmt *s : Stmts) {
            sqlite3_finalize(s);
        }
    }

    TSessionImpl *Session = nullptr; // not owned
    std::shared_ptr<TSessionCallState> CallState; // the session's call lock, also once it is gone
    QString Sql;
    TStatementPtr Ast;
    std::shared_ptr<const TLiteralInsertForm> Form; // a literal INSERT run through its shape's form
    const TStatementNode &Node() const { return Ast ? *Ast : *Form->Ast; }
    int CommandCode = 0;
    bool Query = false;
    bool Translated = false;
    TTranslation Tr;
    std::vector<sqlite3_stmt *> Stmts;
    QStringList BindNames;
    std::vector<TBindValue> Binds;
    std::vector<unsigned char> BindSet; // bytes, not bits: read and written on every execute
    // The bind holds a plain value: no type, size, direction or array was given with it, so
    // binding the next value needs no new TBindValue.
    std::vector<unsigned char> BindPlain;
    long long Rows = 0;
    bool Active = false;
    bool HasRow = false;
    TDynStatement Dyn; // open cursor, shared pool and call figures of the V$ views
    TSqlTraceCursor Trace; // its lines in the session's SQL trace file
    TLongOpCursor LongOp;  // its progress in V$SESSION_LONGOPS
    std::vector<std::shared_ptr<TStatement>> ImplicitResults; // DBMS_SQL.RETURN_RESULT, not yet taken
    bool PlsqlAlter = false;  // ALTER PROCEDURE/PACKAGE/.. COMPILE
    TPlsqlStatementTriggers StatementTriggers;  // none on the table: nothing to look up per run
    // A query whose translation and statements go back to the session's cache when done.
    std::weak_ptr<TQueryCache> Cache;
    TQueryCache::TKey CacheKey;

    // Binds stored straight into a column (Tr.StoreTargets), converted once per run.
    struct TStoreSlot {
        TSqlCell Cell;
        QByteArray Bytes; // the cell's text or blob
        bool Converted = false;
    };
    std::vector<TStoreSlot> StoreSlots;
    std::vector<sqlite3_stmt *> FallbackStmts; // Tr.StoreFallbackSql, prepared when first needed
    sqlite3_stmt *LockStmt = nullptr;          // Tr.LockSql, prepared when first run
    // SELECT .. FOR UPDATE: the rows it locks, read as the cursor opens in an autonomous unit, or
    // kept to be read when a unit begins (TTranslation::LockLater).
    void LockRows();
    // One bind as BindAll binds it (a double bound as a NUMBER is its 15 significant digits).
    static void BindValue(sqlite3_stmt *stmt, int i, const TBindValue &bind);
    bool UseFallback = false;
    // An INSERT .. VALUES of literals runs its translation with each literal as a parameter
    // (LiteralShape, kept prepared on the connection), bound to the literal's value.
    QString LiteralShape;
    size_t LiteralShapeHash = 0;
    sqlite3 *LiteralConn = nullptr; // the connection that keeps it
    std::vector<TSqlCell> LiteralCells;
    QByteArray LiteralText; // the text of the string literals the cells point into
    // A query run through the parameter form of its shape: the values of its literals, bound
    // after its binds.
    std::vector<TSqlCell> QueryLiteralCells;
    QByteArray QueryLiteralText;

    // The statements to run, with the store binds converted: Stmts, or the fallback statements
    // when a value does not convert.
    const std::vector<sqlite3_stmt *> &StatementsToRun();
    bool ConvertStoreBind(size_t index);
    // The bind at a 1-based position, ready for a plain value.
    TBindValue &PlainBind(int position);
    void BindAll(sqlite3_stmt *stmt);
    void RunDml();
    void RunControl();
    [[noreturn]] void Fail(int rc);
};

// The statements of a translation, prepared on conn into d.Stmts.
void PrepareTranslated(TStatementImpl &d, sqlite3 *conn);
// A single INSERT of literals: its parameter form, kept prepared on the connection. False when
// the statement has another form or its parameter form does not compile.
bool PrepareLiteralForm(TStatementImpl &d, sqlite3 *conn);
// What a translation depends on besides its text: the schema its names resolve in and the user
// whose privileges it was checked with.
QString TranslationScope(const TSessionImpl &session);
// A literal INSERT whose shape has a form: its parameters bound from its own literals, nothing
// parsed or translated. False when the shape has no current form.
bool PrepareFromLiteralForm(TStatementImpl &d, TSessionImpl &session, const QString &sql, const TSourceShape &shape,
                            const QString &key);
// After a literal INSERT was translated: keeps its shape's form, or notes that it has none.
void NoteLiteralForm(const TStatementImpl &d, TSessionImpl &session, const QString &sql, const TSourceShape &shape,
                     const QString &key, quint64 catalog, quint64 code, quint64 privileges);
// A query of a shape whose parameter form is in the session's query cache, with its literals
// bound. False when the shape has no form.
bool PrepareFromQueryForm(TStatementImpl &d, TSessionImpl &session, const QString &sql, const TSourceShape &shape);
// After a query of a literal shape was translated and prepared: keeps its parameter form in the
// query cache, or notes that the shape has none.
void NoteQueryForm(const TStatementImpl &d, TSessionImpl &session, const QString &sql, const TSourceShape &shape,
                   const QString &noteKey, quint64 catalog, quint64 code, quint64 privileges);

} // namespace engine
