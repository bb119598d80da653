#pragma once

// The schema browser's Directories tab: the directories (owned by SYS, so listed when SYS is
// browsed), the external tables that read from each, its script, and its drop.

#include "browser/OracleBrowser.h"

class QAction;
class QTreeWidget;
class TfreSourceViewer;

class TfreBrowserDirectories : public TfreOracleBrowser
{
    Q_OBJECT
public:
    enum TDirectoryPage { dpExternalTables, dpSource };

    explicit TfreBrowserDirectories(QWidget *AOwner = nullptr);

    void LoadPage(int PageIndex) override;
    void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName, const TAddNodeProc &AddProc,
                        bool &HasImages) override;
    void SetSelectedItem(const TSchemaData &Selection) override;
    void ClearSelected() override;
    // Directories are there on every server.
    static bool IsAvailable(TConnID AConnID);

    QTreeWidget *lvwExternalTables = nullptr;
    TfreSourceViewer *svrViewer = nullptr;
    QAction *acDrop = nullptr;

private:
    void UpdateActions();
    void LoadExternalTables();
    void DropExecute();
};

// Makes the frame available to the schema browser under its class name.
void RegisterDirectoriesBrowserFrame();
