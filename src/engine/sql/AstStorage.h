#pragma once

// Statements about storage: CREATE / ALTER / DROP TABLESPACE, ALTER DATABASE DATAFILE | TEMPFILE
// and CREATE / ALTER / DROP ROLLBACK SEGMENT. The parser recognises them after the verb
// (StorageStatementAhead) and builds one TStorageStmt; ddl/DdlStorage.cpp runs it.

#include "engine/sql/Ast.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace engine {

class TSqlParser;

// AUTOEXTEND OFF | ON [NEXT n] [MAXSIZE n | UNLIMITED]
struct TStorageAutoExtend {
    bool On = false;
    std::optional<long long> Next;    // bytes
    std::optional<long long> MaxSize; // bytes; -1 for UNLIMITED
};

// 'file' [SIZE n] [REUSE] [AUTOEXTEND ...]
struct TStorageFileClause {
    QString Name;
    int Offset = -1;
    std::optional<long long> Size; // bytes
    bool Reuse = false;
    std::optional<TStorageAutoExtend> AutoExtend;
};

// STORAGE (INITIAL n NEXT n MINEXTENTS n MAXEXTENTS n|UNLIMITED PCTINCREASE n OPTIMAL n|NULL ...)
struct TStorageAttributes {
    std::optional<long long> Initial, Next, MinExtents, MaxExtents, PctIncrease, Optimal;
    bool Encrypt = false;  // a tablespace's DEFAULT STORAGE (ENCRYPT)
};

struct TStorageStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkStorageAdmin;
    TStorageStmt() : TStatementNode(StaticKind) {}

    QString Verb;   // CREATE, ALTER, DROP
    QString Object; // TABLESPACE, DATABASE, ROLLBACK SEGMENT
    TIdent Name;    // the tablespace or rollback segment
    bool Public = false;   // CREATE PUBLIC ROLLBACK SEGMENT
    bool Bigfile = false;
    bool Smallfile = false; // SMALLFILE named: the database's default type does not apply
    QString Contents = QStringLiteral("PERMANENT"); // PERMANENT, TEMPORARY, UNDO

    // CREATE TABLESPACE's files, ALTER TABLESPACE ADD DATAFILE | TEMPFILE
    QString FileKind; // DATAFILE or TEMPFILE
    std::vector<TStorageFileClause> Files;

    // ALTER: ADD, RENAME, COALESCE, ONLINE, OFFLINE, READ ONLY, READ WRITE, BEGIN BACKUP,
    // END BACKUP, LOGGING, NOLOGGING, FORCE LOGGING, NO FORCE LOGGING, STORAGE, SHRINK,
    // RETENTION, DEFAULT STORAGE, MINIMUM EXTENT (tablespaces and rollback segments);
    // RESIZE, AUTOEXTEND, ONLINE, OFFLINE (ALTER DATABASE DATAFILE | TEMPFILE)
    QString Action;
    TIdent NewName;             // RENAME TO
    QStringList FileNames;      // ALTER DATABASE DATAFILE 'a', 'b'
    std::vector<int> FileOffsets;
    std::optional<long long> Resize;
    std::optional<TStorageAutoExtend> AutoExtend;

    // ALTER DATABASE: OPEN, MOUNT, RECOVER, ADD LOGFILE, ADD LOGFILE MEMBER, DROP LOGFILE,
    // DROP LOGFILE MEMBER, CLEAR LOGFILE, RENAME FILE, SET DEFAULT TABLESPACE TYPE,
    // DEFAULT TABLESPACE, DEFAULT TEMPORARY TABLESPACE, RENAME GLOBAL_NAME,
    // ENABLE / DISABLE BLOCK CHANGE TRACKING
    QString Recover;                  // DATABASE, TABLESPACE, DATAFILE, LOGFILE, CONTINUE, CANCEL, MANAGED
    std::vector<TIdent> Tablespaces;  // RECOVER TABLESPACE a, b
    std::vector<long long> FileNumbers; // RECOVER DATAFILE 4
    std::vector<int> LogGroups;       // GROUP n of the log clauses (0: none given), one per log
    std::vector<QStringList> LogMembers; // the members of each log named
    std::vector<int> LogOffsets;
    std::optional<long long> LogSize; // ADD LOGFILE .. SIZE n
    bool LogReuse = false;
    bool Unarchived = false;          // CLEAR UNARCHIVED LOGFILE
    QStringList NewFileNames;         // RENAME FILE .. TO 'a', 'b'
    QString TablespaceType;           // SET DEFAULT BIGFILE | SMALLFILE TABLESPACE
    QString GlobalName;               // RENAME GLOBAL_NAME TO a.b.c
    QString TrackingFile;             // ENABLE BLOCK CHANGE TRACKING USING FILE 'f'

    // tablespace attributes
    std::optional<long long> MinimumExtent, BlockSize, UniformSize;
    QString Logging;           // LOGGING, NOLOGGING
    bool ForceLogging = false;
    bool Encrypted = false;               // ENCRYPTION [USING 'algorithm'] [ENCRYPT]
    std::optional<QString> SpaceGroup;    // TABLESPACE GROUP name | '' of a temporary tablespace
    QString ExtentManagement;  // LOCAL, DICTIONARY
    QString Allocation;        // SYSTEM (AUTOALLOCATE), UNIFORM
    QString SegmentSpace;      // AUTO, MANUAL
    QString Retention;         // GUARANTEE, NOGUARANTEE
    QString Status;            // ONLINE, OFFLINE
    std::optional<TStorageAttributes> Storage; // DEFAULT STORAGE / a rollback segment's STORAGE
    TIdent Tablespace;         // a rollback segment's TABLESPACE

    // DROP TABLESPACE
    bool IncludingContents = false;
    bool AndDatafiles = false;
    bool CascadeConstraints = false;
};

// Whether the tokens after CREATE, ALTER or DROP begin one of these statements.
bool StorageStatementAhead(const TSqlParser &parser, const QString &verb);
// Parses the statement after its verb (the parser stands after CREATE, ALTER or DROP).
TStatementPtr ParseStorageStatement(TSqlParser &parser, const QString &verb);
// Oracle's command number of the statement (V$SQL.COMMAND_TYPE).
int StorageCommandCode(const TStorageStmt &stmt);

} // namespace engine
