/*
 * Holds the registry of built-in PL/SQL packages and implements a first group of them: output
 * buffer, sleep, application info, utility, ROWID, warning, version and preprocessor members. The
 * registry is filled once, on the first lookup, under its lock; after that the finder functions
 * copy entries out under the same lock. Each member is a parameter list plus a callable that gets
 * the run context, the argument values by position and flags telling which arguments were given;
 * OUT results are written back into the argument vector. The functions that define members,
 * constants, types and subtypes do not lock, so they belong inside that one registration pass,
 * while PlsqlRegisterBuiltin locks for itself and belongs after it.
 */
#include "engine/plsql/PlsqlBuiltins.h"

#include "engine/session/SessionImpl.h"
#include "engine/plsql/PlsqlHost.h"
#include "engine/session/DynamicState.h"
#include "engine/plsql/PlsqlInterp.h"
#include "engine/plsql/PlsqlPreprocessor.h"
#include "engine/plsql/PlsqlStored.h"
#include "engine/plsql/PlsqlTriggers.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/types/OraNumber.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <cmath>
#include <map>
#include <mutex>

namespace engine {

namespace {

using TBiArgs = std::vector<TPlValue>;
using TBiGiven = std::vector<bool>;
using TBiFn = std::function<TPlValue(TPlsqlRunContext &, TBiArgs &, const TBiGiven &)>;

constexpr TPlParamMode BiIn = TPlParamMode::pmIn;
constexpr TPlParamMode BiOut = TPlParamMode::pmOut;
constexpr TPlParamMode BiInOut = TPlParamMode::pmInOut;

// Shared by all sessions, so every access after registration goes through Lock. The maps are keyed
// by the bare package and member name, without SYS. A Members entry is a vector because overloads
// share one name and stay in the order they were registered.
struct TBiRegistry {
    std::mutex Lock;
    std::map<QString, std::vector<TPlExternalSubPtr>> Members;  // PACKAGE.MEMBER
    std::map<QString, TPlExternalVarPtr> Variables;              // PACKAGE.CONSTANT
    std::map<QString, TPlTypeInfoPtr> Types;                     // PACKAGE.TYPE
    std::map<QString, TPlVarType> Subtypes;                      // PACKAGE.SUBTYPE (scalar)
    QStringList Packages;
    // The key is the raw address of a subprogram that Members owns, so an entry here is good only
    // as long as that shared pointer stays in Members.
    std::map<const TPlExternalSub *, TPlBuiltinMember> Headers;  // members defined by header
};

// Declared ahead of its definition because BiAdd and the registration functions below already need
// it.
TBiRegistry &BiRegistry();

// NULL gives a null string, so a caller that must tell NULL from empty text has to test the value
// first. Intervals travel under the vkDate kind as well; the interval code tells them apart from
// real dates, whose text is taken as it is held in S.
QString BiText(const TPlValue &v)
{
    switch (v.Kind) {
    case TPlValue::vkNull: return QString();
    case TPlValue::vkInt: return QString::number(v.I);
    case TPlValue::vkDouble:
    case TPlValue::vkDecimal: return PlNumberText(v);
    case TPlValue::vkBool: return v.B ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case TPlValue::vkDate: return PlIntervalCode(v) != TOraTypeCode::otUnknown ? PlIntervalText(v) : v.S;
    default: return v.S;
    }
}

// NULL stays NULL; anything else is read as a number.
std::optional<double> BiNumber(const TPlValue &v)
{
    switch (v.Kind) {
    case TPlValue::vkNull: return std::nullopt;
    case TPlValue::vkInt: return double(v.I);
    case TPlValue::vkDouble:
    case TPlValue::vkDecimal: return PlAsDouble(v);
    case TPlValue::vkBool: return v.B ? 1.0 : 0.0;
    default: break;
    }
    // Text is trimmed before the conversion, so ' 12 ' reads as 12, while empty or blank text is
    // not a number and raises ORA-06502 instead of counting as NULL.
    bool ok = false;
    const double d = v.S.trimmed().toDouble(&ok);
    if (!ok) {
        PlsqlRaise(6502, QStringLiteral("PL/SQL: numeric or value error: character to number conversion error"));
    }
    return d;
}

// Appends an overload and never replaces one, so registering the same member twice would leave two
// candidates. It touches the registry without locking; the caller must hold the lock. The return
// class uses the numbers of BiTypeClass: 1 number, 2 string or bytes, 3 boolean, 4 date, and 0
// where none is stated.
void BiAdd(const char *package, const char *name, bool function, std::vector<TPlExternalParam> params, TBiFn fn,
           int returnClass = 0)
{
    auto sub = std::make_shared<TPlExternalSub>();
    sub->Name = QString::fromLatin1(package) + QLatin1Char('.') + QString::fromLatin1(name);
    sub->IsFunction = function;
    sub->ReturnClass = returnClass;
    sub->Params = std::move(params);
    sub->Invoke = std::move(fn);
    TBiRegistry &r = BiRegistry();
    r.Members[sub->Name].push_back(sub);
    if (!r.Packages.contains(QString::fromLatin1(package))) {
        r.Packages << QString::fromLatin1(package);
    }
}

// The defaults describe an IN parameter that must be given and has no type class. A class is
// passed where overload choice or the listed type should know it, for example 1 for a number.
TPlExternalParam BiP(const char *name, TPlParamMode mode = BiIn, bool hasDefault = false, int typeClass = 0)
{
    return TPlExternalParam{QString::fromLatin1(name), mode, hasDefault, typeClass};
}

TSessionImpl &BiSession(TPlsqlRunContext &ctx)
{
    // Members that need a session fail here with ORA-01012 when the code runs without a host. The
    // dereference below relies on PlsqlRaise leaving by exception.
    if (!ctx.Host) {
        PlsqlRaise(1012, QStringLiteral("not logged on"));
    }
    return *ctx.Host;
}

// ---- DBMS_OUTPUT

void BiOutputWrite(TPlsqlRunContext &ctx, const QString &text, bool endLine)
{
    // With no output object or with output disabled the text is dropped silently, so programs that
    // print run the same either way.
    TPlsqlOutput *out = ctx.Output;
    if (!out || !out->Enabled) {
        return;
    }
    // Usage counts UTF-8 bytes plus one for the line end. With a limit of 2000 and 1990 used, a
    // ten-letter PUT_LINE needs 11 bytes, reaches 2001 and raises. A limit of 0 switches this
    // check off.
    const qint64 bytes = text.toUtf8().size() + (endLine ? 1 : 0);
    if (out->Limit > 0 && out->Used + bytes > out->Limit) {
        PlsqlRaise(20000, QStringLiteral("ORU-10027: buffer overflow, limit of %1 bytes").arg(out->Limit));
    }
    if (out->Partial.size() + text.size() > 32767) {
        PlsqlRaise(20000, QStringLiteral("ORU-10028: line length overflow, limit of 32767 bytes per line"));
    }
    // State changes only after both checks have passed, so a call that raises leaves the buffer as
    // it was. Text from PUT collects in Partial and becomes readable only when a line end moves it
    // to Lines.
    out->Used += bytes;
    out->Partial += text;
    if (endLine) {
        out->Lines << out->Partial;
        out->Partial.clear();
    }
}

// Takes the next complete line; false when there is none.
bool BiOutputTake(TPlsqlRunContext &ctx, QString &line)
{
    TPlsqlOutput *out = ctx.Output;
    if (!out || out->Lines.isEmpty()) {
        return false;
    }
    line = out->Lines.takeFirst();
    // Reading gives the space back: the same bytes that BiOutputWrite charged, the line end
    // included. Without this a program that writes and drains in turn would still run into the
    // limit. The clamp keeps the count from going below zero.
    out->Used = std::max<qint64>(0, out->Used - (line.toUtf8().size() + 1));
    return true;
}

// PUT, PUT_LINE and NEW_LINE all go through BiOutputWrite, and GET_LINE and GET_LINES through
// BiOutputTake, so the byte count stays in step with the stored lines.
void BiRegisterOutput()
{
    const char *p = "DBMS_OUTPUT";
    BiAdd(p, "ENABLE", false, {BiP("BUFFER_SIZE", BiIn, true, 1)}, [](TPlsqlRunContext &ctx, TBiArgs &a, const TBiGiven &g) {
        if (ctx.Output) {
            // An omitted argument and an explicit NULL mean different things here, which is why
            // the given flags are tested before the value. Omitted sets 20000, NULL lifts the
            // limit, and a number is forced into range: 500 becomes 2000 and 5000000 becomes
            // 1000000.
            if (!g[0]) {
                ctx.Output->Enable(20000);
            } else if (a[0].IsNull()) {
                ctx.Output->Enable(0);  // unlimited
            } else {
                ctx.Output->Enable(std::clamp<qint64>(qint64(*BiNumber(a[0])), 2000, 1000000));
            }
        }
        return TPlValue();
    });
    BiAdd(p, "DISABLE", false, {}, [](TPlsqlRunContext &ctx, TBiArgs &, const TBiGiven &) {
        if (ctx.Output) {
            ctx.Output->Disable();
        }
        return TPlValue();
    });
    // a DATE or TIMESTAMP passed to the VARCHAR2 parameter is written in the session's format
    BiAdd(p, "PUT", false, {BiP("A")}, [](TPlsqlRunContext &ctx, TBiArgs &a, const TBiGiven &) {
        BiOutputWrite(ctx, a[0].Kind == TPlValue::vkDate ? PlImplicitText(a[0], ctx.Functions ? &ctx.Functions->Nls : nullptr)
                                                         : BiText(a[0]),
                      false);
        return TPlValue();
    });
    BiAdd(p, "PUT_LINE", false, {BiP("A")}, [](TPlsqlRunContext &ctx, TBiArgs &a, const TBiGiven &) {
        BiOutputWrite(ctx, a[0].Kind == TPlValue::vkDate ? PlImplicitText(a[0], ctx.Functions ? &ctx.Functions->Nls : nullptr)
                                                         : BiText(a[0]),
                      true);
        return TPlValue();
    });
    BiAdd(p, "NEW_LINE", false, {}, [](TPlsqlRunContext &ctx, TBiArgs &, const TBiGiven &) {
        BiOutputWrite(ctx, QString(), true);
        return TPlValue();
    });
    BiAdd(p, "GET_LINE", false, {BiP("LINE", BiOut), BiP("STATUS", BiOut)},
          [](TPlsqlRunContext &ctx, TBiArgs &a, const TBiGiven &) {
              QString line;
              // When no complete line is waiting, LINE becomes NULL and STATUS 1. An empty line
              // that was really written also comes back with STATUS 0, so callers should test
              // STATUS and not the text.
              const bool got = BiOutputTake(ctx, line);
              a[0] = got ? TPlValue::Str(line) : TPlValue();
              a[1] = TPlValue::Int(got ? 0 : 1);
              return TPlValue();
          });
    // GET_LINES fills a DBMS_OUTPUT.CHARARR (an index-by table) or a SYS.DBMSOUTPUT_LINESARRAY
    // (a varray), the lines from 1
    static const TPlTypeInfoPtr charArr = [] {
        auto info = std::make_shared<TPlTypeInfo>();
        info->Kind = TPlTypeInfo::ckAssoc;
        info->Name = QStringLiteral("CHARARR");
        info->Element.Kind = TPlTypeKind::tkString;
        info->Element.Length = 32767;
        return TPlTypeInfoPtr(info);
    }();
    BiRegistry().Types[QStringLiteral("DBMS_OUTPUT.CHARARR")] = charArr;
    // Builds the callable for one collection type. Both overloads share the body and differ only
    // in the type stamped on the result; the type is captured by value because the callable
    // outlives this function.
    const auto getLines = [](const TPlTypeInfoPtr &type) {
        return [type](TPlsqlRunContext &ctx, TBiArgs &a, const TBiGiven &) {
            const std::optional<double> wanted = BiNumber(a[1]);
            // NUMLINES is the wanted count on entry and the fetched count on return. NULL, zero or
            // a negative number takes no line and gives an empty collection.
            const qint64 limit = wanted ? qint64(*wanted) : 0;
            QStringList lines;
            QString line;
            // The count is tested before a line is taken. In the other order one line too many
            // would leave the buffer and be lost. With three lines waiting and NUMLINES 2, two are
            // returned and the third stays for the next call.
            while (qint64(lines.size()) < limit && BiOutputTake(ctx, line)) {
                lines << line;
            }
            auto table = std::make_shared<TPlCollection>();
            table->Type = type;
            for (int i = 0; i < lines.size(); ++i) {
                table->Items[i + 1] = TPlValue::Str(lines[i]);
            }
            // Size is kept beside Items and has to be set by hand; it matches the highest index
            // because the indexes run from 1 without gaps.
            table->Size = lines.size();
            a[0] = TPlValue::Composite(std::move(table));
            a[1] = TPlValue::Int(lines.size());
            return TPlValue();
        };
    };
    TPlExternalParam chars = BiP("LINES", BiOut);
    chars.Composite = true;
    chars.TypeName = QStringLiteral("DBMS_OUTPUT.CHARARR");  // no schema type: a LINESARRAY goes elsewhere
    // Both overloads have the same parameter count and modes, so the collection's type name is
    // what distinguishes them.
    BiAdd(p, "GET_LINES", false, {chars, BiP("NUMLINES", BiInOut, false, 1)}, getLines(charArr));
    TPlExternalParam linesArray = BiP("LINES", BiOut);
    linesArray.Composite = true;
    linesArray.TypeName = QStringLiteral("SYS.DBMSOUTPUT_LINESARRAY");
    BiAdd(p, "GET_LINES", false, {linesArray, BiP("NUMLINES", BiInOut, false, 1)},
          getLines(PlsqlBuiltinObjectType({QStringLiteral("SYS"), QStringLiteral("DBMSOUTPUT_LINESARRAY")})));
}

// ---- DBMS_LOCK / DBMS_SESSION.SLEEP

TPlValue BiSleep(TPlsqlRunContext &ctx, TBiArgs &a, const TBiGiven &)
{
    // NULL, negative numbers and anything above 3153600 seconds are refused with ORA-06502 before
    // any waiting starts.
    const std::optional<double> seconds = BiNumber(a[0]);
    if (!seconds || *seconds < 0 || *seconds > 3153600) {
        PlsqlRaise(6502, QStringLiteral("PL/SQL: numeric or value error"));
    }
    // Seconds are rounded to whole milliseconds: 0.25 waits 250 ms, and 0.0004 rounds to 0, so the
    // loop ends on its first pass after one look at the cancel flag.
    const qint64 total = qint64(std::llround(*seconds * 1000.0));
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // The flag is cleared before raising, so the request is used up by this call and does not
        // also stop the next statement that looks at it.
        if (ctx.Cancel && ctx.Cancel->load()) {
            ctx.Cancel->store(false);
            PlsqlRaise(1013, QStringLiteral("user requested cancel of current operation"));
        }
        const qint64 left = total - timer.elapsed();
        if (left <= 0) {
            break;
        }
        // Sleeping in slices of at most 10 ms lets a cancel be noticed soon even in a long wait.
        // What is left is worked out anew from the timer each time, so oversleeping in one slice
        // does not add up.
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, 10)));
    }
    return TPlValue();
}

// ---- DBMS_APPLICATION_INFO

void BiRegisterApplicationInfo()
{
    const char *p = "DBMS_APPLICATION_INFO";
    BiAdd(p, "SET_MODULE", false, {BiP("MODULE_NAME"), BiP("ACTION_NAME")},
          [](TPlsqlRunContext &ctx, TBiArgs &a, const TBiGiven &) {
              // The session is updated first, so that the monitor is notified about a session that
              // already carries the new module and action. SET_ACTION below keeps the same order.
              DynSetModule(BiSession(ctx), BiText(a[0]), BiText(a[1]));
              PlsqlMonitorSessionChanged(BiSession(ctx));
              return TPlValue();
          });
    BiAdd(p, "SET_ACTION", false, {BiP("ACTION_NAME")}, [](TPlsqlRunContext &ctx, TBiArgs &a, const TBiGiven &) {
        DynSetAction(BiSession(ctx), BiText(a[0]));
        PlsqlMonitorSessionChanged(BiSession(ctx));
        return TPlValue();
    });
    BiAdd(p, "SET_CLIENT_INFO", false, {BiP("CLIENT_INFO")}, [](TPlsqlRunContext &ctx, TBiArgs &a, const TBiGiven &) {
        DynSetClientInfo(BiSession(ctx), BiText(a[0]));
        return TPlValue();
    });
    BiAdd(p, "READ_MODULE", false, {BiP("MODULE_NAME", BiOut), BiP("ACTION_NAME", BiOut)},
          [](TPlsqlRunContext &ctx, TBiArgs &a, const TBiGiven &) {
              TSessionImpl &s = BiSession(ctx);
              a[0] = TPlValue::Str(s.Module);
              a[1] = TPlValue::Str(s.Action);
              return TPlValue();
          });
    BiAdd(p, "READ_CLIENT_INFO", false, {BiP("CLIENT_INFO", BiOut)}, [](TPlsqlRunContext &ctx, TBiArgs &a, const TBiGiven &) {
        a[0] = TPlValue::Str(BiSession(ctx).ClientInfo);
        return TPlValue();
    });
}

// ---- DBMS_UTILITY

// The running code as FORMAT_CALL_STACK prints it: three header lines, then a line per call,
// innermost first, with an object handle, the line the call is at and the unit's kind and name.
QString BiFormatCallStack(TSessionImpl &s)
{
    QString out = QStringLiteral("----- PL/SQL Call Stack -----\n  object      line  object\n  handle    number  name\n");
    // Remembers the kind of each unit for this one listing, so a recursive unit that appears many
    // times on the stack is looked up in the catalog only once.
    std::map<QString, QString> kinds;
    const auto kindOf = [&](const QString &unit, bool package) -> QString {
        if (package) {
            return QStringLiteral("package body");
        }
        auto it = kinds.find(unit);
        if (it == kinds.end()) {
            TSqlStmt stmt(s.Conn, QStringLiteral("SELECT object_type FROM brv_objects WHERE owner = ? AND object_name = ? "
                                                 "AND object_type IN ('PROCEDURE', 'FUNCTION', 'PACKAGE BODY', 'TYPE BODY', 'TRIGGER') "
                                                 "ORDER BY object_type"));
            // A unit name is OWNER.NAME: the part before the first dot is bound as owner and
            // everything after it as object name. A unit that the catalog does not know is shown
            // as a procedure.
            stmt.Bind(1, unit.section(QLatin1Char('.'), 0, 0)).Bind(2, unit.section(QLatin1Char('.'), 1));
            it = kinds.emplace(unit, stmt.Step() ? stmt.Text(0).toLower() : QStringLiteral("procedure")).first;
        }
        return it->second;
    };
    const std::vector<TPlCallEntry> &stack = PlCallStack();
    // The call stack is kept with the newest entry last, so walking it backwards prints the
    // innermost call first.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        const TPlCallEntry &e = *it;
        // A unit without a dot has no owner and cannot be looked up as a stored object, so it is
        // printed as an anonymous block, as is an entry without a unit.
        const bool block = !e.Unit || *e.Unit == QLatin1String("ANONYMOUS BLOCK") || !e.Unit->contains(QLatin1Char('.'));
        QString name;
        if (block) {
            name = QStringLiteral("anonymous block");
        } else {
            bool package = e.Package;
            if (e.Kind == TPlCallEntry::ceLocal) {
                // a subprogram nested in a stored unit: the unit's own kind
                package = false;
            }
            name = kindOf(*e.Unit, package) + QLatin1Char(' ') + *e.Unit;
        }
        // a stable handle per unit, as Oracle shows the address of the unit's loaded code
        const QString handle = QStringLiteral("0x") +
                               QString::number(0x70000000ULL + (qHash(block ? QStringLiteral("ANONYMOUS BLOCK") : *e.Unit) & 0x0fffffffULL), 16);
        // The masked hash added to the base gives a number from 0x70000000 to 0x7fffffff, so a
        // handle is always ten characters long and the columns line up. The line number is
        // right-aligned in ten places, and an entry without a frame prints 0.
        out += handle + QStringLiteral("%1  ").arg(e.Frame ? e.Frame->Line : 0, 10) + name + QLatin1Char('\n');
    }
    return out;
}

// The return class given last to BiAdd is also what PlsqlBuiltinMembers later turns into a type
// name, since these members have no header text: 2 is listed as VARCHAR2 and 1 as NUMBER.
void BiRegisterUtility()
{
    const char *p = "DBMS_UTILITY";
    BiAdd(p, "FORMAT_ERROR_STACK", true, {}, [](TPlsqlRunContext &ctx, TBiArgs &, const TBiGiven &) {
        return TPlValue::Str(ctx.ErrorStack);
    }, 2);
    BiAdd(p, "FORMAT_ERROR_BACKTRACE", true, {}, [](TPlsqlRunContext &ctx, TBiArgs &, const TBiGiven &) {
        return TPlValue::Str(ctx.ErrorBacktrace);
    }, 2);
    BiAdd(p, "FORMAT_CALL_STACK", true, {}, [](TPlsqlRunContext &ctx, TBiArgs &, const TBiGiven &) {
        return TPlValue::Str(BiFormatCallStack(BiSession(ctx)));
    }, 2);
    BiAdd(p, "COMPILE_SCHEMA", false,
          {BiP("SCHEMA", BiIn, false, 2), BiP("COMPILE_ALL", BiIn, true, 3), BiP("REUSE_SETTINGS", BiIn, true, 3)},
          [](TPlsqlRunContext &ctx, TBiArgs &a, const TBiGiven &g) {
              // Everything is compiled when COMPILE_ALL is omitted, NULL or TRUE; any other value
              // gives false.
              const bool all = !g[1] || a[1].IsNull() || (a[1].Kind == TPlValue::vkBool && a[1].B);
              const QString schema = BiText(a[0]);
              TSessionImpl &s = BiSession(ctx);
              PlsqlCompileSchema(s, schema, all);
              // then the schema's invalid views, as ALTER VIEW .. COMPILE does: a view over
              // another invalid one compiles in a later round, once that one did
              for (int round = 0; round < 16 && ctx.Session; ++round) {
                  QStringList views;
                  {
                      // The names are collected first and the statement goes out of scope before
                      // any view is compiled, so the list is not being read while the compiles
                      // change the status column it filters on.
                      TSqlStmt list(s.Conn, QStringLiteral("SELECT object_name FROM brv_objects WHERE owner = ? AND "
                                                           "object_type = 'VIEW' AND status <> 'VALID' ORDER BY object_name"));
                      list.Bind(1, schema);
                      while (list.Step()) {
                          views << list.Text(0);
                      }
                  }
                  int compiled = 0;
                  for (const QString &view : views) {
                      try {
                          ctx.Session->Execute(QStringLiteral("alter view \"%1\".\"%2\" compile").arg(schema, view));
                      } catch (const EEngineError &) {
                          continue;  // it stays INVALID, as Oracle leaves a view that does not compile
                      }
                      // Success is judged by the status in the catalog and not by the absence of
                      // an error. Only views that really became VALID count as progress; a round
                      // without progress ends the loop, since another one would meet the same
                      // state.
                      compiled += SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_objects WHERE owner = ? AND object_name = ? AND "
                                                                   "object_type = 'VIEW' AND status = 'VALID'"),
                                            {schema, view})
                                      .isValid();
                  }
                  if (compiled == 0) {
                      break;
                  }
              }
              return TPlValue();
          });
    BiAdd(p, "GET_TIME", true, {}, [](TPlsqlRunContext &, TBiArgs &, const TBiGiven &) {
        // The clock is shared by the whole process and starts with the first call, which therefore
        // returns about 0. Only differences between two calls mean something. The unit is
        // hundredths of a second, so 1234 ms gives 123, and the modulo keeps the result below
        // 2147483647.
        static QElapsedTimer clock;
        static std::once_flag once;
        std::call_once(once, [] { clock.start(); });
        return TPlValue::Int((clock.elapsed() / 10) % 2147483647LL);
    }, 1);
}

// ---- DBMS_ROWID: the engine's ROWID holds six digits of the data object id and twelve of the
// row number, which read as Oracle's file (3), block (6) and row (3) digits.

const char kBiRowidDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The four parts of an 18-character ROWID in text order: 6, 3, 6 and 3 digits of 6 bits each. That
// makes at most 36 bits for Object and Block and 18 bits for File and Row, so qint64 holds each
// without overflow.
struct TBiRowid {
    qint64 Object = 0;
    qint64 File = 0;
    qint64 Block = 0;
    qint64 Row = 0;
};

// Reads digits from the left, most significant first: 'ABB' is 0, 1, 1 and gives 1 * 64 + 1 = 65.
// The caller must have checked the length, because the text is indexed without a bounds test.
qint64 BiRowidDigits(const QString &text, int from, int count)
{
    qint64 v = 0;
    for (int i = from; i < from + count; ++i) {
        // A character outside Latin-1 turns into 0 here and is rejected like any other non-digit.
        // The length of 64 keeps the terminating zero of the digit string out of the search.
        const char c = text[i].toLatin1();
        const char *hit = c ? static_cast<const char *>(memchr(kBiRowidDigits, c, 64)) : nullptr;
        if (!hit) {
            PlsqlRaise(1410, QStringLiteral("invalid ROWID"));
        }
        v = (v << 6) | qint64(hit - kBiRowidDigits);
    }
    return v;
}

// NULL in gives no value out, which the callers turn into a NULL result. 'AAAABCAABAAAAAEAAA'
// splits into AAAABC, AAB, AAAAAE and AAA, that is object 66, file 1, block 4 and row 0.
std::optional<TBiRowid> BiDecodeRowid(const TPlValue &v)
{
    if (v.IsNull()) {
        return std::nullopt;
    }
    const QString text = BiText(v);
    if (text.size() != 18) {
        PlsqlRaise(1410, QStringLiteral("invalid ROWID"));
    }
    return TBiRowid{BiRowidDigits(text, 0, 6), BiRowidDigits(text, 6, 3), BiRowidDigits(text, 9, 6),
                    BiRowidDigits(text, 15, 3)};
}

// The reverse of BiRowidDigits, filled from the right and padded with 'A', the digit for zero: 65
// in three digits is 'ABB'. Bits that do not fit are dropped without an error, so the caller has
// to check the range first.
QString BiEncodeRowid(qint64 value, int digits)
{
    QString out(digits, QLatin1Char('A'));
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = QLatin1Char(kBiRowidDigits[value & 63]);
        value >>= 6;
    }
    return out;
}

void BiRegisterRowid()
{
    const char *p = "DBMS_ROWID";
    struct TPart {
        const char *Name;
        qint64 TBiRowid::*Field;
    };
    // Five functions differ only in the field they return, so a table of member pointers generates
    // them. Both file number functions read the same field.
    for (const TPart &part : {TPart{"ROWID_OBJECT", &TBiRowid::Object}, TPart{"ROWID_RELATIVE_FNO", &TBiRowid::File},
                              TPart{"ROWID_BLOCK_NUMBER", &TBiRowid::Block}, TPart{"ROWID_ROW_NUMBER", &TBiRowid::Row},
                              TPart{"ROWID_TO_ABSOLUTE_FNO", &TBiRowid::File}}) {
        std::vector<TPlExternalParam> params{BiP("ROWID_ID")};
        // The extra parameters exist so that calls written with them match the signature; the
        // callable reads nothing but the ROWID.
        if (QByteArray(part.Name) == "ROWID_BLOCK_NUMBER") {
            params.push_back(BiP("TS_TYPE_IN", BiIn, true));
        } else if (QByteArray(part.Name) == "ROWID_TO_ABSOLUTE_FNO") {
            params.push_back(BiP("SCHEMA_NAME"));
            params.push_back(BiP("OBJECT_NAME"));
        }
        // Copied out of the table entry because the lambda is kept in the registry long after this
        // loop has ended.
        const auto field = part.Field;
        BiAdd(p, part.Name, true, params, [field](TPlsqlRunContext &, TBiArgs &a, const TBiGiven &) {
            const std::optional<TBiRowid> r = BiDecodeRowid(a[0]);
            return r ? TPlValue::Int((*r).*field) : TPlValue();
        }, 1);
    }
    BiAdd(p, "ROWID_TYPE", true, {BiP("ROWID_ID")}, [](TPlsqlRunContext &, TBiArgs &a, const TBiGiven &) {
        return BiDecodeRowid(a[0]) ? TPlValue::Int(1) : TPlValue();
    }, 1);
    BiAdd(p, "ROWID_CREATE", true,
          {BiP("ROWID_TYPE", BiIn, false, 1), BiP("OBJECT_NUMBER", BiIn, false, 1), BiP("RELATIVE_FNO", BiIn, false, 1),
           BiP("BLOCK_NUMBER", BiIn, false, 1), BiP("ROW_NUMBER", BiIn, false, 1)},
          [](TPlsqlRunContext &, TBiArgs &a, const TBiGiven &) {
              qint64 v[5];
              for (int i = 0; i < 5; ++i) {
                  const std::optional<double> d = BiNumber(a[size_t(i)]);
                  // A NULL part counts as 0, so only values outside the ranges below raise.
                  v[i] = d ? qint64(*d) : 0;
              }
              // Object and block must fit six digits (36 bits) and the row three digits (18 bits,
              // below 262144). Without this test BiEncodeRowid would cut off high bits and return
              // the ROWID of some other row. The file number is held to 4095, tighter than its
              // three digits would allow.
              if (v[1] < 0 || v[1] >= (1LL << 36) || v[2] < 0 || v[2] >= 4096 || v[3] < 0 || v[3] >= (1LL << 36) ||
                  v[4] < 0 || v[4] >= 262144) {
                  PlsqlRaise(1410, QStringLiteral("invalid ROWID"));
              }
              return TPlValue::Str(BiEncodeRowid(v[1], 6) + BiEncodeRowid(v[2], 3) + BiEncodeRowid(v[3], 6) +
                                   BiEncodeRowid(v[4], 3));
          }, 2);
    BiAdd(p, "ROWID_INFO", false,
          {BiP("ROWID_IN"), BiP("ROWID_TYPE", BiOut), BiP("OBJECT_NUMBER", BiOut), BiP("RELATIVE_FNO", BiOut),
           BiP("BLOCK_NUMBER", BiOut), BiP("ROW_NUMBER", BiOut), BiP("TS_TYPE_IN", BiIn, true)},
          [](TPlsqlRunContext &, TBiArgs &a, const TBiGiven &) {
              const std::optional<TBiRowid> r = BiDecodeRowid(a[0]);
              // For a NULL ROWID the OUT arguments are left exactly as they were passed in.
              if (r) {
                  a[1] = TPlValue::Int(1);
                  a[2] = TPlValue::Int(r->Object);
                  a[3] = TPlValue::Int(r->File);
                  a[4] = TPlValue::Int(r->Block);
                  a[5] = TPlValue::Int(r->Row);
              }
              return TPlValue();
          });
}

// ---- DBMS_WARNING and SYS.DIUTIL

void BiRegisterWarningAndDiutil()
{
    BiAdd("DBMS_WARNING", "SET_WARNING_SETTING_STRING", false, {BiP("VALUE"), BiP("SCOPE")},
          [](TPlsqlRunContext &ctx, TBiArgs &a, const TBiGiven &) {
              // The scope is compared in upper case, but the error message quotes it as the caller
              // wrote it.
              const QString scope = BiText(a[1]).toUpper();
              if (scope != QLatin1String("SESSION") && scope != QLatin1String("SYSTEM")) {
                  PlsqlRaise(20000, QStringLiteral("invalid scope: %1").arg(BiText(a[1])));
              }
              // Upper case and single blanks give the setting one spelling, so ' enable:all ' is
              // stored, and later returned, as 'ENABLE:ALL'.
              PlsqlStateOf(BiSession(ctx)).WarningSetting = BiText(a[0]).toUpper().simplified();
              return TPlValue();
          });
    BiAdd("DBMS_WARNING", "GET_WARNING_SETTING_STRING", true, {}, [](TPlsqlRunContext &ctx, TBiArgs &, const TBiGiven &) {
        return TPlValue::Str(PlsqlStateOf(BiSession(ctx)).WarningSetting);
    }, 2);
    BiAdd("DIUTIL", "BOOL_TO_INT", true, {BiP("B", BiIn, false, 3)}, [](TPlsqlRunContext &, TBiArgs &a, const TBiGiven &) {
        // NULL passes through as NULL before the kind is tested; otherwise a NULL argument would
        // be reported as a wrong type.
        if (a[0].IsNull()) {
            return TPlValue();
        }
        if (a[0].Kind != TPlValue::vkBool) {
            PlsqlRaise(6550, QStringLiteral("PLS-00306: wrong number or types of arguments in call to 'BOOL_TO_INT'"));
        }
        return TPlValue::Int(a[0].B ? 1 : 0);
    }, 1);
    BiAdd("DIUTIL", "INT_TO_BOOL", true, {BiP("I", BiIn, false, 1)}, [](TPlsqlRunContext &, TBiArgs &a, const TBiGiven &) {
        const std::optional<double> n = BiNumber(a[0]);
        // Every number other than 0 is TRUE, negative ones included, and NULL stays NULL.
        return n ? TPlValue::Bool(*n != 0) : TPlValue();
    }, 3);
    BiAdd("DBMS_LOCK", "SLEEP", false, {BiP("SECONDS", BiIn, false, 1)}, BiSleep);
    BiAdd("DBMS_SESSION", "SLEEP", false, {BiP("SECONDS", BiIn, false, 1)}, BiSleep);
}

// A function-local static is built on first use, thread-safely, so it exists for whichever caller
// comes first, regardless of the order in which source files initialise their globals.
TBiRegistry &BiRegistry()
{
    static TBiRegistry registry;
    return registry;
}

// A package constant (registered with the registry's lock held).
void BiConst(const char *package, const char *name, TPlValue value)
{
    // The constant is wrapped as a variable whose getter hands out a copy and whose setter ignores
    // the value. Unlike BiAdd, a second registration under the same name replaces the first.
    auto v = std::make_shared<TPlExternalVar>();
    v->Constant = true;
    v->Get = [value](TPlsqlRunContext &) { return value; };
    v->Set = [](TPlsqlRunContext &, TPlValue &&) {};
    TBiRegistry &r = BiRegistry();
    r.Variables[QString::fromLatin1(package) + QLatin1Char('.') + QString::fromLatin1(name)] = v;
    if (!r.Packages.contains(QLatin1String(package))) {
        r.Packages << QString::fromLatin1(package);
    }
}

// ---- DBMS_DB_VERSION and DBMS_PREPROCESSOR

// The stored source of a unit after conditional compilation, line for line.
QStringList BiPostProcessedLines(TPlsqlRunContext &ctx, const TPlValue *objectType, const TPlValue *schema,
                                 const TPlValue *name, const QString &text)
{
    QString source = text;
    TPlsqlCcContext context;
    // Two ways in: with objectType set, schema and name must be set too and the source is read
    // from the catalog; with all three null, text is the source. Only the first way needs a
    // session, since BiSession raises without one.
    if (objectType) {
        TSessionImpl &s = BiSession(ctx);
        const QString type = BiText(*objectType).trimmed().toUpper().simplified();
        // A NULL or blank schema means the session's current schema. Owner and name are put in
        // upper case, so a unit whose name was created in mixed case is not found by this lookup.
        const QString owner = BiText(*schema).trimmed().isEmpty() ? s.Schema : BiText(*schema).trimmed().toUpper();
        const QString unit = BiText(*name).trimmed().toUpper();
        static const QStringList types = {QStringLiteral("PACKAGE"), QStringLiteral("PACKAGE BODY"), QStringLiteral("PROCEDURE"),
                                          QStringLiteral("FUNCTION"), QStringLiteral("TRIGGER"), QStringLiteral("TYPE"),
                                          QStringLiteral("TYPE BODY")};
        if (!types.contains(type)) {
            PlsqlRaise(24235, QStringLiteral("bad value for object type: %1").arg(type));
        }
        // Source can be read by its owner, by SYS, or with EXECUTE ANY PROCEDURE. Without that
        // right the query is not run at all, and the invalid id leads to the same error as a unit
        // that does not exist.
        const bool allowed = owner == s.User || s.User == QLatin1String("SYS") ||
                             s.HasSystemPrivilege(QStringLiteral("EXECUTE ANY PROCEDURE"));
        const QVariant id = allowed ? SqlScalar(s.Conn, QStringLiteral("SELECT obj_id FROM brv_objects WHERE owner = ? AND "
                                                                      "object_name = ? AND object_type = ?"),
                                                {owner, unit, type})
                                    : QVariant();
        if (!id.isValid()) {
            PlsqlRaise(24234, QStringLiteral("unable to get source of %1 \"%2\".\"%3\", insufficient privileges or does not exist")
                                  .arg(type, owner, unit));
        }
        TSqlStmt stmt(s.Conn, QStringLiteral("SELECT text FROM brv_source WHERE obj_id = ? ORDER BY line"));
        stmt.Bind(1, id.toLongLong());
        source.clear();
        while (stmt.Step()) {
            source += stmt.Text(0);
        }
        // The seven characters of 'CREATE ' turn the stored text into a full statement for the
        // preprocessor and are cut off again below. The two places must change together.
        source = QStringLiteral("CREATE ") + source;
        context.Owner = owner;
        // A stored unit is processed with its own compilation flags; source passed as text uses
        // the session's current ones.
        context.CcFlags = PlsqlUnitCcFlags(s.Conn, id.toLongLong());
    } else if (ctx.Host) {
        context.CcFlags = ctx.Host->PlsqlCcFlags;
    }
    if (ctx.Host) {
        TPlsqlResolver *resolver = PlsqlSessionResolver(*ctx.Host);
        // Lets conditions in the source refer to package constants. The resolver is captured as a
        // plain pointer, which is enough because the context is local and used only for the call
        // below.
        context.PackageConstant = [resolver](const QStringList &parts) { return resolver->PackageConstant(parts); };
    }
    TPlsqlPreprocessed pp = PlsqlPreprocess(source, context);
    if (pp.Error) {
        PlsqlRaise(24241, QStringLiteral("source text is in the wrong format: %1").arg(pp.Error->Message()));
    }
    QString out = pp.Text;
    if (objectType) {
        out = out.mid(7); // the CREATE put in front above
    }
    // Each line keeps its line feed, and a last line without one is kept as it is: 'a', line feed,
    // 'b' gives two entries. Text that ends in a line feed does not produce an extra empty entry,
    // and empty text gives an empty list.
    QStringList lines;
    qsizetype from = 0;
    while (from < out.size()) {
        const qsizetype end = out.indexOf(QLatin1Char('\n'), from);
        lines << (end < 0 ? out.mid(from) : out.mid(from, end - from + 1));
        if (end < 0) {
            break;
        }
        from = end + 1;
    }
    return lines;
}

// DBMS_TYPES: the typecodes ANYDATA.GetType returns and the results of the Get* methods.
void BiRegisterTypes()
{
    struct TCode {
        const char *Name;
        int Value;
    };
    for (const TCode c : {TCode{"TYPECODE_DATE", 12}, TCode{"TYPECODE_NUMBER", 2}, TCode{"TYPECODE_RAW", 95},
                          TCode{"TYPECODE_CHAR", 96}, TCode{"TYPECODE_VARCHAR2", 9}, TCode{"TYPECODE_VARCHAR", 1},
                          TCode{"TYPECODE_MLSLABEL", 105}, TCode{"TYPECODE_BLOB", 113}, TCode{"TYPECODE_BFILE", 114},
                          TCode{"TYPECODE_CLOB", 112}, TCode{"TYPECODE_CFILE", 115}, TCode{"TYPECODE_TIMESTAMP", 187},
                          TCode{"TYPECODE_TIMESTAMP_TZ", 188}, TCode{"TYPECODE_TIMESTAMP_LTZ", 232},
                          TCode{"TYPECODE_INTERVAL_YM", 189}, TCode{"TYPECODE_INTERVAL_DS", 190}, TCode{"TYPECODE_REF", 110},
                          TCode{"TYPECODE_OBJECT", 108}, TCode{"TYPECODE_VARRAY", 247}, TCode{"TYPECODE_TABLE", 248},
                          TCode{"TYPECODE_NAMEDCOLLECTION", 122}, TCode{"TYPECODE_OPAQUE", 58}, TCode{"TYPECODE_NCHAR", 286},
                          TCode{"TYPECODE_NVARCHAR2", 287}, TCode{"TYPECODE_NCLOB", 288}, TCode{"TYPECODE_BFLOAT", 100},
                          TCode{"TYPECODE_BDOUBLE", 101}, TCode{"TYPECODE_UROWID", 104}, TCode{"SUCCESS", 0},
                          TCode{"NO_DATA", 1403}}) {
        BiConst("DBMS_TYPES", c.Name, TPlValue::Int(c.Value));
    }
}

// The version flags must agree with VERSION, because conditional code tests either. With 19, each
// VER_LE flag for an earlier release is false and VER_LE_19 is true, so a $IF on VER_LE_18 takes
// its $ELSE branch. Raising VERSION means revising the flags as well.
void BiRegisterPreprocessor()
{
    BiConst("DBMS_DB_VERSION", "VERSION", TPlValue::Int(19));
    BiConst("DBMS_DB_VERSION", "RELEASE", TPlValue::Int(0));
    for (const char *name : {"VER_LE_9_1", "VER_LE_9_2", "VER_LE_9", "VER_LE_10_1", "VER_LE_10_2", "VER_LE_10", "VER_LE_11_1",
                             "VER_LE_11_2", "VER_LE_11", "VER_LE_12_1", "VER_LE_12_2", "VER_LE_12", "VER_LE_18"}) {
        BiConst("DBMS_DB_VERSION", name, TPlValue::Bool(false));
    }
    BiConst("DBMS_DB_VERSION", "VER_LE_19", TPlValue::Bool(true));
    // Static, because the table lambda uses it without capturing it and copies of that lambda live
    // on in the registered members.
    static const TPlTypeInfoPtr linesType = [] {
        auto info = std::make_shared<TPlTypeInfo>();
        info->Kind = TPlTypeInfo::ckAssoc;
        info->Name = QStringLiteral("SOURCE_LINES_T");
        info->Element.Kind = TPlTypeKind::tkString;
        info->Element.Length = 32767;
        return TPlTypeInfoPtr(info);
    }();
    BiRegistry().Types[QStringLiteral("DBMS_PREPROCESSOR.SOURCE_LINES_T")] = linesType;
    // Packs the lines into an index-by table counted from 1. Size is set apart from Items and has
    // to match them.
    const auto table = [](const QStringList &lines) {
        auto t = std::make_shared<TPlCollection>();
        t->Type = linesType;
        for (int i = 0; i < lines.size(); ++i) {
            t->Items[i + 1] = TPlValue::Str(lines[i]);
        }
        t->Size = lines.size();
        return TPlValue::Composite(std::move(t));
    };
    // PRINT_POST_PROCESSED_SOURCE leaves out the lines that hold nothing but blanks.
    const auto print = [](TPlsqlRunContext &ctx, const QStringList &lines) {
        for (QString line : lines) {
            // Removes the line feed and a carriage return before it, because BiOutputWrite ends
            // the line itself; left in, each printed line would be followed by an empty one.
            while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r'))) {
                line.chop(1);
            }
            if (!line.trimmed().isEmpty()) {
                BiOutputWrite(ctx, line, true);
            }
        }
        return TPlValue();
    };
    const char *p = "DBMS_PREPROCESSOR";
    BiAdd(p, "GET_POST_PROCESSED_SOURCE", true, {BiP("OBJECT_TYPE", BiIn, false, 2), BiP("SCHEMA_NAME", BiIn, false, 2),
                                                 BiP("OBJECT_NAME", BiIn, false, 2)},
          [table](TPlsqlRunContext &ctx, TBiArgs &a, const TBiGiven &) {
              return table(BiPostProcessedLines(ctx, &a[0], &a[1], &a[2], QString()));
          });
    BiAdd(p, "GET_POST_PROCESSED_SOURCE", true, {BiP("SOURCE", BiIn, false, 2)},
          [table](TPlsqlRunContext &ctx, TBiArgs &a, const TBiGiven &) {
              return table(BiPostProcessedLines(ctx, nullptr, nullptr, nullptr, BiText(a[0])));
          });
    BiAdd(p, "PRINT_POST_PROCESSED_SOURCE", false, {BiP("OBJECT_TYPE", BiIn, false, 2), BiP("SCHEMA_NAME", BiIn, false, 2),
                                                    BiP("OBJECT_NAME", BiIn, false, 2)},
          [print](TPlsqlRunContext &ctx, TBiArgs &a, const TBiGiven &) {
              return print(ctx, BiPostProcessedLines(ctx, &a[0], &a[1], &a[2], QString()));
          });
    BiAdd(p, "PRINT_POST_PROCESSED_SOURCE", false, {BiP("SOURCE", BiIn, false, 2)},
          [print](TPlsqlRunContext &ctx, TBiArgs &a, const TBiGiven &) {
              return print(ctx, BiPostProcessedLines(ctx, nullptr, nullptr, nullptr, BiText(a[0])));
          });
    // the source as a SOURCE_LINES_T: its segments one after the other, in index order (lines as
    // ALL_SOURCE gives them, each with its line end)
    const auto segments = [](const TPlValue &v) {
        QString text;
        // Anything but a collection, NULL included, yields empty text, which then gives an empty
        // result instead of an error.
        if (const auto *c = v.Kind == TPlValue::vkComposite ? dynamic_cast<const TPlCollection *>(v.C.get()) : nullptr) {
            for (const auto &[index, segment] : c->Items) {
                text += BiText(segment);
            }
        }
        return text;
    };
    TPlExternalParam lines = BiP("SOURCE");
    // Marks the parameter as taking a collection, so that this one-argument overload can be told
    // from the one that takes the source as a string.
    lines.Composite = true;
    BiAdd(p, "GET_POST_PROCESSED_SOURCE", true, {lines},
          [table, segments](TPlsqlRunContext &ctx, TBiArgs &a, const TBiGiven &) {
              return table(BiPostProcessedLines(ctx, nullptr, nullptr, nullptr, segments(a[0])));
          });
    BiAdd(p, "PRINT_POST_PROCESSED_SOURCE", false, {lines},
          [print, segments](TPlsqlRunContext &ctx, TBiArgs &a, const TBiGiven &) {
              return print(ctx, BiPostProcessedLines(ctx, nullptr, nullptr, nullptr, segments(a[0])));
          });
}

// Runs every registration function exactly once, on the first lookup from any thread; other
// threads wait until it has finished. The lock is held throughout, so nothing called from here may
// take it or come back to this function: the mutex is not recursive, and a nested call_once on the
// same flag would wait for itself.
void BiEnsureRegistered()
{
    static std::once_flag once;
    std::call_once(once, [] {
        std::lock_guard<std::mutex> lock(BiRegistry().Lock);
        BiRegisterOutput();
        BiRegisterApplicationInfo();
        BiRegisterUtility();
        BiRegisterRowid();
        BiRegisterWarningAndDiutil();
        BiRegisterPreprocessor();
        BiRegisterTypes();
        PlsqlRegisterDebugPackage();
        PlsqlRegisterUtlRaw();
        PlsqlRegisterUtlEncode();
        PlsqlRegisterUtlI18n();
        PlsqlRegisterDbmsLob();
        PlsqlRegisterDbmsRandom();
        PlsqlRegisterDbmsAssert();
        PlsqlRegisterDbmsCrypto();
        PlsqlRegisterUtlFile();
        PlsqlRegisterUtlNetwork();
        PlsqlRegisterDbmsStats();
        PlsqlRegisterDbmsMview();
        PlsqlRegisterDbmsScheduler();
        PlsqlRegisterDbmsJob();
        PlsqlRegisterDbmsSession();
        PlsqlRegisterDbmsUtility();
        PlsqlRegisterDbmsMetadata();
        PlsqlRegisterDbmsSql();
        PlsqlRegisterUtlCallStack();
        PlsqlRegisterDbmsXmlgen();
        PlsqlRegisterDbmsLock();
        PlsqlRegisterDbmsLogmnr();
        PlsqlRegisterDbmsAlert();
        PlsqlRegisterDbmsSystem();
        PlsqlRegisterUtlCompress();
        PlsqlRegisterToolPackages();
        PlsqlRegisterDbmsXmldom();
        PlsqlRegisterDbmsProfiler();
        PlsqlRegisterDbmsXplan();
        PlsqlRegisterDbmsErrlog();
        PlsqlRegisterDbmsAqadm();
        PlsqlRegisterWebToolkit();
        PlsqlRegisterDbmsStandard();
    });
}

// Resolves names against the built-in packages alone, without a schema. Built-in members win, and
// only names that are not found among them are tried as trigger event functions. UseTable accepts
// any table name without looking it up.
class TBiResolver : public TPlsqlResolver {
public:
    std::vector<TPlExternalSubPtr> FindSubprograms(const QStringList &parts) override
    {
        std::vector<TPlExternalSubPtr> subs = PlsqlFindBuiltin(parts);
        return subs.empty() ? PlsqlEventFunction(parts) : subs;
    }
    TPlExternalVarPtr FindVariable(const QStringList &parts) override { return PlsqlFindBuiltinVariable(parts); }
    bool UseTable(const QStringList &) override { return true; }
};

// "PACKAGE.MEMBER" of a name of one of the built-in packages (SYS. in front allowed), or empty
// for a name of another shape.
QString BiMemberKey(const QStringList &parts)
{
    // Registration happens here, before the callers take the lock. They must keep that order,
    // since registration locks the same mutex and would deadlock if it were already held.
    BiEnsureRegistered();
    QStringList p = parts;
    if (p.size() == 3 && p.front() == QLatin1String("SYS")) {
        p.removeFirst();
    }
    // {SYS, DBMS_OUTPUT, PUT_LINE} and {DBMS_OUTPUT, PUT_LINE} both give DBMS_OUTPUT.PUT_LINE,
    // while a single name or any other three-part name gives an empty key. Case is not folded, so
    // the parts must arrive in upper case.
    return p.size() == 2 ? p.join(QLatin1Char('.')) : QString();
}

}  // namespace

// Returns every overload under the name, leaving the choice to the caller. The vector is a copy of
// shared pointers, so it stays usable after the lock is released even if another thread adds an
// overload.
std::vector<TPlExternalSubPtr> PlsqlFindBuiltin(const QStringList &parts)
{
    const QString key = BiMemberKey(parts);
    if (key.isEmpty()) {
        return {};
    }
    TBiRegistry &r = BiRegistry();
    std::lock_guard<std::mutex> lock(r.Lock);
    auto it = r.Members.find(key);
    return it == r.Members.end() ? std::vector<TPlExternalSubPtr>{} : it->second;
}

TPlExternalVarPtr PlsqlFindBuiltinVariable(const QStringList &parts)
{
    const QString key = BiMemberKey(parts);
    if (key.isEmpty()) {
        return nullptr;
    }
    TBiRegistry &r = BiRegistry();
    std::lock_guard<std::mutex> lock(r.Lock);
    auto it = r.Variables.find(key);
    return it == r.Variables.end() ? nullptr : it->second;
}

std::shared_ptr<const TPlTypeInfo> PlsqlFindBuiltinType(const QStringList &parts)
{
    const QString key = BiMemberKey(parts);
    if (key.isEmpty()) {
        return nullptr;
    }
    TBiRegistry &r = BiRegistry();
    std::lock_guard<std::mutex> lock(r.Lock);
    auto it = r.Types.find(key);
    return it == r.Types.end() ? nullptr : it->second;
}

// Expects the bare package name in upper case; unlike the member lookups, it does not strip a
// leading SYS.
bool PlsqlIsBuiltinPackage(const QString &name)
{
    BiEnsureRegistered();
    TBiRegistry &r = BiRegistry();
    std::lock_guard<std::mutex> lock(r.Lock);
    return r.Packages.contains(name);
}

QStringList PlsqlBuiltinPackages()
{
    BiEnsureRegistered();
    TBiRegistry &r = BiRegistry();
    std::lock_guard<std::mutex> lock(r.Lock);
    return r.Packages;
}

// For adding members once the built-in set is complete: it triggers the registration and takes the
// lock itself. Calling it from a registration function would therefore hang; those use
// PlsqlAddBuiltinMember or PlsqlDefineBuiltin.
void PlsqlRegisterBuiltin(const QString &package, TPlExternalSubPtr sub)
{
    BiEnsureRegistered();
    TBiRegistry &r = BiRegistry();
    std::lock_guard<std::mutex> lock(r.Lock);
    // Only the part after the last dot of the subprogram's name is used, so a name that already
    // carries a package is filed under the package given here.
    const QString key = package + QLatin1Char('.') + sub->Name.section(QLatin1Char('.'), -1);
    for (const TPlExternalSubPtr &existing : r.Members[key]) {
        // Overloads are told apart by parameter count alone. This makes repeated registration
        // harmless, but a second overload with as many parameters as an existing one is ignored,
        // even if its types differ.
        if (existing->Params.size() == sub->Params.size()) {
            return;  // registered before
        }
    }
    r.Members[key].push_back(std::move(sub));
    if (!r.Packages.contains(package)) {
        r.Packages << package;
    }
}

// Takes no lock and does not look for duplicates, so it is meant for the registration pass, where
// the lock is already held and each member is added once.
void PlsqlAddBuiltinMember(const QString &package, TPlExternalSubPtr sub)
{
    TBiRegistry &r = BiRegistry();
    r.Members[package + QLatin1Char('.') + sub->Name.section(QLatin1Char('.'), -1)].push_back(std::move(sub));
    if (!r.Packages.contains(package)) {
        r.Packages << package;
    }
}

namespace {

// The overload class of an Oracle type name (TPlExternalParam::TypeClass).
int BiTypeClass(const QString &type)
{
    // Overload choice works on these coarse classes, so NUMBER and PLS_INTEGER count as the same,
    // and CLOB, RAW and VARCHAR2 do too. A type in none of the groups, such as a record or a
    // cursor, gets class 0.
    static const QStringList numbers = {"NUMBER", "INTEGER", "PLS_INTEGER", "BINARY_INTEGER", "NATURAL", "POSITIVE",
                                        "BINARY_DOUBLE", "BINARY_FLOAT", "SIMPLE_INTEGER", "FLOAT"};
    static const QStringList strings = {"VARCHAR2", "CHAR", "NVARCHAR2", "NCHAR", "CLOB", "NCLOB", "RAW", "BLOB", "LONG"};
    if (numbers.contains(type)) {
        return 1;
    }
    if (strings.contains(type)) {
        return 2;
    }
    if (type == QLatin1String("BOOLEAN")) {
        return 3;
    }
    if (type == QLatin1String("DATE") || type.startsWith(QLatin1String("TIMESTAMP"))) {
        return 4;
    }
    return 0;
}

// Goes back from a class to one representative type name. Detail is lost on the way: PLS_INTEGER
// comes back as NUMBER, and class 0 falls through to VARCHAR2.
QString BiClassType(int typeClass)
{
    switch (typeClass) {
    case 1: return QStringLiteral("NUMBER");
    case 3: return QStringLiteral("BOOLEAN");
    case 4: return QStringLiteral("DATE");
    case PlsqlReturnsRaw: return QStringLiteral("RAW");
    default: return QStringLiteral("VARCHAR2");
    }
}

}  // namespace

// Registers a member from a one-line header: NAME, then arguments in parentheses, then a return
// type, the last two optional. 'F(A NUMBER, B IN OUT VARCHAR2, C DATE :=) RAW' gives a function
// with three arguments, the second IN OUT and the third with a default. Without a return type it
// is a procedure. The registry lock must be held.
void PlsqlDefineBuiltin(const char *package, const char *header, TPlBuiltinInvoke fn)
{
    // Only upper-case names and types match. A header that does not fit trips the assertion in a
    // debug build, so a typing error shows up on the first run.
    static const QRegularExpression headerRe(QStringLiteral("^([A-Z_0-9]+)(?:\\((.*)\\))?(?: ([A-Z_0-9$ ]+))?$"));
    const QRegularExpressionMatch m = headerRe.match(QString::fromLatin1(header));
    Q_ASSERT(m.hasMatch());
    TPlBuiltinMember member;
    member.Name = m.captured(1);
    member.ReturnType = m.captured(3);
    member.IsFunction = !member.ReturnType.isEmpty();
    std::vector<TPlExternalParam> params;
    if (!m.captured(2).isEmpty()) {
        // The separator is a comma followed by a blank; with the comma alone two arguments would
        // be read as one.
        for (QString p : m.captured(2).split(QStringLiteral(", "))) {
            TPlBuiltinArg arg;
            // A trailing ':=' only marks that a default exists. Its value is not part of the
            // header, so the callable has to supply it when the given flag is false.
            arg.HasDefault = p.endsWith(QLatin1String(":="));
            if (arg.HasDefault) {
                p = p.chopped(2).trimmed();
            }
            QStringList words = p.split(QLatin1Char(' '));
            arg.Name = words.takeFirst();
            // IN OUT is tested before IN, otherwise OUT would be left over as part of the type.
            // The size tests keep a lone word as the type even if it spells a mode; an argument
            // without a mode word keeps the default mode of TPlBuiltinArg.
            if (words.size() > 1 && words[0] == QLatin1String("IN") && words[1] == QLatin1String("OUT")) {
                arg.Mode = TPlParamMode::pmInOut;
                words.remove(0, 2);
            } else if (words.size() > 1 && words[0] == QLatin1String("OUT")) {
                arg.Mode = TPlParamMode::pmOut;
                words.removeFirst();
            } else if (words.size() > 1 && words[0] == QLatin1String("IN")) {
                words.removeFirst();
            }
            arg.Type = words.join(QLatin1Char(' '));
            TPlExternalParam param{arg.Name, arg.Mode, arg.HasDefault, BiTypeClass(arg.Type),
                                   arg.Type == QLatin1String("SYS_REFCURSOR")};
            // a record or collection type of the package takes no scalar, so that an overload
            // without it is chosen for one (UTL_HTTP.SET_BODY_CHARSET('UTF-8'))
            param.Composite = BiRegistry().Types.contains(QString::fromLatin1(package) + QLatin1Char('.') + arg.Type) ||
                              arg.Type.startsWith(QLatin1Char('<'));  // "<ADT_1>": any object or collection type
            // bytes take no record, collection or object
            if (arg.Type == QLatin1String("BLOB") || arg.Type == QLatin1String("RAW")) {
                param.Code = arg.Type == QLatin1String("BLOB") ? TOraTypeCode::otBlob : TOraTypeCode::otRaw;
            }
            params.push_back(std::move(param));
            member.Args.push_back(std::move(arg));
        }
    }
    // RAW and BLOB results get a class of their own, although as parameters both share class 2
    // with the strings, so that a bytes result can be told from text.
    const int returnClass = member.ReturnType == QLatin1String("RAW") || member.ReturnType == QLatin1String("BLOB")
                                ? PlsqlReturnsRaw
                                : BiTypeClass(member.ReturnType);
    BiAdd(package, member.Name.toLatin1().constData(), member.IsFunction, std::move(params), std::move(fn), returnClass);
    // BiAdd has just appended the new overload, so back() below is that one. The lines that follow
    // rely on nothing else being added under this key in between.
    TBiRegistry &r = BiRegistry();
    const QString key = QString::fromLatin1(package) + QLatin1Char('.') + member.Name;
    r.Members[key].back()->ReturnsXml = member.ReturnType == QLatin1String("XMLTYPE");
    if (qstrcmp(package, "DBMS_LOB") == 0) {
        // DBMS_LOB's LOB parameters take locators
        static const QStringList lobTypes = {"CLOB", "NCLOB", "BLOB", "BFILE"};
        std::vector<unsigned char> lobs;
        for (const TPlBuiltinArg &arg : member.Args) {
            // One code per parameter by its position in the list: CLOB 1, NCLOB 2, BLOB 3, BFILE
            // 4, and 0 for any other type, because indexOf gives -1 for those. Reordering the list
            // changes the codes.
            lobs.push_back(static_cast<unsigned char>(lobTypes.indexOf(arg.Type) + 1));
        }
        r.Members[key].back()->LobParams = std::move(lobs);
    }
    // The parsed header is kept so that PlsqlBuiltinMembers can list the exact type names, which
    // the type classes alone cannot give back. This must stay last, since member is moved from.
    r.Headers[r.Members[key].back().get()] = std::move(member);
}

void PlsqlDefineBuiltinConstant(const char *package, const char *name, TPlValue value)
{
    PlsqlAddBuiltinConstant(QString::fromLatin1(package), QString::fromLatin1(name), value);
}

void PlsqlDefineBuiltinType(const char *package, const char *name, std::shared_ptr<const TPlTypeInfo> type)
{
    PlsqlAddBuiltinType(QString::fromLatin1(package), QString::fromLatin1(name), std::move(type));
}

// Scalar subtypes have a map of their own, apart from the record and collection types. A repeated
// definition replaces the earlier one, and the caller must hold the lock.
void PlsqlDefineBuiltinSubtype(const char *package, const char *name, const TPlVarType &type)
{
    TBiRegistry &r = BiRegistry();
    r.Subtypes[QString::fromLatin1(package) + QLatin1Char('.') + QString::fromLatin1(name)] = type;
    if (!r.Packages.contains(QLatin1String(package))) {
        r.Packages << QString::fromLatin1(package);
    }
}

// When nothing is found, out is left untouched, so the caller has to look at the result before
// using it.
bool PlsqlFindBuiltinSubtype(const QStringList &parts, TPlVarType &out)
{
    const QString key = BiMemberKey(parts);
    if (key.isEmpty()) {
        return false;
    }
    TBiRegistry &r = BiRegistry();
    std::lock_guard<std::mutex> lock(r.Lock);
    auto it = r.Subtypes.find(key);
    if (it == r.Subtypes.end()) {
        return false;
    }
    out = it->second;
    return true;
}

bool PlsqlBuiltinReturnsXmlType(const QStringList &parts)
{
    const QString key = BiMemberKey(parts);
    if (key.isEmpty()) {
        return false;
    }
    TBiRegistry &r = BiRegistry();
    std::lock_guard<std::mutex> lock(r.Lock);
    auto it = r.Members.find(key);
    if (it == r.Members.end()) {
        return false;
    }
    // One XMLTYPE overload is enough for true, whatever the others return. Members registered
    // without a header have no entry in Headers and never count.
    for (const TPlExternalSubPtr &sub : it->second) {
        auto h = r.Headers.find(sub.get());
        if (h != r.Headers.end() && h->second.ReturnType == QLatin1String("XMLTYPE")) {
            return true;
        }
    }
    return false;
}

void PlsqlDefineBuiltinException(const char *package, const char *name, int code)
{
    // A package exception is stored in the same map as the constants. It is first entered as a
    // NULL constant and then turned into an exception through the reference, so FindVariable finds
    // it by the same route and IsException tells the two apart.
    BiConst(package, name, TPlValue());
    TPlExternalVarPtr &v = BiRegistry().Variables[QString::fromLatin1(package) + QLatin1Char('.') + QString::fromLatin1(name)];
    v->Constant = false;
    v->IsException = true;
    v->ExcCode = code;
}

std::vector<TPlBuiltinMember> PlsqlBuiltinMembers(const QString &package)
{
    BiEnsureRegistered();
    TBiRegistry &r = BiRegistry();
    std::lock_guard<std::mutex> lock(r.Lock);
    std::vector<TPlBuiltinMember> out;
    const QString prefix = package + QLatin1Char('.');
    // The map is sorted, so all members of a package lie next to each other from the prefix on.
    // The dot in the prefix stops the walk before another package whose name merely begins the
    // same way. Members come out by name, and overloads in registration order.
    for (auto it = r.Members.lower_bound(prefix); it != r.Members.end() && it->first.startsWith(prefix); ++it) {
        for (const TPlExternalSubPtr &sub : it->second) {
            if (auto h = r.Headers.find(sub.get()); h != r.Headers.end()) {
                out.push_back(h->second);
                continue;
            }
            // Members added without a header are described from their type classes, so types are
            // approximate: GET_TIME is listed as returning NUMBER, and a parameter without a class
            // appears as VARCHAR2.
            TPlBuiltinMember m;
            m.Name = it->first.mid(prefix.size());
            m.IsFunction = sub->IsFunction;
            m.ReturnType = sub->IsFunction ? BiClassType(sub->ReturnClass) : QString();
            for (const TPlExternalParam &p : sub->Params) {
                m.Args.push_back(TPlBuiltinArg{p.Name, BiClassType(p.TypeClass), p.Mode, p.HasDefault});
            }
            out.push_back(std::move(m));
        }
    }
    return out;
}

void PlsqlAddBuiltinConstant(const QString &package, const QString &name, const TPlValue &value)
{
    BiConst(package.toLatin1().constData(), name.toLatin1().constData(), value);
}

// Like the other defining functions it does not lock and replaces an earlier type of the same
// name. The package is listed as built-in even if it has no members yet.
void PlsqlAddBuiltinType(const QString &package, const QString &name, std::shared_ptr<const TPlTypeInfo> type)
{
    TBiRegistry &r = BiRegistry();
    r.Types[package + QLatin1Char('.') + name] = std::move(type);
    if (!r.Packages.contains(package)) {
        r.Packages << package;
    }
}

// One shared instance is enough, because the resolver has no state of its own and each lookup goes
// to the locked registry.
TPlsqlResolver &PlsqlBuiltinResolver()
{
    static TBiResolver resolver;
    return resolver;
}

}  // namespace engine
