#pragma once

// Translation of a parsed Oracle statement (query or DML) into SQLite SQL: name resolution
// through the catalogue, privileges, Oracle-only forms rewritten, values typed and coerced.

#include "engine/storage/Catalog.h"
#include "engine/Engine.h"
#include "engine/functions/TypeRules.h"
#include "engine/sql/Ast.h"
#include "engine/sql/Parser.h"
#include "engine/types/OraType.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace engine {

class TSessionImpl;

// The SQLite collation of an Oracle collation name: empty for binary comparison, nullopt for a
// name that is no collation (BINARY, BINARY_CI, BINARY_AI, USING_NLS_COMP, USING_NLS_SORT[_CI|_AI]).
std::optional<QString> SqliteCollationOf(const QString &oracleName);

// Oracle command codes as OCI reports them.
int CommandCodeOf(const TStatementNode &statement);

struct TTranslation {
    QStringList Sql;                   // SQLite statements run in order (MERGE, INSERT ALL: several)
    bool IsQuery = false;
    bool IsWrite = false;              // takes the write lock (DML, SELECT FOR UPDATE)
    bool NoWait = false;               // FOR UPDATE NOWAIT / LOCK TABLE NOWAIT
    bool IsUpdate = false;             // NOT NULL failures report ORA-01407
    std::vector<TColumnInfo> Columns;  // result columns of a query
    QStringList BindNames;             // distinct bind names in order of appearance
    std::vector<int> ReturningBinds;   // bind index (0-based) of each RETURNING INTO target
    std::vector<TOraType> ReturningTypes;
    // SQLite alias -> Oracle owner, name and type of each table or view the statement reads.
    std::map<QString, QStringList> Aliases;
    // SELECT .. FOR UPDATE: the same rows' ids, one column per table whose rows the query locks
    // (LockTables, by SQLite name), read when the cursor opens.
    QString LockSql;
    QStringList LockTables;
    // LockSql may run later in the transaction and find the same rows: the query reads one table
    // and nothing else, no limit, nothing that changes from call to call.
    bool LockLater = false;

    // A bind stored straight into a column and used nowhere else: the SQL holds just ?N, and the
    // value is converted for the column when it is bound.
    struct TStoreTarget {
        TOraType Type;      // unknown: the bind is not stored this way
        QString ColumnName; // "OWNER"."TABLE"."COLUMN", as errors name it
        int NullError = 0;  // 1400 / 1407: a NULL runs StoreFallbackSql, whose guard raises it
    };
    std::vector<TStoreTarget> StoreTargets; // per bind index; empty when no bind is one
    // Sql with every store target converted in SQL: run instead when a value does not convert,
    // so that the error comes as and when the statement meets it (not for an UPDATE of no rows).
    QStringList StoreFallbackSql;
};

class TTranslator {
public:
    TTranslator(TSessionImpl &session, const QString &sql) : FSession(session), FSqlText(sql) {}
    TTranslation Translate(const TStatementNode &statement);

    // Checks that the session may use an object; throws ORA-00942 / ORA-01031.
    static void CheckObjectPrivilege(TSessionImpl &session, long long objectId, const QString &owner,
                                     const QString &privilege, int offset);
    // Checks that the owner of a new foreign key's table may reference the parent table's
    // columns (its primary key when none are named): the owner of both tables may; any other
    // owner needs REFERENCES, granted to it or to PUBLIC (never through a role), on the table or
    // on each column. Throws ORA-01031, or ORA-00942 when the session cannot see the table.
    static void CheckReferencesPrivilege(TSessionImpl &session, long long parentId, const QString &parentOwner,
                                         const QString &childOwner, QStringList columns, int offset);

    struct TColumn {
        QString Name;
        QString Sql;      // how SQLite refers to it
        TOraType Type;
        bool Nullable = true;
        bool Virtual = false; // a virtual column of a table: read, never written
        bool Hidden = false;  // a system column (SYS_NC_OID$ ..): named, never in *
        bool Invisible = false;  // an INVISIBLE column: named, never in * nor in an INSERT without columns
        // Whether * and an INSERT without columns take the column.
        bool InStar() const { return !Hidden && !Invisible; }
        // A system column whose values the engine makes (SYS_NC_OID$ ..): written as given, not
        // converted to the column's type. ORA_ARCHIVE_STATE takes a user's VARCHAR2 like any other.
        bool SystemValue() const { return Hidden && Name != QLatin1String(kArchiveStateColumn); }
    };
    struct TItem {
        QString Name;       // alias or table name (Oracle)
        QString Owner;      // owner of a table or view
        QString Object;     // Oracle object name
        QString SqlAlias;   // the SQLite alias ("" in RETURNING)
        long long ObjectId = 0;
        bool HasRowid = false;
        // The row id is the "$rid" column of a derived relation rather than the table's own.
        bool DerivedRid = false;
        QString RowidKey; // the primary-key column that is the table's row id, if any
        QString SqliteTable; // a table's SQLite name
        std::vector<TColumn> Columns;
        QStringList UsingColumns; // columns joined with USING / NATURAL (not ambiguous)
        // an object table: OWNER.TYPE of its rows (OBJECT_VALUE, VALUE(), REF())
        QString RowType;
    };
    // GROUP BY ROLLUP / CUBE / GROUPING SETS: the query runs once per grouping set (a cross join
    // with the set ids); a grouping expression outside the current set reads as NULL.
    struct TGroupingInfo {
        QStringList Exprs;        // SQL of each distinct grouping expression
        QStringList GroupSql;     // the same, comparing by the expression's collation
        QStringList ActiveSets;   // per expression: the ids of the sets holding it ("0, 2")
        std::vector<bool> InAll;  // per expression: part of every set
        int SetCount = 1;
        bool Partial = false;     // some expression is missing from some set
        QString IdSql;            // the set id of the current row
        QString GroupIdSql = QStringLiteral("0");  // GROUP_ID(): how many equal sets come before this one
    };
    struct TScope {
        std::vector<TItem> Items;
        TScope *Parent = nullptr;
        // CONNECT BY: PRIOR references go to these items instead.
        const std::vector<TItem> *PriorItems = nullptr;
        bool InPrior = false;
        QString LevelSql;   // LEVEL inside a hierarchical query
        QString RownumSql;  // ROWNUM in a select list
        std::map<QString, QString> *PathColumns = nullptr; // SYS_CONNECT_BY_PATH / ROOT carried
        bool Aggregate = false;
        const TGroupingInfo *Grouping = nullptr;      // set while grouping expressions are replaced
        const TGroupingInfo *GroupingSets = nullptr;  // the block's grouping, for GROUPING()
        QString IsLeafSql;   // CONNECT_BY_ISLEAF / CONNECT_BY_ISCYCLE in a hierarchical query
        QString IsCycleSql;
        // the query block's FROM and WHERE as SQL and its GROUP BY, for APPROX_RANK
        QString BlockFromSql;
        QString BlockWhereSql;
        const std::vector<TGroupingElement> *BlockGroupBy = nullptr;
    };
    struct TExpr {
        QString Sql;
        TOraType Type;
        bool Nullable = true;
    };
    struct TQuery {
        QString Sql;
        std::vector<TColumnInfo> Columns;
        bool ForUpdate = false;
        bool NoWait = false;
        QString LockSql; // FOR UPDATE: the row ids of the rows it locks (TTranslation)
        QStringList LockTables;
        bool LockLater = false;
    };

    // A column expression over one table's columns (CHECK conditions, index expressions):
    // columns are referred to by their bare SQLite names.
    TExpr TableExpression(const TExprNode &expr, const QString &owner, const QString &table,
                          const std::vector<TCatColumn> &columns);
    // A whole query, for CREATE VIEW and CREATE TABLE AS SELECT.
    TQuery QueryOf(const TQueryNode &query) { return Query(query, nullptr); }
    // SQLite alias -> owner, name, type and alias of every table or view translated so far.
    const std::map<QString, QStringList> &Aliases() const { return FAliases; }

private:
    // user-defined types in SQL: collections, objects and REFs (TranslatorObjects.cpp)
    friend struct TObjectSql;
    QString UserTypeStoreValue(const TColumn &column, const TExpr &value, int offset);
    std::optional<TExpr> UserTypeConstructor(const QStringList &parts, const std::vector<TExpr> &args, int offset);
    std::optional<TExpr> UserTypeAttribute(const TColumnRefExpr &ref, TScope &scope);
    TExpr UserTypeMultiset(const TCastExpr &cast, TScope &scope);
    void UserTypeTableColumns(const TExpr &value, TItem &item);
    std::optional<TCatUserType> UserTypeNamed(const QStringList &parts);
    // Objects
    struct TResolved {
        long long ObjectId = 0;
        QString Owner, Name, Type, SqliteName;
    };
    TResolved ResolveObject(const TObjectName &name, const QString &privilege);
    TItem TableItem(const TResolved &object, const QString &alias);
    // The SQLite condition (over the table's bare column names) of a partition-extended name.
    QString PartitionConditionOf(long long tableId, const TPartitionExt &ext, TScope &scope);
    // A table with ROW ARCHIVAL: the condition that keeps its archived rows out unless the
    // session sees them all (ROW ARCHIVAL VISIBILITY = ALL, read when the statement runs, so a
    // prepared statement follows the setting). Empty for any other table; prefix qualifies the
    // column ("t3." or "").
    QString ArchivalCondition(const TResolved &object, const QString &prefix);

    // Queries
    TQuery Query(const TQueryNode &query, TScope *parent, bool positionalNames = false);
    TQuery SelectBlock(const TSelectNode &select, TScope *parent, bool positionalNames);
    TQuery HierarchicalSelect(const TSelectNode &select, TScope *parent, bool positionalNames);
    // The LockSql and LockTables of a FOR UPDATE query block whose SQLite text is sql (which
    // begins with head, its select list).
    void ForUpdateLocks(const TForUpdateClause &clause, const TScope &scope, const QString &sql,
                        const QString &head, TQuery &result);
    QString FromItem(const TTableRef &ref, TScope &scope);
    QString PartitionedOuterJoin(const TJoinRef &join, const QString &left, const QString &right, size_t firstItem,
                                 size_t leftCount, TScope &scope);
    QString PivotItem(const TPivotRef &pivot, TScope &scope);
    QString JsonTableItem(const TJsonTableRef &table, TScope &scope);
    QString XmlTableItem(const TXmlTableRef &table, TScope &scope);  // TranslatorXml.cpp
    QString OrderBy(const TOrderList &order, TScope &scope, const std::vector<TColumnInfo> &columns,
                    bool compound, const QStringList *itemExprs = nullptr, const QStringList *itemAliases = nullptr,
                    const QStringList *aliasedExprs = nullptr, bool window = false);
    QString JoinedFrom(const std::vector<TTableRefPtr> &from, const std::vector<const TExprNode *> &conjuncts,
                       TScope &scope, std::vector<const TExprNode *> &rest);
    bool RownumLimit(const TExprNode &condition, TScope &scope, QString &limit);
    // The WHERE of an UPDATE or DELETE into conditions. ROWNUM there numbers the rows the other
    // conditions find: "ROWNUM <= n" and its kin become a LIMIT (limit), which the caller applies
    // through LimitedDmlCondition; any other use of ROWNUM is refused.
    void DmlWhere(const TExprNode &where, TScope &scope, QStringList &conditions, QString &limit);
    // The conditions of a DML target limited to the first rows they find.
    static QString LimitedDmlCondition(const QString &sqliteTable, const QString &alias, const QStringList &conditions,
                                       const QString &limit, const QString &order = {});
    void BuildGrouping(const TSelectNode &select, TScope &scope, TGroupingInfo &info, QString &groupBy,
                       QString &defaultOrder);
    QString LimitClause(const TQueryNode &query, TScope &scope, const QString &rownumLimit);
    void SelectItems(const TSelectNode &select, TScope &scope, QStringList &sql, std::vector<TColumnInfo> &columns,
                     bool positionalNames);

    // Expressions
    TExpr Expr(const TExprNode &node, TScope &scope);
    TExpr PlainExpr(const TExprNode &node, TScope &scope);
    TExpr GroupingCall(const TFunctionCallExpr &call, const QString &name, TScope &scope);
    TExpr HypotheticalRank(const TFunctionCallExpr &call, const QString &name, TScope &scope);
    TExpr ApproxRank(const TFunctionCallExpr &call, TScope &scope);
    TExpr ColumnRef(const TColumnRefExpr &ref, TScope &scope);
    TExpr FunctionCall(const TFunctionCallExpr &call, TScope &scope);
    // AT TIME ZONE, AT LOCAL, COLLATE and the interval expressions; nullopt for other calls
    std::optional<TExpr> ClauseCall(const TFunctionCallExpr &call, TScope &scope);
    // The SQL/JSON functions with their clauses (TFunctionCallExpr::Json)
    TExpr JsonCall(const TFunctionCallExpr &call, TScope &scope);
    // The SQL/XML functions with their clauses (TFunctionCallExpr::Xml)
    TExpr XmlCall(const TFunctionCallExpr &call, TScope &scope);
    QString XmlValueText(const TExpr &value);
    QString XmlContent(const TExpr &value, bool escape);
    QString XmlArgumentName(const TFunctionCallExpr &call, size_t index);
    QString XmlTextAs(const QString &text, const TOraType &type);
    static QString QuoteOraName(const QString &name) { return QLatin1Char('"') + name + QLatin1Char('"'); }
    QString SourceTextOf(int offset, int length) const { return FSqlText.mid(offset, length); }
    // The SQL of a value that compares by its type's collation (a column declared with COLLATE).
    static QString CollatedSql(const QString &sql, const TOraType &type)
    {
        if (type.Collation % 3 == 0) {
            return sql;
        }
        return QStringLiteral("(%1 COLLATE %2)").arg(sql, type.Collation % 3 == 1 ? QStringLiteral("BINARY_CI") : QStringLiteral("BINARY_AI"));
    }
    // The SQL of a value as DISTINCT, GROUP BY and ORDER BY compare it: by its collation, and an
    // object by its type's MAP or ORDER method (TranslatorObjects.cpp).
    QString ComparedSql(const QString &sql, const TOraType &type);
    std::optional<TExpr> StoredFunctionCall(const QStringList &parts, QStringList operands, const QStringList &argNames = {});
    // CURSOR(subquery) as an argument of a PL/SQL function: its rows, made for each call.
    QString CursorArgument(const TFunctionCallExpr &cursor, TScope &scope);
    std::optional<TExpr> SelectListCursor(const TExprNode &item, TScope &scope);
    const TSelectNode *FCursorSelect = nullptr;  // the query of the nested cursor being translated
    // indexRange: an order test on a NUMBER column that may hold text carries a range its index
    // serves (off where the caller writes that range itself)
    TExpr Comparison(const QString &op, const TExprNode &left, const TExprNode &right, TScope &scope, bool indexRange = true);
    static bool IsIndexableColumn(const TExprNode &node, const QString &sql);
    static bool IsSteadyOperand(const TExprNode &node, const QString &sql);
    TExpr Bind(const TBindExpr &bind);
    TExpr IntervalLiteral(const TLiteralExpr &lit);
    QString WindowSpec(const TWindowSpec &spec, TScope &scope, bool reversed = false);
    QString Call(const TSqlCall &call, const QStringList &operands, int offset);
    TExpr ConcatChain(const TExprNode &node, TScope &scope);

    // DML
    TTranslation Insert(const TInsertStmt &insert);
    TTranslation MultiInsert(const TMultiInsertStmt &insert);
    TTranslation Update(const TUpdateStmt &update);
    TTranslation Delete(const TDeleteStmt &del);
    TTranslation Merge(const TMergeStmt &merge);
    QString StoreValue(const TItem &table, const TColumn &column, const TExpr &value, int offset);
    // Once the statement is translated: the store candidates whose bind appears nowhere else
    // become store targets.
    void ChooseStoreTargets(TTranslation &out);
    QString DefaultValue(const TItem &table, const TColumn &column);
    // A value stored into the key that is the table's row id: NULL raises ORA-01400 (ORA-01407
    // in an UPDATE) where SQLite would pick a new row id.
    QString KeyGuard(const TItem &table, const TColumn &column, const QString &sql) const;
    // How SQLite refers to an item's row id.
    static QString RowidSql(const TItem &item);
    const TColumn &TargetColumn(const TItem &table, const TIdent &name);
    // A simple view named as the target of INSERT / UPDATE / DELETE: its base table, an item
    // naming the view's columns over the base table's alias, and the view's WHERE condition.
    struct TViewTarget {
        TResolved Base;
        TItem Item;
        QString Where;
        std::map<QString, QString> BaseColumns; // view column -> base column (plain columns)
        QStringList Virtual;                     // view columns computed by an expression
        QStringList Order;                       // view columns in order
        // Through a join: the view columns of the other tables (read, never written), and those
        // tables as SQLite names them ("x" AS t2, ..); Where then holds the join's conditions.
        QStringList Joined;
        QString JoinFrom;
        // the query's ORDER BY (" ORDER BY .." over the table's alias), for ROWNUM outside it
        QString OrderBy;
        // WITH CHECK OPTION: the view's condition, to be tested on the rows written
        bool CheckOption = false;
        std::shared_ptr<TParseResult> Parsed;
        const TExprNode *WhereAst = nullptr;
        TItem BaseItem;
    };
    // written: the view columns an UPDATE or INSERT writes ("*": all of them), null for DELETE;
    // through a join they choose the table written.
    TViewTarget ViewTarget(const TResolved &view, const QString &alias, int offset, const QStringList *written = nullptr);
    // A subquery named as the target of INSERT / UPDATE / DELETE (an inline view): the same over
    // the one table its rows map to, resolved and checked for privilege as the statement's own.
    TViewTarget InlineViewTarget(const TDerivedTableRef &ref, const QString &privilege, const QStringList *written);
    // What a view's query (viewOwner: whose names its text uses) or an inline view's (null:
    // the statement's names, privilege checked on its table) maps to. ORA-01732 for a query
    // whose rows are no table's rows (DISTINCT, GROUP BY, aggregates, ROWNUM, CONNECT BY, set
    // operators).
    TViewTarget QueryTarget(const TQueryNode &query, const QString *viewOwner, const QString &privilege, int offset,
                            const QStringList *written);
    // The same for a query over inner joins (TranslatorJoinDml.cpp): the key-preserved table
    // written, ORA-01752 / ORA-01779 when there is none, ORA-01776 for columns of two tables.
    TViewTarget JoinTarget(const TSelectNode &select, const QString *viewOwner, const QString &privilege, const QStringList *written,
                           int offset);
    // DML through a view of another user's table: the view's owner needs the privilege on the
    // table, on the base columns of the view columns written for INSERT and UPDATE ("*": all of
    // the view's), or the statement fails with ORA-01031.
    void CheckViewOwnerPrivilege(const TResolved &view, const TViewTarget &target, const QString &privilege,
                                 const QStringList &viewColumns, int offset);
    // The view's condition on a row whose base columns hold the given SQL (by column name; the
    // others read as the base item has them), wrapped around value: brv_check_option(cond, value).
    QString CheckOptionValue(const TViewTarget &view, const std::map<QString, QString> &columns, const QString &value);
    void Returning(const TReturningClause &clause, TItem table, QString &sql, TTranslation &out);

    [[noreturn]] void Fail(int code, const QString &text, int offset) const;
    // An analytic function in a clause that filters, joins or writes rows: ORA-30483 (subqueries
    // are checked when they are translated).
    void RefuseWindows(const TExprNode *condition) const;
    QString HeadingOf(const TNode &node) const;

    TSessionImpl &FSession;
    // the select block that is an operand of UNION, INTERSECT or MINUS being translated: its
    // items compare as DISTINCT compares them
    const TSelectNode *FCollatedSelect = nullptr;
    // LOB columns out of their row hold a reference to their pieces (LobStore.h): a column
    // reference of a LOB type reads the content through ora_lob_value, except in the select list
    // of FLobRefSelect (a query whose rows go to a client or to PL/SQL: the fetch reads the content,
    // or a locator is made without reading it) and as the direct argument of DBMS_LOB's reading
    // functions (FKeepLobRef while one is translated).
    const TSelectNode *FLobRefSelect = nullptr;
    bool FKeepLobRef = false;
    TExpr LobRead(TExpr e);
    QString FSqlText;
    QStringList FBindNames;
    QStringList FBindsMet;  // the names Bind() met (FBindNames also holds those seen only in the text)
    int FAliasCounter = 0;
    int FKeyNullError = 1400; // what a NULL key raises: 1400 inserting, 1407 updating, 0 not yet checked
    // The query blocks being translated carry the statement's cancel point, brv_go(), in their
    // WHERE: the subqueries of an INSERT's VALUES, which run inside a writing statement that
    // only such a point can stop without losing the transaction.
    bool FCancelPoints = false;
    std::map<QString, std::vector<TColumn>> FCtes; // WITH names visible while translating
    std::map<QString, QString> FCteSqlNames;       // the SQLite name of a WITH name, when not its own
    // A recursive WITH with SEARCH or CYCLE being translated: its two select blocks carry the
    // hidden columns of the row's path (RecursiveClauseItems)
    struct TRecursiveClauses {
        const TCommonTableExpr *Cte = nullptr;
        const TSelectNode *Anchor = nullptr;
        const TSelectNode *Step = nullptr;
        std::vector<int> SearchKeys;  // positions in the WITH's columns
        std::vector<int> CycleKeys;
        QString MarkValue, MarkDefault;  // SQL
        QString ParentAlias;             // the SQLite alias of the WITH in the recursive block
    };
    TRecursiveClauses *FRecursive = nullptr;
    void RecursiveClauseItems(const TSelectNode &select, const std::vector<TColumnInfo> &columns, QStringList &items,
                              QString &whereSql);
    QString RecursiveWith(const TCommonTableExpr &cte, TScope *parent, std::vector<TColumn> &columns);
    std::map<const TNode *, QString> *FCarried = nullptr; // CONNECT BY paths and roots
    std::map<QString, QStringList> FAliases;
    QStringList FVirtualColumns; // view columns DML may not write (ORA-01733)
    struct TStoreCandidate {
        int Bind = 0; // 0-based bind index
        QString Sql;  // the conversion in SQL, as StoreValue returned it
        TTranslation::TStoreTarget Target;
    };
    std::vector<TStoreCandidate> FStoreCandidates;
};

} // namespace engine
