#pragma once

// Syntax trees of materialized views, materialized view logs and clusters (included by Ast.h).

namespace engine {

// The clauses of CREATE and ALTER MATERIALIZED VIEW; empty or unset when not written.
struct TMViewOptions {
    QString BuildMode;      // IMMEDIATE, DEFERRED
    QString RefreshMethod;  // FAST, COMPLETE, FORCE, NEVER (NEVER REFRESH)
    QString RefreshMode;    // DEMAND, COMMIT
    QString StartWith;      // START WITH expression, as written
    QString Next;           // NEXT expression, as written
    QString WithKind;       // WITH PRIMARY KEY | ROWID: "PRIMARY KEY", "ROWID"
    std::optional<bool> QueryRewrite;
    std::optional<bool> UseNoIndex;
    QString IndexTablespace;  // USING INDEX TABLESPACE ts
    std::optional<bool> Cache;
    std::optional<bool> Logging;
    QString Degree;           // PARALLEL [n] / NOPARALLEL: "1", "DEFAULT", "4"
    QString Tablespace;
    bool ForUpdate = false;
    bool Prebuilt = false;    // ON PREBUILT TABLE
    bool Compile = false;     // ALTER .. COMPILE
    std::vector<TPhysicalClause> Physical;  // PCTFREE, STORAGE, .. (recorded, not applied)
};

// CREATE MATERIALIZED VIEW [schema.]name [(aliases)] options AS query
struct TCreateMViewStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkCreateMView;
    TCreateMViewStmt() : TStatementNode(StaticKind) {}
    TObjectName Name;
    TMViewOptions Options;
    // The container table as CREATE TABLE .. AS query would make it: name, aliases, query.
    std::unique_ptr<TCreateTableStmt> Container;
    QString QueryText;
};

// ALTER MATERIALIZED VIEW [schema.]name options | COMPILE
struct TAlterMViewStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkAlterMView;
    TAlterMViewStmt() : TStatementNode(StaticKind) {}
    TObjectName Name;
    TMViewOptions Options;
};

// CREATE | ALTER MATERIALIZED VIEW LOG ON [schema.]table ..
struct TMViewLogStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkMViewLog;
    TMViewLogStmt() : TStatementNode(StaticKind) {}
    bool Create = true;
    TObjectName Master;
    bool Rowid = false;
    bool PrimaryKey = false;
    bool ObjectId = false;
    bool Sequence = false;
    std::vector<TIdent> Columns;
    std::optional<bool> NewValues;  // INCLUDING (true) / EXCLUDING (false) NEW VALUES
    QString Tablespace;
    std::optional<bool> Cache;
    std::optional<bool> Logging;
    QString Degree;
    int WithOffset = -1;
};

// CREATE | ALTER CLUSTER [schema.]name ..
struct TClusterStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkCluster;
    TClusterStmt() : TStatementNode(StaticKind) {}
    bool Create = true;
    TObjectName Name;
    std::vector<TColumnDef> Columns;  // key columns with their types
    QString Size;                     // SIZE n[K|M]
    QString HashKeys;
    QString HashIs;                   // HASH IS expression, as written
    bool SingleTable = false;
    QString Tablespace;
    std::optional<bool> Cache;
    QString Degree;
    std::optional<int> PctFree;
    std::optional<int> PctUsed;
    std::optional<int> IniTrans;
};

}  // namespace engine
