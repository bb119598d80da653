#pragma once

// The browser frame of the schema browser's Views tab and of the describe window for a view: the
// views of the schema in the object list and nine detail pages for the selected view, with
// recompile, rename, drop, export and the view's query taken to the SQL editor.

#include "browser/OracleBrowser.h"

#include <QStringList>

class QAction;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TfreBrowserDataNavigator;
class TfreExplainPlan;
class TfreSourceViewer;
class TfreSubBrowserColumns;
class TfreSubBrowserDependencies;
class TfreSubBrowserErrors;
class TfreSubBrowserGrants;
class TfreSubBrowserTriggers;

class TfreBrowserViews : public TfreOracleBrowser
{
    Q_OBJECT
public:
    enum TViewPage {
        vpColumns,
        vpData,
        vpErrors,
        vpDependencies,
        vpGrants,
        vpUpdatable,
        vpTriggers,
        vpExplainPlan,
        vpSource
    };

    explicit TfreBrowserViews(QWidget *AOwner = nullptr);
    ~TfreBrowserViews() override;

    void ReactivatePage(int PageIndex) override;
    void LoadPage(int PageIndex) override;
    void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName, const TAddNodeProc &AddProc,
                        bool &HasImages) override;
    void SetSelectedItem(const TSchemaData &Selection) override;
    static bool IsAvailable(TConnID AConnID);

    // The view names of the last list fill, in list order; "&Export data..." exports them all.
    const QStringList &ViewNames() const { return FViewNames; }

    // Enables the actions by the selection.
    void UpdateActions();

    // The error list's double-click: the caret to the selected error's line and column.
    void JumpToError();

    // The actions.
    void acViewDropExecute();
    void acViewRenameExecute();
    void acViewCompileExecute();
    void acViewCompileInvalidExecute();
    void acExportDataExecute();
    void acnDropObjectsExecute();
    void acQueryInSQLEditorExecute();
    void acnOpenInEditorExecute();
    void acDefineFilterExecute();

    QWidget *tsColumns = nullptr;
    QWidget *tsData = nullptr;
    QWidget *tsErrors = nullptr;
    QWidget *tsDependencies = nullptr;
    QWidget *tsGrants = nullptr;
    QWidget *tsUpdatable = nullptr;
    QWidget *tsTriggers = nullptr;
    QWidget *tsExplainPlan = nullptr;
    QWidget *tsSource = nullptr;

    QToolBar *tbrColumns = nullptr;
    TfreSubBrowserColumns *sbrColumns = nullptr;
    TfreBrowserDataNavigator *bdnData = nullptr;
    TfreSubBrowserErrors *sbrErrors = nullptr;
    TfreSubBrowserDependencies *sbrDependencies = nullptr;
    TfreSubBrowserGrants *sbrGrants = nullptr;
    QTreeWidget *lvUpdatable = nullptr;
    TfreSubBrowserTriggers *sbrTriggers = nullptr;
    TfreExplainPlan *eppPlan = nullptr;
    TfreSourceViewer *svrViewer = nullptr;
    QTreeWidget *lvErrors = nullptr;

    QAction *acViewDrop = nullptr;
    QAction *acViewRename = nullptr;
    QAction *acViewCompile = nullptr;
    QAction *acViewCompileInvalid = nullptr;
    QAction *acExport = nullptr;
    QAction *acExportData = nullptr;
    QAction *acnDropObjects = nullptr;
    QAction *acQueryInSQLEditor = nullptr;
    QAction *acnOpenInEditor = nullptr;
    QAction *acDefineFilter = nullptr;

private:
    bool ObjectSelected() const;
    // The TEXT of the view's row in the view dictionary; empty without one.
    QString ViewQueryText();
    void LoadUpdatable();
    void LoadExplainPlan();
    void LoadSource();
    void LoadData();

    QStringList FViewNames;
};

// Makes the view frame available to the schema browser and the frame factory by its name.
void RegisterViewBrowserFrame();
