#pragma once

// The schema browser's Clusters tab: the clusters of the schema with their key columns, their
// dependencies and their DDL.

#include "browser/OracleBrowser.h"

class QAction;
class TfreSourceViewer;
class TfreSubBrowserColumns;
class TfreSubBrowserDependencies;

class TfreBrowserClusters : public TfreOracleBrowser
{
    Q_OBJECT
public:
    enum TClusterPage { cpColumns, cpDependencies, cpTables, cpSource };

    explicit TfreBrowserClusters(QWidget *AOwner = nullptr);

    void LoadPage(int PageIndex) override;
    void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName, const TAddNodeProc &AddProc,
                        bool &HasImages) override;
    void SetSelectedItem(const TSchemaData &Selection) override;

    void acDropExecute();

    TfreSubBrowserColumns *sbrColumns = nullptr;
    TfreSubBrowserDependencies *sbrDependencies = nullptr;
    TfreSourceViewer *svrViewer = nullptr;
    class QTreeWidget *lvTables = nullptr; // the tables stored in the cluster
    QAction *acDrop = nullptr;

private:
    void UpdateActions();
};

// Makes the cluster frame available to the schema browser by its class name.
void RegisterClusterBrowserFrame();
