#pragma once

#include "language/ScriptExecutor.h"

// The script elements that send something to the database or call another script.

// SELECT and WITH queries; the rows are written as text.
class TElementSelect : public TScriptSQLElement
{
public:
    static bool IsStart(const QString &Word);
    SCRIPT_ELEMENT_CLASS(TElementSelect)
    bool AddWord(const QString &Word, QString &Rest) override;
    void Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs) override;
};

// "@file" and "@@file": runs another script file in the same run.
class TElementCallScript : public TOracleScriptElement
{
public:
    static bool IsStart(const QString &Word);
    SCRIPT_ELEMENT_CLASS(TElementCallScript)
    bool AddWord(const QString &Word, QString &Rest) override;
    bool IsMultiLine() const override { return false; }
    bool UsesDatabase() const override { return false; }
    void Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs) override;
    // The file the element runs: "@@" names relative to the calling script's folder, "@" names
    // relative to the executor's base folder, ".sql" added when the name has no extension.
    QString ResolvedFileName() const;
};

// COMMENT ON TABLE / COLUMN.
class TElementComment : public TOracleScriptElement
{
public:
    static bool IsStart(const QString &Word);
    SCRIPT_ELEMENT_CLASS(TElementComment)
    bool AddWord(const QString &Word, QString &Rest) override;
    bool UsesDatabase() const override { return false; }
    void Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs) override;
};

// COMMIT and ROLLBACK: alone they end the transaction through the Oracle manager; with more
// words (WORK, TO SAVEPOINT, FORCE, COMMENT) the statement goes to the server as written, up to
// ";" or a "/" line.
class TElementTransactionEnd : public TOracleScriptElement
{
public:
    bool AddWord(const QString &Word, QString &Rest) override;
    bool IsMultiLine() const override { return FAsWritten; }
    std::optional<TScriptOutputType> EchoType() const override;
    bool AsWritten() const { return FAsWritten; }

protected:
    // Runs the statement as written when it has more words, else calls Plain; then the feedback.
    void Run(TConnID ConnID, const TScriptOutputProc &OutProc, const std::function<void()> &Plain,
             const QString &Feedback);

private:
    bool FAsWritten = false;
};

class TElementCommit : public TElementTransactionEnd
{
public:
    static bool IsStart(const QString &Word);
    SCRIPT_ELEMENT_CLASS(TElementCommit)
    void Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs) override;
};

// CONNECT user[/password][@server].
class TElementConnect : public TOracleScriptElement
{
public:
    static bool IsStart(const QString &Word);
    SCRIPT_ELEMENT_CLASS(TElementConnect)
    bool AddWord(const QString &Word, QString &Rest) override;
    bool IsMultiLine() const override { return false; }
    void Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs) override;
    QString User() const { return FUser; }
    QString Password() const { return FPassword; }
    QString Server() const { return FServer; }

private:
    QString FUser;
    QString FPassword;
    QString FServer;
    bool FSlash = false;
    bool FAt = false;
    bool FTerminated = false;
};

// ALTER, CREATE, DROP, ANALYZE, GRANT, RENAME, REVOKE, TRUNCATE; stored PL/SQL units keep their
// semicolons up to a "/" line.
class TElementDDL : public TScriptNonSQLElement
{
public:
    static bool IsStart(const QString &Word);
    SCRIPT_ELEMENT_CLASS(TElementDDL)
    bool AddWord(const QString &Word, QString &Rest) override;
    void NewLine() override { FInSingleLineComment = false; }
    void AddText(const QString &Text) override;
    void Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs) override;
    void SetLevelParenthesis(int Value) { FLevelParenthesis = Value; }
    QString ObjectType() const { return FObjectType.trimmed(); }
    QString ObjectName() const { return FObjectName; }
    QString ObjectOwner() const { return FObjectOwner; }

private:
    void TakeNameWord(const QString &Word);
    bool FirstOnLine() const;
    void CompileCheck(TConnID ConnID, const TScriptOutputProc &OutProc, const QString &Owner,
                      const QStringList &Types, bool Altered);

    bool FKeepSemiColumns = false;
    bool FIsCreate = false;
    QString FObjectType;
    QString FObjectName;
    QString FObjectOwner;
    int FLevel = 0;
    int FLevelParenthesis = 0;
    bool FInSingleLineComment = false;
    bool FInMultiLineComment = false;
    bool FTerminatorRemoved = false;
    // Reading [owner.]name: 0 not begun, 1 inside a quoted part, 2 after a part, 3 after the
    // period, 4 done.
    int FNameState = 0;
    QString FNamePart;
};

// INSERT, UPDATE, MERGE, DELETE, PURGE, CALL.
class TElementDML : public TScriptSQLElement
{
public:
    static bool IsStart(const QString &Word);
    SCRIPT_ELEMENT_CLASS(TElementDML)
    bool AddWord(const QString &Word, QString &Rest) override;
    void Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs) override;
    // The statement, when it names no bind variable.
    QString BatchSQL() const override;
    void ReportBatchRun(TConnID ConnID, const TScriptOutputProc &OutProc) override;
    void SetLevelParen(int Value) { FLevelParen = Value; }

private:
    int FLevelParen = 0;
};

// EXEC[UTE] call: runs "begin <call>; end;".
class TElementExecute : public TOracleScriptElement
{
public:
    static bool IsStart(const QString &Word);
    SCRIPT_ELEMENT_CLASS(TElementExecute)
    bool AddWord(const QString &Word, QString &Rest) override;
    bool IsMultiLine() const override { return false; }
    void Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs) override;
};

// An anonymous PL/SQL block (BEGIN or DECLARE), ended by a "/" alone on its line.
class TElementPLSQL : public TScriptSQLElement
{
public:
    static bool IsStart(const QString &Word);
    SCRIPT_ELEMENT_CLASS(TElementPLSQL)
    bool AddWord(const QString &Word, QString &Rest) override;
    void NewLine() override { FInSingleLineComment = false; }
    void Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs) override;

private:
    int FLevel = 0;
    bool FInSingleLineComment = false;
    bool FInMultiLineComment = false;
};

class TElementRollback : public TElementTransactionEnd
{
public:
    static bool IsStart(const QString &Word);
    SCRIPT_ELEMENT_CLASS(TElementRollback)
    void Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs) override;
};

// The other SQL statements the server runs, sent as written: SAVEPOINT, LOCK TABLE, EXPLAIN
// PLAN, AUDIT, NOAUDIT, FLASHBACK, ASSOCIATE and DISASSOCIATE STATISTICS, ADMINISTER KEY
// MANAGEMENT. Ended by ";" or a "/" line.
class TElementStatement : public TScriptSQLElement
{
public:
    static bool IsStart(const QString &Word);
    SCRIPT_ELEMENT_CLASS(TElementStatement)
    bool AddWord(const QString &Word, QString &Rest) override;
    void Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs) override;

private:
    int FLevelParen = 0;
};

// Helpers the elements share.
namespace ScriptWords
{
// A letter or "_" followed by letters, digits and "_".
bool IsValidIdentifier(const QString &Word);
bool IsBlank(const QString &Word);
// The statement so far ends with a line break, blanks after it allowed when AllowBlanks.
bool EndsWithLineBreak(const QString &Text, bool AllowBlanks);
bool IsOneOf(const QString &Word, std::initializer_list<const char *> Words);
} // namespace ScriptWords
