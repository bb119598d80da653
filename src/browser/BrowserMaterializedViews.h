#pragma once

// The browser frame of the schema browser's Materialized views tab and of the describe window
// for a materialized view: the materialized views of the schema with their compile state, and
// their columns, rows (with a stored data filter), indexes, triggers, dependencies and DDL.

#include "browser/OracleBrowser.h"

class QAction;
class QToolBar;
class QToolButton;
class TfreBrowserDataNavigator;
class TfreSourceViewer;
class TfreSubBrowserColumns;
class TfreSubBrowserDependencies;
class TfreSubBrowserIndexes;
class TfreSubBrowserTriggers;

class TfreBrowserMaterializedViews : public TfreOracleBrowser
{
    Q_OBJECT
public:
    enum TMViewPage { mpColumns, mpData, mpIndexes, mpTriggers, mpDependencies, mpSource };

    explicit TfreBrowserMaterializedViews(QWidget *AOwner = nullptr);
    ~TfreBrowserMaterializedViews() override;

    void ReactivatePage(int PageIndex) override;
    void LoadPage(int PageIndex) override;
    void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName, const TAddNodeProc &AddProc,
                        bool &HasImages) override;
    void SetSelectedItem(const TSchemaData &Selection) override;
    // Materialized views came with Oracle 8.1.5.
    static bool IsAvailable(TConnID AConnID);

    // Enables the actions by the selection and shows whether a data filter is stored.
    void UpdateActions();

    void acDefineFilterExecute();
    void acnDropMViewExecute();
    void acnMViewCompileExecute();
    void acMViewCompileInvalidExecute();

    QToolBar *tbrColumns = nullptr;
    QToolButton *tbnDefineFilter = nullptr;
    TfreSubBrowserColumns *sbrColumns = nullptr;
    TfreBrowserDataNavigator *bdnData = nullptr;
    TfreSubBrowserIndexes *sbrIndexes = nullptr;
    TfreSubBrowserTriggers *sbrTriggers = nullptr;
    TfreSubBrowserDependencies *sbrDependencies = nullptr;
    TfreSourceViewer *svrViewer = nullptr;

    QAction *acDefineFilter = nullptr;
    QAction *acnDropMView = nullptr;
    QAction *acnMViewCompile = nullptr;
    QAction *acMViewCompileInvalid = nullptr;

private:
    bool ObjectSelected() const;
};

// Makes the materialized view frame available to the schema browser and the frame factory.
void RegisterMaterializedViewBrowserFrame();
