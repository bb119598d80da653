#include "language/ScriptStatements.h"

#include "core/TextUtils.h"
#include "oracle/DDQuerySingle.h"
#include "oracle/OracleManager.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <memory>

namespace ScriptWords
{

bool IsValidIdentifier(const QString &Word)
{
    if (Word.isEmpty() || !(Word[0].isLetter() || Word[0] == u'_')) {
        return false;
    }
    for (QChar c : Word) {
        if (!(c.isLetterOrNumber() || c == u'_')) {
            return false;
        }
    }
    return true;
}

bool IsBlank(const QString &Word)
{
    return Word == QLatin1String(" ") || Word == QLatin1String("\t");
}

bool EndsWithLineBreak(const QString &Text, bool AllowBlanks)
{
    int i = int(Text.size()) - 1;
    if (AllowBlanks) {
        while (i >= 0 && (Text[i] == u' ' || Text[i] == u'\t')) {
            --i;
        }
    }
    return i >= 0 && (Text[i] == u'\r' || Text[i] == u'\n');
}

bool IsOneOf(const QString &Word, std::initializer_list<const char *> Words)
{
    for (const char *w : Words) {
        if (Word.compare(QLatin1String(w), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace ScriptWords

using namespace ScriptWords;

namespace
{

TOracleManager &SstManager()
{
    TOracleManager *manager = TOracleManager::Instance();
    if (!manager) {
        throw EScriptError(QStringLiteral("There is no Oracle connection to run the script on."));
    }
    return *manager;
}

// SQL*Plus ends a SQL statement at a ";" that ends a line even where the line ends in a "--"
// comment: the statement is the text before the ";". Word is a comment that does so.
bool SstCommentEndsStatement(const QString &Word)
{
    return Word.startsWith(QLatin1String("--")) && Word.trimmed().endsWith(u';');
}

// The comment without its ";", as the statement keeps it.
QString SstCommentBeforeEnd(const QString &Word)
{
    return Word.trimmed().chopped(1);
}

// The statement as it is sent: line breaks as single line feeds.
QString SstSQLText(const QString &Statement)
{
    QString text = Statement;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

// Characters a column takes in the listing of a query.
int SstDisplayWidth(const TOraField &Field)
{
    switch (Field.DataType()) {
    case ftString:
    case ftWideString:
        return Field.Size() > 0 ? Field.Size() : 20;
    case ftVarBytes:
        return Field.Size() > 0 ? Field.Size() * 2 : 20;
    case ftInteger:
        return 11;
    case ftLargeint:
        return 15;
    case ftFloat:
        return 10;
    case ftBoolean:
        return 5;
    case ftDateTime:
        return 19;
    case ftBlob:
    case ftMemo:
    case ftWideMemo:
    case ftOraBlob:
    case ftOraClob:
    case ftOraXML:
        return 10;
    default:
        return 20;
    }
}

QString SstPad(const QString &S, int Width)
{
    return RPad(S, Width, u' ');
}

// A word that goes on a literal or a quoted name from the line before.
bool SstIsContinuation(const QString &Word)
{
    return Word.startsWith(u'\n');
}

// A word the reader made of a literal ('...', q'[...]', nq'{...}') or a quoted name, or of the
// next line of one.
bool SstIsQuotedWord(const QString &Word)
{
    if (Word.isEmpty()) {
        return false;
    }
    if (Word[0] == u'\'' || Word[0] == u'"' || SstIsContinuation(Word)) {
        return true;
    }
    const int quote = int(Word.indexOf(u'\''));
    return (quote == 1 && Word.startsWith(u'q', Qt::CaseInsensitive)) ||
           (quote == 2 && Word.startsWith(QLatin1String("nq"), Qt::CaseInsensitive));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Query

bool TElementSelect::IsStart(const QString &Word)
{
    return IsOneOf(Word, {"SELECT", "WITH"});
}

bool TElementSelect::AddWord(const QString &Word, QString &Rest)
{
    Q_UNUSED(Rest);
    if (Word == QLatin1String(";")) {
        return false;
    }
    if (Word == QLatin1String("/") && EndsWithLineBreak(FStatement, false)) {
        return false;
    }
    if (SstCommentEndsStatement(Word)) {
        AddText(SstCommentBeforeEnd(Word));
        return false;
    }
    AddText(Word);
    return true;
}

void TElementSelect::Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs)
{
    Q_UNUSED(Defs);
    TOracleScriptExecutor &executor = Executor();
    std::unique_ptr<TBrenvoDataset> ds(SstManager().OpenQuery(
        ConnID, nullptr, SstSQLText(FStatement), executor.CancelAction(), false));
    QList<int> widths;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        widths << SstDisplayWidth(ds->Fields(i));
    }
    if (executor.GetParameterWord(QStringLiteral("HEADING"))
            .compare(QLatin1String("OFF"), Qt::CaseInsensitive) != 0) {
        QString heading;
        QString underline;
        for (int i = 0; i < ds->FieldCount(); ++i) {
            heading += SstPad(ds->Fields(i).FieldName(), widths[i]) + u' ';
            underline += QString(widths[i], u'-') + u' ';
        }
        OutProc(QString(), sotData);
        OutProc(heading, sotData);
        OutProc(underline, sotData);
    }
    qint64 rows = 0;
    while (!ds->Eof() && !executor.Cancelled()) {
        QString line;
        for (int i = 0; i < ds->FieldCount(); ++i) {
            line += SstPad(ds->Fields(i).AsString(), widths[i]) + u' ';
        }
        OutProc(line, sotData);
        ++rows;
        ds->Next();
    }
    OutProc(QString(), sotData);
    if (executor.GetParameterWord(QStringLiteral("FEEDBACK"))
            .compare(QLatin1String("OFF"), Qt::CaseInsensitive) != 0) {
        OutProc(QString::number(rows) + QStringLiteral(" rows selected."), sotFeedback);
        OutProc(QString(), sotFeedback);
    }
}

// ---------------------------------------------------------------------------------------------
// Script call

bool TElementCallScript::IsStart(const QString &Word)
{
    return Word == QLatin1String("@");
}

bool TElementCallScript::AddWord(const QString &Word, QString &Rest)
{
    Q_UNUSED(Rest);
    AddText(Word);
    return true;
}

QString TElementCallScript::ResolvedFileName() const
{
    QString name = FStatement.mid(1);
    QString folder;
    if (name.startsWith(u'@')) {
        name = name.mid(1);
        if (!FScriptFileName.isEmpty()) {
            folder = QFileInfo(FScriptFileName).absolutePath();
        }
    }
    name = name.trimmed();
    if (name.isEmpty()) {
        return QString();
    }
    QString path = Executor().ResolvePath(name, folder);
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".sql");
    }
    return path;
}

void TElementCallScript::Execute(TConnID ConnID, const TScriptOutputProc &OutProc,
                                 QStringList &Defs)
{
    Q_UNUSED(OutProc);
    Q_UNUSED(Defs);
    const QString path = ResolvedFileName();
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        throw EScriptError(QStringLiteral("unable to open file \"%1\"")
                               .arg(path.isEmpty() ? FStatement.trimmed() : path));
    }
    QStringList lines;
    SplitLines(ReadScriptFileText(file.readAll()), lines);
    file.close();
    Executor().Execute(ConnID, lines, TScriptOutputProc(), path, TDefineValueProc());
}

// ---------------------------------------------------------------------------------------------
// COMMENT

bool TElementComment::IsStart(const QString &Word)
{
    return Word.compare(QLatin1String("COMMENT"), Qt::CaseInsensitive) == 0;
}

bool TElementComment::AddWord(const QString &Word, QString &Rest)
{
    Q_UNUSED(Rest);
    // The reader hands over a literal (q'[...]' too) or a quoted name as words of its own, a
    // literal or name over several lines as one word per line: their text never ends the
    // statement.
    if (SstIsQuotedWord(Word)) {
        AddText(Word);
        return true;
    }
    int cut = -1;
    for (int i = 0; i < Word.size() && cut < 0; ++i) {
        if (Word[i] == u';' || Word[i] == u'/') {
            cut = i;
        }
    }
    AddText(cut < 0 ? Word : Word.left(cut));
    return cut < 0;
}

void TElementComment::Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs)
{
    Q_UNUSED(Defs);
    SstManager().ExecQuery(ConnID, nullptr, SstSQLText(FStatement), true,
                           Executor().CancelAction());
    OutProc(QString(), sotFeedback);
    OutProc(QStringLiteral("Comment created."), sotFeedback);
    OutProc(QString(), sotFeedback);
}

// ---------------------------------------------------------------------------------------------
// COMMIT and ROLLBACK

bool TElementTransactionEnd::AddWord(const QString &Word, QString &Rest)
{
    Q_UNUSED(Rest);
    if (!FAsWritten) {
        if (IsBlank(Word)) {
            return true;
        }
        // ";", "/" or a comment after the word alone: the plain form.
        if (Word == QLatin1String(";") || Word == QLatin1String("/") ||
            Word.startsWith(QLatin1String("--")) || Word == QLatin1String("/*")) {
            return false;
        }
        // WORK, TO [SAVEPOINT] name, FORCE 'id', COMMENT 'text': only the server knows them all,
        // and rolling back the whole transaction in place of a savepoint would lose work.
        FAsWritten = true;
        AddText(QStringLiteral(" "));
        AddText(Word);
        return true;
    }
    if (Word == QLatin1String(";") ||
        (Word == QLatin1String("/") && EndsWithLineBreak(FStatement, true))) {
        return false;
    }
    AddText(Word);
    return true;
}

std::optional<TScriptOutputType> TElementTransactionEnd::EchoType() const
{
    if (FAsWritten) {
        return sotSQL;
    }
    return std::nullopt;
}

void TElementTransactionEnd::Run(TConnID ConnID, const TScriptOutputProc &OutProc,
                                 const std::function<void()> &Plain, const QString &Feedback)
{
    if (FAsWritten) {
        SstManager().ExecQuery(ConnID, nullptr, SstSQLText(FStatement.trimmed()), false,
                               Executor().CancelAction());
    } else {
        Plain();
    }
    OutProc(Feedback, sotFeedback);
    OutProc(QString(), sotFeedback);
}

bool TElementCommit::IsStart(const QString &Word)
{
    return Word.compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0;
}

void TElementCommit::Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs)
{
    Q_UNUSED(Defs);
    Run(ConnID, OutProc, [ConnID] { SstManager().CommitTransaction(ConnID); },
        QStringLiteral("Commit complete."));
}

bool TElementRollback::IsStart(const QString &Word)
{
    return Word.compare(QLatin1String("ROLLBACK"), Qt::CaseInsensitive) == 0;
}

void TElementRollback::Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs)
{
    Q_UNUSED(Defs);
    Run(ConnID, OutProc, [ConnID] { SstManager().RollbackTransaction(ConnID); },
        QStringLiteral("Rollback complete."));
}

// ---------------------------------------------------------------------------------------------
// Other SQL statements

bool TElementStatement::IsStart(const QString &Word)
{
    return IsOneOf(Word, {"ADMINISTER", "ASSOCIATE", "AUDIT", "DISASSOCIATE", "EXPLAIN",
                          "FLASHBACK", "LOCK", "NOAUDIT", "SAVEPOINT"});
}

bool TElementStatement::AddWord(const QString &Word, QString &Rest)
{
    Q_UNUSED(Rest);
    if (Word == QLatin1String("(")) {
        ++FLevelParen;
    } else if (Word == QLatin1String(")")) {
        --FLevelParen;
    } else if (Word == QLatin1String(";")) {
        return false;
    } else if (Word == QLatin1String("/") && FLevelParen < 1 &&
               EndsWithLineBreak(FStatement, true)) {
        return false;
    } else if (SstCommentEndsStatement(Word)) {
        AddText(SstCommentBeforeEnd(Word));
        return false;
    }
    AddText(Word);
    return true;
}

void TElementStatement::Execute(TConnID ConnID, const TScriptOutputProc &OutProc,
                                QStringList &Defs)
{
    Q_UNUSED(Defs);
    TOracleManager &manager = SstManager();
    manager.ExecQuery(ConnID, nullptr, SstSQLText(FStatement.trimmed()), false,
                      Executor().CancelAction());
    const TBrenvoSession *session = manager.FindSession(ConnID);
    OutProc((session ? session->LastFunctionFeedback() : QStringLiteral("Done")) + u'.',
            sotFeedback);
    OutProc(QString(), sotFeedback);
}

// ---------------------------------------------------------------------------------------------
// CONNECT

bool TElementConnect::IsStart(const QString &Word)
{
    return IsOneOf(Word, {"CONN", "CONNE", "CONNEC", "CONNECT"});
}

bool TElementConnect::AddWord(const QString &Word, QString &Rest)
{
    Q_UNUSED(Rest);
    AddText(Word);
    if (IsBlank(Word)) {
        return true;
    }
    if (FTerminated) {
        throw EScriptError(QStringLiteral("Syntax error"));
    }
    if (FUser.isEmpty()) {
        if (!IsValidIdentifier(Word)) {
            throw EScriptError(QStringLiteral("User name expected!"));
        }
        FUser = Word.toUpper();
    } else if (Word == QLatin1String("/") && !FAt) {
        // After "@" a slash is part of the server: a database file's path.
        if (!FPassword.isEmpty() || !FServer.isEmpty() || FSlash) {
            throw EScriptError(QStringLiteral("Unexpected character"));
        }
        FSlash = true;
    } else if (FSlash && FPassword.isEmpty() && !FAt) {
        if (!IsValidIdentifier(Word)) {
            throw EScriptError(QStringLiteral("User password expected!"));
        }
        // The server compares passwords with their letter case.
        FPassword = Word;
    } else if (Word == QLatin1String("@")) {
        if (!FServer.isEmpty() || FAt) {
            throw EScriptError(QStringLiteral("Unexpected character"));
        }
        FAt = true;
    } else if (Word == QLatin1String(";")) {
        // A trailing semicolon ends the command.
        FTerminated = true;
    } else {
        if (!FAt) {
            throw EScriptError(QStringLiteral("Syntax error"));
        }
        // As written: the server may be a database file whose path has letter case.
        FServer += Word;
    }
    return true;
}

void TElementConnect::Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs)
{
    Q_UNUSED(Defs);
    TOracleManager &manager = SstManager();
    // Without "@server" the script stays on the database it runs on.
    QString server = FServer;
    if (server.isEmpty()) {
        server = manager.GetDatabase(ConnID);
    }
    OutProc(QStringLiteral("Connect(%1, %2)").arg(FUser, server), sotNonSQL);
    if (FUser.isEmpty()) {
        throw EScriptError(QStringLiteral("Invalid connect option!"));
    }
    manager.ReConnect(ConnID, FUser, FPassword, server);
    // The user may have cancelled the question about an open transaction.
    TBrenvoSession *session = manager.FindSession(ConnID);
    if (!session || !session->Connected() ||
        session->Username().compare(FUser, Qt::CaseInsensitive) != 0) {
        throw EScriptError(QStringLiteral("Not connected as %1.").arg(FUser));
    }
    OutProc(QStringLiteral("Connected."), sotFeedback);
}

// ---------------------------------------------------------------------------------------------
// DDL

bool TElementDDL::IsStart(const QString &Word)
{
    return IsOneOf(Word,
                   {"ALTER", "CREATE", "DROP", "ANALYZE", "GRANT", "RENAME", "REVOKE", "TRUNCATE"});
}

void TElementDDL::AddText(const QString &Text)
{
    FStatement += Text;
    if (Text.compare(QLatin1String("CREATE"), Qt::CaseInsensitive) == 0) {
        ++FLevel;
    }
}

bool TElementDDL::FirstOnLine() const
{
    return EndsWithLineBreak(FStatement, true);
}

void TElementDDL::TakeNameWord(const QString &Word)
{
    switch (FNameState) {
    case 0:
    case 3:
        if (Word.size() >= 2 && Word.startsWith(u'"') && Word.endsWith(u'"')) {
            // A quoted name closed on its line comes as one word.
            FObjectName = Word.mid(1, Word.size() - 2);
            FNameState = 2;
        } else if (Word.startsWith(u'"')) {
            // One that goes on over the line break comes as a word per line, the next ones
            // starting with their line break.
            FNamePart = Word.mid(1);
            FNameState = 1;
        } else if (!Word.isEmpty() && (Word[0].isLetter() || Word[0] == u'_')) {
            FObjectName = Word.toUpper();
            FNameState = 2;
        } else {
            FNameState = 4;
        }
        break;
    case 1:
        if (Word.endsWith(u'"')) {
            FObjectName = FNamePart + Word.chopped(1);
            FNameState = 2;
        } else {
            FNamePart += Word;
        }
        break;
    case 2:
        if (Word == QLatin1String(".")) {
            FObjectOwner = FObjectName;
            FObjectName.clear();
            FNameState = 3;
        } else {
            FNameState = 4;
        }
        break;
    default:
        break;
    }
}

bool TElementDDL::AddWord(const QString &Word, QString &Rest)
{
    // The next line of a literal or quoted name comes with its line break first: its text is
    // never a comment mark or a terminator.
    const QString trimmed = SstIsContinuation(Word) ? Word : Word.trimmed();
    const bool lineComment = Word.startsWith(QLatin1String("--"));
    if (!FInMultiLineComment && lineComment) {
        FInSingleLineComment = true;
    } else if (FInMultiLineComment) {
        if (trimmed == QLatin1String("*/")) {
            FInMultiLineComment = false;
        }
    } else if (!FInSingleLineComment && trimmed == QLatin1String("/*")) {
        FInMultiLineComment = true;
    } else if (!FInSingleLineComment) {
        // A view: copying the statement for every word made long units quadratic.
        if (QStringView(FStatement).trimmed().compare(QLatin1String("CREATE"),
                                                      Qt::CaseInsensitive) == 0) {
            FIsCreate = true;
            FKeepSemiColumns = false;
            FObjectName.clear();
            FObjectOwner.clear();
        }
        if (FNameState == 1) {
            TakeNameWord(Word);
        } else if (FNameState < 4 && !IsBlank(Word)) {
            if (FNameState == 0 && IsOneOf(Word, {"BODY", "VIEW"})) {
                FObjectType += Word.toUpper() + u' ';
            } else if (FNameState == 0 && FObjectType.isEmpty()) {
                // Modifiers before the object kind are not the kind.
                if (!IsOneOf(Word, {"OR", "REPLACE", "FORCE", "NO", "EDITIONABLE", "NONEDITIONABLE",
                                    "EDITIONING", "UNIQUE", "BITMAP", "GLOBAL", "PRIVATE",
                                    "TEMPORARY", "PUBLIC", "AND", "COMPILE", "RESOLVE", "NOFORCE"})) {
                    FObjectType = Word.toUpper() + u' ';
                }
            } else if (!FObjectType.isEmpty()) {
                TakeNameWord(Word);
            }
        }
        if (Word == QLatin1String("(")) {
            ++FLevelParenthesis;
        } else if (Word == QLatin1String(")")) {
            --FLevelParenthesis;
        } else if (Word.compare(QLatin1String("BEGIN"), Qt::CaseInsensitive) == 0) {
            if (!(FIsCreate && FLevel <= 0)) {
                ++FLevel;
            }
        } else if (IsOneOf(Word, {"LOOP", "CASE", "IF"})) {
            ++FLevel;
        } else if (Word.compare(QLatin1String("END"), Qt::CaseInsensitive) == 0) {
            --FLevel;
            Rest = QStringLiteral(";");
        }
        if (FIsCreate && FNameState == 0 &&
            IsOneOf(Word, {"PROCEDURE", "FUNCTION", "PACKAGE", "BODY", "TRIGGER", "TYPE", "JAVA"})) {
            FKeepSemiColumns = true;
        }
        if (Word == QLatin1String(";")) {
            FStatement = std::move(FStatement).trimmed();
        }
        if (Word == QLatin1String("/")) {
            if (FKeepSemiColumns) {
                // Stored code ends at a "/" alone on its line, never at a division.
                if (FirstOnLine()) {
                    return false;
                }
            } else if (QStringView(FStatement).trimmed().endsWith(u';')) {
                FStatement = std::move(FStatement).trimmed();
                FStatement.chop(1);
                FTerminatorRemoved = true;
                return false;
            }
        }
    }
    if (lineComment && !FInMultiLineComment && !FKeepSemiColumns && SstCommentEndsStatement(Word)) {
        AddText(SstCommentBeforeEnd(Word));
        FStatement = std::move(FStatement).trimmed();
        FTerminatorRemoved = true;
        return false;
    }
    const bool inComment = FInSingleLineComment || FInMultiLineComment;
    const bool isSemi = Word == QLatin1String(";");
    const bool isSlash = Word == QLatin1String("/");
    if ((!isSemi && !isSlash) || (isSemi && FKeepSemiColumns) || (isSlash && !FirstOnLine()) ||
        FLevelParenthesis > 0 || inComment || (FKeepSemiColumns && FLevel > 0)) {
        AddText(Word);
        return true;
    }
    FTerminatorRemoved = true;
    if (!FKeepSemiColumns) {
        FStatement = FStatement.trimmed();
        if (FStatement.endsWith(u';')) {
            FStatement.chop(1);
        }
    }
    return false;
}

void TElementDDL::CompileCheck(TConnID ConnID, const TScriptOutputProc &OutProc,
                               const QString &Owner, const QStringList &Types, bool Altered)
{
    TOracleManager &manager = SstManager();
    // Both are spelt as the dictionary spells them already.
    const QString owner = Owner.trimmed();
    const QString name = FObjectName.trimmed();
    for (const QString &type : Types) {
        TSQLLines sql;
        OracleQueryFactory().BuildQuery(ConnID, owner, name, TDDQueryObjectErrors::Class(), sql,
                                        type);
        bool hasErrors = false;
        {
            std::unique_ptr<TBrenvoDataset> ds(manager.OpenQuery(ConnID, nullptr, sql));
            hasErrors = !ds->Eof();
        }
        if (hasErrors) {
            Executor().SetLastObject(name, type, owner);
            OutProc(CapitalizeFirst(type) + u' ' + name + QStringLiteral(" has errors."),
                    sotFeedback);
        }
        sql.Clear();
        OracleQueryFactory().BuildQuery(ConnID, owner, name, TDDQueryObjectStatus::Class(), sql,
                                        type);
        std::unique_ptr<TBrenvoDataset> ds(manager.OpenQuery(ConnID, nullptr, sql));
        if (ds->Eof()) {
            if (!Altered) {
                Executor().SetLastObject(name, type, owner);
                OutProc(CapitalizeFirst(type) + u' ' + name + QStringLiteral(" not created."),
                        sotFeedback);
            }
        } else if (!hasErrors &&
                   ds->FieldByName(QStringLiteral("STATUS"))
                           .AsString()
                           .compare(QLatin1String("VALID"), Qt::CaseInsensitive) != 0) {
            Executor().SetLastObject(name, type, owner);
            OutProc(CapitalizeFirst(type) + u' ' + name + QStringLiteral(" is invalid."),
                    sotFeedback);
        }
    }
}

void TElementDDL::Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs)
{
    Q_UNUSED(Defs);
    TOracleManager &manager = SstManager();
    QString statement = FStatement;
    if (!FKeepSemiColumns) {
        statement = statement.trimmed();
        if (statement.endsWith(u';')) {
            statement.chop(1);
            FTerminatorRemoved = true;
        }
        if (!FTerminatorRemoved) {
            throw EScriptError(
                QStringLiteral("Missing statement terminator, character ; or / is expected!"));
        }
    } else {
        statement = statement.trimmed();
    }
    QString owner = FObjectOwner;
    if (owner.isEmpty()) {
        owner = manager.GetCurrentSchema(ConnID);
    }
    const QString type = FObjectType.trimmed();
    try {
        manager.ExecQuery(ConnID, nullptr, SstSQLText(statement), false, Executor().CancelAction());
    } catch (const EBrenvoOracleError &e) {
        if (e.ErrorCode() != 24344) {
            throw;
        }
        Executor().SetLastObject(FObjectName, type, owner);
    }
    const QString head = statement.left(9).toUpper();
    const QString typeText = FObjectType;
    const QStringList compiled{QStringLiteral("FUNCTION"),     QStringLiteral("PACKAGE"),
                               QStringLiteral("PACKAGE BODY"), QStringLiteral("PROCEDURE"),
                               QStringLiteral("TYPE"),         QStringLiteral("TYPE BODY"),
                               QStringLiteral("TRIGGER"),      QStringLiteral("VIEW")};
    if (head.startsWith(QLatin1String("ALTER "))) {
        OutProc(CapitalizeFirst(typeText + QStringLiteral("altered.")), sotFeedback);
        // ALTER ... COMPILE reports errors the way CREATE does, so SHOW ERRORS lists them.
        const QStringList words = statement.toUpper().split(
            QRegularExpression(QStringLiteral("[\\s;]+")), Qt::SkipEmptyParts);
        const int at = int(words.indexOf(QStringLiteral("COMPILE")));
        if (at > 0 && compiled.contains(type)) {
            QString part = words.value(at + 1);
            if (part == QLatin1String("DEBUG")) {
                part = words.value(at + 2);
            }
            QStringList types{type};
            if (type == QLatin1String("PACKAGE") || type == QLatin1String("TYPE")) {
                if (part == QLatin1String("BODY")) {
                    types = QStringList{type + QStringLiteral(" BODY")};
                } else if (part != QLatin1String("SPECIFICATION")) {
                    types << type + QStringLiteral(" BODY");
                }
            }
            // SHOW ERRORS now speaks of this unit, clean or not.
            Executor().SetLastObject(FObjectName, types.last(), owner);
            CompileCheck(ConnID, OutProc, owner, types, true);
        }
    } else if (head.startsWith(QLatin1String("CREATE "))) {
        OutProc(CapitalizeFirst(typeText + QStringLiteral("created.")), sotFeedback);
        if (compiled.contains(type)) {
            // SHOW ERRORS now speaks of this unit, clean or not.
            Executor().SetLastObject(FObjectName, type, owner);
            CompileCheck(ConnID, OutProc, owner, QStringList{type}, false);
        }
    } else if (head.startsWith(QLatin1String("DROP "))) {
        OutProc(CapitalizeFirst(typeText + QStringLiteral("dropped.")), sotFeedback);
    } else if (head.startsWith(QLatin1String("ANALYZE "))) {
        OutProc(CapitalizeFirst(typeText + QStringLiteral("analyzed.")), sotFeedback);
    } else if (head.startsWith(QLatin1String("GRANT "))) {
        OutProc(QStringLiteral("Granted."), sotFeedback);
    } else if (head.startsWith(QLatin1String("REVOKE "))) {
        OutProc(QStringLiteral("Revoked."), sotFeedback);
    } else if (head.startsWith(QLatin1String("TRUNCATE "))) {
        OutProc(QStringLiteral("Truncated."), sotFeedback);
    }
    OutProc(QString(), sotFeedback);
}

// ---------------------------------------------------------------------------------------------
// DML

bool TElementDML::IsStart(const QString &Word)
{
    return IsOneOf(Word, {"INSERT", "UPDATE", "MERGE", "DELETE", "PURGE", "CALL"});
}

bool TElementDML::AddWord(const QString &Word, QString &Rest)
{
    Q_UNUSED(Rest);
    if (Word == QLatin1String("(")) {
        ++FLevelParen;
    } else if (Word == QLatin1String(")")) {
        --FLevelParen;
    } else if (Word == QLatin1String(";")) {
        return false;
    } else if (Word == QLatin1String("/") && FLevelParen < 1 &&
               EndsWithLineBreak(FStatement, false)) {
        return false;
    } else if (SstCommentEndsStatement(Word)) {
        AddText(SstCommentBeforeEnd(Word));
        return false;
    }
    AddText(Word);
    return true;
}

void TElementDML::Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs)
{
    Q_UNUSED(Defs);
    SstManager().ExecQuery(ConnID, nullptr, SstSQLText(FStatement), true,
                           Executor().CancelAction());
    ReportBatchRun(ConnID, OutProc);
}

QString TElementDML::BatchSQL() const
{
    const QString text = SstSQLText(FStatement);
    // Bind variables take their values from the variable list and give them back after the
    // statement: such a statement runs on its own.
    const std::optional<TBindVariableList> names = TOracleManager::FindParameters(text);
    if (!names || !names->isEmpty()) {
        return QString();
    }
    return text;
}

void TElementDML::ReportBatchRun(TConnID ConnID, const TScriptOutputProc &OutProc)
{
    const TBrenvoSession *session = SstManager().FindSession(ConnID);
    OutProc((session ? session->LastFunctionFeedback() : QStringLiteral("Done")) + u'.',
            sotFeedback);
    OutProc(QString(), sotFeedback);
}

// ---------------------------------------------------------------------------------------------
// EXECUTE

bool TElementExecute::IsStart(const QString &Word)
{
    return IsOneOf(Word, {"EXEC", "EXECUTE"});
}

bool TElementExecute::AddWord(const QString &Word, QString &Rest)
{
    Q_UNUSED(Rest);
    AddText(Word);
    return true;
}

void TElementExecute::Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs)
{
    Q_UNUSED(Defs);
    int start = 0;
    while (start < FStatement.size() && (FStatement[start].isLetter())) {
        ++start;
    }
    QString text = FStatement.mid(start).trimmed();
    if (text.isEmpty()) {
        throw EScriptError(QStringLiteral("Argument expected for EXECUTE statement"));
    }
    if (!text.endsWith(u';')) {
        text += u';';
    }
    SstManager().ExecQuery(ConnID, nullptr,
                           QStringLiteral("begin ") + text + QStringLiteral(" end;"), true,
                           Executor().CancelAction());
    OutProc(QStringLiteral("PL/SQL procedure successfully completed."), sotFeedback);
}

// ---------------------------------------------------------------------------------------------
// PL/SQL block

bool TElementPLSQL::IsStart(const QString &Word)
{
    return IsOneOf(Word, {"BEGIN", "DECLARE"});
}

bool TElementPLSQL::AddWord(const QString &Word, QString &Rest)
{
    if (!FInMultiLineComment && Word.startsWith(QLatin1String("--"))) {
        FInSingleLineComment = true;
    } else if (!FInSingleLineComment && Word == QLatin1String("/*")) {
        FInMultiLineComment = true;
    } else if (FInMultiLineComment) {
        if (Word == QLatin1String("*/")) {
            FInMultiLineComment = false;
        }
    } else if (!FInSingleLineComment) {
        if (FLevel == 0 &&
            QStringView(FStatement).trimmed().compare(QLatin1String("BEGIN"),
                                                      Qt::CaseInsensitive) == 0) {
            FLevel = 1;
        }
        if (IsOneOf(Word, {"BEGIN", "LOOP", "IF"})) {
            ++FLevel;
        } else if (Word.compare(QLatin1String("END"), Qt::CaseInsensitive) == 0) {
            --FLevel;
            Rest = QStringLiteral(";");
        } else if (Word == QLatin1String("/") && EndsWithLineBreak(FStatement, true)) {
            // Only a "/" alone on its line ends the block: "x := 10/2;" stays inside.
            return false;
        }
    }
    AddText(Word);
    return true;
}

void TElementPLSQL::Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs)
{
    Q_UNUSED(Defs);
    // A failing block is an error of the run like any other statement's.
    SstManager().ExecQuery(ConnID, nullptr, SstSQLText(FStatement.trimmed()), true,
                           Executor().CancelAction());
    OutProc(QString(), sotFeedback);
    OutProc(QStringLiteral("PL/SQL procedure successfully completed."), sotFeedback);
    OutProc(QString(), sotFeedback);
}
