#pragma once

// The schema browser's Dimensions tab: the dimensions of the schema with their compile state and
// DDL; drop and compile.

#include "browser/OracleBrowser.h"

class QAction;
class TfreSourceViewer;

class TfreBrowserDimensions : public TfreOracleBrowser
{
    Q_OBJECT
public:
    enum TDimensionPage { dpSource };

    explicit TfreBrowserDimensions(QWidget *AOwner = nullptr);

    void LoadPage(int PageIndex) override;
    void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName, const TAddNodeProc &AddProc,
                        bool &HasImages) override;
    void SetSelectedItem(const TSchemaData &Selection) override;
    // Dimensions came with Oracle 8.1.5.
    static bool IsAvailable(TConnID AConnID);

    void acDropExecute();
    void acCompileExecute();

    TfreSourceViewer *svrViewer = nullptr;
    QAction *acDrop = nullptr;
    QAction *acCompile = nullptr;

private:
    void UpdateActions();
};

// Makes the dimension frame available to the schema browser by its class name.
void RegisterDimensionBrowserFrame();
