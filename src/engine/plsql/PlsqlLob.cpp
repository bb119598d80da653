// LOB locators in PL/SQL: reading a locator as a value, the stored LOBs they reference (read and
// written in their row on the session's connection, inside its transaction), the locators SELECT
// INTO and RETURNING INTO give, and the arguments of the LOB routines.

#include "engine/plsql/PlsqlLob.h"

#include "engine/plsql/Directories.h"
#include "engine/storage/LobStore.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"

#include <QFile>

#include <sqlite3.h>

namespace engine {

namespace {

QString LobQuoted(QString name)
{
    return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

TSessionImpl &LobSession(TPlsqlRunContext &ctx)
{
    if (!ctx.Host) {
        PlThrow(1012, QStringLiteral("not logged on"));
    }
    return *ctx.Host;
}

// A statement over the stored LOB's row: %1 is the column, %2 the table; ?1 is the row.
TSqlStmt LobRowStmt(TSessionImpl &s, const TPlLob &lob, const char *sql)
{
    TSqlStmt stmt(s.Conn, QString::fromLatin1(sql).arg(LobQuoted(lob.Column), LobQuoted(lob.Table)));
    stmt.Bind(1, static_cast<long long>(lob.Row));
    return stmt;
}

template <class F>
auto LobChecked(F f)
{
    try {
        return f();
    } catch (const EEngineError &e) {
        PlRaiseEngineError(e);
    }
}

// The row of a stored LOB is gone (deleted since the locator was made).
[[noreturn]] void LobRowGone()
{
    PlThrow(22922, QStringLiteral("nonexistent LOB value"));
}

// The reference the row holds when its LOB is stored out of the row (LobStore.h); an invalid one
// when the LOB is in the row. The inline value is not read.
TLobRef LobRefInRow(TSessionImpl &s, const TPlLob &lob)
{
    TSqlStmt stmt = LobRowStmt(s, lob, "SELECT CASE WHEN typeof(%1) = ?2 THEN %1 END FROM %2 WHERE rowid = ?1");
    stmt.Bind(2, lob.IsBlob() ? "integer" : "blob");
    if (!stmt.Step()) {
        LobRowGone();
    }
    const int type = sqlite3_column_type(stmt.Handle(), 0);
    if (type == SQLITE_NULL) {
        return {};
    }
    return LobRefOfCell(type, type == SQLITE_BLOB ? sqlite3_column_blob(stmt.Handle(), 0) : nullptr,
                        sqlite3_column_bytes(stmt.Handle(), 0), sqlite3_column_int64(stmt.Handle(), 0), lob.IsBlob() ? 2 : 1);
}

// Moves the LOB of the row out of the row once it has grown past the inline limit.
void LobMoveOutIfLarge(TSessionImpl &s, const TPlLob &lob)
{
    QByteArray content;
    qint64 units = 0;
    {
        TSqlStmt size = LobRowStmt(s, lob, "SELECT length(%1) FROM %2 WHERE rowid = ?1");
        if (!size.Step() || size.IsNull(0) || size.Int(0) <= LobInlineLimit()) {
            return;
        }
        TSqlStmt stmt = LobRowStmt(s, lob, "SELECT %1 FROM %2 WHERE rowid = ?1");
        if (!stmt.Step()) {
            return;
        }
        sqlite3_stmt *h = stmt.Handle();
        const int type = sqlite3_column_type(h, 0);
        const void *p = type == SQLITE_BLOB ? sqlite3_column_blob(h, 0) : static_cast<const void *>(sqlite3_column_text(h, 0));
        content = QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(h, 0));
    }
    if (!lob.IsBlob()) {
        units = QString::fromUtf8(content).size();
        if (units <= LobInlineLimit()) {
            return;
        }
    }
    const TLobRef ref = LobStoreCreate(s.Conn, lob.IsBlob(), content, units);
    content.clear();
    LobStoreEnsureTriggers(s.Conn, lob.Table, lob.Column, lob.IsBlob());
    // The row's value becomes the reference: no statement of the user's, so no row trigger fires.
    SqlExec(s.Conn, QStringLiteral("SELECT brv_trg_quiet(1)"));
    try {
        TSqlStmt update = LobRowStmt(s, lob, "UPDATE %2 SET %1 = ?2 WHERE rowid = ?1");
        LobBindRef(update.Handle(), 2, ref);
        update.Run();
    } catch (...) {
        SqlExec(s.Conn, QStringLiteral("SELECT brv_trg_quiet(0)"));
        throw;
    }
    SqlExec(s.Conn, QStringLiteral("SELECT brv_trg_quiet(0)"));
}

}  // namespace

TPlValue PlLobPlain(const TPlValue &v)
{
    const auto *lob = static_cast<const TPlLob *>(v.C.get());
    if (!lob->Temporary && lob->Type != TPlLob::ltBfile) {
        TPlValue plain = v;
        plain.C.reset();
        return plain;
    }
    TPlValue plain;
    plain.Kind = TPlValue::vkString;
    plain.S = lob->IsBlob() ? QString::fromLatin1(lob->Bytes.toHex().toUpper()) : lob->Text;
    return plain;
}

TPlValue PlLobValue(TPlsqlRunContext &ctx, const TPlValue &v)
{
    const auto *lob = static_cast<const TPlLob *>(v.C.get());
    if (lob->Temporary) {
        return PlLobPlain(v);
    }
    TPlValue value;
    value.Kind = TPlValue::vkString;
    if (lob->Type == TPlLob::ltBfile) {
        value.S = QString::fromLatin1(PlLobBytes(ctx, *lob).toHex().toUpper());
        return value;
    }
    // a stored LOB keeps its locator: assigning it to another variable copies the locator
    value.C = v.C;
    if (lob->IsBlob()) {
        value.S = QString::fromLatin1(PlLobBytes(ctx, *lob).toHex().toUpper());
    } else {
        value.S = PlLobText(ctx, *lob);
    }
    return value;
}

TPlValue PlLobValue(TPlExec &x, const TPlValue &v)
{
    return PlLobValue(*x.Ctx, v);
}

qint64 PlLobLength(TPlsqlRunContext &ctx, const TPlLob &lob)
{
    if (lob.Temporary) {
        return lob.IsBlob() ? lob.Bytes.size() : lob.Text.size();
    }
    if (lob.Type == TPlLob::ltBfile) {
        return PlLobBytes(ctx, lob).size();
    }
    TSessionImpl &s = LobSession(ctx);
    return LobChecked([&] {
        if (const TLobRef ref = LobRefInRow(s, lob); ref.IsValid()) {
            return LobStoreLength(s.Conn, ref.Id);
        }
        TSqlStmt stmt = LobRowStmt(s, lob, "SELECT ora_lob_getlength(%1) FROM %2 WHERE rowid = ?1");
        if (!stmt.Step()) {
            LobRowGone();
        }
        return qint64(stmt.Int(0));
    });
}

QString PlLobText(TPlsqlRunContext &ctx, const TPlLob &lob, qint64 from, qint64 amount)
{
    if (lob.Temporary) {
        return from >= lob.Text.size() ? QString() : lob.Text.mid(from, amount);
    }
    TSessionImpl &s = LobSession(ctx);
    return LobChecked([&] {
        if (const TLobRef ref = LobRefInRow(s, lob); ref.IsValid()) {
            return LobStoreText(s.Conn, ref.Id, from, amount);
        }
        if (from == 0 && amount < 0) {
            TSqlStmt stmt = LobRowStmt(s, lob, "SELECT %1 FROM %2 WHERE rowid = ?1");
            if (!stmt.Step()) {
                LobRowGone();
            }
            return stmt.IsNull(0) ? QString() : stmt.Text(0);
        }
        // ora_lob_substr reads the piece where SQLite holds the value, in steps of at most 32767
        QString out;
        qint64 at = from;
        while (amount < 0 || at < from + amount) {
            const qint64 step = amount < 0 ? 32767 : std::min<qint64>(32767, from + amount - at);
            TSqlStmt stmt = LobRowStmt(s, lob, "SELECT ora_lob_substr(%1, ?2, ?3) FROM %2 WHERE rowid = ?1");
            stmt.Bind(2, static_cast<long long>(step));
            stmt.Bind(3, static_cast<long long>(at + 1));
            if (!stmt.Step()) {
                LobRowGone();
            }
            if (stmt.IsNull(0)) {
                break;
            }
            const QString piece = stmt.Text(0);
            out += piece;
            if (piece.size() < step) {
                break;
            }
            at += piece.size();
        }
        return out;
    });
}

QByteArray PlLobBytes(TPlsqlRunContext &ctx, const TPlLob &lob, qint64 from, qint64 amount)
{
    if (lob.Temporary) {
        return from >= lob.Bytes.size() ? QByteArray() : lob.Bytes.mid(from, amount);
    }
    if (lob.Type == TPlLob::ltBfile) {
        QFile file(PlBfilePath(ctx, lob));
        if (!file.open(QIODevice::ReadOnly)) {
            PlThrow(22288, QStringLiteral("file or LOB operation FILEOPEN failed\n%1").arg(file.errorString()));
        }
        if (from > 0 && !file.seek(from)) {
            return QByteArray();
        }
        return amount < 0 ? file.readAll() : file.read(amount);
    }
    TSessionImpl &s = LobSession(ctx);
    return LobChecked([&] {
        if (const TLobRef ref = LobRefInRow(s, lob); ref.IsValid()) {
            return LobStoreBytes(s.Conn, ref.Id, from, amount);
        }
        TSqlStmt stmt = amount < 0 && from == 0
                            ? LobRowStmt(s, lob, "SELECT %1 FROM %2 WHERE rowid = ?1")
                            : LobRowStmt(s, lob, "SELECT substr(%1, ?2, ?3) FROM %2 WHERE rowid = ?1");
        if (amount >= 0 || from > 0) {
            stmt.Bind(2, static_cast<long long>(from + 1));
            stmt.Bind(3, static_cast<long long>(amount < 0 ? std::numeric_limits<qint32>::max() : amount));
        }
        if (!stmt.Step()) {
            LobRowGone();
        }
        sqlite3_stmt *h = stmt.Handle();
        if (sqlite3_column_type(h, 0) == SQLITE_NULL) {
            return QByteArray();
        }
        const void *data = sqlite3_column_blob(h, 0);
        return QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(h, 0));
    });
}

void PlLobCheckWritable(const TPlLob &lob)
{
    if (lob.Type == TPlLob::ltBfile) {
        PlThrow(22286, QStringLiteral("insufficient privileges on file or directory to perform FILEWRITE operation"));
    }
    if (!lob.Temporary && !lob.Writable) {
        PlThrow(22920, QStringLiteral("row containing the LOB value is not locked"));
    }
}

void PlLobStore(TPlsqlRunContext &ctx, TPlLob &lob, const QString *text, const QByteArray *bytes)
{
    if (lob.Temporary) {
        if (lob.IsBlob()) {
            lob.Bytes = *bytes;
        } else {
            lob.Text = *text;
        }
        return;
    }
    PlLobCheckWritable(lob);
    TSessionImpl &s = LobSession(ctx);
    LobChecked([&] {
        s.BeginWrite();
        TSqlStmt stmt = LobRowStmt(s, lob, "UPDATE %2 SET %1 = ?2 WHERE rowid = ?1");
        if (lob.IsBlob()) {
            sqlite3_bind_blob(stmt.Handle(), 2, bytes->constData(), int(bytes->size()), SQLITE_TRANSIENT);
        } else {
            // an empty CLOB is stored as NULL, as EMPTY_CLOB() stores it
            if (text->isEmpty()) {
                stmt.BindNull(2);
            } else {
                stmt.Bind(2, *text);
            }
        }
        if (stmt.Run() == 0) {
            LobRowGone();
        }
        LobMoveOutIfLarge(s, lob);
        return 0;
    });
}

void PlLobAppend(TPlsqlRunContext &ctx, TPlLob &lob, const QString *text, const QByteArray *bytes)
{
    if (lob.Temporary) {
        if (lob.IsBlob()) {
            lob.Bytes += *bytes;
        } else {
            lob.Text += *text;
        }
        return;
    }
    PlLobCheckWritable(lob);
    TSessionImpl &s = LobSession(ctx);
    LobChecked([&] {
        s.BeginWrite();
        if (LobStoreExists(s.Conn)) {
            // the reference and the length of a LOB out of its row in one look-up
            TSqlStmt stmt = LobRowStmt(s, lob, "SELECT r, (SELECT max(p.pos + p.units, 0) FROM brv_lob_pieces p WHERE "
                                               "p.lob = ora_lob_ref(r, ?3) ORDER BY p.pos DESC LIMIT 1) FROM "
                                               "(SELECT CASE WHEN typeof(%1) = ?2 THEN %1 END AS r FROM %2 WHERE rowid = ?1)");
            stmt.Bind(2, lob.IsBlob() ? "integer" : "blob");
            stmt.Bind(3, static_cast<long long>(lob.IsBlob() ? 2 : 1));
            if (!stmt.Step()) {
                LobRowGone();
            }
            sqlite3_stmt *h = stmt.Handle();
            const int type = sqlite3_column_type(h, 0);
            const TLobRef ref = type == SQLITE_NULL ? TLobRef()
                                                    : LobRefOfCell(type, type == SQLITE_BLOB ? sqlite3_column_blob(h, 0) : nullptr,
                                                                   sqlite3_column_bytes(h, 0), sqlite3_column_int64(h, 0),
                                                                   lob.IsBlob() ? 2 : 1);
            if (ref.IsValid()) {
                const qint64 end = stmt.IsNull(1) ? 0 : stmt.Int(1);
                stmt = TSqlStmt();
                LobStoreAppend(s.Conn, ref, *text, *bytes, end);
                return 0;
            }
        }
        // SQLite's || makes text: a BLOB is appended as bytes through CAST
        TSqlStmt stmt = lob.IsBlob() ? LobRowStmt(s, lob, "UPDATE %2 SET %1 = CAST(coalesce(%1, x'') || ?2 AS BLOB) WHERE rowid = ?1")
                                     : LobRowStmt(s, lob, "UPDATE %2 SET %1 = coalesce(%1, '') || ?2 WHERE rowid = ?1");
        if (lob.IsBlob()) {
            sqlite3_bind_blob(stmt.Handle(), 2, bytes->constData(), int(bytes->size()), SQLITE_TRANSIENT);
        } else {
            stmt.Bind(2, *text);
        }
        if (stmt.Run() == 0) {
            LobRowGone();
        }
        LobMoveOutIfLarge(s, lob);
        return 0;
    });
}

void PlLobWriteAt(TPlsqlRunContext &ctx, TPlLob &lob, qint64 at, const QString *text, const QByteArray *bytes)
{
    if (!lob.Temporary) {
        PlLobCheckWritable(lob);
        TSessionImpl &s = LobSession(ctx);
        const bool done = LobChecked([&] {
            s.BeginWrite();
            const TLobRef ref = LobRefInRow(s, lob);
            if (ref.IsValid()) {
                LobStoreWrite(s.Conn, ref, at, *text, *bytes);
            }
            return ref.IsValid();
        });
        if (done) {
            return;
        }
    }
    // in memory or in the row: the whole value is changed
    QString content = lob.IsBlob() ? QString() : PlLobText(ctx, lob);
    QByteArray data = lob.IsBlob() ? PlLobBytes(ctx, lob) : QByteArray();
    const auto writeAt = [at](auto &into, const auto &piece, auto filler) {
        if (at > into.size()) {
            into.append(std::decay_t<decltype(into)>(at - into.size(), filler));
        }
        const qint64 overlap = std::min<qint64>(piece.size(), into.size() - at);
        into.replace(at, overlap, piece);
    };
    if (lob.IsBlob()) {
        writeAt(data, *bytes, '\0');
    } else {
        writeAt(content, *text, QChar(u' '));
    }
    PlLobStore(ctx, lob, &content, &data);
}

void PlLobTrim(TPlsqlRunContext &ctx, TPlLob &lob, qint64 length)
{
    if (!lob.Temporary) {
        PlLobCheckWritable(lob);
        TSessionImpl &s = LobSession(ctx);
        const bool done = LobChecked([&] {
            s.BeginWrite();
            // cut to nothing, a LOB goes back into its row, where an empty LOB is NULL
            const TLobRef ref = length > 0 ? LobRefInRow(s, lob) : TLobRef();
            if (ref.IsValid()) {
                LobStoreTrim(s.Conn, ref, length);
            }
            return ref.IsValid();
        });
        if (done) {
            return;
        }
    }
    QString content = lob.IsBlob() ? QString() : PlLobText(ctx, lob, 0, length);
    QByteArray data = lob.IsBlob() ? PlLobBytes(ctx, lob, 0, length) : QByteArray();
    PlLobStore(ctx, lob, &content, &data);
}

qint64 PlLobFind(TPlsqlRunContext &ctx, const TPlLob &lob, const QString &text, const QByteArray &bytes, qint64 from, qint64 nth)
{
    if (!lob.Temporary && lob.Type != TPlLob::ltBfile) {
        TSessionImpl &s = LobSession(ctx);
        const TLobRef ref = LobChecked([&] { return LobRefInRow(s, lob); });
        if (ref.IsValid()) {
            return LobChecked([&] { return LobStoreFind(s.Conn, ref, text, bytes, from, nth); });
        }
    }
    const QString content = lob.IsBlob() ? QString() : PlLobText(ctx, lob);
    const QByteArray data = lob.IsBlob() ? PlLobBytes(ctx, lob) : QByteArray();
    const qint64 size = lob.IsBlob() ? data.size() : content.size();
    qsizetype at = qsizetype(std::min<qint64>(from, size + 1));
    qsizetype found = -1;
    for (qint64 k = 0; k < nth; ++k) {
        found = lob.IsBlob() ? data.indexOf(bytes, at) : content.indexOf(text, at);
        if (found < 0) {
            return -1;
        }
        at = found + 1;
    }
    return found;
}

QString PlBfilePath(TPlsqlRunContext &ctx, const TPlLob &lob)
{
    TSessionImpl &s = LobSession(ctx);
    QString folder;
    try {
        folder = DirectoryFolder(s, lob.Directory, false);
    } catch (const EEngineError &) {
        // a directory that does not exist or may not be read
        PlThrow(22285, QStringLiteral("non-existent directory or file for FILEOPEN operation"));
    }
    try {
        return DirectoryFile(folder, lob.FileName);
    } catch (const EEngineError &) {
        PlThrow(22288, QStringLiteral("file or LOB operation FILEOPEN failed\nThe file name leaves the directory"));
    }
}

TPlValue PlLocatorValue(std::shared_ptr<TPlLob> lob)
{
    TPlValue v;
    v.Kind = TPlValue::vkString;
    v.C = std::move(lob);
    return v;
}

// ---- the locators SELECT INTO and RETURNING INTO give

namespace {

// A locator of the LOB in column `column` of SQLite table `table` in the row of ROWID `rowid`;
// null when the ROWID is not of that table.
std::shared_ptr<TPlLob> LobStoredLocator(TPlExec &x, const TPlVarType &type, const QString &table, const QString &column,
                                         const QString &rowid, bool writable)
{
    TSessionImpl &s = LobSession(*x.Ctx);
    TSqlStmt stmt(s.Conn, QStringLiteral("SELECT brv_rowid_row(?1, obj_id) FROM brv_objects WHERE sqlite_name = ?2 "
                                         "AND object_type = 'TABLE'"));
    stmt.Bind(1, rowid);
    stmt.Bind(2, table);
    if (!stmt.Step() || stmt.IsNull(0)) {
        return nullptr;
    }
    auto lob = std::make_shared<TPlLob>();
    lob->Type = TPlLob::TLobType(type.Lob - 1);
    lob->Temporary = false;
    lob->Table = table;
    lob->Column = column;
    lob->Row = stmt.Int(0);
    lob->Writable = writable;
    return lob;
}

bool LobTarget(const TCLValue &lv)
{
    return lv.Bind.isEmpty() && lv.Steps.empty() && lv.Type.Lob != 0 && lv.Type.Lob != TPlLob::ltBfile + 1;
}

}  // namespace

void PlStoreLobRow(TPlExec &x, const std::vector<std::unique_ptr<TCLValue>> &into, const TStatement &stmt, bool forUpdate)
{
    const int columns = int(stmt.Columns().size()) - 1;  // the last is the ROWID
    if (int(into.size()) != columns) {
        PlThrow(int(into.size()) < columns ? 913 : 947,
                int(into.size()) < columns ? QStringLiteral("too many values") : QStringLiteral("not enough values"));
    }
    const QString rowid = stmt.Value(columns).toString();
    // Oracle lets a locator write a row its transaction has locked: selected FOR UPDATE, or
    // inserted or updated before (INSERT .. EMPTY_CLOB() then a plain SELECT of the locator). The
    // engine keeps no row locks, and its open transaction holds the only write lock, so a locator
    // read inside an open transaction may write.
    const bool locked = forUpdate || LobSession(*x.Ctx).InTransaction;
    for (int i = 0; i < columns; ++i) {
        const TCLValue &lv = *into[size_t(i)];
        // The engine stores an empty CLOB (EMPTY_CLOB()) as NULL: a CLOB column gets a locator
        // even then, so that the usual INSERT .. EMPTY_CLOB() and SELECT .. FOR UPDATE can write.
        if (LobTarget(lv) && !rowid.isEmpty() && (lv.Type.Lob != TPlLob::ltBlob + 1 || !StoredColumnIsNull(stmt, i))) {
            const TStoredColumn origin = StoredColumnOf(stmt, i);
            if (origin.IsValid()) {
                if (auto lob = LobStoredLocator(x, lv.Type, origin.Table, origin.Column, rowid, locked)) {
                    x.FrameAt(lv.Up)->Slots[size_t(lv.Slot)] = PlLocatorValue(std::move(lob));
                    continue;
                }
            }
        }
        into[size_t(i)]->Store(x, PlValueOfSql(stmt.Value(i), stmt.Columns()[size_t(i)].Type));
    }
}

bool PlStoreLobReturned(TPlExec &x, TCLValue &target, int index, const QString &column, const QVariant &value,
                        const QString &rowid)
{
    Q_UNUSED(index);
    if (!LobTarget(target) || column.isEmpty() || rowid.isEmpty() ||
        (value.isNull() && target.Type.Lob == TPlLob::ltBlob + 1)) {
        return false;
    }
    TSessionImpl &s = LobSession(*x.Ctx);
    // the table whose object id the ROWID carries, and the SQLite name of its column
    TSqlStmt stmt(s.Conn, QStringLiteral("SELECT o.sqlite_name, c.sqlite_name FROM brv_objects o JOIN brv_columns c ON "
                                         "c.obj_id = o.obj_id WHERE o.object_type = 'TABLE' AND c.column_name = ?2 AND "
                                         "brv_rowid_row(?1, o.obj_id) IS NOT NULL"));
    stmt.Bind(1, rowid);
    stmt.Bind(2, column);
    if (!stmt.Step()) {
        return false;
    }
    auto lob = LobStoredLocator(x, target.Type, stmt.Text(0), stmt.Text(1), rowid, true);
    if (!lob) {
        return false;
    }
    x.FrameAt(target.Up)->Slots[size_t(target.Slot)] = PlLocatorValue(std::move(lob));
    return true;
}

// ---- arguments of the LOB routines

namespace {

// A LOB argument: the locator a variable (or field) holds, or a locator made for a value (a
// temporary LOB of the declared type), so that the routine writes through it and the OUT value
// goes back to the variable.
struct TCLobArg : TCExpr {
    std::unique_ptr<TCLValue> Target;
    TCExprPtr Expr;
    TPlLob::TLobType Type = TPlLob::ltClob;
    TPlValue Eval(TPlExec &x) override
    {
        TPlValue v = Target ? *Target->Resolve(x, false, nullptr) : Expr->Eval(x);
        if (PlIsLocator(v)) {
            return v;
        }
        if (v.IsNull()) {
            // NULL, with the declared type for CREATETEMPORARY
            TPlValue typed;
            auto lob = std::make_shared<TPlLob>();
            lob->Type = Type;
            typed.C = std::move(lob);
            return typed;
        }
        auto lob = std::make_shared<TPlLob>();
        lob->Type = Type;
        if (Type == TPlLob::ltBlob) {
            const QByteArray digits = PlToText(v).toLatin1();
            lob->Bytes = QByteArray::fromHex(digits.size() % 2 ? QByteArray("0") + digits : digits);
        } else if (Type != TPlLob::ltBfile) {
            lob->Text = PlToText(v);
        }
        return PlLocatorValue(std::move(lob));
    }
};

}  // namespace

TCExprPtr TPlCompiler::CompileLobArg(const TExprNode *e, int defaultType)
{
    auto c = std::make_unique<TCLobArg>();
    c->Type = TPlLob::TLobType(defaultType);
    auto lv = std::make_unique<TCLValue>();
    TPlVarType type;
    bool isVar = false;
    if (e->Kind == TNodeKind::nkColumnRef) {
        try {
            isVar = BuildPath(e, *lv, &type);
        } catch (const ECompile &) {
            isVar = false;
        }
    }
    if (isVar && lv->Bind.isEmpty() && type.Lob != 0) {
        c->Type = TPlLob::TLobType(type.Lob - 1);
        c->Target = std::move(lv);
        return c;
    }
    TOraType sqlType;
    if (StaticSqlType(e, sqlType) && (sqlType.Code == TOraTypeCode::otBlob || sqlType.Code == TOraTypeCode::otRaw)) {
        c->Type = TPlLob::ltBlob;
    }
    c->Expr = CompileExpr(e);
    return c;
}

}  // namespace engine

namespace engine {

namespace {

struct TCBfilename : TCExpr {
    TCExprPtr Directory;
    TCExprPtr File;
    TPlValue Eval(TPlExec &x) override
    {
        const TPlValue dir = Directory->Eval(x);
        const TPlValue file = File->Eval(x);
        auto lob = std::make_shared<TPlLob>();
        lob->Type = TPlLob::ltBfile;
        lob->Temporary = false;
        lob->Directory = dir.IsNull() ? QString() : PlToText(dir);
        lob->FileName = file.IsNull() ? QString() : PlToText(file);
        return PlLocatorValue(std::move(lob));
    }
};

// EMPTY_CLOB() and EMPTY_BLOB(): a LOB of no length, which is not NULL.
struct TCEmptyLob : TCExpr {
    TPlValue Eval(TPlExec &) override
    {
        TPlValue v;
        v.Kind = TPlValue::vkString;
        return v;
    }
};

}  // namespace

TCExprPtr TPlCompiler::CompileLobFunction(const QString &name, const TFunctionCallExpr *call)
{
    if (name == QLatin1String("BFILENAME") && call->Args.size() == 2) {
        auto c = std::make_unique<TCBfilename>();
        c->Directory = CompileExpr(call->Args[0].Value.get());
        c->File = CompileExpr(call->Args[1].Value.get());
        return c;
    }
    if ((name == QLatin1String("EMPTY_CLOB") || name == QLatin1String("EMPTY_BLOB")) && call->Args.empty()) {
        return std::make_unique<TCEmptyLob>();
    }
    return nullptr;
}

}  // namespace engine
