#include "oracle/SQLCommandStoredCode.h"

#include "core/CharCase.h"

namespace {

QString ScKind(const TOracleFactoryQuery &Q, const QStringList &Allowed)
{
    const QString kind = Q.CustomInfo().value(0).trimmed().toUpper();
    if (!Allowed.contains(kind)) {
        throw EOracleNameError(
            QStringLiteral("\"%1\" is not a kind of stored PL/SQL unit.").arg(Q.CustomInfo().value(0)));
    }
    return kind;
}

QString ScTarget(const TOracleFactoryQuery &Q)
{
    return QuoteOracleNameIfNeeded(Q.SchemaName()) + QLatin1Char('.')
           + QuoteOracleNameIfNeeded(Q.ObjectName());
}

} // namespace

void TSQLCommandCompileStoredCode::GenerateSQL(TSQLLines &SQL)
{
    const QString kind = ScKind(*this, {QStringLiteral("FUNCTION"), QStringLiteral("PROCEDURE"),
                                        QStringLiteral("PACKAGE"),
                                        QStringLiteral("PACKAGE SPECIFICATION"),
                                        QStringLiteral("PACKAGE BODY")});
    QString unit = kind;
    QString part;
    if (kind.startsWith(QLatin1String("PACKAGE "))) {
        unit = QStringLiteral("PACKAGE");
        part = kind.mid(8);
    }
    QString line = ApplyKeywordCase(QStringLiteral("ALTER ") + unit + QLatin1Char(' ')) + ScTarget(*this)
                   + QLatin1Char(' ') + ApplyKeywordCase(QStringLiteral("COMPILE"));
    if (!part.isEmpty()) {
        line += QLatin1Char(' ') + ApplyKeywordCase(part);
    }
    SQL.Add(line);
}
ORACLE_REGISTER_QUERY(TSQLCommandCompileStoredCode)

void TSQLCommandDropStoredCode::GenerateSQL(TSQLLines &SQL)
{
    const QString kind = ScKind(*this, {QStringLiteral("FUNCTION"), QStringLiteral("PROCEDURE"),
                                        QStringLiteral("PACKAGE"), QStringLiteral("PACKAGE BODY")});
    SQL.Add(ApplyKeywordCase(QStringLiteral("DROP ") + kind + QLatin1Char(' ')) + ScTarget(*this));
}
ORACLE_REGISTER_QUERY(TSQLCommandDropStoredCode)
