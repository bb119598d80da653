#pragma once

// The detail frames of triggers, dependencies and compile errors that the browser frames put on
// their pages.

#include "browser/OracleBrowser.h"

class QAction;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TfreBasicSqlViewer;

// The triggers of a table or view with the DDL of the selected one; enables, disables,
// recompiles, drops and opens triggers. A trigger is addressed in the stored schema.
class TfreSubBrowserTriggers : public TfreSubBrowser
{
    Q_OBJECT
public:
    explicit TfreSubBrowserTriggers(QWidget *AOwner = nullptr);

    void LoadData(TConnID AConnID, bool AUseDBAViews, const QString &ASchemaName,
                  const TSchemaData &ASelected, const QString &AObjectType) override;
    using TfreSubBrowser::LoadData;
    void UpdateActions();

    QTreeWidget *lvTriggers = nullptr;
    TfreBasicSqlViewer *bsrTriggerSource = nullptr;
    QToolBar *tbrTriggers = nullptr;
    TActionList *alTriggers = nullptr;
    QAction *acRecompile = nullptr;
    QAction *acEnableTrigger = nullptr;
    QAction *acEnableAllTriggers = nullptr;
    QAction *acDisableTrigger = nullptr;
    QAction *acDisableAllTriggers = nullptr;
    QAction *acDropTrigger = nullptr;
    QAction *acOpenInEditor = nullptr;

private:
    QString SelectedTrigger() const;
    bool HasObject() const;
    // Runs a statement of the catalogue on the selected trigger (or, with OnObject, on the
    // object), confirmed when ConfirmMessage is given, then reloads.
    void RunTriggerCommand(TOracleFactoryQueryClass CommandClass, bool OnObject,
                           const QString &ConfirmMessage = QString());
    void lvTriggersSelect();
    void acOpenInEditorExecute();
};

// Two trees: the objects that use the object and the objects it uses, each level loaded when
// its node is first expanded; a double click describes a node's object.
class TfreSubBrowserDependencies : public TfreSubBrowser
{
    Q_OBJECT
public:
    explicit TfreSubBrowserDependencies(QWidget *AOwner = nullptr);

    void LoadData(TConnID AConnID, bool AUseDBAViews, const QString &ASchemaName,
                  const TSchemaData &ASelected, const QString &AObjectType) override;
    using TfreSubBrowser::LoadData;

    QTreeWidget *vstUsedBy = nullptr;
    QTreeWidget *vstUsing = nullptr;

    // Adds the level of Owner.Name (of type ObjectType) under Parent (the root when null);
    // returns the number of nodes added.
    int AddLevel(QTreeWidget *Tree, QTreeWidgetItem *Parent, const QString &Owner,
                 const QString &Name, const QString &ObjectType);
    // Describes the object of the tree's current node.
    void DescribeNode(QTreeWidget *Tree);

private:
    void NodeExpanded(QTreeWidget *Tree, QTreeWidgetItem *Item);
};

// The compile errors of an object; LoadMoreErrors appends those of a further object type.
class TfreSubBrowserErrors : public TfreSubBrowser
{
    Q_OBJECT
public:
    explicit TfreSubBrowserErrors(QWidget *AOwner = nullptr);

    void LoadData(TConnID AConnID, bool AUseDBAViews, const QString &ASchemaName,
                  const TSchemaData &ASelected, const QString &AObjectType) override;
    using TfreSubBrowser::LoadData;
    void LoadMoreErrors(TConnID AConnID, bool AUseDBAViews, const QString &ASchemaName,
                        const TSchemaData &ASelected, const QString &AObjectType);

    QTreeWidget *lvErrors = nullptr;
};
