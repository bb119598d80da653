#pragma once

// Compiler and interpreter of PL/SQL.
//
// A parsed unit is compiled into a tree of executable nodes whose names are resolved to frame
// slots at compile time, then run. Runtime errors are Oracle errors with the ORA-06512 backtrace.
// SQL functions PL/SQL does not evaluate natively run through a scratch SQLite connection that
// carries the engine's Oracle function library.

#include "engine/plsql/PlsqlAst.h"
#include "engine/plsql/PlsqlParser.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

struct sqlite3;

namespace engine {

struct TSqlFunctionContext;
class TSession;

// A record, collection or cursor held by a PL/SQL value (PlsqlInterp.h). Records and
// collections are values: storing one into a variable copies it unless the source is a
// temporary. Cursors are references.
struct TPlComposite {
    virtual ~TPlComposite() = default;
    virtual std::shared_ptr<TPlComposite> Clone() const = 0;
};

// A PL/SQL value. Dates keep the engine's DATE text. Numbers are integers while they are integral and fit, doubles otherwise.
struct TPlValue {
    enum TKind : unsigned char { vkNull, vkInt, vkDouble, vkString, vkBool, vkDate, vkComposite };
    TKind Kind = vkNull;
    bool B = false;
    qint64 I = 0;
    double D = 0;
    QString S;
    std::shared_ptr<TPlComposite> C;  // vkComposite

    bool IsNull() const { return Kind == vkNull; }
    static TPlValue Int(qint64 v) { TPlValue x; x.Kind = vkInt; x.I = v; return x; }
    static TPlValue Double(double v) { TPlValue x; x.Kind = vkDouble; x.D = v; return x; }
    static TPlValue Str(const QString &v)
    {
        TPlValue x;
        if (!v.isEmpty()) {  // '' is NULL
            x.Kind = vkString;
            x.S = v;
        }
        return x;
    }
    static TPlValue Bool(bool v) { TPlValue x; x.Kind = vkBool; x.B = v; return x; }
    // DATE as the engine stores it: "YYYY-MM-DD HH24:MI:SS"
    static TPlValue Date(const QString &v) { TPlValue x; x.Kind = vkDate; x.S = v; return x; }
    static TPlValue Composite(std::shared_ptr<TPlComposite> c)
    {
        TPlValue x;
        x.Kind = vkComposite;
        x.C = std::move(c);
        return x;
    }
    QVariant ToVariant() const;
    static TPlValue FromVariant(const QVariant &v);
};

// DBMS_OUTPUT's buffer of one session.
struct TPlsqlOutput {
    bool Enabled = false;
    qint64 Limit = 20000;  // bytes; <= 0 unlimited
    qint64 Used = 0;
    QStringList Lines;     // complete lines not yet read
    QString Partial;       // PUT without a line end yet
    void Enable(qint64 limit) { Enabled = true; Limit = limit; }
    void Disable() { Enabled = false; Lines.clear(); Partial.clear(); Used = 0; }
};

// What the line hook sees before each statement.
struct TPlLineEvent {
    QString Unit;   // "ANONYMOUS BLOCK" or OWNER.NAME
    int Line = 0;
    int Depth = 0;  // call depth, 0 for the outermost unit
};

// Everything a run needs from its session.
struct TPlsqlRunContext {
    std::atomic<bool> *Cancel = nullptr;  // Break: ORA-01013 at the next statement
    TSession *Session = nullptr;          // runs the SQL statements of the code
    TPlsqlOutput *Output = nullptr;
    sqlite3 *Scratch = nullptr;           // for SQL functions; opened on demand when null
    TSqlFunctionContext *Functions = nullptr;
    // Host binds (:name) by upper-case name; OUT values are written back.
    std::map<QString, TPlValue> *Binds = nullptr;
    // Called before every statement when set (the debugger's line hook).
    std::function<void(const TPlLineEvent &)> LineHook;
};

// A runtime failure: Code is the ORA number, Message the whole text with the backtrace lines.
struct EPlsqlRuntime {
    int Code = 0;
    QString Message;
};

class TPlsqlProgramImpl;

// A compiled anonymous block.
class TPlsqlProgram {
public:
    ~TPlsqlProgram();
    // Parses and compiles a block. On a compile error returns null and sets error to the
    // ORA-06550 text.
    static std::unique_ptr<TPlsqlProgram> Compile(const QString &text, QString *error);
    // Runs it; throws EPlsqlRuntime for an unhandled exception.
    void Run(TPlsqlRunContext &context);

private:
    TPlsqlProgram();
    std::unique_ptr<TPlsqlProgramImpl> FImpl;
};

}  // namespace engine
