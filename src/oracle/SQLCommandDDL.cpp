#include "oracle/SQLCommandDDL.h"

#include "core/CharCase.h"

#include <QRegularExpression>

namespace {

QString DdlKC(const QString &S)
{
    return ApplyKeywordCase(S);
}

QString DdlName(const QString &Name)
{
    return QuoteOracleName(Name);
}

// "SCHEMA"."OBJECT"
QString DdlQualified(const TOracleFactoryQuery &Q)
{
    return QuoteOracleName(Q.SchemaName()) + QLatin1Char('.') + QuoteOracleName(Q.ObjectName());
}

// A grantee: PUBLIC is the keyword for everybody, any other grantee a name.
QString DdlGrantee(const QString &Grantee)
{
    return Grantee == QLatin1String("PUBLIC") ? Grantee : QuoteOracleName(Grantee);
}

// Keyword text that the caller passes (a privilege, a Java object kind, lock/unlock): only
// letters, blanks and underscores, so it cannot carry anything else into the statement.
QString DdlKeywordText(const QString &Text, const QString &Caption)
{
    static const QRegularExpression words(QStringLiteral("^[A-Za-z_]+( [A-Za-z_]+)*$"));
    if (!words.match(Text).hasMatch()) {
        throw EOracleNameError(QStringLiteral("%1 \"%2\" is not valid.").arg(Caption, Text));
    }
    return Text;
}

QString DdlJavaKind(const QString &Kind)
{
    static const QStringList kinds{QStringLiteral("JAVA CLASS"), QStringLiteral("JAVA SOURCE"),
                                   QStringLiteral("JAVA RESOURCE"), QStringLiteral("JAVA DATA")};
    if (!kinds.contains(Kind.toUpper())) {
        throw EOracleNameError(QStringLiteral("\"%1\" is not a kind of Java object.").arg(Kind));
    }
    return Kind;
}

// Oracle acts on the login user's own objects only for these statements; naming another
// schema's object would silently hit the login user's object of the same name.
void DdlRequireOwnSchema(const TOracleFactoryQuery &Q, const QString &What)
{
    const QString login = QueryFactoryConnectionInfo().GetUserName(Q.ConnID());
    if (!login.isEmpty() && Q.SchemaName().compare(login, Qt::CaseInsensitive) != 0) {
        throw EOracleNameError(
            QStringLiteral("%1 %2 belongs to %3: Oracle allows this only for objects of the "
                           "login user %4.")
                .arg(What, Q.ObjectName(), Q.SchemaName(), login));
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Drop commands

void TSQLCommandDropCluster::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(DdlKC(QStringLiteral("DROP CLUSTER ")) + DdlQualified(*this));
    SQL.Add(DdlKC(QStringLiteral("  INCLUDING TABLES")));
    SQL.Add(DdlKC(QStringLiteral("  CASCADE CONSTRAINTS")));
}
ORACLE_REGISTER_QUERY(TSQLCommandDropCluster)

void TSQLCommandDropColumn::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(DdlKC(QStringLiteral("ALTER TABLE ")) + DdlQualified(*this));
    if (!CustomInfo().isEmpty()) {
        SQL.Add(DdlKC(QStringLiteral("  DROP COLUMN ")) + DdlName(Custom(0)));
        SQL.Add(DdlKC(QStringLiteral("  CASCADE CONSTRAINTS")));
    }
}
ORACLE_REGISTER_QUERY(TSQLCommandDropColumn)

void TSQLCommandDropConstraint::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(DdlKC(QStringLiteral("ALTER TABLE ")) + DdlQualified(*this));
    if (!CustomInfo().isEmpty()) {
        SQL.Add(DdlKC(QStringLiteral("DROP CONSTRAINT")) + QLatin1Char(' ') + DdlName(Custom(0))
                + QLatin1Char(' ') + DdlKC(QStringLiteral("CASCADE")));
    }
}
ORACLE_REGISTER_QUERY(TSQLCommandDropConstraint)

void TSQLCommandDropDBLink::GenerateSQL(TSQLLines &SQL)
{
    if (SchemaName() == QLatin1String("PUBLIC")) {
        SQL.Add(QStringLiteral("drop public database link ") + DdlName(ObjectName()));
        return;
    }
    DdlRequireOwnSchema(*this, QStringLiteral("The database link"));
    SQL.Add(QStringLiteral("drop database link ") + DdlName(ObjectName()));
}
ORACLE_REGISTER_QUERY(TSQLCommandDropDBLink)

void TSQLCommandDropDimension::GenerateSQL(TSQLLines &SQL)
{
    // No semicolon: the statement is run as it stands, and Oracle refuses a trailing one.
    SQL.Add(DdlKC(QStringLiteral("DROP DIMENSION  ")) + DdlQualified(*this));
}
ORACLE_REGISTER_QUERY(TSQLCommandDropDimension)

void TSQLCommandDropDirectory::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(DdlKC(QStringLiteral("DROP DIRECTORY")) + QLatin1Char(' ') + DdlName(ObjectName()));
}
ORACLE_REGISTER_QUERY(TSQLCommandDropDirectory)

void TSQLCommandDropIndex::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(DdlKC(QStringLiteral("DROP INDEX ")) + DdlQualified(*this));
}
ORACLE_REGISTER_QUERY(TSQLCommandDropIndex)

void TSQLCommandDropIndexType::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(DdlKC(QStringLiteral("DROP INDEXTYPE")));
    SQL.Add(QStringLiteral("  ") + DdlQualified(*this));
    SQL.Add(DdlKC(QStringLiteral("  FORCE")));
}
ORACLE_REGISTER_QUERY(TSQLCommandDropIndexType)

void TSQLCommandDropJava::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(DdlKC(QStringLiteral("DROP ")) + DdlJavaKind(Custom(0)) + QLatin1Char(' ')
            + DdlQualified(*this));
}
ORACLE_REGISTER_QUERY(TSQLCommandDropJava)

void TSQLCommandDropMView::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(DdlKC(QStringLiteral("DROP MATERIALIZED VIEW")));
    SQL.Add(QStringLiteral("  ") + DdlQualified(*this));
}
ORACLE_REGISTER_QUERY(TSQLCommandDropMView)

void TSQLCommandDropMViewLog::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(DdlKC(QStringLiteral("DROP MATERIALIZED VIEW LOG ON")));
    SQL.Add(QStringLiteral("  ") + DdlQualified(*this));
}
ORACLE_REGISTER_QUERY(TSQLCommandDropMViewLog)

void TSQLCommandDropOperator::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(DdlKC(QStringLiteral("DROP OPERATOR ")) + DdlQualified(*this) + QLatin1Char(' ')
            + DdlKC(QStringLiteral("force")));
}
ORACLE_REGISTER_QUERY(TSQLCommandDropOperator)

void TSQLCommandDropOutline::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(DdlKC(QStringLiteral("DROP OUTLINE")) + QLatin1Char(' ') + DdlName(ObjectName()));
}
ORACLE_REGISTER_QUERY(TSQLCommandDropOutline)

void TSQLCommandDropProfile::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(DdlKC(QStringLiteral("DROP PROFILE")) + QLatin1Char(' ') + DdlName(ObjectName())
            + QLatin1Char(' ') + DdlKC(QStringLiteral("CASCADE")));
}
ORACLE_REGISTER_QUERY(TSQLCommandDropProfile)

void TSQLCommandDropRole::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(DdlKC(QStringLiteral("DROP ROLE")) + QLatin1Char(' ') + DdlName(ObjectName()));
}
ORACLE_REGISTER_QUERY(TSQLCommandDropRole)

void TSQLCommandDropRS::GenerateSQL(TSQLLines &SQL)
{
    // Only CREATE knows PUBLIC: a public segment is dropped by its name like any other.
    SQL.Add(DdlKC(QStringLiteral("DROP ROLLBACK SEGMENT")) + QLatin1Char(' ') + DdlName(ObjectName()));
}
ORACLE_REGISTER_QUERY(TSQLCommandDropRS)

void TSQLCommandDropSequence::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(QStringLiteral("drop sequence ") + DdlQualified(*this));
}
ORACLE_REGISTER_QUERY(TSQLCommandDropSequence)

void TSQLCommandDropSynonym::GenerateSQL(TSQLLines &SQL)
{
    if (SchemaName() == QLatin1String("PUBLIC")) {
        SQL.Add(QStringLiteral("drop public synonym ") + DdlName(ObjectName()));
    } else {
        SQL.Add(QStringLiteral("drop synonym ") + DdlQualified(*this));
    }
}
ORACLE_REGISTER_QUERY(TSQLCommandDropSynonym)

void TSQLCommandDropTable::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(QStringLiteral("drop table ") + DdlQualified(*this));
    SQL.Add(QStringLiteral("cascade constraints"));
}
ORACLE_REGISTER_QUERY(TSQLCommandDropTable)

void TSQLCommandDropTablespace::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(QStringLiteral("DROP TABLESPACE ") + DdlName(ObjectName()));
    SQL.Add(QStringLiteral("INCLUDING CONTENTS"));
}
ORACLE_REGISTER_QUERY(TSQLCommandDropTablespace)

void TSQLCommandDropTrigger::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(DdlKC(QStringLiteral("DROP TRIGGER ")) + DdlQualified(*this));
}
ORACLE_REGISTER_QUERY(TSQLCommandDropTrigger)

void TSQLCommandDropType::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(DdlKC(QStringLiteral("DROP TYPE ")) + DdlQualified(*this));
}
ORACLE_REGISTER_QUERY(TSQLCommandDropType)

void TSQLCommandDropUnusedColumns::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(DdlKC(QStringLiteral("ALTER TABLE ")) + DdlQualified(*this));
    SQL.Add(DdlKC(QStringLiteral("  DROP UNUSED COLUMNS")));
}
ORACLE_REGISTER_QUERY(TSQLCommandDropUnusedColumns)

void TSQLCommandDropUser::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(DdlKC(QStringLiteral("DROP USER")) + QLatin1Char(' ') + DdlName(ObjectName())
            + QLatin1Char(' ') + DdlKC(QStringLiteral("CASCADE")));
}
ORACLE_REGISTER_QUERY(TSQLCommandDropUser)

void TSQLCommandDropView::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(DdlKC(QStringLiteral("DROP VIEW ")) + DdlQualified(*this));
}
ORACLE_REGISTER_QUERY(TSQLCommandDropView)

// ---------------------------------------------------------------------------------------------
// Compile commands

void TSQLCommandCompileDimension::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(DdlKC(QStringLiteral("ALTER")) + QLatin1Char(' ') + DdlKC(QStringLiteral("DIMENSION"))
            + QLatin1Char(' ') + DdlQualified(*this) + QLatin1Char(' ')
            + DdlKC(QStringLiteral("COMPILE")));
}
ORACLE_REGISTER_QUERY(TSQLCommandCompileDimension)

void TSQLCommandCompileJava::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(DdlKC(QStringLiteral("ALTER ")) + DdlJavaKind(Custom(0)) + QLatin1Char(' ')
            + DdlQualified(*this) + QLatin1Char(' ') + DdlKC(QStringLiteral("COMPILE")));
}
ORACLE_REGISTER_QUERY(TSQLCommandCompileJava)

void TSQLCommandCompileMView::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(DdlKC(QStringLiteral("ALTER MATERIALIZED VIEW ")) + DdlQualified(*this)
            + QLatin1Char(' ') + DdlKC(QStringLiteral("COMPILE")));
}
ORACLE_REGISTER_QUERY(TSQLCommandCompileMView)

void TSQLCommandCompileSynonym::GenerateSQL(TSQLLines &SQL)
{
    // A synonym of PUBLIC is compiled as a public synonym; "PUBLIC" is no schema to name.
    if (SchemaName() == QLatin1String("PUBLIC")) {
        SQL.Add(DdlKC(QStringLiteral("ALTER PUBLIC SYNONYM ")) + DdlName(ObjectName()) + QLatin1Char(' ')
                + DdlKC(QStringLiteral("COMPILE")));
        return;
    }
    SQL.Add(DdlKC(QStringLiteral("ALTER SYNONYM ")) + DdlQualified(*this) + QLatin1Char(' ')
            + DdlKC(QStringLiteral("COMPILE")));
}
ORACLE_REGISTER_QUERY(TSQLCommandCompileSynonym)

// Schema and trigger go in bare when Oracle reads them back so and quoted otherwise, so an
// ordinary trigger reads as typed while a mixed-case or reserved-word one still compiles.
void TSQLCommandCompileTrigger::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(DdlKC(QStringLiteral("ALTER TRIGGER ")) + QuoteOracleNameIfNeeded(SchemaName())
            + QLatin1Char('.') + QuoteOracleNameIfNeeded(ObjectName()) + QLatin1Char(' ')
            + DdlKC(QStringLiteral("COMPILE")));
}
ORACLE_REGISTER_QUERY(TSQLCommandCompileTrigger)

void TSQLCommandCompileView::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(DdlKC(QStringLiteral("ALTER")) + QLatin1Char(' ') + DdlKC(QStringLiteral("VIEW"))
            + QLatin1Char(' ') + DdlQualified(*this) + QLatin1Char(' ')
            + DdlKC(QStringLiteral("COMPILE")));
}
ORACLE_REGISTER_QUERY(TSQLCommandCompileView)

// ---------------------------------------------------------------------------------------------
// Enable and disable commands

void TSQLCommandDisableAllTriggers::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(DdlKC(QStringLiteral("ALTER TABLE ")) + DdlQualified(*this));
    SQL.Add(DdlKC(QStringLiteral("  DISABLE ALL TRIGGERS")));
}
ORACLE_REGISTER_QUERY(TSQLCommandDisableAllTriggers)

void TSQLCommandDisableConstraint::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(DdlKC(QStringLiteral("ALTER TABLE ")) + DdlQualified(*this));
    if (!CustomInfo().isEmpty()) {
        SQL.Add(DdlKC(QStringLiteral("  DISABLE CONSTRAINT ")) + DdlName(Custom(0)));
    }
}
ORACLE_REGISTER_QUERY(TSQLCommandDisableConstraint)

void TSQLCommandDisableTrigger::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(DdlKC(QStringLiteral("ALTER TRIGGER ")) + DdlQualified(*this) + QLatin1Char(' ')
            + DdlKC(QStringLiteral("DISABLE")));
}
ORACLE_REGISTER_QUERY(TSQLCommandDisableTrigger)

void TSQLCommandEnableAllTriggers::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(DdlKC(QStringLiteral("ALTER TABLE ")) + DdlQualified(*this));
    SQL.Add(DdlKC(QStringLiteral("  ENABLE ALL TRIGGERS")));
}
ORACLE_REGISTER_QUERY(TSQLCommandEnableAllTriggers)

void TSQLCommandEnableConstraint::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(DdlKC(QStringLiteral("ALTER TABLE ")) + DdlQualified(*this));
    if (!CustomInfo().isEmpty()) {
        SQL.Add(DdlKC(QStringLiteral("  ENABLE CONSTRAINT ")) + DdlName(Custom(0)));
    }
}
ORACLE_REGISTER_QUERY(TSQLCommandEnableConstraint)

void TSQLCommandEnableTrigger::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(DdlKC(QStringLiteral("ALTER TRIGGER ")) + DdlQualified(*this) + QLatin1Char(' ')
            + DdlKC(QStringLiteral("ENABLE")));
}
ORACLE_REGISTER_QUERY(TSQLCommandEnableTrigger)

// ---------------------------------------------------------------------------------------------
// Rename commands: the new name is the one the user typed.

void TSQLCommandRename::GenerateSQL(TSQLLines &SQL)
{
    DdlRequireOwnSchema(*this, QStringLiteral("The object"));
    SQL.Add(QStringLiteral("RENAME ") + DdlName(ObjectName()));
    if (!CustomInfo().isEmpty()) {
        SQL.Add(QStringLiteral("  TO ") + QuoteTypedOracleName(Custom(0)));
    }
}
ORACLE_REGISTER_QUERY(TSQLCommandRename)

void TSQLCommandRenameColumn::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(QStringLiteral("ALTER TABLE ") + DdlQualified(*this));
    SQL.Add(QStringLiteral("  RENAME COLUMN ") + DdlName(Custom(0)) + QStringLiteral(" TO ")
            + QuoteTypedOracleName(Custom(1)));
}
ORACLE_REGISTER_QUERY(TSQLCommandRenameColumn)

void TSQLCommandRenameTable::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(QStringLiteral("ALTER TABLE ") + DdlQualified(*this));
    if (!CustomInfo().isEmpty()) {
        SQL.Add(QStringLiteral("  RENAME TO ") + QuoteTypedOracleName(Custom(0)));
    }
}
ORACLE_REGISTER_QUERY(TSQLCommandRenameTable)

void TSQLCommandRenameTableSpace::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(QStringLiteral("ALTER TABLESPACE ") + DdlName(ObjectName()));
    if (!CustomInfo().isEmpty()) {
        SQL.Add(QStringLiteral("  RENAME TO ") + QuoteTypedOracleName(Custom(0)));
    }
}
ORACLE_REGISTER_QUERY(TSQLCommandRenameTableSpace)

// ---------------------------------------------------------------------------------------------
// Revoke commands

void TSQLCommandRevokeFromObject::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(QStringLiteral("REVOKE ") + DdlKeywordText(Custom(1), QStringLiteral("The privilege")));
    SQL.Add(QStringLiteral("  ON ") + DdlQualified(*this));
    SQL.Add(QStringLiteral("  FROM ") + DdlGrantee(Custom(0)));
}
ORACLE_REGISTER_QUERY(TSQLCommandRevokeFromObject)

void TSQLCommandRevokePriv::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(QStringLiteral("REVOKE ") + DdlKeywordText(ObjectName(), QStringLiteral("The privilege")));
    SQL.Add(QStringLiteral("  FROM ") + DdlGrantee(SchemaName()));
}
ORACLE_REGISTER_QUERY(TSQLCommandRevokePriv)

void TSQLCommandRevokeProxy::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(QStringLiteral("ALTER USER ") + DdlName(SchemaName()));
    SQL.Add(QStringLiteral("  REVOKE CONNECT THROUGH ") + DdlName(ObjectName()));
}
ORACLE_REGISTER_QUERY(TSQLCommandRevokeProxy)

void TSQLCommandRevokeRole::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(QStringLiteral("REVOKE ") + DdlName(ObjectName()));
    SQL.Add(QStringLiteral("  FROM ") + DdlGrantee(SchemaName()));
}
ORACLE_REGISTER_QUERY(TSQLCommandRevokeRole)

// ---------------------------------------------------------------------------------------------
// Other statements

void TSQLCommandChangePassword::GenerateSQL(TSQLLines &SQL)
{
    if (CustomInfo().size() != 2) {
        return;
    }
    SQL.Add(DdlKC(QStringLiteral("alter user ")) + DdlName(SchemaName()));
    SQL.Add(DdlKC(QStringLiteral("identified by")) + QLatin1Char(' ') + QuoteSQLPassword(Custom(1)));
    SQL.Add(DdlKC(QStringLiteral("replace")) + QLatin1Char(' ') + QuoteSQLPassword(Custom(0)));
}
ORACLE_REGISTER_QUERY(TSQLCommandChangePassword)

void TSQLCommandChangeUserPassword::GenerateSQL(TSQLLines &SQL)
{
    if (CustomInfo().size() != 1) {
        return;
    }
    SQL.Add(DdlKC(QStringLiteral("alter user ")) + DdlName(SchemaName()));
    SQL.Add(DdlKC(QStringLiteral("identified by")) + QLatin1Char(' ') + QuoteSQLPassword(Custom(0)));
}
ORACLE_REGISTER_QUERY(TSQLCommandChangeUserPassword)

void TSQLCommandCoalesceTablespace::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(DdlKC(QStringLiteral("ALTER TABLESPACE")) + QLatin1Char(' ') + DdlName(ObjectName())
            + QLatin1Char(' ') + DdlKC(QStringLiteral("COALESCE")));
}
ORACLE_REGISTER_QUERY(TSQLCommandCoalesceTablespace)

void TSQLCommandLockUser::GenerateSQL(TSQLLines &SQL)
{
    const QString action = Custom(0);
    if (action.compare(QLatin1String("lock"), Qt::CaseInsensitive) != 0
        && action.compare(QLatin1String("unlock"), Qt::CaseInsensitive) != 0) {
        throw EOracleNameError(
            QStringLiteral("\"%1\" is neither lock nor unlock.").arg(action));
    }
    SQL.Add(QStringLiteral("ALTER USER ") + DdlName(ObjectName()) + QStringLiteral(" ACCOUNT ")
            + action);
}
ORACLE_REGISTER_QUERY(TSQLCommandLockUser)

void TSQLCommandOfflineRS::GenerateSQL(TSQLLines &SQL)
{
    // ALTER ROLLBACK SEGMENT takes no PUBLIC: a public segment is switched by its name too.
    SQL.Add(QStringLiteral("alter rollback segment ") + DdlName(ObjectName()) + QStringLiteral(" offline"));
}
ORACLE_REGISTER_QUERY(TSQLCommandOfflineRS)

void TSQLCommandOnlineRS::GenerateSQL(TSQLLines &SQL)
{
    // ALTER ROLLBACK SEGMENT takes no PUBLIC: a public segment is switched by its name too.
    SQL.Add(QStringLiteral("alter rollback segment ") + DdlName(ObjectName()) + QStringLiteral(" online"));
}
ORACLE_REGISTER_QUERY(TSQLCommandOnlineRS)

void TSQLCommandPurgeRecyclebin::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(QStringLiteral("PURGE RECYCLEBIN"));
}
ORACLE_REGISTER_QUERY(TSQLCommandPurgeRecyclebin)

void TSQLCommandRebuildOutline::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(QStringLiteral("ALTER OUTLINE ") + DdlName(ObjectName()) + QStringLiteral(" REBUILD"));
}
ORACLE_REGISTER_QUERY(TSQLCommandRebuildOutline)

void TSQLCommandSetUnusedColumn::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(QStringLiteral("ALTER TABLE ") + DdlQualified(*this));
    if (!CustomInfo().isEmpty()) {
        SQL.Add(QStringLiteral("  SET UNUSED COLUMN ") + DdlName(Custom(0)));
        SQL.Add(QStringLiteral("  CASCADE CONSTRAINTS"));
    }
}
ORACLE_REGISTER_QUERY(TSQLCommandSetUnusedColumn)

void TSQLCommandTruncateTable::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(QStringLiteral("truncate table ") + DdlQualified(*this));
}
ORACLE_REGISTER_QUERY(TSQLCommandTruncateTable)
