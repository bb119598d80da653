// Dictionary views on a large schema: 10,000 tables of 10 columns each (with a primary key).
// Times, fetching every row, the table list of the schema, the columns of one table, the
// constraints of one table and the object list filtered by type: through the engine (the whole
// statement path), the dictionary view read by SQLite alone, and the same data read straight
// from the shadow catalogue. Goals: each engine query < 50 ms and within 3x of the direct read.
// The engine keeps a query it has prepared for the next run of the same text (until the
// catalogue changes), so its first run is shown apart from the best of the runs. The raw sides
// keep their statements the same way: each is prepared once before its runs (not timed), and a
// run binds, steps and fetches every row.
// `bench_dictionary kinds` adds 10,000 objects of the kinds without tables (2,000 each of
// libraries, Java classes, index types, dimensions and outlines, with their rows in the
// catalogue tables their views read) and times their lists as well.

#include "engine/storage/Catalog.h"
#include "engine/Engine.h"
#include "engine/session/SessionImpl.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

using namespace engine;

namespace {

constexpr int kTables = 10000;
constexpr int kColumns = 10;
constexpr int kRuns = 5;

long long FetchAll(TSession &session, const QString &sql, const QVariantList &binds)
{
    auto stmt = session.Prepare(sql);
    for (int i = 0; i < binds.size(); ++i) {
        stmt->Bind(i + 1, binds[i]);
    }
    stmt->Execute();
    long long rows = 0;
    while (stmt->Next()) {
        stmt->Row();
        ++rows;
    }
    return rows;
}

sqlite3_stmt *PrepareRaw(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    return stmt;
}

long long FetchRaw(sqlite3_stmt *stmt, const QStringList &binds)
{
    sqlite3_reset(stmt);
    for (int i = 0; i < binds.size(); ++i) {
        const QByteArray utf8 = binds[i].toUtf8();
        sqlite3_bind_text(stmt, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    // Every value is handed over as the engine hands it to its callers (a QVariant per cell), so
    // both sides fetch the same rows into the same form.
    long long rows = 0;
    const int columns = sqlite3_column_count(stmt);
    QVariantList row;
    row.reserve(columns);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        row.clear();
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                row << QVariant(qlonglong(sqlite3_column_int64(stmt, c)));
                break;
            case SQLITE_FLOAT:
                row << QVariant(sqlite3_column_double(stmt, c));
                break;
            case SQLITE_TEXT:
                row << QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                                                  sqlite3_column_bytes(stmt, c)));
                break;
            case SQLITE_BLOB:
                row << QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, c)),
                                           sqlite3_column_bytes(stmt, c)));
                break;
            default:
                row << QVariant();
            }
        }
        ++rows;
    }
    sqlite3_reset(stmt);
    return rows;
}

template <typename F>
double BestMs(F &&f, long long *rows, double *first = nullptr)
{
    double best = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        *rows = f();
        const double ms = t.nsecsElapsed() / 1e6;
        if (i == 0 && first != nullptr) {
            *first = ms;
        }
        best = std::min(best, ms);
    }
    return best;
}

} // namespace

// 2,000 objects of each kind, written through the catalogue as the DDL writes them: one
// operator and one implementation type serve every index type; each dimension has two levels
// over one of the tables and a hierarchy; each Java class has its source.
void BuildOtherKinds(sqlite3 *conn, TCatalog &cat)
{
    constexpr int kEach = 2000;
    const auto exec = [conn](const QString &sql, const QVariantList &binds) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(conn, sql.toUtf8().constData(), -1, &stmt, nullptr);
        for (int i = 0; i < binds.size(); ++i) {
            if (binds[i].typeId() == QMetaType::LongLong || binds[i].typeId() == QMetaType::Int) {
                sqlite3_bind_int64(stmt, i + 1, binds[i].toLongLong());
            } else {
                const QByteArray utf8 = binds[i].toString().toUtf8();
                sqlite3_bind_text(stmt, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            }
        }
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(conn));
            std::exit(1);
        }
        sqlite3_finalize(stmt);
    };
    const QString demo = QStringLiteral("DEMO");
    const long long op = cat.AddObject(demo, QStringLiteral("BENCH_OP"), QStringLiteral("OPERATOR"), {});
    exec(QStringLiteral("INSERT INTO brv_opbindings(obj_id, binding_no, function_name, return_type) VALUES(?, 1, 'F', 'NUMBER')"), {op});
    cat.AddObject(demo, QStringLiteral("BENCH_IMPL"), QStringLiteral("TYPE"), {});
    for (int i = 0; i < kEach; ++i) {
        const QString n = QString::number(i).rightJustified(5, QLatin1Char('0'));
        const long long lib = cat.AddObject(demo, QStringLiteral("BENCH_LIB") + n, QStringLiteral("LIBRARY"), {});
        exec(QStringLiteral("INSERT INTO brv_libraries(obj_id, file_spec) VALUES(?, ?)"), {lib, QStringLiteral("/lib/l%1.so").arg(n)});
        const long long src = cat.AddObject(demo, QStringLiteral("BenchSrc") + n, QStringLiteral("JAVA SOURCE"), {});
        exec(QStringLiteral("INSERT INTO brv_java(obj_id, kind, long_name, text) VALUES(?, 'SOURCE', ?, ?)"),
             {src, QStringLiteral("BenchSrc") + n, QStringLiteral("public class BenchC%1 { }").arg(n)});
        const long long cls = cat.AddObject(demo, QStringLiteral("bench/BenchC") + n, QStringLiteral("JAVA CLASS"), {});
        exec(QStringLiteral("INSERT INTO brv_java(obj_id, kind, long_name, source_obj_id) VALUES(?, 'CLASS', ?, ?)"),
             {cls, QStringLiteral("bench/BenchC") + n, src});
        const long long it = cat.AddObject(demo, QStringLiteral("BENCH_IT") + n, QStringLiteral("INDEXTYPE"), {});
        exec(QStringLiteral("INSERT INTO brv_indextypes(obj_id, impl_schema, impl_name) VALUES(?, 'DEMO', 'BENCH_IMPL')"), {it});
        exec(QStringLiteral("INSERT INTO brv_indextype_ops(obj_id, position, op_schema, op_name, binding_no) VALUES(?, 1, 'DEMO', "
                            "'BENCH_OP', 1)"),
             {it});
        const long long dim = cat.AddObject(demo, QStringLiteral("BENCH_DIM") + n, QStringLiteral("DIMENSION"), {});
        const QString table = QStringLiteral("BENCH_T%1").arg(i, 5, 10, QLatin1Char('0'));
        exec(QStringLiteral("INSERT INTO brv_dimensions(obj_id) VALUES(?)"), {dim});
        for (const char *level : {"L1", "L2"}) {
            exec(QStringLiteral("INSERT INTO brv_dim_levels(obj_id, level_name, position, detail_owner, detail_name) VALUES(?, ?, 1, 'DEMO', ?)"),
                 {dim, QString::fromLatin1(level), table});
            exec(QStringLiteral("INSERT INTO brv_dim_level_keys(obj_id, level_name, key_position, column_name) VALUES(?, ?, 1, 'ID')"),
                 {dim, QString::fromLatin1(level)});
        }
        exec(QStringLiteral("INSERT INTO brv_dim_hierarchies(obj_id, hierarchy_name, position) VALUES(?, 'H', 1)"), {dim});
        exec(QStringLiteral("INSERT INTO brv_dim_child_of(obj_id, hierarchy_name, position, child_level, parent_level) VALUES(?, 'H', 1, "
                            "'L1', 'L2')"),
             {dim});
        exec(QStringLiteral("INSERT INTO brv_outlines(name, owner, category, timestamp, version, sql_text, signature) VALUES(?, 'DEMO', "
                            "'DEFAULT', '2026-01-01 00:00:00', '19.0.0.0.0', ?, ?)"),
             {QStringLiteral("BENCH_OL") + n, QStringLiteral("select * from %1").arg(table), n});
        exec(QStringLiteral("INSERT INTO brv_outline_hints(name, hint_no, node, stage, join_pos, hint) VALUES(?, 1, 1, 1, 0, ?)"),
             {QStringLiteral("BENCH_OL") + n, QStringLiteral("FULL(@\"SEL$1\" \"%1\"@\"SEL$1\")").arg(table)});
    }
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool otherKinds = argc > 1 && QByteArray(argv[1]) == "kinds";
    auto db = TDatabase::OpenMemory();
    auto demo = TSession::Logon(db, QStringLiteral("demo"), QStringLiteral("demo"));

    QElapsedTimer build;
    build.start();
    // One transaction for the whole schema, through the catalogue the DDL statements use.
    sqlite3 *conn = demo->Impl()->Conn;
    sqlite3_exec(conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    TCatalog cat(conn);
    for (int t = 0; t < kTables; ++t) {
        std::vector<TCatColumn> cols;
        TCatColumn id;
        id.Name = QStringLiteral("ID");
        id.Type = TOraType::Number(10, 0);
        id.Nullable = false;
        cols.push_back(id);
        for (int c = 1; c < kColumns; ++c) {
            TCatColumn col;
            col.Name = QStringLiteral("C%1").arg(c);
            col.Type = TOraType::Varchar2(10 + c);
            cols.push_back(col);
        }
        TCatConstraint pk;
        pk.Type = QStringLiteral("P");
        pk.Columns = QStringList{QStringLiteral("ID")};
        cat.CreateTable(QStringLiteral("DEMO"), QStringLiteral("BENCH_T%1").arg(t, 5, 10, QLatin1Char('0')), cols, {pk});
    }
    if (otherKinds) {
        BuildOtherKinds(conn, cat);
    }
    sqlite3_exec(conn, "COMMIT", nullptr, nullptr, nullptr);
    std::printf("schema: %d tables x %d columns%s built in %.1f s\n", kTables, kColumns,
                otherKinds ? " and 10,000 libraries, Java classes, index types, dimensions and outlines" : "",
                build.elapsed() / 1000.0);

    const QString owner = QStringLiteral("DEMO");
    const QString table = QStringLiteral("BENCH_T05000");
    struct TCase {
        const char *Name;
        QString View;    // through the engine: parse, name resolution, translation, fetch
        const char *Raw; // the same view read by SQLite alone
        const char *Direct;
        QStringList Binds;
    };
    std::vector<TCase> cases = {
        {"table list of the schema", QStringLiteral("select table_name, tablespace_name from all_tables where owner = :1 order by table_name"),
         "SELECT \"TABLE_NAME\", \"TABLESPACE_NAME\" FROM \"SYS$ALL_TABLES\" WHERE \"OWNER\" = ?1 ORDER BY 1",
         "SELECT o.object_name, t.tablespace_name FROM brv_objects o JOIN brv_tables t ON t.obj_id = o.obj_id "
         "WHERE o.owner = ?1 AND o.object_type = 'TABLE' ORDER BY o.object_name",
         {owner}},
        {"columns of one table", QStringLiteral("select column_name, data_type, data_length, data_precision, data_scale, nullable, data_default "
                                                "from all_tab_columns where owner = :1 and table_name = :2 order by column_id"),
         "SELECT \"COLUMN_NAME\", \"DATA_TYPE\", \"DATA_LENGTH\", \"DATA_PRECISION\", \"DATA_SCALE\", \"NULLABLE\", \"DATA_DEFAULT\" "
         "FROM \"SYS$ALL_TAB_COLUMNS\" WHERE \"OWNER\" = ?1 AND \"TABLE_NAME\" = ?2 ORDER BY \"COLUMN_ID\"",
         "SELECT c.column_name, c.data_type, c.data_length, c.data_precision, c.data_scale, c.nullable, c.data_default "
         "FROM brv_objects o JOIN brv_columns c ON c.obj_id = o.obj_id WHERE o.owner = ?1 AND o.object_name = ?2 "
         "ORDER BY c.column_id",
         {owner, table}},
        {"constraints of one table", QStringLiteral("select constraint_name, constraint_type, search_condition, r_owner, r_constraint_name, status "
                                                    "from all_constraints where owner = :1 and table_name = :2"),
         "SELECT \"CONSTRAINT_NAME\", \"CONSTRAINT_TYPE\", \"SEARCH_CONDITION\", \"R_OWNER\", \"R_CONSTRAINT_NAME\", \"STATUS\" "
         "FROM \"SYS$ALL_CONSTRAINTS\" WHERE \"OWNER\" = ?1 AND \"TABLE_NAME\" = ?2",
         "SELECT k.constraint_name, k.constraint_type, k.search_condition, r.owner, r.constraint_name, k.status "
         "FROM brv_objects t JOIN brv_constraints k ON k.obj_id = t.obj_id LEFT JOIN brv_constraints r ON r.con_id = k.r_con_id "
         "WHERE t.owner = ?1 AND t.object_name = ?2",
         {owner, table}},
        {"object list by type", QStringLiteral("select table_name, table_type from all_catalog where owner = :1 and table_type = 'TABLE' order by table_name"),
         "SELECT \"TABLE_NAME\", \"TABLE_TYPE\" FROM \"SYS$ALL_CATALOG\" WHERE \"OWNER\" = ?1 AND \"TABLE_TYPE\" = 'TABLE' ORDER BY 1",
         "SELECT object_name, object_type FROM brv_objects WHERE owner = ?1 AND object_type = 'TABLE' ORDER BY object_name",
         {owner}},
    };
    if (otherKinds) {
        // the lists of the browsers of the new kinds, and one object's details
        const std::vector<TCase> kinds = {
            {"library list", QStringLiteral("select library_name, file_spec, status from all_libraries where owner = :1 order by 1"),
             "SELECT \"LIBRARY_NAME\", \"FILE_SPEC\", \"STATUS\" FROM \"SYS$ALL_LIBRARIES\" WHERE \"OWNER\" = ?1 ORDER BY 1",
             "SELECT o.object_name, l.file_spec, o.status FROM brv_objects o JOIN brv_libraries l ON l.obj_id = o.obj_id "
             "WHERE o.owner = ?1 AND o.object_type = 'LIBRARY' ORDER BY 1",
             {owner}},
            {"java class list", QStringLiteral("select object_name, status from all_objects where owner = :1 and object_type = 'JAVA CLASS' "
                                               "order by 1"),
             "SELECT \"OBJECT_NAME\", \"STATUS\" FROM \"SYS$ALL_OBJECTS\" WHERE \"OWNER\" = ?1 AND \"OBJECT_TYPE\" = 'JAVA CLASS' "
             "ORDER BY 1",
             "SELECT object_name, status FROM brv_objects WHERE owner = ?1 AND object_type = 'JAVA CLASS' ORDER BY 1",
             {owner}},
            {"index type list", QStringLiteral("select indextype_name, implementation_name, number_of_operators from all_indextypes "
                                               "where owner = :1 order by 1"),
             "SELECT \"INDEXTYPE_NAME\", \"IMPLEMENTATION_NAME\", \"NUMBER_OF_OPERATORS\" FROM \"SYS$ALL_INDEXTYPES\" "
             "WHERE \"OWNER\" = ?1 ORDER BY 1",
             "SELECT o.object_name, it.impl_name, (SELECT count(*) FROM brv_indextype_ops p WHERE p.obj_id = o.obj_id) FROM brv_objects o "
             "JOIN brv_indextypes it ON it.obj_id = o.obj_id WHERE o.owner = ?1 AND o.object_type = 'INDEXTYPE' ORDER BY 1",
             {owner}},
            {"dimension list", QStringLiteral("select dimension_name, compile_state from all_dimensions where owner = :1 order by 1"),
             "SELECT \"DIMENSION_NAME\", \"COMPILE_STATE\" FROM \"SYS$ALL_DIMENSIONS\" WHERE \"OWNER\" = ?1 ORDER BY 1",
             "SELECT o.object_name, d.compile_state FROM brv_objects o JOIN brv_dimensions d ON d.obj_id = o.obj_id "
             "WHERE o.owner = ?1 AND o.object_type = 'DIMENSION' ORDER BY 1",
             {owner}},
            {"levels of one dimension", QStringLiteral("select level_name, detailobj_name from all_dim_levels where owner = :1 and "
                                                       "dimension_name = :2 order by 1"),
             "SELECT \"LEVEL_NAME\", \"DETAILOBJ_NAME\" FROM \"SYS$ALL_DIM_LEVELS\" WHERE \"OWNER\" = ?1 AND \"DIMENSION_NAME\" = ?2 "
             "ORDER BY 1",
             "SELECT l.level_name, l.detail_name FROM brv_objects o JOIN brv_dim_levels l ON l.obj_id = o.obj_id WHERE o.owner = ?1 "
             "AND o.object_name = ?2 AND o.object_type = 'DIMENSION' ORDER BY 1",
             {owner, QStringLiteral("BENCH_DIM01000")}},
            {"outline list", QStringLiteral("select name, category from all_outlines where owner = :1 order by category, name"),
             "SELECT \"NAME\", \"CATEGORY\" FROM \"SYS$ALL_OUTLINES\" WHERE \"OWNER\" = ?1 ORDER BY 2, 1",
             "SELECT name, category FROM brv_outlines WHERE owner = ?1 ORDER BY 2, 1", {owner}},
        };
        cases.insert(cases.end(), kinds.begin(), kinds.end());
    }
    std::printf("%-26s %6s %10s %10s %10s %10s %7s %7s\n", "query", "rows", "first ms", "engine ms", "view ms", "direct ms",
                "engine", "view");
    bool ok = true;
    for (const TCase &c : cases) {
        QVariantList binds;
        for (const QString &b : c.Binds) {
            binds << b;
        }
        long long engineRows = 0;
        long long viewRows = 0;
        long long directRows = 0;
        double firstMs = 0;
        const double engineMs = BestMs([&] { return FetchAll(*demo, c.View, binds); }, &engineRows, &firstMs);
        sqlite3_stmt *viewStmt = PrepareRaw(conn, c.Raw);
        sqlite3_stmt *directStmt = PrepareRaw(conn, c.Direct);
        const double view = BestMs([&] { return FetchRaw(viewStmt, c.Binds); }, &viewRows);
        const double direct = BestMs([&] { return FetchRaw(directStmt, c.Binds); }, &directRows);
        sqlite3_finalize(viewStmt);
        sqlite3_finalize(directStmt);
        const double engineRatio = engineMs / std::max(direct, 0.001);
        const double viewRatio = view / std::max(direct, 0.001);
        std::printf("%-26s %6lld %10.2f %10.2f %10.2f %10.2f %6.2fx %6.2fx%s\n", c.Name, engineRows, firstMs, engineMs, view,
                    direct, engineRatio, viewRatio,
                    engineRows != directRows || viewRows != directRows ? "  (row counts differ)" : "");
        ok = ok && firstMs < 50.0 && engineMs < 50.0 && engineRatio <= 3.0;
    }
    std::printf("goals (engine < 50 ms, engine within 3x of the direct read): %s\n", ok ? "met" : "NOT met");
    return 0;
}
