#pragma once

#include "core/CodeTemplates.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TfrmTemplateWizard;
class TfrmWait;
class QWidget;

// ---------------------------------------------------------------------------------------------
// The generated texts, one string a line, free of widgets so tests and benchmarks drive them.

enum TDMLStatementKind { dskSelect, dskInsert, dskUpdate, dskDelete };

// Table, Columns and PrimaryKey as the dictionary spells them (quoted where they need it).
QStringList DMLStatementLines(TDMLStatementKind Kind, const QString &Table,
                              const QStringList &Columns, const QStringList &PrimaryKey);

// One table or column chosen in the SQL-query wizard.
struct TQueryWizardItem {
    QString Name;  // a table's dictionary name; a column's caption ("E.ENAME")
    QString Alias; // empty for none
};

// The foreign-key columns (FROM_COLUMN, TO_COLUMN) from a referencing to a referenced table,
// both by their dictionary names.
using TForeignKeyLookup =
    std::function<QList<QPair<QString, QString>>(const QString &From, const QString &To)>;
// Progress of the join pass: the index of the table at work; answers true when the user aborted.
using TJoinProgress = std::function<bool(int Position, int Max)>;

// The SQL query of the checked columns, tables and ORDER BY columns; the join pass asks Lookup
// for each ordered pair of tables and stops (keeping the text so far) when Progress says so.
QStringList SQLQueryLines(const QList<TQueryWizardItem> &Columns,
                          const QList<TQueryWizardItem> &Tables,
                          const QStringList &OrderBy, const TForeignKeyLookup &Lookup,
                          const TJoinProgress &Progress = {}, int ListedTables = -1);

// A routine declaration made from a memo line, and the routine's name.
QString PackageRoutineDeclaration(const QString &Line);
QString PackageRoutineName(const QString &Declaration);
QStringList PackageLines(const QString &Name, const QStringList &MemoLines);

struct TTriggerSpec {
    QString Name;
    QString FireMoment;
    QString Events;
    QString On;
    QString Referencing;
    bool DML = true;
    bool ForEachRow = false;
    bool AutonomousTransaction = false;
};
QStringList TriggerLines(const TTriggerSpec &Spec);

// The foreign-key columns between two tables of the connection's schema, read with the
// dictionary's foreign-key query through the Oracle manager.
QList<QPair<QString, QString>> ForeignKeyColumns(TConnID ConnID, const QString &Schema,
                                                 const QString &From, const QString &To);

// ---------------------------------------------------------------------------------------------
// The templates that write into an editor module.

class TBrenvoEditorCodeTemplate : public TBrenvoCodeTemplate
{
public:
    // Runs the wizard (anything but OK ends with false), opens the module's window for the
    // connection, writes the code into the reusable tab or a new one and marks it modified.
    bool Execute(TConnID AConnID) override;

    virtual QString GetFileName(TfrmTemplateWizard *Wizard) const
    {
        (void)Wizard;
        return {};
    }
    // The descriptor class name of the module that receives the code.
    virtual QString ModuleClass() const { return QStringLiteral("TModuleSQLEditor"); }
    virtual void WriteCode(QStringList &Writer, TfrmTemplateWizard *Wizard)
    {
        (void)Writer;
        (void)Wizard;
    }
    // The wizard run first, or null.
    virtual TfrmTemplateWizard *CreateWizard(TConnID AConnID) const
    {
        (void)AConnID;
        return nullptr;
    }

protected:
    TConnID FConnID = NoConnection;
};

class TTemplateEmptySQL : public TBrenvoEditorCodeTemplate
{
};

class TTemplateEmptyPLSQL : public TBrenvoEditorCodeTemplate
{
public:
    QString ModuleClass() const override { return QStringLiteral("TModulePLSQLEditor"); }
};

class TTemplateView : public TBrenvoEditorCodeTemplate
{
public:
    void WriteCode(QStringList &Writer, TfrmTemplateWizard *Wizard) override;
};

class TTemplateDMLStatement : public TBrenvoEditorCodeTemplate
{
public:
    void WriteCode(QStringList &Writer, TfrmTemplateWizard *Wizard) override;
    TfrmTemplateWizard *CreateWizard(TConnID AConnID) const override;
};

class TTemplateSQLQuery : public TBrenvoEditorCodeTemplate
{
public:
    void WriteCode(QStringList &Writer, TfrmTemplateWizard *Wizard) override;
    TfrmTemplateWizard *CreateWizard(TConnID AConnID) const override;
};

class TTemplatePackage : public TBrenvoEditorCodeTemplate
{
public:
    QString ModuleClass() const override { return QStringLiteral("TModulePLSQLEditor"); }
    QString GetFileName(TfrmTemplateWizard *Wizard) const override;
    void WriteCode(QStringList &Writer, TfrmTemplateWizard *Wizard) override;
    TfrmTemplateWizard *CreateWizard(TConnID AConnID) const override;
};

class TTemplateTrigger : public TBrenvoEditorCodeTemplate
{
public:
    QString ModuleClass() const override { return QStringLiteral("TModulePLSQLEditor"); }
    QString GetFileName(TfrmTemplateWizard *Wizard) const override;
    void WriteCode(QStringList &Writer, TfrmTemplateWizard *Wizard) override;
    TfrmTemplateWizard *CreateWizard(TConnID AConnID) const override;
};

// Starts the connection actions' new connection.
class TTemplateConnection : public TBrenvoCodeTemplate
{
public:
    bool Execute(TConnID AConnID) override;
};

// Starts a new project through the project manager, offering to save a changed one first.
class TTemplateProject : public TBrenvoCodeTemplate
{
public:
    bool Execute(TConnID AConnID) override;
};

// Registers the templates in their groups, once (program start). The project template is left
// out until a project manager exists: RegisterProjectTemplate adds it then.
void RegisterCodeTemplates();
void RegisterProjectTemplate();
