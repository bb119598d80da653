#include "editors/RunProcedureBlock.h"

#include "core/CharCase.h"
#include "core/TextUtils.h"
#include "oracle/QueryFactory.h"

#include <QSet>

namespace
{

bool StartsWithAny(const QString &Upper, std::initializer_list<const char *> Prefixes)
{
    for (const char *p : Prefixes) {
        if (Upper.startsWith(QLatin1String(p))) {
            return true;
        }
    }
    return false;
}

// A variable name Oracle reads without quotes: characters that cannot stand in one become "_".
QString PlainVariableName(const QString &Name)
{
    QString result = QStringLiteral("V_");
    for (QChar c : Name) {
        const bool allowed = c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
        result += allowed ? c : QChar(u'_');
    }
    return result;
}

QString StringLiteralText(const QString &S)
{
    QString r = S;
    return r.replace(QLatin1Char('\''), QStringLiteral("''"));
}

} // namespace

QString RunProcedureArgumentType(const QString &DataTypeText, const QString &TypeOwner,
                                 const QString &TypeName, const QString &TypeSubname,
                                 const QString &TypeLink)
{
    if (!TypeName.isEmpty()) {
        QString result;
        if (!TypeOwner.isEmpty()) {
            result = TypeOwner + QLatin1Char('.');
        }
        result += TypeName;
        if (!TypeSubname.isEmpty()) {
            result += QLatin1Char('.') + TypeSubname;
        }
        if (!TypeLink.isEmpty()) {
            result += QLatin1Char('@') + TypeLink;
        }
        return result;
    }
    QString result = DataTypeText;
    if (result.startsWith(QLatin1String("PL/SQL "))) {
        result = result.mid(7);
    }
    // A formal parameter has no length in the dictionary; a variable of these types needs one.
    if (result == QLatin1String("VARCHAR2")) {
        return QStringLiteral("VARCHAR2(4000)");
    }
    if (result == QLatin1String("VARCHAR")) {
        return QStringLiteral("VARCHAR(4000)");
    }
    if (result == QLatin1String("NVARCHAR2")) {
        return QStringLiteral("NVARCHAR2(4000)");
    }
    if (result == QLatin1String("RAW")) {
        return QStringLiteral("RAW(2000)");
    }
    return result;
}

bool RunProcedureIsStringType(const QString &DataType)
{
    const QString upper = DataType.trimmed().toUpper();
    if (upper.startsWith(QLatin1String("LONG"))) {
        return !upper.startsWith(QLatin1String("LONG RAW"));
    }
    return StartsWithAny(upper, {"CHAR", "NCHAR", "VARCHAR", "NVARCHAR", "CLOB", "NCLOB"});
}

QString RunProcedureValueLiteral(const QString &DataType, const QString &Value)
{
    if (Value.isEmpty()) {
        return ApplyKeywordCase(QStringLiteral("NULL"));
    }
    if (RunProcedureIsStringType(DataType)) {
        return QuoteSQLStringNChr(Value);
    }
    return Value;
}

QString RunProcedureOutputExpression(const QString &DataType, const QString &Variable)
{
    const QString upper = DataType.trimmed().toUpper();
    if (StartsWithAny(upper, {"CHAR", "NCHAR", "VARCHAR", "NVARCHAR"})) {
        return Variable;
    }
    if (upper.startsWith(QLatin1String("BOOLEAN"))) {
        return QStringLiteral("TO_CHAR(SYS.DIUTIL.BOOL_TO_INT(") + Variable + QStringLiteral("))");
    }
    return QStringLiteral("TO_CHAR(") + Variable + QLatin1Char(')');
}

QStringList RunProcedureVariableNames(const QList<TRunProcedureArgument> &Arguments,
                                      int MaxIdentifierLength)
{
    const int limit = qMax(MaxIdentifierLength, 3);
    QStringList names;
    QSet<QString> used;
    // The result's variable is named first, so an argument called RESULT cannot take it.
    for (const TRunProcedureArgument &a : Arguments) {
        if (a.IsResult) {
            used.insert(QStringLiteral("V_RESULT"));
        }
    }
    for (const TRunProcedureArgument &a : Arguments) {
        if (a.IsResult) {
            names.append(QStringLiteral("V_Result"));
            continue;
        }
        const QString base = PlainVariableName(a.Name);
        QString name = base.left(limit);
        for (int n = 2; used.contains(name.toUpper()); ++n) {
            const QString suffix = QString::number(n);
            name = base.left(limit - int(suffix.size())) + suffix;
        }
        used.insert(name.toUpper());
        names.append(name);
    }
    return names;
}

QStringList BuildRunProcedureBlock(const QString &CallText,
                                   const QList<TRunProcedureArgument> &Arguments,
                                   int MaxIdentifierLength)
{
    const QStringList variables = RunProcedureVariableNames(Arguments, MaxIdentifierLength);
    QStringList lines;
    QString call = CallText;
    bool isFunction = false;
    if (!Arguments.isEmpty()) {
        lines.append(ApplyKeywordCase(QStringLiteral("DECLARE")));
        for (int i = 0; i < Arguments.size(); ++i) {
            lines.append(QStringLiteral("  ") + variables[i] + QLatin1Char(' ') +
                         Arguments[i].DataType + QLatin1Char(';'));
            if (Arguments[i].IsResult) {
                isFunction = true;
            }
        }
    }
    if (isFunction) {
        call = QStringLiteral("V_Result := ") + call;
    }
    lines.append(ApplyKeywordCase(QStringLiteral("BEGIN")));
    for (int i = 0; i < Arguments.size(); ++i) {
        const TRunProcedureArgument &a = Arguments[i];
        if (a.IsInput() && !a.IsResult) {
            lines.append(QStringLiteral("  ") + variables[i] + QStringLiteral(" := ") +
                         RunProcedureValueLiteral(a.DataType, a.Value) + QLatin1Char(';'));
        }
    }
    QString line = QStringLiteral("  ") + call;
    const int width = int(line.size());
    bool first = true;
    for (int i = 0; i < Arguments.size(); ++i) {
        const TRunProcedureArgument &a = Arguments[i];
        if (a.IsResult) {
            continue;
        }
        const QString named =
            QuoteOracleNameIfNeeded(a.Name) + QStringLiteral(" => ") + variables[i];
        if (first) {
            line += QLatin1Char('(') + named;
            first = false;
        } else {
            lines.append(line);
            line = QString(width, QLatin1Char(' ')) + QLatin1Char(',') + named;
        }
    }
    if (!first) {
        line += QLatin1Char(')');
    }
    lines.append(line + QLatin1Char(';'));
    for (int i = 0; i < Arguments.size(); ++i) {
        const TRunProcedureArgument &a = Arguments[i];
        if (a.IsResult) {
            lines.append(QStringLiteral("  DBMS_OUTPUT.PUT_LINE('Result: ' || ") +
                         RunProcedureOutputExpression(a.DataType, variables[i]) +
                         QStringLiteral(");"));
        }
    }
    for (int i = 0; i < Arguments.size(); ++i) {
        const TRunProcedureArgument &a = Arguments[i];
        if (a.IsOutput() && !a.IsResult) {
            lines.append(QStringLiteral("  DBMS_OUTPUT.PUT_LINE('") + StringLiteralText(a.Name) +
                         QStringLiteral(": ' || ") +
                         RunProcedureOutputExpression(a.DataType, variables[i]) +
                         QStringLiteral(");"));
        }
    }
    lines.append(ApplyKeywordCase(QStringLiteral("END;")));
    return lines;
}
