// AUDIT and NOAUDIT of traditional auditing: the options are checked as Oracle checks them and
// recorded (brv_stmt_audit for statement options and system privileges, brv_obj_audit for an
// object's operations), so the AUDIT_OPTS views show them; and the audit trail they call for
// (AUDIT_TRAIL = DB), written at the end of each audited statement and at logon and logoff.

#include "engine/ddl/AdminStatements.h"

#include "engine/Engine.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/Catalog.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/translate/Translator.h"
#include "engine/session/DynamicState.h"
#include "engine/types/OraDateTime.h"

#include <QCoreApplication>
#include <QDateTime>

#include <atomic>
#include <mutex>
#include <unordered_map>

#include <QStringList>

#include <algorithm>
#include <vector>

namespace engine
{

namespace
{

[[noreturn]] void AuditFail(int code, const QString &text, int offset)
{
    throw EEngineError(code, text, offset);
}

[[noreturn]] void InvalidOption(int offset)
{
    AuditFail(956, QStringLiteral("missing or invalid auditing option"), offset);
}

// The statement options that are shortcuts for groups of statements; ALL stands for the first
// group (the second is only named one by one).
const QStringList &ShortcutOptions()
{
    static const QStringList options = {
        QStringLiteral("ALTER SYSTEM"),
        QStringLiteral("CLUSTER"),
        QStringLiteral("CONTEXT"),
        QStringLiteral("DATABASE LINK"),
        QStringLiteral("DIMENSION"),
        QStringLiteral("DIRECTORY"),
        QStringLiteral("INDEX"),
        QStringLiteral("MATERIALIZED VIEW"),
        QStringLiteral("NOT EXISTS"),
        QStringLiteral("OUTLINE"),
        QStringLiteral("PROCEDURE"),
        QStringLiteral("PROFILE"),
        QStringLiteral("PUBLIC DATABASE LINK"),
        QStringLiteral("PUBLIC SYNONYM"),
        QStringLiteral("ROLE"),
        QStringLiteral("ROLLBACK SEGMENT"),
        QStringLiteral("SEQUENCE"),
        QStringLiteral("SESSION"),
        QStringLiteral("SYNONYM"),
        QStringLiteral("SYSTEM AUDIT"),
        QStringLiteral("SYSTEM GRANT"),
        QStringLiteral("TABLE"),
        QStringLiteral("TABLESPACE"),
        QStringLiteral("TRIGGER"),
        QStringLiteral("TYPE"),
        QStringLiteral("USER"),
        QStringLiteral("VIEW"),
    };
    return options;
}

const QStringList &AdditionalOptions()
{
    static const QStringList options = {
        QStringLiteral("ALTER SEQUENCE"),    QStringLiteral("ALTER TABLE"),
        QStringLiteral("COMMENT TABLE"),     QStringLiteral("DELETE TABLE"),
        QStringLiteral("EXECUTE DIRECTORY"), QStringLiteral("EXECUTE PROCEDURE"),
        QStringLiteral("GRANT DIRECTORY"),   QStringLiteral("GRANT PROCEDURE"),
        QStringLiteral("GRANT SEQUENCE"),    QStringLiteral("GRANT TABLE"),
        QStringLiteral("GRANT TYPE"),        QStringLiteral("INSERT TABLE"),
        QStringLiteral("LOCK TABLE"),        QStringLiteral("SELECT SEQUENCE"),
        QStringLiteral("SELECT TABLE"),      QStringLiteral("UPDATE TABLE"),
        QStringLiteral("ALL STATEMENTS"),
    };
    return options;
}

// Options that audit statements other than DDL: these honour BY SESSION, which is their default;
// DDL is always audited by access.
bool AuditsByAccessOnly(const QString &option)
{
    static const QStringList notDdl = {
        QStringLiteral("CREATE SESSION"),    QStringLiteral("NOT EXISTS"),
        QStringLiteral("DELETE TABLE"),      QStringLiteral("EXECUTE DIRECTORY"),
        QStringLiteral("EXECUTE PROCEDURE"), QStringLiteral("INSERT TABLE"),
        QStringLiteral("LOCK TABLE"),        QStringLiteral("SELECT SEQUENCE"),
        QStringLiteral("SELECT TABLE"),      QStringLiteral("UPDATE TABLE"),
        QStringLiteral("ALTER SYSTEM"),
    };
    if (notDdl.contains(option)) {
        return false;
    }
    // privileges that allow queries, DML and calls rather than DDL
    for (const char *word :
         {"SELECT ANY", "INSERT ANY", "UPDATE ANY", "DELETE ANY", "LOCK ANY", "EXECUTE ANY",
          "READ ANY", "FLASHBACK ANY", "EXEMPT ", "DEBUG ANY", "ALTER SESSION",
          "RESTRICTED SESSION", "BECOME USER", "UNLIMITED TABLESPACE"}) {
        if (option.startsWith(QLatin1String(word))) {
            return false;
        }
    }
    return true;
}

// The columns of the OBJ_AUDIT_OPTS views, by the operation they audit.
struct TObjectOperation {
    const char *Name;
    const char *Column;
};

const std::vector<TObjectOperation> &ObjectOperations()
{
    static const std::vector<TObjectOperation> operations = {
        {"ALTER", "ALT"},  {"AUDIT", "AUD"},  {"COMMENT", "COM"},   {"DELETE", "DEL"},
        {"GRANT", "GRA"},  {"INDEX", "IND"},  {"INSERT", "INS"},    {"LOCK", "LOC"},
        {"RENAME", "REN"}, {"SELECT", "SEL"}, {"UPDATE", "UPD"},    {"EXECUTE", "EXE"},
        {"READ", "REA"},   {"WRITE", "WRI"},  {"FLASHBACK", "FBK"},
    };
    return operations;
}

// The operations Oracle audits on an object of each type (what ALL ON the object stands for).
QStringList OperationsOf(const QString &type)
{
    if (type == QLatin1String("TABLE")) {
        return {QStringLiteral("ALT"), QStringLiteral("AUD"), QStringLiteral("COM"),
                QStringLiteral("DEL"), QStringLiteral("GRA"), QStringLiteral("IND"),
                QStringLiteral("INS"), QStringLiteral("LOC"), QStringLiteral("REN"),
                QStringLiteral("SEL"), QStringLiteral("UPD"), QStringLiteral("FBK")};
    }
    if (type == QLatin1String("VIEW")) {
        return {QStringLiteral("AUD"), QStringLiteral("COM"), QStringLiteral("DEL"),
                QStringLiteral("GRA"), QStringLiteral("INS"), QStringLiteral("LOC"),
                QStringLiteral("REN"), QStringLiteral("SEL"), QStringLiteral("UPD"),
                QStringLiteral("FBK")};
    }
    if (type == QLatin1String("MATERIALIZED VIEW")) {
        return {QStringLiteral("ALT"), QStringLiteral("AUD"), QStringLiteral("COM"),
                QStringLiteral("DEL"), QStringLiteral("IND"), QStringLiteral("INS"),
                QStringLiteral("LOC"), QStringLiteral("SEL"), QStringLiteral("UPD")};
    }
    if (type == QLatin1String("SEQUENCE")) {
        return {QStringLiteral("ALT"), QStringLiteral("AUD"), QStringLiteral("GRA"),
                QStringLiteral("SEL")};
    }
    if (type == QLatin1String("PROCEDURE") || type == QLatin1String("FUNCTION") ||
        type == QLatin1String("PACKAGE") || type == QLatin1String("TYPE") ||
        type == QLatin1String("LIBRARY") || type == QLatin1String("OPERATOR") ||
        type == QLatin1String("INDEXTYPE") || type == QLatin1String("JAVA SOURCE") ||
        type == QLatin1String("JAVA CLASS")) {
        return {QStringLiteral("AUD"), QStringLiteral("EXE"), QStringLiteral("GRA")};
    }
    if (type == QLatin1String("DIRECTORY")) {
        return {QStringLiteral("AUD"), QStringLiteral("EXE"), QStringLiteral("GRA"),
                QStringLiteral("REA"), QStringLiteral("WRI")};
    }
    return {};
}

// The object of ON: in the schema named (or the session's), else through a synonym; a
// directory among the directories.
std::optional<TObjectRef> AuditedObject(TSessionImpl &s, const TAuditStmt &stmt)
{
    TCatalog cat(s.Conn);
    if (stmt.Directory) {
        auto dir = cat.FindObject(QStringLiteral("SYS"), stmt.Object.Name.Name);
        return dir && dir->Type == QLatin1String("DIRECTORY") ? dir : std::nullopt;
    }
    const QString owner = stmt.Object.Schema.IsEmpty() ? s.Schema : stmt.Object.Schema.Name;
    auto obj = cat.FindObject(owner, stmt.Object.Name.Name);
    if (!obj && stmt.Object.Schema.IsEmpty()) {
        obj = cat.FindObject(QStringLiteral("PUBLIC"), stmt.Object.Name.Name);
    }
    for (int hops = 0; obj && obj->Type == QLatin1String("SYNONYM") && hops < 16; ++hops) {
        TSqlStmt target(
            s.Conn,
            QStringLiteral("SELECT table_owner, table_name FROM brv_synonyms WHERE obj_id = ? AND "
                           "db_link IS NULL"));
        target.Bind(1, obj->ObjectId);
        obj = target.Step() ? cat.FindObject(target.Text(0), target.Text(1)) : std::nullopt;
    }
    if (obj && obj->Type == QLatin1String("DIRECTORY")) {
        obj.reset();
    }
    return obj;
}

// A flag of the OBJ_AUDIT_OPTS views: S by session, A by access, - not audited.
QString MergeFlag(const QString &old, bool set, bool remove, const QString &mode)
{
    if (remove) {
        return set ? QStringLiteral("-") : old;
    }
    return set ? mode : old;
}

void AuditObject(TSessionImpl &s, const TAuditStmt &stmt)
{
    const std::optional<TObjectRef> obj = AuditedObject(s, stmt);
    if (!obj) {
        AuditFail(942, QStringLiteral("table or view does not exist"), stmt.Object.Offset);
    }
    // One's own objects, or AUDIT ANY; a directory always needs AUDIT ANY.
    if ((stmt.Directory || obj->Owner != s.User) &&
        !s.HasSystemPrivilege(QStringLiteral("AUDIT ANY"))) {
        if (!stmt.Directory) {
            // an object the user cannot see at all is missing (ORA-00942)
            TTranslator::CheckObjectPrivilege(s, obj->ObjectId, obj->Owner,
                                              QStringLiteral("SELECT"), stmt.Object.Offset);
        }
        AuditFail(1031, QStringLiteral("insufficient privileges"), stmt.Object.Offset);
    }
    const QStringList allowed = OperationsOf(obj->Type);
    if (allowed.isEmpty()) {
        AuditFail(942, QStringLiteral("table or view does not exist"), stmt.Object.Offset);
    }
    QStringList columns;
    for (const TIdent &option : stmt.Options) {
        if (option.Name == QLatin1String("ALL")) {
            columns << allowed;
            continue;
        }
        const auto &ops = ObjectOperations();
        const auto it = std::find_if(ops.begin(), ops.end(), [&](const TObjectOperation &o) {
            return option.Name == QLatin1String(o.Name);
        });
        if (it == ops.end() || !allowed.contains(QLatin1String(it->Column))) {
            InvalidOption(option.Offset);
        }
        columns << QLatin1String(it->Column);
    }
    const QString mode =
        stmt.Mode == QLatin1String("ACCESS") ? QStringLiteral("A") : QStringLiteral("S");
    for (const QString &column : columns) {
        QString success = QStringLiteral("-");
        QString failure = QStringLiteral("-");
        {
            TSqlStmt find(s.Conn, QStringLiteral("SELECT success, failure FROM brv_obj_audit WHERE "
                                                 "obj_id = ? AND operation = ?"));
            find.Bind(1, obj->ObjectId).Bind(2, column);
            if (find.Step()) {
                success = find.Text(0);
                failure = find.Text(1);
            }
        }
        success = MergeFlag(success, stmt.Successful, stmt.NoAudit, mode);
        failure = MergeFlag(failure, stmt.Unsuccessful, stmt.NoAudit, mode);
        if (success == QLatin1String("-") && failure == QLatin1String("-")) {
            TSqlStmt(s.Conn,
                     QStringLiteral("DELETE FROM brv_obj_audit WHERE obj_id = ? AND operation = ?"))
                .BindAll({obj->ObjectId, column})
                .Run();
        } else {
            TSqlStmt(s.Conn,
                     QStringLiteral(
                         "INSERT INTO brv_obj_audit(obj_id, operation, success, failure) VALUES(?, "
                         "?, ?, ?) "
                         "ON CONFLICT(obj_id, operation) DO UPDATE SET success = excluded.success, "
                         "failure = excluded.failure"))
                .BindAll({obj->ObjectId, column, success, failure})
                .Run();
        }
    }
}

// A statement option or system privilege as the views name it, with whether it is a privilege.
struct TStatementOption {
    QString Name;
    bool Privilege = false;
};

std::vector<TStatementOption> StatementOptions(TSessionImpl &s, const TIdent &option)
{
    std::vector<TStatementOption> result;
    const auto add = [&](const QString &name) {
        // SESSION audits logons, which the views show as the CREATE SESSION privilege
        if (name == QLatin1String("SESSION")) {
            result.push_back({QStringLiteral("CREATE SESSION"), true});
        } else {
            result.push_back({name, false});
        }
    };
    if (option.Name == QLatin1String("ALL")) {
        for (const QString &name : ShortcutOptions()) {
            add(name);
        }
        return result;
    }
    if (ShortcutOptions().contains(option.Name) || AdditionalOptions().contains(option.Name)) {
        add(option.Name);
        return result;
    }
    if (option.Name == QLatin1String("ALL PRIVILEGES")) {
        TSqlStmt all(
            s.Conn,
            QStringLiteral("SELECT name FROM brv_dict_privilege_map ORDER BY privilege DESC"));
        while (all.Step()) {
            result.push_back({all.Text(0), true});
        }
        return result;
    }
    if (SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_dict_privilege_map WHERE name = ?"),
                  {option.Name})
            .isValid()) {
        result.push_back({option.Name, true});
        return result;
    }
    InvalidOption(option.Offset);
}

void AuditStatements(TSessionImpl &s, const TAuditStmt &stmt)
{
    if (!s.HasSystemPrivilege(QStringLiteral("AUDIT SYSTEM"))) {
        AuditFail(1031, QStringLiteral("insufficient privileges"), stmt.Offset);
    }
    TCatalog cat(s.Conn);
    QStringList users;
    for (const TIdent &user : stmt.Users) {
        if (!cat.UserExists(user.Name)) {
            AuditFail(1918, QStringLiteral("user '%1' does not exist").arg(user.Name), user.Offset);
        }
        users << user.Name;
    }
    if (users.isEmpty()) {
        users
            << QString(); // every user, kept as '' (a key column): the views show a NULL user name
    }
    std::vector<TStatementOption> options;
    for (const TIdent &option : stmt.Options) {
        for (TStatementOption &o : StatementOptions(s, option)) {
            options.push_back(std::move(o));
        }
    }
    for (const QString &user : users) {
        for (const TStatementOption &option : options) {
            // BY SESSION unless BY ACCESS is asked for or the option audits DDL
            const bool bySession =
                stmt.Mode != QLatin1String("ACCESS") && !AuditsByAccessOnly(option.Name);
            const QString mode =
                bySession ? QStringLiteral("BY SESSION") : QStringLiteral("BY ACCESS");
            QString success = QStringLiteral("NOT SET");
            QString failure = QStringLiteral("NOT SET");
            {
                TSqlStmt find(
                    s.Conn,
                    QStringLiteral("SELECT success, failure FROM brv_stmt_audit WHERE user_name = "
                                   "coalesce(?, '') AND audit_option = ?"));
                find.Bind(1, user).Bind(2, option.Name);
                if (find.Step()) {
                    success = find.Text(0);
                    failure = find.Text(1);
                }
            }
            if (stmt.NoAudit) {
                success = stmt.Successful ? QStringLiteral("NOT SET") : success;
                failure = stmt.Unsuccessful ? QStringLiteral("NOT SET") : failure;
            } else {
                success = stmt.Successful ? mode : success;
                failure = stmt.Unsuccessful ? mode : failure;
            }
            if (success == QLatin1String("NOT SET") && failure == QLatin1String("NOT SET")) {
                TSqlStmt(s.Conn,
                         QStringLiteral(
                             "DELETE FROM brv_stmt_audit WHERE user_name = coalesce(?, '') AND "
                             "audit_option = ?"))
                    .BindAll({user, option.Name})
                    .Run();
            } else {
                TSqlStmt(s.Conn,
                         QStringLiteral("INSERT INTO brv_stmt_audit(user_name, audit_option, "
                                        "privilege, success, failure) "
                                        "VALUES(coalesce(?, ''), ?, ?, ?, ?) ON "
                                        "CONFLICT(user_name, audit_option) DO UPDATE SET "
                                        "success = excluded.success, failure = excluded.failure"))
                    .BindAll({user, option.Name, option.Privilege ? 1 : 0, success, failure})
                    .Run();
            }
        }
    }
}

} // namespace

void RunAudit(TSessionImpl &session, const TAuditStmt &stmt)
{
    AuditOptionsChanged();
    if (stmt.HasObject) {
        AuditObject(session, stmt);
    } else {
        AuditStatements(session, stmt);
    }
}

// ---------------------------------------------------------------------------------------------
// The audit trail

namespace
{

// Raised by every AUDIT and NOAUDIT: a connection asks again whether any option is set.
std::atomic<long long> gAuditGeneration{1};

// One record of the trail, as brv_aud keeps it.
struct TAuditRow {
    int Action = 0;
    QString Owner, Object, PrivUsed, Option;
    int ReturnCode = 0;
    QString Time, Extended; // when it happened
};

struct TAuditOptionsSeen {
    long long Generation = 0;
    bool Statements = false; // brv_stmt_audit has rows
    bool Objects = false;    // brv_obj_audit has rows
    // records not yet written: another session held the write lock when they were made
    std::vector<TAuditRow> Pending;
};

// What each connection found, by connection; dropped when its session ends.
std::mutex gAuditSeenMutex;
std::unordered_map<sqlite3 *, TAuditOptionsSeen> gAuditSeen;

TAuditOptionsSeen AuditOptionsOf(sqlite3 *conn)
{
    const long long generation = gAuditGeneration.load(std::memory_order_acquire);
    {
        std::lock_guard lock(gAuditSeenMutex);
        const auto it = gAuditSeen.find(conn);
        if (it != gAuditSeen.end() && it->second.Generation == generation) {
            return it->second;
        }
    }
    const bool statements = SqlScalar(conn, QStringLiteral("SELECT 1 FROM brv_stmt_audit LIMIT 1")).isValid();
    const bool objects = SqlScalar(conn, QStringLiteral("SELECT 1 FROM brv_obj_audit LIMIT 1")).isValid();
    std::lock_guard lock(gAuditSeenMutex);
    TAuditOptionsSeen &seen = gAuditSeen[conn];
    seen.Generation = generation;
    seen.Statements = statements;
    seen.Objects = objects;
    TAuditOptionsSeen copy = seen;
    copy.Pending.clear();
    return copy;
}

// A statement of the trail: its command code and name, and the statement option that audits it.
struct TAuditedCommand {
    int Code;
    const char *Name;
    const char *Option;
};

constexpr TAuditedCommand kAuditedCommands[] = {
    {1, "CREATE TABLE", "TABLE"},       {2, "INSERT", "INSERT TABLE"},
    {3, "SELECT", "SELECT TABLE"},      {6, "UPDATE", "UPDATE TABLE"},
    {7, "DELETE", "DELETE TABLE"},      {9, "CREATE INDEX", "INDEX"},
    {10, "DROP INDEX", "INDEX"},        {11, "ALTER INDEX", "INDEX"},
    {12, "DROP TABLE", "TABLE"},        {13, "CREATE SEQUENCE", "SEQUENCE"},
    {14, "ALTER SEQUENCE", "ALTER SEQUENCE"}, {15, "ALTER TABLE", "ALTER TABLE"},
    {16, "DROP SEQUENCE", "SEQUENCE"},  {19, "CREATE SYNONYM", "SYNONYM"},
    {20, "DROP SYNONYM", "SYNONYM"},    {21, "CREATE VIEW", "VIEW"},
    {22, "DROP VIEW", "VIEW"},          {24, "CREATE PROCEDURE", "PROCEDURE"},
    {26, "LOCK TABLE", "LOCK TABLE"},   {29, "COMMENT", "COMMENT TABLE"},
    {39, "CREATE TABLESPACE", "TABLESPACE"}, {40, "ALTER TABLESPACE", "TABLESPACE"},
    {41, "DROP TABLESPACE", "TABLESPACE"}, {43, "ALTER USER", "USER"},
    {49, "ALTER SYSTEM", "ALTER SYSTEM"}, {51, "CREATE USER", "USER"},
    {52, "CREATE ROLE", "ROLE"},        {53, "DROP USER", "USER"},
    {54, "DROP ROLE", "ROLE"},          {55, "SET ROLE", "ROLE"},
    {59, "CREATE TRIGGER", "TRIGGER"},  {60, "ALTER TRIGGER", "TRIGGER"},
    {61, "DROP TRIGGER", "TRIGGER"},    {68, "DROP PROCEDURE", "PROCEDURE"},
    {77, "CREATE TYPE", "TYPE"},        {78, "DROP TYPE", "TYPE"},
    {79, "ALTER ROLE", "ROLE"},         {85, "TRUNCATE TABLE", "TABLE"},
    {91, "CREATE FUNCTION", "PROCEDURE"}, {92, "DROP FUNCTION", "PROCEDURE"},
    {94, "CREATE PACKAGE", "PROCEDURE"}, {95, "DROP PACKAGE", "PROCEDURE"},
    {97, "CREATE PACKAGE BODY", "PROCEDURE"}, {98, "DROP PACKAGE BODY", "PROCEDURE"},
};

const TAuditedCommand *AuditedCommand(int code)
{
    for (const TAuditedCommand &c : kAuditedCommands) {
        if (c.Code == code) {
            return &c;
        }
    }
    return nullptr;
}

// The object a DDL statement names.
std::pair<QString, QString> DdlObjectOf(const TSessionImpl &s, const TStatementNode &node)
{
    const TObjectName *name = nullptr;
    switch (node.Kind) {
    case TNodeKind::nkCreateTable:
        name = &static_cast<const TCreateTableStmt &>(node).Name;
        break;
    case TNodeKind::nkDrop:
        name = &static_cast<const TDropStmt &>(node).Name;
        break;
    case TNodeKind::nkTruncate:
        name = &static_cast<const TTruncateStmt &>(node).Table;
        break;
    case TNodeKind::nkAlterTable:
        name = &static_cast<const TAlterTableStmt &>(node).Table;
        break;
    case TNodeKind::nkCreateView:
        name = &static_cast<const TCreateViewStmt &>(node).Name;
        break;
    case TNodeKind::nkCreateIndex:
        name = &static_cast<const TCreateIndexStmt &>(node).Name;
        break;
    default:
        return {};
    }
    return {name->Schema.IsEmpty() ? s.Schema : name->Schema.Name, name->Name.Name};
}

QString AuditNow()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Now in the stored form of TIMESTAMP(6) WITH TIME ZONE (EXTENDED_TIMESTAMP).
QString AuditNowExtended()
{
    const QDateTime now = QDateTime::currentDateTime();
    TOraDateTime t;
    t.Year = now.date().year();
    t.Month = now.date().month();
    t.Day = now.date().day();
    t.Hour = now.time().hour();
    t.Minute = now.time().minute();
    t.Second = now.time().second();
    t.Nanos = now.time().msec() * 1000000;
    t.HasTimeZone = true;
    t.TzMinutes = now.offsetFromUtc() / 60;
    return t.EncodeTimestampTZ();
}

// Writes records in the session's transaction (the session holds the write lock); with none
// open, in a transaction of their own when the write lock is free at once. Records that find the
// lock held by another session wait, in memory, for the session's next audited statement (or its
// logoff): an audited statement never waits for another session.
void WriteAuditRows(TSessionImpl &s, std::vector<TAuditRow> rows)
{
    static std::atomic<long long> entries{0};
    {
        std::lock_guard lock(gAuditSeenMutex);
        auto &pending = gAuditSeen[s.Conn].Pending;
        rows.insert(rows.begin(), pending.begin(), pending.end());
        pending.clear();
    }
    if (rows.empty()) {
        return;
    }
    QString osUser, machine;
    if (s.Dyn) {
        std::lock_guard lock(s.Dyn->Mutex);
        osUser = s.Dyn->OsUser;
        machine = s.Dyn->Machine;
    }
    const bool own = !s.InTransaction;
    if (own) {
        s.NoWait = true;
        const int rc = sqlite3_exec(s.Conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        s.NoWait = false;
        if (rc != SQLITE_OK) {
            std::lock_guard lock(gAuditSeenMutex);
            auto &pending = gAuditSeen[s.Conn].Pending;
            pending.insert(pending.end(), rows.begin(), rows.end());
            return;
        }
    }
    try {
        TSqlStmt insert(s.Conn, QStringLiteral(
            "INSERT INTO brv_aud(sessionid, entryid, statementid, ts, ext_ts, os_username, username, userhost, terminal, "
            "action, obj_owner, obj_name, priv_used, audit_option, returncode, client_id, os_process) "
            "VALUES(?, ?, ?, ?, ?, ?, ?, ?, 'unknown', ?, ?, ?, ?, ?, ?, ?, ?)"));
        const long long statement = ++entries;
        for (const TAuditRow &r : rows) {
            insert.BindAll({s.Sid, ++entries, statement, r.Time, r.Extended, osUser, s.User, machine, r.Action,
                            r.Owner.isEmpty() ? QVariant() : QVariant(r.Owner),
                            r.Object.isEmpty() ? QVariant() : QVariant(r.Object),
                            r.PrivUsed.isEmpty() ? QVariant() : QVariant(r.PrivUsed),
                            r.Option.isEmpty() ? QVariant() : QVariant(r.Option), r.ReturnCode,
                            s.ClientIdentifier.isEmpty() ? QVariant() : QVariant(s.ClientIdentifier),
                            QString::number(QCoreApplication::applicationPid())})
                .Run();
        }
    } catch (...) {
        if (own) {
            sqlite3_exec(s.Conn, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        throw;
    }
    if (own) {
        sqlite3_exec(s.Conn, "COMMIT", nullptr, nullptr, nullptr);
    }
}

// A record of now.
TAuditRow AuditRow(int action, int returnCode)
{
    TAuditRow r;
    r.Action = action;
    r.ReturnCode = returnCode;
    r.Time = AuditNow();
    r.Extended = AuditNowExtended();
    return r;
}

// The statement option rows of brv_stmt_audit that audit the user for the outcome: success
// or failure column set.
bool StatementAudited(TSessionImpl &s, const QString &option, bool success)
{
    TSqlStmt find(s.Conn, QStringLiteral("SELECT 1 FROM brv_stmt_audit WHERE user_name IN ('', ?) AND audit_option = ? "
                                         "AND %1 <> 'NOT SET' LIMIT 1")
                              .arg(success ? QStringLiteral("success") : QStringLiteral("failure")));
    find.Bind(1, s.User).Bind(2, option);
    return find.Step();
}

} // namespace

void AuditOptionsChanged()
{
    gAuditGeneration.fetch_add(1, std::memory_order_acq_rel);
}

void AuditStatementEnded(TSessionImpl &s, const TStatementNode *node, int command,
                         const std::map<QString, QStringList> &objects, int returnCode)
{
    const TAuditedCommand *c = AuditedCommand(command);
    if (c == nullptr || s.Conn == nullptr) {
        return;
    }
    const TAuditOptionsSeen seen = AuditOptionsOf(s.Conn);
    if (!seen.Statements && !seen.Objects) {
        return;
    }
    const bool success = returnCode == 0;
    std::vector<TAuditRow> rows;
    const auto ddlObject = node != nullptr ? DdlObjectOf(s, *node) : std::pair<QString, QString>();
    if (seen.Statements) {
        const QString option = QString::fromLatin1(c->Option);
        const QString privilege = QString::fromLatin1(c->Name);
        const bool byOption = StatementAudited(s, option, success);
        // a system privilege audited under the statement's own name (CREATE TABLE)
        const bool byPrivilege = !byOption && StatementAudited(s, privilege, success);
        if (byOption || byPrivilege) {
            TAuditRow r = AuditRow(c->Code, returnCode);
            r.Owner = ddlObject.first;
            r.Object = ddlObject.second;
            if (byPrivilege) {
                r.PrivUsed = privilege;
            } else {
                r.Option = option;
            }
            if (r.Object.isEmpty() && !objects.empty()) {
                const QStringList &first = objects.begin()->second;
                r.Owner = first.value(0);
                r.Object = first.value(1);
            }
            rows.push_back(r);
        }
    }
    if (seen.Objects && (command == 2 || command == 3 || command == 6 || command == 7)) {
        // the table a DML statement writes is its first (alias t1); every other object is read
        const char *targetOp = command == 2 ? "INS" : command == 6 ? "UPD" : command == 7 ? "DEL" : "SEL";
        TCatalog cat(s.Conn);
        std::vector<std::pair<QString, QString>> done;
        for (const auto &[alias, object] : objects) {
            const std::pair<QString, QString> key{object.value(0), object.value(1)};
            if (std::find(done.begin(), done.end(), key) != done.end()) {
                continue;
            }
            done.push_back(key);
            const auto found = cat.FindObject(key.first, key.second);
            if (!found) {
                continue;
            }
            const QString op = QString::fromLatin1(alias == QLatin1String("t1") ? targetOp : "SEL");
            TSqlStmt find(s.Conn, QStringLiteral("SELECT 1 FROM brv_obj_audit WHERE obj_id = ? AND operation = ? AND %1 <> '-'")
                                      .arg(success ? QStringLiteral("success") : QStringLiteral("failure")));
            find.Bind(1, found->ObjectId).Bind(2, op);
            if (find.Step()) {
                TAuditRow r = AuditRow(c->Code, returnCode);
                r.Owner = key.first;
                r.Object = key.second;
                rows.push_back(r);
            }
        }
    }
    bool pending = false;
    {
        std::lock_guard lock(gAuditSeenMutex);
        const auto it = gAuditSeen.find(s.Conn);
        pending = it != gAuditSeen.end() && !it->second.Pending.empty();
    }
    if (!rows.empty() || pending) {
        WriteAuditRows(s, std::move(rows));
    }
}

void AuditLogon(TSessionImpl &s)
{
    if (s.Conn == nullptr || !AuditOptionsOf(s.Conn).Statements) {
        return;
    }
    if (StatementAudited(s, QStringLiteral("CREATE SESSION"), true)) {
        TAuditRow r = AuditRow(100, 0);
        r.PrivUsed = QStringLiteral("CREATE SESSION");
        WriteAuditRows(s, {r});
    }
}

void AuditLogoff(TSessionImpl &s)
{
    if (s.Conn == nullptr) {
        return;
    }
    bool audited = false;
    bool pending = false;
    {
        std::lock_guard lock(gAuditSeenMutex);
        const auto it = gAuditSeen.find(s.Conn);
        audited = it != gAuditSeen.end() && it->second.Statements;
        pending = it != gAuditSeen.end() && !it->second.Pending.empty();
    }
    const auto forget = [&s] {
        std::lock_guard lock(gAuditSeenMutex);
        gAuditSeen.erase(s.Conn);
    };
    if (!audited && !pending) {
        forget();
        return;
    }
    try {
        if (pending) {
            WriteAuditRows(s, {});
        }
        forget();
        // the session's logon record becomes its logoff record, as Oracle's does
        const bool own = !s.InTransaction;
        if (own && sqlite3_exec(s.Conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            return;
        }
        TSqlStmt(s.Conn, QStringLiteral("UPDATE brv_aud SET action = 101, logoff_time = ? WHERE sessionid = ? AND "
                                        "action = 100 AND logoff_time IS NULL"))
            .BindAll({AuditNow(), s.Sid})
            .Run();
        if (own) {
            sqlite3_exec(s.Conn, "COMMIT", nullptr, nullptr, nullptr);
        }
    } catch (...) {
        // a session that ends keeps going: its logoff is not recorded
        forget();
    }
}

QString AuditActionName(int action)
{
    if (action == 100) {
        return QStringLiteral("LOGON");
    }
    if (action == 101) {
        return QStringLiteral("LOGOFF");
    }
    const TAuditedCommand *c = AuditedCommand(action);
    return c != nullptr ? QString::fromLatin1(c->Name) : QString();
}

} // namespace engine
