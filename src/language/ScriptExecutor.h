#pragma once

#include "core/CoreTypes.h"
#include "core/Seams.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QAction;
class TOracleScriptElement;
class TOracleScriptExecutor;

// The kind of a line a script run writes.
enum TScriptOutputType {
    sotSQL,       // echo of a SQL element before it runs
    sotNonSQL,    // echo of a DDL element, and the connect line of CONNECT
    sotData,      // result lines of a query
    sotFeedback,  // "Commit complete.", timing, prompts, comment lines, SHOW ERRORS listings
    sotError,     // the lines of a reported error
    sotDBMSOutput // one line of server output
};

// What a failing element does to the run.
enum TSqlErrorAction { seaExit, seaContinue };

// Receives every line a run writes; an empty line arrives as an empty string.
using TScriptOutputProc = std::function<void(const QString &Line, TScriptOutputType OutputType)>;
// Asked for the value of a substitution variable that is not defined: sets AValue and Continue
// (which arrives false) to go on.
using TDefineValueProc = std::function<void(const QString &AName, QString &AValue, bool &Continue)>;
using TExecuteEvent = std::function<void(const TOracleScriptElement &Element,
                                         const QString &FileName, int LineNr, bool &GoOn)>;
using TOracleErrorEvent =
    std::function<void(int ErrorCode, const QString &Msg, const QString &FileName, int LineNr,
                       int Col, int Row, bool &GoOn)>;

// A failure of the script itself (bad syntax of a line command, a missing file, ...). An error
// found while the script is read names the script line it was found on, so the caller can show
// it; LineNr is 0 for errors of no particular line.
class EScriptError : public std::runtime_error
{
public:
    explicit EScriptError(const QString &AMessage)
        : std::runtime_error(AMessage.toStdString()), FMessage(AMessage)
    {
    }
    EScriptError(const QString &AMessage, const QString &AFileName, int ALineNr)
        : std::runtime_error(AMessage.toStdString()), FMessage(AMessage), FFileName(AFileName),
          FLineNr(ALineNr)
    {
    }
    QString Message() const { return FMessage; }
    // The script file the line belongs to; empty for the caller's own text.
    QString FileName() const { return FFileName; }
    // 1-based line of the script, 0 when the error has none.
    int LineNr() const { return FLineNr; }

private:
    QString FMessage;
    QString FFileName;
    int FLineNr = 0;
};

// Stops the run: the user chose to end it (PAUSE cancelled).
class EScriptAbort : public EScriptError
{
public:
    using EScriptError::EScriptError;
};

// What an element class reference carries: how a first word is recognised and how an element is
// made.
struct TOracleScriptElementClassInfo {
    const char *Name = nullptr;
    bool (*IsStart)(const QString &Word) = nullptr;
    std::unique_ptr<TOracleScriptElement> (*Create)() = nullptr;
};
using TOracleScriptElementClass = const TOracleScriptElementClassInfo *;

// One element of a script: a statement, a PL/SQL block or one line command. The executor's reader
// makes it at its first word, offers it the following words until it is complete, runs it once
// and frees it.
class TOracleScriptElement
{
public:
    TOracleScriptElement() = default;
    virtual ~TOracleScriptElement() = default;
    TOracleScriptElement(const TOracleScriptElement &) = delete;
    TOracleScriptElement &operator=(const TOracleScriptElement &) = delete;

    // Takes the next word. True: the element goes on; false: it is complete (the word is then
    // dropped unless the element added it). Rest set to a single LF asks for the rest of the line
    // unread; any other non-empty Rest asks for the following words of the line without offering
    // them here.
    virtual bool AddWord(const QString &Word, QString &Rest);
    // May the element go on over the next line when the current one is used up.
    virtual bool IsMultiLine() const { return true; }
    // Called after a line break was added while the element goes on.
    virtual void NewLine() {}
    virtual void Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs);
    // Server output is fetched only after elements that talk to the database.
    virtual bool UsesDatabase() const { return true; }
    virtual void AddText(const QString &Text) { FStatement += Text; }
    // How the element is echoed before it runs (and whether it is timed): sotSQL or sotNonSQL;
    // line commands are not echoed.
    virtual std::optional<TScriptOutputType> EchoType() const { return std::nullopt; }
    // A plain statement may run with the plain statements next to it in one call on the
    // session's worker: its text as it is sent, or empty when it runs on its own.
    virtual QString BatchSQL() const { return QString(); }
    // Writes what Execute writes once its statement has run, for a statement run in a batch.
    virtual void ReportBatchRun(TConnID ConnID, const TScriptOutputProc &OutProc)
    {
        Q_UNUSED(ConnID);
        Q_UNUSED(OutProc);
    }

    const QString &Statement() const { return FStatement; }
    const QString &ScriptFileName() const { return FScriptFileName; }
    void SetScriptFileName(const QString &Value) { FScriptFileName = Value; }
    // 1-based line of the element's first word in its script.
    int LineNr() const { return FLineNr; }
    // The executor that reads and runs the element.
    TOracleScriptExecutor &Executor() const { return *FExecutor; }

protected:
    QString FScriptFileName;
    QString FStatement;

private:
    friend class TOracleScriptExecutor;
    TOracleScriptExecutor *FExecutor = nullptr; // not owned
    int FLineNr = 0;
};

// Elements echoed as SQL before they run and timed under TIMING ON.
class TScriptSQLElement : public TOracleScriptElement
{
public:
    std::optional<TScriptOutputType> EchoType() const override { return sotSQL; }
};

// Elements echoed as non-SQL (DDL).
class TScriptNonSQLElement : public TOracleScriptElement
{
public:
    std::optional<TScriptOutputType> EchoType() const override { return sotNonSQL; }
};

// Declares an element class reference for a class with a static IsStart(Word).
#define SCRIPT_ELEMENT_CLASS(Name)                                                                 \
    static TOracleScriptElementClass Class()                                                       \
    {                                                                                              \
        static const TOracleScriptElementClassInfo info{                                           \
            #Name, &Name::IsStart,                                                                 \
            []() -> std::unique_ptr<TOracleScriptElement> { return std::make_unique<Name>(); }};   \
        return &info;                                                                              \
    }

// The element classes every executor starts with, in matching order.
const std::vector<TOracleScriptElementClass> &StandardScriptElements();

// Runs scripts written in the command language of Oracle's command-line client against one
// connection: cuts the lines into elements, substitutes variables, echoes, runs, fetches server
// output, times, spools, and reports errors by WHENEVER SQLERROR.
//
// Each caller (an editor window, a dialog) owns its own executor: SET options and the error action
// stay in force across that caller's runs and never reach another caller. Every top-level run
// starts with WHENEVER SQLERROR CONTINUE, no defines and no spool file; a script called with "@"
// shares its caller's defines, spool file and define callback.
class TOracleScriptExecutor
{
public:
    TOracleScriptExecutor();
    ~TOracleScriptExecutor();
    TOracleScriptExecutor(const TOracleScriptExecutor &) = delete;
    TOracleScriptExecutor &operator=(const TOracleScriptExecutor &) = delete;

    // "@" calls nest at most this deep.
    static constexpr int MaxScriptNesting = 20;

    void RegisterElement(TOracleScriptElementClass AType);

    // Runs the lines of Script on the connection. AOutProc may be empty inside a run (the run's
    // own procedure is used); AFileName names the script in messages and is the folder of its
    // "@@" calls. True when every element ran without a reported error and the run was not
    // stopped. Errors found while the text is cut into elements are raised to the caller.
    bool Execute(TConnID ConnID, const QStringList &Script, const TScriptOutputProc &AOutProc,
                 const QString &AFileName = QString(),
                 const TDefineValueProc &DefineProc = TDefineValueProc());

    // Settings, stored upper-case as NAME=VALUE; an empty value removes the setting.
    void SetParameter(const QString &Name, const QString &Value);
    QString GetParameter(const QString &Name) const;
    // The first word of a setting's value ("ON" of "ON SIZE UNLIMITED").
    QString GetParameterWord(const QString &Name) const;
    const QStringList &ScriptSettings() const { return FScriptSettings; }

    // The spool file, resolved against the base folder and created empty at once; an empty name
    // ends spooling.
    void SetSpoolFile(const QString &FileName);
    bool IsSpooling() const { return !FSpoolFile.trimmed().isEmpty(); }
    QString SpoolFile() const { return FSpoolFile; }

    void SetSqlErrorAction(TSqlErrorAction AAction) { FSqlErrorAction = AAction; }
    TSqlErrorAction SqlErrorAction() const { return FSqlErrorAction; }

    // Folder against which "@" names and spool files resolve (the edited file's folder); empty
    // means the user's documents folder.
    void SetBaseFolder(const QString &Folder) { FBaseFolder = Folder; }
    QString BaseFolder() const;
    // Name made absolute against Folder (or the base folder when Folder is empty).
    QString ResolvePath(const QString &Name, const QString &Folder = QString()) const;

    // Stops the run in progress: the running statement is broken and no further element runs.
    void Cancel();
    bool Cancelled() const { return FCancelled; }
    // Ends the run after the statement that runs now, without breaking it: a caller's own stop,
    // seen by the worker between the statements of a batch as well.
    void RequestStop();
    bool IsRunning() const { return FLevel > 0; }
    // Handed to the Oracle manager with every statement, so Cancel can break it.
    QAction *CancelAction() const { return FCancelAction.get(); }

    void ProcessDBMSOutput(TConnID ConnID, bool &bDBMSOutput, const TScriptOutputProc &OutProc);
    // Reads the next element, or null at the end of the script or when the run stopped.
    // PreviousLine is the rest of the line left by the previous element (already substituted).
    std::unique_ptr<TOracleScriptElement> GetNextElement(const QStringList &Script, int &iLineNr,
                                                         int &SkippedLines, QString &PreviousLine);

    QStringList &Defines() { return FDefines; }
    // VARIABLE's bind variables (name upper case), kept from run to run as a session of
    // Oracle's command-line client keeps them. While a run goes on they are the bind variables
    // the Oracle manager binds statements and blocks with (before those of the program's
    // registry), and a block's assignments come back into them.
    TParameter *DeclareVariable(const QString &Name, TParamType Type, const QString &TypeText);
    TParameter *FindVariable(const QString &Name) const;
    QString VariableTypeText(const QString &Name) const;
    QStringList VariableNames() const;
    int Level() const { return FLevel; }
    QString LastObjectName() const { return FLastObjectName; }
    QString LastObjectType() const { return FLastObjectType; }
    QString LastObjectOwner() const { return FLastObjectOwner; }
    void SetLastObject(const QString &Name, const QString &Type, const QString &Owner);
    // The run's output: spool file first, then the caller's procedure.
    void DoOutput(const QString &Line, TScriptOutputType OutputType);
    // Counts an error of a called script against the calling run.
    void NoteNestedFailure() { ++FErrorCount; }

    // The error that ended the last run under WHENEVER SQLERROR EXIT: the script of the failing
    // element (empty for the caller's own text), its line and the error's text. LineNr is 0 when
    // the run was not stopped by an error.
    struct TErrorStop {
        QString FileName;
        int LineNr = 0;
        QString Message;
    };
    const TErrorStop &ErrorStop() const { return FErrorStop; }

    TExecuteEvent AfterExecute;
    TExecuteEvent BeforeExecute;
    TOracleErrorEvent OnOracleError;

private:
    struct TWordState;
    // An element read and not yet run, with the reader's line after it.
    struct TReadElement {
        std::unique_ptr<TOracleScriptElement> Element;
        int LineNr = 0;
        QString BatchSQL; // the element's BatchSQL, once it was asked for
    };
    // Reads the next element ahead of the run: nothing (and the reader left where it was) when
    // reading it now could differ from reading it in turn (a substitution variable without a
    // value, a syntax error), or at the end.
    TReadElement ReadAhead(const QStringList &Script, int &iLineNr, QString &PreviousLine);
    // May plain statements run in batches under the current settings?
    bool BatchesAllowed(bool DBMSOutput) const;
    // Runs Items (plain statements, at least two) in one call and reports each one that ran as
    // the element's own run would: echo, feedback or error, the events; the rest go back to
    // the front of Ahead.
    void RunBatch(TConnID ConnID, const QString &FileName, std::vector<TReadElement> &Items,
                  std::deque<TReadElement> &Ahead);
    TOracleScriptElementClass FindElementClass(const QString &Word) const;
    bool GetDefineValue(const QString &Name, QString &Value);
    QString SubstituteVariables(const QString &Line, int LineNr, const QString &FileName);
    static QString GetNextWord(const QString &Line, int &Pos, TWordState &State);
    void WriteToSpool(const QString &Line);
    void WriteError(const QString &FileName, int LineNr, const QString &Message);
    void HandleElementError(TConnID ConnID, const TOracleScriptElement &Element,
                            const QString &FileName, const std::exception_ptr &Error);

    struct TScriptVariable {
        std::unique_ptr<TParameter> Parameter;
        QString TypeText;
    };
    std::map<QString, TScriptVariable> FVariables;
    // The registry installed for the run (FLevel > 0) and the one it stands in front of.
    class TVariableRegistry;
    std::unique_ptr<TVariableRegistry> FRegistry;
    TParameterRegistrySeam *FPreviousRegistry = nullptr;

    bool FContinue = true;
    bool FCancelled = false;
    QStringList FDefines;
    TDefineValueProc FDefineValueProc;
    std::vector<TOracleScriptElementClass> FElementTypes;
    QString FLastObjectName;
    QString FLastObjectType;
    QString FLastObjectOwner;
    int FLevel = 0;
    int FErrorCount = 0;
    TErrorStop FErrorStop;
    TScriptOutputProc FOutProc;
    QStringList FScriptSettings;
    QString FSpoolFile;
    TSqlErrorAction FSqlErrorAction = seaContinue;
    QString FBaseFolder;
    QString FReadingFile; // script whose lines the reader substitutes, for its messages
    std::atomic<bool> FStopRequested{false};
    bool FReadingAhead = false;   // SubstituteVariables asks nobody and reports nothing
    bool FReadAheadBlocked = false; // a variable without a value was met while reading ahead
    std::unique_ptr<QAction> FCancelAction;
};

// Reads a script file: UTF-8 with or without a byte-order mark; a byte that is not part of a UTF-8
// sequence stands for its Latin-1 character.
QString ReadScriptFileText(const QByteArray &Bytes);
