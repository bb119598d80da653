// DBMS_METADATA texts of profiles, and the lines of users' and roles' DDL that come from how
// they are identified, their profile, status and quotas.

#include "engine/dict/DictSecurityDdl.h"

#include "engine/storage/SecurityCatalog.h"
#include "engine/storage/SqliteUtil.h"

namespace engine {

QString MdProfile(sqlite3 *db, const QString &name)
{
    QStringList lines;
    for (const TProfileResource &r : ProfileResources()) {
        const QVariant limit = SqlScalar(db, QStringLiteral("SELECT \"limit\" FROM brv_profiles WHERE profile = ? AND resource_name = ?"),
                                         {name, QString::fromLatin1(r.Name)});
        QString value = limit.toString();
        if (r.Kind == TProfileResource::rkFunction && value != QLatin1String("NULL") && value != QLatin1String("DEFAULT")) {
            value = QLatin1Char('"') + value.section(QLatin1Char('.'), -1) + QLatin1Char('"');
        }
        lines << QStringLiteral("         %1 %2").arg(QLatin1String(r.Name), value);
    }
    const QString quoted = QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    // DEFAULT always exists: its text alters it.
    return QStringLiteral("\n   %1 PROFILE %2\n    LIMIT\n%3")
        .arg(name == QLatin1String("DEFAULT") ? QStringLiteral("ALTER") : QStringLiteral("CREATE"), quoted, lines.join(QLatin1Char('\n')));
}

QString MdUserSecurity(sqlite3 *db, const QString &name)
{
    QString out;
    TSqlStmt u(db, QStringLiteral("SELECT u.profile, u.account_status FROM brv_users u WHERE u.name = ?"));
    u.Bind(1, name);
    if (!u.Step()) {
        return out;
    }
    if (u.Text(0) != QLatin1String("DEFAULT")) {
        out += QStringLiteral("\n      PROFILE \"%1\"").arg(QString(u.Text(0)).replace(QLatin1Char('"'), QStringLiteral("\"\"")));
    }
    if (u.Text(1) == QLatin1String("EXPIRED") || u.Text(1).startsWith(QLatin1String("EXPIRED &"))) {
        out += QStringLiteral("\n      PASSWORD EXPIRE");
    }
    return out;
}

QString MdUserQuotas(sqlite3 *db, const QString &name)
{
    QString out;
    TSqlStmt q(db, QStringLiteral("SELECT tablespace_name, max_bytes FROM brv_ts_quotas WHERE username = ? ORDER BY tablespace_name"));
    q.Bind(1, name);
    while (q.Step()) {
        const QString ts = q.Text(0);
        const QString size = q.Int(1) < 0 ? QStringLiteral("UNLIMITED") : QString::number(q.Int(1));
        out += QStringLiteral("\n  DECLARE\n  TEMP_COUNT NUMBER;\n  SQLSTR VARCHAR2(200);\nBEGIN\n"
                              "  SQLSTR := 'ALTER USER \"%1\" QUOTA %2 ON \"%3\"';\n  EXECUTE IMMEDIATE SQLSTR;\n"
                              "EXCEPTION\n  WHEN OTHERS THEN\n    IF SQLCODE = -30041 THEN\n"
                              "      SQLSTR := 'SELECT COUNT(*) FROM USER_TABLESPACES\n"
                              "              WHERE TABLESPACE_NAME = ''%3'' AND CONTENTS = ''TEMPORARY''';\n"
                              "      EXECUTE IMMEDIATE SQLSTR INTO TEMP_COUNT;\n      IF TEMP_COUNT = 1 THEN RETURN;\n"
                              "      ELSE RAISE;\n      END IF;\n    ELSE\n      RAISE;\n    END IF;\nEND;\n/\n")
                   .arg(name, size, ts);
    }
    return out;
}

QString MdRoleIdentification(sqlite3 *db, const QString &name)
{
    TSqlStmt a(db, QStringLiteral("SELECT authentication_type, password, package_schema, package_name FROM brv_role_auth WHERE name = ?"));
    a.Bind(1, name);
    if (!a.Step()) {
        return {};
    }
    const QString type = a.Text(0);
    if (type == QLatin1String("PASSWORD")) {
        return QStringLiteral(" IDENTIFIED BY VALUES '%1'").arg(a.Text(1));
    }
    if (type == QLatin1String("EXTERNAL")) {
        return QStringLiteral(" IDENTIFIED EXTERNALLY");
    }
    if (type == QLatin1String("GLOBAL")) {
        return QStringLiteral(" IDENTIFIED GLOBALLY");
    }
    return QStringLiteral(" IDENTIFIED USING \"%1\".\"%2\"").arg(a.Text(2), a.Text(3));
}

} // namespace engine
