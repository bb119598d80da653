// The built-in packages as dictionary objects: each is a PACKAGE of SYS with a public synonym,
// its members in ALL_PROCEDURES and ALL_ARGUMENTS, and EXECUTE granted as a default
// installation grants it. Calls check that grant (PlsqlMayExecuteBuiltin).

#include "engine/plsql/PlsqlDictionary.h"

#include "engine/storage/Catalog.h"
#include "engine/plsql/Directories.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/plsql/PlsqlBuiltins.h"

#include <QHash>

#include <algorithm>

namespace engine {

namespace {

// Packages a default installation does not grant to PUBLIC: their users get EXECUTE from an
// administrator (or hold EXECUTE ANY PROCEDURE).
bool BdRestricted(const QString &package)
{
    static const QStringList restricted = {QStringLiteral("DBMS_CRYPTO"),        QStringLiteral("DBMS_LOCK"),
                                           QStringLiteral("DBMS_SYSTEM"),        QStringLiteral("DBMS_ALERT"),
                                           QStringLiteral("DBMS_AQADM"),         QStringLiteral("DBMS_LOGMNR"), QStringLiteral("DBMS_LOGMNR_D"),
                                           QStringLiteral("DBMS_FILE_TRANSFER"), QStringLiteral("DBMS_SYS_SQL"),
                                           QStringLiteral("DBMS_BACKUP_RESTORE")};
    return restricted.contains(package);
}

// Oracle's DATA_TYPE of an argument declared with a PL/SQL type name.
QString BdDataType(const QString &t)
{
    if (t == QLatin1String("PLS_INTEGER") || t == QLatin1String("BOOLEAN")) {
        return QStringLiteral("PL/SQL ") + t;
    }
    if (t == QLatin1String("NATURAL") || t == QLatin1String("POSITIVE") || t == QLatin1String("SIGNTYPE")) {
        return QStringLiteral("BINARY_INTEGER");
    }
    if (t == QLatin1String("INTEGER")) {
        return QStringLiteral("NUMBER");
    }
    return t;
}

void BdAddPackage(TCatalog &cat, const QString &package)
{
    sqlite3 *db = cat.Db();
    const long long id = cat.AddObject(QStringLiteral("SYS"), package, QStringLiteral("PACKAGE"), QString(), false);
    if (!SqlScalar(db, QStringLiteral("SELECT 1 FROM brv_objects WHERE owner = 'PUBLIC' AND object_name = ?"), {package})
             .isValid()) {
        cat.CreateSynonym(QStringLiteral("PUBLIC"), package, QStringLiteral("SYS"), package);
    }
    if (!BdRestricted(package)) {
        cat.GrantObjectPrivilege(QStringLiteral("PUBLIC"), id, QStringLiteral("EXECUTE"), QStringLiteral("SYS"), false);
    } else if (package == QLatin1String("DBMS_LOGMNR") || package == QLatin1String("DBMS_LOGMNR_D")) {
        // LogMiner is for EXECUTE_CATALOG_ROLE, which DBA holds, with LOGMINING (from 12.1)
        const QString role = QStringLiteral("EXECUTE_CATALOG_ROLE");
        if (!cat.RoleExists(role)) {
            cat.CreateRole(role);
            SqlExec(db, QStringLiteral("UPDATE brv_roles SET oracle_maintained = 'Y' WHERE name = 'EXECUTE_CATALOG_ROLE'"));
            cat.GrantRole(QStringLiteral("DBA"), role, false);
        }
        cat.GrantObjectPrivilege(role, id, QStringLiteral("EXECUTE"), QStringLiteral("SYS"), false);
        if (!SqlScalar(db, QStringLiteral("SELECT 1 FROM brv_sys_privs WHERE grantee = 'DBA' AND privilege = 'LOGMINING'"))
                 .isValid()) {
            cat.GrantSystemPrivilege(QStringLiteral("DBA"), QStringLiteral("LOGMINING"), true);
        }
    } else if (package == QLatin1String("DBMS_LOCK") && cat.UserExists(QStringLiteral("DEMO"))) {
        // the demo user of a file made before keeps the DBMS_LOCK it always had (the template
        // grants it to new databases)
        cat.GrantObjectPrivilege(QStringLiteral("DEMO"), id, QStringLiteral("EXECUTE"), QStringLiteral("SYS"), false);
    }
    TSqlStmt proc(db, QStringLiteral("INSERT INTO brv_procedures(obj_id, owner, object_name, procedure_name, subprogram_id, "
                                     "overload, object_type, deterministic) VALUES(?, 'SYS', ?, ?, ?, ?, 'PACKAGE', 'NO')"));
    TSqlStmt arg(db, QStringLiteral("INSERT INTO brv_arguments(obj_id, owner, object_name, package_name, overload, subprogram_id, "
                                    "argument_name, position, sequence, data_level, data_type, defaulted, in_out, pls_type) "
                                    "VALUES(?, 'SYS', ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)"));
    proc.Bind(1, id).Bind(2, package).BindNull(3).Bind(4, 0LL).BindNull(5);
    proc.Run();
    proc.Reset();
    const std::vector<TPlBuiltinMember> members = PlsqlBuiltinMembers(package);
    QHash<QString, int> total;
    for (const TPlBuiltinMember &m : members) {
        total[m.Name] += 1;
    }
    QHash<QString, int> seen;
    long long subprogram = 0;
    for (const TPlBuiltinMember &m : members) {
        const int overload = ++seen[m.Name];
        const QVariant overloadText = total.value(m.Name) > 1 ? QVariant(QString::number(overload)) : QVariant();
        ++subprogram;
        proc.Bind(1, id).Bind(2, package).Bind(3, m.Name).Bind(4, subprogram).Bind(5, overloadText);
        proc.Run();
        proc.Reset();
        int sequence = 0;
        const auto addArg = [&](const QVariant &name, int position, const QString &type, bool defaulted, const char *inOut) {
            arg.Bind(1, id).Bind(2, m.Name).Bind(3, package).Bind(4, overloadText).Bind(5, subprogram).Bind(6, name)
                .Bind(7, (long long)position).Bind(8, (long long)++sequence).Bind(9, BdDataType(type))
                .Bind(10, defaulted ? "Y" : "N").Bind(11, inOut).Bind(12, type);
            arg.Run();
            arg.Reset();
        };
        if (m.IsFunction) {
            addArg(QVariant(), 0, m.ReturnType, false, "OUT");
        }
        for (size_t i = 0; i < m.Args.size(); ++i) {
            const TPlBuiltinArg &a = m.Args[i];
            addArg(a.Name, int(i + 1), a.Type, a.HasDefault,
                   a.Mode == TPlParamMode::pmIn ? "IN" : a.Mode == TPlParamMode::pmOut ? "OUT" : "IN/OUT");
        }
    }
}

}  // namespace

const QStringList &PlsqlBuiltinPackageNames()
{
    static const QStringList names = {
        QStringLiteral("DBMS_OUTPUT"),   QStringLiteral("DBMS_APPLICATION_INFO"), QStringLiteral("DBMS_UTILITY"),
        QStringLiteral("DBMS_ROWID"),    QStringLiteral("DBMS_WARNING"),          QStringLiteral("DIUTIL"),
        QStringLiteral("DBMS_LOCK"),     QStringLiteral("DBMS_SESSION"),          QStringLiteral("DBMS_DB_VERSION"),
        QStringLiteral("DBMS_PREPROCESSOR"), QStringLiteral("DBMS_TYPES"),        QStringLiteral("DBMS_DEBUG"),
        QStringLiteral("UTL_RAW"),       QStringLiteral("UTL_ENCODE"),            QStringLiteral("UTL_I18N"),
        QStringLiteral("UTL_URL"),       QStringLiteral("DBMS_LOB"),              QStringLiteral("DBMS_RANDOM"),
        QStringLiteral("DBMS_ASSERT"),   QStringLiteral("DBMS_CRYPTO"),           QStringLiteral("DBMS_OBFUSCATION_TOOLKIT"),
        QStringLiteral("UTL_FILE"),      QStringLiteral("UTL_HTTP"),              QStringLiteral("UTL_TCP"),
        QStringLiteral("UTL_SMTP"),      QStringLiteral("UTL_INADDR"),            QStringLiteral("DBMS_STATS"),
        QStringLiteral("DBMS_SPACE"),
        QStringLiteral("DBMS_MVIEW"),    QStringLiteral("DBMS_SCHEDULER"),        QStringLiteral("DBMS_JOB"),
        QStringLiteral("DBMS_DESCRIBE"), QStringLiteral("DBMS_METADATA"),         QStringLiteral("DBMS_SQL"),
        QStringLiteral("UTL_CALL_STACK"), QStringLiteral("DBMS_XMLGEN"),          QStringLiteral("DBMS_TRANSACTION"),
        QStringLiteral("DBMS_LOGMNR"),   QStringLiteral("DBMS_LOGMNR_D"),         QStringLiteral("DBMS_ALERT"),
        QStringLiteral("DBMS_SYSTEM"),   QStringLiteral("UTL_COMPRESS"),          QStringLiteral("DBMS_MONITOR"),
        QStringLiteral("DBMS_SQLDIAG"),  QStringLiteral("DBMS_SPM"),              QStringLiteral("DBMS_DATAPUMP"),
        QStringLiteral("DBMS_XMLDOM"),   QStringLiteral("DBMS_XMLPARSER"),        QStringLiteral("DBMS_XSLPROCESSOR"),
        QStringLiteral("DBMS_PROFILER"), QStringLiteral("DBMS_PLSQL_CODE_COVERAGE"), QStringLiteral("DBMS_XPLAN"),
        QStringLiteral("DBMS_ERRLOG"),   QStringLiteral("DBMS_AQADM"),            QStringLiteral("DBMS_STANDARD"),
        QStringLiteral("UTL_LMS"),       QStringLiteral("HTP"),                   QStringLiteral("HTF"),
        QStringLiteral("OWA"),           QStringLiteral("OWA_UTIL"),              QStringLiteral("ODCICONST")};
    return names;
}

void PlsqlBuildBuiltinPackages(TCatalog &cat)
{
    EnsureDirectoryCatalog(cat.Db());
    // directories are created and dropped by SYS and DBA
    for (const char *privilege : {"CREATE ANY DIRECTORY", "DROP ANY DIRECTORY"}) {
        if (!SqlScalar(cat.Db(), QStringLiteral("SELECT 1 FROM brv_sys_privs WHERE grantee = 'DBA' AND privilege = ?"),
                       {QString::fromLatin1(privilege)})
                 .isValid()) {
            cat.GrantSystemPrivilege(QStringLiteral("DBA"), QString::fromLatin1(privilege), true);
        }
    }
    QStringList present;
    TSqlStmt stmt(cat.Db(), QStringLiteral("SELECT object_name FROM brv_objects WHERE owner = 'SYS' AND object_type = 'PACKAGE'"));
    while (stmt.Step()) {
        present << stmt.Text(0);
    }
    // the registry of members is built only when the file lacks a package
    const QStringList &names = PlsqlBuiltinPackageNames();
    if (!std::all_of(names.begin(), names.end(), [&](const QString &name) { return present.contains(name); })) {
        for (const QString &package : PlsqlBuiltinPackages()) {
            if (!present.contains(package)) {
                BdAddPackage(cat, package);
            }
        }
    }
    PlsqlEnsureAqAdministration(cat);
}

bool PlsqlMayExecuteBuiltin(TSessionImpl &s, const QString &package)
{
    if (s.User == QLatin1String("SYS")) {
        return true;
    }
    const QVariant id = SqlScalar(s.Conn, QStringLiteral("SELECT obj_id FROM brv_objects WHERE owner = 'SYS' AND object_name = ? "
                                                         "AND object_type = 'PACKAGE'"),
                                  {package});
    if (!id.isValid()) {
        return true;  // a file made before built-in packages were dictionary objects
    }
    const QVariant granted = SqlScalar(
        s.Conn,
        QStringLiteral("WITH RECURSIVE r(role) AS (SELECT granted_role FROM brv_role_privs WHERE grantee = ?1 UNION "
                       "SELECT p.granted_role FROM brv_role_privs p JOIN r ON p.grantee = r.role) "
                       "SELECT 1 FROM brv_tab_privs WHERE obj_id = ?2 AND privilege = 'EXECUTE' AND "
                       "(grantee = ?1 OR grantee = 'PUBLIC' OR grantee IN (SELECT role FROM r))"),
        {s.User, id});
    return granted.isValid() || s.HasSystemPrivilege(QStringLiteral("EXECUTE ANY PROCEDURE"));
}

}  // namespace engine
