#pragma once

#include <QString>

namespace engine {

// A parse error as Oracle reports it: number, message text (without the "ORA-nnnnn: " prefix)
// and the offset of the offending token in UTF-16 code units of the statement.
struct TSqlError {
    int OraCode = 0;
    QString Message;
    int Offset = 0;

    // "ORA-00904: "X": invalid identifier"
    QString Text() const
    {
        return QStringLiteral("ORA-%1: %2").arg(OraCode, 5, 10, QLatin1Char('0')).arg(Message);
    }
};

// Oracle's texts of the parse errors.
namespace ora {
constexpr int InvalidSqlStatement = 900;     // invalid SQL statement
constexpr int InvalidCreateCommand = 901;    // invalid CREATE command
constexpr int InvalidDatatype = 902;         // invalid datatype
constexpr int InvalidTableName = 903;        // invalid table name
constexpr int InvalidIdentifier = 904;       // "%s": invalid identifier
constexpr int MissingKeyword = 905;          // missing keyword
constexpr int MissingLeftParen = 906;        // missing left parenthesis
constexpr int MissingRightParen = 907;       // missing right parenthesis
constexpr int InvalidCharacter = 911;        // invalid character
constexpr int MissingComma = 917;            // missing comma
constexpr int UnexpectedEnd = 921;           // unexpected end of SQL command
constexpr int MissingOrInvalidOption = 922;  // missing or invalid option
constexpr int FromNotFound = 923;            // FROM keyword not found where expected
constexpr int MissingBy = 924;               // missing BY keyword
constexpr int MissingInto = 925;             // missing INTO keyword
constexpr int MissingValues = 926;           // missing VALUES keyword
constexpr int MissingEqualSign = 927;        // missing equal sign
constexpr int MissingSelect = 928;           // missing SELECT keyword
constexpr int NotProperlyEnded = 933;        // SQL command not properly ended
constexpr int MissingExpression = 936;       // missing expression
constexpr int InvalidAlterCommand = 940;     // invalid ALTER command
constexpr int InvalidDropOption = 950;       // invalid DROP option
constexpr int MissingOnKeyword = 969;        // missing ON keyword
constexpr int IdentifierTooLong = 972;       // identifier is too long
constexpr int MissingDoubleQuote = 1740;     // missing double quote in identifier
constexpr int ZeroLengthIdentifier = 1741;   // illegal zero-length identifier
constexpr int InvalidColumnSpec = 1747;      // invalid user.table.column, table.column, or column specification
constexpr int StringNotTerminated = 1756;    // quoted string not properly terminated
constexpr int StringLiteralRequired = 1780;  // string literal required
constexpr int TooManyInListItems = 1795;     // maximum number of expressions in a list is 1000
constexpr int UnimplementedFeature = 3001;   // unimplemented feature
constexpr int PivotNeedsAggregate = 56902;  // expect aggregate function inside pivot operation
// Nesting beyond the parser's limit: Oracle's nearest error, maximum number of recursive SQL
// levels (%s) exceeded, with the limit as its argument.
constexpr int NestedTooDeeply = 36;
}  // namespace ora

QString OraMessageText(int oraCode, const QString &arg = QString());
TSqlError MakeSqlError(int oraCode, int offset, const QString &arg = QString());

}  // namespace engine
