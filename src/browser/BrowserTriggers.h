#pragma once

// The browser frames of the schema browser's Triggers, Indexes and Constraints tabs. The trigger
// frame is also the describe window's frame for a trigger.

#include "browser/OracleBrowser.h"

class QAction;
class QTreeWidget;
class QTreeWidgetItem;
class TfreSourceViewer;
class TfreSubBrowserDependencies;
class TfreSubBrowserErrors;

class TfreBrowserTriggers : public TfreOracleBrowser
{
    Q_OBJECT
public:
    enum TTriggerPage { tpSource, tpColumns, tpDependencies, tpErrors };

    explicit TfreBrowserTriggers(QWidget *AOwner = nullptr);

    void LoadPage(int PageIndex) override;
    void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName, const TAddNodeProc &AddProc,
                        bool &HasImages) override;
    void SetSelectedItem(const TSchemaData &Selection) override;
    QString GetObjectType() override;

    // The list image of a trigger: 194 valid and enabled, 195 valid and disabled, -1 valid in
    // another state, 16 for any other object status.
    static int TriggerImage(const QString &ObjectStatus, const QString &TriggerStatus);
    // The state image of the selection: the node's image, or, for a frame positioned without
    // the object list, the selection code it was given.
    int SelectedImage() const;
    // Moves the caret of the source to the error of Item ("Line" and "Col" counted from 1).
    void JumpToError(QTreeWidgetItem *Item);

    TfreSourceViewer *svrViewer = nullptr;
    QTreeWidget *lvErrors = nullptr;
    QTreeWidget *lvColumns = nullptr;
    TfreSubBrowserDependencies *sbrDependencies = nullptr;
    TfreSubBrowserErrors *sbrErrors = nullptr;
    QAction *acTriggerEnable = nullptr;
    QAction *acTriggerDisable = nullptr;
    QAction *acTriggerDrop = nullptr;
    QAction *acTriggerEnableAll = nullptr;
    QAction *acTriggerDisableAll = nullptr;
    QAction *acTriggerRecompile = nullptr;
    QAction *acRecompileAll = nullptr;
    QAction *acExport = nullptr;

private:
    void UpdateActions();
    void RunOnSelected(TOracleFactoryQueryClass CommandClass);
    void RunOnAll(TOracleFactoryQueryClass CommandClass);
    void DropExecute();
    void RecompileExecute();
    void OpenInEditorExecute();
    void LoadErrors();
    void LoadColumns();
};

class TfreBrowserIndexes : public TfreOracleBrowser
{
    Q_OBJECT
public:
    enum TIndexPage { ipColumns, ipPartitions, ipProperties, ipSource };

    explicit TfreBrowserIndexes(QWidget *AOwner = nullptr);

    void LoadPage(int PageIndex) override;
    void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName, const TAddNodeProc &AddProc,
                        bool &HasImages) override;
    void SetSelectedItem(const TSchemaData &Selection) override;
    QString GetObjectType() override;

    QTreeWidget *lvColumns = nullptr;
    QTreeWidget *lvPartColumns = nullptr;
    QTreeWidget *lvPartitions = nullptr;
    QTreeWidget *lvwProperties = nullptr;
    TfreSourceViewer *svrViewer = nullptr;
    QAction *acNewIndex = nullptr;
    QAction *acDropIndex = nullptr;
    QAction *acMoveIndexes = nullptr;

private:
    void UpdateActions();
    void LoadColumns();
    void LoadPartitions();
    void LoadProperties();
    void DropExecute();
};

class TfreBrowserConstraints : public TfreOracleBrowser
{
    Q_OBJECT
public:
    enum TConstraintPage { cpSource };

    explicit TfreBrowserConstraints(QWidget *AOwner = nullptr);

    void LoadPage(int PageIndex) override;
    void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName, const TAddNodeProc &AddProc,
                        bool &HasImages) override;
    void SetSelectedItem(const TSchemaData &Selection) override;
    QString GetObjectType() override;

    TfreSourceViewer *svrViewer = nullptr;
    QAction *acNewConstraint = nullptr;
    QAction *acEnable = nullptr;
    QAction *acDisable = nullptr;
    QAction *acDrop = nullptr;
    QAction *acEnableAll = nullptr;
    QAction *acDisableAll = nullptr;

private:
    void UpdateActions();
    // Runs the command on the selected constraint of its table; false when the constraint has no
    // table (nothing ran).
    bool RunOnSelected(TOracleFactoryQueryClass CommandClass);
    // Runs the command on every constraint of each type, in the order given; the list is
    // refilled at the end, also after a failing statement.
    void RunOnAll(TOracleFactoryQueryClass CommandClass, const QStringList &Types);
    void DropExecute();
};

// Makes the three frames available to the schema browser and the frame factory by their names.
void RegisterTriggerIndexConstraintFrames();
