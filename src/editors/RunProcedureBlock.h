#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The anonymous block that calls one stored procedure or function with typed values: one
// variable per argument, the input values assigned, the call in named notation and the result
// and output arguments printed through DBMS_OUTPUT.

// One top-level argument of the unit as the run-procedure dialog shows it.
struct TRunProcedureArgument {
    QString Name;     // the argument name; "Result" for a function's return value
    QString InOut;    // "IN", "OUT" or "IN/OUT"
    QString DataType; // as declared in the block (RunProcedureArgumentType)
    QString Value;    // typed by the user; empty means NULL
    bool IsResult = false;

    bool IsInput() const
    {
        return InOut == QLatin1String("IN") || InOut == QLatin1String("IN/OUT");
    }
    bool IsOutput() const
    {
        return InOut == QLatin1String("OUT") || InOut == QLatin1String("IN/OUT");
    }
};

// The declared type of an argument from its dictionary row: DataTypeText (NUMBER(p,s),
// VARCHAR2 ...) without a type name, else Owner.Name.Subname@Link. "PL/SQL " is dropped
// (BOOLEAN), and a character or raw type without a length gets one, since PL/SQL refuses a
// variable of such a type without it.
QString RunProcedureArgumentType(const QString &DataTypeText, const QString &TypeOwner,
                                 const QString &TypeName, const QString &TypeSubname,
                                 const QString &TypeLink);

// Whether a value of this declared type is written as a quoted string literal: the character
// and character LOB types and LONG (not LONG RAW).
bool RunProcedureIsStringType(const QString &DataType);
// The value as it is assigned: NULL when empty, a quoted literal for a string type, otherwise as
// typed (numbers, dates and expressions are written in SQL by the user).
QString RunProcedureValueLiteral(const QString &DataType, const QString &Value);
// What DBMS_OUTPUT prints for a variable of the type.
QString RunProcedureOutputExpression(const QString &DataType, const QString &Variable);

// One variable name per argument: "V_Result" for the result, else "V_" + the name, cut to
// MaxIdentifierLength; a name that would repeat one already given (Oracle compares them without
// regard to letter case) ends in a number instead, still within the limit.
QStringList RunProcedureVariableNames(const QList<TRunProcedureArgument> &Arguments,
                                      int MaxIdentifierLength);

// The block's lines for CallText (the unit as it is called: [schema.][package.]name).
QStringList BuildRunProcedureBlock(const QString &CallText,
                                   const QList<TRunProcedureArgument> &Arguments,
                                   int MaxIdentifierLength);
