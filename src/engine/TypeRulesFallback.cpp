// Stand-ins for the typing rules of the Oracle function library, used only until the library's
// own definitions are linked in (they replace these weak ones). They keep the translator usable:
// plain SQLite functions and operators with Oracle's NULL rules for || and '' as NULL.

#include "engine/functions/TypeRules.h"

namespace engine {

namespace {
TSqlCall FallbackCall(const QString &templ, const TOraType &type)
{
    TSqlCall call;
    call.Template = templ;
    call.ResultType = type;
    return call;
}

// A text operand compared with a number converts to a number, as Oracle does implicitly.
QString FallbackNumeric(const QString &operand)
{
    return QStringLiteral("(CASE WHEN typeof(%1) = 'text' THEN CAST(%1 AS NUMERIC) ELSE %1 END)").arg(operand);
}
} // namespace

__attribute__((weak)) TSqlCall ResolveFunction(const QString &name, const QList<TOraType> &args)
{
    const QString n = name.toUpper();
    const TOraType first = args.isEmpty() ? TOraType() : args.first();
    if (n == QLatin1String("SYSDATE") || n == QLatin1String("CURRENT_DATE")) {
        return FallbackCall(QStringLiteral("strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')"),
                            TOraType::Simple(TOraTypeCode::otDate));
    }
    if (n == QLatin1String("NVL") || n == QLatin1String("COALESCE")) {
        return FallbackCall(QStringLiteral("coalesce(%*)"), first);
    }
    if (n == QLatin1String("DECODE")) {
        QString out = QStringLiteral("CASE");
        for (int k = 2; k + 1 <= args.size(); k += 2) {
            out += QStringLiteral(" WHEN %1 IS %") + QString::number(k)
                   + QStringLiteral(" THEN %") + QString::number(k + 1);
        }
        if (args.size() % 2 == 0) {
            out += QStringLiteral(" ELSE %") + QString::number(args.size());
        }
        out += QStringLiteral(" END");
        return FallbackCall(out, args.size() > 2 ? args[2] : TOraType());
    }
    if (n == QLatin1String("COUNT")) {
        return FallbackCall(args.isEmpty() ? QStringLiteral("count(*)") : QStringLiteral("count(%1)"),
                            TOraType::Number());
    }
    if (n == QLatin1String("LISTAGG")) {
        return FallbackCall(QStringLiteral("group_concat(%*)"), TOraType::Varchar2(4000));
    }
    if (n == QLatin1String("SUM") || n == QLatin1String("AVG") || n == QLatin1String("ROUND")
        || n == QLatin1String("ABS") || n == QLatin1String("MOD") || n == QLatin1String("LENGTH")) {
        return FallbackCall(n.toLower() + QStringLiteral("(%*)"), TOraType::Number());
    }
    return FallbackCall(n.toLower() + QStringLiteral("(%*)"), first);
}

__attribute__((weak)) bool IsAggregateFunction(const QString &name)
{
    static const QStringList names = {QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("AVG"),
                                      QStringLiteral("MIN"), QStringLiteral("MAX"), QStringLiteral("LISTAGG")};
    return names.contains(name.toUpper());
}

__attribute__((weak)) bool IsNiladicFunction(const QString &name)
{
    return name == QLatin1String("SYSDATE") || name == QLatin1String("CURRENT_DATE");
}

__attribute__((weak)) TSqlCall ResolveBinaryOperator(const QString &op, const TOraType &left, const TOraType &right)
{
    if (op == QLatin1String("||")) {
        return FallbackCall(QStringLiteral("nullif(coalesce(%1, '') || coalesce(%2, ''), '')"), TOraType::Varchar2(4000));
    }
    if (op == QLatin1String("/")) {
        return FallbackCall(QStringLiteral("(CAST(%1 AS REAL) / %2)"), TOraType::Number());
    }
    return FallbackCall(QStringLiteral("(%1 ") + op + QStringLiteral(" %2)"),
                        left.IsNull() ? right : left);
}

__attribute__((weak)) TSqlCall ResolveUnaryOperator(const QString &op, const TOraType &operand)
{
    return FallbackCall(QStringLiteral("(") + op + QStringLiteral("%1)"), operand);
}

__attribute__((weak)) TSqlCall ResolveComparison(const QString &op, const TOraType &left, const TOraType &right)
{
    const QString sqlOp = (op == QLatin1String("!=") || op == QLatin1String("^=")) ? QStringLiteral("<>") : op;
    QString l = QStringLiteral("%1");
    QString r = QStringLiteral("%2");
    if (left.IsNumeric() && !right.IsNumeric()) {
        r = FallbackNumeric(r);
    } else if (right.IsNumeric() && !left.IsNumeric()) {
        l = FallbackNumeric(l);
    }
    return FallbackCall(QStringLiteral("(%1 %2 %3)").arg(l, sqlOp, r), TOraType::Simple(TOraTypeCode::otBoolean));
}

__attribute__((weak)) TSqlCall ResolveImplicitConversion(const TOraType &from, const TOraType &to)
{
    if (to.IsNumeric() && !from.IsNumeric()) {
        return FallbackCall(FallbackNumeric(QStringLiteral("%1")), to);
    }
    return FallbackCall(QStringLiteral("%1"), to);
}

__attribute__((weak)) TSqlCall ResolveCast(const TOraType &, const TOraType &to)
{
    return FallbackCall(QStringLiteral("%1"), to);
}

__attribute__((weak)) TSqlCall ResolveStore(const TOraType &column, const QString &, const TOraType &)
{
    if (column.IsNumeric()) {
        return FallbackCall(FallbackNumeric(QStringLiteral("nullif(%1, '')")), column);
    }
    return FallbackCall(QStringLiteral("nullif(%1, '')"), column);
}

__attribute__((weak)) QString TypeNameForError(const TOraType &type)
{
    return type.DataTypeName();
}

} // namespace engine
