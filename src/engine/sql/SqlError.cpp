#include "engine/sql/SqlError.h"

namespace engine {

QString OraMessageText(int oraCode, const QString &arg)
{
    switch (oraCode) {
    case ora::InvalidSqlStatement:
        return QStringLiteral("invalid SQL statement");
    case ora::InvalidCreateCommand:
        return QStringLiteral("invalid CREATE command");
    case ora::InvalidDatatype:
        return QStringLiteral("invalid datatype");
    case ora::MissingOrInvalidOption:
        return QStringLiteral("missing or invalid option");
    case ora::MissingBy:
        return QStringLiteral("missing BY keyword");
    case ora::MissingInto:
        return QStringLiteral("missing INTO keyword");
    case ora::MissingValues:
        return QStringLiteral("missing VALUES keyword");
    case ora::MissingEqualSign:
        return QStringLiteral("missing equal sign");
    case ora::MissingSelect:
        return QStringLiteral("missing SELECT keyword");
    case ora::InvalidAlterCommand:
        return QStringLiteral("invalid ALTER command");
    case ora::InvalidDropOption:
        return QStringLiteral("invalid DROP option");
    case ora::MissingOnKeyword:
        return QStringLiteral("missing ON keyword");
    case ora::TooManyInListItems:
        return QStringLiteral("maximum number of expressions in a list is 1000");
    case ora::StringLiteralRequired:
        return QStringLiteral("string literal required");
    case ora::InvalidTableName:
        return QStringLiteral("invalid table name");
    case ora::InvalidIdentifier:
        return QStringLiteral("\"%1\": invalid identifier").arg(arg);
    case ora::MissingKeyword:
        return QStringLiteral("missing keyword");
    case ora::MissingLeftParen:
        return QStringLiteral("missing left parenthesis");
    case ora::MissingRightParen:
        return QStringLiteral("missing right parenthesis");
    case ora::InvalidCharacter:
        return QStringLiteral("invalid character");
    case ora::MissingComma:
        return QStringLiteral("missing comma");
    case ora::UnexpectedEnd:
        return QStringLiteral("unexpected end of SQL command");
    case ora::FromNotFound:
        return QStringLiteral("FROM keyword not found where expected");
    case ora::NotProperlyEnded:
        return QStringLiteral("SQL command not properly ended");
    case ora::MissingExpression:
        return QStringLiteral("missing expression");
    case ora::IdentifierTooLong:
        return QStringLiteral("identifier is too long");
    case ora::MissingDoubleQuote:
        return QStringLiteral("missing double quote in identifier");
    case ora::ZeroLengthIdentifier:
        return QStringLiteral("illegal zero-length identifier");
    case ora::InvalidColumnSpec:
        return QStringLiteral("invalid user.table.column, table.column, or column specification");
    case ora::StringNotTerminated:
        return QStringLiteral("quoted string not properly terminated");
    case ora::UnimplementedFeature:
        return arg.isEmpty() ? QStringLiteral("unimplemented feature") : QStringLiteral("unimplemented feature: %1").arg(arg);
    case ora::PivotNeedsAggregate:
        return QStringLiteral("expect aggregate function inside pivot operation");
    case ora::NestedTooDeeply:
        return QStringLiteral("maximum number of recursive SQL levels (%1) exceeded").arg(arg);
    default:
        return arg;
    }
}

TSqlError MakeSqlError(int oraCode, int offset, const QString &arg)
{
    return TSqlError{oraCode, OraMessageText(oraCode, arg), offset};
}

}  // namespace engine
