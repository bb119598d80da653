// The virtual tables behind the V$ views and the views themselves.
//
// Each view is a SQLite view over an eponymous virtual table brv_dyn_<name>. The table is
// registered on every session connection with that session as its context; a query takes a
// snapshot of the live state when it starts (xFilter) and reads the copy, so it never holds a
// lock of another session while SQLite steps.

#include "engine/dyn/DynamicViews.h"

#include "engine/storage/Catalog.h"
#include "engine/session/DatabaseImpl.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/dyn/DynamicRows.h"

#include <QSet>

#include <sqlite3.h>

namespace engine
{

namespace
{

struct TDynAux {
    const TDynViewDef *Def = nullptr;
    TSessionImpl *Session = nullptr; // not owned: the session owning the connection
};

struct TDynVtab : sqlite3_vtab {
    TDynAux *Aux = nullptr;
};

struct TDynVtabCursor : sqlite3_vtab_cursor {
    std::vector<TDynRow> Rows;
    size_t Pos = 0;
    std::unique_ptr<TDynStream> Stream; // a view read a batch at a time
    sqlite3_int64 RowId = 1;
};

// Reports an error of a producer as the query's error.
int DynVtabError(sqlite3_vtab *vtab, const char *message)
{
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqlite3_mprintf("%s", message);
    return SQLITE_ERROR;
}

// The next batch of a stream into the cursor's rows.
int DynVtabRefill(TDynVtabCursor *c, const TDynViewDef &def)
{
    c->Rows.clear();
    c->Pos = 0;
    if (!c->Stream) {
        return SQLITE_OK;
    }
    try {
        TDynRows rows(def);
        if (!c->Stream->Fill(rows)) {
            c->Stream.reset();
        }
        c->Rows = rows.Take();
    } catch (const EEngineError &e) {
        c->Stream.reset();
        return DynVtabError(c->pVtab, e.Message().toUtf8().constData());
    } catch (const std::exception &e) {
        c->Stream.reset();
        return DynVtabError(c->pVtab, QByteArray("ORA-00600: internal error code, arguments: [dyn], [") + e.what() + "]");
    }
    return SQLITE_OK;
}

int DynVtabConnect(sqlite3 *db, void *aux, int, const char *const *, sqlite3_vtab **out,
                   char **error)
{
    auto *a = static_cast<TDynAux *>(aux);
    QStringList columns;
    for (const TCatColumn &c : a->Def->Columns()) {
        columns << SqlIdent(c.Name);
    }
    const QByteArray declaration =
        QStringLiteral("CREATE TABLE x(%1)").arg(columns.join(QStringLiteral(", "))).toUtf8();
    const int rc = sqlite3_declare_vtab(db, declaration.constData());
    if (rc != SQLITE_OK) {
        *error = sqlite3_mprintf("%s", sqlite3_errmsg(db));
        return rc;
    }
    sqlite3_vtab_config(db, SQLITE_VTAB_INNOCUOUS);
    auto *vtab = new TDynVtab();
    vtab->Aux = a;
    *out = vtab;
    return SQLITE_OK;
}

int DynVtabDisconnect(sqlite3_vtab *vtab)
{
    delete static_cast<TDynVtab *>(vtab);
    return SQLITE_OK;
}

int DynVtabBestIndex(sqlite3_vtab *, sqlite3_index_info *info)
{
    info->estimatedCost = 1000;
    info->estimatedRows = 100;
    return SQLITE_OK;
}

int DynVtabOpen(sqlite3_vtab *, sqlite3_vtab_cursor **out)
{
    *out = new TDynVtabCursor();
    return SQLITE_OK;
}

int DynVtabClose(sqlite3_vtab_cursor *cursor)
{
    delete static_cast<TDynVtabCursor *>(cursor);
    return SQLITE_OK;
}

int DynVtabFilter(sqlite3_vtab_cursor *cursor, int, const char *, int, sqlite3_value **)
{
    auto *c = static_cast<TDynVtabCursor *>(cursor);
    auto *vtab = static_cast<TDynVtab *>(cursor->pVtab);
    c->Rows.clear();
    c->Pos = 0;
    c->RowId = 1;
    c->Stream.reset();
    if (vtab->Aux->Session == nullptr) {
        return SQLITE_OK;
    }
    if (vtab->Aux->Def->Stream != nullptr) {
        try {
            const TDynContext context(*vtab->Aux->Session);
            c->Stream = vtab->Aux->Def->Stream(context);
        } catch (const EEngineError &e) {
            return DynVtabError(cursor->pVtab, e.Message().toUtf8().constData());
        }
        return DynVtabRefill(c, *vtab->Aux->Def);
    }
    try {
        TDynRows rows(*vtab->Aux->Def);
        const TDynContext context(*vtab->Aux->Session);
        vtab->Aux->Def->Produce(context, rows);
        c->Rows = rows.Take();
    } catch (const EEngineError &e) {
        sqlite3_free(vtab->zErrMsg);
        vtab->zErrMsg = sqlite3_mprintf("%s", e.Message().toUtf8().constData());
        return SQLITE_ERROR;
    } catch (const std::exception &e) {
        sqlite3_free(vtab->zErrMsg);
        vtab->zErrMsg =
            sqlite3_mprintf("ORA-00600: internal error code, arguments: [dyn], [%s]", e.what());
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

int DynVtabNext(sqlite3_vtab_cursor *cursor)
{
    auto *c = static_cast<TDynVtabCursor *>(cursor);
    ++c->Pos;
    ++c->RowId;
    if (c->Pos >= c->Rows.size() && c->Stream) {
        return DynVtabRefill(c, *static_cast<TDynVtab *>(cursor->pVtab)->Aux->Def);
    }
    return SQLITE_OK;
}

int DynVtabEof(sqlite3_vtab_cursor *cursor)
{
    const auto *c = static_cast<TDynVtabCursor *>(cursor);
    return c->Pos >= c->Rows.size() ? 1 : 0;
}

int DynVtabColumn(sqlite3_vtab_cursor *cursor, sqlite3_context *ctx, int column)
{
    const auto *c = static_cast<TDynVtabCursor *>(cursor);
    const TDynRow &row = c->Rows[c->Pos];
    if (column < int(row.size())) {
        row[size_t(column)].Result(ctx);
    } else {
        sqlite3_result_null(ctx);
    }
    return SQLITE_OK;
}

int DynVtabRowid(sqlite3_vtab_cursor *cursor, sqlite3_int64 *rowid)
{
    *rowid = static_cast<TDynVtabCursor *>(cursor)->RowId;
    return SQLITE_OK;
}

sqlite3_module MakeDynModule()
{
    sqlite3_module m{};
    m.iVersion = 0;
    m.xCreate = nullptr; // eponymous only: the table exists by its name alone
    m.xConnect = DynVtabConnect;
    m.xBestIndex = DynVtabBestIndex;
    m.xDisconnect = DynVtabDisconnect;
    m.xDestroy = DynVtabDisconnect;
    m.xOpen = DynVtabOpen;
    m.xClose = DynVtabClose;
    m.xFilter = DynVtabFilter;
    m.xNext = DynVtabNext;
    m.xEof = DynVtabEof;
    m.xColumn = DynVtabColumn;
    m.xRowid = DynVtabRowid;
    return m;
}

const sqlite3_module kDynModule = MakeDynModule();

void DynFreeAux(void *aux)
{
    delete static_cast<TDynAux *>(aux);
}

QString DynTableName(const TDynViewDef &def)
{
    return QStringLiteral("brv_dyn_") + QString::fromLatin1(def.Name).toLower();
}

} // namespace

void TDynValue::Result(sqlite3_context *ctx) const
{
    switch (FValue.index()) {
    case 1:
        sqlite3_result_int64(ctx, std::get<long long>(FValue));
        return;
    case 2:
        sqlite3_result_double(ctx, std::get<double>(FValue));
        return;
    case 3: {
        const QByteArray &text = std::get<TText>(FValue).Utf8;
        sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        return;
    }
    case 4: {
        const QByteArray &bytes = std::get<QByteArray>(FValue);
        sqlite3_result_blob(ctx, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    default:
        sqlite3_result_null(ctx);
        return;
    }
}

void RegisterDynamicTables(sqlite3 *db, TSessionImpl *session)
{
    const std::vector<TDynViewDef> &defs = DynViewDefs();
    // every connection registers the same names: made once for the process
    static const std::vector<QByteArray> names = [&defs] {
        std::vector<QByteArray> list;
        list.reserve(defs.size());
        for (const TDynViewDef &def : defs) {
            list.push_back(DynTableName(def).toUtf8());
        }
        return list;
    }();
    for (size_t i = 0; i < defs.size(); ++i) {
        auto *aux = new TDynAux{&defs[i], session};
        sqlite3_create_module_v2(db, names[i].constData(), &kDynModule, aux, DynFreeAux);
    }
}

namespace {

bool HasSysView(sqlite3 *db, const QString &name)
{
    return SqlScalar(db, QStringLiteral("SELECT 1 FROM brv_objects WHERE owner = 'SYS' AND object_name = ? AND object_type = 'VIEW'"),
                     {name})
        .isValid();
}

// The V_$ view and V$ synonym of a definition (or its public view and synonym), SELECT to PUBLIC.
void CreateDynamicView(TCatalog &cat, const TDynViewDef &def)
{
    const QString sys = QStringLiteral("SYS");
    const QString pub = QStringLiteral("PUBLIC");
    const QString name = QString::fromLatin1(def.Name);
    const QString table = DynTableName(def);
    QStringList columns;
    for (const TCatColumn &c : def.Columns()) {
        columns << SqlIdent(c.Name);
    }
    const QString list = columns.join(QLatin1Char(','));

    if (def.PublicView != nullptr) {
        const QString view = QString::fromLatin1(def.PublicView);
        const long long id = cat.CreateView(
            sys, view, QStringLiteral("select %1 from %2").arg(list, table),
            QStringLiteral("SELECT %1 FROM %2").arg(list, table));
        cat.SetViewColumns(id, def.Columns());
        // a DBA_ view is for SELECT ANY DICTIONARY, as the other DBA_ views; so is one of SYS's own
        // tables (REGISTRY$HISTORY, DBMS_ALERT_INFO), which is read as SYS.name and has no public
        // synonym
        const bool sysTable =
            (view.contains(QLatin1Char('$')) && !view.startsWith(QLatin1String("V$"))) ||
            view == QLatin1String("DBMS_ALERT_INFO");
        if (!view.startsWith(QLatin1String("DBA_")) && !sysTable) {
            cat.GrantObjectPrivilege(pub, id, QStringLiteral("SELECT"), sys);
        }
        if (!sysTable) {
            cat.CreateSynonym(pub, view, sys, view);
        }
        return;
    }
    const QString local = QStringLiteral("V_$") + name;
    const long long id = cat.CreateView(
        sys, local, QStringLiteral("select %1 from v$%2").arg(list, name.toLower()),
        QStringLiteral("SELECT %1 FROM %2").arg(list, table));
    cat.SetViewColumns(id, def.Columns());
    cat.CreateSynonym(pub, QStringLiteral("V$") + name, sys, local);

    const QString globalName = QStringLiteral("GV_$") + name;
    if (!def.Global || HasSysView(cat.Db(), globalName)) {
        return;
    }
    std::vector<TCatColumn> global = def.Columns();
    // a view that names its instance already (V$ENQUEUE_STAT) has the same columns in both forms
    const bool hasInstance = !global.empty() && global.front().Name == QLatin1String("INST_ID");
    if (!hasInstance) {
        TCatColumn inst;
        inst.Name = QStringLiteral("INST_ID");
        inst.Type = TOraType::Number();
        global.insert(global.begin(), inst);
    }
    const QString globalText = hasInstance
        ? QStringLiteral("select %1 from gv$%2").arg(list, name.toLower())
        : QStringLiteral("select \"INST_ID\",%1 from gv$%2").arg(list, name.toLower());
    const QString globalSql = hasInstance ? QStringLiteral("SELECT %1 FROM %2").arg(list, table)
                                          : QStringLiteral("SELECT 1 AS \"INST_ID\", %1 FROM %2").arg(list, table);
    const long long gid = cat.CreateView(sys, globalName, globalText, globalSql);
    cat.SetViewColumns(gid, global);
    cat.CreateSynonym(pub, QStringLiteral("GV$") + name, sys, globalName);
}

} // namespace

void BuildDynamicViews(TCatalog &cat)
{
    RegisterDynamicTables(cat.Db(), nullptr);
    for (const TDynViewDef &def : DynViewDefs()) {
        CreateDynamicView(cat, def);
    }
    BuildMoreDictionaryViews(cat);
}

void AddMissingDynamicViews(sqlite3 *db)
{
    // the views SYS has, read at once (a look-up per view would prepare a statement each)
    QSet<QString> present;
    TSqlStmt views(db, QStringLiteral("SELECT object_name FROM brv_objects WHERE owner = 'SYS' AND object_type = 'VIEW'"));
    while (views.Step()) {
        present.insert(views.Text(0));
    }
    std::vector<const TDynViewDef *> missing;
    const std::vector<TDynViewDef> &defs = DynViewDefs();
    for (const TDynViewDef &def : defs) {
        const QString view = def.PublicView != nullptr ? QString::fromLatin1(def.PublicView)
                                                        : QStringLiteral("V_$") + QString::fromLatin1(def.Name);
        if (!present.contains(view)) {
            missing.push_back(&def);
        }
    }
    const bool moreMissing = !present.contains(QStringLiteral("ROLE_SYS_PRIVS"));
    const bool roleRoleMissing = !moreMissing && !present.contains(QStringLiteral("ROLE_ROLE_PRIVS"));
    if (missing.empty() && !moreMissing && !roleRoleMissing) {
        return;
    }
    // Files made before a view existed get it as a new file has it.
    RegisterDynamicTables(db, nullptr);
    SqlExec(db, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        TCatalog cat(db);
        for (const TDynViewDef *def : missing) {
            CreateDynamicView(cat, *def);
        }
        if (moreMissing) {
            BuildMoreDictionaryViews(cat);
        } else if (roleRoleMissing) {
            BuildRoleRolePrivsView(cat);
        }
        SqlExec(db, QStringLiteral("COMMIT"));
    } catch (...) {
        SqlExec(db, QStringLiteral("ROLLBACK"));
        throw;
    }
}

} // namespace engine
