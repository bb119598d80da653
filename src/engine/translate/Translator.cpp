/*
 * Turns parsed Oracle statements into SQLite SQL and enforces Oracle's object privileges on the
 * way. Translate numbers the binds, hands the statement to the routine for its kind and gathers
 * binds and aliases into the result. Table names go through ResolveObject, which follows synonyms,
 * checks privileges and refreshes views; TableItem then turns the resolved object into a scope
 * entry with its own SQL alias. Privilege checks read the grant tables through a shared recursive
 * role query, and column grants also depend on a per-thread column list set by
 * TColumnPrivilegeScope. Failures leave as EEngineError carrying an ORA number and a text offset.
 */
#include "engine/translate/Translator.h"

#include "engine/sql/AstStorage.h"
#include "engine/storage/MViewCatalog.h"
#include "engine/plsql/PlsqlStored.h"

#include "engine/storage/Catalog.h"
#include "engine/translate/ColumnPrivileges.h"
#include "engine/translate/Views.h"
#include "engine/storage/PartitionCatalog.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/dict/Dictionary.h"
#include "engine/functions/TypeRules.h"
#include "engine/functions/TypeRulesHelpers.h"
#include "engine/sql/Parser.h"
#include "engine/sql/Lexer.h"
#include "engine/types/OraDateTime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace engine {

namespace {

// Lists the roles reached from grantee ?1, directly or through other roles. UNION drops
// duplicates, so roles granted in a circle still end the recursion. A query appended to this must
// keep ?1 for the grantee and number its own parameters from ?2.
const char *const kTrRolesCte = "WITH RECURSIVE r(role) AS (SELECT granted_role FROM brv_role_privs WHERE grantee = ?1 "
                                "UNION SELECT p.granted_role FROM brv_role_privs p JOIN r ON p.grantee = r.role) ";

} // namespace

// ---------------------------------------------------------------------------------------------

int CommandCodeOf(const TStatementNode &statement)
{
    // The results are Oracle's command numbers, such as 3 for SELECT and 2 for INSERT. A kind
    // without a case gives 0. Where one node kind serves several commands, the node's flags or
    // type text choose between them.
    switch (statement.Kind) {
    case TNodeKind::nkSelectStmt:
        return 3;
    case TNodeKind::nkInsert:
    case TNodeKind::nkMultiInsert:
        return 2;
    case TNodeKind::nkUpdate:
        return 6;
    case TNodeKind::nkDelete:
        return 7;
    case TNodeKind::nkMerge:
        return 189;
    case TNodeKind::nkLockTable:
        return 26;
    case TNodeKind::nkCommit:
        return 44;
    case TNodeKind::nkRollback:
        return 45;
    case TNodeKind::nkSavepoint:
        return 46;
    case TNodeKind::nkSetTransaction:
        return 48;
    case TNodeKind::nkSetRole:
        return 55;
    case TNodeKind::nkSetConstraints:
        return 90;
    case TNodeKind::nkAlterSession:
        return 42;
    case TNodeKind::nkAlterSystem:
        return 49;
    case TNodeKind::nkExplainPlan:
        return 50;
    case TNodeKind::nkCall:
        return 170;
    case TNodeKind::nkCreateTable:
        return 1;
    case TNodeKind::nkAlterTable:
        return 15;
    case TNodeKind::nkCreateIndex:
        return 9;
    case TNodeKind::nkAlterIndex:
        return 11;
    case TNodeKind::nkCreateView:
        return 21;
    case TNodeKind::nkAlterView:
        return 88;
    case TNodeKind::nkCreateSequence:
        return 13;
    case TNodeKind::nkAlterSequence:
        return 14;
    case TNodeKind::nkCreateSynonym:
        return statement.As<TCreateSynonymStmt>()->Public ? 110 : 19;
    case TNodeKind::nkComment:
        return 29;
    case TNodeKind::nkTruncate:
        return 85;
    case TNodeKind::nkRename:
        return 28;
    case TNodeKind::nkCreateUser:
        return 51;
    case TNodeKind::nkAlterUser:
        return 43;
    case TNodeKind::nkCreateRole:
        return 52;
    case TNodeKind::nkAlterRole:
        return 79;
    case TNodeKind::nkProfile:
        return statement.As<TProfileStmt>()->Create ? 65 : 67;
    case TNodeKind::nkCreateDirectory:
        return 157;
    case TNodeKind::nkCreateContext:
        return 177;
    case TNodeKind::nkGrant:
        return 17;
    case TNodeKind::nkRevoke:
        return 18;
    case TNodeKind::nkPurge: {
        const QString what = statement.As<TPurgeStmt>()->What;
        // Anything that is not one of the four names tested gets 197, so a new PURGE target needs
        // its own test here.
        return what == QLatin1String("TABLE")           ? 200
               : what == QLatin1String("INDEX")         ? 201
               : what == QLatin1String("TABLESPACE")    ? 199
               : what == QLatin1String("DBA_RECYCLEBIN") ? 198
                                                         : 197;
    }
    case TNodeKind::nkFlashbackTable:
        return statement.As<TFlashbackTableStmt>()->ToBeforeDrop ? 202 : 204;
    case TNodeKind::nkRestorePoint:
        return statement.As<TRestorePointStmt>()->Drop ? 207 : 206;
    case TNodeKind::nkEdition:
        return statement.As<TEditionStmt>()->Drop ? 214 : 212;
    case TNodeKind::nkAssociateStatistics:
        return statement.As<TAssociateStatisticsStmt>()->Disassociate ? 169 : 168;
    case TNodeKind::nkAudit: {
        // AUDIT OBJECT / NOAUDIT OBJECT, SYSTEM AUDIT / SYSTEM NOAUDIT
        const auto *a = statement.As<TAuditStmt>();
        // HasObject picks the pair and NoAudit the member: AUDIT on an object gives 30, NOAUDIT
        // without an object gives 105.
        return a->HasObject ? (a->NoAudit ? 31 : 30) : (a->NoAudit ? 105 : 104);
    }
    case TNodeKind::nkAnalyze: {
        const TAnalyzeObject object = statement.As<TAnalyzeStmt>()->Object;
        return object == TAnalyzeObject::aoTable ? 62 : object == TAnalyzeObject::aoIndex ? 63 : 64;
    }
    case TNodeKind::nkAlterSynonym:
        return 192;
    case TNodeKind::nkCreateOperator:
        return 163;
    case TNodeKind::nkSchemaKind: {
        const auto *k = statement.As<TSchemaKindStmt>();
        // The verb matters only for the first three kinds. The later ones return one number
        // whatever the verb is, and a kind that matches no test falls through to 161.
        const bool create = k->Verb == QLatin1String("CREATE");
        if (k->Kind == QLatin1String("INDEXTYPE")) return create ? 164 : 166;
        if (k->Kind == QLatin1String("DIMENSION")) return create ? 174 : 175;
        if (k->Kind == QLatin1String("OUTLINE")) return create ? 180 : 179;
        if (k->Kind == QLatin1String("OPERATOR")) return 183;  // ALTER OPERATOR
        if (k->Kind == QLatin1String("LIBRARY")) return 196;   // ALTER LIBRARY
        return 161;  // ALTER JAVA
    }
    case TNodeKind::nkCreateDbLink:
        return statement.As<TCreateDbLinkStmt>()->Alter ? 225 : 32;
    case TNodeKind::nkStorageAdmin:
        return StorageCommandCode(*statement.As<TStorageStmt>());
    case TNodeKind::nkDrop: {
        const auto *d = statement.As<TDropStmt>();
        const QString t = d->ObjectType;
        if (t == QLatin1String("TABLE")) return 12;
        if (t == QLatin1String("INDEX")) return 10;
        if (t == QLatin1String("VIEW")) return 22;
        if (t == QLatin1String("SEQUENCE")) return 16;
        if (t == QLatin1String("SYNONYM")) return d->Public ? 111 : 20;
        if (t == QLatin1String("USER")) return 53;
        if (t == QLatin1String("ROLE")) return 54;
        if (t == QLatin1String("PROFILE")) return 66;
        if (t == QLatin1String("PROCEDURE")) return 68;
        if (t == QLatin1String("FUNCTION")) return 93;
        if (t == QLatin1String("PACKAGE")) return 96;
        if (t == QLatin1String("PACKAGE BODY")) return 99;
        if (t == QLatin1String("TRIGGER")) return 61;
        if (t == QLatin1String("TYPE")) return 78;
        if (t == QLatin1String("TYPE BODY")) return 83;
        if (t == QLatin1String("DIRECTORY")) return 158;
        if (t == QLatin1String("CONTEXT")) return 178;
        if (t == QLatin1String("OPERATOR")) return 167;
        if (t == QLatin1String("INDEXTYPE")) return 165;
        if (t == QLatin1String("DATABASE LINK")) return 33;
        if (t == QLatin1String("MATERIALIZED VIEW")) return 76;
        if (t == QLatin1String("MATERIALIZED VIEW LOG")) return 73;
        if (t == QLatin1String("CLUSTER")) return 8;
        if (t == QLatin1String("LIBRARY")) return 84;
        // The blank is part of the prefix: a type such as JAVA SOURCE matches, the bare word JAVA
        // does not and ends at 0.
        if (t.startsWith(QLatin1String("JAVA "))) return 162;
        if (t == QLatin1String("DIMENSION")) return 176;
        if (t == QLatin1String("OUTLINE")) return 181;
        return 0;
    }
    case TNodeKind::nkCreateMView:
        return 74;
    case TNodeKind::nkAlterMView:
        return 75;
    case TNodeKind::nkMViewLog:
        return statement.As<TMViewLogStmt>()->Create ? 71 : 72;
    case TNodeKind::nkCluster:
        return statement.As<TClusterStmt>()->Create ? 4 : 5;
    case TNodeKind::nkPlsqlUnit: {
        const QString t = statement.As<TPlsqlUnitStmt>()->UnitType;
        if (t == QLatin1String("PROCEDURE")) return 24;
        if (t == QLatin1String("FUNCTION")) return 91;
        if (t == QLatin1String("PACKAGE")) return 94;
        if (t == QLatin1String("PACKAGE BODY")) return 97;
        if (t == QLatin1String("TRIGGER")) return 59;
        if (t == QLatin1String("TYPE")) return 77;
        if (t == QLatin1String("TYPE BODY")) return 81;
        if (t == QLatin1String("LIBRARY")) return 159;
        if (t == QLatin1String("JAVA")) return 160;
        // A unit type that matches none of the names above takes 47, the number of a PL/SQL block.
        return 47;
    }
    default:
        return 0;
    }
}

// Does not return. Callers such as ResolveObject count on that and go on without a return after
// it, so it must keep throwing.
void TTranslator::Fail(int code, const QString &text, int offset) const
{
    throw EEngineError(code, text, offset);
}

// Scans the node's source text once, tracking whether the position is inside a string literal or a
// quoted identifier. For example sum( "Sal" ) || 'a b' becomes SUM(Sal)||'a b': the double quotes
// go, while case and blanks survive inside either kind of quote.
QString TTranslator::HeadingOf(const TNode &node) const
{
    // Oracle names an unaliased expression column by its text, upper case, without blanks.
    const QString text = FSqlText.mid(node.Offset, node.Length);
    QString out;
    bool inQuote = false;
    bool inDouble = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('\'') && !inDouble) {
            // A doubled quote inside a literal switches the flag off and on again, so 'it''s'
            // keeps its case without special handling.
            inQuote = !inQuote;
        } else if (c == QLatin1Char('"') && !inQuote) {
            inDouble = !inDouble;
            // Skips the append below, which is why double quotes vanish from the heading while
            // single quotes stay.
            continue;
        }
        if (!inQuote && !inDouble && c.isSpace()) {
            continue;
        }
        out += (inQuote || inDouble) ? c : c.toUpper();
    }
    // The cut counts QString characters, not bytes, and comes last, so dropped blanks and quotes
    // do not use up the 128.
    return out.left(128);
}

namespace {

// Columns the running statement names, read by CheckObjectPrivilege when only column grants exist.
// It points into a live TColumnPrivilegeScope and is null outside one; being thread_local, it
// keeps one thread's list out of another's checks.
thread_local const QStringList *tPrivilegeColumns = nullptr;

// Whether column grants give the session privilege on every one of the columns.
bool ColumnsGranted(TSessionImpl &session, long long objectId, const QString &privilege, QStringList columns)
{
    // A lone * stands for the whole table and is replaced by its columns, leaving out unused and
    // virtual ones, so no grant is asked for those.
    if (columns == QStringList{QStringLiteral("*")}) {
        columns.clear();
        TSqlStmt all(session.Conn, QStringLiteral("SELECT column_name FROM brv_columns WHERE obj_id = ? AND unused = 'NO' "
                                                  "AND virtual_column = 'NO'"));
        all.Bind(1, objectId);
        while (all.Step()) {
            columns << all.Text(0);
        }
    }
    // Without this an empty list would skip the loop below and count as fully granted.
    if (columns.isEmpty()) {
        return false;
    }
    // A column counts as granted when the grant went to the user, to PUBLIC or to a role the user
    // reaches.
    const QString sql = QLatin1String(kTrRolesCte) + QStringLiteral(
        "SELECT 1 FROM brv_tab_privs WHERE obj_id = ?2 AND privilege = ?3 AND column_name = ?4 AND (grantee = ?1 OR "
        "grantee = 'PUBLIC' OR grantee IN (SELECT role FROM r))");
    for (const QString &column : columns) {
        // Grants on different columns may come from different grantees, but one column without a
        // grant refuses the whole list.
        if (!SqlScalar(session.Conn, sql, {session.User, objectId, privilege, column}).isValid()) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Makes the given columns current for this thread and remembers the list that was current before,
// so scopes can nest.
TColumnPrivilegeScope::TColumnPrivilegeScope(QStringList columns) : FColumns(std::move(columns)), FSaved(tPrivilegeColumns)
{
    tPrivilegeColumns = &FColumns;
}

// Puts the outer list back. Scopes must end in the reverse order of their creation, as local
// objects do; otherwise the pointer could be left on a list already destroyed.
TColumnPrivilegeScope::~TColumnPrivilegeScope()
{
    tPrivilegeColumns = FSaved;
}

// The result belongs to the innermost scope and must not be kept after that scope ends.
const QStringList *TColumnPrivilegeScope::Current()
{
    return tPrivilegeColumns;
}

// Returns quietly when access is allowed and throws otherwise. It tries the cheap and specific
// grounds first: ownership, a grant on the whole object, column grants, then system privileges.
// What it learned about existing grants also decides which error the caller sees.
void TTranslator::CheckObjectPrivilege(TSessionImpl &session, long long objectId, const QString &owner,
                                       const QString &privilege, int offset)
{
    if (owner == session.User) {
        return;
    }
    // a grant of the whole object; column grants count only for the columns they name
    const QString sql = QLatin1String(kTrRolesCte) + QStringLiteral(
        "SELECT max(privilege = ?3 AND column_name IS NULL) FROM brv_tab_privs WHERE obj_id = ?2 AND (grantee = ?1 OR "
        "grantee = 'PUBLIC' OR grantee IN (SELECT role FROM r))");
    // There are three outcomes: 1 for a whole-object grant of this privilege, 0 when only other
    // grants reach the user, NULL when there are none. A user with INSERT alone who asks for
    // SELECT gets 0, which does not allow access but later selects ORA-01031.
    const QVariant granted = SqlScalar(session.Conn, sql, {session.User, objectId, privilege});
    if (granted.isValid() && granted.toInt() == 1) {
        return;
    }
    // Oracle grants just these three privileges by column, so for SELECT or DELETE the column list
    // is not consulted.
    const bool columnPrivilege = privilege == QLatin1String("UPDATE") || privilege == QLatin1String("INSERT") ||
                                 privilege == QLatin1String("REFERENCES");
    // The validity test spares the per-column queries when no grant of any sort reaches the user,
    // since then no column grant can exist either.
    if (columnPrivilege && tPrivilegeColumns != nullptr && granted.isValid() &&
        ColumnsGranted(session, objectId, privilege, *tPrivilegeColumns)) {
        return;
    }
    const QString type = SqlScalar(session.Conn, QStringLiteral("SELECT object_type FROM brv_objects WHERE obj_id = ?"),
                                   {objectId}).toString();
    // The DBA_ and V$ views open only to SELECT ANY DICTIONARY (or a grant of their own, tested
    // above); the ANY TABLE privileges do not reach them, and Oracle says they do not exist.
    if (owner == QLatin1String("SYS")) {
        const QString name = SqlScalar(session.Conn, QStringLiteral("SELECT object_name FROM brv_objects WHERE obj_id = ?"),
                                       {objectId}).toString();
        if (IsProtectedDictionaryName(owner, name)) {
            if (privilege == QLatin1String("SELECT") && session.HasSystemPrivilege(QStringLiteral("SELECT ANY DICTIONARY"))) {
                return;
            }
            if (granted.isValid() && session.HasSystemPrivilege(QStringLiteral("SELECT ANY DICTIONARY"))) {
                throw EEngineError(1031, QStringLiteral("insufficient privileges"), offset);
            }
            throw EEngineError(942, QStringLiteral("table or view does not exist"), offset);
        }
    }
    // Builds the name of the system privilege: UPDATE on a table or view asks for UPDATE ANY
    // TABLE, SELECT on a sequence for SELECT ANY SEQUENCE.
    const QString anyPrivilege = privilege + (type == QLatin1String("SEQUENCE") ? QStringLiteral(" ANY SEQUENCE")
                                                                               : QStringLiteral(" ANY TABLE"));
    if (session.HasSystemPrivilege(anyPrivilege)) {
        return;
    }
    // ORA-01031 admits that the object exists, so it goes only to a session that holds some grant
    // on it or SELECT ANY TABLE. Others get a "does not exist" error, worded for a sequence or for
    // a table.
    if (granted.isValid() || session.HasSystemPrivilege(QStringLiteral("SELECT ANY TABLE"))) {
        throw EEngineError(1031, QStringLiteral("insufficient privileges"), offset);
    }
    if (type == QLatin1String("SEQUENCE")) {
        throw EEngineError(2289, QStringLiteral("sequence does not exist"), offset);
    }
    throw EEngineError(942, QStringLiteral("table or view does not exist"), offset);
}

// Decides whether childOwner may point a foreign key at the parent table. The grant is looked up
// for the owner of the child table, not for the session user, and must be made directly or to
// PUBLIC: a REFERENCES grant through a role does not count here.
void TTranslator::CheckReferencesPrivilege(TSessionImpl &session, long long parentId, const QString &parentOwner,
                                           const QString &childOwner, QStringList columns, int offset)
{
    if (parentOwner == childOwner) {
        return;
    }
    // A foreign key that names no parent columns refers to the parent's primary key, so those
    // columns are the ones to test.
    if (columns.isEmpty()) {
        TSqlStmt key(session.Conn, QStringLiteral("SELECT cc.column_name FROM brv_constraints c JOIN brv_cons_columns cc "
                                                  "ON cc.con_id = c.con_id WHERE c.obj_id = ? AND c.constraint_type = 'P' "
                                                  "ORDER BY cc.position"));
        key.Bind(1, parentId);
        while (key.Step()) {
            columns << key.Text(0);
        }
    }
    const QString grantee = QStringLiteral("(grantee = ?1 OR grantee = 'PUBLIC')");
    const bool whole = SqlScalar(session.Conn, QStringLiteral("SELECT 1 FROM brv_tab_privs WHERE obj_id = ?2 AND privilege = "
                                                              "'REFERENCES' AND column_name IS NULL AND ") + grantee,
                                 {childOwner, parentId}).isValid();
    if (whole) {
        return;
    }
    // Starts false when the list is still empty, as with a parent that has no primary key; the
    // loop would otherwise pass it without testing a grant.
    bool eachColumn = !columns.isEmpty();
    for (const QString &column : columns) {
        if (!SqlScalar(session.Conn, QStringLiteral("SELECT 1 FROM brv_tab_privs WHERE obj_id = ?2 AND privilege = "
                                                    "'REFERENCES' AND column_name = ?3 AND ") + grantee,
                       {childOwner, parentId, column}).isValid()) {
            eachColumn = false;
            break;
        }
    }
    if (eachColumn) {
        return;
    }
    // A session that cannot see the parent table at all is told it does not exist.
    const QString sql = QLatin1String(kTrRolesCte) + QStringLiteral(
        "SELECT 1 FROM brv_tab_privs WHERE obj_id = ?2 AND (grantee = ?1 OR grantee = 'PUBLIC' OR "
        "grantee IN (SELECT role FROM r))");
    // From here access is already refused and only the error is chosen. This test is about the
    // session user, so grants through roles do count, unlike in the checks above.
    const bool sees = parentOwner == session.User || SqlScalar(session.Conn, sql, {session.User, parentId}).isValid() ||
                      session.HasSystemPrivilege(QStringLiteral("SELECT ANY TABLE")) ||
                      session.HasSystemPrivilege(QStringLiteral("CREATE ANY TABLE")) ||
                      session.HasSystemPrivilege(QStringLiteral("ALTER ANY TABLE"));
    if (!sees) {
        throw EEngineError(942, QStringLiteral("table or view does not exist"), offset);
    }
    throw EEngineError(1031, QStringLiteral("insufficient privileges"), offset);
}

// Finds the table, view or sequence a name stands for and checks that the session may use it with
// the given privilege. The order matters: synonyms are followed first so that the privilege is
// tested on the final object, and a view is compiled only after access to it is allowed.
TTranslator::TResolved TTranslator::ResolveObject(const TObjectName &name, const QString &privilege)
{
    TCatalog cat(FSession.Conn);
    if (!name.DbLink.isEmpty()) {
        Fail(2019, QStringLiteral("connection description for remote database not found"), name.Offset);
    }
    std::optional<TObjectRef> found;
    // A name with a schema is looked up there and nowhere else. A bare name tries the session's
    // current schema and then PUBLIC, so a local object hides a public synonym of the same name.
    if (!name.Schema.IsEmpty()) {
        found = FSession.FindObject(name.Schema.Name, name.Name.Name);
    } else {
        found = FSession.FindObject(FSession.Schema, name.Name.Name);
        if (!found) {
            found = FSession.FindObject(QStringLiteral("PUBLIC"), name.Name.Name);
        }
    }
    // The limit of 16 steps ends synonyms that lead back to each other. Such a chain still has
    // type SYNONYM after the loop and is reported as ORA-00942 by the type test below.
    for (int depth = 0; found && found->Type == QLatin1String("SYNONYM") && depth < 16; ++depth) {
        TSqlStmt syn(FSession.Conn, QStringLiteral("SELECT table_owner, table_name, db_link FROM brv_synonyms WHERE obj_id = ?"));
        syn.Bind(1, found->ObjectId);
        if (!syn.Step()) {
            // A synonym without its row in brv_synonyms has no target and is treated as a name
            // that was not found.
            found.reset();
            break;
        }
        if (!syn.IsNull(2)) {
            // the synonym names a remote object: the engine connects to no other database
            Fail(2019, QStringLiteral("connection description for remote database not found"), name.Offset);
        }
        found = cat.FindObject(syn.Text(0), syn.Text(1));
    }
    // An offset below zero means the position is unknown, so each error falls back to the other
    // offset of the name.
    const int offset = name.Name.Offset >= 0 ? name.Name.Offset : name.Offset;
    if (!found || (found->Type != QLatin1String("TABLE") && found->Type != QLatin1String("VIEW")
                   && found->Type != QLatin1String("SEQUENCE"))) {
        Fail(942, QStringLiteral("table or view does not exist"), name.Schema.IsEmpty() ? offset : name.Offset);
    }
    // The owner passed is that of the object reached through the synonyms, so owning a synonym
    // gives no right to its target.
    CheckObjectPrivilege(FSession, found->ObjectId, found->Owner, privilege, name.Offset >= 0 ? name.Offset : offset);
    if (found->Type == QLatin1String("TABLE")) {
        // external tables and materialized views' containers refuse some of what tables take
        CheckTableKindAccess(FSession.Conn, found->ObjectId, privilege, name.Offset >= 0 ? name.Offset : offset);
    }
    if (found->Type == QLatin1String("VIEW")) {
        // An INVALID view compiles again before it is used (and may get another SQLite name).
        RequireValidView(FSession, found->ObjectId, name.Offset >= 0 ? name.Offset : offset);
        found = cat.FindObject(found->ObjectId);
        if (found->Owner == QLatin1String("SYS")) {
            FSession.UseSystemView(found->ObjectId, found->SqliteName);
        }
    }
    return {found->ObjectId, found->Owner, found->Name, found->Type, found->SqliteName};
}

// Gives the SQL that reads an item's row identifier. A table t3 gives t3.rowid; a derived item has
// to carry the value as an ordinary column, giving t3."$rid". Without an alias the bare column
// name is returned.
QString TTranslator::RowidSql(const TItem &item)
{
    const QString column = item.DerivedRid ? QStringLiteral("\"$rid\"") : QStringLiteral("rowid");
    return item.SqlAlias.isEmpty() ? column : item.SqlAlias + QLatin1Char('.') + column;
}

// Builds the scope entry for a resolved object. Name keeps the Oracle-side alias for matching
// references, while SqlAlias is the generated name that the SQLite text uses.
TTranslator::TItem TTranslator::TableItem(const TResolved &object, const QString &alias)
{
    TItem item;
    item.Name = alias.isEmpty() ? object.Name : alias;
    item.Owner = object.Owner;
    item.Object = object.Name;
    item.ObjectId = object.ObjectId;
    item.HasRowid = object.Type == QLatin1String("TABLE");
    // The counter never restarts here, so a table joined to itself gets two aliases, such as t1
    // and t2, and their columns stay apart in the SQL.
    item.SqlAlias = QStringLiteral("t%1").arg(++FAliasCounter);
    if (item.HasRowid) {
        item.SqliteTable = object.SqliteName;
    }
    // Translate hands this map out with the result, so an alias in the generated SQL can be traced
    // back to owner, object, type and Oracle name.
    FAliases[item.SqlAlias] = QStringList{object.Owner, object.Name, object.Type, item.Name};
    const QString keyRowid = item.HasRowid ? FSession.KeyRowidColumn(object.SqliteName) : QString();
    // The columns in the order * gives them: a column made visible again comes last.
    std::vector<TCatColumn> columns = FSession.TableColumns(object.ObjectId);
    // The sort is stable so that columns with equal VisibleOrder keep the order TableColumns gave
    // them.
    std::stable_sort(columns.begin(), columns.end(),
                     [](const TCatColumn &a, const TCatColumn &b) { return a.VisibleOrder < b.VisibleOrder; });
    for (const TCatColumn &c : columns) {
        item.Columns.push_back({c.Name, item.SqlAlias + QLatin1Char('.') + SqlIdent(c.SqliteName), c.Type, c.Nullable, c.Virtual,
                                c.Hidden, c.Invisible});
        // Records the Oracle name of the column that the session reports as the table's rowid key.
        // With no such column keyRowid is empty and RowidKey stays unset.
        if (!keyRowid.isEmpty() && c.SqliteName == keyRowid) {
            item.RowidKey = c.Name;
        }
    }
    // Needs the sorted column list, since it looks at the first column alone. A hidden SYS_NC_OID$
    // there marks an object table, whose row type is then fetched from the catalog.
    if (!item.Columns.empty() && item.Columns.front().Hidden && item.Columns.front().Name == QLatin1String("SYS_NC_OID$")) {
        item.RowType = TCatalog(FSession.Conn).ObjectTableType(object.ObjectId);
    }
    return item;
}

// Gives the condition that hides archived rows, or an empty string for views, sequences and tables
// without the hidden archive column. Callers must test for empty before joining it with AND.
QString TTranslator::ArchivalCondition(const TResolved &object, const QString &prefix)
{
    if (object.Type != QLatin1String("TABLE")) {
        return {};
    }
    const std::vector<TCatColumn> columns = FSession.TableColumns(object.ObjectId);
    const auto archive = std::find_if(columns.begin(), columns.end(), [](const TCatColumn &c) {
        return c.Hidden && c.Name == QLatin1String(kArchiveStateColumn);
    });
    if (archive == columns.end()) {
        return {};
    }
    // The prefix must bring its own dot, such as t1., because nothing is put between it and the
    // column. Giving both values to one arg call keeps a percent sign in the first from being
    // taken for a marker of the second.
    return QStringLiteral("(%1%2 = '0' OR brv_row_archival_all())").arg(prefix, SqlIdent(archive->SqliteName));
}

// Turns a PARTITION or SUBPARTITION clause into a row condition. The FOR values are translated in
// the caller's scope first, because PartitionCondition takes them as finished SQL text.
QString TTranslator::PartitionConditionOf(long long tableId, const TPartitionExt &ext, TScope &scope)
{
    TPartitionExtension e;
    e.Sub = ext.Sub;
    e.Name = ext.Name.Name;
    e.Offset = ext.Offset;
    for (const TExprPtr &v : ext.ForValues) {
        e.ForValuesSql << Expr(*v, scope).Sql;
    }
    return PartitionCondition(FSession.Conn, tableId, e);
}

// Translates an expression that sees the columns of one table and nothing else. The item has no
// SqlAlias and the column SQL carries no prefix, so the result fits where the table's columns are
// named bare.
TTranslator::TExpr TTranslator::TableExpression(const TExprNode &expr, const QString &owner, const QString &table,
                                                const std::vector<TCatColumn> &columns)
{
    TScope scope;
    TItem item;
    item.Name = table;
    item.Owner = owner;
    item.Object = table;
    for (const TCatColumn &c : columns) {
        // A column that has no SQLite name yet is addressed by its Oracle name.
        item.Columns.push_back({c.Name, SqlIdent(c.SqliteName.isEmpty() ? c.Name : c.SqliteName), c.Type, c.Nullable});
    }
    scope.Items.push_back(item);
    return Expr(expr, scope);
}

// ---------------------------------------------------------------------------------------------
// Statements

TTranslation TTranslator::Translate(const TStatementNode &statement)
{
    TTranslation out;
    // Placeholders are numbered by their first appearance in the statement's text, as binds by
    // position are given, whatever order its clauses are translated in (the select list after
    // FROM and WHERE).
    if (FBindNames.isEmpty()) {
        // For SELECT :b FROM t WHERE x = :a AND y = :b the list holds b and then a: the second :b
        // adds nothing, and translating WHERE before the select list does not change the order. A
        // list that is already filled is left as it is.
        for (const TToken &t : LexSql(FSqlText).Tokens) {
            if (t.Kind == TTokenKind::tkBind && !FBindNames.contains(t.Text)) {
                FBindNames << t.Text;
            }
        }
    }
    switch (statement.Kind) {
    case TNodeKind::nkSelectStmt: {
        // Points at the statement's outermost select during this one Query call and is cleared
        // afterwards, since the tree belongs to the statement and not to the translator.
        FLobRefSelect = statement.As<TSelectStmt>()->Query->As<TSelectNode>();
        const TQuery q = Query(*statement.As<TSelectStmt>()->Query, nullptr);
        FLobRefSelect = nullptr;
        out.Sql << q.Sql;
        out.IsQuery = true;
        out.Columns = q.Columns;
        // A plain SELECT is a read; FOR UPDATE makes it count as a write because it takes locks.
        out.IsWrite = q.ForUpdate;
        out.NoWait = q.NoWait;
        out.LockSql = q.LockSql;
        out.LockTables = q.LockTables;
        out.LockLater = q.LockLater;
        break;
    }
    case TNodeKind::nkInsert:
        out = Insert(*statement.As<TInsertStmt>());
        break;
    case TNodeKind::nkMultiInsert:
        out = MultiInsert(*statement.As<TMultiInsertStmt>());
        break;
    case TNodeKind::nkUpdate:
        out = Update(*statement.As<TUpdateStmt>());
        break;
    case TNodeKind::nkDelete:
        out = Delete(*statement.As<TDeleteStmt>());
        break;
    case TNodeKind::nkMerge:
        out = Merge(*statement.As<TMergeStmt>());
        break;
    default:
        // Only queries and DML are translated here; a statement of any other kind ends with
        // ORA-03001.
        Fail(3001, QStringLiteral("unimplemented feature"), statement.Offset);
    }
    // LOG ERRORS: its tag and limit are computed when the statement runs (exec/ErrorLog.h); their
    // binds are the statement's
    const TLogErrorsClause *log = statement.Kind == TNodeKind::nkInsert   ? statement.As<TInsertStmt>()->LogErrors.get()
                                  : statement.Kind == TNodeKind::nkUpdate ? statement.As<TUpdateStmt>()->LogErrors.get()
                                  : statement.Kind == TNodeKind::nkDelete ? statement.As<TDeleteStmt>()->LogErrors.get()
                                  : statement.Kind == TNodeKind::nkMerge  ? statement.As<TMergeStmt>()->LogErrors.get()
                                                                          : nullptr;
    std::vector<const TLogErrorsClause *> logs;
    if (log != nullptr) {
        logs.push_back(log);
    }
    // INSERT ALL and INSERT FIRST can carry a LOG ERRORS clause on each target, so these are
    // collected one by one. For other statements As gives null and the block is skipped.
    if (const auto *multi = statement.As<TMultiInsertStmt>()) {
        for (const TInsertWhen &clause : multi->Clauses) {
            for (const TInsertTarget &target : clause.Targets) {
                if (target.LogErrors) {
                    logs.push_back(target.LogErrors.get());
                }
            }
        }
    }
    for (const TLogErrorsClause *l : logs) {
        // The tag and limit stand outside the rows being changed, so they are translated with a
        // scope that offers no columns.
        TScope none;
        for (const TExprNode *e : {l->Tag.get(), l->Limit.get()}) {
            if (e != nullptr) {
                // The SQL produced here is dropped; the call is made for the binds inside the
                // expression. It has to run before the trimming below, which would otherwise take
                // a bind used only in LOG ERRORS for an unused one.
                Expr(*e, none);
            }
        }
    }
    // a placeholder of the text the translation never reached numbers no parameter past the last
    while (!FBindNames.isEmpty() && !FBindsMet.contains(FBindNames.back())) {
        // Trims from the end only, because removing a name from the middle would shift the numbers
        // after it. With a, b, c listed and a and c met, all three stay; with only a met, c and b
        // go.
        FBindNames.removeLast();
    }
    out.BindNames = FBindNames;
    out.Aliases = FAliases;
    return out;
}

} // namespace engine
