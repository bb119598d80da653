/*
 * Recognises, collects and runs the script commands that act on the client rather than on the
 * database, such as DEFINE, PROMPT, SPOOL and PRINT. For each element class IsStart tests the
 * opening word, AddWord then takes the following words one by one, and Execute works from the text
 * and fields gathered that way, so it has to come last. DEFINE and UNDEFINE share the Defs list,
 * while settings, bind variables, the spool file and the error action live in the script executor.
 * Only SHOW ERRORS and some forms of SET fetch the Oracle manager. Bad syntax or a missing
 * connection surfaces as EScriptError.
 */
#include "language/ScriptLineCommands.h"

#include "core/Seams.h"
#include "core/TextUtils.h"
#include "language/ScriptStatements.h"
#include "oracle/DDQuerySingle.h"
#include "oracle/OracleManager.h"

#include <QRegularExpression>

#include <cmath>
#include <memory>

using namespace ScriptWords;

namespace
{

// Length of the command word at the start of a statement.
int SlcCommandLength(const QString &Statement)
{
    // Counting stops at the first character that is not a letter, so "SPOOL out.log" gives 5, and
    // a statement that starts with anything else gives 0.
    int i = 0;
    while (i < Statement.size() && Statement[i].isLetter()) {
        ++i;
    }
    return i;
}

// The text after the command word, trimmed, without a closing semicolon.
QString SlcArgument(const QString &Statement)
{
    QString text = Statement.mid(SlcCommandLength(Statement)).trimmed();
    // One semicolon is dropped, and the second trim removes blanks that stood before it: "SPOOL
    // a.log ;" yields "a.log".
    if (text.endsWith(u';')) {
        text.chop(1);
        text = text.trimmed();
    }
    return text;
}

// Whether Option (at least three letters) is the start of Full.
bool SlcAbbreviates(const QString &Option, const QString &Full)
{
    // The lower bound keeps one- and two-letter options from matching, and the upper bound rejects
    // words longer than the full one. "ERR" and "errors" both match ERRORS, while "ER" does not.
    return Option.size() >= 3 && Option.size() <= Full.size() &&
           Full.startsWith(Option, Qt::CaseInsensitive);
}

// Callers get a reference and need no null check, because a missing manager ends the command with
// a script error here.
TOracleManager &SlcManager()
{
    TOracleManager *manager = TOracleManager::Instance();
    if (!manager) {
        throw EScriptError(QStringLiteral("There is no Oracle connection to run the script on."));
    }
    return *manager;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// DEFINE

bool TElementDefine::IsStart(const QString &Word)
{
    return IsOneOf(Word, {"DEF", "DEFI", "DEFIN", "DEFINE"});
}

// Works as a small state machine whose state is read from the fields: first the name, then "=",
// then the quoted value, then an optional semicolon. Blanks go into the statement text but never
// move the state on. The semicolon may also come early, after the name or the "=", and once it has
// been seen only blanks are accepted.
bool TElementDefine::AddWord(const QString &Word, QString &Rest)
{
    Q_UNUSED(Rest);
    AddText(Word);
    if (IsBlank(Word)) {
        return true;
    }
    const bool semicolon = Word == QLatin1String(";");
    if (FTerminated) {
        throw EScriptError(QStringLiteral("Invalid DEFINE statement"));
    }
    if (FDefName.isEmpty()) {
        if (semicolon) {
            FTerminated = true;
        } else if (!IsValidIdentifier(Word)) {
            throw EScriptError(QStringLiteral("Invalid identifier for DEFINE: ") + Word);
        } else {
            FDefName = Word;
        }
    } else if (FOperator.isEmpty()) {
        if (semicolon) {
            FTerminated = true;
        } else if (Word != QLatin1String("=")) {
            throw EScriptError(QStringLiteral("'=' expected!"));
        } else {
            FOperator = Word;
        }
    } else if (!FHasValue) {
        // The length test stops a lone quote from passing as both the opening and the closing one.
        // For 'abc', five characters long, the middle three are kept; quotes inside the value are
        // left as they are.
        if (Word.size() < 2 || !Word.startsWith(u'\'') || !Word.endsWith(u'\'')) {
            throw EScriptError(QStringLiteral("String value expected between ' and '!"));
        }
        FValue = Word.mid(1, Word.size() - 2);
        // A separate flag is needed because '' is a valid value that leaves FValue empty.
        FHasValue = true;
    } else if (semicolon) {
        // A closing semicolon is accepted, as the command-line client does.
        FTerminated = true;
    } else {
        throw EScriptError(QStringLiteral("Invalid DEFINE statement"));
    }
    return true;
}

void TElementDefine::Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs)
{
    Q_UNUSED(ConnID);
    Q_UNUSED(OutProc);
    // AddWord cannot catch a DEFINE that ends before a name was given, so that case is refused
    // here.
    if (FDefName.isEmpty()) {
        throw EScriptError(QStringLiteral("Invalid DEFINE statement"));
    }
    // Entries have the form name=value, with the name in the case it was typed. UNDEFINE relies on
    // this form when it cuts an entry at its first "=".
    Defs << FDefName + u'=' + FValue;
}

// ---------------------------------------------------------------------------------------------
// Comments

bool TElementDoc::IsStart(const QString &Word)
{
    return Word == QLatin1String("/*") || Word.startsWith(QLatin1String("--"));
}

// The kind of comment is settled by the first piece of text alone, while FStatement is still
// empty. A "--" that turns up later inside a block comment therefore does not make it a
// single-line one.
void TElementDoc::AddText(const QString &Text)
{
    if (FStatement.isEmpty() && Text.startsWith(QLatin1String("--"))) {
        FSingleLineComment = true;
    }
    FStatement += Text;
}

bool TElementDoc::AddWord(const QString &Word, QString &Rest)
{
    Q_UNUSED(Rest);
    AddText(Word);
    return FSingleLineComment || Word != QLatin1String("*/");
}

void TElementDoc::Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs)
{
    Q_UNUSED(ConnID);
    Q_UNUSED(Defs);
    QStringList lines;
    // Each line gets its own DOC> prefix, so a block comment over three lines is written as three
    // lines of feedback.
    SplitLines(FStatement, lines);
    for (const QString &l : lines) {
        OutProc(QStringLiteral("DOC> ") + l, sotFeedback);
    }
}

// ---------------------------------------------------------------------------------------------
// PAUSE

bool TElementPause::IsStart(const QString &Word)
{
    return IsOneOf(Word, {"PAU", "PAUS", "PAUSE"});
}

// The command takes no words of its own: the first one offered is turned down and not stored, so
// text after PAUSE does not reach the dialog.
bool TElementPause::AddWord(const QString &Word, QString &Rest)
{
    Q_UNUSED(Word);
    Q_UNUSED(Rest);
    return false;
}

void TElementPause::Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs)
{
    Q_UNUSED(ConnID);
    Q_UNUSED(OutProc);
    Q_UNUSED(Defs);
    const QMessageBox::StandardButton answer = DialogManager()->Confirm(
        nullptr,
        QStringLiteral("Script execution paused. Press Ok to continue, or Cancel to stop the "
                       "script."),
        QMessageBox::Ok | QMessageBox::Cancel);
    // Every answer other than Ok stops the script. EScriptAbort is thrown instead of EScriptError,
    // which keeps a stop by the user distinct from a failing command.
    if (answer != QMessageBox::Ok) {
        throw EScriptAbort(QStringLiteral("Script execution aborted by user!"));
    }
}

// ---------------------------------------------------------------------------------------------
// PROMPT and REM

bool TElementPrompt::IsStart(const QString &Word)
{
    return IsOneOf(Word, {"PRO", "PROM", "PROMP", "PROMPT"});
}

bool TElementPrompt::AddWord(const QString &Word, QString &Rest)
{
    AddText(Word);
    // The text is written as it stands: quotes and dashes in it mean nothing.
    Rest = QStringLiteral("\n");
    return true;
}

void TElementPrompt::Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs)
{
    Q_UNUSED(ConnID);
    Q_UNUSED(Defs);
    // The text after the command's word (PROMPT or one of its abbreviations).
    qsizetype start = 0;
    while (start < FStatement.size() && FStatement[start].isLetter()) {
        ++start;
    }
    // Only outer blanks are removed. A closing semicolon is kept, unlike in SlcArgument, so
    // "PROMPT done;" writes "done;", and PROMPT alone writes an empty line.
    OutProc(FStatement.mid(start).trimmed(), sotFeedback);
}

bool TElementRem::IsStart(const QString &Word)
{
    return IsOneOf(Word, {"REM", "REMA", "REMAR", "REMARK"});
}

bool TElementRem::AddWord(const QString &Word, QString &Rest)
{
    AddText(Word);
    // As with PROMPT, the remark runs to the end of its line, whatever quotes or semicolons it
    // holds.
    Rest = QStringLiteral("\n");
    return true;
}

// Nothing is run or written; the element exists so that the remark's text is consumed instead of
// being read as a statement.
void TElementRem::Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs)
{
    Q_UNUSED(ConnID);
    Q_UNUSED(OutProc);
    Q_UNUSED(Defs);
}

// ---------------------------------------------------------------------------------------------
// SET

bool TElementSet::IsStart(const QString &Word)
{
    return Word.compare(QLatin1String("SET"), Qt::CaseInsensitive) == 0;
}

// Only the SET forms that go to the server are echoed as SQL; a client setting reports no echo
// type. The answer depends on FServerStatement, so it is settled only once AddWord has seen the
// word after SET.
std::optional<TScriptOutputType> TElementSet::EchoType() const
{
    if (FServerStatement) {
        return sotSQL;
    }
    return std::nullopt;
}

bool TElementSet::AddWord(const QString &Word, QString &Rest)
{
    if (FServerStatement) {
        // A server statement ends at a semicolon, or at a slash that follows a line break. A slash
        // elsewhere on a line is part of the statement. The terminator itself is not added, so it
        // is not sent to the server.
        if (Word == QLatin1String(";") ||
            (Word == QLatin1String("/") && EndsWithLineBreak(FStatement, false))) {
            return false;
        }
        AddText(Word);
        return true;
    }
    // Only blanks ahead of the name are let through here. A word that arrives after the name,
    // blank or not, goes on to the identifier test below.
    if (FVarName.isEmpty() && IsBlank(Word)) {
        AddText(Word);
        return true;
    }
    if (!IsValidIdentifier(Word)) {
        throw EScriptError(QStringLiteral("Error in syntax of SET command."));
    }
    FVarName = Word;
    AddText(Word);
    // These words begin SQL statements such as SET ROLE or SET TRANSACTION. From the next word on,
    // the branch at the top of this method collects the text up to its terminator.
    if (IsOneOf(Word, {"ROLE", "TRANSACTION", "CONSTRAINT", "CONSTRAINTS"})) {
        // Not a client setting: the statement goes to the server.
        FServerStatement = true;
        return true;
    }
    // The value is the whole rest of the line ("ON SIZE UNLIMITED", "200").
    Rest = QStringLiteral("\n");
    return true;
}

void TElementSet::Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs)
{
    Q_UNUSED(Defs);
    if (FServerStatement) {
        QString text = FStatement.trimmed();
        // Line ends are reduced to a single line feed before the text is sent, so a script saved
        // with Windows line ends gives the same statement as any other.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        TOracleManager &manager = SlcManager();
        manager.ExecQuery(ConnID, nullptr, text, false, Executor().CancelAction());
        // The session is looked up after the query has run, since its feedback describes the last
        // statement. If no session is found, the plain "Done" is written instead.
        const TBrenvoSession *session = manager.FindSession(ConnID);
        OutProc((session ? session->LastFunctionFeedback() : QStringLiteral("Done")) + u'.',
                sotFeedback);
        OutProc(QString(), sotFeedback);
        return;
    }
    // A bare SET never passes a name to AddWord, so it is refused here.
    if (FVarName.isEmpty()) {
        throw EScriptError(QStringLiteral("Error in syntax of SET command."));
    }
    // The search starts behind the command word, otherwise a short name could match inside it: in
    // "SET E ON" the E of SET would be found first. For "SET SERVEROUTPUT ON;" the name is found
    // at 4, the text from 16 on is " ON;", and the value becomes "ON".
    const int at = int(FStatement.indexOf(FVarName, SlcCommandLength(FStatement)));
    QString value = FStatement.mid(at + FVarName.size()).trimmed();
    if (value.endsWith(u';')) {
        value.chop(1);
        value = value.trimmed();
    }
    FValue = value;
    Executor().SetParameter(FVarName, FValue);
}

// ---------------------------------------------------------------------------------------------
// SHOW

bool TElementShow::IsStart(const QString &Word)
{
    return IsOneOf(Word, {"SHO", "SHOW"});
}

bool TElementShow::AddWord(const QString &Word, QString &Rest)
{
    Q_UNUSED(Rest);
    AddText(Word);
    // The first word that is not blank becomes the option, and everything after it, blanks
    // included, is gathered in FParams.
    if (FWhatToShow.isEmpty()) {
        if (!IsBlank(Word)) {
            FWhatToShow = Word;
        }
    } else {
        FParams += Word;
    }
    return true;
}

void TElementShow::Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs)
{
    Q_UNUSED(Defs);
    const QString option = FWhatToShow.trimmed();
    TOracleScriptExecutor &executor = Executor();
    // Options may be shortened to three letters, so SHOW SPO and SHOW ERR work. A bare SHOW has an
    // empty option, fails both tests and ends in the unknown option error.
    if (SlcAbbreviates(option, QStringLiteral("SPOOL"))) {
        OutProc(executor.IsSpooling() ? QStringLiteral("spool ON") : QStringLiteral("spool OFF"),
                sotFeedback);
        return;
    }
    if (!SlcAbbreviates(option, QStringLiteral("ERRORS"))) {
        throw EScriptError(QStringLiteral("unknown SHOW option \"%1\"").arg(option));
    }
    const QString name = executor.LastObjectName().trimmed();
    const QString type = executor.LastObjectType().trimmed().toUpper();
    const QString owner = executor.LastObjectOwner().trimmed();
    // The errors shown are those of the last object the executor has on record. Without a complete
    // name, type and owner there is nothing to query, and this counts as having no errors.
    if (name.isEmpty() || type.isEmpty() || owner.isEmpty()) {
        OutProc(QStringLiteral("No errors."), sotFeedback);
        return;
    }
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(ConnID, owner, name, TDDQueryObjectErrors::Class(), sql, type);
    // The dataset is owned here and released on every way out, including the early return and an
    // exception while the rows are read.
    std::unique_ptr<TBrenvoDataset> ds(SlcManager().OpenQuery(ConnID, nullptr, sql));
    if (ds->Eof()) {
        OutProc(QStringLiteral("No errors."), sotFeedback);
        return;
    }
    OutProc(QStringLiteral("Errors for %1 %2:").arg(type, name), sotFeedback);
    OutProc(QString(), sotFeedback);
    OutProc(QStringLiteral("LINE/COL ERROR"), sotFeedback);
    OutProc(QStringLiteral(
                "-------- -----------------------------------------------------------------"),
            sotFeedback);
    while (!ds->Eof()) {
        const QString pos = ds->FieldByName(QStringLiteral("LINE")).AsString() + u'/' +
                            ds->FieldByName(QStringLiteral("POSITION")).AsString();
        OutProc(RPad(pos, 8, u' ') + u' ' + ds->FieldByName(QStringLiteral("TEXT")).AsString(),
                sotFeedback);
        ds->Next();
    }
    OutProc(QString(), sotFeedback);
}

// ---------------------------------------------------------------------------------------------
// SPOOL

bool TElementSpool::IsStart(const QString &Word)
{
    return IsOneOf(Word, {"SPO", "SPOO", "SPOOL"});
}

bool TElementSpool::AddWord(const QString &Word, QString &Rest)
{
    AddText(Word);
    // The file name is the rest of the line as written.
    Rest = QStringLiteral("\n");
    return true;
}

void TElementSpool::Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs)
{
    Q_UNUSED(ConnID);
    Q_UNUSED(OutProc);
    Q_UNUSED(Defs);
    FFileName = SlcArgument(FStatement);
    // OFF counts only as the whole argument, in any case, and is passed on as an empty name.
    // "SPOOL off.txt" still names a file.
    if (FFileName.compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0) {
        Executor().SetSpoolFile(QString());
    } else {
        Executor().SetSpoolFile(FFileName);
    }
}

// ---------------------------------------------------------------------------------------------
// UNDEFINE, VARIABLE and PRINT

bool TElementUnDefine::IsStart(const QString &Word)
{
    return IsOneOf(Word, {"UNDEF", "UNDEFI", "UNDEFIN", "UNDEFINE"});
}

bool TElementUnDefine::AddWord(const QString &Word, QString &Rest)
{
    Q_UNUSED(Rest);
    AddText(Word);
    if (IsBlank(Word)) {
        return true;
    }
    // A semicolon is accepted once, and only after the name. A leading or second one falls through
    // to the error below, as does a second name.
    if (!FDefName.isEmpty() && !FTerminated && Word == QLatin1String(";")) {
        FTerminated = true;
        return true;
    }
    if (!FDefName.isEmpty() || !IsValidIdentifier(Word)) {
        throw EScriptError(QStringLiteral("Invalid syntax in UNDEFINE statement"));
    }
    FDefName = Word;
    return true;
}

void TElementUnDefine::Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs)
{
    Q_UNUSED(ConnID);
    Q_UNUSED(OutProc);
    for (int i = 0; i < Defs.size(); ++i) {
        const int eq = int(Defs[i].indexOf(u'='));
        // Only the part before the first "=" is compared, ignoring case, so "Path=a=b" is found by
        // PATH. Removing an entry inside the loop does no harm because the method returns at once.
        // A name that is not in the list is passed over silently.
        if (QStringView(Defs[i]).left(eq).compare(FDefName, Qt::CaseInsensitive) == 0) {
            Defs.removeAt(i);
            return;
        }
    }
}

bool TElementVariable::IsStart(const QString &Word)
{
    return IsOneOf(Word, {"VAR", "VARI", "VARIA", "VARIAB", "VARIABL", "VARIABLE"});
}

bool TElementVariable::AddWord(const QString &Word, QString &Rest)
{
    Q_UNUSED(Rest);
    AddText(Word);
    if (IsBlank(Word)) {
        return true;
    }
    if (Word == QLatin1String(";")) {
        if (FTerminated || FVariableName.isEmpty()) {
            throw EScriptError(QStringLiteral("Invalid syntax in VARIABLE statement"));
        }
        FTerminated = true;
        return true;
    }
    if (FTerminated) {
        throw EScriptError(QStringLiteral("Invalid syntax in VARIABLE statement"));
    }
    if (FVariableName.isEmpty()) {
        if (!IsValidIdentifier(Word)) {
            throw EScriptError(QStringLiteral("Invalid syntax in VARIABLE statement"));
        }
        // Names are stored in upper case, and PRINT converts its names the same way, so both
        // commands refer to a variable alike however it was typed.
        FVariableName = Word.toUpper();
        return true;
    }
    // Blanks were skipped above, so the pieces of the type join up without gaps: "varchar2 (20
    // char)" becomes "VARCHAR2(20CHAR)", the form SlcVariableType expects.
    FTypeText += Word.toUpper();
    return true;
}

namespace {

// The registry type of a VARIABLE's type; ptUndefined for a type VARIABLE does not take.
TParamType SlcVariableType(const QString &typeText)
{
    // The pattern covers the whole text, so "NUMBER(10)" is refused: only the character types may
    // carry a length. The expression is static and is built once.
    static const QRegularExpression typeRe(
        QStringLiteral("^(NUMBER|BINARY_FLOAT|BINARY_DOUBLE|CLOB|NCLOB|REFCURSOR|(N?VARCHAR2|N?CHAR)(\\(\\d+(CHAR|BYTE)?\\))?)$"));
    const QRegularExpressionMatch m = typeRe.match(typeText);
    // VARCHAR2 and NVARCHAR2 must have a length, while CHAR and NCHAR may go without one.
    if (!m.hasMatch() || (m.captured(2).endsWith(QLatin1String("VARCHAR2")) && m.captured(3).isEmpty())) {
        return ptUndefined;
    }
    const QString base = m.captured(1);
    if (base == QLatin1String("NUMBER") || base.startsWith(QLatin1String("BINARY_"))) {
        return ptFloat;
    }
    if (base == QLatin1String("REFCURSOR")) {
        return ptRefCursor;
    }
    // NUMBER has to be dealt with before this line, as it also begins with N. What is left with an
    // N is NCHAR, NVARCHAR2 or NCLOB, all wide strings; CHAR, VARCHAR2 and CLOB are plain ones.
    return base.startsWith(QLatin1Char('N')) ? ptWideString : ptString;
}

QString SlcVariableText(const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        return QString();
    }
    if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        // Whole numbers go through a 64-bit integer so that they are written without an exponent:
        // 1e17 appears as 1 and seventeen zeros. The limit of 1e18 keeps the conversion within
        // range; larger values and fractions are written with up to 15 significant digits.
        if (std::trunc(d) == d && std::fabs(d) < 1e18) {
            return QString::number(qint64(d));
        }
        return QString::number(d, 'g', 15);
    }
    return value.toString();
}

} // namespace

void TElementVariable::Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs)
{
    Q_UNUSED(ConnID);
    Q_UNUSED(Defs);
    TOracleScriptExecutor &executor = Executor();
    // Without a type the command only reports: VAR alone lists every declared variable, and VAR X
    // describes just X. Only a name with a type goes on to declare something.
    if (FTypeText.isEmpty()) {
        const QStringList names = FVariableName.isEmpty() ? executor.VariableNames() : QStringList{FVariableName};
        for (const QString &name : names) {
            if (!executor.FindVariable(name)) {
                throw EScriptError(QStringLiteral("SP2-0552: Bind variable \"%1\" not declared.").arg(name));
            }
            OutProc(QStringLiteral("variable   %1").arg(name), sotFeedback);
            OutProc(QStringLiteral("datatype   %1").arg(executor.VariableTypeText(name)), sotFeedback);
        }
        return;
    }
    const TParamType type = SlcVariableType(FTypeText);
    if (type == ptUndefined) {
        throw EScriptError(QStringLiteral("Usage: VAR[IABLE] [ <variable> [ NUMBER | CHAR | CHAR (n [CHAR|BYTE]) | "
                                          "VARCHAR2 (n [CHAR|BYTE]) | NCHAR | NCHAR (n) | NVARCHAR2 (n) | CLOB | "
                                          "NCLOB | REFCURSOR | BINARY_FLOAT | BINARY_DOUBLE ] ]"));
    }
    // The type text goes along with the registry type, which by itself does not hold the declared
    // length.
    executor.DeclareVariable(FVariableName, type, FTypeText);
}

bool TElementPrint::IsStart(const QString &Word)
{
    return IsOneOf(Word, {"PRI", "PRIN", "PRINT"});
}

bool TElementPrint::AddWord(const QString &Word, QString &Rest)
{
    Q_UNUSED(Rest);
    AddText(Word);
    if (IsBlank(Word) || Word == QLatin1String(";") || Word == QLatin1String(",")) {
        return true;
    }
    QString name = Word;
    // The colon of a bind variable is optional, so "PRINT :a, b" collects A and B.
    if (name.startsWith(u':')) {
        name.remove(0, 1);
    }
    if (!IsValidIdentifier(name)) {
        throw EScriptError(QStringLiteral("Invalid syntax in PRINT statement"));
    }
    FNames << name.toUpper();
    return true;
}

void TElementPrint::Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs)
{
    Q_UNUSED(ConnID);
    Q_UNUSED(Defs);
    TOracleScriptExecutor &executor = Executor();
    const QStringList names = FNames.isEmpty() ? executor.VariableNames() : FNames;
    for (const QString &name : names) {
        const TParameter *v = executor.FindVariable(name);
        // Names are checked one at a time as they are printed, so variables listed before an
        // undeclared one have already been written when the error is raised.
        if (!v) {
            throw EScriptError(QStringLiteral("SP2-0552: Bind variable \"%1\" not declared.").arg(name));
        }
        OutProc(QString(), sotData);
        if (v->Datatype == ptRefCursor) {
            const TParameterDataset *rows = v->Dataset();
            // A cursor variable can be declared and still have no rows attached, for instance
            // before a block has opened it. An attached dataset without rows prints just its
            // column names.
            if (!rows) {
                throw EScriptError(QStringLiteral("SP2-0625: Error printing variable \"%1\"").arg(name));
            }
            OutProc(rows->FieldNames.join(u' '), sotData);
            for (const QVariantList &row : rows->Rows) {
                QStringList values;
                for (const QVariant &value : row) {
                    values << SlcVariableText(value);
                }
                OutProc(values.join(u' '), sotData);
            }
            continue;
        }
        const QString value = SlcVariableText(v->Value);
        OutProc(name, sotData);
        // The underline is as long as the longer of name and value, with the value counted up to
        // 80 characters. TOTAL with the value 1234567 gets seven dashes. The value itself is
        // written in full.
        OutProc(QString(std::max<qsizetype>(name.size(), std::min<qsizetype>(value.size(), 80)), u'-'), sotData);
        OutProc(value, sotData);
    }
    OutProc(QString(), sotData);
}

// ---------------------------------------------------------------------------------------------
// WHENEVER

bool TElementWhenever::IsStart(const QString &Word)
{
    return Word.compare(QLatin1String("WHENEVER"), Qt::CaseInsensitive) == 0;
}

bool TElementWhenever::AddWord(const QString &Word, QString &Rest)
{
    Q_UNUSED(Rest);
    if (Word.trimmed().isEmpty()) {
        AddText(Word);
        return true;
    }
    // The first word must be SQLERROR; any other is refused and not stored. FAction then stays
    // empty, and Execute leaves the error action unchanged.
    if (!FHasSQLError) {
        if (Word.compare(QLatin1String("SQLERROR"), Qt::CaseInsensitive) != 0) {
            return false;
        }
        FHasSQLError = true;
    } else {
        // Blanks are not added to the action, so "EXIT SQL.SQLCODE" is gathered as
        // "EXITSQL.SQLCODE".
        FAction += Word;
    }
    AddText(Word);
    return true;
}

void TElementWhenever::Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs)
{
    Q_UNUSED(ConnID);
    Q_UNUSED(OutProc);
    Q_UNUSED(Defs);
    const QString action = FAction.trimmed();
    // Because the words run together, the keyword is recognised by its first letters and not as a
    // separate word. What follows EXIT or CONTINUE does not affect the choice, and with any other
    // action the current setting stays.
    if (action.left(4).compare(QLatin1String("EXIT"), Qt::CaseInsensitive) == 0) {
        Executor().SetSqlErrorAction(seaExit);
    } else if (action.left(8).compare(QLatin1String("CONTINUE"), Qt::CaseInsensitive) == 0) {
        Executor().SetSqlErrorAction(seaContinue);
    }
}
