// UTL_CALL_STACK: the running subprograms as the interpreter's call entries hold them (dynamic
// depth 1 is the caller of the package), and the error stack and backtrace of the exception the
// running code last handled. An anonymous block is "__anonymous_block"; the lexical depth of a
// unit's own code is 0, one more for each subprogram it is nested in.

#include "engine/plsql/PlsqlPkgCommon.h"

#include <QRegularExpression>

#include <algorithm>

namespace engine {

namespace {

constexpr const char *kStack = "UTL_CALL_STACK";

TPlTypeInfoPtr CsQualifiedType()
{
    static const TPlTypeInfoPtr type = [] {
        auto info = std::make_shared<TPlTypeInfo>();
        info->Kind = TPlTypeInfo::ckVarray;
        info->Name = QStringLiteral("UNIT_QUALIFIED_NAME");
        info->Element.Kind = TPlTypeKind::tkString;
        info->Element.Length = 32767;
        info->Limit = 256;
        return TPlTypeInfoPtr(info);
    }();
    return type;
}

[[noreturn]] void CsBadDepth()
{
    PlsqlRaise(64610, QStringLiteral("bad depth indicator"));
}

// The entry at a dynamic depth (1: the code that called UTL_CALL_STACK).
const TPlCallEntry &CsEntry(const TPlValue &depth)
{
    const std::vector<TPlCallEntry> &stack = PlCallStack();
    const std::optional<qint64> d = PkInt(depth);
    if (!d || *d < 1 || *d > qint64(stack.size())) {
        CsBadDepth();
    }
    return stack[stack.size() - size_t(*d)];
}

// The names of an entry from its unit down to itself.
QStringList CsQualified(const TPlCallEntry &e)
{
    switch (e.Kind) {
    case TPlCallEntry::ceBlock: return {QStringLiteral("__anonymous_block")};
    case TPlCallEntry::ceStored:
        if (e.Package) {
            return {e.Unit->section(QLatin1Char('.'), 1), *e.Name};
        }
        return {*e.Name};
    case TPlCallEntry::ceLocal: break;
    }
    // nested in the code whose frame is its static parent: a running entry, or else the unit
    const std::vector<TPlCallEntry> &stack = PlCallStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (it->Frame == e.StaticParent && &*it != &e) {
            return CsQualified(*it) << *e.Name;
        }
    }
    if (!e.Unit || *e.Unit == QLatin1String("ANONYMOUS BLOCK")) {
        return {QStringLiteral("__anonymous_block"), *e.Name};
    }
    return {e.Unit->section(QLatin1Char('.'), 1), *e.Name};
}

QString CsOwner(const TPlCallEntry &e)
{
    if (!e.Unit || *e.Unit == QLatin1String("ANONYMOUS BLOCK") || !e.Unit->contains(QLatin1Char('.'))) {
        return QString();
    }
    return e.Unit->section(QLatin1Char('.'), 0, 0);
}

// The lines of an error stack or backtrace text.
QStringList CsLines(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Error stack entries, the most recent first: "ORA-nnnnn: text" lines (continuation lines of a
// message belong to the line before).
QStringList CsErrors(TPlsqlRunContext &ctx)
{
    QStringList errors;
    static const QRegularExpression head(QStringLiteral("^ORA-\\d{5}: "));
    for (const QString &line : CsLines(ctx.ErrorStack)) {
        if (head.match(line).hasMatch() || errors.isEmpty()) {
            errors << line;
        } else {
            errors.back() += QLatin1Char('\n') + line;
        }
    }
    return errors;
}

// Backtrace lines from where the error was handled (depth 1) to where it was raised.
QStringList CsBacktrace(TPlsqlRunContext &ctx)
{
    QStringList lines = CsLines(ctx.ErrorBacktrace);
    std::reverse(lines.begin(), lines.end());
    return lines;
}

QString CsAt(const QStringList &items, const TPlValue &depth)
{
    const std::optional<qint64> d = PkInt(depth);
    if (!d || *d < 1 || *d > items.size()) {
        CsBadDepth();
    }
    return items[int(*d - 1)];
}

}  // namespace

void PlsqlRegisterUtlCallStack()
{
    PlsqlDefineBuiltinType(kStack, "UNIT_QUALIFIED_NAME", CsQualifiedType());
    PlsqlDefineBuiltinException(kStack, "BAD_DEPTH_INDICATOR", 64610);
    PlsqlDefineBuiltin(kStack, "DYNAMIC_DEPTH PLS_INTEGER", [](TPlsqlRunContext &, TPkgArgs &, const TPkgGiven &) {
        return TPlValue::Int(qint64(PlCallStack().size()));
    });
    PlsqlDefineBuiltin(kStack, "SUBPROGRAM(DYNAMIC_DEPTH PLS_INTEGER) UNIT_QUALIFIED_NAME",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
                           auto names = std::make_shared<TPlCollection>();
                           names->Type = CsQualifiedType();
                           for (const QString &n : CsQualified(CsEntry(a[0]))) {
                               names->Items[++names->Size] = TPlValue::Str(n);
                           }
                           return TPlValue::Composite(std::move(names));
                       });
    PlsqlDefineBuiltin(kStack, "CONCATENATE_SUBPROGRAM(QUALIFIED_NAME UNIT_QUALIFIED_NAME) VARCHAR2",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
                           QStringList names;
                           if (a[0].Kind == TPlValue::vkComposite) {
                               if (const auto *c = dynamic_cast<const TPlCollection *>(a[0].C.get())) {
                                   for (const auto &item : c->Items) {
                                       names << PkgText(item.second);
                                   }
                               }
                           }
                           return TPlValue::Str(names.join(QLatin1Char('.')));
                       });
    PlsqlDefineBuiltin(kStack, "OWNER(DYNAMIC_DEPTH PLS_INTEGER) VARCHAR2", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        return TPlValue::Str(CsOwner(CsEntry(a[0])));
    });
    PlsqlDefineBuiltin(kStack, "UNIT_LINE(DYNAMIC_DEPTH PLS_INTEGER) PLS_INTEGER",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
                           const TPlCallEntry &e = CsEntry(a[0]);
                           return TPlValue::Int(e.Frame ? e.Frame->Line : 0);
                       });
    PlsqlDefineBuiltin(kStack, "UNIT_TYPE(DYNAMIC_DEPTH PLS_INTEGER) VARCHAR2", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        const TPlCallEntry &e = CsEntry(a[0]);
        switch (e.Kind) {
        case TPlCallEntry::ceBlock: return TPlValue::Str(QStringLiteral("ANONYMOUS BLOCK"));
        case TPlCallEntry::ceStored:
            return TPlValue::Str(e.Package ? QStringLiteral("PACKAGE BODY") : QStringLiteral("PROCEDURE"));
        case TPlCallEntry::ceLocal: break;
        }
        const QStringList names = CsQualified(e);
        if (names.front() == QLatin1String("__anonymous_block")) {
            return TPlValue::Str(QStringLiteral("ANONYMOUS BLOCK"));
        }
        return TPlValue::Str(CsOwner(e).isEmpty() ? QStringLiteral("ANONYMOUS BLOCK") : QStringLiteral("PACKAGE BODY"));
    });
    PlsqlDefineBuiltin(kStack, "CURRENT_EDITION(DYNAMIC_DEPTH PLS_INTEGER) VARCHAR2",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
                           CsEntry(a[0]);
                           return TPlValue();
                       });
    PlsqlDefineBuiltin(kStack, "LEXICAL_DEPTH(DYNAMIC_DEPTH PLS_INTEGER) PLS_INTEGER",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
                           return TPlValue::Int(CsQualified(CsEntry(a[0])).size() - 1);
                       });
    PlsqlDefineBuiltin(kStack, "ERROR_DEPTH PLS_INTEGER", [](TPlsqlRunContext &ctx, TPkgArgs &, const TPkgGiven &) {
        return TPlValue::Int(CsErrors(ctx).size());
    });
    PlsqlDefineBuiltin(kStack, "ERROR_NUMBER(ERROR_DEPTH PLS_INTEGER) PLS_INTEGER",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           return TPlValue::Int(CsAt(CsErrors(ctx), a[0]).mid(4, 5).toInt());
                       });
    PlsqlDefineBuiltin(kStack, "ERROR_MSG(ERROR_DEPTH PLS_INTEGER) VARCHAR2", [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        return TPlValue::Str(CsAt(CsErrors(ctx), a[0]).mid(11) + QLatin1Char('\n'));
    });
    PlsqlDefineBuiltin(kStack, "BACKTRACE_DEPTH PLS_INTEGER", [](TPlsqlRunContext &ctx, TPkgArgs &, const TPkgGiven &) {
        return TPlValue::Int(CsBacktrace(ctx).size());
    });
    PlsqlDefineBuiltin(kStack, "BACKTRACE_UNIT(BACKTRACE_DEPTH PLS_INTEGER) VARCHAR2",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           static const QRegularExpression unit(QStringLiteral("at \"([^\"]+)\""));
                           const QRegularExpressionMatch m = unit.match(CsAt(CsBacktrace(ctx), a[0]));
                           return m.hasMatch() ? TPlValue::Str(m.captured(1)) : TPlValue();
                       });
    PlsqlDefineBuiltin(kStack, "BACKTRACE_LINE(BACKTRACE_DEPTH PLS_INTEGER) PLS_INTEGER",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           static const QRegularExpression line(QStringLiteral("line (\\d+)"));
                           const QRegularExpressionMatch m = line.match(CsAt(CsBacktrace(ctx), a[0]));
                           return m.hasMatch() ? TPlValue::Int(m.captured(1).toLongLong()) : TPlValue();
                       });
}

}  // namespace engine
