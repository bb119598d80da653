// SQL/JSON on SQLite's own JSON functions: IS [NOT] JSON, JSON_VALUE, JSON_QUERY and JSON_EXISTS
// in their plain forms (document and path), with Oracle's defaults: NULL ON ERROR for
// JSON_VALUE and JSON_QUERY, FALSE ON ERROR for JSON_EXISTS. A document is JSON when SQLite
// reads it as JSON and it is an object or an array (a lone scalar is not, as in Oracle 19c).
// Path expressions are SQLite's ($.a.b, $.a[0], $."a b"), which Oracle's simple paths are.

#include "engine/functions/SqlFunctionHelpers.h"

namespace engine::fn {

namespace {

// Runs one SELECT of SQLite's JSON functions over the arguments on the function's own
// connection; the first column of its row, as a new value (NULL when there is no row).
struct TJsonResult {
    int Type = SQLITE_NULL;
    QByteArray Text;
    bool Failed = false; // SQLite refused the path
};

TJsonResult JsonQuery(sqlite3_context *c, const char *sql, sqlite3_value *doc, sqlite3_value *path)
{
    TJsonResult r;
    sqlite3 *db = sqlite3_context_db_handle(c);
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        r.Failed = true;
        return r;
    }
    sqlite3_bind_value(stmt, 1, doc);
    if (path) {
        sqlite3_bind_value(stmt, 2, path);
    }
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        r.Type = sqlite3_column_type(stmt, 0);
        if (r.Type != SQLITE_NULL) {
            r.Text = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), sqlite3_column_bytes(stmt, 0));
        }
    } else if (rc != SQLITE_DONE) {
        r.Failed = true;
    }
    sqlite3_finalize(stmt);
    return r;
}

// The path must start with $; otherwise Oracle refuses the statement.
void CheckPath(sqlite3_value *path)
{
    if (!Utf8(path).trimmed().startsWith('$')) {
        ThrowOra(40442);
    }
}

void JsIsJson(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const TJsonResult r =
        JsonQuery(c, "SELECT json_valid(?1) AND json_type(?1) IN ('object', 'array')", argv[0], nullptr);
    sqlite3_result_int(c, !r.Failed && r.Text == "1" ? 1 : 0);
}

void JsIsNotJson(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const TJsonResult r =
        JsonQuery(c, "SELECT json_valid(?1) AND json_type(?1) IN ('object', 'array')", argv[0], nullptr);
    Q_UNUSED(argc);
    sqlite3_result_int(c, !r.Failed && r.Text == "1" ? 0 : 1);
}

// JSON_VALUE(doc, path): the scalar at path as text; NULL for an object, an array, JSON null,
// a missing path or a document that is not JSON.
void JsValue(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_null(c);
        return;
    }
    CheckPath(argv[1]);
    const TJsonResult r = JsonQuery(c,
                                    "SELECT CASE WHEN json_type(?1, ?2) IN ('true', 'false') THEN json_type(?1, ?2) "
                                    "WHEN json_type(?1, ?2) IN ('integer', 'real', 'text') THEN CAST(json_extract(?1, ?2) AS TEXT) "
                                    "END WHERE json_valid(?1)",
                                    argv[0], argv[1]);
    if (r.Failed || r.Type == SQLITE_NULL) {
        sqlite3_result_null(c);
        return;
    }
    ResultUtf8(c, r.Text);
}

// JSON_QUERY(doc, path): the object or array at path as JSON text; NULL for a scalar, a missing
// path or a document that is not JSON.
void JsQuery(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_null(c);
        return;
    }
    CheckPath(argv[1]);
    const TJsonResult r = JsonQuery(c,
                                    "SELECT json_extract(?1, ?2) WHERE json_valid(?1) AND "
                                    "json_type(?1, ?2) IN ('object', 'array')",
                                    argv[0], argv[1]);
    if (r.Failed || r.Type == SQLITE_NULL) {
        sqlite3_result_null(c);
        return;
    }
    ResultUtf8(c, r.Text);
}

// JSON_EXISTS(doc, path): whether path selects something (JSON null counts); FALSE for a
// document that is not JSON.
void JsExists(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_int(c, 0);
        return;
    }
    CheckPath(argv[1]);
    const TJsonResult r =
        JsonQuery(c, "SELECT json_type(?1, ?2) IS NOT NULL WHERE json_valid(?1)", argv[0], argv[1]);
    sqlite3_result_int(c, !r.Failed && r.Text == "1" ? 1 : 0);
}

const TFnDef kJsonFunctions[] = {
    {"ora_is_json", 1, true, Guarded<JsIsJson>},       {"ora_is_not_json", 1, true, Guarded<JsIsNotJson>},
    {"ora_json_value", 2, true, Guarded<JsValue>},     {"ora_json_query", 2, true, Guarded<JsQuery>},
    {"ora_json_exists", 2, true, Guarded<JsExists>},
};

} // namespace

bool RegisterJsonFunctions(sqlite3 *db, TSqlFunctionContext *context, QString *error)
{
    return RegisterTable(db, context, kJsonFunctions, int(std::size(kJsonFunctions)), error);
}

} // namespace engine::fn
