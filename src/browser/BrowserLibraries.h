#pragma once

// The schema browser's Libraries tab: the external-procedure libraries of the schema with their
// status, DDL, dependencies and compile errors. The tab has no actions.

#include "browser/OracleBrowser.h"

class TfreSourceViewer;
class TfreSubBrowserDependencies;
class TfreSubBrowserErrors;

class TfreBrowserLibraries : public TfreOracleBrowser
{
    Q_OBJECT
public:
    enum TLibraryPage { lpSource, lpDependencies, lpErrors };

    explicit TfreBrowserLibraries(QWidget *AOwner = nullptr);

    void LoadPage(int PageIndex) override;
    void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName, const TAddNodeProc &AddProc,
                        bool &HasImages) override;

    TfreSourceViewer *svrViewer = nullptr;
    TfreSubBrowserDependencies *sbrDependencies = nullptr;
    TfreSubBrowserErrors *sbrErrors = nullptr;
};

// Makes the library frame available to the schema browser by its class name.
void RegisterLibraryBrowserFrame();
