#pragma once

#include "language/ScriptExecutor.h"

// The client-side commands of a script and its comments. None is echoed; SET ROLE, SET
// TRANSACTION and SET CONSTRAINTS are the exception, being statements for the server.

// DEFINE name = 'value'.
class TElementDefine : public TOracleScriptElement
{
public:
    static bool IsStart(const QString &Word);
    SCRIPT_ELEMENT_CLASS(TElementDefine)
    bool AddWord(const QString &Word, QString &Rest) override;
    bool IsMultiLine() const override { return false; }
    bool UsesDatabase() const override { return false; }
    void Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs) override;

private:
    QString FDefName;
    QString FOperator;
    QString FValue;
    bool FHasValue = false;
    bool FTerminated = false;
};

// Comment blocks ("/* ... */") and line comments ("-- ..."), written as "DOC> " lines.
class TElementDoc : public TOracleScriptElement
{
public:
    static bool IsStart(const QString &Word);
    SCRIPT_ELEMENT_CLASS(TElementDoc)
    bool AddWord(const QString &Word, QString &Rest) override;
    bool IsMultiLine() const override { return !FSingleLineComment; }
    bool UsesDatabase() const override { return false; }
    void Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs) override;
    void AddText(const QString &Text) override;

private:
    bool FSingleLineComment = false;
};

// PAUSE: asks the user whether to go on.
class TElementPause : public TOracleScriptElement
{
public:
    static bool IsStart(const QString &Word);
    SCRIPT_ELEMENT_CLASS(TElementPause)
    bool AddWord(const QString &Word, QString &Rest) override;
    bool IsMultiLine() const override { return false; }
    bool UsesDatabase() const override { return false; }
    void Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs) override;
};

class TElementPrompt : public TOracleScriptElement
{
public:
    static bool IsStart(const QString &Word);
    SCRIPT_ELEMENT_CLASS(TElementPrompt)
    bool AddWord(const QString &Word, QString &Rest) override;
    bool IsMultiLine() const override { return false; }
    bool UsesDatabase() const override { return false; }
    void Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs) override;
};

class TElementRem : public TOracleScriptElement
{
public:
    static bool IsStart(const QString &Word);
    SCRIPT_ELEMENT_CLASS(TElementRem)
    bool AddWord(const QString &Word, QString &Rest) override;
    bool IsMultiLine() const override { return false; }
    bool UsesDatabase() const override { return false; }
    void Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs) override;
};

// SET name value: a setting of the executor, or a SET statement for the server.
class TElementSet : public TOracleScriptElement
{
public:
    static bool IsStart(const QString &Word);
    SCRIPT_ELEMENT_CLASS(TElementSet)
    bool AddWord(const QString &Word, QString &Rest) override;
    bool IsMultiLine() const override { return FServerStatement; }
    bool UsesDatabase() const override { return FServerStatement; }
    std::optional<TScriptOutputType> EchoType() const override;
    void Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs) override;
    QString VarName() const { return FVarName; }
    QString Value() const { return FValue; }

private:
    QString FVarName;
    QString FValue;
    bool FServerStatement = false;
};

// SHOW SPOOL and SHOW ERR[ORS].
class TElementShow : public TOracleScriptElement
{
public:
    static bool IsStart(const QString &Word);
    SCRIPT_ELEMENT_CLASS(TElementShow)
    bool AddWord(const QString &Word, QString &Rest) override;
    bool IsMultiLine() const override { return false; }
    bool UsesDatabase() const override { return false; }
    void Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs) override;

private:
    QString FWhatToShow;
    QString FParams;
};

// SPOOL file / SPOOL OFF.
class TElementSpool : public TOracleScriptElement
{
public:
    static bool IsStart(const QString &Word);
    SCRIPT_ELEMENT_CLASS(TElementSpool)
    bool AddWord(const QString &Word, QString &Rest) override;
    bool IsMultiLine() const override { return false; }
    bool UsesDatabase() const override { return false; }
    void Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs) override;

private:
    QString FFileName;
};

class TElementUnDefine : public TOracleScriptElement
{
public:
    static bool IsStart(const QString &Word);
    SCRIPT_ELEMENT_CLASS(TElementUnDefine)
    bool AddWord(const QString &Word, QString &Rest) override;
    bool IsMultiLine() const override { return false; }
    bool UsesDatabase() const override { return false; }
    void Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs) override;

private:
    QString FDefName;
    bool FTerminated = false;
};

// VARIABLE [name [type]]: declares a bind variable of the run (NUMBER, BINARY_FLOAT,
// BINARY_DOUBLE, [N]CHAR[(n)], [N]VARCHAR2(n), [N]CLOB, REFCURSOR); with a name alone or none,
// lists the variables.
class TElementVariable : public TOracleScriptElement
{
public:
    static bool IsStart(const QString &Word);
    SCRIPT_ELEMENT_CLASS(TElementVariable)
    bool AddWord(const QString &Word, QString &Rest) override;
    bool IsMultiLine() const override { return false; }
    bool UsesDatabase() const override { return false; }
    void Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs) override;

private:
    QString FVariableName;
    QString FTypeText;
    bool FTerminated = false;
};

// PRINT [name ..]: the values of bind variables (all of them without names); a REFCURSOR's rows.
class TElementPrint : public TOracleScriptElement
{
public:
    static bool IsStart(const QString &Word);
    SCRIPT_ELEMENT_CLASS(TElementPrint)
    bool AddWord(const QString &Word, QString &Rest) override;
    bool IsMultiLine() const override { return false; }
    bool UsesDatabase() const override { return false; }
    void Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs) override;

private:
    QStringList FNames;
};

// WHENEVER SQLERROR EXIT | CONTINUE.
class TElementWhenever : public TOracleScriptElement
{
public:
    static bool IsStart(const QString &Word);
    SCRIPT_ELEMENT_CLASS(TElementWhenever)
    bool AddWord(const QString &Word, QString &Rest) override;
    bool IsMultiLine() const override { return false; }
    bool UsesDatabase() const override { return false; }
    void Execute(TConnID ConnID, const TScriptOutputProc &OutProc, QStringList &Defs) override;

private:
    bool FHasSQLError = false;
    QString FAction;
};
