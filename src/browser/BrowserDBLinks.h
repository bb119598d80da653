#pragma once

// The schema browser's DB links tab: the database links of the browsed schema (PUBLIC for the
// public ones), their script, and closing, creating and dropping a link.

#include "browser/OracleBrowser.h"

class QAction;
class TfreSourceViewer;

class TfreBrowserDBLinks : public TfreOracleBrowser
{
    Q_OBJECT
public:
    enum TDBLinkPage { lpSource };

    explicit TfreBrowserDBLinks(QWidget *AOwner = nullptr);

    void LoadPage(int PageIndex) override;
    void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName, const TAddNodeProc &AddProc,
                        bool &HasImages) override;
    void SetSelectedItem(const TSchemaData &Selection) override;
    void ClearSelected() override;
    // Database links are there on every server.
    static bool IsAvailable(TConnID AConnID);

    // Oracle names a private link without its owner: a statement on it always means the session
    // user's link of that name. So only a public link or one of the session user's own can be
    // closed or dropped from here.
    bool LinkCanBeChanged() const;

    TfreSourceViewer *svrViewer = nullptr;
    QAction *acCloseDBLink = nullptr;
    QAction *acNewDBLink = nullptr;
    QAction *acDropDBLink = nullptr;

private:
    void UpdateActions();
    void CloseExecute();
    void NewExecute();
    void DropExecute();
};

// Makes the frame available to the schema browser under its class name.
void RegisterDBLinksBrowserFrame();
