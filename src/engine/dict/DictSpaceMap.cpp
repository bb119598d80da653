// The space map over the pages of the database file (see DictSpaceMap.h).

#include "engine/dict/DictSpaceMap.h"

#include "engine/Engine.h"
#include "engine/session/DatabaseImpl.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/storage/StorageCatalog.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include <sqlite3.h>

namespace engine {

namespace {

int SmpBlockSize(sqlite3 *db)
{
    return SqlScalar(db, QStringLiteral("PRAGMA page_size")).toInt();
}

// ---------------------------------------------------------------------------------------------
// The space map

struct TSmpSegment {
    QString Owner, Name, Type, Tablespace;
    long long Blocks = 0;
    int Extents = 0;
    long long HeaderFile = 0, HeaderBlock = 0;
    long long ObjectId = 0;
};

struct TSmpExtent {
    int Segment = 0;
    int ExtentId = 0;
    long long FileId = 0, BlockId = 0, Blocks = 0;
};

struct TSmpFile {
    long long Id = 0;
    QString Name, Tablespace, Contents, AutoExtensible, Status;
    bool Temp = false;
    long long DeclaredBlocks = 0, Blocks = 0, Used = 0, MaxBytes = 0, IncrementBytes = 0;
};

struct TSmpMap {
    int BlockSize = 4096;
    std::vector<TSmpSegment> Segments;
    std::vector<TSmpExtent> Extents;
    std::vector<TSmpFile> Files;
};

struct TSmpCache {
    TSessionImpl *Session = nullptr;
    // what the map was built from: this connection's row changes, other connections' commits,
    // and the file's pages (a rollback gives back the pages its changes took)
    long long Changes = -1;
    long long DataVersion = -1;
    long long Pages = -1;
    long long FreePages = -1;
    std::shared_ptr<const TSmpMap> Map;
};

std::shared_ptr<const TSmpMap> SmpBuildMap(sqlite3 *db)
{
    auto map = std::make_shared<TSmpMap>();
    map->BlockSize = SmpBlockSize(db);
    const int bs = map->BlockSize;
    // the segment of each SQLite table and index
    QHash<QString, int> bySqliteName;
    {
        TSqlStmt q(db, QStringLiteral(
            "SELECT o.sqlite_name, o.owner, o.object_name, 'TABLE', coalesce(t.tablespace_name, CASE WHEN o.owner IN ('SYS', 'SYSTEM') "
            "THEN 'SYSTEM' END, u.default_tablespace, 'USERS'), o.obj_id FROM brv_objects o JOIN brv_tables t ON t.obj_id = o.obj_id "
            "LEFT JOIN brv_users u ON u.name = o.owner WHERE o.object_type = 'TABLE' AND o.temporary = 'N' AND o.sqlite_name IS NOT NULL "
            "UNION ALL SELECT x.sqlite_name, x.owner, x.index_name, 'INDEX', coalesce(x.tablespace_name, CASE WHEN x.owner IN ('SYS', "
            "'SYSTEM') THEN 'SYSTEM' END, u.default_tablespace, 'USERS'), x.obj_id FROM brv_dict_indexes x LEFT JOIN brv_users u ON u.name = x.owner "
            "WHERE x.temporary = 'N' AND x.sqlite_name IS NOT NULL"));
        while (q.Step()) {
            bySqliteName.insert(q.Text(0), int(map->Segments.size()));
            map->Segments.push_back({q.Text(1), q.Text(2), q.Text(3), q.Text(4)});
            map->Segments.back().ObjectId = q.Int(5);
        }
    }
    // A LOB column's segment and index: its values live in the row or in the shared LOB store (a
    // SYSTEM segment), so they own no blocks of their own.
    {
        TSqlStmt q(db, QStringLiteral(
            "SELECT o.owner, printf('%010d', o.obj_id) || 'C' || printf('%05d', c.column_id) || '$$', coalesce(ls.tablespace_name, "
            "t.tablespace_name, CASE WHEN o.owner IN ('SYS', 'SYSTEM') THEN 'SYSTEM' END, u.default_tablespace, 'USERS'), "
            "ls.segment_name FROM brv_objects o "
            "JOIN brv_tables t ON t.obj_id = o.obj_id JOIN brv_columns c ON c.obj_id = o.obj_id LEFT JOIN brv_users u ON u.name = o.owner "
            "LEFT JOIN brv_lob_storage ls ON ls.obj_id = o.obj_id AND ls.column_name = c.column_name "
            "WHERE o.object_type = 'TABLE' AND o.temporary = 'N' AND c.data_type IN ('CLOB', 'NCLOB', 'BLOB') ORDER BY o.obj_id, c.column_id"));
        while (q.Step()) {
            // a segment STORE AS named keeps its name
            const QString segment = q.IsNull(3) ? QStringLiteral("SYS_LOB") + q.Text(1) : q.Text(3);
            map->Segments.push_back({q.Text(0), segment, QStringLiteral("LOBSEGMENT"), q.Text(2)});
            map->Segments.push_back({q.Text(0), QStringLiteral("SYS_IL") + q.Text(1), QStringLiteral("LOBINDEX"), q.Text(2)});
        }
    }
    // the files of each tablespace
    std::map<QString, std::vector<int>> filesOf;
    {
        TSqlStmt q(db, QStringLiteral("SELECT f.file_id, f.file_name, f.tablespace_name, s.contents, f.autoextensible, f.status, "
                                      "f.temp, f.bytes, f.maxbytes, f.increment_bytes FROM brv_files f JOIN brv_tablespaces s "
                                      "ON s.tablespace_name = f.tablespace_name ORDER BY f.temp, f.file_id"));
        while (q.Step()) {
            TSmpFile f;
            f.Id = q.Int(0);
            f.Name = q.Text(1);
            f.Tablespace = q.Text(2);
            f.Contents = q.Text(3);
            f.AutoExtensible = q.Text(4);
            f.Status = q.Text(5);
            f.Temp = q.Text(6) == QLatin1String("Y");
            f.DeclaredBlocks = (q.Int(7) + bs - 1) / bs;
            f.Blocks = f.DeclaredBlocks;
            f.MaxBytes = q.Int(8);
            f.IncrementBytes = q.Int(9);
            if (!f.Temp) {
                filesOf[f.Tablespace].push_back(int(map->Files.size()));
            }
            map->Files.push_back(f);
        }
    }
    // every page with its owner, in page order
    std::vector<std::pair<long long, int>> pages;
    {
        QHash<QString, int> extra;
        const auto segmentOf = [&](const QString &name) {
            int seg = bySqliteName.value(name, -1);
            if (seg < 0) {
                seg = extra.value(name, -1);
            }
            if (seg < 0) {
                // SQLite's own and the catalogue's tables and indexes: SYS segments of SYSTEM; a
                // key's automatic index belongs to its table
                if (name.startsWith(QLatin1String("sqlite_autoindex_"))) {
                    const QString table = name.mid(17).section(QLatin1Char('_'), 0, -2);
                    seg = bySqliteName.value(table, -1);
                }
                if (seg < 0) {
                    seg = int(map->Segments.size());
                    const bool index = SqlScalar(db, QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'index' AND name = ?"),
                                                 {name}).isValid();
                    map->Segments.push_back({QStringLiteral("SYS"), name.toUpper(), index ? QStringLiteral("INDEX") : QStringLiteral("TABLE"),
                                             QStringLiteral("SYSTEM")});
                }
                extra.insert(name, seg);
            }
            return seg;
        };
        // dbstat walks one B-tree after the other: the name is looked up when it changes
        sqlite3_stmt *q = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name, pageno FROM dbstat('main')", -1, &q, nullptr) != SQLITE_OK) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(q);
            throw EEngineError(600, QStringLiteral("internal error code, arguments: [space map], [%1]").arg(message));
        }
        QByteArray last;
        int seg = -1;
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
            const char *name = reinterpret_cast<const char *>(sqlite3_column_text(q, 0));
            const int length = sqlite3_column_bytes(q, 0);
            if (seg < 0 || length != last.size() || std::memcmp(name, last.constData(), size_t(length)) != 0) {
                last = QByteArray(name, length);
                seg = segmentOf(QString::fromUtf8(last));
            }
            pages.emplace_back(sqlite3_column_int64(q, 1), seg);
        }
        sqlite3_finalize(q);
        if (rc != SQLITE_DONE) {
            throw EEngineError(600, QStringLiteral("internal error code, arguments: [space map], [%1]")
                                        .arg(QString::fromUtf8(sqlite3_errmsg(db))));
        }
    }
    std::sort(pages.begin(), pages.end());
    // Blocks of each tablespace in the order they are handed out: the declared part of each
    // file, then what each autoextensible file may grow by; past that the last file grows.
    struct TRange {
        int File;
        long long First, Last; // block ids
    };
    std::map<QString, std::vector<TRange>> rangesOf;
    for (auto &[ts, files] : filesOf) {
        std::vector<TRange> &ranges = rangesOf[ts];
        for (int fi : files) {
            const TSmpFile &f = map->Files[size_t(fi)];
            if (f.DeclaredBlocks > kFileHeaderBlocks) {
                ranges.push_back({fi, kFileHeaderBlocks + 1, f.DeclaredBlocks});
            }
        }
        for (int fi : files) {
            const TSmpFile &f = map->Files[size_t(fi)];
            const long long maxBlocks = f.MaxBytes / bs;
            if (f.AutoExtensible == QLatin1String("YES") && maxBlocks > std::max(f.DeclaredBlocks, kFileHeaderBlocks)) {
                ranges.push_back({fi, std::max(f.DeclaredBlocks, kFileHeaderBlocks) + 1, maxBlocks});
            }
        }
        if (!files.empty()) {
            ranges.push_back({files.back(), 0, -1}); // open-ended, starts after what the file holds
        }
    }
    struct TCursor {
        size_t Range = 0;
        long long Next = -1;
    };
    std::map<QString, TCursor> cursors;
    std::vector<int> lastExtentOf(map->Segments.size(), -1);
    std::vector<long long> lastPageOf(map->Segments.size(), -2);
    for (const auto &[page, seg] : pages) {
        TSmpSegment &segment = map->Segments[size_t(seg)];
        segment.Blocks += 1;
        auto it = rangesOf.find(segment.Tablespace);
        if (it == rangesOf.end() || it->second.empty()) {
            continue; // a tablespace without data files: counted, never placed
        }
        std::vector<TRange> &ranges = it->second;
        TCursor &c = cursors[segment.Tablespace];
        while (true) {
            TRange &r = ranges[c.Range];
            if (r.Last < 0) {
                if (c.Next < 0) {
                    c.Next = std::max(map->Files[size_t(r.File)].Blocks, kFileHeaderBlocks) + 1;
                }
                break;
            }
            if (c.Next < 0) {
                c.Next = r.First;
            }
            if (c.Next <= r.Last) {
                break;
            }
            ++c.Range;
            c.Next = -1;
        }
        const TRange &r = ranges[c.Range];
        TSmpFile &file = map->Files[size_t(r.File)];
        const long long block = c.Next++;
        file.Used += 1;
        file.Blocks = std::max(file.Blocks, block);
        const int last = lastExtentOf[size_t(seg)];
        if (last >= 0 && lastPageOf[size_t(seg)] == page - 1) {
            TSmpExtent &e = map->Extents[size_t(last)];
            if (e.FileId == file.Id && e.BlockId + e.Blocks == block) {
                e.Blocks += 1;
                lastPageOf[size_t(seg)] = page;
                continue;
            }
        }
        if (segment.Extents == 0) {
            segment.HeaderFile = file.Id;
            segment.HeaderBlock = block;
        }
        lastExtentOf[size_t(seg)] = int(map->Extents.size());
        lastPageOf[size_t(seg)] = page;
        map->Extents.push_back({seg, segment.Extents++, file.Id, block, 1});
    }
    return map;
}

std::shared_ptr<const TSmpMap> SmpCurrentMap(sqlite3 *db, TSmpCache &cache)
{
    const long long changes = sqlite3_total_changes64(db);
    const long long version = SqlScalar(db, QStringLiteral("PRAGMA data_version")).toLongLong();
    const long long pages = SqlScalar(db, QStringLiteral("PRAGMA page_count")).toLongLong();
    const long long freePages = SqlScalar(db, QStringLiteral("PRAGMA freelist_count")).toLongLong();
    if (!cache.Map || changes != cache.Changes || version != cache.DataVersion || pages != cache.Pages ||
        freePages != cache.FreePages) {
        cache.Map = SmpBuildMap(db);
        cache.Changes = sqlite3_total_changes64(db);
        cache.DataVersion = version;
        cache.Pages = pages;
        cache.FreePages = freePages;
    }
    return cache.Map;
}

// One table-valued function over the map: its columns and how a row is read.
enum class TSmpTable { stSegments, stExtents, stFiles, stFree };

struct TSmpVtab {
    sqlite3_vtab Base{};
    TSmpTable Table{};
    TSmpCache *Cache = nullptr;
    sqlite3 *Db = nullptr;
};

struct TSmpCursor {
    sqlite3_vtab_cursor Base{};
    std::shared_ptr<const TSmpMap> Map;
    std::vector<int> Rows; // indexes into the map's segments, extents or files
    size_t Row = 0;
};

struct TSmpModuleData {
    TSmpTable Table;
    TSmpCache *Cache;
};

const char *SmpSchema(TSmpTable t)
{
    switch (t) {
    case TSmpTable::stSegments:
        return "CREATE TABLE x(owner, segment_name, segment_type, tablespace_name, blocks, extents, header_file, header_block, obj_id)";
    case TSmpTable::stExtents:
        return "CREATE TABLE x(owner, segment_name, segment_type, tablespace_name, extent_id, file_id, block_id, blocks)";
    case TSmpTable::stFiles:
        return "CREATE TABLE x(file_id, file_name, tablespace_name, contents, temp, blocks, used_blocks, free_blocks, "
               "autoextensible, maxbytes, increment_bytes, status, block_size)";
    case TSmpTable::stFree:
        return "CREATE TABLE x(tablespace_name, file_id, block_id, blocks)";
    }
    return "";
}

// The column that holds the tablespace's name: a condition on it is applied while the rows are
// listed.
int SmpTablespaceColumn(TSmpTable t)
{
    return t == TSmpTable::stFiles ? 2 : t == TSmpTable::stFree ? 0 : 3;
}

long long SmpFreeBlocks(const TSmpFile &f)
{
    return std::max(0LL, f.Blocks - kFileHeaderBlocks - (f.Temp ? 0 : f.Used));
}

const QString &SmpRowTablespace(const TSmpMap &m, TSmpTable t, int i)
{
    switch (t) {
    case TSmpTable::stSegments:
        return m.Segments[size_t(i)].Tablespace;
    case TSmpTable::stExtents:
        return m.Segments[size_t(m.Extents[size_t(i)].Segment)].Tablespace;
    default:
        return m.Files[size_t(i)].Tablespace;
    }
}

void SmpRows(const TSmpMap &m, TSmpTable t, const QString *tablespace, std::vector<int> &rows)
{
    const size_t n = t == TSmpTable::stSegments ? m.Segments.size() : t == TSmpTable::stExtents ? m.Extents.size() : m.Files.size();
    rows.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        if (t == TSmpTable::stFree && (m.Files[i].Temp || SmpFreeBlocks(m.Files[i]) == 0)) {
            continue;
        }
        if (tablespace != nullptr && SmpRowTablespace(m, t, int(i)) != *tablespace) {
            continue;
        }
        rows.push_back(int(i));
    }
}

void SmpResultText(sqlite3_context *ctx, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void SmpResult(sqlite3_context *ctx, const TSmpMap &m, TSmpTable t, int row, int column)
{
    switch (t) {
    case TSmpTable::stSegments: {
        const TSmpSegment &s = m.Segments[size_t(row)];
        switch (column) {
        case 0: return SmpResultText(ctx, s.Owner);
        case 1: return SmpResultText(ctx, s.Name);
        case 2: return SmpResultText(ctx, s.Type);
        case 3: return SmpResultText(ctx, s.Tablespace);
        case 4: return sqlite3_result_int64(ctx, s.Blocks);
        case 5: return sqlite3_result_int64(ctx, s.Extents);
        case 6: return sqlite3_result_int64(ctx, s.HeaderFile);
        case 7: return sqlite3_result_int64(ctx, s.HeaderBlock);
        default: return s.ObjectId > 0 ? sqlite3_result_int64(ctx, s.ObjectId) : sqlite3_result_null(ctx);
        }
    }
    case TSmpTable::stExtents: {
        const TSmpExtent &e = m.Extents[size_t(row)];
        const TSmpSegment &s = m.Segments[size_t(e.Segment)];
        switch (column) {
        case 0: return SmpResultText(ctx, s.Owner);
        case 1: return SmpResultText(ctx, s.Name);
        case 2: return SmpResultText(ctx, s.Type);
        case 3: return SmpResultText(ctx, s.Tablespace);
        case 4: return sqlite3_result_int64(ctx, e.ExtentId);
        case 5: return sqlite3_result_int64(ctx, e.FileId);
        case 6: return sqlite3_result_int64(ctx, e.BlockId);
        default: return sqlite3_result_int64(ctx, e.Blocks);
        }
    }
    case TSmpTable::stFiles: {
        const TSmpFile &f = m.Files[size_t(row)];
        switch (column) {
        case 0: return sqlite3_result_int64(ctx, f.Id);
        case 1: return SmpResultText(ctx, f.Name);
        case 2: return SmpResultText(ctx, f.Tablespace);
        case 3: return SmpResultText(ctx, f.Contents);
        case 4: return SmpResultText(ctx, f.Temp ? QStringLiteral("Y") : QStringLiteral("N"));
        case 5: return sqlite3_result_int64(ctx, f.Blocks);
        case 6: return sqlite3_result_int64(ctx, f.Used);
        case 7: return sqlite3_result_int64(ctx, SmpFreeBlocks(f));
        case 8: return SmpResultText(ctx, f.AutoExtensible);
        case 9: return sqlite3_result_int64(ctx, f.MaxBytes);
        case 10: return sqlite3_result_int64(ctx, f.IncrementBytes);
        case 11: return SmpResultText(ctx, f.Status);
        default: return sqlite3_result_int64(ctx, m.BlockSize);
        }
    }
    case TSmpTable::stFree: {
        const TSmpFile &f = m.Files[size_t(row)];
        switch (column) {
        case 0: return SmpResultText(ctx, f.Tablespace);
        case 1: return sqlite3_result_int64(ctx, f.Id);
        case 2: return sqlite3_result_int64(ctx, kFileHeaderBlocks + f.Used + 1);
        default: return sqlite3_result_int64(ctx, SmpFreeBlocks(f));
        }
    }
    }
}

int SmpConnect(sqlite3 *db, void *aux, int, const char *const *, sqlite3_vtab **out, char **)
{
    const auto *data = static_cast<const TSmpModuleData *>(aux);
    const int rc = sqlite3_declare_vtab(db, SmpSchema(data->Table));
    if (rc != SQLITE_OK) {
        return rc;
    }
    auto *v = new TSmpVtab;
    v->Table = data->Table;
    v->Cache = data->Cache;
    v->Db = db;
    *out = &v->Base;
    return SQLITE_OK;
}

int SmpDisconnect(sqlite3_vtab *v)
{
    delete reinterpret_cast<TSmpVtab *>(v);
    return SQLITE_OK;
}

int SmpBestIndex(sqlite3_vtab *vtab, sqlite3_index_info *info)
{
    const int column = SmpTablespaceColumn(reinterpret_cast<TSmpVtab *>(vtab)->Table);
    info->estimatedCost = 1000000;
    info->estimatedRows = 100000;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto &c = info->aConstraint[i];
        if (c.usable && c.iColumn == column && c.op == SQLITE_INDEX_CONSTRAINT_EQ) {
            info->aConstraintUsage[i].argvIndex = 1;
            info->aConstraintUsage[i].omit = 1;
            info->idxNum = 1;
            info->estimatedCost = 1000;
            info->estimatedRows = 1000;
            break;
        }
    }
    return SQLITE_OK;
}

int SmpOpen(sqlite3_vtab *, sqlite3_vtab_cursor **out)
{
    auto *c = new TSmpCursor;
    *out = &c->Base;
    return SQLITE_OK;
}

int SmpClose(sqlite3_vtab_cursor *c)
{
    delete reinterpret_cast<TSmpCursor *>(c);
    return SQLITE_OK;
}

int SmpFilter(sqlite3_vtab_cursor *cur, int idxNum, const char *, int argc, sqlite3_value **argv)
{
    auto *c = reinterpret_cast<TSmpCursor *>(cur);
    auto *v = reinterpret_cast<TSmpVtab *>(cur->pVtab);
    try {
        c->Map = SmpCurrentMap(v->Db, *v->Cache);
        c->Rows.clear();
        c->Row = 0;
        if (idxNum == 1 && argc == 1) {
            if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
                return SQLITE_OK; // = NULL matches nothing
            }
            const QString tablespace = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])),
                                                         sqlite3_value_bytes(argv[0]));
            SmpRows(*c->Map, v->Table, &tablespace, c->Rows);
        } else {
            SmpRows(*c->Map, v->Table, nullptr, c->Rows);
        }
    } catch (const EEngineError &e) {
        sqlite3_free(v->Base.zErrMsg);
        v->Base.zErrMsg = sqlite3_mprintf("%s", e.Message().toUtf8().constData());
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

int SmpNext(sqlite3_vtab_cursor *cur)
{
    ++reinterpret_cast<TSmpCursor *>(cur)->Row;
    return SQLITE_OK;
}

int SmpEof(sqlite3_vtab_cursor *cur)
{
    auto *c = reinterpret_cast<TSmpCursor *>(cur);
    return c->Row >= c->Rows.size() ? 1 : 0;
}

int SmpColumn(sqlite3_vtab_cursor *cur, sqlite3_context *ctx, int i)
{
    auto *c = reinterpret_cast<TSmpCursor *>(cur);
    SmpResult(ctx, *c->Map, reinterpret_cast<TSmpVtab *>(cur->pVtab)->Table, c->Rows[c->Row], i);
    return SQLITE_OK;
}

int SmpRowid(sqlite3_vtab_cursor *cur, sqlite_int64 *rowid)
{
    *rowid = sqlite_int64(reinterpret_cast<TSmpCursor *>(cur)->Row);
    return SQLITE_OK;
}

sqlite3_module SmpModule()
{
    sqlite3_module m{};
    m.iVersion = 0;
    m.xCreate = nullptr; // eponymous only
    m.xConnect = SmpConnect;
    m.xBestIndex = SmpBestIndex;
    m.xDisconnect = SmpDisconnect;
    m.xDestroy = SmpDisconnect;
    m.xOpen = SmpOpen;
    m.xClose = SmpClose;
    m.xFilter = SmpFilter;
    m.xNext = SmpNext;
    m.xEof = SmpEof;
    m.xColumn = SmpColumn;
    m.xRowid = SmpRowid;
    return m;
}

const sqlite3_module kStgModule = SmpModule();

struct TSmpConnection {
    TSmpCache Cache;
    TSmpModuleData Data[4];
};

void SmpFreeConnection(void *p)
{
    delete static_cast<TSmpConnection *>(p);
}

void SmpFnUndoAuto(sqlite3_context *ctx, int, sqlite3_value **)
{
    auto *conn = static_cast<TSmpConnection *>(sqlite3_user_data(ctx));
    sqlite3_result_int(ctx, conn->Cache.Session != nullptr && AutomaticUndo(*conn->Cache.Session) ? 1 : 0);
}


} // namespace

bool AutomaticUndo(const TSessionImpl &s)
{
    return s.Db->Settings.ServerVersion.section(QLatin1Char('.'), 0, 0).toInt() >= 9;
}

long long SpaceMapLastUsedBlock(sqlite3 *db, long long fileId)
{
    const std::shared_ptr<const TSmpMap> map = SmpBuildMap(db);
    long long high = 0;
    for (const TSmpExtent &e : map->Extents) {
        if (e.FileId == fileId) {
            high = std::max(high, e.BlockId + e.Blocks - 1 - kFileHeaderBlocks);
        }
    }
    return high;
}

void RegisterSpaceMapFunctions(sqlite3 *db, TSessionImpl *session)
{
    auto *conn = new TSmpConnection;
    conn->Cache.Session = session;
    const char *names[] = {"brv_storage_segments", "brv_storage_extents", "brv_storage_files", "brv_storage_free"};
    const TSmpTable tables[] = {TSmpTable::stSegments, TSmpTable::stExtents, TSmpTable::stFiles, TSmpTable::stFree};
    // the connection data lives as long as brv_undo_auto, registered first
    sqlite3_create_function_v2(db, "brv_undo_auto", 0, SQLITE_UTF8, conn, SmpFnUndoAuto, nullptr, nullptr, SmpFreeConnection);
    for (int i = 0; i < 4; ++i) {
        conn->Data[i] = {tables[i], &conn->Cache};
        sqlite3_create_module_v2(db, names[i], &kStgModule, &conn->Data[i], nullptr);
    }
}


} // namespace engine
