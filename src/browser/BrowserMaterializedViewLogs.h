#pragma once

// The browser frame of the schema browser's Materialized view logs tab: the logs of the schema,
// each named by its master table, with the log's columns and its DDL.

#include "browser/OracleBrowser.h"

class QAction;
class QTreeWidget;
class TfreSourceViewer;

class TfreBrowserMaterializedViewLogs : public TfreOracleBrowser
{
    Q_OBJECT
public:
    enum TMViewLogPage { lpColumns, lpSource };

    explicit TfreBrowserMaterializedViewLogs(QWidget *AOwner = nullptr);

    void LoadPage(int PageIndex) override;
    void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName, const TAddNodeProc &AddProc,
                        bool &HasImages) override;
    // Materialized view logs are browsed from Oracle 9.0.
    static bool IsAvailable(TConnID AConnID);

    void acnDropMViewLogExecute();

    QTreeWidget *lvColumns = nullptr;
    TfreSourceViewer *svrViewer = nullptr;
    QAction *acnDropMViewLog = nullptr;

private:
    void LoadColumns();
};

// Makes the materialized view log frame available to the schema browser by its name.
void RegisterMaterializedViewLogBrowserFrame();
