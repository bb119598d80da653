// ALTER TABLE: columns added, modified, renamed and dropped, constraints added, enabled,
// disabled, renamed and dropped, and the physical and partition clauses.

#include "engine/ddl/AdminStatements.h"
#include "engine/ddl/DdlStorage.h"
#include "engine/translate/Operators.h"
#include "engine/storage/LobStore.h"
#include "engine/plsql/Directories.h"

#include "engine/storage/Catalog.h"
#include "engine/translate/ColumnPrivileges.h"
#include "engine/session/DatabaseImpl.h"
#include "engine/ddl/Partitions.h"
#include "engine/storage/PartitionCatalog.h"
#include "engine/storage/Password.h"
#include "engine/storage/CatalogGeneration.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/translate/Translator.h"
#include "engine/plsql/PlsqlTriggers.h"

#include <QDateTime>
#include <functional>
#include <algorithm>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <sqlite3.h>
#include "engine/ddl/DdlRunner.h"
#include "engine/translate/Views.h"

namespace engine {

namespace {

// NULLABLE of the table's columns after a constraint changed: 'N' where an enabled NOT NULL
// constraint or an enabled primary key holds the column, whatever other constraint changed.
void AlterRefreshNullable(sqlite3 *db, const QString &id)
{
    SqlExec(db, QStringLiteral("UPDATE brv_columns SET nullable = CASE WHEN EXISTS (SELECT 1 FROM brv_constraints k WHERE "
                               "k.obj_id = %1 AND k.not_null_column = brv_columns.column_name AND k.status = 'ENABLED') "
                               "OR EXISTS (SELECT 1 FROM brv_constraints k JOIN brv_cons_columns cc USING(con_id) WHERE "
                               "k.obj_id = %1 AND k.constraint_type = 'P' AND k.status = 'ENABLED' "
                               "AND cc.column_name = brv_columns.column_name) "
                               "THEN 'N' ELSE 'Y' END WHERE obj_id = %1").arg(id));
}

// The state clauses an ALTER TABLE action gives for a constraint (ENABLE .. , MODIFY CONSTRAINT ..).
TConstraintDef StateOf(const TAlterTableAction &a)
{
    TConstraintDef state;
    if (!a.Constraints.empty()) {
        const TConstraintDef &c = a.Constraints.front();
        state.Enabled = c.Enabled;
        state.Validated = c.Validated;
        state.Deferrable = c.Deferrable;
        state.InitiallyDeferred = c.InitiallyDeferred;
        state.Rely = c.Rely;
        state.ExceptionsInto = c.ExceptionsInto;
    }
    return state;
}

// The columns a stored expression names (upper-cased as the parser reads them).
QStringList ColumnsNamedIn(const QString &expressionText)
{
    QStringList names;
    const TExprParseResult parsed = ParseExpression(expressionText);
    if (!parsed.Expr) {
        return names;
    }
    VisitTree(parsed.Expr.get(), [&](const TNode *node) {
        if (const auto *ref = node->As<TColumnRefExpr>(); ref && !ref->Star && ref->Pseudo == TPseudoColumn::pcNone && !ref->Parts.empty()) {
            names << ref->Parts.back().Name;
        }
    });
    return names;
}

// An expression with every reference to a column written with the column's new name.
QString RenamedInExpression(const QString &expressionText, const QString &oldName, const QString &newName)
{
    const TExprParseResult parsed = ParseExpression(expressionText);
    if (!parsed.Expr) {
        return expressionText;
    }
    std::vector<TIdent> refs;
    VisitTree(parsed.Expr.get(), [&](const TNode *node) {
        if (const auto *ref = node->As<TColumnRefExpr>(); ref && !ref->Star && ref->Pseudo == TPseudoColumn::pcNone
                                                            && !ref->Parts.empty() && ref->Parts.back().Name == oldName) {
            refs.push_back(ref->Parts.back());
        }
    });
    std::sort(refs.begin(), refs.end(), [](const TIdent &a, const TIdent &b) { return a.Offset > b.Offset; });
    QString text = expressionText;
    for (const TIdent &r : refs) {
        if (r.Offset >= 0 && r.Length > 0) {
            text.replace(r.Offset, r.Length, QLatin1Char('"') + newName + QLatin1Char('"'));
        }
    }
    return text;
}

} // namespace

void TDdlRunner::AlterTable(const TAlterTableStmt &stmt)
{
    const TObjectRef table = RequireTable(stmt.Table, QStringLiteral("ALTER ANY TABLE"));
    const QString id = QString::number(table.ObjectId);
    for (const TAlterTableAction &a : stmt.Actions) {
        bool rebuild = false;
        switch (a.Kind) {
        case TAlterTableActionKind::aaAddColumns:
        case TAlterTableActionKind::aaModifyColumns:
        case TAlterTableActionKind::aaDropColumns:
        case TAlterTableActionKind::aaSetUnused:
        case TAlterTableActionKind::aaRenameColumn:
        case TAlterTableActionKind::aaDropUnusedColumns:
            // Changes of the columns are changes of the rows, which a read-only table refuses.
            if (Cat.IsReadOnly(table.ObjectId)) {
                DdlFail(12081, QStringLiteral("update operation not allowed on table \"%1\".\"%2\"").arg(table.Owner, table.Name),
                        stmt.Table.Offset);
            }
            break;
        default:
            break;
        }
        switch (a.Kind) {
        case TAlterTableActionKind::aaAddColumns: {
            std::vector<TCatColumn> existing = Cat.TableColumns(table.ObjectId);
            std::vector<std::pair<const TConstraintDef *, QString>> columnConstraints;
            for (const TColumnDef &def : a.Columns) {
                if (std::any_of(existing.begin(), existing.end(), [&](const TCatColumn &c) { return c.Name == def.Name.Name; })) {
                    DdlFail(1430, QStringLiteral("column being added already exists in table"), def.Name.Offset);
                }
                TCatColumn added;
                added.Name = def.Name.Name;
                if (def.VirtualExpr) {
                    if (SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_objects WHERE obj_id = ? AND temporary = 'Y'"),
                                  {table.ObjectId}).isValid()) {
                        DdlFail(54010, QStringLiteral("expression column is not supported for a temporary table"), def.Offset);
                    }
                    VirtualColumnOf(*def.VirtualExpr, def.Offset, def.Type, added, existing, table.Owner, table.Name);
                } else if (!def.Type) {
                    DdlFail(902, QStringLiteral("invalid datatype"), def.Offset);
                }
                const TOraType type = def.VirtualExpr ? added.Type : ColumnTypeOf(def);
                CheckColumnDefault(def);
                const int columnId = SqlScalar(S.Conn, QStringLiteral("SELECT coalesce(max(column_id), 0) + 1 FROM brv_columns WHERE obj_id = ?"),
                                               {table.ObjectId}).toInt();
                TSqlStmt ins(S.Conn, QStringLiteral("INSERT INTO brv_columns(obj_id, column_id, column_name, data_type, data_length, "
                                                    "data_precision, data_scale, char_length, char_used, data_default, sqlite_name, ora_type) "
                                                    "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
                ins.Bind(1, table.ObjectId).Bind(2, columnId).Bind(3, def.Name.Name).Bind(4, type.DataTypeName())
                    .Bind(5, (long long)type.DataLength())
                    .Bind(6, type.DictionaryPrecision() >= 0 ? QVariant(type.DictionaryPrecision()) : QVariant())
                    .Bind(7, type.Scale >= 0 ? QVariant(type.Scale) : QVariant())
                    .Bind(8, (long long)type.CharLength()).Bind(9, type.IsCharacter() ? QVariant(type.CharSemantics ? "C" : "B") : QVariant())
                    .Bind(10, def.VirtualExpr ? QVariant(def.VirtualText.trimmed())
                                              : def.HasDefault ? QVariant(def.DefaultText.trimmed()) : QVariant())
                    .Bind(11, def.Name.Name)
                    .Bind(12, SerializeOraType(type)).Run();
                if (def.Invisible) {
                    Cat.SetColumnVisible(table.ObjectId, def.Name.Name, false);
                } else {
                    Cat.PlaceAddedColumn(table.ObjectId, def.Name.Name);
                }
                if (def.VirtualExpr) {
                    // SQLite adds a computed column in place: no row is touched, so this also
                    // works while a statement reads the table (a function called from a query).
                    // A column that needs more (NOT NULL, keys) gets the table made again below.
                    Cat.SetVirtualExpression(table.ObjectId, def.Name.Name, added.SqliteExpression);
                    try {
                        SqlExec(S.Conn, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 GENERATED ALWAYS AS (%3) VIRTUAL")
                                            .arg(SqlIdent(table.SqliteName), SqlIdent(def.Name.Name), added.SqliteExpression));
                    } catch (const EEngineError &e) {
                        VirtualColumnFailure(e);
                        throw;
                    }
                } else {
                    SqlExec(S.Conn, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(SqlIdent(table.SqliteName), SqlIdent(def.Name.Name)));
                }
                if (def.Identity != TIdentityKind::ikNone) {
                    AddIdentity(table, def);
                    rebuild = true;
                }
                if (def.HasDefault && !def.VirtualExpr) {
                    // Existing rows take the default, as Oracle fills them.
                    TTranslator translator(S, def.DefaultText);
                    std::vector<TCatColumn> cols = Cat.TableColumns(table.ObjectId);
                    const QString value = translator.TableExpression(*def.Default, table.Owner, table.Name, cols).Sql;
                    SqlExec(S.Conn, QStringLiteral("UPDATE %1 SET %2 = %3").arg(SqlIdent(table.SqliteName), SqlIdent(def.Name.Name), value));
                }
                for (const TConstraintDef &k : def.Constraints) {
                    if (k.Kind == TConstraintKind::ckNotNull) {
                        TSqlStmt con(S.Conn, QStringLiteral("INSERT INTO brv_constraints(owner, constraint_name, constraint_type, obj_id, "
                                                            "search_condition, not_null_column, generated, last_change) VALUES(?, ?, 'C', ?, ?, ?, ?, ?)"));
                        const QString conName = k.Name.IsEmpty() ? Cat.NewConstraintName() : k.Name.Name;
                        con.Bind(1, table.Owner).Bind(2, conName).Bind(3, table.ObjectId)
                            .Bind(4, SqlIdent(def.Name.Name) + QStringLiteral(" IS NOT NULL")).Bind(5, def.Name.Name)
                            .Bind(6, k.Name.IsEmpty() ? "GENERATED NAME" : "USER NAME").Bind(7, TCatalog::Now()).Run();
                        SqlExec(S.Conn, QStringLiteral("INSERT INTO brv_cons_columns VALUES(%1, %2, 1); UPDATE brv_columns SET nullable = 'N' "
                                                       "WHERE obj_id = %3 AND column_name = %2")
                                            .arg(sqlite3_last_insert_rowid(S.Conn)).arg(SqlText(def.Name.Name), id));
                        rebuild = true;
                    } else if (k.Kind != TConstraintKind::ckNull) {
                        // Any other constraint of the new column is a table constraint on it.
                        columnConstraints.emplace_back(&k, def.Name.Name);
                    }
                }
                existing = Cat.TableColumns(table.ObjectId);
            }
            if (!columnConstraints.empty()) {
                for (const auto &[k, column] : columnConstraints) {
                    const QStringList names{column};
                    if (!RefConstraint(*k, names, existing, table.ObjectId, table.Owner, table.Name)) {
                        Cat.AddConstraint(table.ObjectId, ConstraintOf(*k, names, table.Owner, table.Name, existing));
                    }
                }
                rebuild = true;
            }
            break;
        }
        case TAlterTableActionKind::aaModifyColumns: {
            for (const TColumnDef &def : a.Columns) {
                const std::vector<TCatColumn> cols = Cat.TableColumns(table.ObjectId);
                const auto it = std::find_if(cols.begin(), cols.end(), [&](const TCatColumn &c) { return c.Name == def.Name.Name; });
                if (it == cols.end()) {
                    DdlFail(904, QStringLiteral("\"%1\": invalid identifier").arg(def.Name.Name), def.Name.Offset);
                }
                if (def.VirtualExpr && !it->Virtual) {
                    DdlFail(54016, QStringLiteral("Invalid column expression was specified"), def.Offset);
                }
                if (!it->Identity.isEmpty() && !def.DropIdentity) {
                    if (def.HasDefault) {
                        DdlFail(30674, QStringLiteral("identity column cannot have a default value"), def.Offset);
                    }
                    if (def.Type && !ColumnTypeOf(def).IsNumeric()) {
                        DdlFail(30675, QStringLiteral("identity column must be a numeric type"), def.Offset);
                    }
                }
                if (def.Invisible || def.Visible) {
                    if (it->Hidden) {
                        DdlFail(904, QStringLiteral("\"%1\": invalid identifier").arg(def.Name.Name), def.Name.Offset);
                    }
                    const bool otherVisible = std::any_of(cols.begin(), cols.end(), [&](const TCatColumn &c) {
                        return c.Name != it->Name && !c.Invisible && !c.Hidden;
                    });
                    if (def.Invisible && !otherVisible) {
                        DdlFail(54039, QStringLiteral("table must have at least one column that is not invisible"), def.Offset);
                    }
                    Cat.SetColumnVisible(table.ObjectId, it->Name, def.Visible);
                }
                if (def.DropIdentity) {
                    DropIdentity(table, *it, def);
                } else if (def.Identity != TIdentityKind::ikNone) {
                    ModifyIdentity(table, *it, def);
                }
                if (it->Virtual && (def.VirtualExpr || def.Type)) {
                    // A new expression or type: the column is computed anew.
                    TCatColumn changed = *it;
                    QString text = def.VirtualExpr ? def.VirtualText.trimmed() : it->Default;
                    const TExprParseResult parsed = ParseExpression(text);
                    const TExprNode *expr = def.VirtualExpr ? def.VirtualExpr.get() : parsed.Expr.get();
                    if (!expr) {
                        DdlFail(54016, QStringLiteral("Invalid column expression was specified"), def.Offset);
                    }
                    VirtualColumnOf(*expr, def.Offset, def.Type, changed, cols, table.Owner, table.Name);
                    const TOraType &type = changed.Type;
                    TSqlStmt upd(S.Conn, QStringLiteral("UPDATE brv_columns SET data_type = ?, data_length = ?, data_precision = ?, "
                                                        "data_scale = ?, char_length = ?, char_used = ?, ora_type = ?, data_default = ? "
                                                        "WHERE obj_id = ? AND column_name = ?"));
                    upd.Bind(1, type.DataTypeName()).Bind(2, (long long)type.DataLength())
                        .Bind(3, type.DictionaryPrecision() >= 0 ? QVariant(type.DictionaryPrecision()) : QVariant())
                        .Bind(4, type.Scale >= 0 ? QVariant(type.Scale) : QVariant()).Bind(5, (long long)type.CharLength())
                        .Bind(6, type.IsCharacter() ? QVariant(type.CharSemantics ? "C" : "B") : QVariant())
                        .Bind(7, SerializeOraType(type)).Bind(8, text).Bind(9, table.ObjectId).Bind(10, it->Name).Run();
                    Cat.SetVirtualExpression(table.ObjectId, it->Name, changed.SqliteExpression);
                    rebuild = true;
                } else if (def.Type) {
                    const TOraType type = ColumnTypeOf(def);
                    // Values that no longer fit stop the change, as Oracle refuses it.
                    TTranslator translator(S, Sql);
                    const TSqlCall store = ResolveStore(type, QStringLiteral("\"%1\".\"%2\".\"%3\"").arg(table.Owner, table.Name, it->Name), it->Type);
                    if (store.Ok()) {
                        SqlExec(S.Conn, QStringLiteral("UPDATE %1 SET %2 = %3").arg(SqlIdent(table.SqliteName), SqlIdent(it->SqliteName),
                                                                                   store.Render({SqlIdent(it->SqliteName)})));
                    }
                    TSqlStmt upd(S.Conn, QStringLiteral("UPDATE brv_columns SET data_type = ?, data_length = ?, data_precision = ?, "
                                                        "data_scale = ?, char_length = ?, char_used = ?, ora_type = ? WHERE obj_id = ? AND column_name = ?"));
                    upd.Bind(1, type.DataTypeName()).Bind(2, (long long)type.DataLength())
                        .Bind(3, type.DictionaryPrecision() >= 0 ? QVariant(type.DictionaryPrecision()) : QVariant())
                        .Bind(4, type.Scale >= 0 ? QVariant(type.Scale) : QVariant()).Bind(5, (long long)type.CharLength())
                        .Bind(6, type.IsCharacter() ? QVariant(type.CharSemantics ? "C" : "B") : QVariant())
                        .Bind(7, SerializeOraType(type)).Bind(8, table.ObjectId).Bind(9, it->Name).Run();
                }
                if (def.HasDefault) {
                    CheckColumnDefault(def);
                    TSqlStmt upd(S.Conn, QStringLiteral("UPDATE brv_columns SET data_default = ? WHERE obj_id = ? AND column_name = ?"));
                    upd.Bind(1, def.DefaultText.trimmed()).Bind(2, table.ObjectId).Bind(3, it->Name).Run();
                }
                for (const TConstraintDef &k : def.Constraints) {
                    if (k.Kind == TConstraintKind::ckNull) {
                        if (!it->Identity.isEmpty() && !def.DropIdentity) {
                            DdlFail(30671, QStringLiteral("cannot modify NOT NULL constraint on an identity column"), k.Offset);
                        }
                        SqlExec(S.Conn, QStringLiteral("DELETE FROM brv_cons_columns WHERE con_id IN (SELECT con_id FROM brv_constraints "
                                                       "WHERE obj_id = %1 AND not_null_column = %2); DELETE FROM brv_constraints WHERE "
                                                       "obj_id = %1 AND not_null_column = %2; UPDATE brv_columns SET nullable = 'Y' WHERE "
                                                       "obj_id = %1 AND column_name = %2").arg(id, SqlText(it->Name)));
                        rebuild = true;
                    } else if (k.Kind == TConstraintKind::ckNotNull) {
                        if (it->Nullable) {
                            // The NOT NULL constraint with its state, as CREATE TABLE keeps it: a
                            // disabled one checks nothing, NOVALIDATE leaves the rows unchecked,
                            // a deferrable one waits for COMMIT.
                            const bool enabled = k.Enabled.value_or(true);
                            if (!k.Name.IsEmpty() && SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_constraints WHERE owner = ? "
                                                                                      "AND constraint_name = ?"),
                                                               {table.Owner, k.Name.Name}).isValid()) {
                                DdlFail(2264, QStringLiteral("name already used by an existing constraint"), k.Name.Offset);
                            }
                            if (k.InitiallyDeferred.value_or(false) && !k.Deferrable.value_or(false)) {
                                DdlFail(2447, QStringLiteral("cannot defer a constraint that is not deferrable"), k.Offset);
                            }
                            TSqlStmt con(S.Conn, QStringLiteral("INSERT INTO brv_constraints(owner, constraint_name, constraint_type, obj_id, "
                                                                "search_condition, not_null_column, generated, last_change, status, "
                                                                "\"deferrable\", \"deferred\") VALUES(?, ?, 'C', ?, ?, ?, ?, ?, ?, ?, ?)"));
                            const QString conName = k.Name.IsEmpty() ? Cat.NewConstraintName() : k.Name.Name;
                            con.Bind(1, table.Owner).Bind(2, conName).Bind(3, table.ObjectId)
                                .Bind(4, SqlIdent(it->Name) + QStringLiteral(" IS NOT NULL")).Bind(5, it->Name)
                                .Bind(6, k.Name.IsEmpty() ? "GENERATED NAME" : "USER NAME").Bind(7, TCatalog::Now())
                                .Bind(8, enabled ? "ENABLED" : "DISABLED")
                                .Bind(9, k.Deferrable.value_or(false) ? "DEFERRABLE" : "NOT DEFERRABLE")
                                .Bind(10, k.InitiallyDeferred.value_or(false) ? "DEFERRED" : "IMMEDIATE").Run();
                            const long long conId = sqlite3_last_insert_rowid(S.Conn);
                            SqlExec(S.Conn, QStringLiteral("INSERT INTO brv_cons_columns VALUES(%1, %2, 1); UPDATE brv_columns SET nullable = '%4' "
                                                           "WHERE obj_id = %3 AND column_name = %2")
                                                .arg(conId).arg(SqlText(it->Name), id, enabled ? QStringLiteral("N") : QStringLiteral("Y")));
                            ValidateNewState(conId, k, k.Offset);
                        } else if (k.Enabled.value_or(true)) {
                            DdlFail(1442, QStringLiteral("column to be modified to NOT NULL is already NOT NULL"), def.Offset);
                        }
                        rebuild = true;
                    }
                }
            }
            break;
        }
        case TAlterTableActionKind::aaDropColumns:
        case TAlterTableActionKind::aaSetUnused: {
            for (const TIdent &n : a.Names) {
                if (!SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_columns WHERE obj_id = ? AND column_name = ?"),
                               {table.ObjectId, n.Name}).isValid()) {
                    DdlFail(904, QStringLiteral("\"%1\": invalid identifier").arg(n.Name), n.Offset);
                }
                for (const TCatColumn &c : Cat.TableColumns(table.ObjectId)) {
                    if (c.Virtual && c.Name != n.Name && ColumnsNamedIn(c.Default).contains(n.Name)) {
                        DdlFail(54031, QStringLiteral("column to be dropped is used in a virtual column expression"), n.Offset);
                    }
                }
                // A key, unique or foreign key constraint on this column alone goes with it. One that
                // also covers a column that stays, or a key that foreign keys elsewhere refer to,
                // needs CASCADE CONSTRAINTS, which drops those constraints too.
                std::vector<long long> referencing;
                {
                    TSqlStmt find(S.Conn, QStringLiteral("SELECT k.con_id, k.constraint_type, (SELECT group_concat(c2.column_name, char(1)) "
                                                         "FROM brv_cons_columns c2 WHERE c2.con_id = k.con_id) FROM brv_constraints k "
                                                         "JOIN brv_cons_columns cc USING(con_id) WHERE k.obj_id = ? AND cc.column_name = ? "
                                                         "AND k.constraint_type IN ('P','U','R')"));
                    find.Bind(1, table.ObjectId).Bind(2, n.Name);
                    std::vector<long long> keys;
                    bool multiColumn = false;
                    while (find.Step()) {
                        for (const QString &col : find.Text(2).split(QChar(1))) {
                            if (std::none_of(a.Names.begin(), a.Names.end(), [&](const TIdent &d) { return d.Name == col; })) {
                                multiColumn = true;
                            }
                        }
                        if (find.Text(1) != QLatin1String("R")) {
                            keys.push_back(find.Int(0));
                        }
                    }
                    for (long long key : keys) {
                        // Foreign keys of this table that lie only on the dropped column go with it.
                        TSqlStmt refs(S.Conn, QStringLiteral("SELECT k.con_id FROM brv_constraints k WHERE k.r_con_id = ?1 AND NOT (k.obj_id = ?2 "
                                                             "AND NOT EXISTS (SELECT 1 FROM brv_cons_columns cc WHERE cc.con_id = k.con_id "
                                                             "AND cc.column_name <> ?3))"));
                        refs.Bind(1, key).Bind(2, table.ObjectId).Bind(3, n.Name);
                        while (refs.Step()) {
                            referencing.push_back(refs.Int(0));
                        }
                    }
                    if (!referencing.empty() && !a.CascadeConstraints) {
                        DdlFail(12992, QStringLiteral("cannot drop parent key column"), n.Offset);
                    }
                    if (multiColumn && !a.CascadeConstraints) {
                        DdlFail(12991, QStringLiteral("column is referenced in a multi-column constraint"), n.Offset);
                    }
                }
                // The SQLite indexes and triggers of the table's constraints and of the foreign keys
                // referring to it are made again by the rebuild for what is left.
                Cat.DropConstraintObjectsOf(table.ObjectId);
                for (long long fk : referencing) {
                    SqlExec(S.Conn, QStringLiteral("DELETE FROM brv_cons_columns WHERE con_id = %1; DELETE FROM brv_constraints WHERE con_id = %1").arg(fk));
                }
                // Indexes on the column go with it, as in Oracle (otherwise SQLite would make the
                // index again on the column's name as a constant).
                std::vector<std::pair<long long, QString>> indexes;
                {
                    TSqlStmt find(S.Conn, QStringLiteral("SELECT DISTINCT o.obj_id, o.sqlite_name FROM brv_indexes i JOIN brv_objects o "
                                                         "USING(obj_id) JOIN brv_ind_columns ic USING(obj_id) WHERE "
                                                         "i.table_obj_id = ? AND ic.column_name = ?"));
                    find.Bind(1, table.ObjectId).Bind(2, n.Name);
                    while (find.Step()) {
                        indexes.emplace_back(find.Int(0), find.Text(1));
                    }
                }
                for (const auto &[indexId, indexSqlite] : indexes) {
                    SqlExec(S.Conn, QStringLiteral("DROP INDEX IF EXISTS %1").arg(SqlIdent(indexSqlite)));
                    SqlExec(S.Conn, QStringLiteral("DELETE FROM brv_ind_columns WHERE obj_id = %1; DELETE FROM brv_indexes WHERE "
                                                   "obj_id = %1; DELETE FROM brv_objects WHERE obj_id = %1").arg(indexId));
                }
                // Check conditions are read for the columns they name: one on this column alone goes
                // with it, one on others too needs CASCADE CONSTRAINTS.
                std::vector<long long> checks;
                {
                    TSqlStmt find(S.Conn, QStringLiteral("SELECT con_id, search_condition FROM brv_constraints WHERE obj_id = ? AND "
                                                         "constraint_type = 'C' AND not_null_column IS NULL"));
                    find.Bind(1, table.ObjectId);
                    while (find.Step()) {
                        const QStringList named = ColumnsNamedIn(find.Text(1));
                        if (!named.contains(n.Name)) {
                            continue;
                        }
                        if (named.count(n.Name) != named.size() && !a.CascadeConstraints) {
                            DdlFail(12991, QStringLiteral("column is referenced in a multi-column constraint"), n.Offset);
                        }
                        checks.push_back(find.Int(0));
                    }
                }
                for (long long check : checks) {
                    SqlExec(S.Conn, QStringLiteral("DELETE FROM brv_cons_columns WHERE con_id = %1; "
                                                   "DELETE FROM brv_constraints WHERE con_id = %1").arg(check));
                }
                SqlExec(S.Conn, QStringLiteral("DELETE FROM brv_constraints WHERE con_id IN (SELECT k.con_id FROM brv_constraints k JOIN "
                                               "brv_cons_columns cc USING(con_id) WHERE k.obj_id = %1 AND cc.column_name = %2);"
                                               "DELETE FROM brv_cons_columns WHERE con_id NOT IN (SELECT con_id FROM brv_constraints);"
                                               "DELETE FROM brv_comments WHERE obj_id = %1 AND column_name = %2;"
                                               "DELETE FROM brv_columns WHERE obj_id = %1 AND column_name = %2;")
                                    .arg(id, SqlText(n.Name)));
            }
            SqlExec(S.Conn, QStringLiteral("UPDATE brv_columns SET column_id = (SELECT count(*) FROM brv_columns c2 WHERE c2.obj_id = "
                                           "brv_columns.obj_id AND c2.column_id <= brv_columns.column_id) WHERE obj_id = %1").arg(id));
            rebuild = true;
            break;
        }
        case TAlterTableActionKind::aaRenameColumn: {
            const QString oldName = a.Names.front().Name;
            if (!SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_columns WHERE obj_id = ? AND column_name = ?"),
                           {table.ObjectId, oldName}).isValid()) {
                DdlFail(904, QStringLiteral("\"%1\": invalid identifier").arg(oldName), a.Names.front().Offset);
            }
            for (const char *t : {"brv_columns", "brv_cons_columns", "brv_comments", "brv_ind_columns"}) {
                const QString where = QLatin1String(t) == QLatin1String("brv_cons_columns")
                                          ? QStringLiteral("con_id IN (SELECT con_id FROM brv_constraints WHERE obj_id = %1)").arg(id)
                                      : QLatin1String(t) == QLatin1String("brv_ind_columns")
                                          ? QStringLiteral("obj_id IN (SELECT obj_id FROM brv_indexes WHERE table_obj_id = %1)").arg(id)
                                          : QStringLiteral("obj_id = %1").arg(id);
                TSqlStmt upd(S.Conn, QStringLiteral("UPDATE %1 SET column_name = ? WHERE column_name = ? AND %2").arg(QLatin1String(t), where));
                upd.Bind(1, a.NewName.Name).Bind(2, oldName).Run();
            }
            TSqlStmt nn(S.Conn, QStringLiteral("UPDATE brv_constraints SET not_null_column = ? WHERE obj_id = ? AND not_null_column = ?"));
            nn.Bind(1, a.NewName.Name).Bind(2, table.ObjectId).Bind(3, oldName).Run();
            // Virtual columns computed from it name it anew (SQLite's expression names the
            // physical column, which keeps its name).
            for (const TCatColumn &c : Cat.TableColumns(table.ObjectId)) {
                if (c.Virtual && ColumnsNamedIn(c.Default).contains(oldName)) {
                    TSqlStmt upd(S.Conn, QStringLiteral("UPDATE brv_columns SET data_default = ? WHERE obj_id = ? AND column_name = ?"));
                    upd.Bind(1, RenamedInExpression(c.Default, oldName, a.NewName.Name)).Bind(2, table.ObjectId).Bind(3, c.Name).Run();
                }
            }
            break;
        }
        case TAlterTableActionKind::aaAddConstraints: {
            std::vector<TCatColumn> cols = Cat.TableColumns(table.ObjectId);
            for (const TConstraintDef &k : a.Constraints) {
                QStringList names;
                for (const TIdent &c : k.Columns) {
                    names << c.Name;
                }
                if (RefConstraint(k, names, cols, table.ObjectId, table.Owner, table.Name)) {
                    continue;
                }
                const TCatConstraint con = ConstraintOf(k, names, table.Owner, table.Name, cols);
                Cat.AddConstraint(table.ObjectId, con);
                const long long conId =
                    SqlScalar(S.Conn, QStringLiteral("SELECT max(con_id) FROM brv_constraints WHERE obj_id = ?"), {table.ObjectId})
                        .toLongLong();
                RecordKeyIndexTablespace(table.ObjectId, k);
                AdoptKeyIndex(table.ObjectId, conId, k, names);
                ValidateNewState(conId, k, k.Offset);
            }
            rebuild = true;
            break;
        }
        case TAlterTableActionKind::aaDropConstraint:
        case TAlterTableActionKind::aaDropPrimaryKey:
        case TAlterTableActionKind::aaDropUnique:
        case TAlterTableActionKind::aaEnableConstraint:
        case TAlterTableActionKind::aaDisableConstraint: {
            const QVariant conId = ConstraintOfAction(table.ObjectId, a);
            Cat.DropConstraintObjectsOf(table.ObjectId);
            if (a.Kind == TAlterTableActionKind::aaEnableConstraint || a.Kind == TAlterTableActionKind::aaDisableConstraint) {
                const bool enable = a.Kind == TAlterTableActionKind::aaEnableConstraint;
                TConstraintDef state = StateOf(a);
                state.Enabled = enable;
                if (a.Validate) {
                    state.Validated = a.Validate;
                }
                SqlExec(S.Conn, QStringLiteral("UPDATE brv_constraints SET status = '%1', last_change = %2 WHERE con_id = %3")
                                    .arg(enable ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"), SqlText(TCatalog::Now()),
                                         conId.toString()));
                ValidateNewState(conId.toLongLong(), state, a.Offset);
                AlterRefreshNullable(S.Conn, id);
            } else {
                if (SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_constraints WHERE r_con_id = ? AND obj_id <> ?"),
                              {conId, table.ObjectId}).isValid() && !a.Cascade) {
                    DdlFail(2273, QStringLiteral("this unique/primary key is referenced by some foreign keys"), a.Offset);
                }
                SqlExec(S.Conn, QStringLiteral("DELETE FROM brv_cons_columns WHERE con_id IN (SELECT con_id FROM brv_constraints WHERE r_con_id = %1);"
                                               "DELETE FROM brv_constraints WHERE r_con_id = %1; DELETE FROM brv_cons_columns WHERE con_id = %1;"
                                               "DELETE FROM brv_constraints WHERE con_id = %1;"
                                               "UPDATE brv_indexes SET con_id = NULL WHERE con_id = %1;").arg(conId.toString()));
                AlterRefreshNullable(S.Conn, id);
            }
            rebuild = true;
            break;
        }
        case TAlterTableActionKind::aaModifyConstraint: {
            QString where;
            if (!a.ConstraintName.IsEmpty()) {
                where = QStringLiteral("constraint_name = %1").arg(SqlText(a.ConstraintName.Name));
            } else if (a.ConstraintKind == TConstraintKind::ckPrimaryKey) {
                where = QStringLiteral("constraint_type = 'P'");
            } else {
                DdlFail(3001, QStringLiteral("unimplemented feature"), a.Offset);
            }
            TSqlStmt find(S.Conn, QStringLiteral("SELECT con_id, status, \"deferrable\" FROM brv_constraints WHERE obj_id = %1 AND %2")
                                      .arg(id, where));
            if (!find.Step()) {
                DdlFail(2430, QStringLiteral("cannot enable constraint (%1) - no such constraint").arg(a.ConstraintName.Name), a.Offset);
            }
            const long long conId = find.Int(0);
            const bool wasEnabled = find.Text(1) == QLatin1String("ENABLED");
            const bool deferrable = find.Text(2) == QLatin1String("DEFERRABLE");
            find.Reset();
            TConstraintDef state = StateOf(a);
            if (state.Deferrable && *state.Deferrable != deferrable) {
                DdlFail(2447, QStringLiteral("cannot defer a constraint that is not deferrable"), a.Offset);
            }
            if (state.InitiallyDeferred) {
                if (*state.InitiallyDeferred && !deferrable) {
                    DdlFail(2447, QStringLiteral("cannot defer a constraint that is not deferrable"), a.Offset);
                }
                SqlExec(S.Conn, QStringLiteral("UPDATE brv_constraints SET \"deferred\" = '%1' WHERE con_id = %2")
                                    .arg(*state.InitiallyDeferred ? QStringLiteral("DEFERRED") : QStringLiteral("IMMEDIATE"))
                                    .arg(conId));
            }
            if (!state.Enabled && !state.Validated) {
                // RELY / NORELY and the deferral mode leave the rows and their checks as they are.
                if (state.Rely) {
                    SqlExec(S.Conn, QStringLiteral("UPDATE brv_constraints SET rely = %1 WHERE con_id = %2")
                                        .arg(*state.Rely ? QStringLiteral("'RELY'") : QStringLiteral("NULL"))
                                        .arg(conId));
                }
                break;
            }
            const bool enable = state.Enabled.value_or(wasEnabled);
            state.Enabled = enable;
            Cat.DropConstraintObjectsOf(table.ObjectId);
            SqlExec(S.Conn, QStringLiteral("UPDATE brv_constraints SET status = '%1', last_change = %2 WHERE con_id = %3")
                                .arg(enable ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"), SqlText(TCatalog::Now()))
                                .arg(conId));
            ValidateNewState(conId, state, a.Offset);
            AlterRefreshNullable(S.Conn, id);
            rebuild = true;
            break;
        }
        case TAlterTableActionKind::aaMove:
            if (a.Physical.Partitioning || IsPartitioned(S.Conn, table.ObjectId)) {
                // a partitioned table moves partition by partition
                DdlFail(14511, QStringLiteral("cannot perform operation on a partitioned object"), a.Offset);
            }
            MoveTable(S, table, a.Physical.Tablespace, a.UpdateIndexes || a.Online);
            break;
        case TAlterTableActionKind::aaRenameTable: {
            RequireFreeName(table.Owner, a.NewName.Name, a.NewName.Offset);
            TSqlStmt upd(S.Conn, QStringLiteral("UPDATE brv_objects SET object_name = ? WHERE obj_id = ?"));
            upd.Bind(1, a.NewName.Name).Bind(2, table.ObjectId).Run();
            if (Cat.IsReadOnly(table.ObjectId)) {
                Cat.SetReadOnly(table.ObjectId, true); // its error names the table
            }
            break;
        }
        case TAlterTableActionKind::aaPhysical:
            AlterTableClauses(table, a);
            break;
        case TAlterTableActionKind::aaEnableRowMovement:
        case TAlterTableActionKind::aaDisableRowMovement: {
            TSqlStmt upd(S.Conn, QStringLiteral("UPDATE brv_tables SET row_movement = ? WHERE obj_id = ?"));
            upd.Bind(1, a.Kind == TAlterTableActionKind::aaEnableRowMovement ? "ENABLED" : "DISABLED").Bind(2, table.ObjectId).Run();
            break;
        }
        case TAlterTableActionKind::aaReadOnly:
        case TAlterTableActionKind::aaReadWrite:
            Cat.SetReadOnly(table.ObjectId, a.Kind == TAlterTableActionKind::aaReadOnly);
            break;
        case TAlterTableActionKind::aaRowArchival: {
            // Every row there is active: ORA_ARCHIVE_STATE '0'.
            if (Cat.HasRowArchival(table.ObjectId)) {
                DdlFail(1430, QStringLiteral("column being added already exists in table"), a.Offset);
            }
            Cat.AddHiddenColumn(table.ObjectId, TCatalog::ArchiveStateColumn());
            SqlExec(S.Conn, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2; UPDATE %1 SET %2 = '0'")
                                .arg(SqlIdent(table.SqliteName), SqlIdent(QLatin1String(kArchiveStateColumn))));
            break;
        }
        case TAlterTableActionKind::aaNoRowArchival: {
            // The column goes with its values: every row is a row of the table again.
            if (!Cat.HasRowArchival(table.ObjectId)) {
                DdlFail(904, QStringLiteral("\"%1\": invalid identifier").arg(QLatin1String(kArchiveStateColumn)), a.Offset);
            }
            TAlterTableStmt drop;
            drop.Table = stmt.Table;
            TAlterTableAction dropColumn;
            dropColumn.Kind = TAlterTableActionKind::aaDropColumns;
            dropColumn.Offset = a.Offset;
            TIdent column;
            column.Name = QLatin1String(kArchiveStateColumn);
            column.Offset = a.Offset;
            dropColumn.Names.push_back(column);
            drop.Actions.push_back(std::move(dropColumn));
            AlterTable(drop);
            break;
        }
        case TAlterTableActionKind::aaDropUnusedColumns:
            // SET UNUSED drops the column at once: no unused column is ever left to drop.
            break;
        default:
            DdlFail(3001, QStringLiteral("unimplemented feature"), a.Offset);
        }
        // A key that stopped qualifying as the row id (retyped, renamed away) moves the rows to
        // a table with the hidden row id column.
        if (rebuild || Cat.KeyRowidOutdated(table.ObjectId)) {
            try {
                // LOBs out of their rows: the pieces of dropped columns go, the others keep their triggers
                const QStringList lobColumns = LobStoreBeforeRebuild(S.Conn, table.SqliteName);
                Cat.RebuildTable(table.ObjectId);
                LobStoreAfterRebuild(S.Conn, table.SqliteName, lobColumns);
            } catch (const EEngineError &e) {
                VirtualColumnFailure(e);
                throw;
            }
            // The table's triggers went with its old SQLite table: they are back before the
            // change commits.
            PlsqlInstallTriggers(S, table.ObjectId);
        }
    }
    SqlExec(S.Conn, QStringLiteral("UPDATE brv_objects SET last_ddl_time = %1 WHERE obj_id = %2").arg(SqlText(TCatalog::Now()), id));
}

QVariant TDdlRunner::ConstraintOfAction(long long tableId, const TAlterTableAction &a)
{
    const bool enable = a.Kind == TAlterTableActionKind::aaEnableConstraint;
    const bool disable = a.Kind == TAlterTableActionKind::aaDisableConstraint;
    if (!a.ConstraintName.IsEmpty()) {
        const QVariant conId = SqlScalar(S.Conn, QStringLiteral("SELECT con_id FROM brv_constraints WHERE obj_id = ? AND constraint_name = ?"),
                                         {tableId, a.ConstraintName.Name});
        if (!conId.isValid()) {
            if (enable || disable) {
                DdlFail(enable ? 2430 : 2431, QStringLiteral("cannot %1 constraint (%2) - no such constraint")
                                                  .arg(enable ? QStringLiteral("enable") : QStringLiteral("disable"), a.ConstraintName.Name),
                        a.Offset);
            }
            DdlFail(2443, QStringLiteral("Cannot drop constraint  - nonexistent constraint"), a.Offset);
        }
        return conId;
    }
    if (a.Kind == TAlterTableActionKind::aaDropPrimaryKey || a.ConstraintKind == TConstraintKind::ckPrimaryKey) {
        const QVariant conId = SqlScalar(S.Conn, QStringLiteral("SELECT con_id FROM brv_constraints WHERE obj_id = ? AND constraint_type = 'P'"),
                                         {tableId});
        if (!conId.isValid()) {
            if (enable || disable) {
                DdlFail(enable ? 2432 : 2433, QStringLiteral("cannot %1 primary key - primary key not defined for table")
                                                  .arg(enable ? QStringLiteral("enable") : QStringLiteral("disable")),
                        a.Offset);
            }
            DdlFail(2441, QStringLiteral("Cannot drop nonexistent primary key"), a.Offset);
        }
        return conId;
    }
    // UNIQUE (col, ...): the unique key on just these columns, in this order.
    QStringList wanted;
    for (const TIdent &n : a.Names) {
        wanted << n.Name;
    }
    TSqlStmt keys(S.Conn, QStringLiteral("SELECT k.con_id, group_concat(c.column_name, char(31)) FROM brv_constraints k "
                                         "JOIN (SELECT * FROM brv_cons_columns ORDER BY con_id, position) c ON c.con_id = k.con_id "
                                         "WHERE k.obj_id = ? AND k.constraint_type = 'U' GROUP BY k.con_id"));
    keys.Bind(1, tableId);
    while (keys.Step()) {
        if (keys.Text(1).split(QChar(31)) == wanted) {
            return QVariant(keys.Int(0));
        }
    }
    if (enable || disable) {
        DdlFail(enable ? 2434 : 2435, QStringLiteral("cannot %1 unique(%2) - unique key not defined for table")
                                          .arg(enable ? QStringLiteral("enable") : QStringLiteral("disable"), wanted.join(QStringLiteral(", "))),
                a.Offset);
    }
    DdlFail(2442, QStringLiteral("Cannot drop nonexistent unique key"), a.Offset);
}

void TDdlRunner::RecordKeyIndexTablespace(long long tableId, const TConstraintDef &c)
{
    if ((c.Kind != TConstraintKind::ckPrimaryKey && c.Kind != TConstraintKind::ckUnique) || c.UsingIndex.isEmpty()) {
        return;
    }
    static const QRegularExpression tablespaceClause(QStringLiteral("\\bTABLESPACE\\s+(\"([^\"]+)\"|[A-Za-z][A-Za-z0-9_$#]*)"),
                                                     QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = tablespaceClause.match(c.UsingIndex);
    if (!m.hasMatch()) {
        return;
    }
    const QString tablespace = m.captured(2).isEmpty() ? m.captured(1).toUpper() : m.captured(2);
    RequireTablespace(S.Conn, tablespace, c.Offset);
    const QString where = !c.Name.IsEmpty() ? QStringLiteral("constraint_name = %1").arg(SqlText(c.Name.Name))
                          : c.Kind == TConstraintKind::ckPrimaryKey ? QStringLiteral("constraint_type = 'P'")
                                                                     : QString();
    if (where.isEmpty()) {
        return;
    }
    TSqlStmt upd(S.Conn, QStringLiteral("UPDATE brv_constraints SET index_tablespace = ? WHERE obj_id = ? AND %1").arg(where));
    upd.Bind(1, tablespace).Bind(2, tableId).Run();
}

// A primary or unique key added to a table that has an index on its columns uses that index,
// as Oracle does: the one USING INDEX names, else one whose leading columns are the key's. The
// dictionary then shows that index for the key (CONSTRAINTS.INDEX_NAME, one set of
// IND_COLUMNS rows) and DROP INDEX refuses it while the key stands.
void TDdlRunner::AdoptKeyIndex(long long tableId, long long conId, const TConstraintDef &c, const QStringList &columns)
{
    if ((c.Kind != TConstraintKind::ckPrimaryKey && c.Kind != TConstraintKind::ckUnique) || columns.isEmpty()) {
        return;
    }
    const auto leadingColumns = [&](long long indexId) {
        QStringList lead;
        TSqlStmt cols(S.Conn, QStringLiteral("SELECT column_name FROM brv_ind_columns WHERE obj_id = ? ORDER BY column_position"));
        cols.Bind(1, indexId);
        while (cols.Step() && lead.size() < columns.size()) {
            lead << cols.Text(0);
        }
        QStringList a = lead;
        QStringList b = columns;
        a.sort();
        b.sort();
        return a == b;
    };
    // USING INDEX [schema.]name: a name first, not one of the index's physical clauses.
    static const QRegularExpression named(QStringLiteral("^\\s*(?:(\"[^\"]+\"|[A-Za-z][A-Za-z0-9_$#]*)\\s*\\.\\s*)?"
                                                         "(\"[^\"]+\"|[A-Za-z][A-Za-z0-9_$#]*)\\s*$"));
    static const QStringList clauseWords = {
        QStringLiteral("TABLESPACE"), QStringLiteral("PCTFREE"), QStringLiteral("INITRANS"), QStringLiteral("MAXTRANS"),
        QStringLiteral("STORAGE"), QStringLiteral("LOGGING"), QStringLiteral("NOLOGGING"), QStringLiteral("COMPUTE"),
        QStringLiteral("ENABLE"), QStringLiteral("LOCAL"), QStringLiteral("GLOBAL"), QStringLiteral("REVERSE"),
        QStringLiteral("SORT"), QStringLiteral("NOSORT"), QStringLiteral("VISIBLE"), QStringLiteral("INVISIBLE"),
        QStringLiteral("COMPRESS"), QStringLiteral("NOCOMPRESS"), QStringLiteral("PARALLEL"), QStringLiteral("NOPARALLEL"),
        QStringLiteral("ONLINE"), QStringLiteral("USABLE"), QStringLiteral("UNUSABLE"), QStringLiteral("INDEXING")};
    const auto identOf = [](const QString &text) {
        return text.startsWith(QLatin1Char('"')) ? text.mid(1, text.size() - 2) : text.toUpper();
    };
    const QRegularExpressionMatch m = named.match(c.UsingIndex);
    long long indexId = 0;
    if (m.hasMatch() && !clauseWords.contains(m.captured(2).toUpper())) {
        const QString tableOwner = SqlScalar(S.Conn, QStringLiteral("SELECT owner FROM brv_objects WHERE obj_id = ?"), {tableId}).toString();
        const QString owner = m.captured(1).isEmpty() ? tableOwner : identOf(m.captured(1));
        const QVariant found = SqlScalar(S.Conn, QStringLiteral("SELECT i.obj_id FROM brv_objects o JOIN brv_indexes i USING(obj_id) "
                                                                "WHERE o.owner = ? AND o.object_name = ? AND o.object_type = 'INDEX'"),
                                         {owner, identOf(m.captured(2))});
        if (!found.isValid()) {
            DdlFail(1418, QStringLiteral("specified index does not exist"), c.Offset);
        }
        indexId = found.toLongLong();
        if (SqlScalar(S.Conn, QStringLiteral("SELECT table_obj_id FROM brv_indexes WHERE obj_id = ?"), {indexId}).toLongLong() != tableId ||
            !leadingColumns(indexId)) {
            DdlFail(14196, QStringLiteral("Specified index cannot be used to enforce the constraint."), c.Offset);
        }
    } else {
        // the first index of the table (unique ones first) that leads with the key's columns
        TSqlStmt candidates(S.Conn, QStringLiteral("SELECT i.obj_id FROM brv_indexes i WHERE i.table_obj_id = ? AND "
                                                   "(i.con_id IS NULL OR NOT EXISTS (SELECT 1 FROM brv_constraints k WHERE "
                                                   "k.con_id = i.con_id)) ORDER BY i.uniqueness = 'UNIQUE' DESC, i.obj_id"));
        candidates.Bind(1, tableId);
        std::vector<long long> ids;
        while (candidates.Step()) {
            ids.push_back(candidates.Int(0));
        }
        for (const long long id : ids) {
            if (leadingColumns(id)) {
                indexId = id;
                break;
            }
        }
    }
    if (indexId == 0) {
        return;
    }
    SqlExec(S.Conn, QStringLiteral("UPDATE brv_constraints SET index_obj_id = %1 WHERE con_id = %2").arg(indexId).arg(conId));
    SqlExec(S.Conn, QStringLiteral("UPDATE brv_indexes SET con_id = %1 WHERE obj_id = %2").arg(conId).arg(indexId));
}

void TDdlRunner::ValidateNewState(long long conId, const TConstraintDef &c, int offset)
{
    const bool enabled = c.Enabled.value_or(true);
    const bool validated = c.Validated.value_or(enabled);
    TSqlStmt upd(S.Conn, QStringLiteral("UPDATE brv_constraints SET validated = ?, rely = CASE WHEN ? IS NULL THEN rely "
                                        "WHEN ? THEN 'RELY' END WHERE con_id = ?"));
    upd.Bind(1, validated ? "VALIDATED" : "NOT VALIDATED");
    if (c.Rely) {
        upd.Bind(2, 1LL).Bind(3, *c.Rely ? 1LL : 0LL);
    } else {
        upd.BindNull(2).BindNull(3);
    }
    upd.Bind(4, conId).Run();
    if (enabled && validated) {
        ValidateConstraint(S, conId, c.ExceptionsInto, offset, PendingExceptions);
    }
}

// ALTER TABLE clauses the parser keeps as text: partition operations on a table that has no
// partitions fail as in Oracle; DISABLE / ENABLE ALL TRIGGERS act; the clauses about storage,
// logging, segments and table locks have no meaning here and change nothing.
void TDdlRunner::AlterTableClauses(const TObjectRef &table, const TAlterTableAction &a)
{
    RecordSegmentStorage(S.Conn, table.ObjectId, a.Physical.Clauses, true);
    for (const TPhysicalClause &c : a.Physical.Clauses) {
        QString text = c.Text.toUpper();
        text.replace(QLatin1Char('('), QLatin1String(" ( "));
        const QStringList words = text.simplified().split(QLatin1Char(' '));
        const auto word = [&](int i) { return i < words.size() ? words[i] : QString(); };
        static const QRegularExpression partitionWord(QStringLiteral("^(SUB)?PARTITIONS?$"));
        const bool partitionOp =
            partitionWord.match(word(0)).hasMatch() || partitionWord.match(word(1)).hasMatch() ||
            word(0) == QLatin1String("SPLIT") || word(0) == QLatin1String("MERGE") ||
            word(0) == QLatin1String("EXCHANGE") || word(0) == QLatin1String("COALESCE") ||
            (word(0) == QLatin1String("DEFAULT") && word(1) == QLatin1String("ATTRIBUTES")) ||
            (word(0) == QLatin1String("SET") && word(1) == QLatin1String("PARTITIONING"));
        if (partitionOp) {
            if (!IsPartitioned(S.Conn, table.ObjectId)) {
                DdlFail(14501, QStringLiteral("object is not partitioned"), c.Offset);
            }
            // The clause with its verb (ADD, DROP, ..), which the parser read before it.
            const int from = a.Offset >= 0 && a.Offset <= c.Offset ? a.Offset : c.Offset;
            AlterTablePartitions(S, table, Sql.mid(from, c.Offset + c.Length - from), from);
            continue;
        }
        if ((word(0) == QLatin1String("ENABLE") || word(0) == QLatin1String("DISABLE")) && word(1) == QLatin1String("ALL")
            && word(2) == QLatin1String("TRIGGERS")) {
            for (long long id : TableTriggerIds(table.ObjectId)) {
                PlsqlEnableTrigger(S, id, word(0) == QLatin1String("ENABLE"));
            }
            continue;
        }
        if (word(0) == QLatin1String("SHRINK")
            && !SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_tables WHERE obj_id = ? AND row_movement = 'ENABLED'"),
                          {table.ObjectId})
                    .isValid()) {
            DdlFail(10636, QStringLiteral("ROW MOVEMENT is not enabled"), c.Offset);
        }
    }
}

} // namespace engine
