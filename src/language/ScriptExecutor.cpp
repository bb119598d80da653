#include "language/ScriptExecutor.h"

#include "core/ConfigManager.h"
#include "core/TextUtils.h"
#include "language/ScriptLineCommands.h"
#include "language/ScriptStatements.h"
#include "oracle/BindVariables.h"
#include "oracle/OracleManager.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTime>

namespace
{

// Plain statements read ahead for one call on the worker, at most.
constexpr size_t MaxBatchStatements = 1000;

bool ScxIsBlankLine(const QString &Line)
{
    for (QChar c : Line) {
        if (c.unicode() > ' ') {
            return false;
        }
    }
    return true;
}

bool ScxIsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'$';
}

// The closing delimiter of a q-quoted literal opened with Open.
QChar ScxQuoteClose(QChar Open)
{
    switch (Open.unicode()) {
    case '[':
        return u']';
    case '{':
        return u'}';
    case '(':
        return u')';
    case '<':
        return u'>';
    default:
        return Open;
    }
}

// Index just past the end of a literal whose body starts at From, or -1 when the line ends first.
// Close is the q-quote delimiter, or null for an ordinary literal (where '' stays inside).
int ScxLiteralEnd(const QString &Line, int From, QChar Close)
{
    const int n = int(Line.size());
    for (int i = From; i < n; ++i) {
        if (Close.isNull()) {
            if (Line[i] == u'\'') {
                if (i + 1 < n && Line[i + 1] == u'\'') {
                    ++i;
                    continue;
                }
                return i + 1;
            }
        } else if (Line[i] == Close && i + 1 < n && Line[i + 1] == u'\'') {
            return i + 2;
        }
    }
    return -1;
}

// SQL*Plus's own commands this executor does not run, with the shortest abbreviation SQL*Plus
// takes for each: a script that uses one stops there, as one the executor cannot follow.
bool ScxIsOtherSqlPlusCommand(const QString &Word)
{
    struct TCommand {
        const char *Name;
        int Shortest;
    };
    static constexpr TCommand commands[] = {
        {"ACCEPT", 3},  {"APPEND", 1},   {"ARCHIVE", 7},   {"ARGUMENT", 8},  {"ATTRIBUTE", 9},
        {"BREAK", 3},   {"BTITLE", 3},   {"CHANGE", 1},    {"CLEAR", 2},     {"COLUMN", 3},
        {"COMPUTE", 4}, {"COPY", 4},     {"DEL", 3},       {"DESCRIBE", 4},  {"DISCONNECT", 4},
        {"EDIT", 2},    {"EXIT", 4},     {"GET", 3},       {"HELP", 4},      {"HISTORY", 4},
        {"HOST", 2},    {"INPUT", 1},    {"LIST", 1},      {"ORADEBUG", 8},  {"PASSWORD", 5},
        {"QUIT", 4},    {"RECOVER", 7},  {"REPFOOTER", 4}, {"REPHEADER", 4}, {"RUN", 1},
        {"SAVE", 3},    {"SHUTDOWN", 8}, {"START", 3},     {"STARTUP", 7},   {"STORE", 5},
        {"TIMING", 4},  {"TTITLE", 3},   {"XQUERY", 6}};
    if (Word == QLatin1String("!") || Word == QLatin1String("$") || Word == QLatin1String("?")) {
        return true; // HOST and HELP in one character
    }
    for (const TCommand &c : commands) {
        const QLatin1String name(c.Name);
        if (Word.size() >= c.Shortest && Word.size() <= name.size() &&
            name.startsWith(Word, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

// SQL*Plus's message for a line that starts with a word it does not know.
QString ScxUnknownCommandText(const QString &Line)
{
    const QString text = Line.trimmed();
    constexpr int Shown = 10;
    if (text.size() <= Shown) {
        return QStringLiteral("SP2-0042: unknown command \"%1\" - rest of line ignored.").arg(text);
    }
    return QStringLiteral("SP2-0734: unknown command beginning \"%1...\" - rest of line ignored.")
        .arg(text.left(Shown));
}

// "Error in script on line N", naming the script file when the line is one of a file.
QString ScxWhere(const QString &FileName, int LineNr)
{
    if (FileName.isEmpty()) {
        return QStringLiteral("Error in script on line %1").arg(LineNr);
    }
    return QStringLiteral("Error in script \"%1\" on line %2").arg(FileName).arg(LineNr);
}

// Default of a script-output setting when there is no configuration store.
bool ScxSpoolKind(TScriptOutputType Kind)
{
    const TSQLEditorConfig *config = nullptr;
    if (ConfigManager && ConfigManager->StandardEditor()) {
        config = ConfigManager->StandardEditor()->SQLEditor.get();
    }
    switch (Kind) {
    case sotSQL:
        return config ? config->ScriptOutputSQL : false;
    case sotNonSQL:
        return config ? config->ScriptOutputNonSQL : true;
    case sotData:
        return config ? config->ScriptOutputData : true;
    case sotFeedback:
        return config ? config->ScriptOutputFeedback : true;
    case sotError:
        return config ? config->ScriptOutputError : true;
    case sotDBMSOutput:
        return config ? config->ScriptOutputDBMSOutput : true;
    }
    return true;
}

QString ScxErrorText(const std::exception_ptr &Error, int &Code, bool &IsOracle, bool &IsAbort)
{
    Code = 0;
    IsOracle = false;
    IsAbort = false;
    try {
        std::rethrow_exception(Error);
    } catch (const EBrenvoOracleError &e) {
        IsOracle = true;
        Code = e.ErrorCode();
        return e.Message();
    } catch (const EScriptAbort &e) {
        IsAbort = true;
        return e.Message();
    } catch (const EScriptError &e) {
        return e.Message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Elements

bool TOracleScriptElement::AddWord(const QString &Word, QString &Rest)
{
    Q_UNUSED(Word);
    Q_UNUSED(Rest);
    return false;
}

void TOracleScriptElement::Execute(TConnID ConnID, const TScriptOutputProc &OutProc,
                                   QStringList &Defs)
{
    Q_UNUSED(ConnID);
    Q_UNUSED(OutProc);
    Q_UNUSED(Defs);
}

const std::vector<TOracleScriptElementClass> &StandardScriptElements()
{
    static const std::vector<TOracleScriptElementClass> list{
        TElementSelect::Class(),   TElementCallScript::Class(), TElementComment::Class(),
        TElementCommit::Class(),   TElementConnect::Class(),    TElementDDL::Class(),
        TElementDefine::Class(),   TElementDML::Class(),        TElementDoc::Class(),
        TElementExecute::Class(),  TElementPause::Class(),      TElementPLSQL::Class(),
        TElementPrompt::Class(),   TElementRem::Class(),        TElementRollback::Class(),
        TElementSet::Class(),      TElementShow::Class(),       TElementSpool::Class(),
        TElementUnDefine::Class(), TElementVariable::Class(),   TElementWhenever::Class(),
        TElementPrint::Class(),
        TElementStatement::Class()};
    return list;
}

// ---------------------------------------------------------------------------------------------
// Executor

struct TOracleScriptExecutor::TWordState {
    bool InLiteral = false;
    QChar QuoteClose; // null for an ordinary literal
    bool InQuotedName = false;
    bool InBlockComment = false;
    // A literal or quoted name goes on over the line break: the next line's text belongs to it.
    bool Open() const { return InLiteral || InQuotedName; }
};

TOracleScriptExecutor::TOracleScriptExecutor() : FCancelAction(std::make_unique<QAction>())
{
    FCancelAction->setEnabled(false);
    FScriptSettings << QStringLiteral("DEFINE=&") << QStringLiteral("SERVEROUTPUT=OFF")
                    << QStringLiteral("TIMING=OFF") << QStringLiteral("SCAN=ON");
    for (TOracleScriptElementClass c : StandardScriptElements()) {
        RegisterElement(c);
    }
}

TOracleScriptExecutor::~TOracleScriptExecutor() = default;

void TOracleScriptExecutor::RegisterElement(TOracleScriptElementClass AType)
{
    FElementTypes.push_back(AType);
}

TOracleScriptElementClass TOracleScriptExecutor::FindElementClass(const QString &Word) const
{
    for (TOracleScriptElementClass c : FElementTypes) {
        if (c->IsStart(Word)) {
            return c;
        }
    }
    return nullptr;
}

void TOracleScriptExecutor::SetParameter(const QString &Name, const QString &Value)
{
    const QString name = Name.toUpper();
    const QString value = Value.toUpper();
    for (int i = 0; i < FScriptSettings.size(); ++i) {
        const QString &line = FScriptSettings[i];
        const int eq = int(line.indexOf(u'='));
        if (line.left(eq).compare(name, Qt::CaseInsensitive) == 0) {
            if (value.isEmpty()) {
                FScriptSettings.removeAt(i);
            } else {
                FScriptSettings[i] = name + u'=' + value;
            }
            return;
        }
    }
    FScriptSettings << name + u'=' + value;
}

QString TOracleScriptExecutor::GetParameter(const QString &Name) const
{
    for (const QString &line : FScriptSettings) {
        const int eq = int(line.indexOf(u'='));
        if (line.left(eq).compare(Name, Qt::CaseInsensitive) == 0) {
            return line.mid(eq + 1);
        }
    }
    return QString();
}

QString TOracleScriptExecutor::GetParameterWord(const QString &Name) const
{
    const QString value = GetParameter(Name).trimmed();
    for (int i = 0; i < value.size(); ++i) {
        if (value[i].isSpace()) {
            return value.left(i);
        }
    }
    return value;
}

void TOracleScriptExecutor::SetLastObject(const QString &Name, const QString &Type,
                                          const QString &Owner)
{
    // Names come as the dictionary spells them (a quoted name keeps its case).
    FLastObjectName = Name.trimmed();
    FLastObjectType = Type.trimmed().toUpper();
    FLastObjectOwner = Owner.trimmed();
}

QString TOracleScriptExecutor::BaseFolder() const
{
    if (!FBaseFolder.trimmed().isEmpty()) {
        return FBaseFolder;
    }
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString TOracleScriptExecutor::ResolvePath(const QString &Name, const QString &Folder) const
{
    const QString name = Name.trimmed();
    if (name.isEmpty()) {
        return QString();
    }
    if (QDir::isAbsolutePath(name)) {
        return QDir::cleanPath(name);
    }
    const QString folder = Folder.trimmed().isEmpty() ? BaseFolder() : Folder;
    return QDir::cleanPath(QDir(folder).absoluteFilePath(name));
}

void TOracleScriptExecutor::SetSpoolFile(const QString &FileName)
{
    const QString name = FileName.trimmed();
    if (name == FSpoolFile) {
        return;
    }
    FSpoolFile = ResolvePath(name);
    if (FSpoolFile.isEmpty()) {
        return;
    }
    QFile file(FSpoolFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        FSpoolFile.clear();
        throw EScriptError(QStringLiteral("Cannot create spool file."));
    }
}

void TOracleScriptExecutor::WriteToSpool(const QString &Line)
{
    // Opened and closed per line, so the file is complete whatever happens to the run.
    QFile file(FSpoolFile);
    const QByteArray data = Line.toUtf8() + "\r\n";
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered) &&
        file.write(data) == data.size()) {
        return;
    }
    // A removed folder or a full disk: the run says so once and spools no more, rather than
    // losing the output without a word.
    const QString reason = file.errorString();
    const QString name = FSpoolFile;
    FSpoolFile.clear();
    ++FErrorCount;
    if (FOutProc) {
        FOutProc(QStringLiteral("Cannot write to spool file \"%1\": %2").arg(name, reason),
                 sotError);
    }
}

void TOracleScriptExecutor::DoOutput(const QString &Line, TScriptOutputType OutputType)
{
    if (IsSpooling() && ScxSpoolKind(OutputType)) {
        WriteToSpool(Line);
    }
    if (FOutProc) {
        FOutProc(Line, OutputType);
    }
}

void TOracleScriptExecutor::WriteError(const QString &FileName, int LineNr, const QString &Message)
{
    DoOutput(ScxWhere(FileName, LineNr), sotError);
    QStringList lines;
    SplitLines(Message.trimmed(), lines);
    if (lines.isEmpty()) {
        lines << QString();
    }
    for (const QString &l : lines) {
        DoOutput(QStringLiteral("  ") + l, sotError);
    }
}

void TOracleScriptExecutor::Cancel()
{
    if (FLevel == 0) {
        return;
    }
    FCancelled = true;
    FContinue = false;
    // Breaks the statement that runs now; the action is enabled only while one does.
    FCancelAction->trigger();
}

void TOracleScriptExecutor::RequestStop()
{
    if (FLevel == 0) {
        return;
    }
    FStopRequested.store(true);
}

void TOracleScriptExecutor::ProcessDBMSOutput(TConnID ConnID, bool &bDBMSOutput,
                                              const TScriptOutputProc &OutProc)
{
    TOracleManager *manager = TOracleManager::Instance();
    if (!manager) {
        return;
    }
    const bool on = GetParameterWord(QStringLiteral("SERVEROUTPUT"))
                        .compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0;
    if (!bDBMSOutput) {
        if (on) {
            manager->EnableDBMSOutput(ConnID);
            bDBMSOutput = true;
        }
        return;
    }
    if (!on) {
        manager->DisableDBMSOutput(ConnID);
        bDBMSOutput = false;
        return;
    }
    QStringList lines;
    manager->GetDBMSOutput(ConnID, lines);
    for (const QString &l : lines) {
        if (OutProc) {
            OutProc(l, sotDBMSOutput);
        }
    }
}

bool TOracleScriptExecutor::GetDefineValue(const QString &Name, QString &Value)
{
    if (!FDefineValueProc) {
        return false;
    }
    bool goOn = false;
    FDefineValueProc(Name, Value, goOn);
    return goOn;
}

QString TOracleScriptExecutor::SubstituteVariables(const QString &Line, int LineNr,
                                                   const QString &FileName)
{
    if (GetParameterWord(QStringLiteral("SCAN"))
            .compare(QLatin1String("ON"), Qt::CaseInsensitive) != 0) {
        return Line;
    }
    QString prefix = GetParameterWord(QStringLiteral("DEFINE"));
    if (prefix.compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0) {
        prefix = QStringLiteral("&");
    }
    if (prefix.isEmpty() || prefix.compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0) {
        return Line;
    }
    QString result;
    result.reserve(Line.size());
    const int n = int(Line.size());
    const int plen = int(prefix.size());
    int pos = 0;
    while (pos < n && FContinue) {
        const int at = int(Line.indexOf(prefix, pos, Qt::CaseInsensitive));
        if (at < 0) {
            result += QStringView(Line).mid(pos);
            break;
        }
        result += QStringView(Line).mid(pos, at - pos);
        int end = at + plen;
        while (end < n && ScxIsNameChar(Line[end])) {
            ++end;
        }
        const QString name = Line.mid(at + plen, end - at - plen);
        if (name.isEmpty()) {
            // A doubled prefix before a name is read as one; a prefix before anything else is
            // ordinary text ('Tom & Jerry').
            if (Line.mid(at + plen, plen).compare(prefix, Qt::CaseInsensitive) != 0) {
                result += QStringView(Line).mid(at, plen);
            }
            pos = at + plen;
            continue;
        }
        if (end < n && Line[end] == u'.') {
            ++end;
        }
        QString value;
        bool found = false;
        for (const QString &d : std::as_const(FDefines)) {
            const int eq = int(d.indexOf(u'='));
            if (QStringView(d).left(eq).compare(name, Qt::CaseInsensitive) == 0) {
                value = d.mid(eq + 1);
                found = true;
                break;
            }
        }
        if (!found) {
            if (FReadingAhead) {
                // Asked for in turn, not ahead of the statements before it.
                FReadAheadBlocked = true;
                return Line;
            }
            if (!FDefineValueProc) {
                WriteError(
                    FileName, LineNr,
                    QStringLiteral("Substitution variable \"%1\" is not defined.").arg(name));
                ++FErrorCount;
                FContinue = false;
                break;
            }
            if (!GetDefineValue(name, value)) {
                WriteError(FileName, LineNr,
                           QStringLiteral("No value was given for substitution variable \"%1\".")
                               .arg(name));
                ++FErrorCount;
                FContinue = false;
                break;
            }
            FDefines << name + u'=' + value;
        }
        result += value;
        pos = end;
    }
    return result;
}

QString TOracleScriptExecutor::GetNextWord(const QString &Line, int &Pos, TWordState &State)
{
    const int n = int(Line.size());
    if (Pos >= n) {
        return QString();
    }
    const int start = Pos;
    if (State.InBlockComment) {
        if (Line.mid(Pos, 2) == QLatin1String("*/")) {
            State.InBlockComment = false;
            Pos += 2;
            return QStringLiteral("*/");
        }
        // The comment's text is one word, so nothing inside it opens a literal or ends a
        // statement.
        const int close = int(Line.indexOf(QLatin1String("*/"), Pos));
        Pos = close < 0 ? n : close;
        return Line.mid(start, Pos - start);
    }
    if (State.InQuotedName) {
        const int close = int(Line.indexOf(u'"', Pos));
        if (close < 0) {
            Pos = n;
        } else {
            Pos = close + 1;
            State.InQuotedName = false;
        }
        return Line.mid(start, Pos - start);
    }
    if (State.InLiteral) {
        const int end = ScxLiteralEnd(Line, Pos, State.QuoteClose);
        if (end < 0) {
            Pos = n;
        } else {
            Pos = end;
            State.InLiteral = false;
            State.QuoteClose = QChar();
        }
        return Line.mid(start, Pos - start);
    }
    const QChar c = Line[Pos];
    if (c.isLetter() || c == u'_') {
        int end = Pos + 1;
        while (end < n && ScxIsNameChar(Line[end])) {
            ++end;
        }
        const QString ident = Line.mid(Pos, end - Pos);
        // q'[...]' and nq'{...}' literals are one string whatever they hold.
        if ((ident.compare(QLatin1String("q"), Qt::CaseInsensitive) == 0 ||
             ident.compare(QLatin1String("nq"), Qt::CaseInsensitive) == 0) &&
            end + 1 < n && Line[end] == u'\'' && Line[end + 1].unicode() > ' ') {
            const QChar close = ScxQuoteClose(Line[end + 1]);
            const int stop = ScxLiteralEnd(Line, end + 2, close);
            if (stop < 0) {
                State.InLiteral = true;
                State.QuoteClose = close;
                Pos = n;
            } else {
                Pos = stop;
            }
            return Line.mid(start, Pos - start);
        }
        Pos = end;
        return ident;
    }
    if (c == u'"') {
        // A quoted name (or password) is one word: a single quote, a semicolon or a "/" inside
        // it neither opens a literal nor ends the statement. One that goes on over the line
        // break is read on as the literals are.
        const int stop = int(Line.indexOf(u'"', Pos + 1));
        if (stop > 0) {
            Pos = stop + 1;
        } else {
            State.InQuotedName = true;
            Pos = n;
        }
        return Line.mid(start, Pos - start);
    }
    if (c == u'\'') {
        const int stop = ScxLiteralEnd(Line, Pos + 1, QChar());
        if (stop < 0) {
            State.InLiteral = true;
            State.QuoteClose = QChar();
            Pos = n;
        } else {
            Pos = stop;
        }
        return Line.mid(start, Pos - start);
    }
    if (c == u'/' && Pos + 1 < n && Line[Pos + 1] == u'*') {
        State.InBlockComment = true;
        Pos += 2;
        return QStringLiteral("/*");
    }
    if (c == u'*' && Pos + 1 < n && Line[Pos + 1] == u'/') {
        Pos += 2;
        return QStringLiteral("*/");
    }
    if (c == u'-' && Pos + 1 < n && Line[Pos + 1] == u'-') {
        // A line comment is one word up to the end of the line.
        Pos = n;
        return Line.mid(start);
    }
    ++Pos;
    return QString(c);
}

std::unique_ptr<TOracleScriptElement>
TOracleScriptExecutor::GetNextElement(const QStringList &Script, int &iLineNr, int &SkippedLines,
                                      QString &PreviousLine)
{
    SkippedLines = 0;
    TWordState state;
    QString text;
    bool haveText = false;
    int pos = 0;
    if (!PreviousLine.isEmpty()) {
        text = PreviousLine;
        haveText = true;
    }
    PreviousLine.clear();
    QString word;
    TOracleScriptElementClass cls = nullptr;
    // The first word: blanks, tabs and "/" before it are passed over, and so are lines that hold
    // nothing else. A line that starts with a word SQL*Plus does not know is passed over too, as
    // SQL*Plus does: an error of the client's (not a SQL error, so WHENEVER SQLERROR leaves it
    // alone), the rest of the line ignored and the run going on with the next line.
    while (!cls) {
        while (true) {
            if (!FContinue) {
                return nullptr;
            }
            if (!haveText) {
                if (iLineNr >= Script.size()) {
                    return nullptr;
                }
                const QString &raw = Script[iLineNr];
                if (ScxIsBlankLine(raw)) {
                    ++iLineNr;
                    ++SkippedLines;
                    continue;
                }
                text = SubstituteVariables(raw, iLineNr + 1, FReadingFile);
                if (!FContinue) {
                    return nullptr;
                }
                haveText = true;
                pos = 0;
            }
            word = GetNextWord(text, pos, state);
            if (word.isEmpty()) {
                ++iLineNr;
                ++SkippedLines;
                haveText = false;
                state = TWordState();
                continue;
            }
            if (word == QLatin1String(" ") || word == QLatin1String("\t") ||
                word == QLatin1String("/")) {
                continue;
            }
            break;
        }
        cls = FindElementClass(word);
        if (!cls && !ScxIsOtherSqlPlusCommand(word)) {
            if (FReadingAhead) {
                // Reported in turn, after the statements before it have run.
                FReadAheadBlocked = true;
                return nullptr;
            }
            WriteError(FReadingFile, iLineNr + 1,
                       ScxUnknownCommandText(text.mid(pos - word.size())));
            ++FErrorCount;
            ++iLineNr;
            ++SkippedLines;
            haveText = false;
            state = TWordState();
            continue;
        }
        if (!cls) {
            // A called script's line number means nothing without the file's name.
            const QString where = FReadingFile.isEmpty()
                                      ? QStringLiteral("in script")
                                      : QStringLiteral("in script \"%1\"").arg(FReadingFile);
            throw EScriptError(QStringLiteral("Unknown or unsupported syntax %1 on line %2: \"%3\"")
                                   .arg(where)
                                   .arg(iLineNr + 1)
                                   .arg(word),
                               FReadingFile, iLineNr + 1);
        }
    }
    std::unique_ptr<TOracleScriptElement> element = cls->Create();
    element->FExecutor = this;
    element->FLineNr = iLineNr + 1;
    element->AddText(word);

    while (true) {
        const QString next = GetNextWord(text, pos, state);
        if (!next.isEmpty()) {
            QString rest;
            bool goesOn = false;
            try {
                goesOn = element->AddWord(next, rest);
            } catch (const EScriptError &e) {
                if (e.LineNr() > 0) {
                    throw;
                }
                // A line command's syntax error names the line, as every other script error does.
                throw EScriptError(ScxWhere(FReadingFile, iLineNr + 1) + QStringLiteral(": ") +
                                       e.Message(),
                                   FReadingFile, iLineNr + 1);
            }
            if (!goesOn) {
                break;
            }
            if (rest == QLatin1String("\n")) {
                element->AddText(text.mid(pos));
                pos = int(text.size());
            } else if (!rest.isEmpty()) {
                for (QString w = GetNextWord(text, pos, state); !w.isEmpty();
                     w = GetNextWord(text, pos, state)) {
                    element->AddText(w);
                }
            }
            continue;
        }
        if (element->IsMultiLine() && iLineNr + 1 < Script.size()) {
            ++iLineNr;
            text = SubstituteVariables(Script[iLineNr], iLineNr + 1, FReadingFile);
            if (!FContinue) {
                return nullptr;
            }
            pos = 0;
            // A statement's lines are joined with LF, the program's own line end: the server
            // stores what it is sent (comments, literals, stored code) as it was written.
            if (state.Open()) {
                // Inside a literal or a quoted name the line break is part of the next word, so
                // a line holding only "/" or ";" there is text and never ends the statement.
                text.prepend(u'\n');
            } else {
                element->AddText(QStringLiteral("\n"));
            }
            element->NewLine();
            continue;
        }
        break;
    }
    PreviousLine = text.mid(pos).trimmed();
    if (PreviousLine.isEmpty()) {
        ++iLineNr;
    }
    return element;
}

void TOracleScriptExecutor::HandleElementError(TConnID ConnID, const TOracleScriptElement &Element,
                                               const QString &FileName,
                                               const std::exception_ptr &Error)
{
    int code = 0;
    bool isOracle = false;
    bool isAbort = false;
    const QString message = ScxErrorText(Error, code, isOracle, isAbort);
    if (isOracle && code == 24344 && FSqlErrorAction == seaContinue &&
        message == message.trimmed()) {
        return;
    }
    // The error is written also when it ends the run, so the reason is never lost.
    WriteError(FileName, Element.LineNr(), message);
    ++FErrorCount;
    if (FSqlErrorAction == seaExit && !isAbort && !FCancelled && FErrorStop.LineNr == 0) {
        FErrorStop = TErrorStop{FileName, Element.LineNr(), message};
    }
    if (isOracle && OnOracleError && FSqlErrorAction == seaContinue) {
        int row = 0;
        int col = 0;
        if (TOracleManager *manager = TOracleManager::Instance()) {
            manager->GetLastErrorPosition(ConnID, row, col);
        }
        bool goOn = FContinue;
        OnOracleError(code, message, FileName, Element.LineNr(), col, row, goOn);
        if (!goOn) {
            FContinue = false;
        }
    }
    if (isAbort || FSqlErrorAction == seaExit) {
        FContinue = false;
    }
}

// The run's bind variables in front of the program's registry.
class TOracleScriptExecutor::TVariableRegistry : public TParameterRegistrySeam
{
public:
    TVariableRegistry(const TOracleScriptExecutor &executor, TParameterRegistrySeam *next) : FExecutor(executor), FNext(next) {}
    TParameter *FindParameter(const QString &name) override
    {
        if (TParameter *own = FExecutor.FindVariable(name)) {
            return own;
        }
        return FNext != nullptr ? FNext->FindParameter(name) : nullptr;
    }

private:
    const TOracleScriptExecutor &FExecutor;
    TParameterRegistrySeam *FNext;
};

TParameter *TOracleScriptExecutor::DeclareVariable(const QString &Name, TParamType Type, const QString &TypeText)
{
    TScriptVariable &v = FVariables[Name.toUpper()];
    if (!v.Parameter) {
        v.Parameter = std::make_unique<TParameter>();
    }
    v.Parameter->Name = Name.toUpper();
    if (v.Parameter->Datatype != Type) {
        v.Parameter->Value = QVariant(); // a new type starts without a value, as SQL*Plus does
        v.Parameter->SetDataset(nullptr);
    }
    v.Parameter->Datatype = Type;
    v.TypeText = TypeText;
    return v.Parameter.get();
}

TParameter *TOracleScriptExecutor::FindVariable(const QString &Name) const
{
    const auto it = FVariables.find(Name.toUpper());
    return it != FVariables.end() ? it->second.Parameter.get() : nullptr;
}

QString TOracleScriptExecutor::VariableTypeText(const QString &Name) const
{
    const auto it = FVariables.find(Name.toUpper());
    return it != FVariables.end() ? it->second.TypeText : QString();
}

QStringList TOracleScriptExecutor::VariableNames() const
{
    QStringList names;
    for (const auto &[name, v] : FVariables) {
        names << name;
    }
    return names;
}

bool TOracleScriptExecutor::Execute(TConnID ConnID, const QStringList &Script,
                                    const TScriptOutputProc &AOutProc, const QString &AFileName,
                                    const TDefineValueProc &DefineProc)
{
    if (FLevel > MaxScriptNesting) {
        throw EScriptError(QStringLiteral("Scripts called with @ nest more than %1 levels deep: "
                                          "\"%2\" was not run.")
                               .arg(MaxScriptNesting)
                               .arg(AFileName));
    }
    const bool topLevel = FLevel == 0;
    const TScriptOutputProc previousOut = FOutProc;
    if (AOutProc) {
        FOutProc = AOutProc;
    }
    if (topLevel) {
        FSpoolFile.clear();
        FLastObjectName.clear();
        FLastObjectType.clear();
        FLastObjectOwner.clear();
        FSqlErrorAction = seaContinue;
        FDefines.clear();
        FDefineValueProc = DefineProc;
        FCancelled = false;
        FStopRequested.store(false);
        FErrorCount = 0;
        FErrorStop = TErrorStop();
    } else if (DefineProc) {
        FDefineValueProc = DefineProc;
    }
    const QString previousFile = FReadingFile;
    FReadingFile = AFileName;
    if (topLevel) {
        FPreviousRegistry = ParameterManager;
        FRegistry = std::make_unique<TVariableRegistry>(*this, FPreviousRegistry);
        ParameterManager = FRegistry.get();
    }
    ++FLevel;
    FContinue = true;
    const int errorsBefore = FErrorCount;
    bool dbmsOutput = false;
    const TScriptOutputProc out = [this](const QString &Line, TScriptOutputType Type) {
        DoOutput(Line, Type);
    };

    struct TRunEnd {
        TOracleScriptExecutor &E;
        const TScriptOutputProc &Previous;
        const QString &PreviousFile;
        bool Given;
        ~TRunEnd()
        {
            --E.FLevel;
            E.FReadingFile = PreviousFile;
            if (Given) {
                E.FOutProc = Previous;
            }
            if (E.FLevel == 0) {
                E.FDefineValueProc = nullptr;
                if (ParameterManager == E.FRegistry.get()) {
                    ParameterManager = E.FPreviousRegistry;
                }
                E.FRegistry.reset();
            }
        }
    } runEnd{*this, previousOut, previousFile, bool(AOutProc)};

    ProcessDBMSOutput(ConnID, dbmsOutput, out);

    int lineNr = 0;
    int skipped = 0;
    QString previousLine;
    std::unique_ptr<TOracleScriptElement> element =
        GetNextElement(Script, lineNr, skipped, previousLine);
    int elementLineNr = lineNr; // the reader's line after the element
    // Elements read ahead for a batch and not run yet, in script order.
    std::deque<TReadElement> ahead;
    const auto takeNext = [&] {
        if (!ahead.empty()) {
            element = std::move(ahead.front().Element);
            elementLineNr = ahead.front().LineNr;
            ahead.pop_front();
        } else {
            element = GetNextElement(Script, lineNr, skipped, previousLine);
            elementLineNr = lineNr;
        }
    };
    while (element && FContinue) {
        element->SetScriptFileName(AFileName);
        QString batchSql;
        if (BatchesAllowed(dbmsOutput) && !(batchSql = element->BatchSQL()).isEmpty()) {
            // Consecutive plain statements run in one call on the worker; each is reported as
            // its own run would be.
            std::vector<TReadElement> items;
            items.push_back(TReadElement{std::move(element), elementLineNr, batchSql});
            while (items.size() < MaxBatchStatements) {
                TReadElement next;
                if (!ahead.empty()) {
                    next = std::move(ahead.front());
                    ahead.pop_front();
                } else {
                    next = ReadAhead(Script, lineNr, previousLine);
                }
                if (!next.Element) {
                    break;
                }
                next.BatchSQL = next.Element->BatchSQL();
                if (next.BatchSQL.isEmpty()) {
                    ahead.push_front(std::move(next));
                    break;
                }
                next.Element->SetScriptFileName(AFileName);
                items.push_back(std::move(next));
            }
            if (items.size() > 1) {
                RunBatch(ConnID, AFileName, items, ahead);
                if (FContinue) {
                    takeNext();
                }
                continue;
            }
            element = std::move(items.front().Element);
        }
        if (BeforeExecute) {
            bool goOn = FContinue;
            BeforeExecute(*element, AFileName, element->LineNr(), goOn);
            if (!goOn) {
                FContinue = false;
            }
        }
        const std::optional<TScriptOutputType> echo = element->EchoType();
        if (echo) {
            // The echo shows what ran, a password typed for a substitution variable masked.
            DoOutput(MaskSQLPasswords(element->Statement()), *echo);
        }
        QElapsedTimer timer;
        timer.start();
        try {
            element->Execute(ConnID, out, FDefines);
        } catch (...) {
            HandleElementError(ConnID, *element, AFileName, std::current_exception());
        }
        if (echo == sotSQL && GetParameterWord(QStringLiteral("TIMING"))
                                      .compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0) {
            DoOutput(QStringLiteral("Elapsed: ") + QTime(0, 0)
                                                       .addMSecs(int(timer.elapsed()))
                                                       .toString(QStringLiteral("hh:mm:ss.zzz")),
                     sotFeedback);
        }
        if (element->UsesDatabase()) {
            try {
                ProcessDBMSOutput(ConnID, dbmsOutput, out);
            } catch (...) {
                HandleElementError(ConnID, *element, AFileName, std::current_exception());
            }
        }
        if (AfterExecute) {
            bool goOn = FContinue;
            AfterExecute(*element, AFileName, elementLineNr + 1, goOn);
            if (!goOn) {
                FContinue = false;
            }
        }
        element.reset();
        if (FContinue) {
            takeNext();
        }
    }
    return FContinue && FErrorCount == errorsBefore;
}

TOracleScriptExecutor::TReadElement
TOracleScriptExecutor::ReadAhead(const QStringList &Script, int &iLineNr, QString &PreviousLine)
{
    const int lineBefore = iLineNr;
    const QString previousBefore = PreviousLine;
    FReadingAhead = true;
    FReadAheadBlocked = false;
    TReadElement read;
    int skipped = 0;
    try {
        read.Element = GetNextElement(Script, iLineNr, skipped, PreviousLine);
    } catch (const EScriptError &) {
        read.Element.reset(); // raised again when the element is read in turn
        FReadAheadBlocked = true;
    }
    FReadingAhead = false;
    if (FReadAheadBlocked || !read.Element) {
        iLineNr = lineBefore;
        PreviousLine = previousBefore;
        FReadAheadBlocked = false;
        return TReadElement();
    }
    read.LineNr = iLineNr;
    return read;
}

bool TOracleScriptExecutor::BatchesAllowed(bool DBMSOutput) const
{
    // Server output is fetched and timing written after each statement: those runs go one
    // statement at a time.
    return !DBMSOutput && TOracleManager::Instance() &&
           GetParameterWord(QStringLiteral("SERVEROUTPUT"))
                   .compare(QLatin1String("ON"), Qt::CaseInsensitive) != 0 &&
           GetParameterWord(QStringLiteral("TIMING"))
                   .compare(QLatin1String("ON"), Qt::CaseInsensitive) != 0;
}

void TOracleScriptExecutor::RunBatch(TConnID ConnID, const QString &FileName,
                                     std::vector<TReadElement> &Items,
                                     std::deque<TReadElement> &Ahead)
{
    TOracleManager &manager = *TOracleManager::Instance();
    std::vector<TOracleManager::TBatchStatement> statements(Items.size());
    for (size_t i = 0; i < Items.size(); ++i) {
        statements[i].SQL = Items[i].BatchSQL;
    }
    const TScriptOutputProc out = [this](const QString &Line, TScriptOutputType Type) {
        DoOutput(Line, Type);
    };
    size_t ran = 0;
    std::exception_ptr sessionError;
    try {
        ran = size_t(
            manager.ExecQueryBatch(ConnID, nullptr, statements, CancelAction(), &FStopRequested));
    } catch (...) {
        // The session itself failed (there is none, say): the first statement reports it as
        // its own run would, and the run goes on from there.
        sessionError = std::current_exception();
        ran = 1;
    }
    // Each statement that ran is reported in turn, whatever the events answer meanwhile: it
    // has run. A "stop" from them ends the run after the last one.
    bool stop = false;
    for (size_t i = 0; i < ran; ++i) {
        TOracleScriptElement &element = *Items[i].Element;
        bool goOn = FContinue;
        if (BeforeExecute) {
            BeforeExecute(element, FileName, element.LineNr(), goOn);
        }
        stop = stop || !goOn;
        DoOutput(MaskSQLPasswords(element.Statement()), sotSQL);
        try {
            if (sessionError) {
                std::rethrow_exception(sessionError);
            }
            manager.ApplyBatchResult(ConnID, statements[i]);
            element.ReportBatchRun(ConnID, out);
        } catch (...) {
            HandleElementError(ConnID, element, FileName, std::current_exception());
        }
        if (AfterExecute) {
            bool after = FContinue;
            AfterExecute(element, FileName, Items[i].LineNr + 1, after);
            stop = stop || !after;
        }
    }
    if (stop || FStopRequested.load()) {
        FContinue = false;
    }
    for (size_t i = Items.size(); i > ran; --i) {
        Ahead.push_front(std::move(Items[i - 1]));
    }
}

// ---------------------------------------------------------------------------------------------

QString ReadScriptFileText(const QByteArray &Bytes)
{
    const int n = int(Bytes.size());
    int i = 0;
    if (n >= 3 && uchar(Bytes[0]) == 0xEF && uchar(Bytes[1]) == 0xBB && uchar(Bytes[2]) == 0xBF) {
        i = 3;
    }
    QString result;
    result.reserve(n - i);
    while (i < n) {
        const uchar b = uchar(Bytes[i]);
        if (b < 0x80) {
            result += QChar(b);
            ++i;
            continue;
        }
        int len = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if ((b & 0xE0) == 0xC0) {
            len = 2;
            cp = b & 0x1F;
            min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
            cp = b & 0x0F;
            min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
            cp = b & 0x07;
            min = 0x10000;
        }
        bool valid = len > 0 && i + len <= n;
        for (int k = 1; valid && k < len; ++k) {
            const uchar c = uchar(Bytes[i + k]);
            if ((c & 0xC0) != 0x80) {
                valid = false;
            } else {
                cp = (cp << 6) | (c & 0x3F);
            }
        }
        valid = valid && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (!valid) {
            // Not UTF-8: the byte is read as Latin-1.
            result += QChar(b);
            ++i;
            continue;
        }
        result += QString::fromUcs4(&cp, 1);
        i += len;
    }
    return result;
}
